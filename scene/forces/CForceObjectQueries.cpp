/*
 * Answers spatial questions about a force's geometry: the closest point, whether a step collides,
 * whether a point is inside, and where a ray meets the mesh. Most of them use the Embree scene in
 * m_pForceScene, through TraceSceneRay for rays and FindClosestPoint for distances.
 * FindClosestPoint and ClosestPointOnTriangle share an SClosestPointQuery, which holds the best
 * candidate so far. TestCollideAction relies on TestStopAction for two of its actions, and
 * IsInside picks a step size for IsInsideMesh. IntersectMeshAsset works on the asset itself and
 * needs up-to-date world matrices.
 */
#include "scene/forces/CForceObject.h"

#include "assets/SMeshLod.h"
#include "framework/GeometryQueries.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "scene/SClosestPointQuery.h"
#include "scene/SceneRayTrace.h"

#include <embree3/rtcore.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
SMatrix4x4 ForceMatrixFromColumns(const float* pColumnMajor)
{
    // A column-major matrix for column vectors holds the same floats as ours for row vectors.
    SMatrix4x4 mat;
    std::memcpy(mat.m_afData, pColumnMajor, sizeof(mat.m_afData));
    return mat;
}

// The direction follows the corner order: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping
// two corners turns it round.
SVector3 ForceFaceNormal(const SVector3& vecA, const SVector3& vecB, const SVector3& vecC)
{
    return (vecB - vecA).Cross(vecC - vecA).Normalized();
}
} // namespace

// Tests one triangle and stores it in the query if it is nearer than fRadius. It then shrinks
// fRadius to that distance, so later triangles must beat it; true tells the caller that the radius
// changed. Bad indices and missing meshes return false and leave the query alone.
bool CForceObject::ClosestPointOnTriangle(SClosestPointQuery& query, std::uint32_t uPrimitive, std::uint32_t uGeometry,
                                          const float* pWorldToInstance, const float* pInstanceToWorld,
                                          float fSimilarityScale, float& fRadius) const
{
    const SVector3& vecPoint = query.m_vecQueryPoint;
    SVector3 vecA, vecB, vecC;
    // The instanced mesh keeps its corners in instance space, so they need the matrices. Source
    // parts, in the other branch, are used with their positions as stored.
    if (pWorldToInstance != nullptr && uGeometry == m_uMeshGeometryId)
    {
        if (m_pMesh == nullptr || m_pMesh->m_vLods.empty())
            return false;
        const CAssets::SMeshLod& level = m_pMesh->m_vLods[0];
        // All three indices must exist: triangle 4 uses indices 12 to 14, so at least 15 are
        // needed.
        if (std::size_t(uPrimitive) * 3 + 2 >= level.Indices.size())
            return false;
        const std::int32_t* pIndices = &level.Indices[std::size_t(uPrimitive) * 3];
        for (int i = 0; i < 3; ++i)
        {
            if (pIndices[i] < 0 || std::size_t(pIndices[i]) >= level.Vertices.size())
                return false;
        }
        vecA = level.Vertices[size_t(pIndices[0])].Position;
        vecB = level.Vertices[size_t(pIndices[1])].Position;
        vecC = level.Vertices[size_t(pIndices[2])].Position;
        const SMatrix4x4 matToWorld = ForceMatrixFromColumns(pInstanceToWorld);
        // Uneven scale distorts distances in instance space, a normal needs world corners, and a
        // scale of 0 cannot be divided by. In these cases the corners are moved to world space and
        // measured below.
        if (!m_bUniformScale || query.m_bComputeNormal || fSimilarityScale <= 0.0f)
        {
            vecA = matToWorld.TransformPoint(vecA);
            vecB = matToWorld.TransformPoint(vecB);
            vecC = matToWorld.TransformPoint(vecC);
        }
        else
        {
            // Measured in instance space: no vertex needs transforming.
            const SVector3 vecLocal = ForceMatrixFromColumns(pWorldToInstance).TransformPoint(vecPoint);
            const SVector3 vecClosest = ::ClosestPointOnTriangle(vecA, vecB, vecC, vecLocal);
            // Brings the distance back to world units, in which fRadius is kept. With a scale of
            // 0.5, an instance distance of 1 is 2 in the world.
            const float fDistance = (vecClosest - vecLocal).Length() / fSimilarityScale;
            // Written as a negated comparison so that a NaN distance is rejected too.
            if (!(fDistance < fRadius))
                return false;
            query.m_vecClosest = matToWorld.TransformPoint(vecClosest);
            query.m_fDistance = fDistance;
            query.m_uPrimitive = uPrimitive;
            query.m_uGeometry = uGeometry;
            fRadius = fDistance;
            return true;
        }
    }
    else
    {
        const auto it = m_mapSourceGeometry.find(uGeometry);
        if (it == m_mapSourceGeometry.end() || it->second.m_pPart == nullptr)
            return false;
        const SSkinMesh* pPart = it->second.m_pPart;
        if (std::size_t(uPrimitive) * 3 + 2 >= pPart->m_uiNumIndices)
            return false;
        const std::uint32_t* pIndices = &pPart->m_pIndices[std::size_t(uPrimitive) * 3];
        if (pIndices[0] >= pPart->m_uiNumVertices || pIndices[1] >= pPart->m_uiNumVertices ||
            pIndices[2] >= pPart->m_uiNumVertices)
            return false;
        vecA = pPart->m_pVertices[pIndices[0]].m_vecPosition;
        vecB = pPart->m_pVertices[pIndices[1]].m_vecPosition;
        vecC = pPart->m_pVertices[pIndices[2]].m_vecPosition;
    }
    const SVector3 vecClosest = ::ClosestPointOnTriangle(vecA, vecB, vecC, vecPoint);
    const float fDistance = (vecClosest - vecPoint).Length();
    if (!(fDistance < fRadius))
        return false;
    query.m_vecClosest = vecClosest;
    query.m_fDistance = fDistance;
    query.m_uPrimitive = uPrimitive;
    query.m_uGeometry = uGeometry;
    if (query.m_bComputeNormal)
        query.m_vecNormal = ForceFaceNormal(vecA, vecB, vecC);
    fRadius = fDistance;
    return true;
}

