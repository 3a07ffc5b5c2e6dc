/*
 * Answers questions about a placed mesh node: which mesh level to use, how large it is, where
 * children can sit, what they inherit there, and what a ray or nearest-point search finds. Many
 * answers read m_cLod0.m_main, the level-zero skin, while surface interpolation reads m_cMeshCopy
 * and the stitch query chooses between the two. Methods hand triangles to each other as the
 * position of the first corner in the index buffer, not as a triangle number. The ray-cast mesh
 * has to be brought up to date before it is searched.
 */
#include "nodes/branchmesh/CBranchMeshNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SAxisAngle.h"
#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SRayHit.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/MeshAnchorPlacements.h"
#include "nodes/SNodeFreehandData.h"

#include <algorithm>
#include <array>

namespace
{
// Catalogue entry for an anchor index past the mesh's anchors.
constexpr int knBranchMeshSiteOutOfRange = 69;

float BranchMeshLargestExtent(const SBox& box)
{
    const SVector3 v = box.m_vecMax - box.m_vecMin;
    return std::max({v.x, v.y, v.z});
}

float BranchMeshSmallestExtent(const SBox& box)
{
    const SVector3 v = box.m_vecMax - box.m_vecMin;
    return std::min({v.x, v.y, v.z});
}

// Barycentric weights of p (on or near the triangle) for its corners a, b, c.
std::array<float, 3> BranchMeshBarycentric(const SVector3& a, const SVector3& b, const SVector3& c, const SVector3& p)
{
    const SVector3 v0 = b - a;
    const SVector3 v1 = c - a;
    const SVector3 v2 = p - a;
    // Solves p - a = v * (b - a) + w * (c - a) by least squares, so a point slightly off the plane
    // gets the weights of its projection. With a = (0,0,0), b = (1,0,0), c = (0,1,0) and p =
    // (0.25,0.5,0) the result is {0.25, 0.25, 0.5}.
    const float d00 = v0.Dot(v0);
    const float d01 = v0.Dot(v1);
    const float d11 = v1.Dot(v1);
    const float d20 = v2.Dot(v0);
    const float d21 = v2.Dot(v1);
    const float fDenominator = d00 * d11 - d01 * d01;
    // A triangle collapsed to a line or a point has no unique weights; corner a then takes
    // everything, which avoids a division by zero and still sums to one.
    if (fDenominator == 0.0f)
        return {1.0f, 0.0f, 0.0f};
    const float v = (d11 * d20 - d01 * d21) / fDenominator;
    const float w = (d00 * d21 - d01 * d20) / fDenominator;
    return {1.0f - v - w, v, w};
}

// Unpacks the three low bytes, lowest first, to the range 0 to 1 and ignores the top byte:
// 0x00FF8000 gives about {0, 0.502, 1}.
std::array<float, 3> BranchMeshColorOf(std::uint32_t uColor)
{
    return {float(uColor & 0xffu) / 255.0f, float((uColor >> 8) & 0xffu) / 255.0f,
            float((uColor >> 16) & 0xffu) / 255.0f};
}
} // namespace

// ---- Mesh level choice ----

