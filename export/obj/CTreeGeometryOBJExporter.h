#pragma once

#include "export/obj/SObjWriter.h"
#include "geometry/CTreeGeometryExporter.h"

// Wavefront OBJ with an MTL library for content-creation tools: the whole object hierarchy in one file.
class CTreeGeometryOBJExporter : public CTreeGeometryExporter
{
public:
    CTreeGeometryOBJExporter();
    ~CTreeGeometryOBJExporter() override;

    bool IsGameExporter() const override { return false; }
    std::string GetExtension() const override { return "obj"; }
    std::string GetMenuName() const override { return "   Wavefront OBJ"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    bool ReadsModelMeshes(const SExportOptions&) const override { return false; }
    bool ReadsBatchesOfBuiltLevels(const SExportOptions&) const override { return false; }
    // Positions, normals, coordinates and faces only; a bake of the charts may draw the occlusion.
    bool ReadsVertexOcclusion(const SExportOptions& sOptions) const override;
    // Unwrapped charts measure the coordinates the extra records keep.
    bool ReadsMeshVertexExtras(const SExportOptions& sOptions) const override { return sOptions.BakesCharts(); }
    bool ReadsVertexMotion(const SExportOptions&) const override { return false; }
    bool WritesMapsFromFiles(const SExportOptions& sOptions) const override
    {
        return !sOptions.m_bTextureSkipWriting && !sOptions.BakesCharts();
    }
    void DeclareOptions(std::set<int>& setOptions) const override;
    // Maps are named as the library can name them.
    std::string FileStem(const std::string& strStem) const override;

    bool ExportGeometry();
    // The ".avmat" side file, then the ".mtl" library; the library is handed over uncommitted.
    // bAside: written beside the geometry on another thread, which must neither report progress
    // nor ask for a cancel (a window's progress runs its events).
    bool WriteMaterialLibrary(CExportTextFile& library, bool bAside = false);
    // The specular exponent of a gloss value.
    static float SpecularExponent(float fGloss);

private:
    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    SObjWriter m_writer;
};
