/*
 * Scatters child positions over a mesh surface in proportion to triangle area and filters them
 * through the child generator's masks. BuildSurfaceTable turns m_cMeshCopy into a sorted table
 * with running area sums, a guide for quick lookup and the height plane. SampleSurfaceFrame draws
 * a triangle and a point from that data, and passes terrain masks to PassesTerrainMask, which
 * relies on the same height plane. The table has to be rebuilt whenever m_cMeshCopy or the node's
 * placement changes, because sampling mixes cached corners with direct reads from the mesh.
 */
#include "nodes/branchmesh/CBranchMeshNode.h"

#include "assets/CAssets.h"
#include "framework/FrameAlignment.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr std::size_t knSurfaceStepsPerStretch = 8;
// A stretch and the record after it, which the search may land on.
constexpr std::size_t knSurfacePrefetchRecords = knSurfaceStepsPerStretch + 1;
// Stride in bytes of the prefetch loop, so that each step requests a new cache line.
constexpr std::ptrdiff_t knCacheLine = 64;

// A cursor seeded from a value in [0, 1): its 31-bit fixed-point form.
std::uint32_t BranchMeshFractionSeed(float fValue)
{
    // Scaling by 2 to the power 31 maps 0.5 to 1073741824. Values outside [0, 1) are accepted as
    // well: the cast to 32 bits keeps the low bits, so -0.5 becomes 3221225472.
    const double dScaled = double(fValue) * 2147483648.0;
    // Outside the 64-bit range the conversion gives the smallest 64-bit integer, as the hardware does.
    const std::int64_t nScaled =
        dScaled >= -9.2233720368547758e18 && dScaled < 9.2233720368547758e18 ? std::int64_t(dScaled)
                                                                              : std::numeric_limits<std::int64_t>::min();
    return std::uint32_t(nScaled);
}
} // namespace

