/*
 * Builds a branch's spine by walking a fixed number of points from its start: at each point a
 * frame is turned by forces, noise and shape curves, tested against obstacles, and then followed
 * one step along its Z row. The walk can end in a full spine, a cut or broken one, or none at all
 * when pruning or a collision removes the branch. PrepareObstruction gathers the colliding
 * geometry and builds a scene for it, which both the walk and the one-shot DeflectByObstruction
 * must release before they return. Season progress feeds the walk's gravity, and collision records
 * are added to the model only as display aids. Breaking, late noise, straightening and jinks
 * follow the walk, because they depend on what it hit.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "mesh/SPerturbationTable.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/branch/ObstructionQueries.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SpineFrameTurns.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// Four octaves of periodic value noise over a perturbation record, at the fractional part of fX.
float SpineWalkNoise(const SPerturbationTable& table, float fX)
{
    // A damaged turbulence may be NaN or infinite; its noise is then that of 0.
    const float f = std::isfinite(fX) ? fX - std::trunc(fX) : 0.0f;
    // Reads one octave as a closed ring of nCount values with linear blending. With 4 values, f =
    // 0.3 scales to 1.2 and blends entries 1 and 2 with weight 0.2, while f = 0.9 scales to 3.6
    // and blends entry 3 back into entry 0. The absolute value makes negative inputs mirror
    // positive ones.
    auto Octave = [f](const float* pfValues, int nCount) {
        const float fScaled = std::fabs(f) * float(nCount);
        // Rounding can bring the scaled value up to nCount when f is just under 1, so the index is
        // capped to stay inside the table.
        const int i = std::min(int(fScaled), nCount - 1);
        const int k = (i + 1) % nCount;
        const float w = fScaled - float(i);
        return pfValues[i] + (pfValues[k] - pfValues[i]) * w;
    };
    return Octave(table.m_afOctave1, SPerturbationTable::knOctave1) +
           Octave(table.m_afOctave2, SPerturbationTable::knOctave2) +
           Octave(table.m_afOctave3, SPerturbationTable::knOctave3) +
           Octave(table.m_afOctave4, SPerturbationTable::knOctave4);
}

// Force entries and the node's force parameters are matched by position, so nEntry is the index
// into both lists. A node without a generator, or an index past the generator's list, falls back
// to behaviour 0.
std::int32_t SpineWalkBehavior(const CGenerator* pGenerator, std::size_t nEntry)
{
    if (pGenerator == nullptr || nEntry >= pGenerator->GetForceEntries().size())
        return 0;
    return pGenerator->GetForceEntries()[nEntry].m_nBehaviorIndex;
}

// Gives every warning of the walk the same opaque orange for line and label. AnnotateSpine uses
// the same colour slightly transparent, so a warning and the spine it belongs to read as one.
SCollisionRecord SpineWalkWarningRecord(const QString& strLabel, const SVector3& vecOrigin, const SVector3& vecVector)
{
    SCollisionRecord record;
    record.m_strLabel = strLabel;
    record.m_vecOrigin = vecOrigin;
    record.m_vecVector = vecVector;
    record.m_afLineColor = {1.0f, 0.5f, 0.0f, 1.0f};
    record.m_afLabelColor = {1.0f, 0.5f, 0.0f, 1.0f};
    return record;
}

// Geometry forces whose behaviour obstructs are left to the combined obstruction entry.
bool IsLeftToObstruction(IObstructionHandler* pHandler, const CForceObject& force, std::int32_t nBehavior)
{
    // Without this filter an obstructing geometry force would be tested twice in a step, once as
    // its own entry and once in the combined scene that PrepareObstruction builds from the same
    // condition.
    return pHandler != nullptr && force.GetForceType() == knForceTypeGeometry &&
           pHandler->GetCollideAction(force, nBehavior) == knCollideActionObstruct;
}
} // namespace

// Fills the settings from the node's properties, collects the geometry forces that obstruct, and
// builds their scene. Mode 0 serves the spine walk and reports problems; mode 1 serves the single
// deflection and stays silent. The result is the first collected force, or null when there is
// none. A non-null result means a scene exists and the caller must release it.
CForceObject* CBranchNode::PrepareObstruction(SSpineObstruction& settings, int nMode, bool& bFailed)
{
    bFailed = false;
    settings.m_nMaxIterations = GetIntSetting(R_FORCES_OBSTRUCTION_MAX_ITERATIONS);
    // The property asks whether back faces are hit, while the setting says whether they are
    // ignored, hence the inversion.
    settings.m_uIgnoreBackFaces = GetBoolSetting(R_FORCES_OBSTRUCTION_HIT_BACKFACES) ? 0 : 1;
    // Tolerance shrinks the radius used in the weld test: a tolerance of 0.1 gives a factor of
    // 0.9, so a branch of radius 2 is probed as if it had 1.8.
    settings.m_fPassFactor = 1.0f - GetFloatSetting(R_FORCES_OBSTRUCTION_TOLERANCE);
    settings.m_fDeflectionLimit = GetFloatSetting(R_FORCES_OBSTRUCTION_DEFLECTION_LIMIT) * 180.0f;
    settings.m_nLookAhead = GetIntSetting(R_FORCES_OBSTRUCTION_LOOK_AHEAD);
    settings.m_nGiveUpAction = GetIntSetting(R_FORCES_OBSTRUCTION_GIVE_UP_ACTION);
    settings.m_fFollowStrength = GetFloatSetting(R_FORCES_OBSTRUCTION_FOLLOW_STRENGTH);
    settings.m_fFollowAngle = GetFloatSetting(R_FORCES_OBSTRUCTION_FOLLOW_ANGLE) * 180.0f;
    settings.m_fNoiseAmount = GetFloatSetting(R_FORCES_OBSTRUCTION_FOLLOW_NOISE_AMOUNT) * 180.0f;
    settings.m_fNoiseTurbulence = GetFloatSetting(R_FORCES_OBSTRUCTION_FOLLOW_NOISE_TURBULENCE);
    settings.m_fBounceChance = GetFloatSetting(R_FORCES_OBSTRUCTION_BOUNCE_CHANCE);
    settings.m_fBounceStrength = GetFloatSetting(R_FORCES_OBSTRUCTION_BOUNCE_STRENGTH);
    settings.m_fBounceRecovery = GetFloatSetting(R_FORCES_OBSTRUCTION_BOUNCE_RECOVERY);
    settings.m_fBounceVariation = GetFloatSetting(R_FORCES_OBSTRUCTION_BOUNCE_VARIATION);
    settings.m_uFullCrawl = 1;
    settings.m_uDebugSelected = IsSelected() ? 1 : 0;

    IObstructionHandler* pHandler = GetObstructionHandler();
    settings.m_apForces.clear();
    bool bNotReady = false;
    bool bNoBehaviors = false;
    for (std::size_t i = 0; i < m_vecForceParameters.size(); ++i)
    {
        const SCurveParameter& entry = m_vecForceParameters[i];
        CForceObject* pForce = entry.m_pForce;
        // With no handler nothing is ever collected, which is what lets the code after the loop
        // use pHandler without checking it again.
        if (pForce == nullptr || pHandler == nullptr)
            continue;
        const std::int32_t nBehavior = SpineWalkBehavior(m_pGenerator, i);
        // Mode 1 asks only whether the entry is enabled, not whether it is active for this node,
        // and skips the readiness and behaviour checks, so bFailed stays false for it.
        if (nMode == 1)
        {
            if (entry.IsEnabled(*this, false) && pForce->GetForceType() == knForceTypeGeometry &&
                pHandler->GetCollideAction(*pForce, nBehavior) == knCollideActionObstruct)
                settings.m_apForces.push_back(pForce);
            continue;
        }
        if (!entry.IsActiveForNode(*this, false))
            continue;
        // Tested before the geometry check, so an active force of any type can make the whole
        // preparation fail.
        if (pHandler->IsMeshSourceGenerator(*pForce, m_pGenerator))
            bNotReady = true;
        if (pForce->GetForceType() != knForceTypeGeometry)
            continue;
        const std::int32_t nAction = pHandler->GetCollideAction(*pForce, nBehavior);
        // A negative action means no usable behaviour was found. It is only noted here, so that
        // several such forces lead to one message after the loop.
        if (nAction < 0)
            bNoBehaviors = true;
        else if (nAction == knCollideActionObstruct)
            settings.m_apForces.push_back(pForce);
    }
    if (nMode == 0)
    {
        if (bNotReady)
        {
            ReportMessage(102);
            // Failure does not stop the function: if obstructing forces were collected, the scene
            // is still built below. A caller that sees bFailed therefore still has to release
            // before it leaves.
            bFailed = true;
        }
        if (bNoBehaviors)
            ReportMessage(101);
    }
    if (settings.m_apForces.empty())
        return nullptr;
    pHandler->BuildScene(settings);
    const std::uint32_t uiSeed = std::uint32_t(GetIntSetting(R_FORCES_OBSTRUCTION_FOLLOW_NOISE_SEED));
    // The two seeds are derived from one property, so the same setting repeats the same result.
    // The arithmetic is unsigned, so a negative or very large seed wraps around instead of
    // overflowing.
    pHandler->Reseed(settings, uiSeed, uiSeed + 44u);
    return settings.m_apForces.front();
}

// Decides whether a branch is far enough from, or turned away enough from, the middle of the
// structure around it. It climbs the ancestors, and at each level compares the branch's start and
// direction with the average position of the ancestor and its siblings from the same generator.
// One level scoring below the threshold is enough to prune. Extensions, and branches whose parent
// has no parent of its own, pass at once.
bool CBranchNode::PassesInteriorPrune(float fThreshold, const SVector3& vecDirection) const
{
    const CNode* pParent = GetParentNode();
    if (TestState(NS_EXTENSION) || pParent == nullptr || pParent->GetParentNode() == nullptr)
        return true;
    SVector3 vecReference = m_vecStartPosition;
    // A welded branch is measured from its weld point, moved back by one radius against its
    // direction, instead of from its plain start position.
    if ((m_uiBranchFlags & kuWelded) != 0 && m_pWeldStart)
        vecReference = *m_pWeldStart - vecDirection * m_fRadius;

    const CNode* pAncestor = pParent;
    float fSample = m_fAbsoluteStartPercent;
    for (int nLevel = 1; pAncestor != nullptr && pAncestor->GetParentNode() != nullptr; ++nLevel)
    {
        const CNode* pGrand = pAncestor->GetParentNode();
        SVector3 vecSum;
        int nPoints = 0;
        for (ZelDisplayObject* pObject : pGrand->GetChildList())
        {
            auto* pMember = dynamic_cast<CBranchNode*>(pObject);
            // Only members made by the same generator count towards the centre; other children of
            // the same node would pull the average to an unrelated place. The ancestor itself is
            // one of these members.
            if (pMember == nullptr || pMember->GetGenerator() != pAncestor->GetGenerator())
                continue;
            SVector3 vecPoint;
            SMatrix3x3 matFrame;
            float fDistance = 0.0f;
            float fRadius = 0.0f;
            if (pMember->GetFrameAt(fSample, 0.0f, vecPoint, matFrame, fDistance, fRadius, nullptr, nullptr))
            {
                vecSum += vecPoint;
                ++nPoints;
            }
        }
        // A single point is no centre to measure from, so the climb ends here and the branch
        // passes, even if higher levels would have had enough members.
        if (nPoints < 2)
            return true;
        SVector3 v = vecSum / float(nPoints) - vecReference;
        const float d = v.Normalize();
        const float L = pGrand->GetLength();
        // Distance is taken relative to the grandparent's length, so the threshold works alike on
        // small and large trees. A grandparent without length counts as ratio 1, which avoids the
        // division.
        const float r = L > 0.0f ? d / L : 1.0f;
        // The score is low when the branch is close to the centre and points at it. For a distance
        // of 1 and a length of 4 the root is 0.5; a direction at right angles halves it to 0.25,
        // so a threshold of 0.3 prunes. Pointing straight away keeps 0.5 and passes.
        const float a = std::sqrt(r) * (1.0f - (v.Dot(vecDirection) + 1.0f) * 0.5f);
        if (fThreshold > a)
            return false;
        // The first level is sampled at the fraction where this branch starts, the second where
        // its parent starts, and every level above that at fraction 1.
        fSample = nLevel == 1 ? pAncestor->GetAbsoluteStartPercent() : 1.0f;
        pAncestor = pGrand;
    }
    return true;
}

// Replaces the spine, the lengths and the cut and break state from scratch. Each early return
// leaves a different state: some only clear the spine or mark the position invalid, while
// collision removals go through ResetComputedData. Once PrepareObstruction has run, each return
// must be preceded by ReleaseObstruction.
void CBranchNode::ApplyForcesAndObstruction()
{
    m_uiBranchFlags |= kuBuiltByForces;
    CTreeModel* pRecordModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    // From here on a null pRecordModel means that no records are wanted: there is no model, the
    // display is off, or neither this branch nor its generator is selected. Non-null also proves
    // that m_pGenerator is set.
    if (pRecordModel != nullptr &&
        !(pRecordModel->AreCollisionRecordsShown() && (IsSelected() || m_pGenerator->IsSelected())))
        pRecordModel = nullptr;
    m_vSpine.clear();
    m_fCutFraction = -1.0f;
    int nStrongForces = 0;
    int nEvaluations = 0;
    if (TestState(NS_REMOVED))
        return;

    // The influence scales forces, noise, path bend, ancestor pull, gravity, spread and twist.
    // Path twist, zigzag and the parent curls are applied as set.
    const float fInfluence = GetFloatSetting(R_SEGMENTS_INFLUENCE);
    // At least two points are needed, because the step length and each fraction along the spine
    // divide by N - 1.
    const int N = std::max(2, int(GetIntSetting(R_SEGMENTS_ACCURACY)));
    const bool bExtension = TestState(NS_EXTENSION);
    CNode* pParent = GetParentNode();

    // A match-parent spine is a stretch of the parent's.
    if (GetBoolSetting(R_SPINE_DROOP_ENABLED) && GetIntSetting(R_SPINE_STYLE) == 1)
    {
        const auto* pParentBranch = dynamic_cast<const CBranchNode*>(pParent);
        // The parent's spine is read directly, so the parent has to be built before this branch.
        // This mode skips the forces, pruning and breaking further down and only copies shape.
        if (pParentBranch == nullptr || pParentBranch->m_vSpine.size() < 2)
        {
            ReportMessage(32);
            return;
        }
        float a = std::clamp(GetFloatSetting(R_SPINE_MATCH_PARENT_START), 0.0f, 1.0f);
        float b = std::clamp(GetFloatSetting(R_SPINE_MATCH_PARENT_END), 0.0f, 1.0f);
        if (a > b)
            std::swap(a, b);
        // Keeps the stretch from having zero length when start and end are equal. The sample
        // fraction below is clamped, so an end of 1 does not run past the parent's last point.
        b += 0.001f;
        const std::vector<SSpinePoint>& aParent = pParentBranch->m_vSpine;
        const int P = int(aParent.size()) - 1;
        ZelSysApp* pApp = ZelSysApp::Get();
        const int nAttributeMode = pApp != nullptr ? pApp->GetVertexAttributeLayout() : 9;
        m_vSpine.resize(std::size_t(N));
        m_fLength = 0.0f;
        for (int j = 0; j < N; ++j)
        {
            const float s = std::clamp(float(j) / float(N - 1) * (b - a) + a, 0.0f, 1.0f);
            // Turns a fraction of the parent into a pair of points and a blend. With P = 10 and s
            // = 0.4005 the pair is 4 and 5 and u is 0.005. At s = 1 both indices are P, so nothing
            // past the end is read.
            const int i = int(float(P) * s);
            const int k = std::min(i + 1, P);
            const float u = std::clamp((s - float(i) / float(P)) * float(P), 0.0f, 1.0f);
            m_vSpine[std::size_t(j)] =
                SSpinePoint::Lerp(aParent[std::size_t(i)], aParent[std::size_t(k)], u, nAttributeMode);
            if (j > 0)
                m_fLength += (m_vSpine[std::size_t(j)].m_vecPosition - m_vSpine[std::size_t(j - 1)].m_vecPosition).Length();
        }
        return;
    }

    // A base node is a point on a surface (it alone shows its generation seed): a branch grows
    // from it as from the ground.
    if (!bExtension && pParent != nullptr && !pParent->IsTreeRoot() && !pParent->IsRootLike() &&
        !pParent->IsBranchMeshNode() && !pParent->ShowsGenerationSeed() && 3.0f * m_fRadius > pParent->GetLength())
    {
        // Reached when the parent is shorter than three radii of this branch: a radius of 0.4
        // needs a parent at least 1.2 long. Extensions and the parent kinds excluded above are
        // exempt.
        ReportMessage(17);
        SetState(NS_VALID_POSITION, false);
        FreeSkinBuffers();
        return;
    }

    SMatrix3x3 matFrame = m_matStartFrame;
    SVector3 vecPosition = m_vecStartPosition;
    float fRoll = 0.0f;
    float fLength = ComputeSpineLength(matFrame, fRoll);
    if (m_pFreehand && (m_pFreehand->m_nTrimStyle == 2 || m_pFreehand->m_nTrimStyle == 4))
        fLength *= m_pFreehand->m_fTrimLengthScale;
    // Two copies are kept; both shrink together if an obstacle stops the walk. The freehand trim
    // has to be applied before this, since the step length is derived from the same value.
    m_fLength = fLength;
    m_fReportedLength = fLength;
    const float e = fLength / float(N - 1);
    if (fLength <= 0.0f)
    {
        if (bExtension)
            ReportMessage(18);
        SetState(NS_VALID_POSITION, false);
        FreeSkinBuffers();
        return;
    }
    const float fKillRatio = GetFloatSetting(R_SKIN_RADIUS_LENGTH_KILL_RATIO);
    // A ratio of 0 turns the test off. The radius is checked first, so a branch without thickness
    // is dropped without dividing by zero.
    if (fKillRatio > 0.0f && !IsSpineOnly() && (m_fRadius <= 0.0f || fLength / m_fRadius > fKillRatio))
    {
        ReportMessage(19);
        SetState(NS_VALID_POSITION, false);
        FreeSkinBuffers();
        m_vSpine.clear();
        return;
    }
    const float fCompensation = 2.0f * m_fRadius * GetFloatSetting(R_SKIN_RADIUS_LENGTH_COMPENSATION);
    // Fades from 1 to 0 as the branch gets longer. With a radius of 0.5 and a setting of 10,
    // fCompensation is 10: a length of 10 or less gives 1, 35 gives 0.5, and 60 or more gives 0.
    m_fLengthCompensation =
        fCompensation > 0.0f ? 1.0f - std::clamp((fLength - fCompensation) / (5.0f * fCompensation), 0.0f, 1.0f) : 0.0f;

    const SVector3 vecWalkStart = matFrame.GetRow(2);
    if (!bExtension)
    {
        const float fInterior = GetFloatSetting(R_SPINE_PRUNE_INTERIOR);
        const float fUp = GetFloatSetting(R_SPINE_PRUNE_UP);
        const float fDown = GetFloatSetting(R_SPINE_PRUNE_DOWN);
        // The up and down tests map the Z of the start direction to 0..1. A branch pointing
        // straight up scores 0 in the up test and goes at any positive setting, a level one scores
        // 0.5 and goes only above that, and one pointing down scores 1. The down test is the
        // mirror image.
        if ((fInterior > 0.0f && !PassesInteriorPrune(fInterior, vecWalkStart)) ||
            (fUp > 0.0f && fUp > (1.0f - vecWalkStart.z) * 0.5f) ||
            (fDown > 0.0f && fDown > (1.0f + vecWalkStart.z) * 0.5f) || GetFloatSetting(R_SPINE_PRUNE_GENERAL) > 0.5f)
        {
            SetState(NS_VALID_POSITION, false);
            m_vSpine.clear();
            return;
        }
    }

    // ---- Set-up ----
    const bool bGroundPruning = GetBoolSetting(R_SPINE_PRUNE_GROUND);
    const float fNoiseAmount = GetFloatSetting(R_SPINE_NOISE_EARLY_AMOUNT) * 10.0f * fInfluence;
    std::uint32_t uiNoiseCursor = 0;
    SeedRandomIndex(uiNoiseCursor, std::uint32_t(GetIntSetting(R_SPINE_NOISE_SEED)));
    SPerturbationTable noiseY;
    SPerturbationTable noiseX;
    // Both tables come from one cursor, so the order of the draws is part of what a seed produces.
    // Swapping them, or drawing something in between, would reshape existing trees.
    DrawRandomPerturbation(noiseY, uiNoiseCursor);
    DrawRandomPerturbation(noiseX, uiNoiseCursor);
    const float fTurbulence = GetFloatSetting(R_SPINE_NOISE_EARLY_TURBULENCE);
    const float fThreshold = GetFloatSetting(R_SPINE_NOISE_EARLY_THRESHOLD) * 45.0f;

    float fPath = GetFloatSetting(R_SPINE_PATH_AMOUNT) * 180.0f * fInfluence;
    float fPathTwist = 0.0f;
    float fPathLength = 0.0f;
    float fPathOffset = 0.0f;
    if (fPath != 0.0f)
    {
        fPathLength = GetFloatSetting(R_SPINE_PATH_LENGTH);
        fPathOffset = GetFloatSetting(R_SPINE_PATH_OFFSET);
        fPathTwist = GetFloatSetting(R_SPINE_PATH_TWIST) * 180.0f;
        // The curve position is divided by the path length during the walk, so a length of zero or
        // less switches the path off here.
        if (fPathLength <= 0.0f)
            fPath = 0.0f;
        else
        {
            fPath *= fPathLength / fLength;
            fPathTwist *= fPathLength / fLength;
        }
    }
    // The curve with the node's edit, continued past 1 by whole periods of its rise; flat 1 for a
    // node outside a generator.
    auto Continued = [this](float x, int nRecord) {
        const ZelBezierSpline* pCurve = m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(nRecord) : nullptr;
        if (pCurve == nullptr)
            return 1.0f;
        const SNodeEdit* pEdit = m_aParameters[std::size_t(nRecord)].FindEdit(m_vecEdits);
        return pCurve->EvaluateContinued(x, pEdit != nullptr ? pEdit->m_pCurve.get() : nullptr);
    };

    const float fAncestor = GetFloatSetting(R_SPINE_SHAPE_ANCESTOR) * fInfluence;
    float fGravity = GetFloatSetting(R_SPINE_SHAPE_GRAVITY);
    const float fSeasonGravity = GetFloatSetting(R_SEASON_GRAVITY);
    if (fSeasonGravity != 0.0f)
    {
        std::uint8_t uUnused = 0;
        // The seasonal curve is read at the season's progress and not at a position along the
        // spine, so it adds one constant amount for the whole walk. The branch's own descendant
        // offset is left out of that progress.
        fGravity += EvaluateSpineCurve(ComputeSeasonProgress(false, uUnused), R_SEASON_GRAVITY) * fSeasonGravity;
    }
    fGravity *= fInfluence;

    float fSpread = 0.0f;
    SVector3 vecSpreadAxis;
    if (bExtension)
    {
        fSpread = GetFloatSetting(R_EXTENSIONS_SPINE_SPREAD) * fInfluence;
        if (fSpread > 0.0f)
        {
            SMatrix3x3 matSpread = m_matStartFrame;
            // The spread axis is the start frame's X row after a turn by the extension's share of
            // a full circle: a share of 0.25 turns it by 90. Extensions with different shares
            // therefore bend about different axes and fan out.
            matSpread.RotateZ(m_fAngleStartPercent * 360.0f);
            vecSpreadAxis = matSpread.GetRow(0);
        }
    }

    const std::size_t F = m_vecForceParameters.size();
    bool bFirstHitPending = true;
    int nFirstHit = 0;
    bool bHitOnce = false;
    bool bKeepRules = false;
    bool bObstructionEvaluated = false;
    bool bForcesOff = false;
    int nPruneStep = -1;
    bool bGround = false;
    bool bAllInside = true;
    const std::int32_t nKeepAction = GetIntSetting(R_FORCES_OBSTRUCTION_KEEP_ACTION);
    const bool bKeepInside = nKeepAction == 3;

    SSpineObstruction settings;
    bool bFailed = false;
    CForceObject* pObstruction = PrepareObstruction(settings, 0, bFailed);
    IObstructionHandler* pHandler = GetObstructionHandler();
    // Does nothing when no scene was built, so every exit below can call it without asking.
    auto ReleaseObstruction = [&]() {
        if (pObstruction != nullptr && pHandler != nullptr)
            pHandler->ReleaseScene(settings);
    };
    if (bFailed)
    {
        ReleaseObstruction();
        ResetComputedData();
        return;
    }

    float fInheritedLength = 0.0f;
    if (bExtension && pParent != nullptr && !pParent->IsStitch())
    {
        // Adds up the lengths of the ancestors, so that twist on an extension goes on from the
        // distance already covered instead of starting again at zero.
        for (const CNode* pAncestor = pParent; pAncestor != nullptr && !pAncestor->IsTreeRoot();
             pAncestor = pAncestor->GetParentNode())
            fInheritedLength += pAncestor->GetLength();
    }
    const float fTwistRate = GetFloatSetting(R_SPINE_SHAPE_TWIST) * 0.1f * fInfluence;

    const float fCurlUp = GetFloatSetting(R_SPINE_SHAPE_PARENT_CURL_UP) * 10.0f;
    const float fCurlRight = GetFloatSetting(R_SPINE_SHAPE_PARENT_CURL_RIGHT) * 10.0f;
    const float fCurlOut = GetFloatSetting(R_SPINE_SHAPE_PARENT_CURL_OUT) * 10.0f;
    // Zigzag spacing is a fraction of the spine, to be compared with t. An absolute length of 1, a
    // radius of 0.25 and a relative length of 1 give 2 units, which is 0.2 on a branch 10 long.
    const float fZigSpacing = (GetFloatSetting(R_SPINE_SHAPE_ZIGZAG_SEGMENT_LENGTH_ABSOLUTE) +
                               4.0f * m_fRadius * GetFloatSetting(R_SPINE_SHAPE_ZIGZAG_SEGMENT_LENGTH_RELATIVE)) /
                              fLength;
    const float fZigAngle = GetFloatSetting(R_SPINE_SHAPE_ZIGZAG_INTENSITY) * 45.0f;
    // Starts below zero so that the first point, where t is 0, already gets a zigzag turn.
    float fNextZig = -1.0f;
    int nZigs = 0;

    m_vSpine.resize(std::size_t(N));
    std::vector<std::uint8_t> abActive(F, 0);
    std::vector<std::int32_t> anTypes(F, 0);
    std::vector<std::int32_t> anBehaviors(F, 0);
    std::vector<std::uint8_t> abHit(F, 0);
    for (std::size_t k = 0; k < F; ++k)
    {
        const SCurveParameter& entry = m_vecForceParameters[k];
        abActive[k] = entry.IsActiveForNode(*this, false) ? 1 : 0;
        anTypes[k] = entry.m_pForce != nullptr ? entry.m_pForce->GetForceType() : 0;
        anBehaviors[k] = SpineWalkBehavior(m_pGenerator, k);
    }
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const int nForceIterations = pModel != nullptr ? pModel->GetTimelineData().m_nForceIterations : 1;
    // The walk's starting frame is kept apart from the placed one: matFrame has been through
    // ComputeSpineLength by now, while the vecPlaced directions come from the stored start frame.
    // The curls and the ancestor pull refer to the placed directions, however far the walk has
    // turned.
    const SMatrix3x3 matWalkStart = matFrame;
    const SVector3 vecPlacedStart = m_matStartFrame.GetRow(2);
    const SVector3 vecPlacedX = m_matStartFrame.GetRow(0);
    const SVector3 vecPlacedY = m_matStartFrame.GetRow(1);

    // The force sum along Z of a frame; bCount counts strong forces and evaluations.
    auto SumForces = [&](const SMatrix3x3& matAt, float t, bool bBounce, bool bCount) {
        // The sum begins with the frame's own unit Z, so strengths are relative to 1: a sideways
        // force of length 1 on an upright frame gives (1, 0, 1), a turn of 45 degrees. The caller
        // normalizes the result.
        SVector3 vecSum = matAt.GetRow(2);
        for (std::size_t k = 0; k < F; ++k)
        {
            if (abActive[k] == 0)
                continue;
            const SCurveParameter& entry = m_vecForceParameters[k];
            float W = entry.Evaluate(t, *this, -1.0f);
            if (bCount && W > 3.0f)
                ++nStrongForces;
            W *= fInfluence;
            // After a bounce, geometry forces lose part of their strength, so that they do not
            // pull the spine straight back to the surface it just left. The offset shrinks at each
            // step that applies forces.
            if (bBounce && anTypes[k] == knForceTypeGeometry)
                W -= settings.m_fBounceOffset;
            SForceQuery query;
            query.m_nMode = 2;
            query.m_fStrength = W;
            query.m_vecPosition = m_vecStartPosition;
            query.m_matFrame = matAt;
            query.m_vecSide = vecWalkStart;
            query.m_vecDirection = vecPlacedStart;
            query.m_nBehaviorIndex = anBehaviors[k];
            query.m_bAlongSpine = true;
            query.m_vecSamplePosition = vecPosition;
            query.m_matWalkStart = matWalkStart;
            bool bPostForce = false;
            vecSum += EvaluateForce(*entry.m_pForce, query, bPostForce);
            if (bCount)
                ++nEvaluations;
        }
        return vecSum;
    };

    bool bGroundReported = false;
    // Only the Y angle accumulates; both restart once they pass the threshold.
    float fNoiseY = 0.0f;
    float fNoiseX = 0.0f;
    for (int j = 0; j < N; ++j)
    {
        const float t = float(j) / float(N - 1);
        SSpinePoint& point = m_vSpine[std::size_t(j)];
        // The position is stored before this step's turns and advance, so point 0 is the branch's
        // start and a turn made here first shows in the position of the next point.
        point.m_vecPosition = vecPosition;
        settings.m_nCurrentStep = j;

        // Touching the ground is only noted here. The walk goes on, and after it a normal branch
        // is removed, while an extension keeps its spine and gets a single message.
        if (bGroundPruning && vecPosition.z <= 0.0f)
        {
            if (bExtension && !bGround && !bGroundReported)
            {
                ReportMessage(20);
                bGroundReported = true;
            }
            bGround = true;
        }
        if (fTwistRate != 0.0f)
            matFrame.RotateZ((e * float(j) + fInheritedLength) * fTwistRate);

        if (F > 0 && !bForcesOff)
        {
            const SVector3 D = matFrame.GetRow(2);
            SVector3 vecNew;
            if (nForceIterations <= 1)
                vecNew = SumForces(matFrame, t, true, true);
            else
            {
                std::uint32_t uiJitter = 0;
                // Reseeded with the same constant at each step, so all steps use the same set of
                // jittered directions and the averaged force does not flicker along the spine.
                SeedRandomIndex(uiJitter, 444u);
                for (int m = 0; m < nForceIterations; ++m)
                {
                    SMatrix3x3 matJitter;
                    matJitter.RotateX(DrawRandom(uiJitter) * 50.0f - 25.0f);
                    matJitter.RotateY(DrawRandom(uiJitter) * 50.0f - 25.0f);
                    SMatrix3x3 matJittered;
                    for (int nRow = 0; nRow < 3; ++nRow)
                        matJittered.SetRow(nRow, matFrame.Transform(matJitter.GetRow(nRow)));
                    // Strong forces and evaluations are counted in the first pass only; otherwise
                    // the warning after the walk would depend on the number of iterations.
                    vecNew += SumForces(matJittered, t, false, m == 0);
                }
                vecNew /= float(nForceIterations);
            }
            vecNew.Normalize();
            TurnFrameFromTo(matFrame, D, vecNew);
            // Repeated small turns let rounding build up, and the rows are used as unit axes in
            // the dot products and steps that follow.
            matFrame.Orthonormalize();
            if (settings.m_fBounceOffset > 0.0f)
                settings.m_fBounceOffset = std::max(0.0f, settings.m_fBounceOffset - settings.m_fBounceDecay);
        }
        // The stored frame holds the twist and forces of this step but none of the shape turns
        // below. Those carry over into the frame of the next point. S keeps this direction as the
        // start direction for the collision tests.
        point.m_mFrame = matFrame;
        const SVector3 S = matFrame.GetRow(2);

        if (bExtension && fSpread > 0.0f)
        {
            // The three dot products express the fixed spread axis in the coordinates of the
            // current frame. The factor 1 - t lets the spread fade to nothing at the tip.
            const SVector3 vecLocalAxis(vecSpreadAxis.Dot(matFrame.GetRow(0)), vecSpreadAxis.Dot(matFrame.GetRow(1)),
                                        vecSpreadAxis.Dot(matFrame.GetRow(2)));
            matFrame.RotateAxis(SAxisAngle(vecLocalAxis.Normalized(),
                                           EvaluateSpineCurve(t, R_EXTENSIONS_SPINE_SPREAD) * fSpread * (1.0f - t)));
        }
        // The turn is the second difference of the path curve, that is, its change of slope, so
        // two earlier samples are needed. Values 0.2, 0.4, 0.6 are a straight line and give 0,
        // while 0.2, 0.4, 0.5 give -0.1 times the amount. The flat curve of a node without a
        // generator never bends.
        if (fPath != 0.0f && j >= 2)
        {
            auto s = [&](int i) { return (float(i) / float(N - 1) * fLength + fPathOffset) / fPathLength; };
            matFrame.RotateY(fPath * (Continued(s(j - 2), R_SPINE_PATH_AMOUNT) -
                                      2.0f * Continued(s(j - 1), R_SPINE_PATH_AMOUNT) +
                                      Continued(s(j), R_SPINE_PATH_AMOUNT)));
            if (fPathTwist != 0.0f)
                matFrame.RotateX(fPathTwist * (Continued(s(j - 2), R_SPINE_PATH_TWIST) -
                                               2.0f * Continued(s(j - 1), R_SPINE_PATH_TWIST) +
                                               Continued(s(j), R_SPINE_PATH_TWIST)));
        }
        {
            const float a = EvaluateSpineCurve(t, R_SPINE_NOISE_EARLY_AMOUNT);
            fNoiseY += SpineWalkNoise(noiseY, t * fTurbulence) * fNoiseAmount * a;
            fNoiseX = SpineWalkNoise(noiseX, t * fTurbulence) * fNoiseAmount * a;
            // Holding noise back until it passes the threshold gives straight runs with kinks
            // between them. With a threshold of 9, no X noise and a Y gain of 4 per step, the sum
            // goes 4, 8, 12, and the third step turns by all 12 at once.
            if (std::fabs(fNoiseY) + std::fabs(fNoiseX) > fThreshold)
            {
                matFrame.RotateY(fNoiseY);
                matFrame.RotateX(fNoiseX);
                fNoiseY = 0.0f;
                fNoiseX = 0.0f;
            }
        }
        if (fAncestor != 0.0f && matFrame.GetRow(2).LengthSquared() > 0.0f)
        {
            const SVector3 Z = matFrame.GetRow(2);
            const float fAngle = SpineAngleBetween(Z, vecPlacedStart);
            SVector3 vecAxis = Z.Cross(vecPlacedStart);
            // Turns by a share of the angle still left, so the pull weakens as the heading nears
            // the placed start. With an amount of 0.1 and a curve value of 1, an angle of 40 gives
            // a turn of 4. Parallel directions have no cross product to turn about and are
            // skipped.
            if (fAngle > 0.0001f && vecAxis.Normalize() != 0.0f)
                TurnFrameAboutWorldAxis(matFrame, vecAxis, EvaluateSpineCurve(t, R_SPINE_SHAPE_ANCESTOR) * fAncestor * fAngle);
        }
        if (fZigSpacing > 0.0f && fZigAngle > 0.0f && t > fNextZig)
        {
            fNextZig = EvaluateSpineCurve(t, R_SPINE_SHAPE_ZIGZAG_SEGMENT_LENGTH_ABSOLUTE) * fZigSpacing + t;
            const float z = EvaluateSpineCurve(t, R_SPINE_SHAPE_ZIGZAG_INTENSITY) * fZigAngle;
            // The first turn is half size so that the zigzag swings evenly about the original
            // heading: with z = 40 the turns are 20, -40, 40, which puts the heading at 20, -20,
            // 20.
            matFrame.RotateY(nZigs == 0 ? z * 0.5f : (nZigs % 2 == 1 ? -z : z));
            ++nZigs;
        }
        if (fCurlUp != 0.0f)
            TurnFrameAboutWorldAxis(matFrame, vecPlacedStart, EvaluateSpineCurve(t, R_SPINE_SHAPE_PARENT_CURL_UP) * fCurlUp);
        if (fCurlRight != 0.0f)
            TurnFrameAboutWorldAxis(matFrame, vecPlacedX,
                                    EvaluateSpineCurve(t, R_SPINE_SHAPE_PARENT_CURL_RIGHT) * fCurlRight);
        if (fCurlOut != 0.0f)
            TurnFrameAboutWorldAxis(matFrame, vecPlacedY, EvaluateSpineCurve(t, R_SPINE_SHAPE_PARENT_CURL_OUT) * fCurlOut);
        if (fGravity != 0.0f)
        {
            const SVector3 Z = matFrame.GetRow(2);
            // Positive gravity bends the heading down and negative gravity lifts it. A level
            // heading (1, 0, 0) with a pull of 0.5 becomes (1, 0, -0.5), about 27 degrees down.
            SVector3 T = Z - SVector3(0.0f, 0.0f, fGravity * EvaluateSpineCurve(t, R_SPINE_SHAPE_GRAVITY));
            T.Normalize();
            TurnFrameFromTo(matFrame, Z, T);
        }

        bool bStopped = false;
        if (F > 0 && !bForcesOff && pHandler != nullptr)
        {
            // Shrinks the look-ahead near the tip so it stays within the steps that are left: with
            // N = 20 it is at most 5 at step 10, and 0 from step 15 on.
            if (settings.m_nLookAhead > N - j - 5)
                settings.m_nLookAhead = std::max(N - j - 5, 0);
            float r0 = std::max(0.0f, EvaluateRadiusProfile(t) * m_fRadius);
            if ((m_uiBranchFlags & kuKeptExtension) != 0)
                r0 = m_fRadius;
            const float t1 = j < N - 1 ? float(j + 1) / float(N - 1) : t;
            const float r1 = std::max(0.0f, EvaluateRadiusProfile(t1) * m_fRadius);
            const SVector3 O = matFrame.GetRow(2);
            // The combined obstruction is an extra entry after the individual forces, so it tests
            // the heading they leave behind.
            const std::size_t nEntries = F + (pObstruction != nullptr ? 1 : 0);
            for (std::size_t k = 0; k < nEntries && !bForcesOff; ++k)
            {
                bool bHit = false;
                bool bTooBent = false;
                std::int32_t nKind = OBSTRUCTION_PASS;
                bool bVisited = false;
                SObstructionStep step;
                step.m_vecStartDirection = S;
                step.m_vecPosition = vecPosition;
                step.m_vecDirection = matFrame.GetRow(2);
                step.m_fStep = e;
                step.m_fStartRadius = r0;
                step.m_fEndRadius = r1;
                step.m_fDistance = e * float(j);
                if (k < F)
                {
                    const SCurveParameter& entry = m_vecForceParameters[k];
                    if (abActive[k] != 0 && !IsLeftToObstruction(pHandler, *entry.m_pForce, anBehaviors[k]))
                    {
                        if (settings.m_fFollowStrength > 3.0f)
                            ++nStrongForces;
                        nKind = pHandler->TestCollideAction(*entry.m_pForce, step, anBehaviors[k], bHit, bKeepRules);
                        bVisited = true;
                    }
                }
                else
                {
                    bKeepRules = true;
                    settings.m_fPositionFraction = t;
                    // Until the first hit the obstruction curves are read at the position on the
                    // spine; afterwards they start over from the hit. With N = 21 and a first hit
                    // at step 5, step 13 reads them at 8 / 16 = 0.5.
                    const float x = (bFirstHitPending || nFirstHit == N - 1)
                                        ? t
                                        : float(j - nFirstHit) / float(N - nFirstHit);
                    settings.m_fNoiseAmountFactor = EvaluateSpineCurve(x, R_FORCES_OBSTRUCTION_FOLLOW_NOISE_AMOUNT);
                    settings.m_fNoiseTurbulenceFactor =
                        EvaluateSpineCurve(x, R_FORCES_OBSTRUCTION_FOLLOW_NOISE_TURBULENCE);
                    settings.m_fBounceChanceFactor = EvaluateSpineCurve(x, R_FORCES_OBSTRUCTION_BOUNCE_CHANCE);
                    settings.m_fBounceStrengthFactor = EvaluateSpineCurve(x, R_FORCES_OBSTRUCTION_BOUNCE_STRENGTH);
                    settings.m_fBounceRecoveryFactor = EvaluateSpineCurve(x, R_FORCES_OBSTRUCTION_BOUNCE_RECOVERY);
                    if (settings.m_fFollowStrength > 3.0f)
                        ++nStrongForces;
                    nKind = pHandler->ComputeObstruction(*pObstruction, step, settings, bHit, bTooBent, nullptr);
                    bObstructionEvaluated = true;
                    bVisited = true;
                    if (bKeepInside)
                    {
                        // bAllInside never returns to true: one point outside the mesh of one
                        // active force is enough to make the branch an escapee.
                        for (std::size_t m = 0; m < F && bAllInside; ++m)
                            if (abActive[m] != 0)
                                bAllInside = pHandler->IsInsideMesh(*m_vecForceParameters[m].m_pForce, vecPosition, e);
                    }
                }
                if (bVisited)
                {
                    switch (nKind)
                    {
                    case OBSTRUCTION_PASS:
                        break;
                    case OBSTRUCTION_DEFLECT:
                        TurnFrameFromTo(matFrame, O, step.m_vecDirection);
                        break;
                    // Pruning switches off forces and obstacle tests for the rest of the walk, but
                    // the spine is still walked to its full number of points. The part after this
                    // step is marked as broken off later.
                    case OBSTRUCTION_PRUNE:
                        ReportMessage(bTooBent ? 45 : 44);
                        m_uiBranchFlags2 &= std::uint8_t(~kuIntact);
                        bForcesOff = true;
                        break;
                    // Stopping also lets the walk go on, with forces still active. It only records
                    // where the branch is cut, once this step is done.
                    case OBSTRUCTION_STOP:
                        ReportMessage(bTooBent ? 43 : 42);
                        m_uiBranchFlags2 &= std::uint8_t(~kuIntact);
                        bStopped = true;
                        break;
                    case OBSTRUCTION_REMOVE:
                        ReportMessage(bTooBent ? 37 : 38);
                        if (pRecordModel != nullptr)
                        {
                            pRecordModel->AddCollisionRecord(SpineWalkWarningRecord(
                                bTooBent ? QStringLiteral(" Destroyed (too bent) ")
                                         : QStringLiteral(" Destroyed (no solution) "),
                                m_vecStartPosition, SVector3(-5.0f, 0.0f, 0.0f)));
                            // The spine already has all N elements, but those after step j are not
                            // filled yet, so the drawing is limited to the points before it.
                            AnnotateSpine(j);
                        }
                        ReleaseObstruction();
                        ResetComputedData();
                        return;
                    default:
                        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - '%s']Invalid collision type [%d].\n",
                                                GetName().toUtf8().constData(), int(nKind));
                        break;
                    }
                    if (bHit)
                    {
                        bHitOnce = true;
                        if (bFirstHitPending)
                        {
                            bFirstHitPending = false;
                            nFirstHit = j;
                        }
                        point.m_ucFlags |= 0x02;
                        m_uiBranchFlags |= kuHitObstacle;
                        if (k < F)
                            abHit[k] = 1;
                    }
                    ++nEvaluations;
                }
                if (bForcesOff)
                    nPruneStep = j + 1 >= N ? -1 : j + 1;

                // A welded branch whose second point is cut off from its weld by geometry is nipped.
                if (k < F && abActive[k] != 0 && j == 1 && (m_uiBranchFlags & kuWelded) != 0 && m_pWeldStart)
                {
                    SVector3 d = *m_pWeldStart - vecPosition;
                    // Normalize returns the former length, so d becomes the unit direction to the
                    // weld and L the distance to it. The probe uses the radius at the next point,
                    // reduced by the tolerance.
                    const float L = d.Normalize();
                    if (pHandler->IsBlockedByGeometry(*m_vecForceParameters[k].m_pForce, vecPosition, d, L,
                                                      settings.m_fPassFactor * r1))
                    {
                        if (pRecordModel != nullptr && m_pGenerator->IsSelected())
                            pRecordModel->AddCollisionRecord(
                                SpineWalkWarningRecord(QStringLiteral(" Nipped "), vecPosition, d * -4.0f));
                        ReportMessage(40);
                        ReleaseObstruction();
                        ResetComputedData();
                        return;
                    }
                }
            }
        }

        vecPosition = vecPosition + matFrame.GetRow(2) * e;
        // Only the first stop counts. Without the check on the fraction, a second stop further
        // along would scale the already shortened lengths again.
        if (bStopped && m_fCutFraction < 0.0f)
        {
            m_fCutFraction = t;
            m_fLength = t * m_fLength;
            m_fReportedLength = t * m_fReportedLength;
        }
    }
    if (settings.m_uCrawlError != 0)
        ReportMessage(39);
    if (nStrongForces > 0 && nEvaluations > 1)
        ReportMessage(47);

    // At most one of the three reasons holds, with ground before keep action before escape, and
    // the label below follows the same order. Keep action 1 removes branches that never hit
    // anything, 2 removes those that did, and 3 removes those that left the mesh. The first two
    // need bKeepRules, so a branch never tested by the combined entry is not judged unless an
    // individual test set it.
    const bool bGroundOut = bGround && !bExtension;
    const bool bKeepOut = bKeepRules && ((nKeepAction == 1 && !bHitOnce) || (nKeepAction == 2 && bHitOnce));
    const bool bEscaped = !bGroundOut && !bKeepOut && bKeepInside && !bAllInside;
    if (bGroundOut || bKeepOut || bEscaped)
    {
        if (pRecordModel != nullptr)
        {
            SVector3 vecEscape(2.0f, 0.0f, 0.0f);
            if (m_vSpine.size() >= 2)
                vecEscape = (m_vSpine[1].m_vecPosition - m_vSpine[0].m_vecPosition).Normalized() * (m_fRadius * 5.0f);
            const QString strLabel = bGroundOut ? QStringLiteral(" Destroyed (hit ground) ")
                                     : bKeepOut ? QStringLiteral(" Destroyed (keep action) ")
                                                : QStringLiteral(" Rejected escapee ");
            pRecordModel->AddCollisionRecord(SpineWalkWarningRecord(
                strLabel, m_vecStartPosition, bEscaped ? vecEscape : SVector3(-5.0f, 0.0f, 0.0f)));
            AnnotateSpine(-1);
        }
        ReleaseObstruction();
        ResetComputedData();
        return;
    }

    m_bBroken = false;
    m_fBreakFraction = -1.0f;
    if (nPruneStep >= 0)
    {
        m_bBroken = true;
        // Turns the point index into a fraction of the spine: step 10 of 21 points gives 10 / 20 =
        // 0.5.
        m_fBreakFraction = float(nPruneStep) / float(m_vSpine.size() - 1);
    }
    else
    {
        std::uint32_t uiBreakCursor = 0;
        SeedRandomIndex(uiBreakCursor, std::uint32_t(GetIntSetting(R_SPINE_BREAK_SEED)));
        const SNodeEdit* pBrokenEdit = m_aParameters[R_SPINE_BREAK_BROKEN].FindEdit(m_vecEdits);
        const float fBrokenEdit = pBrokenEdit != nullptr ? pBrokenEdit->m_value.GetFloat() : 0.0f;
        // An edit overrides chance: 1 forces the break, any other non-zero value prevents it, and
        // 0 or no edit leaves it to the seeded draw.
        const bool bBroken = fBrokenEdit != 0.0f ? fBrokenEdit == 1.0f
                                                 : DrawRandom(uiBreakCursor) < GetFloatSetting(R_SPINE_BREAK_CHANCE);
        if (bBroken)
        {
            float fSpot = GetFloatSetting(R_SPINE_BREAK_SPOT);
            // Moves the break out to at least one attach radius from the start. With an attach
            // radius of 0.5 and a length of 10, a spot of 0.02 is raised to 0.05. If the spot is
            // still 0, the branch stays whole.
            if (m_fAttachRadius > 0.0f)
                fSpot = std::max(fSpot, m_fAttachRadius / m_fLength);
            if (fSpot > 0.0f)
            {
                m_bBroken = true;
                m_fBreakFraction = fSpot;
            }
        }
    }
    // Noise after obstacles would push the spine back into them.
    const float fLateNoise = GetLateNoiseScale();
    if (fLateNoise > 0.0f)
    {
        // Being tested against the combined obstruction is enough to rule late noise out, even
        // without a hit, since moving the points would make the tested clearances void.
        if (bHitOnce || bObstructionEvaluated || (m_uiBranchFlags & kuHitObstacle) != 0)
            ReportMessage(21);
        else
            ApplyLateNoise(fLateNoise);
    }
    StraightenSpine();
    ApplyJinks();
    ReleaseObstruction();
}

// Gives the progress of the season for this branch as a value from 0 to 1, made of the scaled
// model season, the offsets and the strongest season light. A time scale of 2, a season of 0.4 and
// a total offset of -0.3 give 0.5. Without a model the season counts as 0 and only offsets and
// lights remain.
float CBranchNode::ComputeSeasonProgress(bool bKeepOwnOffset, std::uint8_t& uOut) const
{
    uOut = 0;
    // The accumulated offset holds the branch's own descendant offset as well.
    float b = GetFloatSetting(R_SEASON_START_OFFSET) + GetAccumulatedOffset();
    if (!bKeepOwnOffset)
        b -= GetOwnOffset();
    // Season lights bring the season on by how squarely they face the branch's start.
    float fLight = 0.0f;
    const SVector3 vecStart = m_matStartFrame.GetRow(2).Normalized();
    for (const SCurveParameter& entry : m_vecForceParameters)
    {
        if (entry.m_pForce == nullptr || entry.m_pForce->GetForceType() != CForceObject::knTypeSeasonLight ||
            !entry.IsEnabled(*this, false))
            continue;
        SForceQuery query;
        query.m_fStrength = entry.m_fBase;
        query.m_vecPosition = m_vecStartPosition;
        query.m_vecSide = SVector3(0.0f, 0.0f, 1.0f);
        query.m_vecDirection = SVector3(0.0f, 0.0f, 1.0f);
        bool bPostForce = false;
        const SVector3 v = EvaluateForce(*entry.m_pForce, query, bPostForce);
        // A light in line with the branch's start counts with its full length, one at right angles
        // with half, and one directly opposed with nothing. The maximum is taken, so several
        // lights do not add up.
        fLight = std::max(fLight, (v.Normalized().Dot(vecStart) + 1.0f) * 0.5f * v.Length());
    }
    b += fLight;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const float fSeason = pModel != nullptr ? pModel->GetTimelineData().m_fSeason : 0.0f;
    const float d = GetFloatSetting(R_SEASON_TIME_SCALE) * fSeason + b;
    return d <= 0.0f ? 0.0f : std::min(d, 1.0f);
}

float CBranchNode::GetOwnOffset() const
{
    return GetFloatSetting(R_SEASON_DESCENDANT_OFFSET);
}

// Keeps the branch's own descendant offset in the result, unlike the progress the spine walk uses
// for seasonal gravity.
float CBranchNode::GetSeasonProgress() const
{
    std::uint8_t uUnused = 0;
    return ComputeSeasonProgress(true, uUnused);
}

// Draws the spine as one record per pair of neighbouring points, so a count of 4 gives 3 lines,
// and a negative count means the whole spine. It does not ask whether records are shown; callers
// decide that first.
void CBranchNode::AnnotateSpine(int nCount) const
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (pModel == nullptr || m_vSpine.size() < 2)
        return;
    const int nEnd = nCount < 0 ? int(m_vSpine.size()) : std::min(nCount, int(m_vSpine.size()));
    for (int i = 1; i < nEnd; ++i)
    {
        SCollisionRecord record;
        record.m_vecOrigin = m_vSpine[std::size_t(i - 1)].m_vecPosition;
        record.m_vecVector = m_vSpine[std::size_t(i)].m_vecPosition - record.m_vecOrigin;
        record.m_afLineColor = {1.0f, 0.5f, 0.0f, 0.8f};
        record.m_fPointSize = 4.0f;
        pModel->AddCollisionRecord(record);
    }
}

// Bends a single direction away from obstructing geometry without building a spine. Only
// vecDirection is changed, and it stays as it was when no force obstructs or the attach radius is
// 0.
void CBranchNode::DeflectByObstruction(const SVector3& vecPosition, const SVector3& /*vecSide*/,
                                       SVector3& vecDirection)
{
    SSpineObstruction settings;
    bool bFailed = false;
    CForceObject* pForce = PrepareObstruction(settings, 1, bFailed);
    IObstructionHandler* pHandler = GetObstructionHandler();
    // PrepareObstruction builds a scene only when it returns a force, so there is nothing to
    // release on this path.
    if (pForce == nullptr || pHandler == nullptr)
        return;
    // A plain one-shot turn: no follow, noise or bounce, and no bend is too large.
    settings.m_fFollowStrength = 0.0f;
    settings.m_fFollowAngle = 0.0f;
    settings.m_fNoiseAmount = 0.0f;
    settings.m_fBounceChance = 0.0f;
    settings.m_fBounceStrength = 0.0f;
    settings.m_fDeflectionLimit = FLT_MAX;
    // Without the parent's radius at the spot there is no probe length to test with.
    const float r = m_fAttachRadius;
    if (r > 0.0f)
    {
        const float fReach = 1.1864705f * r;
        SObstructionStep step;
        step.m_vecStartDirection = vecDirection;
        // The probe is centred as far ahead as it is wide, so its near side just touches the given
        // position. For r = 0.5 the centre lies about 0.593 ahead, and the step is 1.
        step.m_vecPosition = vecPosition + vecDirection * fReach;
        step.m_vecDirection = vecDirection;
        step.m_fStep = 2.0f * r;
        step.m_fStartRadius = fReach;
        step.m_fEndRadius = fReach;
        bool bHit = false;
        bool bTooBent = false;
        pHandler->ComputeObstruction(*pForce, step, settings, bHit, bTooBent, nullptr);
        // The kind of outcome is not looked at. Whatever direction the handler leaves in the step
        // is taken over, since one turn has nothing to prune, stop or remove.
        vecDirection = step.m_vecDirection;
    }
    pHandler->ReleaseScene(settings);
}
