/*
 * Moves values between a generator's property records, a node's parameters and the vertices of a
 * leaf skin. LeafRuleSpline turns a bad record number or a property of another kind into null, and
 * the LeafRule writers accept null, so preset code can chain them without checks of its own. The
 * reload functions carry a generator's value back into the node. The lighting pass works on
 * vertices already placed, rebuilding their normals, tangents and binormals from positions it
 * leaves alone.
 */
#include "nodes/LeafParameters.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SNodeEdit.h"
#include "nodes/SPropertyTemplate.h"
#include "scene/helpers/SGlobalLighting.h"
#include "scene/helpers/ZelLight.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace
{
// The preset that holds a curve at its maximum over the whole range.
constexpr int knLeafLightmapPresetMax = 1;
// The preset that falls away towards the curve's end.
constexpr int knLeafLightmapPresetDroop = 9;
} // namespace

// Parameters past the last template keep what Reset gave them: with five parameters and three
// records, the last two get no default. The default is written after Reset so that Reset cannot
// overwrite it.
void ResetParametersToDefaults(SNodeParameter* pParameters, std::size_t nCount,
                               const std::vector<SPropertyTemplate>& aRecords)
{
    for (std::size_t i = 0; i < nCount; ++i)
    {
        pParameters[i].Reset();
        if (i < aRecords.size())
            pParameters[i].m_base = aRecords[i].m_defaultValue;
    }
}

// nRecordCount must not exceed the node's parameter count, as it is the only upper bound on the
// index used below. The edited curve stays owned by the node's edit; the pair borrows it and must
// not outlive it.
SLeafCurvePair LeafCurvePair(const CNode& node, int nRecord, int nRecordCount)
{
    SLeafCurvePair pair;
    CGenerator* pGenerator = node.GetGenerator();
    if (pGenerator == nullptr || nRecord < 0 || nRecord >= nRecordCount)
        return pair;
    pair.m_pGenerator = pGenerator->GetPropertyCurve(nRecord);
    if (const SNodeEdit* pEdit = node.GetParameters()[nRecord].FindEdit(node.GetEdits()))
        pair.m_pNode = pEdit->m_pCurve.get();
    return pair;
}

void ResetLeafLightmapWeight(CSplineProperty& weight)
{
    // Only a value that differs is written, so an unchanged property stays unchanged.
    if (weight.GetBaseValue() != 0.0f)
    {
        weight.SetValue(0.0f);
        weight.ValueChanged();
    }
    // front() needs a non-empty list, so the curve must exist first. The call after the preset
    // announces the curve even when the value was already 0.
    weight.EnsureParentCurve();
    weight.GetParentCurves().front().SetPreset(knLeafLightmapPresetMax);
    weight.ValueChanged();
}

void ResetDroopingLightmapWeight(std::vector<ZelProperty*>& aGeneratorProperties, int nRecord)
{
    // The IsSplineProperty test is what makes the static_cast below valid.
    if (nRecord < 0 || std::size_t(nRecord) >= aGeneratorProperties.size() ||
        aGeneratorProperties[std::size_t(nRecord)] == nullptr ||
        !aGeneratorProperties[std::size_t(nRecord)]->IsSplineProperty())
        return;
    auto& weight = *static_cast<CSplineProperty*>(aGeneratorProperties[std::size_t(nRecord)]);
    if (weight.GetBaseValue() != 1.0f)
        weight.SetValue(1.0f);
    weight.EnsureParentCurve();
    weight.GetParentCurves().front().SetPreset(knLeafLightmapPresetMax);
    weight.EnsureProfileCurve();
    if (ZelBezierSpline* pProfile = weight.GetProfileCurve())
        pProfile->SetPreset(knLeafLightmapPresetDroop);
    weight.ValueChanged();
}

void ReloadLeafRecord(CNode& node, int nRecord)
{
    if (CGenerator* pGenerator = node.GetGenerator())
        pGenerator->LoadNodeParameter(&node, nRecord);
    if (node.TestState(CNode::NS_OWN_PROPERTIES))
        node.ReloadParameter(nRecord);
}

void ReloadLeafLightmapRecord(CNode& node, int nRecord)
{
    // The undo step is added before the reload, while the node still holds its edit. Without an
    // application object the reload still happens.
    if (node.IsParameterEdited(nRecord))
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(&node, QStringLiteral("reset lightmap scalars"), false);
    ReloadLeafRecord(node, nRecord);
}

