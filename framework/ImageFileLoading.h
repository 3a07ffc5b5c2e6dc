#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// FreeImage's bitmap handle, declared as FreeImage declares it for C++.
struct FIBITMAP;

// Whether the picture that a file's header declares can be stored in a file of nFileLength bytes,
// judged from the file's first bytes (pHeader, nHeaderLength of them; 128 are enough) and the
// format FreeImage found (nFormat, a FREE_IMAGE_FORMAT). Decoders allocate the whole picture from
// the header before they read any pixel, so a small file that lies about its size must be refused
// first. Judged for the formats whose largest expansion is known: BMP and TGA, plain or run-length
// coded, PNG by deflate's 1032:1, DDS by its first level (DXT blocks or plain rows), and icons by
// their directory (the first picture inside the file); other formats pass. A header cut short fails.
bool ImageHeaderFitsFile(int nFormat, const uint8_t* pHeader, size_t nHeaderLength, uint64_t nFileLength);

// FreeImage's format for the extension of a file name (a FREE_IMAGE_FORMAT, FIF_UNKNOWN when none
// matches). FreeImage matches names with strtok, which keeps its place in a global: callers are
// let in one at a time, so that files can be named from several threads.
int ImageFormatFromFileName(const std::string& strPath);

// The width and height a PNG file's header declares, read from its first bytes without decoding;
// false for a file that is missing, is no PNG or ends before the sizes.
bool ReadPngDeclaredSize(const std::string& strPath, uint32_t& nWidth, uint32_t& nHeight);

// Reads an image file with FreeImage: the format from the content, else from the name; icons take
// their alpha from the mask, JPEG decodes accurately and turns by its EXIF orientation. Standard
// bitmaps come back at 32 bits per pixel, other pixel types as stored. pbTransparent (optional)
// receives whether FreeImage reports the stored picture as transparent. Null when the file is
// missing, of an unknown or unreadable format, declares more pixels than it can hold, or fails to
// decode. The caller frees the bitmap with FreeImage_Unload. With bKeepOpaqueRgb, a 24-bit picture
// that is not transparent stays at 24 bits, for a caller that reads it without the copy.
FIBITMAP* LoadImageBitmap(const std::string& strPath, bool* pbTransparent = nullptr, bool bKeepOpaqueRgb = false);

// One row of a bitmap (row 0 is the bottom one, as FreeImage keeps them) as 4 bytes per pixel in
// the order blue, green, red, alpha. 32-bit bitmaps copy their bytes; grey types fill blue, green
// and red alike; 16-bit channels scale by 1/65535, signed 16-bit by 1/32767, 32-bit integers by
// 2^-32 or 2^-31, floats stay as they are; alpha is 255 where the type has none. Each value v then
// becomes trunc(clamp(v * 255, 0, 255)). Types without a colour meaning (double, complex) and
// standard bitmaps of other depths give black with alpha 255. pRow holds width * 4 bytes.
void ConvertBitmapRowToBGRA(FIBITMAP* pBitmap, int nRow, uint8_t* pRow);

// Writes a bitmap as an image file of FreeImage's format nFormat with its save flags. The image is
// encoded in memory and written whole under a temporary name (ZelWriteFileReplacing), since
// FreeImage's own file writer ignores failed writes and would leave a damaged file. False, with a
// message naming the file and the reason, when it cannot be encoded or written.
bool SaveImageBitmapReplacing(FIBITMAP* pBitmap, int nFormat, const std::string& strPath, int nFlags);
