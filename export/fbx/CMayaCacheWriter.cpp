/*
 * Turns point frames held in memory into the bytes of a cache: big-endian chunk data plus an XML
 * description that points at no file but repeats the timing and channel name. AddFrame collects
 * frames in order, and Finish builds the result from them without changing the object or touching
 * the disk. Groups are opened with an empty size field, filled by Chunk, and patched by EndGroup,
 * with a stack of offsets linking the two ends.
 */
#include "export/fbx/CMayaCacheWriter.h"

#include <cmath>
#include <cstring>

namespace
{
// Most significant byte first, whatever the byte order of the machine: 0x0102 in 4 bytes gives 00
// 00 01 02. Bits above nBytes are dropped.
void PutBigEndian(std::vector<char>& ac, std::uint64_t uValue, int nBytes)
{
    for (int i = nBytes - 1; i >= 0; --i)
        ac.push_back(char((uValue >> (8 * i)) & 0xFF));
}

std::vector<char> BigEndian32(std::uint32_t uValue)
{
    std::vector<char> ac;
    PutBigEndian(ac, uValue, 4);
    return ac;
}

// One pass over the input, so the ampersands that the replacements bring in are not escaped again.
std::string XmlAttribute(const std::string& strText)
{
    std::string strResult;
    for (char c : strText)
    {
        switch (c)
        {
        case '&': strResult += "&amp;"; break;
        case '<': strResult += "&lt;"; break;
        case '>': strResult += "&gt;"; break;
        case '"': strResult += "&quot;"; break;
        case '\'': strResult += "&apos;"; break;
        default: strResult += c;
        }
    }
    return strResult;
}
} // namespace

CMayaCacheWriter::CMayaCacheWriter(const std::string& strXmlPath, const std::string& strChannel, float fFrameRate,
                                   bool bFilePerFrame, bool b64Bit)
    : m_strXmlPath(strXmlPath), m_strChannel(strChannel), m_bFilePerFrame(bFilePerFrame), m_b64Bit(b64Bit)
{
    // The length test keeps a path that is nothing but the extension from becoming an empty base.
    // The comparison is case-sensitive, so a path ending in ".XML" stays whole.
    m_strBase = strXmlPath.size() > 4 && strXmlPath.compare(strXmlPath.size() - 4, 4, ".xml") == 0
                    ? strXmlPath.substr(0, strXmlPath.size() - 4)
                    : strXmlPath;
    // Rates that do not divide 6000 get the nearest whole tick.
    if (fFrameRate > 0.0f)
        m_nTicksPerFrame = std::max(1, int(std::lround(6000.0 / double(fFrameRate))));
}

void CMayaCacheWriter::AddFrame(const std::vector<float>& afPoints)
{
    m_aFrames.push_back(afPoints);
}

// The size field holds the payload length without padding: a 6-byte payload in 32-bit form records
// 6 and is followed by 2 zero bytes. Padding is measured from the start of ac, so a buffer built
// separately must be appended at an aligned offset.
void CMayaCacheWriter::Chunk(std::vector<char>& ac, const char* pTag, const std::vector<char>& acPayload) const
{
    ac.insert(ac.end(), pTag, pTag + 4);
    if (m_b64Bit)
    {
        ac.insert(ac.end(), 4, '\0');
        PutBigEndian(ac, acPayload.size(), 8);
    }
    else
        PutBigEndian(ac, acPayload.size(), 4);
    ac.insert(ac.end(), acPayload.begin(), acPayload.end());
    const std::size_t uAlign = m_b64Bit ? 8 : 4;
    while (ac.size() % uAlign != 0)
        ac.push_back('\0');
}

void CMayaCacheWriter::BeginGroup(std::vector<char>& ac, const char* pType, std::vector<std::size_t>& aStack) const
{
    const char* pTag = m_b64Bit ? "FOR8" : "FOR4";
    ac.insert(ac.end(), pTag, pTag + 4);
    if (m_b64Bit)
        ac.insert(ac.end(), 4, '\0');
    // An offset rather than a pointer, since later inserts may reallocate the buffer.
    aStack.push_back(ac.size());
    ac.insert(ac.end(), m_b64Bit ? 8 : 4, '\0');
    ac.insert(ac.end(), pType, pType + 4);
    // Keeps the chunks of a 64-bit group on their 8-byte grid.
    if (m_b64Bit)
        ac.insert(ac.end(), 4, '\0');
}

// Closes the innermost open group; each call needs an earlier BeginGroup on the same stack.
void CMayaCacheWriter::EndGroup(std::vector<char>& ac, std::vector<std::size_t>& aStack) const
{
    const std::size_t uSizeAt = aStack.back();
    aStack.pop_back();
    const std::size_t uSizeBytes = m_b64Bit ? 8 : 4;
    // Counts what follows the size field, including the group type and chunk padding. The 32-bit
    // header group gets 4 + 3 * 12 = 40.
    const std::uint64_t uSize = ac.size() - uSizeAt - uSizeBytes;
    std::vector<char> acSize;
    PutBigEndian(acSize, uSize, int(uSizeBytes));
    std::memcpy(ac.data() + uSizeAt, acSize.data(), uSizeBytes);
}

