/*
 * Checks how ComputeStartFrame places a child on its parent, with a test node that counts the
 * attachment queries it receives and keeps the last arguments. In the ordinary path the child's
 * position and angle go to the parent, which answers with a point, a frame and a radius, and
 * anchor edits are applied on top. Extensions that skip the tip, parent generation, surface
 * copies, click-placed nodes and cage parents take other paths, so several tests check that no
 * query was made. The valid-position flag must follow the outcome, which is why failure tests set
 * it beforehand where they want to see it cleared.
 */
#include "nodes/CNode.h"

#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "model/generators/CGenerator.h"
#include "nodes/SNodeFreehandData.h"
#include "mesh/SSkinMesh.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/ComputeTestNode.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Rotations and blends are done in floats, so vectors and matrices are compared within this margin
// and not bit for bit.
constexpr float kfStartFrameTolerance = 1e-5f;

SMatrix3x3 StartRows(const SVector3& r0, const SVector3& r1, const SVector3& r2)
{
    SMatrix3x3 m;
    m.SetRow(0, r0);
    m.SetRow(1, r1);
    m.SetRow(2, r2);
    return m;
}

// A frame turned a quarter about +Z: x goes to y.
const SMatrix3x3 kmatQuarterAboutZ = StartRows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});

// A parent of length 2 at (1, 2, 3) with a child; both of one generator.
struct SParentAndChild
{
    // Wires up the scene in dependency order: the generator needs the template node's address, and
    // the parent gets its generator and frame before the child is linked below it.
    SParentAndChild() : generator(nullptr, &templateNode)
    {
        parent.SetGenerator(&generator);
        parent.m_fLength = 2.0f;
        parent.m_vecStartPosition = SVector3(1.0f, 2.0f, 3.0f);
        parent.m_matStartFrame = kmatQuarterAboutZ;
        // The child lives on the heap so that the destructor can end it ahead of the other
        // members.
        child = std::make_unique<CComputeTestNode>();
        child->SetGenerator(&generator);
        parent.AddChild(child.get(), true);
    }
    // Destroys the child while its parent, its generator and the app still exist.
    ~SParentAndChild() { child.reset(); }

    // Members are built in this order and destroyed in reverse, so the app outlives the nodes and
    // the template node outlives the generator that points to it. Keep the order when adding
    // members.
    CCaptureConsoleApp app;
    CComputeTestNode templateNode;
    CGenerator generator;
    CComputeTestNode parent;
    std::unique_ptr<CComputeTestNode> child;
};
} // namespace

TEST(CNodeStartFrame, NodeWithoutParentIsNotPlaced)
{
    CCaptureConsoleApp app;
    CComputeTestNode node;
    // Set beforehand, so the check after the call proves that the failure path clears the flag.
    node.SetState(CNode::NS_VALID_POSITION, true);
    EXPECT_FALSE(node.ComputeStartFrame(nullptr, nullptr, 0.0f));
    EXPECT_FALSE(node.TestState(CNode::NS_VALID_POSITION));
    EXPECT_EQ(app.TakeText(), "<error>Attempting to compute node with no parent\n");
}

TEST(CNodeStartFrame, AttachesWhereThePositionEditPutsIt)
{
    SParentAndChild scene;
    scene.child->m_fAbsoluteStartPercent = 0.9f;
    scene.child->m_fAngleStartPercent = 0.25f;
    scene.child->m_nAnchorIndex = 3;
    // The edits add to the start values: 0.9 + 0.3 = 1.2 is clamped to 1, and the angle becomes
    // 0.25 + 0.5 = 0.75.
    scene.child->SetCommonEdit(CNode::CE_POSITION, 0.3f);
    scene.child->SetCommonEdit(CNode::CE_ROTATION, 0.5f);
    scene.parent.m_matAttachment = kmatQuarterAboutZ;

    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(scene.child->m_fClampedPosition, 1.0f);
    EXPECT_FLOAT_EQ(scene.parent.m_fLastAttachPosition, 1.0f);
    EXPECT_FLOAT_EQ(scene.parent.m_fLastAttachAngle, 0.75f);
    EXPECT_EQ(scene.parent.m_nLastAttachAnchor, 3);
    // Position 1 on a parent of length 2 that starts at (1, 2, 3) lies two units along z, at z = 3
    // + 2 = 5.
    ExpectVectorNear(scene.child->GetStartPosition(), SVector3(1.0f, 2.0f, 5.0f), kfStartFrameTolerance);
    ExpectMatrixNear(scene.child->m_matStartFrame, kmatQuarterAboutZ, kfStartFrameTolerance);
    EXPECT_FLOAT_EQ(scene.child->m_fAttachRadius, 0.25f);
    EXPECT_FLOAT_EQ(scene.child->m_fAttachRadiusCopy, 0.25f);
    EXPECT_TRUE(scene.child->TestState(CNode::NS_VALID_POSITION));
}

