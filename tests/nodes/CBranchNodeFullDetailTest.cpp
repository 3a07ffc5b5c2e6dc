/*
 * Checks how CBranchNode turns a spine into level-zero samples and skin, from the whole
 * ComputeFullGeometry pass down to ApplyTrim, ResampleSpine and BuildSmoothedSpine called alone.
 * Most tests run a table of cases over straight spines along Z, where a sample's height equals its
 * length and expected values can be worked out by hand. Spines collapsed onto one spot and spines
 * of a single point recur, since they leave no length to divide by. The trim settings live in the
 * freehand data, which must be created before they are set.
 */
#include "nodes/CBranchNode.h"

#include "framework/SBox.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SSubdivisionSkin.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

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
        float m_fLastFraction;
    };
    const SCase aCases[] = {
        {"a straight spine", StraightSpine(5, 8.0f, 2.0f, 2.0f), true, 1.0f},
        {"every sample on one spot", StraightSpine(4, 0.0f, 1.0f, 1.0f), true, 1.0f},
        {"a single point", StraightSpine(1, 0.0f, 1.0f, 1.0f), false, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareSkinnedBranch(node, c.m_aSpine, 7, 2.0f);
        // Emptied so that the samples found afterwards can only come from ComputeFullGeometry.
        node.GetLevelZero().m_vSpinePoints.clear();
        node.SetState(CNode::NS_VALID_POSITION, true);
        SetSetting(node, CBranchNode::R_SKIN_VISIBILITY, 1.0f);
        node.ComputeFullGeometry();
        const SBranchLodGeometry& record = node.GetLevelZero();
        EXPECT_EQ(node.TestState(CNode::NS_VALID_POSITION), c.m_bBuilt);
        EXPECT_EQ(node.TestState(CNode::NS_HAS_SKIN), c.m_bBuilt);
        // One point spans no length, so the pass clears the valid state and leaves neither samples
        // nor skin.
        if (!c.m_bBuilt)
        {
            EXPECT_TRUE(record.m_vSpinePoints.empty());
            EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices, 0u);
            continue;
        }
        ASSERT_EQ(record.m_vSpinePoints.size(), c.m_aSpine.size());
        EXPECT_FLOAT_EQ(record.m_vSpinePoints.back().m_fPositionFraction, c.m_fLastFraction);
        for (const SSpinePoint& point : record.m_vSpinePoints)
        {
            // The radius matches the last value given to PrepareSkinnedBranch, even for the
            // collapsed spine, which was made with trailing values of 1.
            EXPECT_FLOAT_EQ(point.m_fRadius, 2.0f);
            EXPECT_TRUE(std::isfinite(point.m_fPositionFraction));
        }
        // The setting of 7 gives 8 vertices per ring: 40 for five samples, 32 for four.
        EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices, 8u * std::uint32_t(c.m_aSpine.size()));
        EXPECT_FALSE(HasNaN(record.m_sMainSkin));
        SBox box;
        node.GetBoundingBox(box);
        EXPECT_TRUE(box.IsValid());
    }
}

TEST(CBranchNodeFullDetail, VisibilityBelowHalfLeavesLevelZeroEmpty)
{
    // The limit is inclusive: 0.5 still builds a skin and 0.49 does not. The spine is sampled in
    // both cases, so its three points remain.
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

    // Starting from 5 tells a written area from an untouched one: the branch material overwrites
    // it with -10, while a setting that is no material leaves it alone.
    std::int32_t nArea = 5;
    EXPECT_EQ(node.GetInheritedMaterial(CBranchNode::R_MATERIALS_BRANCH, nArea), 0);
    EXPECT_EQ(nArea, -10);
    nArea = 5;
    EXPECT_EQ(node.GetInheritedMaterial(CBranchNode::R_SKIN_ROLL, nArea), 0);
    EXPECT_EQ(nArea, 5);
}

