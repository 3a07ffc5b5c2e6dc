/*
 * Parses binary FBX bytes into a tree of SFbxRecord and provides the lookup by name in it.
 * ReadFile loads a file and passes it to Read, which checks the 27-byte head and starts ReadList;
 * that reads record heads, lets ReadValue decode the values and calls itself for the children. One
 * position, counted from the start of the file, moves through them by reference, next to the end
 * of the enclosing range. Lengths are compared with the bytes left in that range before use, and
 * Allocate charges values and arrays before they are sized.
 */
#include "export/fbx/CFbxRecordReader.h"

#include <QFile>
#include <QString>

#include <zlib.h>

#include <cstring>

namespace
{
// Bounds the recursion of ReadList, and so the stack a deeply nested file can use.
constexpr int knFbxMaxDepth = 64;

// Copies the bytes because fields in the file lie at any address, where a cast pointer could be
// misaligned. The caller checks that sizeof(T) bytes are there; they are taken in the machine's
// own byte order.
template <class T> T LoadFbx(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}
} // namespace

// Looks at direct children only. Of several with the same name the first in file order is
// returned, and null if there is none.
const SFbxRecord* SFbxRecord::Find(std::string_view strName) const
{
    for (const SFbxRecord& child : m_aChildren)
        if (child.m_strName == strName)
            return &child;
    return nullptr;
}

// The pointers refer to elements of m_aChildren, so adding or removing children can leave them
// dangling.
std::vector<const SFbxRecord*> SFbxRecord::FindAll(std::string_view strName) const
{
    std::vector<const SFbxRecord*> apResult;
    for (const SFbxRecord& child : m_aChildren)
        if (child.m_strName == strName)
            apResult.push_back(&child);
    return apResult;
}

bool CFbxRecordReader::Fail(const char* pReason, std::size_t uOffset)
{
    m_strError = std::string(pReason) + " at byte " + std::to_string(uOffset);
    return false;
}

bool CFbxRecordReader::Allocate(std::uint64_t uBytes, std::size_t uOffset)
{
    // Written as a subtraction so that a huge uBytes cannot overflow the sum. The total starts at
    // zero in Read and grows only past this check.
    if (uBytes > m_uAllocationLimit - m_uAllocated)
        return Fail("more data than a file may unpack", uOffset);
    m_uAllocated += uBytes;
    return true;
}

bool CFbxRecordReader::ReadFile(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly))
    {
        m_strError = "cannot be opened";
        return false;
    }
    // The buffer needs to live only until Read returns, since names, texts and arrays are copied
    // into the records.
    const QByteArray bytes = file.readAll();
    return Read(bytes.constData(), std::size_t(bytes.size()));
}

bool CFbxRecordReader::Read(const char* pData, std::size_t uSize)
{
    m_root = SFbxRecord();
    m_strError.clear();
    m_pData = reinterpret_cast<const unsigned char*>(pData);
    m_uSize = uSize;
    m_uAllocated = 0;
    // The size test comes first, as it covers both the 23 bytes compared and the 4-byte version
    // after them. memcmp is needed because the signature contains zero bytes.
    if (uSize < 27 || std::memcmp(pData, "Kaydara FBX Binary  \0\x1A\0", 23) != 0)
        return Fail("not a binary FBX file", 0);
    m_uVersion = LoadFbx<std::uint32_t>(m_pData + 23);
    if (m_uVersion < 7100)
        return Fail("version below 7100", 23);
    std::size_t uCursor = 27;
    SFbxRecord root;
    if (!ReadList(uCursor, uSize, root, 0))
        return false;
    // Reached only after the whole tree was read, so a failure leaves m_root empty. Bytes after
    // the null record of the top list are not looked at.
    m_root = std::move(root);
    return true;
}

