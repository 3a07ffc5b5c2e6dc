// The cutout build pipeline and its tessellation.
#include "assets/cutout/CutoutMeshBuilder.h"

#include "assets/cutout/CCutoutTriangulation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace
{
using CutoutEdgeKey = std::pair<std::int32_t, std::int32_t>;

// An edge of the point list, smaller index first, so it looks the same from either triangle. The
// squared length is stored when the edge is made and holds because points are not moved while
// edges are in use.
struct SCutoutEdge
{
    std::int32_t m_nLow = 0;
    std::int32_t m_nHigh = 0;
    float m_fLengthSquared = 0.0f;
};

float CutoutEdgeLengthSquared(const std::vector<std::array<float, 2>>& aPoints, std::int32_t a, std::int32_t b)
{
    const auto& p = aPoints[std::size_t(a)];
    const auto& q = aPoints[std::size_t(b)];
    return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]);
}

SCutoutEdge MakeCutoutEdge(const std::vector<std::array<float, 2>>& aPoints, std::int32_t a, std::int32_t b)
{
    return {std::min(a, b), std::max(a, b), CutoutEdgeLengthSquared(aPoints, a, b)};
}

void SortCutoutEdgesLongestFirst(std::vector<SCutoutEdge>& aEdges)
{
    std::stable_sort(aEdges.begin(), aEdges.end(), [](const SCutoutEdge& a, const SCutoutEdge& b) {
        return a.m_fLengthSquared > b.m_fLengthSquared;
    });
}

// Splits aEdges[nEdge] at its midpoint: the entry becomes (p, m), (q, m) is appended.
void SplitCutoutEdge(std::vector<std::array<float, 2>>& aPoints, std::vector<SCutoutEdge>& aEdges, std::size_t nEdge)
{
    // Copied because the entry is overwritten and the list may move when it grows. p and q point
    // into aPoints, so the midpoint is finished before push_back can move that storage.
    const SCutoutEdge e = aEdges[nEdge];
    const auto& p = aPoints[std::size_t(e.m_nLow)];
    const auto& q = aPoints[std::size_t(e.m_nHigh)];
    const std::array<float, 2> m = {(p[0] + q[0]) / 2.0f, (p[1] + q[1]) / 2.0f};
    const std::int32_t nMid = std::int32_t(aPoints.size());
    aPoints.push_back(m);
    aEdges[nEdge] = MakeCutoutEdge(aPoints, e.m_nLow, nMid);
    aEdges.push_back(MakeCutoutEdge(aPoints, e.m_nHigh, nMid));
}

// Same side of all three edges of the snapshot triangle abc.
bool CutoutCentroidInside(const std::array<float, 2>& p, const std::array<float, 2>& a, const std::array<float, 2>& b,
                          const std::array<float, 2>& c)
{
    auto cross = [&p](const std::array<float, 2>& u, const std::array<float, 2>& v) {
        return (v[0] - u[0]) * (p[1] - u[1]) - (v[1] - u[1]) * (p[0] - u[0]) < 0.0f;
    };
    const bool b0 = cross(a, b);
    return cross(b, c) == b0 && cross(c, a) == b0;
}
} // namespace

