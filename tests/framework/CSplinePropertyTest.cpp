/*
 * Checks how a spline property turns its value, variance, cohesion, outliers and curves into
 * numbers, and how edits travel from it to its container and the application. Tests build a
 * fixture holding one property, set it up through its setters and then evaluate it. The random
 * index passed to Evaluate is read and written: an offset draw moves it on by one, and a null
 * index means that no offset is drawn. Tests of edits refresh the container first, so a dirty
 * container afterwards is the work of the setter under test. Several expected offsets spell out
 * entries of the shared random table, so they hold only while that table keeps its contents.
 */
#include "framework/CSplineProperty.h"

#include "framework/CNoiseGenerator.h"
#include "framework/RandomTable.h"
#include "framework/ZelPropertyContainer.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{

// A concrete container for the property under test; its class id is blank and its type key is
// fixed, since no test here looks at either.
class CSplineContainer : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestContainer"); }

    // Names need not be unique: the cascade test adds several properties called Spine:Length next
    // to the fixture's own, and tells them apart by the returned pointer. No test deletes that
    // pointer.
    CSplineProperty* AddSpline(const QString& strName)
    {
        CSplineProperty* pProperty = new CSplineProperty(strName, this);
        AddProperty(pProperty);
        return pProperty;
    }
};

// Records what a spline property asks of the application.
class CRecordingApp : public CCaptureConsoleApp
{
public:
    bool IsLoading() override { return m_bLoading; }
    // Keeps repeats, so a test can check how many notices were sent as well as for which property.
    void NotifyPropertyEdited(const QString& strKey) override { m_astrEdited << strKey; }
    void RequestRedraw() override { ++m_nRedraws; }

    bool m_bLoading = false;
    QStringList m_astrEdited;
    int m_nRedraws = 0;
};

// A property in a container, with an application that records what the property asks of it.
struct SSplineFixture
{
    SSplineFixture() { m_pProperty = m_container.AddSpline(QStringLiteral("Spine:Length")); }

    // Value 1 and the given variance in use, uniform unless said otherwise.
    void UseVariance(float fVariance, int nDistribution = CSplineProperty::kDistributionUniform)
    {
        // A variance alone changes nothing: without this option Evaluate neither adds an offset
        // nor moves the random index.
        m_pProperty->SetOption(CSplineProperty::kVarianceInUse, true);
        m_pProperty->SetVariance(fVariance);
        m_pProperty->SetDistribution(nDistribution);
    }

    // Takes the index by value, so the advance is lost and repeated calls with the same index draw
    // the same table entry. That lets a test change one setting and compare results from the same
    // draw. The fixed arguments are x = 0.3, y = 0.7 and offset = 0.2, which matter once cohesion
    // samples the noise.
    float EvaluateAt(std::uint32_t uRandomIndex, float fFactor = 1.0f)
    {
        return m_pProperty->Evaluate(fFactor, 0.3f, 0.7f, 0.2f, &uRandomIndex, m_noise);
    }

    // Members are constructed in this order and destroyed in reverse, so the application is there
    // before the container and the property that report to it, and goes after them.
    CRecordingApp m_app;
    CSplineContainer m_container;
    CNoiseGenerator m_noise;
    CSplineProperty* m_pProperty = nullptr;
};

} // namespace

TEST(CSplineProperty, StartsWithTheDefaults)
{
    SSplineFixture f;
    EXPECT_TRUE(f.m_pProperty->IsSplineProperty());
    EXPECT_EQ(f.m_pProperty->GetType(), PT_REAL);
    EXPECT_TRUE(f.m_pProperty->IsSaved());
    EXPECT_FLOAT_EQ(f.m_pProperty->GetBaseValue(), 1.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetVariance(), 0.0f);
    // The largest finite floats mean that there is no bound; GetClamp reports neither a minimum
    // nor a maximum for them.
    EXPECT_EQ(f.m_pProperty->GetValueMinimum(), -FLT_MAX);
    EXPECT_EQ(f.m_pProperty->GetValueMaximum(), FLT_MAX);
    EXPECT_EQ(f.m_pProperty->GetVarianceMinimum(), -FLT_MAX);
    EXPECT_EQ(f.m_pProperty->GetVarianceMaximum(), FLT_MAX);
    EXPECT_EQ(f.m_pProperty->GetEnabledCombo(), 0);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetCohesion(), 0.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetCohesionScale(), 1.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetCohesionOffset(), 0.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetOutliers(), 0.0f);
    EXPECT_EQ(f.m_pProperty->GetForceBehaviorId(), -1);
    EXPECT_EQ(f.m_pProperty->GetDistribution(), CSplineProperty::kDistributionUniform);
    // Option bytes 0x01, 0x04 and 0x20.
    EXPECT_EQ(f.m_pProperty->GetOptions(), 0x200401u);
    EXPECT_TRUE(f.m_pProperty->GetParentCurves().empty());
    EXPECT_EQ(f.m_pProperty->GetProfileCurve(), nullptr);
}

