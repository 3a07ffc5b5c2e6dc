#include "render/CModelRenderer.h"

#include "framework/SCameraView.h"
#include "framework/ZelDepthPick.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/CTreeBuffer.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/CTreeBufferGL.h"
#include "render/SRecordedDraw.h"
#include "render/SShaderConstants.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

namespace
{

// Batched leaves draw as leaves of the first kind, or of the second in the second wind group.
constexpr int knBatchedLeafClass = 8;
constexpr int knSecondLeafClass = 10;

int BatchedLeafClass(const CGenerator& generator)
{
    ZelProperty* pGroup = generator.FindProperty(u"Wind:Group");
    return pGroup != nullptr && pGroup->GetInt() == 1 ? knSecondLeafClass : knBatchedLeafClass;
}

// Flat colour of a pick id: red the lowest byte.
void SetPickColor(std::uint32_t uiId)
{
    g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, float(uiId & 0xFF) / 255.0f,
                           float((uiId >> 8) & 0xFF) / 255.0f, float((uiId >> 16) & 0xFF) / 255.0f,
                           float((uiId >> 24) & 0xFF) / 255.0f);
}

std::uint32_t ReadPixelId(int x, int y)
{
    GLubyte aubPixel[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, aubPixel);
    return std::uint32_t(aubPixel[0]) | std::uint32_t(aubPixel[1]) << 8 | std::uint32_t(aubPixel[2]) << 16;
}

// The program of a draw kind among a class's variants: 0 render mode, 1 depth, 2 solid.
// Every batch of one render row, bucket by bucket.
template <typename TFunction>
void ForEachBatch(const CGenerator::RenderRow& row, TFunction&& function)
{
    for (const CGenerator::RenderBucket& bucket : row)
    {
        for (const auto& [key, pBatch] : bucket)
        {
            if (pBatch)
                function(*pBatch);
        }
    }
}

// The variant that selection and hover outlines draw with: whole cards, no alpha test.
constexpr int knOutlineProgram = 3;

// The share of the window [uFirst, uEnd) that a batch of uPrimitives met after the uMet counted
// before holds, as its first primitive and count; false when it holds none. uMet counts it.
bool WindowShare(std::uint64_t& uMet, std::uint64_t uPrimitives, std::uint64_t uFirst, std::uint64_t uEnd,
                 std::uint32_t& uiFirst, std::uint32_t& uiCount)
{
    const std::uint64_t uStart = uMet;
    uMet += uPrimitives;
    const std::uint64_t uFrom = std::max(uStart, uFirst);
    const std::uint64_t uTo = std::min(uMet, uEnd);
    if (uFrom >= uTo)
        return false;
    uiFirst = std::uint32_t(uFrom - uStart);
    uiCount = std::uint32_t(uTo - uFrom);
    return true;
}

int ProgramIndex(int nKind)
{
    switch (nKind)
    {
    case CModelRenderer::DrawGeometry:
        return 0;
    case CModelRenderer::DrawPick:
    case CModelRenderer::DrawDepth:
        return 1;
    case CModelRenderer::DrawSelectionStencil:
    case CModelRenderer::DrawHoverStencil:
    case CModelRenderer::DrawSelectionLines:
    case CModelRenderer::DrawHoverLines:
        return knOutlineProgram;
    default:
        return 2;
    }
}

void ApplyClassState(int nClass, bool bSelected, bool bTransparent)
{
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    switch (nClass)
    {
    case 1:
    case 21:
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 2.0f);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        break;
    case 2:
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 2.0f);
        if (bTransparent)
        {
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            glDepthFunc(GL_LEQUAL);
            glDisable(GL_ALPHA_TEST);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
            glDepthMask(GL_FALSE);
            glDepthRange(0.0, 0.01);
        }
        break;
    case 15:
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        break;
    case 16:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glDisable(GL_ALPHA_TEST);
        if (bSelected)
            g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, 1.0f, 1.0f, 0.0f, 1.0f);
        else
            g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, 1.0f, 1.0f, 1.0f, 0.25f);
        break;
    case 17:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        g_ShaderConstants.Set4(SShaderConstants::knCurrentColor, 0.0f, 0.0f, 0.0f, 0.1f);
        break;
    default:
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 2.0f);
        break;
    }
}

