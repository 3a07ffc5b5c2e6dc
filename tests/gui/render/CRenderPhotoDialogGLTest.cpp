#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CProgressDialog.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/render/CPhotoPreview.h"
#include "gui/render/CRenderPhotoDialog.h"
#include "gui/render/Ui_RenderPhotoDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "render/C3dDisplaySystem.h"
#include "render/PhotoRenderParameters.h"
#include "render/views/CProjection.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/wind/CFan.h"
#include "tests/support/NextModal.h"
#include "tests/support/PropertyBarRow.h"
#include "tests/support/SampleWindowGLTest.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WindMenuAction.h"

#include <FreeImage.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class RenderPhotoDialogGL : public SampleWindowGLTest
{
protected:
    QAction* FileAction(const QString& strText)
    {
        for (QAction* pMenu : m_pWindow->menuBar()->actions())
            if (pMenu->menu() != nullptr && pMenu->text() == QStringLiteral("&File"))
                for (QAction* pAction : pMenu->menu()->actions())
                    if (pAction->text() == strText)
                        return pAction;
        return nullptr;
    }

    // Few passes: software OpenGL takes a good part of a second for each.
    static void FewPasses(CRenderPhotoDialog& dialog)
    {
        dialog.GetForm()->m_pFocusMaxBlur->SetValue(0.0f, false);
    }

    // A small photo of 160 x 120 and the dialog's own first two timer runs: the focus on the
    // centre, then the preview that enables OK.
    static void SmallPreview(CRenderPhotoDialog& dialog)
    {
        Ui_CRenderPhotoDialog& ui = *dialog.GetForm();
        FewPasses(dialog);
        dialog.resize(500, 300);
        ui.m_pAspectRatio->setChecked(false);
        ui.m_pWidth->setValue(160);
        ui.m_pHeight->setValue(120);
        dialog.OnTimer();
        dialog.OnTimer();
        ASSERT_NE(dialog.GetColorImage(), nullptr);
        ASSERT_TRUE(ui.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    }

    // The wind menu's "Enabled" entry is ticked.
    bool WindMenuTicked()
    {
        QMenu menu;
        Tree().BuildWindMenu(&menu);
        for (QAction* pAction : menu.actions())
            if (pAction->text() == QStringLiteral("Enabled\t8"))
                return pAction->isChecked();
        ADD_FAILURE() << "no wind menu entry Enabled";
        return false;
    }

    // The linear colour of the last render, red, green, blue per pixel, bottom row first.
    static std::vector<float> ColourOf(const CRenderPhotoDialog& dialog, int& nWidth, int& nHeight)
    {
        FIBITMAP* pColour = dialog.GetColorImage();
        nWidth = pColour != nullptr ? int(FreeImage_GetWidth(pColour)) : 0;
        nHeight = pColour != nullptr ? int(FreeImage_GetHeight(pColour)) : 0;
        std::vector<float> afPixels(std::size_t(nWidth) * nHeight * 3);
        for (int i = 0; i < nHeight; ++i)
            std::memcpy(&afPixels[std::size_t(i) * nWidth * 3], FreeImage_GetScanLine(pColour, i),
                        std::size_t(nWidth) * 12);
        return afPixels;
    }

    // A linear value as displayed, 0 to 255.
    static double Shown(float f) { return std::pow(std::max(f, 0.0f), 1.0f / 2.2f) * 255.0; }
    // The largest displayed difference between two pictures of the same size.
    static double LargestShownDifference(const std::vector<float>& afA, const std::vector<float>& afB)
    {
        double dLargest = 0.0;
        for (std::size_t i = 0; i < afA.size() && i < afB.size(); ++i)
            dLargest = std::max(dLargest, std::fabs(Shown(afA[i]) - Shown(afB[i])));
        return dLargest;
    }
    static float DepthAt(const CRenderPhotoDialog& dialog, int nRow, int nColumn)
    {
        return reinterpret_cast<const float*>(FreeImage_GetScanLine(dialog.GetDepthImage(), nRow))[nColumn];
    }

    // How much neighbouring pixels differ, as displayed, over the pixels of a square around a pixel
    // that show a surface no farther than fMaxDepth: detail that a blur removes.
    static double Detail(const CRenderPhotoDialog& dialog, const std::vector<float>& afPixels, int nWidth, int nHeight,
                         int nRow, int nColumn, int nRadius, float fMaxDepth)
    {
        const auto Shown = [&](int i, int j, int k) {
            return std::pow(std::max(afPixels[(std::size_t(i) * nWidth + j) * 3 + k], 0.0f), 1.0f / 2.2f);
        };
        double dSum = 0.0;
        for (int i = std::max(nRow - nRadius, 0); i < std::min(nRow + nRadius, nHeight - 1); ++i)
            for (int j = std::max(nColumn - nRadius, 0); j < std::min(nColumn + nRadius, nWidth - 1); ++j)
            {
                if (DepthAt(dialog, i, j) > fMaxDepth || DepthAt(dialog, i, j + 1) > fMaxDepth ||
                    DepthAt(dialog, i + 1, j) > fMaxDepth)
                    continue;
                for (int k = 0; k < 3; ++k)
                    dSum += std::fabs(Shown(i, j, k) - Shown(i, j + 1, k)) + std::fabs(Shown(i, j, k) - Shown(i + 1, j, k));
            }
        return dSum;
    }
};
} // namespace

