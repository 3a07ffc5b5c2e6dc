/*
 * Appends usage events to a local text log, one escaped, tab-separated line per event, through a
 * single shared instance. An event first resolves the log's path, then builds its line, and only
 * then takes the mutex again to create the folder, rotate a full log and append. The same mutex
 * guards the folder setting.
 */
#include "framework/CAnalytics.h"

#include "framework/ZelSysApp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{
// Keeps one line one event whatever the values hold.
QString EscapeLogValue(const std::string& strValue)
{
    QString strText = QString::fromStdString(strValue);
    // Backslashes go first; done later, this would double the ones that the other replacements
    // add.
    strText.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    strText.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    strText.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    strText.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return strText;
}
} // namespace

CAnalytics& CAnalytics::Instance()
{
    static CAnalytics analytics;
    return analytics;
}

void CAnalytics::SetFolder(const QString& strFolder)
{
    const std::lock_guard lock(m_mutex);
    m_strFolder = strFolder;
}

QString CAnalytics::GetLogPath() const
{
    const std::lock_guard lock(m_mutex);
    const QString strFolder = m_strFolder.isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                  : m_strFolder;
    return strFolder.isEmpty() ? QString() : QDir(strFolder).filePath(QStringLiteral("usage.log"));
}

void CAnalytics::SendEvent(const std::string& strType, const std::map<std::string, std::string>& mapProperties)
{
    // Must run before the lock below: GetLogPath takes the same non-recursive mutex and would
    // deadlock under it.
    const QString strPath = GetLogPath();
    if (strPath.isEmpty())
        return;
    QString strLine = QDateTime::fromSecsSinceEpoch(ZelWallClockSeconds(), Qt::UTC).toString(Qt::ISODate);
    strLine += QLatin1Char('\t') + EscapeLogValue(strType);
    for (const auto& [strKey, strValue] : mapProperties)
        strLine += QLatin1Char('\t') + EscapeLogValue(strKey) + QLatin1Char('=') + EscapeLogValue(strValue);
    strLine += QLatin1Char('\n');

    // Held through rotation and append, so threads neither rotate twice nor mix their lines.
    const std::lock_guard lock(m_mutex);
    if (!QDir().mkpath(QFileInfo(strPath).absolutePath()))
        return;
    // The size is tested before appending, so a log may exceed the limit by its last line; a
    // missing file counts as 0.
    if (QFileInfo(strPath).size() >= knRotateBytes)
    {
        const QString strOld = strPath + QStringLiteral(".1");
        // QFile::rename does not overwrite, so an older copy has to go first.
        QFile::remove(strOld);
        QFile::rename(strPath, strOld);
    }
    QFile file(strPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        file.write(strLine.toUtf8());
}
