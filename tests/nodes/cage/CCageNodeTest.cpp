/*
 * Feeds quads to a cage node, has it weld and refine them, and checks what each participant gets
 * back in its skin meshes. Two kinds of participant supply the quads: SCagedCap builds a real cap
 * on a skinned branch, and CCageTestParticipant serves faces laid out by hand and holds two skins
 * for the result. A pass starts with the cage's ComputeSpine, which empties its participant list,
 * goes on with registration through a cap's Build or AddParticipant, and ends with RefineCage.
 * Surfaces are judged mainly by counting how many faces use each edge: one use is an open border,
 * two a closed seam. The tests on thread counts repeat a whole pass with one and eight threads and
 * compare the results exactly.
 */
#include "nodes/cage/CCageNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/branch/CBranchNode.h"
#include "nodes/cap/CCapNode.h"
#include "nodes/SCageFace.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/ThreadCountRuns.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace
{

// A branch whose subdivision cage sits on the branch itself, so that its children find it.
class CCagedBranch : public CBranchNode
{
public:
    // False until m_pCage is set, which lets SCagedCap compute the branch's geometry before the
    // branch counts as a cage owner.
    bool OwnsCage() const override { return m_pCage != nullptr; }
    CNode* GetCage() const override { return m_pCage; }
    // Not owned. The tests declare the cage before the caps that point to it, so it is destroyed
    // after them.
    CCageNode* m_pCage = nullptr;
};

// A skinned branch along +Z at (fX, 0, 0) that takes part in subdivision, with a cap on its end.
struct SCagedCap
{
    // The order of the steps matters: the skin is computed while the branch has no cage, then the
    // cage is set, and the cap is attached last.
    SCagedCap(CCageNode& cage, int nRadial, float fX)
    {
        std::vector<SSpinePoint> aSpine = StraightSpine(4, 8.0f, 1.0f, 1.0f);
        // Moving the whole spine sideways keeps the caps of one test apart. Radius 1 branches
        // placed 10 apart share no corners that the cage could weld.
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
        // Each branch of the thread test gets a seed of its own this way, 0, 10, 20 and so on up
        // to 110. fX must not be negative, as converting a negative float to an unsigned type is
        // undefined.
        m_branch.SetSeedId(std::uint32_t(fX));
        m_branch.AddChild(&m_cap, true);
        // Two rings give the disc a band of quads around its centre quads, which the record counts
        // in the rim test depend on.
        m_cap.GetParameters()[CCapNode::R_SEGMENTS_RINGS].m_base.SetInt(2);
    }
    // The cap is a member declared after the branch and so is destroyed first. Detaching it here
    // keeps the branch from holding a pointer to a dead child.
    ~SCagedCap() { m_branch.RemoveChild(&m_cap, true); }
    // A copy would hold a branch whose child pointer still leads to the cap of the source object.
    SCagedCap(const SCagedCap&) = delete;
    SCagedCap& operator=(const SCagedCap&) = delete;

    // Registers the cap with the cage as a side effect of building level 0. The cage's own
    // ComputeSpine has to run before this, since it would drop the registration again.
    void Build()
    {
        m_cap.ComputeSpine();
        m_cap.BuildGeometry(0);
    }

    CCagedBranch m_branch;
    CCapNode m_cap;
};

// Maps each edge to its number of uses. The smaller index goes first, so two faces that run along
// an edge in opposite directions count the same key. A face with a repeated corner adds an edge
// from that corner to itself.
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

// A participant that hands the cage faces laid out by the test and keeps what comes back.
class CCageTestParticipant : public CCapNode
{
public:
    // The cage ignores nodes that answer false here, as the test with a plain, parentless cap
    // shows.
    bool IsSubdivisionParticipant() const override { return true; }
    const std::vector<SCageFace>* GetCageRecords() const override { return &m_aFaces; }
    // Channels 0 and 1 are backed by the two member skins. Other numbers, negative ones included,
    // give null.
    SSkinMesh* GetSubdivisionSkin(int nChannel) override
    {
        return nChannel >= 0 && nChannel < 2 ? &m_aSkins[nChannel] : nullptr;
    }
    // The mark sticks: nothing in this class clears it, so a participant refined twice still shows
    // a fault from the first pass.
    void MarkFaultyQuads() override { m_bFaulty = true; }
    bool HasFaultyQuads() const override { return m_bFaulty; }

    // A unit quad on the grid at (x, y) in the z = 0 plane, counter-clockwise seen from +z.
    SCageFace& AddQuad(float fX, float fY, bool bFlip = false)
    {
        // The returned reference points into the vector and dies when the next quad makes it grow.
        // Callers finish editing a face before they add another.
        SCageFace& face = m_aFaces.emplace_back();
        // The face stores the participant's address, so the participant has to stay where it is
        // once it has quads.
        face.m_pOwner = this;
        const float afCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int c = 0; c < 4; ++c)
        {
            // Reading the corners backwards gives (0,1), (1,1), (1,0), (0,0): the same square, but
            // running clockwise.
            const int k = bFlip ? 3 - c : c;
            SCageFace::SCorner& corner = face.m_aCorners[c];
            corner.m_afPosition[0] = fX + afCorners[k][0];
            corner.m_afPosition[1] = fY + afCorners[k][1];
            // The texture coordinates repeat the place on the grid, so a test can still tell which
            // grid point a vertex came from after the cage has moved it.
            corner.m_afTexCoords[0] = corner.m_afPosition[0];
            corner.m_afTexCoords[1] = corner.m_afPosition[1];
            corner.m_fRelaxWeight = 1.0f;
        }
        return face;
    }

    std::vector<SCageFace> m_aFaces;
    SSkinMesh m_aSkins[2];
    bool m_bFaulty = false;
};