// The user's path: File > Render Photo... opens the dialog over the tree, the first run focuses on
// the centre, the second shows the preview; a click refocuses, an effect re-grades without
// rendering, and OK saves the photo at the chosen size.
TEST_F(RenderPhotoDialogGL, FileMenuPreviewsFocusesAndSavesThePhoto)
{
    QAction* pAction = FileAction(QStringLiteral("Render Photo..."));
    ASSERT_NE(pAction, nullptr);
    const QString strPath = m_folder.filePath(QStringLiteral("photo.png"));
    bool bRan = false;
    ActOnNextModal<CRenderPhotoDialog>([&](CRenderPhotoDialog* pDialog) {
        bRan = true;
        Ui_CRenderPhotoDialog& ui = *pDialog->GetForm();
        int vw = 0, vh = 0;
        Tree().GetSize(vw, vh, true);
        EXPECT_EQ(int(ui.m_pWidth->value()), vw);
        EXPECT_EQ(int(ui.m_pHeight->value()), vh);
        FewPasses(*pDialog);
        // A small preview: every pass costs software OpenGL about its pixels.
        pDialog->resize(500, 300);
        ui.m_pAspectRatio->setChecked(false);
        ui.m_pWidth->setValue(160);
        ui.m_pHeight->setValue(120);

        pDialog->OnTimer();
        ASSERT_NE(pDialog->GetDepthImage(), nullptr);
        EXPECT_EQ(pDialog->GetColorImage(), nullptr);
        const int nDepthWidth = int(FreeImage_GetWidth(pDialog->GetDepthImage()));
        const int nDepthHeight = int(FreeImage_GetHeight(pDialog->GetDepthImage()));
        const float fCentre = DepthAt(*pDialog, std::min(int(std::floor(nDepthHeight * 0.5f + 0.5f)), nDepthHeight - 1),
                                      std::min(int(std::floor(nDepthWidth * 0.5f + 0.5f)), nDepthWidth - 1));
        EXPECT_NEAR(ui.m_pFocusDistance->value(), fCentre, 0.0011);
        EXPECT_TRUE(pDialog->IsRenderNeeded());
        EXPECT_FALSE(ui.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());

        pDialog->OnTimer();
        ASSERT_NE(pDialog->GetColorImage(), nullptr);
        ASSERT_TRUE(ui.m_pPreview->HasImage());
        // The preview keeps the photo's shape inside the preview widget.
        const QImage first = ui.m_pPreview->GetImage();
        EXPECT_NEAR(double(first.width()) / first.height(), 160.0 / 120.0, 0.02);
        EXPECT_TRUE(first.width() == ui.m_pPreview->width() || first.height() == ui.m_pPreview->height());
        EXPECT_TRUE(ui.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        EXPECT_TRUE(ui.m_pToClipboard->isEnabled());
        EXPECT_FALSE(pDialog->IsRenderNeeded());

        // A click a quarter into the preview from its top-left focuses on the depth there.
        const int nLeft = (ui.m_pPreview->width() - first.width()) / 2;
        const int nTop = (ui.m_pPreview->height() - first.height()) / 2;
        QTest::mouseClick(ui.m_pPreview, Qt::LeftButton, {},
                          QPoint(nLeft + first.width() / 4, nTop + first.height() / 4));
        const float fX = float(first.width() / 4) / float(first.width());
        const float fY = 1.0f - float(first.height() / 4) / float(first.height());
        const int nDepthRow = int(std::floor(float(nDepthHeight) * fY + 0.5f));
        const int nDepthColumn = int(std::floor(float(nDepthWidth) * fX + 0.5f));
        EXPECT_NEAR(ui.m_pFocusDistance->value(), DepthAt(*pDialog, nDepthRow, nDepthColumn), 0.0011);
        EXPECT_TRUE(pDialog->IsRenderNeeded());
        pDialog->OnTimer();

        // An effect only grades again: the same linear image, another preview.
        FIBITMAP* pRendered = pDialog->GetColorImage();
        const QImage before = ui.m_pPreview->GetImage();
        ui.m_pExposure->SetValue(3.0f, false);
        EXPECT_FALSE(pDialog->IsRenderNeeded());
        EXPECT_TRUE(pDialog->IsTimerPending());
        pDialog->OnTimer();
        EXPECT_EQ(pDialog->GetColorImage(), pRendered);
        EXPECT_NE(ui.m_pPreview->GetImage(), before);

        pDialog->SetFileQuestion([&](const QString& strSuggested) {
            EXPECT_EQ(strSuggested, QStringLiteral("Linden.png"));
            return strPath;
        });
        ui.buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    pAction->trigger();
    EXPECT_TRUE(bRan);
    const QImage photo(strPath);
    ASSERT_EQ(photo.size(), QSize(160, 120));
    // Something other than one flat colour, and no temporary file beside it.
    EXPECT_NE(photo.pixel(80, 60), photo.pixel(2, 2));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("photo.png")}));
}

