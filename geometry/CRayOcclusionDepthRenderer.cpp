#include "geometry/CRayOcclusionDepthRenderer.h"

#include "assets/CAssets.h"
#include "assets/STextureStreamRequest.h"
#include "assets/TextureStreamLoading.h"
#include "framework/RayTracingScenes.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "geometry/CAmbientOcclusion.h"
#include "mesh/CTreeBuffer.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

namespace
{

// The depth pass's classes: leaves, facing leaves and fronds are cut out by their texture's alpha;
// zone discs and outlines are never drawn; class 2 only helps editing.
bool IsCutOutClass(int nClass)
{
    return nClass >= 6 && nClass <= 10;
}

bool IsDrawnClass(int nClass)
{
    return nClass != 2 && nClass != 16 && nClass != 17;
}

constexpr int knBatchedLeafClass = 8;
constexpr int knSecondLeafClass = 10;
// A 24-bit depth buffer: what it stores, and the smallest step the polygon offset's units take.
constexpr double kdDepthSteps = 16777215.0;
constexpr float kfDepthUnit = 1.0f / 16777216.0f;
// Surfaces cast behind the first hit of a pixel, at most, while a shifted one could still win.
constexpr int knMaxLayers = 16;

} // namespace

// The records the renderer's scene holds: named, since the scene is a member type of the renderer.
namespace RayOcclusionScene
{

// The alpha of a colour texture's mip chain, level 0 first, bottom row first.
struct SAlphaTexture
{
    struct SLevel
    {
        int m_nWidth = 0;
        int m_nHeight = 0;
        std::vector<std::uint8_t> m_aAlpha;
    };
    std::vector<SLevel> m_aLevels;

    // Bilinear with wrapping, as the texture's linear filters sample.
    float Bilinear(const SLevel& level, float u, float v) const
    {
        const float x = u * float(level.m_nWidth) - 0.5f;
        const float y = v * float(level.m_nHeight) - 0.5f;
        const float fx = std::floor(x);
        const float fy = std::floor(y);
        const float ax = x - fx;
        const float ay = y - fy;
        const auto wrap = [](long n, int nSize) { return int(((n % nSize) + nSize) % nSize); };
        const int x0 = wrap(long(fx), level.m_nWidth);
        const int x1 = wrap(long(fx) + 1, level.m_nWidth);
        const int y0 = wrap(long(fy), level.m_nHeight);
        const int y1 = wrap(long(fy) + 1, level.m_nHeight);
        const auto at = [&level](int px, int py) {
            return float(level.m_aAlpha[std::size_t(py) * std::size_t(level.m_nWidth) + std::size_t(px)]) / 255.0f;
        };
        const float fBottom = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * ax;
        const float fTop = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * ax;
        return fBottom + (fTop - fBottom) * ay;
    }

    // Trilinear at the level of detail lambda (log2 of texels per pixel); magnified below 0.
    float Sample(float u, float v, float fLambda) const
    {
        if (m_aLevels.empty())
            return 1.0f;
        if (!(fLambda > 0.0f))
            return Bilinear(m_aLevels.front(), u, v);
        const float fLast = float(m_aLevels.size() - 1);
        const float d = std::min(fLambda, fLast);
        const int n0 = int(std::floor(d));
        const int n1 = std::min(n0 + 1, int(m_aLevels.size()) - 1);
        const float f = d - float(n0);
        const float a0 = Bilinear(m_aLevels[std::size_t(n0)], u, v);
        if (f <= 0.0f || n1 == n0)
            return a0;
        return a0 + (Bilinear(m_aLevels[std::size_t(n1)], u, v) - a0) * f;
    }
};

// One batch of triangles as the scene holds it: copies, since the tree window draws frames
// between the steps of a computation, and a batch refilled meanwhile would move its arrays.
struct SRayGeometry
{
    // Positions as drawn, three floats a vertex and one more that the ray tracer's loads reach.
    std::vector<float> m_afOwnPositions;
    std::vector<std::uint32_t> m_auOwnIndices;
    std::size_t m_uTriangles = 0;
    std::size_t m_uVertices = 0;
    // Texture coordinates, two a vertex, for the cut-outs.
    std::vector<float> m_afTexCoords;
    // What the cast reads: the arrays above (UseOwnArrays), or a skin's own, every vertex a
    // stride of floats apart.
    const float* m_pPositions = nullptr;
    const std::uint32_t* m_pIndices = nullptr;
    const float* m_pTexCoords = nullptr;
    std::size_t m_uPositionStride = 3;
    std::size_t m_uTexCoordStride = 2;
    bool m_bBorrowed = false;
    const SAlphaTexture* m_pAlpha = nullptr;
    // The library material whose alpha cuts the batch out, until its texture is loaded; -1 none.
    int m_nCutOutMaterial = -1;
    float m_fOpacity = 1.0f;
    bool m_bCull = false;
    bool m_bOffset = false;

    SVector3 Position(std::uint32_t uVertex) const
    {
        const float* p = m_pPositions + m_uPositionStride * std::size_t(uVertex);
        return SVector3(p[0], p[1], p[2]);
    }
    const float* TexCoord(std::uint32_t uVertex) const { return m_pTexCoords + m_uTexCoordStride * std::size_t(uVertex); }

