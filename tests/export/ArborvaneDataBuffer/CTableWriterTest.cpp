/*
 * Fixes the binary layout that CTableWriter and CWriter produce: a field count, one offset per
 * field counted from the table's own start, then the fields, padded to whole words. CFieldsTable
 * and CFieldsFile take their fields from a lambda, so a test states its input next to the expected
 * bytes. SaveTopTable saves the file, checks the signature and returns what follows it. Later
 * tests cover repeated saves, failed and replacing saves, and fields of several megabytes on one
 * and eight threads.
 */
#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include "export/ArborvaneDataBuffer/CWriter.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TableBytes.h"
#include "tests/support/ThreadCountRuns.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ArborvaneDataBuffer;
using namespace TableBytes;

namespace
{

// A table whose fields a test lists through the writer's own encoders.
class CFieldsTable : public CTableWriter
{
public:
    using CTableWriter::AddArray;
    using CTableWriter::AddString;
    using CTableWriter::AddTable;
    using CTableWriter::AddTableArray;
    using CTableWriter::AddValue;

    // Without a lambda nothing is added, which makes an empty table. The using declarations above
    // let lambdas outside the class call the encoders.
    void Write() override
    {
        if (m_fnFields)
            m_fnFields(*this);
    }
    // Receives the table it writes to as an argument instead of capturing it, so a copied table,
    // as in a vector filled from one leaf, adds fields to itself and not to the original.
    std::function<void(CFieldsTable&)> m_fnFields;
};

// The same idea for a whole file, with a count of the Write calls so that tests can see when Save
// asks for the fields.
class CFieldsFile : public CWriter
{
public:
    using CTableWriter::AddArray;
    using CTableWriter::AddString;
    using CTableWriter::AddTable;
    using CTableWriter::AddTableArray;
    using CTableWriter::AddValue;

    const char* Signature() const override { return "ArborvaneSDK____"; }
    void Write() override
    {
        ++m_nWrites;
        if (m_fnFields)
            m_fnFields(*this);
    }
    std::function<void(CFieldsFile&)> m_fnFields;
    int m_nWrites = 0;
};

// The file's bytes behind the signature.
Bytes SaveTopTable(CFieldsFile& file)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("t.avsdk");
    EXPECT_TRUE(file.Save(strPath.toUtf8().constData()));
    const Bytes aFile = ReadFileBytes(strPath);
    // Reported without stopping, because ASSERT cannot be used in a function that returns a value.
    EXPECT_GE(aFile.size(), kSignature.size());
    EXPECT_EQ(std::string(aFile.begin(), aFile.begin() + std::ptrdiff_t(kSignature.size())), kSignature);
    return Bytes(aFile.begin() + std::ptrdiff_t(kSignature.size()), aFile.end());
}

// A top table holding one field: count 1, offset 8, then the field.
Bytes OneField(const Bytes& aField)
{
    return Cat({U32(1), U32(8), aField});
}

// A plain byte record without padding, so its place in an array can be given exactly: record 1
// starts at byte 40.
struct SRecord40
{
    std::uint8_t m_aBytes[40];
};
// Passed to AddValue as a whole: its 24 bytes are stored as they lie, with no count in front.
struct SBox6
{
    float m_afValues[6];
};
} // namespace

TEST(CTableWriter, WorkedExampleValueAndString)
{
    CFieldsFile file;
    file.m_fnFields = [](CFieldsFile& w) {
        w.AddValue(std::uint32_t(10));
        w.AddString("abc");
    };
    // Reads as count 2, offsets 12 and 16, the value 10, then the string length 4, which includes
    // the terminator, and "abc" with its zero: 24 bytes in all.
    const Bytes aExpected = {0x02, 0, 0, 0, 0x0C, 0, 0, 0, 0x10, 0, 0, 0, 0x0A, 0, 0, 0,
                             0x04, 0, 0, 0, 0x61, 0x62, 0x63, 0x00};
    EXPECT_EQ(SaveTopTable(file), aExpected);
}

