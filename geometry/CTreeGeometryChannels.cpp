/*
 * Turns a material's texture slots into adjusted pixels, either as float images or as the bytes of
 * a texture file. LoadAdjustedChannels is the core, and the single-channel, pair and bake entry
 * points all go through it. It first fetches every slot's bitmap, then settles one common size,
 * then adjusts each slot at that size, so the three stages can't be reordered. Within a slot, each
 * pixel is read, remapped, reduced to the chosen source channel and adjusted. An image of one
 * colour is worked out at a single pixel and spread out only where the caller wants full images.
 * Bitmaps found among the held bakes are borrowed, while all others are freed before the call
 * returns.
 */
#include "geometry/CTreeGeometry.h"

#include "assets/TextureStreamLoading.h"
#include "framework/ImageFileLoading.h"
#include "framework/ZelSysApp.h"
#include "geometry/RunEachAtOnce.h"
#include "geometry/textures/CMapSourcePreload.h"
#include "geometry/textures/SChannelFileBytes.h"
#include "geometry/textures/SFloatImage.h"
#include "geometry/textures/STextureOutputSettings.h"
#include "geometry/textures/TPixelResultCache.h"
#include "geometry/textures/TextureFilePixels.h"
#include "geometry/textures/TextureFileWriter.h"
#include "model/CTreeModel.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
constexpr int c_nChannelSlotNormal = 2;
constexpr int c_nChannelSlotOpacity = 1;
// Pixels worth a thread when a map goes straight to its file's bytes, and at most this many threads.
constexpr std::int64_t c_nPixelsPerBand = 65536;
constexpr std::int64_t c_nMaxBands = 4;

// Colour slots carry sRGB colour: Color, Specular, SubsurfaceColor, Custom, Custom2.
bool IsChannelColorSlot(int nSlot)
{
    // These slots alone are candidates for the sRGB conversions, and their slot colour is
    // linearised before it is used as a multiplier. Other slots use ColorX as a plain factor,
    // apart from the normal slot.
    return nSlot == 0 || nSlot == 4 || nSlot == 6 || nSlot == 10 || nSlot == 11;
}

