/*
 * Sets up and tears down a tree window, answers small queries from its viewport settings, and
 * switches between generator, node and freehand editing. The constructor joins the model, node
 * manipulator, edit helper and display system; the destructor undoes this in an order that
 * matters. Most queries read m_apSettings by its fixed ESetting indices, so they depend on
 * CreateSettings having run. The edit slots share one pattern: return while m_bEditModeGuard is
 * set, read the model's focus, change the manipulator's mode, then refresh ribbon and picture.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "assets/CAssets.h"
#include "assets/CFbxSceneLoaderAPI.h"
#include "assets/CTextureStreamer.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CErrorDialog.h"
#include "gui/treewindow/CResolutionSelector.h"
#include "gui/treewindow/CSeasonSelector.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/CModelRenderer.h"
#include "render/CNodeManipulator.h"
#include "render/CTransformManipulator.h"
#include "render/views/CProjection.h"
#include "scene/helpers/CAnchor.h"
#include "scene/helpers/CEditHelper.h"

#include <algorithm>
#include <cstring>

CTreeWindow::CTreeWindow()
    : m_pManipulator(std::make_unique<CNodeManipulator>()), m_pGizmo(std::make_unique<CTransformManipulator>())
{
    SetName(QStringLiteral("New Arborvane"));
    // Sized before CreateSettings so that each ESetting index is in range. Slots 8 to 13 stay
    // null, and the getters below dereference their entries without a check.
    m_apSettings.assign(VS_COUNT, nullptr);
    m_pManipulator->SetTreeModel(&GetModel());
    GetModel().SetWindModeListener(this);
    CreateSettings();

    // The helper has to exist before the manipulator is given it as gizmo object. The window owns
    // it through a raw pointer until the destructor deletes it.
    m_pEditHelper = new CEditHelper;
    m_pManipulator->SetGizmoObject(m_pEditHelper);
    AttachDisplaySystem();
    AttachTextureStreamer();
    // The defaults reach the views as any later change does.
    Refresh();
}

CTreeWindow::~CTreeWindow()
{
    // The model outlives this part of the window and may still change its wind.
    GetModel().SetWindModeListener(nullptr);
    // An edit still open in the property bar reaches this document before it goes.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->CommitPropertyEdits();
    // Either selector may still be null, which delete accepts.
    delete m_pResolutionSelector;
    delete m_pSeasonSelector;
    // The display system is detached while the edit helper and the anchors are still alive;
    // deleting them first would leave it to detach from freed objects.
    DetachDisplaySystem();
    delete m_pEditHelper;
    m_pEditHelper = nullptr;
    // The window made its anchors and nothing else holds them.
    for (CAnchor* pAnchor : m_apSceneAnchors)
        delete pAnchor;
    m_apSceneAnchors.clear();
    m_pManipulator.reset();
}

void CTreeWindow::AttachTextureStreamer()
{
    // A headless run draws nothing and waits for every texture anyway.
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || pApp->IsHeadless() || GetModel().GetAssets() == nullptr)
        return;
    auto pStreamer = std::make_unique<CTextureStreamer>();
    // Connected before the move below empties pStreamer. The object itself stays at the same
    // address, so the connection holds after the asset library takes ownership.
    connect(pStreamer.get(), &CTextureStreamer::TexturesFinishedStreaming, this,
            &CTreeWindow::SlotTexturesFinishedStreaming);
    GetModel().GetAssets()->SetTextureStreamer(std::move(pStreamer));
}

SGUID CTreeWindow::GetClassId() const
{
    static constexpr std::uint64_t kauWords[2] = {0x4bb1a274c6a2b3bfull, 0x29262db216f07182ull};
    static_assert(sizeof(SGUID) == sizeof(kauWords), "a class identifier is 16 bytes");
    SGUID guid;
    // Copies the raw bytes, so the identifier's byte order follows the machine's. The assertion
    // above stops the build if SGUID ever changes size.
    std::memcpy(&guid, kauWords, sizeof(guid));
    return guid;
}

QString CTreeWindow::GetTypeKey() const
{
    return QStringLiteral("Tree Window");
}

QString CTreeWindow::GetHelpFile() const
{
    return QStringLiteral("Scene_Graph_Renderer_User_Manual.chm");
}

void CTreeWindow::RequestRedraw()
{
    // The qualified call reaches the base version; an unqualified one would call this override
    // again without end.
    ZelDisplaySystem::RequestRedraw();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CTreeWindow::OnObjectRemoved(ZelBase* pObject)
{
    // The document hears of every removal, even a null one; the window's own clean-up needs a real
    // object.
    CTreeDocument::OnObjectRemoved(pObject);
    if (pObject == nullptr)
        return;
    ForgetDisplayObject(pObject);
    if (pObject == GetModel().GetEditedNode())
    {
        // The removed node may be in the middle of a drag, so the drag state is dropped before the
        // model's edited node is cleared.
        m_bSkipUntilRelease = true;
        m_pManipulator->ResetDragState();
        GetModel().SetEditedNode(nullptr);
    }
}

// ---- Size, colours and small queries ----

void CTreeWindow::GetSize(int& nWidth, int& nHeight, bool bFit)
{
    nWidth = int(m_uWidth);
    nHeight = int(m_uHeight);
    if (!bFit || !m_apSettings[VS_SAFE_FRAME_SHOW]->GetBool())
        return;
    const int nFrameWidth = m_apSettings[VS_SAFE_FRAME_WIDTH]->GetInt();
    const int nFrameHeight = m_apSettings[VS_SAFE_FRAME_HEIGHT]->GetInt();
    // The height follows from the width alone: 1000 pixels wide with a 2:1 frame gives 500, while
    // a 1:2 frame gives 2000, which may exceed the window. A zero or negative frame side keeps the
    // full height and avoids dividing by zero.
    if (nFrameHeight > 0 && nFrameWidth > 0)
        nHeight = int(float(nWidth) / (float(nFrameWidth) / float(nFrameHeight)));
}

void CTreeWindow::GetClearColor(float afColor[4]) const
{
    const quint32 uColor = m_apSettings[VS_BACKGROUND_COLOR]->GetValue().GetWord();
    // Red sits in the lowest byte: 0xFF804000 gives 0, 64/255, 128/255 and 1.
    for (int i = 0; i < 4; ++i)
        afColor[i] = float((uColor >> (8 * i)) & 0xFFu) / 255.0f;
}

int CTreeWindow::GetTransparencyMode()
{
    return m_apSettings[VS_TRANSPARENCY]->GetInt();
}

void CTreeWindow::ResetBackgroundStyle()
{
    m_apSettings[VS_BACKGROUND_STYLE]->SetInt(0);
}

int CTreeWindow::GetActiveTool() const
{
    // Outside the edit modes the manipulator's own tool is not reported; callers get 6 instead.
    return m_pManipulator->GetMode() > 0 ? m_pManipulator->GetTool() : 6;
}

int CTreeWindow::GetManipulatorMode() const
{
    return m_pManipulator->GetMode();
}

void CTreeWindow::SetPickRay(const SVector3& vecStart, const SVector3& vecEnd)
{
    m_vecPickStart = vecStart;
    m_vecPickEnd = vecEnd;
}

SVector3 CTreeWindow::ComputePlacementPoint(const SVector3& vecStart, const SVector3& vecEnd) const
{
    // Equal points give no direction, and the projection below would divide by zero.
    if (vecStart == vecEnd)
        return SVector3(0.0f, 0.0f, 0.0f);
    SBox box;
    GetModel().GetBoundingBox(box);
    const SVector3 vecCentre = box.IsValid() ? (box.m_vecMin + box.m_vecMax) * 0.5f : SVector3(0.0f, 0.0f, 0.0f);
    // The point of the given ray nearest the tree's centre.
    const SVector3 vecDirection = vecEnd - vecStart;
    // The factor is not clamped to 0..1, so the point may lie before the start or past the end.
    // From (0,-10,5) to (0,10,5) with the centre at (0,0,8) it is 200/400 = 0.5, giving (0,0,5).
    const SVector3 vecNearest =
        vecStart + vecDirection * ((vecCentre - vecStart).Dot(vecDirection) / vecDirection.Dot(vecDirection));
    // A point below the ground moves along the line to z = 0: from z 10 to z -10 the factor is
    // 10/20 = 0.5. A level ray never meets the ground, so its point stays below.
    if (vecNearest.z < 0.0f && vecEnd.z != vecStart.z)
        return vecStart + vecDirection * (-vecStart.z / (vecEnd.z - vecStart.z));
    return vecNearest;
}

void CTreeWindow::ApplySceneUnitScale(float fFactor, const QString& strUndoLabel)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(this, strUndoLabel, false);
    ZelProperty* pScale = m_apSettings[VS_3D_ICON_SCALE];
    pScale->SetReal(pScale->GetReal() * double(fFactor));
    ScaleProjections(fFactor);
}

bool CTreeWindow::IsOverlayShown()
{
    ZelProperty* pShow = m_apSettings[VS_SHOW_OVERLAY];
    pShow->Update();
    return pShow->GetBool();
}

bool CTreeWindow::IsManipulatorActive()
{
    // Asking during a drag also changes state: target, start and current fade jump to full, and
    // the end time of -1 replaces any ramp under way.
    if (m_pManipulator->IsDragging())
        m_afFade = {1.0f, 1.0f, 1.0f, -1.0f};
    if (m_pManipulator->IsDragging())
        return true;
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bSpace = pApp != nullptr && pApp->IsSpaceDown();
    // Holding space makes a hovered handle count as inactive, but does not interrupt a drag, which
    // returned above.
    return m_pManipulator->GetHoveredHandle() != nullptr && !bSpace;
}

bool CTreeWindow::EndInteraction()
{
    // Both drags are ended, but the result tells only about the node manipulator's.
    EndGizmoDrag();
    return m_pManipulator->EndDrag();
}

void CTreeWindow::RemoveAllControlPoints()
{
    GetModel().RemoveControlPoints(nullptr, true);
}

void CTreeWindow::ImportCamera(const QString& strPath)
{
    AddCameraFromFbxFile(QString(strPath));
}

float CTreeWindow::GetNormalsLength()
{
    // With a far distance of 4000 and a scale of 2 the normals are 4000 * 0.00025 * 2 = 2 units
    // long.
    return GetAutomaticFarDistance() * 0.00025f * m_apSettings[VS_NORMALS_SCALE]->GetFloat();
}

// ---- Edit-mode slots ----

// The ribbon's checked states emit clicks too: the guard keeps them from switching modes again.
void CTreeWindow::SlotGeneratorEdit()
{
    if (m_bEditModeGuard)
        return;
    // A click on the checked button unchecks it: the ribbon shows the mode again.
    if (m_pManipulator->GetMode() == CNodeManipulator::knModeNone)
    {
        UpdateToolbar();
        return;
    }
    CTreeModel& model = GetModel();
    // Edited node and focus generator are read before LeaveEditMode, so they are the ones from
    // before the switch. The edited node is set again only when there was a focus generator.
    CNode* pEdited = model.GetEditedNode();
    CGenerator* pFocus = model.GetFocusGenerator();
    m_pManipulator->LeaveEditMode();
    if (pFocus != nullptr)
    {
        pFocus->SetSelected(true);
        model.SetEditedNode(pEdited);
    }
    m_display.UpdateManipulator();
    UpdateToolbar();
    RequestRedraw();
}

void CTreeWindow::SlotNodeEdit()
{
    if (m_bEditModeGuard)
        return;
    if (m_pManipulator->GetMode() != CNodeManipulator::knModeNode)
    {
        CTreeModel& model = GetModel();
        CNode* pFocus = model.GetFocusNode();
        m_pManipulator->EnterNodeEditMode(false);
        if (pFocus != nullptr)
            pFocus->SetSelected(true);
        // Without a focus node this passes null, so no earlier node stays edited.
        model.SetEditedNode(pFocus);
    }
    // Runs even when node editing was already on, so that a click on the checked button gets its
    // check mark back.
    m_display.UpdateManipulator();
    UpdateToolbar();
    RequestRedraw();
}

void CTreeWindow::SlotFreehandEdit()
{
    if (m_bEditModeGuard)
        return;
    if (m_pManipulator->GetMode() != CNodeManipulator::knModeFreehand)
    {
        CTreeModel& model = GetModel();
        CNode* pFocus = model.GetFocusNode();
        if (pFocus != nullptr)
            pFocus->SetSelected(true);
        // Here the edited node is set before the mode is entered, the reverse of SlotNodeEdit.
        model.SetEditedNode(pFocus);
        m_pManipulator->EnterFreehandMode();
    }
    UpdateToolbar();
    RequestRedraw();
}

void CTreeWindow::ToggleNodeEditMode()
{
    // Steps from no mode to node, then freehand, then back through SlotGeneratorEdit. Going
    // through the slots keeps their guard and refreshes in force.
    switch (m_pManipulator->GetMode())
    {
    case CNodeManipulator::knModeNone:
        SlotNodeEdit();
        break;
    case CNodeManipulator::knModeNode:
        SlotFreehandEdit();
        break;
    default:
        SlotGeneratorEdit();
        break;
    }
}
