#include "app/MainWindow.h"

#include "app/CTreeSubWindow.h"
#include "export/CAtlasItemEditor.h"
#include "gui/export/CAtlasPreview.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "tests/support/ExportDialogSession.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// The widget position of the centre of the pick picture's pixels that carry index nIndex; false
// when none does.
bool FindPickedPixel(const CAtlasPreview& preview, int nIndex, QPoint& position)
{
    const QImage& image = preview.GetPickImage();
    if (image.isNull())
        return false;
    long nSumX = 0, nSumY = 0, nCount = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb rgb = image.pixel(x, y);
            if (CAtlasItemEditor::DecodePickColor(std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)),
                                                  std::uint8_t(qBlue(rgb))) == nIndex)
            {
                nSumX += x;
                nSumY += y;
                ++nCount;
            }
        }
    if (nCount == 0)
        return false;
    const int m = std::min(preview.width(), preview.height());
    const float fx = (float(nSumX) / float(nCount) + 0.5f) / float(image.width());
    const float fy = (float(nSumY) / float(nCount) + 0.5f) / float(image.height());
    position = QPoint(std::max(0, (preview.width() - m) / 2) + int(fx * float(m)),
                      std::max(0, (preview.height() - m) / 2) + int(fy * float(m)));
    return true;
}

int CountPixels(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffffu) == (colour & 0xffffffu) ? 1 : 0;
    return n;
}
} // namespace

// The export dialog's atlas pane as the user works it: Show lays the atlas out, a drag moves the
// item under the cursor with its yellow halo, the Games export keeps the move in the tree, and the
// next export offers it again and opens the pane with it.
TEST(MainWindowAtlasPreview, DraggedItemsReachTheExportAndAreOfferedNextTime)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
    model.SetAtlasAdjustments({});
    if (model.NeedsCompute() || !model.IsComputeFinished())
    {
        ASSERT_TRUE(model.ComputeHeadless(0));
    }

    CAtlasItemEditor::Adjustments mapMoved;
    SExportSession session;
    session.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, true, "obj");
        dialog.SetOptionText(31, QStringLiteral("Everything"));
        dialog.Refresh();
        ASSERT_TRUE(dialog.GetShowAtlasButton()->isEnabled());
        dialog.GetShowAtlasButton()->click();
        dialog.RecomputeAtlas();
        CAtlasPreview& preview = *dialog.GetAtlasPreview();
        ASSERT_TRUE(preview.isVisible());
        ASSERT_GT(preview.GetEditor().GetItems().size(), 1u);
        const QImage before = preview.grabFramebuffer();
        EXPECT_EQ(CountPixels(before, qRgb(255, 255, 0)), 0);
        QPoint point;
        ASSERT_TRUE(FindPickedPixel(preview, 0, point));
        const QPoint target = point + QPoint(preview.width() / 20, 0);
        QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, point);
        QMouseEvent move(QEvent::MouseMove, QPointF(point + QPoint(1, 0)), preview.mapToGlobal(QPointF(point)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&preview, &move);
        QMouseEvent move2(QEvent::MouseMove, QPointF(target), preview.mapToGlobal(QPointF(target)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&preview, &move2);
        QTest::mouseRelease(&preview, Qt::LeftButton, Qt::NoModifier, target);
        EXPECT_EQ(preview.CountSelected(), 1);
        const QImage after = preview.grabFramebuffer();
        EXPECT_GT(CountPixels(after, qRgb(255, 255, 0)), 20);
        preview.GetAtlasAdjustments(mapMoved);
        ASSERT_EQ(mapMoved.size(), 1u);
        EXPECT_GT(mapMoved.begin()->second.m_vTranslate[0], 0.0f);
        EXPECT_NEAR(mapMoved.begin()->second.m_vTranslate[1], 0.0f, 1e-6f);
        // R twice: the tool buttons follow the keys.
        QTest::keyClick(&preview, Qt::Key_R);
        EXPECT_TRUE(dialog.GetAtlasToolButton(CAtlasItemEditor::ScaleUniform)->isChecked());
        QTest::keyClick(&preview, Qt::Key_R);
        EXPECT_TRUE(dialog.GetAtlasToolButton(CAtlasItemEditor::Scale)->isChecked());
    };
    session.Run(window, folder.filePath("Tree.obj"), false);
    ASSERT_FALSE(mapMoved.empty());
    const auto& mapStored = model.GetAtlasAdjustments();
    ASSERT_EQ(mapStored.size(), 1u);
    EXPECT_EQ(mapStored.begin()->first.toStdString(), mapMoved.begin()->first);
    EXPECT_FLOAT_EQ(mapStored.begin()->second[0], mapMoved.begin()->second.m_vTranslate[0]);
    EXPECT_TRUE(window.GetActiveTreeWindow()->GetDocument().IsChanged());

    // Next time: the question is answered Yes, the pane opens and lays the stored move out again.
    bool bOffered = false;
    CAtlasItemEditor::Adjustments mapAgain;
    SExportSession next;
    next.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
        bOffered = dialog.GetShowAtlasButton()->isChecked();
        dialog.RecomputeAtlas();
        dialog.GetAtlasAdjustments(mapAgain);
        dialog.GetButtonBox()->button(QDialogButtonBox::Cancel)->click();
    };
    next.Run(window, folder.filePath("Tree2.obj"), false);
    EXPECT_TRUE(bOffered);
    ASSERT_EQ(mapAgain.size(), 1u);
    EXPECT_FLOAT_EQ(mapAgain.begin()->second.m_vTranslate[0], mapMoved.begin()->second.m_vTranslate[0]);

    // Answered No: the pane, open as last time, lays the atlas out without the stored move, however
    // long the question stood.
    CAtlasItemEditor::Adjustments mapDeclined{{"stale", {}}};
    SExportSession declined;
    declined.m_bDeclineAdjustments = true;
    declined.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
        EXPECT_TRUE(dialog.GetShowAtlasButton()->isChecked());
        dialog.RecomputeAtlas();
        mapDeclined.clear();
        dialog.GetAtlasAdjustments(mapDeclined);
        dialog.GetButtonBox()->button(QDialogButtonBox::Cancel)->click();
    };
    declined.Run(window, folder.filePath("Tree3.obj"), false);
    EXPECT_TRUE(mapDeclined.empty());
}

