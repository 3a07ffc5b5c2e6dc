#pragma once

#include <memory>

class CWindowSystemContextDef;

// An OpenGL context of the window system, asked for through Qt's GUI application: on an offscreen
// surface, in the windows' share group, with a framebuffer of its own. The program for runs without
// a display has no GUI application and links CWindowSystemContextWithoutGui.cpp in place of this class's
// .cpp, so that it loads no GUI library: there every context is invalid and none is ever current.
class CWindowSystemContext
{
public:
    // Whether the program has a GUI application to ask the window system through.
    static bool IsAvailable();
    // Whether a context of the window system is current on this thread.
    static bool IsAnyCurrent();

    // A compatibility-profile context with depth and stencil; IsValid says whether one was given.
    CWindowSystemContext();
    CWindowSystemContext(const CWindowSystemContext&) = delete;
    CWindowSystemContext& operator=(const CWindowSystemContext&) = delete;
    ~CWindowSystemContext();

    bool IsValid() const;
    bool MakeCurrent();
    void DoneCurrent();
    // Colour targets, depth and stencil of the size, bound and drawn into; the context current.
    bool BindFramebuffer(int nWidth, int nHeight, int nColorTargets);
    void ReleaseFramebuffer();
    // Frees the framebuffer; the context current.
    void DeleteFramebuffer();

private:
    std::unique_ptr<CWindowSystemContextDef> m_pDef;
};
