/*
 * Guesses a leaf kind for generators from their names, then writes the user's wizard answers into
 * the fan for the active wind mode. PrepareWindWizard fills the rows the user can correct, and
 * RunWindWizard takes the finished choices, records undo, opens a bulk edit, hands over to the
 * preset of the mode and closes with the gust preset. During that run m_pWizardChoices points at
 * the caller's choices, and the model queries answer from it; they return false while it is null.
 */
#include "scene/wind/CFan.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/wind/IWindGenerators.h"
#include "scene/wind/IWindHost.h"
#include "scene/wind/SWindWizardChoices.h"

#include <algorithm>

namespace
{
// Tested in this order, as plain substrings: a "pineapple" is fruit, "branches" stationary.
const char* const kapszFanFruitWords[] = {
    "apple",   "pear",     "peach",   "lemon",   "cone",      "blueberr", "cherr",     "coconut",   "mango",  "olive",
    "persimmon", "plum",   "pomegranate", "pecan", "walnut",  "orange",   "lime",       "banana",    "plantain", "fruit",
    "apricot", "carambola", "abiu",   "almond",  "avocado",   "cashew",   "durian",     "guava",     "grape",  "jujube",
    "kiwi",    "lychee",   "medlar",  "nectarine", "sapodilla", "soursop", "tamarillo", "bud",       "acorn"};
const char* const kapszFanFlowerWords[] = {"flower", "petal", "blossom"};
const char* const kapszFanStationaryWords[] = {"clip", "thorn", "branch", "bare", "twig", "holder"};

// N is deduced from the array, so a word list can grow without a count to maintain. The match is
// case-sensitive and the words are lower case, so the name has to be lowered first.
template <std::size_t N>
bool FanNameHasWord(const QString& strName, const char* const (&apszWords)[N])
{
    for (const char* pWord : apszWords)
    {
        if (strName.contains(QLatin1String(pWord)))
            return true;
    }
    return false;
}
} // namespace

// The first list that matches decides, so "Flower Bud" is fruit: "bud" is found before "flower" is
// tried. A name that matches no list, an empty one included, is taken as leaves.
int CFan::SuggestWindWizardKind(const QString& strGeneratorName)
{
    const QString strName = strGeneratorName.toLower();
    if (FanNameHasWord(strName, kapszFanFruitWords))
        return SWindWizardChoices::KindFruit;
    if (FanNameHasWord(strName, kapszFanFlowerWords))
        return SWindWizardChoices::KindFlowers;
    if (FanNameHasWord(strName, kapszFanStationaryWords))
        return SWindWizardChoices::KindStationary;
    return SWindWizardChoices::KindLeaves;
}

void CFan::PrepareWindWizard(SWindWizardChoices& choices)
{
    // Cleared before the host is asked, so a missing host leaves no rows rather than those of an
    // earlier call.
    choices.m_aRows.clear();
    IWindGenerators* pGenerators = m_pHost != nullptr ? m_pHost->GetWindGenerators() : nullptr;
    if (pGenerators == nullptr)
        return;
    // The legacy presets ask about every leaf-like generator, the others about those that carry
    // leaf wind.
    const IWindGenerators::ETemplateQuery eQuery =
        GetMode() == knModeLegacy ? IWindGenerators::QueryLeafLike : IWindGenerators::QueryWizardLeaf;
    for (int g = 0; g < pGenerators->GetGeneratorCount(); ++g)
    {
        // A row keeps the generator's index, and the presets look kinds up by that index, so the
        // rows fit only as long as the generator order stays the same.
        if (pGenerators->TemplateAnswers(g, eQuery))
            choices.m_aRows.push_back({g, SuggestWindWizardKind(pGenerators->GetGeneratorName(g))});
    }
}

bool CFan::IsPalmTreeSelected() const
{
    return m_pWizardChoices != nullptr && m_pWizardChoices->m_nModel == SWindWizardChoices::ModelPalmTree;
}

bool CFan::IsGrassSelected() const
{
    return m_pWizardChoices != nullptr && m_pWizardChoices->m_nModel == SWindWizardChoices::ModelGrass;
}

bool CFan::IsFernSelected() const
{
    return m_pWizardChoices != nullptr && m_pWizardChoices->m_nModel == SWindWizardChoices::ModelFern;
}

bool CFan::RunWindWizard(const SWindWizardChoices& choices)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const std::int32_t nMode = GetMode();
    // This mode only shows advice and returns false before any undo step or property write.
    if (nMode == knModeLumberyard)
    {
        if (pApp != nullptr)
        {
            pApp->ShowInformation(
                QStringLiteral("For vertex color wind, simply check the \"Wind:Apply\" property on the branch levels "
                               "where branch bending should apply. Use the windcurves to adjust how wind motion is "
                               "distributed across the geometry.\n\nCustom vertex colors can be computed by enabling "
                               "\"Compute Flags:Vertex color\" on the 'Tree' generator and using each generator's "
                               "vertex color properties."),
                1, 1);
        }
        return false;
    }

    IWindGenerators* pGenerators = m_pHost != nullptr ? m_pHost->GetWindGenerators() : nullptr;
    // Generators get their own undo records because the presets also change their weights and
    // apply flags, not just the fan's properties.
    for (int g = 0; pGenerators != nullptr && g < pGenerators->GetGeneratorCount(); ++g)
        pGenerators->RecordUndo(g, QStringLiteral("Wind wizard"));
    if (pApp != nullptr)
    {
        // Raised for this one AddUndo call only.
        m_bUndoKeepsSwitch = true;
        pApp->AddUndo(this, QStringLiteral("Wind wizard"), false);
        m_bUndoKeepsSwitch = false;
    }

    // The update step would run the style preset over the answers; it runs once at the end instead.
    BeginBulkEdit();
    m_pWizardChoices = &choices;
    // Model numbers are used as table indices and ApplyGamesPreset does not check its own, so -1
    // becomes 0 and anything above ModelFern becomes ModelFern.
    const int nModel = std::clamp(choices.m_nModel, 0, int(SWindWizardChoices::ModelFern));
    if (nMode == knModeVfx)
    {
        for (const char* pName : {"Frequency", "Bend", "Turbulence", "Flexibility", "Independence", "Chaos"})
            SetRealValue(QStringLiteral("VFX Branch Motion:Scalars:") + QLatin1String(pName), 1.0f);
        for (const char* pPrefix : {"VFX Branch Motion:Shared:", "VFX Branch Motion:Level 1:"})
        {
            SetBoolValue(QLatin1String(pPrefix) + QLatin1String("Disable"), false);
            SetRealValue(QLatin1String(pPrefix) + QLatin1String("Chaos"), 1.0f);
        }
        ApplyVfxPreset(nModel, choices);
    }
    else if (nMode == knModeGames)
    {
        // Games wind has no grass preset.
        if (nModel != SWindWizardChoices::ModelGrass)
            ApplyGamesPreset(nModel, choices);
    }
    else
    {
        ApplyTreeTypePreset(choices);
    }
    SetBoolValue(QStringLiteral("Settings:Enabled"), true);
    // ApplyGamesPreset writes no gust values, so they come from here; the tree type preset has
    // already applied the same conditions once.
    ApplyGustPreset(choices.m_nConditions);
    // Reset before the bulk edit closes, so the update that follows sees no selected model, and
    // the pointer cannot outlive the caller's object.
    m_pWizardChoices = nullptr;
    // The answers win over the forced switches of the kind they chose: the style preset ran before
    // the tree type's values.
    FinishBulkEdit();
    return true;
}
