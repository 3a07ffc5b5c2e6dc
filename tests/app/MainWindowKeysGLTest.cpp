/*
 * Sends key events straight to widgets of a shown sample window and checks what becomes of them.
 * The first test offers shortcut overrides to a focused property field and reads whether it
 * claimed them; the second presses the wind key in the view and compares the fan's property with
 * the checkbox showing it. Both select an object and rebuild the property bar before they look for
 * a widget in it.
 */
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CAviCheckbox.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "scene/wind/CFan.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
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
        // Qt sends a ShortcutOverride ahead of the key press and creates it ignored. A widget that
        // accepts it gets the key as its own input; left ignored, the key can go on to a matching
        // shortcut.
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

// 8 in the view switches the wind; the selected wind object's "Enabled" box in the property bar
// shows the new state. The box once stayed as it was until the selection changed.
TEST(MainWindowKeys, TheWindKeyShowsInTheSelectedWindObjectsEnabledBox)
{
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Games/Linden.avp", QSize(1280, 900));
    ASSERT_NE(pSubWindow, nullptr);
    MainWindow& window = *pWindow;
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    ASSERT_TRUE(WaitTreeSettled(tree));
    CTreeModel& model = tree.GetModel();
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    ZelProperty* pEnabled = pFan->FindProperty(QStringLiteral("Settings:Enabled"));
    ASSERT_NE(pEnabled, nullptr);
    model.SetAllSelected(false, true);
    pFan->SetSelected(true);
    window.SelectionChanged(true);
    window.RebuildPropertyBar();

    CScrollableToolbox& toolbox = *window.GetPropertyBar()->GetToolbox();
    toolbox.grab();
    CAviCheckbox* pRow = nullptr;
    // Items nest, so the search calls itself for the children, which needs a std::function since a
    // plain lambda cannot name itself. A row matches by the address of its property, not by its
    // label.
    std::function<void(CScrollableToolboxItem*)> find = [&](CScrollableToolboxItem* pItem) {
        if (auto* pCheck = qobject_cast<CAviCheckbox*>(pItem); pCheck != nullptr && pCheck->GetProperty() == pEnabled)
            pRow = pCheck;
        for (CScrollableToolboxItem* pChild : pItem->GetChildren())
            find(pChild);
    };
    for (CScrollableToolboxItem* pItem : toolbox.GetItems())
        find(pItem);
    ASSERT_NE(pRow, nullptr);
    toolbox.ScrollToItem(pRow, true);
    toolbox.grab();
    // The box is asked for again on each call. A missing one reads as unchecked, which would fail
    // the round below in which the wind comes on.
    const auto shownChecked = [pRow] {
        auto* pBox = qobject_cast<QCheckBox*>(pRow->GetFocusWidget());
        return pBox != nullptr && pBox->isChecked();
    };
    ASSERT_EQ(shownChecked(), pEnabled->GetBool());

    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    // Two presses cover both directions: starting from off, the first round expects a checked box
    // and the second an unchecked one, so the wind ends as it began.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const bool bWind = pEnabled->GetBool();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier);
        QCoreApplication::sendEvent(pView, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_8, Qt::NoModifier);
        QCoreApplication::sendEvent(pView, &release);
        // The property must have flipped by the time sendEvent returns, while the box gets up to
        // five seconds to follow.
        ASSERT_NE(pEnabled->GetBool(), bWind);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownChecked() == !bWind; }, 5000));
    }
}
