/*
 * Turns a mesh's vertices into immediate-mode OpenGL calls or overlay vertices without changing
 * the mesh. Frame lines come from one template that works out each base and tip and hands them to
 * a callback: DrawLines sends them to OpenGL, AppendFrameLines stores them. The point and triangle
 * methods walk m_pIndices instead and send each vertex's attributes between glBegin and glEnd.
 */
#include "mesh/SSkinMesh.h"

#include "framework/SMatrix4x4.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "mesh/COverlayLineBatch.h"
#include "mesh/SOverlayVertex.h"
#include "mesh/SkinVertexDrawing.h"

#include <GL/glew.h>

namespace
{

// Each indexed vertex's frame as three lines (base, tip, axis 0 normal, 1 tangent, 2 binormal).
template <class TLine>
void ForEachFrameLine(const SSkinMesh& mesh, bool bUseAnchor, const SMatrix4x4* pTransform, bool bIgnorePivots,
                      float fLength, TLine&& line)
{
    // A filled quad list takes the place of the triangle list. A vertex is visited once per index,
    // so a shared one yields its lines several times. AppendFrameLines sizes its output by the
    // same choice, so the two must stay equal.
    const bool bQuads = mesh.m_pQuadIndices != nullptr && mesh.m_uiNumQuadIndices > 0;
    const std::uint32_t* pList = bQuads ? mesh.m_pQuadIndices : mesh.m_pIndices;
    const std::uint32_t uiCount = bQuads ? mesh.m_uiNumQuadIndices : mesh.m_uiNumIndices;
    const SVector3 vecOffset = mesh.m_bAnchorValid || bUseAnchor ? mesh.m_vAnchor : SVector3(0.0f, 0.0f, 0.0f);
    for (std::uint32_t i = 0; i < uiCount; ++i)
    {
        const SMeshVertex& v = mesh.m_pVertices[pList[i]];
        // The anchor is added after the transform and is therefore not transformed itself.
        SVector3 vecBase = pTransform != nullptr ? pTransform->TransformPoint(v.m_vecPosition) + vecOffset
                                                 : v.m_vecPosition + vecOffset;
        // The vertex's own pivot replaces the whole base, so both transform and anchor drop out.
        if (mesh.m_bVertexPivots && !bIgnorePivots)
            vecBase = v.m_vecPosition + SVector3(v.m_afAnchor[0], v.m_afAnchor[1], v.m_afAnchor[2]);
        // The frame vectors are used untransformed, even when pTransform moved the base.
        line(vecBase, vecBase + v.m_vecNormal * fLength, 0);
        line(vecBase, vecBase + v.m_vecTangent * fLength, 1);
        line(vecBase, vecBase + v.m_vecBinormal * fLength, 2);
    }
}

constexpr float kafFrameAxisColors[3][4] = {
    {0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}};
constexpr std::uint32_t PackedAxisColor(int nAxis)
{
    const float* p = kafFrameAxisColors[nAxis];
    return COverlayLineBatch::PackColor(p[0], p[1], p[2], p[3]);
}
constexpr std::uint32_t kauFrameAxisColors[3] = {PackedAxisColor(0), PackedAxisColor(1), PackedAxisColor(2)};

} // namespace

void SSkinMesh::DrawLines(bool bUseAnchor, const SMatrix4x4* pTransform, bool bIgnorePivots, float fScale) const
{
    // Without an application object the width falls back to 1. It is set before glBegin because
    // OpenGL rejects glLineWidth inside a begin/end pair.
    ZelSysApp* pApp = ZelSysApp::Get();
    // Marker length in scene units: one unit times the caller's scale.
    glLineWidth(pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f);
    glBegin(GL_LINES);
    ForEachFrameLine(*this, bUseAnchor, pTransform, bIgnorePivots, fScale,
                     [](const SVector3& vecBase, const SVector3& vecTip, int nAxis) {
                         glColor4fv(kafFrameAxisColors[nAxis]);
                         glVertex3f(vecBase.x, vecBase.y, vecBase.z);
                         glVertex3f(vecTip.x, vecTip.y, vecTip.z);
                     });
    glEnd();
    glLineWidth(1.0f);
}

void SSkinMesh::AppendFrameLines(std::vector<SOverlayVertex>& aVertices, bool bUseAnchor,
                                 bool bIgnorePivots, float fScale) const
{
    const bool bQuads = m_pQuadIndices != nullptr && m_uiNumQuadIndices > 0;
    const std::size_t nFirst = aVertices.size();
    // Three lines of two ends give six vertices per index, so 12 indices add 72. Sizing once keeps
    // p valid while the callback advances it; entries already in the list stay.
    aVertices.resize(nFirst + 6 * std::size_t(bQuads ? m_uiNumQuadIndices : m_uiNumIndices));
    SOverlayVertex* p = aVertices.data() + nFirst;
    ForEachFrameLine(*this, bUseAnchor, nullptr, bIgnorePivots, fScale,
                     [&p](const SVector3& vecBase, const SVector3& vecTip, int nAxis) {
                         const std::uint32_t uColor = kauFrameAxisColors[nAxis];
                         *p++ = {{vecBase.x, vecBase.y, vecBase.z}, uColor};
                         *p++ = {{vecTip.x, vecTip.y, vecTip.z}, uColor};
                     });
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
    // An incomplete triangle at the end is dropped: with 7 indices i takes 0 and 3, and stops at
    // 6.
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
                // Start of each attribute, counted in floats from the start of the vertex, so it
                // must follow the layout of SMeshVertex. Attribute 3 has three floats (12 to 14),
                // which is why attribute 4 starts at 15. Entry 0 is not read.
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
            // Attribute 0 must come last: inside glBegin it emits the vertex with the values set
            // so far. Without extra records u and v are 0 and every corner falls on (fX, fY).
            glVertexAttrib4f(0, fX + fScaleX * u, fY + fScaleY * v, 0.0f, 1.0f);
        }
    }
    glEnd();
}
