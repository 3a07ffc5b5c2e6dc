/*
 * Maps the base pane's record operations onto the meshes of the asset library, and turns a mesh
 * into an .obj file or an embedded cutout. The base class addresses records by row; the accessors
 * here check neither the row nor the library pointer, so their callers must. Copies into a record
 * go through AssignKeepingIdentity, which leaves its id, name and chain in place.
 */
#include "gui/assets/CAssetMeshPane.h"

#include "assets/MeshLodFiles.h"
#include "assets/SMeshLod.h"
#include "gui/kit/CMessageBox.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/CTreeModel.h"

#include <utility>

int CAssetMeshPane::RecordCount() const
{
    return int(m_pAssets->GetMeshes().size());
}

std::string CAssetMeshPane::RecordName(int nIndex) const
{
    return Mesh(nIndex).Name;
}

int CAssetMeshPane::RecordId(int nIndex) const
{
    return Mesh(nIndex).ID;
}

void CAssetMeshPane::SetRecordName(int nIndex, const std::string& strName)
{
    Mesh(nIndex).Name = strName;
}

int CAssetMeshPane::AddRecord(const std::string& strName)
{
    return int(m_pAssets->AddMesh(strName, -1));
}

void CAssetMeshPane::RemoveRecord(int nIndex)
{
    m_pAssets->RemoveMesh(unsigned(nIndex));
}

void CAssetMeshPane::SwapRecords(int nFirst, int nSecond)
{
    // Whole records change places, ids and chains included, so each chain still has one owner and
    // only the rows differ.
    std::swap(Mesh(nFirst), Mesh(nSecond));
}

void CAssetMeshPane::AssignKeepingIdentity(CAssets::SMesh& target, const CAssets::SMesh& source)
{
    // The assignment below overwrites all three, so they are saved first. Pasting mesh 7 onto mesh
    // 3 leaves a mesh 3 with its old name and the settings and levels of 7.
    const std::string strName = target.Name;
    const std::int32_t nId = target.ID;
    SMeshInfo* pOwnChain = target.m_pLodChain;
    target = source;
    target.Name = strName;
    target.ID = nId;
    // The library frees each record's chain: a copy holding the source's would free it twice.
    target.m_pLodChain = pOwnChain;
}

void CAssetMeshPane::CopySettings(int nSource, int nTarget)
{
    // This copy holds the source's chain pointer only for the moment; the target gets its own
    // back.
    const CAssets::SMesh source = Mesh(nSource);
    AssignKeepingIdentity(Mesh(nTarget), source);
}

void CAssetMeshPane::CopyToClipboard(int nIndex)
{
    m_sClipboard = Mesh(nIndex);
    // The chain belongs to the record in the library and may be freed while the clipboard still
    // holds the mesh.
    m_sClipboard.m_pLodChain = nullptr;
}

void CAssetMeshPane::PasteClipboard(int nTarget)
{
    AssignKeepingIdentity(Mesh(nTarget), m_sClipboard);
}

int CAssetMeshPane::AddFromClipboard()
{
    // The new record has its own id and name before the assignment, which then keeps them.
    const int nNew = AddRecord(m_sClipboard.Name);
    AssignKeepingIdentity(Mesh(nNew), m_sClipboard);
    return nNew;
}

void CAssetMeshPane::NotifyModel()
{
    if (m_pModel != nullptr)
        m_pModel->OnMaterialAssetsChanged(true, true, true);
}

void CAssetMeshPane::Export()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (!CanEditCurrent() || pHost == nullptr)
        return;
    int nLod = LodOfSender({m_apExport[0], m_apExport[1], m_apExport[2]});
    if (nLod < 0)
        nLod = 0;
    const QString strSuggested = QString::fromStdString(MeshLodFiles::SuggestedExportPath(Current(), nLod));
    const QString strPath = pHost->GetSaveFileName(this, tr("Save Mesh"), tr("Wavefront object (*.obj);;"), strSuggested);
    if (strPath.isEmpty() || !CanEditCurrent())
        return;
    // Taken only after the dialog has closed, since a reference held across it could outlive its
    // record.
    CAssets::SMesh& mesh = Current();
    // Only a file that was written becomes the level's file.
    if (!CAssets::ExportMeshToObj(mesh, mesh.m_vLods[std::size_t(nLod)], strPath.toStdString(), IsQuads()))
        return;
    mesh.m_vLods[std::size_t(nLod)].Filename = strPath.toStdString();
    // The level now names the file just written, so file-based geometry is read again; embedded
    // geometry stays as it is.
    if (!mesh.Embedded)
        CAssets::LoadMesh(mesh, -1);
    UpdateGUI();
}

void CAssetMeshPane::EditCutout()
{
    // -1 leaves the mesh's material unchanged.
    EditCutout(-1);
}

void CAssetMeshPane::EditCutout(int nMaterialId)
{
    if (m_bUpdating || m_pAssets == nullptr || m_nCurrent < 0 || m_nCurrent >= RecordCount())
        return;
    // The conversion happens once: a mesh that is already embedded goes to the editor with the
    // geometry it has, without a question or an undo step here.
    if (!Current().Embedded)
    {
        if (CMessageBox::Question(this,
                                  tr("Editing this mesh will convert it to embedded.\nIt will no longer reference files "
                                     "on disk.\n\nDo you wish to continue?"),
                                  kYes | kNo, kYes) != kYes)
            return;
        RecordUndo(tr("embed mesh"));
        Current().Embedded = true;
        MeshLodFiles::InitCutoutFromMesh(Current());
        UpdateGUI();
    }
    if (nMaterialId != -1)
        Current().MaterialID = nMaterialId;
    if (CWidgetKitHost* pHost = CWidgetKitHost::Get())
        pHost->EditCutoutMesh(*m_pAssets, m_nCurrent);
}
