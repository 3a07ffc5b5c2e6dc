/*
 * Lays V along a branch's spine, spreads U and V over the rings of its main skin, then displaces
 * the rings and closes their seams. ComputeSpineVCoordinates runs first and leaves one V per spine
 * point, which ComputeSkinTexCoords copies to the ring that the point names by first vertex and
 * vertex count. When the branch has a tile state, the spine keeps the V it already holds, so the
 * tiling pass must have filled it before the skin is textured. The choice to postpone displacement
 * is left as a flag on the branch, which the tile mesh builder reads later.
 */
#include "nodes/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/SDisplacementSettings.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SSubdivisionSkin.h"
#include "nodes/SUvMappingSettings.h"
#include "nodes/SUvTileState.h"
#include "nodes/SVertexDisplacementInput.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// The factor that stretches V where the radius changes quickly along the spine.
float SkinTexSkewFactor(float S, float U, float a, float b, float t, float W, bool bForward)
{
    // The slant length of the skin between two rings of radius a and b that lie t apart. With a =
    // 1, b = 4 and t = 4 it is 5, so s / t is 1.25.
    const float s = std::sqrt((a - b) * (a - b) + t * t);
    const float m = (a + b) / 2.0f;
    // Two rings of radius 0 have no mean radius to divide by, so the step stays unstretched.
    if (m <= 0.0f)
        return 1.0f;
    if (bForward)
    {
        // S * U blends between no change and the full correction: 0 gives 1, 1 gives s / t * (W /
        // m). With s / t = 1.25, W equal to m and S * U = 0.5, the factor is 1.125. A ring
        // narrower than its neighbour stretches by the slant, a wider one shrinks by the inverse
        // ratio.
        if (a <= b && t > 0.0f)
            return S * U * (s / t * (W / m) - 1.0f) + 1.0f;
        if (a > b && s > 0.0f)
            return S * U * (t / s * (W / m) - 1.0f) + 1.0f;
        return 1.0f;
    }
    if (a > b && s > 0.0f)
        return S * U * (W / m * (t / s) - 1.0f) + 1.0f;
    if (a < b && t > 0.0f)
        return S * U * (s / t * (W / m) - 1.0f) + 1.0f;
    return 1.0f;
}
} // namespace

