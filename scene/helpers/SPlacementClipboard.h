#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

// A copied placement of a topology helper, shared by every helper of every open document.
struct SPlacementClipboard
{
    SVector3 m_vecPosition;
    SMatrix3x3 m_matOrientation;
    bool m_bFilled = false;

    // The one clipboard of the process.
    static SPlacementClipboard& Get();
};
