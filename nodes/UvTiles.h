#pragma once

#include <memory>
#include <vector>

struct SClipPolygon;
struct SSkinMesh;

// Cuts a copy of the source along every integer line of u and v and returns one mesh per unit
// square of texture space that holds a piece, ordered by row and then by column, each with its
// texture coordinates moved into [0, 1] and its tile in m_nTileU and m_nTileV. Coordinates within
// fSnap of an integer are snapped to it first. apOutput is reused: missing meshes are created and
// surplus ones deleted from the back; other members of a reused mesh stay. The source is not
// changed.
void SplitIntoUvTiles(const SSkinMesh& cSource, float fSnap, int nLerpMode,
                      std::vector<std::unique_ptr<SSkinMesh>>& apOutput);

// Splits the polygon's triangle at the line u = fValue (bUseU) or v = fValue: the polygon keeps
// one piece and the other pieces are appended to aOutput, all with the original winding. A line
// that only touches a corner or misses the triangle changes nothing.
void SplitTriangleAtTexCoord(SClipPolygon& sPolygon, bool bUseU, float fValue, std::vector<SClipPolygon>& aOutput,
                             int nLerpMode);
