#pragma once

#include "app/MainWindow.h"

#include <QAction>
#include <QKeySequence>

// The main window's Edit menu entry with that standard shortcut, its texts and enabled states as
// the menu shows them; null when there is none.
inline QAction* MainWindowEditAction(MainWindow& window, QKeySequence::StandardKey eKey)
{
    window.UpdateUndoMenu();
    for (QAction* pAction : window.findChildren<QAction*>())
    {
        if (pAction->shortcut() == QKeySequence(eKey))
            return pAction;
    }
    return nullptr;
}
