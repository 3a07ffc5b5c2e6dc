/*
 * Turns the samples of one property into stored blocks, a child table, a hash and a packed header.
 * SetSample and SetStrings check and pack their input for AddSample, which writes a block only
 * when the content differs from the previous sample. The first and last changed indices describe
 * which samples the table covers, so leading and trailing repeats cost no entries. Close writes
 * the table and computes the hash, after which no more samples are accepted; EncodeHeader then
 * describes the finished state.
 */
#include "export/alembic/CAbcPropertyWriter.h"

#include "export/alembic/CAbcArchiveWriter.h"
#include "export/alembic/CAbcError.h"

#include <algorithm>
#include <cstring>

namespace
{
// Appends the low nBytes of the value, lowest byte first: 0x1234 in two bytes becomes 34 12.
void PutWord(std::vector<unsigned char>& aOut, std::uint64_t uValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        aOut.push_back(static_cast<unsigned char>(uValue >> (8 * i)));
}
} // namespace

CAbcPropertyWriter::CAbcPropertyWriter(CAbcArchiveWriter& archive, std::string strFullName, std::string strName,
                                       bool bArray, EAbcPod ePod, int nExtent, std::string strMetadata,
                                       std::uint32_t uTimeSampling)
    : m_archive(archive), m_strFullName(std::move(strFullName)), m_strName(std::move(strName)), m_bArray(bArray),
      m_ePod(ePod), m_nExtent(nExtent), m_strMetadata(std::move(strMetadata)), m_uTimeSampling(uTimeSampling)
{
    Check(m_nExtent >= 1 && m_nExtent <= 255, "has an extent outside 1 to 255");
    archive.GetTimeSampling(uTimeSampling);
}

void CAbcPropertyWriter::Check(bool bCondition, const char* pWhat) const
{
    if (!bCondition)
        throw CAbcError("The property [" + m_strFullName + "] " + pWhat);
}

void CAbcPropertyWriter::SetSample(const void* pValues, std::size_t uElements)
{
    Check(m_ePod != EAbcPod::String, "takes strings");
    Check(m_bArray || uElements == 1, "is a scalar and takes one element");
    const std::size_t uBytes = uElements * AbcPodBytes(m_ePod) * std::size_t(m_nExtent);
    AddSample(pValues, uBytes, uElements);
}

void CAbcPropertyWriter::SetStrings(const std::string* pStrings, std::size_t uCount)
{
    Check(m_ePod == EAbcPod::String, "does not take strings");
    Check(m_bArray || uCount == std::size_t(m_nExtent), "is a scalar and takes one value per extent");
    std::string strPayload;
    for (std::size_t i = 0; i < uCount; ++i)
    {
        // A NUL ends each string in the payload, so one inside a string would split it in two.
        Check(pStrings[i].find('\0') == std::string::npos, "takes no NUL characters");
        strPayload += pStrings[i];
        strPayload.push_back('\0');
    }
    // A string scalar with extent 3 takes three strings but is still one element; an array counts
    // each string.
    const std::size_t uElements = m_bArray ? uCount : 1;
    AddSample(strPayload.data(), strPayload.size(), uElements);
}

void CAbcPropertyWriter::SetFromPrevious()
{
    Check(m_uSamples > 0, "has no sample to repeat");
    Check(!m_bClosed, "is closed");
    // The repeat still enters the running hash, so A A and A end up with different hashes although
    // both store one block.
    m_accumulated = AbcHash::Combine(m_accumulated, m_lastValue);
    ++m_uSamples;
}

void CAbcPropertyWriter::AddSample(const void* pPayload, std::size_t uBytes, std::size_t uElements)
{
    Check(!m_bClosed, "is closed");
    Check(m_uSamples < 0xFFFFFFFFu, "has too many samples");
    const AbcHash::SHash128 key = AbcHash::Murmur3(pPayload, uBytes);
    const std::uint32_t uIndex = m_uSamples;
    // Only the directly preceding sample is compared, by hash and byte count; A B A therefore
    // counts as two changes.
    if (uIndex > 0 && key == m_lastKey && uBytes == m_uLastBytes)
    {
        SetFromPrevious();
        return;
    }
    const bool bString = m_ePod == EAbcPod::String;
    const std::uint64_t uData = m_archive.WriteSample(key, pPayload, uBytes, bString);
    std::uint64_t uDims = COgawaWriter::kuEmptyData;
    // The byte size of packed strings does not tell how many there are, so string arrays store
    // their count in a block of its own. Numeric arrays keep the empty reference.
    if (m_bArray && bString)
    {
        const std::uint64_t uCount = uElements;
        uDims = m_archive.GetContainer().WriteData(&uCount, 8);
    }
    if (uIndex > 0)
    {
        // The run of repeats since the last change shares that change's blocks.
        if (m_uFirstChanged != 0)
        {
            const std::size_t uEntry = m_bArray ? 2 : 1;
            // Copied out first, because inserting a vector's own range into itself is not allowed.
            const std::vector<std::uint64_t> aLast(m_aStored.end() - std::ptrdiff_t(uEntry), m_aStored.end());
            for (std::uint32_t i = m_uLastChanged + 1; i < uIndex; ++i)
                m_aStored.insert(m_aStored.end(), aLast.begin(), aLast.end());
        }
        if (m_uFirstChanged == 0)
            m_uFirstChanged = uIndex;
        m_uLastChanged = uIndex;
    }
    m_aStored.push_back(uData);
    if (m_bArray)
        m_aStored.push_back(uDims);

    AbcHash::SHash128 value = key;
    if (m_bArray)
    {
        // The array hash covers the element count (8 bytes) followed by the payload key (16
        // bytes), so equal bytes with different counts hash differently.
        unsigned char aBuffer[24];
        const std::uint64_t uCount = uElements;
        std::memcpy(aBuffer, &uCount, 8);
        AbcHash::Append(aBuffer + 8, key);
        value = AbcHash::Spooky(aBuffer, sizeof(aBuffer));
    }
    m_accumulated = uIndex == 0 ? value : AbcHash::Combine(m_accumulated, value);
    // Compared with the previous sample only, which is enough: the flag never returns to true, and
    // repeats cannot change the count.
    if (uIndex > 0 && uElements != m_uLastElements)
        m_bHomogeneous = false;
    if (uElements != 1)
        m_bAllOneElement = false;
    m_lastKey = key;
    m_uLastBytes = uBytes;
    m_uLastElements = uElements;
    m_lastValue = value;
    ++m_uSamples;
}