// The standard sRGB curve with its straight part near black, so 0.5 becomes about 0.214.
float ChannelSrgbToLinear(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Inverse of ChannelSrgbToLinear, so about 0.214 goes back to 0.5.
float ChannelLinearToSrgb(float c)
{
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Packed ARGB: alpha in the top byte, blue in the lowest.
void UnpackChannelColor(std::uint32_t u, float af[4])
{
    af[0] = float((u >> 16) & 0xFF) / 255.0f;
    af[1] = float((u >> 8) & 0xFF) / 255.0f;
    af[2] = float(u & 0xFF) / 255.0f;
    af[3] = float((u >> 24) & 0xFF) / 255.0f;
}

// Gives 1024 for 600 and for 1024 itself, and 1 for zero or below. Stopping at 2^30 keeps the
// shift from overflowing an int.
int NextPowerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

void NormalizeChannelVector(float& x, float& y, float& z)
{
    const float fLength = std::sqrt(x * x + y * y + z * z);
    // A zero vector stays zero. Dividing it would give NaN, which the later clamps would not
    // remove.
    if (fLength != 0.0f)
    {
        x /= fLength;
        y /= fLength;
        z /= fLength;
    }
}

// The multiplier of step "colour": linearised slot colour for colour slots, the first component
// for value slots, and the flat normal for the normal slot.
void ChannelColorMultiplier(const CAssets::STextureSlot& slot, int nSlot, float af[3])
{
    if (nSlot == c_nChannelSlotNormal)
    {
        // Serves as the constant for a missing normal map. adjustPixel does not multiply normals
        // by it, and uses ColorX as their strength instead.
        af[0] = 0.5f;
        af[1] = 0.5f;
        af[2] = 1.0f;
    }
    else if (IsChannelColorSlot(nSlot))
    {
        const float afColor[3] = {slot.ColorX, slot.ColorY, slot.ColorZ};
        CAssets::SrgbToLinear(af, afColor);
    }
    else
    {
        af[0] = af[1] = af[2] = slot.ColorX;
    }
}

// The first pixel over the whole image, with room for the fourth channel that a pair adds in place.
void FillFromFirstPixel(SFloatImage& image)
{
    // Copied out before the buffer is resized, because reserve may move it. The image must already
    // hold at least one pixel of three values and its full width and height.
    const float afFirst[3] = {image.m_aData[0], image.m_aData[1], image.m_aData[2]};
    const std::size_t uPixels = std::size_t(image.m_nWidth) * std::size_t(image.m_nHeight);
    image.m_aData.reserve(uPixels * 4);
    image.m_aData.resize(uPixels * 3);
    float* pData = image.m_aData.data();
#pragma omp parallel for schedule(static) if (uPixels >= 65536)
    for (std::int64_t n = 0; n < std::int64_t(uPixels); ++n)
        std::copy(afFirst, afFirst + 3, pData + 3 * n);
}

// Every pixel holds the same bytes.
bool IsFlatBitmap(FIBITMAP* pBitmap)
{
    const unsigned uBpp = FreeImage_GetBPP(pBitmap);
    const int nWidth = int(FreeImage_GetWidth(pBitmap));
    const int nHeight = int(FreeImage_GetHeight(pBitmap));
    // Pixels smaller than a byte can't be compared with memcmp, so such images count as not flat
    // and take the ordinary path.
    if (uBpp < 8 || uBpp % 8 != 0 || nWidth <= 0 || nHeight <= 0 || FreeImage_GetImageType(pBitmap) == FIT_UNKNOWN)
        return false;
    const std::size_t uPixel = uBpp / 8;
    const BYTE* pFirst = FreeImage_GetScanLine(pBitmap, 0);
    // Each thread gets its own copy that starts true, and the copies are joined with && at the
    // end. A thread that meets a differing pixel skips through the rest of its rows without
    // comparing.
    bool bFlat = true;
#pragma omp parallel for schedule(static) reduction(&& : bFlat) if (std::int64_t(nWidth) * nHeight >= 65536)
    for (int y = 0; y < nHeight; ++y)
    {
        const BYTE* pLine = FreeImage_GetScanLine(pBitmap, y);
        for (int x = 0; x < nWidth && bFlat; ++x)
            bFlat = std::memcmp(pLine + uPixel * std::size_t(x), pFirst, uPixel) == 0;
    }
    return bFlat;
}

// Reads one pixel of any stored type as R, G, B, A.
void ReadChannelPixel(FIBITMAP* pBitmap, FREE_IMAGE_TYPE eType, const BYTE* pLine, int x, bool bTransparent, float af[4])
{
    // Types without an alpha channel keep this opaque value, and single-component types spread
    // their one value over red, green and blue.
    af[3] = 1.0f;
    switch (eType)
    {
    case FIT_BITMAP:
    {
        // Steps four bytes a pixel, so a standard bitmap must be 32-bit by the time it gets here.
        // widenKeptRgb sees to that for files kept at 24 bits.
        const BYTE* p = pLine + 4 * x;
        af[0] = float(p[FI_RGBA_RED]) / 255.0f;
        af[1] = float(p[FI_RGBA_GREEN]) / 255.0f;
        af[2] = float(p[FI_RGBA_BLUE]) / 255.0f;
        // The stored alpha counts only when the loader reported transparency; otherwise the pixel
        // reads as opaque.
        af[3] = bTransparent ? float(p[FI_RGBA_ALPHA]) / 255.0f : 1.0f;
        return;
    }
    case FIT_UINT16: af[0] = af[1] = af[2] = float(reinterpret_cast<const std::uint16_t*>(pLine)[x]) / 65535.0f; return;
    case FIT_INT16: af[0] = af[1] = af[2] = float(reinterpret_cast<const std::int16_t*>(pLine)[x]) / 32767.0f; return;
    case FIT_UINT32:
        // Scaled in double because a float can't hold all 32 bits; the result is rounded once, at
        // the end.
        af[0] = af[1] = af[2] = float(double(reinterpret_cast<const std::uint32_t*>(pLine)[x]) * 0x1p-32);
        return;
    case FIT_INT32:
        af[0] = af[1] = af[2] = float(double(reinterpret_cast<const std::int32_t*>(pLine)[x]) * 0x1p-31);
        return;
    case FIT_FLOAT: af[0] = af[1] = af[2] = reinterpret_cast<const float*>(pLine)[x]; return;
    case FIT_RGB16:
    {
        const FIRGB16& p = reinterpret_cast<const FIRGB16*>(pLine)[x];
        af[0] = float(p.red) / 65535.0f;
        af[1] = float(p.green) / 65535.0f;
        af[2] = float(p.blue) / 65535.0f;
        return;
    }
    case FIT_RGBA16:
    {
        const FIRGBA16& p = reinterpret_cast<const FIRGBA16*>(pLine)[x];
        af[0] = float(p.red) / 65535.0f;
        af[1] = float(p.green) / 65535.0f;
        af[2] = float(p.blue) / 65535.0f;
        af[3] = float(p.alpha) / 65535.0f;
        return;
    }
    case FIT_RGBF:
    {
        const FIRGBF& p = reinterpret_cast<const FIRGBF*>(pLine)[x];
        af[0] = p.red;
        af[1] = p.green;
        af[2] = p.blue;
        return;
    }
    case FIT_RGBAF:
    {
        const FIRGBAF& p = reinterpret_cast<const FIRGBAF*>(pLine)[x];
        af[0] = p.red;
        af[1] = p.green;
        af[2] = p.blue;
        af[3] = p.alpha;
        return;
    }
    // Types not listed above, such as double or complex images, read as opaque black.
    default: af[0] = af[1] = af[2] = 0.0f; return;
    }
    (void)pBitmap;
}
} // namespace

// Hue runs from 0 to 1 rather than in degrees. For (1, 0, 0.5), v and d are 1, dG is 0.667 and dB
// is 0.583, so h comes out as -0.083 and wraps to 0.917.
void CTreeGeometry::RgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    v = std::max({r, g, b});
    const float d = v - std::min({r, g, b});
    // Greys have no hue, and leaving here avoids dividing by d. Black leaves here too, before d /
    // v.
    if (d == 0.0f)
    {
        h = s = 0.0f;
        return;
    }
    s = d / v;
    const float dR = ((v - r) / 6.0f + d / 2.0f) / d;
    const float dG = ((v - g) / 6.0f + d / 2.0f) / d;
    const float dB = ((v - b) / 6.0f + d / 2.0f) / d;
    if (r == v)
        h = dB - dG;
    else if (g == v)
        h = 1.0f / 3.0f + dR - dB;
    else
        h = 2.0f / 3.0f + dG - dR;
    if (h < 0.0f)
        h += 1.0f;
    if (h > 1.0f)
        h -= 1.0f;
}

// Undoes RgbToHsv. For h 0.917 with s and v at 1, hh is 5.5 and x is 0.5, and the last sector
// gives back (1, 0, 0.5).
void CTreeGeometry::HsvToRgb(float h, float s, float v, float& r, float& g, float& b)
{
    if (s == 0.0f)
    {
        r = g = b = v;
        return;
    }
    // Dropping the whole part lets any hue wrap round, so -0.25 acts as 0.75. The result picks one
    // of six sectors of the colour wheel.
    const float hh = (h - std::floor(h)) * 6.0f;
    const float c = s * v;
    const float x = c * (1.0f - std::fabs(std::fmod(hh, 2.0f) - 1.0f));
    const float m = v - c;
    float af[3];
    switch (int(hh))
    {
    case 0: af[0] = c, af[1] = x, af[2] = 0; break;
    case 1: af[0] = x, af[1] = c, af[2] = 0; break;
    case 2: af[0] = 0, af[1] = c, af[2] = x; break;
    case 3: af[0] = 0, af[1] = x, af[2] = c; break;
    case 4: af[0] = x, af[1] = 0, af[2] = c; break;
    default: af[0] = c, af[1] = 0, af[2] = x; break;
    }
    r = af[0] + m;
    g = af[1] + m;
    b = af[2] + m;
}

