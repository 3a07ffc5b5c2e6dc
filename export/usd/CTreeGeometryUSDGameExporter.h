#pragma once

#include "export/runtime/CMeshPacker.h"
#include "export/runtime/SPackedData.h"

#include <string>
#include <vector>
#include "export/usd/CTreeGeometryUSDExporter.h"
#include "framework/CXmlStreamWriter.h"

// USD text for game engines: the vertex streams come from the user's mesh-packing script, materials
// from the texture packer with the game material side file, one static frame.
class CTreeGeometryUSDGameExporter : public CTreeGeometryUSDExporter
{
public:
    CTreeGeometryUSDGameExporter();
    ~CTreeGeometryUSDGameExporter() override;

    bool IsGameExporter() const override { return true; }
    // The packing script is handed every vertex's wind values.
    bool ReadsVertexMotion(const SExportOptions&) const override { return true; }
    std::string GetMenuName() const override { return " Universal Scene Description"; }
    // Billboards draw the model; the packed meshes and maps need only the export nodes.
    bool ReadsModelMeshes(const SExportOptions& sOptions) const override;
    // However the export ends, even by an exception, the nodes it packs ahead are done with first.
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    void DeclareOptions(std::set<int>& setOptions) const override;

protected:
    bool BeginExport() override;
    bool StartNode(SGeometryNode& node) override;
    bool FinishNodes() override;
    void WriteMaterials(const std::string& strRootPath) override { WriteUsdGameMaterials(strRootPath); }
    const SPackedData* PackedData() const override { return &m_packed; }

private:
    void WriteUsdGameMaterials(const std::string& strRootPath);

    std::uint32_t m_nNodesWritten = 0;
    CMeshPacker m_meshPacker;
    // The streams of the node being written.
    SPackedData m_packed;
    // The materials' primvar readers, pointed at the texture-coordinate set the packed meshes
    // carry once the first of them is written (materials come before the meshes).
    std::vector<std::string> m_astrReaders;
    // The node whose packing failed; the export stops there.
    std::string m_strPackingFailed;
    bool m_bPackingFailed = false;
    // The game material side file, put in place only once every node was packed: a failed export
    // leaves an earlier one as it was.
    CXmlStreamWriter m_sideFile;
};
