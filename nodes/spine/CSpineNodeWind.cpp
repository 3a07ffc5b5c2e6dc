/*
 * Fills the wind values on the samples of a spine node's arms, in one of two layouts, one LOD
 * record at a time. Both methods ask the parent for its wind values and level at the point where
 * this node grows, then either copy them unchanged to the arms or add a level of this node's own.
 * The first record sets m_nWindLevel, and in the flat layout m_afWindBlock too. Later records only
 * read them, so the first record has to be filled before the others.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/DirectionPacking.h"
#include "framework/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// The parent's wind values where the node grows from it, and the parent's wind level.
int SpineInheritedWind(const CSpineNode& node, SVertexAttributes& attributes)
{
    CNode* pParent = node.GetParentNode();
    if (pParent == nullptr)
    {
        node.GetDefaultVertexAttributes(attributes);
        return 0;
    }
    int nLevel = 0;
    pParent->GetVertexAttributesAt(attributes, node.GetPositionAlong(), -1, node.GetSeedId(), nLevel,
                                   node.TestState(CNode::NS_EXTENSION));
    // A negative level counts as 0, so a node that adds its own level on top gets at least 1.
    return std::max(nLevel, 0);
}

void FillSpineArms(SSpineLodRecord& record, int nArms, const SVertexAttributes& attributes)
{
    for (int a = 0; a < nArms; ++a)
    {
        if (SSpineArmGeometry* pArm = record.m_apArms[std::size_t(a)].get())
            for (SSpinePoint& sample : pArm->m_vSamples)
                sample.m_sAttributes = attributes;
    }
}
} // namespace

void CSpineNode::FillWindAttributesFlat(SSpineLodRecord& record)
{
    SVertexAttributes P;
    const int L = SpineInheritedWind(*this, P);
    // The test compares addresses, so the caller must pass the element of m_vecLodRecords itself;
    // a copy would never count as the first.
    const bool bFirst = &record == &m_vecLodRecords.front();
    if (bFirst)
        m_nWindLevel = L;
    const int nArms = IsForked() ? int(ARM_COUNT) : 1;
    // This layout has room for two levels. From an inherited level of 2 on, the samples just
    // repeat the parent's values and m_nWindLevel stays at L.
    if (!GetBoolSetting(R_WIND_APPLY) || L >= 2 || GetBoolSetting(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS))
    {
        FillSpineArms(record, nArms, P);
        return;
    }
    const float fRotation = GetFloatSetting(R_WIND_ROTATION);
    const float fWeight = GetFloatSetting(R_WIND_WEIGHT);
    if (bFirst)
    {
        m_nWindLevel = L + 1;
        SMatrix3x3 R;
        R.SetIdentity();
        R.RotateZ(fRotation * 360.0f);
        // The rotation is in turns. Row 0 of the turned matrix holds the weights for mixing each
        // sample frame's three axes, and the normalized sum gives one direction for the whole main
        // arm.
        const SVector3 r0 = R.GetRow(0);
        SVector3 vecSum;
        if (const SSpineArmGeometry* pMain = record.m_apArms[ARM_MAIN].get())
            for (const SSpinePoint& sample : pMain->m_vSamples)
                vecSum += sample.m_mFrame.GetRow(0) * r0.x + sample.m_mFrame.GetRow(1) * r0.y +
                          sample.m_mFrame.GetRow(2) * r0.z;
        vecSum.Normalize();
        const float D = PackDirection(vecSum);
        // Level 1 uses slots 0 and 1. Level 2 keeps the parent's pair there and puts its own in
        // slots 2 and 3.
        if (m_nWindLevel == 1)
            m_afWindBlock = {fWeight, D, 0.0f, 0.0f};
        else
            m_afWindBlock = {P.m_afValues[0], P.m_afValues[1], fWeight, D};
    }
    // Only the part of a turn is kept, so 1.25 turns gives 0.25. It must stay below 1 because it
    // shares a float with the weight.
    const float r = std::fabs(fRotation) - std::floor(std::fabs(fRotation));
    for (int a = 0; a < nArms; ++a)
    {
        SSpineArmGeometry* pArm = record.m_apArms[std::size_t(a)].get();
        if (pArm == nullptr)
            continue;
        for (SSpinePoint& sample : pArm->m_vSamples)
        {
            float* pfSlots = sample.m_sAttributes.m_afValues;
            std::fill(pfSlots, pfSlots + SVertexAttributes::knCount, 0.0f);
            for (int i = 0; i < 4; ++i)
                pfSlots[i] = m_afWindBlock[std::size_t(i)];
            // The whole part holds the weight in thousandths and the fraction the rotation: curve
            // 1, weight 0.5 and rotation 0.25 give 500.25. Without the truncation the weight would
            // spill into the rotation.
            const float c = std::max(0.0f, EvaluateSpineCurve(sample.m_fPositionFraction, R_WIND_WEIGHT));
            if (m_nWindLevel == 1)
                pfSlots[0] = std::trunc(c * pfSlots[0] * 1000.0f) + r;
            else if (m_nWindLevel == 2)
                pfSlots[2] = std::trunc(c * pfSlots[2] * 1000.0f) + r;
        }
    }
}

void CSpineNode::FillWindAttributesLayered(SSpineLodRecord& record)
{
    SVertexAttributes P;
    const int L = SpineInheritedWind(*this, P);
    const bool bFirst = &record == &m_vecLodRecords.front();
    if (bFirst)
        m_nWindLevel = L;
    const int nArms = IsForked() ? int(ARM_COUNT) : 1;
    if (!GetBoolSetting(R_WIND_APPLY) || L >= 4)
    {
        FillSpineArms(record, nArms, P);
        return;
    }
    const int A = L + 1;
    if (bFirst)
    {
        m_nWindLevel = A;
        const SVector3 p = GetStartPosition();
        constexpr float kfPi = std::numbers::pi_v<float>;
        const float a = std::clamp((std::atan2(p.y, p.x) + kfPi) / (2.0f * kfPi), 0.01f, 0.99f);
        const float e =
            std::clamp((std::atan2(p.z, std::sqrt(p.x * p.x + p.y * p.y)) + kfPi) / (2.0f * kfPi), 0.01f, 0.99f);
        // Three values share one float: the distance from the origin in tenths, the heading in the
        // first two decimals and the elevation below them. A start at (3, 4, 0) gives 50 + 0.64 +
        // 0.005 = 50.645. The clamps to 0.99 keep each angle from carrying into the digits above
        // it.
        P.m_afValues[3 * (A - 1)] = std::floor(10.0f * p.Length()) + std::floor(100.0f * a) / 100.0f + 100.0f * e / 10000.0f;
    }
    SVector3 vecDirection(0.0f, 0.0f, 1.0f);
    const SSpineArmGeometry* pMain = record.m_apArms[ARM_MAIN].get();
    if (m_nWindLevel >= 1 && m_nWindLevel <= 4 && pMain != nullptr && !pMain->m_vSamples.empty())
    {
        const SVector3 d = pMain->m_vSamples.back().m_vecPosition - pMain->m_vSamples.front().m_vecPosition;
        // When both ends coincide there is nothing to normalize, so the direction stays straight
        // up.
        if (d.LengthSquared() != 0.0f)
            vecDirection = d.Normalized();
    }
    const float D = PackDirection(vecDirection);

    const CNode* pParent = GetParentNode();
    const CNode* pGrand = pParent != nullptr ? pParent->GetParentNode() : nullptr;
    const CNode* pGreat = pGrand != nullptr ? pGrand->GetParentNode() : nullptr;
    const float n = GetLength();
    const float fp = pParent != nullptr ? pParent->GetLength() : 0.0f;
    const float fq = pGrand != nullptr ? pGrand->GetLength() : 0.0f;
    const float fr = pGreat != nullptr ? pGreat->GetLength() : 0.0f;
    const float fWeight = GetFloatSetting(R_WIND_WEIGHT);
    // A ratio over a zero-length chain leaves the inherited weight as it is.
    auto grow = [](float& s, float fRatioTop, float fRatioBottom, float w) {
        // At w = 0 the value is unchanged, so the node's base matches its parent. With s = 2,
        // lengths 1 over a parent of 4 and w = 0.25, the ratio is 1.25 and s becomes 2.125.
        if (fRatioBottom != 0.0f)
            s = (fRatioTop / fRatioBottom * s - s) * w + s;
    };
    for (int a = 0; a < nArms; ++a)
    {
        SSpineArmGeometry* pArm = record.m_apArms[std::size_t(a)].get();
        if (pArm == nullptr)
            continue;
        for (SSpinePoint& sample : pArm->m_vSamples)
        {
            sample.m_sAttributes = P;
            float* s = sample.m_sAttributes.m_afValues;
            const float V = sample.m_fPositionFraction;
            const float u = EvaluateSpineCurve(V, R_WIND_WEIGHT);
            const float g = fWeight * u * 0.5f * pArm->m_fArmLength;
            const float w = V * 0.25f;
            // Level k writes its direction to slot 3k-2 and its weight to slot 3k-1. The
            // ancestors' weights, three slots apart, are stretched by how much this node lengthens
            // the chain up to each of them.
            switch (m_nWindLevel)
            {
            case 1:
                s[1] = D;
                s[2] = g;
                break;
            case 2:
                grow(s[2], n + fp, fp, w);
                s[4] = D;
                s[5] = g;
                break;
            case 3:
                if (pGrand != nullptr)
                {
                    grow(s[5], n + fp, fp, w);
                    grow(s[2], n + fp + fq, fp + fq, w);
                }
                s[7] = D;
                s[8] = g;
                break;
            case 4:
                if (pGrand != nullptr && pGreat != nullptr)
                {
                    grow(s[8], n + fp, fp, w);
                    grow(s[5], n + fp + fq, fp + fq, w);
                    grow(s[2], n + fp + fq + fr, fp + fq + fr, w);
                }
                s[10] = D;
                s[11] = g;
                break;
            default:
                break;
            }
        }
    }
}
