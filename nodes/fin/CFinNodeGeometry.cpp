#include "nodes/fin/CFinNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/generators/CGenerator.h"
#include "nodes/GeneratorChildren.h"
#include "nodes/LeafMeshLookup.h"
#include "nodes/LeafMeshVertexBuilder.h"
#include "nodes/LeafParameters.h"
#include "nodes/LeafSeasonLight.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/fin/SFinBuildParams.h"
#include "nodes/fin/SFinGrowthRecord.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// A fin's length along the parent per unit of its width around it.
constexpr float kfFinAlongStretch = 1.18f;

// The positions of the skin, all at once.
void SetFinRestPositions(SSkinMesh& skin, const SVector3* pTarget)
{
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = skin.m_pVertices[i];
        const SVector3& p = pTarget != nullptr ? *pTarget : vertex.m_vecPosition;
        vertex.m_afLodData[0] = p.x;
        vertex.m_afLodData[1] = p.y;
        vertex.m_afLodData[2] = p.z;
    }
}
} // namespace

void CFinNode::EmptyFullGeometry()
{
    m_FullGeometry.m_main.ResetCounts();
    m_FullGeometry.m_back.ResetCounts();
}

bool CFinNode::GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/,
                                  SVector3& /*vecPosition*/, SMatrix3x3& /*matFrame*/,
                                  SMatrix3x3& /*matParentFrame*/, float& /*fAttachValue*/,
                                  float& /*fAttachRadius*/, void* /*pDetails*/, std::uint32_t /*uiSeedId*/,
                                  CGenerator* /*pGenerator*/, bool /*bFlag*/)
{
    return false;
}

// ---- Compute passes ----

void CFinNode::ComputeSpine()
{
    const CTreeModel* pModel = FinModel();
    if (pModel != nullptr && pModel->GetTimelineData().m_bGrowth)
    {
        if (!m_pGrowth)
            m_pGrowth = std::make_unique<SFinGrowthRecord>();
    }
    else
    {
        m_pGrowth.reset();
    }
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    m_bAttachFailed = false;
    m_uiFinFlags &= std::uint8_t(~(FF_GROWTH_BUILD | FF_NOT_GROWN));
    m_aLodGeometry.clear();

    if (!m_pStartRecord)
        m_pStartRecord = std::make_unique<std::array<std::uint64_t, 16>>();
    m_pStartRecord->fill(0);
    if (!ComputeStartFrame(m_pStartRecord.get(), nullptr, 0.0f))
    {
        m_FullGeometry.m_main.ResetCounts();
        return;
    }
    if (m_pGrowth)
    {
        m_pGrowth->m_fPositionAlong = m_fAbsoluteStartPercent;
        m_pGrowth->m_fAngle = m_fAngleStartPercent;
        m_pGrowth->m_vecPosition = m_vecStartPosition;
    }
    m_vecAnchor = m_vecStartPosition;
}

void CFinNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, false);

    std::int32_t nGenerated = 0;
    m_aFinParameters[R_FINS_TYPE].ResolveMaterial(this, R_FINS_TYPE, m_vecEdits, 0, m_nMaterialId, nGenerated, false,
                                                  nullptr);
    m_nGeneratedMesh = nGenerated;
    m_nMeshId = GetGeometryId();

    const CTreeModel* pModel = FinModel();
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, GetHierarchyKey() + std::uint32_t(GetRandomBucket()));
    if (m_nMeshId != knBuiltInMesh && m_nMeshId != -1 && m_nMeshId != 0)
    {
        const float r = DrawRandom(uiCursor);
        if (pAssets != nullptr)
            m_nMeshId = pAssets->ResolveCutoutMesh(m_nMaterialId, m_nMeshId, unsigned(r * 1000.0f));
    }
    if (m_nMeshId <= 0)
        m_nMeshId = knBuiltInMesh;

    if (m_nMaterialId == -9)
    {
        SetState(NS_VALID_POSITION, false);
        m_FullGeometry.m_main.ResetCounts();
    }
    const float s = ComputeSeasonState();
    if (m_pGrowth)
        m_pGrowth->m_fSeason = s;

    bool bBuilt = false;
    if (!TestState(NS_VALID_POSITION) && m_bAttachFailed)
        ReportMessage(knMessageFailedToAttach);
    if (TestState(NS_VALID_POSITION))
    {
        // The flip draw depends on the seed id alone, so a fin keeps it while the tree changes.
        std::int32_t nEdit = 0;
        m_aFinParameters[R_FINS_FLIP].GetOverride(m_vecEdits, nEdit);
        bool bFlipped = false;
        const bool bEdited = !m_aFinParameters[R_FINS_FLIP].IsUnedited();
        if (bEdited && nEdit == 1)
            bFlipped = true;
        else if (bEdited && nEdit == 2)
            bFlipped = false;
        else if (bEdited || ParamBool(R_FINS_FLIP))
        {
            std::uint32_t uiFlip = 0;
            SeedRandomIndex(uiFlip, m_uiSeedId * 11u);
            bFlipped = DrawRandom(uiFlip) < 0.5f;
        }
        m_uiFinFlags = std::uint8_t((m_uiFinFlags & ~FF_FLIPPED) | (bFlipped ? FF_FLIPPED : 0));
        m_FullGeometry.SetEmpty(false);
        BuildFinMesh(m_nMeshId, m_FullGeometry, 0, 0.0f, s);
        bBuilt = m_FullGeometry.m_main.m_uiNumVertices > 0;
    }
    // A fin that built nothing has no skin to show or collect.
    SetState(NS_HAS_SKIN, bBuilt);
    if (m_pGrowth)
        m_pGrowth->m_bDrawable = IsDrawable(false);
}

float CFinNode::GetSeasonValue(bool& bBlownAway) const
{
    bBlownAway = false;
    return ComputeSeasonState();
}

float CFinNode::ComputeSeasonState() const
{
    const CTreeModel* pModel = FinModel();
    const float fSeason = pModel != nullptr ? pModel->GetTimelineData().m_fSeason : 0.0f;
    float fOffset = ParamFloat(R_SEASON_START_OFFSET) + GetAccumulatedOffset();
    if (m_pGenerator != nullptr)
        fOffset += ComputeLeafSeasonLight(*m_pGenerator, this, m_fAbsoluteStartPercent, m_vecStartPosition,
                                          GetDistanceOffset() != 0.0f);
    return std::clamp(ParamFloat(R_SEASON_TIME_SCALE) * fSeason + fOffset, 0.0f, 1.0f);
}

// ---- Levels of detail ----

void CFinNode::BuildLodGeometry(int nLod, float fFraction, bool bCollapse, const SAmbientOcclusionStats& /*frame*/,
                                float /*fScale*/, float /*fNextScale*/, bool /*bFirstPass*/)
{
    SLodSkinPair* pLevel = GetLodLevel(nLod);
    if (pLevel == nullptr)
        return;
    const SSkinMesh& full = m_FullGeometry.m_main;
    const bool bFullValid = full.m_uiNumVertices > 0 && full.m_pVertices[0].m_vecNormal.LengthSquared() > 0.0f;
    if (!TestState(NS_VALID_POSITION) || !bFullValid)
    {
        pLevel->SetEmpty(true);
        pLevel->m_main.ResetCounts();
        return;
    }
    if (nLod > 0)
        BuildFinMesh(m_nMeshId, *pLevel, nLod, fFraction, ComputeSeasonState());

    const CNode* pParent = GetParentNode();
    if (!bCollapse && (pParent == nullptr || !pParent->IsLodRecordMarked(nLod)))
    {
        pLevel->SetEmpty(false);
        SetFinRestPositions(pLevel->m_main, nullptr);
        return;
    }
    pLevel->SetEmpty(true);
    if (nLod < 1)
        return;
    // The level before a collapsed one morphs into the fin's anchor point.
    SLodSkinPair* pPrevious = GetLodLevel(nLod - 1);
    if (pPrevious != nullptr && !pPrevious->IsEmpty())
        SetFinRestPositions(pPrevious->m_main, &m_vecAnchor);
}

