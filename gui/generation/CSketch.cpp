/*
 * Paints a tree of strokes over paper, a grid and an optional reference image, and turns pointer
 * events into calls on that tree. Presses and moves first go through TrackPointer, which stores
 * the pixel and world positions that the handlers then use. The handlers change the strokes or the
 * grid's view and call update(); paintGL draws from the stored state. A reference image takes two
 * steps: its path and size are stored at once, without a context, and its texture is loaded at the
 * next paint.
 */
#include "gui/generation/CSketch.h"

#include "framework/ZelDisplaySystem.h"
#include "framework/ZelImage.h"
#include "framework/ZelSysApp.h"
#include "render/GLEntryPoints.h"

#include <QMouseEvent>
#include <QOpenGLFunctions_2_0>
#include <QOpenGLVersionFunctionsFactory>
#include <QSizePolicy>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <cmath>

namespace
{

constexpr float kfSketchPi = 3.14159265358979f;

// Goes from the application directory to a neighbour of it: "/opt/app/bin" and "paper.dds" give
// "/opt/app/bin/../app_data/sketch/paper.dds".
QString SketchDataPath(const char* szName)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return (pApp != nullptr ? pApp->GetAppDirectory() : QString()) + QStringLiteral("/../app_data/sketch/") +
           QString::fromLatin1(szName);
}

// Texture coordinates follow the world at twice its scale, for the graphite grain.
void SketchVertex(QOpenGLFunctions_2_0* pGL, float fX, float fY)
{
    pGL->glTexCoord2f(2.0f * fX, 2.0f * fY);
    pGL->glVertex2f(fX, fY);
}

// 32 steps make a full turn, starting at the right: step 8 lies straight above the centre, and
// step 32 meets step 0 again, which is why the closed outlines count up to and including 32.
void SketchCircle(QOpenGLFunctions_2_0* pGL, float fX, float fY, float fRadius, int nStep)
{
    const float fAngle = float(nStep) / 32.0f * 2.0f * kfSketchPi;
    SketchVertex(pGL, fX + fRadius * std::cos(fAngle), fY + fRadius * std::sin(fAngle));
}

} // namespace

CSketch::CSketch(QWidget* pParent) : QOpenGLWidget(pParent)
{
    // Strokes and paper draw with the fixed-function pipeline, as the other views do.
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setAlphaBufferSize(8);
    // The format must be set before the widget gets its context, since it is read when that
    // context is made.
    setFormat(format);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without tracking, Qt sends move events only while a button is down, and the free pointer
    // would never reach Hover.
    setMouseTracking(true);
}

CSketch::~CSketch()
{
    // The textures give their names back in the context they belong to.
    const bool bCurrent = context() != nullptr && isValid();
    if (bCurrent)
        makeCurrent();
    // The members are destroyed after this body, when the context is no longer current, so the
    // textures are released by hand here. A canvas that never got a context skips makeCurrent()
    // but still makes these calls.
    m_paper.Release();
    m_graphite.Release();
    m_background.Release();
    if (bCurrent)
        doneCurrent();
}

void CSketch::MakeGenerators()
{
    if (m_pModel != nullptr && m_pWindow != nullptr)
        m_strokes.MakeGenerators(*m_pModel, *m_pWindow);
}

void CSketch::SetBackgroundImage(const QString& strPath)
{
    // Read on the processor first: the dialog sets the stored image before the canvas has a context.
    ZelImage image;
    if (!image.Load(strPath.toStdString()) || image.GetWidth() <= 0)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> Failed to load '%s'.\n", qPrintable(strPath));
        return;
    }
    m_strImagePath = strPath;
    // The width is fixed and the height follows the pixel proportions: an 800 by 600 image stands
    // 40 * 600 / 800 = 30 units high.
    m_fImageWidth = 40.0f;
    m_fImageX = 0.0f;
    m_fImageY = 0.0f;
    m_fImageScale = 1.0f;
    if (image.GetHeight() > 0)
        m_fImageHeight = 40.0f * float(image.GetHeight()) / float(image.GetWidth());
    m_bBackgroundStale = true;
    update();
}

// The values are stored as given, with no lower limit on the scale; a caller that needs one
// applies it first.
void CSketch::SetImagePlacement(float fX, float fY, float fScale)
{
    m_fImageX = fX;
    m_fImageY = fY;
    m_fImageScale = fScale;
    update();
}

