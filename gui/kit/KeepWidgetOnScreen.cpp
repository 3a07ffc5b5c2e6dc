#include "gui/kit/KeepWidgetOnScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void KeepWidgetOnScreen(QWidget* pWidget)
{
    if (pWidget == nullptr)
        return;
    QScreen* pScreen = nullptr;
    for (QWidget* pTop : QApplication::topLevelWidgets())
    {
        if (qobject_cast<QMainWindow*>(pTop) != nullptr)
            pScreen = pTop->screen();
    }
    if (pScreen == nullptr)
        pScreen = QGuiApplication::primaryScreen();
    if (pScreen == nullptr)
        return;
    // A window not shown yet still has its first size; its layout's minimum may be wider.
    if (!pWidget->isVisible() && pWidget->layout() != nullptr)
    {
        pWidget->ensurePolished();
        pWidget->layout()->activate();
    }
    const QRect area = pScreen->availableGeometry().adjusted(20, 20, -20, -20);
    const QRect frame = pWidget->frameGeometry();
    // The bottom right first, so that a frame larger than the area keeps its top left visible.
    int nX = std::min(frame.left(), area.right() - frame.width() + 1);
    int nY = std::min(frame.top(), area.bottom() - frame.height() + 1);
    nX = std::max(nX, area.left());
    nY = std::max(nY, area.top());
    pWidget->move(pWidget->pos() + QPoint(nX - frame.left(), nY - frame.top()));
}

void ShowPopupAt(QWidget* pWidget, const QPoint& point)
{
    pWidget->move(point);
    KeepWidgetOnScreen(pWidget);
    pWidget->showNormal();
    pWidget->raise();
    pWidget->activateWindow();
    pWidget->setFocus();
}
