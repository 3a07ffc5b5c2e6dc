/*
 * Reports a handle as targeted unless all three targets keep their defaults.
 */
#include "nodes/SManipulatorHandle.h"

bool SManipulatorHandle::IsTargeted() const
{
    return m_nTarget != -1 || m_nSecondTarget != -1 || m_pDragObject != nullptr;
}
