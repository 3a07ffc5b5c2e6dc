#pragma once

#include "nodes/SLeafMeshBuildParams.h"
#include "nodes/SNodeParameter.h"

#include <cstddef>
#include <vector>

class CNode;
class CSplineProperty;
class ZelBezierSpline;
class ZelProperty;
struct SPropertyTemplate;
struct SSkinMesh;

// What the leaf node types read from and write to their parameters alike.

// Every parameter back to its template default, as a node that no generator has filled yet holds it.
void ResetParametersToDefaults(SNodeParameter* pParameters, std::size_t nCount,
                               const std::vector<SPropertyTemplate>& aRecords);

// The generator's curve of nRecord with the node's own edited curve; unset without a generator or
// for a record outside [0, nRecordCount).
SLeafCurvePair LeafCurvePair(const CNode& node, int nRecord, int nRecordCount);

// The vertex colour settings from the records of a one-leaf node type, which names them alike. A
// channel of style 1 starts from the parent's colour, the others from black.
template <typename TLeaf>
void ReadLeafVertexColors(const TLeaf& leaf, const SVector3& vecParentColor, SLeafMeshBuildParams& params)
{
    const SNodeParameter* pParameters = leaf.GetParameters();
    const auto& aEdits = leaf.GetEdits();
    const int anStyles[3] = {TLeaf::R_VERTEX_COLOR_RED_STYLE, TLeaf::R_VERTEX_COLOR_GREEN_STYLE,
                             TLeaf::R_VERTEX_COLOR_BLUE_STYLE};
    const int anValues[3] = {TLeaf::R_VERTEX_COLOR_RED_VALUE, TLeaf::R_VERTEX_COLOR_GREEN_VALUE,
                             TLeaf::R_VERTEX_COLOR_BLUE_VALUE};
    for (int c = 0; c < 3; ++c)
    {
        params.m_vecColorBase[c] = pParameters[anStyles[c]].GetEnum(aEdits, false) == 1 ? vecParentColor[c] : 0.0f;
        params.m_vecColorAmount[c] = pParameters[anValues[c]].GetFloat(aEdits);
        params.m_aColorCurves[std::size_t(c)] = LeafCurvePair(leaf, anValues[c], TLeaf::RECORD_COUNT);
    }
    params.m_fContribution = pParameters[TLeaf::R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION].GetFloat(aEdits);
    params.m_bAddColor = pParameters[TLeaf::R_VERTEX_COLOR_MESH_ASSET_STYLE].GetEnum(aEdits, false) == 1;
    params.m_aColorCurves[3] = LeafCurvePair(leaf, TLeaf::R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION, TLeaf::RECORD_COUNT);
}

// A lightmap weight back to zero under a parent curve at its maximum preset.
void ResetLeafLightmapWeight(CSplineProperty& weight);

// The generator row's lightmap weight record back to 1 under a parent curve at its maximum and a
// drooping profile; nothing when the record is not a curve property.
void ResetDroopingLightmapWeight(std::vector<ZelProperty*>& aGeneratorProperties, int nRecord);

// Takes the generator's value of nRecord back into the node, and into the node's own property
// while it is prepared for editing.
void ReloadLeafRecord(CNode& node, int nRecord);

// ReloadLeafRecord for the lightmap record, as one undo step where the node had edited it.
void ReloadLeafLightmapRecord(CNode& node, int nRecord);

// A leaf's own offsets to the model's global-lighting weights ("Lighting:Global Adjustments:...").
struct SLeafGlobalLightingOffsets
{
    float m_fTiny = 0.0f;
    float m_fSmall = 0.0f;
    float m_fMedium = 0.0f;
    float m_fLarge = 0.0f;
    float m_fHuge = 0.0f;
    float m_fProjectors = 0.0f;
    float m_fUp = 0.0f;
};

// The offsets from the records of a node type that names them alike.
template <typename TLeaf>
SLeafGlobalLightingOffsets ReadLeafGlobalLightingOffsets(const TLeaf& leaf)
{
    const SNodeParameter* pParameters = leaf.GetParameters();
    const auto& aEdits = leaf.GetEdits();
    SLeafGlobalLightingOffsets offsets;
    offsets.m_fTiny = pParameters[TLeaf::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY].GetFloat(aEdits);
    offsets.m_fSmall = pParameters[TLeaf::R_LIGHTING_GLOBAL_ADJUSTMENTS_SMALL].GetFloat(aEdits);
    offsets.m_fMedium = pParameters[TLeaf::R_LIGHTING_GLOBAL_ADJUSTMENTS_MEDIUM].GetFloat(aEdits);
    offsets.m_fLarge = pParameters[TLeaf::R_LIGHTING_GLOBAL_ADJUSTMENTS_LARGE].GetFloat(aEdits);
    offsets.m_fHuge = pParameters[TLeaf::R_LIGHTING_GLOBAL_ADJUSTMENTS_HUGE].GetFloat(aEdits);
    offsets.m_fProjectors = pParameters[TLeaf::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS].GetFloat(aEdits);
    offsets.m_fUp = pParameters[TLeaf::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_UP].GetFloat(aEdits);
    return offsets;
}

// Turns the skin's normals toward the skin's centre, the node's small, medium, large and huge
// anchors, the projecting forces and the sky, weighted by the model's global lighting plus the
// offsets; binormal and tangent turn with each normal, positions stay.
void ApplyLeafGlobalLighting(const CNode& node, const SLeafGlobalLightingOffsets& offsets, SSkinMesh& skin);

// "Edit global settings...": selects the model's light alone and shows its global settings.
void ShowGlobalLightingSettings(const CNode& node);
// Generator record nRecord of a property list; null outside the list or for another kind.
ZelProperty* LeafRuleRecord(const std::vector<ZelProperty*>& aProperties, int nRecord);
CSplineProperty* LeafRuleSpline(const std::vector<ZelProperty*>& aProperties, int nRecord);
// Preset writers write only what differs, so that unchanged properties send no change.
void LeafRuleSetValue(CSplineProperty* pProperty, float fValue);
void LeafRuleSetVariance(CSplineProperty* pProperty, float fVariance);
void LeafRuleSetProfile(CSplineProperty* pProperty, const ZelBezierSpline& curve);
// Value and variance as the two writers above, and the first parent curve (made when missing) at
// preset nParentPreset.
void LeafRuleReset(CSplineProperty* pProperty, float fValue, float fVariance, int nParentPreset);
