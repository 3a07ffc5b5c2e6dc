#include "render/COffscreenGLContext.h"

#include "framework/ZelSysApp.h"
#include "render/CEglHeadlessContext.h"
#include "render/GLEntryPoints.h"
#include "render/GLPassBindings.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <algorithm>

class COffscreenGLContextDef
{
public:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_pFramebuffer;
    // Made when the window system gives no context (no display at all).
    std::unique_ptr<CEglHeadlessContext> m_pEgl;
    bool m_bValid = false;
};

COffscreenGLContext::COffscreenGLContext() : m_pDef(std::make_unique<COffscreenGLContextDef>())
{
    // A headless run without a display makes no GUI application: no window system to ask.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    {
        MakeHeadlessEglContext();
        return;
    }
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
    m_pDef->m_bValid = m_pDef->m_context.create();
    if (!m_pDef->m_bValid)
        MakeHeadlessEglContext();
}

void COffscreenGLContext::MakeHeadlessEglContext()
{
    // Only headless runs draw through a context Qt does not know; the windows' code asks Qt for it.
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || !pApp->IsHeadless())
        return;
    m_pDef->m_pEgl = std::make_unique<CEglHeadlessContext>();
    m_pDef->m_bValid = m_pDef->m_pEgl->IsValid();
    if (!m_pDef->m_bValid)
        m_pDef->m_pEgl.reset();
}

COffscreenGLContext::~COffscreenGLContext() = default;

namespace
{
COffscreenGLContext*& TheContext()
{
    static COffscreenGLContext* s_pContext = nullptr;
    return s_pContext;
}
} // namespace

COffscreenGLContext& COffscreenGLContext::Get()
{
    COffscreenGLContext*& pContext = TheContext();
    if (pContext == nullptr)
        pContext = new COffscreenGLContext;
    return *pContext;
}

void COffscreenGLContext::Release()
{
    COffscreenGLContext*& pContext = TheContext();
    if (pContext == nullptr)
        return;
    // The framebuffer goes while its context is current; the context while the application lives.
    if (pContext->MakeCurrent())
    {
        pContext->m_pDef->m_pFramebuffer.reset();
        pContext->DoneCurrent();
    }
    delete pContext;
    pContext = nullptr;
}

bool COffscreenGLContext::IsValid() const
{
    return m_pDef->m_bValid;
}

bool COffscreenGLContext::MakeCurrent()
{
    if (m_pDef->m_pEgl)
        return m_pDef->m_pEgl->MakeCurrent() && InitializeGLEntryPoints();
    if (!m_pDef->m_bValid || !m_pDef->m_context.makeCurrent(&m_pDef->m_surface))
        return false;
    return InitializeGLEntryPoints();
}

void COffscreenGLContext::DoneCurrent()
{
    if (m_pDef->m_pEgl)
        m_pDef->m_pEgl->DoneCurrent();
    else if (m_pDef->m_bValid)
        m_pDef->m_context.doneCurrent();
}

bool COffscreenGLContext::IsHeadlessEglCurrent()
{
    // Qt knows only the contexts it made; the headless one is ours.
    const COffscreenGLContext* pContext = TheContext();
    return QOpenGLContext::currentContext() == nullptr && pContext != nullptr && pContext->m_pDef->m_pEgl != nullptr;
}

int COffscreenGLContext::GetMaxColorTargets()
{
    if (IsHeadlessEglCurrent())
        return CEglHeadlessContext::MaxColorTargets();
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (pContext == nullptr)
        return 1;
    GLint nDrawBuffers = 1;
    GLint nAttachments = 1;
    pContext->functions()->glGetIntegerv(GL_MAX_DRAW_BUFFERS, &nDrawBuffers);
    pContext->functions()->glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &nAttachments);
    return std::max(1, std::min(nDrawBuffers, nAttachments));
}

bool COffscreenGLContext::BindFramebuffer(int nWidth, int nHeight, int nColorTargets)
{
    if (nWidth <= 0 || nHeight <= 0 || nColorTargets < 1 || nColorTargets > GetMaxColorTargets())
        return false;
    if (m_pDef->m_pEgl)
        return m_pDef->m_pEgl->BindFramebuffer(nWidth, nHeight, nColorTargets);
    std::unique_ptr<QOpenGLFramebufferObject>& pFramebuffer = m_pDef->m_pFramebuffer;
    if (!pFramebuffer || pFramebuffer->width() != nWidth || pFramebuffer->height() != nHeight ||
        int(pFramebuffer->sizes().size()) != nColorTargets)
    {
        pFramebuffer.reset();
        pFramebuffer = std::make_unique<QOpenGLFramebufferObject>(nWidth, nHeight,
                                                                  QOpenGLFramebufferObject::CombinedDepthStencil);
        for (int i = 1; i < nColorTargets && pFramebuffer->isValid(); ++i)
            pFramebuffer->addColorAttachment(nWidth, nHeight);
    }
    if (!pFramebuffer->isValid() || !pFramebuffer->bind())
        return false;
    GLenum aeTargets[16];
    const int nTargets = std::min(nColorTargets, 16);
    for (int i = 0; i < nTargets; ++i)
        aeTargets[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
    QOpenGLExtraFunctions* pFunctions = QOpenGLContext::currentContext()->extraFunctions();
    pFunctions->glDrawBuffers(nTargets, aeTargets);
    pFunctions->glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

void COffscreenGLContext::ReleaseFramebuffer()
{
    ReleasePassBindings();
    if (m_pDef->m_pEgl)
        m_pDef->m_pEgl->ReleaseFramebuffer();
    else if (m_pDef->m_pFramebuffer)
        m_pDef->m_pFramebuffer->release();
}

bool COffscreenGLContext::ReadPixels(int nWidth, int nHeight, unsigned char* pRgba) const
{
    if (m_pDef->m_pEgl)
    {
        CEglHeadlessContext::ReadPixels(nWidth, nHeight, pRgba);
        return true;
    }
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (pContext == nullptr)
        return false;
    QOpenGLFunctions* pFunctions = pContext->functions();
    // Texture uploads leave a row length of their own behind.
    pFunctions->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    pFunctions->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    pFunctions->glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    pFunctions->glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    pFunctions->glReadPixels(0, 0, nWidth, nHeight, GL_RGBA, GL_UNSIGNED_BYTE, pRgba);
    return true;
}
