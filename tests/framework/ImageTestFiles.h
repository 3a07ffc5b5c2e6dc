#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder for the files of one test.
class CImageTestFolder
{
public:
    std::string Path(const char* pName) const { return m_dir.filePath(QString::fromUtf8(pName)).toStdString(); }

private:
    QTemporaryDir m_dir;
};

inline bool WriteTestFile(const std::string& strPath, const std::vector<uint8_t>& acBytes)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(reinterpret_cast<const char*>(acBytes.data()), qint64(acBytes.size())) == qint64(acBytes.size());
}

inline std::vector<uint8_t> ReadTestFile(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray acBytes = file.readAll();
    return std::vector<uint8_t>(acBytes.begin(), acBytes.end());
}

// A standard bitmap of nBits (24 or 32) whose texel (x, y), row 0 at the bottom, has the colour
// pColor(x, y) as blue, green, red, alpha.
template <typename TColor>
FIBITMAP* MakeTestBitmap(int nWidth, int nHeight, int nBits, TColor pColor)
{
    FIBITMAP* pBitmap = FreeImage_Allocate(nWidth, nHeight, nBits);
    for (int y = 0; y < nHeight; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pBitmap, y);
        for (int x = 0; x < nWidth; ++x)
        {
            const std::vector<uint8_t> acColor = pColor(x, y);
            BYTE* p = pLine + x * (nBits / 8);
            p[FI_RGBA_BLUE] = acColor[0];
            p[FI_RGBA_GREEN] = acColor[1];
            p[FI_RGBA_RED] = acColor[2];
            if (nBits == 32)
                p[FI_RGBA_ALPHA] = acColor[3];
        }
    }
    return pBitmap;
}

// Saves and frees the bitmap.
inline bool SaveTestBitmap(FIBITMAP* pBitmap, FREE_IMAGE_FORMAT eFormat, const std::string& strPath, int nFlags = 0)
{
    const bool bSaved = FreeImage_Save(eFormat, pBitmap, strPath.c_str(), nFlags) != FALSE;
    FreeImage_Unload(pBitmap);
    return bSaved;
}
