#pragma once

struct SSkinMesh;
struct SVector3;

// How the one-leaf node types (card, leaf mesh) blend a level of detail into the next.

// Scales a built level about the collapse point: positions by the current size, morph targets by
// the next one, each eased by fScaleFactor. A next size that eases to zero or below keeps the
// morph target on the vertex and the vertex where it is.
void ScaleLeafLodAboutCollapsePoint(SSkinMesh& skin, const SVector3& vecCollapsePoint, float fScaleFactor,
                                    float fCurrentSize, float fNextSize);

// The level after skin collapsed: skin's morph targets move three quarters of the way from each
// vertex's anchor toward the collapse point.
void MorphLeafLodTowardCollapsePoint(SSkinMesh& skin, const SVector3& vecCollapsePoint);
