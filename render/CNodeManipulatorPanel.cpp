#include "render/CNodeManipulator.h"

#include "framework/ZelSysApp.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"

#include <QString>

#include <algorithm>
#include <utility>

// The freehand panels' setters. Each value is limited to the range its control offers, so that a
// value from anywhere else (a preference, a script, a stale control) cannot push a brush out of it.

namespace
{
float ClampUnit(float fValue)
{
    // NaN compares false both ways and would pass through std::clamp.
    return fValue == fValue ? std::clamp(fValue, 0.0f, 1.0f) : 0.0f;
}
} // namespace

void CNodeManipulator::SetBendSize(float fValue)
{
    m_fBendBrushSize = ClampUnit(fValue);
}

void CNodeManipulator::SetBendCurvature(float fValue)
{
    m_fBendBrushCurvature = ClampUnit(fValue);
}

void CNodeManipulator::SetBendGizmoRings(bool bOn)
{
    SetRotateGizmoOn(bOn);
    m_bRotateGizmoChanged = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CNodeManipulator::SetBrushSize(float fValue)
{
    m_fPaintBrushSize = ClampUnit(fValue);
}

void CNodeManipulator::SetBrushFalloff(float fValue)
{
    m_fPaintBrushFalloff = ClampUnit(fValue);
}

void CNodeManipulator::SetBrushStrength(float fValue)
{
    m_fPaintBrushStrength = ClampUnit(fValue);
}

void CNodeManipulator::SetPaintValue(int nLayer, int nAction)
{
    if (nLayer < 0 || nLayer >= int(m_anPaintAction.size()))
        return;
    m_anPaintAction[size_t(nLayer)] = std::clamp(nAction, 0, 3);
}

bool CNodeManipulator::ToggleExtendedGizmo()
{
    m_bShowBrushGizmos = !m_bShowBrushGizmos;
    return m_bShowBrushGizmos;
}

void CNodeManipulator::SetPaintLayer(int nLayer)
{
    m_nPaintLayer = std::clamp(nLayer, 0, 2);
}

void CNodeManipulator::SetSetValue(float fValue)
{
    m_fSetValue = fValue == fValue ? std::clamp(fValue, -100.0f, 100.0f) : 0.0f;
}

void CNodeManipulator::SetSetColor(float fRed, float fGreen, float fBlue)
{
    m_afSetColor = {ClampUnit(fRed), ClampUnit(fGreen), ClampUnit(fBlue)};
}

void CNodeManipulator::SetChannelMask(int nMask)
{
    m_nChannelMask = nMask & 7;
}

void CNodeManipulator::SetTrimLevels(int nMinimum, int nMaximum)
{
    m_nTrimMinimumLevel = std::clamp(nMinimum, 0, 99);
    m_nTrimMaximumLevel = std::clamp(nMaximum, m_nTrimMinimumLevel, 99);
}

// ---- Vertex page ----

namespace
{
void RequestPanelRedraw()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void RequestPanelRefresh()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(false, false);
}
} // namespace

SNodeVertexEdits* CNodeManipulator::GetCurrentVertexEdits()
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr)
        return nullptr;
    // A node with skins keeps a record slot per skin and level of detail from the first ask.
    pNode->EnsureVertexEditTable();
    return GetEditedVertexRecord();
}

void CNodeManipulator::RemoveEditsForAll()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        pEdits->RemoveAll();
        GetEditedNode()->Invalidate();
    }
    RequestPanelRedraw();
}

void CNodeManipulator::RemoveEditsForSelected()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(GetEditedNode(), QStringLiteral("Clear selected"), false);
        pEdits->RemoveSelected();
        GetEditedNode()->Invalidate();
    }
    RequestPanelRedraw();
}

void CNodeManipulator::ClearVertexSelection()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        pEdits->ClearSelection();
        RequestPanelRefresh();
    }
    RequestPanelRedraw();
}

void CNodeManipulator::SelectAllVertices()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        pEdits->SelectAll();
        RequestPanelRefresh();
    }
    RequestPanelRedraw();
}

void CNodeManipulator::SelectByColor()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
        pEdits->SelectByColor();
    RequestPanelRedraw();
}

void CNodeManipulator::MakeStationary()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        pEdits->MakeStationary();
        GetEditedNode()->Invalidate();
    }
    RequestPanelRedraw();
}

void CNodeManipulator::ForgetSpine()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        pEdits->ForgetSpine();
        GetEditedNode()->Invalidate();
        RequestPanelRefresh();
    }
    RequestPanelRedraw();
}

