#include "export/CAtlasItemEditor.h"

#include "framework/SFloatBitsHash.h"
#include "framework/SMeshVertex.h"
#include "geometry/ForEachChartTriangle.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SGeometryBatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

namespace
{
constexpr float c_fAdjustmentTolerance = 1e-5f;

float Distance(const float a[2], const float b[2])
{
    return std::hypot(b[0] - a[0], b[1] - a[1]);
}
}

void CAtlasItemEditor::SetItems(const Items& mapItems, const std::map<int, std::string>& mapAtlasNames,
                                bool bSeparateAtlases)
{
    m_mapItems = mapItems;
    m_mapAtlasNames = mapAtlasNames;
    m_bSeparateAtlases = bSeparateAtlases;
    m_setSelected.clear();
}

void CAtlasItemEditor::Clear()
{
    m_mapItems.clear();
    m_mapAtlasNames.clear();
    m_setSelected.clear();
}

// ---- Filter ----

void CAtlasItemEditor::SetAtlasName(const std::string& strName)
{
    m_strAtlasName = strName;
    m_setSelected.clear();
}

bool CAtlasItemEditor::TakesPart(const SBatchMaterialKey& key) const
{
    if (!m_bSeparateAtlases)
        return true;
    const auto it = m_mapAtlasNames.find(key.m_nMaterialId);
    const std::string strName = it != m_mapAtlasNames.end() ? it->second : std::string();
    return strName == m_strAtlasName;
}

std::vector<const SBatchMaterialKey*> CAtlasItemEditor::GetShownKeys() const
{
    std::vector<const SBatchMaterialKey*> apKeys;
    for (const auto& [key, item] : m_mapItems)
        if (TakesPart(key))
            apKeys.push_back(&key);
    return apKeys;
}

// ---- Adjustments ----

bool CAtlasItemEditor::IsIdentity(const SUnwrapChart& c)
{
    return std::fabs(c.m_vUserTranslate[0]) < c_fAdjustmentTolerance
        && std::fabs(c.m_vUserTranslate[1]) < c_fAdjustmentTolerance
        && std::fabs(c.m_vUserScale[0] - 1.0f) < c_fAdjustmentTolerance
        && std::fabs(c.m_vUserScale[1] - 1.0f) < c_fAdjustmentTolerance
        && std::fabs(c.m_fUserRotation) < c_fAdjustmentTolerance;
}

void CAtlasItemEditor::GetAtlasAdjustments(Adjustments& mapAdjustments) const
{
    mapAdjustments.clear();
    for (const auto& [key, c] : m_mapItems)
    {
        if (IsIdentity(c))
            continue;
        CTreeGeometry::SAtlasAdjustment& a = mapAdjustments[key.ToString()];
        a.m_vTranslate[0] = c.m_vUserTranslate[0];
        a.m_vTranslate[1] = c.m_vUserTranslate[1];
        a.m_vScale[0] = c.m_vUserScale[0];
        a.m_vScale[1] = c.m_vUserScale[1];
        a.m_fRotation = c.m_fUserRotation;
    }
}

void CAtlasItemEditor::ResetAtlasAdjustments()
{
    const bool bAll = m_setSelected.empty();
    for (auto& [key, c] : m_mapItems)
    {
        if (!bAll && !IsSelected(key))
            continue;
        c.m_vUserTranslate[0] = c.m_vUserTranslate[1] = 0.0f;
        c.m_vUserScale[0] = c.m_vUserScale[1] = 1.0f;
        c.m_fUserRotation = 0.0f;
    }
}

// ---- Selection and manual fields ----

int CAtlasItemEditor::CountSelected() const
{
    return int(m_setSelected.size());
}

SUnwrapChart* CAtlasItemEditor::FirstSelected()
{
    if (m_setSelected.empty())
        return nullptr;
    const auto it = m_mapItems.find(*m_setSelected.begin());
    return it != m_mapItems.end() ? &it->second : nullptr;
}

