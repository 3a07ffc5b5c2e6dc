#pragma once

#include "gui/kit/CWidgetKitHost.h"

class CNodeManipulator;

// The node manipulator of the active tree window, looked up anew for every panel action: the
// freehand panels keep no pointer that a closed window could leave dangling.
inline CNodeManipulator* FindFreehandManipulator()
{
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    return pHost != nullptr ? pHost->GetActiveNodeManipulator() : nullptr;
}

// A slider position for a value in 0..1, rounded to the nearest step.
inline int FreehandSliderPosition(int nMaximum, float fValue)
{
    return int(float(nMaximum) * fValue + 0.5f);
}
