#pragma once

#include "framework/Zel3dCamera.h"

#include <QString>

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
};
