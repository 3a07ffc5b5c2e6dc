/*
 * Cuts the part of the parent's mesh around the stitch out of the parent and turns it into a
 * region mesh whose open edge becomes the bake loop. BuildBakeStructure drives this: it captures a
 * spine running back from the stitch into the surface, sorts the triangles by that spine and by a
 * cone on the plane m_aPlanes[2], clips the taken ones at that plane and looks for a closed loop
 * in the cut points. The steps share m_vCapture and the level's record, so the capture has to be
 * filled before a region is built. Failure travels through NS_VALID_POSITION, which is tested
 * between the steps.
 */
#include "nodes/stitch/CStitchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"
#include "mesh/StitchMesh.h"
#include "nodes/MeshLimbCapture.h"

#include <omp.h>

#include <algorithm>

namespace
{
constexpr int knBakeCannotHost = 49;
constexpr int knBakeLoopFailed = 74;
constexpr int knBakeCannotStitch = 79;

// Signed: positive on the side the normal points to. It is a true length only while the normal has
// unit length, which the cone test in ClassifyBakeTriangles relies on.
float BakePlaneDistance(const SPlane& plane, const SVector3& p)
{
    return plane.m_vecNormal.Dot(p) + plane.m_fDistance;
}

// Distance to the segment, not to its endless line. With a = (0,0,0), b = (10,0,0) and p =
// (13,4,0), t is 1.3, clamped to 1, and the result is 5. A segment of no length gives the distance
// to a.
float BakeSegmentDistance(const SVector3& p, const SVector3& a, const SVector3& b)
{
    const SVector3 ab = b - a;
    const float fSquared = ab.LengthSquared();
    const float t = fSquared > 0.0f ? std::clamp((p - a).Dot(ab) / fSquared, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).Length();
}
} // namespace

// Looks for the piece of the capture whose two end planes enclose the point, then compares the
// distance to that piece with its radii. A capture of fewer than two points is near nothing.
bool CStitchNode::IsNearCapture(const SVector3& vecPoint, float fFactor) const
{
    for (std::size_t i = 0; i + 1 < m_vCapture.size(); ++i)
    {
        const SRegionSpinePoint& a = m_vCapture[i];
        const SRegionSpinePoint& b = m_vCapture[i + 1];
        // A point on a plane shared by two pieces belongs to the earlier one alone. The negated
        // test also turns away a distance that is not a number.
        if (!(BakePlaneDistance(a.m_plane, vecPoint) > 0.0f) || BakePlaneDistance(b.m_plane, vecPoint) > 0.0f)
            continue;
        const float d = BakeSegmentDistance(vecPoint, a.m_vecCentre, b.m_vecCentre);
        // Passing either end's limit is enough, so the larger radius decides. With factor 1.2 and
        // radii 2 and 3, a distance of 3.5 fails against 2.4 but passes against 3.6.
        if (d < fFactor * a.m_fRadius || d < fFactor * b.m_fRadius)
            return true;
    }
    return false;
}

bool CStitchNode::CaptureBakeRegion(CNode& surface)
{
    m_vCapture.clear();
    surface.UpdateRayCastMesh();
    float fMeanRadius = 0.0f;
    // The path runs back from the stitch into the parent, shaped by the blend range's curve.
    const bool bFailed =
        CaptureFixedLengthSpine(surface, m_vecPosition, m_matOrientation.GetRow(2) * -1.0f, m_matOrientation.GetRow(0),
                                ParamFloat(R_BAKE_BLEND_RANGE) * m_fScale, 0.5f * m_fScale, 100, m_vCapture, 1.0f,
                                fMeanRadius, this, R_BAKE_BLEND_RANGE);
    // The relaxing runs before the result is looked at, so m_vCapture may hold a relaxed partial
    // path when this returns false.
    RelaxSpine(m_vCapture, ParamInt(R_BAKE_BLEND_RELAX), 0);
    return !bFailed && !m_vCapture.empty();
}

