#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

// A curve on [0, 1] drawn as control points with tangents (a composite cubic Bezier) and evaluated
// through a lazily rebuilt table of 1000 samples; it also serves as a density for placing positions.
// Evaluation and density queries may run from many threads at once; edits may not.
class ZelBezierSpline final
{
public:
    struct SControlPoint
    {
        float m_fX = 0.0f;
        float m_fY = 0.0f;
        float m_fTangentX = 1.0f; // stored normalised unless zero
        float m_fTangentY = 0.0f;
        float m_fLength = 0.0f;
    };

    struct SPoint
    {
        float m_fX = 0.0f;
        float m_fY = 0.0f;
    };

    // Shapes evaluated without a table; the numbers are those of the presets with these shapes.
    enum EKind : int32_t
    {
        KIND_GENERAL = 0,
        KIND_CONSTANT_ONE = 1,
        KIND_CONSTANT_ZERO = 2,
        KIND_LINEAR_GROWTH = 4,
        KIND_LINEAR_DECAY = 5,
    };

    static constexpr int c_nTableSize = 1000;
    static constexpr int c_nPresetCount = 24; // 0 "Custom" and the 23 real presets
    static constexpr int c_nPresetMin = 2;     // the curve that holds a property's minimum
    // 1/999 as a float: the table is read as 1000 equally spaced values.
    static constexpr float c_fTableStep = 0.001001001f;

    // Fits a piecewise cubic Bezier to a polyline: curve points at 0, 3, 6, ... with the out-handle
    // and in-handle between each two. Fewer than two input points give an empty list.
    using FPolylineFitter = void (*)(std::vector<std::array<float, 3>>& aOut,
                                     const std::vector<std::array<float, 3>>& aPolyline, float fTolerance,
                                     int nArgument1, int nArgument2);

    // No control points: every holder gives the curve a preset or reads one before evaluating it.
    ZelBezierSpline();
    // Two control points (0, y0) and (1, y1), both with tangent (1, 0).
    ZelBezierSpline(float fY0, float fLength0, float fY1, float fLength1);
    // The distribution cache is never copied; a copy with fewer than two points becomes preset 1.
    ZelBezierSpline(const ZelBezierSpline& other);
    ZelBezierSpline& operator=(const ZelBezierSpline& other);
    ~ZelBezierSpline();

    // 1 when the Bezier point lists have the same length and differ by at most 0.001 in total.
    int operator==(const ZelBezierSpline& other) const;

    // Building (not thread-safe: no evaluation may run meanwhile).
    void AddControlPoint(const SPoint& position, const SPoint& tangent, float fLength);
    void Reserve(int nControlPoints);
    // 0 keeps a curve of two or more points; any number outside 1 to 23 gives preset 1.
    void SetPreset(int nPreset);
    // Empties the curve (points, table, area, kind) and leaves hand-drawn mode.
    void Reset();
    // True when the curve is out of hand-drawn mode and adding these points to an empty curve
    // would give the very points it holds, and its table is the one an evaluation builds from them:
    // reading such a curve again may keep it, table and all.
    bool HoldsBuiltShape(const std::vector<SControlPoint>& aPoints) const;
    bool IsConstantOne() const;
    bool IsConstantZero() const;
    // Makes this curve the blend at fT of curves a and b. Always true.
    bool Blend(const ZelBezierSpline& a, const ZelBezierSpline& b, float fT);
    // Entering keeps the present shape as the drawn table; leaving fits control points to it.
    void SetDrawMode(bool bOn);
    bool IsDrawMode() const;
    // Writes one drawn sample; ignored outside hand-drawn mode or outside the table.
    void SetDrawnEntry(int nIndex, float fX, float fY);

    // Evaluation (thread-safe).
    float Evaluate(float fX, const ZelBezierSpline* pSecond = nullptr) const;
    // The curve (plus the second) continued beyond [0, 1]: each whole period adds the rise from
    // its start to its end, so a path keeps going the way it went.
    float EvaluateContinued(float fX, const ZelBezierSpline* pSecond = nullptr) const;
    SPoint PointAtParameter(float fU) const;
    // The smallest x at which the curve (plus the second) exceeds the value.
    float Solve(float fValue, const ZelBezierSpline* pSecond = nullptr) const;
    std::string Dump() const;

    // The curve as a density (thread-safe; results of the position lists are cached per request).
    float SampleByDensity(float fU, const ZelBezierSpline* pSecond = nullptr) const;
    bool SampleRandomByDensity(uint32_t& uRandomIndex, SPoint& out, const ZelBezierSpline* pSecond = nullptr) const;
    void SamplePositions(unsigned int nCount, std::vector<float>& aOut, const ZelBezierSpline* pSecond = nullptr,
                         bool bInvert = false) const;
    void DistributePositions(unsigned int nCount, std::vector<float>& aOut,
                             const ZelBezierSpline* pSecond = nullptr, bool bInvert = false) const;
    // Raises the table to a power in place (until its next rebuild) and places positions on it.
    void BuildDistribution(unsigned int nCount, std::vector<float>& aOut, float fPower);

