#include "app/CAutosave.h"
#include "app/CConsoleDock.h"
#include "app/CFileDialogFolders.h"
#include "app/CIdleScheduler.h"
#include "app/CRecentFiles.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CSplineProperty.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/kit/CProgressDialog.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "model/rules/CRuleScript.h"
#include "nodes/CControlPoint.h"
#include "render/CNodeManipulator.h"
#include "scene/helpers/SLightPreset.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"
#include "tests/support/FileMenuAction.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/MainMenuAction.h"
#include "tests/support/NewTreeFile.h"
#include "tests/support/NextModal.h"
#include "tests/support/WidgetTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <omp.h>

namespace
{

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the next question box with the button once it shows.
void AnswerNextMainWindowQuestion(QMessageBox::StandardButton eButton)
{
    ActOnNextModal<QMessageBox>([eButton](QMessageBox* pBox) {
        if (pBox->button(eButton) != nullptr)
            pBox->button(eButton)->click();
    });
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearTestSettings(); }
};

} // namespace

TEST_F(MainWindowTest, RecentFilesKeepSixteenNewestFirstWithoutRepeats)
{
    QTemporaryDir folder;
    QSettings settings;
    for (int i = 0; i < 18; ++i)
        CRecentFiles::Add(settings, folder.filePath(QStringLiteral("tree%1.avp").arg(i)));
    QStringList astrFiles = CRecentFiles::Read(settings);
    ASSERT_EQ(astrFiles.size(), CRecentFiles::knMaxFiles);
    EXPECT_EQ(astrFiles.front(), folder.filePath("tree17.avp"));
    EXPECT_EQ(astrFiles.back(), folder.filePath("tree2.avp"));

    // The same file spelt another way moves up instead of appearing twice.
    CRecentFiles::Add(settings, folder.path() + QStringLiteral("/sub/../tree5.avp"));
    astrFiles = CRecentFiles::Read(settings);
    EXPECT_EQ(astrFiles.size(), CRecentFiles::knMaxFiles);
    EXPECT_EQ(astrFiles.front(), folder.filePath("tree5.avp"));
    EXPECT_EQ(astrFiles.count(folder.filePath("tree5.avp")), 1);

    CRecentFiles::Remove(settings, folder.filePath("tree5.avp"));
    EXPECT_FALSE(CRecentFiles::Read(settings).contains(folder.filePath("tree5.avp")));
    EXPECT_TRUE(settings.contains("recentFileList"));
}

TEST_F(MainWindowTest, FileDialogsRememberTheFolderOfEachFilter)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("models"));
    QSettings settings;
    const QString strModels = QStringLiteral("Arborvane Models (*.avp)");
    const QString strSlashed = QStringLiteral("Images (*.png / *.jpg)");
    CFileDialogFolders::Remember(settings, strModels, folder.filePath("models/a.avp"));
    CFileDialogFolders::Remember(settings, strSlashed, folder.filePath("b.png"));
    CFileDialogFolders::Remember(settings, strModels, QString());
    EXPECT_EQ(CFileDialogFolders::FolderFor(settings, strModels), folder.filePath("models"));
    EXPECT_EQ(CFileDialogFolders::FolderFor(settings, strSlashed), folder.path());
    EXPECT_TRUE(settings.childKeys().isEmpty()) << "only the FilterDirectories group is written";

    // A remembered folder that is gone gives the default instead of a dialog in nowhere.
    ASSERT_TRUE(QDir(folder.filePath("models")).removeRecursively());
    const QString strDefault = CFileDialogFolders::FolderFor(settings, strModels);
    EXPECT_NE(strDefault, folder.filePath("models"));
    EXPECT_TRUE(QFileInfo(strDefault).isDir());
}

