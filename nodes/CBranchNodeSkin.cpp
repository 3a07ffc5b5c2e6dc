/*
 * Turns a level's sampled spine points into a skin of triangles, plus quads for branches that take
 * part in subdivision. BuildSkinGeometry fixes the order: settings and splits, rings with their
 * vertices, texture coordinates, frames, then the indices that join neighbouring rings, then the
 * weld skin. The index builders rely on each point's first vertex and vertex count being final.
 * Any sink offset is applied near the end, and the reversed spine is copied from the points after
 * that.
 */
#include "nodes/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "nodes/SUvMappingSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Writes a triangle strip into an index list: every vertex after the first two makes a triangle
// with the two before it, winding alternating; triangles with a repeated vertex are skipped.
struct SSkinStripWriter
{
    // Belongs to the caller, who sizes it for all strips before writing starts.
    std::uint32_t* m_pOut;
    // Reset leaves the count alone, so one writer can append strip after strip.
    std::uint32_t m_uiCount = 0;
    // 64 bits hold every vertex number as well as -1, which stands for none yet.
    std::int64_t m_iPrevious = -1;
    std::int64_t m_iLast = -1;
    bool m_bParity = true;

    void Reset()
    {
        m_iPrevious = m_iLast = -1;
        m_bParity = true;
    }
    // Pushing 10, 0, 11, 1 writes (10, 0, 11) and then (1, 11, 0).
    void Push(std::uint32_t ui)
    {
        if (m_iPrevious >= 0)
        {
            const auto a = std::uint32_t(m_iPrevious);
            const auto b = std::uint32_t(m_iLast);
            if (a != b && b != ui && a != ui)
            {
                std::uint32_t* p = m_pOut + m_uiCount;
                if (m_bParity)
                {
                    p[0] = a;
                    p[1] = b;
                    p[2] = ui;
                }
                else
                {
                    p[0] = ui;
                    p[1] = b;
                    p[2] = a;
                }
                m_uiCount += 3;
            }
            // Parity flips for skipped triangles too; otherwise the winding of the rest of the
            // strip would turn over.
            m_bParity = !m_bParity;
        }
        m_iPrevious = m_iLast;
        m_iLast = ui;
    }
};

// Picks the ring vertex nearest to fraction g: in a ring of 5, g = 1/3 gives 1.33, so vertex 1.
// The ring needs at least one vertex, or the clamp range would be reversed.
inline std::uint32_t SkinStripRingVertex(const SSpinePoint& point, float g)
{
    const int n = point.m_nVertexCount;
    const int k = std::clamp(int(std::floor(float(n - 1) * g + 0.5f)), 0, n - 1);
    return std::uint32_t(point.m_nFirstVertex + k);
}
} // namespace

void CBranchNode::BuildSkinGeometry(SBranchLodGeometry& record, float fDetail, int nLevel)
{
    SUvMappingSettings settings;
    GetUvMappingSettings(settings);
    DecideSplits(settings);

    DecideFeatureVertices(record, nLevel);
    BuildSkinRings(record, fDetail, nLevel, settings);
    ComputeSkinTexCoords(record, settings, false, false);

    // Splits from an earlier build are discarded here, so a branch without exactly two parts keeps
    // none.
    record.m_pSplitSpines.reset();
    if (m_nSplitParts == 2)
        BuildSplits(record, settings);
    ComputeSkinFrames(record);

    const bool bQuads = (m_uiBranchFlags & kuSubdivisionParticipant) != 0;
    if (!bQuads)
        record.m_sMainSkin.ClearQuadIndices(false);
    if ((record.m_uiFlags & SBranchLodGeometry::kuFeatureVertices) != 0)
        BuildFeatureSkin(record, nLevel, fDetail);
    else
        BuildTriangleStrips(record);
    // Runs after the strips because it replaces their triangle list with one made from the quads.
    if (bQuads)
        BuildQuadIndices(record);

    if (nLevel == 0)
        SetState(NS_HAS_SKIN, true);
    // Weld skins are made only for welded branches.
    if ((m_uiBranchFlags & kuWelded) != 0 && m_pWeld)
    {
        if ((record.m_uiFlags & SBranchLodGeometry::kuFeatureVertices) != 0)
            BuildFeatureWeldSkin(record);
        else
            BuildWeldSkin(record);
    }
    else
        record.m_sWeldSkin.ResetCounts();

    const float fSink = GetSink();
    if (!TestState(NS_EXTENSION) && fSink != 0.0f && record.m_vSpinePoints.size() >= 2)
    {
        if ((m_uiBranchFlags & kuHitObstacle) != 0)
            ReportMessage(22);
        const SVector3 vecOffset = record.m_vSpinePoints[1].m_mFrame.GetRow(2) * fSink;
        record.m_sMainSkin.Translate(vecOffset);
        record.m_sWeldSkin.Translate(vecOffset);
        for (SSpinePoint& point : record.m_vSpinePoints)
            point.m_vecPosition -= vecOffset;
        SBox box = record.m_sMainSkin.m_cBounds;
        if (box.IsValid() && (m_uiBranchFlags & kuGrowthApplied) == 0 && fDetail == 0.0f)
        {
            box.m_vecMin -= vecOffset;
            box.m_vecMax -= vecOffset;
            record.m_sMainSkin.SetBounds(box);
        }
    }
    BuildReversedSpine(record);
}

