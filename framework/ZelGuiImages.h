#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Image work done by Qt's GUI library. The program for runs without a display links
// ZelGuiImagesWithoutGui.cpp in place of this header's .cpp: it loads the library (in a module beside
// the executable) only when one of these is called, so that no other run pays for loading it.

// Smooth rescaling of a block of nChannels bytes per texel (3 or more), ignoring the aspect ratio:
// the first three bytes scale as a colour, a fourth as a separate grey image, further bytes are
// zero. Returns a new[] block of nChannels x nNewWidth x nNewHeight bytes, or null for sizes or
// channel counts it cannot handle. What the application's ResampleImage does.
uint8_t* ResamplePixelsSmooth(int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth,
                              int nNewHeight);

// The image file re-encoded as the type strType names ("png", "jpg", ...), first scaled smoothly to
// at most nMaxSide on its longer side when bResize is set and nMaxSide is above 0. Empty when the
// file is no image or the type cannot be written.
QByteArray EncodeImageCopy(const QString& strSource, bool bResize, std::int64_t nMaxSide, const QString& strType);
