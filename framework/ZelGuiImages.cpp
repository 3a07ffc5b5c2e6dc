/*
 * Rescales raw pixel blocks and re-encodes image files, using QImage for the smooth scaling in
 * both. The two functions share no state and report failure by an empty result, null or an empty
 * byte array, without a message. ResamplePixelsSmooth copies texels into Qt images and back, while
 * EncodeImageCopy works from a file to bytes in memory.
 */
#include "framework/ZelGuiImages.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <new>

uint8_t* ResamplePixelsSmooth(int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth,
                              int nNewHeight)
{
    if (pPixels == nullptr || nWidth <= 0 || nHeight <= 0 || nNewWidth <= 0 || nNewHeight <= 0 || nChannels < 3)
        return nullptr;
    QImage colour(nWidth, nHeight, QImage::Format_ARGB32);
    QImage grey;
    if (nChannels >= 4)
        grey = QImage(nWidth, nHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < nHeight; ++y)
    {
        // Rows are reached through scanLine because QImage pads them to 4 bytes: a grey row 5
        // texels wide occupies 8 bytes, while the caller's block has no padding.
        QRgb* pColourRow = reinterpret_cast<QRgb*>(colour.scanLine(y));
        uchar* pGreyRow = nChannels >= 4 ? grey.scanLine(y) : nullptr;
        const uint8_t* pTexel = pPixels + size_t(y) * size_t(nWidth) * size_t(nChannels);
        for (int x = 0; x < nWidth; ++x, pTexel += nChannels)
        {
            // Full opacity keeps the fourth byte from weighting the colour during scaling. The
            // channel order does not matter, since the bytes are read back from the same places.
            pColourRow[x] = qRgba(pTexel[0], pTexel[1], pTexel[2], 255);
            if (pGreyRow != nullptr)
                pGreyRow[x] = pTexel[3];
        }
    }
    const QImage scaledColour = colour.scaled(nNewWidth, nNewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage scaledGrey = nChannels >= 4
                                  ? grey.scaled(nNewWidth, nNewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  : QImage();
    const size_t nBytes = size_t(nNewWidth) * size_t(nNewHeight) * size_t(nChannels);
    // The trailing parentheses zero the block, which gives bytes beyond the fourth their value, as
    // the loop below never writes them.
    uint8_t* pResult = new (std::nothrow) uint8_t[nBytes]();
    if (pResult == nullptr)
        return nullptr;
    for (int y = 0; y < nNewHeight; ++y)
    {
        const QRgb* pColourRow = reinterpret_cast<const QRgb*>(scaledColour.constScanLine(y));
        const uchar* pGreyRow = nChannels >= 4 ? scaledGrey.constScanLine(y) : nullptr;
        uint8_t* pTexel = pResult + size_t(y) * size_t(nNewWidth) * size_t(nChannels);
        for (int x = 0; x < nNewWidth; ++x, pTexel += nChannels)
        {
            pTexel[0] = uint8_t(qRed(pColourRow[x]));
            pTexel[1] = uint8_t(qGreen(pColourRow[x]));
            pTexel[2] = uint8_t(qBlue(pColourRow[x]));
            if (pGreyRow != nullptr)
                pTexel[3] = pGreyRow[x];
        }
    }
    return pResult;
}

QByteArray EncodeImageCopy(const QString& strSource, bool bResize, std::int64_t nMaxSide, const QString& strType)
{
    QImageReader reader(strSource);
    // The content decides the format, so a file with a misleading extension can still be read.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return QByteArray();
    const std::int64_t nWidth = image.width();
    const std::int64_t nHeight = image.height();
    // Images are only ever shrunk; one already within the limit keeps its size.
    if (bResize && nMaxSide > 0 && (nWidth > nMaxSide || nHeight > nMaxSide))
    {
        // The longer side becomes nMaxSide and the other follows in 64-bit integer arithmetic:
        // 4000 x 1000 with a limit of 1000 gives 1000 x 250. For 10000 x 1 and a limit of 100 the
        // height divides to 0, which the next statement raises to 1.
        const std::int64_t nNewWidth = nWidth > nHeight ? nMaxSide : nMaxSide * nWidth / nHeight;
        const std::int64_t nNewHeight = nWidth > nHeight ? nMaxSide * nHeight / nWidth : nMaxSide;
        image = image.scaled(int(std::max<std::int64_t>(nNewWidth, 1)), int(std::max<std::int64_t>(nNewHeight, 1)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, strType.toLatin1());
    if (strType.isEmpty() || !writer.write(image))
        return QByteArray();
    return bytes;
}