TEST_F(MainWindowTest, IdleAndDrawRequestsArmTheirTimersOnce)
{
    WidgetTestApp();
    CIdleScheduler scheduler;
    QSignalSpy draws(&scheduler, &CIdleScheduler::Draw);
    QSignalSpy idles(&scheduler, &CIdleScheduler::Idle);

    scheduler.RequestRedraw();
    scheduler.RequestRedraw();
    EXPECT_TRUE(scheduler.IsDrawArmed());
    EXPECT_EQ(scheduler.DrawInterval(), 1);
    ASSERT_TRUE(draws.wait(2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(draws.count(), 1) << "two requests before the draw give one draw";

    // Workers only count; the GUI thread arms the timers for them afterwards.
#pragma omp parallel num_threads(4)
    {
        scheduler.RequestIdle(1.0f);
        scheduler.RequestRedraw();
    }
    EXPECT_FALSE(scheduler.IsIdleArmed());
    EXPECT_FALSE(scheduler.IsDrawArmed());
    EXPECT_GT(scheduler.PendingWorkerRequests(), 0);
    scheduler.ServeWorkerRequests();
    EXPECT_EQ(scheduler.PendingWorkerRequests(), 0);
    EXPECT_TRUE(scheduler.IsIdleArmed());
    EXPECT_TRUE(scheduler.IsDrawArmed());
    ASSERT_TRUE(idles.wait(2000));

    // A busy program draws less often; a closing one schedules nothing.
    ASSERT_TRUE(draws.count() == 2 || draws.wait(2000));
    scheduler.SetBusy(true);
    scheduler.RequestRedraw();
    EXPECT_EQ(scheduler.DrawInterval(), CIdleScheduler::knBusyDrawDelay);
    scheduler.SetClosing(true);
    scheduler.RequestIdle(1.0f);
    EXPECT_FALSE(scheduler.IsIdleArmed());
}

TEST_F(MainWindowTest, ConsoleShowsSeverityTagsAsLabels)
{
    struct SCase
    {
        const char* m_pText;
        const char* m_pLabel;
        const char* m_pColour;
    };
    const SCase aCases[] = {{"<note>n\n", "[NOTE]", "#1252C8"},
                            {"<warning>w\n", "[WARNING]", "#E0990A"},
                            {"<error>e\n", "[ERROR]", "#C80A0A"},
                            {"<alert>a\n", "[ALERT]", "font-weight:bold"}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_pText);
        const QString strHtml = CConsoleDock::ToHtml(QString::fromLatin1(test.m_pText));
        EXPECT_TRUE(strHtml.contains(QLatin1String(test.m_pLabel)));
        EXPECT_TRUE(strHtml.contains(QLatin1String(test.m_pColour)));
        EXPECT_FALSE(strHtml.contains(QLatin1Char('\n')));
    }
    EXPECT_EQ(CConsoleDock::ToHtml(QStringLiteral("a <b> & c")), QStringLiteral("a &lt;b&gt; &amp; c"));

    WidgetTestApp();
    MainWindow window;
    // Text printed by workers reaches the console only through the GUI thread.
#pragma omp parallel num_threads(4)
    ZelSysApp::PrintMessage(&window, "<note>from thread %d\n", omp_get_thread_num());
    EXPECT_FALSE(window.GetConsole()->PlainText().contains("from thread"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.GetConsole()->PlainText().count("from thread"), 4);

    QTemporaryDir folder;
    QString strError;
    ASSERT_TRUE(window.GetConsole()->SaveLog(folder.filePath("log.html"), strError)) << qPrintable(strError);
    EXPECT_TRUE(ReadAll(folder.filePath("log.html")).contains("[NOTE]"));
    ASSERT_TRUE(window.GetConsole()->SaveLog(folder.filePath("log.txt"), strError));
    EXPECT_FALSE(ReadAll(folder.filePath("log.txt")).contains("<span"));
}

// Started with no recent files, the submenu was disabled for good: a disabled menu never shows,
// so it never refreshed.
TEST_F(MainWindowTest, OpenRecentListsATreeOpenedSinceTheStart)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    QMenu* pFile = nullptr;
    QMenu* pRecent = nullptr;
    for (QMenu* pMenu : window.menuBar()->findChildren<QMenu*>())
    {
        if (pMenu->title() == QStringLiteral("&File"))
            pFile = pMenu;
        if (pMenu->title() == QStringLiteral("Open &Recent"))
            pRecent = pMenu;
    }
    ASSERT_NE(pFile, nullptr);
    ASSERT_NE(pRecent, nullptr);
    EXPECT_FALSE(pRecent->isEnabled());
    const QString strModel = WriteNewTree(folder, "Tree.avp");
    ASSERT_TRUE(window.OpenTree(strModel));
    // What the File menu does as it opens.
    Q_EMIT pFile->aboutToShow();
    EXPECT_TRUE(pRecent->isEnabled());
    ASSERT_EQ(pRecent->actions().size(), 1);
    EXPECT_TRUE(pRecent->actions()[0]->text().contains(QDir::toNativeSeparators(QFileInfo(strModel).absoluteFilePath())));
    // Save As keeps its keys where the platform names none.
    bool bSaveAsKeys = false;
    for (QAction* pAction : pFile->actions())
        bSaveAsKeys |= pAction->text() == QStringLiteral("Save &As...") &&
                       pAction->shortcut() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    EXPECT_TRUE(bSaveAsKeys);
}

TEST_F(MainWindowTest, AutosaveWritesABackupBesideTheModelAndNeverTheModel)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    const QString strModel = WriteNewTree(folder, "Tree.avp");
    const QByteArray original = ReadAll(strModel);
    ASSERT_TRUE(window.OpenTree(strModel));
    CTreeSubWindow* pTree = window.GetActiveTreeWindow();
    ASSERT_NE(pTree, nullptr);
    EXPECT_EQ(window.GetActiveDocument(), &pTree->GetDocument());
    {
        QSettings settings;
        EXPECT_EQ(CRecentFiles::Read(settings).value(0), QFileInfo(strModel).absoluteFilePath());
    }

    // Unchanged trees need no backup.
    window.AutosaveNow();
    const QString strBackup = folder.filePath("~Tree.avbk");
    EXPECT_FALSE(QFileInfo::exists(strBackup));

    pTree->GetDocument().SetChanged(true);
    window.AutosaveNow();
    ASSERT_TRUE(QFileInfo::exists(strBackup));
    EXPECT_FALSE(QFileInfo::exists(strBackup + ".tmp"));
    EXPECT_EQ(ReadAll(strModel), original) << "autosave never writes over the model";
    EXPECT_EQ(pTree->GetDocument().GetFileName(), strModel);
    EXPECT_TRUE(pTree->GetDocument().IsChanged()) << "a backup is not a save";
    QSettings settings;
    EXPECT_EQ(CAutosave::PendingRecovery(settings), strBackup);

    // The backup loads as a tree of its own, untitled, so saving it cannot replace the model.
    CTreeDocument recovered;
    EXPECT_TRUE(recovered.LoadModel(strBackup, true));
    ASSERT_TRUE(window.NewTreeFrom(strBackup));
    EXPECT_TRUE(window.GetActiveTreeWindow()->IsUntitled());
    EXPECT_TRUE(window.GetActiveTreeWindow()->GetDocument().GetFileName().isEmpty());
    EXPECT_EQ(window.TreeWindows().size(), 2);

    // Saving the tree removes its backup and forgets it.
    ASSERT_TRUE(window.OpenTree(strModel));
    ASSERT_TRUE(window.SaveActiveTree(QString()));
    EXPECT_FALSE(QFileInfo::exists(strBackup));
    EXPECT_TRUE(CAutosave::PendingRecovery(settings).isEmpty());
}

