#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ZelImageDef;

// A decoded picture in one block of 8-bit channels. After Load every texel is 4 bytes in the order
// blue, green, red, alpha, and the rows run from the bottom of the picture to its top, the order
// FreeImage keeps and OpenGL expects.
class ZelImage
{
public:
    ZelImage();
    ZelImage(const ZelImage&) = delete;
    ZelImage& operator=(const ZelImage&) = delete;
    virtual ~ZelImage(); // defined where ZelImageDef is complete

    int GetWidth() const;
    int GetHeight() const;
    // Bytes per texel.
    int GetChannels() const;
    // Null when the image is empty.
    uint8_t* GetPixels();
    const uint8_t* GetPixels() const;

    // Any format FreeImage reads; false (and an empty image) when the file cannot be read.
    bool Load(const std::string& strPath);
    // Replaces the block by one of nWidth x nHeight x nChannels bytes of undefined content. Sizes
    // of 0 or less, or a block that cannot be had, leave the image empty and give false.
    bool Allocate(int nWidth, int nHeight, int nChannels);
    // Resamples through the application (ZelSysApp::ResampleImage); false, image unchanged, when
    // there are no pixels, the size is not positive or the application gives no block.
    bool Resize(int nWidth, int nHeight);

private:
    std::unique_ptr<ZelImageDef> m_pDef;
};

// The filter of the image file dialogs.
std::string GetImageFileFilter();

