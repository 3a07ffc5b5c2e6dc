#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <FreeImage.h>

#include <cstdio>

// The SHA-1 (hex) of a picture file's decoded pixels as the image library reads them: a line
// "width height bits-per-pixel", then every row from the bottom, without padding. Empty when the
// file cannot be read. Stands for a map whose compressed bytes may change but whose pixels may not.
inline QByteArray ImagePixelsSha1(const QString& strPath)
{
    const QByteArray path = QFile::encodeName(strPath);
    FIBITMAP* pBitmap = FreeImage_Load(FreeImage_GetFileType(path.constData()), path.constData(), 0);
    if (pBitmap == nullptr)
        return QByteArray();
    const unsigned uWidth = FreeImage_GetWidth(pBitmap);
    const unsigned uHeight = FreeImage_GetHeight(pBitmap);
    const unsigned uBpp = FreeImage_GetBPP(pBitmap);
    char acHeader[64];
    std::snprintf(acHeader, sizeof(acHeader), "%u %u %u\n", uWidth, uHeight, uBpp);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(acHeader));
    for (unsigned y = 0; y < uHeight; ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(FreeImage_GetScanLine(pBitmap, int(y))),
                                    qsizetype(std::size_t(uWidth) * uBpp / 8)));
    FreeImage_Unload(pBitmap);
    return hash.result().toHex();
}
