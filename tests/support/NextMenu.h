#pragma once

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Picks the entry with the text from the next menu that pops up, as the user picks it (so that the
// menu reports the choice), checking every few milliseconds; after two seconds without a menu the
// test fails instead of hanging.
inline void ChooseFromNextMenu(const QString& strEntry)
{
    auto* pTimer = new QTimer(QCoreApplication::instance());
    auto* pTries = new int(0);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, pTries, strEntry] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr && ++*pTries < 400)
            return;
        pTimer->stop();
        pTimer->deleteLater();
        delete pTries;
        if (pMenu == nullptr)
        {
            ADD_FAILURE() << "no menu popped up for " << qPrintable(strEntry);
            return;
        }
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == strEntry)
            {
                pMenu->setActiveAction(pAction);
                QTest::keyClick(pMenu, Qt::Key_Return);
                return;
            }
        pMenu->close();
        ADD_FAILURE() << "no menu entry " << qPrintable(strEntry);
    });
    pTimer->start(5);
}
