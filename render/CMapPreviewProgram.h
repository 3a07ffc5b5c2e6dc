#pragma once

#include "assets/CAssets.h"

#include <memory>

class CMapPreviewProgramDef;

// The program that shows one map of a material with the library's adjustments (its colour matrix),
// a tint and the range it is clamped to. Built on first use in the widget's context, which must
// be current for Use and Release. The program for runs without a display shows no map and links
// CMapPreviewProgramWithoutGui.cpp in place of this class's .cpp.
class CMapPreviewProgram
{
public:
    CMapPreviewProgram();
    ~CMapPreviewProgram();

    // Binds the program for the slot's map (its alpha channel when bAlpha); false, with nothing
    // bound, when the program cannot be built.
    bool Use(const CAssets::STextureSlot& slot, bool bAlpha, bool bNormal, const float afTint[3]);
    // After Use: the adjusted colour moves towards the variation colour by fAmount in hue,
    // saturation and value, as exports bake a material's variation; 0 leaves it.
    void SetVariation(const float afColor[3], float fAmount);
    // After Use: a colour map turned linear after its adjustments is encoded back to sRGB as
    // baked files store it; left off, it shows its linear values.
    void SetEncodedAsStored(bool bEncode);
    void Release();

private:
    std::unique_ptr<CMapPreviewProgramDef> m_pDef;
};
