#include "app/CConsoleDock.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/generation/CGenerationEditorDockWidget.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CCollisionObjectDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/MainMenuAction.h"
#include "tests/support/NextModal.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/NodesPerGenerator.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QOpenGLWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace
{
// Counts the paints a widget gets.
class CPaintCount : public QObject
{
public:
    explicit CPaintCount(QWidget* pWidget) { pWidget->installEventFilter(this); }
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject* /*pObject*/, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

CGenerator* GeneratorNamed(const CTreeModel& model, const char* pName)
{
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator->GetName() == QLatin1String(pName))
            return pGenerator;
    return nullptr;
}

void SelectOnly(CTreeModel& model, CGenerator* pGenerator)
{
    model.SetAllSelected(false, false);
    pGenerator->SetSelected(true);
}

std::string ConsoleText(MainWindow& window)
{
    window.GetConsole()->Flush();
    return window.GetConsole()->PlainText().toStdString();
}

// The generation editor's deletion asks before node edits go; the user goes on.
void AnswerYesToALossOfEdits()
{
    ActOnNextModal<QMessageBox>([](QMessageBox* pBox) { pBox->button(QMessageBox::Yes)->click(); });
}

// The Edit menu's entry of that text, triggered; false when the menu has none.
bool TriggerEdit(MainWindow& window, const char* pText)
{
    window.UpdateUndoMenu();
    QAction* pAction = MainMenuAction(window, QStringLiteral("&Edit"), QString::fromLatin1(pText));
    if (pAction == nullptr || !pAction->isEnabled())
        return false;
    pAction->trigger();
    return true;
}

} // namespace

// Edit > Undo of a generator's deletion gives back the tree as it was: the generator's child
// generator used to keep its old nodes, parentless, beside those it grew again, so the editor's
// counts rose with every undo and each compute printed an error.
TEST(MainWindowGenerationCounts, UndoingAGeneratorsDeletionShowsTheCountsItHadBefore)
{
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Learning/Stump_shoots.avp", QSize(1400, 1000));
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget& view = *pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, view));
    CTreeModel& model = tree.GetModel();
    const std::map<std::string, int> mapBefore = NodesPerGenerator(model);
    ASSERT_EQ(mapBefore.at("Leader"), 1);
    CGenerator* pStitch = GeneratorNamed(model, "Band stitch");
    ASSERT_NE(pStitch, nullptr);
    SelectOnly(model, pStitch);
    AnswerYesToALossOfEdits();
    ASSERT_TRUE(TriggerEdit(*pWindow, "&Delete"));
    ASSERT_EQ(GeneratorNamed(model, "Band stitch"), nullptr);
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, view));

    for (const char* pStep : {"Undo object deletion", "Redo object deletion", "Undo object deletion"})
    {
        SCOPED_TRACE(pStep);
        ASSERT_TRUE(TriggerEdit(*pWindow, pStep));
        ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, view));
    }
    EXPECT_EQ(NodesPerGenerator(model), mapBefore);
    // A later compute finds no stale node either.
    model.RequestFullRecompute();
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, view));
    EXPECT_EQ(NodesPerGenerator(model), mapBefore);
    EXPECT_EQ(ConsoleText(*pWindow).find("no parent"), std::string::npos) << ConsoleText(*pWindow);
}

