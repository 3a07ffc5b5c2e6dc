/*
 * Builds the bone chain of a spine from the samples of its level 0 arms and answers which bone
 * covers a position. BuildBones turns the settings into positions along the spine, cuts each arm
 * into bones there and then passes every child the bone it sits on, so the skeleton grows down the
 * node tree. The main arm comes first because fork arms hang from its last bone and use the
 * positions it left over. GetChildBoneId reads the stored chain later and climbs to the parent
 * node when it finds no bone.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/ZelBezierSpline.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "nodes/SBoneRecord.h"
#include "nodes/SNodeEdit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
bool SpineMeshHasVertices(const std::unique_ptr<SSkinMesh>& pMesh)
{
    return pMesh && pMesh->m_uiNumVertices > 0;
}

// The last bone whose start lies at or before fPosition; the fallback when none does.
SBoneRecord* SpineBoneAt(std::vector<SBoneRecord>& aBones, float fPosition, SBoneRecord& fallback)
{
    SBoneRecord* pFound = &fallback;
    for (SBoneRecord& bone : aBones)
    {
        if (bone.m_fPosition <= fPosition)
            pFound = &bone;
    }
    return pFound;
}
} // namespace

// Numbers bones through uiNextId, which is shared with the whole tree: an arm's bones come first,
// then its children's, then the next arm. An inactive generator ends the walk here, so neither
// this spine nor its children are visited.
void CSpineNode::BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag)
{
    if (m_pGenerator != nullptr && !m_pGenerator->IsActive())
        return;
    if (m_vecLodRecords.empty() || !m_vecLodRecords[0].m_apArms[ARM_MAIN] || !IsActiveInHierarchy(false))
    {
        // Without a main arm to measure, the base class takes over with the incoming bone.
        CNode::BuildBones(parentBone, uiNextId, fValue, bFlag);
        return;
    }
    SSpineLodRecord& record = m_vecLodRecords[0];
    const bool bForked = IsForked();
    const int nArms = bForked ? int(ARM_COUNT) : 1;

    int nBones = 0;
    if (m_aParameters[R_PHYSICS_BONE_STYLE].GetEnum(m_vecEdits, false) == 1)
    {
        const float fScalar = GetSizeScalar();
        // Longer spines get more bones in this style. A length of 50 over a size scalar of 5 gives
        // 10; with a setting of 10 and a curve value of 1 the sum is 10 * 10 * 0.04 + 0.5 = 4.5,
        // cut to 4 bones. The 0.5 makes the cut round to nearest, and a zero scalar gives no
        // bones.
        const float fRatio = fScalar != 0.0f ? m_fTotalLength / fScalar : 0.0f;
        const float fSum =
            GetCountSetting(R_PHYSICS_BONES) * fRatio * 0.04f * EvaluateSpineCurve(0.0f, R_LOD_BONES) + 0.5f;
        nBones = int(std::max(fSum, 0.0f));
    }
    else
    {
        nBones = std::max(int(GetCountSetting(R_PHYSICS_BONES)), 0);
    }

    const bool bUseFronds = GetBoolSetting(R_PHYSICS_USE_FROND_GEOMETRY);
    auto HasSkin = [&record](const SSpineArmGeometry& arm) {
        return SpineMeshHasVertices(arm.m_pSkin) && !(record.m_uFlags & SSpineLodRecord::kuBranchSkinSuppressed);
    };
    auto HasFronds = [&record, bUseFronds](const SSpineArmGeometry& arm) {
        return bUseFronds && (SpineMeshHasVertices(arm.m_pBladeFronds) || SpineMeshHasVertices(arm.m_pMeshFronds)) &&
               !(record.m_uFlags & SSpineLodRecord::kuFrondsSuppressed);
    };
    SSpineArmGeometry& main = *record.m_apArms[ARM_MAIN];
    // Bones from an earlier build are cleared here, since exports and lookups would otherwise
    // still find them.
    if (nBones == 0 || !(HasSkin(main) || HasFronds(main)))
    {
        for (int k = 0; k < nArms; ++k)
        {
            if (record.m_apArms[std::size_t(k)])
                record.m_apArms[std::size_t(k)]->m_vBones.clear();
        }
        CNode::BuildBones(parentBone, uiNextId, fValue, bFlag);
        return;
    }

    const float fRadiusScalar = GetFloatSetting(R_PHYSICS_RADIUS_SCALAR);
    const float fLengthScalar = GetFloatSetting(R_PHYSICS_LENGTH_SCALAR);
    std::vector<float> afPositions;
    const ZelBezierSpline* pCurve =
        m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_PHYSICS_BONES) : nullptr;
    if (pCurve != nullptr)
    {
        m_aParameters[R_PHYSICS_BONES].EvaluateCurve(unsigned(nBones), afPositions, pCurve, m_vecEdits, false);
    }
    else
    {
        // Gives one more position than bones: 4 bones yield 0, 0.25, 0.5, 0.75 and 1. The entry at
        // 0 normally makes no bone, as no sample has been passed yet.
        for (int i = 0; i <= nBones; ++i)
            afPositions.push_back(float(i) / float(nBones));
    }
    // A length scalar of 0.5 turns the range 0 to 1 into 0 to 0.5, so the chain ends halfway
    // along.
    for (float& f : afPositions)
        f *= fLengthScalar;
    const SVector3 vecSink = main.m_vSamples.size() > 1
                                 ? main.m_vSamples[1].m_mFrame.GetRow(2) * -GetSink()
                                 : SVector3();

    // Children of one arm: by position and, beyond the fork, by the side their seed puts them on.
    auto HandChildren = [&](int nArm, std::vector<SBoneRecord>& aBones) {
        // A child exactly at the fork spot stays with the main arm. Beyond it, an odd seed such as
        // 7 goes right and an even one such as 4 goes left, the same rule as in GetChildBoneId. A
        // child ahead of the first bone falls back to parentBone.
        for (ZelDisplayObject* pChild : GetChildList())
        {
            CNode* pNode = CNode::AsNodeObject(pChild);
            if (pNode == nullptr)
                continue;
            const float N = pNode->GetPositionAlong();
            if (bForked)
            {
                const bool bRightSide = (pNode->GetSeedId() & 1u) != 0;
                const int nChildArm = N <= m_fForkSpot ? int(ARM_MAIN) : (bRightSide ? int(ARM_RIGHT) : int(ARM_LEFT));
                if (nChildArm != nArm)
                    continue;
            }
            pNode->BuildBones(*SpineBoneAt(aBones, N, parentBone), uiNextId, fValue, bFlag);
        }
    };

    for (int k = 0; k < nArms; ++k)
    {
        SSpineArmGeometry* pArm = record.m_apArms[std::size_t(k)].get();
        if (pArm == nullptr)
            continue;
        SSpineArmGeometry& arm = *pArm;
        arm.m_vBones.clear();
        SBoneRecord* pParent = &parentBone;
        if (k > 0 && !main.m_vBones.empty())
            pParent = &main.m_vBones.back();

        if (k > 0 && nBones == 1)
        {
            // One bone for a forked spine: the fork arms get none, and their children hang from
            // the main arm's bone, each child in exactly one bone's list.
            if (main.m_vBones.empty())
            {
                // The arm's list is empty here, so each of its children falls back to parentBone.
                HandChildren(k, arm.m_vBones);
            }
            else
            {
                for (ZelDisplayObject* pChild : GetChildList())
                {
                    CNode* pNode = CNode::AsNodeObject(pChild);
                    if (pNode == nullptr || pNode->GetPositionAlong() <= m_fForkSpot)
                        continue;
                    const bool bRightSide = (pNode->GetSeedId() & 1u) != 0;
                    if ((k == ARM_RIGHT) != bRightSide)
                        continue;
                    pNode->BuildBones(main.m_vBones.back(), uiNextId, fValue, bFlag);
                }
            }
            continue;
        }

        const bool bSkin = HasSkin(arm);
        const bool bFronds = HasFronds(arm);
        const std::vector<SSpinePoint>& aSamples = arm.m_vSamples;
        if (aSamples.size() <= 1 || !(bSkin || bFronds))
            continue;

        const float fDensity = GetFloatSetting(R_PHYSICS_DENSITY);
        const float fSkinDensity = bSkin ? fDensity : 0.0f;
        const float fFrondDensity = bFronds ? fDensity : 0.0f;
        const int nSamples = int(aSamples.size());
        // Children keep pointers into the list, so it must not reallocate while it fills.
        arm.m_vBones.reserve(afPositions.size());
        int s0 = 0;
        // Each position closes a bone that began at sample s0, and the next bone starts where it
        // ended. Positions that pass no new sample are skipped, so an arm can get fewer bones than
        // asked for.
        for (float& fPosition : afPositions)
        {
            int s1 = s0;
            while (s1 + 1 < nSamples && aSamples[std::size_t(s1 + 1)].m_fPositionFraction <= fPosition)
                ++s1;
            if (s1 == s0)
                continue;
            // Marks the position as used, since the fork arms read the same list. If the main arm
            // ends at 0.5 and the positions are 0.25, 0.5, 0.75 and 1, it uses the first two, and
            // the fork arms, whose samples lie further out, get bones from 0.75 and 1.
            if (k == ARM_MAIN)
                fPosition = 0.0f;
            // Moves the end past flagged samples, so a bone ends on one only if it is the arm's
            // last sample.
            while (s1 + 1 < nSamples && (aSamples[std::size_t(s1)].m_ucFlags & 0x01))
                ++s1;

            float fMass = 0.0f;
            for (int j = s0 + 1; j <= s1; ++j)
            {
                const SSpinePoint& a = aSamples[std::size_t(j - 1)];
                const SSpinePoint& b = aSamples[std::size_t(j)];
                const float t = a.m_fPositionFraction;
                const float D = EvaluateSpineCurve(t, R_PHYSICS_DENSITY);
                const float r = (b.m_fRadius + a.m_fRadius) * 0.5f * EvaluateSpineCurve(t, R_PHYSICS_RADIUS_SCALAR) *
                                fRadiusScalar;
                // Adds up the mass segment by segment. Fronds count as reach times frond length
                // times the share of the spine covered, the skin as a cylinder: length 2, mean
                // radius 0.5 and density 1 give about 1.57. A part the arm lacks has density 0 and
                // drops out.
                fMass += D * fFrondDensity * record.m_fFrondReach * arm.m_fFrondLength *
                             (b.m_fPositionFraction - a.m_fPositionFraction) +
                         (b.m_vecPosition - a.m_vecPosition).Length() * D * fSkinDensity * 3.14159265f * r * r;
            }

            const SSpinePoint& first = aSamples[std::size_t(s0)];
            const SSpinePoint& last = aSamples[std::size_t(s1)];
            float fRadius = bSkin ? std::max(first.m_fRadius, last.m_fRadius) : 0.0f;
            if (bFronds)
                fRadius = std::max(fRadius, record.m_fFrondReach);
            // A bone with no thickness gets 5 percent of the arm's length, so 20 gives 1, before
            // the radius curve and scalar apply.
            if (fRadius == 0.0f)
                fRadius = 0.05f * arm.m_fArmLength;
            fRadius *= EvaluateSpineCurve(first.m_fPositionFraction, R_PHYSICS_RADIUS_SCALAR) * fRadiusScalar;

            SBoneRecord bone;
            bone.m_uiID = uiNextId++;
            bone.m_nParentID = std::int32_t(pParent->m_uiID);
            bone.m_vecStart = first.m_vecPosition + vecSink;
            bone.m_vecEnd = last.m_vecPosition + vecSink;
            bone.m_fRadius = fRadius;
            // Keeps the mass above zero even when the density is 0.
            bone.m_fMass = std::max(fMass, 0.0001f);
            bone.m_fPosition = first.m_fPositionFraction;
            bone.m_bBreakable = false;
            arm.m_vBones.push_back(bone);
            // The link is taken from the stored element, not the local copy, which is gone after
            // this pass. At most one bone is added per position, so the reserved space suffices.
            pParent->m_apChildren.push_back(&arm.m_vBones.back());
            pParent = &arm.m_vBones.back();
            s0 = s1;
        }
        HandChildren(k, arm.m_vBones);
    }
}

std::uint32_t CSpineNode::GetBoneIdAt(float fPosition)
{
    // Without a child's seed, beyond the fork the left arm answers.
    return GetChildBoneId(fPosition, 0u);
}

// Looks for the last bone starting at or before fPosition on the matching level 0 arm. Id 0 stands
// for nothing found; the question then goes to the parent with this spine's own position and seed,
// and a spine without a parent answers 0.
std::uint32_t CSpineNode::GetChildBoneId(float fPosition, std::uint32_t uiSeedId)
{
    if (!m_vecLodRecords.empty() && m_vecLodRecords[0].m_apArms[ARM_MAIN])
    {
        const SSpineLodRecord& record = m_vecLodRecords[0];
        // Past the fork a child sits on the arm its seed picks, as its bones were handed out.
        const int nArm = !IsForked() || fPosition <= m_fForkSpot ? int(ARM_MAIN)
                         : (uiSeedId & 1u) != 0             ? int(ARM_RIGHT)
                                                            : int(ARM_LEFT);
        if (const SSpineArmGeometry* pArm = record.m_apArms[std::size_t(nArm)].get())
        {
            std::uint32_t uiFound = 0;
            for (const SBoneRecord& bone : pArm->m_vBones)
            {
                if (bone.m_fPosition <= fPosition)
                    uiFound = bone.m_uiID;
            }
            if (uiFound != 0)
                return uiFound;
        }
    }
    CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetChildBoneId(GetPositionAlong(), m_uiSeedId) : 0;
}

// Appends copies of the bones of all arms in slot order, leaving what aBones already holds in
// place.
void CSpineNode::CollectLodBones(int nLevel, std::vector<SBoneRecord>& aBones) const
{
    if (nLevel < 0 || nLevel >= int(m_vecLodRecords.size()) || IsHiddenOrIsolated())
        return;
    for (const auto& pArm : m_vecLodRecords[std::size_t(nLevel)].m_apArms)
    {
        if (pArm)
            aBones.insert(aBones.end(), pArm->m_vBones.begin(), pArm->m_vBones.end());
    }
}
