#include "nodes/CNode.h"

void CNode::SetHandDrawn(bool /*bOn*/, const SVector3& /*vecStart*/, const SMatrix3x3& /*matBasis*/,
                         float /*fCurveFit*/, bool /*bKeepForces*/)
{
}

void CNode::CreateDefaultHandDrawn(const SVector3& /*vecClicked*/, float /*fCurveFit*/,
                                   const SVector3& /*vecDirection*/)
{
}

void CNode::CreateHandDrawnFromStroke(const std::vector<SVector3>& /*aStroke*/, float /*fCurveFit*/) {}
void CNode::MoveHandDrawnStart(const SVector3& /*vecPoint*/) {}
void CNode::UpdateHandDrawn() {}
void CNode::SetHandDrawnPoints(const std::vector<SVector3>& /*aStroke*/, float /*fCurveFit*/, int /*nStyle*/) {}
void CNode::GetHandDrawnPointsWorld(std::vector<SVector3>& /*aPoints*/) const {}
void CNode::RefitHandDrawn() {}

bool CNode::ClearHandDrawn()
{
    return false;
}
