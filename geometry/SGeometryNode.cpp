#include "geometry/SGeometryNode.h"

#include "framework/ZelStringUtils.h"

#include <algorithm>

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
    m_aVertexMotion.clear();
    m_aObjectKeys.clear();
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

const SExportVertexMotion& SGeometryNode::VertexMotion(std::size_t i) const
{
    static const SExportVertexMotion kNone;
    return i < m_aVertexMotion.size() ? m_aVertexMotion[i] : kNone;
}

std::uint32_t SGeometryNode::GetGroupMaterialId() const
{
    if (!m_mapFaces.empty())
        return m_mapFaces.begin()->first;
    if (!m_mapLeafReferences.empty())
        return m_mapLeafReferences.begin()->first;
    return 0xFFFFFFFFu;
}

void AppendSummaryLine(std::string& strText, const std::string& strLine, int nDepth)
{
    strText.append(std::size_t(std::max(nDepth, 0)), '\t');
    strText += strLine;
    strText += '\n';
}

void SGeometryNode::WriteSummary(std::string& strText, int& nDepth) const
{
    const int nOwn = nDepth;
    AppendSummaryLine(strText, m_strName, nOwn);
    AppendSummaryLine(strText, "{", nOwn);
    if (!m_aVertices.empty())
    {
        AppendSummaryLine(strText, "Vertices: " + FormatWithCommas(std::int64_t(m_aVertices.size())), nOwn + 1);
        AppendSummaryLine(strText, "Polygons: " + FormatWithCommas(m_nFaceCount), nOwn + 1);
        AppendSummaryLine(strText, "Draw calls: " + FormatWithCommas(std::int64_t(m_mapFaces.size())), nOwn + 1);
    }
    for (const auto& [uMaterial, aFaces] : m_mapFaces)
        AppendSummaryLine(strText,
                          FormatString("MaterialID %d - %s polygons", int(uMaterial),
                                       FormatWithCommas(std::int64_t(aFaces.size())).c_str()),
                          nOwn + 2);
    if (!m_aChildren.empty())
    {
        AppendSummaryLine(strText, std::string(), nOwn + 1);
        for (const SGeometryNode* pChild : m_aChildren)
        {
            nDepth = nOwn + 1;
            pChild->WriteSummary(strText, nDepth);
        }
    }
    nDepth = nOwn;
    AppendSummaryLine(strText, "}\n", nOwn);
}
