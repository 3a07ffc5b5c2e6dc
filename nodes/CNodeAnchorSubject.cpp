/*
 * Answers what an anchor needs to know about a node from the node's own start position, frames and
 * selection. A change made through the anchor comes back as an invalidation of the node.
 */
#include "nodes/CNode.h"

#include "framework/SMatrix4x4.h"
#include "model/generators/CGenerator.h"

SVector3 CNode::GetAnchorPosition() const
{
    return GetStartPosition();
}

SMatrix3x3 CNode::GetAnchorPlacementFrame() const
{
    // The attachment's frame, before the anchor offsets and turn were applied.
    return m_matParentFrame;
}

SMatrix3x3 CNode::GetAnchorOrientation() const
{
    return GetStartFrame();
}

ZelPropertyContainer* CNode::GetAnchorProperties()
{
    return this;
}

void CNode::InvalidateForAnchor()
{
    // A stitch dirties its parent as well, while other nodes dirty only themselves.
    Invalidate();
    if (IsStitch())
    {
        if (CNode* pParent = GetParentNode())
            pParent->Invalidate();
    }
}

bool CNode::IsAnchorStitch() const
{
    return IsStitch();
}

bool CNode::TurnsAnchorQuarter() const
{
    return IsRootLike();
}

void CNode::GetAnchorParentMatrix(SMatrix4x4& matOut) const
{
    // Identity comes first because a root skips the call below and the base GetParentPlacement
    // leaves the matrix untouched.
    matOut.SetIdentity();
    if (const CNode* pParent = GetParentNode())
        pParent->GetParentPlacement(matOut);
}

void CNode::ApplyAnchorToNode(const SVector3& /*vecPoint*/, const SVector3& /*vecViewDirection*/)
{
}

void CNode::GetParentPlacement(SMatrix4x4& /*matInOut*/) const
{
}

bool CNode::IsAnchorSubjectSelected() const
{
    return IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
}
