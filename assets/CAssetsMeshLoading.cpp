#include "assets/CAssets.h"

#include "assets/MeshFileReaders.h"
#include "assets/SMeshLod.h"
#include "framework/ZelSysApp.h"
#include "mesh/CRayCast.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Faces whose normal is shorter than this (squared, file units) are removed.
constexpr float kfDegenerateArea = 1e-12f;
// Radians to degrees as the winding test has always used it.
constexpr float kfDegreesPerRadian = 57.2957763671875f;
constexpr float kfLargest = 3.4028235e38f;

// The reorientation (axis order) followed by the axis negation of a mesh: one linear map of
// positions and directions, and whether faces must be reversed to keep their front side.
class CLoadMap
{
public:
    CLoadMap(int nOrient, int nFlip, bool bFlipNormals) : m_nOrient(nOrient), m_nFlip(nFlip)
    {
        // Orientations 1, 2, 5, 8 and 9 swap or negate one axis: they change handedness.
        const bool bMirror = nOrient == 1 || nOrient == 2 || nOrient == 5 || nOrient == 8 || nOrient == 9;
        const int nParity = (bMirror ? 1 : 0) + NegatedCount(nFlip) + (bFlipNormals ? 1 : 0);
        m_bReverseFaces = nParity % 2 == 1;
    }

    SVector3 operator()(const SVector3& v) const
    {
        SVector3 r;
        switch (m_nOrient)
        {
        case 1: r = {v.x, v.z, v.y}; break;
        case 2: r = {v.y, v.x, v.z}; break;
        case 3: r = {v.y, -v.z, -v.x}; break;
        case 4: r = {-v.z, v.x, -v.y}; break;
        case 5: r = {v.z, v.y, v.x}; break;
        case 7: r = {v.x, -v.z, v.y}; break;
        case 8: r = {v.x, v.y, -v.z}; break;
        case 9: r = {v.x, v.z, v.y}; break;
        default: r = v; break;
        }
        const std::array<bool, 3> abNegate = NegatedAxes(m_nFlip);
        for (int k = 0; k < 3; ++k)
        {
            if (abNegate[k])
                r[k] = -r[k];
        }
        return r;
    }

    bool ReversesFaces() const { return m_bReverseFaces; }

private:
    // Flip codes 0 "X Y Z", 1 "-X Y Z", 2 "X -Y Z", 3 "X Y -Z", 4 "-X -Y Z", 5 "-X Y -Z",
    // 6 "X -Y -Z", 7 "-X -Y -Z"; any other negates nothing.
    static std::array<bool, 3> NegatedAxes(int nFlip)
    {
        switch (nFlip)
        {
        case 1: return {true, false, false};
        case 2: return {false, true, false};
        case 3: return {false, false, true};
        case 4: return {true, true, false};
        case 5: return {true, false, true};
        case 6: return {false, true, true};
        case 7: return {true, true, true};
        default: return {false, false, false};
        }
    }

    static int NegatedCount(int nFlip)
    {
        const std::array<bool, 3> abNegate = NegatedAxes(nFlip);
        return int(abNegate[0]) + int(abNegate[1]) + int(abNegate[2]);
    }

    int m_nOrient;
    int m_nFlip;
    bool m_bReverseFaces = false;
};

// Whether the face normal n disagrees with the summed corner normals s by more than 90 degrees.
bool DisagreesWithNormals(const SVector3& n, SVector3 s)
{
    s.Normalize();
    const float d = n.Length() * s.Length();
    if (d == 0.0f)
        return false;
    const float c = n.Dot(s) / d;
    return c <= -1.0f || (c < 1.0f && std::acos(c) * kfDegreesPerRadian > 90.0f);
}

// Faces that name vertices the level does not have would be read out of bounds by everything
// after loading; they are dropped, and the number of dropped faces returned.
std::size_t RemoveFacesOutOfRange(std::vector<std::int32_t>& anIndices, int nCorners, std::size_t nVertices)
{
    const std::size_t nFaces = anIndices.size() / std::size_t(nCorners);
    std::size_t nOut = 0;
    for (std::size_t f = 0; f < nFaces; ++f)
    {
        const std::int32_t* pFace = &anIndices[f * nCorners];
        const bool bValid = std::all_of(pFace, pFace + nCorners, [nVertices](std::int32_t n) {
            return n >= 0 && std::size_t(n) < nVertices;
        });
        if (bValid)
            std::copy(pFace, pFace + nCorners, anIndices.begin() + std::ptrdiff_t(nOut++ * nCorners));
    }
    const std::size_t nRemoved = anIndices.size() - nOut * nCorners;
    anIndices.resize(nOut * nCorners);
    return nRemoved / std::size_t(nCorners) + (nRemoved % std::size_t(nCorners) != 0 ? 1 : 0);
}

