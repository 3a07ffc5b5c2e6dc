#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <cstddef>
#include <functional>
#include <vector>

class CControlPoint;
class CNode;
struct SHandDrawnRecord;

// The viewport objects of a drawn chain (anchor, handle, handle, anchor, ...), shared by the limb
// types that can be drawn by hand.

// Kinds and neighbours of the objects of one chain (3k + 1 entries).
void LinkDrawnChainControlPoints(const std::vector<CControlPoint*>& apPoints);

// Builds or moves the node's objects, one per entry of its record. A list of another count leaves
// the model's list and is made anew: new objects get the node, entry, name "cp.%d" and style, join
// the model's list and are linked; every object takes the frames, the draw offset and the place
// fnPlace gives entry i (where it stands, and where drags are measured from).
void UpdateDrawnChainControlPoints(CNode& node, SHandDrawnRecord& record, std::vector<CControlPoint*>& apPoints,
                                   const SMatrix3x3& matPlacement, const SVector3& vecDrawOffset,
                                   const std::function<void(std::size_t, SVector3&, SVector3&)>& fnPlace);

// Deletes the objects; true when there were any.
bool DeleteDrawnChainControlPoints(std::vector<CControlPoint*>& apPoints);