bool CFbxRecordReader::ReadList(std::size_t& uCursor, std::size_t uEnd, SFbxRecord& parent, int nDepth)
{
    if (nDepth > knFbxMaxDepth)
        return Fail("records nested too deeply", uCursor);
    const bool b64 = m_uVersion >= 7500;
    // Three fields and one byte of name length: 3 * 8 + 1 = 25 from version 7500 on, 3 * 4 + 1 =
    // 13 before.
    const std::size_t uHeader = b64 ? 25 : 13;
    while (true)
    {
        // Some writers end a nested list at its record's end without the null record.
        if (nDepth > 0 && uCursor == uEnd)
            return true;
        // uCursor does not pass uEnd, so the difference cannot wrap around. At depth 0 running out
        // of bytes is an error, as the top list has to end with a null record.
        if (uHeader > uEnd - uCursor)
            return Fail("record list without its end", uCursor);
        const std::uint64_t uRecordEnd = b64 ? LoadFbx<std::uint64_t>(m_pData + uCursor)
                                             : LoadFbx<std::uint32_t>(m_pData + uCursor);
        const std::uint64_t uCount = b64 ? LoadFbx<std::uint64_t>(m_pData + uCursor + 8)
                                         : LoadFbx<std::uint32_t>(m_pData + uCursor + 4);
        const std::uint64_t uListLength = b64 ? LoadFbx<std::uint64_t>(m_pData + uCursor + 16)
                                              : LoadFbx<std::uint32_t>(m_pData + uCursor + 8);
        const std::size_t uNameLength = m_pData[uCursor + uHeader - 1];
        if (uRecordEnd == 0)
        {
            // The null record that ends the list.
            for (std::size_t i = 0; i < uHeader; ++i)
                if (m_pData[uCursor + i] != 0)
                    return Fail("damaged list end", uCursor);
            uCursor += uHeader;
            return true;
        }
        // The stored end is an offset from the start of the file, not a length. Demanding that it
        // lies beyond this head makes the loop advance with each record, and keeping it within
        // uEnd makes the conversion to size_t lossless.
        if (uRecordEnd > uEnd || uRecordEnd < uCursor + uHeader)
            return Fail("record end outside its parent", uCursor);
        const std::size_t uRecordStop = std::size_t(uRecordEnd);
        std::size_t uPos = uCursor + uHeader;
        if (uNameLength > uRecordStop - uPos)
            return Fail("record name beyond its end", uCursor);
        SFbxRecord record;
        record.m_strName.assign(reinterpret_cast<const char*>(m_pData + uPos), uNameLength);
        uPos += uNameLength;
        if (uListLength > uRecordStop - uPos)
            return Fail("value list beyond its record", uPos);
        const std::size_t uValuesEnd = uPos + std::size_t(uListLength);
        // Each value takes at least two bytes, which bounds the count before anything is reserved.
        if (uCount > uListLength)
            return Fail("more values than bytes", uPos);
        // Charged before the resize, because a value takes far more memory than the few bytes it
        // may fill in the file.
        if (!Allocate(sizeof(SFbxRecord) + uCount * sizeof(SFbxValue), uPos))
            return false;
        record.m_aValues.resize(std::size_t(uCount));
        for (SFbxValue& value : record.m_aValues)
            if (!ReadValue(uPos, uValuesEnd, value))
                return false;
        // The values have to use up the stated list length exactly; otherwise the children would
        // be read from the wrong position.
        if (uPos != uValuesEnd)
            return Fail("values do not fill their list", uPos);
        // Whatever the record still holds after its values is its list of children; a record
        // without any ends right here.
        if (uPos < uRecordStop)
        {
            if (!ReadList(uPos, uRecordStop, record, nDepth + 1))
                return false;
            if (uPos != uRecordStop)
                return Fail("nested list does not end with its record", uPos);
        }
        parent.m_aChildren.push_back(std::move(record));
        uCursor = uRecordStop;
    }
}

