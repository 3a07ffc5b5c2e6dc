/*
 * Checks how a spine node grows: how many points its arms get, where it forks, where it breaks,
 * when its course is disturbed and where the point count is capped. A small class grows spines on
 * a document of its own, applying a callback's settings between adding the generator and
 * computing, so each case starts afresh. The fork and break helpers set the variance of the spot
 * to zero, which lets the tables state exact places. Those places are fractions along the spine
 * for breaks and point indices for forks.
 */
#include "nodes/spine/CSpineNode.h"

#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/nodes/spine/SpineFixtureModel.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace SpineFixture;

namespace
{
// One spine grown on the tree with the settings a case gives.
class CSpineCaseTree
{
public:
    // The settings have to be applied before the compute, which is what turns them into nodes. An
    // empty function leaves the generator's defaults, and the constant seed keeps one tree
    // comparable with the next.
    explicit CSpineCaseTree(const std::function<void(CGenerator*)>& settings)
    {
        m_app.SetActiveDocument(&m_document);
        m_document.GetModel().ReseedGenerators(99);
        m_pSpines = AddSpineGenerator(m_document.GetModel(), nullptr, QStringLiteral("Limb"), 1.0f, 5);
        if (m_pSpines != nullptr && settings)
            settings(m_pSpines);
        m_document.GetModel().ComputeHeadless(0);
    }
    // The document is declared after the application and so is destroyed before it. Clearing the
    // pointer first keeps the application from holding a document that is gone.
    ~CSpineCaseTree() { m_app.SetActiveDocument(nullptr); }
    // A copy would have an application and a generator pointer that still refer to the first
    // object's document.
    CSpineCaseTree(const CSpineCaseTree&) = delete;
    CSpineCaseTree& operator=(const CSpineCaseTree&) = delete;

    // The first spine of the generator, or null when it has none. Points needs a spine to be
    // there.
    CSpineNode* Spine() const
    {
        const std::vector<CSpineNode*> apSpines = SpinesOf(m_pSpines);
        return apSpines.empty() ? nullptr : apSpines.front();
    }
    // An arm without a path counts as 0 points, so a table can state "nothing grown" as a plain
    // number.
    std::size_t Points(int nArm) const
    {
        const std::vector<SSpinePoint>* pPath = Spine()->GetArmPath(nArm);
        return pPath != nullptr ? pPath->size() : 0;
    }
    // The nodes are marked stale first, so that the compute has them to grow again although no
    // setting changed.
    void Recompute()
    {
        m_pSpines->InvalidateNodes();
        m_document.GetModel().ComputeHeadless(0);
    }

    CDocumentTestApp m_app;
    CTreeDocument m_document;
    CGenerator* m_pSpines = nullptr;
};

// A chance of 1 makes the fork certain and a variance of 0 puts it exactly at fSpot.
void SpineForkSettings(CGenerator* pSpines, float fSpot)
{
    SetSpineValue(pSpines, u"Bifurcation:Chance", 1.0f);
    SetSpineValue(pSpines, u"Bifurcation:Spot", fSpot);
    SetSpineVariance(pSpines, u"Bifurcation:Spot", 0.0f);
}

// The same for the break: certain, and exactly at fSpot.
void SpineBreakSettings(CGenerator* pSpines, float fSpot)
{
    SetSpineValue(pSpines, u"Spine:Break chance", 1.0f);
    SetSpineValue(pSpines, u"Spine:Break spot", fSpot);
    SetSpineVariance(pSpines, u"Spine:Break spot", 0.0f);
}
} // namespace

TEST(CSpineNodeGrowth, ShapeOfTheGrownArms)
{
    struct SCase
    {
        const char* m_szName;
        std::function<void(CGenerator*)> m_settings;
        std::size_t m_nMainPoints;
        bool m_bForked;
        // The index alone does not tell whether a spine is forked. It is -1 where no fork was
        // asked for, but 23 for the fork at spot 1 that is dropped. With N = 24 points, spot 0.5
        // gives 12, spot 0 is raised from 0 to 2 and spot 1 is held at the last index, 23.
        int m_nForkIndex;
    };
    const SCase aCases[] = {
        {"accuracy 0 grows two points", [](CGenerator* p) { SetSpineValue(p, u"Segments:Accuracy", 0.0f); }, 2, false, -1},
        {"accuracy 1 grows two points", [](CGenerator* p) { SetSpineValue(p, u"Segments:Accuracy", 1.0f); }, 2, false, -1},
        {"length 0 grows nothing", [](CGenerator* p) { SetSpineValue(p, u"Spine:Length", 0.0f); }, 0, false, -1},
        {"a fork at spot 0 sits at point 2", [](CGenerator* p) { SpineForkSettings(p, 0.0f); }, 24, true, 2},
        {"a fork at spot 0.5 sits at N x spot", [](CGenerator* p) { SpineForkSettings(p, 0.5f); }, 24, true, 12},
        // N - 1 is the main arm's last point: nothing is left to fork.
        {"a fork at spot 1 is dropped", [](CGenerator* p) { SpineForkSettings(p, 1.0f); }, 24, false, 23},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        CSpineCaseTree tree(sCase.m_settings);
        ASSERT_NE(tree.Spine(), nullptr);
        EXPECT_EQ(tree.Points(CSpineNode::ARM_MAIN), sCase.m_nMainPoints);
        EXPECT_EQ(tree.Spine()->IsForked(), sCase.m_bForked);
        EXPECT_EQ(tree.Spine()->GetForkIndex(), sCase.m_nForkIndex);
        // A spine that grew no points has no valid position either, as the case of length 0 shows.
        EXPECT_EQ(tree.Spine()->HasValidPosition(), sCase.m_nMainPoints > 0);
    }
}

