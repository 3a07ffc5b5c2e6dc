/*
 * Checks how a branch's accurate spine becomes the sampled points and skin of a detail level.
 * ResampleSpine places rings by the length settings and accounts for trims, breaks, stops and weld
 * rings; SampleSkinSpine goes on to radii and sway attributes; ComputeFullGeometry also builds the
 * level-zero skin. Tests enter this path at different depths, with spine, length and settings in
 * place beforehand because sampling reads them. Results are read from the record passed in and
 * from the node's valid-position state.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SBox.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SWeldBand.h"
#include "tests/framework/WindModeApp.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

TEST(CBranchNodeFullDetail, LevelZeroSamplesTheSpineWithLengthsFractionsAndRadii)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<SSpinePoint> m_aSpine;
        bool m_bBuilt;
        std::size_t m_nPoints;
        float m_fLastFraction;
    };
    // Samples on one spot have no length to place fractions by, and the second of them goes.
    const SCase aCases[] = {
        {"a straight spine", StraightSpine(5, 8.0f, 2.0f, 2.0f), true, 5, 1.0f},
        {"every sample on one spot", StraightSpine(4, 0.0f, 1.0f, 1.0f), true, 3, 0.0f},
        {"a single point", StraightSpine(1, 0.0f, 1.0f, 1.0f), false, 0, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareSkinnedBranch(node, c.m_aSpine, 7, 2.0f);
        // Cleared so that points found afterwards must come from ComputeFullGeometry and not from
        // the preparation.
        node.GetLevelZero().m_vSpinePoints.clear();
        node.SetState(CNode::NS_VALID_POSITION, true);
        SetSetting(node, CBranchNode::R_SKIN_VISIBILITY, 1.0f);
        node.ComputeFullGeometry();
        const SBranchLodGeometry& record = node.GetLevelZero();
        EXPECT_EQ(node.TestState(CNode::NS_VALID_POSITION), c.m_bBuilt);
        EXPECT_EQ(node.TestState(CNode::NS_HAS_SKIN), c.m_bBuilt);
        // The failed case ends here, since reading the last element of an empty vector would be
        // undefined.
        if (!c.m_bBuilt)
        {
            EXPECT_TRUE(record.m_vSpinePoints.empty());
            EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices, 0u);
            continue;
        }
        ASSERT_EQ(record.m_vSpinePoints.size(), c.m_nPoints);
        EXPECT_FLOAT_EQ(record.m_vSpinePoints.back().m_fPositionFraction, c.m_fLastFraction);
        for (const SSpinePoint& point : record.m_vSpinePoints)
        {
            // The expected radius is the branch's 2 even for the second case, whose spine was made
            // with 1.
            EXPECT_FLOAT_EQ(point.m_fRadius, 2.0f);
            EXPECT_TRUE(std::isfinite(point.m_fPositionFraction));
        }
        // Seven segments around give eight vertices per ring, so five points make 40 vertices and
        // three make 24.
        EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices, 8u * std::uint32_t(c.m_nPoints));
        EXPECT_FALSE(HasNaN(record.m_sMainSkin));
        SBox box;
        node.GetBoundingBox(box);
        EXPECT_TRUE(box.IsValid());
    }
}

TEST(CBranchNodeFullDetail, VisibilityBelowHalfLeavesLevelZeroEmpty)
{
    // The two values sit on either side of the threshold and show that 0.5 itself still counts as
    // visible.
    for (const auto& [fVisibility, bEmpty] : {std::pair{0.49f, true}, std::pair{0.5f, false}})
    {
        SCOPED_TRACE(fVisibility);
        CBranchNode node;
        PrepareSkinnedBranch(node, StraightSpine(3, 4.0f, 1.0f, 1.0f), 7, 1.0f);
        node.SetState(CNode::NS_VALID_POSITION, true);
        SetSetting(node, CBranchNode::R_SKIN_VISIBILITY, fVisibility);
        node.ComputeFullGeometry();
        const SBranchLodGeometry& record = node.GetLevelZero();
        EXPECT_EQ(record.HasNoSkin(), bEmpty);
        EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices == 0, bEmpty);
        // The spine is sampled even when the skin is left out, so the points remain available at
        // either visibility.
        EXPECT_EQ(record.m_vSpinePoints.size(), 3u);
    }
}

TEST(CBranchNodeFullDetail, SkinOwnerAndInheritedMaterial)
{
    CBranchNode node;
    EXPECT_EQ(node.GetSkinOwner(), &node);
    // A spine-only branch lends the skin of a parent it does not have.
    SetIntSetting(node, CBranchNode::R_SKIN_TYPE, 3);
    EXPECT_EQ(node.GetSkinOwner(), nullptr);

    // Starts at a value that neither call produces, so a write to it shows. A branch material
    // without a parent to inherit from gives 0 and sets the area to -10.
    std::int32_t nArea = 5;
    EXPECT_EQ(node.GetInheritedMaterial(CBranchNode::R_MATERIALS_BRANCH, nArea), 0);
    EXPECT_EQ(nArea, -10);
    // Reset because the first call overwrote it. A setting that is not a material slot must leave
    // it alone.
    nArea = 5;
    EXPECT_EQ(node.GetInheritedMaterial(CBranchNode::R_SKIN_ROLL, nArea), 0);
    EXPECT_EQ(nArea, 5);
}

TEST(CBranchNodeFullDetail, SmoothedSpineOfTwoPointsHasFiveSamplesPerSpanWithoutRepeats)
{
    CBranchNode node;
    node.GetLevelZero().m_vSpinePoints = StraightSpine(2, 6.0f, 1.0f, 0.5f);
    // Must run first, because the smoothed spine is stored inside the subdivision skin.
    node.EnsureSubdivisionSkin();
    node.BuildSmoothedSpine();
    // A reference, not a copy: the second build further down is checked through it as well.
    const std::vector<SSpinePoint>& aSmoothed = node.GetSubdivisionSkin()->m_vSmoothedSpine;
    // Span -1 repeats the first point throughout; spans 0 and 1 add 4 and 5; the end closes it.
    ASSERT_EQ(aSmoothed.size(), 11u);
    ExpectVectorNear(aSmoothed.front().m_vecPosition, SVector3(0, 0, 0), 1e-6f);
    ExpectVectorNear(aSmoothed.back().m_vecPosition, SVector3(0, 0, 6), 1e-6f);
    EXPECT_FLOAT_EQ(aSmoothed.back().m_fPositionFraction, 1.0f);
    // Strictly growing lengths mean that no two neighbouring samples coincide, so no segment has
    // zero length to divide by.
    for (std::size_t i = 1; i < aSmoothed.size(); ++i)
    {
        EXPECT_NE(aSmoothed[i].m_vecPosition, aSmoothed[i - 1].m_vecPosition);
        EXPECT_GT(aSmoothed[i].m_fLength, aSmoothed[i - 1].m_fLength);
    }

    // All samples on one spot: one sample, at fraction 0.
    node.GetLevelZero().m_vSpinePoints = StraightSpine(3, 0.0f, 1.0f, 1.0f);
    // Building again has to replace the earlier samples; appending would leave 12 instead of 1.
    node.BuildSmoothedSpine();
    ASSERT_EQ(aSmoothed.size(), 1u);
    EXPECT_EQ(aSmoothed.front().m_fPositionFraction, 0.0f);
}

TEST(CBranchNodeFullDetail, TrimCutsTheSampledSpine)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<SSpinePoint> m_aSpine;
        int m_nStyle;
        float m_fDistance;
        std::vector<float> m_afLengths;
        float m_fSampledLength;
    };
    const std::vector<SSpinePoint> aFive = StraightSpine(5, 4.0f, 1.0f, 1.0f);
    // Styles 0 and 1 cut the spine here, while 2 and 5 leave the points alone. A distance of 2.5
    // keeps the points at 0, 1 and 2 and adds one at 2.5; a distance of 2 falls on a point, so no
    // second one is added there. A distance of 0 or one past the tip cuts nothing.
    const SCase aCases[] = {
        {"trim between points", aFive, 0, 2.5f, {0, 1, 2, 2.5f}, 2.5f},
        {"trim on a point", aFive, 0, 2.0f, {0, 1, 2}, 2.0f},
        {"trim as broken", aFive, 1, 0.5f, {0, 0.5f}, 0.5f},
        {"trim past the tip", aFive, 0, 9.0f, {0, 1, 2, 3, 4}, 4.0f},
        {"no trim distance", aFive, 0, 0.0f, {0, 1, 2, 3, 4}, 4.0f},
        {"a length-scaling style", aFive, 2, 2.5f, {0, 1, 2, 3, 4}, 4.0f},
        {"no trim", aFive, 5, 2.5f, {0, 1, 2, 3, 4}, 4.0f},
        {"every sample on one spot", StraightSpine(3, 0.0f, 1.0f, 1.0f), 0, 1.0f, {0, 0, 0}, 0.0f},
        {"a single point", StraightSpine(1, 0.0f, 1.0f, 1.0f), 0, 1.0f, {0}, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        node.CreateFreehandData();
        node.GetFreehandData()->m_nTrimStyle = c.m_nStyle;
        node.GetFreehandData()->m_fTrimDistance = c.m_fDistance;
        // ApplyTrim edits the points in place, so each case works on its own copy.
        std::vector<SSpinePoint> aPoints = c.m_aSpine;
        float fLength = aPoints.empty() ? 0.0f : aPoints.back().m_fLength;
        SBranchLodGeometry record;
        record.m_fSampledLength = fLength;
        node.ApplyTrim(aPoints, fLength, &record);
        ASSERT_EQ(aPoints.size(), c.m_afLengths.size());
        for (std::size_t i = 0; i < aPoints.size(); ++i)
        {
            // On this spine height equals length, so the two checks together show that a cut point
            // gets its position and its length from the same place.
            EXPECT_FLOAT_EQ(aPoints[i].m_fLength, c.m_afLengths[i]) << i;
            EXPECT_FLOAT_EQ(aPoints[i].m_vecPosition.z, c.m_afLengths[i]) << i;
        }
        // The new length comes back twice, through the reference argument and in the record, and
        // the two must agree.
        EXPECT_FLOAT_EQ(fLength, c.m_fSampledLength);
        EXPECT_FLOAT_EQ(record.m_fSampledLength, c.m_fSampledLength);
    }
}

TEST(CBranchNodeFullDetail, TrimAsBrokenReportsTheTrimmedLengthAndMends)
{
    CBranchNode node;
    node.CreateFreehandData();
    node.GetFreehandData()->m_nTrimStyle = 1;
    node.GetFreehandData()->m_fTrimDistance = 1.5f;
    std::vector<SSpinePoint> aPoints = StraightSpine(5, 4.0f, 1.0f, 1.0f);
    float fLength = 4.0f;
    // A null record is accepted; the cut then shows in the points, in the length argument and in
    // the node itself.
    node.ApplyTrim(aPoints, fLength, nullptr);
    EXPECT_FALSE(node.IsBroken());
    // The node's own length becomes 1.5, so later users of GetLength see the shortened branch
    // without a break being set.
    EXPECT_FLOAT_EQ(node.GetLength(), 1.5f);
}

TEST(CBranchNodeFullDetail, TrimmedLevelZeroEndsAtTheTrim)
{
    CBranchNode node;
    PrepareSkinnedBranch(node, StraightSpine(5, 4.0f, 1.0f, 1.0f), 7, 1.0f);
    node.SetState(CNode::NS_VALID_POSITION, true);
    SetSetting(node, CBranchNode::R_SKIN_VISIBILITY, 1.0f);
    node.CreateFreehandData();
    node.GetFreehandData()->m_nTrimStyle = 0;
    node.GetFreehandData()->m_fTrimDistance = 3.0f;
    node.SetLength(4.0f);
    node.ComputeFullGeometry();
    const std::vector<SSpinePoint>& aPoints = node.GetLevelZero().m_vSpinePoints;
    // The trim at 3 falls on a point of the unit-spaced spine, leaving those at 0, 1, 2 and 3.
    ASSERT_EQ(aPoints.size(), 4u);
    EXPECT_FLOAT_EQ(node.GetLevelZero().m_fSampledLength, 3.0f);
    for (const SSpinePoint& point : aPoints)
        EXPECT_TRUE(std::isfinite(point.m_fPositionFraction));
}

TEST(CBranchNodeFullDetail, ResampleSpineMeasuresCutsAndThinsTheSpine)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<SSpinePoint> m_aSpine;
        float m_fOptimization;
        float m_fTrim;
        bool m_bWithRecord;
        bool m_bSampled;
        std::size_t m_nPoints;
        float m_fSampledLength;
        float m_fLastFraction;
    };
    const std::vector<SSpinePoint> aFive = StraightSpine(5, 4.0f, 1.0f, 1.0f);
    // Fractions are measured against the untrimmed length, so a trim at 2.5 of 4 ends at 0.625 and
    // not at 1. Thinning needs a record: the same setting that reduces five points to two leaves
    // all five when no record is passed.
    const SCase aCases[] = {
        {"every point", aFive, 0.0f, 0.0f, true, true, 5, 4.0f, 1.0f},
        {"a straight spine thinned to its ends", aFive, 1.0f, 0.0f, true, true, 2, 4.0f, 1.0f},
        {"no record, no thinning", aFive, 1.0f, 0.0f, false, true, 5, 0.0f, 1.0f},
        {"trimmed", aFive, 0.0f, 2.5f, true, true, 4, 2.5f, 0.625f},
        {"every sample on one spot", StraightSpine(4, 0.0f, 1.0f, 1.0f), 0.0f, 0.0f, true, true, 3, 0.0f, 0.0f},
        {"a single point", StraightSpine(1, 0.0f, 1.0f, 1.0f), 0.0f, 0.0f, true, false, 0, 0.0f, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        node.GetSpine() = c.m_aSpine;
        node.SetLength(c.m_aSpine.empty() ? 0.0f : c.m_aSpine.back().m_fLength);
        node.SetState(CNode::NS_VALID_POSITION, true);
        SetSetting(node, CBranchNode::R_SEGMENTS_LENGTH_OPTIMIZATION, c.m_fOptimization);
        SetSetting(node, CBranchNode::R_SEGMENTS_SCALAR, 1.0f);
        // One segment fewer than there are samples puts a ring on each sample. The size is
        // converted to int before subtracting, so an empty spine gives -1, raised to 0, instead of
        // wrapping around.
        SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, std::max(int(c.m_aSpine.size()) - 1, 0));
        if (c.m_fTrim > 0.0f)
        {
            node.CreateFreehandData();
            node.GetFreehandData()->m_nTrimStyle = 0;
            node.GetFreehandData()->m_fTrimDistance = c.m_fTrim;
        }
        SBranchLodGeometry record;
        std::vector<SSpinePoint> aOwn;
        // With a record, the output is the record's own point list, so both arguments of
        // ResampleSpine refer to the same storage. Without one, a separate list is used.
        std::vector<SSpinePoint>& aPoints = c.m_bWithRecord ? record.m_vSpinePoints : aOwn;
        EXPECT_EQ(node.ResampleSpine(aPoints, c.m_bWithRecord ? &record : nullptr, 0.0f), c.m_bSampled);
        EXPECT_EQ(node.TestState(CNode::NS_VALID_POSITION), c.m_bSampled);
        ASSERT_EQ(aPoints.size(), c.m_nPoints);
        // Without a record being passed, this local one is never written and keeps a length of 0,
        // which is what that case expects.
        EXPECT_FLOAT_EQ(record.m_fSampledLength, c.m_fSampledLength);
        for (std::size_t i = 0; i < aPoints.size(); ++i)
        {
            EXPECT_TRUE(std::isfinite(aPoints[i].m_fPositionFraction)) << i;
            EXPECT_TRUE(std::isfinite(aPoints[i].m_fLength)) << i;
        }
        // With all samples on one spot both ends have fraction 0, so the last fraction is taken
        // from the case and not assumed to be 1.
        if (c.m_nPoints >= 2)
        {
            EXPECT_EQ(aPoints.front().m_fPositionFraction, 0.0f);
            EXPECT_FLOAT_EQ(aPoints.back().m_fPositionFraction, c.m_fLastFraction);
        }
    }
}

namespace
{
// A branch along Z with one accurate sample per unit of its length.
void PrepareSampledBranch(CBranchNode& node, int nSamples, float fRadius)
{
    // Fills the accurate spine that sampling reads, not the level-zero points it writes. With n
    // samples the length is n - 1, so heights and lengths are the same numbers.
    node.GetSpine() = StraightSpine(nSamples, float(nSamples - 1), 1.0f, 1.0f);
    node.SetLength(float(nSamples - 1));
    node.SetRadius(fRadius);
    // Starts valid so that a failed sampling can be seen clearing it.
    node.SetState(CNode::NS_VALID_POSITION, true);
    // A scalar of 1 leaves the segment counts unscaled, so a test's absolute count is the number
    // of segments it gets.
    SetSetting(node, CBranchNode::R_SEGMENTS_SCALAR, 1.0f);
}
} // namespace

TEST(CBranchNodeFullDetail, LengthSegmentSettingsDecideTheRings)
{
    // Segments are the absolute count plus the relative amount times its basis, all scaled, and
    // points are one more. With length as the basis, 2 + 0.5 x 10 = 7 segments give 8 points; with
    // length over radius, 0.1 x 10 / 0.5 = 2 segments give 3. At least one segment is kept, and a
    // huge count is held at 65536.
    struct SCase
    {
        const char* m_szName;
        int m_nBasis;
        int m_nAbsolute;
        float m_fRelative;
        float m_fScalar;
        bool m_bSampled;
        std::size_t m_nPoints;
    };
    // Length 10, radius 0.5, size scalar 1.
    const SCase aCases[] = {
        {"absolute only", 0, 4, 0.0f, 1.0f, true, 5},
        {"plus the length", 0, 2, 0.5f, 1.0f, true, 8},
        {"scaled down", 0, 4, 0.0f, 0.5f, true, 3},
        {"length over radius", 1, 0, 0.1f, 1.0f, true, 3},
        {"length over radius beyond a hundred per sample", 1, 0, 1000.0f, 1.0f, false, 0},
        {"parent's segments without a parent", 2, 3, 1.0f, 1.0f, true, 4},
        {"no segments", 0, 0, 0.0f, 1.0f, true, 2},
        {"beyond any count", 0, 0, 1e30f, 1.0f, true, 65537},
    };
    // The refused case asks for 1000 x 10 / 0.5 = 20000 segments, while 11 samples allow 11 x 100
    // = 1100. Without a parent, the parent basis adds nothing and the absolute 3 remains.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareSampledBranch(node, 11, 0.5f);
        SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_RELATIVE_BASIS, c.m_nBasis);
        SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, c.m_nAbsolute);
        SetSetting(node, CBranchNode::R_SEGMENTS_LENGTH_RELATIVE, c.m_fRelative);
        SetSetting(node, CBranchNode::R_SEGMENTS_SCALAR, c.m_fScalar);
        SBranchLodGeometry record;
        EXPECT_EQ(node.ResampleSpine(record.m_vSpinePoints, &record, 0.0f), c.m_bSampled);
        EXPECT_EQ(node.TestState(CNode::NS_VALID_POSITION), c.m_bSampled);
        const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
        ASSERT_EQ(aPoints.size(), c.m_nPoints);
        for (std::size_t i = 0; i < aPoints.size(); ++i)
        {
            // A successful result has at least two points and a failed one skips the loop, so the
            // divisor is never zero.
            const float f = float(i) / float(aPoints.size() - 1);
            EXPECT_NEAR(aPoints[i].m_vecPosition.z, 10.0f * f, 1e-4f) << i;
            EXPECT_NEAR(aPoints[i].m_fPositionFraction, f, 1e-5f) << i;
            ExpectVectorNear(aPoints[i].m_mFrame.GetRow(2), SVector3(0, 0, 1), 1e-5f);
        }
    }
}

TEST(CBranchNodeFullDetail, BreaksAndStopsEndTheSkin)
{
    struct SCase
    {
        const char* m_szName;
        float m_fBreak;
        float m_fStop;
        std::size_t m_nPoints;
        // Where the spine must end, as a fraction of its full length; m_fLastFraction is the
        // fraction stored on that point. They differ for a stop, which becomes the new end with
        // fraction 1, while a break keeps its place on the original spine.
        float m_fEnd;
        float m_fLastFraction;
        bool m_bBroken;
    };
    // 40 positions a 39th apart along a spine of length 39.
    const SCase aCases[] = {
        {"broken at 0.4", 0.4f, -1.0f, 17, 0.4f, 0.4f, true},
        {"broken just past a position, which goes", 0.39f, -1.0f, 16, 0.39f, 0.39f, true},
        {"stopped before the break", 0.4f, 0.25f, 10, 0.25f, 1.0f, false},
        {"stopped after the break", 0.4f, 0.6f, 17, 0.4f, 0.4f, true},
        {"stopped, not broken", -1.0f, 0.5f, 21, 0.5f, 1.0f, false},
    };
    // A break at 0.4 falls at 15.6: positions 0 to 15 stay and the break point makes 17. At 0.39
    // it falls at 15.21, too close behind position 15, which is dropped, leaving 15 + 1 = 16. With
    // both a break and a stop, the earlier one decides.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareSampledBranch(node, 40, 1.0f);
        SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, 39);
        // A negative fraction in the table means no break, so it also switches the flag off.
        node.SetBreak(c.m_fBreak >= 0.0f, c.m_fBreak);
        node.SetCutFraction(c.m_fStop);
        SBranchLodGeometry record;
        EXPECT_TRUE(node.ResampleSpine(record.m_vSpinePoints, &record, 0.0f));
        const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
        ASSERT_EQ(aPoints.size(), c.m_nPoints);
        EXPECT_NEAR(aPoints.back().m_vecPosition.z, 39.0f * c.m_fEnd, 1e-4f);
        EXPECT_NEAR(aPoints.back().m_fPositionFraction, c.m_fLastFraction, 1e-5f);
        EXPECT_EQ(node.IsBroken(), c.m_bBroken);
    }
}

TEST(CBranchNodeFullDetail, WeldRingsLeadFromTheAnchorToTheSpine)
{
    struct SCase
    {
        const char* m_szName;
        float m_fDetail;
        float m_fTrim;
        bool m_bSampled;
        std::vector<float> m_afZ;
    };
    // Six band points give three weld rings at full detail; levels keep two.
    const SCase aCases[] = {
        {"full detail", 0.0f, 0.0f, true, {-3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {"a level of detail", 0.5f, 0.0f, true, {-3.0f, -1.5f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {"trimmed inside the weld", 0.0f, 2.5f, false, {-3.0f, -2.0f, -1.0f, -0.5f}},
    };
    // Weld rings run from the centre at -3 to the spine's start at 0: three of them are one unit
    // apart, two are 1.5 apart. The trim is measured from the anchor, so 2.5 ends at -3 + 2.5 =
    // -0.5, before the spine proper begins.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareSampledBranch(node, 5, 1.0f);
        SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, 4);
        SetSetting(node, CBranchNode::R_SKIN_WELDING_OFFSET, 1.0f);
        SetSetting(node, CBranchNode::R_SEGMENTS_LENGTH_WELD_SCALAR, 1.0f);
        SWeldBand& band = node.EnsureWeldBand();
        // Six points on the band are halved to three weld rings.
        band.m_aRing0.resize(6);
        band.m_vecCentre = SVector3(0, 0, -3);
        node.SetBranchFlags(CBranchNode::kuWelded);
        if (c.m_fTrim > 0.0f)
        {
            node.CreateFreehandData();
            node.GetFreehandData()->m_nTrimStyle = 0;
            node.GetFreehandData()->m_fTrimDistance = c.m_fTrim;
        }
        SBranchLodGeometry record;
        // The trimmed case returns false yet leaves its four points in the record, so here the
        // return value, not an empty list, tells of the failure.
        EXPECT_EQ(node.ResampleSpine(record.m_vSpinePoints, &record, c.m_fDetail), c.m_bSampled);
        // Stays 3 even at the level of detail, where only two weld rings are placed.
        EXPECT_EQ(band.m_nWeldRing, 3);
        const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
        ASSERT_EQ(aPoints.size(), c.m_afZ.size());
        for (std::size_t i = 0; i < aPoints.size(); ++i)
            EXPECT_NEAR(aPoints[i].m_vecPosition.z, c.m_afZ[i], 1e-5f) << i;
    }
}

TEST(CBranchNodeFullDetail, ASecondRingAtTheStartIsDropped)
{
    CBranchNode node;
    PrepareSampledBranch(node, 4, 1.0f);
    // The samples now lie at 0, 0, 2 and 3. The second ring would close a segment of zero length,
    // so it is dropped and the next one, at 2, follows the first.
    node.GetSpine()[1].m_vecPosition = SVector3(0, 0, 0);
    SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, 3);
    SBranchLodGeometry record;
    EXPECT_TRUE(node.ResampleSpine(record.m_vSpinePoints, &record, 0.0f));
    ASSERT_EQ(record.m_vSpinePoints.size(), 3u);
    EXPECT_NEAR(record.m_vSpinePoints[1].m_vecPosition.z, 2.0f, 1e-5f);
}

TEST(CBranchNodeFullDetail, SmoothingPullsInnerFramesTowardTheirNeighbours)
{
    for (const float fSmooth : {0.0f, 1.0f})
    {
        SCOPED_TRACE(fSmooth);
        CBranchNode node;
        // Up Z, then along X: the corner's frame leans half way between.
        std::vector<SSpinePoint> aSpine = StraightSpine(3, 2.0f, 1.0f, 1.0f);
        // The two legs are one unit each, so the lengths 0, 1 and 2 made for the straight spine
        // still hold after the bend.
        aSpine[2].m_vecPosition = SVector3(1, 0, 1);
        node.GetSpine() = aSpine;
        node.SetLength(2.0f);
        node.SetRadius(1.0f);
        node.SetState(CNode::NS_VALID_POSITION, true);
        SetSetting(node, CBranchNode::R_SEGMENTS_SCALAR, 1.0f);
        // Four segments over length 2 place rings half a unit apart, which puts ring 2 exactly on
        // the corner.
        SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, 4);
        SetSetting(node, CBranchNode::R_SKIN_SMOOTH, fSmooth);
        SBranchLodGeometry record;
        ASSERT_TRUE(node.ResampleSpine(record.m_vSpinePoints, &record, 0.0f));
        const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
        ASSERT_EQ(aPoints.size(), 5u);
        // Half way between Z and X is (1, 0, 1) scaled to length 1, so both components are
        // sqrt(0.5), about 0.707.
        const float h = std::sqrt(0.5f);
        // Aligned, the ring before the corner points along the chord from the base to the corner.
        const SVector3 vecAligned(0.0f, 0.0f, 1.0f);
        ExpectVectorNear(aPoints[0].m_mFrame.GetRow(2), SVector3(0, 0, 1), 1e-5f);
        ExpectVectorNear(aPoints[2].m_mFrame.GetRow(2), SVector3(h, 0, h), 1e-5f);
        ExpectVectorNear(aPoints[4].m_mFrame.GetRow(2), SVector3(1, 0, 0), 1e-5f);
        const SVector3 vecSecond = aPoints[1].m_mFrame.GetRow(2);
        if (fSmooth == 0.0f)
            ExpectVectorNear(vecSecond, vecAligned, 1e-5f);
        else
        {
            // Only a lean toward the corner is required, not an exact angle. Ring 1 has a
            // neighbour along Z and one at 45 degrees, so smoothing must give it some x.
            EXPECT_GT(vecSecond.x, 0.1f);
        }
        // A blend of two unit directions is shorter than 1, so smoothed frames have to be scaled
        // back to unit length.
        for (const SSpinePoint& point : aPoints)
            EXPECT_NEAR(point.m_mFrame.GetRow(2).Length(), 1.0f, 1e-5f);
    }
}

TEST(CBranchNodeFullDetail, ARingAtTheOriginKeepsAWidth)
{
    CBranchNode node;
    // With a radius of 0 the ring at the start would collapse to a single point.
    PrepareSampledBranch(node, 3, 0.0f);
    SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, 2);
    ASSERT_TRUE(node.SampleSkinSpine(node.GetLevelZero(), 0.0f));
    const std::vector<SSpinePoint>& aPoints = node.GetLevelZero().m_vSpinePoints;
    ASSERT_EQ(aPoints.size(), 3u);
    // The first ring gets 0.0002 in place of 0, in both radius fields. The next ring, away from
    // the origin, keeps its 0, so this is not a general minimum.
    EXPECT_FLOAT_EQ(aPoints[0].m_fRadius, 2.0f * 0.0001f);
    EXPECT_FLOAT_EQ(aPoints[0].m_fBaseRadius, 2.0f * 0.0001f);
    EXPECT_EQ(aPoints[1].m_fRadius, 0.0f);
}

TEST(CBranchNodeFullDetail, SegmentsForSizeScaleTheLevelZeroSkin)
{
    CBranchNode node;
    node.GetLevelZero().m_vSpinePoints = StraightSpine(5, 4.0f, 1.0f, 1.0f);
    // The count around is read from the first ring, so it has to be set here by hand.
    node.GetLevelZero().m_vSpinePoints.front().m_nVertexCount = 8;
    node.SetRadius(2.0f);
    struct SCase
    {
        const char* m_szName;
        float m_fLength;
        int m_nKind;
        float m_fSize;
        int m_nSegments;
    };
    // Around, a size of 1 is half the radius of 2 and gives half of the 8 vertices, 4. An unknown
    // kind gives 0, and so does a branch without length, which has nothing to divide by.
    const SCase aCases[] = {
        {"along half the length", 4.0f, 0, 2.0f, 3},
        {"around half the radius", 4.0f, 1, 1.0f, 4},
        {"an unknown kind", 4.0f, 2, 1.0f, 0},
        {"no length", 0.0f, 0, 2.0f, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        node.SetLength(c.m_fLength);
        EXPECT_EQ(node.GetSegmentsForSize(c.m_nKind, c.m_fSize), c.m_nSegments);
    }
}

TEST(CBranchNodeFullDetail, ASubdividedChildStartsClearOfItsParentsCage)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bParentTakesPart;
        bool m_bExtension;
        float m_fSmooth;
        std::size_t m_nPoints;
        float m_fStart;
    };
    // Radius 2 along a spine of five unit-spaced rings.
    const SCase aCases[] = {
        {"reach of one", true, false, 0.5f, 4, 1.0f},
        {"reach past the tip keeps two", true, false, 10.0f, 2, 3.0f},
        {"parent outside the cage", false, false, 0.5f, 5, 0.0f},
        {"an extension", true, true, 0.5f, 5, 0.0f},
    };
    // The start moves up by smoothing times radius: 0.5 x 2 = 1 drops the ring at 0 and leaves
    // those at 1 to 4. A reach of 10 x 2 = 20 would drop all five, so the last two, at 3 and 4,
    // are kept. Nothing is cut when the parent does not take part or when the child is an
    // extension.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode parent;
        CBranchNode child;
        parent.AddChild(&child, true);
        parent.SetBranchFlags(c.m_bParentTakesPart ? CBranchNode::kuSubdivisionParticipant : 0);
        PrepareSampledBranch(child, 5, 2.0f);
        SetIntSetting(child, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, 4);
        SetSetting(child, CBranchNode::R_SKIN_SUBDIVISION_SMOOTH, c.m_fSmooth);
        child.SetBranchFlags(CBranchNode::kuSubdivisionParticipant);
        child.SetState(CNode::NS_EXTENSION, c.m_bExtension);
        SBranchLodGeometry record;
        EXPECT_TRUE(child.ResampleSpine(record.m_vSpinePoints, &record, 0.0f));
        ASSERT_EQ(record.m_vSpinePoints.size(), c.m_nPoints);
        EXPECT_NEAR(record.m_vSpinePoints.front().m_vecPosition.z, c.m_fStart, 1e-5f);
        // The child is taken off before both locals are destroyed, so neither is left referring to
        // the other.
        parent.RemoveChild(&child, true);
    }
}

TEST(CBranchNodeFullDetail, AMatchParentBranchSwaysWithItsStretchOfTheParent)
{
    // A mode whose attributes blend linearly.
    CWindModeApp app(6);
    CBranchNode parent;
    CBranchNode child;
    parent.AddChild(&child, true);
    // The parent's first attribute runs from 0 to 10 along it.
    std::vector<SSpinePoint>& aParent = parent.GetLevelZero().m_vSpinePoints;
    // The child takes its sway from the parent's level-zero points, so these must be filled before
    // the child is sampled.
    aParent = StraightSpine(11, 10.0f, 1.0f, 1.0f);
    for (SSpinePoint& point : aParent)
        point.m_sAttributes.m_afValues[0] = 10.0f * point.m_fPositionFraction;
    PrepareSampledBranch(child, 3, 1.0f);
    SetIntSetting(child, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, 2);
    // The child follows a stretch of its parent only with droop enabled and spine style 1; the
    // start and end set below name that stretch.
    child.GetParameters()[CBranchNode::R_SPINE_DROOP_ENABLED].m_base.SetBool(true);
    SetIntSetting(child, CBranchNode::R_SPINE_STYLE, 1);
    SetSetting(child, CBranchNode::R_SPINE_MATCH_PARENT_START, 0.75f);
    SetSetting(child, CBranchNode::R_SPINE_MATCH_PARENT_END, 0.25f);
    ASSERT_TRUE(child.SampleSkinSpine(child.GetLevelZero(), 0.0f));
    const std::vector<SSpinePoint>& aPoints = child.GetLevelZero().m_vSpinePoints;
    ASSERT_EQ(aPoints.size(), 3u);
    // Start and end swap into order and the stretch reaches a thousandth further.
    const float afExpected[] = {2.5f, 5.005f, 7.51f};
    // The stretch runs from 0.25 to 0.751. The middle ring lies at 0.25 + 0.5 x 0.501 = 0.5005,
    // and the parent's attribute is ten times the fraction, hence 5.005.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(aPoints[i].m_sAttributes.m_afValues[0], afExpected[i], 1e-4f) << i;
    parent.RemoveChild(&child, true);
}

TEST(CBranchNodeFullDetail, AFailedLevelKeepsTheNodeAndAFailedFullDetailForgetsIt)
{
    for (const bool bFullDetail : {true, false})
    {
        SCOPED_TRACE(bFullDetail);
        CBranchNode node;
        PrepareSampledBranch(node, 11, 0.5f);
        // Length over radius is 10 / 0.5 = 20, and 1000 times that is far beyond the limit of a
        // hundred segments per sample, so sampling is bound to fail.
        SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_RELATIVE_BASIS, 1);
        SetSetting(node, CBranchNode::R_SEGMENTS_LENGTH_RELATIVE, 1000.0f);
        SBranchLodGeometry level;
        // The separate record stands for a lower level of detail. Its failure leaves the node
        // valid with its accurate spine, so other levels can still use it, whereas failing at full
        // detail clears both.
        EXPECT_FALSE(node.SampleSkinSpine(bFullDetail ? node.GetLevelZero() : level, bFullDetail ? 0.0f : 0.5f));
        EXPECT_EQ(node.TestState(CNode::NS_VALID_POSITION), !bFullDetail);
        EXPECT_EQ(node.GetSpine().empty(), bFullDetail);
        EXPECT_TRUE(level.m_vSpinePoints.empty());
    }
}

TEST(CBranchNodeFullDetail, SamplingPostsItsMessages)
{
    struct SCase
    {
        const char* m_szName;
        int m_nSamples;
        int m_nAbsolute;
        bool m_bObstructed;
        // Above zero, this also sets up the weld that the trim cuts into; zero leaves the branch
        // unwelded.
        float m_fWeldTrim;
        int m_nMessage;
        bool m_bPosted;
    };
    // Message 41 needs both a spine that hit an obstacle and too few rings: either 100 segments or
    // a free spine keeps it away. The weld case is trimmed at -0.5, before the spine begins, and
    // the single sample cannot form a segment.
    const SCase aCases[] = {
        {"few rings on a crawling spine", 11, 0, true, 0.0f, 41, true},
        {"enough rings on a crawling spine", 11, 100, true, 0.0f, 41, false},
        {"few rings on a free spine", 11, 0, false, 0.0f, 41, false},
        {"a weld with too few rings", 5, 4, false, 2.5f, 51, true},
        {"a single sample", 1, 4, false, 0.0f, 23, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode templateNode;
        CGenerator generator(nullptr, &templateNode);
        CBranchNode node;
        // Messages travel through the node's generator, so it has to be attached before sampling
        // starts.
        node.SetGenerator(&generator);
        PrepareSampledBranch(node, c.m_nSamples, 1.0f);
        SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, c.m_nAbsolute);
        std::uint8_t uiFlags = c.m_bObstructed ? CBranchNode::kuHitObstacle : 0;
        if (c.m_fWeldTrim > 0.0f)
        {
            SetSetting(node, CBranchNode::R_SKIN_WELDING_OFFSET, 1.0f);
            SetSetting(node, CBranchNode::R_SEGMENTS_LENGTH_WELD_SCALAR, 1.0f);
            SWeldBand& band = node.EnsureWeldBand();
            band.m_aRing0.resize(6);
            band.m_vecCentre = SVector3(0, 0, -3);
            uiFlags |= CBranchNode::kuWelded;
            node.CreateFreehandData();
            node.GetFreehandData()->m_nTrimStyle = 0;
            node.GetFreehandData()->m_fTrimDistance = c.m_fWeldTrim;
        }
        node.SetBranchFlags(uiFlags);
        SBranchLodGeometry record;
        // The return value is left aside because the cases include successes and failures, and
        // only the posted message matters here.
        node.ResampleSpine(record.m_vSpinePoints, &record, 0.0f);
        SGenerationMessageQueue& queue = *generator.GetMessageQueue();
        queue.Merge();
        bool bPosted = false;
        // The message has to name this node among its objects; the right number posted for
        // something else does not count.
        for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
            bPosted = bPosted || (entry.m_nMessage == c.m_nMessage && entry.m_setObjects.count(&node) == 1);
        EXPECT_EQ(bPosted, c.m_bPosted);
        // Detached at the end of each pass, while the generator made in that pass still exists.
        node.SetGenerator(nullptr);
    }
}
