/*
 * Cuts a mesh along the whole-number lines of its texture coordinates and hands out one mesh per
 * unit tile. SplitIntoUvTiles copies the triangles into separate polygons, cuts them at the u
 * lines and then at the v lines, sorts the pieces into tiles by their centre and welds each tile.
 * SplitTriangleAtTexCoord makes a single cut: it shrinks the given polygon to one piece and
 * appends the others. In a polygon, places 0 to 2 are the triangle, while 3 and 4 hold the cut
 * points during a split.
 */
#include "mesh/SSkinMesh.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SClipPolygon.h"
#include "mesh/SUvTile.h"
#include "mesh/UvTiles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

namespace
{

// Float to int without undefined conversions: NaN gives 0, the rest is clamped to the int range.
int ClampToInt(float fValue)
{
    if (std::isnan(fValue))
        return 0;
    if (fValue <= float(INT_MIN))
        return INT_MIN;
    // float(INT_MAX) rounds up to 2147483648, so equality must be caught as well. The next smaller
    // float fits into an int.
    if (fValue >= float(INT_MAX))
        return INT_MAX;
    return int(fValue);
}

float SnapToInteger(float fValue, float fSnap)
{
    // With fSnap 0.01, 0.995 becomes 1 while 0.98 stays. NaN fails the comparison and is returned
    // unchanged.
    const float fNearest = std::round(fValue);
    return std::fabs(fValue - fNearest) < fSnap ? fNearest : fValue;
}

void RenormalizeFrame(SMeshVertex& sVertex)
{
    sVertex.m_vecNormal.Normalize();
    sVertex.m_vecBinormal.Normalize();
    sVertex.m_vecTangent.Normalize();
}

// A fresh polygon holding the corners a, b, c of sSource, with their extra records.
SClipPolygon MakeTriangle(const SClipPolygon& sSource, int a, int b, int c)
{
    SClipPolygon sTriangle;
    const int anPlaces[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
    {
        sTriangle.m_asCorners[k] = sSource.m_asCorners[anPlaces[k]];
        sTriangle.m_asExtras[k] = sSource.m_asExtras[anPlaces[k]];
    }
    return sTriangle;
}

void MoveCorner(SClipPolygon& sPolygon, int nTo, int nFrom)
{
    sPolygon.m_asCorners[nTo] = sPolygon.m_asCorners[nFrom];
    sPolygon.m_asExtras[nTo] = sPolygon.m_asExtras[nFrom];
}

// The integer grid lines strictly inside [fMin, fMax], with fSnap of room at both ends.
std::pair<int, int> GridLines(float fMin, float fMax, float fSnap)
{
    // Also catches a mesh without triangles, whose minimum is still +infinity and maximum
    // -infinity. Equal ends make an empty range.
    if (!(fMin <= fMax) || !std::isfinite(fMin) || !std::isfinite(fMax))
        return {0, 0};
    return {ClampToInt(std::ceil(fMin + fSnap)), ClampToInt(std::ceil(fMax - fSnap))};
}

} // namespace

// Corner 2 moves to place 0, 0 to 1 and 1 to 2, which keeps the winding. Places 3 and 4 stay, so a
// cut point on edge 0 afterwards belongs to edge 1, and one on edge 2 to edge 0.
void RotateTriangleCorners(SClipPolygon& sPolygon)
{
    const SMeshVertex sCorner2 = sPolygon.m_asCorners[2];
    const SMeshVertexExtra sExtra2 = sPolygon.m_asExtras[2];
    MoveCorner(sPolygon, 2, 1);
    MoveCorner(sPolygon, 1, 0);
    sPolygon.m_asCorners[0] = sCorner2;
    sPolygon.m_asExtras[0] = sExtra2;
}

// Leaves sPolygon alone if the line misses it. aOutput must not be the vector that holds sPolygon,
// because push_back could move the polygon while it is still in use.
void SplitTriangleAtTexCoord(SClipPolygon& sPolygon, bool bUseU, float fValue, std::vector<SClipPolygon>& aOutput,
                             int nLerpMode)
{
    const int nAxis = bUseU ? 0 : 1;
    int anCutEdges[2] = {0, 0};
    int nCuts = 0;
    for (int nEdge = 0; nEdge < 3 && nCuts < 2; ++nEdge)
    {
        const int nStart = nEdge;
        const int nEnd = (nEdge + 1) % 3;
        const float fStart = sPolygon.m_asCorners[nStart].m_afTexCoords[nAxis];
        const float fEnd = sPolygon.m_asCorners[nEnd].m_afTexCoords[nAxis];
        // An edge parallel to the line has no single crossing, and the division below would be by
        // zero.
        if (fStart == fEnd)
            continue;
        const float fT = (fValue - fStart) / (fEnd - fStart);
        // A line through a corner gives t of exactly 0 or 1 and cuts nothing there.
        if (!(fT > 0.0f && fT < 1.0f))
            continue;
        const int nPlace = 3 + nCuts;
        SMeshVertex::Lerp(sPolygon.m_asCorners[nPlace], sPolygon.m_asCorners[nStart], sPolygon.m_asCorners[nEnd], fT,
                          nLerpMode);
        SMeshVertexExtra::Lerp(sPolygon.m_asExtras[nPlace], sPolygon.m_asExtras[nStart], sPolygon.m_asExtras[nEnd],
                               fT);
        // Gives the cut point unit directions whichever nLerpMode was used.
        RenormalizeFrame(sPolygon.m_asCorners[nPlace]);
        anCutEdges[nCuts++] = nEdge;
    }

    if (nCuts == 0)
        return;

    if (nCuts == 1)
    {
        // The line runs through the corner opposite the cut edge.
        const int t = anCutEdges[0];
        SClipPolygon sCopy = sPolygon;
        // With edge 0 cut, the copy becomes (N, c1, c2) and the polygon below (c0, N, c2), both
        // with the old winding.
        MoveCorner(sCopy, t, 3);
        aOutput.push_back(sCopy);
        MoveCorner(sPolygon, (t + 1) % 3, 3);
        return;
    }

    // Standard position: cuts on edges 0 (place 3) and 1 (place 4), corner 1 alone on its side.
    if (anCutEdges[0] == 0 && anCutEdges[1] == 2)
    {
        // One turn brings edge 2 to edge 0 and edge 0 to edge 1. The cut points are then in the
        // wrong places for those edges, hence the swap.
        RotateTriangleCorners(sPolygon);
        std::swap(sPolygon.m_asCorners[3], sPolygon.m_asCorners[4]);
        std::swap(sPolygon.m_asExtras[3], sPolygon.m_asExtras[4]);
    }
    else if (anCutEdges[0] == 1 && anCutEdges[1] == 2)
    {
        // Two turns bring edge 1 to edge 0 and edge 2 to edge 1, so the cut points already match.
        RotateTriangleCorners(sPolygon);
        RotateTriangleCorners(sPolygon);
    }

    // The quadrilateral (c0, N0, N1, c2) goes along its shorter diagonal.
    const SVector3& vecC0 = sPolygon.m_asCorners[0].m_vecPosition;
    const SVector3& vecC2 = sPolygon.m_asCorners[2].m_vecPosition;
    const SVector3& vecN0 = sPolygon.m_asCorners[3].m_vecPosition;
    const SVector3& vecN1 = sPolygon.m_asCorners[4].m_vecPosition;
    // Squared lengths order the diagonals just as well and need no square root. A tie goes to the
    // diagonal from N0 to c2.
    if ((vecC2 - vecN0).LengthSquared() <= (vecC0 - vecN1).LengthSquared())
    {
        aOutput.push_back(MakeTriangle(sPolygon, 0, 3, 2));
        aOutput.push_back(MakeTriangle(sPolygon, 2, 3, 4));
    }
    else
    {
        aOutput.push_back(MakeTriangle(sPolygon, 0, 3, 4));
        aOutput.push_back(MakeTriangle(sPolygon, 0, 4, 2));
    }
    // The polygon keeps (N0, c1, N1).
    MoveCorner(sPolygon, 0, 3);
    MoveCorner(sPolygon, 2, 4);
}

void SSkinMesh::SplitIntoUvTiles(float fSnap, int nLerpMode, std::vector<std::unique_ptr<SSkinMesh>>& apOutput) const
{
    const SSkinMesh& cSource = *this;
    const std::uint32_t uiTriangles = cSource.m_uiNumIndices / 3;
    std::vector<SClipPolygon> aWorking;
    aWorking.reserve(2 * size_t(cSource.m_uiNumIndices) / 3);
    float fMinU = std::numeric_limits<float>::infinity();
    float fMaxU = -std::numeric_limits<float>::infinity();
    float fMinV = fMinU;
    float fMaxV = fMaxU;
    for (std::uint32_t t = 0; t < uiTriangles; ++t)
    {
        SClipPolygon& sPolygon = aWorking.emplace_back();
        for (int k = 0; k < 3; ++k)
        {
            const std::uint32_t uiVertex = cSource.m_pIndices[3 * t + std::uint32_t(k)];
            SMeshVertex& sCorner = sPolygon.m_asCorners[k];
            sCorner = cSource.m_pVertices[uiVertex];
            sPolygon.m_asExtras[k] = cSource.m_pVertexExtras[uiVertex];
            // Snapped before the range is measured, so that a corner a hair beyond a grid line
            // doesn't cause a sliver to be cut off.
            sCorner.m_afTexCoords[0] = SnapToInteger(sCorner.m_afTexCoords[0], fSnap);
            sCorner.m_afTexCoords[1] = SnapToInteger(sCorner.m_afTexCoords[1], fSnap);
            fMinU = std::min(fMinU, sCorner.m_afTexCoords[0]);
            fMaxU = std::max(fMaxU, sCorner.m_afTexCoords[0]);
            fMinV = std::min(fMinV, sCorner.m_afTexCoords[1]);
            fMaxV = std::max(fMaxV, sCorner.m_afTexCoords[1]);
        }
    }

    std::vector<SClipPolygon> aCut;
    aCut.reserve(aWorking.size() / 4);
    // The v lines run over the pieces left by the u lines, so a triangle that spans both
    // directions is cut in both.
    for (const bool bUseU : {true, false})
    {
        const auto [nFirst, nEnd] = bUseU ? GridLines(fMinU, fMaxU, fSnap) : GridLines(fMinV, fMaxV, fSnap);
        for (int nLine = nFirst; nLine < nEnd; ++nLine)
        {
            // Pieces cut off at this line already lie on one side of it.
            const size_t nPolygons = aWorking.size();
            for (size_t i = 0; i < nPolygons; ++i)
                SplitTriangleAtTexCoord(aWorking[i], bUseU, float(nLine), aCut, nLerpMode);
            // Added after the loop, since growing aWorking earlier could move the polygon being
            // split. The next line then sees these pieces too.
            aWorking.insert(aWorking.end(), aCut.begin(), aCut.end());
            aCut.clear();
        }
    }

    // Keyed by (row, column), so tiles come out by row and then by column.
    std::map<std::pair<int, int>, SUvTile> mapTiles;
    for (SClipPolygon& sPolygon : aWorking)
    {
        float fSumU = 0.0f;
        float fSumV = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            fSumU += sPolygon.m_asCorners[k].m_afTexCoords[0];
            fSumV += sPolygon.m_asCorners[k].m_afTexCoords[1];
        }
        // The centre picks the tile because corners may lie exactly on a border. Values 1, 1 and
        // 1.6 have mean 1.2 and go to column 1, becoming 0, 0 and 0.6; -0.4, -0.2 and 0 go to
        // column -1 and become 0.6, 0.8 and 1.
        const int nColumn = ClampToInt(std::floor(fSumU * 0.33333334f));
        const int nRow = ClampToInt(std::floor(fSumV * 0.33333334f));
        for (int k = 0; k < 3; ++k)
        {
            sPolygon.m_asCorners[k].m_afTexCoords[0] -= float(nColumn);
            sPolygon.m_asCorners[k].m_afTexCoords[1] -= float(nRow);
        }
        mapTiles[{nRow, nColumn}].m_aPolygons.push_back(sPolygon);
    }

