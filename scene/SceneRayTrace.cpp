/*
 * Casts a ray into an Embree scene and reports the first accepted hit in world space. Each round
 * intersects, finds the instance that was hit, carries the normal through that instance's matrix
 * and then either accepts the face or restarts just behind it. The hit record is written only on
 * acceptance, so a miss leaves the caller's values untouched.
 */
#include "scene/SceneRayTrace.h"

#include "framework/SMatrix3x3.h"
#include "scene/forces/CForceObject.h"

#include <embree3/rtcore.h>

#include <cfloat>
#include <cstring>

namespace
{
// A null matrix stands for no change, which lets hits without instance data share the same path.
SVector3 TraceTimesNormalMatrix(const SVector3& vec, const float* pMatrix)
{
    if (pMatrix == nullptr)
        return vec;
    SMatrix3x3 mat;
    std::memcpy(mat.m_afData, pMatrix, sizeof(mat.m_afData));
    return mat.Transform(vec);
}
} // namespace

bool TraceSceneRay(RTCSceneTy* pScene, const SVector3& vecOrigin, const SVector3& vecDirection, SSceneRayHit& hit,
                   bool bSkipBackFaces, bool bInterpolate)
{
    if (pScene == nullptr)
        return false;
    SVector3 vecStart = vecOrigin;
    float fTravelled = 0.0f;
    // Each pass-through moves past the face hit, so the loop ends; the guard only bounds bad input.
    for (int nGuard = 0; nGuard < 10000; ++nGuard)
    {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rayHit;
        rayHit.ray.org_x = vecStart.x;
        rayHit.ray.org_y = vecStart.y;
        rayHit.ray.org_z = vecStart.z;
        rayHit.ray.dir_x = vecDirection.x;
        rayHit.ray.dir_y = vecDirection.y;
        rayHit.ray.dir_z = vecDirection.z;
        rayHit.ray.tnear = 0.0f;
        rayHit.ray.tfar = FLT_MAX;
        rayHit.ray.time = 0.0f;
        rayHit.ray.mask = 0xffffffffu;
        rayHit.ray.id = 0;
        rayHit.ray.flags = 0;
        rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rayHit.hit.primID = RTC_INVALID_GEOMETRY_ID;
        rayHit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(pScene, &context, &rayHit);
        if (rayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
            return false;

        // Embree shortens tfar to the hit distance, measured from this round's start and not from
        // the first origin.
        const float fT = rayHit.ray.tfar;
        const SVector3 vecPoint = vecStart + vecDirection * fT;
        // For an instanced hit, geomID counts inside the instanced scene, so the instance id is
        // the one to look up in pScene.
        const unsigned uHitGeometry =
            rayHit.hit.instID[0] != RTC_INVALID_GEOMETRY_ID ? rayHit.hit.instID[0] : rayHit.hit.geomID;
        RTCGeometry pHitGeometry = rtcGetGeometry(pScene, uHitGeometry);
        // The cast is unchecked: a geometry attached to the traced scene must carry an
        // SInstanceData or null as its user data.
        const auto* pInstance =
            pHitGeometry != nullptr ? static_cast<const SInstanceData*>(rtcGetGeometryUserData(pHitGeometry)) : nullptr;
        const float* pNormalMatrix = pInstance != nullptr ? pInstance->m_pNormalMatrix : nullptr;
        SVector3 vecNormal = TraceTimesNormalMatrix(SVector3(rayHit.hit.Ng_x, rayHit.hit.Ng_y, rayHit.hit.Ng_z),
                                               pNormalMatrix);
        vecNormal.Normalize();
        // A normal pointing along the ray means the face is seen from behind; a face exactly
        // edge-on gives 0 and is passed through too.
        if (bSkipBackFaces && vecNormal.Dot(vecDirection) >= 0.0f)
        {
            // The small extra step keeps the next cast from meeting the same face again. It is
            // added to the distance as well: a back face at 2 and then a hit 3 further on report
            // about 5.0001.
            vecStart = vecStart + vecDirection * (fT + 0.0001f);
            fTravelled += fT + 0.0001f;
            continue;
        }
        hit.m_vecPoint = vecPoint;
        hit.m_vecNormal = vecNormal;
        hit.m_fDistance = fTravelled + fT;
        hit.m_uGeometry = rayHit.hit.geomID;
        hit.m_uPrimitive = rayHit.hit.primID;
        if (bInterpolate && pInstance != nullptr && pInstance->m_pScene != nullptr)
        {
            RTCGeometry pGeometry = rtcGetGeometry(pInstance->m_pScene, rayHit.hit.geomID);
            if (pGeometry != nullptr)
            {
                SVector3* apOut[3] = {&hit.m_vecInterpolatedNormal, &hit.m_vecInterpolatedBinormal,
                                      &hit.m_vecInterpolatedTangent};
                // Vertex attribute slots 0, 1 and 2 must hold normal, binormal and tangent in that
                // order. The results are rotated like the face normal but not normalized.
                for (unsigned uSlot = 0; uSlot < 3; ++uSlot)
                {
                    SVector3 vecValue;
                    rtcInterpolate0(pGeometry, rayHit.hit.primID, rayHit.hit.u, rayHit.hit.v,
                                    RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, uSlot, &vecValue.x, 3);
                    *apOut[uSlot] = TraceTimesNormalMatrix(vecValue, pNormalMatrix);
                }
            }
        }
        return true;
    }
    return false;
}
