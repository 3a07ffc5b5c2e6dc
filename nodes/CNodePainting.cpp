/*
 * Paints brush dabs into a node's square texel layers for displacement, feature vertices and
 * colour, which live in m_pFreehand and are created on first use. PaintBrushStroke prepares the
 * layers and, for nodes painted on their surface, builds the ray cast that PaintMeshDab later
 * queries, so it has to run before such dabs. PaintVertexColorStroke then sends a dab one of two
 * ways: PaintLayerDab edits an ellipse of texels directly, while PaintMeshDab gathers coverage
 * from nearby triangles in stroke buffers and applies it afterwards. Both end in Invalidate once
 * they have worked on the layers, so that the node is rebuilt from them. EnsureVertexEditTable
 * separately sizes the per-skin, per-LOD edit table kept in the same data.
 */
#include "nodes/CNode.h"

#include "framework/AtomicBounds.h"
#include "framework/SMeshVertex.h"
#include "mesh/SRayHit.h"
#include "mesh/SSkinMesh.h"
#include "mesh/UvRasterization.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/SNodeFreehandData.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace
{

// Displacement and feature vertices are single-layer targets that share one branch in
// PaintLayerDab; colours work on seven layers at once. PaintMeshDab paints only displacement and
// colours.
constexpr int knTargetDisplacement = 0;
constexpr int knTargetFeatureVertices = 1;
constexpr int knTargetColors = 2;

// Paint adds or subtracts by the sign of the strength, smooth pulls texels towards the average
// under the brush, set pulls them towards a given value or colour, and erase pulls them towards
// zero.
constexpr int knModePaint = 0;
constexpr int knModeSmooth = 1;
constexpr int knModeSet = 2;
constexpr int knModeErase = 3;

constexpr std::int32_t knSize = SNodeFreehandData::knLayerSize;
// Widened before multiplying, so the product is formed in size_t rather than in 32 bits.
constexpr size_t knTexels = size_t(knSize) * size_t(knSize);

// Per dab the displacement and feature layers move by at most this much.
constexpr float kfLayerStep = 0.005f;

using ELayer = SNodeFreehandData::ELayer;

// The seven colour layers, in the order the smoothing averages are kept.
constexpr std::array<ELayer, 7> kaColorLayers = {
    SNodeFreehandData::LAYER_RED,       SNodeFreehandData::LAYER_GREEN,      SNodeFreehandData::LAYER_BLUE,
    SNodeFreehandData::LAYER_RED_PAINT, SNodeFreehandData::LAYER_GREEN_PAINT, SNodeFreehandData::LAYER_BLUE_PAINT,
    SNodeFreehandData::LAYER_PAINT_ALPHA};

// Triangles that share texels are handled by different threads: stroke updates are atomic.
void AtomicMax(float& fTarget, float fValue)
{
    // atomic_ref gives atomic access to a plain float in the stroke buffer. While threads update a
    // texel this way, it must not be read or written directly; the application pass reads the
    // strokes only after the parallel loop has ended.
    std::atomic_ref<float> target(fTarget);
    AtomicRaiseTo(target, fValue);
}

// Counterpart for strokes that lower a layer: the buffer starts at zero and the most negative
// value wins.
void AtomicMin(float& fTarget, float fValue)
{
    std::atomic_ref<float> target(fTarget);
    AtomicLowerTo(target, fValue);
}

// The texture-space footprint of one mesh triangle with the surface point of each texel centre.
// Calls fn(texel index, weight) for every covered texel nearer than the outer radius.
template <typename Fn>
void ForEachWeightedTexel(const SSkinMesh& mesh, std::uint32_t uFirstIndex, const SVector3& vHit, float fOuter,
                          float fInner, TexelList& aTexels, Fn fn)
{
    // A triangle whose three indices do not fit in the index buffer, or whose vertices do not
    // exist, contributes no texels.
    if (uFirstIndex + 2 >= mesh.m_uiNumIndices)
        return;
    std::array<const SMeshVertex*, 3> apCorners;
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        const std::uint32_t uVertex = mesh.m_pIndices[uFirstIndex + k];
        if (uVertex >= mesh.m_uiNumVertices)
            return;
        apCorners[k] = &mesh.m_pVertices[uVertex];
    }
    const float* afA = apCorners[0]->m_afTexCoords;
    const float* afB = apCorners[1]->m_afTexCoords;
    const float* afC = apCorners[2]->m_afTexCoords;
    // The caller lends the list so that its storage can be reused from one triangle to the next;
    // whatever it held before is dropped here.
    aTexels.clear();
    RasterizeUvTriangle(aTexels, afA, afB, afC, knSize);

    // Barycentric coordinates in texture space.
    const float fE0u = afB[0] - afA[0], fE0v = afB[1] - afA[1];
    const float fE1u = afC[0] - afA[0], fE1v = afC[1] - afA[1];
    // Twice the signed area of the triangle in texture space. Zero means the corners are collinear
    // there, so no barycentric coordinates exist and the divisions below would fail.
    const float fDenominator = fE0u * fE1v - fE1u * fE0v;
    if (fDenominator == 0.0f)
        return;
    const float fOuter2 = fOuter * fOuter;
    const float fInner2 = fInner * fInner;
    for (const auto& [nX, nY] : aTexels)
    {
        // Texel 0 lies at coordinate 0 and texel knSize - 1 at coordinate 1, the same mapping
        // PaintLayerDab uses to find its centre texel.
        const float fPu = float(nX) / float(knSize - 1) - afA[0];
        const float fPv = float(nY) / float(knSize - 1) - afA[1];
        const float fB1 = (fPu * fE1v - fE1u * fPv) / fDenominator;
        const float fB2 = (fE0u * fPv - fPu * fE0v) / fDenominator;
        const float fB0 = 1.0f - fB1 - fB2;
        // The same weights applied to the corner positions give the surface point, so brush
        // distance is measured in space and not in the texture, where the triangle may be
        // stretched.
        const SVector3 vSurface = apCorners[0]->m_vecPosition * fB0 + apCorners[1]->m_vecPosition * fB1 +
                                  apCorners[2]->m_vecPosition * fB2;
        const SVector3 vOffset = vSurface - vHit;
        const float fDistance2 = vOffset.x * vOffset.x + vOffset.y * vOffset.y + vOffset.z * vOffset.z;
        if (fDistance2 >= fOuter2)
            continue;
        // Full weight up to the inner radius, then a linear drop to zero at the outer one: with
        // radii 2 and 4, distance 3 gives 1 - (3 - 2) / (4 - 2) = 0.5. With equal radii the
        // division is never reached, since a texel cannot be inside the outer and beyond the inner
        // radius.
        float fWeight = 1.0f;
        if (fDistance2 > fInner2)
            fWeight = 1.0f - (std::sqrt(fDistance2) - fInner) / (fOuter - fInner);
        fn(size_t(nX) + size_t(nY) * size_t(knSize), fWeight);
    }
}

} // namespace

