/*
 * Builds a grid of cells around a tree model that tells how open each cell is to the outside and
 * from which direction. Depth pictures from many orthographic views share one square canvas as
 * tiles; each cell is projected into every tile, compared with the depth there, and the tallies
 * become cells that are then blurred. Compute runs this in one go, while BeginCompute and repeated
 * ContinueCompute calls spread it out, with the progress kept in SPendingCompute. Views must all
 * be drawn before cells are evaluated, and all slices evaluated before the blur. The wide and
 * single-cell loops add in the same order so that their cells agree.
 */
#include "geometry/CAmbientOcclusion.h"

#include "framework/SBox.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include <immintrin.h>

namespace
{

// In radians, about 137.5 degrees. Turning each view by this much from the last one spreads the
// eyes around the axis without lining them up.
constexpr float c_fOcclusionGoldenAngle = 2.3999631f;
// Applies to depths that LinearDepth has already converted, where 1 is the far end. The row
// helpers and the AVX2 pass must use the same limit, as one skips work by it and another counts by
// it.
constexpr float c_fOcclusionBackground = 0.999f;
// Cell tests of one step of a computation in steps: a few tens of milliseconds on one thread.
constexpr std::size_t knCellTestsPerStep = std::size_t(1) << 23;

// The processor does not change while the program runs.
bool HasAvx2()
{
    // A local static is set once, on the first call, even if several threads arrive together.
    static const bool s_bAvx2 = __builtin_cpu_supports("avx2");
    return s_bAvx2;
}

// Only background pixels change: each takes the nearest depth among itself and its up to eight
// neighbours. A pixel at 1.0 beside 0.3 and 0.6 becomes 0.3, one at 0.5 stays.
void OcclusionDilateBackground(std::vector<float>& afDepth, int nSize)
{
    // Neighbours are read from this copy. Reading the picture being written would let one call
    // spread a depth over many pixels and make the result depend on the order of the threads.
    const std::vector<float> afCopy = afDepth;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x)
        {
            float& fPixel = afDepth[std::size_t(y) * std::size_t(nSize) + std::size_t(x)];
            if (fPixel <= c_fOcclusionBackground)
                continue;
            float fLeast = fPixel;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // At the canvas border the missing neighbours are left out.
                    if (nx >= 0 && ny >= 0 && nx < nSize && ny < nSize)
                        fLeast = std::min(fLeast, afCopy[std::size_t(ny) * std::size_t(nSize) + std::size_t(nx)]);
                }
            fPixel = fLeast;
        }
}

// One view's terms for the cells of a row: the x products of each clip coordinate, the row's y
// and z products and the translation, to be summed in the order of a full transform.
struct SOcclusionRowView
{
    // Borrowed pointers into the tables of EvaluateCellSlabs, one entry per cell along x. Index 0
    // and 1 lead to the column and row in the tile, index 2 to the depth; the arrays below share
    // that index.
    const float* m_apX[3];
    float m_afY[3];
    float m_afZ[3];
    float m_afT[3];
    float m_fNear;
    float m_fFar;
    // The tile's side in pixels, kept as a float for the pixel arithmetic.
    float m_fTile;
    // One less than the tile's side, the largest column or row a cell may be given.
    float m_fLastPixel;
};

// A thread's space for one row's pixels and depths.
struct SOcclusionRowScratch
{
    // Column and row are counted within the tile, not within the canvas.
    std::int32_t* m_pColumn;
    std::int32_t* m_pRow;
    float* m_pSeenDepth;
    // Written only where OcclusionRowDepths finds geometry, so other entries can hold values of an
    // earlier row and must not be read.
    float* m_pCellDepth;
};

// Where the row's cells fall in the view's tile. Four cells at a time; the last few one by one, alike.
void OcclusionRowPixels(const SOcclusionRowView& r, int nCells, std::int32_t* pColumn, std::int32_t* pRow)
{
    int x = 0;
    const __m128 vHalf = _mm_set1_ps(0.5f), vZero = _mm_setzero_ps();
    const __m128 vTile = _mm_set1_ps(r.m_fTile), vLast = _mm_set1_ps(r.m_fLastPixel);
    // Floating-point sums depend on their order, so this must stay ((x + y) + z) + t, as in the
    // loop for the last cells.
    const auto clip = [&r](int k, const __m128 vX) {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(vX, _mm_set1_ps(r.m_afY[k])), _mm_set1_ps(r.m_afZ[k])),
                          _mm_set1_ps(r.m_afT[k]));
    };
    // Maps clip -1 to 1 onto the tile, adds a half and truncates. With a tile of 64, clip 0 gives
    // 32.5 and so pixel 32, while clip 1 gives 64.5 and is held at 63. The clamp comes before the
    // conversion to int, so cells outside the view read an edge pixel and no index leaves the
    // tile.
    const auto pixel = [&](const __m128 vClip) {
        const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(vClip, vHalf), vHalf), vTile), vHalf);
        return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, vZero), vLast));
    };
    for (; x + 4 <= nCells; x += 4)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pColumn + x), pixel(clip(0, _mm_loadu_ps(r.m_apX[0] + x))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pRow + x), pixel(clip(1, _mm_loadu_ps(r.m_apX[1] + x))));
    }
    // Goes on from where the wide loop stopped, with at most three cells left.
    for (; x < nCells; ++x)
    {
        float afClip[2];
        for (int k = 0; k < 2; ++k)
            afClip[k] = ((r.m_apX[k][x] + r.m_afY[k]) + r.m_afZ[k]) + r.m_afT[k];
        pColumn[x] = int(std::min(std::max((afClip[0] * 0.5f + 0.5f) * r.m_fTile + 0.5f, 0.0f), r.m_fLastPixel));
        pRow[x] = int(std::min(std::max((afClip[1] * 0.5f + 0.5f) * r.m_fTile + 0.5f, 0.0f), r.m_fLastPixel));
    }
}