int CBranchMeshNode::ChooseMeshLod(const SMeshInfo* pMesh, float fValue) const
{
    // Without a model the curve is read at resolution zero, and without a mesh the three-level
    // rule below applies. That is also why the branch for other counts can use pMesh unchecked: a
    // null mesh never enters it.
    const CTreeModel* pModel = MeshModel();
    const float a = ParamCurve(pModel != nullptr ? pModel->GetResolution() : 0.0f, R_MESH_RESOLUTION_MESH_LOD);
    const int nOffset = ParamInt(R_MESH_RESOLUTION_MESH_LOD_OFFSET);
    const int n = pMesh != nullptr ? int(pMesh->m_vLods.size()) : 3;
    // Steps toward finer levels past levels that have no vertices.
    const auto stepDown = [pMesh](int d) {
        // Stops at level 0 even if that level is empty too, so callers still have to cope with a
        // mesh without vertices.
        while (d > 0 && pMesh->m_vLods[std::size_t(d)].Vertices.empty())
            --d;
        return d;
    };
    if (n != 3)
    {
        // Nothing is shown below a mesh switched to no resolution.
        if (a <= 0.0f && m_pGenerator != nullptr && !m_pGenerator->HasDescendants())
            return -2;
        // The negative result means that there is no level to use; GenerateOwnChildPlacements
        // gives up on it.
        if (n == 0)
            return -2;
        // Spreads the levels evenly over a * fValue and rounds to the nearest: with five levels
        // and a product of 0.5 this is int(4 * 0.5 + 0.5) = 2, before the offset is added. A
        // product of 1 gives level 0, the finest.
        int d = int(float(n - 1) * (1.0f - a * fValue) + 0.5f) + nOffset;
        d = std::min(d, n - 1);
        return d < 1 ? 0 : stepDown(d);
    }
    // Three levels have their own thresholds: a product above 0.875 selects level 0, one above
    // 0.375 selects level 1, and anything lower selects level 2. The offset is added after
    // truncation, so it shifts by whole levels.
    const int d = int(2.75f - 2.0f * a * fValue) + nOffset;
    if (pMesh != nullptr && d > 0)
        return stepDown(std::min(d, 2));
    return std::clamp(d, 0, 2);
}

// ---- Sizes ----

float CBranchMeshNode::GetSizeMeasure() const
{
    // GetBoundingBox fills the box, and an invalid one yields zero instead of a meaningless
    // extent. For a valid box of 4 by 2 by 1 and a relative scale of 1 the measure is 4.
    SBox box;
    GetBoundingBox(box);
    return box.IsValid() ? ParamFloat(R_MESH_CHILD_RELATIVE_SCALE) * BranchMeshLargestExtent(box) : 0.0f;
}

float CBranchMeshNode::GetRadiusForChildren() const
{
    SBox box;
    GetBoundingBox(box);
    // Uses the thinnest side, so children on a flat mesh get a small radius: a box of 4 by 2 by 1
    // at scale 1 gives 0.25.
    return box.IsValid() ? ParamFloat(R_MESH_CHILD_RELATIVE_SCALE) * 0.25f * BranchMeshSmallestExtent(box) : 0.0f;
}

// Measures the current level-zero skin on request, independently of m_fSurfaceArea, which
// BuildSurfaceTable sums from the mesh copy.
float CBranchMeshNode::GetSurfaceArea() const
{
    return m_cLod0.m_main.ComputeSurfaceArea();
}

float CBranchMeshNode::GetSizeBasis() const
{
    SBox box;
    GetBoundingBox(box);
    // Unlike the two sizes for children this ignores the relative scale, and it is zero until the
    // mesh copy holds indices.
    return m_cMeshCopy.m_uiNumIndices > 0 && box.IsValid() ? 0.1f * BranchMeshLargestExtent(box) : 0.0f;
}

// ---- Anchor sites ----

void CBranchMeshNode::GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator,
                                                 int nSeedOffset, float fFirst, float fLast, int nGroup)
{
    // Placements are appended only for a node that is validly placed and has level-zero vertices;
    // otherwise the caller's list stays as it was.
    if (pChildGenerator == nullptr || !TestState(NS_VALID_POSITION) || m_cLod0.m_main.m_uiNumVertices == 0)
        return;
    const SMeshInfo* pMesh = FindMeshAsset(m_nMeshId);
    if (pMesh == nullptr)
        return;
    // The level is chosen from the mesh asset, not from the node's built geometry, because the
    // sites are read from that asset's level. The range check below covers both the negative
    // result and an index past the last level.
    const int nMeshLod = ChooseMeshLod(pMesh, ParamCurve(0.0f, R_DYNAMIC_LOD_MESH_INDEX));
    if (nMeshLod < 0 || std::size_t(nMeshLod) >= pMesh->m_vLods.size())
        return;
    // The mesh file's anchor nodes stand in for the cutout's point anchors when the level has them.
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(nMeshLod)];
    const std::vector<SMeshAnchorSite> aSites = MeshLevelAnchorSites(lod);
    AppendMeshAnchorPlacements(*this, aSites, aPlacements, pChildGenerator, nSeedOffset, fFirst, fLast, nGroup);
}