// Sets up a stroke without painting anything. The ray cast is built over the current paint mesh,
// and PaintMeshDab collects its triangles from it, so a changed mesh needs a new call before
// further surface dabs. Nodes that paint in texture space skip the build because PaintLayerDab
// never uses it.
void CNode::PaintBrushStroke(int nPaintTarget, int /*nBrushMode*/)
{
    SSkinMesh* pMesh = GetPaintMesh();
    if (pMesh == nullptr)
        return;
    if (!m_pFreehand)
        m_pFreehand = std::make_unique<SNodeFreehandData>();
    m_pFreehand->PrepareLayers(nPaintTarget);
    if (!PaintsInTextureSpace())
        m_pFreehand->m_rayCast.Build(pMesh, CRayCast::knCollectInRadius);
}

// Dispatches one dab. The texture-space path takes the brush radius and falloff and ignores the
// outer and inner radii; the surface path does the opposite. Without a paint mesh neither path
// runs.
void CNode::PaintVertexColorStroke(const SRayHit& hit, float fBrushRadius, float fFalloff, float fOuterRadius,
                                   float fInnerRadius, float fStrength, float fTarget, const float afColor[4],
                                   int nChannelMask, int nPaintTarget, int nBrushMode)
{
    if (GetPaintMesh() == nullptr)
        return;
    if (!m_pFreehand)
        m_pFreehand = std::make_unique<SNodeFreehandData>();
    // The layer dab takes its radius as a fraction of the layer width, here a quarter of the brush
    // radius: a brush radius of 0.4 reaches 0.1 of the width to either side.
    if (PaintsInTextureSpace())
        PaintLayerDab(hit, fBrushRadius * 0.25f, fFalloff, fStrength, fTarget, afColor, nChannelMask, nPaintTarget,
                      nBrushMode);
    else
        PaintMeshDab(hit, fOuterRadius, fInnerRadius, fStrength, fTarget, afColor, nChannelMask, nPaintTarget,
                     nBrushMode);
}

