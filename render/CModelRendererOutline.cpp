/*
 * Draws the coloured edges round selected and hovered geometry, the wire lines over a selection
 * and the tint on generators feeding a selected force. An outline takes two steps: the shape's
 * inside is marked in the stencil, then thick lines are drawn wherever that mark is absent. The
 * marking prefers a cached mask image, looked up by a hash of what shapes it and filled on the
 * processor, by split passes or by ordinary sweeps; without an image the geometry itself marks the
 * stencil. The global shader constants carry matrices and colour between these steps, so they must
 * hold the right view before a mask is keyed or drawn.
 */
#include "render/CModelRenderer.h"

#include "framework/SCameraView.h"
#include "framework/ZelSysApp.h"
#include "mesh/CTreeBuffer.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/CDepthMaskRaster.h"
#include "render/COutlineImage.h"
#include "render/CParallelPassDrawer.h"
#include "render/SRecordedDraw.h"
#include "render/CTreeBufferGL.h"
#include "render/SShaderConstants.h"
#include "scene/SceneDrawing.h"
#include "scene/forces/CForceObject.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr float kafSelectionColor[4] = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr float kafHoverColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kafForceSourceColor[4] = {1.0f, 1.0f, 0.5f, 1.0f};
// The "Wireframe" selection style's lines over the selection, beneath its outline.
constexpr float kafSelectionWireColor[4] = {0.0f, 0.0f, 0.0f, 0.5f};

} // namespace

// Anything that can change the mask's pixels has to be mixed in here, or an outdated mask would be
// taken for a current one. The colour is left out on purpose: it is applied while composing, so
// the same mask serves whatever the colour.
std::uint64_t CModelRenderer::OutlineImageKey(int nKind) const
{
    std::uint64_t uHash = 1469598103934665603ull;
    // Xor first, then multiply, so the order of the values counts as well as the values
    // themselves.
    const auto Mix = [&uHash](std::uint64_t uValue) { uHash = (uHash ^ uValue) * 1099511628211ull; };
    const auto MixFloats = [&Mix](const float* pValues, int nCount) {
        for (int i = 0; i < nCount; ++i)
        {
            std::uint32_t uBits = 0;
            // Hashes the exact bit pattern, with no tolerance: the smallest camera movement gives
            // a new key.
            std::memcpy(&uBits, pValues + i, sizeof(uBits));
            Mix(uBits);
        }
    };
    ZelSysApp* pApp = ZelSysApp::Get();
    Mix(std::uint64_t(nKind));
    Mix(m_bOutlineAhead ? 1u : 0u);
    Mix(m_bProcessorMasks ? 1u : 0u);
    Mix(std::uint64_t(pApp != nullptr ? pApp->GetManipulatorMode() : 0));
    Mix(std::uint64_t(PreviewRow()));
    // Stands in for the contents of the hover and selection lists; the methods that rebuild those
    // lists raise this counter, so the lists need not be hashed.
    Mix(m_uOutlineListBuilds);
    Mix(reinterpret_cast<std::uintptr_t>(m_model.GetHoverObject()));
    // The matrices the mask is drawn with, as the view's own passes left them.
    const SShaderConstants& c = g_ShaderConstants;
    MixFloats(c.Data() + SShaderConstants::knViewProjection, 16);
    MixFloats(c.Data() + SShaderConstants::knObjectMatrix, 16);
    Mix(GeometryState());
    // The kind of wind picks the programs; a blowing wind's stamp changes with the rows that
    // move the vertices, which the view's passes set just before.
    Mix(std::uint64_t(CTreeBufferGL::GetWindDrawing()));
    if (c[SShaderConstants::knWindSwitch] >= 0.5f)
        Mix(m_uWindStamp);
    std::vector<CTreeBuffer*> apBuffers;
    std::vector<std::int32_t> anMaterials;
    std::vector<bool> abLeaves;
    for (CGenerator* pGenerator : m_model.GetComputeOrder())
    {
        if (pGenerator == nullptr)
            continue;
        Mix(reinterpret_cast<std::uintptr_t>(pGenerator));
        // Three flags packed into one value: a generator that is selected and wholly highlighted
        // but not hidden gives 1 | 4 = 5.
        Mix((pGenerator->IsSelected() ? 1u : 0u) | (pGenerator->IsHiddenOrIsolated() ? 2u : 0u) |
            (pGenerator->IsWholeGeneratorHighlighted() ? 4u : 0u));
        // A batch node's buffers are not among the render rows that the geometry state follows.
        if (CNode* pBatchNode = pGenerator->GetBatchNode())
        {
            apBuffers.clear();
            pBatchNode->GatherRenderBuffers(apBuffers, anMaterials, abLeaves);
            for (const CTreeBuffer* pBuffer : apBuffers)
            {
                // The address tells which buffer it is and the revision tells its contents, so
                // both a swapped buffer and an edited one change the key.
                Mix(reinterpret_cast<std::uintptr_t>(pBuffer));
                Mix(pBuffer != nullptr ? pBuffer->GetRevision() : 0u);
            }
        }
    }
    return uHash;
}