TEST_F(MainWindowTest, AutosaveFailureIsReportedOnceAndLeavesNoPartialBackup)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    const QString strModel = WriteNewTree(folder, "Tree.avp");
    // The temporary file cannot be made where a folder of its name stands.
    ASSERT_TRUE(QDir(folder.path()).mkpath("~Tree.avbk.tmp/x"));
    ASSERT_TRUE(window.OpenTree(strModel));
    window.GetActiveTreeWindow()->GetDocument().SetChanged(true);
    window.AutosaveNow();
    window.AutosaveNow();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.GetConsole()->PlainText().count("Autosave of [Tree.avp] failed"), 1);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("~Tree.avbk")));
    QSettings settings;
    EXPECT_TRUE(CAutosave::PendingRecovery(settings).isEmpty());
}

TEST_F(MainWindowTest, UntitledTreesBackUpIntoTheUserFolderUnderASafeName)
{
    const QString strBackup = CAutosave::BackupPathFor(QString(), QStringLiteral("../../evil"), QStringLiteral("/data/user"));
    EXPECT_EQ(QFileInfo(strBackup).absolutePath(), QStringLiteral("/data/user"));
    EXPECT_EQ(CAutosave::BackupPathFor(QStringLiteral("/trees/Oak.avp"), QString(), QStringLiteral("/data/user")),
              QStringLiteral("/trees/~Oak.avbk"));
}

TEST_F(MainWindowTest, CancelledProgressStopsTheOperation)
{
    WidgetTestApp();
    MainWindow window;
    ASSERT_TRUE(window.BeginProgress("Working", 10, true));
    EXPECT_TRUE(window.StepProgress(1, "step 1"));
    EXPECT_TRUE(window.ContinueOperation(2, "step 2"));
    auto* pDialog = window.findChild<CProgressDialog*>();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->GetBar()->value(), 2);
    EXPECT_EQ(pDialog->GetLabel()->text(), QStringLiteral("step 2"));
    pDialog->Cancel();
    EXPECT_FALSE(window.StepProgress(3, "step 3"));
    EXPECT_FALSE(window.ContinueOperation(4, QString()));
    window.EndProgress();
    EXPECT_EQ(window.findChild<CProgressDialog*>(), nullptr);
    EXPECT_TRUE(window.ContinueOperation(5, QString())) << "without progress nothing is cancelled";
}

TEST_F(MainWindowTest, LayoutIsSavedAndRestored)
{
    WidgetTestApp();
    {
        MainWindow window;
        window.resize(900, 700);
        window.GetConsole()->hide();
        window.close();
    }
    QSettings settings;
    EXPECT_TRUE(settings.contains("MainWindow/geometry"));
    EXPECT_TRUE(settings.contains("MainWindow/state"));
    MainWindow restored;
    EXPECT_TRUE(restored.GetConsole()->isHidden());
}

TEST_F(MainWindowTest, ClosingAChangedTreeAsksAndADeclinedRecoveryRemovesTheBackup)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    const QString strModel = WriteNewTree(folder, "Asked.avp");
    ASSERT_TRUE(window.OpenTree(strModel));
    window.GetActiveTreeWindow()->GetDocument().SetChanged(true);
    // Cancel keeps the changed tree open; Discard lets it close without saving.
    const QByteArray original = ReadAll(strModel);
    AnswerNextMainWindowQuestion(QMessageBox::Cancel);
    EXPECT_FALSE(window.ConfirmCloseAll());
    AnswerNextMainWindowQuestion(QMessageBox::Discard);
    EXPECT_TRUE(window.ConfirmCloseAll());
    EXPECT_EQ(ReadAll(strModel), original);

    // A backup left from a run that did not close normally: declining it removes it.
    window.AutosaveNow();
    const QString strBackup = folder.filePath("~Asked.avbk");
    ASSERT_TRUE(QFileInfo::exists(strBackup));
    AnswerNextMainWindowQuestion(QMessageBox::No);
    window.OfferRecovery();
    EXPECT_FALSE(QFileInfo::exists(strBackup));
    QSettings settings;
    EXPECT_TRUE(CAutosave::PendingRecovery(settings).isEmpty());
    EXPECT_EQ(window.TreeWindows().size(), 1);
}

