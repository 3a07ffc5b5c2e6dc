/*
 * Builds a tube of vertex rings between two cut loops by casting rays outward from a spine, joins
 * the rings with triangles, and fits a blend layer round the result. The spine points and the band
 * mesh carry the state between steps: ring building stores each ring's first vertex, which
 * triangulation needs, and triangulation reads the U values the rings were given. Splitting the
 * seam works on the finished indices, so it comes after triangulation. The blend layer casts its
 * rays onto the band, so the band must have its surface by then.
 */
#include "mesh/StitchBand.h"

#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SSpinePoint.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SBandRingSettings.h"
#include "mesh/SBlendTextureSettings.h"
#include "mesh/SSkinMesh.h"
#include "mesh/StitchCutLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Stands for a ring with no next step: both rings at their end stop the strip.
constexpr float kfBandRingDone = 9999.0f;
// Progress above this counts as finished, so a ring's real unwrapped U range has to stay below it.
constexpr float kfBandStripEnd = 9000.0f;

// Whole turns added until the value reaches the limit; values far below it jump most of the way
// at once, where adding 1 would no longer change a float.
float BandRaiseByTurns(float fU, float fLimit)
{
    // An infinite limit would never be reached by adding turns, so non-finite input is returned
    // unchanged.
    if (!std::isfinite(fU) || !std::isfinite(fLimit))
        return fU;
    // The jump stops about two turns short and leaves the rest to the loop: from 0 with a limit of
    // 1000.5 it lands on 998, and the loop ends at 1001.
    if (fLimit - fU > 64.0f)
        fU += std::floor(fLimit - fU) - 2.0f;
    while (fU < fLimit)
        fU += 1.0f;
    return fU;
}

// The unwrapped progress of one ring of a strip along U.
struct SBandRingWalk
{
    std::int32_t m_nLast = 0;
    std::int32_t m_nAt = 0;
    float m_fStartU = 0.0f;
    float m_fMaxU = 0.0f;

    // Looks one vertex ahead and returns how far round the ring would be after that step. With a
    // maximum of 0.9, a next U of 0.05 is below the limit of 0.65 and becomes 1.05. A small step
    // back, such as 0.5 to 0.4, is not taken for a wrap, and the maximum keeps the progress from
    // falling.
    float Progress(const SMeshVertex* pVertices)
    {
        if (m_nAt >= m_nLast)
            return kfBandRingDone;
        // A wrap past the seam shows as a drop of more than a quarter turn.
        const float fU = BandRaiseByTurns(pVertices[m_nAt + 1].m_afTexCoords[0], m_fMaxU - 0.25f);
        m_fMaxU = std::max(m_fMaxU, fU);
        return m_fMaxU - m_fStartU;
    }
};

const SVector3& BandLoopPoint(const std::vector<SMeshVertex>& aLoop, std::size_t j, const SVector3& vecCentre)
{
    // A ring may have more vertices than the loop has points; the surplus ones share the last
    // point. An empty loop gives the centre, which leaves the caller a direction of zero length.
    return aLoop.empty() ? vecCentre : aLoop[std::min(j, aLoop.size() - 1)].m_vecPosition;
}

// Rebuilds a band vertex's frame round the normal its surface gave it.
void BandFinishVertex(SMeshVertex& vertex, const SVector3& vecAxisZ)
{
    const SVector3 vecNormal = vertex.m_vecNormal;
    // The tangent is perpendicular to both axis and normal, so it runs round the band. The normal
    // must already be final when this is called.
    vertex.m_vecTangent = vecAxisZ.Cross(vecNormal).Normalized();
    vertex.m_vecBinormal = vecNormal.Cross(vertex.m_vecTangent).Normalized();
    vertex.m_fPositionW = 1.0f;
    vertex.m_afLodData[3] = 1.0f;
}

// The band's own cylinder coordinates of a position: U round the axis from X, and the distance
// along the axis from its first point.
void BandCylinderCoordinates(const SVector3& p, const SVector3& vecS0, const SVector3& vecS1, const SVector3& vecAxisX,
                             const SVector3& vecAxisZ, float& fU, float& fDistance)
{
    const SVector3 vecAxis = vecS1 - vecS0;
    const float fAxisSquared = vecAxis.LengthSquared();
    // Foot of the perpendicular from p on the axis line. Coinciding spine ends have no axis to
    // project on, and the test avoids dividing by zero.
    const SVector3 q = fAxisSquared > 0.0f ? vecS0 + vecAxis * ((p - vecS0).Dot(vecAxis) / fAxisSquared) : vecS0;
    fDistance = (vecS0 - q).Length();
    const SVector3 r = (p - q).Normalized();
    const float fTheta = StitchAngleDegrees(r, vecAxisX);
    // The angle alone does not tell the two sides of X apart; the sign of the cross product along
    // Z does. 90 degrees becomes 0.25 on the positive side and 0.75 on the other. A point exactly
    // on X has a zero cross product and gets 1, not 0.
    fU = vecAxisX.Cross(r).Dot(vecAxisZ) > 0.0f ? fTheta / 360.0f : (360.0f - fTheta) / 360.0f;
}

