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

// The state of one depth pass in the shared offscreen context, undone when it ends.
struct COcclusionDepthRenderer::SPass
{
    CGLContextKeeper m_previous;
    std::unique_ptr<CModelRenderer> m_pOwnRenderer;
    CModelRenderer* m_pRenderer = nullptr;
    std::int32_t m_nSavedTransparency = 0;
    int m_nSavedFilterLevel = 0;
    bool m_bSavedShadowPass = false;
    bool m_bBegun = false;
};

bool COcclusionDepthRenderer::BeginPass(SPass& pass, int nSize)
{
    // A viewport may ask in the middle of its frame: its context comes back at the end.
    COffscreenGLContext& context = COffscreenGLContext::Get();
    if (!context.MakeCurrent() || !context.BindFramebuffer(nSize, nSize))
        return false;
    pass.m_pRenderer = dynamic_cast<CModelRenderer*>(m_model.GetRenderer());
    if (m_model.GetRenderer() == nullptr)
    {
        pass.m_pOwnRenderer = std::make_unique<CModelRenderer>(m_model);
        pass.m_pRenderer = pass.m_pOwnRenderer.get();
        m_model.LoadShaders();
        context.MakeCurrent();
        context.BindFramebuffer(nSize, nSize);
    }
    pass.m_bBegun = true;
    pass.m_nSavedTransparency = m_model.GetTransparencyStyle();
    // Leaves cut out by their alpha, as the tree is seen.
    m_model.SetTransparencyStyle(1);
    // Anisotropic filtering changes nothing a depth tile can show but costs a software driver
    // most of the pass.
    pass.m_nSavedFilterLevel = m_model.GetTextureFilterLevel();
    m_model.SetTextureFilterLevel(0);
    m_model.SetAmbientOcclusionRendering(true);
    // Depth only, with the alpha-tested cut-outs, as the light's shadow map is drawn.
    pass.m_bSavedShadowPass = m_model.IsShadowPass();
    m_model.SetShadowPass(true);

    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, nSize);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glViewport(0, 0, nSize, nSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    return true;
}

void COcclusionDepthRenderer::EndPass(SPass& pass)
{
    if (pass.m_bBegun)
    {
        glPopAttrib();
        glDepthFunc(GL_LESS);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        COffscreenGLContext::Get().ReleaseFramebuffer();
        m_model.SetShadowPass(pass.m_bSavedShadowPass);
        m_model.SetAmbientOcclusionRendering(false);
        m_model.SetTextureFilterLevel(pass.m_nSavedFilterLevel);
        m_model.SetTransparencyStyle(pass.m_nSavedTransparency);
    }
    pass.m_pOwnRenderer.reset();
    pass.m_previous.Restore();
}

void COcclusionDepthRenderer::DrawView(const SOcclusionView& record, int x0, int y0, int nTile, bool bForces)
{
    // Only the depth is read back: the fragments need not store a colour.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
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
    if (bForces)
        DrawOccludingForces();
}

bool COcclusionDepthRenderer::RenderOcclusionDepth(const std::vector<SOcclusionView>& aViews, int nFirst, int nCount,
                                                   int nSize, int nTile, std::vector<float>& afDepth)
{
    const int nPerRow = nTile > 0 ? nSize / nTile : 0;
    const int nEnd = std::min({nFirst + nCount, int(aViews.size()), nPerRow * nPerRow});
    if (nSize <= 0 || nTile <= 0 || nFirst < 0 || nFirst >= nEnd ||
        afDepth.size() != std::size_t(nSize) * std::size_t(nSize))
        return false;
    SPass pass;
    if (!BeginPass(pass, nSize))
    {
        EndPass(pass);
        return false;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int v = nFirst; v < nEnd; ++v)
        DrawView(aViews[std::size_t(v)], v % nPerRow * nTile, v / nPerRow * nTile, nTile, true);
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
    EndPass(pass);
    return bRead;
}

bool COcclusionDepthRenderer::RenderOcclusionDepthPart(const std::vector<SOcclusionView>& aViews, int nView,
                                                       int nPart, int nParts, int nSize, int nTile,
                                                       std::vector<float>& afDepth)
{
    const int nPerRow = nTile > 0 ? nSize / nTile : 0;
    if (nSize <= 0 || nTile <= 0 || nView < 0 || nView >= std::min(int(aViews.size()), nPerRow * nPerRow) ||
        nParts < 1 || nPart < 0 || nPart >= nParts || afDepth.size() != std::size_t(nSize) * std::size_t(nSize))
        return false;
    SPass pass;
    if (!BeginPass(pass, nSize) || pass.m_pRenderer == nullptr)
    {
        EndPass(pass);
        return false;
    }
    const int x0 = nView % nPerRow * nTile;
    const int y0 = nView / nPerRow * nTile;
    // Each part into a cleared tile: the nearest of the parts' depths is the depth test's answer
    // for the whole view, whatever else the shared context drew between two parts.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, nTile, nTile);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pass.m_pRenderer->SetDepthPart(nPart, nParts);
    DrawView(aViews[std::size_t(nView)], x0, y0, nTile, nPart == 0);
    pass.m_pRenderer->SetDepthPart(0, 1);
    for (int nDrain = 0; nDrain < 16 && glGetError() != GL_NO_ERROR; ++nDrain)
    {
    }
    std::vector<float> afTile(std::size_t(nTile) * std::size_t(nTile), 1.0f);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(x0, y0, nTile, nTile, GL_DEPTH_COMPONENT, GL_FLOAT, afTile.data());
    const bool bRead = glGetError() == GL_NO_ERROR;
    for (int y = 0; y < nTile && bRead; ++y)
        for (int x = 0; x < nTile; ++x)
        {
            float& fDepth = afDepth[std::size_t(y0 + y) * std::size_t(nSize) + std::size_t(x0 + x)];
            fDepth = std::min(fDepth, afTile[std::size_t(y) * std::size_t(nTile) + std::size_t(x)]);
        }
    EndPass(pass);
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
