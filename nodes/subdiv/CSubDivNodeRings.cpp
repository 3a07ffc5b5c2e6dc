/*
 * Turns a limb's spine into rings of vertices with texture coordinates, wind data and
 * displacements for its subdivision skin. BuildGeometry drives the work in a fixed order: it drops
 * the old skin, settles the materials, then calls PlaceRings, BuildRingVertices and BuildQuads.
 * PlaceRings resamples m_vecSpine into m_vecRings, and BuildRingVertices reads those rings to fill
 * m_vecRingVertices and m_vecSeamVertices. When m_vecIntersectionRing holds points, they set the
 * vertex count per ring and the turn of the rings, and receive a texture row and displacements of
 * their own. LayoutFlares has to fill m_vecFlares before FlareSum can give a useful result.
 */
#include "nodes/subdiv/CSubDivNode.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SNodeEdit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kfSubDivTwoPi = 2.0f * std::numbers::pi_v<float>;

// Blends the nine entries one by one, which does not keep a rotation: halfway between two frames
// 90 degrees apart, the turned axes are only about 0.71 long. Orthonormalize restores unit,
// perpendicular axes.
SMatrix3x3 SubDivLerpFrame(const SMatrix3x3& a, const SMatrix3x3& b, float f)
{
    SMatrix3x3 m;
    for (int i = 0; i < 9; ++i)
        m.m_afData[i] = a.m_afData[i] + (b.m_afData[i] - a.m_afData[i]) * f;
    m.Orthonormalize();
    return m;
}

// The frame turned about its own Z axis.
SMatrix3x3 SubDivTurnedAboutZ(const SMatrix3x3& F, float fDegrees)
{
    SMatrix3x3 m = F;
    m.RotateZ(fDegrees);
    return m;
}

// A zero vector comes back unchanged instead of being divided by zero, so the result has length 1
// or 0. Callers that need a real direction must test for the zero case.
SVector3 SubDivNormalised(const SVector3& v)
{
    const float l = v.Length();
    return l > 0.0f ? v / l : v;
}
} // namespace

// Rebuilds the skin from scratch. NS_HAS_SKIN is cleared first and set again only after the three
// build steps, so a node with no spine or no valid position ends up with empty rings and quads and
// the flag off.
void CSubDivNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, false);
    m_vecRings.clear();
    m_sBranchSkin.ResetCounts();
    m_sCapSkin.ResetCounts();
    {
        // The quads and their faces are emptied together under m_quadLock, and the scope releases
        // the lock before the children are visited.
        std::lock_guard<std::mutex> lock(m_quadLock);
        m_vecQuads.clear();
        m_vecQuadFaces.clear();
    }
    // Children's holes were cut into the quads just dropped: they cut them again.
    for (ZelDisplayObject* pChild : GetChildList())
    {
        CNode* pNode = CNode::AsNodeObject(pChild);
        if (auto* pLimb = dynamic_cast<CSubDivNode*>(pNode))
        {
            pLimb->m_vecCoveredParentQuads.clear();
            pLimb->SetState(NS_STRUCTURE_DIRTY, true);
            pLimb->SetState(NS_GEOMETRY_DIRTY, true);
        }
    }
    if (!m_vecSpine.empty() && TestState(NS_VALID_POSITION))
    {
        CNode* pParent = GetParentNode();
        std::int32_t nUvArea = 0;
        // A choice of 0 counts as no material of its own and falls back to what the parent hands
        // down. Both materials are settled before the build because displacement sampling uses
        // m_nBranchMaterial.
        m_nBranchMaterial = m_aParameters[R_MATERIALS_BRANCH].GetChoice(m_vecEdits);
        if (m_nBranchMaterial == 0 && pParent != nullptr)
            m_nBranchMaterial = pParent->GetInheritedMaterial(R_MATERIALS_BRANCH, nUvArea);
        m_nCapMaterial = m_aParameters[R_MATERIALS_CAP].GetChoice(m_vecEdits);
        if (m_nCapMaterial == 0 && pParent != nullptr)
            m_nCapMaterial = pParent->GetInheritedMaterial(R_MATERIALS_CAP, nUvArea);
        PlaceRings();
        BuildRingVertices();
        BuildQuads();
        SetState(NS_HAS_SKIN, true);
    }
    SetBoundingBox(m_boxBounds);
}

