#pragma once

#include <QStringList>

class QSettings;

// The File > Open Recent list, newest first, kept under "recentFileList".
class CRecentFiles
{
public:
    static constexpr int knMaxFiles = 16;

    static QStringList Read(QSettings& settings);
    // Puts the file first; a path already listed moves up instead of appearing twice.
    static void Add(QSettings& settings, const QString& strPath);
    static void Remove(QSettings& settings, const QString& strPath);
};
