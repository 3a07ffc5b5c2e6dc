#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <string>

// The usage reporter: each event is one line (time, event type, key=value pairs) appended to
// usage.log in the user's local data folder. Nothing leaves the machine, no user is identified,
// and a log that cannot be written is silently skipped.
class CAnalytics
{
public:
    static CAnalytics& Instance();

    // The log's folder; empty (the default) means the user's local application data folder.
    void SetFolder(const QString& strFolder);
    QString GetLogPath() const;
    void SendEvent(const std::string& strType, const std::map<std::string, std::string>& mapProperties);

    // A log that reaches this size is moved to usage.log.1, replacing an older one.
    static constexpr qint64 knRotateBytes = 1024 * 1024;

private:
    CAnalytics() = default;

    mutable std::mutex m_mutex;
    QString m_strFolder;
};
