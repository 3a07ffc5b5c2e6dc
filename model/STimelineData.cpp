/*
 * Copies and frees timeline records whose two curves are either borrowed or owned. The copy
 * constructor duplicates or shares the curves as the source's flag says, and assignment builds a
 * temporary that way and takes its curves over. Plain values pass through CopyValuesFrom in both
 * cases, so a field added to the record must be added there too, or copies will miss it.
 */
#include "model/STimelineData.h"

#include "framework/CSplineProperty.h"

namespace
{
// A detached copy: it belongs to no container, so it may outlive the curve's owner.
CSplineProperty* CopyCurve(const CSplineProperty* pCurve)
{
    if (pCurve == nullptr)
        return nullptr;
    auto* pCopy = new CSplineProperty(pCurve->GetName(), nullptr);
    *pCopy = *pCurve;
    return pCopy;
}
} // namespace

STimelineData::STimelineData(const STimelineData& other)
{
    CopyValuesFrom(other);
    m_bOwnsCurves = other.m_bOwnsCurves;
    if (m_bOwnsCurves)
    {
        m_pTimelineGrowthCurve = CopyCurve(other.m_pTimelineGrowthCurve);
        m_pTimelineWindCurve = CopyCurve(other.m_pTimelineWindCurve);
    }
    else
    {
        m_pTimelineGrowthCurve = other.m_pTimelineGrowthCurve;
        m_pTimelineWindCurve = other.m_pTimelineWindCurve;
    }
}

STimelineData& STimelineData::operator=(const STimelineData& other)
{
    if (&other == this)
        return *this;
    // Copy first: the source may borrow the very curves this record owns.
    STimelineData copy(other);
    // Must come before the pointers are overwritten: afterwards nothing would refer to the curves
    // this record owned, and they would leak.
    ReleaseCurves();
    CopyValuesFrom(copy);
    m_pTimelineGrowthCurve = copy.m_pTimelineGrowthCurve;
    m_pTimelineWindCurve = copy.m_pTimelineWindCurve;
    m_bOwnsCurves = copy.m_bOwnsCurves;
    // The curves changed hands: the temporary must not delete them.
    copy.m_pTimelineGrowthCurve = nullptr;
    copy.m_pTimelineWindCurve = nullptr;
    copy.m_bOwnsCurves = false;
    return *this;
}

STimelineData::~STimelineData()
{
    ReleaseCurves();
}

void STimelineData::CopyValuesFrom(const STimelineData& other)
{
    // The curves and their flag are left to the callers, because copying an owning record's
    // pointers and flag as they are would make two records delete the same curve.
    m_bGrowth = other.m_bGrowth;
    m_fBranchRateGUI = other.m_fBranchRateGUI;
    m_fLeafRateGUI = other.m_fLeafRateGUI;
    m_fBranchRate = other.m_fBranchRate;
    m_fLeafRate = other.m_fLeafRate;
    m_uiCurrentFrame = other.m_uiCurrentFrame;
    m_uiEndFrame = other.m_uiEndFrame;
    m_fGrowthFrame = other.m_fGrowthFrame;
    m_strPlaybackFPS = other.m_strPlaybackFPS;
    m_fSeason = other.m_fSeason;
    m_bSeasonShowDroppedLeaves = other.m_bSeasonShowDroppedLeaves;
    m_aSeasonLabels = other.m_aSeasonLabels;
    m_bForces = other.m_bForces;
    m_nForceIterations = other.m_nForceIterations;
    m_bWind = other.m_bWind;
}

void STimelineData::ReleaseCurves()
{
    // Borrowed curves are merely forgotten. With the pointers null and the flag cleared, a second
    // call does nothing.
    if (m_bOwnsCurves)
    {
        delete m_pTimelineGrowthCurve;
        delete m_pTimelineWindCurve;
    }
    m_pTimelineGrowthCurve = nullptr;
    m_pTimelineWindCurve = nullptr;
    m_bOwnsCurves = false;
}
