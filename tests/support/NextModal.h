#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

// Runs the action on the next modal dialog or pop-up of the type once it shows (the code under
// test is then inside its exec), checking every few milliseconds. After two seconds it gives up and
// closes whatever runs modally instead, so that a test fails rather than hangs. Work that shows its
// window only after a while waits longer.
template <typename TWidget>
void ActOnNextModal(std::function<void(TWidget*)> fnAct, int nWaitMilliseconds = 2000)
{
    auto* pTimer = new QTimer(QCoreApplication::instance());
    auto* pTries = new int(0);
    const int nTries = std::max(nWaitMilliseconds / 5, 1);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, pTries, nTries, fnAct] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr)
            pModal = QApplication::activePopupWidget();
        auto* pWidget = qobject_cast<TWidget*>(pModal);
        if (pWidget == nullptr || !pWidget->isVisible())
        {
            if (++*pTries < nTries)
                return;
            if (pModal != nullptr)
                pModal->close();
        }
        else
            fnAct(pWidget);
        pTimer->stop();
        pTimer->deleteLater();
        delete pTries;
    });
    pTimer->start(5);
}