    void UseOwnArrays()
    {
        m_pPositions = m_afOwnPositions.data();
        m_pIndices = m_auOwnIndices.data();
        m_pTexCoords = m_afTexCoords.data();
        m_uPositionStride = 3;
        m_uTexCoordStride = 2;
    }
};

} // namespace RayOcclusionScene

namespace
{

using RayOcclusionScene::SAlphaTexture;
using RayOcclusionScene::SRayGeometry;

// A ray's view, handed to the cut-out filter.
struct SRayContext
{
    RTCIntersectContext m_base;
    const SOcclusionView* m_pView = nullptr;
    int m_nTile = 0;
};

// A triangle of the geometry in the view's window coordinates: x and y in tile pixels, z depth.
void WindowTriangle(const SRayGeometry& geometry, std::uint32_t uTriangle, const SOcclusionView& view, int nTile,
                    SVector3 avWindow[3])
{
    const std::uint32_t* pIndex = geometry.m_pIndices + 3 * std::size_t(uTriangle);
    for (int c = 0; c < 3; ++c)
    {
        const SVector3 vClip = view.m_matViewProjection.TransformPoint(geometry.Position(pIndex[c]));
        avWindow[c] = SVector3((vClip.x * 0.5f + 0.5f) * float(nTile), (vClip.y * 0.5f + 0.5f) * float(nTile),
                               vClip.z * 0.5f + 0.5f);
    }
}

// Whether the graphics card would keep the fragment: one-sided materials show their front (counter-
// clockwise in the window) only, cut-outs where their alpha reaches one half.
bool KeepsFragment(const SRayGeometry& geometry, std::uint32_t uTriangle, float u, float v, const SOcclusionView& view,
                   int nTile)
{
    SVector3 w[3];
    WindowTriangle(geometry, uTriangle, view, nTile, w);
    const float ax = w[1].x - w[0].x, ay = w[1].y - w[0].y;
    const float bx = w[2].x - w[0].x, by = w[2].y - w[0].y;
    const float fArea = ax * by - ay * bx;
    // Edge-on triangles have no fragments.
    if (fArea == 0.0f)
        return false;
    if (geometry.m_bCull && fArea < 0.0f)
        return false;
    if (geometry.m_pAlpha == nullptr)
        return true;
    const std::uint32_t* pIndex = geometry.m_pIndices + 3 * std::size_t(uTriangle);
    const float* t0 = geometry.TexCoord(pIndex[0]);
    const float* t1 = geometry.TexCoord(pIndex[1]);
    const float* t2 = geometry.TexCoord(pIndex[2]);
    const float s = 1.0f - u - v;
    const float fU = s * t0[0] + u * t1[0] + v * t2[0];
    const float fV = s * t0[1] + u * t1[1] + v * t2[1];
    // The texture's footprint of one pixel, constant over a triangle in an orthographic view.
    const SAlphaTexture::SLevel& base = geometry.m_pAlpha->m_aLevels.front();
    const float du1 = (t1[0] - t0[0]) * float(base.m_nWidth), du2 = (t2[0] - t0[0]) * float(base.m_nWidth);
    const float dv1 = (t1[1] - t0[1]) * float(base.m_nHeight), dv2 = (t2[1] - t0[1]) * float(base.m_nHeight);
    const float dudx = (du1 * by - du2 * ay) / fArea, dudy = (du2 * ax - du1 * bx) / fArea;
    const float dvdx = (dv1 * by - dv2 * ay) / fArea, dvdy = (dv2 * ax - dv1 * bx) / fArea;
    const float fRho = std::max(std::sqrt(dudx * dudx + dvdx * dvdx), std::sqrt(dudy * dudy + dvdy * dvdy));
    const float fLambda = fRho > 0.0f ? std::log2(fRho) : 0.0f;
    return geometry.m_pAlpha->Sample(fU, fV, fLambda) * geometry.m_fOpacity >= 0.5f;
}

void CutOutFilter(const RTCFilterFunctionNArguments* pArgs)
{
    const SRayGeometry& geometry = *static_cast<const SRayGeometry*>(pArgs->geometryUserPtr);
    const SRayContext& context = *reinterpret_cast<const SRayContext*>(pArgs->context);
    for (unsigned i = 0; i < pArgs->N; ++i)
    {
        if (pArgs->valid[i] == 0)
            continue;
        const std::uint32_t uTriangle = RTCHitN_primID(pArgs->hit, pArgs->N, i);
        const float u = RTCHitN_u(pArgs->hit, pArgs->N, i);
        const float v = RTCHitN_v(pArgs->hit, pArgs->N, i);
        if (!KeepsFragment(geometry, uTriangle, u, v, *context.m_pView, context.m_nTile))
            pArgs->valid[i] = 0;
    }
}

// The alpha of a material's colour texture as the viewport builds it; null for an opaque one.
std::unique_ptr<SAlphaTexture> LoadAlphaTexture(const CAssets::SMaterial& material)
{
    STextureStreamRequest request =
        CAssets::CombinedTextureRequest(material, 0, CAssets::SLOT_COLOR, CAssets::SLOT_OPACITY);
    LoadTextureRequest(request);
    std::unique_ptr<std::uint8_t[]> pPixels(request.Pixels);
    const int nWidth = request.OutputWidth >= 1.0f ? int(request.OutputWidth) : 0;
    const int nHeight = request.OutputHeight >= 1.0f ? int(request.OutputHeight) : 0;
    if (!pPixels || request.FailedA || request.FailedB || nWidth <= 0 || nHeight <= 0)
        return nullptr;
    auto pTexture = std::make_unique<SAlphaTexture>();
    std::size_t uOffset = 0;
    // The levels the upload makes: each while both sides exceed 8, halving.
    for (int w = nWidth, h = nHeight; w > 8 && h > 8; w /= 2, h /= 2)
    {
        SAlphaTexture::SLevel level;
        level.m_nWidth = w;
        level.m_nHeight = h;
        level.m_aAlpha.resize(std::size_t(w) * std::size_t(h));
        for (std::size_t p = 0; p < level.m_aAlpha.size(); ++p)
            level.m_aAlpha[p] = pPixels[uOffset + 4 * p + 3];
        uOffset += std::size_t(w) * std::size_t(h) * 4;
        pTexture->m_aLevels.push_back(std::move(level));
    }
    if (pTexture->m_aLevels.empty())
        return nullptr;
    return pTexture;
}

} // namespace

