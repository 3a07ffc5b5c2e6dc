#include "render/CNodeManipulator.h"

#include "framework/ZelSysApp.h"

#include <algorithm>

// The freehand panels' setters. Each value is limited to the range its control offers, so that a
// value from anywhere else (a preference, a script, a stale control) cannot push a brush out of it.

namespace
{
float ClampPanelUnit(float fValue)
{
    // NaN compares false both ways and would pass through std::clamp.
    return fValue == fValue ? std::clamp(fValue, 0.0f, 1.0f) : 0.0f;
}
} // namespace

void CNodeManipulator::SetBendSize(float fValue)
{
    m_fBendBrushSize = ClampPanelUnit(fValue);
}

void CNodeManipulator::SetBendCurvature(float fValue)
{
    m_fBendBrushCurvature = ClampPanelUnit(fValue);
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
    m_fPaintBrushSize = ClampPanelUnit(fValue);
}

void CNodeManipulator::SetBrushFalloff(float fValue)
{
    m_fPaintBrushFalloff = ClampPanelUnit(fValue);
}

void CNodeManipulator::SetBrushStrength(float fValue)
{
    m_fPaintBrushStrength = ClampPanelUnit(fValue);
}

void CNodeManipulator::SetPaintValue(int nLayer, int nAction)
{
    if (nLayer < 0 || nLayer >= int(m_anPaintAction.size()))
        return;
    m_anPaintAction[size_t(nLayer)] = std::clamp(nAction, 0, 3);
}

bool CNodeManipulator::ToggleExtendedGizmo()
{
    ToggleBrushGizmos();
    return m_bShowBrushGizmos;
}

void CNodeManipulator::SetSetValue(float fValue)
{
    m_fSetValue = fValue == fValue ? std::clamp(fValue, -100.0f, 100.0f) : 0.0f;
}

void CNodeManipulator::SetSetColor(float fRed, float fGreen, float fBlue)
{
    m_afSetColor = {ClampPanelUnit(fRed), ClampPanelUnit(fGreen), ClampPanelUnit(fBlue)};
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
