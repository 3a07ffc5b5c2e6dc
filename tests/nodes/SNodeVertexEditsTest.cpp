#include "nodes/SNodeVertexEdits.h"

#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeTypes.h"
#include "tests/nodes/VertexEditsFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A test node that calls itself a branch.
class CBranchLikeTestNode : public CTestNode
{
public:
    SGUID GetClassId() const override { return GetNodeTypeIdentity(NODE_TYPE_BRANCH).m_classId; }
};

// Generator and node whose GUIDs rig records can name.
struct SRigTarget
{
    SRigTarget() : generator(nullptr, &templateNode)
    {
        // Settled before any node joins, so that no first update rebuilds the node list.
        generator.Refresh();
        generator.AddNode(&branch);
        branch.SetGenerator(&generator);
    }
    ~SRigTarget() { branch.SetGenerator(nullptr); }

    CTestNode templateNode;
    CGenerator generator;
    CBranchLikeTestNode branch;
};

} // namespace

TEST(SNodeVertexEdits, ConstructionGivesAnEmptyRecord)
{
    SNodeVertexEdits edits(2, 3);
    EXPECT_EQ(edits.m_nSkin, 2);
    EXPECT_EQ(edits.m_nLod, 3);
    EXPECT_EQ(edits.m_pNode, nullptr);
    EXPECT_EQ(edits.m_pMesh, nullptr);
    EXPECT_EQ(edits.m_pSourceLods, nullptr);
    EXPECT_EQ(edits.m_nSourceLod, -1);
    EXPECT_TRUE(edits.m_aSelection.empty());
    EXPECT_TRUE(edits.VertexMoves.empty());
    EXPECT_TRUE(edits.CustomVerts.empty());
    EXPECT_EQ(edits.m_vPendingTranslation, SVector3());
    EXPECT_EQ(edits.m_vPendingRotation, SAxisAngle());
    EXPECT_EQ(edits.m_nSelectedCount, 0u);
    EXPECT_EQ(edits.m_uiLastCount, 0u);
    EXPECT_FALSE(edits.m_bIgnoreHelper);
    EXPECT_FALSE(edits.m_bPivotPlaced);
    EXPECT_TRUE(edits.m_bSoftSelection);
    EXPECT_FALSE(edits.m_bIgnoreBackfaces);
    EXPECT_TRUE(edits.m_bFlow);
    EXPECT_FALSE(edits.m_bModified);
    EXPECT_EQ(edits.m_fTriangleScale, 1.0f);
    EXPECT_EQ(edits.m_fFalloffDistance, 1.0f);
    EXPECT_EQ(edits.m_eFalloff, 1);
}

