/*
 * Turns a Bezier curve into a table of heights at even steps of x, and answers value lookups and
 * density-weighted placements from it. Simple shapes get a kind instead of a table, and Evaluate
 * computes those directly. Work is lazy: value lookups that find the stale flag set call
 * RebuildTable, while the density methods go through RefreshAreas and UpdateArea, which force a
 * real table because they walk its entries. Placement lists are kept in a map that is dropped when
 * a stale area is refreshed, single random draws in an array that is zeroed when the table
 * changes.
 */
#include "framework/ZelBezierSpline.h"

#include "framework/RandomTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

// Each curve's own lock guards its table rebuilds, area updates and cache: threads that seed the
// nodes of a loaded tree rebuild many curves' tables at once. Readers test the stale flag without
// it and read the table without it: a table is published complete before the flag or kind that
// lets them read it.

namespace
{

// Floor for the density of one entry in the walks that use it, so that flat stretches at height 0
// still use up some of the step: with a step of 1, about 100 empty entries in a row yield a
// position.
constexpr float c_fMinimumDensity = 0.01f;

// A kept draw: known, found, the table entry it stopped at and the density left over there.
constexpr std::uint64_t kuDrawKnown = std::uint64_t(1) << 63;
constexpr std::uint64_t kuDrawFound = std::uint64_t(1) << 62;

float ClampUnit(float fX)
{
    // NaN goes to 0 as well.
    if (!(fX >= 0.0f))
        return 0.0f;
    return fX > 1.0f ? 1.0f : fX;
}

} // namespace

// Reads four Bezier points without checking, so the caller must make sure that there is exactly
// one cubic; RebuildTable tests for size 4 first. The tests run in order and the first match wins;
// whatever matches none is KIND_GENERAL and gets a table.
int ZelBezierSpline::DetectKind() const
{
    const auto Near = [](float fA, float fB) { return std::fabs(fA - fB) < 1e-5f; };
    const std::vector<SPoint>& aPoints = GetBezierPoints();
    const SPoint& p0 = aPoints[0];
    const SPoint& h0 = aPoints[1];
    const SPoint& h1 = aPoints[2];
    const SPoint& p1 = aPoints[3];
    // Compares the slope of each handle with that of the straight line: a start handle from (0, 0)
    // to (0.25, 0.25) gives 0.25 / 0.25 = 1. A handle without extent in x passes before the
    // division, which would otherwise be by zero.
    const auto SlopesAre = [&](float fSlope) {
        const float fStartDX = h0.m_fX - p0.m_fX;
        const float fEndDX = p1.m_fX - h1.m_fX;
        return (Near(fStartDX, 0.0f) || Near((h0.m_fY - p0.m_fY) / fStartDX, fSlope)) &&
               (Near(fEndDX, 0.0f) || Near((p1.m_fY - h1.m_fY) / fEndDX, fSlope));
    };

    if (Near(p0.m_fY, 0.0f) && Near(p1.m_fY, 0.0f) && (Near(h0.m_fX, 0.0f) || Near(h0.m_fY, 0.0f)) &&
        (Near(h1.m_fX, 1.0f) || Near(h1.m_fY, 0.0f)))
        return KIND_CONSTANT_ZERO;
    if (Near(p0.m_fY, 0.0f) && Near(p1.m_fY, 1.0f) && SlopesAre(1.0f))
        return KIND_LINEAR_GROWTH;
    if (Near(p0.m_fY, 1.0f) && Near(p1.m_fY, 0.0f) && SlopesAre(-1.0f))
        return KIND_LINEAR_DECAY;
    if (Near(p0.m_fY, 1.0f) && Near(p1.m_fY, 1.0f) && (Near(h0.m_fX, 0.0f) || Near(h0.m_fY, 1.0f)) &&
        (Near(h1.m_fX, 1.0f) || Near(h1.m_fY, 1.0f)))
        return KIND_CONSTANT_ONE;
    return KIND_GENERAL;
}