// Chooses ring positions as fractions of the spine, from 0 to 1, then interpolates a point and
// frame for each, smooths the frames and adds wind. The positions must stay in ascending order,
// since distances are summed from ring to ring.
void CSubDivNode::PlaceRings()
{
    int nRecord = R_SEGMENTS_ABSOLUTE_LENGTH;
    int b = 0;
    if (ParamEnum(R_SEGMENTS_LENGTH_STYLE) == 1)
    {
        // Counts segments, not rings: b segments need b + 1 positions. The minimum of 2 also keeps
        // the division by b below valid.
        b = std::max(ParamInt(R_SEGMENTS_ABSOLUTE_LENGTH), 2);
    }
    else
    {
        nRecord = R_SEGMENTS_RELATIVE_LENGTH;
        const float fScalar = GetSizeScalar();
        const float L = fScalar != 0.0f ? m_fSpineLength / fScalar : 0.0f;
        // The count follows the limb's length with the size scalar divided out, so scaling a whole
        // tree does not change it. A setting of 5 on an unscaled length of 50 gives 5 * 50 * 0.04
        // = 10 segments.
        b = int(std::max(ParamFloat(R_SEGMENTS_RELATIVE_LENGTH) * L * 0.04f, 2.0f));
    }
    std::vector<float> afPositions;
    const ZelBezierSpline* pCurve = m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(nRecord) : nullptr;
    if (pCurve != nullptr)
        m_aParameters[std::size_t(nRecord)].EvaluateCurve(unsigned(b), afPositions, pCurve, m_vecEdits, false);
    // Covers both a missing curve and one that returned another number of positions. The rings are
    // then evenly spaced: b = 4 gives 0, 0.25, 0.5, 0.75 and 1.
    if (afPositions.size() != std::size_t(b) + 1)
    {
        afPositions.resize(std::size_t(b) + 1);
        for (int i = 0; i <= b; ++i)
            afPositions[std::size_t(i)] = float(i) / float(b);
    }

    CNode* pParent = GetParentNode();
    // A limb growing from another subdivision limb gets two special first rings, u and h, sized by
    // the attach radius and expressed as spine fractions. With radius 1, smoothing 0.5 and length
    // 10, u is 0.05, h is 0.1 and fCut is 0.125. Regular positions below fCut are dropped, which
    // leaves at least half the gap between u and h free after h.
    if (pParent != nullptr && pParent->GetNodeTypeIndex() == NODE_TYPE_SUBDIV && m_fSpineLength > 0.0f)
    {
        const float s = ParamFloat(R_BRANCH_INTERSECTION_SMOOTH);
        const float rP = m_fAttachRadius;
        const float L = m_fSpineLength;
        const float u = rP * std::max(s, 0.0f) / L;
        const float h = std::max(rP * 0.05f + rP * std::max(s, 0.0f), rP * std::max(2.0f * s, 0.0f)) / L;
        const float fCut = h + (h - u) / 2.0f;
        std::erase_if(afPositions, [fCut](float t) { return t < fCut; });
        // h goes in first and u then goes in front of it, which keeps the list ascending.
        afPositions.insert(afPositions.begin(), h);
        afPositions.insert(afPositions.begin(), u);
    }

    const int N = int(m_vecSpine.size());
    m_vecRings.resize(afPositions.size());
    float fDistance = 0.0f;
    for (std::size_t r = 0; r < afPositions.size(); ++r)
    {
        const float t = afPositions[r];
        // Turns the fraction into a spine index plus remainder. With 5 spine points, t = 0.6 gives
        // x = 2.4, so the ring lies 0.4 of the way from point 2 to point 3. At t = 1 the clamp
        // makes both indices the last point, so nothing is read past the end.
        const float x = t * float(N - 1);
        const int k = std::clamp(int(x), 0, N - 1);
        const int k1 = std::clamp(int(x) + 1, 0, N - 1);
        const float f = x - float(int(x));
        SSpinePoint ring;
        ring.m_vecPosition = m_vecSpine[std::size_t(k)].m_vecPosition +
                             (m_vecSpine[std::size_t(k1)].m_vecPosition - m_vecSpine[std::size_t(k)].m_vecPosition) * f;
        ring.m_mFrame = SubDivLerpFrame(m_vecSpine[std::size_t(k)].m_mFrame, m_vecSpine[std::size_t(k1)].m_mFrame, f);
        ring.m_fPositionFraction = t;
        // Sums straight distances between neighbouring rings. The first ring therefore has length
        // 0 even when its fraction is above 0, and the total can differ from m_fSpineLength.
        if (r > 0)
            fDistance += (ring.m_vecPosition - m_vecRings[r - 1].m_vecPosition).Length();
        ring.m_fLength = fDistance;
        m_vecRings[r] = ring;
    }
    m_fRingSpineLength = fDistance;

    // Evens out twist and bend between rings. Each pass replaces an inner frame with the mean of
    // its two neighbours, read from a copy so that frames already changed in this pass do not leak
    // into the next. The end frames and all positions stay as they are.
    for (int nPass = 0; nPass < 5 && m_vecRings.size() >= 3; ++nPass)
    {
        std::vector<SMatrix3x3> aFrames(m_vecRings.size());
        for (std::size_t r = 0; r < m_vecRings.size(); ++r)
            aFrames[r] = m_vecRings[r].m_mFrame;
        for (std::size_t r = 1; r + 1 < m_vecRings.size(); ++r)
            m_vecRings[r].m_mFrame = SubDivLerpFrame(aFrames[r - 1], aFrames[r + 1], 0.5f);
    }
    if (SVertexAttributes::CurrentMode() <= 5)
        ComputeRingWind();
}

