/*
 * Lays texture coordinates on a branch's skin and then applies displacement to it.
 * ComputeSkinTexCoords first has ComputeSpineVCoordinates put a V on each spine point, copies it
 * to the ring's vertices and adds U. It next corrects V below a weld, displaces the vertices,
 * closes the seams and stores the final positions as level of detail data. An extension reads its
 * parent's spine through GetParentPart so that V and twist carry on across the joint. The rings
 * must already have their vertices and positions.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/branch/SBranchGrowthRecord.h"
#include "nodes/branch/SDisplacementSettings.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvMappingSettings.h"
#include "nodes/branch/SUvTileState.h"
#include "nodes/branch/SVertexDisplacementInput.h"
#include "nodes/branch/SWeldBand.h"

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
    // s is the slanted length between two rings whose radii differ by a - b at a spacing of t.
    // Radii 1 and 4 with t = 4 give s = 5 and a mean radius m of 2.5.
    const float s = std::sqrt((a - b) * (a - b) + t * t);
    const float m = (a + b) / 2.0f;
    // Two rings of radius 0 have no width to compare with, and m is a divisor below.
    if (m <= 0.0f)
        return 1.0f;
    if (bForward)
    {
        // S * U sets how much of the correction applies, with 0 giving a factor of 1. For radii 1
        // and 4, t = 4 and W = 2.5, full strength gives 5 / 4 * 1 = 1.25. Swapping the radii gives
        // 4 / 5 = 0.8.
        if (a <= b && t > 0.0f)
            return S * U * (s / t * (W / m) - 1.0f) + 1.0f;
        if (a > b && s > 0.0f)
            return S * U * (t / s * (W / m) - 1.0f) + 1.0f;
        return 1.0f;
    }
    // Here equal radii fall through to 1, whereas the forward branch still applies W / m to them.
    if (a > b && s > 0.0f)
        return S * U * (W / m * (t / s) - 1.0f) + 1.0f;
    if (a < b && t > 0.0f)
        return S * U * (s / t * (W / m) - 1.0f) + 1.0f;
    return 1.0f;
}
} // namespace

void CBranchNode::GetParentPart(int nLevel, const std::vector<SSpinePoint>*& pSpine, const SSkinMesh*& pSkin) const
{
    // Both results start as null, so a node without a parent leaves them that way and callers have
    // to test them.
    pSpine = nullptr;
    pSkin = nullptr;
    const CNode* pParent = GetParentNode();
    if (pParent == nullptr)
        return;
    const SSkinMesh* pWeldSkin = nullptr;
    bool bSkinny = false;
    bool bBreak = false;
    pParent->GetSegment(m_nSplitSlot, nLevel, pSpine, pSkin, pWeldSkin, bSkinny, bBreak, true);
}

// Works out m_fVScale in every case and writes V to the points only when bWriteV is set. V is
// built ring by ring, from the start or from the end depending on the anchor, so each ring needs
// its neighbour's V first.
void CBranchNode::ComputeSpineVCoordinates(std::vector<SSpinePoint>& aPoints, const SUvMappingSettings& settings,
                                           bool bWriteV)
{
    m_fVScale = 1.0f;
    const int nPoints = int(aPoints.size());
    if (nPoints == 0)
        return;
    constexpr float kfTwoPi = 2.0f * std::numbers::pi_v<float>;
    // The material's aspect ratio; a square texture until materials report theirs.
    const float fAspect = 1.0f;
    const float fTiles = std::max(settings.m_fUTileCount, 0.0f);
    float v = settings.m_fVScale;
    float w = aPoints.back().m_fLength - aPoints.front().m_fLength;
    float fSkewU = GetFloatSetting(R_UV_MAPPING_V_SKEW_CORRECTION);
    float W = fSkewU > 0.0f ? m_fMaxRadius : m_fRadius;

    // An extension runs on from its parent's V at the tip, at the rate of the branch it extends.
    const bool bExtension = TestState(NS_EXTENSION);
    const CNode* pParent = GetParentNode();
    float fParentTipV = 0.0f;
    const CBranchNode* pRoot = nullptr;
    if (bExtension && pParent != nullptr)
    {
        const std::vector<SSpinePoint>* pParentSpine = nullptr;
        const SSkinMesh* pParentSkin = nullptr;
        GetParentPart(0, pParentSpine, pParentSkin);
        if (pParentSpine != nullptr && !pParentSpine->empty())
        {
            fParentTipV = pParentSpine->back().m_fBaseTexV;
            const float fSpan = pParentSpine->back().m_fBaseTexV - pParentSpine->front().m_fBaseTexV;
            // The sign of v is turned to match the way the parent's V runs, so the texture does
            // not reverse at the joint. A parent with no V span leaves it as it is.
            if ((fSpan < 0.0f && v > 0.0f) || (fSpan > 0.0f && v < 0.0f))
                v = -v;
        }
        pRoot = dynamic_cast<const CBranchNode*>(GetExtensionRoot());
    }

    float c = 1.0f;
    if (bExtension && pRoot != nullptr)
    {
        // Radius, skew and rate come from the branch at the root of the extension chain, so a
        // chain keeps one texture scale. The cast gives null when that root is not a branch, and
        // the extension then uses its own values.
        W = pRoot->m_fMaxRadius;
        fSkewU = pRoot->GetFloatSetting(R_UV_MAPPING_V_SKEW_CORRECTION);
        c = pRoot->GetVScale() * v;
        w = pRoot->GetSpineLength();
        if (w == 0.0f)
            w = 1.0f;
    }
    else if (settings.m_bVKeepsAspect)
    {
        // A branch of radius 0, or no tiles around it, has no texel size to keep: V stays put.
        const float fTexelWidth = W * kfTwoPi / (fTiles > 0.0f ? fTiles : 1.0f) / fAspect;
        // c is the V covered by the whole length. With a length of 10 and a tile width of 2.5 it
        // is 4 * v, and a ring step t later takes the share t / w of it.
        c = fTexelWidth > 0.0f && std::isfinite(fTexelWidth) ? w / fTexelWidth * v : 0.0f;
        if (w == 0.0f)
            w = 1.0f;
    }
    // Anchored at the end, V grows toward the start, so the rate along the spine is negative.
    m_fVScale = settings.m_bVAnchoredAtStart || bExtension ? c : -c;
    if (bExtension && nPoints >= 2)
    {
        // An extension's stored scale is taken from the mean radius of its last two rings, which
        // describes the width at its tip and not at its start.
        const float fTipRadius = (aPoints[std::size_t(nPoints - 2)].m_fRadius + aPoints.back().m_fRadius) / 2.0f;
        const float fTexelWidth = fTipRadius * kfTwoPi / (fTiles > 0.0f ? fTiles : 1.0f) / fAspect;
        if (fTexelWidth > 0.0f && std::isfinite(fTexelWidth))
            m_fVScale = w / fTexelWidth * v;
    }
    // Tiled branches take their V from the tiling pass.
    if (!bWriteV)
        return;

    // A pinch setting of 50 gives 0.95, which shortens V by 5 percent.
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
        // On a stitch V starts from the parent's tip value and the rest of the tile is shared out.
        // With g = 0.25, a fraction of 0.5 gives 0.75 * 0.5 + 0.25 = 0.625.
        const float g = bExtension && pParent != nullptr && pParent->IsStitch() ? fParentTipV : 0.0f;
        for (SSpinePoint& point : aPoints)
            setV(point, std::clamp((1.0f - g) * point.m_fPositionFraction + g, 0.0f, 1.0f) * fPinch);
    }
    else if (settings.m_bVAnchoredAtStart || bExtension)
    {
        // Goes from the start outward because each ring adds to the V of the one before it.
        for (int i = 0; i < nPoints; ++i)
        {
            SSpinePoint& point = aPoints[std::size_t(i)];
            const float f = point.m_fPositionFraction;
            const float t = i == 0 ? point.m_fLength : point.m_fLength - aPoints[std::size_t(i - 1)].m_fLength;
            const float fStartV = bExtension ? fParentTipV : settings.m_fVOffset;
            const float e = i == 0 ? fStartV : aPoints[std::size_t(i - 1)].m_fBaseTexV;
            float fV;
            if (bAbsolute)
            {
                fV = SkinCurveAt(R_UV_MAPPING_V_SCALE, f) * f * v + settings.m_fVOffset +
                     (bExtension ? fParentTipV : 0.0f);
            }
            else if (bAspect)
            {
                float h = 1.0f;
                if (i > 0 && fSkewU > 0.0f)
                    h = SkinTexSkewFactor(SkinCurveAt(R_UV_MAPPING_V_SKEW_CORRECTION, f), fSkewU, point.m_fRadius,
                                          aPoints[std::size_t(i - 1)].m_fRadius, t, W, true);
                // The ring's share of the total V, stretched by h. For t = 1, w = 10, c = 4 and h
                // = 1 it adds 0.4.
                fV = e + t / w * c * h;
            }
            else
            {
                fV = e + t * v * 0.075f;
            }
            // The pinch draws V toward the first ring's value. In the modes that add to e the next
            // ring starts from the pinched V, so the effect builds up along the spine.
            if (i > 0)
                fV = aPoints[0].m_fBaseTexV + (fV - aPoints[0].m_fBaseTexV) * fPinch;
            setV(point, fV);
        }
    }
    else
    {
        const float fLast = aPoints.back().m_fPositionFraction;
        // Runs from the end back to the start, since the last ring holds the anchor and each other
        // ring builds on the one after it.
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

    if (!m_pGrowth)
        return;
    // The tip's V is remembered while the branch is not yet marked as grown. Later passes slide V
    // by the part still to grow: with a tip V of 4 and a grown fraction of 0.25 the shift is 3.
    if ((m_uiBranchFlags & kuGrowthApplied) == 0)
        m_pGrowth->m_fTipV = aPoints.back().m_fBaseTexV;
    else if (!bExtension && GetBoolSetting(R_GROWTH_MAPPING_ANIMATE_TEXTURE))
        for (SSpinePoint& point : aPoints)
            setV(point, point.m_fBaseTexV + (1.0f - m_pGrowth->m_fGrownFraction) * m_pGrowth->m_fTipV);
}

void CBranchNode::ComputeSkinTexCoords(SBranchLodGeometry& record, const SUvMappingSettings& settings,
                                       bool bDecorator, bool bVOnly)
{
    // An extension told to lay its own V, or starting on a stitch, maps as a branch of its own for
    // this pass; its flag comes back on every return.
    struct SExtensionFlag
    {
        CBranchNode& m_node;
        // Constant, so the destructor puts back the state found at entry however often the pass
        // changes it.
        const bool m_bEntry;
        explicit SExtensionFlag(CBranchNode& node) : m_node(node), m_bEntry(node.TestState(NS_EXTENSION)) {}
        ~SExtensionFlag() { m_node.SetState(NS_EXTENSION, m_bEntry); }
    } extensionFlag(*this);
    if (extensionFlag.m_bEntry)
    {
        const CNode* pParent = GetParentNode();
        if (settings.m_nExtensionChoice > 0 || (pParent != nullptr && pParent->ShapesChildStart()))
            SetState(NS_EXTENSION, false);
    }
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SSkinMesh& skin = record.m_sMainSkin;
    // Has to follow the flag change above, because it reads the state to choose between the
    // extension's and the branch's own V.
    ComputeSpineVCoordinates(aPoints, settings, !m_pUvTileState);
    const int nPoints = int(aPoints.size());
    if (nPoints == 0)
        return;
    const float fTiles = std::max(settings.m_fUTileCount, 0.0f);

    SMeshVertex* pVertices = skin.m_pVertices;
    SMeshVertexExtra* pExtras = skin.m_pVertexExtras;
    if (pVertices == nullptr)
        return;
    // U twists from the V the parent ends at, so an extension's twist continues its parent's.
    const bool bExtension = extensionFlag.m_bEntry;
    // bExtension is the state at entry, so the parent's spine is still fetched for twist and
    // displacement when the flag has been cleared for this pass.
    const std::vector<SSpinePoint>* pParentSpine = nullptr;
    const SSkinMesh* pParentSkin = nullptr;
    if (bExtension)
        GetParentPart(0, pParentSpine, pParentSkin);
    const float fTwistFromV = bExtension && pParentSpine != nullptr && !pParentSpine->empty() && pParentSkin != nullptr
                                  ? pParentSpine->back().m_fBaseTexV
                                  : 0.0f;
    for (const SSpinePoint& point : aPoints)
    {
        const int n = point.m_nVertexCount;
        const float fV = point.m_fBaseTexV;
        for (int j = 0; j < n; ++j)
        {
            SMeshVertex& vertex = pVertices[point.m_nFirstVertex + j];
            vertex.m_afTexCoords[1] = fV;
            // U runs from 0 to the tile count around the ring, so the two seam vertices differ by
            // it. Vertex 4 of 9 with 2 tiles gets 1 before offset and twist.
            if (!bVOnly)
                vertex.m_afTexCoords[0] = float(j) / float(std::max(n - 1, 1)) * fTiles + settings.m_fUOffset +
                                          settings.m_fUTwist * (fV - fTwistFromV);
        }
    }
    // A decorator needs just the coordinates and keeps its V below the weld, its positions and its
    // level of detail data as they were.
    if (bDecorator)
        return;

    // The weld ring sits on the band the weld skin is built from. Below it V runs on at the rate
    // measured on the vertices of the span above it, and displacement fades in up to it.
    const int K = (m_uiBranchFlags & kuWelded) != 0 && m_pWeld ? m_pWeld->m_nWeldRing : -1;
    if (K > 0 && K + 1 < nPoints)
    {
        const SSpinePoint& ringK = aPoints[std::size_t(K)];
        const SSpinePoint& ringAbove = aPoints[std::size_t(K + 1)];
        // Averages the change of V per unit of distance over the vertex pairs between the weld
        // ring and the ring above. Pairs that coincide are left out, since their distance is the
        // divisor.
        float fSum = 0.0f;
        int nCount = 0;
        for (int j = 0; j < std::min(ringK.m_nVertexCount, ringAbove.m_nVertexCount); ++j)
        {
            const SMeshVertex& a = pVertices[ringK.m_nFirstVertex + j];
            const SMeshVertex& b = pVertices[ringAbove.m_nFirstVertex + j];
            const float d = (b.m_vecPosition - a.m_vecPosition).Length();
            if (d > 0.0f)
            {
                fSum += (b.m_afTexCoords[1] - a.m_afTexCoords[1]) / d;
                ++nCount;
            }
        }
        const float g = nCount > 0 ? fSum / float(nCount) : 0.0f;
        // Runs downward because each ring takes its V from the ring above. With a rate of 0.5, a
        // distance of 2 and a V of 3 above, the vertex gets 2. The distances are measured before
        // displacement moves anything.
        for (int i = K - 1; i >= 0; --i)
        {
            const SSpinePoint& ring = aPoints[std::size_t(i)];
            const SSpinePoint& above = aPoints[std::size_t(i + 1)];
            for (int j = 0; j < std::min(ring.m_nVertexCount, above.m_nVertexCount); ++j)
            {
                SMeshVertex& vertex = pVertices[ring.m_nFirstVertex + j];
                const SMeshVertex& upper = pVertices[above.m_nFirstVertex + j];
                vertex.m_afTexCoords[1] =
                    upper.m_afTexCoords[1] - (upper.m_vecPosition - vertex.m_vecPosition).Length() * g;
            }
        }
    }

    SDisplacementSettings displacement;
    // Settings are gathered once ahead of the loop, so the threads share one set.
    GatherDisplacementSettings(displacement, bExtension, 0);
    const SNodeFreehandData* pFreehand = GetFreehandData();
    const bool bPainted = pFreehand != nullptr && pFreehand->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].HasData();
    const bool bDisplace = (bExtension || displacement.HasAmount() || bPainted) &&
                           (record.m_uiFlags & SBranchLodGeometry::kuFeatureVertices) == 0;
    // A map laid by texture coordinates on tiles waits for the tiles' materials; decided here,
    // not by the workers below.
    const bool bDeferred = bDisplace && m_pUvTileState && displacement.m_nSource != SDisplacementSettings::knProceduralSource &&
                           displacement.m_nMapping == 0;
    // Set or cleared on every call that gets this far, so an earlier pass cannot leave a stale
    // request behind.
    if (bDeferred)
        m_uiBranchFlags2 |= kuDisplacementDeferred;
    else
        m_uiBranchFlags2 &= std::uint8_t(~kuDisplacementDeferred);
    const bool bParticipant = (m_uiBranchFlags & kuSubdivisionParticipant) != 0 && m_pSubdivision;
    // Sized and zeroed before the loop so that no thread has to resize it. A vertex that is not
    // displaced keeps a zero offset.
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
        if (bDisplace && !bDeferred && i != K)
        {
            SVertexDisplacementInput input;
            // Below the weld ring the input carries how far up the ring lies: ring 2 with K = 4
            // gives 0.5. The weld ring itself never gets here.
            if (K > 0 && i <= K)
            {
                input.m_ucInWeld = 1;
                input.m_fWeldFraction = float(i) / float(K);
            }
            input.m_vecCentre = point.m_vecPosition;
            input.m_fDistance = point.m_fPositionFraction;
            input.m_fAbsoluteDistance = point.m_fLength;
            input.m_fWeight = point.m_fDisplacementWeight;
            input.m_vecDirection = point.m_mFrame.GetRow(2);
            for (int j = 0; j < n; ++j)
            {
                // The angle is passed as a fraction from 0 to 1, not in degrees or radians.
                input.m_fAngle = float(j) / float(std::max(n - 1, 1));
                // The last argument is the vertex's index in the whole skin, which matches the
                // layout of m_vVertexOffsets. It is -1 when there are no offsets to keep.
                ApplyVertexDisplacement(pRing[j], displacement, input, pFreehand, pParentSpine, pParentSkin,
                                        bExtension, bParticipant ? point.m_nFirstVertex + j : -1);
            }
        }
        // The seam vertex repeats the first one except for its U.
        pRing[n - 1].m_vecPosition = pRing[0].m_vecPosition;
        // The V below a weld was worked out per vertex, so the two seam vertices could differ.
        // Copying it keeps the texture level across the seam.
        pRing[n - 1].m_afTexCoords[1] = pRing[0].m_afTexCoords[1];
        const float fFirstU = pRing[0].m_afTexCoords[0];
        const float fLastU = pRing[n - 1].m_afTexCoords[0];
        for (int j = 0; j < n; ++j)
        {
            SMeshVertex& vertex = pRing[j];
            // Taken after displacement and seam closing, so the stored position is the one the
            // vertex ends up with.
            vertex.m_afLodData[0] = vertex.m_vecPosition.x;
            vertex.m_afLodData[1] = vertex.m_vecPosition.y;
            vertex.m_afLodData[2] = vertex.m_vecPosition.z;
            vertex.m_sAttributes = point.m_sAttributes;
            // Every vertex of the ring carries the U at both ends of it, so the ring's U range can
            // be read from any one of them.
            pRingExtras[j].m_afValues7[0] = fFirstU;
            pRingExtras[j].m_afValues7[1] = fLastU;
        }
    }
}