// ---- What a child inherits at its site ----

SVertexAttributes CBranchMeshNode::GetSiteWindAttributes(int nSiteIndex, int& nLevel) const
{
    // These defaults are returned whenever the site can't be resolved, and nLevel is then left
    // untouched, so the caller should initialise it.
    const SVertexAttributes defaults(SVertexAttributes::CurrentMode());
    const SSkinMesh& main = m_cLod0.m_main;
    if (!TestState(NS_VALID_POSITION) || main.m_uiNumVertices == 0 || FindMeshAsset(m_nMeshId) == nullptr)
        return defaults;
    const CNode* pParent = GetParentNode();
    if (nSiteIndex < 0)
    {
        // A negative index means no particular site: the first vertex speaks for the whole mesh,
        // and the level is taken from the parent only when a branch host exists.
        if (m_pBranchHost != nullptr && pParent != nullptr)
            nLevel = pParent->GetWindLevel();
        return main.m_pVertices[0].m_sAttributes;
    }
    SPlacedSite site;
    if (!FindPlacedSite(nSiteIndex, site, true))
        return defaults;
    nLevel = std::max(pParent != nullptr ? pParent->GetWindLevel() : 0, 0);
    // m_nFirst is a position in the index buffer, so the vertex is reached through m_pIndices. The
    // attributes come from the triangle's first corner unblended, whatever the site's weights are.
    return main.m_pVertices[main.m_pIndices[site.m_nFirst]].m_sAttributes;
}

void CBranchMeshNode::GetVertexAttributesAt(SVertexAttributes& attributes, float /*fPosition*/, int nAnchorIndex,
                                            std::uint32_t /*uiSeedId*/, int& nCount, bool /*bFlag*/) const
{
    // The count parameter of this interface receives the wind level here, and keeps its old value
    // where GetSiteWindAttributes doesn't set one.
    attributes = GetSiteWindAttributes(nAnchorIndex, nCount);
}

SVector3 CBranchMeshNode::GetSurfaceColor(float /*fPosition*/, int nAnchorIndex, bool /*bFlag*/,
                                          const SVector3& vecChildStart) const
{
    const SSkinMesh& main = m_cLod0.m_main;
    if (main.m_uiNumIndices < 3)
        return SVector3();
    std::array<float, 3> afWeights{};
    std::size_t nFirst = 0;
    if (nAnchorIndex < 0)
    {
        // The colour of the mesh at the point nearest to where the child starts.
        SVector3 vecClosest;
        float fDistance = 0.0f;
        int nTriangle = -1;
        // The cast is needed because the closest-point query refreshes the ray-cast mesh and so
        // isn't const. The triangle it reports is checked against the skin before use, since the
        // search runs on m_rayCast and the colours are read from m_cLod0.m_main. Widening to 64
        // bits keeps the addition from overflowing.
        if (!const_cast<CBranchMeshNode*>(this)->GetClosestSurfacePoint(vecChildStart, vecClosest, fDistance,
                                                                         nTriangle) ||
            nTriangle < 0 || std::uint64_t(nTriangle) + 2 >= main.m_uiNumIndices)
            return SVector3();
        nFirst = std::size_t(nTriangle);
        for (int k = 0; k < 3; ++k)
        {
            if (main.m_pIndices[nFirst + std::size_t(k)] >= main.m_uiNumVertices)
                return SVector3();
        }
        afWeights = BranchMeshBarycentric(main.m_pVertices[main.m_pIndices[nFirst]].m_vecPosition,
                                          main.m_pVertices[main.m_pIndices[nFirst + 1]].m_vecPosition,
                                          main.m_pVertices[main.m_pIndices[nFirst + 2]].m_vecPosition, vecClosest);
    }
    else
    {
        SPlacedSite site;
        if (!FindPlacedSite(nAnchorIndex, site, true))
            return SVector3();
        nFirst = site.m_nFirst;
        // A placed site already carries its barycentric weights, so neither a search nor a
        // projection is needed.
        afWeights = {site.m_vecWeights.x, site.m_vecWeights.y, site.m_vecWeights.z};
    }
    std::array<float, 3> afColor{};
    for (std::size_t k = 0; k < 3; ++k)
    {
        // Blends per channel after unpacking; mixing the packed integers would let one channel
        // carry into the next.
        const std::array<float, 3> afCorner = BranchMeshColorOf(main.m_pVertices[main.m_pIndices[nFirst + k]].m_uiColor);
        for (std::size_t c = 0; c < 3; ++c)
            afColor[c] += afCorner[c] * afWeights[k];
    }
    return SVector3(afColor[0], afColor[1], afColor[2]);
}

