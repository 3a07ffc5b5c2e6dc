#include "render/COcclusionDepthRenderer.h"

#include "framework/SCameraView.h"
#include "geometry/CAmbientOcclusion.h"
#include "model/CTreeModel.h"
#include "render/CGLContextKeeper.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "scene/helpers/ZelLight.h"

#include <GL/glew.h>

#include <memory>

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
    ZelLight* pLight = model.GetLight();
    const int nQuality = pLight != nullptr ? pLight->GetAmbientOcclusionQuality() : 1;
    if (!model.ComputeAmbientOcclusion(nQuality))
        return false;
    model.ApplyAmbientOcclusion();
    return true;
}

bool COcclusionDepthRenderer::RenderOcclusionDepth(const std::vector<SOcclusionView>& aViews, int nSize, int nTile,
                                                   std::vector<float>& afDepth)
{
    // A viewport may ask in the middle of its frame: its context comes back at the end.
    CGLContextKeeper previous;
    COffscreenGLContext& context = COffscreenGLContext::Get();
    if (nSize <= 0 || nTile <= 0 || !context.MakeCurrent() || !context.BindFramebuffer(nSize, nSize))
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
    glPushAttrib(GL_ENABLE_BIT);
    glViewport(0, 0, nSize, nSize);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    const int nPerRow = nSize / nTile;
    for (std::size_t v = 0; v < aViews.size() && int(v) < nPerRow * nPerRow; ++v)
    {
        const SOcclusionView& record = aViews[v];
        const int x0 = int(v) % nPerRow * nTile;
        const int y0 = int(v) / nPerRow * nTile;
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
    }
    glFinish();
    // Only the read-back decides: an error a draw left behind does not spoil the depth.
    for (int nDrain = 0; nDrain < 16 && glGetError() != GL_NO_ERROR; ++nDrain)
    {
    }
    afDepth.assign(std::size_t(nSize) * std::size_t(nSize), 1.0f);
    glReadPixels(0, 0, nSize, nSize, GL_DEPTH_COMPONENT, GL_FLOAT, afDepth.data());
    const bool bRead = glGetError() == GL_NO_ERROR;

    glPopAttrib();
    glDepthFunc(GL_LESS);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    context.ReleaseFramebuffer();
    m_model.SetShadowPass(bSavedShadowPass);
    m_model.SetAmbientOcclusionRendering(false);
    m_model.SetTransparencyStyle(nSavedTransparency);
    if (pOwnRenderer)
        pOwnRenderer.reset();
    previous.Restore();
    return bRead;
}
