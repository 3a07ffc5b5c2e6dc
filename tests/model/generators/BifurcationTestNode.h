#pragma once

#include "tests/model/PlacementTestNode.h"

#include <utility>
#include <vector>

// A parent that forks where the test says and records how it was asked, as a branch node answers
// the bifurcation query.
class CBifurcationTestNode : public CPlacementTestNode
{
public:
    void FindBifurcationPoints(float fThreshold, float fSecond, float fHalfSpacing, float fLocality,
                               std::vector<std::pair<float, float>>& aPoints, bool bBeforeBends) override
    {
        ++m_nQueries;
        m_fThreshold = fThreshold;
        m_fSecond = fSecond;
        m_fHalfSpacing = fHalfSpacing;
        m_fLocality = fLocality;
        m_bBeforeBends = bBeforeBends;
        aPoints.insert(aPoints.end(), m_aForks.begin(), m_aForks.end());
    }

    // (position along, roll in turns) of each fork, in order along the parent.
    std::vector<std::pair<float, float>> m_aForks;
    int m_nQueries = 0;
    float m_fThreshold = -1.0f;
    float m_fSecond = -1.0f;
    float m_fHalfSpacing = -1.0f;
    float m_fLocality = -1.0f;
    bool m_bBeforeBends = false;
};