// With a filled list, returns the nearest point over the listed forces, and this force takes part
// just if it is listed. With a null or empty list it searches its own scene. On false, vecClosest
// and pNormal keep their values.
bool CForceObject::FindClosestPoint(const SVector3& vecPoint, SVector3& vecClosest,
                                    const std::vector<CForceObject*>* pForces, float fRadius, SVector3* pNormal) const
{
    if (pForces != nullptr && !pForces->empty())
    {
        bool bFound = false;
        float fBest = FLT_MAX;
        for (const CForceObject* pForce : *pForces)
        {
            SVector3 vecPoint2, vecNormal;
            // Passing null for the list makes the inner call search that force's own scene instead
            // of looping again.
            if (pForce == nullptr || !pForce->FindClosestPoint(vecPoint, vecPoint2, nullptr, fRadius, &vecNormal))
                continue;
            const float fDistance = (vecPoint2 - vecPoint).Length();
            // Each force is searched with the full radius, so the results are compared here. On
            // equal distances the earlier force in the list wins.
            if (!bFound || fDistance < fBest)
            {
                bFound = true;
                fBest = fDistance;
                vecClosest = vecPoint2;
                if (pNormal != nullptr)
                    *pNormal = vecNormal;
            }
        }
        return bFound;
    }
    if (m_pForceScene == nullptr)
        return false;
    SClosestPointQuery query;
    query.m_vecQueryPoint = vecPoint;
    query.m_pForce = this;
    // Asking for a normal forces the world-space path in ClosestPointOnTriangle, so it is
    // requested just when the caller wants one.
    query.m_bComputeNormal = pNormal != nullptr;
    RTCPointQuery rtcQuery;
    rtcQuery.x = vecPoint.x;
    rtcQuery.y = vecPoint.y;
    rtcQuery.z = vecPoint.z;
    rtcQuery.time = 0.0f;
    rtcQuery.radius = fRadius;
    RTCPointQueryContext context;
    // Embree requires the context to be initialized before the query uses it.
    rtcInitPointQueryContext(&context);
    rtcPointQuery(m_pForceScene, &rtcQuery, &context, nullptr, &query);
    if (!query.Found())
        return false;
    vecClosest = query.m_vecClosest;
    if (pNormal != nullptr)
        *pNormal = query.m_vecNormal;
    return true;
}

