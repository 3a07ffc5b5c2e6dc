/*
 * Computes a spine node's geometry at full detail and the size figures that level-of-detail work
 * draws on. PrepareGeneratorCompute stores those figures in the node it is called on, and
 * GetLodBasis reads them back through the generator's template node, so the template must have
 * been prepared first. BuildGeometry keeps one record with one arm, or ARM_COUNT arms when forked,
 * and fills it in a fixed order: samples, skin, fronds, caps, occlusion, sink. ClearSkins and
 * ClearFronds empty that record's meshes and reset the vertex ranges its samples hold.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "nodes/SCapGeometry.h"
#include "nodes/SNodeEdit.h"

#include <algorithm>
#include <cmath>

namespace
{
// |variance| + the largest value of the first parent curve x the base value.
float SpineBasisOf(CSplineProperty* pProperty)
{
    // A record that is absent or not a spline property arrives here as null from the dynamic_cast
    // and counts as size 0.
    if (pProperty == nullptr)
        return 0.0f;
    // front() needs at least one curve in the list, so EnsureParentCurve has to come first.
    pProperty->EnsureParentCurve();
    const ZelBezierSpline& curve = pProperty->GetParentCurves().front();
    // The maximum is read only after a stale table is rebuilt. With variance -0.2, curve maximum 1
    // and base value 5 the result is 0.2 + 1 * 5 = 5.2.
    if (curve.IsTableStale())
        curve.RebuildTable(true);
    return std::fabs(pProperty->GetVariance()) + curve.GetMaximum() * pProperty->GetBaseValue();
}
} // namespace

// ---- Level-of-detail basis ----

void CSpineNode::PrepareGeneratorCompute(CGenerator* pGenerator, PropertyList& /*aGeneratorProperties*/)
{
    if (pGenerator == nullptr)
        return;
    auto splineOf = [pGenerator](int nRecord) {
        return dynamic_cast<CSplineProperty*>(pGenerator->GetPropertyByIndex(nRecord));
    };
    // Read in this order: length, radius, frond width.
    const float fLength = SpineBasisOf(splineOf(R_SPINE_LENGTH));
    const float fRadius = SpineBasisOf(splineOf(R_BRANCH_RADIUS));
    const float fWidth = SpineBasisOf(splineOf(R_FROND_WIDTH));
    m_sLodBasis.m_fRadius = fRadius;
    m_sLodBasis.m_fLength = fLength;
    // Radius squared times length, with no pi, so it is a relative measure: radius 2 and length 10
    // give 40. The frond area below is half of width times length, so width 3 gives 15.
    m_sLodBasis.m_fVolume = fRadius * fLength * fRadius;
    m_sLodBasis.m_fFrondArea = fWidth * fLength * 0.5f;
    // Set last, once all four figures are in place; GetLodBasis refuses a template that lacks this
    // flag.
    m_bLodBasisPrepared = true;
}

// Returns a pointer into the template node's own data, so the caller doesn't own it and sees later
// updates. Null means there is no generator, its template is not a spine node, or the template was
// never prepared; the failure is also logged.
const CSpineNode::SSpineLodBasis* CSpineNode::GetLodBasis() const
{
    const auto* pTemplate =
        m_pGenerator != nullptr ? dynamic_cast<const CSpineNode*>(m_pGenerator->GetTemplateNode()) : nullptr;
    if (pTemplate != nullptr && pTemplate->m_bLodBasisPrepared)
        return &pTemplate->m_sLodBasis;
    const QString strNode = GetName().isEmpty() ? QStringLiteral("undefined") : GetName();
    const QString strGenerator =
        m_pGenerator == nullptr || m_pGenerator->GetName().isEmpty() ? QStringLiteral("undefined") : m_pGenerator->GetName();
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<error>[INTERNAL ERROR - %s]Failed to find LOD basis data for generator '%s'.\n",
                            qPrintable(strNode), qPrintable(strGenerator));
    return nullptr;
}

// ---- Clearing ----

void CSpineNode::ClearSkins()
{
    // The extra meshes go for the whole record, while the arm loop stops after the main arm unless
    // the node is forked.
    for (SSpineLodRecord& record : m_vecLodRecords)
    {
        record.m_mapExtraMeshes.clear();
        for (int k = 0; k < (IsForked() ? int(ARM_COUNT) : 1); ++k)
        {
            SSpineArmGeometry* pArm = record.m_apArms[std::size_t(k)].get();
            if (pArm == nullptr)
                continue;
            if (k == ARM_MAIN)
            {
                for (SSpinePoint& sample : pArm->m_vSamples)
                {
                    // A first vertex of -1 with a count of 0 marks a sample that has no skin
                    // vertices, since 0 would be a real index.
                    sample.m_nFirstVertex = -1;
                    sample.m_nVertexCount = 0;
                }
            }
            pArm->m_pSkin.reset();
            pArm->m_pCap.reset();
        }
    }
}