TEST(SNodeVertexEdits, SelectAllAndClearSelectionLeaveTheEditsAlone)
{
    SEditedNode fixture(4);
    SNodeVertexEdits& edits = fixture.Edits();
    edits.VertexMoves[1] = SVector3(1.0f, 0.0f, 0.0f);
    edits.Deleted[2] = 1;
    edits.SelectAll();
    EXPECT_EQ(edits.m_nSelectedCount, 4u);
    EXPECT_EQ(edits.m_strSelectionTitle, QStringLiteral("Multiple"));
    for (const SVertexSelection& selection : edits.m_aSelection)
    {
        EXPECT_EQ(selection.State, 1);
        EXPECT_EQ(selection.Strength, 0.0f);
    }
    edits.m_aSelection[3].Strength = 0.5f;
    edits.ClearSelection();
    EXPECT_EQ(edits.m_nSelectedCount, 0u);
    EXPECT_EQ(edits.m_strSelectionTitle, QStringLiteral("No vertex selected"));
    for (const SVertexSelection& selection : edits.m_aSelection)
    {
        EXPECT_EQ(selection.State, 0);
        EXPECT_EQ(selection.Strength, 0.0f);
    }
    EXPECT_EQ(edits.VertexMoves[1], SVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(edits.Deleted[2], 1);
}

TEST(SNodeVertexEdits, HitTriangleSelectsTheFirstCornerInsideTheRadius)
{
    struct SCase
    {
        const char* m_szName;
        SVector3 m_vecPoint;
        int m_nFirstIndex;
        float m_fRadius;
        int m_nSelected; // -1: none
    };
    // Triangle 1 of the strip has the corners 1 (1, 1, 0), 2 (2, 0, 0) and 3 (3, 1, 0).
    const SCase aCases[] = {
        {"second corner", {2.0f, 0.1f, 0.0f}, 3, 0.5f, 2},
        {"first corner wins", {1.5f, 0.5f, 0.0f}, 3, 1.0f, 1},
        {"distance equal to the radius misses", {2.0f, 0.5f, 0.0f}, 3, 0.5f, -1},
        {"far away", {10.0f, 0.0f, 0.0f}, 3, 1.0f, -1},
        {"index beyond the list", {2.0f, 0.0f, 0.0f}, 7, 1.0f, -1},
        {"negative index", {0.0f, 0.0f, 0.0f}, -3, 1.0f, -1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SEditedNode fixture(5);
        SNodeVertexEdits& edits = fixture.Edits();
        EXPECT_EQ(edits.HitTriangle(c.m_vecPoint, c.m_nFirstIndex, c.m_fRadius), c.m_nSelected >= 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(edits.m_aSelection[size_t(i)].State, i == c.m_nSelected ? 1 : 0) << i;
        EXPECT_EQ(edits.m_nSelectedCount, c.m_nSelected >= 0 ? 1u : 0u);
    }
    SNodeVertexEdits detached(0, 0);
    EXPECT_FALSE(detached.HitTriangle(SVector3(), 0, 10.0f));
}

TEST(SNodeVertexEdits, BrushSelectsInsideTheRadiusAndCanSkipBackfaces)
{
    SEditedNode fixture(5);
    SNodeVertexEdits& edits = fixture.Edits();
    fixture.node.m_mesh.m_pVertices[1].m_vecNormal = SVector3(0.0f, 0.0f, -1.0f);
    edits.m_aSelection[2].Strength = 0.25f;
    // Vertices 0, 1 and 2 lie exactly 1 away from (1, 0, 0).
    edits.BrushSelect(SVector3(1.0f, 0.0f, 0.0f), SVector3(0.0f, 0.0f, -1.0f), 1.5f, false);
    EXPECT_EQ(edits.m_aSelection[0].State, 1);
    EXPECT_EQ(edits.m_aSelection[1].State, 1);
    EXPECT_EQ(edits.m_aSelection[2].State, 1);
    EXPECT_EQ(edits.m_aSelection[3].State, 0);
    EXPECT_TRUE(edits.m_bModified);

    edits.BrushSelect(SVector3(1.0f, 0.0f, 0.0f), SVector3(0.0f, 0.0f, -1.0f), 1.0f, true);
    EXPECT_EQ(edits.m_aSelection[0].State, 0);
    EXPECT_EQ(edits.m_aSelection[1].State, 0);
    EXPECT_EQ(edits.m_aSelection[2].State, 0);

    // Looking down -Z, vertex 1 faces away and is skipped.
    edits.SetIgnore(true);
    edits.BrushSelect(SVector3(1.0f, 0.0f, 0.0f), SVector3(0.0f, 0.0f, -1.0f), 1.5f, false);
    EXPECT_EQ(edits.m_aSelection[0].State, 1);
    EXPECT_EQ(edits.m_aSelection[1].State, 0);

    // A selection that does not fit the mesh is left alone.
    edits.m_aSelection.resize(4);
    edits.BrushSelect(SVector3(3.0f, 1.0f, 0.0f), SVector3(0.0f, 0.0f, -1.0f), 0.5f, false);
    EXPECT_EQ(edits.m_aSelection[3].State, 0);
}

TEST(SNodeVertexEdits, SelectByColorMatchesTheSquaredLength)
{
    SEditedNode fixture(4);
    SNodeVertexEdits::SourceLodList aLods(1);
    aLods[0].Vertices.resize(4);
    aLods[0].Vertices[0].Color = SVector3(1.0f, 0.0f, 0.0f);
    aLods[0].Vertices[1].Color = SVector3(0.0f, 0.0f, 1.0f); // another colour of the same length
    aLods[0].Vertices[2].Color = SVector3(0.5f, 0.5f, 0.0f);
    aLods[0].Vertices[3].Color = SVector3(1.0f, 0.0f, 0.0f);
    SNodeVertexEdits& edits = fixture.Edits();
    EXPECT_FALSE(ApplyNodeEdits(edits, fixture.node, &fixture.node.m_mesh, 0, 0, &aLods, 0));

    // Nothing selected: nothing to match.
    edits.SelectByColor();
    EXPECT_EQ(edits.m_nSelectedCount, 0u);

    edits.m_aSelection[0].State = 1;
    edits.m_nSelectedCount = 1;
    edits.SelectByColor();
    EXPECT_EQ(edits.m_aSelection[1].State, 1);
    EXPECT_EQ(edits.m_aSelection[2].State, 0);
    EXPECT_EQ(edits.m_aSelection[3].State, 1);
    EXPECT_EQ(edits.m_nSelectedCount, 3u);

    // A source level of another size is not used.
    edits.ClearSelection();
    edits.m_aSelection[2].State = 1;
    edits.m_nSelectedCount = 1;
    aLods[0].Vertices.resize(3);
    edits.SelectByColor();
    EXPECT_EQ(edits.m_aSelection[0].State, 0);
    edits.m_nSourceLod = 1;
    edits.SelectByColor();
    EXPECT_EQ(edits.m_aSelection[0].State, 0);
}

TEST(SNodeVertexEdits, DeleteSelectedMarksAndDeselects)
{
    SEditedNode fixture(4);
    SNodeVertexEdits& edits = fixture.Edits();
    edits.Deleted.clear();
    edits.m_aSelection[1].State = 1;
    edits.m_aSelection[1].Strength = 1.0f;
    edits.m_aSelection[3].State = 1;
    edits.DeleteSelected();
    EXPECT_EQ(edits.Deleted, (std::vector<std::uint8_t>{0, 1, 0, 1}));
    EXPECT_EQ(edits.m_aSelection[1].State, 0);
    EXPECT_EQ(edits.m_aSelection[1].Strength, 0.0f);
    EXPECT_EQ(edits.m_nSelectedCount, 0u);
    // Deletions are saved with the record.
    EXPECT_TRUE(edits.m_bModified);
    EXPECT_TRUE(edits.IsDeleted(3));
    EXPECT_FALSE(edits.IsDeleted(2));
    EXPECT_FALSE(edits.IsDeleted(4));
    EXPECT_FALSE(edits.IsDeleted(-1));
}

TEST(SNodeVertexEdits, RemovingEditsClearsMovesAndRotations)
{
    SEditedNode fixture(3);
    SNodeVertexEdits& edits = fixture.Edits();
    for (size_t i = 0; i < 3; ++i)
    {
        edits.VertexMoves[i] = SVector3(1.0f, 1.0f, 1.0f);
        edits.VertexRotates[i].RotateZ(10.0f);
    }
    edits.m_aSelection[1].State = 1;
    edits.m_aSelection[1].Strength = 1.0f;
    edits.RemoveSelected();
    EXPECT_EQ(edits.VertexMoves[1], SVector3());
    EXPECT_EQ(edits.VertexRotates[1], SMatrix3x3());
    EXPECT_EQ(edits.m_aSelection[1].Strength, 0.0f);
    EXPECT_EQ(edits.m_aSelection[1].State, 1);
    EXPECT_EQ(edits.VertexMoves[0], SVector3(1.0f, 1.0f, 1.0f));

    edits.m_vPendingTranslation = SVector3(1.0f, 0.0f, 0.0f);
    edits.m_vPendingRotation = SAxisAngle(0.0f, 0.0f, 1.0f, 5.0f);
    edits.RemoveAll();
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(edits.VertexMoves[i], SVector3());
        EXPECT_EQ(edits.VertexRotates[i], SMatrix3x3());
    }
    EXPECT_EQ(edits.m_vPendingTranslation, SVector3());
    EXPECT_EQ(edits.m_vPendingRotation, SAxisAngle());
}

TEST(SNodeVertexEdits, CustomVerticesNeedAMesh)
{
    SNodeVertexEdits detached(0, 0);
    detached.AddCustomVertex(0.5f, 0.5f);
    EXPECT_TRUE(detached.CustomVerts.empty());
    EXPECT_FALSE(detached.m_bModified);

    SEditedNode fixture(3);
    SNodeVertexEdits& edits = fixture.Edits();
    edits.AddCustomVertex(0.25f, 0.75f);
    ASSERT_EQ(edits.CustomVerts.size(), 1u);
    EXPECT_EQ(edits.CustomVerts[0][0], 0.25f);
    EXPECT_EQ(edits.CustomVerts[0][1], 0.75f);
    EXPECT_TRUE(edits.m_bModified);
}

TEST(SNodeVertexEdits, CustomVerticesReachTheSkinBuilder)
{
    SNodeVertexEdits edits(0, 0);
    edits.m_uiLastCount = 2;
    edits.CustomVerts = {{0.5f, 0.25f}, {0.75f, 0.5f}, {0.25f, 0.9f}, {0.1f, 0.2f}};
    // Base vertices 0 and 1, then custom vertices 2 to 5: the second custom vertex is deleted.
    edits.Deleted = {1, 0, 0, 1};
    std::vector<double> adOutput;
    edits.AppendFeaturePoints(adOutput, 2.0, 0.8);
    // The third lies beyond the v limit; the deleted one repeats the first pair.
    EXPECT_EQ(adOutput, (std::vector<double>{1.0, 0.25, 1.0, 0.25, 0.2f, 0.2f}));

    // A deleted vertex with nothing before it adds nothing.
    edits.Deleted = {0, 0, 1};
    adOutput.clear();
    edits.AppendFeaturePoints(adOutput, 1.0, 1.0);
    EXPECT_EQ(adOutput, (std::vector<double>{0.75f, 0.5f, 0.25f, 0.9f, 0.1f, 0.2f}));
}

TEST(SNodeVertexEdits, StationaryAndForgottenVerticesFollowTheSoftSelection)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bSoft;
        std::vector<std::int32_t> m_anActions;
    };
    const SCase aCases[] = {{"soft", true, {1, 1, 0}}, {"hard", false, {1, 0, 0}}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SEditedNode fixture(3);
        SNodeVertexEdits& edits = fixture.Edits();
        edits.m_bSoftSelection = c.m_bSoft;
        edits.m_aSelection[0].State = 1;
        edits.m_aSelection[1].Strength = 0.5f;
        edits.RigRecs[2].Action = SVertexRigRecord::ACTION_ASSIGNED;
        edits.MakeStationary();
        EXPECT_TRUE(edits.m_bModified);
        EXPECT_EQ(edits.RigRecs[0].Action, c.m_anActions[0]);
        EXPECT_EQ(edits.RigRecs[1].Action, c.m_anActions[1]);
        EXPECT_EQ(edits.RigRecs[2].Action, SVertexRigRecord::ACTION_ASSIGNED);
        edits.RigRecs[0].Strength = 0.75f;
        edits.ForgetSpine();
        EXPECT_EQ(edits.RigRecs[0].Action, 0);
        EXPECT_EQ(edits.RigRecs[0].Strength, 0.75f);
        EXPECT_EQ(edits.RigRecs[2].Action, SVertexRigRecord::ACTION_ASSIGNED);
    }
}

