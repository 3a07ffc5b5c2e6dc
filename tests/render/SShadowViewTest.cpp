/*
 * Checks the matrices that fit a light's shadow map round a box. Fit takes the box and the light's
 * orientation, and the tests send points through the resulting matrices: the corners must stay
 * within -1 to 1 on each axis, the centre must land in the middle, and depth must grow along the
 * light's direction. An empty box must still give a usable eye.
 */
#include "render/SShadowView.h"

#include "scene/helpers/ZelLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

struct SShadowViewCase
{
    const char* m_pName;
    SBox m_box;
};

// The three bits of i choose the maximum or minimum of x, y and z: i = 5 has bits 1 and 4 set,
// which gives maximum x, minimum y and maximum z.
std::vector<SVector3> ShadowViewCorners(const SBox& box)
{
    std::vector<SVector3> aCorners;
    for (int i = 0; i < 8; ++i)
        aCorners.emplace_back((i & 1) != 0 ? box.m_vecMax.x : box.m_vecMin.x,
                              (i & 2) != 0 ? box.m_vecMax.y : box.m_vecMin.y,
                              (i & 4) != 0 ? box.m_vecMax.z : box.m_vecMin.z);
    return aCorners;
}

} // namespace

// The scene light as the program makes it, tilted, and one straight overhead.
TEST(SShadowView, EveryCornerOfTheModelLandsInsideTheLightsMap)
{
    ZelLight light(nullptr);
    SMatrix4x4 matTilted;
    light.GetMatrix(matTilted);
    const SMatrix4x4 matOverhead;
    const SShadowViewCase aCases[] = {
        {"tree", SBox(SVector3(-4.0f, -3.0f, 0.0f), SVector3(4.0f, 3.0f, 12.0f))},
        {"far from the origin", SBox(SVector3(100.0f, 50.0f, 0.0f), SVector3(102.0f, 53.0f, 6.0f))},
        // Small enough that four half-widths of depth would not reach its far side.
        {"seedling", SBox(SVector3(-0.05f, -0.05f, 0.0f), SVector3(0.05f, 0.05f, 0.2f))},
    };
    for (const SMatrix4x4& matOrientation : {matTilted, matOverhead})
    {
        for (const SShadowViewCase& c : aCases)
        {
            const SShadowView shadow = SShadowView::Fit(c.m_box, matOrientation);
            for (const SVector3& vecCorner : ShadowViewCorners(c.m_box))
            {
                const SVector3 vecClip = shadow.m_matShadow.TransformPoint(vecCorner);
                EXPECT_LE(std::fabs(vecClip.x), 1.0f) << c.m_pName;
                EXPECT_LE(std::fabs(vecClip.y), 1.0f) << c.m_pName;
                EXPECT_LE(std::fabs(vecClip.z), 1.0f) << c.m_pName;
            }
            // The centre is in the middle of the map, and nearer the light means nearer in depth.
            const SVector3 vecCentre = (c.m_box.m_vecMin + c.m_box.m_vecMax) * 0.5f;
            const SVector3 vecMiddle = shadow.m_matShadow.TransformPoint(vecCentre);
            EXPECT_NEAR(vecMiddle.x, 0.0f, 1e-4f) << c.m_pName;
            EXPECT_NEAR(vecMiddle.y, 0.0f, 1e-4f) << c.m_pName;
            const SVector3 vecLight = SShadowView::LightDirection(matOrientation);
            // A step of 0.01 against the light's direction goes towards the light. It is small
            // enough to stay inside even the seedling, which reaches 0.05 from its centre at its
            // narrowest.
            const SVector3 vecToward = shadow.m_matShadow.TransformPoint(vecCentre - vecLight * 0.01f);
            EXPECT_LT(vecToward.z, vecMiddle.z) << c.m_pName;
        }
    }
}

TEST(SShadowView, LightDirectionFollowsTheLightsOrientation)
{
    const SMatrix4x4 matOverhead;
    const SVector3 vecDown = SShadowView::LightDirection(matOverhead);
    EXPECT_FLOAT_EQ(vecDown.z, -1.0f);
    SMatrix4x4 matTurned;
    // A quarter turn about x tips the straight-down direction into the horizontal, so z becomes 0
    // while the length stays 1. Which way it points is left open.
    matTurned.RotateAxis(SVector3(1.0f, 0.0f, 0.0f), 90.0f);
    const SVector3 vecSideways = SShadowView::LightDirection(matTurned);
    EXPECT_NEAR(vecSideways.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(vecSideways.z, 0.0f, 1e-5f);
}

TEST(SShadowView, EmptyBoxPutsTheEyeOneUnitBehindTheOriginAlongTheLight)
{
    const SMatrix4x4 matOverhead;
    const SShadowView shadow = SShadowView::Fit(SBox(), matOverhead);
    // An empty box has no size, so the half extent is a tiny positive number instead of 0.
    EXPECT_FLOAT_EQ(shadow.m_fHalfExtent, 0.00001f);
    EXPECT_NEAR(shadow.m_vecEye.x, 0.0f, 1e-6f);
    EXPECT_NEAR(shadow.m_vecEye.y, 0.0f, 1e-6f);
    // The light points down, so the eye lies above the origin by 1 plus the half extent: 1 +
    // 0.00001. The tolerance of 1e-6 is fine enough to tell that from a plain 1.
    EXPECT_NEAR(shadow.m_vecEye.z, 1.00001f, 1e-6f);
    // The view takes the eye to the origin of the light's space.
    const SVector3 vecEyeInView = shadow.m_matView.TransformPoint(shadow.m_vecEye);
    EXPECT_NEAR(vecEyeInView.Length(), 0.0f, 1e-5f);
}
