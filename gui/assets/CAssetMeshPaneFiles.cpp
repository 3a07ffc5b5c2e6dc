/*
 * Brings mesh files into the records: from the open dialogs, typed names, drops, reloads and the
 * sibling files of other levels. A name that is typed, browsed or dropped on a field ends in
 * ApplyFilename, which takes the undo step, stores the name, loads the geometry and then moves the
 * preview to that level. One slot serves all three file rows by comparing sender() with the
 * widgets of each row. New meshes go through the base class's AddFiles, which calls back into
 * AddFromFile here.
 */
#include "gui/assets/CAssetMeshPane.h"

#include "assets/MeshLodFiles.h"
#include "assets/SMeshLod.h"
#include "gui/assets/CAssetPreview.h"
#include "gui/kit/CMessageBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CWidgetKitHost.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

QString CAssetMeshPane::FileFilter() const
{
    return QStringLiteral("Supported meshes (*.avm *.obj *.fbx *.xml);;Arborvane mesh (*.avm);;Wavefront object "
                          "(*.obj);;Autodesk FBX (*.fbx);;Arborvane raw file (*.xml);;All files (*.*)");
}

bool CAssetMeshPane::OfferOtherLodFiles(CAssets::SMesh& mesh)
{
    // Mode 2 ignores the result of the search and reports true even if no sibling turned up; the
    // caller then just loads every level.
    if (m_nLoadOtherLods == 2)
    {
        MeshLodFiles::FindOtherLodFiles(mesh, true);
        return true;
    }
    // Mode 1 leaves here without a search, since the first test decides. Mode 0 goes on to the
    // question only if the call made with false reports siblings.
    if (m_nLoadOtherLods != 0 || !MeshLodFiles::FindOtherLodFiles(mesh, false))
        return false;
    // Closing the question without a button counts as No.
    if (CMessageBox::Question(this, tr("Files for other LODs were detected.\n\nLoad those as well?"), kYes | kNo, kYes) !=
        kYes)
        return false;
    MeshLodFiles::FindOtherLodFiles(mesh, true);
    return true;
}

int CAssetMeshPane::AddFromFile(const std::string& strPath)
{
    const int nIndex = AddRecord(RecordNameFromPath(strPath));
    CAssets::SMesh& mesh = Mesh(nIndex);
    mesh.m_vLods[0].Filename = strPath;
    if (m_bOfferSiblings)
        OfferOtherLodFiles(mesh);
    // -1 loads every level, so siblings filled in just above come in with the same call. The
    // record stays even if its file can't be read.
    CAssets::LoadMesh(Mesh(nIndex), -1);
    return nIndex;
}

void CAssetMeshPane::AddSpecial()
{
    m_pwAddSpecial->setDown(false);
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pHost == nullptr || m_pAssets == nullptr)
        return;
    const QStringList astrPaths = pHost->GetOpenFileNames(this, tr("Open Mesh"), FileFilter(), QString());
    // Dropped files reach AddFromFile through the same AddFiles, but with this flag down, so a
    // drop never raises the question.
    m_bOfferSiblings = true;
    const bool bAdded = AddFiles(astrPaths);
    m_bOfferSiblings = false;
    if (!bAdded)
        return;
    show();
    raise();
    // AddFiles has made the last added mesh current, so with several files picked the signal and
    // the wizard both mean the last one.
    emit MeshImported(m_nCurrent);
    OfferWizard();
}

void CAssetMeshPane::OfferWizard()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pHost != nullptr && m_pAssets != nullptr && m_nCurrent >= 0 && m_nCurrent < RecordCount())
        pHost->OfferMeshWizard(Mesh(m_nCurrent).ID);
}

int CAssetMeshPane::LodOfSender(const std::array<QWidget*, kLods>& apWidgets) const
{
    // The sender is null when a slot is called directly and not by a signal. The result is then
    // -1, which Browse turns into level 0 while Filename and Reload do nothing.
    const QObject* pSender = sender();
    for (int k = 0; k < kLods; ++k)
        if (pSender != nullptr && pSender == apWidgets[std::size_t(k)])
            return k;
    return -1;
}

void CAssetMeshPane::Filename()
{
    if (m_bUpdating)
        return;
    const int nLod = LodOfSender({m_apFilenames[0], m_apFilenames[1], m_apFilenames[2]});
    if (nLod >= 0)
        ApplyFilename(nLod);
}

void CAssetMeshPane::ApplyFilename(int nLod)
{
    if (!CanEditCurrent())
        return;
    CAssets::SMesh& mesh = Current();
    const std::string strText = m_apFilenames[std::size_t(nLod)]->text().toStdString();
    // A new name in row 1 loads level 1 alone. A new name in row 0 with its siblings accepted sets
    // this to -1, so that levels 1 and 2 load as well.
    int nLoad = nLod;
    // The same name again only reloads: no step, no question.
    if (strText != mesh.m_vLods[std::size_t(nLod)].Filename)
    {
        RecordUndo(tr("load mesh"));
        mesh.m_vLods[std::size_t(nLod)].Filename = strText;
        if (nLod == 0 && OfferOtherLodFiles(mesh))
            nLoad = -1;
    }
    CAssets::LoadMesh(mesh, nLoad);
    NotifyModel();
    m_pwPreview->SetLod(nLod);
    SelectLod(nLod);
    ResetPreview();
    UpdateGUI();
}

