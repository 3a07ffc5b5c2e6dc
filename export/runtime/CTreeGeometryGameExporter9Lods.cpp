/*
 * Turns the node tree of each level into the vertex, index and draw-call lists of a GameEngine9
 * file. AddLod opens a level in m_cTreeWriter, and AppendGeometryNode walks the tree depth first,
 * a node's own vertices before its children's. ConvertVertex takes the words common with
 * GameEngine8 from FillSharedVertexWords and adds this format's wind values, whose branch
 * positions shrink to cell numbers of a grid over m_boxExport. That box, m_pGeometry and
 * m_mapMaterialIndex must be filled before the first level is added. Afterwards m_bCancelled tells
 * whether a walk was cut short.
 */
#include "export/runtime/CTreeGeometryGameExporter9.h"

#include "export/ArborvaneDataBuffer/GameEngine8/VertexWords.h"
#include "export/runtime/RuntimeExportSteps.h"
#include "framework/SMatrix3x3.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SExportVertex.h"
#include "geometry/SGeometryNode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace GE9 = ArborvaneDataBuffer::GameEngine9;
namespace GE8 = ArborvaneDataBuffer::GameEngine8;

// Carries the cell counts 6, 6, 7 into export axes, drops their signs and scales them so that the
// largest is 7. Unchanged axes give 6, 6, 7, a uniform scale of 2 gives 12, 12, 14 and so the same
// again, and swapping y and z gives 6, 7, 6. An invalid box gets zero extents, which
// QuantizePosition treats as flat axes.
CTreeGeometryGameExporter9::SWindGrid CTreeGeometryGameExporter9::MakeWindGrid(const SBox& boxExport,
                                                                               const SMatrix3x3& matAxes)
{
    SWindGrid grid;
    const SVector3 vecCells = matAxes.Transform(SVector3(6.0f, 6.0f, 7.0f));
    const std::array<float, 3> afCells = {std::fabs(vecCells.x), std::fabs(vecCells.y), std::fabs(vecCells.z)};
    const float fLargest = std::max({afCells[0], afCells[1], afCells[2]});
    for (std::size_t k = 0; k < 3; ++k)
    {
        grid.m_afCells[k] = fLargest > 0.0f ? afCells[k] * 7.0f / fLargest : (k == 2 ? 7.0f : 6.0f);
        grid.m_afMin[k] = boxExport.m_vecMin[int(k)];
        grid.m_afExtent[k] = boxExport.IsValid() ? boxExport.m_vecMax[int(k)] - boxExport.m_vecMin[int(k)] : 0.0f;
    }
    return grid;
}

// Rounds the point to a cell on each axis and folds the three cells into one number, first axis
// fastest, divided by 256. With 6, 6, 7 cells the middle of the box gives cells 3, 3, 3, so 3 + 18
// + 108 = 129 and a result of 0.50390625. The far corner gives 251 / 256, so points inside the box
// stay below 1.
float CTreeGeometryGameExporter9::QuantizePosition(const SVector3& p, const SWindGrid& grid)
{
    float afCell[3];
    for (std::size_t k = 0; k < 3; ++k)
    {
        // A flat axis would divide by zero: every point lies in its middle.
        const float fFraction =
            grid.m_afExtent[k] > 0.0f ? (p[int(k)] - grid.m_afMin[k]) / grid.m_afExtent[k] : 0.5f;
        afCell[k] = std::floor(fFraction * (grid.m_afCells[k] - 1.0f) + 0.5f);
    }
    const float fNumber =
        std::floor(afCell[0] + afCell[1] * grid.m_afCells[0] + afCell[2] * grid.m_afCells[0] * grid.m_afCells[1]);
    return fNumber * 0.00390625f;
}

