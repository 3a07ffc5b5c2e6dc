#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QFileDevice;
class QSaveFile;

// Every file the program writes goes under a temporary name beside its target and takes the
// target's name only when it is whole, so a failed or interrupted write leaves the earlier file as
// it was. Paths are UTF-8. Failures are reported with the target's name.

// Writes every byte or fails: a short write (a full disk, a size limit) is carried on until the
// system says why it stops, so the file's error string names the reason. A file that fails is
// never to be committed.
bool ZelWriteAll(QFileDevice& file, const char* pData, std::int64_t nSize);
// The parts one after the other, as ZelWriteAll would write each, in as few calls as the system
// allows: one large write takes the system's larger pages where many small ones take small pages.
bool ZelWriteAll(QFileDevice& file, std::span<const std::string_view> aParts);

// Starts putting the written bytes [nOffset, nOffset + nLength) on the disk without waiting for
// them, so that the sync before the file takes its name has little left to wait for. Changes
// nothing that is written; does nothing where the system cannot do it. nHandle is the open file's
// descriptor (QFileDevice::handle), which another thread than the writer's may use.
void ZelStartWriteBack(int nHandle, std::int64_t nOffset, std::int64_t nLength);

// Waits until the bytes written so far are on the disk, so that the sync when the file takes its
// name has nothing left to wait for; false, with the reason, when they cannot be put there.
bool ZelSyncWrittenData(QFileDevice& file, std::string& strReason);

// Puts a file written through ZelWriteAll in place, unless a write failed (strWriteError says why):
// then it is dropped. Reports the file and the reason when it is not put in place.
bool ZelCommitSaveFile(QSaveFile& file, const std::string& strPath, const std::string& strWriteError);

// Writes the bytes.
bool ZelWriteFileReplacing(const std::string& strPath, const std::string& strBytes);

// Puts a finished file in place of the target, replacing any file of that name in one step.
bool ZelMoveFileReplacing(const std::string& strFrom, const std::string& strTo);

// Puts several finished files (from, to) in place together: all of them, or, when one cannot be
// moved, none, with every earlier target back as it was. Each replaced target is kept beside its
// new file (from + ".old") until all are in place. Reports the file that failed and why. With
// paReplaced the kept targets are not removed but listed there, for the caller to remove.
bool ZelMoveFilesReplacing(const std::vector<std::pair<std::string, std::string>>& aMoves,
                           std::vector<std::string>* paReplaced = nullptr);

// For a process about to end: removes the files' names at once and leaves the freeing of their
// space, which for a large file already on the disk takes longer than the names, to a helper
// program beside this one that holds them until this process has ended. False, with every file
// left as it was, when the helper cannot be started.
bool ZelRemoveFilesFreedAfterExit(const std::vector<std::string>& astrFiles);
