/*
 * Checks what a generator tells the editor about its icon: fade, position, colours, node count and
 * marker angles, and also when it clears its nodes' freehand edits. Each test builds its own
 * generator without a model. Two calls that look like plain reads change state: GetFadeFactor can
 * end a fade, and NextForceMarkerAngle moves on with each call, so the order of the expectations
 * matters.
 */
#include "model/generators/CGenerator.h"

#include "tests/model/GeneratorTestNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

TEST(CGenerator, FadesIconsByItsFadePolicy)
{
    struct SCase
    {
        std::int32_t m_nPolicy;
        float m_fT;
        float m_fExpected;
        std::int32_t m_nPolicyAfter;
    };
    // Policy 1 fades in as 1 - (1 - t)^1.5 and policy 3 fades out as (1 - t)^1.5; at t = 0.5 that
    // is about 0.646 and 0.354. Reading at t = 1 ends a fade: 1 becomes 0, fully shown, and 3
    // becomes 2, hidden.
    const SCase aCases[] = {
        {0, 0.5f, 1.0f, 0},
        {1, 0.5f, 1.0f - std::pow(0.5f, 1.5f), 1},
        {1, 1.0f, 1.0f, 0},
        {2, 0.5f, 0.0f, 2},
        {3, 0.5f, std::pow(0.5f, 1.5f), 3},
        {3, 1.0f, 0.0f, 2},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nPolicy << " at " << c.m_fT);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        CGeneratorTestNode templateNode(&nodeClass);
        CGenerator generator(nullptr, &templateNode);
        // The fade policy reaches the generator through its editor state: a collapse of a parent
        // fades out, an expansion fades in.
        if (c.m_nPolicy == 1 || c.m_nPolicy == 3 || c.m_nPolicy == 2)
            generator.CascadeCollapse(true, {0.0f, 0.0f}, 0.0f);
        // The collapse above leaves policy 3; reading its factor at 1.0 completes the fade and
        // turns it into 2.
        if (c.m_nPolicy == 2)
            generator.GetFadeFactor(1.0f);
        if (c.m_nPolicy == 1)
            generator.CascadeCollapse(false, {0.0f, 0.0f}, 0.0f);
        EXPECT_FLOAT_EQ(generator.GetFadeFactor(c.m_fT), c.m_fExpected);
        // A second reading at 0.5 tells the policy that is left.
        const float fAfter = generator.GetFadeFactor(0.5f);
        const float afByPolicy[] = {1.0f, 1.0f - std::pow(0.5f, 1.5f), 0.0f, std::pow(0.5f, 1.5f)};
        // The four values at 0.5 all differ, so one reading is enough to identify the policy.
        EXPECT_FLOAT_EQ(fAfter, afByPolicy[c.m_nPolicyAfter]);
    }
    EXPECT_NEAR(1.0f - std::pow(0.5f, 1.5f), 0.6464f, 1e-4f);
}

TEST(CGenerator, InterpolatesItsIconBetweenStartAndTarget)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    generator.SetEditorPosition({2.0f, 4.0f}, true);
    EXPECT_EQ(generator.InterpolateEditorPosition(0.5f), (std::array<float, 2>{2.0f, 4.0f}));
    // Without immediate the icon starts where it is.
    generator.SetEditorPosition({6.0f, 0.0f}, false);
    EXPECT_EQ(generator.InterpolateEditorPosition(0.0f), (std::array<float, 2>{2.0f, 4.0f}));
    // The path is linear: x = 2 + 0.25 * 4 = 3 and y = 4 - 0.25 * 4 = 3.
    EXPECT_EQ(generator.InterpolateEditorPosition(0.25f), (std::array<float, 2>{3.0f, 3.0f}));
    EXPECT_EQ(generator.InterpolateEditorPosition(1.0f), (std::array<float, 2>{6.0f, 0.0f}));
}

TEST(CGenerator, TogglesCollapsedOnlyWithChildGenerators)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    generator.SetEditorPosition({1.0f, 1.0f}, true);
    generator.ToggleCollapsed(0.5f);
    // Nothing changed: a fold would have faded nothing, and the icon did not move.
    EXPECT_EQ(generator.InterpolateEditorPosition(1.0f), (std::array<float, 2>{1.0f, 1.0f}));
    // Halfway through a fade the factor would be about 0.646 or 0.354, so 1 means that none is
    // running.
    EXPECT_FLOAT_EQ(generator.GetFadeFactor(0.5f), 1.0f);
}

TEST(CGenerator, ColoursItsIconByTypeUnlessTheUserChose)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    // Until a colour is set, the background follows the template node's type and the foreground is
    // opaque white.
    EXPECT_EQ(generator.GetBackgroundIconColor(), templateNode.GetEditorColor(nullptr));
    EXPECT_EQ(generator.GetForegroundIconColor(), (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
    generator.SetBackgroundIconColor({0.1f, 0.2f, 0.3f, 1.0f});
    generator.SetForegroundIconColor({0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(generator.GetBackgroundIconColor(), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(generator.GetForegroundIconColor(), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST(CGenerator, CountsItsNodesWithCommasBetweenThousands)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    CScopedNodeCleanup cleanup(generator);
    EXPECT_EQ(generator.GetNodeCountText(), QStringLiteral("0"));
    AddTestNodes(generator, 1234);
    EXPECT_EQ(generator.GetNodeCountText(), QStringLiteral("1,234"));
}

TEST(CGenerator, FansForceMarkersOut29DegreesApart)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    // The angle is returned first and advanced afterwards, so the first call gives 0 and the third
    // 2 * 29 = 58.
    EXPECT_EQ(generator.NextForceMarkerAngle(), 0.0f);
    EXPECT_EQ(generator.NextForceMarkerAngle(), 29.0f);
    EXPECT_EQ(generator.NextForceMarkerAngle(), 58.0f);
}

TEST(CGenerator, KeepsFreehandEditsOfTheLevelZeroGenerator)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    CScopedNodeCleanup cleanup(generator);
    CGeneratorTestNode* pNode = AddTestNodes(generator, 1)[0];
    pNode->CreateFreehandData();
    ASSERT_NE(pNode->GetFreehandData(), nullptr);
    // The generator is still at level 0, so the data must stay; after SetLevel(1) the same call
    // removes it. The ASSERT above proves that there was data, so the null at the end comes from
    // the clearing.
    generator.ClearFreehandEdits();
    EXPECT_NE(pNode->GetFreehandData(), nullptr);
    generator.SetLevel(1);
    generator.ClearFreehandEdits();
    EXPECT_EQ(pNode->GetFreehandData(), nullptr);
}
