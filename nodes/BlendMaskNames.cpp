/*
 * Scans the two mask folders afresh on each call and returns their files or bare names; nothing is
 * cached between calls.
 */
#include "nodes/BlendMaskNames.h"

#include "framework/ZelSysApp.h"

#include <QDir>
#include <QFileInfo>

std::vector<SBlendMaskFile> ListBlendMaskFiles()
{
    std::vector<SBlendMaskFile> aFiles;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return aFiles;
    const QString strFolder = pApp->GetAppDirectory() + QStringLiteral("/../blend_masks/");
    // With three standard files, numbers 0 to 2 are theirs and the first custom file is number 3,
    // so adding a standard mask shifts every custom number.
    for (const char* szSet : {"standard", "custom"})
    {
        // Sorted by name, so that a mask keeps its number on every file system.
        const QDir folder(strFolder + QString::fromLatin1(szSet));
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name))
            aFiles.push_back({file.completeBaseName(), file.filePath()});
    }
    return aFiles;
}

QStringList ListBlendMaskNames()
{
    QStringList astrNames;
    for (const SBlendMaskFile& file : ListBlendMaskFiles())
        astrNames.push_back(file.m_strName);
    return astrNames;
}