void CBranchNode::DecideFeatureVertices(SBranchLodGeometry& record, int /*nLevel*/)
{
    // Feature-vertex skins are not built yet: every level keeps its rings.
    record.m_uiFlags &= std::uint8_t(~SBranchLodGeometry::kuFeatureVertices);
    if (GetIntSetting(R_SKIN_TYPE) == 0 && m_nSplitParts > 1 && GetBoolSetting(R_SEGMENTS_FEATURES_MESH_ENABLED))
        ReportMessage(82);
}

void CBranchNode::BuildTriangleStrips(SBranchLodGeometry& record)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SSkinMesh& skin = record.m_sMainSkin;
    std::uint32_t uiSize = 0;
    // An upper bound: rings of 5 and 3 reserve 18 indices. The strip between them makes 10 pushes
    // and 8 candidate triangles, of which 2 repeat a vertex, leaving 6.
    for (std::size_t i = 0; i + 1 < aPoints.size(); ++i)
        uiSize += 3u * std::uint32_t(std::max(aPoints[i].m_nVertexCount + aPoints[i + 1].m_nVertexCount - 2, 0));
    skin.ResizeIndices(uiSize);
    SSkinStripWriter writer{skin.m_pIndices};
    for (std::size_t i = 0; i + 1 < aPoints.size(); ++i)
    {
        SSpinePoint& lower = aPoints[i];
        const SSpinePoint& upper = aPoints[i + 1];
        // Set before the empty-ring check, so that a skipped band still has an empty index range.
        lower.m_nFirstIndex = std::int32_t(writer.m_uiCount);
        // Without the reset, triangles would join the end of one band to the start of the next.
        writer.Reset();
        const int n = std::max(lower.m_nVertexCount, upper.m_nVertexCount);
        if (lower.m_nVertexCount <= 0 || upper.m_nVertexCount <= 0)
            continue;
        for (int k = 0; k < n; ++k)
        {
            const float g = n > 1 ? float(k) / float(n - 1) : 0.0f;
            writer.Push(SkinStripRingVertex(upper, g));
            writer.Push(SkinStripRingVertex(lower, g));
        }
    }
    // The last point closes the final band: a band's indices run from its point's first index to
    // the next point's.
    if (!aPoints.empty())
        aPoints.back().m_nFirstIndex = std::int32_t(writer.m_uiCount);
    skin.SetIndexCount(writer.m_uiCount);
}

