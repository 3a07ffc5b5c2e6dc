/*
 * Checks the visibility marks, the bounding box with its radius, and the fixed framing hint of a
 * bare node. The radius is recalculated when SetBoundingBox receives a box that differs from the
 * stored one, so the result depends on what was set before. Hidden and isolate-hidden are separate
 * marks that can also be read together.
 */
#include "framework/ZelNode.h"

#include <QString>

#include <gtest/gtest.h>

namespace
{

class CTestNode : public ZelNode
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestNode"); }
};

} // namespace

TEST(ZelNode, StartsVisibleWithEmptyBox)
{
    CTestNode node;
    // Starts non-empty to show that GetBoundingBox overwrites what it is given.
    SBox box(SVector3(1.0f, 1.0f, 1.0f), SVector3(2.0f, 2.0f, 2.0f));
    node.GetBoundingBox(box);
    EXPECT_EQ(box, SBox());
    EXPECT_EQ(node.GetBoundingRadius(), 3.4028235e38f);
    EXPECT_FALSE(node.IsHidden());
    EXPECT_FALSE(node.IsIsolateHidden());
    EXPECT_FALSE(node.IsHiddenOrIsolated());
}

TEST(ZelNode, BoundingRadiusFollowsTheBox)
{
    CTestNode node;
    // An empty box on a new node is no change, so the starting radius stays.
    node.SetBoundingBox(SBox());
    EXPECT_EQ(node.GetBoundingRadius(), 3.4028235e38f);

    const SBox box(SVector3(-1.0f, -1.0f, -1.0f), SVector3(1.0f, 2.0f, 2.0f));
    node.SetBoundingBox(box);
    // The radius is the distance from the origin to the farthest corner (1, 2, 2): the square root
    // of 1 + 4 + 4 is 3.
    EXPECT_FLOAT_EQ(node.GetBoundingRadius(), 3.0f);
    SBox boxBack;
    node.GetBoundingBox(boxBack);
    EXPECT_EQ(boxBack, box);

    node.SetBoundingBox(SBox());
    EXPECT_EQ(node.GetBoundingRadius(), 0.0f);
}

TEST(ZelNode, InvalidBoxHasRadiusZero)
{
    struct SCase
    {
        const char* m_pszName;
        SBox m_box;
    };
    // One inverted axis is enough to make a box invalid. The last two cases have the largest
    // float, positive or negative, as x in both corners, which counts as unset.
    const SCase aCases[] = {
        {"minimum above maximum", SBox(SVector3(1.0f, 1.0f, 1.0f), SVector3(-1.0f, -1.0f, -1.0f))},
        {"one axis inverted", SBox(SVector3(-1.0f, 2.0f, -1.0f), SVector3(1.0f, 1.0f, 1.0f))},
        {"unset minimum", SBox(SVector3(3.4028235e38f, 0.0f, 0.0f), SVector3(3.4028235e38f, 1.0f, 1.0f))},
        {"unset maximum", SBox(SVector3(-3.4028235e38f, 0.0f, 0.0f), SVector3(-3.4028235e38f, 1.0f, 1.0f))},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CTestNode node;
        node.SetBoundingBox(c.m_box);
        EXPECT_EQ(node.GetBoundingRadius(), 0.0f);
    }
}

TEST(ZelNode, HiddenAndIsolateBitsAreIndependent)
{
    CTestNode node;
    node.SetIsolateHidden(true);
    EXPECT_TRUE(node.IsIsolateHidden());
    EXPECT_FALSE(node.IsHidden());
    EXPECT_TRUE(node.IsHiddenOrIsolated());

    node.ToggleHidden();
    EXPECT_TRUE(node.IsHidden());
    node.SetIsolateHidden(false);
    EXPECT_TRUE(node.IsHiddenOrIsolated());

    node.ToggleHidden();
    EXPECT_FALSE(node.IsHidden());
    EXPECT_FALSE(node.IsHiddenOrIsolated());

    // SetHidden sets the mark and does not count calls, so one false undoes both.
    node.SetHidden(true);
    node.SetHidden(true);
    EXPECT_TRUE(node.IsHidden());
    node.SetHidden(false);
    EXPECT_FALSE(node.IsHiddenOrIsolated());
}

TEST(ZelNode, FramingHintIsFixed)
{
    CTestNode node;
    SVector3 vecRight;
    SVector3 vecUp;
    // The vectors are filled in even though the answer is false.
    EXPECT_FALSE(node.GetFramingHint(vecRight, vecUp));
    EXPECT_EQ(vecRight, SVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(vecUp, SVector3(0.0f, 1.0f, 1.0f));
}