TEST(CSplineProperty, NewPropertyEvaluatesToFactorWithoutDrawing)
{
    SSplineFixture f;
    for (float fFactor : {-2.0f, 0.0f, 0.3f, 1.0f, 5.0f})
    {
        SCOPED_TRACE(fFactor);
        std::uint32_t uRandomIndex = 17;
        // The default value is 1, so the result is 1 * factor. Factors outside 0 to 1 pass through
        // too, as clamping is off by default.
        EXPECT_EQ(f.m_pProperty->Evaluate(fFactor, 0.3f, 0.7f, 0.2f, &uRandomIndex, f.m_noise), fFactor);
        EXPECT_EQ(uRandomIndex, 17u);
    }
}

TEST(CSplineProperty, ClampsTheFactorOnlyWhenAsked)
{
    SSplineFixture f;
    f.m_pProperty->SetValue(2.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->Evaluate(5.0f, 0, 0, 0, nullptr, f.m_noise), 10.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->Evaluate(-1.0f, 0, 0, 0, nullptr, f.m_noise), -2.0f);
    f.m_pProperty->SetOption(CSplineProperty::kClampProfileFactor, true);
    // The factor is clamped to 0..1 before it scales the value: 5 becomes 1, giving 2 * 1 = 2, and
    // -1 becomes 0, giving 0.
    EXPECT_FLOAT_EQ(f.m_pProperty->Evaluate(5.0f, 0, 0, 0, nullptr, f.m_noise), 2.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->Evaluate(-1.0f, 0, 0, 0, nullptr, f.m_noise), 0.0f);
}

TEST(CSplineProperty, UniformOffsetSpansTheVariance)
{
    SSplineFixture f;
    f.UseVariance(2.0f);
    // The draw reads the entry behind the index: 2 * V * r - V.
    struct SCase
    {
        std::uint32_t m_uIndex;
        std::uint32_t m_uAdvanced;
        float m_fExpected;
    };
    // For index 0 the draw reads entry 1, 0.592845, so the offset is 4 * 0.592845 - 2 = 0.37138
    // and the result 1.37138. The index left behind is that of the entry just read.
    const SCase aCases[] = {
        {0, 1, 1.0f + (4.0f * 0.592845f - 2.0f)},
        {2, 3, 1.0f + (4.0f * 0.844266f - 2.0f)},
        {9999, 0, 1.0f + (4.0f * 0.548814f - 2.0f)}, // wraps to the first entry
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_uIndex);
        std::uint32_t uRandomIndex = c.m_uIndex;
        EXPECT_NEAR(f.m_pProperty->Evaluate(1.0f, 0, 0, 0, &uRandomIndex, f.m_noise), c.m_fExpected, 1e-6f);
        EXPECT_EQ(uRandomIndex, c.m_uAdvanced);
    }
}

TEST(CSplineProperty, NoOffsetWithoutVarianceIndexOrWithVarianceOff)
{
    SSplineFixture f;
    struct SCase
    {
        const char* m_szName;
        bool m_bInUse;
        bool m_bOff;
        bool m_bIndex;
        int m_nDistribution;
    };
    // The second row has both options set and shows that switched off wins over in use. An unknown
    // distribution also leaves the index alone, rather than using up a draw.
    const SCase aCases[] = {
        {"variance not in use", false, false, true, CSplineProperty::kDistributionUniform},
        {"variance switched off", true, true, true, CSplineProperty::kDistributionUniform},
        {"no random index", true, false, false, CSplineProperty::kDistributionUniform},
        {"unknown distribution", true, false, true, 2},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        f.UseVariance(2.0f, c.m_nDistribution);
        f.m_pProperty->SetOption(CSplineProperty::kVarianceInUse, c.m_bInUse);
        f.m_pProperty->SetOption(CSplineProperty::kVarianceOff, c.m_bOff);
        // Outliers and cohesion are at full strength, so either of them acting without a draw
        // would move the result away from 1 * 0.5.
        f.m_pProperty->SetOutliers(1.0f);
        f.m_pProperty->SetCohesion(1.0f);
        std::uint32_t uRandomIndex = 40;
        EXPECT_EQ(f.m_pProperty->Evaluate(0.5f, 0.3f, 0.7f, 0.2f, c.m_bIndex ? &uRandomIndex : nullptr, f.m_noise), 0.5f);
        EXPECT_EQ(uRandomIndex, 40u);
    }
}

TEST(CSplineProperty, GaussianOffsetMatchesKnownValues)
{
    SSplineFixture f;
    struct SCase
    {
        std::uint32_t m_uIndex;
        float m_fVariance;
        float m_fOffset;
    };
    // Offsets are for the entry pair found from the given index on. In the row for 500 the search
    // has to read past the first pair, yet the caller's index still ends at 501.
    const SCase aCases[] = {
        {0, 2.0f, 0.53375047f},
        {2, 2.0f, 0.29454470f},
        {500, 2.0f, -0.13632789f}, // the first pair is rejected
        {9999, 2.0f, 0.29475054f},
        {5504, 1.0f, 1.20357454f}, // beyond the variance: not clamped
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_uIndex);
        f.UseVariance(c.m_fVariance, CSplineProperty::kDistributionGaussian);
        // With a value of 0 the result is the offset itself.
        f.m_pProperty->SetValue(0.0f);
        std::uint32_t uRandomIndex = c.m_uIndex;
        EXPECT_NEAR(f.m_pProperty->Evaluate(1.0f, 0, 0, 0, &uRandomIndex, f.m_noise), c.m_fOffset, 2e-6f);
        // One step for each evaluation, however many entries the draw reads, so the distribution
        // does not change which index the next evaluation starts from.
        EXPECT_EQ(uRandomIndex, (c.m_uIndex + 1) % kuiRandomTableSize);
    }
}

