#pragma once

#include "framework/SBox.h"
#include "scene/wind/CFan.h"
#include "scene/wind/IWindHost.h"
#include "scene/wind/SWindAnimationState.h"
#include "tests/scene/wind/WindTestGenerators.h"

// A model stand-in for the wind object: its state, a tree box and counts of what the fan asked for.
class CWindTestHost : public IWindHost
{
public:
    SWindAnimationState& GetWindState() override { return m_state; }
    void GetTreeBounds(SBox& boxOut) const override { boxOut = m_box; }
    bool IsWindEnabled() const override { return m_bActive; }
    float GetWindStrength(bool& bAnimated) const override
    {
        bAnimated = false;
        return m_state.m_fStrength;
    }
    double GetWindTime() const override { return 0.0; }
    void MarkWindParametersDirty() override { ++m_nParameterRequests; }
    void OnWindFeaturesChanged() override { ++m_nFeatureChanges; }
    void OnWindModeChanged() override { ++m_nModeChanges; }
    IWindGenerators* GetWindGenerators() override { return &m_generators; }
    void RecomputeForWind() override { ++m_nRecomputes; }
    void RefreshWind() override { ++m_nWindRefreshes; }
    void ApplyWindPreset(int nStyle, std::array<float, 4>& afLengths) override
    {
        m_nPresetStyle = nStyle;
        afLengths = m_afLevelLengths;
    }
    void GetWindLevelLengths(std::array<float, 4>& afLengths) override { afLengths = m_afLevelLengths; }
    float GetLargestLeafSize() override { return m_fLeafSize; }

    SWindAnimationState m_state;
    SBox m_box{SVector3{-2.0f, -2.0f, 0.0f}, SVector3{2.0f, 2.0f, 10.0f}};
    bool m_bActive = false;
    int m_nParameterRequests = 0;
    int m_nFeatureChanges = 0;
    int m_nModeChanges = 0;
    CWindTestGenerators m_generators;
    int m_nRecomputes = 0;
    int m_nWindRefreshes = 0;
    int m_nPresetStyle = -1;
    std::array<float, 4> m_afLevelLengths{};
    float m_fLeafSize = 0.0f;
};

// A wind object on a test host, with the host's state set to the wind object's kind and filled.
struct SWindTestScene
{
    SWindTestScene() { fan.ApplyToWindState(host.m_state); }

    CWindTestHost host;
    CFan fan{nullptr, &host};
};
