/*
 * Keeps the state that the projections share: pointer and button tracking, window size and aspect,
 * scene box, automatic motion and caption colours. Presses store a start position, moves compare
 * against it, and releases report whether the other button is still down. Derived views call these
 * handlers first and add their own camera work. The XML methods store the lasting part of this
 * state and replace unusable numbers on reading.
 */
#include "render/views/CProjection.h"

#include "framework/ZelGrid.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

// A default rectangle still holds the FLT_MAX markers and is invalid. Equal edges pass, so a
// rectangle of zero width counts as valid, while a NaN fails the comparisons.
bool CProjection::SMaskRect::IsValid() const
{
    return m_afRect[0] != FLT_MAX && m_afRect[1] != FLT_MAX && m_afRect[2] != -FLT_MAX && m_afRect[3] != -FLT_MAX &&
           m_afRect[0] <= m_afRect[2] && m_afRect[1] <= m_afRect[3];
}

CProjection::CProjection(ZelGrid* pGrid, SCameraView* pView) : m_pGrid(pGrid), m_pView(pView)
{
}

CProjection::~CProjection() = default;

void CProjection::SetSceneBox(const SBox& box)
{
    m_boxExtents = box;
}

// There is no rubber band at this level, so both output arguments are left untouched.
bool CProjection::GetSelectionBox(SBox& /*box*/, bool& /*bCrossing*/)
{
    return false;
}

double CProjection::GetClock()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetTime() : 0.0;
}

bool CProjection::StepAnimation()
{
    if (!m_bAutoMotion)
    {
        // Forgetting the last time keeps a pause from being counted as one long step when motion
        // is switched on again.
        m_dLastStepTime = -1.0;
        return false;
    }
    const double dTime = GetClock();
    // The first step after switching on only notes the time, as there is no interval to measure
    // yet. Later, 0.05 seconds give k = 0.5, so a rate of 4 moves by 2.
    if (m_dLastStepTime >= 0.0)
    {
        const float k = float((dTime - m_dLastStepTime) * 10.0);
        MoveBy(k * m_afAutoMotion[0], k * m_afAutoMotion[1], k * m_afAutoMotion[2], k * m_afAutoMotion[3]);
    }
    m_dLastStepTime = dTime;
    return true;
}

void CProjection::SetAutoMotion(bool bOn, float fR0, float fR1, float fR2, float fR3)
{
    m_bAutoMotion = bOn;
    m_afAutoMotion[0] = fR0;
    m_afAutoMotion[1] = fR1;
    m_afAutoMotion[2] = fR2;
    m_afAutoMotion[3] = fR3;
}

void CProjection::Press(int nX, int nY, bool bInteractive)
{
    m_bInteractive = bInteractive;
    m_bBoxSelection = false;
    float fX = 0.0f;
    float fY = 0.0f;
    if (m_pGrid != nullptr)
        m_pGrid->ScreenToWorld(float(nX), float(nY), fX, fY);
    // Press and pointer positions start out equal, so IsDragging is false until the pointer moves.
    m_nPressX = m_nMouseX = nX;
    m_nPressY = m_nMouseY = nY;
}

bool CProjection::OnLeftDown(int nX, int nY, const ZelMouseState& /*mouse*/, bool bInteractive, int /*nModifier*/)
{
    Press(nX, nY, bInteractive);
    // Only a left press starts a new drag record, which is why this is not done in Press.
    m_bDragged = false;
    m_bLeftDown = true;
    return false;
}

bool CProjection::OnMiddleDown(int nX, int nY, const ZelMouseState& /*mouse*/, bool bInteractive)
{
    // A middle press during a left drag keeps it a drag.
    Press(nX, nY, bInteractive);
    m_bMiddleDown = true;
    return false;
}

bool CProjection::OnLeftUp(int /*nX*/, int /*nY*/, const ZelMouseState& /*mouse*/, bool bInteractive)
{
    m_bInteractive = bInteractive;
    m_bLeftDown = false;
    // True means that the middle button is still held. OnMiddleUp answers likewise for the left
    // button.
    return m_bMiddleDown;
}

bool CProjection::OnMiddleUp(int /*nX*/, int /*nY*/, const ZelMouseState& /*mouse*/, bool bInteractive)
{
    m_bInteractive = bInteractive;
    m_bBoxSelection = false;
    m_bMiddleDown = false;
    return m_bLeftDown;
}

bool CProjection::OnMouseMove(int nX, int nY, int /*nDeltaX*/, int /*nDeltaY*/, const ZelMouseState& /*mouse*/,
                              bool bInteractive, bool& /*bChanged*/)
{
    m_bInteractive = bInteractive;
    m_nMouseX = nX;
    m_nMouseY = nY;
    // Once set, the flag stays until the next left press, so a drag that returns to its start is
    // still not taken for a click.
    m_bDragged = m_bDragged || IsDragging();
    return false;
}

