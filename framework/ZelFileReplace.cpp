#include "framework/ZelFileReplace.h"

#include "framework/ZelSysApp.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace
{
std::filesystem::path PathFromUtf8(const std::string& strPath)
{
    return std::filesystem::path(std::u8string(strPath.begin(), strPath.end()));
}
} // namespace

bool ZelWriteFileReplacing(const std::string& strPath, const std::string& strBytes)
{
    QSaveFile file(QString::fromStdString(strPath));
    // A failed write is remembered by the file and makes the commit fail.
    if (!file.open(QIODevice::WriteOnly) || file.write(strBytes.data(), qint64(strBytes.size())) != qint64(strBytes.size())
        || !file.commit())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", strPath.c_str(),
                                qPrintable(file.errorString()));
        return false;
    }
    return true;
}

bool ZelSaveFileReplacing(const std::string& strPath, const std::function<bool(const std::string&)>& fnWrite)
{
    const QFileInfo target(QString::fromStdString(strPath));
    // The temporary file keeps the target's extension for writers that go by it.
    QTemporaryFile temporary(target.absolutePath() + "/." + target.completeBaseName() + ".XXXXXX."
                             + target.suffix());
    if (!temporary.open())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", strPath.c_str(),
                                qPrintable(temporary.errorString()));
        return false;
    }
    const std::string strTemporary = temporary.fileName().toStdString();
    temporary.close();
    // A temporary file is private to its owner; the finished file reads like any other.
    temporary.setPermissions(target.exists() ? target.permissions()
                                             : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                   | QFileDevice::ReadOther);
    // The temporary file removes itself unless it was moved into place.
    return fnWrite(strTemporary) && ZelMoveFileReplacing(strTemporary, strPath);
}

bool ZelMoveFileReplacing(const std::string& strFrom, const std::string& strTo)
{
    std::error_code error;
    // Replaces the target in one step where the system allows it (same folder, same volume).
    std::filesystem::rename(PathFromUtf8(strFrom), PathFromUtf8(strTo), error);
    if (error)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", strTo.c_str(),
                                error.message().c_str());
        return false;
    }
    return true;
}
