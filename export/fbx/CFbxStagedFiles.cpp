#include "export/fbx/CFbxStagedFiles.h"

#include "framework/ZelFileReplace.h"
#include "framework/ZelSysApp.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

CFbxStagedFiles::~CFbxStagedFiles()
{
    Discard();
}

std::string CFbxStagedFiles::Stage(const std::string& strTarget)
{
    for (const auto& [strTemporary, strStaged] : m_aFiles)
        if (strStaged == strTarget)
            return strTemporary;
    // The process and this object in the name: exports running at once into one folder (maps of the
    // same name) never write or move each other's files.
    char acOwner[64];
    std::snprintf(acOwner, sizeof acOwner, ".%lld-%p.writing", static_cast<long long>(QCoreApplication::applicationPid()),
                  static_cast<const void*>(this));
    m_aFiles.emplace_back(strTarget + acOwner, strTarget);
    // What a killed export left under these names goes now.
    std::error_code error;
    std::filesystem::remove(m_aFiles.back().first + ".old", error);
    return m_aFiles.back().first;
}

bool CFbxStagedFiles::WriteFile(const std::string& strTarget, const char* pData, std::size_t uSize)
{
    const std::string strTemporary = Stage(strTarget);
    std::FILE* pFile = std::fopen(strTemporary.c_str(), "wb");
    bool bWritten = pFile != nullptr && (uSize == 0 || std::fwrite(pData, 1, uSize, pFile) == uSize);
    const int nError = errno;
    if (pFile != nullptr)
        bWritten = std::fclose(pFile) == 0 && bWritten;
    if (!bWritten)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n", strTarget.c_str(),
                                std::strerror(nError));
    return bWritten;
}

bool CFbxStagedFiles::Commit()
{
    // The first file staged (the main file) takes its place last; all of them or none do.
    std::vector<std::pair<std::string, std::string>> aMoves(m_aFiles.rbegin(), m_aFiles.rend());
    const bool bResult = ZelMoveFilesReplacing(aMoves);
    Discard();
    return bResult;
}

void CFbxStagedFiles::Discard()
{
    for (const auto& [strTemporary, strTarget] : m_aFiles)
    {
        std::error_code error;
        std::filesystem::remove(strTemporary, error);
    }
    m_aFiles.clear();
}
