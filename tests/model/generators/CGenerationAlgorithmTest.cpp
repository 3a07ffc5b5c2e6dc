#include "model/generators/CGenerationAlgorithm.h"

#include "framework/CSplineProperty.h"
#include "framework/SMatrix3x3.h"
#include "model/generators/CGenAlgAbsoluteNumber.h"
#include "model/generators/CGenAlgAbsoluteSteps.h"
#include "model/generators/CGenAlgBifurcation.h"
#include "model/generators/CGenAlgClassic.h"
#include "model/generators/CGenAlgFlood.h"
#include "model/generators/CGenAlgInterval.h"
#include "model/generators/CGenAlgParent.h"
#include "model/generators/CGenAlgPhyllotaxy.h"
#include "model/generators/CGenAlgProportional.h"
#include "model/generators/CGenAlgProportionalSteps.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "tests/model/GeneratorTestNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{
// An algorithm with one property, for the base's own behaviour.
class CProbeAlgorithm : public CGenerationAlgorithm
{
public:
    using CGenerationAlgorithm::CGenerationAlgorithm;
    void CreateProperties() override {}
    void ConfigureProperties() override {}
    bool HaveSettingsChanged() override
    {
        ClearFlags();
        SetChanged(m_bChangeNext);
        return HasChanged();
    }
    bool Generate(std::uint32_t, int, PlacementList&, float, CNode*, float*, float*) override { return false; }
    bool OwnsProperty(ZelProperty*, bool, bool) override { return false; }
    bool m_bChangeNext = false;
};
} // namespace

TEST(CGenerationAlgorithm, GeneratorHoldsTheTenAlgorithmsInModeOrder)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    const std::vector<std::pair<const std::type_info*, bool>> aExpected = {
        {&typeid(CGenAlgClassic), false},        {&typeid(CGenAlgProportional), false},
        {&typeid(CGenAlgProportionalSteps), false}, {&typeid(CGenAlgAbsoluteNumber), false},
        {&typeid(CGenAlgAbsoluteSteps), false},  {&typeid(CGenAlgPhyllotaxy), false},
        {&typeid(CGenAlgInterval), false},       {&typeid(CGenAlgBifurcation), true},
        {&typeid(CGenAlgFlood), true},           {&typeid(CGenAlgParent), true}};
    for (int nMode = 0; nMode < CGenerator::knAlgorithmCount; ++nMode)
    {
        SCOPED_TRACE(nMode);
        CGenerationAlgorithm* pAlgorithm = generator.GetAlgorithm(nMode);
        ASSERT_NE(pAlgorithm, nullptr);
        EXPECT_EQ(typeid(*pAlgorithm), *aExpected[size_t(nMode)].first);
        EXPECT_EQ(pAlgorithm->FlagsParentGenerator(), aExpected[size_t(nMode)].second);
        EXPECT_EQ(pAlgorithm->GetGenerator(), &generator);
        EXPECT_EQ(pAlgorithm->GetReservedValue(), 0);
    }
    EXPECT_EQ(generator.GetAlgorithm(-1), nullptr);
    EXPECT_EQ(generator.GetAlgorithm(CGenerator::knAlgorithmCount), nullptr);
}

TEST(CGenerationAlgorithm, ClearsItsFlagsOnEveryCheck)
{
    CProbeAlgorithm algorithm(nullptr);
    EXPECT_FALSE(algorithm.IsReseedRequested());
    EXPECT_FALSE(algorithm.HasChanged());
    EXPECT_FALSE(algorithm.NeedsEditorRefresh());
    algorithm.m_bChangeNext = true;
    EXPECT_TRUE(algorithm.HaveSettingsChanged());
    algorithm.m_bChangeNext = false;
    EXPECT_FALSE(algorithm.HaveSettingsChanged());
    EXPECT_FALSE(algorithm.HasChanged());
    EXPECT_EQ(algorithm.GetJumbleProperty(), nullptr);
    EXPECT_EQ(algorithm.GetSpreadProperty(), nullptr);
}

TEST(CGenerationAlgorithm, AlignRollTurnsChildrenTowardsUp)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bFrame;
        SVector3 m_vecSide;  // second axis of the parent's frame
        SVector3 m_vecAlong; // third axis
        std::vector<float> m_afExpected;
    };
    const SCase aCases[] = {
        {"no frame", false, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f}},
        {"already up", true, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f}},
        // A quarter turn away from up: the roll is 1 -+ 90 / 360 + 0.5.
        {"quarter turn", true, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.25f, 1.75f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        CGeneratorTestNode parent(&nodeClass);
        parent.m_bAttachment = c.m_bFrame;
        parent.m_matAttachment.SetRow(0, c.m_vecSide.Cross(c.m_vecAlong));
        parent.m_matAttachment.SetRow(1, c.m_vecSide);
        parent.m_matAttachment.SetRow(2, c.m_vecAlong);
        CProbeAlgorithm algorithm(nullptr);
        const float fRoll = algorithm.ComputeAlignRoll(0.5f, &parent);
        bool bFound = false;
        for (float fExpected : c.m_afExpected)
            bFound = bFound || std::abs(fRoll - fExpected) < 1e-4f;
        EXPECT_TRUE(bFound) << fRoll;
    }
}

