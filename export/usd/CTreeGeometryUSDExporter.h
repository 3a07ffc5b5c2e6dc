#pragma once

#include "export/CExportHierarchyTables.h"
#include "export/usd/SUsdLeafKey.h"
#include "export/usd/SUsdNodeRecord.h"
#include "framework/SVector3.h"
#include "geometry/CTreeGeometryExporter.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CUsdaPrim;
class CUsdaStage;
struct SGeometryNode;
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
    std::string GetExtension() const override { return "usd"; }
    std::string GetMenuName() const override { return "  Universal Scene Description"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    void DeclareOptions(std::set<int>& setOptions) const override;

    // The file an export to the requested path writes: the stem made a prim name, ".usd" after it.
    static std::string MakeOutputPath(const std::string& strRequested);
    // The path the last export wrote.
    const std::string& GetPath() const { return m_strPath; }

    bool ExportGeometry();

private:
    // No value: the default time.
    using STime = std::optional<double>;

    // ---- Driver ----
    void WriteLayerMetadata();
    void CleanUp();
    // The repaired prim path, or empty after a warning naming the text.
    std::string PrimPath(const std::string& strText);

    // ---- Nodes ----
    void WriteNode(SGeometryNode& node, const std::string& strParentPath);
    void WriteMeshData(SGeometryNode& node, const std::string& strPath, CUsdaPrim& mesh, STime geometryTime,
                       STime topologyTime, bool bTopology);
    void WriteSubsets(SGeometryNode& node, const std::string& strPath, CUsdaPrim& mesh, STime topologyTime);
    static void SetAt(SUsdaAttribute& attribute, STime time, SUsdaValue value);

    // ---- Materials ----
    void WriteUsdMaterials(const std::string& strRootPath);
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
    // Prototype mesh paths and their positions among the instancers' targets.
    std::map<SUsdLeafKey, std::string> m_mapPrototypes;
    std::map<SUsdLeafKey, int> m_mapPrototypeIndices;
    // Material prim paths by material id; empty for a material that could not be named.
    std::map<int, std::string> m_mapMaterials;
    // Texts already reported as unusable paths, so each is reported once per export.
    std::set<std::string> m_setBadPaths;
    bool m_bCancelled = false;
};