// LoadAdjustedChannels leaves the size of these materials' maps alone: neither the resolution
// limit nor the rounding to powers of two applies to them.
bool CTreeGeometry::IsBillboardOrAtlasMaterial(const CAssets::SMaterial& material)
{
    return material.Name.find("_Billboard_Mat") != std::string::npos || material.ID == 12345 || material.ID == 23456;
}

// For a baked material, adjustPixel skips the slot's adjustments and does only the linearising and
// the flips. In a game export this depends on the single material being in the atlas map;
// otherwise m_bUnwrapUVs decides for all materials alike.
bool CTreeGeometry::IsBakedMaterial(int nId) const
{
    if (m_sOptions.m_bGameExport)
        return m_sOptions.m_eAtlasInclude != 0 && m_mapAtlasedMaterials.count(nId) != 0;
    return m_sOptions.m_bUnwrapUVs;
}

// Returns false if any slot fails, though the other slots' outputs are still filled. With pabFlat,
// a flagged slot holds one pixel while its width and height describe the whole image, so the
// caller has to expand it. With pBytes and exactly one slot, the result may arrive as a bitmap in
// pBytes, and the output image then has a size but no pixels.
bool CTreeGeometry::LoadAdjustedChannels(const CAssets::SMaterial& material, const std::vector<int>& anSlots,
                                         bool bAllowMissing, const std::vector<SFloatImage*>& apOutputs,
                                         std::vector<char>* pabFlat, SChannelFileBytes* pBytes) const
{
    const int nSlots = int(std::min(anSlots.size(), apOutputs.size()));
    std::vector<FIBITMAP*> apImages(std::size_t(nSlots), nullptr);
    // A held bake is read in place, never rescaled or freed here.
    std::vector<std::shared_ptr<FIBITMAP>> apHeld(apImages.size());
    std::vector<std::array<int, 2>> aanHeldSizes(apImages.size(), {0, 0});
    // Char rather than bool, because vector<bool> packs its flags into shared bytes and the slots
    // write theirs from different threads.
    std::vector<char> abTransparent(std::size_t(nSlots), 0);
    int W = 4;
    int H = 4;
    const auto loadSlot = [&](int i) {
        const int nSlot = anSlots[i];
        // The image stays null here and for disabled slots. adjustSlot then decides whether that
        // is a failure or gives a constant.
        if (nSlot < 0 || nSlot >= CAssets::c_nTextureSlots || apOutputs[i] == nullptr)
            return;
        const CAssets::STextureSlot& slot = material.Maps[nSlot];
        if (!slot.TexEnabled)
            return;
        // A generator wins over a held bake, and a held bake wins over the file of the same path.
        if (slot.Generate->Type != 0)
            apImages[i] = GenerateTextureChannelBitmap(*slot.Generate, nSlot == c_nChannelSlotNormal);
        else if (SHeldBake held = FindHeldBake(slot.TexFilename); held.m_pBitmap != nullptr)
        {
            // Keeps the bitmap alive while apImages borrows its raw pointer. From here on, a
            // non-null apHeld entry is the sign that the image must not be freed.
            apHeld[i] = std::move(held.m_pBitmap);
            apImages[i] = apHeld[i].get();
            aanHeldSizes[i] = {held.m_nWidth, held.m_nHeight};
        }
        else if (!slot.TexFilename.empty())
        {
            bool bTransparent = false;
            // Kept at 24 bits where it may go straight to file bytes; made 32-bit below otherwise.
            const bool bKeepOpaqueRgb = pBytes != nullptr && nSlots == 1;
            // A preloaded bitmap is used first, and the file is read only when there is none.
            // Either way the bitmap is unloaded by this method.
            if (m_pMapSources != nullptr)
                apImages[i] = m_pMapSources->Take(slot.TexFilename, &bTransparent, bKeepOpaqueRgb);
            if (apImages[i] == nullptr)
                apImages[i] = LoadImageBitmap(slot.TexFilename, &bTransparent, bKeepOpaqueRgb);
            abTransparent[i] = bTransparent;
        }
    };
    // Each slot reads and adjusts only its own image.
    RunEachAtOnce(nSlots, loadSlot);
    // A held bake stands for its whole canvas, whatever pixels it keeps.
    const auto imageSize = [&](int i) {
        // Must only be asked about slots that have an image, since the other branch reads the
        // bitmap itself.
        if (apHeld[std::size_t(i)] != nullptr)
            return aanHeldSizes[std::size_t(i)];
        return std::array<int, 2>{int(FreeImage_GetWidth(apImages[std::size_t(i)])),
                                  int(FreeImage_GetHeight(apImages[std::size_t(i)]))};
    };
    for (int i = 0; i < nSlots; ++i)
    {
        if (apImages[std::size_t(i)] != nullptr)
        {
            // Each side takes the largest value over all slots, so maps of 1024x512 and 512x1024
            // are both brought to 1024x1024. With no image at all the size stays 4x4.
            W = std::max(W, imageSize(i)[0]);
            H = std::max(H, imageSize(i)[1]);
        }
    }
    if (!IsBillboardOrAtlasMaterial(material))
    {
        if (m_sOptions.m_nTextureMaxResolution != -1)
        {
            // Both sides share one factor to keep the proportions, and it never enlarges:
            // 4096x1024 under a limit of 2048 becomes 2048x512.
            const float f = std::min(1.0f, float(m_sOptions.m_nTextureMaxResolution) / float(std::max(W, H)));
            // Thin images could otherwise reach zero: 8192x4 under a limit of 1024 has a factor of
            // 0.125, which takes the height to 0.5 and then to 0.
            W = std::max(1, int(float(W) * f));
            H = std::max(1, int(float(H) * f));
        }
        if (m_sOptions.m_bGameExport)
        {
            // Comes after the limit, so a side cut to 1000 ends up at 1024.
            W = NextPowerOfTwoAtLeast(W);
            H = NextPowerOfTwoAtLeast(H);
        }
    }

    const bool bBaked = IsBakedMaterial(material.ID);
    std::vector<char> abAdjusted(std::size_t(nSlots), 1);
    if (pabFlat != nullptr)
        pabFlat->assign(std::size_t(nSlots), 0);
    // Runs for several slots at once. Each run writes only the entries with its own index, which
    // is why no lock is needed.
    const auto adjustSlot = [&](int i) {
        const int nSlot = anSlots[i];
        SFloatImage* pOut = apOutputs[i];
        if (pOut == nullptr || nSlot < 0 || nSlot >= CAssets::c_nTextureSlots)
        {
            abAdjusted[i] = 0;
            return;
        }
        const CAssets::STextureSlot& slot = material.Maps[nSlot];
        const bool bColorSlot = IsChannelColorSlot(nSlot);
        float afMultiplier[3];
        ChannelColorMultiplier(slot, nSlot, afMultiplier);
        FIBITMAP* pImage = apImages[i];
        const bool bResized = pImage != nullptr && (imageSize(i)[0] != W || imageSize(i)[1] != H);
        // Without normalising, which needs every value first, an 8-bit image of the common size
        // goes pixel by pixel straight to its file's bytes: the same steps on the same floats,
        // none of them stored.
        const bool bDirect = pBytes != nullptr && nSlots == 1 && pImage != nullptr && !bResized
                             && FreeImage_GetImageType(pImage) == FIT_BITMAP && (bBaked || !slot.Normalize);
        // A file read at 24 bits for the direct way; the float path and the scaling take 32.
        const auto widenKeptRgb = [&] {
            // Held bakes are left out because they are not owned here. A failed conversion leaves
            // a null image, which is then handled like a missing map.
            if (pImage == nullptr || apHeld[i] != nullptr || slot.Generate->Type != 0
                || FreeImage_GetImageType(pImage) != FIT_BITMAP || FreeImage_GetBPP(pImage) != 24)
                return;
            FIBITMAP* pConverted = FreeImage_ConvertTo32Bits(pImage);
            FreeImage_Unload(pImage);
            // Both pointers have to change together, or the cleanup at the end would free the old
            // bitmap a second time.
            pImage = apImages[i] = pConverted;
        };
        if (!bDirect)
            widenKeptRgb();
        if (bResized)
        {
            // Scaled from the whole canvas it stands for.
            FIBITMAP* pSource = pImage;
            // A held bake may keep fewer pixels than the canvas it stands for. It is first brought
            // to canvas size, so that the second filter starts from the same dimensions as for an
            // ordinary image.
            if (apHeld[i] != nullptr && (int(FreeImage_GetWidth(pImage)) != imageSize(i)[0] ||
                                         int(FreeImage_GetHeight(pImage)) != imageSize(i)[1]))
                pSource = FreeImage_Rescale(pImage, imageSize(i)[0], imageSize(i)[1], FILTER_BOX);
            FIBITMAP* pScaled = pSource != nullptr ? FreeImage_Rescale(pSource, W, H, FILTER_CATMULLROM) : nullptr;
            // pSource can be null after a failed rescale, and FreeImage_Unload accepts null.
            if (pSource != pImage)
                FreeImage_Unload(pSource);
            if (apHeld[i] == nullptr)
                FreeImage_Unload(pImage);
            // The scaled copy is owned here, so the held mark has to go or the cleanup would leak
            // it. This must come after the check above and after the last read of the held pixels.
            apHeld[i] = nullptr;
            pImage = apImages[i] = pScaled;
        }
        // Reached when nothing was loaded, and also when converting or scaling failed.
        if (pImage == nullptr)
        {
            if (!bAllowMissing)
            {
                abAdjusted[i] = 0;
                return;
            }
            // The constant is final: it does not pass through adjustPixel, so neither the slot's
            // adjustments nor the flips touch it.
            float afConstant[3] = {afMultiplier[0], afMultiplier[1], afMultiplier[2]};
            if (bColorSlot && slot.TexToLinear)
            {
                // Replaces the linearised multiplier with the slot colour exactly as stored.
                afConstant[0] = slot.ColorX;
                afConstant[1] = slot.ColorY;
                afConstant[2] = slot.ColorZ;
            }
            pOut->m_nWidth = W;
            pOut->m_nHeight = H;
            pOut->m_nChannels = 3;
            pOut->m_aData.assign(afConstant, afConstant + 3);
            if (pabFlat != nullptr)
                (*pabFlat)[std::size_t(i)] = 1;
            else
                FillFromFirstPixel(*pOut);
            return;
        }

        pOut->m_nWidth = W;
        pOut->m_nHeight = H;
        pOut->m_nChannels = 3;
        const FREE_IMAGE_TYPE eType = FreeImage_GetImageType(pImage);
        const bool bTransparent = abTransparent[i] != 0;
        // Held bakes and files can be remapped, but generated images can't.
        const bool bRemap = slot.Generate->Type == 0 && slot.Generate->File.Remap > 0.0f;
        float afLow[4], afHigh[4];
        UnpackChannelColor(slot.Generate->File.ColorLow, afLow);
        UnpackChannelColor(slot.Generate->File.ColorHigh, afHigh);
        const int nSource = slot.TexSource;
        // A pixel as read, remapped, as the slot's source picks from it.
        const auto remapPixel = [&](float c[4]) {
            // Luminance picks the place on the curve and is clamped first, because float images
            // can exceed 1.
            const float L = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
            const float f = std::clamp(slot.Generate->File.Spline.Evaluate(std::clamp(L, 0.0f, 1.0f)), 0.0f, 1.0f);
            // Remap is the blend weight and alpha is blended too. With low 0, high 1, f 0.25 and a
            // weight of 0.5, a value of 0.8 becomes 0.8 + (0.25 - 0.8) * 0.5 = 0.525.
            for (int k = 0; k < 4; ++k)
                c[k] += ((afLow[k] + (afHigh[k] - afLow[k]) * f) - c[k]) * slot.Generate->File.Remap;
        };
        const auto sourcePixel = [&](const float c[4], float* p) {
            // 0 keeps the colour, 1 to 4 spread one of R, G, B or A over all three values, and
            // anything else takes the luminance.
            switch (nSource)
            {
            case 0: p[0] = c[0], p[1] = c[1], p[2] = c[2]; break;
            case 1: case 2: case 3: case 4: p[0] = p[1] = p[2] = c[nSource - 1]; break;
            default: p[0] = p[1] = p[2] = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; break;
            }
        };

        // Variation target: the first variation colour that is set.
        const float* pVariation = nullptr;
        // Only slots 0 and 6 are varied. Variations holds three floats per colour, and a negative
        // first one marks that colour as unset.
        if ((nSlot == 0 || nSlot == 6) && material.VariationAmount > 0.0f)
            for (int j = 0; j < 3 && pVariation == nullptr; ++j)
                if (material.Variations[std::size_t(j) * 3] >= 0.0f)
                    pVariation = &material.Variations[std::size_t(j) * 3];
        const float fAmount = material.VariationAmount;
        const bool bNormal = nSlot == c_nChannelSlotNormal;
        // Contrast -1 gives 0, which flattens everything to one level; 0 gives 1, no change; 0.5
        // gives 3. Positive values act four times as strongly as negative ones.
        const float k = (slot.TexContrast < 0.0f ? slot.TexContrast : 4.0f * slot.TexContrast) + 1.0f;
        const bool bPackingInSrgb = m_bPackingInSrgb;
        const bool bFlipOpacity = nSlot == c_nChannelSlotOpacity && m_sOptions.m_bFlipOpacity;
        const bool bFlipGreen = bNormal && m_sOptions.m_bFlipNormalG;
        // The range of the whole image's values, for normalising.
        float fMin = FLT_MAX;
        // The two limits start crossed, so normalising stays off until the float path has measured
        // the image. adjustPixel sees them by reference and must not run before that on a slot
        // that normalises.
        float fMax = -FLT_MAX;
        const auto adjustPixel = [&](float* v) {
            if (bBaked)
            {
                if (bColorSlot && slot.TexToLinear)
                    for (int c = 0; c < 3; ++c)
                        v[c] = ChannelSrgbToLinear(v[c]);
            }
            else
            {
                // All three channels share one range, which keeps their order: with 0.2 to 0.6, a
                // value of 0.3 becomes 0.25. An image with a single value is left alone, as it
                // would divide by zero.
                if (slot.Normalize && fMax > fMin)
                    for (int c = 0; c < 3; ++c)
                        v[c] = (v[c] - fMin) / (fMax - fMin);
                if (slot.TexInvert || slot.TexInvertRed)
                    v[0] = 1.0f - v[0];
                if (slot.TexInvert || slot.TexInvertGreen)
                    v[1] = 1.0f - v[1];
                if (slot.TexInvert || slot.TexInvertBlue)
                    v[2] = 1.0f - v[2];
                // Moves mid grey to zero so that the contrast factor pivots on it. With k at 3,
                // 0.6 becomes 0.1 * 3 + 0.5 = 0.8.
                for (int c = 0; c < 3; ++c)
                    v[c] = v[c] - 0.5f + slot.TexBrightness;
                v[0] *= k;
                v[1] *= k;
                // A normal's z is left unscaled, so contrast tilts the vector instead of merely
                // stretching it.
                if (!bNormal)
                    v[2] *= k;
                if (bNormal)
                {
                    // Back to unit length, then halved, so that adding 0.5 below returns it to the
                    // 0 to 1 encoding.
                    NormalizeChannelVector(v[0], v[1], v[2]);
                    for (int c = 0; c < 3; ++c)
                        v[c] *= 0.5f;
                }
                for (int c = 0; c < 3; ++c)
                    v[c] += 0.5f;
                // Saturation moves each channel away from or towards this grey: -1 leaves only the
                // grey and 0 changes nothing.
                const float l = 0.299f * v[0] + 0.587f * v[1] + 0.114f * v[2];
                for (int c = 0; c < 3; ++c)
                    v[c] = l + (v[c] - l) * (slot.TexSaturation + 1.0f);
                // Each shift is balanced by the other two channels: TexRed at 0.2 adds 0.2 to red
                // and takes 0.1 from green and blue, so the sum is unchanged.
                v[0] += slot.TexRed - (slot.TexGreen + slot.TexBlue) / 2.0f;
                v[1] += slot.TexGreen - (slot.TexBlue + slot.TexRed) / 2.0f;
                v[2] += slot.TexBlue - (slot.TexRed + slot.TexGreen) / 2.0f;
                for (int c = 0; c < 3; ++c)
                {
                    // Clamped before the output range is applied, so a value beyond 1 can't land
                    // above TexMax. With a range of 0.2 to 0.8, an input of 1.4 gives 0.8.
                    v[c] = std::clamp(v[c], 0.0f, 1.0f);
                    v[c] = std::clamp(slot.TexMin + v[c] * (slot.TexMax - slot.TexMin), 0.0f, 1.0f);
                }
                if (bNormal)
                {
                    // ColorX acts as the strength: 2 halves z, so the normal leans further once it
                    // is unit length again. The lower bound avoids dividing by zero.
                    float n[3] = {v[0] - 0.5f, v[1] - 0.5f, (v[2] - 0.5f) / std::max(slot.ColorX, 0.001f)};
                    NormalizeChannelVector(n[0], n[1], n[2]);
                    for (int c = 0; c < 3; ++c)
                        v[c] = n[c] * 0.5f + 0.5f;
                }
                else
                {
                    // Linearised before the multiplication because the multiplier of a colour slot
                    // is linear as well.
                    if (bColorSlot && slot.TexToLinear)
                        for (int c = 0; c < 3; ++c)
                            v[c] = ChannelSrgbToLinear(v[c]);
                    for (int c = 0; c < 3; ++c)
                        v[c] *= afMultiplier[c];
                }
                for (int c = 0; c < 3; ++c)
                    v[c] = std::clamp(v[c], 0.0f, 1.0f);
                if (pVariation != nullptr)
                {
                    // The hue is taken whole from the RGB blend, while saturation and value move
                    // only fAmount of the way towards the blend's. At 0.5, both stop halfway
                    // between the pixel and the blend.
                    float h0, s0, v0, h1, s1, v1;
                    RgbToHsv(v[0], v[1], v[2], h0, s0, v0);
                    const float afBlend[3] = {v[0] + (pVariation[0] - v[0]) * fAmount,
                                              v[1] + (pVariation[1] - v[1]) * fAmount,
                                              v[2] + (pVariation[2] - v[2]) * fAmount};
                    RgbToHsv(afBlend[0], afBlend[1], afBlend[2], h1, s1, v1);
                    HsvToRgb(h1, s0 + (s1 - s0) * fAmount, v0 + (v1 - v0) * fAmount, v[0], v[1], v[2]);
                }
                // Undoes the linearising above, but only after the multiplier and the variation
                // have worked on linear values.
                if (bPackingInSrgb && bColorSlot && slot.TexToLinear)
                    for (int c = 0; c < 3; ++c)
                        v[c] = ChannelLinearToSrgb(v[c]);
            }
            // The flips stand outside the branch, so baked materials get them too.
            if (bFlipOpacity)
                for (int c = 0; c < 3; ++c)
                    v[c] = 1.0f - v[c];
            if (bFlipGreen)
                v[1] = 1.0f - v[1];
        };

        if (bDirect)
            pBytes->m_pBitmap = AllocateTextureFileBitmap(W, H, pBytes->m_bSingleChannel, 3, false);
        // When no file bitmap could be allocated, the slot falls back to the float path, which
        // needs the widening that was skipped above.
        if (bDirect && pBytes->m_pBitmap == nullptr)
        {
            widenKeptRgb();
            if (pImage == nullptr)
            {
                abAdjusted[i] = 0;
                return;
            }
        }
        const int nSourceBytes = int(FreeImage_GetBPP(pImage) / 8);
        // The bitmap pointer decides here, not bDirect, so a caller has to pass pBytes with a null
        // m_pBitmap.
        if (pBytes != nullptr && pBytes->m_pBitmap != nullptr)
        {
            FIBITMAP* pFile = pBytes->m_pBitmap;
            const bool bSingleChannel = pBytes->m_bSingleChannel;
            const bool bSrgb = pBytes->m_bSrgb;
            const int nStride = bSingleChannel ? 1 : 3;
            pOut->m_aData.clear();
            // Bands of rows on threads of their own, each with its own results: a map is often
            // adjusted inside another map's team, where OpenMP would run it alone.
            const int nBands = int(std::clamp<std::int64_t>(std::int64_t(W) * H / c_nPixelsPerBand, 1, c_nMaxBands));
            // Rounded up so that no row is left over; the last band may be shorter or empty, and
            // the loop's limit at H takes care of that.
            const int nBandRows = (H + nBands - 1) / nBands;
            RunEachAtOnce(nBands, [&](int nBand) {
                // Kept by the source pixel's four bytes, carried as the bits of one float.
                TPixelResultCache<1, BYTE, 4> written;
                for (int y = nBand * nBandRows; y < std::min(H, (nBand + 1) * nBandRows); ++y)
                {
                    const BYTE* pLine = FreeImage_GetScanLine(pImage, y);
                    // Bands cover separate rows, so they write to the shared file bitmap without a
                    // lock.
                    BYTE* pFileLine = FreeImage_GetScanLine(pFile, y);
                    for (int x = 0; x < W; ++x)
                    {
                        const BYTE* pSource = pLine + std::size_t(x) * std::size_t(nSourceBytes);
                        // The fixed 255 gives 24-bit pixels a complete key, and matches the opaque
                        // alpha they are read with.
                        BYTE abKey[4] = {pSource[0], pSource[1], pSource[2], 255};
                        if (nSourceBytes == 4)
                            abKey[3] = pSource[3];
                        float fKey;
                        std::memcpy(&fKey, abKey, sizeof(fKey));
                        BYTE* pBytesOut = pFileLine + std::size_t(x) * std::size_t(nStride);
                        if (const BYTE* pHeld = written.Find(&fKey))
                        {
                            std::copy(pHeld, pHeld + nStride, pBytesOut);
                            continue;
                        }
                        // A 24-bit pixel reads as its 32-bit copy would, opaque.
                        float c[4];
                        if (nSourceBytes == 4)
                            ReadChannelPixel(pImage, eType, pLine, x, bTransparent, c);
                        else
                        {
                            c[0] = float(pSource[FI_RGBA_RED]) / 255.0f;
                            c[1] = float(pSource[FI_RGBA_GREEN]) / 255.0f;
                            c[2] = float(pSource[FI_RGBA_BLUE]) / 255.0f;
                            c[3] = 1.0f;
                        }
                        if (bRemap)
                            remapPixel(c);
                        float afPixel[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                        sourcePixel(c, afPixel);
                        adjustPixel(afPixel);
                        BYTE abOut[4];
                        TextureFilePixelBytes(afPixel, 3, bSrgb, bSingleChannel, nStride, abOut);
                        std::copy(abOut, abOut + nStride, pBytesOut);
                        written.Store(abOut);
                    }
                }
            });
            return;
        }

        // A flat map (a bake that came out as one colour) is read and adjusted at one pixel.
        const bool bFlat = IsFlatBitmap(pImage);
        if (bFlat)
            pOut->m_aData.resize(3);
        else
        {
            // Every pixel is read below; room for the fourth channel that a pair adds in place.
            pOut->m_aData.reserve(std::size_t(W) * std::size_t(H) * 4);
            pOut->m_aData.resize(std::size_t(W) * std::size_t(H) * 3);
        }
        // One pixel is enough even for normalising, since the range over a single-colour image
        // equals the range over one of its pixels.
        const int nRows = bFlat ? 1 : H;
        const int nColumns = bFlat ? 1 : W;
        // One entry per row lets threads write without sharing a minimum. Rows that a flat image
        // never visits keep these start values and don't affect the result.
        std::vector<float> afRowMin(std::size_t(H), FLT_MAX);
        std::vector<float> afRowMax(std::size_t(H), -FLT_MAX);
#pragma omp parallel if (std::int64_t(H) * W >= 65536)
        {
            // The remap curve is the costly part of reading a pixel.
            TPixelResultCache<4, float, 4> remapped;
#pragma omp for schedule(static)
            for (int y = 0; y < nRows; ++y)
            {
                const BYTE* pLine = FreeImage_GetScanLine(pImage, y);
                float* pRow = &pOut->m_aData[std::size_t(y) * W * 3];
                // Kept apart from the row's pixels, which the compiler would otherwise assume they may alias.
                float fRowMin = FLT_MAX;
                float fRowMax = -FLT_MAX;
                for (int x = 0; x < nColumns; ++x)
                {
                    float c[4];
                    ReadChannelPixel(pImage, eType, pLine, x, bTransparent, c);
                    if (bRemap)
                    {
                        if (const float* pHeld = remapped.Find(c))
                            std::copy(pHeld, pHeld + 4, c);
                        else
                        {
                            // The pixel is changed in place and Store receives only the result, so
                            // it has to follow the missed Find for the same pixel.
                            remapPixel(c);
                            remapped.Store(c);
                        }
                    }
                    float* p = pRow + 3 * x;
                    sourcePixel(c, p);
                    for (int k = 0; k < 3; ++k)
                    {
                        // Measured after the remap and the source choice, because those are the
                        // values that get normalised.
                        fRowMin = std::min(fRowMin, p[k]);
                        fRowMax = std::max(fRowMax, p[k]);
                    }
                }
                afRowMin[y] = fRowMin;
                afRowMax[y] = fRowMax;
            }
        }
        // The range must cover the whole image before any pixel is adjusted, hence two separate
        // passes over the rows.
        fMin = *std::min_element(afRowMin.begin(), afRowMin.end());
        fMax = *std::max_element(afRowMax.begin(), afRowMax.end());
#pragma omp parallel if (std::int64_t(H) * W >= 65536)
        {
            // Every pixel of one colour is adjusted alike.
            TPixelResultCache<3, float, 3> adjusted;
#pragma omp for schedule(static)
            for (int y = 0; y < nRows; ++y)
            {
                float* pRow = &pOut->m_aData[std::size_t(y) * W * 3];
                for (int x = 0; x < nColumns; ++x)
                {
                    float* v = pRow + 3 * x;
                    if (const float* pHeld = adjusted.Find(v))
                    {
                        std::copy(pHeld, pHeld + 3, v);
                        continue;
                    }
                    adjustPixel(v);
                    adjusted.Store(v);
                }
            }
        }
        // A caller that passed pabFlat gets one pixel and the flag; without it the caller relies
        // on a full image.
        if (bFlat && pabFlat != nullptr)
            (*pabFlat)[std::size_t(i)] = 1;
        else if (bFlat)
            FillFromFirstPixel(*pOut);
    };
    RunEachAtOnce(nSlots, adjustSlot);
    const bool bResult = std::find(abAdjusted.begin(), abAdjusted.end(), 0) == abAdjusted.end();
    // Frees what was loaded, generated, converted or scaled here, on success and failure alike.
    // Held bakes only lose this call's reference.
    for (int i = 0; i < nSlots; ++i)
        if (apImages[std::size_t(i)] != nullptr && apHeld[std::size_t(i)] == nullptr)
            FreeImage_Unload(apImages[std::size_t(i)]);
    return bResult;
}

// Looks up the exact path string. An unknown path gives an empty SHeldBake, which the caller
// recognises by its null bitmap.
SHeldBake CTreeGeometry::FindHeldBake(const std::string& strPath) const
{
    const auto it = m_mapHeldBakes.find(strPath);
    return it != m_mapHeldBakes.end() ? it->second : SHeldBake();
}

// Passes no flat flags, so on success the output holds every pixel, even for a map of one colour.
bool CTreeGeometry::LoadAdjustedChannel(const CAssets::SMaterial& material, int nSlot, bool bAllowMissing,
                                        SFloatImage& output) const
{
    return LoadAdjustedChannels(material, {nSlot}, bAllowMissing, {&output});
}

// Builds a four-channel image from the colour slot's three values and the first value of the alpha
// slot. The output is written only on success. With bFlatAsOnePixel, two flat maps give a single
// pixel under the full width and height.
bool CTreeGeometry::LoadAdjustedChannelPair(const CAssets::SMaterial& material, int nColorSlot, int nAlphaSlot,
                                            bool bAllowMissing, SFloatImage& output, bool bFlatAsOnePixel) const
{
    SFloatImage color, alpha;
    std::vector<char> abFlat;
    if (!LoadAdjustedChannels(material, {nColorSlot, nAlphaSlot}, bAllowMissing, {&color, &alpha},
                              bFlatAsOnePixel ? &abFlat : nullptr))
        return false;
    const int nWidth = std::max(color.m_nWidth, alpha.m_nWidth);
    const int nHeight = std::max(color.m_nHeight, alpha.m_nHeight);
    if (bFlatAsOnePixel && abFlat[0] && abFlat[1])
    {
        SFloatImage pair;
        pair.m_nWidth = nWidth;
        pair.m_nHeight = nHeight;
        pair.m_nChannels = 4;
        pair.m_aData = {color.m_aData[0], color.m_aData[1], color.m_aData[2], alpha.m_aData[0]};
        output = std::move(pair);
        return true;
    }
    // Only one of the two is flat here, so it is expanded to match the other. Without
    // bFlatAsOnePixel the list is empty, because the images already came back full.
    for (std::size_t i = 0; i < abFlat.size(); ++i)
        if (abFlat[i])
            FillFromFirstPixel(i == 0 ? color : alpha);
    const std::size_t uPixels = std::size_t(nWidth) * std::size_t(nHeight);
    // Guards the indexing below against an image that holds fewer pixels than the common size
    // calls for.
    if (color.m_aData.size() < uPixels * 3 || alpha.m_aData.size() < uPixels * 3)
        return false;
    // The colour's pixels spread out in place to four channels, from the last pixel down: pixel i
    // lands where the colours of pixels above i lay, so a run [lo, hi) with lo >= 3 hi / 4 only
    // overwrites pixels already moved and its pixels can move side by side.
    color.m_aData.resize(uPixels * 4);
    // Taken after the resize, which may have moved the buffer.
    float* pData = color.m_aData.data();
    const float* pAlpha = alpha.m_aData.data();
    for (std::int64_t nHigh = std::int64_t(uPixels); nHigh > 0;)
    {
        // For nHigh 8 this gives 6: pixels 6 and 7 are written from float 24 on, past everything
        // still to be read. For small counts the formula can return nHigh itself, as with 3, so
        // nHigh - 1 makes sure the loop moves on.
        const std::int64_t nLow = std::min((3 * nHigh + 3) / 4, nHigh - 1);
#pragma omp parallel for schedule(static) if (nHigh - nLow >= 65536)
        for (std::int64_t n = nLow; n < nHigh; ++n)
        {
            // Read in full before writing, because near the start a pixel's new place overlaps its
            // own old one: pixel 2 moves from floats 6 to 8 to floats 8 to 11.
            const float afPixel[4] = {pData[3 * n], pData[3 * n + 1], pData[3 * n + 2], pAlpha[3 * n]};
            std::copy(afPixel, afPixel + 4, pData + 4 * n);
        }
        nHigh = nLow;
    }
    SFloatImage pair;
    pair.m_nWidth = nWidth;
    pair.m_nHeight = nHeight;
    pair.m_nChannels = 4;
    pair.m_aData = std::move(color.m_aData);
    output = std::move(pair);
    return true;
}

// Writes each adjusted slot to a PNG and points the slot at it, changing the model's materials in
// place. It does nothing without a model or its assets. A slot that can't be loaded or written is
// skipped and the rest go on.
void CTreeGeometry::BakeTextureAdjustments(const std::string& strFolder, const STextureOutputSettings* pSettings)
{
    CAssets* pAssets = m_pTreeModel != nullptr ? m_pTreeModel->GetAssets() : nullptr;
    if (pAssets == nullptr)
        return;
    // Remembers a slot as it was before baking, together with the file that holds its result.
    struct SBakedSlot
    {
        CAssets::STextureSlot m_slot;
        std::string m_strFile;
    };
    std::vector<SBakedSlot> aBaked;
    for (CAssets::SMaterial& material : pAssets->GetMaterials())
    {
        if (material.IsGroup)
            continue;
        for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
        {
            CAssets::STextureSlot& slot = material.Maps[nSlot];
            if (!slot.HasAdjustments(nSlot))
                continue;
            // Slots with the same adjustments share one file, also across materials, so each
            // distinct result is written once.
            const auto itSame = std::find_if(aBaked.begin(), aBaked.end(), [&](const SBakedSlot& baked) {
                return baked.m_slot.SameAdjustments(slot, nSlot);
            });
            if (itSame != aBaked.end())
            {
                slot.SetFile(nSlot, itSame->m_strFile);
                continue;
            }
            SFloatImage image;
            // Missing maps are not allowed here, so a slot without an image is left as it is
            // instead of being baked to a constant.
            if (!LoadAdjustedChannel(material, nSlot, false, image))
                continue;
            // The name comes from the library: it may not leave the folder.
            const std::string strPath =
                strFolder + "/" + MakeSafeFileStem(material.Name) + "_" + std::to_string(nSlot) + ".png";
            const bool bSrgb = nSlot == 0 || nSlot == 4 || nSlot == 6 || nSlot == 10;
            STextureExportRecord record;
            // The slot moves to the new file only once that file exists: a failed write keeps the
            // adjustments and the old file.
            if (!WriteFloatImage(strPath, slot.TexSource != 0, image, bSrgb, record, 0, pSettings))
                continue;
            // The copy must be taken before SetFile changes the slot, as later slots are compared
            // with its adjustments. The path comes from the record the writer filled in, not from
            // strPath.
            aBaked.push_back({slot, record.m_strFile});
            slot.SetFile(nSlot, record.m_strFile);
        }
    }
}