// Applies the collide action of one behavior to a step. bStop and bCollides are set to true here
// but not cleared, so the caller must initialize them. A bad index or another force type counts as
// free.
int CForceObject::TestCollideAction(const SVector3& vecPosition, const SVector3& vecDirection, float fStep,
                                    float /*fOffset*/, float fContact, int nBehaviorIndex, bool& bStop,
                                    bool& bCollides) const
{
    if (m_nType != knTypeGeometry || nBehaviorIndex < 0 || nBehaviorIndex >= int(m_aBehaviors.size()))
        return knResultFree;
    switch (m_aBehaviors[size_t(nBehaviorIndex)].m_nCollideAction)
    {
    case 0:
        return knResultFree;
    case 1:
        bCollides = true;
        return knResultFree;
    case 2:
    {
        bCollides = true;
        if (m_pForceScene == nullptr)
            return knResultFree;
        SSceneRayHit hit;
        // The ray finds a surface the step would cross. If it finds none within the step, the
        // distance test below catches one lying beside or just beyond the end point.
        bool bPrune = TraceSceneRay(m_pForceScene, vecPosition, vecDirection, hit, false) && hit.m_fDistance < fStep;
        if (!bPrune)
        {
            SVector3 vecClosest;
            const SVector3 vecAhead = vecPosition + vecDirection * fStep;
            bPrune = FindClosestPoint(vecAhead, vecClosest, nullptr, FLT_MAX) &&
                     (vecClosest - vecAhead).Length() < fStep;
        }
        if (!bPrune)
            return knResultFree;
        bStop = true;
        return knResultPrune;
    }
    // Reports a collision even when the step turns out free; the stop flag follows the actual
    // test.
    case 3:
    {
        bCollides = true;
        const int nResult = TestStopAction(vecPosition, vecDirection, fStep, fContact);
        if (nResult != 0)
            bStop = true;
        return nResult;
    }
    // Uses the same test as the stop action but turns a stop into a destroy, and leaves bCollides
    // as it was.
    case 4:
        if (TestStopAction(vecPosition, vecDirection, fStep, fContact) != knResultStop)
            return knResultFree;
        bStop = true;
        return knResultDestroy;
    default:
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - '%s']Invalid collision type.\n",
                                qPrintable(GetName()));
        return knResultFree;
    }
}

// Stops for a surface hit within the step or the contact distance, or one near the end of the
// step. With step 1 and contact 0.5, a wall straight ahead at 0.8 stops at once; one at 1.3 stops
// because the end point is 0.3 away.
int CForceObject::TestStopAction(const SVector3& vecPosition, const SVector3& vecDirection, float fStep,
                                 float fContact) const
{
    if (m_pForceScene == nullptr)
        return knResultFree;
    SSceneRayHit hit;
    // Without anything ahead on the ray the step is free, so the closest-point test is not
    // reached.
    if (!TraceSceneRay(m_pForceScene, vecPosition, vecDirection, hit, false))
        return knResultFree;
    if (hit.m_fDistance < fContact || hit.m_fDistance < fStep)
        return knResultStop;
    SVector3 vecClosest;
    const SVector3 vecAhead = vecPosition + vecDirection * fStep;
    if (FindClosestPoint(vecAhead, vecClosest, nullptr, FLT_MAX) && (vecClosest - vecAhead).Length() < fContact)
        return knResultStop;
    return knResultFree;
}

// Forces without a mesh asset have no limit, so every point counts as inside. A mesh without a
// registered geometry contains nothing.
bool CForceObject::IsInside(const SVector3& vecPoint) const
{
    if (m_nType != knTypeGeometry || m_nSource != knSourceMeshAsset)
        return true;
    if (m_uMeshGeometryId == knInvalidGeometryId)
        return false;
    float fStep = 0.0f;
    bool bValid = true;
    for (int i = 0; i < 3; ++i)
    {
        // Bounds that are unset or reversed give no usable size; the step then stays 0 and
        // IsInsideMesh uses its fixed minimum.
        if (std::abs(m_fBounds[i]) >= FLT_MAX || std::abs(m_fBounds[i + 3]) >= FLT_MAX ||
            m_fBounds[i] > m_fBounds[i + 3])
            bValid = false;
    }
    if (bValid)
    {
        // A ten-thousandth of the thinnest side, so the step does not jump across the mesh. Sides
        // of 10, 4 and 6 give 0.0004; the factor of 100 below is undone by the 0.01 in
        // IsInsideMesh.
        fStep = 0.0001f * std::min({m_fBounds[3] - m_fBounds[0], m_fBounds[4] - m_fBounds[1],
                                    m_fBounds[5] - m_fBounds[2]});
    }
    return IsInsideMesh(vecPoint, fStep * 100.0f);
}

