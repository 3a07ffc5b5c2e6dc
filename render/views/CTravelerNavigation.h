#pragma once

#include "render/views/CNavigation.h"

// Walk and look around: the camera moves itself and carries the pivot in front of it.
class CTravelerNavigation : public CNavigation
{
public:
    explicit CTravelerNavigation(C3dCamera* pCamera);

    CNavigation* Clone(C3dCamera* pCamera) const override;
    int GetType() const override { return kTraveler; }
    // Pitches the view.
    void OnWheel(const ZelMouseState& mouse, std::int16_t nDelta) override;
    void OnMove(const ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bChanged) override;
    void FrameBox(const SBox& box, const SVector3& vecRight, const SVector3& vecUp) override;
    // Levels the camera (no roll) and resets the walking scales.
    void Apply() override;

private:
    // The pivot follows at its old distance in front of the camera.
    void UpdatePivot();
};
