#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>
#include <map>
#include <vector>

class CGenerator;
class CTreeModel;
struct SSkinMesh;

// The full-detail geometry of a generator's visible nodes: what each draws, or its first level of
// detail for types that do not draw yet, and the leaf meshes of its batch.
void CollectGeneratorParts(CGenerator& generator, std::vector<SSkinMesh*>& apParts);
std::uint64_t CountGeneratorTriangles(CGenerator& generator);
std::uint64_t CountModelTriangles(CTreeModel& model);

// A picture of the computed model without OpenGL: every triangle of its geometry projected from
// the front, turned a little about the up axis (z), painted far to near and shaded by its facing.
// Each generator's parts take its colour from the map, else bark for branch-like types and green
// for the others. The background fills the rest (transparent for icons).
QImage PaintModelPicture(CTreeModel& model, int nSize, const QColor& background,
                         const std::map<const CGenerator*, QColor>& mapColors);