// The row's cells' depth as a 24-bit buffer would store it, made linear like the buffer: only for
// the cells, four at a time, where the view shows geometry (elsewhere the depth counts for nothing).
void OcclusionRowDepths(const SOcclusionRowView& r, int nCells, const float* pSeenDepth, float* pDepth)
{
    int x = 0;
    const __m128 vHalf = _mm_set1_ps(0.5f), vOne = _mm_set1_ps(1.0f), vZero = _mm_setzero_ps();
    const __m128 vBackground = _mm_set1_ps(c_fOcclusionBackground);
    // Scaling by 2^-24 is exact, as the division by 2^24 it stands for.
    const __m128 vSteps = _mm_set1_ps(16777216.0f), vStep = _mm_set1_ps(1.0f / 16777216.0f);
    // 2^23: from here on a float has no fraction bits left, so there is nothing to truncate.
    const __m128 vWhole = _mm_set1_ps(8388608.0f);
    // Only the sign bit is set in -0.0, which makes it a mask for taking absolute values.
    const __m128 vSign = _mm_set1_ps(-0.0f);
    const __m128 vSum = _mm_set1_ps(r.m_fFar + r.m_fNear), vSpan = _mm_set1_ps(r.m_fFar - r.m_fNear);
    const __m128 vTwiceNear = _mm_set1_ps(2.0f * r.m_fNear);
    for (; x + 4 <= nCells; x += 4)
    {
        // The depths of these four cells stay unwritten. OcclusionRowTally skips the same groups
        // by the same test, and the two must change together.
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(pSeenDepth + x), vBackground)) == 0)
            continue;
        const __m128 vClipZ = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_loadu_ps(r.m_apX[2] + x), _mm_set1_ps(r.m_afY[2])), _mm_set1_ps(r.m_afZ[2])),
            _mm_set1_ps(r.m_afT[2]));
        // Turns clip z into steps of a 24-bit buffer, with a half added for rounding. Clip z of
        // -0.5 is depth 0.25, or 4194304 steps; the half brings 4194304.5, which truncates back to
        // 4194304 and is stored as 0.25.
        const __m128 vStepsAt = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(vClipZ, vOne), vHalf), vSteps), vHalf);
        // SSE2 truncates by way of 32-bit integers. The clamp keeps each lane within their range;
        // lanes that it changes are replaced below by their own value.
        const __m128 vTruncated =
            _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(vStepsAt, _mm_sub_ps(vZero, vWhole)), vWhole)));
        const __m128 vSmall = _mm_cmplt_ps(_mm_andnot_ps(vSign, vStepsAt), vWhole);
        // Picks the truncated value for small lanes and the untouched one for the others, then
        // scales the steps back to a depth.
        const __m128 vStored =
            _mm_mul_ps(_mm_or_ps(_mm_and_ps(vSmall, vTruncated), _mm_andnot_ps(vSmall, vStepsAt)), vStep);
        // From here on this is the formula of LinearDepth, which the picture's depths went through
        // too; the comparison in the tally needs both on the same scale.
        const __m128 vDenominator = _mm_sub_ps(vSum, _mm_mul_ps(vSpan, vStored));
        const __m128 vZeroDenominator = _mm_cmpeq_ps(vDenominator, vZero);
        // Lanes with a zero denominator divide by one instead; their quotient is thrown away by
        // the mask that follows.
        const __m128 vLinear = _mm_div_ps(
            vTwiceNear, _mm_or_ps(_mm_andnot_ps(vZeroDenominator, vDenominator), _mm_and_ps(vZeroDenominator, vOne)));
        // At or beyond the far plane, or without a usable denominator, the depth is 1, as
        // LinearDepth returns.
        const __m128 vFarOff = _mm_or_ps(_mm_cmpge_ps(vStored, vOne), vZeroDenominator);
        _mm_storeu_ps(pDepth + x, _mm_or_ps(_mm_and_ps(vFarOff, vOne), _mm_andnot_ps(vFarOff, vLinear)));
    }
    // The last cells one by one, with the same test, rounding and formula, so that a cell's depth
    // does not depend on which loop handles it.
    for (; x < nCells; ++x)
    {
        if (pSeenDepth[x] >= c_fOcclusionBackground)
            continue;
        const float fClipZ = ((r.m_apX[2][x] + r.m_afY[2]) + r.m_afZ[2]) + r.m_afT[2];
        const float fSteps = ((fClipZ + 1.0f) * 0.5f) * 16777216.0f + 0.5f;
        // Truncation: a float of 2^23 or more is whole already.
        const float fStored = (std::fabs(fSteps) < 8388608.0f ? std::trunc(fSteps) : fSteps) / 16777216.0f;
        const float fDenominator = (r.m_fFar + r.m_fNear) - (r.m_fFar - r.m_fNear) * fStored;
        pDepth[x] = fStored >= 1.0f || fDenominator == 0.0f ? 1.0f : 2.0f * r.m_fNear / fDenominator;
    }
}

// Counts, for each cell of the row, whether the view sees geometry at its pixel and whether the
// cell is not behind it, adding the view's direction where it is. Adding zero keeps a sum as it is.
void OcclusionRowTally(const float* pSeenDepth, const float* pCellDepth, const SVector3& vDirection, int nCells,
                       std::int32_t* pSeen, std::int32_t* pVisible, float* pSumX, float* pSumY, float* pSumZ)
{
    int x = 0;
    const __m128 vBackground = _mm_set1_ps(c_fOcclusionBackground);
    const __m128 vX = _mm_set1_ps(vDirection.x), vY = _mm_set1_ps(vDirection.y), vZ = _mm_set1_ps(vDirection.z);
    for (; x + 4 <= nCells; x += 4)
    {
        const __m128 b = _mm_loadu_ps(pSeenDepth + x);
        const __m128 vSeen = _mm_cmplt_ps(b, vBackground);
        // Four cells that see background count nothing (nor is their depth known).
        if (_mm_movemask_ps(vSeen) == 0)
            continue;
        // A cell at the same depth as the surface counts as visible. The mask with vSeen leaves
        // out background lanes, whose cell depth may be stale or meaningless.
        const __m128 vVisible = _mm_and_ps(vSeen, _mm_cmpge_ps(b, _mm_loadu_ps(pCellDepth + x)));
        __m128i* pSeenAt = reinterpret_cast<__m128i*>(pSeen + x);
        __m128i* pVisibleAt = reinterpret_cast<__m128i*>(pVisible + x);
        // A true lane is all ones, which is -1 as an integer, so subtracting the mask adds one to
        // the count.
        _mm_storeu_si128(pSeenAt, _mm_sub_epi32(_mm_loadu_si128(pSeenAt), _mm_castps_si128(vSeen)));
        _mm_storeu_si128(pVisibleAt, _mm_sub_epi32(_mm_loadu_si128(pVisibleAt), _mm_castps_si128(vVisible)));
        // The mask turns the direction into zero for cells that are hidden or see background.
        _mm_storeu_ps(pSumX + x, _mm_add_ps(_mm_loadu_ps(pSumX + x), _mm_and_ps(vVisible, vX)));
        _mm_storeu_ps(pSumY + x, _mm_add_ps(_mm_loadu_ps(pSumY + x), _mm_and_ps(vVisible, vY)));
        _mm_storeu_ps(pSumZ + x, _mm_add_ps(_mm_loadu_ps(pSumZ + x), _mm_and_ps(vVisible, vZ)));
    }
    for (; x < nCells; ++x)
    {
        const float b = pSeenDepth[x];
        if (b >= c_fOcclusionBackground)
            continue;
        // Counts every view that shows geometry here, visible or not; it becomes the divisor of
        // the cell's share.
        ++pSeen[x];
        if (b >= pCellDepth[x])
        {
            ++pVisible[x];
            pSumX[x] += vDirection.x;
            pSumY[x] += vDirection.y;
            pSumZ[x] += vDirection.z;
        }
    }
}

// A block's counts and sums, a row of cells after the other.
struct SOcclusionBlockTally
{
    // All five arrays are borrowed and laid out alike: cell x of row i is at i * nCells + x, so
    // with 64 cells a row, cell 5 of row 2 is at 133.
    std::int32_t* m_pSeen;
    std::int32_t* m_pVisible;
    float* m_pSumX;
    float* m_pSumY;
    float* m_pSumZ;
};

// One row of cells against one view: their pixels, the depth seen there, their own depth and the
// tally, through the four-wide helpers above; the row's counts and sums start at uAt.
void OcclusionRowTests(const SOcclusionRowView& r, int nCells, const float* pTile, int nCanvas,
                       const SVector3& vDirection, SOcclusionRowScratch& scratch, const SOcclusionBlockTally& tally,
                       std::size_t uAt)
{
    // The order matters: the pixels choose the depths to fetch, the fetched depths decide which
    // cells need a depth of their own, and the tally compares the two.
    OcclusionRowPixels(r, nCells, scratch.m_pColumn, scratch.m_pRow);
    // pTile points to the tile's first pixel inside the canvas, so one pixel row down is nCanvas
    // floats further, not the tile's width.
    for (int x = 0; x < nCells; ++x)
        scratch.m_pSeenDepth[x] = pTile[scratch.m_pRow[x] * nCanvas + scratch.m_pColumn[x]];
    OcclusionRowDepths(r, nCells, scratch.m_pSeenDepth, scratch.m_pCellDepth);
    OcclusionRowTally(scratch.m_pSeenDepth, scratch.m_pCellDepth, vDirection, nCells, tally.m_pSeen + uAt,
                      tally.m_pVisible + uAt, tally.m_pSumX + uAt, tally.m_pSumY + uAt, tally.m_pSumZ + uAt);
}

