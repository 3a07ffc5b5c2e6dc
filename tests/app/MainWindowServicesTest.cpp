/*
 * Drives a real MainWindow through its public services and menu actions, then checks the effect on
 * the tree model, the dialogs shown and the stored settings. Most tests use a fixture that opens a
 * freshly written tree; those that need a tree with several generators open the Hazel sample in a
 * window of its own. Modal dialogs block their caller, so a test arms a handler with
 * ActOnNextModal before the call that opens one. Work the window defers to its idle step is
 * awaited through the scheduler's Idle signal or QTest::qWaitFor. Settings, the selection style,
 * the OpenMP thread count and the working folder are shared by the whole process, so setup clears
 * the settings and several tests put back what they changed.
 */
#include "app/CIdleScheduler.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CAppPreferences.h"
#include "framework/CSplineProperty.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/document/SUndoStep.h"
#include "model/generators/CGenerator.h"
#include "render/CNodeManipulator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CProjector.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NewTreeFile.h"
#include "tests/support/NextModal.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QGuiApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <omp.h>

namespace
{

// Holds one main window with one new tree open. The two raw pointers lead into objects reached
// through the window, so they are valid only while the window lives and while no undo or deletion
// has replaced what they point to.
class MainWindowServicesTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use the pointers
    // without checking them again.
    void SetUp() override
    {
        // Must come before the window is made, because the window takes its preferences from the
        // settings store and would otherwise start with those of an earlier test.
        ClearTestSettings();
        m_pWindow = std::make_unique<MainWindow>();
        ASSERT_TRUE(m_pWindow->OpenTree(WriteNewTree(m_folder, QStringLiteral("Services.avp"))));
        m_pTree = &m_pWindow->GetActiveTreeWindow()->GetTreeWindow();
        m_pGenerator = m_pTree->GetModel().GetTreeGenerator();
        ASSERT_NE(m_pGenerator, nullptr);
    }

    // Hands the key straight to the tree window's handler, so the test needs neither a shown
    // window nor keyboard focus. If the key opens a modal dialog, the call returns only after the
    // dialog has closed.
    void PressKey(int nKey)
    {
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
        m_pTree->KeyPressEvent(&press);
    }

    // Declared before the window so that it is destroyed after it: the tree file's folder outlives
    // the window that has the file open.
    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_pWindow;
    // Borrowed from the active tree window; dangling once m_pWindow is reset.
    CTreeWindow* m_pTree = nullptr;
    // The tree generator as it was after opening. An undo can put another object in its place, so
    // the rename test asks the model again afterwards.
    CGenerator* m_pGenerator = nullptr;
};

} // namespace

// Checks both halves of a deselection: the model changes at once, while the property bar is only
// marked for a rebuild and is emptied at the next idle step.
TEST_F(MainWindowServicesTest, DeselectAllClearsTheTreeAndEmptiesThePropertyBar)
{
    m_pGenerator->SetSelected(true);
    m_pWindow->RebuildPropertyBar();
    ASSERT_EQ(m_pWindow->GetPropertyBar()->GetObjects().size(), 1u);

    // What a click on empty space in the view asks of the application.
    m_pWindow->DeselectAll();
    EXPECT_FALSE(m_pGenerator->IsSelected());
    EXPECT_TRUE(m_pWindow->IsPropertyBarRebuildPending());
    // The wait runs the event loop, which lets the scheduler reach its idle step; without it the
    // bar would still list the generator.
    QSignalSpy idles(&m_pWindow->GetScheduler(), &CIdleScheduler::Idle);
    ASSERT_TRUE(idles.wait(2000));
    EXPECT_TRUE(m_pWindow->GetPropertyBar()->GetObjects().empty());
}

