/*
 * Builds the quads this limb gives to its cage: a band to the parent's hole, the rows of the body
 * and a cap. BuildQuads lays them out in that order, calls RelaxIntersectionRim to even out the
 * joint between band and body, then BuildCap to close the end, and registers the node with the
 * cage last. It holds m_quadLock throughout, so the two helpers must not lock it again. m_vecQuads
 * and m_vecQuadFaces share one index and have to grow and shrink together.
 */
#include "nodes/subdiv/CSubDivNode.h"

#include "model/generators/CGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kfSubDivQuadTwoPi = 2.0f * std::numbers::pi_v<float>;

void SubDivSetVector(float* pfOut, const SVector3& v)
{
    pfOut[0] = v.x;
    pfOut[1] = v.y;
    pfOut[2] = v.z;
}

SVector3 SubDivGetVector(const float* pfIn)
{
    return SVector3(pfIn[0], pfIn[1], pfIn[2]);
}

// A corner from a ring vertex: position, displacement, relax weight, U and V.
void SubDivCornerFromVertex(SCageFace::SCorner& corner, const SCageVertex& vertex)
{
    SubDivSetVector(corner.m_afPosition, vertex.m_vecPosition);
    SubDivSetVector(corner.m_afDisplacement, vertex.m_vecDisplacement);
    corner.m_fRelaxWeight = vertex.m_fRelaxWeight;
    corner.m_afTexCoords[0] = vertex.m_afTexCoords[0];
    corner.m_afTexCoords[1] = vertex.m_afTexCoords[1];
}

// Where a unit disc point lands in the cap's texture.
void SubDivDiscTexCoords(float fAngle, float fScale, float fTurnDegrees, float& fU, float& fV)
{
    const float x = std::cos(fAngle) * fScale;
    const float y = std::sin(fAngle) * fScale;
    const float a = fTurnDegrees * 0.017453292f;
    const float xr = x * std::cos(a) - y * std::sin(a);
    const float yr = x * std::sin(a) + y * std::cos(a);
    // Maps the range -1 to 1 onto 0 to 1: with no turn, angle 0 at scale 1 gives (1, 0.5), and
    // scale 0 gives the texture's middle (0.5, 0.5).
    fU = (xr + 1.0f) * 0.5f;
    fV = (yr + 1.0f) * 0.5f;
}
} // namespace