// The rows of a block against one view, row after row.
void OcclusionBlockTests(const SOcclusionRowView* pRows, int nRows, int nCells, const float* pTile, int nCanvas,
                         const SVector3& vDirection, SOcclusionRowScratch& scratch, const SOcclusionBlockTally& tally)
{
    for (int i = 0; i < nRows; ++i)
        OcclusionRowTests(pRows[i], nCells, pTile, nCanvas, vDirection, scratch, tally,
                          std::size_t(i) * std::size_t(nCells));
}

// The same eight cells at a time in one pass, for processors with AVX2: lane for lane the
// operations of the four-wide helpers (no fused multiply-add), so that both give the same cells.
__attribute__((target("avx2"))) void OcclusionBlockTestsAvx2(const SOcclusionRowView* pRows, int nRows, int nCells,
                                                             const float* pTile, int nCanvas,
                                                             const SVector3& vDirection,
                                                             SOcclusionRowScratch& scratch,
                                                             const SOcclusionBlockTally& tally)
{
    // The view's terms are the same for every row of the block.
    const SOcclusionRowView& view = pRows[0];
    // Taking the shared terms from the first row requires at least one row; EvaluateCellSlabs
    // passes between one and eight.
    const __m256 vHalf = _mm256_set1_ps(0.5f), vOne = _mm256_set1_ps(1.0f), vZero = _mm256_setzero_ps();
    const __m256 vTile = _mm256_set1_ps(view.m_fTile), vLast = _mm256_set1_ps(view.m_fLastPixel);
    const __m256 vBackground = _mm256_set1_ps(c_fOcclusionBackground);
    const __m256 vSteps = _mm256_set1_ps(16777216.0f), vStep = _mm256_set1_ps(1.0f / 16777216.0f);
    const __m256 vWhole = _mm256_set1_ps(8388608.0f);
    const __m256 vSign = _mm256_set1_ps(-0.0f);
    const __m256 vSum = _mm256_set1_ps(view.m_fFar + view.m_fNear), vSpan = _mm256_set1_ps(view.m_fFar - view.m_fNear);
    const __m256 vTwiceNear = _mm256_set1_ps(2.0f * view.m_fNear);
    const __m256 vX = _mm256_set1_ps(vDirection.x), vY = _mm256_set1_ps(vDirection.y);
    const __m256 vZ = _mm256_set1_ps(vDirection.z);
    const __m256i vCanvas = _mm256_set1_epi32(nCanvas);
    for (int i = 0; i < nRows; ++i)
    {
        const SOcclusionRowView& r = pRows[i];
        const std::size_t uAt = std::size_t(i) * std::size_t(nCells);
        std::int32_t* pSeen = tally.m_pSeen + uAt;
        std::int32_t* pVisible = tally.m_pVisible + uAt;
        float* pSumX = tally.m_pSumX + uAt;
        float* pSumY = tally.m_pSumY + uAt;
        float* pSumZ = tally.m_pSumZ + uAt;
        // The y, z and translation terms do not change along a row, so each is spread over eight
        // lanes once per row.
        __m256 avRow[3];
        for (int k = 0; k < 3; ++k)
            avRow[k] = _mm256_set1_ps(r.m_afY[k]);
        __m256 avSlab[3];
        for (int k = 0; k < 3; ++k)
            avSlab[k] = _mm256_set1_ps(r.m_afZ[k]);
        __m256 avShift[3];
        for (int k = 0; k < 3; ++k)
            avShift[k] = _mm256_set1_ps(r.m_afT[k]);
        int x = 0;
        for (; x + 8 <= nCells; x += 8)
        {
            __m256 avClip[3];
            for (int k = 0; k < 3; ++k)
                avClip[k] = _mm256_add_ps(
                    _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(r.m_apX[k] + x), avRow[k]), avSlab[k]), avShift[k]);
            __m256i avPixel[2];
            for (int k = 0; k < 2; ++k)
            {
                const __m256 v = _mm256_add_ps(
                    _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(avClip[k], vHalf), vHalf), vTile), vHalf);
                // The same clamp before the conversion as in OcclusionRowPixels. Here it also
                // keeps the gather below inside the tile.
                avPixel[k] = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(v, vZero), vLast));
            }
            // Pixel row times canvas width plus column, in 32-bit lanes. The scale of 4 in the
            // gather is the size of a float.
            const __m256i vAt = _mm256_add_epi32(_mm256_mullo_epi32(avPixel[1], vCanvas), avPixel[0]);
            const __m256 b = _mm256_i32gather_ps(pTile, vAt, 4);
            // Cells that see background count nothing: their lanes add zeros. No branch on it, which
            // would guess wrong as often as right along the tree's edges.
            const __m256 vSeen = _mm256_cmp_ps(b, vBackground, _CMP_LT_OS);
            // The depth is worked out for background lanes as well, unlike in OcclusionRowDepths.
            // That changes no cell, because vVisible is masked with vSeen.
            const __m256 vStepsAt =
                _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_add_ps(avClip[2], vOne), vHalf), vSteps), vHalf);
            const __m256 vTruncated = _mm256_cvtepi32_ps(
                _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(vStepsAt, _mm256_sub_ps(vZero, vWhole)), vWhole)));
            const __m256 vSmall = _mm256_cmp_ps(_mm256_andnot_ps(vSign, vStepsAt), vWhole, _CMP_LT_OS);
            const __m256 vStored = _mm256_mul_ps(
                _mm256_or_ps(_mm256_and_ps(vSmall, vTruncated), _mm256_andnot_ps(vSmall, vStepsAt)), vStep);
            const __m256 vDenominator = _mm256_sub_ps(vSum, _mm256_mul_ps(vSpan, vStored));
            const __m256 vZeroDenominator = _mm256_cmp_ps(vDenominator, vZero, _CMP_EQ_OQ);
            const __m256 vLinear = _mm256_div_ps(
                vTwiceNear,
                _mm256_or_ps(_mm256_andnot_ps(vZeroDenominator, vDenominator), _mm256_and_ps(vZeroDenominator, vOne)));
            const __m256 vFarOff = _mm256_or_ps(_mm256_cmp_ps(vStored, vOne, _CMP_GE_OS), vZeroDenominator);
            const __m256 vDepth = _mm256_or_ps(_mm256_and_ps(vFarOff, vOne), _mm256_andnot_ps(vFarOff, vLinear));
            const __m256 vVisible = _mm256_and_ps(vSeen, _mm256_cmp_ps(b, vDepth, _CMP_GE_OS));
            __m256i* pSeenAt = reinterpret_cast<__m256i*>(pSeen + x);
            __m256i* pVisibleAt = reinterpret_cast<__m256i*>(pVisible + x);
            // Subtracting a mask of -1 counts one, as in OcclusionRowTally.
            _mm256_storeu_si256(pSeenAt, _mm256_sub_epi32(_mm256_loadu_si256(pSeenAt), _mm256_castps_si256(vSeen)));
            _mm256_storeu_si256(pVisibleAt,
                                _mm256_sub_epi32(_mm256_loadu_si256(pVisibleAt), _mm256_castps_si256(vVisible)));
            _mm256_storeu_ps(pSumX + x, _mm256_add_ps(_mm256_loadu_ps(pSumX + x), _mm256_and_ps(vVisible, vX)));
            _mm256_storeu_ps(pSumY + x, _mm256_add_ps(_mm256_loadu_ps(pSumY + x), _mm256_and_ps(vVisible, vY)));
            _mm256_storeu_ps(pSumZ + x, _mm256_add_ps(_mm256_loadu_ps(pSumZ + x), _mm256_and_ps(vVisible, vZ)));
        }
        // Up to seven cells remain when the row length is no multiple of eight. The grids of 32,
        // 64, 128 and 256 leave none.
        if (x < nCells)
        {
            // A copy with its x tables moved on to the first remaining cell; the other terms hold
            // for the whole row. The tally pointers move by the same x, which is why the offset
            // passed on is 0.
            SOcclusionRowView tail = r;
            for (int k = 0; k < 3; ++k)
                tail.m_apX[k] = r.m_apX[k] + x;
            const SOcclusionBlockTally tailTally{pSeen + x, pVisible + x, pSumX + x, pSumY + x, pSumZ + x};
            OcclusionRowTests(tail, nCells - x, pTile, nCanvas, vDirection, scratch, tailTally, 0);
        }
    }
}

