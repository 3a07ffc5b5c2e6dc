/*
 * Checks limbs welded onto a trunk: where their skins start, how the weld skin collapses, how ring
 * sizes run in quad skins and lower levels, whether the thread count changes the result, and how
 * the skins are cut into triangle chunks. The base fixture supplies the trunk and branch
 * generators; SetUp here only asks for five limbs and turns welding on, so each test computes the
 * model itself before it reads the nodes. Tests about welds work on the limbs that WeldedLimbs
 * returns and also check that there was at least one, since a loop over none would pass without
 * testing anything.
 */
#include "model/CTreeModel.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "nodes/branch/CBranchNode.h"
#include "nodes/STriangleChunk.h"
#include "nodes/branch/SWeldBand.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Every vertex word of the main and weld skins of each branch, in generator order.
std::vector<float> SkinWords(const CGenerator* pGenerator)
{
    // Eight floats a vertex, main skin before weld skin. A branch with 10 main and 4 weld vertices
    // adds 14 * 8 = 112 floats. The fixed order lets two runs be compared word by word.
    std::vector<float> afWords;
    for (CNode* pNode : pGenerator->GetNodes())
    {
        const auto* pBranch = dynamic_cast<const CBranchNode*>(pNode);
        if (pBranch == nullptr)
            continue;
        for (const SSkinMesh* pSkin : {&pBranch->GetLevelZero().m_sMainSkin, &pBranch->GetLevelZero().m_sWeldSkin})
            for (std::uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            {
                const SMeshVertex& vertex = pSkin->m_pVertices[i];
                afWords.insert(afWords.end(), {vertex.m_vecPosition.x, vertex.m_vecPosition.y,
                                               vertex.m_vecPosition.z, vertex.m_vecNormal.x, vertex.m_vecNormal.y,
                                               vertex.m_vecNormal.z, vertex.m_afTexCoords[0],
                                               vertex.m_afTexCoords[1]});
            }
    }
    return afWords;
}

// Five welded limbs on the trunk.
class CTreeModelBranchWeldTest : public CTrunkAndBranchesTest
{
protected:
    void SetUp() override
    {
        // The base creates m_pBranches, so its SetUp has to succeed before the pointer is copied
        // below.
        ASSERT_NO_FATAL_FAILURE(CTrunkAndBranchesTest::SetUp());
        m_pLimbs = m_pBranches;
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pLimbs, u"Generation:Absolute:Number", 5.0f));
        // Nothing is computed here; the number and the welding switch take effect when a test
        // computes.
        ZelProperty* pWeld = m_pLimbs->FindProperty(u"Skin:Welding:Enabled");
        ASSERT_NE(pWeld, nullptr);
        pWeld->SetBool(true);
    }

    // The limbs whose weld found its band on the trunk.
    std::vector<CBranchNode*> WeldedLimbs() const
    {
        // A limb counts only if it has a band, the band is valid and the limb carries the welded
        // flag. The function returns a value, so it can use EXPECT but not ASSERT.
        std::vector<CBranchNode*> apLimbs;
        for (CNode* pNode : m_pLimbs->GetNodes())
        {
            auto* pLimb = dynamic_cast<CBranchNode*>(pNode);
            EXPECT_NE(pLimb, nullptr);
            // EXPECT does not stop the function, so a node that is no branch still has to be
            // guarded against here.
            const SWeldBand* pBand = pLimb != nullptr ? pLimb->GetWeldBand() : nullptr;
            if (pBand != nullptr && pBand->m_bValid && (pLimb->GetBranchFlags() & CBranchNode::kuWelded) != 0)
                apLimbs.push_back(pLimb);
        }
        return apLimbs;
    }

    // The same generator as the base's m_pBranches, under the name these tests use.
    CGenerator* m_pLimbs = nullptr;
};
} // namespace