namespace
{
// The point at parameter u of the curve through the control points: one cubic per pair of points.
inline ZelBezierSpline::SPoint PointOnCurve(const std::vector<ZelBezierSpline::SControlPoint>& aControlPoints,
                                           const std::vector<ZelBezierSpline::SPoint>& aBezierPoints, float fU)
{
    // Neighbouring cubics share an end point, so segment s starts at Bezier point 3 * s and
    // aBezierPoints must hold 3 * (nPoints - 1) + 1 entries. With three control points, u = 0.75
    // gives 1.5: segment 1, which starts at point 3, at t = 0.5.
    const int nPoints = int(aControlPoints.size());
    if (nPoints < 2)
        return {0.0f, 0.0f};
    fU = ClampUnit(fU);
    const float fSegment = fU * float(nPoints - 1);
    const int nSegment = int(fSegment);
    // u = 1 lands on the segment after the last one. Returning the end point here keeps the read
    // below inside the array.
    if (nSegment >= nPoints - 1)
        return {aControlPoints.back().m_fX, aControlPoints.back().m_fY};
    const float fT = fSegment - float(nSegment);

    // Each coordinate in locals of its own: kept as pairs in memory, every step's stores stalled
    // the loads of the next.
    const ZelBezierSpline::SPoint* p = &aBezierPoints[size_t(3 * nSegment)];
    // De Casteljau's scheme: three blends between the four points, two between those, and a last
    // one that gives the point.
    const auto lerp = [fT](float fA, float fB) { return fA + (fB - fA) * fT; };
    const float fX01 = lerp(p[0].m_fX, p[1].m_fX), fX12 = lerp(p[1].m_fX, p[2].m_fX), fX23 = lerp(p[2].m_fX, p[3].m_fX);
    const float fY01 = lerp(p[0].m_fY, p[1].m_fY), fY12 = lerp(p[1].m_fY, p[2].m_fY), fY23 = lerp(p[2].m_fY, p[3].m_fY);
    const float fX012 = lerp(fX01, fX12), fX123 = lerp(fX12, fX23);
    const float fY012 = lerp(fY01, fY12), fY123 = lerp(fY12, fY23);
    return {lerp(fX012, fX123), lerp(fY012, fY123)};
}
} // namespace

// Shape() is called once, so that the control points and the Bezier points are taken from the same
// object.
ZelBezierSpline::SPoint ZelBezierSpline::PointAtParameter(float fU) const
{
    const SShape& shape = Shape();
    return PointOnCurve(shape.m_aControlPoints, shape.m_aBezierPoints, fU);
}