void CAbcPropertyWriter::Close()
{
    if (m_bClosed)
        return;
    // A property without samples refers to the empty group and writes nothing.
    m_uGroup = m_uSamples == 0 ? COgawaWriter::kuEmptyGroup : m_archive.GetContainer().WriteGroup(m_aStored);
    m_aStored.clear();
    m_aStored.shrink_to_fit();

    const CAbcArchiveWriter::STimeSampling& sampling = m_archive.GetTimeSampling(m_uTimeSampling);
    std::vector<unsigned char> aHeader(m_strName.begin(), m_strName.end());
    aHeader.insert(aHeader.end(), m_strMetadata.begin(), m_strMetadata.end());
    aHeader.push_back(static_cast<unsigned char>(m_ePod));
    aHeader.push_back(static_cast<unsigned char>(m_nExtent));
    // Scalars add a zero byte that arrays lack, so the two kinds differ in the hash input.
    if (!m_bArray)
        aHeader.push_back(0);
    std::uint64_t uBits = 0;
    std::memcpy(&uBits, &sampling.m_dTimePerCycle, 8);
    PutWord(aHeader, uBits, 8);
    PutWord(aHeader, sampling.m_adTimes.size(), 4);
    for (double dTime : sampling.m_adTimes)
    {
        std::memcpy(&uBits, &dTime, 8);
        PutWord(aHeader, uBits, 8);
    }
    // The sample hash joins the input only if there is one; without samples the hash covers just
    // the description.
    if (m_uSamples > 0)
    {
        const std::size_t uSize = aHeader.size();
        aHeader.resize(uSize + 16);
        AbcHash::Append(aHeader.data() + uSize, m_accumulated);
    }
    m_hash = AbcHash::Spooky(aHeader.data(), aHeader.size());
    // Sample 0 is never recorded as a change, so both indices at zero mean that all samples are
    // equal.
    const bool bConstant = m_uFirstChanged == 0 && m_uLastChanged == 0;
    // A constant property counts as one sample at most, however often it was repeated.
    m_archive.CountSamples(m_uTimeSampling, bConstant ? std::min<std::uint32_t>(m_uSamples, 1) : m_uSamples);
    m_bClosed = true;
}

void CAbcPropertyWriter::EncodeHeader(std::vector<unsigned char>& aOut) const
{
    const std::uint8_t uMetadataIndex = m_archive.GetMetadataIndex(m_strMetadata);
    const std::uint64_t uLargest = std::max<std::uint64_t>(
        {m_strMetadata.size(), m_strName.size(), m_uSamples, m_uTimeSampling});
    // One width serves all the counts and lengths in this header, chosen by the largest. With 300
    // samples and short strings the hint is 1, and each takes two bytes; a hint of 2 means four
    // bytes.
    const int nHint = uLargest <= 0xFF ? 0 : uLargest <= 0xFFFF ? 1 : 2;
    const int nBytes = 1 << nHint;
    const bool bConstant = m_uFirstChanged == 0 && m_uLastChanged == 0;
    // Changes running from sample 1 to the final one are the usual animated case and need no
    // explicit range. With 10 samples that is first 1 and last 9.
    const bool bDefaultRange = !bConstant && m_uFirstChanged == 1 && m_uLastChanged + 1 == m_uSamples;
    std::uint32_t uInfo = m_bArray ? (m_bAllOneElement && m_uSamples > 0 ? 3u : 2u) : 1u;
    uInfo |= std::uint32_t(nHint) << 2;
    uInfo |= std::uint32_t(m_ePod) << 4;
    if (m_uTimeSampling != 0)
        uInfo |= 0x100;
    if (!bConstant && !bDefaultRange)
        uInfo |= 0x200;
    if (!m_bArray || m_bHomogeneous)
        uInfo |= 0x400;
    if (bConstant)
        uInfo |= 0x800;
    uInfo |= std::uint32_t(m_nExtent) << 12;
    uInfo |= std::uint32_t(uMetadataIndex) << 20;
    PutWord(aOut, uInfo, 4);
    PutWord(aOut, m_uSamples, nBytes);
    // These optional fields must follow the flags set above, since the flags are what tells a
    // reader whether they are present.
    if (uInfo & 0x200)
    {
        PutWord(aOut, m_uFirstChanged, nBytes);
        PutWord(aOut, m_uLastChanged, nBytes);
    }
    if (m_uTimeSampling != 0)
        PutWord(aOut, m_uTimeSampling, nBytes);
    PutWord(aOut, m_strName.size(), nBytes);
    aOut.insert(aOut.end(), m_strName.begin(), m_strName.end());
    // Index 255 means the metadata has no shared entry to point to, so its text follows the name.
    if (uMetadataIndex == 255)
    {
        PutWord(aOut, m_strMetadata.size(), nBytes);
        aOut.insert(aOut.end(), m_strMetadata.begin(), m_strMetadata.end());
    }
}
