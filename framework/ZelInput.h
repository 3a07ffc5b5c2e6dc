#pragma once

#include "framework/ZelDisplayObject.h"

#include <memory>

class ZelInputDef;

// The display-object base of generators and links: objects of the generation graph rather than of
// the 3D scene, so they answer kind 2 and stay out of scene bounds.
class ZelInput : public ZelDisplayObject
{
public:
    ZelInput();
    ~ZelInput() override; // defined where ZelInputDef is complete

    const float* GetColor() const override;
    bool CountsForBounds() const override;
    int GetObjectKind() const override;


private:
    std::unique_ptr<ZelInputDef> m_pDef;
};