// With two trees open and "Combine all open trees" on, the pane lays out the atlas the combined
// export writes: both trees' materials, not the active tree's alone.
TEST(MainWindowAtlasPreview, ACombinedExportPreviewsEveryOpenTreesMaterials)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Smooth_willow.avp")));
    std::size_t nAlone = 0;
    std::size_t nCombined = 0;
    SExportSession session;
    session.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, true, "obj");
        dialog.SetOptionText(31, QStringLiteral("Everything"));
        dialog.Refresh();
        dialog.GetShowAtlasButton()->click();
        dialog.RecomputeAtlas();
        nAlone = dialog.GetAtlasPreview()->GetEditor().GetItems().size();
        dialog.SetOptionBool(0, true);
        dialog.Refresh();
        dialog.RecomputeAtlas();
        nCombined = dialog.GetAtlasPreview()->GetEditor().GetItems().size();
        dialog.GetButtonBox()->button(QDialogButtonBox::Cancel)->click();
    };
    session.Run(window, folder.filePath("Trees.obj"), false);
    EXPECT_GT(nAlone, 0u);
    EXPECT_GT(nCombined, nAlone);
}

// Opening and closing the atlas pane again and again keeps the dialog on the screen and gives back
// the width it had without the pane.
TEST(MainWindowAtlasPreview, ThePaneOpensWithinTheScreenAndClosesToTheFormerWidth)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    SExportSession session;
    session.m_fnConfigure = [&](CCombinedExportDialog& dialog) {
        ChooseFileType(dialog, true, "obj");
        dialog.Refresh();
        const QRect screen = window.screen()->availableGeometry();
        // The pane may open with the dialog, as the last export left it.
        dialog.GetHideAtlasButton()->click();
        QCoreApplication::processEvents();
        // As wide as a user may have left it last time.
        dialog.resize(screen.width() * 2 / 3, dialog.height());
        // Its layout keeps it at least as wide as its options need.
        QCoreApplication::processEvents();
        const int nWidth = dialog.width();
        for (int nRound = 0; nRound < 3; ++nRound)
        {
            SCOPED_TRACE(nRound);
            dialog.GetShowAtlasButton()->click();
            QCoreApplication::processEvents();
            EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << dialog.frameGeometry().x() << " "
                                                                 << dialog.frameGeometry().width();
            dialog.GetHideAtlasButton()->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(dialog.width(), nWidth);
        }
        dialog.GetButtonBox()->button(QDialogButtonBox::Cancel)->click();
    };
    session.Run(window, folder.filePath("Tree.obj"), false);
}
