#include "nodes/frond/SFrondVertexRules.h"

#include "framework/DirectionPacking.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/LeafParameters.h"
#include "nodes/frond/CFrondNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A curve pair at x, 1 where the generator keeps no curve.
float FrondCurveAt(const SLeafCurvePair& curve, float fX)
{
    return curve.IsSet() ? curve.Evaluate(fX) : 1.0f;
}

// One colour byte; values outside [0, 1] clamp rather than wrap.
std::uint32_t FrondColorByte(float fValue)
{
    return std::uint32_t(std::clamp(std::trunc(fValue * 255.0f + 0.5f), 0.0f, 255.0f));
}
} // namespace

SFrondVertexRules::SFrondVertexRules(const CFrondNode& frond) : m_pOwner(&frond)
{
    using F = CFrondNode;
    m_nKind = SVertexAttributes::CurrentMode();
    int nWeight = F::R_WIND_AMOUNT;
    int nCross = F::R_WIND_CROSS;
    int nBoost = F::R_WIND_BOOST;
    if (m_nKind >= 0 && m_nKind <= 5)
        nWeight = F::R_WIND_LEGACY_WEIGHT, nCross = F::R_WIND_LEGACY_CROSS, nBoost = F::R_WIND_LEGACY_BOOST;
    else if (m_nKind == 6)
        nWeight = F::R_WIND_GAMES_WEIGHT, nCross = F::R_WIND_GAMES_CROSS, nBoost = F::R_WIND_GAMES_BOOST;
    else if (m_nKind == 7)
        nWeight = F::R_WIND_VFX_WEIGHT, nCross = F::R_WIND_VFX_CROSS, nBoost = F::R_WIND_VFX_BOOST;
    else if (m_nKind == 8)
        nWeight = F::R_WIND_LUMBERYARD_WEIGHT, nCross = F::R_WIND_LUMBERYARD_CROSS;
    m_fWeight = frond.ParamFloat(nWeight);
    m_weightCurve = LeafCurvePair(frond, nWeight, F::RECORD_COUNT);
    m_crossCurve = LeafCurvePair(frond, nCross, F::RECORD_COUNT);
    m_boostCurve = LeafCurvePair(frond, nBoost, F::RECORD_COUNT);

    const CGenerator* pGenerator = frond.GetGenerator();
    const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    m_bColors = pModel == nullptr || pModel->IsComputingVertexColors();
    const int anStyles[3] = {F::R_VERTEX_COLOR_RED_STYLE, F::R_VERTEX_COLOR_GREEN_STYLE, F::R_VERTEX_COLOR_BLUE_STYLE};
    const int anValues[3] = {F::R_VERTEX_COLOR_RED_VALUE, F::R_VERTEX_COLOR_GREEN_VALUE, F::R_VERTEX_COLOR_BLUE_VALUE};
    const int anCross[3] = {F::R_VERTEX_COLOR_RED_CROSS, F::R_VERTEX_COLOR_GREEN_CROSS, F::R_VERTEX_COLOR_BLUE_CROSS};
    for (std::size_t c = 0; c < 3; ++c)
    {
        m_abOffset[c] = frond.ParamEnum(anStyles[c]) == 1;
        m_bAnyOffset = m_bAnyOffset || m_abOffset[c];
        m_afValue[c] = frond.ParamFloat(anValues[c]);
        m_aValueCurves[c] = LeafCurvePair(frond, anValues[c], F::RECORD_COUNT);
        m_aCrossCurves[c] = LeafCurvePair(frond, anCross[c], F::RECORD_COUNT);
    }
    m_bAnyOffset = m_bAnyOffset && m_bColors;
    m_bRedWeight = !m_bColors && m_nKind == 8 && pGenerator != nullptr && pGenerator->HasNoVisibleChild();
}