TEST(CSplineProperty, GaussianAdvancesOnceAndStaysFiniteFromEveryIndex)
{
    SSplineFixture f;
    f.UseVariance(1.0f, CSplineProperty::kDistributionGaussian);
    f.m_pProperty->SetValue(0.0f);
    int nBeyond = 0;
    for (std::uint32_t uIndex = 0; uIndex < kuiRandomTableSize; ++uIndex)
    {
        // Evaluate moves the index it is given, so it gets a copy and the loop keeps its own
        // count. The last start index wraps to 0.
        std::uint32_t uRandomIndex = uIndex;
        const float fOffset = f.m_pProperty->Evaluate(1.0f, 0, 0, 0, &uRandomIndex, f.m_noise);
        ASSERT_TRUE(std::isfinite(fOffset)) << uIndex;
        ASSERT_EQ(uRandomIndex, (uIndex + 1) % kuiRandomTableSize);
        nBeyond += std::fabs(fOffset) > 1.0f ? 1 : 0;
    }
    // Guards against clamping to the variance: the largest offsets must be allowed beyond 1, as
    // with index 5504 in the test above.
    EXPECT_GT(nBeyond, 0);
}

TEST(CSplineProperty, OutliersPushOffsetsToTheEnds)
{
    SSplineFixture f;
    f.UseVariance(2.0f);
    f.m_pProperty->SetOutliers(1.0f);
    int anSides[2] = {0, 0};
    for (std::uint32_t uIndex = 0; uIndex < 200; ++uIndex)
    {
        // Repeats the uniform draw to learn its sign, which decides the end: 1 + 2 = 3 or 1 - 2 =
        // -1. Indices stop at 199, so the entry behind them needs no wrapping.
        const bool bUp = 4.0f * g_afRandomTable[uIndex + 1] - 2.0f >= 0.0f;
        ++anSides[bUp ? 1 : 0];
        ASSERT_NEAR(f.EvaluateAt(uIndex), bUp ? 3.0f : -1.0f, 1e-6f) << uIndex;
    }
    // Both signs have to occur among the draws, or one of the two ends would go unchecked.
    EXPECT_GT(anSides[0], 0);
    EXPECT_GT(anSides[1], 0);

    // Half-way: the offset moves half the distance to its end.
    f.m_pProperty->SetOutliers(0.5f);
    // Here the offset is 0.37138 and its end is 2, so half the way adds (2 - 0.37138) * 0.5 =
    // 0.81431 and the result is about 2.18569.
    const float fUniform = 4.0f * 0.592845f - 2.0f;
    EXPECT_NEAR(f.EvaluateAt(0), 1.0f + fUniform + (2.0f - fUniform) * 0.5f, 1e-6f);
}

TEST(CSplineProperty, ZeroOffsetBecomesPlusVarianceWithOutliers)
{
    SSplineFixture f;
    // Gradient noise is zero at the origin, so full cohesion leaves an offset of exactly 0.
    f.m_noise.SetNoiseType(CNoiseGenerator::ePerlin);
    // The whole test rests on this zero. With the default cohesion scale and offset, and zero
    // coordinates passed below, Evaluate samples the noise at this same point.
    ASSERT_EQ(f.m_noise.GetNoise2D(0.0f, 0.0f), 0.0f);
    f.UseVariance(2.0f);
    f.m_pProperty->SetCohesion(1.0f);
    std::uint32_t uRandomIndex = 0;
    EXPECT_EQ(f.m_pProperty->Evaluate(1.0f, 0, 0, 0, &uRandomIndex, f.m_noise), 1.0f);
    // A zero offset has no sign to follow; it counts as positive and goes to +2, giving 1 + 2 = 3.
    f.m_pProperty->SetOutliers(1.0f);
    uRandomIndex = 0;
    EXPECT_EQ(f.m_pProperty->Evaluate(1.0f, 0, 0, 0, &uRandomIndex, f.m_noise), 3.0f);
}

