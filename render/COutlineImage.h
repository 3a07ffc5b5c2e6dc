#pragma once

#include "render/SCachedShader.h"

#include <cstdint>
#include <vector>

// An outline drawn from an image of what it outlines rather than from its edges, whose count a
// software driver's single-threaded vertex stage pays for: the geometry's front-most depth in a
// mask of the viewport's size, widened once into the depth of the pixels just outside it, then
// one pass over the viewport that colours those pixels, depth-tested against the scene. Images
// are kept by the key their caller made them for, so a frame that changes nothing of it pays only
// that last pass. Every call runs with the owner's context current; a context that goes away
// takes the images with it.
class COutlineImage
{
public:
    enum EMask
    {
        // No framebuffer or program: the caller outlines another way.
        MaskUnavailable = 0,
        MaskKept = 1,
        // The mask is bound, cleared, and the viewport covers it: the caller draws, then EndMask.
        MaskToDraw = 2,
    };

    COutlineImage() = default;
    COutlineImage(const COutlineImage&) = delete;
    COutlineImage& operator=(const COutlineImage&) = delete;

    // The image of uKey for the bound viewport, with an outline nRadius pixels wide.
    EMask BeginMask(std::uint64_t uKey, int nRadius);
    // The framebuffer and viewport of before back, and the mask widened into the outline. bEmpty
    // drops what was drawn: the passes run as usual, outline nothing and keep nothing.
    void EndMask(bool bEmpty);
    // After BeginMask: the mask's size and the outline's radius.
    bool GetMaskShape(int& nWidth, int& nHeight, int& nRadius) const;
    // In place of drawing the mask and EndMask: its outline made on the processor (as the widening
    // pass makes it, bottom row first) taken whole. anRect: the pixels (x0, y0, x1, y1 inclusive)
    // outside which the outline is all 1, or null.
    void EndMaskWithOutline(const float* pfOutline, const int* anRect);
    // The current image's outline into the bound framebuffer, in the constant block's current
    // colour, under the depth test and blending as the caller set them.
    void Compose();
    // Deletes the images' GL objects; the owner's context must be current.
    void Release();
    // The programs made (or tried) so far.
    int GetProgramsTried() const;

private:
    struct SImage
    {
        std::uint64_t m_uKey = 0;
        bool m_bKept = false;
        std::uint64_t m_uLastUse = 0;
        int m_nRadius = 0;
        int m_anViewport[4] = {0, 0, 0, 0};
        int m_nWidth = 0;
        int m_nHeight = 0;
        // Where the outline may show, inclusive; the composition draws there only.
        int m_anShown[4] = {0, 0, -1, -1};
        std::uint32_t m_uMaskFramebuffer = 0;
        std::uint32_t m_uMask = 0;
        std::uint32_t m_uOutlineFramebuffer = 0;
        std::uint32_t m_uOutline = 0;
    };

    static constexpr int knMaxRadius = 4;

    // The widening and composing programs, made on first use; false when either cannot be made.
    bool MakePrograms(int nRadius);
    static bool BuildTargets(SImage& image, int nWidth, int nHeight);
    static void ReleaseTargets(SImage& image);
    // One pass of program, reading texture on unit 0, over the viewport or over afQuad (x0, y0,
    // x1, y1 in clip space).
    static void DrawPass(const SCachedShader& program, std::uint32_t uTexture, const float afRect[4],
                         const float* afQuad = nullptr);

    std::vector<SImage> m_aImages;
    int m_nCurrent = -1;
    std::uint64_t m_uUses = 0;
    int m_nPreviousDrawFramebuffer = 0;
    int m_nPreviousReadFramebuffer = 0;
    SCachedShader m_compose;
    SCachedShader m_aWiden[knMaxRadius + 1];
    // Bit r: the widening of radius r was tried; bit 0: the composing.
    std::uint32_t m_uTried = 0;
    bool m_bRefused = false;
};
