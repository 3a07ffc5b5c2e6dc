/*
 * Drives the real main window through its image output: exporting a tree image, saving a model
 * with its thumbnail, and reloading textures after a preference change. The first two tests share
 * a fixture that opens a sample, waits for it to settle and supplies a temporary folder. The
 * export dialog blocks its caller, so its answers are queued on a polling timer before the command
 * that opens it. The texture test builds its own window and polls the material list while drawing
 * frames.
 */
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "framework/CAppPreferences.h"
#include "framework/ZelMasterXMLInterface.h"
#include "gui/render/CRenderModeImage.h"
#include "gui/render/CRenderModeImageDialog.h"
#include "gui/render/Ui_RenderModeImageDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "scene/helpers/CSceneCamera.h"
#include "tests/support/FileMenuAction.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Runs fnAnswer on the Render Images dialog once it runs modally (its preparation lets events run
// before that).
void WhenDialogRuns(const std::function<void(CRenderModeImageDialog&)>& fnAnswer)
{
    // The timer has no parent and outlives this call, which returns before any dialog exists. It
    // frees itself once it has found its dialog.
    auto* pTimer = new QTimer();
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, fnAnswer] {
        auto* pDialog = qobject_cast<CRenderModeImageDialog*>(QApplication::activeModalWidget());
        // Too early or some other modal widget: do nothing and look again at the next tick, 10 ms
        // later.
        if (pDialog == nullptr || !pDialog->IsRunningModally())
            return;
        // Stopped before the answer runs, since the answer may turn the event loop and a second
        // tick would answer twice. The deletion is deferred because this lambda, with its captured
        // fnAnswer, belongs to the timer's connection and is still executing.
        pTimer->stop();
        pTimer->deleteLater();
        fnAnswer(*pDialog);
    });
    pTimer->start(10);
}

// The running program with the Linden sample open.
class MainWindowRender : public testing::Test
{
protected:
    void SetUp() override
    {
        // The application must exist before any widget is built, which is why the window is made
        // here and not in a constructor.
        GLWidgetTestApp();
        ClearTestSettings();
        ASSERT_TRUE(folder.isValid());
        m_pWindow = std::make_unique<MainWindow>();
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
        ASSERT_TRUE(m_pWindow->OpenTree(InstalledSamplePath("Games/Linden.avp")));
        ASSERT_NE(m_pWindow->GetActiveTreeWindow(), nullptr);
        // Opening computes the tree and then its occlusion on its own.
        ASSERT_TRUE(WaitTreeSettled(m_pWindow->GetActiveTreeWindow()->GetTreeWindow()));
    }

    // Declared before the window, so it is destroyed after it: the files go only when the window
    // has gone.
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> m_pWindow;
};
} // namespace

// File > Export Tree Image... in the running program asks for the file and writes the image there
// at the chosen size.
TEST_F(MainWindowRender, FileMenuExportsTheTreeImageToTheChosenFile)
{
    MainWindow& window = *m_pWindow;
    for (const char* pszText : {"Export Tree Image...", "Export Material...", "Export Image Sequence..."})
        ASSERT_NE(FileMenuAction(window, QString::fromLatin1(pszText)), nullptr) << pszText;

    const QString strPath = folder.filePath(QStringLiteral("linden"));
    // Queued before the trigger below, which returns only after the dialog has closed. The image
    // can therefore be read on the very next line.
    WhenDialogRuns([&strPath](CRenderModeImageDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Tree Image"));
        dialog.SetFileQuestion([&strPath](const QString& strSuggested) {
            EXPECT_EQ(strSuggested, QStringLiteral("Linden.png"));
            // The answer has no extension, yet the file is read back as "linden.png": the export
            // adds the suffix.
            return strPath;
        });
        dialog.GetForm()->m_pMultisampling->setChecked(false);
        dialog.GetForm()->m_pAspectRatio->setChecked(false);
        dialog.GetForm()->m_pWidth->setValue(200);
        dialog.GetForm()->m_pHeight->setValue(150);
        dialog.GetForm()->m_pButtons->button(QDialogButtonBox::Ok)->click();
    });
    FileMenuAction(window, QStringLiteral("Export Tree Image..."))->trigger();
    const QImage image(strPath + QStringLiteral(".png"));
    EXPECT_EQ(image.size(), QSize(200, 150));

    // A capture camera fixes the size to its export resolution.
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CSceneCamera* pCamera = tree.GetModel().CreateSceneCamera();
    ASSERT_NE(pCamera, nullptr);
    WhenDialogRuns([&](CRenderModeImageDialog& dialog) {
        std::int32_t nWidth = 100;
        std::int32_t nHeight = 100;
        // The expected size is read from the camera itself, so the check holds whatever resolution
        // a new camera starts with.
        pCamera->GetExportResolution(nWidth, nHeight);
        EXPECT_EQ(dialog.GetCaptureCamera(), pCamera);
        EXPECT_FALSE(dialog.GetForm()->m_pWidth->isEnabled());
        EXPECT_EQ(int(dialog.GetForm()->m_pWidth->value()), nWidth);
        EXPECT_EQ(int(dialog.GetForm()->m_pHeight->value()), nHeight);
        EXPECT_EQ(dialog.GetImages().size(), 7u);
        // Cancelling ends the modal run, and RenderMaterialImage can return.
        dialog.reject();
    });
    window.RenderMaterialImage(pCamera);
}

