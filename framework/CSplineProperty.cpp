/*
 * Holds a number with a random variance, a set of parent curves and an optional profile curve, and
 * turns them into values for callers. Evaluate scales the base value and adds an offset drawn from
 * a random table, which coherent noise and a push towards the extremes can reshape. The profile
 * curve is created on first need, so its readers handle its absence. Setters of values and curves
 * end in ValueChanged, which applies the bounds and tells the application and the container.
 * Assignment, the ranges, SetOption and the cascade do not, so their callers announce the change
 * where it matters.
 */
#include "framework/CSplineProperty.h"

#include "framework/CNoiseGenerator.h"
#include "framework/RandomTable.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

// One switch for the whole process: while it is on, assignments on any thread copy values and
// curves but leave ranges, cohesion, outliers and the other options alone. Whoever turns it on has
// to turn it off again.
std::atomic<bool> g_bValuesOnlyCopy{false};

// Everything of the first two option bytes, and of the third the two template bits and the
// cascade mark; the relative bit belongs to the target.
constexpr quint32 kCopiedOptions = 0xFFFFu | CSplineProperty::kTemplateOption16 |
                                   CSplineProperty::kTemplateOption19 | CSplineProperty::kParentCascadeApplied;

// Second index into the random table for the gaussian pairs: any index past the end comes back
// from the start, one short of a full turn.
std::uint32_t WrapRandomIndex(std::uint32_t uIndex)
{
    // With a table of N entries, index N becomes 1 and N - 1 stays.
    while (uIndex > kuiRandomTableSize - 1)
        uIndex -= kuiRandomTableSize - 1;
    return uIndex;
}

} // namespace

// The widest float range stands for no bound, and GetClamp reports it that way.
CSplineProperty::CSplineProperty(const QString& strName, ZelPropertyContainer* pContainer)
    : ZelProperty(strName, pContainer, PT_REAL, 1)
    , m_fValueMinimum(-FLT_MAX)
    , m_fValueMaximum(FLT_MAX)
    , m_fVarianceMinimum(-FLT_MAX)
    , m_fVarianceMaximum(FLT_MAX)
{
}

// The property owns the curve; if none was created, deleting null does nothing.
CSplineProperty::~CSplineProperty()
{
    delete m_pProfileCurve.load(std::memory_order_acquire);
}

CSplineProperty& CSplineProperty::operator=(const CSplineProperty& other)
{
    if (&other == this)
        return *this;

    m_aParentCurves = other.m_aParentCurves;
    // A source without a profile curve leaves the target's curve as it is.
    if (const ZelBezierSpline* pOtherProfile = other.GetProfileCurve(); pOtherProfile != nullptr)
    {
        EnsureProfileCurve();
        *GetProfileCurve() = *pOtherProfile;
    }
    m_fValue = other.m_fValue;
    m_fVariance = other.m_fVariance;
    m_nEnabledCombo = other.m_nEnabledCombo;
    // Copied by itself because the option merge below is skipped in values-only mode.
    SetOption(kEnableState, other.HasOption(kEnableState));

    if (!IsValuesOnlyCopy())
    {
        m_fValueMinimum = other.m_fValueMinimum;
        m_fValueMaximum = other.m_fValueMaximum;
        m_fVarianceMinimum = other.m_fVarianceMinimum;
        m_fVarianceMaximum = other.m_fVarianceMaximum;
        m_fCohesion = other.m_fCohesion;
        m_fCohesionScale = other.m_fCohesionScale;
        m_fCohesionOffset = other.m_fCohesionOffset;
        m_fOutliers = other.m_fOutliers;
        // The masked bits are cleared before merging, so options that are off in the source go off
        // here too.
        m_uOptions = (m_uOptions & ~kCopiedOptions) | (other.m_uOptions & kCopiedOptions);
    }
    return *this;
}

bool CSplineProperty::IsSplineProperty() const
{
    return true;
}

void CSplineProperty::SetValuesOnlyCopy(bool bOn)
{
    g_bValuesOnlyCopy.store(bOn);
}

bool CSplineProperty::IsValuesOnlyCopy()
{
    return g_bValuesOnlyCopy.load();
}

