/*
 * Cuts the triangles round a stitch out of the parent's and the child's meshes and turns them into
 * small separate meshes. Whole triangles are picked by their corners' heights over the stitch
 * planes and distances from the axis, renumbered into a working mesh, split at the planes and, for
 * the stitched parts, welded. The planes, end points and m_fScale must already be measured, and
 * the cutting steps do nothing while NS_VALID_POSITION is off. A hole is three zero indices in
 * place, so triangle numbers stay put; level 0 holes are recorded so that UndoStitchCuts can fill
 * them before the next cut.
 */
#include "nodes/stitch/CStitchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "mesh/StitchCutLoop.h"
#include "mesh/StitchMesh.h"
#include "nodes/SNodeVertexEdits.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int knStitchCannotStitch = 79;

// Signed height over the plane: positive on the side the normal points to, zero on the plane. It
// is a true distance only for a normal of unit length.
float StitchPlaneDistance(const SPlane& plane, const SVector3& p)
{
    return plane.m_vecNormal.Dot(p) + plane.m_fDistance;
}

// Distance of p from the axis through the plane's centre point, measured in the plane.
float StitchRadialDistance(const SPlane& plane, const SVector3& vecCentre, const SVector3& p)
{
    // Takes the part along the normal off p, then measures to the centre. For the plane z = 2 with
    // centre (0, 0, 2), the point (3, 4, 7) has height 5, drops to (3, 4, 2) and gives 5.
    return (p - plane.m_vecNormal * StitchPlaneDistance(plane, p) - vecCentre).Length();
}

// Three zero corners mark a triangle as cut out. It has no area, so nothing is drawn, and the
// index count and the numbers of the other triangles do not change.
bool StitchTriangleRemoved(const std::uint32_t* puCorners)
{
    return puCorners[0] == 0 && puCorners[1] == 0 && puCorners[2] == 0;
}

// Taken triangles of a source mesh numbered by first reference: the working mesh of a cut.
struct SStitchCompaction
{
    // Working number by source vertex, -1 while the vertex is not taken. m_auSources is the
    // reverse list, source vertex by working number, so its size is also the next free number.
    std::vector<std::int32_t> m_anMap;
    std::vector<std::uint32_t> m_auSources;
    std::vector<std::int32_t> m_anIndices;

    explicit SStitchCompaction(std::uint32_t uiVertices) : m_anMap(uiVertices, -1) { m_anIndices.reserve(1000); }

    // Shared corners stay shared. Taking (5, 9, 2) and then (9, 2, 4) gives the indices 0 1 2 1 2
    // 3 and the sources 5 9 2 4.
    void Take(const std::uint32_t* puCorners)
    {
        for (int c = 0; c < 3; ++c)
        {
            std::int32_t& nNew = m_anMap[puCorners[c]];
            if (nNew < 0)
            {
                nNew = std::int32_t(m_auSources.size());
                m_auSources.push_back(puCorners[c]);
            }
            m_anIndices.push_back(nNew);
        }
    }

    // The taken vertices with w 1 and opacity 1; bResetAttributes gives them the current default block.
    std::vector<SMeshVertex> Vertices(const SSkinMesh& source, bool bResetAttributes) const
    {
        std::vector<SMeshVertex> aVertices(m_auSources.size());
        const SVertexAttributes defaults;
        for (std::size_t i = 0; i < m_auSources.size(); ++i)
        {
            SMeshVertex& vertex = aVertices[i];
            vertex = source.m_pVertices[m_auSources[i]];
            vertex.m_fPositionW = 1.0f;
            vertex.m_afLodData[3] = 1.0f;
            if (bResetAttributes)
                vertex.m_sAttributes = defaults;
        }
        return aVertices;
    }
};

// The child-cut test: not wholly above the top plane and all three corners within r of its centre.
bool StitchInChildCut(const SPlane& top, const SVector3& c2, float r, const SVector3 (&p)[3])
{
    int nAbove = 0;
    for (const SVector3& q : p)
    {
        // A corner exactly on the plane does not count as above, so a triangle that only touches
        // the plane from above is still in the cut.
        if (StitchPlaneDistance(top, q) > 0.0f)
            ++nAbove;
        if (StitchRadialDistance(top, c2, q) > r)
            return false;
    }
    // There is no lower limit here: a triangle far below the top plane passes as long as it stays
    // within the radius. Clipping at the planes comes later.
    return nAbove < 3;
}

