/*
 * Takes a placed and built leaf through what happens to it afterwards: export batches, collision
 * moves, instance and level lists, toolbar groups, parameter resets and manipulator handles.
 * Output is caught by a recording sink, by containers the leaf appends to, or by small application
 * classes that override one call. Several cases change the leaf after PlaceAndBuild on purpose, so
 * that a valid mesh exists and the later change alone explains the result.
 */
#include "nodes/leaf/CLeafNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SManipulatorHandleList.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/leaf/LegacyLeafTestNodes.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using LegacyLeafTests::SLegacyLeafRig;
using R = CLeafNode;

TEST(CLeafNodeExport, CardBatchCarriesTheLeafAndItsPlacement)
{
    SLegacyLeafRig rig;
    rig.leaf.SetInt(R::R_WIND_GROUP, 1);
    rig.leaf.SetInt(R::R_LEAVES_TYPE, 6);
    rig.leaf.SetFloat(R::R_LIGHTMAP_WEIGHT, 0.5f);
    rig.PlaceAndBuild();

    CRecordingExportSink sink;
    rig.leaf.AddGeometryBatches(sink);
    ASSERT_EQ(sink.m_aBatches.size(), 1u);
    const SGeometryBatch& batch = sink.m_aBatches[0];
    EXPECT_EQ(batch.m_pNode, &rig.leaf);
    EXPECT_EQ(batch.m_eGeometryType, SGeometryBatch::CameraFacingLeaves);
    EXPECT_TRUE(batch.m_bWindLeaf2);
    // The leaf type is passed on as the material id, and wind group 1 is what sets the second wind
    // flag above.
    EXPECT_EQ(batch.m_nMaterialId, 6);
    EXPECT_FLOAT_EQ(batch.m_fLightmapScale, 0.5f);
    EXPECT_EQ(batch.m_vecPosition, rig.leaf.GetLeafPosition());
    // The batch scale is the leaf's built width, and its position is the leaf position and not a
    // corner of the card.
    EXPECT_FLOAT_EQ(batch.m_fScale, rig.leaf.GetLeafWidth());
    EXPECT_NEAR(batch.m_fRotationAngle, 180.0f, 1e-3f);
    ASSERT_NE(batch.m_pMesh, nullptr);
    EXPECT_EQ(batch.m_pMesh->m_uiNumVertices, 4u);
    EXPECT_EQ(batch.m_pMesh->m_uiNumIndices, 6u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const SMeshVertex& v = batch.m_pMesh->m_pVertices[i];
        // The four corners carry the same anchor, the leaf position, with no tolerance allowed.
        ExpectVectorNear(SVector3(v.m_afAnchor[0], v.m_afAnchor[1], v.m_afAnchor[2]), rig.leaf.GetLeafPosition(), 0.0f);
        EXPECT_EQ(batch.m_pMesh->m_pVertexExtras[i].m_nBoneId, 0);
    }
}

