/*
 * Paints a removal mask, a vertex colour layer and section layers with round brushes sized in view
 * pixels. The mask brush writes its bits at once, while PaintStroke only gathers weights in
 * m_afStroke, which OverlayPixels previews and EndStroke blends into a layer and then clears. Both
 * limit painting by the margin layer that UpdateMarginLayer builds from the opacity grid. The
 * paint colour and section index are read at blend time, not stored with the stroke, so changing
 * them before EndStroke changes the whole stroke. The mask and colour grids are square and stored
 * row by row, their side being the root of their size.
 */
#include "assets/cutout/CCutoutLayers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Weight 0 keeps the old value and weight 1 gives the paint exactly; between them the fraction is
// cut off, so 255 over 0 at weight 0.5 gives 127.
std::uint8_t LayerBlend(std::uint8_t uPaint, std::uint8_t uOld, float w)
{
    return std::uint8_t(int((float(uPaint) - float(uOld)) * w + float(uOld)));
}

// Bilinear resample of a width x height float grid to side x side, corners aligned to cell centres.
std::vector<float> LayerResample(const std::vector<float>& af, int nWidth, int nHeight, int nSide)
{
    std::vector<float> aOut(std::size_t(nSide) * std::size_t(nSide));
    for (int j = 0; j < nSide; ++j)
        for (int k = 0; k < nSide; ++k)
        {
            // Maps the centre of an output cell to input cell units. From 128 to 256 cells, k = 1
            // gives 1.5 * 0.5 - 0.5 = 0.25, a quarter of the way from cell 0 to cell 1; k = 0
            // gives -0.25 and is clamped to the border.
            const float x = std::clamp((float(k) + 0.5f) * float(nWidth) / float(nSide) - 0.5f, 0.0f, float(nWidth - 1));
            const float y = std::clamp((float(j) + 0.5f) * float(nHeight) / float(nSide) - 0.5f, 0.0f, float(nHeight - 1));
            const int x0 = int(x);
            const int y0 = int(y);
            const int x1 = std::min(x0 + 1, nWidth - 1);
            const int y1 = std::min(y0 + 1, nHeight - 1);
            const float fx = x - float(x0);
            const float fy = y - float(y0);
            auto at = [&](int xx, int yy) { return af[std::size_t(yy) * std::size_t(nWidth) + std::size_t(xx)]; };
            aOut[std::size_t(j) * std::size_t(nSide) + std::size_t(k)] =
                (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
        }
    return aOut;
}
} // namespace

CCutoutLayers::CCutoutLayers()
{
    // The bit count is still 0 here, so this also picks the default size of 256 x 256 bits, or
    // 2048 words.
    ResetMask();
    m_auiColor.assign(std::size_t(knSide * knSide), 0xFFFFFFFFu);
}

void CCutoutLayers::ResetMask()
{
    if (m_nMaskBits == 0)
        m_nMaskBits = std::size_t(knSide * knSide);
    // A set bit means the texel is kept, so a reset mask removes nothing. A size set earlier
    // through SetMask stays.
    m_auiMask.assign((m_nMaskBits + 31) / 32, 0xFFFFFFFFu);
}

void CCutoutLayers::SetMask(const std::vector<std::uint32_t>& auiMask, std::size_t nBits)
{
    m_auiMask = auiMask;
    m_nMaskBits = nBits;
    // Words that the given mask lacks are filled with set bits, that is, kept texels; surplus
    // words are dropped.
    m_auiMask.resize((m_nMaskBits + 31) / 32, 0xFFFFFFFFu);
}

bool CCutoutLayers::MaskBit(int nColumn, int nRow) const
{
    // The bounds check below covers only the combined index, so the column has to lie in 0 to s -
    // 1 or it reads from a neighbouring row.
    const int s = int(std::sqrt(double(m_nMaskBits)));
    const std::size_t i = std::size_t(nRow) * std::size_t(s) + std::size_t(nColumn);
    return i < m_nMaskBits && (m_auiMask[i / 32] >> (i % 32) & 1u) != 0;
}