struct CRayOcclusionDepthRenderer::SScene
{
    RTCScene m_pScene = nullptr;
    // Stable addresses: the filters hold them. A hit names its geometry by its index here.
    std::vector<std::unique_ptr<SRayGeometry>> m_apGeometries;
    // By index in the library's materials.
    std::map<int, std::unique_ptr<SAlphaTexture>> m_mapTextures;

    ~SScene()
    {
        ReleaseRayTracingScene(m_pScene);
    }
};

namespace
{

// Triangles of a batch: its own, or its quads split along their first diagonal.
bool TriangleIndices(const CTreeBuffer& buffer, SRayGeometry& geometry)
{
    const std::vector<std::uint32_t>& auIndices = buffer.GetIndices();
    if (buffer.m_bLines || buffer.GetPrimitive() == CTreeBuffer::EPrimitive::Lines)
        return false;
    if (buffer.GetPrimitive() == CTreeBuffer::EPrimitive::Quads)
    {
        geometry.m_auOwnIndices.reserve(auIndices.size() / 4 * 6);
        for (std::size_t i = 0; i + 3 < auIndices.size(); i += 4)
            geometry.m_auOwnIndices.insert(geometry.m_auOwnIndices.end(),
                                           {auIndices[i], auIndices[i + 1], auIndices[i + 2], auIndices[i],
                                            auIndices[i + 2], auIndices[i + 3]});
    }
    else
    {
        geometry.m_auOwnIndices.assign(auIndices.begin(), auIndices.begin() + std::ptrdiff_t(auIndices.size() / 3 * 3));
    }
    geometry.m_uTriangles = geometry.m_auOwnIndices.size() / 3;
    return geometry.m_uTriangles > 0;
}

// The material's sides and opacity as the viewport binds it: without a library or for an unknown
// id the default material (white, both sides), for a material whose files failed the error one.
void ApplyMaterial(const CAssets* pAssets, int nMaterialId, bool bCutOut, SRayGeometry& geometry)
{
    const int nIndex = pAssets != nullptr ? pAssets->FindMaterialIndex(nMaterialId) : -1;
    if (nIndex < 0)
        return;
    const CAssets::SMaterial& material = pAssets->GetMaterials()[std::size_t(nIndex)];
    const bool bFailed = std::any_of(material.Maps.begin(), material.Maps.end(),
                                     [](const CAssets::STextureSlot& slot) { return slot.m_bLoadFailed; });
    const CAssets::SMaterial& drawn = bFailed ? pAssets->GetErrorMaterial() : material;
    geometry.m_bCull = !drawn.TwoSided;
    geometry.m_fOpacity = drawn.Maps[CAssets::SLOT_OPACITY].ColorX;
    if (bCutOut && !bFailed)
        geometry.m_nCutOutMaterial = nIndex;
}

// One batch as the depth pass draws it; a zone's positions ride on its anchor. Null for lines,
// an empty batch, a class the pass leaves out, or indices that leave the vertices.
std::unique_ptr<SRayGeometry> BatchGeometry(const CTreeBuffer& buffer, int nClass, int nMaterial, bool bOffset,
                                            const CAssets* pAssets)
{
    if (!buffer.HasGeometry() || !IsDrawnClass(nClass))
        return nullptr;
    auto pGeometry = std::make_unique<SRayGeometry>();
    if (!TriangleIndices(buffer, *pGeometry))
        return nullptr;
    const std::vector<SMeshVertex>& aVertices = buffer.GetVertices();
    const std::vector<std::uint32_t>& auIndices = pGeometry->m_auOwnIndices;
    if (std::any_of(auIndices.begin(), auIndices.end(), [&aVertices](std::uint32_t u) { return u >= aVertices.size(); }))
        return nullptr;
    pGeometry->m_uVertices = aVertices.size();
    pGeometry->m_afOwnPositions.resize(aVertices.size() * 3 + 1);
    const bool bZone = nClass == 15;
    for (std::size_t v = 0; v < aVertices.size(); ++v)
        for (int a = 0; a < 3; ++a)
            pGeometry->m_afOwnPositions[3 * v + std::size_t(a)] =
                aVertices[v].m_vecPosition[a] + (bZone ? aVertices[v].m_afAnchor[a] : 0.0f);
    ApplyMaterial(pAssets, nMaterial, IsCutOutClass(nClass), *pGeometry);
    if (pGeometry->m_nCutOutMaterial >= 0)
    {
        pGeometry->m_afTexCoords.resize(aVertices.size() * 2);
        for (std::size_t v = 0; v < aVertices.size(); ++v)
            std::copy_n(aVertices[v].m_afTexCoords, 2, &pGeometry->m_afTexCoords[2 * v]);
    }
    pGeometry->m_bOffset = bOffset;
    return pGeometry;
}

// The batch a buffer would be after copying these skins in turn, as BatchGeometry reads it: the
// buffer's primitive is the first taken skin's, a skin it refuses adds nothing, and positions are
// the ones the copy hands out.
std::unique_ptr<SRayGeometry> SkinsGeometry(const std::vector<const SSkinMesh*>& apSkins, int nClass, int nMaterial,
                                            bool bOffset, const CAssets* pAssets, bool bBorrow)
{
    // Lines are of a class the pass leaves out.
    if (!IsDrawnClass(nClass))
        return nullptr;
    struct STaken
    {
        const SSkinMesh* m_pMesh;
        bool m_bUseQuads;
    };
    std::vector<STaken> aTaken;
    aTaken.reserve(apSkins.size());
    bool bChosen = false;
    bool bQuads = false;
    std::uint64_t uVertices = 0;
    std::uint64_t uIndices = 0;
    constexpr std::uint64_t kuMax = std::numeric_limits<std::uint32_t>::max();
    for (const SSkinMesh* pMesh : apSkins)
    {
        const SSkinMesh& mesh = *pMesh;
        const bool bMeshQuads = mesh.m_pQuadIndices != nullptr && mesh.m_uiNumQuadIndices > 0;
        const bool bMeshTriangles = mesh.m_pIndices != nullptr && mesh.m_uiNumIndices > 0;
        if (mesh.m_uiNumVertices == 0 || (!bMeshQuads && !bMeshTriangles) || mesh.m_pVertices == nullptr)
            continue;
        const bool bBufferQuads = bChosen ? bQuads : bMeshQuads;
        const bool bUseQuads = bBufferQuads ? bMeshQuads : !bMeshTriangles;
        const std::uint32_t* pSource = bUseQuads ? mesh.m_pQuadIndices : mesh.m_pIndices;
        const std::uint32_t uCount = bUseQuads ? mesh.m_uiNumQuadIndices : mesh.m_uiNumIndices;
        const std::uint32_t uCorners = bUseQuads ? 4 : 3;
        if (uCount % uCorners != 0 ||
            std::any_of(pSource, pSource + uCount, [&mesh](std::uint32_t u) { return u >= mesh.m_uiNumVertices; }))
            continue;
        const std::uint64_t uPrimitives = uCount / uCorners;
        const std::uint64_t uAdded = bBufferQuads && !bUseQuads   ? uPrimitives * 4
                                     : !bBufferQuads && bUseQuads ? uPrimitives * 6
                                                                  : uCount;
        if (uVertices + mesh.m_uiNumVertices > kuMax || uIndices + uAdded > kuMax)
            continue;
        bChosen = true;
        bQuads = bBufferQuads;
        aTaken.push_back({pMesh, bUseQuads});
        uVertices += mesh.m_uiNumVertices;
        uIndices += uAdded;
    }
    if (uVertices == 0 || uIndices == 0)
        return nullptr;
    auto pGeometry = std::make_unique<SRayGeometry>();
    const bool bZone = nClass == 15;
    // One skin of triangles whose positions are cast as they are: its own arrays serve.
    if (bBorrow && aTaken.size() == 1 && !bQuads && !aTaken[0].m_bUseQuads && !bZone && !aTaken[0].m_pMesh->m_bExportRelative)
    {
        const SSkinMesh& mesh = *aTaken[0].m_pMesh;
        constexpr std::size_t kuVertexFloats = sizeof(SMeshVertex) / sizeof(float);
        pGeometry->m_bBorrowed = true;
        pGeometry->m_pPositions = &mesh.m_pVertices[0].m_vecPosition.x;
        pGeometry->m_uPositionStride = kuVertexFloats;
        pGeometry->m_pTexCoords = mesh.m_pVertices[0].m_afTexCoords;
        pGeometry->m_uTexCoordStride = kuVertexFloats;
        pGeometry->m_pIndices = mesh.m_pIndices;
        pGeometry->m_uVertices = mesh.m_uiNumVertices;
        pGeometry->m_uTriangles = mesh.m_uiNumIndices / 3;
        ApplyMaterial(pAssets, nMaterial, IsCutOutClass(nClass), *pGeometry);
        pGeometry->m_bOffset = bOffset;
        return pGeometry;
    }
    std::vector<std::uint32_t>& auIndices = pGeometry->m_auOwnIndices;
    auIndices.reserve(bQuads ? std::size_t(uIndices) / 4 * 6 : std::size_t(uIndices));
    pGeometry->m_uVertices = std::size_t(uVertices);
    pGeometry->m_afOwnPositions.resize(std::size_t(uVertices) * 3 + 1);
    ApplyMaterial(pAssets, nMaterial, IsCutOutClass(nClass), *pGeometry);
    const bool bTexCoords = pGeometry->m_nCutOutMaterial >= 0;
    if (bTexCoords)
        pGeometry->m_afTexCoords.resize(std::size_t(uVertices) * 2);
    std::uint32_t uBase = 0;
    for (const STaken& taken : aTaken)
    {
        const SSkinMesh& mesh = *taken.m_pMesh;
        const std::uint32_t* pSource = taken.m_bUseQuads ? mesh.m_pQuadIndices : mesh.m_pIndices;
        const std::uint32_t uCount = taken.m_bUseQuads ? mesh.m_uiNumQuadIndices : mesh.m_uiNumIndices;
        if (taken.m_bUseQuads)
        {
            // A quad, split along its first diagonal.
            for (std::uint32_t i = 0; i < uCount; i += 4)
                auIndices.insert(auIndices.end(), {uBase + pSource[i], uBase + pSource[i + 1], uBase + pSource[i + 2],
                                                   uBase + pSource[i], uBase + pSource[i + 2], uBase + pSource[i + 3]});
        }
        else if (bQuads)
        {
            // A triangle in a batch of quads is a quad with its last corner doubled.
            for (std::uint32_t i = 0; i < uCount; i += 3)
                auIndices.insert(auIndices.end(), {uBase + pSource[i], uBase + pSource[i + 1], uBase + pSource[i + 2],
                                                   uBase + pSource[i], uBase + pSource[i + 2], uBase + pSource[i + 2]});
        }
        else
        {
            for (std::uint32_t i = 0; i < uCount; ++i)
                auIndices.push_back(uBase + pSource[i]);
        }
        float* pPosition = &pGeometry->m_afOwnPositions[3 * std::size_t(uBase)];
        for (std::uint32_t v = 0; v < mesh.m_uiNumVertices; ++v)
        {
            const SMeshVertex& vertex = mesh.m_pVertices[v];
            // As SSkinMesh::ExportVertices hands the vertex out.
            const SVector3 vPosition = mesh.m_bExportRelative ? vertex.m_vecPosition - mesh.m_vAnchor : vertex.m_vecPosition;
            for (int a = 0; a < 3; ++a)
                pPosition[3 * v + std::uint32_t(a)] =
                    vPosition[a] + (bZone ? (mesh.m_bVertexPivots ? vertex.m_afAnchor[a] : mesh.m_vAnchor[a]) : 0.0f);
            if (bTexCoords)
                std::copy_n(vertex.m_afTexCoords, 2, &pGeometry->m_afTexCoords[2 * (std::size_t(uBase) + v)]);
        }
        uBase += mesh.m_uiNumVertices;
    }
    pGeometry->m_uTriangles = auIndices.size() / 3;
    pGeometry->m_bOffset = bOffset;
    return pGeometry;
}

// A geometry force's first level placed in the tree, both sides, with the offset its fill draws with.
std::unique_ptr<SRayGeometry> ForceGeometry(CForceObject& force)
{
    SMatrix4x4 matWorld;
    const SSkinMesh* pMesh = force.GetModelMesh(matWorld);
    if (pMesh == nullptr || pMesh->m_pVertices == nullptr || pMesh->m_pIndices == nullptr)
        return nullptr;
    auto pGeometry = std::make_unique<SRayGeometry>();
    pGeometry->m_afOwnPositions.resize(std::size_t(pMesh->m_uiNumVertices) * 3 + 1);
    for (std::uint32_t v = 0; v < pMesh->m_uiNumVertices; ++v)
    {
        const SVector3 p = matWorld.TransformPoint(pMesh->m_pVertices[v].m_vecPosition);
        std::copy_n(&p.x, 3, &pGeometry->m_afOwnPositions[3 * std::size_t(v)]);
    }
    // The fill skips corners that leave the vertices; here the whole triangle goes.
    const std::uint32_t* pIndices = pMesh->m_pIndices;
    for (std::uint32_t i = 0; i + 2 < pMesh->m_uiNumIndices; i += 3)
        if (std::max({pIndices[i], pIndices[i + 1], pIndices[i + 2]}) < pMesh->m_uiNumVertices)
            pGeometry->m_auOwnIndices.insert(pGeometry->m_auOwnIndices.end(),
                                             {pIndices[i], pIndices[i + 1], pIndices[i + 2]});
    pGeometry->m_uTriangles = pGeometry->m_auOwnIndices.size() / 3;
    pGeometry->m_uVertices = pMesh->m_uiNumVertices;
    pGeometry->m_bOffset = true;
    if (pGeometry->m_uTriangles == 0)
        return nullptr;
    return pGeometry;
}

void AttachGeometry(RTCDevice pDevice, RTCScene pScene, SRayGeometry& geometry, unsigned uIndex)
{
    if (!geometry.m_bBorrowed)
        geometry.UseOwnArrays();
    RTCGeometry pGeometry = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, geometry.m_pPositions, 0,
                               geometry.m_uPositionStride * sizeof(float), geometry.m_uVertices);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, geometry.m_pIndices, 0,
                               3 * sizeof(std::uint32_t), geometry.m_uTriangles);
    if (geometry.m_bCull || geometry.m_pAlpha != nullptr)
        rtcSetGeometryIntersectFilterFunction(pGeometry, CutOutFilter);
    rtcSetGeometryUserData(pGeometry, &geometry);
    rtcCommitGeometry(pGeometry);
    rtcAttachGeometryByID(pScene, pGeometry, uIndex);
    rtcReleaseGeometry(pGeometry);
}

} // namespace