void LoadEmbeddedLod(CAssets::SMesh& mesh, CAssets::SMeshLod& lod)
{
    const std::size_t nRemoved = RemoveFacesOutOfRange(lod.Indices, 3, lod.Vertices.size()) +
                                 RemoveFacesOutOfRange(lod.QuadIndices, 4, lod.Vertices.size());
    if (nRemoved > 0)
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Mesh [%s]: %zu faces name vertices the mesh does not have and were "
                                "removed.\n",
                                mesh.Name.c_str(), nRemoved);

    CAssets::ComputeVertexDistances(lod);
    // A cutout mesh's quads must describe the same faces as its triangles, else they are made anew.
    if (mesh.MaterialID >= 0)
    {
        std::size_t nTriangles = 0;
        for (std::size_t q = 0; q + 3 < lod.QuadIndices.size(); q += 4)
        {
            const std::int32_t* p = &lod.QuadIndices[q];
            if (p[0] != p[1] && p[1] != p[2] && p[0] != p[2])
                ++nTriangles;
            if (p[0] != p[2] && p[2] != p[3] && p[0] != p[3])
                ++nTriangles;
        }
        if (lod.Indices.size() != 3 * nTriangles)
            lod.QuadIndices.clear();
    }
    CAssets::BuildQuadAndTriangleLists(lod, true);
    CAssets::CheckUVOverlap(mesh, lod);
}

// Reorients, cleans and analyses the freshly read geometry. Triangles and quads whose area is
// (nearly) zero are removed; the others get the map's winding and, with FixWinding, the winding
// their vertex normals ask for. Binormals are summed from the texture coordinates.
void ProcessFaces(const CAssets::SMesh& mesh, const CLoadMap& map, CAssets::SMeshLod& lod)
{
    for (SMeshLodVertex& v : lod.Vertices)
    {
        v.Position = map(v.Position);
        v.Normal = map(v.Normal);
        if (mesh.FlipNormals)
            v.Normal = -v.Normal;
        if (std::isnan(v.TexCoord[0]) || std::isnan(v.TexCoord[1]))
            v.TexCoord = {0.0f, 0.0f};
        v.Binormal = SVector3();
    }

    std::vector<SMeshLodVertex>& aVertices = lod.Vertices;
    std::size_t nKept = 0;
    for (std::size_t t = 0; t + 2 < lod.Indices.size(); t += 3)
    {
        std::int32_t c[3] = {lod.Indices[t], lod.Indices[t + 1], lod.Indices[t + 2]};
        if (map.ReversesFaces())
            std::swap(c[1], c[2]);
        SVector3 n = (aVertices[c[1]].Position - aVertices[c[0]].Position)
                         .Cross(aVertices[c[2]].Position - aVertices[c[0]].Position);
        if (n.LengthSquared() < kfDegenerateArea)
            continue;
        if (mesh.FixWinding &&
            DisagreesWithNormals(n, aVertices[c[0]].Normal + aVertices[c[1]].Normal + aVertices[c[2]].Normal))
            std::swap(c[1], c[2]);

        const SMeshLodVertex& v0 = aVertices[c[0]];
        const SMeshLodVertex& v1 = aVertices[c[1]];
        const SMeshLodVertex& v2 = aVertices[c[2]];
        const SVector3 e1 = v1.Position - v0.Position;
        const SVector3 e2 = v2.Position - v0.Position;
        const float du1 = v1.TexCoord[0] - v0.TexCoord[0];
        const float dv1 = v1.TexCoord[1] - v0.TexCoord[1];
        const float du2 = v2.TexCoord[0] - v0.TexCoord[0];
        const float dv2 = v2.TexCoord[1] - v0.TexCoord[1];
        const float r = du1 * dv2 - du2 * dv1;
        SVector3 b = e2 * du1 - e1 * du2;
        if (r != 0.0f)
            b *= 1.0f / r;
        for (const std::int32_t nCorner : c)
            aVertices[nCorner].Binormal += b;

        std::copy(c, c + 3, lod.Indices.begin() + std::ptrdiff_t(nKept));
        nKept += 3;
    }
    lod.Indices.resize(nKept);

    nKept = 0;
    for (std::size_t q = 0; q + 3 < lod.QuadIndices.size(); q += 4)
    {
        std::int32_t c[4] = {lod.QuadIndices[q], lod.QuadIndices[q + 1], lod.QuadIndices[q + 2],
                             lod.QuadIndices[q + 3]};
        if (map.ReversesFaces())
            std::swap(c[1], c[3]);
        const SVector3& p0 = aVertices[c[0]].Position;
        SVector3 nA = (aVertices[c[1]].Position - p0).Cross(aVertices[c[2]].Position - p0);
        SVector3 nB = (aVertices[c[2]].Position - p0).Cross(aVertices[c[3]].Position - p0);
        const bool bCountsA = nA.LengthSquared() > kfDegenerateArea;
        const bool bCountsB = nB.LengthSquared() > kfDegenerateArea;
        nA.Normalize();
        nB.Normalize();
        SVector3 n;
        if (bCountsA)
            n += nA;
        if (bCountsB)
            n += nB;
        if ((!bCountsA && !bCountsB) || n.LengthSquared() < kfDegenerateArea)
            continue;
        if (mesh.FixWinding && DisagreesWithNormals(n, aVertices[c[0]].Normal + aVertices[c[1]].Normal +
                                                           aVertices[c[2]].Normal + aVertices[c[3]].Normal))
            std::swap(c[1], c[3]);
        std::copy(c, c + 4, lod.QuadIndices.begin() + std::ptrdiff_t(nKept));
        nKept += 4;
    }
    lod.QuadIndices.resize(nKept);
}

