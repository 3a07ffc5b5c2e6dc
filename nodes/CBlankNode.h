#pragma once

#include "nodes/CPointNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// The node of type "Blank": a placeholder with one example setting, which never gives its children
// a frame.
class CBlankNode : public CPointNode
{
public:
    enum ERecord
    {
        R_PLACEHOLDER, // "Example:Placeholder"
        RECORD_COUNT
    };

    CBlankNode();
    ~CBlankNode() override;

    int GetNodeTypeIndex() const override { return NODE_TYPE_BLANK; }
    // Hides "Common:Number of children" and every "Forces:" property.
    bool IsPropertyShown(ZelProperty* pProperty) override;
    // One group: "Example".
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;

    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    CNode* Clone() const override;
    CNode* CloneArray(int nCount) const override;
    std::size_t GetInstanceSize() const override;
    // The icon "/../app_data/generator_blank_node.tga" is bound by the viewport code.
    void LoadNodeIcon(const PropertyList* pGeneratorProperties) override;
    const std::vector<QString>& GetSeedNames() const override;
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override;
    const std::vector<int>& GetPropertyOrder() const override;
    std::map<QString, int>& GetPropertyNameMap() const override;
    std::uint32_t* GetSeedCounter(int nSeed) override;
    void BuildPropertyTemplate() override;
    // The start frame is computed, but the position never counts as valid.
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;

private:
    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    std::uint32_t m_uiSeedCounter = 0;
};
