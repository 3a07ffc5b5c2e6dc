/*
 * Builds the skin of one level of detail from a branch's spine: rings of vertices, their texture
 * coordinates and frames, then the triangles or quads between neighbouring rings. BuildSkinLevel
 * fixes the order, since later steps read what earlier ones left in the record: indices need
 * finished rings, the join to a parent needs finished normals, and the reversed spine copies
 * points already moved by the sink. The parent has to be computed first, because an extension
 * reads, and may change, the parent's last ring. The subdivision cage gets its V values from the
 * level 0 record and its quads from the quad builder.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvMappingSettings.h"
#include "nodes/branch/SUvTileState.h"
#include "nodes/branch/SWeldBand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Finds the ring vertex nearest to the fraction g of the way along, so rings of different sizes
// can be walked together. With 5 vertices and g = 0.4, 4 * 0.4 + 0.5 = 2.1 floors to offset 2. The
// ring needs at least one vertex, as clamp requires an upper bound not below 0;
// BuildTriangleStrips skips empty rings before calling.
inline std::uint32_t SkinStripRingVertex(const SSpinePoint& point, float g)
{
    const int n = point.m_nVertexCount;
    const int k = std::clamp(int(std::floor(float(n - 1) * g + 0.5f)), 0, n - 1);
    return std::uint32_t(point.m_nFirstVertex + k);
}
} // namespace

// With a null pWeld, or on a node without a band, nothing is swapped and the level is built with
// what the node has.
void CBranchNode::BuildSkinGeometry(SBranchLodGeometry& record, float fDetail, int nLevel, SWeldBand* pWeld)
{
    // A level's own band stands in for the node's until its skin is built, even on an exception.
    struct SWeldSwap
    {
        SWeldBand* m_pOwn;
        SWeldBand* m_pOther;
        SWeldSwap(SWeldBand* pOwn, SWeldBand* pOther) : m_pOwn(pOwn), m_pOther(pOther)
        {
            // The contents change places, not the pointers, so m_pWeld refers to the same object
            // throughout. Whatever the build writes into the band ends up in the caller's object
            // once the destructor has swapped back.
            if (m_pOwn != nullptr && m_pOther != nullptr)
                std::swap(*m_pOwn, *m_pOther);
        }
        ~SWeldSwap()
        {
            if (m_pOwn != nullptr && m_pOther != nullptr)
                std::swap(*m_pOwn, *m_pOther);
        }
    } swap(m_pWeld.get(), pWeld);
    BuildSkinLevel(record, fDetail, nLevel);
}

// Runs the whole build for one record. A false result from BuildSkinRings ends it early: no
// frames, indices or weld skin are made, and NS_HAS_SKIN is not set.
void CBranchNode::BuildSkinLevel(SBranchLodGeometry& record, float fDetail, int nLevel)
{
    SUvMappingSettings settings;
    GetUvMappingSettings(settings);
    DecideSplits(settings);
    if (m_pUvTileState)
        ApplyUvTiling(settings, record, nLevel);

    DecideFeatureVertices(record, nLevel);
    if (!BuildSkinRings(record, fDetail, nLevel, settings))
        return;
    ConformBaseToStitchParent(record);
    const CNode* pParent = GetParentNode();
    if (pParent != nullptr && pParent->ShapesChildStart())
        ShapeStitchStart(record);
    ComputeSkinTexCoords(record, settings, false, false);
    if (m_pUvTileState && !m_pUvTileState->m_bUseAllMaterials)
        RemoveCrowdingRings(record);

    // Parts from an earlier build are dropped even when the branch no longer splits, so the sink
    // step below cannot meet stale ones.
    record.m_pSplitSpines.reset();
    if (m_nSplitParts == 2)
        BuildSplits(record, settings);

    const bool bParticipant = (m_uiBranchFlags & kuSubdivisionParticipant) != 0;
    if (bParticipant && m_pSubdivision && !m_pSubdivision->m_vIntersectionRing.empty())
        ComputeCageRingV();

    ComputeSkinFrames(record);

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    // Quads are wanted either for the subdivision or by the model's setting. Without a generator
    // there is no model, and the participant flag alone decides.
    const bool bQuads = bParticipant || (pModel != nullptr && pModel->IsBranchGeometryQuads());
    if (!bQuads)
        record.m_sMainSkin.ClearQuadIndices(false);
    // A skin re-meshed around feature vertices has no ring quads.
    const bool bFeatures = (record.m_uiFlags & SBranchLodGeometry::kuFeatureVertices) != 0;
    if (bFeatures)
    {
        BuildFeatureSkin(record, nLevel, fDetail);
    }
    else
    {
        // This also runs when quads are wanted. BuildQuadIndices then replaces the triangle list
        // with one made from the quads, so the two calls cannot change places.
        BuildTriangleStrips(record);
        // Edited vertices keep their moves in their own frames, so the frames are taken again.
        if (SNodeVertexEdits* pEdits = PrepareNodeEdits(*this, &record.m_sMainSkin, 0, nLevel, false, nullptr, -1))
        {
            pEdits->BeginApply();
            ComputeSkinFrames(record);
            pEdits->EndApply();
        }
    }
    if (bQuads && !bFeatures)
        BuildQuadIndices(record);
    // The flip comes after both index builders, since either of them would write its triangles
    // anew in the usual winding.
    if (TestState(NS_REVERSED_EXTENSION) && !bFeatures)
        record.m_sMainSkin.FlipWinding();

    // Has to follow ComputeSkinFrames, because it averages the normals found there with the
    // parent's.
    JoinExtensionToParent(record, nLevel);
    if (nLevel == 0)
        SetState(NS_HAS_SKIN, true);
    // Weld skins are made only for welded branches.
    if ((m_uiBranchFlags & kuWelded) != 0 && m_pWeld)
    {
        if (bFeatures)
            BuildFeatureWeldSkin(record);
        else
            BuildWeldSkin(record);
        if (SNodeVertexEdits* pEdits = PrepareNodeEdits(*this, &record.m_sWeldSkin, 1, nLevel, false, nullptr, -1))
        {
            pEdits->BeginApply();
            pEdits->EndApply();
        }
    }
    else
        record.m_sWeldSkin.ResetCounts();

    const float fSink = GetSink();
    // Extensions are exempt: their first ring has just been placed on the parent's last one, and a
    // shift would pull the two apart. Two spine points are required because the direction comes
    // from the frame of point 1.
    if (!TestState(NS_EXTENSION) && fSink != 0.0f && record.m_vSpinePoints.size() >= 2)
    {
        // The two messages only report; the shift is carried out in either case.
        if ((m_uiBranchFlags & kuHitObstacle) != 0)
            ReportMessage(22);
        if ((m_uiBranchFlags & kuWelded) != 0 && m_pWeld)
            ReportMessage(52);
        const SVector3 vecOffset = record.m_vSpinePoints[1].m_mFrame.GetRow(2) * fSink;
        record.m_sMainSkin.Translate(vecOffset);
        record.m_sWeldSkin.Translate(vecOffset);
        for (SSpinePoint& point : record.m_vSpinePoints)
            point.m_vecPosition -= vecOffset;
        // The split parts hold their own copies of spine points, so they have to be moved
        // separately.
        if (record.m_pSplitSpines)
            for (std::vector<SSpinePoint>& aPart : *record.m_pSplitSpines)
                for (SSpinePoint& point : aPart)
                    point.m_vecPosition -= vecOffset;
        SBox box = record.m_sMainSkin.m_cBounds;
        if (box.IsValid() && (m_uiBranchFlags & kuGrowthApplied) == 0 && fDetail == 0.0f)
        {
            box.m_vecMin -= vecOffset;
            box.m_vecMax -= vecOffset;
            record.m_sMainSkin.SetBounds(box);
        }
    }
    // Both remaining steps come after the sink so that they work from the final positions. The
    // reversed spine is a copy, and one made earlier would stay behind.
    if (m_pUvTileState)
        BuildUvTileMeshes(record, nLevel);
    BuildReversedSpine(record);
}

// Gives the whole cage ring one common V, the mean of the values found for its vertices. With
// lengths 0 and 2 and V 0 and 1 at the first two rings, the rate is 0.5, so a cage vertex 0.4 away
// at density 1 contributes 0 - 0.5 * 0.4 = -0.2.
void CBranchNode::ComputeCageRingV()
{
    // V below the first ring continues the first span's rate out to each cage vertex.
    SSubdivisionSkin& subdivision = *m_pSubdivision;
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    const SSkinMesh& skin = m_sLod0.m_sMainSkin;
    const std::size_t uiCage = subdivision.m_vIntersectionRing.size();
    // Filled before the early returns, so there is one entry per cage vertex even when level 0 has
    // no usable skin.
    subdivision.m_vRingV.assign(uiCage, 0.0f);
    if (aPoints.size() < 2 || skin.m_pVertices == nullptr)
        return;
    const SSpinePoint& p0 = aPoints[0];
    const SSpinePoint& p1 = aPoints[1];
    const float fSpan = p1.m_fLength - p0.m_fLength;
    const float fRate = fSpan != 0.0f ? (p1.m_fBaseTexV - p0.m_fBaseTexV) / fSpan : 0.0f;
    const float fDensity = GetFloatSetting(R_SKIN_SUBDIVISION_TEXTURE_DENSITY);
    // The ring's last vertex is left out because it closes the seam on the first, and the pairing
    // stops at the shorter ring. Cage vertex i is measured against ring vertex i, so both rings
    // must start at the same place and run the same way.
    const std::size_t uiCount = std::min<std::size_t>(std::size_t(std::max(p0.m_nVertexCount - 1, 0)), uiCage);
    if (uiCount == 0)
        return;
    float fSum = 0.0f;
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        const SVector3& vecVertex = skin.m_pVertices[std::size_t(p0.m_nFirstVertex) + i].m_vecPosition;
        const float fDistance = (subdivision.m_vIntersectionRing[i].m_vecPosition - vecVertex).Length();
        fSum += p0.m_fBaseTexV - fRate * fDistance * fDensity;
    }
    std::fill(subdivision.m_vRingV.begin(), subdivision.m_vRingV.end(), fSum / float(uiCount));
}

// Makes an extension's first ring coincide with the parent's last one in position and shading.
// Texture coordinates are not touched here and stay each side's own.
void CBranchNode::JoinExtensionToParent(SBranchLodGeometry& record, int nLevel)
{
    if (!TestState(NS_EXTENSION) || record.m_vSpinePoints.empty())
        return;
    // A stitch that shapes the child's start leaves no ring to share.
    const CNode* pParent = GetParentNode();
    if (pParent == nullptr || pParent->ShapesChildStart())
        return;
    const std::vector<SSpinePoint>* pParentPoints = nullptr;
    const SSkinMesh* pParentSkin = nullptr;
    GetParentPart(nLevel, pParentPoints, pParentSkin);
    if (pParentPoints == nullptr || pParentPoints->empty() || pParentSkin == nullptr)
        return;
    const SSpinePoint& last = pParentPoints->back();
    const SSpinePoint& first = record.m_vSpinePoints.front();
    const int n = last.m_nVertexCount;
    // Vertices are paired by index, so the rings must be of equal size. A mismatch, or a parent
    // ring outside its mesh, leaves both sides as they were computed.
    if (n <= 0 || n != first.m_nVertexCount || last.m_nFirstVertex < 0 ||
        std::uint32_t(last.m_nFirstVertex + n) > pParentSkin->m_uiNumVertices)
        return;
    // The parent's last ring is complete before its children compute, so both sides can share it.
    SMeshVertex* pTheirs = const_cast<SSkinMesh*>(pParentSkin)->m_pVertices + last.m_nFirstVertex;
    SMeshVertex* pOurs = record.m_sMainSkin.m_pVertices + first.m_nFirstVertex;
    // Sibling extensions share one parent ring, so they copy from it and leave it alone. Averaging
    // would change the parent once per child, and children joined earlier would no longer match
    // it.
    const bool bCopy = TestState(NS_SIBLING_EXTENSIONS);
    const bool bSplitParent = pParent->GetSegmentCount() > 1;
    auto shared = [](const SVector3& a, const SVector3& b) {
        SVector3 vecMean = (a + b) * 0.5f;
        vecMean.Normalize();
        return vecMean;
    };
    for (int i = 0; i < n; ++i)
    {
        SMeshVertex& ours = pOurs[i];
        SMeshVertex& theirs = pTheirs[i];
        ours.m_vecPosition = theirs.m_vecPosition;
        std::copy(theirs.m_afLodData, theirs.m_afLodData + 3, ours.m_afLodData);
        // On a parent with several segments, the first and last vertex of the ring are copied too,
        // while those between are averaged.
        if (bCopy || (bSplitParent && (i == 0 || i == n - 1)))
        {
            ours.m_vecNormal = theirs.m_vecNormal;
            ours.m_vecBinormal = theirs.m_vecBinormal;
            ours.m_vecTangent = theirs.m_vecTangent;
            continue;
        }
        // Both sides receive the same unit vector, so the parent's mesh changes too: normals (1,
        // 0, 0) and (0, 1, 0) both become about (0.71, 0.71, 0).
        ours.m_vecNormal = theirs.m_vecNormal = shared(ours.m_vecNormal, theirs.m_vecNormal);
        ours.m_vecBinormal = theirs.m_vecBinormal = shared(ours.m_vecBinormal, theirs.m_vecBinormal);
        ours.m_vecTangent = theirs.m_vecTangent = shared(ours.m_vecTangent, theirs.m_vecTangent);
    }
}

void CBranchNode::BuildTriangleStrips(SBranchLodGeometry& record)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SSkinMesh& skin = record.m_sMainSkin;
    std::uint32_t uiSize = 0;
    // One triangle per ring edge: rings of 5 and 3 vertices have 4 + 2 edges, hence 6 triangles
    // and 18 indices. The max keeps two empty rings from giving a negative size.
    for (std::size_t i = 0; i + 1 < aPoints.size(); ++i)
        uiSize += 3u * std::uint32_t(std::max(aPoints[i].m_nVertexCount + aPoints[i + 1].m_nVertexCount - 2, 0));
    skin.ResizeIndices(uiSize);
    std::uint32_t uiEmitted = 0;
    for (std::size_t i = 0; i + 1 < aPoints.size(); ++i)
    {
        SSpinePoint& lower = aPoints[i];
        const SSpinePoint& upper = aPoints[i + 1];
        // Recorded before the test for empty rings, so a band without triangles still has a start.
        // The last point receives the end of the list, and band i therefore runs from its own
        // first index to that of point i + 1.
        lower.m_nFirstIndex = std::int32_t(uiEmitted);
        skin.ResetStrip();
        const int n = std::max(lower.m_nVertexCount, upper.m_nVertexCount);
        if (lower.m_nVertexCount <= 0 || upper.m_nVertexCount <= 0)
            continue;
        // The larger ring advances one vertex per step while the smaller one repeats some. For 5
        // against 3 vertices the smaller ring visits offsets 0, 1, 1, 2, 2.
        for (int k = 0; k < n; ++k)
        {
            const float g = n > 1 ? float(k) / float(n - 1) : 0.0f;
            skin.PushStripVertex(SkinStripRingVertex(upper, g), uiEmitted);
            skin.PushStripVertex(SkinStripRingVertex(lower, g), uiEmitted);
        }
    }
    if (!aPoints.empty())
        aPoints.back().m_nFirstIndex = std::int32_t(uiEmitted);
    skin.SetIndexCount(uiEmitted);
}

// Walks each pair of neighbouring rings with two counters, a for edges used on the smaller ring
// and b for the bigger one, then derives the triangle list and, for a subdivision participant, the
// cage's quads from the result.
void CBranchNode::BuildQuadIndices(SBranchLodGeometry& record) const
{
    const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SSkinMesh& skin = record.m_sMainSkin;
    const bool bParticipant = (m_uiBranchFlags & kuSubdivisionParticipant) != 0;
    // Enough for any band: one quad per edge of the bigger ring.
    std::uint32_t uiMax = 0;
    for (std::size_t i = 0; i + 1 < aPoints.size(); ++i)
        uiMax += 4u * std::uint32_t(std::max({aPoints[i].m_nVertexCount, aPoints[i + 1].m_nVertexCount, 1}));
    skin.ResizeQuadIndices(uiMax);
    std::uint32_t* pQuads = skin.m_pQuadIndices;
    std::uint32_t uiQuad = 0;
    const SMeshVertex* pVertices = skin.m_pVertices;

    for (std::size_t i = 0; i + 1 < aPoints.size(); ++i)
    {
        const SSpinePoint& lower = aPoints[i];
        const SSpinePoint& upper = aPoints[i + 1];
        const bool bLowerBig = lower.m_nVertexCount >= upper.m_nVertexCount;
        const int nSmall = std::min(lower.m_nVertexCount, upper.m_nVertexCount);
        const int nBig = std::max(lower.m_nVertexCount, upper.m_nVertexCount);
        // Each ring needs at least one edge, and the test also keeps the divisor q at 1 or more.
        if (nSmall < 2)
            continue;
        // An even step uses one edge of each ring, a one-sided step two edges of the bigger ring.
        // About nHalf of the q steps have to be one-sided, and f accumulates c to spread them out.
        // Sizes 7 and 3 give nHalf 2, q 4, c 0.5 and f 1, and the steps come out even, one-sided,
        // even, one-sided.
        const int nHalf = (nBig - nSmall) / 2;
        const int q = nSmall + nHalf - 1;
        const float c = float(nHalf) / float(q);
        float f = 2.0f * c;
        const std::uint32_t uiLower = std::uint32_t(lower.m_nFirstVertex);
        const std::uint32_t uiUpper = std::uint32_t(upper.m_nFirstVertex);
        const SVector3 r = lower.m_mFrame.GetRow(0);
        int a = 0;
        int b = 0;
        // The steps left decide too, so that an odd difference of ring sizes still closes the band.
        while (a < nSmall - 1 || b < nBig - 1)
        {
            // The bigger ring never runs out first, because an early one-sided step is taken only
            // while it has at least two more edges left. Each step thus uses one or more of its
            // edges, which the reserved size counts on.
            const int nSmallLeft = nSmall - 1 - a;
            const int nBigLeft = nBig - 1 - b;
            int nSmallStep = 1;
            int nBigStep = 1;
            if (nSmallLeft == 0)
            {
                nSmallStep = 0;
                // The smaller ring is used up, so the rest fans out from its last vertex, two
                // edges at a time. Sizes 4 and 3 end with a single edge here, whose quad repeats a
                // corner.
                nBigStep = std::min(nBigLeft, 2);
            }
            else if (f > 1.0f && nBigLeft - nSmallLeft >= 2)
            {
                nSmallStep = 0;
                nBigStep = 2;
                f -= 1.0f;
            }
            f += c;
            const int nLowerStep = bLowerBig ? nBigStep : nSmallStep;
            const int nUpperStep = bLowerBig ? nSmallStep : nBigStep;
            const std::uint32_t uiL = uiLower + std::uint32_t(bLowerBig ? b : a);
            const std::uint32_t uiU = uiUpper + std::uint32_t(bLowerBig ? a : b);
            std::uint32_t q4[4];
            // All three cases list the corners in the same turning sense, so the winding does not
            // depend on which ring is bigger. A one-sided step takes three neighbours from the
            // bigger ring and one vertex from the smaller.
            if (nLowerStep == 2)
            {
                q4[0] = uiU;
                q4[1] = uiL;
                q4[2] = uiL + 1;
                q4[3] = uiL + 2;
            }
            else if (nUpperStep == 2)
            {
                q4[0] = uiU + 2;
                q4[1] = uiU + 1;
                q4[2] = uiU;
                q4[3] = uiL;
            }
            else
            {
                q4[0] = uiU + std::uint32_t(nUpperStep);
                q4[1] = uiU;
                q4[2] = uiL;
                q4[3] = uiL + std::uint32_t(nLowerStep);
            }
            if (!bParticipant && pVertices != nullptr)
            {
                // The triangles below split a quad between corners 1 and 3. Rotating the corners
                // by one makes the other diagonal the split and keeps the winding, so the one that
                // reaches less far along row 0 of the lower frame is used. Participants keep the
                // order as built.
                const float f13 = std::fabs((pVertices[q4[1]].m_vecPosition - pVertices[q4[3]].m_vecPosition).Dot(r));
                const float f02 = std::fabs((pVertices[q4[0]].m_vecPosition - pVertices[q4[2]].m_vecPosition).Dot(r));
                if (f13 > f02)
                    std::rotate(q4, q4 + 1, q4 + 4);
            }
            std::copy(q4, q4 + 4, pQuads + uiQuad);
            uiQuad += 4;
            a += nSmallStep;
            b += nBigStep;
        }
    }
    skin.m_uiNumQuadIndices = uiQuad;
    if (bParticipant && m_pSubdivision)
    {
        // The cage sees each ring closed: its seam vertex becomes its first.
        std::vector<std::uint32_t>& aCageQuads = m_pSubdivision->m_vQuadIndices;
        // Starts as an identity map, after which each ring's last vertex is pointed at its first:
        // in a ring of 5 from vertex 10, 14 becomes 10. Just the cage's copy is remapped, so the
        // skin's quads keep both seam vertices.
        std::vector<std::uint32_t> aMerged(skin.m_uiNumVertices);
        for (std::uint32_t u = 0; u < skin.m_uiNumVertices; ++u)
            aMerged[u] = u;
        for (const SSpinePoint& point : aPoints)
            if (point.m_nVertexCount > 0 && std::uint32_t(point.m_nFirstVertex + point.m_nVertexCount) <= skin.m_uiNumVertices)
                aMerged[std::size_t(point.m_nFirstVertex + point.m_nVertexCount - 1)] = std::uint32_t(point.m_nFirstVertex);
        aCageQuads.resize(uiQuad);
        for (std::uint32_t u = 0; u < uiQuad; ++u)
            aCageQuads[u] = pQuads[u] < aMerged.size() ? aMerged[pQuads[u]] : pQuads[u];
    }

    // Two triangles per quad; the single triangle of a one-sided step drops its degenerate half.
    skin.ResizeIndices(uiQuad / 4 * 6);
    std::uint32_t* pIndices = skin.m_pIndices;
    std::uint32_t uiCount = 0;
    auto push = [&](std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
        if (i0 == i1 || i1 == i2 || i0 == i2)
            return;
        pIndices[uiCount++] = i0;
        pIndices[uiCount++] = i1;
        pIndices[uiCount++] = i2;
    };
    for (std::uint32_t u = 0; u < uiQuad; u += 4)
    {
        const std::uint32_t* q4 = pQuads + u;
        push(q4[0], q4[1], q4[3]);
        push(q4[3], q4[1], q4[2]);
    }
    // The list was sized for two triangles per quad; this cuts it to those that were kept.
    skin.SetIndexCount(uiCount);
}

void CBranchNode::BuildReversedSpine(SBranchLodGeometry& record) const
{
    // Dropped before the parent is tested, so a branch no longer under a root-like parent keeps no
    // old copy.
    record.m_pReversedSpine.reset();
    const CNode* pParent = GetParentNode();
    if (pParent == nullptr || !pParent->IsRootLike())
        return;
    const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    auto pReversed = std::make_unique<std::vector<SSpinePoint>>(aPoints.rbegin(), aPoints.rend());
    float fLength = 0.0f;
    for (std::size_t i = 0; i < pReversed->size(); ++i)
    {
        SSpinePoint& point = (*pReversed)[i];
        point.m_ucFlags &= 0x03;
        // Half-turns about rows 2 and 1: row 0 stays, rows 1 and 2 reverse.
        point.m_mFrame.SetRow(1, point.m_mFrame.GetRow(1) * -1.0f);
        point.m_mFrame.SetRow(2, point.m_mFrame.GetRow(2) * -1.0f);
        // Lengths are summed anew from the reversed start as straight distances between points.
        // Points at 0, 1 and 3 along a line are visited as 3, 1, 0 and get lengths 0, 2 and 3.
        if (i > 0)
            fLength += (point.m_vecPosition - (*pReversed)[i - 1].m_vecPosition).Length();
        point.m_fLength = fLength;
    }
    // A second pass is needed because the fractions divide by the total, known only now: length 2
    // of 3 gives about 0.67. A spine of zero length gets 0 throughout.
    for (SSpinePoint& point : *pReversed)
        point.m_fPositionFraction = fLength > 0.0f ? point.m_fLength / fLength : 0.0f;
    record.m_pReversedSpine = std::move(pReversed);
}