void SetCageTestLevel(CCageNode& cage, int nLevel)
{
    cage.GetParameters()[CCageNode::R_SUBDIVISION_LEVEL].m_base.SetInt(nLevel);
}

void SetCageTestRelax(CCageNode& cage, float fRelax)
{
    cage.GetParameters()[CCageNode::R_SUBDIVISION_RELAX].m_base.SetFloat(fRelax);
}

// Refines the participants' faces as a compute does.
void RefineCageTest(CCageNode& cage, const std::vector<CCageTestParticipant*>& apParticipants)
{
    // Has to come before the registrations, because it empties the list. It also makes repeated
    // calls on one cage independent: each pass sees just the participants handed to it.
    cage.ComputeSpine();
    for (CCageTestParticipant* pParticipant : apParticipants)
        cage.AddParticipant(pParticipant);
    cage.RefineCage();
}

// The positions a skin's quads use, each edge once, with how many quads use it.
std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> CageTestEdgeUses(
    const std::vector<const SSkinMesh*>& apSkins)
{
    // The keys are exact positions and not vertex indices. Vertices that were split at a texture
    // seam, or that lie in two different skins, still meet in one edge, provided their coordinates
    // are equal to the last bit that matters to a float comparison.
    std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> mapEdges;
    for (const SSkinMesh* pSkin : apSkins)
    {
        // Adding to q instead of subtracting from the unsigned count keeps an empty skin from
        // wrapping around to a huge limit.
        for (std::uint32_t q = 0; q + 3 < pSkin->m_uiNumQuadIndices; q += 4)
            for (std::uint32_t c = 0; c < 4; ++c)
            {
                const SVector3& a = pSkin->m_pVertices[pSkin->m_pQuadIndices[q + c]].m_vecPosition;
                const SVector3& b = pSkin->m_pVertices[pSkin->m_pQuadIndices[q + (c + 1) % 4]].m_vecPosition;
                // std::minmax returns references to the two temporary arrays. They are copied into
                // the key within this same expression; kept in an auto variable for later, they
                // would dangle.
                ++mapEdges[std::minmax(std::array<float, 3>{a.x, a.y, a.z}, std::array<float, 3>{b.x, b.y, b.z})];
            }
    }
    return mapEdges;
}

} // namespace

