#include "nodes/leafmesh/CLeafMeshNode.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/leafmesh/SLeafGrowthRecord.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/GrowthTimeline.h"
#include "tests/support/NodesOfType.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
std::map<const CLeafMeshNode*, std::vector<SVector3>> HazelLeafVertices(CTreeModel& model)
{
    std::map<const CLeafMeshNode*, std::vector<SVector3>> mapLeaves;
    CGenerator* pLeaves = FindGeneratorByName(model, QStringLiteral("Leaves"));
    if (pLeaves == nullptr)
        return mapLeaves;
    for (const CLeafMeshNode* pLeaf : NodesOfType<CLeafMeshNode>(*pLeaves))
    {
        const SSkinMesh& skin = pLeaf->GetLod0().m_main;
        std::vector<SVector3>& aPositions = mapLeaves[pLeaf];
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            aPositions.push_back(skin.m_pVertices[i].m_vecPosition);
    }
    return mapLeaves;
}
} // namespace

// At the timeline's end the Hazel's grown leaves are the leaves of the tree without growth. Each
// growing leaf was turned about its twig once more by its angle around it, on top of the turn the
// twig's frame already carries, so full-grown leaves stood rotated and, blended toward their final
// frame, squashed.
TEST(CLeafMeshNodeGrowth, TheHazelsLeavesGrowIntoTheLeavesOfTheWholeTree)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    // What the growth wizard's Grow style gives the generators; growth itself still off.
    model.RunGrowthWizard(false);
    ASSERT_TRUE(model.ComputeHeadless(0));
    const auto mapWhole = HazelLeafVertices(model);
    ASSERT_GT(mapWhole.size(), 100u);
    const std::uint32_t uEnd = model.GetTimelineData().m_uiEndFrame;
    ASSERT_GT(uEnd, 0u);

    ASSERT_NO_FATAL_FAILURE(ComputeWithGrowth(model, true));
    ASSERT_NO_FATAL_FAILURE(ComputeAtFrame(model, uEnd));
    const auto mapGrown = HazelLeafVertices(model);
    ASSERT_EQ(mapGrown.size(), mapWhole.size());
    int nVertices = 0;
    int nOff = 0;
    float fWorst = 0.0f;
    for (const auto& [pLeaf, aWhole] : mapWhole)
    {
        const std::vector<SVector3>& aGrown = mapGrown.at(pLeaf);
        ASSERT_NE(pLeaf->GetGrowthRecord(), nullptr);
        EXPECT_FLOAT_EQ(pLeaf->GetGrowthRecord()->m_fGrowthFraction, 1.0f);
        ASSERT_EQ(aGrown.size(), aWhole.size());
        for (std::size_t i = 0; i < aWhole.size(); ++i)
        {
            const float fDistance = (aGrown[i] - aWhole[i]).Length();
            fWorst = std::max(fWorst, fDistance);
            nOff += fDistance > 1.0e-3f ? 1 : 0;
            ++nVertices;
        }
    }
    EXPECT_GT(nVertices, 1000);
    EXPECT_EQ(nOff, 0) << "of " << nVertices << " leaf vertices; the worst is off by " << fWorst;
}
