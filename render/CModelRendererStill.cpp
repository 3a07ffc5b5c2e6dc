#include "render/CModelRenderer.h"

#include "assets/CAssets.h"
#include "framework/SCameraView.h"
#include "framework/ZelSysApp.h"
#include "mesh/CTreeBuffer.h"
#include "model/CTreeModel.h"
#include "render/CFrameTarget.h"
#include "render/SShaderConstants.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace
{

void AppendInts(std::vector<std::uint64_t>& auKey, GLenum eName, int nCount)
{
    GLint anValues[4] = {0, 0, 0, 0};
    glGetIntegerv(eName, anValues);
    for (int i = 0; i < nCount; ++i)
        auKey.push_back(std::uint32_t(anValues[i]));
}

// The state a pass inherits from the frame and no batch sets again.
void AppendFrameState(std::vector<std::uint64_t>& auKey)
{
    AppendInts(auKey, GL_VIEWPORT, 4);
    AppendInts(auKey, GL_SCISSOR_BOX, 4);
    AppendInts(auKey, GL_DRAW_FRAMEBUFFER_BINDING, 1);
    AppendInts(auKey, GL_POLYGON_MODE, 2);
    AppendInts(auKey, GL_COLOR_WRITEMASK, 4);
    AppendInts(auKey, GL_FRONT_FACE, 1);
    AppendInts(auKey, GL_BLEND_EQUATION_RGB, 1);
    AppendInts(auKey, GL_BLEND_SRC_RGB, 1);
    AppendInts(auKey, GL_BLEND_DST_RGB, 1);
    static const GLenum s_aeEnables[] = {GL_SCISSOR_TEST, GL_MULTISAMPLE, GL_CLIP_PLANE0, GL_CLIP_PLANE1,
                                         GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5,
                                         GL_STENCIL_TEST, GL_LINE_SMOOTH};
    std::uint64_t uEnables = 0;
    for (const GLenum eEnable : s_aeEnables)
        uEnables = uEnables << 1 | (glIsEnabled(eEnable) == GL_TRUE ? 1u : 0u);
    auKey.push_back(uEnables);
    for (GLenum i = 0; i < 6; ++i)
    {
        GLdouble adPlane[4] = {0.0, 0.0, 0.0, 0.0};
        glGetClipPlane(GL_CLIP_PLANE0 + i, adPlane);
        for (const double d : adPlane)
        {
            std::uint64_t uBits = 0;
            std::memcpy(&uBits, &d, sizeof(uBits));
            auKey.push_back(uBits);
        }
    }
}

// The colour, then depth and stencil, of the viewport as the frame uFrame holds them.
void ReadViewport(const GLint anViewport[4], GLuint uFrame, std::vector<std::uint32_t>& auPixels)
{
    const std::size_t nPixels = std::size_t(anViewport[2]) * std::size_t(anViewport[3]);
    auPixels.resize(nPixels * 2);
    GLint nRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &nRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, uFrame);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(anViewport[0], anViewport[1], anViewport[2], anViewport[3], GL_RGBA, GL_UNSIGNED_BYTE,
                 auPixels.data());
    glReadPixels(anViewport[0], anViewport[1], anViewport[2], anViewport[3], GL_DEPTH_STENCIL,
                 GL_UNSIGNED_INT_24_8, auPixels.data() + nPixels);
    glPopClientAttrib();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(nRead));
}

// Whether the bound framebuffer holds what the kept target copies sample for sample: 8-bit colour
// with alpha, 24-bit depth and 8-bit stencil, one sample a pixel.
bool IsKeptTargetFormat()
{
    GLint anBits[6] = {0, 0, 0, 0, 0, 0};
    const GLenum aeNames[6] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    for (int i = 0; i < 6; ++i)
        glGetIntegerv(aeNames[i], anBits + i);
    return anBits[0] == 8 && anBits[1] == 8 && anBits[2] == 8 && anBits[3] == 8 && anBits[4] == 24 &&
           anBits[5] == 8 && CFrameTarget::BoundFramebufferSamples() == 0;
}

} // namespace

void CModelRenderer::CopyViewport(const int anViewport[4], std::uint32_t uFrom, std::uint32_t uTo)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, uFrom);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, uTo);
    const GLint nX1 = anViewport[0] + anViewport[2];
    const GLint nY1 = anViewport[1] + anViewport[3];
    glBlitFramebuffer(anViewport[0], anViewport[1], nX1, nY1, anViewport[0], anViewport[1], nX1, nY1,
                      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
}

void CModelRenderer::SetStillPassKey(const std::vector<std::uint64_t>* pFrameKey, bool bActiveViewMoves)
{
    m_pStillFrameKey = pFrameKey;
    m_bActiveViewMoves = bActiveViewMoves;
}

void CModelRenderer::ReleaseKeptPass()
{
    ++m_uKeptPassReleases;
    if (m_pKeptTarget)
        m_pKeptTarget->Release();
    m_aKeptPasses.clear();
}

