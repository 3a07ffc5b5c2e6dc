#include "model/NodeSurfaceQueries.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/model/RecordingApp.h"

#include <gtest/gtest.h>

TEST(NodeSurfaceQueries, ObjectsThatAreNotNodesGiveNothing)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    SVector3 vecOut{7.0f, 7.0f, 7.0f};
    float fRadius = 3.0f;
    const SVector3 vecStart{0.0f, 0.0f, -10.0f};
    const SVector3 vecEnd{0.0f, 0.0f, 10.0f};
    EXPECT_FALSE(ProjectPointOntoNode(SVector3{}, nullptr, vecStart, vecEnd, vecOut, fRadius));
    EXPECT_FALSE(ProjectPointOntoNode(SVector3{}, pTree, vecStart, vecEnd, vecOut, fRadius));
    EXPECT_FALSE(FindNodeCrossSection(SVector3{}, nullptr, vecStart, vecEnd, vecOut, fRadius));
    // Nothing is written on failure.
    EXPECT_EQ(vecOut, (SVector3{7.0f, 7.0f, 7.0f}));
    EXPECT_EQ(fRadius, 3.0f);
}

TEST(NodeSurfaceQueries, NodeWithoutGeometryHasNoCrossSection)
{
    CRecordingApp app;
    CTreeModel model;
    CNode* pStart = model.GetStartNode();
    ASSERT_NE(pStart, nullptr);
    SVector3 vecOut;
    float fRadius = 0.0f;
    // Neither surface coordinates nor a mesh to cast into: the projection falls back and misses.
    EXPECT_FALSE(ProjectPointOntoNode(SVector3{}, pStart, SVector3{0.0f, 0.0f, -10.0f}, SVector3{0.0f, 0.0f, 10.0f},
                                      vecOut, fRadius));
    // A pick ray of no length still casts without dividing by zero.
    EXPECT_FALSE(FindNodeCrossSection(SVector3{}, pStart, SVector3{}, SVector3{}, vecOut, fRadius));
}
