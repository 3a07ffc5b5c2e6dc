/*
 * Works out where a leaf sits, how large it is and which way it faces, including leaves that have
 * dropped in the season. ComputeLeafFrame does the main work from the start position and frame,
 * calling SumForces for wind and pull and IsKilledByGeometry for the final cut. The season phase
 * is computed separately and handed in. When a growth record exists, the finished frame is stored
 * there as well, so that PostPass can replay the leaf at other times.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "framework/MathConstants.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/LeafOrientation.h"
#include "nodes/LeafSeasonLight.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/LeafSurfaceColor.h"
#include "nodes/SCurveParameter.h"
#include "nodes/leafmesh/SLeafGrowthRecord.h"
#include "nodes/SNodeEdit.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

float CLeafMeshNode::GetSeasonValue(bool& bBlownAway) const
{
    bool bDropped = false;
    return GetSeasonPhase(bDropped, bBlownAway);
}

float CLeafMeshNode::GetSeasonPhase(bool& bDropped, bool& bGone) const
{
    const CTreeModel* pModel = LeafModel();
    const float fSeason = pModel != nullptr ? pModel->GetTimelineData().m_fSeason : 0.0f;
    const bool bShowFallen = pModel != nullptr && pModel->GetTimelineData().m_bSeasonShowDroppedLeaves;
    // The phase is the scaled season plus offsets, held to 0..1: season 0.5 at scale 1 with
    // offsets of 0.2 gives 0.7. Without a model the season counts as 0.
    float fOffset = ParamFloat(R_SEASON_START_OFFSET) + GetAccumulatedOffset();
    if (m_pGenerator != nullptr)
        fOffset += ComputeLeafSeasonLight(*m_pGenerator, this, GetAbsoluteStartPercent(), m_vecStartPosition,
                                          GetDistanceOffset() != 0.0f);
    const float fPhase = std::clamp(ParamFloat(R_SEASON_TIME_SCALE) * fSeason + fOffset, 0.0f, 1.0f);
    const float fDrop = ParamFloat(R_SEASON_DROP_TIME);
    bDropped = fDrop < fPhase;
    // With drop time 0.6 and ground duration 0.3, a phase of 0.7 is dropped and one of 0.95 is
    // gone. If fallen leaves are not shown, a leaf is gone as soon as it drops.
    bGone = fPhase > ParamFloat(R_SEASON_FALLEN_GROUND_DURATION) + fDrop || (bDropped && !bShowFallen);
    return fPhase;
}

SVector3 CLeafMeshNode::SumForces(bool bSeasonWind) const
{
    SVector3 vecSum;
    for (const SCurveParameter& entry : m_vecForceParameters)
    {
        if (entry.m_pForce == nullptr || !entry.IsActiveForNode(*this, false))
            continue;
        const std::int32_t nType = entry.m_pForce->GetForceType();
        // The flag splits the forces into two separate sums: true takes season wind alone, false
        // takes the others. Season light adds to neither, as it is no push.
        if (bSeasonWind != (nType == CForceObject::knTypeSeasonWind) || nType == CForceObject::knTypeSeasonLight)
            continue;
        SForceQuery query;
        // Position and axes come from the start values, so the sum does not depend on how far
        // ComputeLeafFrame has moved or turned the leaf by then.
        query.m_fStrength = entry.Evaluate(GetPositionAlong(), *this, -1.0f);
        query.m_vecPosition = m_vecStartPosition;
        query.m_matFrame = m_matStartFrame;
        query.m_vecSide = m_matStartFrame.GetRow(0);
        query.m_vecDirection = m_matStartFrame.GetRow(1);
        bool bPostForce = false;
        vecSum += EvaluateForce(*entry.m_pForce, query, bPostForce);
    }
    return vecSum;
}

// Tests the leaf against its active geometry forces and stops at the first that cuts it. The size
// and m_vecPosition must be final apart from the sink, since both tests measure from them.
bool CLeafMeshNode::IsKilledByGeometry(const SMatrix3x3& matFrame) const
{
    const SVector3 vecY = matFrame.GetRow(1);
    const SVector3 vecBack = vecY * -1.0f;
    const bool bQuick = ParamEnum(R_FORCES_GEOMETRY_KILL_ACTION) == 1;
    const float fReach = 1.01f * m_fSize * ParamFloat(R_FORCES_GEOMETRY_TOLERANCE);
    for (const SCurveParameter& entry : m_vecForceParameters)
    {
        if (entry.m_pForce == nullptr || !entry.m_pForce->IsGeometry() || !entry.IsActiveForNode(*this, false))
            continue;
        if (entry.m_pForce->IsBlockedByGeometry(m_vecPosition, vecBack, 0.1f * m_fSize, 0.0f, false, nullptr))
            return true;
        // Action 1 settles for the test above and skips the ray from the tip.
        if (!bQuick)
            continue;
        // Back from the tip over the leaf: geometry met far from the leaf's start cuts the leaf.
        const SVector3 vecTip = m_vecPosition + vecY * m_fSize;
        SVector3 vecHit;
        SVector3 vecNormal;
        float fDistance = 0.0f;
        // The hit must lie on the leaf and beyond the tolerated stretch at its start. With size 10
        // and tolerance 0.2 the stretch is 2.02, so a hit 5 from the start kills the leaf and one
        // at 1 does not.
        if (entry.m_pForce->IntersectMeshAsset(vecTip, vecBack, vecHit, vecNormal, fDistance) &&
            fDistance <= m_fSize && (vecHit - m_vecPosition).Length() > fReach)
            return true;
    }
    return false;
}

// Returns false when the leaf is lost: no parent, no landing, a failed weld or a geometry cut.
// LF_DROPPED and LF_WELD must be set before the call, as they choose the path. The order matters:
// size comes first because the weld, geometry and growth steps use it, and the orientation must be
// finished before the weld looks along the leaf.
bool CLeafMeshNode::ComputeLeafFrame(SMatrix3x3& matFrame, float fSeasonPhase, SVector3& vecHitNormal)
{
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
        return false;
    const CTreeModel* pModel = LeafModel();
    m_vecPosition = m_vecStartPosition;

    // Size.
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    // Scaling comes before the additions, so the parent's share and the season size are not
    // enlarged by resolution. Size 4 with an increase of 0.5 gives 6, a tenth of a parent of
    // length 10 makes it 7, and a season term of -8 would end at 0, not -1.
    m_fSize = GetSizeScalar() * ParamFloat(R_LEAVES_SIZE);
    m_fSize *= 1.0f + ParamCurve(fResolution, R_LEAVES_RESOLUTION_SIZE_INCREASE_PCT, 0.0f);
    m_fSize += ParamFloat(R_LEAVES_PLUS_PCT_OF_PARENT) * pParent->GetLength();
    m_fSize += ParamFloat(R_SEASON_SIZE) * ParamCurve(fSeasonPhase, R_SEASON_SIZE);
    m_fSize = std::max(m_fSize, 0.0f);

    // Flip: "Generated" (or no edit) follows the generator's switch with an even chance.
    const SNodeEdit* pFlipEdit = m_aParameters[R_LEAVES_FLIP].FindEdit(m_vecEdits);
    // An edit of 1 forces the flip, 0 leaves it to the generator, and other values keep the leaf
    // unflipped.
    const std::int32_t nFlipEdit = pFlipEdit != nullptr ? pFlipEdit->m_value.GetInt() : 0;
    bool bFlip = nFlipEdit == 1;
    if (nFlipEdit == 0 && m_aParameters[R_LEAVES_FLIP].m_base.GetBool())
    {
        std::uint32_t uiCursor = 0;
        // Seeding from the leaf's own id gives the same answer at each rebuild, so leaves do not
        // change sides while other values are edited.
        SeedRandomIndex(uiCursor, m_uiSeedId * 11u);
        bFlip = DrawRandom(uiCursor) < 0.5f;
    }
    // Both bits are cleared so that nothing survives from an earlier pass; the mirror bit is set
    // again once the side is known.
    m_uLeafFlags = std::uint8_t((m_uLeafFlags & ~(LF_FLIPPED | LF_MIRRORED)) | (bFlip ? LF_FLIPPED : 0));

    vecHitNormal = SVector3(0.0f, 0.0f, 1.0f);
    const bool bDropped = (m_uLeafFlags & LF_DROPPED) != 0;
    if (bDropped)
    {
        std::uint32_t uiCursor = 0;
        SeedRandomIndex(uiCursor, GetHierarchyKey() * 44u);
        // The fall starts straight down, is bent by season wind and then pushed sideways by a
        // random amount.
        SVector3 vecFall = SVector3(0.0f, 0.0f, -1.0f) + SumForces(true);
        SVector3 vecLanding;
        // The angle is drawn before the spread. Swapping the draws would move the fallen leaves,
        // because both read from the same seeded sequence.
        const float fAngle = (2.0f * DrawRandom(uiCursor) - 1.0f) * std::numbers::pi_v<float>;
        const float fSpread = ParamFloat(R_SEASON_FALLEN_SPREAD) * DrawRandom(uiCursor);
        vecFall.x += std::cos(fAngle) * fSpread;
        vecFall.y += std::sin(fAngle) * fSpread;
        vecFall.Normalize();
        bool bHasGeometry = false;
        bool bLanded = false;
        float fNearest = 0.0f;
        for (const SCurveParameter& entry : m_vecForceParameters)
        {
            if (entry.m_pForce == nullptr || !entry.m_pForce->IsGeometry() || !entry.IsActiveForNode(*this, false))
                continue;
            bHasGeometry = true;
            SVector3 vecHit;
            SVector3 vecNormal;
            float fDistance = 0.0f;
            // Several geometry forces may lie under the leaf; the nearest hit wins, whatever their
            // order in the list.
            if (entry.m_pForce->IntersectMeshAsset(m_vecPosition, vecFall, vecHit, vecNormal, fDistance) &&
                (!bLanded || fDistance < fNearest))
            {
                bLanded = true;
                fNearest = fDistance;
                vecLanding = vecHit;
                vecHitNormal = vecNormal;
            }
        }
        // The slope limit is compared with the normal's z: for a unit normal, a limit of 0.5
        // rejects ground tilted more than 60 degrees.
        if (bHasGeometry)
        {
            // Geometry forces are the ground: a leaf that misses them, or lands too steeply, is lost.
            if (!bLanded || ParamFloat(R_SEASON_FALLEN_SLOPE_LIMIT) > vecHitNormal.z)
                return false;
            m_vecPosition = vecLanding;
        }
        else
        {
            // The ground is the plane z = 0: a leaf falling too flat, or below it already, is lost.
            if (vecFall.z > -0.5f || m_vecPosition.z < 0.0f)
                return false;
            // Stretches the fall until it meets z = 0: from a height of 6 with a fall z of -0.75
            // the factor is 8. The test above keeps the divisor at 0.5 or more.
            m_vecPosition = m_vecPosition + vecFall * (m_vecPosition.z / -vecFall.z);
            m_vecPosition.z = 0.0f;
        }
    }

    matFrame = m_matStartFrame;
    if (ParamEnum(R_LOCAL_ORIENTATION_3D_ANCHOR_STYLE) == 0 && m_nAnchorIndex >= 0)
        pParent->MatchAnchorFrame(matFrame, m_nAnchorIndex);

    // Mirror by the side the placement put the leaf on.
    matFrame.RotateY(90.0f);
    bool bMirrored = false;
    if (m_nPlacementCode == 1)
    {
        bMirrored = true;
    }
    else if (m_nPlacementCode == 2)
    {
        // For this code the side is measured. The start frame's first row is turned back about z
        // by the angle along, and the leaf is mirrored when its length axis points against the
        // result.
        SVector3 vecAround = m_matStartFrame.GetRow(0);
        const float fTurn = -GetAngleAlong() * 360.0f * kfDegreesToRadians;
        vecAround = SVector3(vecAround.x * std::cos(fTurn) - vecAround.y * std::sin(fTurn),
                             vecAround.x * std::sin(fTurn) + vecAround.y * std::cos(fTurn), vecAround.z);
        bMirrored = matFrame.GetRow(1).Dot(vecAround) < 0.0f;
    }
    // A leaf on an anchor keeps the direction of its anchor frame, yet it is still flagged as
    // mirrored below.
    if (bMirrored && m_nAnchorIndex < 0)
        matFrame.RotateY(180.0f);
    if (bMirrored)
        m_uLeafFlags |= LF_MIRRORED;

    // Orientation values.
    const float fParentAmount = ParamFloat(R_SENSITIVITY_PARENT_AMOUNT);
    SVector3 vecSensitivityAnchor;
    if (fParentAmount != 0.0f)
        GetParentAnchorPoint(ParamEnum(R_SENSITIVITY_PARENT_ANCHOR), vecSensitivityAnchor, 0.0f, 0.0f, false, false);
    const float fDroopAmount = ParamFloat(R_SEASON_DROOP);
    const float fDroop = fDroopAmount != 0.0f ? fDroopAmount * ParamCurve(fSeasonPhase, R_SEASON_DROOP) : 0.0f;

    // Leaves turn to face outward from the unification anchor.
    bool bTurned = bMirrored;
    // bTurned starts from the mirror state and changes with the half turn below, so a mirrored
    // leaf that is turned once more counts as unturned in the orientation calls.
    SVector3 vecUnify;
    if (GetParentAnchorPoint(ParamEnum(R_LOCAL_ORIENTATION_UNIFICATION), vecUnify, 0.0f, 0.0f, false, false))
    {
        const SVector3 vecOut = m_vecPosition - vecUnify;
        // A leaf exactly on the anchor has no outward direction, so it is left as it is.
        if (vecOut.LengthSquared() > 0.0f && LeafAngleBetween(vecOut, matFrame.GetRow(2)) > 90.0f)
        {
            matFrame.RotateY(180.0f);
            bTurned = !bTurned;
        }
    }

    ApplyLocalOrientation(matFrame, ParamFloat(R_LOCAL_ORIENTATION_SKY_INFLUENCE), ParamFloat(R_LOCAL_ORIENTATION_FOLD),
                          ParamFloat(R_LOCAL_ORIENTATION_ALIGN), ParamFloat(R_LOCAL_ORIENTATION_FACE), bTurned,
                          m_matStartFrame.GetRow(2));

    float fUp = 0.0f;
    float fRight = 0.0f;
    float fOut = 0.0f;
    if (!bDropped)
    {
        // Sensitivity and the final adjustments belong to leaves still on the tree; a fallen one
        // gets random angles instead.
        ApplySensitivity(matFrame, ParamFloat(R_SENSITIVITY_SKY), fParentAmount, m_vecStartPosition,
                         vecSensitivityAnchor);
        fUp = ParamFloat(R_FINAL_ADJUSTMENTS_UP);
        fRight = ParamFloat(R_FINAL_ADJUSTMENTS_RIGHT);
        fOut = ParamFloat(R_FINAL_ADJUSTMENTS_OUT);
    }
    else
    {
        const float fJumble = ParamFloat(R_SEASON_FALLEN_JUMBLE);
        std::uint32_t uiCursor = 0;
        SeedRandomIndex(uiCursor, GetHierarchyKey() * 444u);
        // Each draw is spread over both signs: a jumble of 20 gives angles between -20 and 20. The
        // draws run up, out, right, and that order fixes which leaf gets which tilt.
        fUp = (2.0f * DrawRandom(uiCursor) - 1.0f) * fJumble;
        fOut = (2.0f * DrawRandom(uiCursor) - 1.0f) * fJumble;
        fRight = (2.0f * DrawRandom(uiCursor) - 1.0f) * fJumble;
        matFrame.RotateY(-90.0f);
        // Flat on the surface it landed on.
        const SVector3 z = matFrame.GetRow(2);
        const float fAngle = LeafAngleBetween(z, vecHitNormal);
        if (fAngle > 0.001f)
        {
            // The cross product vanishes when the leaf faces exactly away from the ground normal,
            // so the frame's own first row serves as the axis for that half turn.
            SVector3 vecAxis = z.Cross(vecHitNormal);
            if (vecAxis.LengthSquared() == 0.0f)
                vecAxis = matFrame.GetRow(0);
            TurnLeafFrame(matFrame, vecAxis, fAngle);
        }
    }
    BuildLeafOrientation(matFrame, fUp, fRight, fOut, fDroop, bTurned);

    // Scene forces pull the leaf's length axis toward them.
    const SVector3 vecY = matFrame.GetRow(1);
    const SVector3 vecForces = SumForces(false);
    const SVector3 vecPull = vecY + vecForces;
    // The pull is added to the unit axis, so a force of length 1 at right angles turns the leaf by
    // 45 degrees. A force that exactly cancels the axis, or points straight along it, leaves the
    // leaf unturned.
    if (vecForces.LengthSquared() > 0.0f && vecPull.LengthSquared() > 0.0f)
    {
        const SVector3 vecTarget = vecPull.Normalized();
        const float fAngle = LeafAngleBetween(vecY, vecTarget);
        SVector3 vecAxis = vecY.Cross(vecTarget);
        if (fAngle > 1e-7f && vecAxis.LengthSquared() > 0.0f)
        {
            TurnLeafFrame(matFrame, vecAxis, fAngle);
            matFrame.Orthonormalize();
        }
    }

    // Weld onto the parent's skin along the leaf.
    bool bKilled = false;
    bool bWelded = false;
    if ((m_uLeafFlags & LF_WELD) != 0 && !bDropped)
    {
        SMeshVertex hit;
        SMeshVertexExtra extra;
        // Far enough along the leaf to start outside the parent's skin.
        const float fReach = m_fSize + 2.0f * std::max(pParent->GetRadius(), 0.0f);
        // The search runs along the finished length axis: size 4 on a parent of radius 1 looks 6
        // along the leaf. A negative radius counts as 0.
        if (pParent->GetClosestSkinPoint(m_vecPosition, matFrame.GetRow(1) * fReach, hit, extra))
        {
            m_vecPosition = hit.m_vecPosition;
            m_vecParentColor = UnpackLeafColor(hit.m_uiColor);
            // Kept for the next ComputeSpine, which passes this point to ComputeStartFrame.
            if (m_pWeldTarget)
                *m_pWeldTarget = hit.m_vecPosition;
            bWelded = true;
        }
        else
        {
            // Clearing the bit also tells PostPass to leave out the weld offset. ComputeSpine sets
            // it again, so the weld is tried afresh on the next rebuild.
            m_uLeafFlags &= std::uint8_t(~LF_WELD);
            bKilled = !ParamBool(R_LEAVES_KEEP_FAILED_WELDS);
        }
    }

    if (!bKilled)
        bKilled = IsKilledByGeometry(matFrame);

    // A welded leaf already took its colour from the skin point it hit; the others ask the parent,
    // and only when vertex colours are wanted.
    if (!bWelded && pModel != nullptr && (pModel->IsComputingVertexColors() || SVertexAttributes::CurrentMode() == 8))
        m_vecParentColor = pParent->GetSurfaceColor(GetPositionAlong(), m_nAnchorIndex, false,
                                                    m_vecStartPosition);

    // Sink along the leaf.
    m_vecPosition = m_vecPosition - matFrame.GetRow(1) * GetSink();

    if (m_pGrowth)
    {
        SLeafGrowthRecord& growth = *m_pGrowth;
        growth.m_matFinal = matFrame;
        growth.m_matStart = m_matStartFrame;
        SMatrix3x3 matStartInverse = m_matStartFrame;
        matStartInverse.Invert();
        SMatrix3x3 matRelative;
        // Expresses the final axes relative to the start frame. PostPass multiplies this with the
        // frame the growing parent gives; if that equals the start frame, the final frame comes
        // back.
        for (int r = 0; r < 3; ++r)
            matRelative.SetRow(r, matStartInverse.Transform(matFrame.GetRow(r)));
        growth.m_matRelative = matRelative;
        growth.m_fFullSize = m_fSize;
        SVector3 vecOffset = m_vecPosition - m_vecStartPosition;
        // Length and direction are stored apart so that PostPass can scale the offset. A zero
        // offset is not normalized, since it has no direction.
        growth.m_fOffsetLength = vecOffset.Length();
        if (growth.m_fOffsetLength > 0.0f)
            vecOffset.Normalize();
        growth.m_vecOffsetDirection = vecOffset;
        growth.m_matFinalInverse = matFrame;
        growth.m_matFinalInverse.Invert();
    }

    // Stored for a killed leaf too; the early returns above leave the previous frame in place.
    m_matFrame = matFrame;
    return !bKilled;
}
