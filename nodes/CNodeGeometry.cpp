/*
 * Answers geometry questions about a node: the bounds of its subtree, the nearest surface point,
 * the neutral vertex attributes and the claim on the model's skin bytes. The search structure for
 * surface points is built on first use and kept in m_rayCast. The byte claim is remembered in the
 * node, so that a new claim can replace the old one.
 */
#include "nodes/CNode.h"

#include "framework/SBox.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <cmath>

void CNode::ExpandBounds(SBox& box) const
{
    SBox boxOwn;
    GetBoundingBox(boxOwn);
    // A node without a valid box adds nothing itself, but its children are still visited.
    if (boxOwn.IsValid())
    {
        box.AddPoint(boxOwn.m_vecMin);
        box.AddPoint(boxOwn.m_vecMax);
    }
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (pChild != nullptr && pChild->IsNode())
            static_cast<const CNode*>(pChild)->ExpandBounds(box);
    }
}

bool CNode::GetClosestSurfacePoint(const SVector3& vecPoint, SVector3& vecClosest, float& fDistance, int& nTriangle)
{
    // Built once from skin 0, LOD 0; later queries reuse it without looking at the part again.
    if (!m_rayCast.IsCreated())
    {
        const SSkinMesh* pPart = GetGeometryPartBuffer(0, 0);
        if (pPart == nullptr)
            return false;
        m_rayCast.Build(pPart, CRayCast::knClosestPoint);
    }
    SVector3 vecFound;
    int nFound = -1;
    if (!m_rayCast.ClosestPoint(vecPoint, vecFound, nFound, 3.4028235e38f))
        return false;
    vecClosest = vecFound;
    nTriangle = nFound >= 0 ? nFound : 0;
    fDistance = (vecPoint - vecFound).Length();
    return true;
}

void CNode::GetDefaultVertexAttributes(SVertexAttributes& attributes) const
{
    // The wind mode decides the neutral block: packed +Z directions where the mode packs them.
    constexpr float kfPackedUp = 50.5099f;
    constexpr float kfPolarZero = 0.0001f;
    attributes.Clear();
    ZelSysApp* pApp = ZelSysApp::Get();
    const int nLayout = pApp != nullptr ? pApp->GetVertexAttributeLayout() : -1;
    // Without an application the layout is -1 and the block stays cleared.
    if (nLayout == 7)
    {
        for (int nTriple = 0; nTriple < 4; ++nTriple)
        {
            attributes.m_afValues[nTriple * 3 + 0] = kfPolarZero;
            attributes.m_afValues[nTriple * 3 + 1] = kfPackedUp;
        }
    }
    else if (nLayout == 6)
    {
        attributes.m_afValues[8] = kfPackedUp;
        attributes.m_afValues[9] = kfPackedUp;
    }
}

bool CNode::ClaimSkinBytes(std::uint64_t uiBytes)
{
    // The model gets the old claim together with the new one. Without a model only the fixed limit
    // applies, and a refused claim leaves the node with 0.
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const bool bClaimed = pModel != nullptr ? pModel->ClaimSkinBytes(m_uiClaimedSkinBytes, uiBytes)
                                            : uiBytes <= CTreeModel::knMaxSkinBytes;
    m_uiClaimedSkinBytes = bClaimed ? uiBytes : 0;
    return bClaimed;
}