void CBranchMeshNode::BuildSurfaceTable()
{
    const std::uint32_t nTriangles = m_cMeshCopy.GetTriangleCount();
    // Everything is emptied before the early return, so a mesh without triangles leaves no stale
    // records and SampleSurfaceFrame returns false.
    m_aSurfaceTable.clear();
    m_afSurfaceRunning.clear();
    m_aSurfaceCorners.clear();
    m_aavSurfaceNormals.clear();
    m_anSurfaceGuide.clear();
    m_bSurfaceLastMissing = false;
    if (nTriangles == 0)
        return;
    const SVector3 vecNormal = m_matOrientation.GetRow(0).Cross(m_matOrientation.GetRow(1));
    const SVector3 vecUnit = vecNormal.LengthSquared() != 0.0f ? vecNormal.Normalized() : vecNormal;
    // The offset puts the plane through the node's start position, so a point's height is its
    // distance from that start along the plane normal.
    m_cHeightPlane = SPlane(vecUnit, -vecUnit.Dot(m_vecStartPosition));

    m_fSurfaceArea = 0.0f;
    float fLargest = 0.0f;
    m_aSurfaceTable.reserve(nTriangles);
    const std::uint32_t nVertices = m_cMeshCopy.m_uiNumVertices;
    const auto cornersOf = [this](const SSurfaceRecord& record) { return m_cMeshCopy.m_pIndices + record.m_uFirstIndex; };
    // An index past the vertex buffer marks the triangle as missing. Its vertices must not be
    // read, but it still gets a record.
    const auto isPresent = [nVertices](const std::uint32_t* puCorners) {
        return puCorners[0] < nVertices && puCorners[1] < nVertices && puCorners[2] < nVertices;
    };
    for (std::uint32_t t = 0; t < nTriangles; ++t)
    {
        const std::uint32_t* puCorners = m_cMeshCopy.m_pIndices + std::size_t(t) * 3;
        // A missing triangle keeps area zero: it adds nothing to the sums and sorts to the end,
        // where the draw can't normally reach it.
        float fArea = 0.0f;
        if (isPresent(puCorners))
        {
            const SVector3& q0 = m_cMeshCopy.m_pVertices[puCorners[0]].m_vecPosition;
            const SVector3& q1 = m_cMeshCopy.m_pVertices[puCorners[1]].m_vecPosition;
            const SVector3& q2 = m_cMeshCopy.m_pVertices[puCorners[2]].m_vecPosition;
            fArea = 0.5f * (q0 - q1).Cross(q2 - q1).Length();
        }
        m_aSurfaceTable.push_back({t * 3, 0.0f, fArea});
        m_fSurfaceArea += fArea;
        fLargest = std::max(fLargest, fArea);
    }
    // Weights are relative to the largest triangle, which gets 1. If no triangle has area, they
    // stay at zero and no division takes place.
    if (fLargest != 0.0f)
    {
        for (SSurfaceRecord& record : m_aSurfaceTable)
            record.m_fWeight = record.m_fArea / fLargest;
    }
    // Equal weights keep their triangle order, so the table does not depend on the sort.
    std::stable_sort(m_aSurfaceTable.begin(), m_aSurfaceTable.end(),
                     [](const SSurfaceRecord& a, const SSurfaceRecord& b) { return a.m_fWeight > b.m_fWeight; });
    m_afSurfaceRunning.reserve(m_aSurfaceTable.size());
    m_aSurfaceCorners.resize(m_aSurfaceTable.size());
    m_aavSurfaceNormals.resize(m_aSurfaceTable.size());
    float fRunning = 0.0f;
    for (std::size_t r = 0; r < m_aSurfaceTable.size(); ++r)
    {
        const SSurfaceRecord& record = m_aSurfaceTable[r];
        // Sums follow the sorted order: areas 1, 4 and 2 become 4, 2 and 1 with running sums 4, 6
        // and 7. A draw of x = 5 then picks the second record, the first whose sum exceeds it.
        fRunning += record.m_fArea;
        m_afSurfaceRunning.push_back(fRunning);
        const std::uint32_t* puCorners = cornersOf(record);
        // Skipping only the fill keeps the corner and normal arrays aligned with the table by
        // index; the entry stays at its default.
        if (!isPresent(puCorners))
            continue;
        SSurfaceCorners& corners = m_aSurfaceCorners[r];
        for (std::size_t k = 0; k < 3; ++k)
        {
            const SMeshVertex& vertex = m_cMeshCopy.m_pVertices[puCorners[k]];
            corners.m_avPosition[k] = vertex.m_vecPosition;
            m_aavSurfaceNormals[r][k] = vertex.m_vecNormal;
            corners.m_aafTexCoords[k] = {vertex.m_afTexCoords[0], vertex.m_afTexCoords[1]};
        }
    }
    // Only the last record can be chosen without having area, so this one flag is enough to keep
    // the sampler away from a missing triangle.
    m_bSurfaceLastMissing = !isPresent(cornersOf(m_aSurfaceTable.back()));
    const std::size_t n = m_afSurfaceRunning.size();
    // A stretch per eight triangles: the guide stays small enough to live in the cache.
    const std::size_t nStretches = std::max<std::size_t>(n / knSurfaceStepsPerStretch, 1);
    m_anSurfaceGuide.assign(nStretches + 1, std::uint32_t(n));
    std::size_t j = 0;
    for (std::size_t b = 0; b <= nStretches; ++b)
    {
        // Each entry is the first record whose sum exceeds that share of the total, and j never
        // moves back, so one pass fills the guide. Sixteen triangles of area 1 give two stretches
        // and the entries 0, 8 and 16.
        const float fStart = fRunning * (float(b) / float(nStretches));
        while (j < n && m_afSurfaceRunning[j] <= fStart)
            ++j;
        m_anSurfaceGuide[b] = std::uint32_t(j);
    }
}

