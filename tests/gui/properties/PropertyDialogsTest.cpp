/*
 * Drives two dialogs with synthetic input and checks what they show. For the shader error dialog,
 * a message goes through FindLineNumber to the cursor in the source view, first on the dialog
 * alone and then through MainWindow::ShowShaderError, whose modal loop a queued timer answers. For
 * the tool dialog, hand-made mouse events pick a zone and then drag it. Its drags run in a fixed
 * order, as the later ones start from the geometry left by the earlier ones.
 */
#include "app/MainWindow.h"
#include "gui/properties/CShaderErrorDialog.h"
#include "gui/properties/CToolDialog.h"
#include "tests/support/PropertySheetTestApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

// The text of a line holds its own number, counted from 1, so a selection shows by its text which
// line it is.
QString ShaderDialogSource()
{
    QString strSource;
    for (int i = 1; i <= 20; ++i)
        strSource += QStringLiteral("line %1;\n").arg(i);
    return strSource;
}

// A mouse event straight to the dialog, whatever buttons earlier tests left held.
void ToolDialogMouse(CToolDialog& dialog, QEvent::Type eType, const QPoint& point, Qt::MouseButton eButton,
                     Qt::MouseButtons eButtons)
{
    // The global point is worked out before the event is sent, from where the dialog stands at
    // that moment. sendEvent runs the handler before it returns, so the new zone or geometry can
    // be read straight after.
    QMouseEvent event(eType, QPointF(point), dialog.mapToGlobal(QPointF(point)), eButton, eButtons, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &event);
}

} // namespace

TEST(CShaderErrorDialog, SelectsTheLineTheMessageNames)
{
    WidgetTestApp();
    struct SCase
    {
        const char* m_pszMessage;
        int m_nLine;
    };
    // The first number in a message is not simply taken: "0(12)" gives 12. No line found is -1,
    // while "0(0)" gives a real 0; neither is a line of the source, so both must leave the cursor
    // without a selection.
    const SCase aCases[] = {
        {"0(12) : error C0000: syntax error", 12},
        {"ERROR: 0:7: 'x' : undeclared identifier", 7},
        {"line 5 is wrong", -1},
        {"failed at 9", 9},
        {"link failed", -1},
        {"0(0) : error", 0},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_pszMessage);
        const QString strMessage = QString::fromLatin1(test.m_pszMessage);
        EXPECT_EQ(CShaderErrorDialog::FindLineNumber(strMessage), test.m_nLine);
        CShaderErrorDialog dialog(strMessage, ShaderDialogSource());
        EXPECT_EQ(dialog.GetErrorLabel()->text(), strMessage);
        const QTextCursor cursor = dialog.GetSourceView()->textCursor();
        if (test.m_nLine >= 1)
        {
            EXPECT_EQ(cursor.blockNumber(), test.m_nLine - 1);
            EXPECT_EQ(cursor.selectedText(), QStringLiteral("line %1;").arg(test.m_nLine));
        }
        else
        {
            EXPECT_FALSE(cursor.hasSelection());
        }
    }
    // Without a source the source box is hidden.
    CShaderErrorDialog empty(QStringLiteral("0(3) : error"), QString());
    // isVisible() is false for any child of a window not yet shown, so the check below means
    // something only after show().
    empty.show();
    EXPECT_FALSE(empty.GetSourceBox()->isVisible());
    EXPECT_EQ(empty.windowTitle(), QStringLiteral("Shader Error"));
}

TEST(CToolDialog, DragsMoveAndResizeWithinItsFirstSize)
{
    WidgetTestApp();
    CPropertySheetTestApp app;
    CToolDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Tools"));
    dialog.resize(200, 120);
    dialog.move(300, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect first = dialog.geometry();
    EXPECT_EQ(dialog.GetCloseButton()->geometry().topRight().x(), dialog.width() - 1);

    // A drag from inside moves the dialog.
    ToolDialogMouse(dialog, QEvent::MouseMove, QPoint(100, 60), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.GetZone(), 0);
    // Press to move is 30 right and 20 down. Once the dialog has followed, the release at the same
    // local point lies another 30 and 20 further on the screen, so the position check also shows
    // that the release moves nothing.
    ToolDialogMouse(dialog, QEvent::MouseButtonPress, QPoint(100, 60), Qt::LeftButton, Qt::LeftButton);
    ToolDialogMouse(dialog, QEvent::MouseMove, QPoint(130, 80), Qt::NoButton, Qt::LeftButton);
    ToolDialogMouse(dialog, QEvent::MouseButtonRelease, QPoint(130, 80), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dialog.size(), first.size());
    EXPECT_EQ(dialog.geometry().topLeft(), first.topLeft() + QPoint(30, 20));
    EXPECT_EQ(dialog.GetCloseButton()->geometry().right(), dialog.width() - 1);

    // The left edge dragged far right stops at the first width; the right edge is not held.
    const QRect moved = dialog.geometry();
    ToolDialogMouse(dialog, QEvent::MouseMove, QPoint(1, 60), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.GetZone(), 1);
    // Followed freely, 149 pixels to the right would leave a 200 wide dialog 51 wide. The right
    // edge is checked too, so the drag may not turn into a move.
    ToolDialogMouse(dialog, QEvent::MouseButtonPress, QPoint(1, 60), Qt::LeftButton, Qt::LeftButton);
    ToolDialogMouse(dialog, QEvent::MouseMove, QPoint(150, 60), Qt::NoButton, Qt::LeftButton);
    ToolDialogMouse(dialog, QEvent::MouseButtonRelease, QPoint(150, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dialog.width(), first.width());
    EXPECT_EQ(dialog.geometry().right(), moved.right());
    ToolDialogMouse(dialog, QEvent::MouseMove, QPoint(dialog.width() - 2, 60), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.GetZone(), 5);
    ToolDialogMouse(dialog, QEvent::MouseButtonPress, QPoint(dialog.width() - 2, 60), Qt::LeftButton, Qt::LeftButton);
    ToolDialogMouse(dialog, QEvent::MouseMove, QPoint(40, 60), Qt::NoButton, Qt::LeftButton);
    ToolDialogMouse(dialog, QEvent::MouseButtonRelease, QPoint(40, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_LT(dialog.width(), first.width());

    // Escape hides it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CShaderErrorDialog, TheWindowAsksRetryOrAbortForAShaderError)
{
    ClearTestSettings();
    MainWindow window;
    const QString strSource = ShaderDialogSource();
    struct SAnswer
    {
        QDialogButtonBox::StandardButton m_eButton;
        bool m_bRetry;
    };
    for (const SAnswer& answer : {SAnswer{QDialogButtonBox::Retry, true}, SAnswer{QDialogButtonBox::Abort, false}})
    {
        int nSelectedLine = -1;
        // ShowShaderError blocks until the dialog is answered, so the answer is queued first and
        // runs inside the dialog's event loop. The cursor is read before the click that ends the
        // dialog.
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<CShaderErrorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDialog, nullptr);
            nSelectedLine = pDialog->GetSourceView()->textCursor().blockNumber();
            pDialog->findChild<QDialogButtonBox*>()->button(answer.m_eButton)->click();
        });
        EXPECT_EQ(window.ShowShaderError(QStringLiteral("0(4) : error C1008: undefined variable"), strSource),
                  answer.m_bRetry);
        EXPECT_EQ(nSelectedLine, 3);
    }
}