// Lets the caller leave before touching any GL state. A selected, visible generator is enough in
// every mode; selected parts inside its batches count only from manipulator mode 1 upwards, and
// only in the row being previewed.
bool CModelRenderer::HasSelectionToOutline(int nManipulatorMode) const
{
    // A negative row would wrap to a huge unsigned value here, so the single test against the row
    // count covers both ends.
    const std::size_t nRow = std::size_t(PreviewRow());
    for (CGenerator* pGenerator : m_model.GetComputeOrder())
    {
        if (pGenerator == nullptr || pGenerator->IsHiddenOrIsolated())
            continue;
        if (pGenerator->IsSelected())
            return true;
        const std::vector<CGenerator::RenderRow>& aRows = pGenerator->GetRenderRows();
        if (nManipulatorMode < 1 || nRow >= aRows.size())
            continue;
        for (const CGenerator::RenderBucket& bucket : aRows[nRow])
            for (const auto& [key, pBatch] : bucket)
                if (pBatch && !pBatch->m_selection.m_aIndices.empty())
                    return true;
    }
    return false;
}

// Returns false before changing any GL state when no image can be had, and the caller must then
// mark the stencil itself. On true the outline is composed and the stencil marked; popping the
// attributes restores settings but leaves those stencil values in the buffer for the edge lines
// that follow.
bool CModelRenderer::DrawOutlineFromImage(int nKind, const float afColor[4])
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Two pixels outside the silhouette, about as far as the lines of three pixels reached.
    const int nRadius = int(std::lround(2.0f * (pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f)));
    // The radius follows the display scale, rounding halves up: a ratio of 1 gives 2 pixels, 1.25
    // gives lround(2.5) = 3 and 2 gives 4.
    const COutlineImage::EMask eMask = m_pOutlineImage->BeginMask(OutlineImageKey(nKind), nRadius);
    if (eMask == COutlineImage::MaskUnavailable)
        return false;
    // The processor is tried only when a mask is really due. If it succeeds it has ended the mask
    // itself, so this whole block, EndMask included, must be skipped; a mask that is still current
    // goes straight to composing.
    if (eMask == COutlineImage::MaskToDraw && !DrawMaskOnProcessor(nKind))
    {
        // The front-most depth of whole cards, whatever the scene holds: the mask draws alone.
        glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT |
                     GL_POLYGON_BIT);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_DEPTH_TEST);
        // Together with depth writes this keeps the nearest surface at each pixel, whatever order
        // the batches are drawn in.
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        BeginFilledPass();
        // The split drawing may decline; the ordinary sweeps then draw the whole mask.
        if (!DrawMaskSideBySide(nKind))
            DrawSweeps(nKind, false);
        EndFilledPass();
        glPopAttrib();
        m_pOutlineImage->EndMask(m_bOutlineAhead);
    }
    // Depth-tested against the scene, which hides the outline where it hides the outlined; the
    // stencil marks the inside for the lines after it, whatever the depth there.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_POLYGON_BIT);
    glEnable(GL_BLEND);
    // Alpha is added rather than mixed so that an opaque target stays opaque. With the colour's
    // factors, a fragment of alpha 0.5 over alpha 1 would leave 0.5 * 0.5 + 1 * 0.5 = 0.75; the
    // sum is clamped to 1 in a fixed-point buffer.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The outline must not enter the depth buffer, or it would hide what is drawn later at those
    // pixels.
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    // The middle argument is the case of a failed depth test: replacing there too marks pixels
    // where the scene covers the shape.
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, afColor);
    m_pOutlineImage->Compose();
    glPopAttrib();
    UnbindShaderProgram();
    return true;
}