// Tangent from binormal and normal, binormal made perpendicular, positions normalised by k.
void ProcessFrames(const CLoadMap& map, float k, CAssets::SMeshLod& lod)
{
    for (SMeshLodVertex& v : lod.Vertices)
    {
        v.Position *= k;
        v.Tangent = v.Binormal.Cross(v.Normal);
        v.Tangent.Normalize();
        v.Binormal = v.Normal.Cross(v.Tangent);
        v.Binormal.Normalize();
        if (map.ReversesFaces())
            v.Tangent = -v.Tangent;
        CAssets::RepairVertexFrame(v);
    }
}

SVector3 Unit(const SVector3& v)
{
    return v.Normalized();
}

// Instance markers of the file, placed on the level's surface: the triangle nearest to each and
// the barycentric weights of the closest surface point on it.
void PlaceInstances(CAssets::SMesh& mesh, int nLod, const CLoadMap& map, float k)
{
    mesh.BuildPickingMesh(nLod);
    CAssets::SMeshLod& lod = mesh.m_vLods[nLod];
    for (SMeshInstance& sInstance : lod.m_vInstances)
    {
        sInstance.m_vPoint = map(sInstance.m_vPoint);
        for (int r = 0; r < 3; ++r)
            sInstance.m_mOrientation.SetRow(r, map(sInstance.m_mOrientation.GetRow(r)));
        sInstance.m_fDistance = k * sInstance.m_vPoint.Length();
        sInstance.m_mOrientation.Orthonormalize();

        SVector3 vNearest;
        float fDistance = 0.0f;
        sInstance.m_nFirstIndex =
            std::int32_t(lod.m_pPickingMesh->FindNearestTriangle(sInstance.m_vPoint, vNearest, fDistance, false));

        SVector3 vClosest;
        int nFirstIndex = -1;
        // No distance limit: an instance far off the surface is still placed.
        if (!lod.m_cRayCast.ClosestPoint(sInstance.m_vPoint, vClosest, nFirstIndex, kfLargest) || nFirstIndex < 0 ||
            std::size_t(nFirstIndex) + 2 >= lod.Indices.size())
            continue;
        sInstance.m_nFirstIndex = nFirstIndex;
        const SVector3& p0 = lod.Vertices[lod.Indices[nFirstIndex]].Position;
        const SVector3& p1 = lod.Vertices[lod.Indices[nFirstIndex + 1]].Position;
        const SVector3& p2 = lod.Vertices[lod.Indices[nFirstIndex + 2]].Position;
        const SVector3 w = vClosest * k - p0;
        const SVector3 e1 = p1 - p0;
        const SVector3 e2 = p2 - p0;
        const float d11 = e1.Dot(e1);
        const float d12 = e1.Dot(e2);
        const float d22 = e2.Dot(e2);
        const float w1 = w.Dot(e1);
        const float w2 = w.Dot(e2);
        const float fDenominator = d11 * d22 - d12 * d12;
        // A triangle too small for single precision after normalisation: its first corner.
        const float b1 = fDenominator != 0.0f ? (w1 * d22 - w2 * d12) / fDenominator : 0.0f;
        const float b2 = fDenominator != 0.0f ? (w2 * d11 - w1 * d12) / fDenominator : 0.0f;
        sInstance.m_vPoint = SVector3(1.0f - b1 - b2, b1, b2);
        sInstance.m_vTriangleNormal = Unit(Unit(p0 - p1).Cross(Unit(p2 - p1)));
        sInstance.m_vTriangleDirection = Unit(sInstance.m_vTriangleNormal.Cross(Unit(p1 - p0)));
    }

#pragma omp critical(MeshPicking)
    {
        if (lod.m_pPickingMesh)
            lod.m_cRayCast.Release();
    }
}

