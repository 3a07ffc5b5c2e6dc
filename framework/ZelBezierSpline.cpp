#include "framework/ZelBezierSpline.h"

#include "framework/ZelStringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

struct SPresetPoint
{
    float m_fX;
    float m_fY;
    float m_fTangentX;
    float m_fTangentY;
    float m_fLength;
};

struct SPreset
{
    const char* m_szName;
    std::vector<SPresetPoint> m_aPoints;
};

// Straight point: tangent (1, 0) with length 0, so the curve runs straight to its neighbours.
constexpr SPresetPoint Straight(float fX, float fY)
{
    return {fX, fY, 1.0f, 0.0f, 0.0f};
}

const std::vector<SPreset>& Presets()
{
    static const std::vector<SPreset> s_aPresets = {
        {"Custom", {}},
        {"Max", {Straight(0, 1), Straight(1, 1)}},
        {"Min", {Straight(0, 0), Straight(1, 0)}},
        {"Half", {Straight(0, 0.5f), Straight(1, 0.5f)}},
        {"Linear growth", {Straight(0, 0), Straight(1, 1)}},
        {"Linear decay", {Straight(0, 1), Straight(1, 0)}},
        {"Exp growth", {{0, 0, 1, 0, 0.5f}, {1, 1, 0.25f, 1, 0.75f}}},
        {"Exp decay", {{0, 1, 0.25f, -1, 0.5f}, {1, 0, 1, 0, 0.5f}}},
        {"Rise", {Straight(0, 0), Straight(1, 0.5f)}},
        {"Droop", {Straight(0, 1), Straight(1, 0.5f)}},
        {"Round", {{0, 0, 0.1f, 0.98f, 0.25f}, {0.5f, 1, 1, 0, 0.4f}, {1, 0, 0.1f, -0.98f, 0.25f}}},
        {"Bell", {{0, 0, 1, 0, 0.5f}, {0.5f, 1, 1, 0, 0.2f}, {1, 0, 1, 0, 0.5f}}},
        {"S-Curve", {{0, 0, 1, 0, 0.45f}, {1, 1, 1, 0, 0.45f}}},
        {"Conical", {{0, 0, 0.11f, 0.99f, 0.1f}, {0.2f, 1, 1, 0, 0.2f}, {1, 0, 0.707f, -0.707f, 0.1f}}},
        {"Fade in/out", {{0, 0, 1, 0, 0.1f}, {0.2f, 1, 1, 0, 0.1f}, {0.8f, 1, 1, 0, 0.1f}, {1, 0, 1, 0, 0.1f}}},
        {"Season - blossom", {Straight(0, 1), Straight(0.05f, 1), Straight(0.1f, 0), Straight(1, 0)}},
        {"Season - spring", {Straight(0, 1), Straight(0.075f, 1), Straight(0.15f, 0), Straight(1, 0)}},
        {"Season - summer",
         {Straight(0, 0), Straight(0.075f, 0), Straight(0.15f, 1), Straight(0.35f, 1), Straight(0.5f, 0),
          Straight(1, 0)}},
        {"Season - transition to autumn",
         {Straight(0, 0), Straight(0.5f, 0), Straight(0.575f, 1), Straight(0.75f, 0), Straight(1, 0)}},
        {"Season - autumn",
         {Straight(0, 0), Straight(0.6f, 0), Straight(0.65f, 1), Straight(0.75f, 1), Straight(0.8f, 0),
          Straight(1, 0)}},
        {"Season - dead", {Straight(0, 0), Straight(0.825f, 0), Straight(1, 1)}},
        {"Resolution - standard", {Straight(0, 1), Straight(0.333f, 0.75f), Straight(0.667f, 0.5f), Straight(1, 0.25f)}},
        {"Resolution - aggressive",
         {Straight(0, 1), Straight(0.333f, 0.667f), Straight(0.667f, 0.333f), Straight(1, 0)}},
        {"Resolution - draft knockout", {Straight(0, 0), Straight(0.333f, 0), Straight(0.667f, 0), Straight(1, 0.5f)}},
    };
    return s_aPresets;
}

using SPoint3 = std::array<float, 3>;