TEST_F(CTreeModelBranchWeldTest, LimbSkinsStartOnTheirWeldBands)
{
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
    const std::string strOutput = m_app.TakeText();
    EXPECT_EQ(strOutput.find("<error>"), std::string::npos) << strOutput;
    EXPECT_EQ(strOutput.find("INTERNAL"), std::string::npos) << strOutput;
    // The trunk has to grow without any message, while the limbs may report others than the two
    // ruled out below.
    EXPECT_EQ(GenerationMessages(m_pTrunks), std::vector<int>());
    // No weld failed, none lacked the segments to weld.
    for (int nMessage : GenerationMessages(m_pLimbs))
    {
        EXPECT_NE(nMessage, 34);
        EXPECT_NE(nMessage, 51);
    }

    ASSERT_EQ(m_pTrunks->GetNodes().size(), 1u);
    const auto* pTrunk = dynamic_cast<const CBranchNode*>(m_pTrunks->GetNodes().front());
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_GT(pTrunk->GetLevelZero().m_sMainSkin.m_uiNumVertices, 0u);
    EXPECT_FALSE(HasNaN(pTrunk->GetLevelZero().m_sMainSkin));

    for (CNode* pNode : m_pLimbs->GetNodes())
    {
        const auto* pLimb = dynamic_cast<const CBranchNode*>(pNode);
        ASSERT_NE(pLimb, nullptr);
        EXPECT_FALSE(HasNaN(pLimb->GetLevelZero().m_sMainSkin));
        EXPECT_FALSE(HasNaN(pLimb->GetLevelZero().m_sWeldSkin));
    }
    const std::vector<CBranchNode*> apWelded = WeldedLimbs();
    EXPECT_FALSE(apWelded.empty());
    for (const CBranchNode* pLimb : apWelded)
    {
        const SBranchLodGeometry& record = pLimb->GetLevelZero();
        const SWeldBand* pBand = pLimb->GetWeldBand();
        // The skin reaches down to the band on the trunk: its first ring is the band's weld line,
        // and every ring up to the one after the weld ring has the band's size.
        const int K = pBand->m_nWeldRing;
        // The loop below reads points 0 to K + 1. With K at 2 that is rings 0 to 3, so the spine
        // needs at least four points.
        ASSERT_GE(K, 2);
        ASSERT_GT(int(record.m_vSpinePoints.size()), K + 1);
        for (int i = 0; i <= K + 1; ++i)
            EXPECT_EQ(record.m_vSpinePoints[std::size_t(i)].m_nVertexCount, pBand->GetPointCount()) << i;
        // The weld skin covers the base from the band on; the main skin lies just inside it there.
        const SSpinePoint& first = record.m_vSpinePoints.front();
        // The loop below reads one weld vertex for each vertex of the first ring.
        ASSERT_GE(record.m_sWeldSkin.m_uiNumVertices, std::uint32_t(first.m_nVertexCount));
        EXPECT_GT(record.m_sWeldSkin.m_uiNumIndices, 0u);
        // Allows the main skin 4 percent of the base radius plus a small fixed amount. A radius of
        // 0.5 gives 0.02 + 0.0001 = 0.0201, much looser than the 0.0001 allowed for the weld skin.
        const float fInside = 0.01f * record.m_vSpinePoints.front().m_fRadius * 4.0f + 1e-4f;
        for (int k = 0; k < first.m_nVertexCount; ++k)
        {
            // Index k pairs a band point with the vertex of the same place in the first ring of
            // both skins. Both skins use the same vertex offset, which the spine point holds.
            const SVector3& vecBand = pBand->m_aRing0[std::size_t(k)].m_vecPosition;
            const SVector3& vecWeld = record.m_sWeldSkin.m_pVertices[first.m_nFirstVertex + k].m_vecPosition;
            const SVector3& vecSkin = record.m_sMainSkin.m_pVertices[first.m_nFirstVertex + k].m_vecPosition;
            EXPECT_LT((vecWeld - vecBand).Length(), 1e-4f) << k;
            EXPECT_LT((vecSkin - vecBand).Length(), fInside) << k;
        }
    }
}

