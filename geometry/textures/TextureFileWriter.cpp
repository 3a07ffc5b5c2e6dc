/*
 * Writes a finished bitmap to disk, either as a block-compressed DDS with a full mip chain or in
 * one of the image library's formats. WriteTextureFile settles the path and the format first and
 * hands DDS on to WriteDdsFile, which copies the pixels to RGBA and then compresses and halves
 * level after level. PNG bytes come from EncodePngTexture when it accepts the bitmap, otherwise
 * from the library's own writer. Both functions fill the export record only after the image is
 * written, so a false return leaves it as it was.
 */
#include "geometry/textures/TextureFileWriter.h"

#include "framework/ImageFileLoading.h"
#include "framework/ZelFileReplace.h"
#include "framework/ZelSysApp.h"
#include "geometry/textures/PngTextureEncoding.h"
#include "geometry/textures/STextureExportRecord.h"

#include <FreeImage.h>
#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Little-endian, as the DDS header stores its words.
void PutDdsWord(std::uint8_t* p, std::uint32_t u)
{
    // Shifts give the same bytes on any host: 124 is stored as 7C 00 00 00.
    p[0] = std::uint8_t(u);
    p[1] = std::uint8_t(u >> 8);
    p[2] = std::uint8_t(u >> 16);
    p[3] = std::uint8_t(u >> 24);
}

struct SDdsMipLevel
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::uint8_t> m_aPixels;   // RGBA, first row first
};

// The box shrinks to the source at the end of a non-square chain, where a level is one pixel wide
// or high, so no read leaves the source.
void DownsampleDdsMip(const SDdsMipLevel& src, SDdsMipLevel& dst, int nUsage)
{
    // Halving rounds down but stops at 1, so 5 by 2 becomes 2 by 1 and then 1 by 1.
    dst.m_nWidth = std::max(src.m_nWidth / 2, 1);
    dst.m_nHeight = std::max(src.m_nHeight / 2, 1);
    dst.m_aPixels.assign(std::size_t(dst.m_nWidth) * std::size_t(dst.m_nHeight) * 4, 0);
    const int w = dst.m_nWidth;
    // Used for opacity maps only. The exponent falls from nearly 1 on small levels to 0.75 at a
    // width of 2048 and more; a level 1024 wide has coverage 0.5 and exponent 0.9375. An exponent
    // below 1 raises alpha, so large levels are lifted the most.
    const float fCoverage = std::clamp(float(w) / 2048.0f, 0.0f, 1.0f);
    const float fExponent = 1.0f - fCoverage * fCoverage / 4.0f;
    const int nRows = dst.m_nHeight;
#pragma omp parallel for schedule(static) if (std::int64_t(nRows) * w >= 65536)
    // Each thread writes only its own output rows and merely reads the source, so no locking is
    // needed.
    for (int y = 0; y < nRows; ++y)
    {
        const int y0 = std::min(2 * y, src.m_nHeight - 1);
        const int y1 = std::min(2 * y + 1, src.m_nHeight - 1);
        for (int x = 0; x < w; ++x)
        {
            const int x0 = std::min(2 * x, src.m_nWidth - 1);
            const int x1 = std::min(2 * x + 1, src.m_nWidth - 1);
            const std::uint8_t* ap[4] = {
                &src.m_aPixels[(std::size_t(y0) * src.m_nWidth + x0) * 4],
                &src.m_aPixels[(std::size_t(y0) * src.m_nWidth + x1) * 4],
                &src.m_aPixels[(std::size_t(y1) * src.m_nWidth + x0) * 4],
                &src.m_aPixels[(std::size_t(y1) * src.m_nWidth + x1) * 4]};
            float af[4] = {};
            float fMaxAlpha = 0.0f;
            for (const std::uint8_t* p : ap)
            {
                for (int c = 0; c < 4; ++c)
                    af[c] += float(p[c]) / 255.0f * 0.25f;
                fMaxAlpha = std::max(fMaxAlpha, float(p[3]) / 255.0f);
            }
            if (nUsage == TextureUsageRgbIsNormal)
            {
                // Averaging shortens a normal, so it is centred on zero, brought back to unit
                // length and packed into [0, 1] again. The division cancels the half scale of the
                // packed values. A zero vector is left alone, as dividing by its length would give
                // NaN.
                float n[3] = {af[0] - 0.5f, af[1] - 0.5f, af[2] - 0.5f};
                const float fLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (int c = 0; c < 3; ++c)
                    af[c] = 0.5f * (fLength != 0.0f ? n[c] / fLength : n[c]) + 0.5f;
            }
            else if (nUsage == TextureUsageAlphaIsOpacity)
            {
                // Takes the midpoint of the average and the largest alpha, so thin opaque detail
                // fades more slowly down the chain. One opaque pixel among four clear ones' places
                // averages 0.25 and has maximum 1, giving 0.625; on a level 1024 wide the exponent
                // makes that about 0.644, byte 164.
                af[3] = std::pow(0.5f * (fMaxAlpha - af[3]) + af[3], fExponent);
            }
            std::uint8_t* pOut = &dst.m_aPixels[(std::size_t(y) * w + x) * 4];
            for (int c = 0; c < 4; ++c)
                pOut[c] = std::uint8_t(std::clamp(int(std::trunc(255.0f * af[c])), 0, 255));
        }
    }
}