// Hand-drawn nodes win the pick so that their strokes stay editable, except while the user
// holds Space in the hand-draw tool to reach what lies behind them.
bool IsHandDrawnPickReleased()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->GetManipulatorKind() == 3 && pApp->IsKeyDown(' ');
}

} // namespace

void CModelRenderer::DrawBatch(int nKind, int nClass, CTreeBuffer& batch, std::uint32_t& uiPickCounter)
{
    // The discs and outlines of roots and zones only help editing.
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bModelOnly = m_model.IsBillboardRendering() || (pApp != nullptr && pApp->IsRenderingImage());
    if ((nClass == 16 || nClass == 17) && bModelOnly)
        return;
    if (nKind > DrawPoints)
        return;
    if (nKind == DrawDepth && m_nDepthParts > 1 && m_nDepthBatch++ % m_nDepthParts != m_nDepthPart)
        return;
    std::uint32_t uiFirst = 0;
    std::uint32_t uiCount = 0xFFFFFFFFu;
    if (nKind == DrawDepth && !WindowShare(m_uDepthMet, batch.GetPrimitiveCount(), m_uDepthFirst,
                                           m_uDepthEnd != 0 ? m_uDepthEnd : ~std::uint64_t(0), uiFirst, uiCount))
        return;
    if (nKind == DrawPick)
    {
        batch.m_nPickId = std::int32_t(uiPickCounter);
        SetPickColor(uiPickCounter);
        ++uiPickCounter;
        g_ShaderConstants[SShaderConstants::knRenderState] = 1.0f;
    }
    // A pick must answer for what lies under the cursor whatever the view culled.
    if (m_bCulling && nKind != DrawPick && m_frustum.IsOutside(batch.GetBounds()))
        return;
    const bool bLowDetail = m_bLowDetailRow && (nKind == DrawGeometry || nKind == DrawSolid) && batch.HasLowDetail();
    const std::uint32_t uiPrimitives = bLowDetail ? batch.GetLowDetailPrimitiveCount() : batch.GetPrimitiveCount();
    if (nKind == DrawGeometry || nKind == DrawSolid)
        m_uiDrawnPrimitives += uiPrimitives;
    const bool bAsLines = nKind >= DrawWireframe && nKind <= DrawHoverLines;
    if (bAsLines && !IsLinedInOutline(batch.GetPrimitiveCount()))
        return;
    const int nProgram = ProgramIndex(nKind);
    const bool bCapturedWind = CaptureWindFor(nKind, nClass, batch);
    if (bCapturedWind)
    {
        // The still program draws the moved vertices; the switch reads as still for its choice only.
        float& fWindSwitch = g_ShaderConstants[SShaderConstants::knWindSwitch];
        fWindSwitch = 0.0f;
        VariantProgram(nClass, nProgram).Bind();
        fWindSwitch = 1.0f;
    }
    else
    {
        VariantProgram(nClass, nProgram).Bind();
    }
    if (nClass == 17)
        glDepthMask(GL_FALSE);
    const bool bSmooth = m_bSmoothLinesInFilledPass && (bAsLines || batch.m_bLines ||
                                                        batch.GetPrimitive() == CTreeBuffer::EPrimitive::Lines);
    // A main pass drawn in parts sets every state a whole pass sets, and draws its share only; a
    // batch of lines goes whole with the part its first line falls in.
    if (m_bMainWindow && m_pMainParts != nullptr)
    {
        const std::uint64_t uStart = m_uMainMet;
        if (!WindowShare(m_uMainMet, std::max<std::uint32_t>(uiPrimitives, 1), m_pMainParts->m_uFirst,
                         m_pMainParts->m_uEnd, uiFirst, uiCount) ||
            (bAsLines && uStart < m_pMainParts->m_uFirst))
            return;
    }
    // Ahead of the first outline, a batch's first primitive meets every state the whole batch would.
    if (m_bOutlineAhead)
        uiCount = std::min(uiCount, 1u);
    if (m_bKeyWalk)
    {
        // A pass kept from the lighter lists is not the full tree's.
        if (bLowDetail)
            m_auWalkKey.push_back(batch.GetLowDetailPrimitiveCount());
        AppendBatchKey(nKind, nClass, batch, uiFirst, uiCount);
        return;
    }
    if (bSmooth)
        glEnable(GL_LINE_SMOOTH);
    const std::size_t nRecorded = m_aRecordedDraws.size();
    if (bAsLines)
        CTreeBufferGL::DrawAsLines(batch);
    else if (bCapturedWind)
        CTreeBufferGL::DrawCapturedWind(batch, uiFirst, uiCount, bLowDetail);
    else
        CTreeBufferGL::Draw(batch, uiFirst, uiCount, bLowDetail);
    // The colour the solid and zone programs draw in, which the geometry programs never read. A
    // solid class drawn in the main pass takes the colour whatever was drawn before left, which a
    // walk ahead of the frame cannot know.
    if (m_aRecordedDraws.size() > nRecorded)
    {
        m_aRecordedDraws.back().m_bReadsCurrentColor =
            nKind != DrawGeometry || nClass == 2 || nClass == 16 || nClass == 17;
        m_bAheadRefused = m_bAheadRefused || (nKind == DrawGeometry && nClass == 2);
    }
    if (bSmooth)
        glDisable(GL_LINE_SMOOTH);
    if (nKind == DrawPick)
        g_ShaderConstants[SShaderConstants::knRenderState] = 0.0f;
}