// The child's triangles round the top plane's centre, numbered for the working mesh; with
// pRemoveFrom they leave that mesh too.
SStitchCompaction StitchTakeChildCut(const SSkinMesh& source, SSkinMesh* pRemoveFrom, const SPlane& top,
                                     const SVector3& c2, float r, std::int32_t& nRemoved,
                                     std::vector<std::array<std::uint32_t, 4>>* pRemoved)
{
    SStitchCompaction work(source.m_uiNumVertices);
    nRemoved = 0;
    // Written as i + 2 rather than as a subtraction from the unsigned count, so an empty mesh runs
    // no pass and an incomplete last triple is ignored.
    for (std::uint32_t i = 0; i + 2 < source.m_uiNumIndices; i += 3)
    {
        const std::uint32_t* puCorners = source.m_pIndices + i;
        if (StitchTriangleRemoved(puCorners))
            continue;
        const SVector3 p[3] = {source.m_pVertices[puCorners[0]].m_vecPosition,
                               source.m_pVertices[puCorners[1]].m_vecPosition,
                               source.m_pVertices[puCorners[2]].m_vecPosition};
        if (!StitchInChildCut(top, c2, r, p))
            continue;
        // The corners must be taken before they are zeroed below: where the source and the mesh
        // being cut share their indices, puCorners points at the very entries that get cleared.
        work.Take(puCorners);
        if (pRemoveFrom != nullptr)
        {
            // The record holds the offset of the first index, not the triangle number, followed by
            // the three old corners. The triangle at offset 12 with corners 5, 9, 2 is kept as
            // {12, 5, 9, 2}.
            if (pRemoved != nullptr)
                pRemoved->push_back({i, pRemoveFrom->m_pIndices[i], pRemoveFrom->m_pIndices[i + 1],
                                     pRemoveFrom->m_pIndices[i + 2]});
            std::fill_n(pRemoveFrom->m_pIndices + i, 3, 0u);
            ++nRemoved;
        }
    }
    return work;
}
} // namespace

// ---- Common steps ----

bool CStitchNode::OpenStitchSource(CNode& source, int nLevel, bool bHeight, const SSkinMesh*& pSource,
                                   SSkinMesh*& pMesh)
{
    // Callers must go by the return value: a refused open may still leave one of the pointers set.
    pSource = nullptr;
    pMesh = nullptr;
    if (!TestState(NS_VALID_POSITION))
        return false;
    if (!source.HasStitchableGeometry())
    {
        ReportMessage(knStitchCannotStitch);
        SetState(NS_VALID_POSITION, false);
        return false;
    }
    // A height of zero is accepted, a negative one is refused when bHeight is set. Failing here
    // switches the position state off, so the later steps that open a mesh stop at once too.
    if (!source.GetStitchMeshes(nLevel, pSource, pMesh) || pSource == nullptr || pMesh == nullptr ||
        (bHeight && ParamFloat(R_HEIGHT) * m_fScale < 0.0f))
    {
        SetState(NS_VALID_POSITION, false);
        return false;
    }
    return true;
}

// Copies the listed triangles' corners back from the untouched source. The entries are triangle
// numbers, so entry 4 restores indices 12 to 14.
void CStitchNode::RestoreCutTriangles(const SSkinMesh& source, SSkinMesh& mesh, std::vector<std::uint32_t>& aCut) const
{
    // When both are one mesh there is no untouched copy to read from, and a differing index count
    // shows that the two no longer line up triangle for triangle.
    if (&source != &mesh && source.m_uiNumIndices == mesh.m_uiNumIndices)
    {
        for (const std::uint32_t t : aCut)
        {
            if (std::size_t(t) * 3 + 2 < mesh.m_uiNumIndices)
                std::copy_n(source.m_pIndices + std::size_t(t) * 3, 3, mesh.m_pIndices + std::size_t(t) * 3);
        }
    }
    // Emptied even when nothing was restored, so old numbers are not applied to a different mesh
    // later.
    aCut.clear();
}

