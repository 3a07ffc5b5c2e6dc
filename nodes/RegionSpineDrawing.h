#pragma once

#include <vector>

struct SRegionSpinePoint;

// Draws a traced limb axis with the current OpenGL context: a stippled line through the centres,
// the sample points (the first and last only when asked) and, unless the capture failed, a tube
// of each sample's radius times fClearance in afColor, with its wireframe when asked. A failed
// capture draws its axis and points in red.
void DrawRegionSpine(const std::vector<SRegionSpinePoint>& aSpine, const float afColor[4], bool bFailed,
                     float fClearance, bool bWireframe, bool bTube, bool bFirstPoint, bool bLastPoint);