bool CModelRenderer::CaptureWindFor(int nKind, int nClass, CTreeBuffer& batch)
{
    if (g_ShaderConstants[SShaderConstants::knWindSwitch] < 0.5f || batch.m_bLines ||
        batch.GetPrimitive() == CTreeBuffer::EPrimitive::Lines)
        return false;
    // An outline's mask draws what the view's main pass caught of this wind, pixel for pixel where
    // that pass drew it, without moving every vertex again.
    if (nKind == DrawSelectionStencil || nKind == DrawHoverStencil)
        return CTreeBufferGL::HasCapturedWind(batch, m_uWindStamp);
    // The light's pass and the views draw what was caught ahead of them for this wind.
    if (nKind != DrawGeometry && nKind != DrawSolid && nKind != DrawDepth)
        return false;
    if (CTreeBufferGL::HasCapturedWind(batch, m_uWindStamp))
        return true;
    const bool bOutlined = m_bCaptureOutlined && m_bCatchingWind && m_bOutlinedGenerator;
    if ((!m_bCaptureThisPass && !bOutlined) || nKind == DrawDepth)
        return false;
    SClassPrograms& row = m_aClasses[std::size_t(nClass)];
    if (!row.m_bCaptureTried)
    {
        // Tried once; zones, which the wind never moves, have no wind code to catch.
        row.m_bCaptureTried = true;
        const SCachedShader& moving = row.m_aPrograms[2];
        const bool bMoves = !row.m_astrVariantDefines[2].empty() && moving.IsValid() &&
                            glGetAttribLocation(moving.m_uiProgram, "in_vBranchWindGamma") >= 0;
        if (!bMoves || row.m_captureProgram.CompileRenderMode(
                           m_model.GetRenderModeName(), row.m_astrVariantDefines[2] + "#define AV_CAPTURE_WIND 1\n",
                           {"v_vMovedPosition", "v_vMovedNormal"}, false) != SCachedShader::CompileOk)
            row.m_captureProgram = SCachedShader();
    }
    if (!row.m_captureProgram.IsValid())
        return false;
    row.m_captureProgram.Bind();
    return CTreeBufferGL::CaptureWind(batch, m_uWindStamp);
}

