/*
 * Works out where a branch starts and the spine it follows, along with its radius, length, roll
 * and ring vertex counts. ComputeSpine drives the pass: it clears earlier results, resolves the
 * material, gets the start frame and radius, builds the spine by a hand-drawn or a force-driven
 * route, then applies bends and droop and sets the bounding box. The NS_VALID_POSITION state gates
 * the stages, so a refused node skips the building steps. Much is read from the parent, such as
 * its end sample, ring counts and shape control, so a parent's results must exist before its
 * children use them.
 */
#include "nodes/branch/CBranchNode.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvMappingSettings.h"
#include "nodes/SpineFrameTurns.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kfSpineTwoPi = 6.2831854820251465f;

// The level-0 spine of the part a node continues; null when the parent has none.
const std::vector<SSpinePoint>* SpinePartOf(const CNode* pParent, int nPart, int nLevel)
{
    if (pParent == nullptr)
        return nullptr;
    const std::vector<SSpinePoint>* pSamples = nullptr;
    const SSkinMesh* pSkin = nullptr;
    const SSkinMesh* pWeldSkin = nullptr;
    bool bSkinny = false;
    bool bBreak = false;
    // The locals start as null, so a parent that writes nothing yields null. The samples belong to
    // the parent; callers borrow the pointer and must test it for both null and an empty list.
    pParent->GetSegment(nPart, nLevel, pSamples, pSkin, pWeldSkin, bSkinny, bBreak, true);
    return pSamples;
}

// A start frame that sits on a parent without a surface direction is stood up first.
bool StandsUpOnSpineParent(const CNode* pParent, bool bHandDrawn, int nAnchorIndex)
{
    // ComputeSpine and ComputeSpineLength must get the same answer here: the first rolls the start
    // frame about Z instead of Y, and the second then tilts that frame by 90 degrees about X. If
    // they disagreed, the roll would turn about the wrong axis.
    if (bHandDrawn || pParent == nullptr)
        return false;
    return pParent->IsTargetOrConversionNode() || pParent->IsTreeRoot() || pParent->IsRootLike() ||
           (pParent->IsBranchMeshNode() && nAnchorIndex < 0) || pParent->IsStitch();
}
} // namespace

float CBranchNode::EvaluateSpineCurve(float fX, int nRecord) const
{
    // Without a generator or curve the result is 1, a neutral factor for callers that multiply by
    // it.
    if (m_pGenerator == nullptr || m_pGenerator->GetPropertyCurve(nRecord) == nullptr)
        return 1.0f;
    return EvaluateParameterCurve(std::clamp(fX, 0.0f, 1.0f), nRecord);
}

float CBranchNode::EvaluateRadiusProfile(float fPosition) const
{
    return EvaluateSpineCurve(fPosition, R_SKIN_RADIUS_ABSOLUTE);
}

// ---- The first pass ----

