#pragma once

#include "nodes/SGrowthState.h"

struct SMatrix3x3;
struct SVector3;

// A parent whose shape grows along the timeline's growth animation: children that grow with it ask
// it how far it has grown and where they sit on its grown shape. A parent without this interface
// counts as fully grown and still.
class IGrowthSource
{
public:
    virtual ~IGrowthSource() = default;

    // The growth at the model's current growth time.
    virtual SGrowthState GetGrowthState() const = 0;
    // The growth time (frames) at which the parent reaches length fLength; -1 when it never does.
    virtual float GetGrowthTimeAt(float fLength) const = 0;
    // A child's attachment point and frame on the grown shape; vecExtra is passed on to the child's
    // vertices.
    virtual bool GetGrowthFrameAt(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                                  SMatrix3x3& matFrame, SVector3& vecExtra) = 0;
};