// A cell's share in its neighbours' blur: its weight, the weighted openness and direction, each
// a plane of its own (weights of all cells, then openness, then the direction's x, y and z), so
// that neighbouring cells' terms are side by side. Darker and brighter neighbours both weigh more
// than the middle.
void OcclusionBlurTerms(const std::vector<std::array<float, 4>>& aCells, std::vector<float>& afTerms)
{
    const std::size_t uCells = aCells.size();
    // Sets the size for five planes; the caller keeps the vector between passes so that its memory
    // can be used again.
    afTerms.resize(uCells * 5);
    float* pTerms = afTerms.data();
#pragma omp parallel for schedule(static)
    for (std::int64_t c = 0; c < std::int64_t(uCells); ++c)
    {
        const std::array<float, 4>& n = aCells[std::size_t(c)];
        // For openness from 0 to 1 the weight lies between 0.4375, at 0.25, and 1, at 1; openness
        // 0 weighs 0.5. It is never zero, so a sum of weights can be divided by. Two neighbours
        // with openness 0 and 1 average to 1 / 1.5, about 0.67.
        const float w = (n[3] - 0.25f) * (n[3] - 0.25f) + 0.4375f;
        const float afCell[5] = {w, w * n[3], n[0] * w, n[1] * w, n[2] * w};
        // Each cell writes only its own five slots, so threads do not meet. In a grid of 32 a
        // plane has 32768 entries, and the openness term of cell 5 is at 32773.
        for (std::size_t k = 0; k < 5; ++k)
            pTerms[k * uCells + std::size_t(c)] = afCell[k];
    }
}

// The five sums of the 3 x 3 x 3 neighbourhoods of the eight cells from uX of an inner row, whose
// nine neighbouring rows start at auRows: in the order and with the operations of the four-wide sums.
__attribute__((target("avx2"))) void OcclusionBlurSumsAvx2(const float* const* apPlanes, const std::size_t* auRows,
                                                           std::size_t uX, float (*aafSums)[8])
{
    // One running sum for each plane, eight cells wide.
    __m256 avSums[5] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(),
                        _mm256_setzero_ps()};
    for (int r = 0; r < 9; ++r)
        for (std::size_t dx = 0; dx < 3; ++dx)
        {
            // dx counts from 0 and the 1 is taken off last, which keeps the arithmetic unsigned;
            // uX must be at least 1. The last load reaches cell uX + 8 of the row, so that cell
            // must still be in the grid.
            const std::size_t n = auRows[r] + uX + dx - 1;
            for (int k = 0; k < 5; ++k)
                avSums[k] = _mm256_add_ps(avSums[k], _mm256_loadu_ps(apPlanes[k] + n));
        }
    for (int k = 0; k < 5; ++k)
        _mm256_storeu_ps(aafSums[k], avSums[k]);
}

// Each cell of z slices nFirst to nEnd - 1 becomes the weighted mean of its 3 x 3 x 3 neighbourhood.
void OcclusionBlurSlabs(const std::vector<float>& afTerms, SAmbientOcclusionVolume& volume, int nFirst, int nEnd)
{
    // Neighbours come from afTerms alone and results go to the volume, so a pass may be split into
    // several calls as long as the terms are not rebuilt in between.
    const int G = volume.m_nGridSize;
    const std::size_t uG = std::size_t(G);
    const std::size_t uCells = uG * uG * uG;
    const int nRows = (nEnd - nFirst) * G;
    const float* apPlanes[5];
    for (std::size_t k = 0; k < 5; ++k)
        apPlanes[k] = afTerms.data() + k * uCells;
    // The direction is made unit length, so only the openness needs dividing by the weights.
    const auto storeCell = [&](std::size_t uCell, float fWeights, float fOpen, SVector3 vDirection) {
        vDirection.Normalize();
        volume.m_aCells[uCell] = {vDirection.x, vDirection.y, vDirection.z, fOpen / fWeights};
    };
    // The careful form for cells on the grid's faces: neighbours outside are skipped and their
    // weight is missing from the divisor too. A corner cell averages 8 cells instead of 27.
    const auto blurCell = [&](int x, int y, int z) {
        float fWeights = 0.0f;
        float fOpen = 0.0f;
        SVector3 vDirection;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    const int nz = z + dz;
                    if (nx < 0 || ny < 0 || nz < 0 || nx >= G || ny >= G || nz >= G)
                        continue;
                    const std::size_t n = std::size_t(nx) + uG * (std::size_t(ny) + uG * std::size_t(nz));
                    fWeights += apPlanes[0][n];
                    fOpen += apPlanes[1][n];
                    vDirection += SVector3(apPlanes[2][n], apPlanes[3][n], apPlanes[4][n]);
                }
        storeCell(std::size_t(x) + uG * (std::size_t(y) + uG * std::size_t(z)), fWeights, fOpen, vDirection);
    };
    const bool bAvx2 = HasAvx2();
#pragma omp parallel for schedule(static)
    // Rows are numbered through the slices: with G = 32, row 70 is y = 6 in the third slice from
    // nFirst. Each row writes only its own cells.
    for (int r = 0; r < nRows; ++r)
    {
        const int y = r % G;
        const int z = nFirst + r / G;
        // Rows on a face lack neighbours in y or z. This also takes every row of a grid smaller
        // than 3, so the code below can rely on inner cells.
        if (y == 0 || z == 0 || y == G - 1 || z == G - 1)
        {
            for (int x = 0; x < G; ++x)
                blurCell(x, y, z);
            continue;
        }
        // Inside the grid every neighbour is there: the same sums in the same order, without a test
        // per neighbour, four cells side by side.
        std::size_t auRows[9];
        // Starts of the nine rows around this one, z outermost, then y, which is the order
        // blurCell adds in. The row itself is entry 4.
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                auRows[(dz + 1) * 3 + dy + 1] = uG * (std::size_t(y + dy) + uG * std::size_t(z + dz));
        const std::size_t uRow = uG * (std::size_t(y) + uG * std::size_t(z));
        // The first and last cell of the row lack a neighbour in x and so take the careful form.
        blurCell(0, y, z);
        // With G = 32 the inner cells are 1 to 30: eight at a time from 1, 9 and 17, four from 25,
        // then 29 and 30 singly. Without AVX2 the four-wide loop starts at 1.
        int x = 1;
        if (bAvx2)
            for (; x + 8 <= G - 1; x += 8)
            {
                float aafSums[5][8];
                OcclusionBlurSumsAvx2(apPlanes, auRows, std::size_t(x), aafSums);
                for (int i = 0; i < 8; ++i)
                    storeCell(uRow + std::size_t(x + i), aafSums[0][i], aafSums[1][i],
                              SVector3(aafSums[2][i], aafSums[3][i], aafSums[4][i]));
            }
        // The bound leaves room for the right-hand neighbours: the last load ends at cell x + 4,
        // which is at most G - 1.
        for (; x + 4 <= G - 1; x += 4)
        {
            __m128 avSums[5] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(),
                                _mm_setzero_ps()};
            for (const std::size_t uNeighbours : auRows)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const std::size_t n = uNeighbours + std::size_t(x + dx);
                    for (int k = 0; k < 5; ++k)
                        avSums[k] = _mm_add_ps(avSums[k], _mm_loadu_ps(apPlanes[k] + n));
                }
            float aafSums[5][4];
            for (int k = 0; k < 5; ++k)
                _mm_storeu_ps(aafSums[k], avSums[k]);
            for (int i = 0; i < 4; ++i)
                storeCell(uRow + std::size_t(x + i), aafSums[0][i], aafSums[1][i],
                          SVector3(aafSums[2][i], aafSums[3][i], aafSums[4][i]));
        }
        // Whatever the wide loops leave over, summed in their order.
        for (; x < G - 1; ++x)
        {
            float afSums[5] = {};
            for (const std::size_t uNeighbours : auRows)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const std::size_t n = uNeighbours + std::size_t(x + dx);
                    for (int k = 0; k < 5; ++k)
                        afSums[k] += apPlanes[k][n];
                }
            storeCell(uRow + std::size_t(x), afSums[0], afSums[1], SVector3(afSums[2], afSums[3], afSums[4]));
        }
        blurCell(G - 1, y, z);
    }
}

} // namespace

