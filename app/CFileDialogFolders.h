#pragma once

#include <QString>

class QSettings;

// The folder each file dialog opens in, remembered per filter under "FilterDirectories/".
class CFileDialogFolders
{
public:
    // The folder of the last file chosen with this filter when it still exists; otherwise the
    // user's documents folder (the home folder when there is none).
    static QString FolderFor(QSettings& settings, const QString& strFilter);
    // The folder of the last file chosen with this filter when it still exists, else empty.
    static QString StoredFolder(QSettings& settings, const QString& strFilter);
    // The user's documents folder, or the home folder when there is none.
    static QString PersonalFolder();
    // Where an open dialog starts: the folder part of the start path (up to its last '/' or '\'),
    // or without one the folder last used with the filter, at first the installed samples.
    static QString StartFolder(QSettings& settings, const QString& strFilter, const QString& strStartPath);
    // The installed samples beside the program, ending in "/".
    static QString SamplesFolder();
    // Remembers the folder of a chosen file; an empty path (a cancelled dialog) changes nothing.
    static void Remember(QSettings& settings, const QString& strFilter, const QString& strChosenPath);
};
