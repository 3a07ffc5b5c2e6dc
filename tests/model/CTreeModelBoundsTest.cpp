#include "model/CTreeModel.h"

#include "framework/SBox.h"
#include "model/generators/CGenerator.h"
#include "tests/support/SampleTree.h"

#include <QString>

#include <gtest/gtest.h>

namespace
{
SBox ModelBox(const CTreeModel& model)
{
    SBox box;
    model.GetBoundingBox(box);
    return box;
}

void ExpectSameBox(const SBox& box, const SBox& expected)
{
    ASSERT_TRUE(box.IsValid());
    EXPECT_FLOAT_EQ(box.m_vecMin.x, expected.m_vecMin.x);
    EXPECT_FLOAT_EQ(box.m_vecMin.y, expected.m_vecMin.y);
    EXPECT_FLOAT_EQ(box.m_vecMin.z, expected.m_vecMin.z);
    EXPECT_FLOAT_EQ(box.m_vecMax.x, expected.m_vecMax.x);
    EXPECT_FLOAT_EQ(box.m_vecMax.y, expected.m_vecMax.y);
    EXPECT_FLOAT_EQ(box.m_vecMax.z, expected.m_vecMax.z);
}

CGenerator* GeneratorNamed(CTreeModel& model, const char* szName)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator != nullptr && pGenerator->GetName() == QString::fromUtf8(szName))
            return pGenerator;
    }
    return nullptr;
}

// Runs the window's update step until no compute is left, as the tree window's paints do.
void Settle(CTreeModel& model)
{
    for (int i = 0; i < 100 && (model.NeedsCompute() || model.IsComputePending() || model.IsRebuildAllRequested());
         ++i)
        model.ContinueCompute(nullptr);
    ASSERT_FALSE(model.NeedsCompute());
    ASSERT_FALSE(model.IsComputePending());
}
} // namespace

// The shadows, the height ruler and the views' framing read the model's box: a recompute of a
// few generators leaves the others as they were, and their nodes stay in the tree's box.
TEST(CTreeModelBounds, ARecomputeOfSomeGeneratorsKeepsTheWholeTreeInTheBox)
{
    for (const char* szGenerator : {"Leaves", "Twigs", "Moss"})
    {
        SCOPED_TRACE(szGenerator);
        SSampleTree tree;
        ASSERT_TRUE(tree.Load("VFX/Oak.avp"));
        CTreeModel& model = tree.Model();
        Settle(model);
        const SBox whole = ModelBox(model);
        ASSERT_TRUE(whole.IsValid());
        EXPECT_LT(whole.m_vecMin.z, 0.0f);
        EXPECT_GT(whole.m_vecMax.z, 10.0f);

        CGenerator* pGenerator = GeneratorNamed(model, szGenerator);
        ASSERT_NE(pGenerator, nullptr);
        pGenerator->MarkPropertiesChanged(false);
        model.SetNeedsCompute();
        Settle(model);
        ExpectSameBox(ModelBox(model), whole);
    }
}

// A growth animation recomputes the tree at every frame; the grown tree is bounded as a whole,
// and a tree half grown lies within the grown one.
TEST(CTreeModelBounds, AGrowingTreeIsBoundedAtEveryFrame)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("VFX/Oak.avp"));
    CTreeModel& model = tree.Model();
    Settle(model);
    const SBox whole = ModelBox(model);

    STimelineData timeline = model.GetTimelineData();
    timeline.m_bGrowth = true;
    timeline.m_uiCurrentFrame = timeline.m_uiEndFrame;
    model.SetTimelineData(timeline);
    Settle(model);
    const SBox grown = ModelBox(model);
    ASSERT_TRUE(grown.IsValid());
    EXPECT_GT(grown.m_vecMax.z, 0.5f * whole.m_vecMax.z);

    model.SetCurrentFrame(timeline.m_uiEndFrame / 2);
    Settle(model);
    const SBox half = ModelBox(model);
    ASSERT_TRUE(half.IsValid());
    EXPECT_GT(half.m_vecMax.z, 0.0f);
    EXPECT_LE(half.m_vecMax.z, grown.m_vecMax.z);
}
