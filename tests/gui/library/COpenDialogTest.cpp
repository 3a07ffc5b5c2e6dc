/*
 * Checks the file browser dialog: recent folders, bookmarks, history, typed paths, the switch to
 * the platform dialog, view settings and scrolling. Tests that need a returned file run the static
 * GetOpenFileName or GetOpenFileNames, with an action queued to work the dialog while that call
 * blocks. The others construct a dialog directly and read its widgets by object name. Settings
 * carry state from one dialog to the next, so several tests let one be destroyed and then look at
 * the stored values or at a second dialog.
 */
#include "gui/library/COpenDialog.h"

#include "gui/library/CDirectoryView.h"
#include "tests/support/ModalDialogDriver.h"
#include "tests/support/WidgetTestApp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace
{

const QString kstrFilter = QStringLiteral("Arborvane Model Files (*.avp)");

class COpenDialogTest : public ::testing::Test
{
protected:
    // Folder a holds two models and a text file that the filter hides, b holds one model and c is
    // empty, so the number of items tells which folder and filter are in force.
    void SetUp() override
    {
        ClearTestSettings();
        ASSERT_TRUE(m_folder.isValid());
        for (const char* pszFolder : {"a", "b", "c"})
            QDir(m_folder.path()).mkpath(QLatin1String(pszFolder));
        for (const char* pszFile : {"a/one.avp", "a/two.avp", "a/notes.txt", "b/three.avp"})
        {
            QFile file(Path(pszFile));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<Arborvane/>");
        }
        // The hook is static and outlives a test that installs its own. Setting it here each time
        // puts the failing default back and keeps a real platform window, which no test could
        // close, from opening.
        COpenDialog::SetNativeDialog([](QWidget*, const QString&, const QString&, const QString&, bool) {
            ADD_FAILURE() << "the platform dialog is never shown by these tests";
            return QStringList();
        });
    }

    QString Path(const char* pszName) const { return QDir(m_folder.path()).filePath(QLatin1String(pszName)); }

    // Runs the browser as the main window does; the action works inside it and must close it.
    QString Choose(const QString& strFolder, std::function<void(COpenDialog&)> action)
    {
        // Has to be queued before the next call, which does not return until the dialog is closed.
        // A cancelled dialog gives an empty string.
        WhenModal<COpenDialog>(std::move(action));
        return COpenDialog::GetOpenFileName(nullptr, "Open", kstrFilter, strFolder);
    }

    static QToolButton* Tool(COpenDialog& dialog, const char* pszName)
    {
        return dialog.findChild<QToolButton*>(QLatin1String(pszName));
    }

    QTemporaryDir m_folder;
};

TEST_F(COpenDialogTest, RecentFoldersKeepSixteenNewestFirstAndACancelChangesNothing)
{
    QStringList astrOld;
    // Fills the list to its limit, so that adding one more folder must push the last entry,
    // /old/15, out.
    for (int i = 0; i < 16; ++i)
        astrOld.append(QStringLiteral("/old/%1").arg(i));
    QSettings().setValue("OpenDialog/Recents", astrOld);
    const QString strFile = Path("a/one.avp");
    // The folder is recorded when a file is accepted, and it is the file's folder that goes to the
    // top, not the file.
    EXPECT_EQ(Choose(Path("a"), [&](COpenDialog& dialog) { dialog.CurrentClicked(QStringList{strFile}); }), strFile);
    QStringList astrRecents = QSettings().value("OpenDialog/Recents").toStringList();
    ASSERT_EQ(astrRecents.size(), 16);
    EXPECT_EQ(astrRecents.front(), Path("a"));
    EXPECT_FALSE(astrRecents.contains("/old/15")) << "the oldest goes";

    // Again from the same folder: moved to the top, no second entry.
    QSettings().setValue("OpenDialog/Recents", QStringList{Path("b"), Path("a")});
    Choose(Path("a"), [&](COpenDialog& dialog) { dialog.CurrentClicked(QStringList{strFile}); });
    EXPECT_EQ(QSettings().value("OpenDialog/Recents").toStringList(), (QStringList{Path("a"), Path("b")}));

    // Rejecting returns nothing and leaves the order of the list alone.
    EXPECT_TRUE(Choose(Path("a"), [](COpenDialog& dialog) { dialog.reject(); }).isEmpty());
    EXPECT_EQ(QSettings().value("OpenDialog/Recents").toStringList(), (QStringList{Path("a"), Path("b")}));

    // Listed with a trailing slash; a click lists that folder.
    COpenDialog dialog("Open", kstrFilter, Path("c"), nullptr);
    auto* pRecent = dialog.findChild<QListWidget*>("m_pRecent");
    ASSERT_EQ(pRecent->count(), 2);
    EXPECT_EQ(pRecent->item(1)->text(), Path("b") + "/");
    pRecent->setCurrentRow(1);
    // setCurrentRow only moves the current row and does not count as a click, so the signal is
    // emitted by hand.
    emit pRecent->clicked(pRecent->currentIndex());
    EXPECT_EQ(QDir::cleanPath(dialog.GetDirectoryView()->GetDirectory()), Path("b"));
}

TEST_F(COpenDialogTest, BookmarksAreStoredEvenAfterACancelAndSamplesComesFirst)
{
    // An entry is a name and a path joined by "@@@". "Broken" has no separator and "x@@@y@@@z" has
    // two, so both are dropped. The stored Samples entry gives way to the built-in one, which
    // leaves two rows: Samples and Work.
    QSettings().setValue("OpenDialog/Bookmarks",
                         QStringList{"Work@@@" + Path("b"), "Samples@@@/elsewhere", "Broken", "x@@@y@@@z"});
    {
        COpenDialog dialog("Open", kstrFilter, Path("a"), nullptr);
        auto* pBookmarks = dialog.findChild<QListWidget*>("m_pBookmarks");
        ASSERT_EQ(pBookmarks->count(), 2) << "invalid entries and stored Samples are dropped";
        EXPECT_EQ(pBookmarks->item(0)->text(), "Samples");
        EXPECT_EQ(pBookmarks->item(0)->data(Qt::UserRole).toString(),
                  QCoreApplication::applicationDirPath() + "/../samples");
        EXPECT_EQ(pBookmarks->item(1)->text(), "Work");
        // Adds the folder being shown, named after its last part: a.
        Tool(dialog, "m_pAddBookmark")->click();
        ASSERT_EQ(pBookmarks->count(), 3);
        EXPECT_EQ(pBookmarks->item(2)->text(), "a");
        // Even the built-in entry can be removed for as long as this dialog lives. Work then moves
        // up to row 0, which is why the click below leads to b.
        pBookmarks->item(0)->setSelected(true);
        Tool(dialog, "m_pRemoveBookmark")->click();
        // A click on a bookmark goes there.
        pBookmarks->setCurrentRow(0);
        emit pBookmarks->clicked(pBookmarks->currentIndex());
        EXPECT_EQ(QDir::cleanPath(dialog.GetDirectoryView()->GetDirectory()), Path("b"));
    }
    // The inner block has ended and destroyed the dialog, which was never accepted; the bookmarks
    // are stored all the same. Samples is not written, as each dialog adds it afresh.
    EXPECT_EQ(QSettings().value("OpenDialog/Bookmarks").toStringList(),
              (QStringList{"Work@@@" + Path("b"), "a@@@" + Path("a")}));
    COpenDialog again("Open", kstrFilter, Path("a"), nullptr);
    EXPECT_EQ(again.findChild<QListWidget*>("m_pBookmarks")->item(0)->text(), "Samples") << "back after deleting";
}

TEST_F(COpenDialogTest, BackAndForwardRetraceTheFoldersVisited)
{
    COpenDialog dialog("Open", kstrFilter, Path("a"), nullptr);
    const auto shown = [&] { return QDir::cleanPath(dialog.GetDirectoryView()->GetDirectory()); };
    EXPECT_FALSE(Tool(dialog, "m_pBack")->isEnabled());
    // A folder passed to CurrentClicked is entered, not returned. The history is now a, b, c, so
    // two steps back reach a and two forward reach c again.
    dialog.CurrentClicked(QStringList{Path("b")});
    dialog.CurrentClicked(QStringList{Path("c")});
    dialog.Back();
    dialog.Back();
    EXPECT_EQ(shown(), Path("a"));
    EXPECT_FALSE(Tool(dialog, "m_pBack")->isEnabled()) << "disabled at the oldest folder at once";
    dialog.Forward();
    dialog.Forward();
    EXPECT_EQ(shown(), Path("c"));
    EXPECT_FALSE(Tool(dialog, "m_pForward")->isEnabled());
    // Up goes to the parent of c, which is the temporary folder itself.
    Tool(dialog, "m_pUp")->click();
    EXPECT_EQ(shown(), m_folder.path());

    // A typed folder is listed (cleaned first); a typed path that does not exist is ignored.
    auto* pPath = dialog.findChild<QLineEdit*>("m_pCustomPath");
    // The blanks at both ends and the "b/../a/" in the middle must be cleaned away to arrive at a.
    pPath->setText(" " + Path("b") + "/../a/ ");
    emit pPath->returnPressed();
    EXPECT_EQ(shown(), Path("a"));
    pPath->setText(Path("missing"));
    emit pPath->returnPressed();
    EXPECT_EQ(shown(), Path("a"));
    // Listing folders and typing a wrong path must not close the dialog as accepted.
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(COpenDialogTest, ATypedOrDoubleClickedFileIsReturnedAndAFolderAmongTheChoiceIsEntered)
{
    EXPECT_EQ(Choose(Path("a"),
                     [&](COpenDialog& dialog) {
                         auto* pPath = dialog.findChild<QLineEdit*>("m_pCustomPath");
                         // The file lies in b while the browser shows a: a typed file is returned
                         // from wherever it is.
                         pPath->setText(Path("b/three.avp"));
                         emit pPath->returnPressed();
                     }),
              Path("b/three.avp"));

    WhenModal<COpenDialog>([&](COpenDialog& dialog) {
        // The choice mixes a file with a folder. The folder wins: b is entered, one.avp is not
        // returned, and the dialog stays open for another choice.
        dialog.CurrentClicked(QStringList{Path("a/one.avp"), Path("b")});
        EXPECT_TRUE(dialog.isVisible()) << "a folder in the choice is entered first";
        EXPECT_EQ(QDir::cleanPath(dialog.GetDirectoryView()->GetDirectory()), Path("b"));
        // Stands in for the view's own double click, which emits this signal.
        emit dialog.GetDirectoryView()->SetPath(Path("b/three.avp"));
    });
    EXPECT_EQ(COpenDialog::GetOpenFileNames(nullptr, "Open", kstrFilter, Path("a")), QStringList{Path("b/three.avp")});
}

TEST_F(COpenDialogTest, AChosenFileStaysChosenWhenItsFolderIsListedAgain)
{
    EXPECT_EQ(Choose(Path("a"),
                     [&](COpenDialog& dialog) {
                         CDirectoryView* pView = dialog.GetDirectoryView();
                         // The filter hides notes.txt, so two items mean that the folder is fully
                         // listed and item 0 is one.avp.
                         ASSERT_TRUE(QTest::qWaitFor([&] { return pView->GetShownItems().size() == 2u; }));
                         QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier,
                                           pView->GetShownItems()[0]->m_rect.center());
                         ASSERT_EQ(pView->GetSelectedFiles(), QStringList{Path("a/one.avp")});
                         auto* pOk = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
                         ASSERT_TRUE(pOk->isEnabled());
                         // Something else writes into the folder; the model's report lists it again.
                         QFile file(Path("a/four.avp"));
                         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                         file.close();
                         // Called directly so that the test does not depend on when the file
                         // system reports the change.
                         dialog.ReloadViewAgainTimer();
                         // By name four.avp comes before one.avp, so the chosen file may have
                         // changed its place. The selection has to follow the path, not the
                         // position, or the wrong file would be returned.
                         ASSERT_TRUE(QTest::qWaitFor([&] { return pView->GetShownItems().size() == 3u; }));
                         EXPECT_EQ(pView->GetSelectedFiles(), QStringList{Path("a/one.avp")});
                         EXPECT_TRUE(pOk->isEnabled());
                         pOk->click();
                     }),
              Path("a/one.avp"));
}

TEST_F(COpenDialogTest, CancellingTheNativeDialogCancelsTheRequest)
{
    bool bAskedForSeveral = false;
    // The replacement receives what the browser was opened with: the current folder, the same
    // filter, and whether several files may be chosen.
    COpenDialog::SetNativeDialog([&](QWidget*, const QString&, const QString& strFolder, const QString& strFilter, bool bMultiple) {
        bAskedForSeveral = bMultiple;
        EXPECT_EQ(QDir::cleanPath(strFolder), Path("a"));
        EXPECT_EQ(strFilter, kstrFilter);
        return QStringList();
    });
    // An empty answer from the platform dialog ends the browser too, instead of returning the user
    // to it.
    WhenModal<COpenDialog>([](COpenDialog& dialog) { dialog.findChild<QPushButton*>("m_pUseNative")->click(); });
    EXPECT_TRUE(COpenDialog::GetOpenFileNames(nullptr, "Open", kstrFilter, Path("a")).isEmpty());
    EXPECT_TRUE(bAskedForSeveral);

    COpenDialog::SetNativeDialog([&](QWidget*, const QString&, const QString&, const QString&, bool) {
        return QStringList{Path("a/two.avp")};
    });
    // A file chosen there becomes the result of the browser's own call, as if it had been picked
    // in the view.
    EXPECT_EQ(Choose(Path("a"), [](COpenDialog& dialog) { dialog.Native(); }), Path("a/two.avp"));
}

TEST_F(COpenDialogTest, ViewSettingsSurviveTheNextOpeningAndAllFilesDropsTheFilter)
{
    // Far above the slider's range, so the dialog has to limit it to 512. The second dialog below
    // shows 512 as well.
    QSettings().setValue("OpenDialog/IconSize", 9000);
    {
        COpenDialog dialog("Open", kstrFilter, Path("a"), nullptr);
        EXPECT_TRUE(Tool(dialog, "LeftRibbon")->isChecked()) << "Icons by default";
        EXPECT_EQ(dialog.findChild<QSlider*>("m_pIconSize")->value(), 512) << "pulled into range";
        Tool(dialog, "MiddleRibbon")->click();
        dialog.findChild<QComboBox*>("m_pSort")->setCurrentIndex(4);
        // Two items with the filter, three once All files also lets notes.txt in. Waiting for the
        // first count makes sure that the change to three comes from the check box.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetDirectoryView()->GetShownItems().size() == 2; }, 5000));
        dialog.findChild<QCheckBox*>("m_pAllFiles")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetDirectoryView()->GetShownItems().size() == 3; }, 5000))
            << "every file with All files";
    }
    // The first dialog is gone by now, so the view mode and the sorting can only come from the
    // settings.
    COpenDialog again("Open", kstrFilter, Path("a"), nullptr);
    EXPECT_TRUE(Tool(again, "MiddleRibbon")->isChecked());
    EXPECT_EQ(again.findChild<QComboBox*>("m_pSort")->currentIndex(), 4);
    EXPECT_EQ(again.findChild<QSlider*>("m_pIconSize")->value(), 512);
}

