/*
 * Answers queries about a spine's shape, length, materials and icon, and rewrites the wind and
 * lightmap settings of a generator. The geometry queries work on the sampled arms of the first LOD
 * record: without a main arm they return zero, defaults or no output, and a forked spine adds a
 * left and a right arm. Surface picking runs in two steps, first the nearest position and arm,
 * then the attachment frame there, from which the angle is taken. The setting writers look their
 * records up by index in a property list and skip those that are missing. Several methods do the
 * spine's own share and then call the CNode version, so that call has to stay on every path.
 */
#include "nodes/spine/CSpineNode.h"
#include "nodes/LeafParameters.h"
#include "nodes/NodeIcon.h"

#include "framework/CSplineProperty.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SpineFrameTurns.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
constexpr int knServicePresetMax = 1;
constexpr int knServicePresetDroop = 9;

// A negative record number becomes a huge value in the cast to size_t, so the one range test
// rejects it as well. The spline test has to come before the static_cast, which checks nothing
// itself. Callers get null for a missing, empty or non-spline record.
CSplineProperty* SpineSplineAt(CNode::PropertyList& aProperties, int nRecord)
{
    if (std::size_t(nRecord) >= aProperties.size() || aProperties[std::size_t(nRecord)] == nullptr ||
        !aProperties[std::size_t(nRecord)]->IsSplineProperty())
        return nullptr;
    return static_cast<CSplineProperty*>(aProperties[std::size_t(nRecord)]);
}

// V of the point of a sample polyline closest to vecPoint, and its distance; false for fewer than
// two samples.
bool ClosestOnSpineSamples(const std::vector<SSpinePoint>& aSamples, const SVector3& vecPoint, float& fV,
                           float& fDistance)
{
    // Both outputs stay untouched on this path, so callers preset them; FindNearestPosition starts
    // its distances at FLT_MAX so that an arm too short to measure cannot win.
    if (aSamples.size() < 2)
        return false;
    fDistance = FLT_MAX;
    for (std::size_t i = 0; i + 1 < aSamples.size(); ++i)
    {
        const SVector3& a = aSamples[i].m_vecPosition;
        const SVector3 ab = aSamples[i + 1].m_vecPosition - a;
        const float fLengthSquared = ab.LengthSquared();
        // Projects the point onto the segment and clamps to its ends. For a segment from x=0 to
        // x=4 and a point at x=1, y=3, u is 4/16 = 0.25 and the distance is 3; with end fractions
        // 0.2 and 0.6, V becomes 0.3. Two samples at the same place have zero length, and u = 0
        // avoids the division.
        const float u = fLengthSquared > 0.0f ? std::clamp((vecPoint - a).Dot(ab) / fLengthSquared, 0.0f, 1.0f) : 0.0f;
        const float d = (a + ab * u - vecPoint).Length();
        if (d < fDistance)
        {
            fDistance = d;
            fV = aSamples[i].m_fPositionFraction +
                 (aSamples[i + 1].m_fPositionFraction - aSamples[i].m_fPositionFraction) * u;
        }
    }
    return true;
}
} // namespace

// A forked spine with the adjust setting on reports two segments with the fork spot as position;
// in all other cases the base class decides.
void CSpineNode::GetSegmentDefaults(int& nCount, float& fPosition) const
{
    if (GetBoolSetting(R_BIFURCATION_ADJUST_FREQUENCY) && IsForked())
    {
        nCount = 2;
        fPosition = m_fForkSpot;
        return;
    }
    CNode::GetSegmentDefaults(nCount, fPosition);
}

// nUvArea gets the same value whichever record is asked for, including those that are not material
// records and return 0.
std::int32_t CSpineNode::GetInheritedMaterial(int nPropertyIndex, std::int32_t& nUvArea) const
{
    nUvArea = -10;
    switch (nPropertyIndex)
    {
    case R_MATERIALS_BRANCH:
        return m_nBranchMaterial;
    case R_MATERIALS_CAP:
        return m_nCapMaterial;
    case R_MATERIALS_FROND:
        return m_nFrondMaterial;
    default:
        return 0;
    }
}

