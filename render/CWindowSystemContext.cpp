/*
 * Keeps one Qt OpenGL context, the offscreen surface it draws to and one reusable framebuffer
 * behind a private struct. The constructor creates surface and context and records whether that
 * worked; without a valid context MakeCurrent fails and DoneCurrent does nothing. The framebuffer
 * calls act on the current context, so MakeCurrent has to succeed before BindFramebuffer or
 * DeleteFramebuffer.
 */
#include "render/CWindowSystemContext.h"

#include "render/CEglHeadlessContext.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>


class CWindowSystemContextDef
{
public:
    // Members are destroyed in reverse order: the framebuffer goes before the context that made
    // it, and the context before its surface.
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_pFramebuffer;
    bool m_bValid = false;
};

bool CWindowSystemContext::IsAvailable()
{
    // Null both without an application and with a plain QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool CWindowSystemContext::IsAnyCurrent()
{
    return QOpenGLContext::currentContext() != nullptr;
}

CWindowSystemContext::CWindowSystemContext() : m_pDef(std::make_unique<CWindowSystemContextDef>())
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    m_pDef->m_surface.setFormat(format);
    m_pDef->m_surface.create();
    m_pDef->m_context.setFormat(format);
    // In the windows' share group when the application has one: offscreen passes (occlusion,
    // billboards) draw with a viewport's programs and buffers.
    m_pDef->m_context.setShareContext(QOpenGLContext::globalShareContext());
    // Qt reads the format and the share context in create(), so both are set before it.
    m_pDef->m_bValid = m_pDef->m_context.create();
}

CWindowSystemContext::~CWindowSystemContext() = default;

bool CWindowSystemContext::IsValid() const
{
    return m_pDef->m_bValid;
}

bool CWindowSystemContext::MakeCurrent()
{
    return m_pDef->m_bValid && m_pDef->m_context.makeCurrent(&m_pDef->m_surface);
}

void CWindowSystemContext::DoneCurrent()
{
    if (m_pDef->m_bValid)
        m_pDef->m_context.doneCurrent();
}

bool CWindowSystemContext::BindFramebuffer(int nWidth, int nHeight, int nColorTargets)
{
    // Reused while width, height and the number of colour attachments match; sizes() holds one
    // entry per attachment.
    std::unique_ptr<QOpenGLFramebufferObject>& pFramebuffer = m_pDef->m_pFramebuffer;
    if (!pFramebuffer || pFramebuffer->width() != nWidth || pFramebuffer->height() != nHeight ||
        int(pFramebuffer->sizes().size()) != nColorTargets)
    {
        pFramebuffer.reset();
        pFramebuffer = std::make_unique<QOpenGLFramebufferObject>(nWidth, nHeight,
                                                                  QOpenGLFramebufferObject::CombinedDepthStencil);
        // Attachment 0 comes from the constructor, so three targets add two here.
        for (int i = 1; i < nColorTargets && pFramebuffer->isValid(); ++i)
            pFramebuffer->addColorAttachment(nWidth, nHeight);
    }
    if (!pFramebuffer->isValid() || !pFramebuffer->bind())
        return false;
    CEglHeadlessContext::DrawIntoColorTargets(nColorTargets);
    return true;
}

void CWindowSystemContext::ReleaseFramebuffer()
{
    if (m_pDef->m_pFramebuffer)
        m_pDef->m_pFramebuffer->release();
}

void CWindowSystemContext::DeleteFramebuffer()
{
    m_pDef->m_pFramebuffer.reset();
}
