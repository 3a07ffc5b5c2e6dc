/*
 * Decides whether a branch's skin divides lengthwise into two parts, and shapes that division.
 * DecideSplits stores the number of parts, and BuildSplits works on one level's geometry, moving
 * the vertices of its rings in place. A ring's slots are shared out between two circles that touch
 * at a point on the old diameter, and the pull towards them grows from the base to the tip.
 * BuildSplits also derives a spine for each part, with its own frames, radii and vertex ranges,
 * and leaves both in the record.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "nodes/branch/SUvMappingSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace
{
// pow with 0^0 taken as 1, as the lobe blend expects at the first ring.
float SplitPower(float fBase, float fExponent)
{
    if (fExponent == 0.0f)
        return 1.0f;
    return std::pow(fBase, fExponent);
}

// Target circle for one side of a ring. The centre is placed one radius along row 0 from the
// touching point, so angle 0 of the circle falls on that point for both lobes.
struct SSplitLobe
{
    SMatrix3x3 m_mFrame;
    SVector3 m_vecCentre;
    float m_fRadius = 0.0f;
};

// Moves ring slots [nFirstSlot, nLastSlot] onto the lobe circle, u running from fUStart in steps
// of fUStep; slot j of the ring is vertex nFirst + j (from the ring's end for a reversed ring).
void MoveSplitSlots(SMeshVertex* pVertices, int nFirst, int nRing, bool bReversed, int nFirstSlot, int nLastSlot,
                    int nSlotBase, int nDivisor, const SSplitLobe& lobe, float q1, float q2,
                    const SVector3& vecLift)
{
    const SVector3 vecX = lobe.m_mFrame.GetRow(0);
    const SVector3 vecY = lobe.m_mFrame.GetRow(1);
    for (int j = nFirstSlot; j <= nLastSlot; ++j)
    {
        // u goes once round the lobe, so 0 and 1 both land on the touching point and 0.5 on the
        // far side.
        const float u = nDivisor > 0 ? float(j - nSlotBase) / float(nDivisor) : 0.0f;
        const int nIndex = bReversed ? nFirst + nRing - 1 - j : nFirst + j;
        SMeshVertex& vertex = pVertices[nIndex];
        const float fAngle = 2.0f * std::numbers::pi_v<float> * u;
        const SVector3 vecTarget =
            lobe.m_vecCentre - (vecX * std::cos(fAngle) + vecY * std::sin(fAngle)) * lobe.m_fRadius;
        // p is 1 at the cut and 0 at the far side. At u 0.25 it is 0.5, which puts the pull
        // halfway between q1 and q2 and gives an eighth of the lift.
        const float p = std::fabs(2.0f * u - 1.0f);
        const float q = q2 + p * (q1 - q2);
        vertex.m_vecPosition += (vecTarget - vertex.m_vecPosition) * q;
        vertex.m_vecPosition += vecLift * (p * p * p);
        // These three entries repeat the position, so they have to follow the move.
        vertex.m_afLodData[0] = vertex.m_vecPosition.x;
        vertex.m_afLodData[1] = vertex.m_vecPosition.y;
        vertex.m_afLodData[2] = vertex.m_vecPosition.z;
    }
}
} // namespace

// Starts from one part and keeps it for broken or trimmed branches and for a zero chance. The draw
// comes from a cursor seeded by the setting, not from shared state.
void CBranchNode::DecideSplits(const SUvMappingSettings& settings)
{
    m_nSplitParts = 1;
    if (m_bBroken || m_bTrimmed)
        return;
    const float p = GetFloatSetting(R_SKIN_SPLITS_CHANCE);
    if (p == 0.0f)
        return;
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, std::uint32_t(GetIntSetting(R_SKIN_SPLITS_SEED)));
    // The comparison is strict, so a chance of 0.3 splits on draws below 0.3.
    if (p > DrawRandom(uiCursor))
        m_nSplitParts = 2;
    // Two parts need a tile each. This check and the next do not look at the draw, so their
    // messages also come for a branch that drew no split.
    if (settings.m_fUTileCount < 2.0f && p > 0.0f)
    {
        ReportMessage(26);
        m_nSplitParts = 1;
    }
    if ((m_uiBranchFlags & kuSubdivisionParticipant) != 0)
    {
        ReportMessage(27);
        m_nSplitParts = 1;
    }
}

// Expects the record's spine points and main skin to be filled, with vertex ranges that match. It
// does not consult m_nSplitParts, so the caller decides whether to split. Vertices are moved in
// place, so a second run on the same record would pull and lift them again.
void CBranchNode::BuildSplits(SBranchLodGeometry& record, const SUvMappingSettings& settings)
{
    const float s1 = GetFloatSetting(R_SKIN_SPLITS_SPREAD_1);
    const float s2 = GetFloatSetting(R_SKIN_SPLITS_SPREAD_2);
    const float fInner = 10.0f * GetFloatSetting(R_SKIN_SPLITS_SMOOTH_INNER);
    const float fOuter = 10.0f * (0.9f * GetFloatSetting(R_SKIN_SPLITS_SMOOTH_OUTER) + 0.1f);
    const float e1 = 1.0f + GetFloatSetting(R_SKIN_SPLITS_EXPAND_SIDE_1);
    const float e2 = 1.0f + GetFloatSetting(R_SKIN_SPLITS_EXPAND_SIDE_2);
    const float fTwist = GetFloatSetting(R_SPINE_SHAPE_TWIST);
    float b = GetFloatSetting(R_SKIN_SPLITS_BALANCE);

    const float m = (s1 + s2) * 0.5f;
    // More spread delays the closing of the cut and hastens the rounding of the outside. With both
    // spreads 0.5, m is 0.5, so the inner exponent doubles and the outer one shrinks to 0.575 of
    // its value, but not below 1.
    const float x1 = fInner * (1.0f + 2.0f * m);
    const float x2 = std::max(fOuter * (1.0f - 0.85f * m), 1.0f);
    const float fLift = m * 0.5f;

    // Each side keeps at least one tile; a ring count that cannot hold two tiles is left round.
    const int g = std::max(int(std::trunc(settings.m_fUTileCount + 0.5f)), 2);
    // h is the first side's share of the g tiles, rounded: 8 tiles at balance 0.3 give int(2.9) =
    // 2.
    int h = int(std::trunc(float(g) * b + 0.5f));
    if (h <= 0)
    {
        h = 1;
        // The balance follows the forced tile, or the lobe's radius could be zero. With 8 tiles, a
        // balance of 0 becomes 0.0625, half a tile.
        b = std::max(b, 0.5f / float(g));
    }
    else if (h >= g)
    {
        h = g - 1;
        b = std::min(b, 1.0f - 0.5f / float(g));
    }
    // Marks that the second side is at least as large as the first, an even balance of 0.5
    // included.
    if (1.0f - b >= b)
        m_uiBranchFlags |= kuSplitOrder;

    auto pParts = std::make_unique<std::vector<std::vector<SSpinePoint>>>(2);
    std::vector<SSpinePoint>& aPart0 = (*pParts)[0];
    std::vector<SSpinePoint>& aPart1 = (*pParts)[1];

    const float fDivisor = (1.0f - b) + b;
    const float w = (1.0f - b) / (fDivisor != 0.0f ? fDivisor : 1.0f);
    // Half the arc of the first side, in degrees: 2 of 8 tiles span 90, so 45 turns row 0 to the
    // middle of that arc.
    const float fHalfSpan = float(h) * 360.0f / float(g) * 0.5f;
    const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    const int n = int(aPoints.size());
    float fTilt = -fTwist * m_fSampledLength;
    // The tilt shrinks with the taper from base to tip. A zero base radius would divide by zero,
    // so the ratio is then left out.
    if (n > 0 && aPoints.front().m_fRadius != 0.0f)
        fTilt *= aPoints.back().m_fRadius / aPoints.front().m_fRadius;
    // An extension on its parent's reversed spine, or on a reversed extension, runs backwards.
    const bool bReversed = TestState(NS_REVERSED_EXTENSION);

    aPart0.reserve(std::size_t(n));
    aPart1.reserve(std::size_t(n));
    SMeshVertex* pVertices = record.m_sMainSkin.m_pVertices;
    const int nSkinVertices = int(record.m_sMainSkin.m_uiNumVertices);
    for (int i = 0; i < n; ++i)
    {
        const SSpinePoint& point = aPoints[std::size_t(i)];
        const int f = point.m_nFirstVertex;
        const int v = point.m_nVertexCount;
        // Whole slots per tile times the tiles of the first side: 33 vertices with g 8 and h 2
        // give 4 * 2 = 8.
        const int k = (v / g) * h;
        const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
        // A zero inner smoothing makes x1 zero, so q1 is 1 from the first ring on. The outer pull
        // starts at 0, as x2 is at least 1.
        const float q1 = SplitPower(t, x1);
        const float q2 = SplitPower(t, x2);
        // The last ring has no next ring to measure to, so it gets no lift.
        const float d = i + 1 < n ? aPoints[std::size_t(i + 1)].m_fLength - point.m_fLength : 0.0f;
        const SVector3& p = point.m_vecPosition;
        const float r = point.m_fRadius;

        SMatrix3x3 matSplit = point.m_mFrame;
        matSplit.RotateZ(fHalfSpan);
        const SVector3 vecR1 = p + matSplit.GetRow(0) * r;
        const SVector3 vecR2 = p - matSplit.GetRow(0) * r;
        // Divides the diameter in proportion to the balance. At b 0.25, w is 0.75 and a quarter of
        // the diameter is left towards vecR1, just what a lobe of radius r * b fills before spread
        // and expansion.
        const SVector3 vecC = vecR2 + (vecR1 - vecR2) * w;

        SSplitLobe lobe1;
        lobe1.m_fRadius = (1.0f + s1 / 2.0f) * r * b * e1;
        lobe1.m_mFrame = matSplit;
        lobe1.m_mFrame.RotateY(45.0f * s1);
        lobe1.m_mFrame.RotateX(fTilt);
        lobe1.m_vecCentre = vecC + lobe1.m_mFrame.GetRow(0) * lobe1.m_fRadius;

        SSplitLobe lobe2;
        lobe2.m_fRadius = (1.0f + s2 / 2.0f) * r * (1.0f - b) * e2;
        lobe2.m_mFrame = point.m_mFrame;
        // The extra half turn points row 0 away from the first lobe. Rotations do not commute, so
        // both lobes must keep the order Z, Y, X.
        lobe2.m_mFrame.RotateZ(fHalfSpan + 180.0f);
        lobe2.m_mFrame.RotateY(45.0f * s2);
        lobe2.m_mFrame.RotateX(fTilt);
        lobe2.m_vecCentre = vecC + lobe2.m_mFrame.GetRow(0) * lobe2.m_fRadius;

        // A ring too small for the tiles (k 0) keeps its shape; its part points sit on the spine.
        const bool bShapes = k > 0 && f >= 0 && f + v <= nSkinVertices && pVertices != nullptr;
        if (bShapes)
        {
            // Raises the cut along the spine by a part of the gap to the next ring. With m 0.5 and
            // t 0.5 that is 0.25 * 0.25, a sixteenth of the gap.
            const SVector3 vecLift = point.m_mFrame.GetRow(2) * (d * fLift * t * t);
            MoveSplitSlots(pVertices, f, v, bReversed, 0, k, 0, k, lobe1, q1, q2, vecLift);
            // Slot k was already moved with the first lobe, so the second starts one later but
            // still counts u from k.
            if (k + 1 < v)
                MoveSplitSlots(pVertices, f, v, bReversed, k + 1, v - 1, k, v - k - 1, lobe2, q1, q2, vecLift);
        }

        SSpinePoint part0 = point;
        SSpinePoint part1 = point;
        if (bShapes)
        {
            part0.m_mFrame = lobe1.m_mFrame;
            part0.m_fRadius = lobe1.m_fRadius;
            // The part spines leave the main spine gradually, reaching the lobe centres at t 1,
            // while frame and radius are the lobe's from the first ring on.
            part0.m_vecPosition = p + (lobe1.m_vecCentre - p) * t;
            part1.m_mFrame = lobe2.m_mFrame;
            part1.m_fRadius = lobe2.m_fRadius;
            part1.m_vecPosition = p + (lobe2.m_vecCentre - p) * t;
        }
        // Both ranges include the vertex at the cut. For a forward ring with f 100, v 33 and k 8,
        // the parts cover 100 to 108 and 108 to 132.
        part0.m_nFirstVertex = bReversed ? f + k : f;
        part0.m_nVertexCount = bReversed ? v - k : k + 1;
        part1.m_nFirstVertex = bReversed ? f : f + k;
        part1.m_nVertexCount = bReversed ? k + 1 : v - k;
        aPart0.push_back(part0);
        aPart1.push_back(part1);
    }
    record.m_pSplitSpines = std::move(pParts);
}
