/*
 * Works out the pixel sizes and file names of image renders with plain functions that keep no
 * state. The size functions truncate to whole pixels, except SafeFrameHeight, which rounds. The
 * naming functions build on PathBase, which decides where a path's extension begins, and
 * ImageFileName joins base, suffix, frame text and extension.
 */
#include "gui/render/ImageRenderRules.h"

#include <QFileInfo>

#include <algorithm>

namespace ImageRenderRules
{
void ClampToMaxSide(int& nWidth, int& nHeight)
{
    if (nWidth > knMaxSide)
    {
        // The other side is computed before this one is overwritten, since the ratio needs the old
        // value. 5000 x 10000 first becomes 4096 x 8192, and the second test then makes it 2048 x
        // 4096.
        nHeight = int(float(nHeight) * float(knMaxSide) / float(nWidth));
        nWidth = knMaxSide;
    }
    if (nHeight > knMaxSide)
    {
        nWidth = int(float(nWidth) * float(knMaxSide) / float(nHeight));
        nHeight = knMaxSide;
    }
}

int NextPowerOfTwo(int n)
{
    int nPower = 1;
    // The limit of 2^30 keeps the shift within an int, so a larger n gets 2^30. 600 gives 1024,
    // and 1 or less gives 1.
    while (nPower < n && nPower < (1 << 30))
        nPower <<= 1;
    return nPower;
}

void FitToViewport(bool bFromWidth, double dValue, int nViewportWidth, int nViewportHeight, int& nWidth, int& nHeight)
{
    // At least 1 each, so that a viewport without size cannot cause a division by zero.
    const int vw = std::max(nViewportWidth, 1);
    const int vh = std::max(nViewportHeight, 1);
    if (bFromWidth)
    {
        nWidth = int(dValue);
        nHeight = int(double(nWidth) * vh / vw);
        if (nHeight > knMaxSide)
        {
            nHeight = knMaxSide;
            // Recomputed from the viewport's ratio to keep the shape. A width of 3000 in a 500 x
            // 1000 viewport asks for a height of 6000, so the result is 2048 x 4096.
            nWidth = int(double(vw) * knMaxSide / vh);
        }
        return;
    }
    nHeight = int(dValue);
    nWidth = int(double(nHeight) * vw / vh);
    if (nWidth > knMaxSide)
    {
        nWidth = knMaxSide;
        nHeight = int(double(vh) * knMaxSide / vw);
    }
}

int SafeFrameHeight(int nWidth, int nHeight, int nSafeWidth, int nSafeHeight)
{
    if (nSafeWidth <= 0 || nSafeHeight <= 0 || nHeight <= 0)
        return nHeight;
    const float fAspect = float(nSafeWidth) / float(nSafeHeight);
    // Only a safe frame narrower in shape than the output needs more height. For 1920 x 1080 and a
    // 4:3 safe frame, 1.33 is below 1.78 and the height becomes 1440.
    if (!(fAspect < float(nWidth) / float(nHeight)))
        return nHeight;
    return int(float(nWidth) / fAspect + 0.5f);
}

int FrameDigits(int nFrames)
{
    int nDigits = 1;
    for (int n = std::max(nFrames, 0); n >= 10; n /= 10)
        ++nDigits;
    return std::max(4, nDigits);
}

QString FrameText(int nFrame, int nDigits)
{
    return QStringLiteral("_%1").arg(nFrame, nDigits, 10, QLatin1Char('0'));
}

QString WithImageExtension(const QString& strPath)
{
    const QFileInfo file(strPath);
    // PathBase also drops a trailing dot, so "shot." becomes "shot.png" and not "shot..png".
    return file.suffix().isEmpty() ? PathBase(strPath) + QStringLiteral(".png") : strPath;
}

QString PathBase(const QString& strPath)
{
    const qsizetype nDot = strPath.lastIndexOf(QLatin1Char('.'));
    // A missing character counts as -1, so a path with neither dot nor slash is returned whole. In
    // "shots.v2/frame" the dot at 5 lies before the slash at 8 and is ignored.
    const qsizetype nSlash = std::max(strPath.lastIndexOf(QLatin1Char('/')), strPath.lastIndexOf(QLatin1Char('\\')));
    // A dot in a folder name is no extension.
    return nDot > nSlash ? strPath.left(nDot) : strPath;
}

namespace
{
QString Extension(const QString& strPath)
{
    const QString strBase = PathBase(strPath);
    // PathBase shortens the path only when it found an extension; the extra 1 skips the dot.
    return strBase.size() < strPath.size() ? strPath.mid(strBase.size() + 1).toLower() : QString();
}
} // namespace

// "out/shot.PNG" with suffix "Normal", frame 42 and 4 digits gives "out/shot_Normal_0042.png". The
// path should already have an extension, which WithImageExtension provides.
QString ImageFileName(const QString& strPath, const QString& strSuffix, int nFrame, int nDigits)
{
    QString strName = PathBase(strPath);
    if (!strSuffix.isEmpty())
        strName += (strSuffix.startsWith(QLatin1Char('_')) ? QString() : QStringLiteral("_")) + strSuffix;
    if (nFrame >= 0)
        strName += FrameText(nFrame, nDigits);
    return strName + QLatin1Char('.') + Extension(strPath);
}

QString ExrFileName(const QString& strPath, int nFrame, int nDigits)
{
    // No suffix goes into the name, because ExrChannelName puts it in front of the channel inside
    // the file.
    return ImageFileName(strPath, QString(), nFrame, nDigits);
}

QString ExrChannelName(const QString& strSuffix, char chChannel)
{
    const QString strChannel(QLatin1Char{chChannel});
    return strSuffix.isEmpty() ? strChannel : strSuffix + QLatin1Char('.') + strChannel;
}

QString DefaultImageName(const QString& strDocumentPath)
{
    QString strName = strDocumentPath;
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    if (nDot >= 0)
        strName = strName.left(nDot);
    const qsizetype nSlash = std::max(strName.lastIndexOf(QLatin1Char('/')), strName.lastIndexOf(QLatin1Char('\\')));
    if (nSlash >= 0)
        strName = strName.mid(nSlash + 1);
    return strName + QStringLiteral(".png");
}
} // namespace ImageRenderRules
