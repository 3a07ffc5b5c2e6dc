#pragma once

#include "export/obj/SObjWriter.h"
#include "geometry/CTreeGeometryExporter.h"

// Wavefront OBJ for game engines: one file per level of detail, packed textures in the MTL library.
class CTreeGeometryOBJGameExporter : public CTreeGeometryExporter
{
public:
    CTreeGeometryOBJGameExporter();
    ~CTreeGeometryOBJGameExporter() override;

    bool IsGameExporter() const override { return true; }
    std::string GetExtension() const override { return "obj"; }
    std::string GetMenuName() const override { return "  Wavefront OBJ"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    // Billboards draw the model; the levels and packed maps need only the export nodes.
    bool ReadsModelMeshes(const SExportOptions& sOptions) const override;
    // Positions, normals and coordinates, as the plain file.
    bool ReadsVertexMotion(const SExportOptions&) const override { return false; }
    void DeclareOptions(std::set<int>& setOptions) const override;
    // Maps are named as the library can name them.
    std::string FileStem(const std::string& strStem) const override;

    bool ExportGeometry();
    // The file of LOD root nIndex: the path itself for the first, "%s_LOD%d.obj" after it.
    static std::string LodFileName(const std::string& strPath, int nIndex);

private:
    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
};
