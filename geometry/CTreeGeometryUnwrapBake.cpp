#include "geometry/CTreeGeometry.h"

#include "framework/ImageFileLoading.h"
#include "framework/SFloatBitsHash.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "geometry/ForEachChartTriangle.h"
#include "geometry/RunEachAtOnce.h"
#include "geometry/textures/EdgeStreaking.h"
#include "geometry/textures/IUnwrapBakeRenderer.h"
#include "geometry/textures/IUnwrapSettings.h"
#include "geometry/textures/SFloatImage.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"

#include <QFileInfo>
#include <QString>

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_set>

namespace
{

constexpr int c_nBakeChannels = 12;
constexpr int c_nBakeOpacityPass = 1;
constexpr int c_nBakeNormalPass = 2;

// The source pair and part each channel reads, as texture packing pairs the slots.
struct SBakePassSource
{
    int m_nPair;
    bool m_bAlpha;
};
constexpr SBakePassSource c_aBakePassSources[c_nBakeChannels] = {
    {0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true},
    {3, false}, {3, true}, {4, true},  {5, true}, {4, false}, {5, false}};
constexpr int c_anBakePairSlots[6][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {10, 8}, {11, 9}};

bool BakeCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}

std::uint32_t PackedBakePixel(const std::uint8_t* p)
{
    return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | std::uint32_t(p[0]);
}

// Every pixel has the colour of the first; the canvas's alpha is not part of a bake.
bool IsUniformBakeColor(const std::vector<std::uint8_t>& aPixels)
{
    if (aPixels.size() < 4)
        return false;
    const std::uint32_t uFirst = PackedBakePixel(aPixels.data());
    const std::int64_t nPixels = std::int64_t(aPixels.size() / 4);
    bool bUniform = true;
#pragma omp parallel for schedule(static) reduction(&& : bUniform) if (nPixels >= 65536)
    for (std::int64_t i = 0; i < nPixels; ++i)
        bUniform = bUniform && PackedBakePixel(&aPixels[std::size_t(i) * 4]) == uFirst;
    return bUniform;
}

// A channel that came out as one neutral colour everywhere needs no file; afColor receives it.
bool IsNeutralUniformBake(const std::vector<std::uint8_t>& aPixels, int nPass, std::array<float, 3>& afColor)
{
    if (nPass == c_nBakeOpacityPass || !IsUniformBakeColor(aPixels))
        return false;
    const std::uint32_t uFirst = PackedBakePixel(aPixels.data());
    std::uint32_t uNeutral = 0;
    switch (nPass)
    {
    case 2: uNeutral = 0x8080FF; break;
    case 3: uNeutral = 0x404040; break;
    case 4: uNeutral = 0xBFBFBF; break;
    default: uNeutral = aPixels[0] + aPixels[1] + aPixels[2] < 383 ? 0x000000 : 0xFFFFFF; break;
    }
    if (std::llabs(std::int64_t(uFirst) - std::int64_t(uNeutral)) >= 3)
        return false;
    afColor = {float(aPixels[2]) / 255.0f, float(aPixels[1]) / 255.0f, float(aPixels[0]) / 255.0f};
    return true;
}

// The canvas's colours as a bitmap of 24 bits, or of 32 with opaque alpha as an image file of 24
// bits reads back; null when the canvas is short.
FIBITMAP* MakeBakedBitmap(const std::vector<std::uint8_t>& aPixels, int nWidth, int nHeight, int nBpp)
{
    if (aPixels.size() < std::size_t(nWidth) * std::size_t(nHeight) * 4)
        return nullptr;
    FIBITMAP* pImage = FreeImage_Allocate(nWidth, nHeight, nBpp);
    if (pImage == nullptr)
        return nullptr;
    const int nBytes = nBpp / 8;
    // Rows by the bitmap's own pitch, so any size works; both run bottom row first.
    for (int y = 0; y < nHeight; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pImage, y);
        const std::uint8_t* pSource = &aPixels[std::size_t(y) * std::size_t(nWidth) * 4];
        for (int x = 0; x < nWidth; ++x)
        {
            std::memcpy(pLine + x * nBytes, pSource + x * 4, 3);
            if (nBytes == 4)
                pLine[x * 4 + 3] = 0xFF;
        }
    }
    return pImage;
}

// Written in the format the file name asks for; TIFF when it names none.
bool WriteBakedImage(const std::string& strPath, const std::vector<std::uint8_t>& aPixels, int nWidth, int nHeight)
{
    FIBITMAP* pImage = MakeBakedBitmap(aPixels, nWidth, nHeight, 24);
    if (pImage == nullptr)
        return false;
    FREE_IMAGE_FORMAT eFormat = FREE_IMAGE_FORMAT(ImageFormatFromFileName(strPath));
    if (eFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(eFormat))
        eFormat = FIF_TIFF;
    // OpenEXR takes float pixels only.
    if (eFormat == FIF_EXR)
    {
        FIBITMAP* pFloat = FreeImage_ConvertToRGBF(pImage);
        FreeImage_Unload(pImage);
        if (pFloat == nullptr)
            return false;
        pImage = pFloat;
    }
    const int nFlags = eFormat == FIF_TIFF ? TIFF_NONE : eFormat == FIF_JPEG ? JPEG_QUALITYSUPERB : 0;
    const bool bSaved = SaveImageBitmapReplacing(pImage, eFormat, strPath, nFlags);
    FreeImage_Unload(pImage);
    return bSaved;
}

void RotateBakeUV(float fAngle, const float afIn[2], float afOut[2])
{
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    const float u = afIn[0];
    const float v = afIn[1];
    afOut[0] = c * u - s * v;
    afOut[1] = s * u + c * v;
}