// Fills the holes of the last level 0 cut again. The parent is restored from its source mesh, the
// child from the corners saved when it was cut, and both records are empty afterwards, so a second
// call changes no triangles.
void CStitchNode::UndoStitchCuts()
{
    // Nothing of a failed build is handed on.
    m_sLod0.m_sParentMesh.ResetCounts();
    m_sLod0.m_sBlendMesh.ResetCounts();
    m_sLod0.m_sChildMesh.ResetCounts();
    if (CNode* pParent = GetParentNode(); pParent != nullptr && !m_aCutParentTriangles.empty())
    {
        const SSkinMesh* pSource = nullptr;
        SSkinMesh* pMesh = nullptr;
        if (pParent->GetStitchMeshes(0, pSource, pMesh))
            RestoreCutTriangles(*pSource, *pMesh, m_aCutParentTriangles);
        pParent->SetStitchedTriangleCount(0);
    }
    m_aCutParentTriangles.clear();
    // The child's skin is its own until it is rebuilt: its cut triangles get their corners back.
    const SSkinMesh* pSource = nullptr;
    SSkinMesh* pMesh = nullptr;
    // The remembered pointer is compared with the present child limb before it is used, so a child
    // that has been replaced or detached is not touched.
    if (m_pCutChild != nullptr && m_pCutChild == GetChildLimb() && m_pCutChild->GetStitchMeshes(0, pSource, pMesh))
    {
        // Only where the skin still holds the cut: a rebuilt skin keeps its own triangles.
        for (const std::array<std::uint32_t, 4>& removed : m_aCutChildTriangles)
        {
            // Three tests guard the write: the offset lies inside the index list, the entry is
            // still a hole, and the old corners still exist. {12, 5, 9, 2} goes back to indices 12
            // to 14 only if the skin has at least 10 vertices.
            std::uint32_t* puCorners = pMesh->m_pIndices + removed[0];
            if (std::size_t(removed[0]) + 2 < pMesh->m_uiNumIndices && StitchTriangleRemoved(puCorners) &&
                std::max({removed[1], removed[2], removed[3]}) < pMesh->m_uiNumVertices)
                std::copy(removed.begin() + 1, removed.end(), puCorners);
        }
    }
    m_aCutChildTriangles.clear();
    m_pCutChild = nullptr;
}

// Splits each triangle of the working mesh at the plane, in place. Vertices and indices may both
// grow, so positions held from before the call are no longer valid afterwards.
void CStitchNode::ClipWorkingMesh(const SPlane& plane, std::vector<SMeshVertex>& aVertices,
                                  std::vector<std::int32_t>& aIndices, bool bRemoveAbove, bool bMarkCut,
                                  std::vector<SVector3>* pCutPoints, std::vector<std::int32_t>* pCutIndices) const
{
    const int nMode = SVertexAttributes::CurrentMode();
    // The clipper appends the parts: only the triangles there at the start are split.
    const std::size_t nEnd = aIndices.size();
    for (std::size_t i = 0; i + 2 < nEnd; i += 3)
        ClipTriangleByPlane(plane, aVertices, aIndices, i, i + 1, i + 2, nMode, bRemoveAbove, bMarkCut, pCutPoints,
                            pCutIndices);
    // Entries of -1 are dropped only after the loop; erasing them earlier would shift the
    // triangles still waiting to be split.
    aIndices.erase(std::remove(aIndices.begin(), aIndices.end(), -1), aIndices.end());
}

// The position tolerance scales with the vertex spacing of the mesh passed in, while the UV
// tolerance is absolute: a scale of 2 gives 0.000002.
void CStitchNode::GetWeldTolerances(const std::vector<SMeshVertex>& aVertices, float& fPosition, float& fUv) const
{
    fPosition = HalfMinimumVertexGap(aVertices) * ParamFloat(R_WELD_SCALE_POSITION);
    fUv = ParamFloat(R_WELD_SCALE_UV) * 1e-6f;
}

void CStitchNode::ApplyStitchVertexEdits(SSkinMesh& mesh, int nSkin, int nLevel)
{
    // Only edits the user made are applied; a stitch without any keeps no record.
    if (SNodeVertexEdits* pEdits = PrepareNodeEdits(*this, &mesh, nSkin, nLevel, false, nullptr, -1))
    {
        pEdits->BeginApply();
        pEdits->EndApply();
    }
}

