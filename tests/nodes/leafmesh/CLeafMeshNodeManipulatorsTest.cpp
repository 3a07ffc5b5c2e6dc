/*
 * Checks the handles that a leaf mesh node offers for editing: six arcs, then Position and
 * Rotation. CreateManipulators fills a list that the test reads by index, so the order of the
 * handles is part of what is tested. The same steps run for a plain and a mirrored leaf, with
 * fSign flipping the expected drag factors and tilts.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "nodes/SManipulatorHandleList.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/LeafMeshTestNodes.h"
#include "tests/support/ManipulatorExpect.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

using LeafMeshTests::CLeafTestParent;
using LeafMeshTests::CTestLeafMesh;

TEST(CLeafMeshNodeManipulators, SixArcsAndThePlacementHandlesMirrorWithTheLeaf)
{
    using R = CLeafMeshNode;
    for (const bool bMirrored : {false, true})
    {
        SCOPED_TRACE(bMirrored);
        const float fSign = bMirrored ? -1.0f : 1.0f;
        // Mirroring reverses the drag of the Right and Out arcs only. The three rotation arcs
        // carry -1 where the others name the record they edit.
        const SArcExpectation aArcs[6] = {
            {"Up rotation", -1, 2.0f, 2.45f, 25.0f, 49, 500.0f, 0},
            {"Right rotation", -1, 2.0f, 2.45f, 25.0f, 49, -500.0f * fSign, 0},
            {"Out rotation", -1, 2.0f, 2.45f, 25.0f, 49, 500.0f * fSign, 0},
            {"Size", R::R_LEAVES_SIZE, 2.6f, 3.05f, 12.0f, 23, 100.0f, 1},
            {"Fold", R::R_DEFORMATION_FOLD, 3.275f, 3.725f, 6.0f, 11, 500.0f, 1},
            {"Curl", R::R_DEFORMATION_CURL, 3.5f, 3.95f, 6.0f, 11, 500.0f, 1},
        };
        CCaptureConsoleApp app;
        CLeafTestParent parent;
        CTestLeafMesh leaf;
        // A quarter of the way along puts the leaf at height 2.5, where all six arcs are expected.
        leaf.PlaceAt(0.25f, 0.0f);
        if (bMirrored)
            leaf.m_uLeafFlags |= CLeafMeshNode::LF_MIRRORED;
        parent.AddChild(&leaf, true);
        SManipulatorHandleList handles;
        leaf.CreateManipulators(handles);
        ASSERT_EQ(handles.GetCount(), 8);
        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(aArcs[i].m_szLabel);
            const SManipulatorHandle& handle = handles.m_aHandles[std::size_t(i)];
            ExpectArcHandle(handle, aArcs[i], &leaf);
            EXPECT_FLOAT_EQ(handle.m_fSize, 1.0f);
            EXPECT_FLOAT_EQ(handle.m_fWidth, 0.05f);
            ExpectVectorNear(handle.m_vecPosition, SVector3(0.0f, 0.0f, 2.5f));
        }

        // The arcs start from the parent's attachment frame, half turned for a mirrored leaf; all
        // but the Up arc tilt the other way round then.
        SMatrix3x3 F = CLeafTestParent::FrameAt(0.0f);
        if (bMirrored)
            F.RotateY(180.0f);
        SMatrix3x3 matUp = F;
        // The order matters, since turns about different axes do not commute: the turn about Y
        // follows the mirroring, and the 45 degree tilt after it does not.
        matUp.RotateY(90.0f * fSign);
        matUp.RotateX(45.0f);
        ExpectMatrixNear(handles.m_aHandles[0].m_matFrame, matUp);
        SMatrix3x3 matFold = F;
        matFold.RotateX(30.0f * fSign);
        ExpectMatrixNear(handles.m_aHandles[4].m_matFrame, matFold);

        EXPECT_EQ(handles.m_aHandles[6].m_strName, QStringLiteral("Position"));
        EXPECT_FLOAT_EQ(handles.m_aHandles[6].m_afDragFactors[0], 300.0f);
        EXPECT_EQ(handles.m_aHandles[7].m_strName, QStringLiteral("Rotation"));
        EXPECT_EQ(app.TakeText(), "");
        // The leaf is declared after the parent and so is destroyed first; it has to leave the
        // parent's children before that.
        parent.RemoveChild(&leaf, true);
    }
}
