#pragma once

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QSize>
#include <QTest>

#include <memory>

// The real main window of the given size, shown with one installed sample open ("VFX/Oak.avp"),
// its viewport exposed; null when any step fails. For GL tests, which run under Xvfb.
inline CTreeSubWindow* ShowSampleWindow(std::unique_ptr<MainWindow>& pWindow, const char* pSample, QSize size)
{
    GLWidgetTestApp();
    ClearTestSettings();
    pWindow = std::make_unique<MainWindow>();
    pWindow->resize(size);
    pWindow->show();
    if (!QTest::qWaitForWindowExposed(pWindow.get()) || !pWindow->OpenTree(InstalledSamplePath(pSample)))
        return nullptr;
    CTreeSubWindow* pSubWindow = pWindow->GetActiveTreeWindow();
    if (pSubWindow == nullptr || !QTest::qWaitForWindowExposed(pSubWindow->GetFrame()->GetDisplayWidget()))
        return nullptr;
    return pSubWindow;
}
