/*
 * Joins the base of a spine's skin to its parent's surface. WeldSpineSkin casts rays from an outer
 * ring back toward ring 0, moves ring 0 onto the hits, then reshapes the rings between, sets blend
 * data toward the parent and refreshes the samples. Spine parents answer those rays through
 * IntersectSpineSkin, which also tells which arm was hit; other parents answer through
 * IntersectSkinRay. The mesh is changed only after a whole ring has hit, so a failed search leaves
 * the skin as it was.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

bool CSpineNode::IntersectSkinRay(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance,
                                  SMeshVertex& vertex, SMeshVertexExtra& extra, std::uint32_t /*uiKey*/,
                                  float fMaxDistance, const void* /*pHint*/, std::int32_t& nTriangle)
{
    // The general interface has no place for the arm index, so it is dropped here.
    int nArm = -1;
    return IntersectSpineSkin(vecOrigin, vecDirection, fMinDistance, fMaxDistance, vertex, extra, nTriangle, nArm);
}

// Finds the nearest accepted hit over the arms of the first LOD record. The limits are real
// distances, both ends included, and a negative fMaxDistance means no upper limit. The outputs are
// written only when a hit is accepted.
bool CSpineNode::IntersectSpineSkin(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance,
                                    float fMaxDistance, SMeshVertex& vertex, SMeshVertexExtra& extra,
                                    std::int32_t& nTriangle, int& nArm) const
{
    if (m_vecLodRecords.empty())
        return false;
    const SSpineLodRecord& record = m_vecLodRecords.front();
    const float fScale = vecDirection.Length();
    // A zero direction defines no ray, and every hit distance would collapse to 0.
    if (fScale == 0.0f)
        return false;
    bool bHit = false;
    float fBest = FLT_MAX;
    const int nArms = IsForked() ? int(ARM_COUNT) : 1;
    for (int k = 0; k < nArms; ++k)
    {
        const SSpineArmGeometry* pArm = record.m_apArms[std::size_t(k)].get();
        if (pArm == nullptr || !pArm->m_pSkin || pArm->m_pSkin->m_uiNumIndices == 0)
            continue;
        SMeshVertex hit;
        SMeshVertexExtra hitExtra;
        float t = 0.0f;
        if (!pArm->m_pSkin->IntersectRay(vecOrigin, vecDirection, hit, hitExtra, t, FLT_MAX, 0, false, false, 1.0f))
            continue;
        // The hit parameter counts in lengths of vecDirection, so it is scaled before comparing:
        // with a direction of length 2, t = 3 is a distance of 6.
        const float fDistance = t * fScale;
        if (fDistance < fMinDistance || (fMaxDistance >= 0.0f && fDistance > fMaxDistance) || fDistance >= fBest)
            continue;
        fBest = fDistance;
        vertex = hit;
        extra = hitExtra;
        nTriangle = 0;
        nArm = k;
        bHit = true;
    }
    return bHit;
}

void CSpineNode::WeldSpineSkinClassic(SSpineLodRecord& record, float /*fLod*/)
{
    // Styles from 1 up use the growth-friendly weld, which ends here without reporting a failure.
    if (GetIntSetting(R_WELDING_STYLE) >= 1)
    {
        WeldSpineSkinGrowthFriendly(record, 0.0f);
        return;
    }
    if (!WeldSpineSkin(record, false) && (m_ucSpineFlags & kuWeldActive) == 0)
        ReportMessage(knFailedWeldMessage);
}

void CSpineNode::WeldSpineSkinGrowthFriendly(SSpineLodRecord& record, float /*fLod*/)
{
    WeldSpineSkin(record, true);
}

