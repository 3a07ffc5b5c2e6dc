/*
 * Bends leaf normals towards a blend of directions and builds the index lists for batches of
 * identical leaves. ApplyGlobalLighting works on one leaf's vertex range: it turns the leaf's
 * properties and the model's global settings into weights, collects the centre and anchor points,
 * then sums the weighted directions at each vertex and turns the tangent frame to match.
 * BuildLeafIndices repeats one mesh's triangles and quads for every leaf, assuming that each
 * leaf's vertices follow the previous leaf's in the same order.
 */
#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "scene/helpers/SGlobalLighting.h"

#include <algorithm>
#include <cmath>

namespace
{
// A zero vector comes back unchanged instead of being divided by zero, so in the sums below a
// direction without length simply adds nothing.
SVector3 BatchedLightingNormalised(const SVector3& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f ? v * (1.0f / fLength) : v;
}
} // namespace

void CBatchedLeafNode::ApplyGlobalLighting(SSkinMesh& mesh, std::uint32_t uiFirst, std::uint32_t uiCount,
                                           std::uint32_t* pCursor, const SLeafPlacement& placement) const
{
    const CTreeModel* pModel = BatchModel();
    // Stands in when there is no model. It is a local of the whole method because g may refer to
    // it until the end.
    const SGlobalLighting defaults;
    const SGlobalLighting& g = pModel != nullptr ? pModel->GetGlobalLighting() : defaults;
    const auto evaluate = [&](int nRecord) {
        return EvaluateLeafProperty(nRecord, pCursor, placement.m_fCurvePosition, placement.m_fTurn,
                                    placement.m_pParent);
    };
    // Each value is read in its own statement because all of them share the random cursor: the
    // sequence decides which draw each record gets, so reordering these lines can change the
    // result.
    const float fTinyValue = evaluate(R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY);
    const float fSmallValue = evaluate(R_LIGHTING_GLOBAL_ADJUSTMENTS_SMALL);
    const float fMediumValue = evaluate(R_LIGHTING_GLOBAL_ADJUSTMENTS_MEDIUM);
    const float fLargeValue = evaluate(R_LIGHTING_GLOBAL_ADJUSTMENTS_LARGE);
    const float fHugeValue = evaluate(R_LIGHTING_GLOBAL_ADJUSTMENTS_HUGE);
    const float fProjectorValue = evaluate(R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS);
    const float fUpValue = evaluate(R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_UP);
    // The leaf's value and the global one add up before the clamp, so 0.75 and 0.5 give 1. Only
    // the up weight may be negative, which aims the normals down.
    float tiny = std::clamp(fTinyValue + g.m_afFirst[1], 0.0f, 1.0f);
    float small = std::clamp(fSmallValue + g.m_afFirst[2], 0.0f, 1.0f);
    float medium = std::clamp(fMediumValue + g.m_afFirst[3], 0.0f, 1.0f);
    float large = std::clamp(fLargeValue + g.m_afSecond[0], 0.0f, 1.0f);
    float huge = std::clamp(fHugeValue + g.m_afSecond[1], 0.0f, 1.0f);
    float projector = std::clamp(fProjectorValue + g.m_afSecond[2], 0.0f, 1.0f);
    float up = std::clamp(fUpValue + g.m_afSecond[3], -1.0f, 1.0f);
    const float t = g.m_afFirst[0] + tiny + small + medium + large + huge + projector + std::fabs(up);
    float D = 1.0f;
    if (t != 0.0f)
    {
        // D is what remains for the vertex's own normal, measured against the strongest weight.
        // With small 0.5, up -0.3 and m_afFirst[0] at 0, t is 0.8, D is 0.5 / 0.8 = 0.625, small
        // becomes 0.625 and up -0.375. A single weight of 1 drives D to 0 and replaces the normal
        // entirely. If t is 0, the division is skipped and D stays 1.
        D = (1.0f - std::max({tiny, small, medium, large, huge, projector, std::fabs(up)})) / t;
        for (float* pWeight : {&tiny, &small, &medium, &large, &huge, &projector, &up})
            *pWeight /= t;
    }

    SVector3 C;
    if (tiny > 0.0f && uiCount > 0)
    {
        // The centre of the leaf's bounding box, needed only for the tiny term: vertices from x =
        // 0 to x = 4 give 2.
        SBox box;
        for (std::uint32_t v = uiFirst; v < uiFirst + uiCount; ++v)
            box.AddPoint(mesh.m_pVertices[v].m_vecPosition);
        if (box.IsValid())
            C = (box.m_vecMin + box.m_vecMax) * 0.5f;
    }

    // Anchors on ancestors at growing distance; a failed query adds nothing.
    struct SAnchorTerm
    {
        bool m_bFound = false;
        SVector3 m_vecPoint;
        float m_fWeight = 0.0f;
    };
    SAnchorTerm aAnchors[4];
    const CNode* pParent = placement.m_pParent;
    // The three arrays run in parallel, so entry 1 is mode 2 with shift m_afThird[2] and the
    // medium weight. The last entry takes no shift. The weights are the ones already divided by t.
    const int anModes[4] = {3, 2, 1, 5};
    const float afShifts[4] = {g.m_afThird[1], g.m_afThird[2], g.m_afThird[3], 0.0f};
    const float afWeights[4] = {small, medium, large, huge};
    for (int a = 0; a < 4; ++a)
    {
        aAnchors[a].m_fWeight = afWeights[a];
        // A zero weight saves the query. The weight is stored either way, since m_bFound alone
        // decides whether the term counts.
        if (pParent != nullptr && afWeights[a] != 0.0f)
            aAnchors[a].m_bFound =
                pParent->GetParentAnchorPoint(anModes[a], aAnchors[a].m_vecPoint, afShifts[a], 1.0f, true, true);
    }

    for (std::uint32_t v = uiFirst; v < uiFirst + uiCount; ++v)
    {
        SMeshVertex& vertex = mesh.m_pVertices[v];
        const SVector3& p = vertex.m_vecPosition;
        // A copy, not a reference like p, so the old normal remains available as the start of the
        // rotation.
        const SVector3 n = vertex.m_vecNormal;
        SVector3 s = n * D;
        // A vertex exactly at the centre has no direction away from it, so its own normal is used
        // instead.
        if (tiny > 0.0f)
            s = s + (p.x == C.x && p.y == C.y && p.z == C.z ? n : BatchedLightingNormalised(p - C)) * tiny;
        for (const SAnchorTerm& anchor : aAnchors)
            if (anchor.m_bFound)
                s = s + BatchedLightingNormalised(p - anchor.m_vecPoint) * anchor.m_fWeight;
        SVector3 vecOnForce;
        // This term points from the vertex to the force, whereas the centre and anchor terms point
        // away from their points.
        if (projector > 0.0f && pModel != nullptr && pModel->ClosestPointOnProjectionForces(p, vecOnForce))
            s = s + BatchedLightingNormalised(vecOnForce - p) * projector;
        if (up != 0.0f)
            s = s + SVector3(0.0f, 0.0f, up);
        // Nothing left to aim at (a projector weight without a projecting force): a zero normal
        // would mark the leaf as pruned, so the vertex keeps its own.
        if (s.LengthSquared() == 0.0f)
            continue;
        const SVector3 vecNew = BatchedLightingNormalised(s);
        SMatrix3x3 matTurn;
        matTurn.SetRow(0, vertex.m_vecTangent);
        matTurn.SetRow(1, vertex.m_vecBinormal);
        matTurn.SetRow(2, n);
        // Tangent and binormal turn together with the normal, so the frame keeps its shape. The
        // new normal is stored directly from vecNew rather than read back from the matrix.
        RotateFrameBetweenVectors(vecNew, n, matTurn);
        vertex.m_vecTangent = matTurn.GetRow(0);
        vertex.m_vecBinormal = matTurn.GetRow(1);
        vertex.m_vecNormal = vecNew;
    }
}

