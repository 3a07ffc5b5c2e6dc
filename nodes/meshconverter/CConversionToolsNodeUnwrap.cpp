/*
 * Cuts the triangles around a spine out of the parent mesh and unrolls them into texture space,
 * with U as the angle around the spine, V as the position along it and height as the distance from
 * it. CaptureAgainstSpine does this for the region and the blends alike; a null blend pointer
 * means the region. Blends are pieces of surface from just outside the region or around a custom
 * point, laid over its ends so that the tile can repeat. Heights stay in mesh units, apart from
 * the localisation, until NormalizeRegionHeights rescales them at the end.
 */
#include "nodes/meshconverter/CConversionToolsNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/MeshLimbCapture.h"
#include "scene/helpers/CTopoHelper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <numbers>

namespace
{
constexpr int knConverterNotConvertible = 8;
constexpr int knConverterTopBlend = 9;
constexpr int knConverterBottomBlend = 10;

// Seam marks of an unwrapped vertex: its U lies near 0 or near 1 of the turn.
constexpr std::uint8_t kuUnwrapLow = 1;
constexpr std::uint8_t kuUnwrapHigh = 2;

// These accessors return references into the vertex extras, so assigning through them stores the
// value. They keep the choice of slots in one place for writing, binning and normalising.
float& UnwrapU(SMeshVertexExtra& extra)
{
    return extra.m_afValues0[0];
}
float& UnwrapV(SMeshVertexExtra& extra)
{
    return extra.m_afValues0[1];
}
float& UnwrapHeight(SMeshVertexExtra& extra)
{
    return extra.m_afValues7[2];
}
} // namespace

