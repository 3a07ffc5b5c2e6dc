/*
 * Cuts the parent's skin along the stitch planes into the level's record, and orients Bake loops
 * and spine frames. For Wrap and Cut, the parent's region is taken into working arrays, clipped,
 * welded and filled into the mesh, with vertex edits applied last. For Bake, the loop has to be
 * ordered before the frames are aligned, because the alignment steers by the loop's first vertex.
 */
#include "nodes/stitch/CStitchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "mesh/StitchCutLoop.h"
#include "mesh/StitchMesh.h"
#include "model/generators/CGenerator.h"

#include <algorithm>

namespace
{
constexpr int knWrapCannotStitch = 79;
constexpr int knWrapLoopProblem = 71;
} // namespace

void CStitchNode::BuildWrapOrCutGeometry(SStitchLodGeometry& record, int nLevel, CNode& parent)
{
    if (!TestState(NS_VALID_POSITION))
        return;
    // An unsuitable parent or a negative height clears NS_VALID_POSITION, so further builds stop
    // at the test above until it is set again; missing meshes just skip this level.
    if (!parent.HasStitchableGeometry())
    {
        SetState(NS_VALID_POSITION, false);
        ReportMessage(knWrapCannotStitch);
        return;
    }
    const SSkinMesh* pSource = nullptr;
    SSkinMesh* pMesh = nullptr;
    if (!parent.GetStitchMeshes(nLevel, pSource, pMesh) || pSource == nullptr || pMesh == nullptr)
        return;
    if (ParamFloat(R_HEIGHT) * m_fScale < 0.0f)
    {
        SetState(NS_VALID_POSITION, false);
        return;
    }
    std::vector<SMeshVertex> aVertices;
    std::vector<std::int32_t> aIndices;
    const std::int32_t nRemoved = TakeParentRegion(*pSource, *pMesh, nLevel, aVertices, aIndices, true);
    const SVector3& n = m_aPlanes[0].m_vecNormal;
    const SVertexAttributes defaults;

    const bool bCut = m_eStyle == STYLE_CUT;
    ClipWorkingMesh(m_aPlanes[0], aVertices, aIndices, bCut, true, nullptr, nullptr);
    float fPosition = 0.0f;
    float fUv = 0.0f;
    // Measured once, on the region after its first clip, and reused so that the later welds follow
    // the same tolerances even as clipping changes the vertices.
    GetWeldTolerances(aVertices, fPosition, fUv);
    WeldStitchVertices(aVertices, aIndices, fPosition, fUv, nullptr);
    if (!bCut)
    {
        ClipWorkingMesh(m_aPlanes[2], aVertices, aIndices, true, false, nullptr, nullptr);
        WeldStitchVertices(aVertices, aIndices, fPosition, fUv, nullptr);
        const std::int32_t nSegments = ParamInt(R_WRAP_SEGMENTS);
        if (nSegments >= 2)
        {
            std::vector<float> afPositions;
            const ZelBezierSpline* pCurve =
                m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_WRAP_SEGMENTS) : nullptr;
            m_aParams[R_WRAP_SEGMENTS].EvaluateCurve(unsigned(nSegments), afPositions, pCurve, m_vecEdits, true);
            // Entry 0 is skipped, so 4 segments give up to 3 cuts, all parallel to the start
            // plane. A position of 0.25 lies a quarter of the way from the parent point to the
            // child point.
            for (std::int32_t j = 1; j < nSegments && std::size_t(j) < afPositions.size(); ++j)
            {
                const SVector3 vecPoint = m_vecParentPoint + (m_vecChildPoint - m_vecParentPoint) * afPositions[std::size_t(j)];
                ClipWorkingMesh(SPlane::FromNormalAndPoint(n, vecPoint), aVertices, aIndices, false, false, nullptr,
                                nullptr);
                WeldStitchVertices(aVertices, aIndices, fPosition, fUv, nullptr);
            }
        }
        WeldStitchVertices(aVertices, aIndices, fPosition, fUv, nullptr);
    }

    for (SMeshVertex& vertex : aVertices)
    {
        vertex.m_afLodData[0] = vertex.m_vecPosition.x;
        vertex.m_afLodData[1] = vertex.m_vecPosition.y;
        vertex.m_afLodData[2] = vertex.m_vecPosition.z;
        vertex.m_sAttributes = defaults;
    }
    record.m_sParentMesh.ResetCounts();
    FillSkinMesh(record.m_sParentMesh, aVertices, aIndices, nullptr);
    m_nParentMaterial = parent.GetStitchMaterial();
    // The marks keep the part below the cut unrefined.
    record.m_sParentMesh.BuildStitchMesh(ParamFloat(R_WRAP_TESSELATE));
    // Level 0 alone reports its count; the other levels would overwrite it with theirs.
    if (nLevel == 0)
        parent.SetStitchedTriangleCount(nRemoved);
    ApplyStitchVertexEdits(record.m_sParentMesh, 0, nLevel);
}

void CStitchNode::OrderBakeLoop(SStitchLodGeometry& record)
{
    // The leading :: is needed to reach the free function, since the member's name hides it. The
    // result is a number of problems, each reported with its own message.
    const int nProblems = ::OrderBakeLoop(record.m_vBakeLoop, record.m_vLoopAngles, ParamBool(R_BAKE_REVERSE),
                                          ParamInt(R_BAKE_ROTATE), m_vecPosition, m_matOrientation.GetRow(2));
    for (int i = 0; i < nProblems; ++i)
        ReportMessage(knWrapLoopProblem);
}

void CStitchNode::AlignFramesToLoop(const SStitchLodGeometry& record)
{
    if (record.m_vBakeLoop.empty() || m_vSpine.empty())
        return;
    const SVector3 t = (record.m_vBakeLoop.front().m_vecPosition - m_vecPosition).Normalized();
    const SVector3 s = (m_vSpine.back().m_vecPosition - m_vSpine.front().m_vecPosition).Normalized();
    // The spine points share one axis, taken from the first to the last of them, while each
    // captured frame passes its own third row.
    for (SSpinePoint& point : m_vSpine)
        RotateFrameTowards(t, point.m_mFrame.GetRow(0), s, point.m_mFrame);
    for (SRegionSpinePoint& record : m_vCapture)
        RotateFrameTowards(t, record.m_matFrame.GetRow(0), record.m_matFrame.GetRow(2), record.m_matFrame);
}
