/*
 * Fills the sample arrays of masks and roughness maps from image files, and those of material
 * height maps from a combined texture read back from OpenGL. All of them end in LoadImageChannel;
 * roughness samples are adjusted after it, height maps before it, on the picture's alpha bytes.
 * UpdateMaterialHeightMaps drives the read-back for marked materials and must run where OpenGL can
 * be used, or the maps are not refreshed.
 */
#include "assets/CAssets.h"

#include "assets/ImageChannelLoading.h"
#include "framework/ZelPixelStoreScope.h"
#include "framework/ZelTexture.h"

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

bool CAssets::LoadMaskImage(SMask& mask)
{
    return LoadImageChannel(mask.m_pSamples, mask.m_nWidth, mask.m_nHeight, mask.Filename, mask.Channel, 0.0f);
}

// The adjustments overwrite the loaded samples in place, so they cannot be undone or applied
// twice. A new brightness or contrast needs a fresh load, which is why ReadRoughnessXml calls this
// for those changes too.
bool CAssets::LoadRoughnessImage(SRoughness& roughness)
{
    if (!LoadImageChannel(roughness.m_pSamples, roughness.m_nWidth, roughness.m_nHeight, roughness.Filename,
                          roughness.Channel, roughness.Smooth))
        return false;

    const float fFactor = ContrastFactor(roughness.Contrast);
    const float fBrightness = roughness.Brightness;
    const int nRows = int(roughness.m_nHeight);
    const size_t nColumns = roughness.m_nWidth;
    float* pSamples = roughness.m_pSamples;
    // Per-row extremes, merged afterwards.
    std::vector<float> afRowLow(static_cast<size_t>(nRows));
    std::vector<float> afRowHigh(static_cast<size_t>(nRows));
#pragma omp parallel for schedule(static) if (nRows >= 64)
    for (int y = 0; y < nRows; ++y)
    {
        float* pRow = pSamples + size_t(y) * nColumns;
        float fLow = 1.0f;
        float fHigh = 0.0f;
        for (size_t x = 0; x < nColumns; ++x)
        {
            // Contrast pivots around 0.5. With brightness 0.1 and a factor of 2, a sample of 0.6
            // becomes (0.6 + 0.1 - 0.5) * 2 + 0.5 = 0.9.
            const float fValue = std::clamp((pRow[x] + fBrightness - 0.5f) * fFactor + 0.5f, 0.0f, 1.0f);
            pRow[x] = fValue;
            fLow = std::min(fLow, fValue);
            fHigh = std::max(fHigh, fValue);
        }
        afRowLow[size_t(y)] = fLow;
        afRowHigh[size_t(y)] = fHigh;
    }
    if (!roughness.Normalize)
        return true;

    const float fLow = *std::min_element(afRowLow.begin(), afRowLow.end());
    const float fHigh = *std::max_element(afRowHigh.begin(), afRowHigh.end());
    // A nearly flat image is left as it is: dividing by so small a range would blow tiny
    // differences up to full contrast, and a range of zero could not be divided by at all.
    if (fHigh - fLow <= 0.001f)
        return true;
    const float fRange = fHigh - fLow;
#pragma omp parallel for schedule(static) if (nRows >= 64)
    for (int y = 0; y < nRows; ++y)
    {
        float* pRow = pSamples + size_t(y) * nColumns;
        // With extremes of 0.2 and 0.6, a sample of 0.5 becomes 0.3 / 0.4 = 0.75.
        for (size_t x = 0; x < nColumns; ++x)
            pRow[x] = std::clamp((pRow[x] - fLow) / fRange, 0.0f, 1.0f);
    }
    return true;
}

