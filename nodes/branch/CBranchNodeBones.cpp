/*
 * Turns a branch's level 0 spine into a chain of physics bones and hangs the bones of child nodes
 * on it. MeasureBones can do the geometric part beforehand, leaving records and a flag; BuildBones
 * then uses those records, or measures them itself, and assigns IDs and parent links while walking
 * the hierarchy. Because IDs come from a counter shared through uiNextId, the order of that walk
 * decides the numbering.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "nodes/SBoneRecord.h"
#include "nodes/branch/SSubdivisionSkin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// The last bone whose start lies at or before fFraction; the fallback when none does.
SBoneRecord* BranchBoneAtFraction(std::vector<SBoneRecord>& aBones, float fFraction, SBoneRecord& fallback)
{
    SBoneRecord* pFound = &fallback;
    for (SBoneRecord& bone : aBones)
    {
        if (bone.m_fPosition <= fFraction)
            pFound = &bone;
    }
    return pFound;
}
} // namespace

void CBranchNode::BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag)
{
    // An inactive generator ends the walk here, so its children get no bones from this call
    // either.
    if (m_pGenerator != nullptr && !m_pGenerator->IsActive())
        return;
    std::vector<SBoneRecord>& aBones = m_sLod0.m_vBones;
    // The measurement is good for one pass: the flag is cleared here, so a later pass measures
    // again unless MeasureBones has run in between.
    const bool bMeasured = m_bBonesMeasured;
    m_bBonesMeasured = false;
    if (!IsActiveInHierarchy(false))
    {
        CNode::BuildBones(parentBone, uiNextId, fValue, bFlag);
        return;
    }

    if (GetBoolSetting(R_DECORATOR_ENABLED))
    {
        // A shell moves with the branch it wraps: same bones, and children hang where they would
        // on that branch.
        auto* pParent = dynamic_cast<CBranchNode*>(GetParentNode());
        // A parent that builds its own chain numbers it before visiting its children, so the
        // copies already carry their IDs and take none from uiNextId.
        aBones = pParent != nullptr ? pParent->m_sLod0.m_vBones : std::vector<SBoneRecord>();
        const float fParentLength = pParent != nullptr ? pParent->m_fSampledLength : 0.0f;
        for (ZelDisplayObject* pChild : GetChildList())
        {
            CNode* pNode = CNode::AsNodeObject(pChild);
            if (pNode == nullptr)
                continue;
            // Converts a place along the shell to a fraction of the wrapped branch: 0.5 on a shell
            // of length 4 around a branch of length 10 is 0.2.
            const float fAt =
                fParentLength > 0.0f ? pNode->GetPositionAlong() * m_fSampledLength / fParentLength : 0.0f;
            pNode->BuildBones(*BranchBoneAtFraction(aBones, fAt, parentBone), uiNextId, fValue, bFlag);
        }
        return;
    }

    if (!bMeasured)
    {
        const int nBones = OwnBoneCount();
        if (nBones == 0)
        {
            // Old records must not survive a pass without bones. The base class then carries on
            // with the bone this node was given.
            aBones.clear();
            CNode::BuildBones(parentBone, uiNextId, fValue, bFlag);
            return;
        }
        MeasureBoneRecords(nBones, aBones);
    }
    // Numbered in the pass's order; children keep pointers into the list, which no longer changes.
    SBoneRecord* pPrevious = &parentBone;
    // Each bone is the child of the one before it. With a parent ID of 4 and a next ID of 7, three
    // bones become 7, 8 and 9 with parents 4, 7 and 8.
    for (SBoneRecord& bone : aBones)
    {
        bone.m_uiID = uiNextId++;
        bone.m_nParentID = std::int32_t(pPrevious->m_uiID);
        pPrevious->m_apChildren.push_back(&bone);
        pPrevious = &bone;
    }

    for (ZelDisplayObject* pChild : GetChildList())
    {
        // A child starting before the first bone, or on a branch whose measurement gave no bones,
        // hangs on parentBone.
        if (CNode* pNode = CNode::AsNodeObject(pChild))
            pNode->BuildBones(*BranchBoneAtFraction(aBones, pNode->GetPositionAlong(), parentBone), uiNextId, fValue,
                              bFlag);
    }
}

void CBranchNode::MeasureBones()
{
    m_bBonesMeasured = false;
    if (!HasBonesToMeasure())
        return;
    MeasureBoneRecords(OwnBoneCount(), m_sLod0.m_vBones);
    m_bBonesMeasured = true;
}

bool CBranchNode::HasBonesToMeasure() const
{
    // Mirrors the cases in which BuildBones would measure for itself. The positive count also
    // protects the division by nBones in MeasureBoneRecords.
    return (m_pGenerator == nullptr || m_pGenerator->IsActive()) && IsActiveInHierarchy(false) &&
           !GetBoolSetting(R_DECORATOR_ENABLED) && OwnBoneCount() > 0;
}

int CBranchNode::OwnBoneCount() const
{
    int nBones = 0;
    if (GetIntSetting(R_PHYSICS_BONE_STYLE) == 1)
    {
        // In style 1 the setting is a density relative to the size scalar: a setting of 2, length
        // 15 and scalar 10 give 2 * 1.5 + 0.5 = 3.5, hence 3 bones. A zero scalar gives none.
        const float fScalar = GetSizeScalar();
        const float fQuotient = fScalar != 0.0f ? m_fLength / fScalar : 0.0f;
        const float fSum = GetFloatSetting(R_PHYSICS_BONES) * fQuotient + 0.5f;
        nBones = fSum > 0.0f ? int(fSum) : 0;
    }
    else
    {
        nBones = std::max(GetIntSetting(R_PHYSICS_BONES), 0);
    }
    // A failed cage intersection suppresses bones only while the branch still takes part in
    // subdivision.
    const bool bCageFailed = (m_uiBranchFlags & kuSubdivisionParticipant) != 0 && m_pSubdivision != nullptr &&
                             m_pSubdivision->m_bIntersectionFailed;
    return m_sLod0.m_vSpinePoints.empty() || bCageFailed ? 0 : nBones;
}

void CBranchNode::MeasureBoneRecords(int nBones, std::vector<SBoneRecord>& aBones) const
{
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    // Cumulative places along the branch with the bone curve as density.
    std::vector<float> afPositions;
    const ZelBezierSpline* pCurve = m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_PHYSICS_BONES) : nullptr;
    if (pCurve != nullptr)
    {
        const ZelBezierSpline* pOwn = nullptr;
        if (const SNodeEdit* pEdit = m_aParameters[std::size_t(R_PHYSICS_BONES)].FindEdit(m_vecEdits))
            pOwn = pEdit->m_pCurve.get();
        // n samples give n + 1 places: both ends and one between each pair of bones.
        pCurve->SamplePositions(unsigned(nBones), afPositions, pOwn);
    }
    else
    {
        for (int i = 0; i <= nBones; ++i)
            afPositions.push_back(float(i) / float(nBones));
    }
    const float fLengthScalar = GetFloatSetting(R_PHYSICS_LENGTH_SCALAR);
    // Scaling the places scales how much of the branch the chain covers: four even bones with a
    // scalar of 0.5 end at 0.125, 0.25, 0.375 and 0.5.
    for (float& f : afPositions)
        f *= fLengthScalar;

    aBones.clear();
    const int nPoints = int(aPoints.size());
    if (nPoints < 2)
        return;
    aBones.reserve(afPositions.size());
    const float fRadiusScalar = GetFloatSetting(R_PHYSICS_RADIUS_SCALAR);
    const float fDensity = GetFloatSetting(R_PHYSICS_DENSITY);
    const float fBreakable = GetFloatSetting(R_PHYSICS_BREAKABLE_CHANCE);
    const float fLevelLength = aPoints.back().m_fLength;
    // Breakability is drawn per bone from the node's own seed, so it repeats from compute to
    // compute and does not depend on the thread that built the node.
    std::uint32_t uiBreakCursor = 0;
    SeedRandomIndex(uiBreakCursor, GetSeedId() * 7919u + 17u);
    int s = 0;
    for (const float w : afPositions)
    {
        // Advances from the previous bone's end to the last spine point at or before w. With
        // fractions 0, 0.25, 0.5, 0.75, 1 and places 0, 0.5, 1, the first place gives no bone, the
        // others the bones 0-2 and 2-4.
        int e = s;
        for (int k = s; k < nPoints; ++k)
        {
            if (aPoints[std::size_t(k)].m_fPositionFraction <= w)
                e = k;
            else
                break;
        }
        // Places that fall between the same two spine points yield no extra bone, so the list can
        // be shorter than nBones.
        if (e == s)
            continue;
        const SSpinePoint& first = aPoints[std::size_t(s)];
        const SSpinePoint& last = aPoints[std::size_t(e)];
        SBoneRecord bone;
        bone.m_vecStart = first.m_vecPosition;
        bone.m_vecEnd = last.m_vecPosition;
        bone.m_fPosition = first.m_fPositionFraction;
        float fRadius = std::max(first.m_fRadius, last.m_fRadius);
        // With no radius at either end, the bone takes 5 percent of the level's length, 0.4 on a
        // length of 8, before the radius curve and scalar apply.
        if (first.m_fRadius == 0.0f && last.m_fRadius == 0.0f)
            fRadius = 0.05f * fLevelLength;
        bone.m_fRadius =
            fRadius * EvaluateSpineCurve(first.m_fPositionFraction, R_PHYSICS_RADIUS_SCALAR) * fRadiusScalar;
        float fMass = 0.0f;
        for (int k = s; k < e; ++k)
        {
            const SSpinePoint& a = aPoints[std::size_t(k)];
            const SSpinePoint& b = aPoints[std::size_t(k + 1)];
            const float t = a.m_fPositionFraction;
            const float r = (a.m_fRadius + b.m_fRadius) * 0.5f * EvaluateSpineCurve(t, R_PHYSICS_RADIUS_SCALAR) *
                            fRadiusScalar;
            // Each spine segment counts as a cylinder of its mean radius: length 2, radius 0.5 and
            // density 1 add about 1.57. The radius scalar enters squared.
            fMass += (b.m_vecPosition - a.m_vecPosition).Length() * EvaluateSpineCurve(t, R_PHYSICS_DENSITY) *
                     fDensity * 3.14159265f * r * r;
        }
        bone.m_fMass = std::max(fMass, 0.0001f);
        const float fChance = fBreakable * EvaluateSpineCurve(first.m_fPositionFraction, R_PHYSICS_BREAKABLE_CHANCE);
        // One number is drawn per kept bone whatever its chance, so editing the chance does not
        // shift the draws of later bones.
        bone.m_bBreakable = DrawRandom(uiBreakCursor) < fChance;
        aBones.push_back(bone);
        // The next bone starts at the point where this one ended, which keeps the chain without
        // gaps.
        s = e;
    }
}
