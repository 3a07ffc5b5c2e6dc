#include "nodes/frond/CFrondNode.h"

#include "model/CTreeModel.h"
#include "nodes/LeafClusterRegistration.h"
#include "nodes/SLeafClusterMember.h"

void CFrondNode::AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore)
{
    if (!IsShownForLeafClusters(*this))
        return;
    SSingleLeafCollision settings;
    settings.m_nStyle = ParamEnum(R_COLLISION_STYLE);
    settings.m_nShadeStyle = ParamEnum(R_SHADE_PRUNING_STYLE);
    if (settings.m_nShadeStyle != 0)
        settings.m_fShadeThreshold = ParamFloat(R_SHADE_PRUNING_THRESHOLD);
    settings.m_fWeight = ParamFloat(R_COLLISION_WEIGHT);
    const CTreeModel* pModel = FrondModel();
    if (!TakesPartInLeafClusters(settings, pModel != nullptr && pModel->IsShadePruning()) || m_lod0.IsEmpty())
        return;
    SLeafClusterMember member;
    if (!MakeSingleLeafMember(*this, m_lod0.m_main, settings, bRestore, member))
        return;
    // Frond polygons the pass removes count in the model's second total (fronds and fins).
    member.m_uSecondTotal = 1;
    member.m_fSphereScale = 0.1f;
    FitLeafClusterBox(member);
    member.m_fEdgeThreshold = ParamFloat(R_COLLISION_PIVOT_THRESHOLD) * LargestBoxEdge(member);
    // Fronds of one limb's branches meet: the cluster sits on the frond's great-grandparent.
    const CNode* pParent = GetParentNode();
    clusters[LeafClusterKey(pParent != nullptr ? pParent->GetParentNode() : nullptr)].AddMember(
        member, settings.m_nStyle, 0);
}

void CFrondNode::RemoveCollisionMember(int /*nCount*/, int /*nIndex*/, bool /*bFlag*/)
{
    MarkCollided();
    ClearMeshVertexAttributes();
}