void CSubDivNode::BuildQuads()
{
    if (FindOwningCage() == nullptr || m_vecRings.empty())
        return;
    std::lock_guard<std::mutex> lock(m_quadLock);
    const std::size_t R = m_vecRings.size();
    const std::size_t V = R > 0 ? std::size_t(m_vecRings[0].m_nVertexCount) : 0;
    const std::size_t I = m_vecIntersectionRing.size();
    // The first ring's vertex count is used for every ring, so the vertex array must hold R full
    // rows before anything is indexed.
    if (V == 0 || m_vecRingVertices.size() < R * V)
        return;
    // R rings have R - 1 rows between them. With 5 rings, 8 vertices and an intersection ring of
    // 8, the body has 32 quads and the array starts with 40.
    const std::size_t uiBody = (R - 1) * V;
    m_vecQuads.assign(uiBody + I, SCageFace());
    m_vecQuadFaces.assign(uiBody + I, SQuadFace());

    // Per ring: the level-1 and level-2 wind weights.
    const bool bModern = SVertexAttributes::CurrentMode() > 5;
    std::vector<std::array<float, 2>> aafWind(R);
    for (std::size_t j = 0; j < R; ++j)
    {
        const float* a = m_vecRings[j].m_sAttributes.m_afValues;
        // The older modes keep the weight in the whole part as thousandths and something else may
        // follow the point, so the fraction is cut off: 750.3 becomes 0.75.
        aafWind[j] = bModern ? std::array<float, 2>{a[0], a[2]}
                             : std::array<float, 2>{float(int(a[0])) / 1000.0f, float(int(a[2])) / 1000.0f};
    }
    const auto ringCorner = [&](SCageFace::SCorner& corner, std::size_t j, std::size_t k) {
        // Column V is column 0 again in position, but takes its texture coordinates from the seam
        // vertices. Without that, the last quad would run its texture backwards across the whole
        // width.
        const bool bSeam = k == V;
        SubDivCornerFromVertex(corner, m_vecRingVertices[j * V + (bSeam ? 0 : k)]);
        if (bSeam)
        {
            corner.m_afTexCoords[0] = m_vecSeamVertices[j].m_afTexCoords[0];
            corner.m_afTexCoords[1] = m_vecSeamVertices[j].m_afTexCoords[1];
        }
        corner.m_afWind[0] = aafWind[j][0];
        corner.m_afWind[1] = aafWind[j][1];
        corner.m_fExtra = m_vecRings[j].m_fPositionFraction;
    };

    std::size_t q = I;
    for (std::size_t j = 0; j + 1 < R; ++j)
    {
        // BuildCap finds the rim through this index. With 5 rings of 8 and 8 band quads, the last
        // row starts at 8 + 3 * 8 = 32.
        if (j + 2 == R)
            m_nLastRowFirstQuad = int(q);
        for (std::size_t k = 0; k < V; ++k, ++q)
        {
            SCageFace& quad = m_vecQuads[q];
            quad.m_pOwner = this;
            quad.m_nPart = 0;
            quad.m_ucFlagA = 1;
            quad.m_ucSkinFace = 1;
            ringCorner(quad.m_aCorners[0], j + 1, k + 1);
            ringCorner(quad.m_aCorners[1], j + 1, k);
            ringCorner(quad.m_aCorners[2], j, k);
            ringCorner(quad.m_aCorners[3], j, k + 1);
            SQuadFace& face = m_vecQuadFaces[q];
            // The face indices wrap to column 0, so neighbours across the seam share vertices and
            // AttachSubdivisionChild can cancel their common edge, although the texture breaks
            // there.
            const std::size_t k1 = (k + 1) % V;
            face.m_anVertices[0] = std::int32_t((j + 1) * V + k1);
            face.m_anVertices[1] = std::int32_t((j + 1) * V + k);
            face.m_anVertices[2] = std::int32_t(j * V + k);
            face.m_anVertices[3] = std::int32_t(j * V + k1);
        }
    }

    // Band quads pair with body columns one to one, so the intersection ring must have exactly one
    // point per column.
    if (I > 0 && R > 1 && I == V && !m_bIntersectionFailed)
    {
        // afArc[m] is the distance along the intersection ring to point m, and the extra last
        // entry is the full perimeter. It later spreads U by length instead of by point count.
        std::vector<float> afArc(I + 1, 0.0f);
        for (std::size_t m = 0; m < I; ++m)
            afArc[m + 1] = afArc[m] + (m_vecIntersectionRing[(m + 1) % I].m_vecPosition -
                                       m_vecIntersectionRing[m].m_vecPosition)
                                          .Length();
        // The intersection points go behind the ring vertices, so H is read before the insert;
        // band faces refer to them as H + m.
        const std::size_t H = m_vecRingVertices.size();
        m_vecRingVertices.insert(m_vecRingVertices.end(), m_vecIntersectionRing.begin(), m_vecIntersectionRing.end());
        for (std::size_t m = 0; m < I; ++m)
        {
            const std::size_t m1 = (m + 1) % I;
            SCageFace& band = m_vecQuads[m];
            const SCageFace& body = m_vecQuads[I + m];
            band.m_pOwner = this;
            band.m_nPart = 0;
            band.m_ucFlagA = 1;
            // A cleared m_ucSkinFace keeps children from cutting holes into the band.
            band.m_ucSkinFace = 0;
            // The band's upper edge reuses the lower edge of the first body row, corner 3 as 0 and
            // corner 2 as 1, so both meet without a gap and with the same winding.
            band.m_aCorners[0] = body.m_aCorners[3];
            band.m_aCorners[1] = body.m_aCorners[2];
            for (int c : {0, 1})
                band.m_aCorners[c].m_fExtra = 0.0f;
            for (const auto& [c, nVertex] : {std::pair{2, m}, std::pair{3, m1}})
            {
                SCageFace::SCorner& corner = band.m_aCorners[c];
                corner = SCageFace::SCorner();
                SubDivSetVector(corner.m_afPosition, m_vecIntersectionRing[nVertex].m_vecPosition);
                SubDivSetVector(corner.m_afDisplacement, m_vecIntersectionDisplacement[nVertex]);
                // Corner 2 lies below corner 1 and corner 3 below corner 0, so each lower corner
                // inherits the weight and U of the one above it.
                corner.m_fRelaxWeight = band.m_aCorners[c == 2 ? 1 : 0].m_fRelaxWeight;
                corner.m_afTexCoords[0] = band.m_aCorners[c == 2 ? 1 : 0].m_afTexCoords[0];
                corner.m_afTexCoords[1] = m_fIntersectionV;
            }
            SQuadFace& face = m_vecQuadFaces[m];
            face.m_anVertices[0] = std::int32_t(m1);
            face.m_anVertices[1] = std::int32_t(m);
            face.m_anVertices[2] = std::int32_t(H + m);
            face.m_anVertices[3] = std::int32_t(H + m1);
        }
        RelaxIntersectionRim(I);
        const float u0 = m_vecQuads[0].m_aCorners[2].m_afTexCoords[0];
        const float u1 = m_vecQuads[I - 1].m_aCorners[3].m_afTexCoords[0];
        const float P = afArc[I];
        for (std::size_t m = 0; m < I; ++m)
        {
            const float fTo = P > 0.0f ? (u1 - u0) / P : 0.0f;
            // U is spread over the band's lower edge by arc length. With U from 0 to 2 and a
            // perimeter of 10, a point 2.5 along gets 0.5.
            m_vecQuads[m].m_aCorners[2].m_afTexCoords[0] = u0 + fTo * afArc[m];
            m_vecQuads[m].m_aCorners[3].m_afTexCoords[0] = u0 + fTo * afArc[m + 1];
        }
    }
    else if (I > 0)
    {
        // No band: the quads before the body stay out of the cage.
        m_vecQuads.erase(m_vecQuads.begin(), m_vecQuads.begin() + std::ptrdiff_t(I));
        m_vecQuadFaces.erase(m_vecQuadFaces.begin(), m_vecQuadFaces.begin() + std::ptrdiff_t(I));
        // The erased entries stood before the body, so the stored index moves with it: 32 becomes
        // 24 when 8 are removed.
        m_nLastRowFirstQuad -= int(I);
    }
    // The cap takes its direction from the last two rings, so a single ring gets none.
    if (R > 1)
        BuildCap();
    // Registration comes last, once the quads are complete; a limb with no quads or a failed
    // intersection is not registered.
    if (!m_vecQuads.empty() && !m_bIntersectionFailed)
    {
        if (CNode* pCage = FindOwningCage())
            pCage->AddParticipant(this);
    }
}