// Tests the generator's property list, whereas HasLeafStyleFronds puts the same two questions to
// the node's own settings. A missing record counts as off.
bool CSpineNode::IsWindWizardLeaf(const PropertyList& aGeneratorProperties) const
{
    const auto on = [&aGeneratorProperties](int nRecord) {
        return std::size_t(nRecord) < aGeneratorProperties.size() && aGeneratorProperties[std::size_t(nRecord)] != nullptr &&
               aGeneratorProperties[std::size_t(nRecord)]->GetInt() != 0;
    };
    return on(R_GEOMETRY_TYPES_FROND) && on(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS);
}

// The leaf flag matters only together with fronds: branch and leaf without frond still gives the
// plain branch icon. A null list reads as all flags off and ends at the spine icon.
bool CSpineNode::LoadNodeIcon(const PropertyList* pGeneratorProperties)
{
    const auto on = [pGeneratorProperties](int nRecord) {
        return pGeneratorProperties != nullptr && std::size_t(nRecord) < pGeneratorProperties->size() &&
               (*pGeneratorProperties)[std::size_t(nRecord)] != nullptr &&
               (*pGeneratorProperties)[std::size_t(nRecord)]->GetBool();
    };
    const bool bBranch = on(R_GEOMETRY_TYPES_BRANCH);
    const bool bFrond = on(R_GEOMETRY_TYPES_FROND);
    const bool bLeaf = on(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS);
    if (!bFrond)
        return BindNodeIcon(bBranch ? "/../app_data/Legacy/generator_branch.tga" : "/../app_data/Legacy/generator_spine.tga");
    if (bBranch)
        return BindNodeIcon(bLeaf ? "/../app_data/Legacy/generator_branch-frond-leaf.tga"
                                  : "/../app_data/Legacy/generator_branch-frond.tga");
    return BindNodeIcon(bLeaf ? "/../app_data/Legacy/generator_frond_leaf.tga" : "/../app_data/Legacy/generator_frond.tga");
}

void CSpineNode::SetWindApply(bool bApply, PropertyList& aGeneratorProperties)
{
    if (std::size_t(R_WIND_APPLY) < aGeneratorProperties.size() && aGeneratorProperties[R_WIND_APPLY] != nullptr)
        aGeneratorProperties[R_WIND_APPLY]->SetBool(bApply);
}

// Level 1 spines add their start position and raise the count, so the sum can be averaged by the
// caller; level 2 spines contribute just their length. Slot 0 of the lengths belongs to level 1
// and slot 1 to level 2.
void CSpineNode::GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxLengths)
{
    if (TestState(NS_VALID_POSITION) && !IsRemoved() && !IsHiddenOrIsolated())
    {
        if (m_nWindLevel == 1)
        {
            vecSum += m_vecStartPosition;
            ++nCount;
            afMaxLengths[0] = std::max(afMaxLengths[0], m_fTotalLength);
        }
        else if (m_nWindLevel == 2)
        {
            afMaxLengths[1] = std::max(afMaxLengths[1], m_fTotalLength);
        }
    }
    // Stands outside the test so that a removed or hidden spine still passes the call on to the
    // base class.
    CNode::GatherWindStatistics(vecSum, nCount, afMaxLengths);
}

void CSpineNode::ResetLightmapScalars()
{
    // The undo entry is added before the reload, while the overridden value is still in place. A
    // parameter that is not overridden gets no entry.
    if (IsParameterOverridden(R_LIGHTMAP_WEIGHT))
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(this, QStringLiteral("reset lightmap scalars"), false);
    }
    ReloadParameter(R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}

void CSpineNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    CSplineProperty* pWeight = SpineSplineAt(aGeneratorProperties, R_LIGHTMAP_WEIGHT);
    if (pWeight == nullptr)
        return;
    if (pWeight->GetBaseValue() != 1.0f)
        pWeight->SetValue(1.0f);
    // The curve has to exist before front() is called, since front() on an empty container is
    // undefined. The same holds for the profile curve, which is dereferenced straight after its
    // own ensure call.
    pWeight->EnsureParentCurve();
    pWeight->GetParentCurves().front().SetPreset(knServicePresetMax);
    pWeight->EnsureProfileCurve();
    pWeight->GetProfileCurve()->SetPreset(knServicePresetDroop);
}