// A point of the chart's turned texture space, relative to its bounds, on the canvas (or tile).
void PlaceBakePoint(const SUnwrapChart& c, bool bUdim, const float afP[2], float afOut[2])
{
    const float du = std::max(c.m_vUvMax[0] - c.m_vUvMin[0], 1e-6f);
    const float dv = std::max(c.m_vUvMax[1] - c.m_vUvMin[1], 1e-6f);
    if (bUdim)
    {
        afOut[0] = afP[0] / du;
        afOut[1] = afP[1] / dv;
        return;
    }
    const float sx = c.m_vAtlasExtent[0];
    const float sy = c.m_vAtlasExtent[1];
    const float a = (sx * afP[0] / du - sx / 2.0f) * c.m_vUserScale[0];
    const float b = (sy * afP[1] / dv - sy / 2.0f) * c.m_vUserScale[1];
    const float r = c.m_fUserRotation;
    afOut[0] = std::cos(r) * a - std::sin(r) * b + sx / 2.0f + c.m_vAtlasOffset[0] + c.m_vUserTranslate[0];
    afOut[1] = std::cos(r) * b + std::sin(r) * a + sy / 2.0f + c.m_vAtlasOffset[1] + c.m_vUserTranslate[1];
}

using SBakeTriangleHash = SFloatBitsHash<12>;

// One batch's blend mesh drawn over the chart in its blend material; a masked layer fades through
// the batch's top and bottom blend masks (built-in textures of the tree model).
struct SBakeBlendLayer
{
    int m_nMaterial = 0;
    bool m_bMasked = false;
    int m_nTopMask = -1;
    int m_nBottomMask = -1;
    std::vector<SUnwrapBakeVertex> m_aCorners;
};

void AddBakeQuad(std::vector<SUnwrapBakeVertex>& aCorners, const std::array<SUnwrapBakeVertex, 4>& q)
{
    for (int i : {0, 1, 2, 0, 2, 3})
        aCorners.push_back(q[std::size_t(i)]);
}

// The triangles a chart draws: a V-wrapping chart one full-height strip; others their bounds
// first when they fill them, then every batch's triangles, and its blend layers apart. In an
// object image of one object the vertices carry their own place in the image (extra values 0
// and 1); several objects share their texture space.
std::vector<SUnwrapBakeVertex> MakeChartBakeCorners(
    const SUnwrapChart& c, bool bUdim, bool bObjectImage, bool bMultiObject, std::vector<float>& aDepths,
    std::vector<SBakeBlendLayer>& aBlendLayers)
{
    std::vector<SUnwrapBakeVertex> aCorners;
    if (c.m_bWrapV && !bUdim)
    {
        const float x0 = c.m_vAtlasOffset[0] + c.m_vUserTranslate[0];
        const float x1 = x0 + c.m_vAtlasExtent[0] * c.m_vUserScale[0];
        std::array<SUnwrapBakeVertex, 4> q;
        q[0] = {{x0, 0.0f}, {c.m_vUvMin[0], 0.0f}};
        q[1] = {{x1, 0.0f}, {c.m_vUvMax[0], 0.0f}};
        q[2] = {{x1, 1.0f}, {c.m_vUvMax[0], 1.0f}};
        q[3] = {{x0, 1.0f}, {c.m_vUvMin[0], 1.0f}};
        AddBakeQuad(aCorners, q);
        aDepths.assign(aCorners.size(), 0.0f);
        return aCorners;
    }
    if (c.m_bFillBounds)
    {
        const float afBounds[4][2] = {{c.m_vUvMin[0], c.m_vUvMin[1]},
                                      {c.m_vUvMax[0], c.m_vUvMin[1]},
                                      {c.m_vUvMax[0], c.m_vUvMax[1]},
                                      {c.m_vUvMin[0], c.m_vUvMax[1]}};
        std::array<SUnwrapBakeVertex, 4> q;
        for (std::size_t i = 0; i < 4; ++i)
        {
            const float afP[2] = {afBounds[i][0] - c.m_vUvMin[0], afBounds[i][1] - c.m_vUvMin[1]};
            PlaceBakePoint(c, bUdim, afP, q[i].m_afPosition);
            RotateBakeUV(-c.m_fAngle, afBounds[i], q[i].m_afTexCoord);
        }
        AddBakeQuad(aCorners, q);
        aDepths.assign(aCorners.size(), 0.0f);
    }
    // Stacked batches repeat the same triangles of texture space (every leaf of a kind); each is
    // drawn once, since a copy would write the same pixels again.
    // A blend mesh fades in over its batch by its vertices' opacity (bBlendLayer).
    const auto appendBatch = [&](const SGeometryBatch* pBatch, bool bBlendLayer,
                                 std::unordered_set<std::array<float, 12>, SBakeTriangleHash>& setDrawn,
                                 std::vector<SUnwrapBakeVertex>& aOut, std::vector<float>* pDepths) {
        if (pBatch == nullptr)
            return;
        const auto placeTriangle = [&](const std::uint32_t* p, const float afChart[3][2]) {
            const SSkinMesh& mesh = *pBatch->m_pMesh;
            std::array<SUnwrapBakeVertex, 3> triangle;
            for (int k = 0; k < 3; ++k)
            {
                const float* afRaw = mesh.m_pVertices[p[k]].m_afTexCoords;
                float afP[2];
                RotateBakeUV(c.m_fAngle, afChart[k], afP);
                afP[0] -= c.m_vUvMin[0];
                afP[1] -= c.m_vUvMin[1];
                SUnwrapBakeVertex& corner = triangle[std::size_t(k)];
                PlaceBakePoint(c, bUdim, afP, corner.m_afPosition);
                if (bObjectImage && !bMultiObject && mesh.m_pVertexExtras != nullptr)
                {
                    corner.m_afPosition[0] = mesh.m_pVertexExtras[p[k]].m_afValues0[0];
                    corner.m_afPosition[1] = mesh.m_pVertexExtras[p[k]].m_afValues0[1];
                }
                else if (bObjectImage)
                {
                    corner.m_afPosition[0] = afRaw[0];
                    corner.m_afPosition[1] = afRaw[1];
                }
                corner.m_afTexCoord[0] = afRaw[0];
                corner.m_afTexCoord[1] = afRaw[1];
                corner.m_fOpacity = bBlendLayer ? std::clamp(mesh.m_pVertices[p[k]].m_afLodData[3], 0.0f, 1.0f) : 1.0f;
                // Blend meshes carry their mask coordinates in the first three attribute values.
                if (bBlendLayer)
                    std::copy_n(mesh.m_pVertices[p[k]].m_sAttributes.m_afValues, 3, corner.m_afMask);
            }
            std::array<float, 12> afKey;
            for (std::size_t k = 0; k < 3; ++k)
            {
                afKey[k * 4 + 0] = triangle[k].m_afPosition[0];
                afKey[k * 4 + 1] = triangle[k].m_afPosition[1];
                afKey[k * 4 + 2] = triangle[k].m_afTexCoord[0];
                afKey[k * 4 + 3] = triangle[k].m_afTexCoord[1];
            }
            if (!setDrawn.insert(afKey).second)
                return;
            aOut.insert(aOut.end(), triangle.begin(), triangle.end());
            for (int k = 0; pDepths != nullptr && k < 3; ++k)
                pDepths->push_back(mesh.m_pVertexExtras != nullptr ? mesh.m_pVertexExtras[p[k]].m_afValues7[2] : 0.0f);
        };
        ForEachChartTriangle(*pBatch, c.m_bUnwrapped, placeTriangle);
    };
    std::unordered_set<std::array<float, 12>, SBakeTriangleHash> setDrawn;
    for (const SGeometryBatch* pBatch : c.m_aBatches)
        appendBatch(pBatch, false, setDrawn, aCorners, &aDepths);
    // Unwrapped charts keep their batches' blend meshes: each a layer of its blend material, placed
    // as its batch is.
    for (const SGeometryBatch* pBatch : c.m_aBatches)
    {
        if (pBatch == nullptr || pBatch->m_pBlendMesh == nullptr)
            continue;
        SGeometryBatch blend = *pBatch;
        blend.m_pMesh = pBatch->m_pBlendMesh;
        blend.m_nFirstIndex = blend.m_nEndIndex = -1;
        std::unordered_set<std::array<float, 12>, SBakeTriangleHash> setBlendDrawn;
        std::vector<SUnwrapBakeVertex> aLayer;
        appendBatch(&blend, true, setBlendDrawn, aLayer, nullptr);
        if (!aLayer.empty())
            aBlendLayers.push_back({pBatch->m_nBlendMaterialId, pBatch->m_bBlendMask, pBatch->m_nBlendTexture0,
                                    pBatch->m_nBlendTexture1, std::move(aLayer)});
    }
    return aCorners;
}