void CAssetMeshPane::Browse()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (!CanEditCurrent() || pHost == nullptr)
        return;
    // Only an explicit Yes gives the embedded geometry up.
    if (Current().Embedded &&
        CMessageBox::Question(this, tr("Loading a file will delete this asset's embedded data.\n\nDo you wish to continue?"),
                              kYes | kNo, kYes) != kYes)
        return;
    int nLod = LodOfSender({m_apBrowse[0], m_apBrowse[1], m_apBrowse[2]});
    if (nLod < 0)
        nLod = 0;
    SelectLod(nLod);
    const QString strPath = pHost->GetOpenFileName(this, tr("Open Mesh"), FileFilter(),
                                                   FolderOfPath(Current().m_vLods[std::size_t(nLod)].Filename));
    // Events run while the dialog is open, and the record or the library may go meanwhile, so the
    // check is made again before Current() is used.
    if (strPath.isEmpty() || !CanEditCurrent())
        return;
    if (Current().Embedded)
    {
        // The snapshot must still hold the embedded geometry, so that undo brings it back.
        RecordUndo(tr("load mesh"));
        Current().Embedded = false;
    }
    // ApplyFilename reads the name from the field, so the field must be set first.
    m_apFilenames[std::size_t(nLod)]->setText(strPath);
    ApplyFilename(nLod);
}

void CAssetMeshPane::Reload()
{
    if (m_bUpdating)
        return;
    const int nLod = LodOfSender({m_apReload[0], m_apReload[1], m_apReload[2]});
    if (nLod < 0 || !CanEditCurrent())
        return;
    // No undo step: neither a name nor a setting changes, the level's file is only read again.
    CAssets::LoadMesh(Current(), nLod);
    ResetPreview();
    UpdateGUI();
    NotifyModel();
    m_pwPreview->SetLod(nLod);
    SelectLod(nLod);
}

void CAssetMeshPane::LineEditFocused(CMyLineEdit* pLineEdit)
{
    if (m_pAssets == nullptr || m_nCurrent < 0 || m_nCurrent >= RecordCount())
        return;
    for (int k = 0; k < kLods; ++k)
        if (m_apFilenames[std::size_t(k)] == pLineEdit)
        {
            // A level with neither geometry nor a name has nothing to show, so focusing its field
            // leaves the preview where it is.
            if (!Current().m_vLods[std::size_t(k)].Vertices.empty() || !pLineEdit->text().isEmpty())
                SelectLod(k);
            return;
        }
}

void CAssetMeshPane::dropEvent(QDropEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    QWidget* pTarget = childAt(pEvent->position().toPoint());
    int nLod = -1;
    // The drop may land on a widget nested inside the preview, so the walk goes up from the
    // innermost child to the pane. Field 1 gives level 1; the preview gives the level chosen in
    // its combo, where max turns "no row" (-1) into 0.
    for (QWidget* pWidget = pTarget; pWidget != nullptr && pWidget != this && nLod < 0; pWidget = pWidget->parentWidget())
    {
        for (int k = 0; k < kLods; ++k)
            if (pWidget == m_apFilenames[std::size_t(k)])
                nLod = k;
        if (pWidget == m_pwPreview)
            nLod = std::max(0, m_pwLodCombo->currentIndex());
    }
    const bool bCurrent = m_pAssets != nullptr && m_nCurrent >= 0 && m_nCurrent < RecordCount();
    // Anywhere else on the pane, or with no current mesh, the files become new records instead.
    if (nLod < 0 || !bCurrent)
    {
        CAssetPane::dropEvent(pEvent);
        return;
    }
    // Onto a level's field or the preview: that level's file, unless the geometry is embedded.
    const QString strPath = pData != nullptr && !pData->urls().isEmpty() ? pData->urls().first().toLocalFile() : QString();
    // Only the first URL counts. One that is not a local file gives an empty path and changes
    // nothing.
    if (!Current().Embedded && !strPath.isEmpty())
    {
        m_apFilenames[std::size_t(nLod)]->setText(strPath);
        ApplyFilename(nLod);
    }
    pEvent->acceptProposedAction();
    RequestRedraw();
}

void CAssetMeshPane::ComputeScale()
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("scale change"));
    // The result goes to a local first, so a failed computation leaves the record's scale as it
    // was.
    float fScale = Current().Scale;
    if (MeshLodFiles::ComputeScale(Current(), fScale))
        Current().Scale = fScale;
    UpdateGUI();
    NotifyModel();
}
