/*
 * Keeps a Qt framebuffer object behind a private definition, so that users of the header need no
 * Qt. The methods forward to that object.
 */
#include "render/CDepthFramebuffer.h"

#include <GL/glew.h>

#include <QOpenGLFramebufferObject>

class CDepthFramebufferDef
{
public:
    CDepthFramebufferDef(int nWidth, int nHeight, const QOpenGLFramebufferObjectFormat& format)
        : m_framebuffer(nWidth, nHeight, format)
    {
    }

    // Qt frees it in the context that made it, whichever is current when it goes.
    QOpenGLFramebufferObject m_framebuffer;
};

namespace
{
QOpenGLFramebufferObjectFormat DrawFormat()
{
    QOpenGLFramebufferObjectFormat format;
    format.setMipmap(false);
    // Single-sampled, since a multisampled buffer would need a resolving blit before its pixels
    // could be read.
    format.setSamples(0);
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA);
    return format;
}
} // namespace

CDepthFramebuffer::CDepthFramebuffer(int nWidth, int nHeight)
    : m_pDef(std::make_unique<CDepthFramebufferDef>(nWidth, nHeight, DrawFormat()))
{
}

// Defined here, where CDepthFramebufferDef is complete, as unique_ptr needs for deleting it.
CDepthFramebuffer::~CDepthFramebuffer() = default;

int CDepthFramebuffer::GetWidth() const
{
    return m_pDef->m_framebuffer.width();
}

int CDepthFramebuffer::GetHeight() const
{
    return m_pDef->m_framebuffer.height();
}

bool CDepthFramebuffer::Bind()
{
    // Validity is tested first, so a framebuffer that Qt failed to make reports false without a
    // bind.
    return m_pDef->m_framebuffer.isValid() && m_pDef->m_framebuffer.bind();
}

void CDepthFramebuffer::Release()
{
    m_pDef->m_framebuffer.release();
}
