/*
 * Reads a DDS file whole into memory, has SDDSLayout find its levels, and hands each level to
 * OpenGL as a mipmap level of one new texture. LoadDDSTexture only does the file reading and
 * passes the bytes to UploadDDS, which also works alone on bytes already in memory. Both set the
 * sizes to 0 first and fill them in only after the last level is accepted, so a failed call
 * returns 0 with zero sizes.
 */
#include "framework/DDSTexture.h"

#include "framework/SDDSLayout.h"
#include "framework/ZelTexture.h"

#include "framework/ZelPixelStoreScope.h"
#include "framework/ZelTextureWrites.h"

#include <GL/glew.h>

#include <cstdio>
#include <new>
#include <vector>

#ifdef _WIN32
#include <QString>
#endif

namespace
{

// Meant for compressed layouts only, since any format other than DXT1 and DXT3 is taken as DXT5.
// DXT1 uses the RGBA variant, which keeps its one-bit alpha.
GLenum CompressedFormat(SDDSLayout::EFormat eFormat)
{
    switch (eFormat)
    {
    case SDDSLayout::eDXT1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case SDDSLayout::eDXT3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

GLenum PlainFormat(SDDSLayout::EFormat eFormat)
{
    switch (eFormat)
    {
    case SDDSLayout::eLuminance: return GL_LUMINANCE;
    case SDDSLayout::eLuminanceAlpha: return GL_LUMINANCE_ALPHA;
    case SDDSLayout::eBGRA: return GL_BGRA;
    default: return GL_BGR;
    }
}

} // namespace

uint32_t UploadDDS(uint8_t* pBytes, size_t nSize, int nMinFilter, int nMagFilter, int& nWidth, int& nHeight,
                   bool bFlip)
{
    nWidth = 0;
    nHeight = 0;
    // Tested before any texture is created, so these early returns have nothing to release.
    if (!ZelTexture::CanUseOpenGL() || !GLEW_ARB_texture_compression || glCompressedTexImage2D == nullptr)
        return 0;
    SDDSLayout layout;
    if (!layout.Parse(pBytes, nSize))
        return 0;

    // Errors left by earlier drawing must not be taken for a rejected level.
    while (glGetError() != GL_NO_ERROR)
    {
    }

    GLuint nName = 0;
    glGenTextures(1, &nName);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, nName);
    const ZelPixelStoreScope pixelStore;
    glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(layout.m_nWidth));
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows are read without padding. With OpenGL's default alignment of 4, a BGR row 5 texels
    // wide, 15 bytes, would be read as 16 and each later row would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The caller's filters apply only when the layout reports mipmaps; otherwise both become
    // GL_LINEAR, which samples level 0 alone.
    if (layout.m_nMipmapCount > 0)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nMinFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nMagFilter);
    }
    else
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

    for (size_t i = 0; i < layout.m_aLevels.size(); ++i)
    {
        const SDDSLayout::SLevel& level = layout.m_aLevels[i];
        // The flip rewrites the bytes that the upload below reads, so it has to come first.
        if (bFlip)
            layout.FlipLevel(pBytes, i);
        const uint8_t* pLevel = pBytes + level.m_nOffset;
        if (layout.IsCompressed())
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), CompressedFormat(layout.m_eFormat), GLsizei(level.m_nWidth),
                                   GLsizei(level.m_nHeight), 0, GLsizei(level.m_nSize), pLevel);
        else
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(layout.m_nUnitBytes), GLsizei(level.m_nWidth),
                         GLsizei(level.m_nHeight), 0, PlainFormat(layout.m_eFormat), GL_UNSIGNED_BYTE, pLevel);
        // A level OpenGL refused (a format it lacks, a size beyond its limit) would leave an empty
        // texture that looks loaded; the caller falls back to decoding the file instead.
        if (glGetError() != GL_NO_ERROR)
        {
            // Deleting the name also drops the levels accepted before this one, so no partly
            // filled texture remains.
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &nName);
            return 0;
        }
    }

    ZelNoteTextureWrite(nName);
    nWidth = int(layout.m_nWidth);
    nHeight = int(layout.m_nHeight);
    return nName;
}

uint32_t LoadDDSTexture(const std::string& strPath, int nMinFilter, int nMagFilter, int& nWidth, int& nHeight,
                        bool bFlip)
{
    nWidth = 0;
    nHeight = 0;
    if (strPath.empty())
        return 0;
#ifdef _WIN32
    // The path is tried first in the narrow encoding of the C runtime, then as UTF-8 converted to
    // wide characters, so names in either form can be opened.
    std::FILE* pFile = std::fopen(strPath.c_str(), "rb");
    if (pFile == nullptr)
        pFile = _wfopen(QString::fromUtf8(strPath.c_str()).toStdWString().c_str(), L"rb");
#else
    std::FILE* pFile = std::fopen(strPath.c_str(), "rb"); // narrow names are UTF-8 here
#endif
    if (pFile == nullptr)
        return 0;

    std::vector<uint8_t> acBytes;
    bool bRead = false;
    if (std::fseek(pFile, 0, SEEK_END) == 0)
    {
#ifdef _WIN32
        const int64_t nSize = _ftelli64(pFile);
#else
        const int64_t nSize = int64_t(ftello(pFile));
#endif
        // A failed position query gives -1 and an empty file gives 0; both leave bRead false.
        if (nSize > 0 && uint64_t(nSize) <= uint64_t(SIZE_MAX) && std::fseek(pFile, 0, SEEK_SET) == 0)
        {
            // Running out of memory counts as an unreadable file, and catching it here lets the
            // fclose below still run.
            try
            {
                acBytes.resize(size_t(nSize));
                bRead = std::fread(acBytes.data(), 1, acBytes.size(), pFile) == acBytes.size();
            }
            catch (const std::bad_alloc&)
            {
                bRead = false;
            }
        }
    }
    std::fclose(pFile);
    if (!bRead)
        return 0;
    return UploadDDS(acBytes.data(), acBytes.size(), nMinFilter, nMagFilter, nWidth, nHeight, bFlip);
}