TEST(CSpineNodeGrowth, WithoutPerturbanceTheDisturbanceSeedChangesNothing)
{
    // Grows a tree and copies the positions out, since the tree and its nodes end with the call.
    // The disturbance is 0.5 in both modes, so the perturbance switch alone decides whether the
    // seed matters.
    auto Grow = [](bool bPerturbance, float fSeed) {
        CSpineCaseTree tree([&](CGenerator* p) {
            SetSpineValue(p, u"Spine:Perturbance", bPerturbance ? 1.0f : 0.0f);
            SetSpineValue(p, u"Spine:Disturbance", 0.5f);
            SetSpineValue(p, u"Spine:Disturbance seed", fSeed);
            SetSpineVariance(p, u"Spine:Disturbance seed", 0.0f);
        });
        std::vector<SVector3> aPoints;
        for (const SSpinePoint& point : *tree.Spine()->GetArmPath(CSpineNode::ARM_MAIN))
            aPoints.push_back(point.m_vecPosition);
        return aPoints;
    };
    // The points are compared exactly, without a tolerance: equal settings have to repeat the
    // growth to the last bit.
    EXPECT_EQ(Grow(false, 100.0f), Grow(false, 2000.0f));
    EXPECT_NE(Grow(true, 100.0f), Grow(true, 2000.0f));
    // Straight: every point on the line from the first to the last.
    const std::vector<SVector3> aStraight = Grow(false, 100.0f);
    // The axis has to be of unit length for the cross product's length to be the distance from the
    // line. A point 0.002 to the side then gives 0.002, which is over the limit.
    const SVector3 vecAxis = (aStraight.back() - aStraight.front()).Normalized();
    for (const SVector3& vecPoint : aStraight)
        EXPECT_LT((vecPoint - aStraight.front()).Cross(vecAxis).Length(), 1e-3f);
}

