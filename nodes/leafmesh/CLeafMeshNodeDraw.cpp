/*
 * Draws a selected leaf's skin frames as an overlay, and one detail level's main skin as points.
 * Draw finds the level through GetLodLevel and lets the model's draw flags choose which skins get
 * frames; it sends no leaf triangles itself. A deleted, culled or removed leaf returns before the
 * base class is reached, so its children are skipped too.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <GL/glew.h>

namespace
{

constexpr std::uint32_t kuLeafMeshDrawNormals = 0x100;
// With the frames on, this bit adds the back-side skin's frames.
constexpr std::uint32_t kuLeafMeshDrawBackFrames = 0x04;

} // namespace

void CLeafMeshNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (TestState(NS_DELETED) || TestState(NS_CULLED) || TestState(NS_REMOVED))
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    if (ShowsSelectionOverlay() && pModel != nullptr)
    {
        const std::uint32_t uFlags = pModel->GetDrawFlags();
        // A level not built yet counts as collapsed.
        const SLodSkinPair* pLevel = GetLodLevel(nLevel);
        if (pLevel != nullptr && !pLevel->IsEmpty() && (uFlags & kuLeafMeshDrawNormals) != 0)
        {
            // The last argument follows the leaf's size: a leaf of size 10 passes 3.
            DrawSkinFrames(pLevel->m_main, false, false, 0.3f * m_fSize);
            if ((uFlags & kuLeafMeshDrawBackFrames) != 0)
                DrawSkinFrames(pLevel->m_back, false, false, 0.3f * m_fSize);
        }
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

void CLeafMeshNode::DrawLodPoints(int nLevel)
{
    const SLodSkinPair* pLevel = GetLodLevel(nLevel);
    if (pLevel == nullptr)
        return;
    glPointSize(12.0f);
    pLevel->m_main.DrawPoints();
}
