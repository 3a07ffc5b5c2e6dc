/*
 * Empties the handle list; the objects its handles point to survive.
 */
#include "nodes/SManipulatorHandleList.h"

void SManipulatorHandleList::Clear()
{
    m_aHandles.clear();
}
