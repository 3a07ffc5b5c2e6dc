#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/generation/CGenerationEditorDockWidget.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CCollisionObjectDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "tests/support/MainMenuAction.h"
#include "tests/support/NextModal.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QOpenGLWidget>
#include <QTest>

#include <gtest/gtest.h>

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
} // namespace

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
}