// Follows a rename from the key through the dialog to the undo step, then takes it back through
// the menu.
TEST_F(MainWindowServicesTest, F2RenamesTheSelectionAsOneUndoableStep)
{
    const QString strBefore = m_pGenerator->GetName();
    m_pGenerator->SetSelected(true);
    QString strTitle;
    // It opens at the cursor, yet whole on the screen when the cursor is at the screen's corner.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // The worst place for a dialog that opens at the cursor: unless it is moved back, it would
    // extend past the right and bottom edges.
    QCursor::setPos(room.bottomRight());
    QRect shown;
    // Armed before the key is pressed, because the dialog blocks inside PressKey. Title and
    // geometry are copied out here, while the dialog is still open.
    ActOnNextModal<QInputDialog>([&strTitle, &shown](QInputDialog* pDialog) {
        strTitle = pDialog->windowTitle();
        shown = pDialog->frameGeometry();
        pDialog->setTextValue(QStringLiteral("Trunk"));
        pDialog->accept();
    });
    PressKey(Qt::Key_F2);
    EXPECT_EQ(strTitle, QStringLiteral("Rename"));
    EXPECT_TRUE(room.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_EQ(m_pGenerator->GetName(), QStringLiteral("Trunk"));

    CTreeDocument& document = m_pWindow->GetActiveTreeWindow()->GetDocument();
    // Closes the step in progress, so that the rename is counted as a finished step with its
    // description.
    document.FinalizeUndoStep();
    ASSERT_EQ(document.GetUndoSteps().size(), 1u);
    EXPECT_EQ(document.GetUndoSteps().back().m_strDescription, QStringLiteral("rename"));
    // Edit > Undo, as the user takes it back.
    m_pWindow->UpdateUndoMenu();
    QAction* pUndo = nullptr;
    // The entry's text carries the step's description, so this search finds it only after
    // UpdateUndoMenu has refreshed the text.
    for (QAction* pAction : m_pWindow->findChildren<QAction*>())
        if (pAction->text() == QStringLiteral("Undo rename"))
            pUndo = pAction;
    ASSERT_NE(pUndo, nullptr);
    pUndo->trigger();
    // Asked of the model again, since the undo may have restored the tree with new generator
    // objects and left m_pGenerator behind.
    CGenerator* pRestored = m_pTree->GetModel().GetTreeGenerator();
    ASSERT_NE(pRestored, nullptr);
    EXPECT_EQ(pRestored->GetName(), strBefore);
}

TEST_F(MainWindowServicesTest, RenameIsCancelledByAnEmptyNameOrWithNothingSelected)
{
    const QString strBefore = m_pGenerator->GetName();
    // Nothing selected: no dialog at all.
    bool bShown = false;
    // Rejecting the dialog matters only if one opens by mistake: the test then fails on bShown
    // instead of blocking.
    ActOnNextModal<QInputDialog>([&bShown](QInputDialog* pDialog) {
        bShown = true;
        pDialog->reject();
    });
    m_pWindow->RenameSelection();
    EXPECT_FALSE(bShown);

    m_pGenerator->SetSelected(true);
    ActOnNextModal<QInputDialog>([](QInputDialog* pDialog) {
        // Accepted, not cancelled, so it is the empty text itself that has to leave the name
        // unchanged.
        pDialog->setTextValue(QString());
        pDialog->accept();
    });
    m_pWindow->RenameSelection();
    EXPECT_EQ(m_pGenerator->GetName(), strBefore);
}

// Each switch to knModeNone starts from another mode, first node and then freehand, so a call that
// did nothing would be noticed.
TEST_F(MainWindowServicesTest, EditModeServicesSwitchTheActiveTreeWindow)
{
    m_pWindow->EditNodes();
    EXPECT_EQ(m_pWindow->GetManipulatorMode(), CNodeManipulator::knModeNode);
    m_pWindow->EditGenerators();
    EXPECT_EQ(m_pWindow->GetManipulatorMode(), CNodeManipulator::knModeNone);
    // The service takes a plain number, and 2 has to stay equal to knModeFreehand for its callers.
    m_pWindow->SetManipulatorMode(2);
    EXPECT_EQ(m_pWindow->GetManipulatorMode(), CNodeManipulator::knModeFreehand);
    m_pWindow->EnterGeneratorEditMode();
    EXPECT_EQ(m_pWindow->GetManipulatorMode(), CNodeManipulator::knModeNone);
}

// Toggles in the tree window and reads through the main window, so the main window must follow the
// active tree's state and not a copy of its own.
TEST_F(MainWindowServicesTest, BeautyRenderFollowsTheWindowsToggle)
{
    EXPECT_FALSE(m_pWindow->IsBeautyRender());
    m_pTree->SlotToggleBeautyRender();
    EXPECT_TRUE(m_pWindow->IsBeautyRender());
    m_pTree->SlotToggleBeautyRender();
    EXPECT_FALSE(m_pWindow->IsBeautyRender());
}

TEST_F(MainWindowServicesTest, ShadowSamplesAndHighlightComeFromThePreferences)
{
    // Pairs a quality index, as stored in the preferences, with the sample count it must give;
    // index 2, for example, gives 9 samples.
    struct SCase
    {
        int m_nIndex;
        int m_nSamples;
    };
    for (const SCase& test : {SCase{0, 1}, SCase{1, 5}, SCase{2, 9}, SCase{3, 17}, SCase{4, 25}})
    {
        // Changes a copy and hands it back whole, so the other preferences keep their present
        // values.
        CAppPreferences preferences = m_pWindow->GetPreferences();
        preferences.m_nShadowQuality = test.m_nIndex;
        m_pWindow->SetPreferences(preferences);
        EXPECT_EQ(m_pWindow->GetQualitySampleCount(), test.m_nSamples) << test.m_nIndex;
    }
    EXPECT_TRUE(m_pWindow->GetPreferenceFlag());
    // Copied after the loop, so it carries the last index set, 4. That is the value expected after
    // the reload below.
    CAppPreferences preferences = m_pWindow->GetPreferences();
    preferences.m_bHighlightSelection = false;
    m_pWindow->SetPreferences(preferences);
    EXPECT_FALSE(m_pWindow->GetPreferenceFlag());

    // Both survive a restart through the settings store.
    QSettings settings;
    preferences.Save(settings);
    // A fresh object, so that the values checked can only have come from the store and not from
    // the copy saved above.
    CAppPreferences loaded;
    loaded.Load(settings);
    EXPECT_EQ(loaded.m_nShadowQuality, 4);
    EXPECT_FALSE(loaded.m_bHighlightSelection);
}

// Checks the default folder first, then a relative folder given by the user.
TEST_F(MainWindowServicesTest, TheUsersDataFoldersAreAbsoluteAndNeverTheWorkingFolder)
{
    const QString strUser = m_pWindow->GetAppDataFolder();
    ASSERT_FALSE(strUser.isEmpty());
    EXPECT_TRUE(QDir::isAbsolutePath(strUser)) << qPrintable(strUser);
    EXPECT_TRUE(strUser.endsWith(u'/'));
    EXPECT_TRUE(strUser.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));

    // A data folder given by the user takes its place, stored absolute.
    const QString strWorking = QDir::currentPath();
    // The working folder is changed only around SetDataFolder and put back before the checks. With
    // a test folder of /tmp/t, "mine" must already be stored as /tmp/t/mine; a path resolved later
    // would point into the original working folder.
    QDir::setCurrent(m_folder.path());
    m_pWindow->SetDataFolder(QStringLiteral("mine"));
    QDir::setCurrent(strWorking);
    EXPECT_EQ(m_pWindow->GetDataFolder(), QDir(m_folder.path()).filePath(QStringLiteral("mine")));
    // The subfolders keep their trailing slash, so a file name can be appended directly.
    EXPECT_EQ(m_pWindow->GetAppDataFolder(), m_folder.filePath(QStringLiteral("mine/app_data/")));
    EXPECT_EQ(m_pWindow->GetTexturePackingFolder(), m_folder.filePath(QStringLiteral("mine/texture_packing/")));
}

