/*
 * Builds a binary FBX file front to back in one growing buffer that can be spilled to disk as it
 * fills. Grow hands out space for new bytes, and BeginRecord leaves a zeroed header that EndRecord
 * patches through WriteHeaderField once the record's end is known. A stack of open records carries
 * the header offset, value count and end of the value list between those calls. Offsets count from
 * the start of the file, flushed bytes included, so patching works whether a header is still
 * buffered or already written. Finish ends what is open and appends the footer.
 */
#include "export/fbx/CFbxRecordWriter.h"

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace
{
// Twenty characters plus the literal's own terminator; the constructor copies the twenty and
// stores the zero byte itself.
constexpr char kacFbxMagic[] = "Kaydara FBX Binary  ";
// A fixed creation time keeps files reproducible; its file id and footer id belong to it.
constexpr unsigned char kauFbxFooterId[16] = {0xFA, 0xBC, 0xAB, 0x09, 0xD0, 0xC8, 0xD4, 0x66,
                                              0xB1, 0x76, 0xFB, 0x83, 0x1C, 0xF7, 0x26, 0x7E};
constexpr unsigned char kauFbxFooterEnd[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                               0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
} // namespace

// These 27 bytes are buffered before OpenFile can be called, so a streamed file receives them with
// its first flush.
CFbxRecordWriter::CFbxRecordWriter(std::uint32_t uVersion) : m_uVersion(uVersion)
{
    char* p = Grow(27);
    std::memcpy(p, kacFbxMagic, 20);
    p[20] = 0x00;
    p[21] = 0x1A;
    p[22] = 0x00;
    Store<std::uint32_t>(p + 23, uVersion);
}

namespace
{
// Streamed files leave the buffer in blocks of about this size.
constexpr std::size_t kuFbxFlushSize = std::size_t(8) << 20;
} // namespace

// Only releases the descriptor: bytes still in the buffer are not written and no error is
// reported, so a streamed file needs Close to be complete.
CFbxRecordWriter::~CFbxRecordWriter()
{
    if (m_nFile >= 0)
        ::close(m_nFile);
}

bool CFbxRecordWriter::OpenFile(const std::string& strPath)
{
    m_nFile = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    return m_nFile >= 0;
}

void CFbxRecordWriter::Flush()
{
    if (m_nFile < 0 || m_uSize == 0)
        return;
    // write may take fewer bytes than asked, so the loop continues from where it stopped.
    for (std::size_t uDone = 0; uDone < m_uSize;)
    {
        const ssize_t nWritten = ::write(m_nFile, m_pBytes.get() + uDone, m_uSize - uDone);
        if (nWritten <= 0)
        {
            m_bWriteFailed = true;
            break;
        }
        uDone += std::size_t(nWritten);
    }
    // Counted as flushed even after a failure, so Position and the offsets of open records stay
    // consistent; Close reports the failure later.
    m_uFlushed += m_uSize;
    m_uSize = 0;
}

bool CFbxRecordWriter::Close()
{
    Finish();
    if (m_nFile < 0)
        return true;
    Flush();
    const bool bClosed = ::close(m_nFile) == 0;
    m_nFile = -1;
    return bClosed && !m_bWriteFailed;
}

void CFbxRecordWriter::Reserve(std::size_t uBytes)
{
    if (uBytes > m_uCapacity)
    {
        char* pBytes = static_cast<char*>(std::realloc(m_pBytes.get(), uBytes));
        if (pBytes == nullptr)
            throw std::bad_alloc();
        // After a successful realloc the old pointer is dead, so it is released here; reset alone
        // would free it a second time. When realloc fails, the old block is still owned and
        // intact.
        m_pBytes.release();
        m_pBytes.reset(pBytes);
        m_uCapacity = uBytes;
    }
}

// The returned bytes are uninitialised, and the pointer holds only until the next Grow, which may
// flush or move the buffer. Capacity at least doubles to keep reallocations rare: with 65530 of
// 65536 bytes used, a request for 100 reserves 131072.
char* CFbxRecordWriter::Grow(std::size_t uBytes)
{
    // Earlier bytes are complete when more are asked for; only open headers change later.
    if (m_nFile >= 0 && m_uSize >= kuFbxFlushSize)
        Flush();
    const std::size_t uOld = m_uSize;
    if (m_uCapacity - uOld < uBytes)
        Reserve(std::max({uOld + uBytes, m_uCapacity * 2, std::size_t(1) << 16}));
    m_uSize = uOld + uBytes;
    return m_pBytes.get() + uOld;
}

// A header comes from a single Grow and Flush empties the whole buffer, so a field lies entirely
// on one side of m_uFlushed. pwrite leaves the file position alone, so later flushes still append.
void CFbxRecordWriter::WriteHeaderField(std::size_t uOffset, std::uint64_t uValue)
{
    char acField[8];
    std::size_t uWord = 8;
    if (m_uVersion >= 7500)
        Store<std::uint64_t>(acField, uValue);
    else
    {
        // 32-bit headers limit a file to 4 GiB.
        if (uValue > 0xFFFFFFFFull)
            throw std::length_error("FBX record beyond 4 GiB");
        Store<std::uint32_t>(acField, std::uint32_t(uValue));
        uWord = 4;
    }
    if (uOffset >= m_uFlushed)
        std::memcpy(m_pBytes.get() + (uOffset - m_uFlushed), acField, uWord);
    else if (::pwrite(m_nFile, acField, uWord, off_t(uOffset)) != ssize_t(uWord))
        m_bWriteFailed = true;
}

void CFbxRecordWriter::BeginRecord(std::string_view strName)
{
    if (!m_aOpen.empty())
        CloseValues();
    // The header stores the name length in one byte, so longer names are cut to 255 bytes.
    const std::size_t uNameLength = std::min<std::size_t>(strName.size(), 255);
    char* p = Grow(HeaderSize() + uNameLength);
    SOpenRecord record;
    record.m_uHeader = Position() - HeaderSize() - uNameLength;
    record.m_uNameLength = uNameLength;
    std::memset(p, 0, HeaderSize());
    p[HeaderSize() - 1] = char(std::uint8_t(uNameLength));
    std::memcpy(p + HeaderSize(), strName.data(), uNameLength);
    m_aOpen.push_back(record);
}

// The first child fixes where the value list ends; for later children the offset is already set
// and must not move.
void CFbxRecordWriter::CloseValues()
{
    SOpenRecord& record = m_aOpen.back();
    if (record.m_bHasChildren)
        return;
    record.m_bHasChildren = true;
    record.m_uValuesEnd = Position();
}

void CFbxRecordWriter::WriteNullRecord()
{
    char* p = Grow(HeaderSize());
    std::memset(p, 0, HeaderSize());
}

// Example for version 7400: a record at offset 100 named "C" with one int32 has its values at 114
// and ends at 119, so its header gets 119, 1 and 5. Ended as a container it gains a 13-byte null
// record and ends at 132, while the value length stays 5.
void CFbxRecordWriter::EndRecord(bool bContainer)
{
    if (m_aOpen.empty())
        return;
    SOpenRecord record = m_aOpen.back();
    const bool bNested = bContainer || record.m_bHasChildren;
    const std::size_t uValuesEnd = record.m_bHasChildren ? record.m_uValuesEnd : Position();
    if (bNested)
        WriteNullRecord();
    m_aOpen.pop_back();
    const std::size_t uWord = m_uVersion >= 7500 ? 8 : 4;
    const std::size_t uNameLength = record.m_uNameLength;
    const std::size_t uValuesStart = record.m_uHeader + HeaderSize() + uNameLength;
    WriteHeaderField(record.m_uHeader, Position());
    WriteHeaderField(record.m_uHeader + uWord, record.m_uValues);
    WriteHeaderField(record.m_uHeader + 2 * uWord, uValuesEnd - uValuesStart);
}

// The Add methods call this before Grow, so a misplaced value throws before any of its bytes are
// written.
void CFbxRecordWriter::CountValue()
{
    // Values may only follow the name, never a child.
    if (m_aOpen.empty() || m_aOpen.back().m_bHasChildren)
        throw std::logic_error("FBX value outside a record's value list");
    ++m_aOpen.back().m_uValues;
}

void CFbxRecordWriter::AddInt16(std::int16_t nValue)
{
    CountValue();
    char* p = Grow(3);
    p[0] = 'Y';
    Store(p + 1, nValue);
}

void CFbxRecordWriter::AddChar(char cValue)
{
    CountValue();
    char* p = Grow(2);
    p[0] = 'C';
    p[1] = cValue;
}

void CFbxRecordWriter::AddInt32(std::int32_t nValue)
{
    CountValue();
    char* p = Grow(5);
    p[0] = 'I';
    Store(p + 1, nValue);
}

void CFbxRecordWriter::AddFloat(float fValue)
{
    CountValue();
    char* p = Grow(5);
    p[0] = 'F';
    Store(p + 1, fValue);
}

void CFbxRecordWriter::AddDouble(double dValue)
{
    CountValue();
    char* p = Grow(9);
    p[0] = 'D';
    Store(p + 1, dValue);
}

void CFbxRecordWriter::AddInt64(std::int64_t nValue)
{
    CountValue();
    char* p = Grow(9);
    p[0] = 'L';
    Store(p + 1, nValue);
}

void CFbxRecordWriter::AddString(std::string_view strValue)
{
    CountValue();
    char* p = Grow(5 + strValue.size());
    p[0] = 'S';
    Store(p + 1, std::uint32_t(strValue.size()));
    std::memcpy(p + 5, strValue.data(), strValue.size());
}

void CFbxRecordWriter::AddRaw(const void* pData, std::size_t uSize)
{
    CountValue();
    char* p = Grow(5 + uSize);
    p[0] = 'R';
    Store(p + 1, std::uint32_t(uSize));
    if (uSize > 0)
        std::memcpy(p + 5, pData, uSize);
}

// The array header is the code, the element count, encoding 0 and the byte length. The caller must
// fill the returned bytes before adding anything else, since the next Grow may flush or move them.
char* CFbxRecordWriter::AddArrayInPlace(char cCode, std::size_t uCount)
{
    CountValue();
    const std::size_t uElement = (cCode == 'd' || cCode == 'l') ? 8 : 4;
    char* p = Grow(13 + uCount * uElement);
    p[0] = cCode;
    Store(p + 1, std::uint32_t(uCount));
    Store(p + 5, std::uint32_t(0));
    Store(p + 9, std::uint32_t(uCount * uElement));
    return p + 13;
}

void CFbxRecordWriter::AddArrayBytes(char cCode, const void* pData, std::size_t uCount, std::size_t uElementSize,
                                     bool bCompress)
{
    const std::size_t uBytes = uCount * uElementSize;
    if (!bCompress || uBytes == 0)
    {
        char* p = AddArrayInPlace(cCode, uCount);
        if (uBytes > 0)
            std::memcpy(p, pData, uBytes);
        return;
    }
    CountValue();
    // The compressed size is unknown beforehand, so the worst case is reserved and the tail
    // returned afterwards. If 8000 bytes shrink to 3000, the array takes 3013 bytes in the output.
    uLongf uCompressed = compressBound(uLong(uBytes));
    char* p = Grow(13 + uCompressed);
    const std::size_t uStart = std::size_t(p - m_pBytes.get());
    p[0] = cCode;
    Store(p + 1, std::uint32_t(uCount));
    Store(p + 5, std::uint32_t(1));
    compress2(reinterpret_cast<Bytef*>(p + 13), &uCompressed, static_cast<const Bytef*>(pData), uLong(uBytes), 1);
    Store(p + 9, std::uint32_t(uCompressed));
    // Give back what the stream did not use.
    m_uSize = uStart + 13 + uCompressed;
}

void CFbxRecordWriter::AddArray(const double* pValues, std::size_t uCount, bool bCompress)
{
    AddArrayBytes('d', pValues, uCount, 8, bCompress);
}

void CFbxRecordWriter::AddArray(const float* pValues, std::size_t uCount, bool bCompress)
{
    AddArrayBytes('f', pValues, uCount, 4, bCompress);
}

void CFbxRecordWriter::AddArray(const std::int32_t* pValues, std::size_t uCount, bool bCompress)
{
    AddArrayBytes('i', pValues, uCount, 4, bCompress);
}

void CFbxRecordWriter::AddArray(const std::int64_t* pValues, std::size_t uCount, bool bCompress)
{
    AddArrayBytes('l', pValues, uCount, 8, bCompress);
}

// A second call returns early, so Close can follow an explicit Finish without a second footer.
// When streaming, the returned view covers only the bytes still in the buffer.
std::string_view CFbxRecordWriter::Finish()
{
    if (m_bFinished)
        return GetBytes();
    while (!m_aOpen.empty())
        EndRecord();
    WriteNullRecord();
    m_bFinished = true;
    char* p = Grow(16);
    std::memcpy(p, kauFbxFooterId, 16);
    // Zeros up to the next multiple of 16, a whole 16 when already aligned.
    const std::size_t uPadding = 16 - (Position() % 16);
    std::memset(Grow(uPadding), 0, uPadding);
    // These 144 bytes are a multiple of 16, so the file length stays one as well: footer padding
    // that starts at 100 adds 12 zeros up to 112, and the file ends at 256.
    p = Grow(4 + 4 + 120 + 16);
    std::memset(p, 0, 4);
    Store<std::uint32_t>(p + 4, m_uVersion);
    std::memset(p + 8, 0, 120);
    std::memcpy(p + 128, kauFbxFooterEnd, 16);
    return GetBytes();
}