TEST(CLeafNodeExport, NothingIsExportedWithoutALevelOrAMesh)
{
    struct SCase
    {
        const char* m_szName;
        int m_nLod;
        bool m_bDrop;
        bool m_bDelete;
    };
    // Three separate reasons stop an export: level 1 is asked of a leaf that has level 0 alone,
    // the record is dropped, or the node is marked deleted.
    const SCase aCases[] = {
        {"a level the leaf does not have", 1, false, false},
        {"a dropped leaf", 0, true, false},
        {"a deleted leaf", 0, false, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SLegacyLeafRig rig;
        if (c.m_bDrop)
            rig.leaf.SetEditCode(R::R_LOD_KEEP_OVERRIDE, 2);
        rig.PlaceAndBuild();
        // Record 0 is rebuilt by hand at 1.0, where override 2 drops the leaf, so the case does
        // not depend on the level the rig builds at.
        if (c.m_bDrop)
        {
            SVector3 n(1.0f, 0.0f, 0.0f);
            rig.leaf.BuildCardMesh(rig.leaf.m_aLodMeshes[0], 1.0f, n, SVector3(0, 0, 1), SVector3(0, 1, 0));
        }
        // The deleted mark is set after the build, so the leaf still has its mesh and the mark
        // alone must keep it out.
        if (c.m_bDelete)
            rig.leaf.SetState(CNode::NS_DELETED, true);
        CRecordingExportSink sink;
        sink.m_options.m_nCurrentLod = c.m_nLod;
        rig.leaf.AddGeometryBatches(sink);
        EXPECT_TRUE(sink.m_aBatches.empty());
    }
}

TEST(CLeafNodeExport, CollisionMovesSpareWeldedAndEditedLeaves)
{
    SLegacyLeafRig moved;
    moved.PlaceAndBuild();
    const SVector3 vecPlaced = moved.leaf.GetLeafPosition();
    moved.leaf.ApplyCollisionPosition(SVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(moved.leaf.GetLeafPosition(), SVector3(1.0f, 2.0f, 3.0f));
    // The offset is the new position minus the placed one, which is why the placed position is
    // saved before the move.
    ExpectVectorNear(moved.leaf.GetCollisionOffset(), SVector3(1.0f, 2.0f, 3.0f) - vecPlaced, 1e-6f);
    // The mesh anchor has to follow the leaf, or the built mesh would stay tied to the old place.
    EXPECT_EQ(moved.leaf.GetLodRecords()[0].m_pMesh->m_vAnchor, SVector3(1.0f, 2.0f, 3.0f));

    SLegacyLeafRig edited;
    // An edit to the size, not to the position, is already enough to hold the leaf where it is.
    edited.leaf.SetEditOffset(R::R_LEAVES_SIZE, 1.0f);
    edited.PlaceAndBuild();
    const SVector3 vecEdited = edited.leaf.GetLeafPosition();
    edited.leaf.ApplyCollisionPosition(SVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(edited.leaf.GetLeafPosition(), vecEdited);

    SLegacyLeafRig welded;
    welded.PlaceAndBuild();
    // The welded bit is set after placement, so the collision move is the first step to see it.
    welded.leaf.m_uLeafState |= R::LS_WELDED;
    const SVector3 vecWelded = welded.leaf.GetLeafPosition();
    welded.leaf.ApplyCollisionPosition(SVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(welded.leaf.GetLeafPosition(), vecWelded);
}

TEST(CLeafNodeExport, CollisionMoveToTheOriginIsNudgedAndRestoreUndoesIt)
{
    SLegacyLeafRig rig;
    rig.PlaceAndBuild();
    rig.leaf.ApplyCollisionPosition(SVector3());
    // A move to the exact origin ends 0.0001 above it, so the stored position is not the zero
    // vector.
    EXPECT_EQ(rig.leaf.GetLeafPosition(), SVector3(0.0f, 0.0f, 0.0001f));

    rig.leaf.RestoreLeafPosition();
    // Restoring goes back to the placed position and clears the offset too, so a later move starts
    // from a clean state.
    EXPECT_EQ(rig.leaf.GetLeafPosition(), rig.leaf.GetPlacedPosition());
    EXPECT_EQ(rig.leaf.GetCollisionOffset(), SVector3());
}

TEST(CLeafNodeExport, CollisionSphereIsAThirdOfTheWidthOrTheMeshSphere)
{
    SLegacyLeafRig rig;
    rig.leaf.SetFloat(R::R_LEAVES_SIZE, 3.0f);
    rig.PlaceAndBuild();
    // Lifting the leaf by 1 separates its current position from its placed one, so the checks can
    // tell which of them was used as the centre.
    rig.leaf.ApplyCollisionPosition(rig.leaf.GetLeafPosition() + SVector3(0.0f, 0.0f, 1.0f));
    SVector3 vecCentre;
    float fRadius = 0.0f;
    rig.leaf.GetCollisionSphere(vecCentre, fRadius, false, false);
    // Without the mesh sphere the radius is a third of the width: 3 / 3 = 1.
    EXPECT_FLOAT_EQ(fRadius, 1.0f);
    EXPECT_EQ(vecCentre, rig.leaf.GetLeafPosition());
    // The first flag swaps the centre to the placed position. The second, used below, takes the
    // sphere from the mesh instead.
    rig.leaf.GetCollisionSphere(vecCentre, fRadius, true, false);
    EXPECT_EQ(vecCentre, rig.leaf.GetPlacedPosition());
    rig.leaf.GetCollisionSphere(vecCentre, fRadius, false, true);
    // The card is 3 by 3: its corners lie half a diagonal from its centre.
    EXPECT_NEAR(fRadius, 1.5f * std::sqrt(2.0f), 1e-5f);

    LegacyLeafTests::CTestLegacyLeaf bare;
    // With no mesh, both outputs are still written, replacing the values left over from the
    // previous call.
    bare.GetCollisionSphere(vecCentre, fRadius, false, true);
    EXPECT_EQ(vecCentre, SVector3());
    EXPECT_EQ(fRadius, 0.0f);
}

TEST(CLeafNodeExport, InstancesAreListedUnderTheGeneratorName)
{
    SLegacyLeafRig rig;
    rig.PlaceAndBuild();
    std::map<QString, std::vector<CLeafNode::SInstance>> mapInstances;
    rig.leaf.CollectInstances(mapInstances);
    // Collecting twice adds a second instance under the same key, because the list is appended to
    // and duplicates are kept.
    rig.leaf.CollectInstances(mapInstances);
    ASSERT_EQ(mapInstances.size(), 1u);
    const std::vector<CLeafNode::SInstance>& aList = mapInstances.begin()->second;
    ASSERT_EQ(aList.size(), 2u);
    EXPECT_EQ(aList[0].m_matFrame, rig.leaf.m_matStartFrame);
    EXPECT_GT(aList[0].m_fRadius, 0.0f);
}

TEST(CLeafNodeExport, LodPartsSkipDroppedAndMissingLevels)
{
    SLegacyLeafRig rig;
    rig.PlaceAndBuild();
    std::vector<SSkinMesh*> apParts;
    rig.leaf.CollectLodParts(0, apParts);
    // Level 3 does not exist on this leaf, and asking for it adds nothing.
    rig.leaf.CollectLodParts(3, apParts);
    ASSERT_EQ(apParts.size(), 1u);
    // The list holds bare pointers to meshes that the leaf's records own, so it must not outlive
    // the leaf.
    EXPECT_EQ(apParts[0], rig.leaf.GetLodRecords()[0].m_pMesh.get());
    rig.leaf.SetCulled(true);
    rig.leaf.CollectLodParts(0, apParts);
    // The count stays at 1 because a culled leaf adds nothing and the call does not clear what is
    // already there.
    EXPECT_EQ(apParts.size(), 1u);
}

TEST(CLeafNodeExport, ToolbarOffersTheGenerationGroupOnlyOutsideNodeEditing)
{
    struct CModeApp : CCaptureConsoleApp
    {
        int GetManipulatorMode() override { return m_nMode; }
        int m_nMode = 0;
    };
    for (const int nMode : {0, 1, 2})
    {
        // The application object is created before the leaf and is not passed to it; its existence
        // is enough for the leaf to read the mode.
        CModeApp app;
        app.m_nMode = nMode;
        CLeafNode leaf;
        std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups;
        leaf.BuildToolbarGroups(aGroups, nullptr);
        // Mode 0 puts one more group in front, giving seven instead of six; the last group is the
        // same in the three modes.
        ASSERT_EQ(aGroups.size(), nMode == 0 ? 7u : 6u);
        EXPECT_EQ(aGroups.front().m_strLabel, nMode == 0 ? QStringLiteral("Gen") : QStringLiteral("Placement"));
        EXPECT_EQ(aGroups.back().m_strPattern, QStringLiteral("Wind|Growth|Season"));
    }
}

TEST(CLeafNodeExport, LightmapResetRecordsUndoOnlyForAnEditedWeight)
{
    struct CUndoApp : CCaptureConsoleApp
    {
        void AddUndo(ZelBase* /*pObject*/, const QString& strLabel, bool /*bCreated*/) override
        {
            m_astrLabels.push_back(strLabel);
        }
        std::vector<QString> m_astrLabels;
    };
    for (const bool bEdited : {false, true})
    {
        CUndoApp app;
        LegacyLeafTests::CTestLegacyLeaf leaf;
        if (bEdited)
            leaf.SetEditOffset(R::R_LIGHTMAP_WEIGHT, 0.5f);
        leaf.ResetLightmapScalars();
        // An unedited weight must leave no undo step, while an edited one leaves exactly one. Both
        // end up unedited.
        EXPECT_EQ(app.m_astrLabels, bEdited ? std::vector<QString>{QStringLiteral("reset lightmap scalars")}
                                            : std::vector<QString>{});
        EXPECT_TRUE(leaf.GetParameters()[R::R_LIGHTMAP_WEIGHT].IsUnedited());
    }
}

TEST(CLeafNodeExport, WindResetDropsTheNodesOwnScalar)
{
    LegacyLeafTests::CTestLegacyLeaf leaf;
    leaf.SetEditOffset(R::R_WIND_SCALAR, 0.5f);
    leaf.ResetWindParameter(6);
    EXPECT_TRUE(leaf.GetParameters()[R::R_WIND_SCALAR].IsUnedited());
}

TEST(CLeafNodeExport, HandlesComeOnlyWithLevelRecords)
{
    SManipulatorHandleList handles;
    // Two handles are present beforehand to show that the leaf appends: the bare leaf leaves 2,
    // and the built one makes 2 + 3 = 5 with its own starting at index 2.
    handles.m_aHandles.resize(2);
    LegacyLeafTests::CTestLegacyLeaf bare;
    bare.CreateManipulators(handles);
    EXPECT_EQ(handles.GetCount(), 2);

    // Position 1.3 lies past the end of the parent and is clamped to 1 when the size handle is
    // placed.
    SLegacyLeafRig rig(1.3f);
    rig.PlaceAndBuild();
    rig.leaf.CreateManipulators(handles);
    ASSERT_EQ(handles.GetCount(), 5);
    const char* aszNames[3] = {"Size", "Position", "Rotation"};
    for (int i = 0; i < 3; ++i)
    {
        const SManipulatorHandle& handle = handles.m_aHandles[std::size_t(2 + i)];
        EXPECT_EQ(handle.m_strName, QLatin1String(aszNames[i]));
        EXPECT_EQ(handle.m_pNode, &rig.leaf);
    }
    // The size handle sits where the parent answers for the position clamped to its end.
    ExpectVectorNear(handles.m_aHandles[2].m_vecPosition, SVector3(0.0f, 0.0f, 10.0f), 1e-6f);
    EXPECT_EQ(handles.m_aHandles[2].m_nTarget, R::R_LEAVES_SIZE);
}
