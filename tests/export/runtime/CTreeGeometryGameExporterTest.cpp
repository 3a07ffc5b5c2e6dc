/*
 * Exports a small test tree to two game file formats and reads the bytes back, checking record
 * layouts, value packing and what failed exports leave behind. SGameExport runs an export into a
 * temporary folder; WalkFile then follows the tables of the file, using a row of kaKinds to find
 * where that format keeps its parts. Other tests call the vertex, grid and wind conversions
 * directly or fill a writer by hand, so that known values can be looked for at known places. A
 * change of layout has to be matched in kaKinds and in the literal offsets.
 */
#include "export/runtime/CTreeGeometryGameExporter.h"
#include "export/runtime/CTreeGeometryGameExporter9.h"

#include "export/ArborvaneDataBuffer/CReader.h"
#include "export/ArborvaneDataBuffer/GameEngine8/ConvertWind.h"
#include "export/ArborvaneDataBuffer/GameEngine8/VertexWords.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "scene/wind/SWindAnimationState.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ThreadCountRuns.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace GE8 = ArborvaneDataBuffer::GameEngine8;
namespace GE9 = ArborvaneDataBuffer::GameEngine9;
using Bytes = std::vector<std::uint8_t>;

class CGameFileReader : public ArborvaneDataBuffer::CReader
{
public:
    // The pointer is kept, not the text, so the string must outlive the reader; here it points to
    // literals.
    explicit CGameFileReader(const char* szSignature) : m_szSignature(szSignature) {}
    const char* Signature() const override { return m_szSignature; }

private:
    const char* m_szSignature;
};

// Where each file kind keeps what the walk checks.
struct SFileKind
{
    const char* m_szExtension;
    const char* m_szSignature;
    // Number of fields in the top table; the next three members are positions in that table.
    std::uint32_t m_uFields;
    std::uint32_t m_uLodField;
    std::uint32_t m_uMaterialField;
    std::uint32_t m_uBoneField;
    // Bytes per vertex record: 140 is 35 four-byte words, 144 is 36.
    std::size_t m_uVertexSize;
};
const SFileKind kaKinds[] = {{"av", "Arborvane___", 10, 3, 5, 8, 140}, {"av9", "Arborvane9______", 21, 5, 10, 20, 144}};

// Walks a written file through our reader: field counts, record sizes, indices below the vertex
// counts, draw calls covering the indices in order, material indices in range. Returns the LOD count.
std::uint32_t WalkFile(const Bytes& aFile, const SFileKind& kind)
{
    // EXPECT is used throughout because ASSERT needs a void function, so a bad file is reported
    // and the walk goes on.
    CGameFileReader reader(kind.m_szSignature);
    EXPECT_TRUE(reader.Attach(aFile.data(), aFile.size(), false));
    EXPECT_EQ(reader.GetCount(), kind.m_uFields);
    EXPECT_EQ(reader.GetU32(0), 10u);
    EXPECT_EQ(reader.GetU32(1), 1u);
    const std::uint32_t uMaterials = reader.GetTable(kind.m_uMaterialField).GetCount();
    std::vector<GE8::SBone> aBones;
    EXPECT_TRUE(reader.GetArray(kind.m_uBoneField, aBones));
    const ArborvaneDataBuffer::CTable lods = reader.GetTable(kind.m_uLodField);
    for (std::uint32_t l = 0; l < lods.GetCount(); ++l)
    {
        SCOPED_TRACE(l);
        const ArborvaneDataBuffer::CTable lod = lods.GetTable(l);
        EXPECT_EQ(lod.GetCount(), 3u);
        const std::uint8_t* pVertices = nullptr;
        std::uint32_t uVertices = 0;
        EXPECT_TRUE(lod.GetArray(0, kind.m_uVertexSize, pVertices, uVertices));
        std::vector<std::uint32_t> aIndices;
        std::vector<std::array<std::uint32_t, 4>> aCalls;
        EXPECT_TRUE(lod.GetArray(1, aIndices));
        EXPECT_TRUE(lod.GetArray(2, aCalls));
        EXPECT_GT(uVertices, 0u);
        EXPECT_EQ(aIndices.size() % 3, 0u);
        for (const std::uint32_t u : aIndices)
            EXPECT_LT(u, uVertices);
        // The place where the next draw call must start. Calls with start 0, count 6 and start 6,
        // count 3 move it to 6 and then 9, which must be the number of indices; a gap, an overlap
        // or a wrong order breaks the check.
        std::uint32_t uNext = 0;
        for (const auto& call : aCalls)
        {
            EXPECT_LT(call[0], uMaterials);
            EXPECT_EQ(call[2], uNext);
            uNext += call[3];
        }
        EXPECT_EQ(uNext, aIndices.size());
    }
    return lods.GetCount();
}