TEST(CNodeStartFrame, ParentWithoutLengthPlacesNothing)
{
    SParentAndChild scene;
    scene.parent.m_fLength = 0.0f;
    scene.child->SetState(CNode::NS_VALID_POSITION, true);
    EXPECT_FALSE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    // A parent of zero length is turned down before it is asked for an attachment.
    EXPECT_EQ(scene.parent.m_nAttachmentQueries, 0);
    EXPECT_FALSE(scene.child->TestState(CNode::NS_VALID_POSITION));
}

TEST(CNodeStartFrame, FailedAttachmentLeavesTheNodeUnplaced)
{
    SParentAndChild scene;
    scene.parent.m_bAttachment = false;
    scene.parent.m_fAccumulatedOffset = 2.0f;
    scene.child->m_fOwnOffset = 0.5f;
    EXPECT_FALSE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    // The offset is still summed, 2 + 0.5, although the placement itself fails.
    EXPECT_FLOAT_EQ(scene.child->m_fAccumulatedOffset, 2.5f);
}

TEST(CNodeStartFrame, ExtensionStartsAtTheParentsTip)
{
    SParentAndChild scene;
    scene.child->SetState(CNode::NS_EXTENSION, true);
    scene.child->m_fAbsoluteStartPercent = 0.2f;
    scene.child->m_fRelativeStartPercent = 0.2f;
    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(scene.parent.m_fLastAttachPosition, 1.0f);
    // An extension overwrites its stored start values of 0.2 with 1, so later readers also see it
    // at the tip.
    EXPECT_FLOAT_EQ(scene.child->m_fAbsoluteStartPercent, 1.0f);
    EXPECT_FLOAT_EQ(scene.child->m_fRelativeStartPercent, 1.0f);
    EXPECT_FLOAT_EQ(scene.child->m_fRelativeStartPercentForParentCurve, 1.0f);
}

// An extension that skips the tip counts as placed without a single attachment query.
TEST(CNodeStartFrame, ExtensionThatSkipsTheTipAsksNothing)
{
    SParentAndChild scene;
    scene.child->SetState(CNode::NS_EXTENSION, true);
    scene.child->m_bSkipsAtTip = true;
    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    EXPECT_EQ(scene.parent.m_nAttachmentQueries, 0);
}

TEST(CNodeStartFrame, ExtensionChainFollowsTheParentOrTheBottomSlot)
{
    struct SCase
    {
        bool m_bExtension;
        bool m_bParentChain;
        std::int16_t m_nSlot;
        bool m_bChain;
    };
    // The flag needs an extension, plus either a parent that has the flag or slot -5. The last
    // case offers both sources but is no extension, so the flag stays off.
    const SCase aCases[] = {
        {true, true, 0, true}, {true, false, -5, true}, {true, false, 0, false}, {false, true, -5, false}};
    for (const SCase& c : aCases)
    {
        SParentAndChild scene;
        scene.child->SetState(CNode::NS_EXTENSION, c.m_bExtension);
        scene.child->m_bSkipsAtTip = true;
        scene.parent.SetState(CNode::NS_REVERSED_EXTENSION, c.m_bParentChain);
        scene.child->m_nSplitSlot = c.m_nSlot;
        // The return value is ignored here because the case is about the flag alone.
        scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f);
        EXPECT_EQ(scene.child->TestState(CNode::NS_REVERSED_EXTENSION), c.m_bChain);
    }
}

TEST(CNodeStartFrame, ParentGenerationCopiesTheParentFrame)
{
    SParentAndChild scene;
    scene.child->SetState(CNode::NS_PARENT_GENERATION, true);
    scene.child->SetCommonEdit(CNode::CE_X, 1.0f);
    scene.child->SetCommonEdit(CNode::CE_ANCHOR_Z, 2.0f);
    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    // The frame is copied straight from the parent, so the attachment is not asked for.
    EXPECT_EQ(scene.parent.m_nAttachmentQueries, 0);
    ExpectMatrixNear(scene.child->m_matStartFrame, kmatQuarterAboutZ, kfStartFrameTolerance);
    // x runs along the parent frame's first row (0, 1, 0), the anchor's z along its third.
    ExpectVectorNear(scene.child->GetStartPosition(), SVector3(1.0f, 3.0f, 5.0f), kfStartFrameTolerance);
}

