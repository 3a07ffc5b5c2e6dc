/*
 * Drives a grid in place of a camera: the grid's view rectangle is what the view shows, and pan,
 * zoom and framing act on that grid. Subclasses supply the three axes that map grid x, grid y and
 * depth to the world. A left drag is recorded in grid coordinates at press and release; on release
 * the grid either zooms to its box or m_bBoxSelection is set, and GetSelectionBox then turns the
 * two points into a world box. The saved view is the grid's state as XML text, held beside the
 * live one.
 */
#include "render/views/COrthoProjection.h"

#include "framework/ZelDisplaySystem.h"
#include "framework/ZelGrid.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/helpers/CSceneCamera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

bool IsApplyingUndo()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsApplyingUndo();
}

SNavigationInput CurrentInput()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetNavigationInput() : SNavigationInput();
}

} // namespace

COrthoProjection::COrthoProjection(ZelGrid* pGrid, SCameraView* pView) : CProjection(pGrid, pView)
{
}

COrthoProjection::~COrthoProjection() = default;

SVector3 COrthoProjection::GridToWorld(float fGridX, float fGridY, float fDepth) const
{
    SVector3 vecWorld;
    vecWorld[GetGridXAxis()] = fGridX;
    vecWorld[GetGridYAxis()] = fGridY;
    vecWorld[GetNormalAxis()] = fDepth;
    return vecWorld;
}

void COrthoProjection::SnappedPosition(int nX, int nY, float afOut[2]) const
{
    float fX = 0.0f;
    float fY = 0.0f;
    // The converted position is dropped: GetSnappedMouse takes no pixel and relies on the mouse
    // position the grid was just given, so this call has to come first.
    m_pGrid->ScreenToWorld(float(nX), float(nY), fX, fY);
    m_pGrid->GetSnappedMouse(afOut[0], afOut[1], false);
}

void COrthoProjection::SetSceneBox(const SBox& box)
{
    CProjection::SetSceneBox(box);
    // The volume reaches equally far both ways from the origin, so it holds the box wherever it
    // lies: from -2 to 5 along the normal gives 4 × 5 = 20, hence planes at -20 and 20.
    const int n = GetNormalAxis();
    // An empty box has no depth: the volume stays flat rather than infinite.
    const float d = box.IsValid() ? 4.0f * std::max(std::fabs(box.m_vecMin[n]), std::fabs(box.m_vecMax[n])) : 0.0f;
    // A product that overflows to infinity also ends as 0.
    m_fClipDepth = std::isfinite(d) ? std::min(d, FLT_MAX) : 0.0f;
    m_pGrid->SetClipPlanes(-m_fClipDepth, m_fClipDepth);
}

void COrthoProjection::FrameScene(const SVector3& /*vecRight*/, const SVector3& /*vecUp*/, float /*fBias*/)
{
    if (!m_boxExtents.IsValid())
        return;
    const int x = GetGridXAxis();
    const int y = GetGridYAxis();
    m_pGrid->ShowRect({m_boxExtents.m_vecMin[x], m_boxExtents.m_vecMin[y], m_boxExtents.m_vecMax[x],
                       m_boxExtents.m_vecMax[y]});
}

void COrthoProjection::FrameSelection(const SBox& box, const SVector3& /*vecRight*/, const SVector3& /*vecUp*/,
                                      float fBias)
{
    if (!box.IsValid())
        return;
    const int x = GetGridXAxis();
    const int y = GetGridYAxis();
    // A box from 2 to 6 with a bias of 1.5 has centre 4 and half width 3, so the grid is asked to
    // show 1 to 7.
    const float fCentreX = (box.m_vecMin[x] + box.m_vecMax[x]) * 0.5f;
    const float fCentreY = (box.m_vecMin[y] + box.m_vecMax[y]) * 0.5f;
    const float fHalfX = (box.m_vecMax[x] - box.m_vecMin[x]) * 0.5f * fBias;
    const float fHalfY = (box.m_vecMax[y] - box.m_vecMin[y]) * 0.5f * fBias;
    m_pGrid->ShowRect({fCentreX - fHalfX, fCentreY - fHalfY, fCentreX + fHalfX, fCentreY + fHalfY});
}

