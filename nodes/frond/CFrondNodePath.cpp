/*
 * Works out where a frond runs and how its surface bends, before geometry is made from it.
 * BuildFrondPath resolves material and mesh, cuts the parent's spine between two boundaries into
 * m_aPath, and calls BuildRib for both sides of the path points, with further ribs for the vertex
 * weight masks. BuildRib walks outward in equal steps, turning a frame by curl, gravity and scene
 * forces, and reads profiles that BuildFrondPath has stored in the node beforehand. A rib that
 * fails makes the whole build fail and clears NS_VALID_POSITION.
 */
#include "nodes/frond/CFrondNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/RandomTable.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/SCurveParameter.h"
#include "nodes/SpineWalkSteps.h"
#include "scene/forces/CForceObject.h"
#include "scene/forces/ForceDeflection.h"

#include <algorithm>
#include <cmath>

namespace
{
// Catalogue messages of the path build.
constexpr int knMessageNotOnBranch = 57;
constexpr int knMessageMeshZeroWidth = 60;
constexpr int knMessageMeshNoPositiveY = 61;
constexpr int knMessageParentInvalid = 58;
constexpr int knMessageParentTooShort = 59;
constexpr int knMessageNoSeasonMaterial = 68;
constexpr int knMessageGeometryForceNotReady = 102;
constexpr float kfFrondGrowthSlopeStep = 0.001f;

// Turns the frame so that its Z axis lands on the target, keeping it orthonormal.
void FrondTurnZOnto(const SVector3& vecTarget, SMatrix3x3& matFrame)
{
    const SVector3 vecZ = matFrame.GetRow(2);
    const SMatrix3x3 matBefore = matFrame;
    RotateFrameBetweenVectors(vecTarget, vecZ, matFrame);
    // A frame that did not turn is left exactly as it was; orthonormalising it would bring in
    // rounding.
    if (!(matFrame == matBefore))
        matFrame.Orthonormalize();
}
// Normalises by one division: the rib walk's hot path.
float FrondNormalize(SVector3& v)
{
    const float fLength = v.Length();
    if (fLength != 0.0f)
        v = v * (1.0f / fLength);
    return fLength;
}

// A rib's working frame as three rows, turned in place: the rib walk turns it at every point.
struct SFrondRibFrame
{
    SVector3 m_vecX;
    SVector3 m_vecY;
    SVector3 m_vecZ;

    explicit SFrondRibFrame(const SMatrix3x3& m) : m_vecX(m(0, 0), m(0, 1), m(0, 2)), m_vecY(m(1, 0), m(1, 1), m(1, 2)),
                                                   m_vecZ(m(2, 0), m(2, 1), m(2, 2))
    {
    }
    void Store(SMatrix3x3& m) const
    {
        const SVector3* aRows[3] = {&m_vecX, &m_vecY, &m_vecZ};
        for (int r = 0; r < 3; ++r)
        {
            m(r, 0) = aRows[r]->x;
            m(r, 1) = aRows[r]->y;
            m(r, 2) = aRows[r]->z;
        }
    }
    // As SMatrix3x3::RotateY.
    void RotateY(float fDegrees)
    {
        const float fRadians = fDegrees * 0.017453292519943295f;
        const float c = std::cos(fRadians);
        const float s = std::sin(fRadians);
        // The old X is needed twice, and the next line overwrites it. At 90 degrees X becomes -Z
        // and Z becomes the old X.
        const SVector3 vecX = m_vecX;
        m_vecX = vecX * c - m_vecZ * s;
        m_vecZ = vecX * s + m_vecZ * c;
    }
    // The shortest turn that lands Z on the target, as FrondTurnZOnto, without angle functions:
    // the turn's cosine and sine are the dot and cross products themselves.
    void TurnZOnto(const SVector3& vecTarget)
    {
        // Dividing by both lengths makes c and s right for a target of any length; a zero vector
        // on either side has no direction and leaves the frame alone.
        const float fLengths = std::sqrt(vecTarget.LengthSquared() * m_vecZ.LengthSquared());
        if (fLengths == 0.0f)
            return;
        const float c = vecTarget.Dot(m_vecZ) / fLengths;
        if (c >= 1.0f)
            return;
        SVector3 vecAxis = m_vecZ.Cross(vecTarget);
        // FrondNormalize returns the cross product's length, which is the sine times both lengths,
        // and leaves the axis at unit length. The small-sine skip below also asks for c > 0, since
        // a sine near zero with a negative cosine is nearly half a turn.
        const float s = FrondNormalize(vecAxis) / fLengths;
        // Turns below a ten-thousandth of a degree are left out, as the frame turns do.
        if (c > 0.0f && s <= 1.7453292e-6f)
            return;
        float fCos = c;
        float fSin = s;
        if (s == 0.0f)
        {
            // Opposite directions: half a turn about any axis at right angles.
            const SVector3 vecZ = m_vecZ;
            const float ax = std::fabs(vecZ.x);
            const float ay = std::fabs(vecZ.y);
            const float az = std::fabs(vecZ.z);
            // Crossing with the world axis that Z leans on least keeps the result away from zero.
            // For Z (0, 0, -1) the x component passes the test first, so the axis becomes (0, -1,
            // 0).
            vecAxis = ax <= ay && ax <= az ? vecZ.Cross(SVector3(1.0f, 0.0f, 0.0f))
                      : ay <= az           ? vecZ.Cross(SVector3(0.0f, 1.0f, 0.0f))
                                           : vecZ.Cross(SVector3(0.0f, 0.0f, 1.0f));
            vecAxis.Normalize();
            fCos = -1.0f;
            fSin = 0.0f;
        }
        const auto turn = [&](const SVector3& v) {
            return v * fCos + vecAxis.Cross(v) * fSin + vecAxis * (vecAxis.Dot(v) * (1.0f - fCos));
        };
        m_vecX = turn(m_vecX);
        m_vecY = turn(m_vecY);
        m_vecZ = turn(m_vecZ);
        // As SMatrix3x3::Orthonormalize: rounding must not pile up along the rib.
        FrondNormalize(m_vecX);
        // X keeps its direction, Y loses its part along X, and Z its parts along both. The order
        // matters: a subtraction is right only when the rows it uses already have unit length.
        m_vecY -= m_vecX * m_vecY.Dot(m_vecX);
        FrondNormalize(m_vecY);
        m_vecZ -= m_vecX * m_vecZ.Dot(m_vecX);
        m_vecZ -= m_vecY * m_vecZ.Dot(m_vecY);
        FrondNormalize(m_vecZ);
    }
};
} // namespace