struct SGameExport
{
    explicit SGameExport(const char* szExtension, int nLodMode = 1)
    {
        m_options.m_bGameExport = true;
        m_options.m_eGrouping = 4;
        m_options.m_eGroupingLod = nLodMode;
        // The extension is what makes Export choose between the two formats.
        m_strPath = m_dir.filePath(QStringLiteral("tree.") + szExtension);
    }

    bool Run()
    {
        // A new geometry for each run, so a second run does not start from what the first one
        // changed.
        SExportTestGeometry geometry(m_options);
        const bool bResult = geometry.m_pGeometry->Export(m_strPath.toStdString());
        m_strOutput = m_app.TakeText();
        m_aFile = ReadFileBytes(m_strPath);
        return bResult;
    }

    CCaptureConsoleApp m_app;
    QTemporaryDir m_dir;
    SExportOptions m_options;
    QString m_strPath;
    std::string m_strOutput;
    Bytes m_aFile;
};

float Word(const Bytes& a, std::size_t uAt)
{
    // Copied with memcpy, so uAt may be an unaligned byte offset; the caller must make sure that
    // four bytes are left there.
    float f = 0.0f;
    std::memcpy(&f, a.data() + uAt, 4);
    return f;
}
} // namespace

TEST(CTreeGeometryGameExporter, BothFilesWalkSoundlyAndAlikeOnOneAndEightThreads)
{
    for (const SFileKind& kind : kaKinds)
    {
        SCOPED_TRACE(kind.m_szExtension);
        SGameExport e(kind.m_szExtension);
        // The lambda returns a copy of the bytes, so one run does not overwrite the result of the
        // other.
        const auto [aOne, aEight] = BuildOnOneAndEightThreads([&] {
            EXPECT_TRUE(e.Run()) << e.m_strOutput;
            return e.m_aFile;
        });
        EXPECT_EQ(aOne, aEight);
        ASSERT_GT(aOne.size(), std::strlen(kind.m_szSignature));
        EXPECT_EQ(std::memcmp(aOne.data(), kind.m_szSignature, std::strlen(kind.m_szSignature)), 0);
        EXPECT_EQ(WalkFile(aOne, kind), 2u);
    }
}

TEST(CTreeGeometryGameExporter, TopTableOfTheSecondFileLiesWhereItsFieldsSay)
{
    SGameExport e("av9");
    ASSERT_TRUE(e.Run()) << e.m_strOutput;
    const Bytes& a = e.m_aFile;
    // 16 signature bytes, the count 21 and 21 offsets: the first field 88 bytes behind the signature.
    std::uint32_t u = 0;
    std::memcpy(&u, a.data() + 16, 4);
    EXPECT_EQ(u, 21u);
    std::memcpy(&u, a.data() + 16 + 88, 4);
    EXPECT_EQ(u, 10u);
    std::memcpy(&u, a.data() + 16 + 92, 4);
    EXPECT_EQ(u, 1u);
    // The export box, then the tree information table at 120.
    EXPECT_LE(Word(a, 16 + 96), Word(a, 16 + 108));
    // Slot 3 of the offset list, which starts behind the 4-byte count. Offsets count from the end
    // of the signature: the box holds six floats from 96 on, so the next field starts at 96 + 24 =
    // 120.
    std::memcpy(&u, a.data() + 16 + 4 + 3 * 4, 4);
    EXPECT_EQ(u, 120u);
    // The wind table's common table has 16 fields.
    CGameFileReader reader("Arborvane9______");
    ASSERT_TRUE(reader.Attach(a.data(), a.size(), false));
    EXPECT_EQ(reader.GetTable(15).GetCount(), 20u);
    EXPECT_EQ(reader.GetTable(15).GetTable(0).GetCount(), 16u);
    // Materials: name, two-sided, flip normals, billboard, maps.
    EXPECT_EQ(reader.GetTable(10).GetTable(0).GetCount(), 5u);
    std::string strTexturePacking;
    EXPECT_TRUE(reader.GetString(12, strTexturePacking));
    EXPECT_EQ(strTexturePacking, "Default");
}