void CBranchNode::ComputeSpine()
{
    // kuGrowthApplied has to go before the radius is computed, because ComputeRadius returns the
    // stored m_fRadius for as long as the flag is set.
    m_uiBranchFlags &= std::uint8_t(~(kuGrowthApplied | kuHitObstacle));
    m_uiBranchFlags2 &= std::uint8_t(~kuCollisionRefreshPending);

    // Cleared up front so that the early returns below need not undo it; the state is granted
    // again once attachment and radius have been accepted.
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    m_bShapeControlActive = false;
    m_uiBranchFlags &= std::uint8_t(~(kuWelded | kuBuiltByForces | kuStartFlipped | kuSubdivisionParticipant |
                                      kuKeptExtension));
    m_uiBranchFlags2 &= std::uint8_t(~(kuDisplacementDeferred | kuWindWeightsComputed));
    m_uiBranchFlags2 |= kuIntact;
    m_bBroken = false;
    m_bTrimmed = false;
    // The geometry pass rebuilds the cage faces; a node that stops before it takes no part in the cage.
    if (m_pSubdivision)
    {
        m_pSubdivision->m_vFaces.clear();
        m_pSubdivision->m_vQuads.clear();
    }

    // A decorator's geometry is built from its parent by the geometry passes.
    if (GetBoolSetting(R_DECORATOR_ENABLED))
        return;

    const bool bExtension = TestState(NS_EXTENSION);
    std::int32_t nMaterial = 0;
    std::int32_t nMesh = 0;
    const CNode* pMaterialParent = GetParentNode();
    // An extension reads its own material record unless its parent shares the branch material with
    // extensions. An extension with no parent also uses the extension record.
    const int nMaterialRecord =
        bExtension && !(pMaterialParent != nullptr && pMaterialParent->ExtensionsUseBranchMaterial())
            ? R_MATERIALS_EXTENSION
            : R_MATERIALS_BRANCH;
    m_aParameters[std::size_t(nMaterialRecord)].ResolveMaterial(this, nMaterialRecord, m_vecEdits, 0, nMaterial, nMesh,
                                                                true, nullptr);
    // A resolved material of -9 ends the pass just like a removed or culled node, before
    // m_iMaterial is assigned.
    if (TestState(NS_REMOVED) || TestState(NS_CULLED) || nMaterial == -9)
    {
        FreeSkinBuffers();
        return;
    }
    m_iMaterial = nMaterial;
    m_fGrowthScale = 1.0f;

    CNode* pParent = GetParentNode();
    // A parent that could not join the cage hosts no children.
    if (pParent != nullptr && pParent->HasFailedAttachment())
        return;
    const std::vector<SSpinePoint>* pParentPart = nullptr;
    bool bWelded = false;
    if (bExtension)
    {
        // An extension needs a parent part that ends with some thickness. Writing the test as
        // !(radius > 0) also turns away a NaN radius. The pointer is used again below to copy the
        // end position and frame.
        pParentPart = SpinePartOf(pParent, m_nSplitSlot, 0);
        if (pParentPart == nullptr || pParentPart->empty() || !(pParentPart->back().m_fRadius > 0.0f))
            return;
    }
    else
    {
        // The allow setting works as a switch at 0.5. Welding is then dropped for a model at
        // resolution 1 or more, and for a spine-only node on a branch mesh parent.
        bWelded = GetBoolSetting(R_SKIN_WELDING_ENABLED) && GetFloatSetting(R_SKIN_WELDING_ALLOW) > 0.5f;
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        if (pModel != nullptr && pModel->GetResolution() >= 1.0f)
            bWelded = false;
        if (bWelded && IsSpineOnly() && pParent != nullptr && pParent->IsBranchMeshNode())
            bWelded = false;
    }
    if (bWelded)
    {
        // The buffer must exist before ComputeStartFrame, which receives its raw pointer. One left
        // from an earlier run is reused.
        m_uiBranchFlags |= kuWelded;
        if (!m_pWeldStart)
            m_pWeldStart = std::make_unique<SVector3>();
    }

    // The knockout test runs only once a start frame has been found. Failing either one discards
    // the computed data and leaves an empty bounding box.
    if (!ComputeStartFrame(m_pWeldStart.get(), nullptr, 0.0f) || !PassesKnockoutForces())
    {
        ResetComputedData();
        SetBoundingBox(SBox());
        return;
    }

    // The setting counts quarter turns, so 0.5 gives 45 degrees.
    const float fStartRoll = GetFloatSetting(R_SPINE_ORIENTATION_START_ROLL) * 90.0f;
    if (StandsUpOnSpineParent(pParent, m_pHandDrawn != nullptr, m_nAnchorIndex))
        m_matStartFrame.RotateZ(fStartRoll);
    else
        m_matStartFrame.RotateY(fStartRoll);

    // Set before any length is worked out, since ComputeLength and the one-tile match both read
    // m_fRadius.
    m_fRadius = ComputeRadius();

    if (bExtension)
    {
        // An extension carries on from the parent's last sample, so these values replace the start
        // frame found above, including the start roll just applied.
        m_vecStartPosition = pParentPart->back().m_vecPosition;
        m_matStartFrame = pParentPart->back().m_mFrame;
    }

    // A node outside the subdivision cage counts as attached; a participant must succeed in
    // AttachToSubdivisionParent.
    const bool bAttached = !IsSubdivisionParticipant() || AttachToSubdivisionParent(pParent, bExtension);

    m_fLength = 0.0f;
    m_fReportedLength = 0.0f;
    m_fSampledLength = 0.0f;

    // The radius clamp may have refused the node.
    if (bAttached && (m_fRadius > 0.0f || !(GetFloatSetting(R_SKIN_RADIUS_CLAMP_MIN) > 0.0f)))
        SetState(NS_VALID_POSITION, true);

    if (TestState(NS_VALID_POSITION))
    {
        if (m_pHandDrawn)
        {
            BuildHandDrawnSpine();
            if ((m_uiBranchFlags & kuWelded) != 0)
                WeldHandDrawnSpine();
        }
        else
        {
            // The masked comparison is true when kuWelded is set and kuSubdivisionParticipant is
            // clear, so a cage participant is not welded by ray casting as well.
            if ((m_uiBranchFlags & (kuWelded | kuSubdivisionParticipant)) == kuWelded)
            {
                // Crowded parents are cast against their accelerated ray caster.
                WeldToParent(pParent != nullptr && pParent->GetChildCount() > 15);
                // A spine-only node survives a failed weld: it gives up the flag and becomes valid
                // again. Other nodes stay invalid and skip the forces.
                if ((m_uiBranchFlags & kuWelded) != 0 && !TestState(NS_VALID_POSITION) && IsSpineOnly())
                {
                    m_uiBranchFlags &= std::uint8_t(~kuWelded);
                    SetState(NS_VALID_POSITION, true);
                }
            }
            if (TestState(NS_VALID_POSITION))
                ApplyForcesAndObstruction();
        }
    }
    // Shape control is computed from the spine as it stands before freehand bends and droop are
    // applied.
    if (TestState(NS_VALID_POSITION))
        ComputeShapeControl();
    else if ((m_uiBranchFlags & kuSubdivisionParticipant) != 0 && m_pSubdivision && pParent != nullptr)
    {
        // A participant that ended up invalid hands its covered faces back to the parent. Clearing
        // the list afterwards keeps the same faces from being returned twice.
        pParent->ReleaseSubdivisionChild(m_pSubdivision->m_vCoveredParentFaces);
        m_pSubdivision->m_vCoveredParentFaces.clear();
    }
    if (TestState(NS_VALID_POSITION) && m_pFreehand && !m_pFreehand->m_aBends.empty())
        ApplyFreehandBends();
    SimulateDroop();

    // Measured after bends and droop so that it follows the final samples. It encloses the centre
    // points without adding the radius.
    SBox box;
    for (const SSpinePoint& point : m_vSpine)
        box.AddPoint(point.m_vecPosition);
    SetBoundingBox(box);
}