// Returns false only when the ring search fails. A missing parent, skin or first ring counts as
// nothing to weld and returns true, so true alone does not mean that the spine was welded. Only
// the main arm is handled.
bool CSpineNode::WeldSpineSkin(SSpineLodRecord& record, bool bGrowthFriendly)
{
    CNode* pParent = GetParentNode();
    SSpineArmGeometry* pArm = record.m_apArms[ARM_MAIN].get();
    if (pParent == nullptr || pArm == nullptr || !pArm->m_pSkin)
        return true;
    SSkinMesh& skin = *pArm->m_pSkin;
    std::vector<SSpinePoint>& aSamples = pArm->m_vSamples;
    if (aSamples.empty() || aSamples[0].m_nFirstVertex < 0)
        return true;
    const int c0 = aSamples[0].m_nVertexCount;
    const int K = record.m_nWeldRingCount;
    // Null for a parent of another kind; this picks the ray query below and later affects
    // intersection style 0.
    auto* pSpineParent = dynamic_cast<CSpineNode*>(pParent);

    // Target search.
    std::vector<SMeshVertex> aWeld(std::size_t(std::max(c0, 0)));
    std::vector<SMeshVertexExtra> aWeldExtras(aWeld.size());
    bool bLeft = false;
    bool bRight = false;
    bool bSuccess = false;
    int M = -1;
    int k = K;
    // Two vertices are the minimum because the ring fractions divide by c0 - 1. A growth-friendly
    // weld with ring count 0 skips the search and so takes the failure path.
    if (!(bGrowthFriendly && K == 0) && c0 >= 2)
    {
        while (k < int(aSamples.size()))
        {
            bool bRing = true;
            for (int l = 0; l < c0 && bRing; ++l)
            {
                // Runs from 0 at the first vertex to 1 at the last; five vertices give 0, 0.25,
                // 0.5, 0.75 and 1, so rings with different vertex counts can be matched by
                // fraction.
                const float f = float(l) / float(c0 - 1);
                SMeshVertex P;
                SMeshVertexExtra PExtra;
                SampleSkinRing(record, f, k, P, PExtra);
                const SMeshVertex& Q = skin.m_pVertices[std::size_t(aSamples[0].m_nFirstVertex + l)];
                // The ray starts on ring k and points back at the matching vertex of ring 0, with
                // their distance R as its limit. The parent's surface must therefore lie between
                // the two rings.
                SVector3 d = Q.m_vecPosition - P.m_vecPosition;
                const float R = d.Length();
                if (R != 0.0f)
                    d = d * (1.0f / R);
                SMeshVertex hit;
                SMeshVertexExtra hitExtra;
                std::int32_t nTriangle = -1;
                int nKind = 0;
                bool bHit = false;
                if (pSpineParent != nullptr)
                    bHit = pSpineParent->IntersectSpineSkin(P.m_vecPosition, d, 0.0f, R, hit, hitExtra, nTriangle, nKind);
                else
                    bHit = pParent->IntersectSkinRay(P.m_vecPosition, d, 0.0f, hit, hitExtra, GetHierarchyKey(), R, nullptr,
                                                     nTriangle);
                // One miss rejects the whole ring, since ring 0 can only be replaced complete. The
                // distance test also discards a hit too far from the ray's start.
                if (!bHit || (hit.m_vecPosition - P.m_vecPosition).Length() > 2.0f * R)
                {
                    bRing = false;
                    break;
                }
                SMeshVertex& weld = aWeld[std::size_t(l)];
                // Starts from the spine's own vertex, so whatever is not overwritten below keeps
                // the spine's value.
                weld = Q;
                weld.m_vecPosition = hit.m_vecPosition;
                // The first three LOD values mirror the position and have to change with it; the
                // ring blend below does the same.
                for (int w = 0; w < 3; ++w)
                    weld.m_afLodData[w] = hit.m_vecPosition[w];
                weld.m_vecNormal = hit.m_vecNormal;
                weld.m_vecBinormal = hit.m_vecBinormal;
                weld.m_vecTangent = hit.m_vecTangent;
                weld.m_afTexCoords[2] = hit.m_afTexCoords[2];
                weld.m_afTexCoords[3] = hit.m_afTexCoords[3];
                weld.m_afAnchor[3] = hit.m_afAnchor[3];
                weld.m_fBinormalW = 0.0f;
                weld.m_afLodData[3] = 0.0f;
                SMeshVertexExtra& weldExtra = aWeldExtras[std::size_t(l)];
                weldExtra = SMeshVertexExtra();
                // The parent's own texture coordinates at the hit, which the pull below blends toward.
                weldExtra.m_afValues0[0] = hit.m_afTexCoords[0];
                weldExtra.m_afValues0[1] = hit.m_afTexCoords[1];
                for (int w = 0; w < 4; ++w)
                    weldExtra.m_vAmbientOcclusion[w] = hitExtra.m_vAmbientOcclusion[w];
                // These two values are the lower and upper end of the parent's U range at the hit,
                // which the seam unwrapping relies on.
                weldExtra.m_afValues7[0] = hitExtra.m_afValues7[0];
                weldExtra.m_afValues7[1] = hitExtra.m_afValues7[1];
                bLeft = bLeft || nKind == ARM_LEFT;
                bRight = bRight || nKind == ARM_RIGHT;
            }
            // The last ring that may be tried: a growth-friendly weld tests ring K alone, while
            // the classic one moves outward until a ring hits or the sample lies beyond twice the
            // weld distance.
            if (aSamples[std::size_t(k)].m_fLength > 2.0f * m_fWeldDistance || bGrowthFriendly)
            {
                bSuccess = bRing;
                M = k;
                break;
            }
            if (bRing)
            {
                bSuccess = true;
                M = k;
                break;
            }
            ++k;
        }
    }
    if (!bSuccess)
    {
        m_ucSpineFlags &= std::uint8_t(~kuWeldActive);
        record.m_uFlags &= std::uint8_t(~SSpineLodRecord::kuWelded);
        return false;
    }

    // Set when the hits span both arms of a fork or the materials differ. There is then no single
    // bark to blend into, so the texture pull is skipped.
    bool e = bLeft && bRight;
    if (pSpineParent != nullptr && pSpineParent->m_nBranchMaterial != m_nBranchMaterial)
        e = true;

    // Ring 0 takes the weld ring.
    SBox box;
    // Starts from the node's current box, so adding the weld points can only enlarge it.
    GetBoundingBox(box);
    SMeshVertex* pRing0 = skin.m_pVertices + aSamples[0].m_nFirstVertex;
    SMeshVertexExtra* pExtra0 = skin.m_pVertexExtras + aSamples[0].m_nFirstVertex;
    for (int l = 0; l < c0; ++l)
    {
        pRing0[l] = aWeld[std::size_t(l)];
        pExtra0[l].m_afValues0[0] = aWeldExtras[std::size_t(l)].m_afValues0[0];
        pExtra0[l].m_afValues0[1] = aWeldExtras[std::size_t(l)].m_afValues0[1];
        for (int w = 0; w < 4; ++w)
            pExtra0[l].m_vAmbientOcclusion[w] = aWeldExtras[std::size_t(l)].m_vAmbientOcclusion[w];
        pExtra0[l].m_afValues7[0] = aWeldExtras[std::size_t(l)].m_afValues7[0];
        pExtra0[l].m_afValues7[1] = aWeldExtras[std::size_t(l)].m_afValues7[1];
        box.AddPoint(pRing0[l].m_vecPosition);
    }
    SetBoundingBox(box);

    // Unwrap the parent's U across its seam.
    bool bHigh = false;
    bool bLow = false;
    for (int l = 0; l < c0; ++l)
    {
        const float u = pExtra0[l].m_afValues0[0];
        const float lo = pExtra0[l].m_afValues7[0];
        const float r = pExtra0[l].m_afValues7[1] - lo;
        // A ring with vertices in both the top and bottom 15 percent of the range is taken to
        // cross the seam. With a range of 0 to 1, U values 0.95 and 0.05 qualify; the second
        // becomes 1.05, so their centre is 1.0 instead of 0.5.
        bHigh = bHigh || u > lo + 0.85f * r;
        bLow = bLow || u < lo + 0.15f * r;
    }
    if (bHigh && bLow)
    {
        for (int l = 0; l < c0; ++l)
        {
            float& u = pExtra0[l].m_afValues0[0];
            const float lo = pExtra0[l].m_afValues7[0];
            const float r = pExtra0[l].m_afValues7[1] - lo;
            if (u < lo + 0.5f * r)
                u += r;
        }
    }

    // Centres of the welded ring and of its parent coordinates.
    SBox ringBox;
    float afMin[2] = {FLT_MAX, FLT_MAX};
    float afMax[2] = {-FLT_MAX, -FLT_MAX};
    for (int l = 0; l < c0; ++l)
    {
        ringBox.AddPoint(pRing0[l].m_vecPosition);
        for (int w = 0; w < 2; ++w)
        {
            afMin[w] = std::min(afMin[w], pExtra0[l].m_afValues0[w]);
            afMax[w] = std::max(afMax[w], pExtra0[l].m_afValues0[w]);
        }
    }
    const SVector3 C = c0 > 0 ? (ringBox.m_vecMin + ringBox.m_vecMax) * 0.5f : SVector3();
    const float Ca[2] = {(afMin[0] + afMax[0]) * 0.5f, (afMin[1] + afMax[1]) * 0.5f};

    // Rings between the weld and the target blend from the surface to the free skin.
    if (M > 1)
    {
        // Points against the target ring's frame direction, back toward the weld. It need not have
        // unit length, because the projection below divides by fTT.
        const SVector3 T = aSamples[std::size_t(M)].m_mFrame.GetRow(2) * -1.0f;
        const float fTT = T.Dot(T);
        for (int l = 1; l < M; ++l)
        {
            const SSpinePoint& sample = aSamples[std::size_t(l)];
            const int nl = sample.m_nVertexCount;
            for (int q = 0; q < nl; ++q)
            {
                const float f = nl > 1 ? float(q) / float(nl - 1) : 0.0f;
                const float w = float(l) / float(M);
                SMeshVertex A;
                SMeshVertex B;
                SMeshVertexExtra AExtra;
                SMeshVertexExtra BExtra;
                SampleSkinRing(record, f, 0, A, AExtra);
                SampleSkinRing(record, f, M, B, BExtra);
                // p lies on the straight line from the weld to the target ring. G is p projected
                // onto the line through B along T, which continues the free skin. A curve value of
                // 1 gives p and 0 gives G. With M = 4, ring 1 is evaluated at w = 0.25.
                const SVector3 p = A.m_vecPosition + (B.m_vecPosition - A.m_vecPosition) * w;
                const SVector3 G = fTT != 0.0f ? B.m_vecPosition + T * ((p - B.m_vecPosition).Dot(T) / fTT) : B.m_vecPosition;
                const float b = EvaluateSpineCurve(w, bGrowthFriendly ? R_WELDING_RATIO : R_WELDING_DISTANCE);
                SMeshVertex& vertex = skin.m_pVertices[std::size_t(sample.m_nFirstVertex + q)];
                vertex.m_vecPosition = G + (p - G) * b;
                for (int a = 0; a < 3; ++a)
                    vertex.m_afLodData[a] = vertex.m_vecPosition[a];
            }
        }
    }

    // Blend weights toward the parent's bark.
    const float fPull = GetFloatSetting(R_WELDING_TEXTURE_PULL);
    const float fOffset = GetFloatSetting(R_WELDING_INTERSECTION_OFFSET);
    if (!e)
    {
        // Starts at ring 1, since ring 0 already holds the parent's coordinates and a fourth LOD
        // value of 0. Those coordinates must be unwrapped by now, because every other ring is
        // derived from them.
        for (std::size_t l = 1; l < aSamples.size(); ++l)
        {
            const SSpinePoint& sample = aSamples[l];
            const int nl = sample.m_nVertexCount;
            for (int q = 0; q < nl && sample.m_nFirstVertex >= 0; ++q)
            {
                const float f = nl > 1 ? float(q) / float(nl - 1) : 0.0f;
                SMeshVertex A;
                SMeshVertexExtra AExtra;
                SampleSkinRing(record, f, 0, A, AExtra);
                SMeshVertex& vertex = skin.m_pVertices[std::size_t(sample.m_nFirstVertex + q)];
                SMeshVertexExtra& extra = skin.m_pVertexExtras[std::size_t(sample.m_nFirstVertex + q)];
                const float dA = (A.m_vecPosition - C).Length();
                const float dV = (vertex.m_vecPosition - A.m_vecPosition).Length();
                // Measures the distance from the weld relative to the weld's radius, reduced by
                // the pull. With dA = 2, dV = 1 and a pull of 0.5, g is 0.25: the coordinates move
                // a quarter of the way to the centre, and with offset 0 the fourth LOD value
                // becomes 0.625. g is not capped at 1.
                const float g = dA > 0.0f ? dV * (1.0f - fPull) / dA : 0.0f;
                extra.m_afValues0[0] = AExtra.m_afValues0[0] + (Ca[0] - AExtra.m_afValues0[0]) * g;
                extra.m_afValues0[1] = AExtra.m_afValues0[1] + (Ca[1] - AExtra.m_afValues0[1]) * g;
                vertex.m_afLodData[3] = g * 2.5f * (1.0f - fOffset);
            }
        }
    }
    const int nBlend = GetIntSetting(R_WELDING_INTERSECTION_STYLE);
    // Style 2 always switches the blend off; style 0 does so for a parent that is no spine or when
    // e is set; other styles keep the weights.
    const bool bOff = nBlend == 2 || (nBlend == 0 && (pSpineParent == nullptr || e));
    if (bOff)
    {
        // Runs after the weights are set, since it overwrites them on all rings, ring 0 included.
        for (const SSpinePoint& sample : aSamples)
            for (int q = 0; q < sample.m_nVertexCount && sample.m_nFirstVertex >= 0; ++q)
                skin.m_pVertices[std::size_t(sample.m_nFirstVertex + q)].m_afLodData[3] = 1.0f;
    }

    // Samples below the target ring lie inside the parent or follow the welded surface.
    const float fParentInner = GetParentInnerRadius();
    const int nWeldSetting = GetIntSetting(R_SEGMENTS_WELD);
    int V = 0;
    // The second condition keeps at least one sample beyond V, so the list cannot be emptied here.
    while (V < M && V + 1 < int(aSamples.size()))
    {
        SSpinePoint& sample = aSamples[std::size_t(V)];
        // Ring 0 and the rings below the weld setting are never removed, and a negative inner
        // radius turns removal off. The length compared is still the one from before the weld.
        if (V > 0 && V >= nWeldSetting && fParentInner >= 0.0f && fParentInner > sample.m_fLength)
        {
            // The frond bounds are sample indices, so those at or past the removed sample move
            // down with the list.
            if (pArm->m_nFrondStart >= V)
                --pArm->m_nFrondStart;
            if (pArm->m_nFrondEnd >= V)
                --pArm->m_nFrondEnd;
            // The vertices are reset but stay in the buffer, which keeps the first-vertex indices
            // of the other samples valid.
            for (int q = 0; q < sample.m_nVertexCount && sample.m_nFirstVertex >= 0; ++q)
                skin.m_pVertices[std::size_t(sample.m_nFirstVertex + q)] = SMeshVertex();
            aSamples.erase(aSamples.begin() + V);
            // The target ring moved down one place too. V stays, because the next sample now has
            // that index: removing sample 2 with M = 4 puts old sample 3 at index 2 and makes M 3.
            --M;
            continue;
        }
        const int n = sample.m_nVertexCount;
        if (n > 1 && sample.m_nFirstVertex >= 0)
        {
            SVector3 vecSum;
            // Leaves out the last vertex, at fraction 1, where the ring closes, so that the
            // closing point is not counted twice in the mean.
            for (int q = 0; q < n - 1; ++q)
                vecSum += skin.m_pVertices[std::size_t(sample.m_nFirstVertex + q)].m_vecPosition;
            sample.m_vecPosition = vecSum * (1.0f / float(n - 1));
        }
        // Measured straight from the start position to the ring's new centre, so length and
        // fraction agree with the moved skin.
        sample.m_fLength = (sample.m_vecPosition - GetStartPosition()).Length();
        sample.m_fPositionFraction = m_fTotalLength != 0.0f ? sample.m_fLength / m_fTotalLength : 0.0f;
        ++V;
    }
    // The record is marked as welded only while the node's weld flag is set, even though the
    // geometry has been changed either way.
    if (m_ucSpineFlags & kuWeldActive)
        record.m_uFlags |= SSpineLodRecord::kuWelded;
    else
        record.m_uFlags &= std::uint8_t(~SSpineLodRecord::kuWelded);
    return true;
}
