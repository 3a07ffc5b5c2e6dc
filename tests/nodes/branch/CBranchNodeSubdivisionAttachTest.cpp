#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "nodes/cage/CCageNode.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SCageFace.h"
#include "nodes/branch/SCageQuad.h"
#include "nodes/SCageVertex.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "tests/nodes/TestNode.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/OpenQuadLoops.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{

// A branch whose subdivision cage sits on the branch itself, with a flat 4 x 4 sheet of cage faces
// at y = 1 facing +Y: vertex (i, j) at x = i - 2, z = j - 2.
class CSheetParent : public CBranchNode
{
public:
    CSheetParent()
    {
        SSubdivisionSkin& skin = EnsureSubdivisionSkin();
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
            {
                SCageVertex vertex;
                vertex.m_vecPosition = SVector3(float(i - 2), 1.0f, float(j - 2));
                skin.m_vCageVertices.push_back(vertex);
            }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                const int anCorners[4] = {5 * i + j, 5 * i + j + 1, 5 * (i + 1) + j + 1, 5 * (i + 1) + j};
                SCageFace face;
                face.m_ucSkinFace = 1;
                SCageQuad quad;
                for (int c = 0; c < 4; ++c)
                {
                    quad.m_anVertices[c] = anCorners[c];
                    const SVector3& p = skin.m_vCageVertices[std::size_t(anCorners[c])].m_vecPosition;
                    face.m_aCorners[c].m_afPosition[0] = p.x;
                    face.m_aCorners[c].m_afPosition[1] = p.y;
                    face.m_aCorners[c].m_afPosition[2] = p.z;
                }
                skin.m_vFaces.push_back(face);
                skin.m_vQuads.push_back(quad);
            }
    }
    bool OwnsCage() const override { return m_bCage; }
    CNode* GetCage() const override { return m_bCage ? const_cast<CCageNode*>(&m_cage) : nullptr; }

    // A child axis from (x, 0, z) along +Y (or -Y).
    int Attach(float fX, float fZ, float fRadius, bool bAway = false, bool bRectangular = false)
    {
        SMatrix3x3 matFrame;
        if (bAway)
            matFrame.SetRow(1, SVector3(0, -1, 0));
        m_vecAttach = SVector3(fX, 0.0f, fZ);
        return AttachSubdivisionChild(m_vecAttach, m_fRoll, m_fParentValue, matFrame, fRadius, 0.0f, 0.0f, m_aRing,
                                      m_aHole, bRectangular);
    }
    // Turns face k's corners to face away from +Y; its vertices stay where they are.
    void TurnAway(std::size_t k)
    {
        SCageFace& face = GetSubdivisionSkin()->m_vFaces[k];
        std::swap(face.m_aCorners[1], face.m_aCorners[3]);
    }

    CCageNode m_cage;
    bool m_bCage = true;
    SVector3 m_vecAttach;
    float m_fRoll = 0.0f;
    float m_fParentValue = -1.0f;
    std::vector<SCageVertex> m_aRing;
    std::vector<std::int32_t> m_aHole;
};

} // namespace

