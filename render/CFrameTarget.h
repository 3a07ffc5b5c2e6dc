#pragma once

#include <cstdint>

// A framebuffer of a window's size with the attachments a view draws into (RGBA8 colour, depth
// with stencil), for a frame drawn over several turns before it is shown.
class CFrameTarget
{
public:
    CFrameTarget() = default;
    ~CFrameTarget();
    CFrameTarget(const CFrameTarget&) = delete;
    CFrameTarget& operator=(const CFrameTarget&) = delete;

    // Builds the target at that size unless it has it already; the framebuffer bound before stays
    // bound. False when the driver refuses it.
    bool Build(int nWidth, int nHeight);
    // Deletes the GL objects; the owner's context must be current.
    void Release();
    std::uint32_t GetFramebuffer() const { return m_uFramebuffer; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    std::uint32_t m_uFramebuffer = 0;
    std::uint32_t m_uColor = 0;
    std::uint32_t m_uDepthStencil = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