void CFrondNode::ClearFrondGeometry()
{
    // The back skin too: a frond with a back material would otherwise still draw its back.
    m_lod0.m_main.ResetCounts();
    m_lod0.m_back.ResetCounts();
    m_aLods.clear();
}

// Moves the rib buffers to a spare list, from which BuildFrondPath's append takes them again to
// save allocations. BuildRib's assign later overwrites the points they still hold. The mask ribs
// are not kept and go with the entries.
void CFrondNode::ClearPath()
{
    for (SFrondPathPoint& entry : m_aPath)
    {
        m_aSpareRibs.push_back(std::move(entry.m_aSide0));
        m_aSpareRibs.push_back(std::move(entry.m_aSide1));
    }
    m_aPath.clear();
}

// Turns a path point's frame toward the summed pull of the enabled forces, before ribs are built
// on it. With none enabled the frame stays untouched.
void CFrondNode::AlignPathPointToForces(SSpinePoint& point)
{
    const float fAmount = ParamFloat(R_FORCES_ALIGN_AMOUNT);
    const SVector3 vecX = point.m_mFrame.GetRow(0);
    const SVector3 vecZ = point.m_mFrame.GetRow(2);
    SVector3 vecSum;
    bool bAny = false;
    for (const SCurveParameter& entry : m_vecForceParameters)
    {
        if (entry.m_pForce == nullptr || !entry.IsEnabled(*this, false))
            continue;
        SForceQuery query;
        query.m_bAlign = true;
        query.m_fStrength = entry.m_fBase;
        query.m_vecPosition = point.m_vecPosition;
        query.m_matFrame = point.m_mFrame;
        query.m_vecSide = vecZ;
        query.m_vecDirection = vecZ;
        bool bPostForce = false;
        vecSum += EvaluateForce(*entry.m_pForce, query, bPostForce);
        bAny = true;
    }
    if (!bAny)
        return;
    const float fLength = vecSum.Normalize();
    // The summed length times the amount is the blend from X to the force: length 0.5 at amount 1
    // goes halfway, and 4 at 0.5 is cut from 2 to 1, the full way.
    const float fT = std::clamp(fLength * fAmount, 0.0f, 1.0f);
    SVector3 vecTarget = vecX + (vecSum - vecX) * fT;
    vecTarget.Normalize();
    RotateFrameTowards(vecTarget, vecX, vecZ, point.m_mFrame);
}

void CFrondNode::ResolveFrondMaterial(std::int32_t& nSelector)
{
    m_aParameters[R_MATERIAL_FROND].ResolveMaterial(this, R_MATERIAL_FROND, m_vecEdits, m_nAltOffset, m_nMaterial,
                                                    nSelector, false, nullptr);
}