// Brings the table or the kind up to date under the curve's lock. With bAllowKinds false a simple
// shape gets a full table too, which callers need that walk the entries rather than evaluate. The
// lock is a plain std::mutex, so no caller may hold it already.
void ZelBezierSpline::RebuildTable(bool bAllowKinds) const
{
    // In draw mode the table is not derived from the control points, and sampling them would
    // overwrite it. The flag is tested again under the lock, since it may have changed while
    // waiting.
    if (IsDrawMode())
        return;

    {
        const std::lock_guard<std::mutex> lock(m_tableLock);
        const uint8_t uFlags = m_uFlags.load(std::memory_order_acquire);
        // Tested under the lock: a thread that waited while another one rebuilt finds nothing left
        // to do. The second half turns a curve that was given a kind earlier into one with a
        // table, even though it is not stale.
        const bool bWanted = (uFlags & FLAG_TABLE_STALE) != 0 || (!bAllowKinds && GetKind() != KIND_GENERAL);
        if ((uFlags & FLAG_DRAW_MODE) == 0 && bWanted)
        {
            int nKind = KIND_GENERAL;
            const std::vector<SControlPoint>& aControlPoints = GetControlPoints();
            if (bAllowKinds && GetBezierPoints().size() == 4)
                nKind = DetectKind();

            // The kinds need no entries, so the table is emptied and only the range is set: a
            // linear kind gets 0 to 1, a constant kind its one height at both ends.
            if (nKind != KIND_GENERAL)
            {
                m_fMinimum = (nKind == KIND_CONSTANT_ONE) ? 1.0f : 0.0f;
                m_fMaximum = (nKind == KIND_CONSTANT_ZERO) ? 0.0f : 1.0f;
                m_aTable.clear();
            }
            else
            {
                // Built in a local vector and swapped in when complete, so that m_aTable does not
                // pass through half-filled states.
                std::vector<SPoint> aTable(c_nTableSize);
                if (aControlPoints.size() < 2)
                {
                    // Nothing to sample: a single point holds its height, no point gives 0.
                    const float fY = aControlPoints.empty() ? 0.0f : aControlPoints.front().m_fY;
                    for (int i = 0; i < c_nTableSize; ++i)
                        aTable[size_t(i)] = {float(i) / 1000.0f, fY};
                }
                else
                {
                    std::vector<SPoint> aSamples(c_nTableSize);
                    // The sampling inlined: a call per sample was a good part of the table's cost.
                    const std::vector<SPoint>& aBezierPoints = GetBezierPoints();
                    for (int i = 0; i < c_nTableSize; ++i)
                        aSamples[size_t(i)] = PointOnCurve(aControlPoints, aBezierPoints, float(i) / 1000.0f);

                    // Resample at even x: the Bezier parameter does not run evenly in x.
                    aTable[0] = {aControlPoints.front().m_fX, aControlPoints.front().m_fY};
                    // fX only rises, so the search for its segment resumes at the last one found.
                    // If no pair of samples encloses fX, j stays and the line through that last
                    // pair is extended to fX.
                    int j = 0;
                    for (int i = 1; i < c_nTableSize - 1; ++i)
                    {
                        const float fX = float(i) / 1000.0f;
                        for (int k = j; k < c_nTableSize - 1; ++k)
                        {
                            if (aSamples[size_t(k)].m_fX <= fX && fX < aSamples[size_t(k + 1)].m_fX)
                            {
                                j = k;
                                break;
                            }
                        }
                        const SPoint& a = aSamples[size_t(j)];
                        const SPoint& b = aSamples[size_t(j + 1)];
                        const float fDX = b.m_fX - a.m_fX;
                        // Blends along the pair: from (0.0995, 0.2) to (0.1005, 0.4), x = 0.1
                        // gives 0.2 + 0.2 * 0.0005 / 0.001 = 0.3. Two samples at the same x have
                        // no slope, so the first one's height is taken instead of dividing by
                        // zero.
                        const float fY = fDX != 0.0f ? a.m_fY + (b.m_fY - a.m_fY) * (fX - a.m_fX) / fDX : a.m_fY;
                        aTable[size_t(i)] = {fX, fY};
                    }
                    // Both ends are copied from the control points, not interpolated, so the table
                    // starts and ends at their exact heights.
                    aTable[c_nTableSize - 1] = {aControlPoints.back().m_fX, aControlPoints.back().m_fY};
                }

                float fMinimum = aTable[0].m_fY;
                float fMaximum = fMinimum;
                for (int i = 1; i < c_nTableSize; ++i)
                {
                    const float fY = aTable[size_t(i)].m_fY;
                    if (fY < fMinimum)
                        fMinimum = fY;
                    else if (fY > fMaximum)
                        fMaximum = fY;
                }
                m_fMinimum = fMinimum;
                m_fMaximum = fMaximum;
                m_aTable.swap(aTable);
            }
            // The table must be in place before the kind says that it can be read. The kept draws
            // hold entry numbers and remainders of the old table, so they go before the stale flag
            // is cleared.
            m_nKind.store(nKind, std::memory_order_release);
            ForgetDensityDraws();
            ClearFlags(FLAG_TABLE_STALE | FLAG_TABLE_ALTERED);
            // Set after every forced build, whether or not the shape would have qualified for a
            // kind.
            if (!bAllowKinds)
                SetFlags(FLAG_TABLE_ALTERED);
        }
    }
}

