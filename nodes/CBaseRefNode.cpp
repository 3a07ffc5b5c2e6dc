/*
 * Implements a point node with one text setting and one seed, which finds a placement on its
 * parent and builds no geometry. Its property records, names and order sit in one template shared
 * by all instances, while the values and the seed counter belong to each node. The constructor
 * prepares the template before it resets the node's own parameters.
 */
#include "nodes/CBaseRefNode.h"

#include "framework/RandomTable.h"
#include "framework/ZelProperty.h"
#include "model/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeClassTemplate.h"
#include "nodes/SPropertyTemplate.h"

namespace
{
const SNodeTypeRegistration s_registration("CBaseRefNode", []() -> CNode* { return new CBaseRefNode; });

// A function-local static is built at first use, so the template exists however early the first
// node is created.
SNodeClassTemplate& ClassTemplate()
{
    static SNodeClassTemplate s_template;
    return s_template;
}

void FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    SPropertyTemplate& record = aRecords[CBaseRefNode::R_BASE_FILTER];
    record.m_strKey = QStringLiteral("Settings:Base filter");
    record.m_nType = PT_STRING;
    record.m_uFlagsA |= SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry;
    record.m_nSeedSlot = 0;
}
} // namespace

CBaseRefNode::CBaseRefNode()
{
    BuildPropertyTemplate();
    for (SNodeParameter& parameter : m_aParameters)
        parameter.Reset();
    // Points into this object's own array, so it has to be set anew for each node.
    m_pParameters = m_aParameters.data();
    SeedRandomIndex(m_uiSeedCounter, 0);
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

// The clone is a default-constructed node; no settings or seed are copied here.
CNode* CBaseRefNode::Clone() const
{
    return new CBaseRefNode;
}

// A count of zero or less gives null; otherwise the array must be released with delete[].
CNode* CBaseRefNode::CloneArray(int nCount) const
{
    return nCount > 0 ? new CBaseRefNode[size_t(nCount)] : nullptr;
}

std::size_t CBaseRefNode::GetInstanceSize() const
{
    return sizeof(CBaseRefNode);
}

void CBaseRefNode::LoadNodeIcon(const PropertyList* /*pGeneratorProperties*/)
{
}

void CBaseRefNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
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

const std::vector<QString>& CBaseRefNode::GetSeedNames() const
{
    return ClassTemplate().m_astrSeedNames;
}

const std::vector<SPropertyTemplate>& CBaseRefNode::GetPropertyTemplates() const
{
    return ClassTemplate().m_aRecords;
}

const std::vector<int>& CBaseRefNode::GetPropertyOrder() const
{
    return ClassTemplate().m_anOrder;
}

std::map<QString, int>& CBaseRefNode::GetPropertyNameMap() const
{
    return ClassTemplate().m_mapNames;
}

// Only seed 0 exists, matching the single seed name given to the template; other numbers give
// null.
std::uint32_t* CBaseRefNode::GetSeedCounter(int nSeed)
{
    return nSeed == 0 ? &m_uiSeedCounter : nullptr;
}

// The leading :: reaches the free function; without it the member of the same name would be found.
void CBaseRefNode::BuildPropertyTemplate()
{
    ::BuildPropertyTemplate(ClassTemplate(), GetName(), QStringLiteral("BaseRefNode template"),
                            {QStringLiteral("Random Seeds:Instance")}, RECORD_COUNT, FillRecords, {0});
}

// ---- Placement ----

void CBaseRefNode::ComputeSpine()
{
    // Cleared first, so the position counts as invalid while the start frame is being computed;
    // the result then decides the flag.
    SetState(NS_VALID_POSITION, false);
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (pModel != nullptr && pModel->GetTimelineData().m_bGrowth)
        ReportMessage(knMessageNoGrowth);
    SetState(NS_VALID_POSITION, ComputeStartFrameOnParent());
}

void CBaseRefNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, false);
}