// Stand-in until the node code registers its own fitting: keeps the polyline points that a
// Douglas-Peucker pass needs within the tolerance and joins them by straight segments, with the
// handles a third of the way along each segment.
void FitPolylineStraight(std::vector<SPoint3>& aOut, const std::vector<SPoint3>& aPolyline, float fTolerance,
                         int /*nArgument1*/, int /*nArgument2*/)
{
    aOut.clear();
    const int nPoints = int(aPolyline.size());
    if (nPoints < 2)
        return;

    std::vector<bool> abKeep(size_t(nPoints), false);
    abKeep.front() = true;
    abKeep.back() = true;
    std::vector<std::pair<int, int>> aStack = {{0, nPoints - 1}};
    while (!aStack.empty())
    {
        const auto [nFirst, nLast] = aStack.back();
        aStack.pop_back();
        const float fDX = aPolyline[nLast][0] - aPolyline[nFirst][0];
        const float fDY = aPolyline[nLast][1] - aPolyline[nFirst][1];
        const float fChord = std::sqrt(fDX * fDX + fDY * fDY);
        float fWorst = 0.0f;
        int nWorst = -1;
        for (int i = nFirst + 1; i < nLast; ++i)
        {
            const float fPX = aPolyline[i][0] - aPolyline[nFirst][0];
            const float fPY = aPolyline[i][1] - aPolyline[nFirst][1];
            const float fDistance =
                fChord > 0.0f ? std::fabs(fPX * fDY - fPY * fDX) / fChord : std::sqrt(fPX * fPX + fPY * fPY);
            if (fDistance > fWorst)
            {
                fWorst = fDistance;
                nWorst = i;
            }
        }
        if (nWorst >= 0 && fWorst > fTolerance)
        {
            abKeep[size_t(nWorst)] = true;
            aStack.push_back({nFirst, nWorst});
            aStack.push_back({nWorst, nLast});
        }
    }

    int nPrevious = -1;
    for (int i = 0; i < nPoints; ++i)
    {
        if (!abKeep[size_t(i)])
            continue;
        const SPoint3& point = aPolyline[size_t(i)];
        if (nPrevious >= 0)
        {
            const SPoint3& previous = aPolyline[size_t(nPrevious)];
            SPoint3 outHandle, inHandle;
            for (int k = 0; k < 3; ++k)
            {
                const float fThird = (point[k] - previous[k]) / 3.0f;
                outHandle[k] = previous[k] + fThird;
                inHandle[k] = point[k] - fThird;
            }
            aOut.push_back(outHandle);
            aOut.push_back(inHandle);
        }
        aOut.push_back(point);
        nPrevious = i;
    }
}

std::atomic<ZelBezierSpline::FPolylineFitter> g_pPolylineFitter{&FitPolylineStraight};

} // namespace

const ZelBezierSpline::SShape& ZelBezierSpline::EmptyShape()
{
    static const SShape s_empty;
    return s_empty;
}

// Built once: every curve set to a preset shares its points.
const std::shared_ptr<ZelBezierSpline::SShape>& ZelBezierSpline::PresetShape(int nPreset)
{
    static const std::vector<std::shared_ptr<SShape>> s_apShapes = [] {
        std::vector<std::shared_ptr<SShape>> apShapes;
        for (const SPreset& preset : Presets())
        {
            auto pShape = std::make_shared<SShape>();
            pShape->m_aControlPoints.reserve(preset.m_aPoints.size());
            for (const SPresetPoint& point : preset.m_aPoints)
                AppendControlPoint(*pShape, {point.m_fX, point.m_fY}, {point.m_fTangentX, point.m_fTangentY},
                                   point.m_fLength);
            apShapes.push_back(std::move(pShape));
        }
        return apShapes;
    }();
    return s_apShapes[size_t(nPreset)];
}

ZelBezierSpline::SShape& ZelBezierSpline::EditShape()
{
    if (m_pShape == nullptr)
        m_pShape = std::make_shared<SShape>();
    else if (m_pShape.use_count() != 1)
        m_pShape = std::make_shared<SShape>(*m_pShape);
    else
        // The last other holder let go on another thread: its reads come before our writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    return *m_pShape;
}

ZelBezierSpline::ZelBezierSpline() = default;

ZelBezierSpline::ZelBezierSpline(float fY0, float fLength0, float fY1, float fLength1)
{
    Reserve(2);
    AddControlPoint({0.0f, fY0}, {1.0f, 0.0f}, fLength0);
    AddControlPoint({1.0f, fY1}, {1.0f, 0.0f}, fLength1);
}

ZelBezierSpline::ZelBezierSpline(const ZelBezierSpline& other)
{
    CopyFrom(other);
    if (GetControlPoints().size() < 2)
        SetPreset(1);
}

ZelBezierSpline& ZelBezierSpline::operator=(const ZelBezierSpline& other)
{
    if (this == &other)
        return *this;
    CopyFrom(other);
    // The copied area may be up to date, and then the old shape's cached placements would be
    // handed out for the new shape.
    ClearCache();
    if (GetControlPoints().size() < 2)
        SetPreset(1);
    return *this;
}