// Depth of field: with the focus on a branch its surroundings keep their detail; focused three times
// as far, the same region is the blurred copy. The wind the render switches off stays off.
TEST_F(RenderPhotoDialogGL, SharpAtTheFocusDistanceAndBlurredAwayFromIt)
{
    CTreeModel& model = Tree().GetModel();
    if (!model.IsWindEnabled())
        TriggerWindMenu(*m_pWindow, QStringLiteral("Enabled\t8"));
    ASSERT_TRUE(model.IsWindEnabled());
    CRenderPhotoDialog dialog(m_pWindow.get());
    dialog.PrepareFor(&Tree(), nullptr);
    FewPasses(dialog);
    const int W = 240;
    const int H = 240;
    ASSERT_TRUE(dialog.Render(W, H, true));
    ASSERT_EQ(dialog.GetColorImage(), nullptr);
    EXPECT_EQ(g_fPhotoShadowSoftness, 0.0f);

    // The nearest surface near the middle: part of the tree.
    int nRow = -1;
    float fNearest = 1e30f;
    for (int i = H / 4; i < 3 * H / 4; ++i)
        for (int j = W / 4; j < 3 * W / 4; ++j)
            if (DepthAt(dialog, i, j) < fNearest)
            {
                fNearest = DepthAt(dialog, i, j);
                nRow = i;
            }
    ASSERT_GE(nRow, 0);
    dialog.GetForm()->m_pFocusDistance->setValue(fNearest);
    ASSERT_TRUE(dialog.Render(W, H, true));
    int nWidth = 0, nHeight = 0;
    const std::vector<float> afSharp = ColourOf(dialog, nWidth, nHeight);
    ASSERT_EQ(nWidth, W);
    ASSERT_EQ(nHeight, H);
    dialog.GetForm()->m_pFocusDistance->setValue(fNearest * 3.0f);
    ASSERT_TRUE(dialog.Render(W, H, true));
    const std::vector<float> afBlurred = ColourOf(dialog, nWidth, nHeight);

    // The most detailed part of the tree near the focus distance: focused three times as far, all
    // of it lies nearer than half the focus distance and is fully the blurred copy.
    const float fMaxDepth = fNearest * 1.2f;
    double dSharp = 0.0;
    double dBlurred = 0.0;
    for (int i = 8; i < H - 8; i += 4)
        for (int j = 8; j < W - 8; j += 4)
        {
            const double d = Detail(dialog, afSharp, W, H, i, j, 8, fMaxDepth);
            if (d > dSharp)
            {
                dSharp = d;
                dBlurred = Detail(dialog, afBlurred, W, H, i, j, 8, fMaxDepth);
            }
        }
    EXPECT_GT(dSharp, 0.0);
    EXPECT_GT(dSharp, dBlurred * 1.5) << "sharp " << dSharp << " blurred " << dBlurred;
    EXPECT_FALSE(model.IsWindEnabled());
    EXPECT_EQ(g_fPhotoFocusDistance, 0.0f);
    EXPECT_EQ(g_fPhotoShadowSoftness, 0.0f);
}