// Every corner's depth as grey: read from a ramp of 256 greys at the texel of its value, which the
// card interpolates across the triangles as it would the value itself.
void DrawBakeDepths(IUnwrapBakeRenderer& renderer, const std::vector<std::vector<SUnwrapBakeVertex>>& aaCorners,
                    const std::vector<std::vector<float>>& aaDepths, int nWidth, int nHeight,
                    std::vector<std::uint8_t>& aPixels)
{
    // No material has this id.
    constexpr int c_nBakeDepthRamp = -2147483647;
    constexpr int c_nRampTexels = 256;
    SFloatImage ramp;
    ramp.m_nWidth = c_nRampTexels;
    ramp.m_nHeight = 1;
    for (int i = 0; i < c_nRampTexels; ++i)
        ramp.m_aData.insert(ramp.m_aData.end(), 3, float(i) / float(c_nRampTexels - 1));
    if (!renderer.SetBakeSources(c_nBakeDepthRamp, std::vector<const SFloatImage*>(6, &ramp)))
        return;
    const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    renderer.ClearBakeRect(nWidth, nHeight, afBlack);
    for (std::size_t i = 0; i < aaCorners.size(); ++i)
    {
        std::vector<SUnwrapBakeVertex> aCorners = aaCorners[i];
        for (std::size_t k = 0; k < aCorners.size() && k < aaDepths[i].size(); ++k)
        {
            const float fDepth = std::clamp(aaDepths[i][k], 0.0f, 1.0f);
            aCorners[k].m_afTexCoord[0] = (0.5f + fDepth * float(c_nRampTexels - 1)) / float(c_nRampTexels);
            aCorners[k].m_afTexCoord[1] = 0.5f;
        }
        renderer.DrawBakeTriangles(c_nBakeDepthRamp, 0, false, false, 0.0f, aCorners);
    }
    if (!renderer.ReadBakeRect(nWidth, nHeight, aPixels))
        aPixels.clear();
}

} // namespace

