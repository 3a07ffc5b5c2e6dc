/*
 * Tests the colours a branch computes for its spine points. SColorBranches hangs a child with five
 * points on a parent of one colour, so an inherited value does not depend on where the child
 * starts. One test combines set and offset styles with the generator's profile curves, one checks
 * the wind colouring used in another application mode, and one samples a colour between points.
 * The CWindModeApp object selects the mode, so the first two tests create it before computing
 * colours.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "tests/framework/WindModeApp.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// RGBA8 with red in the lowest byte.
constexpr std::uint32_t Rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Alpha is fixed at 255 and the channels are not masked, so each must lie in 0 to 255. Rgba(0,
    // 153, 150) is 0xff969900.
    return 0xff000000u | (b << 16) | (g << 8) | r;
}

// A parent branch coloured (r, g, b) along its whole length and a child at half its length.
struct SColorBranches
{
    SColorBranches(std::uint32_t uiParentColor)
    {
        // The spines are written straight into level zero, so the colour steps can run without a
        // geometry build.
        parent.GetLevelZero().m_vSpinePoints = StraightSpine(3, 2.0f, 1.0f, 1.0f);
        for (SSpinePoint& point : parent.GetLevelZero().m_vSpinePoints)
            point.m_uiColor = uiParentColor;
        parent.AddChild(&child, true);
        child.SetAbsoluteStartPercent(0.5f);
        // Five points put t at 0, 0.25, 0.5, 0.75 and 1, the steps at which the red profile is
        // checked.
        child.GetLevelZero().m_vSpinePoints = StraightSpine(5, 4.0f, 0.5f, 0.5f);
    }
    std::vector<std::uint32_t> Colors() const
    {
        std::vector<std::uint32_t> aColors;
        for (const SSpinePoint& point : child.GetLevelZero().m_vSpinePoints)
            aColors.push_back(point.m_uiColor);
        return aColors;
    }

    CBranchNode parent;
    CBranchNode child;
};
} // namespace

TEST(CBranchNodeVertexColors, SettingsSetOrOffsetEachChannel)
{
    CWindModeApp app(7);
    CTreeModel model;
    CBranchNode templateNode;
    CGenerator generator(&model, &templateNode);
    model.SetComputeVertexColors(true);
    // Red rises along the branch; the others keep their value.
    auto* pRed = static_cast<CSplineProperty*>(generator.FindProperty(u"Vertex Color:Red:Value"));
    ASSERT_NE(pRed, nullptr);
    pRed->EnsureProfileCurve();
    // Preset 4 climbs from 0 to 1 along the branch; preset 1, used below, is flat and lets the
    // plain value through.
    pRed->GetProfileCurve()->SetPreset(4);
    for (const char16_t* szKey : {u"Vertex Color:Green:Value", u"Vertex Color:Blue:Value"})
    {
        auto* pProperty = static_cast<CSplineProperty*>(generator.FindProperty(szKey));
        ASSERT_NE(pProperty, nullptr);
        pProperty->EnsureProfileCurve();
        pProperty->GetProfileCurve()->SetPreset(1);
    }
    struct SCase
    {
        const char* m_szName;
        int m_anStyles[3];
        float m_afValues[3];
        std::vector<std::uint32_t> m_aExpected;
    };
    const std::uint32_t uiParent = Rgba(40, 80, 120);
    // Style 0 sets the channel and style 1 adds to the parent's. In the last case red at t = 0.25
    // is trunc(63.75 + 0.5) = 64 and at 0.75 trunc(191.25 + 0.5) = 191; green is 80 / 255 + 2 and
    // blue 120 / 255 - 1, both outside 0 to 1.
    const SCase aCases[] = {
        {"all set to 0 is opaque black", {0, 0, 0}, {0, 0, 0}, std::vector<std::uint32_t>(5, Rgba(0, 0, 0))},
        {"all offset by 0 is the parent's colour", {1, 1, 1}, {0, 0, 0}, std::vector<std::uint32_t>(5, uiParent)},
        // Red t x 1 rounds to trunc(255 t + 0.5); green pushed past 1 clamps; blue below 0 clamps.
        {"profiles and clamps",
         {0, 1, 1},
         {1.0f, 2.0f, -1.0f},
         {Rgba(0, 255, 0), Rgba(64, 255, 0), Rgba(128, 255, 0), Rgba(191, 255, 0), Rgba(255, 255, 0)}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SColorBranches branches(uiParent);
        // The generator gives the child its profile curves, and its model carries the switch that
        // turns vertex colours on.
        branches.child.SetGenerator(&generator);
        const int anStyles[3] = {CBranchNode::R_VERTEX_COLOR_RED_STYLE, CBranchNode::R_VERTEX_COLOR_GREEN_STYLE,
                                 CBranchNode::R_VERTEX_COLOR_BLUE_STYLE};
        const int anValues[3] = {CBranchNode::R_VERTEX_COLOR_RED_VALUE, CBranchNode::R_VERTEX_COLOR_GREEN_VALUE,
                                 CBranchNode::R_VERTEX_COLOR_BLUE_VALUE};
        for (int k = 0; k < 3; ++k)
        {
            SetIntSetting(branches.child, anStyles[k], c.m_anStyles[k]);
            SetSetting(branches.child, anValues[k], c.m_afValues[k]);
        }
        branches.child.ComputeSpineVertexColors(branches.child.GetLevelZero().m_vSpinePoints);
        EXPECT_EQ(branches.Colors(), c.m_aExpected);
        // The generator is shared by the cases, so the child lets go of it before being destroyed.
        branches.child.SetGenerator(nullptr);
    }
}

TEST(CBranchNodeVertexColors, WindColoursCarryTheWindLevelInRedGreenAndBlue)
{
    struct SCase
    {
        const char* m_szName;
        int m_nMode;
        bool m_bApply;
        std::uint32_t m_uiExpected;
    };
    const std::uint32_t uiParent = Rgba(40, 80, 200);
    // When applied, green is 0.6 x 255 = 153 and blue is 200 x (1 - 0.25) = 150. When not applied,
    // the parent's colour is passed on. Mode 7 without a generator gives white even with the apply
    // switch on.
    const SCase aCases[] = {
        // Level 1: no red, the hidden green, the parent's blue less weight 0.25 of it.
        {"applied on a first level", 8, true, Rgba(0, 153, 150)},
        {"not applied", 8, false, uiParent},
        {"neither colours nor wind colours", 7, true, 0xffffffffu},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CWindModeApp app(c.m_nMode);
        SColorBranches branches(uiParent);
        SetIntSetting(branches.child, CBranchNode::R_WIND_LUMBERYARD_APPLY, c.m_bApply ? 1 : 0);
        // The other wind switch stays off so that only the one above decides the result.
        SetIntSetting(branches.child, CBranchNode::R_WIND_VFX_APPLY, 0);
        SetSetting(branches.child, CBranchNode::R_WIND_LUMBERYARD_WEIGHT, 0.25f);
        SetSetting(branches.child, CBranchNode::R_VERTEX_COLOR_HIDDEN_GREEN_VALUE, 0.6f);
        // The parent carries no wind level, so an applied child starts level 1.
        branches.child.ComputeWindWeightsAndColors(branches.child.GetLevelZero());
        // The condition groups as (applied and mode 8) ? 1 : 0, so level 1 is expected only when
        // both hold.
        EXPECT_EQ(branches.child.GetWindLevel(), c.m_bApply && c.m_nMode == 8 ? 1 : 0);
        EXPECT_EQ(branches.Colors(), std::vector<std::uint32_t>(5, c.m_uiExpected));
    }
}

TEST(CBranchNodeVertexColors, ColourAtAPositionInterpolatesTheSpine)
{
    CBranchNode node;
    node.GetLevelZero().m_vSpinePoints = StraightSpine(3, 2.0f, 1.0f, 1.0f);
    std::vector<SSpinePoint>& aPoints = node.GetLevelZero().m_vSpinePoints;
    aPoints[0].m_uiColor = Rgba(0, 0, 0);
    aPoints[1].m_uiColor = Rgba(255, 51, 0);
    aPoints[2].m_uiColor = Rgba(255, 255, 255);
    // The points sit at 0, 0.5 and 1, so 0.25 is midway in the first pair: red is 127.5 / 255 =
    // 0.5 and green 25.5 / 255 = 0.1, with no rounding to whole bytes.
    const std::array<float, 3> afHalfway = node.GetColorAt(0.25f, -1, false, SVector3());
    EXPECT_NEAR(afHalfway[0], 0.5f, 1e-6f);
    EXPECT_NEAR(afHalfway[1], 0.1f, 1e-6f);
    EXPECT_NEAR(afHalfway[2], 0.0f, 1e-6f);
    // With the third argument true, the spine colours are ignored and white comes back.
    EXPECT_EQ(node.GetColorAt(0.25f, -1, true, SVector3()), (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
    // Outside the spine there is no pair.
    EXPECT_EQ(node.GetColorAt(1.5f, -1, false, SVector3()), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}