ZelBezierSpline::~ZelBezierSpline()
{
    delete[] m_pDensityDraws.load(std::memory_order_acquire);
}

void ZelBezierSpline::CopyFrom(const ZelBezierSpline& other)
{
    m_pShape = other.m_pShape;
    m_aTable = other.m_aTable;
    m_fArea = other.m_fArea;
    m_fMinimum = other.m_fMinimum;
    m_fMaximum = other.m_fMaximum;
    m_nKind.store(other.m_nKind.load(std::memory_order_acquire), std::memory_order_release);
    const uint8_t uOwn = m_uFlags.load(std::memory_order_acquire) & uint8_t(~FLAG_COPIED);
    m_uFlags.store(uint8_t(uOwn | (other.m_uFlags.load(std::memory_order_acquire) & FLAG_COPIED)),
                   std::memory_order_release);
}

int ZelBezierSpline::operator==(const ZelBezierSpline& other) const
{
    const std::vector<SPoint>& aPoints = GetBezierPoints();
    const std::vector<SPoint>& aOther = other.GetBezierPoints();
    if (aPoints.size() != aOther.size())
        return 0;
    float fDifference = 0.0f;
    for (size_t i = 0; i < aPoints.size(); ++i)
    {
        fDifference +=
            std::fabs(aPoints[i].m_fX - aOther[i].m_fX) + std::fabs(aPoints[i].m_fY - aOther[i].m_fY);
    }
    return fDifference <= 0.001f ? 1 : 0;
}

void ZelBezierSpline::AddControlPoint(const SPoint& position, const SPoint& tangent, float fLength)
{
    AppendControlPoint(EditShape(), position, tangent, fLength);
    m_aTable.clear();
    SetFlags(FLAG_TABLE_STALE | FLAG_AREA_STALE);
}

void ZelBezierSpline::AppendControlPoint(SShape& shape, const SPoint& position, const SPoint& tangent, float fLength)
{
    SControlPoint point;
    point.m_fX = position.m_fX;
    point.m_fY = position.m_fY;
    point.m_fTangentX = tangent.m_fX;
    point.m_fTangentY = tangent.m_fY;
    point.m_fLength = fLength;
    const float fTangentLength = std::sqrt(tangent.m_fX * tangent.m_fX + tangent.m_fY * tangent.m_fY);
    if (fTangentLength != 0.0f)
    {
        point.m_fTangentX /= fTangentLength;
        point.m_fTangentY /= fTangentLength;
    }

    if (!shape.m_aControlPoints.empty())
    {
        const SControlPoint& previous = shape.m_aControlPoints.back();
        shape.m_aBezierPoints.push_back({previous.m_fX + previous.m_fLength * previous.m_fTangentX,
                                         previous.m_fY + previous.m_fLength * previous.m_fTangentY});
        shape.m_aBezierPoints.push_back(
            {point.m_fX - point.m_fLength * point.m_fTangentX, point.m_fY - point.m_fLength * point.m_fTangentY});
    }
    shape.m_aControlPoints.push_back(point);
    shape.m_aBezierPoints.push_back({point.m_fX, point.m_fY});
}

void ZelBezierSpline::Reserve(int nControlPoints)
{
    if (nControlPoints <= 0)
        return;
    SShape& shape = EditShape();
    shape.m_aControlPoints.reserve(size_t(nControlPoints));
    shape.m_aBezierPoints.reserve(size_t(3 * nControlPoints - 2));
}

void ZelBezierSpline::Reset()
{
    // A shape of this curve's own keeps its memory for the points that usually follow.
    if (m_pShape != nullptr && m_pShape.use_count() == 1)
    {
        std::atomic_thread_fence(std::memory_order_acquire);
        m_pShape->m_aControlPoints.clear();
        m_pShape->m_aBezierPoints.clear();
    }
    else
    {
        m_pShape.reset();
    }
    m_aTable.clear();
    // Leaving hand-drawn mode too: the drawn table is gone, and a drawn curve is never rebuilt.
    ClearFlags(FLAG_DRAW_MODE);
    SetFlags(FLAG_TABLE_STALE | FLAG_AREA_STALE | FLAG_RESET);
    m_fArea = 0.0f;
    m_nKind.store(KIND_GENERAL, std::memory_order_release);
}

