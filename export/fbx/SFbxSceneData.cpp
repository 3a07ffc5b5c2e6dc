/*
 * Answers value queries on scene data that has already been read: properties of an object, a curve
 * at a given time, and a mesh layer at a given corner. The typed property getters all go through
 * Property, which looks in the object's own list before the shared template, and fall back to the
 * caller's default. Property results point into the record tree, so that tree must outlive them.
 */
#include "export/fbx/SFbxSceneData.h"

#include <algorithm>
#include <cmath>

namespace
{
double SceneDoubleOf(const SFbxValue& value)
{
    return value.AsDouble();
}

std::int64_t SceneIntOf(const SFbxValue& value)
{
    // Converting a double beyond the 64-bit range is undefined, so infinities, NaN and magnitudes
    // from 9.2e18 up give 0. Other fractions are cut toward zero: 2.9 becomes 2.
    if (value.m_cType == 'F' || value.m_cType == 'D')
        return std::isfinite(value.m_dFloat) && std::fabs(value.m_dFloat) < 9.2e18 ? std::int64_t(value.m_dFloat) : 0;
    return value.m_nInt;
}

constexpr std::int32_t knFbxCurveConstant = 0x2;
constexpr std::int32_t knFbxCurveCubic = 0x8;
} // namespace

const SFbxRecord* SFbxSceneObject::Property(std::string_view strName) const
{
    // The object's own record hides the template's even when it is too short; the getters then
    // return the default, not the template's value.
    if (auto it = m_mapProperties.find(strName); it != m_mapProperties.end())
        return it->second;
    if (m_pTemplate != nullptr)
        if (auto it = m_pTemplate->find(strName); it != m_pTemplate->end())
            return it->second;
    return nullptr;
}

double SFbxSceneObject::GetDouble(std::string_view strName, double dDefault) const
{
    const SFbxRecord* p = Property(strName);
    // A property's payload starts at value index 4, so a record needs at least five values here
    // and seven for a vector.
    return p != nullptr && p->m_aValues.size() > 4 ? SceneDoubleOf(p->m_aValues[4]) : dDefault;
}

std::int64_t SFbxSceneObject::GetInt(std::string_view strName, std::int64_t nDefault) const
{
    const SFbxRecord* p = Property(strName);
    return p != nullptr && p->m_aValues.size() > 4 ? SceneIntOf(p->m_aValues[4]) : nDefault;
}

std::array<double, 3> SFbxSceneObject::GetVector(std::string_view strName, const std::array<double, 3>& adDefault) const
{
    const SFbxRecord* p = Property(strName);
    if (p == nullptr || p->m_aValues.size() < 7)
        return adDefault;
    return {SceneDoubleOf(p->m_aValues[4]), SceneDoubleOf(p->m_aValues[5]), SceneDoubleOf(p->m_aValues[6])};
}

std::string SFbxSceneObject::GetString(std::string_view strName, const std::string& strDefault) const
{
    const SFbxRecord* p = Property(strName);
    return p != nullptr && p->m_aValues.size() > 4 ? p->m_aValues[4].m_strBytes : strDefault;
}

// The value and flag lists, and the slope lists for cubic keys, must run parallel to m_anTimes.
// Outside the keys the end values are held, which also covers a curve with a single key.
double SFbxCurve::Evaluate(std::int64_t nTime, double dTicksPerSecond) const
{
    if (m_anTimes.empty())
        return 0.0;
    if (nTime <= m_anTimes.front())
        return m_adValues.front();
    if (nTime >= m_anTimes.back())
        return m_adValues.back();
    // The key at or before the time; times were checked to increase.
    const std::size_t i = std::size_t(std::upper_bound(m_anTimes.begin(), m_anTimes.end(), nTime) - m_anTimes.begin()) - 1;
    // Key i + 1 exists because times at or past the last key have already returned. With keys at
    // 0, 100 and 200, time 100 selects i = 1 and s = 0.
    const double dSpan = double(m_anTimes[i + 1] - m_anTimes[i]);
    const double s = double(nTime - m_anTimes[i]) / dSpan;
    const double v0 = m_adValues[i];
    const double v1 = m_adValues[i + 1];
    // Constant is tested before cubic, so it wins when both bits are set; with neither, the
    // segment is linear.
    if (m_anFlags[i] & knFbxCurveConstant)
        return v0;
    if (m_anFlags[i] & knFbxCurveCubic)
    {
        // Hermite between the keys with the stored slopes, which are per second.
        const double dSeconds = dSpan / dTicksPerSecond;
        // Slopes are scaled to the length of the segment: 2 units per second over half a second
        // gives 1. The left slope stored at key i is the one arriving at key i + 1.
        const double m0 = m_adRightSlopes[i] * dSeconds;
        const double m1 = m_adLeftSlopes[i] * dSeconds;
        const double s2 = s * s;
        const double s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * v0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * v1 + (s3 - s2) * m1;
    }
    return v0 + (v1 - v0) * s;
}

bool SFbxLayerElement::Get(int nCorner, int nPoint, int nPolygon, double* pOut) const
{
    std::int64_t nSlot = 0;
    switch (m_eMapping)
    {
    case ByCorner:
        nSlot = nCorner;
        break;
    case ByPoint:
        nSlot = nPoint;
        break;
    case ByPolygon:
        nSlot = nPolygon;
        break;
    case AllSame:
        nSlot = 0;
        break;
    default:
        return false;
    }
    // The flag decides, not the list's length, so an indexed layer with an empty list yields no
    // value.
    if (m_bIndexed)
    {
        if (nSlot < 0 || nSlot >= std::int64_t(m_anIndices.size()))
            return false;
        nSlot = m_anIndices[std::size_t(nSlot)];
    }
    // Negative indices mean "no value"; the rest must fall inside the data.
    if (nSlot < 0 || nSlot >= std::int64_t(m_adData.size() / std::size_t(m_nStride)))
        return false;
    // pOut needs room for m_nStride doubles. With stride 2, corner 5 and index 3, elements 6 and 7
    // are copied; an incomplete tuple at the end of the data is never reached.
    std::copy_n(m_adData.begin() + std::ptrdiff_t(nSlot * m_nStride), m_nStride, pOut);
    return true;
}