EBandRingResult BandBuild(const SBandRingSettings& settings, const std::vector<SMeshVertex>& aParentLoop,
                          const std::vector<SMeshVertex>& aChildLoop, const SSkinMesh* pChildCutMesh,
                          const SSkinMesh& parentRegionMesh, std::vector<SSpinePoint>& aSpine, SSkinMesh& band,
                          std::vector<SVector3>& aProblemSegments, float& fBandMaxV)
{
    // A null child mesh selects the in-place mode, in which vertices come from the parent region
    // alone and are always given cylinder coordinates.
    const bool bInPlace = pChildCutMesh == nullptr;
    if (aSpine.size() < 2)
        return EBandRingResult::SpineTooShort;
    band.ResetCounts();
    std::uint32_t uiTotal = 0;
    for (SSpinePoint& point : aSpine)
    {
        // Running sum of the ring sizes, with negative counts taken as empty: counts of 5, -1 and
        // 4 start at 0, 5 and 5. TriangulateBand relies on these starts.
        point.m_nFirstVertex = std::int32_t(uiTotal);
        uiTotal += std::uint32_t(std::max(point.m_nVertexCount, 0));
    }
    band.ResizeVertices(uiTotal);

    const float R = settings.m_fScale;
    const SVector3 vecZ = settings.m_vecAxisZ.Normalized();
    // Shifts the ray origins of the first ring along Z and those of the last ring against it, by a
    // ten-thousandth of the scale, so these rays do not start exactly at the spine's end points.
    const SVector3 vecNudge = vecZ * (R * 0.01f * 0.01f);
    const SVector3& c1 = settings.m_vecParentPoint;
    const SVector3& c2 = settings.m_vecChildPoint;
    std::vector<float> afParentLengths;
    std::vector<float> afChildLengths;
    float fParentTotal = 0.0f;
    float fChildTotal = 0.0f;
    ComputeLoopLengths(aParentLoop, afParentLengths, fParentTotal);
    ComputeLoopLengths(aChildLoop, afChildLengths, fChildTotal);
    // Keeps the failed ray as a point pair for the caller and empties the band, so a half-filled
    // mesh is never left behind. The first-vertex values already written to the spine stay.
    const auto Fail = [&](EBandRingResult eResult, const SVector3& vecOrigin, const SVector3& vecDirection) {
        aProblemSegments.push_back(vecOrigin);
        aProblemSegments.push_back(vecOrigin + vecDirection * (5.0f * R));
        band.ResetCounts();
        return eResult;
    };

    const std::size_t nLast = aSpine.size() - 1;
    for (std::size_t i = 0; i <= nLast; ++i)
    {
        const SSpinePoint& point = aSpine[i];
        const float t = point.m_fPositionFraction;
        for (std::int32_t j = 0; j < point.m_nVertexCount; ++j)
        {
            // The fraction reaches both 0 and 1, so a ring's first and last vertices sample the
            // two ends of the loop. Five vertices give 0, 0.25, 0.5, 0.75 and 1.
            const float f = point.m_nVertexCount > 1 ? float(j) / float(point.m_nVertexCount - 1) : 0.0f;
            SVector3 vecOrigin = point.m_vecPosition;
            SVector3 vecDirection;
            if (i == 0)
            {
                vecDirection = (BandLoopPoint(aParentLoop, std::size_t(j), c1) - c1).Normalized();
                vecOrigin += vecNudge;
            }
            else if (i == nLast)
            {
                vecDirection = (BandLoopPoint(aChildLoop, std::size_t(j), c2) - c2).Normalized();
                vecOrigin -= vecNudge;
            }
            else
            {
                // The centres are preset because SampleLoopAtFraction leaves its output alone for
                // an empty loop.
                SVector3 vecParent = c1;
                SVector3 vecChild = c2;
                SampleLoopAtFraction(vecParent, aParentLoop, afParentLengths, fParentTotal, f);
                SampleLoopAtFraction(vecChild, aChildLoop, afChildLengths, fChildTotal, f);
                const SVector3 dp = (vecParent - c1).Normalized();
                const SVector3 dc = (vecChild - c2).Normalized();
                // Inner rings turn gradually from the parent loop's direction to the child loop's
                // as the spine fraction grows; the mix is normalised again because blending two
                // unit vectors shortens it.
                vecDirection = (dp + (dc - dp) * t).Normalized();
            }

            SMeshVertex vertex;
            SMeshVertexExtra extra;
            SMeshVertex parentHit;
            SMeshVertexExtra parentExtra;
            if (bInPlace)
            {
                // There are no retries in this mode: one missed ray ends the build.
                if (!settings.m_fnCastRay(parentRegionMesh, vecOrigin, vecDirection, parentHit, parentExtra))
                    return Fail(EBandRingResult::ParentMissed, vecOrigin, vecDirection);
                vertex = parentHit;
                // The first ring takes the loop's own points, so it meets the parent's cut edge
                // without a gap. The other rings stay where their rays hit.
                if (i == 0)
                    vertex.m_vecPosition = BandLoopPoint(aParentLoop, std::size_t(j), c1);
            }
            else
            {
                // Every vertex retries from the same offsets: the cursor restarts for each.
                std::uint32_t uiCursor = 0;
                SeedRandomIndex(uiCursor, 444);
                const SVector3 vecStart = vecOrigin;
                SMeshVertex childHit;
                SMeshVertexExtra childExtra;
                bool bHit = false;
                for (int nTry = 0; nTry < 10 && !bHit; ++nTry)
                {
                    if (nTry > 0)
                    {
                        const float a = DrawRandom(uiCursor);
                        const float b = DrawRandom(uiCursor);
                        const float c = DrawRandom(uiCursor);
                        // Offsets are taken from the starting origin, so the tries do not drift
                        // away. The origin that finally hits is kept for the parent cast below,
                        // which makes both hits lie on the same ray.
                        vecOrigin = vecStart + SVector3(a, b, c) * (R * 0.001f);
                    }
                    bHit = settings.m_fnCastRay(*pChildCutMesh, vecOrigin, vecDirection, childHit, childExtra);
                }
                if (!bHit)
                    return Fail(EBandRingResult::ChildMissed, vecOrigin, vecDirection);
                if (!settings.m_fnCastRay(parentRegionMesh, vecOrigin, vecDirection, parentHit, parentExtra))
                    return Fail(EBandRingResult::ParentMissed, vecOrigin, vecDirection);
                // The last ring takes the child's surface whole, while the others mix both hits by
                // the overlap function's value at their spine fraction, or by 0 when no function
                // is set.
                if (i == nLast)
                    vertex = childHit;
                else
                    SMeshVertex::Lerp(vertex, parentHit, childHit, settings.m_fnOverlap ? settings.m_fnOverlap(t) : 0.0f,
                                      settings.m_nAttributeMode);
                // Replaces the texture coordinates from the hit or mix with those in the child's
                // extra record; self-mapped bands overwrite them again in the second pass.
                vertex.m_afTexCoords[0] = childExtra.m_afValues0[0];
                vertex.m_afTexCoords[1] = childExtra.m_afValues0[1];
                if (i == 0)
                {
                    // Both end rings are moved from their ray hits to the loop points so that they
                    // join the cut edges, and the pinch values shift their V towards each other
                    // when positive.
                    vertex.m_vecPosition = BandLoopPoint(aParentLoop, std::size_t(j), c1);
                    vertex.m_afTexCoords[1] += settings.m_fPinchLow;
                }
                else if (i == nLast)
                {
                    vertex.m_vecPosition = BandLoopPoint(aChildLoop, std::size_t(j), c2);
                    vertex.m_afTexCoords[1] -= settings.m_fPinchHigh;
                }
            }
            BandFinishVertex(vertex, vecZ);
            extra.Init();
            band.m_pVertices[point.m_nFirstVertex + j] = vertex;
            band.m_pVertexExtras[point.m_nFirstVertex + j] = extra;
        }
    }

    // Without self-mapping the coordinates taken from the child stand, and fBandMaxV is left as
    // the caller passed it.
    if (!bInPlace && !settings.m_bSelfMapped)
        return EBandRingResult::Built;
    const SVector3 vecS0 = aSpine.front().m_vecPosition;
    const SVector3 vecS1 = aSpine.back().m_vecPosition;
    // Length along the axis that makes one unit of V. With a scale of 1 and an aspect of 2 it is
    // 6.283 / 2, about 3.14. An aspect of zero or less leaves V equal to the plain distance.
    float fDenominator = 1.0f;
    if (settings.m_fTextureAspect > 0.0f)
        fDenominator = (bInPlace ? fParentTotal : R * 6.2831855f) / settings.m_fTextureAspect;
    for (std::size_t i = 0; i <= nLast; ++i)
    {
        const SSpinePoint& point = aSpine[i];
        for (std::int32_t j = 0; j < point.m_nVertexCount; ++j)
        {
            SMeshVertex& vertex = band.m_pVertices[point.m_nFirstVertex + j];
            float fU = 0.0f;
            float fDistance = 0.0f;
            BandCylinderCoordinates(vertex.m_vecPosition, vecS0, vecS1, settings.m_vecAxisX, vecZ, fU, fDistance);
            float fV = fDistance / fDenominator;
            if (bInPlace)
            {
                // Each ring runs once round the texture, seam to seam.
                if (j == 0)
                    fU = 0.0f;
                // The computed angle at the seam can fall on either end of the range, so the ends
                // are set outright. A ring of one vertex passes both tests and ends with 1.
                if (j == point.m_nVertexCount - 1)
                    fU = 1.0f;
                if (i == 0)
                    fV += settings.m_fPinchLow;
            }
            // The maximum only grows, so the value passed in by the caller takes part. In-place
            // bands record V before scaling, others after it: V 2 with a scale of 0.5 is recorded
            // as 2 or as 1.
            fBandMaxV = std::max(fBandMaxV, fV * (bInPlace ? 1.0f : settings.m_fVScale));
            vertex.m_afTexCoords[0] = fU + settings.m_fUShift;
            vertex.m_afTexCoords[1] = fV * settings.m_fVScale;
        }
    }
    if (bInPlace)
    {
        // Needs the final maximum, so it follows the loop over all rings. A fraction of 0.5 with a
        // maximum of 2 gives 1.
        for (SSpinePoint& point : aSpine)
            point.m_fTexVStart = point.m_fPositionFraction * fBandMaxV;
    }
    return EBandRingResult::Built;
}