TEST(CCageNode, ControlMeshMergesCornersAndKeepsEveryQuadFourCornered)
{
    std::vector<SCageFace> aFaces(2);
    // The second square names (1,1,0) twice, so it is a triangle stored as a quad. It shares the
    // edge from (1,0,0) to (1,1,0) with the first.
    const float afSquare[2][4][3] = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                     {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 1, 0}}};
    for (int f = 0; f < 2; ++f)
    {
        for (int c = 0; c < 4; ++c)
            std::copy(afSquare[f][c], afSquare[f][c] + 3, aFaces[std::size_t(f)].m_aCorners[c].m_afPosition);
    }
    // Within the weld tolerance is the same corner.
    aFaces[1].m_aCorners[0].m_afPosition[0] += 4e-6f;
    // The 4e-6 shift spans more than thirty float steps near 1, so a plain equality test would
    // keep the two corners apart. Welding needs the tolerance.
    const CCageNode::SControlMesh control = CCageNode::BuildControlMesh({&aFaces});
    // Four corners from the first square and (2,0,0) from the second. The shifted (1,0,0) and both
    // copies of (1,1,0) weld onto corners that exist already.
    EXPECT_EQ(control.m_aPositions.size(), 5u);
    ASSERT_EQ(control.m_aFaces.size(), 2u);
    EXPECT_EQ(control.m_aFaces[0].size(), 4u);
    // A repeated corner stays: the refinement rejects such a quad.
    ASSERT_EQ(control.m_aFaces[1].size(), 4u);
    EXPECT_EQ(control.m_aFaces[1][2], control.m_aFaces[1][3]);
    // The first corner keeps its position.
    EXPECT_EQ(control.m_aPositions[1].x, 1.0f);
    // Four edges of the square, two new ones through (2,0,0), and the edge from (1,1,0) to itself
    // that the repeated corner causes. The shared edge counts once.
    EXPECT_EQ(CountFaceEdgeUses(control).size(), 7u);
    // A cap's lip quad whose rings coincide is read as the triangle it is.
    aFaces[1].m_ucCollapsible = 1;
    const CCageNode::SControlMesh lip = CCageNode::BuildControlMesh({&aFaces});
    ASSERT_EQ(lip.m_aFaces.size(), 2u);
    // With the flag set, the repeated corner is dropped, and its edge to itself goes with it:
    // seven edges become six.
    EXPECT_EQ(lip.m_aFaces[1].size(), 3u);
    EXPECT_EQ(CountFaceEdgeUses(lip).size(), 6u);
}

TEST(CCageNode, CapsHandTheCageTheirEndForEveryRimCount)
{
    // Two even and two odd rims, as the centre of the disc is filled differently for each.
    for (const int nRadial : {6, 7, 8, 9})
    {
        SCOPED_TRACE(nRadial);
        CCageNode cage;
        SCagedCap caged(cage, nRadial, 0.0f);
        // Run before Build, so that the registration made there survives until RefineCage.
        cage.ComputeSpine();
        caged.Build();
        ASSERT_TRUE(caged.m_cap.IsSubdivisionParticipant());
        const std::vector<CNode*> apParticipants = cage.GetParticipants();
        ASSERT_EQ(apParticipants.size(), 1u);
        EXPECT_EQ(apParticipants[0], &caged.m_cap);
        // The meshes went to the cage.
        EXPECT_EQ(caged.m_cap.GetLevel(0)->m_sDisc.m_uiNumVertices, 0u);
        const std::vector<SCageFace>& aRecords = *caged.m_cap.GetCageRecords();
        // Each centre quad covers two rim edges; an odd rim leaves its last wedge open.
        const int nCentreQuads = nRadial / 2;
        // With 7 rim edges, 7 / 2 = 3 centre quads cover six of them. The wedge left over is
        // bounded by the seventh edge and two spokes, three open edges in total. The records then
        // number 7 + 7 + 3 = 17, against 8 + 8 + 4 = 20 for a rim of 8.
        const int nWedge = nRadial % 2 == 1 ? 3 : 0;
        EXPECT_EQ(int(aRecords.size()), nRadial /* lip */ + nRadial /* band */ + nCentreQuads);
        EXPECT_EQ(aRecords.front().m_nPart, CCapNode::PART_LIP);
        EXPECT_EQ(aRecords.back().m_nPart, CCapNode::PART_DISC);

        const CCageNode::SControlMesh control = CCageNode::BuildControlMesh({&aRecords});
        int nOpen = 0;
        // More than two uses would mean that sheets of the surface meet in one edge, which the
        // refinement rejects.
        for (const auto& [edge, nUses] : CountFaceEdgeUses(control))
        {
            EXPECT_LE(nUses, 2);
            nOpen += nUses == 1 ? 1 : 0;
        }
        // Only the branch's ring stays open, and an odd rim's wedge.
        EXPECT_EQ(nOpen, nRadial + nWedge);
        // The disc's quads have four corners each.
        for (std::size_t f = 0; f < control.m_aFaces.size(); ++f)
        {
            // The same index is used for faces and records, which relies on BuildControlMesh
            // giving one face per record in the order of the records.
            if (aRecords[f].m_nPart == CCapNode::PART_DISC)
            {
                // The set drops repeats, so four entries left means four different welded corners.
                EXPECT_EQ(std::set<int>(control.m_aFaces[f].begin(), control.m_aFaces[f].end()).size(), 4u) << f;
            }
        }

        // Refined twice, the lip and the disc come back as one smooth closed end.
        SetCageTestLevel(cage, 2);
        // Refines the registration made by Build. Another ComputeSpine at this point would leave
        // the cage without participants.
        cage.RefineCage();
        const SSkinMesh& lip = caged.m_cap.GetLevel(0)->m_sLip;
        const SSkinMesh& disc = caged.m_cap.GetLevel(0)->m_sDisc;
        ASSERT_GT(lip.m_uiNumQuadIndices, 0u);
        ASSERT_GT(disc.m_uiNumQuadIndices, 0u);
        // Each quad has four indices and splits into two triangles, hence half the number of quad
        // indices.
        EXPECT_EQ(lip.GetTriangleCount(), lip.m_uiNumQuadIndices / 2);
        int nRefinedOpen = 0;
        for (const auto& [edge, nUses] : CageTestEdgeUses({&lip, &disc}))
        {
            EXPECT_LE(nUses, 2);
            nRefinedOpen += nUses == 1 ? 1 : 0;
        }
        // Every level halves an open edge, so two levels turn one into four. A rim of 7 has 7 + 3
        // = 10 open control edges and 40 refined ones.
        EXPECT_EQ(nRefinedOpen, 4 * (nRadial + nWedge));
        // The marker points at a rejected quad, so it stays hidden after a pass that accepts them
        // all.
        EXPECT_FALSE(cage.IsMarkerShown());
        for (const SSkinMesh* pSkin : {&lip, &disc})
            for (std::uint32_t v = 0; v < pSkin->m_uiNumVertices; ++v)
                EXPECT_NEAR(pSkin->m_pVertices[v].m_vecNormal.Length(), 1.0f, 1e-4f);
    }
}

