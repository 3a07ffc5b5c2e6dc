#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A point cache in the interchange form of the common animation packages: an XML description and
// big-endian IFF data, one file or one per frame, 32-bit (".mc") or 64-bit (".mcx") chunks. The
// files are built in memory; the caller writes them.
class CMayaCacheWriter
{
public:
    struct SFile
    {
        std::string m_strPath;
        std::vector<char> m_acBytes;
    };

    // strXmlPath ends in ".xml"; the data files take its name without the extension.
    CMayaCacheWriter(const std::string& strXmlPath, const std::string& strChannel, float fFrameRate,
                     bool bFilePerFrame, bool b64Bit);

    void AddFrame(const std::vector<float>& afPoints);
    // The XML file and every data file.
    std::vector<SFile> Finish() const;

    // Cache time runs in ticks of 1/6000 second.
    int GetTicksPerFrame() const { return m_nTicksPerFrame; }

private:
    std::vector<char> FrameChunks(int nTick, const std::vector<float>& afPoints, bool bWithTime) const;
    void BeginGroup(std::vector<char>& ac, const char* pType, std::vector<std::size_t>& aStack) const;
    void EndGroup(std::vector<char>& ac, std::vector<std::size_t>& aStack) const;
    void Chunk(std::vector<char>& ac, const char* pTag, const std::vector<char>& acPayload) const;

    std::string m_strXmlPath;
    std::string m_strBase;
    std::string m_strChannel;
    int m_nTicksPerFrame = 200;
    bool m_bFilePerFrame = false;
    bool m_b64Bit = false;
    std::vector<std::vector<float>> m_aFrames;
};