// Finds the closed loop the cut left and stores the outcome in the position state, so a missing
// loop invalidates the stitch.
bool CStitchNode::DetectCutLoop(const std::vector<SVector3>& aCutPoints, const SSkinMesh& mesh,
                                std::vector<SMeshVertex>& aLoop)
{
    // Starts from the present state because bValid is written back below whatever happens.
    bool bValid = TestState(NS_VALID_POSITION);
    // The first placement point has the stitch's own orientation but sits 5% of the largest ring
    // radius behind it, 0.1 for a radius of 2. The stitch frame stands in when the spine is empty,
    // where front() must not be called.
    const SVector3 vecReferenceAxis =
        m_vPlacementSpine.empty() ? m_matOrientation.GetRow(0) : m_vPlacementSpine.front().m_mFrame.GetRow(0);
    const SVector3 vecReferenceCentre = m_vPlacementSpine.empty() ? m_vecPosition : m_vPlacementSpine.front().m_vecPosition;
    const bool bFound = ::DetectCutLoop(aCutPoints, mesh, vecReferenceAxis, vecReferenceCentre,
                                        m_matOrientation.GetRow(2), bValid, m_fLoopTolerance, aLoop);
    if (!bFound)
        bValid = false;
    SetState(NS_VALID_POSITION, bValid);
    return bFound;
}

// ---- Band cuts ----

void CStitchNode::BuildChildCutMesh(CNode& child, int nLevel)
{
    // Inverted limits, so that the first vertex sets both. If the build stops early or cuts
    // nothing they stay inverted and the ranges stay 1.
    m_fChildUMin = m_fChildVMin = FLT_MAX;
    m_fChildUMax = m_fChildVMax = -FLT_MAX;
    m_fChildURange = m_fChildVRange = 1.0f;
    const SSkinMesh* pSource = nullptr;
    SSkinMesh* pMesh = nullptr;
    if (!OpenStitchSource(child, nLevel, true, pSource, pMesh))
        return;
    const SVector3 c1 = m_vecParentPoint;
    const SVector3 c2 = m_vecChildPoint;
    // No mesh to remove from is passed, so the child keeps its triangles and this count stays 0.
    std::int32_t nUnused = 0;
    SStitchCompaction work =
        StitchTakeChildCut(*pSource, nullptr, m_aPlanes[2], c2, ParamFloat(R_CLEARANCE) * m_fScale, nUnused, nullptr);
    std::vector<SMeshVertex> aVertices = work.Vertices(*pSource, false);
    std::vector<std::int32_t> aIndices = std::move(work.m_anIndices);
    ClipWorkingMesh(m_aPlanes[0], aVertices, aIndices, false, true, nullptr, nullptr);
    ClipWorkingMesh(m_aPlanes[2], aVertices, aIndices, false, true, nullptr, nullptr);

    // Band texture coordinates of the cut: U round the axis, V along it.
    const SVector3 vecAxis = c2 - c1;
    // Zero when the stitch has no height. Both divisions below are guarded by it; then the foot
    // point is c1 and V is 0.
    const float fAxisSquared = vecAxis.LengthSquared();
    const SVector3 X = m_matOrientation.GetRow(0);
    const SVector3 Z = m_matOrientation.GetRow(2);
    std::vector<SMeshVertexExtra> aExtras(aVertices.size());
    for (std::size_t i = 0; i < aVertices.size(); ++i)
    {
        aExtras[i].Init();
        const SVector3& p = aVertices[i].m_vecPosition;
        // Foot of the perpendicular from the vertex to the axis line. It is not clamped to the
        // segment, so a vertex beyond c2 gets a V above 1.
        const SVector3 q = fAxisSquared > 0.0f ? c1 + vecAxis * ((p - c1).Dot(vecAxis) / fAxisSquared) : c1;
        const SVector3 d = (p - q).Normalized();
        const float fTheta = StitchAngleDegrees(X, d);
        // The cross product tells which half turn the vertex is in. With X along x and Z along z,
        // a direction along +y gives 90 / 360 = 0.25 and one along -y gives 270 / 360 = 0.75. A
        // direction exactly along X has no cross product and gets 1, not 0.
        aExtras[i].m_afValues0[0] = X.Cross(d).Dot(Z) > 0.0f ? fTheta / 360.0f : (360.0f - fTheta) / 360.0f;
        aExtras[i].m_afValues0[1] = fAxisSquared > 0.0f ? (c1 - q).Length() / std::sqrt(fAxisSquared) : 0.0f;
    }
    // Runs over the indices rather than the vertices, so vertices that no triangle uses do not
    // widen the limits. These are the child's own texture coordinates, not the band coordinates
    // computed above.
    for (const std::int32_t n : aIndices)
    {
        const SMeshVertex& vertex = aVertices[std::size_t(n)];
        m_fChildUMin = std::min(m_fChildUMin, vertex.m_afTexCoords[0]);
        m_fChildUMax = std::max(m_fChildUMax, vertex.m_afTexCoords[0]);
        m_fChildVMin = std::min(m_fChildVMin, vertex.m_afTexCoords[1]);
        m_fChildVMax = std::max(m_fChildVMax, vertex.m_afTexCoords[1]);
    }

    // Triangles across the U seam get a copy on either side of it.
    const std::size_t nTriangles = aIndices.size() / 3;
    // The count was taken before copies are appended, so copies are not examined again.
    for (std::size_t t = 0; t < nTriangles; ++t)
    {
        // A triangle with a corner in the first third and one in the last is taken to cross the
        // seam. U values 0.95, 0.98, 0.03 become 0.95, 0.98, 1.03 in the first copy and -0.05,
        // -0.02, 0.03 in the second.
        bool bLow = false;
        bool bHigh = false;
        for (int c = 0; c < 3; ++c)
        {
            const float u = aExtras[std::size_t(aIndices[t * 3 + std::size_t(c)])].m_afValues0[0];
            bLow = bLow || u < 0.33f;
            bHigh = bHigh || u > 0.667f;
        }
        if (!(bLow && bHigh))
            continue;
        for (int nCopy = 0; nCopy < 2; ++nCopy)
        {
            for (int c = 0; c < 3; ++c)
            {
                const std::size_t nSource = std::size_t(aIndices[t * 3 + std::size_t(c)]);
                // Copied by value, since appending to the vector may move its storage. Each copied
                // corner gets its own vertex because its U differs from the one other triangles
                // share.
                SMeshVertex vertex = aVertices[nSource];
                SMeshVertexExtra extra = aExtras[nSource];
                float& u = extra.m_afValues0[0];
                if (nCopy == 0)
                    while (u < 0.667f)
                        u += 1.0f;
                else
                    while (u > 0.333f)
                        u -= 1.0f;
                // The index is read before the vertex is appended. Vertices and extras must grow
                // together, as they are matched by position.
                aIndices.push_back(std::int32_t(aVertices.size()));
                aVertices.push_back(vertex);
                aExtras.push_back(extra);
            }
        }
        // The original is blanked in place rather than erased, so that t keeps addressing the
        // right triangle.
        std::fill_n(aIndices.begin() + std::ptrdiff_t(t * 3), 3, 0);
    }
    // True only if at least one index was seen; otherwise the limits are still inverted and their
    // difference would be meaningless.
    if (m_fChildUMax >= m_fChildUMin)
    {
        m_fChildURange = m_fChildUMax - m_fChildUMin;
        m_fChildVRange = m_fChildVMax - m_fChildVMin;
    }
    FillSkinMesh(m_sChildCutMesh, aVertices, aIndices, &aExtras);
}