// Estimates the length from generator settings alone, without any computed spine. With length
// style 1 the result is a share of the parent generator's own maximum, found by recursion up the
// chain; any other style, or no style record, gives the plain length value. For a parent maximum
// of 10 and a percent value of 0.3 the result is 3, and with the limit switched on and a length of
// 2 it is 2.
float CSpineNode::GetMaxLength(const CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return 0.0f;
    // Spline records yield their base value without any curve applied; other records are read as
    // integers, and a missing one counts as 0.
    auto Value = [pGenerator](int nRecord) {
        ZelProperty* pProperty = pGenerator->GetPropertyByIndex(nRecord);
        if (pProperty == nullptr)
            return 0.0f;
        return pProperty->IsSplineProperty() ? static_cast<const CSplineProperty*>(pProperty)->GetBaseValue()
                                             : float(pProperty->GetInt());
    };
    ZelProperty* pStyle = pGenerator->GetPropertyByIndex(R_SPINE_LENGTH_STYLE);
    if (pStyle == nullptr || pStyle->GetInt() != 1)
        return Value(R_SPINE_LENGTH);
    std::vector<CGenerator*> apParents;
    if (pGenerator->GetModel() != nullptr)
        pGenerator->GetModel()->GetParentGenerators(pGenerator, apParents);
    // A relative length needs exactly one parent to refer to. No model leaves the list empty and
    // so also gives 0.
    if (apParents.size() != 1)
        return 0.0f;
    // Only spine generators above answer a length of their own.
    float m = 0.0f;
    if (dynamic_cast<const CSpineNode*>(apParents.front()->GetTemplateNode()) != nullptr)
        m = std::max(GetMaxLength(apParents.front()) * Value(R_SPINE_LENGTH_PERCENT), 0.0f);
    // In the relative style the length record serves as an upper bound, by its absolute value. It
    // can only shorten the result, so a 0 from a non-spine parent stays 0.
    ZelProperty* pLimit = pGenerator->GetPropertyByIndex(R_SPINE_LIMIT_LENGTH);
    if (pLimit != nullptr && pLimit->GetBool())
        m = std::min(std::max(std::fabs(Value(R_SPINE_LENGTH)), 0.0f), m);
    return m;
}

// Fills one pair of position and bend angle per sample. The end samples have no neighbour on one
// side, so they are fixed at position 0 and 1 with angle 0: five samples give five pairs, three of
// them measured. A forked spine, or one with fewer than three samples, leaves aPairs as it was
// passed in.
void CSpineNode::GetBendAngles(std::vector<std::pair<float, float>>& aPairs) const
{
    if (IsForked() || m_vecLodRecords.empty() || !m_vecLodRecords[0].m_apArms[ARM_MAIN])
        return;
    const std::vector<SSpinePoint>& aSamples = m_vecLodRecords[0].m_apArms[ARM_MAIN]->m_vSamples;
    if (aSamples.size() < 3)
        return;
    aPairs.assign(aSamples.size(), {0.0f, 0.0f});
    aPairs.back() = {1.0f, 0.0f};
    for (std::size_t i = 1; i + 1 < aSamples.size(); ++i)
    {
        const SVector3 a = aSamples[i].m_vecPosition - aSamples[i - 1].m_vecPosition;
        const SVector3 b = aSamples[i + 1].m_vecPosition - aSamples[i].m_vecPosition;
        const float fAngle = SpineAngleBetween(a, b);
        aPairs[i] = {aSamples[i].m_fPositionFraction, fAngle};
    }
}

