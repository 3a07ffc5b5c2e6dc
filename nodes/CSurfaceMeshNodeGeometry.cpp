/*
 * Turns a level of the mesh asset into vertices and indices standing at the node's place, for full
 * detail and for the coarser levels. BuildGeometry needs the position, material and mesh id that
 * ComputeSpine left behind; it settles the scale, then builds the mesh or puts a placeholder box
 * in its place. BuildMesh does the work for full detail, coarser levels and growth, with
 * m_bGrowthBuild switching it to the grown position and size. BuildLodLevel has to run after
 * BuildGeometry, because it checks the full-detail mesh and can write a collapse target into it.
 */
#include "nodes/CSurfaceMeshNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "model/CTreeModel.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "nodes/SNodeVertexEdits.h"

#include <algorithm>
#include <cstring>

namespace
{
// Catalogue entries: a material without a mesh, and a season choice that left no material.
constexpr int knSurfaceMeshNoMesh = 67;
constexpr int knSurfaceMeshNoSeasonMaterial = 68;
constexpr std::int32_t knSurfaceMeshSeasonFailed = -9;

// Packs x into the lowest byte and z into the third, with alpha fixed at 255. Adding 0.5 rounds to
// the nearest step: (1, 0.5, 0) gives 255, 128 and 0, packed as 0xff0080ff.
std::uint32_t SurfaceMeshPackColor(const SVector3& c)
{
    const auto toByte = [](float f) { return std::uint32_t(int(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f)) & 0xffu; };
    return toByte(c.x) | toByte(c.y) << 8 | toByte(c.z) << 16 | 0xffu << 24;
}
} // namespace

// ---- Full-detail pass ----

void CSurfaceMeshNode::BuildPlaceholder(SLodGeometry& record)
{
    SBox box;
    record.m_mesh.BuildPlaceholderBox(m_fScale, m_vecStartPosition, GetMeshFrame(), box);
    record.m_strip.ResetCounts();
    record.m_nMeshLod = 0;
    SetBoundingBox(box);
}

void CSurfaceMeshNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, false);
    // Coarser levels belong to the previous build and go before any early return, so none outlives
    // a node that lost its place.
    m_apLods.clear();
    if (!TestState(NS_VALID_POSITION))
        return;
    const CNode* pParent = GetParentNode();
    float m = 0.0f;
    // On a branch-like parent the percentage refers to the radius at the attachment point; a
    // negative radius falls back to the parent's size measure.
    if (pParent != nullptr)
        m = pParent->IsBranchLike() && m_fAttachRadius >= 0.0f ? m_fAttachRadius : pParent->GetSizeMeasure();
    // Absolute and relative size add up: absolute 2 with size scalar 1, plus percent 0.5 of a
    // radius of 4, gives 4.
    m_fPlacementScale = SharedFloat(SR_SCALE_ABSOLUTE) * GetSizeScalar() + SharedFloat(SR_SCALE_PERCENT) * m;
    m_fScale = m_fPlacementScale;
    // ComputeGrowthFraction reports no growth until this is positive, so the pass has to run
    // before PostPass.
    if (m_pGrowth && !m_bGrowthBuild)
        m_pGrowth->m_fFullScale = m_fPlacementScale;

    // A material the library does not hold counts as none, as for the other mesh types.
    const bool bNoMaterial = m_nMaterialId == 0 || (m_nMaterialId < 0 && m_nMaterialId != knSurfaceMeshSeasonFailed);
    // A material without a mesh is reported, while a node without a material gets the same box
    // silently.
    if (!bNoMaterial && (m_nMeshId == -1 || m_nMeshId == 0))
    {
        ReportMessage(knSurfaceMeshNoMesh);
        BuildPlaceholder(m_cLod0);
        SetState(NS_HAS_SKIN, true);
        m_cLod0.m_bCollapsed = false;
        return;
    }
    if (bNoMaterial)
    {
        BuildPlaceholder(m_cLod0);
    }
    else if (m_nMaterialId == knSurfaceMeshSeasonFailed)
    {
        // The node gives up its place here, so GetAttachmentFrame gives its children no anchor of
        // this mesh.
        SetState(NS_VALID_POSITION, false);
        EmptyMeshes(m_cLod0);
        ReportMessage(knSurfaceMeshNoSeasonMaterial);
        m_cLod0.m_bCollapsed = true;
        return;
    }
    else
    {
        BuildMesh(m_cLod0, 0, 0.0f);
    }
    SetState(NS_HAS_SKIN, true);
    m_cLod0.m_bCollapsed = false;
    // PostPass empties and hides the node unless this flag is set.
    if (m_pGrowth)
        m_pGrowth->m_bValid = IsDrawable(false);
}

