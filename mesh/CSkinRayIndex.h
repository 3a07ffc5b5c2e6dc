#pragma once

#include "framework/SVector3.h"

#include <cstdint>
#include <vector>

struct SSkinMesh;

// Many rays against one skin that does not change meanwhile: the nearest front-face hit that
// SSkinMesh::IntersectRay finds by trying every triangle, found among the few triangles whose
// boxes the ray passes. The index copies the corners it needs and keeps no pointer into the skin,
// so it answers for the skin as it was when built.
class CSkinRayIndex
{
public:
    explicit CSkinRayIndex(const SSkinMesh& skin);

    // As skin.IntersectRay(vOrigin, vDirection, ..., FLT_MAX, 0, false, false, 1.0f): the same
    // triangle (the nearest, the first in the index list among equally near ones) by the position
    // of its first index, with its t, u and v.
    bool FindNearest(const SVector3& vOrigin, const SVector3& vDirection, std::uint32_t& uiFirstIndex, float& fT,
                     float& fU, float& fV) const;

    std::size_t GetTriangleCount() const { return m_aTriangles.size(); }

private:
    struct STriangle
    {
        SVector3 m_aCorners[3];
        std::uint32_t m_uiFirstIndex = 0;
    };
    struct SBranch
    {
        SVector3 m_vMin;
        SVector3 m_vMax;
        // A leaf holds m_uCount triangles from m_uFirst; an inner branch (m_uCount 0) has its
        // first child next to it and its second at m_uFirst.
        std::uint32_t m_uFirst = 0;
        std::uint32_t m_uCount = 0;
    };

    // A triangle by the centre of its box along the axis being halved.
    struct SKeyedTriangle
    {
        float m_fCentre = 0.0f;
        std::uint32_t m_uTriangle = 0;
    };

    // Makes the branch over the triangles aOrder[uFirst, uEnd), whose boxes aMin and aMax hold,
    // and those below it; reorders that range and returns the branch's place. aKeyed is scratch
    // as long as aOrder.
    std::uint32_t Split(const std::vector<SVector3>& aMin, const std::vector<SVector3>& aMax,
                        std::vector<std::uint32_t>& aOrder, std::vector<SKeyedTriangle>& aKeyed, std::uint32_t uFirst,
                        std::uint32_t uEnd);

    std::vector<STriangle> m_aTriangles;
    std::vector<SBranch> m_aBranches;
};
