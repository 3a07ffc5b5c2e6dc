/*
 * Fills an outline with triangles, merges near-equal points, and writes points and triangles into
 * one level of a mesh as finished vertices. The three functions keep no state between calls: the
 * first two rewrite the caller's vectors, and the last reads such vectors and changes only the
 * mesh. All geometry stays in texture space until the last function moves it about the level's
 * pivot and scales it. Level 0 has to be written before the others, because they take their scale
 * from the value it stored.
 */
#include "assets/cutout/CutoutMeshBuilder.h"

#include "assets/SMeshLod.h"
#include "assets/cutout/CCutoutStrip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace
{

using CutoutPoint = std::array<float, 2>;

// Twice the signed area of abc: positive when the turn is counter-clockwise, zero when the points
// lie on a line. (0,0), (1,0), (0,1) gives 1.
float CutoutCross(const CutoutPoint& a, const CutoutPoint& b, const CutoutPoint& c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Inside or on the edges of the counter-clockwise triangle abc.
bool InCutoutTriangle(const CutoutPoint& p, const CutoutPoint& a, const CutoutPoint& b, const CutoutPoint& c)
{
    return CutoutCross(a, b, p) >= 0.0f && CutoutCross(b, c, p) >= 0.0f && CutoutCross(c, a, p) >= 0.0f;
}

// The tolerant order of the weld: equal within 1e-6 on both axes means the same point.
struct SCutoutWeldOrder
{
    bool operator()(const SVector3& a, const SVector3& b) const
    {
        // x decides unless the two are within the tolerance, and only then does y. Two points of
        // which neither comes first count as one map key, whatever their z.
        if (std::abs(a.x - b.x) > 1e-6f)
            return a.x < b.x;
        if (std::abs(a.y - b.y) > 1e-6f)
            return a.y < b.y;
        return false;
    }
};

// Side length of the cutout colour grid.
constexpr int knCutoutColorGridSide = 256;

} // namespace

void TriangulateCutoutOutline(const std::vector<CutoutPoint>& aOutline, std::vector<std::int32_t>& anIndices)
{
    // Cleared before the early returns, so a rejected outline leaves an empty list and not the
    // caller's old triangles.
    anIndices.clear();
    const int nPoints = int(aOutline.size());
    if (nPoints < 3)
        return;
    // Shoelace sum, twice the signed area. The unit square walked counter-clockwise gives 2,
    // walked clockwise -2.
    double fArea = 0.0;
    for (int i = 0; i < nPoints; ++i)
    {
        const CutoutPoint& a = aOutline[std::size_t(i)];
        const CutoutPoint& b = aOutline[std::size_t((i + 1) % nPoints)];
        fArea += double(a[0]) * b[1] - double(b[0]) * a[1];
    }
    if (std::abs(fArea) < 1e-12)
        return;
    std::vector<std::int32_t> anRing(std::size_t(nPoints), 0);
    std::iota(anRing.begin(), anRing.end(), 0);
    // Only the ring of indices is turned round. The outline stays as it is, so the emitted indices
    // still refer to the caller's order.
    if (fArea < 0.0)
        std::reverse(anRing.begin(), anRing.end());

    // Cut the first convex corner with no other corner inside; a ring left without such an ear
    // (self-touching input) stops the clipping rather than loop forever.
    while (anRing.size() > 3)
    {
        const std::size_t n = anRing.size();
        bool bCut = false;
        for (std::size_t i = 0; i < n && !bCut; ++i)
        {
            const std::int32_t nA = anRing[(i + n - 1) % n];
            const std::int32_t nB = anRing[i];
            const std::int32_t nC = anRing[(i + 1) % n];
            const CutoutPoint& a = aOutline[std::size_t(nA)];
            const CutoutPoint& b = aOutline[std::size_t(nB)];
            const CutoutPoint& c = aOutline[std::size_t(nC)];
            // A reflex or straight corner is no ear. A straight one stays in the ring, since
            // cutting it would emit a triangle without area.
            if (CutoutCross(a, b, c) <= 0.0f)
                continue;
            bool bEmpty = true;
            for (std::size_t k = 0; k < n && bEmpty; ++k)
            {
                const std::int32_t nP = anRing[k];
                // Corners are excluded by index, not by position, so a second point at the same
                // place as a corner counts as inside and blocks this ear.
                if (nP != nA && nP != nB && nP != nC && InCutoutTriangle(aOutline[std::size_t(nP)], a, b, c))
                    bEmpty = false;
            }
            if (!bEmpty)
                continue;
            anIndices.insert(anIndices.end(), {nA, nB, nC});
            // Dropping the middle corner makes a-c an edge of the remaining ring. Each cut
            // shortens the ring by one, so n points give at most n - 2 triangles.
            anRing.erase(anRing.begin() + std::ptrdiff_t(i));
            bCut = true;
        }
        // The triangles cut so far stay in the result, which then covers only part of the outline.
        if (!bCut)
            return;
    }
    if (CutoutCross(aOutline[std::size_t(anRing[0])], aOutline[std::size_t(anRing[1])], aOutline[std::size_t(anRing[2])]) > 0.0f)
        anIndices.insert(anIndices.end(), {anRing[0], anRing[1], anRing[2]});
}

void WeldCutoutMesh(std::vector<SVector3>& aPoints, std::vector<std::int32_t>& anIndices)
{
    std::map<SVector3, std::int32_t, SCutoutWeldOrder> mapKeys;
    std::vector<std::int32_t> anKeyOfPoint(aPoints.size(), 0);
    std::vector<SVector3> aKept;
    for (std::size_t i = 0; i < aPoints.size(); ++i)
        mapKeys.emplace(aPoints[i], 0);
    // Numbers are given only after every point is in the map, because a later insertion could
    // still shift the sorted ranks. Walking the map in order makes each number equal to the
    // point's position in aKept.
    std::int32_t nNext = 0;
    for (auto& [vecPoint, nKey] : mapKeys)
    {
        nKey = nNext++;
        aKept.push_back(vecPoint);
    }
    // The lookup uses the same tolerance, so a merged point finds the number of the one that was
    // kept.
    for (std::size_t i = 0; i < aPoints.size(); ++i)
        anKeyOfPoint[i] = mapKeys.find(aPoints[i])->second;

    std::vector<std::int32_t> anKept;
    for (std::size_t t = 0; t + 2 < anIndices.size(); t += 3)
    {
        std::int32_t an[3];
        bool bValid = true;
        for (int k = 0; k < 3; ++k)
        {
            const std::int32_t nIndex = anIndices[t + std::size_t(k)];
            // One index out of range rejects the whole triangle; bValid stays false for the
            // corners after it, so they are not looked up.
            bValid = bValid && nIndex >= 0 && std::size_t(nIndex) < aPoints.size();
            an[k] = bValid ? anKeyOfPoint[std::size_t(nIndex)] : -1;
        }
        if (!bValid || an[0] == an[1] || an[1] == an[2] || an[0] == an[2])
            continue;
        const SVector3 e1 = aKept[std::size_t(an[1])] - aKept[std::size_t(an[0])];
        const SVector3 e2 = aKept[std::size_t(an[2])] - aKept[std::size_t(an[0])];
        // The squared cross product is the square of twice the area. Legs of 0.01 and 0.00005 at a
        // right angle give 2.5e-13, and the triangle is dropped.
        if (e1.Cross(e2).LengthSquared() <= 1e-12f)
            continue;
        anKept.insert(anKept.end(), {an[0], an[1], an[2]});
    }
    aPoints = std::move(aKept);
    anIndices = std::move(anKept);
}

void WriteCutoutGeometry(CAssets::SMesh& mesh, int nLod, const std::vector<SVector3>& aPoints,
                         const std::vector<std::int32_t>& anIndices, float fAspect, const CCutoutStrip* pStrip)
{
    // A level that does not exist leaves the mesh untouched, so this check comes before the first
    // write.
    if (nLod < 0 || std::size_t(nLod) >= mesh.m_vLods.size())
        return;
    mesh.Embedded = true;
    mesh.FixWinding = false;
    mesh.FlipNormals = false;
    // Embedded applies to the mesh as a whole, so the file names of all levels go, not just that
    // of nLod.
    for (CAssets::SMeshLod& level : mesh.m_vLods)
        level.Filename.clear();
    CAssets::SMeshLod& lod = mesh.m_vLods[std::size_t(nLod)];

    // Turned about the normal by -Angle.
    const float fCos = std::cos(-lod.Angle);
    const float fSin = std::sin(-lod.Angle);
    const std::size_t nColors = lod.Color.size();
    lod.Vertices.clear();
    lod.Vertices.reserve(aPoints.size() * (lod.TwoSided ? 2 : 1));
    for (std::vector<float>& aWeights : lod.Layers)
        aWeights.assign(aPoints.size(), 0.0f);
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        const SVector3& p = aPoints[i];
        // The pivot is subtracted first so that it lands on the origin, and x is stretched before
        // the turn so that the rotation does not shear the shape. With aspect 2 and pivot 0.5, x
        // 0.75 becomes 0.5.
        const float x = (p.x - lod.PivotX) * fAspect;
        const float y = p.y - lod.PivotY;
        SMeshLodVertex vertex;
        vertex.Position = SVector3(x * fCos - y * fSin, x * fSin + y * fCos, 0.0f);
        vertex.Normal = SVector3(0.0f, 0.0f, 1.0f);
        vertex.Binormal = SVector3();
        vertex.Tangent = SVector3();
        if (pStrip != nullptr)
        {
            const SVector3 uv = pStrip->MapStraightenedToTexture(p.x, p.y);
            vertex.TexCoord = {uv.x, uv.y};
        }
        else
            vertex.TexCoord = {p.x, p.y};
        vertex.LoadedTexCoord = vertex.TexCoord;
        // Nearest grid cell, clamped because the far edge rounds past the end: 0.5 gives 128,
        // while 1.0 gives 256 and becomes 255. The cell follows the point itself, even when a
        // strip remaps the texture coordinates.
        const int c = std::clamp(int(256.0f * p.x + 0.5f), 0, knCutoutColorGridSide - 1);
        const int r = std::clamp(int(256.0f * p.y + 0.5f), 0, knCutoutColorGridSide - 1);
        const std::size_t uCell = std::size_t(c + knCutoutColorGridSide * r);
        if (uCell < nColors)
        {
            const std::uint32_t uColor = lod.Color[uCell];
            vertex.Color = SVector3(float(uColor & 0xFFu) / 255.0f, float((uColor >> 8) & 0xFFu) / 255.0f,
                                    float((uColor >> 16) & 0xFFu) / 255.0f);
        }
        // Layers pair up by position in the two lists. Where one has no partner or its grid is too
        // short, the weight stays at the zero assigned above.
        for (std::size_t k = 0; k < lod.CutoutLayers.size() && k < lod.Layers.size(); ++k)
            if (uCell < lod.CutoutLayers[k].size())
                lod.Layers[k][i] = float(lod.CutoutLayers[k][uCell]) / 255.0f;
        lod.Vertices.push_back(vertex);
    }
    lod.Indices = anIndices;
    if (lod.TwoSided)
    {
        // The back: a copy a little behind, facing away, in the texture's second tile.
        const std::int32_t n = std::int32_t(lod.Vertices.size());
        for (std::int32_t i = 0; i < n; ++i)
        {
            // Taken by value, since push_back may move the array while the copy is being added.
            SMeshLodVertex back = lod.Vertices[std::size_t(i)];
            back.Position.z -= 0.001f;
            back.Normal = SVector3(0.0f, 0.0f, -1.0f);
            back.TexCoord[0] += 1.0f;
            back.LoadedTexCoord = back.TexCoord;
            lod.Vertices.push_back(back);
        }
        // Swapping the last two corners reverses the winding so that the back faces away. With n =
        // 4, triangle 0, 1, 2 becomes 4, 6, 5.
        for (std::size_t t = 0; t + 2 < anIndices.size(); t += 3)
            lod.Indices.insert(lod.Indices.end(), {anIndices[t] + n, anIndices[t + 2] + n, anIndices[t + 1] + n});
        // The back copies carry their front vertex's weights.
        for (std::vector<float>& aWeights : lod.Layers)
            aWeights.insert(aWeights.end(), aWeights.begin(), aWeights.end());
    }

    // Tangent frame from the texture coordinates.
    std::vector<SVector3> aTangents(lod.Vertices.size());
    std::vector<SVector3> aBinormals(lod.Vertices.size());
    // Each triangle adds its texture directions to its three corners, so a shared vertex ends up
    // with the sum over its triangles.
    for (std::size_t t = 0; t + 2 < lod.Indices.size(); t += 3)
    {
        const std::size_t a = std::size_t(lod.Indices[t]);
        const std::size_t b = std::size_t(lod.Indices[t + 1]);
        const std::size_t c = std::size_t(lod.Indices[t + 2]);
        const SMeshLodVertex& A = lod.Vertices[a];
        const SMeshLodVertex& B = lod.Vertices[b];
        const SMeshLodVertex& C = lod.Vertices[c];
        const SVector3 e1 = B.Position - A.Position;
        const SVector3 e2 = C.Position - A.Position;
        const float du1 = B.TexCoord[0] - A.TexCoord[0];
        const float dv1 = B.TexCoord[1] - A.TexCoord[1];
        const float du2 = C.TexCoord[0] - A.TexCoord[0];
        const float dv2 = C.TexCoord[1] - A.TexCoord[1];
        const float fDet = du1 * dv2 - du2 * dv1;
        // Triangles whose texture coordinates span no area have a zero determinant; a factor of 1
        // avoids the division.
        const float fScale = fDet != 0.0f ? 1.0f / fDet : 1.0f;
        const SVector3 vecTangent = (e1 * dv2 - e2 * dv1) * fScale;
        const SVector3 vecBinormal = (e2 * du1 - e1 * du2) * fScale;
        for (std::size_t k : {a, b, c})
        {
            aTangents[k] += vecTangent;
            aBinormals[k] += vecBinormal;
        }
    }
    auto Signed = [](float fMagnitude, float fSign) { return fSign < 0.0f ? -fMagnitude : fMagnitude; };
    for (std::size_t i = 0; i < lod.Vertices.size(); ++i)
    {
        const SVector3& b = aBinormals[i];
        const SVector3& t = aTangents[i];
        SVector3 vecBinormal(Signed(std::abs(b.x), b.x), Signed(std::abs(b.y), b.y), 0.0f);
        // The tangent borrows the binormal's components, swapped, and keeps only its own signs.
        // Binormal (0.6, 0.8) with a summed tangent of (1, -0.2) gives (0.8, -0.6), which is at
        // right angles to it.
        SVector3 vecTangent(Signed(std::abs(b.y), t.x), Signed(std::abs(b.x), t.y), 0.0f);
        // A vertex that no triangle uses has zero sums and keeps zero vectors.
        if (vecBinormal.LengthSquared() > 0.0f)
            vecBinormal.Normalize();
        if (vecTangent.LengthSquared() > 0.0f)
            vecTangent.Normalize();
        lod.Vertices[i].Binormal = vecBinormal;
        lod.Vertices[i].Tangent = vecTangent;
    }
    // Old quads would index the vertices that were just replaced.
    lod.QuadIndices.clear();

    // Bounds about the pivot; all three levels share High's scale.
    std::array<float, 6> afBox = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Box and radius both start at zero, so the pivot is inside the bounds even when the shape
    // lies wholly to one side of it.
    float fLargest = 0.0f;
    for (const SMeshLodVertex& vertex : lod.Vertices)
    {
        const float af[3] = {vertex.Position.x, vertex.Position.y, vertex.Position.z};
        for (int k = 0; k < 3; ++k)
        {
            afBox[std::size_t(k)] = std::min(afBox[std::size_t(k)], af[k]);
            afBox[std::size_t(k + 3)] = std::max(afBox[std::size_t(k + 3)], af[k]);
        }
        fLargest = std::max(fLargest, vertex.Position.LengthSquared());
    }
    // Only level 0 measures its own radius. If that is 2, a vertex of level 1 at distance 1 is
    // stored at 0.5, so the levels keep their relative size.
    const float fRadius = nLod == 0 ? std::sqrt(fLargest) : mesh.m_vLods[0].OrigScale;
    lod.OrigScale = fRadius;
    lod.OrigExtents = afBox;
    if (fRadius != 0.0f)
    {
        for (std::size_t k = 0; k < 6; ++k)
            lod.Extents[k] = afBox[k] / fRadius;
        for (SMeshLodVertex& vertex : lod.Vertices)
            vertex.Position = vertex.Position * (1.0f / fRadius);
    }
    else
    {
        // With no radius to divide by, the extents and positions become zero.
        lod.Extents = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        for (SMeshLodVertex& vertex : lod.Vertices)
            vertex.Position = SVector3();
    }
}