void CModelRenderer::SetDepthRange(std::uint64_t uFirst, std::uint64_t uEnd)
{
    m_uDepthFirst = uFirst;
    m_uDepthEnd = uEnd;
}

void CModelRenderer::SetDepthPart(int nPart, int nParts)
{
    m_nDepthParts = std::max(nParts, 1);
    m_nDepthPart = std::clamp(nPart, 0, m_nDepthParts - 1);
    m_nDepthBatch = 0;
}

bool CModelRenderer::IsClassShown(int nClass) const
{
    return (m_model.GetDrawFlags() & GetClass(nClass).m_uiVisibilityBit) != 0;
}

bool CModelRenderer::DrawGenerator(CGenerator& generator, int nKind, int nRow, int nSweep,
                                   std::uint32_t& uiPickCounter, bool bTransparent)
{
    if (generator.IsHiddenOrIsolated())
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    const int nManipulatorMode = pApp != nullptr && !m_bOutlineAhead ? pApp->GetManipulatorMode() : 0;
    const bool bSelected = generator.IsSelected() || m_bOutlineAhead;
    m_bOutlinedGenerator = (bSelected && m_model.IsSelectionOutlineShown()) || m_model.GetHoverObject() == &generator;

    // A batched-leaf generator's batch node keeps its own buffers.
    CNode* pBatchNode = generator.GetBatchNode();
    if (pBatchNode != nullptr)
    {
        const int nClass = BatchedLeafClass(generator);
        if (!IsClassShown(nClass))
            return false;
        // Only the main pass runs sweeps; the others draw everything in their first.
        const int nBatchSweep = nKind == DrawGeometry ? GetClass(nClass).m_nSweep : 0;
        if (nSweep != nBatchSweep || bTransparent)
            return nSweep < nBatchSweep;
        // A pass after the last compute (collision, a batch rebuild) may have left them stale.
        generator.RefreshBatchBuffers();
        const bool bDraw = nKind == DrawGeometry || (nKind >= DrawPick && nKind <= DrawWireframe) ||
                           ((nKind == DrawSelectionStencil || nKind == DrawSelectionLines) && bSelected) ||
                           (nKind == DrawHoverStencil && m_model.GetHoverObject() == &generator);
        if (!bDraw)
            return false;
        std::vector<CTreeBuffer*> apBuffers;
        std::vector<std::int32_t> anMaterials;
        std::vector<bool> abLeaves;
        pBatchNode->GatherRenderBuffers(apBuffers, anMaterials, abLeaves);
        glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_DEPTH_BUFFER_BIT);
        // Drawn as every other opaque class, not with the depth test the frame around it left.
        if (nKind == DrawGeometry || nKind == DrawSolid)
            ApplyClassState(nClass, bSelected, false);
        if (nKind >= DrawWireframe && nKind <= DrawHoverLines)
            glLineWidth(2.0f * (pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f));
        for (std::size_t i = 0; i < apBuffers.size(); ++i)
        {
            if (apBuffers[i] == nullptr)
                continue;
            // A buffer left out of this picking pass must not answer an id of it.
            if (nKind == DrawPick)
                apBuffers[i]->m_nPickId = -1;
            if (!apBuffers[i]->HasGeometry())
                continue;
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.0f, 2.0f);
            if (nKind == DrawGeometry || nKind == DrawDepth || nKind == DrawPick)
            {
                float afColor[4];
                BindMaterial(anMaterials[i], afColor);
            }
            DrawBatch(nKind, nClass, *apBuffers[i], uiPickCounter);
        }
        glPopAttrib();
        return false;
    }

    const std::vector<CGenerator::RenderRow>& aRows = generator.GetRenderRows();
    if (nRow < 0 || std::size_t(nRow) >= aRows.size())
        return false;
    if ((nKind == DrawSelectionStencil || nKind == DrawSelectionLines || nKind == DrawPoints) && !bSelected &&
        nManipulatorMode < 1)
        return false;

    // The lighter lists stand for the full-detail row only, and only while no render, export or
    // bake wants the tree.
    m_bLowDetailRow = nRow == 0 && m_model.IsLowDetailDrawingDue();
    if (m_bLowDetailRow)
        generator.RefreshLowDetailBatches();
    bool bLater = false;
    for (const CGenerator::RenderBucket& bucket : aRows[std::size_t(nRow)])
    {
        for (const auto& [key, pBatch] : bucket)
        {
            const int nClass = key.first;
            if (!pBatch || nClass < 0 || nClass >= knClasses || !IsClassShown(nClass))
                continue;
            if (bTransparent && nClass != 2 && nClass != 17)
                continue;
            if (nKind == DrawPick)
                pBatch->m_nPickId = -1;
            if (nClass == 17 && !bTransparent && nKind == DrawGeometry)
                continue;
            if (nClass == 2 && nManipulatorMode <= 0 && !bSelected)
                continue;
            if ((nClass == 16 || nClass == 17) && nKind == DrawSolid)
                continue;
            if (!pBatch->HasGeometry())
                continue;
            if (nKind == DrawGeometry)
            {
                const int nClassSweep = GetClass(nClass).m_nSweep;
                if (nClassSweep > nSweep)
                    bLater = true;
                if (nClassSweep != nSweep)
                    continue;
            }
            else if (nSweep != 0)
            {
                continue;
            }

            glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_DEPTH_BUFFER_BIT |
                         GL_COLOR_BUFFER_BIT);
            CTreeBuffer& batch = *pBatch;
            switch (nKind)
            {
            case DrawGeometry:
            case DrawSolid:
            {
                ApplyClassState(nClass, bSelected, bTransparent);
                float afColor[4];
                BindMaterial(std::int32_t(key.second), afColor);
                DrawBatch(nKind, nClass, batch, uiPickCounter);
                break;
            }
            case DrawDepth:
                if (nClass == 16 || nClass == 17)
                    break;
                glEnable(GL_POLYGON_OFFSET_FILL);
                {
                    float afColor[4];
                    BindMaterial(std::int32_t(key.second), afColor);
                }
                DrawBatch(nKind, nClass, batch, uiPickCounter);
                break;
            case DrawSelectionStencil:
            case DrawSelectionLines:
                if (nClass == 16 && nKind == DrawSelectionStencil)
                    break;
                if (nManipulatorMode < 1 && bSelected)
                {
                    DrawBatch(nKind, nClass, batch, uiPickCounter);
                }
                else if (nManipulatorMode > 0 && (nKind == DrawSelectionStencil ||
                                                  IsLinedInOutline(batch.GetPrimitiveCount(batch.m_selection))))
                {
                    VariantProgram(nClass, knOutlineProgram).Bind();
                    if (nKind == DrawSelectionLines)
                        BeginPolygonOutlines();
                    CTreeBufferGL::DrawIndexList(batch, CTreeBufferGL::SelectionList);
                    if (nKind == DrawSelectionLines)
                        EndPolygonOutlines();
                    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
                }
                break;
            case DrawHoverStencil:
            case DrawHoverLines:
                if (nClass == 17)
                    break;
                if (generator.IsWholeGeneratorHighlighted())
                {
                    DrawBatch(nKind, nClass, batch, uiPickCounter);
                    break;
                }
                if (nKind == DrawHoverLines && !IsLinedInOutline(batch.GetPrimitiveCount(batch.m_singleNode)))
                    break;
                VariantProgram(nClass, knOutlineProgram).Bind();
                if (nKind == DrawHoverLines)
                    BeginPolygonOutlines();
                CTreeBufferGL::DrawIndexList(batch, CTreeBufferGL::SingleNodeList);
                if (nKind == DrawHoverLines)
                    EndPolygonOutlines();
                glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
                break;
            case DrawPick:
            {
                if (generator.IsHandDrawn() && !IsHandDrawnPickReleased())
                    glDepthRange(0.0, 0.01);
                float afColor[4];
                BindMaterial(std::int32_t(key.second), afColor);
                DrawBatch(nKind, nClass, batch, uiPickCounter);
                glDepthRange(0.0, 1.0);
                break;
            }
            case DrawRangeStencil:
            case DrawWireframe:
                if (nClass != 17)
                    DrawBatch(nKind, nClass, batch, uiPickCounter);
                break;
            case DrawPoints:
                VariantProgram(nClass, 2).Bind();
                glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
                CTreeBufferGL::DrawIndexList(batch, CTreeBufferGL::HighlightList);
                glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
                break;
            default:
                break;
            }
            glPopAttrib();
            glDepthMask(GL_TRUE);
            glDepthRange(0.0, 1.0);
        }
    }
    m_bLowDetailRow = false;
    return bLater;
}

