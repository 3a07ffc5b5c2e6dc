/*
 * Builds the fronds of a spine arm: flat blades that run along the spine samples. BuildSpineFronds
 * drives the steps in a fixed order: blade vertices, normals, indices, an optional material mesh,
 * copies turned around the spine, and finally the second side or the flip. The steps communicate
 * through the arm, which holds the frond range, vertices per ring, skipped rings and index count,
 * and through the samples, which record where their ring starts. The first frond is built in full,
 * and the copies are derived from it.
 */
#include "nodes/spine/CSpineNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/DirectionPacking.h"
#include "framework/RandomTable.h"
#include "framework/SAxisAngle.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SpineFrameTurns.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

// Set or cleared for the rings in the frond range by BuildBladeFrond; the later steps must pass
// over flagged rings, which have no vertices.
bool FrondRingSkipped(const SSpinePoint& sample)
{
    return (sample.m_ucFlags & CSpineNode::kuFrondRingSkipped) != 0;
}
} // namespace

void CSpineNode::BuildSpineFronds(SSpineLodRecord& record, float fLod, int nArm)
{
    SSpineArmGeometry* pArm = record.m_apArms[std::size_t(nArm)].get();
    if (pArm == nullptr)
        return;
    // Side arms exist only on a forked spine. Fronds left from an earlier build are dropped so
    // that they do not outlive the fork.
    if ((nArm > 0 && !IsForked()) || pArm->m_vSamples.empty())
    {
        pArm->m_pBladeFronds.reset();
        pArm->m_pMeshFronds.reset();
        return;
    }
    m_nUsedFrondMesh = 0;
    if (!GetBoolSetting(R_GEOMETRY_TYPES_BRANCH) || !pArm->m_pSkin || pArm->m_pSkin->m_uiNumVertices == 0)
        OptimizeSpineRings(record, fLod);
    BuildBladeFrond(record, fLod, nArm);
    // BuildBladeFrond reports failure by leaving the blade without vertices, and a mesh frond
    // mapped onto an earlier blade must then go as well.
    if (!pArm->m_pBladeFronds || pArm->m_pBladeFronds->m_uiNumVertices == 0)
    {
        pArm->m_pMeshFronds.reset();
        return;
    }
    if (pArm->m_nFrondStart < pArm->m_nFrondEnd)
    {
        // Normals and indices must be complete before the copies are made, since copying turns the
        // normals and shifts the indices of the first frond.
        ComputeFrondNormals(record, nArm);
        BuildFrondIndices(record, nArm);
        if (m_nFrondMaterial != 0)
            BuildMeshFrond(m_nFrondMaterial, record, fLod, nArm);
        else
            pArm->m_pMeshFronds.reset();
        // A mesh that could not be mapped cleared every frond of the node.
        if (!pArm->m_pBladeFronds)
            return;
        if (pArm->m_nFrondCount > 1)
            CopyFrondsAroundSpine(record, fLod, nArm);
        // The blade's sides are treated last so that this covers the copies too. If a mesh frond
        // exists, the blade is left as it is.
        const bool bMeshFrond = pArm->m_pMeshFronds && pArm->m_pMeshFronds->m_uiNumVertices > 0;
        if (!bMeshFrond && GetBoolSetting(R_FROND_NORMALS_TWO_SIDED))
            pArm->m_pBladeFronds->MakeDoubleSided();
        else if (!bMeshFrond && GetBoolSetting(R_FROND_NORMALS_INVERT))
            pArm->m_pBladeFronds->FlipNormalsAndWinding();
    }
}

