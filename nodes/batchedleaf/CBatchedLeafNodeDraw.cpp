/*
 * Draws the editing overlays of the leaf batches in immediate mode: wireframe, anchor crosses and
 * lighting normals. Draw first works out which of the three are wanted and returns before touching
 * any GL state if there are none. It then walks the buckets and type batches filled by the compute
 * step once per overlay, two times for the anchors, and only reads them. Wireframe and anchors
 * need the generator to be selected, while the normals depend on the lighting style and mode
 * instead.
 */
#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "scene/helpers/SGlobalLighting.h"
#include "scene/helpers/ZelLight.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{

// Bits tested in the model's draw flags; each takes effect only while the generator is selected.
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
    // The leaves themselves are drawn with the batches; these are the overlays of the main pass.
    const CTreeModel* pModel = BatchModel();
    if (pModel == nullptr || m_pGenerator == nullptr || !m_pGenerator->IsBatchOwner())
        return;
    const std::uint32_t uFlags = pModel->GetDrawFlags();
    const bool bSelected = m_pGenerator->IsSelected();
    const bool bWireframe = bSelected && (uFlags & kuBatchDrawWireframe) != 0;
    const bool bAnchors = bSelected && (uFlags & kuBatchDrawAnchors) != 0;
    // Lighting normals: mode 0 never, 2 always, any other while the scene light is selected.
    const SGlobalLighting& lighting = pModel->GetGlobalLighting();
    const ZelLight* pLight = pModel->GetLight();
    const bool bNormals = GeneratorInt(R_LIGHTING_STYLE) == knLightingGlobal && lighting.m_nSecond != 0 &&
                          (lighting.m_nSecond == 2 || (pLight != nullptr && pLight->IsSelected()));
    if (!bWireframe && !bAnchors && !bNormals)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    const float fRatio = pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f;
    const float fSize = GeneratorFloat(R_LEAVES_SIZE);
    // Saves the enable flags, line width and current colour for the glPopAttrib at the end. The
    // depth range and the bound program lie outside these groups: the range is set back by hand
    // below, and program 0 stays bound on return.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // The crosses and normals use glVertex3f and glColor4f with the fixed pipeline, which a bound
    // shader program would replace.
    glUseProgram(0);
    if (bWireframe)
    {
        glLineWidth(fRatio);
        for (const SLeafBucket& bucket : m_vecBuckets)
            for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
                for (const SBatchedLeafMesh* pMesh : {&typeBatch.m_main, &typeBatch.m_back})
                    if (pMesh->HasGeometry())
                        pMesh->m_mesh.DrawLines(false, nullptr, false, 0.3f * fSize);
    }
    if (bAnchors)
    {
        // Markers stay in front of everything.
        glDepthRange(0.0, 0.0);
        // The arms scale with the leaf size: size 2 gives a half length of 0.1.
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
        // Puts back the default range; otherwise the normals below, and whatever is drawn next,
        // would also land at depth 0.
        glDepthRange(0.0, 1.0);
    }
    if (bNormals)
    {
        // Limited to at least 1, because a stride of 0 would never advance the loop below. A
        // setting of 10 draws vertices 0, 10, 20 and so on.
        const std::uint32_t uiStride = std::uint32_t(std::max(1, lighting.m_nFirst));
        glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
        glLineWidth(2.0f * fRatio);
        // One block spans all batches, so only vertex data may be issued until glEnd; a state
        // change such as glLineWidth is an error in between.
        glBegin(GL_LINES);
        for (const SLeafBucket& bucket : m_vecBuckets)
            for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
            {
                const SSkinMesh& mesh = typeBatch.m_main.m_mesh;
                if (mesh.m_pVertices == nullptr)
                    continue;
                for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; i += uiStride)
                {
                    const SVector3& vecFrom = mesh.m_pVertices[i].m_vecPosition;
                    const SVector3 vecTo = vecFrom + mesh.m_pVertices[i].m_vecNormal * lighting.m_fLast;
                    glVertex3f(vecFrom.x, vecFrom.y, vecFrom.z);
                    glVertex3f(vecTo.x, vecTo.y, vecTo.z);
                }
            }
        glEnd();
    }
    glPopAttrib();
}