// Takes over the renderer. A null one is accepted here, but PlanCompute then returns nothing and
// no computation starts.
CAmbientOcclusion::CAmbientOcclusion(CTreeModel& model, std::unique_ptr<IOcclusionDepthRenderer> pRenderer)
    : m_model(model), m_pRenderer(std::move(pRenderer))
{
}

// Kinds 2 to 4 all split the canvas into 8 by 8 tiles (512 / 64, 1024 / 128, 2048 / 256), so they
// use 64 views each and differ in resolution and blur. Kinds without a case, such as 0, 1 and 5,
// share the default. The canvas must hold at least one tile, because the views are laid out by
// dividing the two.
CAmbientOcclusion::SKindSettings CAmbientOcclusion::GetKindSettings(int nKind)
{
    switch (nKind)
    {
    case 2: return {512, 64, 64, 1};
    case 3: return {1024, 128, 128, 2};
    case 4: return {2048, 256, 256, 3};
    default: return {512, 64, 32, 1};
    }
}

// Kinds 0 and 5 have a volume each, all others share the one at index 1: finishing kind 3 replaces
// the result of kind 2.
int CAmbientOcclusion::GetVolumeIndex(int nKind)
{
    if (nKind == 0)
        return 0;
    return nKind == 5 ? 2 : 1;
}

// Adds one nGrid-th of the extent on each side. A box from 0 to 64 with a grid of 64 gets a margin
// of 1: the minimum is -1 and the size 66. On false the outputs are left as they were.
bool CAmbientOcclusion::ExtendBox(const SBox& box, int nGrid, SVector3& vMinimum, SVector3& vSize)
{
    if (!box.IsValid() || nGrid < 2)
        return false;
    const SVector3 vExtent = box.m_vecMax - box.m_vecMin;
    // Written as a negated test so that an extent that is not a number fails too. A flat box, with
    // an extent of zero, passes.
    if (!(vExtent.x >= 0.0f && vExtent.y >= 0.0f && vExtent.z >= 0.0f))
        return false;
    const SVector3 vMargin = vExtent / float(nGrid);
    vMinimum = box.m_vecMin - vMargin;
    vSize = vExtent + vMargin * 2.0f;
    return true;
}

// Rises from 2n / (f + n) at depth 0 to 1 at the far plane. With near 1 and far 9, depth 0 gives
// 0.2 and depth 0.5 gives 2 / 6, about 0.33. The row helpers repeat these steps for the cells, so
// a change here has to be made there too.
float CAmbientOcclusion::LinearDepth(float fDepth, float fNear, float fFar)
{
    if (fDepth >= 1.0f)
        return 1.0f;
    const float fDenominator = fFar + fNear - (fFar - fNear) * fDepth;
    return fDenominator != 0.0f ? 2.0f * fNear / fDenominator : 1.0f;
}

// Places each eye around the box, aims it at the centre and fits an orthographic volume tightly
// around the eight corners. Kind 0 uses three rings, the others a spiral. The same inputs give the
// same views in the same order, and that order decides which tile a view gets.
std::vector<SOcclusionView> CAmbientOcclusion::BuildViews(int nKind, int nViews, const SVector3& vMinimum,
                                                          const SVector3& vSize)
{
    // A negative count gives an empty list.
    std::vector<SOcclusionView> aViews(std::size_t(std::max(nViews, 0)));
    // R is the box's diagonal. Corners lie R / 2 from the centre and eyes at least about 3 R / 4,
    // so the near bound found below stays positive.
    const float R = vSize.Length();
    const SVector3 C = vMinimum + vSize * 0.5f;
    const float fLowZ = vMinimum.z + R * 0.25f;
    // With 64 views the rings above and below get 21 each and the level one the remaining 22.
    const int nRing = nViews / 3;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nViews; ++i)
    {
        SOcclusionView& view = aViews[std::size_t(i)];
        if (nKind == 0)
        {
            // Three rings around the centre: above, level and below.
            int nFirst = 0;
            int nCount = nRing;
            float fHeight = C.z + 2.0f * vSize.z;
            if (i >= nRing && i < nViews - nRing)
            {
                nFirst = nRing;
                nCount = nViews - 2 * nRing;
                fHeight = C.z;
            }
            else if (i >= nViews - nRing)
            {
                nFirst = nViews - nRing;
                fHeight = C.z - 2.0f * vSize.z;
            }
            // Counts from the ring's own first view, so each ring starts at angle 0 and is evenly
            // divided.
            const float fAngle = 2.0f * 3.14159265f * float(i - nFirst) / float(std::max(nCount, 1));
            view.m_vEye = SVector3(C.x + R * std::cos(fAngle), C.y + R * std::sin(fAngle), fHeight);
        }
        else
        {
            // Height on the sphere, in equal steps, which cover equal areas. Kind 5 runs from -1
            // to almost 1, the whole sphere. The others stay between -1 and 0, which puts their
            // eyes above fLowZ: with 64 views, from about -0.992 to -0.008.
            const float e = nKind == 5 ? 2.0f * float(i) / float(nViews) - 1.0f : (float(i) + 0.5f) / float(nViews) - 1.0f;
            // Radius of the circle at this height; the max guards the root against a value rounded
            // below zero. The first view of kind 5 has e = -1 and so radius 0: its eye is straight
            // above the centre.
            const float f = std::sqrt(std::max(0.0f, 1.0f - e * e));
            const float fTurn = float(i) * c_fOcclusionGoldenAngle;
            view.m_vEye = SVector3(C.x + R * f * std::cos(fTurn), C.y + R * f * std::sin(fTurn), fLowZ - R * e);
        }
        SVector3 vDirection = C - view.m_vEye;
        vDirection.Normalize();
        SVector3 vRight = vDirection.Cross(SVector3(0.0f, 0.0f, 1.0f));
        // A view straight down or up has no right from z; any level axis serves.
        if (vRight.Normalize() < 1e-6f)
            vRight = SVector3(1.0f, 0.0f, 0.0f);
        SVector3 vUp = vDirection.Cross(vRight);
        vUp.Normalize();
        view.m_vDirection = vDirection;

        // Collects the extremes of the corners along the view's direction, its right and its up,
        // measured from the eye.
        float afLow[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        float afHigh[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int nCorner = 0; nCorner < 8; ++nCorner)
        {
            // The three low bits of the number choose minimum or maximum per axis: corner 5 is
            // maximum x, minimum y, maximum z.
            const SVector3 vCorner(vMinimum.x + ((nCorner & 1) ? vSize.x : 0.0f),
                                   vMinimum.y + ((nCorner & 2) ? vSize.y : 0.0f),
                                   vMinimum.z + ((nCorner & 4) ? vSize.z : 0.0f));
            const SVector3 vOffset = vCorner - view.m_vEye;
            const float afAlong[3] = {vOffset.Dot(vDirection), vOffset.Dot(vRight), vOffset.Dot(vUp)};
            for (int a = 0; a < 3; ++a)
            {
                afLow[a] = std::min(afLow[a], afAlong[a]);
                afHigh[a] = std::max(afHigh[a], afAlong[a]);
            }
        }
        // Ortho needs distinct bounds; a flat box gets a sliver.
        for (int a = 0; a < 3; ++a)
            if (afHigh[a] - afLow[a] < 1e-6f)
                afHigh[a] = afLow[a] + 1e-6f;
        // Kept beside the matrices because the linear depth of both the picture and the cells is
        // worked out from these two bounds.
        view.m_fNear = afLow[0];
        view.m_fFar = afHigh[0];
        view.m_matView.SetIdentity();
        view.m_matView.LookAt(view.m_vEye, C, vUp);
        view.m_matProjection.SetIdentity();
        view.m_matProjection.Ortho(afLow[1], afHigh[1], afLow[2], afHigh[2], afLow[0], afHigh[0]);
        // The combined matrix is what EvaluateCellSlabs projects the cells with; it has to belong
        // to the same view as the depth drawn into the tile.
        view.m_matProjection.Multiply(view.m_matViewProjection, view.m_matView);
    }
    return aViews;
}

