#include "app/MainWindow.h"
#include "tests/support/AssetPaneWindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Every dock of the main window, narrowed as far as the user can drag it, still shows the whole
// text of each of its push buttons.
TEST(MainWindowDockButtons, ADockAtItsNarrowestClipsNoButtonsText)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Tree.avp"));
    app.m_window.show();
    std::vector<std::string> astrClipped;
    for (QDockWidget* pDock : app.m_window.findChildren<QDockWidget*>())
    {
        if (pDock->isFloating() || app.m_window.dockWidgetArea(pDock) == Qt::NoDockWidgetArea)
            continue;
        pDock->show();
        pDock->raise();
        const Qt::Orientation eAcross = (app.m_window.dockWidgetArea(pDock) & (Qt::LeftDockWidgetArea |
                                                                               Qt::RightDockWidgetArea)) != 0
                                            ? Qt::Horizontal
                                            : Qt::Vertical;
        app.m_window.resizeDocks({pDock}, {1}, eAcross);
        // The layout only: the offscreen window must not run the event loop (its OpenGL views cannot flush).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QPushButton* pButton : pDock->findChildren<QPushButton*>())
        {
            if (!pButton->isVisibleTo(pDock) || pButton->text().isEmpty())
                continue;
            // The style's least width for a text button is wider than many texts: what counts is the
            // text and the icon beside it.
            const int nNeeded = pButton->fontMetrics().horizontalAdvance(pButton->text().remove(QLatin1Char('&'))) +
                                (pButton->icon().isNull() ? 0 : pButton->iconSize().width() + 4) + 6;
            if (pButton->width() < nNeeded)
                astrClipped.push_back(pDock->objectName().toStdString() + ": " + pButton->text().toStdString() + " " +
                                      std::to_string(pButton->width()) + " < " + std::to_string(nNeeded));
        }
    }
    EXPECT_TRUE(astrClipped.empty()) << [&] {
        std::string strAll;
        for (const std::string& str : astrClipped)
            strAll += str + "\n";
        return strAll;
    }();
}