// Returns false only when the mesh has no geometry; an empty spine returns true and adds nothing.
// New data is appended, and aVertices and aExtras must stay equally long because one index serves
// both.
bool CConversionToolsNode::CaptureAgainstSpine(CNode& mesh, const std::vector<SRegionSpinePoint>& aSpine,
                                               SRegionBlend* pBlend, std::vector<SMeshVertex>& aVertices,
                                               std::vector<SMeshVertexExtra>& aExtras,
                                               std::vector<std::uint32_t>& aIndices)
{
    const SSkinMesh* pSource = mesh.GetGeometryPartBuffer(0, 0);
    if (pSource == nullptr)
        return false;
    if (aSpine.empty())
        return true;
    const float fClearance = ParamFloat(R_REGION_CLEARANCE);
    const float fLocalization = ParamFloat(R_HEIGHT_LOCALIZATION);
    const std::size_t uFirstVertex = aVertices.size();
    const std::size_t uFirstIndex = aIndices.size();
    aIndices.reserve(uFirstIndex + 1000);

    // Triangles with one corner inside are taken whole; corners keep their first new number.
    std::map<std::uint32_t, std::uint32_t> mapRenumber;
    for (std::uint32_t t = 0; t + 2 < pSource->m_uiNumIndices; t += 3)
    {
        const std::uint32_t* puCorners = pSource->m_pIndices + t;
        bool bTaken = false;
        // Each index is checked before its vertex is read, and a triangle with an index out of
        // range is dropped whole, even if another corner lies inside.
        for (int k = 0; k < 3 && !bTaken; ++k)
            bTaken = puCorners[k] < pSource->m_uiNumVertices &&
                     IsInsideRegion(pSource->m_pVertices[puCorners[k]].m_vecPosition, fClearance, aSpine);
        if (!bTaken || puCorners[0] >= pSource->m_uiNumVertices || puCorners[1] >= pSource->m_uiNumVertices ||
            puCorners[2] >= pSource->m_uiNumVertices)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            // emplace adds an entry only for a source vertex not met before, so triangles that
            // share a corner also share the new vertex. The map lives for one call, so two blends
            // never share vertices.
            auto [it, bNew] = mapRenumber.emplace(puCorners[k], std::uint32_t(aVertices.size()));
            if (bNew)
            {
                SMeshVertex vertex = pSource->m_pVertices[puCorners[k]];
                vertex.m_fPositionW = 1.0f;
                vertex.m_afLodData[3] = 1.0f;
                aVertices.push_back(vertex);
                aExtras.emplace_back();
                m_boxCapture.AddPoint(vertex.m_vecPosition);
            }
            aIndices.push_back(it->second);
        }
    }

    // The marks cover only the vertices taken so far in this call, hence the offset by
    // uFirstVertex. Seam copies added later have none and need none.
    std::vector<std::uint8_t> auMarks(aVertices.size() - uFirstVertex, 0);
    for (std::size_t i = uFirstVertex; i < aVertices.size(); ++i)
    {
        const SVector3& vecPoint = aVertices[i].m_vecPosition;
        // Whole triangles bring in corners outside the region. These starting values, the line
        // from first to last centre and a V of 0, hold for whatever LocateOnRegionSpine leaves
        // unset.
        SVector3 vecStart = aSpine.front().m_vecCentre;
        SVector3 vecEnd = aSpine.back().m_vecCentre;
        float fV = 0.0f;
        SMatrix3x3 matFrame = aSpine.front().m_matFrame;
        float fMinimum = 0.0f;
        float fMaximum = 0.0f;
        LocateOnRegionSpine(vecPoint, fClearance, aSpine, vecStart, vecEnd, fV, matFrame, &fMinimum, &fMaximum);
        const SVector3 vecAxis = vecEnd - vecStart;
        const float fAxisSquared = vecAxis.LengthSquared();
        // The foot is the nearest point on the endless line through the segment, so it may lie
        // beyond either end. For a segment from (0, 0, 0) to (0, 0, 10) and a point (3, 0, 4), the
        // factor is 40 / 100, the foot (0, 0, 4) and the height 3.
        const SVector3 vecFoot =
            fAxisSquared > 0.0f ? vecStart + vecAxis * ((vecPoint - vecStart).Dot(vecAxis) / fAxisSquared) : vecStart;
        const SVector3 vecRadial = (vecPoint - vecFoot).Normalized();
        const SVector3 vecX = matFrame.GetRow(0);
        float fAngle = 0.0f;
        const float fLengths = vecRadial.Length() * vecX.Length();
        if (fLengths > 0.0f)
        {
            const float fCos = vecRadial.Dot(vecX) / fLengths;
            // Rounding can push the cosine slightly past 1 or -1, where acos returns NaN, so those
            // cases are answered directly.
            fAngle =
                fCos >= 1.0f ? 0.0f : (fCos <= -1.0f ? 180.0f : std::acos(fCos) * 180.0f / std::numbers::pi_v<float>);
        }
        float fU = 0.0f;
        std::uint8_t& uMark = auMarks[i - uFirstVertex];
        // acos gives only 0 to 180 degrees, so the cross product decides which half of the turn
        // the point is in. An angle of 90 degrees becomes U 0.25 on the positive side and 0.75 on
        // the other.
        if (vecX.Cross(vecRadial).Dot(matFrame.GetRow(2)) > 0.0f)
        {
            fU = fAngle / 360.0f;
            uMark = fU < 0.33f ? kuUnwrapLow : 0;
        }
        else
        {
            fU = (360.0f - fAngle) / 360.0f;
            uMark = fU > 0.667f ? kuUnwrapHigh : 0;
        }
        float fHeight = (vecPoint - vecFoot).Length();
        // The raw range is taken before localisation, since the mean radius computed from it later
        // must be a real distance.
        if (pBlend == nullptr)
        {
            m_fRawMinimum = std::min(m_fRawMinimum, fHeight);
            m_fRawMaximum = std::max(m_fRawMaximum, fHeight);
        }
        // Blends the distance with its relative place in the local range. For a height of 3 in a
        // range of 2 to 4, the relative value is 0.5, so a localisation of 0.5 gives 1.75 and a
        // localisation of 1 gives 0.5.
        if (fMaximum > fMinimum)
            fHeight += fLocalization * ((fHeight - fMinimum) / (fMaximum - fMinimum) - fHeight);
        if (pBlend == nullptr)
        {
            m_fHeightMinimum = std::min(m_fHeightMinimum, fHeight);
            m_fHeightMaximum = std::max(m_fHeightMaximum, fHeight);
        }
        else if (pBlend->m_bOwnRange)
        {
            pBlend->m_fHeightMinimum = std::min(pBlend->m_fHeightMinimum, fHeight);
            pBlend->m_fHeightMaximum = std::max(pBlend->m_fHeightMaximum, fHeight);
        }
        SMeshVertexExtra& extra = aExtras[i];
        if (pBlend != nullptr)
        {
            const float fBlendV = fV;
            // Converts V from a share of the blend's length to a share of the region's: with a
            // ratio of 0.25, a V of 0.8 becomes 0.2, or 0.8 again after the flip. The seam marks
            // stay usable after a U flip because low and high merely change places.
            fV = fBlendV * pBlend->m_fLengthRatio;
            if (pBlend->m_bFlipU)
                fU = 1.0f - fU;
            if (pBlend->m_bFlipV)
                fV = 1.0f - fV;
            // The mask runs on the blend's own V, before scaling and flipping: a stretch of 0.2
            // and a V of 0.5 give 0.4. The value after it tells the flipped blend from the other.
            aVertices[i].m_sAttributes.m_afValues[1] = std::min((1.0f - pBlend->m_fStretch) * fBlendV, 0.95f);
            aVertices[i].m_sAttributes.m_afValues[2] = pBlend->m_bFlipV ? 1.0f : 0.0f;
        }
        UnwrapU(extra) = fU;
        UnwrapV(extra) = fV;
        UnwrapHeight(extra) = fHeight;
    }

    // A triangle with corners at both ends of the turn crosses the seam: it becomes degenerate and
    // two copies take its place, one shifted up a turn and one down.
    const std::size_t uIndexEnd = aIndices.size();
    // The end is fixed beforehand because the loop itself appends indices; the shifted copies must
    // not be tested again.
    for (std::size_t t = uFirstIndex; t + 2 < uIndexEnd; t += 3)
    {
        bool bLow = false;
        bool bHigh = false;
        for (int k = 0; k < 3; ++k)
        {
            const std::uint8_t uMark = auMarks[aIndices[t + std::size_t(k)] - uFirstVertex];
            bLow = bLow || uMark == kuUnwrapLow;
            bHigh = bHigh || uMark == kuUnwrapHigh;
        }
        if (!bLow || !bHigh)
            continue;
        const std::array<std::uint32_t, 3> auCorners = {aIndices[t], aIndices[t + 1], aIndices[t + 2]};
        // Collapsing the triangle onto one vertex gives it no area and leaves the positions of the
        // remaining indices unchanged. The corners were saved first, as they are still needed for
        // the copies.
        aIndices[t] = aIndices[t + 1] = aIndices[t + 2] = std::uint32_t(uFirstVertex);
        for (const bool bRaise : {true, false})
        {
            for (const std::uint32_t uCorner : auCorners)
            {
                // Vertex and extra are copied to locals because push_back may move the arrays.
                // Corners at U 0.95, 0.98 and 0.04 become 0.95, 0.98 and 1.04 in the raised copy,
                // and -0.05, -0.02 and 0.04 in the lowered one, so each edge of the tile is
                // covered.
                SMeshVertex vertex = aVertices[uCorner];
                SMeshVertexExtra extra = aExtras[uCorner];
                float& fU = UnwrapU(extra);
                while (bRaise && fU < 0.667f)
                    fU += 1.0f;
                while (!bRaise && fU > 0.333f)
                    fU -= 1.0f;
                aIndices.push_back(std::uint32_t(aVertices.size()));
                aVertices.push_back(vertex);
                aExtras.push_back(extra);
            }
        }
    }

    // A flat frame in texture space: normal Z, tangent X, binormal -Y.
    for (std::size_t i = uFirstVertex; i < aVertices.size(); ++i)
    {
        aVertices[i].m_vecNormal = SVector3(0.0f, 0.0f, 1.0f);
        aVertices[i].m_vecTangent = SVector3(1.0f, 0.0f, 0.0f);
        aVertices[i].m_vecBinormal = SVector3(0.0f, -1.0f, 0.0f);
    }
    return true;
}

