/*
 * Supplies plain growth answers: a default state, time 0 at any length, and a frame taken from
 * GetAttachmentFrame with the node's own seed and generator.
 */
#include "nodes/CNode.h"

#include "nodes/SGrowthState.h"

SGrowthState CNode::GetGrowthState() const
{
    return SGrowthState();
}

float CNode::GetGrowthTimeAt(float /*fLength*/) const
{
    return 0.0f;
}

bool CNode::GetGrowthFrameAt(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                             SMatrix3x3& matFrame, SVector3& vecExtra)
{
    SMatrix3x3 matParentFrame;
    float fAttachValue = 0.0f;
    float fAttachRadius = 0.0f;
    // Set before the query, so it is reset even when that fails.
    vecExtra = SVector3();
    return GetAttachmentFrame(fPosition, fAngle, nAnchorIndex, vecPosition, matFrame, matParentFrame, fAttachValue,
                              fAttachRadius, nullptr, m_uiSeedId, m_pGenerator, false);
}
