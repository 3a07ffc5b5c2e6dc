/*
 * Checks a knot node by itself, with no tree around it: its identity and per-level and per-slot
 * state, its table of property records, and the step that turns a grid of vertex rows into a skin.
 * The mesh tests make a grid with KnotTestGrid, hand it to BuildRingMesh with a set of options,
 * and read the vertex, index and quad arrays back. The expected counts follow from the numbers of
 * rows and slices.
 */
#include "nodes/knot/CKnotNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// R rows of S vertices on a cone narrowing to a point at its last row when bPoint is set; U runs
// around from fU0 and the bark's texture repeats every 1.0.
std::vector<SKnotRingRow> KnotTestGrid(int R, int S, bool bPoint, float fU0)
{
    std::vector<SKnotRingRow> aGrid(static_cast<std::size_t>(R));
    for (int r = 0; r < R; ++r)
    {
        SKnotRingRow& row = aGrid[std::size_t(r)];
        row.m_aVertices.resize(std::size_t(S));
        row.m_aExtras.resize(std::size_t(S));
        // A pointed grid of 4 rows gets the radii 1, 2/3, 1/3 and 0, so its last row collapses
        // onto the axis; an open grid widens instead, 1 then 2. With bPoint set, R must be at
        // least 2, since R - 1 divides.
        const float fRadius = bPoint ? 1.0f - float(r) / float(R - 1) : 1.0f + float(r);
        for (int s = 0; s < S; ++s)
        {
            // The last slice goes the full turn and lands on the first again, so S counts the seam
            // twice: S = 4 gives 0, 120, 240 and 360 degrees and three faces around. S must be at
            // least 2.
            const float fPhi = float(s) / float(S - 1) * 6.2831853f;
            SMeshVertex& vertex = row.m_aVertices[std::size_t(s)];
            vertex.m_vecPosition = SVector3(fRadius * std::cos(fPhi), fRadius * std::sin(fPhi), -0.2f * float(r));
            vertex.m_vecBinormal = SVector3(0.0f, 0.0f, 1.0f);
            vertex.m_afTexCoords[0] = fU0 + float(s) * 0.1f;
            row.m_aExtras[std::size_t(s)].m_afValues7[0] = 0.0f;
            row.m_aExtras[std::size_t(s)].m_afValues7[1] = 1.0f;
        }
    }
    return aGrid;
}
} // namespace

TEST(CKnotNode, IdentityPartsAndRegistration)
{
    std::unique_ptr<CNode> pNode(CreateNodeOfType(QStringLiteral("CKnotNode")));
    auto* pKnot = dynamic_cast<CKnotNode*>(pNode.get());
    ASSERT_NE(pKnot, nullptr);
    EXPECT_EQ(pKnot->GetTypeKey().toStdString(), "Knot");
    EXPECT_EQ(pKnot->GetDisplayName().toStdString(), "Knot");
    // Knot and branch-mesh generators report one identifier.
    EXPECT_EQ(pKnot->GetGeneratorClassId(), GetNodeTypeIdentity(NODE_TYPE_BRANCH_MESH).m_generatorClassId);
    EXPECT_NE(dynamic_cast<CKnotNode*>(std::unique_ptr<CNode>(pKnot->Clone()).get()), nullptr);
    const char* const aszNames[] = {"Outer", "Inner", "Core", "Error"};
    for (int nPart = 0; nPart < 4; ++nPart)
        EXPECT_EQ(pKnot->GetGeometryPartName(nPart).toStdString(), aszNames[nPart]);
    EXPECT_EQ(pKnot->GetGeometryPartBuffer(3, 0), nullptr);
    EXPECT_EQ(pKnot->GetGeometryPartBuffer(2, 0), &pKnot->GetLevel(0)->m_aSkins[2]);

    // The level array: missing levels count as collapsed.
    pKnot->SetLodCount(1);
    EXPECT_EQ(pKnot->GetLevelCount(), 1);
    pKnot->SetLodCount(3);
    ASSERT_EQ(pKnot->GetLevelCount(), 3);
    // Three levels have the indices 0 to 2, so index 3 is the first missing one: its pointer is
    // null and its record reads as marked, while the existing level 1 does not.
    EXPECT_FALSE(pKnot->GetLevel(2)->m_bCollapsed);
    EXPECT_EQ(pKnot->GetLevel(3), nullptr);
    EXPECT_TRUE(pKnot->IsLodRecordMarked(3));
    EXPECT_FALSE(pKnot->IsLodRecordMarked(1));

    // The generator's UV-area choice and the node's own override of each material slot.
    pKnot->SetCustomValue(1, 4);
    EXPECT_EQ(pKnot->GetGeneratedUvArea(1), 4);
    EXPECT_TRUE(pKnot->IsEditExempt(1));
    // The integer setter fills the generator's choice and leaves slot 1 exempt; the float setter
    // fills the node's own choice, read back as the whole number 2, and ends the exemption for
    // slot 1 but not for slot 0.
    pKnot->SetCustomFloat(1, 2.0f);
    EXPECT_EQ(pKnot->GetUvAreaOverride(1), 2);
    EXPECT_FALSE(pKnot->IsEditExempt(1));
    EXPECT_TRUE(pKnot->IsEditExempt(0));
}

