#include "nodes/cage/CCageNode.h"

#include "nodes/branch/CBranchNode.h"
#include "nodes/cap/CCapNode.h"
#include "nodes/SCageFace.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{

// A branch whose subdivision cage sits on the branch itself, so that its children find it.
class CCagedBranch : public CBranchNode
{
public:
    bool OwnsCage() const override { return m_pCage != nullptr; }
    CNode* GetCage() const override { return m_pCage; }
    CCageNode* m_pCage = nullptr;
};

// A skinned branch along +Z at (fX, 0, 0) that takes part in subdivision, with a cap on its end.
struct SCagedCap
{
    SCagedCap(CCageNode& cage, int nRadial, float fX)
    {
        std::vector<SSpinePoint> aSpine = StraightSpine(4, 8.0f, 1.0f, 1.0f);
        for (SSpinePoint& point : aSpine)
            point.m_vecPosition.x = fX;
        PrepareSkinnedBranch(m_branch, aSpine, nRadial, 1.0f);
        m_branch.GetLevelZero().m_vSpinePoints.clear();
        m_branch.SetState(CNode::NS_VALID_POSITION, true);
        SetSetting(m_branch, CBranchNode::R_SKIN_VISIBILITY, 1.0f);
        m_branch.ComputeFullGeometry();
        // Taking part only from here on: the branch keeps its polygon skin for the cap to read.
        SetIntSetting(m_branch, CBranchNode::R_SKIN_TYPE, 1);
        m_branch.m_pCage = &cage;
        m_branch.SetSeedId(std::uint32_t(fX));
        m_branch.AddChild(&m_cap, true);
        m_cap.GetParameters()[CCapNode::R_SEGMENTS_RINGS].m_base.SetInt(2);
    }
    ~SCagedCap() { m_branch.RemoveChild(&m_cap, true); }
    SCagedCap(const SCagedCap&) = delete;
    SCagedCap& operator=(const SCagedCap&) = delete;

    void Build()
    {
        m_cap.ComputeSpine();
        m_cap.BuildGeometry(0);
    }

    CCagedBranch m_branch;
    CCapNode m_cap;
};

std::map<std::pair<int, int>, int> CountFaceEdgeUses(const CCageNode::SControlMesh& control)
{
    std::map<std::pair<int, int>, int> mapEdges;
    for (const std::vector<int>& anFace : control.m_aFaces)
    {
        for (std::size_t k = 0; k < anFace.size(); ++k)
            ++mapEdges[std::minmax(anFace[k], anFace[(k + 1) % anFace.size()])];
    }
    return mapEdges;
}

} // namespace

TEST(CCageNode, ControlMeshMergesCornersAndCollapsesRepeatedOnes)
{
    std::vector<SCageFace> aFaces(2);
    const float afSquare[2][4][3] = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                     {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 1, 0}}};
    for (int f = 0; f < 2; ++f)
    {
        for (int c = 0; c < 4; ++c)
            std::copy(afSquare[f][c], afSquare[f][c] + 3, aFaces[std::size_t(f)].m_aCorners[c].m_afPosition);
    }
    // An offset moves its corner before merging.
    aFaces[0].m_aCorners[0].m_afDisplacement[2] = 0.5f;
    const CCageNode::SControlMesh control = CCageNode::BuildControlMesh({&aFaces});
    EXPECT_EQ(control.m_aPositions.size(), 5u);
    ASSERT_EQ(control.m_aFaces.size(), 2u);
    EXPECT_EQ(control.m_aFaces[0].size(), 4u);
    EXPECT_EQ(control.m_aFaces[1].size(), 3u);
    EXPECT_FLOAT_EQ(control.m_aPositions[0].z, 0.5f);
    // The shared edge is one edge.
    const auto mapEdges = CountFaceEdgeUses(control);
    EXPECT_EQ(mapEdges.size(), 6u);

    SSkinMesh refined;
    CCageNode::Refine(control, 1, refined);
    // One Catmull-Clark step: a quad becomes four quads, a triangle three.
    EXPECT_EQ(refined.m_uiNumQuadIndices, 4u * 7u);
    EXPECT_EQ(refined.GetTriangleCount(), 14u);
}

