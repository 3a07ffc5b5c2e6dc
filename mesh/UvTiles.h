#pragma once

#include <memory>
#include <vector>

struct SClipPolygon;
struct SSkinMesh;

// Splits the polygon's triangle at the line u = fValue (bUseU) or v = fValue: the polygon keeps
// one piece and the other pieces are appended to aOutput, all with the original winding. A line
// that only touches a corner or misses the triangle changes nothing.
void SplitTriangleAtTexCoord(SClipPolygon& sPolygon, bool bUseU, float fValue, std::vector<SClipPolygon>& aOutput,
                             int nLerpMode);
