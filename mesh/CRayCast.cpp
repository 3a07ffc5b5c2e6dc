#include "mesh/CRayCast.h"

#include "framework/RayTracingScenes.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVector3.h"
#include "framework/ZelSysApp.h"
#include "mesh/RayCastCallbacks.h"
#include "mesh/SRayCastCollectQuery.h"
#include "mesh/SRayCastPointQuery.h"
#include "mesh/SRayHit.h"
#include "mesh/SSkinMesh.h"

#include <embree3/rtcore.h>

#include <cstddef>

namespace
{

// Words 7 and 8 of the extra record travel with the hit as one interpolated pair.
constexpr std::size_t knExtraPairOffset = offsetof(SMeshVertexExtra, m_afValues7);

// One ray from near distance 0 to fFar; false when nothing is hit.
bool CastRay(RTCScene pScene, const SVector3& vOrigin, const SVector3& vDirection, float fFar, RTCRayHit& sRayHit)
{
    RTCIntersectContext sContext;
    rtcInitIntersectContext(&sContext);

    sRayHit.ray.org_x = vOrigin.x;
    sRayHit.ray.org_y = vOrigin.y;
    sRayHit.ray.org_z = vOrigin.z;
    sRayHit.ray.tnear = 0.0f;
    sRayHit.ray.dir_x = vDirection.x;
    sRayHit.ray.dir_y = vDirection.y;
    sRayHit.ray.dir_z = vDirection.z;
    sRayHit.ray.time = 0.0f;
    sRayHit.ray.tfar = fFar;
    sRayHit.ray.mask = ~0u;
    sRayHit.ray.id = 0;
    sRayHit.ray.flags = 0;
    sRayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    sRayHit.hit.primID = RTC_INVALID_GEOMETRY_ID;
    sRayHit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;

    rtcIntersect1(pScene, &sContext, &sRayHit);
    return sRayHit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
}

void FillHit(const SVector3& vOrigin, const SVector3& vDirection, const RTCRayHit& sRayHit, SRayHit& sHit)
{
    sHit.m_vPoint = vOrigin + vDirection * sRayHit.ray.tfar;
    sHit.m_vNormal = SVector3(sRayHit.hit.Ng_x, sRayHit.hit.Ng_y, sRayHit.hit.Ng_z);
    sHit.m_nFirstIndex = std::int32_t(sRayHit.hit.primID * 3);
    sHit.m_fU = sRayHit.hit.u;
    sHit.m_fV = sRayHit.hit.v;
}

// One point query; the scene's callback knows the record's type from the caster's kind.
void RunPointQuery(RTCScene pScene, const SVector3& vPoint, float fRadius, void* pRecord)
{
    RTCPointQuery sQuery;
    sQuery.x = vPoint.x;
    sQuery.y = vPoint.y;
    sQuery.z = vPoint.z;
    sQuery.time = 0.0f;
    sQuery.radius = fRadius;
    RTCPointQueryContext sContext;
    rtcInitPointQueryContext(&sContext);
    rtcPointQuery(pScene, &sQuery, &sContext, nullptr, pRecord);
}

} // namespace

CRayCast::CRayCast() = default;

CRayCast::CRayCast(const CRayCast& cOther)
{
}

CRayCast& CRayCast::operator=(const CRayCast& cOther)
{
    // The other caster's scene stays with the other caster's arrays.
    if (this != &cOther)
        Release();
    return *this;
}

CRayCast::~CRayCast()
{
    Release();
}