TEST(CSpineNodeGrowth, BreaksWhereTheSettingsSay)
{
    struct SCase
    {
        const char* m_szName;
        std::function<void(CGenerator*)> m_settings;
        bool m_bForked;
        // Indexed by arm in the order main, left, right, so the array has to hold an entry for
        // each of the ARM_COUNT arms.
        std::array<float, 3> m_afBreaks;   // -1 where the arm does not break
    };
    const SCase aCases[] = {
        {"an unforked spine breaks at the spot", [](CGenerator* p) { SpineBreakSettings(p, 0.5f); }, false,
         {0.5f, -1.0f, -1.0f}},
        {"no chance, no break", [](CGenerator* p) { SpineBreakSettings(p, 0.5f); SetSpineValue(p, u"Spine:Break chance", 0.0f); },
         false, {-1.0f, -1.0f, -1.0f}},
        {"a break below the fork drops the fork",
         [](CGenerator* p) {
             // The spine ends at 0.2 and never reaches the fork at 0.6.
             SpineForkSettings(p, 0.6f);
             SpineBreakSettings(p, 0.2f);
         },
         false, {0.2f, -1.0f, -1.0f}},
        {"both fork arms break past the fork spot",
         [](CGenerator* p) {
             // The left and right spots are added to the general one: 0.5 + 0.1 = 0.6 and 0.5 +
             // 0.2 = 0.7. The main arm stays whole because 0.5 lies past the fork at 0.4.
             SpineForkSettings(p, 0.4f);
             SpineBreakSettings(p, 0.5f);
             SetSpineValue(p, u"Bifurcation:Break:Style", 3.0f);
             SetSpineValue(p, u"Bifurcation:Break:Left break spot", 0.1f);
             SetSpineValue(p, u"Bifurcation:Break:Right break spot", 0.2f);
         },
         true, {-1.0f, 0.6f, 0.7f}},
        {"a fork arm's break never lies below the fork",
         [](CGenerator* p) {
             // 0.5 - 0.3 = 0.2 lies below the fork, so the break is raised to 0.4. Style 1 breaks
             // the left arm alone.
             SpineForkSettings(p, 0.4f);
             SpineBreakSettings(p, 0.5f);
             SetSpineValue(p, u"Bifurcation:Break:Style", 1.0f);
             SetSpineValue(p, u"Bifurcation:Break:Left break spot", -0.3f);
         },
         true, {-1.0f, 0.4f, -1.0f}},
        {"a fork arm reaching the tip does not break",
         [](CGenerator* p) {
             // 0.5 + 0.9 = 1.4 lies beyond the tip. Such a break is dropped, not moved back to the
             // end. Style 2 concerns the right arm.
             SpineForkSettings(p, 0.4f);
             SpineBreakSettings(p, 0.5f);
             SetSpineValue(p, u"Bifurcation:Break:Style", 2.0f);
             SetSpineValue(p, u"Bifurcation:Break:Right break spot", 0.9f);
         },
         true, {-1.0f, -1.0f, -1.0f}},
        {"style Neither breaks no fork arm",
         [](CGenerator* p) {
             SpineForkSettings(p, 0.4f);
             SpineBreakSettings(p, 0.5f);
             SetSpineValue(p, u"Bifurcation:Break:Style", 4.0f);
         },
         true, {-1.0f, -1.0f, -1.0f}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        CSpineCaseTree tree(sCase.m_settings);
        CSpineNode* pSpine = tree.Spine();
        ASSERT_NE(pSpine, nullptr);
        EXPECT_EQ(pSpine->IsForked(), sCase.m_bForked);
        for (int k = 0; k < CSpineNode::ARM_COUNT; ++k)
        {
            SCOPED_TRACE(k);
            const SSpineBreak& sBreak = pSpine->GetBreak(k);
            // The sign of the expected value says whether there is a break at all; the position is
            // compared only where there is one.
            EXPECT_EQ(sBreak.IsBroken(), sCase.m_afBreaks[std::size_t(k)] >= 0.0f);
            if (sBreak.IsBroken())
            {
                EXPECT_NEAR(sBreak.m_fPosition, sCase.m_afBreaks[std::size_t(k)], 1e-5f);
            }
        }
    }
}

TEST(CSpineNodeGrowth, ABrokenArmEndsItsSamplesAtTheBreak)
{
    CSpineCaseTree tree([](CGenerator* p) { SpineBreakSettings(p, 0.6f); });
    CSpineNode* pSpine = tree.Spine();
    ASSERT_NE(pSpine, nullptr);
    ASSERT_TRUE(pSpine->GetBreak(CSpineNode::ARM_MAIN).IsBroken());
    const std::vector<SSpinePoint>& aSamples =
        pSpine->GetLodRecords().front().m_apArms[CSpineNode::ARM_MAIN]->m_vSamples;
    ASSERT_GE(aSamples.size(), 2u);
    const std::vector<SSpinePoint>& aPath = *pSpine->GetArmPath(CSpineNode::ARM_MAIN);
    // The last sample lies 0.6 along the path; V keeps the scale of the whole spine.
    const float x = 0.6f * float(aPath.size() - 1);
    // The whole part of x picks the segment and the rest the place in it. With 24 points x = 0.6 *
    // 23 = 13.8, so the point lies 0.8 of the way from point 13 to point 14.
    const std::size_t a = std::size_t(x);
    const SVector3 vecAt = aPath[a].m_vecPosition + (aPath[a + 1].m_vecPosition - aPath[a].m_vecPosition) * (x - float(a));
    EXPECT_LT((aSamples.back().m_vecPosition - vecAt).Length(), 1e-3f);
    EXPECT_FLOAT_EQ(aSamples.back().m_fPositionFraction, aSamples.back().m_fLength / pSpine->GetTotalLength());
    // Measured against the broken length the last fraction would be 1. Against the whole spine it
    // stays near 0.6.
    EXPECT_LT(aSamples.back().m_fPositionFraction, 0.61f);
}

TEST(CSpineNodeGrowth, AHugeAccuracyIsCappedWithOneWarning)
{
    CSpineCaseTree tree([](CGenerator* p) { SetSpineValue(p, u"Segments:Accuracy", 100000.0f); });
    EXPECT_EQ(tree.Points(CSpineNode::ARM_MAIN), std::size_t(CSpineNode::knMaxSpinePoints));
    // The second compute meets the cap again, and the text is taken after both, so a warning for
    // each compute would show up twice.
    tree.Recompute();
    const std::string strText = tree.m_app.TakeText();
    const std::string strWarning = "spine points; 10000 are used.";
    const std::size_t nFirst = strText.find(strWarning);
    ASSERT_NE(nFirst, std::string::npos) << strText;
    // Searching from one character past the first hit finds a second copy of the warning if there
    // is one.
    EXPECT_EQ(strText.find(strWarning, nFirst + 1), std::string::npos);
}