    // The pointers lead into mapTiles, whose nodes don't move, so the map must outlive this list.
    std::vector<std::pair<std::pair<int, int>, const SUvTile*>> aFilled;
    for (auto& [key, sTile] : mapTiles)
    {
        sTile.Weld(fSnap);
        // A tile left without indices by the weld gets no mesh.
        if (!sTile.m_aIndices.empty())
            aFilled.emplace_back(key, &sTile);
    }

    // Meshes already in apOutput are reused in order, so just the surplus at the end is dropped.
    // Null entries are allowed and are filled below.
    while (apOutput.size() > aFilled.size())
    {
        if (apOutput.back())
            apOutput.back()->Clear();
        apOutput.pop_back();
    }
    while (apOutput.size() < aFilled.size())
        apOutput.push_back(std::make_unique<SSkinMesh>());

    for (size_t k = 0; k < aFilled.size(); ++k)
    {
        if (!apOutput[k])
            apOutput[k] = std::make_unique<SSkinMesh>();
        SSkinMesh& cMesh = *apOutput[k];
        const SUvTile& sTile = *aFilled[k].second;
        // The key is (row, column), so u comes from its second part and v from its first.
        cMesh.m_nTileU = aFilled[k].first.second;
        cMesh.m_nTileV = aFilled[k].first.first;
        cMesh.ResizeVertices(std::uint32_t(sTile.m_aVertices.size()));
        std::copy(sTile.m_aVertices.begin(), sTile.m_aVertices.end(), cMesh.m_pVertices);
        std::copy(sTile.m_aExtras.begin(), sTile.m_aExtras.end(), cMesh.m_pVertexExtras);
        cMesh.ResizeIndices(std::uint32_t(sTile.m_aIndices.size()));
        std::copy(sTile.m_aIndices.begin(), sTile.m_aIndices.end(), cMesh.m_pIndices);
    }
}
