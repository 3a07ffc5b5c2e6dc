/*
 * Turns one file into a filled record: the suffix picks a mesh, a model document or a picture, and
 * what fails a check stays unset. A document with a regular side image takes its picture from
 * there and is not opened; otherwise its embedded thumbnail and tree information are read. JPEG
 * data has its declared size checked before it is decoded, and each picture passes through
 * NormaliseImage last. LoadIcon runs on several threads at once, each call on its own record, with
 * FBX loading serialised by a mutex.
 */
#include "assets/library/CIconLoader.h"

#include "assets/SMeshLod.h"
#include "framework/ImageFileLoading.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelQuietMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// A picture this large is never a thumbnail; the decoder would allocate it whole before reading it.
constexpr std::uint64_t knMaxJpegPixels = 8192ull * 8192ull;
// Only this much of a file is searched for a frame header; a JPEG with none in these bytes gets no
// picture.
constexpr qint64 knJpegHeaderBytes = 1 << 16;

enum class EFileKind
{
    Mesh,
    Document,
    Image
};

// Goes by the name alone, in any letter case: Oak.AVP is a document, and an unknown or absent
// suffix means a picture.
EFileKind KindOf(const QString& strPath)
{
    const QString strSuffix = QFileInfo(strPath).suffix().toLower();
    if (strSuffix == QLatin1String("avm") || strSuffix == QLatin1String("obj") || strSuffix == QLatin1String("fbx") ||
        strSuffix == QLatin1String("xml"))
        return EFileKind::Mesh;
    if (strSuffix == QLatin1String("avp") || strSuffix == QLatin1String("avl"))
        return EFileKind::Document;
    return EFileKind::Image;
}

// Whether the frame size that a JPEG stream's first frame header declares stays within the bound;
// false when no frame header lies in the bytes given.
bool JpegDeclaresSmallPicture(const std::uint8_t* pBytes, std::size_t nLength)
{
    if (nLength < 4 || pBytes[0] != 0xFF || pBytes[1] != 0xD8)
        return false;
    std::size_t nAt = 2;
    while (nAt + 4 <= nLength)
    {
        if (pBytes[nAt] != 0xFF)
            return false;
        const std::uint8_t nMarker = pBytes[nAt + 1];
        if (nMarker == 0xFF)
        {
            ++nAt; // fill byte
            continue;
        }
        // These markers have no length field, so only their own two bytes are skipped.
        if (nMarker == 0x01 || (nMarker >= 0xD0 && nMarker <= 0xD8))
        {
            nAt += 2;
            continue;
        }
        const std::size_t nSegment = (std::size_t(pBytes[nAt + 2]) << 8) | pBytes[nAt + 3];
        // C4, C8 and CC lie within the range of frame markers but do not start a frame.
        const bool bFrame = nMarker >= 0xC0 && nMarker <= 0xCF && nMarker != 0xC4 && nMarker != 0xC8 && nMarker != 0xCC;
        if (bFrame)
        {
            if (nAt + 9 > nLength)
                return false;
            // Counted from the marker: two marker bytes, two of length, one of precision, then
            // height and width, high byte first. Bytes 04 38 give 1080.
            const std::uint64_t nHeight = (std::uint64_t(pBytes[nAt + 5]) << 8) | pBytes[nAt + 6];
            const std::uint64_t nWidth = (std::uint64_t(pBytes[nAt + 7]) << 8) | pBytes[nAt + 8];
            // The area counts, not the sides: 10000 x 6000 is 60,000,000 and passes the bound of
            // 67,108,864.
            return nWidth * nHeight <= knMaxJpegPixels;
        }
        // The length includes its own two bytes, so less than 2 is malformed. A length of 16 moves
        // on 18 bytes, past the marker as well.
        if (nSegment < 2)
            return false;
        nAt += 2 + nSegment;
    }
    return false;
}

bool JpegFileDeclaresSmallPicture(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(knJpegHeaderBytes);
    if (header.size() < 2 || std::uint8_t(header[0]) != 0xFF || std::uint8_t(header[1]) != 0xD8)
        return true; // not a JPEG: the image loader judges it
    return JpegDeclaresSmallPicture(reinterpret_cast<const std::uint8_t*>(header.constData()),
                                    std::size_t(header.size()));
}

FIBITMAP* LoadPictureFile(const QString& strPath)
{
    if (!JpegFileDeclaresSmallPicture(strPath))
        return nullptr;
    // Checks the header against the file's size before decoding.
    return LoadImageBitmap(strPath.toUtf8().toStdString());
}

// A regular file only: a link or folder of that name is no side image.
bool IsRegularFile(const QString& strPath)
{
    const QFileInfo info(strPath);
    return info.exists() && info.isFile() && !info.isSymLink();
}

} // namespace

void SIconRecord::Release()
{
    // Clearing the pointers makes a second call do nothing, but other copies of the record keep
    // the old addresses and must not release them again.
    if (m_pImage != nullptr)
        FreeImage_Unload(m_pImage);
    m_pImage = nullptr;
    delete m_pMesh;
    m_pMesh = nullptr;
}

