#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "nodes/SManipulatorHandleList.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/ManipulatorExpect.h"
#include "tests/support/MatrixExpect.h"

#include <gtest/gtest.h>

namespace
{
using BL = CBatchedLeafNode;

// At the default leaf size 1 the arcs' radius unit is 0.5.
const SArcExpectation kaBatchArcs[11] = {
    {"Fold", BL::R_LOCAL_ORIENTATION_FOLD, 1.0f, 1.375f, 35.0f, 69, 500.0f, 0},
    {"Face", BL::R_LOCAL_ORIENTATION_FACE, 1.0f, 1.375f, 35.0f, 69, -500.0f, 0},
    {"Align", BL::R_LOCAL_ORIENTATION_ALIGN, 1.0f, 1.375f, 35.0f, 69, 500.0f, 0},
    {"Up rotation", BL::R_FINAL_ADJUSTMENTS_UP, 1.45f, 1.5625f, 25.0f, 49, 500.0f, 0},
    {"Right rotation", BL::R_FINAL_ADJUSTMENTS_RIGHT, 1.45f, 1.5625f, 25.0f, 49, -500.0f, 0},
    {"Out rotation", BL::R_FINAL_ADJUSTMENTS_OUT, 1.45f, 1.5625f, 25.0f, 49, 500.0f, 0},
    {"Sky sensitivity", BL::R_SENSITIVITY_SKY, 1.6375f, 1.8625f, 12.0f, 23, 500.0f, 1},
    {"Parent sensitivity", BL::R_SENSITIVITY_PARENT_AMOUNT, 1.6375f, 1.8625f, 6.0f, 11, -500.0f, 1},
    {"Fold (deformation)", BL::R_DEFORMATION_FOLD, 1.6375f, 1.8625f, 6.0f, 11, 500.0f, 1},
    {"Size", BL::R_LEAVES_SIZE, 1.6375f, 1.8625f, 6.0f, 11, 100.0f, 1},
    {"Curl", BL::R_DEFORMATION_CURL, 1.75f, 1.975f, 6.0f, 11, 500.0f, 1},
};
} // namespace

TEST(CBatchedLeafNodeManipulators, ElevenRotationArcsSizedByTheLeaf)
{
    CCaptureConsoleApp app;
    CBatchedLeafNode node;
    SManipulatorHandleList handles;
    // The node records its first handle the way every node does, then the list is sized for it.
    handles.m_aHandles.resize(3);
    node.CreateManipulators(handles);
    handles.m_aHandles.resize(14);
    node.LayoutManipulators(handles);
    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE(kaBatchArcs[i].m_szLabel);
        const SManipulatorHandle& handle = handles.m_aHandles[std::size_t(3 + i)];
        ExpectArcHandle(handle, kaBatchArcs[i], &node);
        EXPECT_FLOAT_EQ(handle.m_fSize, 0.5f);
        EXPECT_FLOAT_EQ(handle.m_fWidth, 0.025f);
        EXPECT_EQ(handle.m_pProperty, nullptr);
    }
    EXPECT_EQ(handles.m_aHandles[0].m_pNode, nullptr);

    // The identity frame: A is a quarter turn back about Y, B the frame itself, C the side frame;
    // each arc then tilts about its own X.
    SMatrix3x3 matFold;
    matFold.RotateX(45.0f);
    ExpectMatrixNear(handles.m_aHandles[3].m_matFrame, matFold);
    SMatrix3x3 matAlign;
    matAlign.RotateY(-90.0f);
    matAlign.RotateX(45.0f);
    ExpectMatrixNear(handles.m_aHandles[5].m_matFrame, matAlign);
    SMatrix3x3 matSky;
    matSky.RotateY(-90.0f);
    matSky.RotateX(90.0f);
    matSky.RotateY(90.0f);
    matSky.RotateX(75.0f);
    ExpectMatrixNear(handles.m_aHandles[9].m_matFrame, matSky);
    EXPECT_EQ(app.TakeText(), "");
}