// Sets at most one flag for each triangle: take means cut out and kept for the region, drop means
// cut out and thrown away. A triangle with neither flag stays in the parent.
void CStitchNode::ClassifyBakeTriangles(std::vector<std::int32_t>& anTake, std::vector<std::int32_t>& anDrop,
                                        int nTriangles, float R, float k, float c, const SSkinMesh& source,
                                        const SSkinMesh& mesh) const
{
    const SPlane& top = m_aPlanes[2];
    // Each iteration writes only its own triangle's flags.
#pragma omp parallel for schedule(static) if (nTriangles >= 256 && !omp_in_parallel())
    for (int t = 0; t < nTriangles; ++t)
    {
        const std::uint32_t* puCorners = source.m_pIndices + std::size_t(t) * 3;
        const std::uint32_t* puNow = mesh.m_pIndices + std::size_t(t) * 3;
        // Three zero corners mark a triangle that has been removed. The numbering is the same in
        // both meshes, so t names one triangle in each.
        if ((puCorners[0] == 0 && puCorners[1] == 0 && puCorners[2] == 0) || (puNow[0] == 0 && puNow[1] == 0 && puNow[2] == 0))
            continue;
        bool bNear = false;
        int nAbove = 0;
        bool bInCone = true;
        for (int j = 0; j < 3; ++j)
        {
            const SVector3& p = source.m_pVertices[puCorners[j]].m_vecPosition;
            bNear = bNear || IsNearCapture(p, c);
            const float s = BakePlaneDistance(top, p);
            // Subtracting the normal times s projects the corner onto the plane, which makes r the
            // distance from the axis through the child point.
            const float r = (p - top.m_vecNormal * s - m_vecChildPoint).Length();
            nAbove += s > 0.0f ? 1 : 0;
            // The cone has radius R at the plane and widens with height. With R = 2, k = 0.5 and s
            // = 3 the limit is 2 + 3 * 2 * 0.5 = 5; below the plane it narrows.
            bInCone = bInCone && r < R + s * R * k;
        }
        // Nearness to the capture comes first, so a near triangle is taken even when it lies
        // wholly above the plane. Otherwise one inside the cone is dropped if wholly above, and
        // taken for clipping if it straddles the plane.
        if (bNear)
            anTake[std::size_t(t)] = 1;
        else if (bInCone && nAbove == 3)
            anDrop[std::size_t(t)] = 1;
        else if (bInCone && nAbove > 0)
            anTake[std::size_t(t)] = 1;
    }
}

void CStitchNode::BuildBakeRegion(SStitchLodGeometry& record, int nLevel, CNode& parent)
{
    if (!TestState(NS_VALID_POSITION))
        return;
    if (!parent.HasStitchableGeometry())
    {
        SetState(NS_VALID_POSITION, false);
        ReportMessage(knBakeCannotStitch);
        return;
    }
    const SSkinMesh* pSource = nullptr;
    SSkinMesh* pMesh = nullptr;
    if (!parent.GetStitchMeshes(nLevel, pSource, pMesh) || pSource == nullptr || pMesh == nullptr || m_vCapture.empty())
    {
        SetState(NS_VALID_POSITION, false);
        return;
    }
    // Has to come before the classification, which skips triangles with zeroed corners and would
    // miss those cut by an earlier run.
    if (nLevel == 0)
        RestoreCutTriangles(*pSource, *pMesh, m_aCutParentTriangles);
    // The plain factor c is multiplied with the capture's own radii, while the cone needs a length
    // and uses R, which includes the stitch's scale.
    const float c = ParamFloat(R_CLEARANCE);
    const float R = c * m_fScale;
    const float k = ParamFloat(R_CLEARANCE_SPREAD) / 10.0f;
    const SPlane& top = m_aPlanes[2];

    // Each triangle is classified on its own; removal and building follow in triangle order, so
    // the region does not depend on the thread count.
    const int nTriangles = int(pSource->m_uiNumIndices / 3);
    // One whole integer per triangle lets the threads write neighbouring flags without sharing an
    // element.
    std::vector<std::int32_t> anTake(std::size_t(nTriangles), 0);
    std::vector<std::int32_t> anDrop(std::size_t(nTriangles), 0);
    ClassifyBakeTriangles(anTake, anDrop, nTriangles, R, k, c, *pSource, *pMesh);

    // Maps a source vertex to its place in the region, -1 until it is first used. Triangles
    // (7,9,4) and (4,9,2) give the sources 7,9,4,2 and the indices 0,1,2 and 2,1,3.
    std::vector<std::int32_t> anMap(pSource->m_uiNumVertices, -1);
    std::vector<std::uint32_t> auSources;
    std::vector<std::int32_t> aIndices;
    aIndices.reserve(1000);
    for (int t = 0; t < nTriangles; ++t)
    {
        if (anDrop[std::size_t(t)] == 0 && anTake[std::size_t(t)] == 0)
            continue;
        // A copy: at reduced levels the source is the mesh being cut.
        const std::uint32_t auCorners[3] = {pSource->m_pIndices[std::size_t(t) * 3],
                                            pSource->m_pIndices[std::size_t(t) * 3 + 1],
                                            pSource->m_pIndices[std::size_t(t) * 3 + 2]};
        // Zeroing makes the triangle degenerate and keeps the numbers of all later ones, which the
        // list of cut triangles depends on.
        std::fill_n(pMesh->m_pIndices + std::size_t(t) * 3, 3, 0u);
        if (nLevel == 0)
            m_aCutParentTriangles.push_back(std::uint32_t(t));
        if (anTake[std::size_t(t)] == 0)
            continue;
        for (int j = 0; j < 3; ++j)
        {
            const std::uint32_t uCorner = auCorners[j];
            std::int32_t& nNew = anMap[uCorner];
            if (nNew < 0)
            {
                nNew = std::int32_t(auSources.size());
                auSources.push_back(uCorner);
            }
            aIndices.push_back(nNew);
        }
    }
    std::vector<SMeshVertex> aVertices(auSources.size());
    for (std::size_t i = 0; i < auSources.size(); ++i)
    {
        aVertices[i] = pSource->m_pVertices[auSources[i]];
        aVertices[i].m_afLodData[3] = 1.0f;
        aVertices[i].m_fPositionW = 1.0f;
    }
    std::vector<std::int32_t> anCutIndices;
    ClipWorkingMesh(top, aVertices, aIndices, true, true, &record.m_vChildCutPoints, &anCutIndices);
    // Only neighbouring repeats go, and the order round the cut stays: 5,5,8,5 becomes 5,8,5.
    anCutIndices.erase(std::unique(anCutIndices.begin(), anCutIndices.end()), anCutIndices.end());
    // The parent's own mapping travels with every region vertex.
    std::vector<SMeshVertexExtra> aExtras(aVertices.size());
    // Made after the clip, so that there is one extra for each vertex the clip has left or added.
    for (std::size_t i = 0; i < aVertices.size(); ++i)
    {
        aExtras[i].Init();
        aExtras[i].m_afValues0[0] = aVertices[i].m_afTexCoords[0];
        aExtras[i].m_afValues0[1] = aVertices[i].m_afTexCoords[1];
    }
    record.m_sParentMesh.ResetCounts();
    FillSkinMesh(record.m_sParentMesh, aVertices, aIndices, &aExtras);
    m_nParentMaterial = parent.GetStitchMaterial();
    ApplyStitchVertexEdits(record.m_sParentMesh, 0, nLevel);
    // The cut points follow the vertex edits.
    record.m_vChildCutPoints.resize(anCutIndices.size());
    for (std::size_t i = 0; i < anCutIndices.size(); ++i)
    {
        const std::int32_t n = anCutIndices[i];
        if (n >= 0 && std::uint32_t(n) < record.m_sParentMesh.m_uiNumVertices)
            record.m_vChildCutPoints[i] = record.m_sParentMesh.m_pVertices[n].m_vecPosition;
    }
}

