/*
 * Exercises single leaves through their whole build: placement on a test parent, orientation,
 * seasons, growth, the choice of mesh level and the building of levels of detail. Most tests take
 * leaves from an SLeafMeshRig, set a few records, place and build them, and compare frames,
 * positions or vertices with values worked out in the test. Records have to be set before the
 * build that should use them, and a leaf needs a built level 0 before coarser levels can be made
 * from it. Tests with their own mesh add a leaf to the rig's parent by hand and remove it again at
 * the end.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "model/STimelineData.h"
#include "nodes/LeafOrientation.h"
#include "nodes/NodeTypes.h"
#include "nodes/SGrowthState.h"
#include "nodes/leafmesh/SLeafGrowthRecord.h"
#include "tests/nodes/LeafMeshTestNodes.h"
#include "tests/support/LeafLevelMesh.h"
#include "tests/support/ThreadCountRuns.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using LeafMeshTests::CLeafTestParent;
using LeafMeshTests::CTestLeafMesh;
using LeafMeshTests::SLeafMeshRig;
using LM = CLeafMeshNode;

namespace
{
// A leaf whose mesh library is one test mesh under id 5.
class CMeshLeaf : public CTestLeafMesh
{
public:
    // Id 5 gives the test mesh; any other id goes to the base class, so the normal placement step
    // still finds its mesh before a test asks for id 5.
    const SMeshInfo* ResolveLeafMesh(std::int32_t nMesh) const override
    {
        return nMesh == 5 ? &m_mesh : CTestLeafMesh::ResolveLeafMesh(nMesh);
    }
    // Handed out by address, so the leaf must outlive any use of the resolved mesh. Tests fill it
    // before they build with id 5.
    SMeshInfo m_mesh;
};

} // namespace

TEST(CLeafMeshNode, FreshNodeHasItsInitialState)
{
    CLeafMeshNode node;
    EXPECT_EQ(node.GetTypeKey(), QStringLiteral("Leaf Mesh"));
    EXPECT_EQ(node.GetDisplayName(), QStringLiteral("Leaf mesh"));
    EXPECT_EQ(node.GetNodeTypeIndex(), NODE_TYPE_LEAF_MESH);
    EXPECT_FLOAT_EQ(node.GetLeafSize(), 1.0f);
    EXPECT_EQ(node.GetLeafFrame(), SMatrix3x3());
    EXPECT_EQ(node.GetMaterial(), -1);
    EXPECT_EQ(node.GetMesh(), -1);
    EXPECT_EQ(node.GetBackMaterial(), -1);
    EXPECT_EQ(node.GetGrowthRecord(), nullptr);
    EXPECT_FALSE(node.HasWeldRecord());
    EXPECT_EQ(node.GetLodLevelCount(), 1);
    EXPECT_EQ(node.GetLeafFlags(), 0);
    EXPECT_EQ(node.LodKind(), 2);
    EXPECT_EQ(node.GetSkinCount(), 2);
    EXPECT_EQ(node.GetGeometryPartName(0), QStringLiteral("Front"));
    EXPECT_EQ(node.GetGeometryPartName(1), QStringLiteral("Back"));
    // The two valid parts are 0 and 1; an index past them gives the name "Error" instead of
    // failing.
    EXPECT_EQ(node.GetGeometryPartName(2), QStringLiteral("Error"));
    // Index 2 is the last seed counter. One past it must give a null pointer, so callers can probe
    // the range.
    ASSERT_NE(node.GetSeedCounter(2), nullptr);
    EXPECT_EQ(node.GetSeedCounter(3), nullptr);
}

TEST(CLeafMeshNode, CollisionSensitivityFollowsTheStyle)
{
    // Indexed by collision style: 0 and 1 react to collisions, 2 and 3 do not.
    const bool abExpected[] = {true, true, false, false};
    for (int nStyle = 0; nStyle < 4; ++nStyle)
    {
        CTestLeafMesh node;
        node.SetInt(LM::R_COLLISION_STYLE, nStyle);
        EXPECT_EQ(node.IsCollisionSensitive(), abExpected[nStyle]) << nStyle;
    }
}

TEST(CLeafMeshNode, LeavesPlaceOnTheirParentWithOneSquareEach)
{
    SLeafMeshRig rig(12);
    for (auto& pLeaf : rig.apLeaves)
    {
        PlaceAndBuildLeaf(*pLeaf);
        SCOPED_TRACE(pLeaf->GetSeedId());
        ASSERT_TRUE(pLeaf->HasValidPosition());
        EXPECT_EQ(pLeaf->GetMesh(), CLeafMeshNode::knBuiltInMesh);
        const SSkinMesh& skin = pLeaf->GetLod0().m_main;
        // One square is four corners shared by two triangles, hence 6 indices.
        EXPECT_EQ(skin.m_uiNumVertices, 4u);
        EXPECT_EQ(skin.m_uiNumIndices, 6u);

        // The start frame turned a quarter turn about its Y: the leaf's Y runs up the limb and its
        // face looks across.
        const float fAlong = pLeaf->m_fAbsoluteStartPercent;
        // The expected frame is worked out from the leaf's own angle on the parent, so the check
        // holds wherever each of the leaves was placed.
        const SMatrix3x3 matStart = CLeafTestParent::FrameAt(pLeaf->m_fAngleStartPercent);
        SMatrix3x3 matExpected = matStart;
        matExpected.RotateY(90.0f);
        for (int r = 0; r < 3; ++r)
            ExpectVectorNear(pLeaf->GetLeafFrame().GetRow(r), matExpected.GetRow(r));
        // The parent's limb rises 10 units along Z, so a leaf at 0.5 of its length sits at (0, 0,
        // 5).
        ExpectVectorNear(pLeaf->GetLeafPosition(), SVector3(0, 0, 10.0f * fAlong));
        // Corner (0.5, 1) of the square.
        ExpectVectorNear(skin.m_pVertices[2].m_vecPosition,
                         pLeaf->GetLeafPosition() + matExpected.GetRow(0) * 0.5f + matExpected.GetRow(1));
    }
}

// Sets one orientation record per case and compares the built frame with the one obtained by
// calling the orientation helpers directly. This checks that each record reaches the right
// argument of the right helper.
TEST(CLeafMeshNode, OrientationPropertiesTurnThePlacedLeaf)
{
    struct SCase
    {
        const char* m_szName;
        int m_nRecord;
        float m_fValue;
    };
    const SCase aCases[] = {
        {"final up", LM::R_FINAL_ADJUSTMENTS_UP, 0.5f},
        {"final right", LM::R_FINAL_ADJUSTMENTS_RIGHT, 0.25f},
        {"final out", LM::R_FINAL_ADJUSTMENTS_OUT, -0.3f},
        {"align", LM::R_LOCAL_ORIENTATION_ALIGN, 1.0f},
        {"face", LM::R_LOCAL_ORIENTATION_FACE, 0.5f},
        {"sky influence", LM::R_LOCAL_ORIENTATION_SKY_INFLUENCE, 1.0f},
        {"sky sensitivity", LM::R_SENSITIVITY_SKY, 0.5f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SLeafMeshRig rig(1);
        CTestLeafMesh& leaf = *rig.apLeaves[0];
        // A fixed place and angle let the expected frame start from FrameAt(0.125).
        leaf.PlaceAt(0.5f, 0.125f);
        leaf.SetFloat(c.m_nRecord, c.m_fValue);
        PlaceAndBuildLeaf(leaf);

        SMatrix3x3 matExpected = CLeafTestParent::FrameAt(0.125f);
        matExpected.RotateY(90.0f);
        // Gives the case's value for its own record and 0 for the others, so one sequence of
        // helper calls serves every row. In the "face" row, for example, just the face argument is
        // 0.5.
        auto Value = [&c](int nRecord) { return c.m_nRecord == nRecord ? c.m_fValue : 0.0f; };
        // The order is local orientation, then sensitivity, then the final adjustments. Each
        // helper turns the frame left by the one before, so the calls should keep this order.
        ApplyLocalOrientation(matExpected, Value(LM::R_LOCAL_ORIENTATION_SKY_INFLUENCE), 0.0f,
                              Value(LM::R_LOCAL_ORIENTATION_ALIGN), Value(LM::R_LOCAL_ORIENTATION_FACE), false,
                              SVector3());
        ApplySensitivity(matExpected, Value(LM::R_SENSITIVITY_SKY), 0.0f, SVector3(), SVector3());
        BuildLeafOrientation(matExpected, Value(LM::R_FINAL_ADJUSTMENTS_UP), Value(LM::R_FINAL_ADJUSTMENTS_RIGHT),
                             Value(LM::R_FINAL_ADJUSTMENTS_OUT), 0.0f, false);
        for (int r = 0; r < 3; ++r)
            ExpectVectorNear(leaf.GetLeafFrame().GetRow(r), matExpected.GetRow(r), 1e-4f);
    }
}

TEST(CLeafMeshNode, FlipTurnsAboutHalfTheLeavesRepeatably)
{
    SLeafMeshRig rig(200);
    int nFlipped = 0;
    for (auto& pLeaf : rig.apLeaves)
    {
        pLeaf->SetBool(LM::R_LEAVES_FLIP, true);
        PlaceAndBuildLeaf(*pLeaf);
        const bool bFlipped = (pLeaf->GetLeafFlags() & CLeafMeshNode::LF_FLIPPED) != 0;
        nFlipped += bFlipped ? 1 : 0;
        // Building the same leaf again must give the same choice, so the flip may not depend on
        // how often the leaf has been built.
        PlaceAndBuildLeaf(*pLeaf);
        EXPECT_EQ((pLeaf->GetLeafFlags() & CLeafMeshNode::LF_FLIPPED) != 0, bFlipped);
        // A flipped leaf is mirrored: the corner at +x lands at -x across the leaf.
        const SSkinMesh& skin = pLeaf->GetLod0().m_main;
        // Measures the corner along the frame's own X axis, relative to the leaf's position.
        // Corner 2 lies at x = 0.5 in the square, so the sign alone tells whether the leaf was
        // mirrored.
        const float fAcross = (skin.m_pVertices[2].m_vecPosition - pLeaf->GetLeafPosition()).Dot(pLeaf->GetLeafFrame().GetRow(0));
        EXPECT_NEAR(fAcross, bFlipped ? -0.5f : 0.5f, 1e-5f);
    }
    // With an even chance, 200 leaves give 100 flips on average with a standard deviation of about
    // 7. The limits of 70 and 130 lie more than four deviations out, so they catch a biased choice
    // without demanding an exact count.
    EXPECT_GT(nFlipped, 70);
    EXPECT_LT(nFlipped, 130);
}

TEST(CLeafMeshNode, SeasonPhaseDropsAndRemovesLeaves)
{
    struct SCase
    {
        float m_fOffset;
        float m_fDropTime;
        float m_fPhase;
        bool m_bDropped;
        bool m_bGone;
    };
    // No model: season time 0 and fallen leaves are not shown, so a dropped leaf is gone.
    const SCase aCases[] = {
        {0.2f, 0.75f, 0.2f, false, false},
        {0.75f, 0.75f, 0.75f, false, false}, // exactly at the drop time is not yet dropped
        {0.8f, 0.75f, 0.8f, true, true},
        {1.5f, 2.0f, 1.0f, false, false},
        {-0.5f, 0.0f, 0.0f, false, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fOffset);
        SLeafMeshRig rig(1);
        CTestLeafMesh& leaf = *rig.apLeaves[0];
        leaf.SetFloat(LM::R_SEASON_START_OFFSET, c.m_fOffset);
        leaf.SetFloat(LM::R_SEASON_DROP_TIME, c.m_fDropTime);
        bool bDropped = false;
        bool bGone = false;
        EXPECT_FLOAT_EQ(leaf.GetSeasonPhase(bDropped, bGone), c.m_fPhase);
        EXPECT_EQ(bDropped, c.m_bDropped);
        EXPECT_EQ(bGone, c.m_bGone);
        bool bBlownAway = false;
        // Must return the same phase as GetSeasonPhase, with its flag matching the "gone" result.
        EXPECT_FLOAT_EQ(leaf.GetSeasonValue(bBlownAway), c.m_fPhase);
        EXPECT_EQ(bBlownAway, c.m_bGone);
        PlaceAndBuildLeaf(leaf);
        // A gone leaf loses its valid position and also builds no vertices, so it leaves nothing
        // to draw.
        EXPECT_EQ(leaf.HasValidPosition(), !c.m_bGone);
        EXPECT_EQ(leaf.GetLod0().m_main.m_uiNumVertices, c.m_bGone ? 0u : 4u);
    }
}

TEST(CLeafMeshNode, SeasonSizeAndDroopFollowThePhase)
{
    SLeafMeshRig rig(1);
    CTestLeafMesh& leaf = *rig.apLeaves[0];
    leaf.SetFloat(LM::R_SEASON_SIZE, 0.5f);
    leaf.SetFloat(LM::R_SEASON_DROOP, 1.0f);
    PlaceAndBuildLeaf(leaf);
    // The season size of 0.5 raises the leaf from its initial size of 1 to 1.5.
    EXPECT_FLOAT_EQ(leaf.GetLeafSize(), 1.5f);
    // The leaf stood up along its limb; full droop hangs it straight down.
    ExpectVectorNear(leaf.GetLeafFrame().GetRow(1), SVector3(0, 0, -1), 1e-4f);
}

TEST(CLeafMeshNode, MeshLevelFollowsTheLodValue)
{
    struct SCase
    {
        int m_nLods;
        float m_fValue;
        int m_nOffset;
        std::vector<int> m_anEmpty;
        int m_nExpected;
    };
    // The three-level rows fit int(2 x (1 - value) + 0.75) and the five-level rows int(4 x (1 -
    // value) + 0.5). The offset is added afterwards and the result is kept within the levels. For
    // five levels at 0.1 with offset -2, int(4.1) = 4 becomes 2; for three levels at 1 with offset
    // -2, the result stops at 0. With levels 4 and 3 empty, 4 steps down to 2.
    const SCase aCases[] = {
        {3, 0.0f, 0, {}, 2},     // int(2.75) = 2
        {3, 1.0f, 0, {}, 0},     // int(0.75) = 0
        {3, 0.5f, 0, {}, 1},
        {3, 1.0f, 1, {}, 1},
        {3, 0.0f, 2, {}, 2},     // capped at the last level
        {3, 1.0f, -2, {}, 0},
        {3, 0.0f, 0, {2}, 1},    // an empty level steps toward finer ones
        {5, 0.5f, 0, {}, 2},     // int(4 x 0.5 + 0.5)
        {5, 0.0f, 0, {}, 4},
        {5, 0.0f, 0, {4, 3}, 2},
        {5, 0.1f, -2, {}, 2},
        {5, 1.0f, 0, {}, 0},
        {1, 0.0f, 0, {}, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nLods << " levels at " << c.m_fValue << " offset " << c.m_nOffset);
        CTestLeafMesh leaf;
        leaf.SetInt(LM::R_LEAVES_RESOLUTION_MESH_LOD_OFFSET, c.m_nOffset);
        const SMeshInfo mesh = MakeLeafLevelMesh(c.m_nLods, c.m_anEmpty);
        EXPECT_EQ(leaf.ChooseMeshLod(&mesh, true, c.m_fValue), c.m_nExpected);
    }
}

// Builds the same leaf at three LOD fractions and recognises the mesh level used by its vertex
// count, since each coarser level of the test mesh has four more vertices than the one before.
TEST(CLeafMeshNode, LevelsOfDetailRebuildFromCoarserMeshLevels)
{
    struct SCase
    {
        float m_fFraction;
        std::uint32_t m_uiVertices;
        int m_nLodValue;
    };
    // The LOD curve falls from 1 at fraction 0: coarser levels of a three-level mesh.
    const SCase aCases[] = {{0.0f, 4u, 0}, {0.5f, 8u, 1}, {1.0f, 12u, 2}};
    // The rig is created without leaves because this test needs its own leaf class, which it adds
    // to the parent below.
    SLeafMeshRig rig(0);
    auto pLeaf = std::make_unique<CMeshLeaf>();
    pLeaf->SetPlain();
    pLeaf->m_mesh = MakeLeafLevelMesh(3);
    pLeaf->SetInt(LM::R_LEAVES_TYPE, 0);
    rig.parent.AddChild(pLeaf.get(), true);
    PlaceAndBuildLeaf(*pLeaf);
    // The built-in mesh stands in for a type row without a mesh; use the test mesh from here on.
    pLeaf->SetLodCount(int(std::size(aCases)) + 1);
    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        SCOPED_TRACE(aCases[i].m_fFraction);
        SLodSkinPair level;
        // Fraction 0.5 gives an LOD value of 0.5, and int(2 x 0.5 + 0.75) = 1 selects the middle
        // level with 8 vertices. Fraction 1 gives the value 0 and level 2 with 12.
        pLeaf->BuildLeafMesh(5, level, aCases[i].m_fFraction, pLeaf->GetLeafFrame(), 0.0f, SVector3(0, 0, 1), SVector3());
        EXPECT_EQ(level.m_main.m_uiNumVertices, aCases[i].m_uiVertices);
        EXPECT_EQ(level.m_nLodValue, aCases[i].m_nLodValue);
    }
    // Locals are destroyed in reverse order, so the leaf goes before the rig. It has to be taken
    // off the parent first, or the parent would keep a pointer to a destroyed child.
    rig.parent.RemoveChild(pLeaf.get(), true);
}

TEST(CLeafMeshNode, TrianglesNamingMissingVerticesAreLeftOut)
{
    SLeafMeshRig rig(0);
    auto pLeaf = std::make_unique<CMeshLeaf>();
    pLeaf->SetPlain();
    pLeaf->m_mesh = MakeLeafLevelMesh(1);
    // Read in threes: (0, 1, 2) and (0, 2, 3) are good, (0, 2, 4) names a fifth vertex that does
    // not exist, (-1, 1, 2) has a negative index, and the last 1 belongs to no full triangle. Two
    // triangles remain, which makes the 6 indices expected below.
    pLeaf->m_mesh.m_vLods[0].Indices = {0, 1, 2, 0, 2, 4, -1, 1, 2, 0, 2, 3, 1};
    rig.parent.AddChild(pLeaf.get(), true);
    PlaceAndBuildLeaf(*pLeaf);
    SLodSkinPair level;
    pLeaf->BuildLeafMesh(5, level, 0.0f, pLeaf->GetLeafFrame(), 0.0f, SVector3(0, 0, 1), SVector3());
    ASSERT_EQ(level.m_main.m_uiNumIndices, 6u);
    for (std::uint32_t i = 0; i < level.m_main.m_uiNumIndices; ++i)
        EXPECT_LT(level.m_main.m_pIndices[i], level.m_main.m_uiNumVertices);
    rig.parent.RemoveChild(pLeaf.get(), true);
}

// Builds one coarser level with given current and next sizes, then checks two positions for each
// vertex: the one it is drawn at and the LOD position it moves towards. Both are measured as
// scaled offsets from a fixed point.
TEST(CLeafMeshNode, LodLevelsScaleAndCollapseAboutThePoint)
{
    struct SCase
    {
        const char* m_szName;
        float m_fScaleFactor;
        float m_fCurrent;
        float m_fNext;
        float m_fPositionScale; // of the vertex's offset from the point
        float m_fLodScale;
    };
    // Each size is 1 - factor x (1 - size). With factor 0.5, current 0.5 gives 0.75 and next 0
    // gives 0.5. In the last row the next size works out as 1 - 1 x (1 - 0) = 0, and both scales
    // are then expected to be 1. It is the scaled result that counts, as the third row also passes
    // a next size of 0 yet shrinks.
    const SCase aCases[] = {
        {"scale factor 0 keeps full size", 0.0f, 0.5f, 0.25f, 1.0f, 1.0f},
        {"shrinks by the current and next sizes", 1.0f, 0.5f, 0.25f, 0.5f, 0.25f},
        {"half the factor", 0.5f, 0.5f, 0.0f, 0.75f, 0.5f},
        {"a next size at or below 0 keeps the LOD position", 1.0f, 0.5f, 0.0f, 1.0f, 1.0f},
    };
    // Away from the origin, so scaling about the wrong centre would give different positions.
    const SVector3 vecPoint(1.0f, 2.0f, 3.0f);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SLeafMeshRig rig(1);
        CTestLeafMesh& leaf = *rig.apLeaves[0];
        leaf.SetFloat(LM::R_DYNAMIC_LOD_SCALE_FACTOR, c.m_fScaleFactor);
        PlaceAndBuildLeaf(leaf);
        // Level 1 has to exist before it is built, and level 0 must already hold the leaf it is
        // made from.
        leaf.SetLodCount(2);
        leaf.BuildLodGeometry(1, 0.5f, false, vecPoint, c.m_fCurrent, c.m_fNext);
        const SLodSkinPair* pLevel = leaf.GetLodLevel(1);
        ASSERT_NE(pLevel, nullptr);
        EXPECT_FALSE(pLevel->IsEmpty());
        for (std::uint32_t i = 0; i < pLevel->m_main.m_uiNumVertices; ++i)
        {
            // Vertices are paired by index, which works because both levels come from the same
            // mesh with its vertices in the same order.
            const SMeshVertex& built = leaf.GetLod0().m_main.m_pVertices[i];
            const SMeshVertex& vertex = pLevel->m_main.m_pVertices[i];
            const SVector3 vecFull = built.m_vecPosition - vecPoint;
            ExpectVectorNear(vertex.m_vecPosition, vecPoint + vecFull * c.m_fPositionScale, 1e-4f);
            const SVector3 vecLod(vertex.m_afLodData[0], vertex.m_afLodData[1], vertex.m_afLodData[2]);
            ExpectVectorNear(vecLod, vecPoint + vecFull * c.m_fLodScale, 1e-4f);
        }
    }
}

// Collapses a level instead of building it. The collapsed level must stay empty, and the level
// before it must receive LOD positions that draw its vertices together.
TEST(CLeafMeshNode, CollapsingALevelMorphsTheOneBefore)
{
    // Level 1 has the original level 0 before it, while level 3 has a level made by
    // BuildLodGeometry. Both kinds have to take the morph target.
    for (const int nLevel : {1, 3})
    {
        SCOPED_TRACE(nLevel);
        SLeafMeshRig rig(1);
        CTestLeafMesh& leaf = *rig.apLeaves[0];
        PlaceAndBuildLeaf(leaf);
        leaf.SetLodCount(4);
        // Fills the levels between, so the one before the collapsed level is not empty. For level
        // 1 the loop does not run, as level 0 is already there.
        for (int k = 1; k < nLevel; ++k)
            leaf.BuildLodGeometry(k, 0.25f * float(k), false, SVector3(), 1.0f, 1.0f);
        const SVector3 vecPoint(0.0f, 4.0f, 0.0f);
        leaf.BuildLodGeometry(nLevel, 0.9f, true, vecPoint, 1.0f, 1.0f);
        EXPECT_TRUE(leaf.GetLodLevel(nLevel)->IsEmpty());
        const SLodSkinPair& previous = *leaf.GetLodLevel(nLevel - 1);
        EXPECT_FALSE(previous.IsEmpty());
        for (std::uint32_t i = 0; i < previous.m_main.m_uiNumVertices; ++i)
        {
            const SMeshVertex& vertex = previous.m_main.m_pVertices[i];
            const SVector3 vecPivot(vertex.m_afAnchor[0], vertex.m_afAnchor[1], vertex.m_afAnchor[2]);
            const SVector3 vecLod(vertex.m_afLodData[0], vertex.m_afLodData[1], vertex.m_afLodData[2]);
            // The target lies three quarters of the way from the vertex's pivot to the point. For
            // a pivot at (0, 0, 5) and the point (0, 4, 0) that is (0, 3, 1.25). The vertex's own
            // position is not part of it, so vertices with the same pivot meet in one spot.
            ExpectVectorNear(vecLod, vecPivot + (vecPoint - vecPivot) * 0.75f, 1e-5f);
            // The drawn position must remain apart from the target; if the vertex had been moved
            // there already, nothing would be left to morph.
            EXPECT_GT((vertex.m_vecPosition - vecLod).Length(), 0.1f);
        }
    }
    // Counts: one level, then four.
    CTestLeafMesh leaf;
    leaf.SetLodCount(1);
    EXPECT_EQ(leaf.GetLodLevelCount(), 1);
    leaf.SetLodCount(4);
    EXPECT_EQ(leaf.GetLodLevelCount(), 4);
    // Without a built level 0 every level stays empty.
    leaf.BuildLodGeometry(2, 0.5f, false, SVector3(), 1.0f, 1.0f);
    EXPECT_TRUE(leaf.GetLodLevel(2)->IsEmpty());
    // The expected area is that of a circle of radius 0.5, about 0.785.
    EXPECT_FLOAT_EQ(leaf.GetLeafArea(), 3.14159265f * 0.25f);
}

// Covers the growth timing styles along with inputs that could put a zero or negative number into
// a division. Each case must give a finite fraction and set the two output flags to match its
// style.
TEST(CLeafMeshNode, GrowthFractionNeverDividesByZero)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bActive;
        int m_nStyle;
        float m_fFullSize;
        float m_fTime;
        float m_fParentSpeed;
        float m_fTimePerLength;
        float m_fExpected; // -1: between 0 and 1 exclusive
    };
    // With a rate of 0.01 and full size 1, time 50 gives 0.5, and time 500 would give 5 but is
    // capped at 1. On the growing parent, the leaf sits at 0.5 of a length of 10 and is reached at
    // 2 x 5 = 10, so time 60 leaves 50 and again 0.5. Style 2 takes the parent's grown fraction of
    // 0.4. A full size of 0, a parent speed of 0 and a negative time per length all give 0.
    const SCase aCases[] = {
        {"never framed", false, 0, 0.0f, 50.0f, 1.0f, 1.0f, 0.0f},
        {"before its start", false, 0, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
        {"under way", false, 0, 1.0f, 50.0f, 1.0f, 1.0f, 0.5f},
        {"fully grown", false, 0, 1.0f, 500.0f, 1.0f, 1.0f, 1.0f},
        {"parent never reaches it", true, 0, 1.0f, 50.0f, 1.0f, -1.0f, 0.0f},
        {"in place on a growing parent", true, 0, 1.0f, 60.0f, 1.0f, 2.0f, 0.5f},
        {"parent timing with a parent speed of 0", true, 1, 1.0f, 50.0f, 0.0f, 1.0f, 0.0f},
        {"parent's start and end", true, 2, 1.0f, 50.0f, 1.0f, 1.0f, 0.4f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SLeafMeshRig rig(1);
        CTestLeafMesh& leaf = *rig.apLeaves[0];
        // Speed noise would vary the result from leaf to leaf, so it is turned off to allow exact
        // expected values.
        leaf.SetFloat(LM::R_GROWTH_NOISE_SPEED_AMOUNT, 0.0f);
        leaf.SetInt(LM::R_GROWTH_TIMING_STYLE, c.m_nStyle);
        // A fresh leaf has no growth record, so the test creates one and fills in what the
        // calculation reads.
        leaf.m_pGrowth = std::make_unique<SLeafGrowthRecord>();
        leaf.m_pGrowth->m_fFullSize = c.m_fFullSize;
        leaf.m_pGrowth->m_fPositionAlong = 0.5f;
        rig.parent.m_fTimePerLength = c.m_fTimePerLength;

        STimelineData timeline;
        timeline.m_fGrowthFrame = c.m_fTime;
        timeline.m_fLeafRate = 0.01f;
        SGrowthState parent;
        parent.m_bActive = c.m_bActive;
        parent.m_fFullLength = 10.0f;
        parent.m_fSpeedFactor = c.m_fParentSpeed;
        parent.m_fGrownFraction = 0.4f;
        bool bInPlace = false;
        bool bParent = false;
        const float fFraction = leaf.GrowthFraction(timeline, parent, bInPlace, bParent);
        EXPECT_TRUE(std::isfinite(fFraction));
        EXPECT_NEAR(fFraction, c.m_fExpected, 1e-5f);
        // Style 0 reports growth in place and style 1 reports parent timing, and each needs an
        // active parent. Style 2 or an inactive parent sets neither flag.
        EXPECT_EQ(bInPlace, c.m_bActive && c.m_nStyle == 0);
        EXPECT_EQ(bParent, c.m_bActive && c.m_nStyle == 1);
    }
}

TEST(CLeafMeshNode, BuildsAlikeOnOneAndEightThreads)
{
    constexpr int knLeaves = 200;
    // Each run creates its own rig, so no leaf state passes from the one-thread run to the
    // eight-thread run.
    auto Build = [] {
        SLeafMeshRig rig(knLeaves);
        for (auto& pLeaf : rig.apLeaves)
        {
            // Turns on flipping, deformation, sky influence and local lighting together, so the
            // comparison covers more of the build than plain leaves would. All records are set
            // before the parallel loop starts.
            pLeaf->SetBool(LM::R_LEAVES_FLIP, true);
            pLeaf->SetFloat(LM::R_DEFORMATION_CURL, 0.2f);
            pLeaf->SetFloat(LM::R_DEFORMATION_VERTEX_AMOUNT, 0.1f);
            pLeaf->SetFloat(LM::R_LOCAL_ORIENTATION_SKY_INFLUENCE, 0.3f);
            pLeaf->SetInt(LM::R_LIGHTING_STYLE, 1);
            pLeaf->SetFloat(LM::R_LIGHTING_PUFFINESS, 0.5f);
        }
#pragma omp parallel for schedule(dynamic, 7)
        // Each iteration builds a different leaf, but all leaves share one parent, so placing them
        // must not depend on which thread gets there first.
        for (int i = 0; i < knLeaves; ++i)
            PlaceAndBuildLeaf(*rig.apLeaves[std::size_t(i)]);
        // Vertices are gathered after the parallel loop and in leaf order, so the schedule cannot
        // change their sequence.
        std::vector<SMeshVertex> aVertices;
        for (auto& pLeaf : rig.apLeaves)
        {
            const SSkinMesh& skin = pLeaf->GetLod0().m_main;
            aVertices.insert(aVertices.end(), skin.m_pVertices, skin.m_pVertices + skin.m_uiNumVertices);
        }
        return aVertices;
    };
    const auto [aOne, aEight] = BuildOnOneAndEightThreads(Build);
    // 200 leaves of four vertices make 800. An empty or partial build would otherwise compare as
    // equal in both runs.
    ASSERT_EQ(aOne.size(), std::size_t(knLeaves) * 4u);
    // The sizes must match before the memory comparison, which reads aOne.size() vertices from
    // both arrays.
    ASSERT_EQ(aOne.size(), aEight.size());
    // Owner words differ between the two runs' nodes; everything the viewport draws must match.
    EXPECT_EQ(std::memcmp(aOne.data(), aEight.data(), aOne.size() * sizeof(SMeshVertex)), 0);
}
