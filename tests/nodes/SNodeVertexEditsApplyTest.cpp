/*
 * Checks the per-vertex edits of a node's mesh from attaching them to writing them back. Applying
 * a record matches its arrays to the mesh: an unchanged count keeps the edits, another count
 * resets them, and a mesh without triangles empties the record. BeginApply then moves the
 * positions and EndApply turns the normal frames, both adding the pending transform weighted by
 * each vertex's strength. Baking folds that transform into the stored edits. The rest covers what
 * fills the strengths, colors, titles and pivot from the selected vertices.
 */
#include "nodes/SNodeVertexEdits.h"

#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "tests/framework/TestDisplayObject.h"
#include "tests/nodes/VertexEditsFixtures.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Whether catalogue message nMessage names the node after the generator's merge.
bool HasMessage(CGenerator& generator, int nMessage, const CNode& node)
{
    // The search runs over m_merged, so Merge has to come first or messages still waiting would be
    // missed.
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    queue.Merge();
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
    {
        // The number alone is not enough: the entry must also list this very node, compared by
        // address.
        if (entry.m_nMessage == nMessage && entry.m_setObjects.count(&node) != 0)
            return true;
    }
    return false;
}

// A record with a mesh attached but no node, so that distances are not scaled by the triangles.
struct SDetachedEdits
{
    // The triangle uses vertices 0, 1 and 2, so at least three positions are needed. The selection
    // is filled by hand because no apply step runs here to copy the positions from the mesh.
    explicit SDetachedEdits(const std::vector<SVector3>& aPositions) : edits(0, 0)
    {
        std::vector<std::uint32_t> aIndices = {0, 1, 2};
        FillSkinMesh(mesh, aPositions, aIndices);
        // The record points at its sibling member, so a copy of this struct would still refer to
        // the mesh of the original.
        edits.m_pMesh = &mesh;
        edits.m_aSelection.resize(aPositions.size());
        for (size_t i = 0; i < aPositions.size(); ++i)
            edits.m_aSelection[i].Position = aPositions[i];
        edits.m_aSelectionColors.resize(aPositions.size());
        edits.m_aPointColors.resize(aPositions.size());
    }

    SSkinMesh mesh;
    SNodeVertexEdits edits;
};

} // namespace