bool CForceObject::IsInsideMesh(const SVector3& vecPoint, float fStepScale) const
{
    if (m_nType != knTypeGeometry || m_nSource != knSourceMeshAsset)
        return true;
    if (m_uMeshGeometryId == knInvalidGeometryId)
        return false;
    if (m_pForceScene == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL] Scene not initialized for inside test.\n");
        return false;
    }
    // A step of 0 could never leave the face just hit.
    const float fStep = fStepScale > 0.0f ? fStepScale * 0.01f : 1e-5f;
    const SVector3 vecAxis(1.0f, 0.0f, 0.0f);
    SVector3 vecOrigin = vecPoint;
    int nCount = 0;
    std::uint32_t uLastPrimitive = SSceneRayHit::knNone;
    std::uint32_t uLastGeometry = SSceneRayHit::knNone;
    // A ray through a closed mesh crosses it an odd number of times from inside; a hit that repeats
    // the last triangle means the step could not get past it.
    for (int nGuard = 0; nGuard < 100000; ++nGuard)
    {
        SSceneRayHit hit;
        if (!TraceSceneRay(m_pForceScene, vecOrigin, vecAxis, hit, false))
            break;
        if (hit.m_uPrimitive == uLastPrimitive && hit.m_uGeometry == uLastGeometry)
            break;
        ++nCount;
        uLastPrimitive = hit.m_uPrimitive;
        uLastGeometry = hit.m_uGeometry;
        // Restarts just beyond the hit. For a cube, a point inside crosses one face and gives an
        // odd count, while a point before it crosses two and gives an even one.
        vecOrigin = hit.m_vecPoint + vecAxis * fStep;
    }
    return (nCount % 2) == 1;
}

// Blocked means either a ray hit within fReach or any surface nearer than fNear. The ray tests
// this force's scene, while the nearness test covers pForces when that list is filled.
bool CForceObject::IsBlockedByGeometry(const SVector3& vecPosition, const SVector3& vecDirection, float fReach,
                                       float fNear, bool bAnyFace, const std::vector<CForceObject*>* pForces,
                                       SVector3* pHitPoint) const
{
    if (m_nType != knTypeGeometry || m_pForceScene == nullptr ||
        (m_nSource == knSourceMeshAsset && m_uMeshGeometryId == knInvalidGeometryId))
        return false;
    SSceneRayHit hit;
    if (TraceSceneRay(m_pForceScene, vecPosition, vecDirection, hit, false))
    {
        // Written for any ray hit, even one beyond fReach, so a filled point does not by itself
        // mean blocked.
        if (pHitPoint != nullptr)
            *pHitPoint = hit.m_vecPoint;
        // Unless any face counts, the normal must point along the ray or lie across it, which
        // means the face is met from behind or edge-on.
        if (hit.m_fDistance < fReach && (bAnyFace || hit.m_vecNormal.Dot(vecDirection) >= 0.0f))
            return true;
    }
    SVector3 vecClosest;
    return FindClosestPoint(vecPosition, vecClosest, pForces, FLT_MAX) && (vecClosest - vecPosition).Length() < fNear;
}

bool CForceObject::ClosestPointOnMesh(const SVector3& vecPoint, SVector3& vecClosest) const
{
    if (m_nType != knTypeGeometry)
        return false;
    // Only a point actually found is an answer.
    return FindClosestPoint(vecPoint, vecClosest, nullptr, FLT_MAX);
}

// Carries the ray into the asset's file space, intersects there and brings the hit back to world
// space. The outputs are written just on success.
bool CForceObject::IntersectMeshAsset(const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecHit,
                                      SVector3& vecNormal, float& fDistance) const
{
    if (m_pMesh == nullptr || m_pMesh->m_vLods.empty())
        return false;
    // The picking mesh is at file scale; the mesh's own "Scale" places it as the scene and the
    // display do.
    const float fScale = m_pMesh->Scale != 0.0f ? m_pMesh->Scale : 1.0f;
    // Undoes the world matrix first and the mesh scale second, the reverse of the order used for
    // the hit below. With a scale of 2, a local coordinate of 3 becomes 1.5 in the file.
    const SVector3 vecLocalOrigin = m_matInverseWorld.TransformPoint(vecOrigin) / fScale;
    const SVector3 vecLocalDirection = m_matInverseWorld.TransformDirection(vecDirection) / fScale;
    SMeshVertex vertex;
    SMeshVertexExtra extra;
    if (!m_pMesh->IntersectRay(vecLocalOrigin, vecLocalDirection, vertex, extra))
        return false;
    vecHit = m_matWorld.TransformPoint(vertex.m_vecPosition * fScale);
    vecNormal = m_matWorld.TransformDirection(vertex.m_vecNormal);
    // Measured between world points, because a distance along the scaled local ray would be in
    // other units.
    fDistance = (vecOrigin - vecHit).Length();
    return true;
}
