#pragma once

#include "export/raw/SRawXmlStream.h"
#include "geometry/CTreeGeometryExporter.h"

// The raw XML geometry file for game engines: the kept levels of detail with full vertex data,
// wind, collision objects, bones and branch spines.
class CTreeGeometryRawExporterGame : public CTreeGeometryExporter
{
public:
    CTreeGeometryRawExporterGame();
    ~CTreeGeometryRawExporterGame() override;

    bool IsGameExporter() const override { return true; }
    std::string GetExtension() const override { return "xml"; }
    std::string GetMenuName() const override { return "Arborvane Raw XML"; }
    bool UsesRuntimeGrouping() const override { return true; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    void DeclareOptions(std::set<int>& setOptions) const override;

    bool ExportGeometry();

private:
    void WriteMaterials();
    void WriteWind();

    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    SRawXmlStream m_stream;
};
