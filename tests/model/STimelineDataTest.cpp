/*
 * Checks the default values of the timeline record and, above all, who owns its two curve
 * pointers. m_bOwnsCurves decides what copying does: an owning record gives the copy new curves, a
 * borrowing one shares its pointers and leaves deletion to someone else. Assignment follows the
 * same rule after giving up what the target owned, while CopyValuesFrom transfers the plain values
 * and touches neither curves nor flag.
 */
#include "model/STimelineData.h"

#include "framework/CSplineProperty.h"

#include <QString>

#include <memory>

#include <gtest/gtest.h>

namespace
{
// An owning record: it deletes its two curves when it goes.
STimelineData MakeOwningRecord(float fGrowth, float fWind)
{
    STimelineData data;
    data.m_pTimelineGrowthCurve = new CSplineProperty(QStringLiteral("Growth"), nullptr);
    data.m_pTimelineGrowthCurve->SetValue(fGrowth);
    data.m_pTimelineWindCurve = new CSplineProperty(QStringLiteral("Wind Strength"), nullptr);
    data.m_pTimelineWindCurve->SetValue(fWind);
    // The flag is false by default; without this line the record would only borrow the two heap
    // curves and nothing would delete them.
    data.m_bOwnsCurves = true;
    return data;
}
} // namespace

TEST(STimelineData, DefaultsAreTheDocumentedOnes)
{
    const STimelineData data;
    EXPECT_FALSE(data.m_bGrowth);
    EXPECT_EQ(data.m_fBranchRateGUI, 1.0f);
    EXPECT_EQ(data.m_fLeafRateGUI, 1.0f);
    EXPECT_EQ(data.m_fBranchRate, 0.1f);
    EXPECT_EQ(data.m_fLeafRate, 0.01f);
    EXPECT_EQ(data.m_uiCurrentFrame, 0u);
    EXPECT_EQ(data.m_uiEndFrame, 300u);
    EXPECT_EQ(data.m_fGrowthFrame, 0.0f);
    EXPECT_TRUE(data.m_strPlaybackFPS.isEmpty());
    EXPECT_EQ(data.m_fSeason, 0.0f);
    EXPECT_FALSE(data.m_bSeasonShowDroppedLeaves);
    EXPECT_FALSE(data.m_bForces);
    EXPECT_EQ(data.m_nForceIterations, 1);
    EXPECT_EQ(data.m_pTimelineGrowthCurve, nullptr);
    EXPECT_FALSE(data.m_bWind);
    EXPECT_EQ(data.m_pTimelineWindCurve, nullptr);
    EXPECT_FALSE(data.m_bOwnsCurves);

    struct SLabelCase
    {
        const char* m_szName;
        float m_fPosition;
    };
    // The positions are compared exactly, so the defaults have to be the rounded literals 0.333
    // and 0.666 and not computed thirds.
    const SLabelCase aExpected[] = {{"Spring", 0.0f}, {"Summer", 0.333f}, {"Autumn", 0.666f}, {"Winter", 1.0f}};
    ASSERT_EQ(data.m_aSeasonLabels.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(data.m_aSeasonLabels[i].Name.toStdString(), aExpected[i].m_szName);
        EXPECT_EQ(data.m_aSeasonLabels[i].Position, aExpected[i].m_fPosition);
    }
}

TEST(STimelineData, CopyOfBorrowingRecordBorrowsTheSameCurves)
{
    // The curves live on the stack and are declared before the records that point at them, so they
    // outlast both. A copy that took itself for the owner would delete a stack object.
    CSplineProperty growth(QStringLiteral("Growth"), nullptr);
    CSplineProperty wind(QStringLiteral("Wind Strength"), nullptr);
    STimelineData data;
    data.m_pTimelineGrowthCurve = &growth;
    data.m_pTimelineWindCurve = &wind;
    data.m_fSeason = 0.5f;

    const STimelineData copy(data);
    EXPECT_EQ(copy.m_pTimelineGrowthCurve, &growth);
    EXPECT_EQ(copy.m_pTimelineWindCurve, &wind);
    EXPECT_FALSE(copy.m_bOwnsCurves);
    EXPECT_EQ(copy.m_fSeason, 0.5f);
}