const SUnwrapChart* CAtlasItemEditor::FirstSelected() const
{
    return const_cast<CAtlasItemEditor*>(this)->FirstSelected();
}

int CAtlasItemEditor::GetSelectedMaterialId() const
{
    return m_setSelected.empty() ? 0 : m_setSelected.begin()->m_nMaterialId;
}

bool CAtlasItemEditor::GetSelectedTransform(float& x, float& y, float& w, float& h, float& fRotation) const
{
    const SUnwrapChart* pItem = FirstSelected();
    if (pItem == nullptr)
        return false;
    const SUnwrapChart& c = *pItem;
    if (c.m_bWrapV)
    {
        x = c.m_vAtlasOffset[0] + c.m_vUserTranslate[0];
        y = 0.0f;
        w = c.m_vAtlasExtent[0] * c.m_vUserScale[0];
        h = 1.0f;
        fRotation = 0.0f;
        return true;
    }
    float afCorners[4][2];
    PlacedCorners(c, afCorners);
    x = afCorners[0][0];
    y = afCorners[0][1];
    w = Distance(afCorners[0], afCorners[1]);
    h = Distance(afCorners[0], afCorners[3]);
    fRotation = c.m_fUserRotation;
    return true;
}

void CAtlasItemEditor::SetSelectedPos(float x, float y)
{
    SUnwrapChart* pItem = FirstSelected();
    if (pItem == nullptr)
        return;
    if (pItem->m_bWrapV)
        y = 0.0f;
    float afCorners[4][2];
    PlacedCorners(*pItem, afCorners);
    pItem->m_vUserTranslate[0] += x - afCorners[0][0];
    pItem->m_vUserTranslate[1] += y - afCorners[0][1];
}

void CAtlasItemEditor::SetSelectedScale(float w, float h)
{
    SUnwrapChart* pItem = FirstSelected();
    if (pItem == nullptr)
        return;
    if (pItem->m_bWrapV)
        h = 1.0f;
    float afCorners[4][2];
    PlacedCorners(*pItem, afCorners);
    const float fWidth = Distance(afCorners[0], afCorners[1]);
    const float fHeight = Distance(afCorners[0], afCorners[3]);
    // A zero length would collapse the item or divide by zero; the scale stays.
    if (w != 0.0f && fWidth > 0.0f)
        pItem->m_vUserScale[0] *= w / fWidth;
    if (h != 0.0f && fHeight > 0.0f)
        pItem->m_vUserScale[1] *= h / fHeight;
}

void CAtlasItemEditor::SetSelectedRotate(float fRotation)
{
    SUnwrapChart* pItem = FirstSelected();
    if (pItem != nullptr && !pItem->m_bWrapV)
        pItem->m_fUserRotation = fRotation;
}

// ---- Mouse ----

void CAtlasItemEditor::Drag(int nTool, float dx, float dy)
{
    for (auto& [key, c] : m_mapItems)
    {
        if (!IsSelected(key))
            continue;
        // A full-height strip keeps its height and place vertically.
        const float fDy = c.m_bWrapV ? 0.0f : dy;
        switch (nTool)
        {
        case Translate:
            c.m_vUserTranslate[0] += dx;
            c.m_vUserTranslate[1] += fDy;
            break;
        case Rotate:
            c.m_fUserRotation += fDy;
            break;
        case ScaleUniform:
        {
            if (c.m_bWrapV)
                break;
            const float d = std::fabs(fDy) > std::fabs(dx) ? fDy : dx;
            const float f = 0.25f * d / std::max(c.m_vUserScale[0], c.m_vUserScale[1]);
            c.m_vUserScale[0] += c.m_vUserScale[0] * f;
            c.m_vUserScale[1] += c.m_vUserScale[1] * f;
            break;
        }
        case Scale:
            c.m_vUserScale[0] += 0.25f * dx;
            c.m_vUserScale[1] += 0.25f * fDy;
            break;
        default:
            break;
        }
    }
}