// Removes the stitch's triangles from the parent mesh, hands back those that the stitch itself
// reuses as a working mesh, and returns the number removed, which can be larger than the number
// handed back.
std::int32_t CStitchNode::TakeParentRegion(const SSkinMesh& source, SSkinMesh& mesh, int nLevel,
                                           std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& aIndices,
                                           bool bResetAttributes)
{
    // This stitch's own earlier hole has to be filled first. Otherwise the test below would take
    // it for another stitch's hole and skip those triangles.
    if (nLevel == 0)
        RestoreCutTriangles(source, mesh, m_aCutParentTriangles);
    const SVector3 c1 = m_vecParentPoint;
    const float r = ParamFloat(R_CLEARANCE) * m_fScale;
    const float fSpread = ParamFloat(R_CLEARANCE_SPREAD) / 10.0f;
    const SPlane& cut = m_aPlanes[0];
    SStitchCompaction work(source.m_uiNumVertices);
    std::int32_t nRemoved = 0;
    for (std::uint32_t i = 0; i + 2 < source.m_uiNumIndices; i += 3)
    {
        // A copy: at reduced levels the source is the mesh being cut.
        const std::uint32_t puCorners[3] = {source.m_pIndices[i], source.m_pIndices[i + 1], source.m_pIndices[i + 2]};
        // Another stitch's hole is that stitch's.
        if (StitchTriangleRemoved(puCorners) || StitchTriangleRemoved(mesh.m_pIndices + i))
            continue;
        // For each corner, s is the height over the cut plane and d the distance from the axis.
        float s[3];
        float d[3];
        int nAbove = 0;
        int nAboveTop = 0;
        for (int c = 0; c < 3; ++c)
        {
            const SVector3& p = source.m_pVertices[puCorners[c]].m_vecPosition;
            s[c] = StitchPlaneDistance(cut, p);
            d[c] = StitchRadialDistance(cut, c1, p);
            nAbove += s[c] > 0.0f ? 1 : 0;
            nAboveTop += StitchPlaneDistance(m_aPlanes[2], p) > 0.0f ? 1 : 0;
        }
        // A triangle wholly at or below the cut plane belongs to the remaining limb and stays.
        if (nAbove == 0)
            continue;
        // The cylinder's triangles are cut out and kept; the cone, widening above the cut, only
        // takes its triangles away.
        const bool bInCylinder = d[0] <= r && d[1] <= r && d[2] <= r;
        // The allowed distance grows with height. With r = 2 and a spread parameter of 5, fSpread
        // is 0.5: a corner 1 above the cut may be up to 3 from the axis, a corner 1 below it only
        // up to 1. Triangles straddling the cut therefore mostly depend on the cylinder test.
        bool bInCone = true;
        for (int c = 0; c < 3; ++c)
            bInCone = bInCone && d[c] < s[c] * r * fSpread + r;
        if (!bInCylinder && !bInCone)
            continue;
        std::fill_n(mesh.m_pIndices + i, 3, 0u);
        ++nRemoved;
        // Stored as a triangle number, which is what RestoreCutTriangles expects. Cuts at reduced
        // levels are not recorded.
        if (nLevel == 0)
            m_aCutParentTriangles.push_back(i / 3);
        // Triangles wholly above the top plane leave the parent but are not reused.
        if (bInCylinder && nAboveTop < 3)
            work.Take(puCorners);
    }
    aVertices = work.Vertices(source, bResetAttributes);
    aIndices = std::move(work.m_anIndices);
    return nRemoved;
}

