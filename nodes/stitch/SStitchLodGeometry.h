#pragma once

#include "framework/SMeshVertex.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"

#include <cstdint>
#include <vector>

// What a stitch builds at one level of detail: the parent's and the child's fringes as cut there,
// its own band or wrap, the cut points and loops, and the loop angles of the Bake style.
struct SStitchLodGeometry
{
    SSkinMesh m_sParentMesh;
    SSkinMesh m_sBlendMesh;
    SSkinMesh m_sChildMesh;
    std::vector<SVector3> m_vParentCutPoints;
    // The Bake style keeps its parent cut points here.
    std::vector<SVector3> m_vChildCutPoints;
    std::vector<SMeshVertex> m_vParentLoop;
    std::vector<SMeshVertex> m_vChildLoop;
    std::vector<SMeshVertex> m_vBakeLoop;
    // Cumulative angles in radians, one more than the loop has vertices, the last 2 pi.
    std::vector<float> m_vLoopAngles;
    // Bit 0: the stitch was dropped at this level; the other bits are kept as they are.
    std::uint8_t m_uFlags = 0;

    bool IsRemoved() const { return (m_uFlags & 1u) != 0; }
    void SetRemoved(bool bRemoved) { m_uFlags = std::uint8_t(bRemoved ? (m_uFlags | 1u) : (m_uFlags & ~1u)); }
    // Empties the record for reuse; mesh storage is kept for the next compute.
    void Reset()
    {
        m_sParentMesh.ResetCounts();
        m_sBlendMesh.ResetCounts();
        m_sChildMesh.ResetCounts();
        m_vParentCutPoints.clear();
        m_vChildCutPoints.clear();
        m_vParentLoop.clear();
        m_vChildLoop.clear();
        m_vBakeLoop.clear();
        m_vLoopAngles.clear();
    }
};