void CSketch::initializeGL()
{
    // The grid and texture calls below use these entry points, so this comes first.
    InitializeGLEntryPoints();
    m_grid.ResetView();
    m_grid.SetClipPlanes(-1.0f, 1.0f);
    m_grid.SetMapSize(10, 10);
    m_grid.SetTranslationSnap(false, 1.0f);
    m_grid.SetRotationSnap(false, 15.0f);
    m_grid.SetScaleSnap(false, 0.1f);
    m_grid.SetDensity(1.0f);
    m_grid.SetSpacing(10);
    m_grid.SetUnitsScale(1.0f);
    const float afGridColor[4] = {0.0f, 0.0f, 0.0f, 0.05f};
    m_grid.SetGridColor(afGridColor);
    m_grid.SetGridStyle(ZelGrid::GridLines);
    m_grid.SetEnableRendering(true);
    m_grid.SetZoomThreshold(2.0f);
    // The fitted box takes in the whole ground line, which runs from x = -10 to 10 at y = 0.
    m_grid.FitView({-10.0f, -1.0f, 10.0f, 100.0f}, 0.0f, 0.0f);
    m_grid.UpdateAspect();
    if (!m_paper.IsLoaded())
        m_paper.Load(SketchDataPath("paper.dds").toStdString(), true);
    if (!m_graphite.IsLoaded())
        m_graphite.Load(SketchDataPath("graphite.tga").toStdString(), true);
}

void CSketch::resizeGL(int nWidth, int nHeight)
{
    // These are widget pixels, the unit of pointer positions too, so mapping the pointer needs no
    // pixel ratio. paintGL applies the ratio to the viewport alone.
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_grid.SetMapSize(nWidth, nHeight);
    m_grid.FixAspect();
}

void CSketch::paintGL()
{
    // The fixed-function calls of the strokes and the paper come from Qt's 2.0 table; the grid and
    // the textures use the project's own entry points.
    auto* pGL = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_0>(context());
    // A height of zero would end up as the divisor of the aspect below. Leaving here also keeps a
    // stale image marked for a later paint.
    if (m_nHeight == 0 || pGL == nullptr)
        return;
    if (m_bBackgroundStale)
    {
        // Cleared before the load, so that a texture that fails is tried once and not at every
        // paint.
        m_bBackgroundStale = false;
        m_background.Load(m_strImagePath.toStdString(), true);
    }
    // The saved groups cover the enables, line width, blending and current colour changed below.
    // The texture binding is not among them and is reset by hand at the end.
    pGL->glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    pGL->glDisable(GL_LIGHTING);
    pGL->glDisable(GL_DEPTH_TEST);
    pGL->glDisable(GL_CULL_FACE);
    pGL->glUseProgram(0);
    const qreal dRatio = devicePixelRatio();
    pGL->glViewport(0, 0, int(std::lround(m_nWidth * dRatio)), int(std::lround(m_nHeight * dRatio)));
    pGL->glClearColor(212.0f / 255.0f, 208.0f / 255.0f, 190.0f / 255.0f, 1.0f);
    pGL->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Paper fills the widget up to an aspect of 2.
    const float fAspect = float(m_nWidth) / float(m_nHeight);
    pGL->glMatrixMode(GL_PROJECTION);
    pGL->glLoadIdentity();
    // The visible width equals the aspect while the paper quad is 2 wide: at an aspect of 1 its
    // middle half shows, at 2 all of it, and beyond that the clear colour appears at both sides.
    pGL->glOrtho(-fAspect / 2.0f, fAspect / 2.0f, 0.0, 1.0, -1.0, 1.0);
    pGL->glMatrixMode(GL_MODELVIEW);
    pGL->glLoadIdentity();
    pGL->glEnable(GL_TEXTURE_2D);
    pGL->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    m_paper.Bind();
    pGL->glBegin(GL_QUADS);
    pGL->glTexCoord2f(0.0f, 0.0f);
    pGL->glVertex2f(-1.0f, 0.0f);
    pGL->glTexCoord2f(1.0f, 0.0f);
    pGL->glVertex2f(1.0f, 0.0f);
    pGL->glTexCoord2f(1.0f, 1.0f);
    pGL->glVertex2f(1.0f, 1.0f);
    pGL->glTexCoord2f(0.0f, 1.0f);
    pGL->glVertex2f(-1.0f, 1.0f);
    pGL->glEnd();

    // No projection is set after this call: the image and strokes draw in world units with the
    // matrices in force when it returns, so it has to come between the paper and them.
    m_grid.DrawGrid();
    pGL->glEnable(GL_TEXTURE_2D);
    pGL->glEnable(GL_BLEND);
    // Colour is blended but alpha is added: half-transparent image pixels over opaque paper give 1
    // + 0.5, clamped to 1, where the colour factors would leave 0.75.
    pGL->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);

    if (m_background.IsLoaded())
    {
        // The image stands on the ground line, centred on x = 0 before its offset.
        pGL->glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        // The scale reaches the vertices before the offset, so the image grows from the middle of
        // its foot: at scale 0.5 and offset 3 the right edge lies at 20 * 0.5 + 3 = 13. The saved
        // matrix keeps the strokes unaffected.
        pGL->glPushMatrix();
        pGL->glTranslatef(m_fImageX, m_fImageY, 0.0f);
        pGL->glScalef(m_fImageScale, m_fImageScale, m_fImageScale);
        m_background.Bind();
        const float fHalf = m_fImageWidth / 2.0f;
        pGL->glBegin(GL_QUADS);
        pGL->glTexCoord2f(0.0f, 0.0f);
        pGL->glVertex2f(-fHalf, 0.0f);
        pGL->glTexCoord2f(1.0f, 0.0f);
        pGL->glVertex2f(fHalf, 0.0f);
        pGL->glTexCoord2f(1.0f, 1.0f);
        pGL->glVertex2f(fHalf, m_fImageHeight);
        pGL->glTexCoord2f(0.0f, 1.0f);
        pGL->glVertex2f(-fHalf, m_fImageHeight);
        pGL->glEnd();
        pGL->glPopMatrix();
    }

    m_graphite.Bind();
    pGL->glEnable(GL_TEXTURE_2D);
    DrawStroke(pGL, m_strokes.GetRoot());

    // Hover is not called while a stroke is being dragged, so the ring stays at that stroke's
    // start.
    if (const SSketchStroke* pTarget = m_strokes.GetHoverTarget(); pTarget != nullptr)
    {
        // The orange ring marks where a stroke would start.
        const CSketchTree::Point& point = m_strokes.GetHoverPoint();
        pGL->glLineWidth(2.0f);
        pGL->glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
        pGL->glEnable(GL_LINE_SMOOTH);
        pGL->glDisable(GL_TEXTURE_2D);
        pGL->glBegin(GL_LINE_STRIP);
        for (int i = 0; i <= 32; ++i)
            SketchCircle(pGL, point[0], point[1], 1.5f, i);
        pGL->glEnd();
    }
    pGL->glBindTexture(GL_TEXTURE_2D, 0);
    pGL->glPopAttrib();
}

