/*
 * Turns a material's colour, opacity and height maps into a QImage for display, and hands out the
 * raw opacity samples on request. LoadChannel reads one channel of a file into floats whose first
 * row is the bottom of the picture, so the code that builds or blends an image has to turn the row
 * order round. Grey results go through GreyImage, while a colour result edits the colour picture
 * in place and puts the opacity into its alpha. A map that can't be read ends as an empty sample
 * list or a null image, which the callers test for.
 */
#include "gui/cutout/CutoutDisplay.h"

#include "assets/ImageChannelLoading.h"
#include "assets/cutout/CutoutSlots.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{
// One map's channel, row 0 at v = 0; empty without a readable file.
bool LoadChannel(const std::string& strFile, int nChannel, std::vector<float>& afSamples, int& nWidth, int& nHeight)
{
    afSamples.clear();
    nWidth = 0;
    nHeight = 0;
    float* pSamples = nullptr;
    std::uint32_t nW = 0;
    std::uint32_t nH = 0;
    // An empty name fails before the loader is asked. Either failure leaves the cleared outputs
    // from above, so old samples or an old size don't survive it.
    if (strFile.empty() || !LoadImageChannel(pSamples, nW, nH, strFile, nChannel, 0.0f))
    {
        // Released on this path too; after an empty name the pointer is still null, and delete[]
        // on null does nothing.
        delete[] pSamples;
        return false;
    }
    // The product is taken in size_t, because two 32-bit sizes could wrap: 65536 * 65536 would
    // come out as 0.
    afSamples.assign(pSamples, pSamples + std::size_t(nW) * std::size_t(nH));
    delete[] pSamples;
    nWidth = int(nW);
    nHeight = int(nH);
    return true;
}

// A grey map through its adjustments, picture rows from the top.
QImage GreyImage(const std::vector<float>& afSamples, int nWidth, int nHeight, const CAssets::STextureSlot& slot)
{
    QImage image(nWidth, nHeight, QImage::Format_ARGB32);
    for (int y = 0; y < nHeight; ++y)
    {
        auto* puiRow = reinterpret_cast<QRgb*>(image.scanLine(nHeight - 1 - y));
        for (int x = 0; x < nWidth; ++x)
        {
            // Adding 0.5 before the cut to int rounds to the nearest step: 0.5 gives 127.5 + 0.5 =
            // 128.
            const int g = int(AdjustCutoutOpacity(slot, afSamples[std::size_t(y) * std::size_t(nWidth) + std::size_t(x)]) *
                                  255.0f +
                              0.5f);
            puiRow[x] = qRgb(g, g, g);
        }
    }
    return image;
}
} // namespace

bool LoadCutoutOpacitySamples(const CAssets::SMaterial& material, std::vector<float>& afSamples, int& nWidth,
                              int& nHeight)
{
    const CAssets::STextureSlot& opacity = material.Maps[CAssets::SLOT_OPACITY];
    const CAssets::STextureSlot& colour = material.Maps[CAssets::SLOT_COLOR];
    // A slot that is switched off counts like one without a file: both fall back to channel 4 of
    // the colour file, its alpha.
    const bool bOwn = opacity.TexEnabled && !opacity.TexFilename.empty();
    return LoadChannel(bOwn ? opacity.TexFilename : colour.TexFilename, bOwn ? opacity.TexSource : 4, afSamples,
                       nWidth, nHeight);
}

QImage MakeCutoutDisplayImage(const CAssets::SMaterial& material, bool bColor, bool bOpacity, bool bHeight)
{
    std::vector<float> afSamples;
    int nWidth = 0;
    int nHeight = 0;
    if (bHeight)
    {
        const CAssets::STextureSlot& height = material.Maps[CAssets::SLOT_HEIGHT];
        if (!height.TexEnabled || !LoadChannel(height.TexFilename, height.TexSource, afSamples, nWidth, nHeight))
            return QImage();
        return GreyImage(afSamples, nWidth, nHeight, height);
    }
    if (!bColor && !bOpacity)
        return QImage();
    const CAssets::STextureSlot& opacitySlot = material.Maps[CAssets::SLOT_OPACITY];
    // Loaded ahead of the colour map, since its size also serves for the white picture when that
    // map is missing.
    const bool bHasOpacity = bOpacity && LoadCutoutOpacitySamples(material, afSamples, nWidth, nHeight);
    if (!bColor)
        return bHasOpacity ? GreyImage(afSamples, nWidth, nHeight, opacitySlot) : QImage();

    // Shown as it looks: the conversion to linear values is for lighting.
    CAssets::STextureSlot colourSlot = material.Maps[CAssets::SLOT_COLOR];
    // The slot is a copy, so clearing the flag leaves the material itself unchanged.
    colourSlot.TexToLinear = false;
    QImage image = QImage(QString::fromStdString(colourSlot.TexFilename)).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
    {
        if (!bHasOpacity)
            return QImage();
        // The opacity over white where the colour map is missing.
        image = QImage(nWidth, nHeight, QImage::Format_ARGB32);
        image.fill(Qt::white);
    }
    // Opacity is one value per 8-bit sample: adjusted once per value.
    int anOpacity[256];
    for (int i = 0; i < 256; ++i)
        anOpacity[i] = int(AdjustCutoutOpacity(opacitySlot, float(i) / 255.0f) * 255.0f + 0.5f);
    const int nImageWidth = image.width();
    const int nImageHeight = image.height();
    for (int y = 0; y < nImageHeight; ++y)
    {
        // The row formula below scales and flips at once: with 100 picture rows and 50 sample
        // rows, y = 0 gives 99 * 50 / 100 = 49, the top sample row, and y = 99 gives 0.
        auto* puiRow = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Samples are nearest to the picture's pixel; their rows run from the bottom.
        const int nSampleRow = bHasOpacity ? std::min(nHeight - 1, (nImageHeight - 1 - y) * nHeight / nImageHeight) : 0;
        for (int x = 0; x < nImageWidth; ++x)
        {
            const QRgb uiPixel = puiRow[x];
            float afValue[3] = {float(qRed(uiPixel)) / 255.0f, float(qGreen(uiPixel)) / 255.0f,
                                float(qBlue(uiPixel)) / 255.0f};
            AdjustCutoutColor(colourSlot, false, afValue);
            int nAlpha = 255;
            if (bHasOpacity)
            {
                const float f = afSamples[std::size_t(nSampleRow) * std::size_t(nWidth) +
                                          std::size_t(std::min(nWidth - 1, x * nWidth / nImageWidth))];
                // The float becomes a table index again, 0.5 giving 128; the clamp keeps samples
                // outside 0 to 1 from reading past the table.
                nAlpha = anOpacity[std::clamp(int(f * 255.0f + 0.5f), 0, 255)];
            }
            puiRow[x] = qRgba(int(afValue[0] * 255.0f + 0.5f), int(afValue[1] * 255.0f + 0.5f),
                              int(afValue[2] * 255.0f + 0.5f), nAlpha);
        }
    }
    return image;
}
