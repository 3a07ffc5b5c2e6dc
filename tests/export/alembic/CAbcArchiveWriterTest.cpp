/*
 * Checks the Alembic hashes against fixed vectors, and the archive writer against a stored
 * reference file. The archive test builds a transform named tree with a one-triangle mesh named
 * trunk below it, going from archive to object to compound to property. Because the result is
 * compared byte for byte, the order in which properties are added, sampled and closed is part of
 * what is tested.
 */
#include "export/alembic/CAbcArchiveWriter.h"

#include "export/alembic/AbcHash.h"
#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcError.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "export/alembic/CAbcPropertyWriter.h"
#include "tests/export/alembic/CAbcTestReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Returns an empty string when the file cannot be opened. The explicit length keeps zero bytes,
// which a binary archive may contain anywhere.
std::string ReadArchive(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return std::string(data.constData(), std::size_t(data.size()));
}

// Byte i holds i modulo 256, so a length of 300 runs from 0 to 255 and then again from 0 to 43.
std::vector<unsigned char> Counting(std::size_t uCount)
{
    std::vector<unsigned char> a(uCount);
    for (std::size_t i = 0; i < uCount; ++i)
        a[i] = static_cast<unsigned char>(i % 256);
    return a;
}

// Metadata for the objects. The compounds inside them are given shorter strings without
// schemaObjTitle, and mixing the two up would change the bytes written.
const char* const kpXformObject = "schema=AbcGeom_Xform_v3;schemaObjTitle=AbcGeom_Xform_v3:.xform";
const char* const kpMeshObject =
    "schema=AbcGeom_PolyMesh_v1;schemaBaseType=AbcGeom_GeomBase_v1;schemaObjTitle=AbcGeom_PolyMesh_v1:.geom";
} // namespace

// The lengths sit on the algorithms' edges. SpookyHash treats messages under 192 bytes separately,
// hence 191 and 192. MurmurHash3 works in 16-byte blocks: 31 is one block plus the longest
// possible tail of 15, and 192 is twelve blocks with no tail.
TEST(AbcHash, MatchesTheFormatsTestVectors)
{
    struct SCase
    {
        std::vector<unsigned char> m_aInput;
        AbcHash::SHash128 m_murmur;
        AbcHash::SHash128 m_spooky;
    };
    const std::string strFox = "The quick brown fox jumps over the lazy dog";
    const SCase aCases[] = {
        {{}, {0, 0}, {0x232706fc6bf50919ull, 0x8b72ee65b4e851c7ull}},
        {{'a', 'b', 'c'},
         {0xb4963f3f3fad7867ull, 0x3ba2744126ca2d52ull},
         {0x8aab15f77537c967ull, 0xc61367f8ca7811b0ull}},
        {{strFox.begin(), strFox.end()},
         {0xe34bbc7bbc071b6cull, 0x7a433ca9c49a9347ull},
         {0x2b12e846aa0693c7ull, 0x1d367e742407341bull}},
        {Counting(31), {0x053dd3e1a32cd094ull, 0x9ee59aefb4005490ull}, {0xa3962a6c761ffe09ull, 0x678fc7da4ac3197aull}},
        {Counting(191), {0xde11e30a4df05401ull, 0x41b60fc85f043006ull}, {0x71043a03b5bb462full, 0xfe7d0ad0a893b638ull}},
        {Counting(192), {0x835fde7634751846ull, 0xf5aaee0702e0d194ull}, {0x02d13f94b2a31a54ull, 0x0ea393db758d85d3ull}},
        {Counting(300), {0x01b3444c68536e11ull, 0x34467c13a86d376full}, {0x7c863b3733cc61faull, 0xcc0a758a5f29e7cfull}},
    };
    for (const SCase& c : aCases)
    {
        // The lengths all differ, so the length alone identifies the failing case.
        SCOPED_TRACE(c.m_aInput.size());
        // For the empty input data() may be null, so both hashes have to cope with a null pointer
        // and length 0.
        EXPECT_EQ(AbcHash::Murmur3(c.m_aInput.data(), c.m_aInput.size()), c.m_murmur);
        EXPECT_EQ(AbcHash::Spooky(c.m_aInput.data(), c.m_aInput.size()), c.m_spooky);
    }
    EXPECT_EQ(AbcHash::Combine({1, 2}, {3, 4}), (AbcHash::SHash128{0xd05bc6ce4c6b2efeull, 0x8616ffe259af1463ull}));
}