// Fills m_aPath and the ribs from the parent's spine. The old path is dropped only once a spine
// and valid boundaries are found. A false return does not mean an empty path, as a rib can fail
// halfway through the loop, so callers have to go by the result. On success the valid-position
// flag is left as it was.
bool CFrondNode::BuildFrondPath(CNode* pParent, int nLevel)
{
    const auto fail = [this]() {
        SetState(NS_VALID_POSITION, false);
        return false;
    };
    if (pParent == nullptr)
        return fail();

    std::int32_t nSelector = 0;
    ResolveFrondMaterial(nSelector);
    if (m_nMaterial == -9)
    {
        ReportMessage(knMessageNoSeasonMaterial);
        return fail();
    }
    const CTreeModel* pModel = FrondModel();
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    // The cursor is seeded from the node's own keys, so the same keys give the same draw in
    // repeated builds. A draw of 0.25 is passed on as 250.
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, GetHierarchyKey() + GetSeedId());
    const float fPick = DrawRandom(uiCursor);
    m_nMesh = pAssets != nullptr ? pAssets->ResolveCutoutMesh(m_nMaterial, nSelector, unsigned(fPick * 1000.0f)) : 0;
    if (m_nMesh < 1)
        m_nMesh = 0;

    // The parent's spine, from the coarsest level that has one.
    const std::vector<SSpinePoint>* pSpine = nullptr;
    const SSkinMesh* pSkin = nullptr;
    const SSkinMesh* pWeldSkin = nullptr;
    bool bSkinny = false;
    bool bBreak = false;
    pParent->GetSegment(m_nSplitSlot, nLevel, pSpine, pSkin, pWeldSkin, bSkinny, bBreak, true);
    // nLevel is a copy, so stepping it down does not change the caller's level. The loop ends at
    // level 0 with or without a spine, and the checks below tell the cases apart.
    while ((pSpine == nullptr || pSpine->empty()) && nLevel > 0)
    {
        --nLevel;
        pParent->GetSegment(m_nSplitSlot, nLevel, pSpine, pSkin, pWeldSkin, bSkinny, bBreak, true);
    }
    if (pSpine == nullptr)
    {
        ReportMessage(knMessageNotOnBranch);
        return fail();
    }
    const std::vector<SSpinePoint>& aSpine = *pSpine;
    if (aSpine.empty())
    {
        ReportMessage(knMessageParentInvalid);
        return fail();
    }
    if (aSpine.size() == 1)
    {
        ReportMessage(knMessageParentTooShort);
        return fail();
    }

    const float fStart = std::max(ParamFloat(R_SHAPE_BOUNDARY_START), 0.0f);
    const float fEnd = std::min(ParamFloat(R_SHAPE_BOUNDARY_END), 1.0f);
    if (fStart >= fEnd)
        return fail();

    // The stretch between the boundaries, cut at both ends.
    const int nMode = SVertexAttributes::CurrentMode();
    const int nCount = int(aSpine.size());
    ClearPath();
    m_aPath.reserve(std::size_t(nCount) + 1);
    const auto append = [this](const SSpinePoint& point, bool bAlign) {
        SFrondPathPoint& added = m_aPath.emplace_back();
        added.m_point = point;
        for (std::vector<SSpinePoint>* pRib : {&added.m_aSide0, &added.m_aSide1})
        {
            if (m_aSpareRibs.empty())
                break;
            *pRib = std::move(m_aSpareRibs.back());
            m_aSpareRibs.pop_back();
        }
        if (bAlign)
            AlignPathPointToForces(added.m_point);
    };
    // If no segment holds fStart, the last point alone is appended and the two-point check below
    // refuses the path.
    int nFirst = nCount - 1;
    for (int i = 0; i + 1 < nCount; ++i)
    {
        const float fA = aSpine[std::size_t(i)].m_fPositionFraction;
        const float fB = aSpine[std::size_t(i + 1)].m_fPositionFraction;
        if (fA <= fStart && fStart <= fB)
        {
            nFirst = i;
            if (fA < fB)
            {
                const float fU = (fStart - fA) / (fB - fA);
                append(SSpinePoint::Lerp(aSpine[std::size_t(i)], aSpine[std::size_t(i + 1)], fU, nMode), true);
                // A boundary right on a point matches the segment before it with fU 1, and the cut
                // then equals point i + 1; going on from i + 2 keeps it from appearing twice. With
                // keys 0 and 0.25, a start of 0.1 gives fU 0.4 and goes on from i + 1.
                nFirst = fU == 1.0f ? i + 2 : i + 1;
            }
            break;
        }
    }
    for (int i = nFirst; i < nCount; ++i)
    {
        const SSpinePoint& point = aSpine[std::size_t(i)];
        if (i == nCount - 1 || fEnd == 1.0f)
        {
            append(point, true);
            continue;
        }
        const float fA = point.m_fPositionFraction;
        const float fB = aSpine[std::size_t(i + 1)].m_fPositionFraction;
        if (fA <= fEnd && fEnd <= fB)
        {
            // fA < fB here: equal keys would have matched at the start of this segment already.
            const float fU = fB > fA ? (fEnd - fA) / (fB - fA) : 0.0f;
            // With keys 0.5 and 0.75 and an end of 0.6, fU is 0.4: the point at 0.5 goes in, then
            // the cut. At fU 0 the cut is the point itself, so it goes in once.
            if (fU > 0.0f)
                append(point, false);
            append(SSpinePoint::Lerp(point, aSpine[std::size_t(i + 1)], fU, nMode), true);
            break;
        }
        append(point, true);
    }
    const int nPath = int(m_aPath.size());
    // Later steps divide by nPath - 1, so a single point has to stop here. The geometry is cleared
    // too, or the skins would keep the former shape.
    if (nPath < 2)
    {
        ClearPath();
        ClearFrondGeometry();
        return fail();
    }

    const float fFirstDistance = m_aPath.front().m_point.m_fLength;
    const float fLength = m_aPath.back().m_point.m_fLength - fFirstDistance;
    // A mesh frond is as wide, for its length, as the chosen mesh level.
    const SMeshInfo* pMesh = FrondMesh();
    // The ribs are built for the level at fX 0, whatever level BuildMeshGeometry later picks.
    // Without a usable level pMeshLod stays null, and the material's aspect ratio sets the width.
    const int nMeshLod = m_nMesh != 0 ? GetMeshLodIndex(pMesh, ParamCurve(0.0f, R_DYNAMIC_LOD_MESH)) : -2;
    const CAssets::SMeshLod* pMeshLod = pMesh != nullptr && nMeshLod >= 0 && std::size_t(nMeshLod) < pMesh->m_vLods.size()
                                            ? &pMesh->m_vLods[std::size_t(nMeshLod)]
                                            : nullptr;
    float fAspect = pAssets != nullptr ? pAssets->GetMaterialAspectRatio(m_nMaterial, -10) : 1.0f;
    if (pMeshLod != nullptr)
    {
        const std::array<float, 6>& afBox = pMeshLod->Extents;
        const float fHeight = afBox[4];
        if (!(fHeight > 0.0f))
        {
            ReportMessage(knMessageMeshNoPositiveY);
            return fail();
        }
        const float fHalfWidth = std::max(afBox[3], std::fabs(afBox[0]));
        if (!(fHalfWidth > 0.0f))
        {
            ReportMessage(knMessageMeshZeroWidth);
            return fail();
        }
        // Twice the wider side over the top of the box, measured from y = 0. With x from -0.3 to
        // 0.5 and a top at 2, that is 2 * 0.5 / 2 = 0.5, a frond half as wide as it is long at a
        // width scale of 1.
        fAspect = 2.0f * fHalfWidth / fHeight;
    }
    // Two is the least, because the rib step and the rib fractions divide by nRibPoints - 1.
    const int nRibPoints = std::max(ParamInt(R_SEGMENTS_ACCURACY), 2);

    // Left-right variance: one draw per side.
    const float fVariance = ParamFloat(R_SHAPE_LEFT_RIGHT_VARIANCE_AMOUNT);
    float fSide1 = fVariance;
    float fSide0 = fVariance;
    if (fVariance != 0.0f)
    {
        std::uint32_t uiSideCursor = 0;
        SeedRandomIndex(uiSideCursor, GetSeedId() + std::uint32_t(ParamInt(R_SHAPE_LEFT_RIGHT_VARIANCE_SEED)));
        // Maps a draw onto minus to plus fVariance: 0.75 at variance 0.2 gives 0.3 - 0.2 = 0.1,
        // and BuildRib then raises its amounts by a tenth. Side 1 draws first; swapping the lines
        // would change the shape of existing fronds.
        fSide1 = 2.0f * fVariance * DrawRandom(uiSideCursor) - fVariance;
        fSide0 = 2.0f * fVariance * DrawRandom(uiSideCursor) - fVariance;
    }

    // Unification: fronds of one anchor face the same way.
    float fFlipAngle = 0.0f;
    SVector3 vecAnchor;
    if (GetParentAnchorPoint(ParamEnum(R_SHAPE_UNIFICATION), vecAnchor, 0.0f, 0.0f, false, false))
    {
        SVector3 vecAway = m_vecStartPosition - vecAnchor;
        const SVector3 vecX = m_aPath.front().m_point.m_mFrame.GetRow(0);
        const float fAway = vecAway.Normalize();
        const float fXLength = vecX.Length();
        if (fAway > 0.0f && fXLength > 0.0f)
        {
            const float fCos = vecAway.Dot(vecX) / fXLength;
            // More than a quarter turn between X and the way from the anchor flips the frond. The
            // tests against -1 and 1 keep rounding errors out of acos, which has no result outside
            // that range.
            if (fCos <= -1.0f || (fCos < 1.0f && std::acos(fCos) > 1.5707964f))
                fFlipAngle = 180.0f;
        }
    }

    // Section variance: one draw per vertex weight mask of a mesh frond; blades have none.
    const std::size_t uiMasks = pMeshLod != nullptr ? pMeshLod->Layers.size() : 0u;
    m_aSectionVariance.assign(uiMasks, {});
    if (uiMasks > 0)
    {
        std::uint32_t uiSectionCursor = 0;
        SeedRandomIndex(uiSectionCursor, GetSeedId() + std::uint32_t(ParamInt(R_SHAPE_SECTION_VARIANCE_SEED)));
        const float fOutliers = ParamFloat(R_SHAPE_SECTION_VARIANCE_FAVOR_OUTLIERS);
        const std::array<int, 4> anAmounts = {R_SHAPE_SECTION_VARIANCE_GRAVITY_AMOUNT, R_SHAPE_SECTION_VARIANCE_FOLD_AMOUNT,
                                              R_SHAPE_SECTION_VARIANCE_CURL_AMOUNT, R_SHAPE_SECTION_VARIANCE_ROLL_AMOUNT};
        const std::array<int, 4> anOffsets = {R_SHAPE_SECTION_VARIANCE_GRAVITY_OFFSET, R_SHAPE_SECTION_VARIANCE_FOLD_OFFSET,
                                              R_SHAPE_SECTION_VARIANCE_CURL_OFFSET, R_SHAPE_SECTION_VARIANCE_ROLL_OFFSET};
        for (std::array<float, 8>& entry : m_aSectionVariance)
        {
            for (std::size_t q = 0; q < 4; ++q)
            {
                const float fAmount = ParamFloat(anAmounts[q]);
                // A draw is taken even when the amount is zero, so raising one amount from zero
                // does not shift the draws of the others.
                float fDraw = 2.0f * fAmount * DrawRandom(uiSectionCursor) - fAmount;
                // Moves the draw toward the limit on its own side: at amount 1, a value of 0.25
                // with fOutliers 0.5 becomes 0.25 + 0.75 * 0.5 = 0.625, and fOutliers 1 leaves
                // just the two limits.
                if (fOutliers != 0.0f)
                    fDraw += ((fDraw > 0.0f ? fAmount : -fAmount) - fDraw) * fOutliers;
                entry[q] = fDraw;
                // Slots 0 to 3 hold draws and 4 to 7 offsets, in the order gravity, fold, curl,
                // roll; BuildRib reads them by these numbers.
                entry[q + 4] = ParamFloat(anOffsets[q]);
            }
        }
    }

    // The curl and gravity profiles along a rib are the same for every rib of the frond.
    m_aRibCurl.resize(std::size_t(nRibPoints));
    m_aRibGravity.resize(std::size_t(nRibPoints));
    for (int i = 0; i < nRibPoints; ++i)
    {
        const float fW = float(i) / float(nRibPoints - 1);
        m_aRibCurl[std::size_t(i)] = ParamCurve(fW, R_SHAPE_CURL);
        m_aRibGravity[std::size_t(i)] = ParamCurve(fW, R_SHAPE_GRAVITY);
    }

    m_fLargestWidth = 0.0f;
    for (int j = 0; j < nPath; ++j)
    {
        SFrondPathPoint& entry = m_aPath[std::size_t(j)];
        const float fSection = float(j) / float(nPath - 1);
        // Saved before the next statement replaces the fraction along the parent with one along
        // the frond. With the path from length 2 to 6, a point at 3 gets 0.25. A path without
        // length falls back on even spacing by index.
        entry.m_fParentPosition = entry.m_point.m_fPositionFraction;
        entry.m_point.m_fPositionFraction =
            fLength > 0.0f ? (entry.m_point.m_fLength - fFirstDistance) / fLength : fSection;
        const float fWidth = fAspect * fLength * ParamFloat(R_SHAPE_SCALE_WIDTH) *
                             ParamCurve(fSection, R_SHAPE_SCALE_WIDTH);
        // Half the width over the rib's segments: width 4 with 5 points gives steps of 0.5.
        const float fStep = 0.5f * fWidth / float(nRibPoints - 1);
        m_fLargestWidth = std::max(m_fLargestWidth, fWidth);
        SMatrix3x3 matBase = entry.m_point.m_mFrame;
        if (fFlipAngle != 0.0f)
            matBase.RotateZ(fFlipAngle);
        // BuildRib walks along Z; the quarter turns about X lay that Z to opposite sides of the
        // spine.
        SMatrix3x3 matSide0 = matBase;
        matSide0.RotateX(-90.0f);
        if (!BuildRib(entry.m_aSide0, nRibPoints, entry.m_point.m_vecPosition, matSide0, fStep, 0, fSection, fSide0,
                      entry.m_point, nullptr))
            return fail();
        SMatrix3x3 matSide1 = matBase;
        matSide1.RotateX(90.0f);
        if (!BuildRib(entry.m_aSide1, nRibPoints, entry.m_point.m_vecPosition, matSide1, fStep, 1, fSection, fSide1,
                      entry.m_point, nullptr))
            return fail();
        entry.m_aSide0Masks.resize(uiMasks);
        entry.m_aSide1Masks.resize(uiMasks);
        for (std::size_t k = 0; k < uiMasks; ++k)
        {
            if (!BuildRib(entry.m_aSide0Masks[k], nRibPoints, entry.m_point.m_vecPosition, matSide0, fStep, 0, fSection,
                          fSide0, entry.m_point, &m_aSectionVariance[k]) ||
                !BuildRib(entry.m_aSide1Masks[k], nRibPoints, entry.m_point.m_vecPosition, matSide1, fStep, 1, fSection,
                          fSide1, entry.m_point, &m_aSectionVariance[k]))
                return fail();
        }
    }
    return true;
}

