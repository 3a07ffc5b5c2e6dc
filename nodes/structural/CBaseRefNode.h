#pragma once

#include "nodes/structural/CPointNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The node of type "BaseRef", shown as "Reference": a placement point whose "Settings:Base filter"
// the generation side reads, with a seed for its instances.
class CBaseRefNode : public TNodeType<CBaseRefNode, NODE_TYPE_BASE_REF, CPointNode>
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

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();

    // The node base's reading, then a new placement.
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // "Common:Position" is not the reference node's to edit.
    bool IsPropertyShown(ZelProperty* pProperty) override;

    bool IsBaseReference() const override;
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // The icon "/../app_data/generator_base_node.tga" is bound by the viewport code.
    // The start frame on the parent; growth mode is reported but does not stop the placement.
    void ComputeSpine() override;
    // No geometry: the mark of built geometry is cleared.
    void BuildGeometry(std::uint8_t uState) override;
    bool IsOwnReference() const override;

private:
    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
};