TEST(CSplineProperty, CohesionBlendsNoiseIntoTheOffset)
{
    SSplineFixture f;
    f.UseVariance(2.0f);
    f.m_pProperty->SetValue(0.0f);
    f.m_pProperty->SetCohesionScale(2.0f);
    f.m_pProperty->SetCohesionOffset(0.5f);
    // Noise at (scale * x + offset, offset + cohesion offset + scale * y) = (0.8, 2.1), times the
    // generator's amplitude 0.9, over 0.6, times the variance.
    const float fNoise = f.m_noise.GetNoise2D(0.8f, 2.1f);
    // With zero noise the checks below would pass whatever scaling was applied to it.
    ASSERT_NE(fNoise, 0.0f);
    // 0.9 / 0.6 * 2 = 3, so the offset is three times the raw noise. It may exceed the variance,
    // since nothing here limits it. GetNoise2D leaves the amplitude out, which is why it is
    // multiplied in by hand.
    const float fNoiseOffset = fNoise * 0.9f / 0.6f * 2.0f;
    const float fRandomOffset = 4.0f * 0.592845f - 2.0f;

    f.m_pProperty->SetCohesion(1.0f);
    EXPECT_NEAR(f.EvaluateAt(0), fNoiseOffset, 1e-5f);
    // Cohesion is the share of the noise and the rest goes to the random draw, here half of each.
    f.m_pProperty->SetCohesion(0.5f);
    EXPECT_NEAR(f.EvaluateAt(0), 0.5f * fNoiseOffset + 0.5f * fRandomOffset, 1e-5f);
}

TEST(CSplineProperty, WholeNumberAddsOneHalf)
{
    SSplineFixture f;
    f.m_pProperty->SetValue(3.0f);
    f.m_pProperty->SetOption(CSplineProperty::kWholeNumber, true);
    EXPECT_FLOAT_EQ(f.m_pProperty->Evaluate(1.0f, 0, 0, 0, nullptr, f.m_noise), 3.5f);
    f.UseVariance(2.0f);
    // The half comes on top of value and offset, 3 + 0.37138 + 0.5 = 3.87138. Evaluate itself does
    // not round to a whole number.
    EXPECT_NEAR(f.EvaluateAt(0), 3.0f + (4.0f * 0.592845f - 2.0f) + 0.5f, 1e-6f);
}

TEST(CSplineProperty, EvaluatesTheProfileCurve)
{
    SSplineFixture f;
    // Without a profile curve the answer is 0, not the 1 that a newly created curve would give.
    EXPECT_EQ(f.m_pProperty->EvaluateProfile(0.3f), 0.0f);
    f.m_pProperty->EnsureProfileCurve();
    f.m_pProperty->GetProfileCurve()->SetPreset(4);
    EXPECT_FLOAT_EQ(f.m_pProperty->EvaluateProfile(0.3f), 0.3f);

    ZelBezierSpline max;
    max.SetPreset(1);
    // Passing the second curve lifts the result from 0.3 to 1.3, past the unit range. That makes
    // the clamp visible in the next check, which cuts it to 1.
    EXPECT_FLOAT_EQ(f.m_pProperty->EvaluateProfile(0.3f, &max), 1.3f);
    f.m_pProperty->SetOption(CSplineProperty::kClampProfileValue, true);
    EXPECT_FLOAT_EQ(f.m_pProperty->EvaluateProfile(0.3f, &max), 1.0f);
}

TEST(CSplineProperty, ProfileDensityQueriesNeedACurve)
{
    SSplineFixture f;
    // Filled beforehand, so a call that leaves the vector alone can be told from one that empties
    // it.
    std::vector<float> afPositions = {7.0f};
    f.m_pProperty->SampleProfileCurve(4, afPositions);
    EXPECT_EQ(afPositions, std::vector<float>{7.0f});
    std::uint32_t uRandomIndex = 5;
    ZelBezierSpline::SPoint point;
    EXPECT_FALSE(f.m_pProperty->FindProfileCurvePoint(uRandomIndex, point));
    EXPECT_EQ(uRandomIndex, 5u);

    f.m_pProperty->EnsureProfileCurve();
    // The vector still holds the 7 from above. Matching a list sampled into an empty vector shows
    // that old contents are replaced, not added to.
    f.m_pProperty->SampleProfileCurve(4, afPositions);
    std::vector<float> afExpected;
    f.m_pProperty->GetProfileCurve()->SamplePositions(4, afExpected);
    EXPECT_EQ(afPositions, afExpected);
    EXPECT_TRUE(f.m_pProperty->FindProfileCurvePoint(uRandomIndex, point));
    // A successful search uses one draw, from 5 to 6; the failed one above left the index where it
    // was.
    EXPECT_EQ(uRandomIndex, 6u);
}

TEST(CSplineProperty, ParentCurveCountOnlyGrows)
{
    SSplineFixture f;
    f.m_pProperty->SetParentCurveCount(3);
    ASSERT_EQ(f.m_pProperty->GetParentCurves().size(), 3u);
    for (const ZelBezierSpline& curve : f.m_pProperty->GetParentCurves())
        EXPECT_TRUE(curve.IsConstantOne());
    // Asking for fewer curves removes none, so the shapes of curves beyond the new count are kept.
    f.m_pProperty->SetParentCurveCount(1);
    EXPECT_EQ(f.m_pProperty->GetParentCurves().size(), 3u);
}

TEST(CSplineProperty, EnsureParentCurveAddsLinearGrowthOnlyToAnEmptyList)
{
    SSplineFixture f;
    f.m_pProperty->EnsureParentCurve();
    ASSERT_EQ(f.m_pProperty->GetParentCurves().size(), 1u);
    // The curve added here rises linearly, unlike the constant-one curves that SetParentCurveCount
    // appends.
    EXPECT_FLOAT_EQ(f.m_pProperty->GetParentCurves()[0].Evaluate(0.3f), 0.3f);
    // Marks the existing curve with a recognisable shape, constant zero; the second call must
    // leave it as it is.
    f.m_pProperty->GetParentCurves()[0].SetPreset(2);
    f.m_pProperty->EnsureParentCurve();
    ASSERT_EQ(f.m_pProperty->GetParentCurves().size(), 1u);
    EXPECT_TRUE(f.m_pProperty->GetParentCurves()[0].IsConstantZero());
}

