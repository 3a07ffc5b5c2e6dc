#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/wind/IWindHost.h"

#include <cfloat>

namespace
{
constexpr int knFanPresetLinearDecay = 5;

// A hump that peaks at strength 0.3.
ZelBezierSpline MakeFanHumpCurve()
{
    ZelBezierSpline curve;
    curve.AddControlPoint({0.0f, 0.0f}, {1.0f, 0.0f}, 0.15f);
    curve.AddControlPoint({0.3f, 1.0f}, {1.0f, 0.0f}, 0.2f);
    curve.AddControlPoint({1.0f, 0.2f}, {1.0f, 0.0f}, 0.4f);
    return curve;
}

// An ease-in.
ZelBezierSpline MakeFanEaseInCurve()
{
    ZelBezierSpline curve;
    curve.AddControlPoint({0.0f, 0.0f}, {1.0f, 0.0f}, 0.5f);
    curve.AddControlPoint({1.0f, 1.0f}, {0.25f, 1.0f}, 0.75f);
    return curve;
}

QString FanPresetKey(const char* pPattern, int nNumber)
{
    return QString::fromLatin1(pPattern).arg(nNumber);
}

// One row of the style table; -1 leaves a column alone.
struct SFanStyleRow
{
    std::int32_t m_nStyle;
    bool m_bGlobal;
    int m_nLevel1Style;
    bool m_bLevel1Turbulence; // whip off, turbulence on at 0.7
    bool m_bLeaves;
    int m_nRippleStyle;
    bool m_bTumble;
    int m_nFrondStyle;
};

const SFanStyleRow kaFanStyleRows[] = {
    {CFan::knStyleNoWind, false, 0, false, false, 0, false, 0}, {CFan::knStyleFastest, true, 0, false, false, 0, false, 0},
    {CFan::knStyleFast, true, 0, false, true, 1, false, 0},     {CFan::knStyleBetter, true, 1, true, true, 1, false, 0},
    {CFan::knStyleBest, true, 1, true, true, 1, true, 0},       {CFan::knStylePalm, true, 3, false, true, 1, true, 1},
};
} // namespace

// ---- Setters that commit only real changes ----

void CFan::SetBoolValue(const QString& strKey, bool bValue)
{
    if (ZelProperty* pProperty = FindProperty(strKey))
    {
        if (pProperty->GetBool() != bValue)
            pProperty->SetBool(bValue);
    }
}

void CFan::SetIntValue(const QString& strKey, std::int32_t nValue)
{
    if (ZelProperty* pProperty = FindProperty(strKey))
        pProperty->SetInt(nValue);
}

void CFan::SetRealValue(const QString& strKey, float fValue)
{
    if (ZelProperty* pProperty = FindProperty(strKey))
        pProperty->SetReal(double(fValue));
}

void CFan::SetRealRange(const QString& strKey, float fValue, float fMinimum, float fMaximum)
{
    if (ZelProperty* pProperty = FindProperty(strKey))
    {
        pProperty->SetClamp(double(fMinimum), double(fMaximum));
        pProperty->SetReal(double(fValue));
    }
}

void CFan::SetCurve(const QString& strKey, float fValue, const ZelBezierSpline& curve)
{
    if (CSplineProperty* pCurve = FindCurve(strKey))
    {
        pCurve->SetValue(fValue);
        pCurve->SetProfileCurve(curve);
    }
}

void CFan::SetCurvePreset(const QString& strKey, int nPreset)
{
    if (CSplineProperty* pCurve = FindCurve(strKey))
    {
        pCurve->EnsureProfileCurve();
        pCurve->GetProfileCurve()->SetPreset(nPreset);
        pCurve->ValueChanged();
    }
}

void CFan::SetCurveEnabled(const QString& strKey, bool bEnabled)
{
    if (CSplineProperty* pCurve = FindCurve(strKey))
    {
        pCurve->SetOption(CSplineProperty::kEnableState, bEnabled);
        pCurve->ValueChanged();
    }
}

void CFan::SetCurveValue(const QString& strKey, float fValue)
{
    if (CSplineProperty* pCurve = FindCurve(strKey))
        pCurve->SetValue(fValue);
}

// ---- Reset to defaults ----

