#pragma once

#include "render/views/CNavigation.h"

// Turntable orbit about the pivot: horizontal drags turn about world Z, so no roll builds up.
class CStandardNavigation : public CNavigation
{
public:
    explicit CStandardNavigation(C3dCamera* pCamera);

    CNavigation* Clone(C3dCamera* pCamera) const override;
    int GetType() const override { return kStandard; }
    void OnWheel(const ZelMouseState& mouse, std::int16_t nDelta) override;
    void OnMove(const ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bChanged) override;
    void FrameBox(const SBox& box, const SVector3& vecRight, const SVector3& vecUp) override;
    // Turns the camera to face the pivot with world +Z up.
    void Apply() override;
};
