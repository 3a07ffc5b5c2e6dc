/*
 * Drives the edit mode, the freehand tool and the drag state of one view, and answers the panel's
 * questions about the node being edited. Nothing about that node is cached here: each method asks
 * the tree model again, so a missing model or node gives a neutral answer or no action. A mode
 * change sets the mode first, then sends the selection notice, repairs the node's selection,
 * attaches the handles and asks for a panel rebuild. Vertex edits go through a record chosen by
 * skin and level of detail, which the vertex gizmo takes as its target. Handles are held by value,
 * so hover pointers into the node handle list must be dropped before that list is cleared.
 */
#include "render/CNodeManipulator.h"

#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SNodeVertexEdits.h"
#include "scene/helpers/CEditHelper.h"

#include <QVariant>

#include <algorithm>

namespace
{
// Shared by every manipulator of the process, as the bend panel shows one check box for all.
bool s_bRotateGizmo = false;

// Pairs a handle's identity bit with the text that becomes its name, which the status line shows
// while the pointer hovers over it.
struct SBuiltInHandle
{
    int m_nBit;
    const char* m_pHelp;
};

// The order matters: InitBuiltInHandles copies these entries by index and then adjusts index 6 as
// the twist handle and index 7 as the move/rotate handle. There must be at least as many entries
// as m_aBuiltIn has elements, 8, since the copy loop is bounded by that array and not by this
// table.
constexpr SBuiltInHandle kaBuiltIn[] = {
    {CNodeManipulator::knBitBend, "Drag to bend, Space+Drag to stretch"},
    {CNodeManipulator::knBitBendX, "Bend around X (Q toggles coord space)"},
    {CNodeManipulator::knBitBendY, "Bend around Y (Q toggles coord space)"},
    {CNodeManipulator::knBitBendZ, "Bend around Z (Q toggles coord space)"},
    {CNodeManipulator::knBitSlide, "Slide brush"},
    {CNodeManipulator::knBitBrush, "Drag = brush size, Space+Drag = curvature"},
    {CNodeManipulator::knBitTwist, "Drag to twist"},
    {CNodeManipulator::knBitMoveRotate, "Drag to move/rotate"},
};

// Copied by index into m_aPaintHandles under the same rule; entries 0 and 1, size and falloff, are
// the ones that also get a direction.
constexpr SBuiltInHandle kaPaintHandles[] = {
    {CNodeManipulator::knBitPaintSize, "Drag to change size"},
    {CNodeManipulator::knBitPaintFalloff, "Drag to change falloff"},
    {CNodeManipulator::knBitPaintStrength, "Drag to change strength"},
};

// Like the two helpers below, this does nothing when there is no application object, so callers
// need no check of their own.
void RequestRedraw()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void RequestPropertyBarRebuild()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
}

void NotifySelectionChanged()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
}
} // namespace

// The handles are filled before the settings are read. The screen records start at 11 entries, one
// for each of the 8 built-in and 3 paint handles.
CNodeManipulator::CNodeManipulator()
{
    InitBuiltInHandles();
    m_aStrokePoints.reserve(1000);
    m_aScreenRecords.resize(m_aBuiltIn.size() + m_aPaintHandles.size());

    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        const QVariant hidden = pApp->GetStoredSetting(QString::fromLatin1(kszHandlesHiddenKey));
        // A setting that was never stored comes back invalid and leaves the current value alone,
        // so the member keeps its default of 0.
        if (hidden.isValid())
            m_nNodeHandlesHidden = hidden.toInt();
        const QVariant rotate = pApp->GetStoredSetting(QString::fromLatin1(kszRotateGizmoKey));
        if (rotate.isValid())
            s_bRotateGizmo = rotate.toBool();
    }
}

// The hidden option belongs to one manipulator but goes to a common key, so the last manipulator
// destroyed decides what is stored. The rotate option is the same for all of them.
CNodeManipulator::~CNodeManipulator()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->SetStoredSetting(QString::fromLatin1(kszHandlesHiddenKey), m_nNodeHandlesHidden);
        pApp->SetStoredSetting(QString::fromLatin1(kszRotateGizmoKey), s_bRotateGizmo);
    }
}