// All or nothing: a false return, even halfway through the generators, has drawn nothing with GL,
// and the caller draws the full mask through the driver. A true return means the mask has been
// both filled and ended.
bool CModelRenderer::DrawMaskOnProcessor(int nKind)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const SShaderConstants& c = g_ShaderConstants;
    // What the mask's programs do to a vertex beyond the matrices (the wind, a zone's anchor) and
    // what a node selection's lists hold stay the driver's.
    if (!m_bProcessorMasks || nKind != DrawSelectionStencil || m_bOutlineAhead ||
        (pApp != nullptr && pApp->GetManipulatorMode() > 0) || c[SShaderConstants::knWindSwitch] >= 0.5f ||
        glIsEnabled(GL_CULL_FACE) == GL_TRUE)
        return false;
    GLdouble adRange[2] = {0.0, 1.0};
    glGetDoublev(GL_DEPTH_RANGE, adRange);
    int nWidth = 0;
    int nHeight = 0;
    int nRadius = 0;
    // GetMaskShape must come before the size tests, since it fills in the width and height they
    // compare. Any depth range other than 0 to 1 is left to the driver.
    if (adRange[0] != 0.0 || adRange[1] != 1.0 || !m_pOutlineImage->GetMaskShape(nWidth, nHeight, nRadius) ||
        nWidth > CDepthMaskRaster::knMaxSize || nHeight > CDepthMaskRaster::knMaxSize)
        return false;
    // Made on first use and kept for later masks.
    if (!m_pMaskRaster)
        m_pMaskRaster = std::make_unique<CDepthMaskRaster>();
    CDepthMaskRaster& raster = *m_pMaskRaster;
    raster.Begin(nWidth, nHeight, c.Data() + SShaderConstants::knViewProjection, c.Data() + SShaderConstants::knTurntable);
    // Returns false for line geometry, which makes the callers below give up on the whole mask.
    // The source borrows pointers into the buffer instead of copying its arrays, so buffers that
    // were added should stay unaltered until Draw has run.
    const auto Add = [&raster](CTreeBuffer& buffer, bool bOffset) {
        if (buffer.m_bLines || buffer.GetPrimitive() == CTreeBuffer::EPrimitive::Lines)
            return false;
        CDepthMaskRaster::SSource source;
        source.m_pfPositions = CTreeBufferGL::Positions(buffer).data();
        source.m_nVertices = buffer.GetVertices().size();
        source.m_pIndices = buffer.GetIndices().data();
        source.m_nIndices = buffer.GetIndices().size();
        source.m_bQuads = buffer.GetPrimitive() == CTreeBuffer::EPrimitive::Quads;
        source.m_bOffset = bOffset;
        raster.Add(source);
        return true;
    };
    // What DrawGenerator draws of a selected generator into this stencil, batch for batch.
    const std::size_t nRow = std::size_t(PreviewRow());
    std::vector<CTreeBuffer*> apBuffers;
    std::vector<std::int32_t> anMaterials;
    std::vector<bool> abLeaves;
    for (CGenerator* pGenerator : m_model.GetComputeOrder())
    {
        if (pGenerator == nullptr || pGenerator->IsHiddenOrIsolated() || !pGenerator->IsSelected())
            continue;
        if (CNode* pBatchNode = pGenerator->GetBatchNode())
        {
            // Refresh before gathering, so that the pointers collected next belong to up-to-date
            // buffers.
            pGenerator->RefreshBatchBuffers();
            apBuffers.clear();
            anMaterials.clear();
            abLeaves.clear();
            pBatchNode->GatherRenderBuffers(apBuffers, anMaterials, abLeaves);
            // Null and empty buffers are passed over without failing; only a buffer that has
            // geometry the raster can't take ends the attempt.
            for (CTreeBuffer* pBuffer : apBuffers)
                if (pBuffer != nullptr && pBuffer->HasGeometry() && !Add(*pBuffer, true))
                    return false;
            // A generator with a batch node is drawn from that node alone; going on to its render
            // rows would add it a second time.
            continue;
        }
        const std::vector<CGenerator::RenderRow>& aRows = pGenerator->GetRenderRows();
        if (nRow >= aRows.size())
            continue;
        for (const CGenerator::RenderBucket& bucket : aRows[nRow])
        {
            for (const auto& [key, pBatch] : bucket)
            {
                const int nClass = key.first;
                // Classes 16 and 17 are left out of the mask just like those out of range, and the
                // attempt goes on.
                if (!pBatch || nClass < 0 || nClass >= knClasses || nClass == 16 || nClass == 17 ||
                    !pBatch->HasGeometry())
                    continue;
                // Class 15 and line geometry can't simply be left out, as the mask would lack a
                // part of the selection; the driver takes over the whole of it.
                if (nClass == 15 || !Add(*pBatch, false))
                    return false;
            }
        }
    }
    const float* pfOutline = raster.Draw(nRadius).data();
    int anRect[4];
    // Takes the place of EndMask for this path. The pixels still belong to the raster, so they
    // must be handed over before it begins another mask; a null rectangle says that the raster
    // reported none.
    m_pOutlineImage->EndMaskWithOutline(pfOutline, raster.GetOutlineRect(anRect) ? anRect : nullptr);
    m_uProcessorMaskTriangles += raster.GetTriangleCount();
    return true;
}

