#include "app/MainWindow.h"
#include "tests/support/AssetPaneWindow.h"

#include <QAbstractButton>
#include <QImage>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Every dock of the main window, narrowed as far as the user can drag it, still shows the whole
// text of each of its push buttons, check boxes and radio buttons.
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
        // A check box or radio button shows its indicator and the whole of its text.
        for (QAbstractButton* pButton : pDock->findChildren<QAbstractButton*>())
        {
            if ((qobject_cast<QCheckBox*>(pButton) == nullptr && qobject_cast<QRadioButton*>(pButton) == nullptr) ||
                !pButton->isVisibleTo(pDock) || pButton->text().isEmpty())
                continue;
            if (pButton->width() < pButton->sizeHint().width())
                astrClipped.push_back(pDock->objectName().toStdString() + ": " + pButton->text().toStdString() + " " +
                                      std::to_string(pButton->width()) + " < " +
                                      std::to_string(pButton->sizeHint().width()));
        }
    }
    EXPECT_TRUE(astrClipped.empty()) << [&] {
        std::string strAll;
        for (const std::string& str : astrClipped)
            strAll += str + "\n";
        return strAll;
    }();
}

// Every icon a dock's buttons show is drawn: a name the installed set lacks gives an icon that
// draws nothing, and a button that shows an empty square.
TEST(MainWindowDockButtons, EveryButtonIconOfTheDocksDrawsSomething)
{
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Icons.avp"));
    CAssets& assets = app.Assets();
    const int nMaterialId = assets.GetMaterials()[assets.AddMaterial("leaf", -1)].ID;
    assets.GetMaterials()[std::size_t(assets.FindMaterialIndex(nMaterialId))].SupplementalCutoutMeshIDs.push_back(-1);
    assets.RebuildIndexMaps();
    app.m_window.AttachAssetPanes();
    app.m_window.ShowAssetInPane(1, nMaterialId);
    std::vector<std::string> astrBlank;
    for (QDockWidget* pDock : app.m_window.findChildren<QDockWidget*>())
    {
        for (QAbstractButton* pButton : pDock->findChildren<QAbstractButton*>())
        {
            if (pButton->icon().isNull())
                continue;
            const QImage image = pButton->icon().pixmap(QSize(24, 24)).toImage();
            bool bDrawn = false;
            for (int y = 0; y < image.height() && !bDrawn; ++y)
                for (int x = 0; x < image.width() && !bDrawn; ++x)
                    bDrawn = qAlpha(image.pixel(x, y)) > 0;
            if (!bDrawn)
                astrBlank.push_back(pDock->objectName().toStdString() + ": " + pButton->objectName().toStdString() +
                                    " " + pButton->toolTip().toStdString());
        }
    }
    EXPECT_TRUE(astrBlank.empty()) << [&] {
        std::string strAll;
        for (const std::string& str : astrBlank)
            strAll += str + "\n";
        return strAll;
    }();
}