CRayOcclusionDepthRenderer::CRayOcclusionDepthRenderer(CTreeModel& model) : m_model(model)
{
}

CRayOcclusionDepthRenderer::~CRayOcclusionDepthRenderer()
{
    DropBuilds();
}

void CRayOcclusionDepthRenderer::DropBuilds()
{
    if (m_build.valid())
        m_aDroppedBuilds.push_back(std::move(m_build));
    for (std::future<std::unique_ptr<SScene>>& build : m_aDroppedBuilds)
        build.wait();
    m_aDroppedBuilds.clear();
}

bool CRayOcclusionDepthRenderer::PrepareViews(bool bRestart)
{
    // A build given up goes on beside the new one rather than holding the caller until it ends.
    m_aDroppedBuilds.erase(std::remove_if(m_aDroppedBuilds.begin(), m_aDroppedBuilds.end(),
                                          [](const std::future<std::unique_ptr<SScene>>& build) {
                                              return build.wait_for(std::chrono::seconds(0)) ==
                                                     std::future_status::ready;
                                          }),
                           m_aDroppedBuilds.end());
    if (bRestart && m_build.valid())
        m_aDroppedBuilds.push_back(std::move(m_build));
    if (m_build.valid())
    {
        if (m_build.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        m_pScene = m_build.get();
        m_bPrepared = true;
        return true;
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    RTCDevice pDevice = pApp != nullptr ? pApp->GetRayTracingDevice() : nullptr;
    // Drawing reports what is missing.
    if (pDevice == nullptr)
        return true;
    m_pScene.reset();
    m_bPrepared = false;
    m_uComputeCount = m_model.GetComputeCount();
    // The copies are made here: the caller may refill its batches as soon as this returns.
    rtcRetainDevice(pDevice);
    m_build = std::async(std::launch::async, [pDevice, pScene = CopyScene()]() mutable {
        std::unique_ptr<SScene> pBuilt = CommitScene(pDevice, std::move(pScene));
        rtcReleaseDevice(pDevice);
        return pBuilt;
    });
    return false;
}

void CRayOcclusionDepthRenderer::AttachTo(CTreeModel& model)
{
    model.SetAmbientOcclusion(
        std::make_unique<CAmbientOcclusion>(model, std::make_unique<CRayOcclusionDepthRenderer>(model)));
}

std::unique_ptr<CRayOcclusionDepthRenderer::SScene> CRayOcclusionDepthRenderer::BuildScene(RTCDevice pDevice) const
{
    // Built and cast in one go, and let go before the model computes again (see RenderOcclusionDepth).
    return CommitScene(pDevice, CopyScene(true));
}

std::unique_ptr<CRayOcclusionDepthRenderer::SScene> CRayOcclusionDepthRenderer::CopyScene(bool bBorrowSkins) const
{
    // A headless run's rows wait for a draw: the skins they would copy are read instead, so the
    // rows of every level are never filled for the cast alone.
    bool bDeferred = false;
    for (CGenerator* pGenerator : m_model.GetComputeOrder())
        bDeferred = bDeferred || (pGenerator != nullptr && pGenerator->AreRenderRowsDeferred());
    if (!bDeferred)
        m_model.RefreshPendingRenderRows();
    auto pScene = std::make_unique<SScene>();
    std::vector<std::unique_ptr<SRayGeometry>>& apGeometries = pScene->m_apGeometries;
    const CAssets* pAssets = m_model.GetAssets();
    const int nRow = std::max(m_model.GetPreviewLod(), 0);
    // The batches in drawing order first; their copies are independent and made side by side.
    struct SBatch
    {
        const CTreeBuffer* m_pBuffer;
        std::vector<const SSkinMesh*> m_apSkins;
        int m_nClass;
        int m_nMaterial;
        bool m_bOffset;
    };
    std::vector<SBatch> aBatches;
    std::vector<CGenerator::SDrawnSkins> aSkins;
    for (CGenerator* pGenerator : m_model.GetComputeOrder())
    {
        if (pGenerator == nullptr || pGenerator->IsHiddenOrIsolated())
            continue;
        // The batched leaves: one leaf class, drawn with the polygon offset of batches.
        int nLeafClass = knBatchedLeafClass;
        if (pGenerator->GetBatchNode() != nullptr)
        {
            if (!bDeferred)
                pGenerator->RefreshBatchBuffers();
            ZelProperty* pGroup = pGenerator->FindProperty(u"Wind:Group");
            nLeafClass = pGroup != nullptr && pGroup->GetInt() == 1 ? knSecondLeafClass : knBatchedLeafClass;
        }
        if (bDeferred)
        {
            aSkins.clear();
            pGenerator->GatherDrawnSkins(nRow, aSkins);
            for (CGenerator::SDrawnSkins& batch : aSkins)
                aBatches.push_back({nullptr, std::move(batch.m_apSkins), batch.m_bBatched ? nLeafClass : batch.m_nClass,
                                    batch.m_nMaterial, batch.m_bBatched});
            continue;
        }
        pGenerator->ForEachDrawnBuffer(nRow, [&](CTreeBuffer* pBuffer, bool bBatched, std::int32_t nClass,
                                                 std::int32_t nMaterial) {
            if (pBuffer != nullptr)
                aBatches.push_back({pBuffer, {}, bBatched ? nLeafClass : nClass, nMaterial, bBatched});
        });
    }
    std::vector<std::unique_ptr<SRayGeometry>> apBatches(aBatches.size());
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < int(aBatches.size()); ++i)
    {
        const SBatch& batch = aBatches[std::size_t(i)];
        apBatches[std::size_t(i)] =
            batch.m_pBuffer != nullptr
                ? BatchGeometry(*batch.m_pBuffer, batch.m_nClass, batch.m_nMaterial, batch.m_bOffset, pAssets)
                : SkinsGeometry(batch.m_apSkins, batch.m_nClass, batch.m_nMaterial, batch.m_bOffset, pAssets,
                                bBorrowSkins);
    }
    const auto add = [&apGeometries](std::unique_ptr<SRayGeometry> pGeometry) {
        if (pGeometry)
            apGeometries.push_back(std::move(pGeometry));
    };
    for (std::unique_ptr<SRayGeometry>& pGeometry : apBatches)
        add(std::move(pGeometry));
    // Geometry forces joined to the tree or standing beside it as occluders.
    for (CForceObject* pForce : m_model.GetForces())
        if (pForce != nullptr)
            add(ForceGeometry(*pForce));

    // Each cut-out texture once, all of them at the same time: decoding is most of the build.
    std::vector<int> anMaterials;
    for (const std::unique_ptr<SRayGeometry>& pGeometry : apGeometries)
        if (pGeometry->m_nCutOutMaterial >= 0)
            anMaterials.push_back(pGeometry->m_nCutOutMaterial);
    std::sort(anMaterials.begin(), anMaterials.end());
    anMaterials.erase(std::unique(anMaterials.begin(), anMaterials.end()), anMaterials.end());
    std::vector<std::unique_ptr<SAlphaTexture>> apTextures(anMaterials.size());
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < int(anMaterials.size()); ++i)
        apTextures[std::size_t(i)] = LoadAlphaTexture(pAssets->GetMaterials()[std::size_t(anMaterials[std::size_t(i)])]);
    for (std::size_t i = 0; i < anMaterials.size(); ++i)
        pScene->m_mapTextures[anMaterials[i]] = std::move(apTextures[i]);
    for (const std::unique_ptr<SRayGeometry>& pGeometry : apGeometries)
        if (pGeometry->m_nCutOutMaterial >= 0)
            pGeometry->m_pAlpha = pScene->m_mapTextures[pGeometry->m_nCutOutMaterial].get();
    return pScene;
}