// Blocks are independent and compressed one by one, exactly as libsquish's whole-image call does,
// so the threads are ours: small levels stay on one thread instead of paying for a parallel region.
void CompressDdsLevel(const SDdsMipLevel& level, int nFlags, std::vector<std::uint8_t>& aBlocks)
{
    const int w = level.m_nWidth;
    const int h = level.m_nHeight;
    aBlocks.assign(std::size_t(squish::GetStorageRequirements(w, h, nFlags)), 0);
    // Rounded up, so a partly covered block at the edge is kept: a width of 5 needs 2 blocks.
    const int nBlocksX = (w + 3) / 4;
    const int nBlockRows = (h + 3) / 4;
    // Must agree with the size GetStorageRequirements counts per block, because the output offsets
    // below are built from it.
    const std::size_t uBlockBytes = (nFlags & squish::kDxt1) ? 8 : 16;
#pragma omp parallel for schedule(static) if (std::int64_t(w) * h >= 65536)
    for (int by = 0; by < nBlockRows; ++by)
    {
        for (int bx = 0; bx < nBlocksX; ++bx)
        {
            // Pixels beyond the level's edge stay zero with their mask bit clear, and the
            // compressor then ignores them. A 1 by 1 level has only bit 0 set.
            std::uint8_t aRgba[16 * 4] = {};
            int nMask = 0;
            for (int py = 0; py < 4; ++py)
                for (int px = 0; px < 4; ++px)
                {
                    const int x = 4 * bx + px;
                    const int y = 4 * by + py;
                    if (x >= w || y >= h)
                        continue;
                    std::memcpy(&aRgba[4 * (4 * py + px)], &level.m_aPixels[(std::size_t(y) * w + x) * 4], 4);
                    // Bits run row by row through the block: px 1, py 2 sets bit 9.
                    nMask |= 1 << (4 * py + px);
                }
            squish::CompressMasked(aRgba, nMask, &aBlocks[(std::size_t(by) * nBlocksX + bx) * uBlockBytes], nFlags);
        }
    }
}

const char* TextureFileFormatName(FREE_IMAGE_FORMAT eFormat)
{
    // The library returns null for a format it does not know, and building a std::string from null
    // is undefined.
    const char* pName = FreeImage_GetFormatFromFIF(eFormat);
    return pName != nullptr ? pName : "";
}

bool WriteTextureExportSettings(const std::string& strTexturePath)
{
    // The suffix is added to the full name: "a.tif" gets "a.tif.exportsettings".
    return ZelWriteFileReplacing(strTexturePath + ".exportsettings", c_pTextureExportSettingsText);
}
} // namespace

