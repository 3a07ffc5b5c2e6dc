#pragma once

#include "tests/support/MainMenuAction.h"

// The File menu's entry of that text, as the user finds it; null when there is none.
inline QAction* FileMenuAction(MainWindow& window, const QString& strText)
{
    return MainMenuAction(window, QStringLiteral("&File"), strText);
}
