/*
 * Turns the levels of a mesh asset into skins that the force owns, and hands those skins out for
 * export and as model geometry. BuildMeshLods fills m_apMeshLods; AddToTreeGeometry and
 * AppendMeshGeometry call it first when m_bRebuildMeshDisplay is set or no level exists yet, so a
 * changed setting takes effect on the next read. GetModelMesh goes through AppendMeshGeometry and
 * keeps the first result. The pointers given out are borrowed: they end when the level vector is
 * cleared by a rebuild or the force is destroyed.
 */
#include "scene/forces/CForceObject.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "scene/forces/IForceHost.h"

#include <algorithm>
#include <cstring>

CForceObject::SForceMeshLod::SForceMeshLod() : m_pSkin(new SSkinMesh)
{
}

CForceObject::SForceMeshLod::~SForceMeshLod()
{
    delete m_pSkin;
}

// Samples the level-of-detail curve once per output level, picks the asset level it points to, and
// copies that level's vertices and indices into the skin at the output scale.
void CForceObject::BuildMeshLods()
{
    m_boxMesh.Reset();
    UpdateMeshMatrices();
    const SMeshInfo* pMesh = m_nSource == knSourceMeshAsset ? m_pMesh : nullptr;
    // A count of 0 or less still yields one level, so the vector is never empty after a build.
    const int nLods = std::max(1, int(m_nLodCount));
    bool bCountChanged = false;
    if (int(m_apMeshLods.size()) != nLods)
    {
        bCountChanged = true;
        // Shrinking drops all levels and makes new ones, which frees every skin handed out before.
        // Growing keeps the existing skins and appends to them.
        if (int(m_apMeshLods.size()) > nLods)
            m_apMeshLods.clear();
        while (int(m_apMeshLods.size()) < nLods)
            m_apMeshLods.push_back(std::make_unique<SForceMeshLod>());
    }
    const bool bQuads = m_pHost != nullptr && m_pHost->IsLeafGeometryQuads();
    const bool bLumberyard = m_pHost != nullptr && m_pHost->GetWindKind() == 8;
    for (int i = 0; i < nLods; ++i)
    {
        SForceMeshLod& entry = *m_apMeshLods[std::size_t(i)];
        SSkinMesh& skin = *entry.m_pSkin;
        entry.m_nVertexCount = 0;
        entry.m_nTriangleCount = 0;
        // Without a usable asset the levels stay in place but hold nothing, so readers have to
        // check the counts and not just the vector size.
        if (pMesh == nullptr || pMesh->m_vLods.empty())
        {
            skin.ResetCounts();
            continue;
        }
        // Spreads the levels over 0 to 1: three levels sample the curve at 0, 0.5 and 1. A single
        // level samples at 0, which also avoids dividing by zero.
        const float fX = nLods < 2 ? 0.0f : float(i) / float(nLods - 1);
        const float e = m_pLevelOfDetail->EvaluateProfile(fX);
        // A curve below 0 leaves the level empty rather than reading past the last mesh level.
        if (1.0f - e > 1.0f)
        {
            skin.ResetCounts();
            continue;
        }
        // Rounds the curve value to one of three asset levels, high values giving low indices: 1
        // gives 0, 0.5 gives int(1.5) = 1, and 0 gives int(2.5) = 2. Values above 1 end at level
        // 0.
        const int k = int((1.0f - e) * 2.0f + 0.5f);
        int j = k <= 0 ? 0 : std::min(k, 2);
        j = std::min(j, int(pMesh->m_vLods.size()) - 1);
        // An empty asset level falls back towards level 0. Level 0 itself may be empty, which then
        // gives a skin without vertices.
        while (j > 0 && pMesh->m_vLods[std::size_t(j)].Vertices.empty())
            --j;
        const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(j)];
        // The original scale comes from asset level 0 whichever level was picked, so all output
        // levels have the same size.
        const float fScale = pMesh->m_vLods[0].OrigScale * pMesh->Scale;
        const std::uint32_t nVertices = std::uint32_t(lod.Vertices.size());
        // Has to be compared before the resize below replaces the old count. The flag stays set
        // for the remaining levels, so their occlusion is reset as well.
        if (skin.m_uiNumVertices != nVertices)
            bCountChanged = true;
        entry.m_nVertexCount = std::int32_t(nVertices);
        entry.m_nTriangleCount = std::int32_t(lod.Indices.size() / 3);
        skin.ResizeVertices(nVertices);
        skin.ResizeIndices(std::uint32_t(entry.m_nTriangleCount) * 3u);
        // Leftover indices that do not make a whole triangle are dropped: 8 indices give 2
        // triangles, and the loop stops after index 5.
        for (std::size_t n = 0; n + 2 < lod.Indices.size(); n += 3)
        {
            for (int c = 0; c < 3; ++c)
            {
                const std::int32_t nIndex = lod.Indices[n + std::size_t(c)];
                // A broken index points at vertex 0 rather than outside the skin.
                skin.m_pIndices[n + std::size_t(c)] =
                    nIndex >= 0 && std::uint32_t(nIndex) < nVertices ? std::uint32_t(nIndex) : 0u;
            }
        }
        if (bQuads && !lod.QuadIndices.empty())
        {
            skin.ResizeQuadIndices(std::uint32_t(lod.QuadIndices.size()));
            for (std::size_t n = 0; n < lod.QuadIndices.size(); ++n)
            {
                const std::int32_t nIndex = lod.QuadIndices[n];
                skin.m_pQuadIndices[n] = nIndex >= 0 && std::uint32_t(nIndex) < nVertices ? std::uint32_t(nIndex) : 0u;
            }
        }
        else
        {
            skin.ClearQuadIndices(true);
        }
        for (std::uint32_t n = 0; n < nVertices; ++n)
        {
            const SMeshLodVertex& source = lod.Vertices[n];
            SMeshVertex& v = skin.m_pVertices[n];
            std::memset(static_cast<void*>(&v), 0, sizeof(SMeshVertex));
            v.m_vecPosition = source.Position * fScale;
            v.m_fPositionW = 1.0f;
            v.m_vecNormal = source.Normal;
            v.m_vecBinormal = source.Binormal;
            v.m_vecTangent = source.Tangent;
            v.m_afTexCoords[0] = source.TexCoord[0];
            v.m_afTexCoords[1] = source.TexCoord[1];
            v.m_afLodData[0] = v.m_vecPosition.x;
            v.m_afLodData[1] = v.m_vecPosition.y;
            v.m_afLodData[2] = v.m_vecPosition.z;
            v.m_afLodData[3] = 1.0f;
            v.m_uiColor = bLumberyard ? 0xffff0000u : 0xffffffffu;
            // The box grows from output level 0 alone. As that level is built first, the later
            // ones receive the same bounds.
            if (i == 0)
                m_boxMesh.AddPoint(v.m_vecPosition);
            SMeshVertexExtra& extra = skin.m_pVertexExtras[n];
            extra.m_nBoneId = 0;
            extra.m_afValues7[0] = extra.m_afValues7[1] = 0.0f;
            // Neutral occlusion: the mesh has had no ambient-occlusion pass of its own.
            if (bCountChanged)
            {
                extra.m_vAmbientOcclusion[0] = extra.m_vAmbientOcclusion[1] = extra.m_vAmbientOcclusion[2] = 0.0f;
                extra.m_vAmbientOcclusion[3] = 1.0f;
            }
        }
        skin.SetBounds(m_boxMesh);
    }
    // If no point was added, the force keeps the bounding box it had.
    if (m_boxMesh.IsValid())
        SetBoundingBox(m_boxMesh);
    m_bRebuildMeshDisplay = false;
}