TEST(CCageNode, CapsHandTheCageAClosedEndForEveryRimCount)
{
    for (const int nRadial : {6, 7, 8, 9})
    {
        SCOPED_TRACE(nRadial);
        CCageNode cage;
        SCagedCap caged(cage, nRadial, 0.0f);
        caged.Build();
        ASSERT_TRUE(caged.m_cap.IsSubdivisionParticipant());
        const std::vector<CNode*> apParticipants = cage.GetParticipants();
        ASSERT_EQ(apParticipants.size(), 1u);
        EXPECT_EQ(apParticipants[0], &caged.m_cap);
        // The meshes went to the cage.
        EXPECT_EQ(caged.m_cap.GetLevel(0)->m_sDisc.m_uiNumVertices, 0u);
        const std::vector<SCageFace>& aRecords = *caged.m_cap.GetCageRecords();
        const int nCentreQuads = (nRadial + 1) / 2;
        EXPECT_EQ(int(aRecords.size()), nRadial /* lip */ + nRadial /* band */ + nCentreQuads);
        EXPECT_EQ(aRecords.front().m_nPart, CCapNode::PART_LIP);
        EXPECT_EQ(aRecords.back().m_nPart, CCapNode::PART_DISC);

        const CCageNode::SControlMesh control = CCageNode::BuildControlMesh({&aRecords});
        int nOpen = 0;
        for (const auto& [edge, nUses] : CountFaceEdgeUses(control))
        {
            EXPECT_LE(nUses, 2);
            nOpen += nUses == 1 ? 1 : 0;
        }
        // Only the branch's ring stays open.
        EXPECT_EQ(nOpen, nRadial);
    }
}

TEST(CCageNode, ParticipantsAndRefinementDoNotDependOnTheThreadCount)
{
    constexpr int knCaps = 12;
    const auto run = [](int nThreads) {
        CCageNode cage;
        std::vector<std::unique_ptr<SCagedCap>> apCaps;
        for (int i = 0; i < knCaps; ++i)
            apCaps.push_back(std::make_unique<SCagedCap>(cage, 7 + i % 3, 10.0f * float(i)));
        cage.ComputeSpine();
#pragma omp parallel for schedule(dynamic) num_threads(nThreads)
        for (int i = 0; i < knCaps; ++i)
            apCaps[std::size_t(i)]->Build();
        std::vector<CNode*> apParticipants = cage.GetParticipants();
        std::vector<int> anOrder;
        for (CNode* pNode : apParticipants)
        {
            for (int i = 0; i < knCaps; ++i)
                if (&apCaps[std::size_t(i)]->m_cap == pNode)
                    anOrder.push_back(i);
        }
        cage.RefineCage();
        std::vector<float> afPositions;
        const SSkinMesh& refined = cage.GetRefinedMesh();
        for (std::uint32_t v = 0; v < refined.m_uiNumVertices; ++v)
        {
            const SVector3& p = refined.m_pVertices[v].m_vecPosition;
            afPositions.insert(afPositions.end(), {p.x, p.y, p.z});
        }
        return std::make_pair(anOrder, afPositions);
    };
    const auto one = run(1);
    const auto eight = run(8);
    EXPECT_EQ(one.first.size(), std::size_t(knCaps));
    EXPECT_EQ(one.first, eight.first);
    EXPECT_FALSE(one.second.empty());
    EXPECT_EQ(one.second, eight.second);
}

TEST(CCageNode, ANewComputeForgetsTheParticipants)
{
    CCageNode cage;
    CCapNode cap;
    cage.AddParticipant(&cap);
    cage.AddParticipant(&cap);
    EXPECT_EQ(cage.GetParticipants().size(), 1u);
    cage.ComputeSpine();
    EXPECT_TRUE(cage.GetParticipants().empty());
    EXPECT_EQ(cage.GetSubdivisionCage(), &cage);
}