int CCutoutLayers::ColorSide() const
{
    return int(std::sqrt(double(m_auiColor.size())));
}

void CCutoutLayers::PaintMaskStroke(const SVector3& from, const SVector3& to, bool bErase, float fRadius,
                                    const SCutoutView& view)
{
    const int s = int(std::sqrt(double(m_nMaskBits)));
    // Written as a negated comparison so that a NaN radius is refused too.
    if (s <= 0 || !(fRadius > 0.0f))
        return;
    // The brush is stamped along the line at a spacing tied to its radius: a 30 pixel horizontal
    // move with radius 10 gives n = 6, so seven stamps 5 pixels apart.
    int n = int(2.0f * std::abs(to.y - from.y) / fRadius + 2.0f * std::abs(to.x - from.x) / fRadius);
    // A short move or a plain click stamps both ends, and n stays above 0 for the division below.
    if (n < 2)
        n = 1;
    const float r2 = fRadius * fRadius;
    for (int i = 0; i <= n; ++i)
    {
        const SVector3 c = from + (to - from) * (float(i) / float(n));
        // Only the texels of the brush's bounding box.
        const SVector3 lo = view.ToCanvas(SVector3(c.x - fRadius, c.y - fRadius, 0.0f));
        const SVector3 hi = view.ToCanvas(SVector3(c.x + fRadius, c.y + fRadius, 0.0f));
        // min and max keep the range in order even when a view scale is negative. The extra texel
        // on each side allows for rounding, and the clamp keeps strokes outside the canvas from
        // indexing past the grid.
        const int k0 = std::clamp(int(std::floor(std::min(lo.x, hi.x) * float(s))) - 1, 0, s - 1);
        const int k1 = std::clamp(int(std::ceil(std::max(lo.x, hi.x) * float(s))) + 1, 0, s - 1);
        const int j0 = std::clamp(int(std::floor(std::min(lo.y, hi.y) * float(s))) - 1, 0, s - 1);
        const int j1 = std::clamp(int(std::ceil(std::max(lo.y, hi.y) * float(s))) + 1, 0, s - 1);
        for (int j = j0; j <= j1; ++j)
            for (int k = k0; k <= k1; ++k)
            {
                // The distance is taken in view pixels, so the brush stays round on screen when
                // the canvas is stretched.
                const SVector3 p = view.ToView((float(k) + 0.5f) / float(s), (float(j) + 0.5f) / float(s));
                if ((p - c).LengthSquared() >= r2)
                    continue;
                const std::size_t b = std::size_t(j) * std::size_t(s) + std::size_t(k);
                if (bErase)
                    m_auiMask[b / 32] |= 1u << (b % 32);
                else
                    m_auiMask[b / 32] &= ~(1u << (b % 32));
            }
    }
}