TEST(CSplineProperty, ProfileCurveIsCreatedOnceFromParallelEvaluations)
{
    SSplineFixture f;
    // Sized before the loop, and each iteration writes its own slot, so the vector needs no
    // locking. Built without OpenMP, the loop runs serially and the checks still hold.
    std::vector<ZelBezierSpline*> apSeen(64, nullptr);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < 64; ++i)
    {
        f.m_pProperty->EnsureProfileCurve();
        // Read right after this iteration's own call, so a curve created twice, or replaced later
        // by another thread, would show up as a differing pointer.
        apSeen[size_t(i)] = f.m_pProperty->GetProfileCurve();
    }
    ASSERT_NE(f.m_pProperty->GetProfileCurve(), nullptr);
    for (ZelBezierSpline* pSeen : apSeen)
        EXPECT_EQ(pSeen, f.m_pProperty->GetProfileCurve());
    EXPECT_TRUE(f.m_pProperty->GetProfileCurve()->IsConstantOne());
}

TEST(CSplineProperty, FindsTheFirstEditableParentCurve)
{
    SSplineFixture f;
    int nIndex = -1;
    // On an empty list the call first creates a curve, so it can return a reference. One curve is
    // enough for that, even though a count of 3 was passed.
    ZelBezierSpline& first = f.m_pProperty->FindEditableParentCurve(nIndex, 3);
    EXPECT_EQ(nIndex, 0);
    EXPECT_EQ(&first, &f.m_pProperty->GetParentCurves()[0]);
    ASSERT_EQ(f.m_pProperty->GetParentCurves().size(), 1u);

    f.m_pProperty->SetParentCurveCount(3);
    // Gives the middle curve a shape the search stops at, while the curve before it is passed
    // over.
    f.m_pProperty->GetParentCurves()[1].SetPreset(4);
    struct SCase
    {
        int m_nCount;
        int m_nIndex;
    };
    // The count limits how many curves are searched. With 2 or 3 the search reaches curve 1; with
    // 1 or 0 it does not and falls back to curve 0; 10 is more than the list holds and must not
    // run past its end.
    const SCase aCases[] = {{3, 1}, {2, 1}, {1, 0}, {0, 0}, {10, 1}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nCount);
        nIndex = -1;
        ZelBezierSpline& curve = f.m_pProperty->FindEditableParentCurve(nIndex, c.m_nCount);
        EXPECT_EQ(nIndex, c.m_nIndex);
        EXPECT_EQ(&curve, &f.m_pProperty->GetParentCurves()[size_t(c.m_nIndex)]);
    }
}

TEST(CSplineProperty, SettingCurvesCopiesAndCommits)
{
    SSplineFixture f;
    ZelBezierSpline curve;
    curve.SetPreset(11);

    // Clears the dirty state, so the check below speaks for SetParentCurve. The same is done again
    // before the profile curve is set.
    f.m_container.Refresh();
    f.m_pProperty->SetParentCurve(curve);
    ASSERT_EQ(f.m_pProperty->GetParentCurves().size(), 1u);
    EXPECT_EQ(f.m_pProperty->GetParentCurves()[0] == curve, 1);
    EXPECT_TRUE(f.m_container.IsDirty());

    f.m_container.Refresh();
    // No profile curve exists yet, so the setter has to create one before copying into it.
    f.m_pProperty->SetProfileCurve(curve);
    ASSERT_NE(f.m_pProperty->GetProfileCurve(), nullptr);
    EXPECT_EQ(*f.m_pProperty->GetProfileCurve() == curve, 1);
    EXPECT_TRUE(f.m_container.IsDirty());
}

TEST(CSplineProperty, ClampBitsTellWhichBoundsExist)
{
    SSplineFixture f;
    struct SCase
    {
        float m_fMinimum;
        float m_fMaximum;
        int m_nBits;
    };
    // Infinite bounds count as no bounds, like the largest finite floats, and come back narrowed
    // to those.
    const SCase aCases[] = {
        {-FLT_MAX, FLT_MAX, 0},
        {0.0f, FLT_MAX, ZelProperty::kHasMinimum},
        {-FLT_MAX, 5.0f, ZelProperty::kHasMaximum},
        {0.0f, 5.0f, ZelProperty::kHasMinimum | ZelProperty::kHasMaximum},
        {-INFINITY, INFINITY, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fMinimum);
        f.m_pProperty->SetValueRange(c.m_fMinimum, c.m_fMaximum);
        // Both outputs are written even when no bit is returned: the first row expects the two
        // extremes here, not these zeros.
        float fMinimum = 0.0f;
        float fMaximum = 0.0f;
        EXPECT_EQ(f.m_pProperty->GetClamp(fMinimum, fMaximum), c.m_nBits);
        EXPECT_EQ(fMinimum, std::max(c.m_fMinimum, -FLT_MAX));
        EXPECT_EQ(fMaximum, std::min(c.m_fMaximum, FLT_MAX));
    }
}