float BandLowerByTurns(float fU, float fLimit)
{
    // Negating both values turns raising into lowering, so the result is at or below the limit:
    // 1.3 with a limit of 0.2 passes 0.3 and ends at -0.7.
    return -BandRaiseByTurns(-fU, -fLimit);
}

SVector3 BandProjectOnAxis(const SVector3& p, const SVector3& c1, const SVector3& c2)
{
    // The result is not clamped to the segment, so it may lie beyond either point.
    const SVector3 vecAxis = c2 - c1;
    const float fAxisSquared = vecAxis.LengthSquared();
    return fAxisSquared > 0.0f ? c1 + vecAxis * ((p - c1).Dot(vecAxis) / fAxisSquared) : c1;
}

// Casts onto the band from the origin and then, after a miss, from ten offsets drawn from the
// shared random table at 444; the failed ray's segment is kept for the caller to show.
bool BandBlendCast(const SBlendTextureSettings& settings, const SSkinMesh& band, const SVector3& vecOrigin,
                   const SVector3& vecDirection, SMeshVertex& hit, std::vector<SVector3>& aProblemSegments)
{
    SMeshVertexExtra hitExtra;
    if (settings.m_fnCastRay(band, vecOrigin, vecDirection, hit, hitExtra))
        return true;
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, 444);
    SVector3 vecTried = vecOrigin;
    for (int nTry = 0; nTry < 10; ++nTry)
    {
        const float a = DrawRandom(uiCursor);
        const float b = DrawRandom(uiCursor);
        const float c = DrawRandom(uiCursor);
        // The step is an absolute 0.001 here, whereas BandBuild multiplies its offsets by the
        // scale.
        vecTried = vecOrigin + SVector3(a, b, c) * 0.001f;
        if (settings.m_fnCastRay(band, vecTried, vecDirection, hit, hitExtra))
            return true;
    }
    aProblemSegments.push_back(vecTried);
    aProblemSegments.push_back(vecTried + vecDirection * 10.0f);
    return false;
}