void CNodeManipulator::InitBuiltInHandles()
{
    // Resets the whole handle before filling it, so special shapes and scales have to be set after
    // both loops or they would be lost.
    const auto init = [](SManipulatorHandle& handle, const SBuiltInHandle& record) {
        handle = SManipulatorHandle();
        handle.m_nKind = SManipulatorHandle::knKindNode;
        handle.m_nBuiltInBit = record.m_nBit;
        handle.m_strName = QString::fromLatin1(record.m_pHelp);
    };
    for (size_t i = 0; i < m_aBuiltIn.size(); ++i)
        init(m_aBuiltIn[i], kaBuiltIn[i]);
    for (size_t i = 0; i < m_aPaintHandles.size(); ++i)
        init(m_aPaintHandles[i], kaPaintHandles[i]);

    // The twist arc spans a quarter turn around its centre, between radii of 40 and 55 pixels.
    SManipulatorHandle& twist = m_aBuiltIn[6];
    twist.m_nArcSegments = 24;
    twist.m_afArcAngles[0] = -0.3926991f;
    twist.m_afArcAngles[1] = 0.3926991f;
    twist.m_afArcRadii[0] = 40.0f;
    twist.m_afArcRadii[1] = 55.0f;
    m_aBuiltIn[7].m_fDragScale = 2.5f;
    m_aPaintHandles[0].m_bHasDirection = true;
    m_aPaintHandles[1].m_bHasDirection = true;
}

// Compares for equality and does not test a mask: 2 finds the bend X handle, while 6, which is 2
// and 4 together, finds nothing. The pointer refers to this object's own arrays and must not
// outlive the manipulator.
const SManipulatorHandle* CNodeManipulator::GetBuiltInHandle(int nBit) const
{
    for (const SManipulatorHandle& handle : m_aBuiltIn)
        if (handle.m_nBuiltInBit == nBit)
            return &handle;
    for (const SManipulatorHandle& handle : m_aPaintHandles)
        if (handle.m_nBuiltInBit == nBit)
            return &handle;
    return nullptr;
}

bool CNodeManipulator::IsRotateGizmoOn()
{
    return s_bRotateGizmo;
}

void CNodeManipulator::SetRotateGizmoOn(bool bOn)
{
    s_bRotateGizmo = bOn;
}

// ---- Modes ----

void CNodeManipulator::EnterNodeEditMode(bool bKeepSelection)
{
    if (m_nMode != knModeNode)
    {
        m_bHandlesDirty = true;
        m_nMode = knModeNode;
        if (!bKeepSelection)
        {
            // The node edited when the mode changes: the notice may clear an unselected one.
            CNode* pNode = GetEditedNode();
            NotifySelectionChanged();
            // A non-null node also proves that m_pModel is set, because GetEditedNode returns null
            // without a model. The node is restored before Attach.
            if (pNode != nullptr)
            {
                m_pModel->SetEditedNode(pNode);
                pNode->SetSelected(true);
            }
        }
        Attach();
        RequestPropertyBarRebuild();
    }
    RequestRedraw();
}

// Works like the node mode without the option to keep the selection, and also aims the vertex
// gizmo when the vertex-edit tool is already chosen.
void CNodeManipulator::EnterFreehandMode()
{
    if (m_nMode != knModeFreehand)
    {
        m_nMode = knModeFreehand;
        // The node edited when the mode changes: the notice may clear an unselected one.
        CNode* pNode = GetEditedNode();
        NotifySelectionChanged();
        if (pNode != nullptr)
        {
            m_pModel->SetEditedNode(pNode);
            pNode->SetSelected(true);
            Attach();
            if (m_nTool == knToolVertexEdit && m_pVertexGizmo != nullptr)
            {
                if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
                {
                    // The gizmo gets its target first, then the record places the gizmo's pivot
                    // from its selected vertices.
                    m_pVertexGizmo->SetTarget(pEdits);
                    pEdits->SetPivotFromSelection(m_pVertexGizmo);
                }
            }
        }
        else
        {
            Attach();
        }
        RequestPropertyBarRebuild();
    }
    RequestRedraw();
}