void CSubDivNode::RelaxIntersectionRim(std::size_t I)
{
    if (m_vecRings.size() < 2 || m_vecRingVertices.size() < 2 * I)
        return;
    std::vector<SVector3> aMid(I);
    SVector3 c;
    for (std::size_t m = 0; m < I; ++m)
    {
        // I + m is vertex m of ring 1, so the target starts halfway between that ring and the
        // parent's surface.
        aMid[m] = (m_vecIntersectionRing[m].m_vecPosition + m_vecRingVertices[I + m].m_vecPosition) * 0.5f;
        c += aMid[m];
    }
    c /= float(I);
    std::vector<float> afR(I);
    for (std::size_t m = 0; m < I; ++m)
        afR[m] = (aMid[m] - c).Length();
    const auto [itMin, itMax] = std::minmax_element(afR.begin(), afR.end());
    // A perfectly even rim needs no smoothing. Passing this test also means the largest radius is
    // above zero, so rt can be divided by.
    if (!(*itMax - *itMin > 0.0f))
        return;
    const float rt = (*itMin + *itMax) * 0.5f;
    std::vector<float> afW(I);
    // The weight is the relative distance from the middle radius and stays between 0 and 1. With
    // radii from 2 to 4, rt is 3: a point at 4 gets 1/3, one at 3 gets 0 and does not move.
    for (std::size_t m = 0; m < I; ++m)
        afW[m] = std::fabs(afR[m] - rt) / rt;
    for (int nPass = 0; nPass < 10; ++nPass)
    {
        // Each pass reads a copy of the previous one, so the result does not depend on which point
        // is moved first.
        const std::vector<SVector3> aPrevious = aMid;
        for (std::size_t m = 0; m < I; ++m)
            aMid[m] = aPrevious[m] + ((aPrevious[(m + I - 1) % I] + aPrevious[(m + 1) % I]) * 0.5f - aPrevious[m]) * afW[m];
    }
    const float VA = m_fIntersectionV;
    for (std::size_t m = 0; m < I; ++m)
    {
        const std::size_t mPrev = (m + I - 1) % I;
        const SVector3 P0 = m_vecRingVertices[m].m_vecPosition;
        const SVector3 A = m_vecIntersectionRing[m].m_vecPosition;
        const SVector3 vecOffset = aMid[m] - P0;
        const float da = (A - aMid[m]).Length();
        const float dp = (P0 - aMid[m]).Length();
        // h is the rim's share of the way from the intersection ring, and V is scaled by it to
        // follow the move. With da = 1 and dp = 3, h is 0.25, so V at 2 above a base of 0 becomes
        // 0.5. If both distances are zero, V stays.
        const float h = da + dp > 0.0f ? da / (dp + da) : 1.0f;
        // These four corners, two from the band and two from the body, meet at ring 0's vertex m.
        // They must get the same offset, or the surface would open there.
        SCageFace::SCorner* apCorners[4] = {&m_vecQuads[m].m_aCorners[1], &m_vecQuads[mPrev].m_aCorners[0],
                                            &m_vecQuads[I + m].m_aCorners[2], &m_vecQuads[I + mPrev].m_aCorners[3]};
        for (SCageFace::SCorner* pCorner : apCorners)
        {
            const SVector3 vecRim = SubDivGetVector(pCorner->m_afRelaxation) + vecOffset;
            SubDivSetVector(pCorner->m_afRelaxation, vecRim);
            pCorner->m_afTexCoords[1] = VA + (pCorner->m_afTexCoords[1] - VA) * h;
        }
    }
}

