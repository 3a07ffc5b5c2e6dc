/*
 * Provides a minimal node type with one example setting and its own toolbar group. It goes through
 * the same steps as the other point nodes, but ComputeSpine ends with the position marked invalid,
 * so the inherited GetAttachmentFrame refuses each request for a frame.
 */
#include "nodes/structural/CBlankNode.h"

#include "framework/ZelProperty.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"

namespace
{
const SNodeTypeRegistration s_blankNodeRegistration("CBlankNode", []() -> CNode* { return new CBlankNode; });
} // namespace

CBlankNode::CBlankNode()
{
    for (SNodeParameter& parameter : m_aParameters)
        parameter.Reset();
    m_pParameters = m_aParameters.data();
}

CBlankNode::~CBlankNode() = default;

// ---- Identity ----

bool CBlankNode::IsPropertyShown(ZelProperty* pProperty)
{
    // A null property counts as shown, which also keeps the name lookup below from following a
    // null pointer.
    if (pProperty == nullptr)
        return true;
    const QString strKey = pProperty->GetName();
    // The child count must match in full, while "Forces:" is found anywhere in the name, so a
    // whole group goes with one test.
    return strKey != QLatin1String("Common:Number of children") && !strKey.contains(QLatin1String("Forces:"));
}

void CBlankNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                    const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    aGroups.clear();
    // The second text is the key prefix of the group; it has to agree with "Example:Placeholder"
    // in FillRecords for the setting to belong here.
    aGroups.push_back({QStringLiteral("Example"), QStringLiteral("Example:"), QString(), QString()});
}

void CBlankNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (TestState(NS_REMOVED) || TestState(NS_DELETED))
        return;
    // The orange point of a selected blank node is drawn by the viewport's fixed-function code.
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

// ---- Class template ----

std::vector<QString> CBlankNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Base")};
}

void CBlankNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    SPropertyTemplate& record = aRecords[R_PLACEHOLDER];
    record.m_strKey = QStringLiteral("Example:Placeholder");
    record.m_nType = PT_REAL;
    record.m_defaultValue.SetFloat(1.0f);
    record.m_defaultVariance.SetFloat(0.0f);
    record.m_fMinimum = 0.0f;
    // This is the largest finite float, so the setting has a lower bound of 0 and in practice no
    // upper one.
    record.m_fMaximum = 3.4028235e38f;
    record.m_uFlagsA |= SPropertyTemplate::kA1ParentCurve | SPropertyTemplate::kA6InvalidateNode |
                        SPropertyTemplate::kA7InvalidateGeometry;
    record.m_nParentCurvePreset = 1;
}

std::vector<int> CBlankNode::ClassPropertyOrder()
{
    return {0};
}

// ---- Placement ----

void CBlankNode::ComputeSpine()
{
    SetState(NS_VALID_POSITION, false);
    ComputeStartFrameOnParent();
    // Cleared a second time because computing the start frame may set the state. Its result is
    // ignored for the same reason: even a successful start frame must not count.
    SetState(NS_VALID_POSITION, false);
}

void CBlankNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, true);
}