void CConversionToolsNode::CaptureRegionMesh(CNode& mesh)
{
    const SSkinMesh* pSource = mesh.GetGeometryPartBuffer(0, 0);
    if (pSource == nullptr)
    {
        m_bRegionValid = false;
        ReportMessage(knConverterNotConvertible);
        return;
    }
    // A mesh without indices or a missing spine makes the region invalid without a message, unlike
    // a mesh that has no geometry buffer.
    if (pSource->m_uiNumIndices == 0 || m_aRegionSpine.empty())
    {
        m_bRegionValid = false;
        return;
    }
    std::vector<SMeshVertex> aVertices;
    std::vector<SMeshVertexExtra> aExtras;
    std::vector<std::uint32_t> aIndices;
    CaptureAgainstSpine(mesh, m_aRegionSpine, nullptr, aVertices, aExtras, aIndices);

    std::array<std::vector<float>, 10> aBins;
    if (m_fHeightMaximum > m_fHeightMinimum)
    {
        for (SMeshVertexExtra& extra : aExtras)
        {
            // Seam copies have a U outside 0 to 1 and are wrapped back to find their bin.
            float fU = UnwrapU(extra);
            while (fU < 0.0f)
                fU += 1.0f;
            while (fU > 1.0f)
                fU -= 1.0f;
            // Rounding picks the nearest of ten evenly spaced positions, so U 0 goes to bin 0, 0.5
            // to bin 5 and 1 to bin 9. The two end bins cover half as much of the turn as the
            // others.
            aBins[std::size_t(std::clamp(int(9.0f * fU + 0.5f), 0, 9))].push_back(UnwrapHeight(extra));
        }
    }
    ComputeDetailProfile(aBins, m_afDetailProfile);
    m_cRegionSkin.SetFromArrays(aVertices, aIndices, &aExtras, nullptr);
}