TEST(CCageNode, ParticipantsAndRefinementDoNotDependOnTheThreadCount)
{
    constexpr int knCaps = 12;
    // Each run builds its own cage and caps from scratch, so nothing carries over from the run
    // with the other thread count.
    const auto run = [](int nThreads) {
        CCageNode cage;
        std::vector<std::unique_ptr<SCagedCap>> apCaps;
        for (int i = 0; i < knCaps; ++i)
            apCaps.push_back(std::make_unique<SCagedCap>(cage, 7 + i % 3, 10.0f * float(i)));
        // Has to finish before the loop. Below, the caps register with the one shared cage from
        // several threads, in an order that dynamic scheduling leaves open, and the list must
        // still come out the same.
        cage.ComputeSpine();
#pragma omp parallel for schedule(dynamic) num_threads(nThreads)
        for (int i = 0; i < knCaps; ++i)
            apCaps[std::size_t(i)]->Build();
        std::vector<CNode*> apParticipants = cage.GetParticipants();
        // Addresses differ between the two runs, so the participants are translated into cap
        // numbers that can be compared.
        std::vector<int> anOrder;
        for (CNode* pNode : apParticipants)
        {
            for (int i = 0; i < knCaps; ++i)
                if (&apCaps[std::size_t(i)]->m_cap == pNode)
                    anOrder.push_back(i);
        }
        SetCageTestLevel(cage, 2);
        cage.RefineCage();
        std::vector<float> afPositions;
        for (const std::unique_ptr<SCagedCap>& pCap : apCaps)
            for (const SSkinMesh* pSkin : {&pCap->m_cap.GetLevel(0)->m_sLip, &pCap->m_cap.GetLevel(0)->m_sDisc})
                for (std::uint32_t v = 0; v < pSkin->m_uiNumVertices; ++v)
                {
                    const SMeshVertex& vertex = pSkin->m_pVertices[v];
                    // Positions, one normal component and one texture coordinate stand for the
                    // vertex. Their order also shows a change in vertex numbering.
                    afPositions.insert(afPositions.end(), {vertex.m_vecPosition.x, vertex.m_vecPosition.y,
                                                           vertex.m_vecPosition.z, vertex.m_vecNormal.z,
                                                           vertex.m_afTexCoords[0]});
                }
        return std::make_pair(anOrder, afPositions);
    };
    const auto one = run(1);
    const auto eight = run(8);
    EXPECT_EQ(one.first.size(), std::size_t(knCaps));
    EXPECT_EQ(one.first, eight.first);
    EXPECT_FALSE(one.second.empty());
    // Compared without a tolerance: even a different order of float additions that changes the
    // last bit would fail.
    EXPECT_EQ(one.second, eight.second);
}

