#include "app/MainWindow.h"
#include "gui/kit/CErrorDialog.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

// The messages dialog opens centred on the cursor, as a click on a generator's badge asks, yet
// stays whole on the screen when the badge is near its edge: it once opened half off the left.
TEST(MainWindowMessages, TheMessagesDialogStaysOnTheScreenAtItsEdges)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1280, 860);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint& corner : {room.topLeft(), room.bottomRight(), room.center()})
    {
        QCursor::setPos(corner);
        ASSERT_EQ(QCursor::pos(), corner);
        window.ShowMessagesDialog();
        CErrorDialog* pDialog = nullptr;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (auto* pFound = qobject_cast<CErrorDialog*>(pWidget); pFound != nullptr && pFound->isVisible())
                pDialog = pFound;
        ASSERT_NE(pDialog, nullptr);
        EXPECT_TRUE(room.contains(pDialog->frameGeometry())) << corner.x() << "," << corner.y();
        if (corner == room.center())
        {
            EXPECT_LE((pDialog->frameGeometry().center() - corner).manhattanLength(), 2);
        }
        pDialog->hide();
    }
}
