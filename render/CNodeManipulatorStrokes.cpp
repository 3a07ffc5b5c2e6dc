/*
 * Drives paint strokes, mouse release, the vertex falloff wheel, vertex deletion and the clearing
 * or filling of a paint layer. Each edit starts from the node being edited, and vertex work also
 * needs its vertex record; without them the call returns and changes nothing. Edits that change
 * the node's result invalidate it and leave the recomputing to the next compute. m_nPaintLayer
 * selects the target throughout: 0 is displacement, 1 is feature vertices and 2 is colour.
 */
#include "render/CNodeManipulator.h"

#include "framework/ZelSysApp.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"
#include "scene/helpers/CEditHelper.h"

#include <QString>

#include <algorithm>

namespace
{
// The falloff distance never reaches 0, so that a scaling wheel can always raise it again.
constexpr float kfStrokesFalloffMinimum = 0.01f;
constexpr float kfStrokesFalloffMaximum = 100.0f;

const char* const kapStrokesPaintLabels[3] = {"Paint displacement", "Paint feature vertices", "Paint vertex colors"};
} // namespace

// Pairs the chosen layer with the one ability it needs, so a node that takes colours still refuses
// a displacement stroke. A layer outside 0 to 2 matches no pair and gives false.
bool CNodeManipulator::AcceptsPaintLayer(const CNode& node) const
{
    return (m_nPaintLayer == 0 && node.CanPaintDisplacement()) ||
           (m_nPaintLayer == 1 && node.CanPaintFeatureVertices()) || (m_nPaintLayer == 2 && node.CanPaintColors());
}

void CNodeManipulator::BeginPaintStroke()
{
    CNode* pNode = GetEditedNode();
    // The range test comes before m_nPaintLayer is used as an index into the action and label
    // arrays, which would otherwise be read out of bounds.
    if (pNode == nullptr || m_nTool != knToolPaint || m_nPaintLayer < 0 || m_nPaintLayer > 2)
        return;
    const bool bAccepts = AcceptsPaintLayer(*pNode);
    if (!bAccepts)
        return;
    m_nStrokeAction = m_anPaintAction[std::size_t(m_nPaintLayer)];
    pNode->PaintBrushStroke(m_nPaintLayer, m_nStrokeAction);
    m_bPaintStrokeActive = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pNode, QString::fromLatin1(kapStrokesPaintLabels[m_nPaintLayer]), false);
    m_bFirstPaintStep = true;
}

void CNodeManipulator::MouseRelease(const SCameraView& view)
{
    // Ends whichever drag was running: TrimStroke returns at once when no trim stroke is open, so
    // it can be called on every release.
    m_bPaintStrokeActive = false;
    TrimStroke(view);
    if (m_bInspectorRefresh)
    {
        if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
            pEdits->UpdateInspectorText(false);
        // A negative depth means that no brush step has landed yet, so the next stroke cannot
        // continue from this one's depth or last point.
        m_fSelectCentreDepth = -1.0f;
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
}

void CNodeManipulator::CommitNodeEdit()
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr || GetEditedVertexRecord() == nullptr)
        return;
    // The next compute applies the rig records to the moved vertices' wind data.
    pNode->Invalidate();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CNodeManipulator::Wheel(int nDelta, bool bReapply)
{
    CNode* pNode = GetEditedNode();
    SNodeVertexEdits* pEdits = GetEditedVertexRecord();
    if (pNode == nullptr || pEdits == nullptr)
        return;
    // Turning the wheel switches soft selection on even if it was off. The distance scales in
    // proportion: 2.0 with a delta of 120 becomes 2.0 * 1.12 = 2.24, and a result beyond either
    // limit stops at that limit.
    pEdits->SetSoftSelection(true);
    const float fDistance = pEdits->m_fFalloffDistance * (1.0f + float(nDelta) / 1000.0f);
    pEdits->SetFalloffDistance(std::clamp(fDistance, kfStrokesFalloffMinimum, kfStrokesFalloffMaximum));
    // Without bReapply the new distance is stored and shown, but this call does not make the node
    // recompute.
    if (bReapply)
        pNode->Invalidate();
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestPropertyBarRefresh(false, false);
        pApp->RequestRedraw();
    }
}

