/*
 * Keeps one framebuffer with a colour and a depth-stencil renderbuffer, rebuilt by Build when the
 * size or sample count changes. The stored size and count are set after a complete build, and
 * Release zeroes them with the names, so they describe a usable target or nothing.
 */
#include "render/CFrameTarget.h"

#include <GL/glew.h>

// The owner releases the objects while its context is current; a context that goes away first
// takes them with it.
CFrameTarget::~CFrameTarget() = default;

void CFrameTarget::Release()
{
    if (m_uFramebuffer != 0)
        glDeleteFramebuffers(1, &m_uFramebuffer);
    if (m_uColor != 0)
        glDeleteRenderbuffers(1, &m_uColor);
    if (m_uDepthStencil != 0)
        glDeleteRenderbuffers(1, &m_uDepthStencil);
    m_uFramebuffer = 0;
    m_uColor = 0;
    m_uDepthStencil = 0;
    m_nWidth = 0;
    m_nHeight = 0;
    m_nSamples = 0;
}

int CFrameTarget::BoundFramebufferSamples()
{
    GLint nSamples = 0;
    glGetIntegerv(GL_SAMPLES, &nSamples);
    return nSamples > 1 ? int(nSamples) : 0;
}

bool CFrameTarget::Build(int nWidth, int nHeight, int nSamples)
{
    // One sample means a plain buffer, so 1 and 0 are the same request and do not cause a rebuild.
    nSamples = nSamples > 1 ? nSamples : 0;
    if (m_uFramebuffer != 0 && nWidth == m_nWidth && nHeight == m_nHeight && nSamples == m_nSamples)
        return true;
    Release();
    if (nWidth <= 0 || nHeight <= 0 || glGenFramebuffers == nullptr)
        return false;
    // Read after Release: had the old target been bound, deleting it has already put the binding
    // back to 0, and no deleted name is bound again below.
    GLint nPrevious = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nPrevious);
    GLint nPreviousBuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &nPreviousBuffer);
    glGenRenderbuffers(1, &m_uColor);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, nSamples, GL_RGBA8, nWidth, nHeight);
    // A copy between multisampled buffers needs the same count: a driver may give more than asked.
    GLint nGiven = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &nGiven);
    glGenRenderbuffers(1, &m_uDepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthStencil);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, nSamples, GL_DEPTH24_STENCIL8, nWidth, nHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(nPreviousBuffer));
    glGenFramebuffers(1, &m_uFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_uDepthStencil);
    // Asked for 4 samples, a driver that gives 8 fails this test, as the target could not be
    // copied to a window with 4.
    const bool bComplete =
        glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && (nGiven > 1 ? nGiven : 0) == nSamples;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nPrevious));
    if (!bComplete)
    {
        // The earlier framebuffer is bound again by now, so the refused one is deleted unbound.
        Release();
        return false;
    }
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nSamples = nSamples;
    return true;
}