TEST(CKnotNode, TemplateHoldsItsFortyThreeRecords)
{
    CKnotNode knot;
    knot.BuildPropertyTemplate();
    const std::vector<SPropertyTemplate>& aRecords = knot.GetPropertyTemplates();
    ASSERT_EQ(aRecords.size(), std::size_t(CKnotNode::RECORD_COUNT));
    // This is a copy, so sorting it leaves the knot's order alone. The first entry has to be read
    // beforehand, because sorting moves record 0 to the front.
    std::vector<int> anOrder = knot.GetPropertyOrder();
    EXPECT_EQ(anOrder.front(), CKnotNode::R_OUTER_SIZE);
    std::sort(anOrder.begin(), anOrder.end());
    for (int i = 0; i < CKnotNode::RECORD_COUNT; ++i)
        EXPECT_EQ(anOrder[std::size_t(i)], i);
    ASSERT_EQ(knot.GetSeedNames().size(), 2u);
    EXPECT_EQ(knot.GetSeedNames()[1].toStdString(), "Random Seeds:LOD");

    struct SCase
    {
        int m_nRecord;
        const char* m_szKey;
        float m_fDefault;
        bool m_bGeometry;
        bool m_bNode;
    };
    const SCase aCases[] = {
        {CKnotNode::R_MATERIAL_CORE, "Material:Core", 0.0f, false, true},
        {CKnotNode::R_OUTER_SIZE, "Outer:Size", 0.25f, true, false},
        {CKnotNode::R_OUTER_NOISE_SEED, "Outer:Noise:Seed", 15000.0f, false, true},
        {CKnotNode::R_INNER_UV_STYLE, "Inner:UV:Style", 1.0f, false, true},
        {CKnotNode::R_CORE_OFFSET, "Core:Offset", -0.25f, true, false},
        {CKnotNode::R_SEGMENTS_SLICES, "Segments:Slices", 18.0f, true, false},
        {CKnotNode::R_DYNAMIC_LOD_SLICE_SEGMENTS, "Dynamic LOD:Slice segments", 1.0f, false, false},
        {CKnotNode::R_LIGHTMAP_CORE_WEIGHT, "Lightmap:Core weight", 0.25f, false, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szKey);
        const SPropertyTemplate& record = aRecords[std::size_t(c.m_nRecord)];
        EXPECT_EQ(record.m_strKey.toStdString(), c.m_szKey);
        // Records of type 3 keep their default as an integer, so it is fetched with GetInt and
        // widened. The table's values are exact in binary, which lets the check use plain
        // equality.
        const float fDefault =
            record.m_nType == 3 ? float(record.m_defaultValue.GetInt()) : record.m_defaultValue.GetFloat();
        EXPECT_EQ(fDefault, c.m_fDefault);
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA7InvalidateGeometry), c.m_bGeometry);
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA6InvalidateNode), c.m_bNode);
    }
    EXPECT_EQ(aRecords[CKnotNode::R_MATERIAL_INNER].m_nCustomId, 0);
    EXPECT_EQ(aRecords[CKnotNode::R_MATERIAL_CORE].m_nCustomId, 1);
    EXPECT_TRUE(aRecords[CKnotNode::R_MATERIAL_CORE].HasE(SPropertyTemplate::kE4UvPatchColumn));
    EXPECT_EQ(aRecords[CKnotNode::R_CORE_UV_STYLE].m_astrEnumNames,
              (QStringList{QStringLiteral("Match trunk"), QStringLiteral("Ring")}));
}

