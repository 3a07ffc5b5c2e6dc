// Not tests: the offscreen context of the OpenGL tests, built into their program.
#include "tests/framework/TestGLContext.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace
{

struct SContext
{
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    bool m_bValid = false;
};

SContext* Context()
{
    // Made once and kept to the end of the program, like the application it depends on.
    static SContext* s_pContext = [] {
        if (QCoreApplication::instance() == nullptr)
        {
            static int s_nArgs = 1;
            static char s_acName[] = "gl_tests";
            static char* s_apArgs[] = {s_acName, nullptr};
            new QGuiApplication(s_nArgs, s_apArgs);
        }
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
            return static_cast<SContext*>(nullptr);
        SContext* pContext = new SContext;
        pContext->m_surface.create();
        pContext->m_bValid = pContext->m_context.create();
        return pContext;
    }();
    return s_pContext;
}

} // namespace

bool CTestGLContext::MakeCurrent()
{
    SContext* pContext = Context();
    return pContext != nullptr && pContext->m_bValid && pContext->m_context.makeCurrent(&pContext->m_surface);
}

void CTestGLContext::DoneCurrent()
{
    SContext* pContext = Context();
    if (pContext != nullptr && pContext->m_bValid)
        pContext->m_context.doneCurrent();
}