int CFinNode::GetMeshLodIndex(const SMeshInfo* pMesh, float fValue) const
{
    const CTreeModel* pModel = FinModel();
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    const int nLods = pMesh != nullptr ? int(pMesh->m_vLods.size()) : 0;
    // A level the mesh does not hold counts as empty: step down to the last one with vertices.
    auto StepDown = [pMesh, nLods](int d) {
        while (d > 0 && (d >= nLods || pMesh->m_vLods[std::size_t(d)].Vertices.empty()))
            --d;
        return d;
    };
    if (pMesh != nullptr && nLods != 3)
    {
        // The generator's own resolution curve, without the node's edit.
        float v = 1.0f;
        if (m_pGenerator != nullptr)
            if (auto* pProperty = dynamic_cast<CSplineProperty*>(
                    m_pGenerator->GetPropertyByIndex(R_FINS_RESOLUTION_MESH_LOD)))
            {
                pProperty->EnsureProfileCurve();
                v = pProperty->GetProfileCurve()->Evaluate(std::clamp(fResolution, 0.0f, 1.0f));
            }
        if (v <= 0.0f && !HasVisibleChildGenerator(FinModel(), m_pGenerator))
            return knUseBuiltInLod;
        if (nLods == 0)
            return 0;
        const int L = std::clamp(int(float(nLods - 1) * (1.0f - v * fValue) + 0.5f) +
                                     ParamInt(R_FINS_RESOLUTION_MESH_LOD_OFFSET),
                                 0, nLods - 1);
        return StepDown(L);
    }
    const float f = std::clamp(float(ParamInt(R_FINS_RESOLUTION_MESH_LOD_OFFSET)), 0.0f, 2.0f);
    const float v = ParamCurve(fResolution, R_FINS_RESOLUTION_MESH_LOD);
    if (v <= 0.0f)
        return knUseBuiltInLod;
    const int L = std::clamp(2 - int((2.0f - f) * v * fValue + 0.75f), 0, 2);
    return pMesh != nullptr ? StepDown(L) : L;
}

// ---- The mesh builder ----