// Measures how uneven the surface is in each part of the turn, as the standard deviation of the
// heights, and turns this into ten weights from 0.1 to 1. If all bins are equally uneven, or all
// are empty, each weight is 0.5.
void CConversionToolsNode::ComputeDetailProfile(const std::array<std::vector<float>, 10>& aBins,
                                                std::vector<float>& afProfile)
{
    std::array<float, 10> afSpread{};
    for (std::size_t b = 0; b < aBins.size(); ++b)
    {
        const std::vector<float>& afHeights = aBins[b];
        // An empty bin keeps a spread of 0 and so counts as perfectly even.
        if (afHeights.empty())
            continue;
        float fMean = 0.0f;
        for (float fHeight : afHeights)
            fMean += fHeight;
        fMean /= float(afHeights.size());
        float fVariance = 0.0f;
        for (float fHeight : afHeights)
            fVariance += (fHeight - fMean) * (fHeight - fMean);
        afSpread[b] = std::sqrt(fVariance / float(afHeights.size()));
    }
    auto MapToUnit = [](std::array<float, 10>& afValues, float fEqual, auto Shape)
    {
        const auto [itMin, itMax] = std::minmax_element(afValues.begin(), afValues.end());
        const float fMin = *itMin;
        const float fMax = *itMax;
        for (float& fValue : afValues)
            fValue = fMax > fMin ? Shape((fValue - fMin) / (fMax - fMin)) : fEqual;
    };
    // Cubing holds back the middle values so that strong detail stands out: spreads of 1, 2 and 3
    // become 0, 0.125 and 1. The value for equal spreads, 0.125, is the cube of one half.
    MapToUnit(afSpread, 0.125f, [](float x) { return x * x * x; });
    std::array<float, 10> afSmooth{};
    for (std::size_t i = 0; i < afSpread.size(); ++i)
    {
        // The first and last bins average with their single neighbour; the smoothing does not wrap
        // around the turn.
        if (i == 0)
            afSmooth[i] = (afSpread[0] + afSpread[1]) * 0.5f;
        else if (i + 1 == afSpread.size())
            afSmooth[i] = (afSpread[i] + afSpread[i - 1]) * 0.5f;
        else
            afSmooth[i] = (afSpread[i - 1] + afSpread[i] + afSpread[i + 1]) / 3.0f;
    }
    MapToUnit(afSmooth, 0.5f, [](float x) { return 0.1f + 0.9f * x; });
    afProfile.assign(afSmooth.begin(), afSmooth.end());
}

