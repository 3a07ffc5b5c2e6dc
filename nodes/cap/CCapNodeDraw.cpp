/*
 * Draws a cap's overlay, not its surface: an orange point at the start position while the node is
 * selected, and the lines of the requested level's disc and lip when the model's draw flags ask
 * for them. Deleted, culled and removed nodes return at once, so their children are skipped too;
 * otherwise the children follow even when the overlay is hidden.
 */
#include "nodes/cap/CCapNode.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <GL/glew.h>

namespace
{

// The draw-flag bit under which nodes draw their vertex frames.
constexpr std::uint32_t kuDrawCapFrames = 0x100;

} // namespace

void CCapNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (TestState(NS_DELETED) || TestState(NS_CULLED) || TestState(NS_REMOVED))
        return;
    if (ShowsSelectionOverlay())
    {
        if (IsSelected())
        {
            // Point size and colour are restored by the pop, so nothing drawn later inherits them.
            glPushAttrib(GL_POINT_BIT | GL_CURRENT_BIT);
            glPointSize(8.0f);
            glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
            glBegin(GL_POINTS);
            glVertex3f(m_vecStartPosition.x, m_vecStartPosition.y, m_vecStartPosition.z);
            glEnd();
            glPopAttrib();
        }
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        // A level that is not built yet draws nothing.
        const SCapNodeGeometry* pLevel = GetLevel(nLevel);
        if (pModel != nullptr && pLevel != nullptr && (pModel->GetDrawFlags() & kuDrawCapFrames) != 0)
        {
            pLevel->m_sDisc.DrawLines(false, nullptr, false, m_fHandleSize);
            pLevel->m_sLip.DrawLines(false, nullptr, false, m_fHandleSize);
        }
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}
