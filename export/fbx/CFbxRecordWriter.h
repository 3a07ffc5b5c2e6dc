#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

    std::uint32_t GetVersion() const { return m_uVersion; }
    const std::vector<char>& GetBytes() const { return m_acBytes; }
    // Open records are ended first.
    const std::vector<char>& Finish();

    void BeginRecord(std::string_view strName);
    // A container always gets its nested list, even when empty; a value record only when it has children.
    void EndRecord(bool bContainer = false);
    int GetDepth() const { return int(m_aOpen.size()); }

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
        std::size_t m_uHeader = 0;
        std::uint64_t m_uValues = 0;
        std::size_t m_uValuesEnd = 0;
        bool m_bHasChildren = false;
    };

    std::size_t HeaderSize() const { return m_uVersion >= 7500 ? 25 : 13; }
    char* Grow(std::size_t uBytes);
    void CountValue();
    // Closes the value list of the innermost record before its first child.
    void CloseValues();
    void AddArrayBytes(char cCode, const void* pData, std::size_t uCount, std::size_t uElementSize, bool bCompress);
    void WriteHeaderField(std::size_t uOffset, std::uint64_t uValue);
    void WriteNullRecord();

    std::uint32_t m_uVersion;
    std::vector<char> m_acBytes;
    std::vector<SOpenRecord> m_aOpen;
    bool m_bFinished = false;
};
