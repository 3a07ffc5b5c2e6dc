#pragma once

#include <string>
#include <utility>
#include <vector>

// The files of one export, each written under a temporary name beside its target. Commit puts all
// of them in place; a failed or cancelled export discards them and leaves earlier files untouched.
class CFbxStagedFiles
{
public:
    CFbxStagedFiles() = default;
    CFbxStagedFiles(const CFbxStagedFiles&) = delete;
    CFbxStagedFiles& operator=(const CFbxStagedFiles&) = delete;
    ~CFbxStagedFiles();

    // The temporary name to write the target under.
    std::string Stage(const std::string& strTarget);
    // Writes a whole file under its temporary name; reports and returns false on failure.
    bool WriteFile(const std::string& strTarget, const char* pData, std::size_t uSize);
    // Renames every staged file onto its target, the first staged last: all of them, or none and the
    // earlier targets as they were; reports the failure.
    bool Commit();
    void Discard();

private:
    std::vector<std::pair<std::string, std::string>> m_aFiles;
};
