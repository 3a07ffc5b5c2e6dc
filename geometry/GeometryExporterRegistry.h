#pragma once

#include <map>
#include <string>

class CTreeGeometryExporter;

// Process-wide registries of exporters by file extension, one for plain and one for game exporters.
// The exporters are not owned.
using GeometryExporterMap = std::map<std::string, CTreeGeometryExporter*>;

// Registers under the extension as given. bBuiltIn marks the program's own exporters: a later
// registration that is not built in never replaces one of them (it is refused with a warning).
// Returns whether the exporter was registered.
bool RegisterGeometryExporter(const std::string& strExtension, CTreeGeometryExporter* pExporter, bool bBuiltIn = false);
// Removes the extension's entry from the exporter's registry; returns the number of entries removed.
int UnregisterGeometryExporter(const std::string& strExtension, CTreeGeometryExporter* pExporter);
// By the lower-cased text after the file name's last '.'; null when none.
CTreeGeometryExporter* FindGeometryExporter(const std::string& strFileName);
CTreeGeometryExporter* FindGameGeometryExporter(const std::string& strFileName);
const GeometryExporterMap& GetGeometryExporters(bool bGame);
// The export file dialog's filter: "Menu name (*.ext)" items sorted, joined with ";;".
std::string BuildExporterFileFilter(bool bGame);
// The lower-cased extension of a file name as the finders look it up.
std::string GetExporterExtension(const std::string& strFileName);