// Starts from the parent's attributes at the attach point and, where wind applies, adds this
// limb's weight and direction as one more level. At most two levels fit in the four values: the
// first uses slots 0 and 1, the second slots 2 and 3.
void CSubDivNode::ComputeRingWind()
{
    SVertexAttributes attrs;
    int nLevel = 0;
    if (CNode* pParent = GetParentNode())
        pParent->GetVertexAttributesAt(attrs, GetPositionAlong(), -1, m_uiSeedId, nLevel, TestState(NS_EXTENSION));
    nLevel = std::max(nLevel, 0);
    m_nWindLevel = nLevel;
    // With wind switched off, or with two levels already taken further up, the rings carry the
    // parent's attributes unchanged and m_nWindLevel stays at the inherited level.
    if (!(ParamBool(R_WIND_APPLY) && nLevel < 2))
    {
        for (SSpinePoint& ring : m_vecRings)
            ring.m_sAttributes = attrs;
        return;
    }
    m_nWindLevel = nLevel + 1;
    SMatrix3x3 R;
    R.SetIdentity();
    const float fRotation = ParamFloat(R_WIND_ROTATION);
    R.RotateZ(fRotation * 360.0f);
    SVector3 v;
    // Adds up each ring's X axis after turning it by the wind rotation within the ring's own
    // frame. Normalised, the sum is one direction for the whole limb.
    for (const SSpinePoint& ring : m_vecRings)
        v += ring.m_mFrame.GetRow(0) * R(0, 0) + ring.m_mFrame.GetRow(1) * R(0, 1) + ring.m_mFrame.GetRow(2) * R(0, 2);
    v = SubDivNormalised(v);
    // Packs the direction into one float: x in the whole part, y in the first two decimals, z in
    // the next two. The direction (0, 0, 1) gives 50 + 0.50 + 0.0099 = 50.5099. The factor 0.99
    // keeps y and z at 99 or less; a full 100 would carry into the neighbouring digits.
    const float c = std::floor((v.y * 0.99f + 1.0f) * 0.5f * 100.0f) / 100.0f + std::floor((v.x + 1.0f) * 0.5f * 100.0f) +
                    std::floor((v.z * 0.99f + 1.0f) * 0.5f * 100.0f) / 10000.0f;
    const float fWeight = ParamFloat(R_WIND_WEIGHT);
    if (m_nWindLevel == 1)
        m_afWindData = {fWeight, c, 0.0f, 0.0f};
    else
        m_afWindData = {attrs.m_afValues[0], attrs.m_afValues[1], fWeight, c};
    // Slot of this level's weight, the only value that varies along the limb.
    const int e = m_nWindLevel == 1 ? 0 : 2;
    const float fFraction = std::fabs(fRotation) - std::floor(std::fabs(fRotation));
    for (SSpinePoint& ring : m_vecRings)
    {
        ring.m_sAttributes = attrs;
        for (int i = 0; i < 4; ++i)
            ring.m_sAttributes.m_afValues[i] = m_afWindData[std::size_t(i)];
        const float w = std::max(ParamCurve(ring.m_fPositionFraction, R_WIND_WEIGHT), 0.0f);
        // Stores two numbers in one float: the weight in thousandths as the whole part and the
        // rotation's fraction of a turn as the decimals. Weight 0.5 with a curve value of 1 and
        // rotation 0.25 gives 500.25. The cast to int is what frees the decimals for the rotation.
        ring.m_sAttributes.m_afValues[e] = float(int(ring.m_sAttributes.m_afValues[e] * w * 1000.0f)) + fFraction;
    }
}

float CSubDivNode::SampleDisplacement(std::int32_t nSource, std::int32_t nMaterial, float fU, float fV) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    // Without a map the surface stays where it is: the middle value moves nothing.
    return pModel != nullptr ? pModel->SampleAssetMap(nSource, nMaterial, fU, fV) : 0.5f;
}

