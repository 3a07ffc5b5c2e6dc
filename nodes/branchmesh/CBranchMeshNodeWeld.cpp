#include "nodes/branchmesh/CBranchMeshNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SRayHit.h"
#include "mesh/StitchMesh.h"
#include "model/generators/CGenerator.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// Catalogue entries of a failed weld: the band came out empty, or a vertex found no surface;
// each with the mesh kept or removed.
constexpr int knBranchMeshWeldEmptyKept = 4;
constexpr int knBranchMeshWeldMissKept = 5;
constexpr int knBranchMeshWeldEmptyRemoved = 6;
constexpr int knBranchMeshWeldMissRemoved = 7;
constexpr int knBranchMeshWeldRays = 10;

void BranchMeshDropRemovedIndices(std::vector<std::int32_t>& anIndices)
{
    anIndices.erase(std::remove(anIndices.begin(), anIndices.end(), -1), anIndices.end());
}

// Clips every band triangle present when it starts; triangles it appends are not visited again.
void BranchMeshClipBand(const SPlane& plane, std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& anIndices,
                        bool bRemoveAbove, std::vector<SVector3>* pOutline)
{
    const int nMode = SVertexAttributes::CurrentMode();
    const std::size_t nCount = anIndices.size() - anIndices.size() % 3;
    for (std::size_t k = 0; k < nCount; k += 3)
        ClipTriangleByPlane(plane, aVertices, anIndices, k, k + 1, k + 2, nMode, bRemoveAbove, false, pOutline,
                            nullptr);
    BranchMeshDropRemovedIndices(anIndices);
}

// Centre of the outline's box; the origin for an empty outline or a box that is not valid.
SVector3 BranchMeshOutlineCentre(const std::vector<SVector3>& aOutline)
{
    SBox box;
    for (const SVector3& vecPoint : aOutline)
        box.AddPoint(vecPoint);
    if (aOutline.empty() || !box.IsValid())
        return SVector3();
    return (box.m_vecMin + box.m_vecMax) * 0.5f;
}
} // namespace

