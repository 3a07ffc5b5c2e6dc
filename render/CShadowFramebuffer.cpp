#include "render/CShadowFramebuffer.h"

#include "framework/ZelSysApp.h"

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
        m_bAvailable = false;
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, m_uDepthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, nSize, nSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float afBorder[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, afBorder);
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
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (nPrevious != 0)
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nPrevious));
    m_bAvailable = bAvailable;
    return bAvailable;
}
