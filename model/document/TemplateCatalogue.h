#pragma once

#include <QString>

#include <vector>

// One generator template file offered to the user: its display name, its path, the text of its
// ".txt" side file and the image of its ".png" side file (or the program's fallback icon).
struct STemplateEntry
{
    QString m_strName;
    QString m_strPath;
    QString m_strDescription;
    QString m_strIconPath;
};

// The templates of one folder: the templates folder itself (empty name) or one of its subfolders.
struct STemplateCategory
{
    QString m_strName;
    std::vector<STemplateEntry> m_aEntries;
};

// The display name of a template file name: leading underscores dropped, the others turned into
// blanks and the four-character extension cut off.
QString TemplateDisplayName(const QString& strFileName);

// Lists the ".avt" files of the templates folder below the application folder and of its direct
// subfolders (the folder first, then one category per subfolder). Symbolic links and unreadable
// entries are passed over; a missing folder gives a single empty category.
std::vector<STemplateCategory> ScanTemplateFolders(const QString& strAppFolder);
