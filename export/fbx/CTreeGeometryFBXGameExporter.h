#pragma once

#include "export/fbx/CTreeGeometryFBXExporter.h"
#include "export/runtime/CMeshPacker.h"

// FBX for game engines: the vertex streams come from the user's mesh-packing script, materials
// from the texture packer with the game material side file, one static frame.
class CTreeGeometryFBXGameExporter : public CTreeGeometryFBXExporter
{
public:
    CTreeGeometryFBXGameExporter();
    ~CTreeGeometryFBXGameExporter() override;

    bool IsGameExporter() const override { return true; }
    // The packing script is handed every vertex's wind values.
    bool ReadsVertexMotion(const SExportOptions&) const override { return true; }
    std::string GetMenuName() const override { return "  Autodesk FBX"; }
    // Billboards draw the model; the packed meshes and maps need only the export nodes.
    bool ReadsModelMeshes(const SExportOptions& sOptions) const override;
    // However the export ends, even by an exception, the nodes it packs ahead are done with first.
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    void DeclareOptions(std::set<int>& setOptions) const override;

    bool WriteMaterials() override;
    void WriteNode(const SGeometryNode& node, SFbxObject* pParent) override;

protected:
    bool BeginExport() override;
    bool FinishNodes() override;

private:
    // False when the mesh packer failed on the node.
    bool WriteGameMesh(const SGeometryNode& node, SFbxObject& model);

    int m_nNodesWritten = 0;
    CMeshPacker m_meshPacker;
    bool m_bPackedColorClamped = false;
    // The node whose packing failed; the export stops there.
    const SGeometryNode* m_pPackingFailed = nullptr;
};