bool ZelBezierSpline::HoldsBuiltShape(const std::vector<SControlPoint>& aPoints) const
{
    const uint8_t uFlags = m_uFlags.load(std::memory_order_acquire);
    if ((uFlags & (FLAG_TABLE_STALE | FLAG_DRAW_MODE | FLAG_TABLE_ALTERED)) != 0)
        return false;
    const SShape& shape = Shape();
    if (aPoints.size() != shape.m_aControlPoints.size())
        return false;
    SShape built;
    built.m_aControlPoints.reserve(aPoints.size());
    built.m_aBezierPoints.reserve(shape.m_aBezierPoints.size());
    for (const SControlPoint& point : aPoints)
        AppendControlPoint(built, {point.m_fX, point.m_fY}, {point.m_fTangentX, point.m_fTangentY}, point.m_fLength);
    // Bit for bit: a zero of the other sign or a rounding apart would change the table.
    const auto same = [](const auto& aA, const auto& aB)
    { return aA.size() == aB.size() && (aA.empty() || std::memcmp(aA.data(), aB.data(), aA.size() * sizeof(aA[0])) == 0); };
    return same(built.m_aControlPoints, shape.m_aControlPoints) && same(built.m_aBezierPoints, shape.m_aBezierPoints);
}

void ZelBezierSpline::SetPreset(int nPreset)
{
    if (nPreset == 0 && GetControlPoints().size() >= 2)
        return;
    if (nPreset < 1 || nPreset >= c_nPresetCount)
        nPreset = 1;

    Reset();
    m_pShape = PresetShape(nPreset);
    SetFlags(FLAG_TABLE_STALE | FLAG_AREA_STALE);
}

std::string GetCurvePresetName(int nPreset)
{
    if (nPreset < 0 || nPreset >= ZelBezierSpline::c_nPresetCount)
        return std::string();
    return Presets()[size_t(nPreset)].m_szName;
}

bool ZelBezierSpline::IsConstantOne() const
{
    const std::vector<SControlPoint>& aPoints = GetControlPoints();
    if (aPoints.size() != 2)
        return false;
    const SControlPoint& a = aPoints[0];
    const SControlPoint& b = aPoints[1];
    return a.m_fX == 0.0f && a.m_fY == 1.0f && b.m_fX == 1.0f && b.m_fY == 1.0f && a.m_fTangentX == 1.0f &&
           a.m_fTangentY == 0.0f && b.m_fTangentX == 1.0f && b.m_fTangentY == 0.0f;
}

bool ZelBezierSpline::IsConstantZero() const
{
    const std::vector<SControlPoint>& aPoints = GetControlPoints();
    if (aPoints.size() != 2)
        return false;
    const SControlPoint& a = aPoints[0];
    const SControlPoint& b = aPoints[1];
    return a.m_fX == 0.0f && a.m_fY == 0.0f && b.m_fX == 1.0f && b.m_fY == 0.0f && a.m_fTangentX == 1.0f &&
           a.m_fTangentY == 0.0f && b.m_fTangentX == 1.0f && b.m_fTangentY == 0.0f;
}

bool ZelBezierSpline::Blend(const ZelBezierSpline& a, const ZelBezierSpline& b, float fT)
{
    // The reset below would wipe an input that is this very curve.
    if (&a == this || &b == this)
    {
        const ZelBezierSpline copyA(a);
        const ZelBezierSpline copyB(b);
        return Blend(copyA, copyB, fT);
    }

    const int nKind = GetKind();
    if (nKind != KIND_GENERAL && nKind == a.GetKind() && nKind == b.GetKind())
        return true;

    const size_t nPoints = GetControlPoints().size();
    if (nPoints != a.GetControlPoints().size() || nPoints != b.GetControlPoints().size())
    {
        Reset();
        Reserve(20);
        for (int i = 0; i < 20; ++i)
        {
            const float fX = float(i) / 19.0f;
            const float fA = a.Evaluate(fX);
            const float fB = b.Evaluate(fX);
            AddControlPoint({fX, fA + (fB - fA) * fT}, {1.0f, 0.0f}, 0.0f);
        }
        return true;
    }

    Reset();
    Reserve(int(nPoints));
    const auto Lerp = [fT](float fA, float fB) { return fA + (fB - fA) * fT; };
    for (size_t i = 0; i < nPoints; ++i)
    {
        const SControlPoint& pa = a.GetControlPoints()[i];
        const SControlPoint& pb = b.GetControlPoints()[i];
        AddControlPoint({Lerp(pa.m_fX, pb.m_fX), Lerp(pa.m_fY, pb.m_fY)},
                        {Lerp(pa.m_fTangentX, pb.m_fTangentX), Lerp(pa.m_fTangentY, pb.m_fTangentY)},
                        Lerp(pa.m_fLength, pb.m_fLength));
    }
    return true;
}

