#pragma once

#include "framework/SVector3.h"

class CForceObject;

// The collide test of one step that may also turn the step: as CForceObject::TestCollideAction,
// and an Obstruct action whose step would cross the force's mesh from outside turns vecDirection
// along the face it meets (unit) and answers CForceObject::knResultObstructed.
int TestDeflectingCollideAction(const CForceObject& force, const SVector3& vecPosition, SVector3& vecDirection,
                                float fStep, float fOffset, float fContact, int nBehaviorIndex, bool& bStop,
                                bool& bCollides);
