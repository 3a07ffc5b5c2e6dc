#pragma once

#include "framework/SVector3.h"

class CNode;
class ZelDisplayObject;

// Surface queries on a picked node for the placement tools. The segment is the pick ray from
// vecStart to vecEnd; vecPoint is the picked point on the node's near surface.

// A point on the object's surface near vecPoint and the node's radius there. Node types without
// surface coordinates answer with their cross-section instead; false for any other object or when
// nothing is found.
bool ProjectPointOntoNode(const SVector3& vecPoint, ZelDisplayObject* pObject, const SVector3& vecStart,
                          const SVector3& vecEnd, SVector3& vecOut, float& fRadius);

// The centre of the node's cross-section through vecPoint along the pick ray and its radius, from
// two ray casts through the node's geometry; false when either misses.
bool FindNodeCrossSection(const SVector3& vecPoint, CNode* pNode, const SVector3& vecStart, const SVector3& vecEnd,
                          SVector3& vecCentre, float& fRadius);