// A fresh record has no arrays yet, so the first apply must give each of them one neutral entry
// per vertex.
TEST(SNodeVertexEdits, FirstApplyOnAFreshRecordResets)
{
    SEditedNode fixture(6);
    SNodeVertexEdits edits(0, 0);
    // The direct calls in these tests return true where the record was reset, and false where it
    // was kept or emptied.
    EXPECT_TRUE(ApplyNodeEdits(edits, fixture.node, &fixture.node.m_mesh, 0, 0, nullptr, -1));
    EXPECT_FALSE(edits.m_bModified);
    EXPECT_EQ(edits.m_pNode, &fixture.node);
    EXPECT_EQ(edits.m_pMesh, &fixture.node.m_mesh);
    EXPECT_EQ(edits.m_uiLastCount, 6u);
    ASSERT_EQ(edits.m_aSelection.size(), 6u);
    EXPECT_EQ(edits.m_aSelectionColors.size(), 6u);
    EXPECT_EQ(edits.m_aPointColors.size(), 6u);
    EXPECT_EQ(edits.VertexMoves.size(), 6u);
    EXPECT_EQ(edits.VertexRotates.size(), 6u);
    EXPECT_EQ(edits.RigRecs.size(), 6u);
    EXPECT_EQ(edits.Deleted.size(), 6u);
    EXPECT_EQ(edits.m_aFrameCache.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        // The strip zigzags: x is the vertex number and y alternates between 0 and 1. These
        // positions must have come from the mesh.
        EXPECT_EQ(edits.m_aSelection[size_t(i)].Position, SVector3(float(i), float(i % 2), 0.0f));
        EXPECT_EQ(edits.m_aSelection[size_t(i)].State, 0);
        EXPECT_EQ(edits.m_aPointColors[size_t(i)], SVector3(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(edits.m_aSelectionColors[size_t(i)], SVector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(edits.VertexRotates[size_t(i)], SMatrix3x3());
    }
}

// The count is what decides: with the same five vertices the edits stay, while the positions are
// read again from the mesh.
TEST(SNodeVertexEdits, ApplyWithAnUnchangedCountKeepsEveryEdit)
{
    SEditedNode fixture(5);
    SNodeVertexEdits& edits = fixture.Edits();
    edits.VertexMoves[2] = SVector3(0.0f, 0.0f, 0.5f);
    edits.Deleted[3] = 1;
    edits.m_aSelection[1].State = 1;
    edits.m_bModified = true;
    // Emptied on purpose, so that this one array no longer fits while the others do.
    edits.RigRecs.clear();
    // A vertex moved in the mesh without a change of count shows whether the stored positions are
    // refreshed.
    fixture.node.m_mesh.m_pVertices[4].m_vecPosition = SVector3(9.0f, 9.0f, 9.0f);

    EXPECT_FALSE(ApplyNodeEdits(edits, fixture.node, &fixture.node.m_mesh, 0, 0, nullptr, -1));
    EXPECT_TRUE(edits.m_bModified);
    EXPECT_EQ(edits.VertexMoves[2], SVector3(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(edits.Deleted[3], 1);
    EXPECT_EQ(edits.m_aSelection[1].State, 1);
    EXPECT_EQ(edits.m_aSelection[4].Position, SVector3(9.0f, 9.0f, 9.0f));
    // Rigging that does not fit the selection is cleared to one record per vertex.
    EXPECT_EQ(edits.RigRecs.size(), 5u);
}

TEST(SNodeVertexEdits, ApplyWithoutGeometryEmptiesTheRecord)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bNullMesh;
        std::vector<std::uint32_t> m_anIndices;
    };
    // The second mesh still has its two vertices, so it is the lack of triangles, not of vertices,
    // that counts as no geometry.
    const SCase aCases[] = {{"no mesh", true, {}}, {"no triangles", false, {}}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SEditedNode fixture(4);
        SNodeVertexEdits& edits = fixture.Edits();
        // Custom vertices, the modified flag and the placed pivot are set so that the loss of each
        // can be seen.
        edits.CustomVerts.push_back({0.5f, 0.5f});
        edits.m_bModified = true;
        edits.m_bPivotPlaced = true;
        SSkinMesh emptyMesh;
        FillSkinMesh(emptyMesh, {{0, 0, 0}, {1, 0, 0}}, c.m_anIndices);
        EXPECT_FALSE(ApplyNodeEdits(edits, fixture.node, c.m_bNullMesh ? nullptr : &emptyMesh, 0, 0, nullptr, -1));
        EXPECT_FALSE(edits.m_bModified);
        EXPECT_EQ(edits.m_pNode, nullptr);
        EXPECT_EQ(edits.m_pMesh, nullptr);
        EXPECT_EQ(edits.m_nSourceLod, -1);
        EXPECT_TRUE(edits.m_aSelection.empty());
        EXPECT_TRUE(edits.VertexMoves.empty());
        EXPECT_TRUE(edits.CustomVerts.empty());
        EXPECT_TRUE(edits.m_aFrameCache.empty());
        EXPECT_EQ(edits.m_uiLastCount, 0u);
        // The helper is ignored again from here on, until SetPivotFromSelection places the pivot.
        EXPECT_TRUE(edits.m_bIgnoreHelper);
        EXPECT_FALSE(edits.m_bPivotPlaced);
        EXPECT_EQ(edits.m_fTriangleScale, 1.0f);
        EXPECT_EQ(edits.m_vPendingRotation, SAxisAngle());
        // The helper's moves mean nothing to an emptied record.
        edits.SetPendingTransform(SVector3(1.0f, 0.0f, 0.0f), SVector3(0.0f, 0.0f, 1.0f), 10.0f);
        EXPECT_EQ(edits.m_vPendingTranslation, SVector3());
        EXPECT_FALSE(edits.m_bModified);
    }
}

// Going from five vertices to seven leaves no way to match old edits to vertices, so all of them
// are dropped and message 104 names the node.
TEST(SNodeVertexEdits, ChangedVertexCountResetsAndReportsVertexEditsLost)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    SEditedNode fixture(5);
    // Attached before the edits are touched, because the loss is reported through the node's
    // generator.
    fixture.node.SetGenerator(&generator);
    SNodeVertexEdits& edits = fixture.Edits();
    edits.VertexMoves[1] = SVector3(1.0f, 2.0f, 3.0f);
    edits.Deleted[2] = 1;
    edits.RigRecs[3].Action = SVertexRigRecord::ACTION_STATIONARY;
    edits.m_aSelection[0].State = 1;
    edits.m_bModified = true;
    EXPECT_FALSE(HasMessage(generator, 104, fixture.node));

    // The mesh is refilled in place, so its address stays the same and only the vertex count gives
    // the change away.
    FillStrip(fixture.node.m_mesh, 7);
    SNodeVertexEdits* pEdits = PrepareNodeEdits(fixture.node, &fixture.node.m_mesh, 0, 0, false, nullptr, -1);
    // The reset happens inside the existing record, which means references to it stay valid.
    ASSERT_EQ(pEdits, &edits);
    EXPECT_TRUE(HasMessage(generator, 104, fixture.node));
    EXPECT_FALSE(edits.m_bModified);
    ASSERT_EQ(edits.VertexMoves.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(edits.VertexMoves[i], SVector3());
        EXPECT_EQ(edits.Deleted[i], 0);
        EXPECT_EQ(edits.RigRecs[i].Action, 0);
        EXPECT_EQ(edits.m_aSelection[i].State, 0);
    }
    EXPECT_EQ(edits.m_uiLastCount, 7u);

    // The next compute with the same mesh keeps what is there and reports nothing.
    generator.GetMessageQueue()->Reset();
    EXPECT_EQ(PrepareNodeEdits(fixture.node, &fixture.node.m_mesh, 0, 0, false, nullptr, -1), &edits);
    EXPECT_FALSE(HasMessage(generator, 104, fixture.node));
    fixture.node.SetGenerator(nullptr);
}

TEST(SNodeVertexEdits, PrepareWithoutARecordDoesNothing)
{
    SEditedNode fixture(4);
    // With the creation flag false, a node without a record gets null and no record is made.
    EXPECT_EQ(PrepareNodeEdits(fixture.node, &fixture.node.m_mesh, 0, 0, false, nullptr, -1), nullptr);
    // The flag alone is not enough: for the pair 1 and 0 the result is still null, while 0 and 0
    // below gives a record that is already filled for the four vertices.
    EXPECT_EQ(PrepareNodeEdits(fixture.node, &fixture.node.m_mesh, 1, 0, true, nullptr, -1), nullptr);
    SNodeVertexEdits* pEdits = PrepareNodeEdits(fixture.node, &fixture.node.m_mesh, 0, 0, true, nullptr, -1);
    ASSERT_NE(pEdits, nullptr);
    EXPECT_EQ(pEdits->m_aSelection.size(), 4u);
}

// A reset still keeps moves and rotations if their arrays already have one entry per vertex, but
// clears deletions and rigging even when those fit.
TEST(SNodeVertexEdits, ResetKeepsMovesThatAlreadyFitTheMesh)
{
    SEditedNode fixture(6);
    SNodeVertexEdits& edits = fixture.Edits();
    // As after reading a document whose selection was of another size.
    edits.VertexMoves[4] = SVector3(0.25f, 0.0f, 0.0f);
    edits.VertexRotates[4].RotateZ(30.0f);
    edits.m_aSelection.resize(3);
    edits.Deleted[5] = 1;
    edits.RigRecs[5].Action = SVertexRigRecord::ACTION_ASSIGNED;
    // A last count of 0 differs from the mesh's 6 and forces the reset path; the full-size moves
    // alone would not.
    edits.m_uiLastCount = 0;
    const SMatrix3x3 matTurned = edits.VertexRotates[4];

    EXPECT_TRUE(ApplyNodeEdits(edits, fixture.node, &fixture.node.m_mesh, 0, 0, nullptr, -1));
    EXPECT_EQ(edits.VertexMoves[4], SVector3(0.25f, 0.0f, 0.0f));
    EXPECT_EQ(edits.VertexRotates[4], matTurned);
    ASSERT_EQ(edits.m_aSelection.size(), 6u);
    EXPECT_EQ(edits.Deleted[5], 0);
    EXPECT_EQ(edits.RigRecs[5].Action, 0);
}

// Here the last count agrees with the mesh but the arrays are short, so they are extended and not
// reset.
TEST(SNodeVertexEdits, GrownCountKeepsOldEditsAndSelectsTheAddedVertices)
{
    SEditedNode fixture(6);
    SNodeVertexEdits& edits = fixture.Edits();
    // Edits of the first four vertices, made when the mesh had four; the mesh now has two more.
    edits.VertexMoves.assign(4, SVector3(0.0f, 0.0f, 1.0f));
    edits.VertexRotates.assign(4, SMatrix3x3());
    edits.VertexRotates[1].RotateX(45.0f);
    edits.RigRecs.assign(4, SVertexRigRecord());
    edits.RigRecs[2].Action = SVertexRigRecord::ACTION_STATIONARY;
    // Shorter than the other arrays, to show that each one is extended from its own length:
    // entries 0 and 1 stay 1, and 2 to 5 become 0.
    edits.Deleted.assign(2, 1);
    edits.m_aSelection.assign(4, SVertexSelection());
    edits.m_aSelection[0].State = 1;
    // This must equal the mesh's six vertices, or the record would be reset and the old edits
    // lost.
    edits.m_uiLastCount = 6;
    edits.m_bModified = true;
    const SMatrix3x3 matTurned = edits.VertexRotates[1];

    EXPECT_FALSE(ApplyNodeEdits(edits, fixture.node, &fixture.node.m_mesh, 0, 0, nullptr, -1));
    EXPECT_TRUE(edits.m_bModified);
    ASSERT_EQ(edits.m_aSelection.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const bool bOld = i < 4;
        // The selection moves to the newcomers: vertex 0 was selected and loses its state, while 4
        // and 5 get state 1 and full strength.
        EXPECT_EQ(edits.m_aSelection[i].State, bOld ? 0 : 1);
        EXPECT_EQ(edits.m_aSelection[i].Strength, bOld ? 0.0f : 1.0f);
        EXPECT_EQ(edits.VertexMoves[i], bOld ? SVector3(0.0f, 0.0f, 1.0f) : SVector3());
        EXPECT_EQ(edits.Deleted[i], i < 2 ? 1 : 0);
    }
    EXPECT_EQ(edits.VertexRotates[1], matTurned);
    EXPECT_EQ(edits.VertexRotates[5], SMatrix3x3());
    EXPECT_EQ(edits.RigRecs[2].Action, SVertexRigRecord::ACTION_STATIONARY);
    EXPECT_EQ(edits.RigRecs[5].Action, 0);
}

TEST(SNodeVertexEdits, TriangleScaleSamplesTenTriangles)
{
    SEditedNode fixture(4);
    // Two triangles of areas 0.5 and 2: the samples k × 127 mod 2 take the first five times.
    FillSkinMesh(fixture.node.m_mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 1, 2, 0, 3, 4});
    // Edits is called after the mesh is filled, because the scale is taken from the triangles
    // present when the record is attached.
    SNodeVertexEdits& edits = fixture.Edits();
    // The areas add up to 2.5 + 10 over ten samples, a mean of 1.25. The root turns that area into
    // a length of about 1.118.
    EXPECT_FLOAT_EQ(edits.m_fTriangleScale, std::sqrt((5 * 0.5f + 5 * 2.0f) / 10.0f));

    // Fewer than three indices make no triangle.
    SEditedNode fewer(3);
    FillSkinMesh(fewer.node.m_mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1});
    // With no triangle to measure, the scale falls back to 1, which leaves distances unchanged.
    EXPECT_EQ(fewer.Edits().m_fTriangleScale, 1.0f);
}

