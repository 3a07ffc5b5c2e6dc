/*
 * Checks how a growing branch is cut down from its stored full-grown spine at a given frame.
 * Prepare gives a node a straight spine, switches on its growth record and stores the spine there.
 * ComputeGrowthPass then works from that record and the model's timeline and leaves the shortened
 * spine in level zero, where the tests compare lengths, radii or texture V with values worked out
 * by hand. The frame must be set before the pass, and a test changes settings after Prepare, which
 * writes its own values for many of them.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "nodes/branch/SBranchGrowthRecord.h"
#include "tests/framework/WindModeApp.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <vector>

namespace
{
// A model animating growth at frame fTime with branch rate 0.1, and a branch generator whose
// speed profile is linear, so a branch's grown fraction equals its linear progress.
class CBranchNodeGrowth : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTime(0.0f);
        SetProfile(u"Growth:Speed scale", 4);
        SetProfile(u"Growth:Radius", 1);
        SetProfile(u"Skin:Radius:Absolute", 1);
    }
    // Starts from the model's current timeline data, so fields not set here keep their values.
    // With these settings the expected numbers work out to 0.1 units of length per frame at speed
    // 1: 20 frames grow 2 units.
    void SetTime(float fTime)
    {
        STimelineData data = m_model.GetTimelineData();
        data.m_bGrowth = true;
        data.m_fBranchRateGUI = 1.0f;
        data.m_fGrowthFrame = fTime;
        m_model.SetTimelineData(data);
    }
    // The key must name a spline property, because the cast is unchecked. As the radius tests
    // show, preset 4 rises from 0 to 1 and preset 5 falls from 1 to 0.
    void SetProfile(const char16_t* szKey, int nPreset)
    {
        auto* pProperty = static_cast<CSplineProperty*>(m_generator.FindProperty(szKey));
        // A fatal assertion returns from this helper alone; the calling test runs on with the
        // failure recorded.
        ASSERT_NE(pProperty, nullptr);
        // Comes first so that the curve dereferenced on the next line exists.
        pProperty->EnsureProfileCurve();
        pProperty->GetProfileCurve()->SetPreset(nPreset);
    }
    // A spine-only branch of nPoints points over fLength with its full-grown spine stored.
    void Prepare(CBranchNode& node, float fLength, int nPoints, float fOffset)
    {
        node.SetGenerator(&m_generator);
        node.GetLevelZero().m_vSpinePoints = StraightSpine(nPoints, fLength, 1.0f, 1.0f);
        node.SetRadius(1.0f);
        node.SetState(CNode::NS_VALID_POSITION, true);
        SetIntSetting(node, CBranchNode::R_SKIN_TYPE, 3);
        SetSetting(node, CBranchNode::R_GROWTH_SPEED_SCALE, 1.0f);
        // The cast drops any fraction, so offsets are given in whole frames.
        SetIntSetting(node, CBranchNode::R_GROWTH_TIMING_OFFSET, int(fOffset));
        SetIntSetting(node, CBranchNode::R_GROWTH_TIMING_STYLE, 1);
        SetSetting(node, CBranchNode::R_GROWTH_TIMING_START, 0.5f);
        // Noise, unfurling and smoothing are switched off so that points stay on the straight line
        // and the hand-computed values hold.
        SetSetting(node, CBranchNode::R_GROWTH_NOISE_SPEED_AMOUNT, 0.0f);
        SetSetting(node, CBranchNode::R_GROWTH_NOISE_WOBBLE_AMOUNT, 0.0f);
        SetSetting(node, CBranchNode::R_GROWTH_UNFURL, 0.0f);
        SetSetting(node, CBranchNode::R_GROWTH_SMOOTHING, 0.0f);
        // The record has to exist before the spine can be stored in it, and the spine points must
        // already be set, as they are what gets stored.
        node.UpdateGrowthRecord(true);
        node.StoreFullGrownSpine();
    }

    // The same, 12 long with 33 points and a skin of rings of 10 vertices.
    void PrepareSkinned(CBranchNode& node)
    {
        // At 12 long and 0.1 per frame the branch is half grown at frame 60, the frame both skin
        // tests use. The skin type follows because Prepare has just set the spine-only one.
        Prepare(node, 12.0f, 33, 0.0f);
        SetIntSetting(node, CBranchNode::R_SKIN_TYPE, 0);
        SetIntSetting(node, CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE, 9);
        SetSetting(node, CBranchNode::R_SEGMENTS_SCALAR, 1.0f);
    }

    // Declaration order matters: the generator takes pointers to the model and the template, so
    // both are built before it and destroyed after it.
    CWindModeApp m_app{9};
    CTreeModel m_model;
    CBranchNode m_template;
    CGenerator m_generator{&m_model, &m_template};
};
} // namespace

TEST_F(CBranchNodeGrowth, GrownFractionFollowsTimeSpeedAndOffset)
{
    // Length 4, speed 1, rate 0.1: the linear progress is 0.1 (T - start) / 4.
    struct SCase
    {
        const char* m_szName;
        float m_fTime;
        float m_fOffset;
        float m_fFraction; // 0 for not grown
        float m_fSlope;    // of the linear speed profile while the progress lies in [0, 1]
        // Expected length at each surviving point; its size is also the expected point count, and
        // it is empty when nothing has grown.
        std::vector<float> m_afLengths;
    };
    const SCase aCases[] = {
        {"halfway", 20.0f, 0.0f, 0.5f, 1.0f, {0.0f, 1.0f, 2.0f}},
        {"a quarter keeps two points", 10.0f, 0.0f, 0.25f, 1.0f, {0.0f, 1.0f}},
        {"a cut between points is interpolated", 20.0f, 8.0f, 0.3f, 1.0f, {0.0f, 1.0f, 1.2f}},
        {"fully grown keeps every point", 40.0f, 0.0f, 1.0f, 1.0f, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {"later still stays whole", 90.0f, 0.0f, 1.0f, 0.0f, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {"before the start", 5.0f, 10.0f, 0.0f, 0.0f, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SetTime(c.m_fTime);
        CBranchNode node;
        Prepare(node, 4.0f, 5, c.m_fOffset);
        node.ComputeGrowthPass();
        const SBranchGrowthRecord* pGrowth = node.GetGrowthRecord();
        ASSERT_NE(pGrowth, nullptr);
        EXPECT_NEAR(pGrowth->m_fGrownFraction, c.m_fFraction, 1e-5f);
        EXPECT_EQ(node.IsNotYetGrown(), c.m_fFraction == 0.0f);
        const std::vector<SSpinePoint>& aPoints = node.GetLevelZero().m_vSpinePoints;
        // Fatal, because the loop below indexes the expected lengths by the spine's own size.
        ASSERT_EQ(aPoints.size(), c.m_afLengths.size());
        for (std::size_t i = 0; i < aPoints.size(); ++i)
        {
            EXPECT_NEAR(aPoints[i].m_fLength, c.m_afLengths[i], 1e-5f);
            // The spine runs straight along z, so a point's height equals its length, the
            // interpolated tip at 1.2 included.
            EXPECT_NEAR(aPoints[i].m_vecPosition.z, c.m_afLengths[i], 1e-5f);
        }
        // The full-grown spine stays stored for the next frame.
        EXPECT_EQ(pGrowth->m_vSpinePoints.size(), 5u);
        const SGrowthState state = node.GetGrowthState();
        EXPECT_TRUE(state.m_bActive);
        EXPECT_NEAR(state.m_fGrownFraction, c.m_fFraction, 1e-5f);
        // A branch not yet grown shows no length at all.
        EXPECT_FLOAT_EQ(state.m_fFullLength, c.m_fFraction > 0.0f ? 4.0f : 0.0f);
        // The slope drops to 0 once progress leaves [0, 1]: frame 90 gives 0.1 x 90 / 4 = 2.25,
        // and frame 5 with offset 10 gives -0.125. At exactly 1, frame 40, it is still 1.
        EXPECT_NEAR(pGrowth->m_fSpeedSlope, c.m_fSlope, 1e-2f);
    }
}

TEST_F(CBranchNodeGrowth, TimeAtALengthAndWithoutSpeed)
{
    CBranchNode node;
    Prepare(node, 4.0f, 5, 6.0f);
    // By frame 100 the branch is long fully grown, yet the answer below stays 6 + 20 = 26: it
    // depends on the length asked for, not on the current frame.
    SetTime(100.0f);
    node.ComputeGrowthPass();
    // Linear profile: length 2 of 4 is reached after 0.5 x 4 / 0.1 frames past the start.
    EXPECT_NEAR(node.GetGrowthTimeAt(2.0f), 26.0f, 1e-4f);
    SetSetting(node, CBranchNode::R_GROWTH_SPEED_SCALE, 0.0f);
    // Without speed the length is never reached, which is reported as -1. A node that never went
    // through Prepare gives a different marker, 5000000, so callers have two special values to
    // tell apart.
    EXPECT_EQ(node.GetGrowthTimeAt(2.0f), -1.0f);
    CBranchNode still;
    EXPECT_EQ(still.GetGrowthTimeAt(2.0f), 5000000.0f);
}

TEST_F(CBranchNodeGrowth, RadiusRevealsOrStretchesTheProfile)
{
    // Radii taper linearly from 1 to 0; the branch is half grown.
    SetProfile(u"Skin:Radius:Absolute", 5);
    SetTime(20.0f);
    struct SCase
    {
        const char* m_szName;
        int m_nStyle;
        std::vector<float> m_afRadii;
    };
    const SCase aCases[] = {
        {"reveal keeps the full-grown radii", 0, {1.0f, 0.75f, 0.5f}},
        // The whole taper is squeezed into what has grown: the tip is as thin as the full tip.
        {"stretch", 1, {1.0f, 0.5f, 0.0f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        Prepare(node, 4.0f, 5, 0.0f);
        // The radii go into the stored spine, not the live one, because the pass rebuilds the live
        // points from the record. They match the generator's falling profile, which stretching
        // rescales against.
        for (SSpinePoint& point : node.GetGrowthRecord()->m_vSpinePoints)
            point.m_fRadius = 1.0f - point.m_fPositionFraction;
        SetIntSetting(node, CBranchNode::R_GROWTH_RADIUS_STYLE, c.m_nStyle);
        node.ComputeGrowthPass();
        const std::vector<SSpinePoint>& aPoints = node.GetLevelZero().m_vSpinePoints;
        ASSERT_EQ(aPoints.size(), c.m_afRadii.size());
        // Take the middle point, at length 1. Revealed, it sits at 1/4 of the full length and
        // keeps radius 0.75; stretched, it sits at 1/2 of the grown length and gets 0.5.
        for (std::size_t i = 0; i < aPoints.size(); ++i)
            EXPECT_NEAR(aPoints[i].m_fRadius, c.m_afRadii[i], 1e-5f);
    }
}

TEST_F(CBranchNodeGrowth, StretchWhereTheProfileIsZeroStaysFinite)
{
    // Rising from 0: the first point's profile is 0, so its radius has no base to rescale.
    SetProfile(u"Skin:Radius:Absolute", 4);
    SetTime(20.0f);
    CBranchNode node;
    Prepare(node, 4.0f, 5, 0.0f);
    for (SSpinePoint& point : node.GetGrowthRecord()->m_vSpinePoints)
        point.m_fRadius = point.m_fPositionFraction;
    SetIntSetting(node, CBranchNode::R_GROWTH_RADIUS_STYLE, 1);
    node.ComputeGrowthPass();
    const std::vector<SSpinePoint>& aPoints = node.GetLevelZero().m_vSpinePoints;
    ASSERT_EQ(aPoints.size(), 3u);
    const float afExpected[3] = {0.0f, 0.5f, 1.0f};
    // The second point goes from 0.25 to 0.25 x 0.5 / 0.25 = 0.5 and the third from 0.5 to 1. The
    // first would be 0 / 0, and a NaN fails this comparison, so it also checks that the radius is
    // finite.
    for (std::size_t i = 0; i < aPoints.size(); ++i)
        EXPECT_NEAR(aPoints[i].m_fRadius, afExpected[i], 1e-5f);
}

TEST_F(CBranchNodeGrowth, ChildrenWaitForTheParentAndAStillParentNeverCarriesThem)
{
    struct SCase
    {
        const char* m_szName;
        float m_fParentSpeed;
        float m_fTime;
        bool m_bGrown;
        float m_fFraction;
    };
    // Parent 4 long at speed 1 starts at 0. The child at 0.75 (radius 1) waits for half the parent's
    // length (start 0.5: 0.5 x 4 / 0.1 = 20 frames), which is also when the parent reaches
    // 4 + 1 - 0.75 x 4; then it grows its own length 2 at 0.1 per frame.
    const SCase aCases[] = {
        {"before the parent gets there", 1.0f, 15.0f, false, 0.0f},
        {"half grown", 1.0f, 30.0f, true, 0.5f},
        {"a parent without speed never carries the child", 0.0f, 30.0f, false, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SetTime(c.m_fTime);
        CBranchNode parent;
        Prepare(parent, 4.0f, 5, 0.0f);
        // Set after Prepare, which resets the speed to 1.
        SetSetting(parent, CBranchNode::R_GROWTH_SPEED_SCALE, c.m_fParentSpeed);
        CBranchNode child;
        parent.AddChild(&child, true);
        child.SetAbsoluteStartPercent(0.75f);
        Prepare(child, 2.0f, 3, 0.0f);
        // The parent goes first, since the child's start depends on the parent's growth. At frame
        // 30 the child has had 10 frames: 0.1 x 10 / 2 = 0.5.
        parent.ComputeGrowthPass();
        child.ComputeGrowthPass();
        EXPECT_EQ(!child.IsNotYetGrown(), c.m_bGrown);
        EXPECT_NEAR(child.GetGrowthRecord()->m_fGrownFraction, c.m_fFraction, 1e-5f);
        // A NaN or infinity in one coordinate makes the sum non-finite, so one check covers all
        // three.
        for (const SSpinePoint& point : child.GetLevelZero().m_vSpinePoints)
            EXPECT_TRUE(std::isfinite(point.m_vecPosition.x + point.m_vecPosition.y + point.m_vecPosition.z));
    }
}

TEST_F(CBranchNodeGrowth, DecoratorsAndBranchesWithoutARecordShowNothing)
{
    SetTime(20.0f);
    CBranchNode shell;
    Prepare(shell, 4.0f, 5, 0.0f);
    // At frame 20 this branch would otherwise be half grown, so the empty spine comes from the
    // decorator setting alone.
    SetIntSetting(shell, CBranchNode::R_DECORATOR_ENABLED, 1);
    shell.ComputeGrowthPass();
    EXPECT_TRUE(shell.IsNotYetGrown());
    EXPECT_TRUE(shell.GetLevelZero().m_vSpinePoints.empty());

    CBranchNode plain;
    Prepare(plain, 4.0f, 5, 0.0f);
    // Passing false removes the record that Prepare made; the pass must then cope with a null
    // record.
    plain.UpdateGrowthRecord(false);
    plain.ComputeGrowthPass();
    EXPECT_TRUE(plain.IsNotYetGrown());
    EXPECT_EQ(plain.GetGrowthRecord(), nullptr);
}

TEST_F(CBranchNodeGrowth, SameGrownSkinOnOneAndEightThreads)
{
    SetTime(60.0f);
    const auto grow = [this](int nThreads) {
        // The thread count outlives the lambda, so the old value is put back before returning to
        // keep later work unaffected.
        const int nWas = omp_get_max_threads();
        omp_set_num_threads(nThreads);
        CBranchNode node;
        PrepareSkinned(node);
        SetSetting(node, CBranchNode::R_GROWTH_NOISE_WOBBLE_AMOUNT, 0.2f);
        SetIntSetting(node, CBranchNode::R_GROWTH_RADIUS_STYLE, 1);
        node.ComputeGrowthPass();
        omp_set_num_threads(nWas);
        // Positions are copied out because the node and its skin are gone once the lambda returns.
        std::vector<SVector3> aPositions;
        const SSkinMesh& skin = node.GetLevelZero().m_sMainSkin;
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            aPositions.push_back(skin.m_pVertices[i].m_vecPosition);
        return aPositions;
    };
    const std::vector<SVector3> aOne = grow(1);
    // Two empty skins would compare equal, so an empty result must fail first.
    ASSERT_FALSE(aOne.empty());
    // Compared exactly, without tolerance: the vertices may not depend on how work is split among
    // threads.
    EXPECT_EQ(grow(8), aOne);
}

TEST_F(CBranchNodeGrowth, AGrowingSkinsTextureSlidesInFromTheFullGrownTip)
{
    for (const bool bAnimate : {true, false})
    {
        SCOPED_TRACE(bAnimate);
        SetTime(0.0f);
        CBranchNode node;
        PrepareSkinned(node);
        SetSetting(node, CBranchNode::R_UV_MAPPING_V_SCALE, 2.0f);
        SetIntSetting(node, CBranchNode::R_UV_MAPPING_V_STYLE, 2);
        node.GetParameters()[CBranchNode::R_GROWTH_MAPPING_ANIMATE_TEXTURE].m_base.SetBool(bAnimate);
        SBranchGrowthRecord* pGrowth = node.GetGrowthRecord();
        ASSERT_NE(pGrowth, nullptr);
        // The full-grown skin records where its V ends.
        node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
        // Both values are read before the growth pass, which replaces the live spine points.
        const float fTipV = node.GetLevelZero().m_vSpinePoints.back().m_fBaseTexV;
        const float fBaseV = node.GetLevelZero().m_vSpinePoints.front().m_fBaseTexV;
        ASSERT_NE(fTipV, fBaseV);
        EXPECT_EQ(pGrowth->m_fTipV, fTipV);

        SetTime(60.0f);
        node.ComputeGrowthPass();
        const float f = pGrowth->m_fGrownFraction;
        ASSERT_GT(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        // At half growth the shift is half of fTipV. If V started at 0 and rose evenly, the cut
        // tip would have 0.5 x fTipV, and the shift would bring it back to fTipV.
        const float fShift = bAnimate ? (1.0f - f) * fTipV : 0.0f;
        EXPECT_NEAR(node.GetLevelZero().m_vSpinePoints.front().m_fBaseTexV, fBaseV + fShift, 1e-4f);
        // The growth pass must not overwrite the stored value with the shortened skin's end, or
        // the next frame's shift would start from the wrong V.
        EXPECT_EQ(pGrowth->m_fTipV, fTipV);
    }
}