TEST_F(COpenDialogTest, AWheelNotchScrollsOneStepAndHomeAndEndJump)
{
    // Sixty empty files are enough to make the content taller than the window; the browser lists
    // them by name and does not need anything in them.
    for (int i = 0; i < 60; ++i)
    {
        QFile file(Path("c") + QStringLiteral("/t%1.avp").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    COpenDialog dialog("Open", kstrFilter, Path("c"), nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetDirectoryView()->GetShownItems().size() == 60; }, 5000));
    // Brings the layout up to date with the complete list, so that the scroll bar has its final
    // range before it is measured.
    dialog.ChangeView();
    QScrollBar* pBar = dialog.findChild<QScrollArea*>("m_pViewScroll")->verticalScrollBar();
    // Leaves room for more than two steps, so a notch that scrolled too far would show and not be
    // stopped by the end of the range.
    ASSERT_GT(pBar->maximum(), pBar->singleStep() * 2);
    // Qt counts a wheel notch as 120, and a negative value turns towards the user, which scrolls
    // down.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The wheel and the keys go to the view inside the scroll area, where the focus and pointer
    // would be, yet it is the surrounding bar that must move.
    QCoreApplication::sendEvent(dialog.GetDirectoryView(), &wheel);
    EXPECT_EQ(pBar->value(), pBar->singleStep());
    QTest::keyClick(dialog.GetDirectoryView(), Qt::Key_End);
    EXPECT_EQ(pBar->value(), pBar->maximum());
    QTest::keyClick(dialog.GetDirectoryView(), Qt::Key_Home);
    EXPECT_EQ(pBar->value(), 0);
    dialog.reject();
}

} // namespace
