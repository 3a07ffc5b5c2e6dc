/*
 * Checks the bytes that the SDK sub-writers and the tree writer save, against expected tables put
 * together field by field from the TableBytes helpers. A sub-writer has no file of its own, so
 * TableOf wraps it in COneTableFile, saves that through SavedBytes and cuts off what lies in front
 * of the nested table. A table stores a count and offsets but no names, so the expected lists
 * spell out the fields by position. The last two tests fix the wind table at 20 fields and the top
 * table at 41.
 */
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CTreeWriter.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TableBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace ArborvaneDataBuffer;
using namespace ArborvaneDataBuffer::ArborvaneSDK;
using namespace TableBytes;

namespace
{
// A file whose top table holds one table, so a sub-writer's own bytes can be cut out of it.
class COneTableFile : public CWriter
{
public:
    // Keeps a reference, so the table has to outlive this file object; TableOf meets that by using
    // both within one call.
    explicit COneTableFile(CTableWriter& table) : m_table(table) {}
    const char* Signature() const override { return "ArborvaneSDK____"; }
    void Write() override { AddTable(m_table); }

private:
    CTableWriter& m_table;
};

// Returns what Save put on disk. The bytes are read before dir goes out of scope and removes its
// folder. A failed save is reported with EXPECT, because ASSERT cannot be used in a function that
// returns a value.
Bytes SavedBytes(CWriter& writer)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("t.avsdk");
    EXPECT_TRUE(writer.Save(strPath.toUtf8().constData()));
    return ReadFileBytes(strPath);
}

// The bytes a sub-writer gives as a nested table.
Bytes TableOf(CTableWriter& table)
{
    COneTableFile file(table);
    const Bytes aFile = SavedBytes(file);
    // In front of the nested table lie the signature, the outer count of 1 and its single offset,
    // 4 bytes each: with a 16-byte signature the table starts at byte 24.
    const std::size_t uStart = kSignature.size() + 8;
    // A file too short for the wrapper gives an empty result, which then fails the caller's
    // comparison instead of forming an iterator past the end.
    return aFile.size() >= uStart ? Bytes(aFile.begin() + std::ptrdiff_t(uStart), aFile.end()) : Bytes();
}

Bytes Curve(float fFirst)
{
    // A curve is 20 floats, so 80 bytes. Setting just the first value is enough to tell one curve
    // from another.
    std::vector<float> af(20, 0.0f);
    af[0] = fFirst;
    Bytes a(80);
    std::memcpy(a.data(), af.data(), 80);
    return Array(20, a);
}

// Has to stay in step with SampleBranchBytes: five curves of 20 values led by f, then the
// independence of 0.25.
CWindConfigSDKWriter::CBranchWriter SampleBranch(float f)
{
    CWindConfigSDKWriter::CBranchWriter b;
    for (std::vector<float>* pCurve : {&b.m_afBend, &b.m_afOscillation, &b.m_afSpeed, &b.m_afTurbulence, &b.m_afFlexibility})
    {
        // The 20 entries must be assigned here, since a curve left empty is written as a single
        // zero word, as aEmptyBranch in the top table test shows.
        pCurve->assign(20, 0.0f);
        (*pCurve)[0] = f;
    }
    b.m_fIndependence = 0.25f;
    return b;
}

Bytes SampleBranchBytes(float f)
{
    return Table({Curve(f), Curve(f), Curve(f), Curve(f), Curve(f), F32(0.25f)});
}
} // namespace