void CSpineNode::BuildBladeFrond(SSpineLodRecord& record, float fLod, int nArm)
{
    SSpineArmGeometry& arm = *record.m_apArms[std::size_t(nArm)];
    std::vector<SSpinePoint>& aSamples = arm.m_vSamples;

    // Aspect of the frond material's mesh.
    std::int32_t nMaterial = m_nFrondMaterial;
    // A value of -2 takes the material from the parent spine, here only to find the aspect. A
    // parent that is not a spine gives 0, and the default aspect remains.
    if (nMaterial == -2)
    {
        const auto* pParent = dynamic_cast<const CSpineNode*>(GetParentNode());
        nMaterial = pParent != nullptr ? pParent->m_nFrondMaterial : 0;
    }
    float c = 0.25f;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (pModel != nullptr && pModel->GetAssets() != nullptr && nMaterial != 0)
    {
        const SMeshInfo* pMesh = pModel->GetAssets()->GetMesh(nMaterial);
        if (pMesh != nullptr && !pMesh->m_vLods.empty())
        {
            const std::array<float, 6>& e = pMesh->m_vLods[0].OrigExtents;
            bool bValid = true;
            // The first three extents are minima and the last three maxima. An inverted or
            // unbounded box fails, and so does NaN, because its comparisons are false.
            for (int a = 0; a < 3; ++a)
                bValid = bValid && e[std::size_t(a)] <= e[std::size_t(a + 3)] && std::fabs(e[std::size_t(a)]) < FLT_MAX &&
                         std::fabs(e[std::size_t(a + 3)]) < FLT_MAX;
            // A box without height would divide by zero: the default aspect stays.
            if (bValid && e[4] - e[1] != 0.0f)
                c = (e[3] - e[0]) / (e[4] - e[1]);
        }
    }

    const bool bLeafStyle = GetBoolSetting(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS);
    if (!arm.m_pBladeFronds)
        arm.m_pBladeFronds = std::make_unique<SSkinMesh>();
    SSkinMesh& blade = *arm.m_pBladeFronds;
    blade.SetAnchor(GetStartPosition(), bLeafStyle);
    const int nCount = std::max(arm.m_nFrondCount, 0);
    // The range needs at least two rings inside the sample list. The loops below rely on this when
    // they read the sample after a ring.
    if (aSamples.empty() || nCount == 0 || arm.m_nFrondStart < 0 || arm.m_nFrondStart >= int(aSamples.size()) ||
        arm.m_nFrondStart >= arm.m_nFrondEnd || arm.m_nFrondEnd >= int(aSamples.size()))
    {
        blade.ResetCounts();
        return;
    }
    const int nStart = arm.m_nFrondStart;
    const int nEnd = arm.m_nFrondEnd;

    // Size.
    const float fScalar = GetSizeScalar();
    const bool bLock = GetBoolSetting(R_FROND_LOCK_ASPECT_RATIO);
    // With the aspect locked, the width follows the frond's own length. A span of 8 with c = 0.25
    // gives L = 2, and a width setting of 1 then gives f = 1, which is half the full width.
    // Otherwise both sizes follow the spine's size scalar.
    const float L = bLock ? (aSamples[std::size_t(nEnd)].m_fLength - aSamples[std::size_t(nStart)].m_fLength) * c : fScalar;
    float f = GetFloatSetting(R_FROND_WIDTH) * L * 0.5f;
    float g = bLock ? GetFloatSetting(R_FROND_HEIGHT) * c * arm.m_fFrondLength : GetFloatSetting(R_FROND_HEIGHT) * fScalar;
    if (nArm != ARM_MAIN)
    {
        // Side arms shrink or grow their fronds by the same kind of radius scale that the fork
        // settings give the arm.
        const float k = nArm == ARM_LEFT
                            ? (GetFloatSetting(R_BIFURCATION_RADIUS_SCALE) + m_afForkRadiusOffset[0]) *
                                  GetFloatSetting(R_BIFURCATION_LEFT_RADIUS_SCALE)
                            : (GetFloatSetting(R_BIFURCATION_RADIUS_SCALE) + m_afForkRadiusOffset[1]) *
                                  GetFloatSetting(R_BIFURCATION_RIGHT_RADIUS_SCALE);
        f *= k;
        g *= k;
    }
    record.m_fFrondReach = f;

    // Guide vertices across.
    const std::int32_t nStyle = GetIntSetting(R_SEGMENTS_STYLE);
    double h = 0.0;
    if (nStyle == 1 || nStyle == 3)
        h = std::trunc(double(GetCountSetting(R_SEGMENTS_FROND_SHAPE)));
    else
    {
        // The count follows the diagonal of half width and height. With f = 3, g = 4, a scalar of
        // 1 and a setting of 10 the diagonal is 5 and h becomes 25.
        const double d = fScalar != 0.0f ? std::sqrt(double(g) * g + double(f) * f) / fScalar : 0.0;
        h = std::floor(double(GetCountSetting(R_SEGMENTS_FROND_SHAPE)) * d * 0.5);
    }
    if (h > knMaxRingVertices)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL] Frond guide vertices exceed usable value.\n");
        h = knMaxRingVertices;
    }
    // Adding 1 turns segments into vertices. From 25 segments with multipliers of 1 this gives 26,
    // and a frond shape curve of 0.5 then leaves 13.
    h = std::floor(h * GetFloatSetting(R_SEGMENTS_MULTIPLIER) * EvaluateSpineCurve(fLod, R_LOD_SEGMENT_MULTIPLIER)) + 1.0;
    h = std::floor(h * EvaluateSpineCurve(fLod, R_LOD_FROND_SHAPE_SEGMENTS));
    // At least 2 vertices are needed, because the position across divides by H - 1.
    const int H = int(std::clamp(h, 2.0, double(knMaxRingVertices)));
    arm.m_nFrondGuideCount = H;

    // Counted before anything is written; the cap keeps crafted counts from exhausting memory.
    const std::uint64_t uiRings = std::uint64_t(nEnd - nStart + 1);
    // Counts rings that may still be skipped, so this is an upper bound. With H = 5, 10 rings and
    // 3 fronds it is 150. The 64-bit product cannot wrap below the limit.
    const std::uint64_t uiTotal = std::uint64_t(H) * uiRings * std::uint64_t(nCount);
    if (uiTotal > kuMaxNodeVertices || !ReserveNodeVertices(std::uint32_t(uiTotal)))
    {
        blade.ResetCounts();
        // The cleared range tells later steps that the arm has no fronds.
        arm.m_nFrondStart = arm.m_nFrondEnd = -1;
        return;
    }
    blade.ResizeVertices(std::uint32_t(uiTotal));

    // Flips.
    const int nFlip = GetIntSetting(R_FROND_FLIP);
    const bool bEven = (GetSeedId() % 2u) == 0;
    // The flips apply to nodes with an even seed: 1 mirrors the mapping, 2 the shape and 3 both.
    bool bShapeFlip = (nFlip == 2 || nFlip == 3) && bEven;
    bool bMapFlip = (nFlip == 1 || nFlip == 3) && bEven;
    const std::int32_t nEdit = GetOverrideSetting(R_FROND_FLIP);
    // The node's override replaces that choice: 0 keeps it, 1 turns both flips off, 2 mirrors the
    // mapping, 3 the shape and 4 both. An unknown value is reported and also keeps the choice.
    switch (nEdit)
    {
    case 0:
        break;
    case 1:
        bShapeFlip = bMapFlip = false;
        break;
    case 2:
        bShapeFlip = false;
        bMapFlip = true;
        break;
    case 3:
        bShapeFlip = true;
        bMapFlip = false;
        break;
    case 4:
        bShapeFlip = bMapFlip = true;
        break;
    default:
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - %s] Invalid flip setting (%d).\n",
                                qPrintable(GetDisplayName()), int(nEdit));
        break;
    }
    // Stored on the arm because ComputeFrondNormals needs it to point the tangents the right way.
    // The bit is cleared otherwise, as the arm may hold one from an earlier build.
    if (bMapFlip)
        arm.m_uFlags |= SSpineArmGeometry::kuMappingFlip;
    else
        arm.m_uFlags &= std::uint8_t(~SSpineArmGeometry::kuMappingFlip);

    // Contour across, centred on its median.
    std::vector<float> t(static_cast<std::size_t>(H));
    const bool bRightSide = GetIntSetting(R_FROND_CONTOUR_STYLE) == 0;
    for (int i = 0; i < H; ++i)
    {
        float x = float(i) / float(H - 1);
        // For style 0 the curve describes one half, from the middle to the edge, and is mirrored.
        // With H = 5 it is read at 1, 0.5, 0, 0.5 and 1.
        if (bRightSide)
            x = x < 0.5f ? 1.0f - 2.0f * x : (x - 0.5f) * 2.0f;
        t[std::size_t(i)] = EvaluateSpineCurve(x, R_FROND_CONTOUR);
    }
    std::vector<float> sorted = t;
    std::sort(sorted.begin(), sorted.end());
    // Subtracting the median keeps the bulk of the blade level with the spine even if one vertex
    // stands out. Values of 0, 0.1, 0.4, 0.1 and 0 have the median 0.1 and become -0.1, 0, 0.3, 0
    // and -0.1.
    const float fMedian = H % 2 == 1 ? sorted[std::size_t(H / 2)]
                                     : 0.5f * (sorted[std::size_t(H / 2 - 1)] + sorted[std::size_t(H / 2)]);
    for (float& v : t)
        v -= fMedian;

    float r = GetFloatSetting(R_FROND_ROLL) * -180.0f;
    if (m_ucSpineFlags & kuOrientationFlipped)
        r = -r;
    // The tolerance for dropping rings reaches 15 degrees at a setting of 1. A frond with a
    // material mesh keeps all its rings, so it gets none.
    const float o = m_nFrondMaterial != 0 ? 0.0f : GetFloatSetting(R_SEGMENTS_FROND_OPTIMIZATION) * 15.0f;
    const float fRipple = GetFloatSetting(R_WIND_FRONDS_RIPPLE_SCALE);
    const float fWindWeight = GetFloatSetting(R_WIND_WEIGHT);
    const int nSource = GetIntSetting(R_DISPLACEMENT_FROND_SOURCE);
    const float fAmount = GetFloatSetting(R_DISPLACEMENT_FROND_AMOUNT);
    const float fOffset = GetFloatSetting(R_DISPLACEMENT_FROND_OFFSET);
    const float fUTile = GetFloatSetting(R_DISPLACEMENT_FROND_U_TILE);
    const float fVTile = GetFloatSetting(R_DISPLACEMENT_FROND_V_TILE);
    const float fUOffset = GetFloatSetting(R_DISPLACEMENT_FROND_U_OFFSET);
    const float fVOffset = GetFloatSetting(R_DISPLACEMENT_FROND_V_OFFSET);
    // Formed in 64 bits: the rotation's product exceeds any 32-bit cursor.
    const std::uint64_t uiSeed =
        std::uint64_t(GetSeedId()) + std::uint64_t(std::llround(double(std::fabs(GetFloatSetting(R_WIND_ROTATION))) * 2147483648.0));
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, std::uint32_t(uiSeed % 9999u));
    float fPackedSpine = 0.0f;
    const int nMode = SVertexAttributes::CurrentMode();
    if (bLeafStyle)
    {
        const SSpineArmGeometry* pMain = record.m_apArms[ARM_MAIN].get();
        // The direction from the first to the last sample of the main arm, shared by the vertices
        // of side arms too. With fewer than two samples, the first row of the start frame stands
        // in.
        SVector3 d = GetStartFrame().GetRow(0);
        if (pMain != nullptr && pMain->m_vSamples.size() >= 2)
            d = pMain->m_vSamples.back().m_vecPosition - pMain->m_vSamples.front().m_vecPosition;
        fPackedSpine = PackDirection(d.Normalized());
    }

    SBox box;
    GetBoundingBox(box);
    arm.m_nSkippedFrondRings = 0;
    std::uint32_t uiNext = 0;
    const float fLength = arm.m_fFrondLength;
    for (int n = nStart; n <= nEnd; ++n)
    {
        SSpinePoint& sample = aSamples[std::size_t(n)];
        // Distance along the frond from 0 to 1, at which the curves of this ring are read. A frond
        // without length reads them at 0.
        const float w = fLength != 0.0f ? std::clamp((sample.m_fLength - arm.m_fFrondStartDistance) / fLength, 0.0f, 1.0f)
                                        : 0.0f;
        if (n != nStart && n != nEnd && m_nFrondMaterial == 0)
        {
            const float k = std::max(0.0f, EvaluateSpineCurve(w, R_SEGMENTS_FROND_OPTIMIZATION) * o);
            // A ring is dropped when the spine turns less than k between it and the next sample,
            // so straight stretches use fewer vertices. The comparison is strict, so a tolerance
            // of 0 drops nothing. The first and last rings are exempt and keep the frond's full
            // length.
            if (SpineAngleBetween(sample.m_mFrame.GetRow(2), aSamples[std::size_t(n + 1)].m_mFrame.GetRow(2)) < k)
            {
                sample.m_ucFlags |= kuFrondRingSkipped;
                sample.m_nFrondFirstVertex = -1;
                sample.m_nFrondVertexCount = 0;
                ++arm.m_nSkippedFrondRings;
                continue;
            }
        }
        // The flag must be cleared explicitly because samples can still carry it from an earlier
        // pass.
        sample.m_ucFlags &= std::uint8_t(~kuFrondRingSkipped);
        sample.m_nFrondFirstVertex = std::int32_t(uiNext);
        sample.m_nFrondVertexCount = H;
        float wc = EvaluateSpineCurve(w, R_FROND_WIDTH);
        // A curve value of zero would collapse the ring to a point and leave no direction across
        // it, so a tiny width takes its place.
        if (wc == 0.0f)
            wc = f * 0.001f;
        const float hc = EvaluateSpineCurve(w, R_FROND_HEIGHT);
        SMatrix3x3 R = sample.m_mFrame;
        // The quarter turn is applied with the roll, after which row 0 runs across the blade and
        // row 1 is the way the contour and the displacement push.
        R.RotateZ(EvaluateSpineCurve(w, R_FROND_ROLL) * r + 90.0f);
        const SVector3 X = R.GetRow(0);
        const SVector3 Y = R.GetRow(1);
        SMeshVertex* pRing = blade.m_pVertices + uiNext;
        for (int i = 0; i < H; ++i)
        {
            const float a = float(i) / float(H - 1);
            // U runs against the vertex index unless the mapping is flipped. ComputeFrondNormals
            // depends on this direction.
            const float U = bMapFlip ? a : 1.0f - a;
            const float ci = bShapeFlip ? t[std::size_t(H - 1 - i)] : t[std::size_t(i)];
            const float D =
                pModel != nullptr ? pModel->SampleAssetMap(nSource, m_nFrondMaterial, U * fUTile + fUOffset, fVTile * w - fVOffset)
                                  : 0.5f;
            // A map value of 0.5 is neutral. With a sample of 0.75, no offset, a curve of 1 and an
            // amount of 2 the vertex moves by 0.5, and the contour height is added to that.
            const float y = (D - 0.5f + fOffset) * EvaluateSpineCurve(w, R_DISPLACEMENT_FROND_AMOUNT) * fAmount + hc * g * ci;
            const float x = (2.0f * a - 1.0f) * f * wc;
            SMeshVertex& vertex = pRing[i];
            vertex.Init();
            vertex.m_vecPosition = sample.m_vecPosition + X * x + Y * y;
            // Keeps a leaf vertex from lying right on the mesh's anchor by lifting it a thousandth
            // of the half width.
            if (bLeafStyle && (vertex.m_vecPosition - blade.m_vAnchor).Length() < f * 0.001f)
                vertex.m_vecPosition.z += f * 0.001f;
            // A placeholder frame: ComputeFrondNormals replaces it once the neighbouring rings
            // exist.
            vertex.m_vecNormal = {0.0f, 0.0f, 1.0f};
            vertex.m_vecBinormal = {0.0f, 1.0f, 0.0f};
            vertex.m_vecTangent = {1.0f, 0.0f, 0.0f};
            vertex.m_afTexCoords[0] = U;
            vertex.m_afTexCoords[1] = w;
            vertex.m_afLodData[0] = vertex.m_vecPosition.x;
            vertex.m_afLodData[1] = vertex.m_vecPosition.y;
            vertex.m_afLodData[2] = vertex.m_vecPosition.z;
            vertex.m_afLodData[3] = 1.0f;
            vertex.m_sAttributes = sample.m_sAttributes;
            vertex.m_uiColor = 0;
            SMeshVertexExtra& extra = blade.m_pVertexExtras[uiNext + std::uint32_t(i)];
            extra.Init();
            // Despite the field's name, these hold the position of the spine sample that the
            // vertex belongs to.
            extra.m_vAmbientOcclusion[0] = sample.m_vecPosition.x;
            extra.m_vAmbientOcclusion[1] = sample.m_vecPosition.y;
            extra.m_vAmbientOcclusion[2] = sample.m_vecPosition.z;
            extra.m_vAmbientOcclusion[3] = 0.0f;
            extra.m_afValues7[0] = 0.0f;
            extra.m_afValues7[1] = 1.0f;
            // These three form a vector, which CopyFrondsAroundSpine has to turn together with the
            // normal.
            extra.m_afValues7[2] = sample.m_vecAux.x;
            extra.m_afValues7[3] = sample.m_vecAux.y;
            extra.m_afValues7[4] = sample.m_vecAux.z;
            // Wind values that do not depend on the normal.
            if (bLeafStyle)
            {
                // In leaf style this coordinate holds the wind weight, so ComputeFrondNormals puts
                // the packed normal into the anchor's fourth value instead.
                vertex.m_afTexCoords[2] =
                    m_nFrondMaterial != 0
                        ? 1.0f
                        : std::clamp(EvaluateSpineCurve(sample.m_fPositionFraction, R_WIND_WEIGHT) * fWindWeight, -10.0f, 10.0f);
                vertex.m_afTexCoords[3] = m_nFrondMaterial != 0
                                              ? PackDirection(aSamples[std::size_t(nStart)].m_mFrame.GetRow(2))
                                              : fPackedSpine;
            }
            else if (nMode == 6 || nMode == 7)
            {
                vertex.m_afTexCoords[3] = 0.0f;
                vertex.m_afAnchor[3] = 0.0f;
            }
            else
            {
                // The ripple is zero on the middle line and strongest at both edges; at U = 0.75
                // it is half the full amount.
                vertex.m_afTexCoords[3] =
                    std::fabs(U - 0.5f) * 2.0f * fRipple * EvaluateSpineCurve(w, R_WIND_FRONDS_RIPPLE_SCALE);
                vertex.m_afAnchor[3] = w;
            }
            box.AddPoint(vertex.m_vecPosition);
        }
        // U along the ring by the mapping.
        const int nMapping = GetIntSetting(R_FROND_MAPPING);
        // Mapping 2 keeps the even spacing set above. The others measure the real distance along
        // the contour, so a bulge does not stretch the texture.
        if (nMapping != 2 && H > 1)
        {
            std::vector<float> s(static_cast<std::size_t>(H), 0.0f);
            for (int i = 1; i < H; ++i)
                s[std::size_t(i)] = s[std::size_t(i - 1)] + (pRing[i].m_vecPosition - pRing[i - 1].m_vecPosition).Length();
            const float S = s.back();
            // The length up to the middle of the ring. With distances 0, 1, 3, 4 and 5, mapping 1
            // gives 0, 0.2, 0.6, 0.8 and 1. Mapping 0 scales each half by itself, giving 0, 0.167,
            // 0.5, 0.75 and 1, so the texture's centre stays on the middle vertex.
            const float m = H % 2 == 1 ? s[std::size_t(H / 2)] : 0.5f * (s[std::size_t(H / 2 - 1)] + s[std::size_t(H / 2)]);
            for (int i = 0; i < H && S > 0.0f; ++i)
            {
                float u = 0.0f;
                if (nMapping == 1)
                    u = s[std::size_t(i)] / S;
                else if (i < H / 2 || (H % 2 == 1 && i == H / 2 && false))
                    u = m > 0.0f ? s[std::size_t(i)] / m * 0.5f : 0.0f;
                else
                    u = S - m > 0.0f ? (s[std::size_t(i)] - m) / (S - m) * 0.5f + 0.5f : 0.5f;
                pRing[i].m_afTexCoords[0] = bMapFlip ? u : 1.0f - u;
            }
        }
        // Advances for kept rings only, so the first frond's vertices lie without gaps.
        uiNext += std::uint32_t(H);
    }
    SetBoundingBox(box);
    // The actual total, with room for the copies that CopyFrondsAroundSpine fills in later.
    blade.CheckVertexCount(uiNext * std::uint32_t(nCount));
}

