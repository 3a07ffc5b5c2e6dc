/*
 * Checks how the twelve floats of SVertexAttributes are filled and blended. The mode number
 * decides how a float is treated, as a plain scalar, a packed direction or not at all, so the
 * constructor, Lerp and Blend3 are each tried in several modes. Blended directions are unpacked
 * before they are compared with a tolerance, while values that must be copied are compared
 * exactly.
 */
#include "framework/SVertexAttributes.h"

#include "framework/DirectionPacking.h"
#include "framework/SMeshVertex.h"
#include "tests/framework/WindModeApp.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

using TValues = std::array<float, SVertexAttributes::knCount>;

// A std::array can be compared and printed by the test macros in one step.
TValues Values(const SVertexAttributes& s)
{
    TValues a;
    for (int i = 0; i < SVertexAttributes::knCount; ++i)
        a[i] = s.m_afValues[i];
    return a;
}

// Mode 9 is only a starting point, as all twelve values are overwritten.
SVertexAttributes Make(const TValues& a)
{
    SVertexAttributes s(9);
    for (int i = 0; i < SVertexAttributes::knCount; ++i)
        s.m_afValues[i] = a[i];
    return s;
}

// kfUp fills the direction floats by default: 8 and 9 in mode 6, and 1, 4, 7 and 10 in mode 7.
// kfZero fills 0, 3, 6 and 9 in mode 7.
constexpr float kfUp = 50.5099f;
constexpr float kfZero = 0.0001f;

} // namespace

TEST(SVertexAttributes, DefaultsByMode)
{
    struct SCase
    {
        int nMode;
        TValues aExpected;
    };
    const TValues aZero{};
    const SCase aCases[] = {
        {0, aZero},
        {5, aZero},
        {6, {0, 0, 0, 0, 0, 0, 0, 0, kfUp, kfUp, 0, 0}},
        {7, {kfZero, kfUp, 0, kfZero, kfUp, 0, kfZero, kfUp, 0, kfZero, kfUp, 0}},
        {8, aZero},
        {9, aZero},
        {-1, aZero},
        {42, aZero},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nMode);
        EXPECT_EQ(Values(SVertexAttributes(c.nMode)), c.aExpected);
    }
}

TEST(SVertexAttributes, DefaultFollowsApplicationMode)
{
    // Runs before the application exists, so the default is zeros; the same constructor follows
    // mode 7 once it does.
    EXPECT_EQ(Values(SVertexAttributes()), TValues{});
    CWindModeApp app(7);
    EXPECT_EQ(SVertexAttributes(), SVertexAttributes(7));
    SVertexAttributes s;
    s.Clear();
    EXPECT_EQ(Values(s), TValues{});
}

TEST(SVertexAttributes, LegacyLerpSplitsWholeAndFraction)
{
    const SVertexAttributes a = Make({500.25f, PackDirection(0, 0, 1), 100.0f, PackDirection(0, 1, 0), 1, 2, 3, 4, 5, 6, 7, 8});
    const SVertexAttributes b = Make({1000.75f, PackDirection(0, 0, 1), 300.5f, PackDirection(1, 0, 0), 9, 9, 9, 9, 9, 9, 9, 9});
    const SVertexAttributes s = SVertexAttributes::Lerp(a, b, 0.5f, 3);
    // Whole parts 500 and 1000 meet at 750 and fractions 0.25 and 0.75 at 0.5, together 750.5.
    EXPECT_FLOAT_EQ(s.m_afValues[0], 750.5f);
    EXPECT_FLOAT_EQ(s.m_afValues[2], 200.25f);
    // Equal directions pass through; unequal ones are interpolated and renormalised.
    EXPECT_EQ(s.m_afValues[1], a.m_afValues[1]);
    const SVector3 v = UnpackDirection(s.m_afValues[3]);
    EXPECT_NEAR(v.x, 0.707f, 0.03f);
    EXPECT_NEAR(v.y, 0.707f, 0.03f);
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ(s.m_afValues[i], a.m_afValues[i]) << i;
}

