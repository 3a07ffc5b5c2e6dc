/*
 * Opens the dialogs that render the active tree to images, and makes document thumbnails. The menu
 * actions and the render requests end in RunPhotoDialog or OpenImageDialog, which create their
 * dialogs on first use and keep them. Both switch the view to a scene camera before Prepare and
 * back after it; begin and end hang on the same null test, so they stay paired.
 */
#include "app/MainWindow.h"

#include "app/CTreeSubWindow.h"
#include "gui/render/CRenderModeImageDialog.h"
#include "gui/render/CRenderPhotoDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "scene/helpers/CSceneCamera.h"

#include <QCoreApplication>
#include <QMenu>

#include <algorithm>
#include <cstdint>

namespace
{
const QString kstrImageFilters = QStringLiteral("Bitmap (*.bmp);;OpenEXR (*.exr);;JPEG (*.jpg *.jpeg);;"
                                                "Portable Network Graphics (*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;");
} // namespace

void MainWindow::AddImageRenderActions(QMenu* pFile)
{
    // The numbers are the image kinds: 0 a tree, 1 a material, 2 a sequence. They also index
    // m_apImageDialogs, so a new kind needs a slot there and a wider range check in
    // OpenImageDialog.
    pFile->addAction(tr("Export Tree Image..."), this, [this] { OpenImageDialog(0, nullptr); });
    pFile->addAction(tr("Export Material..."), this, [this] { OpenImageDialog(1, nullptr); });
    pFile->addAction(tr("Export Image Sequence..."), this, [this] { OpenImageDialog(2, nullptr); });
    pFile->addAction(tr("Render Photo..."), this, &MainWindow::SlotRenderPhoto);
}

void MainWindow::SlotRenderPhoto()
{
    RunPhotoDialog(nullptr, true);
}

void MainWindow::RenderPhoto(CSceneCamera* pCamera)
{
    RunPhotoDialog(pCamera, false);
}

void MainWindow::RunPhotoDialog(CSceneCamera* pCamera, bool bUseActiveCamera)
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    CTreeWindow& tree = pWindow->GetTreeWindow();
    if (m_pPhotoDialog == nullptr)
    {
        m_pPhotoDialog = new CRenderPhotoDialog(this);
        m_pPhotoDialog->SetFileQuestion([this](const QString& strSuggested) {
            return AskSaveFileName(tr("Save Image"),
                                   QStringLiteral("Bitmap (*.bmp);;JPEG (*.jpg *.jpeg);;Portable Network Graphics "
                                                  "(*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;"),
                                   strSuggested, QStringLiteral("Portable Network Graphics (*.png)"));
        });
    }
    // SlotRenderPhoto takes whatever camera is active. RenderPhoto keeps the one it was given, and
    // a null there means no camera view at all.
    if (bUseActiveCamera)
        pCamera = tree.GetActiveSceneCamera();
    // The photo is the camera's picture, and the user sees it through the camera while choosing.
    if (pCamera != nullptr)
    {
        tree.BeginSceneCameraView(pCamera);
        tree.RequestRedraw();
    }
    if (bUseActiveCamera)
    {
        tree.SelectionChanged(false);
        // Works off the events queued so far before Prepare runs.
        QCoreApplication::processEvents();
    }
    m_pPhotoDialog->Prepare(&tree, pCamera);
    if (pCamera != nullptr)
        tree.EndSceneCameraView();
    RequestRedraw();
}

void MainWindow::RenderTreeImage(ZelBase* pSubject)
{
    OpenImageDialog(0, pSubject);
}

void MainWindow::RenderMaterialImage(ZelBase* pSubject)
{
    OpenImageDialog(1, pSubject);
}

void MainWindow::OpenImageDialog(int nKind, ZelBase* pSubject)
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr || nKind < 0 || nKind > 2)
        return;
    CTreeWindow& tree = pWindow->GetTreeWindow();
    // A reference to the slot, not a copy of the pointer: the dialog created below lands in the
    // array and is found again on the next call for this kind.
    CRenderModeImageDialog*& pDialog = m_apImageDialogs[nKind];
    if (pDialog == nullptr)
    {
        pDialog = new CRenderModeImageDialog(this);
        pDialog->SetFileQuestion([this](const QString& strSuggested) {
            return AskSaveFileName(tr("Save Image"), kstrImageFilters, strSuggested,
                                   QStringLiteral("Portable Network Graphics (*.png)"));
        });
        // "Use timeline": the timeline dock's range, and its frame moves with the sequence.
        pDialog->SetTimeline(
            [this](int& nStart, int& nEnd) {
                // The dialog counts frames in signed numbers, the timeline in unsigned ones.
                // Without the clamp a start of -1 would turn into 4294967295; with it the timeline
                // gets 0.
                std::uint32_t uiStart = std::uint32_t(std::max(0, nStart));
                std::uint32_t uiEnd = std::uint32_t(std::max(0, nEnd));
                GetTimelineRange(uiStart, uiEnd);
                nStart = int(uiStart);
                nEnd = int(uiEnd);
            },
            [this](int nFrame) { SetTimelineFrame(std::uint32_t(std::max(0, nFrame))); });
    }
    // Stills look through the capture camera: the one that asked, else the active view's.
    CSceneCamera* pCamera = nKind == 2 ? nullptr : dynamic_cast<CSceneCamera*>(pSubject);
    // A subject that is null or no camera casts to null and falls back to the active camera. A
    // sequence skips this, so its camera stays null and neither begin nor end runs.
    if (pCamera == nullptr && nKind != 2)
        pCamera = tree.GetActiveSceneCamera();
    if (pCamera != nullptr)
        tree.BeginSceneCameraView(pCamera);
    pDialog->SetCaptureCamera(pCamera);
    pDialog->Prepare(&tree, nKind);
    // The dialog outlives this call, so it must not hold on to a camera that may be gone by the
    // next run.
    pDialog->SetCaptureCamera(nullptr);
    if (pCamera != nullptr)
        tree.EndSceneCameraView();
    RequestRedraw();
}

std::vector<std::uint8_t> MainWindow::RenderDocumentThumbnail(CTreeDocument* pDocument)
{
    auto* pWindow = dynamic_cast<CTreeWindow*>(pDocument);
    // A null document, or one that is not a tree window, gives an empty result.
    if (pWindow == nullptr)
        return {};
    const QByteArray bytes = CRenderModeImageDialog::RenderDocumentThumbnail(*pWindow);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
