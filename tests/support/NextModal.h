#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs the action on the next modal dialog or pop-up of the type once it shows (a modal exec
// blocks the test's own code); gives up after a second.
template <typename TWidget>
void ActOnNextModal(std::function<void(TWidget*)> fnAct)
{
    auto* pTimer = new QTimer(QCoreApplication::instance());
    auto* pTries = new int(0);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, pTries, fnAct] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr)
            pModal = QApplication::activePopupWidget();
        if (auto* pWidget = qobject_cast<TWidget*>(pModal))
            fnAct(pWidget);
        else if (++*pTries < 100)
            return;
        delete pTries;
        pTimer->deleteLater();
        pTimer->stop();
    });
    pTimer->start(10);
}