void CModelRenderer::AppendBatchKey(int nKind, int nClass, const CTreeBuffer& batch, std::uint32_t uiFirst,
                                    std::uint32_t uiCount)
{
    std::vector<std::uint64_t>& auKey = m_auWalkKey;
    auKey.push_back(std::uint64_t(std::uint32_t(nKind)) << 32 | std::uint32_t(nClass));
    auKey.push_back(std::uint64_t(reinterpret_cast<std::uintptr_t>(&batch)));
    auKey.push_back(std::uint64_t(batch.GetRevision()) << 32 | batch.GetPrimitiveCount());
    auKey.push_back(std::uint64_t(uiFirst) << 32 | uiCount);
    AppendInts(auKey, GL_CURRENT_PROGRAM, 1);
    // The uniforms every program reads, as the draw would upload them.
    const float* pfValues = g_ShaderConstants.Data();
    for (int i = 0; i < SShaderConstants::knFloats; i += 2)
    {
        std::uint64_t uBits = 0;
        std::memcpy(&uBits, pfValues + i, sizeof(uBits));
        auKey.push_back(uBits);
    }
    // The material's textures and the class's states.
    GLint nActive = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    for (GLenum i = 0; i < 9; ++i)
    {
        glActiveTexture(GL_TEXTURE0 + i);
        AppendInts(auKey, GL_TEXTURE_BINDING_2D, 1);
    }
    glActiveTexture(GLenum(nActive));
    AppendInts(auKey, GL_DEPTH_FUNC, 1);
    AppendInts(auKey, GL_DEPTH_WRITEMASK, 1);
    AppendInts(auKey, GL_BLEND_SRC_ALPHA, 1);
    AppendInts(auKey, GL_BLEND_DST_ALPHA, 1);
    GLfloat afValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_DEPTH_RANGE, afValues);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, afValues + 2);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, afValues + 3);
    for (const float f : afValues)
    {
        std::uint32_t uBits = 0;
        std::memcpy(&uBits, &f, sizeof(uBits));
        auKey.push_back(uBits);
    }
    static const GLenum s_aeEnables[] = {GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_SAMPLE_ALPHA_TO_COVERAGE,
                                         GL_POLYGON_OFFSET_FILL, GL_CULL_FACE, GL_LINE_SMOOTH};
    std::uint64_t uEnables = 0;
    for (const GLenum eEnable : s_aeEnables)
        uEnables = uEnables << 1 | (glIsEnabled(eEnable) == GL_TRUE ? 1u : 0u);
    auKey.push_back(uEnables);
}

bool CModelRenderer::IsPassKeepable(const int anViewport[4]) const
{
    // Settled views only: the wind (with the capture a layout's views share) and images draw every pass.
    ZelSysApp* pApp = ZelSysApp::Get();
    return m_pStillFrameKey != nullptr && g_ShaderConstants[SShaderConstants::knWindSwitch] < 0.5f &&
           !m_model.IsBillboardRendering() && (pApp == nullptr || !pApp->IsRenderingImage()) && anViewport[2] > 0 &&
           anViewport[3] > 0 && IsKeptTargetFormat();
}

void CModelRenderer::BeginStillKey(const SCameraView& view)
{
    m_auWalkKey = *m_pStillFrameKey;
    // The view's own camera: the frame's key leaves the views' cameras to their passes.
    const auto AppendFloats = [this](const float* pfValues, int nCount) {
        for (int i = 0; i < nCount; ++i)
        {
            std::uint32_t uBits = 0;
            std::memcpy(&uBits, pfValues + i, sizeof(uBits));
            m_auWalkKey.push_back(uBits);
        }
    };
    AppendFloats(view.m_matView.m_afData, 16);
    AppendFloats(view.m_matProjection.m_afData, 16);
    for (const int nValue : view.m_anViewport)
        m_auWalkKey.push_back(std::uint32_t(nValue));
    m_auWalkKey.push_back(m_uProgramGeneration);
    m_auWalkKey.push_back(std::hash<std::string>()(m_model.GetRenderModeName()));
    m_auWalkKey.push_back(std::uint64_t(std::uint32_t(m_model.GetTransparencyStyle())) << 32 |
                          std::uint32_t(m_nMainPassKind));
    m_auWalkKey.push_back(std::uint64_t(std::uint32_t(m_model.GetTextureFilterLevel())) << 1 |
                          (m_model.IsWireframeOverlay() ? 1u : 0u));
    const CAssets* pAssets = m_model.GetAssets();
    m_auWalkKey.push_back(pAssets != nullptr ? pAssets->GetTextureRevision() : 0);
    AppendFrameState(m_auWalkKey);
}

std::uint64_t CModelRenderer::WalkStillKey(const SCameraView& view)
{
    BeginStillKey(view);
    // The pass walked without its draws: each batch adds what its draw would read. The walk counts
    // the primitives as the draw does: a kept pass shows as many.
    const std::uint64_t uBefore = m_uiDrawnPrimitives;
    m_bKeyWalk = true;
    DrawModelGeometry(view);
    m_bKeyWalk = false;
    const std::uint64_t uWalked = m_uiDrawnPrimitives;
    m_uiDrawnPrimitives = uBefore;
    return uWalked;
}