void ApplyLeafGlobalLighting(const CNode& node, const SLeafGlobalLightingOffsets& offsets, SSkinMesh& skin)
{
    const CGenerator* pGenerator = node.GetGenerator();
    const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    const SGlobalLighting lighting = pModel != nullptr ? pModel->GetGlobalLighting() : SGlobalLighting();
    // Each offset shifts the model's weight before the clamp: 0.3 with an offset of -0.5 gives 0,
    // and 0.9 with 0.4 gives 1. Without a model the offsets add to a default SGlobalLighting.
    const float fTiny = std::clamp(offsets.m_fTiny + lighting.m_afFirst[1], 0.0f, 1.0f);
    float afAnchor[4] = {
        std::clamp(offsets.m_fSmall + lighting.m_afFirst[2], 0.0f, 1.0f),
        std::clamp(offsets.m_fMedium + lighting.m_afFirst[3], 0.0f, 1.0f),
        std::clamp(offsets.m_fLarge + lighting.m_afSecond[0], 0.0f, 1.0f),
        std::clamp(offsets.m_fHuge + lighting.m_afSecond[1], 0.0f, 1.0f)};
    const float fProjectors =
        std::clamp(offsets.m_fProjectors + lighting.m_afSecond[2], 0.0f, 1.0f);
    // Up alone is signed, a negative value aiming normals at the ground, so the sum and the
    // maximum take its size; otherwise it would cancel other weights.
    const float fUp = std::clamp(offsets.m_fUp + lighting.m_afSecond[3], -1.0f, 1.0f);

    float fTinyWeight = fTiny;
    float fProjectorWeight = fProjectors;
    float fUpWeight = fUp;
    const float fSum = lighting.m_afFirst[0] + fTiny + afAnchor[0] + afAnchor[1] + afAnchor[2] + afAnchor[3] +
                       fProjectors + std::fabs(fUp);
    const float fLargest =
        std::max({fTiny, afAnchor[0], afAnchor[1], afAnchor[2], afAnchor[3], fProjectors, std::fabs(fUp)});
    float fNormalWeight = 1.0f;
    if (fSum != 0.0f)
    {
        // The strongest weight decides how much of the old normal survives. With m_afFirst[0] at 0
        // and only tiny set, to 0.5, sum and largest are both 0.5 and both weights become 1, an
        // even blend; tiny at 1 leaves nothing of the old normal. With a sum of 0 the old normal
        // keeps its weight of 1.
        fNormalWeight = (1.0f - fLargest) / fSum;
        fTinyWeight /= fSum;
        fProjectorWeight /= fSum;
        fUpWeight /= fSum;
        for (float& f : afAnchor)
            f /= fSum;
    }

    SVector3 vecCentre;
    if (fTiny > 0.0f && skin.m_uiNumVertices > 0)
    {
        SBox box;
        // The middle of the box is used, not the mean of the vertices, so densely modelled areas
        // do not pull it.
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            box.AddPoint(skin.m_pVertices[i].m_vecPosition);
        vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    }

    // Small, medium, large and huge: the local, intermediate and deep anchors, then height.
    const int anModes[4] = {3, 2, 1, 5};
    const float afScales[4] = {lighting.m_afThird[1], lighting.m_afThird[2], lighting.m_afThird[3], 0.0f};
    SVector3 avecAnchors[4];
    bool abAnchors[4] = {false, false, false, false};
    // The anchors do not depend on the vertex, so one lookup each serves the whole skin. One that
    // is not found stays out of the blend.
    for (int a = 0; a < 4; ++a)
        if (afAnchor[a] > 0.0f)
            abAnchors[a] = node.GetParentAnchorPoint(anModes[a], avecAnchors[a], afScales[a], 1.0f, true, false);

    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = skin.m_pVertices[i];
        const SVector3 vecOld = vertex.m_vecNormal;
        SVector3 vecNew = vecOld * fNormalWeight;
        if (fTiny > 0.0f)
        {
            const SVector3 vecOut = vertex.m_vecPosition - vecCentre;
            // A vertex exactly at the centre has no outward direction and lends its old normal
            // instead.
            vecNew = vecNew + (vecOut.LengthSquared() > 0.0f ? vecOut.Normalized() : vecOld) * fTinyWeight;
        }
        for (int a = 0; a < 4; ++a)
            if (abAnchors[a])
                vecNew = vecNew + (vertex.m_vecPosition - avecAnchors[a]).Normalized() * afAnchor[a];
        // Anchors push normals away from themselves, while a projecting force draws them toward
        // its closest point.
        SVector3 vecOnForce;
        if (fProjectors > 0.0f && pModel != nullptr &&
            pModel->ClosestPointOnProjectionForces(vertex.m_vecPosition, vecOnForce))
            vecNew = vecNew + (vecOnForce - vertex.m_vecPosition).Normalized() * fProjectorWeight;
        if (fUp != 0.0f)
            vecNew = vecNew + SVector3(0.0f, 0.0f, 1.0f) * fUpWeight;
        // Nothing left to aim at (a projector weight without a projecting force): a zero normal
        // would mark the leaf as pruned, so the vertex keeps its own.
        if (vecNew.Normalize() == 0.0f)
            continue;
        // Binormal and tangent follow the turn from the old normal to the new one, so they still
        // fit the normal. The normal itself is stored from vecNew, which Normalize has just
        // brought to unit length.
        SMatrix3x3 matTurn;
        matTurn.SetRow(0, vertex.m_vecBinormal);
        matTurn.SetRow(1, vertex.m_vecTangent);
        matTurn.SetRow(2, vecOld);
        RotateFrameBetweenVectors(vecNew, vecOld, matTurn);
        vertex.m_vecBinormal = matTurn.GetRow(0);
        vertex.m_vecTangent = matTurn.GetRow(1);
        vertex.m_vecNormal = vecNew;
    }
}

