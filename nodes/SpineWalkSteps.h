#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <cstdint>
#include <functional>
#include <vector>

class CGenerator;
class CNode;
struct SCurveParameter;
struct SForceQuery;
struct SSpinePoint;

// Steps that every limb type growing a spine takes the same way: the force sum and the collide
// test of one step, the drawn Bezier chain, and the frames carried along a walked path.

// The behaviour record the generator binds to force entry j; 0 without one.
std::int32_t SpineForceBehavior(const CGenerator* pGenerator, std::size_t j);

// D plus the vector of every force entry enabled for the node at t. The query carries the walk's
// frames and sample position; strength and behaviour are set per entry.
SVector3 SumSpineForceEntries(const CNode& node, const std::vector<SCurveParameter>& aEntries, SForceQuery query,
                              const SVector3& D, float t);

// What geometry forces did to one step.
struct SSpineCollideOutcome
{
    bool m_bCut = false;
    bool m_bStopped = false;
    bool m_bDestroyed = false;
};

// The collide test of one step against every enabled force entry; a destroying force ends the
// test. An unknown outcome is reported in the node's name and counts as free.
SSpineCollideOutcome TestSpineStepCollisions(const CNode& node, const std::vector<SCurveParameter>& aEntries,
                                             const SVector3& vecPosition, const SVector3& vecDirection, float fStep,
                                             float fRadius, float fEndRadius);

// The drawn chain at e in [0, 1]: anchor, handle, handle, anchor, ...; points past the last whole
// segment are not read. A list too short for one segment (two or three points) is the straight
// polyline through its points.
SVector3 DrawnChainPoint(const std::vector<SVector3>& aPoints, float e);

// Frames carried along the walked positions: the first frame normalised, every later one turned
// onto the step to the next point with its X kept near the previous X; the roll callback turns
// frame i about its Z. The last point takes the frame before it.
void CarryFramesAlongPath(std::vector<SSpinePoint>& aPath, const std::function<void(SMatrix3x3&, int)>& fnRoll);