TEST(CTreeGeometryGameExporter, DirectionsPackAndPositionsQuantiseAsTheFilesFixThem)
{
    struct SDirection
    {
        SVector3 m_vec;
        float m_fPacked;
    };
    // The whole part carries x, the sixteenths y and the 256ths z. A component of -1 gives 0; a
    // component of 0 gives 8 for x but 7 for y and z; a component of 1 gives 16 for x and 15 for
    // y.
    const SDirection aDirections[] = {{SVector3(0, 0, 0), 8.0f + 7.0f / 16.0f + 7.0f / 256.0f},
                                      {SVector3(1, 0, 0), 16.0f + 7.0f / 16.0f + 7.0f / 256.0f},
                                      {SVector3(-1, -1, -1), 0.0f},
                                      {SVector3(0, 1, 0), 8.0f + 15.0f / 16.0f + 7.0f / 256.0f}};
    for (const SDirection& d : aDirections)
        EXPECT_EQ(GE8::PackDirection(d.m_vec), d.m_fPacked);

    SMatrix3x3 identity;
    SMatrix3x3 swapYZ;
    swapYZ(1, 1) = 0.0f;
    swapYZ(2, 2) = 0.0f;
    swapYZ(1, 2) = 1.0f;
    swapYZ(2, 1) = 1.0f;
    const SBox box(SVector3(-1, -1, 0), SVector3(1, 1, 10));
    const SBox flat(SVector3(-1, -1, 0), SVector3(1, 1, 0));
    struct SPoint
    {
        const SBox* m_pBox;
        const SMatrix3x3* m_pAxes;
        SVector3 m_vec;
        float m_fQuantised;
    };
    // The tree's z axis gets seven cells and the others six, which makes 252 cells, numbered 0 to
    // 251 and stored divided by 256. Unswapped, the far corner is 5 + 5 * 6 + 6 * 36 = 251; with y
    // and z swapped the seven cells move to the second place and the sum is 251 again.
    const SPoint aPoints[] = {{&box, &identity, SVector3(-1, -1, 0), 0.0f},
                              {&box, &identity, SVector3(1, 1, 10), 251.0f / 256.0f},
                              // Swapped axes: 6 x 7 x 6 cells, so the far corner is 5 + 6 * 6 + 5 * 42.
                              {&box, &swapYZ, SVector3(1, 1, 10), (5.0f + 6.0f * 6.0f + 5.0f * 42.0f) / 256.0f},
                              // A flat axis puts the point in its middle cell: 3 of 0 to 6.
                              {&flat, &identity, SVector3(-1, -1, 0), 3.0f * 36.0f / 256.0f}};
    for (const SPoint& p : aPoints)
    {
        const auto grid = CTreeGeometryGameExporter9::MakeWindGrid(*p.m_pBox, *p.m_pAxes);
        EXPECT_EQ(CTreeGeometryGameExporter9::QuantizePosition(p.m_vec, grid), p.m_fQuantised);
    }
}