// Height at fX, which is clamped to 0..1 with NaN taken as 0. A second curve is evaluated by a
// call of its own, so it rebuilds its own table if needed and may be of another kind; the two
// heights are added.
float ZelBezierSpline::Evaluate(float fX, const ZelBezierSpline* pSecond) const
{
    if (IsTableStale())
        RebuildTable(true);
    fX = ClampUnit(fX);

    float fValue = 0.0f;
    switch (GetKind())
    {
    case KIND_CONSTANT_ONE:
        fValue = 1.0f;
        break;
    case KIND_CONSTANT_ZERO:
        fValue = 0.0f;
        break;
    case KIND_LINEAR_GROWTH:
        fValue = fX;
        break;
    case KIND_LINEAR_DECAY:
        fValue = 1.0f - fX;
        break;
    default:
        // A drawn curve whose table was cut short by an edit has nothing to read.
        if (m_aTable.size() >= size_t(c_nTableSize))
        {
            // fX = 0.5 gives 499.5, so k is 499 and entries 499 and 500 are blended. The branch
            // for the last entry keeps k + 1 inside the table.
            const int k = int(fX * 999.0f);
            if (k >= c_nTableSize - 1)
            {
                fValue = m_aTable[c_nTableSize - 1].m_fY;
            }
            else
            {
                const float fY0 = m_aTable[size_t(k)].m_fY;
                const float fY1 = m_aTable[size_t(k + 1)].m_fY;
                fValue = fY0 + (fY1 - fY0) * (fX - float(k) * c_fTableStep) / c_fTableStep;
            }
        }
        break;
    }

    if (pSecond != nullptr)
        fValue += pSecond->Evaluate(fX);
    return fValue;
}

// Like Evaluate, but without the clamp: lines and constants simply go on beyond 0..1, while a
// tabled curve repeats, each repeat shifted by the height gained over one length.
float ZelBezierSpline::EvaluateContinued(float fX, const ZelBezierSpline* pSecond) const
{
    if (IsTableStale())
        RebuildTable(true);
    float fValue = 0.0f;
    switch (GetKind())
    {
    case KIND_CONSTANT_ONE:
        fValue = 1.0f;
        break;
    case KIND_CONSTANT_ZERO:
        fValue = 0.0f;
        break;
    case KIND_LINEAR_GROWTH:
        fValue = fX;
        break;
    case KIND_LINEAR_DECAY:
        fValue = 1.0f - fX;
        break;
    default:
    {
        if (m_aTable.size() < size_t(c_nTableSize))
            return 0.0f;
        // If the table runs from 0.2 to 0.5 the rise is 0.3: x = 2.25 gives the height at 0.25
        // plus 2 * 0.3. Because floor rounds down, x = -0.25 gives n = -1 and f = 0.75, thus the
        // height at 0.75 minus 0.3.
        const float n = std::floor(fX);
        const float f = ClampUnit(fX - n);
        const float fRise = m_aTable[c_nTableSize - 1].m_fY - m_aTable[0].m_fY;
        float fValueAt = Evaluate(f);
        float fSecondRise = 0.0f;
        if (pSecond != nullptr)
        {
            fValueAt += pSecond->Evaluate(f);
            // Taken through Evaluate and not from the entries, since the second curve may have a
            // kind and an empty table.
            fSecondRise = pSecond->Evaluate(1.0f) - pSecond->Evaluate(0.0f);
        }
        return fValueAt + n * (fRise + fSecondRise);
    }
    }
    if (pSecond != nullptr)
        fValue += pSecond->EvaluateContinued(fX);
    return fValue;
}

