/*
 * Writes one static polygon mesh for each distinct leaf mesh that the leaf batches use, gathered
 * under a "LeafMeshes" transform at the top of the archive. A pass over the batches filters them,
 * builds a key from material, mesh and level, and writes points, normals, texture coordinates and
 * face sets the first time a key turns up. A closing pass numbers the finished meshes and stores
 * their names, which the leaf reference writer uses to say which mesh stands at each point. The
 * geometry and the open archive must be set beforehand, and the references must be written
 * afterwards.
 */
#include "export/alembic/CTreeGeometryAlembicExporter.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "export/alembic/CAbcArchiveWriter.h"
#include "export/alembic/CAbcCompoundWriter.h"
#include "export/alembic/CAbcFaceSetWriter.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "export/alembic/CAbcPolyMeshWriter.h"
#include "export/alembic/CAbcPropertyWriter.h"
#include "export/alembic/CAbcXformWriter.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"

#include <omp.h>

#include <cctype>
#include <numeric>

namespace
{
// White space becomes one "_", and none right after an "_".
std::string CleanLeafMeshName(const std::string& strName)
{
    // Two blanks in "Oak  leaf" give "Oak_leaf", and "a_ b" gives "a_b". Underscores of the input
    // are copied as they are, so "a _b" becomes "a__b".
    std::string strOut;
    for (char c : strName)
    {
        // The cast matters because isspace is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            if (strOut.empty() || strOut.back() != '_')
                strOut.push_back('_');
        }
        else
            strOut.push_back(c);
    }
    return strOut;
}
} // namespace

void CTreeGeometryAlembicExporter::WriteLeafMeshes()
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportOptions& o = geometry.m_sOptions;
    m_mapLeafMeshObjects.clear();
    CAbcObjectWriter& top = m_pArchive->GetTop();
    CAbcObjectWriter& group = CAbcXformWriter::Create(top, FreeChildName(top, "LeafMeshes"), 0).GetObject();
    // Without a tree model there is no mesh library, so every batch is passed over below and the
    // group stays without meshes.
    CAssets* pAssets = geometry.m_pTreeModel != nullptr ? geometry.m_pTreeModel->GetAssets() : nullptr;
    const bool bColors = geometry.m_pTreeModel != nullptr && geometry.m_pTreeModel->IsComputingVertexColors();
    const std::uint32_t uExportSampling = m_pArchive->AddTimeSampling(1.0 / double(o.m_fAnimationFps), {0.0});

    for (SGeometryBatch& batch : geometry.m_aBatches)
    {
        if (batch.m_nMeshAssetId <= 0 || (batch.m_eGeometryType != SGeometryBatch::Leaves &&
                                          batch.m_eGeometryType != SGeometryBatch::CameraFacingLeaves))
            continue;
        // The material is part of the key because names and face sets depend on it: one mesh used
        // with two materials gives two prototypes.
        const SLeafMeshKey key{batch.m_nMaterialId, batch.m_nMeshAssetId, batch.m_nMeshLod};
        if (m_mapLeafMeshObjects.count(key) != 0)
            continue;
        // A mesh or level the library lacks places no prototype.
        const SMeshInfo* pMesh = pAssets != nullptr ? pAssets->GetMesh(batch.m_nMeshAssetId) : nullptr;
        if (pMesh == nullptr || batch.m_nMeshLod < 0 || std::size_t(batch.m_nMeshLod) >= pMesh->m_vLods.size())
            continue;
        const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(batch.m_nMeshLod)];
        const int nVertices = int(lod.Vertices.size());
        const int nTriangles = int(lod.Indices.size() / 3);
        // One index out of range rejects the whole mesh. Passing also proves that there is at
        // least one vertex, which the data() accesses below need. With 8 indices nTriangles is 2;
        // the last two are checked but not written.
        bool bValid = nTriangles > 0;
        for (std::int32_t nIndex : lod.Indices)
            bValid = bValid && nIndex >= 0 && nIndex < nVertices;
        if (!bValid)
            continue;
        const CAssets::SMaterial& material = geometry.m_mapMaterials[batch.m_nMaterialId];
        const SUnwrapChart* pChart = geometry.FindBatchChart(batch);

        // Material "Oak", mesh "Leaf A" and level 1 give "Oak_Leaf_A_lod1". Only the mesh name has
        // its white space replaced.
        const std::string strName =
            material.Name + "_" + CleanLeafMeshName(pMesh->Name) + "_lod" + std::to_string(batch.m_nMeshLod);
        CAbcPolyMeshWriter& mesh = CAbcPolyMeshWriter::Create(group, FreeChildName(group, strName), 0);
        m_mapLeafMeshObjects[key] = &mesh;

        const std::size_t uVertices = lod.Vertices.size();
        std::vector<SVector3> aPositions(uVertices);
        std::vector<SVector3> aNormals(uVertices);
        std::vector<SVector3> aColors(uVertices);
        std::vector<float> afUVs(uVertices * 2);