void CNodeManipulator::AdjustSelectBrushRadius(int nDelta)
{
    // The radius is a fraction from 0 to 1. A delta of 120 adds 0.06, so 0.50 becomes 0.56 and
    // 0.98 stops at 1.
    m_fSelectBrushRadius = std::clamp(m_fSelectBrushRadius + float(nDelta) / 2000.0f, 0.0f, 1.0f);
}

bool CNodeManipulator::DeleteSelectedVertices()
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr || m_nTool != knToolVertexEdit)
        return false;
    SNodeVertexEdits* pEdits = GetEditedVertexRecord();
    // Nothing selected: the window's own Delete removes the selected objects instead.
    if (pEdits == nullptr || pEdits->m_nSelectedCount == 0)
        return false;
    // The undo step is added before the vertices go, and the pivot is set after, from whatever
    // selection the deletion leaves.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pNode, QStringLiteral("delete vertex"), false);
    pEdits->DeleteSelected();
    if (m_pVertexGizmo != nullptr)
        pEdits->SetPivotFromSelection(m_pVertexGizmo);
    pNode->Invalidate();
    return true;
}

void CNodeManipulator::ClearPaintLayer()
{
    CNode* pNode = GetEditedNode();
    SNodeFreehandData* pData = pNode != nullptr ? pNode->GetFreehandData() : nullptr;
    if (pData == nullptr)
        return;
    // Any layer other than 0 or 1 is treated as colour. That loop runs by enumerator value with
    // both ends included, so an enumerator inserted between LAYER_RED and LAYER_PAINT_ALPHA would
    // be cleared too.
    if (m_nPaintLayer == 0)
        pData->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].Clear();
    else if (m_nPaintLayer == 1)
        pData->m_aLayers[SNodeFreehandData::LAYER_FEATURE_VERTICES].Clear();
    else
        for (int nLayer = SNodeFreehandData::LAYER_RED; nLayer <= SNodeFreehandData::LAYER_PAINT_ALPHA; ++nLayer)
            pData->m_aLayers[std::size_t(nLayer)].Clear();
    pNode->Invalidate();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CNodeManipulator::FillPaintLayer(const float afColor[3], float fValue)
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr)
        return;
    // Filling creates the freehand data on demand, while ClearPaintLayer simply returns when there
    // is none. fValue serves the first two layers and afColor only the colour layers.
    if (pNode->GetFreehandData() == nullptr)
        pNode->CreateFreehandData();
    SNodeFreehandData& data = *pNode->GetFreehandData();
    if (m_nPaintLayer == 0)
    {
        data.m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].Fill(fValue);
    }
    else if (m_nPaintLayer == 1)
    {
        data.m_aLayers[SNodeFreehandData::LAYER_FEATURE_VERTICES].Fill(fValue);
    }
    else
    {
        // The painted colour covers everything; the offsets under it go.
        for (int nLayer : {SNodeFreehandData::LAYER_RED, SNodeFreehandData::LAYER_GREEN, SNodeFreehandData::LAYER_BLUE})
            data.m_aLayers[std::size_t(nLayer)].Clear();
        data.m_aLayers[SNodeFreehandData::LAYER_RED_PAINT].Fill(afColor[0]);
        data.m_aLayers[SNodeFreehandData::LAYER_GREEN_PAINT].Fill(afColor[1]);
        data.m_aLayers[SNodeFreehandData::LAYER_BLUE_PAINT].Fill(afColor[2]);
        data.m_aLayers[SNodeFreehandData::LAYER_PAINT_ALPHA].Fill(1.0f);
    }
    pNode->Invalidate();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}
