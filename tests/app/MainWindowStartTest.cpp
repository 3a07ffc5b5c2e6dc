/*
 * Drives the main window through its File and Edit menu entries and checks the outcome in the open
 * tree windows, the undo steps and the stored settings. The fixture clears the settings and
 * replaces the platform file dialog before a test body runs. Modal dialogs are handled by
 * callbacks: WhenModal is given a handler for a dialog type first, then the menu entry is
 * triggered, and the handler fills in and closes the dialog. Values seen inside a handler are
 * captured into locals and checked after the dialog has gone. What shows later from the event loop
 * is waited for with a time limit.
 */
#include "app/CPreferencesDialog.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDescriptionButton.h"
#include "gui/library/CLaunchDialog.h"
#include "gui/library/COpenDialog.h"
#include "gui/library/CTreeImportDialog.h"
#include "gui/library/CTreeInfoDialog.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "nodes/structural/CStartNode.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/MainMenuAction.h"
#include "tests/support/ModalDialogDriver.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The helpers look menu entries up afresh on each call, so a test keeps no action of a menu whose
// texts change along with the undo steps.
class MainWindowStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QSettings outlives a single test, so recent files or a start-screen choice left by one
        // test would otherwise change the next one's result.
        ClearTestSettings();
        // A platform dialog would wait for a person. The replacement records a failure and answers
        // with an empty list, so no file is chosen.
        COpenDialog::SetNativeDialog([](QWidget*, const QString&, const QString&, const QString&, bool) {
            ADD_FAILURE() << "the platform dialog is never shown by these tests";
            return QStringList();
        });
    }

    // The text has to match the entry with its mnemonic, as in "&Open...". A missing entry is
    // reported with ADD_FAILURE because ASSERT macros work only in functions returning void.
    static QAction* FileAction(MainWindow& window, const QString& strText)
    {
        QAction* pAction = MainMenuAction(window, QStringLiteral("&File"), strText);
        if (pAction == nullptr)
            ADD_FAILURE() << "no File menu entry " << qPrintable(strText);
        return pAction;
    }

    // A disabled entry counts as missing, because triggering a disabled QAction does nothing and
    // the test would then fail further on with a less telling message.
    static QAction* EditAction(MainWindow& window, const QString& strText)
    {
        // The Undo and Redo texts carry the step's description, as in "Undo file info", so the
        // menu is brought up to date before the search by text.
        window.UpdateUndoMenu();
        QAction* pAction = MainMenuAction(window, QStringLiteral("&Edit"), strText);
        if (pAction == nullptr || !pAction->isEnabled())
        {
            ADD_FAILURE() << "no enabled Edit menu entry " << qPrintable(strText);
            return nullptr;
        }
        return pAction;
    }

    // Precondition: the model's start node is a CStartNode. The tests call this again for each
    // comparison, so they read the node the document holds at that moment.
    static CStartNode& StartNode(CTreeSubWindow& tree)
    {
        return *dynamic_cast<CStartNode*>(tree.GetDocument().GetModel().GetStartNode());
    }
};

