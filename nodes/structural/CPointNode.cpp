/*
 * Gives simple point-like nodes their reaction to edited settings and the frame their children
 * attach to. The derived types fill the start position and frames in ComputeSpine and decide
 * NS_VALID_POSITION; GetAttachmentFrame then only copies those members out.
 */
#include "nodes/structural/CPointNode.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "nodes/SPropertyTemplate.h"

#include <array>

CPointNode::~CPointNode() = default;

void CPointNode::Update()
{
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    if (!TestState(NS_OWN_PROPERTIES))
        return;

    bool bRefreshSheet = false;
    for (const SPropertyTemplate& record : GetPropertyTemplates())
    {
        const ZelProperty* pProperty = FindProperty(record.m_strKey);
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        // The node flag wins over the geometry flag, so a record that carries both causes the
        // wider Invalidate alone.
        if (record.HasA(SPropertyTemplate::kA6InvalidateNode))
            Invalidate();
        else if (record.HasA(SPropertyTemplate::kA7InvalidateGeometry))
            InvalidateGeometry();
        // Collected over the loop so that several edits lead to one refresh request, made only for
        // a selected node.
        bRefreshSheet = bRefreshSheet || record.HasC(SPropertyTemplate::kC0ReloadAll);
    }
    // The same attribute asks for a fresh property bar after a per-node edit.
    if (bRefreshSheet && IsSelected())
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(true, false);
    }
}

bool CPointNode::GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/,
                                    SVector3& vecPosition, SMatrix3x3& matFrame, SMatrix3x3& matParentFrame,
                                    float& fAttachValue, float& fAttachRadius, void* /*pDetails*/,
                                    std::uint32_t /*uiSeedId*/, CGenerator* /*pGenerator*/, bool /*bFlag*/)
{
    // On false the output arguments are left untouched, so a caller must check the result before
    // it uses them.
    if (!TestState(NS_VALID_POSITION))
        return false;
    // The requested position and angle play no part: a point gives the same place and frame to
    // every child.
    vecPosition = m_vecStartPosition;
    matFrame = m_matStartFrame;
    matParentFrame = m_matParentFrame;
    fAttachValue = 0.0f;
    // -1 until the node's own start frame set it.
    fAttachRadius = m_fAttachRadius;
    return true;
}

bool CPointNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* /*pGeneratorProperties*/,
                                   bool /*bHandDrawn*/, bool /*bDisplayFlag*/) const
{
    return pProperty == nullptr || !pProperty->GetName().contains(QLatin1String("Forces:"));
}

bool CPointNode::ComputeStartFrameOnParent()
{
    // Room for the attachment details a parent may write back.
    std::array<std::uint8_t, 256> auDetails{};
    // The buffer ends with this call; what remains is the returned success and whatever the start
    // frame wrote into the node.
    return ComputeStartFrame(auDetails.data(), nullptr, 0.0f);
}
