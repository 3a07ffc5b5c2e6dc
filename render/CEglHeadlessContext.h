#pragma once

#include <vector>

// An OpenGL context made through EGL without any window system (Mesa's surfaceless platform, else
// the first EGL device), for headless runs on a machine without a display. It draws only into
// framebuffers of its own. Used by the offscreen context when the window system gives none.
class CEglHeadlessContext
{
public:
    CEglHeadlessContext();
    CEglHeadlessContext(const CEglHeadlessContext&) = delete;
    CEglHeadlessContext& operator=(const CEglHeadlessContext&) = delete;
    ~CEglHeadlessContext();

    bool IsValid() const { return m_pContext != nullptr; }
    bool MakeCurrent();
    void DoneCurrent();
    // Colour targets, depth and stencil of the size, bound and drawn into; the context current.
    bool BindFramebuffer(int nWidth, int nHeight, int nColorTargets);
    void ReleaseFramebuffer();

    // For any current context, whoever made it.
    static int MaxColorTargets();
    static void ReadPixels(int nWidth, int nHeight, unsigned char* pRgba);
    // The bound framebuffer's first nColorTargets colour targets drawn into, the first read from.
    static void DrawIntoColorTargets(int nColorTargets);

private:
    void DeleteFramebuffer();

    void* m_pDisplay = nullptr;
    void* m_pContext = nullptr;
    unsigned m_uFramebuffer = 0;
    std::vector<unsigned> m_auColor;
    unsigned m_uDepthStencil = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
