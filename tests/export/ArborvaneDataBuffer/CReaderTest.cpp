/*
 * Writes a small file with the real CWriter and reads it back through CReader, then feeds the
 * reader damaged copies of the same bytes. CSampleFile and CSampleReader share a signature, and
 * the order of the Add calls in Write gives the field indices used for reading. SampleBytes
 * supplies the file, and ReadEverything walks it in the damage tests. Attach either leaves the
 * block with the caller or takes it over, depending on its last argument.
 */
#include "export/ArborvaneDataBuffer/CReader.h"

#include "export/ArborvaneDataBuffer/CWriter.h"
#include "tests/support/FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace ArborvaneDataBuffer;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The value is field 0 and the name field 1, purely by the order of the calls in Write.
class CSampleLeaf : public CTableWriter
{
public:
    void Write() override
    {
        AddValue(m_uValue);
        AddString(m_strName);
    }
    std::uint32_t m_uValue = 0;
    std::string m_strName;
};

// A file with every kind of field, as the runtime files use them.
class CSampleFile : public CWriter
{
public:
    // 20 characters long, a multiple of four, so the words behind it can be stepped through from
    // its end.
    const char* Signature() const override { return "ArborvaneShaderCache"; }
    // Field indices follow the calls: 0 flag, 1 real, 2 wide value, 3 shorts, 4 text, 5 single
    // table, 6 table list. Moving a call means changing the indices in ReadEverything and in the
    // read-back test.
    void Write() override
    {
        AddValue(true);
        AddValue(2.5f);
        // The cast fixes the stored width at 8 bytes, which the reader has to match by asking for
        // a std::uint64_t.
        AddValue(std::uint64_t(0x1122334455667788ull));
        AddArray(m_aShorts);
        AddString("name");
        AddTable(m_leaf);
        AddTableArray(m_aLeaves);
    }
    // Three shorts take 6 bytes, so this field does not end on a word boundary by itself.
    std::vector<std::uint16_t> m_aShorts = {1, 2, 3};
    CSampleLeaf m_leaf;
    std::vector<CSampleLeaf> m_aLeaves;
};

class CSampleReader : public CReader
{
public:
    // Has to equal the writer's signature, or Attach refuses the sample.
    const char* Signature() const override { return "ArborvaneShaderCache"; }
};

Bytes SampleBytes()
{
    CSampleFile file;
    file.m_leaf.m_uValue = 42;
    file.m_leaf.m_strName = "leaf";
    file.m_aLeaves.resize(2);
    file.m_aLeaves[0].m_uValue = 7;
    // "sec" with its terminator fills exactly one word. As the last field of the file it therefore
    // ends without padding, which the truncation test depends on: a cut of one byte already
    // damages it.
    file.m_aLeaves[1].m_strName = "sec";
    QTemporaryDir dir;
    const QString strPath = dir.filePath("cache.bin");
    EXPECT_TRUE(file.Save(strPath.toUtf8().constData()));
    return ReadFileBytes(strPath);
}

// Reads every field the way a user of the reader does; false at the first field that is missing.
bool ReadEverything(const CTable& top)
{
    std::uint64_t uWide = 0;
    std::vector<std::uint16_t> aShorts;
    std::string strName;
    // Uses the getters that report success, and stops at the first failure. GetBool and GetFloat
    // hand back the value itself, so fields 0 and 1 are left to the read-back test.
    if (top.GetCount() != 7 || !top.GetValue(2, uWide) || !top.GetArray(3, aShorts) || !top.GetString(4, strName))
        return false;
    const CTable leaf = top.GetTable(5);
    const CTable list = top.GetTable(6);
    std::string strLeaf;
    // A nested table that cannot be read comes back empty rather than as an error, so it is tested
    // before its name is asked for.
    if (leaf.IsEmpty() || !leaf.GetString(1, strLeaf) || list.GetCount() != 2)
        return false;
    // Reading both items reaches the last string, and with it the last byte of the file.
    for (std::uint32_t i = 0; i < list.GetCount(); ++i)
    {
        std::string strItem;
        if (!list.GetTable(i).GetString(1, strItem))
            return false;
    }
    return true;
}
} // namespace

TEST(CReader, ReadsBackEveryFieldKind)
{
    const Bytes aFile = SampleBytes();
    CSampleReader reader;
    // With false the block stays the caller's, so aFile has to live as long as the reader and the
    // tables taken from it.
    ASSERT_TRUE(reader.Attach(aFile.data(), aFile.size(), false));
    ASSERT_EQ(reader.GetCount(), 7u);
    EXPECT_TRUE(reader.GetBool(0));
    EXPECT_EQ(reader.GetFloat(1), 2.5f);
    std::uint64_t uWide = 0;
    ASSERT_TRUE(reader.GetValue(2, uWide));
    EXPECT_EQ(uWide, 0x1122334455667788ull);
    std::vector<std::uint16_t> aShorts;
    ASSERT_TRUE(reader.GetArray(3, aShorts));
    EXPECT_EQ(aShorts, (std::vector<std::uint16_t>{1, 2, 3}));
    std::string strName;
    ASSERT_TRUE(reader.GetString(4, strName));
    EXPECT_EQ(strName, "name");

    const CTable leaf = reader.GetTable(5);
    EXPECT_EQ(leaf.GetU32(0), 42u);
    std::string strLeaf;
    ASSERT_TRUE(leaf.GetString(1, strLeaf));
    EXPECT_EQ(strLeaf, "leaf");
    // A nested table's fields lie at its own start plus their offsets.
    std::uint32_t uStored = 0;
    // The word at Start() holds the count, so the one 4 bytes on is the offset of field 0. For the
    // two-field leaf that is 4 + 2 * 4 = 12.
    std::memcpy(&uStored, leaf.Start() + 4, 4);
    EXPECT_EQ(leaf.GetField(0), leaf.Start() + uStored);

    const CTable list = reader.GetTable(6);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetTable(0).GetU32(0), 7u);
    std::string strSecond;
    ASSERT_TRUE(list.GetTable(1).GetString(1, strSecond));
    EXPECT_EQ(strSecond, "sec");
    // The indices end at 6, so 7 is the first one out of range and gives null.
    EXPECT_EQ(reader.GetField(7), nullptr);
}