TEST(CTreeWriter, SubTablesFollowTheirFieldLists)
{
    struct SCase
    {
        const char* m_szName;
        // Runs inside the loop, under the trace of its case, while the expected bytes are already
        // built when the array is.
        std::function<Bytes()> m_fnWrite;
        Bytes m_aExpected;
    };
    const SCase aCases[] = {
        {"tree information without items is 44 bytes",
         [] {
             // The 44 bytes are the count (4), five offsets (20) and five one-word fields (20).
             // The unit factor is 1 without being set.
             CTreeInfoWriter w;
             return TableOf(w);
         },
         Table({U32(0), F32(1.0f), U32(0), U32(0), U32(0)})},
        {"tree information with swap, unit and items",
         [] {
             // Items become nested tables of key and value in vector order, so "Zeta" stays ahead
             // of "alpha". The second item has no value and still writes an empty string, which
             // keeps both items at two fields.
             CTreeInfoWriter w;
             w.m_nSwapYZ = 1;
             w.m_fUnitFactor = 0.0254f;
             w.m_aItems.resize(2);
             w.m_aItems[0].m_strKey = "Zeta";
             w.m_aItems[0].m_strValue = "z";
             w.m_aItems[1].m_strKey = "alpha";
             return TableOf(w);
         },
         Table({U32(1), F32(0.0254f), U32(0), U32(0),
                Table({Table({String("Zeta"), String("z")}), Table({String("alpha"), String("")})})})},
        {"billboard information without billboards",
         [] {
             // Without billboards the table keeps its three fields and fills them with zeros,
             // rather than shrinking to an empty table.
             CBillboardInfoWriter w;
             return TableOf(w);
         },
         Table({Byte(0), Byte(0), U32(0)})},
        {"billboard information with billboards",
         [] {
             CBillboardInfoWriter w;
             w.m_bHasBillboards = true;
             w.m_bTopDown = true;
             w.m_nFaces = 8;
             return TableOf(w);
         },
         Table({Byte(1), Byte(1), U32(8)})},
        {"sphere collision object with empty user text",
         [] {
             // A sphere is written through the same four fields as other objects, with both end
             // points equal. The user text is left unset and still takes its place as an empty
             // string.
             CCollisionObjectWriter w;
             w.m_vCenter = {1.0f, 2.0f, 3.0f};
             w.m_vEnd = w.m_vCenter;
             w.m_fRadius = 0.5f;
             return TableOf(w);
         },
         Table({Floats({1, 2, 3}), Floats({1, 2, 3}), F32(0.5f), String("")})},
        {"material with a used, a skipped and a colour slot",
         [] {
             // Slot 1 is unused but still written, with a zero flag, an empty name and a zero
             // colour, so that slot 2 keeps its index. Slot 2 is used without a file and carries
             // just its colour.
             CMaterialWriter w;
             w.m_strName = "Bark_Billboard_Mat2";
             w.m_bBillboard = true;
             w.m_aMaps.resize(3);
             w.m_aMaps[0].m_bUsed = true;
             w.m_aMaps[0].m_strFile = "Bark_Color.png";
             w.m_aMaps[0].m_afColor = {1, 1, 1, 1};
             w.m_aMaps[2].m_bUsed = true;
             w.m_aMaps[2].m_afColor = {0.2f, 0.4f, 0.6f, 1.0f};
             return TableOf(w);
         },
         Table({String("Bark_Billboard_Mat2"), Byte(1),
                Table({Table({Byte(1), String("Bark_Color.png"), Floats({1, 1, 1, 1})}),
                       Table({Byte(0), String(""), Floats({0, 0, 0, 0})}),
                       Table({Byte(1), String(""), Floats({0.2f, 0.4f, 0.6f, 1.0f})})})})},
        {"material without maps",
         [] {
             // An empty map list is one zero word, the same bytes as a table with no fields.
             CMaterialWriter w;
             w.m_strName = "Leaf";
             return TableOf(w);
         },
         Table({String("Leaf"), Byte(0), U32(0)})},
        {"common wind table",
         [] {
             // Twelve fields, nine of them set here. Fields 2 to 4, between the response times and
             // the gust values, stay zero words.
             CWindConfigCommonWriter w;
             w.m_fStrengthResponseTime = 5;
             w.m_fDirectionResponseTime = 2.5f;
             w.m_fGustFrequency = 0;
             w.m_fGustStrengthMin = 0.5f;
             w.m_fGustStrengthMax = 1;
             w.m_fGustDurationMin = 1;
             w.m_fGustDurationMax = 4;
             w.m_fGustRise = 1;
             w.m_fGustFall = 2;
             return TableOf(w);
         },
         Table({F32(5), F32(2.5f), U32(0), U32(0), U32(0), F32(0), F32(0.5f), F32(1), F32(1), F32(4), F32(1), F32(2)})},
        {"branch wind table",
         [] {
             // TableOf takes a non-const reference, so the branch needs a named variable and
             // cannot be passed as a temporary.
             CWindConfigSDKWriter::CBranchWriter w = SampleBranch(3.0f);
             return TableOf(w);
         },
         SampleBranchBytes(3.0f)},
        {"vertex attribute, normalized",
         [] {
             CVertexAttributeWriter w;
             w.m_eType = 8;
             w.m_nCount = 3;
             w.m_bNormalize = true;
             w.m_nStream = 1;
             w.m_strStream = "Wind";
             w.m_strDescription = "xyz";
             return TableOf(w);
         },
         Table({U32(8), U32(3), Byte(1), U32(1), String("Wind"), String("xyz")})},
        {"stream of stride 7 with 3 vertices",
         [] {
             // The vertex count is derived from the data: 21 bytes at a stride of 7 make 3
             // vertices. The stride is deliberately no multiple of four.
             CVertexStreamDataWriter w;
             w.m_strName = "S";
             w.m_nStride = 7;
             w.m_aData.assign(21, 0xAB);
             return TableOf(w);
         },
         Table({String("S"), Block(3, 7, Bytes(21, 0xAB))})},
        {"16-bit index block of 5 triangles",
         [] {
             // m_aIndices holds raw bytes, so 30 bytes at index size 2 are 15 indices, which is 5
             // triangles. The block counts indices, not triangles. The zero word before it is the
             // empty stream list.
             CLodDataWriter w;
             w.m_nIndexSize = 2;
             w.m_aIndices.assign(30, 1);
             return TableOf(w);
         },
         Table({U32(0), Block(15, 2, Bytes(30, 1))})},
        {"level without geometry",
         [] {
             // The stream is still described by name and stride, with 0 vertices. The index size
             // is left at 0 too, so the index count cannot come from an unguarded division by it.
             CLodDataWriter w;
             w.m_aStreams.resize(1);
             w.m_aStreams[0].m_strName = "Position";
             w.m_aStreams[0].m_nStride = 12;
             return TableOf(w);
         },
         Table({Table({Table({String("Position"), Block(0, 12, {})})}), Block(0, 0, {})})},
        {"level prepared ahead, written twice",
         [] {
             CLodDataWriter w;
             w.m_aStreams.resize(1);
             w.m_aStreams[0].m_strName = "S";
             w.m_aStreams[0].m_nStride = 7;
             w.m_aStreams[0].m_aData.assign(21, 0xAB);
             w.m_nIndexSize = 2;
             w.m_aIndices.assign(6, 1);
             // Preparing ahead must not change the result, and writing must not use up what was
             // prepared: both saves have to give the full stream and index data.
             w.Prepare();
             const Bytes aPrepared = TableOf(w);
             // If the second save differs, empty bytes are returned, so the comparison in the loop
             // fails for this case.
             return TableOf(w) == aPrepared ? aPrepared : Bytes();
         },
         Table({Table({Table({String("S"), Block(3, 7, Bytes(21, 0xAB))})}), Block(3, 2, Bytes(6, 1))})},
        {"level information",
         [] {
             CLodInfoWriter w;
             w.m_aStreams.resize(1);
             w.m_aStreams[0].m_strName = "Position";
             w.m_aStreams[0].m_nStride = 12;
             // Here the vertex count is a member of its own, because the information carries no
             // vertex data to derive it from.
             w.m_aStreams[0].m_nVertexCount = 4;
             // A batch is a plain record of four words inside an array, not a nested table, and
             // 0xFFFFFFFE must pass through unchanged.
             w.m_aBatches.push_back({2, 0xFFFFFFFEu, 0, 6});
             return TableOf(w);
         },
         Table({Table({Table({String("Position"), U32(12), U32(4)})}),
                Array(1, Cat({U32(2), U32(0xFFFFFFFEu), U32(0), U32(6)}))})},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        EXPECT_EQ(c.m_fnWrite(), c.m_aExpected);
    }
}