TEST(SNodeVertexEdits, BeginApplyMovesEachVertexInItsOwnFrame)
{
    SEditedNode fixture(3);
    SMeshVertex& vertex = fixture.node.m_mesh.m_pVertices[1];
    // A frame turned a quarter about Z: tangent +Y, binormal -X.
    vertex.m_vecTangent = SVector3(0.0f, 1.0f, 0.0f);
    vertex.m_vecBinormal = SVector3(-1.0f, 0.0f, 0.0f);
    SNodeVertexEdits& edits = fixture.Edits();
    // The move is stored along tangent, binormal and normal. In this frame (1, 2, 3) becomes 1
    // along +Y, 2 along -X and 3 along +Z, so in world terms it is (-2, 1, 3).
    edits.VertexMoves[1] = SVector3(1.0f, 2.0f, 3.0f);
    edits.m_aSelection[2].Strength = 0.5f;
    // The pending translation is in world axes and is scaled by strength. Vertex 2 at 0.5 rises by
    // 2, while vertices 0 and 1 have no strength and do not take part.
    edits.m_vPendingTranslation = SVector3(0.0f, 0.0f, 4.0f);
    edits.BeginApply();
    ExpectVectorNear(fixture.node.m_mesh.m_pVertices[0].m_vecPosition, SVector3(0.0f, 0.0f, 0.0f));
    ExpectVectorNear(fixture.node.m_mesh.m_pVertices[1].m_vecPosition, SVector3(1.0f - 2.0f, 1.0f + 1.0f, 3.0f));
    ExpectVectorNear(fixture.node.m_mesh.m_pVertices[2].m_vecPosition, SVector3(2.0f, 0.0f, 2.0f));
}

