/*
 * Notes the current Qt OpenGL context, its surface, framebuffer and viewport on construction and
 * puts them back once, through Restore or the destructor.
 */
#include "render/CGLContextKeeper.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurface>

CGLContextKeeper::CGLContextKeeper()
{
    m_pContext = QOpenGLContext::currentContext();
    m_pSurface = m_pContext != nullptr ? m_pContext->surface() : nullptr;
    if (m_pContext == nullptr)
        return;
    QOpenGLFunctions* pGL = m_pContext->functions();
    pGL->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nFramebuffer);
    pGL->glGetIntegerv(GL_VIEWPORT, m_anViewport);
}

CGLContextKeeper::~CGLContextKeeper()
{
    Restore();
}

void CGLContextKeeper::Restore()
{
    if (m_bRestored)
        return;
    // Set before the early returns, so a Restore that could not make the context current is not
    // tried again by the destructor.
    m_bRestored = true;
    if (m_pContext == nullptr || m_pSurface == nullptr)
        return;
    // The same context may come back with a target of someone else's bound: the frame's goes back too.
    if (m_pContext != QOpenGLContext::currentContext() && !m_pContext->makeCurrent(m_pSurface))
        return;
    // The calls below act on the current context, so they come after makeCurrent has succeeded.
    QOpenGLFunctions* pGL = m_pContext->functions();
    pGL->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_nFramebuffer));
    pGL->glViewport(m_anViewport[0], m_anViewport[1], m_anViewport[2], m_anViewport[3]);
}