// The value bounds are not applied to the result. A null puRandomIndex leaves out the variance,
// and no random number is used up.
float CSplineProperty::Evaluate(float fProfileFactor, float fNoiseX, float fNoiseY, float fNoiseOffset,
                                std::uint32_t* puRandomIndex, const CNoiseGenerator& noise) const
{
    if (HasOption(kClampProfileFactor))
        fProfileFactor = std::clamp(fProfileFactor, 0.0f, 1.0f);
    float fResult = fProfileFactor * m_fValue;

    if (HasOption(kVarianceInUse) && puRandomIndex != nullptr && !HasOption(kVarianceOff))
        fResult += VarianceOffset(*puRandomIndex, fNoiseX, fNoiseY, fNoiseOffset, noise);

    // Lets a later cut to an integer round to the nearest for values from zero up: 2.6 becomes
    // 3.1, which cuts to 3. The result itself is still a fraction.
    if (HasOption(kWholeNumber))
        fResult += 0.5f;
    return fResult;
}

// Builds the offset in stages: a draw from the chosen distribution, a blend with noise, a push
// towards the extremes. Any other distribution returns 0 before a draw, so uRandomIndex does not
// move.
float CSplineProperty::VarianceOffset(std::uint32_t& uRandomIndex, float fNoiseX, float fNoiseY,
                                      float fNoiseOffset, const CNoiseGenerator& noise) const
{
    const float fVariance = m_fVariance;
    float fOffset = 0.0f;
    if (m_nDistribution == kDistributionUniform)
    {
        // Maps 0 to 1 onto -V to V: with V = 2, a draw of 0.75 gives 2 * 2 * 0.75 - 2 = 1.
        fOffset = 2.0f * fVariance * DrawRandom(uRandomIndex) - fVariance;
    }
    else if (m_nDistribution == kDistributionGaussian)
    {
        // Polar Box-Muller over table positions relative to one draw: the index advances once,
        // however many pairs are rejected, so later draws never depend on the rejections.
        float fU1 = DrawRandom(uRandomIndex);
        const std::uint32_t uBase = uRandomIndex;
        std::uint32_t uStep = 133;
        float fM = 0.0f;
        float fS = 0.0f;
        bool bFirst = true;
        do
        {
            // The first round uses the draw itself; later rounds read fU1 from the table as well,
            // with both places moving on by one.
            if (!bFirst)
                fU1 = g_afRandomTable[WrapRandomIndex(uStep + uBase)];
            bFirst = false;
            const float fU2 = g_afRandomTable[WrapRandomIndex(uStep + uBase + 394)];
            fM = 2.0f * fU1 - 1.0f;
            const float fN = 2.0f * fU2 - 1.0f;
            // Pairs on or outside the unit circle are rejected. Numbers of 0.75 and 0.5 give fM =
            // 0.5, fN = 0 and fS = 0.25, and so an offset of about 0.48 times the variance.
            fS = fN * fN + fM * fM;
            ++uStep;
        } while (fS >= 1.0f);
        // Dividing by 3.5 keeps nearly every offset inside [-V, V] without clamping it.
        fOffset = fM * std::sqrt(-2.0f * std::log(fS) / fS) / 3.5f * fVariance;
    }
    else
    {
        return 0.0f;
    }

    // Cohesion 0 keeps the pure draw and 1 replaces it with noise. With noise 0.4, amplitude 0.9,
    // V = 2, cohesion 0.5 and a drawn offset of 1, the result is 0.6 + 0.5 = 1.1. The draw is made
    // even at 1, so the random index advances the same way for any cohesion.
    if (m_fCohesion != 0.0f)
    {
        const float fNoise = noise.GetNoise2D(m_fCohesionScale * fNoiseX + fNoiseOffset,
                                              fNoiseOffset + m_fCohesionOffset + m_fCohesionScale * fNoiseY);
        // The generator's amplitude and the fixed 0.6 bring the noise to the size of the offset.
        fOffset = fNoise * noise.m_fAmplitude / 0.6f * fVariance * m_fCohesion + (1.0f - m_fCohesion) * fOffset;
    }

    // Moves the offset towards the extreme on its own side: V = 2, offset 0.5 and outliers 0.5
    // give 0.5 + 1.5 * 0.5 = 1.25. At 1 it lands on V or -V.
    if (m_fOutliers != 0.0f)
        fOffset += ((fOffset >= 0.0f ? fVariance : -fVariance) - fOffset) * m_fOutliers;
    return fOffset;
}

