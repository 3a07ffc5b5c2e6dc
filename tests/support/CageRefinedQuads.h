#pragma once

#include "nodes/SCageFace.h"

#include <array>
#include <cstddef>
#include <set>
#include <vector>

// Quads that uniform refinement to nLevel makes of a participant's control faces: a face whose
// corners repeat (a tip closing in a point) is a triangle and makes three quads where a quad makes
// four; a face a child's hole took out of the cage makes none.
inline std::size_t SubdivisionRefinedQuads(const std::vector<SCageFace>& aFaces, int nLevel)
{
    std::size_t uiQuads = 0;
    for (const SCageFace& face : aFaces)
    {
        if (face.m_ucFlagA == 0)
            continue;
        std::set<std::array<float, 3>> setCorners;
        for (const SCageFace::SCorner& corner : face.m_aCorners)
            setCorners.insert({corner.m_afPosition[0], corner.m_afPosition[1], corner.m_afPosition[2]});
        std::size_t uiFace = setCorners.size() == 3 ? 3 : 4;
        for (int l = 1; l < nLevel; ++l)
            uiFace *= 4;
        uiQuads += uiFace;
    }
    return uiQuads;
}
