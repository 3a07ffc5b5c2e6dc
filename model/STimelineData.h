#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class CSplineProperty;

// A named marker on the season scale.
struct SSeasonLabel
{
    QString Name;
    float Position = 0.0f;
};

// The model's timeline: growth, frames, season and playback switches. Its users edit a copy and hand
// it back whole to the model.
//
// Curves: a record either borrows the two curves it points to or owns them (m_bOwnsCurves). A copy
// of a borrowing record borrows the same curves; a copy of an owning record gets curves of its own,
// so that no two records ever delete the same curve.
struct STimelineData
{
    STimelineData() = default;
    STimelineData(const STimelineData& other);
    STimelineData& operator=(const STimelineData& other);
    ~STimelineData();

    // Every field but the two curve pointers and the ownership flag, which stay as they are.
    void CopyValuesFrom(const STimelineData& other);

    bool m_bGrowth = false;
    float m_fBranchRateGUI = 1.0f;
    float m_fLeafRateGUI = 1.0f;
    float m_fBranchRate = 0.1f;
    float m_fLeafRate = 0.01f;
    std::uint32_t m_uiCurrentFrame = 0;
    std::uint32_t m_uiEndFrame = 300;
    // End frame times the growth curve at the current frame; written by the compute, never saved.
    float m_fGrowthFrame = 0.0f;
    // Empty means the first entry of the dock's list.
    QString m_strPlaybackFPS;
    float m_fSeason = 0.0f;
    bool m_bSeasonShowDroppedLeaves = false;
    QList<SSeasonLabel> m_aSeasonLabels{
        {QStringLiteral("Spring"), 0.0f},
        {QStringLiteral("Summer"), 0.333f},
        {QStringLiteral("Autumn"), 0.666f},
        {QStringLiteral("Winter"), 1.0f},
    };
    bool m_bForces = false;
    std::int32_t m_nForceIterations = 1;
    CSplineProperty* m_pTimelineGrowthCurve = nullptr;
    bool m_bWind = false;
    CSplineProperty* m_pTimelineWindCurve = nullptr;
    // The model's own record never owns its curves.
    bool m_bOwnsCurves = false;

private:
    void ReleaseCurves();
};