// Builds one rib from the spine outward. The amounts are settled first, then roll and fold turn
// the starting frame once, and curl, gravity and forces turn it again at the points. nPoints has
// to be at least 2 and match the size of m_aRibCurl and m_aRibGravity, which are read by index. It
// returns false when a force removes the frond or a force's geometry is not ready.
bool CFrondNode::BuildRib(std::vector<SSpinePoint>& aRib, int nPoints, const SVector3& vecStart,
                          const SMatrix3x3& matStart, float fStep, int nSide, float fSection, float fVariance,
                          const SSpinePoint& pathPoint, const std::array<float, 8>* pSectionVariance)
{
    const SVertexAttributes& attributes = pathPoint.m_sAttributes;
    float fGravity = ParamFloat(R_SHAPE_GRAVITY);
    float fFold = ParamFloat(R_SHAPE_FOLD);
    float fCurl = ParamFloat(R_SHAPE_CURL);
    float fRoll = ParamFloat(R_SHAPE_ROLL);
    // Seasons.
    const struct
    {
        int m_nRecord;
        float* m_pAmount;
    } aSeasons[] = {{R_SEASON_GRAVITY, &fGravity}, {R_SEASON_CURL, &fCurl}, {R_SEASON_FOLD, &fFold}};
    for (const auto& season : aSeasons)
    {
        const float fValue = ParamFloat(season.m_nRecord);
        if (fValue != 0.0f)
            *season.m_pAmount += fValue * ParamCurve(m_fSeasonProgress, season.m_nRecord);
    }
    // Variance scales, so an amount of zero stays zero, while the section variance below is added
    // and can bend a rib by itself. Growth comes after this and is not varied.
    fGravity += fGravity * fVariance;
    fFold += fFold * fVariance;
    fCurl += fCurl * fVariance;
    if (pSectionVariance != nullptr)
    {
        const std::array<float, 8>& s = *pSectionVariance;
        fGravity += ParamCurve(fSection, R_SHAPE_SECTION_VARIANCE_GRAVITY_AMOUNT) * s[0] +
                    ParamCurve(fSection, R_SHAPE_SECTION_VARIANCE_GRAVITY_OFFSET) * s[4];
        fFold += ParamCurve(fSection, R_SHAPE_SECTION_VARIANCE_FOLD_AMOUNT) * s[1] +
                 ParamCurve(fSection, R_SHAPE_SECTION_VARIANCE_FOLD_OFFSET) * s[5];
        fCurl += ParamCurve(fSection, R_SHAPE_SECTION_VARIANCE_CURL_AMOUNT) * s[2] +
                 ParamCurve(fSection, R_SHAPE_SECTION_VARIANCE_CURL_OFFSET) * s[6];
        fRoll += ParamCurve(fSection, R_SHAPE_SECTION_VARIANCE_ROLL_AMOUNT) * s[3] +
                 ParamCurve(fSection, R_SHAPE_SECTION_VARIANCE_ROLL_OFFSET) * s[7];
    }

    // Growth: the rib opens out of its transitions as the parent grows, and its points move.
    float fGrowthSpeed = 0.0f;
    const bool bGrowing = (m_uFrondFlags & FF_GROWING) != 0;
    if (bGrowing)
    {
        const float fU = ParamCurve(ParentGrownFraction(), R_GROWTH_SPEED_SCALE);
        float fSlope = 0.0f;
        if (fU != 0.0f && fU < 1.0f)
        {
            const auto curve = [this](float x) { return ParamCurve(x, R_GROWTH_SPEED_SCALE); };
            // Looks back one step, or forward near zero, so that the curve is not asked for a
            // negative position.
            fSlope = fU > kfFrondGrowthSlopeStep ? (curve(fU) - curve(fU - kfFrondGrowthSlopeStep)) / kfFrondGrowthSlopeStep
                                                 : (curve(fU + kfFrondGrowthSlopeStep) - curve(fU)) / kfFrondGrowthSlopeStep;
        }
        const CTreeModel* pModel = FrondModel();
        const float fTimeStep = pModel != nullptr ? pModel->GetTimelineData().m_fLeafRate : 0.0f;
        fGrowthSpeed = fSlope * fTimeStep * fU * ParamFloat(R_GROWTH_SPEED_SCALE);
        fGravity += ParamFloat(R_GROWTH_TRANSITIONS_GRAVITY) * ParamCurve(fU, R_GROWTH_TRANSITIONS_GRAVITY);
        fCurl += ParamFloat(R_GROWTH_TRANSITIONS_CURL) * ParamCurve(fU, R_GROWTH_TRANSITIONS_CURL);
        fFold += ParamFloat(R_GROWTH_TRANSITIONS_FOLD) * ParamCurve(fU, R_GROWTH_TRANSITIONS_FOLD);
        fRoll += ParamFloat(R_GROWTH_TRANSITIONS_ROLL) * ParamCurve(fU, R_GROWTH_TRANSITIONS_ROLL);
    }

    SMatrix3x3 matFrame = matStart;
    if (fRoll != 0.0f)
    {
        const float fAngle = ParamCurve(fSection, R_SHAPE_ROLL) * fRoll * 180.0f;
        // Opposite signs tilt the two sides as one plane, one up and one down. The fold below uses
        // the same sign on both, and since their Z axes point opposite ways it lifts or lowers the
        // two together.
        matFrame.RotateY(nSide == 0 ? -fAngle : fAngle);
    }
    if (fFold != 0.0f)
        matFrame.RotateY(ParamCurve(fSection, R_SHAPE_FOLD) * fFold * 90.0f);

    aRib.assign(std::size_t(nPoints), SSpinePoint());
    const SVector3 vecDown(0.0f, 0.0f, 1.0f);
    // The angle applies at each rib point and is not divided by their number: with amount and
    // curves at 1, the frame turns 45 degrees per point.
    const float fCurlAlong = fCurl != 0.0f ? ParentCurve(fSection, R_SHAPE_CURL) * fCurl * 45.0f : 0.0f;
    const float fGravityAlong = fGravity != 0.0f ? fGravity * ParentCurve(fSection, R_SHAPE_GRAVITY) : 0.0f;
    bool bGeometryNotReady = false;
    // The walk's position in three registers: a vector whose address is taken lives in memory,
    // and reading it back whole stalled on the component stores.
    float fX = vecStart.x;
    float fY = vecStart.y;
    float fZ = vecStart.z;
    SFrondRibFrame frame(matFrame);
    // Position and frame are stored before curl and gravity turn the frame, so a turn at point i
    // first shows in point i + 1. The first point therefore sits exactly at vecStart.
    for (int i = 0; i < nPoints; ++i)
    {
        const float fW = float(i) / float(nPoints - 1);
        SSpinePoint& point = aRib[std::size_t(i)];
        point.m_fPositionFraction = fW;
        point.m_sAttributes = attributes;
        point.m_vecPosition.x = fX;
        point.m_vecPosition.y = fY;
        point.m_vecPosition.z = fZ;
        const SVector3& vecPosition = point.m_vecPosition;
        if (bGrowing)
        {
            SVector3 vecMotion;
            if (i > 0 && fGrowthSpeed > 0.0f)
            {
                vecMotion = vecPosition - aRib[std::size_t(i - 1)].m_vecPosition;
                vecMotion.Normalize();
                // Motion grows with fW, so the tip moves fastest; the first point gets the path
                // point's motion alone.
                vecMotion = vecMotion * (fGrowthSpeed * fW);
            }
            point.m_vecAux = vecMotion + pathPoint.m_vecAux;
        }

        // Scene forces steer the rib.
        if (!m_vecForceParameters.empty())
        {
            frame.Store(matFrame);
            // The forces add to the rib's own direction rather than replace it: a sum of length 1
            // at right angles to Z turns the frame by 45 degrees.
            SVector3 vecDirection = frame.m_vecZ;
            bool bTurned = false;
            for (std::size_t k = 0; k < m_vecForceParameters.size(); ++k)
            {
                const SCurveParameter& entry = m_vecForceParameters[k];
                if (entry.m_pForce == nullptr || !entry.IsEnabledForNode(*this, false))
                    continue;
                // Remembered, not returned, so that the message goes out once after the walk
                // instead of at each point.
                if (entry.m_pForce->IsGeometryNotReady(m_pGenerator))
                    bGeometryNotReady = true;
                const float fLink = entry.Evaluate(fW, *this, 1.0f);
                SForceQuery query;
                const float fEntry = m_pGenerator != nullptr ? m_pGenerator->EvaluateCurveEntry(int(k), fSection) : 1.0f;
                query.m_fStrength = fEntry * (fLink + fLink * fVariance);
                query.m_vecPosition = vecStart;
                query.m_matFrame = matFrame;
                query.m_vecSide = matStart.GetRow(2);
                query.m_vecDirection = matStart.GetRow(2);
                query.m_bAlongSpine = true;
                query.m_vecSamplePosition = vecPosition;
                query.m_matWalkStart = matStart;
                bool bPostForce = false;
                vecDirection += EvaluateForce(*entry.m_pForce, query, bPostForce);
                bTurned = true;
            }
            if (bTurned)
            {
                vecDirection.Normalize();
                FrondTurnZOnto(vecDirection, matFrame);
                frame = SFrondRibFrame(matFrame);
            }
        }
        frame.Store(point.m_mFrame);

        if (fCurlAlong != 0.0f)
            frame.RotateY(fCurlAlong * m_aRibCurl[std::size_t(i)]);
        if (fGravityAlong != 0.0f)
        {
            // The turn reads only the target's direction: it need not be normalised first.
            frame.TurnZOnto(frame.m_vecZ - vecDown * (fGravityAlong * m_aRibGravity[std::size_t(i)]));
        }
        SVector3 vecZ = frame.m_vecZ;
        FrondNormalize(vecZ);

        // Geometry forces test the step: an obstructing one turns the rib along the face it meets; a
        // pruning, stopping or destroying touch removes the frond.
        if (!m_vecForceParameters.empty())
        {
            SVector3 vecTurned = vecZ;
            bool bDeflected = false;
            for (std::size_t k = 0; k < m_vecForceParameters.size(); ++k)
            {
                const SCurveParameter& entry = m_vecForceParameters[k];
                if (entry.m_pForce == nullptr || !entry.IsEnabledForNode(*this, false))
                    continue;
                const std::int32_t nBehavior = SpineForceBehavior(m_pGenerator, k);
                bool bStop = false;
                bool bCollides = false;
                const int nKind = TestDeflectingCollideAction(*entry.m_pForce, vecPosition, vecTurned, fStep, 0.0f,
                                                              0.0f, nBehavior, bStop, bCollides);
                if (nKind == CForceObject::knResultObstructed)
                {
                    bDeflected = true;
                }
                else if (nKind == CForceObject::knResultPrune || nKind == CForceObject::knResultStop ||
                         nKind == CForceObject::knResultDestroy)
                {
                    // The touch removes the whole frond, not just this rib: BuildFrondPath turns
                    // the false into a refusal.
                    ClearFrondGeometry();
                    return false;
                }
                else if (nKind != CForceObject::knResultFree)
                {
                    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - '%s']Invalid collision type.\n",
                                            qPrintable(GetName()));
                }
            }
            if (bDeflected)
            {
                // The frame itself turns, so the following points go on from the deflected
                // direction.
                frame.TurnZOnto(vecTurned);
                vecZ = frame.m_vecZ;
                FrondNormalize(vecZ);
            }
        }
        // vecZ has unit length, so the segments are fStep long and the rib's whole length is half
        // the frond's width, however much it bends.
        fX += vecZ.x * fStep;
        fY += vecZ.y * fStep;
        fZ += vecZ.z * fStep;
    }
    WriteRibWind(aRib, fStep);
    if (bGeometryNotReady)
    {
        ReportMessage(knMessageGeometryForceNotReady);
        return false;
    }
    return true;
}
