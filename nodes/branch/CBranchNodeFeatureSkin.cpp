/*
 * Replaces a branch level's ring-built skin with one triangulated in the unrolled (U, V) plane, so
 * that vertices can sit between the rings as well as on them. BuildFeatureSkin takes the ring
 * vertices as its first points, appends points from feature meshes, vertex edits and painting, and
 * runs a Delaunay triangulation over the lot. Points are then turned back into 3D vertices from
 * the two spine points around them, and later passes settle normals, edits, lighting and seams.
 * The spine points and the ring skin must exist before the call, and point i stays vertex i from
 * the first pass to the last.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/CDelaunayTriangulator.h"
#include "framework/CNoiseGenerator.h"
#include "nodes/branch/SDisplacementSettings.h"
#include "nodes/branch/SFlareSettings.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/branch/SShapeDisplacementSettings.h"
#include "nodes/branch/SVertexDisplacementInput.h"
#include "nodes/branch/SWeldBand.h"
#include "nodes/SpineFrameTurns.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <numbers>
#include <vector>

namespace
{
// Rounds down to a grid of 0.00001 after a trip through float, so 0.123456 becomes 0.12345. Two
// values closer than one step can still land on different sides of a grid line and stay apart.
double QuantizeFeatureCoordinate(double d)
{
    // Coincident points from different sources collapse into one triangulation point.
    return std::floor(double(float(d)) * 100000.0) / 100000.0;
}

// Painted colour layers add to the spine's colour at (fU, fV) on the skin.
std::uint32_t LerpFeatureColor(std::uint32_t a, std::uint32_t b, float t, const SNodeFreehandData* pFreehand,
                               float fU, float fV)
{
    // Channels are handled as four bytes, lowest first, and blended as fractions. Bytes 0 and 255
    // at t = 0.5 give 0.5, which is stored as 128 after the rounding below.
    float afColor[4];
    for (int c = 0; c < 4; ++c)
    {
        const float fa = float((a >> (8 * c)) & 0xffu) / 255.0f;
        const float fb = float((b >> (8 * c)) & 0xffu) / 255.0f;
        afColor[c] = fa + (fb - fa) * t;
    }
    if (pFreehand != nullptr)
        pFreehand->ApplyPaintedColor(afColor, fU, fV);
    std::uint32_t uiOut = 0;
    // The clamp comes after painting because a channel above 1 would spill into the next byte when
    // shifted and combined.
    for (int c = 0; c < 4; ++c)
        uiOut |= std::uint32_t(std::trunc(std::clamp(afColor[c], 0.0f, 1.0f) * 255.0f + 0.5f)) << (8 * c);
    return uiOut;
}

// A frame whose normal changed gets its binormal and tangent back at right angles to it.
void SetFeatureNormal(SMeshVertex& vertex, const SVector3& vecNormal)
{
    vertex.m_vecNormal = vecNormal;
    SVector3 vecBinormal = vecNormal.Cross(vertex.m_vecTangent);
    // A normal parallel to the tangent spans no plane with it. The new normal is then kept, with
    // the old binormal and tangent left in place.
    if (vecBinormal.Normalize() == 0.0f)
        return;
    vertex.m_vecBinormal = vecBinormal;
    SVector3 vecTangent = vecBinormal.Cross(vecNormal);
    vecTangent.Normalize();
    vertex.m_vecTangent = vecTangent;
}

// Both vertices get one position and one frame.
void JoinFeatureSeam(SMeshVertex& a, SMeshVertex& b)
{
    // The shared values are all worked out before either vertex is written, so both get the same
    // frame. The binormal comes from the averaged normal and tangent, and the tangent is then
    // rebuilt from it, which leaves the averaged normal as the fixed axis.
    const SVector3 n = (a.m_vecNormal + b.m_vecNormal).Normalized();
    const SVector3 t = (a.m_vecTangent + b.m_vecTangent).Normalized();
    const SVector3 binormal = n.Cross(t).Normalized();
    const SVector3 tangent = binormal.Cross(n).Normalized();
    const SVector3 p = (a.m_vecPosition + b.m_vecPosition) * 0.5f;
    for (SMeshVertex* pVertex : {&a, &b})
    {
        pVertex->m_vecNormal = n;
        pVertex->m_vecBinormal = binormal;
        pVertex->m_vecTangent = tangent;
        pVertex->m_vecPosition = p;
        pVertex->m_afLodData[0] = p.x;
        pVertex->m_afLodData[1] = p.y;
        pVertex->m_afLodData[2] = p.z;
    }
}
} // namespace

// Works in place: the ring skin in record is read for its coordinates, copied, and then
// overwritten. The early return for missing input leaves it as it was, whereas an exception during
// the rebuild resets the computed data.
void CBranchNode::BuildFeatureSkin(SBranchLodGeometry& record, int nLevel, float fDetail)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SSkinMesh& skin = record.m_sMainSkin;
    const int nSpine = int(aPoints.size());
    // The node's sampled length is level 0's; a level built on its own carries it too.
    const float fSampledLength = m_fSampledLength > 0.0f ? m_fSampledLength : record.m_fSampledLength;
    // Without a length or rings the parameter plane has no aspect to unroll by.
    if (nSpine < 2 || !(fSampledLength > 0.0f) || !(m_fRadius > 0.0f) || skin.m_uiNumVertices == 0)
        return;
    SNodeVertexEdits* pEdits = GetVertexEdits(0, nLevel, false);
    // W is the circumference as a share of the length, which puts U on the same scale as V before
    // triangulating. With radius 1 and length 10 a full turn is about 0.628 wide against a length
    // of 1, so triangles are judged by their shape on the surface.
    const double W = 2.0 * std::numbers::pi * double(m_fRadius) / double(fSampledLength);

    std::vector<double> aCoordinates;
    aCoordinates.reserve(std::size_t(skin.m_uiNumVertices) * 2 + 64);
    int nCounter = 0;
    for (const SSpinePoint& point : aPoints)
        for (int k = 0; k < point.m_nVertexCount; ++k)
        {
            const int nIndex = point.m_nFirstVertex + k;
            // The first point is exempt from deletion because it is the one deleted points
            // collapse onto. The counter advances only when there are edits, and its final value
            // goes on to AppendFeatureMeshPoints.
            const bool bDeleted = pEdits != nullptr && !aCoordinates.empty() && pEdits->IsDeleted(nCounter);
            if (pEdits != nullptr)
                ++nCounter;
            if (bDeleted)
            {
                // A deleted vertex still takes a slot, as a duplicate of point 0. Skipping it
                // would shift the later indexes and break the m_nFirstVertex ranges that the seam
                // pass at the end relies on.
                aCoordinates.push_back(aCoordinates[0]);
                aCoordinates.push_back(aCoordinates[1]);
                continue;
            }
            const SMeshVertexExtra& extra = skin.m_pVertexExtras[nIndex];
            aCoordinates.push_back(double(extra.m_afValues24[0]) * W);
            aCoordinates.push_back(double(extra.m_afValues7[6]));
        }
    std::vector<std::uint32_t> aSeams;
    AppendFeatureMeshPoints(record, nLevel, fDetail, W, pEdits, nCounter, aCoordinates, aSeams);
    if (pEdits != nullptr)
        pEdits->AppendFeaturePoints(aCoordinates, W, 1.0);
    AppendPaintedFeaturePoints(fDetail, W, aCoordinates, aSeams);
    // Quantizing waits until every source has added its points, so that duplicates across sources
    // match. It changes neither their number nor their order, so the indexes in aSeams still hold.
    for (double& d : aCoordinates)
        d = QuantizeFeatureCoordinate(d);

    // The rebuild resizes and reinitialises skin, but texture ranges and weld rings are still read
    // from the old ring vertices, hence this copy beforehand.
    const SSkinMesh kept(skin);
    const std::uint32_t uiPoints = std::uint32_t(aCoordinates.size() / 2);
    const float fRoll = GetFloatSetting(R_SKIN_ROLL) * 180.0f;
    const float fSquash = std::min(GetFloatSetting(R_SKIN_SQUASH_AMOUNT), 0.999f);
    const float fSquashRotate = GetFloatSetting(R_SKIN_SQUASH_ROTATE) * 180.0f;
    SFlareSettings flares;
    GatherFlareSettings(flares);
    SShapeDisplacementSettings shape;
    GatherShapeDisplacement(shape);
    const float fLastD = aPoints.back().m_fPositionFraction;
    const SWeldBand* pBand = m_pWeld.get();
    const int K = pBand != nullptr ? pBand->m_nWeldRing : 0;
    // The blend needs ring K to end on and ring K + 1 to give the direction beyond it, so both
    // must lie inside the spine. K of at least 1 keeps the band from being ring 0 alone.
    const bool bWeldBlend = (m_uiBranchFlags & kuWelded) != 0 && pBand != nullptr && pBand->m_bValid && K >= 1 &&
                            K + 1 < nSpine && !pBand->m_aRing1.empty();
    const float Dw = bWeldBlend ? aPoints[std::size_t(K)].m_fPositionFraction : 0.0f;

    const bool bExtension = TestState(NS_EXTENSION);
    // A reversed extension's rings run backwards: U is read from the other end of the ring.
    const bool bReversed = TestState(NS_REVERSED_EXTENSION);
    SDisplacementSettings displacement;
    GatherDisplacementSettings(displacement, bExtension, 0);
    const SNodeFreehandData* pFreehand = GetFreehandData();
    const std::vector<SSpinePoint>* pParentSpine = nullptr;
    const SSkinMesh* pParentSkin = nullptr;
    if (bExtension)
        GetParentPart(0, pParentSpine, pParentSkin);
    CNode* pParent = GetParentNode();
    // A child of a stitch starts on the stitch's ring and blends onto its surface above it.
    std::vector<SMeshVertex> aStitchRing;
    if (pParent != nullptr && pParent->HasStitchRing())
        pParent->GetStitchRing(nLevel, aStitchRing);
    const std::uint32_t uiStitch = std::uint32_t(aStitchRing.size());
    // Rays are cast at the stitch inside the vertex loop, so the parent is prepared once here
    // first.
    if (uiStitch > 0)
        pParent->PrepareStitchRays();
    // Both hit arrays stay empty without a stitch, so they may be indexed only where uiStitch is
    // above zero.
    std::vector<SMeshVertex> aHits(uiStitch > 0 ? uiPoints : 0);
    std::vector<std::uint8_t> aHitFound(aHits.size(), 0);
    std::vector<int> aSegments(uiPoints, 0);
    try
    {
        const CDelaunayTriangulator triangulator(aCoordinates);
        const std::vector<std::size_t>& aTriangles = triangulator.GetTriangles();
        skin.ResizeVertices(uiPoints);
        skin.ResizeIndices(std::uint32_t(aTriangles.size()));
        std::uint32_t* pIndices = skin.m_pIndices;
        const int nIndices = int(aTriangles.size());
        // Each iteration writes its own three indices.
#pragma omp parallel for schedule(static) if (!omp_in_parallel())
        for (int i = 0; i < nIndices; i += 3)
        {
            const std::size_t a = aTriangles[std::size_t(i)];
            const std::size_t b = aTriangles[std::size_t(i + 1)];
            const std::size_t c = aTriangles[std::size_t(i + 2)];
            const double* pa = &aCoordinates[2 * a];
            const double* pb = &aCoordinates[2 * b];
            const double* pc = &aCoordinates[2 * c];
            // The sign of o tells the winding in the (U, V) plane. Corners (0,0), (1,0), (0,1)
            // give -1 and keep their order; with the first two exchanged o is 1 and they are
            // swapped back. Triangles with area thus all come out counter-clockwise.
            const double o = (pa[1] - pc[1]) * (pb[0] - pa[0]) - (pa[0] - pc[0]) * (pb[1] - pa[1]);
            pIndices[i] = std::uint32_t(o > 0.0 ? b : a);
            pIndices[i + 1] = std::uint32_t(o > 0.0 ? a : b);
            pIndices[i + 2] = std::uint32_t(c);
        }
        skin.SetIndexCount(std::uint32_t(nIndices));

        for (std::uint32_t j = 0; j < uiPoints; ++j)
        {
            SMeshVertex& vertex = skin.m_pVertices[j];
            SMeshVertexExtra& extra = skin.m_pVertexExtras[j];
            vertex.Init();
            extra.Init();
            const float u = float(aCoordinates[2 * j] / W);
            const float v = float(aCoordinates[2 * j + 1]);
            extra.m_afValues24[0] = u;
            extra.m_afValues7[5] = u;
            extra.m_afValues7[6] = v;
            extra.m_afValues24[1] = fLastD > 0.0f ? v / fLastD : v;

            // The first segment that contains v wins, and both ends count. With fractions 0, 0.25
            // and 0.5, v = 0.25 falls in segment 0 with o = 1. A point outside every segment keeps
            // its initial vertex values and its coordinates, and counts as segment 0 in the
            // lighting pass.
            int k = -1;
            for (int s = 0; s + 1 < nSpine && k < 0; ++s)
                if (aPoints[std::size_t(s)].m_fPositionFraction <= v && v <= aPoints[std::size_t(s + 1)].m_fPositionFraction)
                    k = s;
            if (k < 0)
                continue;
            aSegments[j] = k;
            const SSpinePoint& L = aPoints[std::size_t(k)];
            const SSpinePoint& U = aPoints[std::size_t(k + 1)];
            const float fSpan = U.m_fPositionFraction - L.m_fPositionFraction;
            // Two spine points at the same fraction would divide by zero, so the upper one is
            // taken whole.
            const float o = fSpan != 0.0f ? (v - L.m_fPositionFraction) / fSpan : 1.0f;
            const float fAbsolute = L.m_fLength + (U.m_fLength - L.m_fLength) * o;
            const SVector3 vecCentre = L.m_vecPosition + (U.m_vecPosition - L.m_vecPosition) * o;
            const float D = L.m_fPositionFraction + fSpan * o;
            extra.m_vLodSource = vecCentre;
            extra.m_afValues16[0] = D;
            vertex.m_sAttributes = L.m_sAttributes;
            const float fRadius = L.m_fRadius + (U.m_fRadius - L.m_fRadius) * o;
            float r = fRadius;
            if ((m_uiBranchFlags & kuGrowthApplied) != 0)
                r *= m_fGrowthScale;
            ComputeFlareOffset(flares, D, u, r);
            if (shape.m_fAmount != 0.0f)
            {
                // The noise is sampled on a circle, so u = 0 and u = 1 read the same place and the
                // shape closes at the seam. The twist turns the starting angle as D grows.
                const float fTurn = shape.m_fTwist * D + u * 2.0f * std::numbers::pi_v<float>;
                const float q = shape.m_noise.GetNoise2D(std::cos(fTurn) * shape.m_fScale,
                                                         std::sin(fTurn) * shape.m_fScale) *
                                    shape.m_noise.m_fAmplitude +
                                0.39f;
                // The displacement is scaled by the interpolated spine radius, not by r, so growth
                // scale and flare do not enlarge it.
                r += shape.m_fAmount * q * SkinCurveAt(R_DISPLACEMENT_SHAPE_AMOUNT, D) * fRadius;
            }
            SMatrix3x3 B = L.m_mFrame;
            SMatrix3x3 C = U.m_mFrame;
            // Both frames are turned to the vertex's angle, u = 0.25 being 90 degrees plus the
            // roll, and their outward offsets are then blended. The skin therefore follows a bend
            // between the two spine points.
            B.RotateZ(u * 360.0f + fRoll);
            C.RotateZ(u * 360.0f + fRoll);
            const SVector3 vecB = B.GetRow(0) * r;
            vertex.m_vecPosition = vecCentre + vecB + (C.GetRow(0) * r - vecB) * o;
            ComputeSquash(vertex.m_vecPosition, fSquash, fSquashRotate, vecCentre, L, D, 1.0f);

            // The texture range comes from the first and last vertex of the lower ring. With F = 0
            // and G = 2, u = 0.25 gives 0.5, or 1.5 on a reversed extension.
            const SMeshVertex& first = kept.m_pVertices[L.m_nFirstVertex];
            const SMeshVertex& last = kept.m_pVertices[L.m_nFirstVertex + std::max(L.m_nVertexCount - 1, 0)];
            const float F = first.m_afTexCoords[0];
            const float G = last.m_afTexCoords[0];
            vertex.m_afTexCoords[0] = F + (G - F) * (bReversed ? 1.0f - u : u);
            vertex.m_afTexCoords[1] = L.m_fBaseTexV + (U.m_fBaseTexV - L.m_fBaseTexV) * o;
            extra.m_afValues7[0] = F;
            extra.m_afValues7[1] = G;

            if (bWeldBlend && D < Dw && Dw > 0.0f)
            {
                // X runs from 0 at the base to 1 at ring K. Line a starts on the branch's own ring
                // 0 and line b on the weld ring, and both end at Pw, so the band meets ring K
                // without a step whatever the spread curve returns. This replaces the position
                // computed above.
                const float X = D / Dw;
                const float s = 1.0f - SkinCurveAt(R_SKIN_WELDING_SPREAD_AMOUNT, X);
                SMeshVertex ring0;
                SMeshVertex ringK;
                SMeshVertex ringK1;
                SampleSkinRing(kept, aPoints[0], u, ring0);
                SampleSkinRing(kept, aPoints[std::size_t(K)], u, ringK);
                SampleSkinRing(kept, aPoints[std::size_t(K + 1)], u, ringK1);
                const SVector3& P0 = ring0.m_vecPosition;
                const SVector3& Pw = ringK.m_vecPosition;
                const SVector3& Pw1 = ringK1.m_vecPosition;
                SMeshVertex path;
                SWeldBand::SampleRing(path, u, pBand->m_aRing1);
                const SVector3 Pc = path.m_vecPosition;
                const SVector3 a = P0 + (Pw - P0) * X;
                const SVector3 b = Pc + (Pw - Pc) * X;
                SVector3 p = a + (b - a) * s;
                // The line from ring K + 1 through ring K is carried on into the band, and p is
                // drawn toward it so that the surface leaves the weld in the branch's direction.
                // The logistic weight is about 0.002 at s = 0, 0.5 at s = 0.5 and 0.998 at s = 1,
                // each times m_fTilt.
                const SVector3 vecLine = Pw - Pw1;
                const float fLine = vecLine.LengthSquared();
                if (fLine > 0.0f)
                {
                    const SVector3 vecProjection = Pw1 + vecLine * ((p - Pw1).Dot(vecLine) / fLine);
                    const float w = 1.0f / (1.0f + std::exp(-(12.0f * s - 6.0f))) * pBand->m_fTilt;
                    p = p + (vecProjection - p) * w;
                }
                vertex.m_vecPosition = p;
            }
            SVertexDisplacementInput input;
            input.m_vecCentre = vecCentre;
            input.m_fDistance = D;
            input.m_fAbsoluteDistance = fAbsolute;
            input.m_fAngle = u;
            input.m_fWeight = L.m_fDisplacementWeight + (U.m_fDisplacementWeight - L.m_fDisplacementWeight) * o;
            if (bWeldBlend && Dw > D)
            {
                input.m_ucInWeld = 1;
                input.m_fWeldFraction = D / Dw;
            }
            else
                input.m_fWeldFraction = 1.0f;
            input.m_vecDirection = L.m_mFrame.GetRow(2);
            // Displacement acts on the welded position, and the stitch comes after it so that
            // pinned vertices end exactly on the stitch ring.
            ApplyVertexDisplacement(vertex, displacement, input, pFreehand, pParentSpine, pParentSkin, bExtension, -1);
            vertex.m_uiColor = LerpFeatureColor(L.m_uiColor, U.m_uiColor, o, pFreehand, u, D);

            if (uiStitch > 0)
            {
                const float w = pParent->GetStitchBlend(fAbsolute);
                if (w > 0.0f)
                {
                    // The ray leaves along the ring direction of the spine turned toward the next point.
                    SMatrix3x3 A = L.m_mFrame;
                    BlendFrameToDirection(U.m_mFrame.GetRow(2), 2, o, A);
                    A.RotateZ(u * 360.0f);
                    const SVector3 vecDirection = A.GetRow(0);
                    const float e =
                        pParent->CastStitchRay(vecCentre, vecDirection, L.m_mFrame.GetRow(2) * -1.0f, aHits[j]);
                    if (e > 0.0f)
                    {
                        aHitFound[j] = 1;
                        vertex.m_vecPosition += (vecCentre + vecDirection * e - vertex.m_vecPosition) * w;
                    }
                }
                // The first uiStitch + 1 points are pinned, overriding everything before. For a
                // stitch ring of 8, points 0 to 7 take entries 0 to 7 and point 8, the seam copy,
                // takes entry 0 again.
                if (j <= uiStitch)
                    vertex.m_vecPosition = aStitchRing[j == uiStitch ? 0 : j].m_vecPosition;
            }
            vertex.m_afLodData[0] = vertex.m_vecPosition.x;
            vertex.m_afLodData[1] = vertex.m_vecPosition.y;
            vertex.m_afLodData[2] = vertex.m_vecPosition.z;
        }
    }
    catch (const std::exception&)
    {
        // Vertices and indices may be half rebuilt at this point, so the computed data is dropped
        // instead of being passed on.
        ResetComputedData();
        ReportMessage(50);
        return;
    }

    skin.SmoothGroups(1.0f, false);
    // This pass blends from the normals as they stand after SmoothGroups, so it has to follow that
    // call. Pinned points take the stitch's normal outright, and points whose ray missed keep
    // their own.
    for (std::uint32_t j = 0; j < uiPoints && uiStitch > 0; ++j)
    {
        SMeshVertex& vertex = skin.m_pVertices[j];
        if (j <= uiStitch)
        {
            SetFeatureNormal(vertex, aStitchRing[j == uiStitch ? 0 : j].m_vecNormal.Normalized());
            continue;
        }
        const float w = pParent->GetStitchBlend(float(aCoordinates[2 * j + 1]) * fSampledLength);
        if (w > 0.0f && aHitFound[j] != 0)
            SetFeatureNormal(vertex,
                             (vertex.m_vecNormal + (aHits[j].m_vecNormal - vertex.m_vecNormal) * w).Normalized());
    }
    if (pEdits != nullptr)
    {
        if (ApplyNodeEdits(*pEdits, *this, &skin, 0, nLevel, nullptr, -1))
            ReportMessage(104);
        pEdits->BeginApply();
        skin.SmoothVertices(1.0f, false);
        pEdits->EndApply();
    }
    // Light seams fade toward the spine direction, and the base takes the parent's lighting.
    const float fSeam = GetFloatSetting(R_SKIN_LIGHT_SEAM_REDUCTION);
    // An extension's normals lean out from its start so that the joint shades as one surface.
    const float fExtensionSmooth = bExtension ? GetFloatSetting(R_EXTENSIONS_SKIN_NORMAL_SMOOTH) : 0.0f;
    const SVector3 vecStartAxis = m_matStartFrame.GetRow(2).Normalized();
    for (std::uint32_t j = 0; j < uiPoints; ++j)
    {
        SMeshVertex& vertex = skin.m_pVertices[j];
        const float y = float(aCoordinates[2 * j + 1]);
        if (fSeam > 0.0f)
        {
            // g is the share of the vertex's own normal that is kept. With fSeam = 0.8 it is 0.2
            // at y = 0, 0.6 at y = 0.5 and 1 at y = 1, before the curve scales it.
            float g = 1.0f - fSeam;
            g += (1.0f - g) * y;
            g *= SkinCurveAt(R_SKIN_LIGHT_SEAM_REDUCTION, y);
            const SVector3 vecAlong = aPoints[std::size_t(aSegments[j])].m_mFrame.GetRow(2);
            vertex.m_vecNormal = vecAlong + (vertex.m_vecNormal - vecAlong) * g;
        }
        if (bWeldBlend)
        {
            SMeshVertex path;
            SWeldBand::SampleRing(path, float(aCoordinates[2 * j] / W), pBand->m_aRing0);
            // Above the band q stays at 1, so those vertices use the curve's end value; a curve
            // that does not reach zero there tints the rest of the branch with the path's normal.
            const float q = Dw > 0.0f ? std::clamp(y / Dw, 0.0f, 1.0f) : y;
            const float w = std::clamp(SkinCurveAt(R_SKIN_WELDING_BLEND_LIGHTING, q), 0.0f, 0.99999f);
            vertex.m_vecNormal = vertex.m_vecNormal + (path.m_vecNormal - vertex.m_vecNormal) * w;
        }
        if (fExtensionSmooth != 0.0f && j > 0)
        {
            const SVector3 vecOffset = vertex.m_vecPosition - m_vecStartPosition;
            // The offset from the start loses its part along the start axis, which leaves the
            // direction straight out from that axis. The factor (dot + 1) / 2 below makes the pull
            // full for normals already facing out, half at right angles and zero for those facing
            // inward.
            const SVector3 vecOut = (vecOffset - vecStartAxis * vecOffset.Dot(vecStartAxis)).Normalized();
            const float s =
                std::clamp(fExtensionSmooth * SkinCurveAt(R_EXTENSIONS_SKIN_NORMAL_SMOOTH, y), 0.0f, 1.0f) *
                (vertex.m_vecNormal.Dot(vecOut) + 1.0f) * 0.5f;
            vertex.m_vecNormal = (vertex.m_vecNormal + (vecOut - vertex.m_vecNormal) * s).Normalized();
        }
    }
    // Seam twins added with the feature points are one vertex split at the seam.
    for (std::uint32_t uiSeam : aSeams)
        if (uiSeam >= 1 && uiSeam < uiPoints)
            JoinFeatureSeam(skin.m_pVertices[uiSeam - 1], skin.m_pVertices[uiSeam]);
    // Point i is vertex i, so each ring's seam pair keeps its place.
    for (const SSpinePoint& point : aPoints)
        if (point.m_nVertexCount > 1 && std::uint32_t(point.m_nFirstVertex + point.m_nVertexCount) <= uiPoints)
            JoinFeatureSeam(skin.m_pVertices[point.m_nFirstVertex],
                            skin.m_pVertices[point.m_nFirstVertex + point.m_nVertexCount - 1]);
    // Set only once the rebuild is complete; no early return reaches it.
    record.m_uiFlags |= SBranchLodGeometry::kuFeatureVertices;
}

