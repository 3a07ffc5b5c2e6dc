#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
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
} // namespace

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
