/*
 * Writes the "Meshes" part of a raw XML geometry file: the mesh assets that leaf placements use,
 * with their levels, vertices and indices. WriteRawMeshes fills m_mapMeshIds while it gathers the
 * placements, and RawMeshId later looks ids up there, so the meshes must be written before an id
 * is asked for. Both go through IsLeafMeshBatch, so a batch is listed and looked up by the same
 * test.
 */
#include "export/raw/SRawXmlStream.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "export/raw/CRawListSet.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "nodes/SGeometryBatch.h"

#include <string>

namespace
{
// The asset's Orient value indexes this table, so the order carries meaning, and the ten entries
// must stay in step with the bound of 10 tested in WriteRawMeshes. The same holds for the flip
// names and their bound of 8.
const char* const kapMeshOrientNames[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX", "RHZ", "RHY", "LHZ", "LHY"};
const char* const kapMeshFlipNames[] = {"None", "X", "Y", "Z", "XY", "XZ", "YZ", "XYZ"};

void WriteRawIndexList(CXmlStreamWriter& writer, const char* pName, const std::vector<std::int32_t>& anIndices)
{
    CRawListSet lists(anIndices.size() * 6);
    // Named before the loop, which does not run at all for an empty index vector.
    lists[pName];
    for (const std::int32_t n : anIndices)
        lists.Int(pName, n);
    lists.Write(writer);
}
} // namespace

bool SRawXmlStream::IsLeafMeshBatch(const SGeometryBatch& batch)
{
    // An asset id of 0 or less counts as no mesh, and other geometry types are left out even when
    // they carry an asset id.
    return batch.m_nMeshAssetId > 0 &&
           (batch.m_eGeometryType == SGeometryBatch::Leaves || batch.m_eGeometryType == SGeometryBatch::CameraFacingLeaves);
}

int SRawXmlStream::RawMeshId(const SGeometryBatch& batch) const
{
    if (!IsLeafMeshBatch(batch))
        return 0;
    // A pair that was never listed gives 0, which cannot be mistaken for a mesh because ids start
    // at 1.
    const auto it = m_mapMeshIds.find({batch.m_nMeshAssetId, batch.m_nPartIndex});
    return it != m_mapMeshIds.end() ? it->second : 0;
}

void SRawXmlStream::WriteRawMeshes(CTreeGeometry& geometry, bool bWithTangents)
{
    // Cleared before the early returns, so that ids of an earlier call do not survive when this
    // geometry lists no meshes.
    m_mapMeshIds.clear();
    const SExportOptions& o = geometry.GetOptions();
    if (!o.m_bIncludeLeafReferences)
        return;
    // Pairs of mesh asset and part in batch order; the first batch of each names its chart.
    std::vector<SGeometryBatch*> apFirst;
    // emplace succeeds just for the first batch of a pair, and the id is the list's size before
    // the push plus one, so apFirst[i] has id i + 1. Batches with pairs (7,0), (7,1), (7,0) give
    // ids 1 and 2, and the third shares id 1.
    for (SGeometryBatch& batch : geometry.m_aBatches)
        if (IsLeafMeshBatch(batch) && m_mapMeshIds.emplace(std::make_pair(batch.m_nMeshAssetId, batch.m_nPartIndex),
                                                            int(apFirst.size()) + 1).second)
            apFirst.push_back(&batch);
    if (apFirst.empty())
        return;

    // Without a model or its assets the entries are still written, each with its ID alone, so that
    // "Count" and the ids agree with the map.
    CAssets* pAssets = geometry.m_pTreeModel != nullptr ? geometry.m_pTreeModel->GetAssets() : nullptr;
    m_writer.BeginElement("Meshes");
    m_writer.WriteAttributeInt("Count", int(apFirst.size()));
    for (std::size_t i = 0; i < apFirst.size(); ++i)
    {
        SGeometryBatch& batch = *apFirst[i];
        const int nIndex = pAssets != nullptr ? pAssets->FindMeshIndex(batch.m_nMeshAssetId) : -1;
        const CAssets::SMesh* pMesh = nIndex >= 0 ? &pAssets->GetMeshes()[std::size_t(nIndex)] : nullptr;
        // The levels as the library chains them (a further asset may continue this one's levels).
        const SMeshInfo* pLevels = pMesh != nullptr ? pAssets->GetMesh(batch.m_nMeshAssetId) : nullptr;
        m_writer.BeginElement("Mesh");
        m_writer.WriteAttributeInt("ID", int(i) + 1);
        if (pLevels == nullptr)
        {
            // The export geometry keeps only ids the library holds; a vanished asset stays an empty entry.
            m_writer.EndElement();
            continue;
        }
        m_writer.WriteAttribute("Name", pMesh->Name);
        // A value outside the table falls back to entry 0: an orientation of 12 is written as
        // "XYZ", a flip of 8 as "None".
        const bool bOrientKnown = pMesh->Orient >= 0 && pMesh->Orient < 10;
        m_writer.WriteAttribute("Orient", kapMeshOrientNames[bOrientKnown ? pMesh->Orient : 0]);
        const bool bFlipKnown = pMesh->Flip >= 0 && pMesh->Flip < 8;
        m_writer.WriteAttribute("Flip", kapMeshFlipNames[bFlipKnown ? pMesh->Flip : 0]);
        m_writer.WriteAttributeInt("FlipNormals", pMesh->FlipNormals ? 1 : 0);
        m_writer.WriteAttributeInt("FixWinding", pMesh->FixWinding ? 1 : 0);

        // The chart comes from the first batch of this pair, so later placements of the same mesh
        // share its texture coordinates.
        const SUnwrapChart* pChart = geometry.FindBatchChart(batch);
        for (std::size_t uLod = 0; uLod < pLevels->m_vLods.size(); ++uLod)
        {
            const CAssets::SMeshLod& lod = pLevels->m_vLods[uLod];
            m_writer.BeginElement("LOD");
            m_writer.WriteAttributeInt("Level", int(uLod));
            // A level that is neither embedded nor has a file name keeps its "LOD" element with
            // the level number alone, so the numbering has no gaps.
            if (pMesh->Embedded || !lod.Filename.empty())
            {
                m_writer.WriteAttributeFloat("OriginalScale", lod.OrigScale);
                if (!pMesh->Embedded)
                    m_writer.WriteAttribute("Filename", lod.Filename);
                if (!lod.Vertices.empty())
                {
                    CRawListSet lists(lod.Vertices.size() * 12);
                    for (const SMeshLodVertex& v : lod.Vertices)
                    {
                        lists.Vector("X", "Y", "Z", v.Position);
                        lists.Vector("NormalX", "NormalY", "NormalZ", v.Normal);
                        if (bWithTangents)
                        {
                            lists.Vector("BinormalX", "BinormalY", "BinormalZ", v.Binormal);
                            lists.Vector("TangentX", "TangentY", "TangentZ", v.Tangent);
                        }
                        // Local copies, because the placing call changes u and w in place and the
                        // asset's own vertex must stay as it is.
                        float u = v.TexCoord[0];
                        float w = v.TexCoord[1];
                        CTreeGeometry::PlaceBatchTexCoord(pChart, batch, u, w);
                        lists.Float("TexcoordU", u);
                        lists.Float("TexcoordV", w);
                        lists.Vector("VertexColorR", "VertexColorG", "VertexColorB", v.Color);
                    }
                    // The lists were gathered over all vertices first and are written here
                    // together: the values are grouped by component, not by vertex.
                    m_writer.BeginElement("Vertices");
                    m_writer.WriteAttributeInt("Count", int(lod.Vertices.size()));
                    lists.Write(m_writer);
                    m_writer.EndElement();
                    WriteRawIndexList(m_writer, "TriangleIndices", lod.Indices);
                    WriteRawIndexList(m_writer, "QuadIndices", lod.QuadIndices);
                }
            }
            m_writer.EndElement();
        }
        m_writer.EndElement();
    }
    m_writer.EndElement();
}
