#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelSysApp.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/treewindow/CSeasonLabelDialog.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
QAction* FindMenuAction(MainWindow& window, const QString& strMenu, const QString& strAction)
{
    for (QAction* pMenu : window.menuBar()->actions())
    {
        if (pMenu->text() != strMenu || pMenu->menu() == nullptr)
            continue;
        for (QAction* pAction : pMenu->menu()->actions())
            if (pAction->text() == strAction)
                return pAction;
    }
    return nullptr;
}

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
    const QString strPath = folder.filePath("Tree.avp");
    {
        CTreeWindow empty;
        EXPECT_TRUE(empty.SaveModel(strPath, nullptr));
    }
    EXPECT_TRUE(window.OpenTree(strPath));
    return window.GetActiveTreeWindow()->GetTreeWindow();
}
} // namespace

TEST(CTreeWindowMainWindow, ContextMenuOffersTheGenerationEditorsTemplatesForGeneratorsOnly)
{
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
    QMenu templates;
    window.GetGenerationEditor()->BuildAddMenu(&templates, QString());
    EXPECT_EQ(pAdd->menu()->actions().size(), templates.actions().size());
    QMenu selected;
    tree.BuildContextMenu(&selected, false);
    EXPECT_EQ(selected.actions().front()->text(), QStringLiteral("Add geometry to selected"));

    // A force among the selection: no templates.
    ZelDisplayObject* pForce = tree.AddForceOfType(0);
    ASSERT_NE(pForce, nullptr);
    pForce->SetSelected(true);
    pTree->SetSelected(true);
    model.OnSelectionChanged();
    QMenu mixed;
    tree.BuildContextMenu(&mixed, false);
    EXPECT_EQ(mixed.actions().front()->text(), QStringLiteral("Add force"));
}

TEST(CTreeWindowMainWindow, SeasonLabelEditIsOneUndoStep)
{
    ClearTestSettings();
    MainWindow window;
    QTemporaryDir folder;
    CTreeWindow& tree = MainWindowOpenEmptyTree(window, folder);
    CTreeModel& model = tree.GetModel();
    CSeasonLabelDialog dialog(nullptr);
    dialog.ResetToDefaults();
    tree.FinalizeUndoStep();
    const QList<SSeasonLabel> aBefore = model.GetTimelineData().m_aSeasonLabels;
    const std::size_t nSteps = tree.GetUndoSteps().size();
    dialog.AddRow(QStringLiteral("Bloom"), 0.1f, false);
    dialog.ApplyLabels();
    EXPECT_EQ(model.GetTimelineData().m_aSeasonLabels.size(), aBefore.size() + 1);
    EXPECT_EQ(tree.GetUndoSteps().size(), nSteps + 1);
    tree.FinalizeUndoStep();
    ZelSysApp::Get()->UpdateUndoMenu();
    QAction* pUndo = MainWindowUndoAction(window);
    ASSERT_NE(pUndo, nullptr);
    EXPECT_TRUE(pUndo->isEnabled());
    pUndo->trigger();
    const QList<SSeasonLabel>& aAfter = tree.GetModel().GetTimelineData().m_aSeasonLabels;
    ASSERT_EQ(aAfter.size(), aBefore.size());
    for (qsizetype i = 0; i < aAfter.size(); ++i)
        EXPECT_EQ(aAfter[i].Name, aBefore[i].Name);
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
    CGenerator* pGenerator = AddTestGenerator(model, SGeneratorSetup().Named(QStringLiteral("Doomed")));
    ASSERT_NE(pGenerator, nullptr);
    const size_t nGenerators = model.GetGenerators().size();
    pGenerator->SetSelected(true);

    QAction* pDelete = FindMenuAction(window, "&Edit", "&Delete");
    ASSERT_NE(pDelete, nullptr);
    pDelete->trigger();
    EXPECT_EQ(model.GetGenerators().size(), nGenerators - 1);

    ASSERT_FALSE(tree.GetUndoSteps().empty());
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
