#include "nodes/CNode.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"

void CNode::GenerateChildren(int nPass, std::vector<std::pair<CGenerator*, CNode*>>* pUnseeded)
{
    if (TestState(NS_REMOVED) || !TestState(NS_CHILDREN_DIRTY))
        return;
    if (m_pGenerator == nullptr || m_pGenerator->GetModel() == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Failed to find generation information.  Compute halted.\n");
        return;
    }
    // The generator knows the links below it and makes, seeds and places the children.
    m_pGenerator->GenerateChildren(this, nPass, pUnseeded);
}