// A preview's passes draw only the turned light's shadow map over one view of the frame: the
// Linden's soft shadows and leaf edges come out as whole-frame passes draw them, pixel for pixel.
TEST_F(RenderPhotoDialogGL, ShadowMapPassesGiveTheWholeFramePassesPicture)
{
    CRenderPhotoDialog dialog(m_pWindow.get());
    dialog.PrepareFor(&Tree(), nullptr);
    FewPasses(dialog);
    // The softest shadows: the light turns furthest between the passes.
    dialog.GetForm()->m_pShadowSharpness->SetValue(0.0f, false);
    const int W = 200;
    const int H = 200;
    ASSERT_TRUE(dialog.Render(W, H, true));
    ASSERT_TRUE(dialog.Render(W, H, true));
    int nWidth = 0, nHeight = 0;
    const std::vector<float> afShadowMaps = ColourOf(dialog, nWidth, nHeight);
    ASSERT_EQ(nWidth, W);
    ASSERT_EQ(nHeight, H);
    dialog.SetWholeFramePasses(true);
    ASSERT_TRUE(dialog.Render(W, H, true));
    const std::vector<float> afWholeFrames = ColourOf(dialog, nWidth, nHeight);
    // Hard shadows differ from the soft ones where the passes' shadows do.
    dialog.SetWholeFramePasses(false);
    dialog.GetForm()->m_pShadowSharpness->SetValue(1.0f, false);
    ASSERT_TRUE(dialog.Render(W, H, true));
    const std::vector<float> afHard = ColourOf(dialog, nWidth, nHeight);

    int nSoftened = 0;
    for (std::size_t i = 0; i < afShadowMaps.size(); ++i)
        nSoftened += std::fabs(Shown(afHard[i]) - Shown(afWholeFrames[i])) > 4.0 ? 1 : 0;
    // Within a level of the displayed 8 bits everywhere: the half floats of whole-frame passes.
    EXPECT_LE(LargestShownDifference(afShadowMaps, afWholeFrames), 1.0);
    EXPECT_GT(nSoftened, 100);
    EXPECT_EQ(g_fPhotoShadingTerm, 0.0f);
}