std::uint64_t CModelRenderer::GeometryState() const
{
    std::uint64_t uHash = 1469598103934665603ull;
    const auto mix = [&uHash](std::uint64_t uValue) { uHash = (uHash ^ uValue) * 1099511628211ull; };
    mix(m_model.GetComputeCount());
    for (CGenerator* pGenerator : m_model.GetComputeOrder())
    {
        if (pGenerator == nullptr)
            continue;
        for (const CGenerator::RenderRow& row : pGenerator->GetRenderRows())
            ForEachBatch(row, [&mix](CTreeBuffer& batch) {
                mix(reinterpret_cast<std::uintptr_t>(&batch));
                mix(batch.GetRevision());
            });
    }
    return uHash;
}

void CModelRenderer::RebuildNodeBuffers(CGenerator& generator, int nRow, const CNode* pNode)
{
    const std::vector<CGenerator::RenderRow>& aRows = generator.GetRenderRows();
    if (nRow < 0 || std::size_t(nRow) >= aRows.size())
        return;
    ForEachBatch(aRows[std::size_t(nRow)], [](CTreeBuffer& batch) {
        batch.m_selection.Clear();
        batch.m_highlight.Clear();
    });
    std::vector<SSkinMesh*> apParts;
    for (CNode* pCandidate : generator.GetNodes())
    {
        if (pCandidate == nullptr || (!pCandidate->IsSelected() && pCandidate != pNode))
            continue;
        apParts.clear();
        pCandidate->CollectRenderParts(apParts);
        for (SSkinMesh* pPart : apParts)
        {
            CTreeBuffer* pBatch = pPart != nullptr ? CTreeBuffer::FindSource(*pPart) : nullptr;
            if (pBatch == nullptr)
                continue;
            pBatch->CopyIndexRange(pBatch->m_selection, pPart->m_uiBufferIndexStart, pPart->m_uiBufferIndexEnd);
            if (pCandidate == pNode)
                pBatch->CopyIndexRange(pBatch->m_highlight, pPart->m_uiBufferIndexStart, pPart->m_uiBufferIndexEnd);
        }
    }
    ForEachBatch(aRows[std::size_t(nRow)], [](CTreeBuffer& batch) {
        CTreeBufferGL::UploadIndexList(batch, CTreeBufferGL::SelectionList, "CGenerator::RebuildNodeBuffers1");
        CTreeBufferGL::UploadIndexList(batch, CTreeBufferGL::HighlightList, "CGenerator::RebuildNodeBuffers2");
    });
}

