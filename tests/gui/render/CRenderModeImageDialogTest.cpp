/*
 * Checks the naming and size rules of image export as plain functions, then the dialog that
 * applies them. The dialog tests run on a fake render window: Prepared builds a dialog and fits it
 * to that window, the test changes form fields or rows, and the effect is read back from the
 * widgets. Stored settings are the state that can outlive a dialog, so they are cleared before
 * each fixture test. No picture is drawn here; the one Render call is expected to refuse its path.
 */
#include "gui/render/CRenderModeImageDialog.h"

#include "app/MainWindow.h"
#include "gui/kit/IImageRenderWindow.h"
#include "gui/render/CRenderModeImage.h"
#include "gui/render/ImageRenderRules.h"
#include "gui/render/Ui_RenderModeImageDialog.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "tests/support/FakeImageRenderWindow.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Members are destroyed in reverse order, so the fake tree goes before the main window. Dialogs
// are locals of the tests and go before both, which keeps their pointer to the tree valid.
class RenderModeImageDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must come first: one test stores an ExportImage_TreeImage group, and another expects
        // that there is none.
        ClearTestSettings();
        m_pWindow = std::make_unique<MainWindow>();
        m_pTree = std::make_unique<CFakeImageRenderWindow>();
    }

    // The dialog gets a plain pointer to the tree, which the fixture goes on owning. A test may
    // change the tree's size and call PrepareFor again on the same dialog.
    std::unique_ptr<CRenderModeImageDialog> Prepared(int nKind)
    {
        auto pDialog = std::make_unique<CRenderModeImageDialog>();
        pDialog->PrepareFor(m_pTree.get(), nKind);
        return pDialog;
    }
    static QStringList Suffixes(const CRenderModeImageDialog& dialog)
    {
        QStringList astr;
        for (const CRenderModeImage* pImage : dialog.GetImages())
            astr.push_back(pImage->m_pSuffix->text());
        return astr;
    }

    // The real main window answers the application's questions (the render-modes folder).
    std::unique_ptr<MainWindow> m_pWindow;
    std::unique_ptr<CFakeImageRenderWindow> m_pTree;
};
} // namespace