void CCutoutLayers::PaintStroke(const SVector3& from, const SVector3& to, float fRadius, float fFalloff,
                                const SCutoutView& view)
{
    const int s = ColorSide();
    if (s <= 0)
        return;
    // Up to b the weight is 1, and from b to c it falls to 0. Radius 20 with falloff 0.25 gives b
    // = 15 and c = 25.
    const float b = fRadius * (1.0f - fFalloff);
    const float c = fRadius * (1.0f + fFalloff);
    // Empty means that no stroke is in progress; later calls of the same stroke add to these
    // weights.
    if (m_afStroke.empty())
        m_afStroke.assign(m_auiColor.size(), 0.0f);
    // The added 1 keeps the divisor positive when a falloff of 1 makes b zero. A 40 pixel move
    // with b = 15 gives n = 4, a stamp every 10 pixels.
    const int n = std::max(1, 2 * int((std::abs(to.x - from.x) + std::abs(to.y - from.y)) / (b + 1.0f)));
    for (int i = 0; i <= n; ++i)
    {
        const SVector3 centre = from + (to - from) * (float(i) / float(n));
        const float fReach = c + 2.0f;
        const SVector3 lo = view.ToCanvas(SVector3(centre.x - fReach, centre.y - fReach, 0.0f));
        const SVector3 hi = view.ToCanvas(SVector3(centre.x + fReach, centre.y + fReach, 0.0f));
        const int k0 = std::clamp(int(std::floor(std::min(lo.x, hi.x) * float(s))), 0, s - 1);
        const int k1 = std::clamp(int(std::ceil(std::max(lo.x, hi.x) * float(s))), 0, s - 1);
        const int j0 = std::clamp(int(std::floor(std::min(lo.y, hi.y) * float(s))), 0, s - 1);
        const int j1 = std::clamp(int(std::ceil(std::max(lo.y, hi.y) * float(s))), 0, s - 1);
        for (int j = j0; j <= j1; ++j)
            for (int k = k0; k <= k1; ++k)
            {
                const SVector3 p = view.ToView(float(k) / float(s), float(j) / float(s));
                const float t = std::sqrt((p - centre).LengthSquared());
                if (!(t < c))
                    continue;
                float& w = m_afStroke[std::size_t(j) * std::size_t(s) + std::size_t(k)];
                // With no falloff b equals c, so every texel that gets here takes this branch and
                // the division by c - b is not reached.
                if (t < b)
                    w = 1.0f;
                else
                {
                    const float f = 1.0f - (t - b) / (c - b);
                    // Taking the maximum and not a sum keeps overlapping stamps from building up.
                    // With b = 15 and c = 25, a texel at distance 20 has f = 0.5 and weight 0.25.
                    w = std::max(w, f * f);
                }
            }
    }
}

void CCutoutLayers::EndStroke(bool bSections)
{
    if (m_afStroke.empty())
        return;
    const int n = int(m_afStroke.size());
    // A margin layer of another size, such as one not yet built, puts no limit on painting.
    const bool bAnywhere = m_afMargin.size() != m_afStroke.size();
    if (bSections)
    {
        // Selecting a section past the end creates it here along with those before it, all zero:
        // index 2 with one layer present adds two.
        while (int(m_aSections.size()) <= m_nSection)
            m_aSections.emplace_back(m_afStroke.size(), std::uint8_t(0));
        std::vector<std::uint8_t>& layer = m_aSections[std::size_t(m_nSection)];
#pragma omp parallel for schedule(static)
        // Each pass touches only its own texel, so the loop can run in parallel without locks.
        for (int i = 0; i < n; ++i)
            if (bAnywhere || m_afMargin[std::size_t(i)] > 0.0f)
                layer[std::size_t(i)] = LayerBlend(m_auPaint[0], layer[std::size_t(i)], m_afStroke[std::size_t(i)]);
    }
    else
    {
#pragma omp parallel for schedule(static)
        for (int i = 0; i < n; ++i)
        {
            if (!bAnywhere && !(m_afMargin[std::size_t(i)] > 0.0f))
                continue;
            const float w = m_afStroke[std::size_t(i)];
            std::uint32_t& u = m_auiColor[std::size_t(i)];
            // The layer's own alpha is kept; only the three colour bytes, red lowest, are blended.
            std::uint32_t uOut = u & 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch)
                uOut |= std::uint32_t(LayerBlend(m_auPaint[std::size_t(ch)], std::uint8_t(u >> (8 * ch)), w)) << (8 * ch);
            u = uOut;
        }
    }
    // Dropping the weights marks the stroke as finished, so a second EndStroke does nothing.
    m_afStroke.clear();
}