void CModelRenderer::RebuildHoverBuffers(CGenerator& generator, int nRow, ZelDisplayObject* pHover)
{
    const std::vector<CGenerator::RenderRow>& aRows = generator.GetRenderRows();
    if (nRow < 0 || std::size_t(nRow) >= aRows.size())
        return;
    ForEachBatch(aRows[std::size_t(nRow)], [](CTreeBuffer& batch) { batch.m_singleNode.Clear(); });
    generator.SetWholeGeneratorHighlighted(pHover == &generator);
    CNode* pNode = pHover != nullptr && pHover->IsNode() ? static_cast<CNode*>(pHover) : nullptr;
    if (pNode == nullptr || pNode->GetGenerator() != &generator)
        return;
    std::vector<SSkinMesh*> apParts;
    pNode->CollectRenderParts(apParts);
    for (SSkinMesh* pPart : apParts)
    {
        if (CTreeBuffer* pBatch = pPart != nullptr ? CTreeBuffer::FindSource(*pPart) : nullptr)
            pBatch->CopyIndexRange(pBatch->m_singleNode, pPart->m_uiBufferIndexStart, pPart->m_uiBufferIndexEnd);
    }
    ForEachBatch(aRows[std::size_t(nRow)], [](CTreeBuffer& batch) {
        CTreeBufferGL::UploadIndexList(batch, CTreeBufferGL::SingleNodeList, "CGenerator::RebuildNodeBuffers3");
    });
}

