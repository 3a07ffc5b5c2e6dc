#pragma once

#include "gui/cutout/COptimalMeshDialog.h"

#include <QApplication>
#include <QTimer>

// Closes the cutout editor whenever it runs modally, for tests of the way into it: where OpenGL
// is available the window opens the editor, which would otherwise wait for a user.
struct SCutoutEditorCloser
{
    SCutoutEditorCloser()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* pEditor = qobject_cast<COptimalMeshDialog*>(QApplication::activeModalWidget()))
            {
                ++m_nClosed;
                pEditor->reject();
            }
        });
        m_timer.start();
    }

    QTimer m_timer;
    int m_nClosed = 0;
};