TEST(ImageRenderRules, FileNamesFollowThePathSuffixAndFrame)
{
    using namespace ImageRenderRules;
    struct SCase
    {
        const char* pszPath;
        const char* pszSuffix;
        int nFrame;
        int nFrames;
        const char* pszExpected;
    };
    // Frame -1 means a single image without a number. The extension comes out in lower case, and
    // an underscore is put before a suffix that does not bring its own, so "2" gives tree_2 and
    // "_top" gives tree_top. The number's width follows the count of frames, not the frame: frame
    // 7 of 12000 is 00007.
    const SCase aCases[] = {
        {"/out/tree.PNG", "", -1, 1, "/out/tree.png"},
        {"/out/tree.PNG", "2", -1, 1, "/out/tree_2.png"},
        {"/out/tree.png", "_top", -1, 1, "/out/tree_top.png"},
        {"/out/a.png", "", 0, 300, "/out/a_0000.png"},
        {"/out/a.png", "", 299, 300, "/out/a_0299.png"},
        {"/out/a.png", "Opacity", 7, 12000, "/out/a_Opacity_00007.png"},
        {"/out.v2/a.tif", "", -1, 1, "/out.v2/a.tif"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(ImageFileName(c.pszPath, c.pszSuffix, c.nFrame, FrameDigits(c.nFrames)), QString(c.pszExpected))
            << c.pszExpected;
    // Four digits are the least. The count decides, so 10000 frames take five digits although the
    // last one is number 9999.
    EXPECT_EQ(FrameDigits(0), 4);
    EXPECT_EQ(FrameDigits(9999), 4);
    EXPECT_EQ(FrameDigits(10000), 5);
    // An EXR file name takes no suffix, as one file holds all rows; the suffix goes into the
    // channel names instead.
    EXPECT_EQ(ExrFileName("/out/leaf.EXR", 3, 4), QStringLiteral("/out/leaf_0003.exr"));
    EXPECT_EQ(ExrChannelName("", 'R'), QStringLiteral("R"));
    EXPECT_EQ(ExrChannelName("Normal", 'B'), QStringLiteral("Normal.B"));
    // A path without extension is a PNG, also below a folder with a dot.
    EXPECT_EQ(WithImageExtension("/out/tree"), QStringLiteral("/out/tree.png"));
    EXPECT_EQ(WithImageExtension("/out.v2/tree"), QStringLiteral("/out.v2/tree.png"));
    EXPECT_EQ(WithImageExtension("/out/tree.jpg"), QStringLiteral("/out/tree.jpg"));
    // The folder is dropped and only the last extension replaced, so a dot inside the name
    // survives.
    EXPECT_EQ(DefaultImageName("/trees/Old.oak.avp"), QStringLiteral("Old.oak.png"));
    EXPECT_EQ(DefaultImageName(""), QStringLiteral(".png"));
}

TEST(ImageRenderRules, SizesKeepTheirShapeWithinTheLimits)
{
    using namespace ImageRenderRules;
    int w = 5000, h = 2500;
    // Both sides are changed in place by one factor: 4096 / 5000 turns 2500 into 2048. In the next
    // case 1000 * 4096 / 9000 is 455.1, which gives 455.
    ClampToMaxSide(w, h);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 2048);
    w = 1000, h = 9000;
    ClampToMaxSide(w, h);
    EXPECT_EQ(h, 4096);
    EXPECT_EQ(w, 455);
    EXPECT_EQ(NextPowerOfTwo(600), 1024);
    EXPECT_EQ(NextPowerOfTwo(300), 512);
    EXPECT_EQ(NextPowerOfTwo(4096), 4096);
    // The flag says which side the value is for. As a width, 1000 gives a height of 1000 * 900 /
    // 1600 = 562.5, returned as 562. As a height, 3000 would need a width of 5333, so the pair is
    // brought down to 4096 x 2304.
    FitToViewport(true, 1000.0, 1600, 900, w, h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 562);
    FitToViewport(false, 3000.0, 1600, 900, w, h);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 2304);
    // A 1:1 safe frame in a wide output: the framebuffer is as tall as wide, the output its middle.
    EXPECT_EQ(SafeFrameHeight(1920, 1080, 800, 800), 1920);
    EXPECT_EQ((SafeFrameHeight(1920, 1080, 800, 800) - 1080) / 2, 420);
    // A tall output already has more rows than the 1080 its square frame needs, so its height
    // stays.
    EXPECT_EQ(SafeFrameHeight(1080, 1920, 800, 800), 1920);
}

TEST_F(RenderModeImageDialogTest, InstalledRenderModesAreNamedForTheUser)
{
    auto pDialog = Prepared(CRenderModeImageDialog::KIND_TREE_IMAGE);
    const SRenderModeList& modes = pDialog->GetRenderModes();
    // The two lists run in parallel: an index found by name is used to look up the path.
    ASSERT_EQ(modes.m_astrNames.size(), modes.m_astrPaths.size());
    const int nOpacity = modes.IndexOf(QStringLiteral("Material / Opacity"));
    ASSERT_GE(nOpacity, 0);
    EXPECT_EQ(modes.m_astrPaths[nOpacity], QStringLiteral("_Material/____Opacity.fx"));
    EXPECT_GE(modes.IndexOf(QStringLiteral("Material / Subsurface Amount")), 0);
    EXPECT_EQ(modes.m_astrNames.front(), QStringLiteral("Lit"));
    // The shown name comes from the path: folder and file are joined by " / ", the underscores go,
    // and the extension is dropped in either case.
    EXPECT_EQ(SRenderModeList::NameOf(QStringLiteral("Other/Billboard_Subsurface_Amount.FX")),
              QStringLiteral("Other / BillboardSubsurfaceAmount"));
    // A missing name selects "None" in an alpha list and nothing in a colour list.
    CRenderModeImage* pImage = pDialog->GetImages().front();
    modes.Select(pImage->m_pAlpha, QStringLiteral("Nowhere"));
    EXPECT_EQ(pImage->m_pAlpha->currentText(), QStringLiteral("None"));
    modes.Select(pImage->m_pRGB, QStringLiteral("Nowhere"));
    EXPECT_EQ(pImage->m_pRGB->currentIndex(), -1);
    modes.Select(pImage->m_pAlpha, QStringLiteral("Material / Opacity"));
    // GetAlphaMode gives an index into the mode list, not into the combo box, where "None" takes a
    // place of its own.
    EXPECT_EQ(pImage->GetAlphaMode(), nOpacity);
}