bool CModelRenderer::FindPickedBatch(CGenerator& generator, int nRow, std::uint32_t uiId, std::int32_t& nMaterial,
                                     std::int32_t& nValue) const
{
    if (generator.IsHiddenOrIsolated())
        return false;
    if (CNode* pBatchNode = generator.GetBatchNode())
        return pBatchNode->FindPickedMaterial(nRow, uiId, nMaterial, nValue);
    const std::vector<CGenerator::RenderRow>& aRows = generator.GetRenderRows();
    if (nRow < 0 || std::size_t(nRow) >= aRows.size())
        return false;
    for (const CGenerator::RenderBucket& bucket : aRows[std::size_t(nRow)])
    {
        for (const auto& [key, pBatch] : bucket)
        {
            if (pBatch && pBatch->m_nPickId == std::int32_t(uiId))
            {
                nMaterial = std::int32_t(key.second);
                nValue = pBatch->m_nValue;
                return true;
            }
        }
    }
    return false;
}

CNode* CModelRenderer::PickNode(CGenerator& generator, int nRow, std::uint32_t uiId, int x, int y)
{
    const std::vector<CGenerator::RenderRow>& aRows = generator.GetRenderRows();
    if (generator.IsHiddenOrIsolated() || generator.GetBatchNode() != nullptr || nRow < 0 ||
        std::size_t(nRow) >= aRows.size())
        return nullptr;
    CTreeBuffer* pPicked = nullptr;
    int nClass = 0;
    for (const CGenerator::RenderBucket& bucket : aRows[std::size_t(nRow)])
    {
        for (const auto& [key, pBatch] : bucket)
        {
            if (pBatch && pBatch->m_nPickId == std::int32_t(uiId))
            {
                pPicked = pBatch.get();
                nClass = key.first;
            }
        }
    }
    if (pPicked == nullptr)
        return nullptr;
    // Each node's index ranges in the batch drawn in the colour of its index: the pixel then
    // names the node in front.
    const SCachedShader& program = VariantProgram(nClass, 1);
    g_ShaderConstants[SShaderConstants::knRenderState] = 1.0f;
    const std::vector<CNode*>& apNodes = generator.GetNodes();
    std::vector<SSkinMesh*> apParts;
    CTreeBuffer::SIndexList list;
    for (std::size_t i = 0; i < apNodes.size(); ++i)
    {
        if (apNodes[i] == nullptr)
            continue;
        apParts.clear();
        apNodes[i]->CollectRenderParts(apParts);
        list.Clear();
        for (SSkinMesh* pPart : apParts)
        {
            if (pPart != nullptr && CTreeBuffer::FindSource(*pPart) == pPicked)
                pPicked->CopyIndexRange(list, pPart->m_uiBufferIndexStart, pPart->m_uiBufferIndexEnd);
        }
        if (list.m_aIndices.empty())
            continue;
        SetPickColor(std::uint32_t(i + 1));
        program.Bind();
        std::swap(pPicked->m_singleNode.m_aIndices, list.m_aIndices);
        CTreeBufferGL::DrawIndexList(*pPicked, CTreeBufferGL::SingleNodeList);
        std::swap(pPicked->m_singleNode.m_aIndices, list.m_aIndices);
    }
    g_ShaderConstants[SShaderConstants::knRenderState] = 0.0f;
    glFinish();
    const std::uint32_t uiNode = ReadPixelId(x, y);
    if (uiNode == 0 || uiNode > apNodes.size())
        return nullptr;
    return apNodes[uiNode - 1];
}

