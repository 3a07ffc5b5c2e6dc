/*
 * Builds a shell around the parent branch for one level of detail, reusing the parent's rings and
 * vertex numbering. It first chooses how many parent spine points to cover, cutting the last ring
 * back to the requested position, then scales the copied rings outwards about their centres. On a
 * welded parent the first ring is then snapped to the grandparent's skin, and texture coordinates
 * and indices follow once the vertices are in place. The parent's same level must already be
 * built, since its spine and skins are read directly.
 */
#include "nodes/branch/CBranchNode.h"

#include "assets/CAssets.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/branch/SBranchGrowthRecord.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvMappingSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

void CBranchNode::BuildDecoratorGeometry(SBranchLodGeometry& record, int nLevel)
{
    record.m_vSpinePoints.clear();
    auto* pParent = dynamic_cast<CBranchNode*>(GetParentNode());
    if (pParent == nullptr ||
        (pParent->m_pSubdivision != nullptr && pParent->m_pSubdivision->m_bIntersectionFailed &&
         (pParent->m_uiBranchFlags & kuSubdivisionParticipant) != 0))
        return;
    record.m_sMainSkin.ResetCounts();
    record.m_sWeldSkin.ResetCounts();
    const std::int32_t nStyle = GetIntSetting(R_DECORATOR_EXTENSION_STYLE);
    m_fMaxRadius = 0.0f;

    // A missing shell on another level only marks that level's record, whereas on level 0 it
    // clears the state of the whole node.
    const auto reset = [&]() {
        if (nLevel != 0)
        {
            record.m_uiFlags |= SBranchLodGeometry::kuNoSkin;
            record.m_sMainSkin.ResetCounts();
            record.m_sWeldSkin.ResetCounts();
            return;
        }
        ResetComputedData();
        SetState(NS_HAS_SKIN, false);
    };

    const bool bParentExtension = pParent->TestState(NS_EXTENSION);
    if (bParentExtension && nStyle == 2)
    {
        reset();
        return;
    }
    const SBranchLodGeometry* pSource = pParent->GetLevel(nLevel);
    if (pSource == nullptr || pSource->m_vSpinePoints.empty())
    {
        ReportMessage(32);
        reset();
        return;
    }
    const std::vector<SSpinePoint>& aParent = pSource->m_vSpinePoints;
    const SSkinMesh& parentSkin = pSource->m_sMainSkin;
    const SSkinMesh& parentWeld = pSource->m_sWeldSkin;
    const std::vector<SSpinePoint>* apParts[2] = {nullptr, nullptr};
    // The lobes' spines of this very level: another level's lists count their points differently.
    if (pParent->m_nSplitParts == 2 && pSource->m_pSplitSpines && pSource->m_pSplitSpines->size() >= 2)
    {
        apParts[0] = &(*pSource->m_pSplitSpines)[0];
        apParts[1] = &(*pSource->m_pSplitSpines)[1];
    }

    float fPosition = std::clamp(GetFloatSetting(R_DECORATOR_POSITION), 0.0f, 1.0f);
    // A scale below 1 is raised to 1, where the shell has the size of the parent's skin.
    const float fScale = std::max(GetFloatSetting(R_DECORATOR_SCALE), 1.0f);

    std::int32_t nMaterial = 0;
    std::int32_t nMesh = 0;
    m_aParameters[std::size_t(R_MATERIALS_BRANCH)].ResolveMaterial(this, R_MATERIALS_BRANCH, m_vecEdits, 0, nMaterial,
                                                                   nMesh, true, nullptr);
    if (nMaterial == -9)
    {
        FreeSkinBuffers();
        return;
    }
    m_iMaterial = nMaterial;

    if (nStyle == 0 && bParentExtension)
    {
        // Cover one texture tile of the parent.
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
        const float fAspect = pAssets != nullptr ? pAssets->GetMaterialAspectRatio(m_iMaterial, -10) : 0.0f;
        const SSpinePoint& first = aParent.front();
        if (fAspect > 0.0f && first.m_nFirstVertex >= 0 &&
            std::uint32_t(first.m_nFirstVertex + first.m_nVertexCount) <= parentSkin.m_uiNumVertices)
        {
            // C adds up the edges of the parent's first ring, while the smallest and largest u
            // tell how many texture repeats go round it.
            float C = 0.0f;
            float fUMin = 0.0f;
            float fUMax = 0.0f;
            for (int k = 0; k < first.m_nVertexCount; ++k)
            {
                const SMeshVertex& v = parentSkin.m_pVertices[first.m_nFirstVertex + k];
                const float u = v.m_afTexCoords[0];
                fUMin = k == 0 ? u : std::min(fUMin, u);
                fUMax = k == 0 ? u : std::max(fUMax, u);
                if (k > 0)
                    C += (v.m_vecPosition - parentSkin.m_pVertices[first.m_nFirstVertex + k - 1].m_vecPosition).Length();
            }
            const float L = aParent.back().m_fLength;
            const float fSpan = std::fabs(fUMax - fUMin);
            // C / fSpan is the width of one repeat, dividing by the aspect gives its height, and
            // dividing by L makes that a fraction. With C = 6, span 2, aspect 0.5 and L = 12 this
            // is 3, then 6, then 0.5.
            if (fSpan > 0.0f && L > 0.0f)
                fPosition = std::min(1.0f, C / fSpan / fAspect / L);
        }
    }

    // Which parent points the shell covers.
    const int nWeldCover = pParent->GetParentNode() != nullptr ? int(parentWeld.m_uiNumVertices) : 0;
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    int nTotal = 0;
    bool bOvershoot = false;
    bool bInterpolated = false;
    float t = 0.0f;
    std::size_t nWalked = 0;
    for (; nWalked < aParent.size(); ++nWalked)
    {
        const SSpinePoint& point = aParent[nWalked];
        // Points up to the position are taken whole. The first one beyond it is added as the ring
        // to be cut back, unless the weld still needs whole rings.
        if (point.m_fPositionFraction <= fPosition)
        {
            aPoints.push_back(point);
            nTotal += point.m_nVertexCount;
            continue;
        }
        // The weld skin shares the parent's vertex indices, so rings are added past the position
        // until it is covered. Such a shell ends on a whole ring and is not cut.
        if (nWeldCover > 0 && nTotal < nWeldCover)
        {
            aPoints.push_back(point);
            nTotal += point.m_nVertexCount;
            bOvershoot = true;
            continue;
        }
        // The cut blends vertex k of this ring with vertex k of the previous one, so both rings
        // need the same count. Otherwise the shell ends at the previous point.
        if (!bOvershoot && nWalked > 0 && point.m_nVertexCount == aParent[nWalked - 1].m_nVertexCount)
        {
            aPoints.push_back(point);
            nTotal += point.m_nVertexCount;
            const float f0 = aParent[nWalked - 1].m_fPositionFraction;
            const float f1 = point.m_fPositionFraction;
            // A position of 0.6 between fractions 0.5 and 0.75 gives t = 0.4.
            t = f1 > f0 ? (fPosition - f0) / (f1 - f0) : 0.0f;
            bInterpolated = true;
        }
        break;
    }
    // The position reaches past the parent's last point, so that ring is the tip, and t = 1 leaves
    // it where it is.
    if (nWalked == aParent.size() && !bOvershoot)
    {
        bInterpolated = true;
        t = 1.0f;
    }
    // A single ring, or two with the second cut back onto the first, encloses nothing.
    if (aPoints.size() < 2 || (aPoints.size() == 2 && t <= 0.0f))
    {
        aPoints.clear();
        reset();
        return;
    }

    const std::size_t nLast = aPoints.size() - 1;
    const float w = aPoints[nLast - 1].m_fLength;
    // With 6 at the previous point, 8 at the last and t = 0.4, the shell's length becomes 6.8.
    if (bInterpolated)
        aPoints[nLast].m_fLength = w + (aPoints[nLast].m_fLength - w) * t;
    const float L = aPoints[nLast].m_fLength;
    m_fLength = L;
    m_fReportedLength = L;
    m_fSampledLength = L;
    record.m_fSampledLength = L;
    // The growth copy is taken after the length is cut but before the loop below rescales the
    // fractions, so it still holds the parent's fractions.
    if ((m_uiBranchFlags & kuGrowthApplied) == 0 && m_pGrowth && nLevel == 0)
        m_pGrowth->m_vSpinePoints = aPoints;

    SSkinMesh& skin = record.m_sMainSkin;
    SSkinMesh& weld = record.m_sWeldSkin;
    skin.ResizeVertices(std::uint32_t(std::max(nTotal, 0)));
    weld.ResizeVertices(std::uint32_t(std::max(nWeldCover, 0)));
    const int nMode = SVertexAttributes::CurrentMode();
    for (std::size_t j = 0; j < aPoints.size(); ++j)
    {
        SSpinePoint& point = aPoints[j];
        m_fMaxRadius = std::max(m_fMaxRadius, point.m_fRadius);
        const bool bTip = bInterpolated && j == nLast;
        // The tip's length is already cut back to the position, so its fraction is simply 1;
        // interpolating it once more would end the shell short of its own tip.
        const float z = L > 0.0f ? point.m_fLength / L : 0.0f;
        // Fractions are renewed against the shell's own length, since the copied ones refer to the
        // whole parent.
        point.m_fPositionFraction = z;
        if (bTip)
        {
            const SSpinePoint& previous = aPoints[j - 1];
            point.m_fTexVStart = previous.m_fTexVStart + (point.m_fTexVStart - previous.m_fTexVStart) * t;
            point.m_fBaseTexV = previous.m_fBaseTexV + (point.m_fBaseTexV - previous.m_fBaseTexV) * t;
        }
        // The scale curve is read along the shell: a scale of 1.5 where the curve is 0.5 gives a
        // factor of 1.25.
        const float fFactor = 1.0f + (fScale - 1.0f) * EvaluateSpineCurve(z, R_DECORATOR_SCALE);
        for (int k = 0; k < point.m_nVertexCount; ++k)
        {
            const int i = point.m_nFirstVertex + k;
            if (i < 0 || std::uint32_t(i) >= parentSkin.m_uiNumVertices || std::uint32_t(i) >= skin.m_uiNumVertices)
                continue;
            SVector3 vecCentre = point.m_vecPosition;
            // A split parent's rings sit on the spine of their own part; a part shorter than this
            // level's list keeps the shared spine for the points it lacks.
            const std::vector<SSpinePoint>* pPart =
                apParts[0] != nullptr && !apParts[0]->empty() && k >= apParts[0]->back().m_nVertexCount ? apParts[1]
                                                                                                        : apParts[0];
            // In a split ring the first lobe's vertices come first. If its last ring has 8, k from
            // 0 to 7 uses the first spine and k from 8 the second.
            if (pPart != nullptr && j < pPart->size())
                vecCentre = (*pPart)[j].m_vecPosition;
            SMeshVertex vertex = parentSkin.m_pVertices[i];
            // Taken from the parent's vertex before scaling, so m_fRadius is the branch's radius
            // at the base and not the shell's.
            if (j == 0 && k == 0)
                m_fRadius = (vertex.m_vecPosition - vecCentre).Length();
            vertex.m_vecPosition = vecCentre + (vertex.m_vecPosition - vecCentre) * fFactor;
            skin.m_pVertices[i] = vertex;
            skin.m_pVertexExtras[i] = parentSkin.m_pVertexExtras[i];
            if (i < nWeldCover && std::uint32_t(i) < weld.m_uiNumVertices)
            {
                SMeshVertex weldVertex = parentWeld.m_pVertices[i];
                // The same centre and factor as for the main skin keep the two skins in step where
                // they share an index.
                weldVertex.m_vecPosition = vecCentre + (weldVertex.m_vecPosition - vecCentre) * fFactor;
                weld.m_pVertices[i] = weldVertex;
                weld.m_pVertexExtras[i] = parentWeld.m_pVertexExtras[i];
            }
            // Rings are handled in ascending order, so the previous ring is already scaled and
            // final when the tip is blended with it.
            if (bTip)
            {
                const int iPrevious = aPoints[j - 1].m_nFirstVertex + k;
                if (iPrevious >= 0 && std::uint32_t(iPrevious) < skin.m_uiNumVertices)
                {
                    SMeshVertex blended;
                    SMeshVertex::Lerp(blended, skin.m_pVertices[iPrevious], skin.m_pVertices[i], t, nMode);
                    skin.m_pVertices[i] = blended;
                }
            }
        }
    }

    // A shell on a welded branch hugs the grandparent where the branch meets it.
    CNode* pGrandparent = pParent->GetParentNode();
    if (pGrandparent != nullptr && (pParent->m_uiBranchFlags & kuWelded) != 0)
    {
        const SSpinePoint& first = aPoints.front();
        const std::uint32_t uiKey = pParent->GetHierarchyKey();
        for (int k = 0; k < first.m_nVertexCount; ++k)
        {
            const int i = first.m_nFirstVertex + k;
            if (i < 0 || std::uint32_t(i) >= skin.m_uiNumVertices)
                continue;
            SMeshVertex& vertex = skin.m_pVertices[i];
            SMeshVertex hit;
            SMeshVertexExtra hitExtra;
            std::int32_t nTriangle = 0;
            // The ray starts two units out along the vertex normal and runs back inwards, so it
            // can find grandparent skin lying outside the vertex as well as beneath it. On a miss
            // the vertex keeps its place.
            if (pGrandparent->IntersectSkinRay(vertex.m_vecPosition + vertex.m_vecNormal * 2.0f, -vertex.m_vecNormal,
                                               0.0f, hit, hitExtra, uiKey, -1.0f, nullptr, nTriangle))
            {
                vertex.m_vecPosition = hit.m_vecPosition;
                vertex.m_vecNormal = hit.m_vecNormal;
            }
            if (std::uint32_t(i) >= weld.m_uiNumVertices)
                continue;
            SMeshVertex& weldVertex = weld.m_pVertices[i];
            if (pGrandparent->IntersectSkinRay(weldVertex.m_vecPosition + weldVertex.m_vecNormal * 2.0f,
                                               -weldVertex.m_vecNormal, 0.0f, hit, hitExtra, uiKey, -1.0f, nullptr,
                                               nTriangle))
            {
                const float fOldU = weldVertex.m_afTexCoords[0];
                float u = hit.m_afTexCoords[0];
                // Shifts the hit's u by whole repeats to the one nearest the old value: an old u
                // of 2.9 and a hit at 0.1 give 0.1 + 3 = 3.1. Without this, triangles across the
                // seam would stretch over several repeats.
                u += std::round(fOldU - u);
                weldVertex.m_vecPosition = hit.m_vecPosition;
                weldVertex.m_vecNormal = hit.m_vecNormal;
                weldVertex.m_afTexCoords[0] = u;
                weldVertex.m_afTexCoords[1] = hit.m_afTexCoords[1];
            }
        }
    }

    SUvMappingSettings settings;
    GetUvMappingSettings(settings);
    ComputeSkinTexCoords(record, settings, true, bParentExtension);

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const bool bQuads = pModel != nullptr && pModel->IsBranchGeometryQuads();
    if (!bQuads)
        skin.ClearQuadIndices(false);
    BuildTriangleStrips(record);
    if (bQuads)
        BuildQuadIndices(record);
    // Flipping acts on existing indices, so it has to come after the strips and quads are built.
    if (bParentExtension && pParent->TestState(NS_REVERSED_EXTENSION))
        skin.FlipWinding();

    // The weld vertices kept the parent's numbering, so its index lists can be copied without
    // renumbering.
    weld.ResizeIndices(parentWeld.m_uiNumIndices);
    std::copy(parentWeld.m_pIndices, parentWeld.m_pIndices + parentWeld.m_uiNumIndices, weld.m_pIndices);
    if (bQuads && parentWeld.m_uiNumQuadIndices > 0)
    {
        weld.ResizeQuadIndices(parentWeld.m_uiNumQuadIndices);
        std::copy(parentWeld.m_pQuadIndices, parentWeld.m_pQuadIndices + parentWeld.m_uiNumQuadIndices,
                  weld.m_pQuadIndices);
    }
    else
    {
        weld.ClearQuadIndices(false);
    }
    // An earlier build of this level may have set the flag through reset, so success has to clear
    // it explicitly.
    record.m_uiFlags &= std::uint8_t(~SBranchLodGeometry::kuNoSkin);
    SetState(NS_VALID_POSITION, true);
    SetState(NS_HAS_SKIN, true);
}
