#pragma once

#include <QDir>
#include <QString>

// Where a test saves a picture for a developer to look at: the folder ARBORVANE_TEST_PICTURES
// names, or one of the system's temporary folder; never the build tree.
inline QString TestPicturePath(const QString& strName)
{
    QString strFolder = qEnvironmentVariable("ARBORVANE_TEST_PICTURES");
    if (strFolder.isEmpty())
        strFolder = QDir::temp().filePath(QStringLiteral("arborvane-test-pictures"));
    QDir().mkpath(strFolder);
    return QDir(strFolder).filePath(strName);
}
