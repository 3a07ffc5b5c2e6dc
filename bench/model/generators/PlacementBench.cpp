/*
 * Measures how fast a generator produces child placements in two generation modes, without
 * building any child nodes. PrepareGenerator puts the mode and the matching count into the
 * generator's properties, then refreshes it. The timed loop asks for placements on 1,000 seeded
 * parents in turn, and each parent answers frame requests through CPlacementBenchNode, whose
 * constant frame keeps its own share of the cost small. The number of placements in a pass is
 * counted and reported, and a run that places nothing is marked as an error.
 */
#include "framework/CSplineProperty.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelConsoleApp.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "nodes/CNode.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/support/PropertylessNode.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr int knParents = 1000;
constexpr int knChildrenPerParent = 100;
constexpr int knClassicMode = 0;
constexpr int knAbsoluteMode = 3;

// A straight parent of length 10 along +Z with an upright frame everywhere; as a template it is
// a plain branch type.
class CPlacementBenchNode : public CPropertylessNode
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("PlacementBenchNode"); }
    QString GetDisplayName() const override { return QStringLiteral("Placement bench node"); }
    SGUID GetGeneratorClassId() const override { return SGUID(); }
    CNode* Clone() const override { return new CPlacementBenchNode; }
    bool GetAttachmentFrame(float fPosition, float /*fAngle*/, int /*nAnchorIndex*/, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* /*pDetails*/, std::uint32_t /*uiSeedId*/,
                            CGenerator* /*pGenerator*/, bool /*bFlag*/) override
    {
        // The position is a fraction of the length, so 0.25 gives a height of 2.5. The angle is
        // ignored, and both frames are default-constructed matrices.
        vecPosition = SVector3(0.0f, 0.0f, fPosition * knLength);
        matFrame = SMatrix3x3();
        matParentFrame = SMatrix3x3();
        fAttachValue = 0.0f;
        fAttachRadius = 1.0f;
        return true;
    }
    float GetLength() const override { return knLength; }
    // The same constant is returned here, by GetLength and as the length handed to
    // GeneratePlacements, so the three agree if it is changed.
    float GetParentLengthFactor(CGenerator* /*pGenerator*/, const PropertyList& /*aGeneratorProperties*/) const override { return knLength; }

    static constexpr float knLength = 10.0f;
};

CSplineProperty* SplineOf(CGenerator& generator, const char16_t* szKey)
{
    // The type is checked before the cast, so a key that is missing and a key that names another
    // kind of property both give null. Callers must test the result.
    ZelProperty* pProperty = generator.FindProperty(szKey);
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty)
                                                                   : nullptr;
}

// Older generators get their properties here; knockout off so every placement counts.
bool PrepareGenerator(CGenerator& generator, int nMode)
{
    // Defaults are written only when the properties have just been created; a generator that
    // already has a mode keeps its other values.
    if (generator.FindProperty(u"Generation:Mode") == nullptr)
    {
        generator.CreateProperties();
        generator.SetUpPropertyDefaults();
    }
    // Knockout is optional: a generator without that property is still usable, unlike one without
    // a mode or a count.
    if (CSplineProperty* pKnockout = SplineOf(generator, u"Generation:Knockout"))
        pKnockout->SetValue(0.0f);
    ZelProperty* pMode = generator.FindProperty(u"Generation:Mode");
    // The mode decides which property holds the count. Mode 3 reads the absolute number, and every
    // other mode passed in falls to the frequency, so a new mode with its own count property needs
    // a case here.
    CSplineProperty* pCount = SplineOf(generator, nMode == knAbsoluteMode ? u"Generation:Absolute:Number"
                                                                           : u"Generation:Frequency");
    // Both properties are checked before either is written, so a failed call never leaves a new
    // mode with an old count.
    if (pMode == nullptr || pCount == nullptr)
        return false;
    pMode->SetInt(nMode);
    pCount->SetValue(float(knChildrenPerParent));
    // The refresh comes last so that it runs with the new mode and count in place.
    generator.Refresh();
    return true;
}
} // namespace

// The generation algorithm and placement pipeline making 100 placements on each of 1,000 parents;
// the argument is the generation mode (0 classic by frequency, 3 absolute by number).
static void BM_PlaceChildren(benchmark::State& state)
{
    ZelConsoleApp app;
    const int nMode = int(state.range(0));
    CPlacementBenchNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    if (!PrepareGenerator(generator, nMode))
    {
        state.SkipWithError("the generator lacks its generation properties");
        return;
    }
    std::vector<std::unique_ptr<CPlacementBenchNode>> apParents;
    apParents.reserve(knParents);
    for (int i = 0; i < knParents; ++i)
    {
        apParents.push_back(std::make_unique<CPlacementBenchNode>());
        // Seeds 0 to 999 are fixed, so each run of the benchmark starts from the same set of
        // parents.
        apParents.back()->SetSeedId(std::uint32_t(i));
    }

    CGenerator::PlacementList aPlacements;
    std::int64_t nPlaced = 0;
    for (auto _ : state)
    {
        // Starting from zero in each iteration makes this the count of a single pass. At the full
        // 100 per parent it comes to 100,000.
        nPlaced = 0;
        for (int i = 0; i < knParents; ++i)
        {
            // The model keeps one list per parent and pass.
            aPlacements.clear();
            // Each parent's seed offset, as child generation passes it.
            generator.GeneratePlacements(i, aPlacements, CPlacementBenchNode::knLength, apParents[size_t(i)].get(),
                                         false);
            nPlaced += std::int64_t(aPlacements.size());
        }
        benchmark::DoNotOptimize(nPlaced);
    }
    // Without this check, a setup that yields no placements would show up as a very fast result.
    if (nPlaced == 0)
        state.SkipWithError("nothing was placed");
    // The last pass stands for all of them here: its count times the number of iterations gives
    // the total.
    state.SetItemsProcessed(state.iterations() * nPlaced);
    state.counters["placements"] = double(nPlaced);
}
BENCHMARK(BM_PlaceChildren)->Arg(knClassicMode)->Arg(knAbsoluteMode)->Unit(benchmark::kMillisecond);
