/*
 * Holds an offscreen surface and, once MakeCurrent asks for it, an OpenGL context that draws to
 * it. The constructor only notes the format and the context to share with. Release drops the
 * context but keeps the surface and the format, so a later MakeCurrent makes a new one.
 */
#include "render/CThreadGLContext.h"

#include <QOffscreenSurface>
#include <QPointer>
#include <QOpenGLContext>
#include <QSurfaceFormat>

class CThreadGLContextDef
{
public:
    QSurfaceFormat m_format;
    QOffscreenSurface m_surface;
    // Gone with the window whose context it is.
    QPointer<QOpenGLContext> m_pShare;
    // Declared after the surface, so it is destroyed before the surface it may be current on.
    std::unique_ptr<QOpenGLContext> m_pContext;
    bool m_bFailed = false;
};

CThreadGLContext::CThreadGLContext() : m_pDef(std::make_unique<CThreadGLContextDef>())
{
    m_pDef->m_format.setRenderableType(QSurfaceFormat::OpenGL);
    m_pDef->m_format.setProfile(QSurfaceFormat::CompatibilityProfile);
    m_pDef->m_format.setDepthBufferSize(24);
    m_pDef->m_format.setStencilBufferSize(8);
    m_pDef->m_surface.setFormat(m_pDef->m_format);
    m_pDef->m_surface.create();
    // Null when no context is current; MakeCurrent then makes one that shares with nothing.
    m_pDef->m_pShare = QOpenGLContext::currentContext();
}

CThreadGLContext::~CThreadGLContext() = default;

bool CThreadGLContext::HasShare() const
{
    return m_pDef->m_pShare != nullptr;
}

bool CThreadGLContext::SharesWithCurrent() const
{
    QOpenGLContext* pCurrent = QOpenGLContext::currentContext();
    return pCurrent != nullptr && !m_pDef->m_pShare.isNull() && QOpenGLContext::areSharing(pCurrent, m_pDef->m_pShare);
}

bool CThreadGLContext::MakeCurrent()
{
    // A failure is remembered, so later calls return at once instead of trying again.
    if (m_pDef->m_bFailed)
        return false;
    if (m_pDef->m_pContext == nullptr)
    {
        m_pDef->m_pContext = std::make_unique<QOpenGLContext>();
        m_pDef->m_pContext->setFormat(m_pDef->m_format);
        QOpenGLContext* pShare = m_pDef->m_pShare;
        m_pDef->m_pContext->setShareContext(pShare);
        // Creating a context can succeed without the sharing that was asked for, so the sharing is
        // tested as well. Textures made in such a context would mean nothing to the window.
        if (!m_pDef->m_pContext->create() ||
            (pShare != nullptr && !QOpenGLContext::areSharing(m_pDef->m_pContext.get(), pShare)))
        {
            m_pDef->m_pContext.reset();
            m_pDef->m_bFailed = true;
            return false;
        }
    }
    return m_pDef->m_pContext->makeCurrent(&m_pDef->m_surface);
}

void CThreadGLContext::Release()
{
    if (m_pDef->m_pContext != nullptr)
        m_pDef->m_pContext->doneCurrent();
    m_pDef->m_pContext.reset();
}

bool CThreadGLContext::IsWindowSystemContextCurrent()
{
    return QOpenGLContext::currentContext() != nullptr;
}
