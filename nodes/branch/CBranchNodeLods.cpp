/*
 * Builds the skin of a branch for its levels of detail and prepares the vertex targets by which
 * one level blends into the next. Full detail only gets targets for its weld skin. A lower level
 * is either emptied or sampled from the spine and skinned, with weld rings resampled from the
 * full-detail band. Each lower level also updates the skins of the level above it, so that record
 * must exist. Thinning of the spine points and resampling of the rings use the same limit of two
 * weld rings, which has to stay equal in both.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/branch/SWeldBand.h"
#include "scene/wind/SWindAnimationState.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

// Negative levels are ignored. bDrop empties the level; bMorph lets the call change the kuNoSkin
// flag of a level that was dropped or built, and the blend data of the level above.
void CBranchNode::BuildLodGeometry(int nLevel, float fDetail, bool bDrop, bool bMorph)
{
    if (nLevel < 0)
        return;
    if (nLevel == 0)
    {
        // Full detail is built by the geometry pass; its weld skin collapses onto the first ring.
        const int e = (m_uiBranchFlags & kuWelded) != 0 && m_pWeld ? m_pWeld->m_nWeldRing : 0;
        const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
        const SSkinMesh& main = m_sLod0.m_sMainSkin;
        SSkinMesh& weld = m_sLod0.m_sWeldSkin;
        // With a weld ring of 0 or 1 there is no ring between the first one and the weld ring to
        // collapse.
        if (e <= 1 || int(aPoints.size()) <= e || main.m_pVertices == nullptr || weld.m_pVertices == nullptr)
            return;
        const SSpinePoint& first = aPoints[0];
        for (int i = 1; i < e; ++i)
        {
            const SSpinePoint& point = aPoints[std::size_t(i)];
            // Vertices are matched by their place in the ring, so the shorter of the two rings
            // sets the limit. With e = 3, rings 1 and 2 both aim at the positions of ring 0.
            for (int j = 0; j < point.m_nVertexCount && j < first.m_nVertexCount; ++j)
            {
                const std::uint32_t uiVertex = std::uint32_t(point.m_nFirstVertex + j);
                if (uiVertex >= weld.m_uiNumVertices)
                    continue;
                const SVector3& vecTarget = main.m_pVertices[first.m_nFirstVertex + j].m_vecPosition;
                SMeshVertex& vertex = weld.m_pVertices[uiVertex];
                vertex.m_afLodData[0] = vecTarget.x;
                vertex.m_afLodData[1] = vecTarget.y;
                vertex.m_afLodData[2] = vecTarget.z;
            }
        }
        return;
    }
    // A child of a stitch stays as long as the stitch has the level.
    const CNode* pParent = GetParentNode();
    if (bDrop && pParent != nullptr && pParent->IsStitch() && !pParent->IsLodRecordMarked(nLevel))
        bDrop = false;
    SBranchLodGeometry* pRecord = GetLevel(nLevel);
    SBranchLodGeometry* pAbove = GetLevel(nLevel - 1);
    if (pRecord == nullptr || pAbove == nullptr)
        return;
    // The state is read before any work and put back on both ways out below, so building a level
    // does not change whether the node's position counts as valid.
    const bool bValidAtEntry = TestState(NS_VALID_POSITION);
    const bool bAboveEmpty = pAbove->HasNoSkin();

    if (bDrop)
    {
        pRecord->m_vSpinePoints.clear();
        pRecord->m_sMainSkin.ResetCounts();
        pRecord->m_sWeldSkin.ResetCounts();
        if (bMorph)
        {
            // With this level gone, the skin above takes its blend positions from its extras
            // instead of from a level below.
            pRecord->m_uiFlags |= SBranchLodGeometry::kuNoSkin;
            if (!bAboveEmpty)
            {
                pAbove->m_sMainSkin.CopyLodPositionsFromExtras();
                pAbove->m_sWeldSkin.CopyLodPositionsFromExtras();
            }
        }
        SetState(NS_VALID_POSITION, bValidAtEntry);
        return;
    }

    // The level samples the node's spine and drops its nearly straight points.
    if (!SampleSkinSpine(*pRecord, fDetail) || pRecord->m_vSpinePoints.empty())
    {
        // A level without usable spine points is marked empty even when bMorph is off.
        pRecord->m_uiFlags |= SBranchLodGeometry::kuNoSkin;
        pRecord->m_sMainSkin.ResetCounts();
        pRecord->m_sWeldSkin.ResetCounts();
    }
    else
    {
        // The level's weld rings come from the full-detail band, resampled to its ring size.
        std::unique_ptr<SWeldBand> pLevelWeld;
        if ((m_uiBranchFlags & kuWelded) != 0 && m_pWeld)
        {
            // The band is needed only while the skin is built and is freed at the end of this
            // block. Without a weld a null pointer is passed.
            pLevelWeld = std::make_unique<SWeldBand>();
            BuildLodRings(*pLevelWeld, nLevel, fDetail);
        }
        BuildSkinGeometry(*pRecord, fDetail, nLevel, pLevelWeld.get());
        if (bMorph)
        {
            pRecord->m_uiFlags &= std::uint8_t(~SBranchLodGeometry::kuNoSkin);
            if (!bAboveEmpty)
            {
                pAbove->m_sMainSkin.SaveRestPositions();
                pAbove->m_sWeldSkin.SaveRestPositions();
            }
        }
        // Levels below full detail carry no weld skin.
        pRecord->m_sWeldSkin.ResetCounts();
    }
    SetState(NS_VALID_POSITION, bValidAtEntry);
}

// Drops spine points whose direction hardly differs from the last kept point. The first point, the
// weld rings and the last point stay whatever their angle.
void CBranchNode::OptimizeLengthSegments(SBranchLodGeometry& record, float fDetail) const
{
    // The larger of the two settings wins, at most 15 degrees per unit of setting and curve. The
    // negated test below also returns when the result is not a number.
    const float g = std::max(15.0f * GetFloatSetting(R_DYNAMIC_LOD_OPTIMIZATION) *
                                 SkinCurveAt(R_DYNAMIC_LOD_OPTIMIZATION, fDetail),
                             15.0f * GetFloatSetting(R_SEGMENTS_LENGTH_OPTIMIZATION));
    if (!(g > 0.0f))
        return;
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    if (aPoints.size() < 3)
        return;
    // The weld rings and the lifted start stay: the weld skin is built on them.
    int nWeldRings = (m_uiBranchFlags & kuWelded) != 0 && m_pWeld ? std::max(m_pWeld->m_nWeldRing, 0) : 0;
    // BuildLodRings limits its weld ring in the same way; a different limit here could remove a
    // point that the weld still needs.
    if (fDetail > 0.0f)
        nWeldRings = std::min(nWeldRings, 2);
    const std::size_t uiKeep = std::size_t(nWeldRings) + 1;
    if (aPoints.size() <= uiKeep + 1)
        return;
    std::vector<SSpinePoint> aKept(aPoints.begin(), aPoints.begin() + std::ptrdiff_t(uiKeep));
    aKept.reserve(aPoints.size());
    for (std::size_t i = uiKeep; i + 1 < aPoints.size(); ++i)
    {
        // The comparison is with the last kept point, not the previous one, so gentle bends add
        // up: at 6 degrees per point and a threshold of 15, the angles are 6, 12 and 18, and the
        // third point is kept.
        const SVector3 a = aKept.back().m_mFrame.GetRow(2);
        const SVector3 b = aPoints[i].m_mFrame.GetRow(2);
        const float fLengths = a.Length() * b.Length();
        float fAngle = 0.0f;
        if (fLengths > 0.0f)
        {
            const float fCos = a.Dot(b) / fLengths;
            // Rounding can push the cosine just outside -1 to 1, where acos has no result, so both
            // ends are clamped.
            fAngle = fCos <= -1.0f ? 180.0f : std::acos(std::min(fCos, 1.0f)) * 180.0f / std::numbers::pi_v<float>;
        }
        const float fThreshold = g * SkinCurveAt(R_SEGMENTS_LENGTH_OPTIMIZATION, aPoints[i].m_fPositionFraction);
        if (!(fAngle < fThreshold))
            aKept.push_back(aPoints[i]);
    }
    aKept.push_back(aPoints.back());
    aPoints.swap(aKept);
}

// Spreads n points evenly by length along ring 0 of the full-detail band and takes rings 1 and 2
// at the same places. Without a band the replacement is left untouched.
void CBranchNode::BuildLodRings(SWeldBand& replacement, int nLevel, float fDetail) const
{
    if (!m_pWeld)
        return;
    const SWeldBand& band = *m_pWeld;
    const std::size_t uiCount = band.m_aRing0.size();
    const int n = ComputeSkinRadialSegments(fDetail, nLevel);
    replacement = SWeldBand();
    replacement.m_vecCentre = band.m_vecCentre;
    replacement.m_vecSavedStart = band.m_vecSavedStart;
    // Levels below full detail sample two weld rings.
    replacement.m_nWeldRing = fDetail > 0.0f ? std::min(band.m_nWeldRing, 2) : band.m_nWeldRing;
    replacement.m_fTilt = band.m_fTilt;
    replacement.m_bParentHasRadius = band.m_bParentHasRadius;
    replacement.m_bValid = band.m_bValid;
    replacement.m_vecFailedOrigin = band.m_vecFailedOrigin;
    replacement.m_vecFailedDirection = band.m_vecFailedDirection;
    replacement.m_nReplacement = 1;
    // A band of fewer than two points has no length to resample along.
    if (uiCount < 2 || band.m_aRing1.size() != uiCount || band.m_aRing2.size() != uiCount ||
        band.m_aRing0Extras.size() != uiCount || n < 2)
    {
        // These copies keep the band's own point count, not n. The n < 2 case also ends here,
        // which keeps n - 1 from being a zero divisor below.
        replacement.m_aRing0 = band.m_aRing0;
        replacement.m_aRing0Extras = band.m_aRing0Extras;
        replacement.m_aRing1 = band.m_aRing1;
        replacement.m_aRing2 = band.m_aRing2;
        return;
    }
    std::vector<float> afLengths(uiCount, 0.0f);
    for (std::size_t i = 1; i < uiCount; ++i)
        afLengths[i] = afLengths[i - 1] + (band.m_aRing0[i].m_vecPosition - band.m_aRing0[i - 1].m_vecPosition).Length();
    const float C = afLengths.back();
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const int nWindKind = pModel != nullptr ? const_cast<CTreeModel*>(pModel)->GetWindState().m_nKind : 0;
    replacement.Resize(n);
    for (int k = 0; k < n; ++k)
    {
        // With lengths 0, 1 and 3 and n = 4, k = 2 gives g = 2. The first larger length is 3, so i
        // = 1 and h = (2 - 1) / (3 - 1) = 0.5.
        const float g = float(k) / float(n - 1) * C;
        const auto itAbove = std::upper_bound(afLengths.begin(), afLengths.end(), g);
        // These defaults serve a g at or past the full length, where no larger entry is found: the
        // result is the last band point.
        std::size_t i = uiCount - 2;
        float h = 1.0f;
        if (itAbove != afLengths.end())
        {
            i = std::size_t(std::max<std::ptrdiff_t>(itAbove - afLengths.begin() - 1, 0));
            i = std::min(i, uiCount - 2);
            const float fSpan = afLengths[i + 1] - afLengths[i];
            // Coincident band points: the later one stands.
            h = fSpan > 0.0f ? (g - afLengths[i]) / fSpan : 1.0f;
        }
        const std::size_t uk = std::size_t(k);
        // All three rings share i and h, measured on ring 0, so point k of each ring stays in the
        // same column.
        SMeshVertex::Lerp(replacement.m_aRing0[uk], band.m_aRing0[i], band.m_aRing0[i + 1], h, nWindKind);
        SMeshVertex::Lerp(replacement.m_aRing1[uk], band.m_aRing1[i], band.m_aRing1[i + 1], h, nWindKind);
        SMeshVertex::Lerp(replacement.m_aRing2[uk], band.m_aRing2[i], band.m_aRing2[i + 1], h, nWindKind);
        // Extras are not blended; they come whole from the earlier of the two points.
        replacement.m_aRing0Extras[uk] = band.m_aRing0Extras[i];
    }
}

// Forwards to the shorter overload, with the first pass acting as bMorph; the occlusion data and
// both scales have no effect here.
void CBranchNode::BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& /*frame*/,
                                   float /*fScale*/, float /*fNextScale*/, bool bFirstPass)
{
    BuildLodGeometry(nLod, fFraction, bCulled, bFirstPass);
}