TEST(SNodeVertexEdits, TransferRiggingAssignsTheNodeBySelectionStrength)
{
    SRigTarget target;
    SEditedNode fixture(4);
    SNodeVertexEdits& edits = fixture.Edits();
    edits.m_aSelection[0].State = 1;
    edits.m_aSelection[0].Strength = 0.6f;
    edits.m_aSelection[1].State = 1;
    edits.m_aSelection[2].Strength = 0.3f;
    edits.TransferRigging(&target.branch);
    const SGUID generatorGuid = target.generator.GetGUID();
    const SGUID nodeGuid = target.branch.GetGUID();
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(edits.RigRecs[i].Action, SVertexRigRecord::ACTION_ASSIGNED);
        EXPECT_EQ(edits.RigRecs[i].GeneratorGuid, generatorGuid);
        EXPECT_EQ(edits.RigRecs[i].NodeGuid, nodeGuid);
    }
    // A selected vertex with a soft weight takes that weight, not 1.
    EXPECT_EQ(edits.RigRecs[0].Strength, 0.6f);
    EXPECT_EQ(edits.RigRecs[1].Strength, 1.0f);
    EXPECT_EQ(edits.RigRecs[2].Strength, 0.3f);
    EXPECT_EQ(edits.RigRecs[3].Action, 0);
    EXPECT_TRUE(edits.m_bModified);

    // Selecting for the spine finds exactly the vertices rigged to it.
    edits.RigRecs[3] = {generatorGuid, SGUID(), 1.0f, SVertexRigRecord::ACTION_ASSIGNED};
    edits.SelectForSpine(&target.branch);
    EXPECT_EQ(edits.m_nSelectedCount, 3u);
    EXPECT_EQ(edits.m_aSelection[3].State, 0);
}

