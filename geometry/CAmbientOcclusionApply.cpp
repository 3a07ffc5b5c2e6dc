/*
 * Reads the finished occlusion volumes and turns them into shading values, point samples and
 * statistics. Volume 1 shades vertices, volume 2 answers point samples and volume 0 feeds the
 * statistics, and all three go through the same trilinear lookup. Shading writes its result into
 * m_fPositionW of the model's own buffers and force meshes, so these are gathered again on each
 * call. A volume must have been built first: with an empty one, applying changes nothing, a point
 * sample is fully open and the statistics are refused.
 */
#include "geometry/CAmbientOcclusion.h"

#include "assets/CAssets.h"
#include "framework/ZelSysApp.h"
#include "mesh/CTreeBuffer.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

// Two pairs of arrays matched by index: a buffer with its two-sided flag, and a force mesh with
// its matrix. The pointers are borrowed from the model, so use them before it changes its
// geometry.
struct SOcclusionBuffers
{
    std::vector<CTreeBuffer*> m_apBuffers;
    std::vector<bool> m_abTwoSided;
    // Geometry forces' meshes, local to their force, and the matrices that place them.
    std::vector<SSkinMesh*> m_apForceMeshes;
    std::vector<SMatrix4x4> m_aForceMatrices;
};

// Generators append to shared lists, so entry i of the material ids must describe buffer i. The
// leaf flags are collected only because the call asks for them.
SOcclusionBuffers GatherOcclusionBuffers(const CTreeModel& model)
{
    SOcclusionBuffers out;
    std::vector<std::int32_t> anMaterials;
    std::vector<bool> abLeaves;
    for (const CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator != nullptr)
            pGenerator->GatherGeometry(out.m_apBuffers, anMaterials, abLeaves);
    const CAssets* pAssets = model.GetAssets();
    // Starts every buffer as one-sided, which is what remains without a library or for an id it
    // does not hold.
    out.m_abTwoSided.assign(out.m_apBuffers.size(), false);
    for (std::size_t i = 0; i < anMaterials.size() && pAssets != nullptr; ++i)
        for (const CAssets::SMaterial& material : pAssets->GetMaterials())
            if (material.ID == anMaterials[i])
            {
                out.m_abTwoSided[i] = material.TwoSided;
                break;
            }
    for (CForceObject* pForce : model.GetForces())
        if (pForce != nullptr)
            pForce->AppendMeshGeometry(out.m_apForceMeshes, out.m_aForceMatrices);
    return out;
}

// A vertex of a force's mesh as it stands in the tree's space (row vectors, translation last).
SMeshVertex PlacedForceVertex(const SMeshVertex& vertex, const SMatrix4x4& m)
{
    SMeshVertex placed = vertex;
    const SVector3& p = vertex.m_vecPosition;
    const SVector3& n = vertex.m_vecNormal;
    placed.m_vecPosition = SVector3(p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0),
                                    p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
                                    p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2));
    // Turned with the force, so that it is compared with the directions the tree is seen from.
    placed.m_vecNormal = SVector3(n.x * m(0, 0) + n.y * m(1, 0) + n.z * m(2, 0),
                                  n.x * m(0, 1) + n.y * m(1, 1) + n.z * m(2, 1),
                                  n.x * m(0, 2) + n.y * m(1, 2) + n.z * m(2, 2));
    // The matrix may scale as well as turn, and the shading's dot product needs unit length.
    placed.m_vecNormal.Normalize();
    return placed;
}

} // namespace

bool SAmbientOcclusionVolume::IsEmpty() const
{
    // A negative grid size is raised to 0 before the cast, which would otherwise wrap to a huge
    // number.
    const std::size_t G = std::size_t(std::max(m_nGridSize, 0));
    // Sampling reads a cell and its upper neighbour on each axis, hence at least two per side. The
    // length is the box's diagonal, so a box flat on one axis still counts as filled.
    return m_nGridSize < 2 || m_aCells.size() != G * G * G || m_vSize.Length() < 1e-9f;
}