TEST_F(MainWindowTest, EditGlobalPropertiesShowsTheTreeWindowsOwnSettings)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(WriteNewTree(folder, "Drawn.avp")));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CGenerator* pTreeGenerator = tree.GetModel().GetTreeGenerator();
    ASSERT_NE(pTreeGenerator, nullptr);
    pTreeGenerator->SetSelected(true);
    window.RebuildPropertyBar();
    window.GetPropertyDock()->hide();

    CControlPoint point;
    ZelProperty* pEdit = point.FindProperty(u"Settings:Edit global properties");
    ASSERT_NE(pEdit, nullptr);
    ASSERT_TRUE(point.IsActionProperty(pEdit));
    point.OnPropertyAction(pEdit);

    EXPECT_FALSE(window.GetPropertyDock()->isHidden());
    EXPECT_FALSE(pTreeGenerator->IsSelected());
    EXPECT_TRUE(tree.IsSelected());
    const std::vector<ZelPropertyContainer*> apShown = {&tree};
    EXPECT_EQ(window.GetPropertyBar()->GetObjects(), apShown);
    CScrollableToolbox& toolbox = *window.GetPropertyBar()->GetToolbox();
    EXPECT_EQ(toolbox.GetHighlightedItem(), nullptr) << "the group waits for the idle step";

    // The window's settings hold no "Hand Drawing" group: the idle step opens nothing else.
    QSignalSpy idles(&window.GetScheduler(), &CIdleScheduler::Idle);
    ASSERT_TRUE(idles.wait(2000));
    EXPECT_EQ(toolbox.GetHighlightedItem(), nullptr);
    EXPECT_EQ(window.GetPropertyBar()->GetObjects(), apShown);

    // Deselecting everything takes the window's own selection too.
    window.SetAllSelected(false);
    EXPECT_FALSE(tree.IsSelected());
}

TEST_F(MainWindowTest, TheWindObjectAndTheLightShowInThePropertyBarWhenSelected)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(WriteNewTree(folder, "Windy.avp")));
    QWidget* pSubWindow = window.GetActiveTreeWindow();
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    ASSERT_NE(model.GetFan(), nullptr);
    ASSERT_NE(model.GetLight(), nullptr);

    // Ctrl+G selects the wind object alone; its properties fill the bar.
    QTest::keyPress(pSubWindow, Qt::Key_Control, Qt::ControlModifier);
    QKeyEvent selectWind(QEvent::KeyPress, Qt::Key_G, Qt::ControlModifier);
    tree.KeyPressEvent(&selectWind);
    QTest::keyRelease(pSubWindow, Qt::Key_Control);
    ASSERT_TRUE(model.GetFan()->IsSelected());
    window.RebuildPropertyBar();
    const std::vector<ZelPropertyContainer*> apWind = {model.GetFan()};
    EXPECT_EQ(window.GetPropertyBar()->GetObjects(), apWind);

    // The light and the wind object come before the model's own selection.
    CGenerator* pTreeGenerator = model.GetTreeGenerator();
    ASSERT_NE(pTreeGenerator, nullptr);
    pTreeGenerator->SetSelected(true);
    model.GetLight()->SetSelected(true);
    window.RebuildPropertyBar();
    const std::vector<ZelPropertyContainer*> apAll = {model.GetLight(), model.GetFan(), pTreeGenerator};
    EXPECT_EQ(window.GetPropertyBar()->GetObjects(), apAll);

    window.SetAllSelected(false);
    window.RebuildPropertyBar();
    EXPECT_TRUE(window.GetPropertyBar()->GetObjects().empty());

    // The Light button's "Edit light properties..." shows the light alone, at the next idle step.
    pTreeGenerator->SetSelected(true);
    window.RebuildPropertyBar();
    QMenu lighting;
    tree.BuildLightingMenu(&lighting);
    ASSERT_FALSE(lighting.actions().isEmpty());
    ASSERT_EQ(lighting.actions().front()->text(), QStringLiteral("Edit light properties..."));
    lighting.actions().front()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.IsPropertyBarRebuildPending(); }, 3000));
    const std::vector<ZelPropertyContainer*> apLight = {model.GetLight()};
    EXPECT_EQ(window.GetPropertyBar()->GetObjects(), apLight);

    // Its "Preset..." button offers the presets and applies the one chosen as one step.
    ZelLight* pLight = model.GetLight();
    const std::vector<SLightPreset>& aPresets = pLight->GetPresets();
    ASSERT_GE(aPresets.size(), 2u);
    const SLightPreset& last = aPresets.back();
    const auto pick = [](const QString& strText) {
        ActOnNextModal<QMenu>([strText](QMenu* pMenu) {
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == strText)
                    pMenu->setActiveAction(pAction);
            QTest::keyClick(pMenu, Qt::Key_Return);
        });
    };
    CTreeDocument& document = window.GetActiveTreeWindow()->GetDocument();
    document.FinalizeUndoStep();
    const std::size_t nSteps = document.GetUndoSteps().size();
    pick(last.m_strName);
    pLight->OnPropertyAction(pLight->FindProperty(QStringLiteral("Environment:Preset...")));
    EXPECT_FLOAT_EQ(float(pLight->FindProperty(QStringLiteral("Environment:Directional:Intensity"))->GetReal()),
                    last.m_fDirectionalIntensity);
    document.FinalizeUndoStep();
    ASSERT_EQ(document.GetUndoSteps().size(), nSteps + 1);
    EXPECT_EQ(document.GetUndoSteps().back().m_strDescription, QStringLiteral("lighting preset"));

    // "Window background..." opens the window's background menu: its last entry selects the window.
    pick(QStringLiteral("Go to window settings..."));
    pLight->OnPropertyAction(pLight->FindProperty(QStringLiteral("Rendering:Window background...")));
    EXPECT_TRUE(tree.IsSelected());
    EXPECT_FALSE(pLight->IsSelected());
}