TEST(SNodeVertexEdits, RigRecordsCopyAndReset)
{
    SNodeVertexEdits source(0, 0);
    source.RigRecs.resize(2);
    source.RigRecs[1] = {SGUID(), SGUID(), 0.5f, SVertexRigRecord::ACTION_STATIONARY};
    SNodeVertexEdits edits(0, 0);
    edits.RigRecs.resize(3);
    edits.m_aSelection.resize(3);
    edits.CopyRigRecord(source, 2, 1);
    EXPECT_EQ(edits.RigRecs[2].Action, SVertexRigRecord::ACTION_STATIONARY);
    edits.CopyRigRecord(source, 3, 1);
    edits.CopyRigRecord(source, 0, 2);
    edits.CopyRigRecord(source, -1, 0);
    EXPECT_EQ(edits.RigRecs[0].Action, 0);
    ASSERT_NE(edits.GetRigRecord(2), nullptr);
    EXPECT_EQ(edits.GetRigRecord(2)->Strength, 0.5f);
    EXPECT_EQ(edits.GetRigRecord(3), nullptr);
    EXPECT_EQ(edits.GetRigRecord(-1), nullptr);

    edits.CopyRigRecords(source);
    EXPECT_EQ(edits.RigRecs.size(), 2u);
    edits.CopyRigRecords(edits);
    EXPECT_EQ(edits.RigRecs.size(), 2u);

    edits.ResetRigRecords();
    ASSERT_EQ(edits.RigRecs.size(), 3u);
    for (const SVertexRigRecord& rig : edits.RigRecs)
    {
        EXPECT_EQ(rig.Strength, 0.0f);
        EXPECT_EQ(rig.Action, 0);
    }
}

