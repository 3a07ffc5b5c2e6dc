#include "nodes/CNode.h"

#include <algorithm>

float CNode::GetStartPercent() const
{
    return std::clamp(m_fAbsoluteStartPercent + GetCommonEditValue(CE_POSITION), 0.0f, 1.0f);
}

CNode* CNode::GetSkinOwner()
{
    return this;
}

bool CNode::IntersectSkinRay(const SVector3& /*vecOrigin*/, const SVector3& /*vecDirection*/, float /*fMinDistance*/,
                             SMeshVertex& /*vertex*/, SMeshVertexExtra& /*extra*/, std::uint32_t /*uiKey*/,
                             float /*fMaxDistance*/, const void* /*pHint*/, std::int32_t& /*nTriangle*/)
{
    return false;
}

bool CNode::IsStartNode() const
{
    return IsTreeRoot();
}

bool CNode::IsStitchNode() const
{
    return false;
}

bool CNode::HasStitchRing() const
{
    return false;
}

bool CNode::ShapesChildStart() const
{
    return false;
}

bool CNode::KeepsChildrenOnFailure() const
{
    return IsTargetOrConversionNode();
}

bool CNode::ConformsChildren(float& /*fInset*/, float& /*fBandLength*/, float& /*fReach*/) const
{
    return false;
}

float CNode::GetConformWeight(float /*fFraction*/) const
{
    return 0.0f;
}

bool CNode::ExtensionsUseBranchMaterial() const
{
    return false;
}