void CCutoutLayers::OverlayPixels(bool bSectionTool, std::vector<std::uint32_t>& auiOut) const
{
    const int n = int(m_auiColor.size());
    auiOut.assign(m_auiColor.size(), 0xFF000000u);
    const bool bStroke = m_afStroke.size() == m_auiColor.size();
    const bool bAnywhere = m_afMargin.size() != m_auiColor.size();
    // A section that does not exist yet shows as opaque black, which matches the zero layer
    // EndStroke would create.
    const std::vector<std::uint8_t>* pSection =
        m_nSection >= 0 && std::size_t(m_nSection) < m_aSections.size() ? &m_aSections[std::size_t(m_nSection)] : nullptr;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i)
    {
        std::uint8_t au[4] = {0, 0, 0, 255};
        if (bSectionTool)
        {
            if (pSection != nullptr && std::size_t(i) < pSection->size())
            {
                const std::uint8_t v = (*pSection)[std::size_t(i)];
                au[0] = v;
                // A section value of 255 shows green and blue at 127, and 200 shows them at 99.
                au[1] = au[2] = std::uint8_t(int(float(v) / 255.0f * 127.0f));
            }
        }
        else
            for (int ch = 0; ch < 4; ++ch)
                au[ch] = std::uint8_t(m_auiColor[std::size_t(i)] >> (8 * ch));
        if (bStroke && (bAnywhere || m_afMargin[std::size_t(i)] > 0.0f))
        {
            const float w = m_afStroke[std::size_t(i)];
            for (int ch = 0; ch < 3; ++ch)
                au[ch] = LayerBlend(m_auPaint[std::size_t(ch)], au[ch], w);
            au[3] = 255;
        }
        // Red and blue change places here: the layer stores red in the lowest byte, the output
        // stores blue there.
        auiOut[std::size_t(i)] = std::uint32_t(au[3]) << 24 | std::uint32_t(au[0]) << 16 | std::uint32_t(au[1]) << 8 |
                                 std::uint32_t(au[2]);
    }
}

bool CCutoutLayers::DeleteSection()
{
    if (m_nSection < 0 || std::size_t(m_nSection) >= m_aSections.size())
        return false;
    m_aSections.erase(m_aSections.begin() + m_nSection);
    // The selection goes back to the first section, even when the list is now empty; the users of
    // the index compare it with the list size.
    m_nSection = 0;
    return true;
}

void CCutoutLayers::FillLayer(int nKind, bool bColorTool)
{
    if (bColorTool)
    {
        // Fills cover the whole layer, whatever the margin layer says. For colour, any kind other
        // than 0 and 2 means white.
        std::uint32_t u = 0xFFFFFFFFu;
        if (nKind == 0)
            u = 0xFF000000u;
        else if (nKind == 2)
            u = std::uint32_t(m_auPaint[0]) | std::uint32_t(m_auPaint[1]) << 8 | std::uint32_t(m_auPaint[2]) << 16 |
                std::uint32_t(m_auPaint[3]) << 24;
        std::fill(m_auiColor.begin(), m_auiColor.end(), u);
    }
    else if (m_nSection >= 0 && std::size_t(m_nSection) < m_aSections.size())
    {
        std::vector<std::uint8_t>& layer = m_aSections[std::size_t(m_nSection)];
        std::fill(layer.begin(), layer.end(), std::uint8_t(nKind == 1 ? 255 : 0));
    }
}