// The choice rests on the primitive count of the last main pass, not on the size of the selection.
// False sends the caller back to the ordinary sweeps.
bool CModelRenderer::DrawMaskSideBySide(int nKind)
{
    // A big selection's mask costs its vertices as the view's pass does: where that pass is split,
    // so is the mask, unless the side contexts are drawing views ahead.
    if (!m_bPassSplitting || m_uLastMainPrimitives < CParallelPassDrawer::knMinPassPrimitives ||
        !MakePassDrawer() || m_pPassDrawer->HasPassesAhead())
        return false;
    // The list is a member reused from mask to mask, so draws left from the previous one have to
    // go first.
    m_aMaskDraws.clear();
    RecordSweeps(nKind, m_aMaskDraws);
    if (!m_pPassDrawer->DrawBeside(m_aMaskDraws))
        return false;
    m_uSplitMaskPrimitiveTotal += m_pPassDrawer->GetSharedPrimitives();
    return true;
}

// Changes stencil, depth, colour mask, polygon and line state without restoring it, so callers
// must push those attributes before and pop them after.
void CModelRenderer::DrawOutline(int nStencilKind, int nLinesKind, const float afColor[4])
{
    g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, afColor);
    glColor4fv(afColor);
    const bool bImage = DrawOutlineFromImage(nStencilKind, afColor);
    if (!bImage)
    {
        // Without an image the outlined geometry itself sets the stencil, whatever the depth.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 1);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        BeginFilledPass();
        DrawSweeps(nStencilKind, false);
        EndFilledPass();
    }
    // Edges where the stencil is not set: of every batch without an image, else of the small
    // batches only, whose edge-on parts (fins, cards seen from the side) no image holds.
    glEnable(GL_STENCIL_TEST);
    // Only the lowest stencil bit is compared: a pixel holding 1 rejects the line and one holding
    // 0 accepts it.
    glStencilFunc(GL_NOTEQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Lines are centred on the edge, so with the inner half rejected by the stencil about 1.5 of
    // the 3 pixels show outside a silhouette.
    glLineWidth(3.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    m_uLinedPrimitives = bImage ? knLinedPrimitives : 0;
    DrawSweeps(nLinesKind, false);
    // Back to no limit, so that a later sweep doesn't lose its big batches.
    m_uLinedPrimitives = 0;
}

// Zero means no limit. Otherwise the limit itself still passes: with a limit of 100, a batch of
// 100 primitives gets its lines and one of 101 does not.
bool CModelRenderer::IsLinedInOutline(std::uint32_t uPrimitives) const
{
    return m_uLinedPrimitives == 0 || uPrimitives <= m_uLinedPrimitives;
}

void CModelRenderer::ReleaseOutlineImages()
{
    m_pOutlineImage->Release();
}

int CModelRenderer::GetProgramsMadeOnUse() const
{
    return m_nProgramsMadeOnUse + m_pOutlineImage->GetProgramsTried();
}

// Runs the selection's image path for a given view outside the usual outline drawing, then puts
// back the viewport, the shader constants and the wind setting it disturbed. No edge lines are
// drawn here. It returns false without an application, where OpenGL is not allowed, for an empty
// viewport or when no image can be had.
bool CModelRenderer::DrawOutlineAhead(const SCameraView& view)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || !pApp->IsOpenGLAllowed() || view.m_anViewport[2] <= 0 || view.m_anViewport[3] <= 0)
        return false;
    // What the frame left for the drawing after it.
    const SShaderConstants constants = g_ShaderConstants;
    const int nWind = CTreeBufferGL::GetWindDrawing();
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(view.m_anViewport[0], view.m_anViewport[1], view.m_anViewport[2], view.m_anViewport[3]);
    // Must come before the image is asked for, because the key hashes these matrices and the mask
    // is drawn with them.
    UpdateShaderConstants(view);
    // The flag goes into the key and to EndMask, and keeps the mask off the processor path; it has
    // to be cleared again before any ordinary outline.
    m_bOutlineAhead = true;
    const bool bDrawn = DrawOutlineFromImage(DrawSelectionStencil, kafSelectionColor);
    m_bOutlineAhead = false;
    glPopAttrib();
    g_ShaderConstants = constants;
    CTreeBufferGL::SetWindDrawing(nWind);
    return bDrawn;
}

