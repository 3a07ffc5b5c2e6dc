/*
 * Collects the .fx files below a folder as render modes and selects one of them in a combo box.
 * Scan starts afresh and ScanFolder walks the tree, adding a path and its display name together,
 * so both lists share one index.
 */
#include "gui/render/SRenderModeList.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

void SRenderModeList::Scan(const QString& strRoot)
{
    // Cleared before the test, so an empty root leaves an empty list and not the previous one.
    m_astrPaths.clear();
    m_astrNames.clear();
    if (strRoot.isEmpty())
        return;
    // The absolute root is passed down unchanged through the recursion, as stored paths are
    // relative to it and not to the folder being read.
    const QString strAbsolute = QFileInfo(strRoot).absoluteFilePath();
    ScanFolder(strAbsolute, strAbsolute);
}

void SRenderModeList::ScanFolder(const QString& strRoot, const QString& strFolder)
{
    const QDir folder(strFolder);
    if (!folder.exists())
        return;
    const QDir root(strRoot);
    // By name, folders after files: the file system's own order differs between machines, and
    // this one puts the plain lit mode first.
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                              QDir::Name | QDir::DirsLast))
    {
        if (entry.isDir())
        {
            ScanFolder(strRoot, entry.absoluteFilePath());
            continue;
        }
        if (entry.fileName().section(QLatin1Char('.'), -1).toUpper() != QLatin1String("FX"))
            continue;
        const QString strRelative = root.relativeFilePath(entry.absoluteFilePath());
        m_astrPaths.push_back(strRelative);
        m_astrNames.push_back(NameOf(strRelative));
    }
}

QString SRenderModeList::NameOf(const QString& strRelativePath)
{
    // "Lit/Two_Sided.fx" becomes "Lit / TwoSided".
    QString strName = strRelativePath;
    if (strName.endsWith(QLatin1String(".fx"), Qt::CaseInsensitive))
        strName.chop(3);
    strName.remove(QLatin1Char('_'));
    strName.replace(QLatin1Char('/'), QLatin1String(" / "));
    return strName;
}

void SRenderModeList::Select(QComboBox* pCombo, const QString& strName) const
{
    if (pCombo == nullptr)
        return;
    const int n = IndexOf(strName);
    // A combo with more items than there are modes has an extra entry in front, so mode 2 is then
    // item 3.
    pCombo->setCurrentIndex(pCombo->count() > m_astrNames.size() ? n + 1 : n);
}
