#include "export/obj/SObjWriter.h"

#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"

#include <QString>

#include <cmath>

namespace
{
SVector3 ObjTransform(const SVector3& v, const SMatrix3x3& m)
{
    return SVector3(v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
                    v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2));
}

bool ObjExportCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}
} // namespace

bool SObjWriter::Open(const std::string& strPath, const std::string& strLibraryName)
{
    if (!m_file.Open(strPath))
        return false;
    m_file.WriteLiteral("# Wavefront Object File\n");
    m_file.WriteLiteral("# Generated using Arborvane tools\n\n");
    m_file.WriteLiteral("mtllib ");
    m_file.Write(strLibraryName);
    m_file.WriteLiteral("\n\n");
    m_nNextPosition = 1;
    m_nNextVertex = 1;
    return true;
}

bool SObjWriter::WriteNode(const SGeometryNode& node)
{
    if (m_bCancelled || ObjExportCancelled())
    {
        m_bCancelled = true;
        return false;
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->ReportExportProgress(QStringLiteral("Exporting geometry"),
                                   m_pGeometry->m_nNodeCount > 0 ? float(m_nNodesWritten) / float(m_pGeometry->m_nNodeCount) : 0.0f);
    ++m_nNodesWritten;

    if (!node.m_aVertices.empty())
    {
        const SMatrix3x3& m = m_pGeometry->m_matTransform;
        for (const std::uint32_t uIndex : node.m_aPositionIndices)
        {
            // An index out of range still writes a line, so the numbers of later positions hold.
            const SVector3 p = uIndex < node.m_aVertices.size()
                                   ? ObjTransform(node.m_aVertices[uIndex].m_vecAnchor + node.m_aVertices[uIndex].m_vecOffset, m)
                                   : SVector3();
            m_file.WriteLiteral("v ");
            m_file.WriteFloat(p.x);
            m_file.WriteLiteral(" ");
            m_file.WriteFloat(p.y);
            m_file.WriteLiteral(" ");
            m_file.WriteFloat(p.z);
            m_file.WriteLiteral("\n");
        }
        for (const SExportVertex& vertex : node.m_aVertices)
        {
            SVector3 n = ObjTransform(vertex.m_vecNormal, m);
            const float fLengthSquared = n.x * n.x + n.y * n.y + n.z * n.z;
            if (fLengthSquared != 0.0f)
                n = n / std::sqrt(fLengthSquared);
            m_file.WriteLiteral("vn ");
            m_file.WriteFloat(n.x);
            m_file.WriteLiteral(" ");
            m_file.WriteFloat(n.y);
            m_file.WriteLiteral(" ");
            m_file.WriteFloat(n.z);
            m_file.WriteLiteral("\nvt ");
            m_file.WriteFloat(vertex.m_vecTexCoord[0]);
            m_file.WriteLiteral(" ");
            m_file.WriteFloat(vertex.m_vecTexCoord[1]);
            m_file.WriteLiteral("\n");
        }
        m_file.WriteLiteral("g ");
        m_file.Write(node.m_strName);
        m_file.WriteLiteral("SG\n");

        for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
        {
            // Looked up without inserting: an unknown id names no material.
            const auto itMaterial = m_pGeometry->m_mapMaterials.find(int(uMaterial));
            m_file.WriteLiteral("usemtl ");
            if (itMaterial != m_pGeometry->m_mapMaterials.end())
                m_file.Write(itMaterial->second.Name);
            m_file.WriteLiteral("\ns 1\n\n");
            for (const SExportFace& face : aFaces)
            {
                m_file.WriteLiteral("f ");
                const int nCorners = face.IsTriangle() ? 3 : 4;
                for (int k = 0; k < nCorners; ++k)
                {
                    const std::int64_t nVertex = std::int64_t(face.m_aiVertices[k]) + m_nNextVertex;
                    m_file.WriteInt(std::int64_t(face.m_aiPositions[k]) + m_nNextPosition);
                    m_file.WriteLiteral("/");
                    m_file.WriteInt(nVertex);
                    m_file.WriteLiteral("/");
                    m_file.WriteInt(nVertex);
                    m_file.WriteLiteral(" ");
                }
                m_file.WriteLiteral("\n");
                if (ObjExportCancelled())
                {
                    m_bCancelled = true;
                    return false;
                }
            }
            m_file.WriteLiteral("\n");
        }
        m_nNextPosition += std::int64_t(node.m_aPositionIndices.size());
        m_nNextVertex += std::int64_t(node.m_aVertices.size());
        m_file.WriteLiteral("\n\n");
    }

    for (const SGeometryNode* pChild : node.m_aChildren)
        if (!WriteNode(*pChild))
            return false;
    return true;
}