// Places one vertex of the blend layer; false when its rays missed the band.
bool BandBlendVertex(const SBlendTextureSettings& settings, const SSkinMesh& band, SMeshVertex& vertex,
                     SMeshVertexExtra& extra, std::vector<SVector3>& aProblemSegments)
{
    const SVector3& c1 = settings.m_vecParentPoint;
    const SVector3& c2 = settings.m_vecChildPoint;
    const SVector3& N0 = settings.m_parentCutPlane.m_vecNormal;
    vertex.m_sAttributes = SVertexAttributes(settings.m_nAttributeMode);
    // Signed height above the parent's cut plane. Subtracting it along the normal flattens the
    // vertex into the plane before its angle round the parent point is measured.
    const float h = N0.Dot(vertex.m_vecPosition) + settings.m_parentCutPlane.m_fDistance;
    const SVector3 dir0 = (vertex.m_vecPosition - N0 * h - c1).Normalized();
    const float b = StitchAngleDegrees(dir0, settings.m_vecAxisX) / 180.0f;
    // Same U convention as BandCylinderCoordinates: 90 degrees has b = 0.5 and gives 0.25 or 0.75.
    // This angle and the height ratio remain as the coordinates wherever no ray supplies better
    // ones.
    const float fAngleU = settings.m_vecAxisX.Cross(dir0).Dot(settings.m_vecAxisZ) > 0.0f ? b * 0.5f
                                                                                        : (1.0f - b) * 0.5f + 0.5f;
    extra.m_afValues0[0] = fAngleU;
    extra.m_afValues0[1] = h / settings.m_fHeight;

    const SVector3 q = BandProjectOnAxis(vertex.m_vecPosition, c1, c2);
    const SVector3 vecDirection = (vertex.m_vecPosition - q).Normalized();
    const SVector3 vecNearParent = c1 + (c2 - c1) * 0.01f;
    bool bHit = true;
    SMeshVertex hit;
    float fOpacity = 1.0f;
    if (h > 0.0f)
    {
        SMeshVertexExtra hitExtra;
        // The first ray starts level with the vertex, so a hit supplies both U and V. The fallback
        // rays start near an end of the axis, where the hit's V would belong to another height, so
        // they supply U alone.
        if (settings.m_fnCastRay(band, q, vecDirection, hit, hitExtra))
        {
            // A seal of 0 leaves the vertex in place and 1 puts it on the band.
            vertex.m_vecPosition += (hit.m_vecPosition - vertex.m_vecPosition) * settings.m_fSeal;
            extra.m_afValues0[0] = hit.m_afTexCoords[0];
            extra.m_afValues0[1] = hit.m_afTexCoords[1];
        }
        else
        {
            const bool bNearParent = (q - c1).LengthSquared() < (q - c2).LengthSquared();
            const SVector3 vecOrigin = bNearParent ? vecNearParent : c1 + (c2 - c1) * 0.99f;
            bHit = BandBlendCast(settings, band, vecOrigin, vecDirection, hit, aProblemSegments);
            if (bHit)
                extra.m_afValues0[0] = hit.m_afTexCoords[0];
        }
        // The layer fades out at the profile's height above the cut.
        const float s = (settings.m_fnHeightProfile ? settings.m_fnHeightProfile(fAngleU) : 1.0f) * settings.m_fHeight;
        // With a profile of 0.5 and a height of 2 the fade ends at 1, so a vertex at 0.25 gets
        // opacity 0.75. A profile of zero or less would divide badly and counts as no fade.
        const float fFade = s > 0.0f ? std::clamp(h / s, 0.0f, 1.0f) : 0.0f;
        fOpacity = settings.m_bOpacity ? 1.0f - fFade : 1.0f;
    }
    else
    {
        bHit = BandBlendCast(settings, band, vecNearParent, vecDirection, hit, aProblemSegments);
        if (bHit)
            extra.m_afValues0[0] = hit.m_afTexCoords[0];
    }
    vertex.m_afLodData[3] = fOpacity;
    const SVector3 q2 = BandProjectOnAxis(vertex.m_vecPosition, c1, c2);
    // Puts the vertex at a fixed distance from the axis, whatever distance it had before; its
    // direction and its place along the axis remain. This happens after a miss too, so missed
    // vertices stay usable in the mesh.
    vertex.m_vecPosition = q2 + (vertex.m_vecPosition - q2).Normalized() * (1.17f * settings.m_fScale);
    return bHit;
}

