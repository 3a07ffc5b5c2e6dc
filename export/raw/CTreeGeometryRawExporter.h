#pragma once

#include "export/raw/SRawXmlStream.h"
#include "geometry/CTreeGeometryExporter.h"

// The raw XML geometry file for content-creation tools: the whole object hierarchy, materials as
// the material side file describes them.
class CTreeGeometryRawExporter : public CTreeGeometryExporter
{
public:
    CTreeGeometryRawExporter();
    ~CTreeGeometryRawExporter() override;

    bool IsGameExporter() const override { return false; }
    std::string GetExtension() const override { return "xml"; }
    std::string GetMenuName() const override { return "Arborvane Raw XML"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    void DeclareOptions(std::set<int>& setOptions) const override;

    bool ExportGeometry();
    // Ends an export the user cancelled: the file is dropped and the cancel reported.
    static bool EndCancelledExport(SRawXmlStream& stream, const std::string& strPath);
    // The path of the document that shows the model, empty when none does.
    static std::string DocumentPathOf(const CTreeGeometry& geometry);

private:
    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
    SRawXmlStream m_stream;
};