TEST_F(RenderModeImageDialogTest, SizesFollowTheViewportAndTheKind)
{
    m_pTree->m_nWidth = 5000;
    m_pTree->m_nHeight = 2500;
    for (int nKind : {0, 1})
    {
        auto pDialog = Prepared(nKind);
        // Both kinds give the same size here because 4096 and 2048 are already powers of two. The
        // 600 x 300 viewport below shows the difference: kind 1 rounds each side up.
        EXPECT_EQ(pDialog->GetForm()->m_pWidth->value(), 4096) << nKind;
        EXPECT_EQ(pDialog->GetForm()->m_pHeight->value(), 2048) << nKind;
    }
    m_pTree->m_nWidth = 600;
    m_pTree->m_nHeight = 300;
    auto pMaterial = Prepared(1);
    EXPECT_EQ(pMaterial->GetForm()->m_pWidth->value(), 1024);
    EXPECT_EQ(pMaterial->GetForm()->m_pHeight->value(), 512);
    EXPECT_EQ(pMaterial->windowTitle(), QStringLiteral("Export Material"));

    // Keep aspect ratio: the other side follows the viewport's shape.
    m_pTree->m_nWidth = 1600;
    m_pTree->m_nHeight = 900;
    auto pImage = Prepared(0);
    ASSERT_TRUE(pImage->GetForm()->m_pAspectRatio->isChecked());
    pImage->GetForm()->m_pWidth->setValue(1000);
    EXPECT_EQ(pImage->GetForm()->m_pHeight->value(), 562);
    // A second preparation after the viewport changed shape refits; without the aspect it stays.
    m_pTree->m_nWidth = 900;
    m_pTree->m_nHeight = 900;
    // The fields held 1000 x 562, a shape that no longer fits the square viewport, so both are set
    // anew.
    pImage->PrepareFor(m_pTree.get(), 0);
    EXPECT_EQ(pImage->GetForm()->m_pWidth->value(), 900);
    EXPECT_EQ(pImage->GetForm()->m_pHeight->value(), 900);
    // The aspect box is cleared before the width is set; otherwise the height would follow to 640.
    pImage->GetForm()->m_pAspectRatio->setChecked(false);
    pImage->GetForm()->m_pWidth->setValue(640);
    m_pTree->m_nWidth = 1600;
    pImage->PrepareFor(m_pTree.get(), 0);
    EXPECT_EQ(pImage->GetForm()->m_pWidth->value(), 640);
    EXPECT_EQ(pImage->GetForm()->m_pHeight->value(), 900);
}

TEST_F(RenderModeImageDialogTest, MaterialResetGivesTheSevenRowsInOrder)
{
    auto pDialog = Prepared(CRenderModeImageDialog::KIND_MATERIAL);
    const std::vector<CRenderModeImage*> apImages = pDialog->GetImages();
    ASSERT_EQ(apImages.size(), 7u);
    EXPECT_EQ(Suffixes(*pDialog), QStringList({"", "Opacity", "Normal", "Gloss", "AO", "Subsurface", "SubsurfaceAmount"}));
    const QStringList astrModes = {"Material / Color", "Material / Opacity", "Material / Normal", "Material / Gloss",
                                   "AO", "Material / Subsurface", "Material / Subsurface Amount"};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(apImages[std::size_t(i)]->m_pRGB->currentText(), astrModes[i]);
        EXPECT_EQ(apImages[std::size_t(i)]->m_pAlpha->currentText(), QStringLiteral("None"));
        // Titles count from 1, while positions in the list count from 0.
        EXPECT_EQ(apImages[std::size_t(i)]->m_pName->title(), QString::number(i + 1));
    }
    EXPECT_EQ(apImages[0]->m_pBackgroundRGB->GetColor(), QColor(40, 64, 32));
    EXPECT_EQ(apImages[2]->m_pBackgroundRGB->GetColor(), QColor(128, 128, 255));
    const Ui_RenderModeImageDialog& ui = *pDialog->GetForm();
    // With cleared settings these are the kind's own defaults. Streaking fills the area outside
    // the opacity mask, and with the aspect box off either side can be set alone.
    EXPECT_TRUE(ui.m_pOverrideBackground->isChecked());
    EXPECT_TRUE(ui.m_pStreak->isChecked());
    EXPECT_FALSE(ui.m_pShadows->isChecked());
    EXPECT_FALSE(ui.m_pGround->isChecked());
    EXPECT_FALSE(ui.m_pAspectRatio->isChecked());
    EXPECT_FALSE(ui.m_pSequence->isChecked());

    auto pSequence = Prepared(CRenderModeImageDialog::KIND_SEQUENCE);
    EXPECT_EQ(pSequence->GetImages().size(), 1u);
    EXPECT_TRUE(pSequence->GetForm()->m_pSequence->isChecked());
    EXPECT_TRUE(pSequence->GetForm()->m_pWind->isChecked());
    // The first row takes the viewport's background.
    EXPECT_EQ(pSequence->GetImages()[0]->m_pBackgroundRGB->GetColor(), QColor::fromRgbF(0.25f, 0.5f, 0.75f));
}

