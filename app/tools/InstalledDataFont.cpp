/*
 * Draws the characters 32 to 126 of one font file into a single texture and saves it, with a table
 * of glyph rectangles, as a binary block. MakeFontBlock places the cells first, because the
 * texture's height follows from them, then paints, and then appends header, glyph records and
 * texels in that fixed order. An empty block means failure, which WriteFontFile reports without
 * touching the file on disk.
 */
#include "app/tools/InstalledDataFont.h"

#include "framework/ZelTextureText.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* kpFontFile = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
constexpr int knFirstCode = 32;
constexpr int knLastCode = 126;
constexpr int knTextureWidth = 512;
// Empty texels between glyphs, so that mipmap levels do not bleed one glyph into the next.
constexpr int knGap = 2;

// Puts the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void AppendU32(QByteArray& aBlock, std::uint32_t uValue)
{
    const char acBytes[4] = {char(uValue & 0xff), char((uValue >> 8) & 0xff), char((uValue >> 16) & 0xff),
                             char((uValue >> 24) & 0xff)};
    aBlock.append(acBytes, 4);
}

bool InterFont(int nPixelSize, QFont& font)
{
    const int nId = QFontDatabase::addApplicationFont(QString::fromLatin1(kpFontFile));
    const QStringList astrFamilies = nId >= 0 ? QFontDatabase::applicationFontFamilies(nId) : QStringList();
    if (astrFamilies.isEmpty())
        return false;
    font = QFont(astrFamilies.front());
    // A size in pixels keeps the glyphs independent of the screen's resolution, which a point size
    // would not.
    font.setPixelSize(nPixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Qt quietly substitutes another family when it cannot match the one asked for, so the family
    // it really resolved is compared.
    return QFontInfo(font).family() == astrFamilies.front();
}

struct SCell
{
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nWidth = 0;
};

} // namespace

QByteArray MakeFontBlock(int nPixelSize)
{
    QFont font;
    if (nPixelSize <= 0 || !InterFont(nPixelSize, font))
        return QByteArray();
    const QFontMetrics metrics(font);
    const int nLine = metrics.height();

    // Cells as wide as the advance, since a glyph's quad is its advance wide; rows of the line height.
    SCell aCells[256];
    int nX = knGap;
    int nY = knGap;
    for (int c = knFirstCode; c <= knLastCode; ++c)
    {
        const int nWidth = std::max(1, metrics.horizontalAdvance(QChar(c)));
        // The gap at the right edge counts too: a glyph 20 wide still fits at x 490 (490 + 20 + 2
        // = 512), but at 491 it starts a new row.
        if (nX + nWidth + knGap > knTextureWidth)
        {
            nX = knGap;
            nY += nLine + knGap;
        }
        aCells[c] = {nX, nY, nWidth};
        nX += nWidth + knGap;
    }
    // Smallest power of two that holds the last row and its gap: a row at 82 with a line height of
    // 38 needs 122 texels and gets 128.
    int nHeight = 1;
    while (nHeight < nY + nLine + knGap)
        nHeight *= 2;

    QImage image(knTextureWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read below.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (int c = knFirstCode; c <= knLastCode; ++c)
            painter.drawText(aCells[c].m_nLeft, aCells[c].m_nTop + metrics.ascent(), QString(QChar(c)));
    }

    QByteArray aBlock;
    aBlock.reserve(int(ZelTextureText::kuiHeaderSize) + knTextureWidth * nHeight);
    AppendU32(aBlock, ZelTextureText::kuiFontMagic);
    AppendU32(aBlock, knTextureWidth);
    AppendU32(aBlock, std::uint32_t(nHeight));
    AppendU32(aBlock, std::uint32_t(nLine));
    // Codes without a glyph get a record of zeros, so record c starts at byte 16 + 24 * c; for
    // code 65 that is byte 1576.
    for (int c = 0; c < 256; ++c)
    {
        const bool bPresent = c >= knFirstCode && c <= knLastCode;
        const SCell& cell = aCells[c];
        // The advance is a fraction of the line height, so it holds at any drawn size: 16 texels
        // in a line of 32 give 0.5.
        const float fAdvance = bPresent ? float(cell.m_nWidth) / float(nLine) : 0.0f;
        std::uint32_t uAdvance = 0;
        // Copies the float's bit pattern, not its rounded value, so 0.5 is stored as 0x3f000000.
        std::memcpy(&uAdvance, &fAdvance, sizeof(uAdvance));
        AppendU32(aBlock, bPresent ? std::uint32_t(cell.m_nTop) : 0u);
        AppendU32(aBlock, bPresent ? std::uint32_t(cell.m_nLeft) : 0u);
        AppendU32(aBlock, bPresent ? std::uint32_t(cell.m_nTop + nLine) : 0u);
        AppendU32(aBlock, bPresent ? std::uint32_t(cell.m_nLeft + cell.m_nWidth) : 0u);
        AppendU32(aBlock, bPresent ? 1u : 0u);
        AppendU32(aBlock, uAdvance);
    }
    // Coverage is the painted alpha, top row first as the glyph rectangles count rows.
    for (int y = 0; y < nHeight; ++y)
    {
        const auto* pRow = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < knTextureWidth; ++x)
            aBlock.append(char(qAlpha(pRow[x])));
    }
    return aBlock;
}

bool WriteFontFile(const QString& strRoot)
{
    const QByteArray aBlock = MakeFontBlock(32);
    const QString strPath = strRoot + QStringLiteral("/app_data/verdana_large.fnt");
    if (aBlock.isEmpty())
    {
        std::fprintf(stderr, "Cannot draw the viewport font from %s.\n", kpFontFile);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an earlier font file as it was. The folder is made first, since opening needs it.
    QSaveFile file(strPath);
    if (!QDir().mkpath(strRoot + QStringLiteral("/app_data")) || !file.open(QIODevice::WriteOnly) ||
        file.write(aBlock) != aBlock.size() || !file.commit())
    {
        std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
        return false;
    }
    return true;
}