TEST_F(MainWindowServicesTest, APopupMenuAnswersTheChosenEntrysIndexAndMinusOneWhenDismissed)
{
    // The empty entry in the middle still counts as a position, so "Third" answers 2 and not 1.
    const QStringList astrEntries = {QStringLiteral("First"), QString(), QStringLiteral("Third")};
    ActOnNextModal<QMenu>([](QMenu* pMenu) {
        // As the user picks it: highlighted, then Return.
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == QStringLiteral("Third"))
                pMenu->setActiveAction(pAction);
        QTest::keyClick(pMenu, Qt::Key_Return);
    });
    EXPECT_EQ(m_pWindow->ShowPopupMenu(astrEntries), 2);
    ActOnNextModal<QMenu>([](QMenu* pMenu) { pMenu->close(); });
    EXPECT_EQ(m_pWindow->ShowPopupMenu(astrEntries), -1);
    // No handler is armed for this call: an empty list has to answer without waiting for a choice.
    EXPECT_EQ(m_pWindow->ShowPopupMenu({}), -1);
}

TEST_F(MainWindowServicesTest, CancellingAPendingComputeForgetsItAndAsksForAFullOne)
{
    CTreeModel& model = m_pTree->GetModel();
    model.Compute();
    // Whether Compute leaves work pending is not fixed, so the state is noted first and the
    // request for a new compute is checked only if there was something to cancel.
    const bool bPending = model.IsComputePending();
    m_pWindow->CancelPendingCompute();
    EXPECT_FALSE(model.IsComputePending());
    if (bPending)
    {
        EXPECT_TRUE(model.NeedsCompute());
    }
}

TEST_F(MainWindowServicesTest, DisplayObjectsJoinAndLeaveTheActiveWindowsViews)
{
    CTreeModel& model = m_pTree->GetModel();
    ZelDisplayObject* pAxis = model.GetAxis();
    ASSERT_NE(pAxis, nullptr);
    // The same pointer is added again below, so leaving the views must not destroy the object.
    m_pWindow->RemoveDisplayObject(pAxis);
    EXPECT_FALSE(m_pTree->IsShowing(pAxis));
    m_pWindow->AddDisplayObject(pAxis);
    EXPECT_TRUE(m_pTree->IsShowing(pAxis));
}

// Switches the property on and off again, since the answer has to follow its present value and not
// merely drop once.
TEST_F(MainWindowServicesTest, ConservingGraphicsMemoryDrawsWithoutBufferObjects)
{
    EXPECT_TRUE(m_pWindow->CanUseFastRendering());
    // Properties are found by their path, group and name joined by a colon; a changed label makes
    // this lookup fail.
    ZelProperty* pConserve = m_pTree->FindProperty(u"General Rendering:Conserve graphics card memory");
    ASSERT_NE(pConserve, nullptr);
    pConserve->SetBool(true);
    EXPECT_FALSE(m_pWindow->CanUseFastRendering());
    pConserve->SetBool(false);
    EXPECT_TRUE(m_pWindow->CanUseFastRendering());
}

// The style is static in CTreeModel and not held per window, which is why it is read here without
// a model and has to be set back at the end.
TEST_F(MainWindowServicesTest, TheSelectionStylePreferenceIsTheViewsProgramWideStyle)
{
    CAppPreferences preferences = m_pWindow->GetPreferences();
    preferences.m_nSelectionStyle = 1;
    m_pWindow->SetPreferences(preferences);
    EXPECT_EQ(CTreeModel::GetGlobalDisplayMode(), 1);
    // A window made later starts in the stored style.
    m_pWindow.reset();
    // Sets the static style to the other value first. The 1 expected after the new window is made
    // can then only come from the stored preferences. The fixture's m_pTree and m_pGenerator are
    // dangling from here on.
    CTreeModel::SetStartingDisplayMode(0);
    MainWindow window;
    EXPECT_EQ(CTreeModel::GetGlobalDisplayMode(), 1);
    // Returns both the stored and the static style to 0, as the static one outlives this test.
    preferences.m_nSelectionStyle = 0;
    window.SetPreferences(preferences);
    EXPECT_EQ(CTreeModel::GetGlobalDisplayMode(), 0);
}

