/*
 * Answers the wind queries with fixed values: HasSkin is true, the other yes/no questions are
 * false, and the index and level getters give -1. The setters have empty bodies, so the property
 * list passed in stays as it was.
 */
#include "nodes/CNode.h"

// Node types without wind of their own answer as still geometry.

bool CNode::IsWindWizardLeaf(const PropertyList& /*aGeneratorProperties*/) const
{
    return false;
}

bool CNode::IsLeafNode() const
{
    return false;
}

bool CNode::HasWindLevels() const
{
    return false;
}

bool CNode::UsesWindWeights() const
{
    return false;
}

int CNode::GetWindCurveIndex() const
{
    // Zero would be a usable index, so -1 is what tells a caller there is no curve.
    return -1;
}

int CNode::GetWindWeightPropertyIndex() const
{
    return -1;
}

void CNode::SetWindApply(bool /*bApply*/, PropertyList& /*aGeneratorProperties*/) {}

void CNode::SetRibBranchWind(bool /*bOn*/, PropertyList& /*aGeneratorProperties*/) {}

bool CNode::HasSkin(const PropertyList& /*aGeneratorProperties*/) const
{
    return true;
}

void CNode::ApplyFrondWindSettings(PropertyList& /*aGeneratorProperties*/, bool /*bParentHasSkin*/,
                                   bool /*bWideFlatFronds*/)
{
}

int CNode::GetWindCurvePropertyIndex() const
{
    return -1;
}

int CNode::GetWindSwitchPropertyIndex() const
{
    return -1;
}

int CNode::GetWindLevel() const
{
    return -1;
}

int CNode::GetAttachmentLevel() const
{
    return -1;
}
