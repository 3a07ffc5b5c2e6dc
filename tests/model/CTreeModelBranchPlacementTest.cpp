#include "model/CTreeModel.h"

#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "model/SGenerationMessageQueue.h"
#include "framework/ZelProperty.h"
#include "nodes/CNode.h"
#include "nodes/branch/CBranchNode.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int knKillRatioMessage = 19;

// How many of the generator's nodes posted the message.
std::size_t ReporterCount(CGenerator* pGenerator, int nMessage)
{
    SGenerationMessageQueue& queue = *pGenerator->GetMessageQueue();
    queue.Merge();
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
        if (entry.m_nMessage == nMessage)
            return entry.m_setObjects.size();
    return 0;
}

// Twigs near a trunk's tip, where the trunk is thinnest: a twig's radius is a share of the
// trunk's there, while its length does not shrink with it.
class CTreeModelBranchPlacementTest : public CTrunkAndBranchesTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CTrunkAndBranchesTest::SetUp());
        m_pTwigs = m_pBranches;
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTwigs, u"Generation:Absolute:Number", 4.0f));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTwigs, u"Generation:First", 0.9f));
    }

    CGenerator* m_pTwigs = nullptr;
};
} // namespace

TEST_F(CTreeModelBranchPlacementTest, TwigsTooThinForTheirLengthAreRemovedWithAMessage)
{
    struct SCase
    {
        const char* m_szName;
        float m_fRadiusOfParent;
        float m_fKillRatio;
        bool m_bRemoved;
    };
    const SCase aCases[] = {
        {"thin twigs past the ratio", 0.001f, 500.0f, true},
        {"thin twigs without a ratio", 0.001f, 0.0f, false},
        {"thick twigs within the ratio", 0.5f, 500.0f, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTwigs, u"Skin:Radius:+ % of parent", c.m_fRadiusOfParent));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTwigs, u"Skin:Radius:Length kill ratio", c.m_fKillRatio));
        ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
        const std::string strOutput = m_app.TakeText();
        EXPECT_EQ(strOutput.find("<error>"), std::string::npos) << strOutput;

        ASSERT_EQ(m_pTwigs->GetNodes().size(), 4u);
        // A twig is either grown and skinned, or gone with the message that says why.
        EXPECT_EQ(ReporterCount(m_pTwigs, knKillRatioMessage), c.m_bRemoved ? m_pTwigs->GetNodes().size() : 0u);
        EXPECT_EQ(GenerationMessages(m_pTrunks), std::vector<int>());
        for (CNode* pNode : m_pTwigs->GetNodes())
        {
            const auto* pTwig = dynamic_cast<const CBranchNode*>(pNode);
            ASSERT_NE(pTwig, nullptr);
            const SBranchLodGeometry& record = pTwig->GetLevelZero();
            EXPECT_EQ(pTwig->HasValidPosition(), !c.m_bRemoved);
            EXPECT_EQ(record.m_vSpinePoints.empty(), c.m_bRemoved);
            EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices == 0, c.m_bRemoved);
            EXPECT_FALSE(HasNaN(record.m_sMainSkin));
            // The walk keeps the length it measured, so the reason stays readable.
            const float fRatio = pTwig->GetLength() / pTwig->GetRadius();
            if (c.m_fKillRatio > 0.0f)
            {
                EXPECT_EQ(fRatio > c.m_fKillRatio, c.m_bRemoved) << fRatio;
            }
        }
    }
}

namespace
{
// The size scalar of every branch on the trunk, in node order.
std::vector<float> BranchSizes(CGenerator* pBranches)
{
    std::vector<float> afSizes;
    for (CNode* pNode : pBranches->GetNodes())
        if (pNode != nullptr)
            afSizes.push_back(pNode->GetSizeScalar());
    return afSizes;
}
} // namespace

// A size edit of the trunk's node scales the branches on it; taking the edit back, by its undo or
// by "Clear node edits", gives them their own size again.
TEST_F(CTrunkAndBranchesTest, ATrunkSizeEditTakenBackLeavesTheBranchesAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 5.0f));
    ASSERT_TRUE(RecomputeBoth());
    const std::vector<float> afBefore = BranchSizes(m_pBranches);
    ASSERT_FALSE(afBefore.empty());
    ASSERT_FALSE(m_pTrunks->GetNodes().empty());
    CNode* pTrunk = m_pTrunks->GetNodes().front();
    m_app.m_nEditingMode = 1;
    pTrunk->SetSelected(true);
    const auto halve = [&] {
        m_document.AddUndo(pTrunk, QStringLiteral("property change"), false);
        ZelProperty* pSize = pTrunk->FindProperty(u"Common:Size scalar");
        ASSERT_NE(pSize, nullptr);
        pSize->SetReal(-0.5);
        pTrunk->Update();
        m_document.FinalizeUndoStep();
        ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
        const std::vector<float> afHalved = BranchSizes(m_pBranches);
        ASSERT_EQ(afHalved.size(), afBefore.size());
        for (std::size_t i = 0; i < afBefore.size(); ++i)
            EXPECT_FLOAT_EQ(afHalved[i], 0.5f * afBefore[i]) << i;
    };
    struct SCase
    {
        const char* m_pName;
        std::function<void()> m_takeBack;
    };
    const SCase aCases[] = {
        {"undo", [&] { ASSERT_TRUE(m_document.ApplyUndoStep(m_document.GetUndoSteps(), &m_document.GetRedoSteps())); }},
        {"clear node edits", [&] { pTrunk->ClearNodeEdits(); }},
    };
    for (const SCase& c : aCases)
    {
        ASSERT_NO_FATAL_FAILURE(halve()) << c.m_pName;
        c.m_takeBack();
        pTrunk = m_pTrunks->GetNodes().front();
        ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
        EXPECT_EQ(BranchSizes(m_pBranches), afBefore) << c.m_pName;
    }
}