// Appends a copy of the triangle over new vertices with the given U values.
void BandBlendCopy(std::vector<SMeshVertex>& aVertices, std::vector<SMeshVertexExtra>& aExtras,
                   std::vector<std::uint32_t>& auIndices, const std::uint32_t* puCorners, const float* pfU)
{
    const auto uiFirst = std::uint32_t(aVertices.size());
    for (int k = 0; k < 3; ++k)
    {
        // The standard requires push_back to work with an element of the same vector, even when it
        // reallocates. Vertices and extras grow together, so one index serves both.
        aVertices.push_back(aVertices[puCorners[k]]);
        SMeshVertexExtra extra = aExtras[puCorners[k]];
        extra.m_afValues0[0] = pfU[k];
        aExtras.push_back(extra);
    }
    auIndices.insert(auIndices.end(), {uiFirst, uiFirst + 1, uiFirst + 2});
}

// Triangles across the U seam get a copy on the other side, so the layer covers both sides of the
// texture's wrap.
void BandBlendSeamCopies(std::vector<SMeshVertex>& aVertices, std::vector<SMeshVertexExtra>& aExtras,
                         std::vector<std::uint32_t>& auIndices)
{
    // The limits are taken before anything is appended, so copies are not visited and copied
    // again. An incomplete last triangle is ignored.
    const std::size_t nTriangleEnd = auIndices.size() - auIndices.size() % 3;
    const std::size_t nVertices = aVertices.size();
    for (std::size_t t = 0; t < nTriangleEnd; t += 3)
    {
        std::uint32_t auCorners[3] = {auIndices[t], auIndices[t + 1], auIndices[t + 2]};
        if (auCorners[0] >= nVertices || auCorners[1] >= nVertices || auCorners[2] >= nVertices)
            continue;
        float afU[3];
        bool abNear[3];
        int nAbove = 0;
        int nNear = 0;
        bool bAtLeastOne = false;
        for (int k = 0; k < 3; ++k)
        {
            afU[k] = aExtras[auCorners[k]].m_afValues0[0];
            abNear[k] = std::fabs(afU[k] - 1.0f) < 0.5f;
            nAbove += afU[k] > 1.0f ? 1 : 0;
            nNear += abNear[k] ? 1 : 0;
            bAtLeastOne = bAtLeastOne || afU[k] >= 1.0f;
        }
        const float fMax = std::max({afU[0], afU[1], afU[2]});
        const float fMin = std::min({afU[0], afU[1], afU[2]});
        // A triangle wholly at the upper end keeps its place and gains a copy one turn lower: 0.9,
        // 1.0 and 1.1 are repeated as -0.1, 0.0 and 0.1.
        if (nAbove == 3 || (nNear == 3 && bAtLeastOne))
        {
            const float afLower[3] = {afU[0] - 1.0f, afU[1] - 1.0f, afU[2] - 1.0f};
            BandBlendCopy(aVertices, aExtras, auIndices, auCorners, afLower);
        }
        else if (nNear != 0 && nNear != 3 && fMax - fMin > 0.5f)
        {
            // A straddling triangle is replaced by two whole ones. For U of 0.9, 0.1 and 0.95, the
            // first has 0.9, 1.1 and 0.95, and the second has -0.1, 0.1 and -0.05.
            float afA[3];
            float afB[3];
            for (int k = 0; k < 3; ++k)
            {
                afA[k] = !abNear[k] && afU[k] < fMax ? BandRaiseByTurns(afU[k], fMax) : afU[k];
                afB[k] = abNear[k] && afU[k] > fMin ? BandLowerByTurns(afU[k], fMin) : afU[k];
            }
            BandBlendCopy(aVertices, aExtras, auIndices, auCorners, afA);
            BandBlendCopy(aVertices, aExtras, auIndices, auCorners, afB);
            // Collapsing the original to one vertex makes it draw nothing while the positions of
            // the other indices stay the same.
            auIndices[t] = auIndices[t + 1] = auIndices[t + 2] = 0;
        }
    }
}
} // namespace