void CTreeGeometryGameExporter9::ConvertVertex(const SExportVertex& v, const SExportVertexMotion& motion,
                                               const SMatrix3x3& m, const SWindGrid& grid, GE9::SVertex& out)
{
    // The memcpy below lays 25 floats over the front of the record, so a member inserted among
    // them has to stop the build.
    static_assert(offsetof(GE9::SVertex, m_fAmbientOcclusion) == 25 * 4, "the shared words come first");
    float afWords[25];
    ArborvaneDataBuffer::GameEngine8::FillSharedVertexWords(v, motion, m, afWords);
    // Two branches lie one after the other: position in 0 to 2 and 7 to 9, direction in 3 to 5 and
    // 10 to 12, weight in 6 and 13. Positions go through m because the grid is in export axes.
    const float* w = motion.m_afWind;
    std::memcpy(static_cast<void*>(&out), afWords, sizeof(afWords));
    out.m_fAmbientOcclusion = v.m_fAmbientOcclusion;
    out.m_fAlpha = v.m_vecColor[3];
    out.m_fWindBranch1Position = QuantizePosition(m.Transform(SVector3(w[0], w[1], w[2])), grid);
    out.m_fWindBranch1Direction = GE8::PackDirection(GE8::ExportDirection(SVector3(w[3], w[4], w[5]), m));
    out.m_fWindBranch1Weight = w[6];
    out.m_fWindBranch2Position = QuantizePosition(m.Transform(SVector3(w[7], w[8], w[9])), grid);
    out.m_fWindBranch2Direction = GE8::PackDirection(GE8::ExportDirection(SVector3(w[10], w[11], w[12]), m));
    out.m_fWindBranch2Weight = w[13];
    out.m_fWindRipple = w[14];
    out.m_bCameraFacing = v.m_eGeometryType == 5 ? 1 : 0;
    out.m_nBoneId = v.m_nBoneId;
}

void CTreeGeometryGameExporter9::AddLod(const SGeometryNode& lodRoot)
{
    AppendGeometryNode(lodRoot, m_cTreeWriter.m_aLods.emplace_back());
}

void CTreeGeometryGameExporter9::AppendGeometryNode(const SGeometryNode& node, GE9::CLodWriter& lod)
{
    if (!node.m_aVertices.empty())
    {
        const SWindGrid grid = MakeWindGrid(m_boxExport, m_pGeometry->m_matTransform);
        // The list grows once, so the threads never reallocate it; each writes only its own records.
        const std::size_t uBase = lod.m_aVertices.size();
        const int nVertices = int(node.m_aVertices.size());
        lod.m_aVertices.resize(uBase + std::size_t(nVertices));
        const SMatrix3x3 m = m_pGeometry->m_matTransform;
#pragma omp parallel for schedule(static) if (nVertices >= 1024)
        for (int i = 0; i < nVertices; ++i)
            ConvertVertex(node.m_aVertices[std::size_t(i)], node.VertexMotion(std::size_t(i)), m, grid,
                          lod.m_aVertices[uBase + std::size_t(i)]);
        // A single vertex of type 5 marks all draw calls of the node as camera facing.
        const bool bCameraFacing = std::any_of(node.m_aVertices.begin(), node.m_aVertices.end(),
                                               [](const SExportVertex& v) { return v.m_eGeometryType == 5; });
        RuntimeExportSteps::AppendMaterialRuns(
            node, std::uint32_t(uBase), lod.m_aIndices,
            [&](std::uint32_t uMaterial, std::uint32_t uFirst, std::uint32_t uCount)
            {
                GE9::SDrawCall& call = lod.m_aDrawCalls.emplace_back();
                call.m_nMaterialIndex =
                    RuntimeExportSteps::MaterialIndex(m_mapMaterialIndex, uMaterial, m_bWarnedMaterial, m_strPath);
                call.m_bCameraFacing = bCameraFacing ? 1 : 0;
                call.m_nFirstIndex = uFirst;
                call.m_nIndexCount = uCount;
            });
    }
    for (const SGeometryNode* pChild : node.m_aChildren)
    {
        // Once set, the flag unwinds the whole recursion without polling again. The level keeps
        // what was appended so far, so it is incomplete.
        m_bCancelled = m_bCancelled || RuntimeExportSteps::IsCancelled();
        if (m_bCancelled)
            return;
        AppendGeometryNode(*pChild, lod);
    }
}
