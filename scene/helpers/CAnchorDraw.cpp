/*
 * Draws the anchor as three coloured axes and a centre dot, at the origin of the current matrix
 * and in the overlay pass only. The axes are drawn twice with opposite depth tests, faint where
 * geometry covers them and solid elsewhere; the dot comes last.
 */
#include "scene/helpers/CAnchor.h"

#include "framework/SCameraView.h"
#include "scene/SceneDrawing.h"
#include "scene/helpers/IAnchorSubject.h"

#include <GL/glew.h>

namespace
{

// Each axis runs from -0.1 to 0.5, so the longer arm shows the positive direction.
void DrawAnchorAxes(float fAlpha)
{
    glBegin(GL_LINES);
    glColor4f(1.0f, 0.0f, 0.0f, fAlpha);
    glVertex3f(-0.1f, 0.0f, 0.0f);
    glVertex3f(0.5f, 0.0f, 0.0f);
    glColor4f(0.0f, 1.0f, 0.0f, fAlpha);
    glVertex3f(0.0f, -0.1f, 0.0f);
    glVertex3f(0.0f, 0.5f, 0.0f);
    glColor4f(0.0f, 0.0f, 1.0f, fAlpha);
    glVertex3f(0.0f, 0.0f, -0.1f);
    glVertex3f(0.0f, 0.0f, 0.5f);
    glEnd();
}

} // namespace

void CAnchor::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    if (!m_bDrawEnabled || !bOverlayPass || view.m_bOffscreen || AreSceneHelpersSuppressed(view))
        return;
    glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT |
                 GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // Behind geometry: stippled and faint.
    glDepthFunc(GL_GREATER);
    // Depth writes stay off here: a hidden line that stored its own depth would pass the GL_LEQUAL
    // test of the second drawing and come out solid.
    glDepthMask(GL_FALSE);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0xF0F0);
    glLineWidth(2.0f);
    DrawAnchorAxes(0.2f);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_LINE_STIPPLE);
    DrawAnchorAxes(1.0f);
    const bool bHighlight = IsSelected() || (m_pNode != nullptr && m_pNode->IsAnchorSubjectSelected());
    if (bHighlight)
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    else
        glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    // Squeezes the dot into the nearest hundredth of the depth range, which puts it in front of
    // geometry lying deeper than that.
    glDepthRange(0.0, 0.01);
    glPointSize(20.0f);
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
    glDepthRange(0.0, 1.0);
    glPopAttrib();
}