// Steps along x until the summed height first exceeds fValue, then interpolates between the last
// two steps. On a curve that rises and falls this is the first crossing from below; a curve that
// starts above fValue gives 0.
float ZelBezierSpline::Solve(float fValue, const ZelBezierSpline* pSecond) const
{
    float fPreviousX = 0.0f;
    float fPrevious = 0.0f;
    for (int i = 0;; ++i)
    {
        const float fX = float(i) * c_fTableStep;
        if (fX > 1.0f)
            break;
        const float f = Evaluate(fX, pSecond);
        if (f > fValue)
        {
            if (i == 0)
                return 0.0f;
            // With fValue 0.5, a height of 0.4 at x = 0.3 and 0.6 at 0.301 give 0.3 + 0.001 * 0.1
            // / 0.2 = 0.3005. The previous height did not exceed fValue and this one does, so the
            // divisor is above zero.
            return fPreviousX + (fX - fPreviousX) * (fValue - fPrevious) / (f - fPrevious);
        }
        fPreviousX = fX;
        fPrevious = f;
    }
    return fValue;
}

// Sums the entries without multiplying by the step, so 1000 entries of height 0.5 make an area of
// 500; negative heights count as 0. RebuildTable takes the same lock and therefore has to run
// before it is taken here.
void ZelBezierSpline::UpdateArea() const
{
    if (IsTableStale() || GetKind() != KIND_GENERAL)
        RebuildTable(false);

    {
        const std::lock_guard<std::mutex> lock(m_tableLock);
        if (IsAreaStale())
        {
            float fArea = 0.0f;
            for (const SPoint& entry : m_aTable)
                fArea += std::max(entry.m_fY, 0.0f);
            // The sum is stored before the flag is cleared, as a thread that finds the flag clear
            // uses m_fArea without the lock.
            m_fArea = fArea;
            ClearFlags(FLAG_AREA_STALE);
        }
    }
}

void ZelBezierSpline::ClearCache() const
{
    {
        const std::lock_guard<std::mutex> lock(m_tableLock);
        m_pDistributionCache.reset();
        ForgetDensityDraws();
    }
}

// Takes no lock itself, so that RebuildTable and ClearCache can call it while they hold theirs. A
// word of 0 means not drawn yet.
void ZelBezierSpline::ForgetDensityDraws() const
{
    // Kept, not freed: a draw on another thread may be reading it.
    if (std::atomic<std::uint64_t>* pDraws = m_pDensityDraws.load(std::memory_order_acquire))
    {
        for (std::uint32_t i = 0; i < kuiRandomTableSize; ++i)
            pDraws[i].store(0, std::memory_order_relaxed);
    }
}

// Makes the array on first use, without the lock. Threads may race here: one exchange succeeds,
// and the others delete their own array and return the winner's, which the failed exchange has put
// into pDraws. The empty parentheses zero the words, marking every draw as unknown.
std::atomic<std::uint64_t>* ZelBezierSpline::DensityDraws() const
{
    std::atomic<std::uint64_t>* pDraws = m_pDensityDraws.load(std::memory_order_acquire);
    if (pDraws != nullptr)
        return pDraws;
    auto* pNew = new std::atomic<std::uint64_t>[kuiRandomTableSize]();
    if (m_pDensityDraws.compare_exchange_strong(pDraws, pNew, std::memory_order_acq_rel))
        return pNew;
    delete[] pNew;
    return pDraws;
}

// Has to run before m_fArea or the entries are used for densities. The cache is cleared before
// UpdateArea resets the flag: the other way round, a thread could see a fresh area and still find
// the old placements.
void ZelBezierSpline::RefreshAreas(const ZelBezierSpline* pSecond) const
{
    // A stale area means the shape changed since the cached placements were made.
    if (IsAreaStale())
    {
        ClearCache();
        UpdateArea();
    }
    if (pSecond != nullptr && pSecond->IsAreaStale())
    {
        pSecond->ClearCache();
        pSecond->UpdateArea();
    }
}

