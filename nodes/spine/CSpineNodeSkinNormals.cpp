/*
 * Gives the placed rings their normal frames and joins neighbouring rings with triangles and, on
 * request, quads. Rings may differ in vertex count, so the normal and triangle passes walk a
 * shared fraction f from 0 to 1 and map it to the nearest vertex of each ring. Quads instead need
 * equal counts. On a welded main arm, ring 0 must already hold its normals, because the other
 * rings blend towards it through SampleSkinRing.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SCapGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// Rounds to the nearest vertex, so f = 0 and f = 1 hit the two ends of the ring. For 5 vertices
// and f = 0.375, 4 * 0.375 + 0.5 = 2.0 gives index 2.
int SkinRingIndexAt(int nCount, float f)
{
    return int(float(nCount - 1) * f + 0.5f);
}

// The index builders rely on the extra ring that BuildSpineRings reserves under
// R_GEOMETRY_TYPES_CAP; a cap with a border needs that room in the vertex array.
bool SkinHasBorderRing(const SSpineArmGeometry& arm)
{
    return arm.m_pCap && arm.m_pCap->m_fBorder != 0.0f;
}
} // namespace

// Computes normal, binormal and tangent from differences between neighbouring vertices, so
// positions must be final. Arms with fewer than two samples are left alone, as they have no
// direction along the spine.
void CSpineNode::ComputeSpineSkinNormals(SSpineLodRecord& record, int nArm)
{
    SSpineArmGeometry* pArm = record.m_apArms[std::size_t(nArm)].get();
    if (pArm == nullptr || !pArm->m_pSkin || pArm->m_pSkin->m_uiNumVertices == 0)
        return;
    SSkinMesh& skin = *pArm->m_pSkin;
    std::vector<SSpinePoint>& aSamples = pArm->m_vSamples;
    const int nSamples = int(aSamples.size());
    if (nSamples < 2)
        return;
    const float s = GetFloatSetting(R_BRANCH_LIGHT_SEAM_REDUCTION);
    const bool bWeld = (m_ucSpineFlags & kuWeldActive) != 0;
    auto vertexOf = [&skin](const SSpinePoint& sample, int k) -> SMeshVertex& {
        return skin.m_pVertices[std::size_t(sample.m_nFirstVertex + k)];
    };

    // The tip collapses to a point when all its ring vertices coincide.
    const SSpinePoint& last = aSamples.back();
    bool bPoint = last.m_nVertexCount > 0;
    for (int k = 1; k < last.m_nVertexCount && bPoint; ++k)
        bPoint = vertexOf(last, k).m_vecPosition == vertexOf(last, 0).m_vecPosition;

    for (int i = 0; i < nSamples; ++i)
    {
        const SSpinePoint& sample = aSamples[std::size_t(i)];
        const int n = sample.m_nVertexCount;
        if (n < 2 || sample.m_nFirstVertex < 0)
            continue;
        const int m = i + 1 < nSamples ? aSamples[std::size_t(i + 1)].m_nVertexCount : 0;
        const int p = i == 0 ? 0 : i - 1;
        // Central difference inside the arm, one-sided at its ends: ring 0 uses rings 0 and 1, the
        // last ring uses the one before it and itself.
        const int q = i == 0 ? 1 : (i + 1 < nSamples ? i + 1 : i);
        const SSpinePoint& P = aSamples[std::size_t(p)];
        const SSpinePoint& Q = aSamples[std::size_t(q)];
        SVector3 S = Q.m_vecPosition - P.m_vecPosition;
        S.Normalize();
        const float V = sample.m_fPositionFraction;
        const float L = EvaluateSpineCurve(V, R_BRANCH_LIGHT_SEAM_REDUCTION);
        const float w = std::clamp(EvaluateSpineCurve(i == 0 ? 0.0f : V, R_WELDING_NORMAL_BLENDING), 0.0f, 0.99999f);
        const bool bLastPoint = i + 1 == nSamples && bPoint;
        // When the next ring has more vertices, some vertices of this ring are visited more than
        // once and the last visit counts. The frame is written afresh each time, so the weld blend
        // below does not build up.
        const int nSteps = std::max(n, m);
        for (int j = 0; j < nSteps; ++j)
        {
            const float f = nSteps > 1 ? float(j) / float(nSteps - 1) : 0.0f;
            const int k = SkinRingIndexAt(n, f);
            SMeshVertex& vertex = vertexOf(sample, k);
            SVector3 A;
            // The first and last vertex share one position, so both take the difference across the
            // seam. With 5 vertices that is vertex 1 minus vertex 3, which gives the two sides the
            // same direction around the ring.
            if (k == 0 || k == n - 1)
                A = vertexOf(sample, std::min(1, n - 1)).m_vecPosition - vertexOf(sample, std::max(0, n - 2)).m_vecPosition;
            else
                A = vertexOf(sample, k + 1).m_vecPosition - vertexOf(sample, k - 1).m_vecPosition;
            SVector3 B;
            if (Q.m_nVertexCount > 0 && P.m_nVertexCount > 0)
                B = vertexOf(Q, SkinRingIndexAt(Q.m_nVertexCount, f)).m_vecPosition -
                    vertexOf(P, SkinRingIndexAt(P.m_nVertexCount, f)).m_vecPosition;
            SVector3 G = A.Cross(B);
            G.Normalize();
            // A and B can be zero or parallel, for instance on a collapsed ring. The direction
            // from the ring centre to vertex 0 then stands in for the cross product.
            if (G.LengthSquared() == 0.0f)
            {
                G = vertexOf(sample, 0).m_vecPosition - sample.m_vecPosition;
                G.Normalize();
            }
            // Ring 0 is the target of the blend below. Writing to it here would change what the
            // later rings sample.
            if (bWeld && i == 0 && nArm == ARM_MAIN)
                continue;
            // Blends from the spine direction S to the surface direction G. With s = 0 the weight
            // is L along the whole arm; with s = 0.5 and V = 0.5 it is 0.75 * L; with s = 1 it
            // starts at 0 and grows with V.
            SVector3 vecNormal = S + (G - S) * ((s * V + 1.0f - s) * L);
            // A tip shrunk to a point has no usable direction around the ring, so the frame of the
            // previous sample is used.
            if (bLastPoint || A.LengthSquared() < 1e-20f)
            {
                vertex.m_vecNormal = P.m_mFrame.GetRow(1);
                vertex.m_vecBinormal = P.m_mFrame.GetRow(2);
                vertex.m_vecTangent = P.m_mFrame.GetRow(0);
            }
            else
            {
                vertex.m_vecNormal = vecNormal;
                vertex.m_vecBinormal = vecNormal.Cross(A).Normalized();
                vertex.m_vecTangent = A.Normalized();
            }
            if (bWeld && nArm == ARM_MAIN)
            {
                SMeshVertex weld;
                SMeshVertexExtra extra;
                // Takes the weld ring's frame at the same fraction round, which works even when
                // the two rings differ in vertex count.
                SampleSkinRing(record, f, 0, weld, extra);
                vertex.m_vecNormal = (vertex.m_vecNormal + (weld.m_vecNormal - vertex.m_vecNormal) * w).Normalized();
                vertex.m_vecBinormal =
                    (vertex.m_vecBinormal + (weld.m_vecBinormal - vertex.m_vecBinormal) * w).Normalized();
                // Blending two frames does not keep them at right angles, so tangent and binormal
                // are derived again from the blended normal.
                vertex.m_vecTangent = vertex.m_vecBinormal.Cross(vertex.m_vecNormal).Normalized();
                vertex.m_vecBinormal = vertex.m_vecNormal.Cross(vertex.m_vecTangent).Normalized();
            }
        }
    }
}

// Writes one strip per pair of neighbouring rings, plus one for the cap border. The samples must
// be the thinned list, since bands are formed between entries that are adjacent in it.
void CSpineNode::BuildSpineSkinTriangles(SSpineLodRecord& record, int nArm)
{
    SSpineArmGeometry* pArm = record.m_apArms[std::size_t(nArm)].get();
    if (pArm == nullptr || !pArm->m_pSkin)
        return;
    SSkinMesh& skin = *pArm->m_pSkin;
    std::vector<SSpinePoint>& aSamples = pArm->m_vSamples;
    // This exit also guards the sum below: a ring count of 0 would make a term negative, and the
    // cast would turn it into a huge capacity.
    if (skin.m_uiNumVertices == 0 || aSamples.size() < 2)
    {
        skin.SetIndexCount(0);
        return;
    }
    // Capacity first, from the ring counts.
    std::uint64_t uiCapacity = 0;
    for (std::size_t i = 0; i + 1 < aSamples.size(); ++i)
        uiCapacity += std::uint64_t(3 * (aSamples[i].m_nVertexCount + aSamples[i + 1].m_nVertexCount) - 6);
    const bool bBorder = SkinHasBorderRing(*pArm);
    if (bBorder)
        uiCapacity += std::uint64_t(6 * aSamples.back().m_nVertexCount - 6);
    skin.ResizeIndices(std::uint32_t(uiCapacity));

    std::uint32_t uiEmitted = 0;
    for (std::size_t i = 0; i + 1 < aSamples.size(); ++i)
    {
        SSpinePoint& a = aSamples[i];
        const SSpinePoint& b = aSamples[i + 1];
        // Remembers where the band above this ring starts in the index list. The last sample
        // starts no band and is not written here.
        a.m_nFirstIndex = std::int32_t(uiEmitted);
        // Each band needs a fresh strip, or its first triangles would join it to the previous
        // band.
        skin.ResetStrip();
        const int nSteps = std::max(a.m_nVertexCount, b.m_nVertexCount);
        for (int k = 0; k < nSteps; ++k)
        {
            const float f = nSteps > 1 ? float(k) / float(nSteps - 1) : 0.0f;
            // The next ring's vertex goes first in each pair; swapping the two pushes would
            // reverse the winding.
            skin.PushStripVertex(std::uint32_t(b.m_nFirstVertex + SkinRingIndexAt(b.m_nVertexCount, f)), uiEmitted);
            skin.PushStripVertex(std::uint32_t(a.m_nFirstVertex + SkinRingIndexAt(a.m_nVertexCount, f)), uiEmitted);
        }
    }
    if (bBorder)
    {
        const SSpinePoint& last = aSamples.back();
        const std::uint32_t b = std::uint32_t(last.m_nFirstVertex);
        const std::uint32_t n = std::uint32_t(last.m_nVertexCount);
        skin.ResetStrip();
        for (std::uint32_t l = 0; l < n; ++l)
        {
            // The border ring takes the place of the next ring, so the pushing order matches the
            // bands above.
            skin.PushStripVertex(b + n + l, uiEmitted);
            skin.PushStripVertex(b + l, uiEmitted);
        }
    }
    skin.SetIndexCount(uiEmitted);
}

// Writes four indices per face between rings of equal count. With 5 vertices a band has 4 quads,
// or 16 indices, as the last vertex closes the ring and starts no face.
void CSpineNode::BuildSpineSkinQuads(SSpineLodRecord& record, int nArm)
{
    SSpineArmGeometry* pArm = record.m_apArms[std::size_t(nArm)].get();
    if (pArm == nullptr || !pArm->m_pSkin)
        return;
    SSkinMesh& skin = *pArm->m_pSkin;
    const std::vector<SSpinePoint>& aSamples = pArm->m_vSamples;
    if (aSamples.size() < 2 || skin.m_uiNumVertices == 0)
    {
        skin.ClearQuadIndices(true);
        return;
    }
    std::uint64_t uiCapacity = 0;
    for (std::size_t i = 0; i + 1 < aSamples.size(); ++i)
        uiCapacity += std::uint64_t(4 * aSamples[i].m_nVertexCount - 4);
    const bool bBorder = SkinHasBorderRing(*pArm);
    if (bBorder)
        uiCapacity += std::uint64_t(4 * aSamples.back().m_nVertexCount - 4);
    skin.ResizeQuadIndices(std::uint32_t(uiCapacity));
    std::uint32_t uiWritten = 0;
    auto push = [&skin, &uiWritten](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        skin.m_pQuadIndices[uiWritten++] = a;
        skin.m_pQuadIndices[uiWritten++] = b;
        skin.m_pQuadIndices[uiWritten++] = c;
        skin.m_pQuadIndices[uiWritten++] = d;
    };
    for (std::size_t i = 0; i + 1 < aSamples.size(); ++i)
    {
        const SSpinePoint& a = aSamples[i];
        const SSpinePoint& b = aSamples[i + 1];
        // Rings of different counts have no one-to-one quads, so the band gets none and part of
        // the capacity stays unused.
        if (a.m_nVertexCount != b.m_nVertexCount)
            continue;
        const std::uint32_t ua = std::uint32_t(a.m_nFirstVertex);
        const std::uint32_t ub = std::uint32_t(b.m_nFirstVertex);
        for (std::uint32_t m = 0; m + 1 < std::uint32_t(a.m_nVertexCount); ++m)
            push(ub + m + 1, ub + m, ua + m, ua + m + 1);
    }
    if (bBorder)
    {
        const std::uint32_t b = std::uint32_t(aSamples.back().m_nFirstVertex);
        const std::uint32_t n = std::uint32_t(aSamples.back().m_nVertexCount);
        for (std::uint32_t l = 0; l + 1 < n; ++l)
            push(b + n + l + 1, b + n + l, b + l, b + l + 1);
    }
    // The count is set to what was written, which is below the capacity when bands were skipped.
    skin.m_uiNumQuadIndices = uiWritten;
}

// Interpolates a main-arm ring at fraction f, whichever arm the caller works on. Only the fields
// assigned below are written, and an invalid ring leaves both outputs untouched, so callers should
// pass initialised objects.
void CSpineNode::SampleSkinRing(const SSpineLodRecord& record, float f, int nRing, SMeshVertex& vertex,
                                SMeshVertexExtra& extra) const
{
    const SSpineArmGeometry* pArm = record.m_apArms[ARM_MAIN].get();
    if (pArm == nullptr || !pArm->m_pSkin || nRing < 0 || nRing >= int(pArm->m_vSamples.size()))
        return;
    const SSpinePoint& sample = pArm->m_vSamples[std::size_t(nRing)];
    const int n = sample.m_nVertexCount;
    if (n <= 0 || sample.m_nFirstVertex < 0)
        return;
    // With 5 vertices and f = 0.3, x is 1.2, which blends vertices 1 and 2 with t = 0.2. At f = 1
    // both indices are the last vertex and t is 0, so nothing past the ring is read.
    const float x = float(n - 1) * std::clamp(f, 0.0f, 1.0f);
    const int i = std::min(int(x), n - 1);
    const int j = std::min(i + 1, n - 1);
    const float t = x - float(i);
    const SSkinMesh& skin = *pArm->m_pSkin;
    const SMeshVertex& a = skin.m_pVertices[std::size_t(sample.m_nFirstVertex + i)];
    const SMeshVertex& b = skin.m_pVertices[std::size_t(sample.m_nFirstVertex + j)];
    const SMeshVertexExtra& ea = skin.m_pVertexExtras[std::size_t(sample.m_nFirstVertex + i)];
    const SMeshVertexExtra& eb = skin.m_pVertexExtras[std::size_t(sample.m_nFirstVertex + j)];
    auto lerp = [t](float u, float v) { return u + (v - u) * t; };
    vertex.m_vecPosition = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * t;
    // The blended directions are not brought back to unit length; ComputeSpineSkinNormals
    // normalizes after its own blend.
    vertex.m_vecNormal = a.m_vecNormal + (b.m_vecNormal - a.m_vecNormal) * t;
    vertex.m_vecBinormal = a.m_vecBinormal + (b.m_vecBinormal - a.m_vecBinormal) * t;
    vertex.m_vecTangent = a.m_vecTangent + (b.m_vecTangent - a.m_vecTangent) * t;
    for (int w = 0; w < 4; ++w)
        vertex.m_afTexCoords[w] = lerp(a.m_afTexCoords[w], b.m_afTexCoords[w]);
    vertex.m_afAnchor[3] = lerp(a.m_afAnchor[3], b.m_afAnchor[3]);
    extra.m_afValues0[0] = lerp(ea.m_afValues0[0], eb.m_afValues0[0]);
    extra.m_afValues0[1] = lerp(ea.m_afValues0[1], eb.m_afValues0[1]);
    extra.m_afValues7[0] = lerp(ea.m_afValues7[0], eb.m_afValues7[0]);
    extra.m_afValues7[1] = lerp(ea.m_afValues7[1], eb.m_afValues7[1]);
}
