#include "geometry/SGeometryNode.h"

void SGeometryNode::Clear()
{
    for (SGeometryNode* pChild : m_aChildren)
    {
        pChild->Clear();
        delete pChild;
    }
    m_aChildren.clear();
    m_aBatches.clear();
    m_aVertices.clear();
    m_aPositionIndices.clear();
    m_aSpinePoints.clear();
    m_mapFaces.clear();
    m_mapLeafReferences.clear();
    m_vecPivot = SVector3();
    m_vecPivotRelative = SVector3();
    m_nQuadCount = m_nTriangleCount = m_nFaceCount = m_nLeafReferenceCount = 0;
    m_pSourceNode = nullptr;
    m_boxBounds.Reset();
    m_boxBoundsAll.Reset();
}

SGeometryNode* SGeometryNode::AddChild(const std::string& strName)
{
    SGeometryNode* pChild = new SGeometryNode;
    pChild->m_strName = strName;
    m_aChildren.push_back(pChild);
    return pChild;
}

std::uint32_t SGeometryNode::GetGroupMaterialId() const
{
    if (!m_mapFaces.empty())
        return m_mapFaces.begin()->first;
    if (!m_mapLeafReferences.empty())
        return m_mapLeafReferences.begin()->first;
    return 0xFFFFFFFFu;
}
