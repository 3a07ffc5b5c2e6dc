/*
 * Draws the cards of a tree into square canvases that share one atlas layout and reads each canvas
 * back as bytes. BeginBillboards saves the model settings it changes and sets up the GL state,
 * EndBillboards puts the settings back, and drawing works only between the two. One call of
 * RenderBillboardChannels may take fewer passes than it is given: it draws a leading run of them
 * together and returns the length of that run, so a caller has to come back with the rest. A
 * return of zero means nothing was drawn.
 */
#include "render/CBillboardRenderer.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "geometry/SBillboardView.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/SCachedShader.h"
#include "render/SShaderConstants.h"
#include "scene/forces/CForceObject.h"

#include <GL/glew.h>

#include <algorithm>

CBillboardRenderer::CBillboardRenderer(CTreeModel& model) : m_model(model)
{
}

CBillboardRenderer::~CBillboardRenderer()
{
    // Does nothing after an explicit EndBillboards, since that clears m_bActive.
    EndBillboards();
}

bool CBillboardRenderer::BeginBillboards(int nResolution)
{
    COffscreenGLContext& context = COffscreenGLContext::Get();
    // The context has to be current before a framebuffer can be bound in it. A failure here leaves
    // m_bActive false and the model untouched, so EndBillboards has nothing to undo.
    if (nResolution <= 0 || !context.MakeCurrent() || !context.BindFramebuffer(nResolution, nResolution))
        return false;
    m_nResolution = nResolution;
    m_bActive = true;
    // EndBillboards later tells from this pointer whether to drop a temporary renderer or to
    // reload the shaders of the model's own.
    if (m_model.GetRenderer() == nullptr)
        m_pOwnRenderer = std::make_unique<CModelRenderer>(m_model);
    m_strSavedRenderMode = m_model.GetRenderModeName();
    m_nSavedTransparencyStyle = m_model.GetTransparencyStyle();
    // Cut out by alpha test, never blended: coverage is all or nothing per pixel.
    m_model.SetTransparencyStyle(1);
    m_model.SetBillboardRendering(true);
    // Anisotropic filtering at any level takes a software driver's slow sampling path, about three
    // quarters of the passes' time; the cards are looked at straight on and from far away.
    m_nSavedTextureFilterLevel = m_model.GetTextureFilterLevel();
    m_model.SetTextureFilterLevel(0);
    // The last tree window drawn leaves its depth fade in the shared constants; cards never fade.
    float* pFade = &g_ShaderConstants[SShaderConstants::knDepthFade];
    std::copy(pFade, pFade + 3, m_afSavedDepthFade);
    std::fill(pFade, pFade + 3, 0.0f);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    // Rows are packed without gaps or padding, so that glReadPixels fills exactly the res * res *
    // 4 bytes that RenderBillboardChannels allocates per target.
    glPixelStorei(GL_PACK_ROW_LENGTH, nResolution);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Matched by the glPopAttrib in EndBillboards; it covers the enable switches below but not the
    // viewport or the depth function.
    glPushAttrib(GL_ENABLE_BIT);
    glViewport(0, 0, nResolution, nResolution);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    return true;
}

namespace
{
// The canvases one pass may hold at once, all targets together.
constexpr std::size_t kuTargetBudgetBytes = std::size_t(256) << 20;
} // namespace