// ---- Length, radius, start angle and segment counts ----

float CBranchNode::ComputeLength() const
{
    const float fOfParent = std::fabs(GetFloatSetting(R_SPINE_LENGTH_OF_PARENT));
    float fParentPart = 0.0f;
    if (const CNode* pParent = GetParentNode())
    {
        // Dividing by the parent's size scalar matters because ComputeSpineLength multiplies the
        // whole sum by this node's own scalar. With a parent length of 10, a parent scalar of 2
        // and a share of 0.5, this part is 2.5; a child scalar of 2 makes it 5. A zero parent
        // scalar leaves the part at 0 instead of dividing by it.
        const float fParentScalar = pParent->GetSizeScalar();
        if (fParentScalar != 0.0f)
            fParentPart = std::max(pParent->GetLength() * fOfParent, 0.0f) / fParentScalar;
    }
    const float fRadiusPart = GetFloatSetting(R_SPINE_LENGTH_OF_RADIUS) * m_fRadius;
    const float fAbsolutePart = std::fabs(GetFloatSetting(R_SPINE_LENGTH_ABSOLUTE));
    return fParentPart + fRadiusPart + fAbsolutePart;
}

// Not a pure query: a radius refused by the minimum clamp also clears NS_VALID_POSITION. Once
// growth has been applied the stored radius is returned unchanged.
float CBranchNode::ComputeRadius()
{
    if ((m_uiBranchFlags & kuGrowthApplied) != 0)
        return m_fRadius;
    const CNode* pParent = GetParentNode();
    if (TestState(NS_EXTENSION))
    {
        const std::vector<SSpinePoint>* pPart = SpinePartOf(pParent, m_nSplitSlot, 0);
        return pPart != nullptr && !pPart->empty() ? pPart->back().m_fRadius : 0.0f;
    }

    const float fParentRadius = m_fAttachRadius;
    const float fOfParent = std::max(GetFloatSetting(R_SKIN_RADIUS_OF_PARENT), 0.0f);
    float fBase = fParentRadius;
    if (fParentRadius == -1.0f)
    {
        // A parent without a radius at the spot lends its size: the tree its radius, others their length.
        fBase = 0.0f;
        if (pParent != nullptr)
            fBase = pParent->GetRadiusForChildren();
    }
    // The relative part is capped at the parent's radius before the absolute part is added. With a
    // parent radius of 4, a scalar sum of 3 and a share of 0.5, the product 6 becomes 4; an
    // absolute part of 0.1 then gives 4.1, unless clamping to the parent brings it back to 4.
    float r = (m_fLocalSizeScalar + GetCommonEditValue(CE_SIZE_SCALAR)) * fBase * fOfParent;
    if (fParentRadius >= 0.0f)
        r = std::min(fParentRadius, r);
    r += GetSizeScalar() * std::max(GetFloatSetting(R_SKIN_RADIUS_ABSOLUTE), 0.0f);
    if (GetBoolSetting(R_SKIN_RADIUS_CLAMP_TO_PARENT) && fParentRadius >= 0.0f)
        r = std::min(fParentRadius, r);
    const float fMin = GetFloatSetting(R_SKIN_RADIUS_CLAMP_MIN);
    // A thin branch is raised to the minimum if the parent is thicker than that minimum, and
    // refused otherwise. With a minimum of 0.05 and r at 0.02, a parent of 0.1 gives 0.05, while a
    // parent of 0.04 gives 0. ComputeSpine reads a zero radius together with a positive minimum as
    // a refusal, whereas zero without a minimum is accepted.
    if (fMin > 0.0f && r < fMin)
    {
        if (fParentRadius > fMin)
            r = fMin;
        else
        {
            SetState(NS_VALID_POSITION, false);
            r = 0.0f;
        }
    }
    // Applied after the minimum, so the maximum wins if the two conflict. Zero or less turns it
    // off.
    const float fMax = GetFloatSetting(R_SKIN_RADIUS_CLAMP_MAX);
    if (fMax > 0.0f)
        r = std::min(fMax, r);
    return r;
}