// Lists the wind table in full. The three branches lead their curves with 0, 1 and 2, so a change
// in their order shows in the bytes.
TEST(CTreeWriter, WindTableHasTwentyFields)
{
    CWindConfigSDKWriter w;
    // Lands in field 10 of the 12 in the common table, one before the last.
    w.m_cCommon.m_fGustRise = 1.0f;
    for (int i = 0; i < 3; ++i)
        w.m_aBranches[std::size_t(i)] = SampleBranch(float(i));
    // The ripple curves are given 20 zeros so that they are written as full curves; left empty,
    // they would be bare zero words.
    for (std::vector<float>* pCurve :
         {&w.m_cRipple.m_afPlanar, &w.m_cRipple.m_afDirectional, &w.m_cRipple.m_afSpeed, &w.m_cRipple.m_afFlexibility})
        pCurve->assign(20, 0.0f);
    w.m_cRipple.m_fShimmer = 0.5f;
    w.m_cRipple.m_fIndependence = 2.0f;
    w.m_fStartHeight = 0.1f;
    w.m_fLevel1StretchLimit = 0.2f;
    w.m_fLevel2StretchLimit = 0.3f;
    // The last five fields are flags. Shared is the first of them and ripple the fourth, fields 15
    // and 18, and the three between and after stay 0.
    w.m_bSharedEnabled = true;
    w.m_bRippleEnabled = true;
    const Bytes aCommon = Table({F32(0), F32(0), U32(0), U32(0), U32(0), F32(0), F32(0), F32(0), F32(0), F32(0),
                                 F32(1), F32(0)});
    const Bytes aRipple = Table({Curve(0), Curve(0), Curve(0), Curve(0), F32(0.5f), F32(2.0f)});
    EXPECT_EQ(TableOf(w), Table({aCommon, SampleBranchBytes(0), SampleBranchBytes(1), SampleBranchBytes(2), aRipple,
                                 U32(0), U32(0), U32(0), U32(0), U32(0), F32(0.1f), F32(0.2f), F32(0.3f), U32(0),
                                 U32(0), Byte(1), Byte(0), Byte(0), Byte(1), Byte(0)}));
}

