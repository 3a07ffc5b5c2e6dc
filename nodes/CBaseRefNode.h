#pragma once

#include "nodes/CPointNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// The node of type "BaseRef", shown as "Reference": a placement point whose "Settings:Base filter"
// the generation side reads, with a seed for its instances.
class CBaseRefNode : public CPointNode
{
public:
    enum ERecord
    {
        R_BASE_FILTER, // "Settings:Base filter"
        RECORD_COUNT
    };

    // Catalogue message: reference generators do not work with animated growth.
    static constexpr int knMessageNoGrowth = 111;

    CBaseRefNode();
    ~CBaseRefNode() override;

    int GetNodeTypeIndex() const override { return NODE_TYPE_BASE_REF; }
    // The node base's reading, then a new placement.
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // "Common:Position" is not the reference node's to edit.
    bool IsPropertyShown(ZelProperty* pProperty) override;

    bool IsBaseReference() const override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    CNode* Clone() const override;
    CNode* CloneArray(int nCount) const override;
    std::size_t GetInstanceSize() const override;
    // The icon "/../app_data/generator_base_node.tga" is bound by the viewport code.
    void LoadNodeIcon(const PropertyList* pGeneratorProperties) override;
    const std::vector<QString>& GetSeedNames() const override;
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override;
    const std::vector<int>& GetPropertyOrder() const override;
    std::map<QString, int>& GetPropertyNameMap() const override;
    std::uint32_t* GetSeedCounter(int nSeed) override;
    void BuildPropertyTemplate() override;
    // The start frame on the parent; growth mode is reported but does not stop the placement.
    void ComputeSpine() override;
    // No geometry: the mark of built geometry is cleared.
    void BuildGeometry(std::uint8_t uState) override;
    bool IsOwnReference() const override;

private:
    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    std::uint32_t m_uiSeedCounter = 0;
};
