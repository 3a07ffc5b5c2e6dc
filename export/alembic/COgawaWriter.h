#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSaveFile;

// The block container under an archive: data blocks and groups of child references, appended
// strictly bottom-up so no block is ever patched. The file is written under a temporary name and
// takes its own name only at Commit, after the header is marked complete. Errors throw CAbcError.
class COgawaWriter
{
public:
    static constexpr std::uint64_t kuEmptyGroup = 0;
    static constexpr std::uint64_t kuEmptyData = std::uint64_t(1) << 63;

    COgawaWriter();
    COgawaWriter(const COgawaWriter&) = delete;
    COgawaWriter& operator=(const COgawaWriter&) = delete;
    // Discards a file that was not committed.
    ~COgawaWriter();

    void Open(const std::string& strPath);
    bool IsOpen() const { return m_pFile != nullptr; }
    // One data block of the concatenated parts; the empty data reference when they are all empty.
    std::uint64_t WriteData(const void* pFirst, std::size_t uFirst, const void* pSecond = nullptr,
                            std::size_t uSecond = 0);
    // One group of child references; the empty group reference when there are none.
    std::uint64_t WriteGroup(const std::vector<std::uint64_t>& aChildren);
    // Points the header at the root group and marks the file complete, then puts it in place.
    void Commit(std::uint64_t uRoot);
    void Discard();
    std::uint64_t GetSize() const { return m_uSize; }

private:
    void Append(const void* pData, std::size_t uSize);
    void Flush();

    std::unique_ptr<QSaveFile> m_pFile;
    std::string m_strPath;
    std::vector<unsigned char> m_aBuffer;
    std::uint64_t m_uSize = 0;
};
