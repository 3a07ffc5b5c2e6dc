/*
 * Configures the VFX wind properties, and the wind settings of the model's generators, from fixed
 * tables with one set of entries per plant model. Seven thin entry methods each hand a model
 * number to ApplyVfxPreset, which optionally sets generator weights, then writes response times,
 * branch, frond and leaf motion, gust and style, and ends with a recompute. Curves travel as text
 * from the tables to the property setters, under keys built from a group name and a curve name.
 * The generators are reached through m_pHost; when it or its generator list is null, the property
 * writes still happen and the generator steps are skipped.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "scene/wind/IWindGenerators.h"
#include "scene/wind/IWindHost.h"
#include "scene/wind/SWindWizardChoices.h"

#include <algorithm>
#include <vector>

namespace
{
// Preset number used in two places: for frond curves that have no table entry, and for the weight
// curve of generators that get wind.
constexpr int knVfxPresetLinearGrowth = 4;

// Per block (shared, levels 1 to 4): Bend, Frequency, Turbulence, Twist (shared) or Flexibility.
const char* const kaapszVfxShade[5][4] = {
    {"0, 0 [0.9999, 0.0157; 0.2803] / 1, 0.0751 [0.9998, 0.0206; 0.4289]", "0, 0 [1, 0; 0.05] / 1, 0.187 [1, 0; 0.05]",
     "0, 0 [1, 0.0088; 0.4988] / 1, 0.1942 [0.9996, 0.0283; 0.4669]", "0, 0 / 1, 0.2709"},
    {"0, 0 [0.9999, 0.0103; 0.4289] / 1, 0.0663 [1, 0; 0.4959]",
     "0, 0 [0.9986, 0.0523; 0.2514] / 1, 0.1672 [0.9998, 0.0178; 0.4931]",
     "0, 0 [0.9986, 0.052; 0.1697] / 1, 0.0988 [0.9997, 0.0264; 0.5018]", "0, 0 / 1, 0.2653"},
    {"0, 0 / 1, 0.203 [1, 0; 0.4959]", "0, 0 [0.9992, 0.0395; 0.3329] / 1, 0.273 [0.9998, 0.0178; 0.4931]",
     "0, 0 [0.9986, 0.052; 0.1697] / 1, 0.2927 [0.9978, 0.066; 0.4677]", "0, 0 / 1, 0.3527"},
    {"0, 0 [0.9996, 0.0267; 0.4961] / 1, 0.2559 [1, 0; 0.4959]", "0, 0.1147 / 1, 0.4892",
     "0, 0 [1, 0.0099; 0.4435] / 1, 0.5996 [1, 0.008; 0.5513]", "0, 0 / 1, 0.3703"},
    {"0, 0 [0.9996, 0.0267; 0.4961] / 1, 0.6615 [1, 0; 0.4959]", "0, 0.1852 / 1, 0.8147",
     "0, 0 [1, 0; 0.3065] / 1, 0.5996 [1, 0.008; 0.5513]", "0, 0 / 1, 0.3968"},
};

const char* const kaapszVfxPine[5][4] = {
    {"0, 0 [0.9999, 0.0157; 0.2803] / 1, 0.15 [0.9998, 0.0206; 0.4289]", "0, 0 / 1, 0.187",
     "0, 0 [1, 0.0088; 0.4988] / 1, 0.1237 [0.9996, 0.0283; 0.4669]", "0, 0 / 1, 0.2709"},
    {"0, 0 [0.9999, 0.0103; 0.4289] / 1, 0.0663 [1, 0; 0.4959]",
     "0, 0 [0.9986, 0.0523; 0.2514] / 1, 0.2466 [0.9998, 0.0178; 0.4931]",
     "0, 0 [0.9986, 0.052; 0.1697] / 1, 0.1958 [0.9997, 0.0264; 0.5018]", "0, 0 / 1, 0.2653"},
    {"0, 0 / 1, 0.203 [1, 0; 0.4959]", "0, 0 [0.9986, 0.0523; 0.2514] / 1, 0.3612 [0.9998, 0.0178; 0.4931]",
     "0, 0 [0.9986, 0.052; 0.1697] / 1, 0.2927 [0.9978, 0.066; 0.4677]", "0, 0 / 1, 0.3527"},
    {"0, 0 [0.9996, 0.0267; 0.4961] / 1, 0.2559 [1, 0; 0.4959]", "0, 0.1629 / 1, 0.4323",
     "0, 0 [1, 0; 0.1928] / 1, 0.3042 [1, 0.008; 0.5513]", "0, 0 / 1, 0.3703"},
    {"0, 0 [0.9996, 0.0267; 0.4961] / 1, 0.6615 [1, 0; 0.4959]", "0, 0.1852 / 1, 0.6089",
     "0, 0 [1, 0; 0.1928] / 1, 0.5996 [1, 0.008; 0.5513]", "0, 0 / 1, 0.3968"},
};

// Levels 1 to 4 have a flat zero Flexibility curve; only the shared block's fourth curve, Twist,
// rises.
const char* const kaapszVfxBush[5][4] = {
    {"0, 0 / 1, 0.1721", "0, 0 / 1, 0.143", "0, 0 [1, 0.0088; 0.4988] / 1, 0.1589", "0, 0 / 1, 0.3855"},
    {"0, 0 / 1, 0.1279", "0, 0.1306 / 1, 0.2928 [0.7999, -0.6002; 0.4159]",
     "0, 0 [1, 0; 0.5017] / 1, 0.4074 [0.9993, 0.0367; 0.12]", "0, 0 / 1, 0"},
    {"0, 0 / 1, 0.0882", "0, 0.1334 / 1, 0.3989",
     "0, 0 [1, 0; 0.5017] / 0.6661, 0.4004 [1, 0; 0.152] / 1, 0.2707 [0.9993, 0.0367; 0.12]", "0, 0 / 1, 0"},
    {"0, 0.0534 / 1, 0.422 [1, 0; 0.4959]", "0, 0.2636 / 1, 0.59",
     "0, 0 [1, 0; 0.5046] / 1, 0.738 [0.9995, -0.0315; 0.4203]", "0, 0 / 1, 0"},
    {"0, 0.0534 / 1, 0.4614 [1, 0; 0.4959]", "0, 0.2816 / 1, 0.6527",
     "0, 0 [1, 0; 0.5046] / 1, 0.738 [0.9995, -0.0315; 0.4203]", "0, 0 / 1, 0"},
};

// A whole table row, used as block 0 of both the grass and the fern table, so an edit here changes
// both models.
#define VFX_GRASS_SHARED                                                                                              \
    {"0, 0 [1, 0; 0.45] / 1, 0.3544 [1, 0; 0.45]", "0, 0.25 [1, 0; 0.25] / 1, 1 [1, 0; 0.5]",                         \
     "0, 0 [1, 0; 0.45] / 1, 0.2609 [1, 0; 0.45]", "0, 0 [1, 0; 0.5] / 1, 1 [0.2425, 0.9701; 0.75]"}
// The row for levels 2 to 4 of both grass and fern. The two tables therefore differ only at level
// 1, and there only in Frequency and Turbulence.
#define VFX_GRASS_UPPER                                                                                               \
    {"0, 0.25 [1, 0; 0.25] / 1, 1 [1, 0; 0.5]", "0, 0.5 [1, 0; 0.25] / 1, 1 [1, 0; 0.5]",                             \
     "0, 0 [1, 0; 0.25] / 0.5, 1 [1, 0; 0.25] / 1, 0.75 [1, 0; 0.25]", "0, 1 / 1, 1"}

const char* const kaapszVfxGrass[5][4] = {
    VFX_GRASS_SHARED,
    {"0, 0 [1, 0; 0.45] / 1, 0.8393 [1, 0; 0.45]", "0, 0.3629 [1, 0; 0.25] / 1, 0.7965 [1, 0; 0.5]",
     "0, 0.0088 [1, 0; 0.3305] / 0.5321, 0.5428 [0.9999, -0.0163; 0.2686] / 1, 0.3198 [1, 0; 0.2227]", "0, 1 / 1, 1"},
    VFX_GRASS_UPPER,
    VFX_GRASS_UPPER,
    VFX_GRASS_UPPER,
};

const char* const kaapszVfxFern[5][4] = {
    VFX_GRASS_SHARED,
    {"0, 0 [1, 0; 0.45] / 1, 0.8393 [1, 0; 0.45]", "0, 0.3629 [1, 0; 0.25] / 1, 0.8929 [1, 0; 0.5]",
     "0, 0 [1, 0; 0.45] / 1, 0.5263 [1, 0; 0.45]", "0, 1 / 1, 1"},
    VFX_GRASS_UPPER,
    VFX_GRASS_UPPER,
    VFX_GRASS_UPPER,
};
#undef VFX_GRASS_SHARED
#undef VFX_GRASS_UPPER

// The palm has no five-row table because its levels are not fixed: ApplyVfxPreset picks one of the
// two level rows below for each level, depending on where the model's fronds grow.
const char* const kapszVfxPalmShared[4] = {
    "0, 0 [0.9999, 0.0157; 0.2803] / 1, 0.269 [0.9998, 0.0206; 0.4289]",
    "0, 0 / 1, 0.5926 [0.9992, 0.0408; 0.3242]",
    "0, 0 [1, 0.0088; 0.4988] / 1, 0.0663 [0.9996, 0.0283; 0.4669]",
    "0, 0 / 1, 0.2929",
};
const char* const kapszVfxPalmStandardLevel[4] = {
    "0, 0 [0.9999, 0.0103; 0.4289] / 1, 0.4278 [1, 0; 0.4959]",
    "0, 0.1146 [0.9986, 0.0523; 0.2514] / 1, 0.4582 [0.9998, 0.0178; 0.493]",
    "0, 0 [0.9986, 0.052; 0.1697] / 1, 0.5969 [0.9997, 0.0264; 0.5018]",
    "0, 0 / 1, 1.3366 [0.9978, 0.0667; 0.3305]",
};
// Used for a level that carries fronds. Its Bend and Flexibility end much higher than in the
// standard row, for example 0.979 against 0.4278 for Bend.
const char* const kapszVfxPalmFrondLevel[4] = {
    "0, 0 / 1, 0.979 [1, 0; 0.4959]",
    "0, 0.216 [0.9989, 0.0459; 0.1901] / 1, 0.9344 [0.9998, 0.0178; 0.493]",
    "0, 0 [0.9996, 0.0268; 0.3299] / 1, 1.0198 [0.9978, 0.066; 0.4677]",
    "0, 0 / 1, 2.3742 [1, -0.0067; 0.6533]",
};

// Frond group 1: Bend, Turbulence:Frequency, Turbulence:Amount; null for the plain reset.
const char* const kaapszVfxFrond[7][3] = {
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {"0, 0 [1, 0; 0.45] / 1, 0.7418 [1, 0; 0.45]", "0, 0.2204 [1, 0; 0.45] / 1, 0.6215 [1, 0; 0.45]",
     "0, 0 [1, 0; 0.2431] / 1, 0.5815 [1, 0; 0.45]"},
    {nullptr, nullptr, nullptr},
    {"0, 0 / 1, 0.0071 [1, 0; 0.5]", "0, 0.2611 [1, 0; 0.25] / 1, 0.5798 [1, 0; 0.5]", "0, 0 / 1, 0.2365 [1, 0; 0.5]"},
    {"0, 0 [1, 0; 0.45] / 1, 0.2228 [1, 0; 0.45]", "0, 0.2028 [1, 0; 0.45] / 1, 0.6166 [1, 0; 0.45]",
     "0, 0 [1, 0; 0.45] / 1, 0.1831 [1, 0; 0.45]"},
};

// Values by preset: response times, shared start, level independences, frond independence and ripple.
struct SVfxPresetValues
{
    // Written to both the strength and the direction response time.
    float m_fResponse;
    float m_fStart;
    // Entry 0 is for level 1, so level n reads entry n - 1. The palm branch does not read these
    // and writes 3.5 to each level itself.
    float m_afIndependence[4];
    // When true, the shared block and levels 2 to 4 are disabled, which leaves level 1 as the only
    // block not switched off.
    bool m_bDisableUpper;
    float m_fFrondIndependence;
    float m_fFrondRipple;
};

// Indexed directly by the model number without a range check, as is kaapszVfxFrond. A new model
// needs a row in both tables, at the position of its enumerator.
const SVfxPresetValues kaVfxPresetValues[7] = {
    {14, 0.4f, {2, 2, 2.5f, 3}, false, 0, 0},   {14, 0.1f, {2, 2, 2.5f, 3}, false, 0, 0},
    {11, 0.0f, {2, 1.5f, 3, 4}, false, 0, 0},    {10, 0.05f, {3.5f, 3.5f, 3.5f, 3.5f}, false, 1, 0},
    {10, 0.0f, {1.5f, 2, 2.5f, 4}, false, 0, 0}, {10, 0.15f, {0.5f, 2, 3, 4}, true, 1, 1},
    {10, 0.15f, {0.5f, 2, 3, 4}, true, 1, 0},
};

// Leaf group 1 by leaf description 0 to 2: Bend, Turbulence:Frequency, Turbulence:Amount,
// Flutter:Frequency, Flutter:Amount; then Turbulence:Independence.
struct SVfxLeafRow
{
    // The order must match kapszVfxLeafNames, because the curve and its key are paired by index.
    const char* m_apszCurves[5];
    float m_fIndependence;
};

// Rows 0 and 1 share Bend and Turbulence:Frequency and differ in Turbulence:Amount and the two
// Flutter curves. Row 2 has its own five curves and the higher independence of 5.
const SVfxLeafRow kaVfxLeafGroup1[3] = {
    {{"0, 0 [1, 0.0084; 0.528] / 1, 0.6787 [0.9997, 0.0239; 0.7438]",
      "0, 0.0273 [0.9994, 0.0341; 0.2571] / 1, 0.2131 [0.9997, 0.0248; 0.3532]",
      "0, 0 [1, 0; 0.45] / 1, 0.9161 [1, 0; 0.6387]", "0, 0.0886 [1, 0; 0.05] / 1, 0.7474 [0.9999, 0.0125; 0.3502]",
      "0, 0 [1, 0; 0.1287] / 1, 0.2248 [0.9998, 0.0187; 0.7088]"},
     3},
    {{"0, 0 [1, 0.0084; 0.528] / 1, 0.6787 [0.9997, 0.0239; 0.7438]",
      "0, 0.0273 [0.9994, 0.0341; 0.2571] / 1, 0.2131 [0.9997, 0.0248; 0.3532]",
      "0, 0 [1, 0; 0.45] / 1, 0.7221 [1, 0; 0.6387]", "0, 0.1456 [1, 0; 0.05] / 1, 0.5372 [0.9999, 0.0125; 0.3502]",
      "0, 0 [0.9996, 0.029; 0.1521] / 1, 0.141 [0.9998, 0.0187; 0.7088]"},
     3},
    {{"0, 0 [0.9998, 0.0209; 0.4232] / 1, 0.5288 [0.9997, 0.0239; 0.7438]",
      "0, 0.0273 [0.9994, 0.0341; 0.2571] / 1, 0.1824 [0.9997, 0.0248; 0.3532]",
      "0, 0 [0.9999, 0.0166; 0.2657] / 0.5554, 0.3447 [0.9997, 0.0236; 0.187] / 1, 0.2618 [0.9992, 0.0412; 0.3213]",
      "0, 0.1237 [1, 0; 0.0937] / 1, 0.5503 [0.9999, 0.0125; 0.3502]",
      "0, 0 [0.999, 0.045; 0.1959] / 1, 0.1234 [0.9998, 0.0187; 0.7088]"},
     5},
};

// This and the next two curves are shared by the general group 2 row and by the fruit and flower
// overrides, so changing one alters all the rows that name it.
constexpr const char* kpszVfxRise = "0, 0 / 1, 1 [1, 0; 0.5]";
constexpr const char* kpszVfxHalfRise = "0, 0.5 [1, 0; 0.25] / 1, 1 [1, 0; 0.5]";
constexpr const char* kpszVfxSwell = "0, 0 [1, 0; 0.05] / 0.5, 1 [1, 0; 0.25] / 1, 0.75 [1, 0; 0.25]";

const SVfxLeafRow kVfxLeafGroup2 = {{"0, 1 / 1, 1", kpszVfxHalfRise, kpszVfxRise, kpszVfxHalfRise, kpszVfxSwell}, 2};

// Leaf group 2 for fruit and for flowers: base values of the five curves, then independence.
struct SVfxGroup2Override
{
    // Each value goes with the curve of the same index. Fruit, for example, gets 3 for
    // Turbulence:Frequency where flowers get 0.75. Independence is not stored here;
    // WizardVfxLeaves writes 2 for both.
    float m_afValues[5];
    const char* m_apszCurves[5];
};
const SVfxGroup2Override kVfxFruit = {{0.1f, 3, 1, 0, 0},
                                      {kpszVfxRise, kpszVfxRise, kpszVfxRise, kpszVfxHalfRise, kpszVfxSwell}};
const SVfxGroup2Override kVfxFlowers = {{0.1f, 0.75f, 1, 1, 0.5f},
                                        {kpszVfxRise, kpszVfxHalfRise, kpszVfxRise, kpszVfxHalfRise, kpszVfxSwell}};

const char* const kapszVfxLeafNames[5] = {"Bend", "Turbulence:Frequency", "Turbulence:Amount", "Flutter:Frequency",
                                          "Flutter:Amount"};

// The result ends in a colon so that a property name can be appended directly: block 0 gives "VFX
// Branch Motion:Shared:" and block 2 gives "VFX Branch Motion:Level 2:".
QString VfxBlockPrefix(int nBlock)
{
    return nBlock == 0 ? QStringLiteral("VFX Branch Motion:Shared:")
                       : QString::fromLatin1("VFX Branch Motion:Level %1:").arg(nBlock);
}

// Expects nCurve from 0 to 3. Curve 3 depends on the block: (0, 3) ends in "Shared:Twist", while
// (2, 3) ends in "Level 2:Flexibility".
QString VfxBlockCurveKey(int nBlock, int nCurve)
{
    static const char* const kapszNames[4] = {"Bend", "Frequency", "Turbulence", "Flexibility"};
    return VfxBlockPrefix(nBlock) + QLatin1String(nBlock == 0 && nCurve == 3 ? "Twist" : kapszNames[nCurve]);
}
} // namespace

void CFan::WizardVfxShadeTree(const SWindWizardChoices& choices)
{
    ApplyVfxPreset(SWindWizardChoices::ModelShadeTree, choices);
}

void CFan::WizardVfxPineTree(const SWindWizardChoices& choices)
{
    ApplyVfxPreset(SWindWizardChoices::ModelPineTree, choices);
}

void CFan::WizardVfxOrnamentalTree(const SWindWizardChoices& choices)
{
    ApplyVfxPreset(SWindWizardChoices::ModelOrnamentalTree, choices);
}

void CFan::WizardVfxPalmTree(const SWindWizardChoices& choices)
{
    ApplyVfxPreset(SWindWizardChoices::ModelPalmTree, choices);
}

void CFan::WizardVfxBush(const SWindWizardChoices& choices)
{
    ApplyVfxPreset(SWindWizardChoices::ModelBush, choices);
}

void CFan::WizardVfxGrass(const SWindWizardChoices& choices)
{
    ApplyVfxPreset(SWindWizardChoices::ModelGrass, choices);
}

void CFan::WizardVfxFern(const SWindWizardChoices& choices)
{
    ApplyVfxPreset(SWindWizardChoices::ModelFern, choices);
}

// nModel selects the tables, but WizardSetGeneratorWindWeights reads choices.m_nModel instead, so
// callers need both to name the same model for the weights to fit the curves.
void CFan::ApplyVfxPreset(int nModel, const SWindWizardChoices& choices)
{
    const SVfxPresetValues& values = kaVfxPresetValues[nModel];
    // With any other weight choice the generators keep their branch weights here, though
    // WizardVfxLeaves below still changes leaf and frond generators.
    if (choices.m_nWeights == SWindWizardChoices::WeightsSetForMe)
        WizardSetGeneratorWindWeights(choices);
    SetRealValue(QStringLiteral("Settings:Strength response time"), values.m_fResponse);
    SetRealValue(QStringLiteral("Settings:Direction response time"), values.m_fResponse);

    // Returns four curve strings for a block. Only nModel is captured, so
    // GetVfxDefaultBranchCurves must be callable without an object.
    const auto blockCurves = [nModel](int nBlock) -> const char* const*
    {
        switch (nModel)
        {
        case SWindWizardChoices::ModelShadeTree:
            return kaapszVfxShade[nBlock];
        case SWindWizardChoices::ModelPineTree:
            return kaapszVfxPine[nBlock];
        case SWindWizardChoices::ModelBush:
            return kaapszVfxBush[nBlock];
        case SWindWizardChoices::ModelGrass:
            return kaapszVfxGrass[nBlock];
        case SWindWizardChoices::ModelFern:
            return kaapszVfxFern[nBlock];
        case SWindWizardChoices::ModelPalmTree:
            return nBlock == 0 ? kapszVfxPalmShared : kapszVfxPalmStandardLevel;
        // Of the seven models the wizard methods pass in, only the ornamental tree ends up here.
        default:
            return GetVfxDefaultBranchCurves(nBlock);
        }
    };
    for (int i = 0; i < 4; ++i)
        SetCurveFirst(VfxBlockCurveKey(0, i), blockCurves(0)[i], 1.0f);
    SetRealValue(QStringLiteral("VFX Branch Motion:Shared:Start"), values.m_fStart);

    if (nModel == SWindWizardChoices::ModelPalmTree)
    {
        // Levels that carry fronds sway like fronds.
        bool abFrondLevel[5] = {false, false, false, false, false};
        IWindGenerators* pGenerators = m_pHost != nullptr ? m_pHost->GetWindGenerators() : nullptr;
        std::vector<SWindNodeMeasure> aNodes;
        for (int g = 0; pGenerators != nullptr && g < pGenerators->GetGeneratorCount(); ++g)
        {
            // The check uses the type key, not a template query, so only generators whose key is
            // exactly "Frond" can mark a level.
            if (pGenerators->GetGeneratorTypeKey(g) != QLatin1String("Frond"))
                continue;
            pGenerators->GetNodeMeasures(g, aNodes);
            if (aNodes.empty())
                continue;
            // Only the highest attachment level of a generator counts. Nodes attached at -1, 1 and
            // 2 give level 2, and level 1 stays standard unless another frond generator marks it.
            // Starting at 0 turns "none" into a level that is never marked.
            int nLevel = 0;
            for (const SWindNodeMeasure& node : aNodes)
                nLevel = std::max(nLevel, std::max(node.m_nAttachmentLevel, 0));
            // Keeps the index inside the five flags. Fronds on level 0 or above level 4 have no
            // level block to change.
            if (nLevel >= 1 && nLevel <= 4)
                abFrondLevel[nLevel] = true;
        }
        for (int nLevel = 1; nLevel <= 4; ++nLevel)
        {
            const char* const* apszCurves = abFrondLevel[nLevel] ? kapszVfxPalmFrondLevel : kapszVfxPalmStandardLevel;
            for (int i = 0; i < 4; ++i)
                SetCurveFirst(VfxBlockCurveKey(nLevel, i), apszCurves[i], 1.0f);
            SetRealValue(VfxBlockPrefix(nLevel) + QStringLiteral("Independence"), 3.5f);
            // Level 1 is left out on purpose of the condition: with wide flat fronds, only levels
            // 2 to 4 get their Chaos set to zero.
            if (choices.m_nLeafDescription == SWindWizardChoices::LeavesWideFlatFronds && nLevel >= 2)
                SetRealValue(VfxBlockPrefix(nLevel) + QStringLiteral("Chaos"), 0.0f);
        }
    }
    else
    {
        for (int nLevel = 1; nLevel <= 4; ++nLevel)
        {
            for (int i = 0; i < 4; ++i)
                SetCurveFirst(VfxBlockCurveKey(nLevel, i), blockCurves(nLevel)[i], 1.0f);
            SetRealValue(VfxBlockPrefix(nLevel) + QStringLiteral("Independence"),
                         values.m_afIndependence[nLevel - 1]);
        }
    }
    // The curves and independences of these blocks have already been written above; only the
    // Disable flag is added.
    if (values.m_bDisableUpper)
    {
        for (int nBlock : {0, 2, 3, 4})
            SetBoolValue(VfxBlockPrefix(nBlock) + QStringLiteral("Disable"), true);
    }

    const QString strFrond = QStringLiteral("VFX Frond Motion:Group 1:");
    const char* const apszFrondNames[3] = {"Bend", "Turbulence:Frequency", "Turbulence:Amount"};
    for (int i = 0; i < 3; ++i)
    {
        const QString strKey = strFrond + QLatin1String(apszFrondNames[i]);
        // The three entries of a row are either all present or all null. A null row resets the
        // frond curves to value 0 with the linear growth preset, so a former model's frond motion
        // does not carry over.
        if (kaapszVfxFrond[nModel][i] != nullptr)
            SetCurveFirst(strKey, kaapszVfxFrond[nModel][i], 1.0f);
        else
            SetValueAndPreset(strKey, 0.0f, knVfxPresetLinearGrowth);
    }
    SetRealValue(strFrond + QStringLiteral("Turbulence:Independence"), values.m_fFrondIndependence);
    SetRealValue(strFrond + QStringLiteral("Turbulence:Ripple"), values.m_fFrondRipple);

    WizardVfxLeaves(choices);
    ApplyGustPreset(choices.m_nConditions);
    ApplyStylePreset();
    // Runs last so that the recompute sees the weights, curves and generator settings written
    // above.
    if (m_pHost != nullptr)
        m_pHost->RecomputeForWind();
}

// Decides for each generator with wind levels whether wind applies, and gives those that get it a
// linear growth weight of value 1. A generator that is turned down has only its apply flag
// cleared; its weight curve is not touched.
void CFan::WizardSetGeneratorWindWeights(const SWindWizardChoices& choices)
{
    // Wind data are derived again first, because the template queries and node measures below are
    // read from the generators.
    if (m_pHost != nullptr)
        m_pHost->RefreshWind();
    IWindGenerators* pGenerators = m_pHost != nullptr ? m_pHost->GetWindGenerators() : nullptr;
    if (pGenerators == nullptr)
        return;
    const bool bFern = choices.m_nModel == SWindWizardChoices::ModelFern;
    const bool bLowestGetsWind = bFern || choices.m_nModel == SWindWizardChoices::ModelGrass;
    std::vector<int> anAncestors;
    std::vector<SWindNodeMeasure> aNodes;
    for (int g = 0; g < pGenerators->GetGeneratorCount(); ++g)
    {
        if (!pGenerators->TemplateAnswers(g, IWindGenerators::QueryHasWindLevels))
            continue;
        pGenerators->GetAncestorGenerators(g, anAncestors);
        // A generator is lowest when none of its ancestors has wind levels, which includes one
        // with no ancestors at all. Lowest generators get wind only for grass and fern; for other
        // models they stay still.
        const bool bLowest = std::none_of(anAncestors.begin(), anAncestors.end(), [pGenerators](int a)
                                          { return pGenerators->TemplateAnswers(a, IWindGenerators::QueryHasWindLevels); });
        bool bApply = bLowestGetsWind;
        if (!bLowest)
        {
            pGenerators->GetNodeMeasures(g, aNodes);
            // One long enough node is sufficient for the whole generator. Below a parent of length
            // 10, a node of 1.6 passes the limit of 1.5 and a node of 1.4 does not. A generator
            // without nodes gets no wind.
            bApply = std::any_of(aNodes.begin(), aNodes.end(), [](const SWindNodeMeasure& node)
                                 { return node.m_fLength > 0.15f * node.m_fParentLength; });
            // Except for ferns, a single node whose box reaches below z = 0 turns wind off for the
            // whole generator, whatever the length test said.
            if (!bFern && std::any_of(aNodes.begin(), aNodes.end(),
                                      [](const SWindNodeMeasure& node) { return node.m_box.m_vecMin.z < 0.0f; }))
                bApply = false;
        }
        pGenerators->SetWindApply(g, bApply);
        if (bApply)
        {
            CSplineProperty* pWeight = pGenerators->GetWindWeight(g);
            SetCurvePreset(pWeight, knVfxPresetLinearGrowth);
            SetCurveValue(pWeight, 1.0f);
        }
    }
}

// Works in three passes: settings for each leaf generator by its chosen kind, then the two leaf
// motion groups, then the frond generators. The first pass also finds out whether fruit or flowers
// are present, which the second needs.
void CFan::WizardVfxLeaves(const SWindWizardChoices& choices)
{
    bool bFruit = false;
    bool bFlowers = false;
    IWindGenerators* pGenerators = m_pHost != nullptr ? m_pHost->GetWindGenerators() : nullptr;
    for (int g = 0; pGenerators != nullptr && g < pGenerators->GetGeneratorCount(); ++g)
    {
        if (!pGenerators->TemplateAnswers(g, IWindGenerators::QueryWizardLeaf))
            continue;
        // A negative kind means the choices hold none for this generator, so it is left as it is.
        const int nKind = choices.FindKind(g);
        if (nKind < 0)
            continue;
        // The first argument separates leaves, with 0, from fruit, flowers and stationary items,
        // with 1.
        pGenerators->ApplyWindSettings(g, nKind == SWindWizardChoices::KindLeaves ? 0.0f : 1.0f, 1.0f);
        bFruit = bFruit || nKind == SWindWizardChoices::KindFruit;
        bFlowers = bFlowers || nKind == SWindWizardChoices::KindFlowers;
        // Placed after ApplyWindSettings so that the zero weight is the last one set for a
        // stationary generator in this pass.
        if (nKind == SWindWizardChoices::KindStationary)
            SetCurveValue(pGenerators->GetWindWeight(g), 0.0f);
    }

    const auto writeGroup = [this](int nGroup, const SVfxLeafRow& row)
    {
        const QString strPrefix = QString::fromLatin1("VFX Leaf Motion:Group %1:").arg(nGroup);
        for (int i = 0; i < 5; ++i)
        {
            SetCurveFirst(strPrefix + QLatin1String(kapszVfxLeafNames[i]), row.m_apszCurves[i], 1.0f);
            if (i == 2)
                SetRealValue(strPrefix + QStringLiteral("Turbulence:Independence"), row.m_fIndependence);
        }
    };
    // The table has three rows, so LeavesPineNeedles must not exceed 2. A description outside the
    // range, negative ones included, writes neither group here.
    if (choices.m_nLeafDescription >= 0 && choices.m_nLeafDescription <= SWindWizardChoices::LeavesPineNeedles)
    {
        writeGroup(1, kaVfxLeafGroup1[choices.m_nLeafDescription]);
        writeGroup(2, kVfxLeafGroup2);
    }
    // Must follow the general write, since it replaces group 2. If the model has both fruit and
    // flowers, they share this group and the fruit values win.
    if (bFruit || bFlowers)
    {
        const SVfxGroup2Override& group = bFruit ? kVfxFruit : kVfxFlowers;
        const QString strPrefix = QStringLiteral("VFX Leaf Motion:Group 2:");
        for (int i = 0; i < 5; ++i)
        {
            // Unlike the table curves above, which are written with value 1, these bring their own
            // value, such as 0.1 for Bend.
            SetValueFirst(strPrefix + QLatin1String(kapszVfxLeafNames[i]), group.m_afValues[i], group.m_apszCurves[i]);
            if (i == 2)
                SetRealValue(strPrefix + QStringLiteral("Turbulence:Independence"), 2.0f);
        }
    }

    std::vector<int> anParents;
    for (int g = 0; pGenerators != nullptr && g < pGenerators->GetGeneratorCount(); ++g)
    {
        if (!pGenerators->TemplateAnswers(g, IWindGenerators::QueryFrond))
            continue;
        pGenerators->GetParentGenerators(g, anParents);
        // A frond generator without a parent is skipped, because the settings depend on the
        // parent's skin. With several parents, only the first one is asked.
        if (anParents.empty())
            continue;
        pGenerators->ApplyFrondWindSettings(g, pGenerators->TemplateAnswers(anParents[0], IWindGenerators::QueryHasSkin),
                                            choices.m_nLeafDescription == SWindWizardChoices::LeavesWideFlatFronds);
    }
}
