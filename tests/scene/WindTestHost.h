#pragma once

#include "framework/SBox.h"
#include "scene/CFan.h"
#include "scene/IWindHost.h"
#include "scene/SWindAnimationState.h"

// A model stand-in for the wind object: its state, a tree box and counts of what the fan asked for.
class CWindTestHost : public IWindHost
{
public:
    SWindAnimationState& GetWindState() override { return m_state; }
    void GetTreeBounds(SBox& boxOut) const override { boxOut = m_box; }
    bool IsWindActive() const override { return m_bActive; }
    float GetCurrentWindStrength(bool& bAnimated) const override
    {
        bAnimated = false;
        return m_state.m_fStrength;
    }
    void MarkWindParametersDirty() override { ++m_nParameterRequests; }
    void OnWindFeaturesChanged() override { ++m_nFeatureChanges; }
    void OnWindModeChanged() override { ++m_nModeChanges; }

    SWindAnimationState m_state;
    SBox m_box{SVector3{-2.0f, -2.0f, 0.0f}, SVector3{2.0f, 2.0f, 10.0f}};
    bool m_bActive = false;
    int m_nParameterRequests = 0;
    int m_nFeatureChanges = 0;
    int m_nModeChanges = 0;
};

// A wind object on a test host, with the host's state set to the wind object's kind and filled.
struct SWindTestScene
{
    SWindTestScene() { fan.ApplyToWindState(host.m_state); }

    CWindTestHost host;
    CFan fan{nullptr, &host};
};
