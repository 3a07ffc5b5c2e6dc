#pragma once

#include <cstdint>

// A framebuffer of a window's size with the attachments a view draws into (RGBA8 colour, depth
// with stencil, multisampled as the window is), for a frame drawn over several turns before it
// is shown.
class CFrameTarget
{
public:
    CFrameTarget() = default;
    ~CFrameTarget();
    CFrameTarget(const CFrameTarget&) = delete;
    CFrameTarget& operator=(const CFrameTarget&) = delete;

    // Builds the target at that size with nSamples samples a pixel (0 a plain one) unless it has
    // them already; the framebuffer bound before stays bound. False when the driver refuses it.
    bool Build(int nWidth, int nHeight, int nSamples = 0);
    // Deletes the GL objects; the owner's context must be current.
    void Release();
    std::uint32_t GetFramebuffer() const { return m_uFramebuffer; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The samples of the bound framebuffer: a target copied to or from it needs as many.
    static int BoundFramebufferSamples();

private:
    std::uint32_t m_uFramebuffer = 0;
    std::uint32_t m_uColor = 0;
    std::uint32_t m_uDepthStencil = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nSamples = 0;
};
