/*
 * Checks how anchors are added, moved and removed. Anchor i is point 2i and its partner is point
 * 2i + 1, while ids and sides have one entry for each pair.
 */
#include "assets/cutout/SCutoutAnchors.h"

#include <gtest/gtest.h>

TEST(SCutoutAnchors, NewAnchorsPointAwayFromThePivotAndMoveWithTheirPartner)
{
    SCutoutAnchors anchors;
    anchors.Add(SVector3(0.5f, 0.75f, 0.0f), SVector3(0.5f, 0.25f, 0.0f));
    anchors.Add(SVector3(0.2f, 0.25f, 0.0f), SVector3(0.5f, 0.25f, 0.0f));
    ASSERT_EQ(anchors.Count(), 2);
    // A partner starts 0.05 from its anchor, away from the pivot: 0.75 + 0.05 upwards here, and
    // 0.2 - 0.05 to the left for the second pair.
    EXPECT_NEAR(anchors.m_aPoints[1].y, 0.8f, 1e-6f);
    EXPECT_NEAR(anchors.m_aPoints[3].x, 0.15f, 1e-6f);
    EXPECT_EQ(anchors.m_anIds, (std::vector<std::int32_t>{1, 1}));
    EXPECT_EQ(anchors.m_anSides, (std::vector<std::int32_t>{0, 0}));

    // An anchor takes its partner along; a partner moves alone.
    anchors.Move(0, SVector3(0.6f, 0.7f, 0.0f));
    EXPECT_NEAR(anchors.m_aPoints[1].x, 0.6f, 1e-6f);
    EXPECT_NEAR(anchors.m_aPoints[1].y, 0.75f, 1e-6f);
    anchors.Move(1, SVector3(0.9f, 0.9f, 0.0f));
    EXPECT_NEAR(anchors.m_aPoints[0].x, 0.6f, 1e-6f);

    // Only an anchor's own index removes it, with its id and side.
    anchors.m_anIds[1] = 4;
    EXPECT_FALSE(anchors.Remove(1));
    EXPECT_TRUE(anchors.Remove(0));
    ASSERT_EQ(anchors.Count(), 1);
    EXPECT_EQ(anchors.m_anIds, (std::vector<std::int32_t>{4}));
    // The second pair has moved down to index 0.
    EXPECT_NEAR(anchors.m_aPoints[0].x, 0.2f, 1e-6f);
    EXPECT_FALSE(anchors.Remove(2));
}
