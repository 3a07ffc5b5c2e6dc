// GLEW must come before every other OpenGL header, Qt's in the widget's own header included.
#include <GL/glew.h>
#include "gui/assets/CUVMeshWidget.h"

#include "framework/ZelDisplaySystem.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextureText.h"
#include "model/CTreeModel.h"

#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <cmath>

using UvAreaDrag::SPoint;

namespace
{
// Discs and rings of the corner markers, radius 1.
void Circle(GLenum eMode, bool bCentre)
{
    // Runs to k = 32 inclusive, so the last point repeats the first. A triangle fan needs that to
    // close its final slice, and also needs the centre as its first vertex; an outline must leave
    // the centre out.
    glBegin(eMode);
    if (bCentre)
        glVertex2f(0.0f, 0.0f);
    for (int k = 0; k <= 32; ++k)
    {
        const float a = float(k) * 6.2831853f / 32.0f;
        glVertex2f(std::cos(a), std::sin(a));
    }
    glEnd();
}

void Quad(const UvAreaDrag::Corners& c, const int (&anOrder)[4])
{
    glBegin(GL_QUADS);
    for (int i : anOrder)
        glVertex2f(c[std::size_t(i)].u, c[std::size_t(i)].v);
    glEnd();
}
} // namespace

CUVMeshWidget::CUVMeshWidget(QWidget* pParent) : QOpenGLWidget(pParent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // The drawing uses glBegin and the matrix stack, which a core profile does not have.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    setFormat(format);
    setFocusPolicy(Qt::WheelFocus);
    // Without tracking, Qt reports moves only while a button is down, and Hover would never find a
    // target.
    setMouseTracking(true);
    setMinimumSize(10, 10);
}

// GL objects can be released only with their context current. A widget that was never shown has no
// context, and then there is nothing to do.
CUVMeshWidget::~CUVMeshWidget()
{
    if (context() != nullptr && isValid())
    {
        makeCurrent();
        m_program.Release();
        doneCurrent();
    }
}

// Keeps the pointer, not a copy. nOtherAreasIndex is the area to leave out when the others are
// drawn; -1 draws none of them.
void CUVMeshWidget::SetMaterial(CAssets::SMaterial* pMaterial, bool bShowOpacity, int nOtherAreasIndex)
{
    m_pMaterial = pMaterial;
    m_bShowOpacity = bShowOpacity;
    m_nOtherAreasIndex = nOtherAreasIndex;
    update();
}

void CUVMeshWidget::ResetView()
{
    m_view.m_fZoom = 1.0f;
    m_view.m_fPanX = m_view.m_fPanY = 0.0f;
    update();
}

float CUVMeshWidget::Ratio() const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetDevicePixelRatio(true) : float(devicePixelRatioF());
}

// Converts Qt's logical coordinates, with y downwards, to device pixels with y upwards, as the
// projection uses. At ratio 2 and height 200, y = 50 becomes 300.
SPoint CUVMeshWidget::ToDevice(const QPointF& position) const
{
    return {Ratio() * float(position.x()), Ratio() * (float(height()) - float(position.y()))};
}