// Blends the eight cells around the point. The direction is a weighted sum and not of unit length,
// so callers normalise it themselves.
float SAmbientOcclusionVolume::Sample(const SVector3& vecPoint, SVector3* pDirection) const
{
    // Set before the early return, so that the caller's direction is defined for an empty volume
    // too.
    if (pDirection != nullptr)
        *pDirection = SVector3();
    if (IsEmpty())
        return 1.0f;
    const int G = m_nGridSize;
    int anBase[3];
    float afFraction[3];
    for (int a = 0; a < 3; ++a)
    {
        // A flat axis has one layer of cells that matter.
        const float u = m_vSize[a] > 0.0f ? (vecPoint[a] - m_vMinimum[a]) / m_vSize[a] * float(G - 1) : 0.0f;
        // The base stops at G - 2 so that base + 1 stays inside the grid. With G = 32, a point on
        // the far face has u = 31, giving base 30 and fraction 1, which reads layer 31 at full
        // weight. Below the minimum the fraction is held at 0.
        anBase[a] = std::clamp(int(u), 0, G - 2);
        afFraction[a] = std::max(u - float(anBase[a]), 0.0f);
    }
    float fOpen = 0.0f;
    SVector3 vDirection;
    for (int nCorner = 0; nCorner < 8; ++nCorner)
    {
        float w = 1.0f;
        std::size_t auIndex[3];
        for (int a = 0; a < 3; ++a)
        {
            // Bit a of the corner number picks the upper cell on axis a: corner 5 (binary 101) is
            // high in x and z and low in y.
            const bool bHigh = (nCorner >> a) & 1;
            w *= bHigh ? afFraction[a] : 1.0f - afFraction[a];
            auIndex[a] = std::size_t(anBase[a] + (bHigh ? 1 : 0));
        }
        // Cells run x first, then y, then z: with G = 32, cell (1, 2, 3) is at 1 + 32 * (2 + 32 *
        // 3) = 3137. Entries 0 to 2 hold the direction, entry 3 the openness.
        const std::array<float, 4>& cell = m_aCells[auIndex[0] + std::size_t(G) * (auIndex[1] + std::size_t(G) * auIndex[2])];
        fOpen += w * cell[3];
        vDirection += SVector3(cell[0], cell[1], cell[2]) * w;
    }
    if (pDirection != nullptr)
        *pDirection = vDirection;
    return fOpen;
}

float CAmbientOcclusion::Sample(const SVector3& vecPoint) const
{
    return m_aVolumes[2].Sample(vecPoint);
}