bool CTreeGeometry::RenderUnwrapped(bool bAtlas, const float afCanvas[2], const std::string& strFile, int nAtlas,
                                    bool bDisplacement)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    std::vector<std::pair<int, SUnwrapChart*>> aCharts;
    for (auto& [key, chart] : m_mapBakedMaterials)
        if (key.m_nAtlas == nAtlas)
            aCharts.emplace_back(key.m_nMaterialId, &chart);
    const QFileInfo file(QString::fromStdString(strFile));
    if (aCharts.empty())
        return false;
    if (m_pUnwrapBakeRenderer == nullptr)
    {
        WarnUnwrapNeedsOpenGL(strFile);
        return false;
    }
    const std::string strFolder = GetTemporaryFolder();
    if (m_bObjectImageMode || m_bAtlasMakerMode)
        m_strBakeBaseName = (file.path() + "/" + file.completeBaseName()).toStdString();
    else
        m_strBakeBaseName = (strFolder.empty() ? std::string() : strFolder + "/") + file.completeBaseName().toStdString();
    const std::string strObjectImageSuffix = file.suffix().toStdString();
    // The atlas maker's images take the format of its file; exports' stay TIFF.
    const std::string strBakeExtension = m_bAtlasMakerMode ? m_sOptions.GetTextureExtension() : std::string(".tif");
    const auto bakeName = [this, &strObjectImageSuffix, &strBakeExtension](int nPass, int nTile) {
        std::string strName = m_strBakeBaseName;
        // Object images name their channels as material files name their maps, in the caller's format.
        if (m_bObjectImageMode)
        {
            if (nPass >= c_nBakeChannels)
                strName += "_VertexDisplacement";
            else if (nPass >= 1)
                strName += std::string("_") + CAssets::GetTextureSlotName(nPass);
            return strName + "." + strObjectImageSuffix;
        }
        if (nPass >= c_nBakeChannels && nTile <= 0)
            strName += "_VertexDisplacement";
        else if (nPass >= 1)
            strName += "_" + std::to_string(nPass);
        if (nTile > 0)
            strName += "." + std::to_string(nTile);
        return strName + strBakeExtension;
    };

    int nWidth = 1;
    int nHeight = 1;
    if (bAtlas)
    {
        nWidth = std::max(1, int(afCanvas[0]));
        nHeight = std::max(1, int(afCanvas[1]));
    }
    else
    {
        // Tiles are drawn one at a time: the largest of them is canvas enough.
        for (const auto& [nMaterial, pChart] : aCharts)
        {
            nWidth = std::max(nWidth, int(pChart->m_vSize[0]));
            nHeight = std::max(nHeight, int(pChart->m_vSize[1]));
        }
    }
    IUnwrapBakeRenderer& renderer = *m_pUnwrapBakeRenderer;
    std::vector<std::vector<SUnwrapBakeVertex>> aaCorners(aCharts.size());
    std::vector<std::vector<float>> aaDepths(aCharts.size());
    std::vector<std::vector<SBakeBlendLayer>> aaBlendLayers(aCharts.size());
    // Every material's maps once, adjusted as the viewport shows them, never flipped for export.
    const SExportOptions sSaved = m_sOptions;
    m_sOptions.m_bFlipOpacity = false;
    m_sOptions.m_bFlipNormalG = false;
    // Read as sources, not as baked files.
    m_sOptions.m_bUnwrapUVs = false;
    m_sOptions.m_eAtlasInclude = 0;
    m_bPackingInSrgb = true;
    const auto restoreOptions = [&]() {
        m_bPackingInSrgb = false;
        m_sOptions = sSaved;
    };
    const std::vector<CTreeGeometry*> apTrees = m_apUnwrapTrees.empty() ? std::vector<CTreeGeometry*>{this}
                                                                        : m_apUnwrapTrees;
    // Materials are read a few ahead of the card, which takes them in order: each read waits
    // mostly on one large file. Only the upload needs the context.
    constexpr std::size_t c_uSourcesAhead = 3;
    const bool bIncludeVariations = sSaved.m_bIncludeVariations;
    const auto loadSource = [this, bIncludeVariations](const CAssets::SMaterial* pMaterial) {
        return LoadBakeMaterialPairs(pMaterial, bIncludeVariations);
    };
    std::deque<std::future<std::array<SFloatImage, 6>>> aLoads;
    // The first chart's material, the first to reach the card, is read and every chart works out
    // its corners on a thread of its own while the driver makes the canvas.
    aLoads.push_back(std::async(std::launch::async, loadSource, FindUnwrapMaterial(aCharts[0].first, apTrees)));
    std::future<void> corners = std::async(std::launch::async, [&]() {
        RunEachAtOnce(int(aCharts.size()), [&](int i) {
            aaCorners[std::size_t(i)] = MakeChartBakeCorners(*aCharts[std::size_t(i)].second, !bAtlas, m_bObjectImageMode,
                                                             m_bMultiObjectImage, aaDepths[std::size_t(i)],
                                                             aaBlendLayers[std::size_t(i)]);
        });
    });
    // The passes' first canvases are made and faulted in on a thread of their own as well: on the
    // drawing thread each would cost a pass's time.
    constexpr std::size_t c_uFirstCanvases = 3;
    std::future<std::vector<std::vector<std::uint8_t>>> firstCanvases;
    if (bAtlas)
        firstCanvases = std::async(std::launch::async, [uBytes = std::size_t(nWidth) * std::size_t(nHeight) * 4]() {
            std::vector<std::vector<std::uint8_t>> aCanvases;
            for (std::size_t i = 0; i < c_uFirstCanvases; ++i)
                aCanvases.emplace_back(uBytes);
            return aCanvases;
        });
    const bool bCanvas = renderer.BeginUnwrapBake(nWidth, nHeight);
    corners.get();
    if (!bCanvas)
    {
        aLoads.clear();
        restoreOptions();
        renderer.EndUnwrapBake();
        ZelSysApp::PrintMessage(pApp, "<warning>Unwrapped textures could not be drawn: no OpenGL canvas.\n");
        return false;
    }
    std::set<int> setLoaded;
    std::vector<std::pair<int, const CAssets::SMaterial*>> aSources;
    const auto addSource = [&](int nMaterial) {
        if (setLoaded.insert(nMaterial).second)
            aSources.emplace_back(nMaterial, FindUnwrapMaterial(nMaterial, apTrees));
    };
    for (std::size_t i = 0; i < aCharts.size(); ++i)
    {
        addSource(aCharts[i].first);
        for (const SBakeBlendLayer& layer : aaBlendLayers[i])
            addSource(layer.m_nMaterial);
    }
    for (std::size_t k = 0, uNext = 1; k < aSources.size(); ++k)
    {
        for (; uNext < aSources.size() && uNext < k + c_uSourcesAhead; ++uNext)
            aLoads.push_back(std::async(std::launch::async, loadSource, aSources[uNext].second));
        std::array<SFloatImage, 6> aPairs = aLoads.front().get();
        aLoads.pop_front();
        SetBakeMaterialConstants(aSources[k].first, aSources[k].second, aPairs, renderer);
    }
    restoreOptions();

    const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const auto drawPass = [&](std::size_t uChart, int nPass) {
        const SBakePassSource& source = c_aBakePassSources[nPass];
        const float fAngle = aCharts[uChart].second->m_fAngle;
        const bool bNormal = nPass == c_nBakeNormalPass;
        renderer.DrawBakeTriangles(aCharts[uChart].first, source.m_nPair, source.m_bAlpha, bNormal, fAngle,
                                   aaCorners[uChart]);
        for (const SBakeBlendLayer& layer : aaBlendLayers[uChart])
        {
            // A mask that is not installed binds white: the layer then fades by its opacity alone.
            const bool bMasked = layer.m_bMasked && m_pTreeModel != nullptr &&
                                 m_pTreeModel->BindBuiltinTexture(layer.m_nBottomMask, 0) &&
                                 m_pTreeModel->BindBuiltinTexture(layer.m_nTopMask, 1);
            renderer.SetBakeBlendMask(bMasked);
            renderer.DrawBakeTriangles(layer.m_nMaterial, source.m_nPair, source.m_bAlpha, bNormal, fAngle,
                                       layer.m_aCorners);
            renderer.SetBakeBlendMask(false);
        }
    };
    const auto reportProgress = [&]() {
        if (pApp != nullptr)
            pApp->ReportExportProgress(QStringLiteral("Rendering unwrapped textures"),
                                       float(m_nBakeProgressStep) / float(std::max(m_nBakeProgressTotal, 1)));
        ++m_nBakeProgressStep;
    };
    const bool bCallersFile = m_bObjectImageMode || m_bAtlasMakerMode;
    const auto recordImage = [&](const std::string& strPath, bool bSaved) {
        if (!bSaved)
        {
            ZelSysApp::PrintMessage(pApp, "<warning>The baked image [%s] could not be written.\n", strPath.c_str());
            return false;
        }
        // An object image's and the atlas maker's files are the caller's, never removed with the geometry.
        if (bCallersFile)
            return true;
        if (std::find(m_aTemporaryFiles.begin(), m_aTemporaryFiles.end(), strPath) == m_aTemporaryFiles.end())
            m_aTemporaryFiles.push_back(strPath);
        return true;
    };
    const auto writeImage = [&](const std::string& strPath, const std::vector<std::uint8_t>& aPixels, int w, int h) {
        return recordImage(strPath, (!strFolder.empty() || bCallersFile) && WriteBakedImage(strPath, aPixels, w, h));
    };

    bool bWritten = false;
    std::vector<std::int32_t> aNearest;
    // Opacity first: its coverage pads the other channels, so each is written as soon as it is read.
    std::array<int, c_nBakeChannels> anOrder;
    anOrder[0] = c_nBakeOpacityPass;
    for (int nPass = 0, k = 1; nPass < c_nBakeChannels; ++nPass)
        if (nPass != c_nBakeOpacityPass)
            anOrder[std::size_t(k++)] = nPass;
    std::vector<std::uint8_t> aOpacity;
    std::vector<std::uint8_t> aPixels;
    if (bAtlas)
    {
        // A channel is padded and written while the driver draws the next one; a few at most wait,
        // each holding its canvas, and all are recorded in pass order.
        constexpr std::size_t c_uPendingWrites = 3;
        // A game export's packing is the only reader of its temporary bakes: they are held for it.
        const bool bHold = m_sOptions.m_bGameExport && !bCallersFile;
        struct SPendingBake
        {
            std::string m_strPath;
            std::future<bool> m_done;
            SHeldBake m_held;
        };
        // A written canvas is read into again: a new one would be cleared and faulted in page by
        // page on the drawing thread. Two wait at most.
        constexpr std::size_t c_uSpareCanvases = 2;
        std::mutex spareMutex;
        std::vector<std::vector<std::uint8_t>> aSpareCanvases = firstCanvases.get();
        const auto takeSpareCanvas = [&](std::vector<std::uint8_t>& aImage) {
            const std::lock_guard lock(spareMutex);
            if (aImage.empty() && !aSpareCanvases.empty())
            {
                aImage = std::move(aSpareCanvases.back());
                aSpareCanvases.pop_back();
            }
        };
        std::deque<SPendingBake> aPending;
        const auto recordOldest = [&]() {
            SPendingBake& pending = aPending.front();
            const bool bSaved = pending.m_done.get();
            const bool bKept = bHold && bSaved;
            if (bKept)
                m_mapHeldBakes[pending.m_strPath] = std::move(pending.m_held);
            const bool bRecorded = bKept || recordImage(pending.m_strPath, bSaved);
            aPending.pop_front();
            return bRecorded;
        };
        // The padding table is worked out while the next channels are drawn; each write waits for
        // it, the opacity's too, whose canvas the table is read from.
        std::shared_future<void> nearestReady;
        const auto writeLater = [&](std::string strPath, std::vector<std::uint8_t>&& aImage, bool bStreak) {
            if (aPending.size() >= c_uPendingWrites)
                bWritten = recordOldest() || bWritten;
            const bool bFolder = !strFolder.empty() || bCallersFile;
            SPendingBake& pending = aPending.emplace_back();
            pending.m_strPath = strPath;
            pending.m_done = std::async(std::launch::async, [strPath, aImage = std::move(aImage), bStreak, bFolder, bHold,
                                                             nWidth, nHeight, &aNearest, nearestReady,
                                                             &held = pending.m_held, &spareMutex,
                                                             &aSpareCanvases]() mutable {
                const auto write = [&]() {
                    if (nearestReady.valid())
                        nearestReady.wait();
                    if (bStreak)
                        StreakImage(aImage.data(), nWidth, nHeight, aNearest);
                    if (!bFolder)
                        return false;
                    if (!bHold)
                        return WriteBakedImage(strPath, aImage, nWidth, nHeight);
                    held.m_nWidth = nWidth;
                    held.m_nHeight = nHeight;
                    // A canvas of one colour keeps one pixel of it.
                    const bool bOneColor = IsUniformBakeColor(aImage);
                    held.m_pBitmap.reset(MakeBakedBitmap(aImage, bOneColor ? 1 : nWidth, bOneColor ? 1 : nHeight, 32),
                                         FreeImage_Unload);
                    return held.m_pBitmap != nullptr;
                };
                const bool bDone = write();
                const std::lock_guard lock(spareMutex);
                if (aSpareCanvases.size() < c_uSpareCanvases)
                    aSpareCanvases.push_back(std::move(aImage));
                return bDone;
            });
        };
        // Without the coverage of the opacity pass nothing can be padded: nothing is written.
        bool bOpacity = false;
        for (int nPass : anOrder)
        {
            reportProgress();
            if (BakeCancelled())
                break;
            renderer.ClearBakeRect(nWidth, nHeight, afBlack);
            for (std::size_t i = 0; i < aCharts.size(); ++i)
                drawPass(i, nPass);
            std::vector<std::uint8_t>& aImage = nPass == c_nBakeOpacityPass ? aOpacity : aPixels;
            takeSpareCanvas(aImage);
            if (!renderer.ReadBakeRect(nWidth, nHeight, aImage))
                continue;
            // Padded here, not at the write: the empty parts of the canvas are black until the
            // charts' colours reach them, and the neutral test must see the image as written.
            const bool bStreak = bOpacity && nPass != c_nBakeOpacityPass;
            if (bStreak)
            {
                nearestReady.wait();
                StreakImage(aImage.data(), nWidth, nHeight, aNearest);
            }
            std::array<float, 3> afUniform;
            // An object image always has its colour map, which is the file asked for.
            const bool bKeepAlways = m_bObjectImageMode && nPass == 0;
            if (!bKeepAlways && IsNeutralUniformBake(aImage, nPass, afUniform))
            {
                m_mapUniformBakedColors[bakeName(nPass, 0)] = afUniform;
                continue;
            }
            if (nPass == c_nBakeOpacityPass)
            {
                bOpacity = true;
                // The canvas moves to its write below, which keeps its pixels until the table is done.
                nearestReady = std::async(std::launch::async, [pCoverage = aOpacity.data(), &aNearest, nWidth,
                                                               nHeight]() {
                                   ComputeNearestOpaqueTexels(pCoverage, nWidth, nHeight, aNearest);
                               }).share();
            }
            else if (!bOpacity)
                continue;
            writeLater(bakeName(nPass, 0), std::move(aImage), false);
            aImage.clear();
        }
        std::vector<std::uint8_t> aDisplacement;
        if (bDisplacement && !BakeCancelled())
            DrawBakeDepths(renderer, aaCorners, aaDepths, nWidth, nHeight, aDisplacement);
        renderer.EndUnwrapBake();
        if (bOpacity && !aDisplacement.empty())
            writeLater(bakeName(c_nBakeChannels, 0), std::move(aDisplacement), true);
        while (!aPending.empty())
            bWritten = recordOldest() || bWritten;
        return bWritten;
    }

    // UDIM: one tile per chart, opacity first so the other channels can be padded from it.
    for (std::size_t i = 0; i < aCharts.size(); ++i)
    {
        reportProgress();
        if (BakeCancelled())
            break;
        const SUnwrapChart& chart = *aCharts[i].second;
        const int w = std::clamp(int(chart.m_vSize[0]), 1, nWidth);
        const int h = std::clamp(int(chart.m_vSize[1]), 1, nHeight);
        for (int nPass : anOrder)
        {
            renderer.ClearBakeRect(w, h, afBlack);
            drawPass(i, nPass);
            std::vector<std::uint8_t>& aImage = nPass == c_nBakeOpacityPass ? aOpacity : aPixels;
            if (!renderer.ReadBakeRect(w, h, aImage))
                aImage.assign(std::size_t(w) * std::size_t(h) * 4, 0);
            if (nPass == c_nBakeOpacityPass)
                ComputeNearestOpaqueTexels(aOpacity.data(), w, h, aNearest);
            else
                StreakImage(aImage.data(), w, h, aNearest);
            bWritten = writeImage(bakeName(nPass, chart.m_nTile), aImage, w, h) || bWritten;
        }
        if (bDisplacement)
        {
            DrawBakeDepths(renderer, {aaCorners[i]}, {aaDepths[i]}, w, h, aPixels);
            if (!aPixels.empty())
            {
                StreakImage(aPixels.data(), w, h, aNearest);
                bWritten = writeImage(bakeName(c_nBakeChannels, chart.m_nTile), aPixels, w, h) || bWritten;
            }
        }
    }
    renderer.EndUnwrapBake();
    return bWritten;
}