void CFan::ResetToDefaults()
{
    // The update step waits until every default is in place, then runs once.
    const bool bSuppressed = m_bSuppressActions;
    m_bSuppressActions = true;

    const ZelBezierSpline curveA = MakeFanHumpCurve();
    const ZelBezierSpline curveB = MakeFanEaseInCurve();
    const auto key = [](const char* pKey) { return QString::fromLatin1(pKey); };

    SetBoolValue(key("Settings:Enabled"), false);
    if (GetMode() == knModeLumberyard)
    {
        SetRealRange(key("Settings:Strength"), 1.0f, 0.0f, FLT_MAX);
        SetRealValue(key("Settings:Strength response time"), 12.0f);
    }
    else
    {
        SetRealRange(key("Settings:Strength"), 0.25f, 0.0f, 1.0f);
    }
    SetRealRange(key("Settings:Strength response time"), 6.0f, 0.01f, FLT_MAX);
    SetRealRange(key("Settings:Direction response time"), 6.0f, 0.01f, FLT_MAX);

    SetRealValue(key("Settings:Wind Anchor:Vertical offset"), 0.0f);
    SetRealValue(key("Settings:Wind Anchor:Distance scale"), 1.0f);
    SetRealValue(key("Settings:Scalars:Distance"), 1.0f);
    SetRealValue(key("Settings:Scalars:Frequency"), 1.0f);
    SetRealValue(key("Settings:Scalars:Direction adherence"), 1.0f);
    SetRealValue(key("Lumberyard:Wind strength"), 1.0f);
    SetRealRange(key("Lumberyard:Bending"), 5.0f, 0.0f, FLT_MAX);
    SetRealRange(key("Lumberyard:Branch amplitude"), -0.1f, -10.0f, 10.0f);
    SetRealRange(key("Lumberyard:Edges amplitude"), 0.1f, 0.0f, 1.0f);
    SetRealRange(key("Lumberyard:Detail frequency"), 5.0f, 0.0f, 10.0f);

    SetBoolValue(key("Global Motion:Enabled"), true);
    SetBoolValue(key("Global Motion:Preserve shape"), true);
    SetRealRange(key("Global Motion:Height exponent"), 1.75f, 1.0f, 2.0f);
    SetCurve(key("Global Motion:Distance"), 0.5f, curveA);
    SetCurve(key("Global Motion:Frequency"), 0.5f, curveB);
    SetCurve(key("Global Motion:Direction adherence"), 0.05f, curveB);

    for (int nLevel = 1; nLevel <= 2; ++nLevel)
    {
        const auto level = [nLevel](const char* pName)
        { return FanPresetKey("Branch Motion:Level %1:", nLevel) + QString::fromLatin1(pName); };
        SetIntValue(level("Style"), 1);
        SetCurve(level("Distance"), 4.0f, curveA);
        SetCurve(level("Frequency"), 5.0f, curveB);
        SetCurveEnabled(level("Whip"), false);
        SetCurveValue(level("Whip"), 0.5f);
        SetCurvePreset(level("Whip"), knFanPresetLinearDecay);
        SetCurve(level("Direction adherence"), 0.1f, curveB);
        SetCurveValue(level("Turbulence"), 0.3f);
        SetIntValue(level("Oscillation style"), 1);
        SetRealRange(level("Sway bias"), 0.75f, 0.0f, 1.0f);
        SetRealRange(level("Sway freq"), 0.3f, 0.0f, 1.0f);
    }
    SetIntValue(key("Branch Motion:Level 2:Style"), 0);

    SetBoolValue(key("Leaf Motion:Enabled"), true);
    for (int nGroup = 1; nGroup <= 2; ++nGroup)
    {
        const auto leaf = [nGroup](const char* pPattern) { return FanPresetKey(pPattern, nGroup); };
        SetIntValue(leaf("Leaf Motion:Ripple %1:Style"), 1);
        SetCurve(leaf("Leaf Motion:Ripple %1:Distance"), 0.25f, curveA);
        SetCurve(leaf("Leaf Motion:Ripple %1:Frequency"), 5.0f, curveB);
        SetBoolValue(leaf("Leaf Motion:Tumble %1:Enabled"), true);
        SetCurve(leaf("Leaf Motion:Tumble %1:Flip"), 5.0f, curveA);
        SetCurve(leaf("Leaf Motion:Tumble %1:Twist"), 10.0f, curveA);
        SetCurve(leaf("Leaf Motion:Tumble %1:Frequency"), 10.0f, curveB);
        SetCurve(leaf("Leaf Motion:Tumble %1:Direction Adherence"), 0.5f, curveB);
        SetBoolValue(leaf("Leaf Motion:Tumble %1:Twitch:Enabled"), true);
        SetCurve(leaf("Leaf Motion:Tumble %1:Twitch:Throw"), 10.0f, curveA);
        SetCurve(leaf("Leaf Motion:Tumble %1:Twitch:Frequency"), 0.3f, curveB);
        SetRealValue(leaf("Leaf Motion:Tumble %1:Twitch:Sharpness"), 1.0f);
        SetBoolValue(leaf("Leaf Motion:Occlusion %1:Enabled"), false);
        SetRealRange(leaf("Leaf Motion:Occlusion %1:Leeward dampening"), 0.5f, 0.0f, 1.0f);
    }

    SetIntValue(key("Frond Motion:Ripple:Style"), 1);
    SetBoolValue(key("Frond Motion:Ripple:Adjust lighting"), true);
    SetRealValue(key("Frond Motion:Ripple:Lighting scalar"), 1.0f);
    SetCurve(key("Frond Motion:Ripple:Distance"), 0.2f, curveA);
    SetCurve(key("Frond Motion:Ripple:Frequency"), 0.3f, curveB);
    SetRealRange(key("Frond Motion:Ripple:Tile"), 30.0f, 0.0f, FLT_MAX);

    SetBoolValue(key("Gusting:Enabled"), true);
    SetRealRange(key("Gusting:Frequency"), 0.5f, 0.0f, 1.0f);
    if (CSplineProperty* pCurve = FindCurve(key("Gusting:Strength")))
    {
        pCurve->SetValueRange(0.0f, 1.0f);
        pCurve->SetValue(0.5f);
        pCurve->SetVariance(0.25f);
    }
    if (CSplineProperty* pCurve = FindCurve(key("Gusting:Duration")))
    {
        pCurve->SetValueRange(0.0f, FLT_MAX);
        pCurve->SetValue(0.0f);
        pCurve->SetVariance(0.0f);
    }
    SetRealRange(key("Gusting:Response Scalars:Rise"), 1.0f, 0.0f, FLT_MAX);
    SetRealRange(key("Gusting:Response Scalars:Fall"), 1.0f, 0.0f, FLT_MAX);

    SetBoolValue(key("Rolling:Enabled"), false);
    SetRealRange(key("Rolling:Branches:Field min"), 0.5f, -1.0f, 1.0f);
    SetRealValue(key("Rolling:Branches:Lighting adjust"), 0.5f);
    SetRealValue(key("Rolling:Branches:Vertical offset"), -0.5f);
    SetRealRange(key("Rolling:Leaves:Ripple min"), 0.5f, 0.0f, 1.0f);
    SetRealRange(key("Rolling:Leaves:Tumble min"), 0.5f, 0.0f, 1.0f);
    SetRealValue(key("Rolling:Noise:Density"), 1.0f);
    SetRealValue(key("Rolling:Noise:Twist"), 9.0f);
    SetRealValue(key("Rolling:Noise:Turbulence"), 32.0f);
    SetRealValue(key("Rolling:Noise:Period"), 0.4f);
    SetRealValue(key("Rolling:Noise:Speed"), 0.05f);
    SetIntValue(key("Rolling:Noise:Rendering"), 1);
    SetRealValue(key("Rolling:Noise:Render height"), 0.0f);

    ResetVfxDefaults();
    ResetGamesDefaults();

    m_bSuppressActions = bSuppressed;
    Refresh();
}