TEST(CCageNode, ANewComputeForgetsTheParticipants)
{
    CCageNode cage;
    CCageTestParticipant cap;
    // Has no parent and so no cage to find, which makes it a node that takes no part.
    CCapNode notTakingPart;
    cage.AddParticipant(&notTakingPart);
    EXPECT_TRUE(cage.GetParticipants().empty());
    cage.AddParticipant(&cap);
    // Registering the same node twice leaves a single entry, so its quads are not taken twice.
    cage.AddParticipant(&cap);
    EXPECT_EQ(cage.GetParticipants().size(), 1u);
    cage.ComputeSpine();
    EXPECT_TRUE(cage.GetParticipants().empty());
    EXPECT_EQ(cage.GetSubdivisionCage(), &cage);
}

TEST(CCageNode, TheUnrefinedCageComesBackMovedByItsOffsetsAndRelaxation)
{
    // A 3 x 3 grid of quads whose centre square is lifted; each corner asks for offsets.
    CCageNode cage;
    // The level is left at its default, under which the nine quads come back undivided.
    CCageTestParticipant grid;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            grid.AddQuad(float(x), float(y));
    for (SCageFace& face : grid.m_aFaces)
        for (SCageFace::SCorner& corner : face.m_aCorners)
        {
            // True for the four grid points (1,1), (2,1), (1,2) and (2,2), the corners of the
            // centre square.
            const bool bInner = corner.m_afPosition[0] > 0.5f && corner.m_afPosition[0] < 2.5f &&
                                corner.m_afPosition[1] > 0.5f && corner.m_afPosition[1] < 2.5f;
            // Both fields act as offsets, whatever the relax setting. With relax 0 the corner at x
            // = 1, y = 1 comes back at x = 1.5 and z = 1. Quads that share a corner ask for the
            // same values here.
            corner.m_afRelaxation[2] = bInner ? 1.0f : 0.0f;
            corner.m_afDisplacement[0] = 0.5f;
        }
    // The channel the grid does not use is emptied.
    grid.m_aSkins[1].SetVertices(std::vector<SMeshVertex>(3));
    // Leftover content for channel 1, so that the count of 0 further down proves the pass cleared
    // it.
    grid.m_aSkins[1].SetQuadIndices({0, 1, 2, 2}, true);

    for (const float fRelax : {0.0f, 1.0f})
    {
        SCOPED_TRACE(fRelax);
        SetCageTestRelax(cage, fRelax);
        RefineCageTest(cage, {&grid});
        EXPECT_EQ(cage.GetCageSize(), 9);
        // Nine quads have 36 corners, which weld into the 4 x 4 points of the grid.
        EXPECT_EQ(cage.GetCagePositions().size(), 16u);
        EXPECT_EQ(grid.m_aSkins[1].m_uiNumVertices, 0u);
        const SSkinMesh& skin = grid.m_aSkins[0];
        ASSERT_EQ(skin.m_uiNumQuadIndices, 36u);
        // A vertex per welded corner and distinct texture coordinates: the grid has no seams.
        EXPECT_EQ(skin.m_uiNumVertices, 16u);
        for (std::uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
        {
            const SMeshVertex& vertex = skin.m_pVertices[v];
            // Read from the texture coordinates because the positions have been moved by now.
            const bool bInner = vertex.m_afTexCoords[0] > 0.5f && vertex.m_afTexCoords[0] < 2.5f &&
                                vertex.m_afTexCoords[1] > 0.5f && vertex.m_afTexCoords[1] < 2.5f;
            if (fRelax == 0.0f)
            {
                EXPECT_FLOAT_EQ(vertex.m_vecPosition.x, vertex.m_afTexCoords[0] + 0.5f);
                EXPECT_FLOAT_EQ(vertex.m_vecPosition.z, bInner ? 1.0f : 0.0f);
            }
            else if (bInner)
            {
                // Pulled down towards the rim, the lifted vertices stay above it.
                EXPECT_LT(vertex.m_vecPosition.z, 1.0f);
                EXPECT_GT(vertex.m_vecPosition.z, 0.0f);
            }
            EXPECT_NEAR(vertex.m_vecNormal.Length(), 1.0f, 1e-5f);
            EXPECT_EQ(vertex.m_fPositionW, 1.0f);
        }
    }
}

TEST(CCageNode, RejectedQuadsRevertToTheCageAndMarkTheirParticipant)
{
    // m_fnBreak adds the offending quad to an empty participant. m_bMarker says whether the
    // marker's x is checked; that the marker is shown is expected in every case.
    struct SCase
    {
        const char* m_szName;
        std::function<void(CCageTestParticipant&)> m_fnBreak;
        bool m_bMarker;
    };
    // In the first case the good quad and the flipped one both run from (1,0) to (1,1) along their
    // shared edge. Neighbours that face the same way run along it in opposite directions.
    const SCase aCases[] = {
        {"flipped neighbour", [](CCageTestParticipant& bad) { bad.AddQuad(1, 0, true); }, false},
        {"third quad on an edge",
         [](CCageTestParticipant& bad) {
             // Standing on the edge the two good quads share.
             SCageFace& face = bad.AddQuad(0, 1);
             // Moves the far corners from (1,2) and (0,2) to (1,1,1) and (0,1,1). The quad now
             // stands upright on the edge from (0,1) to (1,1), as that edge's third user.
             face.m_aCorners[2].m_afPosition[1] = 1.0f;
             face.m_aCorners[2].m_afPosition[2] = 1.0f;
             face.m_aCorners[3].m_afPosition[1] = 1.0f;
             face.m_aCorners[3].m_afPosition[2] = 1.0f;
         },
         false},
        {"a corner repeated exactly",
         [](CCageTestParticipant& bad) {
             SCageFace& face = bad.AddQuad(1, 0);
             // Corners 1 and 2 both lie at (2,0) now, which is where the x of 2 for the marker
             // comes from.
             face.m_aCorners[2] = face.m_aCorners[1];
         },
         true},
        {"two corners welded together",
         [](CCageTestParticipant& bad) {
             SCageFace& face = bad.AddQuad(1, 0);
             // 5e-6 is about twenty float steps near 2, so the corners differ as numbers but weld.
             // EXPECT_FLOAT_EQ allows four steps, so the marker has to sit at the first corner and
             // not at the shifted one.
             face.m_aCorners[2].m_afPosition[0] = face.m_aCorners[1].m_afPosition[0] + 5e-6f;
             face.m_aCorners[2].m_afPosition[1] = face.m_aCorners[1].m_afPosition[1];
         },
         true},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        CCageNode cage;
        SetCageTestLevel(cage, 2);
        SetCageTestRelax(cage, 0.0f);
        CCageTestParticipant good;
        good.AddQuad(0, 0);
        good.AddQuad(0, 1);
        // A first pass without the bad quads shows that the good ones refine by themselves.
        RefineCageTest(cage, {&good});
        EXPECT_FALSE(good.m_bFaulty);
        // Two quads, split into 4 x 4 = 16 each by two levels, with four indices per quad: 128.
        EXPECT_EQ(good.m_aSkins[0].m_uiNumQuadIndices, 2u * 16u * 4u);

        CCageTestParticipant bad;
        test.m_fnBreak(bad);
        // One rejected quad stops the refinement for everybody in the cage, but the mark goes to
        // the participant that supplied it.
        RefineCageTest(cage, {&good, &bad});
        EXPECT_FALSE(good.m_bFaulty);
        EXPECT_TRUE(bad.m_bFaulty);
        EXPECT_EQ(cage.IsMarkerShown(), true);
        if (test.m_bMarker)
        {
            EXPECT_FLOAT_EQ(cage.GetMarkerPosition().x, 2.0f);
        }
        // Both get their quads of the cage back, unrefined.
        EXPECT_EQ(good.m_aSkins[0].m_uiNumQuadIndices, 2u * 4u);
        EXPECT_EQ(bad.m_aSkins[0].m_uiNumQuadIndices, 4u * bad.m_aFaces.size());
    }
}

TEST(CCageNode, LargeCagesRefineTheSameOnOneAndEightThreads)
{
    // Tori large enough that the passes of the refinement run in parallel, the second with enough
    // control vertices for the relaxation too: two participants, both channels, a texture seam
    // where the torus closes, wind weights, carried words, offsets and relaxation weights that
    // differ from corner to corner.
    struct SCase
    {
        int m_nAround;
        int m_nAcross;
        int m_nLevel;
    };
    // The first torus has 16640 control quads and is refined twice, the second has 65536 and is
    // refined once.
    for (const SCase& test : {SCase{130, 128, 2}, SCase{256, 256, 1}})
    {
        SCOPED_TRACE(test.m_nAround);
        const int nAround = test.m_nAround;
        const int nAcross = test.m_nAcross;
        const auto build = [&] {
            CCageNode cage;
            SetCageTestLevel(cage, test.m_nLevel);
            SetCageTestRelax(cage, 0.5f);
            CCageTestParticipant first;
            CCageTestParticipant second;
            const auto point = [&](int i, int j) {
                // The modulo sends the index past the end back to 0, so the closing corners get
                // exactly the first ones' positions and the torus welds shut.
                const float a = 2.0f * std::numbers::pi_v<float> * float(i % nAround) / float(nAround);
                const float b = 2.0f * std::numbers::pi_v<float> * float(j % nAcross) / float(nAcross);
                const float r = 10.0f + 3.0f * std::cos(b);
                return std::array<float, 3>{r * std::cos(a), r * std::sin(a), 3.0f * std::sin(b)};
            };
            for (int i = 0; i < nAround; ++i)
                for (int j = 0; j < nAcross; ++j)
                {
                    // Splits the torus into halves that touch along two rings, so welding and
                    // smoothing have to work across participants.
                    CCageTestParticipant& owner = i < nAround / 2 ? first : second;
                    SCageFace& face = owner.m_aFaces.emplace_back();
                    face.m_pOwner = &owner;
                    // Patches of 7 by 5 quads alternate between two parts, which puts borders
                    // between the channels all over the surface.
                    face.m_nPart = (i / 7 + j / 5) % 2;
                    const int aiCorners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
                    for (int c = 0; c < 4; ++c)
                    {
                        const auto [ci, cj] = aiCorners[c];
                        SCageFace::SCorner& corner = face.m_aCorners[c];
                        const std::array<float, 3> p = point(ci, cj);
                        std::copy(p.begin(), p.end(), corner.m_afPosition);
                        // Taken from the index before wrapping: the closing corners get 1 where
                        // the first ones have 0. Equal positions with different coordinates are
                        // what makes the seam.
                        corner.m_afTexCoords[0] = float(ci) / float(nAround);
                        corner.m_afTexCoords[1] = float(cj) / float(nAcross);
                        corner.m_afWind[0] = float(ci % 5) * 0.25f;
                        corner.m_afWind[1] = float(cj % 3) * 0.5f;
                        // Quads that meet at a vertex reach it through different corners, so they
                        // bring the values 0, 1, 2 and 3 to the same place.
                        corner.m_fExtra = float(c);
                        // Ranges from 0.5 to 1. In the first case the quads even disagree across
                        // the seam, as 130 % 4 = 2 while index 0 gives 0.
                        corner.m_fRelaxWeight = 0.5f + 0.5f * float((ci + cj) % 4) / 3.0f;
                        corner.m_afDisplacement[2] = 0.01f * float(ci % 3);
                        corner.m_afRelaxation[0] = 0.02f * float(cj % 2);
                    }
                }
            RefineCageTest(cage, {&first, &second});
            std::vector<std::vector<std::uint8_t>> aaSkins;
            for (const CCageTestParticipant* pParticipant : {&first, &second})
                for (const SSkinMesh& skin : pParticipant->m_aSkins)
                {
                    // Comparing raw bytes is stricter than comparing floats: 0 and -0 count as
                    // different.
                    const auto* pVertices = reinterpret_cast<const std::uint8_t*>(skin.m_pVertices);
                    const auto* pExtras = reinterpret_cast<const std::uint8_t*>(skin.m_pVertexExtras);
                    const auto* pQuads = reinterpret_cast<const std::uint8_t*>(skin.m_pQuadIndices);
                    const auto* pTriangles = reinterpret_cast<const std::uint8_t*>(skin.m_pIndices);
                    // Each skin adds its vertices, extras, quads and triangles in this order. The
                    // quad count at the end steps through the list in fours and depends on it.
                    aaSkins.emplace_back(pVertices, pVertices + skin.m_uiNumVertices * sizeof(SMeshVertex));
                    aaSkins.emplace_back(pExtras, pExtras + skin.m_uiNumVertices * sizeof(SMeshVertexExtra));
                    aaSkins.emplace_back(pQuads, pQuads + skin.m_uiNumQuadIndices * sizeof(std::uint32_t));
                    aaSkins.emplace_back(pTriangles, pTriangles + skin.m_uiNumIndices * sizeof(std::uint32_t));
                }
            return aaSkins;
        };
        const auto [one, eight] = BuildOnOneAndEightThreads(build);
        // Two participants with two skins each and four arrays per skin.
        ASSERT_EQ(one.size(), 16u);
        for (std::size_t k = 0; k < one.size(); ++k)
        {
            SCOPED_TRACE(k);
            // Every skin has vertices and quads: four refined quads per control quad and level in all.
            EXPECT_FALSE(one[k].empty());
            EXPECT_EQ(one[k], eight[k]);
        }
        std::size_t uiQuadBytes = 0;
        for (std::size_t k = 2; k < one.size(); k += 4)
            uiQuadBytes += one[k].size();
        // The multiplication binds before the shift: 130 * 128 << 4 is 266240 quads, each with
        // four 4-byte indices.
        EXPECT_EQ(uiQuadBytes, std::size_t(nAround * nAcross << (2 * test.m_nLevel)) * 4 * sizeof(std::uint32_t));
    }
}

TEST(CCageNode, DeepLevelsStopUnderTheFaceCap)
{
    // Every level multiplies the faces by four. One face at level 11 gives 4194304 and fits, while
    // 20000 faces would give 5120000 at level 4 and are held at level 3, with 1280000. A cage
    // already at the maximum gets no level.
    const struct
    {
        int m_nLevel;
        std::size_t m_uiFaces;
        int m_nExpected;
    } aCases[] = {{0, 10, 0}, {2, 20000, 2}, {12, 1, 11}, {12, 20000, 3}, {4, CCageNode::kuMaxRefinedFaces, 0}};
    for (const auto& test : aCases)
    {
        EXPECT_EQ(CCageNode::LimitLevelForFaces(test.m_nLevel, test.m_uiFaces), test.m_nExpected)
            << test.m_nLevel << " " << test.m_uiFaces;
    }
}

TEST(CCageNode, FaceVaryingDataNamingNoRegisteredQuadWritesNothing)
{
    CCageNode cage;
    CCageTestParticipant grid;
    grid.AddQuad(0, 0);
    // A regular pass first, so that there is a registered quad and a skin whose content can be
    // seen to survive.
    RefineCageTest(cage, {&grid});
    ASSERT_EQ(grid.m_aSkins[0].m_uiNumQuadIndices, 4u);
    const std::vector<SVector3> aPositions = {SVector3(0, 0, 0), SVector3(1, 0, 0), SVector3(1, 1, 0),
                                              SVector3(0, 1, 0)};
    // One participant with one quad is registered. The pairs leave that range in turn: the first
    // value too high, the second too high, the second negative.
    for (const std::array<float, 2>& afOwner : {std::array<float, 2>{5.0f, 0.0f}, std::array<float, 2>{0.0f, 3.0f},
                                                std::array<float, 2>{0.0f, -1.0f}})
    {
        CCageNode::SFaceVarying afValues{};
        afValues[0] = afOwner[0];
        afValues[1] = afOwner[1];
        // The positions and indices describe a proper quad, so the owner values, the same at its
        // four corners, are what makes the call return false.
        EXPECT_FALSE(cage.ComputeCageFrames(aPositions, {afValues, afValues, afValues, afValues}, {0, 1, 2, 3}));
        // The skin keeps what the last good pass wrote.
        EXPECT_EQ(grid.m_aSkins[0].m_uiNumQuadIndices, 4u);
    }
}