std::uint32_t CBranchMeshNode::GetBoneIdAt(float /*fPosition*/)
{
    CNode* pParent = GetParentNode();
    // The node has no bone of its own to offer here: the parent picks one from this node's
    // position along it and its seed, and a node without a parent gets bone 0.
    return pParent != nullptr ? pParent->GetChildBoneId(GetPositionAlong(), m_uiSeedId) : 0;
}

void CBranchMeshNode::GetParentPlacement(SMatrix4x4& matInOut) const
{
    // The start offset is expressed in the incoming frame, so it has to be applied before the turn
    // below; after the turn it would point in another direction.
    matInOut.SetTranslation(matInOut.GetTranslation() + matInOut.TransformDirection(m_vecStartPosition));
    SAxisAngle turn;
    m_matStartFrame.GetAxisAngle(turn);
    matInOut.RotateAxisAngle(turn);
}

// ---- Ray and closest-point queries ----

bool CBranchMeshNode::IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit)
{
    UpdateRayCastMesh();
    return CastRay(vecOrigin, vecDirection, hit);
}

bool CBranchMeshNode::GetClosestSurfacePoint(const SVector3& vecPoint, SVector3& vecClosest, float& fDistance,
                                             int& nTriangle)
{
    UpdateRayCastMesh();
    int nFirst = -1;
    // The limit is the largest finite float, so distance excludes no triangle. When nothing is
    // found, fDistance and nTriangle keep the caller's values.
    if (!m_rayCast.ClosestPoint(vecPoint, vecClosest, nFirst, 3.4028235e38f))
        return false;
    fDistance = (vecClosest - vecPoint).Length();
    nTriangle = nFirst;
    return true;
}

bool CBranchMeshNode::IntersectSkinRay(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance,
                                       SMeshVertex& vertex, SMeshVertexExtra& extra, std::uint32_t /*uiKey*/,
                                       float fMaxDistance, const void* /*pHint*/, std::int32_t& nTriangle)
{
    // Casts straight against the level-zero skin within the given distance range, so unlike
    // IntersectRay it needs no refreshed ray-cast mesh.
    return CastRayAtSkin(m_cLod0.m_main, vecOrigin, vecDirection, fMinDistance, fMaxDistance, vertex, extra, nTriangle);
}

bool CBranchMeshNode::InterpolateSurface(std::uint32_t nFirstIndex, float fU, float fV,
                                         std::array<float, 2>& afTexCoords, float& fWeight, SVector3& vecNormal) const
{
    const SSkinMesh& mesh = m_cMeshCopy;
    // The sum is formed in 64 bits because an index near the top of the 32-bit range would wrap
    // round to a small number and pass the test.
    if (mesh.m_uiNumIndices == 0 || std::uint64_t(nFirstIndex) + 2 >= mesh.m_uiNumIndices)
        return false;
    const std::uint32_t* puCorners = mesh.m_pIndices + nFirstIndex;
    if (puCorners[0] >= mesh.m_uiNumVertices || puCorners[1] >= mesh.m_uiNumVertices ||
        puCorners[2] >= mesh.m_uiNumVertices)
        return false;
    const SMeshVertex& a = mesh.m_pVertices[puCorners[0]];
    const SMeshVertex& b = mesh.m_pVertices[puCorners[1]];
    const SMeshVertex& c = mesh.m_pVertices[puCorners[2]];
    // fU belongs to the second corner, fV to the third and the remainder to the first: fU = 0.25
    // and fV = 0.5 leave 0.25. The two aren't clamped, so values outside the triangle extrapolate.
    const float w = 1.0f - fU - fV;
    afTexCoords = {a.m_afTexCoords[0] * w + b.m_afTexCoords[0] * fU + c.m_afTexCoords[0] * fV,
                   a.m_afTexCoords[1] * w + b.m_afTexCoords[1] * fU + c.m_afTexCoords[1] * fV};
    vecNormal = a.m_vecNormal * w + b.m_vecNormal * fU + c.m_vecNormal * fV;
    // Opposed corner normals can cancel out; the zero vector is then returned as it is rather than
    // normalised.
    if (vecNormal.LengthSquared() != 0.0f)
        vecNormal = vecNormal.Normalized();
    fWeight = 1.0f;
    return true;
}

