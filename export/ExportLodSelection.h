#pragma once

#include <string>

class CTreeGeometry;
struct SExportOptions;

namespace ArborvaneDataBuffer::ArborvaneSDK
{
class CBillboardInfoWriter;
}

// The levels of detail a game export keeps.
namespace ExportLodSelection
{
// "Highest only" keeps the first LOD root, "Billboard only" the last; the other roots are destroyed
// and the geometry's nodes recounted. Other modes keep every root.
void TrimLodRoots(CTreeGeometry& geometry);
// The LOD modes with billboards render them for the export path and add the billboard level; a
// geometry without a billboard renderer warns and keeps its geometry levels.
void AddBillboards(CTreeGeometry& geometry, const std::string& strPath);
// Whether the LOD mode of the options asks for billboards.
bool AsksForBillboards(const SExportOptions& sOptions);
// Whether billboards were rendered into the geometry (its billboard material exists).
bool HasBillboards(const CTreeGeometry& geometry);
// Whether billboards were rendered and how: faces and top down are the options they were made by,
// all zero without billboards.
void FillBillboardInfo(ArborvaneDataBuffer::ArborvaneSDK::CBillboardInfoWriter& info, const CTreeGeometry& geometry);
// The LOD mode materials are chosen by: without rendered billboards the kept levels are ordinary
// geometry, whatever the mode asked.
int MaterialLodMode(const CTreeGeometry& geometry);
} // namespace ExportLodSelection