void CSpineNode::ComputeFrondNormals(SSpineLodRecord& record, int nArm)
{
    SSpineArmGeometry& arm = *record.m_apArms[std::size_t(nArm)];
    if (!arm.m_pBladeFronds)
        return;
    SSkinMesh& blade = *arm.m_pBladeFronds;
    std::vector<SSpinePoint>& aSamples = arm.m_vSamples;
    const int nStart = arm.m_nFrondStart;
    const int nEnd = arm.m_nFrondEnd;
    const bool bMapFlip = (arm.m_uFlags & SSpineArmGeometry::kuMappingFlip) != 0;
    const float fAlignment = GetFloatSetting(R_FROND_NORMALS_ALIGNMENT);
    const float fSpread = GetFloatSetting(R_FROND_NORMALS_SPREAD);
    const float fSeam = GetFloatSetting(R_FROND_NORMALS_LIGHT_SEAM_REDUCTION);
    const bool bLeafStyle = GetBoolSetting(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS);
    const int nMode = SVertexAttributes::CurrentMode();
    const SVector3 vecUp = GetStartFrame().GetRow(1);
    for (int n = nStart; n <= nEnd; ++n)
    {
        const SSpinePoint& sample = aSamples[std::size_t(n)];
        if (FrondRingSkipped(sample) || sample.m_nFrondFirstVertex < 0)
            continue;
        // Looks for the nearest kept ring on either side, since skipped rings have no vertices. If
        // there is none, the ring stands in for itself, so the ends use a difference to one side
        // only.
        int p = n;
        for (int j = n - 1; j >= nStart; --j)
            if (!FrondRingSkipped(aSamples[std::size_t(j)]))
            {
                p = j;
                break;
            }
        int q = n;
        for (int j = n + 1; j <= nEnd; ++j)
            if (!FrondRingSkipped(aSamples[std::size_t(j)]))
            {
                q = j;
                break;
            }
        // Divides by the number of rings, so t stays below 1: with ten rings the last reads the
        // curves at 0.9.
        const float t = float(n - nStart) / float(nEnd - nStart + 1);
        const int H = sample.m_nFrondVertexCount;
        SMeshVertex* pRing = blade.m_pVertices + sample.m_nFrondFirstVertex;
        const SMeshVertex* pPrevious = blade.m_pVertices + aSamples[std::size_t(p)].m_nFrondFirstVertex;
        const SMeshVertex* pNext = blade.m_pVertices + aSamples[std::size_t(q)].m_nFrondFirstVertex;
        for (int j = 0; j < H; ++j)
        {
            SVector3 a = pRing[std::max(j - 1, 0)].m_vecPosition;
            const SVector3 b = pRing[std::min(j + 1, H - 1)].m_vecPosition;
            // Coinciding neighbours would give a zero vector and no normal, so one is shifted
            // slightly along the sample's frame.
            if (a == b)
                a += sample.m_mFrame.GetRow(0) * 0.01f;
            // Points from the higher index to the lower, which is the way U grows by default. A
            // flipped mapping therefore reverses the tangent below.
            const SVector3 vecAcross = a - b;
            const SVector3 vecAlong = pNext[j].m_vecPosition - pPrevious[j].m_vecPosition;
            SMeshVertex& vertex = pRing[j];
            SVector3 vecNormal = vecAcross.Cross(vecAlong).Normalized();
            SVector3 vecTangent = vecAcross.Normalized();
            SVector3 vecBinormal = vecAlong.Normalized();
            if (bMapFlip)
                vecTangent = vecTangent * -1.0f;
            if (fAlignment != 0.0f)
            {
                // A setting of 1 turns by up to 90 degrees about the line across the blade. The
                // tangent lies on that axis and needs no turn.
                const float fAngle = fAlignment * 90.0f * EvaluateSpineCurve(t, R_FROND_NORMALS_ALIGNMENT);
                const SVector3 vecAxis = b - a;
                vecNormal = TurnVectorAboutAxis(vecNormal, vecAxis, fAngle);
                vecBinormal = TurnVectorAboutAxis(vecBinormal, vecAxis, fAngle);
            }
            if (fSpread != 0.0f && H > 1)
            {
                const float s = float(j) / float(H - 1);
                const float a2 = fSpread * 90.0f * EvaluateSpineCurve(t, R_FROND_NORMALS_SPREAD);
                // Fans the normals out from the middle: the angle is -a2 at the first vertex, 0 at
                // the centre and a2 at the last. With a2 = 45, a vertex at s = 0.25 turns by -22.5
                // degrees. The binormal lies on the axis and is left alone.
                const float fAngle = s < 0.5f ? -(1.0f - 2.0f * s) * a2 : (s - 0.5f) * 2.0f * a2;
                const SVector3 vecAxis = vecAlong * -1.0f;
                vecTangent = TurnVectorAboutAxis(vecTangent, vecAxis, fAngle);
                vecNormal = TurnVectorAboutAxis(vecNormal, vecAxis, fAngle);
            }
            if (fSeam != 0.0f)
            {
                const SVector3 vecAxis = vecNormal.Cross(vecUp);
                // The turn is a share of the angle between the normal and the start frame's second
                // row. All three vectors turn alike, so the frame keeps its shape.
                const float fAngle =
                    SpineAngleBetween(vecNormal, vecUp) * fSeam * EvaluateSpineCurve(t, R_FROND_NORMALS_LIGHT_SEAM_REDUCTION);
                vecNormal = TurnVectorAboutAxis(vecNormal, vecAxis, fAngle);
                vecTangent = TurnVectorAboutAxis(vecTangent, vecAxis, fAngle);
                vecBinormal = TurnVectorAboutAxis(vecBinormal, vecAxis, fAngle);
            }
            vertex.m_vecNormal = vecNormal;
            vertex.m_vecTangent = vecTangent;
            vertex.m_vecBinormal = vecBinormal;
            // Packed after the turns so that it matches the stored normal.
            const float fPacked = PackDirection(vecNormal);
            if (bLeafStyle)
                vertex.m_afAnchor[3] = fPacked;
            else
                vertex.m_afTexCoords[2] = fPacked;
            (void)nMode;
        }
    }
}