TEST(CKnotNode, RingMeshGivesStripsQuadsSeamAndUnitFrames)
{
    struct SCase
    {
        const char* m_szName;
        int m_nRows;
        int m_nSlices;
        bool m_bPoint;
        bool m_bQuads;
        std::uint32_t m_uIndices;
        std::uint32_t m_uQuadIndices;
    };
    // A grid of R rows and S vertices has (R - 1) * (S - 1) quads, each giving six triangle
    // indices or four quad indices. Two rows of four make 3 quads, so 18 and 12; four rows of 19
    // make 54, so 324 and 216. The ring that closes on the point counts in full, although one edge
    // of its quads has no length.
    const SCase aCases[] = {
        {"two rows of four", 2, 4, false, true, 18, 12},
        {"no quads asked", 2, 4, false, false, 18, 0},
        {"a core closing on its centre", 4, 19, true, true, 6 * 18 * 3, 4 * 18 * 3},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        std::vector<SKnotRingRow> aGrid = KnotTestGrid(c.m_nRows, c.m_nSlices, c.m_bPoint, 0.0f);
        CKnotNode::SRingMeshOptions options;
        options.m_bAverageLastRow = c.m_bPoint;
        options.m_bQuads = c.m_bQuads;
        SSkinMesh skin;
        CKnotNode::BuildRingMesh(skin, aGrid, options);
        const std::uint32_t S = std::uint32_t(c.m_nSlices);
        ASSERT_EQ(skin.m_uiNumVertices, std::uint32_t(c.m_nRows) * S);
        EXPECT_EQ(skin.m_uiNumIndices, c.m_uIndices);
        EXPECT_EQ(skin.m_uiNumQuadIndices, c.m_uQuadIndices);
        // The first quad's two triangles, in strip order.
        EXPECT_EQ(std::vector<std::uint32_t>(skin.m_pIndices, skin.m_pIndices + 6),
                  (std::vector<std::uint32_t>{S, 0, S + 1, 1, S + 1, 0}));
        if (c.m_bQuads)
        {
            EXPECT_EQ(std::vector<std::uint32_t>(skin.m_pQuadIndices, skin.m_pQuadIndices + 4),
                      (std::vector<std::uint32_t>{S + 1, S, 0, 1}));
        }
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            const SMeshVertex& vertex = skin.m_pVertices[i];
            EXPECT_NEAR(vertex.m_vecNormal.Length(), 1.0f, 1e-4f) << i;
            EXPECT_EQ(vertex.m_afLodData[3], 1.0f);
        }
        // The seam's two vertices share one frame.
        for (std::uint32_t r = 0; r < std::uint32_t(c.m_nRows); ++r)
        {
            // Both ends of a row sit on the same spot but differ in U, so they stay separate
            // vertices; different normals there would show as a crease in the shading.
            const SVector3 a = skin.m_pVertices[r * S].m_vecNormal;
            const SVector3 b = skin.m_pVertices[r * S + S - 1].m_vecNormal;
            EXPECT_NEAR((a - b).Length(), 0.0f, 1e-5f);
        }
    }
}

TEST(CKnotNode, RingMeshWrapsUByOneRepeatOnly)
{
    std::vector<SKnotRingRow> aGrid = KnotTestGrid(2, 4, false, 0.0f);
    const float afU[4] = {0.2f, -0.3f, 0.8f, 2.5f};
    for (int s = 0; s < 4; ++s)
        aGrid[1].m_aVertices[std::size_t(s)].m_afTexCoords[0] = afU[s];
    CKnotNode::SRingMeshOptions options;
    // Leaves row 0's frames alone. KnotTestGrid sets no normal, so the last check expects the one
    // a new SMeshVertex starts with.
    options.m_bSkipFirstRow = true;
    options.m_bWrapU = true;
    options.m_afURange = {0.2f, 0.8f};
    SSkinMesh skin;
    CKnotNode::BuildRingMesh(skin, aGrid, options);
    // Inside or on the bounds stays; outside moves by one repeat of 1.0, however far out.
    const float afExpected[4] = {0.2f, 0.7f, 0.8f, 1.5f};
    // Row 1 starts at vertex 4. With the range 0.2 to 0.8, -0.3 goes up to 0.7 and 2.5 goes down
    // to 1.5, which is still outside; the two bounds themselves do not move.
    for (int s = 0; s < 4; ++s)
        EXPECT_FLOAT_EQ(skin.m_pVertices[4 + s].m_afTexCoords[0], afExpected[s]) << s;
    // Row 0 keeps the frames it came with.
    EXPECT_EQ(skin.m_pVertices[0].m_vecNormal, SVector3(0.0f, 0.0f, 1.0f));
}