std::size_t CBillboardRenderer::RenderBillboardChannels(const std::vector<SBillboardPass>& aPasses,
                                                        const std::vector<SBillboardView>& aViews,
                                                        std::vector<std::vector<std::uint8_t>>& aaPixels)
{
    aaPixels.clear();
    if (!m_bActive || aPasses.empty())
        return 0;
    COffscreenGLContext& context = COffscreenGLContext::Get();
    context.MakeCurrent();
    const int res = m_nResolution;
    const std::size_t uBytes = std::size_t(res) * std::size_t(res) * 4;
    // The count is bounded by the passes given, the driver's targets and the memory budget. At a
    // resolution of 2048 a canvas takes 16 MiB, so the budget allows 16; at 16384 the division
    // gives 0 and the inner maximum raises it to one.
    std::size_t uCount = std::min<std::size_t>(
        {aPasses.size(), std::size_t(COffscreenGLContext::GetMaxColorTargets()),
         std::max<std::size_t>(1, kuTargetBudgetBytes / std::max<std::size_t>(uBytes, 1))});
    // Passes drawn together share the cards' cameras and the drawing state of their modes.
    const int nKind = CModelRenderer::GetRenderModeStateKind(aPasses[0].m_strRenderMode);
    // Cuts the run at the first pass that differs from pass 0. Heights of 0, 0, 5, 0 give a run of
    // two; the fourth pass is not pulled forward, because the caller counts passes from the front.
    for (std::size_t i = 1; i < uCount; ++i)
        if (aPasses[i].m_fTopDownHeight != aPasses[0].m_fTopDownHeight ||
            CModelRenderer::GetRenderModeStateKind(aPasses[i].m_strRenderMode) != nKind)
        {
            uCount = i;
            break;
        }
    // A canvas of several targets the driver cannot make leaves one pass per channel.
    if (uCount > 1 && !context.BindFramebuffer(res, res, int(uCount)))
        uCount = 1;
    std::vector<std::string> astrModes;
    for (std::size_t i = 0; i < uCount; ++i)
        astrModes.push_back(aPasses[i].m_strRenderMode);
    // The order of the joined modes is the order of the colour targets: the clears and the reads
    // below use the same index for pass and attachment.
    m_model.SetRenderModeName(JoinRenderModes(astrModes));
    m_model.LoadShaders();
    context.MakeCurrent();
    // For a single target this is the first bind of the call, as the test above is skipped for it
    // or has just failed with more.
    if (!context.BindFramebuffer(res, res, int(uCount)))
        return 0;
    glViewport(0, 0, res, res);
    for (std::size_t i = 0; i < uCount; ++i)
    {
        const float* c = aPasses[i].m_afClearColor;
        // Alpha starts at zero whatever the pass's clear colour, so pixels that no card covers
        // keep it.
        const float afClear[4] = {c[0], c[1], c[2], 0.0f};
        glClearBufferfv(GL_COLOR, GLint(i), afClear);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    for (const SBillboardView& card : aViews)
    {
        const float d = card.m_fDepth;
        const float W = card.m_fWidth;
        const float H = card.m_fHeight;
        // Written as a negated test so that NaN sizes are skipped along with zero and negative
        // ones.
        if (!(d > 0.0f && W > 0.0f && H > 0.0f))
            continue;
        SCameraView view;
        view.m_vDirection = card.m_vDirection;
        view.m_matProjection.SetIdentity();
        // The eye stands 2d before the card's centre, so near d and far 3d enclose a slab reaching
        // d to either side of it. With d = 10 the eye is 20 away and the planes lie at 10 and 30.
        view.m_matProjection.Ortho(-0.5f * W, 0.5f * W, -0.5f * H, 0.5f * H, d, 3.0f * d);
        view.m_matView.SetIdentity();
        view.m_matView.LookAt(card.m_vCenter - card.m_vDirection * (2.0f * d), card.m_vCenter, card.m_vUp);
        view.m_fNear = d;
        view.m_fFar = 3.0f * d;
        view.m_bOrthographic = true;
        view.m_fTopDownHeight = aPasses[0].m_fTopDownHeight;
        // The cell comes as fractions of the canvas: at 1024, an offset of 0.25 and a scale of 0.5
        // give a viewport starting at 256 and 512 wide.
        view.m_anViewport[0] = int(float(res) * card.m_vAtlasOffset[0]);
        view.m_anViewport[1] = int(float(res) * card.m_vAtlasOffset[1]);
        view.m_anViewport[2] = int(float(res) * card.m_vAtlasScale[0]);
        view.m_anViewport[3] = int(float(res) * card.m_vAtlasScale[1]);
        view.m_nViewWidth = view.m_anViewport[2];
        view.m_nViewHeight = view.m_anViewport[3];
        view.m_bFixedViewport = true;
        view.UpdateFromMatrices();
        glViewport(view.m_anViewport[0], view.m_anViewport[1], view.m_anViewport[2], view.m_anViewport[3]);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(view.m_matProjection.m_afData);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(view.m_matView.m_afData);
        m_model.Draw(-1, false, view, false);
        DrawGeometryForces();
    }
    // Reading into memory waits for the cards drawn; nothing is left to wait for after it.
    aaPixels.resize(uCount);
    for (std::size_t i = 0; i < uCount; ++i)
    {
        aaPixels[i].assign(uBytes, 0);
        // Reads come from one attachment at a time, so each target is selected before its pixels
        // are fetched, bottom row first and in BGRA order.
        glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + i));
        glReadPixels(0, 0, res, res, GL_BGRA, GL_UNSIGNED_BYTE, aaPixels[i].data());
    }
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return uCount;
}