// Returns the V of the closest point and reports the arm it lies on. V is measured along that arm,
// so it means little without nArm.
float CSpineNode::FindNearestPosition(const SVector3& vecPoint, int& nArm) const
{
    nArm = ARM_MAIN;
    if (m_vecLodRecords.empty() || !m_vecLodRecords[0].m_apArms[ARM_MAIN])
        return 0.0f;
    const SSpineLodRecord& record = m_vecLodRecords[0];
    std::array<float, 3> afV{0.0f, 0.0f, 0.0f};
    std::array<float, 3> afDistance{FLT_MAX, FLT_MAX, FLT_MAX};
    ClosestOnSpineSamples(record.m_apArms[ARM_MAIN]->m_vSamples, vecPoint, afV[0], afDistance[0]);
    if (!IsForked() || !record.m_apArms[ARM_LEFT] || !record.m_apArms[ARM_RIGHT])
        return afV[0];
    ClosestOnSpineSamples(record.m_apArms[ARM_LEFT]->m_vSamples, vecPoint, afV[1], afDistance[1]);
    ClosestOnSpineSamples(record.m_apArms[ARM_RIGHT]->m_vSamples, vecPoint, afV[2], afDistance[2]);
    const float d0 = afDistance[0];
    const float d1 = afDistance[1];
    const float d2 = afDistance[2];
    // The main arm wins a tie with a side arm, and the right arm wins a tie between the two sides:
    // distances 3, 1, 1 pick right, while 1, 1, 1 pick main. The arm constant then indexes afV, so
    // the constants must match the order main, left, right in which the slots were filled.
    if (d0 > d2 && d1 >= d2)
        nArm = ARM_RIGHT;
    else if (d0 > d1 && d1 <= d2)
        nArm = ARM_LEFT;
    return afV[std::size_t(nArm)];
}

// fPosition and nKind are already written when the frame lookup fails, so the return value has to
// be checked before they are used.
bool CSpineNode::GetSurfaceCoordinates(const SVector3& vecPoint, float& fPosition, float& fAngle, int& nKind,
                                       const SVector3& vecAxis1, const SVector3& vecAxis2,
                                       const SVector3& vecDirection) const
{
    int nArm = ARM_MAIN;
    fPosition = FindNearestPosition(vecPoint, nArm);
    nKind = nArm;
    SVector3 vecSurface;
    SMatrix3x3 matFrame;
    SMatrix3x3 matSecond;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    if (!const_cast<CSpineNode*>(this)->GetAttachmentFrame(fPosition, 0.0f, -1, vecSurface, matFrame, matSecond,
                                                          fValue, fRadius, nullptr, nArm == ARM_RIGHT ? 1u : 0u,
                                                          nullptr, false))
        return false;
    // The views hand up and right, whose cross product is the view direction itself: taken in that
    // order every view would count as seen from behind and no stroke could land on a spine.
    return TurnSeenAlongView(vecPoint, vecSurface, matFrame, vecAxis2, vecAxis1, vecDirection, fAngle);
}

void CSpineNode::GetSpinePolyline(std::vector<SVector3>& aPoints) const
{
    aPoints.clear();
    if (const std::vector<SSpinePoint>* pPath = GetArmPath(ARM_MAIN))
    {
        for (const SSpinePoint& point : *pPath)
            aPoints.push_back(point.m_vecPosition);
    }
}

