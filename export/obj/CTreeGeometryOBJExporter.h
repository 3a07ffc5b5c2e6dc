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
    void DeclareOptions(std::set<int>& setOptions) const override;

    bool ExportGeometry();
    // The ".avmat" side file, then the ".mtl" library; the library is handed over uncommitted.
    bool WriteMaterialLibrary(CExportTextFile& library);
    // The specular exponent of a gloss value.
    static float SpecularExponent(float fGloss);

private:
    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    SObjWriter m_writer;
};
