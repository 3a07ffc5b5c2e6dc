#include "framework/ZelFileReplace.h"

#include "framework/ZelSysApp.h"

#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#ifdef __linux__
#include <fcntl.h>
#include <spawn.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace
{
// The helper of ZelRemoveFilesFreedAfterExit, in this program's folder.
constexpr const char* kpszFileHolder = "arborvane-hold-files";

std::filesystem::path PathFromUtf8(const std::string& strPath)
{
    return std::filesystem::path(std::u8string(strPath.begin(), strPath.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string strPath = path.u8string();
    return std::string(strPath.begin(), strPath.end());
}
} // namespace

bool ZelWriteAll(QFileDevice& file, const char* pData, std::int64_t nSize)
{
    while (nSize > 0)
    {
        // A partial write sets no error; the next one fails with the reason.
        const qint64 nWritten = file.write(pData, qint64(nSize));
        if (nWritten <= 0)
            return false;
        pData += nWritten;
        nSize -= nWritten;
    }
    return true;
}

bool ZelWriteAll(QFileDevice& file, std::span<const std::string_view> aParts)
{
#ifdef __linux__
    // Straight to the handle only while the device holds nothing of its own to write before it.
    const int nHandle = file.bytesToWrite() == 0 ? file.handle() : -1;
    while (nHandle >= 0 && aParts.size() > 1)
    {
        iovec aVectors[16];
        const std::size_t uCount = std::min(aParts.size(), std::size(aVectors));
        for (std::size_t i = 0; i < uCount; ++i)
            aVectors[i] = iovec{const_cast<char*>(aParts[i].data()), aParts[i].size()};
        const ssize_t nWritten = writev(nHandle, aVectors, int(uCount));
        // A failure is left to the plain writes below, which name its reason.
        if (nWritten <= 0)
            break;
        // The device's own position follows the handle's.
        if (!file.seek(file.pos() + qint64(nWritten)))
            return false;
        std::size_t uLeft = std::size_t(nWritten);
        while (!aParts.empty() && uLeft >= aParts.front().size())
        {
            uLeft -= aParts.front().size();
            aParts = aParts.subspan(1);
        }
        if (uLeft > 0)
        {
            // A short write ends inside a part: its rest is written on its own.
            const std::string_view rest = aParts.front().substr(uLeft);
            if (!ZelWriteAll(file, rest.data(), std::int64_t(rest.size())))
                return false;
            aParts = aParts.subspan(1);
        }
    }
#endif
    for (const std::string_view part : aParts)
        if (!ZelWriteAll(file, part.data(), std::int64_t(part.size())))
            return false;
    return true;
}

void ZelStartWriteBack(int nHandle, std::int64_t nOffset, std::int64_t nLength)
{
#ifdef __linux__
    // Only a hint: a failure here leaves the data to the sync at commit, which reports it.
    if (nHandle >= 0 && nLength > 0)
        sync_file_range(nHandle, off64_t(nOffset), off64_t(nLength), SYNC_FILE_RANGE_WRITE);
#else
    (void)nHandle;
    (void)nOffset;
    (void)nLength;
#endif
}

bool ZelSyncWrittenData(QFileDevice& file, std::string& strReason)
{
#ifdef __linux__
    const int nHandle = file.handle();
    // A failed sync is told only once: later ones on the same file may succeed.
    if (nHandle >= 0 && fdatasync(nHandle) != 0)
    {
        strReason = std::strerror(errno);
        return false;
    }
#else
    (void)file;
    (void)strReason;
#endif
    return true;
}

bool ZelCommitSaveFile(QSaveFile& file, const std::string& strPath, const std::string& strWriteError)
{
    std::string strReason = strWriteError;
    if (strReason.empty() && !file.commit())
        strReason = file.errorString().toStdString();
    else if (!strReason.empty())
        file.cancelWriting();
    if (strReason.empty())
        return true;
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", strPath.c_str(),
                            strReason.c_str());
    return false;
}

bool ZelWriteFileReplacing(const std::string& strPath, const std::string& strBytes)
{
    QSaveFile file(QString::fromStdString(strPath));
    // Unbuffered, so every write reports what reached the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return ZelCommitSaveFile(file, strPath, file.errorString().toStdString());
    const bool bWritten = ZelWriteAll(file, strBytes.data(), std::int64_t(strBytes.size()));
    return ZelCommitSaveFile(file, strPath, bWritten ? std::string() : file.errorString().toStdString());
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

bool ZelMoveFilesReplacing(const std::vector<std::pair<std::string, std::string>>& aMoves,
                           std::vector<std::string>* paReplaced)
{
    // What is done, to be undone in reverse order when a later move fails.
    struct SDone
    {
        std::filesystem::path m_from;
        std::filesystem::path m_to;
        bool m_bPlaced = false;
    };
    std::vector<SDone> aDone;
    aDone.reserve(aMoves.size() * 2);
    std::error_code error;
    std::string strFailed;
    for (const auto& [strFrom, strTo] : aMoves)
    {
        const std::filesystem::path from = PathFromUtf8(strFrom);
        const std::filesystem::path to = PathFromUtf8(strTo);
        const std::filesystem::path old = PathFromUtf8(strFrom + ".old");
        const std::filesystem::file_status status = std::filesystem::symlink_status(to, error);
        // A folder of the file's name is the user's: it is neither replaced nor moved aside.
        if (std::filesystem::is_directory(status))
        {
            error = std::make_error_code(std::errc::is_a_directory);
            strFailed = strTo;
            break;
        }
        if (std::filesystem::exists(status))
        {
            std::filesystem::rename(to, old, error);
            if (error)
            {
                strFailed = strTo;
                break;
            }
            aDone.push_back({to, old, false});
        }
        std::filesystem::rename(from, to, error);
        if (error)
        {
            strFailed = strTo;
            break;
        }
        aDone.push_back({from, to, true});
    }
    if (strFailed.empty())
    {
        for (const SDone& done : aDone)
            if (!done.m_bPlaced && paReplaced != nullptr)
                paReplaced->push_back(Utf8FromPath(done.m_to));
            else if (!done.m_bPlaced)
                std::filesystem::remove(done.m_to, error);
        return true;
    }
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", strFailed.c_str(),
                            error.message().c_str());
    for (auto it = aDone.rbegin(); it != aDone.rend(); ++it)
    {
        std::error_code undoError;
        std::filesystem::rename(it->m_to, it->m_from, undoError);
    }
    return false;
}

bool ZelRemoveFilesFreedAfterExit(const std::vector<std::string>& astrFiles)
{
#ifdef __linux__
    std::error_code error;
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / kpszFileHolder;
    int anPipe[2] = {-1, -1};
    // Only this process holds the writing end, and no program it starts later inherits it: the
    // helper's input ends when this process does.
    if (error || pipe2(anPipe, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    bool bActions = posix_spawn_file_actions_adddup2(&actions, anPipe[0], STDIN_FILENO) == 0;
    // Nothing else of this process: not its output, which whoever started it may read to the end,
    // nor a run's lock, which would keep the run looking alive.
    bActions = bActions && posix_spawn_file_actions_addclosefrom_np(&actions, STDIN_FILENO + 1) == 0;
    // The helper opens the files itself before it starts. O_PATH holds the file without the right
    // to read it; a link is held, not what it names.
    for (std::size_t i = 0; bActions && i < astrFiles.size(); ++i)
        bActions = posix_spawn_file_actions_addopen(&actions, STDERR_FILENO + 1 + int(i), astrFiles[i].c_str(),
                                                    O_PATH | O_NOFOLLOW, 0) == 0;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: whoever waits on or signals this run's process group does not count
    // the helper, which outlives the run, as part of it.
    bActions = bActions && posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID) == 0;
    char* apArguments[] = {const_cast<char*>(kpszFileHolder), nullptr};
    char* apEnvironment[] = {nullptr};
    pid_t nHelper = 0;
    // posix_spawn lends the helper this process's memory until it starts, where fork would copy
    // the page tables of a large process.
    const int nResult = bActions ? posix_spawn(&nHelper, program.c_str(), &actions, &attributes, apArguments,
                                               apEnvironment)
                                 : -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(anPipe[0]);
    if (nResult != 0)
    {
        close(anPipe[1]);
        return false;
    }
    // The writing end stays open for the rest of the process: the helper ends with it.
    for (const std::string& strFile : astrFiles)
        std::filesystem::remove(PathFromUtf8(strFile), error);
    return true;
#else
    (void)astrFiles;
    return false;
#endif
}
