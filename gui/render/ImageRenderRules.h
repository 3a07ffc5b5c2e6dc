#pragma once

#include <QString>

// The rules of the image renders that need no window: output sizes, file names and EXR channels.
namespace ImageRenderRules
{
constexpr int knMaxSide = 4096;

// Scales a size down to at most 4096 on its longer side, keeping its shape (truncating).
void ClampToMaxSide(int& nWidth, int& nHeight);
// The smallest power of two at least n (n itself when it is one).
int NextPowerOfTwo(int n);
// "Keep aspect ratio" from a typed width (bFromWidth) or height in a viewport of vw x vh pixels;
// the other side follows and a side above 4096 is pinned there.
void FitToViewport(bool bFromWidth, double dValue, int nViewportWidth, int nViewportHeight, int& nWidth, int& nHeight);
// The framebuffer height that holds the safe frame (vw1 x vh1) at the full output width; nHeight
// when the output is already at least as tall.
int SafeFrameHeight(int nWidth, int nHeight, int nSafeWidth, int nSafeHeight);

// Digits of the frame numbers of a sequence: at least 4, more for 10,000 frames and above.
int FrameDigits(int nFrames);
// "_0042" for frame 42 of a sequence with nDigits digits.
QString FrameText(int nFrame, int nDigits);
// A path without extension gets ".png".
QString WithImageExtension(const QString& strPath);
// The path up to its last "." (all of it without one).
QString PathBase(const QString& strPath);
// The file of one image row: the path's base, "_" and the suffix (none added when the suffix starts
// with "_"), the frame text of a sequence (nFrame < 0: none), "." and the extension in lower case.
QString ImageFileName(const QString& strPath, const QString& strSuffix, int nFrame, int nDigits);
// The multi-layer EXR file of one frame.
QString ExrFileName(const QString& strPath, int nFrame, int nDigits);
// "R" for an empty suffix, "Normal.R" for "Normal".
QString ExrChannelName(const QString& strSuffix, char chChannel);
// The image name offered first: the document's file name without folder and extension, ".png".
QString DefaultImageName(const QString& strDocumentPath);
} // namespace ImageRenderRules