TEST(CBranchNodeSubdivisionAttach, ResultsForMissingCageFailedParentMissedAxisAndSuccess)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bCage;
        bool m_bParentFailed;
        bool m_bNoFaces;
        bool m_bAway;
        int m_nResult;
    };
    const SCase aCases[] = {
        {"no cage", false, false, false, false, 4},
        {"parent failed", true, true, false, false, 4},
        {"no faces", true, false, true, false, 3},
        {"axis misses", true, false, false, true, 3},
        {"quad hit", true, false, false, false, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CSheetParent parent;
        parent.m_bCage = c.m_bCage;
        parent.GetSubdivisionSkin()->m_bIntersectionFailed = c.m_bParentFailed;
        parent.GetSubdivisionSkin()->m_fParentValue = 0.5f;
        if (c.m_bNoFaces)
            parent.GetSubdivisionSkin()->m_vFaces.clear();
        EXPECT_EQ(parent.Attach(0.5f, 0.5f, 0.2f, c.m_bAway), c.m_nResult);
        EXPECT_EQ(parent.m_aRing.empty(), c.m_nResult != 0);
        EXPECT_EQ(parent.m_aHole.empty(), c.m_nResult != 0);
        if (c.m_nResult == 0)
        {
            // The hit point lies on the sheet (on the quad's diagonal, which the first triangle
            // takes); a narrow child takes the one quad it hits.
            ExpectVectorNear(parent.m_vecAttach, SVector3(0.5f, 1.0f, 0.5f), 1e-5f);
            EXPECT_EQ(parent.m_aHole, std::vector<std::int32_t>{10});
            EXPECT_EQ(parent.m_aRing.size(), 4u);
            EXPECT_FLOAT_EQ(parent.m_fParentValue, 0.5f);
            // The quad's U axis is +Z: the ring starts at a corner 45 degrees off it.
            EXPECT_NEAR(std::fabs(parent.m_fRoll), 45.0f, 1e-3f);
        }
    }
}

TEST(CBranchNodeSubdivisionAttach, WideChildTakesEveryQuadAroundTheVertexAndWalksItsRim)
{
    CSheetParent parent;
    ASSERT_EQ(parent.Attach(0.0f, 0.0f, 0.6f), 0);
    EXPECT_EQ(std::set<std::int32_t>(parent.m_aHole.begin(), parent.m_aHole.end()),
              (std::set<std::int32_t>{5, 6, 9, 10}));
    ASSERT_EQ(parent.m_aRing.size(), 8u);
    std::set<std::pair<float, float>> setRim;
    for (std::size_t k = 0; k < parent.m_aRing.size(); ++k)
    {
        const SVector3& p = parent.m_aRing[k].m_vecPosition;
        setRim.emplace(p.x, p.z);
        // Neighbours on the rim are one grid step apart.
        const SVector3& q = parent.m_aRing[(k + 1) % parent.m_aRing.size()].m_vecPosition;
        EXPECT_FLOAT_EQ((q - p).Length(), 1.0f);
        EXPECT_FALSE(p.x == 0.0f && p.z == 0.0f);
    }
    EXPECT_EQ(setRim.size(), 8u);
    // The start corner lies furthest along +Z.
    EXPECT_FLOAT_EQ(parent.m_aRing.front().m_vecPosition.z, 1.0f);

    // The taken faces leave the cage until the child hands them back.
    const SSubdivisionSkin& skin = *parent.GetSubdivisionSkin();
    for (std::int32_t k : parent.m_aHole)
    {
        EXPECT_EQ(skin.m_vFaces[std::size_t(k)].m_ucFlagA, 0);
        EXPECT_EQ(skin.m_vQuads[std::size_t(k)].m_ucFlag, 0);
    }
    EXPECT_EQ(CCageNode::BuildControlMesh({&skin.m_vFaces}).m_aFaces.size(), 12u);
}

TEST(CBranchNodeSubdivisionAttach, QuadsFacingAwayStayUnlessARectangularHoleNeedsThem)
{
    for (const bool bRectangular : {false, true})
    {
        SCOPED_TRACE(bRectangular);
        CSheetParent parent;
        parent.TurnAway(5);
        ASSERT_EQ(parent.Attach(0.0f, 0.0f, 0.6f, false, bRectangular), 0);
        // The L of three quads around the vertex; the rectangular hole fills its 2 x 2 block.
        const std::set<std::int32_t> setHole(parent.m_aHole.begin(), parent.m_aHole.end());
        EXPECT_EQ(setHole, bRectangular ? (std::set<std::int32_t>{5, 6, 9, 10}) : (std::set<std::int32_t>{6, 9, 10}));
        EXPECT_EQ(parent.m_aRing.size(), 8u);
    }
}

