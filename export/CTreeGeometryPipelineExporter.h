#pragma once

#include "geometry/CTreeGeometryExporter.h"

// The engine file package: the export geometry writes it itself, so this exporter only makes the
// extension known to the file-type lists and the command line.
class CTreeGeometryPipelineExporter : public CTreeGeometryExporter
{
public:
    CTreeGeometryPipelineExporter();
    ~CTreeGeometryPipelineExporter() override;

    bool IsGameExporter() const override { return false; }
    std::string GetExtension() const override { return "ave"; }
    std::string GetMenuName() const override { return "Arborvane Pipeline SDK"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override;
    void DeclareOptions(std::set<int>& setOptions) const override;

private:
    std::string m_strPath;
    CTreeGeometry* m_pGeometry = nullptr;
};