TEST(SNodeVertexEdits, EndApplyTurnsTheNormalFrame)
{
    SEditedNode fixture(3);
    SNodeVertexEdits& edits = fixture.Edits();
    // A quarter turn about the vertex's tangent (X) carries its normal +Z onto -Y.
    edits.VertexRotates[0].RotateX(90.0f);
    // A pending quarter turn about Z at strength 0.5 turns vertex 1 by 45 degrees.
    edits.m_aSelection[1].Strength = 0.5f;
    // Strength scales the angle and not the result: 90 degrees at 0.5 is a turn of 45.
    edits.m_vPendingRotation = SAxisAngle(0.0f, 0.0f, 1.0f, 90.0f);
    edits.VertexRotates[1].RotateX(90.0f);
    edits.EndApply();

    const SMeshVertex& v0 = fixture.node.m_mesh.m_pVertices[0];
    ExpectVectorNear(v0.m_vecNormal, SVector3(0.0f, -1.0f, 0.0f));
    // The frame is rebuilt from the new normal: normal (0, -1, 0) crossed with the old tangent +X
    // gives binormal +Z, and binormal crossed with normal gives tangent +X again. This keeps the
    // three at right angles.
    ExpectVectorNear(v0.m_vecBinormal, v0.m_vecNormal.Cross(SVector3(1.0f, 0.0f, 0.0f)));
    ExpectVectorNear(v0.m_vecTangent, v0.m_vecBinormal.Cross(v0.m_vecNormal));

    const SMeshVertex& v1 = fixture.node.m_mesh.m_pVertices[1];
    SMatrix3x3 matHalf;
    matHalf.RotateAxis(SAxisAngle(0.0f, 0.0f, 1.0f, 45.0f));
    // The vertex's own turn comes first and the pending one second. The other way round, the turn
    // about Z would leave the normal +Z as it was and the result would be (0, -1, 0).
    ExpectVectorNear(v1.m_vecNormal, matHalf.Transform(SVector3(0.0f, -1.0f, 0.0f)));

    // An unedited vertex keeps its frame.
    const SMeshVertex& v2 = fixture.node.m_mesh.m_pVertices[2];
    ExpectVectorNear(v2.m_vecNormal, SVector3(0.0f, 0.0f, 1.0f));
    ExpectVectorNear(v2.m_vecTangent, SVector3(1.0f, 0.0f, 0.0f));
}

