#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/GrowthTimeline.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

// In the growth animation the Oak's batched leaves sit on the twigs as they have grown at the frame
// shown: none before the twigs grow, some a third of the way, all at the end. They were placed on the
// twigs as the frame before had left them: the first frame showed the whole crown in the air, and a
// third of the way, the step from the first frame, still showed none.
TEST(CBatchedLeafNodeGrowth, TheOaksLeavesFollowTheirTwigsAtTheFrameShown)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.LoadComputed("VFX/Oak.avp"));
    CTreeModel& model = tree.Model();
    CGenerator* pLeaves = FindGeneratorByName(model, QStringLiteral("Leaves"));
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_NE(pLeaves->GetBatchNode(), nullptr);
    const auto placed = [pLeaves] { return pLeaves->GetBatchNode()->GetBatchLeafCount(); };
    const std::int32_t nWhole = placed();
    ASSERT_GT(nWhole, 10000);
    const std::uint32_t uEnd = model.GetTimelineData().m_uiEndFrame;
    ASSERT_GT(uEnd, 0u);

    ASSERT_NO_FATAL_FAILURE(ComputeWithGrowth(model, true));
    EXPECT_EQ(placed(), 0);
    ASSERT_NO_FATAL_FAILURE(ComputeAtFrame(model, uEnd / 3));
    EXPECT_GT(placed(), 0);
    EXPECT_LT(placed(), nWhole);
    ASSERT_NO_FATAL_FAILURE(ComputeAtFrame(model, uEnd));
    EXPECT_EQ(placed(), nWhole);
    ASSERT_NO_FATAL_FAILURE(ComputeWithGrowth(model, false));
    EXPECT_EQ(placed(), nWhole);
}