TEST_F(MainWindowServicesTest, DeleteInTheGenerationEditorDeletesTheSelectedSceneObjectsToo)
{
    CTreeModel& model = m_pTree->GetModel();
    CForceObject* pForce = model.CreateForce(0);
    ASSERT_NE(pForce, nullptr);
    // Counted after the force is created, so the deletion has to bring the number down by exactly
    // one.
    const std::size_t uForces = model.GetForces().size();
    m_pWindow->RequestGenerationEditorRefresh(true, true);
    // Leaves the force as the sole selected object, so the deletion in the editor cannot succeed
    // merely by removing a generator.
    model.SetAllSelected(false, false);
    pForce->SetSelected(true);
    CGenerationEditor* pEditor = m_pWindow->GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    pEditor->DeleteSelection();
    EXPECT_EQ(model.GetForces().size(), uForces - 1);
}

namespace
{

// Compares the whole text, including the & that marks the mnemonic, and gives the first match or
// null. Undo and redo entries change their text with the document, so call UpdateUndoMenu before
// looking for one of them.
QAction* FindMenuAction(const MainWindow& window, const QString& strText)
{
    for (QAction* pAction : window.findChildren<QAction*>())
        if (pAction->text() == strText)
            return pAction;
    return nullptr;
}

// The Hazel open in a main window of its own, with fresh settings, as several tests below start.
struct SHazelWindow
{
    // Call this first and check its answer: Model and SelectOnly go through the active tree
    // window.
    bool Open() { return m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")); }
    CTreeModel& Model() { return m_window.GetActiveTreeWindow()->GetTreeWindow().GetModel(); }
    // The generator selected alone.
    void SelectOnly(CGenerator* pGenerator)
    {
        Model().SetAllSelected(false, false);
        pGenerator->SetSelected(true);
    }

    // Cleared before the window reads them.
    bool m_bSettingsCleared = (ClearTestSettings(), true);
    // Has to stay below the flag: members are initialised in the order of their declaration, and
    // the flag's initialiser is what clears the settings.
    MainWindow m_window;
};

// A generator's "Number" curve.
CSplineProperty* NumberOf(CGenerator* pGenerator)
{
    // Null when the generator has no such property or when it is of another type. Look the curve
    // up again after a revert or an undo, as both may have replaced the object.
    return dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(QStringLiteral("Generation:Absolute:Number")));
}

} // namespace

