#pragma once

#include "framework/SVector3.h"

class CGenerator;
class CNode;

// How far season-light forces bring a leaf's season forward: the largest
// (F·L + 1) x 0.5 x |F| over the generator's switched-on season-light forces F evaluated at
// vecLeaf, with L the unit direction to vecLeaf from a reference point. The reference point is the
// origin unless bReference is set; then it lies on the ancestor reached by walking up from pStart
// half as many steps as the generator's level, at the position along of the node left last
// (fPosition when no step is taken), when that ancestor has a length. 0 without such forces.
float ComputeLeafSeasonLight(const CGenerator& generator, const CNode* pStart, float fPosition,
                             const SVector3& vecLeaf, bool bReference);
