#include "nodes/SNodeVertexEdits.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"

#include <GL/glew.h>

void SNodeVertexEdits::DrawSelection()
{
    // The colour arrays are read per vertex: a mesh that outgrew them since the last apply is not drawn.
    if (m_pMesh == nullptr || m_pMesh->m_pVertices == nullptr || m_pMesh->m_pIndices == nullptr ||
        m_pMesh->m_uiNumIndices == 0 || m_aSelectionColors.size() < m_pMesh->m_uiNumVertices ||
        m_aPointColors.size() < m_pMesh->m_uiNumVertices)
        return;
    const GLsizei nIndices = GLsizei(m_pMesh->m_uiNumIndices);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, GLsizei(sizeof(SMeshVertex)), &m_pMesh->m_pVertices[0].m_vecPosition);
    glEnableClientState(GL_COLOR_ARRAY);

    // Edges in the selection colours, pulled towards the viewer so the skin does not hide them.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(2.0f);
    glColorPointer(3, GL_FLOAT, 0, m_aSelectionColors.data());
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(-1.0f, -8.0f);
    glDrawElements(GL_TRIANGLES, nIndices, GL_UNSIGNED_INT, m_pMesh->m_pIndices);

    // Every vertex a large dot of its selection colour with a small dot on top, each nearer still.
    glEnable(GL_POLYGON_OFFSET_POINT);
    glPolygonOffset(0.0f, -20.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    glPointSize(10.0f);
    glDrawElements(GL_TRIANGLES, nIndices, GL_UNSIGNED_INT, m_pMesh->m_pIndices);
    glColorPointer(3, GL_FLOAT, 0, m_aPointColors.data());
    glPolygonOffset(0.0f, -30.0f);
    glPointSize(3.0f);
    glDrawElements(GL_TRIANGLES, nIndices, GL_UNSIGNED_INT, m_pMesh->m_pIndices);

    glPopClientAttrib();
    glPopAttrib();
}
