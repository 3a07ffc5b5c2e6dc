#pragma once

#include "export/ArborvaneDataBuffer/GameEngine9/CTreeWriter.h"
#include "framework/SBox.h"
#include "geometry/CTreeGeometryExporter.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

class CTreeGeometry;
struct SExportVertex;
struct SExportVertexMotion;
struct SGeometryNode;
struct SMatrix3x3;

// The game engine 9 tree file (.av9): per level of detail the engine's vertices with quantised wind
// positions, triangles and draw calls, the materials with packed maps and shading flags, the export
// box, collision objects, bones, the wind table and the tree and billboard information.
class CTreeGeometryGameExporter9 : public CTreeGeometryExporter
{
public:
    // The grid wind positions are quantised into, over the export box.
    struct SWindGrid
    {
        std::array<float, 3> m_afMin = {};
        std::array<float, 3> m_afExtent = {};
        std::array<float, 3> m_afCells = {};
    };

    CTreeGeometryGameExporter9();
    ~CTreeGeometryGameExporter9() override;

    bool IsGameExporter() const override { return true; }
    std::string GetExtension() const override { return "av9"; }
    int GetWindMode() const override { return 1; }
    std::string GetMenuName() const override { return "     Quorvel / UnrealEngine"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    // Billboards draw the model; the levels need only the export nodes.
    bool ReadsModelMeshes(const SExportOptions& sOptions) const override;
    void DeclareOptions(std::set<int>& setOptions) const override;

    bool ExportGameEngine9();
    void ResetWriter();
    bool PackTextures();
    void AddLod(const SGeometryNode& lodRoot);
    void AppendGeometryNode(const SGeometryNode& node, ArborvaneDataBuffer::GameEngine9::CLodWriter& lod);

    // Six cells along the model's x and y and seven along its z, whatever the axes; an invalid box
    // has no extent.
    static SWindGrid MakeWindGrid(const SBox& boxExport, const SMatrix3x3& matAxes);
    // The point's cell number over 256; a flat axis puts every point in its middle cell.
    static float QuantizePosition(const SVector3& vecPoint, const SWindGrid& grid);
    static void ConvertVertex(const SExportVertex& vertex, const SExportVertexMotion& motion, const SMatrix3x3& matAxes,
                              const SWindGrid& grid, ArborvaneDataBuffer::GameEngine9::SVertex& out);

private:
    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    ArborvaneDataBuffer::GameEngine9::CTreeWriter m_cTreeWriter;
    std::map<std::uint32_t, std::uint32_t> m_mapMaterialIndex;
    // In export axes once the bounds are merged.
    SBox m_boxExport;
    bool m_bWarnedMaterial = false;
    bool m_bCancelled = false;
};
