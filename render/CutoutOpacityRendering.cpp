// GLEW must come before every other OpenGL header.
#include <GL/glew.h>
#include "render/CutoutOpacityRendering.h"

#include "assets/cutout/CCutoutStrip.h"
#include "assets/cutout/CutoutSlots.h"
#include "framework/ZelTextureWrites.h"
#include "render/CGLContextKeeper.h"
#include "render/CMapPreviewProgram.h"
#include "render/COffscreenGLContext.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// Both halves of the strip as triangle strips: left polyline to centre (u 0 to 0.5), centre to
// right (0.5 to 1); vertex i at v = i / (count - 1), the polyline point its texture coordinate.
void DrawStrip(const CCutoutStrip& strip)
{
    const std::vector<SVector3>* apSides[3] = {&strip.GetLeft(), &strip.GetCentre(), &strip.GetRight()};
    for (int h = 0; h < 2; ++h)
    {
        const std::vector<SVector3>& aFrom = *apSides[h];
        const std::vector<SVector3>& aTo = *apSides[h + 1];
        const std::size_t nCount = std::min(aFrom.size(), aTo.size());
        if (nCount < 2)
            continue;
        glBegin(GL_TRIANGLE_STRIP);
        for (std::size_t i = 0; i < nCount; ++i)
        {
            const float v = float(i) / float(nCount - 1);
            glTexCoord2f(aFrom[i].x, aFrom[i].y);
            glVertex2f(0.5f * float(h), v);
            glTexCoord2f(aTo[i].x, aTo[i].y);
            glVertex2f(0.5f * float(h + 1), v);
        }
        glEnd();
    }
}
} // namespace

bool RenderCutoutOpacityGrid(const float* pSamples, int nWidth, int nHeight, const CAssets::STextureSlot& slot,
                             const CCutoutStrip& strip, int nResolution, const CCutoutLayers* pMask, SCutoutGrid& grid)
{
    if (pSamples == nullptr || nWidth <= 0 || nHeight <= 0 || nResolution <= 0)
        return false;
    const int nGridHeight = nResolution;
    const int nGridWidth = std::max(1, int(float(nResolution) * strip.GetStripAspect()));
    // The caller's context, framebuffer and viewport come back at the end.
    CGLContextKeeper keeper;
    COffscreenGLContext& context = COffscreenGLContext::Get();
    if (!context.MakeCurrent() || !context.BindFramebuffer(nGridWidth, nGridHeight))
        return false;

    // The samples in every channel, so that the program reads them as an alpha map.
    std::vector<std::uint8_t> acTexels(std::size_t(nWidth) * std::size_t(nHeight) * 4);
    for (std::size_t i = 0; i < std::size_t(nWidth) * std::size_t(nHeight); ++i)
        std::fill_n(acTexels.begin() + std::ptrdiff_t(i * 4), 4,
                    std::uint8_t(std::clamp(int(pSamples[i] * 255.0f + 0.5f), 0, 255)));
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, nWidth, nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, acTexels.data());
    ZelNoteTextureWrite(uiTexture);
    // One sample per cell, as the processor's grid reads them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, nGridWidth, nGridHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);

    CMapPreviewProgram program;
    const float afTint[3] = {1.0f, 1.0f, 1.0f};
    const bool bDrawn = program.Use(slot, true, false, afTint);
    std::vector<std::uint8_t> acPixels(std::size_t(nGridWidth) * std::size_t(nGridHeight) * 4);
    bool bRead = false;
    if (bDrawn)
    {
        DrawStrip(strip);
        program.Release();
        glUseProgram(0);
        glFinish();
        bRead = context.ReadPixels(nGridWidth, nGridHeight, acPixels.data());
    }
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &uiTexture);
    context.ReleaseFramebuffer();
    if (!bRead)
        return false;

    grid.m_nWidth = nGridWidth;
    grid.m_nHeight = nGridHeight;
    grid.m_auiBits.assign((std::size_t(nGridWidth) * std::size_t(nGridHeight) + 31) / 32, 0u);
    // Read back bottom row first, as the grid's rows run from v = 0; the map is grey, so blue
    // carries it. Cells off the texture or masked out stay clear whatever the adjustments make of
    // the clamped edge.
    for (int y = 0; y < nGridHeight; ++y)
        for (int x = 0; x < nGridWidth; ++x)
        {
            const std::size_t i = std::size_t(y) * std::size_t(nGridWidth) + std::size_t(x);
            if (acPixels[i * 4 + 2] > 10 && CutoutCellReachesTexture(strip, pMask, grid, x, y, nullptr))
                grid.m_auiBits[i / 32] |= 1u << (i % 32);
        }
    return true;
}