// Moves the selection from the node up to its generator. Here the edited node is read after the
// notice, so a node the notice has cleared is neither touched nor brought back.
void CNodeManipulator::LeaveEditMode()
{
    if (m_nMode != knModeNone)
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RemoveControlPointHelpers();
        m_nMode = knModeNone;
        NotifySelectionChanged();
        if (CNode* pNode = GetEditedNode())
        {
            pNode->SetSelected(false);
            if (CGenerator* pGenerator = pNode->GetGenerator())
                pGenerator->SetSelected(true);
        }
        Attach();
        RequestPropertyBarRebuild();
    }
    RequestRedraw();
}

// Letting go of the target also makes the next UpdateGizmoTarget in the vertex-edit tool see a
// change and place the pivot again.
void CNodeManipulator::SetTool(int nTool)
{
    m_nTool = nTool;
    if (m_pVertexGizmo != nullptr)
        m_pVertexGizmo->SetTarget(nullptr);
}

// ---- Drag state ----

void CNodeManipulator::ResetDragState()
{
    m_bDragging = false;
    // The hovered handle may lie in the list cleared below, so the pointer has to go as well.
    m_pHoveredHandle = nullptr;
    m_uDragToken = 0;
    m_bPaintStrokeActive = false;
    m_nodeHandles.m_aHandles.clear();
    // Cuts the records back to those of the 11 fixed handles, dropping any that were added after
    // them.
    m_aScreenRecords.resize(m_aBuiltIn.size() + m_aPaintHandles.size());
}

bool CNodeManipulator::EndDrag()
{
    const bool bWasDragging = m_bDragging;
    m_bDragging = false;
    // 255 is the sum of the bits 1 to 128, so all eight handles of m_aBuiltIn are visible again;
    // the paint bits start at 256 and lie outside this mask.
    m_nVisibleGizmoMask = 255;
    m_pHoveredHandle = nullptr;
    // The model refreshes its focus only after a real drag, and only when the first node handle
    // belongs to a node.
    if (bWasDragging && !m_nodeHandles.m_aHandles.empty() && m_pModel != nullptr && m_nodeHandles.m_aHandles.front().m_pNode != nullptr)
        m_pModel->RefreshEditedNodeFocus();
    return bWasDragging;
}

// Uses the first node handle's position; without handles vecPoint is left unchanged.
bool CNodeManipulator::GetFocusPoint(SVector3& vecPoint) const
{
    if (m_nodeHandles.m_aHandles.empty())
        return false;
    vecPoint = m_nodeHandles.m_aHandles.front().m_vecPosition;
    return true;
}

CNode* CNodeManipulator::GetEditedNode() const
{
    return m_pModel != nullptr ? m_pModel->GetEditedNode() : nullptr;
}

bool CNodeManipulator::IsFreehandBrushActive() const
{
    return m_nMode == knModeFreehand && (m_nTool == knToolBend || m_nTool == knToolPaint) && GetEditedNode() != nullptr;
}

// ---- Small operations ----

void CNodeManipulator::ToggleOption()
{
    // Any non-zero stored value counts as hidden, so a 2 read from the settings also becomes 0
    // here.
    m_nNodeHandlesHidden = m_nNodeHandlesHidden == 0 ? 1 : 0;
}

void CNodeManipulator::AdjustBrushValue(float fSteps)
{
    // One step is a hundredth of the range: 0.25 with 10 steps gives 0.35, while 80 steps would
    // give 1.05 and stop at 1.
    m_fBendBrushSize = std::clamp(m_fBendBrushSize + fSteps * 0.01f, 0.0f, 1.0f);
}

// A result of 0 is ambiguous, being both the adjust action and the answer for a layer outside 0 to
// 2.
int CNodeManipulator::GetPaintValue(int nLayer) const
{
    return nLayer >= 0 && nLayer < int(m_anPaintAction.size()) ? m_anPaintAction[size_t(nLayer)] : 0;
}