// One level from its file; false, with the level emptied and reported, when it gave no usable
// geometry.
bool LoadLodFromFile(CAssets::SMesh& mesh, int nLod)
{
    std::vector<CAssets::SMeshLod>& aLods = mesh.m_vLods;
    CAssets::SMeshLod& lod = aLods[nLod];
    // Levels 1 and 2 of a mesh that is not unitized are held normalised by level 0's radius,
    // which this load may change: back to file units now, normalised again at the end.
    const bool bRescaleOthers = nLod == 0 && !mesh.Unitized;
    if (bRescaleOthers)
    {
        for (std::size_t i = 1; i < aLods.size() && i < 3; ++i)
            CAssets::RestoreLodScale(mesh, aLods[i]);
    }

    lod.Vertices.clear();
    lod.Indices.clear();
    lod.QuadIndices.clear();
    lod.m_vVertexDistances.clear();
    lod.m_vInstances.clear();
#pragma omp critical(MeshPicking)
    lod.ReleasePickingData();
    lod.Extents = CAssets::SMeshLod::EmptyExtents();
    lod.OrigExtents = CAssets::SMeshLod::EmptyExtents();

    const std::size_t nHash = lod.Filename.rfind('#');
    const std::string strPath = nHash == std::string::npos ? lod.Filename : lod.Filename.substr(0, nHash);
    if (!strPath.empty())
        ReadMeshFile(strPath, lod);

    const auto Fail = [&](const char* pReason) {
        if (!strPath.empty())
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>Mesh [%s] failed to load%s.\n", strPath.c_str(),
                                    pReason);
        lod.Vertices.clear();
        lod.Indices.clear();
        lod.QuadIndices.clear();
        lod.m_vInstances.clear();
        lod.Extents = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        lod.OrigExtents = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        lod.m_bLoaded = false;
        // Level 0's radius is unchanged, so the other levels return to where they were.
        if (bRescaleOthers)
        {
            for (std::size_t i = 1; i < aLods.size() && i < 3; ++i)
                CAssets::NormalizeLodScale(mesh, aLods[i]);
        }
        return false;
    };

    // The FBX loader is a reader like the others, but not one of ours: faces it hands over that
    // name missing vertices must not reach the passes below.
    const std::size_t nOutOfRange = RemoveFacesOutOfRange(lod.Indices, 3, lod.Vertices.size()) +
                                    RemoveFacesOutOfRange(lod.QuadIndices, 4, lod.Vertices.size());
    if (nOutOfRange > 0)
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Mesh [%s]: %zu faces name vertices the mesh does not have and were "
                                "removed.\n",
                                strPath.c_str(), nOutOfRange);
    if (lod.Vertices.empty() || (lod.Indices.empty() && lod.QuadIndices.empty()))
        return Fail("");
    // A point that is no number would spread through every box, frame and export of the tree.
    for (const SMeshLodVertex& v : lod.Vertices)
        if (!std::isfinite(v.Position.x) || !std::isfinite(v.Position.y) || !std::isfinite(v.Position.z))
            return Fail(": some of its points are not numbers");

    CAssets::BuildQuadAndTriangleLists(lod, false);
    const CLoadMap map(mesh.Orient, mesh.Flip, mesh.FlipNormals);
    ProcessFaces(mesh, map, lod);
    // Nothing is left to draw or place on: the level has not loaded, and the other levels keep
    // their scale rather than being normalised by a radius that means nothing.
    if (lod.Indices.empty() && lod.QuadIndices.empty())
        return Fail(": every face is degenerate");

    float fRadius = 0.0f;
    std::array<float, 6> afBox = CAssets::SMeshLod::EmptyExtents();
    for (const SMeshLodVertex& v : lod.Vertices)
    {
        for (int k = 0; k < 3; ++k)
        {
            afBox[k] = std::min(afBox[k], v.Position[k]);
            afBox[k + 3] = std::max(afBox[k + 3], v.Position[k]);
        }
        fRadius = std::max(fRadius, v.Position.Length());
    }
    if (!(fRadius > 0.0f) || !std::isfinite(fRadius))
        return Fail(": its points give it no usable size");

    // The box always contains the origin.
    for (int k = 0; k < 3; ++k)
    {
        afBox[k] = std::min(afBox[k], 0.0f);
        afBox[k + 3] = std::max(afBox[k + 3], 0.0f);
    }
    if (nLod != 0 && CAssets::SMeshLod::IsValidBox(aLods[0].OrigExtents))
    {
        for (int k = 0; k < 3; ++k)
        {
            afBox[k] = std::min(afBox[k], aLods[0].OrigExtents[k]);
            afBox[k + 3] = std::max(afBox[k + 3], aLods[0].OrigExtents[k + 3]);
        }
    }
    lod.OrigExtents = afBox;

    lod.OrigScale = fRadius;
    const float fScaleRadius = mesh.Unitized ? fRadius : aLods[0].OrigScale;
    const float k = fScaleRadius != 0.0f ? 1.0f / fScaleRadius : 0.0f;
    for (int i = 0; i < 6; ++i)
        lod.Extents[i] = lod.OrigExtents[i] * k;

    ProcessFrames(map, k, lod);
    if (!lod.m_vInstances.empty())
        PlaceInstances(mesh, nLod, map, k);

    lod.m_bLoaded = true;
    CAssets::ComputeVertexDistances(lod);
    CAssets::CheckUVOverlap(mesh, lod);
    if (bRescaleOthers)
    {
        for (std::size_t i = 1; i < aLods.size() && i < 3; ++i)
            CAssets::NormalizeLodScale(mesh, aLods[i]);
    }
    return true;
}

} // namespace