bool CBranchMeshNode::SampleSurfaceFrame(float fA, float fB, SVector3& vecPosition, SMatrix3x3& matFrame,
                                         std::uint32_t uiSeed, CGenerator* pChildGenerator, bool bAlign) const
{
    // An unbuilt or empty table ends the draw here, which also guarantees n >= 1 for the reads of
    // n - 1 below. On a later rejection vecPosition may already have been overwritten, while
    // matFrame is written only on success.
    if (m_afSurfaceRunning.empty())
        return false;
    std::uint32_t uiA = 0;
    std::uint32_t uiB = 0;
    std::uint32_t uiC = 0;
    SeedRandomIndex(uiA, BranchMeshFractionSeed(fA));
    SeedRandomIndex(uiB, BranchMeshFractionSeed(fB));
    SeedRandomIndex(uiC, uiSeed);
    // Taken before rB is drawn, so the point inside the triangle starts from this cursor while the
    // masks go on from uiB.
    const std::uint32_t uiSeedB = uiB;
    const float rA = DrawRandom(uiA);
    const float rB = DrawRandom(uiB);
    const float rC = DrawRandom(uiC);

    // The triangle, weighted by area: the first whose running sum exceeds a point of [0, total area),
    // the fraction of the three draws' sum scaled by the area; the last when rounding passes them all.
    const float fSum = rB + rA + rC;
    const std::size_t n = m_afSurfaceRunning.size();
    const float* pfRunning = m_afSurfaceRunning.data();
    const float fTotal = pfRunning[n - 1];
    // Only the fraction of the sum counts: draws of 0.7, 0.9 and 0.6 add up to 2.2, and with a
    // total area of 7 x becomes about 1.4.
    const float x = (fSum - std::floor(fSum)) * fTotal;
    // The search runs inside the stretch of x only; where rounding put the stretch's ends on the
    // wrong side of x, over the whole table, so the choice is always the full search's.
    std::size_t uiLow = 0;
    std::size_t uiHigh = n;
    // A zero total would make the ratio below 0/0, so such a table is searched in full instead.
    if (m_anSurfaceGuide.size() >= 2 && fTotal > 0.0f)
    {
        const std::size_t nStretches = m_anSurfaceGuide.size() - 1;
        // The clamp catches a ratio that rounds up to 1. With sixteen unit triangles and x = 9.5
        // the stretch is int(9.5 / 16 * 2) = 1, which narrows the search to records 8 to 16.
        const std::size_t b = std::min(std::size_t(x / fTotal * float(nStretches)), nStretches - 1);
        uiLow = m_anSurfaceGuide[b];
        uiHigh = m_anSurfaceGuide[b + 1];
        // The triangle is one of the stretch's few: their records load while the search runs.
        const std::size_t uiLast = std::min({uiHigh + 1, n, uiLow + knSurfacePrefetchRecords});
        const auto* pFirst = reinterpret_cast<const char*>(m_aSurfaceCorners.data() + uiLow);
        const auto* pEnd = reinterpret_cast<const char*>(m_aSurfaceCorners.data() + uiLast);
        // Prefetching is only a hint to the processor and has no influence on which record is
        // chosen.
        for (const char* p = pFirst; p < pEnd; p += knCacheLine)
            __builtin_prefetch(p);
        if (uiLow > 0 && pfRunning[uiLow - 1] > x)
            uiLow = 0;
        if (uiHigh < n && !(pfRunning[uiHigh] > x))
            uiHigh = n;
    }
    // The search may return uiHigh itself. That is a valid answer, because the check above has
    // made sure that its sum exceeds x, or else uiHigh is n and the outer minimum takes the last
    // record.
    const std::size_t uiChosen = std::min<std::size_t>(
        std::size_t(std::upper_bound(pfRunning + uiLow, pfRunning + uiHigh, x) - pfRunning), n - 1);
    // A triangle without area is drawn only as the last record, when rounding passed every sum.
    if (uiChosen == n - 1 && m_bSurfaceLastMissing)
        return false;
    const SSurfaceCorners& corners = m_aSurfaceCorners[uiChosen];

    std::uint32_t uiWeights = uiSeedB;
    float u1 = DrawRandom(uiWeights);
    float u2 = DrawRandom(uiWeights);
    // Two draws cover a square, twice the area wanted; folding the far half back keeps the points
    // even over the triangle. Draws of 0.8 and 0.6 become 0.2 and 0.4, leaving 0.4 for the third
    // corner.
    if (u1 + u2 > 1.0f)
    {
        u1 = 1.0f - u1;
        u2 = 1.0f - u2;
    }
    const float u3 = 1.0f - u1 - u2;
    const auto blend = [&](const std::array<SVector3, 3>& av) { return av[0] * u1 + av[1] * u2 + av[2] * u3; };
    const std::array<SVector3, 3>& avPosition = corners.m_avPosition;
    vecPosition = blend(avPosition);
    // The cached corners don't include the anchor, so it is added once after blending and before
    // the masks see the position. Areas and the face normal are unaffected by such a shift.
    if (m_cMeshCopy.m_bAnchorValid)
        vecPosition = vecPosition + m_cMeshCopy.m_vAnchor;
    // The interpolated normal only where a mask or the alignment asks for it.
    const auto normal = [&]() { return blend(m_aavSurfaceNormals[uiChosen]); };
    const auto& aafTex = corners.m_aafTexCoords;
    const float fU = aafTex[0][0] * u1 + aafTex[1][0] * u2 + aafTex[2][0] * u3;
    const float fV = aafTex[0][1] * u1 + aafTex[1][1] * u2 + aafTex[2][1] * u3;

    // The face normal follows the corner order and is computed from the flat triangle, not from
    // the vertex normals. A triangle without area leaves it at zero.
    SVector3 vecFace = (avPosition[1] - avPosition[0]).Cross(avPosition[2] - avPosition[0]);
    if (vecFace.LengthSquared() != 0.0f)
        vecFace = vecFace.Normalized();

    // Masks of the child generator, in list order; the first one that rejects the point ends it.
    if (pChildGenerator != nullptr)
    {
        const CTreeModel* pModel = MeshModel();
        const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
        const SVector3 vecReference = m_matOrientation.GetRow(2);
        const int nRows = pChildGenerator->GetMaskRowCount();
        for (int nRow = 0; nRow < nRows; ++nRow)
        {
            std::int32_t nMask = 0;
            // A row without a mask, or one whose mask can't be found, is passed over and doesn't
            // reject the point; without a model this holds for every row.
            if (!pChildGenerator->GetMaskId(nRow, nMask))
                continue;
            const SAssetMask* pMask = pAssets != nullptr ? pAssets->GetMask(nMask) : nullptr;
            if (pMask == nullptr)
                continue;
            bool bResult = false;
            switch (pMask->Type)
            {
            case 0:
                bResult = PassesTerrainMask(vecPosition, normal(), vecReference, *pMask, nullptr, &uiB);
                break;
            case 1:
            {
                // One draw widens all four sides by the same amount: limits 0.2 and 0.6 with
                // fuzziness 0.1 and a draw of 0.5 accept 0.15 to 0.65.
                const float j = pMask->Fuzziness * DrawRandom(uiB);
                bResult = pMask->MinU - j <= fU && fU <= pMask->MaxU + j && pMask->MinV - j <= fV &&
                          fV <= pMask->MaxV + j;
                break;
            }
            case 2:
                // Fuzziness moves the threshold to either side of 0.5: with 0.2 and a draw of 0.75
                // the sample has to exceed 0.6.
                bResult = CAssets::SampleMask(*pMask, fU, fV) > 0.5f + pMask->Fuzziness * (2.0f * DrawRandom(uiB) - 1.0f);
                break;
            default:
                bResult = false;
                break;
            }
            // An ordinary mask rejects the points that fail it, an exclusive one those that pass.
            // An unknown type counts as failed, so it rejects unless it is exclusive.
            if (bResult == pMask->Exclusive)
                return false;
        }
    }

    // The node's frame turned so that its Z axis stands on the face.
    SMatrix3x3 mat = m_matOrientation;
    AlignFrameToDirection(vecFace, SVector3(0.0f, 0.0f, 1.0f), mat);
    // Restores perpendicular unit rows after the turn, before the frame is used further or handed
    // out.
    mat.Orthonormalize();
    if (bAlign && pChildGenerator != nullptr && pChildGenerator->HasMeshAlignment())
    {
        // A drawn triangle has area, so its corners lie in the mesh.
        const std::uint32_t* puCorners = m_cMeshCopy.m_pIndices + m_aSurfaceTable[uiChosen].m_uFirstIndex;
        const SMeshVertex* apVertex[3] = {&m_cMeshCopy.m_pVertices[puCorners[0]],
                                          &m_cMeshCopy.m_pVertices[puCorners[1]],
                                          &m_cMeshCopy.m_pVertices[puCorners[2]]};
        const SVector3 vecBinormal = blend({apVertex[0]->m_vecBinormal, apVertex[1]->m_vecBinormal,
                                            apVertex[2]->m_vecBinormal});
        const SVector3 vecTangent =
            blend({apVertex[0]->m_vecTangent, apVertex[1]->m_vecTangent, apVertex[2]->m_vecTangent});
        SVector3 vecAxis;
        if (pChildGenerator->GetMeshAlignmentAxis(vecAxis, normal(), vecBinormal, vecTangent, m_matStartFrame))
        {
            SVector3 vecForward;
            SVector3 vecUp;
            int nKind = 0;
            if (const CNode* pTemplate = pChildGenerator->GetTemplateNode())
                pTemplate->GetDefaultMeshAxes(vecForward, vecUp, nKind);
            else
                vecForward = SVector3(0.0f, 0.0f, 1.0f);
            // A forward axis equal to Z needs no second turn, since the frame's Z axis already
            // stands on the face.
            if (!(vecForward == SVector3(0.0f, 0.0f, 1.0f)))
                AlignFrameToDirection(mat.GetRow(2), vecForward, mat);
        }
    }
    matFrame = mat;
    return true;
}

