/*
 * Builds the template list by reading the disk anew on each call. The set of categories is fixed
 * first, the templates folder and then its direct subfolders, and a second pass fills them one
 * folder at a time. A template's side files are found through its stem, so they have to lie next
 * to it under the same name. Nothing here reports an error: a folder or text that can't be read
 * leaves its part empty.
 */
#include "model/document/TemplateCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{
// Side files beside the template share its stem.
QString StemOf(const QString& strPath)
{
    // Only the last dot counts, so "oak.v2.avt" keeps "oak.v2" as its stem.
    const qsizetype nDot = strPath.lastIndexOf(u'.');
    return nDot < 0 ? strPath : strPath.left(nDot);
}

QString ReadWholeText(const QString& strPath)
{
    QFile file(strPath);
    // A side file that is missing gives the same empty text as one that is empty.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void ScanFolder(const QString& strFolder, const QString& strFallbackIcon, STemplateCategory& category)
{
    const QDir dir(strFolder);
    if (!dir.exists())
        return;
    const QStringList astrFiles = dir.entryList({QStringLiteral("*.avt")},
                                                QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Unsorted);
    const QString strAbsolute = dir.absolutePath();
    for (const QString& strFile : astrFiles)
    {
        STemplateEntry entry;
        entry.m_strPath = strAbsolute + u'/' + strFile;
        entry.m_strName = TemplateDisplayName(strFile);
        const QString strStem = StemOf(entry.m_strPath);
        entry.m_strDescription = ReadWholeText(strStem + QStringLiteral(".txt"));
        const QString strIcon = strStem + QStringLiteral(".png");
        // The image is tested for existence only, not loaded.
        entry.m_strIconPath = QFileInfo::exists(strIcon) ? strIcon : strFallbackIcon;
        category.m_aEntries.push_back(entry);
    }
}
} // namespace

QString TemplateDisplayName(const QString& strFileName)
{
    // "__Big_oak.avt" turns into "Big_oak.avt", then "Big oak.avt", then "Big oak". The leading
    // underscores must go before the others become blanks, or the name would start with blanks.
    static const QRegularExpression s_leadingUnderscores(QStringLiteral("^_*"));
    QString strName = strFileName;
    strName.remove(s_leadingUnderscores);
    strName.replace(u'_', u' ');
    strName.chop(4);
    return strName;
}

std::vector<STemplateCategory> ScanTemplateFolders(const QString& strAppFolder)
{
    const QString strRoot = strAppFolder + QStringLiteral("/../templates");
    const QString strFallbackIcon = strAppFolder + QStringLiteral("/../app_data/arborvane.png");

    // The one entry made here has an empty name and stands for the templates folder itself, so it
    // stays first even when that folder is missing.
    std::vector<STemplateCategory> aCategories(1);
    const QDir root(strRoot);
    if (root.exists())
    {
        const QStringList astrFolders =
            root.entryList(QDir::Dirs | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& strFolder : astrFolders)
            aCategories.push_back(STemplateCategory{strFolder, {}});
    }
    for (STemplateCategory& category : aCategories)
    {
        const QString strFolder = category.m_strName.isEmpty() ? strRoot : strRoot + u'/' + category.m_strName;
        ScanFolder(strFolder, strFallbackIcon, category);
    }
    return aCategories;
}
