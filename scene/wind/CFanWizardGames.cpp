/*
 * Turns the wizard answers into values for the "SDK" motion properties of the games wind mode.
 * ApplyGamesPreset takes one table row per model, has the host set up or report the branch level
 * lengths, and scales the row's factors by tree height and by those lengths. Shared and level 1
 * motion are written first, then WizardGamesLeaves writes the ripple, and palms and ferns finally
 * adjust that ripple and get their own level 2. Since later writes replace or double earlier ones,
 * the order of the steps matters.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "scene/wind/IWindGenerators.h"
#include "scene/wind/IWindHost.h"
#include "scene/wind/SWindWizardChoices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int knGamesPresetMax = 1;

// In these lists a slash separates the points, and a point is a position and a value, optionally
// followed by a bracket of three more numbers.
constexpr const char* kpszGamesBend = "0, 0 [1, 0; 0.2] / 1, 1 [1, 0; 0.2]";
constexpr const char* kpszGamesOscillation = "0, 0 [1, 0; 0.5] / 1, 1 [1, 0; 0.3]";
// The one curve in this group that falls, from 1 at the start to 0.75 at the end; the others climb
// to 1.
constexpr const char* kpszGamesSharedSpeed = "0, 1 / 1, 0.75";
constexpr const char* kpszGamesLevel1Speed = "0, 0.2 / 1, 1";
constexpr const char* kpszGamesLevel2Speed = "0, 0.4 / 1, 1";
constexpr const char* kpszGamesRipplePlanar = "0, 0 [1, 0; 0.125] / 1, 1 [1, 0; 0.5]";
constexpr const char* kpszGamesRippleDirectional = "0, 0.125 / 1, 1 [1, 0; 0.5]";
constexpr const char* kpszGamesRippleSpeed = "0, 0.33 / 1, 1 [1, 0; 0.5]";
constexpr const char* kpszGamesFrondRipple = "0, 0 [1, 0; 0.5] / 1, 1 [1, 0; 0.2]";
constexpr const char* kpszGamesFernBend = "0, 0 [1, 0; 0.75] / 1, 1 [1, 0; 0.2]";
constexpr const char* kpszGamesFernOscillation = "0, 0 [1, 0; 0.75] / 1, 1 [1, 0; 0.3]";

// One games preset; H is the tree height, T1 and T2 the level lengths times the tangents of the
// preset's angles, R1 the first level length.
struct SGamesPresetRow
{
    // Handed to the host's ApplyWindPreset, and so used only when the wizard sets the weights
    // itself.
    int m_nCurveStyle;
    // Degrees, for level 1 and level 2. They become tangents, so an angle turns a branch length
    // into a sideways distance.
    float m_afAngles[2];
    // Written to both the strength and the direction response time.
    float m_fResponse;
    float m_fSharedBend, m_fSharedOscillation; // times H
    float m_fSharedSpeed;
    float m_fStartHeight;
    float m_fBend1, m_fOscillation1; // times T1
    float m_fSpeed1, m_fTurbulence1, m_fFlexibility1, m_fIndependence1;
    float m_fStretch1;
    // Palm and fern angles have tangents above 1, so T1 is longer than the branch level itself;
    // these two rows take the limit from the plain length instead.
    bool m_bStretch1FromR1; // else from T1
    float m_fSpeed2;        // level 2 of the trees and the bush
};

// Shade, pine, ornamental, palm, bush, -, fern.
const SGamesPresetRow kaGamesPresetRows[7] = {
    {1, {30, 40}, 13, 0.25f, 0.25f, 0.5f, 0.02f, 0.5f, 1, 1, 0.8f, 0, 1, 1, false, 3},
    {1, {20, 30}, 11, 0.21f, 0.3f, 1, 0.075f, 0.5f, 1, 1, 0.8f, 0, 1, 1, false, 3},
    {1, {15, 22}, 10, 0.15f, 0.15f, 1, 0.075f, 0.35f, 1, 1.5f, 0.8f, 0, 1, 1, false, 4},
    {2, {53, 53}, 10, 0.2f, 0.15f, 3, 0, 0.5f, 1, 5, 1, 0.5f, 2, 1, true, 0},
    {1, {30, 45}, 9, 0.15f, 0.15f, 2, 0.075f, 0.35f, 1, 1.5f, 0.8f, 0, 1, 1, false, 4},
    {0, {0, 0}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, 0},
    {2, {54, 54}, 10, 0.2f, 0.15f, 3, 0, 1, 0.333f, 6, 1, 0.5f, 2, 0.5f, true, 0},
};

QString GamesKey(const char* pKey)
{
    return QString::fromLatin1(pKey);
}
} // namespace

void CFan::WizardGamesShadeTree(const SWindWizardChoices& choices)
{
    ApplyGamesPreset(SWindWizardChoices::ModelShadeTree, choices);
}

void CFan::WizardGamesPineTree(const SWindWizardChoices& choices)
{
    ApplyGamesPreset(SWindWizardChoices::ModelPineTree, choices);
}

void CFan::WizardGamesOrnamentalTree(const SWindWizardChoices& choices)
{
    ApplyGamesPreset(SWindWizardChoices::ModelOrnamentalTree, choices);
}

// The model given here picks the table row, but WizardGamesSetGeneratorWind reads
// choices.m_nModel, so the choices must name the palm as well to get its generator rules.
void CFan::WizardGamesPalmTree(const SWindWizardChoices& choices)
{
    ApplyGamesPreset(SWindWizardChoices::ModelPalmTree, choices);
}

void CFan::WizardGamesBush(const SWindWizardChoices& choices)
{
    ApplyGamesPreset(SWindWizardChoices::ModelBush, choices);
}

void CFan::WizardGamesFern(const SWindWizardChoices& choices)
{
    ApplyGamesPreset(SWindWizardChoices::ModelFern, choices);
}

void CFan::ApplyGamesPreset(int nModel, const SWindWizardChoices& choices)
{
    if (nModel == SWindWizardChoices::ModelGrass)
        return;
    // The index is not checked, so nModel must lie within the seven rows. The grass row is all
    // zeros and is never read because of the return above; it only keeps the fern in its place.
    const SGamesPresetRow& row = kaGamesPresetRows[nModel];
    const bool bFern = nModel == SWindWizardChoices::ModelFern;
    const bool bPalm = nModel == SWindWizardChoices::ModelPalmTree;

    // Starts as zeros, and only the host can fill it. Without a host both lengths stay 0, and the
    // level 1 bend, oscillation and stretch limit come out as 0.
    std::array<float, 4> afLengths{};
    if (choices.m_nWeights == SWindWizardChoices::WeightsSetForMe)
    {
        // The apply flags are set before the host applies its preset, so the preset works on
        // generators that already carry the new flags.
        WizardGamesSetGeneratorWind(choices);
        if (m_pHost != nullptr)
            m_pHost->ApplyWindPreset(row.m_nCurveStyle, afLengths);
    }
    else if (m_pHost != nullptr)
    {
        m_pHost->GetWindLevelLengths(afLengths);
    }
    float fHeight = 0.0f;
    float fScale = 1.0f;
    GetTreeHeightAndModelScale(fHeight, fScale);
    const float fLeaf = m_pHost != nullptr ? m_pHost->GetLargestLeafSize() : 0.0f;
    const float kfDegrees = 3.14159265358979f / 180.0f;
    // With a first level length of 10, a shade tree at 30 degrees gets 0.577 * 10 = 5.77, which
    // gives a level 1 bend of 0.5 * 5.77 = 2.89 and an oscillation of 5.77.
    const float fT1 = std::tan(row.m_afAngles[0] * kfDegrees) * afLengths[0];
    const float fT2 = std::tan(row.m_afAngles[1] * kfDegrees) * afLengths[1];

    // Ferns have shared motion switched off, although its values are still written further down.
    SetBoolValue(GamesKey("SDK Shared Motion:Enabled"), !bFern);
    for (const char* pSwitch : {"SDK Branch Motion:Level 1:Enabled", "SDK Branch Motion:Level 2:Enabled",
                                "SDK Ripple Motion:Enabled"})
        SetBoolValue(GamesKey(pSwitch), true);
    SetRealValue(GamesKey("SDK Shared Motion:Start height %"), 0.05f);
    SetRealValue(GamesKey("Settings:Strength response time"), row.m_fResponse);
    SetRealValue(GamesKey("Settings:Direction response time"), row.m_fResponse);

    // Shared motion grows with the tree: a shade tree 20 high bends by 0.25 * 20 = 5.
    SetValueFirst(GamesKey("SDK Shared Motion:Bend"), row.m_fSharedBend * fHeight, kpszGamesBend);
    SetValueFirst(GamesKey("SDK Shared Motion:Oscillation"), row.m_fSharedOscillation * fHeight, kpszGamesOscillation);
    SetValueFirst(GamesKey("SDK Shared Motion:Speed"), row.m_fSharedSpeed, kpszGamesSharedSpeed);
    SetValueAndPreset(GamesKey("SDK Shared Motion:Turbulence"), 1.0f, knGamesPresetMax);
    SetValueAndPreset(GamesKey("SDK Shared Motion:Flexibility"), 0.0f, knGamesPresetMax);
    // The row's value is the one that stays: 0.02 for a shade tree, 0 for palms and ferns.
    SetRealValue(GamesKey("SDK Shared Motion:Start height %"), row.m_fStartHeight);

    SetValueFirst(GamesKey("SDK Branch Motion:Level 1:Bend"), row.m_fBend1 * fT1, bFern ? kpszGamesFernBend : kpszGamesBend);
    SetValueFirst(GamesKey("SDK Branch Motion:Level 1:Oscillation"), row.m_fOscillation1 * fT1,
                  bFern ? kpszGamesFernOscillation : kpszGamesOscillation);
    SetValueFirst(GamesKey("SDK Branch Motion:Level 1:Speed"), row.m_fSpeed1, kpszGamesLevel1Speed);
    SetValueAndPreset(GamesKey("SDK Branch Motion:Level 1:Turbulence"), row.m_fTurbulence1, knGamesPresetMax);
    SetValueAndPreset(GamesKey("SDK Branch Motion:Level 1:Flexibility"), row.m_fFlexibility1, knGamesPresetMax);
    SetRealValue(GamesKey("SDK Branch Motion:Level 1:Independence"), row.m_fIndependence1);
    // With a first level length of 10, a palm is limited to 10, while its T1 would be 13.27; a
    // fern is limited to half the length, 5.
    SetRealValue(GamesKey("SDK Branch Motion:Level 1:Stretch limit"),
                 row.m_fStretch1 * (row.m_bStretch1FromR1 ? afLengths[0] : fT1));

    // Level 2: bend, oscillation, speed, turbulence, flexibility, independence, stretch limit.
    const auto level2 = [this](float fBend, float fOscillation, float fSpeed, float fTurbulence, float fFlexibility,
                               float fIndependence, float fStretch)
    {
        SetValueFirst(GamesKey("SDK Branch Motion:Level 2:Bend"), fBend, kpszGamesBend);
        SetValueFirst(GamesKey("SDK Branch Motion:Level 2:Oscillation"), fOscillation, kpszGamesOscillation);
        SetValueFirst(GamesKey("SDK Branch Motion:Level 2:Speed"), fSpeed, kpszGamesLevel2Speed);
        SetValueAndPreset(GamesKey("SDK Branch Motion:Level 2:Turbulence"), fTurbulence, knGamesPresetMax);
        SetValueAndPreset(GamesKey("SDK Branch Motion:Level 2:Flexibility"), fFlexibility, knGamesPresetMax);
        SetRealValue(GamesKey("SDK Branch Motion:Level 2:Independence"), fIndependence);
        SetRealValue(GamesKey("SDK Branch Motion:Level 2:Stretch limit"), fStretch);
    };
    // Trees and the bush take level 2 from T2 alone. With T2 = 3 the bend is 1.5, and both the
    // oscillation and the stretch limit are 3.
    if (!bPalm && !bFern)
        level2(0.5f * fT2, fT2, row.m_fSpeed2, 0.8f, 0.0f, 1.0f, fT2);

    // Has to run before the palm and fern part, which doubles the ripple values this call writes
    // and replaces its ripple flexibility and speed.
    WizardGamesLeaves(choices, afLengths);
    if (!bPalm && !bFern)
        return;

    // Palms and ferns: their second level is the fronds' or the leaves'.
    const bool bIndividual = choices.m_bIndividualLeaves;
    // Individual leaves sit on a real second branch level, so its length and angle set the motion.
    // Otherwise the largest leaf does: a size of 2 gives a bend of 1, an oscillation of 2 and a
    // stretch limit of 0.5.
    if (bIndividual)
        level2(0.5f * fT2, fT2, 8.0f, 1.0f, 0.5f, 3.0f, afLengths[1]);
    else
        level2(0.5f * fLeaf, fLeaf, 8.0f, 1.0f, 1.0f, 2.0f, 0.25f * fLeaf);
    for (const char* pKey : {"SDK Ripple Motion:Planar", "SDK Ripple Motion:Directional"})
    {
        CSplineProperty* pCurve = FindCurve(GamesKey(pKey));
        // A palm with individual leaves keeps the plain leaf ripple; a palm with fronds and a fern
        // in either form get it doubled.
        if (pCurve == nullptr || (bIndividual && bPalm))
            continue;
        // Relative to the value just written: a ripple of 0.16 becomes 0.32. Running this loop
        // twice without WizardGamesLeaves in between would double it again.
        SetCurveValue(pCurve, 2.0f * pCurve->GetBaseValue());
        if (bFern)
            SetCurvePoints(pCurve, kpszGamesFrondRipple);
    }
    // Replaces the flexibility of 0 from WizardGamesLeaves; only the palm with individual leaves
    // keeps that 0.
    if (bFern || !bIndividual)
        SetCurveValue(FindCurve(GamesKey("SDK Ripple Motion:Flexibility")), 1.0f);
    // Overrides the 5 or 10 that the leaf description chose.
    if (bFern)
        SetCurveValue(FindCurve(GamesKey("SDK Ripple Motion:Speed")), 8.0f);
}

// Decides for each generator with wind levels whether wind applies to it, from its place in the
// hierarchy. Flags are written when false too, so a second run with other answers clears what the
// first one set.
void CFan::WizardGamesSetGeneratorWind(const SWindWizardChoices& choices)
{
    if (m_pHost != nullptr)
        m_pHost->RefreshWind();
    IWindGenerators* pGenerators = m_pHost != nullptr ? m_pHost->GetWindGenerators() : nullptr;
    if (pGenerators == nullptr)
        return;
    const bool bPalm = choices.m_nModel == SWindWizardChoices::ModelPalmTree;
    const bool bIndividual = choices.m_bIndividualLeaves;
    std::vector<int> anRelatives;
    for (int g = 0; g < pGenerators->GetGeneratorCount(); ++g)
    {
        if (pGenerators->TemplateAnswers(g, IWindGenerators::QueryHasWindLevels))
        {
            pGenerators->GetAncestorGenerators(g, anRelatives);
            // Number of ancestors that have wind levels, 0 for a trunk. It must be counted before
            // the child query below, which reuses the same vector.
            const auto j = std::count_if(anRelatives.begin(), anRelatives.end(), [pGenerators](int a)
                                         { return pGenerators->TemplateAnswers(a, IWindGenerators::QueryHasWindLevels); });
            pGenerators->GetChildGenerators(g, anRelatives);
            const auto k = std::count_if(anRelatives.begin(), anRelatives.end(), [pGenerators](int c)
                                         { return pGenerators->TemplateAnswers(c, IWindGenerators::QueryLeafNode) ||
                                                  pGenerators->TemplateAnswers(c, IWindGenerators::QueryFrond); });
            // A trunk (j = 0) stays off and anything growing from it (j >= 1) is on. Without such
            // an ancestor, a generator that carries leaves or fronds still counts if it lies above
            // level 1, or, on a palm, if the leaves are individual.
            const bool bApply = bPalm ? (j >= 1 || (bIndividual && k >= 1))
                                      : (j >= 1 || (k >= 1 && pGenerators->GetGeneratorLevel(g) > 1));
            pGenerators->SetWindApply(g, bApply);
        }
        // Palm fronds made as one piece move along their rib; in the other cases the setting is
        // cleared explicitly.
        if (pGenerators->TemplateAnswers(g, IWindGenerators::QueryFrond))
            pGenerators->SetRibBranchWind(g, bPalm && !bIndividual);
    }
    // m_pHost cannot be null here, because pGenerators came from it.
    m_pHost->RecomputeForWind();
}

// Sets the wind of the answered leaf generators and of the fronds, then writes the ripple
// properties that leaves and fronds share.
void CFan::WizardGamesLeaves(const SWindWizardChoices& choices, const std::array<float, 4>& afLevelLengths)
{
    SetBoolValue(GamesKey("SDK Ripple Motion:Enabled"), true);
    IWindGenerators* pGenerators = m_pHost != nullptr ? m_pHost->GetWindGenerators() : nullptr;
    std::vector<int> anParents;
    for (int g = 0; pGenerators != nullptr && g < pGenerators->GetGeneratorCount(); ++g)
    {
        if (!pGenerators->TemplateAnswers(g, IWindGenerators::QueryWizardLeaf))
            continue;
        const int nKind = choices.FindKind(g);
        // Generators without an answer in the wizard keep their settings.
        if (nKind < 0)
            continue;
        const bool bStill = nKind == SWindWizardChoices::KindFruit || nKind == SWindWizardChoices::KindStationary;
        pGenerators->ApplyWindSettings(g, bStill ? 3.0f : 0.0f, 1.0f);
        // Fruit and stationary parts share the settings above; only stationary parts also lose
        // their wind weight.
        if (nKind == SWindWizardChoices::KindStationary)
            SetCurveValue(pGenerators->GetWindWeight(g), 0.0f);
    }
    for (int g = 0; pGenerators != nullptr && g < pGenerators->GetGeneratorCount(); ++g)
    {
        if (!pGenerators->TemplateAnswers(g, IWindGenerators::QueryFrond))
            continue;
        pGenerators->GetParentGenerators(g, anParents);
        // Only the first parent is asked for skin. A frond generator without parents is left
        // alone.
        if (!anParents.empty())
            pGenerators->ApplyFrondWindSettings(g, pGenerators->TemplateAnswers(anParents[0], IWindGenerators::QueryHasSkin),
                                                choices.m_nLeafDescription == SWindWizardChoices::LeavesWideFlatFronds);
    }

    const int nDescription = choices.m_nLeafDescription;
    // An unknown leaf description leaves the ripple values as they are, but the generator settings
    // above have already been applied.
    if (nDescription < 0 || nDescription > SWindWizardChoices::LeavesLongNarrow)
        return;
    const float fLeaf = m_pHost != nullptr ? m_pHost->GetLargestLeafSize() : 0.0f;
    const float fR1 = afLevelLengths[0];
    // Leaves that are large against the first branch level ripple less, since the ratio works out
    // as 1 - 0.8 * leaf / R1. A leaf of 1 on a length of 4 gives 0.8, and so a ripple of 1 * 0.2 *
    // 0.8 = 0.16. From 1.25 times the length on the factor is 0, and a length of 0 skips the
    // division and gives 1.
    const float fFactor = fR1 <= 0.0f ? 1.0f : std::clamp(0.2f + 0.8f * (1.0f - fLeaf / fR1), 0.0f, 1.0f);
    const float fRipple = fLeaf * 0.2f * fFactor;
    // Large leaves and wide fronds ripple slower and more together.
    const bool bSlow = nDescription == SWindWizardChoices::LeavesLargeFloppy ||
                       nDescription == SWindWizardChoices::LeavesWideFlatFronds;
    SetValueFirst(GamesKey("SDK Ripple Motion:Planar"), fRipple, kpszGamesRipplePlanar);
    SetValueFirst(GamesKey("SDK Ripple Motion:Directional"), fRipple, kpszGamesRippleDirectional);
    SetValueFirst(GamesKey("SDK Ripple Motion:Speed"), bSlow ? 5.0f : 10.0f, kpszGamesRippleSpeed);
    SetValueAndPreset(GamesKey("SDK Ripple Motion:Flexibility"), 0.0f, knGamesPresetMax);
    SetRealValue(GamesKey("SDK Ripple Motion:Independence"), bSlow ? 1.0f : 3.0f);
    SetRealValue(GamesKey("SDK Ripple Motion:Shimmer"), 0.5f);
}