bool COrthoProjection::GetSelectionBox(SBox& box, bool& bCrossing)
{
    // Reading does not clear the flag, and the box is worked out from the last press and release
    // of either button, so fetch it before the next press.
    if (!m_bBoxSelection)
        return false;
    // Only a drag towards larger x and smaller y is not crossing, such as press (0, 10), release
    // (5, 2). The other directions count as crossing, as does a drag along one axis.
    bCrossing = !(m_afReleaseWorld[0] > m_afPressWorld[0] && m_afPressWorld[1] > m_afReleaseWorld[1]);
    const int x = GetGridXAxis();
    const int y = GetGridYAxis();
    const int n = GetNormalAxis();
    box.m_vecMin[x] = std::min(m_afPressWorld[0], m_afReleaseWorld[0]);
    box.m_vecMax[x] = std::max(m_afPressWorld[0], m_afReleaseWorld[0]);
    box.m_vecMin[y] = std::min(m_afPressWorld[1], m_afReleaseWorld[1]);
    box.m_vecMax[y] = std::max(m_afPressWorld[1], m_afReleaseWorld[1]);
    // The view shows no depth, so the box takes in everything along the normal.
    box.m_vecMin[n] = -FLT_MAX;
    box.m_vecMax[n] = FLT_MAX;
    return true;
}

bool COrthoProjection::OnLeftDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive, int nModifier)
{
    CProjection::OnLeftDown(nX, nY, mouse, bInteractive, nModifier);
    SnappedPosition(nX, nY, m_afPressWorld);
    if (!m_bMiddleDown && bInteractive)
    {
        // Shift draws a zoom box; otherwise the band selects.
        const int nMode = CurrentInput().m_bShift ? ZelGrid::ZoomBox : ZelGrid::SelectBox;
        m_pGrid->BeginZoom(float(nX), float(nY), nMode);
    }
    return false;
}

bool COrthoProjection::OnLeftUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive)
{
    CProjection::OnLeftUp(nX, nY, mouse, bInteractive);
    SnappedPosition(nX, nY, m_afReleaseWorld);
    if (bInteractive)
    {
        // The mode set at the press decides, so letting go of Shift before the release changes
        // nothing here. Without a drag neither branch runs, and a click just resets the mode.
        const int nMode = m_pGrid->GetZoomMode();
        if (nMode == ZelGrid::ZoomBox && IsDragging())
        {
            m_pGrid->EndZoom(nullptr);
        }
        else if (nMode == ZelGrid::SelectBox && IsDragging())
        {
            m_bBoxSelection = true;
            float fX = 0.0f;
            float fY = 0.0f;
            m_pGrid->ScreenToWorld(float(nX), float(nY), fX, fY);
        }
        m_pGrid->SetZoomMode(ZelGrid::ZoomNone);
    }
    return m_bMiddleDown;
}

bool COrthoProjection::OnMiddleDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive)
{
    CProjection::OnMiddleDown(nX, nY, mouse, bInteractive);
    // Ends a band begun with the left button: OnLeftUp then finds ZoomNone and neither zooms nor
    // selects.
    m_pGrid->SetZoomMode(ZelGrid::ZoomNone);
    SnappedPosition(nX, nY, m_afPressWorld);
    return false;
}

bool COrthoProjection::OnMiddleUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive)
{
    CProjection::OnMiddleUp(nX, nY, mouse, bInteractive);
    m_pGrid->SetZoomMode(ZelGrid::ZoomNone);
    SnappedPosition(nX, nY, m_afReleaseWorld);
    return m_bLeftDown;
}

bool COrthoProjection::OnMouseMove(int nX, int nY, int nDeltaX, int nDeltaY, const ZelMouseState& mouse,
                                   bool bInteractive, bool& bChanged)
{
    CProjection::OnMouseMove(nX, nY, nDeltaX, nDeltaY, mouse, bInteractive, bChanged);
    SnappedPosition(nX, nY, m_afMoveWorld);
    bool bReversePan = false;
    bool bReverseRotate = false;
    bool bReverseZoom = false;
    GetAppOptionFlags(bReversePan, bReverseRotate, bReverseZoom);
    if (!bInteractive)
        return true;
    const SNavigationInput input = CurrentInput();
    float fDeltaX = float(nDeltaX);
    float fDeltaY = float(nDeltaY);
    // A parallel view does not turn, so the rotate gesture stretches the band begun at the press.
    // bChanged is left alone, unlike for pan and zoom below.
    if (IsRotateGesture(input))
    {
        m_pGrid->UpdateZoom(float(nX), float(nY));
        return true;
    }
    if (IsPanGesture(input, false))
    {
        if (bReversePan)
        {
            fDeltaX = -fDeltaX;
            fDeltaY = -fDeltaY;
        }
        m_pGrid->Pan(fDeltaX, fDeltaY);
        bChanged = true;
        return true;
    }
    if (IsZoomGesture(input, false))
    {
        // kSchemeMax flips y alone and the reverse option flips both, so with both in force (3, 8)
        // becomes (-3, 8).
        if (input.m_nScheme == SNavigationInput::kSchemeMax)
            fDeltaY = -fDeltaY;
        if (bReverseZoom)
        {
            fDeltaX = -fDeltaX;
            fDeltaY = -fDeltaY;
        }
        m_pGrid->Zoom(fDeltaX, fDeltaY);
        bChanged = true;
        return true;
    }
    return false;
}

