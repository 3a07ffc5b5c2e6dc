/*
 * Drives real main windows through the menu bar, the season selector and the tree window's own
 * methods, and checks what each action does to the model, the undo steps and the changed mark.
 * Every test clears the settings, builds its own MainWindow and opens a tree file from a temporary
 * folder, so no state passes from one test to the next. Pending edits are closed with
 * FinalizeUndoStep before Undo is triggered. Menu entries are found through the titles of their
 * menus, so renaming a menu breaks these tests.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelSysApp.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/kit/CClickSlider.h"
#include "gui/treewindow/CSeasonLabelDialog.h"
#include "gui/treewindow/CSeasonSelector.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NextModal.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// Searches one level deep, so entries of nested submenus are not found. Texts must match exactly,
// mnemonic ampersand included: "Close" does not find "&Close". Gives null when the menu or the
// entry is missing.
QAction* FindMenuAction(MainWindow& window, const QString& strMenu, const QString& strAction)
{
    for (QAction* pMenu : window.menuBar()->actions())
    {
        // A menu bar action without a drop-down has a null menu(), so it is passed over before its
        // entries are read.
        if (pMenu->text() != strMenu || pMenu->menu() == nullptr)
            continue;
        for (QAction* pAction : pMenu->menu()->actions())
            if (pAction->text() == strAction)
                return pAction;
    }
    return nullptr;
}

// Takes Undo by its place, the first entry of the Edit menu, so the entry's current text does not
// matter. An entry inserted above it would be returned instead.
QAction* MainWindowUndoAction(MainWindow& window)
{
    for (QAction* pMenu : window.menuBar()->actions())
        if (pMenu->text() == "&Edit")
            return pMenu->menu()->actions().front();
    return nullptr;
}

// The main window with an empty tree open in it.
CTreeWindow& MainWindowOpenEmptyTree(MainWindow& window, const QTemporaryDir& folder)
{
    // The inner scope destroys the temporary tree window once the file is written, so the main
    // window then opens the tree from disk with no second tree window alive.
    const QString strPath = folder.filePath("Tree.avp");
    {
        CTreeWindow empty;
        // EXPECT and not ASSERT: a fatal gtest assertion returns void, which a function returning
        // a reference cannot do.
        EXPECT_TRUE(empty.SaveModel(strPath, nullptr));
    }
    EXPECT_TRUE(window.OpenTree(strPath));
    // The reference belongs to the active subwindow, so it is good only while that subwindow stays
    // open.
    return window.GetActiveTreeWindow()->GetTreeWindow();
}
} // namespace

TEST(CTreeWindowMainWindow, ContextMenuOffersTheGenerationEditorsTemplatesForGeneratorsOnly)
{
    // Comes before the window is constructed, so settings stored earlier are gone by the time it
    // could read them.
    ClearTestSettings();
    MainWindow window;
    QTemporaryDir folder;
    CTreeWindow& tree = MainWindowOpenEmptyTree(window, folder);
    CTreeModel& model = tree.GetModel();
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);

    // Nothing selected: the tree generator is chosen and the templates go under it.
    QMenu menu;
    tree.BuildContextMenu(&menu, false);
    QAction* pAdd = menu.actions().front();
    EXPECT_EQ(pAdd->text(), QStringLiteral("Add geometry"));
    EXPECT_TRUE(pTree->IsSelected());
    ASSERT_NE(pAdd->menu(), nullptr);
    // The expected size comes from the generation editor's own menu instead of a fixed number, so
    // new templates need no change here. Only the number of entries is compared, not their texts.
    QMenu templates;
    window.GetGenerationEditor()->BuildAddMenu(&templates, QString());
    EXPECT_EQ(pAdd->menu()->actions().size(), templates.actions().size());
    // The first call left the tree generator selected, so the same call now finds a selection and
    // words its first entry differently.
    QMenu selected;
    tree.BuildContextMenu(&selected, false);
    EXPECT_EQ(selected.actions().front()->text(), QStringLiteral("Add geometry to selected"));

    // A force among the selection: no templates.
    ZelDisplayObject* pForce = tree.AddForceOfType(0);
    ASSERT_NE(pForce, nullptr);
    // Both flags are set outright, so the mixed selection does not depend on what adding the force
    // did to it. The model is then told, because the flags were set on the objects directly.
    pForce->SetSelected(true);
    pTree->SetSelected(true);
    model.OnSelectionChanged();
    QMenu mixed;
    tree.BuildContextMenu(&mixed, false);
    EXPECT_EQ(mixed.actions().front()->text(), QStringLiteral("Add force"));
}

// A label edit is saved with the tree but records no undo step, so Undo never takes back a season
// moved after it.
TEST(CTreeWindowMainWindow, SeasonLabelEditRecordsNoUndoStepAndLeavesLaterSeasonMoves)
{
    ClearTestSettings();
    MainWindow window;
    QTemporaryDir folder;
    CTreeWindow& tree = MainWindowOpenEmptyTree(window, folder);
    CTreeModel& model = tree.GetModel();
    CSeasonSelector* pSelector = tree.GetSeasonSelector();
    pSelector->ShowAt(QPoint(100, 100), QStringLiteral("Season"));
    CSeasonLabelDialog* pDialog = pSelector->GetLabelDialog();
    pDialog->ShowLabels(QPoint(100, 200));
    // Sets the baseline after the pop-ups are open: whatever they left pending is closed off, so
    // the changed mark checked below can come only from the label edit.
    tree.FinalizeUndoStep();
    tree.SetChanged(false);
    // A copy, not a reference, because the model's own list grows by one below.
    const QList<SSeasonLabel> aBefore = model.GetTimelineData().m_aSeasonLabels;
    const std::size_t nSteps = tree.GetUndoSteps().size();
    pDialog->AddRow(QStringLiteral("Bloom"), 0.1f, false);
    pDialog->close();
    EXPECT_EQ(model.GetTimelineData().m_aSeasonLabels.size(), aBefore.size() + 1);
    EXPECT_TRUE(tree.IsChanged());

    // The slider counts in ten-thousandths of the season: 7000 is read back as 0.7 below.
    pSelector->GetSeasonSlider()->setValue(7000);
    tree.FinalizeUndoStep();
    EXPECT_EQ(tree.GetUndoSteps().size(), nSteps);
    ZelSysApp::Get()->UpdateUndoMenu();
    QAction* pUndo = MainWindowUndoAction(window);
    ASSERT_NE(pUndo, nullptr);
    // Undo may be disabled here, as neither the label nor the season recorded a step. If an
    // earlier step keeps it enabled it is triggered, and both changes must survive that too.
    if (pUndo->isEnabled())
        pUndo->trigger();
    EXPECT_FLOAT_EQ(tree.GetModel().GetTimelineData().m_fSeason, 0.7f);
    const QList<SSeasonLabel>& aAfter = tree.GetModel().GetTimelineData().m_aSeasonLabels;
    ASSERT_EQ(aAfter.size(), aBefore.size() + 1);
    EXPECT_TRUE(std::any_of(aAfter.begin(), aAfter.end(),
                            [](const SSeasonLabel& label) { return label.Name == QStringLiteral("Bloom"); }));
    pSelector->close();
}

// The season, moved by the slider or a label or by showing dropped leaves, is saved with the tree:
// the tree counts as changed, with no undo step, and closing it asks, even after an edit is undone.
TEST(CTreeWindowMainWindow, MovingTheSeasonLeavesTheTreeToBeSaved)
{
    ClearTestSettings();
    MainWindow window;
    QTemporaryDir folder;
    const QString strModel = folder.filePath("Hazel.avp");
    ASSERT_TRUE(QFile::copy(InstalledSamplePath("Learning/Hazel.avp"), strModel));
    ASSERT_TRUE(window.OpenTree(strModel));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    STimelineData data = tree.GetModel().GetTimelineData();
    // Known labels fix what the buttons do: the third, at index 2, is Winter at 1.0.
    data.m_aSeasonLabels = {{"Spring", 0.0f}, {"Summer", 0.5f}, {"Winter", 1.0f}};
    tree.GetModel().SetTimelineData(data);
    CSeasonSelector* pSelector = tree.GetSeasonSelector();
    pSelector->ShowAt(QPoint(100, 100), QStringLiteral("Season"));
    ASSERT_EQ(pSelector->GetLabelButtons().size(), 3);

    // The moves run in order on one tree. The slider gives 2500 / 10000 = 0.25, the Winter label
    // 1.0, and the check box is clicked with the season already at 1.0 and must leave it there
    // while still marking the tree as changed.
    const std::function<void()> afnMoves[] = {
        [&] { pSelector->GetSeasonSlider()->setValue(2500); },
        [&] { pSelector->GetLabelButtons()[2]->click(); },
        [&] { pSelector->findChild<QCheckBox*>()->click(); },
    };
    const float afSeasons[] = {0.25f, 1.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // Clears the mark on every turn; otherwise the asterisk and changed flag left by the
        // previous move would satisfy the checks for this one.
        tree.FinalizeUndoStep();
        tree.SetChanged(false);
        pSubWindow->UpdateTitle();
        ASSERT_FALSE(pSubWindow->Title().endsWith(QLatin1Char('*')));
        const std::size_t nSteps = tree.GetUndoSteps().size();
        afnMoves[i]();
        tree.FinalizeUndoStep();
        EXPECT_FLOAT_EQ(tree.GetModel().GetTimelineData().m_fSeason, afSeasons[i]);
        EXPECT_EQ(tree.GetUndoSteps().size(), nSteps);
        EXPECT_TRUE(tree.IsChanged());
        EXPECT_TRUE(pSubWindow->Title().endsWith(QLatin1Char('*')));
    }
    EXPECT_TRUE(tree.GetModel().GetTimelineData().m_bSeasonShowDroppedLeaves);

    // An edit made and undone after the move does not bring the tree back to its file.
    CGenerator* pTree = tree.GetModel().GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    // Records a step without altering the generator, so Undo has something to take back while the
    // season moves remain unsaved.
    ZelSysApp::Get()->AddUndo(pTree, QStringLiteral("edit"), false);
    tree.FinalizeUndoStep();
    ZelSysApp::Get()->UpdateUndoMenu();
    QAction* pUndo = MainWindowUndoAction(window);
    ASSERT_NE(pUndo, nullptr);
    ASSERT_TRUE(pUndo->isEnabled());
    pUndo->trigger();
    EXPECT_TRUE(tree.IsChanged());

    pSelector->close();
    QString strAsked;
    // Set up before Close is triggered, since the message box blocks until a button is clicked.
    // Cancel keeps the tree open, hence the one remaining window. If no box appeared, strAsked
    // would stay empty and fail the comparison.
    ActOnNextModal<QMessageBox>([&](QMessageBox* pBox) {
        strAsked = pBox->text();
        pBox->button(QMessageBox::Cancel)->click();
    });
    FindMenuAction(window, QStringLiteral("&File"), QStringLiteral("&Close"))->trigger();
    EXPECT_EQ(strAsked, QStringLiteral("Save changes to Hazel.avp?"));
    EXPECT_EQ(window.TreeWindows().size(), 1);
}

TEST(CTreeWindowMainWindow, DeleteRemovesTheSelectionAndUndoBringsItBack)
{
    ClearTestSettings();
    MainWindow window;
    QTemporaryDir folder;
    const QString strPath = folder.filePath("Tree.avp");
    {
        CTreeWindow empty;
        ASSERT_TRUE(empty.SaveModel(strPath, nullptr));
    }
    ASSERT_TRUE(window.OpenTree(strPath));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    // The name identifies the generator after the undo, when the old pointer can no longer be
    // relied on.
    CGenerator* pGenerator = AddTestGenerator(model, SGeneratorSetup().Named(QStringLiteral("Doomed")));
    ASSERT_NE(pGenerator, nullptr);
    const size_t nGenerators = model.GetGenerators().size();
    pGenerator->SetSelected(true);

    QAction* pDelete = FindMenuAction(window, "&Edit", "&Delete");
    ASSERT_NE(pDelete, nullptr);
    pDelete->trigger();
    EXPECT_EQ(model.GetGenerators().size(), nGenerators - 1);

    ASSERT_FALSE(tree.GetUndoSteps().empty());
    // Closes the deletion's step before Undo is triggered.
    tree.FinalizeUndoStep();
    QAction* pUndo = nullptr;
    for (QAction* pMenu : window.menuBar()->actions())
        if (pMenu->text() == "&Edit")
            pUndo = pMenu->menu()->actions().front();
    ASSERT_NE(pUndo, nullptr);
    pUndo->trigger();
    EXPECT_EQ(model.GetGenerators().size(), nGenerators);
    bool bBack = false;
    for (CGenerator* pRestored : model.GetGenerators())
        bBack = bBack || pRestored->GetName() == QLatin1String("Doomed");
    EXPECT_TRUE(bBack);
}