// Runs one encoding at a time as the single field of a file, so the bytes around it are the fixed
// ones from OneField.
TEST(CTableWriter, FieldEncodings)
{
    struct SCase
    {
        const char* m_szName;
        std::function<void(CFieldsFile&)> m_fnFields;
        Bytes m_aField;
    };
    const SRecord40 aRecords[2] = {{{1}}, {{2}}};
    Bytes aRecordBytes(80, 0);
    // Just the first byte of each record is set, at positions 0 and 40, which shows both the order
    // and the spacing.
    aRecordBytes[0] = 1;
    aRecordBytes[40] = 2;
    // Chosen so that the little-endian bytes run 1 to 6. With the count in front they end at byte
    // 10, and two zeros fill the word.
    const std::uint16_t aShorts[3] = {0x0201, 0x0403, 0x0605};
    const SBox6 sBox = {{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}};
    Bytes aBoxBytes(24);
    std::memcpy(aBoxBytes.data(), &sBox, 24);
    const float fHalf = 0.5f;
    // Lengths count the terminator: "abcd" stores 5 and takes 8 bytes after it, and an empty
    // string stores 1 and takes 4. A flag or a single byte still fills a whole word.
    const SCase aCases[] = {
        {"bool true", [](CFieldsFile& w) { w.AddValue(true); }, {1, 0, 0, 0}},
        {"bool false", [](CFieldsFile& w) { w.AddValue(false); }, {0, 0, 0, 0}},
        {"u8", [](CFieldsFile& w) { w.AddValue(std::uint8_t(0xAB)); }, {0xAB, 0, 0, 0}},
        {"signed", [](CFieldsFile& w) { w.AddValue(std::int32_t(-2)); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"real", [&](CFieldsFile& w) { w.AddValue(fHalf); }, {0, 0, 0, 0x3F}},
        {"string abcd", [](CFieldsFile& w) { w.AddString("abcd"); },
         {5, 0, 0, 0, 0x61, 0x62, 0x63, 0x64, 0, 0, 0, 0}},
        {"empty string", [](CFieldsFile& w) { w.AddString(""); }, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"two 40-byte records", [&](CFieldsFile& w) { w.AddArray(aRecords, 2); }, Cat({U32(2), aRecordBytes})},
        {"three shorts", [&](CFieldsFile& w) { w.AddArray(aShorts, 3); }, {3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}},
        {"empty array", [](CFieldsFile& w) { w.AddArray(std::vector<float>()); }, U32(0)},
        {"24-byte block", [&](CFieldsFile& w) { w.AddValue(sBox); }, aBoxBytes},
        {"empty table", [](CFieldsFile& w) {
             // sub is destroyed when the lambda returns, before Save is done, so AddTable has to
             // take its bytes during the call.
             CFieldsTable sub;
             w.AddTable(sub);
         },
         U32(0)},
        {"empty table array", [](CFieldsFile& w) {
             // A list without tables gives the same zero word as an empty table; a reader cannot
             // tell them apart.
             std::vector<CFieldsTable> aSubs;
             w.AddTableArray(aSubs);
         },
         U32(0)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CFieldsFile file;
        file.m_fnFields = c.m_fnFields;
        EXPECT_EQ(SaveTopTable(file), OneField(c.m_aField));
    }
}

TEST(CTableWriter, EmptyTopTableIsOneZeroWord)
{
    // With no fields there are no offsets either, so the count is all that follows the signature.
    CFieldsFile file;
    EXPECT_EQ(SaveTopTable(file), U32(0));
}

TEST(CTableWriter, EightByteValueAlignsToFourOnly)
{
    CFieldsFile file;
    // The bytes run 1 to 8 in little-endian order, so a swap of the two halves would show.
    const std::uint64_t u = 0x0807060504030201ull;
    file.m_fnFields = [&](CFieldsFile& w) {
        w.AddValue(std::uint32_t(7));
        w.AddValue(u);
    };
    // Field 1 starts at 16 from the table: a multiple of 4, not of 8, from the file's start + 16.
    EXPECT_EQ(SaveTopTable(file), Cat({U32(2), U32(12), U32(16), U32(7), {1, 2, 3, 4, 5, 6, 7, 8}}));
}

TEST(CTableWriter, NestedTablesCountOffsetsFromTheirOwnStart)
{
    CFieldsTable leaf;
    leaf.m_fnFields = [](CFieldsTable& w) {
        w.AddValue(std::uint32_t(5));
        w.AddValue(true);
    };
    // Both entries start as copies of leaf, and the second then gets other fields, so the list
    // holds tables of different sizes.
    std::vector<CFieldsTable> aList(2, leaf);
    aList[1].m_fnFields = [](CFieldsTable& w) { w.AddString("x"); };
    CFieldsFile file;
    file.m_fnFields = [&](CFieldsFile& w) {
        w.AddValue(std::uint8_t(9));
        w.AddTable(leaf);
        w.AddTableArray(aList);
    };
    // 4 bytes of count, 8 of offsets and two words make 20 bytes, with the first field at 12.
    const Bytes aLeaf = Cat({U32(2), U32(12), U32(16), U32(5), U32(1)});
    const Bytes aString = Cat({U32(1), U32(8), U32(2), {'x', 0, 0, 0}});
    // A table list is itself a table: count 2, the first item at 12 and the second at 12 + 20 =
    // 32, both from the start of the list.
    const Bytes aArray = Cat({U32(2), U32(12), U32(12 + std::uint32_t(aLeaf.size())), aLeaf, aString});
    // Three fields put the data at 4 + 3 * 4 = 16, so the top offsets are 16, 20 and 40.
    const std::uint32_t uData = 16;
    const Bytes aExpected = Cat({U32(3), U32(uData), U32(uData + 4), U32(uData + 4 + std::uint32_t(aLeaf.size())),
                                 {9, 0, 0, 0}, aLeaf, aArray});
    EXPECT_EQ(SaveTopTable(file), aExpected);
}

TEST(CTableWriter, SavingTwiceGivesIdenticalFiles)
{
    CFieldsTable sub;
    sub.m_fnFields = [](CFieldsTable& w) { w.AddString("leaf"); };
    std::vector<CFieldsTable> aList(3, sub);
    CFieldsFile file;
    file.m_fnFields = [&](CFieldsFile& w) {
        w.AddTable(sub);
        w.AddTableArray(aList);
        w.AddValue(1.25f);
    };
    const Bytes aFirst = SaveTopTable(file);
    EXPECT_EQ(SaveTopTable(file), aFirst);
    // Write ran once per save, and the equal bytes show that nothing from the first run is left in
    // the second.
    EXPECT_EQ(file.m_nWrites, 2);
}

TEST(CTableWriter, SaveToAnUnwritablePathFailsWithoutAFile)
{
    QTemporaryDir dir;
    // The folders in this path do not exist, and Save is expected not to create them.
    const QString strPath = dir.filePath("missing/folder/t.avsdk");
    CFieldsFile file;
    file.m_fnFields = [](CFieldsFile& w) { w.AddValue(std::uint32_t(1)); };
    EXPECT_FALSE(file.Save(strPath.toUtf8().constData()));
    EXPECT_FALSE(QFile::exists(strPath));
    // Save gives up before it asks for the fields, so Write has not run.
    EXPECT_EQ(file.m_nWrites, 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(CTableWriter, SaveReplacesAnOlderFileWhole)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("t.avsdk");
    {
        // The inner scope closes this file before Save replaces it.
        QFile old(strPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'z'));
    }
    CFieldsFile file;
    ASSERT_TRUE(file.Save(strPath.toUtf8().constData()));
    // The new content is far shorter than the 1000 old bytes, so any left-over tail would show.
    EXPECT_EQ(ReadFileBytes(strPath), Cat({Bytes(kSignature.begin(), kSignature.end()), U32(0)}));
    // One entry means that no temporary file stays beside the result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
}

// Fields and tables of several megabytes are moved and zeroed on all threads: the file is the same
// bytes on one and on eight threads, laid out as for small fields.
TEST(CTableWriter, LargeFieldsLieAsSmallOnes)
{
    const auto Values = [](std::size_t uCount, std::uint32_t uSeed)
    {
        std::vector<std::uint32_t> auValues(uCount);
        // The product wraps in 32 bits. As the multiplier is odd, the values of one array are all
        // different, so a piece moved to the wrong place cannot match by chance.
        for (std::size_t i = 0; i < uCount; ++i)
            auValues[i] = std::uint32_t(i) * 2654435761u + uSeed;
        return auValues;
    };
    const auto AsBytes = [](const std::vector<std::uint32_t>& auValues)
    {
        Bytes aBytes(auValues.size() * 4);
        std::memcpy(aBytes.data(), auValues.data(), aBytes.size());
        return aBytes;
    };
    // Six and five megabytes: the first field starts a large block, the table then moves it.
    const std::vector<std::uint32_t> auFirst = Values(1500000, 1);
    const std::vector<std::uint32_t> auSecond = Values(1250000, 2);
    CFieldsTable sub;
    // Captures auSecond by reference, so the data is read anew on each save and must outlive both
    // runs.
    sub.m_fnFields = [&](CFieldsTable& w) { w.AddArray(auSecond); };
    CFieldsFile file;
    file.m_fnFields = [&](CFieldsFile& w) {
        w.AddValue(std::uint32_t(7));
        w.AddArray(auFirst);
        w.AddTable(sub);
        w.AddString("end");
    };
    const Bytes aSub = Cat({U32(1), U32(8), U32(std::uint32_t(auSecond.size())), AsBytes(auSecond)});
    // The header takes 4 + 4 * 4 = 20 bytes and the value 4, so the array starts at 24. Its count
    // and 6,000,000 bytes put the nested table at 6,000,028, and the table's 5,000,012 bytes put
    // the string at 11,000,040.
    const std::uint32_t uSub = 24 + 4 + 4 * std::uint32_t(auFirst.size());
    const Bytes aExpected =
        Cat({U32(4), U32(20), U32(24), U32(uSub), U32(uSub + std::uint32_t(aSub.size())), U32(7),
             U32(std::uint32_t(auFirst.size())), AsBytes(auFirst), aSub, U32(4), {'e', 'n', 'd', 0}});
    // Both runs save the same file object and are held against the same expected bytes, so
    // agreeing with each other on a wrong layout would not pass.
    const auto [aOne, aEight] = BuildOnOneAndEightThreads([&] { return SaveTopTable(file); });
    EXPECT_TRUE(aOne == aExpected);
    EXPECT_TRUE(aEight == aExpected);
}
