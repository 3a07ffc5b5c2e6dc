/*
 * Joins a placed detail mesh to its parent by casting rays at the parent's surface and moving the
 * detail's vertices by the hits. Both attach styles refresh the parent's ray cast mesh before
 * their first ray and report a failed placement by clearing NS_VALID_POSITION. Sinking moves the
 * whole mesh by one common vector and then blends vertex by vertex, while wrapping finds a
 * separate angle and hit for each vertex. The strips depend on sinking: they read the exposure
 * flag and distance ratio it stores in m_afValues24.
 */
#include "nodes/meshdetail/CMeshDetailNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SAxisAngle.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "mesh/SRayHit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace
{
SVector3 MeshDetailLerp(const SVector3& a, const SVector3& b, float t)
{
    return a + (b - a) * t;
}

// The mesh level's vertices whose edges belong to one triangle only, in increasing order.
std::vector<std::uint32_t> MeshDetailBoundaryVertices(const CAssets::SMeshLod& lod)
{
    // Sorting the two indices makes both directions of an edge one key. For triangles 0 1 2 and 0
    // 2 3, edge 0-2 counts twice and the outer four once, so all four vertices are boundary.
    // Matching is by index, not position: vertices duplicated along a seam count as open edges.
    std::map<std::pair<std::int32_t, std::int32_t>, int> mapEdges;
    for (std::size_t t = 0; t + 2 < lod.Indices.size(); t += 3)
    {
        for (int k = 0; k < 3; ++k)
        {
            const std::int32_t a = lod.Indices[t + std::size_t(k)];
            const std::int32_t b = lod.Indices[t + std::size_t((k + 1) % 3)];
            ++mapEdges[{std::min(a, b), std::max(a, b)}];
        }
    }
    // One flag per vertex removes the duplicates from edges that share a corner and gives the
    // increasing order.
    std::vector<bool> abEdge(lod.Vertices.size(), false);
    for (const auto& [edge, nCount] : mapEdges)
    {
        if (nCount != 1)
            continue;
        for (const std::int32_t n : {edge.first, edge.second})
        {
            if (n >= 0 && std::size_t(n) < abEdge.size())
                abEdge[std::size_t(n)] = true;
        }
    }
    std::vector<std::uint32_t> auVertices;
    for (std::size_t i = 0; i < abEdge.size(); ++i)
    {
        if (abEdge[i])
            auVertices.push_back(std::uint32_t(i));
    }
    return auVertices;
}
} // namespace

std::uint32_t CMeshDetailNode::InterpolateColor(std::uint32_t a, std::uint32_t b, std::uint32_t c, float x, float y)
{
    // The third colour takes the remaining weight, so the weights sum to 1.
    const float w = 1.0f - x - y;
    std::uint32_t uResult = 0;
    for (int nShift = 0; nShift < 32; nShift += 8)
    {
        const float fA = float((a >> nShift) & 0xffu) / 255.0f;
        const float fB = float((b >> nShift) & 0xffu) / 255.0f;
        const float fC = float((c >> nShift) & 0xffu) / 255.0f;
        // Adding 0.5 rounds to nearest: 255 blended half and half with 0 gives 127.5, stored as
        // 128. The clamp keeps a channel from spilling into its neighbour when weights leave the
        // range 0 to 1.
        const int n = std::clamp(int((fA * x + fB * y + fC * w) * 255.0f + 0.5f), 0, 255);
        uResult |= std::uint32_t(n) << nShift;
    }
    return uResult;
}

// ---- Sinking the edges ----