std::unique_ptr<CRayOcclusionDepthRenderer::SScene> CRayOcclusionDepthRenderer::CommitScene(
    RTCDevice pDevice, std::unique_ptr<SScene> pScene)
{
    const std::vector<std::unique_ptr<SRayGeometry>>& apGeometries = pScene->m_apGeometries;
    pScene->m_pScene = rtcNewScene(pDevice);
    if (pScene->m_pScene == nullptr)
        return nullptr;
    rtcSetSceneBuildQuality(pScene->m_pScene, RTC_BUILD_QUALITY_MEDIUM);
    for (std::size_t i = 0; i < apGeometries.size(); ++i)
        AttachGeometry(pDevice, pScene->m_pScene, *apGeometries[i], unsigned(i));
    rtcCommitScene(pScene->m_pScene);
    return pScene;
}

bool CRayOcclusionDepthRenderer::RenderOcclusionDepth(const std::vector<SOcclusionView>& aViews, int nFirst,
                                                      int nCount, int nSize, int nTile, std::vector<float>& afDepth)
{
    const int nPerRow = nTile > 0 ? nSize / nTile : 0;
    const int nEnd = std::min({nFirst + nCount, int(aViews.size()), nPerRow * nPerRow});
    if (nSize <= 0 || nTile <= 0 || nFirst < 0 || nFirst >= nEnd ||
        afDepth.size() != std::size_t(nSize) * std::size_t(nSize))
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    RTCDevice pDevice = pApp != nullptr ? pApp->GetRayTracingDevice() : nullptr;
    if (pDevice == nullptr)
        return false;
    // A build readied for someone else's views is not this call's.
    if (m_build.valid())
        m_aDroppedBuilds.push_back(std::move(m_build));
    // A new computation, or the tree computed again between its steps, casts against a new scene;
    // one readied for this computation is new.
    if ((nFirst == 0 && !m_bPrepared) || m_model.GetComputeCount() != m_uComputeCount)
        m_pScene.reset();
    m_bPrepared = false;
    if (!m_pScene)
    {
        m_uComputeCount = m_model.GetComputeCount();
        m_pScene = BuildScene(pDevice);
        if (!m_pScene)
            return false;
    }

    const SScene& scene = *m_pScene;
    const int nRows = (nEnd - nFirst) * nTile;
#pragma omp parallel for schedule(dynamic, 4)
    for (int r = 0; r < nRows; ++r)
    {
        const int v = nFirst + r / nTile;
        const int y = r % nTile;
        const SOcclusionView& view = aViews[std::size_t(v)];
        // Window depth 0 to 1 is the ray's parameter from the near to the far plane.
        SMatrix4x4 matInverse = view.m_matViewProjection;
        matInverse.Invert();
        const int x0 = v % nPerRow * nTile;
        const int y0 = v / nPerRow * nTile;
        SRayContext context;
        rtcInitIntersectContext(&context.m_base);
        context.m_pView = &view;
        context.m_nTile = nTile;
        const float fY = (float(y) + 0.5f) / float(nTile) * 2.0f - 1.0f;
        float* pOut = afDepth.data() + std::size_t(y0 + y) * std::size_t(nSize) + std::size_t(x0);
        for (int x = 0; x < nTile; ++x)
        {
            const float fX = (float(x) + 0.5f) / float(nTile) * 2.0f - 1.0f;
            const SVector3 vNear = matInverse.TransformPoint(SVector3(fX, fY, -1.0f));
            const SVector3 vFar = matInverse.TransformPoint(SVector3(fX, fY, 1.0f));
            const SVector3 vDirection = vFar - vNear;
            // The depth test keeps the least offset depth: a steep card just in front of a flatter
            // one may lose to it, so surfaces behind the first are cast while they could still win.
            float fDepth = 1.0f;
            float fFrom = 0.0f;
            for (int nLayer = 0; nLayer < knMaxLayers && fFrom < fDepth; ++nLayer)
            {
                RTCRayHit hit;
                hit.ray.org_x = vNear.x;
                hit.ray.org_y = vNear.y;
                hit.ray.org_z = vNear.z;
                hit.ray.dir_x = vDirection.x;
                hit.ray.dir_y = vDirection.y;
                hit.ray.dir_z = vDirection.z;
                hit.ray.tnear = fFrom;
                hit.ray.tfar = fDepth;
                hit.ray.time = 0.0f;
                hit.ray.mask = ~0u;
                hit.ray.id = 0;
                hit.ray.flags = 0;
                hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                hit.hit.primID = RTC_INVALID_GEOMETRY_ID;
                hit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
                rtcIntersect1(scene.m_pScene, &context.m_base, &hit);
                if (hit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
                    break;
                const float t = hit.ray.tfar;
                const SRayGeometry& geometry = *scene.m_apGeometries[hit.hit.geomID];
                if (!geometry.m_bOffset)
                {
                    // Nothing behind an unshifted surface can come before it.
                    fDepth = t;
                    break;
                }
                // glPolygonOffset(1, 2): the triangle's steepest depth slope per pixel and two steps.
                SVector3 w[3];
                WindowTriangle(geometry, hit.hit.primID, view, nTile, w);
                const SVector3 vNormal = (w[1] - w[0]).Cross(w[2] - w[0]);
                float fSlope = 0.0f;
                if (vNormal.z != 0.0f)
                    fSlope = std::max(std::fabs(vNormal.x / vNormal.z), std::fabs(vNormal.y / vNormal.z));
                fDepth = std::min(fDepth, t + fSlope + 2.0f * kfDepthUnit);
                fFrom = std::nextafter(t, 2.0f);
            }
            fDepth = std::clamp(fDepth, 0.0f, 1.0f);
            pOut[x] = float(std::nearbyint(double(fDepth) * kdDepthSteps) / kdDepthSteps);
        }
    }
    // The last view of a computation lets the scene go; its arrays may change before the next.
    if (nEnd >= int(aViews.size()))
        m_pScene.reset();
    return true;
}

bool CRayOcclusionDepthRenderer::RenderOcclusionDepthPart(const std::vector<SOcclusionView>& aViews, int nView,
                                                          int nPart, int nParts, int nSize, int nTile,
                                                          std::vector<float>& afDepth)
{
    const int nPerRow = nTile > 0 ? nSize / nTile : 0;
    if (nParts < 1 || nPart < 0 || nPart >= nParts || nView < 0 || nView >= int(aViews.size()) || nPerRow <= 0 ||
        nView >= nPerRow * nPerRow || afDepth.size() != std::size_t(nSize) * std::size_t(nSize))
        return false;
    if (nPart > 0)
        return true;
    // The tile as it was, so that the cast only ever lowers it.
    const int x0 = nView % nPerRow * nTile;
    const int y0 = nView / nPerRow * nTile;
    std::vector<float> afBefore(std::size_t(nTile) * std::size_t(nTile));
    for (int y = 0; y < nTile; ++y)
        std::copy_n(afDepth.begin() + std::ptrdiff_t(std::size_t(y0 + y) * std::size_t(nSize) + std::size_t(x0)), nTile,
                    afBefore.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(nTile)));
    if (!RenderOcclusionDepth(aViews, nView, 1, nSize, nTile, afDepth))
        return false;
    for (int y = 0; y < nTile; ++y)
        for (int x = 0; x < nTile; ++x)
        {
            float& fDepth = afDepth[std::size_t(y0 + y) * std::size_t(nSize) + std::size_t(x0 + x)];
            fDepth = std::min(fDepth, afBefore[std::size_t(y) * std::size_t(nTile) + std::size_t(x)]);
        }
    return true;
}