std::array<SFloatImage, 6> CTreeGeometry::LoadBakeMaterialPairs(const CAssets::SMaterial* pMaterial,
                                                                bool bIncludeVariations) const
{
    std::array<SFloatImage, 6> aPairs;
    if (pMaterial == nullptr)
        return aPairs;
    CAssets::SMaterial source = *pMaterial;
    // Variation colours are baked in only when the export includes them.
    if (!bIncludeVariations)
        source.VariationAmount = 0.0f;
    // Each pair reads and adjusts only its own image.
    RunEachAtOnce(int(aPairs.size()), [&](int i) {
        LoadAdjustedChannelPair(source, c_anBakePairSlots[i][0], c_anBakePairSlots[i][1], true, aPairs[std::size_t(i)]);
    });
    return aPairs;
}

void CTreeGeometry::SetBakeMaterialConstants(int nMaterial, const CAssets::SMaterial* pMaterial,
                                            std::array<SFloatImage, 6>& aPairs, IUnwrapBakeRenderer& renderer)
{
    std::vector<const SFloatImage*> apPairs;
    for (const SFloatImage& pair : aPairs)
        apPairs.push_back(&pair);
    renderer.SetBakeSources(nMaterial, apPairs);
    aPairs = {};
    const int nBase = (nMaterial < 1 ? 0 : nMaterial) % 1000;
    const bool bTwoSided = nMaterial <= 0 || (pMaterial != nullptr && pMaterial->TwoSided);
    for (int k = 0; k < 4; ++k)
        m_mapAtlasedMaterials[nBase + 1000 * k] = bTwoSided;
}

