#pragma once

#include "app/MainWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

// The File menu's entry of that text, as the user finds it; null when there is none.
inline QAction* FileMenuAction(MainWindow& window, const QString& strText)
{
    for (QAction* pMenu : window.menuBar()->actions())
        if (pMenu->menu() != nullptr && pMenu->text() == QStringLiteral("&File"))
            for (QAction* pAction : pMenu->menu()->actions())
                if (pAction->text() == strText)
                    return pAction;
    return nullptr;
}
