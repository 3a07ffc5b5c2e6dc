/*
 * Holds an image as one tightly packed block of 8-bit channels, filled from a file through
 * FreeImage or by the caller after Allocate. Load allocates four channels and converts row by row,
 * while Resize hands the block to the application object and takes over the block it returns. A
 * failed Load or Allocate leaves no pixels, but a failed Resize keeps the old image.
 */
#include "framework/ZelImage.h"

#include "framework/ImageFileLoading.h"
#include "framework/ZelSysApp.h"

#include <FreeImage.h>

#include <new>

// Width and height are nonzero only while a pixel block is held; the methods set them after the
// block is in place.
class ZelImageDef
{
public:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nChannels = 0;
    std::unique_ptr<uint8_t[]> m_pPixels;

    // The channel count is left alone, so it can be nonzero in an image without pixels.
    void Clear()
    {
        m_pPixels.reset();
        m_nWidth = 0;
        m_nHeight = 0;
    }
};

ZelImage::ZelImage()
    : m_pDef(std::make_unique<ZelImageDef>())
{
}

ZelImage::~ZelImage() = default;

int ZelImage::GetWidth() const
{
    return m_pDef->m_nWidth;
}

int ZelImage::GetHeight() const
{
    return m_pDef->m_nHeight;
}

int ZelImage::GetChannels() const
{
    return m_pDef->m_nChannels;
}

// The image keeps ownership. The pointer is null without an image and dangles after a successful
// Resize or any call to Allocate or Load.
uint8_t* ZelImage::GetPixels()
{
    return m_pDef->m_pPixels.get();
}

const uint8_t* ZelImage::GetPixels() const
{
    return m_pDef->m_pPixels.get();
}

// The old image is dropped before the arguments are checked. New pixels are uninitialised, so the
// caller must write them all.
bool ZelImage::Allocate(int nWidth, int nHeight, int nChannels)
{
    m_pDef->Clear();
    m_pDef->m_nChannels = nChannels;
    if (nWidth <= 0 || nHeight <= 0 || nChannels <= 0)
        return false;
    // Every factor fits in 31 bits, so the product of the three cannot overflow 64 bits.
    const uint64_t nBytes = uint64_t(nWidth) * uint64_t(nHeight) * uint64_t(nChannels);
    if (nBytes > uint64_t(PTRDIFF_MAX))
        return false;
    m_pDef->m_pPixels.reset(new (std::nothrow) uint8_t[size_t(nBytes)]);
    if (!m_pDef->m_pPixels)
        return false;
    m_pDef->m_nWidth = nWidth;
    m_pDef->m_nHeight = nHeight;
    return true;
}

bool ZelImage::Resize(int nWidth, int nHeight)
{
    if (!m_pDef->m_pPixels || nWidth <= 0 || nHeight <= 0)
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return false;
    uint8_t* pResized = pApp->ResampleImage(m_pDef->m_nWidth, m_pDef->m_nHeight, m_pDef->m_nChannels,
                                            m_pDef->m_pPixels.get(), nWidth, nHeight);
    if (pResized == nullptr)
        return false;
    // The returned block must come from new[], as the unique_ptr releases it with delete[]. The
    // old pixels, which were the input, are freed only here.
    m_pDef->m_pPixels.reset(pResized);
    m_pDef->m_nWidth = nWidth;
    m_pDef->m_nHeight = nHeight;
    return true;
}

bool ZelImage::Load(const std::string& strPath)
{
    m_pDef->Clear();
    m_pDef->m_nChannels = 4;

    bool bTransparent = false;
    FIBITMAP* pBitmap = LoadImageBitmap(strPath, &bTransparent);
    if (pBitmap == nullptr)
        return false;

    const int nWidth = int(FreeImage_GetWidth(pBitmap));
    const int nHeight = int(FreeImage_GetHeight(pBitmap));
    if (!Allocate(nWidth, nHeight, 4))
    {
        FreeImage_Unload(pBitmap);
        return false;
    }

    // Only a picture FreeImage calls transparent keeps its alpha; in the others it may be filler.
    const bool bKeepAlpha = FreeImage_GetImageType(pBitmap) != FIT_BITMAP || bTransparent;
    uint8_t* pPixels = m_pDef->m_pPixels.get();
    const size_t nRowBytes = size_t(nWidth) * 4;
#pragma omp parallel for schedule(static) if (nHeight >= 64)
    // Rows can be converted in parallel because each iteration writes only its own slice; images
    // under 64 rows stay on one thread.
    for (int y = 0; y < nHeight; ++y)
    {
        uint8_t* pRow = pPixels + size_t(y) * nRowBytes;
        ConvertBitmapRowToBGRA(pBitmap, y, pRow);
        if (!bKeepAlpha)
        {
            for (int x = 0; x < nWidth; ++x)
                pRow[4 * x + 3] = 255;
        }
    }
    FreeImage_Unload(pBitmap);
    return true;
}

// Entries are a label with patterns in parentheses, separated by two semicolons, the form Qt file
// dialogs take.
std::string GetImageFileFilter()
{
    return "Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;Direct Draw "
           "Surface (*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;JPEG (*.jpg "
           "*.jpeg);;PNG (*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;All (*.*);;";
}