// Returns false with heightMap untouched when the texture cannot be read. The texture stays bound
// afterwards. Filename and Channel must be set beforehand, because the final load uses them.
bool CAssets::ReadBackHeightMap(std::uint32_t nTexture, const STextureSlot& slot, SRoughness& heightMap)
{
    if (!ZelTexture::CanUseOpenGL())
        return false;
    glBindTexture(GL_TEXTURE_2D, nTexture);
    GLint nAlphaBits = 0;
    GLint nWidth = 0;
    GLint nHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &nAlphaBits);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &nWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &nHeight);
    // The code below works on alpha as single bytes, so a texture with another alpha depth, or
    // with no size, is refused.
    if (nAlphaBits != 8 || nWidth <= 0 || nHeight <= 0)
        return false;

    const size_t nRowBytes = size_t(nWidth) * 4;
    std::unique_ptr<uint8_t[]> pPicture(new (std::nothrow) uint8_t[nRowBytes * size_t(nHeight)]);
    if (!pPicture)
        return false;
    // Earlier drawing's errors must not be taken for a failed read.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // The read's row layout is its own: a later grab of whatever view is current must not inherit it.
    const ZelPixelStoreScope pixelStore;
    glPixelStorei(GL_PACK_ROW_LENGTH, nWidth);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pPicture.get());
    if (glGetError() != GL_NO_ERROR)
        return false;

    uint8_t nLowest = 255;
    uint8_t nHighest = 0;
    for (int y = 0; y < nHeight; ++y)
    {
        const uint8_t* pLine = pPicture.get() + size_t(y) * nRowBytes;
        for (int x = 0; x < nWidth; ++x)
        {
            nLowest = std::min(nLowest, pLine[4 * x + 3]);
            nHighest = std::max(nHighest, pLine[4 * x + 3]);
        }
    }
    const float fLowest = nLowest / 255.0f;
    const float fRange = (nHighest - nLowest) / 255.0f;
    // A constant alpha has no range to stretch; it is left as it is.
    const bool bNormalize = slot.Normalize && fRange > 0.0f;
    const bool bInvert = slot.TexInvert;
    const float fFactor = ContrastFactor(slot.TexContrast);
    const float fBrightness = slot.TexBrightness;
    const float fMin = slot.TexMin;
    const float fMax = slot.TexMax;
    const float fScale = slot.ColorX;
#pragma omp parallel for schedule(static) if (nHeight >= 64)
    for (int y = 0; y < nHeight; ++y)
    {
        uint8_t* pLine = pPicture.get() + size_t(y) * nRowBytes;
        for (int x = 0; x < nWidth; ++x)
        {
            // The order of the steps matters. With no normalising and neutral brightness and
            // contrast, byte 102 is 0.4; inverted it is 0.6, a range of 0.5 to 1 makes it 0.8, and
            // a scale of 0.5 brings it to 0.4, which is byte 102 again.
            float a = pLine[4 * x + 3] / 255.0f;
            if (bNormalize)
                a = (a - fLowest) / fRange;
            if (bInvert)
                a = 1.0f - a;
            a = std::clamp((a + fBrightness - 0.5f) * fFactor + 0.5f, 0.0f, 1.0f);
            a = std::clamp(a * (fMax - fMin) + fMin, 0.0f, 1.0f);
            a = std::clamp(a * fScale, 0.0f, 1.0f);
            // Rounded: adjustments that change nothing must give back the very bytes read.
            pLine[4 * x + 3] = uint8_t(255.0f * a + 0.5f);
        }
    }
    return LoadImageChannel(heightMap.m_pSamples, heightMap.m_nWidth, heightMap.m_nHeight, heightMap.Filename,
                            heightMap.Channel, heightMap.Smooth, pPicture.get(), nWidth, nHeight);
}

void CAssets::UpdateMaterialHeightMaps()
{
    // Texture 5 combines "Custom2" and "Height", the height in its alpha.
    constexpr int nHeightTexture = 5;
    for (SMaterial& material : m_vMaterials)
    {
        if (!material.m_bRefreshHeightMap)
            continue;
        const STextureSlot& slot = material.Maps[SLOT_HEIGHT];
        material.m_HeightMap.Channel = 4;
        material.m_HeightMap.Filename = slot.TexFilename;
        // Without the texture there is nothing to read; its upload marks the material again.
        const std::uint32_t nTexture = material.m_aCombinedTextures[nHeightTexture];
        if (nTexture != 0)
            ReadBackHeightMap(nTexture, slot, material.m_HeightMap);
        // The mark is cleared even when the read failed, so a material that cannot be read is not
        // tried again on each call.
        material.m_bRefreshHeightMap = false;
    }
}
