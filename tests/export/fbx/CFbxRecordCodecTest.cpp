/*
 * Writes binary FBX records, reads them back and checks the bytes at places where the layout
 * matters. Records are opened and closed in nested pairs, and Finish returns the completed bytes.
 * The fixture has one record of plain values, one of arrays with a child, and an empty one; the
 * tests find them by position, so changes to it must be carried over to the expectations. Other
 * tests cut or damage those bytes, which the reader has to refuse, and compare writing to a file
 * with writing to memory.
 */
#include "export/fbx/CFbxRecordReader.h"

#include "export/fbx/CFbxRecordWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace
{
// A small file with every value type the writer offers, raw and compressed arrays and an empty container.
std::vector<char> MakeCodecFixture(std::uint32_t uVersion)
{
    CFbxRecordWriter w(uVersion);
    w.BeginRecord("Values");
    w.AddInt16(-7);
    w.AddChar('T');
    w.AddInt32(-123456);
    w.AddFloat(1.5f);
    w.AddDouble(-2.25);
    w.AddInt64(1LL << 40);
    // The length is given because the zero byte after "Name" would otherwise end the string at 4
    // characters. The 12 bytes also take in the literal's own closing zero.
    w.AddString(std::string("Name\0\x01Model", 12));
    const char acRaw[3] = {1, 2, 3};
    w.AddRaw(acRaw, 3);
    w.EndRecord();
    w.BeginRecord("Arrays");
    std::vector<double> ad(300);
    // Counts up from 0.5 in steps of 1, so element 299 is 299.5, the value the read test looks
    // for.
    std::iota(ad.begin(), ad.end(), 0.5);
    std::vector<std::int32_t> an = {-1, 0, 7};
    w.AddArray(ad, true);
    w.AddArray(an);
    w.BeginRecord("Child");
    w.AddInt64(5);
    w.EndRecord();
    w.EndRecord();
    w.BeginRecord("Empty");
    // Passing true closes the record with a null record even though it has no children, which
    // marks it as an empty container.
    w.EndRecord(true);
    const std::string_view bytes = w.Finish();
    // Finish returns a view that does not own its bytes, and the writer ends with this function,
    // so they are copied out first.
    return std::vector<char>(bytes.begin(), bytes.end());
}
} // namespace

TEST(CFbxRecordCodec, ValuesAndArraysReadBackAsWritten)
{
    // From 7500 on, FBX record headers use 64-bit fields instead of 32-bit ones, so the versions
    // on both sides of that change are tried.
    for (const std::uint32_t uVersion : {7300u, 7400u, 7500u})
    {
        SCOPED_TRACE(uVersion);
        const std::vector<char> acBytes = MakeCodecFixture(uVersion);
        CFbxRecordReader reader;
        ASSERT_TRUE(reader.Read(acBytes.data(), acBytes.size())) << reader.GetError();
        EXPECT_EQ(reader.GetVersion(), uVersion);
        const SFbxRecord& root = reader.GetRoot();
        ASSERT_EQ(root.m_aChildren.size(), 3u);
        const std::vector<SFbxValue>& aValues = root.m_aChildren[0].m_aValues;
        ASSERT_EQ(aValues.size(), 8u);
        EXPECT_EQ(aValues[0].m_nInt, -7);
        EXPECT_EQ(aValues[1].m_nInt, 'T');
        EXPECT_EQ(aValues[2].m_nInt, -123456);
        EXPECT_EQ(aValues[3].m_dFloat, 1.5);
        EXPECT_EQ(aValues[4].m_dFloat, -2.25);
        EXPECT_EQ(aValues[5].m_nInt, 1LL << 40);
        EXPECT_EQ(aValues[6].m_strBytes, std::string("Name\0\x01Model", 12));
        EXPECT_EQ(aValues[7].m_strBytes, std::string("\x01\x02\x03", 3));
        const SFbxRecord& arrays = root.m_aChildren[1];
        ASSERT_EQ(arrays.m_aValues.size(), 2u);
        ASSERT_EQ(arrays.m_aValues[0].m_adFloats.size(), 300u);
        EXPECT_EQ(arrays.m_aValues[0].m_adFloats[299], 299.5);
        EXPECT_EQ(arrays.m_aValues[1].m_anInts, (std::vector<std::int64_t>{-1, 0, 7}));
        ASSERT_NE(arrays.Find("Child"), nullptr);
        EXPECT_EQ(arrays.Find("Child")->m_aValues[0].m_nInt, 5);
        EXPECT_TRUE(root.m_aChildren[2].m_aChildren.empty());

        // The footer: the version 16k + 4 bytes in, 140 bytes before the end, which closes with the magic.
        const std::size_t uVersionAt = acBytes.size() - 140;
        EXPECT_EQ(uVersionAt % 16, 4u);
        std::uint32_t uFooterVersion = 0;
        std::memcpy(&uFooterVersion, acBytes.data() + uVersionAt, 4);
        EXPECT_EQ(uFooterVersion, uVersion);
        EXPECT_EQ(static_cast<unsigned char>(acBytes.back()), 0x0Bu);
    }
}