void CBranchNode::BuildQuadIndices(SBranchLodGeometry& record) const
{
    const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SSkinMesh& skin = record.m_sMainSkin;
    const bool bParticipant = (m_uiBranchFlags & kuSubdivisionParticipant) != 0;
    // Enough for any band: one quad per edge of the bigger ring.
    std::uint32_t uiMax = 0;
    for (std::size_t i = 0; i + 1 < aPoints.size(); ++i)
        uiMax += 4u * std::uint32_t(std::max({aPoints[i].m_nVertexCount, aPoints[i + 1].m_nVertexCount, 1}));
    skin.ResizeQuadIndices(uiMax);
    std::uint32_t* pQuads = skin.m_pQuadIndices;
    std::uint32_t uiQuad = 0;
    const SMeshVertex* pVertices = skin.m_pVertices;

    for (std::size_t i = 0; i + 1 < aPoints.size(); ++i)
    {
        const SSpinePoint& lower = aPoints[i];
        const SSpinePoint& upper = aPoints[i + 1];
        const bool bLowerBig = lower.m_nVertexCount >= upper.m_nVertexCount;
        const int nSmall = std::min(lower.m_nVertexCount, upper.m_nVertexCount);
        const int nBig = std::max(lower.m_nVertexCount, upper.m_nVertexCount);
        // Two vertices are the least that make an edge, and they also keep q at 1 or more for the
        // division below.
        if (nSmall < 2)
            continue;
        // For an even difference, nHalf steps advance only the bigger ring, by two vertices, and q
        // is the number of steps in all. For rings of 3 and 7, nHalf is 2, q is 4 and c is 0.5;
        // the band then goes one-one, bigger only, one-one, bigger only.
        const int nHalf = (nBig - nSmall) / 2;
        const int q = nSmall + nHalf - 1;
        const float c = float(nHalf) / float(q);
        float f = 2.0f * c;
        const std::uint32_t uiLower = std::uint32_t(lower.m_nFirstVertex);
        const std::uint32_t uiUpper = std::uint32_t(upper.m_nFirstVertex);
        const SVector3 r = lower.m_mFrame.GetRow(0);
        int a = 0;
        int b = 0;
        // The steps left decide too, so that an odd difference of ring sizes still closes the band.
        while (a < nSmall - 1 || b < nBig - 1)
        {
            // Taking two only while the bigger ring leads by at least 2 keeps it from running out
            // before the smaller.
            const int nSmallLeft = nSmall - 1 - a;
            const int nBigLeft = nBig - 1 - b;
            int nSmallStep = 1;
            int nBigStep = 1;
            if (nSmallLeft == 0)
            {
                nSmallStep = 0;
                nBigStep = std::min(nBigLeft, 2);
            }
            else if (f > 1.0f && nBigLeft - nSmallLeft >= 2)
            {
                nSmallStep = 0;
                nBigStep = 2;
                f -= 1.0f;
            }
            f += c;
            const int nLowerStep = bLowerBig ? nBigStep : nSmallStep;
            const int nUpperStep = bLowerBig ? nSmallStep : nBigStep;
            const std::uint32_t uiL = uiLower + std::uint32_t(bLowerBig ? b : a);
            const std::uint32_t uiU = uiUpper + std::uint32_t(bLowerBig ? a : b);
            std::uint32_t q4[4];
            if (nLowerStep == 2)
            {
                // Three neighbours on one ring and one vertex on the other: a triangle in outline,
                // but with four distinct corners, so it stays a quad.
                q4[0] = uiU;
                q4[1] = uiL;
                q4[2] = uiL + 1;
                q4[3] = uiL + 2;
            }
            else if (nUpperStep == 2)
            {
                q4[0] = uiU + 2;
                q4[1] = uiU + 1;
                q4[2] = uiU;
                q4[3] = uiL;
            }
            else
            {
                // The corners run the same way round as the strip triangles. A step of 0 repeats a
                // vertex, and push later drops the triangle that holds it twice.
                q4[0] = uiU + std::uint32_t(nUpperStep);
                q4[1] = uiU;
                q4[2] = uiL;
                q4[3] = uiL + std::uint32_t(nLowerStep);
            }
            if (!bParticipant && pVertices != nullptr)
            {
                // The split follows corners 1 and 3; turning the list by one swaps in the other
                // diagonal when that spans less along row 0.
                const float f13 = std::fabs((pVertices[q4[1]].m_vecPosition - pVertices[q4[3]].m_vecPosition).Dot(r));
                const float f02 = std::fabs((pVertices[q4[0]].m_vecPosition - pVertices[q4[2]].m_vecPosition).Dot(r));
                if (f13 > f02)
                    std::rotate(q4, q4 + 1, q4 + 4);
            }
            std::copy(q4, q4 + 4, pQuads + uiQuad);
            uiQuad += 4;
            a += nSmallStep;
            b += nBigStep;
        }
    }
    skin.m_uiNumQuadIndices = uiQuad;

    // Two triangles per quad; the single triangle of a one-sided step drops its degenerate half.
    skin.ResizeIndices(uiQuad / 4 * 6);
    std::uint32_t* pIndices = skin.m_pIndices;
    std::uint32_t uiCount = 0;
    auto push = [&](std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
        if (i0 == i1 || i1 == i2 || i0 == i2)
            return;
        pIndices[uiCount++] = i0;
        pIndices[uiCount++] = i1;
        pIndices[uiCount++] = i2;
    };
    for (std::uint32_t u = 0; u < uiQuad; u += 4)
    {
        const std::uint32_t* q4 = pQuads + u;
        push(q4[0], q4[1], q4[3]);
        push(q4[3], q4[1], q4[2]);
    }
    skin.SetIndexCount(uiCount);
}

// Makes a tip-to-base copy for branches of a root-like parent. Lengths are measured again from the
// new start: points at 0, 2 and 5 become 0, 3 and 5, with fractions 0, 0.6 and 1.
void CBranchNode::BuildReversedSpine(SBranchLodGeometry& record) const
{
    record.m_pReversedSpine.reset();
    const CNode* pParent = GetParentNode();
    if (pParent == nullptr || !pParent->IsRootLike())
        return;
    const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    auto pReversed = std::make_unique<std::vector<SSpinePoint>>(aPoints.rbegin(), aPoints.rend());
    float fLength = 0.0f;
    for (std::size_t i = 0; i < pReversed->size(); ++i)
    {
        SSpinePoint& point = (*pReversed)[i];
        point.m_ucFlags &= 0x03;
        // Half-turns about rows 2 and 1: row 0 stays, rows 1 and 2 reverse.
        point.m_mFrame.SetRow(1, point.m_mFrame.GetRow(1) * -1.0f);
        // Reversing two rows keeps the frame's handedness; reversing only one would mirror it.
        point.m_mFrame.SetRow(2, point.m_mFrame.GetRow(2) * -1.0f);
        if (i > 0)
            fLength += (point.m_vecPosition - (*pReversed)[i - 1].m_vecPosition).Length();
        point.m_fLength = fLength;
    }
    for (SSpinePoint& point : *pReversed)
        point.m_fPositionFraction = fLength > 0.0f ? point.m_fLength / fLength : 0.0f;
    record.m_pReversedSpine = std::move(pReversed);
}
