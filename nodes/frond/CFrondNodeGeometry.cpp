#include "nodes/frond/CFrondNode.h"

#include "assets/CAssets.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "nodes/LeafSeasonLight.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/SpinePolyline.h"
#include "nodes/frond/SFrondVertexRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The rows of a frame turned by the rotation that takes the old normal onto the new one.
void CFrondNode::TurnNormal(const SVector3& vecNew, SVector3& vecNormal, SVector3& vecTangent, SVector3& vecBinormal)
{
    SMatrix3x3 matRows;
    matRows.SetRow(0, vecNormal);
    matRows.SetRow(1, vecTangent);
    matRows.SetRow(2, vecBinormal);
    RotateFrameBetweenVectors(vecNew, vecNormal, matRows);
    vecNormal = matRows.GetRow(0);
    vecTangent = matRows.GetRow(1);
    vecBinormal = matRows.GetRow(2);
}

// ---- Passes ----

void CFrondNode::ComputeSpine()
{
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    ClearPath();
    m_uFrondFlags &= std::uint8_t(~FF_GROWING);
    m_fSeasonProgress = 0.0f;
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
    {
        ClearFrondGeometry();
        return;
    }
    m_vecStartPosition = pParent->GetStartPosition();
    m_matStartFrame = pParent->GetStartFrame();
    bool bDropped = false;
    m_fSeasonProgress = ComputeSeasonState(bDropped);
    if (bDropped)
    {
        // The season lookup reports the frond as blown away, as it does a dropped leaf.
        std::int32_t nSelector = 0;
        ResolveFrondMaterial(nSelector);
        ClearFrondGeometry();
        return;
    }
    if (BuildFrondPath(pParent, 0))
        SetState(NS_VALID_POSITION, true);
    else
        ClearFrondGeometry();
}

float CFrondNode::ComputeSeasonState(bool& bDropped) const
{
    const CTreeModel* pModel = FrondModel();
    const float fSeason = pModel != nullptr ? pModel->GetTimelineData().m_fSeason : 0.0f;
    float fOffset = ParamFloat(R_SEASON_START_OFFSET) + GetAccumulatedOffset();
    if (m_pGenerator != nullptr)
        fOffset += ComputeLeafSeasonLight(*m_pGenerator, this, GetAbsoluteStartPercent(), m_vecStartPosition,
                                          GetDistanceOffset() != 0.0f);
    const float fProgress = std::clamp(ParamFloat(R_SEASON_TIME_SCALE) * fSeason + fOffset, 0.0f, 1.0f);
    bDropped = ParamFloat(R_SEASON_DROP_TIME) < fProgress;
    return fProgress;
}

float CFrondNode::GetSeasonValue(bool& bBlownAway) const
{
    return ComputeSeasonState(bBlownAway);
}

void CFrondNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, false);
    SetState(NS_COLLIDED, false);
    // A failed path builds nothing: no skin from what a partial path left behind.
    if (m_aPath.empty() || !TestState(NS_VALID_POSITION))
    {
        ClearFrondGeometry();
        return;
    }
    m_lod0.SetEmpty(false);
    DecideFlip();
    BuildPair(m_lod0, 0, 0.0f);
    SetState(NS_HAS_SKIN, true);
}

void CFrondNode::DecideFlip()
{
    bool bFlip = false;
    const SNodeParameter& flip = m_aParameters[R_MATERIAL_FLIP];
    const SNodeEdit* pEdit = flip.FindEdit(m_vecEdits);
    bool bDraw = false;
    if (pEdit == nullptr)
        bDraw = flip.m_base.GetBool();
    else
    {
        const std::int32_t nRaw = flip.GetInt(m_vecEdits);
        bFlip = nRaw == 1;
        bDraw = nRaw != 1 && nRaw != 2;
    }
    if (bDraw)
    {
        // All fronds of one parent draw alike.
        const CNode* pParent = GetParentNode();
        std::uint32_t uiCursor = 0;
        SeedRandomIndex(uiCursor, (pParent != nullptr ? pParent->GetHierarchyKey() : 0u) * 21u);
        bFlip = DrawRandom(uiCursor) < 0.5f;
    }
    m_uFrondFlags = bFlip ? std::uint8_t(m_uFrondFlags | FF_MIRROR) : std::uint8_t(m_uFrondFlags & ~FF_MIRROR);
}

void CFrondNode::BuildPair(SLodSkinPair& pair, int nLevel, float fX)
{
    if (m_nMesh != 0)
        BuildMeshGeometry(pair, nLevel, fX);
    else
        BuildBladeGeometry(pair, nLevel, fX);
    // The user's vertex edits come last, on the finished front and back skins.
    for (int nSkin = 0; nSkin < 2; ++nSkin)
    {
        SSkinMesh* pSkin = nSkin == 0 ? &pair.m_main : &pair.m_back;
        if (SNodeVertexEdits* pEdits = PrepareNodeEdits(*this, pSkin, nSkin, nLevel, false, nullptr, -1))
        {
            pEdits->BeginApply();
            pEdits->EndApply();
        }
    }
}

// ---- Blade ----