// Fits the view to the current size first, as everything drawn afterwards, and the mouse handlers
// between paints, convert through m_view. Then come checkerboard, map, shading, areas, corner
// markers and labels, each over the last. Without an active model only the grey background is
// drawn.
void CUVMeshWidget::paintGL()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeModel* pModel = pApp != nullptr ? pApp->GetActiveTreeModel(false) : nullptr;
    const float r = Ratio();
    const float w = std::round(float(width()) * r), h = std::round(float(height()) * r);
    glClearColor(0.35f, 0.35f, 0.35f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (pModel == nullptr)
        return;
    // A map of unknown size counts as square.
    float tw = 1.0f, th = 1.0f;
    if (m_pMaterial != nullptr && pModel->GetAssets() != nullptr)
    {
        pModel->GetAssets()->RefreshMaterialTextures(*m_pMaterial);
        if (m_pMaterial->m_aCombinedTextureSizes[0][0] > 0.0f && m_pMaterial->m_aCombinedTextureSizes[0][1] > 0.0f)
        {
            tw = m_pMaterial->m_aCombinedTextureSizes[0][0];
            th = m_pMaterial->m_aCombinedTextureSizes[0][1];
        }
    }
    UvAreaDrag::Fit(m_view, w, h, tw, th);
    // Wheel and drag only add to m_fPendingZoom; it is applied here, after the fit, and cleared so
    // that each amount counts once.
    UvAreaDrag::Zoom(m_view, m_fPendingZoom);
    m_fPendingZoom = 0.0f;

    glViewport(0, 0, GLsizei(w), GLsizei(h));
    glUseProgram(0);
    for (GLenum eCap : {GL_LIGHTING, GL_CULL_FACE, GL_DEPTH_TEST, GL_NORMALIZE, GL_TEXTURE_2D, GL_ALPHA_TEST, GL_BLEND,
                        GL_COLOR_MATERIAL, GL_MULTISAMPLE})
        glDisable(eCap);
    glEnable(GL_LINE_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Checkerboard of 7-pixel squares.
    glColor4f(0.4f, 0.4f, 0.4f, 1.0f);
    glBegin(GL_QUADS);
    // Odd rows start one square to the right: row 0 fills columns 0, 2, 4 and row 1 fills 1, 3, 5.
    // The gaps show the clear colour.
    for (int y = 0; float(y) * 7.0f < h; ++y)
        for (int x = y % 2; float(x) * 7.0f < w; x += 2)
        {
            glVertex2f(float(x) * 7.0f, float(y) * 7.0f);
            glVertex2f(float(x + 1) * 7.0f, float(y) * 7.0f);
            glVertex2f(float(x + 1) * 7.0f, float(y + 1) * 7.0f);
            glVertex2f(float(x) * 7.0f, float(y + 1) * 7.0f);
        }
    glEnd();

    // The map over the unit square.
    const float sx = w * m_view.m_fx * m_view.m_fZoom, sy = h * m_view.m_fy * m_view.m_fZoom;
    // Moving to this origin and scaling by sx and sy lets the map and the areas be drawn directly
    // in UV coordinates.
    const SPoint origin = m_view.ToPixels({0.0f, 0.0f});
    glPushMatrix();
    glTranslatef(origin.u, origin.v, 0.0f);
    glScalef(sx, sy, 1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_pMaterial != nullptr && m_pMaterial->m_aCombinedTextures[0] != 0)
    {
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_pMaterial->m_aCombinedTextures[0]);
        const float afTint[3] = {1.0f, 1.0f, 1.0f};
        m_program.Use(m_pMaterial->Maps[m_bShowOpacity ? 1 : 0], m_bShowOpacity, false, afTint);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(0, 0);
        glTexCoord2f(1, 0), glVertex2f(1, 0);
        glTexCoord2f(1, 1), glVertex2f(1, 1);
        glTexCoord2f(0, 1), glVertex2f(0, 1);
        glEnd();
        // The shading and areas that follow are plain colours, so the program and texture must be
        // off again.
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glPopMatrix();

    // Darken what lies outside the unit square.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    const SPoint top = m_view.ToPixels({1.0f, 1.0f});
    // The side strips take the full height, and the lower and upper ones only the width between
    // them. Overlapping strips would darken the corners twice.
    glRectf(0.0f, 0.0f, origin.u, h);
    glRectf(top.u, 0.0f, w, h);
    glRectf(origin.u, 0.0f, top.u, origin.v);
    glRectf(origin.u, top.v, top.u, h);

    glPushMatrix();
    glTranslatef(origin.u, origin.v, 0.0f);
    glScalef(sx, sy, 1.0f);
    if (m_pMaterial != nullptr && m_nOtherAreasIndex >= 0)
    {
        glColor4f(0.5f, 1.0f, 1.0f, 0.2f);
        for (std::size_t i = 0; i < m_pMaterial->UVAreas.size(); ++i)
        {
            // The edited area is drawn below from m_corners, the values being dragged.
            if (int(i) == m_nOtherAreasIndex)
                continue;
            const CAssets::SUvArea& a = m_pMaterial->UVAreas[i];
            Quad({SPoint{a.Corner0X, a.Corner0Y}, {a.Corner1X, a.Corner1Y}, {a.Corner2X, a.Corner2Y}, {a.Corner3X, a.Corner3Y}},
                 {0, 1, 2, 3});
        }
    }
    if (m_nTarget == -2)
        glColor4f(1.0f, 1.0f, 0.0f, 0.3f);
    else
        glColor4f(0.0f, 1.0f, 1.0f, 0.3f);
    Quad(m_corners, {3, 2, 1, 0});
    glPopMatrix();

    glLineWidth(1.5f * r);
    for (int k = 0; k < 4; ++k)
    {
        // Markers are placed in pixels rather than UV, so zooming does not change their size.
        // Their radius of 7 times the ratio equals the distance Hover tests.
        const SPoint p = m_view.ToPixels(m_corners[std::size_t(k)]);
        glPushMatrix();
        glTranslatef(p.u, p.v, 0.0f);
        glScalef(7.0f * r, 7.0f * r, 1.0f);
        if (k == m_nTarget)
            glColor4f(1.0f, 1.0f, 0.0f, 0.75f);
        else
            glColor4f(1.0f, 0.0f, 0.0f, 0.75f);
        Circle(GL_TRIANGLE_FAN, true);
        glColor4f(0.1f, 0.1f, 0.1f, 0.6f);
        Circle(GL_LINE_LOOP, false);
        glPopMatrix();
    }
    glLineWidth(1.0f);
    if (ZelTextureText::IsInitialized())
    {
        ZelTextureText text;
        text.SetSize(12.0f * r);
        text.SetAlignment(4);
        glColor4f(0.9f, 0.9f, 0.9f, 0.6f);
        ZelTextureText::BeginDraw(true);
        const char* aszLabels[] = {"0", "1", "2", "3"};
        for (int k = 0; k < 4; ++k)
        {
            const SPoint p = m_view.ToPixels(m_corners[std::size_t(k)]);
            glPushMatrix();
            glTranslatef(p.u, p.v, 0.0f);
            text.Draw(aszLabels[k], 0.0f);
            glPopMatrix();
        }
        glDisable(GL_TEXTURE_2D);
    }
    glDisable(GL_BLEND);
}

// Does not pick a target; a drag uses the one the last Hover found. Left pressed while the middle
// button is held belongs to view zooming and starts no drag.
void CUVMeshWidget::mousePressEvent(QMouseEvent* pEvent)
{
    m_last = ToDevice(pEvent->position());
    m_bDragging = pEvent->button() == Qt::LeftButton && !(pEvent->buttons() & Qt::MiddleButton);
    pEvent->accept();
    update();
}

void CUVMeshWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_bDragging = false;
    pEvent->accept();
    update();
}