void ComputeLoopLengths(const std::vector<SMeshVertex>& aLoop, std::vector<float>& afLengths, float& fTotal)
{
    // Entry k is the length from the first point to point k: points at 0, 3 and 7 on a line give
    // 0, 3, 7 and a total of 7. The way from the last point back to the first is not counted, so a
    // closed loop must repeat its first point.
    afLengths.assign(aLoop.size(), 0.0f);
    fTotal = 0.0f;
    for (std::size_t k = 1; k < aLoop.size(); ++k)
    {
        fTotal += (aLoop[k].m_vecPosition - aLoop[k - 1].m_vecPosition).Length();
        afLengths[k] = fTotal;
    }
}

void SampleLoopAtFraction(SVector3& vecPoint, const std::vector<SMeshVertex>& aLoop, const std::vector<float>& afLengths,
                          float fTotal, float fFraction)
{
    if (aLoop.empty())
        return;
    const float fLength = fFraction * fTotal;
    const std::size_t nCount = std::min(aLoop.size(), afLengths.size());
    // Written as a negation so that a NaN length also ends at the last point, as do a fraction of
    // 1 or more and a loop of zero length.
    if (aLoop.size() < 2 || !(fLength < fTotal))
    {
        vecPoint = aLoop.back().m_vecPosition;
        return;
    }
    // Finds the first entry beyond the wanted length and interpolates from the point before it.
    // With lengths 0, 3 and 7 and a fraction of 0.5, 3.5 lies between the last two points at 0.5 /
    // 4 = 0.125.
    for (std::size_t i = 1; i < nCount; ++i)
    {
        if (!(afLengths[i] > fLength))
            continue;
        std::size_t k = i - 1;
        while (k > 0 && afLengths[k] == afLengths[i])
            --k;
        const float fStep = afLengths[i] - afLengths[k];
        const float fT = fStep != 0.0f ? (fLength - afLengths[k]) / fStep : 0.0f;
        vecPoint = aLoop[k].m_vecPosition + (aLoop[i].m_vecPosition - aLoop[k].m_vecPosition) * fT;
        return;
    }
    vecPoint = aLoop.back().m_vecPosition;
}

