/*
 * Sizes and places the rings of vertices that form a branch's skin, then gives them normals,
 * tangents and binormals. BuildSkinRings settles a vertex count for each spine point, checks the
 * memory budget, allocates and writes positions, which its weld and bend passes then adjust.
 * ComputeSkinFrames measures directions on those positions, so they must be in place first, and it
 * hands extensions on to SmoothExtensionNormals. ShapeStitchStart pulls the first rings onto a
 * parent stitch. All of them work through the record, where a spine point's m_nFirstVertex and
 * m_nVertexCount locate its ring in the main skin's vertex array.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/CNoiseGenerator.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/branch/SFlareSettings.h"
#include "nodes/branch/SShapeDisplacementSettings.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvMappingSettings.h"
#include "nodes/branch/SWeldBand.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// Index of the ring vertex at fraction g, halves rounding up.
inline int SkinRingVertexAtFraction(int nSize, float g)
{
    // With 5 vertices and g = 0.375 the sum is 4 * 0.375 + 0.5 = 2, so vertex 2 is taken. An empty
    // ring gives index 0 rather than -1, so a caller has to rule out empty rings itself.
    return std::clamp(int(std::floor(float(nSize - 1) * g + 0.5f)), 0, std::max(nSize - 1, 0));
}

// The point at fraction g around a ring, linear between the two vertices around it.
SVector3 SkinSampleRingPosition(const SMeshVertex* pRing, int nSize, float g)
{
    // A single vertex has no pair to blend, and nSize - 2 below would be negative. pRing must
    // point at a vertex even here.
    if (nSize <= 1)
        return pRing[0].m_vecPosition;
    const float fAt = std::clamp(g, 0.0f, 1.0f) * float(nSize - 1);
    // The cap at nSize - 2 keeps i0 + 1 inside the ring. With 5 vertices and g = 1, fAt is 4, i0
    // is 3 and t is 1, which lands on the last vertex.
    const int i0 = std::min(int(fAt), nSize - 2);
    const float t = fAt - float(i0);
    return pRing[i0].m_vecPosition + (pRing[i0 + 1].m_vecPosition - pRing[i0].m_vecPosition) * t;
}
} // namespace

// A property without a curve, or a node without a generator, counts as 1, which leaves the setting
// it multiplies unchanged. An fX outside 0 to 1 reads the nearest end of the curve.
float CBranchNode::SkinCurveAt(int nRecord, float fX) const
{
    const ZelBezierSpline* pCurve = m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(nRecord) : nullptr;
    if (pCurve == nullptr)
        return 1.0f;
    // The curve's value at x, not its density sampling.
    return EvaluateParameterCurve(std::clamp(fX, 0.0f, 1.0f), nRecord);
}

// Ring counts include the closing vertex at the seam, so the minimum of 4 still leaves a ring with
// three sides.
int CBranchNode::ComputeSkinRadialSegments(float fDetail, int nLevel) const
{
    return std::clamp(ComputeRadialSegments(fDetail, nLevel), 4, 65536);
}

// Adds up the distances between the vertices of a trial ring of radius m_fRadius, turned by the
// given angles in degrees, and the cage vertices of the same index. A smaller sum is a better fit,
// which is what the search in BuildSkinRings compares. Without a cage the sum is 0 for every
// angle.
float CBranchNode::MeasureRingAlignment(float fAngle, float fBaseAngle, const SSpinePoint& point, int nCount) const
{
    if (!m_pSubdivision)
        return 0.0f;
    const std::vector<SCageVertex>& aCage = m_pSubdivision->m_vIntersectionRing;
    float fSum = 0.0f;
    // The closing vertex is left out because it repeats the first. With nCount = 9, eight vertices
    // are compared at steps of 45 degrees. A count of 1 never enters the loop, so nCount - 1 is
    // not zero as a divisor.
    for (int i = 0; i + 1 < nCount && std::size_t(i) < aCage.size(); ++i)
    {
        SMatrix3x3 mat = point.m_mFrame;
        mat.RotateZ(fAngle + fBaseAngle + 360.0f * float(i) / float(nCount - 1));
        fSum += (point.m_vecPosition + mat.GetRow(0) * m_fRadius - aCage[std::size_t(i)].m_vecPosition).Length();
    }
    return fSum;
}

void CBranchNode::SmoothExtensionNormals(SBranchLodGeometry& record) const
{
    const float fSmooth = GetFloatSetting(R_EXTENSIONS_SKIN_NORMAL_SMOOTH);
    if (fSmooth == 0.0f)
        return;
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SMeshVertex* pVertices = record.m_sMainSkin.m_pVertices;
    if (pVertices == nullptr)
        return;
    // Each ring leans toward the smoothed ring before it, so the joint's shading fades out along the skin.
    for (std::size_t i = 1; i < aPoints.size(); ++i)
    {
        const SSpinePoint& before = aPoints[i - 1];
        const SSpinePoint& point = aPoints[i];
        // A setting of 0.5 with a curve value of 0.6 gives w = 0.3, which moves the normal 30
        // percent of the way to its neighbour. The clamp stops a larger product from overshooting
        // it.
        const float w = std::clamp(SkinCurveAt(R_EXTENSIONS_SKIN_NORMAL_SMOOTH, point.m_fPositionFraction) * fSmooth,
                                   0.0f, 1.0f);
        const int n = point.m_nVertexCount;
        for (int k = 0; k < n; ++k)
        {
            // Neighbouring rings can differ in size, so vertices are paired by their fraction
            // around the ring. Vertex 4 of 9 lies at 0.5 and pairs with vertex 2 of a ring of 5.
            const float g = float(k) / float(std::max(n - 1, 1));
            const int kBefore = SkinRingVertexAtFraction(before.m_nVertexCount, g);
            SMeshVertex& vertex = pVertices[point.m_nFirstVertex + k];
            const SVector3& vecBefore = pVertices[before.m_nFirstVertex + kBefore].m_vecNormal;
            SVector3 vecNormal = vertex.m_vecNormal + (vecBefore - vertex.m_vecNormal) * w;
            // Opposed normals can cancel out at some weights. The vertex then keeps the normal it
            // had.
            if (vecNormal.Normalize() != 0.0f)
                vertex.m_vecNormal = vecNormal;
        }
    }
}

void CBranchNode::ShapeStitchStart(SBranchLodGeometry& record) const
{
    CNode* pParent = GetParentNode();
    float fInset = 0.0f;
    float fLength = 0.0f;
    float fReach = 0.0f;
    // A blend length of zero or NaN ends the work here, before it becomes the divisor in the
    // weight lookup below.
    if (pParent == nullptr || !pParent->GetChildBlendSettings(fInset, fLength, fReach) || !(fLength > 0.0f))
        return;
    const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SMeshVertex* pVertices = record.m_sMainSkin.m_pVertices;
    if (pVertices == nullptr)
        return;
    // The spine's start sits inside the stitch, so rays cast outward from the rings find its surface.
    for (std::size_t i = 0; i < aPoints.size() && aPoints[i].m_fLength <= fLength; ++i)
    {
        // Rings are taken from the start up to the first one whose m_fLength exceeds the blend
        // length. With a length of 2 and rings at 0, 1, 2 and 3, the first three are shaped, their
        // weights looked up at 0, 0.5 and 1.
        const SSpinePoint& point = aPoints[i];
        const float fWeight = pParent->GetChildShapingValue(point.m_fLength / fLength);
        const SVector3 vecBack = point.m_mFrame.GetRow(2) * -1.0f;
        const SVector3& C = point.m_vecPosition;
        const int n = point.m_nVertexCount;
#pragma omp parallel for schedule(static) if (!omp_in_parallel() && n >= 64)
        // Each pass writes just its own vertex, so the vertices of a ring can be shared among
        // threads. Rings under 64 vertices, and calls already inside a parallel region, stay on
        // one thread.
        for (int k = 0; k < n; ++k)
        {
            SMeshVertex& vertex = pVertices[point.m_nFirstVertex + k];
            // A vertex on its centre has no direction to cast along; its zero ray finds nothing.
            SVector3 D = vertex.m_vecPosition - C;
            D.Normalize();
            // A ring whose ray misses takes the offset of the nearest earlier ring that hits.
            for (int j = int(i); j >= 0; --j)
            {
                // The ray starts from ring j's centre but keeps this vertex's direction, and the
                // distance it finds is laid off from C. Other rings are read through their spine
                // points and not their vertices, so vertices that have already moved do not
                // disturb later rays.
                const SVector3& Cj = aPoints[std::size_t(j)].m_vecPosition;
                SMeshVertex hit;
                const float e = pParent->CastStitchRay(Cj, D, vecBack, hit);
                // Written as negations so that NaN is rejected too. A distance of fReach or more
                // counts as a miss and the search steps back one ring. A vertex that misses from
                // every ring stays where it is.
                if (!(e > 0.0f) || !(e < fReach))
                    continue;
                const SVector3 vecOffset = D * e;
                // The target lies on the ray, short of the surface by the inset. With e = 2 and an
                // inset of 0.25 it is 1.5 from C, and a weight of 0.5 moves the vertex halfway
                // there.
                vertex.m_vecPosition += (vecOffset * (1.0f - fInset) + C - vertex.m_vecPosition) * fWeight;
                break;
            }
        }
    }
}

// Returns false when the skin does not fit the budget, in which case the rings are left empty. A
// record without spine points returns true with no vertices. The order inside matters: counts fix
// the offsets, the offsets fix the allocation, and the weld and smoothing passes need every ring
// placed.
bool CBranchNode::BuildSkinRings(SBranchLodGeometry& record, float fDetail, int nLevel,
                                 const SUvMappingSettings& settings)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SSkinMesh& skin = record.m_sMainSkin;
    if (m_fRadius == 0.0f)
        SetState(NS_HAS_SKIN, false);
    const int nPoints = int(aPoints.size());

    // Ring sizes.
    int m = ComputeSkinRadialSegments(fDetail, nLevel);
    int j = -1;
    const bool bExtension = TestState(NS_EXTENSION);
    // A reversed extension runs its rings the other way round, so its faces still look out.
    const bool bReversed = TestState(NS_REVERSED_EXTENSION);
    if (m_nSplitParts == 2)
    {
        // A tile count below one would make every count qualify or none.
        const int s = std::max(1, int(std::floor(settings.m_fUTileCount + 0.5f)));
        // Finds the first count, closing vertex included, whose steps divide evenly among the
        // tiles, with at least 3 * s vertices. For s = 4 and m = 10 the search starts at 12 and
        // stops at 13, which is 12 steps or three per tile. An extension keeps m and uses j as the
        // size its rings grow toward.
        j = std::max(m, 3 * s);
        while ((j - 1) % s != 0)
            ++j;
        if (!bExtension)
            m = j;
    }
    const bool bParticipant = (m_uiBranchFlags & kuSubdivisionParticipant) != 0;
    const int nCage = bParticipant && m_pSubdivision ? int(m_pSubdivision->m_vIntersectionRing.size()) : 0;
    // An odd count means an even number of steps around the ring. A cage then overrides this with
    // its own size plus the closing vertex, except on an extension.
    if (bParticipant && m % 2 == 0)
        ++m;
    if (nCage > 0 && !bExtension)
        m = nCage + 1;
    int o = SnapSegmentCount(m, settings);
    // A child of a stitch starts from the stitch's ring and keeps its size.
    CNode* pParent = GetParentNode();
    std::vector<SMeshVertex> aStitchRing;
    if (pParent != nullptr && pParent->IsStitch())
        pParent->GetStitchRing(nLevel, aStitchRing);
    const bool bStitch = !aStitchRing.empty();
    // The stitch's ring replaces the snapped count, and one vertex is added to close the ring.
    if (bStitch)
        o = int(aStitchRing.size()) + 1;
    // A welded skin starts on the weld band, so its rings up to the weld ring have the band's size.
    const bool bWelded = (m_uiBranchFlags & kuWelded) != 0;
    const SWeldBand* pBand = bWelded ? m_pWeld.get() : nullptr;
    const int nBandPoints = pBand != nullptr ? pBand->GetPointCount() : 0;
    // K stays -1 without a usable band, and that value switches off the weld handling further
    // down. A band of one point is not enough to set the ring sizes.
    const int K = nBandPoints >= 2 ? pBand->m_nWeldRing : -1;
    const float fWeldRadial = bWelded ? SkinCurveAt(R_DYNAMIC_LOD_RADIAL_SEGMENTS, fDetail) : 1.0f;
    // Quads between rings pair vertices, so ring sizes keep the parity of the snapped count.
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const bool bQuads = pModel != nullptr && pModel->IsBranchGeometryQuads();
    std::uint64_t uiTotal = 0;
    for (SSpinePoint& point : aPoints)
    {
        const int nPoint = int(&point - aPoints.data());
        const float f = point.m_fPositionFraction;
        // This value scales the ring's count above the minimum of 4. A curve that yields NaN or
        // infinity is read as 1, since converting such a number to int below has no defined
        // result.
        float t = SkinCurveAt(R_SEGMENTS_RADIAL_ABSOLUTE, f);
        if (!std::isfinite(t))
            t = 1.0f;
        if (nPoint == 0 && bStitch)
            t = 1.0f;
        t *= fWeldRadial;
        int n;
        if (bParticipant)
        {
            // The first two rings match the cage, and later ones take the snapped count, raised by
            // one where needed to keep the same parity as the cage ring. With 8 cage vertices and
            // o = 12, the first two have 9 vertices and the rest 13.
            n = std::max(o, 4);
            if (nCage > 0 && &point - aPoints.data() < 2)
                n = std::max(nCage + 1, 4);
            if ((n - (nCage > 0 ? nCage + 1 : o)) % 2 != 0)
                ++n;
        }
        else
        {
            int b = o;
            // Only the part above 4 is scaled, so o = 20 and t = 0.5 give 16 * 0.5 + 4 = 12. At t
            // = 1 the count is o.
            if (m_nSplitParts == 1)
                b = int(std::clamp(float(o - 4) * t + 4.0f, 0.0f, 65536.0f));
            // The count moves from b at the start of the spine to j at its end. With b = 10, j =
            // 13 and f = 0.5 it is 11.5, cut to 11, which the quad rule below then raises to 12 if
            // o is even.
            if (j >= 0)
                b = int(std::clamp(float(j - b) * f + float(b), 0.0f, 65536.0f));
            n = std::max(b, 4);
            // The ring after the weld ring gets the band's size too, because the lean further down
            // pairs vertices of rings 0, K and K + 1 by index.
            if (K >= 0 && nPoint <= K + 1)
                n = nBandPoints;
            else if (bQuads && (n - o) % 2 != 0)
                ++n;
        }
        if (bExtension && &point == &aPoints.front() && t != 1.0f)
            ReportMessage(25);
        // Offsets are running sums: rings of 9, 9 and 13 vertices start at 0, 9 and 18. The total
        // is kept in 64 bits so that the byte test below sees its full size before an offset is
        // used.
        point.m_nFirstVertex = std::int32_t(uiTotal);
        point.m_nVertexCount = n;
        uiTotal += std::uint64_t(n);
    }
    // Full detail holds the node's share of the budget; the coarser levels have fewer vertices.
    const std::uint64_t uiBytes = uiTotal * (sizeof(SMeshVertex) + sizeof(SMeshVertexExtra));
    // The flag outlives this call and is read by the coarser levels, so level 0 has to be built
    // before them for its decision to count.
    if (nLevel == 0)
    {
        if (ClaimSkinBytes(uiBytes))
            m_uiBranchFlags2 &= std::uint8_t(~kuSkinOverBudget);
        else
            m_uiBranchFlags2 |= kuSkinOverBudget;
    }
    if ((m_uiBranchFlags2 & kuSkinOverBudget) != 0 || uiBytes > CTreeModel::knMaxSkinBytes)
    {
        // The rings as they were before any skin, so nothing reads vertices that were never made.
        for (SSpinePoint& point : aPoints)
        {
            point.m_nFirstVertex = -1;
            point.m_nVertexCount = 0;
        }
        record.m_uiFlags |= SBranchLodGeometry::kuNoSkin;
        skin.ResetCounts();
        record.m_sWeldSkin.ResetCounts();
        if (nLevel == 0)
            SetState(NS_HAS_SKIN, false);
        return false;
    }
    // From here on o serves as the vertex count for the alignment search, which must step around
    // the ring exactly as the cage does.
    if (nCage > 0)
        o = nCage + 1;
    // The vertex pointers are fetched after this call, since resizing may move the arrays.
    skin.ResizeVertices(std::uint32_t(uiTotal));
    if (nPoints == 0)
        return true;

    float fRoll = GetFloatSetting(R_SKIN_ROLL) * 180.0f;
    float fAlignment = 0.0f;
    if (bParticipant)
    {
        // A participant's rings are turned by the cage alignment alone, so the roll setting must
        // not add to it.
        fRoll = 0.0f;
        if (nCage > 0 && !m_sLod0.m_vSpinePoints.empty())
        {
            // The first ring turns to meet the cage vertices the parent placed.
            const SSpinePoint& first = m_sLod0.m_vSpinePoints.front();
            // The ends stop short of 180 degrees because -180 and 180 describe the same ring and
            // would measure the same. Level 0's first point is used whatever the level, so that
            // the levels turn alike.
            float fLo = -179.5f;
            float fHi = 179.5f;
            float fLoMeasure = MeasureRingAlignment(fLo, 0.0f, first, o);
            float fHiMeasure = MeasureRingAlignment(fHi, 0.0f, first, o);
            // Each step replaces the end that fits worse with the middle. Eight halvings shrink
            // the range of 359 degrees to about 1.4, and the better of the two ends is then taken.
            for (int nStep = 0; nStep < 8; ++nStep)
            {
                const float fMid = (fLo + fHi) / 2.0f;
                if (fLoMeasure > fHiMeasure)
                {
                    fLo = fMid;
                    fLoMeasure = MeasureRingAlignment(fMid, 0.0f, first, o);
                }
                else
                {
                    fHi = fMid;
                    fHiMeasure = MeasureRingAlignment(fMid, 0.0f, first, o);
                }
            }
            fAlignment = fHiMeasure > fLoMeasure ? fLo : fHi;
        }
    }
    // At a full 1 a ring could be pressed flat onto the squash line, so the setting stops just
    // short of it.
    const float fSquash = std::min(GetFloatSetting(R_SKIN_SQUASH_AMOUNT), 0.999f);
    const float fSquashRotate = GetFloatSetting(R_SKIN_SQUASH_ROTATE);
    const float fRandom = float(double(GetSeedId()) * (1.0 / 2147483648.0));
    const float fGrowth = (m_uiBranchFlags & kuGrowthApplied) != 0 ? m_fGrowthScale : 1.0f;
    constexpr float kfTwoPi = 2.0f * std::numbers::pi_v<float>;

    SFlareSettings flares;
    GatherFlareSettings(flares);
    SShapeDisplacementSettings shape;
    GatherShapeDisplacement(shape);

    // Each ring is written by one thread; boxes per thread are merged afterwards.
    // Kept on the stack: skinning runs for every branch and must not allocate per call.
    constexpr int knMaxSkinThreads = 64;
    std::array<SBox, knMaxSkinThreads> aBoxes;
    // The thread number indexes aBoxes, so the team may not outgrow the array. When the loop runs
    // serially the number is 0 and the first box collects everything.
    const int nThreads = std::clamp(omp_get_max_threads(), 1, knMaxSkinThreads);
    SMeshVertex* pVertices = skin.m_pVertices;
    SMeshVertexExtra* pExtras = skin.m_pVertexExtras;
#pragma omp parallel for schedule(static) num_threads(nThreads) if (!omp_in_parallel() && nPoints >= 8)
    for (int i = 0; i < nPoints; ++i)
    {
        const SSpinePoint& point = aPoints[std::size_t(i)];
        SBox& box = aBoxes[std::size_t(omp_get_thread_num())];
        SMatrix3x3 mat = point.m_mFrame;
        mat.RotateZ(fRoll);
        mat.RotateZ(fAlignment);
        const SVector3 vecRow0 = mat.GetRow(0);
        const SVector3 vecRow1 = mat.GetRow(1);
        const SVector3& vecCentre = point.m_vecPosition;
        const float f = point.m_fPositionFraction;
        const float fBaseR = point.m_fRadius * fGrowth;
        const float fShapeCurve = shape.m_fAmount != 0.0f ? SkinCurveAt(R_DISPLACEMENT_SHAPE_AMOUNT, f) : 0.0f;

        float fSquashNow = 0.0f;
        SVector3 vecSquashLine;
        if (fSquash > 0.0f)
        {
            // The squash direction starts from the point's own frame, not the rolled one, so
            // rolling the skin leaves it alone.
            SMatrix3x3 matSquash = point.m_mFrame;
            matSquash.RotateZ(SkinCurveAt(R_SKIN_SQUASH_ROTATE, f) * fSquashRotate * 180.0f);
            vecSquashLine = matSquash.GetRow(0);
            fSquashNow = SkinCurveAt(R_SKIN_SQUASH_AMOUNT, f) * fSquash;
        }

        // The weld band holds the skin's base, so squash fades in up to the weld ring.
        if (K > 0 && i < K)
            fSquashNow *= float(i) / float(K);
        const float fStitchBlend = bStitch ? pParent->GetStitchBlend(point.m_fLength) : 0.0f;
        const bool bOnBand = i == 0 && nBandPoints > 0;

        const int n = point.m_nVertexCount;
        const float fSteps = float(std::max(n - 1, 1));
        for (int k = 0; k < n; ++k)
        {
            // Only the slot is mirrored, while angle and v still follow k. In a ring of 5, k = 0
            // is stored in slot 4.
            const std::size_t uiIndex = std::size_t(point.m_nFirstVertex + (bReversed ? n - 1 - k : k));
            float v = float(k) / fSteps;
            // The stitch gives an angle in radians, which is turned into a fraction and blended
            // with v. With v = 0.25, an angle of pi and a blend of 0.5, v becomes 0.375.
            if (fStitchBlend != 0.0f)
                v += (pParent->GetStitchRingAngle(nLevel, k, v, n) / kfTwoPi - v) * fStitchBlend;
            const float fAngle = kfTwoPi * v;
            float R = fBaseR;
            ComputeFlareOffset(flares, f, v, R);
            if (fShapeCurve != 0.0f)
            {
                // The noise is sampled on a circle, so v = 0 and v = 1 read the same spot and the
                // ring closes without a step. The twist turns that circle as f grows.
                const float fTurn = f * shape.m_fTwist + kfTwoPi * v;
                const float q = shape.m_noise.GetNoise2D(std::cos(fTurn) * shape.m_fScale,
                                                         std::sin(fTurn) * shape.m_fScale) *
                                    shape.m_noise.m_fAmplitude +
                                0.39f;
                R += fShapeCurve * q * shape.m_fAmount * point.m_fRadius;
            }
            SVector3 vecPosition = vecCentre + vecRow0 * (R * std::cos(fAngle)) + vecRow1 * (R * std::sin(fAngle));
            // The first ring lies exactly on the band, whatever radius was worked out above. The
            // index is capped because a band of one point does not set the ring's size, so the
            // ring can have more vertices than the band.
            if (bOnBand)
                vecPosition = pBand->m_aRing0[std::size_t(std::min(k, nBandPoints - 1))].m_vecPosition;
            if (fSquashNow > 0.0f)
            {
                // The point is projected onto the line through the centre. A squash of 0.5 halves
                // its distance to that line and keeps its position along it.
                const SVector3 vecProjected = vecCentre + vecSquashLine * (vecPosition - vecCentre).Dot(vecSquashLine);
                vecPosition += (vecProjected - vecPosition) * fSquashNow;
            }

            SMeshVertex& vertex = pVertices[uiIndex];
            vertex.Init();
            vertex.m_vecPosition = vecPosition;
            vertex.m_fPositionW = 1.0f;
            vertex.m_fBinormalW = fRandom;
            vertex.m_afTexCoords[2] = 0.0f;
            vertex.m_afTexCoords[3] = 0.0f;
            vertex.m_afLodData[3] = 1.0f;
            vertex.m_afAnchor[3] = 0.0f;
            vertex.m_uiColor = point.m_uiColor;

            SMeshVertexExtra& extra = pExtras[uiIndex];
            extra = SMeshVertexExtra();
            extra.m_vAmbientOcclusion[0] = extra.m_vAmbientOcclusion[1] = extra.m_vAmbientOcclusion[2] = 0.0f;
            extra.m_vAmbientOcclusion[3] = 1.0f;
            extra.m_afValues7[2] = point.m_vecAux.x;
            extra.m_afValues7[3] = point.m_vecAux.y;
            extra.m_afValues7[4] = point.m_vecAux.z;
            // This v includes the stitch blend, so it records the fraction the vertex was really
            // placed at and not k / (n - 1).
            extra.m_afValues7[5] = v;
            extra.m_afValues7[6] = f;
            extra.m_afValues16[0] = f;
            extra.m_afValues24[1] = f;
            extra.m_vLodSource = vecCentre;
            extra.m_afValues24[0] = v;
            box.AddPoint(vecPosition);
        }
    }

    // Displacement moves the vertices after this method, so the bounds leave room for it. Amounts
    // of 1 and 0.2 widen the box by 0.9 on each side.
    const float fWiden =
        0.75f * (std::fabs(GetFloatSetting(R_DISPLACEMENT_AMOUNT)) + std::fabs(GetFloatSetting(R_DISPLACEMENT_FINE_AMOUNT)));
    SBox boxSkin;
    for (SBox& box : aBoxes)
    {
        // A thread that placed no vertex leaves its box invalid. Widening such a box could turn it
        // into a false extent.
        if (!box.IsValid())
            continue;
        box.m_vecMin -= SVector3(fWiden, fWiden, fWiden);
        box.m_vecMax += SVector3(fWiden, fWiden, fWiden);
        boxSkin.AddPoint(box.m_vecMin);
        boxSkin.AddPoint(box.m_vecMax);
    }
    skin.SetBounds(boxSkin);

    // Rings below the weld ring lean from the band on the parent up to the weld ring, so the base
    // flows out of the parent's surface.
    if (K >= 2 && K + 1 < nPoints && !pBand->m_aRing1.empty())
    {
        const SSpinePoint& ring0 = aPoints[0];
        const SSpinePoint& ringK = aPoints[std::size_t(K)];
        const SSpinePoint& ringK1 = aPoints[std::size_t(K + 1)];
        const int nRing1 = int(pBand->m_aRing1.size());
#pragma omp parallel for schedule(static) if (!omp_in_parallel() && K >= 8)
        // Rings 0, K and K + 1 are only read and each pass writes its own ring between them, so
        // the passes can run in parallel.
        for (int a = 1; a < K; ++a)
        {
            const SSpinePoint& point = aPoints[std::size_t(a)];
            const float b = float(a) / float(K);
            const float c = 1.0f - SkinCurveAt(R_SKIN_WELDING_SPREAD_AMOUNT, b);
            // A smooth step in c scaled by the tilt: the first factor is 0.5 at c = 0.5, about
            // 0.998 at c = 1 and about 0.002 at c = 0.
            const float fLean = 1.0f / (std::exp(6.0f - 12.0f * c) + 1.0f) * pBand->m_fTilt;
            const int n = std::min({point.m_nVertexCount, ring0.m_nVertexCount, ringK.m_nVertexCount,
                                    ringK1.m_nVertexCount});
            for (int jv = 0; jv < n; ++jv)
            {
                const SVector3& h = pVertices[ring0.m_nFirstVertex + jv].m_vecPosition;
                const SVector3& F = pVertices[ringK.m_nFirstVertex + jv].m_vecPosition;
                const SVector3& A = pVertices[ringK1.m_nFirstVertex + jv].m_vecPosition;
                // At level 0 the band's second ring is paired by index. Coarser rings pick from it
                // in proportion: with 33 band vertices and a ring of 9, vertex 4 reads vertex 16.
                const int g = nLevel == 0 ? jv : int(float(nRing1 - 1) * float(jv) / float(std::max(n - 1, 1)));
                const SVector3& G = pBand->m_aRing1[std::size_t(std::clamp(g, 0, nRing1 - 1))].m_vecPosition;
                // u lies on the straight line from the band's first ring to the weld ring. The
                // next step moves it by c toward the matching point on the line from the band's
                // second ring.
                const SVector3 u = h + (F - h) * b;
                SVector3 p = u + (G + (F - G) * b - u) * c;
                const SVector3 vecLine = F - A;
                const float fLine = vecLine.LengthSquared();
                // p is drawn toward the line that runs back from ring K + 1 through the weld ring,
                // so the base meets the skin above in its own direction. Coinciding vertices give
                // no line and would divide by zero.
                if (fLine > 0.0f)
                    p += (A + vecLine * ((p - A).Dot(vecLine) / fLine) - p) * fLean;
                pVertices[point.m_nFirstVertex + jv].m_vecPosition = p;
            }
        }
    }

    // Bend smoothing works in place, so each ring sees its already smoothed predecessor.
    const float fSmooth = GetFloatSetting(R_SKIN_SMOOTH);
    if (fSmooth > 0.0f && nPoints > 2)
    {
        // The first and last rings stay fixed, since a ring needs a neighbour on both sides.
        for (int k = 1; k < nPoints - 1; ++k)
        {
            const SSpinePoint& before = aPoints[std::size_t(k - 1)];
            const SSpinePoint& point = aPoints[std::size_t(k)];
            const SSpinePoint& after = aPoints[std::size_t(k + 1)];
            const SVector3 d1 = (point.m_vecPosition - before.m_vecPosition).Normalized();
            const SVector3 d2 = (after.m_vecPosition - point.m_vecPosition).Normalized();
            // This equals the sine of half the turning angle: 0 on a straight spine and about 0.71
            // at a right angle.
            const float fBend = std::sqrt(std::clamp(1.0f - (d1.Dot(d2) + 1.0f) / 2.0f, 0.0f, 1.0f));
            SVector3 b = d2 - d1;
            // b points to the inside of the bend. Without a turn it has no length and the ring
            // needs no smoothing.
            if (b.Normalize() == 0.0f)
                continue;
            const int n = point.m_nVertexCount;
            for (int l = 0; l < n; ++l)
            {
                SMeshVertex& vertex = pVertices[point.m_nFirstVertex + l];
                const SVector3 r = (vertex.m_vecPosition - point.m_vecPosition).Normalized();
                // The weight runs from 1 for a vertex on the inside of the bend, where rings crowd
                // together, down to 0.5 on the outside.
                const float fWeight = (r.Dot(b) + 1.0f) / 4.0f + 0.5f;
                const float g = float(l) / float(std::max(n - 1, 1));
                const SVector3 P = SkinSampleRingPosition(pVertices + before.m_nFirstVertex, before.m_nVertexCount, g);
                const SVector3 N = SkinSampleRingPosition(pVertices + after.m_nFirstVertex, after.m_nVertexCount, g);
                vertex.m_vecPosition += ((P + N) * 0.5f - vertex.m_vecPosition) * (fBend * fSmooth * fWeight);
            }
        }
    }
    return true;
}

void CBranchNode::ComputeSkinFrames(SBranchLodGeometry& record) const
{
    const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SMeshVertex* pVertices = record.m_sMainSkin.m_pVertices;
    const int nPoints = int(aPoints.size());
    if (nPoints == 0 || pVertices == nullptr)
        return;
    const float s = GetFloatSetting(R_SKIN_LIGHT_SEAM_REDUCTION);
    const float fLastLength = aPoints.back().m_fLength;
    // Its rings run backwards, which turns the measured frames inside out.
    const bool bReversed = TestState(NS_REVERSED_EXTENSION);
    // A welded skin takes the parent's lighting at the band and fades it out toward the weld ring.
    const SWeldBand* pBand = (m_uiBranchFlags & kuWelded) != 0 ? m_pWeld.get() : nullptr;
    const int K = pBand != nullptr ? pBand->m_nWeldRing : -1;
    // The weld ring's length is a divisor below, so lighting is blended only when it is positive.
    const bool bWeldLight = K >= 0 && K < nPoints && aPoints[std::size_t(K)].m_fLength > 0.0f;

    for (int i = 0; i < nPoints; ++i)
    {
        const SSpinePoint& point = aPoints[std::size_t(i)];
        const SSpinePoint& before = aPoints[std::size_t(std::max(i - 1, 0))];
        const SSpinePoint& after = aPoints[std::size_t(std::min(i + 1, nPoints - 1))];
        const SVector3 D = (after.m_vecPosition - before.m_vecPosition).Normalized();
        const float W = fLastLength > 0.0f ? point.m_fLength / fLastLength : 0.0f;
        const float L = s > 0.0f ? SkinCurveAt(R_SKIN_LIGHT_SEAM_REDUCTION, W) : 0.0f;

        const int n = point.m_nVertexCount;
        if (n <= 0)
            continue;
        const int nNext = i + 1 < nPoints ? after.m_nVertexCount : 0;
        // When the next ring is larger, its count sets the steps and some vertices are visited
        // twice. With n = 5 and 9 steps, steps 1 and 2 both land on vertex 1. The frame is worked
        // out afresh each time, so the last visit wins and nothing adds up.
        const int nSteps = std::max(n, nNext);
        SMeshVertex* pRing = pVertices + point.m_nFirstVertex;
        const SMeshVertex* pBefore = pVertices + before.m_nFirstVertex;
        const SMeshVertex* pAfter = pVertices + after.m_nFirstVertex;
        for (int nStep = 0; nStep < nSteps; ++nStep)
        {
            const float g = nSteps > 1 ? float(nStep) / float(nSteps - 1) : 0.0f;
            const int k = SkinRingVertexAtFraction(n, g);
            SMeshVertex& vertex = pRing[k];
            SVector3 T;
            if (point.m_fRadius == 0.0f)
            {
                // No ring to measure: the around direction follows the frame.
                SMatrix3x3 mat = point.m_mFrame;
                mat.RotateZ(360.0f * g);
                T = mat.GetRow(1);
            }
            else if (k == 0 || k == n - 1)
            {
                // The first and last vertices share one position, so both take the direction
                // between their true neighbours, 1 and n - 2. Equal tangents keep the seam from
                // showing in the shading.
                T = n > 2 ? pRing[1].m_vecPosition - pRing[n - 2].m_vecPosition
                          : pRing[std::min(1, n - 1)].m_vecPosition - pRing[0].m_vecPosition;
            }
            else
            {
                T = pRing[k + 1].m_vecPosition - pRing[k - 1].m_vecPosition;
            }
            const SVector3 vecAlong =
                pAfter[SkinRingVertexAtFraction(after.m_nVertexCount, g)].m_vecPosition -
                pBefore[SkinRingVertexAtFraction(before.m_nVertexCount, g)].m_vecPosition;
            SVector3 vecNormal = T.Cross(vecAlong);
            // Collapsed or parallel directions have no cross product. The direction from the spine
            // to the vertex stands in.
            if (vecNormal.Normalize() == 0.0f)
                vecNormal = (vertex.m_vecPosition - point.m_vecPosition).Normalized();
            // The normal is drawn toward the spine direction D, most strongly at the start. With s
            // = 0.5 and L = 1 the measured normal's share is 0.5 at W = 0 and 1 at W = 1.
            if (s > 0.0f)
                vecNormal = D + (vecNormal - D) * ((s * W + 1.0f - s) * L);
            vertex.m_vecNormal = vecNormal;
            vertex.m_vecBinormal = vecNormal.Cross(T).Normalized();
            vertex.m_vecTangent = T.Normalized();
            if (bReversed)
            {
                vertex.m_vecNormal = -vertex.m_vecNormal;
                vertex.m_vecBinormal = -vertex.m_vecBinormal;
            }
            if (!bWeldLight)
                continue;
            // Above the weld ring e stays at 1, so the curve's end value applies to the rest of
            // the skin.
            const float e = i == 0 ? 0.0f
                                   : std::clamp(point.m_fLength / aPoints[std::size_t(K)].m_fLength, 0.0f, 1.0f);
            const float fBlend = std::clamp(SkinCurveAt(R_SKIN_WELDING_BLEND_LIGHTING, e), 0.0f, 0.99999f);
            if (i == 0)
            {
                if (std::size_t(k) >= pBand->m_aRing0.size())
                    continue;
                const SMeshVertex& band = pBand->m_aRing0[std::size_t(k)];
                vertex.m_vecNormal = (vertex.m_vecNormal + (band.m_vecNormal - vertex.m_vecNormal) * fBlend).Normalized();
                vertex.m_vecTangent =
                    (vertex.m_vecTangent + (band.m_vecTangent - vertex.m_vecTangent) * fBlend).Normalized();
                vertex.m_vecBinormal =
                    (vertex.m_vecBinormal + (band.m_vecBinormal - vertex.m_vecBinormal) * fBlend).Normalized();
                continue;
            }
            SMeshVertex Q;
            // Ring 0 already carries the parent's lighting here because rings are handled in
            // order. Running this loop in parallel would break that.
            SampleSkinRing(record.m_sMainSkin, aPoints[0], g, Q);
            vertex.m_vecNormal = (vertex.m_vecNormal + (Q.m_vecNormal - vertex.m_vecNormal) * fBlend).Normalized();
            const SVector3 vecBinormal =
                (vertex.m_vecBinormal + (Q.m_vecBinormal - vertex.m_vecBinormal) * fBlend).Normalized();
            // Blending separately leaves the axes slightly askew, so tangent and binormal are
            // rebuilt at right angles to the new normal.
            vertex.m_vecTangent = vecBinormal.Cross(vertex.m_vecNormal).Normalized();
            vertex.m_vecBinormal = vertex.m_vecNormal.Cross(vertex.m_vecTangent).Normalized();
        }
    }
    // Runs last because it reads and replaces the finished normals of every ring.
    if (TestState(NS_EXTENSION))
        SmoothExtensionNormals(record);
}
