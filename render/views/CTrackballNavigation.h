#pragma once

#include "render/views/CNavigation.h"

// Free rotation about the camera's own axes around the pivot; roll may build up.
class CTrackballNavigation : public CNavigation
{
public:
    explicit CTrackballNavigation(C3dCamera* pCamera);

    CNavigation* Clone(C3dCamera* pCamera) const override;
    int GetType() const override { return kTrackball; }
    void OnWheel(const ZelMouseState& mouse, std::int16_t nDelta) override;
    void OnMove(const ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bChanged) override;
    void FrameBox(const SBox& box, const SVector3& vecRight, const SVector3& vecUp) override;
    // Keeps the rotation and puts the camera back at its offset from the pivot.
    void Apply() override;
};
