/*
 * Draws the helper overlays of a leaf: vertex frames and small markers for the points its
 * orientation and shading refer to. The model's draw flags choose what appears, and its overlay
 * batch, when present, collects the markers; otherwise they go straight to OpenGL. The leaf's
 * surface is not drawn here but handed to the generator by SubmitRenderBatches.
 */
#include "nodes/leaf/CLeafNode.h"

#include "mesh/COverlayLineBatch.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <GL/glew.h>

namespace
{

constexpr std::uint32_t kuLeafDrawHints = 0x80;
constexpr std::uint32_t kuLeafDrawNormals = 0x100;

// An 8-pixel point and a three-axis cross, kept in front of the leaves; into the overlay pass's
// batch when there is one.
void DrawLeafMarker(COverlayLineBatch* pBatch, const SVector3& vecPoint, float fHalf, float fR, float fG, float fB,
                    float fA)
{
    if (pBatch != nullptr)
    {
        const std::uint32_t uColor = COverlayLineBatch::PackColor(fR, fG, fB, fA);
        pBatch->Add(COverlayLineBatch::MarkerPoints, vecPoint, uColor);
        const SVector3 avecHalves[3] = {SVector3(fHalf, 0.0f, 0.0f), SVector3(0.0f, fHalf, 0.0f),
                                        SVector3(0.0f, 0.0f, fHalf)};
        for (const SVector3& vecHalf : avecHalves)
            pBatch->AddLine(COverlayLineBatch::MarkerLines, vecPoint - vecHalf, vecPoint + vecHalf, uColor);
        return;
    }
    // A depth range of 0 to 0 maps all depths to the nearest value, which keeps the marker in
    // front; it is set back to 0 to 1 at the end, or later drawing would land there too.
    glDepthRange(0.0, 0.0);
    glColor4f(fR, fG, fB, fA);
    glPointSize(8.0f);
    glBegin(GL_POINTS);
    glVertex3f(vecPoint.x, vecPoint.y, vecPoint.z);
    glEnd();
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glVertex3f(vecPoint.x - fHalf, vecPoint.y, vecPoint.z);
    glVertex3f(vecPoint.x + fHalf, vecPoint.y, vecPoint.z);
    glVertex3f(vecPoint.x, vecPoint.y - fHalf, vecPoint.z);
    glVertex3f(vecPoint.x, vecPoint.y + fHalf, vecPoint.z);
    glVertex3f(vecPoint.x, vecPoint.y, vecPoint.z - fHalf);
    glVertex3f(vecPoint.x, vecPoint.y, vecPoint.z + fHalf);
    glEnd();
    glDepthRange(0.0, 1.0);
}

} // namespace

void CLeafNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    // Returning here skips the children as well, since the base call that draws them comes last.
    if (TestState(NS_DELETED) || TestState(NS_CULLED) || TestState(NS_REMOVED))
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (ShowsSelectionOverlay() && pModel != nullptr && !m_aLodMeshes.empty())
    {
        const std::uint32_t uFlags = pModel->GetDrawFlags();
        const bool bFacing = (m_uLeafState & LS_CAMERA_FACING) != 0;
        COverlayLineBatch* pBatch = pModel->GetOverlayBatch();
        // A level not built yet counts as collapsed.
        if ((uFlags & kuLeafDrawNormals) != 0 && nLevel >= 0 && std::size_t(nLevel) < m_aLodMeshes.size() &&
            m_aLodMeshes[std::size_t(nLevel)].m_pMesh)
            DrawSkinFrames(*m_aLodMeshes[std::size_t(nLevel)].m_pMesh, bFacing, false, 0.3f * m_fWidth);
        if ((uFlags & kuLeafDrawHints) != 0)
        {
            // Only the immediate path changes GL state for the markers, so the push and the pop
            // below must test the same condition. The depth range belongs to the viewport group.
            if (pBatch == nullptr)
                glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_VIEWPORT_BIT);
            // Each arm reaches 5% of the leaf width: a width of 2 gives 0.1 either side of the
            // point.
            const float fHalf = 0.05f * m_fWidth;
            // The same anchor that OrientSkySensitive turns the leaf away from.
            if (!bFacing && ParamEnum(R_MESHES_ORIENTATION) == ORIENT_SKY_SENSITIVE)
                DrawLeafMarker(pBatch, GetAnatomicalAnchor(1.0f - ParamFloat(R_MESHES_SENSITIVITY_PARENT)), fHalf,
                               1.0f, 0.25f, 1.0f, 0.5f);
            SVector3 vecLight;
            if (GetGlobalLightingPoint(vecLight))
                DrawLeafMarker(pBatch, vecLight, fHalf, 1.0f, 0.5f, 0.0f, 0.5f);
            if (pBatch == nullptr)
                glPopAttrib();
        }
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

void CLeafNode::DrawLodPoints(int nLevel)
{
    // A level out of range or not built yet draws nothing.
    if (nLevel < 0 || std::size_t(nLevel) >= m_aLodMeshes.size() || !m_aLodMeshes[std::size_t(nLevel)].m_pMesh)
        return;
    glPointSize(12.0f);
    m_aLodMeshes[std::size_t(nLevel)].m_pMesh->DrawPoints();
}
