/*
 * Keeps a Qt surface and context behind a private definition. The constructor makes the surface
 * and notes the current context; MakeCurrent creates the context on first use, and Release
 * destroys it, so a later MakeCurrent starts with a new one.
 */
#include "bench/render/CBenchThreadContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

class CBenchThreadContextDef
{
public:
    QSurfaceFormat m_format;
    QOffscreenSurface m_surface;
    // Not owned: it must still exist when MakeCurrent creates the context.
    QOpenGLContext* m_pShare = nullptr;
    std::unique_ptr<QOpenGLContext> m_pContext;
};

CBenchThreadContext::CBenchThreadContext() : m_pDef(std::make_unique<CBenchThreadContextDef>())
{
    m_pDef->m_format.setRenderableType(QSurfaceFormat::OpenGL);
    m_pDef->m_format.setProfile(QSurfaceFormat::CompatibilityProfile);
    m_pDef->m_format.setDepthBufferSize(24);
    m_pDef->m_surface.setFormat(m_pDef->m_format);
    // The format has to be set before this call to take effect.
    m_pDef->m_surface.create();
    m_pDef->m_pShare = QOpenGLContext::currentContext();
}

// Defaulted here because the unique pointer needs the complete definition to delete it.
CBenchThreadContext::~CBenchThreadContext() = default;

bool CBenchThreadContext::HasShare() const
{
    return m_pDef->m_pShare != nullptr;
}

bool CBenchThreadContext::MakeCurrent()
{
    if (m_pDef->m_pContext == nullptr)
    {
        m_pDef->m_pContext = std::make_unique<QOpenGLContext>();
        m_pDef->m_pContext->setFormat(m_pDef->m_format);
        m_pDef->m_pContext->setShareContext(m_pDef->m_pShare);
        if (!m_pDef->m_pContext->create())
            return false;
    }
    return m_pDef->m_pContext->makeCurrent(&m_pDef->m_surface);
}

void CBenchThreadContext::Release()
{
    // Nothing to let go of if MakeCurrent was never called.
    if (m_pDef->m_pContext != nullptr)
        m_pDef->m_pContext->doneCurrent();
    m_pDef->m_pContext.reset();
}