// The Delete key deletes generators as the generation editor does, although the main window's
// Edit > Delete holds it as its shortcut: a collapsed generator takes the generators it hides
// along, the tree generator stays with its warning, and Ctrl+Z brings the whole tree back.
TEST(MainWindowGenerationCounts, TheDeleteKeyOnACollapsedGeneratorTakesWhatItHides)
{
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Learning/Ground_zones.avp", QSize(1400, 1000));
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget& view = *pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, view));
    CGenerationEditor* pEditor = pWindow->GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    pWindow->GetGenerationDock()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pEditor->GetWidget()));
    CTreeModel& model = tree.GetModel();
    const std::map<std::string, int> mapBefore = NodesPerGenerator(model);
    const std::size_t uGenerators = model.GetGenerators().size();
    CGenerator* pStems = GeneratorNamed(model, "Stems");
    ASSERT_NE(pStems, nullptr);
    ASSERT_NE(GeneratorNamed(model, "Leaves"), nullptr);
    // As a double click on its icon collapses it.
    pStems->ToggleCollapsed(1.0f);
    ASSERT_TRUE(pStems->IsCollapsed());
    ASSERT_TRUE(GeneratorNamed(model, "Leaves")->IsHiddenByCollapse());
    pEditor->ComputeLayout();

    QApplication::setActiveWindow(pWindow.get());
    pEditor->GetWidget()->setFocus();
    SelectOnly(model, pStems);
    // No node of Stems or Leaves carries edits: nothing asks before they go.
    QTest::keyClick(pEditor->GetWidget(), Qt::Key_Delete);
    EXPECT_EQ(GeneratorNamed(model, "Stems"), nullptr);
    EXPECT_EQ(GeneratorNamed(model, "Leaves"), nullptr);
    EXPECT_EQ(model.GetGenerators().size(), uGenerators - 2);
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, view));

    QTest::keyClick(pEditor->GetWidget(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, view));
    EXPECT_EQ(NodesPerGenerator(model), mapBefore);
    EXPECT_EQ(ConsoleText(*pWindow).find("no parent"), std::string::npos) << ConsoleText(*pWindow);

    SelectOnly(model, model.GetTreeGenerator());
    QTest::keyClick(pEditor->GetWidget(), Qt::Key_Delete);
    EXPECT_EQ(model.GetGenerators().size(), uGenerators);
    EXPECT_NE(ConsoleText(*pWindow).find("The 'Tree Generator' cannot be deleted."), std::string::npos);
}

// The generation editor prints how many collision objects the tree has: after the dock's
// "Generate collision objects..." it draws again, so the count shown is the new one.
TEST(MainWindowGenerationCounts, GeneratedCollisionObjectsRedrawTheEditorsCount)
{
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Games/Linden.avp", QSize(1400, 1000));
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pSubWindow->GetFrame()->GetDisplayWidget()));
    CGenerationEditor* pEditor = pWindow->GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    pWindow->GetGenerationDock()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pEditor->GetWidget()));
    CTreeModel& model = tree.GetModel();
    // The Linden has one collision object; the generation clears it and makes capsules.
    ASSERT_EQ(model.GetCollisionObjects().size(), 1);
    // Let the editor's own first paints pass before counting.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    CPaintCount paints(pEditor->GetWidget());
    ActOnNextModal<QMenu>([](QMenu* pMenu) {
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == QStringLiteral("Generate collision objects..."))
                pAction->trigger();
        pMenu->close();
    });
    ActOnNextModal<CCollisionObjectDialog>([](CCollisionObjectDialog* pDialog) { pDialog->accept(); }, 4000);
    pWindow->ShowSceneObjectMenu(CGenerationEditorHost::ESceneObjectMenu::CollisionObjects);
    ASSERT_GT(model.GetCollisionObjects().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.m_nPaints > 0; }, 5000));

    // Taking the step back (the old object comes back) and doing it again changes no generator; the
    // dock's count button and the editor's count follow all the same.
    const auto buttonCount = [&] {
        for (QPushButton* pButton : pWindow->GetGenerationDock()->findChildren<QPushButton*>("RibbonButton"))
            if (pButton->toolTip() == "Collision objects")
                return pButton->text();
        return QStringLiteral("no button");
    };
    const size_t uGenerated = model.GetCollisionObjects().size();
    for (const char* pStep : {"Undo multiple actions", "Redo multiple actions"})
    {
        QAction* pAction = MainMenuAction(*pWindow, QStringLiteral("&Edit"), pStep);
        ASSERT_NE(pAction, nullptr) << pStep;
        paints.m_nPaints = 0;
        pAction->trigger();
        EXPECT_EQ(buttonCount().toStdString(), std::to_string(model.GetCollisionObjects().size())) << pStep;
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.m_nPaints > 0; }, 5000)) << pStep;
    }
    EXPECT_EQ(model.GetCollisionObjects().size(), uGenerated);

    // A capsule added by hand is counted at once too.
    paints.m_nPaints = 0;
    ActOnNextModal<QMenu>([](QMenu* pMenu) {
        for (QAction* pAction : pMenu->actions())
            if (pAction->menu() != nullptr && pAction->text() == QStringLiteral("Add collision object"))
                for (QAction* pShape : pAction->menu()->actions())
                    if (pShape->text() == QStringLiteral("Capsule"))
                        pShape->trigger();
        pMenu->close();
    });
    pWindow->ShowSceneObjectMenu(CGenerationEditorHost::ESceneObjectMenu::CollisionObjects);
    ASSERT_EQ(model.GetCollisionObjects().size(), uGenerated + 1);
    EXPECT_EQ(buttonCount().toStdString(), std::to_string(uGenerated + 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.m_nPaints > 0; }, 5000));
}