TEST(CBranchNodeFullDetail, SmoothedSpineOfTwoPointsHasFiveSamplesPerSpanWithoutRepeats)
{
    CBranchNode node;
    node.GetLevelZero().m_vSpinePoints = StraightSpine(2, 6.0f, 1.0f, 0.5f);
    node.EnsureSubdivisionSkin();
    node.BuildSmoothedSpine();
    // This reference stays in use for the second build below, which refills the same vector; the
    // size falling from 11 to 1 shows that old samples are replaced, not appended to.
    const std::vector<SSpinePoint>& aSmoothed = node.GetSubdivisionSkin()->m_vSmoothedSpine;
    // Span -1 repeats the first point throughout; spans 0 and 1 add 4 and 5; the end closes it.
    ASSERT_EQ(aSmoothed.size(), 11u);
    ExpectVectorNear(aSmoothed.front().m_vecPosition, SVector3(0, 0, 0), 1e-6f);
    ExpectVectorNear(aSmoothed.back().m_vecPosition, SVector3(0, 0, 6), 1e-6f);
    EXPECT_FLOAT_EQ(aSmoothed.back().m_fPositionFraction, 1.0f);
    // Lengths must rise strictly, so no two neighbouring samples may share a position.
    for (std::size_t i = 1; i < aSmoothed.size(); ++i)
    {
        EXPECT_NE(aSmoothed[i].m_vecPosition, aSmoothed[i - 1].m_vecPosition);
        EXPECT_GT(aSmoothed[i].m_fLength, aSmoothed[i - 1].m_fLength);
    }

    // All samples on one spot: one sample, at fraction 0.
    node.GetLevelZero().m_vSpinePoints = StraightSpine(3, 0.0f, 1.0f, 1.0f);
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
    // Styles 0 and 1 cut at the distance, while 2 and 5 leave the samples alone. A cut at 2.5
    // keeps 0, 1 and 2 and adds an end at 2.5; a cut at 2 ends on the existing point without
    // doubling it. A distance of zero or one past the tip changes nothing.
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
        std::vector<SSpinePoint> aPoints = c.m_aSpine;
        // The length is held twice, in the caller's variable and in the record, and ApplyTrim has
        // to bring both to the cut.
        float fLength = aPoints.empty() ? 0.0f : aPoints.back().m_fLength;
        SBranchLodGeometry record;
        record.m_fSampledLength = fLength;
        node.ApplyTrim(aPoints, fLength, &record);
        ASSERT_EQ(aPoints.size(), c.m_afLengths.size());
        for (std::size_t i = 0; i < aPoints.size(); ++i)
        {
            EXPECT_FLOAT_EQ(aPoints[i].m_fLength, c.m_afLengths[i]) << i;
            // The spine rises along Z from the origin, so the expected lengths serve as heights
            // too; this shows that the new end was moved and not just relabelled.
            EXPECT_FLOAT_EQ(aPoints[i].m_vecPosition.z, c.m_afLengths[i]) << i;
        }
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
    // A null record is accepted. The trimmed length is then read back through GetLength, 1.5
    // instead of 4, while the branch does not count as broken.
    node.ApplyTrim(aPoints, fLength, nullptr);
    EXPECT_FALSE(node.IsBroken());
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
    node.ComputeFullGeometry();
    const std::vector<SSpinePoint>& aPoints = node.GetLevelZero().m_vSpinePoints;
    // The cut at 3 falls on a sample, leaving those at 0, 1, 2 and 3.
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
    };
    const std::vector<SSpinePoint> aFive = StraightSpine(5, 4.0f, 1.0f, 1.0f);
    // Full optimization drops the three inner points of a straight spine, but only when a record
    // is passed. A trim at 2.5 leaves four points, the last one new.
    const SCase aCases[] = {
        {"every point", aFive, 0.0f, 0.0f, true, true, 5, 4.0f},
        {"a straight spine thinned to its ends", aFive, 1.0f, 0.0f, true, true, 2, 4.0f},
        {"no record, no thinning", aFive, 1.0f, 0.0f, false, true, 5, 0.0f},
        {"trimmed", aFive, 0.0f, 2.5f, true, true, 4, 2.5f},
        {"every sample on one spot", StraightSpine(4, 0.0f, 1.0f, 1.0f), 0.0f, 0.0f, true, true, 4, 0.0f},
        {"a single point", StraightSpine(1, 0.0f, 1.0f, 1.0f), 0.0f, 0.0f, true, false, 0, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        node.GetSpine() = c.m_aSpine;
        node.SetState(CNode::NS_VALID_POSITION, true);
        SetSetting(node, CBranchNode::R_SEGMENTS_LENGTH_OPTIMIZATION, c.m_fOptimization);
        if (c.m_fTrim > 0.0f)
        {
            node.CreateFreehandData();
            node.GetFreehandData()->m_nTrimStyle = 0;
            node.GetFreehandData()->m_fTrimDistance = c.m_fTrim;
        }
        // Checked in every case; when it is not passed on, its sampled length must still be the
        // initial 0.
        SBranchLodGeometry record;
        std::vector<SSpinePoint> aOwn;
        std::vector<SSpinePoint>& aPoints = c.m_bWithRecord ? record.m_vSpinePoints : aOwn;
        // The return value and the valid state have to agree: a single point yields false and
        // clears the state set above.
        EXPECT_EQ(node.ResampleSpine(aPoints, c.m_bWithRecord ? &record : nullptr, 0.0f), c.m_bSampled);
        EXPECT_EQ(node.TestState(CNode::NS_VALID_POSITION), c.m_bSampled);
        ASSERT_EQ(aPoints.size(), c.m_nPoints);
        EXPECT_FLOAT_EQ(record.m_fSampledLength, c.m_fSampledLength);
        for (std::size_t i = 0; i < aPoints.size(); ++i)
        {
            EXPECT_TRUE(std::isfinite(aPoints[i].m_fPositionFraction)) << i;
            EXPECT_TRUE(std::isfinite(aPoints[i].m_fLength)) << i;
        }
        // Fractions are relative to the trimmed length, so the end at 2.5 has fraction 1 and not
        // 2.5 / 4 = 0.625. The collapsed spine also runs from 0 to 1 despite its zero length. The
        // size test keeps front and back off the empty result of a single point.
        if (c.m_nPoints >= 2)
        {
            EXPECT_EQ(aPoints.front().m_fPositionFraction, 0.0f);
            EXPECT_FLOAT_EQ(aPoints.back().m_fPositionFraction, 1.0f);
        }
    }
}
