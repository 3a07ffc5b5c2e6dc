/*
 * Keeps the Embree scenes that a Geometry force is queried against. The force scene is the top
 * level: it takes a mesh asset as an instance of a separate mesh scene, and the parts of source
 * generators as triangles attached directly. UpdateMeshMatrices settles the mesh and the matrices
 * and must run before RefreshScenes, which builds or moves the instance; source parts are added
 * afterwards. Vertex and index arrays stay with their owners, so geometry has to be removed before
 * those arrays move or die.
 */
#include "scene/forces/CForceObject.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/RayTracingScenes.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "scene/forces/IForceHost.h"
#include "scene/SClosestPointQuery.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstddef>
#include <cstring>

namespace
{
RTCDevice ForceSceneDevice()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetRayTracingDevice() : nullptr;
}

RTCScene NewForceScene(RTCDevice pDevice)
{
    RTCScene pScene = rtcNewScene(pDevice);
    if (pScene != nullptr)
    {
        rtcSetSceneBuildQuality(pScene, RTC_BUILD_QUALITY_HIGH);
        rtcSetSceneFlags(pScene, RTCSceneFlags(RTC_SCENE_FLAG_DYNAMIC | RTC_SCENE_FLAG_ROBUST));
    }
    return pScene;
}

// Embree calls this for triangles its point query reaches. True tells it that the radius was
// changed, so the traversal can drop everything farther than the new closest point; false leaves
// the search as wide as before.
bool ForceClosestPointCallback(RTCPointQueryFunctionArguments* pArgs)
{
    auto* pQuery = static_cast<SClosestPointQuery*>(pArgs->userPtr);
    if (pQuery == nullptr || pQuery->m_pForce == nullptr)
        return false;
    const RTCPointQueryContext* pContext = pArgs->context;
    const float* pWorldToInstance = nullptr;
    const float* pInstanceToWorld = nullptr;
    if (pContext != nullptr && pContext->instStackSize > 0)
    {
        // The last stack entry is the innermost instance. Triangles attached straight to the force
        // scene have an empty stack, and both matrices stay null for them.
        pWorldToInstance = pContext->world2inst[pContext->instStackSize - 1];
        pInstanceToWorld = pContext->inst2world[pContext->instStackSize - 1];
    }
    float fRadius = pArgs->query->radius;
    if (!pQuery->m_pForce->ClosestPointOnTriangle(*pQuery, pArgs->primID, pArgs->geomID, pWorldToInstance,
                                                  pInstanceToWorld, pArgs->similarityScale, fRadius))
        return false;
    pArgs->query->radius = fRadius;
    return true;
}

// One triangle geometry over a vertex array of any record size; the arrays are shared, not copied.
RTCGeometry NewSharedTriangles(RTCDevice pDevice, const void* pVertices, std::size_t nStride, std::size_t nVertices,
                               const std::uint32_t* pIndices, std::size_t nTriangles, std::size_t nNormalOffset,
                               std::size_t nBinormalOffset, std::size_t nTangentOffset)
{
    RTCGeometry pGeometry = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
    const auto* pBytes = static_cast<const char*>(pVertices);
    // Byte offset 0 means that the position must be the first member of the vertex record.
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, pBytes, 0, nStride, nVertices);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, pIndices, 0,
                               3 * sizeof(std::uint32_t), nTriangles);
    rtcSetGeometryVertexAttributeCount(pGeometry, 3);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 0, RTC_FORMAT_FLOAT3, pBytes,
                               nNormalOffset, nStride, nVertices);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 1, RTC_FORMAT_FLOAT3, pBytes,
                               nBinormalOffset, nStride, nVertices);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 2, RTC_FORMAT_FLOAT3, pBytes,
                               nTangentOffset, nStride, nVertices);
    rtcSetGeometryPointQueryFunction(pGeometry, &ForceClosestPointCallback);
    rtcCommitGeometry(pGeometry);
    return pGeometry;
}
} // namespace

