#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal dialog of the type once it runs (the code under test is then inside its
// exec), checking every few milliseconds; gives up after two seconds so that a test fails instead
// of hanging. The action must close the dialog.
template <class TDialog>
void WhenModal(std::function<void(TDialog&)> action)
{
    auto* pTimer = new QTimer(QCoreApplication::instance());
    auto* pTries = new int(0);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, pTries, action] {
        auto* pDialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || !pDialog->isVisible())
        {
            if (++*pTries < 400)
                return;
            // Whatever runs modally now is not the expected dialog: end it so the test goes on.
            if (QWidget* pModal = QApplication::activeModalWidget())
                pModal->close();
        }
        else
            action(*pDialog);
        pTimer->stop();
        pTimer->deleteLater();
        delete pTries;
    });
    pTimer->start(5);
}