void CNodeManipulator::SetSelectBrushRadius(float fValue)
{
    m_fSelectBrushRadius = ClampUnit(fValue);
}

void CNodeManipulator::SetVertexFalloffStyle(int nStyle)
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
        pEdits->SetFalloffStyle(std::clamp(nStyle, 0, 4));
    RequestPanelRedraw();
}

void CNodeManipulator::SetVertexFalloffDistance(float fValue)
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
        pEdits->SetFalloffDistance(std::max(fValue, 0.0f));
    RequestPanelRedraw();
}

void CNodeManipulator::SetVertexSoftSelection(bool bOn)
{
    if (SNodeVertexEdits* pEdits = m_nTool == knToolVertexEdit ? GetEditedVertexRecord() : nullptr)
        pEdits->SetSoftSelection(bOn);
    RequestPanelRedraw();
}

void CNodeManipulator::SetVertexIgnoreBackfaces(bool bOn)
{
    if (SNodeVertexEdits* pEdits = m_nTool == knToolVertexEdit ? GetEditedVertexRecord() : nullptr)
        pEdits->SetIgnore(bOn);
    RequestPanelRedraw();
}

void CNodeManipulator::SetVertexFlow(bool bOn)
{
    if (SNodeVertexEdits* pEdits = m_nTool == knToolVertexEdit ? GetEditedVertexRecord() : nullptr)
        pEdits->SetFlow(bOn);
    RequestPanelRedraw();
}

void CNodeManipulator::SetSkinIndex(int nIndex)
{
    CNode* pNode = GetEditedNode();
    m_nSkinIndex = pNode != nullptr && nIndex >= 0 && nIndex < pNode->GetSkinCount() ? nIndex : 0;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestManipulatorUpdate();
}

// ---- Paint layers ----

namespace
{
// The painted layers of a paint layer kind: displacement, feature vertices, or every colour layer.
std::pair<int, int> PanelLayerRange(int nKind)
{
    if (nKind == 0)
        return {SNodeFreehandData::LAYER_DISPLACEMENT, SNodeFreehandData::LAYER_DISPLACEMENT + 1};
    if (nKind == 1)
        return {SNodeFreehandData::LAYER_FEATURE_VERTICES, SNodeFreehandData::LAYER_FEATURE_VERTICES + 1};
    return {SNodeFreehandData::LAYER_RED, SNodeFreehandData::LAYER_COUNT};
}
} // namespace

void CNodeManipulator::ClearPaintLayer()
{
    CNode* pNode = GetEditedNode();
    SNodeFreehandData* pFreehand = pNode != nullptr ? pNode->GetFreehandData() : nullptr;
    if (pFreehand == nullptr)
        return;
    const auto [nFirst, nEnd] = PanelLayerRange(m_nPaintLayer);
    for (int nLayer = nFirst; nLayer < nEnd; ++nLayer)
        pFreehand->m_aLayers[size_t(nLayer)].Clear();
    pNode->Invalidate();
    RequestPanelRedraw();
}

void CNodeManipulator::FillPaintLayer(float fRed, float fGreen, float fBlue, float fValue)
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr)
        return;
    if (pNode->GetFreehandData() == nullptr)
        pNode->CreateFreehandData();
    SNodeFreehandData* pFreehand = pNode->GetFreehandData();
    if (pFreehand == nullptr)
        return;
    std::array<SRamChunk, SNodeFreehandData::LAYER_COUNT>& aLayers = pFreehand->m_aLayers;
    if (m_nPaintLayer == 0)
    {
        aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].Fill(fValue);
    }
    else if (m_nPaintLayer == 1)
    {
        aLayers[SNodeFreehandData::LAYER_FEATURE_VERTICES].Fill(fValue);
    }
    else
    {
        // The colour offsets are cleared; the painted colour covers the layer at full weight.
        aLayers[SNodeFreehandData::LAYER_RED].Clear();
        aLayers[SNodeFreehandData::LAYER_GREEN].Clear();
        aLayers[SNodeFreehandData::LAYER_BLUE].Clear();
        aLayers[SNodeFreehandData::LAYER_RED_PAINT].Fill(fRed);
        aLayers[SNodeFreehandData::LAYER_GREEN_PAINT].Fill(fGreen);
        aLayers[SNodeFreehandData::LAYER_BLUE_PAINT].Fill(fBlue);
        aLayers[SNodeFreehandData::LAYER_PAINT_ALPHA].Fill(1.0f);
    }
    pNode->Invalidate();
    RequestPanelRedraw();
}