TEST(SNodeVertexEdits, RigTargetsAreTheBranchNodesTheRecordsName)
{
    SRigTarget target;
    CTestNode other;
    target.generator.AddNode(&other);
    other.SetGenerator(&target.generator);
    SNodeVertexEdits edits(0, 0);
    edits.RigRecs.resize(4);
    edits.RigRecs[0] = {target.generator.GetGUID(), target.branch.GetGUID(), 1.0f, SVertexRigRecord::ACTION_ASSIGNED};
    // Not a branch, not assigned, an unknown generator.
    edits.RigRecs[1] = {target.generator.GetGUID(), other.GetGUID(), 1.0f, SVertexRigRecord::ACTION_ASSIGNED};
    edits.RigRecs[2] = {target.generator.GetGUID(), target.branch.GetGUID(), 1.0f, SVertexRigRecord::ACTION_STATIONARY};
    SGUID unknown;
    unknown.m_nData1 = 77;
    edits.RigRecs[3] = {unknown, target.branch.GetGUID(), 1.0f, SVertexRigRecord::ACTION_ASSIGNED};

    edits.CollectRigGuids({nullptr, &other});
    ASSERT_EQ(edits.m_mapRigTargets.size(), 1u);
    EXPECT_EQ(edits.FindByGuid(target.branch.GetGUID()), &target.branch);
    EXPECT_EQ(edits.FindByGuid(other.GetGUID()), nullptr);

    edits.CollectRigGuids({});
    EXPECT_TRUE(edits.m_mapRigTargets.empty());
    other.SetGenerator(nullptr);
}

