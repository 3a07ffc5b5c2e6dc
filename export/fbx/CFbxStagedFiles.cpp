#include "export/fbx/CFbxStagedFiles.h"

#include "framework/ZelSysApp.h"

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
    m_aFiles.emplace_back(strTarget + ".writing", strTarget);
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
    bool bResult = true;
    // The first file staged (the main file) takes its place last.
    for (auto it = m_aFiles.rbegin(); it != m_aFiles.rend(); ++it)
    {
        const auto& [strTemporary, strTarget] = *it;
        std::error_code error;
        std::filesystem::rename(strTemporary, strTarget, error);
        if (error)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n",
                                    strTarget.c_str(), error.message().c_str());
            std::filesystem::remove(strTemporary, error);
            bResult = false;
        }
    }
    m_aFiles.clear();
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
