/*
 * Builds branch skins from small synthetic spines and checks the resulting meshes: vertex and
 * triangle counts, ring shape, texture coordinates, closed bands, levels of detail, flares and
 * reversed extensions. Most tests prepare a node with a spine, a radial count and a radius, change
 * some settings, run BuildSkinGeometry on level zero and read the main skin back through the
 * vertex range stored in each spine point. The texture tests call the ring and coordinate passes
 * one by one, and the band test feeds hand-placed rings to the index builders. A ring repeats its
 * first vertex at its end as a seam, so n vertices make n - 1 edges, and many of the expected
 * numbers rest on that.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/branch/SUvMappingSettings.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

// Directed edges between vertices identified by position. A closed, consistently wound surface
// uses every edge once in each direction; edges whose ends both lie on an end ring are its rim.
struct SSkinEdgeReport
{
    int m_nDuplicated = 0;   // a directed edge used twice: a fold or a flipped triangle
    int m_nOpen = 0;         // an inner edge without its partner: a hole
    // A triangle with two corners on one spot; its edges are left out of the other two counts.
    int m_nDegenerate = 0;
};

// Reads the triangle list and the ring ranges of the spine points, so both must be filled first.
// The spine must not be empty, since its front and back supply the rim.
SSkinEdgeReport CheckSkinEdges(const SBranchLodGeometry& record)
{
    const SSkinMesh& skin = record.m_sMainSkin;
    // Positions rounded to 1/10000 serve as keys, so the two seam vertices of a ring share one id
    // although their indices differ. Without this welding every seam would count as a row of open
    // edges. A coordinate of 0.50001 becomes key 5000, the same as 0.5.
    std::map<std::tuple<long, long, long>, int> mapIds;
    auto id = [&](std::uint32_t v) {
        const SVector3& p = skin.m_pVertices[v].m_vecPosition;
        const auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
        // The emplace leaves a known key alone and returns its entry. A new key gets the map's
        // size before insertion, so ids run 0, 1, 2 and so on.
        return mapIds.emplace(key, int(mapIds.size())).first->second;
    };
    std::set<int> setRim;
    for (const SSpinePoint* pPoint : {&record.m_vSpinePoints.front(), &record.m_vSpinePoints.back()})
        for (int k = 0; k < pPoint->m_nVertexCount; ++k)
            setRim.insert(id(std::uint32_t(pPoint->m_nFirstVertex + k)));

    SSkinEdgeReport report;
    std::set<std::pair<int, int>> setEdges;
    for (std::uint32_t t = 0; t + 2 < skin.m_uiNumIndices; t += 3)
    {
        const int a[3] = {id(skin.m_pIndices[t]), id(skin.m_pIndices[t + 1]), id(skin.m_pIndices[t + 2])};
        // A collapsed triangle would enter an edge from a vertex to itself and one edge in both
        // directions, which could hide a hole or look like a fold.
        if (a[0] == a[1] || a[1] == a[2] || a[0] == a[2])
        {
            ++report.m_nDegenerate;
            continue;
        }
        for (int e = 0; e < 3; ++e)
            if (!setEdges.insert({a[e], a[(e + 1) % 3]}).second)
                ++report.m_nDuplicated;
    }
    // An edge (a, b) needs its partner (b, a) from the neighbouring triangle. Edges on the first
    // and last ring have no neighbour, so an edge with both ends on the rim is excused.
    for (const auto& [a, b] : setEdges)
        if (!setEdges.count({b, a}) && !(setRim.count(a) && setRim.count(b)))
            ++report.m_nOpen;
    return report;
}

// Rings of the given sizes placed around the Z axis, one unit apart, without the node's ring
// builder, so that bands between rings of any sizes can be checked.
SBranchLodGeometry RingsOfSizes(const std::vector<int>& aSizes)
{
    SBranchLodGeometry record;
    // N rings over a length of N - 1 stand one unit apart. Each size must be at least 2, because
    // the angle below divides by the size less one.
    record.m_vSpinePoints = StraightSpine(int(aSizes.size()), float(aSizes.size() - 1), 1.0f, 1.0f);
    std::uint32_t uiTotal = 0;
    for (std::size_t i = 0; i < aSizes.size(); ++i)
    {
        // The rings lie one after another in the vertex array: sizes 9, 6, 9 start at 0, 9 and 15,
        // with 24 vertices in all.
        record.m_vSpinePoints[i].m_nFirstVertex = std::int32_t(uiTotal);
        record.m_vSpinePoints[i].m_nVertexCount = aSizes[i];
        uiTotal += std::uint32_t(aSizes[i]);
    }
    record.m_sMainSkin.ResizeVertices(uiTotal);
    for (const SSpinePoint& point : record.m_vSpinePoints)
        for (int k = 0; k < point.m_nVertexCount; ++k)
        {
            // The modulo sends the last vertex back to angle 0, so it repeats the first exactly.
            // In a ring of 9, k = 8 gives 8 % 8 = 0 and the other vertices stand 45 degrees apart.
            const float fAngle = 2.0f * std::numbers::pi_v<float> * float(k % (point.m_nVertexCount - 1)) /
                                 float(point.m_nVertexCount - 1);
            record.m_sMainSkin.m_pVertices[point.m_nFirstVertex + k].m_vecPosition =
                point.m_vecPosition + SVector3(std::cos(fAngle), std::sin(fAngle), 0);
        }
    return record;
}

} // namespace

// The expected ring size is the radial count plus the seam vertex, with a floor of 4. The first
// case has 5 rings of 8, which makes 40 vertices, and 4 bands of 7 quads, which makes 56
// triangles.
TEST(CBranchNodeSkin, CountsOfTheMainSettings)
{
    struct SCase
    {
        const char* m_szName;
        int m_nPoints;
        float m_fLength;
        float m_fBase;
        float m_fTip;
        int m_nRadial;
        int m_nSplitParts;
        int m_nExpectedRing;
    };
    const SCase aCases[] = {
        {"eight around", 5, 10.0f, 1.0f, 0.5f, 7, 1, 8},
        {"no radial segments still makes four", 2, 3.0f, 1.0f, 1.0f, 0, 1, 4},
        {"zero radius", 4, 2.0f, 0.0f, 0.0f, 5, 1, 6},
        {"every sample on one spot", 6, 0.0f, 1.0f, 1.0f, 5, 1, 6},
        {"single point", 1, 0.0f, 1.0f, 1.0f, 5, 1, 6},
        {"many points", 40, 20.0f, 2.0f, 0.1f, 11, 1, 12},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareSkinnedBranch(node, StraightSpine(c.m_nPoints, c.m_fLength, c.m_fBase, c.m_fTip), c.m_nRadial,
                             c.m_fBase);
        SetSetting(node, CBranchNode::R_UV_MAPPING_V_SCALE, 1.0f);
        SBranchLodGeometry& record = node.GetLevelZero();
        node.BuildSkinGeometry(record, 0.0f, 0);

        const std::uint32_t uiRing = std::uint32_t(c.m_nExpectedRing);
        // A single point gives zero bands: its ring still has vertices, but no triangles are
        // expected.
        const std::uint32_t uiBands = std::uint32_t(c.m_nPoints - 1);
        EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices, uiRing * std::uint32_t(c.m_nPoints));
        // Two triangles per quad around each band.
        EXPECT_EQ(record.m_sMainSkin.GetTriangleCount(), uiBands * 2 * (uiRing - 1));
        EXPECT_FALSE(HasNaN(record.m_sMainSkin));
        for (const SSpinePoint& point : record.m_vSpinePoints)
            EXPECT_EQ(point.m_nVertexCount, c.m_nExpectedRing);
        // With no radius or no length, vertices that belong to different places fall on one
        // position, and the edge check would weld them together. Those cases are held only to
        // their counts and to being free of NaN.
        if (c.m_nPoints > 1 && c.m_fLength > 0.0f && c.m_fBase > 0.0f)
        {
            const SSkinEdgeReport report = CheckSkinEdges(record);
            EXPECT_EQ(report.m_nOpen, 0);
            EXPECT_EQ(report.m_nDuplicated, 0);
        }
    }
}

TEST(CBranchNodeSkin, RingsLieOnTheRadiusWithOutwardFramesAndASeam)
{
    CBranchNode node;
    // The radius falls by 1 over a length of 4, which tilts the normals by about 14 degrees. The
    // cosine of that is 0.97, so the limit of 0.9 below leaves room for the taper but not for a
    // normal that points along the spine.
    PrepareSkinnedBranch(node, StraightSpine(3, 4.0f, 2.0f, 1.0f), 7, 2.0f);
    SBranchLodGeometry& record = node.GetLevelZero();
    node.BuildSkinGeometry(record, 0.0f, 0);

    for (const SSpinePoint& point : record.m_vSpinePoints)
    {
        const SMeshVertex* pRing = record.m_sMainSkin.m_pVertices + point.m_nFirstVertex;
        const int n = point.m_nVertexCount;
        // The seam vertex must sit on the first one, or the ring would show a gap. It exists twice
        // so that it can carry a different U.
        ExpectVectorNear(pRing[n - 1].m_vecPosition, pRing[0].m_vecPosition, 1e-6f);
        for (int k = 0; k < n; ++k)
        {
            const SVector3 vecOut = pRing[k].m_vecPosition - point.m_vecPosition;
            EXPECT_NEAR(vecOut.Length(), point.m_fRadius, 1e-5f);
            // The skin tapers, so the normal leans up a little but points out.
            EXPECT_GT(pRing[k].m_vecNormal.Dot(vecOut.Normalized()), 0.9f);
            EXPECT_NEAR(pRing[k].m_vecNormal.Length(), 1.0f, 1e-5f);
            EXPECT_NEAR(pRing[k].m_vecTangent.Length(), 1.0f, 1e-5f);
            // The LOD position follows the position.
            EXPECT_FLOAT_EQ(pRing[k].m_afLodData[0], pRing[k].m_vecPosition.x);
        }
    }
    // The first ring starts on row 0 of its frame and turns towards row 1.
    ExpectVectorNear(record.m_sMainSkin.m_pVertices[0].m_vecPosition, SVector3(2, 0, 0), 1e-6f);
    EXPECT_GT(record.m_sMainSkin.m_pVertices[1].m_vecPosition.y, 0.0f);
}

TEST(CBranchNodeSkin, RollTurnsTheRingsAndSquashFlattensThem)
{
    CBranchNode node;
    PrepareSkinnedBranch(node, StraightSpine(2, 1.0f, 1.0f, 1.0f), 3, 1.0f);
    SetSetting(node, CBranchNode::R_SKIN_ROLL, 0.5f);
    node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
    // Half a turn of roll is 90 degrees: the first vertex moves onto row 1.
    ExpectVectorNear(node.GetLevelZero().m_sMainSkin.m_pVertices[0].m_vecPosition, SVector3(0, 1, 0), 1e-6f);

    CBranchNode squashed;
    PrepareSkinnedBranch(squashed, StraightSpine(2, 1.0f, 1.0f, 1.0f), 4, 1.0f);
    // An amount of 1 acts as 0.999: the ring flattens onto row 0 but never collapses.
    SetSetting(squashed, CBranchNode::R_SKIN_SQUASH_AMOUNT, 1.0f);
    squashed.BuildSkinGeometry(squashed.GetLevelZero(), 0.0f, 0);
    // Four segments put vertex 1 at 90 degrees, fully on row 1, where the squash leaves 1 - 0.999
    // = 0.001 of the radius. Vertex 0 lies on row 0 and keeps its full radius of 1.
    const SMeshVertex* pRing = squashed.GetLevelZero().m_sMainSkin.m_pVertices;
    EXPECT_NEAR(pRing[0].m_vecPosition.x, 1.0f, 1e-6f);
    EXPECT_NEAR(pRing[1].m_vecPosition.y, 0.001f, 1e-5f);
    EXPECT_FALSE(HasNaN(squashed.GetLevelZero().m_sMainSkin));
}

TEST(CBranchNodeSkin, TextureCoordinatesByStyle)
{
    struct SCase
    {
        const char* m_szName;
        int m_nVStyle;              // "UV Mapping:V:Style"
        bool m_bMatchOneTile;
        bool m_bAnchorAtEnd;
        float m_fExpectedTipV;
        float m_fExpectedBaseV;
    };
    // A spine 10 long with V scale 2: relative V grows by 0.075 x 2 per unit of length.
    const SCase aCases[] = {
        {"relative", 2, false, false, 1.5f, 0.0f},
        {"one tile", 2, true, false, 1.0f, 0.0f},
        {"relative from the tip", 2, false, true, 0.0f, -1.5f},
    };
    // The relative cases reach 10 x 0.15 = 1.5 at the tip. Matching one tile fits the same length
    // to exactly 1, and anchoring at the end keeps the span of 1.5 but puts zero at the tip, so
    // the base lands at -1.5.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareSkinnedBranch(node, StraightSpine(5, 10.0f, 1.0f, 1.0f), 3, 1.0f);
        SetSetting(node, CBranchNode::R_UV_MAPPING_V_SCALE, 2.0f);
        SetIntSetting(node, CBranchNode::R_UV_MAPPING_V_STYLE, c.m_nVStyle);
        node.GetParameters()[CBranchNode::R_SPINE_LENGTH_MATCH_ONE_V_TILE].m_base.SetBool(c.m_bMatchOneTile);
        SUvMappingSettings settings;
        // The node's parameters fill the settings first, and the fields assigned after that take
        // precedence. With aspect keeping and absolute V switched off, the expected values depend
        // on the spine's length and not on its radius.
        node.GetUvMappingSettings(settings);
        settings.m_bVKeepsAspect = false;
        settings.m_bVAbsolute = false;
        settings.m_bVAnchoredAtStart = !c.m_bAnchorAtEnd;
        settings.m_fUTileCount = 2.0f;
        SBranchLodGeometry& record = node.GetLevelZero();
        // The rings come first, because the coordinate pass writes into their vertices and reads
        // the ranges stored in the spine points.
        node.BuildSkinRings(record, 0.0f, 0, settings);
        node.ComputeSkinTexCoords(record, settings, false, false);

        EXPECT_NEAR(record.m_vSpinePoints.back().m_fBaseTexV, c.m_fExpectedTipV, 1e-5f);
        EXPECT_NEAR(record.m_vSpinePoints.front().m_fBaseTexV, c.m_fExpectedBaseV, 1e-5f);
        const SMeshVertex* pRing = record.m_sMainSkin.m_pVertices;
        const int n = record.m_vSpinePoints[0].m_nVertexCount;
        // U runs over the tile count around the ring; the seam vertex keeps its own U.
        EXPECT_FLOAT_EQ(pRing[0].m_afTexCoords[0], 0.0f);
        // The seam vertex shares its position with vertex 0 but carries U = 2 instead of 0. With a
        // shared vertex the last quad would run the texture backwards over both tiles.
        EXPECT_FLOAT_EQ(pRing[n - 1].m_afTexCoords[0], 2.0f);
        EXPECT_FLOAT_EQ(pRing[n - 1].m_afTexCoords[1], pRing[0].m_afTexCoords[1]);
        EXPECT_FLOAT_EQ(record.m_sMainSkin.m_pVertexExtras[1].m_afValues7[1], 2.0f);
    }
}

TEST(CBranchNodeSkin, ExtensionsContinueTheirParentsV)
{
    struct SCase
    {
        const char* m_szName;
        int m_nOverride; // "UV Mapping:V:Override V coords for extensions"
        float m_fExpectedBaseV;
        float m_fExpectedTipV;
    };
    // Relative V with scale 2 grows by 0.15 per unit: the parent, 10 long, ends at 1.5.
    const SCase aCases[] = {
        {"automatic", 0, 1.5f, 2.1f},
        {"full control", 3, 0.0f, 0.6f},
    };
    // The extension is 4 long and spans 4 x 0.15 = 0.6 in V. In the automatic case it starts at
    // the parent's 1.5 and ends at 2.1; with full control it starts at 0 and ends at 0.6.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode parent;
        CBranchNode extension;
        parent.AddChild(&extension, true);
        for (CBranchNode* pNode : {&parent, &extension})
        {
            SetSetting(*pNode, CBranchNode::R_UV_MAPPING_V_SCALE, 2.0f);
            SetIntSetting(*pNode, CBranchNode::R_UV_MAPPING_V_STYLE, 2);
        }
        PrepareSkinnedBranch(parent, StraightSpine(5, 10.0f, 1.0f, 1.0f), 3, 1.0f);
        PrepareSkinnedBranch(extension, StraightSpine(5, 4.0f, 1.0f, 1.0f), 3, 1.0f);
        SetIntSetting(extension, CBranchNode::R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS, c.m_nOverride);
        extension.SetState(CNode::NS_EXTENSION, true);
        // The parent has to come first in this list, since the extension picks up the V that the
        // parent's coordinate pass stored at its last spine point.
        for (CBranchNode* pNode : {&parent, &extension})
        {
            SUvMappingSettings settings;
            pNode->GetUvMappingSettings(settings);
            settings.m_bVKeepsAspect = false;
            settings.m_bVAbsolute = false;
            SBranchLodGeometry& record = pNode->GetLevelZero();
            pNode->BuildSkinRings(record, 0.0f, 0, settings);
            pNode->ComputeSkinTexCoords(record, settings, false, false);
        }
        // Checked with an assertion because the expected values of the extension are built on it;
        // if the parent misses 1.5, the checks below say nothing about the extension.
        ASSERT_NEAR(parent.GetLevelZero().m_vSpinePoints.back().m_fBaseTexV, 1.5f, 1e-5f);
        const std::vector<SSpinePoint>& aPoints = extension.GetLevelZero().m_vSpinePoints;
        EXPECT_NEAR(aPoints.front().m_fBaseTexV, c.m_fExpectedBaseV, 1e-5f);
        EXPECT_NEAR(aPoints.back().m_fBaseTexV, c.m_fExpectedTipV, 1e-5f);
        // The pass hands the extension its flag back.
        EXPECT_TRUE(extension.TestState(CNode::NS_EXTENSION));
    }
}

TEST(CBranchNodeSkin, RingSkinsHandTheirVerticesToTheVertexEdits)
{
    CBranchNode node;
    PrepareSkinnedBranch(node, StraightSpine(5, 4.0f, 1.0f, 1.0f), 8, 1.0f);
    node.CreateFreehandData();
    node.EnsureVertexEditTable();
    // The edit record is created before the skin is built, so that the build finds it and sizes
    // its arrays. Eight segments make rings of 9, and five rings give 45 entries.
    SNodeVertexEdits* pEdits = node.GetVertexEdits(0, 0, true);
    ASSERT_NE(pEdits, nullptr);
    node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
    // The record follows the ring skin vertex for vertex.
    const std::uint32_t uiVertices = node.GetLevelZero().m_sMainSkin.m_uiNumVertices;
    EXPECT_EQ(node.GetLevelZero().m_uiFlags & SBranchLodGeometry::kuFeatureVertices, 0);
    EXPECT_EQ(pEdits->m_aSelection.size(), uiVertices);
    EXPECT_EQ(pEdits->m_aFrameCache.size(), uiVertices);
}

TEST(CBranchNodeSkin, AspectKeepingVWithoutRadiusOrTilesStaysFinite)
{
    CBranchNode node;
    PrepareSkinnedBranch(node, StraightSpine(4, 3.0f, 0.0f, 0.0f), 3, 0.0f);
    // These settings are set by hand, not read from the node. Zero radius and zero tiles together
    // would turn an unguarded ratio of circumference to tile count into 0 / 0, so both the
    // vertices and the stored V scale are checked for finite values.
    SUvMappingSettings settings;
    settings.m_bVKeepsAspect = true;
    settings.m_fVScale = 1.0f;
    settings.m_fUTileCount = 0.0f;
    SBranchLodGeometry& record = node.GetLevelZero();
    node.BuildSkinRings(record, 0.0f, 0, settings);
    node.ComputeSkinTexCoords(record, settings, false, false);
    EXPECT_FALSE(HasNaN(record.m_sMainSkin));
    EXPECT_TRUE(std::isfinite(node.GetVScale()));
}

TEST(CBranchNodeSkin, BandsBetweenRingsOfDifferentSizesCloseAsStripsAndAsQuads)
{
    // The lists cover equal sizes, shrinking and growing bands, odd and even differences, and a
    // jump from 4 to 13 where one vertex has to serve several triangles.
    const std::vector<std::vector<int>> aCases = {
        {9, 9, 9}, {9, 6, 9}, {5, 9, 12, 5}, {6, 9, 6}, {4, 13, 4}, {8, 5, 7, 6},
    };
    CBranchNode node;
    for (const std::vector<int>& aSizes : aCases)
    {
        SCOPED_TRACE(::testing::PrintToString(aSizes));
        SBranchLodGeometry strips = RingsOfSizes(aSizes);
        CBranchNode::BuildTriangleStrips(strips);
        // Two rings of a and b vertices have a - 1 and b - 1 edges, and each edge carries one
        // triangle. For 9, 6, 9 that is 13 + 13 = 26.
        std::uint32_t uiExpected = 0;
        for (std::size_t i = 0; i + 1 < aSizes.size(); ++i)
            uiExpected += std::uint32_t(aSizes[i] + aSizes[i + 1] - 2);
        // Each edge of each ring borders one triangle of the band.
        EXPECT_EQ(strips.m_sMainSkin.GetTriangleCount(), uiExpected);
        SSkinEdgeReport report = CheckSkinEdges(strips);
        EXPECT_EQ(report.m_nOpen, 0);
        EXPECT_EQ(report.m_nDuplicated, 0);
        EXPECT_EQ(report.m_nDegenerate, 0);

        // A fresh set of rings, so that no indices from the strip builder are left in the record
        // under test.
        SBranchLodGeometry quads = RingsOfSizes(aSizes);
        node.BuildQuadIndices(quads);
        report = CheckSkinEdges(quads);
        EXPECT_EQ(report.m_nOpen, 0);
        EXPECT_EQ(report.m_nDuplicated, 0);
        EXPECT_EQ(report.m_nDegenerate, 0);
        // An even difference gives small + half - 1 quads per band.
        if (aSizes == std::vector<int>{9, 6, 9})
        {
            // Four indices per quad, two bands and seven quads in each make 56. A band between 9
            // and 6 vertices has 8 + 5 = 13 edges to cover, and a quad covers two at most, so
            // seven is the fewest that can close it.
            EXPECT_EQ(quads.m_sMainSkin.m_uiNumQuadIndices, 4u * 2u * 7u);
        }
    }
}

TEST(CBranchNodeSkin, SameResultOnOneAndEightThreads)
{
    // Builds one branch under a given thread count and hands back the whole node, as the meshes
    // compared later belong to it. Squash, smoothing, displacement and flares are switched on so
    // that their work is part of the comparison.
    auto build = [](int nThreads, bool bReversed) {
        const int nWas = omp_get_max_threads();
        omp_set_num_threads(nThreads);
        auto pNode = std::make_unique<CBranchNode>();
        pNode->SetState(CNode::NS_REVERSED_EXTENSION, bReversed);
        PrepareSkinnedBranch(*pNode, StraightSpine(33, 12.0f, 1.0f, 0.2f), 9, 1.0f);
        SetSetting(*pNode, CBranchNode::R_SKIN_SQUASH_AMOUNT, 0.3f);
        SetSetting(*pNode, CBranchNode::R_SKIN_SMOOTH, 0.5f);
        SetSetting(*pNode, CBranchNode::R_UV_MAPPING_V_SCALE, 1.0f);
        SetSetting(*pNode, CBranchNode::R_DISPLACEMENT_AMOUNT, 0.3f);
        SetSetting(*pNode, CBranchNode::R_DISPLACEMENT_LENGTH_AMOUNT, 0.2f);
        SetSetting(*pNode, CBranchNode::R_DISPLACEMENT_FINE_AMOUNT, 0.1f);
        SetSetting(*pNode, CBranchNode::R_DISPLACEMENT_U_SCALE, 1.0f);
        SetSetting(*pNode, CBranchNode::R_DISPLACEMENT_V_SCALE, 1.0f);
        SetIntSetting(*pNode, CBranchNode::R_DISPLACEMENT_SOURCE, -2);
        SetSetting(*pNode, CBranchNode::R_DISPLACEMENT_FLARES_RADIUS, 0.5f);
        SetSetting(*pNode, CBranchNode::R_DISPLACEMENT_FLARES_HEIGHT, 0.3f);
        pNode->BuildSkinGeometry(pNode->GetLevelZero(), 0.0f, 0);
        // The thread count is a setting of the OpenMP runtime and not of the node, so it is put
        // back for the tests that run after this one.
        omp_set_num_threads(nWas);
        return pNode;
    };
    // A reversed extension writes its rings from the other end inside the same parallel loop.
    for (const bool bReversed : {false, true})
    {
        SCOPED_TRACE(bReversed ? "reversed extension" : "branch");
        const auto pOne = build(1, bReversed);
        const auto pEight = build(8, bReversed);
        const SSkinMesh& a = pOne->GetLevelZero().m_sMainSkin;
        const SSkinMesh& b = pEight->GetLevelZero().m_sMainSkin;
        // The sizes are asserted before the byte comparison, which reads as many elements from b
        // as a has.
        ASSERT_EQ(a.m_uiNumVertices, b.m_uiNumVertices);
        ASSERT_EQ(a.m_uiNumIndices, b.m_uiNumIndices);
        // Needed besides the byte comparison, because two NaNs with equal bits would pass as the
        // same.
        EXPECT_FALSE(HasNaN(a));
        // Compares bytes, not values within a tolerance: even 0.0 against -0.0 would fail. A
        // result that depends on how the rings are shared among the threads, such as a sum taken
        // in another order, shows up here.
        EXPECT_EQ(std::memcmp(a.m_pVertices, b.m_pVertices, sizeof(SMeshVertex) * a.m_uiNumVertices), 0);
        EXPECT_EQ(std::memcmp(a.m_pIndices, b.m_pIndices, sizeof(std::uint32_t) * a.m_uiNumIndices), 0);
    }
}

TEST(CBranchNodeSkin, BendSmoothingPullsTheInnerSideOfABend)
{
    // An L-shaped spine of three points: the middle ring moves towards its neighbours.
    std::vector<SSpinePoint> aSpine = StraightSpine(3, 2.0f, 0.5f, 0.5f);
    // The last point moves from (0, 0, 2) to (1, 0, 1), so the spine turns by 90 degrees at the
    // middle point (0, 0, 1).
    aSpine[2].m_vecPosition = SVector3(1, 0, 1);
    CBranchNode plain;
    PrepareSkinnedBranch(plain, aSpine, 7, 0.5f);
    plain.BuildSkinGeometry(plain.GetLevelZero(), 0.0f, 0);
    CBranchNode smooth;
    PrepareSkinnedBranch(smooth, aSpine, 7, 0.5f);
    SetSetting(smooth, CBranchNode::R_SKIN_SMOOTH, 1.0f);
    smooth.BuildSkinGeometry(smooth.GetLevelZero(), 0.0f, 0);

    // One offset serves both branches, because smoothing moves vertices and does not change their
    // number: either branch has rings of 7 + 1 = 8.
    const int nFirst = plain.GetLevelZero().m_vSpinePoints[1].m_nFirstVertex;
    bool bMoved = false;
    for (int k = 0; k < 8; ++k)
    {
        const SVector3 d = smooth.GetLevelZero().m_sMainSkin.m_pVertices[nFirst + k].m_vecPosition -
                           plain.GetLevelZero().m_sMainSkin.m_pVertices[nFirst + k].m_vecPosition;
        // One vertex of the middle ring that moved by more than a thousandth is enough; the
        // direction and the size of the shift are left open.
        bMoved = bMoved || d.Length() > 1e-3f;
    }
    EXPECT_TRUE(bMoved);
    // The end rings stay.
    ExpectVectorNear(smooth.GetLevelZero().m_sMainSkin.m_pVertices[0].m_vecPosition,
                     plain.GetLevelZero().m_sMainSkin.m_pVertices[0].m_vecPosition, 1e-6f);
    EXPECT_FALSE(HasNaN(smooth.GetLevelZero().m_sMainSkin));
}

TEST(CBranchNodeSkin, LevelsOfDetailDropStraightPointsAndCollapseWhenDropped)
{
    // The spine turns by 20 degrees at point 3 only; elsewhere it runs straight.
    std::vector<SSpinePoint> aSpine = StraightSpine(6, 5.0f, 1.0f, 0.5f);
    // 0.3490659 radians are 20 degrees, and the sine and cosine make this a unit vector leaning
    // from Z towards X.
    const SVector3 vecTurned(std::sin(0.3490659f), 0.0f, std::cos(0.3490659f));
    // The loop starts at point 3 itself, whose offset is zero. Its position therefore stays as it
    // was and can be read again for points 4 and 5.
    for (std::size_t i = 3; i < aSpine.size(); ++i)
    {
        aSpine[i].m_mFrame.SetRow(2, vecTurned);
        aSpine[i].m_vecPosition = aSpine[3].m_vecPosition + vecTurned * float(i - 3);
    }

    struct SCase
    {
        const char* m_szName;
        float m_fOptimization;
        std::size_t m_uiExpectedPoints;
    };
    const SCase aCases[] = {
        {"no optimisation keeps every point", 0.0f, 6},
        {"15 degrees drops the straight points only", 1.0f, 3},
        {"a wide threshold keeps the ends", 10.0f, 2},
    };
    // The 20 degree turn exceeds the threshold of 15, so point 3 survives along with the ends 0
    // and 5, which gives three points. The widest threshold drops it too and leaves only the two
    // ends.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareSkinnedBranch(node, aSpine, 7, 1.0f);
        SetSetting(node, CBranchNode::R_SEGMENTS_LENGTH_OPTIMIZATION, c.m_fOptimization);
        // The levels must exist before level 1 is built, and level zero is built ahead of it,
        // since the coarser level thins out that spine and has none set up here.
        node.SetLodCount(3);
        node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
        node.BuildLodGeometry(1, 0.5f, false, true);
        const SBranchLodGeometry& level = *node.GetLevel(1);
        EXPECT_EQ(level.m_vSpinePoints.size(), c.m_uiExpectedPoints);
        // Dropping points removes whole rings and leaves the ring size at 8. Three points give 24
        // vertices and two bands of 14 triangles, 28 in all.
        EXPECT_EQ(level.m_sMainSkin.m_uiNumVertices, 8u * c.m_uiExpectedPoints);
        EXPECT_EQ(level.m_sMainSkin.GetTriangleCount(), 14u * (c.m_uiExpectedPoints - 1));
        EXPECT_EQ(level.m_sWeldSkin.m_uiNumVertices, 0u);
        EXPECT_FALSE(level.HasNoSkin());
        EXPECT_FALSE(HasNaN(level.m_sMainSkin));
        // The level above morphs to its own positions while this level exists.
        const SMeshVertex& vertex = node.GetLevelZero().m_sMainSkin.m_pVertices[9];
        // Index 9 is the second vertex of the second ring, as each ring holds eight.
        EXPECT_FLOAT_EQ(vertex.m_afLodData[0], vertex.m_vecPosition.x);
    }

    // Dropped at level 2: level 1 collapses onto its ring centres, level 2 is empty.
    CBranchNode node;
    PrepareSkinnedBranch(node, aSpine, 7, 1.0f);
    node.SetLodCount(3);
    node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
    node.BuildLodGeometry(1, 0.5f, false, true);
    // The third argument marks the level as dropped. This call also rewrites the morph targets of
    // level 1, so level 1 has to be built before it.
    node.BuildLodGeometry(2, 1.0f, true, true);
    EXPECT_TRUE(node.GetLevel(2)->HasNoSkin());
    EXPECT_EQ(node.GetLevel(2)->m_sMainSkin.m_uiNumVertices, 0u);
    const SBranchLodGeometry& level1 = *node.GetLevel(1);
    const SSpinePoint& point = level1.m_vSpinePoints[2];
    // Reading point 2 relies on level 1 having kept at least three points. The offset of 1 picks a
    // vertex on the ring itself, a full radius away from the centre it should collapse to.
    const SMeshVertex& vertex = level1.m_sMainSkin.m_pVertices[point.m_nFirstVertex + 1];
    ExpectVectorNear(SVector3(vertex.m_afLodData[0], vertex.m_afLodData[1], vertex.m_afLodData[2]),
                     point.m_vecPosition, 1e-6f);
}

TEST(CBranchNodeSkin, FlaresWidenTheBaseAndFadeByTheirHeight)
{
    CBranchNode node;
    PrepareSkinnedBranch(node, StraightSpine(5, 4.0f, 1.0f, 1.0f), 11, 1.0f);
    SetSetting(node, CBranchNode::R_DISPLACEMENT_FLARES_RADIUS, 1.0f);
    SetSetting(node, CBranchNode::R_DISPLACEMENT_FLARES_HEIGHT, 0.5f);
    SetSetting(node, CBranchNode::R_DISPLACEMENT_FLARES_NOISE_SCALE, 2.0f);
    SetSetting(node, CBranchNode::R_DISPLACEMENT_SHAPE_AMOUNT, 0.2f);
    SetSetting(node, CBranchNode::R_DISPLACEMENT_SHAPE_SCALE, 1.0f);
    node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
    const SBranchLodGeometry& record = node.GetLevelZero();
    EXPECT_FALSE(HasNaN(record.m_sMainSkin));
    // Averages the distance from the ring's centre, because noise makes single vertices
    // unreliable. The seam vertex is left out, as it repeats the first and would count that
    // direction twice: 11 of the 12 vertices are used.
    auto meanRadius = [&](const SSpinePoint& point) {
        float fSum = 0.0f;
        for (int k = 0; k < point.m_nVertexCount - 1; ++k)
            fSum += (record.m_sMainSkin.m_pVertices[point.m_nFirstVertex + k].m_vecPosition - point.m_vecPosition).Length();
        return fSum / float(point.m_nVertexCount - 1);
    };
    // The base ring flares out; from half the length on only the shape noise remains.
    EXPECT_GT(meanRadius(record.m_vSpinePoints[0]), 1.2f);
    // Point 3 stands at 3 of 4 units, or 0.75 of the length, past the flare height of 0.5. The
    // allowance of 0.3 around the radius of 1 leaves room for the shape amount of 0.2.
    EXPECT_LT(std::fabs(meanRadius(record.m_vSpinePoints[3]) - 1.0f), 0.3f);
    EXPECT_GT(meanRadius(record.m_vSpinePoints[0]), meanRadius(record.m_vSpinePoints[3]));
}

TEST(CBranchNodeSkin, ReversedExtensionsRunTheirRingsBackwardsAndStillFaceOut)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bReversed;
    };
    const SCase aCases[] = {{"extension", false}, {"reversed extension", true}};
    // Both run down from the origin, as a spine reversed from a root-like parent does: rows 1 and 2
    // of the frames point the other way.
    std::vector<SSpinePoint> aSpine = StraightSpine(4, 3.0f, 1.0f, 0.5f);
    // Mirrors the positions to negative Z and turns two of the three frame rows. Negating a pair
    // of rows keeps the handedness of the frame; negating one alone would turn the rings inside
    // out.
    for (SSpinePoint& point : aSpine)
    {
        point.m_vecPosition.z = -point.m_vecPosition.z;
        point.m_mFrame.SetRow(1, SVector3(0, -1, 0));
        point.m_mFrame.SetRow(2, SVector3(0, 0, -1));
    }
    // Filled by the plain extension and read by the reversed one, so the plain case has to stay
    // first in the table.
    std::vector<SVector3> aPlainPositions;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode parent;
        CBranchNode extension;
        parent.AddChild(&extension, true);
        PrepareSkinnedBranch(parent, StraightSpine(3, 2.0f, 1.0f, 1.0f), 6, 1.0f);
        PrepareSkinnedBranch(extension, aSpine, 6, 1.0f);
        extension.SetState(CNode::NS_EXTENSION, true);
        extension.SetState(CNode::NS_REVERSED_EXTENSION, c.m_bReversed);
        SBranchLodGeometry& record = extension.GetLevelZero();
        extension.BuildSkinGeometry(record, 0.0f, 0);
        const SSkinMesh& skin = record.m_sMainSkin;
        ASSERT_GT(skin.m_uiNumIndices, 0u);
        EXPECT_FALSE(HasNaN(skin));

        // Every normal and every triangle faces away from the spine.
        for (const SSpinePoint& point : record.m_vSpinePoints)
            for (int k = 0; k < point.m_nVertexCount; ++k)
            {
                // The radius falls by 0.5 over a length of 3, a tilt of about 9 degrees with a
                // cosine of 0.99, so the limit of 0.9 holds for a proper normal and fails for one
                // that points inwards.
                const SMeshVertex& vertex = skin.m_pVertices[point.m_nFirstVertex + k];
                EXPECT_GT(vertex.m_vecNormal.Dot((vertex.m_vecPosition - point.m_vecPosition).Normalized()), 0.9f)
                    << k;
            }
        for (std::uint32_t t = 0; t + 2 < skin.m_uiNumIndices; t += 3)
        {
            const SVector3& a = skin.m_pVertices[skin.m_pIndices[t]].m_vecPosition;
            const SVector3& b = skin.m_pVertices[skin.m_pIndices[t + 1]].m_vecPosition;
            const SVector3& d = skin.m_pVertices[skin.m_pIndices[t + 2]].m_vecPosition;
            const SVector3 vecFace = (b - a).Cross(d - a);
            // The length of the cross product is twice the triangle's area. Near zero its
            // direction is only rounding noise, so such a triangle says nothing about the winding.
            if (vecFace.Length() < 1e-6f)
                continue;
            const SVector3 vecCentre = (a + b + d) / 3.0f;
            // The spine runs along the Z axis, so the centre with its Z removed points straight
            // outwards. A positive product means that the corner order makes the triangle face
            // away from the spine.
            EXPECT_GT(vecFace.Dot(SVector3(vecCentre.x, vecCentre.y, 0.0f)), 0.0f) << t;
        }
        const SSkinEdgeReport report = CheckSkinEdges(record);
        EXPECT_EQ(report.m_nDuplicated, 0);
        EXPECT_EQ(report.m_nOpen, 0);

        // The same rings, each stored from its other end.
        const int n = record.m_vSpinePoints.front().m_nVertexCount;
        // Six segments make rings of 7, and four spine points give 28 vertices. The comparison
        // below indexes with this n for every ring.
        ASSERT_EQ(skin.m_uiNumVertices, std::uint32_t(n) * 4u);
        if (!c.m_bReversed)
        {
            for (std::uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
                aPlainPositions.push_back(skin.m_pVertices[v].m_vecPosition);
            continue;
        }
        // Stops the test before the stored positions are read past their end, should the two skins
        // differ in size.
        ASSERT_EQ(aPlainPositions.size(), std::size_t(skin.m_uiNumVertices));
        // Vertex k of a reversed ring must match vertex n - 1 - k of the plain one. With n = 7,
        // vertex 1 pairs with 5, and vertex 3 pairs with itself.
        for (const SSpinePoint& point : record.m_vSpinePoints)
            for (int k = 0; k < n; ++k)
                ExpectVectorNear(skin.m_pVertices[point.m_nFirstVertex + k].m_vecPosition,
                                 aPlainPositions[std::size_t(point.m_nFirstVertex + n - 1 - k)], 1e-5f);
    }
}
