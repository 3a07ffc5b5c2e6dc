#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Writes the binary record tree of an FBX file into memory: typed values, arrays (raw or zlib),
// nested lists and the footer. Record headers are written as placeholders and patched when the
// record ends, so nothing is sized twice. Only value types every reader accepts are offered.
class CFbxRecordWriter
{
public:
    // Versions from 7500 on use 64-bit record headers.
    explicit CFbxRecordWriter(std::uint32_t uVersion = 7400);

    ~CFbxRecordWriter();

    // Streams the file to this path from now on instead of keeping it in memory; the header of a
    // record that ends after its bytes were written is patched in the file. False when the file
    // cannot be created.
    bool OpenFile(const std::string& strPath);
    // Ends the file and, when streaming, closes it; false when any write failed.
    bool Close();

    std::uint32_t GetVersion() const { return m_uVersion; }
    // The whole file when it is kept in memory.
    std::string_view GetBytes() const { return std::string_view(m_pBytes.get(), m_uSize); }
    // Open records are ended first.
    std::string_view Finish();

    void BeginRecord(std::string_view strName);
    // A container always gets its nested list, even when empty; a value record only when it has children.
    void EndRecord(bool bContainer = false);

    void AddInt16(std::int16_t nValue);
    void AddChar(char cValue);
    void AddInt32(std::int32_t nValue);
    void AddFloat(float fValue);
    void AddDouble(double dValue);
    void AddInt64(std::int64_t nValue);
    void AddString(std::string_view strValue);
    void AddRaw(const void* pData, std::size_t uSize);

    void AddArray(const double* pValues, std::size_t uCount, bool bCompress = false);
    void AddArray(const float* pValues, std::size_t uCount, bool bCompress = false);
    void AddArray(const std::int32_t* pValues, std::size_t uCount, bool bCompress = false);
    void AddArray(const std::int64_t* pValues, std::size_t uCount, bool bCompress = false);
    template <class T> void AddArray(const std::vector<T>& aValues, bool bCompress = false)
    {
        AddArray(aValues.data(), aValues.size(), bCompress);
    }
    // A raw array of uCount elements whose bytes the caller fills in place: the values go straight
    // into the output. cCode is 'd', 'f', 'i' or 'l'.
    char* AddArrayInPlace(char cCode, std::size_t uCount);

    // Stores a value at an address that need not be aligned.
    template <class T> static void Store(char* pTarget, T value) { std::memcpy(pTarget, &value, sizeof(T)); }

private:
    struct SOpenRecord
    {
        // Offsets count from the start of the file.
        std::size_t m_uHeader = 0;
        std::size_t m_uNameLength = 0;
        std::uint64_t m_uValues = 0;
        std::size_t m_uValuesEnd = 0;
        bool m_bHasChildren = false;
    };

    std::size_t HeaderSize() const { return m_uVersion >= 7500 ? 25 : 13; }
    char* Grow(std::size_t uBytes);
    void Reserve(std::size_t uBytes);
    void CountValue();
    // Closes the value list of the innermost record before its first child.
    void CloseValues();
    void AddArrayBytes(char cCode, const void* pData, std::size_t uCount, std::size_t uElementSize, bool bCompress);
    void WriteHeaderField(std::size_t uOffset, std::uint64_t uValue);
    void WriteNullRecord();
    void Flush();
    std::size_t Position() const { return m_uFlushed + m_uSize; }

    struct SFreeBytes
    {
        void operator()(char* p) const { std::free(p); }
    };

    std::uint32_t m_uVersion;
    // Grown with realloc and never cleared: large blocks move by remapping, and every byte handed
    // out is written by the caller.
    std::unique_ptr<char, SFreeBytes> m_pBytes;
    std::size_t m_uSize = 0;
    std::size_t m_uCapacity = 0;
    // Streaming: the file and how many bytes of it have left the buffer.
    int m_nFile = -1;
    std::size_t m_uFlushed = 0;
    bool m_bWriteFailed = false;
    std::vector<SOpenRecord> m_aOpen;
    bool m_bFinished = false;
};