bool CBranchMeshNode::PassesTerrainMask(const SVector3& vecPosition, const SVector3& vecNormal,
                                        const SVector3& vecReference, const SAssetMask& mask, int* pKind,
                                        std::uint32_t* pCursor) const
{
    // A cursor asks for a random shift between minus and plus the fuzziness, while pKind asks for
    // fixed widened limits and a classification. SampleSurfaceFrame uses the first form and only
    // looks at the returned bool.
    const float a = pCursor != nullptr ? mask.Fuzziness * (2.0f * DrawRandom(*pCursor) - 1.0f) : 0.0f;
    const float fWiden = pKind != nullptr ? mask.Fuzziness : 0.0f;
    float fUpper = 0.0f;
    float fLower = 0.0f;
    float fSpan = 0.0f;
    // Relative elevations are fractions of the node's local height range: with a range of 10 to
    // 30, fractions 0.25 and 0.75 give limits of 15 and 25. Taking the larger and the smaller
    // value lets the two be entered in either order.
    if (mask.UseRelative)
    {
        const float h0 = m_fMinLocalZ;
        fSpan = m_fMaxLocalZ - m_fMinLocalZ;
        fUpper = h0 + fSpan * (std::max(mask.MinElevation, mask.MaxElevation) + fWiden);
        fLower = h0 + fSpan * (std::min(mask.MinElevation, mask.MaxElevation) - fWiden);
    }
    else
    {
        fUpper = std::max(mask.AbsMinElevation, mask.AbsMaxElevation);
        fLower = std::min(mask.AbsMinElevation, mask.AbsMaxElevation);
        fSpan = fUpper - fLower;
    }
    // The signed distance from the height plane, whose normal is the node's local Z axis.
    const float fHeight = m_cHeightPlane.m_vecNormal.Dot(vecPosition) + m_cHeightPlane.m_fDistance + fSpan * a;
    // Kind 2 means accepted, 1 below a lower limit and 0 above an upper one. Slope is examined
    // only for points within the height limits.
    int nKind = 2;
    if (fHeight < fLower)
    {
        nKind = 1;
    }
    else if (fHeight > fUpper)
    {
        nKind = 0;
    }
    else
    {
        // Maps the angle to the reference axis onto 0 to 1: 0 for a normal along it, 0.5 at a
        // right angle and 1 when opposed. A zero normal therefore counts as 0.5.
        const float c = (1.0f - vecNormal.Dot(vecReference)) * 0.5f;
        // The magnitude of the shift is used, so fuzziness can only widen the slope range, never
        // narrow it, whichever sign was drawn.
        const float j = pKind != nullptr ? mask.Fuzziness : std::fabs(a);
        if (c < std::max(mask.MinSlope - j, 0.0f))
            nKind = 1;
        else if (c > std::min(mask.MaxSlope + j, 1.0f))
            nKind = 0;
    }
    if (pKind != nullptr)
        *pKind = nKind;
    return nKind == 2;
}
