/*
 * Rebuilds vertex normals, binormals and tangents from the surrounding triangles, and turns a
 * triangle strip into an index list. SmoothVertices sums triangle frames per vertex index, while
 * SmoothGroups and SmoothSkinMeshes share one normal sum between vertices at the same position,
 * within one mesh or across several. In all three, BlendFrame then pulls the stored frame towards
 * the normalised sums. It writes frames but neither positions nor texture coordinates, so a
 * blended vertex doesn't disturb sums or position lookups still to come. For strips, ResetStrip
 * begins a new strip and PushStripVertex feeds it.
 */
#include "mesh/SSkinMesh.h"

#include "framework/SMeshVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace
{

// Loops with fewer items than this stay on the calling thread.
constexpr int knParallelItems = 2048;

// What one triangle adds to the sums of its corners.
struct STriangleFrame
{
    // Face normal, not normalised, so that larger triangles weigh more.
    SVector3 m_vNormal;
    // Direction of growing v.
    SVector3 m_vBinormal;
    // Opposite of the direction of growing u.
    SVector3 m_vTangent;
};

// The normal is absent because groups sum it per position in a map. Binormal and tangent stay per
// vertex, so two vertices at one position on a texture seam keep their own directions.
struct SFrameSums
{
    SVector3 m_vBinormal;
    SVector3 m_vTangent;
};

// No tolerance is applied: 1.0 and 1.0000001 are different keys, while 0.0 and -0.0 are the same
// one.
struct SExactLess
{
    bool operator()(const SVector3& a, const SVector3& b) const
    {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    }
};

float ClampAmount(float fAmount)
{
    // std::clamp would hand a NaN straight back, and it would then spread into the blended frames.
    // It counts as full smoothing instead.
    if (std::isnan(fAmount))
        return 1.0f;
    return std::clamp(fAmount, 0.0f, 1.0f);
}

STriangleFrame ComputeTriangleFrame(const SMeshVertex& v0, const SMeshVertex& v1, const SMeshVertex& v2)
{
    const SVector3 e1 = v1.m_vecPosition - v0.m_vecPosition;
    const SVector3 e2 = v2.m_vecPosition - v0.m_vecPosition;
    const float ds1 = v1.m_afTexCoords[0] - v0.m_afTexCoords[0];
    const float dt1 = v1.m_afTexCoords[1] - v0.m_afTexCoords[1];
    const float ds2 = v2.m_afTexCoords[0] - v0.m_afTexCoords[0];
    const float dt2 = v2.m_afTexCoords[1] - v0.m_afTexCoords[1];
    const float d = ds1 * dt2 - ds2 * dt1;

    STriangleFrame sFrame;
    sFrame.m_vNormal = e1.Cross(e2);
    // With texture coordinates (0,0), (1,0), (0,1) this gives ds1 = 1, dt2 = 1, ds2 = dt1 = 0 and
    // d = 1, so the binormal is e2 and the tangent is -e1.
    sFrame.m_vBinormal = e2 * ds1 - e1 * ds2;
    sFrame.m_vTangent = e2 * dt1 - e1 * dt2;
    // Degenerate texture coordinates still add their unscaled directions.
    if (d != 0.0f)
    {
        // The sign of d matters as much as its size: on a mirrored triangle d is negative, and the
        // division turns both directions round to match the texture again.
        sFrame.m_vBinormal /= d;
        sFrame.m_vTangent /= d;
    }
    return sFrame;
}

// Moves the vertex's frame towards the normalised sums by fAmount.
void BlendFrame(SMeshVertex& v, const SVector3& vNormalSum, const SFrameSums& sSums, float fAmount, bool bFlipTangents)
{
    const SVector3 vNormal = vNormalSum.Normalized();
    const SVector3 vBinormal = sSums.m_vBinormal.Normalized();
    // The sums point against growing u, so the minus sign turns the target towards it.
    const SVector3 vTangent = -sSums.m_vTangent.Normalized();
    // An amount of 0 keeps the old direction and 1 takes the new one. The mix of two unit vectors
    // is usually shorter than one, hence the second normalisation.
    v.m_vecNormal = (v.m_vecNormal + (vNormal - v.m_vecNormal) * fAmount).Normalized();
    v.m_vecBinormal = (v.m_vecBinormal + (vBinormal - v.m_vecBinormal) * fAmount).Normalized();
    v.m_vecTangent = (v.m_vecTangent + (vTangent - v.m_vecTangent) * fAmount).Normalized();
    // The flip comes after the blend and doesn't depend on the amount, so it also happens at 0.
    if (bFlipTangents)
        v.m_vecTangent = -v.m_vecTangent;
}

// Sums on the calling thread, in triangle order, so the result is the serial one. Each vertex
// remembers its position's entry (map nodes never move), so the map is searched once per vertex
// rather than once per triangle corner.
template <class TMap>
void GatherGroupSums(const SSkinMesh& cMesh, SFrameSums* pSums, SVector3** ppNormalSums, TMap& mapNormals)
{
    // Testing i + 2 skips an incomplete triangle at the end of the index list.
    for (std::uint32_t i = 0; i + 2 < cMesh.m_uiNumIndices; i += 3)
    {
        const std::uint32_t auiCorners[3] = {cMesh.m_pIndices[i], cMesh.m_pIndices[i + 1], cMesh.m_pIndices[i + 2]};
        const STriangleFrame sFrame = ComputeTriangleFrame(
            cMesh.m_pVertices[auiCorners[0]], cMesh.m_pVertices[auiCorners[1]], cMesh.m_pVertices[auiCorners[2]]);
        for (const std::uint32_t uiCorner : auiCorners)
        {
            // A reference to the slot itself, so that the entry found below is remembered for the
            // vertex's next corner.
            SVector3*& pNormalSum = ppNormalSums[uiCorner];
            if (pNormalSum == nullptr)
                pNormalSum = &mapNormals[cMesh.m_pVertices[uiCorner].m_vecPosition];
            *pNormalSum += sFrame.m_vNormal;
            pSums[uiCorner].m_vBinormal += sFrame.m_vBinormal;
            pSums[uiCorner].m_vTangent += sFrame.m_vTangent;
        }
    }
}

// Vertices that no triangle uses may still sit at a position others summed. Nothing is added to
// the map; a position nobody summed stays null and counts as zero.
template <class TMap>
void FindUnusedNormalSums(const SSkinMesh& cMesh, SVector3** ppNormalSums, TMap& mapNormals)
{
    for (std::uint32_t i = 0; i < cMesh.m_uiNumVertices; ++i)
        if (ppNormalSums[i] == nullptr)
        {
            const auto it = mapNormals.find(cMesh.m_pVertices[i].m_vecPosition);
            if (it != mapNormals.end())
                ppNormalSums[i] = &it->second;
        }
}

// Workers only read the sums; each writes its own vertex.
void BlendGroups(SSkinMesh& cMesh, const SFrameSums* pSums, const SVector3* const* ppNormalSums, float fAmount,
                 bool bFlipTangents)
{
    const int nVertices = int(cMesh.m_uiNumVertices);
#pragma omp parallel for schedule(static) if (nVertices >= knParallelItems)
    for (int i = 0; i < nVertices; ++i)
    {
        const SVector3 vNormalSum = ppNormalSums[i] != nullptr ? *ppNormalSums[i] : SVector3();
        BlendFrame(cMesh.m_pVertices[i], vNormalSum, pSums[i], fAmount, bFlipTangents);
    }
}

} // namespace