void CMeshDetailNode::SinkEdges(std::int32_t nStyle, const SMeshInfo& mesh, int nMeshLod, SLodGeometry& record,
                                float fNormalDistance, float fAlphaDistance, float fFlatten, float fOffset,
                                float fScale)
{
    CNode* pSurface = GetSurfaceNode();
    SSkinMesh& detail = record.m_mesh;
    if (pSurface == nullptr || detail.m_uiNumVertices == 0)
        return;
    // Has to precede the casts below, which would otherwise test against the parent's earlier
    // shape.
    pSurface->UpdateRayCastMesh();
    const CAssets::SMeshLod& lod = mesh.m_vLods[std::size_t(nMeshLod)];
    const SVector3 vecDown = -m_matOwnFrame.GetRow(1);

    // Edge vertices: marked in a colour channel of the source, or the ends of open edges.
    std::vector<std::uint32_t> auEdges;
    const std::int32_t nSource = ParamInt(R_PLACEMENT_ATTACH_EDGES_SOURCE);
    if (nSource == 0)
    {
        auEdges = MeshDetailBoundaryVertices(lod);
    }
    else if (nSource >= 1 && nSource <= 3)
    {
        for (std::uint32_t i = 0; i < detail.m_uiNumVertices && i < lod.Vertices.size(); ++i)
        {
            // Sources 1, 2 and 3 select colour elements 0, 1 and 2, and a vertex marked at half
            // strength or more is an edge.
            if (lod.Vertices[i].Color[nSource - 1] >= 0.5f)
                auEdges.push_back(i);
        }
    }

    // The depth that hides the edge vertex farthest from the surface. With gaps of 0.2 and 0.5 it
    // becomes 0.5, and the whole mesh sinks that far.
    float d = 0.0f;
    for (const std::uint32_t i : auEdges)
    {
        if (i >= detail.m_uiNumVertices)
            continue;
        const SVector3& x = detail.m_pVertices[i].m_vecPosition;
        SRayHit hit;
        if (!pSurface->CastRay(x, vecDown, hit))
        {
            // Discarding gives up at the first edge vertex with no surface below it; keeping just
            // leaves that vertex out of the depth.
            if (nStyle == ATTACH_SINK_DISCARD)
            {
                SetState(NS_VALID_POSITION, false);
                break;
            }
            continue;
        }
        SRayHit back;
        // A hit in the opposite direction too means the vertex is already under the surface, so it
        // asks for no further depth.
        if (!pSurface->CastRay(x, -vecDown, back))
            d = std::max(d, (hit.m_vPoint - x).Length());
    }
    // Leaves before a vertex has been moved, so a rejected mesh is still as placed.
    if (!TestState(NS_VALID_POSITION))
        return;

    // The offset reduces the depth: 0.5 with an offset of 0.1 sinks by 0.4. An offset larger than
    // the depth reverses the vector and lifts the mesh, and vecSinkDirection turns with it.
    const SVector3 k = vecDown * (d - fOffset);
    const float fSink = k.Length();
    const SVector3 vecSinkDirection = fSink > 0.0f ? k * (1.0f / fSink) : SVector3();
    const SVector3 w = vecDown * (ParamFloat(R_BLEND_VERTEX_OFFSET) * fScale * 0.1f);
    const SSkinMesh* pSurfaceMesh = pSurface->GetGeometryPartBuffer(0, 0);
    const int nMode = SVertexAttributes::CurrentMode();
    bool bAlphaWritten = false;
    for (std::uint32_t i = 0; i < detail.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = detail.m_pVertices[i];
        SMeshVertexExtra& extra = detail.m_pVertexExtras[i];
        // Keeps the normal from before blending; the steps below overwrite it.
        extra.m_vLodSource = vertex.m_vecNormal;
        extra.m_afValues24[0] = 0.0f; // exposed
        extra.m_afValues24[1] = 0.0f; // distance over the blend distance
        vertex.m_vecPosition = vertex.m_vecPosition + k;
        vertex.m_afLodData[3] = 1.0f;

        // No sink vector, no direction to look for the surface in.
        SRayHit hitA;
        const bool bHitA = fSink > 0.0f && pSurface->CastRay(vertex.m_vecPosition, vecSinkDirection, hitA);
        bool bTarget = false;
        SVector3 vecTarget;
        SVector3 vecTargetNormal = vertex.m_vecNormal;
        float wN = 0.0f;
        float wA = 0.0f;
        if (bHitA)
        {
            SRayHit hitB;
            bTarget = true;
            // Surface on both sides means the vertex is buried: it aims at the surface on the way
            // back out, with full weights, and its exposed mark stays 0. Otherwise it aims at the
            // surface ahead, and its weights fall with distance: 0.05 away with a normal distance
            // of 0.2 gives wN 0.75.
            if (pSurface->CastRay(vertex.m_vecPosition, -vecSinkDirection, hitB))
            {
                vecTarget = hitB.m_vPoint;
                vecTargetNormal = hitB.m_vNormal.Normalized();
                wN = 1.0f;
                wA = 1.0f;
            }
            else
            {
                vecTarget = hitA.m_vPoint;
                vecTargetNormal = hitA.m_vNormal.Normalized();
                extra.m_afValues24[0] = 1.0f;
                const float e = (hitA.m_vPoint - vertex.m_vecPosition).Length();
                wN = fNormalDistance > 0.0f ? 1.0f - std::clamp(e / fNormalDistance, 0.0f, 1.0f) : 0.0f;
                if (fAlphaDistance > 0.0f)
                {
                    // Stored unclamped, because BuildInteriorStrips needs to tell vertices beyond
                    // the blend distance, whose ratio exceeds 1.
                    extra.m_afValues24[1] = e / fAlphaDistance;
                    wA = 1.0f - std::clamp(e / fAlphaDistance, 0.0f, 1.0f);
                }
            }
        }
        // A vertex without a target blends towards its own normal, so its direction stays the
        // same.
        if (fNormalDistance > 0.0f)
            vertex.m_vecNormal =
                MeshDetailLerp(vertex.m_vecNormal, vecTargetNormal, ParamCurve(wN, R_BLEND_NORMALS)).Normalized();
        if (fAlphaDistance > 0.0f)
        {
            vertex.m_afLodData[3] = ParamCurve(wA, R_BLEND_VERTEX_DISTANCE);
            bAlphaWritten = true;
        }
        if (bTarget)
        {
            // At 1 the vertex lies on its target point, at 0.5 halfway. The normal is pulled a
            // second time, by the flatten amount through the same curve.
            if (fFlatten > 0.0f)
            {
                vertex.m_vecPosition = MeshDetailLerp(vertex.m_vecPosition, vecTarget, fFlatten);
                vertex.m_vecNormal =
                    MeshDetailLerp(vertex.m_vecNormal, vecTargetNormal, ParamCurve(fFlatten, R_BLEND_NORMALS))
                        .Normalized();
            }
            // Attributes and colour come from the parent triangle hit along the sink direction,
            // even for a buried vertex whose target is on the other side. The index checks skip
            // the copy when the hit does not fit the parent's buffers, and the vertex then keeps
            // its own values.
            if (pSurfaceMesh != nullptr && hitA.m_nFirstIndex >= 0 &&
                std::int64_t(hitA.m_nFirstIndex) + 2 < std::int64_t(pSurfaceMesh->m_uiNumIndices))
            {
                const std::uint32_t* pCorner = pSurfaceMesh->m_pIndices + hitA.m_nFirstIndex;
                if (pCorner[0] < pSurfaceMesh->m_uiNumVertices && pCorner[1] < pSurfaceMesh->m_uiNumVertices &&
                    pCorner[2] < pSurfaceMesh->m_uiNumVertices)
                {
                    const SMeshVertex& c0 = pSurfaceMesh->m_pVertices[pCorner[0]];
                    const SMeshVertex& c1 = pSurfaceMesh->m_pVertices[pCorner[1]];
                    const SMeshVertex& c2 = pSurfaceMesh->m_pVertices[pCorner[2]];
                    const std::array<float, 3> afWeights = HitWeights(hitA.m_fU, hitA.m_fV);
                    vertex.m_sAttributes = SVertexAttributes::Blend3(c0, c1, c2, afWeights.data(), nMode);
                    // Corner 0 is passed last because it takes the weight left over by U and V.
                    vertex.m_uiColor =
                        InterpolateColor(c1.m_uiColor, c2.m_uiColor, c0.m_uiColor, hitA.m_fU, hitA.m_fV);
                }
            }
        }
        // Applied after flattening, so it also moves flattened vertices off their target. A
        // positive parameter moves outwards: 1 at scale 2 gives 0.2. The copies of the position
        // are taken after this last move.
        vertex.m_vecPosition = vertex.m_vecPosition - w;
        vertex.m_afLodData[0] = vertex.m_vecPosition.x;
        vertex.m_afLodData[1] = vertex.m_vecPosition.y;
        vertex.m_afLodData[2] = vertex.m_vecPosition.z;
        extra.m_vSavedPosition = vertex.m_vecPosition;
    }
    if (bAlphaWritten)
        m_nMeshRenderKey = 1;
}