TEST_F(MainWindowStartTest, TreeInfoChangesTheRootsInformationAsOneUndoStep)
{
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
    CTreeSubWindow* pTree = window.GetActiveTreeWindow();
    ASSERT_NE(pTree, nullptr);
    // A copy, not a reference: it has to keep the old values while the dialog changes the node's
    // own map.
    const std::map<QString, QString> mapBefore = StartNode(*pTree).GetTreeInformation();

    WhenModal<CTreeInfoDialog>([](CTreeInfoDialog& dialog) { dialog.reject(); });
    FileAction(window, "&Tree Info...")->trigger();
    EXPECT_EQ(StartNode(*pTree).GetTreeInformation(), mapBefore) << "Cancel changes nothing";
    // Counted after the cancelled dialog, so the one step expected below belongs to the accepted
    // dialog alone.
    const size_t uSteps = pTree->GetDocument().GetUndoSteps().size();

    WhenModal<CTreeInfoDialog>([](CTreeInfoDialog& dialog) {
        dialog.findChild<QLineEdit*>("m_pAuthor")->setText("Ann");
        // A custom entry takes two boxes: the first gives the key and the second its value, so
        // "Age" and "40" become mapExpected["Age"] = "40".
        dialog.findChild<QLineEdit*>("m_pCustom5")->setText("Age");
        dialog.findChild<QLineEdit*>("m_pCustom5Value")->setText("40");
        dialog.accept();
    });
    window.TreeInfo();
    std::map<QString, QString> mapExpected = mapBefore;
    mapExpected["Author"] = "Ann";
    mapExpected["Age"] = "40";
    EXPECT_EQ(StartNode(*pTree).GetTreeInformation(), mapExpected);
    // Three boxes were filled in but only one step may be added. The assertion also ensures that
    // the list is not empty before back() is read.
    ASSERT_EQ(pTree->GetDocument().GetUndoSteps().size(), uSteps + 1);
    EXPECT_EQ(pTree->GetDocument().GetUndoSteps().back().m_strDescription, "file info");
    EXPECT_TRUE(pTree->GetDocument().IsChanged());

    QAction* pUndo = EditAction(window, "Undo file info");
    ASSERT_NE(pUndo, nullptr) << "the Edit menu offers the step";
    pUndo->trigger();
    // Undo has to bring back the old author and also remove the added "Age" key; comparing the
    // whole maps covers both.
    EXPECT_EQ(StartNode(*window.GetActiveTreeWindow()).GetTreeInformation(), mapBefore);
}

TEST_F(MainWindowStartTest, NewOpensTheStartScreenAndATemplateStartsAnUntitledTree)
{
    MainWindow window;
    // cleanPath resolves the "..", so /x/bin gives /x/tree_templates/Games/Broadleaf.avp. The
    // recent files are searched for this exact text below.
    const QString strTemplate =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../tree_templates/Games/Broadleaf.avp");
    // Starts false, so the check after the trigger also fails if the handler never ran.
    bool bOnNewTab = false;
    WhenModal<CLaunchDialog>([&](CLaunchDialog& dialog) {
        bOnNewTab = dialog.findChild<QPushButton*>("m_pNewButton")->isChecked();
        dialog.findChild<QCheckBox*>("m_pStartup")->setChecked(false);
        dialog.OpenTree(strTemplate);
    });
    FileAction(window, "&New...")->trigger();
    EXPECT_TRUE(bOnNewTab);
    ASSERT_EQ(window.TreeWindows().size(), 1);
    CTreeSubWindow* pTree = window.GetActiveTreeWindow();
    EXPECT_TRUE(pTree->IsUntitled());
    EXPECT_TRUE(pTree->GetDocument().GetFileName().isEmpty()) << "saving asks for a name";
    EXPECT_FALSE(QSettings().value("recentFileList").toStringList().contains(strTemplate));
    EXPECT_FALSE(QSettings().value("ShowNewOnStart").toBool());

    // The Recent tab from its command; closing it keeps the box as it is.
    bool bOnRecentTab = false;
    WhenModal<CLaunchDialog>([&](CLaunchDialog& dialog) {
        bOnRecentTab = dialog.findChild<QPushButton*>("m_pRecentButton")->isChecked();
        dialog.reject();
    });
    FileAction(window, "Start Screen...")->trigger();
    EXPECT_TRUE(bOnRecentTab);
    EXPECT_FALSE(QSettings().value("ShowNewOnStart").toBool());
    EXPECT_EQ(window.TreeWindows().size(), 1);
}

TEST_F(MainWindowStartTest, OpenUsesTheBrowserForSeveralFilesAndTheNativePreferenceIsEditable)
{
    MainWindow window;
    const QStringList astrFiles = {InstalledSamplePath("Games/Linden.avp"), InstalledSamplePath("Learning/Hazel.avp")};
    QString strTitle;
    WhenModal<COpenDialog>([&](COpenDialog& dialog) {
        strTitle = dialog.windowTitle();
        dialog.CurrentClicked(astrFiles);
    });
    FileAction(window, "&Open...")->trigger();
    EXPECT_EQ(strTitle, "Open Arborvane Model File");
    EXPECT_EQ(window.TreeWindows().size(), 2);
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of reading out of range. The folder expected first is that of the first chosen file.
    EXPECT_EQ(QSettings().value("OpenDialog/Recents").toStringList().value(0), QFileInfo(astrFiles[0]).absolutePath());

    CPreferencesDialog preferences(window.GetPreferences(), &window);
    auto* pNative = preferences.findChild<QCheckBox*>("m_pwAlwaysUseNativeFileDialogs");
    ASSERT_NE(pNative, nullptr);
    EXPECT_EQ(pNative->text(), "Always use native file dialogs");
    EXPECT_FALSE(pNative->isChecked());
    // Whole on a laptop's screen of 768 rows, below its title bar and the desktop's panel: it was
    // 956 pixels tall.
    EXPECT_LE(preferences.sizeHint().height(), 680);
    EXPECT_LE(preferences.sizeHint().width(), 1280);
}

