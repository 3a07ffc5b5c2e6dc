#pragma once

#include "framework/Zel3dCamera.h"

#include <QString>

struct SBox;

// The fixed camera every tree window embeds for its viewport menu's camera entries. A view looking
// through it keeps redrawing.
class CDemoCamera : public Zel3dCamera
{
public:
    CDemoCamera();
    ~CDemoCamera() override;

    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    void FillViewRecord(SCameraView& view) override;
    bool IsAnimating() override { return true; }

    // Places the camera on its fly-around path at fTime seconds: a slow orbit about the box's centre
    // that rises and sinks, always looking at the centre. An invalid box stands for one of 10 units
    // about the origin.
    void Advance(float fTime, const SBox& box);
};
