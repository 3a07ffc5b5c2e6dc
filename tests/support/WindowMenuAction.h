#pragma once

#include "tests/support/MainMenuAction.h"

// The Window menu's entry of that text, as the user finds it; null when there is none.
inline QAction* WindowMenuAction(MainWindow& window, const QString& strText)
{
    return MainMenuAction(window, QStringLiteral("&Window"), strText);
}