// ---- Style and gust presets ----

void CFan::ApplyStylePreset()
{
    const std::int32_t nAlgorithm = m_pAlgorithm != nullptr ? m_pAlgorithm->GetInt() : 0;
    if (m_pStrength != nullptr)
        m_pStrength->SetClamp(0.0, nAlgorithm == 3 ? double(FLT_MAX) : 1.0);
    if (nAlgorithm != 0 && nAlgorithm != 1)
        return;
    const std::int32_t nStyle = m_pStyle != nullptr ? m_pStyle->GetInt() : knStyleNoWind;
    const SFanStyleRow* pRow = nullptr;
    for (const SFanStyleRow& row : kaFanStyleRows)
    {
        if (row.m_nStyle == nStyle)
            pRow = &row;
    }
    if (pRow == nullptr)
        return;

    const auto key = [](const char* pKey) { return QString::fromLatin1(pKey); };
    SetBoolValue(key("Global Motion:Enabled"), pRow->m_bGlobal);
    SetIntValue(key("Branch Motion:Level 1:Style"), pRow->m_nLevel1Style);
    if (pRow->m_bLevel1Turbulence)
    {
        SetCurveEnabled(key("Branch Motion:Level 1:Whip"), false);
        SetCurveEnabled(key("Branch Motion:Level 1:Turbulence"), true);
        SetCurveValue(key("Branch Motion:Level 1:Turbulence"), 0.7f);
    }
    SetIntValue(key("Branch Motion:Level 2:Style"), 0);
    SetBoolValue(key("Leaf Motion:Enabled"), pRow->m_bLeaves);
    for (int nGroup = 1; nGroup <= 2; ++nGroup)
    {
        SetIntValue(FanPresetKey("Leaf Motion:Ripple %1:Style", nGroup), pRow->m_nRippleStyle);
        SetBoolValue(FanPresetKey("Leaf Motion:Tumble %1:Enabled", nGroup), pRow->m_bTumble);
        SetBoolValue(FanPresetKey("Leaf Motion:Tumble %1:Twitch:Enabled", nGroup), pRow->m_bTumble);
        SetBoolValue(FanPresetKey("Leaf Motion:Occlusion %1:Enabled", nGroup), false);
    }
    SetIntValue(key("Frond Motion:Ripple:Style"), pRow->m_nFrondStyle);
}