TEST(STimelineData, CopyOfOwningRecordOwnsCurvesOfItsOwn)
{
    // Held by pointer so that the test can destroy the original while the copy is still in use.
    auto pOriginal = std::make_unique<STimelineData>(MakeOwningRecord(0.25f, 0.75f));
    pOriginal->m_uiEndFrame = 120;
    const STimelineData copy(*pOriginal);

    ASSERT_NE(copy.m_pTimelineGrowthCurve, nullptr);
    ASSERT_NE(copy.m_pTimelineWindCurve, nullptr);
    // Different addresses show that the curves were cloned; with shared ones, both records would
    // delete the same objects.
    EXPECT_NE(copy.m_pTimelineGrowthCurve, pOriginal->m_pTimelineGrowthCurve);
    EXPECT_NE(copy.m_pTimelineWindCurve, pOriginal->m_pTimelineWindCurve);
    EXPECT_TRUE(copy.m_bOwnsCurves);
    EXPECT_EQ(copy.m_uiEndFrame, 120u);

    // The copy's curves outlive the original's.
    pOriginal.reset();
    EXPECT_EQ(copy.m_pTimelineGrowthCurve->GetBaseValue(), 0.25f);
    EXPECT_EQ(copy.m_pTimelineWindCurve->GetBaseValue(), 0.75f);
    EXPECT_EQ(copy.m_pTimelineGrowthCurve->GetName().toStdString(), "Growth");
}

TEST(STimelineData, AssignmentGivesUpOwnedCurvesAndCopiesOwnership)
{
    STimelineData target = MakeOwningRecord(0.1f, 0.2f);
    const STimelineData source = MakeOwningRecord(0.3f, 0.4f);
    // Both sides own curves here: the target's old pair (0.1 and 0.2) is given up and replaced by
    // clones of the source's pair, which stays with the source.
    target = source;
    EXPECT_TRUE(target.m_bOwnsCurves);
    EXPECT_NE(target.m_pTimelineGrowthCurve, source.m_pTimelineGrowthCurve);
    EXPECT_EQ(target.m_pTimelineGrowthCurve->GetBaseValue(), 0.3f);
    EXPECT_EQ(target.m_pTimelineWindCurve->GetBaseValue(), 0.4f);

    CSplineProperty borrowed(QStringLiteral("Growth"), nullptr);
    STimelineData borrowing;
    borrowing.m_pTimelineGrowthCurve = &borrowed;
    // From owning to borrowing: the target drops its clones, takes the borrowed address and clears
    // its flag. The source has no wind curve, so the target's becomes null rather than keeping the
    // old one.
    target = borrowing;
    EXPECT_FALSE(target.m_bOwnsCurves);
    EXPECT_EQ(target.m_pTimelineGrowthCurve, &borrowed);
    EXPECT_EQ(target.m_pTimelineWindCurve, nullptr);
}

TEST(STimelineData, SelfAssignmentKeepsOwnedCurves)
{
    STimelineData data = MakeOwningRecord(0.6f, 0.7f);
    // The address is remembered because an assignment that deleted the curves first would then
    // have nothing left to copy from; the same pointer and value must still be there afterwards.
    const CSplineProperty* pGrowth = data.m_pTimelineGrowthCurve;
    STimelineData& same = data;
    data = same;
    EXPECT_EQ(data.m_pTimelineGrowthCurve, pGrowth);
    EXPECT_TRUE(data.m_bOwnsCurves);
    EXPECT_EQ(data.m_pTimelineGrowthCurve->GetBaseValue(), 0.6f);
}

TEST(STimelineData, CopyValuesFromLeavesCurvesAndOwnershipAlone)
{
    CSplineProperty mine(QStringLiteral("Growth"), nullptr);
    STimelineData target;
    target.m_pTimelineGrowthCurve = &mine;

    // The source owns its curves and deletes them at the end of the test, so a target that picked
    // up those pointers without owning them would be left with dangling ones.
    STimelineData source = MakeOwningRecord(0.5f, 0.5f);
    source.m_bGrowth = true;
    source.m_strPlaybackFPS = QStringLiteral("24");
    source.m_aSeasonLabels = {{QStringLiteral("Dry"), 0.5f}};
    source.m_fGrowthFrame = 12.0f;

    target.CopyValuesFrom(source);
    EXPECT_EQ(target.m_pTimelineGrowthCurve, &mine);
    EXPECT_EQ(target.m_pTimelineWindCurve, nullptr);
    EXPECT_FALSE(target.m_bOwnsCurves);
    EXPECT_TRUE(target.m_bGrowth);
    EXPECT_EQ(target.m_strPlaybackFPS.toStdString(), "24");
    // The source's single label replaces the four default seasons; the lists are not joined.
    ASSERT_EQ(target.m_aSeasonLabels.size(), 1);
    EXPECT_EQ(target.m_aSeasonLabels[0].Name.toStdString(), "Dry");
    EXPECT_EQ(target.m_fGrowthFrame, 12.0f);
}