// afPoints holds x, y, z triples: 6 floats give a SIZE of 2 and 24 bytes of FVCA data.
std::vector<char> CMayaCacheWriter::FrameChunks(int nTick, const std::vector<float>& afPoints, bool bWithTime) const
{
    std::vector<char> ac;
    std::vector<std::size_t> aStack;
    BeginGroup(ac, "MYCH", aStack);
    if (bWithTime)
        Chunk(ac, "TIME", BigEndian32(std::uint32_t(nTick)));
    // The terminating zero counts towards the chunk size, so a 5-letter name records 6.
    std::vector<char> acName(m_strChannel.begin(), m_strChannel.end());
    acName.push_back('\0');
    Chunk(ac, "CHNM", acName);
    const std::uint32_t uCount = std::uint32_t(afPoints.size() / 3);
    Chunk(ac, "SIZE", BigEndian32(uCount));
    std::vector<char> acData;
    acData.reserve(afPoints.size() * 4);
    for (float f : afPoints)
    {
        std::uint32_t uBits;
        std::memcpy(&uBits, &f, 4);
        PutBigEndian(acData, uBits, 4);
    }
    Chunk(ac, "FVCA", acData);
    EndGroup(ac, aStack);
    return ac;
}

std::vector<CMayaCacheWriter::SFile> CMayaCacheWriter::Finish() const
{
    std::vector<SFile> aFiles;
    const int nFrames = int(m_aFrames.size());
    // The tick of the last frame, not the length of the cache: 3 frames at 200 ticks end at 400.
    // With no frames it is 0 rather than negative.
    const int nEnd = std::max(0, nFrames - 1) * m_nTicksPerFrame;
    const std::string strExtension = m_b64Bit ? ".mcx" : ".mc";
    auto Header = [&](std::vector<char>& ac, std::vector<std::size_t>& aStack, int nStart, int nStop)
    {
        BeginGroup(ac, "CACH", aStack);
        Chunk(ac, "VRSN", std::vector<char>{'0', '.', '1', '\0'});
        Chunk(ac, "STIM", BigEndian32(std::uint32_t(nStart)));
        Chunk(ac, "ETIM", BigEndian32(std::uint32_t(nStop)));
        EndGroup(ac, aStack);
    };
    // Each file covers a single moment, so its header carries the frame's tick as both start and
    // end and the frame group needs no TIME chunk. Without frames this branch adds no data file.
    if (m_bFilePerFrame)
        for (int i = 0; i < nFrames; ++i)
        {
            SFile file;
            file.m_strPath = m_strBase + "Frame" + std::to_string(i) + strExtension;
            std::vector<std::size_t> aStack;
            Header(file.m_acBytes, aStack, i * m_nTicksPerFrame, i * m_nTicksPerFrame);
            const std::vector<char> acFrame = FrameChunks(i * m_nTicksPerFrame, m_aFrames[std::size_t(i)], false);
            file.m_acBytes.insert(file.m_acBytes.end(), acFrame.begin(), acFrame.end());
            aFiles.push_back(std::move(file));
        }
    else
    {
        SFile file;
        file.m_strPath = m_strBase + strExtension;
        std::vector<std::size_t> aStack;
        Header(file.m_acBytes, aStack, 0, nEnd);
        for (int i = 0; i < nFrames; ++i)
        {
            // Frames share one header here, so each group needs its own TIME. Header and groups
            // end on the alignment grid, which keeps plain appending valid.
            const std::vector<char> acFrame = FrameChunks(i * m_nTicksPerFrame, m_aFrames[std::size_t(i)], true);
            file.m_acBytes.insert(file.m_acBytes.end(), acFrame.begin(), acFrame.end());
        }
        aFiles.push_back(std::move(file));
    }

    const std::string strTicks = std::to_string(m_nTicksPerFrame);
    std::string strXml = "<?xml version=\"1.0\"?>\n<Autodesk_Cache_File>\n";
    strXml += std::string("  <cacheType Type=\"") + (m_bFilePerFrame ? "OneFilePerFrame" : "OneFile") +
              "\" Format=\"" + (m_b64Bit ? "mcx" : "mcc") + "\"/>\n";
    // The range, end time and ticks must agree with the STIM, ETIM and TIME values in the data
    // files.
    strXml += "  <time Range=\"0-" + std::to_string(nEnd) + "\"/>\n";
    strXml += "  <cacheTimePerFrame TimePerFrame=\"" + strTicks + "\"/>\n";
    strXml += "  <cacheVersion Version=\"2.0\"/>\n  <Channels>\n";
    strXml += "    <channel0 ChannelName=\"" + XmlAttribute(m_strChannel) +
              "\" ChannelType=\"FloatVectorArray\" ChannelInterpretation=\"positions\" SamplingType=\"Regular\" "
              "SamplingRate=\"" + strTicks + "\" StartTime=\"0\" EndTime=\"" + std::to_string(nEnd) + "\"/>\n";
    strXml += "  </Channels>\n</Autodesk_Cache_File>\n";
    SFile xml;
    xml.m_strPath = m_strXmlPath;
    xml.m_acBytes.assign(strXml.begin(), strXml.end());
    aFiles.push_back(std::move(xml));
    return aFiles;
}