void CConversionToolsNode::CaptureBlendSpines(const CNode& mesh)
{
    const float fHint =
        m_aRegionSpine.size() >= 2 ? (m_aRegionSpine[1].m_vecCentre - m_aRegionSpine[0].m_vecCentre).Length() : 1.0f;
    // Both blends are reset even though some sources capture only one, so the other cannot carry
    // over a spine or range from an earlier pass.
    for (SRegionBlend& blend : m_aBlends)
    {
        blend.m_bCaptured = false;
        blend.m_bCaptureFailed = false;
        blend.m_aSpine.clear();
        blend.m_bOwnRange = false;
        blend.m_fHeightMinimum = FLT_MAX;
        blend.m_fHeightMaximum = -FLT_MAX;
    }
    if (m_aRegionSpine.empty())
        return;
    const SRegionSpinePoint& first = m_aRegionSpine.front();
    const SRegionSpinePoint& last = m_aRegionSpine.back();
    const float fTotal = last.m_fLength;
    const int nLimit = ParamInt(R_CURVE_MAX_ITERATIONS);

    auto Capture = [&](int nBlend, const SVector3& vecStart, const SVector3& vecDirection, const SVector3& vecTwist,
                       bool bFlip, bool bOwnRange)
    {
        SRegionBlend& blend = m_aBlends[std::size_t(nBlend)];
        const bool bTop = nBlend == 0;
        // The range parameter counts in radii of the region's first sample, for both blends: a
        // range of 0.5 and a radius of 4 give a length of 2, and on a region 20 long a ratio of
        // 0.1.
        const float fLength = ParamFloat(bTop ? R_TOP_BLEND_RANGE : R_BOTTOM_BLEND_RANGE) * first.m_fRadius;
        float fMeanRadius = 0.0f;
        blend.m_bCaptured = true;
        // A true result means failure. It is reported and kept in this blend alone, so the region
        // and the other blend can still be used.
        blend.m_bCaptureFailed = CaptureFixedLengthSpine(mesh, vecStart, vecDirection, vecTwist, fLength, fHint, nLimit,
                                                         blend.m_aSpine, 1.0f, fMeanRadius);
        if (blend.m_bCaptureFailed)
            ReportMessage(bTop ? knConverterTopBlend : knConverterBottomBlend);
        blend.m_fLengthRatio = fTotal > 0.0f ? fLength / fTotal : 0.0f;
        blend.m_fShift = ParamFloat(bTop ? R_TOP_SHIFT : R_BOTTOM_SHIFT);
        blend.m_fStretch = std::clamp(ParamFloat(bTop ? R_TOP_STRETCH : R_BOTTOM_STRETCH), 0.0f, 1.0f);
        blend.m_fRepeat = float(ParamInt(bTop ? R_TOP_REPEAT : R_BOTTOM_REPEAT));
        blend.m_bFlipU = bFlip;
        blend.m_bFlipV = bFlip;
        blend.m_bOwnRange = bOwnRange;
    };
    switch (m_eBlendSource)
    {
    case BLEND_FROM_BELOW:
        // The surface below the bottom continues the tile past its top edge. The spine runs
        // downwards, which reverses both the sense of the angle and the direction of V, so both
        // are flipped and the blend starts at V 1.
        Capture(0, m_vecBottomCopy, -first.m_vecTangent, first.m_matFrame.GetRow(0), true, false);
        break;
    case BLEND_FROM_ABOVE:
        // The surface above the top is what should follow at the bottom edge. Its spine runs the
        // same way as the region's, so nothing is flipped.
        Capture(1, last.m_vecCentre, last.m_vecTangent, last.m_matFrame.GetRow(0), false, false);
        break;
    case BLEND_CUSTOM_POINT:
    {
        SMatrix3x3 matRotation;
        if (CTopoHelper* pHelper = m_apHelpers[POINT_CUSTOM])
            matRotation.RotateAxis(pHelper->GetRotation());
        const SVector3 vecAxis = matRotation.Transform(SVector3(0.0f, 0.0f, 1.0f));
        const SVector3& vecCustom = m_avecRegionWorld[POINT_CUSTOM];
        // One point supplies both blends by going out in opposite directions. Its surface may have
        // quite different radii from the region's, so these blends are normalised by their own
        // range.
        Capture(0, vecCustom, -vecAxis, first.m_matFrame.GetRow(0), true, true);
        Capture(1, vecCustom, vecAxis, first.m_matFrame.GetRow(0), false, true);
        break;
    }
    default:
        break;
    }
}