// Clears m_bScenesStale, so the caller has to go on to RefreshScenes, as ResolveContainerForces
// does. m_pMesh ends up null for mesh 0 and without a host or asset library.
void CForceObject::UpdateMeshMatrices()
{
    m_pMesh = nullptr;
    const std::int32_t nMesh = m_pMeshProperty->GetInt();
    CAssets* pAssets = m_pHost != nullptr ? m_pHost->GetAssets() : nullptr;
    if (nMesh != 0 && pAssets != nullptr)
        m_pMesh = pAssets->GetMesh(nMesh);
    if (m_pMesh != nullptr)
        m_pMesh->BuildPickingMesh(0);
    GetMatrix(m_matWorld);
    m_matInverseWorld = m_matWorld;
    m_matInverseWorld.Invert();
    const SVector3 vecScale = GetScale();
    m_bUniformScale = vecScale.x == vecScale.y && vecScale.y == vecScale.z;
    m_bScenesStale = false;
}

void CForceObject::RefreshScenes()
{
    RTCDevice pDevice = ForceSceneDevice();
    if (pDevice == nullptr)
        return;
    if (m_pForceScene == nullptr)
        m_pForceScene = NewForceScene(pDevice);
    if (m_nSource != knSourceMeshAsset)
    {
        m_uMeshGeometryId = knInvalidGeometryId;
    }
    else
    {
        // A moved force marks its scenes stale but not its mesh: the mesh scene is then kept and
        // only the instance is placed anew. A null mesh goes through BuildMeshScene as well, which
        // removes what an earlier mesh left behind.
        if (m_bMeshStale || m_pMesh == nullptr)
        {
            BuildMeshScene(m_pMesh);
            m_bMeshStale = false;
        }
        UpdateMeshInstance();
    }
    m_bAllSourcesAdded = true;
    rtcCommitScene(m_pForceScene);
}

void CForceObject::BuildMeshScene(SMeshInfo* pMesh)
{
    m_uMeshGeometryId = knInvalidGeometryId;
    if (m_pMeshInstance != nullptr)
    {
        // The force scene holds its own reference to the instance, so releasing ours without
        // detaching would leave the old mesh in the queries.
        if (m_pForceScene != nullptr)
            rtcDetachGeometry(m_pForceScene, m_uMeshInstanceId);
        rtcReleaseGeometry(m_pMeshInstance);
        m_pMeshInstance = nullptr;
    }
    ReleaseRayTracingScene(m_pMeshScene);
    m_pMeshScene = nullptr;
    RTCDevice pDevice = ForceSceneDevice();
    if (pMesh == nullptr || m_nSource != knSourceMeshAsset || pDevice == nullptr || m_pForceScene == nullptr)
        return;
    m_pMeshScene = NewForceScene(pDevice);
    if (pMesh->m_vLods.empty())
        return;
    // The level's arrays are shared: the asset library must keep them in place while the scene
    // lives. Any change of the library rebuilds the force's scenes first.
    const CAssets::SMeshLod& level = pMesh->m_vLods[0];
    if (level.Vertices.empty() || level.Indices.size() < 3)
        return;
    RTCGeometry pGeometry = NewSharedTriangles(
        pDevice, level.Vertices.data(), sizeof(SMeshLodVertex), level.Vertices.size(),
        reinterpret_cast<const std::uint32_t*>(level.Indices.data()), level.Indices.size() / 3,
        offsetof(SMeshLodVertex, Normal), offsetof(SMeshLodVertex, Binormal), offsetof(SMeshLodVertex, Tangent));
    m_uMeshGeometryId = rtcAttachGeometry(m_pMeshScene, pGeometry);
    // Attaching took a reference, so the mesh scene now keeps the geometry alive alone. The
    // instance below is not released here, because UpdateMeshInstance needs the handle to set its
    // transform.
    rtcReleaseGeometry(pGeometry);
    rtcCommitScene(m_pMeshScene);

    m_pMeshInstance = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_INSTANCE);
    rtcSetGeometryInstancedScene(m_pMeshInstance, m_pMeshScene);
    rtcSetGeometryTimeStepCount(m_pMeshInstance, 1);
    rtcCommitGeometry(m_pMeshInstance);
    m_uMeshInstanceId = rtcAttachGeometry(m_pForceScene, m_pMeshInstance);
}

