/*
 * Clears the application's selection, selects the model's fan if there is one and then announces
 * the change; without an application object it does nothing.
 */
#include "nodes/GlobalWindSelection.h"

#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "scene/wind/CFan.h"

#include <QString>

void SelectGlobalWind(CTreeModel* pModel)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    pApp->RequestSelectionUpdate();
    pApp->SetAllSelected(false);
    if (pModel != nullptr && pModel->GetFan() != nullptr)
        pModel->GetFan()->SetSelected(true);
    pApp->ShowPropertyGroup(QString());
    pApp->SelectionChanged(false);
}