TEST_F(MainWindowTest, HeldKeysAndValueDragsAreReportedWhileATreeIsOpen)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    // A value control of its own window: the main window's views cannot be shown offscreen.
    QDoubleSpinBox value;
    QDoubleSpinBox* pValue = &value;
    value.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&value));
    EXPECT_FALSE(window.IsInteracting()) << "no tree window";
    ASSERT_TRUE(window.OpenTree(WriteNewTree(folder, "Keys.avp")));
    QWidget* pTree = window.GetActiveTreeWindow();
    ASSERT_NE(pTree, nullptr);

    // Keys are held wherever the focus is, until released; repeats change nothing.
    QTest::keyPress(pTree, Qt::Key_Space);
    EXPECT_TRUE(window.IsSpaceDown());
    EXPECT_TRUE(window.IsKeyDown(' '));
    QTest::keyPress(pValue, Qt::Key_N);
    EXPECT_TRUE(window.IsKeyDown('n'));
    EXPECT_TRUE(window.IsKeyDown('N'));
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(pTree, &repeat);
    EXPECT_TRUE(window.IsSpaceDown());
    QTest::keyRelease(pTree, Qt::Key_Space);
    EXPECT_FALSE(window.IsSpaceDown());
    EXPECT_TRUE(window.IsKeyDown('N'));
    // Leaving the application loses the releases: nothing stays held.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(window.IsKeyDown('N'));

    // A left-button drag on a focused value control is an interaction; the focus alone is not.
    QApplication::setActiveWindow(pValue);
    pValue->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), pValue);
    EXPECT_FALSE(window.IsInteracting());
    QTest::mousePress(pValue, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(window.IsInteracting());
    EXPECT_TRUE(window.IsDraggingValueControl());
    QTest::mouseRelease(pValue, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(window.IsDraggingValueControl());
}

TEST_F(MainWindowTest, DraggingAValueShowsHintsOfEveryNodeOnceAShapeControlValueWasEdited)
{
    WidgetTestApp();
    QTemporaryDir folder;
    // A tree with branches, read from its file as the user opens it.
    const QString strPath = folder.filePath("Hints.avp");
    {
        CTreeDocument document;
        ASSERT_NE(AddTestGenerator(document.GetModel(), SGeneratorSetup(QStringLiteral("Branch"))), nullptr);
        ASSERT_TRUE(document.SaveModel(strPath, nullptr));
    }
    MainWindow window;
    EXPECT_EQ(window.GetManipulatorKind(), 6) << "no tree window";
    QDoubleSpinBox value;
    value.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&value));
    QDoubleSpinBox* pValue = &value;
    ASSERT_TRUE(window.OpenTree(strPath));
    CTreeModel* pModel = window.GetActiveTreeModel(true);
    ASSERT_NE(pModel, nullptr);
    ASSERT_EQ(pModel->GetGenerators().size(), 2u);
    CGenerator* pBranches = pModel->GetGenerators().back();
    const auto Spline = [pBranches](const char16_t* szKey) {
        auto* pProperty = dynamic_cast<CSplineProperty*>(pBranches->FindProperty(szKey));
        EXPECT_NE(pProperty, nullptr) << QString::fromUtf16(szKey).toStdString();
        return pProperty;
    };
    CSplineProperty* pLength = Spline(u"Spine:Length:Absolute");
    CSplineProperty* pShape = Spline(u"Shape Control:Position");
    ASSERT_TRUE(pLength != nullptr && pShape != nullptr);
    QApplication::setActiveWindow(pValue);
    pValue->setFocus();
    const auto DrawModeWhileDragging = [&] {
        QTest::mousePress(pValue, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        const int nMode = pModel->GetOverlayDrawMode();
        QTest::mouseRelease(pValue, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        return nMode;
    };

    // Other values leave the nodes' hints to the selection.
    EXPECT_EQ(pModel->GetHintMode(), 0) << "reading the file edits nothing";
    EXPECT_EQ(DrawModeWhileDragging(), 0);
    pLength->SetValue(5.0f);
    EXPECT_EQ(DrawModeWhileDragging(), 0);

    // Once a shape-control value changed, every drag of a value draws in mode 16; between drags
    // the nodes draw as before.
    pShape->SetValue(0.5f);
    EXPECT_EQ(pModel->GetHintMode(), 16);
    EXPECT_EQ(pModel->GetOverlayDrawMode(), 0);
    EXPECT_EQ(DrawModeWhileDragging(), 16);
    pLength->SetValue(6.0f);
    EXPECT_EQ(DrawModeWhileDragging(), 16);
    EXPECT_EQ(pModel->GetOverlayDrawMode(), 0);

    // The manipulator kind is the tree window's freehand tool while it edits.
    CNodeManipulator* pManipulator = window.GetActiveTreeWindow()->GetTreeWindow().GetNodeManipulator();
    ASSERT_NE(pManipulator, nullptr);
    EXPECT_EQ(window.GetManipulatorKind(), 6);
    pManipulator->EnterFreehandMode();
    pManipulator->SetTool(CNodeManipulator::knToolHandDraw);
    EXPECT_EQ(window.GetManipulatorKind(), 3);
    pManipulator->LeaveEditMode();
    EXPECT_EQ(window.GetManipulatorKind(), 6);
}

TEST_F(MainWindowTest, ATreeFileWithARuleScriptOpensWithItsRulesAndAChangedRuleRerunsIt)
{
    WidgetTestApp();
    QTemporaryDir folder;
    const QString strPath = folder.filePath("Scripted.avp");
    {
        CTreeDocument document;
        CGenerator* pBranches = AddTestGenerator(document.GetModel(), SGeneratorSetup(QStringLiteral("Branch")));
        ASSERT_NE(pBranches, nullptr);
        CRuleScript& rules = *document.GetModel().GetRuleScript();
        rules.SetScript("print('declared')\nset_property_value('==" + pBranches->GetName().toStdString() +
                        "', 'Spine:Length:Absolute', rule('Length', 2, 0, 50))\n");
        rules.FindProperty(u"Length")->SetReal(7.0);
        document.GetModel().OnRuleScriptChanged();
        ASSERT_TRUE(document.SaveModel(strPath, nullptr));
    }
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(strPath));
    CTreeModel* pModel = window.GetActiveTreeModel(true);
    ASSERT_NE(pModel, nullptr);
    CRuleScript& rules = *pModel->GetRuleScript();
    ZelProperty* pRule = rules.FindProperty(u"Length");
    ASSERT_NE(pRule, nullptr);
    EXPECT_FLOAT_EQ(pRule->GetFloat(), 7.0f);
    EXPECT_TRUE(rules.GetMessages().empty());
    auto* pLength = dynamic_cast<CSplineProperty*>(pModel->GetGenerators().back()->FindProperty(u"Spine:Length:Absolute"));
    ASSERT_NE(pLength, nullptr);
    EXPECT_EQ(pLength->GetBaseValue(), 7.0f);
    QCoreApplication::processEvents();
    // Opening declared the rules; the run's effect came from the file.
    EXPECT_EQ(window.GetConsole()->PlainText().count("[rules] declared"), 1);

    // A changed rule reruns the script at the next idle step, which recomputes the generator.
    pRule->SetReal(12.0);
    window.RequestRedraw();
    window.RequestIdle(1.0f);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pLength->GetBaseValue() == 12.0f; }, 5000));
    EXPECT_TRUE(pModel->NeedsCompute());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.GetConsole()->PlainText().count("[rules] declared"), 2);
}