bool CModelRenderer::PickAt(CGenerator*& pGenerator, CNode*& pNode, const SCameraView& view, int x, int y,
                            bool bExact, bool /*bFiltered*/)
{
    pGenerator = nullptr;
    pNode = nullptr;
    m_model.UpdateLightMatrix(view);
    UpdateShaderConstants(view);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_DEPTH_TEST);
    // Ids are read back exactly: nothing is smoothed, which also keeps the driver on its fast path.
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::uint32_t uiPick = 1;
    for (CGenerator* pCandidate : m_model.GetComputeOrder())
    {
        if (pCandidate != nullptr)
            DrawGenerator(*pCandidate, DrawPick, PreviewRow(), 0, uiPick, false);
    }
    glFinish();
    const std::uint32_t uiId = ReadPixelId(x, y);
    std::int32_t nMaterial = -1;
    std::int32_t nValue = -1;
    for (CGenerator* pCandidate : m_model.GetComputeOrder())
    {
        if (pCandidate != nullptr && uiId != 0 && FindPickedBatch(*pCandidate, PreviewRow(), uiId, nMaterial, nValue))
        {
            pGenerator = pCandidate;
            break;
        }
    }
    GLfloat fBatchDepth = 1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &fBatchDepth);
    if (bExact && pGenerator != nullptr && pGenerator->GetBatchNode() == nullptr)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pNode = PickNode(*pGenerator, PreviewRow(), uiId, x, y);
    }
    UnbindShaderProgram();
    if (CNode* pCaged = DepthPickFailedCages(x, y, fBatchDepth))
    {
        pNode = pCaged;
        pGenerator = pCaged->GetGenerator();
    }
    glPopAttrib();
    // An asset dropped here replaces the material or mesh of the part under the pointer.
    m_model.SetLastPick(pNode, nMaterial, nValue);
    return pGenerator != nullptr;
}

CNode* CModelRenderer::DepthPickFailedCages(int x, int y, float fBatchDepth)
{
    // A subdivision node whose cage failed has no surface in the render batches: its control quads
    // are picked when they lie nearer than what the batches left at the pixel, or nothing did.
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bEditing = pApp != nullptr && pApp->GetManipulatorMode() > 0;
    ZelDepthPick pick;
    pick.Begin(x, y);
    for (CGenerator* pCandidate : m_model.GetComputeOrder())
    {
        if (pCandidate == nullptr || !pCandidate->AffectsSubdivision() || (!bEditing && pCandidate->IsSelected()))
            continue;
        for (CNode* pCandidateNode : pCandidate->GetNodes())
        {
            if (pCandidateNode == nullptr)
                continue;
            pCandidateNode->DrawForDepthPick();
            pick.TestObject(pCandidateNode);
        }
    }
    CNode* pPicked = CNode::AsNodeObject(pick.GetPickedObject());
    return pPicked != nullptr && pick.GetPickedDepth() < fBatchDepth ? pPicked : nullptr;
}