// Blends the attributes of the two samples around fPosition on the arm that ChooseArm picks. The
// current mode decides how: 6 and 7 interpolate the whole attribute set, other modes above 5 keep
// the defaults, and the rest blend four values by hand. Without a main arm, nCount is left
// unchanged.
void CSpineNode::GetVertexAttributesAt(SVertexAttributes& attributes, float fPosition, int /*nAnchorIndex*/,
                                       std::uint32_t uiSeedId, int& nCount, bool /*bFlag*/) const
{
    GetDefaultVertexAttributes(attributes);
    if (m_vecLodRecords.empty() || !m_vecLodRecords[0].m_apArms[ARM_MAIN])
        return;
    nCount = m_nWindLevel;
    const SSpineLodRecord& record = m_vecLodRecords[0];
    const std::vector<SSpinePoint>& aSamples =
        record.m_apArms[std::size_t(ChooseArm(record, fPosition, uiSeedId))]->m_vSamples;
    int nAfter = 0;
    int nBefore = 0;
    float f = 0.0f;
    const bool bFound = LocateOnSpineSamples(aSamples, fPosition, nAfter, nBefore, f);
    const int nMode = SVertexAttributes::CurrentMode();
    if (nMode == 6 || nMode == 7)
    {
        const std::vector<SSpinePoint>& aMain = record.m_apArms[ARM_MAIN]->m_vSamples;
        // When no sample pair encloses the position, the ends of the main arm stand in, even if
        // another arm was chosen. A position strictly between 0 and 1 that was not located keeps
        // the defaults.
        if (bFound)
            attributes = SVertexAttributes::Lerp(aSamples[std::size_t(nBefore)].m_sAttributes,
                                                 aSamples[std::size_t(nAfter)].m_sAttributes, f, nMode);
        else if (fPosition >= 1.0f && !aMain.empty())
            attributes = aMain.back().m_sAttributes;
        else if (fPosition <= 0.0f && !aMain.empty())
            attributes = aMain.front().m_sAttributes;
        return;
    }
    if (nMode > 5)
        return;
    float* pfOut = attributes.m_afValues;
    if (!bFound)
    {
        // Here an unlocated position clears the four values instead of keeping the defaults set at
        // the top.
        std::fill(pfOut, pfOut + 4, 0.0f);
        return;
    }
    const float* a = aSamples[std::size_t(nBefore)].m_sAttributes.m_afValues;
    const float* b = aSamples[std::size_t(nAfter)].m_sAttributes.m_afValues;
    pfOut[1] = a[1] + (b[1] - a[1]) * f;
    pfOut[3] = a[3] + (b[3] - a[3]) * f;
    // Packed weights: thousandths in the integer part, the rotation in the fraction.
    for (const int e : {0, 2})
    {
        // Plain interpolation would mix the two packed parts, so the thousandths are blended alone
        // and the fraction is taken from the earlier sample. With a = 500.25, b = 750.5 and f =
        // 0.5 the weight is 0.625, and the packed result is 625.25.
        const float fA = std::trunc(a[e]) / 1000.0f;
        const float fB = std::trunc(b[e]) / 1000.0f;
        pfOut[e] = std::trunc(((fB - fA) * f + fA) * 1000.0f) + (a[e] - std::trunc(a[e]));
    }
}

// Adds the first point of a spine that has a parent and, for a fork, the mean of the main arm's
// end and the first points of both side arms. The base call at the end runs for removed and hidden
// spines too.
void CSpineNode::CollectSpineStartPoints(std::vector<SVector3>& aPoints)
{
    if (!IsRemoved() && !IsHidden() && !m_vecLodRecords.empty() && m_vecLodRecords[0].m_apArms[ARM_MAIN])
    {
        const SSpineLodRecord& record = m_vecLodRecords[0];
        const std::vector<SSpinePoint>& aMain = record.m_apArms[ARM_MAIN]->m_vSamples;
        if (!aMain.empty() && GetParentNode() != nullptr)
            aPoints.push_back(aMain.front().m_vecPosition);
        if (IsForked() && record.m_apArms[ARM_LEFT] && record.m_apArms[ARM_RIGHT] && !aMain.empty() &&
            !record.m_apArms[ARM_LEFT]->m_vSamples.empty() && !record.m_apArms[ARM_RIGHT]->m_vSamples.empty())
            aPoints.push_back((aMain.back().m_vecPosition + record.m_apArms[ARM_LEFT]->m_vSamples.front().m_vecPosition +
                               record.m_apArms[ARM_RIGHT]->m_vSamples.front().m_vecPosition) *
                              0.3333f);
    }
    CNode::CollectSpineStartPoints(aPoints);
}

bool CSpineNode::HasLeafStyleFronds() const
{
    return GetBoolSetting(R_GEOMETRY_TYPES_FROND) && GetBoolSetting(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS);
}

// ---- Wind presets and resets ----

namespace
{
constexpr int knServicePresetLinearGrowth = 4;
} // namespace