// Works in stages that depend on each other: vertex count, turn of the rings, per-ring radius and
// texture V, tile counts, flare layout, and finally the vertices. Displacements are kept apart
// from positions in m_vecDisplacement.
void CSubDivNode::BuildRingVertices()
{
    if (FindOwningCage() == nullptr || m_vecRings.empty())
        return;
    int V = ParamInt(R_SEGMENTS_RADIAL);
    // Rounds an odd count up, so 7 becomes 8, with a minimum of 2. An intersection ring overrides
    // this with its own size, so that vertex k of the first ring pairs with point k of the
    // junction.
    V = std::max(V + (V % 2), 2);
    if (!m_vecIntersectionRing.empty())
        V = int(m_vecIntersectionRing.size());
    const std::size_t uiRings = m_vecRings.size();
    m_vecRingVertices.assign(uiRings * std::size_t(V), SCageVertex());

    // Finds how far the first ring must turn to line up with the junction. Each ring edge is
    // compared with the matching junction edge, and the signed angles are averaged; if every edge
    // is off by 30 degrees, the phase is 30.
    float fPhase = 0.0f;
    if (!m_vecIntersectionRing.empty())
    {
        const SMatrix3x3& F0 = m_vecRings[0].m_mFrame;
        const SVector3 Z = F0.GetRow(2);
        const SVector3 vecStartY = m_matStartFrame.GetRow(1);
        float fSum = 0.0f;
        for (int j = 0; j < V; ++j)
        {
            const SVector3 a = SubDivTurnedAboutZ(F0, float(j) / float(V) * 360.0f).GetRow(0);
            const SVector3 b = SubDivTurnedAboutZ(F0, float(j + 1) / float(V) * 360.0f).GetRow(0);
            const SVector3 e = b - a;
            const SVector3 p0 = m_vecIntersectionRing[std::size_t(j)].m_vecPosition;
            const SVector3 p1 = m_vecIntersectionRing[std::size_t((j + 1) % V)].m_vecPosition;
            // Removes the part along the ring's axis, so the angle is measured in the ring's plane
            // however the junction rises and falls on the parent.
            const SVector3 q0 = p0 - Z * p0.Dot(Z);
            const SVector3 q1 = p1 - Z * p1.Dot(Z);
            const SVector3 f = SubDivNormalised(q1 - q0);
            const float le = e.Length();
            float fAngle = 0.0f;
            // Edges without length count as 0 degrees. Rounding can push the cosine slightly
            // beyond 1 or -1, where acos would return NaN, hence the two limits.
            if (le > 0.0f && f.Length() > 0.0f)
            {
                const float c = e.Dot(f) / le;
                fAngle = c >= 1.0f ? 0.0f : (c <= -1.0f ? 180.0f : std::acos(c) * 57.295776f);
            }
            // acos gives no sign, so the cross product's side relative to the start frame's Y axis
            // decides the direction of the turn.
            if (e.Cross(f).Dot(vecStartY) < 0.0f)
                fAngle = -fAngle;
            fSum += fAngle;
        }
        fPhase = fSum / float(V);
        if (GetHandDrawnRecord() != nullptr)
            fPhase += 90.0f;
    }

    const STexSettings base = GetBaseTexCoordSettings();
    const STexSettings detail = GetDetailTexCoordSettings();
    for (std::size_t i = 0; i < uiRings; ++i)
    {
        SSpinePoint& ring = m_vecRings[i];
        const float t = ring.m_fPositionFraction;
        const float d = ring.m_fLength;
        // Marks the ring's slice of m_vecRingVertices. The seam copy is kept outside it, in
        // m_vecSeamVertices.
        ring.m_nFirstVertex = int(i) * V;
        ring.m_nVertexCount = V;
        ring.m_fRadius = std::max(m_fRadius * RadiusCurve(t), 0.0f);
        ring.m_fBaseRadius = ring.m_fRadius;
        // V follows either the fraction t or the distance d along the rings. By distance, d = 10
        // with a tile value of 2 gives 10 * 2 * 0.075 = 1.5 plus the offset.
        ring.m_fBaseTexV = base.m_bVByPosition ? ParamCurve(t, R_TEX_BASE_V_TILE) * t * base.m_fVTile - (-base.m_fVOffset)
                                               : d * base.m_fVTile * 0.075f - (-base.m_fVOffset);
        ring.m_fDetailTexV = detail.m_bVByPosition ? detail.m_fVTile * t - (-detail.m_fVOffset)
                                                   : d * detail.m_fVTile * 0.075f - (-detail.m_fVOffset);
    }
    const float fScalar = GetSizeScalar();
    // The square root lets tiles grow more slowly than thickness: a limb four times as thick gets
    // twice the tiles.
    const float fRoot = fScalar != 0.0f ? std::sqrt(std::max(m_fRadius / fScalar, 0.0f)) : 0.0f;
    m_fUTiles = base.m_bUFixed ? base.m_fUTile : fRoot * base.m_fUTile;
    // A whole number of tiles makes U at the seam differ from U at the first vertex by whole
    // repeats, so the texture meets itself. 2.4 becomes 2, and 0.3 rounds to 0 and is raised to 1.
    m_fUTiles = std::floor(m_fUTiles + 0.5f);
    if (m_fUTiles == 0.0f)
        m_fUTiles = 1.0f;
    m_fDetailUTiles = detail.m_bUFixed ? detail.m_fUTile : fRoot * detail.m_fUTile;
    // A clamped detail layer covers just a window of the circumference and need not close on
    // itself, so its tile count may stay fractional.
    if (!detail.m_bClampU)
        m_fDetailUTiles = std::floor(m_fDetailUTiles + 0.5f);
    if (m_fDetailUTiles == 0.0f)
        m_fDetailUTiles = 1.0f;
    // Needs the radius and V values just stored in the rings, and has to precede the junction
    // displacement at the end, which reads m_fIntersectionV.
    if (!m_vecIntersectionRing.empty())
        ComputeIntersectionTexCoords(base, detail);

    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, 0);
    const std::int32_t nSource = ParamInt(R_DISPLACEMENT_BRANCH_SOURCE);
    const bool bOverride = ParamEnum(R_DISPLACEMENT_BRANCH_MAPPING) == 1;
    const float fAmount = ParamFloat(R_DISPLACEMENT_BRANCH_AMOUNT);
    const float fOffset = ParamFloat(R_DISPLACEMENT_BRANCH_OFFSET);
    const float fMapUOffset = ParamFloat(R_DISPLACEMENT_BRANCH_U_OFFSET);
    const float fMapVOffset = ParamFloat(R_DISPLACEMENT_BRANCH_V_OFFSET);
    const float fMapUTile = float(ParamInt(R_DISPLACEMENT_BRANCH_U_TILE));
    const float fMapVTile = ParamFloat(R_DISPLACEMENT_BRANCH_V_TILE);
    const float fDirection = ParamFloat(R_DISPLACEMENT_BRANCH_DIRECTION_OFFSET);
    const float Rs = ParamFloat(R_BRANCH_INTERSECTION_RELAX_SCALE);
    const float Sq = ParamFloat(R_BRANCH_SQUEEZE_AMOUNT);
    const float Sd = ParamFloat(R_BRANCH_SQUEEZE_VERTICAL_DAMPENING);
    const bool bInternal = ParamEnum(R_BRANCH_FLARES_STYLE) == 1;
    LayoutFlares();
    float fFlareMin = FLT_MAX;
    float fFlareMax = -FLT_MAX;

    // One extra vertex per ring, for k = V. It lies where vertex 0 does but has g = 1 instead of
    // 0, so the last strip of texture does not run backwards.
    m_vecSeamVertices.assign(uiRings, SCageVertex());
    std::size_t uiNext = 0;
    for (std::size_t i = 0; i < uiRings; ++i)
    {
        const SSpinePoint& ring = m_vecRings[i];
        const float t = ring.m_fPositionFraction;
        const float r = ring.m_fRadius;
        const float fContribution = ParamCurve(t, R_BRANCH_FLARES_CONTRIBUTION);
        for (int k = 0; k <= V; ++k)
        {
            const float g = float(k) / float(V);
            const SMatrix3x3 F = SubDivTurnedAboutZ(ring.m_mFrame, g * 360.0f + fPhase);
            SCageVertex& vertex = k < V ? m_vecRingVertices[uiNext++] : m_vecSeamVertices[i];
            vertex = SCageVertex();
            vertex.m_vecPosition = ring.m_vecPosition + F.GetRow(0) * r;
            const SVector3 vecRadial = SubDivNormalised(vertex.m_vecPosition - ring.m_vecPosition);
            vertex.m_vecNormal = vecRadial;
            if (Sq > 0.0f)
            {
                // n is 0 where the limb runs vertically and 1 where it is level, so dampening
                // weakens the squeeze on upright parts. A squeeze of 0.5 with dampening 0.5 falls
                // to 0.25 on a vertical ring and stays 0.5 on a level one. The normal was taken
                // beforehand and remains that of the round ring.
                const float n = 1.0f - std::fabs(ring.m_mFrame.GetRow(2).z);
                float m = Sq * ParamCurve(t, R_BRANCH_SQUEEZE_AMOUNT);
                m = m + (m * n - m) * (ParamCurve(t, R_BRANCH_SQUEEZE_VERTICAL_DAMPENING) * Sd);
                vertex.m_vecPosition.x += (ring.m_vecPosition.x - vertex.m_vecPosition.x) * m;
                vertex.m_vecPosition.y += (ring.m_vecPosition.y - vertex.m_vecPosition.y) * m;
            }
            vertex.m_afTexCoords[0] = g * m_fUTiles + base.m_fUOffset + base.m_fTwist * ring.m_fBaseTexV;
            vertex.m_afTexCoords[1] = ring.m_fBaseTexV;
            if (detail.m_bClampU)
            {
                // Places the detail texture in a window that starts at a degrees and is h degrees
                // wide, moved back if it would pass 360. With 4 tiles and an offset of 1 it spans
                // 90 to 180 degrees, so a vertex at 135 lands midway between left and right.
                // Vertices outside the window take the value of its nearer edge.
                float a = std::max(detail.m_fUOffset * 90.0f, 0.0f);
                while (a > 360.0f)
                    a -= 360.0f;
                const float h = m_fDetailUTiles != 0.0f ? 360.0f / m_fDetailUTiles : 0.0f;
                if (a + h > 360.0f)
                    a = 360.0f - h;
                vertex.m_afUnused1[0] = h != 0.0f ? detail.m_fLeft + (detail.m_fRight - detail.m_fLeft) *
                                                                         (std::clamp(g * 360.0f, a, a + h) - a) / h
                                                  : detail.m_fLeft;
            }
            else
            {
                vertex.m_afUnused1[0] = g * m_fDetailUTiles + detail.m_fUOffset +
                                        detail.m_fTwist * ClampDetailV(detail, ring.m_fDetailTexV);
            }
            vertex.m_afUnused1[1] = ClampDetailV(detail, ring.m_fDetailTexV);

            // Displacement map with a jittered direction.
            const float u1 = bOverride ? g : vertex.m_afTexCoords[0];
            const float v1 = bOverride ? fMapVTile * t : fMapVTile * vertex.m_afTexCoords[1];
            const float s = SampleDisplacement(nSource, m_nBranchMaterial, fMapUTile * u1 + fMapUOffset, v1 - fMapVOffset);
            // The first vertex's map sample picks where the jitter sequence begins: 0.25 gives
            // 25000 % 9999 = 5002. Each vertex, seam copies included, then takes three draws, so
            // changing the loop order or the number of draws changes the shape of later vertices.
            if (i == 0 && k == 0)
                uiCursor = std::uint32_t(int(s * 100000.0f) % 9999);
            const float E = fDirection * 2.0f * ParamCurve(t, R_DISPLACEMENT_BRANCH_DIRECTION_OFFSET);
            SVector3 vecJitter = vecRadial;
            vecJitter.x += E * (2.0f * DrawRandom(uiCursor) - 1.0f);
            vecJitter.y += E * (2.0f * DrawRandom(uiCursor) - 1.0f);
            vecJitter.z += E * (2.0f * DrawRandom(uiCursor) - 1.0f);
            vecJitter = SubDivNormalised(vecJitter);
            // Samples above 0.5 push outwards and those below pull inwards, in proportion to the
            // ring's radius. A sample of 0.75 with offset 0, amount 0.2, curve 1 and radius 10
            // moves the vertex by 0.5.
            const float a = (s - 0.5f + fOffset) * fAmount * ParamCurve(t, R_DISPLACEMENT_BRANCH_AMOUNT) * r;
            vertex.m_vecDisplacement = vecJitter * a;

            if (!m_vecFlares.empty())
            {
                const float fFlare = FlareSum(g * kfSubDivTwoPi, ring.m_fLength, t) * fContribution;
                if (!bInternal)
                {
                    vertex.m_vecDisplacement += vecRadial * (fFlare * r);
                }
                else
                {
                    // Internal flares are scaled by the smallest and largest value on the whole
                    // limb, which are known only after this loop, so they are applied in a second
                    // pass. That pass is skipped when the two are equal, as it divides by their
                    // difference.
                    fFlareMin = std::min(fFlareMin, fFlare);
                    fFlareMax = std::max(fFlareMax, fFlare);
                }
            }
            // Without an intersection ring the weight starts at 0 at the base and rises with the
            // square root of t, reaching half at t = 0.25. With one, this factor is 1 along the
            // whole limb.
            vertex.m_fRelaxWeight = r * (m_vecIntersectionRing.empty() ? std::sqrt(std::max(t, 0.0f)) : 1.0f) *
                                    ParamCurve(t, R_BRANCH_INTERSECTION_RELAX_SCALE) * Rs;
            m_boxBounds.AddPoint(vertex.m_vecPosition);
        }
    }
    // Internal flares carve grooves between the strongest flares.
    if (bInternal && !m_vecFlares.empty() && fFlareMin < fFlareMax)
    {
        for (std::size_t i = 0; i < uiRings; ++i)
        {
            const SSpinePoint& ring = m_vecRings[i];
            const float fContribution = ParamCurve(ring.m_fPositionFraction, R_BRANCH_FLARES_CONTRIBUTION);
            for (int k = 0; k <= V; ++k)
            {
                SCageVertex& vertex = k < V ? m_vecRingVertices[i * std::size_t(V) + std::size_t(k)] : m_vecSeamVertices[i];
                const float S = FlareSum(float(k) / float(V) * kfSubDivTwoPi, ring.m_fLength, ring.m_fPositionFraction);
                const float B = (S - fFlareMin) / (fFlareMax - fFlareMin) - 1.0f;
                vertex.m_vecDisplacement += vertex.m_vecNormal * (B * ring.m_fRadius * fContribution);
            }
        }
    }
    m_vecIntersectionDisplacement.assign(m_vecIntersectionRing.size(), SVector3());
    if (!m_vecIntersectionRing.empty())
    {
        const float t1 = uiRings > 1 ? m_vecRings[1].m_fPositionFraction : 0.0f;
        const float r0 = m_vecRings[0].m_fRadius;
        for (int k = 0; k < V; ++k)
        {
            // The first V entries belong to ring 0, and V equals the intersection ring's size
            // here, so k indexes both.
            const SCageVertex& vertex = m_vecRingVertices[std::size_t(k)];
            const float u1 = bOverride ? float(k) / float(V) : vertex.m_afTexCoords[0];
            const float v1 = bOverride ? -t1 * fMapVTile : fMapVTile * m_fIntersectionV;
            const float s = SampleDisplacement(nSource, m_nBranchMaterial, fMapUTile * u1 + fMapUOffset, v1 - fMapVOffset);
            const float a = (s - 0.5f + fOffset) * fAmount * ParamCurve(0.0f, R_DISPLACEMENT_BRANCH_AMOUNT) * r0;
            m_vecIntersectionDisplacement[std::size_t(k)] = vertex.m_vecNormal * a;
        }
    }
}

