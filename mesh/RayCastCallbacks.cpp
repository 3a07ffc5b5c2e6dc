#include "mesh/RayCastCallbacks.h"

#include "framework/GeometryQueries.h"
#include "framework/SMeshVertex.h"
#include "framework/SVector3.h"
#include "mesh/SRayCastCollectQuery.h"
#include "mesh/SRayCastPointQuery.h"
#include "mesh/SSkinMesh.h"

#include <embree3/rtcore.h>

#include <cstdint>

namespace
{

// A column-major 4x4 matrix of the instance stack applied to a point.
SVector3 TransformPoint(const float* pMatrix, const SVector3& v)
{
    return {pMatrix[0] * v.x + pMatrix[4] * v.y + pMatrix[8] * v.z + pMatrix[12],
            pMatrix[1] * v.x + pMatrix[5] * v.y + pMatrix[9] * v.z + pMatrix[13],
            pMatrix[2] * v.x + pMatrix[6] * v.y + pMatrix[10] * v.z + pMatrix[14]};
}

// The point of the visited triangle nearest to the query point and its distance, both in world
// space. False for a primitive the source cannot name.
bool MeasureTriangle(const RTCPointQueryFunctionArguments* pArgs, const SSkinMesh* pSource, SVector3& vClosest,
                     float& fDistance)
{
    if (pArgs->geomID == RTC_INVALID_GEOMETRY_ID || pSource == nullptr)
        return false;
    // 64 bits: three times a large primitive number must not wrap back below the count.
    const std::uint64_t uiFirst = std::uint64_t(pArgs->primID) * 3;
    if (!(uiFirst + 2 < pSource->m_uiNumIndices))
        return false;

    const std::uint32_t* pIndices = pSource->m_pIndices + uiFirst;
    SVector3 A = pSource->m_pVertices[pIndices[0]].m_vecPosition;
    SVector3 B = pSource->m_pVertices[pIndices[1]].m_vecPosition;
    SVector3 C = pSource->m_pVertices[pIndices[2]].m_vecPosition;
    const SVector3 vQuery(pArgs->query->x, pArgs->query->y, pArgs->query->z);

    const RTCPointQueryContext* pContext = pArgs->context;
    const unsigned int nStack = pContext != nullptr ? pContext->instStackSize : 0;
    if (nStack > 0 && pArgs->similarityScale > 0.0f)
    {
        // Distances scale uniformly, so measure in the instance and scale back.
        const SVector3 vLocalQuery = TransformPoint(pContext->world2inst[nStack - 1], vQuery);
        const SVector3 vLocalClosest = ClosestPointOnTriangle(A, B, C, vLocalQuery);
        fDistance = (vLocalQuery - vLocalClosest).Length() / pArgs->similarityScale;
        vClosest = TransformPoint(pContext->inst2world[nStack - 1], vLocalClosest);
        return true;
    }
    if (nStack > 0)
    {
        // Not a similarity: only world space keeps the distances true.
        const float* pToWorld = pContext->inst2world[nStack - 1];
        A = TransformPoint(pToWorld, A);
        B = TransformPoint(pToWorld, B);
        C = TransformPoint(pToWorld, C);
    }
    vClosest = ClosestPointOnTriangle(A, B, C, vQuery);
    fDistance = (vQuery - vClosest).Length();
    return true;
}

} // namespace

bool RayCastClosestPointCallback(RTCPointQueryFunctionArguments* pArgs)
{
    SRayCastPointQuery* pRecord = static_cast<SRayCastPointQuery*>(pArgs->userPtr);
    if (pRecord == nullptr)
        return false;
    SVector3 vClosest;
    float fDistance = 0.0f;
    if (!MeasureTriangle(pArgs, pRecord->m_pSource, vClosest, fDistance))
        return false;
    if (!(fDistance < pArgs->query->radius))
        return false;

    pRecord->m_vClosestPoint = vClosest;
    pRecord->m_fDistance = fDistance;
    pRecord->m_nTriangle = std::int32_t(pArgs->primID);
    pRecord->m_nGeometryId = std::int32_t(pArgs->geomID);
    // Only nearer triangles are of interest from now on.
    pArgs->query->radius = fDistance;
    return true;
}

bool RayCastCollectCallback(RTCPointQueryFunctionArguments* pArgs)
{
    SRayCastCollectQuery* pRecord = static_cast<SRayCastCollectQuery*>(pArgs->userPtr);
    if (pRecord == nullptr)
        return false;
    SVector3 vClosest;
    float fDistance = 0.0f;
    if (!MeasureTriangle(pArgs, pRecord->m_pSource, vClosest, fDistance))
        return false;
    if (!(fDistance < pRecord->m_fRadius))
        return false;

    if (pRecord->m_pList != nullptr)
        pRecord->m_pList->push_back(pArgs->primID * 3);
    ++pRecord->m_nCount;
    pRecord->m_nLastTriangle = std::int32_t(pArgs->primID);
    pRecord->m_nLastGeometryId = std::int32_t(pArgs->geomID);
    return true;
}
