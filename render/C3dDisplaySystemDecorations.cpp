/*
 * Draws the aids around the tree in a view: a ground disc fading outwards, a height ruler with a
 * figure for scale, the lines of a pick, and the collision records with their labels. The methods
 * use the matrices already set up for the view, so the view has to be prepared before they are
 * called. Each saves the GL attributes it changes with glPushAttrib. That stack holds neither the
 * shader program nor the matrices, so these are left or popped by hand.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/ZelGrid.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/SCollisionRecord.h"
#include "render/IDisplayWindow.h"
#include "render/views/CProjection.h"
#include "render/views/ViewUnprojection.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

// A ground box 12 long on its widest axis gives a radius of 36 and 60 rim vertices. Without a
// valid box the size is 0 and all vertices fall on the origin, so nothing shows.
void C3dDisplaySystem::DrawGroundDisc(const SCameraView& view)
{
    if (!m_bGroundEnabled || !m_bGroundVisible)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT | GL_STENCIL_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    if (GLEW_ARB_multisample)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_CULL_FACE);
    SetOverlayBlending();
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A positive offset pushes the disc away in depth, so that lines and surfaces lying at height
    // 0 win over it instead of flickering.
    glPolygonOffset(1.0f, 2.0f);
    LeaveShaderProgram();
    const bool bValid = m_boxGround.IsValid();
    const SVector3 vecCentre = bValid ? (m_boxGround.m_vecMin + m_boxGround.m_vecMax) * 0.5f : SVector3(0, 0, 0);
    float fSize = 0.0f;
    if (bValid)
    {
        const SVector3 vecExtent = m_boxGround.m_vecMax - m_boxGround.m_vecMin;
        fSize = std::max({std::fabs(vecExtent.x), std::fabs(vecExtent.y), std::fabs(vecExtent.z)});
    }
    const float fRadius = 3.0f * fSize;
    if (m_pTreeModel != nullptr)
        SetBackgroundConstants(view);
    const int nSegments = std::clamp(int(5.0f * fSize), 20, 1000);
    // Soft edge: opaque ground colour at the centre fading to nothing at the rim. The disc faces up.
    const float afGround[3] = {0.35f, 0.32f, 0.26f};
    // The model's ground program darkens it where the light's map says the tree is in the way.
    const bool bShaded = m_pTreeModel != nullptr && GLEW_VERSION_2_0 && m_pTreeModel->UseGroundProgram();
    // The program fades the edge itself from the first texture coordinate: 1 at the centre, 0 at the rim.
    if (bShaded)
        glVertexAttrib4f(11, afGround[0], afGround[1], afGround[2], 1.0f);
    // Giving the position emits the vertex with the values current at that moment, so the colour
    // has to come first. The rim's 0 is set once and stays current for all rim vertices.
    const auto colour = [bShaded, &afGround](float fAlpha) {
        if (bShaded)
            glVertexAttrib2f(4, fAlpha, fAlpha);
        else
            glColor4f(afGround[0], afGround[1], afGround[2], fAlpha);
    };
    const auto vertex = [bShaded](float x, float y) {
        if (bShaded)
            glVertexAttrib3f(0, x, y, -0.0f);
        else
            glVertex3f(x, y, -0.0f);
    };
    glBegin(GL_TRIANGLE_FAN);
    colour(1.0f);
    vertex(vecCentre.x, vecCentre.y);
    colour(0.0f);
    for (int i = 0; i < nSegments; ++i)
    {
        // Dividing by nSegments - 1 puts the last rim vertex on the first and closes the fan: 20
        // vertices make 19 triangles. The lower bound of 20 also keeps the divisor above zero.
        const float fAngle = float(i) / float(nSegments - 1) * 6.2831853f;
        vertex(vecCentre.x + fRadius * std::cos(fAngle), vecCentre.y + fRadius * std::sin(fAngle));
    }
    glEnd();
    if (bShaded)
        LeaveShaderProgram();
    glPopAttrib();
}

// Draws a vertical line beside the tree from the ground to its top, a tick per grid step, a line
// along the ground from the origin, a textured figure and the height as text.
void C3dDisplaySystem::DrawHeightRuler(int nView)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_pTreeModel == nullptr || !m_bShowScaleRuler || (m_pWindow != nullptr && m_pWindow->SkipsHeightRuler()) ||
        GetProjection(nView)->GetType() == CProjection::kXYPlane)
        return;
    SBox boxTree;
    m_pTreeModel->GetBoundingBox(boxTree);
    if (!boxTree.IsValid())
        return;
    const SCameraView& view = *GetView(nView);
    ZelGrid* pGrid = GetActiveGrid();
    // Keeps the step above zero, so the ticks advance; with a step of 0 the loop would run to its
    // bound.
    const float m = std::max(pGrid->GetGridDensity(), 1e-6f);
    const float R = pApp != nullptr ? pApp->GetSceneUnitsScale() : 6.0f;
    const float fTop = boxTree.m_vecMax.z;
    // With a scale of 6 the limit is 5.1. A tree 4 high gets the squirrel and a gap of 0.0375 grid
    // steps; one 8 high gets the man and a gap of 0.15.
    const bool bSmall = fTop < 0.85f * R;
    const float x = boxTree.m_vecMax.x + m * 0.075f * (bSmall ? 0.5f : 2.0f);
    const float fTick = m * 0.075f;
    const float* pColor = pGrid->GetGridColor();

    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    if (GLEW_ARB_multisample)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    SetOverlayBlending();
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(2.0f);
    LeaveShaderProgram();
    glColor4fv(pColor);
    glBegin(GL_LINES);
    glVertex3f(x, 0.0f, 0.0f);
    glVertex3f(x, 0.0f, fTop);
    // A tick per grid step strictly below the top; the count is bounded so a tiny grid cannot stall.
    for (int k = 1; float(k) * m < fTop && k < 10000; ++k)
    {
        glVertex3f(x, 0.0f, float(k) * m);
        glVertex3f(x + fTick, 0.0f, float(k) * m);
    }
    glEnd();
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(x, 0.0f, 0.0f);
    glEnd();

    double adTop[3] = {0.0, 0.0, 0.0};
    const bool bProjected = ProjectToWindow(view, SVector3(x, 0.0f, fTop), adTop);
    if (R > 0.0f)
    {
        // For R = 6 the quad is about 6.35 high and 3.17 wide. It reaches from 0.21 below the
        // ground to 6.14 above it, and sideways from 0.27 before the ruler to 2.91 past it.
        const float H = R / 0.945f;
        const float w = 0.5f * H;
        const float f = 0.033f * H;
        const float i = 0.084f * w;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslatef(x, 0.0f, 0.0f);
        // Turns the quad about the vertical only, so it follows the view yet stays upright: a
        // right vector of (0, 1) gives 90 degrees.
        glRotatef(std::atan2(view.m_vRight.y, view.m_vRight.x) * 57.29578f, 0.0f, 0.0f, 1.0f);
        // The quad writes no depth, so it cannot hide what is drawn behind it later.
        glDepthMask(GL_FALSE);
        ZelTexture& texture = bSmall ? m_texSquirrel : m_texMan;
        if (texture.Bind())
        {
            glEnable(GL_TEXTURE_2D);
            glColor4fv(pColor);
            glBegin(GL_QUADS);
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(-i, 0.0f, -f);
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(-i, 0.0f, H - f);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(w - i, 0.0f, H - f);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(w - i, 0.0f, -f);
            glEnd();
            glDisable(GL_TEXTURE_2D);
        }
        glDepthMask(GL_TRUE);
        glPopMatrix();
    }
    if (bProjected && ZelTextureText::IsInitialized())
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluOrtho2D(0.0, double(view.m_anViewport[2]), 0.0, double(view.m_anViewport[3]));
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        m_textLabel.SetSize(10.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
        // The projected point is in window pixels, while the ortho box starts at the view's
        // corner: 650 in a view that starts at 400 becomes 250.
        glRasterPos2d(adTop[0] - view.m_anViewport[0], adTop[1] - view.m_anViewport[1]);
        glTranslated(adTop[0] - view.m_anViewport[0], adTop[1] - view.m_anViewport[1], 0.0);
        ZelTextureText::BeginDraw(true);
        m_textLabel.Draw(qPrintable(QString::asprintf("%4.2f", double(fTop))), 0.0f);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        // The attribute mask has no GL_TRANSFORM_BIT, so glPopAttrib does not put the matrix mode
        // back.
        glMatrixMode(GL_MODELVIEW);
    }
    glPopAttrib();
}

// Joins the picked point to the four corners of the ground box at height 0. The lines are drawn 4
// wide in colour, then 2 wide in white on top, which leaves a coloured edge on both sides. The
// colour is cyan in tool mode 1 and yellow otherwise.
void C3dDisplaySystem::DrawPickMarker()
{
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_CULL_FACE);
    SetOverlayBlending();
    // The wide lines leave depth alone: the white ones lie at the same depth, and a strict depth
    // test would reject them.
    glDepthMask(GL_FALSE);
    const bool bCyan = m_pWindow != nullptr && m_pWindow->GetToolMode() == 1;
    const SVector3 aCorners[4] = {SVector3(m_boxGround.m_vecMin.x, m_boxGround.m_vecMin.y, 0.0f),
                                  SVector3(m_boxGround.m_vecMin.x, m_boxGround.m_vecMax.y, 0.0f),
                                  SVector3(m_boxGround.m_vecMax.x, m_boxGround.m_vecMax.y, 0.0f),
                                  SVector3(m_boxGround.m_vecMax.x, m_boxGround.m_vecMin.y, 0.0f)};
    auto Lines = [&]() {
        glBegin(GL_LINES);
        for (const SVector3& vecCorner : aCorners)
        {
            glVertex3f(m_vecPickPoint.x, m_vecPickPoint.y, m_vecPickPoint.z);
            glVertex3f(vecCorner.x, vecCorner.y, vecCorner.z);
        }
        glEnd();
    };
    if (m_boxGround.IsValid())
    {
        glColor4f(bCyan ? 0.0f : 1.0f, 1.0f, bCyan ? 1.0f : 0.0f, 1.0f);
        glLineWidth(4.0f);
        Lines();
        glDepthMask(GL_TRUE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glLineWidth(2.0f);
        Lines();
    }
    glDepthMask(GL_TRUE);
    glPopAttrib();
}

// Draws each collision record as a line from its origin along its vector, with a point at the
// origin and the label at the far end. The depth test is off, so records show through the surfaces
// in front of them.
void C3dDisplaySystem::DrawAnnotations(int nView)
{
    if (m_pTreeModel == nullptr || !m_pTreeModel->AreCollisionRecordsShown() ||
        m_pTreeModel->GetCollisionRecords().empty())
        return;
    const SCameraView& view = *GetView(nView);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT |
                 GL_DEPTH_BUFFER_BIT);
    LeaveShaderProgram();
    SetOverlayBlending();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    for (const SCollisionRecord& record : m_pTreeModel->GetCollisionRecords())
    {
        const SVector3 vecEnd = record.m_vecOrigin + record.m_vecVector;
        const std::array<float, 4>& afColor = record.m_afLineColor;
        glDisable(GL_TEXTURE_2D);
        // A black rim under every line and point keeps them readable on any background.
        auto Line = [&](float fWidth) {
            // glLineWidth raises an error for a width of zero or less.
            glLineWidth(std::max(fWidth, 1.0f));
            glBegin(GL_LINES);
            glVertex3f(record.m_vecOrigin.x, record.m_vecOrigin.y, record.m_vecOrigin.z);
            glVertex3f(vecEnd.x, vecEnd.y, vecEnd.z);
            glEnd();
        };
        auto Point = [&](float fSize) {
            glPointSize(std::max(fSize, 1.0f));
            glBegin(GL_POINTS);
            glVertex3f(record.m_vecOrigin.x, record.m_vecOrigin.y, record.m_vecOrigin.z);
            glEnd();
        };
        // The rim takes the line's alpha, so a faint line gets a faint rim. 3 more in width leaves
        // 1.5 on each side.
        glColor4f(0.0f, 0.0f, 0.0f, afColor[3]);
        Line(record.m_fLineWidth + 3.0f);
        glColor4fv(afColor.data());
        Line(record.m_fLineWidth);
        glColor4f(0.0f, 0.0f, 0.0f, afColor[3]);
        Point(record.m_fPointSize + 3.0f);
        glColor4fv(afColor.data());
        Point(record.m_fPointSize);
        double adStart[3] = {0.0, 0.0, 0.0};
        double adEnd[3] = {0.0, 0.0, 0.0};
        // Both ends have to project: the text stands at the end, and the origin decides the
        // alignment, 3 when the vector runs to the right in the window and 5 otherwise.
        if (!record.m_strLabel.isEmpty() && m_pWindow != nullptr && ProjectToWindow(view, record.m_vecOrigin, adStart) &&
            ProjectToWindow(view, vecEnd, adEnd))
            m_pWindow->DrawLabelText(float(adEnd[0]), float(adEnd[1]), 18.0f, adEnd[0] > adStart[0] ? 3 : 5,
                                     record.m_afLabelColor.data(), record.m_strLabel);
    }
    glDepthMask(GL_TRUE);
    glPopAttrib();
}