void CSpineNode::ClearFronds()
{
    for (SSpineLodRecord& record : m_vecLodRecords)
    {
        for (int k = 0; k < (IsForked() ? int(ARM_COUNT) : 1); ++k)
        {
            SSpineArmGeometry* pArm = record.m_apArms[std::size_t(k)].get();
            if (pArm == nullptr)
                continue;
            // Frond ranges are kept apart from skin ranges in each sample, so clearing fronds
            // leaves the skin's indices intact.
            for (SSpinePoint& sample : pArm->m_vSamples)
            {
                sample.m_nFrondFirstVertex = -1;
                sample.m_nFrondVertexCount = 0;
            }
            pArm->m_nFrondStart = 0;
            pArm->m_nFrondEnd = 0;
            pArm->m_nFrondCount = 0;
            pArm->m_fFrondLength = 0.0f;
            pArm->m_fFrondLengthCopy = 0.0f;
            pArm->m_pBladeFronds.reset();
            pArm->m_pMeshFronds.reset();
            pArm->m_afMeshFrondPositions.clear();
        }
    }
}

// ---- Geometry pass ----

void CSpineNode::BuildGeometry(std::uint8_t /*uState*/)
{
    // Cleared ahead of the early return, so a removed node or one without a main path doesn't keep
    // the state from an earlier pass.
    SetState(NS_HAS_SKIN, false);
    if (m_apArmPaths[ARM_MAIN] == nullptr || m_apArmPaths[ARM_MAIN]->empty() || TestState(NS_REMOVED))
        return;
    m_uiPassVertices = 0;

    // Materials; 0 takes the parent's.
    CNode* pParent = GetParentNode();
    auto materialOf = [this, pParent](int nRecord) {
        std::int32_t nMaterial = GetIntSetting(nRecord);
        if (nMaterial == 0 && pParent != nullptr)
        {
            // Needed only as an argument of the call; whatever the parent writes here is dropped.
            std::int32_t nUvArea = -10;
            nMaterial = pParent->GetInheritedMaterial(nRecord, nUvArea);
        }
        return nMaterial;
    };
    m_nBranchMaterial = materialOf(R_MATERIALS_BRANCH);
    m_nCapMaterial = materialOf(R_MATERIALS_CAP);
    m_nFrondMaterial = materialOf(R_MATERIALS_FROND);

    const bool bForkedAtStart = IsForked();
    // Allocated arms are reused from pass to pass. The record is rebuilt when there isn't exactly
    // one, or when the node is forked but has no left arm yet.
    if (m_vecLodRecords.size() != 1 || (bForkedAtStart && !m_vecLodRecords[0].m_apArms[ARM_LEFT]))
    {
        ClearSkins();
        ClearFronds();
        m_vecLodRecords.clear();
        m_vecLodRecords.resize(1);
        for (int k = 0; k < (bForkedAtStart ? int(ARM_COUNT) : 1); ++k)
            m_vecLodRecords[0].m_apArms[std::size_t(k)] = std::make_unique<SSpineArmGeometry>();
    }
    SSpineLodRecord& record = m_vecLodRecords[0];
    if (!record.m_apArms[ARM_MAIN])
        record.m_apArms[ARM_MAIN] = std::make_unique<SSpineArmGeometry>();
    if (!TestState(NS_VALID_POSITION))
    {
        // Without a valid position there is nothing to sample, so old samples are dropped and the
        // length becomes 0.
        for (auto& pArm : record.m_apArms)
        {
            if (pArm)
                pArm->m_vSamples.clear();
        }
        m_fSampledLength = 0.0f;
        return;
    }

    ComputeWeldDistance();
    BuildSpineSamples(record);
    record.m_mapExtraMeshes.clear();
    m_fSampledLength = record.m_apArms[ARM_MAIN]->m_fArmLength;
    // The side arms run next to each other, so only the longer one adds to the length: main 4,
    // left 2 and right 3 give 7.
    if (IsForked() && record.m_apArms[ARM_LEFT] && record.m_apArms[ARM_RIGHT])
        m_fSampledLength += std::max(record.m_apArms[ARM_LEFT]->m_fArmLength, record.m_apArms[ARM_RIGHT]->m_fArmLength);
    // Repeated because the samples and m_fSampledLength have changed since the first call.
    ComputeWeldDistance();

    const bool B = GetBoolSetting(R_GEOMETRY_TYPES_BRANCH);
    const bool F = GetBoolSetting(R_GEOMETRY_TYPES_FROND);
    // Comes after sampling, so the new main arm samples also have their skin ranges reset.
    if (!B)
        ClearSkins();
    if (!F)
        ClearFronds();
    record.m_uFlags &= std::uint8_t(~(SSpineLodRecord::kuBranchSkinSuppressed | SSpineLodRecord::kuFrondsSuppressed));

    // Frond count from the level-of-detail curve at full detail.
    const float k = EvaluateSpineCurve(0.0f, R_LOD_FROND_COUNT);
    int nFrondCount = int(k * float(GetIntSetting(R_FROND_COUNT)));
    // The product is truncated and never falls below 1: a factor of 0.5 on 5 fronds gives 2, while
    // 0.3 or 0 gives 1.
    if (nFrondCount < 2)
        nFrondCount = 1;
    const int nArms = IsForked() ? int(ARM_COUNT) : 1;
    for (int a = 0; a < nArms; ++a)
    {
        if (record.m_apArms[std::size_t(a)])
            record.m_apArms[std::size_t(a)]->m_nFrondCount = nFrondCount;
    }

    if (B)
    {
        m_ucSpineFlags &= std::uint8_t(~kuSkinDirty);
        BuildSpineSkin(record, 0.0f);
    }
    else
    {
        // Covers every allocated arm whether or not the node is forked, so side arms that
        // ClearSkins passes over lose their meshes too.
        for (auto& pArm : record.m_apArms)
        {
            if (pArm)
            {
                pArm->m_pSkin.reset();
                pArm->m_pCap.reset();
            }
        }
    }

    if (F)
    {
        m_ucSpineFlags &= std::uint8_t(~kuFrondsDirty);
        const bool bLeafStyle = GetBoolSetting(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS);
        // Full detail: the size factor is 1, so only leaf-style fronds move, onto their anchor.
        for (int a = 0; a < (IsForked() ? int(ARM_COUNT) : 1); ++a)
        {
            SSpineArmGeometry* pArm = record.m_apArms[std::size_t(a)].get();
            if (pArm == nullptr)
                continue;
            // BuildSpineFronds takes no count as an argument, so the arm's count is placed in this
            // member before each call.
            m_nArmFrondCount = pArm->m_nFrondCount;
            BuildSpineFronds(record, 0.0f, a);
            if (bLeafStyle && pArm->m_pBladeFronds && pArm->m_pBladeFronds->m_uiNumVertices > 0)
            {
                SSkinMesh& blade = *pArm->m_pBladeFronds;
                for (std::uint32_t v = 0; v < blade.m_uiNumVertices; ++v)
                {
                    SMeshVertex& vertex = blade.m_pVertices[v];
                    // Makes the vertex relative to the blade's anchor: with anchor (1, 2, 3),
                    // position (1, 5, 3) becomes (0, 3, 0). The first three detail values and the
                    // three occlusion slots shift by the same amount, so all three sets stay in
                    // step.
                    vertex.m_vecPosition -= blade.m_vAnchor;
                    for (int w = 0; w < 3; ++w)
                        vertex.m_afLodData[w] -= blade.m_vAnchor[w];
                    blade.m_pVertexExtras[v].m_vAmbientOcclusion[0] -= blade.m_vAnchor.x;
                    blade.m_pVertexExtras[v].m_vAmbientOcclusion[1] -= blade.m_vAnchor.y;
                    blade.m_pVertexExtras[v].m_vAmbientOcclusion[2] -= blade.m_vAnchor.z;
                }
            }
            if (pArm->m_pBladeFronds)
                pArm->m_pBladeFronds->ApplyAmbientOcclusion(true, false);
            if (pArm->m_pMeshFronds)
                pArm->m_pMeshFronds->ApplyAmbientOcclusion(true, false);
        }
    }
    else
    {
        for (auto& pArm : record.m_apArms)
        {
            if (pArm)
            {
                pArm->m_pBladeFronds.reset();
                pArm->m_pMeshFronds.reset();
            }
        }
    }

    for (auto& pArm : record.m_apArms)
    {
        // A cap is built from its arm's skin, so it needs both meshes, and this runs before
        // occlusion is applied to the skins.
        if (pArm && pArm->m_pCap && pArm->m_pSkin)
            pArm->m_pCap->BuildLod(*pArm->m_pSkin, false, false);
    }
    for (int a = 0; a < (IsForked() ? int(ARM_COUNT) : 1); ++a)
    {
        SSpineArmGeometry* pArm = record.m_apArms[std::size_t(a)].get();
        if (pArm != nullptr && pArm->m_pSkin)
            pArm->m_pSkin->ApplyAmbientOcclusion(true, false);
    }

    // Sink: every mesh and the box move back along the growth axis.
    SBox box;
    GetBoundingBox(box);
    const std::vector<SSpinePoint>& aMain = record.m_apArms[ARM_MAIN]->m_vSamples;
    const float d = GetSink();
    // The direction comes from the second sample's frame, so at least two samples are needed; a
    // zero sink skips the work.
    if (aMain.size() >= 2 && d != 0.0f)
    {
        const SVector3 v = aMain[1].m_mFrame.GetRow(2) * d;
        for (auto& pArm : record.m_apArms)
        {
            if (!pArm)
                continue;
            if (pArm->m_pCap)
                pArm->m_pCap->m_cMesh.Translate(v);
            for (SSkinMesh* pMesh : {pArm->m_pSkin.get(), pArm->m_pBladeFronds.get(), pArm->m_pMeshFronds.get()})
            {
                if (pMesh != nullptr)
                    pMesh->Translate(v);
            }
        }
        if (box.IsValid())
        {
            // An invalid box has no extent to shift and is stored as it is. With d = 0.5 and a
            // frame row of (0, 0, 1), a box from z 0 to 4 becomes -0.5 to 3.5.
            box.m_vecMin -= v;
            box.m_vecMax -= v;
        }
    }
    SetBoundingBox(box);
}