// ---- The builder both types share ----

void CSurfaceMeshNode::BuildMesh(SLodGeometry& record, int nLod, float fValue)
{
    // The empty box goes in first, so the early returns below leave no bounds from an earlier
    // build.
    SBox box;
    SetBoundingBox(box);
    const SMeshInfo* pMesh = FindMeshAsset(m_nMeshId);
    if (pMesh == nullptr)
        pMesh = FallbackMesh();
    // fValue first passes through the level curve, and only the result picks the mesh level.
    const int nMeshLod = pMesh != nullptr ? PickMeshLod(pMesh, SharedCurve(fValue, SR_LOD_MESH_INDEX)) : 0;
    record.m_nMeshLod = nMeshLod;
    // A knocked-out mesh (or a level the mesh does not have) builds nothing.
    if (pMesh == nullptr || nMeshLod < 0 || std::size_t(nMeshLod) >= pMesh->m_vLods.size() ||
        pMesh->m_vLods[std::size_t(nMeshLod)].Vertices.empty())
    {
        EmptyMeshes(record);
        return;
    }
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(nMeshLod)];
    const CTreeModel* pModel = SurfaceModel();
    SSkinMesh& mesh = record.m_mesh;
    const std::uint32_t uVertices = std::uint32_t(lod.Vertices.size());
    mesh.ResizeVertices(uVertices);
    // Triangles naming a vertex the level lacks are dropped: the indices come from a file.
    std::uint32_t uIndices = 0;
    // Room is made for whole triangles only, so 8 indices reserve 6; the count is cut down to the
    // kept ones after the loop.
    mesh.ResizeIndices(std::uint32_t(lod.Indices.size() / 3 * 3));
    for (std::size_t t = 0; t + 2 < lod.Indices.size(); t += 3)
    {
        const std::int32_t a = lod.Indices[t];
        const std::int32_t b = lod.Indices[t + 1];
        const std::int32_t c = lod.Indices[t + 2];
        if (a < 0 || b < 0 || c < 0 || std::uint32_t(a) >= uVertices || std::uint32_t(b) >= uVertices ||
            std::uint32_t(c) >= uVertices)
            continue;
        mesh.m_pIndices[uIndices++] = std::uint32_t(a);
        mesh.m_pIndices[uIndices++] = std::uint32_t(b);
        mesh.m_pIndices[uIndices++] = std::uint32_t(c);
    }
    mesh.SetIndexCount(uIndices);
    // Quad indices are clamped where triangles are dropped, which keeps the list's length and
    // grouping. The upper bound cannot be negative, as an empty level has already returned.
    if (pModel != nullptr && pModel->IsLeafGeometryQuads() && !lod.QuadIndices.empty())
    {
        mesh.ResizeQuadIndices(std::uint32_t(lod.QuadIndices.size()));
        for (std::size_t i = 0; i < lod.QuadIndices.size(); ++i)
            mesh.m_pQuadIndices[i] = std::uint32_t(std::clamp(lod.QuadIndices[i], 0, std::int32_t(uVertices) - 1));
    }
    else
    {
        mesh.ClearQuadIndices(true);
    }

    // Every build starts from the placement scale, so the mesh's factor is applied once.
    float s = m_fPlacementScale * pMesh->Scale;
    // Coarser levels and growth builds leave m_fScale alone, so it keeps describing the
    // full-detail, fully grown mesh.
    if (nLod == 0 && !m_bGrowthBuild)
        m_fScale = s;
    SVector3 P = m_vecStartPosition;
    // Growth moves the mesh to its grown position and shrinks it by the size curve; the reduced s
    // also reaches BuildOffset and FinishMesh.
    if (BuildsForGrowth())
    {
        P = m_pGrowth->m_vecGrownPosition;
        s *= SharedCurve(m_pGrowth->m_fGrowthFraction, SR_GROWTH_SIZE);
    }
    const SMatrix3x3& M = GetMeshFrame();
    const SVector3 o = BuildOffset(s);

    const CNode* pParent = GetParentNode();
    // The colour is sampled once at the node's start position, so the whole mesh shares it.
    // Without a parent, or in other modes, it stays white.
    const bool bComputeColors = pModel != nullptr && pModel->IsComputingVertexColors();
    const bool bSiteColors = !bComputeColors && SVertexAttributes::CurrentMode() == 8;
    std::uint32_t uColor = 0xffffffffu;
    if ((bComputeColors || bSiteColors) && pParent != nullptr)
        uColor = SurfaceMeshPackColor(
            pParent->GetSurfaceColor(GetPositionAlong(), m_nAnchorIndex, TestState(NS_EXTENSION), m_vecStartPosition));
    SVertexAttributes attributes(SVertexAttributes::CurrentMode());
    // Attributes are likewise taken once from the surface node and copied to each vertex.
    if (const CNode* pSurface = GetSurfaceNode())
    {
        int nCount = 0;
        pSurface->GetVertexAttributesAt(attributes, GetPositionAlong(), m_nAnchorIndex, m_uiSeedId, nCount,
                                        TestState(NS_EXTENSION));
    }
    // The node's address is stored in the vertices' carried data, so it is meaningful only while
    // the node lives.
    const std::uint64_t uiOwner = reinterpret_cast<std::uintptr_t>(this);
    for (std::uint32_t i = 0; i < uVertices; ++i)
    {
        const SMeshLodVertex& source = lod.Vertices[i];
        SMeshVertex& vertex = mesh.m_pVertices[i];
        SMeshVertexExtra& extra = mesh.m_pVertexExtras[i];
        vertex.Init();
        // Scale comes first, then the turn, then the move: with an identity frame, s = 2, P = (5,
        // 0, 0) and no offset, the source point (1, 0, 0) lands at (7, 0, 0).
        vertex.m_vecPosition = M.Transform(source.Position * s) + P + o;
        // The level-of-detail target starts at the vertex's own position, meaning no movement,
        // until BuildLodLevel sets another.
        vertex.m_afLodData[0] = vertex.m_vecPosition.x;
        vertex.m_afLodData[1] = vertex.m_vecPosition.y;
        vertex.m_afLodData[2] = vertex.m_vecPosition.z;
        vertex.m_afLodData[3] = 1.0f; // vertex alpha
        // Directions are turned but not scaled, as a uniform scale does not change where they
        // point.
        vertex.m_vecNormal = M.Transform(source.Normal);
        vertex.m_vecBinormal = M.Transform(source.Binormal);
        vertex.m_vecTangent = M.Transform(source.Tangent);
        vertex.m_afTexCoords[0] = source.TexCoord[0];
        vertex.m_afTexCoords[1] = source.TexCoord[1];
        vertex.m_afTexCoords[2] = 0.0f;
        vertex.m_afTexCoords[3] = 0.0f;
        vertex.m_sAttributes = attributes;
        vertex.m_afAnchor[0] = P.x;
        vertex.m_afAnchor[1] = P.y;
        vertex.m_afAnchor[2] = P.z;
        vertex.m_afAnchor[3] = 0.0f;
        vertex.m_uiColor = uColor;
        extra.Init();
        extra.m_afValues0[0] = source.TexCoord[0];
        extra.m_afValues0[1] = source.TexCoord[1];
        extra.m_vAmbientOcclusion[0] = 0.0f;
        extra.m_vAmbientOcclusion[1] = 0.0f;
        extra.m_vAmbientOcclusion[2] = 0.0f;
        extra.m_vAmbientOcclusion[3] = 1.0f;
        extra.m_afValues7[5] = source.TexCoord2[0];
        extra.m_afValues7[6] = source.TexCoord2[1];
        std::memcpy(extra.m_auiCarried, &uiOwner, sizeof(extra.m_auiCarried));
        extra.m_afValues16[0] = 1.0f;
        // Only decals carry the extra growth vector that PostPass got from the parent.
        if (BuildsForGrowth() && m_nBatchKind == 9)
        {
            extra.m_afValues7[0] = m_pGrowth->m_vecExtra.x;
            extra.m_afValues7[1] = m_pGrowth->m_vecExtra.y;
            extra.m_afValues7[2] = m_pGrowth->m_vecExtra.z;
        }
        extra.m_vSavedPosition = vertex.m_vecPosition;
        extra.m_vLodSource = P;
    }
    // On failure the bounds stay empty and no vertex edits are applied.
    if (!FinishMesh(record, *pMesh, nMeshLod, s, P))
        return;
    // Bounds are taken after FinishMesh, from the positions and vertex count it left.
    for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
        box.AddPoint(mesh.m_pVertices[i].m_vecPosition);
    SetBoundingBox(box);
    if (SNodeVertexEdits* pEdits = PrepareNodeEdits(*this, &mesh, 0, nLod, false, &pMesh->m_vLods, nMeshLod))
    {
        pEdits->BeginApply();
        pEdits->EndApply();
    }
}

