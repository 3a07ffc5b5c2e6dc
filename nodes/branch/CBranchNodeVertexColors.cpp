/*
 * Gives spine points their packed colors and reads those colors back for nodes attached further
 * down. ComputeSpineVertexColors takes the color from the vertex color settings, from the wind
 * weights, or falls back to white. GetColorAt unpacks and blends the colors held in m_sLod0, and
 * the two color modes ask the parent through that same call. A parent's points therefore need
 * their colors before a child that inherits from them is computed.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SVertexAttributes.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace
{
std::uint32_t PackSpineColor(float r, float g, float b)
{
    // Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
    // Clamping first keeps a sum above 1 from spilling into the next channel.
    const auto toByte = [](float c) { return std::uint32_t(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // Red is the lowest byte and alpha, fixed at 255, the highest: (1, 0.5, 0) packs to
    // 0xff0080ff.
    return 0xff000000u | (toByte(b) << 16) | (toByte(g) << 8) | toByte(r);
}

float SpineColorChannel(std::uint32_t uiColor, int nShift)
{
    return float((uiColor >> nShift) & 0xffu) / 255.0f;
}
} // namespace

void CBranchNode::ComputeSpineVertexColors(std::vector<SSpinePoint>& aPoints) const
{
    if (aPoints.empty())
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const bool bVertexColors = pModel != nullptr && pModel->IsComputingVertexColors();
    const bool bWindColors = !bVertexColors && SVertexAttributes::CurrentMode() == 8;
    const CNode* pParent = GetParentNode();
    const auto parentColor = [&]() -> std::array<float, 3> {
        // A node without a parent inherits black, so an offset channel adds nothing to it.
        if (pParent == nullptr)
            return {0.0f, 0.0f, 0.0f};
        return pParent->GetColorAt(GetStartPercent(), m_nAnchorIndex, TestState(NS_EXTENSION), m_vecStartPosition);
    };

    if (bVertexColors)
    {
        constexpr int aValue[3] = {R_VERTEX_COLOR_RED_VALUE, R_VERTEX_COLOR_GREEN_VALUE, R_VERTEX_COLOR_BLUE_VALUE};
        constexpr int aStyle[3] = {R_VERTEX_COLOR_RED_STYLE, R_VERTEX_COLOR_GREEN_STYLE, R_VERTEX_COLOR_BLUE_STYLE};
        std::array<float, 3> afValue{};
        std::array<bool, 3> abOffset{};
        for (int c = 0; c < 3; ++c)
        {
            afValue[std::size_t(c)] = GetFloatSetting(aValue[c]);
            abOffset[std::size_t(c)] = GetIntSetting(aStyle[c]) == 1;
        }
        std::array<float, 3> afBase{};
        // Style 1 adds the parent's channel to the node's own; other styles start from 0. The
        // parent is asked only when at least one channel needs it.
        if (abOffset[0] || abOffset[1] || abOffset[2])
        {
            const std::array<float, 3> afParent = parentColor();
            for (std::size_t c = 0; c < 3; ++c)
                afBase[c] = abOffset[c] ? afParent[c] : 0.0f;
        }
        for (SSpinePoint& point : aPoints)
        {
            const float t = point.m_fPositionFraction;
            float afColor[3];
            // A curve value of 0.5, a setting of 0.6 and a parent value of 0.2 give 0.5. Sums
            // outside 0 to 1 are clamped when packed.
            for (int c = 0; c < 3; ++c)
                afColor[c] = EvaluateSpineCurve(t, aValue[c]) * afValue[std::size_t(c)] + afBase[std::size_t(c)];
            point.m_uiColor = PackSpineColor(afColor[0], afColor[1], afColor[2]);
        }
        return;
    }

    if (bWindColors)
    {
        const bool bApply = GetBoolSetting(R_WIND_LUMBERYARD_APPLY);
        const float fWeight = GetFloatSetting(R_WIND_LUMBERYARD_WEIGHT);
        const float fHiddenGreen = GetFloatSetting(R_VERTEX_COLOR_HIDDEN_GREEN_VALUE);
        for (SSpinePoint& point : aPoints)
        {
            // Each point must start from the unchanged parent color, because the lines below
            // overwrite this copy.
            std::array<float, 3> afColor = parentColor();
            if (bApply)
            {
                afColor[0] = 0.0f;
                // Other wind levels keep the green they got from the parent, so the value set at
                // level 1 travels down the hierarchy.
                if (m_iWindLevel == 1)
                    afColor[1] = fHiddenGreen;
                // Blue fades as the weight grows: weight 0.5 with a curve value of 0.8 leaves 60%
                // of the parent's blue.
                afColor[2] *= 1.0f - fWeight * EvaluateSpineCurve(point.m_fPositionFraction, R_WIND_LUMBERYARD_WEIGHT);
            }
            point.m_uiColor = PackSpineColor(afColor[0], afColor[1], afColor[2]);
        }
        return;
    }

    for (SSpinePoint& point : aPoints)
        point.m_uiColor = 0xffffffffu;
}

std::array<float, 3> CBranchNode::GetColorAt(float fPosition, int /*nAnchorIndex*/, bool bAtEnd,
                                             const SVector3& /*vecChildStart*/) const
{
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    // Without points of its own the node passes the question on with its own attachment, not the
    // child's, so the answer is the color where this node sits on its parent.
    if (aPoints.empty())
    {
        const CNode* pParent = GetParentNode();
        if (pParent == nullptr)
            return {0.0f, 0.0f, 0.0f};
        return pParent->GetColorAt(GetStartPercent(), m_nAnchorIndex, TestState(NS_EXTENSION), m_vecStartPosition);
    }
    const auto channels = [](std::uint32_t uiColor) -> std::array<float, 3> {
        return {SpineColorChannel(uiColor, 0), SpineColorChannel(uiColor, 8), SpineColorChannel(uiColor, 16)};
    };
    // Extensions pass true here and take the last point's color, whatever fPosition says.
    if (bAtEnd)
        return channels(aPoints.back().m_uiColor);
    int i = 0;
    float w = 0.0f;
    if (!FindSpinePair(fPosition, i, w))
        return {0.0f, 0.0f, 0.0f};
    // i is the upper point of the pair and w the weight toward it: with w = 0.25, channels of 0.2
    // and 0.6 blend to 0.3.
    const std::array<float, 3> a = channels(aPoints[std::size_t(i - 1)].m_uiColor);
    const std::array<float, 3> b = channels(aPoints[std::size_t(i)].m_uiColor);
    return {a[0] + (b[0] - a[0]) * w, a[1] + (b[1] - a[1]) * w, a[2] + (b[2] - a[2]) * w};
}