// ---- Wrapping ----

bool CMeshDetailNode::WrapAroundParent(const SMeshInfo& mesh, int nMeshLod, SSkinMesh& detail, float fOffset,
                                       float fScale, const SVector3& vecPivot)
{
    CNode* pSurface = GetSurfaceNode();
    // Nothing to wrap, which is not a failure of this call: the mesh is left alone and true is
    // returned.
    if (!TestState(NS_VALID_POSITION) || pSurface == nullptr)
        return true;
    const SVector3& S = m_vecSavedStart;
    const SMatrix3x3& F = m_matSavedFrame;
    const SVector3& P = vecPivot;
    const float r = (P - S).Length();
    // Without the surface below the start there is no radius to wrap by: the mesh stays as placed.
    if (!m_bSnapped || !(r > 0.0f))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[%s] found no surface to wrap around; left as placed.\n",
                                qPrintable(GetName()));
        m_nMeshRenderKey = 0;
        return true;
    }
    pSurface->UpdateRayCastMesh();
    const CAssets::SMeshLod& lod = mesh.m_vLods[std::size_t(nMeshLod)];
    const SVector3 a = F.GetRow(2).Normalized();
    const SVector3 u = (S - P).Normalized();
    // The circumference at the pivot's distance from the start, used to turn flat distance into
    // angle.
    const float C = r * 6.2831855f;
    const SVector3 vecAxis = P - S;
    const float fAxis2 = vecAxis.LengthSquared();
    for (std::uint32_t i = 0; i < detail.m_uiNumVertices && TestState(NS_VALID_POSITION); ++i)
    {
        SMeshVertex& vertex = detail.m_pVertices[i];
        const SVector3 v = vertex.m_vecPosition;
        // Removes the part along the axis, measured from the pivot, so the angle depends only on
        // the position across it.
        const SVector3 vPlane = v - a * (v - P).Dot(a);
        const float t = (vPlane - S).Dot(vecAxis) / fAxis2;
        // What remains after projecting onto the line from start to pivot is the sideways distance
        // of the vertex from that line.
        const SVector3 e = vPlane - (S + vecAxis * t);
        const float fLateral = e.Length();
        // The sideways distance becomes arc length: with r = 1, a vertex 1.5708 to the side turns
        // 90 degrees. The cross product below gives the angle its sign, so the two sides wrap in
        // opposite directions.
        float fTheta = fLateral / C * 360.0f;
        if (fLateral > 0.0f && (e * (1.0f / fLateral)).Cross(u).Dot(a) < 0.0f)
            fTheta = -fTheta;
        SMatrix3x3 R = F;
        R.RotateZ(fTheta);
        const SVector3 Y = R.GetRow(1);
        SRayHit hit;
        // Casts inwards from two radii out, so a surface nearer than that is met from its outer
        // side.
        if (!pSurface->CastRay(S + Y * (2.0f * r), -Y, hit))
        {
            SetState(NS_VALID_POSITION, false);
            break;
        }
        // Height comes from the asset's own vertex, not the placed one: y of 0.3 at scale 2 with
        // offset 0.1 ends 0.7 above the hit.
        const float fSourceY = i < lod.Vertices.size() ? lod.Vertices[i].Position.y : 0.0f;
        vertex.m_vecPosition = hit.m_vPoint + Y * (fSourceY * fScale) + Y * fOffset;
        // Normals turn with the vertex about the parent's axis.
        SMatrix3x3 matTurn;
        matTurn.RotateAxis(SAxisAngle(a, fTheta));
        vertex.m_vecNormal = matTurn.Transform(vertex.m_vecNormal);
        vertex.m_vecBinormal = matTurn.Transform(vertex.m_vecBinormal);
        vertex.m_vecTangent = matTurn.Transform(vertex.m_vecTangent);
        vertex.m_afLodData[0] = vertex.m_vecPosition.x;
        vertex.m_afLodData[1] = vertex.m_vecPosition.y;
        vertex.m_afLodData[2] = vertex.m_vecPosition.z;
        detail.m_pVertexExtras[i].m_vSavedPosition = vertex.m_vecPosition;
    }
    // Wrapping writes no blended alpha, so GetBlendedAlpha has to report 0.
    m_nMeshRenderKey = 0;
    if (!TestState(NS_VALID_POSITION))
    {
        // Vertices before the miss have already been moved, so the half-wrapped mesh is emptied as
        // a whole.
        detail.ResetCounts();
        return false;
    }
    return true;
}