void CAmbientOcclusion::EvaluateCells(SAmbientOcclusionVolume& volume, const std::vector<SOcclusionView>& aViews,
                                      const std::vector<float>& afDepth, int nCanvas, int nTile)
{
    const int G = volume.m_nGridSize;
    // Every cell starts fully open and without direction. The vector must have its full size
    // before the slices are evaluated, and if the inputs are refused, these values remain.
    volume.m_aCells.assign(std::size_t(std::max(G, 0)) * std::size_t(std::max(G, 0)) * std::size_t(std::max(G, 0)),
                           {0.0f, 0.0f, 0.0f, 1.0f});
    EvaluateCellSlabs(volume, aViews, afDepth, nCanvas, nTile, 0, G);
}

// Fills z slices nFirstSlab up to nSlabs further and leaves the other cells alone, so a volume can
// be built over several calls. afDepth must already be linear.
void CAmbientOcclusion::EvaluateCellSlabs(SAmbientOcclusionVolume& volume, const std::vector<SOcclusionView>& aViews,
                                          const std::vector<float>& afDepth, int nCanvas, int nTile, int nFirstSlab,
                                          int nSlabs)
{
    const int G = volume.m_nGridSize;
    const std::size_t uCells = std::size_t(std::max(G, 0)) * std::size_t(std::max(G, 0)) * std::size_t(std::max(G, 0));
    // Asking for more slices than are left is allowed; the end is held at G.
    const int nEndSlab = std::min(nFirstSlab + nSlabs, G);
    // Inputs that do not fit together leave the cells as they are, without a report. A grid below
    // 2 would divide by zero in the step, and too small a canvas or cell vector would be indexed
    // past its end.
    if (G < 2 || nTile <= 0 || nCanvas < nTile || afDepth.size() < std::size_t(nCanvas) * std::size_t(nCanvas) ||
        volume.m_aCells.size() != uCells || nFirstSlab < 0 || nFirstSlab >= nEndSlab)
        return;
    const int nPerRow = nCanvas / nTile;
    const std::size_t uG = std::size_t(G);
    // Divided by G - 1, so the first and last cells lie on the faces of the extended box. Size 66
    // with 64 cells gives steps of about 1.048.
    const float afStep[3] = {volume.m_vSize.x / float(G - 1), volume.m_vSize.y / float(G - 1),
                             volume.m_vSize.z / float(G - 1)};
    const float afMinimum[3] = {volume.m_vMinimum.x, volume.m_vMinimum.y, volume.m_vMinimum.z};
    // Views for which the canvas has no tile are ignored.
    const int nViews = std::min(int(aViews.size()), nPerRow * nPerRow);

    // A cell's clip coordinate k is ((x m0k + y m1k) + z m2k) + m3k, the sums of a full transform
    // in their order: each product is taken once per view and axis instead of once per cell.
    // Table of view v, coordinate k, axis a: afTerms[((v * 3 + k) * 3 + a) * G + i].
    std::vector<float> afTerms(std::size_t(nViews) * 9 * uG);
    // Where each view's tile begins in the canvas. With a canvas of 512 and tiles of 64, view 10
    // is in tile row 1, column 2, and starts at 64 * 512 + 128 = 32896.
    std::vector<std::size_t> auTileOrigin(static_cast<std::size_t>(nViews));
    for (int v = 0; v < nViews; ++v)
    {
        const SMatrix4x4& m = aViews[std::size_t(v)].m_matViewProjection;
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
            {
                float* pTerms = &afTerms[((std::size_t(v) * 3 + std::size_t(k)) * 3 + std::size_t(a)) * uG];
                // Entry for axis a and clip coordinate k; the translation sits at 12 + k and is
                // added separately below.
                const float fEntry = m.m_afData[a * 4 + k];
                for (int i = 0; i < G; ++i)
                    pTerms[i] = (afMinimum[a] + float(i) * afStep[a]) * fEntry;
            }
        auTileOrigin[std::size_t(v)] =
            std::size_t((v / nPerRow) * nTile) * std::size_t(nCanvas) + std::size_t((v % nPerRow) * nTile);
    }

    // Chosen once for all blocks; both functions take the same arguments.
    const auto blockTests = HasAvx2() ? &OcclusionBlockTestsAvx2 : &OcclusionBlockTests;
    const float fTile = float(nTile);
    const float fLastPixel = float(nTile - 1);
    const int nRows = (nEndSlab - nFirstSlab) * G;
    // Rows are independent and each cell sums its views in order, so any thread count gives the same
    // cells. A few rows go against each view in turn, so that the view's tile stays in the cache.
    constexpr int knBlockRows = 8;
    // Rounded up: 20 rows make 3 blocks, the last with only 4 rows.
    const int nBlocks = (nRows + knBlockRows - 1) / knBlockRows;
    const std::size_t uBlockCells = std::size_t(knBlockRows) * uG;
#pragma omp parallel
    {
        // Declared inside the parallel region, so each thread has its own scratch and tally and
        // reuses them for all its blocks.
        std::vector<std::int32_t> anColumn(uG), anRow(uG);
        std::vector<float> afCellDepth(uG);
        std::vector<float> afSeenDepth(uG);
        SOcclusionRowScratch scratch{anColumn.data(), anRow.data(), afSeenDepth.data(), afCellDepth.data()};
        std::vector<std::int32_t> anSeen(uBlockCells), anVisible(uBlockCells);
        std::vector<float> afSumX(uBlockCells), afSumY(uBlockCells), afSumZ(uBlockCells);
        const SOcclusionBlockTally tally{anSeen.data(), anVisible.data(), afSumX.data(), afSumY.data(), afSumZ.data()};
        // Handed out as threads come free: blocks differ in cost, and on a busy machine a worker
        // that waits for a core would otherwise hold up the whole volume.
#pragma omp for schedule(dynamic, 1)
        for (int nBlock = 0; nBlock < nBlocks; ++nBlock)
        {
            const int nFirstRow = nBlock * knBlockRows;
            const int nBlockRows = std::min(knBlockRows, nRows - nFirstRow);
            // The tally still holds this thread's previous block and has to start from zero before
            // the first view.
            std::fill(anSeen.begin(), anSeen.end(), 0);
            std::fill(anVisible.begin(), anVisible.end(), 0);
            std::fill(afSumX.begin(), afSumX.end(), 0.0f);
            std::fill(afSumY.begin(), afSumY.end(), 0.0f);
            std::fill(afSumZ.begin(), afSumZ.end(), 0.0f);
            for (int v = 0; v < nViews; ++v)
            {
                const SOcclusionView& view = aViews[std::size_t(v)];
                // Nine tables per view: three clip coordinates times three axes, each with G
                // entries.
                const float* pView = &afTerms[std::size_t(v) * 9 * uG];
                const float* pTile = afDepth.data() + auTileOrigin[std::size_t(v)];
                std::array<SOcclusionRowView, knBlockRows> aRows{};
                for (int i = 0; i < nBlockRows; ++i)
                {
                    SOcclusionRowView& row = aRows[std::size_t(i)];
                    row.m_fNear = view.m_fNear;
                    row.m_fFar = view.m_fFar;
                    row.m_fTile = fTile;
                    row.m_fLastPixel = fLastPixel;
                    // Turns the running row number back into y and z; a block may reach over the
                    // end of a slice.
                    const int y = (nFirstRow + i) % G;
                    const int z = nFirstSlab + (nFirstRow + i) / G;
                    for (int k = 0; k < 3; ++k)
                    {
                        // The three tables of this coordinate follow each other: x, then y from
                        // uG, then z from 2 * uG. Only x stays a pointer, as y and z are fixed for
                        // the row.
                        const float* pCoordinate = pView + std::size_t(k) * 3 * uG;
                        row.m_apX[k] = pCoordinate;
                        row.m_afY[k] = pCoordinate[uG + std::size_t(y)];
                        row.m_afZ[k] = pCoordinate[2 * uG + std::size_t(z)];
                        row.m_afT[k] = view.m_matViewProjection.m_afData[12 + k];
                    }
                }
                blockTests(aRows.data(), nBlockRows, G, pTile, nCanvas, view.m_vDirection, scratch, tally);
            }
            // Rows of the block follow each other in the cells as they do here.
            const int nFirstZ = nFirstSlab + nFirstRow / G;
            // Cell index of the block's first row. No other block writes to this range, so the
            // threads need no lock.
            std::array<float, 4>* pCells =
                &volume.m_aCells[(std::size_t(nFirstZ) * uG + std::size_t(nFirstRow % G)) * uG];
            for (std::size_t c = 0; c < std::size_t(nBlockRows) * uG; ++c)
            {
                // A cell at whose pixel no view shows geometry counts as fully open.
                float fOpen = 1.0f;
                if (anSeen[c] > 0)
                {
                    // The share of views that reach the cell, raised by a tenth and limited to 1,
                    // so that about 91 percent already counts as all.
                    const float D = std::clamp(1.1f * float(anVisible[c]) / float(anSeen[c]), 0.0f, 1.0f);
                    // A smooth step around a share of 1/3. 10 visible of 33 seen gives D = 1/3 and
                    // openness 0.5; D = 0 gives about 0.018 and D = 1 about 0.9997.
                    fOpen = 1.0f - 1.0f / (std::exp(12.0f * D - 4.0f) + 1.0f);
                }
                // The sum of the directions of the views that reach the cell. They run from the
                // eye towards the box, so the result points inwards along the open side.
                SVector3 vSum(afSumX[c], afSumY[c], afSumZ[c]);
                vSum.Normalize();
                pCells[c] = {vSum.x, vSum.y, vSum.z, fOpen};
            }
        }
    }
}

