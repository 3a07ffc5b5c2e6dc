#include "render/COcclusionDepthRenderer.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "geometry/CAmbientOcclusion.h"
#include "model/CTreeModel.h"
#include "render/CGLContextKeeper.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "scene/forces/CForceObject.h"

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <vector>

COcclusionDepthRenderer::COcclusionDepthRenderer(CTreeModel& model) : m_model(model)
{
}

void COcclusionDepthRenderer::AttachTo(CTreeModel& model)
{
    model.SetAmbientOcclusion(
        std::make_unique<CAmbientOcclusion>(model, std::make_unique<COcclusionDepthRenderer>(model)));
}

bool COcclusionDepthRenderer::RenderAtLightQuality(CTreeModel& model)
{
    if (model.GetAmbientOcclusion() == nullptr)
        AttachTo(model);
    return model.RenderAmbientOcclusionAtLightQuality();
}

bool COcclusionDepthRenderer::RenderOcclusionDepth(const std::vector<SOcclusionView>& aViews, int nFirst, int nCount,
                                                   int nSize, int nTile, std::vector<float>& afDepth)
{
    const int nPerRow = nTile > 0 ? nSize / nTile : 0;
    const int nEnd = std::min({nFirst + nCount, int(aViews.size()), nPerRow * nPerRow});
    if (nSize <= 0 || nTile <= 0 || nFirst < 0 || nFirst >= nEnd ||
        afDepth.size() != std::size_t(nSize) * std::size_t(nSize))
        return false;
    // A viewport may ask in the middle of its frame: its context comes back at the end.
    CGLContextKeeper previous;
    COffscreenGLContext& context = COffscreenGLContext::Get();
    if (!context.MakeCurrent() || !context.BindFramebuffer(nSize, nSize))
        return false;
    std::unique_ptr<CModelRenderer> pOwnRenderer;
    if (m_model.GetRenderer() == nullptr)
    {
        pOwnRenderer = std::make_unique<CModelRenderer>(m_model);
        m_model.LoadShaders();
        context.MakeCurrent();
        context.BindFramebuffer(nSize, nSize);
    }
    const std::int32_t nSavedTransparency = m_model.GetTransparencyStyle();
    // Leaves cut out by their alpha, as the tree is seen.
    m_model.SetTransparencyStyle(1);
    // Anisotropic filtering changes nothing a depth tile can show but costs a software driver
    // most of the pass.
    const int nSavedFilterLevel = m_model.GetTextureFilterLevel();
    m_model.SetTextureFilterLevel(0);
    m_model.SetAmbientOcclusionRendering(true);
    // Depth only, with the alpha-tested cut-outs, as the light's shadow map is drawn.
    const bool bSavedShadowPass = m_model.IsShadowPass();
    m_model.SetShadowPass(true);

    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, nSize);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, nSize, nSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Only the depth is read back: the fragments need not store a colour.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    for (int v = nFirst; v < nEnd; ++v)
    {
        const SOcclusionView& record = aViews[std::size_t(v)];
        const int x0 = v % nPerRow * nTile;
        const int y0 = v / nPerRow * nTile;
        SCameraView view;
        view.m_vDirection = record.m_vDirection;
        view.m_matView = record.m_matView;
        view.m_matProjection = record.m_matProjection;
        view.m_fNear = record.m_fNear;
        view.m_fFar = record.m_fFar;
        view.m_bOrthographic = true;
        view.m_anViewport[0] = x0;
        view.m_anViewport[1] = y0;
        view.m_anViewport[2] = nTile;
        view.m_anViewport[3] = nTile;
        view.m_nViewWidth = nTile;
        view.m_nViewHeight = nTile;
        view.m_bFixedViewport = true;
        view.UpdateFromMatrices();
        glViewport(x0, y0, nTile, nTile);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(view.m_matProjection.m_afData);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(view.m_matView.m_afData);
        glDepthFunc(GL_LESS);
        glEnable(GL_ALPHA_TEST);
        m_model.Draw(-1, false, view, false);
        DrawOccludingForces();
    }
    // Only the read-back decides, and it waits for the views itself: an error a draw left behind
    // does not spoil the depth.
    for (int nDrain = 0; nDrain < 16 && glGetError() != GL_NO_ERROR; ++nDrain)
    {
    }
    // The rows of tiles the views lie in, then only those views' tiles go into the canvas.
    const int nFirstRow = nFirst / nPerRow * nTile;
    const int nRows = ((nEnd - 1) / nPerRow + 1) * nTile - nFirstRow;
    std::vector<float> afRows(std::size_t(nRows) * std::size_t(nSize), 1.0f);
    glReadPixels(0, nFirstRow, nSize, nRows, GL_DEPTH_COMPONENT, GL_FLOAT, afRows.data());
    const bool bRead = glGetError() == GL_NO_ERROR;
    for (int v = nFirst; v < nEnd && bRead; ++v)
    {
        const int x0 = v % nPerRow * nTile;
        const int y0 = v / nPerRow * nTile;
        for (int y = y0; y < y0 + nTile; ++y)
            std::copy_n(afRows.begin() + std::ptrdiff_t(std::size_t(y - nFirstRow) * std::size_t(nSize) + std::size_t(x0)),
                        nTile, afDepth.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(nSize) + std::size_t(x0)));
    }

    glPopAttrib();
    glDepthFunc(GL_LESS);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    context.ReleaseFramebuffer();
    m_model.SetShadowPass(bSavedShadowPass);
    m_model.SetAmbientOcclusionRendering(false);
    m_model.SetTextureFilterLevel(nSavedFilterLevel);
    m_model.SetTransparencyStyle(nSavedTransparency);
    if (pOwnRenderer)
        pOwnRenderer.reset();
    previous.Restore();
    return bRead;
}

void COcclusionDepthRenderer::DrawOccludingForces()
{
    // Geometry forces that join the tree, or stand beside it as occluders, darken it too.
    glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (CForceObject* pForce : m_model.GetForces())
    {
        // The meshes that occlusion shades are the ones that occlude.
        SMatrix4x4 matWorld;
        if (pForce == nullptr || pForce->GetModelMesh(matWorld) == nullptr)
            continue;
        glPushMatrix();
        glMultMatrixf(matWorld.m_afData);
        pForce->DrawMeshLodFill(0, afWhite);
        glPopMatrix();
    }
    glPopAttrib();
}