// Triggers the menu's actions and reads the result from the active tree, so it covers the
// connection between them as well as the entries.
TEST_F(MainWindowServicesTest, TheEditAndViewMenusReachTheActiveTree)
{
    // A newly opened tree has nothing undone, so the redo entry is found under this text.
    QAction* pRedo = FindMenuAction(*m_pWindow, QStringLiteral("Nothing to redo"));
    ASSERT_NE(pRedo, nullptr);
    EXPECT_TRUE(pRedo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    EXPECT_TRUE(pRedo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    for (const char* pszText : {"Cu&t", "&Copy", "&Paste"})
        EXPECT_NE(FindMenuAction(*m_pWindow, QString::fromLatin1(pszText)), nullptr) << pszText;

    QAction* pSelectAll = FindMenuAction(*m_pWindow, QStringLiteral("Select &All"));
    ASSERT_NE(pSelectAll, nullptr);
    EXPECT_EQ(pSelectAll->shortcut(), QKeySequence(QKeySequence::SelectAll));
    pSelectAll->trigger();
    for (CGenerator* pGenerator : m_pTree->GetModel().GetGenerators())
        EXPECT_TRUE(pGenerator->IsSelected()) << qPrintable(pGenerator->GetName());

    // View > Layout > Four.
    QAction* pFour = FindMenuAction(*m_pWindow, QStringLiteral("Four"));
    ASSERT_NE(pFour, nullptr);
    pFour->trigger();
    // The layout is a number that does not follow the count of views: "One" is 0 and "Four" is 1.
    EXPECT_EQ(m_pTree->GetViewLayout(), 1);
    FindMenuAction(*m_pWindow, QStringLiteral("One"))->trigger();
    EXPECT_EQ(m_pTree->GetViewLayout(), 0);
}

// The OpenMP thread limit is shared state that a compute changes too, so the preference is checked
// after a whole compute and not only right after it is set.
TEST_F(MainWindowServicesTest, OneProcessorChosenInThePreferencesHoldsThroughEveryCompute)
{
    CTreeModel& model = m_pTree->GetModel();
    // Runs the compute to its end without the idle loop. Both conditions are needed: one part may
    // be pending when no new one is needed, and the reverse.
    const auto ComputeAll = [&model] {
        model.RequestFullRecompute();
        while (model.NeedsCompute() || model.IsComputePending())
            model.ContinueCompute(nullptr);
    };
    CAppPreferences preferences = m_pWindow->GetPreferences();
    preferences.m_bMultithreaded = false;
    m_pWindow->SetPreferences(preferences);
    EXPECT_EQ(omp_get_max_threads(), 1);
    // The compute's end asks for every processor again.
    ComputeAll();
    EXPECT_EQ(omp_get_max_threads(), 1);

    // Also gives the processors back to the tests that follow.
    preferences.m_bMultithreaded = true;
    m_pWindow->SetPreferences(preferences);
    ComputeAll();
    EXPECT_EQ(omp_get_max_threads(), std::max(1, omp_get_num_procs()));
}

TEST_F(MainWindowServicesTest, TheStatusBarShowsTheTreesStatusLine)
{
    // The spy is made before the idle step is requested, so the signal cannot be missed.
    QSignalSpy idles(&m_pWindow->GetScheduler(), &CIdleScheduler::Idle);
    m_pWindow->RequestIdle(1.0f);
    ASSERT_TRUE(idles.wait(2000));
    EXPECT_EQ(m_pWindow->statusBar()->currentMessage(), m_pTree->BuildStatusLine());
    // Makes sure the bar has moved on from its plain "Ready" text.
    EXPECT_NE(m_pWindow->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST_F(MainWindowServicesTest, UndoKeysInAPropertyFieldGoToTheTreesUndo)
{
    m_pGenerator->SetSelected(true);
    m_pWindow->RebuildPropertyBar();
    // The fields exist only because the generator was selected and the bar rebuilt at once,
    // without waiting for the idle step.
    auto apFields = m_pWindow->GetPropertyBar()->findChildren<QLineEdit*>();
    ASSERT_FALSE(apFields.isEmpty());
    QLineEdit* pField = apFields.front();
    // A widget gets the keyboard focus only in an active window, so the window is shown and
    // activated before the field is focused.
    m_pWindow->show();
    QApplication::setActiveWindow(m_pWindow.get());
    pField->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), pField);
    for (const QKeyCombination key : {QKeyCombination(Qt::ControlModifier, Qt::Key_Z), QKeyCombination(Qt::ControlModifier, Qt::Key_Y)})
    {
        // Qt sends a ShortcutOverride before it looks at shortcuts. A widget that accepts it
        // receives the key as ordinary input, and one that leaves it lets the shortcut run. A
        // QLineEdit normally claims undo and redo for its own text, so the field has to decline
        // these two.
        QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
        QCoreApplication::sendEvent(pField, &override);
        EXPECT_FALSE(override.isAccepted()) << "the field kept the key for itself";
    }
    // Other keys stay the field's.
    QKeyEvent copy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::sendEvent(pField, &copy);
    EXPECT_TRUE(copy.isAccepted());
}

TEST_F(MainWindowServicesTest, InstalledSamplesOpenAsCopiesAndAreNeverOverwritten)
{
    const QString strSample = InstalledSamplePath("Games/Linden.avp");
    ASSERT_TRUE(QFileInfo::exists(strSample)) << qPrintable(strSample);
    EXPECT_TRUE(MainWindow::IsInstalledFile(strSample));
    // The folder decides, so a new name beside the sample counts as installed too.
    EXPECT_TRUE(MainWindow::IsInstalledFile(QFileInfo(strSample).absolutePath() + QStringLiteral("/New.avp")));
    EXPECT_FALSE(MainWindow::IsInstalledFile(m_folder.filePath(QStringLiteral("Mine.avp"))));

    // The sample's bytes before anything is opened or saved, to be compared after the refused
    // save.
    const QByteArray before = [&] {
        QFile file(strSample);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_TRUE(m_pWindow->OpenTree(strSample));
    CTreeSubWindow* pSample = m_pWindow->GetActiveTreeWindow();
    ASSERT_NE(pSample, nullptr);
    // An untitled tree has no file of its own to save back to, which keeps the sample from being
    // its target.
    EXPECT_TRUE(pSample->IsUntitled());

    // Saving onto the sample, as a Save As into its folder would, is refused with a warning.
    QString strWarning;
    ActOnNextModal<QMessageBox>([&strWarning](QMessageBox* pBox) {
        strWarning = pBox->text();
        pBox->accept();
    });
    // The refusal has to show in the result as well as in the warning, so a caller can tell that
    // nothing was saved.
    EXPECT_FALSE(m_pWindow->SaveActiveTree(strSample));
    EXPECT_TRUE(strWarning.contains(QStringLiteral("never overwritten"))) << qPrintable(strWarning);
    QFile file(strSample);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // Anywhere else it saves, and the copy is a tree of its own from then on.
    const QString strCopy = m_folder.filePath(QStringLiteral("Linden copy.avp"));
    EXPECT_TRUE(m_pWindow->SaveActiveTree(strCopy));
    // The same window as before: saving gives the open copy its file and does not open another
    // tree.
    EXPECT_FALSE(pSample->IsUntitled());
    EXPECT_TRUE(QFileInfo::exists(strCopy));
}

TEST_F(MainWindowServicesTest, ATreeThatCannotBeOpenedSaysWhyInADialog)
{
    // A path and a word that the message must contain. Each path fails for a different reason, so
    // one general message would not satisfy all the cases.
    struct SCase
    {
        QString m_strPath;
        QString m_strReason;
    };
    QFile damaged(m_folder.filePath(QStringLiteral("Damaged.avp")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The file exists and can be read, so only its content can be the cause of the failure.
    damaged.write("not a tree");
    damaged.close();
    for (const SCase& test : {SCase{m_folder.filePath(QStringLiteral("Missing.avp")), QStringLiteral("does not exist")},
                              SCase{m_folder.path(), QStringLiteral("folder")},
                              SCase{damaged.fileName(), QStringLiteral("damaged")}})
    {
        QString strText;
        // Armed anew for each case, as a handler serves one dialog. The text is copied before the
        // box closes.
        ActOnNextModal<QMessageBox>([&strText](QMessageBox* pBox) {
            strText = pBox->text();
            pBox->accept();
        });
        EXPECT_FALSE(m_pWindow->OpenTree(test.m_strPath));
        EXPECT_TRUE(strText.contains(test.m_strReason)) << qPrintable(test.m_strPath) << ": " << qPrintable(strText);
    }
}

TEST_F(MainWindowServicesTest, AntiAliasingIsAskedOfTheViewsMadeAfterwards)
{
    // Supported counts pass through unchanged, here 4 and 8. Both 0, for none, and 3, which is not
    // an offered count, end as -1, the value QSurfaceFormat uses when no samples are asked for.
    for (const int nSamples : {4, 3, 0, 8})
    {
        CAppPreferences preferences = m_pWindow->GetPreferences();
        preferences.m_nViewportSamples = nSamples;
        m_pWindow->SetPreferences(preferences);
        EXPECT_EQ(CTreeSubWindow::ViewportFormat().samples(), nSamples == 3 ? -1 : nSamples == 0 ? -1 : nSamples)
            << nSamples;
    }
    // Turns anti-aliasing off again, because the viewport format is read through a static function
    // and would carry the last count, 8, into later windows.
    CAppPreferences preferences = m_pWindow->GetPreferences();
    preferences.m_nViewportSamples = 0;
    m_pWindow->SetPreferences(preferences);
}

// A Base generator added after the projector is offered by it as a base, so that the projector can
// be set to place its nodes; undone, the generator leaves the projector's list, and redone it
// comes back.
TEST_F(MainWindowServicesTest, AGeneratorAddedAfterAProjectorIsOfferedByIt)
{
    CTreeModel& model = m_pTree->GetModel();
    CTreeDocument& document = m_pWindow->GetActiveTreeWindow()->GetDocument();
    auto* pProjector = dynamic_cast<CProjector*>(m_pTree->AddProjector(CProjector::kDisk));
    ASSERT_NE(pProjector, nullptr);
    // Closes the projector's own step, so that the undo below takes back the generator alone and
    // leaves pProjector in place.
    document.FinalizeUndoStep();
    int nBase = -1;
    // Templates are found by their type key, as their index depends on what is loaded. Empty
    // places are skipped; if several match, the last one is used.
    for (std::uint32_t i = 0; i < model.GetNodeTemplateCount(); ++i)
        if (model.GetNodeTemplate(i) != nullptr && model.GetNodeTemplate(i)->GetTypeKey() == QLatin1String("Base"))
            nBase = int(i);
    ASSERT_GE(nBase, 0);
    model.SetAllSelected(false, false);
    m_pWindow->GetGenerationEditor()->AddDefaultGenerator(nBase);
    // Relies on a new generator being appended at the end of the model's list; the next check
    // confirms that it is the right one.
    CGenerator* pBase = model.GetGenerators().back();
    ASSERT_EQ(pBase->GetTemplateNode()->GetTypeKey(), QLatin1String("Base"));
    // The switch is named after the generator, so the path has to be built from the name it was
    // given on creation.
    const QString strSwitch = QStringLiteral("Ray Casting:Base Generators:") + pBase->GetName();
    ZelProperty* pSwitch = pProjector->FindProperty(strSwitch);
    ASSERT_NE(pSwitch, nullptr);
    pSwitch->SetBool(true);
    EXPECT_TRUE(pProjector->IsBaseGenerator(pBase));

    document.FinalizeUndoStep();
    m_pWindow->UpdateUndoMenu();
    QAction* pUndo = FindMenuAction(*m_pWindow, QStringLiteral("Undo generator creation"));
    ASSERT_NE(pUndo, nullptr);
    pUndo->trigger();
    // Looked up by path again, since pSwitch belongs to the entry that the undo has removed.
    EXPECT_EQ(pProjector->FindProperty(strSwitch), nullptr);
    m_pWindow->UpdateUndoMenu();
    QAction* pRedo = FindMenuAction(*m_pWindow, QStringLiteral("Redo generator creation"));
    ASSERT_NE(pRedo, nullptr);
    pRedo->trigger();
    EXPECT_NE(pProjector->FindProperty(strSwitch), nullptr);
}

// A generator copied and pasted through the Edit menu gets a place of its own in the generation
// editor, not the root's, where it would hide the root.
TEST(MainWindowServices, AGeneratorPastedFromTheEditMenuTakesItsOwnPlaceInTheGenerationEditor)
{
    SHazelWindow hazel;
    ASSERT_TRUE(hazel.Open());
    MainWindow& window = hazel.m_window;
    CTreeModel& model = hazel.Model();
    CGenerator* pRoot = model.GetTreeGenerator();
    CGenerator* pTwigs = FindGeneratorByName(model, QStringLiteral("Twigs"));
    ASSERT_NE(pRoot, nullptr);
    ASSERT_NE(pTwigs, nullptr);
    // Copy works on the selection, so anything else left selected would be pasted too and upset
    // the count below.
    hazel.SelectOnly(pTwigs);
    QAction* pCopy = FindMenuAction(window, QStringLiteral("&Copy"));
    QAction* pPaste = FindMenuAction(window, QStringLiteral("&Paste"));
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pPaste, nullptr);
    pCopy->trigger();
    const std::size_t uBefore = model.GetGenerators().size();
    pPaste->trigger();
    ASSERT_EQ(model.GetGenerators().size(), uBefore + 1);
    // The name "Twigs" is already taken, so the pasted generator gets a number.
    CGenerator* pPasted = FindGeneratorByName(model, QStringLiteral("Twigs 2"));
    ASSERT_NE(pPasted, nullptr);
    // The editor lays itself out again at the window's next idle step.
    const auto apart = [&] {
        // The two targets are compared by the sum of their distances along both axes: (0, 0) and
        // (0.5, 0.4) give 0.9 and count as the same place, while (3, 0) gives 3 and is apart.
        const std::array<float, 2>& a = pPasted->GetEditorTarget();
        const std::array<float, 2>& b = pRoot->GetEditorTarget();
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) > 1.0f;
    };
    // Keeps running the event loop, and with it the idle steps, until the places differ or three
    // seconds have passed.
    EXPECT_TRUE(QTest::qWaitFor(apart, 3000));
}

// A generator deleted through Edit > Delete leaves the generation editor: the editor was not
// asked to lay itself out or draw again, so the Hazel's deleted generators stayed on show.
TEST(MainWindowServices, AGeneratorDeletedFromTheEditMenuLeavesTheGenerationEditor)
{
    SHazelWindow hazel;
    ASSERT_TRUE(hazel.Open());
    MainWindow& window = hazel.m_window;
    CTreeModel& model = hazel.Model();
    CGenerator* pStems = FindGeneratorByName(model, QStringLiteral("Stems"));
    CGenerator* pTwigs = FindGeneratorByName(model, QStringLiteral("Twigs"));
    ASSERT_NE(pStems, nullptr);
    ASSERT_NE(pTwigs, nullptr);
    // The editor's layout as the window shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pTwigs->GetEditorTarget() != pStems->GetEditorTarget(); }, 3000));
    // A copy, not a reference, so it keeps the old place when the editor moves the generator.
    const std::array<float, 2> before = pTwigs->GetEditorTarget();
    hazel.SelectOnly(pStems);
    QAction* pDelete = FindMenuAction(window, QStringLiteral("&Delete"));
    ASSERT_NE(pDelete, nullptr);
    pDelete->trigger();
    // Only the selected generator goes; its child stays in the model, so pTwigs can still be used
    // below.
    ASSERT_EQ(model.GetGenerators().size(), 3u);
    // Without its parent the twigs' generator takes another place at the window's next idle step.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pTwigs->GetEditorTarget() != before; }, 3000));
}

// "Revert to saved" in the generation editor gives a generator back the values it was opened with.
TEST(MainWindowServices, RevertToSavedRestoresAnEditedGeneratorsValues)
{
    SHazelWindow hazel;
    ASSERT_TRUE(hazel.Open());
    MainWindow& window = hazel.m_window;
    CTreeModel& model = hazel.Model();
    CGenerator* pStems = FindGeneratorByName(model, QStringLiteral("Stems"));
    ASSERT_NE(pStems, nullptr);
    CSplineProperty* pNumber = NumberOf(pStems);
    ASSERT_NE(pNumber, nullptr);
    const float fSaved = pNumber->GetBaseValue();
    // Pins the sample's value, so that the edits to 3 and 2 below are certain to differ from it.
    ASSERT_EQ(fSaved, 7.0f);
    pNumber->SetValue(3.0f);
    // Setting the value alone does not announce it; this call tells the owner, as an edit in the
    // property bar would.
    pNumber->ValueChanged();
    hazel.SelectOnly(pStems);
    window.GetGenerationEditor()->RevertSelected();
    // Looked up again, as the revert may have given the generator new property objects.
    CSplineProperty* pReverted = NumberOf(pStems);
    ASSERT_NE(pReverted, nullptr);
    EXPECT_EQ(pReverted->GetBaseValue(), fSaved);

    // Deleted and brought back by Edit > Undo, the generator still reverts to the file's values:
    // the one the undo makes had lost them, and the revert did nothing.
    CTreeDocument& document = window.GetActiveTreeWindow()->GetDocument();
    // Closes the step with the edit and the revert, so the deletion becomes a step of its own and
    // is what Edit > Undo offers next.
    document.FinalizeUndoStep();
    QAction* pDelete = FindMenuAction(window, QStringLiteral("&Delete"));
    ASSERT_NE(pDelete, nullptr);
    pDelete->trigger();
    ASSERT_EQ(model.GetGenerators().size(), 3u);
    document.FinalizeUndoStep();
    window.UpdateUndoMenu();
    QAction* pUndo = FindMenuAction(window, QStringLiteral("Undo object deletion"));
    ASSERT_NE(pUndo, nullptr);
    pUndo->trigger();
    // The undo creates the generator anew, so the old pStems must not be used after it.
    pStems = FindGeneratorByName(model, QStringLiteral("Stems"));
    ASSERT_NE(pStems, nullptr);
    CSplineProperty* pBack = NumberOf(pStems);
    ASSERT_NE(pBack, nullptr);
    // Another value than the first edit's, so the second revert has a change of its own to take
    // back.
    pBack->SetValue(2.0f);
    pBack->ValueChanged();
    hazel.SelectOnly(pStems);
    window.GetGenerationEditor()->RevertSelected();
    pBack = NumberOf(pStems);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetBaseValue(), fSaved);
}

// Edit > Undo Selection takes the selection back to what it was: the program never recorded its
// changes, so the command stayed disabled whatever the user selected.
TEST(MainWindowServices, UndoSelectionGoesBackToTheGeneratorSelectedBefore)
{
    SHazelWindow hazel;
    ASSERT_TRUE(hazel.Open());
    MainWindow& window = hazel.m_window;
    CTreeModel& model = hazel.Model();
    CGenerator* pStems = FindGeneratorByName(model, QStringLiteral("Stems"));
    CGenerator* pTwigs = FindGeneratorByName(model, QStringLiteral("Twigs"));
    ASSERT_NE(pStems, nullptr);
    ASSERT_NE(pTwigs, nullptr);
    // As a click in the generation editor selects: everything deselected and the application told,
    // the generator selected and the application told again, then the window's idle step.
    QSignalSpy idles(&window.GetScheduler(), &CIdleScheduler::Idle);
    // An ASSERT inside a lambda leaves only the lambda, so a missed idle step is recorded as a
    // failure while the test goes on. The idle step between two selections lets the window see
    // each one separately.
    const auto select = [&](CGenerator* pGenerator) {
        model.SetAllSelected(false, false);
        window.SelectionChanged(false);
        pGenerator->SetSelected(true);
        window.SelectionChanged(false);
        ASSERT_TRUE(idles.wait(2000));
    };
    // Two selections in a row: the first is the state that Undo Selection has to return to from
    // the second.
    select(pStems);
    select(pTwigs);
    QAction* pUndoSelection = FindMenuAction(window, QStringLiteral("Undo Selection"));
    QAction* pRedoSelection = FindMenuAction(window, QStringLiteral("Redo Selection"));
    ASSERT_NE(pUndoSelection, nullptr);
    ASSERT_NE(pRedoSelection, nullptr);
    ASSERT_TRUE(pUndoSelection->isEnabled());
    pUndoSelection->trigger();
    EXPECT_TRUE(pStems->IsSelected());
    EXPECT_FALSE(pTwigs->IsSelected());
    // Redo becomes available only through the undo just made.
    ASSERT_TRUE(pRedoSelection->isEnabled());
    pRedoSelection->trigger();
    EXPECT_TRUE(pTwigs->IsSelected());
    EXPECT_FALSE(pStems->IsSelected());
}

// Settings changed outside the preferences dialog since it last ran outlive the quit: the ribbon's
// form, the messages window's filter and the views' selection style.
TEST_F(MainWindowServicesTest, QuittingKeepsTheSettingsChangedOutsideThePreferences)
{
    // Read from the store first, so the test works whichever form the toolbar starts in.
    const bool bCompressed = QSettings().value(QStringLiteral("preferences/m_bCompressedToolbar")).toBool();
    m_pTree->GetCompressButton()->click();
    // The click itself has to write the setting; the check after closing then shows that the
    // window did not overwrite it with an older copy.
    ASSERT_EQ(QSettings().value(QStringLiteral("preferences/m_bCompressedToolbar")).toBool(), !bCompressed);

    QAction* pMessages = FindMenuAction(*m_pWindow, QStringLiteral("Messages..."));
    ASSERT_NE(pMessages, nullptr);
    pMessages->trigger();
    // Found by object name after the action has run, as the action is what brings the dialog up.
    auto* pDialog = m_pWindow->findChild<QDialog*>(QStringLiteral("MessagesDialog"));
    ASSERT_NE(pDialog, nullptr);
    auto* pFilter = pDialog->findChild<QComboBox*>();
    ASSERT_NE(pFilter, nullptr);
    pFilter->setCurrentIndex(2);
    pDialog->hide();

    // Picks a style that differs from the present one, 1 if it is 0 and otherwise 0, so an
    // unchanged setting cannot pass.
    const int nStyle = CTreeModel::GetGlobalDisplayMode() == 0 ? 1 : 0;
    m_pTree->GetModel().SetGlobalDisplayMode(nStyle);
    ASSERT_TRUE(m_pWindow->close());

    // Read after the window has closed, so these are the values the next start would find.
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("preferences/m_bCompressedToolbar")).toBool(), !bCompressed);
    EXPECT_EQ(settings.value(QStringLiteral("preferences/WindowMessageStyle")).toInt(), 2);
    EXPECT_EQ(settings.value(QStringLiteral("preferences/SelectionStyle")).toInt(), nStyle);
    // The static style outlives the window, so it is set back to 0 for the tests that follow.
    CTreeModel::SetStartingDisplayMode(0);
}
