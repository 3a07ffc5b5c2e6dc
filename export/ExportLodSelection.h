#pragma once

class CTreeGeometry;

// The levels of detail a game export keeps.
namespace ExportLodSelection
{
// "Highest only" keeps the first LOD root, "Billboard only" the last; the other roots are destroyed
// and the geometry's nodes recounted. Other modes keep every root.
void TrimLodRoots(CTreeGeometry& geometry);
// Warns that a LOD mode asking for billboards gets none: billboard images are not rendered yet.
void WarnAboutBillboards(const CTreeGeometry& geometry, const char* pPath);
} // namespace ExportLodSelection