TEST(CNodeStartFrame, SurfaceCopyTakesTheParentsFrameAndBox)
{
    SParentAndChild scene;
    scene.child->m_bSurfaceCopy = true;
    scene.child->m_vecSurfaceCopyOffset = SVector3(0.5f, 0.0f, 1.0f);
    scene.parent.SetBoundingBox(SBox(SVector3(0.0f, 0.0f, 0.0f), SVector3(1.0f, 4.0f, 2.0f)));
    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    EXPECT_EQ(scene.parent.m_nAttachmentQueries, 0);
    ExpectMatrixNear(scene.child->m_matStartFrame, kmatQuarterAboutZ, kfStartFrameTolerance);
    ExpectMatrixNear(scene.child->m_matParentFrame, kmatQuarterAboutZ, kfStartFrameTolerance);
    EXPECT_FLOAT_EQ(scene.child->m_fAttachRadius, 0.8f);
    // The offset is taken along the rows of the parent frame: 0.5 x (0, 1, 0) + 1 x (0, 0, 1) =
    // (0, 0.5, 1), added to (1, 2, 3).
    ExpectVectorNear(scene.child->GetStartPosition(), SVector3(1.0f, 2.5f, 4.0f), kfStartFrameTolerance);
}

TEST(CNodeStartFrame, ClickPlacedNodeSitsOnTheParentsTriangle)
{
    SParentAndChild scene;
    scene.parent.m_pMesh = std::make_unique<SSkinMesh>();
    SSkinMesh& mesh = *scene.parent.m_pMesh;
    mesh.ResizeVertices(3);
    mesh.m_pVertices[0].m_vecPosition = SVector3(0.0f, 0.0f, 0.0f);
    mesh.m_pVertices[1].m_vecPosition = SVector3(4.0f, 0.0f, 0.0f);
    mesh.m_pVertices[2].m_vecPosition = SVector3(0.0f, 8.0f, 0.0f);
    mesh.ResizeIndices(3);
    for (std::uint32_t i = 0; i < 3; ++i)
        mesh.m_pIndices[i] = i;
    scene.parent.m_fAttachLength = 1.5f;
    scene.child->SetState(CNode::NS_CLICK_PLACED, true);
    scene.child->m_nAnchorIndex = 0;
    // For a click-placed node the two start values are weights of the second and third corner:
    // 0.25 x (4, 0, 0) + 0.5 x (0, 8, 0) = (1, 4, 0). The first corner has the remaining 0.25.
    scene.child->m_fAbsoluteStartPercent = 0.25f;
    scene.child->m_fRelativeStartPercent = 0.5f;

    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    // The mesh point is used as it stands; the parent's start position (1, 2, 3) is not added.
    ExpectVectorNear(scene.child->GetStartPosition(), SVector3(1.0f, 4.0f, 0.0f), kfStartFrameTolerance);
    // StartRows are the blended binormal, normal and tangent of the corners.
    ExpectMatrixNear(scene.child->m_matStartFrame, StartRows({0, 1, 0}, {0, 0, 1}, {1, 0, 0}), kfStartFrameTolerance);
    ExpectMatrixNear(scene.child->m_matParentFrame, scene.child->m_matStartFrame, kfStartFrameTolerance);
    EXPECT_FLOAT_EQ(scene.child->m_fAttachRadius, 1.5f);

    // A triangle that does not fit in the part places nothing.
    scene.child->m_nAnchorIndex = 1;
    // Anchor 1 would need indices beyond the three that the mesh has, and a negative anchor names
    // no triangle at all.
    EXPECT_FALSE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    scene.child->m_nAnchorIndex = -1;
    EXPECT_FALSE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    scene.child->m_nAnchorIndex = 0;
    // Index 3 points past the three vertices, so the corner has to be checked as well as the
    // triangle number.
    mesh.m_pIndices[2] = 3;
    EXPECT_FALSE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
}

TEST(CNodeStartFrame, RotationTurnsBothFrames)
{
    SParentAndChild scene;
    // The rotation passed as second argument turns the parent frame along with the start frame,
    // unlike the anchor edits in the next test.
    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, &kmatQuarterAboutZ, 0.0f));
    ExpectMatrixNear(scene.child->m_matStartFrame, kmatQuarterAboutZ, kfStartFrameTolerance);
    ExpectMatrixNear(scene.child->m_matParentFrame, kmatQuarterAboutZ, kfStartFrameTolerance);
}