TEST(CTreeGeometryGameExporter, VerticesHoldTheWordsTheLayoutsList)
{
    SExportVertex v;
    v.m_vecAnchor = SVector3(1, 2, 3);
    v.m_vecOffset = SVector3(4, 5, 6);
    SExportVertexMotion motion;
    motion.m_vecLodOffset = SVector3(7, 8, 9);
    // Lengths other than 1 show the normalising: the record must hold (0, 0, 1) and (1, 0, 0). The
    // zero binormal must stay zero instead of turning into NaN.
    v.m_vecNormal = SVector3(0, 0, 2);
    v.m_vecTangent = SVector3(3, 0, 0);
    v.m_vecBinormal = SVector3(0, 0, 0);
    v.m_vecTexCoord[0] = 0.25f;
    v.m_vecTexCoord[1] = 0.75f;
    v.m_vecLightmapTexCoord[0] = 0.5f;
    v.m_vecColor[0] = 0.1f;
    v.m_vecColor[3] = 0.6f;
    v.m_fAmbientOcclusion = 0.9f;
    float* afWind = motion.m_afWind;
    // Each wind value tells its own index, so a word taken from the wrong slot shows at once.
    // Slots 3 to 5 are then cleared to give a zero direction.
    for (int i = 0; i < 16; ++i)
        afWind[i] = float(i) + 0.5f;
    afWind[3] = 0.0f;
    afWind[4] = 0.0f;
    afWind[5] = 0.0f;
    v.m_nBoneId = 7;
    v.m_eGeometryType = 5;
    v.m_bWindLeaf2 = true;
    const SMatrix3x3 identity;

    GE8::SVertex a;
    CTreeGeometryGameExporter::ConvertVertex(v, motion, identity, a);
    const float* pA = reinterpret_cast<const float*>(&a);
    // In order: anchor, offset, LOD offset, normal, tangent, binormal, texture coordinates,
    // lightmap coordinates and the first three colour values. Anchor and offset stay apart and are
    // not summed. Both layouts begin with these 25 words.
    const float afShared[25] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0.25f, 0.75f, 0.5f, 0, 0.1f, 0, 0};
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(pA[i], afShared[i]) << "word " << i;
    EXPECT_EQ(pA[25], 0.0f);  // floor(0.5) * 0.001
    EXPECT_EQ(pA[27], 9.5f);  // camera-facing leaves: w44
    EXPECT_EQ(pA[30], 0.0f);
    EXPECT_EQ(pA[31], 0.9f);
    EXPECT_EQ(pA[32], 0.6f);
    std::uint32_t u = 0;
    std::memcpy(&u, pA + 33, 4);
    EXPECT_EQ(u, 7u);
    const std::uint8_t* pBytes = reinterpret_cast<const std::uint8_t*>(&a);
    // The leaf flag takes one byte; the three behind it must be zero, as stray bytes there would
    // make equal exports differ.
    EXPECT_EQ(pBytes[136], 1);
    EXPECT_EQ(pBytes[137] | pBytes[138] | pBytes[139], 0);
    v.m_eGeometryType = 0;
    // The same record is filled again for another geometry type. Word 27 held 9.5 for type 5, so
    // the zeros have to be written over it.
    CTreeGeometryGameExporter::ConvertVertex(v, motion, identity, a);
    EXPECT_EQ(pA[27] + pA[28] + pA[29], 0.0f);

    GE9::SVertex b;
    const auto grid = CTreeGeometryGameExporter9::MakeWindGrid(SBox(SVector3(0, 0, 0), SVector3(10, 10, 10)), identity);
    v.m_eGeometryType = 5;
    CTreeGeometryGameExporter9::ConvertVertex(v, motion, identity, grid, b);
    const float* pB = reinterpret_cast<const float*>(&b);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(pB[i], afShared[i]) << "word " << i;
    EXPECT_EQ(pB[25], 0.9f);
    EXPECT_EQ(pB[26], 0.6f);
    // Wind slots 0 to 2 are packed as a position into this word and slots 3 to 5 as a direction
    // into the next. Slots 6, 13 and 14 go over unpacked, to words 29, 32 and 33.
    EXPECT_EQ(pB[27], CTreeGeometryGameExporter9::QuantizePosition(SVector3(0.5f, 1.5f, 2.5f), grid));
    EXPECT_EQ(pB[28], 8.0f + 7.0f / 16.0f + 7.0f / 256.0f);  // a zero direction
    EXPECT_EQ(pB[29], 6.5f);
    EXPECT_EQ(pB[32], 13.5f);
    EXPECT_EQ(pB[33], 14.5f);
    pBytes = reinterpret_cast<const std::uint8_t*>(&b);
    EXPECT_EQ(pBytes[136], 1);
    EXPECT_EQ(pBytes[137] | pBytes[138] | pBytes[139], 0);
    // In this layout the bone number comes after the flag bytes; in the first one it comes before
    // them.
    std::memcpy(&u, pB + 35, 4);
    EXPECT_EQ(u, 7u);
}

