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

void MainWindow::ImportMeshAsset()
{
    CTreeWindow* pWindow = GetActiveTree();
    CAssets* pAssets = pWindow != nullptr ? pWindow->GetModel().GetAssets() : nullptr;
    if (pAssets == nullptr)
    {
        Print("<warning>Open a tree before importing a mesh asset.\n");
        return;
    }
    const QStringList astrFiles =
        GetOpenFileNames(this, tr("Import Mesh"), QString::fromLatin1(g_szMeshFileFilter), QString());
    if (astrFiles.isEmpty())
        return;
    // Every file of one import is one step to take back.
    AddUndo(pAssets, QStringLiteral("add mesh"), false);
    int nLastId = -1;
    for (const QString& strFile : astrFiles)
    {
        const std::string strName = QFileInfo(strFile).completeBaseName().toStdString();
        CAssets::SMesh& mesh = pAssets->GetMeshes()[pAssets->AddMesh(strName, -1)];
        mesh.m_vLods[0].Filename = strFile.toStdString();
        // A file that does not load says so itself and stays listed with its name, to be fixed.
        CAssets::LoadMesh(mesh, 0);
        nLastId = mesh.ID;
    }
    pWindow->GetModel().OnMeshAssetsChanged(true, true);
    RequestAssetRefresh(c_nMeshKind);
    RequestRedraw();
    OfferMeshWizard(nLastId);
}

void MainWindow::OfferMeshWizard(int nMeshId)
{
    CTreeWindow* pWindow = GetActiveTree();
    CAssets* pAssets = pWindow != nullptr ? pWindow->GetModel().GetAssets() : nullptr;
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
    if (nMaterial < 0 || nMaterial >= int(pAssets->GetMaterials().size()))
        return;
    AddUndo(pAssets, QStringLiteral("assign cutout mesh"), false);
    pAssets->SetCutoutMesh(pAssets->GetMaterials()[size_t(nMaterial)].ID, nMeshId, true);
    pWindow->GetModel().OnMaterialListChanged(true, true);
    RequestAssetRefresh(c_nMaterialKind);
    RequestAssetRefresh(c_nMeshKind);
    RequestRedraw();
}