// A capture camera's render-photo button opens the dialog at the camera's export size, which the
// user cannot change, with the tree window looking through the camera, so that the preview and the
// photo are the camera's picture; the window's own view comes back afterwards. The next photo
// without a camera keeps the aspect again.
TEST_F(RenderPhotoDialogGL, CaptureCameraButtonPhotographsThroughTheCameraAtItsSize)
{
    CProjection* pOwnView = Tree().GetDisplaySystem().GetActiveProjection();
    ASSERT_NE(pOwnView, nullptr);
    CSceneCamera* pCamera = Tree().AddDroppedCamera();
    ASSERT_NE(pCamera, nullptr);
    // The new camera takes its kind, and so its export size, in the window's next frame.
    ZelProperty* pKind = pCamera->GetCameraProperty(CSceneCamera::CP_TYPE);
    ASSERT_NE(pKind, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pKind] { return !pKind->IsChanged(); }, 10000));
    std::int32_t nCameraWidth = 100, nCameraHeight = 100;
    pCamera->GetExportResolution(nCameraWidth, nCameraHeight);
    bool bRan = false;
    ActOnNextModal<CRenderPhotoDialog>([&](CRenderPhotoDialog* pDialog) {
        bRan = true;
        Ui_CRenderPhotoDialog& ui = *pDialog->GetForm();
        EXPECT_EQ(int(ui.m_pWidth->value()), std::min(nCameraWidth, int(ui.m_pWidth->maximum())));
        EXPECT_EQ(int(ui.m_pHeight->value()), std::min(nCameraHeight, int(ui.m_pHeight->maximum())));
        EXPECT_FALSE(ui.m_pWidth->isEnabled());
        EXPECT_FALSE(ui.m_pAspectRatio->isChecked());
        EXPECT_FALSE(ui.m_pAspectRatio->isVisible());
        EXPECT_FALSE(ui.m_pDouble->isVisible());
        EXPECT_TRUE(ui.m_pCameraMessage->isVisible());
        EXPECT_EQ(ui.m_pCameraMessage->text(), QStringLiteral("Set by camera '%1'").arg(pCamera->GetName()));
        CProjection* pLooking = Tree().GetDisplaySystem().GetActiveProjection();
        ASSERT_NE(pLooking, nullptr);
        EXPECT_EQ(pLooking->GetSceneCamera(), pCamera);
        ASSERT_NE(Tree().GetActiveView(), nullptr);
        // The view takes the camera's frame when it next draws, which a busy machine may delay.
        EXPECT_TRUE(QTest::qWaitFor([this] { return Tree().GetActiveView()->m_bSceneCameraView; }, 10000));
        pDialog->reject();
    });
    pCamera->OnPropertyAction(pCamera->GetCameraProperty(CSceneCamera::CP_RENDER_PHOTO));
    EXPECT_TRUE(bRan);
    EXPECT_EQ(Tree().GetDisplaySystem().GetActiveProjection(), pOwnView);
    EXPECT_EQ(pOwnView->GetSceneCamera(), nullptr);

    CRenderPhotoDialog dialog(m_pWindow.get());
    dialog.PrepareFor(&Tree(), pCamera);
    dialog.PrepareFor(&Tree(), nullptr);
    EXPECT_TRUE(dialog.GetForm()->m_pAspectRatio->isChecked());
    EXPECT_TRUE(dialog.GetForm()->m_pWidth->isEnabled());
}

