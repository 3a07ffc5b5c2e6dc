#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// On X11 a line edit reads Ctrl+E as the end of its line (an Emacs key); in a number field of the
// property bar the window's Export comes first, as undo and redo do, and the field's own editing
// keys stay its own.
TEST(MainWindowKeys, WindowKeysInAPropertyFieldReachTheWindowUnderX11)
{
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "VFX/Fern.avp", QSize(1280, 900));
    ASSERT_NE(pSubWindow, nullptr);
    MainWindow& window = *pWindow;
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    ASSERT_TRUE(WaitTreeSettled(tree));
    ASSERT_FALSE(tree.GetModel().GetGenerators().empty());
    tree.GetModel().GetGenerators().back()->SetSelected(true);
    window.RebuildPropertyBar();
    const auto apFields = window.GetPropertyBar()->findChildren<QLineEdit*>();
    ASSERT_FALSE(apFields.isEmpty());
    QLineEdit* pField = apFields.front();
    QApplication::setActiveWindow(&window);
    pField->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), pField);
    for (const QKeyCombination key : {QKeyCombination(Qt::ControlModifier, Qt::Key_Z),
                                      QKeyCombination(Qt::ControlModifier, Qt::Key_Y),
                                      QKeyCombination(Qt::ControlModifier, Qt::Key_E)})
    {
        QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
        QCoreApplication::sendEvent(pField, &override);
        EXPECT_FALSE(override.isAccepted()) << "the field kept " << key.toCombined();
    }
    for (const QKeyCombination key : {QKeyCombination(Qt::ControlModifier, Qt::Key_C),
                                      QKeyCombination(Qt::ControlModifier, Qt::Key_A)})
    {
        QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
        QCoreApplication::sendEvent(pField, &override);
        EXPECT_TRUE(override.isAccepted()) << "the window took " << key.toCombined();
    }
}