TEST(CGenerationAlgorithm, MeasuresTheParentAgainstItsGeneratorsNominalLength)
{
    struct SCase
    {
        float m_fLength;
        float m_fSizeScalar;
        float m_fNominal;
        float m_fExpected;
    };
    // Size scalar 0 gives 0; a nominal length of 0 gives 1.
    const SCase aCases[] = {{10.0f, 2.0f, 2.5f, 2.0f}, {10.0f, 0.0f, 2.5f, 0.0f}, {10.0f, 1.0f, 0.0f, 1.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fLength << " " << c.m_fSizeScalar << " " << c.m_fNominal);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        CGeneratorTestNode templateNode(&nodeClass);
        templateNode.m_fParentLengthFactor = c.m_fNominal;
        CGenerator generator(nullptr, &templateNode);
        CScopedNodeCleanup cleanup(generator);
        CGeneratorTestNode* pParent = AddTestNodes(generator, 1)[0];
        pParent->m_fLength = c.m_fLength;
        pParent->SetLocalSizeScalar(c.m_fSizeScalar);
        CProbeAlgorithm algorithm(&generator);
        EXPECT_FLOAT_EQ(algorithm.GetProportionalFactor(pParent), c.m_fExpected);
    }
}

TEST(CGenerationAlgorithm, BuildsNoFavourDistributionFromWeakSplits)
{
    std::vector<float> afOut = {0.25f, 0.75f};
    CGenerationAlgorithm::BuildFavorDistributionFromSplits(afOut, 1.0f, {{0.3f, 0.05f}, {0.6f, 0.09f}}, nullptr, 4);
    EXPECT_EQ(afOut, (std::vector<float>{0.25f, 0.75f}));
    CGenerationAlgorithm::BuildFavorDistributionFromSplits(afOut, 1.0f, {}, nullptr, 4);
    EXPECT_EQ(afOut, (std::vector<float>{0.25f, 0.75f}));

    CSplineProperty density(QStringLiteral("Density"), nullptr);
    density.EnsureProfileCurve();
    CGenerationAlgorithm::BuildFavorDistributionFromSplits(afOut, 0.5f, {{0.2f, 1.0f}, {0.8f, 0.5f}}, &density, 4);
    ASSERT_GE(afOut.size(), 2u);
    EXPECT_EQ(afOut.front(), 0.0f);
    EXPECT_EQ(afOut.back(), 1.0f);
}

TEST(CGenerationAlgorithm, PrunesRecordsByTheGeneratorsPruningValue)
{
    struct SCase
    {
        float m_fPruning;
        int m_nExpectedRemoved;
    };
    const SCase aCases[] = {{1.0f, 0}, {0.0f, 6}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fPruning);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        CGeneratorTestNode templateNode(&nodeClass);
        CGenerator generator(nullptr, &templateNode);
        EnsureGeneratorProperties(generator);
        auto* pPruning = static_cast<CSplineProperty*>(generator.FindProperty(u"Generation:Pruning"));
        // A new generator's pruning follows its parent curve; without one the value alone decides.
        pPruning->GetParentCurves().clear();
        pPruning->SetValue(c.m_fPruning);
        CProbeAlgorithm algorithm(&generator);
        CGenerationAlgorithm::PlacementList aPlacements(8);
        std::uint32_t uCursor = 10;
        // Records 1 to 6: one draw each, whatever the value.
        algorithm.ApplyPruning(aPlacements, 1, 7, uCursor, nullptr);
        int nRemoved = 0;
        for (const SChildPlacement& placement : aPlacements)
            nRemoved += placement.IsRemoved() ? 1 : 0;
        EXPECT_EQ(nRemoved, c.m_nExpectedRemoved);
        EXPECT_FALSE(aPlacements[0].IsRemoved());
        EXPECT_FALSE(aPlacements[7].IsRemoved());
        EXPECT_EQ(uCursor, 16u);
        algorithm.ApplyPruning(aPlacements, 5, 5, uCursor, nullptr);
        EXPECT_EQ(uCursor, 16u);
    }
}