bool ZelBezierSpline::IsDrawMode() const
{
    return (m_uFlags.load(std::memory_order_acquire) & FLAG_DRAW_MODE) != 0;
}

void ZelBezierSpline::SetDrawMode(bool bOn)
{
    if (bOn == IsDrawMode())
        return;

    if (bOn)
    {
        m_fArea = 0.0f;
        m_nKind.store(KIND_GENERAL, std::memory_order_release);
        SetFlags(FLAG_TABLE_STALE | FLAG_AREA_STALE | FLAG_RESET);
        RebuildTable(false);
        ClearFlags(FLAG_TABLE_STALE);
        SetFlags(FLAG_DRAW_MODE);
        return;
    }

    ClearFlags(FLAG_DRAW_MODE);
    std::vector<SPoint3> aPolyline;
    aPolyline.reserve(m_aTable.size());
    for (const SPoint& entry : m_aTable)
        aPolyline.push_back({entry.m_fX, entry.m_fY, 0.0f});
    std::vector<SPoint3> aFit;
    g_pPolylineFitter.load()(aFit, aPolyline, 0.02f, 2, 0);

    Reset();
    // Curve points sit at every third position, the handles between them.
    const int nFit = int(aFit.size());
    const int nLast = nFit > 0 ? ((nFit - 1) / 3) * 3 : -1;
    for (int c = 0; c <= nLast; c += 3)
    {
        const SPoint position = {aFit[size_t(c)][0], aFit[size_t(c)][1]};
        if (c == 0 || c == nLast)
        {
            AddControlPoint(position, {1.0f, 0.0f}, 0.0f);
            continue;
        }
        // The small x bias keeps a flat or backward handle from giving a zero or reversed tangent.
        const float fDX = aFit[size_t(c + 1)][0] - position.m_fX + 0.01f;
        const float fDY = aFit[size_t(c + 1)][1] - position.m_fY;
        const float fLength = std::sqrt(fDX * fDX + fDY * fDY);
        SPoint direction = {fDX, fDY};
        if (fLength != 0.0f)
            direction = {fDX / fLength, fDY / fLength};
        if (std::fabs(direction.m_fY) > 0.99f)
            continue;
        AddControlPoint(position, direction, fLength * 0.5f);
    }

    // A fitting that gave no usable curve still must leave something that can be evaluated.
    if (GetControlPoints().size() < 2)
    {
        Reset();
        if (aPolyline.size() >= 2)
        {
            AddControlPoint({aPolyline.front()[0], aPolyline.front()[1]}, {1.0f, 0.0f}, 0.0f);
            AddControlPoint({aPolyline.back()[0], aPolyline.back()[1]}, {1.0f, 0.0f}, 0.0f);
        }
        else
        {
            SetPreset(1);
        }
    }
}

void ZelBezierSpline::SetDrawnEntry(int nIndex, float fX, float fY)
{
    if (!IsDrawMode() || nIndex < 0 || nIndex >= int(m_aTable.size()))
        return;
    m_aTable[size_t(nIndex)] = {fX, fY};
    SetFlags(FLAG_AREA_STALE);
    RecomputeRange();
}

void ZelBezierSpline::RecomputeRange()
{
    if (m_aTable.empty())
        return;
    m_fMinimum = m_fMaximum = m_aTable.front().m_fY;
    for (const SPoint& entry : m_aTable)
    {
        m_fMinimum = std::min(m_fMinimum, entry.m_fY);
        m_fMaximum = std::max(m_fMaximum, entry.m_fY);
    }
}

void ZelBezierSpline::SetPolylineFitter(FPolylineFitter pFitter)
{
    g_pPolylineFitter.store(pFitter != nullptr ? pFitter : &FitPolylineStraight);
}

std::string ZelBezierSpline::Dump() const
{
    std::string strText = "Curve = {}\n";
    const std::vector<SControlPoint>& aPoints = GetControlPoints();
    for (size_t i = 0; i < aPoints.size(); ++i)
    {
        const SControlPoint& point = aPoints[i];
        strText += FormatString("\tCurve[%d] = { %4.2f, %4.2f, %4.2f, %4.2f }\n", int(i + 1), double(point.m_fX),
                                double(point.m_fY), double(point.m_fLength * point.m_fTangentX),
                                double(point.m_fLength * point.m_fTangentY));
    }
    return strText;
}
