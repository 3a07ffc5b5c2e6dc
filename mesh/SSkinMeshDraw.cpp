#include "mesh/SSkinMesh.h"

#include "framework/SMatrix4x4.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "mesh/SkinVertexDrawing.h"

#include <GL/glew.h>

#include <array>
#include <utility>

void SSkinMesh::DrawLines(bool bUseAnchor, const SMatrix4x4* pTransform, bool bIgnorePivots, float fScale) const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Marker length in scene units: one unit times the caller's scale.
    const float fLength = fScale;
    glLineWidth(pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f);
    const bool bQuads = m_pQuadIndices != nullptr && m_uiNumQuadIndices > 0;
    const std::uint32_t* pList = bQuads ? m_pQuadIndices : m_pIndices;
    const std::uint32_t uiCount = bQuads ? m_uiNumQuadIndices : m_uiNumIndices;
    const SVector3 vecOffset = m_bAnchorValid || bUseAnchor ? m_vAnchor : SVector3(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    for (std::uint32_t i = 0; i < uiCount; ++i)
    {
        const SMeshVertex& v = m_pVertices[pList[i]];
        SVector3 vecBase = pTransform != nullptr ? pTransform->TransformPoint(v.m_vecPosition) + vecOffset
                                                 : v.m_vecPosition + vecOffset;
        if (m_bVertexPivots && !bIgnorePivots)
            vecBase = v.m_vecPosition + SVector3(v.m_afAnchor[0], v.m_afAnchor[1], v.m_afAnchor[2]);
        const std::pair<SVector3, std::array<float, 4>> aAxes[] = {
            {v.m_vecNormal, {0.0f, 0.0f, 1.0f, 1.0f}},
            {v.m_vecTangent, {1.0f, 0.0f, 0.0f, 1.0f}},
            {v.m_vecBinormal, {0.0f, 1.0f, 0.0f, 1.0f}},
        };
        for (const auto& [vecAxis, afColor] : aAxes)
        {
            const SVector3 vecTip = vecBase + vecAxis * fLength;
            glColor4fv(afColor.data());
            glVertex3f(vecBase.x, vecBase.y, vecBase.z);
            glVertex3f(vecTip.x, vecTip.y, vecTip.z);
        }
    }
    glEnd();
    glLineWidth(1.0f);
}

void SSkinMesh::DrawPoints() const
{
    glBegin(GL_POINTS);
    for (std::uint32_t i = 0; i < m_uiNumIndices; ++i)
        SendSkinVertexAttributes(m_pVertices[m_pIndices[i]]);
    glEnd();
}

void SSkinMesh::DrawTriangles() const
{
    glBegin(GL_TRIANGLES);
    for (std::uint32_t i = 0; i + 2 < m_uiNumIndices; i += 3)
    {
        for (std::uint32_t c = 0; c < 3; ++c)
            SendSkinVertexAttributes(m_pVertices[m_pIndices[i + c]]);
    }
    glEnd();
}

void SSkinMesh::DrawTrianglesFlat(float fX, float fY, float fScaleX, float fScaleY) const
{
    glBegin(GL_TRIANGLES);
    for (std::uint32_t i = 0; i + 2 < m_uiNumIndices; i += 3)
    {
        for (std::uint32_t c = 0; c < 3; ++c)
        {
            const std::uint32_t uiVertex = m_pIndices[i + c];
            const float* pWords = reinterpret_cast<const float*>(&m_pVertices[uiVertex]);
            for (GLuint a = 1; a <= 9; ++a)
            {
                static constexpr int kanOffsets[10] = {0, 4, 8, 12, 15, 19, 23, 27, 31, 35};
                if (a == 3)
                    glVertexAttrib3fv(a, pWords + kanOffsets[a]);
                else
                    glVertexAttrib4fv(a, pWords + kanOffsets[a]);
            }
            glVertexAttrib1f(10, 1.0f);
            glVertexAttrib4Nub(11, 255, 255, 255, 255);
            const float u = m_pVertexExtras != nullptr ? m_pVertexExtras[uiVertex].m_afValues0[0] : 0.0f;
            const float v = m_pVertexExtras != nullptr ? m_pVertexExtras[uiVertex].m_afValues0[1] : 0.0f;
            glVertexAttrib4f(0, fX + fScaleX * u, fY + fScaleY * v, 0.0f, 1.0f);
        }
    }
    glEnd();
}