void CModelRenderer::DrawStillPass(const SCameraView& view)
{
    GLint anViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, anViewport);
    const std::array<int, 4> anRect = {anViewport[0], anViewport[1], anViewport[2], anViewport[3]};
    const auto itKept = std::find_if(m_aKeptPasses.begin(), m_aKeptPasses.end(),
                                     [&anRect](const SKeptPass& kept) { return kept.m_anViewport == anRect; });
    // A walk ahead keeps nothing and shows nothing kept. A view whose pass may show as kept is
    // left to the frame; one whose camera, settings or frame differ from what it keeps is drawn
    // anew there, so ahead. The batches' part of the key is left to the frame: walking it here too
    // would cost every kept frame a walk a view.
    if (m_bPassesAhead)
    {
        bool bMayShowKept = itKept != m_aKeptPasses.end() && IsPassKeepable(anViewport);
        if (bMayShowKept)
        {
            BeginStillKey(view);
            bMayShowKept = KeyBeginsWith(itKept->m_auKey, m_auWalkKey);
        }
        if (!bMayShowKept)
            DrawModelGeometry(view);
        return;
    }
    // The view being moved draws every pass: keeping it would only cost a copy a frame.
    if (m_pWalkOnlyKey == nullptr && m_pStillFrameKey != nullptr && m_bActiveViewMoves && view.m_bActiveView)
    {
        if (itKept != m_aKeptPasses.end())
            m_aKeptPasses.erase(itKept);
        DrawModelGeometry(view);
        return;
    }
    GLint nFrame = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nFrame);
    if (!IsPassKeepable(anViewport))
    {
        if (m_pWalkOnlyKey != nullptr)
        {
            m_pWalkOnlyKey->clear();
            return;
        }
        m_aKeptPasses.clear();
        DrawModelGeometry(view);
        return;
    }
    const std::uint64_t uWalked = WalkStillKey(view);
    if (m_pWalkOnlyKey != nullptr)
    {
        m_pWalkOnlyKey->swap(m_auWalkKey);
        m_uWalkOnlyPrimitives = uWalked;
        return;
    }
    // And what the view held before the pass: the background and whatever the frame drew first.
    ReadViewport(anViewport, GLuint(nFrame), m_auBefore);
    if (m_pKeptTarget && m_pKeptTarget->GetFramebuffer() != 0 && itKept != m_aKeptPasses.end() &&
        m_auWalkKey == itKept->m_auKey && m_auBefore == itKept->m_auBefore)
    {
        CopyViewport(anViewport, m_pKeptTarget->GetFramebuffer(), GLuint(nFrame));
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nFrame));
        m_uiDrawnPrimitives = uWalked;
        ++m_uKeptPassesShown;
        return;
    }
    // The target's pixels under this viewport become this pass's: kept passes there go.
    const auto Overlaps = [&anRect](const SKeptPass& kept) {
        const std::array<int, 4>& an = kept.m_anViewport;
        return an[0] < anRect[0] + anRect[2] && anRect[0] < an[0] + an[2] && an[1] < anRect[1] + anRect[3] &&
               anRect[1] < an[1] + an[3];
    };
    m_aKeptPasses.erase(std::remove_if(m_aKeptPasses.begin(), m_aKeptPasses.end(), Overlaps), m_aKeptPasses.end());
    DrawModelGeometry(view);
    if (!m_pKeptTarget)
        m_pKeptTarget = std::make_unique<CFrameTarget>();
    // The target covers the framebuffer up to the viewport's far corner; built anew, it holds none
    // of the other views' passes.
    const int nWidth = m_pKeptTarget->GetWidth();
    const int nHeight = m_pKeptTarget->GetHeight();
    if (!m_pKeptTarget->Build(std::max(nWidth, anViewport[0] + anViewport[2]),
                              std::max(nHeight, anViewport[1] + anViewport[3])))
    {
        m_aKeptPasses.clear();
        return;
    }
    if (m_pKeptTarget->GetWidth() != nWidth || m_pKeptTarget->GetHeight() != nHeight)
        m_aKeptPasses.clear();
    CopyViewport(anViewport, GLuint(nFrame), m_pKeptTarget->GetFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nFrame));
    SKeptPass& kept = m_aKeptPasses.emplace_back();
    kept.m_anViewport = anRect;
    kept.m_auKey.swap(m_auWalkKey);
    kept.m_auBefore.swap(m_auBefore);
}

bool CModelRenderer::KeyStillPass(const SCameraView& view, std::vector<std::uint64_t>& auKey,
                                  std::uint64_t& uPrimitives)
{
    auKey.clear();
    m_uWalkOnlyPrimitives = 0;
    // A pass drawn in parts draws whatever the walk asks.
    if (m_pMainParts != nullptr || m_pStillFrameKey == nullptr)
        return false;
    m_pWalkOnlyKey = &auKey;
    Draw(view, false);
    m_pWalkOnlyKey = nullptr;
    uPrimitives = m_uWalkOnlyPrimitives;
    return !auKey.empty();
}

void CModelRenderer::NoteKeptPassShown(std::uint64_t uPrimitives)
{
    m_uiDrawnPrimitives = uPrimitives;
    ++m_uKeptPassesShown;
}