void CForceObject::UpdateMeshInstance()
{
    if (m_pMeshInstance == nullptr || m_pMesh == nullptr || m_pMesh->m_vLods.empty())
        return;
    const float fScale = m_pMesh->Scale * m_pMesh->m_vLods[0].OrigScale;
    // Row vectors: the scale acts first, then the world matrix.
    SMatrix4x4 matTransform = m_matWorld;
    // Only the three axis rows are scaled, not the translation. With a scale of 2, identity axes
    // and a force at x = 10, the mesh point x = 1 lands at 12; scaling the whole matrix would give
    // 22.
    for (int nRow = 0; nRow < 3; ++nRow)
        matTransform.SetAxis(nRow, m_matWorld.GetAxis(nRow) * fScale);
    std::memcpy(m_afMeshTransform, matTransform.m_afData, sizeof(m_afMeshTransform));
    // World bounds of the placed mesh: the corners of its normalised box.
    const std::array<float, 6>& afExtents = m_pMesh->m_vLods[0].Extents;
    for (int i = 0; i < 3; ++i)
    {
        m_fBounds[i] = FLT_MAX;
        m_fBounds[i + 3] = -FLT_MAX;
    }
    // A box whose minimum x lies above its maximum x counts as empty and leaves the bounds
    // inverted, so that they contain no point.
    if (afExtents[0] <= afExtents[3])
    {
        // Bits 0, 1 and 2 of the corner number choose maximum over minimum in x, y and z: corner 5
        // takes the maxima of x and z and the minimum of y. All eight are needed because a
        // rotation can make any of them the outermost.
        for (int nCorner = 0; nCorner < 8; ++nCorner)
        {
            const SVector3 vecCorner(afExtents[(nCorner & 1) != 0 ? 3 : 0], afExtents[(nCorner & 2) != 0 ? 4 : 1],
                                     afExtents[(nCorner & 4) != 0 ? 5 : 2]);
            const SVector3 vecWorld = matTransform.TransformPoint(vecCorner);
            for (int i = 0; i < 3; ++i)
            {
                m_fBounds[i] = std::min(m_fBounds[i], vecWorld[i]);
                m_fBounds[i + 3] = std::max(m_fBounds[i + 3], vecWorld[i]);
            }
        }
    }

    SMatrix3x3 matNormal;
    const SAxisAngle rotation = GetRotation();
    matNormal.RotateAxis(rotation);
    const SVector3 vecScale = GetScale();
    for (int nRow = 0; nRow < 3; ++nRow)
    {
        for (int nColumn = 0; nColumn < 3; ++nColumn)
            matNormal(nRow, nColumn) *= vecScale[nColumn];
    }
    std::memcpy(m_afNormalMatrix, matNormal.m_afData, sizeof(m_afNormalMatrix));

    m_sMeshInstanceData.m_pScene = m_pMeshScene;
    m_sMeshInstanceData.m_pNormalMatrix = m_afNormalMatrix;
    // Embree stores just the pointer, so m_sMeshInstanceData and the normal matrix it points to
    // must stay in place as long as the instance is used.
    rtcSetGeometryUserData(m_pMeshInstance, &m_sMeshInstanceData);
    // No transpose is needed: the rows of a row-vector matrix, laid out one after another, are the
    // columns Embree reads.
    rtcSetGeometryTransform(m_pMeshInstance, 0, RTC_FORMAT_FLOAT4X4_COLUMN_MAJOR, m_afMeshTransform);
    rtcCommitGeometry(m_pMeshInstance);
}

// Leaves both stale flags set, so the next preparation of a Geometry force builds its scenes anew.
// Source geometry goes first, while the force scene is still there to detach it from.
void CForceObject::ReleaseScenes()
{
    m_bScenesStale = true;
    RemoveSourceGeometry();
    if (m_pMeshInstance != nullptr)
    {
        rtcReleaseGeometry(m_pMeshInstance);
        m_pMeshInstance = nullptr;
    }
    ReleaseRayTracingScene(m_pMeshScene);
    m_pMeshScene = nullptr;
    ReleaseRayTracingScene(m_pForceScene);
    m_pForceScene = nullptr;
    m_uMeshGeometryId = knInvalidGeometryId;
    m_bMeshStale = true;
}

