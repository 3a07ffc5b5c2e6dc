/*
 * Prepares, applies, exports and transposes a node's painted layers, which the methods reach
 * through one array indexed by ELayer. Colouring skips a layer without data, so a node may carry
 * any subset of them. Offsets are added to a colour first and the paint is blended over that sum,
 * so the two loops cannot swap places.
 */
#include "nodes/SNodeFreehandData.h"

#include <QFile>

#include <FreeImage.h>

#include <algorithm>
#include <cmath>

void SNodeFreehandData::PrepareLayers(int nPaintTarget)
{
    switch (nPaintTarget)
    {
    case 0:
        m_aLayers[LAYER_DISPLACEMENT].Prepare(knLayerSize, true);
        break;
    case 1:
        m_aLayers[LAYER_FEATURE_VERTICES].Prepare(knLayerSize, true);
        break;
    case 2:
        for (ELayer eLayer : {LAYER_RED, LAYER_GREEN, LAYER_BLUE, LAYER_PAINT_ALPHA})
            m_aLayers[eLayer].Prepare(knLayerSize, true);
        for (ELayer eLayer : {LAYER_RED_PAINT, LAYER_GREEN_PAINT, LAYER_BLUE_PAINT})
            m_aLayers[eLayer].Prepare(knLayerSize, false);
        break;
    // An unknown target leaves the layers as they are.
    default:
        break;
    }
}

void SNodeFreehandData::ApplyPaintedColor(float afColor[4], float fU, float fV) const
{
    // The sum is clamped before the blend sees it: 0.9 plus an offset of 0.3 enters the second
    // loop as 1.0.
    for (int i = 0; i < 3; ++i)
    {
        const SRamChunk& offset = m_aLayers[size_t(LAYER_RED + i)];
        if (offset.HasData())
            afColor[i] = std::clamp(afColor[i] + offset.Sample(fU, fV), 0.0f, 1.0f);
    }
    // Without an alpha layer the alpha is 0 and the paint layers add nothing.
    const SRamChunk& alpha = m_aLayers[LAYER_PAINT_ALPHA];
    const float fAlpha = alpha.HasData() ? alpha.Sample(fU, fV) : 0.0f;
    const float fWeight = (1.0f - fAlpha) + fAlpha;
    // Only a NaN alpha fails this.
    if (!(fWeight > 0.0f))
        return;
    // With alpha 0.25, paint 1.0 and a colour of 0.2 the channel becomes 0.25 + 0.15 = 0.4.
    for (int i = 0; i < 3; ++i)
    {
        const SRamChunk& paint = m_aLayers[size_t(LAYER_RED_PAINT + i)];
        if (paint.HasData())
            afColor[i] =
                std::clamp((fAlpha * paint.Sample(fU, fV) + (1.0f - fAlpha) * afColor[i]) / fWeight, 0.0f, 1.0f);
    }
}

bool SNodeFreehandData::ExportPaintImage(const QString& strPath) const
{
    const SRamChunk& red = m_aLayers[LAYER_RED];
    const SRamChunk& green = m_aLayers[LAYER_GREEN];
    const SRamChunk& blue = m_aLayers[LAYER_BLUE];
    if (!red.HasData() || !green.HasData() || !blue.HasData())
        return false;
    // The smallest of the six sides keeps the indices below inside every layer, even if the layers
    // differ in size.
    const int nSize = std::min({red.m_nWidth, red.m_nHeight, green.m_nWidth, green.m_nHeight, blue.m_nWidth,
                                blue.m_nHeight});
    FIBITMAP* pImage = FreeImage_Allocate(nSize, nSize, 24);
    if (pImage == nullptr)
        return false;
    // Offsets can be negative and show as 0; fractions are cut, so 0.5 gives 127.
    const auto ToByte = [](float fValue) { return BYTE(std::clamp(std::trunc(fValue * 255.0f), 0.0f, 255.0f)); };
    // The grid is shown transposed, pixel (row, column) being texel (column, row), and upside down:
    // the image's rows run bottom up, so its row nRow from the bottom is the grid's row nRow.
    for (int nRow = 0; nRow < nSize; ++nRow)
    {
        // Fetched per row because FreeImage pads its scan lines.
        BYTE* pPixel = FreeImage_GetScanLine(pImage, nRow);
        for (int nColumn = 0; nColumn < nSize; ++nColumn, pPixel += 3)
        {
            // In a layer 1024 wide, row 2 and column 3 read texel 3 * 1024 + 2 = 3074.
            const size_t nRedTexel = size_t(nColumn) * size_t(red.m_nWidth) + size_t(nRow);
            const size_t nGreenTexel = size_t(nColumn) * size_t(green.m_nWidth) + size_t(nRow);
            const size_t nBlueTexel = size_t(nColumn) * size_t(blue.m_nWidth) + size_t(nRow);
            pPixel[FI_RGBA_RED] = ToByte(red.m_pData[nRedTexel]);
            pPixel[FI_RGBA_GREEN] = ToByte(green.m_pData[nGreenTexel]);
            pPixel[FI_RGBA_BLUE] = ToByte(blue.m_pData[nBlueTexel]);
        }
    }
    const bool bSaved = FreeImage_Save(FIF_PNG, pImage, QFile::encodeName(strPath).constData(), PNG_DEFAULT) != 0;
    FreeImage_Unload(pImage);
    return bSaved;
}

void SNodeFreehandData::TransposeLayers()
{
    // A second call would turn the layers back, so loaded data must pass here only once.
    for (SRamChunk& layer : m_aLayers)
        layer.Transpose();
}