// Adds points in stages: outline, interior, outline again for nRefine, and for Grid a replacement
// of the whole point list. Stages that change points end by rebuilding and culling the triangles.
// Until the Grid stage points are only appended, so indices held in the snapshot and the outline
// heap stay valid.
void TessellateCutoutMesh(CCutoutTriangulation& T, int nSplits, int nRefine, ECutoutStyle eStyle,
                          const std::vector<std::uint32_t>& auiMask, int nMaskWidth, int nMaskHeight,
                          bool bMaskRequireAll, const std::vector<std::uint32_t>& auiOpacity, int nOpacityWidth,
                          int nOpacityHeight, bool bOpacityRequireAll)
{
    if ((nSplits == 0 && nRefine == 0) || T.GetTriangles().isEmpty())
        return;
    // Triangulate brings back what the culls removed, so both bitmaps have to be applied again
    // each time.
    auto retriangulate = [&]() {
        T.Triangulate();
        T.CullTriangles(auiMask, nMaskWidth, nMaskHeight, bMaskRequireAll);
        T.CullTriangles(auiOpacity, nOpacityWidth, nOpacityHeight, bOpacityRequireAll);
    };
    std::vector<std::array<float, 2>>& aPoints = T.GetStoredPoints();
    // Copies, because aPoints is the list inside T that grows below and retriangulate replaces the
    // triangles. They preserve the area that was covered before tessellation.
    const std::vector<std::array<float, 2>> aSnapshotPoints = aPoints;
    const QList<SCutoutTriangle> aSnapshot = T.GetTriangles();

    // Edges used by one triangle only: the snapshot's outline.
    std::map<CutoutEdgeKey, float> mapOutline;
    for (const SCutoutTriangle& t : aSnapshot)
        for (int k = 0; k < 3; ++k)
        {
            const std::int32_t a = t.m_anCorners[k];
            const std::int32_t b = t.m_anCorners[(k + 1) % 3];
            const CutoutEdgeKey key(std::min(a, b), std::max(a, b));
            // A second use of an edge removes it. Triangles (0, 1, 2) and (2, 1, 3) share edge
            // 1-2, which leaves 0-1, 0-2, 1-3 and 2-3.
            const auto it = mapOutline.find(key);
            if (it == mapOutline.end())
                mapOutline.emplace(key, CutoutEdgeLengthSquared(aPoints, a, b));
            else
                mapOutline.erase(it);
        }
    // The outline as a heap, longest edge on top: each split takes the longest and adds two halves.
    auto shorter = [](const SCutoutEdge& a, const SCutoutEdge& b) { return a.m_fLengthSquared < b.m_fLengthSquared; };
    std::vector<SCutoutEdge> aOutline;
    aOutline.reserve(2 * mapOutline.size());
    for (const auto& [key, fLength] : mapOutline)
        aOutline.push_back({key.first, key.second, fLength});
    std::make_heap(aOutline.begin(), aOutline.end(), shorter);
    auto splitOutline = [&]() {
        if (aOutline.empty())
            return;
        std::pop_heap(aOutline.begin(), aOutline.end(), shorter);
        SplitCutoutEdge(aPoints, aOutline, aOutline.size() - 1);
        // The split left both halves at the back. push_heap adds just the last element of its
        // range to a heap, so they go in one after the other.
        std::push_heap(aOutline.begin(), aOutline.end() - 1, shorter);
        std::push_heap(aOutline.begin(), aOutline.end(), shorter);
    };

    if (eStyle != ECutoutStyle::Split)
    {
        // The outline gets roughly the square root of the budget: 24 splits give 5 - 1 = 4, and
        // fewer than 3 give none. These do not count against S.
        const int nOutlineSplits = int(std::sqrt(double(nSplits + 1))) - 1;
        for (int i = 0; i < nOutlineSplits; ++i)
            splitOutline();
        if (nOutlineSplits >= 1)
            retriangulate();
    }

    int S = nSplits;
    if (eStyle == ECutoutStyle::Triangular)
    {
        while (S > 0)
        {
            QList<SCutoutTriangle>& aTriangles = T.GetTriangles();
            for (SCutoutTriangle& t : aTriangles)
                T.ComputeTriangleInfo(t);
            std::stable_sort(aTriangles.begin(), aTriangles.end(),
                             [](const SCutoutTriangle& a, const SCutoutTriangle& b) { return a.m_fSizeKey > b.m_fSizeKey; });
            // A pass serves at most half of the triangles, largest first, such as 3 of 7, so later
            // passes can choose among the new, smaller ones.
            int b = std::max(1, int(aTriangles.size()) / 2);
            int nAdded = 0;
            std::vector<std::array<float, 2>> aNew;
            for (const SCutoutTriangle& t : std::as_const(aTriangles))
            {
                if (S <= 0 || b <= 0)
                    break;
                const std::array<float, 2> c = {t.m_fCentroidX, t.m_fCentroidY};
                // The centroid is used only if it lies in a triangle of the snapshot, which keeps
                // new points out of areas culled beforehand.
                for (const SCutoutTriangle& s : aSnapshot)
                    if (CutoutCentroidInside(c, aSnapshotPoints[std::size_t(s.m_anCorners[0])],
                                             aSnapshotPoints[std::size_t(s.m_anCorners[1])],
                                             aSnapshotPoints[std::size_t(s.m_anCorners[2])]))
                    {
                        aNew.push_back(c);
                        --S;
                        --b;
                        ++nAdded;
                        break;
                    }
            }
            aPoints.insert(aPoints.end(), aNew.begin(), aNew.end());
            // A pass that adds nothing would repeat for ever.
            if (nAdded == 0)
                break;
            retriangulate();
        }
    }
    else
    {
        while (S > 0)
        {
            std::vector<CutoutEdgeKey> aKeys;
            aKeys.reserve(std::size_t(T.GetTriangles().size()) * 3);
            for (const SCutoutTriangle& t : T.GetTriangles())
                for (int k = 0; k < 3; ++k)
                {
                    const std::int32_t a = t.m_anCorners[k];
                    const std::int32_t b = t.m_anCorners[(k + 1) % 3];
                    aKeys.emplace_back(std::min(a, b), std::max(a, b));
                }
            // Neighbouring triangles both list their shared edge; with the repeat left in, it
            // would be split twice at the same midpoint.
            std::sort(aKeys.begin(), aKeys.end());
            aKeys.erase(std::unique(aKeys.begin(), aKeys.end()), aKeys.end());
            // No edge left (culling removed every triangle): nothing more to split.
            if (aKeys.empty())
                break;
            std::vector<SCutoutEdge> aEdges;
            aEdges.reserve(2 * aKeys.size());
            for (const CutoutEdgeKey& key : aKeys)
                aEdges.push_back(MakeCutoutEdge(aPoints, key.first, key.second));
            SortCutoutEdgesLongestFirst(aEdges);
            // A batch is a sixth of the edges but at least 10: 120 edges give 20, 30 give 10. In a
            // tiny mesh the batch runs on into the halves that SplitCutoutEdge appended.
            const int k = std::max(10, int(aEdges.size()) / 6);
            for (int i = 0; i < k && S > 0 && std::size_t(i) < aEdges.size(); ++i)
            {
                SplitCutoutEdge(aPoints, aEdges, std::size_t(i));
                --S;
            }
            retriangulate();
        }
    }

    // Continues on the heap the outline stage left, so halves made there can be split again.
    if (nRefine > 0)
    {
        for (int i = 0; i < nRefine; ++i)
            splitOutline();
        retriangulate();
    }

    if (eStyle == ECutoutStyle::Grid && !T.GetTriangles().isEmpty())
    {
        double fSum = 0.0;
        for (const SCutoutTriangle& t : T.GetTriangles())
            for (int k = 0; k < 3; ++k)
                fSum += std::sqrt(CutoutEdgeLengthSquared(aPoints, t.m_anCorners[k], t.m_anCorners[(k + 1) % 3]));
        const float L = float(fSum / double(T.GetTriangles().size()) / 3.0);
        const float sx = T.GetScaleX();
        const float sy = T.GetScaleY();
        if (L > 0.0f)
        {
            // Shrinks the cell so that a whole number spans the width: sx = 1 and L = 0.3 give 4
            // cells of 0.25.
            const float c = sx / std::ceil(sx / L);
            std::set<std::pair<int, int>> setCells;
            for (const auto& p : aPoints)
            {
                // int() rounds towards zero, so a point just left of 0 would land in column 0; the
                // decrement puts it in column -1.
                int nColumn = int(p[0] / c);
                if (p[0] < 0.0f)
                    --nColumn;
                setCells.emplace(nColumn, int(p[1] / c));
            }
            std::set<std::pair<float, float>> setCorners;
            for (const auto& [nColumn, nRow] : setCells)
            {
                const float x = float(nColumn) * c;
                const float y = float(nRow) * c;
                setCorners.emplace(x, y);
                setCorners.emplace(x + c, y);
                setCorners.emplace(x, y + c);
                setCorners.emplace(x + c, y + c);
            }
            // From here the indices in the snapshot and the outline heap no longer fit, so this
            // stage has to be the last.
            aPoints.clear();
            // Corners that overhang the texture are pulled back to its border; dividing by the
            // scale makes the limits 0 and 1 on both axes.
            for (const auto& [x, y] : setCorners)
                aPoints.push_back({std::clamp(x / sx, 0.0f, 1.0f) * sx, std::clamp(y / sy, 0.0f, 1.0f) * sy});
            retriangulate();
        }
    }
}

