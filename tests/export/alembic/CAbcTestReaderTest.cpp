/*
 * Decodes fixture archives with CAbcTestReader and compares the resulting tree, sample values,
 * time samplings and check counters with known contents. The last test damages one of the fixtures
 * in many ways and expects refusals. Fixture loads the bytes and ReadBytes parses them, so a
 * failed assertion can print the reader's m_strError.
 */
#include "tests/export/alembic/CAbcTestReader.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <vector>

namespace
{
// A file that cannot be opened gives an empty vector. ReadBytes must refuse that, as the length 0
// case of the damage test demands, so a missing fixture fails the tests that read it.
std::vector<unsigned char> Fixture(const char* pName)
{
    QFile file(QString(AV_TEST_DATA_DIR "/export/alembic/") + pName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return std::vector<unsigned char>(data.begin(), data.end());
}
} // namespace

TEST(CAbcTestReader, ReadsTheXformMeshFixturesAlike)
{
    // Both fixtures have to meet the same expectations, so they must hold the same small scene.
    for (const char* pName : {"worked-example.abc", "lib-xform-mesh.abc"})
    {
        SCOPED_TRACE(pName);
        CAbcTestReader reader;
        ASSERT_TRUE(reader.ReadBytes(Fixture(pName))) << reader.m_strError;
        const SAbcReadObject* pTree = reader.m_top.Find("tree");
        const SAbcReadObject* pTrunk = reader.m_top.Find("tree/trunk");
        ASSERT_NE(pTree, nullptr);
        ASSERT_NE(pTrunk, nullptr);
        EXPECT_EQ(pTree->GetSchema(), "Xform");
        EXPECT_EQ(pTrunk->GetSchema(), "PolyMesh");
        EXPECT_EQ(pTree->GetSchemaProperties()->Find(".vals")->Values<double>(0), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(pTrunk->GetSchemaProperties()->Find(".faceIndices")->Values<std::int32_t>(0),
                  (std::vector<std::int32_t>{0, 1, 2}));
        // Nine floats are three points, which the face indices 0, 1 and 2 above use up.
        EXPECT_EQ(pTrunk->GetSchemaProperties()->Find("P")->Values<float>(0).size(), 9u);
        ASSERT_EQ(reader.m_aTimeSamplings.size(), 2u);
        EXPECT_DOUBLE_EQ(reader.m_aTimeSamplings[1].m_dTimePerCycle, 1.0 / 24.0);
        EXPECT_EQ(reader.m_uHashesChecked, 3u);
        EXPECT_GE(reader.m_uKeysChecked, 7u);
    }
}

TEST(CAbcTestReader, ReadsTheMixedFixture)
{
    CAbcTestReader reader;
    ASSERT_TRUE(reader.ReadBytes(Fixture("lib-mixed.abc"))) << reader.m_strError;
    ASSERT_EQ(reader.m_aTimeSamplings.size(), 4u);
    EXPECT_EQ(reader.m_aTimeSamplings[2].m_adTimes, (std::vector<double>{0.0, 0.5, 2.0}));
    EXPECT_EQ(reader.m_aTimeSamplings[3].m_adTimes, (std::vector<double>{0.0, 0.25}));

    const SAbcReadProperty* pVals = reader.m_top.Find("tree")->GetSchemaProperties()->Find(".vals");
    ASSERT_NE(pVals, nullptr);
    EXPECT_EQ(pVals->m_uSamples, 4u);
    // Four samples with the first change at 2 and the last at 3 mean that sample 1 repeats sample
    // 0. The reader resolves this, so index 1 yields 0.0 although it brought no change, and index
    // 3 yields 3.0.
    EXPECT_EQ(pVals->m_uFirstChanged, 2u);
    EXPECT_EQ(pVals->m_uLastChanged, 3u);
    EXPECT_EQ(pVals->Values<double>(3)[0], 3.0);
    EXPECT_EQ(pVals->Values<double>(1)[0], 0.0);

    const SAbcReadObject* pLeaf = reader.m_top.Find("tree/leaf");
    ASSERT_NE(pLeaf, nullptr);
    // Kind 0 shows that uv is indexed, a compound and not a plain array.
    EXPECT_EQ(pLeaf->GetSchemaProperties()->Find("uv")->m_nKind, 0);
    EXPECT_EQ(pLeaf->GetSchemaProperties()->Find(".userProperties/species")->m_aaStrings[0],
              (std::vector<std::string>{"oak"}));
    const SAbcReadObject* pBark = reader.m_top.Find("tree/leaf/bark");
    ASSERT_NE(pBark, nullptr);
    EXPECT_EQ(pBark->GetSchema(), "FaceSet");
    EXPECT_EQ(pBark->GetSchemaProperties()->Find(".faces")->Values<std::int32_t>(0), (std::vector<std::int32_t>{0}));

    const SAbcReadProperty* pCurveCounts = reader.m_top.Find("branches")->GetSchemaProperties()->Find("nVertices");
    EXPECT_EQ(pCurveCounts->Values<std::int32_t>(0), (std::vector<std::int32_t>{3, 2}));
    EXPECT_TRUE(pCurveCounts->IsConstant());

    const SAbcReadObject* pBuds = reader.m_top.Find("buds");
    const SAbcReadProperty* pPoints = pBuds->GetSchemaProperties()->Find("P");
    EXPECT_EQ(pPoints->m_uSamples, 4u);
    // Sample 3 equals sample 0 but follows different data, so it is no repeat of its predecessor
    // and all four samples are stored.
    EXPECT_EQ(pPoints->m_uStored, 4u);
    EXPECT_EQ(pPoints->m_aaSamples[3], pPoints->m_aaSamples[0]);
    EXPECT_NE(pPoints->m_aaSamples[1], pPoints->m_aaSamples[0]);
    // The empty string in the middle must survive as an entry of its own.
    EXPECT_EQ(pBuds->GetSchemaProperties()->Find(".userProperties/tags")->m_aaStrings[0],
              (std::vector<std::string>{"a", "", "bc"}));
    EXPECT_EQ(reader.m_uHashesChecked, reader.m_top.CountObjects());
}

TEST(CAbcTestReader, RefusesDamagedFiles)
{
    const std::vector<unsigned char> aWhole = Fixture("lib-mixed.abc");
    // Without this check an empty fixture would skip the truncation loop and the write to byte 5
    // would go out of range.
    ASSERT_FALSE(aWhole.empty());
    CAbcTestReader reader;
    // Tries every proper prefix, from no bytes up to one byte short of the whole file.
    for (std::size_t uLength = 0; uLength < aWhole.size(); ++uLength)
    {
        SCOPED_TRACE(uLength);
        EXPECT_FALSE(reader.ReadBytes(std::vector<unsigned char>(aWhole.begin(), aWhole.begin() + uLength)));
    }
    std::vector<unsigned char> aOpen = aWhole;
    // Changing this one byte, with all the rest intact, has to be enough for a refusal.
    aOpen[5] = 0;
    EXPECT_FALSE(reader.ReadBytes(aOpen));
    // Every group count and data size in turn set to the largest value: the reader fails cleanly
    // or, where the word was payload, still checks every key.
    std::size_t uRefused = 0;
    // The first 16 bytes stay as they are, and a tail shorter than 8 bytes is not touched: a
    // 44-byte file would be hit at 16, 24 and 32.
    for (std::size_t uAt = 16; uAt + 8 <= aWhole.size(); uAt += 8)
    {
        // A fresh copy each round keeps the damage to a single word.
        std::vector<unsigned char> aBroken = aWhole;
        std::fill(aBroken.begin() + std::ptrdiff_t(uAt), aBroken.begin() + std::ptrdiff_t(uAt) + 8, 0xFF);
        uRefused += reader.ReadBytes(aBroken) ? 0 : 1;
    }
    // The number of refusals is left open; what matters as much is that each round returns without
    // crashing.
    EXPECT_GT(uRefused, 0u);
}
