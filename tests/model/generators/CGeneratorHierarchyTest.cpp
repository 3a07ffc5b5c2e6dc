/*
 * Checks the curve evaluators of a generator against products worked out by hand, along with a few
 * lookups at the edge of their lists. SChain links three nodes on three generators, and MakeSpline
 * gives the last generator a property with parent curves. The tests write start percentages
 * straight into the nodes, evaluate from a chosen node and compare the result. With the linear
 * preset a curve returns its input, so a product shows which node places were read.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelBezierSpline.h"
#include "tests/model/GeneratorTestNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Gives 0.5 at 0.3, where the linear preset gives 0.3, so a result tells the two apart.
constexpr int knHierarchyPresetHalf = 3;
constexpr int knPresetLinearGrowth = 4;

// Three generators on levels 0, 1 and 2 with one node each, the nodes chained parent to child.
struct SChain
{
    SChain()
    {
        for (int nLevel = 0; nLevel < 3; ++nLevel)
        {
            // All three generators share one template node and have no model.
            generators[nLevel] = std::make_unique<CGenerator>(nullptr, &templateNode);
            EnsureGeneratorProperties(*generators[nLevel]);
            generators[nLevel]->SetLevel(nLevel);
        }
        root = std::make_unique<CGeneratorTestNode>(&nodeClass);
        root->SetGenerator(generators[0].get());
        middle = std::make_unique<CGeneratorTestNode>(&nodeClass);
        middle->SetGenerator(generators[1].get());
        root->AddChild(middle.get(), true);
        leaf = std::make_unique<CGeneratorTestNode>(&nodeClass);
        leaf->SetGenerator(generators[2].get());
        middle->AddChild(leaf.get(), true);
        pMiddle = middle.get();
        pLeaf = leaf.get();
    }
    // A parent leaves its children behind: they go first.
    ~SChain()
    {
        leaf.reset();
        middle.reset();
        root.reset();
    }

    // A spline of the leaf's generator with nCurves parent curves of the preset.
    CSplineProperty* MakeSpline(float fValue, int nCurves, int nPreset)
    {
        CSplineProperty* pSpline = CreateSplineProperty(generators[2].get(), QStringLiteral("Test:Spline"));
        pSpline->SetValue(fValue);
        // The curves have to exist before the loop can give them a preset; with a count of 0 the
        // loop does nothing.
        pSpline->SetParentCurveCount(nCurves);
        for (ZelBezierSpline& curve : pSpline->GetParentCurves())
            curve.SetPreset(nPreset);
        return pSpline;
    }

    // Members are destroyed in reverse order, so the app, the node class and the template node
    // outlive the generators built on them.
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode{&nodeClass};
    std::unique_ptr<CGenerator> generators[3];
    std::unique_ptr<CGeneratorTestNode> root;
    std::unique_ptr<CGeneratorTestNode> middle;
    std::unique_ptr<CGeneratorTestNode> leaf;
    CGeneratorTestNode* pMiddle = nullptr;
    CGeneratorTestNode* pLeaf = nullptr;
};
} // namespace

TEST(CGenerator, HierarchyPropertyWithoutParentCurvesIsItsValue)
{
    SChain chain;
    CSplineProperty* pSpline = chain.MakeSpline(2.5f, 0, knPresetLinearGrowth);
    EXPECT_FLOAT_EQ(chain.generators[2]->EvaluateHierarchyProperty(chain.pLeaf, pSpline, nullptr, 0.3f, 0.0f, 0.0f),
                    2.5f);
    EXPECT_FLOAT_EQ(chain.generators[2]->EvaluateForParent(chain.pLeaf, pSpline, nullptr, 0.0f), 2.5f);
    // Without curves this helper returns the property's value, 2.5; with curves it returns their
    // bare product, as the next test shows.
    EXPECT_FLOAT_EQ(EvaluateHierarchyCurve(chain.generators[2].get(), chain.pLeaf, pSpline, 0.3f), 2.5f);
}

TEST(CGenerator, HierarchyPropertyMultipliesTheParentCurvesUpTheNodes)
{
    SChain chain;
    chain.pLeaf->m_fRelativeStartPercent = 0.5f;
    chain.pMiddle->m_fRelativeStartPercent = 0.25f;
    CSplineProperty* pSpline = chain.MakeSpline(3.0f, 3, knPresetLinearGrowth);

    // Curve 0 at x, curve 1 at the given node's place, curve 2 at its parent's.
    const float fExpected = 3.0f * 0.4f * 0.5f * 0.25f;
    EXPECT_FLOAT_EQ(chain.generators[2]->EvaluateHierarchyProperty(chain.pLeaf, pSpline, nullptr, 0.4f, 0.0f, 0.0f),
                    fExpected);
    // The value 3 is left out here: 0.4 * 0.5 * 0.25 gives 0.05, where EvaluateHierarchyProperty
    // gives 0.15.
    EXPECT_FLOAT_EQ(EvaluateHierarchyCurve(chain.generators[2].get(), chain.pLeaf, pSpline, 0.4f),
                    0.4f * 0.5f * 0.25f);
}

TEST(CGenerator, ForParentReadsTheNodesPlacesUntilTheRootGenerator)
{
    SChain chain;
    chain.pLeaf->m_fRelativeStartPercentForParentCurve = 0.5f;
    chain.pLeaf->m_fAbsoluteStartPercent = 0.9f;
    chain.pMiddle->m_fRelativeStartPercentForParentCurve = 0.8f;
    chain.pMiddle->m_fAbsoluteStartPercent = 0.1f;
    // Counting the root would bring the result from 0.8 down to 0.08, so reading one node too many
    // shows up.
    chain.root->m_fRelativeStartPercentForParentCurve = 0.1f;
    CSplineProperty* pSpline = chain.MakeSpline(2.0f, 3, knPresetLinearGrowth);

    // The third curve would read the root node; the walk ends before the root generator.
    EXPECT_FLOAT_EQ(chain.generators[2]->EvaluateForParent(chain.pLeaf, pSpline, nullptr, 0.0f), 2.0f * 0.5f * 0.8f);

    // Without kRelative the absolute places count: 2 * 0.9 * 0.1 gives 0.18 instead of 0.8.
    pSpline->SetOption(CSplineProperty::kRelative, false);
    EXPECT_FLOAT_EQ(chain.generators[2]->EvaluateForParent(chain.pLeaf, pSpline, nullptr, 0.0f), 2.0f * 0.9f * 0.1f);

    // A node that was never placed along its parent leaves its curve out.
    pSpline->SetOption(CSplineProperty::kRelative, true);
    chain.pLeaf->m_fRelativeStartPercentForParentCurve = -100.0f;
    EXPECT_FLOAT_EQ(chain.generators[2]->EvaluateForParent(chain.pLeaf, pSpline, nullptr, 0.0f), 2.0f * 0.8f);

    // Starting at the root, the walk ends before a curve is read and leaves the value 2.
    EXPECT_FLOAT_EQ(chain.generators[2]->EvaluateForParent(chain.root.get(), pSpline, nullptr, 0.0f), 2.0f);
}

TEST(CGenerator, MeshAlignmentAxisByChoice)
{
    SChain chain;
    CGenerator& generator = *chain.generators[1];
    // The rows are the unit axes shifted by one, so choices 4 to 6 (rows 0 to 2 of the frame)
    // can't be mistaken for 7 to 9 (the fixed axes x, y and z). Choice 4 gives (0, 1, 0), choice 7
    // gives (1, 0, 0).
    SMatrix3x3 matFrame;
    matFrame.SetRow(0, SVector3(0.0f, 1.0f, 0.0f));
    matFrame.SetRow(1, SVector3(0.0f, 0.0f, 1.0f));
    matFrame.SetRow(2, SVector3(1.0f, 0.0f, 0.0f));
    const SVector3 vecNormal(1.0f, 2.0f, 3.0f);
    const SVector3 vecBinormal(4.0f, 5.0f, 6.0f);
    const SVector3 vecTangent(7.0f, 8.0f, 9.0f);

    struct SCase
    {
        qint32 m_nChoice;
        bool m_bAxis;
        SVector3 m_vecAxis;
    };
    const SCase aCases[] = {
        {0, false, {-1, -1, -1}},         {1, true, vecNormal},      {2, true, vecTangent},
        {3, true, vecBinormal},           {4, true, {0, 1, 0}},      {5, true, {0, 0, 1}},
        {6, true, {1, 0, 0}},             {7, true, {1, 0, 0}},      {8, true, {0, 1, 0}},
        {9, true, {0, 0, 1}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nChoice);
        generator.FindProperty(u"Generation:Shared:Mesh alignment")->SetInt(c.m_nChoice);
        // Choice 0 must return false and leave the output as it was, so it starts at a value that
        // none of the other choices expects.
        SVector3 vecOut(-1.0f, -1.0f, -1.0f);
        EXPECT_EQ(generator.GetMeshAlignmentAxis(vecOut, vecNormal, vecBinormal, vecTangent, matFrame), c.m_bAxis);
        EXPECT_EQ(vecOut, c.m_vecAxis);
        EXPECT_EQ(generator.HasMeshAlignment(), c.m_nChoice != 0);
    }
}

TEST(CGenerator, CurveEntryPastTheForcesIsOne)
{
    // There are no force entries here, so index 0 is already out of range. Both indices give 1,
    // which changes nothing in a product.
    SChain chain;
    EXPECT_FLOAT_EQ(chain.generators[1]->EvaluateCurveEntry(0, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(chain.generators[1]->EvaluateCurveEntry(-1, 0.3f), 1.0f);
}

TEST(CGenerator, PropertyCurveIsTheRecordsFirstParentCurve)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    nodeClass.AddRecord(QStringLiteral("Test:Length"), PT_REAL).m_uFlagsA = SPropertyTemplate::kA1ParentCurve;
    nodeClass.AddRecord(QStringLiteral("Test:Count"), PT_INTEGER);
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    // The cast holds because kA1ParentCurve makes the record a spline property.
    auto* pLength = static_cast<CSplineProperty*>(generator.GetPropertyByIndex(0));
    pLength->SetParentCurveCount(2);
    pLength->GetParentCurves()[0].SetPreset(knHierarchyPresetHalf);
    pLength->GetParentCurves()[1].SetPreset(knPresetLinearGrowth);

    // Only curve 0 counts: curve 1 would give 0.3 and both together 0.15.
    EXPECT_FLOAT_EQ(generator.EvaluatePropertyCurve(0, 0.3f), 0.5f);
    // A record that is no spline has no curve to scale by.
    EXPECT_FLOAT_EQ(generator.EvaluatePropertyCurve(1, 0.3f), 1.0f);
}

TEST(CGenerator, SurfaceHitOutsideTheListIsNone)
{
    SChain chain;
    // With no hits in the list, 0 is out of range just as -1 is, and both give null.
    EXPECT_EQ(chain.generators[1]->GetSurfaceHit(0), nullptr);
    EXPECT_EQ(chain.generators[1]->GetSurfaceHit(-1), nullptr);
}