float CSplineProperty::EvaluateProfile(float fX, const ZelBezierSpline* pSecond) const
{
    const ZelBezierSpline* pProfile = GetProfileCurve();
    if (pProfile == nullptr)
        return 0.0f;
    const float fValue = pProfile->Evaluate(fX, pSecond);
    return HasOption(kClampProfileValue) ? std::clamp(fValue, 0.0f, 1.0f) : fValue;
}

// Without a curve aOut is left untouched, so the caller must not take its content for fresh
// samples.
void CSplineProperty::SampleProfileCurve(unsigned int nCount, std::vector<float>& aOut,
                                         const ZelBezierSpline* pSecond, bool bInvert) const
{
    if (const ZelBezierSpline* pProfile = GetProfileCurve(); pProfile != nullptr)
        pProfile->SamplePositions(nCount, aOut, pSecond, bInvert);
}

// Answers false without a curve, and then neither the index nor out is touched.
bool CSplineProperty::FindProfileCurvePoint(std::uint32_t& uRandomIndex, ZelBezierSpline::SPoint& out,
                                            const ZelBezierSpline* pSecond) const
{
    const ZelBezierSpline* pProfile = GetProfileCurve();
    return pProfile != nullptr && pProfile->SampleRandomByDensity(uRandomIndex, out, pSecond);
}

// Grows the set and never shrinks it; a smaller count changes nothing.
void CSplineProperty::SetParentCurveCount(int nCount)
{
    while (int(m_aParentCurves.size()) < nCount)
    {
        m_aParentCurves.emplace_back();
        m_aParentCurves.back().SetPreset(1);
    }
}

// Starts the first curve from preset 4, whereas SetParentCurveCount starts new ones from preset 1,
// so whichever runs first on an empty set decides.
void CSplineProperty::EnsureParentCurve()
{
    if (!m_aParentCurves.empty())
        return;
    m_aParentCurves.emplace_back();
    m_aParentCurves.back().SetPreset(4);
}

// Checks twice: the first test spares callers the lock once the curve exists, the second stops two
// threads that both saw null from each creating one.
void CSplineProperty::EnsureProfileCurve()
{
    if (GetProfileCurve() != nullptr)
        return;
#pragma omp critical(CSplinePropertyProfileCurve)
    {
        if (GetProfileCurve() == nullptr)
        {
            ZelBezierSpline* pCurve = new ZelBezierSpline();
            pCurve->SetPreset(1);
            // Stored after the preset is applied and with release order, so a thread that gets the
            // pointer through an acquire load also sees the finished curve.
            m_pProfileCurve.store(pCurve, std::memory_order_release);
        }
    }
}

// Picks the first of the leading nCount curves that is not constantly one, and falls back to the
// first curve of all. nIndex is purely an output.
ZelBezierSpline& CSplineProperty::FindEditableParentCurve(int& nIndex, int nCount)
{
    if (m_aParentCurves.empty())
        SetParentCurveCount(1);
    const int nLimit = std::min(nCount, int(m_aParentCurves.size()));
    for (int i = 0; i < nLimit; ++i)
    {
        if (!m_aParentCurves[size_t(i)].IsConstantOne())
        {
            nIndex = i;
            return m_aParentCurves[size_t(i)];
        }
    }
    nIndex = 0;
    return m_aParentCurves.front();
}

void CSplineProperty::SetParentCurve(const ZelBezierSpline& curve)
{
    EnsureParentCurve();
    m_aParentCurves.front() = curve;
    ValueChanged();
}

void CSplineProperty::SetProfileCurve(const ZelBezierSpline& curve)
{
    EnsureProfileCurve();
    *GetProfileCurve() = curve;
    ValueChanged();
}

