#pragma once

#include <QString>

#include <cstddef>
#include <memory>

// One multi-layer OpenEXR file of a render frame: each image row adds its half-float layer, whose
// channels are named by the row's suffix ("R", or "Normal.R" for the suffix "Normal").
class CExrFrameWriter
{
public:
    CExrFrameWriter(int nWidth, int nHeight);
    ~CExrFrameWriter();
    CExrFrameWriter(const CExrFrameWriter&) = delete;
    CExrFrameWriter& operator=(const CExrFrameWriter&) = delete;

    // pBits: rows of three (or, with alpha, four) halves per pixel, blue first, top row first,
    // nPitch bytes apart; they must stay until Write. bLinear marks the colour channels as not
    // perceptual (normals); alpha never is.
    void AddLayer(const QString& strSuffix, const void* pBits, std::size_t nPitch, bool bAlpha, bool bLinear);
    bool IsEmpty() const;
    // ZIP compressed, increasing Y; false with the reason when the file cannot be written.
    bool Write(const QString& strPath, QString& strError);

private:
    struct SDef;
    std::unique_ptr<SDef> m_pDef;
};