void CNodeManipulator::SetViewSize(int nWidth, int nHeight)
{
    m_nViewWidth = nWidth;
    m_nViewHeight = nHeight;
}

// ---- Status and panel texts ----

QString CNodeManipulator::GetStatusText(bool& bFlag) const
{
    bFlag = false;
    if (!m_bDragging)
        return m_pHoveredHandle != nullptr ? m_pHoveredHandle->m_strName : QString();
    if (m_pHoveredHandle != nullptr && m_pHoveredHandle->m_nBuiltInBit == 0 && m_bStatusValueSet)
        return QString::asprintf("%s: %4.2f", qPrintable(m_strStatusLabel), double(m_fStatusValue));
    return QString();
}

QString CNodeManipulator::GetBendStatusText() const
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr || !pNode->SupportsBends())
        return QStringLiteral("- None -");
    const int nCount = pNode->GetBendCount();
    if (nCount == 0)
        return QStringLiteral("No bends");
    return QString::asprintf("Bend: %d of %d", pNode->GetCurrentBendIndex(), nCount);
}

void CNodeManipulator::StepCurrentBend(int nStep)
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr)
        return;
    // Both ends are included: with 3 bends the index runs from 0 to 3, and a step past either end
    // stays there.
    pNode->SetCurrentBendIndex(std::clamp(pNode->GetCurrentBendIndex() + nStep, 0, pNode->GetBendCount()));
    m_bHandlesDirty = true;
    RequestRedraw();
}

void CNodeManipulator::ClearBends()
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr)
        return;
    m_bHandlesDirty = true;
    pNode->ClearFreehandBends();
    RequestRedraw();
}

int CNodeManipulator::GetSkinCount() const
{
    CNode* pNode = GetEditedNode();
    return pNode != nullptr ? pNode->GetSkinCount() : 0;
}

QString CNodeManipulator::GetSkinName(int nIndex) const
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr)
        return QString();
    // With 2 skins the valid indexes are 0 and 1, so 2 gives "Error"; without an edited node the
    // name is empty instead.
    if (nIndex < 0 || nIndex >= pNode->GetSkinCount())
        return QStringLiteral("Error");
    return pNode->GetGeometryPartName(nIndex);
}

QString CNodeManipulator::GetVertexColorHint() const
{
    if (m_pModel != nullptr && !m_pModel->IsComputingVertexColors())
        return QStringLiteral("Enable vertex colors on the 'Tree' generator");
    return QString();
}

SNodeVertexEdits* CNodeManipulator::GetEditedVertexRecord() const
{
    CNode* pNode = GetEditedNode();
    // The true argument asks for the record to be made if it does not exist, so even the plain
    // getters below can create one. The result can still be null, and callers must check it.
    return pNode != nullptr ? pNode->GetVertexEdits(m_nSkinIndex, m_nLodIndex, true) : nullptr;
}

int CNodeManipulator::GetFalloffStyle()
{
    const SNodeVertexEdits* pEdits = GetEditedVertexRecord();
    return pEdits != nullptr ? pEdits->m_eFalloff : 1;
}

float CNodeManipulator::GetFalloffDistance()
{
    const SNodeVertexEdits* pEdits = GetEditedVertexRecord();
    return pEdits != nullptr ? pEdits->m_fFalloffDistance : 1.0f;
}

QString CNodeManipulator::GetSelectionSummary()
{
    const SNodeVertexEdits* pEdits = GetEditedVertexRecord();
    return pEdits != nullptr ? pEdits->m_strSelectionTitle : QStringLiteral("None");
}

QString CNodeManipulator::GetInspectorText()
{
    const SNodeVertexEdits* pEdits = GetEditedVertexRecord();
    return pEdits != nullptr ? pEdits->m_strSelectionDetails : QString();
}

bool CNodeManipulator::GetSoftSelection()
{
    // The tool is tested first so that no record is looked up or created outside the vertex-edit
    // tool; the two getters below do the same.
    const SNodeVertexEdits* pEdits = m_nTool == knToolVertexEdit ? GetEditedVertexRecord() : nullptr;
    return pEdits != nullptr && pEdits->m_bSoftSelection;
}