// A saved model carries its thumbnail: 512 x 512 JPEG bytes under "Thumbnail", their count under
// "ThumbnailSize", as the library reads them without loading the model.
TEST_F(MainWindowRender, SavedModelCarriesItsThumbnail)
{
    MainWindow& window = *m_pWindow;
    const QString strPath = folder.filePath(QStringLiteral("Saved.avp"));
    ASSERT_TRUE(window.SaveActiveTree(strPath));

    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(strPath.toUtf8().constData()));
    // A missing entry reads as 0 and fails the next check, which also keeps a negative count out
    // of the buffer's size.
    const int nSize = xml.GetChildInt("ThumbnailSize", 0);
    ASSERT_GT(nSize, 1000);
    std::vector<std::uint8_t> auBytes(static_cast<std::size_t>(nSize));
    ASSERT_TRUE(xml.GetChildBinary("Thumbnail", auBytes.data(), auBytes.size()));
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(auBytes.data(), nSize, "JPG"));
    EXPECT_EQ(thumbnail.size(), QSize(512, 512));
}

// A new largest texture size in the preferences reaches the open tree's maps of the default
// resolution at once, without reloading them by hand.
TEST(MainWindowRenderTextures, ANewLargestTextureSizeReloadsTheDefaultResolutionMaps)
{
    // Filled by the call below and held to the end of the test, as the tree, view and assets are
    // references into this window.
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Learning/Hazel.avp", QSize(1000, 700));
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget& view = *pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, view));
    CAssets& assets = *tree.GetModel().GetAssets();
    const auto itBark = std::find_if(assets.GetMaterials().begin(), assets.GetMaterials().end(),
                                     [](const CAssets::SMaterial& material) {
                                         return QString::fromStdString(material.Maps[0].TexFilename).endsWith("Hazel_bark.png");
                                     });
    ASSERT_NE(itBark, assets.GetMaterials().end());
    // An index is kept instead of the iterator, which would dangle if a reload rebuilt the list.
    // ColorWidth looks the material up afresh at each poll.
    const std::ptrdiff_t nIndex = itBark - assets.GetMaterials().begin();
    const auto ColorWidth = [&] { return assets.GetMaterials()[std::size_t(nIndex)].m_aCombinedTextureSizes[0][0]; };
    ASSERT_EQ(assets.GetMaterials()[std::size_t(nIndex)].Resolution, 0);
    // The bark's picture is 512 pixels wide, under the preference's 2048.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Each poll draws a frame, so loading that happens while drawing can go forward during the
        // wait.
        view.grabFramebuffer();
        return ColorWidth() == 512.0f;
    }, 60000)) << ColorWidth();

    CAppPreferences preferences = pWindow->GetPreferences();
    // Must lie below the picture's own 512 to have an effect: a limit of 256 gives 256, while 1024
    // would leave the width at 512 and prove nothing.
    preferences.m_nMaxTextureResolution = 256;
    pWindow->SetPreferences(preferences);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        view.grabFramebuffer();
        return ColorWidth() == 256.0f;
    }, 20000)) << ColorWidth();
}
