#pragma once

#include "framework/SCameraView.h"

#include <QString>

#include <cstdint>

// The depth texture and framebuffer a tree window renders its light's shadow map into. Built again
// on request; a driver that refuses it leaves depth shadows off until the next build.
class CShadowFramebuffer
{
public:
    CShadowFramebuffer() = default;
    ~CShadowFramebuffer();
    CShadowFramebuffer(const CShadowFramebuffer&) = delete;
    CShadowFramebuffer& operator=(const CShadowFramebuffer&) = delete;

    // Deletes what was there and builds a square depth map of the size; the framebuffer bound
    // before stays bound. Each failure is printed once, tagged with the owner's name; false then.
    bool Build(int nSize, const QString& strOwner);
    // Deletes the GL objects; the owner's context must be current.
    void Release();
    // Binds the map for drawing the depth seen through the view: colour, enable and viewport
    // state and both matrices pushed, depth cleared unless the pass goes on drawing a map begun
    // before. False, with nothing changed, when the map is not available.
    bool BeginDepthPass(const SCameraView& view, bool bClear = true);
    // Undoes BeginDepthPass, rebinds the framebuffer bound before it, and leaves the map on
    // nUnit for the shaders, everything outside it lit.
    void EndDepthPass(int nUnit);
    // Binds the map, as drawn last, to a texture unit for the views to read.
    void BindForReading(int nUnit);
    bool IsAvailable() const { return m_bAvailable; }
    int GetSize() const { return m_nSize; }
    std::uint32_t GetDepthTexture() const { return m_uDepthTexture; }
    std::uint32_t GetFramebuffer() const { return m_uFramebuffer; }

private:
    std::uint32_t m_uFramebuffer = 0;
    std::uint32_t m_uDepthTexture = 0;
    int m_nSize = 1024;
    bool m_bAvailable = true;
    int m_nPassFramebuffer = 0;
};