TEST(CNodeStartFrame, AnchorEditsMoveAndTurnOnlyTheStartFrame)
{
    SParentAndChild scene;
    scene.child->SetCommonEdit(CNode::CE_X, 1.0f);
    scene.child->SetCommonEdit(CNode::CE_ANCHOR_Y, 2.0f);
    // The axis has length 3 and still gives a plain quarter turn, so its length does not matter.
    // The angle is in degrees.
    scene.child->SetCommonEdit(CNode::CE_ANCHOR_AXIS_Z, 3.0f);
    scene.child->SetCommonEdit(CNode::CE_ANCHOR_ANGLE, 90.0f);
    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    // Attached at (1, 2, 3): x along (1, 0, 0) and the anchor's y along (0, 1, 0).
    ExpectVectorNear(scene.child->GetStartPosition(), SVector3(2.0f, 4.0f, 3.0f), kfStartFrameTolerance);
    ExpectMatrixNear(scene.child->m_matStartFrame, kmatQuarterAboutZ, kfStartFrameTolerance);
    // The parent frame keeps the attachment as it was before the edits.
    ExpectMatrixNear(scene.child->m_matParentFrame, SMatrix3x3(), kfStartFrameTolerance);
}

TEST(CNodeStartFrame, RootFrameOfTheParentReplacesTheAttachmentFrame)
{
    SParentAndChild scene;
    scene.parent.m_bRootFrameShared = true;
    scene.parent.m_matAttachment = StartRows({0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    // The result is the parent's own quarter-turned start frame from the scene, not the frame set
    // in m_matAttachment.
    ExpectMatrixNear(scene.child->m_matStartFrame, kmatQuarterAboutZ, kfStartFrameTolerance);
}

TEST(CNodeStartFrame, CageParentAttachesOutsideChildrenAtItsTip)
{
    SParentAndChild scene;
    scene.parent.m_bParticipant = true;
    scene.parent.m_bAttachesAtTip = true;
    scene.parent.m_fRadius = 0.5f;
    scene.child->m_fAbsoluteStartPercent = 0.5f;
    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    EXPECT_EQ(scene.parent.m_nTipAttachments, 1);
    EXPECT_EQ(scene.parent.m_nAttachmentQueries, 0);
    // The tip lies at z = 3 + 2 and the parent's radius 0.5 is added, giving 5.5. The child's own
    // start value of 0.5 has no effect on this path.
    ExpectVectorNear(scene.child->GetStartPosition(), SVector3(1.0f, 2.0f, 5.5f), kfStartFrameTolerance);
    EXPECT_FLOAT_EQ(scene.child->m_fAttachRadius, 0.5f);
    EXPECT_FLOAT_EQ(scene.child->m_fAttachRadiusCopy, 0.25f);

    // When the tip gives no attachment the child stays unplaced; there is no fallback to an
    // ordinary query, as the count of 1 further down confirms.
    scene.parent.m_bTipAttachment = false;
    EXPECT_FALSE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));

    // A child inside the cage attaches as any other.
    scene.child->m_bParticipant = true;
    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    EXPECT_EQ(scene.parent.m_nAttachmentQueries, 1);
}

TEST(CNodeStartFrame, AccumulatedOffsetAddsTheNodesOwn)
{
    SParentAndChild scene;
    scene.parent.m_fAccumulatedOffset = 1.25f;
    scene.child->m_fOwnOffset = 0.5f;
    EXPECT_TRUE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    // The sum is parent plus own, 1.25 + 0.5, the same as in the failed attachment above.
    EXPECT_FLOAT_EQ(scene.child->m_fAccumulatedOffset, 1.75f);
}

TEST(CNodeStartFrame, TrimmedAwayNodeIsNotPlaced)
{
    SParentAndChild scene;
    scene.child->m_pFreehand = std::make_unique<SNodeFreehandData>();
    scene.child->m_pFreehand->m_nTrimStyle = 3;
    EXPECT_FALSE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    // The trim is judged after the attachment is known, so the parent has been asked once even
    // though the node is then rejected.
    EXPECT_EQ(scene.parent.m_nAttachmentQueries, 1);
    EXPECT_FALSE(scene.child->TestState(CNode::NS_VALID_POSITION));
}

TEST(CNodeStartFrame, NodeOnAHitTheGeneratorDoesNotHaveIsNotPlaced)
{
    SParentAndChild scene;
    // The generator has no hits, so index 0 is already out of range and the node is rejected
    // before a query is made.
    scene.child->m_nHitIndex = 0;
    scene.child->SetState(CNode::NS_VALID_POSITION, true);
    EXPECT_FALSE(scene.child->ComputeStartFrame(nullptr, nullptr, 0.0f));
    EXPECT_EQ(scene.parent.m_nAttachmentQueries, 0);
    EXPECT_FALSE(scene.child->TestState(CNode::NS_VALID_POSITION));
}
