/*
 * Turns a grid of ring rows into an indexed mesh with a tangent frame at each vertex. Rows are
 * finished in order, since a collapsed or averaged row borrows its frames from the row before it;
 * they are then copied into the mesh row by row and joined by triangle strips, with quads on
 * request. The grid itself is modified, so the caller gets its frames and texture coordinates back
 * changed.
 */
#include "nodes/knot/CKnotNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// A zero vector stays zero.
SVector3 KnotUnit(const SVector3& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f ? v * (1.0f / fLength) : SVector3();
}

struct SKnotFrameSum
{
    SVector3 m_vecNormal;
    SVector3 m_vecBinormal;
    SVector3 m_vecTangent;
};

// Returns raw sums; callers normalise them, and opposite vectors that cancel end up as zero.
SKnotFrameSum SumKnotRowFrames(const SKnotRingRow& row)
{
    SKnotFrameSum sum;
    for (const SMeshVertex& vertex : row.m_aVertices)
    {
        sum.m_vecNormal += vertex.m_vecNormal;
        sum.m_vecBinormal += vertex.m_vecBinormal;
        sum.m_vecTangent += vertex.m_vecTangent;
    }
    return sum;
}
} // namespace

void CKnotNode::BuildRingMesh(SSkinMesh& skin, std::vector<SKnotRingRow>& aGrid, const SRingMeshOptions& options)
{
    const int R = int(aGrid.size());
    // The first row sets the width for the whole grid, so every row needs at least that many
    // vertices and extras.
    const int S = R > 0 ? int(aGrid[0].m_aVertices.size()) : 0;
    // Two rows and two columns are the least that can form a face; anything smaller leaves an
    // empty mesh.
    if (R < 2 || S < 2)
    {
        skin.ResetCounts();
        return;
    }
    auto P = [&aGrid](int r, int s) -> const SVector3& {
        return aGrid[std::size_t(r)].m_aVertices[std::size_t(s)].m_vecPosition;
    };
    // The width of one horizontal repeat of the bark's texture.
    const SMeshVertexExtra& firstExtra = aGrid[0].m_aExtras[0];
    const float D = firstExtra.m_afValues7[1] - firstExtra.m_afValues7[0];

    for (int r = 0; r < R; ++r)
    {
        std::vector<SMeshVertex>& aRow = aGrid[std::size_t(r)].m_aVertices;
        bool bCollapsed = false;
        // A skipped first row keeps the frames it arrived with, but still goes through the texture
        // wrap below.
        if (!(r == 0 && options.m_bSkipFirstRow))
        {
            for (int s = 0; s < S; ++s)
            {
                SMeshVertex& vertex = aRow[std::size_t(s)];
                // Neighbours on both sides give the direction, clamped at the grid's edges: with 5
                // columns, column 0 uses points 1 and 0, and column 4 uses points 4 and 3.
                const SVector3 vecAlong = P(r, std::min(s + 1, S - 1)) - P(r, std::max(s - 1, 0));
                const SVector3 vecAcross = P(std::min(r + 1, R - 1), s) - P(std::max(r - 1, 0), s);
                const SVector3 T = KnotUnit(vecAlong);
                const SVector3 A = KnotUnit(vecAcross);
                const SVector3 N = KnotUnit(T.Cross(A));
                vertex.m_vecNormal = N;
                // A zero difference means the row shrank to a point: its frames come from the row before.
                if (T.Length() < 0.01f || A.Length() < 0.01f)
                    bCollapsed = true;
                // The flag holds for the rest of the row, so later vertices get a normal but no
                // tangents; the whole row is overwritten at the end unless it is the first.
                if (bCollapsed)
                    continue;
                if (options.m_bRingTangents)
                {
                    vertex.m_vecTangent = A;
                    vertex.m_vecBinormal = T;
                }
                else
                {
                    // Keeps the incoming binormal's direction while making it perpendicular to the
                    // new normal. With the normal on Z and the binormal on Y, the tangent becomes
                    // X and the binormal Y again. The tangent must be computed first, as it reads
                    // the old binormal.
                    vertex.m_vecTangent = KnotUnit(vertex.m_vecBinormal.Cross(N));
                    vertex.m_vecBinormal = KnotUnit(N.Cross(vertex.m_vecTangent));
                }
                if (s == S - 1)
                {
                    // The seam: the last vertex lies on the first, so both take one frame.
                    SMeshVertex& first = aRow[0];
                    const SVector3 vecNormal = KnotUnit(first.m_vecNormal + vertex.m_vecNormal);
                    const SVector3 vecTangent = KnotUnit(first.m_vecTangent + vertex.m_vecTangent);
                    const SVector3 vecBinormal = KnotUnit(first.m_vecBinormal + vertex.m_vecBinormal);
                    first.m_vecNormal = vertex.m_vecNormal = vecNormal;
                    first.m_vecTangent = vertex.m_vecTangent = vecTangent;
                    first.m_vecBinormal = vertex.m_vecBinormal = vecBinormal;
                }
            }
        }

        if (options.m_bWrapU)
        {
            for (SMeshVertex& vertex : aRow)
            {
                // Moves u by one repeat at most: with a repeat of 1 and a range of -0.5 to 0.5,
                // 0.7 becomes -0.3.
                float& u = vertex.m_afTexCoords[0];
                if (u < options.m_afURange[0])
                    u += D;
                else if (u > options.m_afURange[1])
                    u -= D;
            }
        }
        if (options.m_bAverageLastRow && r == R - 1)
        {
            // The previous row is already final here, and at least two rows exist, so the index is
            // valid.
            const SKnotFrameSum sum = SumKnotRowFrames(aGrid[std::size_t(r - 1)]);
            for (SMeshVertex& vertex : aRow)
            {
                vertex.m_vecNormal = KnotUnit(sum.m_vecNormal * (1.0f / float(S)));
                vertex.m_vecTangent = KnotUnit(sum.m_vecTangent * (1.0f / float(S)));
                vertex.m_vecBinormal = KnotUnit(sum.m_vecBinormal * (1.0f / float(S)));
            }
        }
        // Row 0 has no earlier row to borrow from, so it keeps what it has.
        if (bCollapsed && r > 0)
        {
            // The plain mean, renormalised so that a centre row never carries short normals.
            const SKnotFrameSum sum = SumKnotRowFrames(aGrid[std::size_t(r - 1)]);
            for (SMeshVertex& vertex : aRow)
            {
                vertex.m_vecNormal = KnotUnit(sum.m_vecNormal);
                vertex.m_vecBinormal = KnotUnit(sum.m_vecBinormal);
                vertex.m_vecTangent = KnotUnit(sum.m_vecTangent);
            }
        }
    }

    const std::uint32_t uiS = std::uint32_t(S);
    const std::uint32_t uiR = std::uint32_t(R);
    skin.ResizeVertices(uiR * uiS);
    for (std::uint32_t r = 0; r < uiR; ++r)
    {
        const SKnotRingRow& row = aGrid[r];
        for (std::uint32_t s = 0; s < uiS; ++s)
        {
            // Row-major order; the strips and quads below rely on the same formula.
            const std::uint32_t k = r * uiS + s;
            skin.m_pVertices[k] = row.m_aVertices[s];
            skin.m_pVertices[k].m_afLodData[3] = 1.0f;
            skin.m_pVertexExtras[k] = row.m_aExtras[s];
        }
    }
    // Two triangles for each cell: 4 columns and 3 rows give 18 indices per band, 36 in all.
    skin.ResizeIndices((6 * uiS - 6) * (uiR - 1));
    std::uint32_t uiEmitted = 0;
    for (std::uint32_t r = 0; r + 1 < uiR; ++r)
    {
        // Restarted for each band, so no triangle joins the end of one band to the start of the
        // next.
        skin.ResetStrip();
        for (std::uint32_t s = 0; s < uiS; ++s)
        {
            skin.PushStripVertex((r + 1) * uiS + s, uiEmitted);
            skin.PushStripVertex(r * uiS + s, uiEmitted);
        }
    }
    // The final count is what the strips emitted, not the space reserved.
    skin.SetIndexCount(uiEmitted);
    if (options.m_bQuads)
    {
        skin.ResizeQuadIndices(4 * (uiS - 1) * (uiR - 1));
        std::uint32_t* pQuad = skin.m_pQuadIndices;
        for (std::uint32_t r = 0; r + 1 < uiR; ++r)
        {
            for (std::uint32_t s = 0; s + 1 < uiS; ++s)
            {
                // Index of the cell's corner in the next column of the same row. With 4 columns,
                // the first cell is 5, 4, 0, 1.
                const std::uint32_t o = 1 + r * uiS + s;
                *pQuad++ = o + uiS;
                *pQuad++ = o + uiS - 1;
                *pQuad++ = o - 1;
                *pQuad++ = o;
            }
        }
    }
    else
    {
        skin.ClearQuadIndices(false);
    }
}
