/*
 * Checks ResampleSpineByArcLength, which spreads spine points evenly along the path and returns
 * the path's length, or returns 0 and leaves the target alone when there is no path or no guard
 * length.
 */
#include "framework/SpineArcLength.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The radius equals z, so it must come out evenly spaced like the position, and the flags hold the
// index, which tells which source point they came from.
std::vector<SSpinePoint> SpineAt(const std::vector<float>& afZ)
{
    std::vector<SSpinePoint> aPoints(afZ.size());
    for (std::size_t i = 0; i < afZ.size(); ++i)
    {
        aPoints[i].m_vecPosition = SVector3(0.0f, 0.0f, afZ[i]);
        aPoints[i].m_fRadius = afZ[i];
        aPoints[i].m_ucFlags = std::uint8_t(i);
    }
    return aPoints;
}
} // namespace

TEST(SpineArcLength, RespacesEvenlyAndAnswersTheArcLength)
{
    // Gaps of 1, 2 and 3 add up to 6; four points leave three equal steps of 2. The target z = 2
    // lies between sources 1 and 2 and so takes flags 2.
    const std::vector<SSpinePoint> aSource = SpineAt({0.0f, 1.0f, 3.0f, 6.0f});
    std::vector<SSpinePoint> aTarget;
    EXPECT_FLOAT_EQ(ResampleSpineByArcLength(aSource, aTarget, 1.0f, 0), 6.0f);
    ASSERT_EQ(aTarget.size(), 4u);
    const float afZ[] = {0.0f, 2.0f, 4.0f, 6.0f};
    // The flags of the source point at or past each target.
    const std::uint8_t auFlags[] = {0, 2, 3, 3};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(aTarget[i].m_vecPosition.z, afZ[i], 1e-5f) << i;
        EXPECT_NEAR(aTarget[i].m_fRadius, afZ[i], 1e-5f) << i;
        EXPECT_EQ(aTarget[i].m_ucFlags, auFlags[i]) << i;
    }
}

TEST(SpineArcLength, LeavesTheTargetAloneWithoutAPathOrGuard)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<float> m_afZ;
        float m_fGuard;
    };
    const SCase aCases[] = {
        {"one point", {0.0f}, 1.0f},
        {"no points", {}, 1.0f},
        {"no guard length", {0.0f, 1.0f}, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        // Three points, a count none of the sources has, make an unwanted rewrite visible.
        std::vector<SSpinePoint> aTarget = SpineAt({5.0f, 7.0f, 9.0f});
        EXPECT_EQ(ResampleSpineByArcLength(SpineAt(c.m_afZ), aTarget, c.m_fGuard, 0), 0.0f);
        ASSERT_EQ(aTarget.size(), 3u);
        EXPECT_EQ(aTarget[1].m_vecPosition.z, 7.0f);
    }
}