// Computes the same tree with one thread and with eight and demands equal floats, with no
// tolerance, so that a result which depends on the order of the threads shows up.
TEST_F(CTreeModelBranchWeldTest, WeldedSkinsAreTheSameOnOneAndEightThreads)
{
    // Enough limbs that the generator computes them in a parallel region.
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pLimbs, u"Generation:Absolute:Number", 40.0f));
    // The setting outlasts the test body, so it is put back after the two runs.
    const int nSaved = omp_get_max_threads();
    std::vector<float> aafRuns[2];
    const int anThreads[2] = {1, 8};
    for (int i = 0; i < 2; ++i)
    {
        omp_set_num_threads(anThreads[i]);
        // Nothing but the thread count changes between the two recomputes.
        ASSERT_TRUE(RecomputeBoth());
        aafRuns[i] = SkinWords(m_pLimbs);
        const std::vector<float> afTrunk = SkinWords(m_pTrunks);
        // The trunk's words follow those of the limbs, so both skins of both generators take part
        // in the comparison.
        aafRuns[i].insert(aafRuns[i].end(), afTrunk.begin(), afTrunk.end());
    }
    omp_set_num_threads(nSaved);
    // Two empty runs would compare equal and prove nothing.
    ASSERT_FALSE(aafRuns[0].empty());
    // Equal sizes keep the loop within the second run.
    ASSERT_EQ(aafRuns[0].size(), aafRuns[1].size());
    for (std::size_t w = 0; w < aafRuns[0].size(); ++w)
    {
        // Stops at the first word that differs. The printed w tells where: 19 = 2 * 8 + 3 is the
        // normal's x of the third vertex. A NaN fails too, since it does not equal itself.
        ASSERT_EQ(aafRuns[0][w], aafRuns[1][w]) << w;
    }
}

// Each weld vertex below the weld ring carries, in its detail data, the position it moves to; this
// has to be the vertex of the same column in the first ring of the main skin.
TEST_F(CTreeModelBranchWeldTest, TheWeldSkinCollapsesOntoTheFirstRing)
{
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
    int nChecked = 0;
    for (CBranchNode* pLimb : WeldedLimbs())
    {
        const SWeldBand* pBand = pLimb->GetWeldBand();
        // Builds level zero anew, so the record and the vertex pointers are read only after this
        // call.
        pLimb->BuildLodGeometry(0, 0.0f, false, true);
        const SBranchLodGeometry& record = pLimb->GetLevelZero();
        const SSpinePoint& first = record.m_vSpinePoints.front();
        // Ring 0 is the target itself and the weld ring is left out: with a weld ring of 4, rings
        // 1, 2 and 3 are checked.
        for (int i = 1; i < pBand->m_nWeldRing; ++i)
        {
            const SSpinePoint& point = record.m_vSpinePoints[std::size_t(i)];
            // The weld skin may end below the weld ring.
            for (int j = 0; j < point.m_nVertexCount &&
                            std::uint32_t(point.m_nFirstVertex + j) < record.m_sWeldSkin.m_uiNumVertices;
                 ++j)
            {
                const SMeshVertex& weld = record.m_sWeldSkin.m_pVertices[point.m_nFirstVertex + j];
                // The target comes from the main skin, although the moving vertex belongs to the
                // weld skin. Column j exists in both rings because the rings up to the weld share
                // the band's size.
                const SVector3& vecTarget = record.m_sMainSkin.m_pVertices[first.m_nFirstVertex + j].m_vecPosition;
                EXPECT_EQ(SVector3(weld.m_afLodData[0], weld.m_afLodData[1], weld.m_afLodData[2]), vecTarget);
                ++nChecked;
            }
        }
    }
    // Fails if no limb was welded or if each weld skin ended before ring 1.
    EXPECT_GT(nChecked, 0);
}