// Copies the list while holding the lock, so the caller's result does not depend on what later
// happens to the map. On a miss aOut is left as it was.
bool ZelBezierSpline::LookUpCache(const SCacheKey& key, std::vector<float>& aOut) const
{
    bool bFound = false;
    {
        const std::lock_guard<std::mutex> lock(m_tableLock);
        if (m_pDistributionCache != nullptr)
        {
            const auto it = m_pDistributionCache->find(key);
            if (it != m_pDistributionCache->end())
            {
                aOut = it->second;
                bFound = true;
            }
        }
    }
    return bFound;
}

void ZelBezierSpline::StoreInCache(const SCacheKey& key, const std::vector<float>& aValues) const
{
    {
        const std::lock_guard<std::mutex> lock(m_tableLock);
        if (m_pDistributionCache == nullptr)
            m_pDistributionCache = std::make_unique<std::map<SCacheKey, std::vector<float>>>();
        (*m_pDistributionCache)[key] = aValues;
    }
}

// Maps fU in 0..1 to an x so that tall parts of the curve receive more of the range. In a table of
// 1000 entries of height 1, fU = 0.25 leaves 250 to use up, which falls below zero at entry 250.
float ZelBezierSpline::SampleByDensity(float fU, const ZelBezierSpline* pSecond) const
{
    if (fU <= 0.0f)
        return 0.0f;
    if (fU >= 1.0f)
        return 1.0f;

    RefreshAreas(pSecond);
    const float fArea = m_fArea + (pSecond != nullptr ? pSecond->m_fArea : 0.0f);
    if (!(fArea > 0.0f))
        return 0.0f;

    float fRemaining = fArea * fU;
    const size_t nEntries =
        pSecond != nullptr ? std::min(m_aTable.size(), pSecond->m_aTable.size()) : m_aTable.size();
    for (size_t i = 0; i < nEntries; ++i)
    {
        float fY = m_aTable[i].m_fY;
        if (pSecond != nullptr)
            fY += pSecond->m_aTable[i].m_fY;
        fRemaining -= std::max(fY, c_fMinimumDensity);
        if (fRemaining < 0.0f)
            return m_aTable[i].m_fX;
    }
    // Rounding can leave a little over after the last entry; the draw then belongs to the end of
    // the table.
    return nEntries > 0 ? m_aTable[nEntries - 1].m_fX : 0.0f;
}

// Picks a point under the curve: x comes from the entry where the draw is used up, y is what was
// left of it there. With heights of 0.5, a start of 250.25 has 0.25 left after 500 entries, so
// entry 500 is returned with y = 0.25. Unlike SampleByDensity it applies no floor to the heights.
bool ZelBezierSpline::SampleRandomByDensity(uint32_t& uRandomIndex, SPoint& out, const ZelBezierSpline* pSecond) const
{
    RefreshAreas(pSecond);
    const float fArea = m_fArea + (pSecond != nullptr ? pSecond->m_fArea : 0.0f);
    if (!(fArea > 0.0f))
        return false;

    // uRandomIndex is read again below, after this call, as an index into the kept draws, so by
    // then it must be less than kuiRandomTableSize.
    float fRemaining = fArea * DrawRandom(uRandomIndex);
    // The outcome depends only on the cursor while the table stays; with a second curve it would
    // depend on that one too, and such draws are rare.
    std::atomic<std::uint64_t>* pDraw = pSecond == nullptr ? &DensityDraws()[uRandomIndex] : nullptr;
    if (pDraw != nullptr)
    {
        const std::uint64_t uKept = pDraw->load(std::memory_order_relaxed);
        if (uKept != 0)
        {
            // A known draw without the found bit is a remembered miss and spares the walk through
            // the whole table.
            if ((uKept & kuDrawFound) == 0)
                return false;
            out = {m_aTable[size_t((uKept >> 32) & 0xFFFF)].m_fX, std::bit_cast<float>(std::uint32_t(uKept))};
            return true;
        }
    }
    const size_t nEntries =
        pSecond != nullptr ? std::min(m_aTable.size(), pSecond->m_aTable.size()) : m_aTable.size();
    for (size_t i = 0; i < nEntries; ++i)
    {
        float fY = m_aTable[i].m_fY;
        if (pSecond != nullptr)
            fY += pSecond->m_aTable[i].m_fY;
        if (fRemaining - fY <= 0.0f)
        {
            out = {m_aTable[i].m_fX, fRemaining};
            // The whole outcome sits in one word, so a reader on another thread sees all of it or
            // nothing, and relaxed order is enough. Entry 300 with 0.5 left is kept as
            // 0xC000012C3F000000: flags, entry number, then the bits of the float.
            if (pDraw != nullptr)
                pDraw->store(kuDrawKnown | kuDrawFound | (std::uint64_t(i) << 32) |
                                 std::bit_cast<std::uint32_t>(fRemaining),
                             std::memory_order_relaxed);
            return true;
        }
        fRemaining -= fY;
    }
    if (pDraw != nullptr)
        pDraw->store(kuDrawKnown, std::memory_order_relaxed);
    return false;
}

