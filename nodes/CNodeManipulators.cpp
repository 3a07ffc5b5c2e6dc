#include "nodes/CNode.h"

#include "nodes/SManipulatorHandleList.h"

void CNode::CreateManipulators(SManipulatorHandleList& handles)
{
    // Node types append their handles after the ones already listed, starting at this index.
    m_nManipulatorHandles = handles.GetCount();
}

int CNode::GetManipulatorKind() const
{
    return 3;
}