// Order of the map that SmoothSkinMeshes shares between meshes. Positions of which neither sorts
// before the other get one common normal sum, whereas SmoothGroups goes by exact equality.
bool LessByPosition::operator()(const SVector3& a, const SVector3& b) const
{
    return LessPosition3(a, b);
}

void SSkinMesh::SmoothVertices(float fAmount, bool bFlipTangents)
{
    const float a = ClampAmount(fAmount);
    const int nVertices = int(m_uiNumVertices);
    const int nTriangles = int(m_uiNumIndices / 3);

    std::vector<STriangleFrame> aFrames(nTriangles);
#pragma omp parallel for schedule(static) if (nTriangles >= knParallelItems)
    for (int t = 0; t < nTriangles; ++t)
        aFrames[t] = ComputeTriangleFrame(m_pVertices[m_pIndices[3 * t]], m_pVertices[m_pIndices[3 * t + 1]],
                                          m_pVertices[m_pIndices[3 * t + 2]]);

    // The triangles of each vertex in triangle order: every vertex then sums its own
    // contributions in the serial order, whichever thread does it.
    std::vector<std::uint32_t> aFirst(size_t(nVertices) + 1, 0);
    // Counts go one slot too high, so the running sum below turns them into start offsets. Indices
    // 0,1,2, 2,1,3 give counts 0,1,2,2,1 and then offsets 0,1,3,5,6: vertex 1 owns places 1 and 2,
    // up to but excluding offset 3.
    for (int i = 0; i < 3 * nTriangles; ++i)
        ++aFirst[m_pIndices[i] + 1];
    for (int v = 0; v < nVertices; ++v)
        aFirst[v + 1] += aFirst[v];
    std::vector<std::uint32_t> aTriangles(size_t(3) * nTriangles);
    {
        // The write positions advance while the list is filled, so they are a copy; aFirst must
        // keep the starts for the summing loop.
        std::vector<std::uint32_t> aNext(aFirst.begin(), aFirst.end() - 1);
        for (int i = 0; i < 3 * nTriangles; ++i)
            aTriangles[aNext[m_pIndices[i]]++] = std::uint32_t(i / 3);
    }

#pragma omp parallel for schedule(static) if (nVertices >= knParallelItems)
    for (int v = 0; v < nVertices; ++v)
    {
        SVector3 vNormal;
        SFrameSums sSums;
        // A triangle that names the vertex twice is listed twice and adds twice, as it would in a
        // plain loop over corners. A vertex without triangles has an empty range and zero sums.
        for (std::uint32_t k = aFirst[v]; k < aFirst[v + 1]; ++k)
        {
            const STriangleFrame& sFrame = aFrames[aTriangles[k]];
            vNormal += sFrame.m_vNormal;
            sSums.m_vBinormal += sFrame.m_vBinormal;
            sSums.m_vTangent += sFrame.m_vTangent;
        }
        BlendFrame(m_pVertices[v], vNormal, sSums, a, bFlipTangents);
    }
}