int CAtlasItemEditor::ToolForKey(int nKey, int nTool)
{
    switch (nKey)
    {
    case 'W':
        return Translate;
    case 'E':
        return Rotate;
    case 'R':
        return nTool == ScaleUniform ? Scale : ScaleUniform;
    default:
        return -1;
    }
}

int CAtlasItemEditor::DecodePickColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return int(r) + 256 * int(g) + 65536 * int(b) - 16;
}

void CAtlasItemEditor::EncodePickColor(int k, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    const std::uint32_t uValue = std::uint32_t(k) + 16u;
    r = std::uint8_t(uValue & 0xffu);
    g = std::uint8_t((uValue >> 8) & 0xffu);
    b = std::uint8_t((uValue >> 16) & 0xffu);
}

void CAtlasItemEditor::ApplyPick(int nHit, bool bControl, bool bAdd)
{
    int k = 0;
    for (const SBatchMaterialKey* pKey : GetShownKeys())
    {
        const bool bHit = k++ == nHit;
        if (!bControl)
        {
            if (bHit)
                m_setSelected.insert(*pKey);
            else
                m_setSelected.erase(*pKey);
        }
        else if (bHit)
        {
            if (bAdd || !IsSelected(*pKey))
                m_setSelected.insert(*pKey);
            else
                m_setSelected.erase(*pKey);
        }
    }
    if (!bControl)
        for (auto it = m_setSelected.begin(); it != m_setSelected.end();)
            it = TakesPart(*it) ? std::next(it) : m_setSelected.erase(it);
}

int CAtlasItemEditor::PickSize(int nWidth, int nHeight)
{
    const int n = std::min(nWidth, nHeight) / 4;
    if (n <= 0)
        return 1;
    int s = 1;
    while (s <= n)
        s *= 2;
    return s;
}

// ---- Placement ----

void CAtlasItemEditor::PlacePoint(const SUnwrapChart& c, float u, float v, float& x, float& y)
{
    const float a = c.m_fAngle;
    const float p = u * std::cos(a) - v * std::sin(a);
    const float q = u * std::sin(a) + v * std::cos(a);
    const float w = c.m_vAtlasExtent[0];
    const float h = c.m_vAtlasExtent[1];
    const float du = c.m_vUvMax[0] - c.m_vUvMin[0];
    const float dv = c.m_vUvMax[1] - c.m_vUvMin[1];
    // Flat bounds put the whole item on one line of its box rather than at infinity.
    const float fx = du > 0.0f ? (p - c.m_vUvMin[0]) / du : 0.0f;
    const float fy = dv > 0.0f ? (q - c.m_vUvMin[1]) / dv : 0.0f;
    const float X = (fx * w - w / 2.0f) * c.m_vUserScale[0];
    const float Y = (fy * h - h / 2.0f) * c.m_vUserScale[1];
    const float r = c.m_fUserRotation;
    x = X * std::cos(r) - Y * std::sin(r) + w / 2.0f + c.m_vAtlasOffset[0] + c.m_vUserTranslate[0];
    y = X * std::sin(r) + Y * std::cos(r) + h / 2.0f + c.m_vAtlasOffset[1] + c.m_vUserTranslate[1];
}

void CAtlasItemEditor::PlacedCorners(const SUnwrapChart& c, float afCorners[4][2])
{
    const float afBounds[4][2] = {{c.m_vUvMin[0], c.m_vUvMin[1]},
                                  {c.m_vUvMax[0], c.m_vUvMin[1]},
                                  {c.m_vUvMax[0], c.m_vUvMax[1]},
                                  {c.m_vUvMin[0], c.m_vUvMax[1]}};
    // The bounds are measured after the base rotation: turn them back before placing.
    const float a = -c.m_fAngle;
    for (int i = 0; i < 4; ++i)
    {
        const float u = afBounds[i][0] * std::cos(a) - afBounds[i][1] * std::sin(a);
        const float v = afBounds[i][0] * std::sin(a) + afBounds[i][1] * std::cos(a);
        PlacePoint(c, u, v, afCorners[i][0], afCorners[i][1]);
    }
}