// Fills out and returns true just when the level has triangles to export; on false, out is left
// untouched. The skin pointer in out still belongs to the force.
bool CForceObject::AddToTreeGeometry(int nLod, bool bSelectionOnly, SForceExportMesh& out)
{
    if (bSelectionOnly && !IsSelected())
        return false;
    const std::int32_t nMaterial = m_pMaterial->GetInt();
    if (nMaterial <= 0)
        return false;
    const bool bShown = m_nType == knTypeGeometry && HasIncludedMesh(false) && !IsHiddenOrIsolated();
    if (bShown && (m_bRebuildMeshDisplay || m_apMeshLods.empty()))
        BuildMeshLods();
    // The range is tested after the build because the build can change the number of levels.
    if (!bShown || nLod < 0 || nLod >= int(m_apMeshLods.size()))
        return false;
    SForceMeshLod& entry = *m_apMeshLods[std::size_t(nLod)];
    if (entry.m_nTriangleCount <= 0)
        return false;
    out.m_pSkin = entry.m_pSkin;
    out.m_nMaterial = nMaterial;
    out.m_fLightmapScale = m_pLightmapScale->GetFloat();
    return true;
}

// Appends to both vectors in step, so a mesh and its matrix share an index. Existing entries are
// kept, and levels without vertices are skipped.
void CForceObject::AppendMeshGeometry(std::vector<SSkinMesh*>& apMeshes, std::vector<SMatrix4x4>& aMatrices)
{
    if (m_nType != knTypeGeometry || IsHiddenOrIsolated() ||
        !(m_pIncludeInModel->GetBool() || m_pAmbientOccluder->GetBool()))
        return;
    if (m_bRebuildMeshDisplay || m_apMeshLods.empty())
        BuildMeshLods();
    SMatrix4x4 matWorld;
    ComputeWorldMatrix(matWorld);
    for (const std::unique_ptr<SForceMeshLod>& pLevel : m_apMeshLods)
        if (pLevel != nullptr && pLevel->m_pSkin != nullptr && pLevel->m_pSkin->m_uiNumVertices > 0)
        {
            apMeshes.push_back(pLevel->m_pSkin);
            aMatrices.push_back(matWorld);
        }
}

// Returns the first level that has vertices, or null with matWorld unchanged. The caller must not
// delete the result.
SSkinMesh* CForceObject::GetModelMesh(SMatrix4x4& matWorld)
{
    std::vector<SSkinMesh*> apMeshes;
    std::vector<SMatrix4x4> aMatrices;
    AppendMeshGeometry(apMeshes, aMatrices);
    if (apMeshes.empty())
        return nullptr;
    matWorld = aMatrices.front();
    return apMeshes.front();
}
