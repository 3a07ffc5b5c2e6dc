#include "model/CTreeModel.h"

#include "assets/CAssets.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/SampleTree.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

CGenerator* FindGenerator(CTreeModel& model, const char* szName)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetName() == QString::fromLatin1(szName))
            return pGenerator;
    }
    return nullptr;
}

int PlacedNodes(CGenerator& generator)
{
    int nPlaced = 0;
    for (CNode* pNode : generator.GetNodes())
        nPlaced += pNode != nullptr && pNode->HasValidPosition() && !pNode->IsRemoved() ? 1 : 0;
    return nPlaced;
}

// What the mask pane's notification leads to: the whole tree computes again.
void RecomputeForMasks(CTreeModel& model)
{
    model.OnMaskAssetsChanged(true);
    for (int i = 0; i < 100 && (i == 0 || model.IsComputePending()); ++i)
        model.ContinueCompute(nullptr);
}

} // namespace

TEST(CTreeModelMasks, TexcoordAndImageMasksReadTheBranchSkinWhereTwigsAttach)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.LoadComputed("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    CGenerator* pTwigs = FindGenerator(model, "Twigs");
    CGenerator* pLeaves = FindGenerator(model, "Leaves");
    ASSERT_NE(pTwigs, nullptr);
    ASSERT_NE(pLeaves, nullptr);
    const int nTwigs = PlacedNodes(*pTwigs);
    const int nLeaves = PlacedNodes(*pLeaves);
    ASSERT_GT(nTwigs, 20);
    ASSERT_GT(nLeaves, 20);

    CAssets& assets = *model.GetAssets();
    CAssets::SMask& mask = assets.GetMasks()[assets.AddMask("mask_top", -1)];
    const std::int32_t nMaskId = mask.ID;
    mask.Type = 1;
    mask.MinU = -1000.0f;
    mask.MaxU = 1000.0f;
    mask.MinV = -1000.0f;
    mask.MaxV = 1000.0f;
    assets.RebuildIndexMaps();
    model.OnMaskAssetsChanged(true);
    pTwigs->DropMask(nMaskId);
    std::vector<std::int32_t> anMasks;
    pTwigs->GetMaskIds(anMasks);
    ASSERT_EQ(anMasks, std::vector<std::int32_t>{nMaskId});

    // Every texture coordinate lies in the box; only a ray grazing the rim of a skin may miss it.
    RecomputeForMasks(model);
    EXPECT_GE(PlacedNodes(*pTwigs), nTwigs * 9 / 10);
    EXPECT_GE(PlacedNodes(*pLeaves), nLeaves * 9 / 10);
    // A box the bark's coordinates never reach keeps none, and excluding it keeps them all again.
    CAssets::SMask& stored = assets.GetMasks()[std::size_t(assets.FindMaskIndex(nMaskId))];
    stored.MinU = 1000.0f;
    stored.MaxU = 2000.0f;
    RecomputeForMasks(model);
    EXPECT_EQ(PlacedNodes(*pTwigs), 0);
    EXPECT_EQ(PlacedNodes(*pLeaves), 0);
    stored.Exclusive = true;
    RecomputeForMasks(model);
    EXPECT_EQ(PlacedNodes(*pTwigs), nTwigs);
    stored.Exclusive = false;

    // An image from black at V = 0 to white at V = 1 lets through the upper half of each bark tile.
    constexpr std::uint32_t knSize = 256;
    std::vector<float> afImage(knSize * knSize);
    for (std::uint32_t y = 0; y < knSize; ++y)
        for (std::uint32_t x = 0; x < knSize; ++x)
            afImage[y * knSize + x] = float(y) / float(knSize - 1);
    stored.Type = 2;
    stored.m_pSamples = afImage.data();
    stored.m_nWidth = knSize;
    stored.m_nHeight = knSize;
    RecomputeForMasks(model);
    const int nHalf = PlacedNodes(*pTwigs);
    EXPECT_GT(nHalf, nTwigs / 4);
    EXPECT_LT(nHalf, nTwigs * 3 / 4);
    // All black: no spot passes.
    std::fill(afImage.begin(), afImage.end(), 0.0f);
    RecomputeForMasks(model);
    EXPECT_EQ(PlacedNodes(*pTwigs), 0);
    // The library does not own the test's image.
    stored.m_pSamples = nullptr;
    stored.m_nWidth = 0;
    stored.m_nHeight = 0;
}