void ShowGlobalLightingSettings(const CNode& node)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    // Clearing first leaves the light as the only selection, and the update is requested last,
    // once selection and group are set. Without a model or a light the selection is still cleared.
    pApp->SetAllSelected(false);
    const CGenerator* pGenerator = node.GetGenerator();
    if (CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
        pModel != nullptr && pModel->GetLight() != nullptr)
        pModel->GetLight()->SetSelected(true);
    pApp->ShowPropertyGroup(QStringLiteral("Global:"));
    pApp->RequestSelectionUpdate();
}

ZelProperty* LeafRuleRecord(const std::vector<ZelProperty*>& aProperties, int nRecord)
{
    return nRecord >= 0 && std::size_t(nRecord) < aProperties.size() ? aProperties[std::size_t(nRecord)] : nullptr;
}

CSplineProperty* LeafRuleSpline(const std::vector<ZelProperty*>& aProperties, int nRecord)
{
    // A dynamic_cast of null is null, so a bad index, an empty slot and another kind of property
    // all look the same to the caller.
    return dynamic_cast<CSplineProperty*>(LeafRuleRecord(aProperties, nRecord));
}

void LeafRuleSetValue(CSplineProperty* pProperty, float fValue)
{
    if (pProperty != nullptr && pProperty->GetBaseValue() != fValue)
    {
        pProperty->SetValue(fValue);
        pProperty->ValueChanged();
    }
}

void LeafRuleSetVariance(CSplineProperty* pProperty, float fVariance)
{
    if (pProperty != nullptr && pProperty->GetVariance() != fVariance)
    {
        pProperty->SetVariance(fVariance);
        pProperty->ValueChanged();
    }
}

void LeafRuleReset(CSplineProperty* pProperty, float fValue, float fVariance, int nParentPreset)
{
    if (pProperty == nullptr)
        return;
    LeafRuleSetValue(pProperty, fValue);
    LeafRuleSetVariance(pProperty, fVariance);
    pProperty->EnsureParentCurve();
    pProperty->GetParentCurves().front().SetPreset(nParentPreset);
}

void LeafRuleSetProfile(CSplineProperty* pProperty, const ZelBezierSpline& curve)
{
    if (pProperty == nullptr)
        return;
    pProperty->EnsureProfileCurve();
    // The curve has to exist before it can be compared, and an equal one returns before
    // ValueChanged.
    if (*pProperty->GetProfileCurve() == curve)
        return;
    *pProperty->GetProfileCurve() = curve;
    pProperty->ValueChanged();
}