void CAtlasItemEditor::BuildTriangles(const SUnwrapChart& c, std::vector<SVertex>& aVertices)
{
    aVertices.clear();
    const auto addQuad = [&](const SVertex q[4]) {
        for (int i : {0, 1, 2, 0, 2, 3})
            aVertices.push_back(q[i]);
    };
    if (c.m_bWrapV)
    {
        const float x0 = c.m_vAtlasOffset[0] + c.m_vUserTranslate[0];
        const float x1 = x0 + c.m_vAtlasExtent[0] * c.m_vUserScale[0];
        const SVertex q[4] = {{{x0, 0.0f}, {c.m_vUvMin[0], 0.0f}},
                              {{x1, 0.0f}, {c.m_vUvMax[0], 0.0f}},
                              {{x1, 1.0f}, {c.m_vUvMax[0], 1.0f}},
                              {{x0, 1.0f}, {c.m_vUvMin[0], 1.0f}}};
        addQuad(q);
        return;
    }
    if (c.m_bFillBounds)
    {
        float afCorners[4][2];
        PlacedCorners(c, afCorners);
        const float afBounds[4][2] = {{c.m_vUvMin[0], c.m_vUvMin[1]},
                                      {c.m_vUvMax[0], c.m_vUvMin[1]},
                                      {c.m_vUvMax[0], c.m_vUvMax[1]},
                                      {c.m_vUvMin[0], c.m_vUvMax[1]}};
        SVertex q[4];
        for (int i = 0; i < 4; ++i)
        {
            q[i].m_afPosition[0] = afCorners[i][0];
            q[i].m_afPosition[1] = afCorners[i][1];
            q[i].m_afTexCoord[0] = afBounds[i][0];
            q[i].m_afTexCoord[1] = afBounds[i][1];
        }
        addQuad(q);
        return;
    }
    // Stacked leaves repeat the same triangles of texture space; each is drawn once.
    std::unordered_set<std::array<float, 6>, SFloatBitsHash<6>> setDrawn;
    for (const SGeometryBatch* pBatch : c.m_aBatches)
    {
        if (pBatch == nullptr)
            continue;
        const auto placeTriangle = [&](const std::uint32_t* p, const float afChart[3][2]) {
            const SSkinMesh& mesh = *pBatch->m_pMesh;
            SVertex triangle[3];
            std::array<float, 6> afKey;
            for (int k = 0; k < 3; ++k)
            {
                const float* afRaw = mesh.m_pVertices[p[k]].m_afTexCoords;
                PlacePoint(c, afChart[k][0], afChart[k][1], triangle[k].m_afPosition[0], triangle[k].m_afPosition[1]);
                triangle[k].m_afTexCoord[0] = afRaw[0];
                triangle[k].m_afTexCoord[1] = afRaw[1];
                afKey[std::size_t(2 * k)] = afChart[k][0];
                afKey[std::size_t(2 * k + 1)] = afChart[k][1];
            }
            if (setDrawn.insert(afKey).second)
                aVertices.insert(aVertices.end(), triangle, triangle + 3);
        };
        ForEachChartTriangle(*pBatch, c.m_bUnwrapped, placeTriangle);
    }
}

void CAtlasItemEditor::TransformToAtlas(const SUnwrapChart& c, float u, float v, float& uOut, float& vOut)
{
    const float w = c.m_vAtlasExtent[0];
    const float h = c.m_vAtlasExtent[1];
    const float X = (u * w - w / 2.0f) * c.m_vUserScale[0];
    const float Y = (v * h - h / 2.0f) * c.m_vUserScale[1];
    const float r = c.m_fUserRotation;
    uOut = X * std::cos(r) - Y * std::sin(r) + w / 2.0f + c.m_vUserTranslate[0] + c.m_vAtlasOffset[0];
    vOut = X * std::sin(r) + Y * std::cos(r) + h / 2.0f + c.m_vUserTranslate[1] + c.m_vAtlasOffset[1];
}