void CNode::PaintLayerDab(const SRayHit& hit, float fRadius, float fFalloff, float fStrength, float fTarget,
                          const float afColor[4], int nChannelMask, int nPaintTarget, int nBrushMode)
{
    if (!m_pFreehand)
        m_pFreehand = std::make_unique<SNodeFreehandData>();
    SNodeFreehandData& data = *m_pFreehand;
    bool bWrapU = false;
    bool bWrapV = false;
    GetPaintWrap(bWrapU, bWrapV);
    // If the hit yields no texture coordinate, the dab is dropped before the layers are prepared
    // and the node is not invalidated.
    float fU = 0.0f;
    float fV = 0.0f;
    float fAspect = 1.0f;
    // The hit names its triangle by the position of its first index.
    if (!GetPaintTexCoord(hit.m_nFirstIndex / 3, hit.m_fU, hit.m_fV, fU, fV, fAspect))
        return;
    data.PrepareLayers(nPaintTarget);

    // Rounds to the nearest texel: coordinate 0 gives 0 and coordinate 1 gives knSize - 1.
    const std::int32_t nCx = std::int32_t(fU * float(knSize - 1) + 0.5f);
    const std::int32_t nCy = std::int32_t(fV * float(knSize - 1) + 0.5f);
    // The horizontal radius is truncated, so a brush narrower than one texel becomes 0 and paints
    // nothing. The vertical one is divided by the aspect: 10 texels at aspect 2 give int(5.5) = 5.
    // A zero aspect also yields 0, which avoids the division and disables the dab.
    const std::int32_t nRx = std::int32_t(fRadius * float(knSize));
    const std::int32_t nRy = fAspect != 0.0f ? std::int32_t(float(nRx) / fAspect + 0.5f) : 0;
    const bool bLayerTarget = nPaintTarget == knTargetDisplacement || nPaintTarget == knTargetFeatureVertices;
    const bool bColorTarget = nPaintTarget == knTargetColors;
    if (nRx >= 1 && nRy >= 1 && (bLayerTarget || bColorTarget))
    {
        // Calls fn(texel index, distance R, squared distance) over the brush ellipse.
        const auto ForEachTexel = [&](auto fn)
        {
            for (std::int32_t i = nCx - nRx; i <= nCx + nRx; ++i)
            {
                std::int32_t nColumn = i;
                if (nColumn < 0 || nColumn >= knSize)
                {
                    if (!bWrapU)
                        continue;
                    // The remainder of a negative number is negative or zero in C++, hence the
                    // added knSize: column -1 becomes knSize - 1. Without wrapping, columns beyond
                    // the edge are skipped instead.
                    nColumn = ((nColumn % knSize) + knSize) % knSize;
                }
                for (std::int32_t j = nCy - nRy; j <= nCy + nRy; ++j)
                {
                    std::int32_t nRow = j;
                    if (nRow < 0 || nRow >= knSize)
                    {
                        if (!bWrapV)
                            continue;
                        nRow = ((nRow % knSize) + knSize) % knSize;
                    }
                    // The unwrapped i and j are used, so distance stays continuous across a seam.
                    // Dividing by the radius plus one keeps the outermost texels on the axes
                    // inside: with radius 3 they lie at 3 / 4 = 0.75, while the corner at (0.75,
                    // 0.75) has length 1.06 and is skipped.
                    const float fDx = float(nCx - i) / float(nRx + 1);
                    const float fDy = float(nCy - j) / float(nRy + 1);
                    const float fR2 = fDx * fDx + fDy * fDy;
                    const float fR = std::sqrt(fR2);
                    if (fR > 1.0f)
                        continue;
                    fn(size_t(nRow) * size_t(knSize) + size_t(nColumn), fR, fR2);
                }
            }
        };
        // Returns the loss of weight, 0 in the core and 1 at the rim, so callers use one minus it.
        // With a falloff of 0.25, distance 0.875 gives (0.875 - 0.75) / 0.25 = 0.5. A falloff of 0
        // never divides, because the distances passed in do not exceed 1.
        const auto Falloff = [fFalloff](float fDistance)
        { return fDistance > 1.0f - fFalloff ? (fDistance - (1.0f - fFalloff)) / fFalloff : 0.0f; };

        // Meaningful only for the single-layer targets; the colour branch goes through
        // kaColorLayers instead.
        ELayer eLayer = nPaintTarget == knTargetDisplacement ? SNodeFreehandData::LAYER_DISPLACEMENT
                                                             : SNodeFreehandData::LAYER_FEATURE_VERTICES;
        std::array<float, 7> afAverage{};
        // The averages are taken in a separate pass before any texel changes, so the whole dab is
        // pulled towards one value and the visiting order does not matter. Single-layer targets
        // use only slot 0.
        if (nBrushMode == knModeSmooth)
        {
            float fWeightSum = 0.0f;
            std::array<float, 7> afSum{};
            ForEachTexel(
                [&](size_t t, float /*fR*/, float fR2)
                {
                    const float fWeight = 1.0f - Falloff(fR2);
                    fWeightSum += fWeight;
                    if (bLayerTarget)
                        afSum[0] += data.m_aLayers[eLayer].m_pData[t] * fWeight;
                    else
                        for (size_t k = 0; k < kaColorLayers.size(); ++k)
                            afSum[k] += data.m_aLayers[kaColorLayers[k]].m_pData[t] * fWeight;
                });
            if (fWeightSum != 0.0f)
                for (size_t k = 0; k < afSum.size(); ++k)
                    afAverage[k] = afSum[k] / fWeightSum;
        }

        if (bLayerTarget)
        {
            float* pLayer = data.m_aLayers[eLayer].m_pData.get();
            ForEachTexel(
                [&](size_t t, float fR, float /*fR2*/)
                {
                    // Strength counts by magnitude here and its sign matters only when painting.
                    // At strength 0.5 in the core, the step is 0.5 * 0.005 = 0.0025: an absolute
                    // amount for paint, but a fraction of the remaining gap for the other modes,
                    // which therefore approach their goal without overshooting.
                    const float fStep = std::clamp((1.0f - Falloff(fR)) * std::fabs(fStrength), 0.0f, 1.0f) * kfLayerStep;
                    float& fTexel = pLayer[t];
                    switch (nBrushMode)
                    {
                    case knModePaint:
                        fTexel += fStrength > 0.0f ? fStep : -fStep;
                        break;
                    case knModeSmooth:
                        fTexel += (afAverage[0] - fTexel) * fStep;
                        break;
                    case knModeSet:
                        fTexel += (fTarget - fTexel) * fStep;
                        break;
                    case knModeErase:
                        fTexel += (0.0f - fTexel) * fStep;
                        break;
                    default:
                        break;
                    }
                });
        }
        else
        {
            // Indices follow kaColorLayers: 0 to 2 are the red, green and blue layers, 3 to 5
            // their paint counterparts, and 6 is the paint alpha.
            std::array<float*, 7> apLayers;
            for (size_t k = 0; k < kaColorLayers.size(); ++k)
                apLayers[k] = data.m_aLayers[kaColorLayers[k]].m_pData.get();
            float* pAlpha = apLayers[6];
            ForEachTexel(
                [&](size_t t, float fR, float /*fR2*/)
                {
                    const float fS = Falloff(fR);
                    // Cubing makes weak strokes much gentler: strength 0.5 acts as 0.125. Unlike
                    // the single-layer step, the result is not scaled by kfLayerStep.
                    const float fStrength3 = std::fabs(fStrength) * std::fabs(fStrength) * std::fabs(fStrength);
                    const float fY = std::clamp((1.0f - fS) * fStrength3, 0.0f, 1.0f);
                    switch (nBrushMode)
                    {
                    case knModePaint:
                    {
                        // Bits 0, 1 and 2 of the channel mask select red, green and blue. The sums
                        // are not clamped, so repeated dabs can leave the range 0 to 1 in either
                        // direction.
                        const float fZ = fStrength > 0.0f ? fY : -fY;
                        for (int c = 0; c < 3; ++c)
                            if (nChannelMask & (1 << c))
                                apLayers[size_t(c)][t] += fZ;
                        // Painting also fades the paint alpha by the same weight, whatever the
                        // sign of the strength or the channel mask: alpha 0.8 with weight 0.25
                        // drops to 0.6.
                        pAlpha[t] = std::clamp(pAlpha[t] - pAlpha[t] * fY, 0.0f, 1.0f);
                        break;
                    }
                    case knModeSet:
                    {
                        const float fA = pAlpha[t];
                        // Composites the brush colour over the existing paint. With alpha 0.5 and
                        // weight 0.5 the new alpha is 0.75, and a paint value of 0 under a brush
                        // colour of 1 becomes 0.5 / 0.75 = 0.67. The old alpha has to be read
                        // first because both formulas need it. If the result is zero, there is no
                        // colour to normalise and the paint is left as it is.
                        const float fDenominator = (1.0f - fY) * fA + fY;
                        if (fDenominator != 0.0f)
                            for (int c = 0; c < 3; ++c)
                            {
                                float& fPaint = apLayers[size_t(3 + c)][t];
                                fPaint = (fA * fPaint * (1.0f - fY) + fY * afColor[c]) / fDenominator;
                            }
                        pAlpha[t] = fDenominator;
                        break;
                    }
                    case knModeErase:
                        for (float* pLayer : apLayers)
                            pLayer[t] += (0.0f - pLayer[t]) * fY;
                        break;
                    case knModeSmooth:
                        for (size_t k = 0; k < apLayers.size(); ++k)
                            apLayers[k][t] += (afAverage[k] - apLayers[k][t]) * fY;
                        break;
                    default:
                        break;
                    }
                });
        }
    }
    // Reached even when the brush was too small or the target unknown, so such a dab still marks
    // the node dirty.
    Invalidate();
}