TEST_F(MainWindowStartTest, ImportTreePartsTakesOnlyTheChosenKinds)
{
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
    CTreeSubWindow* pTree = window.GetActiveTreeWindow();
    const size_t uGenerators = pTree->GetDocument().GetModel().GetGenerators().size();
    const QString strSource = InstalledSamplePath("Games/Spruce.avp");
    // Runs one whole import through both dialogs. With false, the generators box is unticked
    // first; with true, the import dialog is accepted as it opens.
    const auto importWith = [&](bool bGenerators) {
        WhenModal<COpenDialog>([&, bGenerators](COpenDialog& dialog) {
            // Registered from inside the file dialog's handler and before the file is chosen,
            // because the import dialog follows that choice.
            WhenModal<CTreeImportDialog>([bGenerators](CTreeImportDialog& import) {
                // click() toggles, so this relies on the box being ticked when the dialog opens.
                if (!bGenerators)
                    import.findChild<QCheckBox*>("m_pGenerators")->click();
                import.accept();
            });
            dialog.CurrentClicked(QStringList{strSource});
        });
        FileAction(window, "Import Tree Parts...")->trigger();
    };
    importWith(false);
    EXPECT_EQ(pTree->GetDocument().GetModel().GetGenerators().size(), uGenerators);
    importWith(true);
    EXPECT_GT(pTree->GetDocument().GetModel().GetGenerators().size(), uGenerators);
    EXPECT_EQ(window.TreeWindows().size(), 1) << "imported into the open tree";

    // The import is one step; taking it back and doing it again leaves a tree the window can draw and list.
    const size_t uImported = pTree->GetDocument().GetModel().GetGenerators().size();
    QAction* pUndo = EditAction(window, "Undo import file");
    ASSERT_NE(pUndo, nullptr);
    pUndo->trigger();
    // Lets queued window work run on the model right after the undo, before the count is read; the
    // redo below does the same.
    QCoreApplication::processEvents();
    EXPECT_EQ(pTree->GetDocument().GetModel().GetGenerators().size(), uGenerators);
    QAction* pRedo = EditAction(window, "Redo import file");
    ASSERT_NE(pRedo, nullptr);
    pRedo->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(pTree->GetDocument().GetModel().GetGenerators().size(), uImported);

    // A cancelled file question shows no import dialog.
    WhenModal<COpenDialog>([](COpenDialog& dialog) { dialog.reject(); });
    const size_t uAfter = pTree->GetDocument().GetModel().GetGenerators().size();
    // No handler for the import dialog is registered this time, so the call is expected to return
    // after the rejected file dialog with the generators unchanged.
    window.fileImport();
    EXPECT_EQ(pTree->GetDocument().GetModel().GetGenerators().size(), uAfter);
}

// Started with a tree named on the command line, the program enables the screen over it: it waits
// until that tree is closed.
TEST_F(MainWindowStartTest, StartedWithATreeTheStartScreenWaitsUntilItIsClosed)
{
    MainWindow window;
    int nShown = 0;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    window.EnableStartScreen();
    QCoreApplication::processEvents();
    EXPECT_EQ(nShown, 0);
    WhenModal<CLaunchDialog>([&nShown](CLaunchDialog& dialog) {
        ++nShown;
        dialog.reject();
    });
    FileAction(window, "&Close")->trigger();
    // The screen comes up from the event loop after the close, not within trigger(), so the test
    // polls for up to three seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nShown == 1; }, 3000));
}

