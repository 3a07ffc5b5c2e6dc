#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CProgressDialog.h"
#include "gui/render/CRenderModeImage.h"
#include "gui/render/CRenderModeImageDialog.h"
#include "gui/render/Ui_RenderModeImageDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "tests/support/SampleWindowGLTest.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
class RenderModeImageDialogGL : public SampleWindowGLTest
{
protected:
    // A dialog of the kind prepared for the tree, as the menu prepares it, without running it.
    std::unique_ptr<CRenderModeImageDialog> Dialog(int nKind)
    {
        auto pDialog = std::make_unique<CRenderModeImageDialog>(m_pWindow.get());
        pDialog->PrepareFor(&Tree(), nKind);
        return pDialog;
    }

    // Multisampling is left on only where a test says: software OpenGL takes seconds a pass with it.
    static void SetSize(CRenderModeImageDialog& dialog, int nWidth, int nHeight)
    {
        dialog.GetForm()->m_pMultisampling->setChecked(false);
        dialog.GetForm()->m_pAspectRatio->setChecked(false);
        dialog.GetForm()->m_pWidth->setValue(nWidth);
        dialog.GetForm()->m_pHeight->setValue(nHeight);
    }

    QString Path(const char* pszName) const { return m_folder.filePath(QString::fromLatin1(pszName)); }

    // Pixels clearly unlike the colour: the tree, its ground and ruler.
    static int CountOther(const QImage& image, QRgb background)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const QRgb pixel = image.pixel(x, y);
                n += std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
                             std::abs(qBlue(pixel) - qBlue(background)) >
                         90
                         ? 1
                         : 0;
            }
        return n;
    }

};
} // namespace

// One image per row, named from the chosen path and the row's suffix, at the chosen size, over the
// overriding background colour.
TEST_F(RenderModeImageDialogGL, TreeImageRowsWriteFilesAtTheChosenSizeOverTheBackground)
{
    auto pDialog = Dialog(CRenderModeImageDialog::KIND_TREE_IMAGE);
    ASSERT_EQ(pDialog->GetImages().size(), 1u);
    SetSize(*pDialog, 320, 200);
    pDialog->GetForm()->m_pMultisampling->setChecked(true);
    pDialog->GetForm()->m_pOverrideBackground->setChecked(true);
    pDialog->GetForm()->m_pGround->setChecked(false);
    pDialog->GetImages()[0]->m_pBackgroundRGB->SetColor(QColor(255, 0, 0));
    pDialog->AddImage();
    pDialog->GetImages()[1]->m_pBackgroundRGB->SetColor(QColor(0, 0, 255));
    ASSERT_TRUE(pDialog->Render(Path("tree.PNG"), nullptr, true));
    EXPECT_EQ(pDialog->GetWrittenFiles(), QStringList({Path("tree.png"), Path("tree_2.png")}));

    const QImage red(Path("tree.png"));
    ASSERT_EQ(red.size(), QSize(320, 200));
    EXPECT_GT(qRed(red.pixel(2, 2)), 240);
    EXPECT_LT(qGreen(red.pixel(2, 2)), 10);
    EXPECT_GT(CountOther(red, qRgb(255, 0, 0)), 320 * 200 / 100);
    const QImage blue(Path("tree_2.png"));
    EXPECT_GT(qBlue(blue.pixel(317, 197)), 240);
    EXPECT_LT(qRed(blue.pixel(317, 197)), 10);
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).size(), 2);

    // An alpha row: the opacity render's brightness is the alpha, zero on the black background.
    pDialog->GetImages()[1]->m_pAlpha->setCurrentIndex(pDialog->GetRenderModes().IndexOf("Material / Opacity") + 1);
    // A JPEG has no alpha: its images keep the colour, and every row's file is written.
    ASSERT_TRUE(pDialog->Render(Path("alpha.jpg"), nullptr, true));
    EXPECT_FALSE(QImage(Path("alpha.jpg")).isNull());
    EXPECT_FALSE(QImage(Path("alpha_2.jpg")).isNull());
    ASSERT_TRUE(pDialog->Render(Path("alpha.png"), nullptr, true));
    const QImage alpha(Path("alpha_2.png"));
    ASSERT_TRUE(alpha.hasAlphaChannel());
    EXPECT_EQ(qAlpha(alpha.pixel(2, 2)), 0);
    int nOpaqueGreen = 0;
    for (int y = 0; y < alpha.height(); ++y)
        for (int x = 0; x < alpha.width(); ++x)
        {
            const QRgb pixel = alpha.pixel(x, y);
            nOpaqueGreen += qAlpha(pixel) == 255 && qBlue(pixel) < 200 ? 1 : 0;
        }
    EXPECT_GT(nOpaqueGreen, 320 * 200 / 200);
}