TEST(CTreeGeometryGameExporter, WindBlockPutsAnchorsFirstAndScalesDistances)
{
    SWindAnimationState state;
    // Kind 1 becomes type 4 in the block; kind 7, tried at the end, becomes type 0.
    state.m_nKind = 1;
    state.m_sLegacy.m_sCommon.m_fGustFrequency = 3.0f;
    state.m_sLegacy.m_fAnchorVerticalOffset = 11.0f;
    state.m_sLegacy.m_fAnchorDistanceScale = 12.0f;
    state.m_sLegacy.m_fTreeHeight = 20.0f;
    state.m_sLegacy.m_fHeightExponent = 2.0f;
    state.m_sLegacy.m_asBranch[0].m_fSwayBias = 0.75f;
    state.m_sLegacy.m_vAnchorCentre[0] = 1.0f;
    SMatrix3x3 swap;
    swap(0, 0) = 0.0f;
    swap(1, 1) = 0.0f;
    swap(0, 1) = 1.0f;
    swap(1, 0) = 1.0f;
    GE8::SWindParameters wind;
    // The scale of 2 doubles the tree height from 20 to 40 but leaves the exponent, the two anchor
    // values and the anchor centre as they are. The swap moves the centre from x to y, so offset
    // 800 holds 0 and 804 holds 1.
    GE8::ConvertWind(state, 2.0f, swap, wind);
    std::uint32_t uType = 0;
    std::memcpy(&uType, wind.m_aBytes.data(), 4);
    EXPECT_EQ(uType, 4u);
    EXPECT_EQ(wind.GetReal(12), 11.0f);
    EXPECT_EQ(wind.GetReal(16), 12.0f);
    EXPECT_EQ(wind.GetReal(20), 3.0f);
    EXPECT_EQ(wind.GetReal(448), 40.0f);
    EXPECT_EQ(wind.GetReal(452), 2.0f);
    EXPECT_EQ(wind.GetReal(536 + 31 * 4), 0.75f);
    EXPECT_EQ(wind.GetReal(800), 0.0f);
    EXPECT_EQ(wind.GetReal(804), 1.0f);
    EXPECT_EQ(wind.m_aBytes[1307], 0);
    state.m_nKind = 7;
    // The block still holds type 4 from the first call, so the 0 has to be written and not merely
    // left out.
    GE8::ConvertWind(state, 1.0f, swap, wind);
    std::memcpy(&uType, wind.m_aBytes.data(), 4);
    EXPECT_EQ(uType, 0u);
}

