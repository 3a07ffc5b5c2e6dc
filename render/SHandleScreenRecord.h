#pragma once

#include "framework/SVector3.h"

#include <vector>

// What the node manipulator learns about one handle while drawing it and laying it out: where it
// sits on the screen (the hover test reads the last frame's outline) and whether it is shown.
struct SHandleScreenRecord
{
    // Screen points (x, y, 0) in the order of the strip or fan drawn.
    std::vector<SVector3> m_aScreenOutline;
    // World points of the ring or band; the other drawers only size it.
    std::vector<SVector3> m_aWorldOutline;
    // Screen points of the drawn shape's middle segment, used as the drag direction.
    SVector3 m_avecReference[2];
    // The move/rotate handle's segment across it, for its second drag direction.
    SVector3 m_avecSecondDirection[2];
    bool m_bOffScreen = false;
    // Laid out this frame (the layout or the drawer decided it may show).
    bool m_bLaidOut = false;
    // The paint handles are enabled only while the brush sits on the surface.
    bool m_bEnabled = true;
    bool m_bExcludedFromHover = false;
    // The drag direction comes from the two reference points rather than the hit triangle.
    bool m_bFixedDirection = false;
    bool m_bHasSecondDirection = false;
    float m_fScale = 1.0f;
    float m_fRadius = 0.0f;
};
