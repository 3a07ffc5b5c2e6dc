#include "nodes/frond/CFrondNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "nodes/IGrowthSource.h"
#include "nodes/LeafParameters.h"
#include "nodes/SGrowthState.h"

#include <algorithm>

// ---- Growth timeline ----

float CFrondNode::ParentGrownFraction() const
{
    const auto* pSource = dynamic_cast<const IGrowthSource*>(GetParentNode());
    return pSource != nullptr ? pSource->GetGrowthState().m_fGrownFraction : 1.0f;
}

void CFrondNode::PostPass()
{
    ComputeGrowthPass();
}

void CFrondNode::ComputeGrowthPass()
{
    CNode* pParent = GetParentNode();
    bool bNotGrown = pParent == nullptr;
    if (const auto* pParentFrond = dynamic_cast<const CFrondNode*>(pParent))
        bNotGrown = bNotGrown || pParentFrond->IsNotGrown();
    if (const auto* pSource = dynamic_cast<const IGrowthSource*>(pParent))
    {
        const SGrowthState parent = pSource->GetGrowthState();
        bNotGrown = bNotGrown || (parent.m_bActive && parent.m_fGrownFraction <= 0.0f);
    }
    if (!(ParamCurve(ParentGrownFraction(), R_GROWTH_SPEED_SCALE) > 0.0f))
        bNotGrown = true;
    if (bNotGrown || TestState(NS_COLLIDED))
    {
        m_uFrondFlags |= FF_NOT_GROWN;
        ClearFrondGeometry();
        return;
    }
    m_uFrondFlags &= std::uint8_t(~FF_NOT_GROWN);
    m_uFrondFlags |= FF_GROWING;
    ClearPath();
    // A path that fails part way builds no skin from what it left behind.
    if (BuildFrondPath(pParent, 0))
    {
        BuildPair(m_lod0, 0, 0.0f);
        SetState(NS_VALID_POSITION, true);
    }
    else
    {
        ClearFrondGeometry();
    }
    m_uFrondFlags &= std::uint8_t(~FF_GROWING);
}

// ---- Bone step ----

void CFrondNode::BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag)
{
    if (m_pGenerator != nullptr && !m_pGenerator->IsActive())
        return;
    // A scale of 0 would turn the values into infinities.
    if (bFlag && fValue != 0.0f && IsActiveInHierarchy(false))
    {
        SSkinMesh& skin = m_lod0.m_main;
        const float fInverse = 1.0f / fValue;
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            float* afValues = skin.m_pVertices[i].m_sAttributes.m_afValues;
            afValues[0] *= fInverse;
            afValues[1] *= fInverse;
        }
    }
    CNode::BuildBones(parentBone, uiNextId, fValue, bFlag);
}

// ---- Wind ----

void CFrondNode::GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxLengths)
{
    float fFrondScale = 0.0f;
    GatherWindScales(vecSum, nCount, afMaxLengths, fFrondScale);
}

void CFrondNode::GatherWindScales(SVector3& vecSum, int& nCount, std::array<float, 4>& afScales, float& fFrondScale)
{
    if (!TestState(NS_VALID_POSITION) || IsRemoved() || TestState(NS_DELETED))
        return;
    fFrondScale = std::max(fFrondScale, 0.5f * m_fLargestWidth);
    CNode::GatherWindStatistics(vecSum, nCount, afScales);
}

void CFrondNode::CopyGenericWindProperties(PropertyList& aGeneratorProperties)
{
    const struct
    {
        int m_nGeneric;
        int m_anModes[4];
    } aCopies[] = {
        {R_WIND_AMOUNT, {R_WIND_VFX_WEIGHT, R_WIND_GAMES_WEIGHT, R_WIND_LEGACY_WEIGHT, R_WIND_LUMBERYARD_WEIGHT}},
        {R_WIND_CROSS, {R_WIND_VFX_CROSS, R_WIND_GAMES_CROSS, R_WIND_LEGACY_CROSS, R_WIND_LUMBERYARD_CROSS}},
    };
    for (const auto& copy : aCopies)
    {
        const CSplineProperty* pGeneric = LeafRuleSpline(aGeneratorProperties, copy.m_nGeneric);
        if (pGeneric == nullptr)
            continue;
        for (int nRecord : copy.m_anModes)
        {
            if (CSplineProperty* pMode = LeafRuleSpline(aGeneratorProperties, nRecord))
                *pMode = *pGeneric;
        }
    }
}