// Cancelling the full-size render keeps what the preview made and writes or copies nothing: the
// dialog says so and stays open.
TEST_F(RenderPhotoDialogGL, CancelledPhotoWritesAndCopiesNothing)
{
    CRenderPhotoDialog dialog(m_pWindow.get());
    dialog.PrepareFor(&Tree(), nullptr);
    FewPasses(dialog);
    dialog.GetForm()->m_pAspectRatio->setChecked(false);
    dialog.GetForm()->m_pWidth->setValue(400);
    dialog.GetForm()->m_pHeight->setValue(300);
    ASSERT_TRUE(dialog.Render(100, 75, true));
    ASSERT_TRUE(dialog.Render(100, 75, true));
    FIBITMAP* pPreview = dialog.GetColorImage();
    ASSERT_NE(pPreview, nullptr);
    // Switched on again between the preview and OK: the cancelled render switches it off too.
    if (!Tree().GetModel().IsWindEnabled())
        TriggerWindMenu(*m_pWindow, QStringLiteral("Enabled\t8"));
    ASSERT_TRUE(Tree().GetModel().IsWindEnabled());
    // Thousands of passes: the progress window shows after three seconds on any driver.
    dialog.GetForm()->m_pFocusMaxBlur->SetValue(1.0f, false);
    bool bCancelled = false;
    bool bTold = false;
    ActOnNextModal<CProgressDialog>(
        [&](CProgressDialog* pProgress) {
            bCancelled = true;
            EXPECT_EQ(pProgress->GetLabel()->text(), QStringLiteral("Computing focus"));
            pProgress->Cancel();
        },
        60000);
    ActOnNextModal<QMessageBox>(
        [&](QMessageBox* pBox) {
            bTold = true;
            pBox->accept();
        },
        90000);
    const QString strPath = m_folder.filePath(QStringLiteral("cancelled.png"));
    dialog.SetFileQuestion([&](const QString&) { return strPath; });
    // Left unshown: outside its modal loop the pop-up closes when another window shows.
    dialog.Accepted();
    EXPECT_TRUE(bCancelled);
    EXPECT_TRUE(bTold);
    EXPECT_FALSE(QFile::exists(strPath));
    EXPECT_TRUE(QDir(m_folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.GetColorImage(), pPreview);
    EXPECT_EQ(dialog.GetLastError(), QStringLiteral("The photo was not rendered: nothing was saved or copied."));
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_FALSE(Tree().GetModel().IsWindEnabled());
    EXPECT_FALSE(WindMenuTicked());
    dialog.reject();
}

// The photo is taken in still air, and the wind stays off afterwards: the wind menu and the wind
// object's row in the property bar show it off.
TEST_F(RenderPhotoDialogGL, WindSwitchedOffForThePhotoStaysOff)
{
    CFan* pFan = Tree().GetModel().GetFan();
    ASSERT_NE(pFan, nullptr);
    if (!pFan->IsEnabled())
        TriggerWindMenu(*m_pWindow, QStringLiteral("Enabled\t8"));
    ASSERT_TRUE(pFan->IsEnabled());
    TriggerWindMenu(*m_pWindow, QStringLiteral("Edit wind properties..."));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pWindow->IsPropertyBarRebuildPending(); }, 5000));
    CScrollableToolboxItem* pRow = PropertyBarRow(*m_pWindow, QStringLiteral("Settings:Enabled"));
    ASSERT_NE(pRow, nullptr);
    auto* pSwitch = qobject_cast<QCheckBox*>(pRow->GetFocusWidget());
    ASSERT_NE(pSwitch, nullptr);
    ASSERT_TRUE(pSwitch->isChecked());

    QAction* pAction = FileAction(QStringLiteral("Render Photo..."));
    ASSERT_NE(pAction, nullptr);
    const QString strPath = m_folder.filePath(QStringLiteral("still.png"));
    bool bRan = false;
    ActOnNextModal<CRenderPhotoDialog>([&](CRenderPhotoDialog* pDialog) {
        bRan = true;
        SmallPreview(*pDialog);
        EXPECT_FALSE(pFan->IsEnabled());
        pDialog->SetFileQuestion([&](const QString&) { return strPath; });
        pDialog->GetForm()->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    pAction->trigger();
    EXPECT_TRUE(bRan);
    EXPECT_TRUE(QFile::exists(strPath));
    EXPECT_FALSE(pFan->IsEnabled());
    EXPECT_FALSE(Tree().GetModel().IsWindEnabled());
    EXPECT_FALSE(WindMenuTicked());
    EXPECT_TRUE(QTest::qWaitFor([this] {
        CScrollableToolboxItem* pShown = PropertyBarRow(*m_pWindow, QStringLiteral("Settings:Enabled"));
        auto* pBox = pShown != nullptr ? qobject_cast<QCheckBox*>(pShown->GetFocusWidget()) : nullptr;
        return pBox != nullptr && !pBox->isChecked();
    }, 5000));
}

// A name whose format cannot be written is refused as soon as it is chosen, before the full-size
// render: the dialog says so, stays open with its preview, and nothing is written.
TEST_F(RenderPhotoDialogGL, UnwritableFileNameIsRefusedBeforeTheRender)
{
    QAction* pAction = FileAction(QStringLiteral("Render Photo..."));
    ASSERT_NE(pAction, nullptr);
    const QString strPath = m_folder.filePath(QStringLiteral("noext"));
    bool bRan = false;
    bool bTold = false;
    ActOnNextModal<CRenderPhotoDialog>([&](CRenderPhotoDialog* pDialog) {
        bRan = true;
        SmallPreview(*pDialog);
        FIBITMAP* pPreview = pDialog->GetColorImage();
        const int nPreviewWidth = int(FreeImage_GetWidth(pPreview));
        ASSERT_NE(nPreviewWidth, 160);
        int nAsked = 0;
        pDialog->SetFileQuestion([&](const QString&) {
            ++nAsked;
            return strPath;
        });
        ActOnNextModal<QMessageBox>([&](QMessageBox* pBox) {
            bTold = true;
            pBox->accept();
        });
        pDialog->GetForm()->buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(nAsked, 1);
        EXPECT_TRUE(bTold);
        EXPECT_EQ(pDialog->GetLastError(),
                  QStringLiteral("The image format of [%1] is not one that can be written: the photo was not saved.")
                      .arg(strPath));
        // The preview's own render: no photo of 160 x 120 was made.
        EXPECT_EQ(pDialog->GetColorImage(), pPreview);
        EXPECT_EQ(int(FreeImage_GetWidth(pDialog->GetColorImage())), nPreviewWidth);
        EXPECT_TRUE(pDialog->isVisible());
        EXPECT_TRUE(pDialog->GetForm()->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        pDialog->reject();
    });
    pAction->trigger();
    EXPECT_TRUE(bRan);
    EXPECT_TRUE(QDir(m_folder.path()).entryList(QDir::Files).isEmpty());
}

// The saved photo of the oak draws its multisampled passes to the end, and the viewport gets its
// texture filtering back afterwards.
TEST_F(RenderPhotoDialogGL, FinalPhotoOfTheOakFinishes)
{
    ASSERT_TRUE(m_pWindow->OpenTree(InstalledSamplePath("VFX/Oak.avp")));
    ASSERT_EQ(Tree().GetName(), QStringLiteral("Oak.avp"));
    ASSERT_TRUE(WaitTreeSettled(Tree()));
    CTreeModel& model = Tree().GetModel();
    const int nFilterLevel = model.GetTextureFilterLevel();
    CRenderPhotoDialog dialog(m_pWindow.get());
    dialog.PrepareFor(&Tree(), nullptr);
    FewPasses(dialog);
    ASSERT_TRUE(dialog.Render(64, 54, false));
    ASSERT_TRUE(dialog.Render(64, 54, false));
    int nWidth = 0, nHeight = 0;
    const std::vector<float> afPixels = ColourOf(dialog, nWidth, nHeight);
    ASSERT_EQ(nWidth, 64);
    ASSERT_EQ(nHeight, 54);
    EXPECT_NE(std::vector<float>(afPixels.begin(), afPixels.begin() + 3),
              std::vector<float>(afPixels.begin() + (27 * 64 + 32) * 3, afPixels.begin() + (27 * 64 + 32) * 3 + 3));
    EXPECT_EQ(model.GetTextureFilterLevel(), nFilterLevel);
}

// A tree large enough that the view's passes are split over the side contexts, whose 8-bit
// pictures must not stand in for the passes' float colours and positions.
TEST_F(RenderPhotoDialogGL, ShadowMapPassesOfTheOakGiveItsWholeFramePassesPicture)
{
    ASSERT_TRUE(m_pWindow->OpenTree(InstalledSamplePath("VFX/Oak.avp")));
    ASSERT_TRUE(WaitTreeSettled(Tree()));
    CRenderPhotoDialog dialog(m_pWindow.get());
    dialog.PrepareFor(&Tree(), nullptr);
    FewPasses(dialog);
    const int W = 160;
    const int H = 136;
    ASSERT_TRUE(dialog.Render(W, H, true));
    ASSERT_TRUE(dialog.Render(W, H, true));
    int nWidth = 0, nHeight = 0;
    const std::vector<float> afShadowMaps = ColourOf(dialog, nWidth, nHeight);
    dialog.SetWholeFramePasses(true);
    ASSERT_TRUE(dialog.Render(W, H, true));
    const std::vector<float> afWholeFrames = ColourOf(dialog, nWidth, nHeight);
    ASSERT_EQ(afShadowMaps.size(), afWholeFrames.size());
    EXPECT_LE(LargestShownDifference(afShadowMaps, afWholeFrames), 1.0);
}