void CCutoutLayers::UpdateMarginLayer(const std::vector<std::uint32_t>& auiGrid, int nWidth, int nHeight, float fMargin)
{
    if (m_auiColor.empty())
        return;
    // Without a usable grid, or with a negative margin, every texel is open to painting.
    if (fMargin < 0.0f || nWidth <= 0 || nHeight <= 0)
    {
        m_afMargin.assign(m_auiColor.size(), 1.0f);
        return;
    }
    std::vector<float> afGrid(std::size_t(nWidth) * std::size_t(nHeight));
    // Grid cells beyond the supplied words count as transparent.
    for (std::size_t i = 0; i < afGrid.size(); ++i)
        afGrid[i] = i / 32 < auiGrid.size() && (auiGrid[i / 32] >> (i % 32) & 1u) != 0 ? 1.0f : 0.0f;
    const int s = ColorSide();
    m_afMargin = LayerResample(afGrid, nWidth, nHeight, s);
    if (fMargin > 0.0f)
    {
        // The margin is in colour-layer texels, as the grid has been resampled by now. Wrapping is
        // off, so opacity at one border does not open the opposite one.
        GaussianBlurGrid(fMargin, m_afMargin, s, s, false, false);
        for (float& f : m_afMargin)
            if (f > 0.03f)
                f = 1.0f;
    }
}

void GaussianBlurGrid(float fMargin, std::vector<float>& afGrid, int nWidth, int nHeight, bool bWrapRows,
                      bool bWrapColumns)
{
    // Also keeps sigma away from zero, which the kernel divides by.
    if (fMargin < 1e-5f || nWidth <= 0 || nHeight <= 0)
        return;
    const double sigma = fMargin / 2.0;
    std::vector<double> afHalf;
    // Builds the centre and one side of the kernel, stopping where the weight has dropped below
    // about exp(-10) of the centre's. A margin of 4 gives sigma 2 and exponents -i * i / 8; i = 9
    // reaches -10.125, so entries 0 to 8 remain. Entry 0 is always present, as its exponent is 0.
    for (int i = 0; i < std::min(nWidth, nHeight); ++i)
    {
        const double e = -double(i) * double(i) / (2.0 * sigma * sigma);
        if (e < -10.0)
            break;
        afHalf.push_back(std::exp(e) / std::sqrt(2.0 * std::numbers::pi * sigma * sigma));
    }
    // Entries other than the centre count twice because the kernel is mirrored. Dividing by the
    // sum makes up for the cut tail, so a uniform grid keeps its value.
    double fSum = afHalf[0];
    for (std::size_t i = 1; i < afHalf.size(); ++i)
        fSum += 2.0 * afHalf[i];
    for (double& f : afHalf)
        f /= fSum;
    const int h = int(afHalf.size()) - 1;
    auto pass = [&](int nLines, int nLength, bool bWrap, auto index) {
#pragma omp parallel for schedule(static)
        for (int l = 0; l < nLines; ++l)
        {
            // The results overwrite the grid, so each line is first copied; otherwise later cells
            // would read values already blurred.
            std::vector<float> aIn(static_cast<std::size_t>(nLength));
            for (int i = 0; i < nLength; ++i)
                aIn[std::size_t(i)] = afGrid[index(l, i)];
            for (int i = 0; i < nLength; ++i)
            {
                double f = 0.0;
                for (int o = -h; o <= h; ++o)
                {
                    // Off the end, the index either wraps or repeats the border cell. The
                    // remainder is taken twice because C++ gives a negative one for negative j: -1
                    // with length 5 becomes -1, then 4.
                    int j = i + o;
                    if (bWrap)
                        j = ((j % nLength) + nLength) % nLength;
                    else
                        j = std::clamp(j, 0, nLength - 1);
                    f += afHalf[std::size_t(std::abs(o))] * aIn[std::size_t(j)];
                }
                afGrid[index(l, i)] = float(f);
            }
        }
    };
    // Blurring the rows and then the columns of that result equals a two-dimensional Gaussian at
    // far lower cost. The lambdas turn line and position into a grid index, and lines of one pass
    // share no cells, which the parallel loop depends on.
    pass(nHeight, nWidth, bWrapRows,
         [nWidth](int l, int i) { return std::size_t(l) * std::size_t(nWidth) + std::size_t(i); });
    pass(nWidth, nHeight, bWrapColumns,
         [nWidth](int l, int i) { return std::size_t(i) * std::size_t(nWidth) + std::size_t(l); });
}