TEST_F(RenderModeImageDialogTest, NewRowsTakeTheSmallestFreeNumberAndDeletingRenumbers)
{
    auto pDialog = Prepared(CRenderModeImageDialog::KIND_TREE_IMAGE);
    pDialog->AddImage();
    pDialog->AddImage();
    EXPECT_EQ(Suffixes(*pDialog), QStringList({"", "2", "3"}));
    // Renaming "3" to "4" leaves 3 free. The next row takes 3 although it stands fourth, and the
    // one after it skips the used 4 and takes 5.
    pDialog->GetImages()[2]->m_pSuffix->setText(QStringLiteral("4"));
    pDialog->AddImage();
    pDialog->AddImage();
    EXPECT_EQ(Suffixes(*pDialog), QStringList({"", "2", "4", "3", "5"}));

    pDialog->GetImages()[1]->m_pDelete->click();
    // The list is fetched after the click, as a copy from before would still hold the deleted row.
    // Suffixes stay as they were; only positions and titles close up, so the row with suffix "4"
    // is now titled 2.
    const std::vector<CRenderModeImage*> apImages = pDialog->GetImages();
    ASSERT_EQ(apImages.size(), 4u);
    EXPECT_EQ(Suffixes(*pDialog), QStringList({"", "4", "3", "5"}));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(apImages[std::size_t(i)]->GetPosition(), i);
        EXPECT_EQ(apImages[std::size_t(i)]->m_pName->title(), QString::number(i + 1));
    }
}

TEST_F(RenderModeImageDialogTest, FramesFollowLengthRateAndTheTimeline)
{
    auto pDialog = Prepared(CRenderModeImageDialog::KIND_SEQUENCE);
    Ui_RenderModeImageDialog& ui = *pDialog->GetForm();
    EXPECT_EQ(ui.m_pFrames->value(), 300);
    ui.m_pFps->setValue(24);
    // Frames are length times rate: 300 at the start and 240 at 24 a second both mean 10 seconds.
    EXPECT_EQ(ui.m_pFrames->value(), 240);
    // The timeline's range is 0 to the model's end frame.
    STimelineData timeline = m_pTree->GetImageModel().GetTimelineData();
    timeline.m_uiEndFrame = 120;
    m_pTree->GetImageModel().SetTimelineData(timeline);
    // From here the frame count is fixed by the timeline, and length and rate follow each other:
    // 120 frames at 24 a second last 5 seconds, and a length of 8 brings the rate to 15.
    ui.m_pUseTimeline->setChecked(true);
    EXPECT_EQ(ui.m_pFrames->value(), 120);
    EXPECT_EQ(ui.m_pLength->value(), 5);
    ui.m_pLength->setValue(8);
    EXPECT_EQ(ui.m_pFps->value(), 15);
    EXPECT_EQ(ui.m_pFrames->value(), 120);
    // A timeline of its own gives the range.
    pDialog->SetTimeline([](int& nStart, int& nEnd) { nStart = 10, nEnd = 70; }, nullptr);
    ui.m_pFps->setValue(30);
    // The range 10 to 70 counts as 70 - 10 = 60 frames, which last 2 seconds at 30 a second.
    EXPECT_EQ(ui.m_pFrames->value(), 60);
    EXPECT_EQ(ui.m_pLength->value(), 2);
    EXPECT_FALSE(ui.m_pRotations->isEnabled());
    // click() acts like the user's click and emits clicked() too, which setChecked() does not.
    ui.m_pTurntable->click();
    EXPECT_TRUE(ui.m_pRotations->isEnabled());
}

