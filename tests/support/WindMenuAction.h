#pragma once

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/treewindow/CTreeWindow.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include <gtest/gtest.h>

// The active tree window's wind menu entry of that text, picked as the user picks it.
inline void TriggerWindMenu(MainWindow& window, const QString& strText)
{
    ASSERT_NE(window.GetActiveTreeWindow(), nullptr);
    QMenu menu;
    window.GetActiveTreeWindow()->GetTreeWindow().BuildWindMenu(&menu);
    for (QAction* pAction : menu.actions())
    {
        if (pAction->text() == strText)
        {
            ASSERT_TRUE(pAction->isEnabled()) << qPrintable(strText);
            pAction->trigger();
            return;
        }
    }
    FAIL() << "no wind menu entry " << qPrintable(strText);
}