void CForceObject::RemoveSourceGeometry()
{
    for (auto& [uId, entry] : m_mapSourceGeometry)
    {
        if (m_pForceScene != nullptr)
            rtcDetachGeometry(m_pForceScene, uId);
        rtcReleaseGeometry(entry.m_pGeometry);
    }
    const bool bHad = !m_mapSourceGeometry.empty();
    m_mapSourceGeometry.clear();
    if (bHad && m_pForceScene != nullptr)
        rtcCommitScene(m_pForceScene);
}

// Callers must have checked m_pForceScene and must commit it after the last part; one commit
// serves the whole batch. The map entry ties the geometry id to its node, generator and part, and
// keeps the creation reference that RemoveSourceGeometry gives back.
void CForceObject::AddSourcePart(const SForceSourcePart& part)
{
    const SSkinMesh* pPart = part.m_pPart;
    RTCDevice pDevice = ForceSceneDevice();
    if (pPart == nullptr || pDevice == nullptr || pPart->m_uiNumVertices == 0 || pPart->m_uiNumIndices < 3 ||
        pPart->m_pVertices == nullptr || pPart->m_pIndices == nullptr)
        return;
    // Shared with the node: the node's arrays must stay put until the next preparation removes it.
    RTCGeometry pGeometry = NewSharedTriangles(
        pDevice, pPart->m_pVertices, sizeof(SMeshVertex), pPart->m_uiNumVertices, pPart->m_pIndices,
        pPart->m_uiNumIndices / 3, offsetof(SMeshVertex, m_vecNormal), offsetof(SMeshVertex, m_vecBinormal),
        offsetof(SMeshVertex, m_vecTangent));
    const std::uint32_t uId = rtcAttachGeometry(m_pForceScene, pGeometry);
    m_mapSourceGeometry[uId] = SSourceGeometry{part.m_pNode, part.m_pGenerator, part.m_pPart, pGeometry};
}

void CForceObject::AddSourceGenerator(CGenerator* pGenerator)
{
    if (m_nType != knTypeGeometry || m_nSource != knSourceGenerators || m_pForceScene == nullptr ||
        m_setSources.empty() || m_setSources.count(pGenerator) == 0 || m_pHost == nullptr)
        return;
    const size_t nBefore = m_mapSourceGeometry.size();
    std::vector<SForceSourcePart> aParts;
    m_pHost->AppendGeneratorParts(pGenerator, aParts);
    for (const SForceSourcePart& part : aParts)
        AddSourcePart(part);
    rtcCommitScene(m_pForceScene);
    // A generator without usable parts still counts as added, otherwise the set of sources would
    // never be complete. With sources A and B, m_bAllSourcesAdded stays false after A and turns
    // true after B.
    m_setAdded.insert(pGenerator);
    m_bAllSourcesAdded = m_setAdded == m_setSources;
    if (m_mapSourceGeometry.size() > nBefore)
        m_pHost->QueueForceUpdate(this, false);
    m_bIndicatorStale = true;
}

void CForceObject::AddSourceNode(CNode* pNode)
{
    if (m_nType != knTypeGeometry || m_nSource != knSourceGenerators || m_pForceScene == nullptr ||
        m_setSources.empty() || m_pHost == nullptr || pNode == nullptr)
        return;
    std::vector<SForceSourcePart> aParts;
    m_pHost->AppendNodeParts(pNode, aParts);
    // The generator is read from the first part, which presumes that all parts of a node share
    // one. Further down m_setAdded is left alone: a single node does not prove that its generator
    // is complete.
    if (aParts.empty() || m_setSources.count(aParts.front().m_pGenerator) == 0)
        return;
    const size_t nBefore = m_mapSourceGeometry.size();
    for (const SForceSourcePart& part : aParts)
        AddSourcePart(part);
    rtcCommitScene(m_pForceScene);
    if (m_mapSourceGeometry.size() > nBefore)
        m_pHost->QueueForceUpdate(this, false);
}