void CFrondNode::BuildBladeGeometry(SLodSkinPair& pair, int /*nLevel*/, float fX)
{
    pair.m_main.ResetCounts();
    pair.m_back.ResetCounts();
    m_uFrondFlags &= std::uint8_t(~FF_BACK_MATERIAL);
    const int nRows = int(m_aPath.size());
    if (nRows < 2)
        return;
    SSkinMesh& front = pair.m_main;
    front.SetAnchor(m_vecStartPosition, false);
    front.m_bVertexPivots = true;

    const int nWide = ParamInt(R_SEGMENTS_WIDTH_ABSOLUTE) + 1 +
                      int(ParamFloat(R_SEGMENTS_WIDTH_RELATIVE) * m_fLargestWidth);
    const int nReduced = int(ParamCurve(fX, R_DYNAMIC_LOD_MESH) * float(nWide));
    const int nColumns = nReduced >= 2 ? nReduced : 2;
    const bool bTwoSided = ParamBool(R_MATERIAL_TWO_SIDED);
    const bool bFlipped = (m_uFrondFlags & FF_MIRROR) != 0;
    const std::uint32_t uiSide = std::uint32_t(nRows * nColumns);
    front.ResizeVertices(bTwoSided ? 2u * uiSide : uiSide);

    const float fAlignment = ParamFloat(R_LIGHTING_ALIGNMENT);
    const float fSpread = ParamFloat(R_LIGHTING_SPREAD);
    const int nMode = SVertexAttributes::CurrentMode();
    const float fSeed = float(GetSeedId()) * (1.0f / 2147483648.0f);
    const float fFirst = m_aPath.front().m_point.m_fPositionFraction;
    const float fSpan = m_aPath.back().m_point.m_fPositionFraction - fFirst;

    const SFrondVertexRules rules(*this);
    CNode* pParent = GetParentNode();
    // Columns keep their place across the blade on every row.
    m_aColumns.resize(std::size_t(nColumns));
    for (int c = 0; c < nColumns; ++c)
    {
        const float fU = float(c) / float(nColumns - 1);
        const float fW = bFlipped ? 1.0f - fU : fU;
        m_aColumns[std::size_t(c)] = rules.MakeColumn(std::fabs(2.0f * fW - 1.0f));
    }
    SBox box;
    for (int nSide = 0; nSide < (bTwoSided ? 2 : 1); ++nSide)
    {
        const float fE = nSide == 0 ? 1.0f : -1.0f;
        for (int j = 0; j < nRows; ++j)
        {
            const SFrondPathPoint& path = m_aPath[std::size_t(j)];
            const float fT = path.m_point.m_fPositionFraction;
            SFrondVertexRules::SRow row = rules.MakeRow(fT, fT);
            row.m_vecDirection = path.m_point.m_mFrame.GetRow(2).Normalized();
            row.m_fParentPosition = path.m_fParentPosition;
            if (rules.NeedsParentColor() && pParent != nullptr)
                row.m_afParentColor = pParent->GetColorAt(fT, m_nAnchorIndex, false, m_vecStartPosition);
            const float fAlignAt = fAlignment != 0.0f ? fAlignment * ParamCurve(fT, R_LIGHTING_ALIGNMENT) : 0.0f;
            const float fSpreadAt = fSpread != 0.0f ? fSpread * ParamCurve(fT, R_LIGHTING_SPREAD) : 0.0f;
            const float fV = fSpan > 0.0f ? (fT - fFirst) / fSpan : 0.0f;
            for (int c = 0; c < nColumns; ++c)
            {
                const float fU = float(c) / float(nColumns - 1);
                const float fW = bFlipped ? 1.0f - fU : fU;
                const bool bSide1 = fW < 0.5f;
                SSpinePoint sample = path.m_point;
                if (bSide1)
                    SampleSpinePolyline(sample, path.m_aSide1, 1.0f - 2.0f * fW, nMode);
                else
                    SampleSpinePolyline(sample, path.m_aSide0, 2.0f * (fW - 0.5f), nMode);
                const float fAcross = std::fabs(2.0f * fW - 1.0f);
                const SVector3 r0 = sample.m_mFrame.GetRow(0);
                const SVector3 r1 = sample.m_mFrame.GetRow(1);
                const SVector3 r2 = sample.m_mFrame.GetRow(2);
                SVector3 vecNormal = r0 * fE;
                SVector3 vecBinormal = bSide1 ? r1 : -r1;
                SVector3 vecTangent = bSide1 ? r2 * -fE : r2 * fE;
                SVector3 vecWanted = vecNormal;
                if (fAlignAt != 0.0f)
                    vecWanted = vecWanted + (vecBinormal.Normalized() - vecWanted) * fAlignAt;
                if (fSpreadAt != 0.0f)
                {
                    const SVector3 vecOut = bSide1 ? -vecTangent : vecTangent;
                    vecWanted = vecWanted + (vecOut * fE - vecWanted) * (fSpreadAt * fAcross);
                }
                if (!(vecWanted == vecNormal))
                    TurnNormal(vecWanted, vecNormal, vecTangent, vecBinormal);
                if (bFlipped)
                    vecTangent = -vecTangent;

                const std::uint32_t uiVertex = std::uint32_t(nSide) * uiSide + std::uint32_t(j * nColumns + c);
                SMeshVertex& v = front.m_pVertices[uiVertex];
                v.m_vecPosition = sample.m_vecPosition;
                v.m_fPositionW = 1.0f;
                v.m_vecNormal = vecNormal;
                v.m_fNormalW = 0.0f;
                v.m_vecBinormal = vecBinormal;
                v.m_fBinormalW = fSeed;
                v.m_vecTangent = vecTangent;
                v.m_afTexCoords[0] = fU;
                v.m_afTexCoords[1] = fV;
                v.m_afLodData[0] = sample.m_vecPosition.x;
                v.m_afLodData[1] = sample.m_vecPosition.y;
                v.m_afLodData[2] = sample.m_vecPosition.z;
                v.m_afLodData[3] = 1.0f;
                v.m_sAttributes = sample.m_sAttributes;
                v.m_afAnchor[0] = path.m_point.m_vecPosition.x;
                v.m_afAnchor[1] = path.m_point.m_vecPosition.y;
                v.m_afAnchor[2] = path.m_point.m_vecPosition.z;
                v.m_nPickIndex = 0;
                rules.Write(row, m_aColumns[std::size_t(c)], 1.0f, sample.m_vecAux, v, front.m_pVertexExtras[uiVertex]);
                if (nSide == 0)
                    box.AddPoint(sample.m_vecPosition);
            }
        }
    }
    SetBoundingBox(box);

    // Triangles, then the back copy's in the second half with the other winding.
    const std::uint32_t uiCells = std::uint32_t((nColumns - 1) * (nRows - 1));
    front.ResizeIndices(6u * uiCells * (bTwoSided ? 2u : 1u));
    const std::uint32_t b = std::uint32_t(nColumns);
    std::uint32_t* pIndex = front.m_pIndices;
    for (int nSide = 0; nSide < (bTwoSided ? 2 : 1); ++nSide)
    {
        const bool bWound = (nSide == 0) != bFlipped;
        for (int j = 0; j + 1 < nRows; ++j)
        {
            for (int c = 0; c + 1 < nColumns; ++c)
            {
                const std::uint32_t q = std::uint32_t(nSide) * uiSide + std::uint32_t(j) * b + std::uint32_t(c);
                if (bWound)
                {
                    *pIndex++ = q + b, *pIndex++ = q, *pIndex++ = q + 1;
                    *pIndex++ = q + b + 1, *pIndex++ = q + b, *pIndex++ = q + 1;
                }
                else
                {
                    *pIndex++ = q + b, *pIndex++ = q + 1, *pIndex++ = q;
                    *pIndex++ = q + b + 1, *pIndex++ = q + 1, *pIndex++ = q + b;
                }
            }
        }
    }
    const CTreeModel* pModel = FrondModel();
    if (pModel != nullptr && pModel->IsLeafGeometryQuads())
    {
        front.ResizeQuadIndices(4u * uiCells * (bTwoSided ? 2u : 1u));
        std::uint32_t* pQuad = front.m_pQuadIndices;
        for (int nSide = 0; nSide < (bTwoSided ? 2 : 1); ++nSide)
        {
            for (int j = 0; j + 1 < nRows; ++j)
            {
                for (int c = 0; c + 1 < nColumns; ++c)
                {
                    const std::uint32_t q = std::uint32_t(nSide) * uiSide + std::uint32_t(j) * b + std::uint32_t(c);
                    if (nSide == 0 && !bFlipped)
                        *pQuad++ = q + b + 1, *pQuad++ = q + b, *pQuad++ = q, *pQuad++ = q + 1;
                    else if (nSide == 0)
                        *pQuad++ = q + b + 1, *pQuad++ = q + 1, *pQuad++ = q, *pQuad++ = q + b;
                    else if (!bFlipped)
                        *pQuad++ = q + 1, *pQuad++ = q, *pQuad++ = q + b, *pQuad++ = q + b + 1;
                    else
                        *pQuad++ = q + b, *pQuad++ = q, *pQuad++ = q + 1, *pQuad++ = q + b + 1;
                }
            }
        }
    }
    else
    {
        front.ClearQuadIndices(false);
    }

    FinishBackMaterial(pair);
    const float fSmooth = ParamFloat(R_LIGHTING_SMOOTH);
    if (fSmooth != 0.0f)
        front.SmoothVertices(fSmooth, bFlipped);
    ApplyLightingAdjustments(pair);
}

void CFrondNode::FinishBackMaterial(SLodSkinPair& pair)
{
    const CTreeModel* pModel = FrondModel();
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    float fSpacing = 0.0f;
    m_nBackMaterial = pAssets != nullptr ? pAssets->GetBackMaterial(m_nMaterial, fSpacing) : -1;
    if (m_nBackMaterial > 0)
    {
        m_uFrondFlags |= FF_BACK_MATERIAL;
        pair.m_back.CopyAndRecomputeNormals(pair.m_main, fSpacing);
    }
}