bool CFbxRecordReader::ReadValue(std::size_t& uCursor, std::size_t uEnd, SFbxValue& value)
{
    if (uCursor >= uEnd)
        return Fail("value beyond its list", uCursor);
    const char cType = char(m_pData[uCursor++]);
    value.m_cType = cType;
    // Counted after the type byte, and not updated as uCursor moves, so the checks below subtract
    // what they have already read.
    const std::size_t uLeft = uEnd - uCursor;
    auto Need = [&](std::size_t uBytes) { return uBytes <= uLeft; };
    switch (cType)
    {
    case 'Y':
        if (!Need(2))
            return Fail("short value", uCursor);
        value.m_nInt = LoadFbx<std::int16_t>(m_pData + uCursor);
        uCursor += 2;
        return true;
    case 'C':
    case 'B':
    case 'Z':
        if (!Need(1))
            return Fail("short value", uCursor);
        // Only 'Z' is signed: the byte 0xFF gives -1 there, but 255 for 'C' and 'B'.
        value.m_nInt = cType == 'Z' ? std::int64_t(std::int8_t(m_pData[uCursor])) : std::int64_t(m_pData[uCursor]);
        uCursor += 1;
        return true;
    case 'I':
        if (!Need(4))
            return Fail("short value", uCursor);
        value.m_nInt = LoadFbx<std::int32_t>(m_pData + uCursor);
        uCursor += 4;
        return true;
    case 'F':
        if (!Need(4))
            return Fail("short value", uCursor);
        // Widened to double, so callers find 'F' and 'D' in the same field.
        value.m_dFloat = LoadFbx<float>(m_pData + uCursor);
        uCursor += 4;
        return true;
    case 'D':
        if (!Need(8))
            return Fail("short value", uCursor);
        value.m_dFloat = LoadFbx<double>(m_pData + uCursor);
        uCursor += 8;
        return true;
    case 'L':
        if (!Need(8))
            return Fail("short value", uCursor);
        value.m_nInt = LoadFbx<std::int64_t>(m_pData + uCursor);
        uCursor += 8;
        return true;
    case 'S':
    case 'R':
    {
        if (!Need(4))
            return Fail("short value", uCursor);
        const std::uint32_t uLength = LoadFbx<std::uint32_t>(m_pData + uCursor);
        // Need(4) has passed, so uLeft - 4 cannot wrap around. The length is in bytes, and the
        // text may contain zeros.
        if (uLength > uLeft - 4)
            return Fail("text beyond its list", uCursor);
        value.m_strBytes.assign(reinterpret_cast<const char*>(m_pData + uCursor + 4), uLength);
        uCursor += 4 + uLength;
        return true;
    }
    case 'f':
    case 'd':
    case 'i':
    case 'l':
    case 'b':
    case 'c':
    {
        if (!Need(12))
            return Fail("short array", uCursor);
        const std::uint32_t uCount = LoadFbx<std::uint32_t>(m_pData + uCursor);
        const std::uint32_t uEncoding = LoadFbx<std::uint32_t>(m_pData + uCursor + 4);
        const std::uint32_t uStored = LoadFbx<std::uint32_t>(m_pData + uCursor + 8);
        uCursor += 12;
        if (uStored > uLeft - 12)
            return Fail("array beyond its list", uCursor);
        // Bytes per element in the file: 8 for 'd' and 'l', 1 for 'b' and 'c', 4 for 'f' and 'i'.
        const std::size_t uElement = (cType == 'd' || cType == 'l') ? 8 : (cType == 'b' || cType == 'c') ? 1 : 4;
        const std::uint64_t uBytes = std::uint64_t(uCount) * uElement;
        const unsigned char* pSource = m_pData + uCursor;
        // Elements are widened to 8 bytes whatever their stored size, and a compressed array needs
        // the inflated copy as well. 1000 compressed floats are charged 8000 + 4000 bytes, the
        // same floats stored raw 8000.
        if (!Allocate(std::uint64_t(uCount) * 8 + (uEncoding == 1 ? uBytes : 0), uCursor))
            return false;
        // Declared outside the branches because pSource may point into it until the elements are
        // converted.
        std::vector<unsigned char> auInflated;
        if (uEncoding == 0)
        {
            if (uBytes != uStored)
                return Fail("raw array of the wrong size", uCursor);
        }
        else if (uEncoding == 1)
        {
            // Deflate packs at most about 1032:1, which bounds what a stored stream can claim.
            if (uBytes > std::uint64_t(uStored) * 1032 + 64)
                return Fail("compressed array claims too many elements", uCursor);
            auInflated.resize(std::size_t(uBytes));
            uLongf uOut = uLongf(uBytes);
            uLong uIn = uStored;
            // A stream that ends early can still return Z_OK, so the inflated size is compared
            // too; otherwise the missing elements would silently read as zeros.
            if (uncompress2(auInflated.data(), &uOut, pSource, &uIn) != Z_OK || uOut != uBytes)
                return Fail("damaged compressed array", uCursor);
            pSource = auInflated.data();
        }
        else
            return Fail("unknown array encoding", uCursor);
        // Moves by the stored size, not the inflated one, so the next value starts after the
        // packed bytes.
        uCursor += uStored;
        if (cType == 'f' || cType == 'd')
        {
            value.m_adFloats.resize(uCount);
            for (std::uint32_t i = 0; i < uCount; ++i)
                value.m_adFloats[i] = cType == 'f' ? double(LoadFbx<float>(pSource + i * 4))
                                                   : LoadFbx<double>(pSource + i * 8);
        }
        else
        {
            value.m_anInts.resize(uCount);
            // 'i' keeps its sign when widened, while the one-byte elements of 'b' and 'c' are
            // taken as 0 to 255.
            for (std::uint32_t i = 0; i < uCount; ++i)
                value.m_anInts[i] = cType == 'i'   ? LoadFbx<std::int32_t>(pSource + i * 4)
                                    : cType == 'l' ? LoadFbx<std::int64_t>(pSource + i * 8)
                                                   : std::int64_t(pSource[i]);
        }
        return true;
    }
    default:
        // The size of an unknown type is not known either, so it cannot be skipped. The offset is
        // stepped back to name the type byte itself.
        return Fail("unknown value type", uCursor - 1);
    }
}
