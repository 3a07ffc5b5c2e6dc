/*
 * Keeps the state of a two-dimensional view: the visible rectangle in world units, the window size
 * in pixels, snapping steps and a stack of earlier views. Mouse positions and zoom boxes arrive in
 * pixels and are scaled through the current view, so SetMapSize has to come before them. Pan,
 * Zoom, EndZoom, ShowRect and FitView pass their result through ApplyView, which refuses empty
 * rectangles and enforces a smallest extent. The aspect helpers then match the rectangle to the
 * window's shape. WriteXml and ReadXml carry most of this state, but not the zoom mode or the
 * saved views.
 */
#include "framework/ZelGrid.h"

#include "framework/ZelMasterXMLInterface.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Plain values only, so the grid's copy constructor and assignment can copy the whole state, saved
// views included, member by member.
class ZelGridDef
{
public:
    using SRect = ZelGrid::SRect;

    SRect m_cView{-50.0f, -50.0f, 50.0f, 50.0f};
    // Where the last EndZoom, ShowRect or FitView went, and below it the view that was showing
    // before; neither is touched by Pan or Zoom.
    SRect m_cTarget;
    SRect m_cOriginal;
    // First x, first y, second x, second y in window pixels.
    float m_afZoom[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fDensity = 1.0f;
    float m_fUnits = 1.0f;
    float m_fGridDensity = 1.0f;
    float m_afMouse[2] = {0.0f, 0.0f};
    float m_afAnchor[2] = {0.0f, 0.0f};
    int m_nSpacing = 1;
    int m_nMapWidth = 0;
    int m_nMapHeight = 0;
    int m_nZoomMode = ZelGrid::ZoomNone;
    int m_eGridType = ZelGrid::GridLines;
    float m_afGridColor[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    bool m_bTransSnap = false;
    bool m_bRotSnap = false;
    bool m_bScaleSnap = false;
    float m_fRotUnits = 15.0f;
    float m_fScaleUnits = 0.5f;
    float m_fNearClip = -100.0f;
    float m_fFarClip = 100.0f;
    float m_fUnitsScale = 1.0f;
    float m_fZoomThreshhold = 1.0f;
    // A stack: BeginZoom in box mode and FitView push the current view, a too narrow box in
    // EndZoom pops one, and ShowRect clears it.
    std::vector<SRect> m_aSavedViews;
    bool m_bEnableRendering = true;
    bool m_bDashReversedBox = true;

    // The grid density is derived, so every setter that changes a factor calls this afterwards.
    // Density 0.5, units 1 and spacing 4 give 2.
    void UpdateGridDensity() { m_fGridDensity = m_fDensity * m_fUnits * float(m_nSpacing); }
    // Height over width of the window; 0 without a size.
    float Ratio() const
    {
        return m_nMapWidth > 0 && m_nMapHeight > 0 ? float(m_nMapHeight) / float(m_nMapWidth) : 0.0f;
    }
    SRect FitRectToAspect(const SRect& rect) const;
    SRect FixRectToAspect(const SRect& rect) const;
    SRect PixelsToView(int nX0, int nY0, int nX1, int nY1) const;
};

namespace
{

void WriteRect(ZelMasterXMLInterface& xml, const char* pName, const ZelGrid::SRect& rect)
{
    xml.BeginChild(pName);
    xml.SetChildFloat("min_x", rect.m_fLeft);
    xml.SetChildFloat("min_y", rect.m_fBottom);
    xml.SetChildFloat("min_z", rect.m_fRight);
    xml.SetChildFloat("max_x", rect.m_fRight);
    xml.SetChildFloat("max_y", rect.m_fTop);
    xml.SetChildFloat("max_z", 0.0f);
    xml.ExitChild();
}

// A missing rectangle reads as all zeros, which IsValid rejects, rather than keeping its earlier
// value.
void ReadRect(ZelMasterXMLInterface& xml, const char* pName, ZelGrid::SRect& rect)
{
    rect = {};
    if (!xml.EnterChild(pName))
        return;
    rect.m_fLeft = xml.GetChildFloat("min_x", 0.0f);
    rect.m_fBottom = xml.GetChildFloat("min_y", 0.0f);
    rect.m_fRight = xml.GetChildFloat("max_x", 0.0f);
    rect.m_fTop = xml.GetChildFloat("max_y", 0.0f);
    xml.ExitChild();
}

// The name table has three entries, so nCount must not exceed 3.
void WriteVector(ZelMasterXMLInterface& xml, const char* pName, const float* pValues, int nCount)
{
    static const char* const s_apNames[] = {"x", "y", "z"};
    xml.BeginChild(pName);
    for (int i = 0; i < nCount; ++i)
        xml.SetChildFloat(s_apNames[i], pValues[i]);
    xml.ExitChild();
}

void ReadVector(ZelMasterXMLInterface& xml, const char* pName, float* pValues, int nCount)
{
    static const char* const s_apNames[] = {"x", "y", "z"};
    const bool bEntered = xml.EnterChild(pName);
    for (int i = 0; i < nCount; ++i)
        pValues[i] = bEntered ? xml.GetChildFloat(s_apNames[i], 0.0f) : 0.0f;
    // ExitChild must pair with a successful EnterChild; leaving without having entered would step
    // out of the caller's element.
    if (bEntered)
        xml.ExitChild();
}

// Nearest multiple, halves away from zero.
float RoundToMultiple(float fValue, float fStep)
{
    // Written as a negation so that a NaN step, like zero or a negative one, leaves the value as
    // it is instead of dividing by it. With step 5, 12.5 becomes 15 and -12.5 becomes -15.
    if (!(fStep > 0.0f))
        return fValue;
    return std::round(fValue / fStep) * fStep;
}

} // namespace

// Strict comparisons: a rectangle of zero width or height is invalid, as is one with its edges
// reversed.
bool ZelGrid::SRect::IsValid() const
{
    if (std::isnan(m_fLeft) || std::isnan(m_fBottom) || std::isnan(m_fRight) || std::isnan(m_fTop))
        return false;
    return m_fLeft < m_fRight && m_fBottom < m_fTop;
}

// Matches the window's shape by enlarging one axis about the centre, so everything in the
// rectangle stays visible. In a 200 by 100 window the ratio is 0.5: a 40 by 10 rectangle becomes
// 40 by 20, and a 10 by 10 one becomes 20 by 10. Without a window size the rectangle is returned
// unchanged.
ZelGrid::SRect ZelGridDef::FitRectToAspect(const SRect& rect) const
{
    const float fRatio = Ratio();
    if (fRatio <= 0.0f)
        return rect;
    SRect out = rect;
    const float fCentreX = 0.5f * (rect.m_fLeft + rect.m_fRight);
    const float fCentreY = 0.5f * (rect.m_fBottom + rect.m_fTop);
    const float fHeight = rect.Width() * fRatio;
    if (fHeight >= rect.Height())
    {
        out.m_fBottom = fCentreY - 0.5f * fHeight;
        out.m_fTop = fCentreY + 0.5f * fHeight;
    }
    else
    {
        // Only ever grow: keep the height and widen instead.
        const float fWidth = rect.Height() / fRatio;
        out.m_fLeft = fCentreX - 0.5f * fWidth;
        out.m_fRight = fCentreX + 0.5f * fWidth;
    }
    return out.IsValid() ? out : rect;
}

// Unlike FitRectToAspect this keeps the height and recomputes the width, so it can also narrow: in
// a 200 by 100 window a 40 by 10 rectangle becomes 20 by 10.
ZelGrid::SRect ZelGridDef::FixRectToAspect(const SRect& rect) const
{
    const float fRatio = Ratio();
    if (fRatio <= 0.0f)
        return rect;
    SRect out = rect;
    const float fCentreX = 0.5f * (rect.m_fLeft + rect.m_fRight);
    const float fWidth = rect.Height() / fRatio;
    out.m_fLeft = fCentreX - 0.5f * fWidth;
    out.m_fRight = fCentreX + 0.5f * fWidth;
    return out.IsValid() ? out : rect;
}

// Pixel y counts upwards from the view's bottom edge, the same direction as in ScreenToWorld.
// Pixels outside the window are not clamped and land outside the view. An axis without a size
// collapses onto the left or bottom edge.
ZelGrid::SRect ZelGridDef::PixelsToView(int nX0, int nY0, int nX1, int nY1) const
{
    const float fScaleX = m_nMapWidth > 0 ? m_cView.Width() / float(m_nMapWidth) : 0.0f;
    const float fScaleY = m_nMapHeight > 0 ? m_cView.Height() / float(m_nMapHeight) : 0.0f;
    return {m_cView.m_fLeft + fScaleX * float(nX0), m_cView.m_fBottom + fScaleY * float(nY0),
            m_cView.m_fLeft + fScaleX * float(nX1), m_cView.m_fBottom + fScaleY * float(nY1)};
}

ZelGrid::ZelGrid() : m_pDef(std::make_unique<ZelGridDef>()) {}

ZelGrid::ZelGrid(const ZelGrid& grid) : m_pDef(std::make_unique<ZelGridDef>(*grid.m_pDef)) {}

ZelGrid& ZelGrid::operator=(const ZelGrid& grid)
{
    // Assigns into the existing state object, so references handed out by GetView and its siblings
    // stay valid and show the new values.
    if (this != &grid)
        *m_pDef = *grid.m_pDef;
    return *this;
}

ZelGrid::~ZelGrid() = default;

bool ZelGrid::WriteXml(ZelMasterXMLInterface& xml) const
{
    const ZelGridDef& d = *m_pDef;
    WriteRect(xml, "m_cView", d.m_cView);
    WriteRect(xml, "m_cTarget", d.m_cTarget);
    WriteRect(xml, "m_cOriginal", d.m_cOriginal);
    // The zoom box borrows the rectangle format: first corner as left and bottom, second as right
    // and top. It is not sorted, so right may be less than left.
    WriteRect(xml, "m_cZoom", {d.m_afZoom[0], d.m_afZoom[1], d.m_afZoom[2], d.m_afZoom[3]});
    xml.SetChildFloat("m_fDensity", d.m_fDensity);
    xml.SetChildFloat("m_fUnits", d.m_fUnits);
    xml.SetChildFloat("m_fGridDensity", d.m_fGridDensity);
    WriteVector(xml, "m_vecMouse", d.m_afMouse, 2);
    WriteVector(xml, "m_vecAnchor", d.m_afAnchor, 2);
    xml.SetChildInt("m_nSpacing", d.m_nSpacing);
    xml.SetChildInt("m_nMapWidth", d.m_nMapWidth);
    xml.SetChildInt("m_nMapHeight", d.m_nMapHeight);
    xml.SetChildInt("m_eGridType", d.m_eGridType);
    // Three components only: alpha is not stored, and reading leaves the current alpha in place.
    WriteVector(xml, "m_vecGridColor", d.m_afGridColor, 3);
    xml.SetChildBool("m_bTransSnap", d.m_bTransSnap);
    xml.SetChildBool("m_bRotSnap", d.m_bRotSnap);
    xml.SetChildBool("m_bScaleSnap", d.m_bScaleSnap);
    xml.SetChildFloat("m_fRotUnits", d.m_fRotUnits);
    xml.SetChildFloat("m_fScaleUnits", d.m_fScaleUnits);
    xml.SetChildFloat("m_fNearClip", d.m_fNearClip);
    xml.SetChildFloat("m_fFarClip", d.m_fFarClip);
    xml.SetChildFloat("m_fUnitsScale", d.m_fUnitsScale);
    xml.SetChildFloat("m_fZoomThreshhold", d.m_fZoomThreshhold);
    xml.SetChildBool("m_bEnableRendering", d.m_bEnableRendering);
    return true;
}

bool ZelGrid::ReadXml(ZelMasterXMLInterface& xml)
{
    ZelGridDef& d = *m_pDef;
    ReadRect(xml, "m_cView", d.m_cView);
    ReadRect(xml, "m_cTarget", d.m_cTarget);
    ReadRect(xml, "m_cOriginal", d.m_cOriginal);
    SRect zoom;
    ReadRect(xml, "m_cZoom", zoom);
    d.m_afZoom[0] = zoom.m_fLeft;
    d.m_afZoom[1] = zoom.m_fBottom;
    d.m_afZoom[2] = zoom.m_fRight;
    d.m_afZoom[3] = zoom.m_fTop;
    d.m_fDensity = xml.GetChildFloat("m_fDensity", 1.0f);
    d.m_fUnits = xml.GetChildFloat("m_fUnits", 1.0f);
    // Read as stored, not recomputed from density, units and spacing; the next setter that changes
    // one of those replaces it.
    d.m_fGridDensity = xml.GetChildFloat("m_fGridDensity", 1.0f);
    ReadVector(xml, "m_vecMouse", d.m_afMouse, 2);
    ReadVector(xml, "m_vecAnchor", d.m_afAnchor, 2);
    d.m_nSpacing = xml.GetChildInt("m_nSpacing", 1);
    d.m_nMapWidth = xml.GetChildInt("m_nMapWidth", 0);
    d.m_nMapHeight = xml.GetChildInt("m_nMapHeight", 0);
    d.m_eGridType = xml.GetChildInt("m_eGridType", 0);
    ReadVector(xml, "m_vecGridColor", d.m_afGridColor, 3);
    d.m_bTransSnap = xml.GetChildBool("m_bTransSnap", false);
    d.m_bRotSnap = xml.GetChildBool("m_bRotSnap", false);
    d.m_bScaleSnap = xml.GetChildBool("m_bScaleSnap", false);
    d.m_fRotUnits = xml.GetChildFloat("m_fRotUnits", 15.0f);
    d.m_fScaleUnits = xml.GetChildFloat("m_fScaleUnits", 0.5f);
    d.m_fNearClip = xml.GetChildFloat("m_fNearClip", -100.0f);
    d.m_fFarClip = xml.GetChildFloat("m_fFarClip", 100.0f);
    d.m_fUnitsScale = xml.GetChildFloat("m_fUnitsScale", 1.0f);
    d.m_fZoomThreshhold = xml.GetChildFloat("m_fZoomThreshhold", 1.0f);
    d.m_bEnableRendering = xml.GetChildBool("m_bEnableRendering", true);
    return true;
}

// Only stores the size. The view keeps its old proportions until FixAspect or UpdateAspect is
// called.
void ZelGrid::SetMapSize(int nWidth, int nHeight)
{
    m_pDef->m_nMapWidth = nWidth;
    m_pDef->m_nMapHeight = nHeight;
}

void ZelGrid::GetMapSize(int& nWidth, int& nHeight) const
{
    nWidth = m_pDef->m_nMapWidth;
    nHeight = m_pDef->m_nMapHeight;
}

// Stores the rectangle unchecked, without ApplyView's validity test or smallest extent.
void ZelGrid::SetView(const SRect& rect) { m_pDef->m_cView = rect; }
const ZelGrid::SRect& ZelGrid::GetView() const { return m_pDef->m_cView; }
const ZelGrid::SRect& ZelGrid::GetTarget() const { return m_pDef->m_cTarget; }
const ZelGrid::SRect& ZelGrid::GetOriginal() const { return m_pDef->m_cOriginal; }

void ZelGrid::SetClipPlanes(float fNear, float fFar)
{
    m_pDef->m_fNearClip = fNear;
    m_pDef->m_fFarClip = fFar;
}

void ZelGrid::GetClipPlanes(float& fNear, float& fFar) const
{
    fNear = m_pDef->m_fNearClip;
    fFar = m_pDef->m_fFarClip;
}

void ZelGrid::SetGridColor(const float afColor[4]) { std::copy(afColor, afColor + 4, m_pDef->m_afGridColor); }
const float* ZelGrid::GetGridColor() const { return m_pDef->m_afGridColor; }
void ZelGrid::SetGridStyle(int nStyle) { m_pDef->m_eGridType = nStyle; }
int ZelGrid::GetGridStyle() const { return m_pDef->m_eGridType; }
void ZelGrid::SetEnableRendering(bool bEnable) { m_pDef->m_bEnableRendering = bEnable; }
bool ZelGrid::IsRenderingEnabled() const { return m_pDef->m_bEnableRendering; }
void ZelGrid::SetDashReversedBox(bool bDash) { m_pDef->m_bDashReversedBox = bDash; }
bool ZelGrid::IsDashReversedBox() const { return m_pDef->m_bDashReversedBox; }
// Smallest width and height, in world units, that ApplyView allows; the current view is not
// re-checked here.
void ZelGrid::SetZoomThreshold(float fExtent) { m_pDef->m_fZoomThreshhold = fExtent; }
void ZelGrid::SetZoomMode(int nMode) { m_pDef->m_nZoomMode = nMode; }
int ZelGrid::GetZoomMode() const { return m_pDef->m_nZoomMode; }

void ZelGrid::SetSpacing(int nSpacing)
{
    m_pDef->m_nSpacing = nSpacing;
    m_pDef->UpdateGridDensity();
}

int ZelGrid::GetSpacing() const { return m_pDef->m_nSpacing; }

void ZelGrid::SetDensity(float fDensity)
{
    m_pDef->m_fDensity = fDensity;
    m_pDef->UpdateGridDensity();
}

float ZelGrid::GetGridDensity() const { return m_pDef->m_fGridDensity; }

// The snapping step and the grid share one density, so this also changes the grid's spacing, even
// when snapping is switched off.
void ZelGrid::SetTranslationSnap(bool bOn, float fDensity)
{
    m_pDef->m_bTransSnap = bOn;
    m_pDef->m_fDensity = fDensity;
    m_pDef->UpdateGridDensity();
}

void ZelGrid::GetTranslationSnap(bool& bOn, float& fDensity) const
{
    bOn = m_pDef->m_bTransSnap;
    fDensity = m_pDef->m_fDensity;
}

void ZelGrid::SetRotationSnap(bool bOn, float fStep)
{
    m_pDef->m_bRotSnap = bOn;
    m_pDef->m_fRotUnits = fStep;
}

void ZelGrid::GetRotationSnap(bool& bOn, float& fStep) const
{
    bOn = m_pDef->m_bRotSnap;
    fStep = m_pDef->m_fRotUnits;
}

void ZelGrid::SetScaleSnap(bool bOn, float fStep)
{
    m_pDef->m_bScaleSnap = bOn;
    m_pDef->m_fScaleUnits = fStep;
}

void ZelGrid::GetScaleSnap(bool& bOn, float& fStep) const
{
    bOn = m_pDef->m_bScaleSnap;
    fStep = m_pDef->m_fScaleUnits;
}

void ZelGrid::SetUnitsScale(float fScale)
{
    m_pDef->m_fUnitsScale = fScale;
    m_pDef->m_fDensity *= fScale;
    m_pDef->UpdateGridDensity();
}

void ZelGrid::GetMouse(float& fX, float& fY) const
{
    fX = m_pDef->m_afMouse[0];
    fY = m_pDef->m_afMouse[1];
}

// Measured along x only; 0 while the window width is unknown.
float ZelGrid::GetUnitsPerPixel() const
{
    return m_pDef->m_nMapWidth > 0 ? m_pDef->m_cView.Width() / float(m_pDef->m_nMapWidth) : 0.0f;
}

int ZelGrid::GetSavedViewCount() const { return int(m_pDef->m_aSavedViews.size()); }

// Also remembers the result as the mouse position that GetMouse and GetSnappedMouse return, so it
// has to run first for each move. With a view from -50 to 50 in a window 200 pixels wide, pixel 50
// gives -25.
void ZelGrid::ScreenToWorld(float fPixelX, float fPixelY, float& fX, float& fY)
{
    ZelGridDef& d = *m_pDef;
    const float fFactorX = d.m_nMapWidth > 0 ? fPixelX / float(d.m_nMapWidth) : 0.0f;
    const float fFactorY = d.m_nMapHeight > 0 ? fPixelY / float(d.m_nMapHeight) : 0.0f;
    d.m_afMouse[0] = d.m_cView.m_fLeft + d.m_cView.Width() * fFactorX;
    d.m_afMouse[1] = d.m_cView.m_fBottom + d.m_cView.Height() * fFactorY;
    fX = d.m_afMouse[0];
    fY = d.m_afMouse[1];
}

void ZelGrid::GetSnappedMouse(float& fX, float& fY, bool bRaw) const
{
    const ZelGridDef& d = *m_pDef;
    fX = d.m_afMouse[0];
    fY = d.m_afMouse[1];
    if (d.m_bTransSnap && !bRaw)
    {
        // Spacing is left out of the step: density 1, units 1 and spacing 10 still snap to whole
        // units, although the grid density is 10.
        const float fStep = d.m_fDensity * d.m_fUnits;
        fX = RoundToMultiple(fX, fStep);
        fY = RoundToMultiple(fY, fStep);
    }
}

// The common gate for view changes. An invalid rectangle returns false and leaves the view alone.
// One that needed no widening is taken as it is, with no aspect correction.
bool ZelGrid::ApplyView(const SRect& rect)
{
    if (!rect.IsValid())
        return false;
    ZelGridDef& d = *m_pDef;
    const float fThreshold = d.m_fZoomThreshhold;
    SRect widened = rect;
    if (widened.Width() < fThreshold)
    {
        // Half of what is missing goes on each side, plus a thousandth of the threshold so that
        // rounding does not leave the result just below it. With threshold 1 a width of 0.4 grows
        // by 0.301 per side to 1.002.
        const float fGrow = (fThreshold - widened.Width()) * 0.5f + 0.001f * fThreshold;
        widened.m_fLeft -= fGrow;
        widened.m_fRight += fGrow;
    }
    if (widened.Height() < fThreshold)
    {
        const float fGrow = (fThreshold - widened.Height()) * 0.5f + 0.001f * fThreshold;
        widened.m_fBottom -= fGrow;
        widened.m_fTop += fGrow;
    }
    if (!widened.IsValid())
        return false;
    d.m_cView = widened;
    // Widening one axis alone changes the proportions, so the aspect is restored here, for the
    // saved views too.
    if (!(widened == rect))
        return UpdateAspect();
    return true;
}

bool ZelGrid::Pan(float fDeltaX, float fDeltaY)
{
    const ZelGridDef& d = *m_pDef;
    if (d.m_nMapWidth <= 0 || d.m_nMapHeight <= 0)
        return false;
    // The view moves against the drag so the content follows the pointer: 20 pixels to the right
    // in a window 200 wide showing 100 units shifts the view by -10.
    const float fMoveX = -fDeltaX / float(d.m_nMapWidth) * d.m_cView.Width();
    const float fMoveY = -fDeltaY / float(d.m_nMapHeight) * d.m_cView.Height();
    return ApplyView({d.m_cView.m_fLeft + fMoveX, d.m_cView.m_fBottom + fMoveY, d.m_cView.m_fRight + fMoveX,
                      d.m_cView.m_fTop + fMoveY});
}

bool ZelGrid::Zoom(float fDeltaX, float fDeltaY)
{
    const ZelGridDef& d = *m_pDef;
    if (d.m_nMapWidth <= 0 || d.m_nMapHeight <= 0)
        return false;
    // Both drag axes are combined as fractions of the window; positive fE zooms out and negative
    // zooms in. In a 200 by 100 window showing 40 by 20, a fDeltaY of 10 gives fE 2 and fF 4, so
    // the view becomes 48 by 24. Scaling fF by the window's shape keeps the proportions, and a
    // drag large enough to turn the rectangle inside out is refused by ApplyView.
    const float fE = (fDeltaY / float(d.m_nMapHeight) - fDeltaX / float(d.m_nMapWidth)) * d.m_cView.Height();
    const float fF = fE * float(d.m_nMapWidth) / float(d.m_nMapHeight);
    return ApplyView({d.m_cView.m_fLeft - fF, d.m_cView.m_fBottom - fE, d.m_cView.m_fRight + fF, d.m_cView.m_fTop + fE});
}

// Sets a square view directly; it takes the window's shape only when an aspect call follows.
void ZelGrid::ResetView() { m_pDef->m_cView = {-10.0f, -10.0f, 10.0f, 10.0f}; }

void ZelGrid::BeginZoom(float fX, float fY, int nMode)
{
    ZelGridDef& d = *m_pDef;
    d.m_nZoomMode = nMode;
    // Both corners start at the press point, so ending without any UpdateZoom gives a box of zero
    // width.
    d.m_afZoom[0] = d.m_afZoom[2] = fX;
    d.m_afZoom[1] = d.m_afZoom[3] = fY;
    // Only box zooming changes the view, so a selection box saves nothing.
    if (nMode == ZoomBox)
        d.m_aSavedViews.push_back(d.m_cView);
}

void ZelGrid::UpdateZoom(float fX, float fY)
{
    m_pDef->m_afZoom[2] = fX;
    m_pDef->m_afZoom[3] = fY;
}

void ZelGrid::GetZoomBox(float afBox[4]) const { std::copy(m_pDef->m_afZoom, m_pDef->m_afZoom + 4, afBox); }

// Finishes the drag started by BeginZoom and resets the mode. Only a selection writes to pOut; a
// zoom box changes the view instead.
bool ZelGrid::EndZoom(SRect* pOut)
{
    ZelGridDef& d = *m_pDef;
    const int nX0 = int(std::min(d.m_afZoom[0], d.m_afZoom[2]));
    const int nX1 = int(std::max(d.m_afZoom[0], d.m_afZoom[2]));
    const int nY0 = int(std::min(d.m_afZoom[1], d.m_afZoom[3]));
    const int nY1 = int(std::max(d.m_afZoom[1], d.m_afZoom[3]));
    // Only the width decides: 9 pixels count as a click however tall the box is, 10 as a zoom. The
    // click takes the latest saved view off the stack and applies it. A narrow selection box is
    // not affected and goes to the branch below.
    if (nX1 - nX0 < 10 && d.m_nZoomMode == ZoomBox)
    {
        d.m_nZoomMode = ZoomNone;
        if (!d.m_aSavedViews.empty())
        {
            d.m_cTarget = d.m_aSavedViews.back();
            d.m_cOriginal = d.m_cView;
            d.m_aSavedViews.pop_back();
            ApplyView(d.m_cTarget);
        }
    }
    else
    {
        // Computed from the view still showing, so it has to precede ApplyView.
        const SRect target = d.PixelsToView(nX0, nY0, nX1, nY1);
        if (d.m_nZoomMode == ZoomBox)
        {
            // A box of any height works, even zero, since fitting grows it to the window's shape.
            d.m_cTarget = d.FitRectToAspect(target);
            d.m_cOriginal = d.m_cView;
            d.m_nZoomMode = ZoomNone;
            ApplyView(d.m_cTarget);
        }
        else if (d.m_nZoomMode == SelectBox)
        {
            d.m_nZoomMode = ZoomNone;
            if (pOut != nullptr)
                *pOut = target;
        }
    }
    // False only when the second corner lies right of the first without lying above it; the
    // corners are compared as dragged, not as sorted.
    return d.m_afZoom[3] > d.m_afZoom[1] || d.m_afZoom[2] <= d.m_afZoom[0];
}

void ZelGrid::ShowRect(const SRect& rect)
{
    ZelGridDef& d = *m_pDef;
    const SRect before = d.m_cView;
    // A margin of about ten pixels, expressed in world units and used on all four sides: a
    // rectangle 200 wide in a window 100 wide gets 20.
    const float fMargin = d.m_nMapWidth > 0 ? rect.Width() / float(d.m_nMapWidth) * 10.0f : 0.0f;
    ApplyView({rect.m_fLeft - fMargin, rect.m_fBottom - fMargin, rect.m_fRight + fMargin, rect.m_fTop + fMargin});
    // ApplyView corrects the proportions only when it had to widen, so they are fitted here in any
    // case.
    UpdateAspect();
    d.m_cTarget = d.m_cView;
    d.m_cOriginal = before;
    // A fresh start: views saved before can no longer be returned to by a narrow zoom box.
    d.m_aSavedViews.clear();
    ApplyView(d.m_cTarget);
}

// Like ShowRect, but the earlier view is pushed on the saved stack instead of the stack being
// cleared.
void ZelGrid::FitView(const SRect& rect, float fA, float fB)
{
    ZelGridDef& d = *m_pDef;
    const SRect before = d.m_cView;
    d.m_aSavedViews.push_back(before);
    float fExtra = 0.0f;
    // Extra height so the rectangle covers at least fA / fB of the window height in world units.
    // With a window 400 high, fA 1, fB 2 and a rectangle 100 high, 50 is added above and below. A
    // zero in either argument turns this off, which also avoids dividing by zero.
    if (fA != 0.0f && fB != 0.0f)
        fExtra = std::max(0.0f, (float(d.m_nMapHeight) * fA / fB - rect.Height()) * 0.5f);
    const float fMargin = d.m_nMapWidth > 0 ? rect.Width() / float(d.m_nMapWidth) * 10.0f : 0.0f;
    ApplyView({rect.m_fLeft - fMargin, rect.m_fBottom - fMargin - fExtra, rect.m_fRight + fMargin,
               rect.m_fTop + fMargin + fExtra});
    d.m_cView = d.FitRectToAspect(d.m_cView);
    d.m_cTarget = d.m_cView;
    d.m_cOriginal = before;
}

// Recomputes widths from heights, so repeated window resizing does not enlarge the view step by
// step as the grow-only UpdateAspect can.
bool ZelGrid::FixAspect()
{
    ZelGridDef& d = *m_pDef;
    for (SRect& rect : d.m_aSavedViews)
        rect = d.FixRectToAspect(rect);
    d.m_cView = d.FixRectToAspect(d.m_cView);
    return d.m_cView.IsValid();
}

// Saved views are fitted along with the current one, so that going back to one also matches the
// window.
bool ZelGrid::UpdateAspect()
{
    ZelGridDef& d = *m_pDef;
    for (SRect& rect : d.m_aSavedViews)
        rect = d.FitRectToAspect(rect);
    d.m_cView = d.FitRectToAspect(d.m_cView);
    return d.m_cView.IsValid();
}

// First line position at or inside the edge, counting upwards. With spacing 5, an edge at -7 gives
// -5 and one at 7 gives 10. A negative edge lying on a line keeps it, while from zero up the next
// line is taken: -5 stays -5, 5 gives 10.
float ZelGrid::FirstGridPosition(float fEdge, float fSpacing)
{
    if (!(fSpacing > 0.0f))
        return fEdge;
    if (fEdge < 0.0f)
        return std::ceil(fEdge / fSpacing) * fSpacing;
    return (std::floor(fEdge / fSpacing) + 1.0f) * fSpacing;
}

bool ZelGrid::IsGridVisible() const
{
    // Visible only while neighbouring lines are more than two pixels apart: at 0.5 units per pixel
    // the density must exceed 1.
    return 0.5f * m_pDef->m_fGridDensity > GetUnitsPerPixel();
}