void CSpineNode::ApplyWindSettings(PropertyList& aGeneratorProperties, float fGroup, float fForce)
{
    // Truncates rather than rounds, so 1.9 counts as group 1.
    const int nGroup = int(fGroup);
    CSplineProperty* pWeight = SpineSplineAt(aGeneratorProperties, R_WIND_WEIGHT);
    // Groups above 2 get zero wind weight, and their group record is not written.
    if (nGroup > 2)
    {
        LeafRuleSetValue(pWeight, 0.0f);
        return;
    }
    if (std::size_t(R_WIND_GROUP) < aGeneratorProperties.size() && aGeneratorProperties[R_WIND_GROUP] != nullptr)
        aGeneratorProperties[R_WIND_GROUP]->SetInt(nGroup);
    // Group 1 always gets the preset profile, other groups only with a nonzero force. Group 2 with
    // force 0 therefore changes its group number and keeps its weight curve.
    if ((nGroup == 1 || fForce != 0.0f) && pWeight != nullptr)
    {
        pWeight->EnsureProfileCurve();
        pWeight->GetProfileCurve()->SetPreset(knServicePresetMax);
        pWeight->ValueChanged();
    }
}

// Resets weight, rotation and ripple independently, so a generator that lacks one record still
// gets the others.
void CSpineNode::SetAutomaticWindWeights(PropertyList& aGeneratorProperties)
{
    if (CSplineProperty* pWeight = SpineSplineAt(aGeneratorProperties, R_WIND_WEIGHT))
    {
        LeafRuleReset(pWeight, 1.0f, 0.0f, knServicePresetMax);
        // Must precede the reference below, which dereferences the profile curve. The shape is set
        // after LeafRuleReset so that the reset cannot overwrite it.
        pWeight->EnsureProfileCurve();
        ZelBezierSpline& profile = *pWeight->GetProfileCurve();
        ZelProperty* pLeafStyle =
            std::size_t(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS) < aGeneratorProperties.size()
                ? aGeneratorProperties[R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS]
                : nullptr;
        if (pLeafStyle != nullptr && pLeafStyle->GetBool())
        {
            profile.SetPreset(knServicePresetLinearGrowth);
        }
        else
        {
            // The old control points are cleared first, leaving a profile that runs from (0, 0) to
            // (1, 1) through just these two points.
            profile.Reset();
            profile.AddControlPoint({0.0f, 0.0f}, {1.0f, 0.0f}, 0.5f);
            profile.AddControlPoint({1.0f, 1.0f}, {0.5f, 0.75f}, 0.45f);
        }
        pWeight->ValueChanged();
        // The weight grows along the parent as the length does.
        if (const CSplineProperty* pLength = SpineSplineAt(aGeneratorProperties, R_SPINE_LENGTH);
            pLength != nullptr && !pLength->GetParentCurves().empty())
        {
            // Overwrites the first parent curve that the reset above left behind, hence the second
            // change notice.
            pWeight->GetParentCurves().front() = pLength->GetParentCurves().front();
            pWeight->ValueChanged();
        }
    }
    if (CSplineProperty* pRotation = SpineSplineAt(aGeneratorProperties, R_WIND_ROTATION))
    {
        LeafRuleReset(pRotation, 0.0f, 1.0f, knServicePresetMax);
        pRotation->ValueChanged();
    }
    if (CSplineProperty* pRipple = SpineSplineAt(aGeneratorProperties, R_WIND_FRONDS_RIPPLE_SCALE))
    {
        LeafRuleReset(pRipple, 1.0f, 0.0f, knServicePresetMax);
        pRipple->EnsureProfileCurve();
        pRipple->GetProfileCurve()->SetPreset(knServicePresetMax);
        pRipple->ValueChanged();
    }
}

// Reloads the same three records that SetAutomaticWindWeights writes, then lets the base class
// update.
void CSpineNode::UpdateWindParameters()
{
    for (const int nRecord : {R_WIND_WEIGHT, R_WIND_ROTATION, R_WIND_FRONDS_RIPPLE_SCALE})
        ReloadParameter(nRecord);
    CNode::UpdateWindParameters();
}
