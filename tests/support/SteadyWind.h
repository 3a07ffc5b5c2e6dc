#pragma once

#include "model/CTreeModel.h"
#include "scene/wind/SWindAnimationState.h"

// The model's wind held at fStrength and fSeconds on from its time, its rows updated as the
// window's next frame updates them.
inline void BlowSteadyWind(CTreeModel& model, float fStrength, float fSeconds)
{
    SWindAnimationState& state = model.GetWindState();
    if (state.m_pActiveParams == nullptr)
        state.SelectActiveParams();
    state.m_fStrength = state.m_fTargetStrength = state.m_fStrengthStart = state.m_fEffectiveStrength = fStrength;
    state.Advance(state.m_fTime + fSeconds, true);
    model.UpdateWindData(false);
}