std::map<int, bool> CTreeGeometry::PredictAtlasedMaterials(bool bUdim,
                                                           const std::map<int, std::array<float, 2>>& mapCanvases) const
{
    std::map<int, bool> mapAtlased = m_mapAtlasedMaterials;
    const auto mark = [&](int nMaterial) {
        // As SetBakeMaterialConstants marks it; a missing material is made with default contents.
        const auto it = m_mapMaterials.find(nMaterial);
        const bool bTwoSided =
            nMaterial <= 0 || (it != m_mapMaterials.end() ? it->second.TwoSided : CAssets::SMaterial().TwoSided);
        const int nBase = (nMaterial < 1 ? 0 : nMaterial) % 1000;
        for (int k = 0; k < 4; ++k)
            mapAtlased[nBase + 1000 * k] = bTwoSided;
    };
    // Atlas by atlas, as RenderUnwrapped hands the renderer each chart's material and its blend layers'.
    for (const auto& [strName, nAtlas] : m_mapAtlasIndices)
    {
        if (!bUdim && mapCanvases.count(nAtlas) == 0)
            continue;
        std::set<int> setLoaded;
        for (const auto& [key, chart] : m_mapBakedMaterials)
        {
            if (key.m_nAtlas != nAtlas)
                continue;
            if (setLoaded.insert(key.m_nMaterialId).second)
                mark(key.m_nMaterialId);
            for (const SGeometryBatch* pBatch : chart.m_aBatches)
                if (pBatch != nullptr && pBatch->m_pBlendMesh != nullptr &&
                    setLoaded.insert(pBatch->m_nBlendMaterialId).second)
                    mark(pBatch->m_nBlendMaterialId);
        }
    }
    return mapAtlased;
}