// Extends the texture from the first ring back to the junction, using the V change per unit of
// distance between rings 0 and 1.
void CSubDivNode::ComputeIntersectionTexCoords(const STexSettings& /*base*/, const STexSettings& detail)
{
    // Set before the early returns, so both members hold defined values when there is no junction
    // or no usable distance.
    m_fIntersectionV = 0.0f;
    m_fIntersectionDetailV = ClampDetailV(detail, 0.0f);
    if (m_vecRings.size() < 2 || m_vecIntersectionRing.empty())
        return;
    float P = 0.0f;
    SVector3 vecCentre;
    const std::size_t I = m_vecIntersectionRing.size();
    for (std::size_t m = 0; m < I; ++m)
    {
        // The modulo closes the loop, so P is the full perimeter, including the edge from the last
        // point to the first.
        P += (m_vecIntersectionRing[(m + 1) % I].m_vecPosition - m_vecIntersectionRing[m].m_vecPosition).Length();
        vecCentre += m_vecIntersectionRing[m].m_vecPosition;
    }
    vecCentre /= float(I);
    const float c = kfSubDivTwoPi * m_vecRings[0].m_fRadius;
    const float d0 = m_vecRings[0].m_fLength;
    const float d1 = m_vecRings[1].m_fLength;
    // Two rings at the same distance have no slope to extend and would divide by zero. The negated
    // test also turns away NaN.
    if (!(d1 > d0))
        return;
    const float fDensity = ParamFloat(R_BRANCH_INTERSECTION_TEXTURE_DENSITY);
    // If V rises by 0.3 over a distance of 2, the slope is 0.15. With a junction perimeter twice
    // the ring's and a density of 1 it becomes 0.3, so a junction centred 1 unit from the first
    // ring gets a V 0.3 lower than that ring.
    float gV = (m_vecRings[1].m_fBaseTexV - m_vecRings[0].m_fBaseTexV) / (d1 - d0);
    float gD = (m_vecRings[1].m_fDetailTexV - m_vecRings[0].m_fDetailTexV) / (d1 - d0);
    if (c > 0.0f)
    {
        gV *= P / c;
        gD *= P / c;
    }
    gV *= fDensity;
    gD *= fDensity;
    const float D = (vecCentre - m_vecRings[0].m_vecPosition).Length();
    m_fIntersectionV = m_vecRings[0].m_fBaseTexV - D * gV;
    m_fIntersectionDetailV = ClampDetailV(detail, m_vecRings[0].m_fDetailTexV - D * gD);
}