void CSpineNode::BuildFrondIndices(SSpineLodRecord& record, int nArm)
{
    SSpineArmGeometry& arm = *record.m_apArms[std::size_t(nArm)];
    if (!arm.m_pBladeFronds)
        return;
    SSkinMesh& blade = *arm.m_pBladeFronds;
    const std::vector<SSpinePoint>& aSamples = arm.m_vSamples;
    const int H = arm.m_nFrondGuideCount;
    // Strips lie between kept rings. With rings 0 to 9 and 2 skipped, 8 remain and form 7 pairs.
    const int nPairs = std::max(0, arm.m_nFrondEnd - arm.m_nSkippedFrondRings - arm.m_nFrondStart);
    const int nCount = std::max(1, arm.m_nFrondCount);
    // Two triangles for each of the H - 1 cells in a strip. With H = 5 and 7 pairs this is 24 * 7
    // = 168. The buffer is sized for the copies as well.
    arm.m_nFrondIndexCount = (6 * H - 6) * nPairs;
    blade.ResizeIndices(std::uint32_t(arm.m_nFrondIndexCount * nCount));
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const bool bQuads = pModel != nullptr && pModel->IsLeafGeometryQuads();
    if (bQuads)
        blade.ResizeQuadIndices(std::uint32_t((4 * H - 4) * nPairs * nCount));
    else
        blade.ClearQuadIndices(true);
    std::uint32_t uiEmitted = 0;
    std::uint32_t uiQuads = 0;
    int nA = -1;
    for (int n = arm.m_nFrondStart; n <= arm.m_nFrondEnd; ++n)
    {
        const SSpinePoint& sample = aSamples[std::size_t(n)];
        if (FrondRingSkipped(sample) || sample.m_nFrondFirstVertex < 0)
            continue;
        // The first kept ring has no partner yet, and nA then remembers the last kept ring, so a
        // strip bridges whatever was skipped in between.
        if (nA >= 0)
        {
            const std::uint32_t A = std::uint32_t(aSamples[std::size_t(nA)].m_nFrondFirstVertex);
            const std::uint32_t B = std::uint32_t(sample.m_nFrondFirstVertex);
            // Without the reset, the strip would carry on from the previous pair of rings and join
            // the two with stray triangles.
            blade.ResetStrip();
            for (int k = 0; k < H; ++k)
            {
                blade.PushStripVertex(A + std::uint32_t(k), uiEmitted);
                blade.PushStripVertex(B + std::uint32_t(k), uiEmitted);
            }
            if (bQuads)
                for (int k = 0; k + 1 < H; ++k)
                {
                    // The corners run along the new ring and back along the old one, so the
                    // outline does not cross itself.
                    blade.m_pQuadIndices[uiQuads++] = B + std::uint32_t(k);
                    blade.m_pQuadIndices[uiQuads++] = B + std::uint32_t(k + 1);
                    blade.m_pQuadIndices[uiQuads++] = A + std::uint32_t(k + 1);
                    blade.m_pQuadIndices[uiQuads++] = A + std::uint32_t(k);
                }
        }
        nA = n;
    }
    // The emitted number replaces the estimate, because CopyFrondsAroundSpine uses it as the
    // distance between index blocks.
    arm.m_nFrondIndexCount = std::int32_t(uiEmitted);
    blade.SetIndexCount(uiEmitted);
    if (bQuads)
        blade.m_uiNumQuadIndices = uiQuads;
}