// A child wide enough for the whole sheet, around one inner quad that faces away: the hole has a
// rim outside and another round that quad. The child's base joins one loop only, so the other would
// stay open in the surface; the attachment fails instead.
TEST(CBranchNodeSubdivisionAttach, AHoleRoundAQuadLeftInItFailsTheChild)
{
    CSheetParent parent;
    parent.TurnAway(5);
    EXPECT_EQ(parent.Attach(0.0f, 0.0f, 3.0f), 1);
    // Its quads are listed for the child to hand back, as after any refusal past the hole's choice.
    EXPECT_EQ(parent.m_aHole.size(), 15u);
    EXPECT_EQ(std::find(parent.m_aHole.begin(), parent.m_aHole.end(), 5), parent.m_aHole.end());
    parent.ReleaseSubdivisionChild(parent.m_aHole);
    EXPECT_EQ(CCageNode::BuildControlMesh({&parent.GetSubdivisionSkin()->m_vFaces}).m_aFaces.size(), 16u);

    // With every quad facing the child the same hole has one rim, and the child attaches.
    CSheetParent whole;
    ASSERT_EQ(whole.Attach(0.0f, 0.0f, 3.0f), 0);
    EXPECT_EQ(whole.m_aHole.size(), 16u);
    EXPECT_EQ(whole.m_aRing.size(), 16u);
}

TEST(CBranchNodeSubdivisionAttach, SiblingOverlappingATakenHoleConflictsUntilItIsReleased)
{
    CSheetParent parent;
    ASSERT_EQ(parent.Attach(0.0f, 0.0f, 0.6f), 0);
    const std::vector<std::int32_t> aFirst = parent.m_aHole;
    EXPECT_EQ(parent.Attach(0.5f, 0.5f, 0.2f), 3);
    EXPECT_EQ(parent.Attach(1.5f, 0.5f, 0.6f), 1);
    parent.ReleaseSubdivisionChild(aFirst);
    EXPECT_EQ(parent.Attach(1.5f, 0.5f, 0.6f), 0);
}

namespace
{

// A child whose faces are a band of four quads from a parent rim of radius 2 at z = 0 to a first
// ring of radius 1.6, then four skin quads up to a second ring of radius 1 at z = 2. The corners
// sit on the axes, so that the rings are exactly round.
class CRelaxChild : public CBranchNode
{
public:
    static constexpr int r = 4;
    CRelaxChild()
    {
        SSubdivisionSkin& skin = EnsureSubdivisionSkin();
        const auto around = [](int k, float fRadius, float z) {
            const SVector3 aAxes[r] = {SVector3(1, 0, 0), SVector3(0, 1, 0), SVector3(-1, 0, 0), SVector3(0, -1, 0)};
            return aAxes[k % r] * fRadius + SVector3(0, 0, z);
        };
        for (int k = 0; k < r; ++k)
        {
            SCageVertex rim;
            rim.m_vecPosition = around(k, 2.0f, 0.0f);
            skin.m_vIntersectionRing.push_back(rim);
        }
        skin.m_vFaces.resize(std::size_t(2 * r));
        for (int l = 0; l < r; ++l)
        {
            SCageFace& band = skin.m_vFaces[std::size_t(l)];
            const SVector3 aBand[4] = {around(l + 1, 1.6f, 1.0f), around(l, 1.6f, 1.0f), around(l, 2.0f, 0.0f),
                                       around(l + 1, 2.0f, 0.0f)};
            SCageFace& quad = skin.m_vFaces[std::size_t(l + r)];
            const SVector3 aQuad[4] = {around(l + 1, 1.0f, 2.0f), around(l, 1.0f, 2.0f), around(l, 1.6f, 1.0f),
                                       around(l + 1, 1.6f, 1.0f)};
            for (int c = 0; c < 4; ++c)
            {
                Set(band.m_aCorners[c], aBand[c], c < 2 ? 0.5f : 0.0f);
                Set(quad.m_aCorners[c], aQuad[c], c < 2 ? 1.0f : 0.5f);
            }
        }
    }
    static void Set(SCageFace::SCorner& corner, const SVector3& p, float v)
    {
        corner.m_afPosition[0] = p.x;
        corner.m_afPosition[1] = p.y;
        corner.m_afPosition[2] = p.z;
        corner.m_afTexCoords[1] = v;
    }
};

float LargestRelaxation(const std::vector<SCageFace>& aFaces)
{
    float fLargest = 0.0f;
    for (const SCageFace& face : aFaces)
        for (const SCageFace::SCorner& corner : face.m_aCorners)
            for (float f : corner.m_afRelaxation)
                fLargest = std::max(fLargest, std::fabs(f));
    return fLargest;
}

} // namespace

