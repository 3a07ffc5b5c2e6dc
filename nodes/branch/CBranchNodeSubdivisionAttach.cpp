/*
 * Hangs a child branch on the subdivision skin of its parent and evens out the join.
 * AttachToSubdivisionParent runs on the child: it gives back the faces of an earlier attachment,
 * then asks the parent's AttachSubdivisionChild for a hole and an ordered rim. The parent closes
 * the covered quads by clearing their flags, and ReleaseSubdivisionChild sets those flags again
 * after a failure or before a new try. Both change the parent's SSubdivisionSkin under its
 * m_attachLock. RelaxSubdivisionSkin works from the stored rim, so it has an effect only after a
 * successful attachment and once the skin's quads exist.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/GeometryQueries.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SCageFace.h"
#include "nodes/branch/SCageQuad.h"
#include "nodes/SCageVertex.h"
#include "nodes/branch/SSubdivisionSkin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace
{
using SAttachEdge = std::pair<std::int32_t, std::int32_t>;

// Reads the unrelaxed corner: the offset in m_afRelaxation is not added. nCorner must be 0 to 3,
// since it is not checked.
SVector3 AttachCorner(const SCageFace& face, int nCorner)
{
    const float* p = face.m_aCorners[nCorner].m_afPosition;
    return SVector3(p[0], p[1], p[2]);
}

// Degrees between two unit vectors; clamped so that rounding never leaves acos's domain.
float AttachAngleDegrees(float fCos)
{
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * 180.0f / std::numbers::pi_v<float>;
}

// vecNormal must have unit length, or the step along it is scaled wrongly. With the origin at zero
// and normal (0, 0, 1), the point (1, 2, 5) lands on (1, 2, 0).
SVector3 ProjectOntoPlane(const SVector3& p, const SVector3& vecOrigin, const SVector3& vecNormal)
{
    return p - vecNormal * (p - vecOrigin).Dot(vecNormal);
}
} // namespace

// Returns 0 on success, 1 when no clean hole can be cut, 3 when there is no skin or the axis meets
// no usable quad, and 4 when there is no cage or an attachment has already failed. vecAttach goes
// in as the start of the child's axis and comes out as the hit point. After a failure aHole may
// already list closed quads, which the caller must hand to ReleaseSubdivisionChild.
int CBranchNode::AttachSubdivisionChild(SVector3& vecAttach, float& fRoll, float& fParentValue,
                                        const SMatrix3x3& matChildFrame, float fChildRadius, float fUpper,
                                        float fLower, std::vector<SCageVertex>& aRing,
                                        std::vector<std::int32_t>& aHole, bool bRectangular)
{
    aRing.clear();
    aHole.clear();
    if ((GetCage() == nullptr && FindOwningCage() == nullptr) || HasFailedAttachment())
        return 4;
    if (!m_pSubdivision)
        return 3;
    SSubdivisionSkin& skin = *m_pSubdivision;
    // Siblings computed in one parallel region attach to the same parent.
    std::lock_guard<std::mutex> lock(skin.m_attachLock);
    fParentValue = skin.m_fParentValue;

    const SVector3 vecDirection = matChildFrame.GetRow(1);
    // Both lists are indexed by the same quad number: aQuads holds corner positions and m_ucFlagA,
    // aFaces holds vertex indices and m_ucFlag. The second may be shorter, hence the bounds checks
    // and the -1 from vertexOf.
    std::vector<SCageFace>& aQuads = skin.m_vFaces;
    std::vector<SCageQuad>& aFaces = skin.m_vQuads;
    if (aQuads.empty())
        return 3;
    // A quad covered by another child has m_ucFlagA at 0, so the axis search passes over it.
    const auto usable = [&](std::size_t k) { return aQuads[k].m_ucFlagA != 0 && aQuads[k].m_ucSkinFace != 0; };
    const auto vertexOf = [&](std::size_t k, int c) { return k < aFaces.size() ? aFaces[k].m_anVertices[c] : -1; };

    // The first usable quad, in list order, whose first or else second triangle the axis meets.
    std::size_t uiHit = aQuads.size();
    SVector3 vecHit;
    for (std::size_t k = 0; k < aQuads.size() && uiHit == aQuads.size(); ++k)
    {
        if (!usable(k))
            continue;
        const SVector3 c1 = AttachCorner(aQuads[k], 0);
        const SVector3 c2 = AttachCorner(aQuads[k], 1);
        const SVector3 c3 = AttachCorner(aQuads[k], 2);
        const SVector3 c4 = AttachCorner(aQuads[k], 3);
        float t = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        // Only faces in front of the start count: the far wall behind it is no place to attach.
        if (IntersectRayTriangle(vecAttach, vecDirection, c3, c2, c1, t, u, v) != 0 && t >= 0.0f)
            vecHit = c3 * (1.0f - u - v) + c2 * u + c1 * v;
        else if (IntersectRayTriangle(vecAttach, vecDirection, c3, c1, c4, t, u, v) != 0 && t >= 0.0f)
            vecHit = c3 * (1.0f - u - v) + c1 * u + c4 * v;
        else
            continue;
        // Setting uiHit also ends the loop through its condition.
        uiHit = k;
    }
    if (uiHit == aQuads.size())
        return 3;
    vecAttach = vecHit;
    const SVector3& H = vecHit;

    const SVector3 h1 = AttachCorner(aQuads[uiHit], 0);
    const SVector3 h2 = AttachCorner(aQuads[uiHit], 1);
    const SVector3 h3 = AttachCorner(aQuads[uiHit], 2);
    const SVector3 h4 = AttachCorner(aQuads[uiHit], 3);
    // Each axis sums two opposite edges, so a skewed quad gets an average direction. For corners
    // (0,0), (1,0), (1,1), (0,1) U is (1,0) and V is (0,1).
    const SVector3 vecU = ((h3 - h4) + (h2 - h1)).Normalized();
    const SVector3 vecV = ((h3 - h2) + (h4 - h1)).Normalized();
    const SVector3 n = vecDirection.Normalized();

    // The hole: every quad facing the child whose projected outline comes within the spread radius.
    std::vector<std::size_t> aInHole;
    std::vector<std::uint8_t> aTaken(aQuads.size(), 0);
    for (std::size_t k = 0; k < aQuads.size(); ++k)
    {
        std::array<SVector3, 4> c;
        for (int i = 0; i < 4; ++i)
            c[std::size_t(i)] = AttachCorner(aQuads[k], i);
        // The two triangles of a bent quad can face differently, so their unit normals are
        // averaged. The limit of 0.25 below drops quads tilted more than about 75.5 degrees from
        // the child's axis.
        const SVector3 vecNormal = ((c[1] - c[0]).Cross(c[2] - c[0]).Normalized() +
                                    (c[2] - c[0]).Cross(c[3] - c[0]).Normalized()) *
                                   0.5f;
        if (vecNormal.Normalized().Dot(n) < 0.25f)
            continue;
        // Distance is taken to the four edges, not to the interior. A quad much larger than the
        // child can hold the hit point and still not count as near; the fallback after the loop
        // covers that case.
        bool bNear = false;
        for (int i = 0; i < 4 && !bNear; ++i)
        {
            const SVector3 a = ProjectOntoPlane(c[std::size_t(i)], H, n);
            const SVector3 b = ProjectOntoPlane(c[std::size_t((i + 1) % 4)], H, n);
            SVector3 vecClosest;
            const float fDistance = DistancePointToSegment(H, a, b, vecClosest);
            // Positive when the closest point lies on the -V side of the hit. With fSide 1, fUpper
            // 1 and radius 2 the reach is 4; with fSide 0 either formula gives the plain radius,
            // so the reach has no jump between the sides.
            const float fSide = (H - vecClosest).Normalized().Dot(vecV);
            const float fReach = (fSide > 0.0f ? fSide * fUpper + 1.0f : 1.0f - fSide * fLower) * fChildRadius;
            bNear = fDistance < fReach;
        }
        if (!bNear)
            continue;
        // A near quad that is already covered or is no skin face fails the whole attachment. No
        // flag has been cleared yet, so there is nothing to undo.
        if (!usable(k))
            return 1;
        aInHole.push_back(k);
        aTaken[k] = 1;
    }
    if (aInHole.empty())
    {
        aInHole.push_back(uiHit);
        aTaken[uiHit] = 1;
    }

    if (bRectangular)
    {
        // Grow until the hole's outline has no notch: a quad with three corners on the hole joins it.
        for (bool bChanged = true; bChanged;)
        {
            bChanged = false;
            // Rebuilt on each pass, so quads added in one pass count as hole corners only in the
            // next. A pass that adds nothing ends the loop.
            std::set<std::int32_t> setVertices;
            for (std::size_t k : aInHole)
                for (int c = 0; c < 4; ++c)
                    setVertices.insert(vertexOf(k, c));
            for (std::size_t k = 0; k < aQuads.size(); ++k)
            {
                if (aTaken[k] != 0)
                    continue;
                int nShared = 0;
                for (int c = 0; c < 4; ++c)
                    nShared += setVertices.count(vertexOf(k, c)) != 0 ? 1 : 0;
                if (nShared != 3)
                    continue;
                if (k >= aFaces.size() || aFaces[k].m_ucFlag == 0)
                    return 1;
                aInHole.push_back(k);
                aTaken[k] = 1;
                bChanged = true;
            }
        }
    }

    // Interior edges are met twice and cancel; what stays is the rim.
    std::set<SAttachEdge> setRim;
    std::map<std::int32_t, int> mapTouches;
    for (std::size_t k : aInHole)
    {
        // From here on the parent is changed. Each closed quad goes into aHole so that a later
        // failure can be reversed.
        aQuads[k].m_ucFlagA = 0;
        if (k < aFaces.size())
            aFaces[k].m_ucFlag = 0;
        aHole.push_back(std::int32_t(k));
        for (int c = 0; c < 4; ++c)
        {
            const std::int32_t a = vertexOf(k, c);
            const std::int32_t b = vertexOf(k, (c + 1) % 4);
            // Ordering the pair gives both neighbours the same key: 7 to 3 and 3 to 7 both become
            // (3, 7). Two quads with one common edge thus leave six rim edges.
            const SAttachEdge edge = std::minmax(a, b);
            if (!setRim.erase(edge))
                setRim.insert(edge);
            ++mapTouches[a];
        }
    }

    const auto position = [&](std::int32_t nVertex, SVector3& vecOut) {
        if (nVertex < 0 || std::size_t(nVertex) >= skin.m_vCageVertices.size())
            return false;
        vecOut = skin.m_vCageVertices[std::size_t(nVertex)].m_vecPosition;
        return true;
    };
    const auto directionFromHit = [&](std::int32_t nVertex) {
        SVector3 p;
        position(nVertex, p);
        return (ProjectOntoPlane(p, H, n) - H).Normalized();
    };

    // The ring starts at the vertex furthest along U as seen from the hit. A vertex touched by
    // four hole quads is taken as interior and skipped; on a tie the lowest index wins, because
    // the map is sorted.
    std::int32_t nStart = -1;
    float fBest = 0.0f;
    for (const auto& [nVertex, nTouches] : mapTouches)
    {
        SVector3 p;
        if (nTouches >= 4 || !position(nVertex, p))
            continue;
        const float fDot = directionFromHit(nVertex).Dot(vecU);
        if (nStart < 0 || fDot > fBest)
        {
            nStart = nVertex;
            fBest = fDot;
        }
    }
    if (nStart < 0)
        return 1;
    const SVector3 vecStartDirection = directionFromHit(nStart);
    // The angle is unsigned, so the cross product supplies the sign: a start vertex 30 degrees
    // from U gives 30 or -30 depending on its side about the axis.
    fRoll = AttachAngleDegrees(vecStartDirection.Dot(vecU));
    if (vecU.Cross(vecStartDirection).Dot(vecDirection) < 0.0f)
        fRoll = -fRoll;

    std::vector<SAttachEdge> aAtStart;
    for (const SAttachEdge& edge : setRim)
        if (edge.first == nStart || edge.second == nStart)
            aAtStart.push_back(edge);
    // A simple loop has exactly two edges at each vertex; four would mean that two parts of the
    // hole touch here.
    if (aAtStart.size() != 2)
        return 1;
    const auto otherEnd = [](const SAttachEdge& edge, std::int32_t nFrom) {
        return edge.first == nFrom ? edge.second : edge.first;
    };
    // Of the two ways round, the walk takes the one leaning more toward V, which fixes the winding
    // of the ring.
    SAttachEdge current = aAtStart[0];
    if (directionFromHit(otherEnd(aAtStart[1], nStart)).Dot(vecV) >
        directionFromHit(otherEnd(aAtStart[0], nStart)).Dot(vecV))
        current = aAtStart[1];

    aRing.push_back(skin.m_vCageVertices[std::size_t(nStart)]);
    std::int32_t nAt = nStart;
    while (true)
    {
        const std::int32_t nNext = otherEnd(current, nAt);
        // Removing each walked edge keeps the walk from turning back and guarantees that it ends.
        // The start vertex is not added a second time when the loop closes.
        setRim.erase(current);
        if (nNext == nStart)
            break;
        SVector3 p;
        if (!position(nNext, p))
            return 1;
        aRing.push_back(skin.m_vCageVertices[std::size_t(nNext)]);
        nAt = nNext;
        auto it = std::find_if(setRim.begin(), setRim.end(),
                               [&](const SAttachEdge& edge) { return edge.first == nAt || edge.second == nAt; });
        if (it == setRim.end())
            break;
        current = *it;
    }
    // The child's base joins one loop: a hole with rim edges left over (round a quad left in it,
    // or two holes touching at a corner) would stay open in the surface.
    if (!setRim.empty())
    {
        aRing.clear();
        return 1;
    }
    return 0;
}

// Runs on the parent with the child's list of covered faces. It takes m_attachLock itself, and
// std::mutex is not recursive, so it must not be called with that lock held. Releasing a face
// twice does no harm.
void CBranchNode::ReleaseSubdivisionChild(const std::vector<std::int32_t>& aHole)
{
    if (!m_pSubdivision)
        return;
    SSubdivisionSkin& skin = *m_pSubdivision;
    std::lock_guard<std::mutex> lock(skin.m_attachLock);
    for (std::int32_t k : aHole)
    {
        if (k < 0)
            continue;
        if (std::size_t(k) < skin.m_vFaces.size())
            skin.m_vFaces[std::size_t(k)].m_ucFlagA = 1;
        if (std::size_t(k) < skin.m_vQuads.size())
            skin.m_vQuads[std::size_t(k)].m_ucFlag = 1;
    }
}

// Expects the first r quads to be the band at the parent's rim and the next r the first row of the
// skin, with r the size of the rim. With fewer than 2r quads or an empty rim it leaves the skin
// alone.
void CBranchNode::RelaxSubdivisionSkin()
{
    if (!m_pSubdivision || TestState(NS_EXTENSION))
        return;
    SSubdivisionSkin& skin = *m_pSubdivision;
    const std::size_t r = skin.m_vIntersectionRing.size();
    std::vector<SCageFace>& aQuads = skin.m_vFaces;
    if (r == 0 || aQuads.size() <= r || aQuads.size() < 2 * r)
        return;

    // Midway between the parent's rim and the second ring: where a round first ring would sit.
    std::vector<SVector3> aMid(r);
    for (std::size_t k = 0; k < r; ++k)
        aMid[k] = (skin.m_vIntersectionRing[k].m_vecPosition + AttachCorner(aQuads[r + k], 1)) * 0.5f;
    SVector3 vecCentre;
    for (const SVector3& m : aMid)
        vecCentre += m;
    vecCentre /= float(r);
    std::vector<float> afDistance(r);
    for (std::size_t k = 0; k < r; ++k)
        afDistance[k] = (aMid[k] - vecCentre).Length();
    const auto [itMin, itMax] = std::minmax_element(afDistance.begin(), afDistance.end());
    if (!(*itMax - *itMin > 0.0f))
        return;
    // Halfway between the extremes, not the average. With distances from 1 to 3 it is 2, so a
    // midpoint at 3 gets weight 0.5 and one at 2 stays put. Weights never exceed 1.
    const float t = (*itMin + *itMax) * 0.5f;
    std::vector<float> afWeight(r);
    for (std::size_t k = 0; k < r; ++k)
        afWeight[k] = std::fabs(afDistance[k] - t) / t;
    // The midpoints furthest from the mean radius move most toward their neighbours.
    for (int nPass = 0; nPass < 10; ++nPass)
    {
        // Each pass reads only the positions of the previous one, so the result does not depend on
        // where the loop starts.
        const std::vector<SVector3> aPrevious = aMid;
        for (std::size_t k = 0; k < r; ++k)
        {
            const SVector3& a = aPrevious[(k + r - 1) % r];
            const SVector3& b = aPrevious[(k + 1) % r];
            aMid[k] = aPrevious[k] + ((a + b) * 0.5f - aPrevious[k]) * afWeight[k];
        }
    }

    const float s = GetFloatSetting(R_SKIN_SUBDIVISION_RELAX_SCALE);
    // Lives outside the lambda on purpose of the degenerate case: when both distances are 0,
    // corner 1 resets it to 1 while corner 0 keeps the fraction of the call before.
    float fFraction = 1.0f;
    // Moves one shared vertex of band quad l and skin quad q toward its target and blends its V
    // between the rim corner and its own by how far it went.
    const auto relax = [&](SCageFace& band, SCageFace& quad, int nBandCorner, int nQuadCorner, int nRimCorner,
                           const SVector3& vecTarget) {
        const SVector3 X = AttachCorner(band, nBandCorner);
        const SVector3 E = X + (vecTarget - X) * s;
        const float a = (AttachCorner(band, nRimCorner) - E).Length();
        const float b = (X - E).Length();
        // With the rim corner at 0, the vertex at 10 and its new place at 8, a is 8 and b is 2.
        // The fraction 0.8 then puts V four fifths of the way from the rim's V to its own.
        if (a + b > 0.0f)
            fFraction = a / (a + b);
        else if (nBandCorner == 1)
            fFraction = 1.0f;
        const float fRimV = band.m_aCorners[nRimCorner].m_afTexCoords[1];
        const float fOwnV = band.m_aCorners[nBandCorner].m_afTexCoords[1];
        const float fV = fRimV + (fOwnV - fRimV) * fFraction;
        // Both quads hold their own copy of the vertex. Each offset is measured from that copy's
        // position, so the two still meet at E.
        for (const auto& [pFace, nCorner] : {std::pair{&band, nBandCorner}, std::pair{&quad, nQuadCorner}})
        {
            SCageFace::SCorner& corner = pFace->m_aCorners[nCorner];
            const SVector3 vecOffset = E - AttachCorner(*pFace, nCorner);
            corner.m_afRelaxation[0] = vecOffset.x;
            corner.m_afRelaxation[1] = vecOffset.y;
            corner.m_afRelaxation[2] = vecOffset.z;
            corner.m_afTexCoords[1] = fV;
        }
    };
    for (std::size_t l = 0; l < r; ++l)
    {
        SCageFace& band = aQuads[l];
        SCageFace& quad = aQuads[l + r];
        relax(band, quad, 1, 2, 2, aMid[l]);
        // The last quad wraps round to the first midpoint, since the band is closed.
        relax(band, quad, 0, 3, 3, aMid[(l + 1) % r]);
    }
}

// Returns false only when the parent could not take the child; having no parent, being an
// extension or having a parent outside subdivision all count as success without a rim. The start
// position, start frame and radius must be set before the call.
bool CBranchNode::AttachToSubdivisionParent(CNode* pParent, bool bExtension)
{
    // A participant is skinned by the cage and never welds.
    m_uiBranchFlags |= kuSubdivisionParticipant;
    m_uiBranchFlags &= std::uint8_t(~kuWelded);
    SSubdivisionSkin& skin = EnsureSubdivisionSkin();
    // Must come before the new search: the old hole would otherwise still be closed and block the
    // same spot.
    if (pParent != nullptr)
        pParent->ReleaseSubdivisionChild(skin.m_vCoveredParentFaces);
    skin.ResetAttachment();
    skin.m_vecStartPosition = m_vecStartPosition;
    if (pParent == nullptr || bExtension || !pParent->IsSubdivisionParticipant())
        return true;

    // A branch leaning toward its parent's base opens a longer hole below, one leaning away above.
    const float fStartAngle = GetStartAngle();
    float fUpper = GetFloatSetting(R_SKIN_SUBDIVISION_UPPER_SPREAD) * 0.5f;
    float fLower = GetFloatSetting(R_SKIN_SUBDIVISION_LOWER_SPREAD) * 0.5f;
    // At 45 degrees the factor is 45 / 90 * 4 + 1 = 3, so the lower reach triples; at 90 degrees
    // it is 1 and both sides keep their setting.
    const float fLean = std::fabs(fStartAngle - 90.0f) / 90.0f * 4.0f + 1.0f;
    if (fStartAngle < 90.0f)
        fLower *= fLean;
    else if (fStartAngle > 90.0f)
        fUpper *= fLean;
    const bool bRectangular = GetIntSetting(R_SKIN_TYPE) == 1;
    const int nResult = pParent->AttachSubdivisionChild(skin.m_vecStartPosition, skin.m_fAttachRoll,
                                                        skin.m_fParentValue, m_matStartFrame, m_fRadius, fUpper,
                                                        fLower, skin.m_vIntersectionRing,
                                                        skin.m_vCoveredParentFaces, bRectangular);
    // Without a cage there is nothing to join: the branch goes on as a plain skin.
    if (nResult == 0 || nResult == 4)
        return true;
    skin.m_bIntersectionFailed = true;
    ReportMessage(nResult == 1 ? 13 : (nResult == 2 ? 14 : 15));
    // The release needs the list, so the list is cleared only afterwards.
    pParent->ReleaseSubdivisionChild(skin.m_vCoveredParentFaces);
    skin.m_vCoveredParentFaces.clear();
    skin.m_vIntersectionRing.clear();
    return false;
}