TEST(CReader, AttachNeedsTheSignatureAndSomethingBehindIt)
{
    const Bytes aFile = SampleBytes();
    const std::size_t uSignature = std::strlen("ArborvaneShaderCache");
    struct SCase
    {
        const char* m_szName;
        Bytes m_aBlock;
        bool m_bAttaches;
    };
    Bytes aWrongFirst = aFile;
    aWrongFirst[0] = 'X';
    Bytes aOtherKind = aFile;
    // Byte 9 is the first one after "Arborvane", so this signature agrees in its leading part and
    // differs behind it: comparing a prefix is not enough.
    aOtherKind[9] = '9';
    const SCase aCases[] = {
        {"whole file", aFile, true},
        {"signature only", Bytes(aFile.begin(), aFile.begin() + std::ptrdiff_t(uSignature)), false},
        {"shorter than the signature", Bytes(aFile.begin(), aFile.begin() + 5), false},
        {"empty", Bytes(), false},
        {"first byte differs", aWrongFirst, false},
        {"another file kind", aOtherKind, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CSampleReader reader;
        EXPECT_EQ(reader.Attach(c.m_aBlock.data(), c.m_aBlock.size(), false), c.m_bAttaches);
        // A refused block must leave the reader empty, not half attached.
        EXPECT_EQ(reader.IsEmpty(), !c.m_bAttaches);
    }
}

TEST(CReader, OwnedBlockIsReleasedOnFailureAndReattach)
{
    // Run under the sanitizers, a leak or double free here fails the build's test run.
    const Bytes aFile = SampleBytes();
    CSampleReader reader;
    // With true the reader takes the array over, so the test has no delete[] for it.
    std::uint8_t* pOwned = new std::uint8_t[aFile.size()];
    std::memcpy(pOwned, aFile.data(), aFile.size());
    ASSERT_TRUE(reader.Attach(pOwned, aFile.size(), true));
    // The four bytes match the start of the signature but are too short for it. The reader takes
    // them over even though Attach fails, and the earlier block has to be released as well.
    std::uint8_t* pDamaged = new std::uint8_t[4]{'A', 'r', 'b', 'o'};
    EXPECT_FALSE(reader.Attach(pDamaged, 4, true));
    EXPECT_TRUE(reader.IsEmpty());
    EXPECT_EQ(reader.GetCount(), 0u);
}

TEST(CReader, TruncatedFileNeverReadsPastTheBlock)
{
    const Bytes aFile = SampleBytes();
    // Covers lengths from 0 up to one byte short of the file. Cuts within the signature are
    // refused by Attach; later ones may attach, as long as reading then fails.
    for (std::size_t uLength = 0; uLength < aFile.size(); ++uLength)
    {
        SCOPED_TRACE(uLength);
        // A fresh copy of exactly this length, so a read past it shows under the sanitizers. The
        // last field ends on a word boundary, so every cut loses a byte that is read.
        const Bytes aCut(aFile.begin(), aFile.begin() + std::ptrdiff_t(uLength));
        CSampleReader reader;
        if (reader.Attach(aCut.data(), aCut.size(), false))
        {
            EXPECT_FALSE(ReadEverything(reader));
        }
    }
}

TEST(CReader, HugeCountsAndOffsetsAreRefused)
{
    const Bytes aFile = SampleBytes();
    const std::size_t uTop = std::strlen("ArborvaneShaderCache");
    // Every word of the file set to 0xFFFFFFFF in turn: counts, offsets and lengths alike.
    for (std::size_t uWord = uTop; uWord + 4 <= aFile.size(); uWord += 4)
    {
        SCOPED_TRACE(uWord);
        Bytes aDamaged = aFile;
        std::memset(aDamaged.data() + uWord, 0xFF, 4);
        CSampleReader reader;
        if (!reader.Attach(aDamaged.data(), aDamaged.size(), false))
            continue;
        // The result is ignored on purpose: a damaged plain value still reads well. What matters
        // is that no read leaves the block.
        ReadEverything(reader);
        // Takes each field as a table whatever its kind, so that ordinary values are also
        // interpreted as counts and offsets.
        for (std::uint32_t i = 0; i < reader.GetCount(); ++i)
        {
            const CTable sub = reader.GetTable(i);
            for (std::uint32_t j = 0; j < sub.GetCount(); ++j)
                sub.GetTable(j).GetCount();
        }
    }
    // A count of 0xFFFFFFFF needs 4 + 4 * 0xFFFFFFFF bytes of header. In 32 bits that sum wraps to
    // 0, so a check in that width would let it pass.
    Bytes aHugeCount = aFile;
    std::memset(aHugeCount.data() + uTop, 0xFF, 4);
    CSampleReader reader;
    EXPECT_FALSE(reader.Attach(aHugeCount.data(), aHugeCount.size(), false));
}