// The early returns stand before the rebuild, so lists that went dirty while no highlight is due
// stay dirty and are rebuilt once, when it next shows.
void CModelRenderer::DrawHoverHighlight(const SCameraView& view)
{
    ZelDisplayObject* pHover = m_model.GetHoverObject();
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pHover == nullptr)
        return;
    // Nodes light up only while space is held.
    if (pHover->IsNode() && (pApp == nullptr || !pApp->IsKeyDown(' ')))
        return;
    // The primary button turning the view hides the outline; the same button holding an asset's
    // drag over a generator shows where the asset goes.
    if (view.m_bNavigating && pApp != nullptr && pApp->GetInteractionState(0))
        return;
    if (m_model.AreHoverBuffersDirty())
    {
        for (CGenerator* pGenerator : m_model.GetGenerators())
        {
            if (pGenerator != nullptr)
                RebuildHoverBuffers(*pGenerator, PreviewRow(), pHover);
        }
        m_model.ClearHoverBuffersDirty();
        // Changes the image key; without it the mask of the former lists could be reused.
        ++m_uOutlineListBuilds;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT |
                 GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    DrawOutline(DrawHoverStencil, DrawHoverLines, kafHoverColor);
    glPopAttrib();
    UnbindShaderProgram();
}

// Paints over the source generators themselves instead of outlining them, and only for selected,
// visible geometry forces that take generators as their source. Offscreen views and views without
// scene helpers get nothing.
void CModelRenderer::DrawForceSourceHighlight(const SCameraView& view)
{
    if (view.m_bOffscreen || AreSceneHelpersSuppressed(view))
        return;
    std::vector<const CForceObject*> apForces;
    for (const CForceObject* pForce : m_model.GetForces())
    {
        if (pForce != nullptr && pForce->IsSelected() && !pForce->IsHiddenOrIsolated() &&
            pForce->GetForceType() == CForceObject::knTypeGeometry &&
            pForce->GetSourceMode() == CForceObject::knSourceGenerators)
            apForces.push_back(pForce);
    }
    if (apForces.empty())
        return;
    UpdateShaderConstants(view);
    BeginOutlineState();
    g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, kafForceSourceColor);
    glColor4fv(kafForceSourceColor);
    std::uint32_t uiPick = 0;
    // Over the generators' own pixels only: their depth is already in the buffer.
    for (CGenerator* pGenerator : m_model.GetComputeOrder())
    {
        // Asking whether any force names the generator draws it once, even when several selected
        // forces share it.
        if (pGenerator != nullptr &&
            std::any_of(apForces.begin(), apForces.end(),
                        [pGenerator](const CForceObject* pForce) { return pForce->IsSourceGenerator(pGenerator); }))
            DrawGenerator(*pGenerator, DrawRangeStencil, PreviewRow(), 0, uiPick, false);
    }
    glPopAttrib();
    UnbindShaderProgram();
}

