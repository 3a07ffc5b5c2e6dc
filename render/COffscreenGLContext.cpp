#include "render/COffscreenGLContext.h"

#include "framework/ZelSysApp.h"
#include "render/CEglHeadlessContext.h"
#include "render/CWindowSystemContext.h"
#include "render/GLEntryPoints.h"
#include "render/GLPassBindings.h"

class COffscreenGLContextDef
{
public:
    std::unique_ptr<CWindowSystemContext> m_pWindowSystem;
    // Made when the window system gives no context (no display at all).
    std::unique_ptr<CEglHeadlessContext> m_pEgl;
};

COffscreenGLContext::COffscreenGLContext() : m_pDef(std::make_unique<COffscreenGLContextDef>())
{
    // A headless run without a display makes no GUI application: no window system to ask.
    if (!CWindowSystemContext::IsAvailable())
    {
        MakeHeadlessEglContext();
        return;
    }
    m_pDef->m_pWindowSystem = std::make_unique<CWindowSystemContext>();
    if (!m_pDef->m_pWindowSystem->IsValid())
    {
        m_pDef->m_pWindowSystem.reset();
        MakeHeadlessEglContext();
    }
}

void COffscreenGLContext::MakeHeadlessEglContext()
{
    // Only headless runs draw through a context Qt does not know; the windows' code asks Qt for it.
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || !pApp->IsHeadless())
        return;
    m_pDef->m_pEgl = std::make_unique<CEglHeadlessContext>();
    if (!m_pDef->m_pEgl->IsValid())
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
    if (pContext->m_pDef->m_pWindowSystem && pContext->MakeCurrent())
    {
        pContext->m_pDef->m_pWindowSystem->DeleteFramebuffer();
        pContext->DoneCurrent();
    }
    delete pContext;
    pContext = nullptr;
}

bool COffscreenGLContext::IsValid() const
{
    // Only a context that was given is kept.
    return m_pDef->m_pWindowSystem || m_pDef->m_pEgl;
}

bool COffscreenGLContext::MakeCurrent()
{
    if (m_pDef->m_pEgl)
        return m_pDef->m_pEgl->MakeCurrent() && InitializeGLEntryPoints();
    if (!m_pDef->m_pWindowSystem || !m_pDef->m_pWindowSystem->MakeCurrent())
        return false;
    return InitializeGLEntryPoints();
}

void COffscreenGLContext::DoneCurrent()
{
    if (m_pDef->m_pEgl)
        m_pDef->m_pEgl->DoneCurrent();
    else if (m_pDef->m_pWindowSystem)
        m_pDef->m_pWindowSystem->DoneCurrent();
}

bool COffscreenGLContext::IsHeadlessEglCurrent()
{
    // Qt knows only the contexts it made; the headless one is ours.
    const COffscreenGLContext* pContext = TheContext();
    return !CWindowSystemContext::IsAnyCurrent() && pContext != nullptr && pContext->m_pDef->m_pEgl != nullptr;
}

int COffscreenGLContext::GetMaxColorTargets()
{
    if (!IsHeadlessEglCurrent() && !CWindowSystemContext::IsAnyCurrent())
        return 1;
    return CEglHeadlessContext::MaxColorTargets();
}

bool COffscreenGLContext::BindFramebuffer(int nWidth, int nHeight, int nColorTargets)
{
    if (nWidth <= 0 || nHeight <= 0 || nColorTargets < 1 || nColorTargets > GetMaxColorTargets())
        return false;
    if (m_pDef->m_pEgl)
        return m_pDef->m_pEgl->BindFramebuffer(nWidth, nHeight, nColorTargets);
    return m_pDef->m_pWindowSystem && m_pDef->m_pWindowSystem->BindFramebuffer(nWidth, nHeight, nColorTargets);
}

void COffscreenGLContext::ReleaseFramebuffer()
{
    ReleasePassBindings();
    if (m_pDef->m_pEgl)
        m_pDef->m_pEgl->ReleaseFramebuffer();
    else if (m_pDef->m_pWindowSystem)
        m_pDef->m_pWindowSystem->ReleaseFramebuffer();
}

bool COffscreenGLContext::ReadPixels(int nWidth, int nHeight, unsigned char* pRgba) const
{
    if (m_pDef->m_pEgl)
    {
        CEglHeadlessContext::ReadPixels(nWidth, nHeight, pRgba);
        return true;
    }
    if (!CWindowSystemContext::IsAnyCurrent())
        return false;
    CEglHeadlessContext::ReadPixels(nWidth, nHeight, pRgba);
    return true;
}
