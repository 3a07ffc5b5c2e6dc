/*
 * Sets up an orthographic view by letting the grid load the projection, then adding the plane
 * rotation and copying the result into the view record. For picking, a narrowed projection is
 * built on the side and only its values are kept. The overlay draws the zoom box before the base
 * class adds the caption.
 */
#include "render/views/COrthoProjection.h"

#include "framework/SCameraView.h"
#include "framework/ZelGrid.h"

#include <GL/glew.h>

#include <algorithm>

void COrthoProjection::SetupView(bool bPick)
{
    SCameraView& view = *m_pView;
    // The grid loads the view rectangle's projection and draws first, without depth testing.
    m_pGrid->DrawGrid();
    if (bPick)
    {
        glMatrixMode(GL_PROJECTION);
        // The pick matrix exists only between this push and the pop, so the projection loaded by
        // the grid stays current for CaptureMatrices.
        glPushMatrix();
        LoadPickRegion(view.m_anViewport);
        const ZelGrid::SRect& rect = m_pGrid->GetView();
        // A flat scene still needs a volume that OpenGL accepts.
        const double dDepth = std::max(double(m_fClipDepth), 1e-6);
        glOrtho(rect.m_fLeft, rect.m_fRight, rect.m_fBottom, rect.m_fTop, -dDepth, dDepth);
        glGetDoublev(GL_PROJECTION_MATRIX, view.m_adPickProjection);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    view.m_bOrthographic = true;
    glMatrixMode(GL_MODELVIEW);
    ApplyPlaneRotation();
    CaptureMatrices(bPick);
}

void COrthoProjection::DrawOverlay(bool bActive, int nCaptionState, bool bShowCaption)
{
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    // The current program is not part of the pushed enable state, so glPopAttrib does not bring it
    // back.
    if (GLEW_VERSION_2_0)
        glUseProgram(0);
    m_pGrid->DrawZoomBox(false, false);
    glPopAttrib();
    CProjection::DrawOverlay(bActive, nCaptionState, bShowCaption);
}