// Draws the flares' sizes and angles from the flare seed. An empty list means no flares, which is
// how BuildRingVertices reads each early return here. The draws form one sequence, so their order
// is part of the result: start angle, weights, then width, height and length for each flare.
void CSubDivNode::LayoutFlares()
{
    m_vecFlares.clear();
    const int n = ParamInt(R_BRANCH_FLARES_NUMBER);
    if (n <= 0 || m_pGenerator == nullptr)
        return;
    const auto* pLength = dynamic_cast<const CSplineProperty*>(m_pGenerator->GetPropertyByIndex(R_BRANCH_FLARES_LENGTH));
    const auto* pWidth = dynamic_cast<const CSplineProperty*>(m_pGenerator->GetPropertyByIndex(R_BRANCH_FLARES_WIDTH));
    const auto* pHeight = dynamic_cast<const CSplineProperty*>(m_pGenerator->GetPropertyByIndex(R_BRANCH_FLARES_HEIGHT));
    if (pLength == nullptr || pWidth == nullptr || pHeight == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - '%s']Failed to retrieve flare dimension properties from "
                                "generator.\n",
                                qPrintable(GetName()));
        return;
    }
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, SeedValue(R_BRANCH_FLARES_SEED));
    const float fPhi0 = DrawRandom(uiCursor) * kfSubDivTwoPi;
    const float fScalar = GetSizeScalar();
    const float Lv = pLength->GetBaseValue();
    const float Lvar = pLength->GetVariance();
    const float Wv = pWidth->GetBaseValue();
    const float Wvar = pWidth->GetVariance();
    const float Hv = pHeight->GetBaseValue() * fScalar;
    const float Hvar = pHeight->GetVariance() * fScalar;
    const float b = ParamFloat(R_BRANCH_FLARES_BALANCE);
    m_vecFlares.resize(std::size_t(n));
    std::vector<float> afWeights(static_cast<std::size_t>(n));
    for (float& q : afWeights)
        q = DrawRandom(uiCursor) * 0.9f + 0.1f;
    // Isolates what node edits add to the width, because the property's base value is added
    // separately below.
    const float fWidthEdit = ParamFloat(R_BRANCH_FLARES_WIDTH) - m_aParameters[R_BRANCH_FLARES_WIDTH].GetBaseFloat();
    // Old models rely on these exact sums, including the value counted twice.
    for (SFlare& flare : m_vecFlares)
    {
        // The width is a share of the flare's slot on the circle: 0.5 with 4 flares and no
        // variance gives 0.5 * 2 pi / 4, about 0.79 radians.
        flare.m_fHalfWidth = (Wvar * (2.0f * DrawRandom(uiCursor) - 1.0f) + fWidthEdit + Wv) * kfSubDivTwoPi / float(n);
        // The height record sets m_fLength, the reach along the limb, and the length record sets
        // m_fStrength. FlareSum pairs its curves the same way, so the two must change together.
        flare.m_fLength = std::max(fScalar * ParamFloat(R_BRANCH_FLARES_HEIGHT) + Hv +
                                       Hvar * (2.0f * DrawRandom(uiCursor) - 1.0f),
                                   0.0f);
        flare.m_fStrength = ParamFloat(R_BRANCH_FLARES_LENGTH) + Lv + Lvar * (2.0f * DrawRandom(uiCursor) - 1.0f);
    }
    // Sorting pairs the k-th smallest weight with the k-th even slot. Balance then moves each
    // flare towards its slot: q = 0.4, k = 1 of 4 and balance 0.5 give 0.325 of a turn. Balance 1
    // spaces the flares evenly and 0 leaves them random.
    std::sort(afWeights.begin(), afWeights.end());
    for (int k = 0; k < n; ++k)
    {
        const float q = afWeights[std::size_t(k)];
        float fAngle = kfSubDivTwoPi * (q + b * (float(k) / float(n) - q)) + fPhi0;
        if (fAngle > kfSubDivTwoPi)
            fAngle -= kfSubDivTwoPi;
        m_vecFlares[std::size_t(k)].m_fCenterAngle = fAngle;
    }
}

