#include "nodes/BlendMaskNames.h"

#include "framework/ZelSysApp.h"

#include <QDir>
#include <QFileInfo>

QStringList ListBlendMaskNames()
{
    QStringList astrNames;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return astrNames;
    const QString strFolder = pApp->GetAppDirectory() + QStringLiteral("/../app_data/blend_masks/");
    for (const char* szSet : {"standard", "custom"})
    {
        const QDir folder(strFolder + QString::fromLatin1(szSet));
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name))
            astrNames.push_back(file.completeBaseName());
    }
    return astrNames;
}
