#include "nodes/card/CCardNode.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/GrowthTimeline.h"
#include "tests/support/NodesOfType.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace
{
std::vector<CCardNode*> LindenCards(CTreeModel& model)
{
    std::vector<CCardNode*> apCards;
    if (CGenerator* pCards = FindGeneratorByName(model, QStringLiteral("Leaf cards")))
        std::ranges::copy_if(NodesOfType<CCardNode>(*pCards), std::back_inserter(apCards),
                             [](const CCardNode* pCard) { return pCard->HasValidPosition(); });
    return apCards;
}
} // namespace

// In the growth animation the Linden's leaf cards ride on their growing branches: none shows before
// the branches have grown, some show part way, moved with the branch that carries them, and at the
// timeline's end every card is about where the tree without growth puts it. The cards once stayed
// whole at their final places, floating where no branch had grown yet.
TEST(CCardNodeGrowth, TheLindensCardsRideOnTheirGrowingBranches)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.LoadComputed("Games/Linden.avp"));
    CTreeModel& model = tree.Model();
    std::map<const CCardNode*, SVector3> mapWhole;
    for (const CCardNode* pCard : LindenCards(model))
        mapWhole[pCard] = pCard->GetCardPosition();
    ASSERT_GT(mapWhole.size(), 100u);
    const std::uint32_t uEnd = model.GetTimelineData().m_uiEndFrame;
    ASSERT_GT(uEnd, 0u);

    ASSERT_NO_FATAL_FAILURE(ComputeWithGrowth(model, true));
    for (const CCardNode* pCard : LindenCards(model))
        EXPECT_EQ(pCard->GetLod0().m_sSkin.m_uiNumVertices, 0u);

    ASSERT_NO_FATAL_FAILURE(ComputeAtFrame(model, uEnd / 2));
    int nShown = 0;
    int nMoved = 0;
    const std::vector<CCardNode*> apCards = LindenCards(model);
    for (const CCardNode* pCard : apCards)
    {
        if (pCard->GetLod0().m_sSkin.m_uiNumVertices == 0)
            continue;
        ++nShown;
        nMoved += (pCard->GetCardPosition() - mapWhole[pCard]).Length() > 1.0e-3f ? 1 : 0;
    }
    EXPECT_GT(nShown, 0);
    EXPECT_LT(nShown, int(apCards.size()));
    EXPECT_GT(nMoved, 0) << "the shown cards stayed where the whole tree has them";

    ASSERT_NO_FATAL_FAILURE(ComputeAtFrame(model, uEnd));
    for (const CCardNode* pCard : LindenCards(model))
    {
        EXPECT_GT(pCard->GetLod0().m_sSkin.m_uiNumVertices, 0u);
        // The grown branches at the end come within millimetres of the whole ones.
        EXPECT_LT((pCard->GetCardPosition() - mapWhole[pCard]).Length(), 1.0e-2f);
    }

    // Without growth every card is whole again.
    ASSERT_NO_FATAL_FAILURE(ComputeWithGrowth(model, false));
    for (const CCardNode* pCard : LindenCards(model))
    {
        EXPECT_GT(pCard->GetLod0().m_sSkin.m_uiNumVertices, 0u);
        EXPECT_LT((pCard->GetCardPosition() - mapWhole[pCard]).Length(), 1.0e-5f);
    }
}
