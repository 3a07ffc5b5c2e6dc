#include "nodes/frond/CFrondNode.h"

#include "framework/DirectionPacking.h"
#include "framework/SVertexAttributes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int knMessageNoRibWindLevels = 63;
constexpr float kfFrondPi = 3.14159265358979f;
} // namespace

void CFrondNode::WriteRibWind(std::vector<SSpinePoint>& aRib, float fStep)
{
    const int nMode = SVertexAttributes::CurrentMode();
    const int n = int(aRib.size());
    if ((nMode != 6 && nMode != 7) || n == 0)
        return;
    const bool bGames = nMode == 6;
    if (!ParamBool(bGames ? R_WIND_GAMES_RIBS_APPLY_BRANCH_WIND : R_WIND_VFX_RIBS_APPLY_BRANCH_WIND))
        return;
    if (!bGames && n < 2)
        return;
    // The ribs take the wind level after the last one the parent branch uses.
    int nParentLevels = 0;
    if (const CNode* pParent = GetParentNode())
    {
        SVertexAttributes parentAttributes;
        pParent->GetVertexAttributesAt(parentAttributes, 0.5f, -1, 0, nParentLevels, false);
    }
    const int nLevel = nParentLevels + 1;
    if (nLevel > (bGames ? 2 : 4))
    {
        ReportMessage(knMessageNoRibWindLevels);
        return;
    }
    const int nWeight = bGames ? R_WIND_GAMES_RIBS_WEIGHT : R_WIND_VFX_RIBS_WEIGHT;
    const float fWeight = ParamFloat(nWeight);
    const SVector3 vecStart = aRib.front().m_vecPosition;
    SVector3 vecDirection = aRib.back().m_vecPosition - vecStart;
    vecDirection.Normalize();
    const float fKey = PackDirection(vecDirection);

    if (bGames)
    {
        const int nBase = nLevel == 1 ? 0 : 4;
        const int nKey = nLevel == 1 ? 8 : 9;
        for (SSpinePoint& point : aRib)
        {
            const float w = point.m_fPositionFraction;
            float* a = point.m_sAttributes.m_afValues;
            a[nBase] = vecStart.x;
            a[nBase + 1] = vecStart.y;
            a[nBase + 2] = vecStart.z;
            a[nBase + 3] = fWeight * w * ParamCurve(w, nWeight);
            a[nKey] = fKey;
        }
        return;
    }

    // The anchor as one float: azimuth in hundredths, distance in tenths, elevation behind them.
    const float x = vecStart.x;
    const float y = vecStart.y;
    const float z = vecStart.z;
    const float fAzimuth = std::clamp((std::atan2(y, x) + kfFrondPi) / (2.0f * kfFrondPi), 0.01f, 0.99f);
    const float fElevation =
        std::clamp((std::atan2(z, std::sqrt(x * x + y * y)) + kfFrondPi) / (2.0f * kfFrondPi), 0.01f, 0.99f);
    const float fAnchorKey =
        std::floor(fAzimuth * 100.0f) / 100.0f + std::floor(vecStart.Length() * 10.0f) + fElevation * 100.0f / 10000.0f;
    const float fLength = 0.5f * float(n) * fStep;
    const int nBase = 3 * (nLevel - 1);
    for (SSpinePoint& point : aRib)
    {
        float* a = point.m_sAttributes.m_afValues;
        a[nBase] = fAnchorKey;
        a[nBase + 1] = fKey;
        a[nBase + 2] = ParamCurve(point.m_fPositionFraction, nWeight) * fWeight * fLength;
    }
}
