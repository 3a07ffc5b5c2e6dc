#pragma once

#include "export/ArborvaneDataBuffer/GameEngine8/CTreeWriter.h"
#include "geometry/CTreeGeometryExporter.h"

#include <cstdint>
#include <map>
#include <string>

class CTreeGeometry;
struct SExportVertex;
struct SExportVertexMotion;
struct SGeometryNode;
struct SMatrix3x3;

// The game engine 8 tree file (.av): per level of detail the engine's vertices, triangles and draw
// calls, the materials with packed maps, collision objects, bones, the legacy wind block and the
// tree information.
class CTreeGeometryGameExporter : public CTreeGeometryExporter
{
public:
    CTreeGeometryGameExporter();
    ~CTreeGeometryGameExporter() override;

    bool IsGameExporter() const override { return true; }
    std::string GetExtension() const override { return "av"; }
    int GetWindMode() const override { return 2; }
    std::string GetMenuName() const override { return "     Quorvel / UnrealEngine"; }
    bool UsesRuntimeGrouping() const override { return true; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    // Billboards draw the model; the levels need only the export nodes.
    bool ReadsModelMeshes(const SExportOptions& sOptions) const override;
    void DeclareOptions(std::set<int>& setOptions) const override;

    bool ExportGameEngine8();
    void ResetWriter();
    bool PackTextures();
    void AddLod(const SGeometryNode& lodRoot);
    void AppendGeometryNode(const SGeometryNode& node, ArborvaneDataBuffer::GameEngine8::CLodWriter& lod);
    // One export vertex, with where it moves, in the engine's layout.
    static void ConvertVertex(const SExportVertex& vertex, const SExportVertexMotion& motion,
                              const SMatrix3x3& matAxes, ArborvaneDataBuffer::GameEngine8::SVertex& out);

private:
    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    ArborvaneDataBuffer::GameEngine8::CTreeWriter m_cTreeWriter;
    std::map<std::uint32_t, std::uint32_t> m_mapMaterialIndex;
    bool m_bWarnedMaterial = false;
    bool m_bCancelled = false;
};