void CRayCast::Build(const SSkinMesh* pSource, int nKind)
{
    if (nKind != m_nKind.load(std::memory_order_relaxed))
        Release();
    if ((m_uiFlags.load(std::memory_order_acquire) & kuiCreated) != 0)
        return;

    // Several workers may build the same caster; the flag is tested again inside so that only
    // the first one creates the scene.
#pragma omp critical(RayCastScenes)
    {
        if ((m_uiFlags.load(std::memory_order_relaxed) & kuiCreated) == 0)
        {
            ZelSysApp* pApp = ZelSysApp::Get();
            RTCDevice pDevice = pApp != nullptr ? pApp->GetRayTracingDevice() : nullptr;
            // A null scene would crash the first query, so without one the caster stays empty.
            RTCScene pScene = pDevice != nullptr ? rtcNewScene(pDevice) : nullptr;
            if (pScene != nullptr)
            {
                m_pSource = pSource;
                m_pScene = pScene;
                rtcSetSceneBuildQuality(pScene, RTC_BUILD_QUALITY_MEDIUM);
                rtcSetSceneFlags(pScene, RTC_SCENE_FLAG_NONE);
                m_pGeometry = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
                rtcAttachGeometry(pScene, m_pGeometry);
                SetGeometryBuffers(pSource, nKind);
                // Published last: a thread that sees the flag sees the finished scene.
                m_uiFlags.fetch_or(kuiCreated, std::memory_order_release);
            }
        }
    }
}

void CRayCast::SetGeometryBuffers(const SSkinMesh* pSource, int nKind)
{
    // A record that lacks one of its arrays holds no mesh the ray tracer could read.
    if (pSource == nullptr || pSource->m_uiNumIndices == 0 || pSource->m_pIndices == nullptr ||
        pSource->m_uiNumVertices == 0 || pSource->m_pVertices == nullptr || pSource->m_pVertexExtras == nullptr)
    {
        m_uiFlags.fetch_and(std::uint8_t(~kuiCommitted), std::memory_order_relaxed);
        return;
    }

    const std::size_t nVertices = pSource->m_uiNumVertices;
    const std::size_t nTriangles = pSource->m_uiNumIndices / 3;
    const std::size_t nVertexStride = sizeof(SMeshVertex);
    const std::size_t nExtraStride = sizeof(SMeshVertexExtra);
    RTCGeometry pGeometry = m_pGeometry;

    // Shared, never copied: the positions are read in place, which is why the arrays must stay
    // put until Release.
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, pSource->m_pVertices,
                               offsetof(SMeshVertex, m_vecPosition), nVertexStride, nVertices);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, pSource->m_pIndices, 0,
                               3 * sizeof(std::uint32_t), nTriangles);
    rtcSetGeometryVertexAttributeCount(pGeometry, 5);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 0, RTC_FORMAT_FLOAT3,
                               pSource->m_pVertices, offsetof(SMeshVertex, m_vecNormal), nVertexStride, nVertices);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 1, RTC_FORMAT_FLOAT3,
                               pSource->m_pVertices, offsetof(SMeshVertex, m_vecBinormal), nVertexStride, nVertices);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 2, RTC_FORMAT_FLOAT3,
                               pSource->m_pVertices, offsetof(SMeshVertex, m_vecTangent), nVertexStride, nVertices);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 3, RTC_FORMAT_FLOAT2,
                               pSource->m_pVertices, offsetof(SMeshVertex, m_afTexCoords), nVertexStride, nVertices);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 4, RTC_FORMAT_FLOAT2,
                               pSource->m_pVertexExtras, knExtraPairOffset, nExtraStride, nVertices);

    if (nKind == knClosestPoint)
        rtcSetGeometryPointQueryFunction(pGeometry, &RayCastClosestPointCallback);
    else if (nKind == knCollectInRadius)
        rtcSetGeometryPointQueryFunction(pGeometry, &RayCastCollectCallback);

    m_nKind.store(nKind, std::memory_order_relaxed);
    rtcCommitGeometry(pGeometry);
    rtcCommitScene(m_pScene);
    // The scene keeps the geometry alive; holding it too would only delay its release.
    rtcReleaseGeometry(pGeometry);
    m_pGeometry = nullptr;
    m_uiFlags.fetch_or(kuiCommitted, std::memory_order_relaxed);
}

void CRayCast::Release()
{
    if ((m_uiFlags.load(std::memory_order_acquire) & kuiCreated) == 0)
        return;

#pragma omp critical(RayCastScenes)
    {
        if ((m_uiFlags.load(std::memory_order_relaxed) & kuiCreated) != 0)
        {
            if (m_pGeometry != nullptr)
                rtcReleaseGeometry(m_pGeometry);
            m_pGeometry = nullptr;
            ReleaseRayTracingScene(m_pScene);
            m_pScene = nullptr;
            m_pSource = nullptr;
            m_uiFlags.store(0, std::memory_order_release);
        }
    }
}