float CBranchNode::GetStartAngle() const
{
    if (TestState(NS_EXTENSION))
        return 0.0f;
    // The result is in degrees: a setting of 0.5 means 90.
    const float fAngle = GetFloatSetting(R_SPINE_ORIENTATION_START_ANGLE) * 180.0f;
    if (!m_pHandDrawnSpine || !m_pHandDrawn)
        return fAngle;
    const std::vector<SVector3>& aPoints = m_pHandDrawn->m_vTransformedControlPoints;
    if (aPoints.size() < 4)
        return 90.0f;
    SVector3 d = aPoints[0] + aPoints[1] * 2.0f + aPoints[2] * 2.0f + aPoints[3];
    d.Normalize();
    d = m_pHandDrawn->m_matStart.Transform(d);
    return SpineAngleBetween(d, m_matStartFrame.GetRow(2));
}

// Returns the length and writes the starting frame to matFrame, whose row 2 is the growth
// direction, and the total roll in degrees to fRoll. A result of -1 means that a shaping ancestor
// left no room for the branch.
float CBranchNode::ComputeSpineLength(SMatrix3x3& matFrame, float& fRoll)
{
    fRoll = 0.0f;
    const bool bExtension = TestState(NS_EXTENSION);
    const CNode* pParent = GetParentNode();
    if (GetBoolSetting(R_SPINE_LENGTH_STOP_SHAPE_CONTROL))
        m_bInsideShapeControl = false;

    // Limits of zero or less are off, and the maximum is applied last, so it wins over a larger
    // minimum.
    float fLength = GetSizeScalar() * ComputeLength();
    const float fMinLength = GetFloatSetting(R_SPINE_LENGTH_CLAMP_MIN);
    if (fMinLength > 0.0f)
        fLength = std::max(fMinLength, fLength);
    const float fMaxLength = GetFloatSetting(R_SPINE_LENGTH_CLAMP_MAX);
    if (fMaxLength > 0.0f)
        fLength = std::min(fMaxLength, fLength);
    if (GetBoolSetting(R_SPINE_LENGTH_MATCH_ONE_V_TILE))
    {
        SUvMappingSettings settings;
        GetUvMappingSettings(settings);
        const CAssets* pAssets =
            m_pGenerator != nullptr && m_pGenerator->GetModel() != nullptr ? m_pGenerator->GetModel()->GetAssets()
                                                                           : nullptr;
        float fAspect = (pAssets != nullptr ? pAssets->GetMaterialAspectRatio(m_iMaterial, -10) : 1.0f) *
                        settings.m_fUTileCount;
        if (fAspect == 0.0f)
            fAspect = 1.0f;
        // The length becomes the circumference divided by the aspect, replacing the clamped value
        // above. A radius of 0.5, a material ratio of 1 and a U tile count of 2 give 3.14 / 2 =
        // 1.57. After a stitch parent, an extension gets what remains once the parent's length is
        // taken off, down to 0.
        fLength = kfSpineTwoPi * m_fRadius / fAspect;
        if (bExtension && pParent != nullptr && pParent->IsStitch())
            fLength = std::max(0.0f, fLength - pParent->GetLength());
    }

    matFrame = m_matStartFrame;
    if (StandsUpOnSpineParent(pParent, m_pHandDrawn != nullptr, m_nAnchorIndex))
        matFrame.RotateX(90.0f);

    // Y' = cos t Y - sin t Z, Z' = sin t Y + cos t Z.
    const float fStartAngle = GetStartAngle() / 57.2957795f;
    {
        // Both rows are copied first because each new row needs both old ones. At 90 degrees the
        // new Z is the old Y, so the branch leaves along the start frame's Y axis.
        const SVector3 y = matFrame.GetRow(1);
        const SVector3 z = matFrame.GetRow(2);
        matFrame.SetRow(1, y * std::cos(fStartAngle) - z * std::sin(fStartAngle));
        matFrame.SetRow(2, y * std::sin(fStartAngle) + z * std::cos(fStartAngle));
    }

    m_uiBranchFlags &= std::uint8_t(~kuStartFlipped);
    if (!bExtension && GetBoolSetting(R_SPINE_ORIENTATION_UNIFY))
    {
        // q is a direction in the start frame's XY plane, equal to its Y axis when the angle is 0.
        // A growth direction pointing away from q triggers a half turn about Z, and the flag
        // reverses the roll setting further down.
        const float a = (m_fAngleStartPercent + GetCommonEditValue(CE_ROTATION)) * 360.0f / 57.2957795f;
        const SVector3 q = m_matStartFrame.GetRow(1) * std::cos(a) + m_matStartFrame.GetRow(0) * std::sin(a);
        if (q.Dot(matFrame.GetRow(2)) < 0.0f)
        {
            m_uiBranchFlags |= kuStartFlipped;
            matFrame.RotateZ(180.0f);
        }
    }
    if (pParent == nullptr || !pParent->IsStitch())
    {
        matFrame.SetRow(0, -matFrame.GetRow(0));
        matFrame.SetRow(1, -matFrame.GetRow(1));
    }
    const float fSign = (m_uiBranchFlags & kuStartFlipped) != 0 ? -1.0f : 1.0f;

    const float fAlignment = bExtension ? 0.0f : GetFloatSetting(R_SPINE_ORIENTATION_ALIGNMENT);
    const SVector3 vecUp(0.0f, 0.0f, 1.0f);
    // Rotates X and Y about row 2 and leaves the growth direction alone. At 90 degrees X becomes
    // the old Y and Y becomes the negated old X.
    auto Roll = [](SMatrix3x3& m, float fDegrees) {
        const float w = fDegrees / 57.2957795f;
        const SVector3 x = m.GetRow(0);
        const SVector3 y = m.GetRow(1);
        m.SetRow(0, x * std::cos(w) + y * std::sin(w));
        m.SetRow(1, y * std::cos(w) - x * std::sin(w));
    };
    if (fAlignment != 0.0f && SpineAngleBetween(matFrame.GetRow(0), vecUp) > 0.001f)
    {
        // p is world up with its part along the spine removed, the closest to up that X can get by
        // rolling. With X 60 degrees from p and an alignment of 0.5, the roll is 30 degrees.
        const SVector3 f = matFrame.GetRow(2);
        const SVector3 p = f.Cross(vecUp).Cross(f).Normalized();
        const float fPhi = SpineAngleBetween(matFrame.GetRow(0), p) * fAlignment * fSign;
        SMatrix3x3 matFirst = matFrame;
        SMatrix3x3 matSecond = matFrame;
        // The measured angle carries no sign, so both directions are tried and the one that leaves
        // X nearer to up is kept.
        Roll(matFirst, fPhi);
        Roll(matSecond, -fPhi);
        if (SpineAngleBetween(matFirst.GetRow(0), vecUp) <= SpineAngleBetween(matSecond.GetRow(0), vecUp))
        {
            matFrame = matFirst;
            fRoll += fPhi;
        }
        else
        {
            matFrame = matSecond;
            fRoll -= fPhi;
        }
    }

    float fRollSetting = GetFloatSetting(R_SPINE_ORIENTATION_ROLL);
    bool bRollStep = true;
    if (bExtension && (pParent == nullptr || !pParent->IsStitch()))
    {
        // An extension of a parent that is not a stitch takes over the parent's end frame, and its
        // roll setting is replaced by the angle to the first vertex of the parent's last ring, so
        // the rings line up. This needs the parent's level-0 skin; without it the frame built
        // above stands and no roll is applied.
        const std::vector<SSpinePoint>* pPart = SpinePartOf(pParent, m_nSplitSlot, 0);
        const SSkinMesh* pSkin = pParent != nullptr ? const_cast<CNode*>(pParent)->GetGeometryPartBuffer(0, 0)
                                                    : nullptr;
        if (pPart == nullptr || pPart->empty() || pSkin == nullptr || pSkin->m_pVertices == nullptr)
            bRollStep = false;
        else
        {
            const SSpinePoint& last = pPart->back();
            matFrame = last.m_mFrame;
            float g = 0.0f;
            if (last.m_nFirstVertex >= 0 && std::uint32_t(last.m_nFirstVertex) < pSkin->m_uiNumVertices)
            {
                const SMeshVertex& vertex = pSkin->m_pVertices[last.m_nFirstVertex];
                const SVector3 v = (vertex.m_vecPosition - last.m_vecPosition).Normalized();
                const SVector3 x = matFrame.GetRow(0).Normalized();
                g = SpineAngleBetween(x, v);
                if (x.Cross(v).Normalized().Dot(matFrame.GetRow(2)) > 0.0f)
                    g = -g;
            }
            // The two sign changes cancel out. For a vertex 30 degrees from X towards Y, g becomes
            // -30, the setting becomes 30 / 180, and the step below rolls X by 30 degrees onto the
            // vertex.
            fRollSetting = -(g / 180.0f);
        }
    }
    if (bRollStep && fRollSetting != 0.0f)
    {
        // Here the setting counts half turns, so 0.5 gives 90 degrees. It is added to the
        // alignment roll already in fRoll.
        const float w = fRollSetting * 180.0f * fSign;
        fRoll += w;
        Roll(matFrame, w);
    }

    float fResult = fLength;
    if (m_bInsideShapeControl && pParent != nullptr)
    {
        fResult = -1.0f;
        const SVector3 vecDirection = matFrame.GetRow(2);
        const CNode* pChild = this;
        int nGenerations = 0;
        // Climbs to the nearest ancestor with active shape control. pChild trails one step behind,
        // so it is the node directly below that ancestor; if the grandparent does the shaping,
        // pChild is the parent and nGenerations is 1.
        for (const CNode* pAncestor = pParent; pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
        {
            const auto* pBranch = dynamic_cast<const CBranchNode*>(pAncestor);
            if (pBranch != nullptr && pBranch->m_bShapeControlActive)
            {
                const float fDistance =
                    pBranch->DistanceToShapeEnvelope(m_vecStartPosition, pChild->GetStartPosition(), vecDirection,
                                                     GetFloatSetting(R_SPINE_LENGTH_SHAPE_SCALE), nGenerations);
                // An extension is kept even where the envelope leaves no room: it gets a stub of
                // twice its radius, 0.2 for a radius of 0.1, and is flagged as kept.
                if (bExtension && !(fDistance > 0.0f))
                {
                    m_uiBranchFlags |= kuKeptExtension;
                    fResult = 2.0f * m_fRadius;
                }
                else
                    fResult = fDistance > 0.0f ? fDistance : -1.0f;
                break;
            }
            pChild = pAncestor;
            ++nGenerations;
        }
        // Without any shaping ancestor the branch keeps its own length.
        if (fResult == -1.0f)
        {
            // The -1 may also mean that an envelope refused the branch, so a second walk tells the
            // cases apart. After a refusal the -1 is returned.
            bool bAnyActive = false;
            for (const CNode* pAncestor = pParent; pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
            {
                const auto* pBranch = dynamic_cast<const CBranchNode*>(pAncestor);
                bAnyActive = bAnyActive || (pBranch != nullptr && pBranch->m_bShapeControlActive);
            }
            if (!bAnyActive)
                fResult = fLength;
        }
    }
    // The -1 marker does not reach this scale, since an extension has received a distance, a stub
    // or its own length by now.
    if (bExtension)
        fResult *= GetFloatSetting(R_EXTENSIONS_SPINE_LENGTH_SCALE);
    return fResult;
}

int CBranchNode::ComputeRadialSegments(float fX, int nLevel) const
{
    const float s = GetSizeScalar();
    // Dividing by the size scalar keeps the count steady when radius and size grow together, and
    // the square root makes thick branches gain segments more slowly. A zero scalar drops the
    // relative part.
    const float c = s != 0.0f ? std::sqrt(m_fRadius / s) : 0.0f;
    float d = 0.0f;
    if (GetIntSetting(R_SEGMENTS_RADIAL_RELATIVE_BASIS) == 0)
        d = GetFloatSetting(R_SEGMENTS_RADIAL_RELATIVE) * c * kfSpineTwoPi;
    else
    {
        // The parent's ring size scaled by this radius over the parent's.
        float fParentRing = 0.0f;
        // Reads the first ring of the parent's level-0 spine, which must be built by then. A
        // parent ring of 16 at radius 2 gives 8 for a radius of 1; the 0.5 added below makes the
        // truncation round to nearest. With no usable parent ring the relative part truncates to
        // 0.
        if (const auto* pParent = dynamic_cast<const CBranchNode*>(GetParentNode()))
        {
            const std::vector<SSpinePoint>& aSpine = pParent->m_sLod0.m_vSpinePoints;
            if (!aSpine.empty() && pParent->m_fRadius > 0.0f)
                fParentRing = float(aSpine.front().m_nVertexCount) * m_fRadius / pParent->m_fRadius;
        }
        d = GetFloatSetting(R_SEGMENTS_RADIAL_RELATIVE) * fParentRing + 0.5f;
    }
    // With a scalar of 1, an absolute count of 3 and d at 12.57, this gives 3 + 12 + 1 = 16. The
    // curves may shrink the count, but never below 4.
    int n = int(GetFloatSetting(R_SEGMENTS_SCALAR) *
                float(GetIntSetting(R_SEGMENTS_RADIAL_ABSOLUTE) + int(std::trunc(d)) + 1));
    n = std::max(4, int(EvaluateSpineCurve(fX, R_DYNAMIC_LOD_RADIAL_SEGMENTS) * float(n)));
    // An extension takes the vertex count of the parent's end ring at the same level, so the two
    // rings can match. It returns before the resolution curve, which would change that count.
    if (TestState(NS_EXTENSION))
    {
        const std::vector<SSpinePoint>* pPart = SpinePartOf(GetParentNode(), m_nSplitSlot, nLevel);
        if (pPart != nullptr && !pPart->empty())
            n = pPart->back().m_nVertexCount;
        return std::max(4, n);
    }
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    return std::max(4, int(EvaluateSpineCurve(fResolution, R_SEGMENTS_RESOLUTION_RADIAL) * float(n)));
}

// ---- Shape control ----

void CBranchNode::ComputeShapeControl()
{
    m_bShapeControlActive = false;
    const std::int32_t nStyle = GetIntSetting(R_SHAPE_CONTROL_STYLE);
    // Style 2 switches shape control on without setting a position, direction or size here.
    if (nStyle == 2)
    {
        m_bShapeControlActive = true;
        return;
    }
    // Any other style, or an empty spine, leaves the node inactive, and descendants looking for a
    // shaping ancestor pass over it. The check also keeps n - 1 below from wrapping around.
    if (nStyle != 1 || m_vSpine.empty())
        return;
    m_bShapeControlActive = true;
    const float p = GetFloatSetting(R_SHAPE_CONTROL_POSITION);
    const float L = m_fLength;
    const std::size_t n = m_vSpine.size();
    if (p < 0.0f)
    {
        // A negative position lies behind the start, on the line of the first sample's growth
        // direction: -0.5 with a length of 10 is 5 units back.
        const SVector3 z = m_vSpine.front().m_mFrame.GetRow(2);
        m_vecShapeControlPos = m_vSpine.front().m_vecPosition - z * (-p * L);
        m_vecShapeControlDir = z * (-p * L);
    }
    else if (p > 1.0f)
    {
        // Past the end, the last sample's direction is extended: a position of 1.5 with a length
        // of 10 is 5 units beyond the tip.
        const SVector3 z = m_vSpine.back().m_mFrame.GetRow(2);
        m_vecShapeControlPos = m_vSpine.back().m_vecPosition + z * ((p - 1.0f) * L);
        m_vecShapeControlDir = z * ((p - 1.0f) * L);
    }
    else
    {
        // Interpolates by sample index, not by distance along the spine. Five samples and a
        // position of 0.6 give f = 2.4, which is 40 percent of the way from sample 2 to sample 3.
        // At exactly 1, i is already the last sample, so j is held there.
        const float f = float(n - 1) * p;
        const std::size_t i = std::size_t(f);
        const std::size_t j = std::min(n - 1, i + 1);
        const float w = f - float(i);
        m_vecShapeControlPos = m_vSpine[i].m_vecPosition + (m_vSpine[j].m_vecPosition - m_vSpine[i].m_vecPosition) * w;
        const SVector3 zi = m_vSpine[i].m_mFrame.GetRow(2);
        m_vecShapeControlDir = (zi + (m_vSpine[j].m_mFrame.GetRow(2) - zi) * w).Normalized();
    }
    // Relies on m_fLength being final for this pass: an absolute size of 1 plus 0.5 of a length of
    // 10 gives 6.
    m_fShapeControlSize = GetFloatSetting(R_SHAPE_CONTROL_SIZE_ABSOLUTE) + GetFloatSetting(R_SHAPE_CONTROL_SIZE_OF_SIZE) * L;
}
