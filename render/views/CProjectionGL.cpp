/*
 * Moves data between the OpenGL state and the view record, and draws the caption, mask bars and
 * ground grid in fixed-function OpenGL. CaptureMatrices reads back whatever matrices are current,
 * so a view has to load its projection and model-view before calling it. DrawOverlay replaces both
 * matrices with a pixel projection and leaves them so, which means that scene drawing belongs
 * before it.
 */
#include "render/views/CProjection.h"

#include "framework/SCameraView.h"
#include "framework/ZelGrid.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextureText.h"
#include "render/views/ViewUnprojection.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

// Works on the current matrix stack, so callers select GL_PROJECTION first and multiply their own
// projection on afterwards.
void CProjection::LoadPickRegion(const int anViewport[4]) const
{
    // The GLU header declares the viewport parameter as non-const, hence the local copy.
    GLint aiViewport[4] = {anViewport[0], anViewport[1], anViewport[2], anViewport[3]};
    glLoadIdentity();
    // The pointer is relative to the view, while gluPickMatrix expects window coordinates. A
    // viewport at (100, 50) and a pointer at (400, 300) give a centre of (500, 350).
    gluPickMatrix(double(m_nMouseX + anViewport[0]), double(anViewport[1] + m_nMouseY), 6.0, 6.0, aiViewport);
}

float CProjection::CaptureMatrices(bool bPick)
{
    SCameraView& view = *m_pView;
    // Scene camera marks are cleared on each capture, so code that sets them has to do it after
    // this call.
    view.m_bSceneCameraView = false;
    view.m_pSceneCamera = nullptr;

    glGetDoublev(GL_MODELVIEW_MATRIX, view.m_adModelView);
    glGetFloatv(GL_MODELVIEW_MATRIX, view.m_matView.m_afData);
    // The inverse begins as a plain copy of the model-view, and that copy is what remains when
    // Invert fails. Inverting a separate matrix keeps a failed attempt out of the record.
    view.m_matInverseView = view.m_matView;
    // A singular model-view leaves the last inverse in place.
    SMatrix4x4 matInverse = view.m_matView;
    if (matInverse.Invert())
        view.m_matInverseView = matInverse;

    glGetFloatv(GL_PROJECTION_MATRIX, view.m_matProjection.m_afData);
    glGetDoublev(GL_PROJECTION_MATRIX, view.m_adProjection);
    // Without picking, both projections are the same. When picking, SetupView has already stored
    // the narrowed one, and it must not be overwritten.
    if (!bPick)
    {
        for (int i = 0; i < 16; ++i)
            view.m_adPickProjection[i] = view.m_adProjection[i];
    }
    // A fixed viewport was set by someone else and is kept, even if OpenGL currently uses a
    // different one.
    if (!view.m_bFixedViewport)
        glGetIntegerv(GL_VIEWPORT, view.m_anViewport);
    view.m_nViewWidth = int(m_uiWidth);
    view.m_nViewHeight = int(m_uiHeight);

    const SMatrix4x4& matCamera = view.m_matInverseView;
    // The inverse view matrix holds the camera's placement in the world. An OpenGL camera looks
    // along its negative z axis, hence the minus sign for the direction.
    view.m_vPosition = matCamera.GetTranslation();
    view.m_vRight = matCamera.GetAxis(0);
    view.m_vUp = matCamera.GetAxis(1);
    view.m_vDirection = -matCamera.GetAxis(2);

    // Pixels per world unit a tenth of the far distance ahead; a point that cannot be projected
    // leaves the measure as it was.
    const SVector3 vecAhead = view.m_vPosition + view.m_vDirection * (view.m_fFar * 0.1f);
    double adFirst[3] = {};
    double adSecond[3] = {};
    if (!ProjectToWindow(view, vecAhead, adFirst) || !ProjectToWindow(view, vecAhead + view.m_vRight, adSecond))
        return 0.0f;
    // Two points one world unit apart are compared in the window. With a far distance of 1000 they
    // lie 100 ahead; if they land 8 pixels apart, 8 is returned and m_fUnitsPerPixel becomes
    // 0.125.
    const float fDistance = float(std::hypot(adSecond[0] - adFirst[0], adSecond[1] - adFirst[1]));
    if (fDistance != 0.0f)
        view.m_fUnitsPerPixel = 1.0f / fDistance;
    return fDistance;
}