bool WriteDdsFile(FIBITMAP* pBitmap, const std::string& strPath, int nUsage, STextureExportRecord& record)
{
    if (pBitmap == nullptr)
        return false;
    const int nWidth = int(FreeImage_GetWidth(pBitmap));
    const int nHeight = int(FreeImage_GetHeight(pBitmap));
    // Decided by the pixel format, not the alpha values, so a fully opaque 32-bit bitmap still
    // becomes DXT5. It has to be read from the caller's bitmap, since the copy below has 32 bits
    // in every case.
    const bool bAlpha = FreeImage_GetImageType(pBitmap) == FIT_BITMAP && FreeImage_GetBPP(pBitmap) == 32;
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    // Always a copy: the caller's bitmap stays in the library's pixel order.
    FIBITMAP* pCopy = FreeImage_ConvertTo32Bits(pBitmap);
    if (pCopy == nullptr)
        return false;
    SDdsMipLevel level;
    level.m_nWidth = nWidth;
    level.m_nHeight = nHeight;
    level.m_aPixels.resize(std::size_t(nWidth) * std::size_t(nHeight) * 4);
#pragma omp parallel for schedule(static) if (std::int64_t(nHeight) * nWidth >= 65536)
    for (int y = 0; y < nHeight; ++y)
    {
        const std::uint8_t* pIn = FreeImage_GetScanLine(pCopy, y);
        std::uint8_t* pOut = &level.m_aPixels[std::size_t(y) * nWidth * 4];
        for (int x = 0; x < nWidth; ++x)
        {
            pOut[4 * x + 0] = pIn[4 * x + FI_RGBA_RED];
            pOut[4 * x + 1] = pIn[4 * x + FI_RGBA_GREEN];
            pOut[4 * x + 2] = pIn[4 * x + FI_RGBA_BLUE];
            pOut[4 * x + 3] = pIn[4 * x + FI_RGBA_ALPHA];
        }
    }
    // From here the level owns the pixels, and no later return has to free the copy.
    FreeImage_Unload(pCopy);

    const int nFlags = bAlpha ? squish::kDxt5 : squish::kDxt1;
    std::vector<std::vector<std::uint8_t>> aLevels;
    // Compressing before the size test keeps the 1 by 1 level in the chain: 8 by 2 gives 8x2, 4x1,
    // 2x1 and 1x1, four levels.
    for (;;)
    {
        aLevels.emplace_back();
        CompressDdsLevel(level, nFlags, aLevels.back());
        if (level.m_nWidth == 1 && level.m_nHeight == 1)
            break;
        SDdsMipLevel next;
        DownsampleDdsMip(level, next, nUsage);
        level = std::move(next);
    }

    // Four bytes of magic and a 124-byte header. Offsets count from the start of the file, and
    // words not set below stay zero.
    std::uint8_t aHeader[128] = {};
    std::memcpy(aHeader, "DDS ", 4);
    PutDdsWord(aHeader + 4, 124);
    PutDdsWord(aHeader + 8, 0x000A1007u);
    PutDdsWord(aHeader + 12, std::uint32_t(nHeight));
    PutDdsWord(aHeader + 16, std::uint32_t(nWidth));
    // The byte size of the top level alone, while the word at 28 counts all levels, the top one
    // included. A 256 by 256 DXT1 texture has 64 * 64 * 8 = 32768 bytes here and 9 levels.
    PutDdsWord(aHeader + 20, std::uint32_t(aLevels.front().size()));
    PutDdsWord(aHeader + 28, std::uint32_t(aLevels.size()));
    PutDdsWord(aHeader + 76, 32);
    PutDdsWord(aHeader + 80, 4);
    std::memcpy(aHeader + 84, bAlpha ? "DXT5" : "DXT1", 4);
    PutDdsWord(aHeader + 108, 0x00401008u);

    std::string strBytes(reinterpret_cast<const char*>(aHeader), sizeof(aHeader));
    // Levels follow one another from the largest down with no padding; a reader finds each one
    // from the sizes alone.
    for (const std::vector<std::uint8_t>& aBlocks : aLevels)
        strBytes.append(reinterpret_cast<const char*>(aBlocks.data()), aBlocks.size());
    if (!ZelWriteFileReplacing(strPath, strBytes))
        return false;
    record.m_strFile = strPath;
    record.m_strFormat = bAlpha ? "DDS (DXT5)" : "DDS (DXT1)";
    record.m_nWidth = nWidth;
    record.m_nHeight = nHeight;
    return true;
}

