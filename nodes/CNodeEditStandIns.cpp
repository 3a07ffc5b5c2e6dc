#include "nodes/CNode.h"

#include "framework/CSplineProperty.h"
#include "scene/CForceObject.h"

// Edit operations of the node whose real definitions belong with the node's edit properties, which
// are not built yet. Until they are, these neutral versions let nodes be prepared for editing and
// follow their generator's force list. They are weak: a definition elsewhere replaces one without
// any change here.
#define AV_STAND_IN [[gnu::weak]]

// Without the edit properties a node shows no common edit block; its edits stay as they are.
AV_STAND_IN void CNode::CreateCommonEditProperties(const std::vector<SPropertyTemplate>& /*aTemplates*/) {}

AV_STAND_IN void CNode::SyncCommonEditProperties(const std::vector<SPropertyTemplate>& /*aTemplates*/) {}

AV_STAND_IN void CNode::RefreshAssetChoices(bool /*bRecurse*/) {}

// Force parameters must stay aligned with the generator's entries by index, or a node would weigh
// one force by another's setting.
AV_STAND_IN void CNode::RebindCurveParameters(const std::vector<CForceObject*>& apForces)
{
    size_t j = 0;
    while (j < m_vecForceParameters.size())
    {
        CForceObject* pOwn = m_vecForceParameters[j].m_pForce;
        CForceObject* pListed = j < apForces.size() ? apForces[j] : nullptr;
        if (pOwn != nullptr && pListed != nullptr && pOwn->GetGUID() == pListed->GetGUID())
        {
            ++j;
            continue;
        }
        if (CSplineProperty* pProperty = m_vecForceParameters[j].m_pNodeProperty)
            DeleteProperty(pProperty);
        m_vecForceParameters.erase(m_vecForceParameters.begin() + std::ptrdiff_t(j));
    }
}
