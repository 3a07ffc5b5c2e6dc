/*
 * Combines a parameter's base value with the node's edit of it. The readers find the edit through
 * FindEdit and, GetOverride aside, fall back to the base without one. The edit's word is an offset
 * for floats and integers but a code for the other kinds, and the codes differ between readers, so
 * a value must be read with the method that matches how its edit was written. The curve methods
 * hand the edit's curve on as an optional offset.
 */
#include "nodes/SNodeParameter.h"

#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

// ---- Reading ----

const SNodeEdit* SNodeParameter::FindEdit(const std::vector<SNodeEdit>& aEdits) const
{
    // An index from a damaged file must not read past the list.
    if (m_nEditIndex < 0 || m_nEditIndex >= int(aEdits.size()))
        return nullptr;
    // Points into the caller's list, so it is valid only until that list reallocates or goes away.
    return &aEdits[size_t(m_nEditIndex)];
}

float SNodeParameter::GetFloat(const std::vector<SNodeEdit>& aEdits) const
{
    const SNodeEdit* pEdit = FindEdit(aEdits);
    return pEdit != nullptr ? m_base.GetFloat() + pEdit->m_value.GetFloat() : m_base.GetFloat();
}

std::int32_t SNodeParameter::GetInt(const std::vector<SNodeEdit>& aEdits) const
{
    const SNodeEdit* pEdit = FindEdit(aEdits);
    if (pEdit == nullptr)
        return m_base.GetInt();
    // Wrapping, as the stored words would add.
    return std::int32_t(std::uint32_t(m_base.GetInt()) + std::uint32_t(pEdit->m_value.GetInt()));
}

bool SNodeParameter::GetBool(const std::vector<SNodeEdit>& aEdits) const
{
    const SNodeEdit* pEdit = FindEdit(aEdits);
    if (pEdit == nullptr)
        return m_base.GetBool();
    const std::int32_t nCode = pEdit->m_value.GetInt();
    if (nCode == 0)
        return m_base.GetBool();
    return nCode == 1;
}

std::int32_t SNodeParameter::GetEnum(const std::vector<SNodeEdit>& aEdits, bool bValueCoded) const
{
    const SNodeEdit* pEdit = FindEdit(aEdits);
    if (pEdit == nullptr)
        return m_base.GetInt();
    const std::int32_t nCode = pEdit->m_value.GetInt();
    // An edit of 3 selects 3 when value coded and 2 otherwise; an edit of 0 selects 0 when value
    // coded and keeps the base otherwise.
    if (bValueCoded)
        return nCode == -1 ? m_base.GetInt() : nCode;
    return nCode == 0 ? m_base.GetInt() : nCode - 1;
}

std::int32_t SNodeParameter::GetChoice(const std::vector<SNodeEdit>& aEdits) const
{
    const SNodeEdit* pEdit = FindEdit(aEdits);
    if (pEdit == nullptr)
        return m_base.GetInt();
    // With a base of 7, edit -1 gives 0, edit 0 gives 7 and edit 4 gives 4.
    const std::int32_t nCode = pEdit->m_value.GetInt();
    if (nCode == -1)
        return 0;
    return nCode == 0 ? m_base.GetInt() : nCode;
}

std::int32_t SNodeParameter::GetIndex(const std::vector<SNodeEdit>& aEdits) const
{
    const SNodeEdit* pEdit = FindEdit(aEdits);
    if (pEdit == nullptr)
        return m_base.GetInt();
    // Unlike in GetChoice, 0 replaces the base here, so index 0 can be selected by an edit.
    const std::int32_t nCode = pEdit->m_value.GetInt();
    return nCode == -1 ? m_base.GetInt() : nCode;
}

void SNodeParameter::GetOverride(const std::vector<SNodeEdit>& aEdits, std::int32_t& nOverride) const
{
    const SNodeEdit* pEdit = FindEdit(aEdits);
    // No edit and an edit of 0 look alike to the caller; ResolveOverrideValue keeps the base for
    // both.
    nOverride = pEdit != nullptr ? pEdit->m_value.GetInt() : 0;
}

std::int32_t ResolveOverrideValue(std::int32_t nBase, std::int32_t nOverride)
{
    switch (nOverride)
    {
    case 0: return nBase;
    case -1: return 0;
    default: return nOverride; // -2 stays -2 like any other value
    }
}

void SNodeParameter::ResolveMaterial(CNode* pNode, int nPropertyIndex, const std::vector<SNodeEdit>& aEdits,
                                     std::int32_t nOverride, std::int32_t& nMaterial, std::int32_t& nMesh,
                                     bool bQuiet, std::int32_t* pArea) const
{
    // Without a node or generator both outputs keep what the caller put in, and the steps below
    // build on that, so they must be initialised.
    if (pNode != nullptr && pNode->GetGenerator() != nullptr)
        pNode->GetGenerator()->GetSeasonMaterialForNode(pNode, nPropertyIndex, nMaterial, nMesh, bQuiet, pArea);
    // Comes after the generator's answer so that the node's own edit wins; -1 clears the material
    // to 0.
    if (const SNodeEdit* pEdit = FindEdit(aEdits))
    {
        const std::int32_t nEdit = pEdit->m_value.GetInt();
        if (nEdit != 0)
            nMaterial = nEdit == -1 ? 0 : nEdit;
    }
    // Affects the mesh only; the material is already final.
    if (nOverride != 0)
        nMesh = ResolveOverrideValue(nMesh, nOverride);
}

// ---- Curves ----

void SNodeParameter::EvaluateCurve(unsigned int nCount, std::vector<float>& aOut, const ZelBezierSpline* pCurve,
                                   const std::vector<SNodeEdit>& aEdits, bool bDistribute) const
{
    // Leaves aOut as it came, old contents included, even if the node has an offset curve.
    if (pCurve == nullptr)
        return;
    const SNodeEdit* pEdit = FindEdit(aEdits);
    // Null for an edit that carries only a value; the generator's curve is then used alone.
    const ZelBezierSpline* pOffset = pEdit != nullptr ? pEdit->m_pCurve.get() : nullptr;
    if (bDistribute)
        pCurve->DistributePositions(nCount, aOut, pOffset);
    else
        pCurve->SamplePositions(nCount, aOut, pOffset);
}

float SNodeParameter::EvaluateCurveAt(float fX, const ZelBezierSpline* pCurve,
                                      const std::vector<SNodeEdit>& aEdits) const
{
    // The node's curve is only an offset, so without a generator curve the result is 0.
    if (pCurve == nullptr)
        return 0.0f;
    const SNodeEdit* pEdit = FindEdit(aEdits);
    return pCurve->SampleByDensity(fX, pEdit != nullptr ? pEdit->m_pCurve.get() : nullptr);
}

float SNodeParameter::EvaluateSplineAt(float fX, const ZelBezierSpline* pCurve,
                                       const std::vector<SNodeEdit>& aEdits) const
{
    if (pCurve == nullptr)
        return 0.0f;
    const SNodeEdit* pEdit = FindEdit(aEdits);
    return pCurve->Solve(fX, pEdit != nullptr ? pEdit->m_pCurve.get() : nullptr);
}

void SNodeParameter::Reset()
{
    m_base = ZelPropertyValue();
    // Only the link is dropped: the edit stays in the node's list, and FindEdit returns null from
    // here on.
    m_nEditIndex = -1;
}