void CIconLoader::LoadIcon(SIconRecord& record)
{
    // The user browses folders of other people's files: what cannot be read stays an empty record.
    const ZelQuietMessages quiet;
    switch (KindOf(record.m_strPath))
    {
    case EFileKind::Mesh:
        LoadMesh(record, QFileInfo(record.m_strPath).suffix().toLower() == QLatin1String("fbx"));
        return;
    case EFileKind::Document:
    {
        const QFileInfo info(record.m_strPath);
        // For Oak.v2.avp this is Thumb_Oak.v2.jpg in the same folder, as only the last suffix is
        // dropped.
        const QString strSide = info.absolutePath() + QStringLiteral("/Thumb_") + info.completeBaseName() +
                                QStringLiteral(".jpg");
        if (IsRegularFile(strSide))
            record.m_pImage = NormaliseImage(LoadPictureFile(strSide));
        else
            LoadDocument(record);
        return;
    }
    case EFileKind::Image:
        if (IsRegularFile(record.m_strPath))
            record.m_pImage = NormaliseImage(LoadPictureFile(record.m_strPath));
        return;
    }
}

void CIconLoader::LoadMesh(SIconRecord& record, bool bFbx)
{
    const QFileInfo info(record.m_strPath);
    if (!info.isFile() || info.size() > knMaxMeshBytes)
        return;
    auto* pMesh = new CAssets::SMeshLod;
    pMesh->Filename = record.m_strPath.toUtf8().toStdString();
    bool bLoaded = false;
    if (bFbx)
    {
        QMutexLocker lock(&m_cFbxMutex);
        bLoaded = pMesh->LoadFile();
    }
    else
    {
        bLoaded = pMesh->LoadFile();
    }
    // The record takes ownership only of a mesh that loaded, so a null m_pMesh is the sign of
    // failure.
    if (bLoaded)
        record.m_pMesh = pMesh;
    else
        delete pMesh;
}

void CIconLoader::LoadDocument(SIconRecord& record)
{
    const QFileInfo info(record.m_strPath);
    if (!info.isFile() || info.size() > knMaxDocumentBytes)
        return;
    ZelMasterXMLInterface xml;
    if (!xml.Load(record.m_strPath.toUtf8().constData(), std::size_t(knMaxDocumentText)))
        return;

    // The picture's bytes are in the file, and JPEG data hardly compresses: a size beyond the file's
    // is damage and must not size an allocation.
    const int nThumbnail = xml.GetChildInt("ThumbnailSize", 0);
    if (nThumbnail > 0 && nThumbnail <= knMaxThumbnailBytes && qint64(nThumbnail) <= info.size())
    {
        std::vector<std::uint8_t> aBytes(static_cast<std::size_t>(nThumbnail));
        if (xml.GetChildBinary("Thumbnail", aBytes.data(), aBytes.size()) &&
            JpegDeclaresSmallPicture(aBytes.data(), aBytes.size()))
        {
            // The memory stream reads aBytes in place, so the buffer must outlive it; the decoded
            // bitmap does not depend on either.
            FIMEMORY* pMemory = FreeImage_OpenMemory(aBytes.data(), DWORD(aBytes.size()));
            if (pMemory != nullptr)
            {
                FIBITMAP* pBitmap = FreeImage_LoadFromMemory(FIF_JPEG, pMemory, JPEG_ACCURATE | JPEG_EXIFROTATE);
                FreeImage_CloseMemory(pMemory);
                record.m_pImage = NormaliseImage(pBitmap);
            }
        }
    }

    if (xml.EnterChild("TreeInfo"))
    {
        if (xml.EnterFirstChild())
        {
            do
            {
                // In a do-while loop, continue jumps to the condition, so other elements are
                // passed over and the walk still advances.
                if (xml.GetName() != "Item")
                    continue;
                const std::string strKey = xml.GetAttributeString("Key", "");
                const std::string strValue = xml.GetAttributeString("Value", "");
                // An item without a key or value is dropped, and a repeated key keeps its last
                // value.
                if (!strKey.empty() && !strValue.empty())
                    record.m_mapTreeInfo[strKey] = strValue;
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
}

FIBITMAP* CIconLoader::NormaliseImage(FIBITMAP* pBitmap)
{
    if (pBitmap == nullptr)
        return nullptr;
    if (FreeImage_GetImageType(pBitmap) != FIT_BITMAP)
    {
        FreeImage_Unload(pBitmap);
        return nullptr;
    }
    const unsigned nWidth = FreeImage_GetWidth(pBitmap);
    const unsigned nHeight = FreeImage_GetHeight(pBitmap);
    if (nWidth != unsigned(knPictureSide) || nHeight != unsigned(knPictureSide))
    {
        // In whole numbers: a float scale can leave the longer side at 511 (94 * (512 / 94)). A sliver of
        // a picture keeps one row or column rather than vanishing.
        const std::uint64_t uLonger = std::max(nWidth, nHeight);
        // 94 x 47 becomes 512 x 256. For 2000 x 2 the height comes to 1024 / 2000 = 0 and is
        // raised to 1.
        const int nNewWidth = std::max(1, int(std::uint64_t(nWidth) * std::uint64_t(knPictureSide) / uLonger));
        const int nNewHeight = std::max(1, int(std::uint64_t(nHeight) * std::uint64_t(knPictureSide) / uLonger));
        FIBITMAP* pScaled = FreeImage_Rescale(pBitmap, nNewWidth, nNewHeight, FILTER_CATMULLROM);
        // The source is freed before the result is checked, so a failed rescale leaks nothing.
        FreeImage_Unload(pBitmap);
        pBitmap = pScaled;
        if (pBitmap == nullptr)
            return nullptr;
    }
    if (FreeImage_GetBPP(pBitmap) != 32)
    {
        FIBITMAP* pConverted = FreeImage_ConvertTo32Bits(pBitmap);
        FreeImage_Unload(pBitmap);
        pBitmap = pConverted;
        if (pBitmap == nullptr)
            return nullptr;
    }
    // FreeImage stores the bottom row first; the flip puts the top row first, as the record
    // promises.
    FreeImage_FlipVertical(pBitmap);
    return pBitmap;
}