void CBranchMeshNode::Weld(SLodGeometry& record)
{
    m_uDrawState |= DS_WELD_COMPUTED;
    const SVector3 vecUp = m_matOrientation.GetRow(1).Normalized();
    const SVector3 D = -vecUp;
    const float s = m_fMeshScale;
    const float fStart = ParamFloat(R_WELD_START);

    m_vWeldStart = m_vecStartPosition - D * (fStart * s * 0.1f);
    m_vWeldEnd = m_vWeldStart + D * (ParamFloat(R_WELD_DISTANCE) * s * 0.1f);
    // The end disc never passes 90% of the way from the start disc back to the node position.
    const SVector3 q = m_vWeldStart + (m_vecStartPosition - m_vWeldStart) * 0.9f;
    if ((m_vWeldStart - q).Length() < (m_vWeldStart - m_vWeldEnd).Length())
        m_vWeldEnd = q;
    m_cWeldStartPlane = SPlane::FromNormalAndPoint(D, m_vWeldStart);
    m_cWeldEndPlane = SPlane::FromNormalAndPoint(D, m_vWeldEnd);
    m_fWeldRadius = ParamFloat(R_WELD_CLEARANCE) * s;
    const float fClearanceSquared = m_fWeldRadius * m_fWeldRadius;

    // The band: triangles reaching past the start disc within the clearance of its centre.
    SSkinMesh& main = record.m_main;
    // A failed weld that keeps the mesh puts these back, so it leaves no hole.
    const std::vector<std::uint32_t> auOriginal(main.m_pIndices, main.m_pIndices + main.m_uiNumIndices);
    std::map<std::uint32_t, std::int32_t> mapBand;
    std::vector<std::int32_t> anBand;
    anBand.reserve(1000);
    std::int32_t nRemoved = 0;
    const auto side = [](const SPlane& plane, const SVector3& p) { return plane.m_vecNormal.Dot(p) + plane.m_fDistance; };
    for (std::uint32_t t = 0; t + 2 < main.m_uiNumIndices; t += 3)
    {
        std::uint32_t* puCorners = main.m_pIndices + t;
        if (puCorners[0] >= main.m_uiNumVertices || puCorners[1] >= main.m_uiNumVertices ||
            puCorners[2] >= main.m_uiNumVertices)
            continue;
        bool bBeyondStart = false;
        bool bWithin = true;
        bool bAllBeyondEnd = true;
        for (int c = 0; c < 3; ++c)
        {
            const SVector3& p = main.m_pVertices[puCorners[c]].m_vecPosition;
            const float fSide = side(m_cWeldStartPlane, p);
            bBeyondStart = bBeyondStart || fSide > 0.0f;
            const SVector3 vecProjected = p - m_cWeldStartPlane.m_vecNormal * fSide;
            // Squared distances against the squared clearance.
            bWithin = bWithin && (vecProjected - m_vWeldStart).LengthSquared() <= fClearanceSquared;
            bAllBeyondEnd = bAllBeyondEnd && side(m_cWeldEndPlane, p) > 0.0f;
        }
        if (!bBeyondStart || !bWithin)
            continue;
        const std::uint32_t auSource[3] = {puCorners[0], puCorners[1], puCorners[2]};
        puCorners[0] = puCorners[1] = puCorners[2] = 0;
        ++nRemoved;
        if (bAllBeyondEnd)
            continue;
        for (const std::uint32_t uSource : auSource)
        {
            const auto [it, bNew] = mapBand.emplace(uSource, std::int32_t(mapBand.size()));
            anBand.push_back(it->second);
        }
    }
    m_nRemovedTriangles = nRemoved;

    std::vector<SMeshVertex> aBand(mapBand.size());
    for (const auto& [uSource, nBand] : mapBand)
    {
        SMeshVertex& vertex = aBand[std::size_t(nBand)];
        vertex = main.m_pVertices[uSource];
        vertex.m_fPositionW = 1.0f;
        vertex.m_afLodData[3] = 1.0f;
        const SVector3 vecAnchor = m_pBranchHost != nullptr ? main.m_pVertexExtras[uSource].m_vLodSource : SVector3();
        vertex.m_afAnchor[0] = vecAnchor.x;
        vertex.m_afAnchor[1] = vecAnchor.y;
        vertex.m_afAnchor[2] = vecAnchor.z;
    }

    std::vector<SVector3> aStartOutline;
    std::vector<SVector3> aEndOutline;
    BranchMeshClipBand(m_cWeldStartPlane, aBand, anBand, false, &aStartOutline);
    BranchMeshClipBand(m_cWeldEndPlane, aBand, anBand, true, &aEndOutline);

    // Inner rings placed by the segments curve.
    const int nRings = std::max(1, ParamInt(R_WELD_GEOMETRY_SEGMENTS));
    if (nRings > 1)
    {
        std::vector<float> afRings;
        m_aParameters[R_WELD_GEOMETRY_SEGMENTS].EvaluateCurve(
            unsigned(nRings - 1), afRings, m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_WELD_GEOMETRY_SEGMENTS) : nullptr,
            m_vecEdits, false);
        for (int k = 0; k + 1 < nRings && std::size_t(k + 1) < afRings.size(); ++k)
        {
            const SVector3 r = m_vWeldStart + (m_vWeldEnd - m_vWeldStart) * (1.0f - afRings[std::size_t(k + 1)]);
            BranchMeshClipBand(SPlane::FromNormalAndPoint(m_cWeldStartPlane.m_vecNormal, r), aBand, anBand, false,
                               nullptr);
        }
    }
    m_vWeldStartCenter = BranchMeshOutlineCentre(aStartOutline);
    m_vWeldEndCenter = BranchMeshOutlineCentre(aEndOutline);

    // Pull the band onto the parent's surface, widening the rays until one hits.
    const float L = (m_vWeldStart - m_vWeldEnd).Length();
    std::vector<float> afHost(aBand.size(), 0.1f * fStart);
    CNode* pParent = GetParentNode();
    CNode* pSurface = pParent != nullptr ? pParent->ResolveNode() : nullptr;
    if (pSurface != nullptr)
        pSurface->UpdateRayCastMesh();
    bool bMissed = false;
    if (L > 0.0f && !aBand.empty())
    {
        const float fSpread = ParamFloat(R_WELD_GEOMETRY_SPREAD);
        const SVector3 vecSegment = m_vWeldEndCenter - m_vWeldStartCenter;
        const float fSegmentSquared = vecSegment.LengthSquared();
        for (std::size_t i = 0; i < aBand.size() && !bMissed; ++i)
        {
            SMeshVertex& vertex = aBand[i];
            vertex.m_afLodData[3] = 1.0f;
            const float d = side(m_cWeldStartPlane, vertex.m_vecPosition);
            const float f = std::clamp(d / L, 0.0f, 1.0f);
            if (d > 0.0f)
            {
                const float fT = fSegmentSquared > 0.0f ? (vertex.m_vecPosition - m_vWeldStartCenter).Dot(vecSegment) /
                                                              fSegmentSquared
                                                        : 0.0f;
                const SVector3 A = fT <= 0.0f ? m_vWeldStartCenter
                                              : (fT >= 1.0f ? m_vWeldEndCenter : m_vWeldStartCenter + vecSegment * fT);
                bool bHit = false;
                for (int k = 0; k < knBranchMeshWeldRays && !bHit; ++k)
                {
                    const float w = (1.0f - float(k) / float(knBranchMeshWeldRays - 1)) * fSpread + 1.0f;
                    const SVector3 O = m_vWeldStartCenter + (vertex.m_vecPosition - A) * w;
                    SRayHit hit;
                    if (pSurface != nullptr && pSurface->CastRay(O, D, hit))
                    {
                        const float b = ParamCurve(std::clamp(1.0f - f, 0.0f, 1.0f), R_WELD_GEOMETRY_SPREAD);
                        vertex.m_vecPosition = vertex.m_vecPosition + (hit.m_vPoint - vertex.m_vecPosition) * b;
                        vertex.m_vecNormal = vertex.m_vecNormal + (hit.m_vNormal - vertex.m_vecNormal) * b;
                        bHit = true;
                    }
                    else
                    {
                        m_aWeldMisses.push_back(O);
                        m_aWeldMisses.push_back(O + D);
                    }
                }
                bMissed = !bHit;
            }
            afHost[i] = f * 0.1f * fStart;
        }
    }

    const bool bKeep = ParamBool(R_WELD_KEEP);
    const bool bEmpty = aBand.empty() || anBand.empty();
    if (bEmpty || bMissed)
    {
        m_uDrawState |= DS_WELD_FAILED;
        if (bKeep)
        {
            ReportMessage(bEmpty ? knBranchMeshWeldEmptyKept : knBranchMeshWeldMissKept);
            std::copy(auOriginal.begin(), auOriginal.end(), main.m_pIndices);
            m_nRemovedTriangles = 0;
            record.m_weld.ResetCounts();
            return;
        }
        ReportMessage(bEmpty ? knBranchMeshWeldEmptyRemoved : knBranchMeshWeldMissRemoved);
        SetState(NS_VALID_POSITION, false);
        ClearGeometry(record);
        return;
    }

    std::vector<std::uint32_t> auIndices(anBand.begin(), anBand.end());
    record.m_weld.SetFromArrays(aBand, auIndices, nullptr, &afHost);
    SSkinMesh& weld = record.m_weld;
    for (std::uint32_t i = 0; i < weld.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = weld.m_pVertices[i];
        weld.m_pVertexExtras[i].m_vLodSource = SVector3(vertex.m_afAnchor[0], vertex.m_afAnchor[1], vertex.m_afAnchor[2]);
        if (m_pBranchHost != nullptr)
        {
            vertex.m_afAnchor[0] = m_vecStartPosition.x;
            vertex.m_afAnchor[1] = m_vecStartPosition.y;
            vertex.m_afAnchor[2] = m_vecStartPosition.z;
        }
    }
    weld.m_bVertexPivots = true;
}
