#pragma once

#include <string>

class CTreeGeometry;

// A geometry exporter, found by the extension of the output file (see GeometryExporterRegistry.h).
class CTreeGeometryExporter
{
public:
    virtual ~CTreeGeometryExporter() = default;

    // Chooses the registry: game exporters and plain exporters may claim the same extension.
    virtual bool IsGameExporter() const = 0;
    virtual std::string GetExtension() const = 0;
    virtual std::string GetMenuName() const = 0;
    virtual bool Export(CTreeGeometry& geometry, const std::string& strPath) = 0;
};