// Rebuilds each curve but the last from the last one, scaled by fCascade. The pattern itself is
// not altered, so a second call starts afresh and does not compound the first. With fewer than two
// curves only the mark is set.
void CSplineProperty::ApplyParentCascade(float fCascade, bool bGenerationProperty)
{
    SetOption(kParentCascadeApplied, true);
    if (m_aParentCurves.size() < 2)
        return;

    // The last curve is the pattern; copy its points first, since the loop rewrites the others.
    const std::vector<ZelBezierSpline::SControlPoint> aPattern = m_aParentCurves.back().GetControlPoints();
    const bool bMirror = !bGenerationProperty && fCascade < 0.0f;
    // Scales the distance from 1: y = 0.5 gives 0.75 at a cascade of 0.5 and 1.5 at -1. y = 3 at
    // -1 would give -1 and is held at 0.
    const auto ScaleY = [fCascade](float fY) { return std::max(0.0f, 1.0f + (fY - 1.0f) * fCascade); };

    for (size_t c = 0; c + 1 < m_aParentCurves.size(); ++c)
    {
        ZelBezierSpline& curve = m_aParentCurves[c];
        curve.Reset();
        curve.Reserve(int(aPattern.size()));
        for (size_t i = 0; i < aPattern.size(); ++i)
        {
            // Mirroring turns x into 1 - x, so the points are read backwards to keep them in the
            // pattern's left-to-right order.
            const ZelBezierSpline::SControlPoint& point = bMirror ? aPattern[aPattern.size() - 1 - i] : aPattern[i];
            const float fX = bMirror ? 1.0f - point.m_fX : point.m_fX;
            // A mirrored curve runs the other way, so its slopes change sign.
            const float fTangentY = (bMirror ? -point.m_fTangentY : point.m_fTangentY) * fCascade;
            curve.AddControlPoint({fX, ScaleY(point.m_fY)}, {point.m_fTangentX, fTangentY}, point.m_fLength);
        }
    }
}

void CSplineProperty::SetValue(float fValue)
{
    // An equal value returns early, so no edit is reported and the container is not told.
    if (fValue == m_fValue)
        return;
    m_fValue = fValue;
    ValueChanged();
}

void CSplineProperty::SetVariance(float fVariance)
{
    if (fVariance == m_fVariance)
        return;
    m_fVariance = fVariance;
    ValueChanged();
}

// Stores the bounds without applying them; a value outside them stays until the next ValueChanged.
void CSplineProperty::SetValueRange(float fMinimum, float fMaximum)
{
    m_fValueMinimum = fMinimum;
    m_fValueMaximum = fMaximum;
}

void CSplineProperty::SetVarianceRange(float fMinimum, float fMaximum)
{
    m_fVarianceMinimum = fMinimum;
    m_fVarianceMaximum = fMaximum;
}

// Answers as bits which bounds are real. A minimum of 0 with the default maximum gives kHasMinimum
// alone; infinite bounds are cut to the float limits and count as none.
int CSplineProperty::GetClamp(float& fMinimum, float& fMaximum) const
{
    fMinimum = std::clamp(m_fValueMinimum, -FLT_MAX, FLT_MAX);
    fMaximum = std::clamp(m_fValueMaximum, -FLT_MAX, FLT_MAX);
    int nBits = 0;
    if (fMinimum > -FLT_MAX)
        nBits |= kHasMinimum;
    if (fMaximum < FLT_MAX)
        nBits |= kHasMaximum;
    return nBits;
}

void CSplineProperty::SetEnabledCombo(int nIndex)
{
    if (nIndex == m_nEnabledCombo)
        return;
    m_nEnabledCombo = nIndex;
    ValueChanged();
}

void CSplineProperty::SetOption(quint32 uOption, bool bSet)
{
    m_uOptions = bSet ? (m_uOptions | uOption) : (m_uOptions & ~uOption);
}

// Sets both flags before the single notification, so listeners do not see a half-made change.
void CSplineProperty::SetEnableFlags(bool bParentCurves, bool bProfileCurve)
{
    SetOption(kParentCurvesInUse, bParentCurves);
    SetOption(kProfileCurveInUse, bProfileCurve);
    ValueChanged();
}

void CSplineProperty::ValueChanged()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // A document being read holds values as saved, even outside the present bounds.
    if (pApp == nullptr || !pApp->IsLoading())
    {
        if (pApp != nullptr)
            pApp->NotifyPropertyEdited(GetName());
        // The bounds are applied before the container is told below, so it sees the final values.
        // This also happens without an application object.
        if (m_fValue < m_fValueMinimum)
            m_fValue = m_fValueMinimum;
        if (m_fValue > m_fValueMaximum)
            m_fValue = m_fValueMaximum;
        if (m_fVariance < m_fVarianceMinimum)
            m_fVariance = m_fVarianceMinimum;
        if (m_fVariance > m_fVarianceMaximum)
            m_fVariance = m_fVarianceMaximum;
    }

    // Runs during loading too: the property is marked and its container told either way.
    SetChanged(true);
    if (ZelPropertyContainer* pOwner = GetContainer(); pOwner != nullptr)
        pOwner->OnPropertyChanged(ZelPropertyContainer::kValueChange, this);

    if (pApp != nullptr)
        pApp->RequestRedraw();
}
