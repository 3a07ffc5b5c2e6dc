#pragma once

#include "export/fbx/SFbxRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Reads the binary record tree of an FBX file. Every size comes from the file, so each is checked
// against what the enclosing record can hold before it is trusted.
class CFbxRecordReader
{
public:
    // False with a reason when the bytes are not a complete binary FBX file.
    bool Read(const char* pData, std::size_t uSize);
    bool ReadFile(const std::string& strPath);

    std::uint32_t GetVersion() const { return m_uVersion; }
    // The top-level records.
    const SFbxRecord& GetRoot() const { return m_root; }
    // Hands the records over, leaving the reader empty.
    SFbxRecord TakeRoot() { return std::move(m_root); }
    const std::string& GetError() const { return m_strError; }
    // Bytes that decoded values and records may take in memory; a file that needs more fails.
    void SetAllocationLimit(std::uint64_t uBytes) { m_uAllocationLimit = uBytes; }

private:
    bool ReadList(std::size_t& uCursor, std::size_t uEnd, SFbxRecord& parent, int nDepth);
    bool ReadValue(std::size_t& uCursor, std::size_t uEnd, SFbxValue& value);
    bool Fail(const char* pReason, std::size_t uOffset);
    bool Allocate(std::uint64_t uBytes, std::size_t uOffset);

    const unsigned char* m_pData = nullptr;
    std::size_t m_uSize = 0;
    std::uint32_t m_uVersion = 0;
    SFbxRecord m_root;
    std::string m_strError;
    std::uint64_t m_uAllocationLimit = std::uint64_t(1) << 31;
    std::uint64_t m_uAllocated = 0;
};