bool CAssets::LoadMesh(SMesh& mesh, int nLod)
{
    mesh.m_bNoOverlappingUVs = true;
    if (nLod < -1 || nLod > 2)
        return false;
    const int nFirst = nLod < 0 ? 0 : nLod;
    const int nLast = std::min(nLod < 0 ? 2 : nLod, int(mesh.m_vLods.size()) - 1);

    if (mesh.Embedded)
    {
        // The processed geometry of an earlier load: neither reoriented nor normalised again.
        for (int i = nFirst; i <= nLast; ++i)
            LoadEmbeddedLod(mesh, mesh.m_vLods[i]);
        return true;
    }

    bool bLoaded = false;
    for (int i = nFirst; i <= nLast; ++i)
        bLoaded = LoadLodFromFile(mesh, i);
    return bLoaded;
}

void CAssets::RestoreLodScale(const SMeshInfo& mesh, SMeshLod& lod)
{
    if (mesh.m_vLods.empty())
        return;
    const float fScale = mesh.m_vLods[0].OrigScale;
    for (SMeshLodVertex& v : lod.Vertices)
        v.Position *= fScale;
    for (float& fValue : lod.Extents)
        fValue *= fScale;
}

void CAssets::NormalizeLodScale(const SMeshInfo& mesh, SMeshLod& lod)
{
    if (mesh.m_vLods.empty())
        return;
    const float fRadius = mesh.m_vLods[0].OrigScale;
    const float fScale = fRadius != 0.0f ? 1.0f / fRadius : 0.0f;
    for (SMeshLodVertex& v : lod.Vertices)
        v.Position *= fScale;
    for (float& fValue : lod.Extents)
        fValue *= fScale;
}

bool CAssets::RepairVertexFrame(SMeshLodVertex& vertex)
{
    if (vertex.Tangent.Length() >= 0.1f && vertex.Binormal.Length() >= 0.1f)
        return false;
    const SVector3 vAxis = vertex.Normal == SVector3(1.0f, 0.0f, 0.0f) ? SVector3(0.0f, 1.0f, 0.0f)
                                                                        : SVector3(1.0f, 0.0f, 0.0f);
    vertex.Binormal = vertex.Normal.Cross(vAxis);
    vertex.Binormal.Normalize();
    vertex.Tangent = vertex.Binormal.Cross(vertex.Normal);
    vertex.Tangent.Normalize();
    return true;
}