TEST_F(MainWindowTest, ThePointerEnteringThePropertyBarsScrollBarIsTheScrollBarsOwn)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(WriteNewTree(folder, "Scrolled.avp")));
    CGenerator* pTreeGenerator = window.GetActiveTreeWindow()->GetTreeWindow().GetModel().GetTreeGenerator();
    ASSERT_NE(pTreeGenerator, nullptr);
    pTreeGenerator->SetSelected(true);
    window.RebuildPropertyBar();
    window.show();
    CScrollableToolbox& toolbox = *window.GetPropertyBar()->GetToolbox();
    toolbox.grab();
    QScrollBar* pBar = toolbox.verticalScrollBar();
    ASSERT_NE(pBar, nullptr);

    // The scroll area watches its scroll bars as it does the rows' widgets; the bar lies outside the
    // rows, and a pointer entering it from a window system is no row's hover.
    const QPointF centre = QRectF(pBar->rect()).center();
    QEnterEvent enter(centre, centre, pBar->mapToGlobal(centre));
    QApplication::sendEvent(pBar, &enter);
    const int nValue = pBar->value();
    QTest::keyClick(pBar, Qt::Key_Tab);
    EXPECT_EQ(pBar->value(), nValue);
    EXPECT_EQ(toolbox.GetHighlightedItem(), nullptr);
}

