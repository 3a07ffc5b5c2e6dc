/*
 * Builds two meshes from the cut region that match vertex for vertex: one that carries on the
 * child's mapping and surface frames, and one that keeps the parent's. BuildBakeMeshes reads the
 * region mesh, the capture spine and the start of the child's first segment, so the region has to
 * be built before it runs. Whatever it appends to or blanks in one mesh it also appends to or
 * blanks in the other. BuildBakeTangentMesh depends on that pairing, since it takes vertices of
 * equal index to express the child's frames in the parent's tangent space, and so it has to run
 * second.
 */
#include "nodes/stitch/CStitchNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"
#include "mesh/StitchCutLoop.h"
#include "mesh/StitchMesh.h"
#include "nodes/MatrixProduct.h"
#include "nodes/MeshLimbCapture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr int knBakeChildUOutOfRange = 80;

// A tolerance of zero asks for exact equality, which the strict comparisons below could never
// grant. Otherwise each axis is tested by itself: with 0.1, an offset of 0.09 on all three axes
// matches although the points are about 0.156 apart.
bool BakeSamePosition(const SVector3& a, const SVector3& b, float fTolerance)
{
    if (fTolerance == 0.0f)
        return a == b;
    return std::fabs(a.x - b.x) < fTolerance && std::fabs(a.y - b.y) < fTolerance && std::fabs(a.z - b.z) < fTolerance;
}

// The parent's own mapping in the record: words 0-1 and 12-13, with word 9 set.
void BakeKeepParentMapping(SMeshVertexExtra& extra, const SMeshVertex& vertex)
{
    extra.m_afValues0[0] = vertex.m_afTexCoords[0];
    extra.m_afValues0[1] = vertex.m_afTexCoords[1];
    extra.m_afValues7[5] = vertex.m_afTexCoords[0];
    extra.m_afValues7[6] = vertex.m_afTexCoords[1];
    extra.m_afValues7[2] = 1.0f;
}
} // namespace