// With a 1:1 safe frame in a wide viewport the framebuffer is as tall as wide and the output keeps
// its centre rows: a 400 x 200 image is the middle of the 400 x 400 one.
TEST_F(RenderModeImageDialogGL, SafeFrameOutputKeepsTheCentreRowsOfTheTallerFramebuffer)
{
    Tree().GetSetting(CTreeWindow::VS_SAFE_FRAME_SHOW)->SetBool(true);
    Tree().GetSetting(CTreeWindow::VS_SAFE_FRAME_WIDTH)->SetInt(512);
    Tree().GetSetting(CTreeWindow::VS_SAFE_FRAME_HEIGHT)->SetInt(512);
    int vw = 0, vh = 0;
    Tree().GetSize(vw, vh, false);
    ASSERT_GT(vw, vh);
    auto pDialog = Dialog(CRenderModeImageDialog::KIND_TREE_IMAGE);
    SetSize(*pDialog, 400, 400);
    ASSERT_TRUE(pDialog->Render(Path("square.png"), nullptr, true));
    SetSize(*pDialog, 400, 200);
    ASSERT_TRUE(pDialog->Render(Path("wide.png"), nullptr, true));
    const QImage square(Path("square.png"));
    const QImage wide(Path("wide.png"));
    ASSERT_EQ(square.size(), QSize(400, 400));
    ASSERT_EQ(wide.size(), QSize(400, 200));
    int nDifferent = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            nDifferent += square.pixel(x, y + 100) != wide.pixel(x, y) ? 1 : 0;
    EXPECT_LT(nDifferent, 400 * 200 / 100);
    EXPECT_GT(CountOther(wide, wide.pixel(1, 1)), 400);
}

// The material dialog writes its seven maps; streaking fills what lies outside the opacity mask
// with the nearest covered colour, and leaves the opacity map itself as drawn.
TEST_F(RenderModeImageDialogGL, MaterialMapsAreStreakedOutsideTheMaskExceptTheOpacity)
{
    auto pDialog = Dialog(CRenderModeImageDialog::KIND_MATERIAL);
    ASSERT_EQ(pDialog->GetImages().size(), 7u);
    SetSize(*pDialog, 128, 128);
    ASSERT_TRUE(pDialog->Render(Path("leaf.png"), nullptr, true));
    ASSERT_EQ(pDialog->GetWrittenFiles().size(), 7);
    for (const char* pszName : {"leaf.png", "leaf_Opacity.png", "leaf_Normal.png", "leaf_Gloss.png", "leaf_AO.png",
                                "leaf_Subsurface.png", "leaf_SubsurfaceAmount.png"})
        EXPECT_TRUE(QFileInfo::exists(Path(pszName))) << pszName;
    const QImage colour(Path("leaf.png"));
    const QImage opacity(Path("leaf_Opacity.png"));
    ASSERT_EQ(colour.size(), QSize(128, 128));
    int nUncovered = 0;
    int nBlackColour = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (qGreen(opacity.pixel(x, y)) < 10)
            {
                ++nUncovered;
                nBlackColour += qGray(colour.pixel(x, y)) < 3 ? 1 : 0;
            }
    EXPECT_GT(nUncovered, 128 * 128 / 4);
    EXPECT_LT(nBlackColour, nUncovered / 100);
    EXPECT_LT(qGray(opacity.pixel(1, 1)), 3);
}

// One EXR file for all rows, whose named half channels OpenEXR reads back; the normal map's are
// linear.
TEST_F(RenderModeImageDialogGL, MaterialExrHoldsNamedHalfChannelsOfEveryRow)
{
    auto pDialog = Dialog(CRenderModeImageDialog::KIND_MATERIAL);
    SetSize(*pDialog, 64, 32);
    ASSERT_TRUE(pDialog->Render(Path("leaf.exr"), nullptr, true));
    ASSERT_EQ(pDialog->GetWrittenFiles(), QStringList(Path("leaf.exr")));
    Imf::InputFile file(Path("leaf.exr").toUtf8().constData());
    const Imath::Box2i window = file.header().dataWindow();
    EXPECT_EQ(window.max.x - window.min.x + 1, 64);
    EXPECT_EQ(window.max.y - window.min.y + 1, 32);
    int nChannels = 0;
    for (auto it = file.header().channels().begin(); it != file.header().channels().end(); ++it)
    {
        ++nChannels;
        EXPECT_EQ(it.channel().type, Imf::HALF) << it.name();
        EXPECT_EQ(it.channel().pLinear, std::string(it.name()).rfind("Normal.", 0) == 0) << it.name();
    }
    EXPECT_EQ(nChannels, 21);
    for (const char* pszName : {"R", "G", "B", "Opacity.R", "Normal.B", "SubsurfaceAmount.B"})
        EXPECT_NE(file.header().channels().findChannel(pszName), nullptr) << pszName;
}