SFrondVertexRules::SRow SFrondVertexRules::MakeRow(float fAlongWind, float fAlongColor) const
{
    SRow row;
    row.m_fAlong = fAlongColor;
    row.m_fWeight = m_fWeight * FrondCurveAt(m_weightCurve, fAlongWind);
    row.m_fBoost = m_fWeight * FrondCurveAt(m_boostCurve, fAlongWind);
    row.m_fColorWeight = m_fWeight * FrondCurveAt(m_weightCurve, fAlongColor);
    for (std::size_t c = 0; c < 3; ++c)
        row.m_afValue[c] = m_afValue[c] * FrondCurveAt(m_aValueCurves[c], fAlongColor);
    return row;
}

SFrondVertexRules::SColumn SFrondVertexRules::MakeColumn(float fAcross) const
{
    SColumn column;
    column.m_fCross = FrondCurveAt(m_crossCurve, fAcross);
    for (std::size_t c = 0; c < 3; ++c)
        column.m_afColorCross[c] = FrondCurveAt(m_aCrossCurves[c], fAcross);
    return column;
}

void SFrondVertexRules::Write(const SRow& row, const SColumn& column, float fSign, const SVector3& vecGrowth,
                              SMeshVertex& vertex, SMeshVertexExtra& extra) const
{
    // Wind.
    if (m_nKind == 6)
    {
        vertex.m_afTexCoords[2] = std::clamp(row.m_fWeight * column.m_fCross + row.m_fBoost, 0.0f, 1.0f);
        vertex.m_afTexCoords[3] = 0.0f;
        vertex.m_afAnchor[3] = 0.0f;
    }
    else
    {
        vertex.m_afTexCoords[2] = PackDirection(row.m_vecDirection);
        vertex.m_afTexCoords[3] = fSign * row.m_fWeight * column.m_fCross + row.m_fBoost;
        vertex.m_afAnchor[3] = fSign * row.m_fWeight;
    }

    // Colour.
    std::array<float, 3> afColor = {1.0f, 1.0f, 1.0f};
    if (m_bColors)
    {
        for (std::size_t c = 0; c < 3; ++c)
            afColor[c] = std::clamp(row.m_afValue[c] * column.m_afColorCross[c] +
                                        (m_abOffset[c] ? row.m_afParentColor[c] : 0.0f),
                                    0.0f, 1.0f);
    }
    else if (m_nKind == 8)
    {
        // The wind data rides in the colour: bytes wrap instead of clamping.
        const float fRed = m_bRedWeight ? row.m_fColorWeight * column.m_fCross : 0.0f;
        const auto wrapped = [](float f) { return std::uint32_t(std::int64_t(std::trunc(f * 255.0f + 0.5f))) & 0xffu; };
        vertex.m_uiColor = wrapped(fRed) | wrapped(row.m_afParentColor[1]) << 8 | wrapped(row.m_afParentColor[2]) << 16 |
                           0xff000000u;
        WriteCompanion(row, vecGrowth, extra);
        return;
    }
    vertex.m_uiColor = FrondColorByte(afColor[0]) | FrondColorByte(afColor[1]) << 8 |
                       FrondColorByte(afColor[2]) << 16 | 0xff000000u;
    WriteCompanion(row, vecGrowth, extra);
}

void SFrondVertexRules::WriteCompanion(const SRow& row, const SVector3& vecGrowth, SMeshVertexExtra& extra) const
{
    extra.m_afValues0[0] = 0.0f;
    extra.m_afValues0[1] = 0.0f;
    extra.m_vAmbientOcclusion[0] = 1.0f;
    extra.m_vAmbientOcclusion[1] = 1.0f;
    extra.m_vAmbientOcclusion[2] = 1.0f;
    extra.m_vAmbientOcclusion[3] = 1.0f;
    extra.m_nBoneId = 0;
    extra.m_afValues7[0] = row.m_fAlong;
    extra.m_afValues7[1] = 0.0f;
    extra.m_afValues7[2] = vecGrowth.x;
    extra.m_afValues7[3] = vecGrowth.y;
    extra.m_afValues7[4] = vecGrowth.z;
    extra.m_afValues7[5] = 0.0f;
    extra.m_afValues7[6] = 0.0f;
    static_assert(sizeof(extra.m_auiCarried) >= sizeof(void*));
    std::memcpy(extra.m_auiCarried, &m_pOwner, sizeof(void*));
    extra.m_afValues16[0] = row.m_fParentPosition;
}
