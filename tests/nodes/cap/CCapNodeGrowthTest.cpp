#include "nodes/cap/CCapNode.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GrowthTimeline.h"
#include "tests/support/NodesOfType.h"
#include "tests/support/RenderRowTriangles.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
std::vector<CCapNode*> Caps(CTreeModel& model)
{
    std::vector<CCapNode*> apCaps;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        const std::vector<CCapNode*> apOwn = NodesOfType<CCapNode>(*pGenerator);
        apCaps.insert(apCaps.end(), apOwn.begin(), apOwn.end());
    }
    return apCaps;
}

// Triangles every cap generator hands the view.
std::uint64_t DrawnCapTriangles(CTreeModel& model)
{
    std::uint64_t uTriangles = 0;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (NodesOfType<CCapNode>(*pGenerator).empty())
            continue;
        pGenerator->RefreshRenderRow(0, 1, false);
        uTriangles += RenderRowTriangles(*pGenerator, 0);
    }
    return uTriangles;
}
} // namespace

// The Smooth willow's caps close its subdivided trunk and knuckles. In the growth animation their
// branches grow as plain skins, and each cap shows on its branch's grown end as its own mesh; the
// caps once went to a cage that the growth pass never refines, and showed nothing on any frame.
TEST(CCapNodeGrowth, TheSmoothWillowsSubdividedCapsShowOnTheirGrownBranches)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.LoadComputed("Learning/Smooth_willow.avp"));
    CTreeModel& model = tree.Model();
    const std::vector<CCapNode*> apCaps = Caps(model);
    ASSERT_GE(apCaps.size(), 2u);
    for (const CCapNode* pCap : apCaps)
        ASSERT_TRUE(pCap->IsSubdivisionParticipant());
    const std::uint64_t uWhole = DrawnCapTriangles(model);
    ASSERT_GT(uWhole, 0u);
    const std::uint32_t uEnd = model.GetTimelineData().m_uiEndFrame;
    ASSERT_GT(uEnd, 0u);

    ASSERT_NO_FATAL_FAILURE(ComputeWithGrowth(model, true));
    EXPECT_EQ(DrawnCapTriangles(model), 0u);

    ASSERT_NO_FATAL_FAILURE(ComputeAtFrame(model, uEnd));
    for (const CCapNode* pCap : Caps(model))
    {
        EXPECT_TRUE(pCap->IsGeometryBuilt());
        EXPECT_GT(pCap->GetLevel(0)->m_sDisc.m_uiNumIndices, 0u);
    }
    EXPECT_GT(DrawnCapTriangles(model), 0u);

    // Without growth the cage refines them again.
    ASSERT_NO_FATAL_FAILURE(ComputeWithGrowth(model, false));
    EXPECT_EQ(DrawnCapTriangles(model), uWhole);
}