// Baking goes the opposite way to BeginApply: a world translation is weighted and then expressed
// in the frame of each vertex before it is added to the stored move.
TEST(SNodeVertexEdits, BakingAPendingTranslationAddsItWeightedInTheVertexFrame)
{
    SEditedNode fixture(3);
    SMeshVertex& vertex = fixture.node.m_mesh.m_pVertices[0];
    vertex.m_vecTangent = SVector3(0.0f, 1.0f, 0.0f);
    vertex.m_vecBinormal = SVector3(-1.0f, 0.0f, 0.0f);
    SNodeVertexEdits& edits = fixture.Edits();
    edits.m_aSelection[0].Strength = 0.5f;
    edits.m_aSelection[1].Strength = 1.0f;
    edits.VertexMoves[1] = SVector3(0.0f, 0.0f, 1.0f);
    edits.m_vPendingTranslation = SVector3(2.0f, 0.0f, 0.0f);
    edits.BakePendingTransform();
    // World (1, 0, 0) is -1 along the binormal of vertex 0.
    ExpectVectorNear(edits.VertexMoves[0], SVector3(0.0f, -1.0f, 0.0f));
    // Vertex 1 has full strength and an unturned frame, so (2, 0, 0) is simply added to the move
    // (0, 0, 1) it already had.
    ExpectVectorNear(edits.VertexMoves[1], SVector3(2.0f, 0.0f, 1.0f));
    EXPECT_EQ(edits.VertexMoves[2], SVector3());
    // The pending transform must be cleared by the bake, or the next apply would add the same
    // movement a second time.
    EXPECT_EQ(edits.m_vPendingTranslation, SVector3());
    EXPECT_EQ(edits.m_vPendingRotation, SAxisAngle());
}