TEST(SVertexAttributes, VisualEffectsLerpKeepsOnlyEqualDirections)
{
    CWindModeApp app(7);
    SVertexAttributes a(7);
    SVertexAttributes b(7);
    const float fDirection = PackDirection(SVector3(1, 1, 0).Normalized());
    a.m_afValues[1] = fDirection;
    b.m_afValues[1] = PackDirection(0, 1, 0);
    a.m_afValues[4] = fDirection;
    b.m_afValues[4] = fDirection;
    a.m_afValues[2] = 0.2f;
    b.m_afValues[2] = 0.6f;
    a.m_afValues[0] = PackDirectionPolar({1, 0, 0});
    b.m_afValues[0] = PackDirectionPolar({1, 0, 0});

    const SVertexAttributes s = SVertexAttributes::Lerp(a, b, 0.5f, 7);
    // The directions at 1 differ, so the result falls back to the default kfUp; those at 4 agree
    // and pass through. The scalar at 2 is blended: 0.2 and 0.6 give 0.4.
    EXPECT_EQ(s.m_afValues[1], kfUp);
    EXPECT_EQ(s.m_afValues[4], fDirection);
    EXPECT_FLOAT_EQ(s.m_afValues[2], 0.4f);
    EXPECT_EQ(s.m_afValues[0], a.m_afValues[0]);
    EXPECT_EQ(s.m_afValues[3], kfZero);
}

TEST(SVertexAttributes, GamesLerpIsLinearWithRenormalisedDirections)
{
    SVertexAttributes a(6);
    SVertexAttributes b(6);
    for (int i : {0, 3, 7, 10, 11})
    {
        a.m_afValues[i] = 1.0f;
        b.m_afValues[i] = 3.0f;
    }
    b.m_afValues[8] = PackDirection(1, 0, 0);
    const SVertexAttributes s = SVertexAttributes::Lerp(a, b, 0.25f, 6);
    for (int i : {0, 3, 7, 10, 11})
        EXPECT_FLOAT_EQ(s.m_afValues[i], 1.5f) << i;
    EXPECT_NEAR(UnpackDirection(s.m_afValues[8]).Length(), 1.0f, 1e-5f);
    // The first input keeps the default up direction at 8 and the second points along x, so a
    // quarter of the way z still outweighs x.
    EXPECT_GT(UnpackDirection(s.m_afValues[8]).z, UnpackDirection(s.m_afValues[8]).x);
}

TEST(SVertexAttributes, OtherModesLerpToDefault)
{
    const SVertexAttributes a = Make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Both inputs are the same, so a real blend would return a; zeros show that these modes ignore
    // the inputs.
    for (int nMode : {8, 9, 100})
        EXPECT_EQ(Values(SVertexAttributes::Lerp(a, a, 0.5f, nMode)), TValues{}) << nMode;
}

TEST(SVertexAttributes, Blend3ByMode)
{
    SMeshVertex P, Q, R;
    P.m_sAttributes = Make({1, 1, 1, 1, 1, 1, 1, 1, PackDirection(0, 0, 1), PackDirection(0, 0, 1), 1, 1});
    Q.m_sAttributes = Make({2, 2, 2, 2, 2, 2, 2, 2, PackDirection(0, 0, 1), PackDirection(0, 0, 1), 2, 2});
    R.m_sAttributes = Make({4, 4, 4, 4, 4, 4, 4, 4, PackDirection(0, 0, 1), PackDirection(0, 0, 1), 4, 4});
    // Scalars are 1, 2 and 4, so the weighted sum is 0.5 + 0.5 + 1 = 2. Mode 2 takes P whole
    // instead, and mode 9 gives zeros.
    const float afWeights[3] = {0.5f, 0.25f, 0.25f};

    EXPECT_EQ(SVertexAttributes::Blend3(P, Q, R, afWeights, 2), P.m_sAttributes);

    const SVertexAttributes sGames = SVertexAttributes::Blend3(P, Q, R, afWeights, 6);
    for (int i : {0, 5, 7, 10, 11})
        EXPECT_FLOAT_EQ(sGames.m_afValues[i], 2.0f) << i;
    EXPECT_GT(UnpackDirection(sGames.m_afValues[8]).z, 0.99f);

    const SVertexAttributes sEffects = SVertexAttributes::Blend3(P, Q, R, afWeights, 7);
    EXPECT_FLOAT_EQ(sEffects.m_afValues[2], 2.0f);
    EXPECT_FLOAT_EQ(sEffects.m_afValues[11], 2.0f);

    EXPECT_EQ(Values(SVertexAttributes::Blend3(P, Q, R, afWeights, 9)), TValues{});
}