// An idle step that falls while a modal dialog is open does its work once the dialog is gone:
// a property bar rebuild asked for meanwhile, which every property sheet's painting waits for,
// left the Rules sheet blank after the Export Material dialog until some later request.
TEST_F(MainWindowTest, AnIdleStepHeldBackByAModalDialogRunsWhenItCloses)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(WriteNewTree(folder, "Modal.avp")));
    QSignalSpy idles(&window.GetScheduler(), &CIdleScheduler::Idle);
    bool bHeldBack = false;
    QTimer::singleShot(0, &window, [&] {
        window.RequestPropertyBarRefresh(true, false);
        // The step falls inside the dialog and leaves the rebuild pending.
        bHeldBack = idles.wait(2000) && window.IsPropertyBarRebuildPending();
        QApplication::activeModalWidget()->close();
    });
    QMessageBox box(QMessageBox::Information, QStringLiteral("Modal"), QStringLiteral("Modal"), QMessageBox::Ok,
                    &window);
    box.exec();
    ASSERT_TRUE(bHeldBack);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.IsPropertyBarRebuildPending(); }, 3000));
}

// Edit > Paste is offered only while the clipboard holds something copied.
TEST_F(MainWindowTest, EditPasteIsOfferedOnlyWhileTheClipboardHoldsACopy)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    // The clipboard lives as long as the program: what an earlier test copied is let go.
    g_clipboard.Clear();
    QMenu* pEdit = nullptr;
    for (QAction* pMenu : window.menuBar()->actions())
        if (pMenu->text() == QStringLiteral("&Edit"))
            pEdit = pMenu->menu();
    ASSERT_NE(pEdit, nullptr);
    QAction* pPaste = MainMenuAction(window, QStringLiteral("&Edit"), QStringLiteral("&Paste"));
    QAction* pCopy = MainMenuAction(window, QStringLiteral("&Edit"), QStringLiteral("&Copy"));
    ASSERT_NE(pPaste, nullptr);
    ASSERT_NE(pCopy, nullptr);
    const QString strModel = folder.filePath("Hazel.avp");
    ASSERT_TRUE(QFile::copy(InstalledSamplePath("Learning/Hazel.avp"), strModel));
    ASSERT_TRUE(window.OpenTree(strModel));
    CTreeModel& model = window.GetActiveTreeWindow()->GetDocument().GetModel();
    Q_EMIT pEdit->aboutToShow();
    EXPECT_FALSE(pPaste->isEnabled());
    window.GetConsole()->Flush();
    EXPECT_FALSE(window.GetConsole()->PlainText().contains("clipboard is empty"));

    // Copied through the menu, Paste and its keys work at once.
    model.SetAllSelected(false, false);
    for (CGenerator* pGenerator : model.GetGenerators())
        pGenerator->SetSelected(pGenerator->GetName() == QLatin1String("Twigs"));
    pCopy->trigger();
    EXPECT_TRUE(pPaste->isEnabled());
    // Copied from elsewhere (the generation editor), the menu offers it as it opens.
    g_clipboard.Clear();
    Q_EMIT pEdit->aboutToShow();
    EXPECT_FALSE(pPaste->isEnabled());
    window.GetGenerationEditor()->SlotCopy();
    Q_EMIT pEdit->aboutToShow();
    ASSERT_TRUE(pPaste->isEnabled());
    const size_t nBefore = model.GetGenerators().size();
    pPaste->trigger();
    EXPECT_EQ(model.GetGenerators().size(), nBefore + 1);

    // Without a tree there is nowhere to paste.
    AnswerNextMainWindowQuestion(QMessageBox::Discard);
    FileMenuAction(window, QStringLiteral("&Close"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.TreeWindows().isEmpty());
    Q_EMIT pEdit->aboutToShow();
    EXPECT_FALSE(pPaste->isEnabled());
    g_clipboard.Clear();
}