// Applying a pending transform directly and baking it first must end in the same mesh, otherwise
// vertices would jump when the bake happens.
TEST(SNodeVertexEdits, BakedEditsMoveAndTurnTheMeshAsThePendingTransformDid)
{
    // The reference in the return type is needed: without it the lambda would return a copy, and
    // later changes would miss the fixture's record.
    auto Build = [](SEditedNode& fixture) -> SNodeVertexEdits& {
        SNodeVertexEdits& edits = fixture.Edits();
        edits.m_aSelection[0].State = 1;
        // Vertex 1 combines a partial strength with a move and a turn of its own, the case where a
        // wrong order or weight in the bake would show.
        edits.m_aSelection[1].Strength = 0.3f;
        edits.VertexMoves[1] = SVector3(0.1f, 0.2f, 0.3f);
        edits.VertexRotates[1].RotateY(20.0f);
        edits.m_vPendingTranslation = SVector3(0.5f, -1.0f, 2.0f);
        edits.m_vPendingRotation = SAxisAngle(SVector3(1.0f, 2.0f, 2.0f).Normalized(), 60.0f);
        return edits;
    };
    SEditedNode pending(4);
    SNodeVertexEdits& pendingEdits = Build(pending);
    // Strengths as UpdateInspectorText leaves them, kept for the comparison.
    pendingEdits.m_aSelection[0].Strength = 1.0f;
    SEditedNode baked(4);
    SNodeVertexEdits& bakedEdits = Build(baked);
    bakedEdits.m_aSelection[0].Strength = 1.0f;
    bakedEdits.BakePendingTransform();
    EXPECT_EQ(bakedEdits.m_vPendingTranslation, SVector3());

    // Both meshes go through the same two calls in the same order, so any difference comes from
    // the bake.
    pendingEdits.BeginApply();
    pendingEdits.EndApply();
    // Without a pending transform the strengths the bake spread do not matter.
    bakedEdits.BeginApply();
    bakedEdits.EndApply();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ExpectVectorNear(baked.node.m_mesh.m_pVertices[i].m_vecPosition,
                         pending.node.m_mesh.m_pVertices[i].m_vecPosition);
        ExpectVectorNear(baked.node.m_mesh.m_pVertices[i].m_vecNormal, pending.node.m_mesh.m_pVertices[i].m_vecNormal);
    }
}

TEST(SNodeVertexEdits, SoftSelectionWeightsFollowTheFalloffStyle)
{
    struct SCase
    {
        int m_nStyle;
        float m_fWeight;
    };
    // Closeness at half the distance is 1 - 0.5 = 0.5. Style 2 squares it to 0.25, style 3 takes
    // the root, about 0.707, and style 4 gives full weight. The numbers 7 and -1 are no known
    // styles and give the same weight as style 0.
    const SCase aCases[] = {{0, 0.5f}, {1, 0.5f}, {2, 0.25f}, {3, 0.70710677f}, {4, 1.0f}, {7, 0.5f}, {-1, 0.5f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nStyle);
        // Vertex 1 half the falloff distance away, vertex 2 exactly at it.
        SDetachedEdits fixture({{0, 0, 0}, {0, 0.5f, 0}, {1.0f, 0, 0}});
        SNodeVertexEdits& edits = fixture.edits;
        edits.m_eFalloff = c.m_nStyle;
        edits.m_fFalloffDistance = 1.0f;
        edits.m_aSelection[0].State = 1;
        edits.UpdateInspectorText(false);
        EXPECT_EQ(edits.m_aSelection[0].Strength, 1.0f);
        EXPECT_NEAR(edits.m_aSelection[1].Strength, c.m_fWeight, 1e-5f);
        // The limit itself is outside: even style 4 gives nothing at exactly the falloff distance.
        EXPECT_EQ(edits.m_aSelection[2].Strength, 0.0f);
        EXPECT_EQ(edits.m_aSelectionColors[0], SVector3(1.0f, 1.0f, 0.0f));
        const SVector3 vecBase(0.2f, 0.1f, 0.0f);
        const SVector3 vecTarget(0.447f, 0.733f, 1.0f);
        // A partly weighted vertex is colored between the two end colors in proportion to its
        // weight; a selected one is plain yellow instead.
        ExpectVectorNear(edits.m_aSelectionColors[1], vecBase + (vecTarget - vecBase) * c.m_fWeight);
        EXPECT_EQ(edits.m_aSelectionColors[2], vecBase);
    }
}

TEST(SNodeVertexEdits, SpreadingKeepsTheLargerWeightAndCanBeHeldBack)
{
    SDetachedEdits fixture({{0, 0, 0}, {0.6f, 0, 0}, {1.0f, 0, 0}});
    SNodeVertexEdits& edits = fixture.edits;
    edits.m_aSelection[0].State = 1;
    edits.m_aSelection[2].State = 1;
    edits.UpdateInspectorText(false);
    // Vertex 1 is 0.6 from the first selected vertex and 0.4 from the second. That offers 0.4 and
    // 0.6, and the larger one is kept; they are not summed.
    EXPECT_NEAR(edits.m_aSelection[1].Strength, 0.6f, 1e-5f);
    EXPECT_EQ(edits.m_nSelectedCount, 2u);
    // Only selected vertices count towards the centre, so the weighted vertex at 0.6 does not pull
    // it off 0.5.
    ExpectVectorNear(edits.m_vSelectionCenter, SVector3(0.5f, 0.0f, 0.0f));

    // True holds the spreading back, and it also clears the weight left by the call before.
    edits.UpdateInspectorText(true);
    EXPECT_EQ(edits.m_aSelection[1].Strength, 0.0f);
    edits.m_bSoftSelection = false;
    edits.UpdateInspectorText(false);
    EXPECT_EQ(edits.m_aSelection[1].Strength, 0.0f);
}