void CTreeGeometry::WarnUnwrapNeedsOpenGL(const std::string& strFile)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>Unwrapped textures need OpenGL: [%s] keeps its materials' own maps.\n",
                            QFileInfo(QString::fromStdString(strFile)).completeBaseName().toUtf8().constData());
}

void CTreeGeometry::RepointBakedMaterials(const std::vector<CTreeGeometry*>& apTrees, bool bUdim,
                                          const std::string& strOutputStem, bool bPointSlots)
{
    std::set<int> setBaked;
    std::map<int, int> mapTilesPerAtlas;
    for (const auto& [key, chart] : m_mapBakedMaterials)
    {
        setBaked.insert(key.m_nMaterialId);
        mapTilesPerAtlas[key.m_nAtlas] = std::max(mapTilesPerAtlas[key.m_nAtlas], chart.m_nTile - 1000);
    }
    const auto atlasOf = [this](int nId) {
        const auto itName = m_mapMaterialAtlasNames.find(nId);
        const std::string strAtlas = itName != m_mapMaterialAtlasNames.end() ? itName->second : std::string();
        const auto itAtlas = m_mapAtlasIndices.find(strAtlas);
        return std::make_pair(strAtlas, itAtlas != m_mapAtlasIndices.end() ? itAtlas->second : 0);
    };
    const auto bakedName = [this, bUdim](const std::string& strAtlas, int nSlot, int nTile) {
        std::string strName = m_strBakeBaseName;
        if (!strAtlas.empty())
            strName += MakeSafeFileStem(strAtlas);
        if (nSlot != 0)
        {
            strName += '_';
            strName += std::to_string(nSlot);
        }
        if (bUdim)
        {
            strName += '.';
            strName += nTile == -1 ? std::string("<UDIM>") : std::to_string(nTile);
        }
        strName += m_bAtlasMakerMode ? m_sOptions.GetTextureExtension() : std::string(".tif");
        return strName;
    };
    // Points one slot at its baked image: the file when every tile of it was written, the colour
    // of a uniform image that was not; a map that could not be written leaves the slot as it was,
    // never naming a missing file.
    const auto pointSlot = [&](CAssets::STextureSlot& slot, int nSlot, const std::string& strAtlas, int nAtlas) {
        const std::string strName = bakedName(strAtlas, nSlot, -1);
        bool bExists = !m_strBakeBaseName.empty();
        if (bUdim)
        {
            const int nTiles = mapTilesPerAtlas[nAtlas];
            bExists = bExists && nTiles > 0;
            for (int t = 0; t < nTiles && bExists; ++t)
                bExists = QFileInfo::exists(QString::fromStdString(bakedName(strAtlas, nSlot, 1001 + t)));
        }
        else
        {
            bExists = bExists && (m_mapHeldBakes.count(strName) != 0 || QFileInfo::exists(QString::fromStdString(strName)));
        }
        const auto itUniform = m_mapUniformBakedColors.find(strName);
        if (bExists)
        {
            slot.SetFile(nSlot, strName);
            slot.TexEnabled = true;
        }
        else if (itUniform != m_mapUniformBakedColors.end())
        {
            slot.SetFile(nSlot, std::string());
            slot.TexEnabled = true;
            slot.ColorX = itUniform->second[0];
            slot.ColorY = itUniform->second[1];
            slot.ColorZ = itUniform->second[2];
        }
    };

    for (CTreeGeometry* pTree : apTrees)
    {
        // Every tree packs its own materials from the bakes this geometry holds.
        if (pTree != this && bPointSlots)
            pTree->m_mapHeldBakes.insert(m_mapHeldBakes.begin(), m_mapHeldBakes.end());
        if (!m_sOptions.m_bAtlasMaterials)
        {
            if (!bPointSlots)
                continue;
            for (auto& [nId, material] : pTree->m_mapMaterials)
            {
                if (setBaked.count(nId) == 0)
                    continue;
                const auto [strAtlas, nAtlas] = atlasOf(nId);
                for (int nSlot = 0; nSlot < c_nBakeChannels; ++nSlot)
                    pointSlot(material.Maps[std::size_t(nSlot)], nSlot, strAtlas, nAtlas);
            }
            continue;
        }
        // One or two materials per atlas replace the baked ones: two-sided, and with separate
        // materials an opaque one for the one-sided.
        const bool bSeparate = m_sOptions.m_bAtlasSeparateMaterials;
        std::map<int, std::pair<bool, bool>> mapAtlasSides;
        for (auto it = pTree->m_mapMaterials.begin(); it != pTree->m_mapMaterials.end();)
        {
            const auto itSided = m_mapAtlasedMaterials.find(it->first);
            if (itSided == m_mapAtlasedMaterials.end())
            {
                ++it;
                continue;
            }
            const bool bTwoSided = itSided->second;
            const int nAtlas = atlasOf(it->first).second;
            const bool bOpaque = bSeparate && !bTwoSided;
            m_mapGameMaterialRemap[it->first] = nAtlas * 10 + (bOpaque ? 12345 : 23456);
            (bOpaque ? mapAtlasSides[nAtlas].second : mapAtlasSides[nAtlas].first) = true;
            it = pTree->m_mapMaterials.erase(it);
        }
        for (const auto& [strAtlas, nAtlas] : m_mapAtlasIndices)
        {
            const auto itSides = mapAtlasSides.find(nAtlas);
            if (itSides == mapAtlasSides.end())
                continue;
            const bool bMakeTwoSided = !bSeparate || itSides->second.first;
            const bool bMakeOneSided = bSeparate && itSides->second.second;
            CAssets::SMaterial atlas;
            for (int nSlot = 0; nSlot < c_nBakeChannels; ++nSlot)
            {
                CAssets::STextureSlot& slot = atlas.Maps[std::size_t(nSlot)];
                slot.TexEnabled = true;
                slot.ColorX = slot.ColorY = slot.ColorZ = 1.0f;
                if (bPointSlots)
                    pointSlot(slot, nSlot, strAtlas, nAtlas);
            }
            const std::string strName = strOutputStem + strAtlas;
            if (bMakeTwoSided)
            {
                CAssets::SMaterial& material = pTree->m_mapMaterials[nAtlas * 10 + 23456];
                material = atlas;
                material.ID = nAtlas * 10 + 23456;
                material.Name = strName + (bMakeOneSided ? "_TwoSided" : "") + "_Mat";
                material.TwoSided = true;
            }
            if (bMakeOneSided)
            {
                CAssets::SMaterial& material = pTree->m_mapMaterials[nAtlas * 10 + 12345];
                material = atlas;
                material.ID = nAtlas * 10 + 12345;
                material.Name = strName + (bMakeTwoSided ? "_Opaque" : "") + "_Mat";
                material.TwoSided = false;
            }
        }
    }
    // A geometry that only baked for the trees packs nothing itself.
    if (bPointSlots && std::find(apTrees.begin(), apTrees.end(), this) == apTrees.end())
        m_mapHeldBakes.clear();
    for (CTreeGeometry* pTree : apTrees)
    {
        pTree->m_mapMaterialsByName.clear();
        for (auto& [nId, material] : pTree->m_mapMaterials)
            pTree->m_mapMaterialsByName[material.Name] = &material;
    }
}