// Adds up what each flare contributes at one angle and distance along the limb, so overlapping
// flares reinforce one another.
float CSubDivNode::FlareSum(float fAngle, float fDistance, float t) const
{
    if (m_pGenerator == nullptr)
        return 0.0f;
    static const ZelBezierSpline s_flat = [] {
        ZelBezierSpline curve;
        curve.SetPreset(1);
        return curve;
    }();
    const ZelBezierSpline* pAcross = m_pGenerator->GetPropertyCurve(R_BRANCH_FLARES_LENGTH);
    const ZelBezierSpline* pAlong = m_pGenerator->GetPropertyCurve(R_BRANCH_FLARES_HEIGHT);
    const SNodeEdit* pAcrossEdit = m_aParameters[R_BRANCH_FLARES_LENGTH].FindEdit(m_vecEdits);
    const SNodeEdit* pAlongEdit = m_aParameters[R_BRANCH_FLARES_HEIGHT].FindEdit(m_vecEdits);
    const float fPinch = ParamFloat(R_BRANCH_FLARES_PINCH);
    // The twist grows with t, so flares start untwisted at the base and reach the full setting at
    // the tip.
    const float fTwist = ParamFloat(R_BRANCH_FLARES_TWIST) * t;
    float fSum = 0.0f;
    for (const SFlare& flare : m_vecFlares)
        fSum += ComputeFlareWeight(flare, fAngle, fDistance, pAcross != nullptr ? *pAcross : s_flat,
                                   pAcrossEdit != nullptr ? pAcrossEdit->m_pCurve.get() : nullptr,
                                   pAlong != nullptr ? *pAlong : s_flat,
                                   pAlongEdit != nullptr ? pAlongEdit->m_pCurve.get() : nullptr, fPinch, fTwist);
    return fSum;
}
