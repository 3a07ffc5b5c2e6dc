/*
 * Turns float images and adjusted material channels into texture files. Both WriteFloatImage
 * overloads lead into one helper, which checks the format and image, converts the pixels into a
 * FreeImage bitmap, optionally shrinks it and hands it to WriteTextureFile with the caller's
 * export record. WriteAdjustedChannel first asks the loader for finished file bytes, and falls
 * back to the float path when it gets no bitmap. Whichever function holds a bitmap must unload it
 * on every way out, since writing does not free it.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/ImageFileLoading.h"
#include "framework/ZelSysApp.h"
#include "geometry/textures/SChannelFileBytes.h"
#include "geometry/textures/SFloatImage.h"
#include "geometry/textures/STextureOutputSettings.h"
#include "geometry/textures/TPixelResultCache.h"
#include "geometry/textures/TextureFilePixels.h"
#include "geometry/textures/TextureFileWriter.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace
{
// With pRelease (the image itself), its pixels go once they are converted, before the encoding.
bool WriteFloatImageFile(const std::string& strRequestedPath, bool bSingleChannel, const SFloatImage& image,
                         SFloatImage* pRelease, bool bSrgb, STextureExportRecord& record, int nUsage,
                         const STextureOutputSettings* pSettings)
{
    const FREE_IMAGE_FORMAT eFormat = FREE_IMAGE_FORMAT(ImageFormatFromFileName(strRequestedPath));
    if (eFormat == FIF_UNKNOWN)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Textures cannot be written as '%s'.\n", strRequestedPath.c_str());
        return false;
    }
    const bool bDds = eFormat == FIF_DDS;
    const bool bExr = eFormat == FIF_EXR;
    // FreeImage has no DDS writer, so DDS has to bypass the support test below. Its pixels are
    // always four bytes here, which is why a grey request is dropped.
    if (bDds)
        bSingleChannel = false;
    else if (!FreeImage_FIFSupportsWriting(eFormat))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Textures cannot be written as '%s'.\n", strRequestedPath.c_str());
        return false;
    }
    const int w = image.m_nWidth;
    const int h = image.m_nHeight;
    const int nChannels = image.m_nChannels;
    // The row loop reads without bounds checks and relies on this test: a 2 x 2 image with 3
    // channels needs at least 12 floats.
    if (w <= 0 || h <= 0 || (nChannels != 3 && nChannels != 4)
        || image.m_aData.size() < std::size_t(w) * std::size_t(h) * std::size_t(nChannels))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "[INTERNAL ERROR - %s]<error>No image to write as '%s'.\n",
                                "CTreeGeometry::WriteFloatImage", strRequestedPath.c_str());
        return false;
    }

    FIBITMAP* pBitmap = nullptr;
    if (bExr)
        pBitmap = FreeImage_AllocateT(bSingleChannel ? FIT_FLOAT : nChannels == 4 ? FIT_RGBAF : FIT_RGBF, w, h);
    else
        pBitmap = AllocateTextureFileBitmap(w, h, bSingleChannel, nChannels, bDds);
    if (pBitmap == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Out of memory for the texture '%s'.\n", strRequestedPath.c_str());
        return false;
    }

#pragma omp parallel if (std::int64_t(h) * w >= 65536)
    {
        // A colour met before is written as the same bytes, without the sRGB curve again.
        TPixelResultCache<4, BYTE, 4> written;
        const int nStride = bSingleChannel ? 1 : (nChannels == 4 || bDds) ? 4 : 3;
#pragma omp for schedule(static)
        // Rows can be shared among threads because each one fills a different scan line, and the
        // cache above belongs to a single thread.
        for (int i = 0; i < h; ++i)
        {
            // DDS stores its top row first.
            BYTE* pLine = FreeImage_GetScanLine(pBitmap, bDds ? h - 1 - i : i);
            const float* pIn = &image.m_aData[std::size_t(i) * w * nChannels];
            for (int x = 0; x < w; ++x, pIn += nChannels)
            {
                // A missing alpha is set to 0 so that equal RGB colours give equal cache keys.
                const float afPixel[4] = {pIn[0], pIn[1], pIn[2], nChannels == 4 ? pIn[3] : 0.0f};
                BYTE* pBytes = pLine + std::size_t(x) * std::size_t(nStride);
                // The cache holds bytes, so EXR pixels, which stay floats, bypass it.
                const BYTE* pHeld = bExr ? nullptr : written.Find(afPixel);
                if (pHeld != nullptr)
                {
                    std::copy(pHeld, pHeld + nStride, pBytes);
                    continue;
                }
                if (bExr)
                {
                    // EXR values are stored as they are, with bSrgb ignored. A single channel
                    // takes the Rec. 709 luminance, whose weights add up to 1, so a grey of 0.5
                    // stays 0.5.
                    float* pOut = reinterpret_cast<float*>(pLine);
                    if (bSingleChannel)
                        pOut[x] = 0.2126f * pIn[0] + 0.7152f * pIn[1] + 0.0722f * pIn[2];
                    else
                        std::copy(pIn, pIn + nChannels, pOut + std::size_t(x) * nChannels);
                    continue;
                }
                BYTE abOut[4];
                TextureFilePixelBytes(afPixel, nChannels, bSrgb, bSingleChannel, nStride, abOut);
                std::copy(abOut, abOut + nStride, pBytes);
                // Store is given only the bytes, not the colour, so it has to follow the Find made
                // for this same pixel.
                written.Store(abOut);
            }
        }
    }

    // Swapping in an empty vector frees the memory at once, where clear() would keep the capacity.
    // When pRelease is set, image is the same object, so its pixels must not be read after this.
    if (pRelease != nullptr)
        std::exchange(pRelease->m_aData, {});
    if (pSettings != nullptr && pSettings->m_bLimitSize && pSettings->m_nMaxSize > 0
        && (pSettings->m_nMaxSize < w || pSettings->m_nMaxSize < h))
    {
        const int m = pSettings->m_nMaxSize;
        int nNewWidth = m;
        int nNewHeight = m;
        // The longer side becomes m and the other keeps the proportion: 4096 x 2048 with m = 1024
        // gives 1024 x 512. A square image takes the else branch and becomes m x m.
        if (w > h && w > m)
            nNewHeight = int(float(h * m) / float(w));
        else
            nNewWidth = int(float(w * m) / float(h));
        // A very thin image can round down to 0, as 8192 x 4 at 1024 does, hence the minimum of 1.
        // If rescaling fails, the full-size bitmap is written instead.
        FIBITMAP* pScaled = FreeImage_Rescale(pBitmap, std::max(nNewWidth, 1), std::max(nNewHeight, 1), FILTER_CATMULLROM);
        if (pScaled != nullptr)
        {
            FreeImage_Unload(pBitmap);
            pBitmap = pScaled;
        }
    }
    std::string strPath = strRequestedPath;
    if (pSettings != nullptr && pSettings->m_bChangeExtension)
    {
        // The pixel layout was already chosen from the requested name; only the name passed to the
        // writer changes, for example from bark.tga to bark.png.
        const std::size_t uDot = strPath.rfind('.');
        strPath = (uDot == std::string::npos ? strPath : strPath.substr(0, uDot)) + "." + pSettings->m_strExtension;
    }
    const bool bResult = WriteTextureFile(pBitmap, strPath, nUsage, record);
    FreeImage_Unload(pBitmap);
    return bResult;
}
} // namespace

bool CTreeGeometry::WriteFloatImage(const std::string& strPath, bool bSingleChannel, const SFloatImage& image,
                                    bool bSrgb, STextureExportRecord& record, int nUsage,
                                    const STextureOutputSettings* pSettings)
{
    return WriteFloatImageFile(strPath, bSingleChannel, image, nullptr, bSrgb, record, nUsage, pSettings);
}

bool CTreeGeometry::WriteFloatImage(const std::string& strPath, bool bSingleChannel, SFloatImage&& image, bool bSrgb,
                                    STextureExportRecord& record, int nUsage, const STextureOutputSettings* pSettings)
{
    // The image is passed both as source and as the one to release. A call refused before
    // conversion leaves its pixels in place.
    return WriteFloatImageFile(strPath, bSingleChannel, image, &image, bSrgb, record, nUsage, pSettings);
}

// bRead separates the two failures: false means the channel could not be read, while true with a
// false result means the file was not written.
bool CTreeGeometry::WriteAdjustedChannel(const CAssets::SMaterial& material, int nSlot, const std::string& strPath,
                                         bool bSrgb, STextureExportRecord& record, bool& bRead) const
{
    const bool bSingleChannel = material.Maps[nSlot].TexSource != 0;
    const FREE_IMAGE_FORMAT eFormat = FREE_IMAGE_FORMAT(ImageFormatFromFileName(strPath));
    // Float files and DDS, which lays its rows out its own way, take the float image.
    const bool bBytes = eFormat != FIF_UNKNOWN && eFormat != FIF_EXR && eFormat != FIF_DDS
                        && FreeImage_FIFSupportsWriting(eFormat);
    SChannelFileBytes bytes;
    bytes.m_bSingleChannel = bSingleChannel;
    bytes.m_bSrgb = bSrgb;
    SFloatImage image;
    try
    {
        // The byte request is passed only for formats FreeImage can write directly; with null, the
        // result can only arrive in image.
        bRead = LoadAdjustedChannels(material, {nSlot}, false, {&image}, nullptr, bBytes ? &bytes : nullptr);
    }
    catch (...)
    {
        // Out of memory part way: the caller reports it; the bitmap is not left behind.
        if (bytes.m_pBitmap != nullptr)
            FreeImage_Unload(bytes.m_pBitmap);
        throw;
    }
    if (!bRead)
    {
        if (bytes.m_pBitmap != nullptr)
            FreeImage_Unload(bytes.m_pBitmap);
        return false;
    }
    // No bitmap means the pixels are in the float image, which is moved so that its memory is
    // freed before encoding.
    if (bytes.m_pBitmap == nullptr)
        return WriteFloatImage(strPath, bSingleChannel, std::move(image), bSrgb, record, 0, nullptr);
    const bool bResult = WriteTextureFile(bytes.m_pBitmap, strPath, 0, record);
    FreeImage_Unload(bytes.m_pBitmap);
    return bResult;
}
