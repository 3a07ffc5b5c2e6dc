/*
 * Decides when the welded cage is visible and draws it with immediate-mode OpenGL. Draw asks
 * IsOutlineShown first, then only reads the quad and position lists the node holds. The children
 * come last and do not depend on whether the outline was drawn.
 */
#include "nodes/cage/CCageNode.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <GL/glew.h>

namespace
{
// The viewport's "Cages" switch in the model's draw flags.
constexpr std::uint32_t kuDrawCagesFlag = 0x100000;

bool CageNodeOrGeneratorSelected(const CNode* pNode)
{
    if (pNode == nullptr)
        return false;
    const CGenerator* pGenerator = pNode->GetGenerator();
    return pNode->IsSelected() || (pGenerator != nullptr && pGenerator->IsSelected());
}
} // namespace

bool CCageNode::IsOutlineShown() const
{
    const CGenerator* pGenerator = GetGenerator();
    // These tests come before the selection test, so selecting a hidden cage does not bring its
    // outline back.
    if (TestState(NS_REMOVED) || TestState(NS_CULLED) || IsHiddenOrIsolated() ||
        (pGenerator != nullptr && pGenerator->IsHiddenOrIsolated()))
        return false;
    if (CageNodeOrGeneratorSelected(this))
        return true;
    // Without a generator or model there are no draw flags to read, so such a cage shows only
    // while selected.
    const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    if (pModel == nullptr || (pModel->GetDrawFlags() & kuDrawCagesFlag) == 0)
        return false;
    return pModel->SelectionInvolvesSubdivision();
}

void CCageNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    // Returning here skips the children too, whereas a merely hidden cage loses just its outline.
    if (TestState(NS_REMOVED) || TestState(NS_CULLED))
        return;
    if (IsOutlineShown() && !m_vecQuadIndices.empty())
    {
        // The saved groups cover the state changed below, point size and colour included, so none
        // of it leaks into the children's drawing.
        glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glLineWidth(2.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_LINE_SMOOTH); // smoothed polygon-mode lines come out in stray colours on software OpenGL
        glEnable(GL_POLYGON_OFFSET_LINE);
        // Negative units pull the lines towards the viewer in depth, so they win over a surface
        // lying in the same place.
        glPolygonOffset(0.0f, -5.0f);
        glBegin(GL_QUADS);
        for (std::size_t q = 0; q + 3 < m_vecQuadIndices.size(); q += 4)
        {
            const CNode* pParticipant = GetQuadParticipant(int(q / 4));
            const bool bSelected = CageNodeOrGeneratorSelected(pParticipant);
            // Faulty participants give red quads, yellow when selected; the others near-white,
            // cyan when selected.
            if (pParticipant != nullptr && pParticipant->HasFaultyQuads())
                glColor4f(1.0f, bSelected ? 1.0f : 0.0f, 0.0f, 1.0f);
            else
                glColor4f(bSelected ? 0.0f : 0.9f, 1.0f, 1.0f, 1.0f);
            for (std::size_t c = 0; c < 4; ++c)
            {
                const SVector3& p = m_vecCagePositions[std::size_t(m_vecQuadIndices[q + c])];
                glVertex3f(p.x, p.y, p.z);
            }
        }
        glEnd();
        if (m_bShowMarker)
        {
            glPointSize(12.0f);
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            glBegin(GL_POINTS);
            glVertex3f(m_vecMarkerPos.x, m_vecMarkerPos.y, m_vecMarkerPos.z);
            glEnd();
        }
        glPopAttrib();
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}
