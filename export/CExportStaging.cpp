#include "export/CExportStaging.h"

#include "framework/ZelFileReplace.h"
#include "framework/ZelSysApp.h"
#include "geometry/textures/STextureExportRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void CExportStaging::Begin(const QString& strFolder, bool bStage)
{
    m_strFolder = QDir::cleanPath(strFolder);
    m_pFolder.reset();
    if (!bStage || !QFileInfo(m_strFolder).isDir())
        return;
    auto pFolder = std::make_unique<QTemporaryDir>(m_strFolder + QStringLiteral("/.export-XXXXXX"));
    if (pFolder->isValid())
        m_pFolder = std::move(pFolder);
}

std::string CExportStaging::WritePath(const std::string& strTarget) const
{
    if (m_pFolder == nullptr)
        return strTarget;
    const QFileInfo target(QString::fromStdString(strTarget));
    if (QDir::cleanPath(target.absolutePath()) != m_strFolder)
        return strTarget;
    return m_pFolder->filePath(target.fileName()).toStdString();
}

QStringList CExportStaging::WrittenFiles() const
{
    QStringList astrFiles;
    if (m_pFolder == nullptr)
        return astrFiles;
    const QDir root(m_pFolder->path());
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        astrFiles.push_back(root.relativeFilePath(it.next()));
    astrFiles.sort();
    return astrFiles;
}

bool CExportStaging::Commit(const QStringList& astrFiles)
{
    if (m_pFolder == nullptr)
        return true;
    bool bResult = true;
    for (const QString& strFile : astrFiles)
    {
        const QString strTarget = QDir(m_strFolder).filePath(strFile);
        QDir().mkpath(QFileInfo(strTarget).absolutePath());
        bResult = ZelMoveFileReplacing(m_pFolder->filePath(strFile).toStdString(), strTarget.toStdString()) &&
                  bResult;
    }
    return bResult;
}

void CExportStaging::Discard(const QStringList& astrFiles)
{
    if (m_pFolder == nullptr)
        return;
    for (const QString& strFile : astrFiles)
        QFile::remove(m_pFolder->filePath(strFile));
}

void CExportStaging::Retarget(std::vector<STextureExportRecord>& aRecords) const
{
    if (m_pFolder == nullptr)
        return;
    const QString strPrivate = QDir::cleanPath(m_pFolder->path()) + QLatin1Char('/');
    for (STextureExportRecord& record : aRecords)
    {
        const QString strFile = QDir::cleanPath(QFileInfo(QString::fromStdString(record.m_strFile)).absoluteFilePath());
        if (strFile.startsWith(strPrivate))
            record.m_strFile = QDir(m_strFolder).filePath(strFile.mid(strPrivate.size())).toStdString();
    }
}