// A surface that is no branch mesh clears the valid state and is reported. One without stitchable
// geometry returns with the state and the earlier loop untouched.
void CStitchNode::BuildBakeStructure(CNode& surface)
{
    if (!surface.IsBranchMeshNode())
    {
        SetState(NS_VALID_POSITION, false);
        ReportMessage(knBakeCannotHost);
        return;
    }
    if (!surface.HasStitchableGeometry())
        return;
    if (!CaptureBakeRegion(surface))
        SetState(NS_VALID_POSITION, false);
    if (!TestState(NS_VALID_POSITION))
        return;
    m_sLod0.m_vBakeLoop.clear();
    BuildBakeRegion(m_sLod0, 0, surface);
    // A loop of fewer than three corners (a cut through a ring of vertices) has nothing to join.
    if (!DetectCutLoop(m_sLod0.m_vChildCutPoints, m_sLod0.m_sParentMesh, m_sLod0.m_vChildLoop) ||
        m_sLod0.m_vChildLoop.size() < 4)
    {
        // A closed loop repeats its first vertex at the end, so three corners make four entries,
        // while A, B, A has three and is refused.
        SetState(NS_VALID_POSITION, false);
        m_sLod0.m_vChildLoop.clear();
        ReportMessage(knBakeLoopFailed);
    }
    // By now BuildBakeRegion may already have zeroed triangles in the parent's mesh, so a failed
    // stitch must take its cuts back.
    if (!TestState(NS_VALID_POSITION))
        UndoStitchCuts();
    m_sLod0.m_vBakeLoop = m_sLod0.m_vChildLoop;
    m_fBakeFalloff = 0.0f;
    if (!m_sLod0.m_vBakeLoop.empty())
    {
        // The bake loop goes without the closing repeat; m_vChildLoop keeps it.
        m_sLod0.m_vBakeLoop.pop_back();
        OrderBakeLoop(m_sLod0);
        AlignFramesToLoop(m_sLod0);
        m_fBakeFalloff = ParamFloat(R_BAKE_FALLOFF) * m_fScale;
    }
}
