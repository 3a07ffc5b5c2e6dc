/*
 * Fills the popup menus of the tree window and carries out what is chosen in them. A builder adds
 * entries to a QMenu owned by its caller, so the same builder can serve a popup at the cursor or a
 * submenu of a larger menu. Check marks and greyed states are worked out while the menu is filled,
 * which is why a fresh menu is built for every popup. A choice runs either a lambda that captured
 * what it needs or a shared slot that tells entries apart by the number in the action's data. Undo
 * steps, property bar updates and selection notices go through ZelSysApp::Get(), which is tested
 * for null before use.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/Zel3dCamera.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CErrorDialog.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/KeepWidgetOnScreen.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/structural/CStartNode.h"
#include "render/CNodeManipulator.h"
#include "render/views/CProjection.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"

#include <QAction>
#include <QColor>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMetaMethod>
#include <QVariant>

#include <algorithm>
#include <array>
#include <functional>

namespace
{
// For a fan of this wind kind, BuildWindMenu leaves out gusting, the wizard, the conditions and
// copy and paste.
constexpr int knMenuWindLumberyard = 8;
// Compared with the application's active wind kind, not the fan's, to decide whether the entry for
// automatic wind weights appears.
constexpr int knMenuWindGames = 6;

// The menu owns the returned action. setChecked emits toggled but not triggered, so filling a menu
// never runs the handlers that callers connect to triggered. On a click Qt flips the check before
// it emits triggered, but the menu is thrown away afterwards, so the handler must store the new
// state itself for the next menu to show it.
QAction* AddCheckable(QMenu* pMenu, const QString& strText, bool bChecked)
{
    QAction* pAction = pMenu->addAction(strText);
    pAction->setCheckable(true);
    pAction->setChecked(bChecked);
    return pAction;
}

// The model counts its selection when it lists it: menus that enable by the counts list it first.
void RefreshSelectionCounts(CTreeModel& model)
{
    std::vector<ZelDisplayObject*> apSelection;
    model.GetSelection(apSelection, false);
}

// A setting that does not exist reads as off, so its entry appears unchecked and still clickable.
bool SettingIsOn(const CTreeWindow& window, int nSetting)
{
    ZelProperty* pProperty = window.GetSetting(nSetting);
    return pProperty != nullptr && pProperty->GetBool();
}
} // namespace

// Takes the builder as a member pointer, so any builder whose sole parameter is the menu fits.
// Builders that need more arguments get a local QMenu in their own Show function instead.
void CTreeWindow::RunPopup(void (CTreeWindow::*pBuild)(QMenu*))
{
    QMenu menu;
    (this->*pBuild)(&menu);
    // exec blocks until the menu closes, and the menu dies with this function together with the
    // actions it owns. Code that must run after the choice can therefore simply follow the call to
    // RunPopup.
    menu.exec(QCursor::pos());
}

// ---- Show and window ----

void CTreeWindow::BuildShowMenu(QMenu* pMenu)
{
    // Needed for the CountSelected test further down, which greys out the highlighting entry when
    // nothing is selected.
    RefreshSelectionCounts(GetModel());
    const std::uint32_t uFlags = GetModel().GetDrawFlags();
    pMenu->addSeparator();
    // These actions are members shared with the context menu. Adding an existing action to a QMenu
    // does not hand over ownership, so they survive when the popup is destroyed. A slot in the
    // array that holds no action is skipped.
    for (int nAction : {DF_LEAVES, DF_FRONDS, DF_BRANCHES, DF_ZONES, DF_TARGETS, DF_PROXIES})
        if (QAction* pAction = m_apDrawFlagActions[std::size_t(nAction)])
            pMenu->addAction(pAction);
    pMenu->addSeparator();
    // Text and draw flag bit of one entry. A tab in the text makes Qt show what follows it as the
    // shortcut column; it does not register a key.
    struct SFlagEntry
    {
        const char* m_pText;
        std::uint32_t m_uMask;
    };
    constexpr SFlagEntry kaEntries[] = {{"Bones", 0x20},
                                        {"Hints", 0x80},
                                        {"Normals\tN", 0x100},
                                        {"Disable two sided rendering", 0x200000},
                                        {"Cages", 0x100000}};
    for (const SFlagEntry& entry : kaEntries)
    {
        // An entry is checked when its bit is set. With flags 0x120, for example, Bones (0x20) and
        // Normals (0x100) are checked and Hints (0x80) is not.
        QAction* pAction = AddCheckable(pMenu, tr(entry.m_pText), (uFlags & entry.m_uMask) != 0);
        // One slot serves all these flags, so the bit travels with the action. It is stored with
        // its unsigned type, without a conversion to int.
        pAction->setData(QVariant::fromValue(entry.m_uMask));
        connect(pAction, &QAction::triggered, this, &CTreeWindow::SlotToggleDrawFlag);
    }
    // The check is read by index and the click writes by name. Both must mean the same setting, or
    // the check mark would stop following the clicks; the same holds for the other setting toggles
    // below.
    connect(AddCheckable(pMenu, tr("Ground"), SettingIsOn(*this, VS_SHOW_GROUND)), &QAction::triggered, this,
            [this] { ToggleSetting("Viewport:Show ground"); });
    pMenu->addSeparator();
    connect(AddCheckable(pMenu, tr("Beauty render"), m_bBeautyRender), &QAction::triggered, this,
            &CTreeWindow::SlotToggleBeautyRender);
    pMenu->addSeparator();
    QMenu* pStyle = pMenu->addMenu(tr("Selection style"));
    // Beauty render greys out the selection style, the grid, the height indicator, the gizmo and
    // the overlay submenu. Ground and the draw flags stay available.
    pStyle->setEnabled(!m_bBeautyRender);
    QAction* pHighlight = pStyle->addAction(tr("Toggle highlighting\t~,`"), this, &CTreeWindow::SlotToggleHighlighting);
    pHighlight->setEnabled(GetModel().CountSelected() != 0);
    pStyle->addSeparator();
    // The display mode is static in CTreeModel, so it is not tied to the model of this window. The
    // loop index is the mode: 0 for Outline, 1 for Wireframe.
    const int nStyle = CTreeModel::GetGlobalDisplayMode();
    for (int i = 0; i < 2; ++i)
    {
        QAction* pAction = AddCheckable(pStyle, i == 0 ? tr("Outline") : tr("Wireframe"), nStyle == i);
        pAction->setData(i);
        connect(pAction, &QAction::triggered, this, &CTreeWindow::SlotSelectionStyleResult);
    }
    pMenu->addSeparator();
    QAction* pGrid = AddCheckable(pMenu, tr("Grid"), SettingIsOn(*this, VS_SHOW_GRID));
    connect(pGrid, &QAction::triggered, this, [this] { ToggleSetting("Viewport:Show grid"); });
    QAction* pHeight = AddCheckable(pMenu, tr("Height indicator"), SettingIsOn(*this, VS_SHOW_HEIGHT));
    connect(pHeight, &QAction::triggered, this, [this] { ToggleSetting("Viewport:Show height"); });
    // The manipulator reports whether its handles are hidden, so the check is inverted: a value of
    // 0 means the gizmo shows and the entry is checked.
    QAction* pArt = AddCheckable(pMenu, tr("Art director gizmo"), m_pManipulator->GetNodeHandlesHidden() == 0);
    connect(pArt, &QAction::triggered, this, [this] {
        m_pManipulator->ToggleOption();
        RequestRedraw();
    });
    // Done in one place after the three entries exist. A greyed entry keeps its check mark, so the
    // user still sees what will return when beauty render ends.
    for (QAction* pAction : {pGrid, pHeight, pArt})
        pAction->setEnabled(!m_bBeautyRender);
    QMenu* pOverlay = pMenu->addMenu(tr("Overlay"));
    pOverlay->setEnabled(!m_bBeautyRender);
    connect(AddCheckable(pOverlay, tr("Text"), SettingIsOn(*this, VS_SHOW_OVERLAY)), &QAction::triggered, this,
            [this] { ToggleSetting("Viewport:Show overlay"); });
    connect(AddCheckable(pOverlay, tr("Light"), SettingIsOn(*this, VS_SHOW_LIGHT)), &QAction::triggered, this,
            [this] { ToggleSetting("Viewport:Show light"); });
    QMenu* pFan = pOverlay->addMenu(tr("Show fan"));
    const int nFan = GetFanDisplayMode();
    // The position in this list is the fan display mode that is stored and compared. The same
    // three texts stand in the window and wind menus, so a change of order has to be made in all
    // three.
    constexpr const char* kapFan[] = {"Always", "When wind is on", "Never"};
    for (int i = 0; i < 3; ++i)
        connect(AddCheckable(pFan, tr(kapFan[i]), nFan == i), &QAction::triggered, this,
                [this, i] { SetFanDisplayMode(i); });
    connect(AddCheckable(pOverlay, tr("Axis indicator"), SettingIsOn(*this, VS_SHOW_AXIS_INDICATOR)),
            &QAction::triggered, this, [this] { ToggleSetting("Viewport:Show axis indicator"); });
}

// Offers several of the toggles of the show menu through the same setting names, but never greys
// them out, because beauty render is not looked at here.
void CTreeWindow::BuildWindowMenu(QMenu* pMenu)
{
    connect(pMenu->addAction(tr("Edit window properties...")), &QAction::triggered, this, [] {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->ShowWindowProperties();
    });
    pMenu->addSeparator();
    // Ties the visible text to both ways of reaching one setting: the index used to read its state
    // and the name used to toggle it.
    struct SToggle
    {
        const char* m_pText;
        int m_nSetting;
        const char* m_pKey;
    };
    // Two lists rather than one, because the fan submenu goes between them and entries appear in
    // the order they are added.
    const SToggle aFirst[] = {{"Overlay", VS_SHOW_OVERLAY, "Viewport:Show overlay"},
                              {"Light", VS_SHOW_LIGHT, "Viewport:Show light"}};
    const SToggle aRest[] = {{"Axis indicator", VS_SHOW_AXIS_INDICATOR, "Viewport:Show axis indicator"},
                             {"Height indicator", VS_SHOW_HEIGHT, "Viewport:Show height"},
                             {"Ground", VS_SHOW_GROUND, "Viewport:Show ground"},
                             {"Grid", VS_SHOW_GRID, "Viewport:Show grid"}};
    auto addToggle = [this, pMenu](const SToggle& toggle) {
        // The click handler captures this pointer and not the toggle: the arrays are local and
        // gone by the time the menu is shown, while the string literals last for the whole run.
        const char* pKey = toggle.m_pKey;
        connect(AddCheckable(pMenu, tr(toggle.m_pText), SettingIsOn(*this, toggle.m_nSetting)), &QAction::triggered,
                this, [this, pKey] { ToggleSetting(pKey); });
    };
    for (const SToggle& toggle : aFirst)
        addToggle(toggle);
    QMenu* pFan = pMenu->addMenu(tr("Show fan"));
    constexpr const char* kapFan[] = {"Always", "When wind is on", "Never"};
    for (int i = 0; i < 3; ++i)
        connect(AddCheckable(pFan, tr(kapFan[i]), GetFanDisplayMode() == i), &QAction::triggered, this,
                [this, i] { SetFanDisplayMode(i); });
    for (const SToggle& toggle : aRest)
        addToggle(toggle);
    pMenu->addSeparator();
    connect(pMenu->addAction(tr("Edit background properties...")), &QAction::triggered, this, [this] {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->ShowWindowProperties();
        // Sent after the window's properties have been asked for, so the filter request follows
        // them. It goes out even when there is no application object.
        emit PropertyFilterRequested(QStringLiteral("Background"));
    });
}

void CTreeWindow::SlotNewShowMenu()
{
    RunPopup(&CTreeWindow::BuildShowMenu);
}

void CTreeWindow::SlotWindowMenu()
{
    RunPopup(&CTreeWindow::BuildWindowMenu);
}

void CTreeWindow::SlotNewRenderModeMenu()
{
    QMenu menu;
    BuildRenderModeMenu(&menu, false, QString());
    BuildRenderModeMenu(&menu, true, QString());
    // exec returns null when the menu is dismissed without a choice. Only then are the shaders
    // marked dirty and a redraw requested here; after a choice this function does nothing more.
    if (menu.exec(QCursor::pos()) == nullptr)
    {
        GetModel().SetShadersDirty(true);
        RequestRedraw();
    }
}

// ---- Wind ----

void CTreeWindow::BuildWindMenu(QMenu* pMenu)
{
    CTreeModel& model = GetModel();
    RefreshSelectionCounts(model);
    CFan* pFan = model.GetFan();
    // Each wind entry carries a number that SlotWindMenuResult switches on. A new entry needs a
    // number that the switch does not use yet, plus a case there.
    auto addEntry = [this, pMenu](const QString& strText, int nNumber) {
        QAction* pAction = pMenu->addAction(strText, this, &CTreeWindow::SlotWindMenuResult);
        pAction->setData(nNumber);
        return pAction;
    };
    addEntry(tr("Edit wind properties..."), 1);
    std::vector<CGenerator*> apGenerators;
    model.GetSelectedGenerators(apGenerators);
    // Enabled when there is a selected generator or anything else selected. The count is current
    // because the selection was listed at the start of this function.
    addEntry(tr("Edit selected object's wind properties"), 2)
        ->setEnabled(!apGenerators.empty() || model.CountSelected() != 0);
    pMenu->addSeparator();
    // With no fan the wind counts as off. The entry is still shown, unchecked, and a click on it
    // ends at the null test in SlotWindMenuResult.
    const bool bWind = pFan != nullptr && pFan->IsEnabled();
    QAction* pEnabled = addEntry(tr("Enabled\t8"), 0);
    pEnabled->setCheckable(true);
    pEnabled->setChecked(bWind);
    // The null test also covers every use of pFan inside this block, so lines that need a fan
    // belong in here.
    if (pFan != nullptr && pFan->GetWindKind() != knMenuWindLumberyard)
    {
        QAction* pGusting = addEntry(tr("Gusting"), 6);
        pGusting->setCheckable(true);
        // Gusting can be changed only while the wind is on, but its check mark shows the stored
        // state either way.
        pGusting->setEnabled(bWind);
        pGusting->setChecked(pFan->IsGustingEnabled());
        pMenu->addSeparator();
        addEntry(tr("Wind wizard..."), 9);
        ZelSysApp* pApp = ZelSysApp::Get();
        if (pApp != nullptr && pApp->GetActiveWindKind() == knMenuWindGames)
            addEntry(tr("Set automatic wind weights"), 10);
        QMenu* pConditions = pMenu->addMenu(tr("Set conditions"));
        constexpr const char* kapConditions[] = {"Breezy", "Calm, occasional gusts", "Calm, occasional breezes", "Calm",
                                                 "Stormy"};
        // Numbers from 100 up keep the conditions apart from the single commands. Stormy is i = 4
        // and carries 104; the slot subtracts 100 and applies gust preset 4.
        for (int i = 0; i < 5; ++i)
            pConditions->addAction(tr(kapConditions[i]), this, &CTreeWindow::SlotWindMenuResult)->setData(100 + i);
        pMenu->addSeparator();
        addEntry(tr("Copy"), 7);
        addEntry(tr("Paste"), 8)->setEnabled(pFan->CanPaste());
    }
    pMenu->addSeparator();
    QMenu* pShowFan = pMenu->addMenu(tr("Show fan"));
    constexpr const char* kapFan[] = {"Always", "When wind is on", "Never"};
    for (int i = 0; i < 3; ++i)
    {
        QAction* pAction = AddCheckable(pShowFan, tr(kapFan[i]), GetFanDisplayMode() == i);
        // The modes are moved up by 3 to fit the slot's numbering: Never is mode 2, carries 5, and
        // the slot turns that back into 2.
        pAction->setData(3 + i);
        connect(pAction, &QAction::triggered, this, &CTreeWindow::SlotWindMenuResult);
    }
}

void CTreeWindow::SlotNewWindMenu()
{
    RunPopup(&CTreeWindow::BuildWindMenu);
}

// Makes the fan the selected object so that its properties can be edited. The window's own
// SelectionChanged runs before the fan is marked, and the application is told last, when the new
// selection is already in place. Does nothing without a fan.
void CTreeWindow::SelectWindObject()
{
    CFan* pFan = GetModel().GetFan();
    if (pFan == nullptr)
        return;
    SelectionChanged(false);
    pFan->SetSelected(true);
    emit PropertyFilterRequested(QString());
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
}

// Finds out which entry was chosen from sender(), so it works only when reached through a signal.
// Called directly there is no sender and it returns at once. Without a fan it ignores every entry,
// even the fan display modes, which do not use the fan object.
void CTreeWindow::SlotWindMenuResult()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    CFan* pFan = GetModel().GetFan();
    if (pAction == nullptr || pFan == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // An action without data converts to 0, and 0 toggles the wind. Every action connected to this
    // slot must therefore be given its number.
    const int nNumber = pAction->data().toInt();
    switch (nNumber)
    {
    case 0: pFan->ToggleEnabled(); break;
    case 1: SelectWindObject(); break;
    case 2: emit PropertyFilterRequested(QStringLiteral("Wind")); break;
    case 3:
    case 4:
    case 5: SetFanDisplayMode(nNumber - 3); break;
    case 6: pFan->ToggleGusting(); break;
    case 7: pFan->CopySettings(); break;
    case 8: pFan->Paste(); break;
    case 9:
        if (pApp != nullptr)
            pApp->ShowWindWizard(pFan);
        break;
    case 10:
    {
        // The array exists just for this call; nothing here reads it afterwards.
        std::array<float, 4> afLengths{};
        GetModel().ApplyWindPreset(0, afLengths);
        break;
    }
    default:
        // Accepts exactly the five numbers handed out for the conditions. Any other unknown number
        // changes nothing and only leads to the redraw below.
        if (nNumber >= 100 && nNumber <= 104)
            pFan->ApplyGustPreset(nNumber - 100);
        break;
    }
    RequestRedraw();
}

// ---- Visibility ----

void CTreeWindow::BuildVisibilityMenu(QMenu* pMenu)
{
    // The numbers tell SlotVisibilityAction what to do: 0 toggles the selected objects, 2 shows
    // all. The context menu uses the same two numbers, but also greys out its toggle when nothing
    // is selected; here it stays enabled.
    pMenu->addAction(tr("Hide/unhide selected\tH"), this, &CTreeWindow::SlotVisibilityAction)->setData(0);
    pMenu->addAction(tr("Show all"), this, &CTreeWindow::SlotVisibilityAction)->setData(2);
    pMenu->addSeparator();
    pMenu->addAction(tr("Focus\tF"), this, &CTreeWindow::SlotComputeFocus);
    pMenu->addAction(tr("Focus siblings\tShift+F"), this, &CTreeWindow::SlotComputeFocusSiblings);
    pMenu->addAction(tr("Focus ancestors"), this, &CTreeWindow::SlotComputeFocusAncestors);
    pMenu->addAction(tr("Clear focus\tCtrl+F"), this, &CTreeWindow::SlotEndComputeFocus);
    pMenu->addSeparator();
    // Conceal and Expose work on the model directly instead of through a slot, so each asks for
    // its own redraw.
    connect(pMenu->addAction(tr("Conceal\tC")), &QAction::triggered, this, [this] {
        GetModel().HideDeepestLevel();
        RequestRedraw();
    });
    connect(pMenu->addAction(tr("E&xpose\tX")), &QAction::triggered, this, [this] {
        GetModel().ShowNextLevel();
        RequestRedraw();
    });
    // Less detail while editing or moving the view, the full tree once it stops.
    pMenu->addSeparator();
    QAction* pDegrade = pMenu->addAction(tr("Interactive degradation"), this,
                                         &CTreeWindow::SlotToggleInteractiveDegradation);
    pDegrade->setCheckable(true);
    // The check mirrors the model at the moment the menu is built. The slot changes the state, and
    // the next popup reads it again.
    pDegrade->setChecked(GetModel().IsInteractiveDegradationOn());
    QAction* pLowDetail = pMenu->addAction(tr("Low detail navigation"), this, &CTreeWindow::SlotToggleLowDetailNav);
    pLowDetail->setCheckable(true);
    pLowDetail->setChecked(GetModel().IsLowDetailNavigationOn());
}

void CTreeWindow::SlotVisibilityMenu()
{
    RunPopup(&CTreeWindow::BuildVisibilityMenu);
}

// ---- Gizmo and transform ----

void CTreeWindow::BuildGizmoMenu(QMenu* pMenu)
{
    // The stored mode is 0 for no gizmo, 1 for translate, 2 for rotate and 3 for scale, hence the
    // i + 1 in the loop. The settings are used here without a null test, so they must have been
    // created before this menu is built.
    const int nMode = m_apSettings[VS_MANIPULATOR_MODE]->GetInt();
    constexpr const char* kapTools[] = {"Translate\tW", "Rotate\tE", "Scale\tR"};
    for (int i = 0; i < 3; ++i)
    {
        const int nTool = i + 1;
        // Choosing the tool that is on switches the gizmo off.
        connect(AddCheckable(pMenu, tr(kapTools[i]), nMode == nTool), &QAction::triggered, this, [this, nTool] {
            ZelProperty* pMode = m_apSettings[VS_MANIPULATOR_MODE];
            // Compares with the mode at the time of the click, not the one read when the menu was
            // built. Choosing Rotate (2) while the mode is 2 stores 0; choosing it while the mode
            // is 1 stores 2.
            pMode->SetInt(pMode->GetInt() == nTool ? 0 : nTool);
            RequestRedraw();
        });
    }
    pMenu->addSeparator();
    // The two entries stand for the values 0 and 2. If the setting holds anything else, neither is
    // checked. Their handlers do not redraw; SlotGizmo does that once the popup has closed.
    const int nSpace = m_apSettings[VS_MANIPULATOR_COORDINATES]->GetInt();
    connect(AddCheckable(pMenu, tr("Global space\tQ (toggles)"), nSpace == 0), &QAction::triggered, this,
            [this] { m_apSettings[VS_MANIPULATOR_COORDINATES]->SetInt(0); });
    connect(AddCheckable(pMenu, tr("Local space\t"), nSpace == 2), &QAction::triggered, this,
            [this] { m_apSettings[VS_MANIPULATOR_COORDINATES]->SetInt(2); });
    pMenu->addSeparator();
    // The orient entries act on what the manipulator is attached to, so they are greyed out when
    // it has no targets.
    const bool bTargets = m_display.GetTransformManipulator().HasTargets();
    constexpr const char* kapOrient[] = {"Orient Z to look vector\tY", "Orient Y to look vector", "Orient X to look vector"};
    for (int i = 0; i < 3; ++i)
    {
        // The texts run Z, Y, X while the axes are numbered X = 0, Y = 1, Z = 2, so the index is
        // reversed: the first entry passes 2.
        const int nAxis = 2 - i;
        QAction* pOrient = pMenu->addAction(tr(kapOrient[i]));
        pOrient->setEnabled(bTargets);
        connect(pOrient, &QAction::triggered, this, [this, nAxis] { OrientGizmoToViewer(nAxis); });
    }
    // A reminder, not a command: it is disabled for good and has no handler.
    pMenu->addAction(tr("Hold 'T' to move object to next spot clicked"))->setEnabled(false);
}

// Lists the same modes as the gizmo menu but hands each choice to a slot. Mode 0 has its own
// entry, Select, whereas the gizmo menu gets back to 0 by choosing the active tool again.
void CTreeWindow::BuildTransformMenu(QMenu* pMenu)
{
    const int nMode = m_apSettings[VS_MANIPULATOR_MODE]->GetInt();
    connect(AddCheckable(pMenu, tr("Select"), nMode == 0), &QAction::triggered, this, &CTreeWindow::SlotSelect);
    connect(AddCheckable(pMenu, tr("Translate\tW"), nMode == 1), &QAction::triggered, this, &CTreeWindow::SlotTranslate);
    connect(AddCheckable(pMenu, tr("Rotate\tE"), nMode == 2), &QAction::triggered, this, &CTreeWindow::SlotRotate);
    connect(AddCheckable(pMenu, tr("Scale\tR"), nMode == 3), &QAction::triggered, this, &CTreeWindow::SlotScale);
}

void CTreeWindow::SlotGizmo()
{
    RunPopup(&CTreeWindow::BuildGizmoMenu);
    // Runs after the popup has closed, whether or not something was chosen, and so covers the
    // coordinate space entries, which do not redraw themselves.
    RequestRedraw();
}

void CTreeWindow::SlotTransformMenu()
{
    RunPopup(&CTreeWindow::BuildTransformMenu);
}

// ---- Collision and shade pruning ----

void CTreeWindow::BuildCollisionMenu(QMenu* pMenu)
{
    CTreeModel& model = GetModel();
    const int nQuality = model.GetCollisionQuality();
    // Every choice is undoable and rebuilds, even the one already checked.
    auto apply = [this](const std::function<void(CTreeModel&)>& change) {
        // The undo step is recorded before the change, while the start node still holds the old
        // state. The recompute is requested after the change, so that it works with the new
        // values.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(GetModel().GetStartNode(), QStringLiteral("collision"), false);
        change(GetModel());
        GetModel().RequestFullRecompute();
        RequestRedraw();
    };
    constexpr const char* kapQualities[] = {"None", "Low quality", "Medium quality", "High quality"};
    // The list position is the collision quality, 0 to 3. Each handler takes its own copy of
    // apply, because the local one is gone when the menu is shown.
    for (int i = 0; i < 4; ++i)
        connect(AddCheckable(pMenu, tr(kapQualities[i]), nQuality == i), &QAction::triggered, this,
                [apply, i] { apply([i](CTreeModel& model) { model.SetCollisionQuality(i); }); });
    pMenu->addSeparator();
    QMenu* pOverlap = pMenu->addMenu(tr("Cluster plane overlap prevention"));
    // With quality 0 there is no collision to refine, so this submenu and the spherical test below
    // are greyed out.
    pOverlap->setEnabled(nQuality != 0);
    constexpr const char* kapOverlap[] = {"None", "Low", "Medium", "High"};
    // Runs parallel to the names above: Medium stands for 0.35.
    constexpr float kafOverlap[] = {0.0f, 0.15f, 0.35f, 0.8f};
    for (int i = 0; i < 4; ++i)
    {
        const float fValue = kafOverlap[i];
        // The exact float comparison works for values that were set from this same table. A scale
        // from elsewhere, such as 0.5, matches no entry and leaves all four unchecked.
        connect(AddCheckable(pOverlap, tr(kapOverlap[i]), model.GetClusterPlaneScale() == fValue), &QAction::triggered,
                this, [apply, fValue] { apply([fValue](CTreeModel& model) { model.SetClusterPlaneScale(fValue); }); });
    }
    QAction* pSpherical = AddCheckable(pMenu, tr("Use spherical test for leaves"), model.AreSphericalTestsOn());
    pSpherical->setEnabled(nQuality != 0);
    // Flips the state the model has at the time of the click and ignores the checked value that
    // triggered passes along.
    connect(pSpherical, &QAction::triggered, this,
            [apply] { apply([](CTreeModel& model) { model.SetSphericalTests(!model.AreSphericalTestsOn()); }); });
}

void CTreeWindow::SlotCollision()
{
    RunPopup(&CTreeWindow::BuildCollisionMenu);
}

void CTreeWindow::BuildShadePruningMenu(QMenu* pMenu)
{
    QAction* pPruning = AddCheckable(pMenu, tr("Pruning"), GetModel().IsShadePruning());
    // Qt has already flipped the check when triggered arrives, so bChecked is the wanted new state
    // and can be stored as it is. As in the collision menu, the undo step comes before the change
    // and the recompute after it.
    connect(pPruning, &QAction::triggered, this, [this](bool bChecked) {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(GetModel().GetStartNode(), QStringLiteral("shade pruning"), false);
        GetModel().SetShadePruning(bChecked);
        GetModel().RequestFullRecompute();
        RequestRedraw();
    });
}

void CTreeWindow::SlotShadePruning()
{
    RunPopup(&CTreeWindow::BuildShadePruningMenu);
}

// ---- Light and LOD ----

void CTreeWindow::BuildLightingMenu(QMenu* pMenu)
{
    // Without a light the menu stays empty. ShowLightingMenu makes the same test first, so that no
    // empty popup opens.
    ZelLight* pLight = GetModel().GetLight();
    if (pLight == nullptr)
        return;
    connect(pMenu->addAction(tr("Edit light properties...")), &QAction::triggered, this, [this, pLight] {
        // Same order as for the fan: the window's selection handling first, then the light is
        // marked, and the application is told when the selection is final.
        SelectionChanged(false);
        pLight->SetSelected(true);
        RequestRedraw();
        // The bar rebuilds for the new selection; a value refresh would keep the old rows.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->SelectionChanged(false);
    });
    QMenu* pPresets = pMenu->addMenu(tr("Presets"));
    const std::vector<SLightPreset>& aPresets = pLight->GetPresets();
    // The index is what gets captured and passed to SelectPreset, so entries must follow the order
    // of GetPresets. The names come from the presets and are not translated.
    for (int i = 0; i < int(aPresets.size()); ++i)
        connect(pPresets->addAction(aPresets[std::size_t(i)].m_strName), &QAction::triggered, this, [pLight, i] {
            if (ZelSysApp* pApp = ZelSysApp::Get())
                pApp->AddUndo(pLight, QStringLiteral("lighting preset"), false);
            pLight->SelectPreset(i);
        });
    QMenu* pShadows = pMenu->addMenu(tr("Shadows"));
    ZelProperty* pQuality = pLight->FindProperty(QStringLiteral("Shadows:Quality"));
    // If the light has no such property, quality 0 is assumed and the first level appears checked.
    const int nQuality = pQuality != nullptr ? pQuality->GetInt() : 0;
    for (int i = 0; i < 6; ++i)
        connect(AddCheckable(pShadows, QualityLevelName(i), nQuality == i), &QAction::triggered, this, [pLight, i] {
            if (ZelSysApp* pApp = ZelSysApp::Get())
                pApp->AddUndo(pLight, QStringLiteral("shadow quality"), false);
            pLight->SetShadowQuality(i);
        });
    QMenu* pOcclusion = pMenu->addMenu(tr("Ambient occlusion"));
    connect(pOcclusion->addAction(tr("Render\tO")), &QAction::triggered, this, &CTreeWindow::SlotAO);
    connect(pOcclusion->addAction(tr("Clear")), &QAction::triggered, this, [] {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->ClearAmbientOcclusion();
    });
}

void CTreeWindow::ShowLightingMenu()
{
    if (GetModel().GetLight() == nullptr)
        return;
    RunPopup(&CTreeWindow::BuildLightingMenu);
    // The preset and shadow handlers change the light without redrawing or updating the property
    // bar. Both are done here after the popup closes, even if nothing was chosen.
    RequestRedraw();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(false, false);
}

void CTreeWindow::SlotNewLightMenu()
{
    ShowLightingMenu();
}

void CTreeWindow::SlotAO()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ComputeAmbientOcclusion();
}

void CTreeWindow::BuildLodMenu(QMenu* pMenu)
{
    CTreeModel& model = GetModel();
    // Null when the start node is of another type. The preview entries are then still shown, but
    // choosing one has no effect.
    auto* pStart = dynamic_cast<CStartNode*>(model.GetStartNode());
    connect(AddCheckable(pMenu, tr("LOD enabled"), model.IsLodEnabled()), &QAction::triggered, this,
            &CTreeWindow::ToggleDynamicLod);
    // With LOD off the menu ends after the toggle, since there is no preview to steer.
    if (!model.IsLodEnabled())
        return;
    pMenu->addSeparator();
    const int nMode = model.GetLodPreviewMode();
    // Copied into each handler, since it is a local of this function. The start node serves only
    // as a condition; the new mode goes to the model. The values are 0 for Manual, 1 for Close and
    // 2 for Far.
    auto setMode = [this, pStart](int nValue) {
        if (pStart != nullptr)
            GetModel().SetLodPreviewMode(nValue);
    };
    connect(AddCheckable(pMenu, tr("Manual"), nMode == 0), &QAction::triggered, this, [setMode] { setMode(0); });
    QMenu* pArea = pMenu->addMenu(tr("Screen area"));
    connect(AddCheckable(pArea, tr("Close"), nMode == 1), &QAction::triggered, this, [setMode] { setMode(1); });
    connect(AddCheckable(pArea, tr("Far"), nMode == 2), &QAction::triggered, this, [setMode] { setMode(2); });
}

void CTreeWindow::ShowLodMenu()
{
    RunPopup(&CTreeWindow::BuildLodMenu);
}

// ---- Viewport context menu ----

void CTreeWindow::BuildViewportMenu(QMenu* pMenu)
{
    CProjection* pProjection = m_display.GetActiveProjection();
    // The kind is 0 when there is no active projection, so later tests on the kind alone do not
    // prove that a projection exists.
    const int nKind = pProjection != nullptr ? pProjection->GetType() : 0;
    const CSceneCamera* pLookingThrough = pProjection != nullptr ? pProjection->GetSceneCamera() : nullptr;
    // The camera kind covers both the demo camera and scene cameras, so the camera pointer
    // decides. The kind is tested first and keeps a null projection from being used, which relies
    // on kCamera not being 0.
    const bool bDemoCamera = nKind == CProjection::kCamera && pProjection->GetCamera() == &m_demoCamera;
    // The loop index is compared with the projection kind and passed to SetActiveProjection, so
    // the order of the texts must match the constants of CProjection.
    constexpr const char* kapViews[] = {"Perspective", "XY Plane", "XZ Plane", "YZ Plane", "Demo camera"};
    for (int i = 0; i < 5; ++i)
    {
        const bool bChecked = i == CProjection::kCamera ? bDemoCamera : nKind == i;
        QAction* pAction = AddCheckable(pMenu, tr(kapViews[i]), bChecked);
        connect(pAction, &QAction::triggered, this, [this, i] { SetActiveProjection(i); });
    }
    // Offered in the perspective view and the three plane views. A view that already looks through
    // a camera does not get the entry.
    if (nKind == CProjection::kPerspective || (nKind >= CProjection::kXYPlane && nKind <= CProjection::kYZPlane))
    {
        pMenu->addSeparator();
        pMenu->addAction(nKind == CProjection::kPerspective ? tr("Drop new perspective camera here")
                                                            : tr("Drop new orthographic camera here"),
                         this, &CTreeWindow::SlotDropCamera);
    }
    const std::vector<ZelDisplayObject*>& apCameras = GetModel().GetSceneCameras();
    if (!apCameras.empty())
    {
        pMenu->addSeparator();
        for (ZelDisplayObject* pCamera : apCameras)
            connect(AddCheckable(pMenu, pCamera->GetName(), pLookingThrough != nullptr && pLookingThrough == pCamera),
                    &QAction::triggered, this, [this, pCamera] {
                        // The camera may have gone while the menu was open: its index is looked up now.
                        const std::vector<ZelDisplayObject*>& apNow = GetModel().GetSceneCameras();
                        // Compares pointers only, so a deleted camera is never touched. The fresh
                        // index matters too: if the first of three cameras was deleted, the third
                        // is now found at 1 and not at 2.
                        const auto it = std::find(apNow.begin(), apNow.end(), pCamera);
                        if (it != apNow.end())
                            SetActiveCameraProjection(int(it - apNow.begin()));
                    });
    }
    pMenu->addSeparator();
    // A locked camera greys out both saving and restoring; restoring also needs a camera that was
    // saved earlier.
    const bool bLocked = pProjection != nullptr && pProjection->IsLocked();
    QAction* pLock = AddCheckable(pMenu, tr("Lock camera"), bLocked);
    pLock->setEnabled(pProjection != nullptr);
    connect(pLock, &QAction::triggered, this, [this] {
        // The active projection is fetched again at the click, and its current lock state is
        // flipped, instead of relying on what was read for the menu.
        if (CProjection* pActive = m_display.GetActiveProjection())
            pActive->SetLocked(!pActive->IsLocked());
        RequestRedraw();
    });
    QAction* pSave = pMenu->addAction(tr("Save camera"));
    pSave->setEnabled(pProjection != nullptr && !bLocked);
    // The argument selects the direction: 0 stores the camera, 1 in the entry below recalls it.
    connect(pSave, &QAction::triggered, this, [this] { m_display.StoreOrRecallCamera(0); });
    QAction* pRestore = pMenu->addAction(tr("Restore camera"));
    pRestore->setEnabled(pProjection != nullptr && !bLocked && pProjection->HasSavedCamera());
    connect(pRestore, &QAction::triggered, this, [this] { m_display.StoreOrRecallCamera(1); });
    pMenu->addSeparator();
    // The entry says disable while the projection knows whether the background shows, so the check
    // is the negated value.
    QAction* pBackground =
        AddCheckable(pMenu, tr("Disable background image"), pProjection != nullptr && !pProjection->GetShowBackground());
    pBackground->setEnabled(pProjection != nullptr);
    connect(pBackground, &QAction::triggered, this, &CTreeWindow::SlotViewportDisableBackground);
}

// Fills the menu for a click in the view, or just the viewport entries for a click on the caption
// strip. Filling it can change the selection, so call it only when the menu is about to be shown.
void CTreeWindow::BuildContextMenu(QMenu* pMenu, bool bCaptionStrip)
{
    if (bCaptionStrip)
    {
        BuildViewportMenu(pMenu);
        return;
    }
    CTreeModel& model = GetModel();
    RefreshSelectionCounts(model);
    const CTreeModel::SSelectionStatistics& selection = model.GetSelectionStatistics();

    // Templates come from the generation editor, for generators only.
    static const QMetaMethod kAddGeometrySignal = QMetaMethod::fromSignal(&CTreeWindow::AddGeometryMenuRequested);
    // Appears only if the manipulator mode is 0, somebody listens for the signal, and nothing but
    // generators is selected. One generator and one force give 1 against 2 and no submenu; an
    // empty selection gives 0 against 0 and passes.
    if (m_pManipulator->GetMode() == 0 && isSignalConnected(kAddGeometrySignal) &&
        selection.m_uiGenerators == model.CountSelected())
    {
        QString strTitle = tr("Add geometry to selected");
        // Geometry needs a generator to hang on, so with nothing selected the tree generator is
        // selected here. This happens while the menu is being built, and nothing in this function
        // undoes it if the menu is dismissed.
        if (selection.m_uiGenerators == 0)
        {
            if (CGenerator* pTree = model.GetTreeGenerator())
            {
                pTree->SetSelected(true);
                model.OnSelectionChanged();
                if (ZelSysApp* pApp = ZelSysApp::Get())
                    pApp->SelectionChanged(false);
            }
            strTitle = tr("Add geometry");
        }
        // The submenu is handed over empty for the receiver of the signal to fill; it stays owned
        // by pMenu.
        emit AddGeometryMenuRequested(pMenu->addMenu(strTitle));
        pMenu->addSeparator();
    }
    FillAddForceMenu(pMenu->addMenu(tr("Add force")), false);
    QMenu* pCollision = pMenu->addMenu(tr("Add collision object"));
    SetCollisionObjectIcon(pCollision->addAction(tr("Sphere"), this, &CTreeWindow::SlotAddCollisionSphere), false);
    SetCollisionObjectIcon(pCollision->addAction(tr("Capsule"), this, &CTreeWindow::SlotAddCollisionCapsule), true);
    QMenu* pCameras = pMenu->addMenu(tr("Add scene camera"));
    pCameras->addAction(tr("Drop a camera here"), this, &CTreeWindow::SlotDropCamera);
    pCameras->addSeparator();
    SetCameraIcon(pCameras->addAction(tr("Perspective"), this, &CTreeWindow::SlotAddCameraPerspective), false);
    SetCameraIcon(pCameras->addAction(tr("Orthographic"), this, &CTreeWindow::SlotAddCameraOrtho), true);
    SetCameraIcon(pCameras->addAction(tr("From FBX file"), this, &CTreeWindow::SlotAddCameraFbx), true);
    pMenu->addAction(tr("Add mesh helper"), this, &CTreeWindow::SlotAddGeoCapture);
    pMenu->addSeparator();

    QMenu* pSelect = pMenu->addMenu(tr("Select"));
    constexpr const char* kapRelative[] = {"Parent\tDown", "Next sibling\tRight", "Previous sibling\tLeft", "All siblings",
                                           "Child\tUp",    "All children",        "Descendants"};
    // The position in the list is the number that SlotSelectAction receives, so reordering the
    // texts would change what they select.
    for (int i = 0; i < 7; ++i)
        pSelect->addAction(tr(kapRelative[i]), this, &CTreeWindow::SlotSelectAction)->setData(i);
    pSelect->addSeparator();
    AddSelectKindMenu(pSelect->addMenu(tr("Forces")), SK_FORCES);
    AddSelectKindMenu(pSelect->addMenu(tr("Collision Objects")), SK_COLLISION_OBJECTS);
    pMenu->addSeparator();

    // Cut, Copy and Duplicate need at least one selected force or collision object. With two
    // generators selected and nothing else, they are greyed out. Paste depends on the clipboard
    // alone.
    const bool bObjects = selection.m_uiForces != 0 || selection.m_uiCollisionObjects != 0;
    pMenu->addAction(tr("Cut\tCtrl+X"), this, &CTreeWindow::SlotCut)->setEnabled(bObjects);
    pMenu->addAction(tr("Copy\tCtrl+C"), this, &CTreeWindow::SlotCopy)->setEnabled(bObjects);
    pMenu->addAction(tr("Paste\tCtrl+V"), this, &CTreeWindow::SlotPaste)->setEnabled(g_clipboard.IsValid());
    // Ctrl+D raises the resolution, so the entry names no key.
    pMenu->addAction(tr("Duplicate"), this, &CTreeWindow::SlotDuplicate)->setEnabled(bObjects);
    pMenu->addSeparator();

    QMenu* pShow = pMenu->addMenu(tr("Show"));
    // The same action objects as in the show menu. An action can sit in several menus at once, so
    // its state is the same in each.
    for (int nAction : {DF_LEAVES, DF_FRONDS, DF_BRANCHES, DF_ZONES, DF_TARGETS, DF_PROXIES})
        if (QAction* pAction = m_apDrawFlagActions[std::size_t(nAction)])
            pShow->addAction(pAction);
    pShow->addSeparator();
    const std::uint32_t uFlags = model.GetDrawFlags();
    struct SFlagEntry
    {
        const char* m_pText;
        std::uint32_t m_uMask;
    };
    constexpr SFlagEntry kaEntries[] = {{"Bones", 0x20}, {"Normals", 0x100}, {"Disable two sided rendering", 0x200000}};
    for (const SFlagEntry& entry : kaEntries)
    {
        QAction* pAction = AddCheckable(pShow, tr(entry.m_pText), (uFlags & entry.m_uMask) != 0);
        pAction->setData(QVariant::fromValue(entry.m_uMask));
        connect(pAction, &QAction::triggered, this, &CTreeWindow::SlotToggleDrawFlag);
    }
    QMenu* pRender = pMenu->addMenu(tr("Render mode"));
    BuildRenderModeMenu(pRender, false, QString());
    BuildRenderModeMenu(pRender, true, QString());
    pMenu->addSeparator();

    QMenu* pZoom = pMenu->addMenu(tr("Zoom"));
    const bool bSelected = model.CountSelected() != 0;
    // The flag tells the slot whether to zoom every view (true) or not (false); the entries for
    // the selection use it the same way.
    pZoom->addAction(tr("All"), this, &CTreeWindow::SlotZoomAll)->setData(false);
    pZoom->addAction(tr("All (all views)"), this, &CTreeWindow::SlotZoomAll)->setData(true);
    QAction* pSelected = pZoom->addAction(tr("Selected"), this, &CTreeWindow::SlotZoomSelected);
    pSelected->setData(false);
    pSelected->setEnabled(bSelected);
    QAction* pSelectedAll = pZoom->addAction(tr("Selected (all views)"), this, &CTreeWindow::SlotZoomSelected);
    pSelectedAll->setData(true);
    pSelectedAll->setEnabled(bSelected);
    pZoom->addSeparator();
    CProjection* pProjection = m_display.GetActiveProjection();
    constexpr const char* kapCameraEntries[] = {"Copy camera", "Paste camera", "Reset camera\t>"};
    // Parallel to the texts above and to the index passed to ProjectionAction: 0 copies, 1 pastes,
    // 2 resets. Without an active projection all three are greyed out; copying also requires a
    // perspective view.
    const bool abCameraEnabled[] = {pProjection != nullptr && pProjection->IsPerspective(),
                                    pProjection != nullptr && pProjection->HasCopiedView(),
                                    pProjection != nullptr && pProjection->HasDocumentView()};
    for (int i = 0; i < 3; ++i)
    {
        QAction* pAction = pZoom->addAction(tr(kapCameraEntries[i]));
        pAction->setEnabled(abCameraEnabled[i]);
        connect(pAction, &QAction::triggered, this, [this, i] { m_display.ProjectionAction(i); });
    }

    QMenu* pVisibility = pMenu->addMenu(tr("Visibility"));
    QAction* pToggle = pVisibility->addAction(tr("Toggle selected\tH"), this, &CTreeWindow::SlotVisibilityAction);
    pToggle->setData(0);
    pToggle->setEnabled(bSelected);
    pVisibility->addAction(tr("Show all"), this, &CTreeWindow::SlotVisibilityAction)->setData(2);

    QMenu* pManipulator = pMenu->addMenu(tr("Manipulator"));
    pManipulator->addAction(tr("Translate"), this, &CTreeWindow::SlotTranslate);
    pManipulator->addAction(tr("Scale"), this, &CTreeWindow::SlotScale);
    pManipulator->addAction(tr("Rotate"), this, &CTreeWindow::SlotRotate);
    pMenu->addSeparator();

    QMenu* pWindow = pMenu->addMenu(tr("Window"));
    QMenu* pLayout = pWindow->addMenu(tr("Layout"));
    // The layout setting holds the list position, from 0 for One to 3 for the side by side pair,
    // and SetViewLayout writes the same number back.
    const int nLayout = m_apSettings[VS_LAYOUT]->GetInt();
    constexpr const char* kapLayouts[] = {"One", "Four", "Two (over under)", "Two (side by side)"};
    for (int i = 0; i < 4; ++i)
        connect(AddCheckable(pLayout, tr(kapLayouts[i]), nLayout == i), &QAction::triggered, this,
                [this, i] { SetViewLayout(i); });
    pLayout->addSeparator();
    connect(pLayout->addAction(tr("Center window splitter")), &QAction::triggered, this, [this] {
        m_display.CenterSplitters();
        RequestRedraw();
    });
    BuildViewportMenu(pWindow->addMenu(tr("Viewport")));
    QMenu* pNavigation = pWindow->addMenu(tr("Navigation"));
    Zel3dCamera* pCamera = pProjection != nullptr ? pProjection->GetCamera() : nullptr;
    // The navigation type belongs to the camera of the active projection, not to the window. If
    // any link of that chain is missing, the three entries appear unchecked and disabled.
    ZelProperty* pNavigationType = pCamera != nullptr ? pCamera->FindProperty(QStringLiteral("Navigation type")) : nullptr;
    constexpr const char* kapNavigation[] = {"Standard", "Trackball", "Traveler"};
    for (int i = 0; i < 3; ++i)
    {
        QAction* pAction = AddCheckable(pNavigation, tr(kapNavigation[i]),
                                        pNavigationType != nullptr && pNavigationType->GetInt() == i);
        pAction->setEnabled(pNavigationType != nullptr);
        // Uses both pointers untested, because an entry is enabled only if the property was found,
        // and that in turn needs a camera.
        connect(pAction, &QAction::triggered, this, [this, pCamera, pNavigationType, i] {
            pNavigationType->SetInt(i);
            pCamera->Update();
            RequestRedraw();
        });
    }
    pWindow->addSeparator();
    connect(pWindow->addAction(tr("Properties...")), &QAction::triggered, this, [] {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->ShowWindowProperties();
    });
}

void CTreeWindow::ShowContextMenu(bool bCaptionStrip)
{
    QMenu menu;
    BuildContextMenu(&menu, bCaptionStrip);
    menu.exec(QCursor::pos());
}

// ---- Background and messages ----

void CTreeWindow::BuildBackgroundMenu(QMenu* pMenu, const QString& strImage, bool bAllowImage)
{
    connect(pMenu->addAction(tr("Ambient")), &QAction::triggered, this,
            [this] { m_apSettings[VS_BACKGROUND_STYLE]->SetInt(0); });
    QAction* pHdri = pMenu->addAction(tr("HDRI"));
    // HDRI can be chosen only if the caller allows images and the file exists at the time the menu
    // is built.
    pHdri->setEnabled(bAllowImage && !strImage.isEmpty() && QFileInfo::exists(strImage));
    // The path is captured by value, so the handler does not depend on the caller's string.
    connect(pHdri, &QAction::triggered, this, [this, strImage] {
        m_apSettings[VS_BACKGROUND_STYLE]->SetInt(5);
        m_apSettings[VS_BACKGROUND_IMAGE]->SetString(strImage);
    });
    pMenu->addSeparator();
    connect(pMenu->addAction(tr("Go to window settings...")), &QAction::triggered, this, [this] {
        // Selects the window itself, which is how its settings become editable. The order is the
        // same as for the fan and the light, with the application told last.
        SelectionChanged(false);
        SetSelected(true);
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->SelectionChanged(false);
    });
}

void CTreeWindow::ShowBackgroundMenu(const QString& strImage, bool bAllowImage)
{
    QMenu menu;
    BuildBackgroundMenu(&menu, strImage, bAllowImage);
    menu.exec(QCursor::pos());
}

// Drops the image path only if the style is 0 or 1 and the path contains the bundled gradient.
// With style 1, some/dir/app_data/background_gradient.png is cleared; with style 5 it stays, and
// any other image is left alone. The match expects forward slashes.
void CTreeWindow::ClearDefaultBackgroundImage()
{
    ZelProperty* pImage = m_apSettings[VS_BACKGROUND_IMAGE];
    if (m_apSettings[VS_BACKGROUND_STYLE]->GetInt() < 2 &&
        pImage->GetString().contains(QLatin1String("app_data/background_gradient.png")))
        pImage->SetString(QString());
}

void CTreeWindow::ShowMessagesDialog()
{
    CErrorDialog* pMessages = GetMessagesDialog();
    if (pMessages == nullptr)
        return;
    // The list is filled before the dialog is shown and measured below.
    pMessages->FillMessageList();
    // Shown first, so that it has the size it is placed by; a badge near the screen's edge would
    // leave half of it outside.
    pMessages->show();
    // The frame size is used because move places the outer frame. Half the size is subtracted to
    // centre the dialog on the cursor: 400 by 300 at (1000, 500) goes to (800, 350).
    const QSize size = pMessages->frameGeometry().size();
    const QPoint cursor = QCursor::pos();
    pMessages->move(cursor.x() - size.width() / 2, cursor.y() - size.height() / 2);
    // Comes after the move, since centring near an edge can push part of the dialog off the
    // screen.
    KeepWidgetOnScreen(pMessages);
    pMessages->raise();
}

// ---- Generator pick ----

bool CTreeWindow::BuildGeneratorPickMenu(QMenu* pMenu, CGenerator* pGenerator)
{
    // Builds a menu of the forces that refer to the given generator. The users are collected
    // before anything is added, so a generator without any leaves the menu untouched, and false
    // tells IdleUpdate not to show it.
    const std::vector<CForceObject*>& apForces = GetModel().GetForces();
    std::vector<int> anUsers;
    for (int i = 0; i < int(apForces.size()); ++i)
        if (apForces[std::size_t(i)]->FindSourceGenerator(pGenerator))
            anUsers.push_back(i);
    if (anUsers.empty())
        return false;
    const std::array<float, 4> afColor = pGenerator->GetBackgroundIconColor();
    // Turns colour parts from 0 to 1 into 0 to 255. Adding 0.5 before the cut to int rounds to
    // nearest: 0.5 gives 128, not 127. The fourth part is not used.
    const QColor tint(int(afColor[0] * 255.0f + 0.5f), int(afColor[1] * 255.0f + 0.5f), int(afColor[2] * 255.0f + 0.5f));
    // A heading that names the generator. It has no handler, so choosing it just closes the menu,
    // and -1 cannot be mistaken for a force index.
    pMenu->addAction(CSVGIconEngine::Icon(QStringLiteral("generator"), tint), tr("Generator '%1'").arg(pGenerator->GetName()))
        ->setData(-1);
    pMenu->addSeparator();
    for (int nIndex : anUsers)
    {
        CForceObject* pForce = apForces[std::size_t(nIndex)];
        QAction* pAction = pMenu->addAction(tr("Force '%1'").arg(pForce->GetName()));
        pAction->setData(nIndex);
        SetForceIcon(pAction, pForce->GetForceType(), 0);
        connect(pAction, &QAction::triggered, this, [this, pForce] {
            // The force may have gone while the menu was open.
            const std::vector<CForceObject*>& apNow = GetModel().GetForces();
            if (std::find(apNow.begin(), apNow.end(), pForce) == apNow.end())
                return;
            // The old selection is cleared first so that the force ends up as the only selected
            // object; the application is told after that.
            DeselectEverything();
            pForce->SetSelected(true);
            if (ZelSysApp* pApp = ZelSysApp::Get())
                pApp->SelectionChanged(false);
            RequestRedraw();
        });
    }
    return true;
}

void CTreeWindow::IdleUpdate()
{
    // Takes the object picked in the display, if there is one. No pick and a pick that is not a
    // generator both give null here, and no menu opens.
    auto* pGenerator = dynamic_cast<CGenerator*>(m_display.TakePickedForEdit());
    if (pGenerator == nullptr)
        return;
    QMenu menu;
    if (BuildGeneratorPickMenu(&menu, pGenerator))
        menu.exec(QCursor::pos());
}

int CTreeWindow::GetViewLayout() const
{
    return m_apSettings[VS_LAYOUT]->GetInt();
}

// Writes only the setting; nothing is redrawn and the number is not checked here. The layout
// submenu passes 0 to 3.
void CTreeWindow::SetViewLayout(int nLayout)
{
    m_apSettings[VS_LAYOUT]->SetInt(nLayout);
}
