#pragma once

#include <functional>
#include <string>

// Every file the program writes goes under a temporary name beside its target and takes the
// target's name only when it is whole, so a failed or interrupted write leaves the earlier file as
// it was. Paths are UTF-8. Failures are reported with the target's name.

// Writes the bytes.
bool ZelWriteFileReplacing(const std::string& strPath, const std::string& strBytes);

// For writers that want a path of their own (an image library's save): fnWrite writes the file at
// the temporary path it is given and answers whether it succeeded.
bool ZelSaveFileReplacing(const std::string& strPath, const std::function<bool(const std::string&)>& fnWrite);

// Puts a finished file in place of the target, replacing any file of that name in one step.
bool ZelMoveFileReplacing(const std::string& strFrom, const std::string& strTo);
