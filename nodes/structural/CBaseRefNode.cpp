/*
 * Places a reference point on its parent and offers one text setting, the base filter.
 * ComputeSpine takes the start frame from the parent and lets its success decide
 * NS_VALID_POSITION, which the inherited GetAttachmentFrame checks before it gives children a
 * frame. Unlike the base node, it uses no anchor.
 */
#include "nodes/structural/CBaseRefNode.h"

#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"

namespace
{
const SNodeTypeRegistration s_baseRefNodeRegistration("CBaseRefNode", []() -> CNode* { return new CBaseRefNode; });
} // namespace

CBaseRefNode::CBaseRefNode()
{
    for (SNodeParameter& parameter : m_aParameters)
        parameter.Reset();
    // The array lives inside the node, so the inherited pointer needs no release of its own.
    m_pParameters = m_aParameters.data();
}

CBaseRefNode::~CBaseRefNode() = default;

// ---- Identity ----

bool CBaseRefNode::IsBaseReference() const
{
    return true;
}

bool CBaseRefNode::IsOwnReference() const
{
    return false;
}

void CBaseRefNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    // Comes after the base class has read its data, so the placement made next starts from the
    // loaded values.
    Invalidate();
}

bool CBaseRefNode::IsPropertyShown(ZelProperty* pProperty)
{
    return pProperty == nullptr || pProperty->GetName() != QLatin1String("Common:Position");
}

void CBaseRefNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    // The yellow point, seen through geometry while the node or its generator is selected, is
    // drawn by the viewport's fixed-function code.
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

// ---- Class template ----

std::vector<QString> CBaseRefNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Instance")};
}

void CBaseRefNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    SPropertyTemplate& record = aRecords[R_BASE_FILTER];
    record.m_strKey = QStringLiteral("Settings:Base filter");
    record.m_nType = PT_STRING;
    // CPointNode::Update tests the node flag first, so an edited filter invalidates the whole
    // node. The reload flag is not added here, so this record asks for no refresh of the property
    // bar.
    record.m_uFlagsA |= SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry;
    record.m_nSeedSlot = 0;
}

std::vector<int> CBaseRefNode::ClassPropertyOrder()
{
    return {0};
}

// ---- Placement ----

void CBaseRefNode::ComputeSpine()
{
    SetState(NS_VALID_POSITION, false);
    // A node without a generator, or a generator without a model, skips the growth check and is
    // still placed.
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (pModel != nullptr && pModel->GetTimelineData().m_bGrowth)
        ReportMessage(knMessageNoGrowth);
    // A failed start frame leaves the position invalid, and children then get no frame from this
    // node.
    SetState(NS_VALID_POSITION, ComputeStartFrameOnParent());
}

void CBaseRefNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, false);
}
