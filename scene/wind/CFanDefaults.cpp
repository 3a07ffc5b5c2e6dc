#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"

#include <cfloat>

namespace
{
constexpr int knFanDefaultsPresetMax = 1;
constexpr int knFanDefaultsPresetLinearGrowth = 4;

// Shared block, then levels 1 to 4: Bend, Frequency, Turbulence, Twist or Flexibility; then Start or
// Independence.
struct SFanVfxBranchDefaults
{
    const char* m_apszCurves[4];
    float m_fValue;
};

const SFanVfxBranchDefaults kaFanVfxBranchDefaults[5] = {
    {{"0, 0 [0.9999, 0.0157; 0.2803] / 1, 0.1147 [0.9998, 0.0206; 0.4289]", "0, 0 / 1, 0.3281",
      "0, 0 [1, 0.0088; 0.4988] / 1, 0.1942 [0.9996, 0.0283; 0.4669]", "0, 0 / 1, 0.7955"},
     0.0f},
    {{"0, 0 [0.9999, 0.0103; 0.4289] / 1, 0.1148 [1, 0; 0.4959]",
      "0, 0 [0.9986, 0.0523; 0.2514] / 1, 0.3083 [0.9998, 0.0178; 0.493]",
      "0, 0 [0.9986, 0.052; 0.1697] / 1, 0.1384 [0.9997, 0.0264; 0.5018]", "0, 0 / 1, 0.2653"},
     2.0f},
    {{"0, 0 / 1, 0.3221 [1, 0; 0.4959]", "0, 0 [0.9989, 0.0459; 0.1901] / 1, 0.2995 [0.9998, 0.0178; 0.493]",
      "0, 0.0529 [0.9986, 0.052; 0.1697] / 1, 0.4504 [0.9978, 0.066; 0.4677]", "0, 0 / 1, 0.3527"},
     1.5f},
    {{"0, 0 [0.9996, 0.0267; 0.4961] / 1, 0.2559 [1, 0; 0.4959]", "0, 0.2111 / 1, 0.6426",
      "0, 0 [1, 0; 0.1928] / 1, 0.5996 [1, 0.008; 0.5513]", "0, 0 / 1, 0.3703"},
     3.0f},
    {{"0, 0 [0.9996, 0.0267; 0.4961] / 1, 0.6615 [1, 0; 0.4959]", "0, 0.2378 / 1, 0.8147",
      "0, 0 [0.9998, -0.0201; 0.2191] / 1, 0.5996 [1, 0.008; 0.5513]", "0, 0 / 1, 0.3968"},
     4.0f},
};

// Leaf groups 1 and 2: curve (base 1) or plain value.
struct SFanVfxLeafDefault
{
    const char* m_pName;
    const char* m_apszCurves[2];
    float m_afValues[2];
};

const SFanVfxLeafDefault kaFanVfxLeafDefaults[] = {
    {"Bend", {"0, 0 [1, 0.0084; 0.528] / 1, 0.6787 [0.9997, 0.0239; 0.7438]", "0, 1 / 1, 1"}, {1.0f, 1.0f}},
    {"Turbulence:Frequency",
     {"0, 0.0273 [0.9994, 0.0341; 0.2571] / 1, 0.2131 [0.9997, 0.0248; 0.3532]", "0, 0.5 [1, 0; 0.25] / 1, 1 [1, 0; 0.5]"},
     {1.0f, 1.0f}},
    {"Turbulence:Amount", {"0, 0 [1, 0; 0.45] / 1, 0.9161 [1, 0; 0.6387]", "0, 0 / 1, 1 [1, 0; 0.5]"}, {1.0f, 1.0f}},
    {"Turbulence:Independence", {nullptr, nullptr}, {3.0f, 2.0f}},
    {"Shimmer", {nullptr, nullptr}, {0.25f, 0.25f}},
    {"Flutter:Frequency",
     {"0, 0.0886 [1, 0; 0.05] / 1, 0.7474 [0.9999, 0.0125; 0.3502]", "0, 0.5 [1, 0; 0.25] / 1, 1 [1, 0; 0.5]"},
     {1.0f, 1.0f}},
    {"Flutter:Amount",
     {"0, 0 [1, 0; 0.1287] / 1, 0.2248 [0.9998, 0.0187; 0.7088]",
      "0, 0 [1, 0; 0.05] / 0.5, 1 [1, 0; 0.25] / 1, 0.75 [1, 0; 0.25]"},
     {1.0f, 1.0f}},
};

// Games settings in writing order: a curve gets its base value, then the points or the preset; a
// row without either is a plain value.
struct SFanGamesDefault
{
    const char* m_pKey;
    float m_fValue;
    const char* m_pPoints;
    int m_nPreset;
};

const SFanGamesDefault kaFanGamesDefaults[] = {
    {"SDK Shared Motion:Bend", 0.1f, "0, 0 / 1, 1", 0},
    {"SDK Shared Motion:Oscillation", 0.35f, "0, 0 [1, 0; 0.5] / 1, 1", 0},
    {"SDK Shared Motion:Speed", 2.0f, "0, 1 / 1, 0.75", 0},
    {"SDK Shared Motion:Turbulence", 1.0f, nullptr, knFanDefaultsPresetMax},
    {"SDK Shared Motion:Flexibility", 0.0f, nullptr, knFanDefaultsPresetMax},
    {"SDK Shared Motion:Start height %", 0.075f, nullptr, 0},
    {"SDK Branch Motion:Level 1:Bend", 0.15f, nullptr, knFanDefaultsPresetLinearGrowth},
    {"SDK Branch Motion:Level 1:Oscillation", 0.5f, "0, 0 [1, 0; 0.5] / 1, 1", 0},
    {"SDK Branch Motion:Level 1:Speed", 2.0f, "0, 0.2 / 1, 1", 0},
    {"SDK Branch Motion:Level 1:Turbulence", 0.8f, nullptr, knFanDefaultsPresetMax},
    {"SDK Branch Motion:Level 1:Flexibility", 0.0f, nullptr, knFanDefaultsPresetMax},
    {"SDK Branch Motion:Level 1:Independence", 1.0f, nullptr, 0},
    {"SDK Branch Motion:Level 1:Stretch limit", 0.8f, nullptr, 0},
    {"SDK Branch Motion:Level 2:Bend", 0.45f, nullptr, knFanDefaultsPresetLinearGrowth},
    {"SDK Branch Motion:Level 2:Oscillation", 0.37f, nullptr, knFanDefaultsPresetLinearGrowth},
    {"SDK Branch Motion:Level 2:Speed", 4.0f, "0, 0.4 / 1, 1", 0},
    {"SDK Branch Motion:Level 2:Turbulence", 0.8f, nullptr, knFanDefaultsPresetMax},
    {"SDK Branch Motion:Level 2:Flexibility", 0.0f, nullptr, knFanDefaultsPresetMax},
    {"SDK Branch Motion:Level 2:Independence", 1.0f, nullptr, 0},
    {"SDK Branch Motion:Level 2:Stretch limit", 0.5f, nullptr, 0},
    {"SDK Ripple Motion:Planar", 0.2f, "0, 0 [1, 0; 0.125] / 1, 1 [1, 0; 0.5]", 0},
    {"SDK Ripple Motion:Directional", 0.2f, "0, 0.125 / 1, 1 [1, 0; 0.5]", 0},
    {"SDK Ripple Motion:Speed", 30.0f, "0, 0.33 / 1, 1 [1, 0; 0.5]", 0},
    {"SDK Ripple Motion:Flexibility", 0.0f, nullptr, knFanDefaultsPresetMax},
    {"SDK Ripple Motion:Independence", 3.0f, nullptr, 0},
    {"SDK Ripple Motion:Shimmer", 0.5f, nullptr, 0},
};

QString FanDefaultsKey(const char* pPattern, int nNumber)
{
    return QString::fromLatin1(pPattern).arg(nNumber);
}

// The keys of the Visual Effects branch block i: 0 shared, 1 to 4 the levels.
QString FanVfxBlockKey(int nBlock, const char* pName)
{
    const QString strPrefix = nBlock == 0 ? QStringLiteral("VFX Branch Motion:Shared:")
                                          : FanDefaultsKey("VFX Branch Motion:Level %1:", nBlock);
    return strPrefix + QString::fromLatin1(pName);
}
} // namespace