// Draws a stroke and then its children recursively. With the depth test off, the order of drawing
// decides what is on top, so children cover their parent.
void CSketch::DrawStroke(QOpenGLFunctions_2_0* pGL, const SSketchStroke& stroke)
{
    pGL->glDisable(GL_TEXTURE_2D);
    pGL->glDisable(GL_BLEND);
    const std::vector<SSketchPoint>& aPoints = stroke.m_aPoints;
    if (aPoints.size() == 1)
    {
        // A dot: a disc with a ring that fades out to radius 1.
        const float fX = aPoints.front().m_fX;
        const float fY = aPoints.front().m_fY;
        pGL->glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
        pGL->glBegin(GL_TRIANGLE_FAN);
        SketchVertex(pGL, fX, fY);
        for (int i = 0; i <= 32; ++i)
            SketchCircle(pGL, fX, fY, 0.8f, i);
        pGL->glEnd();
        pGL->glBegin(GL_QUADS);
        for (int i = 0; i < 32; ++i)
        {
            pGL->glColor4f(0.2f, 0.2f, 0.2f, 0.0f);
            SketchCircle(pGL, fX, fY, 1.0f, i);
            SketchCircle(pGL, fX, fY, 1.0f, i + 1);
            pGL->glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
            SketchCircle(pGL, fX, fY, 0.8f, i + 1);
            SketchCircle(pGL, fX, fY, 0.8f, i);
        }
        pGL->glEnd();
    }
    else
    {
        // A band 0.6 units wide along the normals.
        pGL->glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
        // Each sample adds one vertex on either side of the path. The ground line's normal is (0,
        // -1), so its band reaches from y = 0.3 to y = -0.3.
        pGL->glBegin(GL_QUAD_STRIP);
        for (const SSketchPoint& point : aPoints)
        {
            SketchVertex(pGL, point.m_fX - 0.3f * point.m_fNormalX, point.m_fY - 0.3f * point.m_fNormalY);
            SketchVertex(pGL, point.m_fX + 0.3f * point.m_fNormalX, point.m_fY + 0.3f * point.m_fNormalY);
        }
        pGL->glEnd();
        // The size test skips strokes without smoothed copies: one still being drawn, whose copies
        // are made when it is finished, and the ground line, which gets none. The first pass shows
        // in blue, the second in red.
        const auto line = [pGL, &aPoints](const std::vector<CSketchTree::Point>& aLine, float fRed, float fBlue) {
            if (aLine.size() != aPoints.size())
                return;
            pGL->glColor4f(fRed, 0.0f, fBlue, 1.0f);
            pGL->glBegin(GL_LINE_STRIP);
            for (const CSketchTree::Point& point : aLine)
                SketchVertex(pGL, point[0], point[1]);
            pGL->glEnd();
        };
        line(stroke.m_aSmoothedOnce, 0.0f, 1.0f);
        line(stroke.m_aSmoothedTwice, 1.0f, 0.0f);
    }
    for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_apChildren)
        DrawStroke(pGL, *pChild);
}