TEST(SNodeVertexEdits, FalloffDistanceIsInTrianglesWhileANodeIsAttached)
{
    SEditedNode fixture(4);
    SNodeVertexEdits& edits = fixture.Edits();
    // Every strip triangle has area 1.
    EXPECT_FLOAT_EQ(edits.m_fTriangleScale, 1.0f);
    // The stored distance is a multiple of the triangle scale, so dividing by the scale makes it
    // reach 1.5 units in the mesh.
    edits.m_fFalloffDistance = 1.5f / edits.m_fTriangleScale;
    edits.m_aSelection[0].State = 1;
    edits.UpdateInspectorText(false);
    // Vertex 1 lies √2 away, vertex 2 two units: only the first is inside 1.5.
    EXPECT_NEAR(edits.m_aSelection[1].Strength, 1.0f - std::sqrt(2.0f) / 1.5f, 1e-5f);
    EXPECT_EQ(edits.m_aSelection[2].Strength, 0.0f);
}

TEST(SNodeVertexEdits, SelectionTitlesFollowTheCount)
{
    SDetachedEdits fixture({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    SNodeVertexEdits& edits = fixture.edits;
    edits.UpdateInspectorText(false);
    EXPECT_EQ(edits.m_strSelectionTitle, QStringLiteral("No vertex selected"));
    EXPECT_EQ(edits.m_strSelectionDetails, QStringLiteral("Select a single vertex to see its values."));

    edits.m_aSelection[2].State = 1;
    edits.UpdateInspectorText(false);
    EXPECT_EQ(edits.m_strSelectionTitle, QStringLiteral("Vertex 2"));
    EXPECT_TRUE(edits.m_strSelectionDetails.startsWith(QStringLiteral("position: 0, 1, 0\n")));

    // Vertex 2 is still selected, so this makes two and the title no longer names a vertex.
    edits.m_aSelection[0].State = 1;
    edits.UpdateInspectorText(false);
    EXPECT_EQ(edits.m_strSelectionTitle, QStringLiteral("Multiple"));
    EXPECT_EQ(edits.m_strSelectionDetails, QStringLiteral("Select a single vertex to see its values."));
}

TEST(SNodeVertexEdits, InspectorTextListsTheVertexRecord)
{
    SDetachedEdits fixture({{0, 0, 0}, {1.5f, -2, 0.25f}, {0, 1, 0}});
    SMeshVertex& vertex = fixture.mesh.m_pVertices[1];
    vertex.m_afTexCoords[0] = 0.5f;
    vertex.m_afTexCoords[1] = 0.75f;
    // The fourth position component is what the text prints as "ao".
    vertex.m_fPositionW = 0.8f;
    vertex.m_uiColor = 0xff00ab12u;
    for (int i = 0; i < 12; ++i)
        vertex.m_sAttributes.m_afValues[i] = float(i);
    SNodeVertexEdits& edits = fixture.edits;
    edits.m_aSelection[1].State = 1;
    // Holding back the soft selection does not hold back the text, which is built either way.
    edits.UpdateInspectorText(true);
    // The whole text is compared, so the two spaces after "wind_beta:", the lower-case hex color
    // and the final line break are all part of what must stay.
    EXPECT_EQ(edits.m_strSelectionDetails.toStdString(), std::string("position: 1.5, -2, 0.25\n"
                                                                     "uv: 0.5, 0.75\n"
                                                                     "normal: 0, 0, 1\n"
                                                                     "binormal: 0, 1, 0\n"
                                                                     "tangent: 1, 0, 0\n"
                                                                     "ao: 0.8\n"
                                                                     "color: ff00ab12\n"
                                                                     "wind_alpha: 0, 1, 2, 3\n"
                                                                     "wind_beta:  4, 5, 6, 7\n"
                                                                     "wind_gamma: 8, 9, 10, 11\n"));
}

// The summary needs neither mesh nor node: count, centre, title and colors come from the selection
// records, while details and strengths are left as they are.
TEST(SNodeVertexEdits, SelectionSummaryWorksFromTheStoredRecords)
{
    SNodeVertexEdits edits(0, 0);
    edits.m_aSelection = std::vector<SVertexSelection>(3);
    edits.m_aSelection[0].Position = SVector3(2.0f, 0.0f, 0.0f);
    edits.m_aSelection[0].State = 1;
    edits.m_aSelection[1].Strength = 0.5f;
    edits.m_strSelectionDetails = QStringLiteral("kept");
    edits.UpdateSelectionSummary();
    EXPECT_EQ(edits.m_nSelectedCount, 1u);
    EXPECT_EQ(edits.m_vSelectionCenter, SVector3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(edits.m_strSelectionTitle, QStringLiteral("Vertex 0"));
    EXPECT_EQ(edits.m_strSelectionDetails, QStringLiteral("kept"));
    EXPECT_EQ(edits.m_aSelection[1].Strength, 0.5f);
    ASSERT_EQ(edits.m_aSelectionColors.size(), 3u);
    // Vertex 0 has no strength set, so its yellow comes from its state alone.
    EXPECT_EQ(edits.m_aSelectionColors[0], SVector3(1.0f, 1.0f, 0.0f));
    // Halfway between the two colors, as strength 0.5 asks for: 0.2 + 0.247 × 0.5 = 0.3235 in the
    // first component.
    ExpectVectorNear(edits.m_aSelectionColors[1], SVector3(0.3235f, 0.4165f, 0.5f));
    EXPECT_EQ(edits.m_aSelectionColors[2], SVector3(0.2f, 0.1f, 0.0f));
}

TEST(SNodeVertexEdits, MoveInspectorTextNeedsAMesh)
{
    SNodeVertexEdits edits(0, 0);
    edits.UpdateMoveInspectorText();
    EXPECT_EQ(edits.m_strSelectionTitle, QStringLiteral("Invalid selection"));
    EXPECT_EQ(edits.m_strSelectionDetails, QStringLiteral("Missing mesh"));

    SDetachedEdits fixture({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    fixture.edits.m_aSelection[1].State = 1;
    // This method trusts the stored count and does not recount, so the test has to set it by hand.
    fixture.edits.m_nSelectedCount = 1;
    fixture.edits.UpdateMoveInspectorText();
    EXPECT_TRUE(fixture.edits.m_strSelectionDetails.startsWith(QStringLiteral("position: 1, 0, 0\n")));
    // One vertex is still marked, yet a count of 2 is enough for "Multiple".
    fixture.edits.m_nSelectedCount = 2;
    fixture.edits.UpdateMoveInspectorText();
    EXPECT_EQ(fixture.edits.m_strSelectionTitle, QStringLiteral("Multiple"));
    EXPECT_EQ(fixture.edits.m_strSelectionDetails, QStringLiteral("Select a single vertex to see its values."));
}

// With nothing selected the call must leave no trace, neither a placed pivot nor an undo entry.
TEST(SNodeVertexEdits, PivotGoesToTheSelectionAndRecordsTheMove)
{
    CUndoRecordingApp app;
    SEditedNode fixture(4);
    SNodeVertexEdits& edits = fixture.Edits();
    CTestDisplayObject helper;
    helper.CreateTransformProperties(true, true, false);

    edits.SetPivotFromSelection(&helper);
    EXPECT_FALSE(edits.m_bPivotPlaced);
    EXPECT_TRUE(app.m_astrLabels.empty());

    edits.m_aSelection[1].State = 1;
    edits.m_aSelection[2].State = 1;
    // No inspector update has run since the states were set, so the call has to work out the
    // centre from them itself.
    edits.SetPivotFromSelection(&helper);
    EXPECT_TRUE(edits.m_bPivotPlaced);
    EXPECT_FALSE(edits.m_bIgnoreHelper);
    // The mean of vertex 1 at (1, 1, 0) and vertex 2 at (2, 0, 0).
    ExpectVectorNear(helper.GetTranslation(), SVector3(1.5f, 0.5f, 0.0f));
    EXPECT_EQ(helper.GetRotation().m_fAngle, 0.0f);
    ASSERT_EQ(app.m_astrLabels.size(), 1u);
    EXPECT_EQ(app.m_astrLabels[0], QStringLiteral("Vertex move"));
    // The undo entry is recorded against the node that carries the edits, not against the helper
    // that was moved.
    EXPECT_EQ(app.m_apObjects[0], &fixture.node);
}
