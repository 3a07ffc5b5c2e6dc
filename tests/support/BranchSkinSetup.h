#pragma once

#include "framework/SMeshVertex.h"
#include "framework/SSpinePoint.h"
#include "mesh/SSkinMesh.h"
#include "nodes/branch/CBranchNode.h"
#include "nodes/SNodeParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// nPoints samples from the origin up to (0, 0, fLength) with identity frames and radii tapering
// from fBase to fTip; a length of 0 puts every sample on the origin.
inline std::vector<SSpinePoint> StraightSpine(int nPoints, float fLength, float fBase, float fTip)
{
    std::vector<SSpinePoint> aPoints(static_cast<std::size_t>(nPoints));
    for (int i = 0; i < nPoints; ++i)
    {
        const float f = nPoints > 1 ? float(i) / float(nPoints - 1) : 0.0f;
        SSpinePoint& point = aPoints[std::size_t(i)];
        point.m_vecPosition = SVector3(0, 0, f * fLength);
        point.m_fLength = f * fLength;
        point.m_fPositionFraction = f;
        point.m_fRadius = fBase + (fTip - fBase) * f;
    }
    return aPoints;
}

inline void SetSetting(CBranchNode& node, int nRecord, float fValue)
{
    node.GetParameters()[nRecord].m_base.SetFloat(fValue);
}

inline void SetIntSetting(CBranchNode& node, int nRecord, int nValue)
{
    node.GetParameters()[nRecord].m_base.SetInt(nValue);
}

// A branch whose rings have nRadial + 1 vertices and whose skin has one ring per spine sample.
inline void PrepareSkinnedBranch(CBranchNode& node, const std::vector<SSpinePoint>& aSpine, int nRadial, float fRadius)
{
    node.GetLevelZero().m_vSpinePoints = aSpine;
    node.GetSpine() = aSpine;
    node.SetRadius(fRadius);
    SetIntSetting(node, CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE, nRadial);
    SetIntSetting(node, CBranchNode::R_SEGMENTS_LENGTH_ABSOLUTE, std::max(int(aSpine.size()) - 1, 0));
    SetSetting(node, CBranchNode::R_SEGMENTS_SCALAR, 1.0f);
}

// How far a point lies from the Z axis, along which the test spines run.
inline float DistanceFromZAxis(const SVector3& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}

inline bool HasNaN(const SSkinMesh& skin)
{
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const auto* pWords = reinterpret_cast<const float*>(&skin.m_pVertices[i]);
        for (int w = 0; w < 23; ++w)
            if (std::isnan(pWords[w]))
                return true;
    }
    return false;
}

