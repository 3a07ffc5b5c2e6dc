/*
 * Moves branch skin vertices by noise or an asset map, and changes a ring's radius into flares.
 * The Gather methods read settings into plain structs and must run before the per-vertex methods
 * that use them. ApplyVertexDisplacement and ApplyDisplacement each work out a relative radial
 * change and hand it to FinishVertexDisplacement, which adds welding, freehand painting and the
 * blend from a parent branch. The result lands in the vertex or, for a subdivision participant, in
 * a shared offset table.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/branch/SDisplacementSettings.h"
#include "nodes/branch/SFlareSettings.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/branch/SShapeDisplacementSettings.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SVertexDisplacementInput.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr float kfDisplacementTwoPi = 2.0f * std::numbers::pi_v<float>;
} // namespace

float CBranchNode::SharpenDisplacementNoise(int nRecord, float fNoise, float fScale) const
{
    return SkinCurveAt(nRecord, (fNoise * fScale + 0.81f) / 1.62f) * 1.62f - 0.81f;
}

// Returns the reach, three radii, which the extension blend also reads from the struct. The
// extension scale applies to the main and lengthwise amounts but not to the fine amount.
float CBranchNode::GatherDisplacementSettings(SDisplacementSettings& settings, bool bExtension, int nCallerFlag) const
{
    const float fExtensionScale = bExtension ? GetFloatSetting(R_EXTENSIONS_SKIN_DISPLACEMENT_SCALE) : 1.0f;
    settings.m_fAmount = GetFloatSetting(R_DISPLACEMENT_AMOUNT) * fExtensionScale;
    settings.m_fLengthAmount = GetFloatSetting(R_DISPLACEMENT_LENGTH_AMOUNT) * fExtensionScale;
    settings.m_fFineAmount = GetFloatSetting(R_DISPLACEMENT_FINE_AMOUNT);
    settings.m_fFineScale = GetFloatSetting(R_DISPLACEMENT_FINE_SCALE);
    settings.m_fUScale = GetFloatSetting(R_DISPLACEMENT_U_SCALE);
    settings.m_fVScale = GetFloatSetting(R_DISPLACEMENT_V_SCALE);
    settings.m_fLengthRatio = m_fRadius > 0.0f ? m_fLength / m_fRadius : 0.0f;
    settings.m_nMapping = GetIntSetting(R_DISPLACEMENT_MAPPING);
    settings.m_nSource = GetIntSetting(R_DISPLACEMENT_SOURCE);
    settings.m_ucAnimate = GetBoolSetting(R_GROWTH_MAPPING_ANIMATE_DISPLACEMENT) ? 1 : 0;
    const std::int32_t nSeed = GetIntSetting(R_DISPLACEMENT_SEED);
    // Fine noise samples the main noise too, so either amount needs the seed. Both offsets come
    // from one cursor, so swapping the draws would change the shape a seed gives.
    if (settings.m_fAmount != 0.0f || settings.m_fFineAmount != 0.0f || bExtension)
    {
        settings.m_mainNoise.m_nSeed = nSeed;
        std::uint32_t uiCursor = 0;
        SeedRandomIndex(uiCursor, std::uint32_t(nSeed));
        settings.m_fNoiseOffsetX = DrawRandom(uiCursor) * 2000.0f - 1000.0f;
        settings.m_fNoiseOffsetY = DrawRandom(uiCursor) * 2000.0f - 1000.0f;
    }
    // Both noises are sampled at the same coordinates; the shifted seed keeps the lengthwise push
    // from copying the radial one.
    if (settings.m_fLengthAmount != 0.0f || bExtension)
        settings.m_lengthNoise.m_nSeed = nSeed + 444;
    settings.m_fReach = 3.0f * m_fRadius;
    settings.m_nCallerFlag = nCallerFlag;
    return settings.m_fReach;
}

// Height and radius end up both zero or both non-zero, so ComputeFlareOffset can test the radius
// alone.
void CBranchNode::GatherFlareSettings(SFlareSettings& settings) const
{
    settings.m_fHeight = GetFloatSetting(R_DISPLACEMENT_FLARES_HEIGHT);
    settings.m_fRadius = settings.m_fHeight != 0.0f ? GetFloatSetting(R_DISPLACEMENT_FLARES_RADIUS) : 0.0f;
    const bool bRadius = settings.m_fRadius != 0.0f;
    settings.m_fAngle = GetFloatSetting(R_DISPLACEMENT_FLARES_ANGLE);
    settings.m_fNoiseScale = bRadius ? GetFloatSetting(R_DISPLACEMENT_FLARES_NOISE_SCALE) : 0.0f;
    if (!bRadius)
        settings.m_fHeight = 0.0f;
    settings.m_fPinch = GetFloatSetting(R_DISPLACEMENT_FLARES_PINCH);
    settings.m_noise.m_nSeed = GetIntSetting(R_DISPLACEMENT_FLARES_SEED);
}

void CBranchNode::GatherShapeDisplacement(SShapeDisplacementSettings& settings) const
{
    settings.m_fAmount = GetFloatSetting(R_DISPLACEMENT_SHAPE_AMOUNT);
    settings.m_fTwist = GetFloatSetting(R_DISPLACEMENT_SHAPE_TWIST);
    settings.m_fScale = GetFloatSetting(R_DISPLACEMENT_SHAPE_SCALE);
    if (settings.m_fAmount != 0.0f)
        settings.m_noise.m_nSeed = GetIntSetting(R_DISPLACEMENT_SHAPE_SEED);
}

// Changes fRadius in place, in proportion to its incoming value. With d 0.5, a height curve value
// of 1, q 0.5 and m_fRadius 1.5, a radius of 2 grows by 0.75 to 2.75. At the flare height d is 1
// and the change is zero.
void CBranchNode::ComputeFlareOffset(const SFlareSettings& settings, float a, float u, float& fRadius) const
{
    if (settings.m_fRadius == 0.0f)
        return;
    const float d = settings.m_fHeight != 0.0f ? std::min(a / settings.m_fHeight, 1.0f) : 0.0f;
    const float p = SkinCurveAt(R_DISPLACEMENT_FLARES_PINCH, d);
    // Pinch lowers the base level from 0.5 towards 0. Scaled noise of 1 then gives q 0.75 at b
    // 0.5, and 0.5 at b 0.
    const float b = 0.5f - p * settings.m_fPinch * 0.5f;
    const float fTurn = kfDisplacementTwoPi * (u + settings.m_fAngle);
    const float n = settings.m_noise.GetNoise2D(std::cos(fTurn) * settings.m_fNoiseScale,
                                                std::sin(fTurn) * settings.m_fNoiseScale);
    const float q = n * settings.m_noise.m_fAmplitude * 0.5f * (1.0f - b) + b;
    fRadius += SkinCurveAt(R_DISPLACEMENT_FLARES_HEIGHT, d) * q * settings.m_fRadius * fRadius * (1.0f - d);
}

void CBranchNode::ApplyVertexDisplacement(SMeshVertex& vertex, const SDisplacementSettings& settings,
                                          const SVertexDisplacementInput& input, const SNodeFreehandData* pFreehand,
                                          const std::vector<SSpinePoint>* pParentSpine,
                                          const SSkinMesh* pParentSkin, bool bExtension, int nEntry) const
{
    const float D = input.m_fDistance;
    const float g = SkinCurveAt(R_DISPLACEMENT_AMOUNT, D) * settings.m_fAmount;
    float m = 0.0f;
    float h = 0.0f;
    float l = 0.0f;
    if (settings.m_nSource == SDisplacementSettings::knProceduralSource)
    {
        // Placing the angle on a circle gives both sides of the seam equal noise. z counts length
        // in radii, so features do not stretch on long branches: at length 10, radius 0.5 and both
        // scales 1, it runs from 0 to 20 as D goes from 0 to 1.
        const float fTurn = kfDisplacementTwoPi * input.m_fAngle;
        const float x = std::cos(fTurn) * settings.m_fUScale;
        const float y = std::sin(fTurn) * settings.m_fUScale;
        const float z = settings.m_fUScale * settings.m_fVScale * D * settings.m_fLengthRatio;
        if (g != 0.0f)
            m = SharpenDisplacementNoise(R_DISPLACEMENT_SHARPNESS, settings.m_mainNoise.GetNoise3D(x, y, z),
                                         settings.m_mainNoise.m_fAmplitude);
        if (settings.m_fLengthAmount != 0.0f)
        {
            h = SharpenDisplacementNoise(R_DISPLACEMENT_SHARPNESS, settings.m_lengthNoise.GetNoise3D(x, y, z),
                                         settings.m_lengthNoise.m_fAmplitude);
            l = SkinCurveAt(R_DISPLACEMENT_LENGTH_AMOUNT, D) * settings.m_fLengthAmount;
        }
    }
    else
    {
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        // A non-zero mapping samples by angle and distance, without the sharpness curve. Values
        // are centred on 0.5: a sample of 0.8 gives 0.3, and a null model gives 0.
        if (settings.m_nMapping != 0)
        {
            m = (pModel != nullptr ? pModel->SampleAssetMap(settings.m_nSource, m_iMaterial,
                                                            input.m_fAngle * settings.m_fUScale,
                                                            settings.m_fVScale * D)
                                   : 0.5f) -
                0.5f;
        }
        else
        {
            // Mapped by texture coordinates onto tiles whose materials are not known yet: the
            // driver displaces the tile meshes later.
            if (m_pUvTileState)
                return;
            const float fSample = pModel != nullptr ? pModel->SampleAssetMap(settings.m_nSource, m_iMaterial,
                                                                              vertex.m_afTexCoords[0],
                                                                              vertex.m_afTexCoords[1])
                                                    : 0.5f;
            m = SkinCurveAt(R_DISPLACEMENT_SHARPNESS, fSample) - 0.5f;
        }
    }
    m *= g;
    // Added after the multiplication by g, so fine detail survives a main amount of zero. The
    // stored offsets shift it to another part of the main noise; unshifted samples could repeat
    // the main pattern.
    if (settings.m_fFineAmount != 0.0f)
    {
        const float fTurn = kfDisplacementTwoPi * input.m_fAngle;
        const float s = settings.m_fFineScale;
        const float n = settings.m_mainNoise.GetNoise3D(std::cos(fTurn) * s + settings.m_fNoiseOffsetX,
                                                        std::sin(fTurn) * s + settings.m_fNoiseOffsetY,
                                                        s * D * settings.m_fLengthRatio);
        m += SkinCurveAt(R_DISPLACEMENT_FINE_AMOUNT, D) * settings.m_fFineAmount *
             SharpenDisplacementNoise(R_DISPLACEMENT_FINE_SHARPNESS, n, settings.m_mainNoise.m_fAmplitude);
    }
    FinishVertexDisplacement(vertex, settings, input, m, h * l, pFreehand, pParentSpine, pParentSkin, bExtension,
                             nEntry);
}

// Follows the texture-coordinate path of ApplyVertexDisplacement, but with the caller's material
// instead of m_iMaterial, and adds neither fine noise nor a lengthwise offset.
void CBranchNode::ApplyDisplacement(int nMaterial, SMeshVertex& vertex, const SDisplacementSettings& settings,
                                    const SVertexDisplacementInput& input, const SNodeFreehandData* pFreehand,
                                    const std::vector<SSpinePoint>* pParentSpine, const SSkinMesh* pParentSkin,
                                    bool bExtension, int nEntry) const
{
    const float g = SkinCurveAt(R_DISPLACEMENT_AMOUNT, input.m_fDistance) * settings.m_fAmount;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const float fSample = pModel != nullptr ? pModel->SampleAssetMap(settings.m_nSource, nMaterial,
                                                                      vertex.m_afTexCoords[0], vertex.m_afTexCoords[1])
                                            : 0.5f;
    const float m = g * (SkinCurveAt(R_DISPLACEMENT_SHARPNESS, fSample) - 0.5f);
    FinishVertexDisplacement(vertex, settings, input, m, 0.0f, pFreehand, pParentSpine, pParentSkin, bExtension,
                             nEntry);
}

void CBranchNode::FinishVertexDisplacement(SMeshVertex& vertex, const SDisplacementSettings& settings,
                                           const SVertexDisplacementInput& input, float m, float h,
                                           const SNodeFreehandData* pFreehand,
                                           const std::vector<SSpinePoint>* pParentSpine,
                                           const SSkinMesh* pParentSkin, bool bExtension, int nEntry) const
{
    // Scaling must come before the 1 is added, otherwise the weld fraction would shrink the branch
    // radius itself.
    if (input.m_ucInWeld != 0)
    {
        m *= input.m_fWeldFraction;
        h *= input.m_fWeldFraction;
    }
    m += 1.0f;
    // Painted displacement joins after the weld scaling, so the weld fraction does not weaken it.
    if (pFreehand != nullptr)
    {
        const SRamChunk& layer = pFreehand->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT];
        const float t = input.m_fDistance;
        if (layer.HasData() && t >= 0.0f && t <= 1.0f)
            m += layer.Sample(input.m_fAngle, t);
    }

    SVector3 vecDirection = vertex.m_vecPosition - input.m_vecCentre;
    float r = vecDirection.Length();
    // A vertex on the centre keeps a zero direction, so no radius computed below can move it
    // sideways.
    if (r > 0.0f)
        vecDirection = vecDirection * (1.0f / r);
    // The weight scales the change, not the radius: m 1.2 at weight 0.5 gives k 1.1, so radius 2
    // becomes 2.2.
    const float k = (m - 1.0f) * input.m_fWeight + 1.0f;
    float E = k * h;
    r *= k;

    // An extension grows out of its parent's last ring and takes its own shape within one reach.
    if (bExtension && settings.m_fReach > 0.0f && pParentSpine != nullptr && !pParentSpine->empty() &&
        pParentSkin != nullptr && pParentSkin->m_uiNumVertices > 0)
    {
        const SSpinePoint& P = pParentSpine->back();
        if (P.m_nFirstVertex >= 0 && P.m_nVertexCount > 0)
        {
            // Adding 0.5 before truncation picks the nearest ring vertex: with 9 vertices, angle
            // 0.3 gives 2.9 and so the ring's index 2, while angle 1 gives its last, 8.
            const int nIndex =
                P.m_nFirstVertex + int(std::trunc(float(P.m_nVertexCount - 1) * input.m_fAngle + 0.5f));
            if (nIndex >= 0 && std::uint32_t(nIndex) < pParentSkin->m_uiNumVertices)
            {
                const SVector3& F = pParentSkin->m_pVertices[nIndex].m_vecPosition;
                const float I = (P.m_vecPosition - F).Length();
                const float O = std::fabs((F - P.m_vecPosition).Dot(P.m_mFrame.GetRow(2)));
                // K eases from the parent's shape to the branch's own: about 0.0025 at the start,
                // 0.5 halfway and 0.9975 from one reach on. Radius 0.5 has a reach of 1.5, so a
                // distance of 0.75 mixes both evenly.
                const float J = std::min(input.m_fAbsoluteDistance / settings.m_fReach, 1.0f);
                const float K = 1.0f / (1.0f + std::exp(-(12.0f * J - 6.0f)));
                r = I + (r - I) * K;
                E = O + (E - O) * K;
            }
        }
    }

    if ((m_uiBranchFlags & kuSubdivisionParticipant) != 0)
    {
        // The cage owns a participant's vertices: only the offset is recorded.
        if (nEntry >= 0 && m_pSubdivision)
        {
#pragma omp critical(BranchDisplacementOffsets)
            {
                // Offsets accumulate, so threads must take turns, and a second call for the same
                // entry adds to the first. Entries past the table's end are dropped.
                std::vector<SVector3>& aOffsets = m_pSubdivision->m_vVertexOffsets;
                if (std::size_t(nEntry) < aOffsets.size())
                    aOffsets[std::size_t(nEntry)] += input.m_vecCentre + vecDirection * r - vertex.m_vecPosition;
            }
        }
        return;
    }
    vertex.m_vecPosition = input.m_vecCentre + vecDirection * r + input.m_vecDirection * E;
}