void CStitchNode::BuildBakeMeshes()
{
    CNode* pChild = GetChildLimb();
    if (pChild == nullptr)
        return;
    const std::vector<SSpinePoint>* pSpine = nullptr;
    const SSkinMesh* pSkin = nullptr;
    const SSkinMesh* pWeldSkin = nullptr;
    bool bSkinny = false;
    bool bBreak = false;
    pChild->GetSegment(-1, 0, pSpine, pSkin, pWeldSkin, bSkinny, bBreak, true);
    // Equal lengths at the first two points would make the divisor of g zero. This return leaves
    // the meshes of an earlier run as they were.
    if (pSpine == nullptr || pSpine->size() < 2 || (*pSpine)[1].m_fLength == (*pSpine)[0].m_fLength)
        return;
    const SSpinePoint& first = (*pSpine)[0];
    const SSpinePoint& second = (*pSpine)[1];
    // This looks at the first vertex's extra only and just reports; the build goes on.
    if (pSkin != nullptr && pSkin->m_uiNumVertices > 0 &&
        std::fabs(pSkin->m_pVertexExtras[0].m_afValues7[0] - pSkin->m_pVertexExtras[0].m_afValues7[1]) > 1.0f)
        ReportMessage(knBakeChildUOutOfRange);
    const float V0 = first.m_fTexVStart;
    // V gained per unit of length on the child's first segment. From V 0.2 to 0.6 over a length of
    // 2, g is 0.2.
    const float g = (second.m_fTexVStart - V0) / (second.m_fLength - first.m_fLength);
    const float c = ParamFloat(R_CLEARANCE);
    m_nChildMaterial = pChild->GetStitchMaterial();
    m_sBandMesh.ResetCounts();

    const SSkinMesh& region = m_sLod0.m_sParentMesh;
    std::vector<SMeshVertex> aA(region.m_pVertices, region.m_pVertices + region.m_uiNumVertices);
    std::vector<SMeshVertexExtra> aAExtra(region.m_pVertexExtras, region.m_pVertexExtras + region.m_uiNumVertices);
    SBox box;
    for (SMeshVertex& vertex : aA)
    {
        vertex.m_afLodData[3] = 1.0f;
        box.AddPoint(vertex.m_vecPosition);
    }
    // Copied before the loops below rewrite the mapping and frames in aA: from here on aA becomes
    // the child's version, while aB stays with the parent's.
    std::vector<SMeshVertex> aB = aA;
    std::vector<SMeshVertexExtra> aBExtra = aAExtra;
    std::vector<std::int32_t> aIA(region.m_pIndices, region.m_pIndices + region.m_uiNumIndices);
    std::vector<std::int32_t> aIB = aIA;
    SetBoundingBox(box);

    // The length stored at the capture's last point. An empty capture gives 0, and V then stays at
    // V0 throughout.
    const float L = m_vCapture.empty() ? 0.0f : m_vCapture.back().m_fLength;
    const float fStretch = ParamFloat(R_BAKE_BLEND_STRETCH);
    const float fRepeat = float(ParamInt(R_BAKE_BLEND_REPEAT));
    const float fShift = ParamFloat(R_BAKE_BLEND_SHIFT);
    // The parent's coordinates must be saved now, because the triangle loop overwrites them in aA.
    for (std::size_t i = 0; i < aA.size(); ++i)
        BakeKeepParentMapping(aAExtra[i], aA[i]);

    // One percent along the first segment, so the rays start slightly past the child's start and
    // not right at it.
    const SVector3 O = first.m_vecPosition + (second.m_vecPosition - first.m_vecPosition) * 0.01f;
    const SMatrix3x3& S = first.m_mFrame;
    SMatrix3x3 matInverseS = S;
    matInverseS.Invert();
    // Negative counts become 0 and large ones stop at the skin's vertex count, so the ring loop
    // stays inside the array. Without a skin it is 0, which also keeps that loop from touching a
    // null pointer.
    const std::uint32_t uiRing = pSkin != nullptr ? std::min(std::uint32_t(std::max(first.m_nVertexCount, 0)),
                                                             pSkin->m_uiNumVertices)
                                                  : 0u;
    const float U0 = pSkin != nullptr && pSkin->m_uiNumVertices > 0 ? pSkin->m_pVertices[0].m_afTexCoords[0] : 0.0f;

    // Fixed before seam copies are appended, so the loop does not visit them. A vertex shared by
    // several triangles is worked out again each time, with the same result, as its position does
    // not change.
    const std::size_t nTriangles = aIA.size() / 3;
    for (std::size_t t = 0; t < nTriangles; ++t)
    {
        bool bLow = false;
        bool bHigh = false;
        for (int j = 0; j < 3; ++j)
        {
            SMeshVertex& p = aA[std::size_t(aIA[t * 3 + std::size_t(j)])];
            SVector3 P0;
            SVector3 P1;
            float fT = 1.0f;
            SMatrix3x3 F;
            LocateOnRegionSpine(p.m_vecPosition, c * 1000.0f, m_vCapture, P0, P1, fT, F);
            // Carries the child's V on past its start at the same density. With V0 = 0.2, L = 5
            // and g = 0.2, fT = 0.5 gives -0.3, and fT = 0 meets the child at V0.
            p.m_afTexCoords[1] = V0 - fT * L * g;
            // A stretch of 0.2 at fT = 0.5 gives 0.41; no stretch at fT = 1 gives 1.01, which is
            // held at 0.95.
            p.m_sAttributes.m_afValues[1] = std::min((1.0f - fStretch) * fT + 0.01f, 0.95f);
            const SVector3 vecLine = P1 - P0;
            const float fLine = vecLine.LengthSquared();
            // The foot of the perpendicular on the piece's line. It is not clamped, so d stays at
            // right angles to the axis even beyond the ends.
            const SVector3 q = fLine > 0.0f ? P0 + vecLine * ((p.m_vecPosition - P0).Dot(vecLine) / fLine) : P0;
            const SVector3 d = (p.m_vecPosition - q).Normalized();
            const SVector3 X = F.GetRow(0);
            const SVector3 Z = F.GetRow(2);
            const float a = StitchAngleDegrees(X, d);
            float u = 0.0f;
            // The angle alone does not tell the side, so the cross product's direction along Z
            // decides it. An angle of 90 becomes u = 0.75 on one side and 0.25 on the other.
            if (X.Cross(d).Normalized().Dot(Z) >= 0.0f)
            {
                u = (360.0f - a) / 360.0f;
                // Corners in both the top and the bottom third mean that the triangle crosses the
                // seam, as with 0.95, 0.02 and 0.98. One from 0.4 to 0.6 sets neither flag.
                bHigh = bHigh || u > 0.667f;
            }
            else
            {
                u = a / 360.0f;
                bLow = bLow || u < 0.33f;
            }
            p.m_afTexCoords[0] = u;
            // The child's frame where its surface lies in that direction, turned into the capture's.
            const float fAngle = 2.0f * std::numbers::pi_v<float> * u;
            const SVector3 vecRay = S.GetRow(0) * std::cos(fAngle) + S.GetRow(1) * std::sin(fAngle);
            SMeshVertex hit;
            SMeshVertexExtra hitExtra;
            if (pSkin != nullptr && CastRayBothFaces(*pSkin, O, vecRay, hit, hitExtra))
            {
                // The capture runs against the stitch's Z axis, hence the half turn about X before
                // the frames are matched. If the ray misses, the vertex keeps the frame copied
                // from the region.
                SMatrix3x3 matTurned = F;
                matTurned.RotateX(180.0f);
                const SMatrix3x3 M = Multiply(matTurned, matInverseS);
                p.m_vecNormal = M.Transform(hit.m_vecNormal);
                p.m_vecBinormal = M.Transform(hit.m_vecBinormal);
                p.m_vecTangent = M.Transform(hit.m_vecTangent);
            }
            // On the child's first ring the joint takes the child's own frame.
            for (std::uint32_t r = 0; r < uiRing; ++r)
            {
                const SMeshVertex& ring = pSkin->m_pVertices[r];
                // Ring vertices at one place can differ in U, as at a seam, so U must agree as
                // well. There is no early exit: the last match wins.
                if (BakeSamePosition(p.m_vecPosition, ring.m_vecPosition, m_fLoopTolerance) &&
                    std::fabs(p.m_afTexCoords[0] - ring.m_afTexCoords[0]) < 0.1f)
                {
                    p.m_vecNormal = ring.m_vecNormal;
                    p.m_vecBinormal = ring.m_vecBinormal;
                    p.m_vecTangent = ring.m_vecTangent;
                }
            }
            p.m_sAttributes.m_afValues[0] = p.m_afTexCoords[0];
        }
        if (!(bLow && bHigh))
            continue;
        // Across the U seam: a copy whose low side is raised by a turn.
        for (int j = 0; j < 3; ++j)
        {
            const std::size_t nSource = std::size_t(aIA[t * 3 + std::size_t(j)]);
            // A copy by value, as the appends below may move the array. Corners 0.95, 0.02 and
            // 0.98 become 0.95, 1.02 and 0.98, so U no longer runs backwards across the whole
            // texture.
            SMeshVertex copy = aA[nSource];
            if (copy.m_afTexCoords[0] < 0.667f)
            {
                copy.m_afTexCoords[0] += 1.0f;
                copy.m_sAttributes.m_afValues[0] += 1.0f;
            }
            aIA.push_back(std::int32_t(aA.size()));
            aIB.push_back(std::int32_t(aB.size()));
            aA.push_back(copy);
            aAExtra.push_back(aAExtra[nSource]);
            // The parent's version gets the same new vertices with their mapping unchanged, which
            // keeps the indices of both meshes in step.
            aB.push_back(aB[nSource]);
            aBExtra.push_back(aBExtra[nSource]);
        }
        // The replaced triangle is blanked, not erased, so t * 3 still finds the ones after it.
        std::fill_n(aIA.begin() + std::ptrdiff_t(t * 3), 3, 0);
        std::fill_n(aIB.begin() + std::ptrdiff_t(t * 3), 3, 0);
    }
    // Left until the end because the seam tests need U without offset or repeat. With a repeat of
    // 3 and a shift of 0.1, an attribute of 0.25 becomes 0.85.
    for (std::size_t i = 0; i < aA.size(); ++i)
    {
        aA[i].m_afTexCoords[0] += U0;
        aA[i].m_sAttributes.m_afValues[0] = fRepeat * aA[i].m_sAttributes.m_afValues[0] + fShift;
        aA[i].m_fPositionW = 1.0f;
        aAExtra[i].m_afValues7[2] = 1.0f;
    }
    FillSkinMesh(m_sBandMesh, aA, aIA, &aAExtra);
    FillSkinMesh(m_sBakeParentMesh, aB, aIB, &aBExtra);
}