TEST(CBranchNodeSubdivisionAttach, RelaxMovesTheFirstRingOnlyWhenItIsUnevenAndScaled)
{
    struct SCase
    {
        const char* m_szName;
        float m_fDent;
        float m_fScale;
        bool m_bMoves;
    };
    const SCase aCases[] = {
        {"round ring", 0.0f, 1.0f, false},
        {"dented ring, scale 0", 0.5f, 0.0f, false},
        {"dented ring", 0.5f, 1.0f, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CRelaxChild child;
        SetSetting(child, CBranchNode::R_SKIN_SUBDIVISION_RELAX_SCALE, c.m_fScale);
        child.GetSubdivisionSkin()->m_vIntersectionRing[0].m_vecPosition.x += c.m_fDent;
        const std::vector<SCageFace> aBefore = child.GetSubdivisionSkin()->m_vFaces;
        child.RelaxSubdivisionSkin();
        const std::vector<SCageFace>& aAfter = child.GetSubdivisionSkin()->m_vFaces;
        EXPECT_EQ(LargestRelaxation(aAfter) > 1e-4f, c.m_bMoves);
        for (std::size_t f = 0; f < aAfter.size(); ++f)
            for (int k = 0; k < 4; ++k)
            {
                if (!c.m_bMoves)
                {
                    EXPECT_FLOAT_EQ(aAfter[f].m_aCorners[k].m_afTexCoords[1],
                                    aBefore[f].m_aCorners[k].m_afTexCoords[1]);
                }
            }
        // Both faces that share a first-ring vertex move it to the same place.
        const std::size_t r = CRelaxChild::r;
        for (std::size_t l = 0; l < r; ++l)
        {
            const SCageFace::SCorner& band = aAfter[l].m_aCorners[1];
            const SCageFace::SCorner& quad = aAfter[l + r].m_aCorners[2];
            for (int i = 0; i < 3; ++i)
                EXPECT_FLOAT_EQ(band.m_afPosition[i] + band.m_afRelaxation[i],
                                quad.m_afPosition[i] + quad.m_afRelaxation[i]);
        }
    }
}

namespace
{

// A trunk up Z that owns the whole-tree cage, with limbs placed around it.
class CCageTrunk : public CBranchNode
{
public:
    bool OwnsCage() const override { return true; }
    CNode* GetCage() const override { return const_cast<CCageNode*>(&m_cage); }
    CCageNode m_cage;
};

// A limb whose start the test places, as the structure pass would.
class CPlacedLimb : public CBranchNode
{
public:
    void Place(const SVector3& vecStart, const SMatrix3x3& matFrame)
    {
        m_vecStartPosition = vecStart;
        m_matStartFrame = matFrame;
    }
};

struct SSubdividedPair
{
    std::vector<float> m_afPositions;
    std::vector<std::uint32_t> m_auQuads;
    std::size_t m_uiControlCorners = 0;
    // Faces handed to the cage: the trunk's before any hole, and every limb's.
    std::size_t m_uiTrunkFaces = 0;
    std::size_t m_uiLimbFaces = 0;
    int m_nAttached = 0;
    int m_nBatches = 0;
};

void PrepareParticipant(CBranchNode& node, const std::vector<SSpinePoint>& aSpine, int nRadial, float fRadius)
{
    PrepareSkinnedBranch(node, aSpine, nRadial, fRadius);
    SetIntSetting(node, CBranchNode::R_SKIN_TYPE, 1);
    SetSetting(node, CBranchNode::R_SKIN_VISIBILITY, 1.0f);
    SetSetting(node, CBranchNode::R_SKIN_SUBDIVISION_RELAX_SCALE, 1.0f);
}

// A trunk of radius 1 and four limbs of radius 0.2, each leaving toward the middle of one quad of
// the trunk's second row; limbs attach and compute on nThreads threads.
SSubdividedPair SubdivideTrunkWithLimbs(int nThreads)
{
    constexpr int knLimbs = 4;
    SSubdividedPair result;
    CCageTrunk trunk;
    trunk.m_cage.GetParameters()[CCageNode::R_SUBDIVISION_LEVEL].m_base.SetInt(1);
    trunk.m_cage.ComputeSpine();
    PrepareParticipant(trunk, StraightSpine(5, 8.0f, 1.0f, 1.0f), 8, 1.0f);
    trunk.SetSeedId(100);
    EXPECT_TRUE(trunk.AttachToSubdivisionParent(nullptr, false));
    trunk.SetState(CNode::NS_VALID_POSITION, true);
    trunk.ComputeFullGeometry();
    result.m_uiTrunkFaces = trunk.GetCageRecords()->size();

    std::vector<std::unique_ptr<CPlacedLimb>> apLimbs;
    const std::vector<SCageFace>& aTrunkFaces = *trunk.GetCageRecords();
    const std::size_t uiRow = aTrunkFaces.size() / 4;
    for (int i = 0; i < knLimbs; ++i)
    {
        // Toward the middle of a quad of the second row, a quarter turn apart.
        const SCageFace& face = aTrunkFaces[uiRow + uiRow * std::size_t(i) / 4];
        SVector3 vecCentre;
        for (const SCageFace::SCorner& corner : face.m_aCorners)
            vecCentre += SVector3(corner.m_afPosition[0], corner.m_afPosition[1], corner.m_afPosition[2]) * 0.25f;
        const SVector3 vecStart(0.0f, 0.0f, vecCentre.z);
        const SVector3 vecOut = (vecCentre - vecStart).Normalized();
        auto pLimb = std::make_unique<CPlacedLimb>();
        std::vector<SSpinePoint> aSpine = StraightSpine(5, 4.0f, 0.2f, 0.2f);
        SMatrix3x3 matSpine;
        matSpine.SetRow(0, SVector3(0, 0, 1));
        matSpine.SetRow(1, vecOut.Cross(SVector3(0, 0, 1)));
        matSpine.SetRow(2, vecOut);
        for (SSpinePoint& point : aSpine)
        {
            point.m_vecPosition = vecStart + vecOut * point.m_fLength;
            point.m_mFrame = matSpine;
        }
        PrepareParticipant(*pLimb, aSpine, 6, 0.2f);
        SMatrix3x3 matStart;
        matStart.SetRow(0, SVector3(0, 0, 1));
        matStart.SetRow(1, vecOut);
        matStart.SetRow(2, SVector3(0, 0, 1).Cross(vecOut));
        pLimb->Place(vecStart, matStart);
        pLimb->SetSeedId(std::uint32_t(i));
        trunk.AddChild(pLimb.get(), true);
        apLimbs.push_back(std::move(pLimb));
    }
    std::vector<int> anAttached(knLimbs, 0);
#pragma omp parallel for schedule(dynamic) num_threads(nThreads)
    for (int i = 0; i < knLimbs; ++i)
    {
        CPlacedLimb& limb = *apLimbs[std::size_t(i)];
        anAttached[std::size_t(i)] = limb.AttachToSubdivisionParent(&trunk, false) ? 1 : 0;
        limb.SetState(CNode::NS_VALID_POSITION, true);
        limb.ComputeFullGeometry();
    }
    for (int n : anAttached)
        result.m_nAttached += n;
    for (const std::unique_ptr<CPlacedLimb>& pLimb : apLimbs)
        result.m_uiLimbFaces += pLimb->GetCageRecords()->size();

    trunk.m_cage.RefineCage();
    // Each participant exports its own share of the surface; the shares meet at equal positions.
    CRecordingExportSink sink;
    trunk.AddGeometryBatches(sink);
    for (const std::unique_ptr<CPlacedLimb>& pLimb : apLimbs)
        pLimb->AddGeometryBatches(sink);
    std::map<std::array<float, 3>, std::uint32_t> mapJoined;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        ++result.m_nBatches;
        EXPECT_EQ(batch.m_eGeometryType, SGeometryBatch::SubDivBranches);
        const SSkinMesh& mesh = *batch.m_pMesh;
        std::vector<std::uint32_t> auJoined(mesh.m_uiNumVertices);
        for (std::uint32_t v = 0; v < mesh.m_uiNumVertices; ++v)
        {
            const SVector3& p = mesh.m_pVertices[v].m_vecPosition;
            const auto [it, bNew] =
                mapJoined.emplace(std::array<float, 3>{p.x, p.y, p.z}, std::uint32_t(mapJoined.size()));
            if (bNew)
                result.m_afPositions.insert(result.m_afPositions.end(), {p.x, p.y, p.z});
            auJoined[v] = it->second;
        }
        for (std::uint32_t q = 0; q < mesh.m_uiNumQuadIndices; ++q)
            result.m_auQuads.push_back(auJoined[mesh.m_pQuadIndices[q]]);
    }
    std::vector<const std::vector<SCageFace>*> apFaces;
    for (CNode* pParticipant : trunk.m_cage.GetParticipants())
        apFaces.push_back(pParticipant->GetCageRecords());
    for (const std::vector<int>& anFace : CCageNode::BuildControlMesh(apFaces).m_aFaces)
        result.m_uiControlCorners += anFace.size();
    for (const std::unique_ptr<CPlacedLimb>& pLimb : apLimbs)
        trunk.RemoveChild(pLimb.get(), true);
    return result;
}

} // namespace

