/*
 * Draws the card's aids: skin frames of one level while the selection overlay is on, and a level's
 * vertices as large points. Triangles are not issued here; they go out as batches from
 * SubmitRenderBatches.
 */
#include "nodes/card/CCardNode.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <GL/glew.h>

namespace
{

constexpr std::uint32_t kuCardDrawNormals = 0x100;

} // namespace

void CCardNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (TestState(NS_DELETED) || TestState(NS_CULLED) || TestState(NS_REMOVED))
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (ShowsSelectionOverlay() && pModel != nullptr && (pModel->GetDrawFlags() & kuCardDrawNormals) != 0)
    {
        // A level not built yet counts as collapsed.
        const SCardLodGeometry* pLevel = GetLodLevel(nLevel);
        if (pLevel != nullptr && !pLevel->m_bEmpty)
            DrawSkinFrames(pLevel->m_sSkin, false, false, 0.3f * m_fSize);
    }
    // Sits outside the overlay test, so children are still visited when the level is missing or
    // empty.
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

void CCardNode::DrawLodPoints(int nLevel)
{
    const SCardLodGeometry* pLevel = GetLodLevel(nLevel);
    if (pLevel == nullptr)
        return;
    glPointSize(12.0f);
    pLevel->m_sSkin.DrawPoints();
}