// A new tree from a template leaves File > Open and Import Tree Parts where the last tree came
// from, and the recent files as they were.
TEST_F(MainWindowTest, ANewTreeFromATemplateLeavesTheOpenFoldersAndTheRecentFiles)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    const QString strModel = WriteNewTree(folder, "Tree.avp");
    ASSERT_TRUE(window.OpenTree(strModel));
    QSettings settings;
    const QStringList astrFilters = {QStringLiteral("Arborvane Model Files (*.avp)"),
                                     QStringLiteral("Arborvane Models (*.avp);;All Files (*)")};
    for (const QString& strFilter : astrFilters)
        ASSERT_EQ(QFileInfo(CFileDialogFolders::StoredFolder(settings, strFilter)), QFileInfo(folder.path()))
            << strFilter.toStdString();
    const QStringList astrRecent = CRecentFiles::Read(settings);
    ASSERT_EQ(astrRecent.value(0), QFileInfo(strModel).absoluteFilePath());

    // File > New from Template > Games > Conifer.
    QAction* pTemplates = FileMenuAction(window, QStringLiteral("New from Te&mplate"));
    ASSERT_NE(pTemplates, nullptr);
    ASSERT_NE(pTemplates->menu(), nullptr);
    Q_EMIT pTemplates->menu()->aboutToShow();
    QAction* pConifer = nullptr;
    for (QAction* pGroup : pTemplates->menu()->actions())
        if (pGroup->text() == QLatin1String("Games") && pGroup->menu() != nullptr)
            for (QAction* pAction : pGroup->menu()->actions())
                if (pAction->text() == QLatin1String("Conifer"))
                    pConifer = pAction;
    ASSERT_NE(pConifer, nullptr);
    pConifer->trigger();
    ASSERT_EQ(window.TreeWindows().size(), 2);
    CTreeSubWindow* pNew = window.GetActiveTreeWindow();
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(pNew->IsUntitled());
    EXPECT_TRUE(pNew->GetDocument().GetFileName().isEmpty());
    EXPECT_GT(pNew->GetDocument().GetModel().GetGenerators().size(), 1u);

    for (const QString& strFilter : astrFilters)
        EXPECT_EQ(QFileInfo(CFileDialogFolders::StoredFolder(settings, strFilter)), QFileInfo(folder.path()))
            << strFilter.toStdString();
    EXPECT_EQ(CRecentFiles::Read(settings), astrRecent);
}

// File > Save Incremental writes the tree into the next numbered file beside its own and goes on in
// that one; it never writes over a file, and a tree without a file of its own is not saved.
TEST_F(MainWindowTest, SaveIncrementalWritesTheNextNumberedFileAndGoesOnInIt)
{
    WidgetTestApp();
    QTemporaryDir folder;
    MainWindow window;
    QAction* pIncremental = FileMenuAction(window, QStringLiteral("Save &Incremental"));
    ASSERT_NE(pIncremental, nullptr);
    const QString strModel = WriteNewTree(folder, "Oak.avp");
    const QByteArray original = ReadAll(strModel);
    ASSERT_TRUE(window.OpenTree(strModel));
    CTreeSubWindow* pTree = window.GetActiveTreeWindow();
    ASSERT_NE(pTree, nullptr);
    CTreeDocument& document = pTree->GetDocument();

    for (const char* szName : {"Oak_001.avp", "Oak_002.avp"})
    {
        SCOPED_TRACE(szName);
        document.SetChanged(true);
        pIncremental->trigger();
        const QString strSaved = folder.filePath(szName);
        ASSERT_TRUE(QFileInfo::exists(strSaved));
        EXPECT_EQ(QFileInfo(document.GetFileName()), QFileInfo(strSaved));
        EXPECT_FALSE(document.IsChanged());
        EXPECT_TRUE(pTree->Title().startsWith(QString::fromLatin1(szName))) << pTree->Title().toStdString();
        QSettings settings;
        EXPECT_EQ(CRecentFiles::Read(settings).value(0), QFileInfo(strSaved).absoluteFilePath());
    }
    EXPECT_EQ(ReadAll(strModel), original);

    // The next number taken already: nothing is written, the tree stays in its file.
    const QString strTaken = folder.filePath("Oak_003.avp");
    {
        QFile taken(strTaken);
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("taken");
    }
    document.SetChanged(true);
    pIncremental->trigger();
    EXPECT_EQ(ReadAll(strTaken), QByteArray("taken"));
    EXPECT_EQ(QFileInfo(document.GetFileName()), QFileInfo(folder.filePath("Oak_002.avp")));
    EXPECT_TRUE(document.IsChanged());
    window.GetConsole()->Flush();
    EXPECT_TRUE(window.GetConsole()->PlainText().contains("Incremented file already exists. File not saved."));

    // A new tree from a template has no file to number.
    ASSERT_TRUE(window.NewTreeFrom(strModel));
    const int nFiles = int(QDir(folder.path()).entryList(QDir::Files).size());
    pIncremental->trigger();
    window.GetConsole()->Flush();
    EXPECT_TRUE(window.GetConsole()->PlainText().contains("Cannot save incremental version with no current save file."));
    EXPECT_EQ(int(QDir(folder.path()).entryList(QDir::Files).size()), nFiles);

    // An installed sample opens under its own name: its numbered copy is refused, not written among
    // the installed files.
    const QString strSample = InstalledSamplePath("Learning/Hazel.avp");
    ASSERT_TRUE(window.OpenTree(strSample));
    bool bWarned = false;
    ActOnNextModal<QMessageBox>([&](QMessageBox* pBox) {
        bWarned = pBox->text().contains(QStringLiteral("never overwritten"));
        pBox->button(QMessageBox::Ok)->click();
    });
    pIncremental->trigger();
    EXPECT_TRUE(bWarned);
    EXPECT_FALSE(QFileInfo::exists(InstalledSamplePath("Learning/Hazel_001.avp")));
}
