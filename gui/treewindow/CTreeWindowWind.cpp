/*
 * Lays out, draws and operates the wind sliders at the right edge of the window. Layout turns the
 * fan's values and the wind state into positions in m_windOverlay, which drawing and the mouse
 * handlers then share. A mouse move marks the hovered handle, a press turns that mark into a drag,
 * further moves write the new value to the fan and lay the overlay out again, and release ends the
 * drag. A change of wind kind is handled apart from this, by restarting the model's computation.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindAnimationState.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rectangle is ordered left, bottom, right, top with y growing upwards. Edges count as
// outside, and a rectangle with swapped sides contains nothing.
bool WindRectContains(const COverlayPainter::SRect& rect, float fX, float fY)
{
    return rect[0] < fX && fX < rect[2] && rect[1] < fY && fY < rect[3];
}

// The lowest gust strength a drag leaves, so that gusts never vanish entirely.
constexpr float kfLowestGust = 0.026f;
} // namespace

void CTreeWindow::RefreshWindMode()
{
    CTreeModel& model = GetModel();
    CFan* pFan = model.GetFan();
    const int nMode = pFan != nullptr ? pFan->GetWindKind() : WIND_KIND_NONE;
    // The exchange stores the new mode and yields the old one in a single atomic step, so an
    // unchanged mode costs no recomputation.
    if (m_nWindMode.exchange(nMode, std::memory_order_relaxed) == nMode)
        return;
    // Nodes computed so far built their vertex blocks in the old layout.
    model.CancelPendingCompute();
    model.RequestFullRecompute();
    RequestRedraw();
}

bool CTreeWindow::LayOutWindOverlay(float r)
{
    SWindOverlay& wind = m_windOverlay;
    // Cleared first, so that each early return leaves the overlay hidden and deaf to the mouse.
    wind.m_bShown = false;
    wind.m_fRatio = r;
    CTreeModel& model = GetModel();
    CFan* pFan = model.GetFan();
    const float h = float(m_uHeight);
    const float w = float(m_uWidth);
    // The fan display choice hides the sliders with the fan: never, or while the wind is off.
    const int nFanDisplay = GetFanDisplayMode();
    if (pFan == nullptr || h < 100.0f || model.GetWindState().m_nKind == WIND_KIND_LUMBERYARD || nFanDisplay == 2 ||
        (nFanDisplay == 1 && !model.IsWindEnabled()))
        return false;
    const SWindAnimationState& state = model.GetWindState();
    const float k = float(int(65.0f * r));
    const float fViewTop = m_display.m_fLabelTop > 0.0f ? m_display.m_fLabelTop : h;
    const float T = fViewTop - k - 0.9f * k - 5.0f;
    const float E = m_display.GetViewExtent();
    // The bottom edge blends two layouts: E + 8r at r = 1 and (16r + 24)r at r = 3. With E = 40
    // and r = 2 they give 56 and 112, weighted by half, so B = 84.
    const float B = E + 8.0f * r + (r - 1.0f) * 0.5f * ((16.0f * r + 24.0f) * r - (E + 8.0f * r));
    const float a = w - 22.0f * r;
    const float s = std::clamp(state.m_fTargetStrength, 0.0f, 1.0f);
    wind.m_fBottom = B;
    wind.m_fTop = T;
    wind.m_fAxis = a;
    // The filled column shows the present strength, while the knob stands at the target, so the
    // two differ while the wind is changing.
    wind.m_fCurrent = std::clamp(state.m_fStrength, 0.0f, 1.0f);
    wind.m_fStrengthY = B + (T - B) * s;
    // Gust strength is stored as an amount above the wind strength. With B = 100, T = 300,
    // strength 0.5 and gust 0.25, the knobs stand at 200 and 250.
    wind.m_fGustY = std::min(T, B + (T - B) * (s + pFan->GetGustingStrengthLow()));
    wind.m_rectOverlay = {w - 52.0f * r, B, w, T};
    if (T - B < 40.0f)
        return false;
    const float d = (T - B) * pFan->GetGustingStrengthHigh();
    // The variance band reaches d to both sides of the gust knob, but never below the strength
    // knob or above the top. The height check has already ruled out T below B, which could give
    // clamp reversed bounds.
    wind.m_fGustLow = std::clamp(wind.m_fGustY - d, wind.m_fStrengthY, T);
    wind.m_fGustHigh = std::clamp(wind.m_fGustY + d, wind.m_fStrengthY, T);
    wind.m_fFrequencyY = B + (T - B) * std::clamp(pFan->GetGustingFrequency(), 0.0f, 1.0f);
    const float fHalf = 6.0f * r;
    wind.m_aRects[WH_STRENGTH] = {a - 27.0f * r, wind.m_fStrengthY - fHalf, a - 15.0f * r, wind.m_fStrengthY + fHalf};
    wind.m_aRects[WH_GUST_STRENGTH] = {a - 27.0f * r, wind.m_fGustY - fHalf, a - 15.0f * r, wind.m_fGustY + fHalf};
    wind.m_aRects[WH_GUST_FREQUENCY] = {a, wind.m_fFrequencyY - fHalf, a + 12.0f * r, wind.m_fFrequencyY + fHalf};
    wind.m_aRects[WH_GUST_VARIANCE] = {a - 15.0f * r, wind.m_fGustLow, a, wind.m_fGustHigh};
    wind.m_bGusting = pFan->IsGustingEnabled();
    wind.m_bShown = true;
    return true;
}

void CTreeWindow::DrawWindOverlay(float r)
{
    if (!LayOutWindOverlay(r))
        return;
    const SWindOverlay& wind = m_windOverlay;
    const float B = wind.m_fBottom;
    const float T = wind.m_fTop;
    const float a = wind.m_fAxis;
    const float w = float(m_uWidth);
    const std::array<float, 3> afGust =
        wind.m_bGusting ? std::array<float, 3>{0.2f, 0.8f, 0.6f} : std::array<float, 3>{0.2f, 0.2f, 0.2f};
    const float afLines[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    const float afHover[4] = {1.0f, 1.0f, 0.0f, 1.0f};

    static constexpr const char* kapNames[WH_COUNT] = {"Wind strength", "Gust strength", "Gust frequency",
                                                        "Gust variance (double click = gust)"};
    for (int i = 0; i < WH_COUNT; ++i)
    {
        if (wind.m_abHovered[size_t(i)] && (i == WH_STRENGTH || wind.m_bGusting))
            m_painter.DrawText(a + 1.0f, B, 0, afLines, kapNames[i], true);
    }
    m_painter.DrawText(w - 15.0f - 22.0f * r, B, 9, afLines, "Min", true);
    m_painter.DrawText(w - 15.0f - 22.0f * r, T, 11, afLines, "Max", true);

    if (wind.m_bGusting)
    {
        const float afBar[4] = {wind.m_abHovered[WH_GUST_VARIANCE] ? 1.0f : afGust[0],
                                wind.m_abHovered[WH_GUST_VARIANCE] ? 1.0f : afGust[1],
                                wind.m_abHovered[WH_GUST_VARIANCE] ? 0.0f : afGust[2], 0.1125f};
        COverlayPainter::FillRect(wind.m_aRects[WH_GUST_VARIANCE], afBar);
    }
    const float afColumn[4] = {0.2392f, 0.4039f, 0.5765f, 0.75f};
    COverlayPainter::FillRect({a - 7.5f * r, B, a, B + (T - B) * wind.m_fCurrent}, afColumn);
    // Four floats make one line, x and y of both ends: five ticks at quarter steps, then the axis,
    // then the strength mark.
    std::vector<float> afSegments;
    for (int i = 0; i <= 4; ++i)
    {
        const float y = B + (T - B) * float(i) * 0.25f;
        afSegments.insert(afSegments.end(), {a, y, a - 11.25f * r, y});
    }
    afSegments.insert(afSegments.end(), {a, B, a, T});
    afSegments.insert(afSegments.end(), {a, wind.m_fStrengthY, a - 15.0f * r - 2.0f, wind.m_fStrengthY});
    COverlayPainter::DrawLines(afSegments, afLines);

    const float afGustFill[4] = {afGust[0], afGust[1], afGust[2], 0.75f};
    const float afGustTop[4] = {0.25f, 1.0f, 0.75f, 1.0f};
    const auto handle = [&](int nHandle, const float afFill[4], bool bMirrored) {
        const bool bHovered = wind.m_abHovered[size_t(nHandle)];
        COverlayPainter::SRect rect = wind.m_aRects[size_t(nHandle)];
        // The frequency knob sits right of the axis, so its sides are swapped to draw the shape
        // facing the other way. Only the local copy changes; hit testing needs the ordered
        // rectangle.
        if (bMirrored)
            std::swap(rect[0], rect[2]);
        COverlayPainter::DrawHandle(rect, &m_texStrengthFill, &m_texStrengthOutline, bHovered ? afHover : afFill,
                                    bHovered ? afHover : afLines);
    };
    if (wind.m_bGusting)
        handle(WH_GUST_STRENGTH, wind.m_fGustY >= T ? afGustTop : afGustFill, false);
    // Drawn after the gust knob, so the strength knob lies on top where they overlap, matching the
    // hover test, which also finds strength first.
    handle(WH_STRENGTH, afColumn, false);
    if (wind.m_bGusting)
        handle(WH_GUST_FREQUENCY, afGustFill, true);
}

bool CTreeWindow::IsWindDragging() const
{
    return std::any_of(m_windOverlay.m_abDragging.begin(), m_windOverlay.m_abDragging.end(), [](bool b) { return b; });
}

bool CTreeWindow::IsOverWindArea(const ZelMouseState& mouse) const
{
    const SWindOverlay& wind = m_windOverlay;
    return wind.m_bShown && GetModel().IsWindEnabled() &&
           WindRectContains(wind.m_rectOverlay, float(mouse.GetX()), float(mouse.GetY()));
}

// Returns true when the overlay takes the press, even if no handle is under the mouse. The handle
// is chosen by the hover flags of the last move, not by testing the rectangles again.
bool CTreeWindow::WindMouseDown(const ZelMouseState& mouse)
{
    SWindOverlay& wind = m_windOverlay;
    if (!IsOverWindArea(mouse))
        return false;
    wind.m_abDragging.fill(false);
    if (mouse.GetButton() == ZelMouseState::kRight)
        return true; // the wind menu belongs to the viewport's menus
    // The order must match the WH_ indices, because the same index selects the hover flag, the
    // drag flag and the grab offset.
    const float afKnobs[3] = {wind.m_fStrengthY, wind.m_fGustY, wind.m_fFrequencyY};
    for (int i = 0; i < 3; ++i)
    {
        if (wind.m_abHovered[size_t(i)])
        {
            wind.m_abDragging[size_t(i)] = true;
            // Keeping the offset stops the knob from jumping to the pointer. A knob at 200 grabbed
            // at 204 stores 4; moving to 254 places it at 250.
            wind.m_afGrab[size_t(i)] = float(mouse.GetY()) - afKnobs[i];
            return true;
        }
    }
    wind.m_abDragging[WH_GUST_VARIANCE] = wind.m_abHovered[WH_GUST_VARIANCE];
    // The variance band has no single knob position, so its drag adds up movements from the last y
    // instead of using a grab offset.
    wind.m_fLastY = float(mouse.GetY());
    return true;
}

bool CTreeWindow::WindMouseMove(const ZelMouseState& mouse, bool bButtonHeld)
{
    SWindOverlay& wind = m_windOverlay;
    const float fX = float(mouse.GetX());
    const float fY = float(mouse.GetY());
    CFan* pFan = GetModel().GetFan();
    const bool bOver = IsOverWindArea(mouse);
    const auto was = wind.m_abHovered;
    // A running drag goes on outside the overlay. Without one, a held button belongs to some other
    // action, so nothing is highlighted and the move is left to the caller.
    if (pFan == nullptr || (!IsWindDragging() && !(bOver && !bButtonHeld)))
    {
        wind.m_abHovered.fill(false);
        if (was != wind.m_abHovered)
            RequestRedraw();
        return false;
    }
    if (!IsWindDragging())
    {
        wind.m_abHovered.fill(false);
        for (int i = 0; i < WH_COUNT; ++i)
        {
            // The first match wins, so at most one handle is hovered. Gust handles are skipped
            // while gusting is off, which also keeps them from being dragged.
            if ((i == WH_STRENGTH || wind.m_bGusting) && WindRectContains(wind.m_aRects[size_t(i)], fX, fY))
            {
                wind.m_abHovered[size_t(i)] = true;
                break;
            }
        }
        if (was != wind.m_abHovered)
            RequestRedraw();
        return true;
    }
    const float fSpan = wind.m_fTop - wind.m_fBottom;
    if (fSpan <= 0.0f)
        return true;
    const auto fraction = [&](int nHandle) {
        return std::clamp((fY - wind.m_afGrab[size_t(nHandle)] - wind.m_fBottom) / fSpan, 0.0f, 1.0f);
    };
    if (wind.m_abDragging[WH_STRENGTH])
    {
        if (ZelProperty* pStrength = pFan->FindProperty(u"Settings:Strength"))
        {
            pStrength->SetReal(double(fraction(WH_STRENGTH)));
            pFan->Refresh();
        }
    }
    else if (wind.m_abDragging[WH_GUST_STRENGTH])
    {
        // The knob's height includes the wind strength, which is subtracted again: a knob at 0.75
        // over a strength of 0.5 stores 0.25. Dragging below the strength knob stores the lowest
        // gust.
        const float fStrength = (wind.m_fStrengthY - wind.m_fBottom) / fSpan;
        pFan->SetGustingStrengthLow(std::max(fraction(WH_GUST_STRENGTH) - fStrength, kfLowestGust));
    }
    else if (wind.m_abDragging[WH_GUST_FREQUENCY])
    {
        pFan->SetGustingFrequency(fraction(WH_GUST_FREQUENCY));
    }
    else if (wind.m_abDragging[WH_GUST_VARIANCE])
    {
        // With a span of 200, moving up by 20 adds 0.1 to the variance.
        pFan->SetGustingStrengthHigh(pFan->GetGustingStrengthHigh() + (fY - wind.m_fLastY) / fSpan);
        wind.m_fLastY = fY;
    }
    // The overlay follows the values at once, before the next frame lays it out.
    LayOutWindOverlay(wind.m_fRatio);
    RequestRedraw();
    return true;
}

bool CTreeWindow::WindMouseUp()
{
    if (!IsWindDragging())
        return false;
    m_windOverlay.m_abDragging.fill(false);
    return true;
}