void CAmbientOcclusion::Apply()
{
    const SAmbientOcclusionVolume& volume = m_aVolumes[1];
    if (volume.IsEmpty())
        return;
    SOcclusionBuffers buffers = GatherOcclusionBuffers(m_model);
#pragma omp parallel for schedule(static)
    // Each thread owns whole buffers, which holds as long as no buffer is listed twice.
    for (int b = 0; b < int(buffers.m_apBuffers.size()); ++b)
    {
        CTreeBuffer& buffer = *buffers.m_apBuffers[std::size_t(b)];
        const bool bTwoSided = buffers.m_abTwoSided[std::size_t(b)];
        for (SMeshVertex& vertex : buffer.EditVertices())
            vertex.m_fPositionW = ShadeVertex(volume, vertex, bTwoSided);
        buffer.NoteVerticesChanged();
    }
    const int nForceMeshes = int(buffers.m_apForceMeshes.size());
#pragma omp parallel for schedule(static)
    for (int b = 0; b < nForceMeshes; ++b)
    {
        SSkinMesh& mesh = *buffers.m_apForceMeshes[std::size_t(b)];
        const SMatrix4x4& m = buffers.m_aForceMatrices[std::size_t(b)];
        // Only a placed copy is moved into the tree's space; the mesh keeps its local positions
        // and normals and receives just the shade.
        for (std::uint32_t v = 0; v < mesh.m_uiNumVertices; ++v)
            mesh.m_pVertices[v].m_fPositionW = ShadeVertex(volume, PlacedForceVertex(mesh.m_pVertices[v], m), false);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

float CAmbientOcclusion::ShadeVertex(const SAmbientOcclusionVolume& volume, const SMeshVertex& vertex, bool bTwoSided)
{
    const SVector3& N = vertex.m_vecNormal;
    // Just off the surface, so that a vertex does not sample the cells its own face darkens.
    const SVector3 vPush = volume.m_vSize / 128.0f;
    // The push is per axis, 1/128 of the box: a side of 12.8 moves an axis-aligned normal's sample
    // by 0.1, about a quarter of a cell in a grid of 32.
    const SVector3 P(vertex.m_vecPosition.x + N.x * vPush.x, vertex.m_vecPosition.y + N.y * vPush.y,
                     vertex.m_vecPosition.z + N.z * vPush.z);
    SVector3 vDirection;
    const float o = volume.Sample(P, &vDirection);
    // A fully open vertex skips the facing factor. An empty volume ends here as well, before its
    // zero direction is normalised.
    if (o >= 1.0f)
        return o;
    vDirection.Normalize();
    const float e = vDirection.Dot(N);
    const float s = bTwoSided ? std::fabs(e) : -e;
    // Maps the facing from -1..1 to 0..1. With o = 0.8, a normal opposite to the direction gives
    // 0.8, one at right angles 0.4, and one along it 0, or 0.8 again when two-sided.
    return (0.5f * s + 0.5f) * o;
}

float CAmbientOcclusion::ShadeVertex(const SMeshVertex& vertex, bool bTwoSided) const
{
    const SAmbientOcclusionVolume& volume = m_aVolumes[1];
    // Without a volume the vertex keeps the shade it already carries.
    return volume.IsEmpty() ? vertex.m_fPositionW : ShadeVertex(volume, vertex, bTwoSided);
}

// Resets the vertices alone. The volumes stay, so Apply can bring the shading back without a new
// computation.
void CAmbientOcclusion::Clear()
{
    SOcclusionBuffers buffers = GatherOcclusionBuffers(m_model);
#pragma omp parallel for schedule(static)
    for (int b = 0; b < int(buffers.m_apBuffers.size()); ++b)
    {
        CTreeBuffer& buffer = *buffers.m_apBuffers[std::size_t(b)];
        for (SMeshVertex& vertex : buffer.EditVertices())
            vertex.m_fPositionW = 1.0f;
        buffer.NoteVerticesChanged();
    }
    for (SSkinMesh* pMesh : buffers.m_apForceMeshes)
        for (std::uint32_t v = 0; v < pMesh->m_uiNumVertices; ++v)
            pMesh->m_pVertices[v].m_fPositionW = 1.0f;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

bool CAmbientOcclusion::ComputeStats(SAmbientOcclusionStats& stats, const std::vector<SSkinMesh*>& apParts) const
{
    const SAmbientOcclusionVolume& volume = m_aVolumes[0];
    if (volume.IsEmpty())
        return false;
    struct SPartSums
    {
        // Starting at the largest float lets a skipped or empty part merge without touching the
        // minimum.
        float m_fMin = FLT_MAX;
        float m_fMax = 0.0f;
        double m_dOpen = 0.0;
        std::uint64_t m_uCount = 0;
        SVector3 m_vBright, m_vUpper, m_vDark, m_vDirection;
        double m_dBright = 0.0, m_dUpper = 0.0, m_dDark = 0.0;
    };
    // Summed per part, then in part order, so that every thread count ranks alike.
    std::vector<SPartSums> aSums(apParts.size());
#pragma omp parallel for schedule(static)
    for (int p = 0; p < int(apParts.size()); ++p)
    {
        const SSkinMesh* pPart = apParts[std::size_t(p)];
        if (pPart == nullptr || pPart->m_pVertices == nullptr)
            continue;
        // Each iteration writes only its own element, so the threads need no lock.
        SPartSums& sums = aSums[std::size_t(p)];
        for (std::uint32_t i = 0; i < pPart->m_uiNumVertices; ++i)
        {
            const SVector3& P = pPart->m_pVertices[i].m_vecPosition;
            SVector3 vDirection;
            const float o = volume.Sample(P, &vDirection);
            vDirection.Normalize();
            // Powers of the openness serve as weights for three centres. At o = 0.5 they are J =
            // 0.125, L = 0.0156 and K = 0.25; at o = 1 they are 1, 1 and 0. L favours the most
            // open vertices more strongly than J, and K the dark ones.
            const float J = o * o * o;
            const float L = J * J;
            const float K = (1.0f - o) * (1.0f - o);
            sums.m_fMin = std::min(sums.m_fMin, o);
            sums.m_fMax = std::max(sums.m_fMax, o);
            sums.m_dOpen += o;
            ++sums.m_uCount;
            sums.m_vBright += P * J;
            sums.m_vUpper += P * L;
            sums.m_vDark += P * K;
            sums.m_vDirection += vDirection * o;
            sums.m_dBright += J;
            sums.m_dUpper += L;
            sums.m_dDark += K;
        }
    }
    SPartSums all;
    for (const SPartSums& sums : aSums)
    {
        all.m_fMin = std::min(all.m_fMin, sums.m_fMin);
        all.m_fMax = std::max(all.m_fMax, sums.m_fMax);
        all.m_dOpen += sums.m_dOpen;
        all.m_uCount += sums.m_uCount;
        all.m_vBright += sums.m_vBright;
        all.m_vUpper += sums.m_vUpper;
        all.m_vDark += sums.m_vDark;
        all.m_vDirection += sums.m_vDirection;
        all.m_dBright += sums.m_dBright;
        all.m_dUpper += sums.m_dUpper;
        all.m_dDark += sums.m_dDark;
    }
    stats = SAmbientOcclusionStats();
    // No vertices still counts as success, with fixed values that avoid dividing by a zero count.
    if (all.m_uCount == 0)
    {
        stats.m_fMinimum = 1.0f;
        stats.m_fMaximum = 1.0f;
        stats.m_fMean = -1.0f;
        stats.m_vecNormal = SVector3(0.0f, 0.0f, 1.0f);
        stats.m_vecFirst = SVector3(0.0f, 0.0f, 1.0f);
        stats.m_vecSecond = SVector3(0.0f, 0.0f, -1.0f);
        return true;
    }
    stats.m_fMinimum = all.m_fMin;
    stats.m_fMaximum = all.m_fMax;
    // A mean over vertices, not area, so densely meshed parts weigh more.
    stats.m_fMean = float(all.m_dOpen / double(all.m_uCount));
    stats.m_vecNormal = all.m_vDirection;
    stats.m_vecNormal.Normalize();
    // A fully dark or fully open part has no weight on one side; its centre stays at 0.
    const auto weighted = [](const SVector3& v, double w) { return w > 0.0 ? v / float(w) : SVector3(); };
    // The centre comes first because both directions below are measured from it.
    stats.m_vecCentre = weighted(all.m_vBright, all.m_dBright);
    stats.m_vecFirst = weighted(all.m_vUpper, all.m_dUpper) - stats.m_vecCentre;
    stats.m_vecFirst.Normalize();
    stats.m_vecSecond = weighted(all.m_vDark, all.m_dDark) - stats.m_vecCentre;
    stats.m_vecSecond.Normalize();
    return true;
}
