/*
 * Builds or empties one coarser level of a branch and thins its spine points by angle. Each level
 * works in its own record, but with morphing it also touches the skins of the level above, so that
 * level has to be built first. The node's position flag is the same after a level build as before
 * it.
 */
#include "nodes/CBranchNode.h"

#include "framework/SMeshVertex.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

void CBranchNode::BuildLodGeometry(int nLevel, float fDetail, bool bDrop, bool bMorph)
{
    if (nLevel <= 0)
        return;
    SBranchLodGeometry* pRecord = GetLevel(nLevel);
    SBranchLodGeometry* pAbove = GetLevel(nLevel - 1);
    if (pRecord == nullptr || pAbove == nullptr)
        return;
    const bool bValidAtEntry = TestState(NS_VALID_POSITION);
    const bool bAboveEmpty = pAbove->HasNoSkin();

    if (bDrop)
    {
        pRecord->m_vSpinePoints.clear();
        pRecord->m_sMainSkin.ResetCounts();
        pRecord->m_sWeldSkin.ResetCounts();
        if (bMorph)
        {
            pRecord->m_uiFlags |= SBranchLodGeometry::kuNoSkin;
            if (!bAboveEmpty)
            {
                pAbove->m_sMainSkin.CopyLodPositionsFromExtras();
                pAbove->m_sWeldSkin.CopyLodPositionsFromExtras();
            }
        }
        SetState(NS_VALID_POSITION, bValidAtEntry);
        return;
    }

    // The level samples the node's spine and drops its nearly straight points.
    if (!BuildGeometry(*pRecord, fDetail) || pRecord->m_vSpinePoints.empty())
    {
        pRecord->m_uiFlags |= SBranchLodGeometry::kuNoSkin;
        pRecord->m_sMainSkin.ResetCounts();
        pRecord->m_sWeldSkin.ResetCounts();
    }
    else
    {
        BuildSkinGeometry(*pRecord, fDetail, nLevel);
        if (bMorph)
        {
            pRecord->m_uiFlags &= std::uint8_t(~SBranchLodGeometry::kuNoSkin);
            if (!bAboveEmpty)
            {
                pAbove->m_sMainSkin.SaveRestPositions();
                pAbove->m_sWeldSkin.SaveRestPositions();
            }
        }
        // Levels below full detail carry no weld skin.
        pRecord->m_sWeldSkin.ResetCounts();
    }
    SetState(NS_VALID_POSITION, bValidAtEntry);
}

void CBranchNode::OptimizeLengthSegments(SBranchLodGeometry& record, float fDetail) const
{
    // The stronger of the two settings wins. If that is a length optimization of 0.4, it gives 6
    // degrees, and where its curve is 0.5 the threshold is 3: a turn of 2 drops the point, a turn
    // of 3 keeps it.
    const float g = std::max(15.0f * GetFloatSetting(R_DYNAMIC_LOD_OPTIMIZATION) *
                                 SkinCurveAt(R_DYNAMIC_LOD_OPTIMIZATION, fDetail),
                             15.0f * GetFloatSetting(R_SEGMENTS_LENGTH_OPTIMIZATION));
    if (!(g > 0.0f))
        return;
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    // The first and last points are kept regardless, so a shorter list has nothing to thin.
    if (aPoints.size() < 3)
        return;
    std::vector<SSpinePoint> aKept;
    aKept.reserve(aPoints.size());
    aKept.push_back(aPoints.front());
    for (std::size_t i = 1; i + 1 < aPoints.size(); ++i)
    {
        // The turn is measured from the last kept point, not the previous one, so slow bends add
        // up: at 2 degrees per point and a threshold of 5, every third point stays.
        const SVector3 a = aKept.back().m_mFrame.GetRow(2);
        const SVector3 b = aPoints[i].m_mFrame.GetRow(2);
        const float fLengths = a.Length() * b.Length();
        float fAngle = 0.0f;
        if (fLengths > 0.0f)
        {
            const float fCos = a.Dot(b) / fLengths;
            // Rounding can push the cosine past 1 or -1, where acos gives NaN.
            fAngle = fCos <= -1.0f ? 180.0f : std::acos(std::min(fCos, 1.0f)) * 180.0f / std::numbers::pi_v<float>;
        }
        const float fThreshold = g * SkinCurveAt(R_SEGMENTS_LENGTH_OPTIMIZATION, aPoints[i].m_fPositionFraction);
        if (!(fAngle < fThreshold))
            aKept.push_back(aPoints[i]);
    }
    aKept.push_back(aPoints.back());
    aPoints.swap(aKept);
}
