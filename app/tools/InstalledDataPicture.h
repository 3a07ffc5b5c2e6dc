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

// How a generator's parts look in a picture: the colour of its texture where it has one, else
// the plain colour.
struct SPictureLook
{
    QColor m_color;
    const QImage* m_pTexture = nullptr;
};

// A picture of the computed model without OpenGL: every triangle of its geometry projected from
// the front, turned a little about the up axis (z), painted far to near and shaded by its facing.
// Each generator's parts look as the map says, else bark for branch-like types and green for the
// others; a textured triangle takes the texture's colour at a few points inside it and is left
// out where the texture is mostly transparent there. The background fills the rest (transparent
// for icons).
QImage PaintModelPicture(CTreeModel& model, int nSize, const QColor& background,
                         const std::map<const CGenerator*, SPictureLook>& mapLooks);