void TriangulateBand(SSkinMesh& band, std::vector<SSpinePoint>& aSpine)
{
    // Each step advances one ring by one vertex and makes one triangle, so rings of 5 and 4
    // vertices need 7 triangles, or 21 indices. The sum is kept in 64 bits so that it can be
    // checked before it is narrowed.
    std::uint64_t uCount = 0;
    bool bRingsFit = aSpine.size() >= 2;
    for (std::size_t i = 0; i < aSpine.size() && bRingsFit; ++i)
    {
        const SSpinePoint& point = aSpine[i];
        bRingsFit = point.m_nFirstVertex >= 0 && point.m_nVertexCount >= 1 &&
                    std::uint64_t(point.m_nFirstVertex) + std::uint64_t(point.m_nVertexCount) <= band.m_uiNumVertices;
        if (i + 1 < aSpine.size())
            uCount += 3 * std::uint64_t(point.m_nVertexCount + aSpine[i + 1].m_nVertexCount - 2);
    }
    // A ring that is empty or reaches outside the band's vertices leaves the band without
    // triangles and the spine's first indices unchanged.
    if (!bRingsFit || uCount > 0xFFFFFFFFu)
    {
        band.SetIndexCount(0);
        return;
    }
    band.ResizeIndices(std::uint32_t(uCount));
    std::uint32_t uiAt = 0;
    for (std::size_t i = 0; i + 1 < aSpine.size(); ++i)
    {
        aSpine[i].m_nFirstIndex = std::int32_t(uiAt);
        SBandRingWalk aRing[2];
        for (int r = 0; r < 2; ++r)
        {
            const SSpinePoint& point = aSpine[i + std::size_t(r)];
            aRing[r].m_nLast = point.m_nFirstVertex + point.m_nVertexCount - 1;
            aRing[r].m_nAt = point.m_nFirstVertex;
            aRing[r].m_fStartU = band.m_pVertices[point.m_nFirstVertex].m_afTexCoords[0];
            aRing[r].m_fMaxU = aRing[r].m_fStartU;
        }
        float afProgress[2] = {aRing[0].Progress(band.m_pVertices), aRing[1].Progress(band.m_pVertices)};
        while (!(afProgress[0] > kfBandStripEnd && afProgress[1] > kfBandStripEnd))
        {
            // Advancing the ring that lags in U keeps the triangles from slanting when the rings
            // have different vertex counts. A finished ring reports a huge progress, so the other
            // one catches up; ties advance the second ring.
            const int r = afProgress[0] < afProgress[1] ? 0 : 1;
            band.m_pIndices[uiAt++] = std::uint32_t(aRing[1].m_nAt);
            band.m_pIndices[uiAt++] = std::uint32_t(aRing[0].m_nAt);
            // The increment has to follow the two reads above. With the rings at 0 and 5,
            // advancing the first gives 5, 0, 1 and advancing the second gives 5, 0, 6.
            band.m_pIndices[uiAt++] = std::uint32_t(++aRing[r].m_nAt);
            afProgress[r] = aRing[r].Progress(band.m_pVertices);
        }
    }
}