// Most members keep their defaults, so this also fixes what an unset member writes: a zero word,
// an empty string or a sub-table of defaults, depending on the field.
TEST(CTreeWriter, TopTableHoldsFortyOneFieldsBehindTheSignature)
{
    CTreeWriter w;
    w.m_nVersionMajor = 10;
    w.m_nVersionMinor = 1;
    w.m_sExportBox = {-1, -2, 0, 1, 2, 5};
    w.m_nLightmapResolution = 512;
    w.m_aMaterials.resize(1);
    w.m_aMaterials[0].m_strName = "Bark";
    SBone bone;
    bone.m_uiId = 1;
    bone.m_nParentId = -1;
    bone.m_afEnd[2] = 3.0f;
    bone.m_fRadius = 0.5f;
    bone.m_fMass = 2.0f;
    w.m_aBones.push_back(bone);
    w.m_strVertexPacking = "Packer";
    w.m_strVertexPackingDefinition = "<ArborvaneVertexPacker/>";
    // A default attribute is not all zeros: its count, the second field, is 1.
    w.m_aVertexAttributes.resize(1);
    w.m_strTexturePacking = "Tex";
    w.m_aLodInfo.resize(1);
    w.m_aLodData.resize(1);
    // With no indices the block still reports the element size, as 0 items of 4 bytes.
    w.m_aLodData[0].m_nIndexSize = 4;

    Bytes aBone(40);
    // The expected bytes are the bone's own memory, so SBone has to stay a 40-byte record that can
    // be copied as it lies.
    std::memcpy(aBone.data(), &bone, 40);
    const Bytes aEmptyBranch = Table({U32(0), U32(0), U32(0), U32(0), U32(0), F32(0)});
    const Bytes aWind = Table({Table({F32(0), F32(0), U32(0), U32(0), U32(0), F32(0), F32(0), F32(0), F32(0), F32(0),
                                      F32(0), F32(0)}),
                               aEmptyBranch, aEmptyBranch, aEmptyBranch,
                               Table({U32(0), U32(0), U32(0), U32(0), F32(0), F32(0)}), U32(0), U32(0), U32(0),
                               U32(0), U32(0), F32(0), F32(0), F32(0), U32(0), U32(0), Byte(0), Byte(0), Byte(0),
                               Byte(0), Byte(0)});
    // Sub-tables sit at field 4 (tree information), 6 (materials), 10 (wind), 22 (vertex
    // attributes), 30 (billboards), 31 (level information) and 40 (level data); the bones are the
    // array at field 16.
    const Bytes aTop = Table({U32(10), U32(1), String(""), Floats({-1, -2, 0, 1, 2, 5}),
                              Table({U32(0), F32(1), U32(0), U32(0), U32(0)}), U32(512),
                              Table({Table({String("Bark"), Byte(0), U32(0)})}), U32(0), U32(0), U32(0), aWind, U32(0),
                              U32(0), U32(0), U32(0), U32(0), Array(1, aBone), U32(0), U32(0), U32(0), String("Packer"),
                              String("<ArborvaneVertexPacker/>"),
                              Table({Table({U32(0), U32(1), Byte(0), U32(0), String(""), String("")})}), String(""),
                              String(""), U32(0), String("Tex"), String(""), U32(0), U32(0),
                              Table({Byte(0), Byte(0), U32(0)}), Table({Table({U32(0), U32(0)})}), U32(0), U32(0),
                              U32(0), U32(0), U32(0), U32(0), U32(0), U32(0),
                              Table({Table({U32(0), Block(0, 4, {})})})});
    const Bytes aFile = SavedBytes(w);
    EXPECT_EQ(aFile, Cat({Bytes(kSignature.begin(), kSignature.end()), aTop}));
    // Stops the test here on a short file, because the next line forms iterators up to byte 20.
    ASSERT_GE(aFile.size(), 20u);
    EXPECT_EQ(Bytes(aFile.begin() + 16, aFile.begin() + 20), U32(41));
    // No per-run value: the same members give the same bytes.
    EXPECT_EQ(SavedBytes(w), aFile);
}
