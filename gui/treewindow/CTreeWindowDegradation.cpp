/*
 * Switches interactive degradation and low-detail navigation from the toolbar button or from two
 * separate toggles. Each slot changes the flags on the start node, then calls
 * ApplyDegradationState, which reads them through the model and hands them back as one settings
 * struct before refreshing the property bar and toolbar.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/structural/CStartNode.h"

namespace
{
CStartNode* TreeNode(CTreeModel& model)
{
    // Gives null when the model has no start node or it is of another type, so callers must check.
    return dynamic_cast<CStartNode*>(model.GetStartNode());
}
} // namespace

void CTreeWindow::ApplyDegradationState()
{
    CTreeModel& model = GetModel();
    CTreeModel::SDegradationSettings sSettings;
    sSettings.m_bEnabled = model.IsInteractiveDegradationOn();
    sSettings.m_bLowDetailNavigation = model.IsLowDetailNavigationOn();
    model.SetDegradationMode(sSettings, false);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
    UpdateToolbar();
}

void CTreeWindow::SlotDegradationButton(bool /*bChecked*/)
{
    if (m_bToggleGuard)
        return;
    CTreeModel& model = GetModel();
    CStartNode* pTree = TreeNode(model);
    if (pTree == nullptr)
        return;
    // A master switch that remembers what it switched off.
    if (model.IsInteractiveDegradationOn() || model.IsLowDetailNavigationOn())
    {
        // Both states are saved before either is cleared. With degradation on and navigation off,
        // one press stores true and false and clears both; the next press restores exactly that
        // pair.
        m_bRestoreInteractiveDegradation = model.IsInteractiveDegradationOn();
        m_bRestoreLowDetailNav = model.IsLowDetailNavigationOn();
        pTree->SetDegradation(false);
        pTree->SetLowDetailNavigation(false);
    }
    else
    {
        pTree->SetDegradation(m_bRestoreInteractiveDegradation);
        pTree->SetLowDetailNavigation(m_bRestoreLowDetailNav);
    }
    ApplyDegradationState();
}

void CTreeWindow::SlotToggleInteractiveDegradation()
{
    if (CStartNode* pTree = TreeNode(GetModel()))
        pTree->ToggleDegradation();
    ApplyDegradationState();
}

void CTreeWindow::SlotToggleLowDetailNav()
{
    if (CStartNode* pTree = TreeNode(GetModel()))
        pTree->ToggleLowDetailNavigation();
    ApplyDegradationState();
}