TEST(CAbcArchiveWriter, ReproducesTheWorkedExampleByteForByte)
{
    QTemporaryDir dir;
    const std::string strPath = dir.filePath("example.abc").toStdString();
    CAbcArchiveWriter archive;
    archive.Open(strPath, "_ai_Application=Arborvane");
    // Sampling 0 exists without being added and is used below by .ops and isNotConstantIdentity,
    // so the first one added gets index 1.
    const std::uint32_t uTime = archive.AddTimeSampling(1.0 / 24.0, {0.0});
    ASSERT_EQ(uTime, 1u);

    CAbcObjectWriter& tree = archive.GetTop().AddChild("tree", kpXformObject);
    CAbcCompoundWriter& xform = tree.GetProperties().AddCompound(".xform", "schema=AbcGeom_Xform_v3");
    const bool bTrue = true;
    const std::uint8_t uOp = 0x10;
    const double adTranslation[3] = {1.0, 2.0, 3.0};
    // Each property is sampled and closed in turn, which is the block order the example shows.
    auto Scalar = [&](CAbcCompoundWriter& compound, const char* pName, EAbcPod ePod, int nExtent, const char* pMeta,
                      std::uint32_t uSampling, const void* pValue)
    {
        CAbcPropertyWriter& property = compound.AddScalar(pName, ePod, nExtent, pMeta, uSampling);
        // One sample value spans the whole extent: .vals has extent 3, so a count of 1 covers all
        // three doubles of adTranslation.
        property.SetSample(pValue, 1);
        property.Close();
    };
    Scalar(xform, ".inherits", EAbcPod::Bool, 1, "", uTime, &bTrue);
    Scalar(xform, ".ops", EAbcPod::UInt8, 1, "", 0, &uOp);
    Scalar(xform, ".vals", EAbcPod::Float64, 3, "", uTime, adTranslation);
    Scalar(xform, "isNotConstantIdentity", EAbcPod::Bool, 1, "", 0, &bTrue);
    // Must stay ahead of adding the trunk, since moving it could change the order of the blocks in
    // the file.
    tree.CloseProperties();

    CAbcObjectWriter& trunk = tree.AddChild("trunk", kpMeshObject);
    CAbcCompoundWriter& geom =
        trunk.GetProperties().AddCompound(".geom", "schema=AbcGeom_PolyMesh_v1;schemaBaseType=AbcGeom_GeomBase_v1");
    // Minimum corner, then maximum corner, of the flat triangle in afPoints; its z range is zero.
    const double adBounds[6] = {0, 0, 0, 1, 1, 0};
    Scalar(geom, ".selfBnds", EAbcPod::Float64, 6, "interpretation=box", uTime, adBounds);
    auto Array = [&](const char* pName, EAbcPod ePod, int nExtent, const char* pMeta, const void* pValues,
                     std::size_t uCount)
    {
        CAbcPropertyWriter& property = geom.AddArray(pName, ePod, nExtent, pMeta, uTime);
        // The count is in elements of the given extent, not in single numbers: P passes 3 points
        // for its 9 floats.
        property.SetSample(pValues, uCount);
        property.Close();
    };
    const float afPoints[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::int32_t anIndices[3] = {0, 1, 2};
    const std::int32_t nCount = 3;
    Array("P", EAbcPod::Float32, 3, "geoScope=vtx;interpretation=point", afPoints, 3);
    Array(".faceIndices", EAbcPod::Int32, 1, "", anIndices, 3);
    Array(".faceCounts", EAbcPod::Int32, 1, "", &nCount, 1);
    // The trunk and its compound are not closed by hand, so this call has to finish them, and it
    // must come before the file is read back.
    archive.Close();

    const std::string strWritten = ReadArchive(dir.filePath("example.abc"));
    const std::string strExpected = ReadArchive(AV_TEST_DATA_DIR "/export/alembic/worked-example.abc");
    // Fatal, so a missing or altered reference stops the test here; otherwise two failed reads
    // would both be empty and compare as equal.
    ASSERT_EQ(strExpected.size(), 1494u);
    EXPECT_EQ(strWritten.size(), strExpected.size());
    // Compared as a plain bool so that a mismatch does not print two binary files.
    EXPECT_TRUE(strWritten == strExpected);
}
