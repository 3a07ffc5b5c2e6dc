#pragma once

#include "app/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

// The entry of that text in the main window's menu of that title ("&File", "&Edit", ...), as the
// user finds it; null when there is none.
inline QAction* MainMenuAction(MainWindow& window, const QString& strMenu, const QString& strText)
{
    for (QAction* pMenu : window.menuBar()->actions())
        if (pMenu->menu() != nullptr && pMenu->text() == strMenu)
            for (QAction* pAction : pMenu->menu()->actions())
                if (pAction->text() == strText)
                    return pAction;
    return nullptr;
}
