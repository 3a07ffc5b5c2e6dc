#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

// The GUI application that Qt's OpenGL contexts need, made once for a test program.
inline bool EnsureGuiApplication()
{
    if (QCoreApplication::instance() == nullptr)
    {
        static int s_nArgs = 1;
        static char s_acName[] = "gl_tests";
        static char* s_apArgs[] = {s_acName, nullptr};
        new QGuiApplication(s_nArgs, s_apArgs);
    }
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
