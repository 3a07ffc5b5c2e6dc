#pragma once

#include "assets/CAssets.h"
#include "export/cgf/SCgfChunkHeader.h"
#include "export/cgf/SCgfNodeRecord.h"
#include "geometry/CTreeGeometryExporter.h"

#include <cstdint>
#include <map>
#include <vector>

class CXmlStreamWriter;
struct SPackedTexture;
struct SExportCollisionObject;
struct SGeometryNode;

// The chunk-file engine format: a ".cgf" chunk file of the tree's levels of detail and collision
// proxies, with a ".mtl" material file beside it. The file is assembled in memory and written at once.
class CTreeGeometryCGFExporter : public CTreeGeometryExporter
{
public:
    CTreeGeometryCGFExporter();
    ~CTreeGeometryCGFExporter() override;

    bool IsGameExporter() const override { return true; }
    std::string GetExtension() const override { return "cgf"; }
    std::string GetMenuName() const override { return "   Lumberyard"; }
    int GetWindMode() const override { return 3; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    // Billboards draw the model; the levels need only the export nodes.
    bool ReadsModelMeshes(const SExportOptions& sOptions) const override;
    void DeclareOptions(std::set<int>& setOptions) const override;

    bool ExportGeometry();
    // The material-name chunks, and the material file written into the writer (left open for the caller).
    bool WriteMaterials(CXmlStreamWriter& writer);
    // One sub-material element: its first three packed maps and the vegetation parameters.
    void WriteSubMaterial(CXmlStreamWriter& writer, const CAssets::SMaterial& material,
                          const std::vector<SPackedTexture>& aOutputs, const float afBend[3]);
    // The output file's folder relative to the nearest folder above it that holds "project.json",
    // with a trailing "/"; empty when there is none.
    static std::string FindProjectDirectory(const std::string& strPath);

    // ---- Chunk writer ----
    void Reset();
    void BeginChunk(std::uint16_t uType, std::uint16_t uVersion, const void* pRecord, std::size_t uSize);
    void AppendBytes(const void* pBytes, std::size_t uCount);
    void AppendInts(const std::vector<std::int32_t>& anValues);
    std::int32_t EndChunk();
    std::int32_t AddNodeChunk(SCgfNodeRecord sRecord, const std::string& strProperties);
    std::int32_t AddNode(const std::string& strName, std::int32_t nObjectId, std::int32_t nParentId,
                         const std::string& strProperties);
    // -1 when the node has no faces: no chunk is written then.
    std::int32_t AddMeshChunk(const SGeometryNode& node);
    std::int32_t AddPhysicsProxy(const std::string& strName, std::int32_t nParentId, const SExportCollisionObject& object);
    bool WriteFile();

    const std::vector<SCgfChunkHeader>& GetChunks() const { return m_aChunks; }
    const std::string& GetProjectDirectory() const { return m_strProjectDirectory; }

private:
    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    std::int32_t m_nNextChunkId = 0;
    std::vector<SCgfChunkHeader> m_aChunks;
    std::vector<std::uint8_t> m_aData;
    std::map<std::int32_t, std::int32_t> m_mapMaterialKeys;
    std::string m_strProjectDirectory;
};