bool COrthoProjection::OnMouseWheel(int /*nX*/, int /*nY*/, int nDelta, const ZelMouseState& /*mouse*/, bool bInteractive)
{
    m_bInteractive = bInteractive;
    bool bReversePan = false;
    bool bReverseRotate = false;
    bool bReverseZoom = false;
    GetAppOptionFlags(bReversePan, bReverseRotate, bReverseZoom);
    const int nScheme = CurrentInput().m_nScheme;
    bool bNegate = bReverseZoom;
    if (nScheme == SNavigationInput::kSchemeMaya || nScheme == SNavigationInput::kSchemeMax)
        bNegate = !bNegate;
    // Two reversals cancel: 120 gives 60, or -60 if exactly one of scheme and option reverses.
    // Integer division turns a delta of 1 or -1 into 0.
    const int nHalf = nDelta / 2;
    m_pGrid->Zoom(0.0f, float(bNegate ? -nHalf : nHalf));
    return true;
}

void COrthoProjection::SetWindowSize(std::uint32_t uiWidth, std::uint32_t uiHeight)
{
    CProjection::SetWindowSize(uiWidth, uiHeight);
    m_pGrid->SetMapSize(int(m_uiWidth), int(m_uiHeight));
    // A collapsed view has no aspect to fit to.
    if (m_uiWidth != 0 && m_uiHeight != 0)
        m_pGrid->FixAspect();
}

void COrthoProjection::SaveCamera()
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Grid", "SavedCamera");
    m_pGrid->WriteXml(xml);
    m_strSavedCamera = xml.SaveToString();
}

void COrthoProjection::RestoreSavedCamera()
{
    if (m_strSavedCamera.empty())
        return;
    ZelMasterXMLInterface xml;
    if (xml.LoadFromString(m_strSavedCamera))
        m_pGrid->ReadXml(xml);
}

void COrthoProjection::WriteXml(ZelMasterXMLInterface& xml)
{
    CProjection::WriteXml(xml);
    // The saved view is neither written here nor read in ReadXml while an undo is applied, so
    // undoing an edit leaves it as it is.
    if (IsApplyingUndo() || m_strSavedCamera.empty())
        return;
    xml.BeginChild("SavedCamera");
    xml.SetChildString("m_strSavedCamera", m_strSavedCamera);
    xml.ExitChild();
}

bool COrthoProjection::ReadXml(ZelMasterXMLInterface& xml)
{
    const bool bResult = CProjection::ReadXml(xml);
    if (!IsApplyingUndo() && xml.EnterChild("SavedCamera"))
    {
        // The present text is the fallback, so a document without this entry keeps the view saved
        // before.
        m_strSavedCamera = xml.GetChildString("m_strSavedCamera", m_strSavedCamera);
        xml.ExitChild();
    }
    return bResult;
}

void COrthoProjection::DropCamera(CSceneCamera* pCamera, const SBox& boxScene)
{
    if (pCamera == nullptr)
        return;
    const ZelGrid::SRect& rect = m_pGrid->GetView();
    const int n = GetNormalAxis();
    const bool bValid = boxScene.IsValid();
    pCamera->SetName(GetDroppedCameraName());
    pCamera->GetCameraProperty(CSceneCamera::CP_TYPE)->SetInt(CSceneCamera::kOrthographic);
    pCamera->GetCameraProperty(CSceneCamera::CP_WIDTH)->SetReal(rect.Width());
    pCamera->GetCameraProperty(CSceneCamera::CP_HEIGHT)->SetReal(rect.Height());
    // A scene from 2 to 8 along the normal gives depth 6, and the camera is placed at 5, halfway
    // through. An invalid box gives 0 for both.
    pCamera->GetCameraProperty(CSceneCamera::CP_DEPTH)->SetReal(bValid ? boxScene.m_vecMax[n] - boxScene.m_vecMin[n] : 0.0f);
    // The orthographic camera's frame rises from its origin: put it at the bottom centre.
    const float fDepth = bValid ? (boxScene.m_vecMin[n] + boxScene.m_vecMax[n]) * 0.5f : 0.0f;
    // With a view from -10 to 30 and its bottom at -5, the camera goes to grid position (10, -5).
    pCamera->SetTranslation(GridToWorld((rect.m_fLeft + rect.m_fRight) * 0.5f, rect.m_fBottom, fDepth));
    RotateDroppedCamera(*pCamera);
}
