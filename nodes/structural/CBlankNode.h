#pragma once

#include "nodes/structural/CPointNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The node of type "Blank": a placeholder with one example setting, which never gives its children
// a frame.
class CBlankNode : public TNodeType<CBlankNode, NODE_TYPE_BLANK, CPointNode>
{
public:
    enum ERecord
    {
        R_PLACEHOLDER, // "Example:Placeholder"
        RECORD_COUNT
    };

    CBlankNode();
    ~CBlankNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    // Hides "Common:Number of children" and every "Forces:" property.
    bool IsPropertyShown(ZelProperty* pProperty) override;
    // One group: "Example".
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;

    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // The icon "/../app_data/generator_blank_node.tga" is bound by the viewport code.
    // The start frame is computed, but the position never counts as valid.
    void ComputeSpine() override;
    void BuildGeometry(std::uint8_t uState) override;
    // A placeholder carries nothing.
    bool AcceptsChildGenerators() const override { return false; }

private:
    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
};