bool CRayCast::IsCreated() const
{
    return (m_uiFlags.load(std::memory_order_acquire) & kuiCreated) != 0;
}

bool CRayCast::IsCommitted() const
{
    return (m_uiFlags.load(std::memory_order_acquire) & kuiCommitted) != 0;
}

bool CRayCast::IsReady() const
{
    const std::uint8_t uiReady = kuiCreated | kuiCommitted;
    return (m_uiFlags.load(std::memory_order_acquire) & uiReady) == uiReady;
}

bool CRayCast::Intersect(const SVector3& vOrigin, const SVector3& vDirection, SRayHit& sHit, float fFar) const
{
    if (!IsReady())
        return false;
    RTCRayHit sRayHit;
    if (!CastRay(m_pScene, vOrigin, vDirection, fFar, sRayHit))
        return false;
    FillHit(vOrigin, vDirection, sRayHit, sHit);
    return true;
}

bool CRayCast::IntersectInterpolated(const SVector3& vOrigin, const SVector3& vDirection, SRayHit& sHit,
                                     SMeshVertex& sVertex, SMeshVertexExtra* pExtra, float fFar) const
{
    if (!IsReady())
        return false;
    RTCRayHit sRayHit;
    if (!CastRay(m_pScene, vOrigin, vDirection, fFar, sRayHit))
        return false;
    FillHit(vOrigin, vDirection, sRayHit, sHit);

    // The scene holds the only handle of the geometry; looking it up takes no lock.
    RTCGeometry pGeometry = rtcGetGeometry(m_pScene, sRayHit.hit.geomID);
    const unsigned int uiTriangle = sRayHit.hit.primID;
    const float fU = sRayHit.hit.u;
    const float fV = sRayHit.hit.v;
    sVertex.m_vecPosition = sHit.m_vPoint;
    rtcInterpolate0(pGeometry, uiTriangle, fU, fV, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 0, &sVertex.m_vecNormal.x, 3);
    rtcInterpolate0(pGeometry, uiTriangle, fU, fV, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 1, &sVertex.m_vecBinormal.x, 3);
    rtcInterpolate0(pGeometry, uiTriangle, fU, fV, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 2, &sVertex.m_vecTangent.x, 3);
    rtcInterpolate0(pGeometry, uiTriangle, fU, fV, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 3, sVertex.m_afTexCoords, 2);
    if (pExtra != nullptr)
        rtcInterpolate0(pGeometry, uiTriangle, fU, fV, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 4, pExtra->m_afValues7, 2);
    return true;
}

bool CRayCast::ClosestPoint(const SVector3& vPoint, SVector3& vClosest, int& nFirstIndex, float fRadius) const
{
    if (!IsCreated())
        return false;
    // An empty scene was never committed and holds nothing to find; a collecting callback would
    // take this query's record for its own.
    if (!IsCommitted() || m_nKind.load(std::memory_order_relaxed) == knCollectInRadius)
        return false;

    SRayCastPointQuery sRecord;
    sRecord.m_pSource = m_pSource;
    RunPointQuery(m_pScene, vPoint, fRadius, &sRecord);

    if (sRecord.m_nTriangle == -1 || sRecord.m_nGeometryId == -1)
        return false;
    vClosest = sRecord.m_vClosestPoint;
    nFirstIndex = 3 * sRecord.m_nTriangle;
    return true;
}

bool CRayCast::CollectInRadius(const SVector3& vCentre, float fRadius, std::vector<std::uint32_t>& aList) const
{
    if (!IsCreated())
        return false;
    if (!IsCommitted())
        return true;
    // The closest-point callback would take this query's record for its own.
    if (m_nKind.load(std::memory_order_relaxed) == knClosestPoint)
        return false;

    SRayCastCollectQuery sRecord;
    sRecord.m_pSource = m_pSource;
    sRecord.m_vCentre = vCentre;
    sRecord.m_fRadius = fRadius;
    sRecord.m_pList = &aList;
    RunPointQuery(m_pScene, vCentre, fRadius, &sRecord);
    return true;
}
