/*
 * Keeps one texture per icon path in a map that lives as long as the program, and binds the one
 * asked for.
 */
#include "nodes/NodeIcon.h"

#include "framework/ZelSysApp.h"
#include "framework/ZelTexture.h"

#include <QString>

#include <map>
#include <memory>
#include <string>

bool BindNodeIcon(const char* szRelativePath)
{
    if (szRelativePath == nullptr || *szRelativePath == '\0')
        return false;
    // One texture per icon file for the run: every generator of a type shares its type's.
    static std::map<std::string, std::unique_ptr<ZelTexture>> s_mapIcons;
    std::unique_ptr<ZelTexture>& pTexture = s_mapIcons[szRelativePath];
    if (pTexture == nullptr)
        pTexture = std::make_unique<ZelTexture>();
    // The application object is needed only for a load, so an icon already loaded still binds
    // without it. A failed load leaves an unloaded entry in the map.
    if (!pTexture->IsLoaded())
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        if (pApp == nullptr)
            return false;
        const QString strPath = pApp->GetAppDirectory() + QString::fromLatin1(szRelativePath);
        if (!pTexture->Load(strPath.toStdString(), true))
            return false;
    }
    return pTexture->Bind();
}