// A 30-frame turntable writes numbered files; Cancel in the progress window stops a run and keeps
// none of its files, while the earlier run's stay.
TEST_F(RenderModeImageDialogGL, TurntableSequenceWritesNumberedFramesAndCancelKeepsNone)
{
    auto pDialog = Dialog(CRenderModeImageDialog::KIND_SEQUENCE);
    SetSize(*pDialog, 96, 64);
    pDialog->GetForm()->m_pLength->setValue(1.0);
    ASSERT_EQ(int(pDialog->GetForm()->m_pFrames->value()), 30);
    pDialog->GetForm()->m_pTurntable->setChecked(true);
    ASSERT_TRUE(pDialog->Render(Path("spin.png"), nullptr, true));
    ASSERT_EQ(pDialog->GetWrittenFiles().size(), 30);
    EXPECT_EQ(pDialog->GetWrittenFiles().front(), Path("spin_0000.png"));
    EXPECT_EQ(pDialog->GetWrittenFiles().back(), Path("spin_0029.png"));
    EXPECT_NE(QImage(Path("spin_0000.png")), QImage(Path("spin_0007.png")));

    const QImage first(Path("spin_0000.png"));
    QTimer::singleShot(0, m_pWindow.get(), [this] {
        if (auto* pProgress = m_pWindow->findChild<CProgressDialog*>())
            pProgress->Cancel();
    });
    pDialog->GetForm()->m_pTurntable->setChecked(false);
    EXPECT_FALSE(pDialog->Render(Path("spin.png"), nullptr, true));
    EXPECT_TRUE(pDialog->GetWrittenFiles().isEmpty());
    EXPECT_EQ(QImage(Path("spin_0000.png")), first);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).size(), 30);
}

// A sequence that includes the wind switches it on and moves it on by a frame's time for every
// frame: the tree sways from picture to picture, and the wind is off again afterwards.
TEST_F(RenderModeImageDialogGL, ASequenceWithWindShowsTheTreeSwaying)
{
    ASSERT_FALSE(Tree().GetModel().IsWindEnabled());
    auto pDialog = Dialog(CRenderModeImageDialog::KIND_SEQUENCE);
    SetSize(*pDialog, 160, 128);
    ASSERT_TRUE(pDialog->GetForm()->m_pWind->isChecked());
    pDialog->GetForm()->m_pLength->setValue(1.0);
    ASSERT_TRUE(pDialog->Render(Path("sway.png"), nullptr, true));
    ASSERT_EQ(pDialog->GetWrittenFiles().size(), 30);
    const QImage first(Path("sway_0000.png"));
    // Every frame has its own step of the wind, the first ones too.
    EXPECT_NE(first, QImage(Path("sway_0001.png")));
    EXPECT_NE(QImage(Path("sway_0001.png")), QImage(Path("sway_0002.png")));
    EXPECT_NE(first, QImage(Path("sway_0014.png")));
    EXPECT_NE(first, QImage(Path("sway_0029.png")));
    // Frames drawn while the viewport holds a wind frame of its own move on too.
    EXPECT_NE(QImage(Path("sway_0014.png")), QImage(Path("sway_0029.png")));
    EXPECT_FALSE(Tree().GetModel().IsWindEnabled());
}

// The thumbnail is 512 x 512 whatever the viewport, as JPEG.
TEST_F(RenderModeImageDialogGL, DocumentThumbnailIsASquareJpegOfTheTree)
{
    const QByteArray bytes = CRenderModeImageDialog::RenderDocumentThumbnail(Tree());
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes, "JPG"));
    EXPECT_EQ(image.size(), QSize(512, 512));
    EXPECT_GT(CountOther(image, image.pixel(1, 1)), 512 * 512 / 100);
}

// A save that fails part-way keeps no file of the run, and the file an earlier run wrote stays.
TEST_F(RenderModeImageDialogGL, FailedSaveKeepsNoFileOfTheRunAndTheEarlierOnes)
{
    auto pDialog = Dialog(CRenderModeImageDialog::KIND_TREE_IMAGE);
    SetSize(*pDialog, 64, 48);
    ASSERT_TRUE(pDialog->Render(Path("kept"), nullptr, true));
    ASSERT_EQ(pDialog->GetWrittenFiles(), QStringList(Path("kept.png")));
    const QImage earlier(Path("kept.png"));
    pDialog->GetForm()->m_pWidth->setValue(80);
    pDialog->AddImage();
    // The second row's file would go to a folder that is not there.
    pDialog->GetImages()[1]->m_pSuffix->setText(QStringLiteral("no/such"));
    EXPECT_FALSE(pDialog->Render(Path("kept.png"), nullptr, true));
    EXPECT_TRUE(pDialog->GetWrittenFiles().isEmpty());
    EXPECT_EQ(QImage(Path("kept.png")), earlier);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList(QStringLiteral("kept.png")));
}
