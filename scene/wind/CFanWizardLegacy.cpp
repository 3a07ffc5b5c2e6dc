/*
 * Applies the legacy wind settings of one tree type. ApplyTreeTypePreset leads: it sets generator
 * weights if asked to, measures the tree, lets the style preset write its switches, and then fills
 * global, branch and frond motion from a table row before it turns to leaves and gusts. Leaf
 * presets depend on the answered kinds and the average leaf size, and travel as parallel arrays of
 * values and curve codes that ApplyLegacyLeafGroup spreads over a leaf group's properties.
 * ApplyLegacyCurve decodes the curve codes for all of these steps.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "scene/wind/IWindGenerators.h"
#include "scene/wind/IWindHost.h"
#include "scene/wind/SWindWizardChoices.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
// One integer code names a curve from three sources: 1 to 99 is a wind curve shape, 100 to 199 a
// curve preset, and 200 upwards a point list below. 0 means that the curve keeps its form. New
// codes have to stay within their range, or they are read as another source.
constexpr int knLegacyPreset = 100; // + the curve preset number
constexpr int knLegacyPoints = 200; // + the index into kapszLegacyPointLists
// The values index kapszLegacyPointLists, so the order here and the order of the strings must
// change together.
enum ELegacyPointList
{
    LegacyP1,
    LegacyP2,
    LegacyP3,
    LegacyP4,
    LegacyG1,
    LegacyF1,
    LegacyK1,
    LegacyK2,
    LegacyK3,
    LegacyK4,
    LegacyK5,
    LegacyN1,
    LegacyA,
};
// A slash separates the points; a point is a position and a value with an optional bracket of
// three numbers. LegacyN1, for example, has points at 0 up to a quarter of the way and at 1 at the
// end, while LegacyA reaches 1 at 0.3 and ends at 0.2.
const char* const kapszLegacyPointLists[] = {
    "0, 0 [1, 0.04; 0.17] / 0.35, 0.55 [0.99, 0.11; 0.17] / 1, 0.25 [0.2, -0.98; 1.5]",
    "0, 0 [1, 0; 0.08] / 0.41, 0.41 [1, 0.02; 0.31] / 1, 1 [1, -0.04; 0.29]",
    "0, 0 [0.4, 0.92; 0.59] / 1, 1 [0.88, 0.47; 0.7]",
    "0, 0 [0.27, 0.96; 0.65] / 1, 1 [0.99, 0.14; 0.72]",
    "0, 0 [1, 0.09; 0.09] / 1, 0.44 [0.24, -0.97; 1.48]",
    "0, 0 [1, 0.02; 0.34] / 1, 1 [1, 0.09; 0.43]",
    "0, 0.08 [0.99, 0.16; 0.51] / 1, 1 [0.98, 0.21; 0.64]",
    "0, 0 [1, 0; 0.15] / 1, 0.66 [1, 0; 0.4]",
    "0, 0.14 [0.97, 0.23; 0.5] / 1, 1 [1, 0.04; 0.94]",
    "0, 0 [1, 0; 0.52] / 1, 1 [0.99, 0.15; 0.56]",
    "0, 0 [1, 0; 0.5] / 1, 1 [0.24, 0.97; 0.75]",
    "0, 0 [0, 0; 0] / 0.25, 0 [1, 0.02; 0.19] / 1, 1 [1, 0.75; 0.25]",
    "0, 0 [1, 0; 0.15] / 0.3, 1 [1, 0; 0.2] / 1, 0.2 [1, 0; 0.4]",
};
constexpr int knLegacyShape1 = 1;
constexpr int knLegacyShape2 = 2;
constexpr int knLegacyShape3 = 3;
constexpr int knLegacyShape4 = 4;
constexpr int knLegacyShape5 = 5;
constexpr int knLegacyShape7 = 7;
constexpr int knLegacyLinearGrowth = knLegacyPreset + 4;
constexpr int knLegacyExpGrowth = knLegacyPreset + 6;

// How a branch distance scales besides the size factor W.
enum ELegacyScale
{
    // These values index afScale in ApplyTreeTypePreset, which must list its factors in the same
    // order.
    LegacyScaleNone,
    LegacyScaleR,      // S / H
    LegacyScaleRHalf,  // (R + 1) / 2
};

// One tree type's legacy settings; the columns follow the wizard's table.
struct SLegacyTreeRow
{
    float m_fStrengthResponse, m_fDirectionResponse;
    // Only the palm and fern rows give an anchor; for the other types the wizard leaves both
    // anchor properties as they are.
    float m_fAnchorOffset, m_fAnchorScale; // NaN: not written
    // Drives both the global motion switch and "Preserve shape"; only grass turns them off.
    bool m_bGlobal;
    float m_fHeightExponent;
    float m_fGlobalDistance; // times the square root of the height
    // This field and the other curve columns hold codes for ApplyLegacyCurve, not plain preset
    // numbers.
    int m_nGlobalDistanceCurve;
    float m_fGlobalFrequency, m_fGlobalAdherence;
    // Blends the square root of the model scale (1) with the scale itself (0), so a higher value
    // makes branch distances grow more slowly on large models.
    float m_fSizeBlend; // a of W(a)
    // In this and the other two-element columns, entry 0 is branch level 1 and entry 1 is level 2.
    int m_anStyle[2];
    float m_afDistance[2];
    int m_anDistanceScale[2];
    int m_anDistanceCurve[2];
    float m_afFrequency[2];
    int m_anFrequencyCurve[2];
    float m_afAdherence[2];
    // Set for the palm and the fern. Grass is not palm-like, although it uses the palm style and
    // gets level 1 whip and turbulence.
    bool m_bPalmLike; // whip and turbulence on both levels, frond ripple
    std::int32_t m_nStyle;
};

// Negative and positive offsets are both in use (-0.25 and 0.5), so no ordinary number could mark
// a missing one. NaN does not compare equal even to itself, hence the std::isnan test where it is
// read.
constexpr float kfLegacyUnset = NAN;

// Indexed by the model number, so the rows must keep the model order. They are filled by position:
// a field added in the middle of SLegacyTreeRow shifts the values after it in each row.
const SLegacyTreeRow kaLegacyTreeRows[] = {
    // shade
    {14, 14, kfLegacyUnset, kfLegacyUnset, true, 1.5f, 0.25f, knLegacyShape4, 0.75f, 0.2f, 0.7f, {1, 1}, {0.55f, 0.25f},
     {LegacyScaleR, LegacyScaleR}, {knLegacyShape4, knLegacyShape4}, {1.5f, 2.0f}, {knLegacyShape5, knLegacyShape5},
     {0.1f, 0.0f}, false, CFan::knStyleBest},
    // pine
    {6, 6, kfLegacyUnset, kfLegacyUnset, true, 1.75f, 0.45f, knLegacyShape4, 0.6f, 0.075f, 0.9f, {1, 1},
     {0.55f, 0.25f}, {LegacyScaleNone, LegacyScaleNone}, {knLegacyShape4, knLegacyShape4}, {1.75f, 2.25f},
     {knLegacyShape5, knLegacyShape5}, {0.1f, 0.0f}, false, CFan::knStyleBest},
    // ornamental
    {8, 6, kfLegacyUnset, kfLegacyUnset, true, 1.25f, 0.25f, knLegacyShape4, 0.75f, 0.1f, 0.8f, {1, 1},
     {1.25f, 0.75f}, {LegacyScaleRHalf, LegacyScaleRHalf}, {knLegacyShape4, knLegacyShape4}, {1.75f, 2.35f},
     {knLegacyShape5, knLegacyShape5}, {0.1f, 0.0f}, false, CFan::knStyleBest},
    // palm
    {10, 6, -0.25f, 1.15f, true, 1.5f, 0.1f, knLegacyExpGrowth, 1.25f, 0.1f, 0.8f, {3, 2}, {0.75f, 0.125f},
     {LegacyScaleNone, LegacyScaleNone}, {knLegacyPoints + LegacyP1, knLegacyPoints + LegacyP3}, {2.5f, 5.0f},
     {knLegacyPoints + LegacyP2, knLegacyPoints + LegacyP4}, {0.3f, 0.2f}, true, CFan::knStylePalm},
    // bush
    {6, 6, kfLegacyUnset, kfLegacyUnset, true, 2.0f, 0.25f, knLegacyShape4, 0.75f, 0.2f, 0.7f, {1, 1}, {0.03f, 0.25f},
     {LegacyScaleNone, LegacyScaleNone}, {knLegacyShape4, knLegacyShape4}, {1.5f, 2.0f},
     {knLegacyShape5, knLegacyShape5}, {0.1f, 0.0f}, false, CFan::knStyleBest},
    // grass: level 1 whip and turbulence come from the grass branch below
    {4, 4, kfLegacyUnset, kfLegacyUnset, false, 1.65f, 0.0f, knLegacyShape4, 0.0f, 0.15f, 0.8f, {2, 0}, {0.1f, 0.25f},
     {LegacyScaleNone, LegacyScaleNone}, {knLegacyPoints + LegacyG1, knLegacyShape4}, {7.0f, 2.35f},
     {knLegacyLinearGrowth, knLegacyShape5}, {0.45f, 0.0f}, false, CFan::knStylePalm},
    // fern: level 1 adherence depends on the leaves
    {10, 6, 0.5f, 1.15f, true, 1.5f, 0.06f, knLegacyExpGrowth, 1.25f, 0.1f, 0.8f, {3, 2}, {0.75f, 0.125f},
     {LegacyScaleNone, LegacyScaleNone}, {knLegacyPoints + LegacyP1, knLegacyPoints + LegacyP3}, {3.0f, 5.0f},
     {knLegacyPoints + LegacyP2, knLegacyPoints + LegacyP4}, {0.15f, 0.2f}, true, CFan::knStylePalm},
};

// Puts the number in place of %1: "Leaf Motion:Ripple %1:Style" with 2 becomes "Leaf Motion:Ripple
// 2:Style".
QString LegacyKey(const char* pPattern, int nNumber)
{
    return QString::fromLatin1(pPattern).arg(nNumber);
}

float LegacyLargestExtent(const SBox& box)
{
    const SVector3 vecSize = box.m_vecMax - box.m_vecMin;
    return std::max({std::fabs(vecSize.x), std::fabs(vecSize.y), std::fabs(vecSize.z)});
}
} // namespace

// Does nothing for a null curve or for code 0, so callers can pass on a failed lookup, and a table
// entry of 0 sets a value without touching the form of the curve.
void CFan::ApplyLegacyCurve(CSplineProperty* pCurve, int nCode)
{
    if (pCurve == nullptr || nCode <= 0)
        return;
    // The ranges are tested from low to high: 7 is shape 7, 104 is preset 4, and 212 is entry 12
    // of the point lists, LegacyA. A code past the last list is ignored.
    if (nCode < knLegacyPreset)
        SetWindCurveShape(pCurve, nCode);
    else if (nCode < knLegacyPoints)
        SetCurvePreset(pCurve, nCode - knLegacyPreset);
    else if (nCode - knLegacyPoints < int(std::size(kapszLegacyPointLists)))
        SetCurvePoints(pCurve, kapszLegacyPointLists[nCode - knLegacyPoints]);
}

void CFan::ApplyTreeTypePreset(const SWindWizardChoices& choices)
{
    const int nModel = std::clamp(choices.m_nModel, 0, int(SWindWizardChoices::ModelFern));
    const SLegacyTreeRow& row = kaLegacyTreeRows[nModel];
    const bool bGrass = nModel == SWindWizardChoices::ModelGrass;
    const bool bFern = nModel == SWindWizardChoices::ModelFern;

    if (choices.m_nWeights == SWindWizardChoices::WeightsSetForMe)
        SetGeneratorWindWeights(choices);
    // Runs whether or not the weights were changed, and again at the end once the properties are
    // written.
    if (m_pHost != nullptr)
        m_pHost->RecomputeForWind();

    float fHeight = 0.0f;
    float fScale = 1.0f;
    GetTreeHeightAndModelScale(fHeight, fScale);
    // The ratio of model scale to tree height. A height of 0 would divide by zero, so it counts as
    // 1, which makes fRHalf 1 as well.
    const float fR = fHeight > 0.0f ? fScale / fHeight : 1.0f;
    const float fRHalf = (fR + 1.0f) * 0.5f;
    // For a shade tree (blend 0.7) with a scale of 16 this is 0.7 * 4 + 0.3 * 16 = 7.6. At a
    // height of 32 fR is 0.5, so the level 1 distance below becomes 0.55 * 7.6 * 0.5 = 2.09.
    const float fW = row.m_fSizeBlend * std::sqrt(fScale) + (1.0f - row.m_fSizeBlend) * fScale;

    // The style preset writes its switches before the tree type's values, so that the answers win
    // over them (the preset would leave level 2 disabled for every tree type).
    SetIntValue(QStringLiteral("Presets:Style"), row.m_nStyle);
    ApplyStylePreset();

    const auto key = [](const char* pKey) { return QString::fromLatin1(pKey); };
    SetRealValue(key("Settings:Strength response time"), row.m_fStrengthResponse);
    SetRealValue(key("Settings:Direction response time"), row.m_fDirectionResponse);
    // The scalars go back to 1, so that earlier scaling does not distort the values written below.
    for (const char* pName : {"Distance", "Frequency", "Direction adherence"})
        SetRealValue(QStringLiteral("Settings:Scalars:") + key(pName), 1.0f);
    if (!std::isnan(row.m_fAnchorOffset))
    {
        SetRealValue(key("Settings:Wind Anchor:Vertical offset"), row.m_fAnchorOffset);
        SetRealValue(key("Settings:Wind Anchor:Distance scale"), row.m_fAnchorScale);
    }
    SetBoolValue(key("Global Motion:Enabled"), row.m_bGlobal);
    SetBoolValue(key("Global Motion:Preserve shape"), row.m_bGlobal);
    SetRealValue(key("Global Motion:Height exponent"), row.m_fHeightExponent);
    const auto curve = [this](const QString& strKey, float fValue, int nCurve)
    {
        // For curves that have no switch to set: value first, then the form, which stays as it is
        // for code 0.
        CSplineProperty* pCurve = FindCurve(strKey);
        SetCurveValue(pCurve, fValue);
        ApplyLegacyCurve(pCurve, nCurve);
    };
    const auto toggle = [this](const QString& strKey, float fValue, int nCurve)
    {
        // Whip and turbulence can be switched off, so they are enabled before they get a value.
        SetCurveEnabled(strKey, true);
        CSplineProperty* pCurve = FindCurve(strKey);
        SetCurveValue(pCurve, fValue);
        ApplyLegacyCurve(pCurve, nCurve);
    };
    // The square root damps the growth with height: a shade tree 25 high gets 0.25 * 5 = 1.25, and
    // one four times as high only 2.5.
    curve(key("Global Motion:Distance"), row.m_fGlobalDistance * std::sqrt(fHeight), row.m_nGlobalDistanceCurve);
    curve(key("Global Motion:Frequency"), row.m_fGlobalFrequency, knLegacyShape5);
    curve(key("Global Motion:Direction adherence"), row.m_fGlobalAdherence, knLegacyShape3);

    for (int i = 0; i < 2; ++i)
    {
        const auto level = [i](const char* pName)
        { return LegacyKey("Branch Motion:Level %1:", i + 1) + QString::fromLatin1(pName); };
        const float afScale[3] = {1.0f, fR, fRHalf};
        float fAdherence = row.m_afAdherence[i];
        // Long narrow leaves double the fern's level 1 adherence from the row's 0.15.
        if (bFern && i == 0 && choices.m_nLeafDescription == SWindWizardChoices::LeavesLongNarrow)
            fAdherence = 0.3f;
        SetIntValue(level("Style"), row.m_anStyle[i]);
        curve(level("Distance"), row.m_afDistance[i] * fW * afScale[row.m_anDistanceScale[i]], row.m_anDistanceCurve[i]);
        curve(level("Frequency"), row.m_afFrequency[i], row.m_anFrequencyCurve[i]);
        if (i == 0)
        {
            // Level 1 of palm, fern and grass. For the other types the whip and turbulence
            // switches are not written here and stay as the style preset left them.
            if (row.m_bPalmLike || bGrass)
            {
                toggle(level("Whip"), 0.3f, knLegacyShape7);
                toggle(level("Turbulence"), 0.7f, 0);
            }
            curve(level("Direction adherence"), fAdherence, knLegacyShape3);
        }
        else if (row.m_bPalmLike)
        {
            // Level 2 of palm and fern has weaker turbulence than level 1 (0.3 against 0.7) but a
            // stronger whip (0.4 against 0.3). Grass gets neither on this level.
            toggle(level("Turbulence"), 0.3f, 0);
            curve(level("Direction adherence"), fAdherence, knLegacyShape3);
            toggle(level("Whip"), 0.4f, knLegacyShape7);
        }
        else
        {
            curve(level("Direction adherence"), fAdherence, knLegacyShape3);
        }
        SetIntValue(level("Oscillation style"), 1);
        SetRealValue(level("Sway bias"), 0.75f);
        SetRealValue(level("Sway freq"), 0.3f);
    }

    // For types without frond ripple only the style is written; the other ripple properties keep
    // their old values.
    if (!row.m_bPalmLike)
    {
        SetIntValue(key("Frond Motion:Ripple:Style"), 0);
    }
    else
    {
        SetIntValue(key("Frond Motion:Ripple:Style"), 1);
        CSplineProperty* pDistance = FindCurve(key("Frond Motion:Ripple:Distance"));
        CSplineProperty* pFrequency = FindCurve(key("Frond Motion:Ripple:Frequency"));
        if (choices.m_bIndividualLeaves)
        {
            // With individual leaves the ripple is slight: a size factor of 4 gives 0.02, against
            // 0.1 for a palm with whole fronds.
            curve(key("Frond Motion:Ripple:Distance"), 0.005f * fW, knLegacyPoints + LegacyF1);
            curve(key("Frond Motion:Ripple:Frequency"), 3.0f, knLegacyPoints + LegacyF1);
            SetRealValue(key("Frond Motion:Ripple:Tile"), 1.0f);
        }
        else
        {
            const bool bLong = choices.m_nLeafDescription == SWindWizardChoices::LeavesLongNarrow;
            float fFrequency = 2.0f;
            float fTile = 3.0f;
            // These are the palm's values, whatever its leaf description; only the fern changes
            // them.
            float fDistance = 0.025f * fW;
            if (bFern)
            {
                fFrequency = bLong ? 2.0f : 3.0f;
                fTile = bLong ? 3.0f : 1.0f;
                // With a size factor of 4, long narrow fern leaves ripple by 0.2 and others by
                // 0.05, so the narrow ones move four times as far but at a lower frequency.
                fDistance = (bLong ? 0.05f : 0.0125f) * fW;
            }
            SetCurveValue(pFrequency, fFrequency);
            SetRealValue(key("Frond Motion:Ripple:Tile"), fTile);
            SetCurveValue(pDistance, fDistance);
            // Plain shape numbers here, passed on directly and not through ApplyLegacyCurve.
            SetWindCurveShape(pDistance, 5);
            SetWindCurveShape(pFrequency, 6);
        }
        SetBoolValue(key("Frond Motion:Ripple:Adjust lighting"), true);
        SetRealValue(key("Frond Motion:Ripple:Lighting scalar"), 2.0f);
    }

    ApplyWizardLeafSettings(choices);
    ApplyGustPreset(choices.m_nConditions);
    if (m_pHost != nullptr)
        m_pHost->RecomputeForWind();
}

// Chooses which weighted generators take part in the wind, and gives some of them a weight curve.
// The decision combines depth in the hierarchy, thickness against the parent, children and
// position relative to the ground. Generators that do not use wind weights are skipped.
void CFan::SetGeneratorWindWeights(const SWindWizardChoices& choices)
{
    if (m_pHost != nullptr)
        m_pHost->RefreshWind();
    IWindGenerators* pGenerators = m_pHost != nullptr ? m_pHost->GetWindGenerators() : nullptr;
    if (pGenerators == nullptr)
        return;
    const int nModel = choices.m_nModel;
    const bool bPalm = nModel == SWindWizardChoices::ModelPalmTree;
    const bool bFern = nModel == SWindWizardChoices::ModelFern;
    const int nCount = pGenerators->GetGeneratorCount();
    std::vector<int> anRelatives;
    std::vector<SWindNodeMeasure> aNodes;
    for (int g = 0; g < nCount; ++g)
    {
        if (!pGenerators->TemplateAnswers(g, IWindGenerators::QueryUsesWindWeights))
            continue;
        pGenerators->GetAncestorGenerators(g, anRelatives);
        // Number of weighted ancestors: 0 for a trunk, 1 for what grows on it. Counted before the
        // child query below refills the vector.
        const int j = int(std::count_if(anRelatives.begin(), anRelatives.end(), [pGenerators](int a)
                                        { return pGenerators->TemplateAnswers(a, IWindGenerators::QueryUsesWindWeights); }));
        CSplineProperty* pCurve = pGenerators->GetWindCurve(g);
        bool bApply = false;
        if (j == 0)
        {
            // A trunk takes part only when there are exactly two generators in total; in a larger
            // model the wind starts further out.
            bApply = nCount == 2;
        }
        else
        {
            pGenerators->GetNodeMeasures(g, aNodes);
            // One node thicker than 15 percent of its parent is enough for the whole generator: on
            // a parent radius of 10, a node of 2 passes and one of 1 does not. A generator without
            // nodes gets false.
            bApply = std::any_of(aNodes.begin(), aNodes.end(), [](const SWindNodeMeasure& node)
                                 { return node.m_fRadius > 0.15f * node.m_fParentRadius; });
            pGenerators->GetChildGenerators(g, anRelatives);
            const bool bNoChildren = anRelatives.empty();
            // Beyond the first branch level, a generator that has children keeps its wind only if
            // one of them is leaf-like. Ends without children pass, and palms and ferns are
            // exempt.
            if (j > 1 && bApply && !bNoChildren)
            {
                const bool bLeafChild = std::any_of(anRelatives.begin(), anRelatives.end(), [pGenerators](int c)
                                                    { return pGenerators->TemplateAnswers(c, IWindGenerators::QueryLeafLike); });
                if (!bLeafChild && !bPalm && !bFern)
                    bApply = false;
            }
            // A single node reaching below height 0 takes the whole generator out, however thick
            // it is; ferns are exempt.
            if (!bFern && std::any_of(aNodes.begin(), aNodes.end(),
                                      [](const SWindNodeMeasure& node) { return node.m_box.m_vecMin.z < 0.0f; }))
                bApply = false;
            // Palms and ferns get exponential growth on the first level and linear growth on
            // deeper ends. A deeper generator that still has children keeps its curve.
            if (bPalm || bFern)
            {
                if (j == 1)
                    ApplyLegacyCurve(pCurve, knLegacyExpGrowth);
                else if (bNoChildren)
                    ApplyLegacyCurve(pCurve, knLegacyLinearGrowth);
            }
        }
        // Applied to trunks and to generators that end up without wind as well. Pine and bush have
        // no case here, so their curves stay unchanged.
        if (nModel == SWindWizardChoices::ModelGrass)
            ApplyLegacyCurve(pCurve, knLegacyExpGrowth);
        else if (nModel == SWindWizardChoices::ModelShadeTree || nModel == SWindWizardChoices::ModelOrnamentalTree)
            ApplyLegacyCurve(pCurve, knLegacyPoints + LegacyN1);
        // Written for false too, so an earlier run's flag does not survive a change of answers.
        pGenerators->SetWindApply(g, bApply);
    }
}

// Applies the answered kind to each leaf-like generator and gathers on the way what the group
// presets need: the average leaf size and whether fruit or flowers occur. The presets therefore
// have to come after the loop.
void CFan::ApplyWizardLeafSettings(const SWindWizardChoices& choices)
{
    const bool bIndividual = choices.m_bIndividualLeaves;
    const bool bGrass = choices.m_nModel == SWindWizardChoices::ModelGrass;
    float fSum = 0.0f;
    int nLeaves = 0;
    bool bFruit = false;
    bool bFlowers = false;
    IWindGenerators* pGenerators = m_pHost != nullptr ? m_pHost->GetWindGenerators() : nullptr;
    std::vector<SWindNodeMeasure> aNodes;
    for (int g = 0; pGenerators != nullptr && g < pGenerators->GetGeneratorCount(); ++g)
    {
        if (!pGenerators->TemplateAnswers(g, IWindGenerators::QueryLeafLike))
            continue;
        const int nKind = choices.FindKind(g);
        // A generator without an answer adds nothing to the leaf size or to the fruit and flower
        // flags.
        if (nKind < 0)
            continue;
        pGenerators->ApplyWindSettings(g, nKind >= 1 ? 1.0f : 0.0f, bIndividual ? 1.0f : 0.0f);
        // Only generators answered as leaves count towards the size, so large fruit or flowers do
        // not distort it.
        if (nKind == SWindWizardChoices::KindLeaves)
        {
            pGenerators->GetNodeMeasures(g, aNodes);
            for (const SWindNodeMeasure& node : aNodes)
            {
                if (!node.m_bDrawable)
                    continue;
                ++nLeaves;
                if (node.m_box.IsValid())
                    fSum += LegacyLargestExtent(node.m_box);
            }
            if (bGrass)
                ApplyLegacyCurve(pGenerators->GetWindCurve(g), knLegacyExpGrowth);
        }
        bFruit = bFruit || nKind == SWindWizardChoices::KindFruit;
        bFlowers = bFlowers || nKind == SWindWizardChoices::KindFlowers;
        // Stationary parts keep their settings but get a weight of 0.
        if (nKind == SWindWizardChoices::KindStationary)
            SetCurveValue(pGenerators->GetWindCurve(g), 0.0f);
    }
    // Largest box sides of 2 and 4 average to 3. With no leaves the size is 0, and the ripple
    // distances derived from it become 0 too.
    const float fLeafSize = nLeaves > 0 ? fSum / float(nLeaves) : 0.0f;
    const int nDescription = std::clamp(choices.m_nLeafDescription, 0, int(SWindWizardChoices::LeavesLongNarrow));
    // Grass takes precedence over the answer about individual leaves and ignores the leaf
    // description.
    if (bGrass)
        ApplyGrassLeafPreset(fLeafSize);
    else if (bIndividual)
        ApplyIndividualLeafGroupPreset(fLeafSize, nDescription);
    else
        ApplyLeafGroupPreset(fLeafSize, nDescription);
    // The second group is written for all models. It counts as flowers only when flowers occur
    // without any fruit.
    ApplySecondLeafGroupPreset(choices.m_nModel == SWindWizardChoices::ModelPalmTree, bFlowers && !bFruit,
                               choices.m_nModel == SWindWizardChoices::ModelFern, fLeafSize);
}

// Writes one leaf group. Both arrays must hold 13 entries in the order of the keys below, and
// nGroup is the number that goes into the key names.
void CFan::ApplyLegacyLeafGroup(int nGroup, const float* pfValues, const int* pnCurves)
{
    static const char* const kapszKeys[13] = {
        "Leaf Motion:Ripple %1:Style",           "Leaf Motion:Ripple %1:Distance",
        "Leaf Motion:Ripple %1:Frequency",       "Leaf Motion:Tumble %1:Enabled",
        "Leaf Motion:Tumble %1:Flip",            "Leaf Motion:Tumble %1:Twist",
        "Leaf Motion:Tumble %1:Frequency",       "Leaf Motion:Tumble %1:Direction Adherence",
        "Leaf Motion:Tumble %1:Twitch:Enabled",  "Leaf Motion:Tumble %1:Twitch:Throw",
        "Leaf Motion:Tumble %1:Twitch:Frequency", "Leaf Motion:Tumble %1:Twitch:Sharpness",
        "Leaf Motion:Occlusion %1:Enabled"};
    for (int i = 0; i < 13; ++i)
    {
        const QString strKey = LegacyKey(kapszKeys[i], nGroup);
        // Whether a key is a curve is found out by lookup, and only then is its curve code used.
        // The others are told apart by position: 0 is an integer, 3, 8 and 12 are switches and the
        // rest are real numbers. A key inserted in the middle would shift these positions.
        if (CSplineProperty* pCurve = FindCurve(strKey))
        {
            SetCurveValue(pCurve, pfValues[i]);
            ApplyLegacyCurve(pCurve, pnCurves[i]);
        }
        else if (i == 0)
            SetIntValue(strKey, std::int32_t(pfValues[i]));
        else if (i == 3 || i == 8 || i == 12)
            SetBoolValue(strKey, pfValues[i] != 0.0f);
        else
            SetRealValue(strKey, pfValues[i]);
    }
}

void CFan::ApplyLeafGroupPreset(float fLeafSize, int nDescription)
{
    // d, e, c, b by leaf description.
    static const float kaafFactors[5][4] = {
        {0.5f, 0.75f, 1.0f, 1.0f},   {1.0f, 0.55f, 1.5f, 0.75f}, {0.25f, 0.75f, 0.65f, 0.75f},
        {1.0f, 0.55f, 1.5f, 0.75f}, {1.0f, 0.55f, 1.5f, 0.75f}};
    // The clamp keeps the row within the table. In order, the factors scale ripple distance,
    // ripple frequency, flip together with twist, and tumble frequency.
    const float* f = kaafFactors[std::clamp(nDescription, 0, 4)];
    // For description 0 and a leaf size of 2 the ripple distance is 0.15 * 2 * 0.5 = 0.15, the
    // ripple frequency 5 * 0.75 = 3.75, the flip 12 and the twist 6.
    const float afValues[13] = {1, 0.15f * fLeafSize * f[0], 5 * f[1], 1, 12 * f[2], 6 * f[2], 3 * f[3], 0.25f, 1, 20, 2,
                                0.05f, 0};
    const int anCurves[13] = {0, knLegacyShape1, knLegacyShape2, 0, knLegacyShape1, knLegacyShape1, knLegacyShape2,
                              knLegacyShape3, 0, knLegacyShape1, knLegacyShape2, 0, 0};
    ApplyLegacyLeafGroup(1, afValues, anCurves);
}

void CFan::ApplyIndividualLeafGroupPreset(float fLeafSize, int nDescription)
{
    // d, c, b by leaf description.
    static const float kaafFactors[5][3] = {
        {0.33f, 1.0f, 1.0f}, {0.5f, 0.5f, 1.0f}, {0.25f, 0.75f, 0.65f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    // Only three factors here: the second scales both the ripple and the tumble frequency, the
    // third flip and twist.
    const float* f = kaafFactors[std::clamp(nDescription, 0, 4)];
    // Individual leaves ripple less far but faster than leaf groups. For description 1 and a leaf
    // size of 2 the distance is 0.02 * 2 * 0.5 = 0.02, the ripple frequency 20 * 0.5 = 10 and the
    // tumble frequency 4 * 0.5 = 2.
    const float afValues[13] = {1, 0.02f * fLeafSize * f[0], 20 * f[1], 1, 20 * f[2], 20 * f[2], 4 * f[1], 0.75f, 1, 10,
                                0.3f, 1, 0};
    const int anCurves[13] = {0, knLegacyShape1, knLegacyShape2, 0, knLegacyShape1, knLegacyShape1, knLegacyShape2,
                              knLegacyShape3, 0, knLegacyShape1, knLegacyShape2, 0, 0};
    ApplyLegacyLeafGroup(1, afValues, anCurves);
}

void CFan::ApplyGrassLeafPreset(float fLeafSize)
{
    // Only the ripple distance depends on the leaf size, 0.03 for a size of 2; the other values
    // are fixed.
    const float afValues[13] = {1, 0.015f * fLeafSize, 12, 1, 2.5f, 5, 10, 0.35f, 1, 20, 6, 0.1f, 0};
    const int anCurves[13] = {0,
                              knLegacyPoints + LegacyA,
                              knLegacyPoints + LegacyK1,
                              0,
                              knLegacyPoints + LegacyK2,
                              knLegacyPoints + LegacyK2,
                              knLegacyExpGrowth,
                              knLegacyExpGrowth,
                              0,
                              knLegacyPoints + LegacyA,
                              knLegacyExpGrowth,
                              0,
                              0};
    ApplyLegacyLeafGroup(1, afValues, anCurves);
}

// Fills leaf group 2. fH scales flip and twist, and fG is the tumble frequency.
void CFan::ApplySecondLeafGroupPreset(bool bPalm, bool bFlowersOnly, bool bFern, float fLeafSize)
{
    float fH = 1.0f;
    float fG = 1.0f;
    // Palm is tested before fern, and both before flowers. A palm with flowers therefore tumbles
    // at 0.5 rather than 2, but still gets the flower ripple below.
    if (bPalm)
    {
        fH = 0.15f;
        fG = 0.5f;
    }
    else if (bFern)
    {
        fH = 0.05f;
        fG = 0.5f;
    }
    else if (bFlowersOnly)
    {
        fG = 2.0f;
    }
    // Without flowers the ripple style and distance are both 0. A palm's flip and twist come to 10
    // * 0.15 = 1.5, a fern's to 0.5. With flowers only, a leaf size of 2 gives a ripple distance
    // of 0.4.
    const float afValues[13] = {bFlowersOnly ? 1.0f : 0.0f, bFlowersOnly ? 0.2f * fLeafSize : 0.0f, 6, 1, 10 * fH, 10 * fH,
                                fG, 0.5f, 1, 5, 0.3f, 1, 0};
    const int anCurves[13] = {0,
                              knLegacyShape1,
                              knLegacyShape2,
                              0,
                              knLegacyPoints + LegacyA,
                              knLegacyPoints + LegacyA,
                              knLegacyPoints + LegacyK3,
                              knLegacyPoints + LegacyK4,
                              0,
                              knLegacyPoints + LegacyA,
                              knLegacyPoints + LegacyK5,
                              0,
                              0};
    ApplyLegacyLeafGroup(2, afValues, anCurves);
}