// ---- Interior strips ----

void CMeshDetailNode::BuildInteriorStrips(const SSkinMesh& detail, SSkinMesh& strip, float fScale,
                                          const SVector3& vecPivot)
{
    // Maps a detail vertex to its number in the strip, -1 until first used. Kept triangles 7 9 4
    // and 9 4 12 become 0 1 2 and 1 2 3, so shared corners are copied once.
    std::vector<std::int64_t> anNumber(detail.m_uiNumVertices, -1);
    std::vector<std::uint32_t> auSource;
    std::vector<std::uint32_t> auIndices;
    for (std::uint32_t t = 0; t + 2 < detail.m_uiNumIndices; t += 3)
    {
        const std::uint32_t* pCorner = detail.m_pIndices + t;
        bool bExposed = false;
        bool bWithin = false;
        for (int k = 0; k < 3; ++k)
        {
            const SMeshVertexExtra& extra = detail.m_pVertexExtras[pCorner[k]];
            bExposed = bExposed || extra.m_afValues24[0] >= 0.5f;
            bWithin = bWithin || extra.m_afValues24[1] <= 1.0f;
        }
        // Different corners may meet the two conditions. Ratios 0.4, 1.6 and 0 with only the last
        // corner buried keep the triangle; one fully buried, or wholly beyond the blend distance,
        // is dropped.
        if (!bExposed || !bWithin)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            std::int64_t& nNumber = anNumber[pCorner[k]];
            if (nNumber < 0)
            {
                nNumber = std::int64_t(auSource.size());
                auSource.push_back(pCorner[k]);
            }
            auIndices.push_back(std::uint32_t(nNumber));
        }
    }
    const float fShift = ParamFloat(R_BLEND_VERTEX_STRIP_SHIFT) * fScale * 0.1f;
    std::vector<SMeshVertex> aVertices;
    std::vector<SMeshVertexExtra> aExtras;
    aVertices.reserve(auSource.size());
    aExtras.reserve(auSource.size());
    for (const std::uint32_t i : auSource)
    {
        SMeshVertex vertex = detail.m_pVertices[i];
        SMeshVertexExtra extra = detail.m_pVertexExtras[i];
        vertex.m_fPositionW = 1.0f;
        // The copy carries the detail's blended alpha; resetting it to 1 makes the strip opaque.
        vertex.m_afLodData[3] = 1.0f;
        // Shifts along the line from the pivot through the vertex, so a positive value spreads the
        // strip outwards. With no shift the strip coincides with the detail's triangles.
        vertex.m_vecPosition = vertex.m_vecPosition + (vertex.m_vecPosition - vecPivot).Normalized() * fShift;
        extra.m_vSavedPosition = vertex.m_vecPosition;
        aVertices.push_back(vertex);
        aExtras.push_back(extra);
    }
    strip.SetFromArrays(aVertices, auIndices, &aExtras, nullptr);
    m_nStripRenderKey = 0;
}
