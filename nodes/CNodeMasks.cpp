#include "nodes/CNode.h"

#include "assets/CAssets.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SRayHit.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

// The mask kinds of CAssets::SMask::Type.
constexpr std::int32_t knMaskTerrain = 0;
constexpr std::int32_t knMaskTexcoord = 1;
constexpr std::int32_t knMaskImage = 2;

// A random value in [0, 1) that depends on the point alone, so that a point gets the same verdict
// in every test and on every recompute, whatever order the points are tried in.
float PositionNoise(const SVector3& vecPoint)
{
    const float s = (vecPoint.x + vecPoint.y) + vecPoint.z;
    const double d = double(s) * 2147483648.0;
    // Out of range (or not a number) gives the integer-indefinite value, as the hardware does.
    const std::int64_t k = std::fabs(d) < 9223372036854775808.0 ? std::int64_t(d) : INT64_MIN;
    const std::uint32_t i = std::uint32_t(std::uint64_t(k) & 0xFFFFFFFFu) % 9999u;
    // A cursor seeded with 0 and set to i + 1, which never reaches the wrap-around.
    return g_afRandomTable[i + 1];
}

// Texture coordinates of the node's surface where a ray from ten radii out along the frame's
// second axis comes back to the point; false when the surface is not hit. Branches, spines and
// meshes answer for their skins; other surfaces (a stitch, the ground) for their picking rays.
bool SurfaceTexCoords(CNode& node, const SVector3& vecPoint, const SMatrix3x3& matFrame, float& fU, float& fV)
{
    const SVector3 vecDirection = -matFrame.GetRow(1);
    const SVector3 vecOrigin = vecPoint - vecDirection * (10.0f * node.GetRadius());
    SMeshVertex vertex;
    SMeshVertexExtra extra;
    std::int32_t nTriangle = -1;
    // No distance limit: the skin lies some ten radii along the ray.
    if (node.IntersectSkinRay(vecOrigin, vecDirection, 0.0f, vertex, extra, node.GetSeedId(), -1.0f, nullptr,
                              nTriangle))
    {
        fU = vertex.m_afTexCoords[0];
        fV = vertex.m_afTexCoords[1];
        return true;
    }
    SRayHit hit;
    if (!node.IntersectRay(vecOrigin, vecDirection, hit))
        return false;
    // The hit names a triangle of the first geometry part, which the node's ray queries run on;
    // a surface without one (a ground plane) has no texture coordinates to give.
    fU = 0.0f;
    fV = 0.0f;
    const SSkinMesh* pPart = node.GetGeometryPartBuffer(0, 0);
    if (pPart == nullptr || hit.m_nFirstIndex < 0 || std::uint64_t(hit.m_nFirstIndex) + 2 >= pPart->m_uiNumIndices)
        return true;
    const std::uint32_t* pCorners = pPart->m_pIndices + hit.m_nFirstIndex;
    if (pCorners[0] >= pPart->m_uiNumVertices || pCorners[1] >= pPart->m_uiNumVertices ||
        pCorners[2] >= pPart->m_uiNumVertices)
        return true;
    const float afWeights[3] = {1.0f - hit.m_fU - hit.m_fV, hit.m_fU, hit.m_fV};
    for (int k = 0; k < 3; ++k)
    {
        const float* pfTexCoords = pPart->m_pVertices[pCorners[k]].m_afTexCoords;
        fU += afWeights[k] * pfTexCoords[0];
        fV += afWeights[k] * pfTexCoords[1];
    }
    return true;
}

} // namespace

float CNode::GetRadius() const
{
    return 0.0f;
}

float CNode::GetRadiusForChildren() const
{
    return GetLength();
}

float CNode::GetSeasonProgress() const
{
    return 0.0f;
}

bool CNode::PassesTerrainMask(const SVector3& vecPoint, const SMatrix3x3& matFrame, const SAssetMask& mask) const
{
    const float f = mask.Fuzziness * (2.0f * PositionNoise(vecPoint) - 1.0f);
    SBox box;
    GetBoundingBox(box);

    float fLow = 0.0f;
    float fHigh = 0.0f;
    float z = vecPoint.z;
    if (mask.UseRelative)
    {
        // 0 is the bottom of the node's box, 1 its top; an empty box admits no elevation.
        const float fHeight = box.m_vecMax.z - box.m_vecMin.z;
        fLow = box.m_vecMin.z + fHeight * std::min(mask.MinElevation, mask.MaxElevation);
        fHigh = box.m_vecMin.z + fHeight * std::max(mask.MinElevation, mask.MaxElevation);
        if (box.IsValid())
            z = vecPoint.z + fHeight * f;
    }
    else
    {
        fLow = std::min(mask.AbsMinElevation, mask.AbsMaxElevation);
        fHigh = std::max(mask.AbsMinElevation, mask.AbsMaxElevation);
        z = vecPoint.z + (fHigh - fLow) * f;
    }
    if (!(fLow <= z && z <= fHigh))
        return false;

    // 1 where the frame's third axis stands vertical, 0 where it lies flat.
    const SVector3 vecAxis = matFrame.GetRow(2);
    const float fLength = vecAxis.Length();
    const float fSlope = fLength > 0.0f ? std::fabs(vecAxis.z) / fLength : 0.0f;
    const float fSpread = std::fabs(f);
    if (std::max(mask.MinSlope - fSpread, 0.0f) > fSlope)
        return false;
    return !(fSlope > std::min(mask.MaxSlope + fSpread, 1.0f));
}

bool CNode::PassesTexcoordMask(const SVector3& vecPoint, const SMatrix3x3& matFrame, const SAssetMask& mask)
{
    float u = 0.0f;
    float v = 0.0f;
    if (!SurfaceTexCoords(*this, vecPoint, matFrame, u, v))
        return false;
    // Fuzziness only widens the band.
    const float m = mask.Fuzziness * PositionNoise(vecPoint);
    return mask.MinU - m <= u && u <= mask.MaxU + m && mask.MinV - m <= v && v <= mask.MaxV + m;
}

bool CNode::PassesImageMask(const SVector3& vecPoint, const SMatrix3x3& matFrame, const SAssetMask& mask)
{
    float u = 0.0f;
    float v = 0.0f;
    if (!SurfaceTexCoords(*this, vecPoint, matFrame, u, v))
        return false;
    const float f = mask.Fuzziness * (2.0f * PositionNoise(vecPoint) - 1.0f);
    return CAssets::SampleMask(mask, u, v) >= 0.5f + f;
}

bool CNode::PassesMasks(const SVector3& vecPoint, const SMatrix3x3& matFrame,
                        const std::vector<std::int32_t>& anMaskIds, const CAssets& assets)
{
    for (const std::int32_t nId : anMaskIds)
    {
        const CAssets::SMask* pMask = assets.GetMask(nId);
        if (pMask == nullptr)
            continue;
        bool bInside = false;
        switch (pMask->Type)
        {
        case knMaskTerrain:
            bInside = PassesTerrainMask(vecPoint, matFrame, *pMask);
            break;
        case knMaskTexcoord:
            bInside = PassesTexcoordMask(vecPoint, matFrame, *pMask);
            break;
        case knMaskImage:
            bInside = PassesImageMask(vecPoint, matFrame, *pMask);
            break;
        default:
            break;
        }
        // An inclusive mask keeps the points inside it, an exclusive one those outside.
        if (bInside == pMask->Exclusive)
            return false;
    }
    return true;
}