TEST(CBranchNodeSubdivisionAttach, TrunkAndLimbsExportOneWatertightRefinedSurface)
{
    const SSubdividedPair pair = SubdivideTrunkWithLimbs(1);
    EXPECT_EQ(pair.m_nAttached, 4);
    ASSERT_EQ(pair.m_nBatches, 1 + 4);
    // A narrow limb takes the one quad it meets and joins the hole's four corners with a band of
    // four quads below its four rows of four.
    EXPECT_EQ(pair.m_uiLimbFaces, 4u * (4u + 16u));
    EXPECT_EQ(pair.m_uiControlCorners, 4u * (pair.m_uiTrunkFaces - 4u + pair.m_uiLimbFaces));
    // One Catmull-Clark step makes each control quad four.
    EXPECT_EQ(pair.m_auQuads.size(), 4u * pair.m_uiControlCorners);
    int nOverused = 0;
    // The trunk's two ends and each limb's tip stay open: every limb's base is joined to its hole.
    EXPECT_EQ(CountOpenLoops(pair.m_auQuads, nOverused), 2 + 4);
    EXPECT_EQ(nOverused, 0);
}

TEST(CBranchNodeSubdivisionAttach, SiblingsAttachedInParallelGiveTheSerialSurface)
{
    const SSubdividedPair serial = SubdivideTrunkWithLimbs(1);
    const SSubdividedPair parallel = SubdivideTrunkWithLimbs(8);
    EXPECT_EQ(parallel.m_nAttached, serial.m_nAttached);
    ASSERT_FALSE(serial.m_afPositions.empty());
    EXPECT_EQ(parallel.m_afPositions, serial.m_afPositions);
    EXPECT_EQ(parallel.m_auQuads, serial.m_auQuads);
}