void CProjection::DrawOverlay(bool bActive, int /*nCaptionState*/, bool bShowCaption)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bRendering = pApp != nullptr && (pApp->IsRenderingImage() || pApp->IsBeautyRender());
    // Rendered images get neither caption nor bars. m_nCaptionWidth then keeps its value from the
    // last drawn caption.
    if (bShowCaption && !bRendering)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit becomes one pixel with the origin at the bottom left, so the mask rectangles
        // and caption offsets can be used directly.
        gluOrtho2D(0.0, double(m_uiWidth), 0.0, double(m_uiHeight));
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();

        glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT |
                     GL_COLOR_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_ALPHA_TEST);
        if (GLEW_ARB_multisample)
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glLineWidth(1.0f);
        if (GLEW_VERSION_2_0)
            glUseProgram(0);

        // Bars are drawn only as a pair. The default rectangles are invalid, so a view that never
        // sets them gets none.
        if (m_rectMaskA.IsValid() && m_rectMaskB.IsValid())
        {
            glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
            glDisable(GL_TEXTURE_2D);
            glBegin(GL_QUADS);
            for (const SMaskRect* pRect : {&m_rectMaskA, &m_rectMaskB})
            {
                const float* r = pRect->m_afRect;
                glVertex2f(r[2], r[3]);
                glVertex2f(r[0], r[3]);
                glVertex2f(r[0], r[1]);
                glVertex2f(r[2], r[1]);
            }
            glEnd();
        }

        const float s = pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f;
        const float* pColor = bActive ? m_afActiveCaptionColor : m_afCaptionColor;
        const float afLocked[4] = {0.75f, 0.0f, 0.0f, 1.0f};
        // The locked colour wins over both the active and the inactive one.
        if (m_bLocked)
            pColor = afLocked;
        QString strCaption = GetName();
        if (m_bLocked)
            strCaption += QStringLiteral("-LOCKED!");
        // The byte array has to outlive the calls below, as constData points into it.
        const QByteArray baCaption = strCaption.toLatin1();

        ZelTextureText text;
        text.SetSize(14.0f * s);
        text.SetAlignment(0);
        glColor4fv(pColor);
        float fWidth = 0.0f;
        if (ZelTextureText::IsInitialized())
        {
            ZelTextureText::BeginDraw(true);
            glPushMatrix();
            // With a pixel ratio of 2 and a height of 600 the caption starts at x = 8 and y = 596,
            // so the margins keep their apparent size on dense displays.
            glTranslatef(4.0f * s, float(m_uiHeight) - 2.0f * s, 0.0f);
            text.Draw(baCaption.constData(), 0.0f);
            glPopMatrix();
            SBox box;
            text.GetBounds(box, baCaption.constData());
            if (box.IsValid())
                fWidth = box.m_vecMax.x - box.m_vecMin.x;
        }
        // Includes the left margin. If the text system is not initialized or the bounds are
        // invalid, the margin is all that is counted.
        m_nCaptionWidth = int(4.0f * s + fWidth);
        glPopAttrib();
    }
    // Recorded even when no caption is drawn.
    glGetIntegerv(GL_VIEWPORT, m_pView->m_anOverlayViewport);
}

void CProjection::DrawGroundGrid()
{
    if (m_pGrid == nullptr)
        return;
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    if (GLEW_ARB_multisample)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    // Without a valid scene box this stays 0, and the rounding below still yields a grid of one
    // step on each side.
    float fHalf = 0.0f;
    if (m_boxExtents.IsValid())
    {
        const SVector3 vecSize = m_boxExtents.m_vecMax - m_boxExtents.m_vecMin;
        fHalf = std::max({vecSize.x, vecSize.y, vecSize.z}) * 0.5f;
    }
    bool bSnap = false;
    float fDensity = 0.0f;
    m_pGrid->GetTranslationSnap(bSnap, fDensity);
    // With a longest side of 10, fHalf is 5; a step of 2 fits twice, and one more makes 6. An
    // exact multiple also grows, so 6 becomes 8. A step of 0 skips the rounding and avoids the
    // division.
    const float fStep = float(m_pGrid->GetSpacing()) * fDensity;
    // Up to the next whole grid step, so the grid always reaches past the scene.
    if (fStep != 0.0f)
        fHalf = (float(int(fHalf / fStep)) + 1.0f) * fStep;
    // Replaces the grid's own view rectangle with a square centred on the origin, not on the scene
    // box.
    m_pGrid->SetView({-fHalf, -fHalf, fHalf, fHalf});
    m_pGrid->DrawGridInScene();
    glPopAttrib();
}