// Expects the state set by BeginOutlineState and leaves its own changes for the caller's pop. It
// runs before DrawOutline so that the outline lands on top of the wire.
void CModelRenderer::DrawSelectionWire()
{
    g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, kafSelectionWireColor);
    glColor4fv(kafSelectionWireColor);
    // The wire belongs on the inside of the shape too, where a stencil test could reject it.
    glDisable(GL_STENCIL_TEST);
    glLineWidth(2.0f);
    // Every batch's lines, however many: the outline's limit is for its edges beside an image.
    m_uLinedPrimitives = 0;
    DrawSweeps(DrawSelectionLines, false);
}

void CModelRenderer::DrawSelectionOutline(const SCameraView& /*view*/)
{
    if (!m_model.IsSelectionOutlineShown())
        return;
    // Rebuilt before the display mode is looked at, so the lists are brought up to date even in
    // modes that draw no outline.
    if (m_model.AreSelectionBuffersDirty())
    {
        for (CGenerator* pGenerator : m_model.GetComputeOrder())
        {
            if (pGenerator != nullptr)
                RebuildNodeBuffers(*pGenerator, PreviewRow(), nullptr);
        }
        m_model.ClearSelectionBuffersDirty();
        ++m_uOutlineListBuilds;
    }
    const int nMode = CTreeModel::GetGlobalDisplayMode();
    // Mode 0 draws the outline alone and mode 1 adds the wire beneath it; the others draw neither.
    if (nMode != 0 && nMode != 1)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    const int nManipulatorMode = pApp != nullptr ? pApp->GetManipulatorMode() : 0;
    // Leaving here is still free of cleanup; once BeginOutlineState has run, the attributes must
    // be popped on every way out.
    if (!HasSelectionToOutline(nManipulatorMode))
        return;
    BeginOutlineState();
    if (nMode == 1)
        DrawSelectionWire();
    DrawOutline(DrawSelectionStencil, DrawSelectionLines, kafSelectionColor);
    glDisable(GL_STENCIL_TEST);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glPopAttrib();
    UnbindShaderProgram();
}