TEST(CSplineProperty, SettersCommitOnlyChanges)
{
    SSplineFixture f;
    struct SCase
    {
        const char* m_szName;
        std::function<void()> m_edit;
        bool m_bCommits;
    };
    // The rows share one property and run in order. Each row that expects no commit compares with
    // a default, so it has to come before the row that changes that setting. The last row sets two
    // options but may commit only once.
    const SCase aCases[] = {
        {"same value", [&f] { f.m_pProperty->SetValue(1.0f); }, false},
        {"new value", [&f] { f.m_pProperty->SetValue(2.0f); }, true},
        {"same variance", [&f] { f.m_pProperty->SetVariance(0.0f); }, false},
        {"new variance", [&f] { f.m_pProperty->SetVariance(0.5f); }, true},
        {"same combo", [&f] { f.m_pProperty->SetEnabledCombo(0); }, false},
        {"new combo", [&f] { f.m_pProperty->SetEnabledCombo(3); }, true},
        {"enable flags", [&f] { f.m_pProperty->SetEnableFlags(true, true); }, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        f.m_container.Refresh();
        // The count runs on across the rows, so only its growth during one edit tells what that
        // edit caused.
        const int nRedraws = f.m_app.m_nRedraws;
        c.m_edit();
        EXPECT_EQ(f.m_container.IsDirty(), c.m_bCommits);
        EXPECT_EQ(f.m_app.m_nRedraws - nRedraws, c.m_bCommits ? 1 : 0);
    }
    EXPECT_EQ(f.m_pProperty->GetEnabledCombo(), 3);
    EXPECT_TRUE(f.m_pProperty->HasOption(CSplineProperty::kParentCurvesInUse));
    EXPECT_TRUE(f.m_pProperty->HasOption(CSplineProperty::kProfileCurveInUse));
}

TEST(CSplineProperty, ValueChangedClampsNotifiesAndMarksChanged)
{
    SSplineFixture f;
    // Setting the ranges sends no edit notice and asks for no redraw: the totals at the end count
    // the three edits below and nothing else.
    f.m_pProperty->SetValueRange(0.0f, 2.0f);
    f.m_pProperty->SetVarianceRange(0.0f, 0.5f);
    f.m_container.Refresh();
    ASSERT_FALSE(f.m_pProperty->IsChanged());

    f.m_pProperty->SetValue(5.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetBaseValue(), 2.0f);
    // The variance is 0 already and -1 is clamped back to 0, yet this counts as an edit. The
    // setter compares the requested number with the stored one before clamping, which is why three
    // notices are expected below.
    f.m_pProperty->SetVariance(-1.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetVariance(), 0.0f);
    f.m_pProperty->SetVariance(3.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetVariance(), 0.5f);

    EXPECT_TRUE(f.m_pProperty->IsChanged());
    EXPECT_TRUE(f.m_container.IsDirty());
    EXPECT_EQ(f.m_app.m_astrEdited, QStringList(3, QStringLiteral("Spine:Length")));
    EXPECT_EQ(f.m_app.m_nRedraws, 3);
}

TEST(CSplineProperty, ValueChangedWhileLoadingKeepsValuesAsRead)
{
    SSplineFixture f;
    f.m_pProperty->SetValueRange(0.0f, 2.0f);
    f.m_container.Refresh();
    // While loading, the range is not applied and no edit notice goes out, so 5 stays although the
    // maximum is 2. The container still becomes dirty and a redraw is still requested.
    f.m_app.m_bLoading = true;
    f.m_pProperty->SetValue(5.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetBaseValue(), 5.0f);
    EXPECT_TRUE(f.m_app.m_astrEdited.isEmpty());
    EXPECT_TRUE(f.m_container.IsDirty());
    EXPECT_EQ(f.m_app.m_nRedraws, 1);
}

TEST(CSplineProperty, AssignmentCopiesAllButDistributionForceAndRelative)
{
    SSplineFixture f;
    CSplineProperty* pSource = f.m_container.AddSpline(QStringLiteral("Source"));
    // The source is moved away from the defaults in each setting checked below, so one that is not
    // copied shows its default on the target.
    pSource->SetParentCurveCount(2);
    pSource->GetParentCurves()[1].SetPreset(5);
    pSource->EnsureProfileCurve();
    pSource->GetProfileCurve()->SetPreset(11);
    pSource->SetValue(4.0f);
    pSource->SetVariance(0.25f);
    pSource->SetEnabledCombo(2);
    pSource->SetValueRange(-1.0f, 9.0f);
    pSource->SetVarianceRange(0.0f, 1.0f);
    pSource->SetCohesion(0.4f);
    pSource->SetCohesionScale(3.0f);
    pSource->SetCohesionOffset(0.7f);
    pSource->SetOutliers(0.2f);
    pSource->SetDistribution(CSplineProperty::kDistributionGaussian);
    pSource->SetForceBehaviorId(12);
    // Every option bit flipped from the defaults.
    for (int nBit = 0; nBit < 24; ++nBit)
        pSource->SetOption(1u << nBit, !f.m_pProperty->HasOption(1u << nBit));

    *f.m_pProperty = *pSource;
    // The target keeps its own name, since that identifies it and is not part of the copied
    // settings.
    EXPECT_EQ(f.m_pProperty->GetName(), QStringLiteral("Spine:Length"));
    ASSERT_EQ(f.m_pProperty->GetParentCurves().size(), 2u);
    EXPECT_EQ(f.m_pProperty->GetParentCurves()[1] == pSource->GetParentCurves()[1], 1);
    ASSERT_NE(f.m_pProperty->GetProfileCurve(), nullptr);
    // Equal shape but a different object: each property has its own profile curve, so editing one
    // does not change the other.
    EXPECT_NE(f.m_pProperty->GetProfileCurve(), pSource->GetProfileCurve());
    EXPECT_EQ(*f.m_pProperty->GetProfileCurve() == *pSource->GetProfileCurve(), 1);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetBaseValue(), 4.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetVariance(), 0.25f);
    EXPECT_EQ(f.m_pProperty->GetEnabledCombo(), 2);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetValueMinimum(), -1.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetValueMaximum(), 9.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetVarianceMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetVarianceMaximum(), 1.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetCohesion(), 0.4f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetCohesionScale(), 3.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetCohesionOffset(), 0.7f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetOutliers(), 0.2f);
    EXPECT_EQ(f.m_pProperty->GetDistribution(), CSplineProperty::kDistributionUniform);
    EXPECT_EQ(f.m_pProperty->GetForceBehaviorId(), -1);
    // Both first bytes and bits 0, 3 and 4 of the third come over; the rest of the third stays.
    const quint32 uCopied = 0xFFFFu | (0x19u << 16);
    // The mask is 0x19FFFF. Flipping the defaults 0x200401 gives the source 0xDFFBFE, of which
    // 0x19FBFE comes over. The target keeps its own 0x200000, so the result is 0x39FBFE.
    EXPECT_EQ(f.m_pProperty->GetOptions(), (pSource->GetOptions() & uCopied) | (0x200401u & ~uCopied));
}