void CBillboardRenderer::EndBillboards()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    COffscreenGLContext& context = COffscreenGLContext::Get();
    context.MakeCurrent();
    glPopAttrib();
    // The depth function is not part of GL_ENABLE_BIT, so the pop above does not bring it back;
    // GL_LESS is GL's default.
    glDepthFunc(GL_LESS);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    context.ReleaseFramebuffer();
    m_model.SetTransparencyStyle(m_nSavedTransparencyStyle);
    m_model.SetBillboardRendering(false);
    m_model.SetTextureFilterLevel(m_nSavedTextureFilterLevel);
    std::copy(m_afSavedDepthFade, m_afSavedDepthFade + 3, &g_ShaderConstants[SShaderConstants::knDepthFade]);
    // The mode name goes back before LoadShaders below, which would otherwise load for the last
    // billboard mode.
    m_model.SetRenderModeName(m_strSavedRenderMode);
    if (m_pOwnRenderer)
        m_pOwnRenderer.reset();
    else
        m_model.LoadShaders();
}

void CBillboardRenderer::DrawGeometryForces()
{
    // Attribute locations every program of this system uses.
    constexpr GLuint c_uiPosition = 0;
    constexpr GLuint c_uiNormal = 1;
    constexpr GLuint c_uiTexCoords = 4;
    constexpr GLuint c_uiColor = 11;
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (CForceObject* pForce : m_model.GetForces())
    {
        SMatrix4x4 matWorld;
        // The mesh's world matrix is handed to UseMeshProgram along with the material; a force
        // without a mesh is passed over.
        const SSkinMesh* pSkin = pForce != nullptr ? pForce->GetModelMesh(matWorld) : nullptr;
        if (pSkin == nullptr)
            continue;
        ZelProperty* pMaterial = pForce->FindProperty(u"Mesh:Material:Material");
        // The program is chosen before glBegin, because GL refuses to change it between glBegin
        // and glEnd. A force without the property draws with material 0.
        m_model.UseMeshProgram(pMaterial != nullptr ? pMaterial->GetInt() : 0, matWorld, false, afWhite);
        const SSkinMesh& skin = *pSkin;
        glBegin(GL_TRIANGLES);
        // One or two indices left over at the end form no triangle and are ignored.
        for (std::uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
        {
            for (std::uint32_t c = 0; c < 3; ++c)
            {
                const std::uint32_t n = skin.m_pIndices[i + c];
                if (n >= skin.m_uiNumVertices)
                    continue;
                const SMeshVertex& v = skin.m_pVertices[n];
                glVertexAttrib4f(c_uiNormal, v.m_vecNormal.x, v.m_vecNormal.y, v.m_vecNormal.z, 0.0f);
                glVertexAttrib4f(c_uiTexCoords, v.m_afTexCoords[0], v.m_afTexCoords[1], 0.0f, 0.0f);
                glVertexAttrib4fv(c_uiColor, afWhite);
                // The position last: it sends the vertex.
                glVertexAttrib4f(c_uiPosition, v.m_vecPosition.x, v.m_vecPosition.y, v.m_vecPosition.z, 1.0f);
            }
        }
        glEnd();
    }
    glUseProgram(0);
}