void CStitchNode::BuildBakeTangentMesh()
{
    m_sBakeTangentMesh.CopyFrom(m_sBandMesh);
    // The smaller count keeps the pairing inside both arrays.
    const std::uint32_t uiCount = std::min(m_sBakeTangentMesh.m_uiNumVertices, m_sBakeParentMesh.m_uiNumVertices);
    for (std::uint32_t i = 0; i < uiCount; ++i)
    {
        const SMeshVertex& parent = m_sBakeParentMesh.m_pVertices[i];
        SMatrix3x3 Mp;
        Mp.SetRow(0, parent.m_vecTangent);
        Mp.SetRow(1, parent.m_vecBinormal);
        Mp.SetRow(2, parent.m_vecNormal);
        Mp.Invert();
        SMeshVertex& vertex = m_sBakeTangentMesh.m_pVertices[i];
        // All three are needed before the vertex is written, since each output mixes them: the new
        // tangent is (T.x, B.x, N.x). A zero vector is stored as it is, because it has no
        // direction to normalise.
        const SVector3 T = Mp.Transform(vertex.m_vecTangent);
        const SVector3 B = Mp.Transform(vertex.m_vecBinormal);
        const SVector3 N = Mp.Transform(vertex.m_vecNormal);
        // In the parent's tangent space: columns of the transformed frame.
        for (const auto& [pOut, vecValue] : {std::pair(&vertex.m_vecTangent, SVector3(T.x, B.x, N.x)),
                                             std::pair(&vertex.m_vecBinormal, SVector3(T.y, B.y, N.y)),
                                             std::pair(&vertex.m_vecNormal, SVector3(T.z, B.z, N.z))})
            *pOut = vecValue.LengthSquared() > 0.0f ? vecValue.Normalized() : vecValue;
    }
}