void SplitBandSeam(SSkinMesh& band)
{
    const std::uint32_t uiVertices = band.m_uiNumVertices;
    std::vector<SMeshVertex> aVertices(band.m_pVertices, band.m_pVertices + uiVertices);
    std::vector<SMeshVertexExtra> aExtras(band.m_pVertexExtras, band.m_pVertexExtras + uiVertices);
    std::vector<std::uint32_t> auIndices(band.m_pIndices, band.m_pIndices + band.m_uiNumIndices);
    const std::size_t nTriangleEnd = auIndices.size() - auIndices.size() % 3;
    bool bSplit = false;
    for (std::size_t t = 0; t < nTriangleEnd; t += 3)
    {
        if (auIndices[t] >= uiVertices || auIndices[t + 1] >= uiVertices || auIndices[t + 2] >= uiVertices)
            continue;
        bool bHigh = false;
        bool bLow = false;
        for (std::size_t k = 0; k < 3; ++k)
        {
            const float fU = aVertices[auIndices[t + k]].m_afTexCoords[0];
            bHigh = bHigh || fU > 0.667f;
            bLow = bLow || fU < 0.33f;
        }
        // Corners in both the top and bottom third of U mean that the triangle crosses the wrap,
        // where interpolation would run backwards through the whole texture.
        if (!bHigh || !bLow)
            continue;
        const auto uiFirst = std::uint32_t(aVertices.size());
        for (std::size_t k = 0; k < 3; ++k)
        {
            SMeshVertex copy = aVertices[auIndices[t + k]];
            // Brings the corners onto one side of the wrap: 0.9, 0.95 and 0.1 become 0.9, 0.95 and
            // 1.1. The change is made on copies because neighbouring triangles still need the old
            // values.
            copy.m_afTexCoords[0] = BandRaiseByTurns(copy.m_afTexCoords[0], 0.667f);
            aVertices.push_back(copy);
            // The old triangle stays as a degenerate entry and its replacement goes to the end, so
            // the strip starts that TriangulateBand stored still match the index array.
            auIndices[t + k] = 0;
        }
        auIndices.insert(auIndices.end(), {uiFirst, uiFirst + 1, uiFirst + 2});
        bSplit = true;
    }
    // The copies get fresh extra records: SetFromArrays initialises those past the given ones.
    if (bSplit)
        band.SetFromArrays(aVertices, auIndices, &aExtras, nullptr);
}

EBandRingResult BuildBandRings(const SBandRingSettings& settings, const std::vector<SMeshVertex>& aParentLoop,
                               const std::vector<SMeshVertex>& aChildLoop, const SSkinMesh& childCutMesh,
                               const SSkinMesh& parentRegionMesh, std::vector<SSpinePoint>& aSpine, SSkinMesh& band,
                               std::vector<SVector3>& aProblemSegments, float& fBandMaxV)
{
    return BandBuild(settings, aParentLoop, aChildLoop, &childCutMesh, parentRegionMesh, aSpine, band,
                     aProblemSegments, fBandMaxV);
}

EBandRingResult BuildBandRingsInPlace(const SBandRingSettings& settings, const std::vector<SMeshVertex>& aParentLoop,
                                      const std::vector<SMeshVertex>& aChildLoop, const SSkinMesh& parentRegionMesh,
                                      std::vector<SSpinePoint>& aSpine, SSkinMesh& band,
                                      std::vector<SVector3>& aProblemSegments, float& fBandMaxV)
{
    return BandBuild(settings, aParentLoop, aChildLoop, nullptr, parentRegionMesh, aSpine, band, aProblemSegments,
                     fBandMaxV);
}

int PrepareBlendTextureMesh(const SBlendTextureSettings& settings, const SSkinMesh& band, SSkinMesh& blendMesh,
                            std::vector<SVector3>& aProblemSegments)
{
    // BandBlendVertex divides by this height. Zero, negative and NaN heights leave the mesh
    // untouched and return 0, the same result as a run without misses.
    if (!(settings.m_fHeight > 0.0f))
        return 0;
    const std::uint32_t uiVertices = blendMesh.m_uiNumVertices;
    std::vector<SMeshVertex> aVertices(blendMesh.m_pVertices, blendMesh.m_pVertices + uiVertices);
    std::vector<SMeshVertexExtra> aExtras(blendMesh.m_pVertexExtras, blendMesh.m_pVertexExtras + uiVertices);
    std::vector<std::uint32_t> auIndices(blendMesh.m_pIndices, blendMesh.m_pIndices + blendMesh.m_uiNumIndices);
    int nMisses = 0;
    for (std::uint32_t i = 0; i < uiVertices; ++i)
        nMisses += BandBlendVertex(settings, band, aVertices[i], aExtras[i], aProblemSegments) ? 0 : 1;
    // Runs before the attributes are written so that the appended copies get theirs in the loop
    // below.
    BandBlendSeamCopies(aVertices, aExtras, auIndices);
    for (std::size_t i = 0; i < aVertices.size(); ++i)
    {
        float* pfAttributes = aVertices[i].m_sAttributes.m_afValues;
        // With 3 repeats, a U of 0.5 and a shift of 0.1 this gives 1.6. V is capped at 0.95 but
        // has no lower bound, so vertices below the cut can keep a negative value.
        pfAttributes[0] = float(settings.m_nRepeat) * aExtras[i].m_afValues0[0] + settings.m_fShift;
        pfAttributes[1] = std::min((1.0f - settings.m_fStretch) * aExtras[i].m_afValues0[1], 0.95f);
    }
    blendMesh.SetFromArrays(aVertices, auIndices, &aExtras, nullptr);
    return nMisses;
}
