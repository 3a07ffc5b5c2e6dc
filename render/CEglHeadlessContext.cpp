/*
 * Opens an OpenGL context through EGL with no window and draws into a framebuffer made of
 * renderbuffers. The constructor finds a display, makes the context and stores both handles once
 * everything has succeeded, so a null m_pContext means the object cannot draw. MakeCurrent has to
 * succeed before BindFramebuffer, which builds the framebuffer or reuses the one of the same size
 * and target count. ReadPixels then takes its pixels from whatever framebuffer is bound.
 */
#include "render/CEglHeadlessContext.h"

#include <GL/glew.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstring>

namespace
{
// Looks for pName as a whole word in the space-separated list. A hit inside a longer name, such as
// EGL_EXT_platform_base within EGL_EXT_platform_base_more, is passed over and the search goes on
// one character later. With EGL_NO_DISPLAY the list is the client's own, which can be asked for
// before a display exists.
bool HasEglExtension(EGLDisplay display, const char* pName)
{
    const char* pList = eglQueryString(display, EGL_EXTENSIONS);
    if (pList == nullptr)
        return false;
    const std::size_t uLength = std::strlen(pName);
    for (const char* p = std::strstr(pList, pName); p != nullptr; p = std::strstr(p + 1, pName))
        if ((p == pList || p[-1] == ' ') && (p[uLength] == ' ' || p[uLength] == '\0'))
            return true;
    return false;
}

// Mesa's surfaceless platform needs no device; the device platform is the way on other drivers.
EGLDisplay OpenHeadlessDisplay()
{
    // The extension is checked before the function is looked up, because eglGetProcAddress may
    // return a pointer for a function that is not supported.
    if (!HasEglExtension(EGL_NO_DISPLAY, "EGL_EXT_platform_base"))
        return EGL_NO_DISPLAY;
    const auto fnGetPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (fnGetPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    if (HasEglExtension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
    {
        // A display counts once eglInitialize has succeeded; where it fails, the device platform
        // below gets its turn.
        EGLDisplay display = fnGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            return display;
    }
    const auto fnQueryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (fnQueryDevices == nullptr || !HasEglExtension(EGL_NO_DISPLAY, "EGL_EXT_platform_device"))
        return EGL_NO_DISPLAY;
    // Room for eight devices. nDevices says how many entries were filled: with 2 the loop tries
    // entries 0 and 1 and takes the first that initialises.
    EGLDeviceEXT apDevices[8];
    EGLint nDevices = 0;
    if (!fnQueryDevices(8, apDevices, &nDevices))
        return EGL_NO_DISPLAY;
    for (EGLint i = 0; i < nDevices; ++i)
    {
        EGLDisplay display = fnGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, apDevices[i], nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            return display;
    }
    return EGL_NO_DISPLAY;
}
} // namespace

CEglHeadlessContext::CEglHeadlessContext()
{
    EGLDisplay display = OpenHeadlessDisplay();
    if (display == EGL_NO_DISPLAY)
        return;
    // Drawing goes to framebuffers of our own, so no surface (and no configuration) is needed.
    if (!eglBindAPI(EGL_OPENGL_API) || !HasEglExtension(display, "EGL_KHR_surfaceless_context"))
    {
        // The display is initialised by now, so the early returns from here on terminate it first;
        // the members stay null and IsValid answers false.
        eglTerminate(display);
        return;
    }
    // A null config is what EGL_KHR_no_config_context expects; without that extension a config
    // able to render OpenGL has to be chosen.
    EGLConfig config = nullptr;
    if (!HasEglExtension(display, "EGL_KHR_no_config_context"))
    {
        const EGLint anConfig[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint nConfigs = 0;
        if (!eglChooseConfig(display, anConfig, &config, 1, &nConfigs) || nConfigs < 1)
        {
            eglTerminate(display);
            return;
        }
    }
    // The viewport's programs still draw quads and display lists: the compatibility profile.
    const EGLint anContext[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, anContext);
    if (context == EGL_NO_CONTEXT)
    {
        eglTerminate(display);
        return;
    }
    m_pDisplay = display;
    m_pContext = context;
}

CEglHeadlessContext::~CEglHeadlessContext()
{
    if (m_pContext == nullptr)
        return;
    // The names belong to this context and can be deleted while it is current. If that fails, they
    // go with the context below.
    if (MakeCurrent())
        DeleteFramebuffer();
    // A context that is still current would merely be marked for destruction, so it is unbound
    // first. The thread is left with no current context.
    eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_pDisplay, m_pContext);
    eglTerminate(m_pDisplay);
}

bool CEglHeadlessContext::MakeCurrent()
{
    return m_pContext != nullptr && eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, m_pContext);
}

void CEglHeadlessContext::DoneCurrent()
{
    if (m_pContext != nullptr)
        eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Needs the context current. Zeroing the names and the size makes the next BindFramebuffer build
// anew and lets a second call do nothing.
void CEglHeadlessContext::DeleteFramebuffer()
{
    if (m_uFramebuffer != 0)
        glDeleteFramebuffers(1, &m_uFramebuffer);
    if (!m_auColor.empty())
        glDeleteRenderbuffers(GLsizei(m_auColor.size()), m_auColor.data());
    if (m_uDepthStencil != 0)
        glDeleteRenderbuffers(1, &m_uDepthStencil);
    m_uFramebuffer = 0;
    m_auColor.clear();
    m_uDepthStencil = 0;
    m_nWidth = m_nHeight = 0;
}

bool CEglHeadlessContext::BindFramebuffer(int nWidth, int nHeight, int nColorTargets)
{
    if (m_uFramebuffer == 0 || m_nWidth != nWidth || m_nHeight != nHeight || int(m_auColor.size()) != nColorTargets)
    {
        DeleteFramebuffer();
        glGenFramebuffers(1, &m_uFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
        // The vector gets its length first, because glGenRenderbuffers writes nColorTargets names
        // straight into it.
        m_auColor.assign(std::size_t(nColorTargets), 0);
        glGenRenderbuffers(GLsizei(nColorTargets), m_auColor.data());
        for (int i = 0; i < nColorTargets; ++i)
        {
            glBindRenderbuffer(GL_RENDERBUFFER, m_auColor[std::size_t(i)]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, nWidth, nHeight);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_RENDERBUFFER,
                                      m_auColor[std::size_t(i)]);
        }
        glGenRenderbuffers(1, &m_uDepthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, nWidth, nHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_uDepthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        m_nWidth = nWidth;
        m_nHeight = nHeight;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
    // Runs for a reused framebuffer too. On failure the binding goes back to 0 and the names are
    // deleted, so the next call starts from nothing.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DeleteFramebuffer();
        return false;
    }
    // The draw buffers are stored in the framebuffer, and other callers may have set fewer of them
    // since it was built.
    DrawIntoColorTargets(nColorTargets);
    return true;
}

void CEglHeadlessContext::DrawIntoColorTargets(int nColorTargets)
{
    GLenum aeTargets[16];
    // The array bounds the count: a request for 20 targets draws into 0 to 15.
    const int nTargets = std::min(nColorTargets, 16);
    for (int i = 0; i < nTargets; ++i)
        aeTargets[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
    glDrawBuffers(nTargets, aeTargets);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

void CEglHeadlessContext::ReleaseFramebuffer()
{
    // Another context may be current by now, and its framebuffer binding has to stay as it is.
    if (m_pContext != nullptr && eglGetCurrentContext() == m_pContext)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// A target needs an attachment point and a draw buffer, so the smaller limit counts: 8 draw
// buffers and 4 attachments give 4.
int CEglHeadlessContext::MaxColorTargets()
{
    GLint nDrawBuffers = 1;
    GLint nAttachments = 1;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &nDrawBuffers);
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &nAttachments);
    return std::max(1, std::min(nDrawBuffers, nAttachments));
}

// pRgba must hold nWidth * nHeight * 4 bytes. With an alignment of 1 no row is padded, so 3 by 2
// pixels take 24 bytes, bottom row first.
void CEglHeadlessContext::ReadPixels(int nWidth, int nHeight, unsigned char* pRgba)
{
    // Texture uploads leave a row length of their own behind.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, nWidth, nHeight, GL_RGBA, GL_UNSIGNED_BYTE, pRgba);
}