// Shapes the limb's end in three steps: it displaces the last ring, adds a border with an optional
// lip, and closes the middle as a textured disc. It changes the last body row in place, so that
// row must exist first.
void CSubDivNode::BuildCap()
{
    const std::size_t R = m_vecRings.size();
    const std::size_t V = std::size_t(m_vecRings[0].m_nVertexCount);
    const SSpinePoint& last = m_vecRings[R - 1];
    const SSpinePoint& before = m_vecRings[R - 2];
    const SVector3 T = (last.m_vecPosition - before.m_vecPosition).Normalized();
    const float rL = last.m_fRadius;
    const float fSpan = last.m_fLength - before.m_fLength;
    // V per unit of length in the last row. The cap continues at this rate, so the bark texture
    // does not jump in scale at the rim.
    const float dV = fSpan != 0.0f ? (last.m_fBaseTexV - before.m_fBaseTexV) / fSpan : 1.0f;

    const float b = std::clamp(ParamFloat(R_CAP_BORDER), 0.0f, 1.0f);
    const float off = ParamFloat(R_CAP_OFFSET);
    // The lip scales with the border as well as the radius, so a border of 0 also removes the lip.
    const float fLip = ParamFloat(R_CAP_LIP) * rL * b;
    const float fSharp = ParamFloat(R_CAP_LIP_SHARPNESS);
    const float fSlope = ParamFloat(R_CAP_SLOPE) * rL;
    const float phiS = ParamFloat(R_CAP_ANGLE) * kfSubDivQuadTwoPi;
    // A lip needs three bands, up, across and down; a plain border needs one.
    const int n = fLip != 0.0f ? 3 : 1;
    const float fCoverage = std::clamp(ParamFloat(R_TEX_CAP_COVERAGE), 0.0f, 1.0f);
    const float fTexAngle = ParamFloat(R_TEX_CAP_ANGLE) * 360.0f;
    const std::int32_t nSource = ParamInt(R_DISPLACEMENT_CAP_SOURCE);
    const float fUVTile = ParamFloat(R_DISPLACEMENT_CAP_UV_TILE);
    const float fMapTurn = ParamFloat(R_DISPLACEMENT_CAP_ANGLE) * kfSubDivQuadTwoPi;
    const float fAmount = ParamFloat(R_DISPLACEMENT_CAP_AMOUNT) * rL * ParamCurve(0.0f, R_DISPLACEMENT_CAP_AMOUNT);
    const float fRelax = ParamFloat(R_BRANCH_INTERSECTION_RELAX_SCALE) * rL * ParamCurve(1.0f, R_BRANCH_INTERSECTION_RELAX_SCALE);
    const std::size_t uiRow = std::size_t(m_nLastRowFirstQuad);
    if (uiRow + V > m_vecQuads.size())
        return;

    // The rim: corner 1 of rim quad i carries vertex i, corner 0 vertex i + 1.
    std::vector<SCageFace::SCorner> aRim(V + 1);
    SVector3 vecCentre;
    for (std::size_t i = 0; i < V; ++i)
    {
        const float theta = float(i) / float(V) * kfSubDivQuadTwoPi;
        const float x = std::cos(theta) * fCoverage * fUVTile + ParamFloat(R_DISPLACEMENT_CAP_U_OFFSET);
        const float y = std::sin(theta) * fCoverage * fUVTile + ParamFloat(R_DISPLACEMENT_CAP_V_OFFSET);
        const float u = x * std::cos(fMapTurn) - y * std::sin(fMapTurn);
        const float v = x * std::sin(fMapTurn) + y * std::cos(fMapTurn);
        const float s = SampleDisplacement(nSource, m_nCapMaterial, u, v);
        // A sample of 0.5 leaves the rim level. The slope term runs from fSlope at angle phiS to 0
        // on the opposite side. With fAmount 2, a sample of 0.75 and a slope of 1 at phiS, h is
        // 0.5 + 1 = 1.5.
        const float h = (s - 0.5f) * fAmount + (std::cos(theta - phiS) + 1.0f) * 0.5f * fSlope;
        SCageFace::SCorner& own = m_vecQuads[uiRow + i].m_aCorners[1];
        SCageFace::SCorner& next = m_vecQuads[uiRow + (i + V - 1) % V].m_aCorners[0];
        // Vertex i belongs to two quads of the row, and both copies move together so that the row
        // does not tear.
        for (SCageFace::SCorner* pCorner : {&own, &next})
        {
            SubDivSetVector(pCorner->m_afPosition, SubDivGetVector(pCorner->m_afPosition) + T * h);
            pCorner->m_afTexCoords[1] += h * dV;
        }
        // The ring vertex follows its corners, because AttachSubdivisionChild takes the positions
        // of a child's rim from m_vecRingVertices.
        SCageVertex& vertex = m_vecRingVertices[(R - 1) * V + i];
        vertex.m_vecPosition = SubDivGetVector(own.m_afPosition);
        vertex.m_afTexCoords[0] = own.m_afTexCoords[0];
        vertex.m_afTexCoords[1] = own.m_afTexCoords[1];
        aRim[i] = own;
        vecCentre += SubDivGetVector(own.m_afPosition) + SubDivGetVector(own.m_afDisplacement);
    }
    // The seam's copy keeps U one tile on.
    aRim[V] = m_vecQuads[uiRow + V - 1].m_aCorners[0];
    // The centre averages the displaced rim points, and the seam's repeat of vertex 0 is not
    // counted.
    vecCentre /= float(V);
    m_vecCapCenter = vecCentre;

    // Cap rings from the rim to the border (and the lip), V + 1 records each.
    struct SCapRecord
    {
        SVector3 m_vecPosition;
        // Length walked from the rim along this column, which becomes the V coordinate.
        float m_fDistance = 0.0f;
    };
    std::vector<std::vector<SCapRecord>> aaRings(std::size_t(n) + 1, std::vector<SCapRecord>(V + 1));
    for (int i = 0; i <= n; ++i)
    {
        float t = float(i) / float(n);
        // Sharpness pulls ring 1 toward the rim and ring 2 toward the inner edge. At 0.5 the steps
        // 0, 1/3, 2/3, 1 become 0, 1/6, 5/6, 1; at 1 the rings pair up and the lip gets straight
        // sides.
        if (fLip != 0.0f && i == 1)
            t = t - t * fSharp;
        else if (fLip != 0.0f && i == 2)
            t = t + (1.0f - t) * fSharp;
        for (std::size_t j = 0; j <= V; ++j)
        {
            // The modulo puts column V exactly on column 0, which closes the ring; only the
            // texture coordinates differ.
            const SVector3 P = SubDivGetVector(aRim[j % V].m_afPosition);
            SCapRecord& record = aaRings[std::size_t(i)][j];
            record.m_vecPosition = P + (vecCentre - P) * (t * b) + T * (t * rL * off);
            if (fLip != 0.0f && (i == 1 || i == 2))
                record.m_vecPosition += T * fLip;
            if (i > 0)
                record.m_fDistance = aaRings[std::size_t(i - 1)][j].m_fDistance +
                                     (record.m_vecPosition - aaRings[std::size_t(i - 1)][j].m_vecPosition).Length();
        }
    }

    const auto capHeader = [&](SCageFace& quad, int nChannel) {
        quad.m_pOwner = this;
        // Part 0 is shared with the body and the band, while the disc quads use part 1.
        quad.m_nPart = nChannel;
        quad.m_ucFlagA = 1;
        quad.m_ucSkinFace = 0;
    };
    // A cap corner takes U, displacement and wind of the rim corner of its column.
    const auto capCorner = [&](SCageFace::SCorner& corner, const SVector3& P, std::size_t j, float fDistance) {
        corner = aRim[j];
        SubDivSetVector(corner.m_afPosition, P);
        SubDivSetVector(corner.m_afRelaxation, SVector3());
        corner.m_afTexCoords[1] = aRim[j].m_afTexCoords[1] + dV * fDistance;
        corner.m_fRelaxWeight = fRelax;
        corner.m_fExtra = 1.0f;
    };
    for (int i = 0; i < n; ++i)
    {
        const std::vector<SCapRecord>& aInner = aaRings[std::size_t(i + 1)];
        const std::vector<SCapRecord>& aOuter = aaRings[std::size_t(i)];
        for (std::size_t k = 0; k < V; ++k)
        {
            SCageFace& quad = m_vecQuads.emplace_back();
            // Cap quads have no ring vertices, but an empty face keeps the two arrays in step.
            m_vecQuadFaces.emplace_back();
            capHeader(quad, 0);
            capCorner(quad.m_aCorners[0], aInner[k + 1].m_vecPosition, k + 1, aInner[k + 1].m_fDistance);
            capCorner(quad.m_aCorners[1], aInner[k].m_vecPosition, k, aInner[k].m_fDistance);
            capCorner(quad.m_aCorners[2], aOuter[k].m_vecPosition, k, aOuter[k].m_fDistance);
            capCorner(quad.m_aCorners[3], aOuter[k + 1].m_vecPosition, k + 1, aOuter[k + 1].m_fDistance);
        }
    }

    // Inner rings toward the apex, textured as a disc.
    const int nInner = std::max(ParamInt(R_SEGMENTS_CAP_RINGS), 1) - 1;
    const SVector3 vecApex = vecCentre + T * (off * rL);
    const std::vector<SCapRecord>& aBorder = aaRings.back();
    // f runs from 0 at the border to 1 at the apex. Displacement and texture radius shrink with
    // it, so columns meeting in the middle agree there.
    const auto discCorner = [&](SCageFace::SCorner& corner, std::size_t j, float f) {
        corner = aRim[j];
        const SVector3 P = aBorder[j].m_vecPosition + (vecApex - aBorder[j].m_vecPosition) * f;
        SubDivSetVector(corner.m_afPosition, P);
        SubDivSetVector(corner.m_afRelaxation, SVector3());
        SubDivSetVector(corner.m_afDisplacement, SubDivGetVector(aRim[j].m_afDisplacement) * (1.0f - f));
        SubDivDiscTexCoords(float(j) / float(V) * kfSubDivQuadTwoPi, fCoverage * (1.0f - f), fTexAngle,
                            corner.m_afTexCoords[0], corner.m_afTexCoords[1]);
        corner.m_fRelaxWeight = fRelax;
        corner.m_fExtra = 1.0f;
    };
    for (int qRing = 1; qRing <= nInner; ++qRing)
    {
        // Dividing by nInner + 1 leaves the last step for the closing quads. With 2 inner rings,
        // the rings end at 1/3 and 2/3.
        const float f0 = float(qRing - 1) / float(nInner + 1);
        const float f1 = float(qRing) / float(nInner + 1);
        for (std::size_t k = 0; k < V; ++k)
        {
            SCageFace& quad = m_vecQuads.emplace_back();
            m_vecQuadFaces.emplace_back();
            capHeader(quad, 1);
            discCorner(quad.m_aCorners[0], k + 1, f1);
            discCorner(quad.m_aCorners[1], k, f1);
            discCorner(quad.m_aCorners[2], k, f0);
            discCorner(quad.m_aCorners[3], k + 1, f0);
        }
    }
    if (V != 1)
    {
        const float w = float(nInner) / float(nInner + 1);
        // Each closing quad spans two columns and the apex, which keeps the middle free of
        // triangles. With 8 vertices, 4 quads cover columns 0-2, 2-4, 4-6 and 6-8, the last one
        // ending on the seam's copy.
        for (std::size_t m = 0; 2 * m < V - 1; ++m)
        {
            SCageFace& quad = m_vecQuads.emplace_back();
            m_vecQuadFaces.emplace_back();
            capHeader(quad, 1);
            discCorner(quad.m_aCorners[0], 2 * m + 2, w);
            discCorner(quad.m_aCorners[1], 2 * m, w);
            SCageFace::SCorner& apex = quad.m_aCorners[1];
            apex = aRim[2 * m];
            SubDivSetVector(apex.m_afPosition, vecApex);
            SubDivSetVector(apex.m_afRelaxation, SVector3());
            SubDivSetVector(apex.m_afDisplacement, SVector3());
            // The texture's middle, which is also what SubDivDiscTexCoords gives at scale 0.
            apex.m_afTexCoords[0] = 0.5f;
            apex.m_afTexCoords[1] = 0.5f;
            apex.m_fRelaxWeight = fRelax;
            apex.m_fExtra = 1.0f;
            discCorner(quad.m_aCorners[2], 2 * m, w);
            discCorner(quad.m_aCorners[3], 2 * m + 1, w);
        }
    }
}