TEST(CSplineProperty, ValuesOnlyAssignmentCopiesCurvesAndValues)
{
    SSplineFixture f;
    CSplineProperty* pSource = f.m_container.AddSpline(QStringLiteral("Source"));
    pSource->SetParentCurveCount(2);
    pSource->SetValue(4.0f);
    pSource->SetVariance(0.25f);
    pSource->SetEnabledCombo(2);
    pSource->SetValueRange(-1.0f, 9.0f);
    pSource->SetCohesion(0.4f);
    pSource->SetOutliers(0.2f);
    pSource->SetOption(CSplineProperty::kEnableState, true);
    pSource->SetOption(CSplineProperty::kVarianceInUse, true);

    // This switch belongs to the class, not to one property. Left on, it would reduce later
    // assignments of other properties as well, so it is turned off right after the copy.
    CSplineProperty::SetValuesOnlyCopy(true);
    *f.m_pProperty = *pSource;
    CSplineProperty::SetValuesOnlyCopy(false);

    EXPECT_EQ(f.m_pProperty->GetParentCurves().size(), 2u);
    EXPECT_EQ(f.m_pProperty->GetProfileCurve(), nullptr); // the source has none
    EXPECT_FLOAT_EQ(f.m_pProperty->GetBaseValue(), 4.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetVariance(), 0.25f);
    EXPECT_EQ(f.m_pProperty->GetEnabledCombo(), 2);
    // Of the two options set on the source, this one travels with the values while the variance
    // option stays behind. The target then holds a variance of 0.25 that is not in use.
    EXPECT_TRUE(f.m_pProperty->HasOption(CSplineProperty::kEnableState));
    EXPECT_FALSE(f.m_pProperty->HasOption(CSplineProperty::kVarianceInUse));
    EXPECT_EQ(f.m_pProperty->GetValueMinimum(), -FLT_MAX);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetCohesion(), 0.0f);
    EXPECT_FLOAT_EQ(f.m_pProperty->GetOutliers(), 0.0f);
}

