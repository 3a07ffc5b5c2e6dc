/*
 * Rebuilds the skin of a small hand-filled cylinder with CBranchNode::BuildFeatureSkin and checks
 * the resulting mesh. A shared helper writes level zero directly and builds a plain ring skin. The
 * tests then rebuild that same record with added points, with none, and with one that cannot be
 * placed. Custom points need the freehand data first, then the vertex edit table, then the edits
 * fetched from it.
 */
#include "nodes/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "model/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SNodeVertexEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{
// A straight branch up Z, 4 long with radius 1 and rings of 9 vertices, skinned as rings.
void SkinFeatureBranch(CBranchNode& node)
{
    // Five points one unit apart give lengths 0 to 4 and fractions 0, 0.25, 0.5, 0.75 and 1.
    std::vector<SSpinePoint> aPoints(5);
    for (int i = 0; i < 5; ++i)
    {
        aPoints[std::size_t(i)].m_vecPosition = SVector3(0, 0, float(i));
        aPoints[std::size_t(i)].m_fLength = float(i);
        aPoints[std::size_t(i)].m_fPositionFraction = float(i) / 4.0f;
        aPoints[std::size_t(i)].m_fRadius = 1.0f;
    }
    node.GetLevelZero().m_vSpinePoints = aPoints;
    node.GetLevelZero().m_fSampledLength = 4.0f;
    node.SetRadius(1.0f);
    // Eight segments need nine vertices per ring, so five rings hold 45 vertices around a 4 x 8
    // grid of quads.
    node.GetParameters()[CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE].m_base.SetInt(8);
    // Ring sizes follow the radial count alone.
    node.GetParameters()[CBranchNode::R_SEGMENTS_SCALAR].m_base.SetFloat(1.0f);
    node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
}
} // namespace

TEST(CBranchNodeFeatureSkin, FeaturePointsJoinTheSkinWithoutDegenerateOrFlippedTriangles)
{
    CBranchNode node;
    SkinFeatureBranch(node);
    SBranchLodGeometry& record = node.GetLevelZero();
    // Read before the rebuild, which rewrites this record in place; the added vertices are
    // expected from this index on.
    const std::uint32_t uiRingVertices = record.m_sMainSkin.m_uiNumVertices;
    node.CreateFreehandData();
    node.EnsureVertexEditTable();
    SNodeVertexEdits* pEdits = node.GetVertexEdits(0, 0, true);
    ASSERT_NE(pEdits, nullptr);
    // None of these coordinates is a multiple of 1/8 or 1/4, the steps of the grid, so each point
    // should add a vertex of its own.
    for (const auto& uv : {std::pair{0.3f, 0.3f}, std::pair{0.55f, 0.6f}, std::pair{0.8f, 0.1f}})
        pEdits->AddCustomVertex(uv.first, uv.second);

    node.BuildFeatureSkin(record, 0, 0.0f);
    const SSkinMesh& skin = record.m_sMainSkin;
    EXPECT_NE(record.m_uiFlags & SBranchLodGeometry::kuFeatureVertices, 0);
    ASSERT_EQ(skin.m_uiNumVertices, uiRingVertices + 3);
    ASSERT_GT(skin.m_uiNumIndices, 0u);

    std::set<std::uint32_t> setUsed;
    for (std::uint32_t t = 0; t + 2 < skin.m_uiNumIndices; t += 3)
    {
        const SVector3& a = skin.m_pVertices[skin.m_pIndices[t]].m_vecPosition;
        const SVector3& b = skin.m_pVertices[skin.m_pIndices[t + 1]].m_vecPosition;
        const SVector3& c = skin.m_pVertices[skin.m_pIndices[t + 2]].m_vecPosition;
        // The cross product is twice the triangle's area, so repeated or collinear corners bring
        // its length to zero.
        const SVector3 n = (b - a).Cross(c - a);
        EXPECT_GT(n.Length(), 1e-6f) << "degenerate triangle " << t / 3;
        // Every face turns the same way relative to the axis: none is flipped.
        const SVector3 centre = (a + b + c) / 3.0f;
        // Dropping z leaves the direction away from the Z axis: a centre at (0.9, 0.1, 2.5) gives
        // (0.9, 0.1, 0).
        const SVector3 outward(centre.x, centre.y, 0.0f);
        EXPECT_GT(n.Dot(outward), 0.0f) << "flipped triangle " << t / 3;
        for (std::uint32_t k = 0; k < 3; ++k)
            setUsed.insert(skin.m_pIndices[t + k]);
    }
    // The added points lie on the surface and are used.
    for (std::uint32_t v = uiRingVertices; v < skin.m_uiNumVertices; ++v)
    {
        // A point left on the flat face midway between two ring vertices 45 degrees apart would
        // lie only about 0.924 from the axis and fail.
        const SVector3& p = skin.m_pVertices[v].m_vecPosition;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 1.0f, 1e-4f);
        EXPECT_EQ(setUsed.count(v), 1u);
    }
    for (std::uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        // Views the vertex as 23 consecutive floats, so this count depends on the layout of
        // SMeshVertex.
        const float* pWords = reinterpret_cast<const float*>(&skin.m_pVertices[v]);
        for (int w = 0; w < 23; ++w)
            ASSERT_FALSE(std::isnan(pWords[w])) << v;
    }
}

TEST(CBranchNodeFeatureSkin, RingsWithoutFeaturesKeepTheirPositions)
{
    CBranchNode node;
    SkinFeatureBranch(node);
    SBranchLodGeometry& record = node.GetLevelZero();
    // Positions are copied out because the rebuild writes to the same record; comparing by index
    // also requires the vertex order to stay.
    std::vector<SVector3> aBefore;
    for (std::uint32_t v = 0; v < record.m_sMainSkin.m_uiNumVertices; ++v)
        aBefore.push_back(record.m_sMainSkin.m_pVertices[v].m_vecPosition);
    node.BuildFeatureSkin(record, 0, 0.0f);
    ASSERT_EQ(record.m_sMainSkin.m_uiNumVertices, aBefore.size());
    for (std::uint32_t v = 0; v < record.m_sMainSkin.m_uiNumVertices; ++v)
        EXPECT_NEAR((record.m_sMainSkin.m_pVertices[v].m_vecPosition - aBefore[v]).Length(), 0.0f, 1e-4f) << v;
    // Two triangles per quad of the 4 x 8 grid.
    EXPECT_EQ(record.m_sMainSkin.m_uiNumIndices, 4u * 8u * 2u * 3u);
}

TEST(CBranchNodeFeatureSkin, AnImpossibleTriangulationResetsTheNodeWithItsMessage)
{
    CBranchNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CBranchNode node;
    SkinFeatureBranch(node);
    // Set beforehand so that finding it cleared at the end proves the reset.
    node.SetState(CNode::NS_VALID_POSITION, true);
    node.CreateFreehandData();
    node.EnsureVertexEditTable();
    node.GetVertexEdits(0, 0, true)->AddCustomVertex(std::numeric_limits<float>::quiet_NaN(), 0.5f);
    node.SetGenerator(&generator);
    node.BuildFeatureSkin(node.GetLevelZero(), 0, 0.0f);
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    // The entries are read from m_merged, so the merge has to come first.
    queue.Merge();
    bool bReported = false;
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
        bReported = bReported || entry.m_nMessage == 50;
    EXPECT_TRUE(bReported);
    EXPECT_FALSE(node.TestState(CNode::NS_VALID_POSITION));
    node.SetGenerator(nullptr);
}