TEST_F(RenderModeImageDialogTest, SettingsKeepOptionsAndRowsPerKind)
{
    {
        auto pDialog = Prepared(CRenderModeImageDialog::KIND_TREE_IMAGE);
        pDialog->GetForm()->m_pShadows->setChecked(false);
        pDialog->GetForm()->m_pFps->setValue(12);
        pDialog->AddImage();
        CRenderModeImage* pImage = pDialog->GetImages()[1];
        pImage->m_pSuffix->setText(QStringLiteral("_top"));
        pImage->m_pBackgroundRGB->SetColor(QColor(10, 20, 30));
        pDialog->GetRenderModes().Select(pImage->m_pRGB, QStringLiteral("Wireframe"));
        pDialog->GetRenderModes().Select(pImage->m_pAlpha, QStringLiteral("Material / Opacity"));
        // Saving is asked for directly, since nothing accepts the dialog here. The block then
        // ends, so the dialog read back below is a new one that can know these values only from
        // the settings.
        pDialog->SaveSettings(CRenderModeImageDialog::KindKey(0));
    }
    {
        // A stored mode name that is gone reads as the first mode and "None".
        QSettings settings;
        settings.beginGroup(QStringLiteral("ExportImage_TreeImage"));
        // The size 2 has to be given. Without it QSettings would take the size from the indexes
        // written here, which is 1, and the second row would be lost on reading.
        settings.beginWriteArray(QStringLiteral("Images"), 2);
        settings.setArrayIndex(0);
        settings.setValue(QStringLiteral("RGB"), QStringLiteral("Gone"));
        settings.setValue(QStringLiteral("Alpha"), QStringLiteral("Gone too"));
        settings.endArray();
    }
    auto pDialog = Prepared(CRenderModeImageDialog::KIND_TREE_IMAGE);
    EXPECT_FALSE(pDialog->GetForm()->m_pShadows->isChecked());
    EXPECT_EQ(pDialog->GetForm()->m_pFps->value(), 12);
    ASSERT_EQ(pDialog->GetImages().size(), 2u);
    // Select alone leaves a colour list without a choice when the name is missing. Reading the
    // settings has to end on a usable mode, so the first one is chosen.
    EXPECT_EQ(pDialog->GetImages()[0]->m_pRGB->currentIndex(), 0);
    EXPECT_EQ(pDialog->GetImages()[0]->m_pAlpha->currentText(), QStringLiteral("None"));
    const CRenderModeImage* pImage = pDialog->GetImages()[1];
    EXPECT_EQ(pImage->m_pSuffix->text(), QStringLiteral("_top"));
    EXPECT_EQ(pImage->m_pBackgroundRGB->GetColor(), QColor(10, 20, 30));
    // The choices are stored by name, so they are looked up again in the new dialog's list.
    EXPECT_EQ(pImage->m_pRGB->currentText(), QStringLiteral("Wireframe"));
    EXPECT_EQ(pImage->m_pAlpha->currentText(), QStringLiteral("Material / Opacity"));
    // Other kinds keep their own.
    EXPECT_TRUE(Prepared(CRenderModeImageDialog::KIND_SEQUENCE)->GetForm()->m_pShadows->isChecked());
}

TEST_F(RenderModeImageDialogTest, UnknownFormatsAndCancelledQuestionsWriteNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto pDialog = Prepared(CRenderModeImageDialog::KIND_TREE_IMAGE);
    EXPECT_FALSE(pDialog->Render(folder.filePath(QStringLiteral("tree.notanimage")), nullptr, true));
    EXPECT_TRUE(pDialog->GetWrittenFiles().isEmpty());
    QString strSuggested;
    // Takes the place of the file dialog. The empty string it returns means that the user
    // cancelled.
    pDialog->SetFileQuestion([&strSuggested](const QString& strName) {
        strSuggested = strName;
        return QString();
    });
    pDialog->Accepted();
    // The question is given a ready name, in the form DefaultImageName makes for a document called
    // Old.oak.
    EXPECT_EQ(strSuggested, QStringLiteral("Old.oak.png"));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    // Cancelling must not store the options either. This holds only because SetUp cleared the
    // settings first.
    EXPECT_FALSE(QSettings().childGroups().contains(QStringLiteral("ExportImage_TreeImage")));
}