TEST(CSplineProperty, ParentCascadeScalesDeviationFromOne)
{
    SSplineFixture f;
    struct SCase
    {
        const char* m_szName;
        float m_fCascade;
        int m_nPattern;
        float m_fStartY; // at x = 0
        float m_fEndY;   // at x = 1
    };
    // The last curve is the pattern, and the ones before it become 1 + (pattern - 1) * cascade,
    // cut at 0. With preset 5, which falls from 1 to 0, a cascade of 0.5 ends at 1 - 0.5 = 0.5,
    // and 2 would end at -1 but stops at 0. A negative cascade bends the curve above 1 and also
    // swaps its ends.
    const SCase aCases[] = {
        {"Spine:Length", 0.5f, 5, 1.0f, 0.5f},
        {"Spine:Length", 2.0f, 5, 1.0f, 0.0f},           // never below 0
        {"Spine:Length", -0.5f, 4, 1.0f, 1.5f},          // mirrored: from the last point to the first
        {"Generation:Number", -0.5f, 4, 1.5f, 1.0f},     // never mirrored
        {"Spine:Length", -0.5f, 5, 1.5f, 1.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName + std::string(" ") + std::to_string(c.m_fCascade));
        // A new property for each row, so curves and the applied mark from earlier rows cannot
        // carry over.
        CSplineProperty* pProperty = f.m_container.AddSpline(QString::fromLatin1(c.m_szName));
        pProperty->SetParentCurveCount(3);
        pProperty->GetParentCurves()[2].SetPreset(c.m_nPattern);
        // The second argument suppresses mirroring. The test derives it from the name, so of these
        // rows only the Generation one passes true.
        pProperty->ApplyParentCascade(c.m_fCascade, QString::fromLatin1(c.m_szName).contains("Generation:"));

        EXPECT_TRUE(pProperty->HasOption(CSplineProperty::kParentCascadeApplied));
        for (int i = 0; i < 2; ++i)
        {
            const std::vector<ZelBezierSpline::SControlPoint>& aPoints = pProperty->GetParentCurves()[size_t(i)].GetControlPoints();
            ASSERT_EQ(aPoints.size(), 2u);
            EXPECT_FLOAT_EQ(aPoints[0].m_fX, 0.0f);
            EXPECT_FLOAT_EQ(aPoints[0].m_fY, c.m_fStartY);
            EXPECT_FLOAT_EQ(aPoints[1].m_fX, 1.0f);
            EXPECT_FLOAT_EQ(aPoints[1].m_fY, c.m_fEndY);
        }
        // The pattern itself stays.
        EXPECT_FLOAT_EQ(pProperty->GetParentCurves()[2].Evaluate(0.0f), c.m_nPattern == 5 ? 1.0f : 0.0f);
    }
}

TEST(CSplineProperty, ParentCascadeScalesAndMirrorsTangents)
{
    SSplineFixture f;
    ZelBezierSpline pattern;
    pattern.AddControlPoint({0.0f, 1.0f}, {0.6f, 0.8f}, 0.2f);
    pattern.AddControlPoint({1.0f, 0.0f}, {1.0f, 0.0f}, 0.1f);
    f.m_pProperty->SetParentCurveCount(1);
    // Appended last, which makes it the pattern; the single curve before it receives the result.
    f.m_pProperty->GetParentCurves().push_back(pattern);

    // Halving the heights also halves the tangent's y, from (0.6, 0.8) to (0.6, 0.4). Its length
    // is then the root of 0.36 + 0.16 = 0.52, by which both parts are divided. The handle length
    // is stored separately and stays the same.
    f.m_pProperty->ApplyParentCascade(0.5f, false);
    const auto& aScaled = f.m_pProperty->GetParentCurves()[0].GetControlPoints();
    ASSERT_EQ(aScaled.size(), 2u);
    // (0.6, 0.4) normalised.
    EXPECT_NEAR(aScaled[0].m_fTangentX, 0.6f / std::sqrt(0.52f), 1e-6f);
    EXPECT_NEAR(aScaled[0].m_fTangentY, 0.4f / std::sqrt(0.52f), 1e-6f);
    EXPECT_FLOAT_EQ(aScaled[0].m_fLength, 0.2f);

    // Worked out from the untouched pattern again, not from the halved curve, so repeated cascades
    // do not build up.
    f.m_pProperty->ApplyParentCascade(-0.5f, false);
    // Mirroring reverses the point order, so the pattern's last point with length 0.1 comes first.
    // The start tangent goes from (0.6, 0.8) to (0.6, -0.4) by the cascade, to (-0.6, -0.4) by the
    // mirror, and to (0.6, 0.4) once it is turned to follow the new direction of the curve.
    const auto& aMirrored = f.m_pProperty->GetParentCurves()[0].GetControlPoints();
    ASSERT_EQ(aMirrored.size(), 2u);
    EXPECT_FLOAT_EQ(aMirrored[0].m_fLength, 0.1f);
    EXPECT_FLOAT_EQ(aMirrored[1].m_fX, 1.0f);
    EXPECT_FLOAT_EQ(aMirrored[1].m_fY, 1.0f);
    // Flipped about 1 by the negative cascade and mirrored in x, the start's upward tangent
    // still points upward where the mirrored curve ends.
    EXPECT_NEAR(aMirrored[1].m_fTangentX, 0.6f / std::sqrt(0.52f), 1e-6f);
    EXPECT_NEAR(aMirrored[1].m_fTangentY, 0.4f / std::sqrt(0.52f), 1e-6f);
    EXPECT_FLOAT_EQ(aMirrored[1].m_fLength, 0.2f);
}

TEST(CSplineProperty, ParentCascadeWithoutCurvesOnlyMarks)
{
    SSplineFixture f;
    // With no pattern there is nothing to scale. The call still sets the applied option, and it
    // does not create a curve to work on.
    f.m_pProperty->ApplyParentCascade(0.5f, false);
    EXPECT_TRUE(f.m_pProperty->HasOption(CSplineProperty::kParentCascadeApplied));
    EXPECT_TRUE(f.m_pProperty->GetParentCurves().empty());
}