// Above the weld, the rings of a quad skin must be all even or all odd in size along one branch.
TEST_F(CTreeModelBranchWeldTest, QuadSkinsKeepOneRingParityAboveTheWeld)
{
    // Has to be set before the compute that builds the skins.
    m_document.GetModel().SetBranchGeometryQuads(true);
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
    int nChecked = 0;
    for (const CGenerator* pGenerator : {m_pTrunks, m_pLimbs})
        for (CNode* pNode : pGenerator->GetNodes())
        {
            const auto* pBranch = dynamic_cast<const CBranchNode*>(pNode);
            ASSERT_NE(pBranch, nullptr);
            const SBranchLodGeometry& record = pBranch->GetLevelZero();
            const SWeldBand* pBand = pBranch->GetWeldBand();
            const bool bWelded = (pBranch->GetBranchFlags() & CBranchNode::kuWelded) != 0 && pBand != nullptr;
            // Rings 0 to the weld ring + 1 have the band's size, which need not share the parity
            // of the rest. With a weld ring of 3, checking starts at ring 5; a branch without a
            // weld starts at ring 0.
            const std::size_t uiFirst = bWelded ? std::size_t(pBand->m_nWeldRing + 2) : 0;
            // A branch with no ring above its weld has nothing to compare and is not counted.
            if (record.m_vSpinePoints.size() <= uiFirst)
                continue;
            EXPECT_FALSE(HasNaN(record.m_sMainSkin));
            EXPECT_GT(record.m_sMainSkin.m_uiNumQuadIndices, 0u);
            // The first ring checked sets the parity for the others: sizes 8, 6, 6 pass, while 8,
            // 7 fails at the second.
            const int nParity = record.m_vSpinePoints[uiFirst].m_nVertexCount % 2;
            for (std::size_t i = uiFirst; i < record.m_vSpinePoints.size(); ++i)
                EXPECT_EQ(record.m_vSpinePoints[i].m_nVertexCount % 2, nParity) << i;
            ++nChecked;
        }
    // There is one trunk, so more than one means that at least one limb was checked as well.
    EXPECT_GT(nChecked, 1);
}

// Builds a reduced level on limbs already welded at full detail, and checks both the new level and
// that the band they share is left unchanged.
TEST_F(CTreeModelBranchWeldTest, LowerLevelsStartOnTwoWeldRings)
{
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
    int nChecked = 0;
    for (CBranchNode* pLimb : WeldedLimbs())
    {
        const SWeldBand* pBand = pLimb->GetWeldBand();
        // Kept from before the reduced build, to compare with the band afterwards.
        const int nFullRings = pBand->m_nWeldRing;
        // Makes room for levels 0 to 2, so that level 1 exists when it is built next.
        pLimb->SetLodCount(3);
        pLimb->BuildLodGeometry(1, 0.5f, false, true);
        const SBranchLodGeometry* pLevel = pLimb->GetLevel(1);
        ASSERT_NE(pLevel, nullptr);
        // Rings 0 to 3 are read below, which takes four points.
        ASSERT_GE(pLevel->m_vSpinePoints.size(), 4u);
        EXPECT_FALSE(HasNaN(pLevel->m_sMainSkin));
        // Rings 0 to 3 (two weld rings, the lifted start and the ring above) share one size.
        for (std::size_t i = 1; i <= 3; ++i)
            EXPECT_EQ(pLevel->m_vSpinePoints[i].m_nVertexCount, pLevel->m_vSpinePoints[0].m_nVertexCount) << i;
        // The band's weld ring count stays that of full detail.
        EXPECT_EQ(pLimb->GetWeldBand()->m_nWeldRing, nFullRings);
        ++nChecked;
    }
    EXPECT_GT(nChecked, 0);
}