// One common wheel notch of 120 adds -0.12. Events arriving before the next paint add up.
void CUVMeshWidget::wheelEvent(QWheelEvent* pEvent)
{
    m_fPendingZoom -= 0.001f * float(pEvent->angleDelta().y());
    pEvent->accept();
    update();
}

// The middle button changes the view, panning alone and zooming together with the left button, and
// takes priority over editing. Otherwise the move either looks for a target or drags the one
// found.
void CUVMeshWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    pEvent->accept();
    setCursor(Qt::ArrowCursor);
    const SPoint p = ToDevice(pEvent->position());
    if (pEvent->buttons() & Qt::MiddleButton)
    {
        bool bReversePanning = false;
        bool bReverseRotating = false;
        bool bReverseZooming = false;
        GetAppOptionFlags(bReversePanning, bReverseRotating, bReverseZooming);
        if (pEvent->buttons() & Qt::LeftButton)
        {
            setCursor(Qt::SizeVerCursor);
            m_fPendingZoom -= (bReverseZooming ? -0.01f : 0.01f) * (p.v - m_last.v);
        }
        else
        {
            setCursor(Qt::SizeAllCursor);
            const float k = bReversePanning ? -1.0f : 1.0f;
            // Pan is kept as a share of the view size: 60 pixels in a view 600 wide add 0.1.
            m_view.m_fPanX += k * (p.u - m_last.u) / m_view.m_fWidth;
            m_view.m_fPanY += k * (p.v - m_last.v) / m_view.m_fHeight;
        }
        m_last = p;
        update();
        return;
    }
    const SPoint q = m_view.ToUv(p);
    if (!m_bDragging)
        Hover(p, q);
    else
        Drag(p, q);
    update();
}

// Sets m_nTarget to a corner 0 to 3, to -2 for the inside of the area, or to -1 for nothing.
// Corners are tested first, as their markers reach into the area; where markers overlap, the
// lowest number wins.
void CUVMeshWidget::Hover(SPoint p, SPoint q)
{
    m_nTarget = -1;
    for (int k = 0; k < 4; ++k)
    {
        const SPoint c = m_view.ToPixels(m_corners[std::size_t(k)]);
        if (std::hypot(c.u - p.u, c.v - p.v) < 7.0f * Ratio())
        {
            m_nTarget = k;
            break;
        }
    }
    if (m_nTarget == -1 && UvAreaDrag::Contains(m_corners, q))
        m_nTarget = -2;
    m_last = p;
}

void CUVMeshWidget::Drag(SPoint p, SPoint q)
{
    // In box mode the pivot carries the whole area. The target stays -2 until the next Hover.
    if (m_nTarget == 0 && m_eMode == Box)
        m_nTarget = -2;
    if (m_nTarget == -2)
    {
        const SPoint from = m_view.ToUv(m_last);
        // Both points go through the same view, so their difference is the pointer's step in UV
        // since the last event. Box mode moves without clamping.
        UvAreaDrag::Move(m_corners, q.u - from.u, q.v - from.v, m_bClamp && m_eMode != Box);
        emit AreaTransformed();
        m_last = p;
        return;
    }
    if (m_nTarget < 0)
    {
        m_last = p;
        return;
    }
    if (m_eMode == Box)
    {
        // The box is worked out in pixels because a step in u and an equal step in v can differ in
        // length on screen. The corners are converted back afterwards.
        UvAreaDrag::Corners pixels = m_corners;
        for (SPoint& c : pixels)
            c = m_view.ToPixels(c);
        UvAreaDrag::DragBoxCorner(pixels, m_nTarget, p);
        for (std::size_t i = 0; i < 4; ++i)
            m_corners[i] = m_view.ToUv(pixels[i]);
        m_last = p;
    }
    else
    {
        const SPoint placed = UvAreaDrag::DragCorner(m_corners, m_nTarget, q,
                                                     m_eMode == Vertical ? UvAreaDrag::Vertical : UvAreaDrag::Free, m_bClamp);
        // The corner may land away from the pointer, for instance when clamped, so m_last records
        // the placed position.
        m_last = m_view.ToPixels(placed);
    }
    emit AreaTransformed();
}
