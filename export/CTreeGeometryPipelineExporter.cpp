/*
 * A single static object registers itself for the "ave" extension when constructed and unregisters
 * when destroyed; its Export only remembers the path and the geometry.
 */
#include "export/CTreeGeometryPipelineExporter.h"

#include "geometry/GeometryExporterRegistry.h"

namespace
{
CTreeGeometryPipelineExporter g_pipelineExporter;
} // namespace

CTreeGeometryPipelineExporter::CTreeGeometryPipelineExporter()
{
    RegisterGeometryExporter("ave", this, true);
}

CTreeGeometryPipelineExporter::~CTreeGeometryPipelineExporter()
{
    UnregisterGeometryExporter("ave", this);
}

bool CTreeGeometryPipelineExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    m_pGeometry = &geometry;
    return true;
}

void CTreeGeometryPipelineExporter::DeclareOptions(std::set<int>& setOptions) const
{
    // Texture format, maximum resolution, flip opacity and flip normal G in the export option
    // table.
    for (int nId : {23, 24, 29, 30})
        setOptions.insert(nId);
}