    void RebuildTable(bool bAllowKinds) const;
    void UpdateArea() const;

    const std::vector<SControlPoint>& GetControlPoints() const { return Shape().m_aControlPoints; }
    const std::vector<SPoint>& GetBezierPoints() const { return Shape().m_aBezierPoints; }
    const std::vector<SPoint>& GetTable() const { return m_aTable; }
    float GetArea() const { return m_fArea; }
    float GetMinimum() const { return m_fMinimum; }
    float GetMaximum() const { return m_fMaximum; }
    int GetKind() const { return m_nKind.load(std::memory_order_acquire); }
    bool IsTableStale() const { return (m_uFlags.load(std::memory_order_acquire) & FLAG_TABLE_STALE) != 0; }
    bool IsAreaStale() const { return (m_uFlags.load(std::memory_order_acquire) & FLAG_AREA_STALE) != 0; }

    // The fitting used when leaving hand-drawn mode; null restores the built-in one.
    static void SetPolylineFitter(FPolylineFitter pFitter);

private:
    enum : uint8_t
    {
        FLAG_TABLE_STALE = 0x01,
        FLAG_AREA_STALE = 0x02,
        FLAG_RESET = 0x04,
        FLAG_DRAW_MODE = 0x08,
        // The table was raised to a power or built without the constant kinds.
        FLAG_TABLE_ALTERED = 0x10,
        FLAG_COPIED = FLAG_TABLE_STALE | FLAG_AREA_STALE | FLAG_RESET | FLAG_DRAW_MODE | FLAG_TABLE_ALTERED,
    };

    // (count, identity of the second curve or 0, invert, equal area)
    using SCacheKey = std::tuple<unsigned int, uintptr_t, bool, bool>;

    // The points of a shape. Copies of a curve share them until one is edited: materials hold
    // dozens of curves, and most are copied far more often than changed.
    struct SShape
    {
        std::vector<SControlPoint> m_aControlPoints;
        std::vector<SPoint> m_aBezierPoints;
    };
    static const SShape& EmptyShape();
    static const std::shared_ptr<SShape>& PresetShape(int nPreset);
    const SShape& Shape() const { return m_pShape != nullptr ? *m_pShape : EmptyShape(); }
    // The shape, first made this curve's own when another curve shares it.
    SShape& EditShape();
    static void AppendControlPoint(SShape& shape, const SPoint& position, const SPoint& tangent, float fLength);

    void CopyFrom(const ZelBezierSpline& other);
    void SetFlags(uint8_t uBits) const { m_uFlags.fetch_or(uBits, std::memory_order_acq_rel); }
    void ClearFlags(uint8_t uBits) const { m_uFlags.fetch_and(uint8_t(~uBits), std::memory_order_acq_rel); }
    int DetectKind() const;
    void ClearCache() const;
    // The area of this curve, and of the second when given, brought up to date.
    void RefreshAreas(const ZelBezierSpline* pSecond) const;
    bool LookUpCache(const SCacheKey& key, std::vector<float>& aOut) const;
    void StoreInCache(const SCacheKey& key, const std::vector<float>& aValues) const;
    // The random draws' outcomes by cursor, made on the first draw.
    std::atomic<std::uint64_t>* DensityDraws() const;
    void ForgetDensityDraws() const;
    void RecomputeRange();

    // Null when the curve has no points; never changed while another curve holds it.
    std::shared_ptr<SShape> m_pShape;
    // Made on the first cached placement: most curves never place anything.
    mutable std::unique_ptr<std::map<SCacheKey, std::vector<float>>> m_pDistributionCache;
    // A random draw can only start from one of the random table's entries, so its outcome is kept
    // for each cursor (0 while unknown): the scan behind it walks up to the whole table, and the
    // leaves of a large tree draw many times more often than there are cursors. Entries are whole
    // words, so threads that fill the same one write the same value.
    mutable std::atomic<std::atomic<std::uint64_t>*> m_pDensityDraws{nullptr};
    mutable std::vector<SPoint> m_aTable;
    mutable float m_fArea = 0.0f;
    mutable float m_fMinimum = 0.0f;
    mutable float m_fMaximum = 1.0f;
    mutable std::atomic<int32_t> m_nKind{KIND_GENERAL};
    mutable std::atomic<uint8_t> m_uFlags{FLAG_TABLE_STALE | FLAG_AREA_STALE | FLAG_RESET};
    // Guards the table, the area and the cache; never copied.
    mutable std::mutex m_tableLock;
};

// The name of preset nPreset (0 "Custom" to 23); empty for any other number.
std::string GetCurvePresetName(int nPreset);
