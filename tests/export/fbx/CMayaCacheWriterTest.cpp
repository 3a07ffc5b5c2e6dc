#include "export/fbx/CMayaCacheWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::uint64_t ReadBigEndian(const std::vector<char>& ac, std::size_t uAt, int nBytes)
{
    std::uint64_t uValue = 0;
    for (int i = 0; i < nBytes; ++i)
        uValue = (uValue << 8) | std::uint8_t(ac[uAt + std::size_t(i)]);
    return uValue;
}
} // namespace

TEST(CMayaCacheWriter, OneFileHoldsEveryFrameWithItsTime)
{
    CMayaCacheWriter writer("/out/tree_fpc/Trunk/Trunk.xml", "Trunk", 25.0f, false, false);
    writer.AddFrame({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f});
    writer.AddFrame({7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f});
    const std::vector<CMayaCacheWriter::SFile> aFiles = writer.Finish();
    ASSERT_EQ(aFiles.size(), 2u);
    EXPECT_EQ(aFiles[0].m_strPath, "/out/tree_fpc/Trunk/Trunk.mc");
    EXPECT_EQ(aFiles[1].m_strPath, "/out/tree_fpc/Trunk/Trunk.xml");
    const std::string strXml(aFiles[1].m_acBytes.begin(), aFiles[1].m_acBytes.end());
    EXPECT_NE(strXml.find("<cacheType Type=\"OneFile\" Format=\"mcc\"/>"), std::string::npos);
    EXPECT_NE(strXml.find("TimePerFrame=\"240\""), std::string::npos);
    EXPECT_NE(strXml.find("<time Range=\"0-240\"/>"), std::string::npos);
    EXPECT_NE(strXml.find("ChannelName=\"Trunk\""), std::string::npos);

    const std::vector<char>& ac = aFiles[0].m_acBytes;
    ASSERT_GE(ac.size(), 12u);
    EXPECT_EQ(std::string(ac.data(), 4), "FOR4");
    // The header group: its size covers "CACH" and three chunks.
    EXPECT_EQ(ReadBigEndian(ac, 4, 4), 4u + 12u + 12u + 12u);
    EXPECT_EQ(std::string(ac.data() + 8, 4), "CACH");
    // The second frame's group carries tick 240 and the points as big-endian floats.
    const std::string strBytes(ac.begin(), ac.end());
    const std::size_t uSecond = strBytes.find("MYCH", strBytes.find("MYCH") + 4);
    ASSERT_NE(uSecond, std::string::npos);
    EXPECT_EQ(strBytes.substr(uSecond + 4, 4), "TIME");
    EXPECT_EQ(ReadBigEndian(ac, uSecond + 12, 4), 240u);
    const std::size_t uData = strBytes.find("FVCA", uSecond);
    ASSERT_NE(uData, std::string::npos);
    EXPECT_EQ(ReadBigEndian(ac, uData + 4, 4), 24u);
    EXPECT_EQ(ReadBigEndian(ac, uData + 8, 4), 0x40E00000u);   // 7.0f
}

TEST(CMayaCacheWriter, FilePerFrameWrites64BitChunksPerFrame)
{
    CMayaCacheWriter writer("/out/a.xml", "a", 30.0f, true, true);
    for (int i = 0; i < 3; ++i)
        writer.AddFrame({float(i), 0.0f, 0.0f});
    const std::vector<CMayaCacheWriter::SFile> aFiles = writer.Finish();
    ASSERT_EQ(aFiles.size(), 4u);
    EXPECT_EQ(aFiles[2].m_strPath, "/out/aFrame2.mcx");
    const std::vector<char>& ac = aFiles[2].m_acBytes;
    EXPECT_EQ(std::string(ac.data(), 4), "FOR8");
    EXPECT_EQ(ac.size() % 8, 0u);
    // STIM and ETIM both hold the frame's own tick.
    const std::string strBytes(ac.begin(), ac.end());
    const std::size_t uStart = strBytes.find("STIM");
    ASSERT_NE(uStart, std::string::npos);
    EXPECT_EQ(ReadBigEndian(ac, uStart + 8, 8), 4u);
    EXPECT_EQ(ReadBigEndian(ac, uStart + 16, 4), 400u);
    EXPECT_EQ(strBytes.find("TIME"), std::string::npos);
    const std::string strXml(aFiles[3].m_acBytes.begin(), aFiles[3].m_acBytes.end());
    EXPECT_NE(strXml.find("Type=\"OneFilePerFrame\" Format=\"mcx\""), std::string::npos);
}
