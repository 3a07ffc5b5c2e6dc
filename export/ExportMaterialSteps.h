#pragma once

#include <string>

class CTreeGeometry;
class CXmlStreamWriter;

// The material steps the exporters share with the export geometry.
namespace ExportMaterialSteps
{
// The ".avmat" side file beside an export. A failure is reported as a warning: the exported
// geometry and its material library do not depend on it.
void WriteSideFile(CTreeGeometry& geometry, const std::string& strSidePath, const std::string& strExportPath,
                   bool bReportProgress = true);
// The "Materials" element of the raw XML file, from the geometry's export materials.
void WriteMaterialsElement(CTreeGeometry& geometry, CXmlStreamWriter& writer, const std::string& strExportPath);
// Whether a material of the geometry is exported under the game LOD mode: billboard materials only
// with billboards, other materials unless billboards alone are exported.
bool IsGameMaterialExported(const std::string& strMaterialName, int nLodMode);
// A texture file name as material libraries name it: without folder.
std::string TextureFileName(const std::string& strPath);
} // namespace ExportMaterialSteps