// Leaf i uses vertices i * n onwards. With 4 vertices per leaf, triangle 0, 1, 2 of leaf 2 becomes
// 8, 9, 10, or 8, 10, 9 when flipped. The mesh's vertices must be laid out in the same leaf order.
void CBatchedLeafNode::BuildLeafIndices(const CAssets::SMeshLod& lod, SSkinMesh& mesh, int nLeaves, bool bFlip,
                                        const std::vector<bool>& abFlipBits, bool bFixWinding, bool bQuads)
{
    const std::uint32_t n = std::uint32_t(lod.Vertices.size());
    // Drops an incomplete triangle at the end, so 8 indices count as 6 and t + 2 stays in range.
    const std::uint32_t m = std::uint32_t(lod.Indices.size() - lod.Indices.size() % 3);
    const std::uint32_t uiLeaves = std::uint32_t(std::max(nLeaves, 0));
    mesh.ResizeIndices(uiLeaves * m);
    for (std::uint32_t i = 0; i < uiLeaves; ++i)
    {
        const std::uint32_t uiOffset = i * n;
        // A leaf beyond the end of the flip list counts as not flipped.
        const bool bFlipped = bFlip && i < abFlipBits.size() && abFlipBits[i];
        std::uint32_t* pOut = mesh.m_pIndices + std::size_t(i) * m;
        for (std::uint32_t t = 0; t < m; t += 3)
        {
            pOut[t] = std::uint32_t(lod.Indices[t]) + uiOffset;
            pOut[t + 1] = std::uint32_t(lod.Indices[bFlipped ? t + 2 : t + 1]) + uiOffset;
            pOut[t + 2] = std::uint32_t(lod.Indices[bFlipped ? t + 1 : t + 2]) + uiOffset;
        }
        // Limited to this leaf's own triangles, and run after they are written because it works on
        // the finished indices.
        if (bFixWinding && m > 0)
            mesh.CheckTriangleOrientation(false, nullptr, i * m, (i + 1) * m);
    }
    if (bQuads)
    {
        const std::uint32_t q = std::uint32_t(lod.QuadIndices.size() - lod.QuadIndices.size() % 4);
        mesh.ResizeQuadIndices(uiLeaves * q);
        for (std::uint32_t i = 0; i < uiLeaves; ++i)
        {
            const std::uint32_t uiOffset = i * n;
            const bool bFlipped = bFlip && i < abFlipBits.size() && abFlipBits[i];
            std::uint32_t* pOut = mesh.m_pQuadIndices + std::size_t(i) * q;
            for (std::uint32_t c = 0; c < q; c += 4)
            {
                pOut[c] = std::uint32_t(lod.QuadIndices[c]) + uiOffset;
                // Flipping a quad swaps its second and fourth corners: 0, 1, 2, 3 becomes 0, 3, 2,
                // 1, the same outline in the opposite direction.
                pOut[c + 1] = std::uint32_t(lod.QuadIndices[bFlipped ? c + 3 : c + 1]) + uiOffset;
                pOut[c + 2] = std::uint32_t(lod.QuadIndices[c + 2]) + uiOffset;
                pOut[c + 3] = std::uint32_t(lod.QuadIndices[bFlipped ? c + 1 : c + 3]) + uiOffset;
            }
        }
    }
    else
    {
        // Sets the count to zero so that no quads of an earlier build remain in the mesh.
        mesh.ResizeQuadIndices(0);
    }
}