const char* const* CFan::GetVfxDefaultBranchCurves(int nBlock)
{
    return kaFanVfxBranchDefaults[nBlock].m_apszCurves;
}

void CFan::ResetVfxDefaults()
{
    const auto key = [](const char* pKey) { return QString::fromLatin1(pKey); };
    SetIntValue(key("Main:Quality"), 0);
    SetRealValue(key("Settings:Strength response time"), 11.0f);
    SetRealValue(key("Settings:Direction response time"), 11.0f);
    for (const char* pName : {"Bend", "Frequency", "Flexibility", "Turbulence", "Independence", "Chaos"})
        SetRealValue(QStringLiteral("VFX Branch Motion:Scalars:") + key(pName), 1.0f);

    for (int nBlock = 0; nBlock < 5; ++nBlock)
    {
        const char* const apszNames[4] = {"Bend", "Frequency", "Turbulence", nBlock == 0 ? "Twist" : "Flexibility"};
        for (int i = 0; i < 4; ++i)
            SetCurveFirst(FanVfxBlockKey(nBlock, apszNames[i]), kaFanVfxBranchDefaults[nBlock].m_apszCurves[i], 1.0f);
        SetRealValue(FanVfxBlockKey(nBlock, nBlock == 0 ? "Start" : "Independence"),
                     kaFanVfxBranchDefaults[nBlock].m_fValue);
    }
    for (int nBlock = 0; nBlock < 5; ++nBlock)
    {
        SetRealRange(FanVfxBlockKey(nBlock, "Chaos"), 1.0f, 0.0f, 1.0f);
        if (ZelProperty* pProperty = FindProperty(FanVfxBlockKey(nBlock, nBlock == 0 ? "Start" : "Independence")))
            pProperty->SetClamp(0.0, double(FLT_MAX));
    }

    const QString strFrond = FanDefaultsKey("VFX Frond Motion:Group %1:", 1);
    SetValueAndPreset(strFrond + key("Bend"), 1.0f, knFanDefaultsPresetLinearGrowth);
    SetValueAndPreset(strFrond + key("Turbulence:Frequency"), 1.0f, knFanDefaultsPresetLinearGrowth);
    SetValueAndPreset(strFrond + key("Turbulence:Amount"), 1.5f, knFanDefaultsPresetLinearGrowth);
    SetRealValue(strFrond + key("Turbulence:Independence"), 2.0f);
    SetRealValue(strFrond + key("Turbulence:Ripple"), 0.0f);

    for (const char* pName : {"Rotation", "Frequency", "Independence"})
        SetRealValue(QStringLiteral("VFX Leaf Motion:Scalars:") + key(pName), 1.0f);
    for (int nGroup = 0; nGroup < 2; ++nGroup)
    {
        const QString strPrefix = FanDefaultsKey("VFX Leaf Motion:Group %1:", nGroup + 1);
        for (const SFanVfxLeafDefault& row : kaFanVfxLeafDefaults)
        {
            if (row.m_apszCurves[nGroup] != nullptr)
                SetCurveFirst(strPrefix + key(row.m_pName), row.m_apszCurves[nGroup], row.m_afValues[nGroup]);
            else
                SetRealValue(strPrefix + key(row.m_pName), row.m_afValues[nGroup]);
        }
    }
}

void CFan::ResetGamesDefaults()
{
    const auto key = [](const char* pKey) { return QString::fromLatin1(pKey); };
    for (const char* pSwitch : {"SDK Shared Motion:Enabled", "SDK Branch Motion:Level 1:Enabled",
                                "SDK Branch Motion:Level 2:Enabled", "SDK Ripple Motion:Enabled"})
        SetBoolValue(key(pSwitch), true);
    SetRealValue(key("SDK Shared Motion:Start height %"), 0.05f);
    SetRealValue(key("Settings:Strength response time"), 14.0f);
    SetRealValue(key("Settings:Direction response time"), 14.0f);
    for (const SFanGamesDefault& row : kaFanGamesDefaults)
    {
        const QString strKey = key(row.m_pKey);
        if (row.m_pPoints != nullptr)
            SetValueFirst(strKey, row.m_fValue, row.m_pPoints);
        else if (row.m_nPreset != 0)
            SetValueAndPreset(strKey, row.m_fValue, row.m_nPreset);
        else
            SetRealValue(strKey, row.m_fValue);
    }
}
