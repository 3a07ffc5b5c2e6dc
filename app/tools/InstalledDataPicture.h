#pragma once

#include <QColor>
#include <QImage>

class CTreeModel;

// A picture of the computed model without OpenGL: every triangle of its render parts projected
// from the front, turned a little about the up axis, painted far to near and shaded by its facing.
// Branch-like parts take bark colours, leaf-like parts greens. The background fills the rest
// (transparent for icons).
QImage PaintModelPicture(CTreeModel& model, int nSize, const QColor& background);
