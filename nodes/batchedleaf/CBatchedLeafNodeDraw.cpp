#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <GL/glew.h>

namespace
{

constexpr std::uint32_t kuBatchDrawAnchors = 0x80;
constexpr std::uint32_t kuBatchDrawWireframe = 0x100;

// Three segments through the point, along x, y and z.
void DrawBatchCross(const SVector3& vecPoint, float fHalf)
{
    glBegin(GL_LINES);
    for (int nAxis = 0; nAxis < 3; ++nAxis)
    {
        SVector3 vecOffset(0.0f, 0.0f, 0.0f);
        vecOffset[nAxis] = fHalf;
        const SVector3 vecFrom = vecPoint - vecOffset;
        const SVector3 vecTo = vecPoint + vecOffset;
        glVertex3f(vecFrom.x, vecFrom.y, vecFrom.z);
        glVertex3f(vecTo.x, vecTo.y, vecTo.z);
    }
    glEnd();
}

} // namespace

void CBatchedLeafNode::Draw(bool /*bDrawChildren*/, int /*nLevel*/, int /*nMode*/, const SCameraView& /*view*/)
{
    // Only the selected generator's batch shows its overlays; its leaves are drawn with the batches.
    const CTreeModel* pModel = BatchModel();
    if (pModel == nullptr || m_pGenerator == nullptr || !m_pGenerator->IsSelected() || !m_pGenerator->IsBatchOwner())
        return;
    const std::uint32_t uFlags = pModel->GetDrawFlags();
    if ((uFlags & (kuBatchDrawAnchors | kuBatchDrawWireframe)) == 0)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    const float fRatio = pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f;
    const float fSize = GeneratorFloat(R_LEAVES_SIZE);
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glUseProgram(0);
    if ((uFlags & kuBatchDrawWireframe) != 0)
    {
        glLineWidth(fRatio);
        for (const SLeafBucket& bucket : m_vecBuckets)
            for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
                for (const SBatchedLeafMesh* pMesh : {&typeBatch.m_main, &typeBatch.m_back})
                    if (pMesh->HasGeometry())
                        pMesh->m_mesh.DrawLines(false, nullptr, false, 0.3f * fSize);
    }
    if ((uFlags & kuBatchDrawAnchors) != 0)
    {
        // Markers stay in front of everything.
        glDepthRange(0.0, 0.0);
        const float fHalf = 0.05f * fSize;
        glColor4f(1.0f, 0.25f, 1.0f, 1.0f);
        glLineWidth(4.0f * fRatio);
        for (const SLeafBucket& bucket : m_vecBuckets)
            for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
                DrawBatchCross(typeBatch.m_vecSensitivityPoint, fHalf);
        glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
        glLineWidth(fRatio);
        for (const SLeafBucket& bucket : m_vecBuckets)
            for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
                DrawBatchCross(typeBatch.m_vecPuffinessPoint, fHalf);
        glDepthRange(0.0, 1.0);
    }
    glPopAttrib();
}
