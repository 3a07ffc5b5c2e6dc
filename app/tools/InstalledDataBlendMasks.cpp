#include "app/tools/InstalledDataBlendMasks.h"

#include <QDir>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>

namespace
{

constexpr int knMaskSize = 256;

// Smoothed value noise along U that wraps after knCells cells, 0 to 1.
template <int knCells>
class CWrappingNoise
{
public:
    explicit CWrappingNoise(unsigned uSeed)
    {
        std::mt19937 generator(uSeed);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        for (float& f : m_afLattice)
            f = value(generator);
    }
    float operator()(float fU) const
    {
        const float fX = (fU - std::floor(fU)) * float(knCells);
        const int n0 = int(fX) % knCells;
        const int n1 = (n0 + 1) % knCells;
        float t = fX - std::floor(fX);
        t = t * t * (3.0f - 2.0f * t);
        return m_afLattice[std::size_t(n0)] * (1.0f - t) + m_afLattice[std::size_t(n1)] * t;
    }

private:
    std::array<float, knCells> m_afLattice{};
};

float SmoothStep(float fEdge0, float fEdge1, float x)
{
    const float t = std::clamp((x - fEdge0) / (fEdge1 - fEdge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A mask from its value at (u, v); v = 0 is the image's bottom row.
template <typename TValue>
QImage PaintMask(TValue fnValue)
{
    QImage image(knMaskSize, knMaskSize, QImage::Format_Grayscale8);
    for (int y = 0; y < knMaskSize; ++y)
    {
        uchar* pRow = image.scanLine(y);
        const float v = (float(knMaskSize - 1 - y) + 0.5f) / float(knMaskSize);
        for (int x = 0; x < knMaskSize; ++x)
        {
            const float u = (float(x) + 0.5f) / float(knMaskSize);
            pRow[x] = uchar(std::lround(std::clamp(fnValue(u, v), 0.0f, 1.0f) * 255.0f));
        }
    }
    return image;
}

} // namespace

bool WriteBlendMasks(const QString& strFolder)
{
    QDir().mkpath(strFolder);
    // Soft gradient: an even fade over the whole height.
    const QImage gradient = PaintMask([](float, float v) { return 1.0f - SmoothStep(0.0f, 1.0f, v); });
    // Ragged edge: solid near the seam, then a torn edge that wanders around the circumference.
    const CWrappingNoise<12> coarse(71u);
    const CWrappingNoise<48> fine(72u);
    const QImage ragged = PaintMask([&](float u, float v) {
        const float fEdge = 0.35f + 0.3f * coarse(u) + 0.12f * (fine(u) - 0.5f);
        return 1.0f - SmoothStep(fEdge - 0.05f, fEdge + 0.05f, v);
    });
    // Bark streaks: narrow vertical fingers of differing reach, as bark runs along a limb.
    const CWrappingNoise<64> reach(73u);
    const CWrappingNoise<16> drift(74u);
    const QImage streaks = PaintMask([&](float u, float v) {
        const float fReach = 0.2f + 0.7f * reach(u) * (0.6f + 0.4f * drift(u));
        return 1.0f - SmoothStep(fReach - 0.15f, fReach, v);
    });
    bool bAll = true;
    for (const auto& [pName, pImage] : {std::pair{"Soft gradient.png", &gradient}, std::pair{"Ragged edge.png", &ragged},
                                        std::pair{"Bark streaks.png", &streaks}})
    {
        const QString strPath = strFolder + QLatin1Char('/') + QLatin1String(pName);
        if (!pImage->save(strPath, "PNG"))
        {
            std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
            bAll = false;
        }
    }
    return bAll;
}