// ---- Geometry parts ----

QString CBranchMeshNode::GetGeometryPartName(int nPart) const
{
    return nPart == 0 ? QStringLiteral("Mesh") : QStringLiteral("Error");
}

SSkinMesh* CBranchMeshNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    // The returned buffer is a member of the level's record, so the caller must not free it. Null
    // stands for a missing level as well as for an unknown part.
    SLodGeometry* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return nullptr;
    if (nPart == 0)
        return &pRecord->m_main;
    if (nPart == 1)
        return &pRecord->m_weld;
    return nullptr;
}

bool CBranchMeshNode::ExportPaintLayers(const QString& strPath) const
{
    const SNodeFreehandData* pFreehand = GetFreehandData();
    // Without freehand data there is nothing to write, which is reported as false like a failed
    // export.
    return pFreehand != nullptr && pFreehand->ExportPaintImage(strPath);
}

// ---- Stitches ----

bool CBranchMeshNode::HasStitchableGeometry() const
{
    return TestState(NS_HAS_SKIN) && m_cLod0.m_main.m_uiNumIndices > 0;
}

bool CBranchMeshNode::GetStitchMeshes(int nLod, const SSkinMesh*& pSource, SSkinMesh*& pMesh)
{
    SLodGeometry* pRecord = GetLodRecord(nLod);
    // A level without indices counts as having no mesh, so both pointers come back null together
    // with the false result.
    pMesh = pRecord != nullptr && pRecord->m_main.m_uiNumIndices > 0 ? &pRecord->m_main : nullptr;
    pSource = pMesh;
    // A stitch recomputed without its parent finds its own earlier cut gone from the level mesh.
    if (pMesh != nullptr && nLod == 0 && m_cMeshCopy.m_uiNumIndices == pMesh->m_uiNumIndices &&
        m_cMeshCopy.m_uiNumVertices == pMesh->m_uiNumVertices)
        pSource = &m_cMeshCopy;
    return pMesh != nullptr;
}

void CBranchMeshNode::SetStitchedTriangleCount(std::int32_t /*nCount*/)
{
    // Several stitches cut one mesh, and each may cut again: count what is cut now.
    std::int32_t nRemoved = 0;
    const SSkinMesh& mesh = m_cLod0.m_main;
    for (std::uint32_t i = 0; i + 2 < mesh.m_uiNumIndices; i += 3)
    {
        // A cut triangle stays in the buffer with all three indices zero, so the index count
        // doesn't shrink. A mesh of 300 indices with four such triangles gives 4.
        if (mesh.m_pIndices[i] == 0 && mesh.m_pIndices[i + 1] == 0 && mesh.m_pIndices[i + 2] == 0)
            ++nRemoved;
    }
    m_nRemovedTriangles = nRemoved;
}

void CBranchMeshNode::CollectGeneratorIds(std::set<std::int32_t>& anIds)
{
    if (m_pGenerator != nullptr)
    {
        // The generator fills a vector, and inserting it into the set drops identifiers that are
        // already there. The base class then adds its own to the same set.
        std::vector<std::int32_t> anCollections;
        m_pGenerator->GetCollectionIds(anCollections);
        anIds.insert(anCollections.begin(), anCollections.end());
    }
    CNode::CollectGeneratorIds(anIds);
}