bool CNodeManipulator::GetIgnoreBackfaces()
{
    const SNodeVertexEdits* pEdits = m_nTool == knToolVertexEdit ? GetEditedVertexRecord() : nullptr;
    return pEdits != nullptr && pEdits->m_bIgnoreBackfaces;
}

bool CNodeManipulator::GetFlow()
{
    const SNodeVertexEdits* pEdits = m_nTool == knToolVertexEdit ? GetEditedVertexRecord() : nullptr;
    return pEdits != nullptr && pEdits->m_bFlow;
}

// Can be called with any display object, or null: whatever is not a CNode releases the gizmo.
void CNodeManipulator::UpdateGizmoTarget(ZelDisplayObject* pObject)
{
    auto* pNode = dynamic_cast<CNode*>(pObject);
    if (m_pVertexGizmo == nullptr)
        return;
    // A node without freehand data has no vertex edits to aim at.
    SNodeVertexEdits* pEdits =
        pNode != nullptr && m_nTool == knToolVertexEdit ? pNode->GetVertexEdits(m_nSkinIndex, m_nLodIndex, true) : nullptr;
    if (pEdits == nullptr)
    {
        m_pVertexGizmo->SetTarget(nullptr);
        return;
    }
    // Only a changed target resets the pivot; doing it on every call would move the gizmo back to
    // the selection each time. The cast makes both pointers the same interface type for the
    // comparison.
    if (static_cast<IVertexEditTarget*>(pEdits) != m_pVertexGizmo->GetTarget())
    {
        m_pVertexGizmo->SetTarget(pEdits);
        pEdits->SetPivotFromSelection(m_pVertexGizmo);
    }
}

// Freehand data has to exist before the table is set up, so it is created first for a node that
// has none.
void CNodeManipulator::EnsureVertexEditData()
{
    CNode* pNode = GetEditedNode();
    if (m_nTool != knToolVertexEdit || pNode == nullptr)
        return;
    if (pNode->GetFreehandData() == nullptr)
        pNode->CreateFreehandData();
    // One vertex-edit slot per skin and level of detail, so that records can be made on demand.
    pNode->EnsureVertexEditTable();
}

// ---- Picks ----

QString CNodeManipulator::GetPickPrompt(int nKind)
{
    if (nKind != 1)
        return QString();
    if (m_nPickMode == knPickSpine)
        return QStringLiteral("Pick a branch node to assign wind values");
    if (m_nPickMode == knPickVertices)
        return QStringLiteral("Pick a branch node to reveal associated vertices");
    return QString();
}

// The picked node is the source of the rigging or selection, while the record changed is that of
// the edited node. The undo step is added before the edit, and the edit still runs without an
// application object. The pick mode is left as it is.
void CNodeManipulator::OnNodePicked(CNode* pPicked)
{
    if (pPicked == nullptr)
        return;
    CNode* pNode = GetEditedNode();
    SNodeVertexEdits* pEdits = GetEditedVertexRecord();
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pNode != nullptr && pEdits != nullptr)
    {
        if (m_nPickMode == knPickSpine)
        {
            if (pApp != nullptr)
                pApp->AddUndo(pPicked, QStringLiteral("Spine assignment"), false);
            pEdits->TransferRigging(pPicked);
            pNode->Invalidate();
        }
        else if (m_nPickMode == knPickVertices)
        {
            if (pApp != nullptr)
                pApp->AddUndo(pPicked, QStringLiteral("Vertex selection"), false);
            // Soft selection is switched off before the vertices of the picked node are selected.
            pEdits->SetSoftSelection(false);
            pEdits->SelectForSpine(pPicked);
            RequestPropertyBarRebuild();
        }
    }
    RequestRedraw();
}

bool CNodeManipulator::IsEngaged() const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application object Space counts as not held.
    return m_pHoveredHandle != nullptr && !m_bDragging && (pApp == nullptr || !pApp->IsSpaceDown());
}
