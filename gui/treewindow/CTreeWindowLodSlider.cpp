/*
 * Lays out, draws and operates the level-of-detail slider at the left edge of the viewport, with
 * its menu button in the bottom corner. Drawing starts with the layout, which stores the
 * rectangles in m_lodSlider; the mouse handlers test against those stored values, so they match
 * what was last laid out. A move sets the hover flags, a press on a hovered handle starts a drag,
 * further moves write the level into the model, and the release ends it. Coordinates grow upwards,
 * with High at the top.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"

#include <QTimer>

#include <algorithm>

namespace
{
// The model builds its reduced levels when one is first previewed: the slider stands once levels
// are asked for.
bool HasLodRecords(const CTreeModel& model)
{
    // A single level leaves nothing to slide between, and DrawLodSlider divides by the count minus
    // one.
    return model.IsLodEnabled() && model.GetLodCount() > 1;
}

// The order is left, bottom, right, top. The comparisons are strict, so a rectangle without area
// contains no point.
bool LodRectContains(const COverlayPainter::SRect& rect, float fX, float fY)
{
    return rect[0] < fX && fX < rect[2] && rect[1] < fY && fY < rect[3];
}
} // namespace

// Returns false when nothing is to be drawn. The ratio r scales the sizes, and m_fRatio keeps it
// so that a drag can redo the layout between draws.
bool CTreeWindow::LayOutLodSlider(float r)
{
    SLodSlider& lod = m_lodSlider;
    const CTreeModel& model = GetModel();
    const float a = 15.0f * r;
    const float c = 8.0f * r;
    const float e = 12.0f * r;
    lod.m_fRatio = r;
    lod.m_fBottom = 35.5f * r;
    // The top grows more slowly than the other measures: for a view extent of 600 it is 560 at r =
    // 1 and 560 * 1.375 = 770 at r = 2, while the bottom doubles from 35.5 to 71.
    lod.m_fTop = (m_display.GetViewExtent() - 40.0f) * (1.0f + 0.375f * (r - 1.0f));
    lod.m_rectBar = COverlayPainter::kEmptyRect;
    const bool bData = HasLodRecords(model);
    // At r = 1 this hides the slider for view extents up to 115.5. The test applies only when
    // there are levels; without them just the button is shown, which needs no such height. The old
    // button and handle rectangles stay, so hit tests must check m_bShown.
    if (lod.m_fTop - lod.m_fBottom <= 40.0f && bData)
    {
        lod.m_bShown = false;
        return false;
    }
    lod.m_bShown = true;
    const float R = 9.75f * r;
    const float fButton = 17.75f * r;
    lod.m_rectButton = {fButton - R, fButton - R, fButton + R, fButton + R};
    lod.m_rectHandle = COverlayPainter::kEmptyRect;
    if (!bData)
        return true;
    // The bar starts at the corner and so also covers the button, which spans 8 to 27.5 at r = 1.
    // That is why a press is tested against the button before the handle.
    lod.m_rectBar = {0.0f, 0.0f, c + a + e, lod.m_fTop + c};
    // The value the view draws with: in the screen-area styles the model takes it from the tree's size.
    const float fLod = std::clamp(model.GetLodPreviewAmount(), 0.0f, 1.0f);
    // Level 0 is at the top and 1 at the bottom. With bottom 35.5, top 560 and a level of 0.25,
    // the handle is centred at 35.5 + 524.5 * 0.75 = 428.875.
    lod.m_fHandleY = lod.m_fBottom + (lod.m_fTop - lod.m_fBottom) * (1.0f - fLod);
    lod.m_rectHandle = {c + a, lod.m_fHandleY - 0.5f * e, c + a + e, lod.m_fHandleY + 0.5f * e};
    return true;
}

void CTreeWindow::DrawLodSlider(float r)
{
    if (!LayOutLodSlider(r))
        return;
    const SLodSlider& lod = m_lodSlider;
    const CTreeModel& model = GetModel();
    const float a = 15.0f * r;
    const float c = 8.0f * r;
    const float afLabel[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    if (HasLodRecords(model))
    {
        if (IsOverlayShown())
        {
            m_painter.DrawText(c + a, lod.m_fBottom, 0, afLabel, "Low", true);
            m_painter.DrawText(c + a, lod.m_fTop, 2, afLabel, "High", true);
        }
        const int n = model.GetLodCount();
        std::vector<float> afLines;
        if (n > 1)
        {
            const float afBand[4] = {0.439f, 0.541f, 0.647f, 0.75f};
            // Levels are marks and bands are the gaps between them: 5 levels over a span of 400
            // give 4 bands of 100. Each band is inset by one unit at both ends, leaving room for
            // the mark lines.
            const float fStep = (lod.m_fTop - lod.m_fBottom) / float(n - 1);
            for (int i = 0; i + 1 < n; ++i)
            {
                const float y0 = lod.m_fBottom + fStep * float(i);
                const float y1 = y0 + fStep;
                COverlayPainter::FillRect({c, y0 + 1.0f, c + 11.25f * r, y1 - 1.0f}, afBand);
            }
            for (int i = 0; i < n; ++i)
            {
                const float y = lod.m_fBottom + fStep * float(i);
                afLines.insert(afLines.end(), {c, y, c + a, y});
            }
        }
        afLines.insert(afLines.end(), {c, lod.m_fBottom + c, c, lod.m_fTop});
        afLines.insert(afLines.end(), {c, lod.m_fHandleY, c + a + 2.0f, lod.m_fHandleY});
        COverlayPainter::DrawLines(afLines, afLabel);
    }
    const float afDisc[4] = {0.0f, 0.0f, 0.0f, lod.m_bButtonHovered ? 0.8f : 0.6f};
    const float afDots[4] = {1.0f, 1.0f, lod.m_bButtonHovered ? 0.0f : 1.0f, 1.0f};
    // Radius and centre repeat the figures in LayOutLodSlider; changing one place alone would
    // separate the drawn button from its hit area.
    const float R = 9.75f * r;
    const float fCentre = 17.75f * r;
    COverlayPainter::FillDisc(fCentre, fCentre, R, afDisc);
    for (const float fOffset : {-0.55f * R, 0.0f, 0.55f * R})
        COverlayPainter::FillDisc(fCentre + fOffset, fCentre, 0.15f * R, afDots);
    if (!HasLodRecords(model))
        return;
    const float afFill[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float afHover[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    // White marks a preview mode in which the handle cannot be dragged, so it takes priority over
    // the hover colour.
    const float* pOutline = model.GetLodPreviewMode() != 0 ? afWhite : (lod.m_bHandleHovered ? afHover : afLabel);
    COverlayPainter::DrawHandle(lod.m_rectHandle, &m_texStrengthFill, &m_texStrengthOutline, afFill, pOutline);
}

bool CTreeWindow::IsOverLodSlider(const ZelMouseState& mouse) const
{
    const SLodSlider& lod = m_lodSlider;
    const float fX = float(mouse.GetX());
    const float fY = float(mouse.GetY());
    return lod.m_bShown && !m_bLightmapMode && HasLodRecords(GetModel()) &&
           (LodRectContains(lod.m_rectBar, fX, fY) || LodRectContains(lod.m_rectButton, fX, fY));
}

// A press over the bar counts as handled even when it starts no drag, so it does not reach
// whatever lies beneath.
bool CTreeWindow::LodMouseDown(const ZelMouseState& mouse)
{
    SLodSlider& lod = m_lodSlider;
    const float fX = float(mouse.GetX());
    const float fY = float(mouse.GetY());
    if (!IsOverLodSlider(mouse))
        return false;
    lod.m_bDragging = false;
    // The right button and the menu button open the LOD pop-up, once the press is handled: the
    // menu runs an event loop of its own.
    if (mouse.GetButton() == ZelMouseState::kRight || LodRectContains(lod.m_rectButton, fX, fY))
    {
        m_bSkipUntilRelease = true;
        // Passing this as the context makes Qt drop the call if the window is destroyed before it
        // runs.
        if (GetHostWidget() != nullptr)
            QTimer::singleShot(0, this, [this] { ShowLodMenu(); });
        return true;
    }
    // Relies on the hover flag from the last LodMouseMove and makes no rectangle test of its own.
    // A non-zero preview mode blocks the drag.
    if (GetModel().GetLodPreviewMode() == 0 && lod.m_bHandleHovered)
    {
        lod.m_bDragging = true;
        // Keeps the distance from the handle's centre so that it does not jump: gripped at 304
        // with the centre at 300, the offset is 4, and a move to 310 puts the centre at 306.
        lod.m_fGrab = fY - lod.m_fHandleY;
        RequestRedraw();
    }
    return true;
}

bool CTreeWindow::LodMouseMove(const ZelMouseState& mouse, bool bButtonHeld)
{
    SLodSlider& lod = m_lodSlider;
    const float fX = float(mouse.GetX());
    const float fY = float(mouse.GetY());
    const bool bOver = lod.m_bShown && !m_bLightmapMode &&
                       (LodRectContains(lod.m_rectBar, fX, fY) || LodRectContains(lod.m_rectButton, fX, fY));
    // A running drag continues even when the pointer leaves the bar. Without one, a move with a
    // button held is refused, so a drag begun elsewhere can cross the slider without lighting it
    // up.
    if (!lod.m_bDragging && !(bOver && !bButtonHeld))
    {
        const bool bChanged = lod.m_bHandleHovered || lod.m_bButtonHovered;
        lod.m_bHandleHovered = false;
        lod.m_bButtonHovered = false;
        if (bChanged)
            RequestRedraw();
        return false;
    }
    CTreeModel& model = GetModel();
    // The mode may have changed since the press; the drag then ends and this move is treated as
    // hovering.
    if (model.GetLodPreviewMode() != 0)
        lod.m_bDragging = false;
    if (!lod.m_bDragging)
    {
        const bool bHandle = LodRectContains(lod.m_rectHandle, fX, fY);
        const bool bButton = LodRectContains(lod.m_rectButton, fX, fY);
        if (bHandle != lod.m_bHandleHovered || bButton != lod.m_bButtonHovered)
            RequestRedraw();
        lod.m_bHandleHovered = bHandle;
        lod.m_bButtonHovered = bButton;
        return true;
    }
    const float fSpan = lod.m_fTop - lod.m_fBottom;
    if (fSpan > 0.0f)
    {
        // Reverses the handle formula of the layout: a position of 0.75 along the span sets level
        // 0.25. The clamp holds the handle at the ends when the pointer goes past them.
        const float t = std::clamp((fY - lod.m_fGrab - lod.m_fBottom) / fSpan, 0.0f, 1.0f);
        model.SetManualLod(1.0f - t);
        // Laying out again at once moves the handle rectangle with the new level, without waiting
        // for the next draw.
        LayOutLodSlider(lod.m_fRatio);
    }
    RequestRedraw();
    return true;
}

// True only if a drag was ended, so the caller can tell this release from others.
bool CTreeWindow::LodMouseUp()
{
    if (!m_lodSlider.m_bDragging)
        return false;
    m_lodSlider.m_bDragging = false;
    return true;
}
