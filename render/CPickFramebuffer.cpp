/*
 * Keeps a Qt framebuffer object behind a holder type, so that whoever includes the header needs no
 * Qt OpenGL headers. The constructor makes it at a fixed size with a depth buffer and one sample
 * per pixel, and the other methods forward to it.
 */
#include "render/CPickFramebuffer.h"

#include <GL/glew.h>

#include <QOpenGLFramebufferObject>

class CPickFramebufferDef
{
public:
    CPickFramebufferDef(int nWidth, int nHeight, const QOpenGLFramebufferObjectFormat& format)
        : m_framebuffer(nWidth, nHeight, format)
    {
    }

    // Qt frees it in the context that made it, whichever is current when it goes.
    QOpenGLFramebufferObject m_framebuffer;
};

namespace
{
QOpenGLFramebufferObjectFormat PickFormat()
{
    QOpenGLFramebufferObjectFormat format;
    format.setMipmap(false);
    format.setSamples(0);
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA);
    return format;
}
} // namespace

CPickFramebuffer::CPickFramebuffer(int nWidth, int nHeight)
    : m_pDef(std::make_unique<CPickFramebufferDef>(nWidth, nHeight, PickFormat()))
{
}

CPickFramebuffer::~CPickFramebuffer() = default;

int CPickFramebuffer::GetWidth() const
{
    return m_pDef->m_framebuffer.width();
}

int CPickFramebuffer::GetHeight() const
{
    return m_pDef->m_framebuffer.height();
}

bool CPickFramebuffer::Bind()
{
    // A framebuffer that is not valid is never bound: the caller gets false and the earlier
    // binding stays.
    return m_pDef->m_framebuffer.isValid() && m_pDef->m_framebuffer.bind();
}

void CPickFramebuffer::Release()
{
    m_pDef->m_framebuffer.release();
}
