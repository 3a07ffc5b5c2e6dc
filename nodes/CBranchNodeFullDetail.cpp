#include "nodes/CBranchNode.h"

#include "framework/SBox.h"
#include "framework/ZelSysApp.h"
#include "model/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "nodes/SBranchGrowthRecord.h"
#include "nodes/SSubdivisionSkin.h"
#include "nodes/SWeldBand.h"
#include "nodes/SUvTileState.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

void CBranchNode::BuildGeometry(std::uint8_t /*uState*/)
{
    ComputeFullGeometry();
}

void CBranchNode::ComputeFullGeometry()
{
    SetState(NS_HAS_SKIN, false);
    m_bNotYetGrown = false;
    const CTreeModel* pGrowthModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    UpdateGrowthRecord(pGrowthModel != nullptr && pGrowthModel->GetTimelineData().m_bGrowth);
    if (GetBoolSetting(R_DECORATOR_ENABLED))
    {
        BuildDecoratorGeometry(m_sLod0, 0);
        return;
    }
    if (m_vSpine.empty())
    {
        FreeSkinBuffers();
        return;
    }

    m_iUvArea = -10;
    if (m_iMaterial == 0)
    {
        CNode* pParent = GetParentNode();
        CNode* pOwner = pParent != nullptr && pParent->IsBranchLike() ? pParent : nullptr;
        if (auto* pParentBranch = dynamic_cast<CBranchNode*>(pOwner))
            pOwner = pParentBranch->GetSkinOwner();
        if (const auto* pOwnerBranch = dynamic_cast<const CBranchNode*>(pOwner))
            m_iMaterial = pOwnerBranch->GetInheritedMaterial(R_MATERIALS_BRANCH, m_iUvArea);
    }

    // The texture-tile record exists while the texture is cut into tiles along the spine.
    const std::int32_t nStyle = GetIntSetting(R_UV_MAPPING_TILING_STYLE);
    const bool bManual = GetIntSetting(R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS) > 0;
    const bool bExtension = TestState(NS_EXTENSION);
    bool bInherit = false;
    if (bExtension)
    {
        auto* pParentBranch = dynamic_cast<CBranchNode*>(GetParentNode());
        const auto* pOwner = pParentBranch != nullptr ? dynamic_cast<const CBranchNode*>(pParentBranch->GetSkinOwner())
                                                      : nullptr;
        bInherit = pOwner != nullptr && pOwner->m_pUvTileState != nullptr;
    }
    if (nStyle > 0 || (bInherit && !bManual))
    {
        if (!m_pUvTileState)
            m_pUvTileState = std::make_unique<SUvTileState>();
        m_pUvTileState->m_bSpineResampled = false;
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        m_pUvTileState->m_aLevels.resize(std::size_t(std::max(pModel != nullptr ? pModel->GetLodCount() : 1, 1)));
        m_pUvTileState->m_bUseAllMaterials = nStyle == 2 && !(bExtension && !bManual);
    }
    else
    {
        m_pUvTileState.reset();
    }

    if (TestState(NS_VALID_POSITION))
    {
        if (!BuildGeometry(m_sLod0, 0.0f))
        {
            FreeSkinBuffers();
            return;
        }
        const bool bParticipant = (m_uiBranchFlags & kuSubdivisionParticipant) != 0;
        if (bParticipant)
            BuildSmoothedSpine();
        m_fSampledLength = m_sLod0.m_fSampledLength;
        if (GetFloatSetting(R_SKIN_VISIBILITY) < 0.5f)
        {
            m_sLod0.m_uiFlags |= SBranchLodGeometry::kuNoSkin;
            m_sLod0.m_sMainSkin.ResetCounts();
            m_sLod0.m_sWeldSkin.ResetCounts();
        }
        else
        {
            m_sLod0.m_uiFlags &= std::uint8_t(~SBranchLodGeometry::kuNoSkin);
            BuildSkinGeometry(m_sLod0, 0.0f, 0);
        }
        m_sLod0.m_sMainSkin.ApplyAmbientOcclusion(true, false);
        m_sLod0.m_sWeldSkin.ApplyAmbientOcclusion(true, false);
        if (bParticipant)
            BuildSubdivisionSkin();

        SBox box;
        for (const SSpinePoint& point : m_sLod0.m_vSpinePoints)
            box.AddPoint(point.m_vecPosition);
        if (!m_sLod0.HasNoSkin())
        {
            m_sLod0.m_sMainSkin.ExpandBounds(box);
            m_sLod0.m_sWeldSkin.ExpandBounds(box);
        }
        SetBoundingBox(box);
        StoreFullGrownSpine();
    }
}

bool CBranchNode::BuildGeometry(SBranchLodGeometry& record, float fDetail)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    aPoints = m_vSpine;
    const int nPoints = int(aPoints.size());
    if (nPoints < 2)
    {
        aPoints.clear();
        record.m_fSampledLength = 0.0f;
        SetState(NS_VALID_POSITION, false);
        ReportMessage(23);
        return false;
    }

    float fLength = 0.0f;
    aPoints[0].m_fLength = 0.0f;
    for (int i = 1; i < nPoints; ++i)
    {
        fLength += (aPoints[std::size_t(i)].m_vecPosition - aPoints[std::size_t(i - 1)].m_vecPosition).Length();
        aPoints[std::size_t(i)].m_fLength = fLength;
    }
    const float fGrowth = (m_uiBranchFlags & kuGrowthApplied) != 0 ? m_fGrowthScale : 1.0f;
    float fMaxRadius = 0.0f;
    for (int i = 0; i < nPoints; ++i)
    {
        SSpinePoint& point = aPoints[std::size_t(i)];
        // Samples that all coincide still get distinct fractions, so profiles along the branch hold.
        point.m_fPositionFraction = fLength > 0.0f ? point.m_fLength / fLength : float(i) / float(nPoints - 1);
        point.m_fRadius = std::max(EvaluateRadiusProfile(point.m_fPositionFraction) * m_fRadius * fGrowth, 0.0f);
        point.m_fBaseRadius = point.m_fRadius;
        fMaxRadius = std::max(fMaxRadius, point.m_fRadius);
    }
    record.m_fSampledLength = fLength;
    if (&record == &m_sLod0)
        m_fMaxRadius = fMaxRadius;
    OptimizeLengthSegments(record, fDetail);
    ComputeWindWeightsAndColors(record);
    return true;
}

std::int32_t CBranchNode::GetInheritedMaterial(int nRecord, std::int32_t& nUvArea) const
{
    if (nRecord == R_MATERIALS_BRANCH && m_pUvTileState)
    {
        if (m_pUvTileState->m_aDrops.empty())
        {
            nUvArea = -10;
            return 0;
        }
        nUvArea = m_pUvTileState->m_aDrops.back().m_iUvArea;
        return m_pUvTileState->m_aDrops.back().m_iMaterial;
    }
    if (nRecord == R_MATERIALS_BRANCH || nRecord == R_MATERIALS_EXTENSION)
    {
        nUvArea = -10;
        return m_iMaterial;
    }
    return 0;
}