void CFinNode::BuildFinMesh(std::int32_t nMesh, SLodSkinPair& target, int nLod, float fFraction, float fSeason)
{
    target.SetEmpty(false);
    target.m_main.ResetCounts();
    target.m_back.ResetCounts();
    if (!TestState(NS_VALID_POSITION))
        return;
    const SMeshInfo* pMesh = ResolveFinMesh(nMesh);
    if (pMesh == nullptr || pMesh->m_vLods.empty())
        return;
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
        return;
    const CTreeModel* pModel = FinModel();
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    const bool bGrowthBuild = (m_uiFinFlags & FF_GROWTH_BUILD) != 0 && m_pGrowth;
    const bool bVertexColors = pModel != nullptr && pModel->IsComputingVertexColors();
    const int nWindMode = SVertexAttributes::CurrentMode();
    const std::int32_t nStyle = ParamEnum(R_ORIENTATION_STYLE);
    const float fAlong = m_fAbsoluteStartPercent + GetCommonEditValue(CE_POSITION);

    SFinBuildParams params;
    params.m_attributes = SVertexAttributes(nWindMode);
    {
        int nCount = 0;
        pParent->GetVertexAttributesAt(params.m_attributes, fAlong, m_nAnchorIndex, m_uiSeedId, nCount, false);
    }
    params.m_fSize = ParamFloat(R_FINS_SIZE);
    params.m_fAlong = fAlong;
    params.m_fAround = m_fAngleStartPercent + GetCommonEditValue(CE_ROTATION);
    params.m_fStartAngle = ParamFloat(R_ORIENTATION_START_ANGLE);
    params.m_fRoll = ParamFloat(R_ORIENTATION_ROLL);
    params.m_nNoiseSeed = ParamInt(R_DEFORMATION_VERTEX_SEED);
    params.m_fNoiseAmount = ParamFloat(R_DEFORMATION_VERTEX_AMOUNT);
    params.m_amountCurve = ParamCurvePair(R_DEFORMATION_VERTEX_AMOUNT);
    params.m_fNoiseScale = ParamFloat(R_DEFORMATION_VERTEX_NOISE);
    params.m_foldCurve = ParamCurvePair(R_DEFORMATION_FOLD);
    params.m_bFlipped = (m_uiFinFlags & FF_FLIPPED) != 0;
    params.m_vecScale = SVector3(ParamFloat(R_DEFORMATION_SCALE_X), ParamFloat(R_DEFORMATION_SCALE_Y),
                                 ParamFloat(R_DEFORMATION_SCALE_Z));
    params.m_fRippleScale = ParamFloat(R_WIND_RIPPLE_SCALE);
    params.m_rippleCurve = ParamCurvePair(R_WIND_RIPPLE_SCALE);
    params.m_fMatchSurface = ParamFloat(R_LIGHTING_MATCH_SURFACE);
    params.m_matchCurve = ParamCurvePair(R_LIGHTING_MATCH_SURFACE);
    params.m_pGenerator = m_pGenerator;
    params.m_pNode = this;

    // Season: the deformation with the season's share on top.
    float fCurl = ParamFloat(R_DEFORMATION_CURL);
    float fFold = ParamFloat(R_DEFORMATION_FOLD);
    const float fSeasonCurl = ParamFloat(R_SEASON_CURL);
    const float fSeasonFold = ParamFloat(R_SEASON_FOLD);
    if (fSeasonCurl != 0.0f || fSeasonFold != 0.0f)
    {
        fCurl += ParamCurve(fSeason, R_SEASON_CURL) * fSeasonCurl;
        fFold += ParamCurve(fSeason, R_SEASON_FOLD) * fSeasonFold;
    }

    params.m_bPeeling = nStyle != STYLE_PROTRUSION;
    params.m_bUp = nStyle == STYLE_PEELING_UP;
    if (nStyle == STYLE_PEELING_UP_AND_DOWN)
    {
        std::uint32_t uiUp = 0;
        SeedRandomIndex(uiUp, std::uint32_t(float(m_uiSeedId) * 17.6f));
        params.m_bUp = DrawRandom(uiUp) < 0.5f;
    }

    if (bGrowthBuild)
    {
        const SFinGrowthRecord& growth = *m_pGrowth;
        params.m_vecGrowthDirection = growth.m_vecParentVelocity;
        const float fLeafRate = pModel != nullptr ? pModel->GetTimelineData().m_fLeafRate : 0.0f;
        params.m_fGrowthSpeed =
            growth.m_bFollowsParent ? growth.m_fRate : ParamFloat(R_GROWTH_SPEED_SCALE) * fLeafRate * growth.m_fRate;
    }

    {
        std::uint32_t uiNode = 0;
        SeedRandomIndex(uiNode, std::uint32_t(params.m_nNoiseSeed) + 47u * GetHierarchyKey());
        params.m_fNodeRandom = DrawRandom(uiNode);
    }

    if (bVertexColors)
    {
        const int anStyles[3] = {R_VERTEX_COLOR_RED_STYLE, R_VERTEX_COLOR_GREEN_STYLE, R_VERTEX_COLOR_BLUE_STYLE};
        const int anValues[3] = {R_VERTEX_COLOR_RED_VALUE, R_VERTEX_COLOR_GREEN_VALUE, R_VERTEX_COLOR_BLUE_VALUE};
        for (std::size_t c = 0; c < 3; ++c)
        {
            params.m_abColorOffset[c] = ParamEnum(anStyles[c]) == 1;
            params.m_afColorValues[c] = ParamFloat(anValues[c]);
            params.m_aColorCurves[c] = ParamCurvePair(anValues[c]);
        }
        params.m_fMeshContribution = ParamFloat(R_VERTEX_COLOR_MESH_CONTRIBUTION);
        params.m_aColorCurves[3] = ParamCurvePair(R_VERTEX_COLOR_MESH_CONTRIBUTION);
    }

    // Which level of the mesh.
    const float e = ParamCurve(fFraction, R_DYNAMIC_LOD_MESH_INDEX, 1.0f - fFraction);
    int L = GetMeshLodIndex(pMesh, e);
    const float fAspect = pAssets != nullptr ? pAssets->GetMaterialAspectRatio(m_nMaterialId, -10) : 1.0f;
    if (L == knUseBuiltInLod)
    {
        L = 0;
        pMesh = &BuiltInLeafMesh();
        params.m_vecScale.x *= fAspect;
    }
    else if (nMesh == knBuiltInMesh)
    {
        params.m_vecScale.x *= fAspect;
    }
    if (L < 0 || std::size_t(L) >= pMesh->m_vLods.size())
        return;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(L)];
    target.m_nLodValue = L;

    SSkinMesh& skin = target.m_main;
    const std::uint32_t uiVertices = std::uint32_t(lod.Vertices.size());
    skin.ResizeVertices(uiVertices);
    CopyLeafMeshIndices(lod.Indices, uiVertices, 3, skin, false);
    if (pModel != nullptr && pModel->IsLeafGeometryQuads())
        CopyLeafMeshIndices(lod.QuadIndices, uiVertices, 4, skin, true);
    else
        skin.ClearQuadIndices(true);
    if (params.m_bFlipped)
        skin.FlipWinding();

    const float r = m_fAttachRadius;
    const float l = pParent->GetLength();
    if (bGrowthBuild)
        params.m_fAlongScale = m_pGrowth->m_fAlongScale;
    else
        params.m_fAlongScale = l > 0.0f ? r * 2.0f * std::numbers::pi_v<float> * kfFinAlongStretch / l : 1.0f;
    if (!bGrowthBuild && m_pGrowth)
    {
        SFinGrowthRecord& growth = *m_pGrowth;
        growth.m_fSize = params.m_fSize;
        growth.m_fStartAngle = params.m_fStartAngle;
        growth.m_fRoll = params.m_fRoll;
        growth.m_fParentRadius = r;
        growth.m_fParentLength = l;
        growth.m_fAlongScale = params.m_fAlongScale;
    }
    float fGrowth = 0.0f;
    if (bGrowthBuild)
    {
        const SFinGrowthRecord& growth = *m_pGrowth;
        fGrowth = growth.m_fAmount;
        params.m_fAlong = growth.m_fGrowthPositionAlong;
        params.m_fSize *= ParamCurve(fGrowth, R_GROWTH_TRANSITIONS_SIZE, fGrowth);
        const float a = params.m_fStartAngle;
        const float b = growth.m_fStartAngle + ParamFloat(R_GROWTH_TRANSITIONS_ORIENTATION);
        params.m_fStartAngle = b + (a - b) * ParamCurve(fGrowth, R_GROWTH_TRANSITIONS_ORIENTATION, fGrowth);
        fCurl += growth.m_fCurl;
        fFold += growth.m_fFold;
    }
    params.m_fCurl = fCurl;
    params.m_fFold = fFold;

    skin.SetAnchor(SVector3(), false);
    skin.m_bVertexPivots = true;
    SBox box;
    const bool bFailed = WrapMeshOntoParent(*pMesh, *pParent, r, skin, fFraction, L, params, box, bVertexColors,
                                            nWindMode, bGrowthBuild, fGrowth);
    const bool bFull = &target == &m_FullGeometry;
    if (bFailed)
    {
        ReportMessage(knMessageFailedToAttach);
        skin.ResetCounts();
        if (bFull)
        {
            SetState(NS_VALID_POSITION, false);
            m_bAttachFailed = true;
        }
        return;
    }
    if (bFull)
    {
        // An empty level leaves the node where it was rather than at the origin.
        if (box.IsValid())
            m_vecStartPosition = (box.m_vecMin + box.m_vecMax) * 0.5f;
        SetBoundingBox(box);
    }
    const float fPuff = ParamFloat(R_LIGHTING_PUFFINESS);
    if (fPuff > 0.0f && skin.m_uiNumVertices > 0)
        PuffNormalsFromCentre(fPuff, skin, 0, skin.m_uiNumVertices);

    if (SNodeVertexEdits* pEdits = PrepareNodeEdits(*this, &skin, 0, nLod, false, nullptr, -1))
    {
        pEdits->BeginApply();
        pEdits->EndApply();
    }
}