// Paints by distance on the surface. Triangles may overlap in texels, so adding each one's effect
// directly would paint shared texels more than once; instead the strongest coverage per texel is
// collected first and then applied once. The mesh must be the one the ray cast was built on, as
// the collected triangles index into it.
void CNode::PaintMeshDab(const SRayHit& hit, float fOuterRadius, float fInnerRadius, float fStrength, float fTarget,
                         const float afColor[4], int nChannelMask, int nPaintTarget, int nBrushMode)
{
    const SSkinMesh* pMesh = GetPaintMesh();
    if (pMesh == nullptr)
        return;
    if (!m_pFreehand)
        m_pFreehand = std::make_unique<SNodeFreehandData>();
    SNodeFreehandData& data = *m_pFreehand;
    const float fE = std::fabs(fStrength);

    data.m_auHitTriangles.clear();
    // The collected entries are positions of first indices in the index buffer, not triangle
    // numbers; they go straight to ForEachWeightedTexel. If nothing lies within the radius, the
    // dab ends without touching the layers or invalidating the node.
    data.m_rayCast.CollectInRadius(hit.m_vPoint, fOuterRadius, data.m_auHitTriangles);
    if (data.m_auHitTriangles.empty())
        return;

    data.PrepareLayers(nPaintTarget);
    // Strokes must restart at zero for this dab, or coverage left by the previous one would be
    // applied again. The three paint colour layers are absent because no stroke is ever written
    // for them.
    for (ELayer eLayer : {SNodeFreehandData::LAYER_DISPLACEMENT, SNodeFreehandData::LAYER_RED,
                          SNodeFreehandData::LAYER_GREEN, SNodeFreehandData::LAYER_BLUE,
                          SNodeFreehandData::LAYER_PAINT_ALPHA})
    {
        SRamChunk& layer = data.m_aLayers[eLayer];
        if (layer.m_pStrokeBuffer != nullptr && layer.m_nWidth == knSize && layer.m_nHeight == knSize)
            std::fill_n(layer.m_pStrokeBuffer.get(), knTexels, 0.0f);
    }
    if (nPaintTarget != knTargetDisplacement && nPaintTarget != knTargetColors)
    {
        // The feature-vertex layer has no surface-distance brush.
        Invalidate();
        return;
    }

    const std::vector<std::uint32_t>& auTriangles = data.m_auHitTriangles;
    const int nTriangles = int(auTriangles.size());
    const SVector3 vHit = hit.m_vPoint;

    std::array<float, 7> afAverage{};
    // Runs serially, before the layers change, because it accumulates into shared sums. A texel
    // covered by two triangles counts twice in both the sum and the weight.
    if (nBrushMode == knModeSmooth && nPaintTarget == knTargetColors)
    {
        TexelList aTexels;
        float fWeightSum = 0.0f;
        std::array<float, 7> afSum{};
        for (std::uint32_t uFirst : auTriangles)
            ForEachWeightedTexel(*pMesh, uFirst, vHit, fOuterRadius, fInnerRadius, aTexels,
                                 [&](size_t t, float fWeight)
                                 {
                                     fWeightSum += fWeight;
                                     for (size_t k = 0; k < kaColorLayers.size(); ++k)
                                         afSum[k] += data.m_aLayers[kaColorLayers[k]].m_pData[t] * fWeight;
                                 });
        if (fWeightSum != 0.0f)
            for (size_t k = 0; k < afSum.size(); ++k)
                afAverage[k] = afSum[k] / fWeightSum;
    }

    // Coverage pass: strokes hold the strongest coverage of any triangle per texel.
    SRamChunk& displacement = data.m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT];
    std::array<SRamChunk*, 7> apColor;
    for (size_t k = 0; k < kaColorLayers.size(); ++k)
        apColor[k] = &data.m_aLayers[kaColorLayers[k]];
    // One texel list per thread, since a shared list would be cleared and refilled by several
    // threads at once. The lower bound of one keeps the modulo below valid.
    std::vector<TexelList> aScratch(size_t(std::max(1, omp_get_max_threads())));
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nTriangles; ++i)
    {
        TexelList& aTexels = aScratch[size_t(omp_get_thread_num()) % aScratch.size()];
        ForEachWeightedTexel(
            *pMesh, auTriangles[size_t(i)], vHit, fOuterRadius, fInnerRadius, aTexels,
            [&](size_t t, float fWeight)
            {
                if (nPaintTarget == knTargetDisplacement)
                {
                    // Displacement uses the strength linearly and is scaled down to the layer
                    // step: weight 0.5 at strength 0.5 gives 0.25 * 0.005 = 0.00125. Colours cube
                    // the strength further down, which gives 0.5 * 0.125 = 0.0625.
                    const float fZ = std::clamp(fWeight * fE, 0.0f, 1.0f) * kfLayerStep;
                    float& fStroke = displacement.m_pStrokeBuffer[t];
                    // Lowering strokes are negative, so the strongest one is the minimum. A
                    // maximum against the zeroed buffer would discard them.
                    if (nBrushMode == knModePaint && fStrength <= 0.0f)
                        AtomicMin(fStroke, -fZ);
                    else if (nBrushMode == knModeSet)
                        AtomicMax(fStroke, displacement.m_pData[t] + (fTarget - displacement.m_pData[t]) * fZ);
                    else
                        AtomicMax(fStroke, fZ);
                    return;
                }
                const float fZ = std::clamp(fWeight * fE * fE * fE, 0.0f, 1.0f);
                float& fAlphaStroke = apColor[6]->m_pStrokeBuffer[t];
                if (nBrushMode == knModePaint)
                {
                    for (int c = 0; c < 3; ++c)
                    {
                        // A channel left out keeps a zero stroke, so the application pass can add
                        // all three channels without looking at the mask again.
                        if (!(nChannelMask & (1 << c)))
                            continue;
                        float& fStroke = apColor[size_t(c)]->m_pStrokeBuffer[t];
                        if (fStrength > 0.0f)
                            AtomicMax(fStroke, fZ);
                        else
                            AtomicMin(fStroke, -fZ);
                    }
                }
                else if (nBrushMode == knModeSet)
                {
                    // The blended paint colours are parked in the stroke buffers of the red, green
                    // and blue layers; the data of those three layers is not changed in this mode.
                    for (int c = 0; c < 3; ++c)
                    {
                        const float fPaint = apColor[size_t(3 + c)]->m_pData[t];
                        AtomicMax(apColor[size_t(c)]->m_pStrokeBuffer[t], fPaint + (afColor[c] - fPaint) * fZ);
                    }
                }
                // Coverage is recorded for all brush modes, as the application pass reads it as
                // the weight of the dab.
                AtomicMax(fAlphaStroke, fZ);
            });
    }

    // Application pass over the whole grid.
    const int nTexels = int(knTexels);
    if (nPaintTarget == knTargetDisplacement)
    {
        float* pLayer = displacement.m_pData.get();
        const float* pStroke = displacement.m_pStrokeBuffer.get();
        if (nBrushMode == knModePaint || nBrushMode == knModeErase)
        {
#pragma omp parallel for schedule(static) if (!omp_in_parallel())
            for (int t = 0; t < nTexels; ++t)
            {
                // Paint adds the signed stroke, while erase treats it as the fraction to remove,
                // at most 0.005 of the value per dab.
                if (nBrushMode == knModePaint)
                    pLayer[t] += pStroke[t];
                else
                    pLayer[t] += (0.0f - pLayer[t]) * pStroke[t];
            }
        }
    }
    else
    {
        std::array<float*, 7> apLayers;
        for (size_t k = 0; k < apColor.size(); ++k)
            apLayers[k] = apColor[k]->m_pData.get();
        const float* pAlphaStroke = apColor[6]->m_pStrokeBuffer.get();
        const float* apStroke[3] = {apColor[0]->m_pStrokeBuffer.get(), apColor[1]->m_pStrokeBuffer.get(),
                                    apColor[2]->m_pStrokeBuffer.get()};
#pragma omp parallel for schedule(static) if (!omp_in_parallel())
        // Each iteration touches only its own texel, so no atomics are needed. When already inside
        // a parallel region, the loop runs on the calling thread instead of opening a nested one.
        for (int t = 0; t < nTexels; ++t)
        {
            // Zero outside the brush, which leaves such texels unchanged when painting, erasing or
            // smoothing even though the loop visits the whole grid.
            const float fS = pAlphaStroke[t];
            switch (nBrushMode)
            {
            case knModePaint:
                for (int c = 0; c < 3; ++c)
                    apLayers[size_t(c)][t] += apStroke[c][t];
                apLayers[6][t] += (0.0f - apLayers[6][t]) * fS;
                break;
            case knModeSet:
            {
                // Coverage is laid over the old alpha: 0.5 with coverage 0.5 gives 0.75. Texels
                // whose alpha ends up at zero skip the colour update, which divides by it.
                const float fA = std::clamp((1.0f - fS) * apLayers[6][t] + fS, 0.0f, 1.0f);
                apLayers[6][t] = fA;
                if (fA > 0.0f)
                    for (int c = 0; c < 3; ++c)
                    {
                        float& fPaint = apLayers[size_t(3 + c)][t];
                        fPaint = (fA * fPaint * (1.0f - fS) + fS * apStroke[c][t]) / fA;
                    }
                break;
            }
            case knModeErase:
                for (float* pLayer : apLayers)
                    pLayer[t] += (0.0f - pLayer[t]) * fS;
                break;
            case knModeSmooth:
                for (size_t k = 0; k < apLayers.size(); ++k)
                    apLayers[k][t] += (afAverage[k] - apLayers[k][t]) * fS;
                break;
            default:
                break;
            }
        }
    }
    Invalidate();
}

// Gives the vertex edit table one row per skin and one column per LOD: two skins and three LODs
// make 2 by 3. A node without skins returns early, so no freehand data is created for it.
void CNode::EnsureVertexEditTable()
{
    const int nSkins = GetSkinCount();
    if (nSkins <= 0)
        return;
    if (!m_pFreehand)
        m_pFreehand = std::make_unique<SNodeFreehandData>();
    // Without a generator or model a single LOD is assumed. A negative count is raised to zero
    // before the cast, which would otherwise turn it into a huge size.
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const size_t nLods = size_t(std::max(pModel != nullptr ? pModel->GetLodCount() : 1, 0));
    auto& aTable = m_pFreehand->m_aVertexEdits;
    aTable.resize(size_t(nSkins));
    for (auto& aRow : aTable)
        aRow.resize(nLods);
}