// Runs the outline through mirroring, snapping, triangulation and tessellation. aPoints and
// anIndices are references into the result and hold the latest stage, so the base and refined
// meshes are saved as copies along the way.
void BuildCutoutMesh(const SCutoutBuildInput& input, SCutoutBuildResult& result)
{
    result = SCutoutBuildResult();
    std::vector<SVector3>& aPoints = result.m_aPoints;
    std::vector<std::int32_t>& anIndices = result.m_anIndices;
    aPoints = input.m_aOutline;
    if (input.m_bMirror)
    {
        const std::size_t n = aPoints.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            // Points within 0.01 of the axis x = 0.5 are set on it and get no twin; a point at 0.3
            // gets one at 0.7. n was taken before the loop, so twins are not mirrored again.
            if (std::abs(aPoints[i].x - 0.5f) < 0.01f)
                aPoints[i].x = 0.5f;
            else
                aPoints.push_back(SVector3(1.0f - aPoints[i].x, aPoints[i].y, aPoints[i].z));
        }
    }
    // The mask is taken as square: 4096 bits give a side of 64.
    const int d = int(std::sqrt(double(input.m_nMaskBits)));
    const float fAspect = input.m_fAspect > 0.0f ? input.m_fAspect : 1.0f;
    auto cull = [&](CCutoutTriangulation& t) {
        t.CullTriangles(input.m_auiMask, d, d, true);
        t.CullTriangles(input.m_auiOpacity, input.m_nOpacityWidth, input.m_nOpacityHeight, false);
    };

    const float fSnap = float(input.m_nSnap) * 1e-4f;
    if (fSnap > 1e-5f)
    {
        // A temporary triangulation, needed only to learn which points face which edges; culled
        // triangles take no part in the snapping.
        CCutoutTriangulation snapping;
        snapping.SetAspect(fAspect, 1.0f);
        snapping.SetPoints(aPoints);
        cull(snapping);
        std::vector<SVector3> aWelded = aPoints;
        std::vector<std::int32_t> anSnapIndices;
        snapping.GetIndices(anSnapIndices);
        WeldCutoutMesh(aWelded, anSnapIndices);
        aPoints = aWelded;
        for (std::size_t t = 0; t + 2 < anSnapIndices.size(); t += 3)
            for (int k = 0; k < 3; ++k)
            {
                SVector3& P = aPoints[std::size_t(anSnapIndices[t + std::size_t(k)])];
                const SVector3 A = aPoints[std::size_t(anSnapIndices[t + std::size_t((k + 1) % 3)])];
                const SVector3 B = aPoints[std::size_t(anSnapIndices[t + std::size_t((k + 2) % 3)])];
                const SVector3 AB = B - A;
                const float fLength2 = AB.LengthSquared();
                if (fLength2 == 0.0f)
                    continue;
                const SVector3 AP = P - A;
                const float u = (AP.x * AB.x + AP.y * AB.y + AP.z * AB.z) / fLength2;
                if (!(u > 0.0f && u < 1.0f))
                    continue;
                const SVector3 Q = A + AB * u;
                // The limit is relative to the edge: a setting of 5000 makes fSnap 0.5, and an
                // edge of length 0.4 then attracts points closer than 0.02. P is a reference, so
                // triangles that follow already see the moved point.
                if (std::sqrt((P - Q).LengthSquared()) < fSnap * 0.1f * std::sqrt(fLength2))
                    P = Q;
            }
    }

    anIndices.clear();
    CCutoutTriangulation triangulation;
    triangulation.SetAspect(fAspect, 1.0f);
    triangulation.SetPoints(aPoints);
    cull(triangulation);
    triangulation.GetPoints(aPoints);
    triangulation.GetIndices(anIndices);
    // Welding is given the result's lists; triangulation keeps its own points for the tessellation
    // below.
    WeldCutoutMesh(aPoints, anIndices);
    result.m_aBasePoints = aPoints;
    result.m_anBaseIndices = anIndices;

    const float fTessellation = float(input.m_nTessellation) * 1e-4f;
    const float fRefine = float(input.m_nRefineEdges) * 1e-4f;
    if (fTessellation > 0.0f || fRefine > 0.0f)
    {
        // Squaring gives finer steps at low settings: 5000 gives about 2500 splits, 1000 about
        // 100. If both counts truncate to zero the call returns at once, and the refined mesh is
        // built from the same triangles as the base mesh.
        TessellateCutoutMesh(triangulation, int(fTessellation * fTessellation * 10000.0f), int(fRefine * 1000.0f),
                             input.m_eStyle, input.m_auiMask, d, d, true, input.m_auiOpacity, input.m_nOpacityWidth,
                             input.m_nOpacityHeight, false);
        triangulation.GetPoints(aPoints);
        triangulation.GetIndices(anIndices);
        WeldCutoutMesh(aPoints, anIndices);
        result.m_aRefinedPoints = aPoints;
        result.m_anRefinedIndices = anIndices;
    }
}