// Places positions where the running density passes each multiple of area / nCount, between a
// fixed 0 and 1. For 1000 entries of height 1 and nCount = 4 the step is 250 and the result 0,
// 0.25, 0.5, 0.75, 1. A count below 2 or an empty area gives just 0 and 1.
void ZelBezierSpline::SamplePositions(unsigned int nCount, std::vector<float>& aOut, const ZelBezierSpline* pSecond,
                                      bool bInvert) const
{
    // The last field is false here and true in DistributePositions, which keeps their different
    // results for equal arguments apart in the shared map.
    const SCacheKey key(nCount, reinterpret_cast<uintptr_t>(pSecond), bInvert, false);
    if (!IsAreaStale() && (pSecond == nullptr || !pSecond->IsAreaStale()) && LookUpCache(key, aOut))
        return;
    RefreshAreas(pSecond);

    std::vector<float> aPositions = {0.0f};
    if (pSecond != nullptr)
    {
        // Inverting is not applied with a second curve.
        const float fArea = m_fArea + pSecond->m_fArea;
        if (fArea > 0.0f && nCount > 1)
        {
            const float fStep = fArea / float(nCount);
            float fRemaining = fStep;
            const size_t nEntries = std::min(m_aTable.size(), pSecond->m_aTable.size());
            for (size_t i = 0; i < nEntries; ++i)
            {
                fRemaining -= std::max(m_aTable[i].m_fY + pSecond->m_aTable[i].m_fY, c_fMinimumDensity);
                if (fRemaining < 0.0f)
                {
                    aPositions.push_back(m_aTable[i].m_fX);
                    fRemaining += fStep;
                }
            }
        }
    }
    else
    {
        const float fArea = bInvert ? 1000.0f - m_fArea : m_fArea;
        if (fArea > 0.0f && nCount > 1)
        {
            const float fStep = fArea / float(nCount);
            float fRemaining = fStep;
            for (const SPoint& entry : m_aTable)
            {
                const float fDensity = bInvert ? 1.0f - entry.m_fY : entry.m_fY;
                fRemaining -= std::max(fDensity, c_fMinimumDensity);
                // One test per entry, so an entry yields at most one position. When the step is
                // smaller than the heights, fewer than nCount positions come out.
                if (fRemaining < 0.0f)
                {
                    aPositions.push_back(entry.m_fX);
                    fRemaining += fStep;
                }
            }
        }
    }
    if (aPositions.back() < 1.0f)
        aPositions.push_back(1.0f);

    // Stored before the move, which may leave aPositions empty.
    StoreInCache(key, aPositions);
    aOut = std::move(aPositions);
}

