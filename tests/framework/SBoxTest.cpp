/*
 * Checks the life of an axis-aligned box: it starts inside out, grows by points, is judged valid
 * or not, and is refitted around its corners by a matrix. The inside-out start lets the first
 * point set both corners without a special case.
 */
#include "framework/SBox.h"

#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SBox, StartsEmptyAndInvalid)
{
    const SBox box;
    EXPECT_EQ(box.m_vecMin, SVector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(box.m_vecMax, SVector3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
    EXPECT_FALSE(box.IsValid());
}

TEST(SBox, FirstPointMakesDegenerateBox)
{
    SBox box;
    box.AddPoint({1, 2, 3});
    EXPECT_EQ(box.m_vecMin, SVector3(1, 2, 3));
    EXPECT_EQ(box.m_vecMax, SVector3(1, 2, 3));
    EXPECT_TRUE(box.IsValid());
    box.AddPoint({-1, 5, 0});
    EXPECT_EQ(box.m_vecMin, SVector3(-1, 2, 0));
    EXPECT_EQ(box.m_vecMax, SVector3(1, 5, 3));
    box.Reset();
    EXPECT_EQ(box, SBox());
}

TEST(SBox, ValidityRule)
{
    struct SCase
    {
        const char* pName;
        SBox box;
        bool bValid;
    };
    // Equal corners count as valid, so a flat box passes. In the last two cases minimum and
    // maximum are equal on the extreme axis, so the order test alone would accept them; the
    // starting value itself has to be rejected.
    const SCase aCases[] = {
        {"ordinary", SBox({-1, -1, -1}, {1, 1, 1}), true},
        {"flat", SBox({0, -1, -1}, {0, 1, 1}), true},
        {"inverted axis", SBox({0, 2, 0}, {1, 1, 1}), false},
        {"one minimum still empty", SBox({0, 3.4028235e38f, 0}, {1, 3.4028235e38f, 1}), false},
        {"one maximum still empty", SBox({-3.4028235e38f, 0, 0}, {-3.4028235e38f, 1, 1}), false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(c.box.IsValid(), c.bValid);
    }
}

TEST(SBox, TranslationMovesBothCorners)
{
    SBox box({-1, -2, -3}, {1, 2, 3});
    SMatrix4x4 m;
    m.SetTranslation({10, 20, 30});
    box.Transform4x4(m);
    EXPECT_EQ(box, SBox({9, 18, 27}, {11, 22, 33}));
}

TEST(SBox, RotationGrowsToHoldCorners)
{
    // Turning only the two stored corners would not do: at 45 degrees (-1,-1) and (1,1) both land
    // on x = 0. The other corners give x its extent of root 2.
    const float fRoot2 = std::sqrt(2.0f);
    SBox box4({-1, -1, -1}, {1, 1, 1});
    SMatrix4x4 m4;
    m4.RotateAxis({0, 0, 1}, 45.0f);
    box4.Transform4x4(m4);

    SBox box3({-1, -1, -1}, {1, 1, 1});
    SMatrix3x3 m3;
    m3.RotateZ(45.0f);
    box3.Transform3x3(m3);

    for (const SBox& box : {box4, box3})
    {
        EXPECT_NEAR(box.m_vecMin.x, -fRoot2, 1e-6f);
        EXPECT_NEAR(box.m_vecMin.y, -fRoot2, 1e-6f);
        EXPECT_EQ(box.m_vecMin.z, -1.0f);
        EXPECT_NEAR(box.m_vecMax.x, fRoot2, 1e-6f);
        EXPECT_NEAR(box.m_vecMax.y, fRoot2, 1e-6f);
        EXPECT_EQ(box.m_vecMax.z, 1.0f);
    }
}