TEST_F(MainWindowStartTest, AtStartAndWhenTheLastTreeClosesTheStartScreenShowsOnTheRecentTab)
{
    MainWindow window;
    int nShown = 0;
    // Registers a handler for one showing of the screen, so it is called again before the second
    // showing. The count tells the two apart.
    const auto expectStartScreen = [&nShown] {
        WhenModal<CLaunchDialog>([&nShown](CLaunchDialog& dialog) {
            EXPECT_TRUE(dialog.findChild<QPushButton*>("m_pRecentButton")->isChecked());
            ++nShown;
            dialog.reject();
        });
    };
    expectStartScreen();
    window.EnableStartScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nShown == 1; }, 3000));
    EXPECT_TRUE(QSettings().value("ShowNewOnStart").toBool()) << "the box, left checked, is stored";

    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    ASSERT_EQ(window.TreeWindows().size(), 2);
    FileAction(window, "&Close")->trigger();
    ASSERT_EQ(window.TreeWindows().size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(nShown, 1) << "a tree is still open";
    expectStartScreen();
    FileAction(window, "&Close")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nShown == 2; }, 3000));
    EXPECT_TRUE(window.TreeWindows().isEmpty());
    // Both closed windows are gone by now, each having asked for the screen: it showed once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(nShown, 2);
}

} // namespace

// The start screen's two buttons for a new file show their icon beside the title, clear of the
// title's and the description's text: the icon once sat centred between the two lines.
TEST_F(MainWindowStartTest, TheNewFileButtonsShowTheirIconBesideTheTitle)
{
    MainWindow window;
    // Faults are collected instead of asserted inside the handler: a fatal assertion would return
    // early, skip reject() and leave the dialog open.
    std::vector<std::string> astrFaults;
    // Hidden or missing buttons are skipped below, so this count is what makes their absence a
    // failure.
    int nButtons = 0;
    WhenModal<CLaunchDialog>([&](CLaunchDialog& dialog) {
        for (const char* szName : {"m_pNewGameFile", "m_pNewVFXFile"})
        {
            auto* pButton = dialog.findChild<CDescriptionButton*>(szName);
            if (pButton == nullptr || !pButton->isVisible())
                continue;
            ++nButtons;
            const QImage image = pButton->grab().toImage();
            const QRect icon = pButton->IconRect();
            // Gives the area the text takes up from the label's left edge, not the whole label:
            // with 200 pixels of room and a text 80 wide, the rectangle is 80 wide. An icon over
            // the label's empty end is therefore no fault.
            const auto textRect = [](const QLabel* pLabel) {
                const QRect contents = pLabel->geometry().marginsRemoved(pLabel->contentsMargins());
                const int nWidth = std::min(contents.width(), pLabel->fontMetrics().horizontalAdvance(pLabel->text()));
                return QRect(contents.left(), contents.top(), nWidth, contents.height());
            };
            if (icon.isEmpty() || !pButton->rect().contains(icon))
                astrFaults.push_back(std::string(szName) + ": no icon inside the button");
            if (icon.intersects(textRect(pButton->GetTitleLabel())) ||
                icon.intersects(textRect(pButton->GetDescriptionLabel())))
                astrFaults.push_back(std::string(szName) + ": the icon covers text");
            // Drawn: the icon's square holds pixels unlike the button's face beside it.
            const QRgb face = image.pixel(pButton->width() - 4, pButton->height() / 2);
            // Counts pixels more than 40 grey levels darker than the face: for a face of 240, a
            // grey of 199 counts and 200 does not. Positions outside the image are left out.
            int nDrawn = 0;
            for (int y = icon.top(); y <= icon.bottom(); ++y)
                for (int x = icon.left(); x <= icon.right(); ++x)
                    nDrawn += image.valid(x, y) && qGray(image.pixel(x, y)) + 40 < qGray(face) ? 1 : 0;
            // Both ends matter: too few dark pixels mean a blank square, too many a filled block.
            // For a 24 by 24 icon, 576 pixels, counts from 4 to 518 pass.
            if (nDrawn < 4 || nDrawn > icon.width() * icon.height() * 9 / 10)
                astrFaults.push_back(std::string(szName) + ": no icon drawn, " + std::to_string(nDrawn) + " dark pixels");
        }
        dialog.reject();
    });
    FileAction(window, "Start Screen...")->trigger();
    EXPECT_EQ(nButtons, 2);
    EXPECT_TRUE(astrFaults.empty()) << [&] {
        std::string strAll;
        for (const std::string& str : astrFaults)
            strAll += str + "\n";
        return strAll;
    }();
}