// Compares the chunks from the start node one by one with a list worked out from the skins, then
// hides the limbs and expects chunks of the trunk alone.
TEST_F(CTreeModelBranchWeldTest, BranchSkinsAreTheLeavesObstacles)
{
    CTreeModel& model = m_document.GetModel();
    ASSERT_TRUE(model.ComputeHeadless(0));
    ASSERT_NE(model.GetStartNode(), nullptr);

    // Every full-detail skin with triangles, main and weld, in runs of 33 triangles, each boxed
    // tightly about the vertices it names.
    std::vector<const SSkinMesh*> apExpected;
    // Trunk before limbs, and main skin before weld skin, is also the order in which the chunks
    // have to arrive.
    for (const CGenerator* pGenerator : {m_pTrunks, m_pLimbs})
        for (CNode* pNode : pGenerator->GetNodes())
        {
            const auto* pBranch = dynamic_cast<const CBranchNode*>(pNode);
            ASSERT_NE(pBranch, nullptr);
            for (const SSkinMesh* pSkin : {&pBranch->GetLevelZero().m_sMainSkin, &pBranch->GetLevelZero().m_sWeldSkin})
                if (pSkin->m_uiNumIndices >= 3)
                    apExpected.push_back(pSkin);
        }
    std::vector<STriangleChunk> aObstacles;
    model.GetStartNode()->BuildTriangleChunks(aObstacles);
    // Runs on across the skins, because the chunks of all of them lie in one flat list.
    std::size_t uNext = 0;
    for (const SSkinMesh* pSkin : apExpected)
    {
        const SSkinMesh& skin = *pSkin;
        // 33 triangles are 99 indices. A skin of 240 indices gives the runs 0 to 99, 99 to 198 and
        // 198 to 240, the last with 14 triangles.
        for (std::uint32_t uiFirst = 0; uiFirst < skin.m_uiNumIndices; uiFirst += 99)
        {
            // Fatal, because the next line reads that element.
            ASSERT_LT(uNext, aObstacles.size());
            const STriangleChunk& obstacle = aObstacles[uNext++];
            // A chunk points into the skin's own arrays and holds no copy, so it is of use only as
            // long as that skin is neither rebuilt nor freed.
            EXPECT_EQ(obstacle.m_pVertices, skin.m_pVertices);
            EXPECT_EQ(obstacle.m_puiIndices, skin.m_pIndices);
            EXPECT_EQ(obstacle.m_uiFirstIndex, uiFirst);
            EXPECT_EQ(obstacle.m_uiEndIndex, std::min(uiFirst + 99u, skin.m_uiNumIndices));
            EXPECT_EQ(obstacle.m_uQuads, 0);
            EXPECT_NE(dynamic_cast<CBranchNode*>(obstacle.m_pOwner), nullptr);
            // The largest float values, with the signs turned, so that the first vertex replaces
            // both bounds.
            float afMin[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
            float afMax[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
            for (std::uint32_t v = obstacle.m_uiFirstIndex; v < obstacle.m_uiEndIndex; ++v)
            {
                // Goes through the indices, so only vertices used by this run widen the box, not
                // the whole skin.
                const SVector3& p = skin.m_pVertices[skin.m_pIndices[v]].m_vecPosition;
                const float afPoint[3] = {p.x, p.y, p.z};
                for (int a = 0; a < 3; ++a)
                {
                    afMin[a] = std::min(afMin[a], afPoint[a]);
                    afMax[a] = std::max(afMax[a], afPoint[a]);
                }
            }
            for (int a = 0; a < 3; ++a)
            {
                // Exact equality is fair here, since min and max pick existing values and round
                // nothing.
                EXPECT_EQ(obstacle.m_afMin[a], afMin[a]);
                EXPECT_EQ(obstacle.m_afMax[a], afMax[a]);
            }
        }
    }
    // Every chunk was matched; one left over would mean geometry that was not expected.
    EXPECT_EQ(uNext, aObstacles.size());

    // A hidden generator is in nobody's way.
    m_pLimbs->SetHidden(true);
    // Empties the list so that chunks from the first call cannot count. No compute comes between,
    // so hiding must work on the next chunk build.
    aObstacles.clear();
    model.GetStartNode()->BuildTriangleChunks(aObstacles);
    for (const STriangleChunk& obstacle : aObstacles)
        EXPECT_EQ(obstacle.m_pOwner->GetGenerator(), m_pTrunks);
    // Without this the loop above would also pass on an empty list.
    EXPECT_FALSE(aObstacles.empty());
}