void CSpineNode::CopyFrondsAroundSpine(SSpineLodRecord& record, float /*fLod*/, int nArm)
{
    SSpineArmGeometry& arm = *record.m_apArms[std::size_t(nArm)];
    // A mesh frond with indices takes the blade's place, so there is no blade to repeat.
    if (!arm.m_pBladeFronds || (arm.m_pMeshFronds && arm.m_pMeshFronds->m_uiNumIndices > 0))
        return;
    SSkinMesh& blade = *arm.m_pBladeFronds;
    const std::vector<SSpinePoint>& aSamples = arm.m_vSamples;
    const int nCount = arm.m_nFrondCount;
    // The vertex total already includes the copies, so dividing by their number gives the size of
    // one block.
    const std::uint32_t uiPerFrond = blade.m_uiNumVertices / std::uint32_t(std::max(1, nCount));
    const std::uint32_t uiIndices = std::uint32_t(arm.m_nFrondIndexCount);
    const std::uint32_t uiQuads = blade.m_uiNumQuadIndices;
    const float fSpacing = GetFloatSetting(R_FROND_SPACING);
    const bool bFlip = GetIntSetting(R_FROND_FLIP) != 0;
    const float fStartV = aSamples[std::size_t(arm.m_nFrondStart)].m_fPositionFraction;
    const float fEndV = aSamples[std::size_t(arm.m_nFrondEnd)].m_fPositionFraction;
    for (int j = 1; j < nCount; ++j)
    {
        const std::uint32_t uiOffset = std::uint32_t(j) * uiPerFrond;
        for (int n = arm.m_nFrondStart; n <= arm.m_nFrondEnd; ++n)
        {
            const SSpinePoint& sample = aSamples[std::size_t(n)];
            if (FrondRingSkipped(sample) || sample.m_nFrondFirstVertex < 0)
                continue;
            const float x = fEndV != fStartV ? (sample.m_fPositionFraction - fStartV) / (fEndV - fStartV) : 0.0f;
            // Half a turn is shared out because a blade reaches to both sides of the spine. With 3
            // fronds, a spacing of 1 and a curve of 1, the copies stand at 60 and 120 degrees. The
            // curve is read at the ring's place in the frond, so the spacing can change along the
            // spine.
            const float fAngle = EvaluateSpineCurve(x, R_FROND_SPACING) * float(j) * (180.0f / float(nCount) * fSpacing);
            SMatrix3x3 M;
            M.SetIdentity();
            const SVector3 vecAxis = sample.m_mFrame.GetRow(2).Normalized();
            // A zero axis cannot be turned about; the identity set above then leaves the copy
            // where the first frond is.
            if (vecAxis.LengthSquared() != 0.0f && fAngle != 0.0f)
                M.RotateAxis(SAxisAngle(vecAxis, fAngle));
            M.Orthonormalize();
            for (int i = 0; i < sample.m_nFrondVertexCount; ++i)
            {
                const std::uint32_t uiFrom = std::uint32_t(sample.m_nFrondFirstVertex + i);
                const SMeshVertex& from = blade.m_pVertices[uiFrom];
                SMeshVertex& to = blade.m_pVertices[uiOffset + uiFrom];
                to = from;
                // Turned about the sample's centre, so the copy meets the spine at the same point
                // as the first frond.
                to.m_vecPosition = sample.m_vecPosition + M.Transform(from.m_vecPosition - sample.m_vecPosition);
                to.m_vecNormal = M.Transform(from.m_vecNormal);
                to.m_vecBinormal = M.Transform(from.m_vecBinormal);
                to.m_vecTangent = M.Transform(from.m_vecTangent);
                // Every second copy mirrors its texture if a flip setting is chosen, so
                // neighbouring fronds look less alike.
                if (j % 2 == 1 && bFlip)
                    to.m_afTexCoords[0] = 1.0f - from.m_afTexCoords[0];
                for (int w = 0; w < 3; ++w)
                    to.m_afLodData[w] = to.m_vecPosition[w];
                to.m_uiColor = 0;
                SMeshVertexExtra& extra = blade.m_pVertexExtras[uiOffset + uiFrom];
                extra = blade.m_pVertexExtras[uiFrom];
                const SVector3 vecAux = M.Transform(SVector3(extra.m_afValues7[2], extra.m_afValues7[3], extra.m_afValues7[4]));
                extra.m_afValues7[2] = vecAux.x;
                extra.m_afValues7[3] = vecAux.y;
                extra.m_afValues7[4] = vecAux.z;
            }
        }
        // Block j is written behind the earlier ones and the first block is only read, so the
        // shift is not added twice.
        for (std::uint32_t i = 0; i < uiIndices; ++i)
            blade.m_pIndices[std::uint32_t(j) * uiIndices + i] = blade.m_pIndices[i] + uiOffset;
        if (blade.m_pQuadIndices != nullptr)
            for (std::uint32_t i = 0; i < uiQuads; ++i)
                blade.m_pQuadIndices[std::uint32_t(j) * uiQuads + i] = blade.m_pQuadIndices[i] + uiOffset;
    }
    // Raised only after the copying. The quad count must also grow from the value read at the
    // start, which covers a single frond.
    blade.SetIndexCount(uiIndices * std::uint32_t(nCount));
    if (blade.m_pQuadIndices != nullptr)
        blade.m_uiNumQuadIndices = uiQuads * std::uint32_t(nCount);
}
