#pragma once

#include "gui/kit/ProgramLook.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// Widget tests share one QApplication per test program, made on first use, and keep the settings
// store and the user folders in a temporary folder so that no test sees the developer's settings.
inline QApplication& WidgetTestApp()
{
    static int s_nArgc = 1;
    static char s_szName[] = "arborvane_tests";
    static char* s_apArgv[] = {s_szName, nullptr};
    static QTemporaryDir s_settingsFolder;
    static QApplication* s_pApp = [] {
        // Under the test mode's home every test program side by side shares one user folder: one
        // shard emptied the presets while another saved there, whose error box then waited for good.
        for (const char* pVariable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qputenv(pVariable, (s_settingsFolder.path() + QLatin1Char('/') + QLatin1String(pVariable)).toLocal8Bit());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, s_settingsFolder.path());
        // As the program starts: every viewport shares the buffers, textures and shaders cached
        // once, whichever test's window made them.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        auto* pApp = new QApplication(s_nArgc, s_apArgv);
        // The program's look, so that what fits in a test fits in the program.
        ApplyProgramLook();
        QCoreApplication::setOrganizationName("ArborvaneTests");
        QCoreApplication::setApplicationName("ArborvaneTests");
        return pApp;
    }();
    return *s_pApp;
}

// Empties the settings store, so that each test starts from the defaults.
inline void ClearTestSettings()
{
    WidgetTestApp();
    QSettings().clear();
}

// OpenGL widgets need a windowing platform, which the offscreen one is not: tests that show them
// run under Xvfb and ask for X11 before the one application is made.
inline QApplication& GLWidgetTestApp()
{
    if (QCoreApplication::instance() == nullptr)
        qputenv("QT_QPA_PLATFORM", "xcb");
    return WidgetTestApp();
}