#pragma omp parallel for schedule(static) if (nVertices >= 4096)
        // Each pass writes only the slots of its own index, so the threads need no lock. Small
        // meshes stay on one thread.
        for (int i = 0; i < nVertices; ++i)
        {
            const SMeshLodVertex& v = lod.Vertices[std::size_t(i)];
            aPositions[i] = v.Position;
            aNormals[i] = v.Normal;
            aColors[i] = v.Color;
            float u = v.TexCoord[0];
            float w = v.TexCoord[1];
            CTreeGeometry::PlaceBatchTexCoord(pChart, batch, u, w);
            afUVs[std::size_t(i) * 2] = u;
            afUVs[std::size_t(i) * 2 + 1] = w;
        }
        // Second and third corners swap: our fronts are counter-clockwise.
        const std::size_t uTriangles = lod.Indices.size() / 3;
        std::vector<std::int32_t> anIndices(uTriangles * 3);
        std::vector<std::int32_t> anCounts(uTriangles, 3);
#pragma omp parallel for schedule(static) if (nTriangles >= 4096)
        for (int t = 0; t < nTriangles; ++t)
        {
            // Corners 4, 7, 9 become 4, 9, 7. Normals and texture coordinates are stored per
            // point, so they need no matching reorder.
            anIndices[std::size_t(t) * 3] = lod.Indices[std::size_t(t) * 3];
            anIndices[std::size_t(t) * 3 + 1] = lod.Indices[std::size_t(t) * 3 + 2];
            anIndices[std::size_t(t) * 3 + 2] = lod.Indices[std::size_t(t) * 3 + 1];
        }
        if (bColors)
            CAbcGeomParamWriter(mesh.GetArbGeomParams(), "color", EAbcPod::Float32, 3, "rgb", "var", true,
                                uExportSampling)
                .Set(aColors.data(), aColors.size());
        CAbcPolyMeshWriter::SSample sample;
        // The sample holds bare pointers into the local arrays, which therefore have to live until
        // SetSample has returned.
        sample.m_pPositions = &aPositions.data()->x;
        sample.m_uPoints = aPositions.size();
        sample.m_pFaceIndices = anIndices.data();
        sample.m_uFaceIndices = anIndices.size();
        sample.m_pFaceCounts = anCounts.data();
        sample.m_uFaces = anCounts.size();
        sample.m_normals = {&aNormals.data()->x, aNormals.size(), nullptr, 0, "var", false};
        // The count is in pairs, not floats: 10 vertices fill 20 floats but are passed as 10. The
        // null index list goes with one value per point.
        sample.m_uvs = {afUVs.data(), aNormals.size(), nullptr, 0, "var", false};
        mesh.SetSample(sample);

        std::vector<std::int32_t> anAllFaces(uTriangles);
        std::iota(anAllFaces.begin(), anAllFaces.end(), 0);
        // Every material of the export gets a face set on every prototype. The one with the
        // prototype's own material takes all faces, the others stay empty.
        for (const auto& [nId, other] : geometry.m_mapMaterials)
        {
            CAbcObjectWriter& meshObject = mesh.GetObject();
            CAbcFaceSetWriter& faceSet =
                CAbcFaceSetWriter::Create(meshObject, FreeChildName(meshObject, other.Name + "SG"), 0);
            const std::string strAssign = "/Materials/" + other.Name;
            faceSet.GetObject()
                .GetProperties()
                .AddScalar(".material.assign", EAbcPod::String, 1, "", 0)
                .SetStrings(&strAssign, 1);
            if (other.ID == material.ID)
                faceSet.SetFaces(anAllFaces.data(), anAllFaces.size());
            else
                faceSet.SetFaces(nullptr, 0);
        }
    }
    // The number is the name's position in m_aLeafMeshNames, so both must be extended together.
    // The name is read back from the object because FreeChildName may have added a suffix.
    for (const auto& [key, pMesh] : m_mapLeafMeshObjects)
    {
        m_mapLeafMeshIndices[key] = std::int32_t(m_aLeafMeshNames.size());
        m_aLeafMeshNames.push_back(pMesh->GetObject().GetName());
    }
}
