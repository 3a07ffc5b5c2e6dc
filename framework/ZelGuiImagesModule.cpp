// The entry points of the module that serves ZelGuiImages.h to the program without Qt's GUI library
// (ZelGuiImagesWithoutGui.cpp): built only into that module, beside ZelGuiImages.cpp.
#include "framework/ZelGuiImages.h"

extern "C" __attribute__((visibility("default"))) uint8_t* ArborvaneResamplePixelsSmooth(
    int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth, int nNewHeight)
{
    return ResamplePixelsSmooth(nWidth, nHeight, nChannels, pPixels, nNewWidth, nNewHeight);
}

extern "C" __attribute__((visibility("default"))) void ArborvaneEncodeImageCopy(const QString* pSource, bool bResize,
                                                                               std::int64_t nMaxSide,
                                                                               const QString* pType,
                                                                               QByteArray* pBytes)
{
    *pBytes = EncodeImageCopy(*pSource, bResize, nMaxSide, *pType);
}