bool WriteTextureFile(FIBITMAP* pBitmap, const std::string& strRequestedPath, int nUsage, STextureExportRecord& record)
{
    if (pBitmap == nullptr)
        return false;
    std::string strPath = strRequestedPath;
    // Only a lower-case "gnf" is replaced: "wall.gnf" is written, and recorded, as "wall.dds".
    // Without the npos test a name with no dot would wrap uDot + 1 to 0 and be compared whole.
    const std::size_t uDot = strPath.rfind('.');
    if (uDot != std::string::npos && strPath.compare(uDot + 1, std::string::npos, "gnf") == 0)
        strPath = strPath.substr(0, uDot) + ".dds";

    // Looked up after the renaming, so a former "gnf" path takes the DDS branch. That branch must
    // come before the checks below, because the library reads DDS but has no writer for it.
    const FREE_IMAGE_FORMAT eFormat = FREE_IMAGE_FORMAT(ImageFormatFromFileName(strPath));
    if (eFormat == FIF_DDS)
        return WriteDdsFile(pBitmap, strPath, nUsage, record);
    const FREE_IMAGE_TYPE eType = FreeImage_GetImageType(pBitmap);
    const unsigned uBpp = FreeImage_GetBPP(pBitmap);
    // Bit depth is checked for standard bitmaps only; other pixel types are settled by the export
    // type check.
    if (eFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(eFormat) || !FreeImage_FIFSupportsExportType(eFormat, eType)
        || (eType == FIT_BITMAP && !FreeImage_FIFSupportsExportBPP(eFormat, int(uBpp))))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Textures cannot be written as '%s'.\n", strPath.c_str());
        return false;
    }
    int nFlags = 0;
    switch (eFormat)
    {
    case FIF_BMP: nFlags = BMP_SAVE_RLE; break;
    case FIF_PNG: nFlags = PNG_Z_BEST_SPEED; break;
    case FIF_TARGA: nFlags = TARGA_SAVE_RLE; break;
    case FIF_TIFF:
        nFlags = TIFF_LZW;
        // Nothing reads the settings back, so a settings file that cannot be written is no failure.
        if (uBpp == 32 && eType == FIT_BITMAP && nUsage == TextureUsageAlphaIsOpacity)
            WriteTextureExportSettings(strPath);
        break;
    default: break;
    }
    // The library's own PNG bytes at its fastest level, encoded here with the rows filtered side by side.
    std::string strPng;
    // A refusal leaves strPng empty and sends the bitmap to the library's writer below.
    const bool bOwnPng = eFormat == FIF_PNG && nFlags == PNG_Z_BEST_SPEED && EncodePngTexture(pBitmap, strPng);
    // Just one of the two writers runs. If writing the encoded PNG fails, the library is not tried
    // as a second chance.
    if (bOwnPng ? !ZelWriteFileReplacing(strPath, strPng) : !SaveImageBitmapReplacing(pBitmap, eFormat, strPath, nFlags))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Could not write the texture '%s'.\n", strPath.c_str());
        return false;
    }
    record.m_strFile = strPath;
    // The suffix follows the depth of the bitmap passed in: 24 bits as PNG is listed as "PNG
    // (RGB)".
    record.m_strFormat = std::string(TextureFileFormatName(eFormat))
                         + (uBpp == 8 ? " (Grayscale)" : uBpp == 32 ? " (RGBA)" : " (RGB)");
    record.m_nWidth = int(FreeImage_GetWidth(pBitmap));
    record.m_nHeight = int(FreeImage_GetHeight(pBitmap));
    return true;
}