void CConversionToolsNode::AppendBlendMesh(CNode& mesh, SRegionBlend& blend, std::vector<SMeshVertex>& aVertices,
                                           std::vector<SMeshVertexExtra>& aExtras, std::vector<std::uint32_t>& aIndices)
{
    // A failed capture lays nothing over the tile.
    if (blend.m_aSpine.empty() || blend.m_bCaptureFailed)
        return;
    const std::size_t uFirstVertex = aVertices.size();
    if (!CaptureAgainstSpine(mesh, blend.m_aSpine, &blend, aVertices, aExtras, aIndices))
    {
        m_bRegionValid = false;
        return;
    }
    // The mask's U coordinate.
    for (std::size_t i = uFirstVertex; i < aVertices.size(); ++i)
        aVertices[i].m_sAttributes.m_afValues[0] = UnwrapU(aExtras[i]) * blend.m_fRepeat + blend.m_fShift;
    if (blend.m_bOwnRange)
    {
        // The ranges of both blends are merged, as they share one skin and are scaled together.
        m_fBlendHeightMinimum = std::min(m_fBlendHeightMinimum, blend.m_fHeightMinimum);
        m_fBlendHeightMaximum = std::max(m_fBlendHeightMaximum, blend.m_fHeightMaximum);
    }
}

void CConversionToolsNode::NormalizeRegionHeights()
{
    // The test fails only when no region vertex was recorded. A raw range of 3 to 5 gives a mean
    // radius of 4 and a relative variation of 0.5.
    if (m_fRawMaximum >= m_fRawMinimum)
    {
        m_fMeanRawRadius = (m_fRawMinimum + m_fRawMaximum) * 0.5f;
        m_fRelativeRadiusVariation =
            m_fMeanRawRadius > 0.0f ? (m_fRawMaximum - m_fRawMinimum) / m_fMeanRawRadius : 0.0f;
    }
    else
    {
        m_fMeanRawRadius = 0.0f;
        m_fRelativeRadiusVariation = 0.0f;
    }
    auto Normalize = [](SSkinMesh& skin, float fMinimum, float fMaximum)
    {
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            float& fHeight = UnwrapHeight(skin.m_pVertexExtras[i]);
            // Heights are replaced in place, so this may run only once per capture; a second run
            // would scale values that are already scaled. A flat surface gets 0.5 instead of a
            // division by zero.
            fHeight = fMaximum > fMinimum ? (fHeight - fMinimum) / (fMaximum - fMinimum) : 0.5f;
        }
    };
    Normalize(m_cRegionSkin, m_fHeightMinimum, m_fHeightMaximum);
    // Looking at the first blend is enough: a custom point sets the flag on both blends, and the
    // other sources set it on neither.
    if (m_aBlends[0].m_bOwnRange)
        Normalize(m_cBlendSkin, m_fBlendHeightMinimum, m_fBlendHeightMaximum);
    else
        Normalize(m_cBlendSkin, m_fHeightMinimum, m_fHeightMaximum);
}