// Does nothing if the cells do not match the grid size, or if nPasses is zero or less.
void CAmbientOcclusion::BlurCells(SAmbientOcclusionVolume& volume, int nPasses)
{
    const int G = volume.m_nGridSize;
    if (G <= 0 || volume.m_aCells.size() != std::size_t(G) * std::size_t(G) * std::size_t(G))
        return;
    std::vector<float> afTerms;
    for (int nPass = 0; nPass < nPasses; ++nPass)
    {
        // Each pass takes its terms from the result of the one before, and takes them before any
        // cell is overwritten.
        OcclusionBlurTerms(volume.m_aCells, afTerms);
        OcclusionBlurSlabs(afTerms, volume, 0, G);
    }
}

bool CAmbientOcclusion::Compute(int nKind)
{
    // Apart from a computation in steps, which goes on afterwards.
    std::unique_ptr<SPendingCompute> pCompute = PlanCompute(nKind);
    // Nothing is stored unless planning and drawing both succeed, so a failure leaves the previous
    // volume in place.
    if (!pCompute || !DrawViews(*pCompute, int(pCompute->m_aViews.size())))
        return false;
    // With an unlimited budget BuildVolume finishes in this one call.
    BuildVolume(*pCompute, std::numeric_limits<std::size_t>::max());
    return true;
}

// Replaces any computation still under way. If planning fails, none is pending afterwards and
// ContinueCompute returns -1.
bool CAmbientOcclusion::BeginCompute(int nKind)
{
    m_bWaiting = false;
    m_pPending = PlanCompute(nKind);
    return m_pPending != nullptr;
}

// Returns the progress: below 1 while work remains, 1 once the volume is stored, and -1 if nothing
// is pending or drawing failed. It is meant to be called again until it returns 1 or -1.
float CAmbientOcclusion::ContinueCompute(int nViews, int nParts)
{
    if (!m_pPending)
        return -1.0f;
    // The volume is built in a call of its own: the last views and the build together would hold
    // the window twice as long as a step.
    const int nTotal = int(m_pPending->m_aViews.size());
    m_bWaiting = false;
    // Before anything is drawn the renderer has to report that it is ready. The first call passes
    // true and the repeats false; until it is ready, each call returns 0 with m_bWaiting set. Once
    // ready, drawing begins in the same call.
    if (m_pPending->m_nDrawn == 0 && m_pPending->m_nPart == 0)
    {
        const bool bReady = m_pRenderer->PrepareViews(!m_pPending->m_bPreparing);
        m_pPending->m_bPreparing = true;
        if (!bReady)
        {
            m_bWaiting = true;
            return 0.0f;
        }
    }
    if (m_pPending->m_nDrawn < nTotal)
    {
        // A view begun in parts is also finished in parts, even if nParts has since dropped to 1.
        // When drawing in parts, nViews is not used.
        const bool bInParts = m_pPending->m_nPart > 0 || nParts > 1;
        if (!(bInParts ? DrawViewPart(*m_pPending, nParts) : DrawViews(*m_pPending, nViews)))
        {
            // A failed drawing ends the whole computation; it has to be begun anew.
            m_pPending.reset();
            return -1.0f;
        }
        // The build counts as one more view, so drawing never reports 1: 32 of 64 views is 32 /
        // 65, and all 64 about 0.985.
        const float fPart = float(m_pPending->m_nPart) / float(m_pPending->m_nViewParts);
        return (float(m_pPending->m_nDrawn) + fPart) / float(nTotal + 1);
    }
    // The cells too go a share per call: an "Ultra" volume is a billion cell tests.
    if (!BuildVolume(*m_pPending, knCellTestsPerStep))
    {
        const SPendingCompute& pending = *m_pPending;
        const int G = std::max(pending.m_settings.m_nGrid, 1);
        const int nPasses = pending.m_settings.m_nBlurPasses;
        // Slices evaluated and slices blurred count alike. With a grid of 64, one pass and all
        // slices evaluated this is 64 / 129, about 0.5. The extra 1 in the divisor keeps it below
        // 1 until the volume is stored.
        const float fBuilt = float(std::max(pending.m_nSlabsDone, 0) + pending.m_nBlurPass * G + pending.m_nBlurSlabsDone) /
                             float(G * (1 + nPasses) + 1);
        return (float(nTotal) + fBuilt) / float(nTotal + 1);
    }
    m_pPending.reset();
    return 1.0f;
}

// Gathers all that the later steps need without touching a pending computation. Returns null
// without a start node, without a renderer, or when the box is invalid or has practically no size.
std::unique_ptr<CAmbientOcclusion::SPendingCompute> CAmbientOcclusion::PlanCompute(int nKind) const
{
    const SKindSettings settings = GetKindSettings(nKind);
    if (m_model.GetStartNode() == nullptr || !m_pRenderer)
        return nullptr;
    SBox box;
    m_model.GetBoundingBox(box);
    auto pCompute = std::make_unique<SPendingCompute>();
    if (!ExtendBox(box, settings.m_nGrid, pCompute->m_vMinimum, pCompute->m_vSize) ||
        pCompute->m_vSize.Length() < 1e-9f)
        return nullptr;
    pCompute->m_nKind = nKind;
    pCompute->m_settings = settings;
    // As many views as the canvas has tiles, so a canvas of 512 with tiles of 64 gets 64.
    const int nPerRow = settings.m_nCanvas / settings.m_nTile;
    pCompute->m_aViews = BuildViews(nKind, nPerRow * nPerRow, pCompute->m_vMinimum, pCompute->m_vSize);
    // Depth 1 is the far plane, so pixels that are never drawn count as background.
    pCompute->m_afDepth.assign(std::size_t(settings.m_nCanvas) * std::size_t(settings.m_nCanvas), 1.0f);
    return pCompute;
}

