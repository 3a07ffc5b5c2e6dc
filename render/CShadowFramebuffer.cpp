/*
 * Makes a square depth texture with a framebuffer around it, and switches OpenGL in and out of
 * drawing a shadow map into it. Build has to succeed before BeginDepthPass does anything; each
 * BeginDepthPass that returns true needs one EndDepthPass, which takes back the pushed state and
 * hands the map to a texture unit. The framebuffer bound before a pass is kept in a single field,
 * so passes cannot be nested.
 */
#include "render/CShadowFramebuffer.h"

#include "framework/ZelSysApp.h"
#include "framework/ZelTextureWrites.h"
#include "render/SShaderConstants.h"

#include <GL/glew.h>

// The owner releases the objects while its context is current (ReleaseGL); a context that goes
// away first takes them with it.
CShadowFramebuffer::~CShadowFramebuffer() = default;

void CShadowFramebuffer::Release()
{
    if (m_uFramebuffer != 0)
        glDeleteFramebuffers(1, &m_uFramebuffer);
    if (m_uDepthTexture != 0)
        glDeleteTextures(1, &m_uDepthTexture);
    // The zeroed names make a second Release do nothing and make BeginDepthPass refuse until the
    // next Build.
    m_uFramebuffer = 0;
    m_uDepthTexture = 0;
}

bool CShadowFramebuffer::Build(int nSize, const QString& strOwner)
{
    GLint nPrevious = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nPrevious);
    Release();
    m_nSize = nSize;
    ZelSysApp* pApp = ZelSysApp::Get();
    const QByteArray owner = strOwner.toUtf8();

    glGenTextures(1, &m_uDepthTexture);
    if (m_uDepthTexture == 0)
    {
        ZelSysApp::PrintMessage(pApp, "<warning>[%s] Failed to create shadow buffer texture (depth shadows disabled).\n",
                                owner.constData());
        // Release has already run, so no older map is left to fall back on.
        m_bAvailable = false;
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, m_uDepthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, nSize, nSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    ZelNoteTextureWrite(m_uDepthTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Lookups return the result of comparing the reference depth with the stored one, not the
    // depth itself. With linear filtering the results of neighbouring texels can be blended, which
    // softens the shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Outside the map a lookup meets depth 1, and a reference of up to 1 passes GL_LEQUAL, so that
    // area counts as lit.
    const float afBorder[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, afBorder);
    // The comparison result goes into all four channels, so a shader may read it from whichever it
    // likes.
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);

    bool bAvailable = false;
    glGenFramebuffers(1, &m_uFramebuffer);
    if (m_uFramebuffer == 0)
    {
        ZelSysApp::PrintMessage(pApp, "<error>[%s] Failed to create depth shadow framebuffer -- depth shadows disabled.\n",
                                owner.constData());
    }
    else
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_uDepthTexture, 0);
        // There is no colour attachment. Left at a colour buffer, the draw and read settings can
        // make the framebuffer incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const GLenum eStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (eStatus == GL_FRAMEBUFFER_UNSUPPORTED)
            ZelSysApp::PrintMessage(pApp,
                                    "<warning>[%s] OpenGL framebuffer configuration not supported -- depth shadows "
                                    "disabled.\n",
                                    owner.constData());
        else if (eStatus != GL_FRAMEBUFFER_COMPLETE)
            ZelSysApp::PrintMessage(pApp,
                                    "<error>[%s] Failed to create depth shadow framebuffer and attach it to texture -- "
                                    "depth shadows disabled.\n",
                                    owner.constData());
        bAvailable = eStatus == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // These two settings belong to the default framebuffer, which has just been bound again.
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (nPrevious != 0)
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nPrevious));
    m_bAvailable = bAvailable;
    return bAvailable;
}

bool CShadowFramebuffer::BeginDepthPass(const SCameraView& view, bool bClear)
{
    // m_bAvailable starts out true, so the test of the name is what turns away a map that was
    // never built.
    if (!m_bAvailable || m_uFramebuffer == 0)
        return false;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (GLEW_ARB_multisample)
    {
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_MULTISAMPLE);
    }
    // The map cannot be read while it is drawn into.
    BindTexture2D(0, 6, false, false);
    GLint nPrevious = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nPrevious);
    // EndDepthPass goes back to this framebuffer, which need not be the window's own.
    m_nPassFramebuffer = nPrevious;
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glViewport(0, 0, m_nSize, m_nSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Without the clear the depths drawn so far stay, so one map can be filled over several
    // passes.
    if (bClear)
        glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(view.m_matProjection.m_afData);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(view.m_matView.m_afData);
    return true;
}

void CShadowFramebuffer::EndDepthPass(int nUnit)
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // This also leaves GL_MODELVIEW as the matrix mode, which is not among the groups pushed by
    // BeginDepthPass.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Draw buffers belong to each framebuffer: the one bound before kept its own.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_nPassFramebuffer));
    if (m_nPassFramebuffer == 0)
    {
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
    }
    // The popped colour group includes the draw buffer, which is applied to the framebuffer bound
    // now. The earlier framebuffer must therefore be bound again first, or the setting would land
    // on the shadow map's.
    glPopAttrib();
    ZelNoteTextureWrite(m_uDepthTexture);
    // This comes after the pop, which would otherwise put back the texture enables that it
    // changes.
    BindForReading(nUnit);
}

void CShadowFramebuffer::BindForReading(int nUnit)
{
    glBindTexture(GL_TEXTURE_2D, m_uDepthTexture);
    const float afBorder[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, afBorder);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    BindTexture2D(m_uDepthTexture, nUnit, false, false);
}
