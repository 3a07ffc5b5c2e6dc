/*
 * Builds the extra skin that blends a welded branch into its parent and checks its size, weights,
 * texture coordinates and closed surface. MakeWeldedRecord lays out the weld band and a six-ring
 * main skin by hand, so no parent and no ray casts are needed and the expected numbers follow from
 * simple arithmetic. SetBlendTexture then chooses how far up the weld skin climbs. BuildWeldSkin
 * or BuildFeatureWeldSkin comes last, because it reads all of this and also moves the base of the
 * main skin, so positions needed for comparison are copied beforehand.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/SNodeParameter.h"
#include "nodes/branch/SWeldBand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

namespace
{
// The highest main-skin ring the weld may use. It lies 3 above ring 0 and 0.9 further in, so the
// distance between them is sqrt(9 + 0.81) = 3.13.
constexpr int knWeldRing = 3;
// Eight distinct points and a ninth that repeats the first, which gives the texture seam its
// second vertex; a ring therefore has 8 columns.
constexpr int knRingSize = 9;
constexpr float kfBandRadius = 1.9f;

// The modulo sends k = 8 back to angle 0, so both seam vertices get exactly the same position; the
// cosine and sine of a full turn in floats would differ slightly. For example, k = 2 is a quarter
// turn and lies on the Y axis, up to rounding.
SVector3 WeldRingPoint(float fRadius, int k, float z)
{
    const float a = 2.0f * std::numbers::pi_v<float> * float(k % (knRingSize - 1)) / float(knRingSize - 1);
    return SVector3(std::cos(a) * fRadius, std::sin(a) * fRadius, z);
}

// Six rings up Z on a welded node: ring 0 on the band's weld line, the others of radius 1, and a
// band whose ring 2 lies at radius 1 on the parent's plane z = 0.
void MakeWeldedRecord(CBranchNode& node)
{
    node.SetRadius(1.0f);
    SWeldBand& band = node.EnsureWeldBand();
    // The rings are indexed directly below, so they must have their size first.
    band.Resize(knRingSize);
    band.m_nWeldRing = knWeldRing;
    band.m_bValid = true;
    band.m_vecCentre = SVector3();
    for (int k = 0; k < knRingSize; ++k)
    {
        band.m_aRing0[std::size_t(k)].m_vecPosition = WeldRingPoint(kfBandRadius, k, 0.0f);
        // Starting ring 0 at 10 and ring 2 at 20 keeps the two apart from each other and from the
        // main skin's 0 to 1, so a coordinate taken from the wrong source is noticed.
        band.m_aRing0[std::size_t(k)].m_afTexCoords[0] = 10.0f + float(k);
        band.m_aRing1[std::size_t(k)].m_vecPosition = WeldRingPoint(1.5f, k, 0.0f);
        band.m_aRing2[std::size_t(k)].m_vecPosition = WeldRingPoint(1.0f, k, 0.0f);
        band.m_aRing2[std::size_t(k)].m_afTexCoords[0] = 20.0f + float(k);
    }

    SBranchLodGeometry& record = node.GetLevelZero();
    record.m_vSpinePoints.assign(6, SSpinePoint());
    // Room for 54 vertices and their extras; the loop writes through the raw arrays.
    record.m_sMainSkin.ResizeVertices(6 * knRingSize);
    for (int i = 0; i < 6; ++i)
    {
        SSpinePoint& point = record.m_vSpinePoints[std::size_t(i)];
        point.m_vecPosition = SVector3(0, 0, float(i));
        point.m_fLength = float(i);
        point.m_fPositionFraction = float(i) / 5.0f;
        point.m_fRadius = 1.0f;
        // Ties the spine point to its ring: ring 3, for instance, owns vertices 27 to 35.
        point.m_nFirstVertex = i * knRingSize;
        point.m_nVertexCount = knRingSize;
        for (int k = 0; k < knRingSize; ++k)
        {
            SMeshVertex& vertex = record.m_sMainSkin.m_pVertices[i * knRingSize + k];
            vertex = SMeshVertex();
            vertex.m_vecPosition = WeldRingPoint(i == 0 ? kfBandRadius : 1.0f, k, float(i));
            vertex.m_afTexCoords[0] = float(k) / float(knRingSize - 1);
            vertex.m_afTexCoords[1] = float(i);
            SMeshVertexExtra& extra = record.m_sMainSkin.m_pVertexExtras[i * knRingSize + k];
            extra = SMeshVertexExtra();
            extra.m_afValues24[0] = float(k) / float(knRingSize - 1);
            // The height along the branch as a fraction, from 0 at the base to 1 at the tip in
            // steps of 0.2; the feature weld test derives its expected weights from it.
            extra.m_afValues7[6] = point.m_fPositionFraction;
            extra.m_vLodSource = point.m_vecPosition;
        }
    }
    // The strips join neighbouring rings, so they are built once the vertex ranges of all spine
    // points are filled in.
    CBranchNode::BuildTriangleStrips(record);
    // With the contrast at 0 the tests can expect weights that fall in a straight line with
    // height.
    node.GetParameters()[CBranchNode::R_SKIN_WELDING_BLEND_CONTRAST].m_base.SetFloat(0.0f);
}

void SetBlendTexture(CBranchNode& node, float fValue)
{
    node.GetParameters()[CBranchNode::R_SKIN_WELDING_BLEND_TEXTURE].m_base.SetFloat(fValue);
}

// Tallies of what breaks a surface: triangles with two corners in one place, the same directed
// edge used twice, and edges with no partner running the other way.
struct SWeldEdgeReport
{
    int m_nDegenerate = 0;
    int m_nDuplicated = 0;
    int m_nOpen = 0;
};

// Edges by position; open edges are allowed only between two rim vertices.
SWeldEdgeReport CheckWeldEdges(const SSkinMesh& skin, const std::set<std::uint32_t>& setRimVertices)
{
    // Positions are rounded to 1/10000, so seam twins count as one point and the seam does not
    // look like a gap. Points closer together than that may merge as well.
    std::map<std::tuple<long, long, long>, int> mapIds;
    auto id = [&](std::uint32_t v) {
        const SVector3& p = skin.m_pVertices[v].m_vecPosition;
        const auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
        // For a known position emplace keeps the old id; the size is taken before the insertion,
        // so new ids run 0, 1, 2 and so on.
        return mapIds.emplace(key, int(mapIds.size())).first->second;
    };
    std::set<int> setRim;
    for (const std::uint32_t v : setRimVertices)
        setRim.insert(id(v));
    SWeldEdgeReport report;
    std::set<std::pair<int, int>> setEdges;
    // Adding 2 to t, instead of subtracting it from the unsigned count, keeps an empty mesh from
    // wrapping round.
    for (std::uint32_t t = 0; t + 2 < skin.m_uiNumIndices; t += 3)
    {
        const int a[3] = {id(skin.m_pIndices[t]), id(skin.m_pIndices[t + 1]), id(skin.m_pIndices[t + 2])};
        // A collapsed triangle is counted and skipped, since its edges would run back and forth
        // between the same two points and upset the other two tallies.
        if (a[0] == a[1] || a[1] == a[2] || a[0] == a[2])
        {
            ++report.m_nDegenerate;
            continue;
        }
        // Neighbours with the same winding run along their shared edge in opposite directions, so
        // a direction met twice means a doubled or flipped triangle.
        for (int e = 0; e < 3; ++e)
            if (!setEdges.insert({a[e], a[(e + 1) % 3]}).second)
                ++report.m_nDuplicated;
    }
    for (const auto& [a, b] : setEdges)
        if (!setEdges.count({b, a}) && !(setRim.count(a) && setRim.count(b)))
            ++report.m_nOpen;
    return report;
}
} // namespace

TEST(CBranchNodeWeldSkin, RowsFollowTheBlendHeightAndCloseWithoutHoles)
{
    struct SCase
    {
        float fBlend;
        int nRows;  // 0: no weld skin
    };
    // Blend height = texture x 0.9 / |ring 3 - ring 0|; at or above 2/3 every ring up to 3 is used.
    for (const SCase& c : {SCase{0.0f, 0}, SCase{1.0f, 2}, SCase{2.0f, 3}, SCase{5.0f, 4}})
    {
        // Texture 1 gives a height of 0.287 and 2 rows, texture 2 gives 0.575 and 3 rows, and
        // texture 5 gives 1.437, beyond 2/3, and all 4 rows.
        CBranchNode node;
        MakeWeldedRecord(node);
        SetBlendTexture(node, c.fBlend);
        SBranchLodGeometry& record = node.GetLevelZero();
        const SVector3 vecBase = record.m_sMainSkin.m_pVertices[0].m_vecPosition;
        node.BuildWeldSkin(record);
        const SSkinMesh& weld = record.m_sWeldSkin;
        if (c.nRows == 0)
        {
            EXPECT_EQ(weld.m_uiNumVertices, 0u);
            EXPECT_EQ(weld.m_uiNumIndices, 0u);
            continue;
        }
        const int n = c.nRows;
        // There are n rows of 9 vertices and one diagonal vertex for each of the 8 columns: 26 for
        // 2 rows, 35 for 3 and 44 for 4.
        ASSERT_EQ(weld.m_uiNumVertices, std::uint32_t((n + 1) * knRingSize - 1)) << c.fBlend;
        std::set<std::uint32_t> setRim;
        for (int i = 0; i < knRingSize; ++i)
        {
            // Row 0 sits on the weld line with the parent's texture and full weight.
            const SMeshVertex& bottom = weld.m_pVertices[i];
            EXPECT_FLOAT_EQ(bottom.m_afLodData[3], 1.0f);
            EXPECT_FLOAT_EQ(bottom.m_afTexCoords[0], 10.0f + float(i));
            // The branch's own coordinate stays in the extras, next to the parent's in the vertex
            // itself.
            EXPECT_FLOAT_EQ(weld.m_pVertexExtras[i].m_afValues0[0], float(i) / float(knRingSize - 1));
            setRim.insert(std::uint32_t(i));
        }
        // A top row cut at the blend height has weight 0; an uncut one keeps 1 - 1 / height.
        const float fHeight = c.fBlend * (kfBandRadius - 1.0f) /
                              std::sqrt(float(knWeldRing * knWeldRing) + (kfBandRadius - 1.0f) * (kfBandRadius - 1.0f));
        // With 4 rows ring 3 itself is the top; at height 1.437 it keeps the weight 1 - 1 / 1.437
        // = 0.304.
        const bool bCut = n <= knWeldRing;
        // The top row and the diagonal vertices stored after it, 17 in all up to the end of the
        // array; for 2 rows these are vertices 9 to 25.
        for (int j = 0; j < 2 * knRingSize - 1; ++j)
        {
            const std::uint32_t v = std::uint32_t((n - 1) * knRingSize + j);
            EXPECT_NEAR(weld.m_pVertices[v].m_afLodData[3], bCut ? 0.0f : 1.0f - 1.0f / fHeight, 1e-5f);
            setRim.insert(v);
        }
        for (std::uint32_t v = 0; v < weld.m_uiNumVertices; ++v)
        {
            // Reading the vertex as 23 floats also catches a NaN in fields that nothing here
            // compares. It relies on SMeshVertex beginning with that many four-byte values.
            const float* pWords = reinterpret_cast<const float*>(&weld.m_pVertices[v]);
            for (int w = 0; w < 23; ++w)
                ASSERT_FALSE(std::isnan(pWords[w])) << v;
        }
        const SWeldEdgeReport report = CheckWeldEdges(weld, setRim);
        // Uncut, the diagonal vertices fall on the top ring: one zero-area triangle per column.
        EXPECT_EQ(report.m_nDegenerate, bCut ? 0 : knRingSize - 1) << c.fBlend;
        EXPECT_EQ(report.m_nDuplicated, 0) << c.fBlend;
        EXPECT_EQ(report.m_nOpen, 0) << c.fBlend;
        // The main skin's base steps inside by 1 % of the radius.
        const SVector3 vecPulled = record.m_sMainSkin.m_pVertices[0].m_vecPosition;
        EXPECT_NEAR((vecBase - vecPulled).Length(), 0.01f, 1e-5f);
        // Vertex 0 lies on the positive X side, so inward means a smaller x.
        EXPECT_LT(vecPulled.x, vecBase.x);
    }
}

TEST(CBranchNodeWeldSkin, NoWeldSkinWithoutAValidBand)
{
    CBranchNode node;
    MakeWeldedRecord(node);
    SetBlendTexture(node, 1.0f);
    // The same set-up with texture 1 gives two rows when the band is valid, so the empty result
    // comes from this flag alone.
    node.EnsureWeldBand().m_bValid = false;
    node.BuildWeldSkin(node.GetLevelZero());
    EXPECT_EQ(node.GetLevelZero().m_sWeldSkin.m_uiNumVertices, 0u);
}

TEST(CBranchNodeWeldSkin, FeatureWeldSkinKeepsTrianglesBelowTheThreshold)
{
    CBranchNode node;
    MakeWeldedRecord(node);
    SBranchLodGeometry& record = node.GetLevelZero();
    SetBlendTexture(node, 0.0f);
    node.BuildFeatureWeldSkin(record);
    EXPECT_EQ(record.m_sWeldSkin.m_uiNumVertices, 0u);

    SetBlendTexture(node, 1.0f);
    // Copies, because the build moves the main skin in place.
    const SVector3 vecBase = record.m_sMainSkin.m_pVertices[1].m_vecPosition;
    const SVector3 vecHigh = record.m_sMainSkin.m_pVertices[3 * knRingSize + 1].m_vecPosition;
    node.BuildFeatureWeldSkin(record);
    const SSkinMesh& weld = record.m_sWeldSkin;
    // Threshold 0.4: the bands up to ring 3 stay, each of 2 x 8 triangles; the seam twins merge.
    EXPECT_EQ(weld.m_uiNumIndices, std::uint32_t(3 * 2 * 8 * 3));
    // Rings 0 to 3 remain with 8 distinct points each. The band from ring 2 at 0.4 to ring 3 at
    // 0.6 is kept because its lower edge lies at the threshold.
    EXPECT_EQ(weld.m_uiNumVertices, std::uint32_t(4 * 8));
    for (std::uint32_t v = 0; v < weld.m_uiNumVertices; ++v)
    {
        const float fV = weld.m_pVertexExtras[v].m_afValues7[6];
        // The fractions 0, 0.2, 0.4 and 0.6 give the weights 1, 0.5, 0 and 0; the last would be
        // -0.5 without the clamp.
        EXPECT_FLOAT_EQ(weld.m_pVertices[v].m_afLodData[3], std::clamp(1.0f - fV / 0.4f, 0.0f, 1.0f));
        if (fV == 0.0f)
        {
            // Merging has renumbered the vertices, so the column is found from the branch's own
            // fraction: 0.25 is column 2 and expects 10 + 2 = 12.
            EXPECT_FLOAT_EQ(weld.m_pVertices[v].m_afTexCoords[0],
                            node.GetWeldBand()->m_aRing0[0].m_afTexCoords[0] +
                                weld.m_pVertexExtras[v].m_afValues24[0] * float(knRingSize - 1));
        }
        EXPECT_NEAR(weld.m_pVertices[v].m_vecNormal.Length(), 1.0f, 1e-5f);
    }
    // The base moves 1 % of the way to the spine; ring 3 lies above the weld and stays.
    EXPECT_NEAR((record.m_sMainSkin.m_pVertices[1].m_vecPosition - vecBase * 0.99f).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(record.m_sMainSkin.m_pVertices[3 * knRingSize + 1].m_vecPosition, vecHigh);
}
