/*
 * Turns key presses into viewport actions and keeps the gizmo's hover state in step with keyboard
 * and focus changes. A press goes to one of four tables, for Shift, Ctrl, Alt or no modifier, and
 * from there to the model, the manipulator, the display or one of the window's slots. In these
 * tables a break leads to a closing redraw request, while a return skips it. Key release and focus
 * gain both repeat the hover test, as the pointer or the gizmo may have changed without a mouse
 * move.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/treewindow/CSeasonSelector.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeTypes.h"
#include "nodes/branchmesh/CBranchMeshNode.h"
#include "render/CNodeManipulator.h"
#include "render/CTransformManipulator.h"
#include "render/views/CProjection.h"
#include "scene/wind/CFan.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QPoint>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>

namespace
{
// The tree generator's subdivision level moves by one step within its range.
void StepSubdivisionLevel(CTreeModel& model, int nStep)
{
    CGenerator* pTree = model.GetTreeGenerator();
    ZelProperty* pLevel = pTree != nullptr ? pTree->FindProperty(QStringLiteral("Subdivision:Level")) : nullptr;
    // Only the lower end is held here: level 0 with a step of -1 gives max(0, -1) = 0, while a
    // step up is passed to SetInt without a limit. A model without a tree generator, or a
    // generator without this property, is left alone.
    if (pLevel != nullptr)
        pLevel->SetInt(std::max(0, pLevel->GetInt() + nStep));
}

// A branch's vital measures on the console, for checking a node by hand.
void PrintNodeDescription(CNode* pNode)
{
    if (pNode == nullptr || pNode->GetNodeTypeIndex() != NODE_TYPE_BRANCH)
        return;
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "Branch '%s' at %p: %d children, radius %g, length %g\n",
                            qPrintable(pNode->GetName()), static_cast<void*>(pNode), pNode->GetChildCount(),
                            double(pNode->GetRadius()), double(pNode->GetLength()));
}

// The painted layers of a branch mesh as a picture, to look at what a brush really wrote.
void ExportNodePaintLayers(CNode* pNode)
{
    // The cast gives null both for a null node and for one that is not a branch mesh, so those
    // cases end without a message. A mesh that has nothing to export gets the warning below.
    auto* pMesh = dynamic_cast<CBranchMeshNode*>(pNode);
    if (pMesh == nullptr)
        return;
    // The name is fixed, so every export goes to the same path in the temporary folder.
    const QString strPath =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("painting.png"));
    if (pMesh->ExportPaintLayers(strPath))
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "Painted layers written to %s\n", qPrintable(strPath));
    else
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning> The node has no painted layers to write\n");
}
} // namespace

// The event is accepted even for keys without a binding, so Qt does not pass it on to a parent
// widget. Auto-repeat is dropped because many bindings are toggles, which would flicker while a
// key is held.
void CTreeWindow::KeyPressEvent(QKeyEvent* pEvent)
{
    pEvent->accept();
    if (pEvent->isAutoRepeat())
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The application knows the modifiers held now; one table applies, Shift first.
    const bool bShift = pApp != nullptr && pApp->IsShiftDown();
    // Each test excludes the ones before it, so at most one of the three is true: Ctrl+Shift+C is
    // looked up in the Shift table, where C has no entry. Without an application object all three
    // are false and the plain table applies.
    const bool bCtrl = !bShift && pApp != nullptr && pApp->IsCtrlDown();
    const bool bAlt = !bShift && !bCtrl && pApp != nullptr && pApp->IsAltDown();
    CTreeModel& model = GetModel();
    const int nKey = pEvent->key();

    if (bShift)
    {
        switch (nKey)
        {
        case Qt::Key_Space: SlotFreehandEdit(); return;
        // Plus is in the Shift table because on common layouts such as US it is typed with Shift;
        // its counterpart Minus is in the plain table.
        case Qt::Key_Plus: StepSubdivisionLevel(model, 1); break;
        case Qt::Key_Greater:
            // Back to where the document placed the camera.
            if (CProjection* pProjection = m_display.GetActiveProjection(); pProjection != nullptr &&
                                                                          pProjection->HasDocumentView())
                m_display.StoreOrRecallCamera(2);
            break;
        case Qt::Key_F12: ExportNodePaintLayers(model.GetEditedNode()); break;
        case Qt::Key_F: SlotComputeFocusSiblings(); return;
        // Mode 0 becomes 1 and any other mode becomes 0. The mode is read through a static call,
        // so it is not tied to this window's model.
        case Qt::Key_W: model.SetGlobalDisplayMode(CTreeModel::GetGlobalDisplayMode() == 0 ? 1 : 0); break;
        // This is the shifted form of the QuoteLeft key on a US layout and runs the same slot, so
        // holding Shift makes no difference there.
        case Qt::Key_AsciiTilde: SlotToggleHighlighting(); return;
        // Qt normally reports Shift+Tab as Key_Backtab; Key_Tab is listed too, so either code
        // works.
        case Qt::Key_Backtab:
        case Qt::Key_Tab: ToggleNodeEditMode(); return;
        default: break;
        }
        RequestRedraw();
        return;
    }
    if (bCtrl)
    {
        // Qt numbers the digit keys consecutively, so the difference is a zero-based index: Ctrl+1
        // selects mode 0 and Ctrl+9 mode 8.
        if (nKey >= Qt::Key_1 && nKey <= Qt::Key_9)
        {
            SelectRenderMode(nKey - Qt::Key_1);
            return;
        }
        switch (nKey)
        {
        case Qt::Key_Space: SlotFreehandEdit(); return;
        case Qt::Key_C: SlotCopy(); return;
        case Qt::Key_X: SlotCut(); return;
        case Qt::Key_V: SlotPaste(); return;
        case Qt::Key_D: RaiseResolution(); return;
        case Qt::Key_F: SlotEndComputeFocus(); return;
        case Qt::Key_G: SelectWindObject(); break;
        case Qt::Key_F1:
            if (m_pFrame != nullptr)
                m_pFrame->GetRibbon()->setVisible(!m_pFrame->GetRibbon()->isVisible());
            break;
        default: break;
        }
        RequestRedraw();
        return;
    }
    if (bAlt)
    {
        // With Alt, S is the only bound key; all others just cause a redraw.
        if (nKey == Qt::Key_S)
        {
            GetSeasonSelector()->ShowAt(QCursor::pos(), tr("Season"));
            return;
        }
        RequestRedraw();
        return;
    }

    switch (nKey)
    {
    case Qt::Key_Space: SlotFreehandEdit(); return;
    case Qt::Key_QuoteLeft: SlotToggleHighlighting(); return;
    case Qt::Key_A: m_pManipulator->ToggleOption(); break;
    case Qt::Key_S: m_pManipulator->ToggleBrushGizmos(); break;
    case Qt::Key_C: model.HideDeepestLevel(); break;
    case Qt::Key_X: model.ShowNextLevel(); break;
    case Qt::Key_D: LowerResolution(); return;
    case Qt::Key_F: SlotComputeFocus(); return;
    case Qt::Key_H: model.SetVisibilityMode(0); break;
    case Qt::Key_N:
        // The exclusive or flips this one bit and keeps the rest, so a second press brings the
        // earlier flags back. m_uRestoreExtras is zeroed on both presses.
        model.SetDrawFlags(model.GetDrawFlags() ^ 0x100u);
        m_uRestoreExtras = 0;
        break;
    case Qt::Key_Q:
        // Switches between 0 and 2; a setting of 1 goes to 0 first. The value is written straight
        // to the property, so the property bar, the windows and the toolbar are each told to
        // refresh afterwards.
        if (ZelProperty* pSpace = GetSetting(VS_MANIPULATOR_COORDINATES))
            pSpace->SetInt(pSpace->GetInt() == 0 ? 2 : 0);
        if (pApp != nullptr)
        {
            pApp->RequestPropertyBarRefresh(false, false);
            pApp->RequestWindowRefresh();
        }
        UpdateToolbar();
        break;
    case Qt::Key_W:
    case Qt::Key_E:
    case Qt::Key_R:
        // W would fight the left-button navigation it shares a hand with.
        if (nKey == Qt::Key_W && pApp != nullptr && pApp->GetInteractionState(0))
            return;
        // W, E and R select modes 1, 2 and 3. The early return above covers W alone, so E and R
        // still work during that interaction.
        SetManipulatorMode(nKey == Qt::Key_W ? 1 : nKey == Qt::Key_E ? 2 : 3, false);
        if (pApp != nullptr)
            pApp->RequestWindowRefresh();
        UpdateToolbar();
        break;
    case Qt::Key_Y: OrientGizmoToViewer(2); break;
    case Qt::Key_Z: SlotZoomSmart(); return;
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
        // The left bracket lowers the brush value by one and the right one raises it. The hover
        // test follows for its effect on the gizmo, and its result is not used.
        m_pManipulator->AdjustBrushValue(nKey == Qt::Key_BracketLeft ? -1.0f : 1.0f);
        m_display.IsMouseOverManipulator();
        break;
    case Qt::Key_Minus: StepSubdivisionLevel(model, -1); break;
    case Qt::Key_1: TriggerDrawFlagAction(DF_LEAVES); return;
    case Qt::Key_2: TriggerDrawFlagAction(DF_FRONDS); return;
    case Qt::Key_3: TriggerDrawFlagAction(DF_BRANCHES); return;
    case Qt::Key_4: TriggerDrawFlagAction(DF_ZONES); return;
    case Qt::Key_5: TriggerDrawFlagAction(DF_TARGETS); return;
    case Qt::Key_6: ToggleKindVisibility(SK_FORCES); return;
    case Qt::Key_7: ToggleKindVisibility(SK_COLLISION_OBJECTS); return;
    case Qt::Key_8: SlotToggleWind(); return;
    case Qt::Key_9: ToggleKindVisibility(SK_PROJECTORS); return;
    case Qt::Key_0: ToggleKindVisibility(SK_MESH_HELPERS); return;
    case Qt::Key_Backslash: PrintNodeDescription(model.GetEditedNode()); break;
    case Qt::Key_Escape:
        // A pick the user armed goes first: the occlusion of a small tree may still be running.
        if (IsOcclusionRunning() && m_display.GetPickRequester() == nullptr)
            CancelOcclusion();
        else
            m_display.CancelClickPlacement();
        break;
    case Qt::Key_Tab: ToggleNodeEditMode(); return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: DeleteSelection(); break;
    case Qt::Key_F2:
        if (pApp != nullptr)
            pApp->RenameSelection();
        break;
    case Qt::Key_Left: model.SelectRelated(2); break;
    case Qt::Key_Right: model.SelectRelated(1); break;
    case Qt::Key_Up: model.SelectRelated(4); break;
    case Qt::Key_Down: model.SelectRelated(0); break;
    case Qt::Key_F11: SlotToggleDisableCompute(); return;
    default: break;
    }
    RequestRedraw();
}

// No auto-repeat test is made here, unlike for presses, so the repeated releases Qt can send for a
// held key all pass through. The manipulator is updated before the hover test, so the test works
// on its new state.
void CTreeWindow::KeyReleaseEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() != Qt::Key_Space)
        RequestRedraw();
    m_display.UpdateManipulator();
    m_display.IsMouseOverManipulator();
    RequestRedraw();
}

void CTreeWindow::FocusInEvent(QFocusEvent* /*pEvent*/)
{
    // The pointer may have moved while another widget had the keys: the gizmo hover follows it now.
    QWidget* pHost = GetHostWidget();
    if (pHost == nullptr)
        return;
    const QPoint point = pHost->mapFromGlobal(QCursor::pos());
    ZelSysApp* pApp = ZelSysApp::Get();
    const float fX = pApp != nullptr ? pApp->ScaleForDisplay(float(point.x())) : float(point.x());
    const float fY = pApp != nullptr ? pApp->ScaleForDisplay(float(point.y())) : float(point.y());
    // Qt counts y down from the top of the widget, the display up from the bottom. In a window 600
    // high, a scaled y of 150 becomes 450. Scaling comes first so that both terms are in the same
    // units.
    m_display.SetMousePosition(fX, float(m_uHeight) - fY);
    m_display.IsMouseOverManipulator();
}

void CTreeWindow::OrientGizmoToViewer(int nAxis)
{
    // The active view's look direction reversed: the axis points at the viewer.
    const SCameraView* pView = GetActiveView();
    // Without an active view the look direction defaults to (0, 0, -1), so the axis is turned to
    // (0, 0, 1).
    const SVector3 vecLook = pView != nullptr ? pView->m_vDirection : SVector3(0.0f, 0.0f, -1.0f);
    m_pGizmo->OrientToDirection(nAxis, -vecLook);
    RequestRedraw();
}