// Walks the spine from its anchored end and builds each V on the V already stored in the
// neighbour, so the order of the loops matters. The absolute and one-tile modes instead take V
// from the point's position fraction. The scale in m_fVScale is set even when bWriteV is false.
void CBranchNode::ComputeSpineVCoordinates(std::vector<SSpinePoint>& aPoints, const SUvMappingSettings& settings,
                                           bool bWriteV)
{
    // Reset before the empty check, so a branch without spine points does not keep the scale of an
    // earlier build.
    m_fVScale = 1.0f;
    const int nPoints = int(aPoints.size());
    if (nPoints == 0)
        return;
    constexpr float kfTwoPi = 2.0f * std::numbers::pi_v<float>;
    // The material's aspect ratio; a square texture until materials report theirs.
    const float fAspect = 1.0f;
    const float v = settings.m_fVScale;
    float w = aPoints.back().m_fLength - aPoints.front().m_fLength;
    const float fSkewU = GetFloatSetting(R_UV_MAPPING_V_SKEW_CORRECTION);
    const float W = fSkewU > 0.0f ? m_fMaxRadius : m_fRadius;
    const float fTiles = std::max(settings.m_fUTileCount, 0.0f);

    float c = 1.0f;
    if (settings.m_bVKeepsAspect)
    {
        // A branch of radius 0, or no tiles around it, has no texel size to keep: V stays put.
        const float fTexelWidth = W * kfTwoPi / (fTiles > 0.0f ? fTiles : 1.0f) / fAspect;
        // The number of texture repeats over the whole spine. Radius 1 with 2 tiles gives a tile
        // width of about 3.14, so a spine 31.4 long at scale 1 gets c = 10.
        c = fTexelWidth > 0.0f && std::isfinite(fTexelWidth) ? w / fTexelWidth * v : 0.0f;
        // Changed only after c is known: the loops divide by w, and a spine of length 0 would give
        // 0 / 0.
        if (w == 0.0f)
            w = 1.0f;
    }
    m_fVScale = settings.m_bVAnchoredAtStart ? c : -c;
    // Tiled branches take their V from the tiling pass.
    if (!bWriteV)
        return;

    // The setting counts in thousandths: 100 gives a pinch factor of 0.9.
    const float fPinch = 1.0f - GetFloatSetting(R_UV_MAPPING_V_PINCH) / 1000.0f;
    const bool bMatchOneTile = GetBoolSetting(R_SPINE_LENGTH_MATCH_ONE_V_TILE);
    const bool bAspect = settings.m_bVKeepsAspect;
    const bool bAbsolute = !bAspect && settings.m_bVAbsolute;
    auto setV = [](SSpinePoint& point, float fV) {
        point.m_fBaseTexV = fV;
        point.m_fTexVStart = fV;
    };
    if (bMatchOneTile)
    {
        // Position alone decides V here; scale, offset and anchoring play no part, and V stays
        // between 0 and fPinch.
        for (SSpinePoint& point : aPoints)
            setV(point, std::clamp(point.m_fPositionFraction, 0.0f, 1.0f) * fPinch);
    }
    else if (settings.m_bVAnchoredAtStart)
    {
        for (int i = 0; i < nPoints; ++i)
        {
            SSpinePoint& point = aPoints[std::size_t(i)];
            const float f = point.m_fPositionFraction;
            // The first point has no predecessor, so its own length counts as its step and the
            // offset as its starting V.
            const float t = i == 0 ? point.m_fLength : point.m_fLength - aPoints[std::size_t(i - 1)].m_fLength;
            const float e = i == 0 ? settings.m_fVOffset : aPoints[std::size_t(i - 1)].m_fBaseTexV;
            float fV;
            if (bAbsolute)
            {
                // Not accumulated: the curve, the fraction and the scale give V directly, so
                // uneven spacing of the points does not matter.
                fV = SkinCurveAt(R_UV_MAPPING_V_SCALE, f) * f * v + settings.m_fVOffset;
            }
            else if (bAspect)
            {
                float h = 1.0f;
                if (i > 0 && fSkewU > 0.0f)
                    h = SkinTexSkewFactor(SkinCurveAt(R_UV_MAPPING_V_SKEW_CORRECTION, f), fSkewU, point.m_fRadius,
                                          aPoints[std::size_t(i - 1)].m_fRadius, t, W, true);
                // t / w is this step's share of the spine and c the total repeats, so with h = 1
                // the steps add up to c. With c = 10, a step over a fifth of the spine adds 2.
                fV = e + t / w * c * h;
            }
            else
            {
                fV = e + t * v * 0.075f;
            }
            // The pinched value is stored and the next point starts from it, so in the
            // accumulating modes the pinch compounds. Steps of 1 at factor 0.9 from V 0 give 0.9,
            // 1.71, 2.439.
            if (i > 0)
                fV = aPoints[0].m_fBaseTexV + (fV - aPoints[0].m_fBaseTexV) * fPinch;
            setV(point, fV);
        }
    }
    else
    {
        const float fLast = aPoints.back().m_fPositionFraction;
        // Runs from the last point down, because each point needs the finished V of the point
        // after it.
        for (int i = nPoints - 1; i >= 0; --i)
        {
            SSpinePoint& point = aPoints[std::size_t(i)];
            const float f = point.m_fPositionFraction;
            const bool bLast = i == nPoints - 1;
            const float t = bLast ? 0.0f : aPoints[std::size_t(i + 1)].m_fLength - point.m_fLength;
            const float e = bLast ? settings.m_fVOffset : aPoints[std::size_t(i + 1)].m_fBaseTexV;
            float fV;
            if (bAbsolute)
            {
                // The last point keeps fLast plus the offset whatever the scale is. With fLast =
                // 1, scale 2 and no offset, the middle point at 0.5 gets V 0.
                fV = (f - fLast) * v + fLast + settings.m_fVOffset;
            }
            else if (bAspect)
            {
                float h = 1.0f;
                if (i > 0 && fSkewU > 0.0f && !bLast)
                    h = SkinTexSkewFactor(SkinCurveAt(R_UV_MAPPING_V_SKEW_CORRECTION, f), fSkewU, point.m_fRadius,
                                          aPoints[std::size_t(i + 1)].m_fRadius, t, W, false);
                fV = e + t / w * c * h;
            }
            else
            {
                fV = e - t * v * 0.075f;
            }
            setV(point, fV);
            point.m_fDetailTexV = 0.0f;
        }
    }

}