// Draws the next nViews views, at least one and at most what is left: with 62 of 64 done, a
// request for 8 draws 2. The count moves on only after success.
bool CAmbientOcclusion::DrawViews(SPendingCompute& compute, int nViews)
{
    // The outer max keeps the clamp's upper bound from falling below its lower one when no view is
    // left; the test that follows then returns false.
    const int nCount = std::clamp(nViews, 1, std::max(int(compute.m_aViews.size()) - compute.m_nDrawn, 1));
    if (compute.m_nDrawn >= int(compute.m_aViews.size()) ||
        !m_pRenderer->RenderOcclusionDepth(compute.m_aViews, compute.m_nDrawn, nCount, compute.m_settings.m_nCanvas,
                                           compute.m_settings.m_nTile, compute.m_afDepth))
        return false;
    compute.m_nDrawn += nCount;
    return true;
}

// Draws one part of the next view. With three parts, m_nPart goes to 1, then 2, and the third call
// sets it back to 0 and counts the view as drawn.
bool CAmbientOcclusion::DrawViewPart(SPendingCompute& compute, int nParts)
{
    if (compute.m_nDrawn >= int(compute.m_aViews.size()))
        return false;
    // The share of the geometry a part draws follows from the count: it stays for the whole view.
    if (compute.m_nPart == 0)
        compute.m_nViewParts = std::max(nParts, 1);
    if (!m_pRenderer->RenderOcclusionDepthPart(compute.m_aViews, compute.m_nDrawn, compute.m_nPart,
                                               compute.m_nViewParts, compute.m_settings.m_nCanvas,
                                               compute.m_settings.m_nTile, compute.m_afDepth))
        return false;
    if (++compute.m_nPart >= compute.m_nViewParts)
    {
        compute.m_nPart = 0;
        ++compute.m_nDrawn;
    }
    return true;
}

// Carries on where the last call stopped: prepare the depths, evaluate slices, blur, store.
// Returns true once the volume is stored and false if another call is needed. uBudget is counted
// in cell tests.
bool CAmbientOcclusion::BuildVolume(SPendingCompute& pending, std::size_t uBudget)
{
    const std::vector<SOcclusionView>& aViews = pending.m_aViews;
    std::vector<float>& afDepth = pending.m_afDepth;
    const int nCanvas = pending.m_settings.m_nCanvas;
    const int nTile = pending.m_settings.m_nTile;
    const int nPerRow = nCanvas / nTile;
    const int G = pending.m_settings.m_nGrid;
    SAmbientOcclusionVolume& volume = pending.m_volume;
    // A negative count means the depths are not prepared yet. This must happen only once, as it
    // converts the picture in place and a second conversion would distort it.
    if (pending.m_nSlabsDone < 0)
    {
#pragma omp parallel for schedule(static)
        // Each view converts its own tile with its own near and far bounds. The tiles do not
        // overlap, so the threads do not meet.
        for (int v = 0; v < int(aViews.size()); ++v)
        {
            const SOcclusionView& view = aViews[std::size_t(v)];
            const int x0 = (v % nPerRow) * nTile;
            const int y0 = (v / nPerRow) * nTile;
            for (int y = y0; y < y0 + nTile; ++y)
                for (int x = x0; x < x0 + nTile; ++x)
                {
                    float& d = afDepth[std::size_t(y) * std::size_t(nCanvas) + std::size_t(x)];
                    d = LinearDepth(d, view.m_fNear, view.m_fFar);
                }
        }
        // Thin twigs seen in no pixel of a small tile would leave holes: background takes its nearest
        // neighbour.
        OcclusionDilateBackground(afDepth, nCanvas);
        // The second call fills from the result of the first, so geometry grows by up to two
        // pixels in all.
        OcclusionDilateBackground(afDepth, nCanvas);
        volume.m_nGridSize = G;
        volume.m_vMinimum = pending.m_vMinimum;
        volume.m_vSize = pending.m_vSize;
        volume.m_aCells.assign(std::size_t(G) * std::size_t(G) * std::size_t(G), {0.0f, 0.0f, 0.0f, 1.0f});
        pending.m_nSlabsDone = 0;
    }
    // At least one slice a call, however small the budget.
    const std::size_t uSlab = std::size_t(G) * std::size_t(G);
    // The cost of one slice. A grid of 64 with 64 views takes 262144 tests, so a step's budget of
    // 2^23 covers 32 slices; with a grid of 256 it covers only 2.
    const std::size_t uSlabTests = uSlab * std::max<std::size_t>(aViews.size(), 1);
    if (pending.m_nSlabsDone < G)
    {
        const int nSlabs = int(std::clamp<std::size_t>(uBudget / uSlabTests, 1, std::size_t(G)));
        EvaluateCellSlabs(volume, aViews, afDepth, nCanvas, nTile, pending.m_nSlabsDone, nSlabs);
        pending.m_nSlabsDone = std::min(pending.m_nSlabsDone + nSlabs, G);
        const std::size_t uUsed = std::size_t(nSlabs) * uSlabTests;
        // The budget is unsigned, so it is held at zero here instead of wrapping round to a huge
        // number.
        uBudget = uBudget > uUsed ? uBudget - uUsed : 0;
        // Without blur passes the volume can be stored at once, even with the budget used up.
        if (pending.m_nSlabsDone < G || (uBudget == 0 && pending.m_settings.m_nBlurPasses > 0))
            return false;
    }
    // The cells one blurred cell reads, itself included; each is charged to the budget like a cell
    // test.
    constexpr std::size_t kuNeighbours = 27;
    while (pending.m_nBlurPass < pending.m_settings.m_nBlurPasses)
    {
        // The terms are made only at the start of a pass and kept between calls. Made again
        // halfway, they would mix blurred and unblurred slices.
        if (pending.m_nBlurSlabsDone == 0)
            OcclusionBlurTerms(volume.m_aCells, pending.m_afBlurTerms);
        // A remainder too small for a whole slice still pays for one, so a call may run slightly
        // over its budget.
        const int nSlabs = int(std::clamp<std::size_t>(uBudget / (uSlab * kuNeighbours), 1, std::size_t(G)));
        OcclusionBlurSlabs(pending.m_afBlurTerms, volume, pending.m_nBlurSlabsDone,
                           std::min(pending.m_nBlurSlabsDone + nSlabs, G));
        pending.m_nBlurSlabsDone = std::min(pending.m_nBlurSlabsDone + nSlabs, G);
        const std::size_t uUsed = std::size_t(nSlabs) * uSlab * kuNeighbours;
        uBudget = uBudget > uUsed ? uBudget - uUsed : 0;
        // The pass is complete; resetting the slice count makes the next pass build fresh terms
        // from the cells just blurred.
        if (pending.m_nBlurSlabsDone >= G)
        {
            pending.m_nBlurSlabsDone = 0;
            ++pending.m_nBlurPass;
        }
        // If the last pass has just ended, the volume is stored in this call even with no budget
        // left.
        if (uBudget == 0 && pending.m_nBlurPass < pending.m_settings.m_nBlurPasses)
            return false;
    }
    pending.m_afBlurTerms.clear();

    // The grid size goes with the cells: a volume that could not be built keeps its last result.
    m_aVolumes[std::size_t(GetVolumeIndex(pending.m_nKind))] = std::move(volume);
    // Without an application object the volume is stored all the same, only no redraw is asked
    // for.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
    return true;
}
