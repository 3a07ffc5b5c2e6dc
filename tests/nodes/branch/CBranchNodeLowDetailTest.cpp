#include "nodes/branch/CBranchNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// The box of the skin's vertices that the indices name.
SBox IndexedBounds(const SSkinMesh& skin, const std::uint32_t* pIndices, std::size_t nIndices)
{
    SBox box;
    for (std::size_t i = 0; i < nIndices; ++i)
        box.AddPoint(skin.m_pVertices[pIndices[i]].m_vecPosition);
    return box;
}
} // namespace

// The Oak as the program computes it: every plain ring skin has a lighter form over its own
// vertices with half its triangles or fewer in all, and each reaches as far as its full skin,
// within the tolerance, so that no limb goes missing or shorter.
TEST(CBranchNodeLowDetail, LighterSkinsHaveHalfTheTrianglesAndReachAsFarAsTheFullOnes)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("VFX/Oak.avp"));
    tree.Model().SetComputeDisabled(false);
    ASSERT_TRUE(tree.Model().ComputeHeadless(0));

    std::vector<const CBranchNode*> apBranches;
    SBox treeBox;
    for (const CGenerator* pGenerator : tree.Model().GetComputeOrder())
        for (const CNode* pNode : pGenerator->GetNodes())
            if (const auto* pBranch = dynamic_cast<const CBranchNode*>(pNode))
            {
                apBranches.push_back(pBranch);
                const SSkinMesh& skin = pBranch->GetLevelZero().m_sMainSkin;
                if (skin.m_uiNumIndices > 0)
                    treeBox.AddBox(IndexedBounds(skin, skin.m_pIndices, skin.m_uiNumIndices));
            }
    ASSERT_GT(apBranches.size(), 1000u);
    ASSERT_TRUE(treeBox.IsValid());
    const float fTolerance = 0.001f * (treeBox.m_vecMax - treeBox.m_vecMin).Length();

    std::uint64_t uWhole = 0;
    std::uint64_t uLighter = 0;
    int nLighter = 0;
    std::vector<std::uint32_t> aIndices;
    for (const CBranchNode* pBranch : apBranches)
    {
        const SSkinMesh* pSkin = pBranch->BuildLowDetailSkin(fTolerance, aIndices);
        if (pSkin == nullptr)
        {
            EXPECT_TRUE(aIndices.empty());
            continue;
        }
        ++nLighter;
        EXPECT_EQ(pSkin, &pBranch->GetLevelZero().m_sMainSkin);
        ASSERT_EQ(aIndices.size() % 3, 0u);
        ASSERT_FALSE(aIndices.empty());
        EXPECT_LE(aIndices.size(), std::size_t(pSkin->m_uiNumIndices));
        EXPECT_LT(*std::max_element(aIndices.begin(), aIndices.end()), pSkin->m_uiNumVertices);
        uWhole += pSkin->m_uiNumIndices / 3;
        uLighter += aIndices.size() / 3;
        const SBox full = IndexedBounds(*pSkin, pSkin->m_pIndices, pSkin->m_uiNumIndices);
        const SBox lighter = IndexedBounds(*pSkin, aIndices.data(), aIndices.size());
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(lighter.m_vecMin[c], full.m_vecMin[c], fTolerance);
            EXPECT_NEAR(lighter.m_vecMax[c], full.m_vecMax[c], fTolerance);
        }
    }
    EXPECT_GT(nLighter, int(apBranches.size()) * 9 / 10);
    EXPECT_LE(uLighter * 2, uWhole);
}