TEST(SNodeVertexEdits, SettingsRefreshTheSelectionAndMarkTheRecord)
{
    SEditedNode fixture(3);
    SNodeVertexEdits& edits = fixture.Edits();
    edits.m_aSelection[0].State = 1;
    edits.SetFalloffStyle(4);
    EXPECT_EQ(edits.m_eFalloff, 4);
    EXPECT_TRUE(edits.m_bModified);
    EXPECT_EQ(edits.m_aSelection[0].Strength, 1.0f);
    edits.SetFalloffDistance(3.0f);
    EXPECT_EQ(edits.m_fFalloffDistance, 3.0f);
    EXPECT_EQ(edits.m_aSelection[1].Strength, 1.0f);
    edits.SetSoftSelection(false);
    EXPECT_FALSE(edits.m_bSoftSelection);
    EXPECT_EQ(edits.m_aSelection[1].Strength, 0.0f);
    edits.m_bModified = false;
    edits.SetFlow(false);
    EXPECT_FALSE(edits.m_bFlow);
    EXPECT_TRUE(edits.m_bModified);
    edits.m_bModified = false;
    edits.SetIgnore(true);
    EXPECT_TRUE(edits.m_bIgnoreBackfaces);
    EXPECT_TRUE(edits.m_bModified);
}

TEST(SNodeVertexEdits, PendingTransformIsStoredUnlessTheHelperIsIgnored)
{
    SEditedNode fixture(3);
    SNodeVertexEdits& edits = fixture.Edits();
    edits.m_aSelection[1].State = 1;
    edits.m_nSelectedCount = 1;
    fixture.node.SetState(CNode::NS_STRUCTURE_DIRTY, false);
    edits.m_bIgnoreHelper = true;
    edits.SetPendingTransform(SVector3(1.0f, 0.0f, 0.0f), SVector3(0.0f, 0.0f, 1.0f), 30.0f);
    EXPECT_EQ(edits.m_vPendingTranslation, SVector3());
    EXPECT_FALSE(edits.m_bModified);
    EXPECT_FALSE(fixture.node.TestState(CNode::NS_STRUCTURE_DIRTY));

    edits.m_bIgnoreHelper = false;
    edits.SetPendingTransform(SVector3(1.0f, 0.0f, 0.0f), SVector3(0.0f, 0.0f, 1.0f), 30.0f);
    EXPECT_EQ(edits.m_vPendingTranslation, SVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(edits.m_vPendingRotation, SAxisAngle(0.0f, 0.0f, 1.0f, 30.0f));
    EXPECT_TRUE(edits.m_bModified);
    EXPECT_TRUE(fixture.node.TestState(CNode::NS_STRUCTURE_DIRTY));
    EXPECT_TRUE(edits.m_strSelectionDetails.startsWith(QStringLiteral("position: 1, 1, 0\n")));
}

TEST(SNodeVertexEdits, CommitMoveRecordsAnUndoStepForTheNode)
{
    CUndoRecordingApp app;
    SNodeVertexEdits detached(0, 0);
    detached.CommitMove();
    EXPECT_TRUE(app.m_astrLabels.empty());
    SEditedNode fixture(3);
    fixture.Edits().CommitMove();
    ASSERT_EQ(app.m_astrLabels.size(), 1u);
    EXPECT_EQ(app.m_astrLabels[0], QStringLiteral("Vertex move"));
    EXPECT_EQ(app.m_apObjects[0], &fixture.node);
}