// Texture coordinates are written first, and a decorator stops there. With bVOnly the U already in
// the vertices is kept. Other branches go on to displacement, the seam and the per-vertex LOD
// data.
void CBranchNode::ComputeSkinTexCoords(SBranchLodGeometry& record, const SUvMappingSettings& settings,
                                       bool bDecorator, bool bVOnly)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SSkinMesh& skin = record.m_sMainSkin;
    // A branch with tile state gets only its V scale refreshed here; its stored V values stay as
    // they are.
    ComputeSpineVCoordinates(aPoints, settings, !m_pUvTileState);
    const int nPoints = int(aPoints.size());
    if (nPoints == 0)
        return;
    const float fTiles = std::max(settings.m_fUTileCount, 0.0f);

    SMeshVertex* pVertices = skin.m_pVertices;
    SMeshVertexExtra* pExtras = skin.m_pVertexExtras;
    if (pVertices == nullptr)
        return;
    for (const SSpinePoint& point : aPoints)
    {
        const int n = point.m_nVertexCount;
        const float fV = point.m_fBaseTexV;
        for (int j = 0; j < n; ++j)
        {
            SMeshVertex& vertex = pVertices[point.m_nFirstVertex + j];
            vertex.m_afTexCoords[1] = fV;
            // The last vertex of a ring gets the full tile count, not 0. With 9 vertices and 2
            // tiles, vertex 4 gets U 1 and vertex 8 gets U 2, before offset and twist. The max
            // keeps a ring of one vertex from dividing by zero.
            if (!bVOnly)
                vertex.m_afTexCoords[0] = float(j) / float(std::max(n - 1, 1)) * fTiles + settings.m_fUOffset +
                                          settings.m_fUTwist * fV;
        }
    }
    if (bDecorator)
        return;

    const bool bExtension = TestState(NS_EXTENSION);
    SDisplacementSettings displacement;
    GatherDisplacementSettings(displacement, bExtension, 0);
    const SNodeFreehandData* pFreehand = GetFreehandData();
    const bool bPainted = pFreehand != nullptr && pFreehand->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].HasData();
    const bool bDisplace = (bExtension || displacement.HasAmount() || bPainted) &&
                           (record.m_uiFlags & SBranchLodGeometry::kuFeatureVertices) == 0;
    // A map laid by texture coordinates on tiles waits for the tiles' materials; decided here,
    // not by the workers below.
    const bool bDeferred = bDisplace && m_pUvTileState && displacement.m_nSource != SDisplacementSettings::knProceduralSource &&
                           displacement.m_nMapping == 0;
    // Written both ways, so a rebuild that no longer defers also clears the flag of the build
    // before it.
    if (bDeferred)
        m_uiBranchFlags2 |= kuDisplacementDeferred;
    else
        m_uiBranchFlags2 &= std::uint8_t(~kuDisplacementDeferred);
    const std::vector<SSpinePoint>* pParentSpine = nullptr;
    const SSkinMesh* pParentSkin = nullptr;
    if (bExtension)
    {
        const SSkinMesh* pParentWeld = nullptr;
        bool bSkinny = false;
        bool bBreak = false;
        if (const CNode* pParent = GetParentNode())
            pParent->GetSegment(m_nSplitSlot, 0, pParentSpine, pParentSkin, pParentWeld, bSkinny, bBreak, true);
    }
    const bool bParticipant = (m_uiBranchFlags & kuSubdivisionParticipant) != 0 && m_pSubdivision;
    // Sized and zeroed before the loop, because the threads could not resize a shared vector while
    // others use it.
    if (bParticipant)
        m_pSubdivision->m_vVertexOffsets.assign(skin.m_uiNumVertices, SVector3(0, 0, 0));

    // Rings are independent: each thread writes only its own ring.
#pragma omp parallel for schedule(static) if (!omp_in_parallel() && nPoints >= 8)
    for (int i = 0; i < nPoints; ++i)
    {
        const SSpinePoint& point = aPoints[std::size_t(i)];
        const int n = point.m_nVertexCount;
        if (n <= 0)
            continue;
        SMeshVertex* pRing = pVertices + point.m_nFirstVertex;
        SMeshVertexExtra* pRingExtras = pExtras + point.m_nFirstVertex;
        if (bDisplace && !bDeferred)
        {
            SVertexDisplacementInput input;
            input.m_vecCentre = point.m_vecPosition;
            input.m_fDistance = point.m_fPositionFraction;
            input.m_fAbsoluteDistance = point.m_fLength;
            input.m_fWeight = point.m_fDisplacementWeight;
            input.m_vecDirection = point.m_mFrame.GetRow(2);
            for (int j = 0; j < n; ++j)
            {
                // Runs from 0 at the first vertex to 1 at the last, which share one place on the
                // ring.
                input.m_fAngle = float(j) / float(std::max(n - 1, 1));
                ApplyVertexDisplacement(pRing[j], displacement, input, pFreehand, pParentSpine, pParentSkin,
                                        bExtension, bParticipant ? point.m_nFirstVertex + j : -1);
            }
        }
        // The seam vertex repeats the first one except for its U.
        pRing[n - 1].m_vecPosition = pRing[0].m_vecPosition;
        // Has to follow the displacement: the last vertex was displaced on its own, at angle 1
        // instead of 0, and could have left the seam open.
        pRing[n - 1].m_afTexCoords[1] = pRing[0].m_afTexCoords[1];
        const float fFirstU = pRing[0].m_afTexCoords[0];
        const float fLastU = pRing[n - 1].m_afTexCoords[0];
        for (int j = 0; j < n; ++j)
        {
            SMeshVertex& vertex = pRing[j];
            // Copies the final position, so it must come after displacement and the seam fix.
            vertex.m_afLodData[0] = vertex.m_vecPosition.x;
            vertex.m_afLodData[1] = vertex.m_vecPosition.y;
            vertex.m_afLodData[2] = vertex.m_vecPosition.z;
            vertex.m_sAttributes = point.m_sAttributes;
            // Every vertex carries the U range of its whole ring, read after U is final.
            pRingExtras[j].m_afValues7[0] = fFirstU;
            pRingExtras[j].m_afValues7[1] = fLastU;
        }
    }
}