// ---- Levels of detail ----

void CSurfaceMeshNode::BuildLodGeometry(int nLod, float fFraction, bool bCulled,
                                        const SAmbientOcclusionStats& /*frame*/, float /*fScale*/,
                                        float /*fNextScale*/, bool /*bFirstPass*/)
{
    BuildLodLevel(nLod, fFraction, bCulled);
}

// Builds a coarser level and decides whether it is shown or collapsed. Level 0 is not rebuilt
// here, only marked.
void CSurfaceMeshNode::BuildLodLevel(int nLod, float fValue, bool bCollapse)
{
    const SSkinMesh& lod0 = m_cLod0.m_mesh;
    // The first vertex's normal stands for the whole mesh: a zero normal counts as unusable, as
    // does an empty mesh.
    const bool bUsable = lod0.m_uiNumVertices > 0 && lod0.m_pVertices[0].m_vecNormal.LengthSquared() > 0.0f;
    SLodGeometry* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return;
    if (!bUsable)
    {
        pRecord->m_bCollapsed = true;
        return;
    }
    if (nLod > 0)
        BuildMesh(*pRecord, nLod, fValue);
    CNode* pParent = GetParentNode();
    const bool bParentCollapsed = pParent != nullptr && pParent->IsLodRecordMarked(nLod);
    if (bCollapse || bParentCollapsed)
    {
        // A collapsed level keeps the mesh just built and is only marked.
        pRecord->m_bCollapsed = true;
        // Only the first coarser level sets the full-detail target, and only if full detail is not
        // collapsed itself.
        if (nLod != 1 || m_cLod0.m_bCollapsed)
            return;
        // The full-detail mesh shrinks toward its place as the next level takes over.
        const SVector3 vecTarget = bParentCollapsed ? m_vecSavedStart : m_vecStartPosition;
        // Under a collapsed parent the target is the saved start, otherwise the current start
        // position. The vertices' real positions stay untouched.
        for (SSkinMesh* pPart : {&m_cLod0.m_mesh, &m_cLod0.m_strip})
        {
            for (std::uint32_t i = 0; i < pPart->m_uiNumVertices; ++i)
            {
                pPart->m_pVertices[i].m_afLodData[0] = vecTarget.x;
                pPart->m_pVertices[i].m_afLodData[1] = vecTarget.y;
                pPart->m_pVertices[i].m_afLodData[2] = vecTarget.z;
            }
        }
        return;
    }
    pRecord->m_bCollapsed = false;
    pRecord->m_mesh.SaveRestPositions();
    pRecord->m_strip.SaveRestPositions();
}