void CSketch::TrackPointer(const QPointF& position)
{
    m_pixelMouse = position;
    float fX = 0.0f;
    float fY = 0.0f;
    // Qt counts y down from the top and the grid counts it up from the bottom: in a canvas 400
    // high, a pointer at y = 100 is passed on as 300.
    m_grid.ScreenToWorld(float(position.x()), float(m_nHeight) - float(position.y()), fX, fY);
    m_worldMouse = {fX, fY};
}

void CSketch::mousePressEvent(QMouseEvent* pEvent)
{
    TrackPointer(pEvent->position());
    // Makes the first pan step start at the press and not at some earlier move.
    m_previousPixelMouse = m_pixelMouse;
    // buttons() tells which buttons are down, not which one was just pressed. A middle press with
    // the left one held gets here too, but Press refuses while a stroke is under way.
    if ((pEvent->buttons() & Qt::LeftButton) != 0 && m_strokes.Press(m_worldMouse))
        update();
}

void CSketch::mouseReleaseEvent(QMouseEvent* /*pEvent*/)
{
    // The event is not examined, so letting go of any button ends the stroke in progress.
    m_strokes.Release();
    setCursor(Qt::ArrowCursor);
    update();
}

void CSketch::mouseMoveEvent(QMouseEvent* pEvent)
{
    TrackPointer(pEvent->position());
    // The middle button is tested first, so panning during a stroke adds no samples to it.
    if ((pEvent->buttons() & Qt::MiddleButton) != 0)
    {
        bool bReversePanning = false;
        bool bReverseRotating = false;
        bool bReverseZooming = false;
        GetAppOptionFlags(bReversePanning, bReverseRotating, bReverseZooming);
        float fDeltaX = float(m_pixelMouse.x() - m_previousPixelMouse.x());
        float fDeltaY = float(m_pixelMouse.y() - m_previousPixelMouse.y());
        // The default is (dx, -dy), because pixel y runs downwards; reversed it is (-dx, dy), the
        // exact opposite.
        if (bReversePanning)
            fDeltaX = -fDeltaX;
        else
            fDeltaY = -fDeltaY;
        m_grid.Pan(fDeltaX, fDeltaY);
    }
    else if ((pEvent->buttons() & Qt::LeftButton) != 0 && m_strokes.GetCurrentStroke() != nullptr)
    {
        m_strokes.Drag(m_worldMouse);
    }
    else if (!m_strokes.Hover(m_worldMouse))
    {
        // Nothing visible changed, so no repaint is asked for, but the next pan step must still be
        // measured from here.
        m_previousPixelMouse = m_pixelMouse;
        return;
    }
    m_previousPixelMouse = m_pixelMouse;
    update();
}

// Qt's own handler would pass the event on to mousePressEvent. This override keeps the second
// click of a double click from starting another stroke.
void CSketch::mouseDoubleClickEvent(QMouseEvent* /*pEvent*/)
{
    update();
}

void CSketch::wheelEvent(QWheelEvent* pEvent)
{
    bool bReversePanning = false;
    bool bReverseRotating = false;
    bool bReverseZooming = false;
    GetAppOptionFlags(bReversePanning, bReverseRotating, bReverseZooming);
    const float fSign = bReverseZooming ? -1.0f : 1.0f;
    // An ordinary wheel notch reports 120, which makes a zoom step of 30, or -30 when reversed.
    m_grid.Zoom(0.0f, std::trunc(float(pEvent->angleDelta().y()) * 0.25f * fSign));
    update();
}
