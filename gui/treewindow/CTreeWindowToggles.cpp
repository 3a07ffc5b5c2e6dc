/*
 * Turns commands of the tree window into changes on the model, the display, the window's settings
 * or the application's stored settings, commonly followed by a redraw request. Several slots serve
 * more than one action: they read sender() as a QAction and take the mask, mode or value from its
 * data(), so they have to be reached through a signal. Slots that check m_bToggleGuard do nothing
 * while it is set. ToggleDrawFlags and ToggleExtras share m_uRestoreExtras, and the transform
 * slots all go through SetManipulatorMode.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/treewindow/CCollisionObjectDialog.h"
#include "model/CTreeModel.h"
#include "model/SGenerateCollisionSettings.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/structural/CStartNode.h"
#include "render/CNodeManipulator.h"
#include "scene/wind/CFan.h"

#include <QAction>
#include <QCursor>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace
{
// Held in the application's stored settings rather than in the tree, so the choice is not tied to
// one model.
const QString kstrFanDisplayKey = QStringLiteral("preferences/m_nFanDisplay");
// Bits 5 to 8 of the draw flags, which ToggleExtras switches as one group; kuBones is the lowest
// of them.
constexpr std::uint32_t kuExtrasMask = 0x1e0;
constexpr std::uint32_t kuBones = 0x20;

void RequestInterfaceRefresh()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestWindowRefresh();
}
} // namespace

// ---- Draw flags and display toggles ----

void CTreeWindow::ToggleDrawFlags(std::uint32_t uMask)
{
    // A direct change of the flags forgets the set ToggleExtras remembered. If the extras are all
    // off afterwards, the next ToggleExtras starts from kuBones and not from the older set.
    m_uRestoreExtras = 0;
    // Each bit of the mask flips on its own: flags 0x20 with mask 0x60 become 0x40, not 0x60 or 0.
    GetModel().SetDrawFlags(GetModel().GetDrawFlags() ^ uMask);
    RequestInterfaceRefresh();
    UpdateToolbar();
    RequestRedraw();
}

void CTreeWindow::SlotToggleDrawFlag()
{
    // The ribbon setting its own checks must not flip the flags back.
    if (m_bToggleGuard)
        return;
    if (auto* pAction = qobject_cast<QAction*>(sender()))
        ToggleDrawFlags(pAction->data().toUInt());
}

void CTreeWindow::ToggleExtras()
{
    if (m_bToggleGuard)
        return;
    CTreeModel& model = GetModel();
    std::uint32_t uFlags = model.GetDrawFlags();
    // One extra showing is enough to count as on. Flags 0x860 store 0x60 and become 0x800; the
    // next call ORs 0x60 back in and gives 0x860 again.
    if ((uFlags & kuExtrasMask) != 0)
    {
        m_uRestoreExtras = uFlags & kuExtrasMask;
        uFlags &= ~kuExtrasMask;
    }
    else
    {
        // With nothing remembered the OR below would change no bit and the command would seem
        // dead, so the bones are shown.
        if (m_uRestoreExtras == 0)
            m_uRestoreExtras = kuBones;
        uFlags |= m_uRestoreExtras;
    }
    model.SetDrawFlags(uFlags);
    RequestInterfaceRefresh();
    RequestRedraw();
}

void CTreeWindow::ToggleDynamicLod()
{
    auto* pStart = dynamic_cast<CStartNode*>(GetModel().GetStartNode());
    // The tree is marked as changed only if the start node reports that the switch took place.
    if (pStart == nullptr || !pStart->ToggleDynamicLod())
        return;
    // No undo step, as the tree's other switches in these menus have none; but the file must be
    // saved again and closing it must ask.
    SetChanged(true);
}

void CTreeWindow::ToggleSetting(const char* pKey)
{
    // An unknown key changes nothing; the redraw is requested all the same.
    if (ZelProperty* pProperty = FindProperty(QString::fromLatin1(pKey)))
        pProperty->SetBool(!pProperty->GetBool());
    RequestRedraw();
}

void CTreeWindow::SlotToggleBeautyRender()
{
    m_bBeautyRender = !m_bBeautyRender;
    RequestRedraw();
}

void CTreeWindow::SlotSelectionStyleResult()
{
    if (auto* pAction = qobject_cast<QAction*>(sender()))
        GetModel().SetGlobalDisplayMode(pAction->data().toInt());
    RequestRedraw();
}

void CTreeWindow::SlotToggleHighlighting()
{
    if (m_bToggleGuard)
        return;
    GetModel().ToggleSelectionHighlighting();
    RequestRedraw();
}

void CTreeWindow::SlotViewportDisableBackground()
{
    // A switch of the active view alone: the image setting stays for the other views and the file.
    m_display.ToggleActiveGrid();
    RequestRedraw();
}

void CTreeWindow::SlotClearBackgroundImage()
{
    if (ZelProperty* pImage = GetSetting(VS_BACKGROUND_IMAGE))
        pImage->SetString(QString());
    RequestRedraw();
}

int CTreeWindow::GetFanDisplayMode() const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QVariant stored = pApp != nullptr ? pApp->GetStoredSetting(kstrFanDisplayKey) : QVariant();
    // A setting never stored reads as mode 0, and a stored value out of range is pulled to the
    // nearest mode: 7 gives 2, -1 gives 0.
    return stored.isValid() ? std::clamp(stored.toInt(), 0, 2) : 0;
}

void CTreeWindow::SetFanDisplayMode(int nMode)
{
    // Clamped on writing as well as on reading, so this path stores only 0 to 2.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SetStoredSetting(kstrFanDisplayKey, std::clamp(nMode, 0, 2));
    RequestRedraw();
}

void CTreeWindow::SlotToggleWind()
{
    if (m_bToggleGuard)
        return;
    if (CFan* pFan = GetModel().GetFan())
        pFan->ToggleEnabled();
    RequestInterfaceRefresh();
    RequestRedraw();
}

// ---- Zoom ----

void CTreeWindow::SlotZoomSmart()
{
    std::vector<ZelDisplayObject*> apSelection;
    GetModel().GetSelection(apSelection, false);
    if (GetModel().CountSelected() != 0)
        m_display.ZoomSelected(false);
    else
        m_display.ZoomAll(false);
    RequestRedraw();
}

void CTreeWindow::SlotZoomAll()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    // True only when an action sent the signal and its data converts to true; a plain button gives
    // false.
    m_display.ZoomAll(pAction != nullptr && pAction->data().toBool());
    RequestRedraw();
}

void CTreeWindow::SlotZoomSelected()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    m_display.ZoomSelected(pAction != nullptr && pAction->data().toBool());
    RequestRedraw();
}

// ---- Selection, clipboard and compute ----

void CTreeWindow::SlotSelectAction()
{
    if (auto* pAction = qobject_cast<QAction*>(sender()))
        GetModel().SelectRelated(pAction->data().toInt());
    RequestRedraw();
}

void CTreeWindow::SlotVisibilityAction()
{
    if (m_bToggleGuard)
        return;
    auto* pAction = qobject_cast<QAction*>(sender());
    // Without an action as sender the mode falls back to 0 instead of the call being skipped.
    GetModel().SetVisibilityMode(pAction != nullptr ? pAction->data().toInt() : 0);
    RequestRedraw();
}

void CTreeWindow::SlotComputeFocus()
{
    if (CNode* pNode = GetModel().GetEditedNode())
        GetModel().SetComputeFocus({pNode}, 0);
}

void CTreeWindow::SlotComputeFocusSiblings()
{
    if (CNode* pNode = GetModel().GetEditedNode())
        GetModel().SetComputeFocus({pNode}, 1);
}

void CTreeWindow::SlotComputeFocusAncestors()
{
    if (CNode* pNode = GetModel().GetEditedNode())
        GetModel().SetComputeFocus({pNode}, 2);
}

void CTreeWindow::SlotEndComputeFocus()
{
    GetModel().EndComputeFocus();
    RequestRedraw();
}

void CTreeWindow::SlotCopy()
{
    CopySelection(nullptr, false);
}

void CTreeWindow::SlotCut()
{
    CopySelection(nullptr, true);
    RequestRedraw();
}

void CTreeWindow::SlotPaste()
{
    PasteObjects(nullptr);
    RequestRedraw();
}

void CTreeWindow::SlotDuplicate()
{
    DuplicateSelection();
    RequestRedraw();
}

void CTreeWindow::SlotDelete()
{
    DeleteSelection();
    RequestRedraw();
}

void CTreeWindow::SlotToggleDisableCompute()
{
    GetModel().ToggleComputeDisabled();
    RequestRedraw();
}

void CTreeWindow::SlotAddGeometry()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bPicker = pApp != nullptr && pApp->IsShiftDown();
    // The picker opens below the button's bottom-left corner.
    QPoint position = QCursor::pos();
    // A sender that is no widget, such as a menu action, leaves the cursor's position in use.
    if (const auto* pButton = qobject_cast<const QWidget*>(sender()))
        position = pButton->mapToGlobal(pButton->rect().bottomLeft());
    emit AddGeometryRequested(position, bPicker);
}

// ---- Transform modes ----

void CTreeWindow::SetManipulatorMode(int nMode, bool bForce)
{
    ZelProperty* pMode = m_apSettings[VS_MANIPULATOR_MODE];
    CTreeModel& model = GetModel();
    if (model.HasSelectedGenerator())
    {
        // With a generator selected the mode is set whatever bForce says, and choosing the same
        // mode twice does not switch it off. Node editing is started if the node manipulator has
        // no mode yet, and the property bar refresh at the end is not reached.
        pMode->SetInt(nMode);
        if (m_pManipulator->GetMode() == CNodeManipulator::knModeNone)
            SlotNodeEdit();
        return;
    }
    // Choosing the current mode again acts as an off switch: with 2 stored, a second call with 2
    // sets 0, provided the transform manipulator has targets. Without targets the mode stays 2.
    // bForce skips this and keeps the mode asked for.
    if (bForce || nMode != pMode->GetInt())
        pMode->SetInt(nMode);
    else if (m_display.GetTransformManipulator().HasTargets())
        pMode->SetInt(0);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(false, false);
}

void CTreeWindow::SlotSelect()
{
    SetManipulatorMode(0, false);
    RequestInterfaceRefresh();
    RequestRedraw();
}

void CTreeWindow::SlotTranslate()
{
    SetManipulatorMode(1, false);
    RequestInterfaceRefresh();
    RequestRedraw();
    UpdateToolbar();
}

void CTreeWindow::SlotRotate()
{
    SetManipulatorMode(2, false);
    RequestInterfaceRefresh();
    RequestRedraw();
    UpdateToolbar();
}

void CTreeWindow::SlotScale()
{
    SetManipulatorMode(3, false);
    RequestInterfaceRefresh();
    RequestRedraw();
    UpdateToolbar();
}

void CTreeWindow::SlotGenerateCollisionPrimitives()
{
    GenerateCollisionPrimitives();
}

void CTreeWindow::GenerateCollisionPrimitives()
{
    CCollisionObjectDialog dialog(GetHostWidget());
    // A reference into the model: Store below writes the accepted values straight to it, while a
    // cancelled dialog returns before that.
    SGenerateCollisionSettings& settings = GetModel().GetGenerateCollisionSettings();
    dialog.Load(settings);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Has to come before the generation, which takes no arguments and so is not handed the
    // dialog's values.
    dialog.Store(settings);
    GetModel().GenerateCollisionPrimitives();
    // The generation editor prints the tree's count of collision objects.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(false, false);
    RequestRedraw();
}

void CTreeWindow::SlotNewResolution()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    // Without an action there is no resolution to read, so selection and edited node stay as they
    // are.
    if (pAction == nullptr)
        return;
    CTreeModel& model = GetModel();
    // The selection change is reported and the edited node let go while the tree still has its old
    // resolution.
    SelectionChanged(false);
    model.SetEditedNode(nullptr);
    model.SetResolution(pAction->data().toFloat());
    if (CNode* pRoot = model.GetStartNode())
        pRoot->Invalidate();
    model.SetNeedsCompute();
    UpdateResolutionButton();
    RequestRedraw();
}
