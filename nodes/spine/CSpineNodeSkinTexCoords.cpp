/*
 * Gives the rings of one spine arm's skin their U and V texture coordinates, then displaces the
 * vertices with a sampled map. ComputeSpineSkinTexCoords fetches both layers through GetTexLayer
 * and works in two passes: the first stores a V on each sample, the second writes the ring
 * vertices from those values and moves them. Relative V adds up from sample to sample, and a side
 * arm starts from the last sample of the main arm, so the main arm has to be processed first. The
 * vertex positions must already be in the skin, because displacement and RespaceSkinRingU read
 * them.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Re-spaces the ring's U by arc length; the first and last U stay.
void RespaceSkinRingU(SMeshVertex* pRing, int n)
{
    // With two vertices or fewer there is nothing between the fixed ends to move.
    if (n <= 2)
        return;
    std::vector<float> afLengths(std::size_t(n), 0.0f);
    for (int k = 1; k < n; ++k)
        afLengths[std::size_t(k)] =
            afLengths[std::size_t(k - 1)] + (pRing[k].m_vecPosition - pRing[k - 1].m_vecPosition).Length();
    const float c = afLengths.back();
    // The negated test also returns for a NaN length, besides a ring collapsed to one point; both
    // would spoil the division below.
    if (!(c > 0.0f))
        return;
    const float fFirst = pRing[0].m_afTexCoords[0];
    const float fLast = pRing[n - 1].m_afTexCoords[0];
    // Cumulative lengths 0, 1, 3, 4 with end values 0 and 2 give the inner vertices U 0.5 and 1.5.
    for (int k = 1; k < n - 1; ++k)
        pRing[k].m_afTexCoords[0] = fFirst + (fLast - fFirst) * afLengths[std::size_t(k)] / c;
}
} // namespace

CSpineNode::SSpineTexLayer CSpineNode::GetTexLayer(bool bDetail) const
{
    SSpineTexLayer layer;
    // Style 0 leaves both axes relative, 1 makes only V absolute, 2 only U, and 3 both.
    const int nStyle = GetIntSetting(bDetail ? R_TEXCOORDS_DETAIL_STYLE : R_TEXCOORDS_BASE_STYLE);
    layer.m_bUAbsolute = nStyle == 2 || nStyle == 3;
    layer.m_bVAbsolute = nStyle == 1 || nStyle == 3;
    layer.m_fUTile = GetFloatSetting(bDetail ? R_TEXCOORDS_DETAIL_U_TILE : R_TEXCOORDS_BASE_U_TILE);
    layer.m_fVTile = GetFloatSetting(bDetail ? R_TEXCOORDS_DETAIL_V_TILE : R_TEXCOORDS_BASE_V_TILE);
    layer.m_fUOffset = GetFloatSetting(bDetail ? R_TEXCOORDS_DETAIL_U_OFFSET : R_TEXCOORDS_BASE_U_OFFSET);
    layer.m_fVOffset = -GetFloatSetting(bDetail ? R_TEXCOORDS_DETAIL_V_OFFSET : R_TEXCOORDS_BASE_V_OFFSET);
    layer.m_fTwist = GetFloatSetting(bDetail ? R_TEXCOORDS_DETAIL_TWIST : R_TEXCOORDS_BASE_TWIST);
    // Only a relative V depends on the size scalar. A scalar of 0 yields tile 0, which holds a
    // relative V constant along the arm.
    if (!layer.m_bVAbsolute)
    {
        const float fScalar = GetSizeScalar();
        layer.m_fVTile = fScalar != 0.0f ? layer.m_fVTile / fScalar : 0.0f;
    }
    // An even seed id reverses the base twist, so the direction varies between nodes but stays put
    // while the seed id does.
    if (!bDetail && GetBoolSetting(R_TEXCOORDS_BASE_FLIP_TWIST) && (GetSeedId() % 2u) == 0)
        layer.m_fTwist = -layer.m_fTwist;
    return layer;
}

void CSpineNode::ComputeSpineSkinTexCoords(SSpineLodRecord& record, float /*fLod*/, int nArm)
{
    SSpineArmGeometry* pArm = record.m_apArms[std::size_t(nArm)].get();
    if (pArm == nullptr || !pArm->m_pSkin || pArm->m_pSkin->m_uiNumVertices == 0)
        return;
    SSkinMesh& skin = *pArm->m_pSkin;
    std::vector<SSpinePoint>& aSamples = pArm->m_vSamples;
    if (aSamples.empty())
        return;
    const float fScalar = GetSizeScalar();
    const float z = fScalar != 0.0f ? 1.0f / fScalar : 0.0f;
    const SSpineTexLayer B = GetTexLayer(false);
    const SSpineTexLayer D = GetTexLayer(true);
    float w = 1.0f;
    if (nArm != ARM_MAIN)
    {
        // A scale of 0 leaves the arm's texture unstretched rather than infinite.
        const float fScale = GetFloatSetting(R_BIFURCATION_RADIUS_SCALE) *
                             GetFloatSetting(nArm == ARM_LEFT ? R_BIFURCATION_LEFT_RADIUS_SCALE
                                                              : R_BIFURCATION_RIGHT_RADIUS_SCALE);
        w = fScale != 0.0f ? 1.0f / fScale : 1.0f;
    }

    // Ring V.
    const SSpineArmGeometry* pMain = record.m_apArms[ARM_MAIN].get();
    // H lives outside the loop so that a sample of radius 0, where e is 0, reuses the stretch of
    // the sample before it.
    float H = 1.0f;
    const bool bRelative = !B.m_bVAbsolute || !D.m_bVAbsolute;
    for (std::size_t i = 0; i < aSamples.size(); ++i)
    {
        SSpinePoint& sample = aSamples[i];
        float pb = 0.0f;
        float pd = 0.0f;
        float d = 0.0f;
        if (i > 0)
        {
            pb = aSamples[i - 1].m_fBaseTexV;
            pd = aSamples[i - 1].m_fDetailTexV;
            d = sample.m_fLength - aSamples[i - 1].m_fLength;
        }
        else if (nArm == ARM_MAIN || pMain == nullptr || pMain->m_vSamples.empty())
        {
            pb = B.m_fVOffset;
            pd = D.m_fVOffset;
            d = nArm == ARM_MAIN ? sample.m_fLength : 0.0f;
        }
        else
        {
            // d stays 0 here, so a relative side arm begins at exactly the V where the main arm
            // ended.
            pb = pMain->m_vSamples.back().m_fBaseTexV;
            pd = pMain->m_vSamples.back().m_fDetailTexV;
        }
        const float Vi = sample.m_fPositionFraction;
        if (bRelative)
        {
            // A long step on a thin ring raises the stretch. Base radius 1, total length 10, step
            // 2, radius 0.5 and curve value 0.5 give e = 0.25 and H = 0.1 / 0.25 * 0.5 + 1 = 1.2.
            // A step of 0 takes e = 1 instead of dividing by 0.
            const float e = d != 0.0f ? sample.m_fRadius / d : 1.0f;
            // A spine of length 0 keeps the stretch at 1.
            if (e != 0.0f && m_fTotalLength != 0.0f)
                H = (m_fBaseRadius / m_fTotalLength) / e * (1.0f - EvaluateSpineCurve(Vi, R_TEXCOORDS_BASE_V_TILE)) + 1.0f;
        }
        const float fBaseV = B.m_bVAbsolute ? B.m_fVTile * EvaluateSpineCurve(Vi, R_TEXCOORDS_BASE_V_TILE) * Vi + B.m_fVOffset
                                            : pb + d * H * B.m_fVTile * 0.075f * w;
        const float fDetailV = D.m_bVAbsolute ? D.m_fVTile * Vi + D.m_fVOffset : pd + d * H * D.m_fVTile * 0.075f;
        sample.m_fBaseTexV = fBaseV;
        sample.m_fTexVStart = fBaseV;
        sample.m_fDetailTexV = fDetailV;
    }

    // Ring vertices.
    const int nCorrection = GetIntSetting(R_TEXCOORDS_BASE_U_CORRECTION);
    const bool bULock = GetBoolSetting(R_TEXCOORDS_BASE_U_LOCK);
    const int nSource = GetIntSetting(R_DISPLACEMENT_BRANCH_SOURCE);
    const int nMapping = GetIntSetting(R_DISPLACEMENT_BRANCH_MAPPING);
    const float fAmount = GetFloatSetting(R_DISPLACEMENT_BRANCH_AMOUNT);
    const float fOffset = GetFloatSetting(R_DISPLACEMENT_BRANCH_OFFSET);
    // Cut to a whole number, for example 2.7 to 2, so that under mapping 1, where U runs from 0 to
    // 1, both ends of a ring sample whole repeats apart.
    const float fUTile = float(int(GetFloatSetting(R_DISPLACEMENT_BRANCH_U_TILE)));
    const float fVTile = GetFloatSetting(R_DISPLACEMENT_BRANCH_V_TILE);
    const float fUOffset = GetFloatSetting(R_DISPLACEMENT_BRANCH_U_OFFSET);
    const float fVOffset = GetFloatSetting(R_DISPLACEMENT_BRANCH_V_OFFSET);
    const float fJagged = GetFloatSetting(R_DISPLACEMENT_BRANCH_JAGGEDNESS);
    const float fJaggedTile = GetFloatSetting(R_DISPLACEMENT_BRANCH_JAGGEDNESS_TILE);
    const bool bWeld = (m_ucSpineFlags & kuWeldActive) != 0;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    auto sampleMap = [&](float u, float v) {
        // 0.5 is the neutral sample: m - 0.5 is then 0, and only fOffset can still move a vertex.
        return pModel != nullptr ? pModel->SampleAssetMap(nSource, m_nBranchMaterial, u, v) : 0.5f;
    };

    float f = 0.0f;
    // f is the number of texture repeats around a ring. Locking rounds it to a whole number, such
    // as 2.4 to 2, so the texture meets itself at the seam.
    if (bULock)
        f = B.m_bUAbsolute ? std::floor(B.m_fUTile + 0.5f)
                           : std::floor(std::sqrt(std::max(0.0f, z * m_fInnerRadius)) * B.m_fUTile + 0.5f);
    else
        f = B.m_bUAbsolute ? B.m_fUTile : std::sqrt(std::max(0.0f, z * m_fInnerRadius)) * B.m_fUTile;
    if (f == 0.0f)
        f = 1.0f;

    constexpr float kfInfinite = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < aSamples.size(); ++i)
    {
        SSpinePoint& sample = aSamples[i];
        const int n = sample.m_nVertexCount;
        // n - 1 is a divisor below, so a ring needs at least two vertices.
        if (n < 2 || sample.m_nFirstVertex < 0)
            continue;
        SMeshVertex* pRing = skin.m_pVertices + sample.m_nFirstVertex;
        SMeshVertexExtra* pExtras = skin.m_pVertexExtras + sample.m_nFirstVertex;
        for (int k = 0; k < n; ++k)
        {
            pRing[k].m_afTexCoords[0] = float(k) / float(n - 1) * f + B.m_fUOffset + B.m_fTwist * sample.m_fBaseTexV;
            pRing[k].m_afTexCoords[1] = sample.m_fBaseTexV;
        }
        // The early correction precedes the displacement, so a map sampled through the base
        // coordinates sees the corrected U.
        if (nCorrection == 1)
            RespaceSkinRingU(pRing, n);

        const float h = i > 0 ? sample.m_fLength - aSamples[i - 1].m_fLength : kfInfinite;
        const float l = i + 1 < aSamples.size() ? aSamples[i + 1].m_fLength - sample.m_fLength : kfInfinite;
        // Half the smaller gap limits the shift in both directions, so that, before j scales it,
        // neighbouring rings cannot pass each other. Lengths must not decrease along the arm,
        // since std::clamp needs -J <= J. The first two rings get 0 and stay in place.
        const float J = i > 1 ? 0.5f * std::min(h, l) : 0.0f;
        const SVector3 A = sample.m_mFrame.GetRow(2);
        const float Vi = sample.m_fPositionFraction;
        const float a = EvaluateSpineCurve(Vi, R_DISPLACEMENT_BRANCH_AMOUNT);
        const float r = EvaluateSpineCurve(Vi, R_BRANCH_RADIUS);
        const float j = EvaluateSpineCurve(Vi, R_DISPLACEMENT_BRANCH_JAGGEDNESS);
        const float g = r * fJagged;
        // The first ring of a welded main arm keeps its positions, yet still passes through the
        // copying at the end of the loop.
        const bool bMove = !(i == 0 && bWeld && nArm == ARM_MAIN);
        for (int k = 0; k < n; ++k)
        {
            SMeshVertex& vertex = pRing[k];
            if (bMove)
            {
                float u2 = 0.0f;
                float v2 = 0.0f;
                if (nMapping == 1)
                {
                    v2 = fVTile * Vi;
                    u2 = float(k) / float(n - 1);
                }
                else
                {
                    v2 = fVTile * vertex.m_afTexCoords[1];
                    u2 = vertex.m_afTexCoords[0];
                }
                if (fAmount != 0.0f)
                {
                    const float m = sampleMap(u2 * fUTile + fUOffset, v2 - fVOffset);
                    SVector3 R = vertex.m_vecPosition - sample.m_vecPosition;
                    const float L = R.Normalize();
                    // A sample of 1 with amount 0.5, curve and weight 1 and no offset gives the
                    // factor 1.25, so a vertex at distance 2 ends at 2.5.
                    vertex.m_vecPosition = sample.m_vecPosition +
                                           R * (L * ((m - 0.5f + fOffset) * fAmount * a * sample.m_fDisplacementWeight + 1.0f));
                }
                if (g != 0.0f)
                {
                    const float m = sampleMap((u2 * fUTile + fUOffset) * fJaggedTile, (v2 - fVOffset) * fJaggedTile);
                    const float o = std::clamp((m - 0.5f) * g, -J, J) * j;
                    vertex.m_vecPosition += A * o;
                    // V follows the shift along the spine to keep the texture in place. In the
                    // absolute case, length 10 and a shift of 0.5 turn V 2 into 2.1.
                    if (B.m_bVAbsolute)
                    {
                        if (sample.m_fLength != 0.0f)
                            vertex.m_afTexCoords[1] = (sample.m_fLength + o) / sample.m_fLength * vertex.m_afTexCoords[1];
                    }
                    else
                    {
                        vertex.m_afTexCoords[1] += o * B.m_fVTile * 0.075f;
                    }
                }
            }
            // The last vertex repeats the first at the seam. Taking over the finished position and
            // V closes the ring, while its own U stays so that the texture completes the turn.
            // This has to happen before the position is copied below.
            if (k == n - 1)
            {
                vertex.m_vecPosition = pRing[0].m_vecPosition;
                vertex.m_afTexCoords[1] = pRing[0].m_afTexCoords[1];
            }
            vertex.m_afLodData[0] = vertex.m_vecPosition.x;
            vertex.m_afLodData[1] = vertex.m_vecPosition.y;
            vertex.m_afLodData[2] = vertex.m_vecPosition.z;
            vertex.m_sAttributes = sample.m_sAttributes;
        }
        // The late correction measures the displaced ring instead of the original one.
        if (nCorrection == 2)
            RespaceSkinRingU(pRing, n);
        for (int k = 0; k < n; ++k)
        {
            // Respacing keeps the end values, so these are the U limits of the ring under each
            // correction mode.
            pExtras[k].m_afValues7[0] = pRing[0].m_afTexCoords[0];
            pExtras[k].m_afValues7[1] = pRing[n - 1].m_afTexCoords[0];
        }
    }
}
