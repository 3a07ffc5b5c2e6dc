#pragma once

#include "framework/ZelPropertyValue.h"
#include "nodes/SNodeEdit.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class CNode;
class ZelBezierSpline;
class ZelProperty;
struct SPropertyTemplate;

// The per-node value of one property-template record: the generator's base value for this node
// and the index of the node's edit of it. Node code reads its settings only through these.
struct SNodeParameter
{
    // (name, id) of the assets of one kind, in library order.
    using AssetList = std::vector<std::pair<QString, std::int32_t>>;

    ZelPropertyValue m_base;
    std::int16_t m_nEditIndex = -1; // into the node's edit list; -1 while the node has no edit

    // ---- Reading: the base combined with the node's edit ----
    // Base + the edit's offset.
    float GetFloat(const std::vector<SNodeEdit>& aEdits) const;
    std::int32_t GetInt(const std::vector<SNodeEdit>& aEdits) const;
    // Edit 0 keeps the base, 1 forces true, anything else false.
    bool GetBool(const std::vector<SNodeEdit>& aEdits) const;
    // With bValueCoded the edit is the value itself and -1 keeps the base; otherwise 0 keeps the
    // base and the edit is the value plus one.
    std::int32_t GetEnum(const std::vector<SNodeEdit>& aEdits, bool bValueCoded) const;
    // Edit -1 chooses 0, edit 0 keeps the base.
    std::int32_t GetChoice(const std::vector<SNodeEdit>& aEdits) const;
    // Edit -1 keeps the base.
    std::int32_t GetIndex(const std::vector<SNodeEdit>& aEdits) const;
    // The edit's raw word; 0 without an edit.
    void GetOverride(const std::vector<SNodeEdit>& aEdits, std::int32_t& nOverride) const;
    float GetBaseFloat() const { return m_base.GetFloat(); }
    std::int32_t GetRaw() const { return m_base.GetInt(); }
    bool IsUnedited() const { return m_nEditIndex == -1; }
    // The node's edit of this parameter; null without one or when the index is stale.
    const SNodeEdit* FindEdit(const std::vector<SNodeEdit>& aEdits) const;

    // The generator's season material for the node through asset property nPropertyIndex, then
    // the node's own material edit and the extra mesh override on top.
    void ResolveMaterial(CNode* pNode, int nPropertyIndex, const std::vector<SNodeEdit>& aEdits,
                         std::int32_t nOverride, std::int32_t& nMaterial, std::int32_t& nMesh, bool bQuiet,
                         std::int32_t* pArea) const;

    // ---- The generator's curve plus the node's offset curve ----
    // nCount + 1 positions in [0, 1] placed by the curve pair read as a density.
    void EvaluateCurve(unsigned int nCount, std::vector<float>& aOut, const ZelBezierSpline* pCurve,
                       const std::vector<SNodeEdit>& aEdits, bool bDistribute) const;
    float EvaluateCurveAt(float fX, const ZelBezierSpline* pCurve, const std::vector<SNodeEdit>& aEdits) const;
    // The inverse lookup of the curve pair.
    float EvaluateSplineAt(float fX, const ZelBezierSpline* pCurve, const std::vector<SNodeEdit>& aEdits) const;

    void Reset();
    // Copies the base only: the edit belongs to the node that holds the parameter.
    void Assign(const SNodeParameter& other) { m_base = other.m_base; }

    // ---- The node's own property for this record while the node is edited ----
    ZelProperty* CreateNodeProperty(const SPropertyTemplate& record, CNode* pNode);
    // The node's edit into the property; bUseValue puts nValue into the Geometry or Mesh cell.
    void LoadNodeProperty(const SPropertyTemplate& record, ZelProperty* pProperty,
                          const std::vector<SNodeEdit>& aEdits, bool bUseValue, std::int32_t nValue) const;
    // Drops the edit link and shows the neutral value.
    void LoadFromProperty(const SPropertyTemplate& record, ZelProperty* pProperty);

    // ---- Choice lists of the node's own asset properties; nothing without a property ----
    static void FillMeshChoices(const AssetList& aAssets, ZelProperty* pProperty, const SPropertyTemplate& record);
    static void FillMaterialChoices(const AssetList& aAssets, ZelProperty* pProperty,
                                    const SPropertyTemplate& record);
    static void FillGeometryChoices(const AssetList& aAssets, ZelProperty* pProperty,
                                    const SPropertyTemplate& record);
    static void FillRoughnessChoices(const AssetList& aAssets, ZelProperty* pProperty,
                                     const SPropertyTemplate& record);
};

// Every node keeps one per record of its type's template, so it stays a 4-byte value and an index.
static_assert(sizeof(SNodeParameter) == 8);

// An override of an asset choice applied to a base value: 0 keeps the base, -1 chooses 0, -2 stays
// -2 and any other value replaces the base.
std::int32_t ResolveOverrideValue(std::int32_t nBase, std::int32_t nOverride);
