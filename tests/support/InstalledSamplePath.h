#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// A path below the installed samples folder beside the program, such as "VFX/Oak.avp".
inline QString InstalledSamplePath(const char* szPath)
{
    const QString strFolder = QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/";
    return QDir::cleanPath(strFolder + QString::fromLatin1(szPath));
}
