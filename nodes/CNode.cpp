#include "nodes/CNode.h"

#include "framework/RandomTable.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeFreehandData.h"

#include <cstdio>

namespace
{
// One cursor for the whole process: every node construction advances it once, so the buckets of
// the nodes of a run follow the shared table. Nodes are constructed on one thread at a time.
std::uint32_t g_uiRandomBucketCursor = 0;
} // namespace

CNode::CNode()
{
    m_anCommonEditIndex.fill(-1);
    SeedRandomIndex(m_nRandomCursor, 0);
    SeedRandomIndex(m_nForceRandomCursor, 0);
    m_nRandomBucket = std::int32_t(DrawRandom(g_uiRandomBucketCursor) * 1024.0f);
}

CNode::~CNode()
{
    // Messages about this node must not outlive it: the merge compares by address.
    if (m_pGenerator != nullptr)
        PostGenerationMessage(*m_pGenerator->GetMessageQueue(), -1, this);
    if (m_pGenerator != nullptr && m_pGenerator->GetModel() != nullptr)
        m_pGenerator->GetModel()->OnNodeDeleted(this);
    m_pHandDrawn.reset();
    m_pFreehand.reset();
    m_apCommonEditProperties.reset();
    m_setGeneratedBy.clear();
    m_vecEdits.clear();
    m_rayCast.Release();
    m_vecForceParameters.clear();
    // The parameter array is a member of the node type, already gone.
    m_pParameters = nullptr;
}

QString CNode::GetName() const
{
    if (m_pGenerator == nullptr)
        return GetTypeKey();
    return m_pGenerator->GetName() + QStringLiteral("_node_") + FormatPointText(m_vecStartPosition);
}

bool CNode::IsGeneratorActionProperty(const ZelProperty* /*pProperty*/) const { return false; }

void CNode::OnGeneratorPropertyAction(ZelProperty* /*pProperty*/, CGenerator* /*pGenerator*/) {}

bool CNode::IsActionProperty(ZelProperty* pProperty)
{
    if (!m_apCommonEditProperties)
        return false;
    constexpr int knClearNodeEdits = 4;
    return pProperty != nullptr && pProperty == (*m_apCommonEditProperties)[knClearNodeEdits];
}

void CNode::SetHidden(bool bHidden)
{
    ZelDisplayObject::SetHidden(bHidden);
    Invalidate();
    if (m_pGenerator != nullptr)
    {
        m_pGenerator->SetRenderBuffersDirty();
        m_pGenerator->SetVisibilityChanged();
    }
    // A stitch is built from its parent's mesh, which must follow.
    if (IsStitch())
    {
        if (CNode* pParent = GetParentNode())
            pParent->Invalidate();
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bSerializing = pApp != nullptr && pApp->IsDocumentSerializing();
    if (!IsHidden() && !bSerializing && m_pGenerator != nullptr)
        m_pGenerator->InitNodeSeeds(this, false, true);
}

void CNode::ToggleHidden()
{
    SetHidden(!IsHidden());
}

bool CNode::IsInactive() const
{
    return TestState(NS_REMOVED) || TestState(NS_DELETED) || TestState(NS_CULLED);
}

void CNode::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& /*view*/, bool /*bOverlayPass*/)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> INTERNAL ERROR: Node '%s' rendered directly\n",
                            qPrintable(GetName()));
}

bool CNode::IsNode() const
{
    return true;
}

CNode* CNode::GetParentNode() const
{
    ZelDisplayObject* pParent = GetParent();
    if (pParent == nullptr || !pParent->IsNode())
        return nullptr;
    return static_cast<CNode*>(pParent)->AsNode();
}

std::uint32_t CNode::GetHierarchyKey() const
{
    // Unsigned arithmetic: the sum wraps modulo 2^32 on deep chains with large seed ids.
    std::uint32_t uiSum = 0;
    std::uint32_t uiWeight = 100000;
    for (const CNode* pNode = this; pNode != nullptr; pNode = pNode->GetParentNode())
    {
        uiSum += uiWeight * (pNode->m_uiSeedId + 1u);
        uiWeight /= 3u;
        if (uiWeight == 0)
            uiWeight = 1;
    }
    return uiSum;
}

ZelDisplayObject* FindDisplayObjectByGuid(ZelDisplayObject* pObject, const SGUID& guid)
{
    if (pObject == nullptr)
        return nullptr;
    if (pObject->GetGUID() == guid)
        return pObject;
    for (ZelDisplayObject* pChild : pObject->GetChildList())
    {
        if (ZelDisplayObject* pFound = FindDisplayObjectByGuid(pChild, guid))
            return pFound;
    }
    return nullptr;
}

QString FormatPointText(const SVector3& vecPoint)
{
    char szText[128];
    std::snprintf(szText, sizeof(szText), "(X:%g, Y:%g, Z:%g)", double(vecPoint.x), double(vecPoint.y),
                  double(vecPoint.z));
    return QString::fromLatin1(szText);
}