void CFan::ApplyGustPreset(int nPreset)
{
    struct SGustPreset
    {
        bool m_bGusting;
        float m_fFrequency;
        float m_fStrength;
        float m_fStrengthVariance;
        float m_fDuration;
        float m_fDurationVariance;
        float m_fRise;
        float m_fFall;
        float m_fWindStrength;
    };
    static const SGustPreset kaPresets[] = {
        {true, 1.0f, 0.2f, 0.25f, 0.25f, 0.25f, 1.0f, 0.5f, 0.25f},  // "Breezy"
        {true, 0.35f, 0.4f, 0.15f, 0.0f, 0.25f, 0.75f, 0.5f, 0.15f}, // "Calm, occasional gusts"
        {true, 0.35f, 0.15f, 0.075f, 0.0f, 0.25f, 1.0f, 0.5f, 0.15f}, // "Calm, occasional breezes"
        {false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.15f},    // "Calm"
        {true, 1.0f, 0.25f, 0.25f, 0.0f, 0.25f, 0.75f, 0.5f, 0.65f}, // "Stormy"
    };
    const auto key = [](const char* pKey) { return QString::fromLatin1(pKey); };
    if (nPreset >= 0 && nPreset < int(std::size(kaPresets)))
    {
        const SGustPreset& preset = kaPresets[nPreset];
        SetBoolValue(key("Gusting:Enabled"), preset.m_bGusting);
        if (preset.m_bGusting)
        {
            SetRealValue(key("Gusting:Frequency"), preset.m_fFrequency);
            if (CSplineProperty* pCurve = FindCurve(key("Gusting:Strength")))
            {
                pCurve->SetValue(preset.m_fStrength);
                pCurve->SetVariance(preset.m_fStrengthVariance);
            }
            if (CSplineProperty* pCurve = FindCurve(key("Gusting:Duration")))
            {
                pCurve->SetValue(preset.m_fDuration);
                pCurve->SetVariance(preset.m_fDurationVariance);
            }
            SetRealValue(key("Gusting:Response Scalars:Rise"), preset.m_fRise);
            SetRealValue(key("Gusting:Response Scalars:Fall"), preset.m_fFall);
        }
        SetRealValue(key("Settings:Strength"), preset.m_fWindStrength);
    }

    // A preset is a request for wind: it switches the wind on when it is not active, never off.
    if (m_pHost != nullptr && !m_pHost->IsWindEnabled() && m_pEnabled != nullptr)
    {
        m_pEnabled->SetBool(true);
        if (ZelSysApp* pApp = ZelSysApp::Get())
        {
            pApp->RequestRedraw();
            pApp->RequestWindowRefresh();
        }
    }
}