bool CProjection::IsDragging() const
{
    // Each axis is tested by itself: after a press at x = 100, x = 103 is no drag and x = 104 is
    // one, while a move of 3 on both axes is none.
    return std::abs(m_nPressX - m_nMouseX) > 3 || std::abs(m_nPressY - m_nMouseY) > 3;
}

void CProjection::SetWindowSize(std::uint32_t uiWidth, std::uint32_t uiHeight)
{
    m_uiWidth = uiWidth;
    m_uiHeight = uiHeight;
    // A collapsed view keeps its last aspect, so that no matrix becomes infinite.
    if (uiWidth != 0 && uiHeight != 0)
        m_fAspectRatio = float(uiWidth) / float(uiHeight);
}

// Moves the pointer without touching the press position or the drag flag. LoadPickRegion centres
// its region on this position.
void CProjection::SetMousePosition(int nX, int nY)
{
    m_nMouseX = nX;
    m_nMouseY = nY;
}

void CProjection::WriteXml(ZelMasterXMLInterface& xml)
{
    xml.SetChildFloat("m_boxExtents_m_vecMin_0", m_boxExtents.m_vecMin.x);
    xml.SetChildFloat("m_boxExtents_m_vecMin_1", m_boxExtents.m_vecMin.y);
    xml.SetChildFloat("m_boxExtents_m_vecMin_2", m_boxExtents.m_vecMin.z);
    xml.SetChildFloat("m_boxExtents_m_vecMax_0", m_boxExtents.m_vecMax.x);
    xml.SetChildFloat("m_boxExtents_m_vecMax_1", m_boxExtents.m_vecMax.y);
    xml.SetChildFloat("m_boxExtents_m_vecMax_2", m_boxExtents.m_vecMax.z);
    xml.SetChildInt("m_uiWidth", int(m_uiWidth));
    xml.SetChildInt("m_uiHeight", int(m_uiHeight));
    xml.SetChildFloat("m_fAspectRatio", m_fAspectRatio);
    xml.SetChildBool("m_bShowBackground", m_bShowBackground);
}

bool CProjection::ReadXml(ZelMasterXMLInterface& xml)
{
    SBox box;
    // Absent entries fall back to FLT_MAX for the minimum and -FLT_MAX for the maximum. These are
    // finite, so they pass the check below and leave an inverted box.
    box.m_vecMin.x = xml.GetChildFloat("m_boxExtents_m_vecMin_0", FLT_MAX);
    box.m_vecMin.y = xml.GetChildFloat("m_boxExtents_m_vecMin_1", FLT_MAX);
    box.m_vecMin.z = xml.GetChildFloat("m_boxExtents_m_vecMin_2", FLT_MAX);
    box.m_vecMax.x = xml.GetChildFloat("m_boxExtents_m_vecMax_0", -FLT_MAX);
    box.m_vecMax.y = xml.GetChildFloat("m_boxExtents_m_vecMax_1", -FLT_MAX);
    box.m_vecMax.z = xml.GetChildFloat("m_boxExtents_m_vecMax_2", -FLT_MAX);
    // A box with a NaN or an infinity reads as no box.
    bool bFinite = true;
    for (int i = 0; i < 3; ++i)
        bFinite = bFinite && std::isfinite(box.m_vecMin[i]) && std::isfinite(box.m_vecMax[i]);
    m_boxExtents = bFinite ? box : SBox();
    // Sizes are only what the view had; the next draw sets them anew. Negative counts are refused.
    const int nWidth = xml.GetChildInt("m_uiWidth", 0);
    const int nHeight = xml.GetChildInt("m_uiHeight", 0);
    m_uiWidth = std::uint32_t(nWidth > 0 ? nWidth : 0);
    m_uiHeight = std::uint32_t(nHeight > 0 ? nHeight : 0);
    // The aspect is read by itself and not derived from the sizes, so it survives a stored size of
    // zero. NaN, infinity, zero and negative values become 1.
    const float fAspect = xml.GetChildFloat("m_fAspectRatio", 1.0f);
    m_fAspectRatio = std::isfinite(fAspect) && fAspect > 0.0f ? fAspect : 1.0f;
    m_bShowBackground = xml.GetChildBool("m_bShowBackground", true);
    return true;
}

void CProjection::SetCaptionColors(const float afInactive[4], const float afActive[4])
{
    // Both arrays must hold at least four floats. They are copied, so the caller need not keep
    // them.
    std::copy(afInactive, afInactive + 4, m_afCaptionColor);
    std::copy(afActive, afActive + 4, m_afActiveCaptionColor);
}
