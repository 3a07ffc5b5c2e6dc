/*
 * Draws the reference grid, its axes and the zoom or selection box with immediate-mode OpenGL,
 * reading its settings through the class's getters. DrawGrid sets an orthographic projection of
 * the view and paints without a depth test, while DrawGridInScene draws with the matrices and
 * depth state the caller has set. Both bracket their work with PushGridState and glPopAttrib.
 * DrawZoomBox works in window pixels and replaces both matrices, so world-space drawing after it
 * needs its own matrices set again.
 */
#include "framework/ZelGrid.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{

// Guards the loops below against a view so large that a line per step would never end.
constexpr int knMaxGridLines = 4096;

// Saves the state that this function and the helpers below change, so each call needs a matching
// glPopAttrib. The matrices and the current colour are outside the mask and keep their new values
// after the pop.
void PushGridState(bool bDepthOff)
{
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    if (bDepthOff)
        glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    // With the separate function alpha is summed: 0.5 drawn over 1 stays 1 in a clamped buffer,
    // where the fallback leaves 0.5 x 0.5 + 1 x 0.5 = 0.75.
    if (glBlendFuncSeparate != nullptr)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void DrawAxes(const ZelGrid::SRect& view)
{
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    glVertex2f(view.m_fLeft, 0.0f);
    glVertex2f(view.m_fRight, 0.0f);
    glVertex2f(0.0f, view.m_fBottom);
    glVertex2f(0.0f, view.m_fTop);
    glEnd();
    glLineWidth(1.0f);
}

void DrawLines(const ZelGrid::SRect& view, float fSpacing)
{
    const float fFirstX = ZelGrid::FirstGridPosition(view.m_fLeft, fSpacing);
    const float fFirstY = ZelGrid::FirstGridPosition(view.m_fBottom, fSpacing);
    glBegin(GL_LINES);
    int n = 0;
    // The counter also ends the loop when the step is lost in float rounding: at x = 100000000,
    // adding 1 leaves x unchanged.
    for (float x = fFirstX; x <= view.m_fRight && n < knMaxGridLines; x += fSpacing, ++n)
    {
        glVertex2f(x, view.m_fBottom);
        glVertex2f(x, view.m_fTop);
    }
    n = 0;
    for (float y = fFirstY; y <= view.m_fTop && n < knMaxGridLines; y += fSpacing, ++n)
    {
        glVertex2f(view.m_fLeft, y);
        glVertex2f(view.m_fRight, y);
    }
    glEnd();
}

void DrawIntersections(const ZelGrid::SRect& view, float fSpacing, int nStyle)
{
    const float fFirstX = ZelGrid::FirstGridPosition(view.m_fLeft, fSpacing);
    const float fFirstY = ZelGrid::FirstGridPosition(view.m_fBottom, fSpacing);
    // Crosses scale with the grid: a spacing of 10 gives arms of 1 unit each way. Dots stay 3
    // pixels wide at any zoom.
    const float fArm = 0.1f * fSpacing;
    if (nStyle == ZelGrid::GridDots)
    {
        glPointSize(3.0f);
        glBegin(GL_POINTS);
    }
    else
    {
        glBegin(GL_LINES);
    }
    int nx = 0;
    for (float x = fFirstX; x <= view.m_fRight && nx < knMaxGridLines; x += fSpacing, ++nx)
    {
        int ny = 0;
        for (float y = fFirstY; y <= view.m_fTop && ny < knMaxGridLines; y += fSpacing, ++ny)
        {
            if (nStyle == ZelGrid::GridDots)
            {
                glVertex2f(x, y);
            }
            else
            {
                glVertex2f(x - fArm, y);
                glVertex2f(x + fArm, y);
                glVertex2f(x, y - fArm);
                glVertex2f(x, y + fArm);
            }
        }
    }
    glEnd();
}

} // namespace

void ZelGrid::SetupProjection() const
{
    const SRect& view = GetView();
    float fNear = 0.0f;
    float fFar = 0.0f;
    GetClipPlanes(fNear, fFar);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(view.m_fLeft, view.m_fRight, view.m_fBottom, view.m_fTop, fNear, fFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ZelGrid::DrawGrid() const
{
    PushGridState(true);
    // Runs even when rendering is disabled, so the caller gets the view's projection either way.
    SetupProjection();
    const SRect& view = GetView();
    if (IsRenderingEnabled())
    {
        glColor4fv(GetGridColor());
        DrawAxes(view);
        if (IsGridVisible())
        {
            const float fSpacing = GetGridDensity();
            const int nStyle = GetGridStyle();
            if (nStyle == GridLines)
            {
                DrawLines(view, fSpacing);
                glLineWidth(3.0f);
                // A second, thicker pass at ten times the spacing marks the major lines: with a
                // spacing of 5, those at multiples of 50.
                DrawLines(view, 10.0f * fSpacing);
                glLineWidth(1.0f);
            }
            else
            {
                DrawIntersections(view, fSpacing, nStyle);
            }
        }
    }
    glPopAttrib();
}

void ZelGrid::DrawGridInScene() const
{
    PushGridState(false);
    const SRect& view = GetView();
    if (IsRenderingEnabled())
    {
        glColor4fv(GetGridColor());
        // No projection is set here to cut the axes off at the view's edges, so they are drawn
        // only when the origin lies inside the view.
        if (view.m_fLeft <= 0.0f && view.m_fRight >= 0.0f && view.m_fBottom <= 0.0f && view.m_fTop >= 0.0f)
            DrawAxes(view);
        const float fSpacing = GetGridDensity();
        // A spacing of zero would never advance the loops, which would then repeat one position up
        // to the line limit.
        if (fSpacing > 0.0f)
        {
            if (GetGridStyle() == GridLines)
                DrawLines(view, fSpacing);
            else
                DrawIntersections(view, fSpacing, GetGridStyle());
        }
    }
    glPopAttrib();
}

void ZelGrid::DrawZoomBox(bool /*bIgnored*/, bool bPickPass) const
{
    const int nMode = GetZoomMode();
    if (nMode == ZoomNone)
        return;
    int nWidth = 0;
    int nHeight = 0;
    GetMapSize(nWidth, nHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, nWidth, 0.0, nHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The pick pass sets only the colour index and draws no outline, but the matrices are already
    // replaced by then.
    if (bPickPass)
    {
        glIndexi(nMode);
        return;
    }
    float afBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GetZoomBox(afBox);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    auto outline = [&afBox]() {
        glBegin(GL_LINE_LOOP);
        glVertex2f(afBox[0], afBox[1]);
        glVertex2f(afBox[2], afBox[1]);
        glVertex2f(afBox[2], afBox[3]);
        glVertex2f(afBox[0], afBox[3]);
        glEnd();
    };
    if (nMode == SelectBox)
    {
        // This wider black outline goes first and stays solid, because stippling is enabled only
        // later; it shows beside the yellow line and through its gaps.
        glLineWidth(2.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
        outline();
    }
    glLineWidth(1.0f);
    if (nMode == ZoomBox)
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    else if (nMode == SelectBox)
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    else
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The first corner is compared with the second: a drag from (100, 200) to (60, 150) is
    // reversed because 100 > 60, one to (150, 150) is not.
    const bool bReversed = afBox[0] > afBox[2] || afBox[3] > afBox[1];
    const bool bDashed = IsDashReversedBox() && bReversed;
    if (bDashed)
    {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0xFF00);
    }
    outline();
    if (bDashed)
        glDisable(GL_LINE_STIPPLE);
}