TEST(CTreeGeometryGameExporter, FailedOrCancelledExportsKeepTheOldFile)
{
    for (const SFileKind& kind : kaKinds)
    {
        SCOPED_TRACE(kind.m_szExtension);
        QTemporaryDir dir;
        const QString strPath = dir.filePath(QStringLiteral("tree.") + kind.m_szExtension);
        QFile old(strPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        // Closed here so that the text is on disk before the export starts.
        old.close();
        SExportOptions o;
        o.m_bGameExport = true;
        o.m_eGrouping = 4;
        {
            // The second poll falls in the loop over the levels.
            CCancellingExportApp app(1);
            SExportTestGeometry geometry(o);
            EXPECT_FALSE(geometry.m_pGeometry->Export(strPath.toStdString()));
        }
        EXPECT_EQ(ReadExportFile(strPath), "old");
        // The cancelling app ended with the block above, so this export runs with the capturing
        // app alone.
        CCaptureConsoleApp app;
        SExportTestGeometry geometry(o);
        // The folder does not exist, so the file cannot be created there. The temporary path
        // differs between runs, so only the fixed part of the message is looked for.
        EXPECT_FALSE(geometry.m_pGeometry->Export(dir.filePath("missing/tree.").toStdString() + kind.m_szExtension));
        EXPECT_NE(app.TakeText().find("<error>Could not write"), std::string::npos);
    }
}

TEST(CTreeGeometryGameExporter, RecordsLieInTheFileAsTheirFieldsList)
{
    QTemporaryDir dir;
    GE8::CTreeWriter w;
    w.m_nVersionMajor = 10;
    w.m_nVersionMinor = 1;
    GE8::SBone& bone = w.m_aBones.emplace_back();
    bone.m_uiId = 2;
    bone.m_nParentId = -1;
    bone.m_afEnd[2] = 3.0f;
    bone.m_fRadius = 0.5f;
    GE8::CMaterialWriter& material = w.m_aMaterials.emplace_back();
    material.m_strName = "a";
    material.m_bTwoSided = true;
    GE8::CLodWriter& lod = w.m_aLods.emplace_back();
    lod.m_aVertices.resize(3);
    lod.m_aIndices = {0, 1, 2};
    // Words 0, 2 and 3 are the material, the first index and the index count, as WalkFile reads
    // them.
    lod.m_aDrawCalls.push_back({0, 4, 0, 3});
    const QString strPath = dir.filePath("records.av");
    ASSERT_TRUE(w.Save(strPath.toUtf8().constData()));
    const Bytes a = ReadFileBytes(strPath);
    CGameFileReader reader("Arborvane___");
    ASSERT_TRUE(reader.Attach(a.data(), a.size(), false));
    ASSERT_EQ(reader.GetCount(), 10u);
    // The bone: count 1, then id, parent, start, end and radius in nine words.
    const std::uint8_t* pBones = nullptr;
    std::uint32_t uBones = 0;
    ASSERT_TRUE(reader.GetArray(8, 36, pBones, uBones));
    ASSERT_EQ(uBones, 1u);
    std::uint32_t auBone[9];
    // The same 36 bytes are read twice, as integers for id and parent and as floats for the rest.
    // The end point takes words 5 to 7, so its z of 3 is word 7.
    std::memcpy(auBone, pBones, 36);
    EXPECT_EQ(auBone[0], 2u);
    EXPECT_EQ(auBone[1], 0xFFFFFFFFu);
    float afBone[9];
    std::memcpy(afBone, pBones, 36);
    EXPECT_EQ(afBone[7], 3.0f);
    EXPECT_EQ(afBone[8], 0.5f);
    // The wind block is one fixed field of 1308 bytes between the lightmap word and the bones.
    EXPECT_EQ(reader.GetField(8) - reader.GetField(7), 1308);
    // Material: name, two-sided byte, billboard byte, empty map list.
    const ArborvaneDataBuffer::CTable m = reader.GetTable(5).GetTable(0);
    ASSERT_EQ(m.GetCount(), 4u);
    std::string strName;
    EXPECT_TRUE(m.GetString(0, strName));
    EXPECT_EQ(strName, "a");
    EXPECT_TRUE(m.GetBool(1));
    EXPECT_FALSE(m.GetBool(2));
    EXPECT_EQ(m.GetTable(3).GetCount(), 0u);
    // The draw call's four words.
    std::vector<std::array<std::uint32_t, 4>> aCalls;
    ASSERT_TRUE(reader.GetTable(3).GetTable(0).GetArray(2, aCalls));
    ASSERT_EQ(aCalls.size(), 1u);
    EXPECT_EQ(aCalls[0], (std::array<std::uint32_t, 4>{0, 4, 0, 3}));
}

TEST(CTreeGeometryGameExporter, FacesOfAnUnexportedMaterialWarnOnce)
{
    SGameExport e("av9");
    // SGameExport serves for its options, path and console here; its Run would build a geometry of
    // its own, without the renamed materials.
    SExportTestGeometry geometry(e.m_options);
    // A billboard material is not written while no billboards are rendered.
    for (auto& [nId, material] : geometry.m_pGeometry->m_mapMaterials)
        if (material.Name.rfind("Leaf", 0) == 0)
            material.Name = "Leaf_Billboard_Mat";
    ASSERT_TRUE(geometry.m_pGeometry->Export(e.m_strPath.toStdString()));
    const std::string strOutput = e.m_app.TakeText();
    // More than one face can use the renamed material, yet the warning must appear once, so the
    // search is repeated just behind the first hit.
    const std::size_t uFirst = strOutput.find("which is not exported, use the first material");
    EXPECT_NE(uFirst, std::string::npos) << strOutput;
    EXPECT_EQ(strOutput.find("which is not exported", uFirst + 1), std::string::npos);
    // The walk also checks that each draw call names a written material, so the faces moved to the
    // first material must point into the table.
    EXPECT_EQ(WalkFile(ReadFileBytes(e.m_strPath), kaKinds[1]), 2u);
}

// The engine-9 file's wind strength is where the tree's wind settles, not how far the viewport's
// ramp towards it has come by the time of the export.
TEST(CTreeGeometryGameExporter, Engine9WindStrengthIsTheSettledStrength)
{
    SGameExport e("av9");
    SExportTestGeometry geometry(e.m_options);
    // A reference, so the two strengths set below reach the tree that the geometry exports. They
    // differ widely, so the value read back tells which one was written.
    SWindAnimationState& state = geometry.m_tree.m_model.GetWindState();
    state.m_fStrength = 0.01f;
    state.m_fTargetStrength = 0.4f;
    ASSERT_TRUE(geometry.m_pGeometry->Export(e.m_strPath.toStdString()));
    const Bytes aFile = ReadFileBytes(e.m_strPath);
    CGameFileReader reader(kaKinds[1].m_szSignature);
    ASSERT_TRUE(reader.Attach(aFile.data(), aFile.size(), false));
    // The wind table's first field is the common block, whose field 15 is the strength.
    const ArborvaneDataBuffer::CTable common = reader.GetTable(15).GetTable(0);
    ASSERT_EQ(common.GetCount(), 16u);
    EXPECT_EQ(common.GetFloat(15), 0.4f);
}