// Opens the hole in the parent and builds the parent's side of the stitch from what came out,
// trimmed at both planes.
void CStitchNode::CutParentRegion(SStitchLodGeometry& record, CNode& parent, int nLevel)
{
    const SSkinMesh* pSource = nullptr;
    SSkinMesh* pMesh = nullptr;
    if (!OpenStitchSource(parent, nLevel, true, pSource, pMesh))
        return;
    std::vector<SMeshVertex> aVertices;
    std::vector<std::int32_t> aIndices;
    const std::int32_t nRemoved = TakeParentRegion(*pSource, *pMesh, nLevel, aVertices, aIndices, false);
    // Filled before clipping, so this mesh holds the whole triangles while the record gets the
    // trimmed ones.
    FillSkinMesh(m_sParentRegionMesh, aVertices, aIndices, nullptr);

    std::vector<std::int32_t> anCutIndices;
    // The lower cut comes first because it alone records cut points and cut indices; those indices
    // must go through the weld that follows, which renumbers vertices.
    ClipWorkingMesh(m_aPlanes[0], aVertices, aIndices, true, true, &record.m_vParentCutPoints, &anCutIndices);
    float fPosition = 0.0f;
    float fUv = 0.0f;
    // Measured once, after the first clip, and used for both welds.
    GetWeldTolerances(aVertices, fPosition, fUv);
    WeldStitchVertices(aVertices, aIndices, fPosition, fUv, &anCutIndices);
    ClipWorkingMesh(m_aPlanes[2], aVertices, aIndices, true, false, nullptr, nullptr);
    WeldStitchVertices(aVertices, aIndices, fPosition, fUv, nullptr);
    FillSkinMesh(record.m_sParentMesh, aVertices, aIndices, nullptr);
    if (nLevel == 0)
        parent.SetStitchedTriangleCount(nRemoved);
    m_nParentMaterial = parent.GetStitchMaterial();
    ApplyStitchVertexEdits(record.m_sParentMesh, 0, nLevel);
}

