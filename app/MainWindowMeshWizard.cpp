/*
 * Lets the user assign a mesh as the cutout of a material through a modal dialog. An accepted
 * choice records undo on the assets, changes the material, then tells the model and both asset
 * panes. A cancelled dialog or a material index out of range changes nothing.
 */
#include "app/MainWindow.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/ZelStaticTables.h"
#include "gui/assets/CMeshWizardDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QRadioButton>

namespace
{

// The asset pane kinds, as the panes and ShowAsset number them.
constexpr int c_nMaterialKind = 1;
constexpr int c_nMeshKind = 2;

} // namespace

void MainWindow::OfferMeshWizard(int nMeshId)
{
    CTreeWindow* pWindow = GetActiveTree();
    CAssets* pAssets = pWindow != nullptr ? pWindow->GetModel().GetAssets() : nullptr;
    // A negative index means that the assets hold no mesh with this id.
    if (pAssets == nullptr || pAssets->FindMeshIndex(nMeshId) < 0)
        return;
    CMeshWizardDialog dialog(this, pAssets);
    // The scene choices need generators that take a mesh from the wizard, which none does yet.
    CMeshWizardDialog::MarkNotAvailable(dialog.m_pOff, dialog.m_pOffPic);
    CMeshWizardDialog::MarkNotAvailable(dialog.m_pAround, dialog.m_pAroundPic);
    CMeshWizardDialog::MarkNotAvailable(dialog.m_pScene, dialog.m_pScenePic);
    CMeshWizardDialog::MarkNotAvailable(dialog.m_pProxy, dialog.m_pProxyPic);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int nMaterial = dialog.ChosenMaterialIndex();
    // The dialog answers with a position in the material list while SetCutoutMesh takes a material
    // ID, so the position is checked before it is used to look the ID up.
    if (nMaterial < 0 || nMaterial >= int(pAssets->GetMaterials().size()))
        return;
    // Undo comes before the change, as it has to hold the state to go back to.
    AddUndo(pAssets, QStringLiteral("assign cutout mesh"), false);
    pAssets->SetCutoutMesh(pAssets->GetMaterials()[size_t(nMaterial)].ID, nMeshId, true);
    pWindow->GetModel().OnMaterialListChanged(true, true);
    RequestAssetRefresh(c_nMaterialKind);
    RequestAssetRefresh(c_nMeshKind);
    RequestRedraw();
}
