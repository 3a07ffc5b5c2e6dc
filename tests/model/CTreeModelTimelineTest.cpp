/*
 * Checks what a tree model does with a new timeline record and with resolution steps.
 * SetTimelineData works out the growth rates itself, copies curve values into the model's own
 * curves and decides whether the change needs nothing, a compute or a full recompute. The
 * recording app counts redraws. A test that looks for a request first runs Settle, because a new
 * model already wants a compute.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"

#include <QString>

#include <memory>

#include <gtest/gtest.h>

namespace
{
class CTreeModelTimelineTest : public ::testing::Test
{
protected:
    // Runs the update step so that no request is left over from building the model.
    void Settle(CTreeModel& model)
    {
        model.ContinueCompute(nullptr);
        // A failed ASSERT ends only this helper, not the calling test, and then leaves the redraw
        // counts uncleared.
        ASSERT_FALSE(model.IsRebuildAllRequested());
        ASSERT_FALSE(model.NeedsCompute());
        m_app.ClearCounts();
    }

    CRecordingApp m_app;
    CScopedNodeType m_startType{"CStartNode", &MakeTestNode<CTestStartNode>};
};
} // namespace

TEST_F(CTreeModelTimelineTest, SetTimelineDataDerivesBothRatesFromTheBranchRate)
{
    struct SCase
    {
        float m_fBranchGUI;
        float m_fLeafGUI;
        float m_fBranch;
        float m_fLeaf;
    };
    const SCase aCases[] = {
        {2.0f, 5.0f, 0.2f, 0.02f},
        {1.0f, 1.0f, 0.1f, 0.01f},
        {0.5f, 3.0f, 0.05f, 0.005f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_fLeafGUI);
        CTreeModel model;
        STimelineData data = model.GetTimelineData();
        data.m_fBranchRateGUI = sCase.m_fBranchGUI;
        data.m_fLeafRateGUI = sCase.m_fLeafGUI;
        // Values no row expects, so a record stored with its incoming rates would fail.
        data.m_fBranchRate = 7.0f;
        data.m_fLeafRate = 7.0f;
        model.SetTimelineData(data);
        EXPECT_FLOAT_EQ(model.GetTimelineData().m_fBranchRate, sCase.m_fBranch);
        EXPECT_FLOAT_EQ(model.GetTimelineData().m_fLeafRate, sCase.m_fLeaf);
        // Kept for the file, feeding no rate.
        EXPECT_EQ(model.GetTimelineData().m_fLeafRateGUI, sCase.m_fLeafGUI);
    }
}

// m_bForces is sent as true and must stay false while its neighbours are taken over.
TEST_F(CTreeModelTimelineTest, SetTimelineDataStoresEveryFieldButForces)
{
    CTreeModel model;
    STimelineData data = model.GetTimelineData();
    data.m_uiEndFrame = 600;
    data.m_uiCurrentFrame = 42;
    data.m_strPlaybackFPS = QStringLiteral("60");
    data.m_bWind = true;
    data.m_nForceIterations = 3;
    data.m_bForces = true;
    data.m_aSeasonLabels = {{QStringLiteral("Early"), 0.1f}};
    model.SetTimelineData(data);

    const STimelineData& t = model.GetTimelineData();
    EXPECT_EQ(t.m_uiEndFrame, 600u);
    EXPECT_EQ(t.m_uiCurrentFrame, 42u);
    EXPECT_EQ(t.m_strPlaybackFPS.toStdString(), "60");
    EXPECT_TRUE(t.m_bWind);
    EXPECT_EQ(t.m_nForceIterations, 3);
    EXPECT_FALSE(t.m_bForces);
    ASSERT_EQ(t.m_aSeasonLabels.size(), 1);
    EXPECT_EQ(t.m_aSeasonLabels[0].Name.toStdString(), "Early");
}

TEST_F(CTreeModelTimelineTest, SetTimelineDataKeepsTheModelsOwnCurves)
{
    CTreeModel model;
    CSplineProperty* pGrowth = model.GetGrowthCurve();
    CSplineProperty* pWind = model.GetWindStrengthCurve();
    {
        // A record that owns copies of the curves, as an editing dialog holds one.
        STimelineData edited = model.GetTimelineData();
        // The flag makes the copy clone the curves. It is taken back at once because edited still
        // points at the model's curves and must not count as their owner when it goes out of
        // scope.
        edited.m_bOwnsCurves = true;
        const STimelineData owning(edited);
        edited.m_bOwnsCurves = false;
        ASSERT_NE(owning.m_pTimelineGrowthCurve, pGrowth);
        owning.m_pTimelineGrowthCurve->SetValue(0.4f);
        owning.m_pTimelineWindCurve->SetValue(0.6f);
        // Only the values may be copied: the clones go away with owning at the end of this block,
        // and a stored pointer would dangle.
        model.SetTimelineData(owning);
    }
    // The record that was handed in is gone; the model's record points at the model's curves.
    const STimelineData& t = model.GetTimelineData();
    EXPECT_EQ(t.m_pTimelineGrowthCurve, pGrowth);
    EXPECT_EQ(t.m_pTimelineWindCurve, pWind);
    EXPECT_FALSE(t.m_bOwnsCurves);
    EXPECT_EQ(pGrowth->GetBaseValue(), 0.4f);
    EXPECT_EQ(pWind->GetBaseValue(), 0.6f);
    EXPECT_EQ(pGrowth->GetName().toStdString(), "Growth");
}

// With growth off, a new season asks for a compute and one redraw, not for a full recompute.
TEST_F(CTreeModelTimelineTest, SeasonChangeWithoutGrowthAsksForACompute)
{
    CTreeModel model;
    Settle(model);
    STimelineData data = model.GetTimelineData();
    data.m_fSeason = 0.5f;
    model.SetTimelineData(data);
    EXPECT_TRUE(model.NeedsCompute());
    EXPECT_FALSE(model.IsRebuildAllRequested());
    EXPECT_EQ(m_app.m_nRedraws, 1);

    // The dropped-leaves switch counts as a season change.
    Settle(model);
    // The record still carries season 0.5, which the model has by now, so the switch is the only
    // difference.
    data.m_bSeasonShowDroppedLeaves = true;
    model.SetTimelineData(data);
    EXPECT_TRUE(model.NeedsCompute());
    EXPECT_FALSE(model.IsRebuildAllRequested());
    EXPECT_EQ(m_app.m_nRedraws, 1);
}

// Growth turns the same season change into a full recompute.
TEST_F(CTreeModelTimelineTest, GrowthAsksForAFullRecompute)
{
    CTreeModel model;
    Settle(model);
    STimelineData data = model.GetTimelineData();
    data.m_bGrowth = true;
    data.m_fSeason = 0.5f;
    model.SetTimelineData(data);
    EXPECT_TRUE(model.IsRebuildAllRequested());
    EXPECT_EQ(m_app.m_nRedraws, 1);
}

// The season is unchanged and growth is off, so the record is stored without a redraw.
TEST_F(CTreeModelTimelineTest, FramesRatesAndCurvesAloneAskForNothing)
{
    CTreeModel model;
    Settle(model);
    STimelineData data = model.GetTimelineData();
    data.m_uiCurrentFrame = 12;
    data.m_uiEndFrame = 24;
    data.m_fBranchRateGUI = 3.0f;
    model.SetTimelineData(data);
    EXPECT_FALSE(model.IsRebuildAllRequested());
    EXPECT_FALSE(model.NeedsCompute());
    EXPECT_EQ(m_app.m_nRedraws, 0);
}

// The steps are 0, 0.333, 0.667 and 1. A value off the steps, such as 0.5 or 0.666, stays where it
// is, and so do both ends when pushed further.
TEST_F(CTreeModelTimelineTest, ResolutionStepsMoveOnlyBetweenTheSteps)
{
    struct SCase
    {
        float m_fStart;
        bool m_bIncrease;
        float m_fExpected;
    };
    const SCase aCases[] = {
        {0.0f, true, 0.333f},  {0.333f, true, 0.667f},  {0.667f, true, 1.0f},   {1.0f, true, 1.0f},
        {0.5f, true, 0.5f},    {0.666f, true, 0.666f},  {1.0f, false, 0.667f},  {0.667f, false, 0.333f},
        {0.333f, false, 0.0f}, {0.0f, false, 0.0f},     {0.5f, false, 0.5f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << sCase.m_fStart << (sCase.m_bIncrease ? " up" : " down"));
        CTreeModel model;
        model.SetResolution(sCase.m_fStart);
        // Setting the start value must not count towards the redraw expected of the step.
        m_app.ClearCounts();
        if (sCase.m_bIncrease)
            model.IncreaseResolution();
        else
            model.DecreaseResolution();
        EXPECT_EQ(model.GetResolution(), sCase.m_fExpected);
        EXPECT_EQ(m_app.m_nRedraws, sCase.m_fExpected != sCase.m_fStart ? 1 : 0);
        // Freehand editing ends and the window's selection is cleared either way.
        EXPECT_EQ(m_app.m_abSetAllSelected, std::vector<bool>{false});
        EXPECT_EQ(model.GetEditedNode(), nullptr);
    }
}

TEST_F(CTreeModelTimelineTest, ResolutionStepAsksForAFullRecompute)
{
    CTreeModel model;
    Settle(model);
    // The decrease is checked first, since a request stays set until an update step runs and would
    // hide the result of a later call.
    model.DecreaseResolution();
    EXPECT_FALSE(model.IsRebuildAllRequested());
    model.IncreaseResolution();
    EXPECT_TRUE(model.IsRebuildAllRequested());
}