void SSkinMesh::SmoothGroups(float fAmount, bool bFlipTangents)
{
    const float a = ClampAmount(fAmount);
    std::vector<SFrameSums> aSums(m_uiNumVertices);
    std::vector<SVector3*> apNormalSums(m_uiNumVertices, nullptr);
    std::map<SVector3, SVector3, SExactLess> mapNormals;
    GatherGroupSums(*this, aSums.data(), apNormalSums.data(), mapNormals);
    // Has to follow the gathering, as it looks up positions that the triangles have already
    // entered.
    FindUnusedNormalSums(*this, apNormalSums.data(), mapNormals);
    BlendGroups(*this, aSums.data(), apNormalSums.data(), a, bFlipTangents);
}

void SmoothSkinMeshes(const std::vector<SSkinMesh*>& apMeshes, float fAmount, bool bFlipTangents)
{
    const float a = ClampAmount(fAmount);
    size_t nTotal = 0;
    for (const SSkinMesh* pMesh : apMeshes)
        if (pMesh != nullptr)
            nTotal += pMesh->m_uiNumVertices;

    // Per-vertex sums numbered mesh by mesh.
    std::vector<SFrameSums> aSums(nTotal);
    std::vector<SVector3*> apNormalSums(nTotal, nullptr);
    std::map<SVector3, SVector3, LessByPosition> mapNormals;
    size_t nOffset = 0;
    for (const SSkinMesh* pMesh : apMeshes)
        if (pMesh != nullptr)
        {
            GatherGroupSums(*pMesh, aSums.data() + nOffset, apNormalSums.data() + nOffset, mapNormals);
            nOffset += pMesh->m_uiNumVertices;
        }

    // A second pass, because a position's normal sum is complete after the last mesh has been
    // gathered. Blending inside the first loop would miss the triangles of later meshes and leave
    // seams between them.
    nOffset = 0;
    for (SSkinMesh* pMesh : apMeshes)
        if (pMesh != nullptr)
        {
            FindUnusedNormalSums(*pMesh, apNormalSums.data() + nOffset, mapNormals);
            BlendGroups(*pMesh, aSums.data() + nOffset, apNormalSums.data() + nOffset, a, bFlipTangents);
            nOffset += pMesh->m_uiNumVertices;
        }
}

void SSkinMesh::ResetStrip()
{
    m_bStripParity = true;
    // A negative value means that no vertex is held yet.
    m_iStripLast = -1;
    m_iStripPrevious = -1;
}

// The first two vertices after a reset just fill the memory; each later one forms a triangle with
// the two before it. Pushing 5, 6, 7, 8 writes (5,6,7) and then (8,7,6), which keeps the winding.
// m_pIndices needs room for three more entries at uiEmitted.
void SSkinMesh::PushStripVertex(std::uint32_t ui, std::uint32_t& uiEmitted)
{
    const std::int32_t f = std::int32_t(ui);
    if (m_iStripLast >= 0 && m_iStripPrevious >= 0)
    {
        const std::int32_t a = m_bStripParity ? m_iStripPrevious : f;
        const std::int32_t b = m_iStripLast;
        const std::int32_t c = m_bStripParity ? f : m_iStripPrevious;
        // Parity changes even when the triangle below is dropped for a repeated vertex. Strips are
        // joined by such repeats, and skipping the change would reverse the winding of what
        // follows.
        m_bStripParity = !m_bStripParity;
        if (a != b && b != c && a != c)
        {
            m_pIndices[uiEmitted++] = std::uint32_t(a);
            m_pIndices[uiEmitted++] = std::uint32_t(b);
            m_pIndices[uiEmitted++] = std::uint32_t(c);
        }
    }
    m_iStripPrevious = m_iStripLast;
    m_iStripLast = f;
}
