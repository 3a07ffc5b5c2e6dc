#pragma once

#include "assets/CAssets.h"
#include "export/CExportHierarchyTables.h"
#include "export/usd/SUsdLeafKey.h"
#include "export/usd/SUsdNodeRecord.h"
#include "framework/SVector3.h"
#include "geometry/CTreeGeometryExporter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CUsdaPrim;
class CUsdaStage;
struct SGeometryNode;
struct SPackedData;
struct SUsdaAttribute;
struct SUsdaValue;

// USD text for film and content-creation pipelines: the node hierarchy as meshes with material
// subsets, materials, leaf mesh instancing, branch spines, hierarchy tables and animation as time
// samples, all in one layer written once at the end.
class CTreeGeometryUSDExporter : public CTreeGeometryExporter
{
public:
    CTreeGeometryUSDExporter();
    ~CTreeGeometryUSDExporter() override;

    bool IsGameExporter() const override { return false; }
    // Only a wind animation moves the vertices by their wind values.
    bool ReadsVertexMotion(const SExportOptions& sOptions) const override;
    std::string GetExtension() const override { return "usd"; }
    std::string GetMenuName() const override { return "  Universal Scene Description"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    void DeclareOptions(std::set<int>& setOptions) const override;

    // The file an export to the requested path writes: the stem made a prim name, ".usd" after it.
    static std::string MakeOutputPath(const std::string& strRequested);
    // The path the last export wrote.
    const std::string& GetPath() const { return m_strPath; }

    bool ExportGeometry();

protected:
    // No value: the default time.
    using STime = std::optional<double>;

    // For a flavour that registers itself in its own registry.
    explicit CTreeGeometryUSDExporter(bool bRegisterAsPlain);
    // Before the stage exists; false ends the export.
    virtual bool BeginExport();
    // At every node's entry; false stops the walk.
    virtual bool StartNode(SGeometryNode& node) { return true; }
    // After the walk; false fails the export.
    virtual bool FinishNodes() { return true; }
    virtual void WriteMaterials(const std::string& strRootPath) { WriteUsdMaterials(strRootPath); }
    // The vertex streams of the node being written, when a script made them.
    virtual const SPackedData* PackedData() const { return nullptr; }

    // ---- Driver ----
    void WriteLayerMetadata();
    void CleanUp();
    // The repaired prim path, or empty after a warning naming the text.
    std::string PrimPath(const std::string& strText);

    // ---- Nodes ----
    void WriteNode(SGeometryNode& node, const std::string& strParentPath);
    void WriteMeshData(SGeometryNode& node, const std::string& strPath, CUsdaPrim& mesh, STime geometryTime,
                       STime topologyTime, bool bTopology);
    void WritePoints(SGeometryNode& node, CUsdaPrim& mesh, STime geometryTime);
    // Faces, per-face data, the vertex streams, the hierarchy primvars and the subsets.
    void WriteTopology(SGeometryNode& node, const std::string& strPath, CUsdaPrim& mesh, STime topologyTime,
                       const SPackedData* pPacked);
    void WritePlainStreams(SGeometryNode& node, CUsdaPrim& mesh, STime topologyTime,
                           std::vector<std::int32_t> anStIndices);
    void WriteHierarchyPrimvars(CUsdaPrim& mesh, STime topologyTime, std::vector<std::int32_t> anTypes,
                                std::vector<std::int32_t> anHierarchy, std::vector<std::int32_t> anLevels);
    // The points and streams a mesh-packing script gave the node.
    void WritePackedPoints(const SGeometryNode& node, const SPackedData& packed, CUsdaPrim& mesh);
    void WritePackedStreams(const SGeometryNode& node, const SPackedData& packed, CUsdaPrim& mesh,
                            const std::vector<std::int32_t>& anVertexIndices);
    void WriteSubsets(SGeometryNode& node, const std::string& strPath, CUsdaPrim& mesh, STime topologyTime);
    static void SetAt(SUsdaAttribute& attribute, STime time, SUsdaValue value);

    // ---- Materials ----
    void WriteUsdMaterials(const std::string& strRootPath);
    // The material, its texture-coordinate reader and its surface shader; null without a surface.
    CUsdaPrim* DefineMaterialPrims(const std::string& strMaterial, const CAssets::SMaterial& material,
                                   const std::string& strReader, const std::string& strSurface);
    // The texture shader of one packed texture, connected to the surface input of its suffix.
    void WriteUsdPackedTexture(const std::string& strMaterialPath, const std::string& strName,
                               const std::string& strSuffix, const std::string& strFile, const std::string& strReaderPath,
                               CUsdaPrim& surface);
    void WriteUsdTextureInput(const std::string& strTexture, const float afColor[3], int nSlot,
                              const std::string& strMaterialPath, const char* szInput, const std::string& strReaderPath,
                              CUsdaPrim& surface);

    // ---- Leaves and spines ----
    void WriteLeafPrototypes(const std::string& strRootPath);
    void WriteSpine(SGeometryNode& node, const std::string& strPath, SUsdNodeRecord& record, STime geometryTime);
    void WriteLeafReferences(SGeometryNode& node, const std::string& strPath);

    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    int m_nFrame = 0;
    std::unique_ptr<CUsdaStage> m_pStage;
    std::vector<SVector3> m_vPositions;
    std::vector<SVector3> m_vPreviousPositions;
    std::vector<SVector3> m_vSpinePositions;
    std::map<std::string, SUsdNodeRecord> m_mapPrims;
    CExportHierarchyTables m_hierarchy;
    bool m_bHierarchy = false;
    // The first texture-coordinate set a packed mesh carries; empty while none was written.
    std::string m_strPackedUvSet;
    // Prototype mesh paths and their positions among the instancers' targets.
    std::map<SUsdLeafKey, std::string> m_mapPrototypes;
    std::map<SUsdLeafKey, int> m_mapPrototypeIndices;
    // Material prim paths by material id; empty for a material that could not be named.
    std::map<int, std::string> m_mapMaterials;
    // Texts already reported as unusable paths, so each is reported once per export.
    std::set<std::string> m_setBadPaths;
    bool m_bCancelled = false;

private:
    bool m_bRegisteredAsPlain = false;
};
