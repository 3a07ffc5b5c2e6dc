#pragma once

#include "export/CExportHierarchyTables.h"
#include "export/alembic/SAlembicNodeObjects.h"
#include "export/alembic/SLeafMeshKey.h"
#include "framework/SVector3.h"
#include "geometry/CTreeGeometryExporter.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAbcArchiveWriter;
class CAbcCompoundWriter;
class CAbcObjectWriter;
class CAbcPolyMeshWriter;
struct SGeometryBatch;
struct SGeometryNode;

// Alembic archives (Ogawa layout) for film pipelines: node transforms, meshes with face sets per
// material, leaf references, branch spines and leaf mesh prototypes, one sample per frame.
class CTreeGeometryAlembicExporter : public CTreeGeometryExporter
{
public:
    CTreeGeometryAlembicExporter();
    ~CTreeGeometryAlembicExporter() override;

    bool IsGameExporter() const override { return false; }
    // Only a wind animation moves the vertices by their wind values.
    bool ReadsVertexMotion(const SExportOptions& sOptions) const override;
    std::string GetExtension() const override { return "abc"; }
    std::string GetMenuName() const override { return "  Alembic IO"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    void DeclareOptions(std::set<int>& setOptions) const override;

    bool ExportGeometry();
    void WriteNode(const SGeometryNode& node, CAbcObjectWriter& parent, const std::string& strKey,
                   std::uint32_t uTimeSampling, bool bPositionsOnly, int nFrame);
    void WriteLeafMeshes();

private:
    // ---- Node parts ----
    void WriteMesh(const SGeometryNode& node, SAlembicNodeObjects& objects, const std::string& strName,
                   std::uint32_t uTimeSampling, bool bPositionsOnly, int nFrame);
    void BackFillMesh(SAlembicNodeObjects& objects, int nFrames);
    void WriteFaceSets(const SGeometryNode& node, SAlembicNodeObjects& objects, std::uint32_t uTimeSampling,
                       int nFrame);
    void WriteLeafReferences(const SGeometryNode& node, CAbcObjectWriter& transform, const std::string& strName,
                             std::uint32_t uTimeSampling);
    void WriteSpine(const SGeometryNode& node, SAlembicNodeObjects& objects, const std::string& strName,
                    std::uint32_t uTimeSampling, int nFrame);
    // "hierarchy" and "hierarchy_level" of one object with scope con or var (one value per item).
    void WriteHierarchyParams(CAbcCompoundWriter& params, const std::vector<std::uint64_t>& auKeys,
                              const char* pScope, std::uint32_t uTimeSampling);
    // A sibling name not yet taken under the parent: the name itself, else name_2, name_3, ...
    static std::string FreeChildName(CAbcObjectWriter& parent, const std::string& strName);
    // Asks the application; remembers a cancel for the rest of the export.
    bool IsCancelled();
    void CleanUp();

    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    std::unique_ptr<CAbcArchiveWriter> m_pArchive;
    std::vector<SVector3> m_aPositions;
    std::vector<SVector3> m_aPreviousPositions;
    std::vector<SVector3> m_aVelocities;
    std::vector<SVector3> m_aSpinePositions;
    // By the node's place in the hierarchy, so that nodes of one name stay apart and a node keeps
    // its objects across frames even when growth rebuilds the geometry.
    std::map<std::string, SAlembicNodeObjects> m_mapNodeObjects;
    // Entries with their paths, anchor matrices and spine texts; filled only with extra attributes.
    CExportHierarchyTables m_hierarchy;
    std::vector<std::string> m_aGeometryTypeNames;
    std::vector<std::string> m_aLeafMeshNames;
    std::map<SLeafMeshKey, CAbcPolyMeshWriter*> m_mapLeafMeshObjects;
    std::map<SLeafMeshKey, std::int32_t> m_mapLeafMeshIndices;
    bool m_bCancelled = false;
};
