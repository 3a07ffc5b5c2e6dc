#pragma once

#include "assets/CAssets.h"

#include <QString>

// The target node's two gizmo models, made by the program itself when it is built rather than kept
// as hand-made files. They are in the gizmo's own units, which the node scales by half its size:
// the laser is a thin beam from the origin along +Z, the closest-point marker a small octahedron
// around the origin. Both are flat-shaded, one quad or triangle of texture space per face.
void MakeLaserGizmoMesh(CAssets::SMeshLod& lod);
void MakeClosestGizmoMesh(CAssets::SMeshLod& lod);

// Writes "laser.obj" and "closest.obj" into strFolder, creating it when missing. False, with a
// message, when a file could not be written.
bool WriteTargetGizmoMeshes(const QString& strFolder);