// Interpolates inside an entry instead of taking its x, and can place several positions in one
// entry. The first position lies where the density begins, which need not be 0.
void ZelBezierSpline::DistributePositions(unsigned int nCount, std::vector<float>& aOut,
                                          const ZelBezierSpline* pSecond, bool bInvert) const
{
    const SCacheKey key(nCount, reinterpret_cast<uintptr_t>(pSecond), bInvert, true);
    if (!IsAreaStale() && (pSecond == nullptr || !pSecond->IsAreaStale()) && LookUpCache(key, aOut))
        return;
    RefreshAreas(pSecond);

    const auto Density = [bInvert](float fY) { return bInvert ? 1.0f - fY : fY; };
    float fArea = bInvert ? 1000.0f - m_fArea : m_fArea;
    if (pSecond != nullptr)
        fArea += bInvert ? 1000.0f - pSecond->m_fArea : pSecond->m_fArea;

    std::vector<float> aPositions;
    if (fArea > 0.0f && nCount > 1)
    {
        const float fStep = fArea / float(nCount);
        const size_t nEntries =
            pSecond != nullptr ? std::min(m_aTable.size(), pSecond->m_aTable.size()) : m_aTable.size();
        float fTarget = 0.0f;
        float fBefore = 0.0f;
        bool bStalled = false;
        for (size_t i = 0; i < nEntries && !bStalled; ++i)
        {
            float fAfter = fBefore + std::max(Density(m_aTable[i].m_fY), 0.0f);
            if (pSecond != nullptr)
                fAfter += std::max(Density(pSecond->m_aTable[i].m_fY), 0.0f);
            while (fAfter > fTarget)
            {
                // If the sum goes from 10 to 12 within entry 40 and the target is 11, the position
                // is 40.5 steps. The target is never below fBefore, and the loop condition puts
                // fAfter above it, so the divisor is positive.
                aPositions.push_back(((fTarget - fBefore) / (fAfter - fBefore) + float(i)) * c_fTableStep);
                const float fNext = fTarget + fStep;
                // A step too small to move the target would otherwise never end this loop.
                if (!(fNext > fTarget))
                {
                    bStalled = true;
                    break;
                }
                fTarget = fNext;
            }
            fBefore = fAfter;
        }
    }
    // Interpolating in the last entry can go past 1. Such positions are removed before the closing
    // 1 is added, which keeps the list ascending.
    while (!aPositions.empty() && aPositions.back() > 1.0f)
        aPositions.pop_back();
    if (aPositions.size() < 2)
        aPositions = {0.0f, 1.0f};
    else if (aPositions.back() < 1.0f)
        aPositions.push_back(1.0f);

    StoreInCache(key, aPositions);
    aOut = std::move(aPositions);
}

// Raises the heights to fPower in the table itself, so later lookups read the raised heights until
// a rebuild. A power of 2 turns 0.5 into 0.25 and leaves 1 as it is, which draws the positions
// towards the peaks. The result is not cached.
void ZelBezierSpline::BuildDistribution(unsigned int nCount, std::vector<float>& aOut, float fPower)
{
    RebuildTable(false);
    // The raised table draws otherwise.
    ForgetDensityDraws();
    SetFlags(FLAG_TABLE_ALTERED);
    float fArea = 0.0f;
    for (SPoint& entry : m_aTable)
    {
        entry.m_fY = std::pow(entry.m_fY, fPower);
        fArea += std::max(entry.m_fY, 0.0f);
    }
    m_fArea = fArea;

    aOut.assign(1, 0.0f);
    if (fArea > 0.0f && nCount > 1)
    {
        const float fStep = fArea / float(nCount);
        float fRemaining = fStep;
        for (const SPoint& entry : m_aTable)
        {
            fRemaining -= std::max(entry.m_fY, c_fMinimumDensity);
            if (fRemaining < 0.0f)
            {
                // Keeps the list strictly ascending: a crossing at x = 0 adds nothing, as 0 is
                // already there. The step is still added below, so the crossing counts as used.
                if (entry.m_fX > aOut.back())
                    aOut.push_back(entry.m_fX);
                fRemaining += fStep;
            }
        }
    }
    if (aOut.back() < 1.0f)
        aOut.push_back(1.0f);
}
