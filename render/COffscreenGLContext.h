#pragma once

#include <memory>

class COffscreenGLContextDef;

// The program's shared OpenGL context without a window: a compatibility-profile context (the
// viewport still draws quads and display lists) on an offscreen surface, for headless renders,
// shader loading and tests. Made by the window system through the Qt GUI application where there
// is one (a display, Xvfb); without any, a headless run makes it through EGL alone (Mesa's
// surfaceless platform), with or without the GUI application.
class COffscreenGLContext
{
public:
    // The one context of the process, created on first use.
    static COffscreenGLContext& Get();
    // Frees the context, before the application object goes; a later Get makes a new one.
    static void Release();

    // Makes the context current and loads the entry points; false when no context can be had.
    bool MakeCurrent();
    void DoneCurrent();
    bool IsValid() const;

    // A framebuffer of its own to draw into while current: colour, depth and stencil. Bound on
    // return with its nColorTargets colour targets drawn into; false when it cannot be made.
    bool BindFramebuffer(int nWidth, int nHeight, int nColorTargets = 1);
    // How many colour targets one framebuffer can draw at once (at least 1); the context current.
    static int GetMaxColorTargets();
    // Whether the current context is the headless one made without a window system, which Qt does
    // not know as current.
    static bool IsHeadlessEglCurrent();
    // Ends a pass: unbinds the framebuffer and lets go of the textures, program and buffers the
    // pass drew with, so that none of a window's objects stays in this long-lived context.
    void ReleaseFramebuffer();
    // RGBA bytes of the bound framebuffer, bottom row first.
    bool ReadPixels(int nWidth, int nHeight, unsigned char* pRgba) const;

    ~COffscreenGLContext();

private:
    COffscreenGLContext();
    // The context made through EGL alone, for a headless run the window system gives none.
    void MakeHeadlessEglContext();
    std::unique_ptr<COffscreenGLContextDef> m_pDef;
};
