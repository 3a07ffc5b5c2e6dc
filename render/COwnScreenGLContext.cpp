/*
 * Opens a private X connection on the first MakeCurrent and makes a GLX context with a small
 * pbuffer on it, and later calls only make that context current again. Release undoes it all and
 * also serves the failure paths and the destructor.
 */
#include "render/COwnScreenGLContext.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

struct COwnScreenGLContext::SDef
{
    Display* m_pDisplay = nullptr;
    GLXPbuffer m_pbuffer = 0;
    GLXContext m_context = nullptr;
    // Stays set after Release, so one object makes at most one attempt: after a failure or a
    // release, MakeCurrent returns false.
    bool m_bTried = false;
};

COwnScreenGLContext::COwnScreenGLContext() : m_pDef(std::make_unique<SDef>()) {}

COwnScreenGLContext::~COwnScreenGLContext()
{
    Release();
}

bool COwnScreenGLContext::MakeCurrent()
{
    SDef& d = *m_pDef;
    if (d.m_context != nullptr)
        return glXMakeContextCurrent(d.m_pDisplay, d.m_pbuffer, d.m_pbuffer, d.m_context) != False;
    if (d.m_bTried)
        return false;
    d.m_bTried = true;
    // Its own connection, to the display the environment names, as the program's windows use.
    d.m_pDisplay = XOpenDisplay(nullptr);
    if (d.m_pDisplay == nullptr)
        return false;
    const int aiConfig[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int nConfigs = 0;
    GLXFBConfig* pConfigs = glXChooseFBConfig(d.m_pDisplay, DefaultScreen(d.m_pDisplay), aiConfig, &nConfigs);
    if (pConfigs == nullptr || nConfigs == 0)
    {
        // A list that is not null is Xlib's allocation even with a count of 0, so it is freed here
        // too.
        if (pConfigs != nullptr)
            XFree(pConfigs);
        Release();
        return false;
    }
    // The context draws into framebuffers of its own: its surface is only there to be current on.
    const int aiPbuffer[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    d.m_pbuffer = glXCreatePbuffer(d.m_pDisplay, pConfigs[0], aiPbuffer);
    d.m_context = glXCreateNewContext(d.m_pDisplay, pConfigs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(pConfigs);
    // Either handle may be missing here; Release checks each one before destroying it.
    if (d.m_pbuffer == 0 || d.m_context == nullptr ||
        glXMakeContextCurrent(d.m_pDisplay, d.m_pbuffer, d.m_pbuffer, d.m_context) == False)
    {
        Release();
        return false;
    }
    return true;
}

void COwnScreenGLContext::Release()
{
    SDef& d = *m_pDef;
    // Null before the first attempt and after a release, which makes repeated calls harmless.
    if (d.m_pDisplay == nullptr)
        return;
    if (d.m_context != nullptr)
    {
        // A context still current would only be marked for deletion, so it is unbound first.
        if (glXGetCurrentContext() == d.m_context)
            glXMakeContextCurrent(d.m_pDisplay, None, None, nullptr);
        glXDestroyContext(d.m_pDisplay, d.m_context);
    }
    if (d.m_pbuffer != 0)
        glXDestroyPbuffer(d.m_pDisplay, d.m_pbuffer);
    // Closed last, since the destroy calls above need the connection.
    XCloseDisplay(d.m_pDisplay);
    d.m_pDisplay = nullptr;
    d.m_pbuffer = 0;
    d.m_context = nullptr;
}