// Child counterpart of CutParentRegion: removes the child's triangles round the top plane's centre
// and keeps their trimmed part. Its vertices get the default attributes, while the parent's keep
// their own.
void CStitchNode::CutChildRegion(SStitchLodGeometry& record, CNode& child, int nLevel)
{
    const SSkinMesh* pSource = nullptr;
    SSkinMesh* pMesh = nullptr;
    if (!OpenStitchSource(child, nLevel, true, pSource, pMesh))
        return;
    std::int32_t nRemoved = 0;
    m_pCutChild = nLevel == 0 ? &child : nullptr;
    m_aCutChildTriangles.clear();
    SStitchCompaction work = StitchTakeChildCut(*pSource, pMesh, m_aPlanes[2], m_vecChildPoint,
                                                ParamFloat(R_CLEARANCE) * m_fScale, nRemoved,
                                                nLevel == 0 ? &m_aCutChildTriangles : nullptr);
    std::vector<SMeshVertex> aVertices = work.Vertices(*pSource, true);
    std::vector<std::int32_t> aIndices = std::move(work.m_anIndices);
    FillSkinMesh(m_sChildRegionMesh, aVertices, aIndices, nullptr);
    // Plane 3 passes through the same point as plane 2 with its normal reversed: a corner 1 above
    // plane 2 is at -1 here. The same removal flag thus acts on the opposite side from the
    // parent's top cut.
    ClipWorkingMesh(m_aPlanes[3], aVertices, aIndices, true, true, &record.m_vChildCutPoints, nullptr);
    float fPosition = 0.0f;
    float fUv = 0.0f;
    GetWeldTolerances(aVertices, fPosition, fUv);
    WeldStitchVertices(aVertices, aIndices, fPosition, fUv, nullptr);
    FillSkinMesh(record.m_sChildMesh, aVertices, aIndices, nullptr);
    child.SetStitchedTriangleCount(nRemoved);
    ApplyStitchVertexEdits(record.m_sChildMesh, 2, nLevel);
}

// Collects the parent's surface between the two planes without removing anything from it. It reads
// the source mesh, and a negative height does not make it stop.
void CStitchNode::BuildBlendRegion(CNode& parent)
{
    const SSkinMesh* pSource = nullptr;
    SSkinMesh* pMesh = nullptr;
    if (!OpenStitchSource(parent, 0, false, pSource, pMesh))
        return;
    const float r = ParamFloat(R_CLEARANCE) * m_fScale;
    SStitchCompaction work(pSource->m_uiNumVertices);
    for (std::uint32_t i = 0; i + 2 < pSource->m_uiNumIndices; i += 3)
    {
        const std::uint32_t* puCorners = pSource->m_pIndices + i;
        if (StitchTriangleRemoved(puCorners))
            continue;
        int nAbove = 0;
        int nAboveTop = 0;
        bool bInside = true;
        for (int c = 0; c < 3; ++c)
        {
            const SVector3& p = pSource->m_pVertices[puCorners[c]].m_vecPosition;
            nAbove += StitchPlaneDistance(m_aPlanes[0], p) > 0.0f ? 1 : 0;
            nAboveTop += StitchPlaneDistance(m_aPlanes[2], p) > 0.0f ? 1 : 0;
            bInside = bInside && StitchRadialDistance(m_aPlanes[0], m_vecPosition, p) <= r;
        }
        // Needs a corner above the lower plane, a corner not above the upper one and all corners
        // within the radius, so triangles crossing either plane are included and then split.
        if (nAbove > 0 && bInside && nAboveTop < 3)
            work.Take(puCorners);
    }
    std::vector<SMeshVertex> aVertices = work.Vertices(*pSource, true);
    std::vector<std::int32_t> aIndices = std::move(work.m_anIndices);
    ClipWorkingMesh(m_aPlanes[0], aVertices, aIndices, false, false, nullptr, nullptr);
    ClipWorkingMesh(m_aPlanes[2], aVertices, aIndices, false, false, nullptr, nullptr);
    // Set again after clipping, since the clipper can add vertices that Vertices() never saw.
    for (SMeshVertex& vertex : aVertices)
        vertex.m_afLodData[3] = 1.0f;
    FillSkinMesh(m_sBlendTextureMesh, aVertices, aIndices, nullptr);
    m_nParentBlendMaterial = parent.GetStitchMaterial();
}
