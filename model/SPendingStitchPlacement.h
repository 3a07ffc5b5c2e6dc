#pragma once

#include "framework/SGUID.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

// Where an in-place conversion wants the stitch it created: the stitch of that generator takes the
// placement over once. Kept per model and tied to one generator, so no other stitch can take it.
struct SPendingStitchPlacement
{
    SVector3 m_vecPosition;
    SMatrix3x3 m_matOrientation;
    SGUID m_guidGenerator;
    bool m_bSet = false;

    // The placement for a stitch of the given generator, cleared once taken.
    bool Take(const SGUID& guidGenerator, SVector3& vecPosition, SMatrix3x3& matOrientation)
    {
        if (!m_bSet || guidGenerator.IsNull() || !(guidGenerator == m_guidGenerator))
            return false;
        vecPosition = m_vecPosition;
        matOrientation = m_matOrientation;
        *this = SPendingStitchPlacement();
        return true;
    }
};