namespace
{
// A participating parent that answers every attachment with a set result and keeps the spreads.
class CAnsweringParent : public CTestNode
{
public:
    bool IsSubdivisionParticipant() const override { return true; }
    int AttachSubdivisionChild(SVector3& /*vecAttach*/, float& /*fRoll*/, float& /*fParentValue*/,
                               const SMatrix3x3& /*matChildFrame*/, float /*fChildRadius*/, float fUpper,
                               float fLower, std::vector<SCageVertex>& aRing, std::vector<std::int32_t>& aHole,
                               bool bRectangular) override
    {
        m_fUpper = fUpper;
        m_fLower = fLower;
        m_bRectangular = bRectangular;
        aRing.assign(3, SCageVertex());
        aHole = {7};
        return m_nResult;
    }
    void ReleaseSubdivisionChild(const std::vector<std::int32_t>& aHole) override
    {
        m_aReleased.insert(m_aReleased.end(), aHole.begin(), aHole.end());
    }

    int m_nResult = 0;
    float m_fUpper = 0.0f;
    float m_fLower = 0.0f;
    bool m_bRectangular = false;
    std::vector<std::int32_t> m_aReleased;
};
} // namespace

TEST(CBranchNodeSubdivisionAttach, ChildLeansItsSpreadsAndRemembersARefusal)
{
    struct SCase
    {
        float m_fStartAngle; // degrees
        int m_nSkinType;
        int m_nResult;
        float m_fUpper;
        float m_fLower;
        bool m_bAttached;
    };
    // Spreads of 2 halve to 1; 45 degrees leans the lower side by 3, 135 the upper side.
    const SCase aCases[] = {
        {90.0f, 1, 0, 1.0f, 1.0f, true},  {45.0f, 2, 0, 1.0f, 3.0f, true}, {135.0f, 1, 0, 3.0f, 1.0f, true},
        {90.0f, 1, 1, 1.0f, 1.0f, false}, {90.0f, 1, 3, 1.0f, 1.0f, false}, {90.0f, 1, 4, 1.0f, 1.0f, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fStartAngle << " degrees, result " << c.m_nResult);
        CAnsweringParent parent;
        parent.m_nResult = c.m_nResult;
        CBranchNode child;
        parent.AddChild(&child, true);
        SetIntSetting(child, CBranchNode::R_SKIN_TYPE, c.m_nSkinType);
        SetSetting(child, CBranchNode::R_SPINE_ORIENTATION_START_ANGLE, c.m_fStartAngle / 180.0f);
        SetSetting(child, CBranchNode::R_SKIN_SUBDIVISION_UPPER_SPREAD, 2.0f);
        SetSetting(child, CBranchNode::R_SKIN_SUBDIVISION_LOWER_SPREAD, 2.0f);
        EXPECT_EQ(child.AttachToSubdivisionParent(&parent, false), c.m_bAttached);
        EXPECT_NEAR(parent.m_fUpper, c.m_fUpper, 1e-5f);
        EXPECT_NEAR(parent.m_fLower, c.m_fLower, 1e-5f);
        EXPECT_EQ(parent.m_bRectangular, c.m_nSkinType == 1);
        const SSubdivisionSkin& skin = *child.GetSubdivisionSkin();
        EXPECT_EQ(skin.m_bIntersectionFailed, !c.m_bAttached);
        EXPECT_EQ(child.HasFailedAttachment(), !c.m_bAttached);
        EXPECT_NE(child.GetBranchFlags() & CBranchNode::kuSubdivisionParticipant, 0);
        // A refused child hands its hole straight back, an attached one before its next attempt.
        EXPECT_EQ(parent.m_aReleased.size(), c.m_bAttached ? 0u : 1u);
        EXPECT_EQ(skin.m_vIntersectionRing.empty(), !c.m_bAttached);
        parent.m_aReleased.clear();
        child.AttachToSubdivisionParent(&parent, false);
        EXPECT_EQ(parent.m_aReleased, std::vector<std::int32_t>{7});
        parent.RemoveChild(&child, true);
    }
}