TEST(CFbxRecordCodec, EmptyContainerEndsWithItsNullRecord)
{
    CFbxRecordWriter w(7400);
    w.BeginRecord("Properties70");
    w.EndRecord(true);
    w.BeginRecord("Count");
    w.AddInt32(1);
    w.EndRecord();
    const std::string_view acBytes = w.Finish();
    std::uint32_t uEnd = 0;
    // A 7400 file has a 27-byte header, and the first field of a record is the absolute offset of
    // its end.
    std::memcpy(&uEnd, acBytes.data() + 27, 4);
    // Header, name, then 13 zero bytes.
    EXPECT_EQ(uEnd, 27u + 13u + 12u + 13u);
    // The first record takes 13 + 12 + 13 = 38 bytes, so the second starts at 65.
    std::memcpy(&uEnd, acBytes.data() + 27 + 38, 4);
    // The value record has no nested list.
    EXPECT_EQ(uEnd, 27u + 38u + 13u + 5u + 5u);
}

TEST(CFbxRecordCodec, DamagedFilesAreRejected)
{
    const std::vector<char> acBytes = MakeCodecFixture(7400);
    // Every cut before the top-level list's end leaves a record or list unfinished.
    const std::size_t uBodyEnd = acBytes.size() - 189;
    // Starts at length 0, so an empty input has to be refused as well.
    for (std::size_t uLength = 0; uLength < uBodyEnd; ++uLength)
    {
        CFbxRecordReader reader;
        EXPECT_FALSE(reader.Read(acBytes.data(), uLength)) << uLength;
    }
    // Huge counts and lengths from the file size nothing.
    for (const std::size_t uOffset : {std::size_t(27), std::size_t(31), std::size_t(35)})
    {
        std::vector<char> acDamaged = acBytes;
        std::memset(acDamaged.data() + uOffset, 0xFF, 4);
        CFbxRecordReader reader;
        EXPECT_FALSE(reader.Read(acDamaged.data(), acDamaged.size())) << uOffset;
    }
    // A compressed array whose element count is far beyond its stream.
    std::vector<char> acDamaged = acBytes;
    // Skips the 6 letters of the name to the first value's type byte; the element count starts one
    // byte later. It then claims 4294967295 elements where the stream holds 300.
    const std::size_t uArray = std::string(acDamaged.begin(), acDamaged.end()).find("Arrays") + 6;
    std::memset(acDamaged.data() + uArray + 1, 0xFF, 4);
    CFbxRecordReader reader;
    EXPECT_FALSE(reader.Read(acDamaged.data(), acDamaged.size()));
}

TEST(CFbxRecordCodec, StreamedFileEqualsTheFileKeptInMemory)
{
    // Large enough that the open records' headers are patched after their bytes left the buffer.
    std::vector<double> adLarge(1500000);
    std::iota(adLarge.begin(), adLarge.end(), 0.0);
    // Both writers go through the same calls, so a difference between the results can come only
    // from the way the bytes are stored.
    auto Fill = [&](CFbxRecordWriter& w)
    {
        w.BeginRecord("Objects");
        for (int i = 0; i < 3; ++i)
        {
            w.BeginRecord("Geometry");
            w.AddInt64(i + 1);
            w.BeginRecord("Vertices");
            w.AddArray(adLarge);
            w.EndRecord();
            w.EndRecord(true);
        }
        w.EndRecord(true);
    };
    CFbxRecordWriter memory(7400);
    Fill(memory);
    // A view into the writer's memory, so that writer must stay alive and unchanged until the
    // comparison.
    const std::string_view expected = memory.Finish();

    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/streamed.fbx").toStdString();
    CFbxRecordWriter streamed(7400);
    ASSERT_TRUE(streamed.OpenFile(strPath));
    Fill(streamed);
    // The file is read only after Close has succeeded, as bytes may still be in the buffer before
    // that.
    ASSERT_TRUE(streamed.Close());
    QFile file(QString::fromStdString(strPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Compared inside EXPECT_TRUE, so that a failure does not print both contents in full.
    EXPECT_TRUE(std::string_view(bytes.constData(), std::size_t(bytes.size())) == expected);

    CFbxRecordWriter unwritable(7400);
    // The folder does not exist and OpenFile does not create it, so the failure is reported before
    // a record is written.
    EXPECT_FALSE(unwritable.OpenFile((dir.path() + "/missing/x.fbx").toStdString()));
}
