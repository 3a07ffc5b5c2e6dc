/*
 * Computes the wind attributes of a branch's spine points for the current vertex mode and answers
 * queries for them. ComputeWindWeightsAndColors either copies a stretch of the parent's spine or
 * picks one routine by mode. That routine takes the parent's values at the attachment point
 * through InheritWindValues, which calls the parent's GetVertexAttributesAt, adds one wind level
 * and writes the result to the points. Parents must therefore be computed before their children,
 * and the level-zero record before the coarser ones, which read its spine. m_iWindLevel and two
 * bits of m_uiBranchFlags2 carry the outcome to children, statistics and GetGamesWindValue.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/DirectionPacking.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Highest wind level each target describes.
constexpr int knWindVfxLevels = 4;
constexpr int knWindGamesLevels = 2;
constexpr int knWindLegacyLevels = 2;
constexpr int knWindLumberyardLevels = 4;

// Entries from nEntries upwards keep what the point already held, which matters for the legacy
// layout, where only four are passed.
void WindFillPoints(std::vector<SSpinePoint>& aPoints, const SVertexAttributes& attributes, int nEntries)
{
    for (SSpinePoint& point : aPoints)
        std::copy(attributes.m_afValues, attributes.m_afValues + nEntries, point.m_sAttributes.m_afValues);
}

// The unit vector from the first to the last point of the spine.
SVector3 WindSpineDirection(const std::vector<SSpinePoint>& aPoints)
{
    if (aPoints.empty())
        return SVector3();
    return (aPoints.back().m_vecPosition - aPoints.front().m_vecPosition).Normalized();
}

// Each point takes the attributes of the parent's spine at the matching stretch [lo, lo + span].
void WindMatchParent(std::vector<SSpinePoint>& aPoints, const std::vector<SSpinePoint>& aParent, float fLow,
                     float fSpan, int nKind)
{
    for (SSpinePoint& point : aPoints)
    {
        // With a stretch from 0.2 to 0.6 the span is 0.401, so a point halfway along this spine
        // looks at 0.2 + 0.401 * 0.5 = 0.4005 of the parent.
        const float fAt = std::clamp(fSpan * point.m_fPositionFraction + fLow, 0.0f, 1.0f);
        // Finds the first parent point at or past fAt, which relies on ascending fractions. The
        // small tolerance lets a point that equals fAt but for rounding still match.
        const auto it = std::find_if(aParent.begin(), aParent.end(), [fAt](const SSpinePoint& parent) {
            return parent.m_fPositionFraction >= fAt - 0.0000001f;
        });
        // An empty parent spine, or one that ends before fAt, leaves the point's attributes as
        // they were.
        if (it == aParent.end())
            continue;
        // There is no earlier point to blend with, and it - 1 below would step before the array.
        if (it == aParent.begin())
        {
            point.m_sAttributes = it->m_sAttributes;
            continue;
        }
        const SSpinePoint& before = *(it - 1);
        const float fGap = it->m_fPositionFraction - before.m_fPositionFraction;
        // Parent points at 0.25 and 0.5 with fAt 0.4005 give w = 0.1505 / 0.25 = 0.602. Two points
        // at the same fraction take the later one instead of dividing by zero.
        const float w = fGap != 0.0f ? (fAt - before.m_fPositionFraction) / fGap : 1.0f;
        point.m_sAttributes = SSpinePoint::Lerp(before, *it, w, nKind).m_sAttributes;
    }
}

// e grows towards r e by the blend b.
float WindBlendScale(float e, float r, float b)
{
    // A blend of 0 keeps e and 1 gives r e: e = 0.4, r = 1.5 and b = 0.5 give 0.4 + 0.2 * 0.5 =
    // 0.5.
    return e + (r * e - e) * b;
}
} // namespace

void CBranchNode::ComputeWindWeightsAndColors(SBranchLodGeometry& record)
{
    const int nKind = SVertexAttributes::CurrentMode();
    // A match-parent spine is a stretch of the parent's, so it sways as that stretch does.
    const auto* pParent = dynamic_cast<const CBranchNode*>(GetParentNode());
    // This path leaves m_iWindLevel and the wind flags alone, as only the attributes are copied.
    // It needs a parent that is itself a branch, since it reads that branch's level-zero spine.
    if (GetBoolSetting(R_SPINE_DROOP_ENABLED) && GetIntSetting(R_SPINE_STYLE) == 1 && pParent != nullptr)
    {
        const float s = std::clamp(GetFloatSetting(R_SPINE_MATCH_PARENT_START), 0.0f, 1.0f);
        const float e = std::clamp(GetFloatSetting(R_SPINE_MATCH_PARENT_END), 0.0f, 1.0f);
        // Start and end may come in either order: 0.6 and 0.2 give the same stretch as 0.2 and
        // 0.6. The extra 0.001 keeps the span above zero when both are equal.
        const float fLow = std::min(s, e);
        WindMatchParent(record.m_vSpinePoints, pParent->m_sLod0.m_vSpinePoints, fLow, std::max(s, e) + 0.001f - fLow,
                        nKind);
    }
    else if (!record.m_vSpinePoints.empty())
    {
        // Cleared first because the routines below set it again only when they fill the entries of
        // a level; a stale bit would let GetGamesWindValue read entries that were merely
        // inherited.
        m_uiBranchFlags2 &= std::uint8_t(~kuWindLevelAssigned);
        if (nKind == 7)
            ComputeVfxWindWeights(record);
        else if (nKind >= 0 && nKind <= 5)
            ComputeLegacyWindWeights(record);
        else if (nKind == 6)
            ComputeGamesWindWeights(record);
        else if (nKind == 8)
            ComputeLumberyardWindWeights(record);
    }
    ComputeSpineVertexColors(record.m_vSpinePoints);
}

// Fills attributes with the parent's values where this branch is attached and returns the parent's
// wind level, which the callers raise by one for their own. Without a parent the level is 0 and
// the values are zeros or the defaults, as the caller chooses.
int CBranchNode::InheritWindValues(SVertexAttributes& attributes, bool bFromSkinOwner, bool bZerosWithoutParent) const
{
    CNode* pParent = GetParentNode();
    if (pParent != nullptr && bFromSkinOwner)
        pParent = pParent->GetSkinOwner();
    // Tested after the skin owner lookup, so a missing owner is treated like a missing parent.
    if (pParent == nullptr)
    {
        if (bZerosWithoutParent)
            attributes.Clear();
        else
            GetDefaultVertexAttributes(attributes);
        return 0;
    }
    int nLevel = 0;
    // For an extension the last argument makes a parent branch return the attributes of its last
    // spine point, so the extension carries on from the parent's end whatever its own position is.
    pParent->GetVertexAttributesAt(attributes, GetPositionAlong(), m_nAnchorIndex, m_uiSeedId, nLevel,
                                   TestState(NS_EXTENSION));
    return std::max(nLevel, 0);
}

// Uses three entries per level: the packed anchor position, the packed branch direction and the
// weight. Level 1 fills entries 0 to 2 and level 4 fills 9 to 11.
void CBranchNode::ComputeVfxWindWeights(SBranchLodGeometry& record)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SVertexAttributes inherited;
    const int p = InheritWindValues(inherited, false, false);
    const bool bLevelZero = &record == &m_sLod0;
    // Stored before the early return, so a branch that adds no level of its own passes its
    // parent's level on to its children.
    if (bLevelZero)
        m_iWindLevel = p;
    if (!GetBoolSetting(R_WIND_VFX_APPLY) || p >= knWindVfxLevels)
    {
        WindFillPoints(aPoints, inherited, SVertexAttributes::knCount);
        return;
    }
    int l = p + 1;
    const int nOffset = GetIntSetting(R_WIND_VFX_LEVEL_OFFSET);
    if (nOffset != 0)
    {
        // The message does not stop the work; the offset is added to the level either way.
        if (l != 1)
            ReportMessage(24);
        l += nOffset;
    }
    m_iWindLevel = l;
    m_uiBranchFlags2 |= kuWindWeightsComputed;
    // The offset can push the level past the last one: p = 3 with an offset of 2 gives 6. The
    // points then get the inherited values only, and children that inherit level 6 stop at the
    // first test above.
    if (l > knWindVfxLevels)
    {
        WindFillPoints(aPoints, inherited, SVertexAttributes::knCount);
        return;
    }

    const int a = 3 * (l - 1);
    const std::vector<SSpinePoint>& aLevelZero = m_sLod0.m_vSpinePoints;
    inherited.m_afValues[a] =
        PackDirectionPolar(aLevelZero.empty() ? m_vecStartPosition : aLevelZero.front().m_vecPosition);
    m_uiBranchFlags2 |= kuWindLevelAssigned;
    // Entry a - 1 is the weight of the level below. WriteLevelWindWeights scales it by
    // multiplication, so a zero would stay zero however long this branch is.
    if (l >= 2 && inherited.m_afValues[a - 1] == 0.0f)
        inherited.m_afValues[a - 1] = 0.0001f;

    // Direction and length come from the level-zero spine for each record, so coarser records pack
    // the same values although they have other points.
    const SVector3 D = WindSpineDirection(aLevelZero);
    const float fDirection = PackDirection(D);
    const float fLevelLength = aLevelZero.empty() ? 0.0f : aLevelZero.back().m_fLength;
    const float fWeight = GetFloatSetting(R_WIND_VFX_WEIGHT);
    const float fInheritedScale = GetFloatSetting(R_WIND_VFX_INHERITED_WEIGHT_SCALE);
    WriteLevelWindWeights(aPoints, inherited, l, fDirection, fWeight, fLevelLength, R_WIND_VFX_WEIGHT,
                          fInheritedScale);
}

// Shared by the VFX and Lumberyard layouts. Raises the inherited weights of the lower levels along
// the spine and writes this level's direction and weight. The level l must lie between 1 and 4, as
// afChain holds this node and three ancestors; the anchor entry must already be in inherited.
void CBranchNode::WriteLevelWindWeights(std::vector<SSpinePoint>& aPoints, const SVertexAttributes& inherited, int l,
                                        float fDirection, float fWeight, float fLevelLength, int nWeightCurve,
                                        float fInheritedScale) const
{
    const int a = 3 * (l - 1);
    const float o = GetDistanceOffset();
    const float L = m_fLength;
    const float k = TestState(NS_EXTENSION) ? 2.0f : 1.0f;

    // Lengths before forces of the node and its ancestors; 0 where there is none.
    float afChain[4] = {GetLength(), 0.0f, 0.0f, 0.0f};
    const CNode* pAncestor = GetParentNode();
    for (int i = 1; i < 4 && pAncestor != nullptr; ++i, pAncestor = pAncestor->GetParentNode())
        afChain[i] = pAncestor->GetLength();

    for (SSpinePoint& point : aPoints)
    {
        // Starts from a fresh copy, so the scaling of one point does not build up in the next.
        SVertexAttributes values = inherited;
        const float t = point.m_fPositionFraction;
        // The blend rises from 0 at the base: an offset of 3, a length of 1 and t = 0.5 give 0.5 *
        // 3 / 4 = 0.375 before the inherited scale. An extension doubles it.
        const float B = (o + L > 0.0f ? k * t * (o / (o + L)) : k * t) * fInheritedScale;
        // Each entry of an ancestor level grows with the length this branch adds beyond it.
        const float fAdded = afChain[0];
        float fBelow = 0.0f;
        // Walks down from the parent's level to level 1. For l = 3 the entries are 5, then 2. With
        // lengths 2 for this branch, 4 for its parent and 6 for the next ancestor, the ratios are
        // (2 + 4) / 4 = 1.5 and (2 + 10) / 10 = 1.2.
        for (int nUp = 1; nUp < l; ++nUp)
        {
            fBelow += afChain[nUp];
            const int nEntry = 3 * (l - 1 - nUp) + 2;
            // An ancestor without length leaves its entry unscaled, and the first test prevents a
            // division by zero.
            if (fBelow > 0.0f && afChain[nUp] > 0.0f)
                values.m_afValues[nEntry] =
                    WindBlendScale(values.m_afValues[nEntry], (fAdded + fBelow) / fBelow, B);
        }
        values.m_afValues[a + 1] = fDirection;
        // A weight of 0.8, a curve value of 0.5 and a level length of 10 give 0.8 * 0.5 * 0.5 * 10
        // = 2.
        values.m_afValues[a + 2] = fWeight * EvaluateSpineCurve(t, nWeightCurve) * 0.5f * fLevelLength;
        point.m_sAttributes = values;
    }
}

// Shares the three-entry layout and WriteLevelWindWeights with the VFX routine, but inherits from
// the parent's skin owner, knows no level offset and scales inherited weights by a factor of 1.
void CBranchNode::ComputeLumberyardWindWeights(SBranchLodGeometry& record)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SVertexAttributes inherited;
    const int p = InheritWindValues(inherited, true, false);
    const bool bLevelZero = &record == &m_sLod0;
    if (bLevelZero)
        m_iWindLevel = p;
    if (!GetBoolSetting(R_WIND_LUMBERYARD_APPLY) || p >= knWindLumberyardLevels)
    {
        WindFillPoints(aPoints, inherited, SVertexAttributes::knCount);
        return;
    }
    const int l = p + 1;
    if (bLevelZero)
        m_iWindLevel = l;
    m_uiBranchFlags2 |= kuWindWeightsComputed;

    const int a = 3 * (l - 1);
    if (bLevelZero)
    {
        inherited.m_afValues[a] = PackDirectionPolar(m_vecStartPosition);
        m_uiBranchFlags2 |= kuWindLevelAssigned;
        if (l >= 2 && inherited.m_afValues[a - 1] == 0.0f)
            inherited.m_afValues[a - 1] = 0.0001f;
    }

    const std::vector<SSpinePoint>& aLevelZero = m_sLod0.m_vSpinePoints;
    const float fDirection = PackDirection(WindSpineDirection(aLevelZero));
    const float fLevelLength = aLevelZero.empty() ? 0.0f : aLevelZero.back().m_fLength;
    const float fWeight = GetFloatSetting(R_WIND_LUMBERYARD_WEIGHT);
    WriteLevelWindWeights(aPoints, inherited, l, fDirection, fWeight, fLevelLength,
                          R_WIND_LUMBERYARD_WEIGHT, 1.0f);
}

// Handles two levels in twelve entries. Level 1 owns the tip in 0 to 2, the weight in 3, the
// direction in 8 and the distance in 10; level 2 owns 4 to 6, 7, 9 and 11. GetGamesWindValue reads
// the weights and distances back by the same numbers.
void CBranchNode::ComputeGamesWindWeights(SBranchLodGeometry& record)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SVertexAttributes inherited;
    const int p = InheritWindValues(inherited, false, false);
    const bool bLevelZero = &record == &m_sLod0;
    if (bLevelZero)
        m_iWindLevel = p;
    if (!GetBoolSetting(R_WIND_GAMES_APPLY) || p >= knWindGamesLevels)
    {
        WindFillPoints(aPoints, inherited, SVertexAttributes::knCount);
        return;
    }
    int l = p + 1;
    if (bLevelZero)
    {
        const int nOffset = GetIntSetting(R_WIND_GAMES_LEVEL_OFFSET);
        if (nOffset != 0)
        {
            if (l != 1)
                ReportMessage(24);
            l += nOffset;
        }
        m_iWindLevel = l;
    }
    else if (m_iWindLevel > 0)
    {
        l = m_iWindLevel;
    }

    const std::vector<SSpinePoint>& aLevelZero = m_sLod0.m_vSpinePoints;
    const SVector3 vecTip = aLevelZero.empty() ? m_vecStartPosition : aLevelZero.back().m_vecPosition;
    const float fDirection = PackDirection(WindSpineDirection(aLevelZero));
    if (l == 1)
    {
        inherited.m_afValues[0] = vecTip.x;
        inherited.m_afValues[1] = vecTip.y;
        inherited.m_afValues[2] = vecTip.z;
        inherited.m_afValues[8] = fDirection;
        // Level 2 has no direction yet, so its entry gets the packed z axis until a level 2 child
        // writes its own.
        inherited.m_afValues[9] = PackDirection(0.0f, 0.0f, 1.0f);
        inherited.m_afValues[10] = 0.0f;
        inherited.m_afValues[11] = 0.0f;
    }
    else if (l == 2)
    {
        inherited.m_afValues[4] = vecTip.x;
        inherited.m_afValues[5] = vecTip.y;
        inherited.m_afValues[6] = vecTip.z;
        inherited.m_afValues[9] = fDirection;
        inherited.m_afValues[11] = 0.0f;
    }
    // An offset can lead to a level other than 1 or 2. No entries are filled then, the points get
    // plain inherited values and the assigned bit stays clear.
    if (l == 1 || l == 2)
        m_uiBranchFlags2 |= kuWindLevelAssigned;
    m_uiBranchFlags2 |= kuWindWeightsComputed;

    // The plain style evaluates its curve at the position fraction. The anatomical style evaluates
    // it at s, which grows with the real distance walked, so a longer branch gets further along
    // the curve.
    const bool bAnatomical = GetIntSetting(R_WIND_GAMES_WEIGHT_STYLE) == 1;
    const float fValue = GetFloatSetting(R_WIND_GAMES_WEIGHT_VALUE);
    const float fAmount = GetFloatSetting(R_WIND_GAMES_WEIGHT_AMOUNT) * 0.05f;
    float s = 0.0f;
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        SSpinePoint& point = aPoints[i];
        float w = 0.0f;
        if (!bAnatomical)
        {
            w = fValue * EvaluateSpineCurve(point.m_fPositionFraction, R_WIND_GAMES_WEIGHT_VALUE);
            s = 0.0f;
        }
        else if (i > 0)
        {
            // An amount setting of 2 makes fAmount 0.1, so segments of length 0.5 add 0.05 each
            // and the third point has s = 0.1. Without an amount or a radius s stays 0.
            if (fAmount > 0.0f && m_fRadius > 0.0f)
                s += fAmount * (point.m_fLength - aPoints[i - 1].m_fLength);
            w = EvaluateSpineCurve(s, R_WIND_GAMES_WEIGHT_AMOUNT);
        }
        // Only the weight is limited to 0 to 1; the distance s is stored as it is.
        w = std::clamp(w, 0.0f, 1.0f);
        SVertexAttributes values = inherited;
        if (l == 1)
        {
            values.m_afValues[3] = w;
            values.m_afValues[10] = s;
        }
        else if (l == 2)
        {
            values.m_afValues[7] = w;
            values.m_afValues[11] = s;
        }
        point.m_sAttributes = values;
    }
}

// Uses four entries, a weight and a packed direction for each of two levels. The weight entry also
// holds the rotation fraction, which GetVertexAttributesAt has to split off before it blends.
void CBranchNode::ComputeLegacyWindWeights(SBranchLodGeometry& record)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SVertexAttributes inherited;
    const int p = InheritWindValues(inherited, false, true);
    const bool bLevelZero = &record == &m_sLod0;
    if (bLevelZero)
        m_iWindLevel = p;
    if (!GetBoolSetting(R_WIND_LEGACY_UE4_QUORVEL_APPLY) || p >= knWindLegacyLevels)
    {
        WindFillPoints(aPoints, inherited, 4);
        return;
    }
    const int l = p + 1;
    m_iWindLevel = l;

    const float fRotation = GetFloatSetting(R_WIND_LEGACY_UE4_QUORVEL_ROTATION);
    // The setting counts full turns: 0.25 is 90 degrees, or about 1.571 radians.
    const float q = fRotation * 360.0f / 57.2957795f;
    SVector3 D;
    // Turns each point's first frame axis towards its second by q and sums the results, so after
    // normalizing one mean direction serves the whole spine.
    for (const SSpinePoint& point : aPoints)
        D += point.m_mFrame.GetRow(0) * std::cos(q) + point.m_mFrame.GetRow(1) * std::sin(q);
    D.Normalize();
    const float P = PackDirection(D);
    const float W = GetFloatSetting(R_WIND_LEGACY_UE4_QUORVEL_WEIGHT);
    float afGroup[4] = {W, P, inherited.m_afValues[2], inherited.m_afValues[3]};
    // Level 2 keeps the parent's pair in entries 0 and 1 and puts its own in 2 and 3; level 1 does
    // the reverse.
    if (l == 2)
    {
        afGroup[0] = inherited.m_afValues[0];
        afGroup[1] = inherited.m_afValues[1];
        afGroup[2] = W;
        afGroup[3] = P;
    }
    m_uiBranchFlags2 |= kuWindWeightsComputed;

    // The integer part carries the weight in thousandths, the fraction the rotation.
    const float fRotationFraction = std::fabs(fRotation) - std::trunc(std::fabs(fRotation));
    const int nWeightEntry = l == 1 ? 0 : 2;
    for (SSpinePoint& point : aPoints)
    {
        std::copy(afGroup, afGroup + 4, point.m_sAttributes.m_afValues);
        const float fProfile = std::max(EvaluateSpineCurve(point.m_fPositionFraction, R_WIND_LEGACY_UE4_QUORVEL_WEIGHT), 0.0f);
        // A profile of 0.5 with W = 0.5 and a rotation fraction of 0.25 is stored as 250.25. The
        // profile is held at 0 or above, so a dip of the curve below zero cannot turn the sign.
        point.m_sAttributes.m_afValues[nWeightEntry] = fRotationFraction + std::trunc(fProfile * W * 1000.0f);
    }
}

// Adds up the start positions of level 1 branches with their count, enough for a caller to form a
// mean, and keeps the greatest branch length per level. Index 0 of afMaxLengths belongs to level
// 1.
void CBranchNode::GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxLengths)
{
    if (TestState(NS_VALID_POSITION) && !TestState(NS_REMOVED) && !IsHiddenOrIsolated() &&
        (m_uiBranchFlags2 & kuWindWeightsComputed) != 0)
    {
        if (m_iWindLevel == 1)
        {
            vecSum += m_vecStartPosition;
            ++nCount;
        }
        if (m_iWindLevel >= 1 && m_iWindLevel <= 4)
        {
            float& fMax = afMaxLengths[std::size_t(m_iWindLevel - 1)];
            fMax = std::max(fMax, m_fLength);
        }
    }
    // Runs even when this branch itself is left out of the figures.
    CNode::GatherWindStatistics(vecSum, nCount, afMaxLengths);
}

int CBranchNode::GetWindLevel() const
{
    return m_iWindLevel;
}

// Returns the index of the upper point of the pair, so it is at least 1 and nIndex - 1 is valid.
// With fractions 0, 0.5 and 1, position 0.75 gives index 2 and weight 0.5. On failure both outputs
// stay untouched.
bool CBranchNode::FindSpinePair(float fPosition, int& nIndex, float& fWeight) const
{
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    for (std::size_t i = 1; i < aPoints.size(); ++i)
    {
        const float f0 = aPoints[i - 1].m_fPositionFraction;
        const float f1 = aPoints[i].m_fPositionFraction;
        if (f0 <= fPosition && fPosition <= f1)
        {
            nIndex = int(i);
            // Two points at the same fraction yield the first one rather than a division by zero.
            fWeight = f1 > f0 ? (fPosition - f0) / (f1 - f0) : 0.0f;
            return true;
        }
    }
    return false;
}

// Returns the blended weight in x, the blended distance in y and the change of weight per unit of
// length in z. Weights 0.2 and 0.6 on points 2 apart give 0.4 halfway and a slope of 0.2. A level
// that this branch did not fill itself gives a default vector.
SVector3 CBranchNode::GetGamesWindValue(int nLevel, float fPosition) const
{
    if ((nLevel != 1 && nLevel != 2) || m_iWindLevel != nLevel || (m_uiBranchFlags2 & kuWindLevelAssigned) == 0)
        return SVector3();
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    int i = 0;
    float w = 0.0f;
    if (aPoints.size() < 2 || !FindSpinePair(std::clamp(fPosition, 0.0f, 1.0f), i, w))
        return SVector3();
    // Games layout: weights in entries 3 and 7, distances along the sway in 10 and 11.
    const int nWeight = nLevel == 1 ? 3 : 7;
    const int nDistance = nLevel == 1 ? 10 : 11;
    const SSpinePoint& a = aPoints[std::size_t(i - 1)];
    const SSpinePoint& b = aPoints[std::size_t(i)];
    const float fWeightA = a.m_sAttributes.m_afValues[nWeight];
    const float fWeightB = b.m_sAttributes.m_afValues[nWeight];
    const float fDistanceA = a.m_sAttributes.m_afValues[nDistance];
    const float fDistanceB = b.m_sAttributes.m_afValues[nDistance];
    const float fGap = b.m_fLength - a.m_fLength;
    return SVector3(fWeightA + (fWeightB - fWeightA) * w, fDistanceA + (fDistanceB - fDistanceA) * w,
                    fGap > 0.0f ? (fWeightB - fWeightA) / fGap : 0.0f);
}

void CBranchNode::GetVertexAttributesAt(SVertexAttributes& attributes, float fPosition, int /*nAnchorIndex*/,
                                        std::uint32_t /*uiSeedId*/, int& nCount, bool bFlag) const
{
    attributes.Clear();
    // Set before the empty test, so a child still learns the level of a branch without spine
    // points.
    nCount = m_iWindLevel;
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    if (aPoints.empty())
        return;
    if (bFlag)
    {
        attributes = aPoints.back().m_sAttributes;
        return;
    }
    const int nMode = SVertexAttributes::CurrentMode();
    int i = 0;
    float w = 0.0f;
    const bool bPair = FindSpinePair(fPosition, i, w);
    if (nMode == 6 || nMode == 7)
    {
        // Positions beyond the spine's ends take the attributes of the end point, whereas the
        // other modes leave the cleared values.
        if (bPair)
            attributes = SVertexAttributes::Lerp(aPoints[std::size_t(i - 1)].m_sAttributes,
                                                 aPoints[std::size_t(i)].m_sAttributes, w, nMode);
        else if (fPosition >= 1.0f)
            attributes = aPoints.back().m_sAttributes;
        else if (fPosition <= 0.0f)
            attributes = aPoints.front().m_sAttributes;
        return;
    }
    if (!bPair)
        return;
    const float* a = aPoints[std::size_t(i - 1)].m_sAttributes.m_afValues;
    const float* b = aPoints[std::size_t(i)].m_sAttributes.m_afValues;
    attributes.m_afValues[1] = a[1] + (b[1] - a[1]) * w;
    attributes.m_afValues[3] = a[3] + (b[3] - a[3]) * w;
    // Packed weights: thousandths in the integer part, the rotation in the fraction.
    for (const int e : {0, 2})
    {
        const float fA = std::trunc(a[e]) / 1000.0f;
        const float fB = std::trunc(b[e]) / 1000.0f;
        // Only the integer parts are blended; the fraction is taken from the lower point. 250.25
        // and 750.25 halfway give 500.25. Blending the packed numbers directly would corrupt the
        // rotation: 250.25 and 251.25 would give 250.75.
        attributes.m_afValues[e] = (a[e] - std::trunc(a[e])) + std::trunc((fA + (fB - fA) * w) * 1000.0f);
    }
}
