/*
 * Draws a scene camera with fixed-function OpenGL: its icon, the volume it sees while selected,
 * and a framed preview inset in the view. Draw sets up blended, unlit line state and hands over to
 * one of three methods by m_nKind. Each of them sets the bounding box, draws the icon through
 * DrawIcon, and goes on to the yellow outlines only for a selected camera. DrawOverlay is separate
 * from that path: it works in window pixels inside the rectangle from GetOverlayRect.
 */
#include "scene/helpers/CSceneCamera.h"

#include "framework/SCameraView.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelProperty.h"
#include "framework/ZelTexture.h"
#include "scene/SSceneModel.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// The icons are the same for every camera of the program.
std::array<SSceneModel, 3>& SceneCameraIcons()
{
    // Allocated on first use and never deleted, so no model destructor runs at program exit, when
    // a GL context may be gone.
    static auto* s_pIcons = new std::array<SSceneModel, 3>;
    return *s_pIcons;
}


void SceneCameraVertex(const SVector3& v)
{
    glVertex3f(v.x, v.y, v.z);
}

} // namespace

// nIcon must be 0, 1 or 2, because it indexes both the file names and the shared models without a
// check.
SSceneModel& CSceneCamera::LoadIconModel(int nIcon)
{
    static const char* const s_apModels[3] = {"Orthographic.obj", "Perspective.obj", "FbxCamera.obj"};
    SSceneModel& icon = SceneCameraIcons()[std::size_t(nIcon)];
    icon.Load(SceneDataPath(QStringLiteral("Scene Objects/") + QString::fromLatin1(s_apModels[nIcon])),
              SSceneModel::ObjUnitDiagonal);
    return icon;
}

void CSceneCamera::DrawIcon(int nIcon)
{
    SSceneModel& icon = LoadIconModel(nIcon);
    // Draw has lighting and texturing switched off around this call. The pop at the end brings
    // that state back, so the icon's light, material and texture do not leak into the lines drawn
    // after it.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glEnable(GL_LIGHTING);
    // Lights 1 to 7 go off so that light 0 alone shades the icon, whatever the scene has enabled.
    for (int i = 1; i < 8; ++i)
        glDisable(GLenum(GL_LIGHT0 + i));
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    SetSceneIconMaterial(IsSelected());
    glEnable(GL_TEXTURE_2D);
    // Only icon 0 takes the orthographic texture; both other icons share the perspective one.
    ZelTexture* pTexture =
        SceneTexture(QStringLiteral("Scene Objects/") +
                     (nIcon == 0 ? QStringLiteral("Orthographic_AO.png") : QStringLiteral("Perspective_AO.png")));
    // A texture that is missing or does not bind leaves the icon drawn untextured instead of
    // dropping it.
    if (pTexture == nullptr || !pTexture->Bind())
        glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    icon.Draw(0.3f);
    glPopAttrib();
}

bool CSceneCamera::Supports3DRendering() const
{
    return true;
}

void CSceneCamera::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    if (view.m_bOffscreen || AreSceneHelpersSuppressed(view))
        return;
    // Line width and program are set before the attribute push, so both stay in force after this
    // call, also when the next test returns.
    glLineWidth(SceneLineWidth(1.0f));
    glUseProgram(0);
    // The camera a view looks through is not drawn in that view, and the overlay pass has nothing
    // to add.
    if (bOverlayPass || view.m_pSceneCamera == this)
        return;
    // GL_COLOR_BUFFER_BIT is in the mask because the blend function belongs to that group;
    // GL_ENABLE_BIT alone would restore only the blend switch.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LINE_SMOOTH);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    if (m_nKind == kPerspective)
        DrawPerspective(view);
    else if (m_nKind == kOrthographic)
        DrawOrthographic(view);
    else
        DrawFbxCamera(view);
    glPopAttrib();
}

void CSceneCamera::DrawPerspective(const SCameraView& view)
{
    // Half the edge of the icon's box: an icon scale of 2 with a view icon size of 0.5 gives b = 1
    // and a box from -1 to 1. The box stays this size for a selected camera too, although its
    // frustum reaches further.
    const float b = GetCameraProperty(CP_ICON_SCALE)->GetFloat() * view.m_fIconSize;
    SetBoundingBox(SBox(SVector3(-b, -b, -b), SVector3(b, b, b)));
    glPushMatrix();
    glScalef(b, b, b);
    DrawIcon(1);
    glPopMatrix();
    if (!IsSelected())
        return;
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    // The two ticks along x and z are a thousandth of the clipping range long: near 1 and far 1001
    // give 1 unit.
    const float fTick = std::fabs(GetCameraProperty(CP_FAR)->GetFloat() - GetCameraProperty(CP_NEAR)->GetFloat()) * 0.001f;
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(fTick, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, fTick);
    glEnd();
    DrawFrustum(m_nearRectangle, m_farRectangle);
}

void CSceneCamera::DrawOrthographic(const SCameraView& view)
{
    const float b = GetCameraProperty(CP_ICON_SCALE)->GetFloat() * view.m_fIconSize;
    SetBoundingBox(SBox(SVector3(-b, -b, -b), SVector3(b, b, b)));
    const float w = m_fWidth, h = m_fHeight, d = m_fDepth;
    glPushMatrix();
    // OpenGL applies the last call first: the icon is scaled, turned so that its y axis points
    // along -z, then moved to half the height of the volume on its +z face.
    glTranslatef(0.0f, h * 0.5f, d * 0.5f);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glScalef(b, b, b);
    DrawIcon(0);
    glPopMatrix();
    if (!IsSelected())
        return;
    // The volume stands on y = 0 and is centred in x and z, so a change of height moves only its
    // top.
    const SVector3 vecMin(-w * 0.5f, 0.0f, -d * 0.5f);
    const SVector3 vecMax(w * 0.5f, h, d * 0.5f);
    const float fGrow = 0.02f * std::max({w, h, d});
    // Replaces the icon's box, so that a selected camera is bounded by its whole volume plus 2% of
    // the longest side. With w = 10, h = 4 and d = 5 the margin is 0.2 on every side.
    SetBoundingBox(SBox(vecMin - SVector3(fGrow, fGrow, fGrow), vecMax + SVector3(fGrow, fGrow, fGrow)));
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    DrawBoxEdges(vecMin, vecMax);
}

void CSceneCamera::DrawFbxCamera(const SCameraView& view)
{
    const SCameraMatrices r = GetCurrentFrame();
    const float s = GetCameraProperty(CP_FBX_SCALE)->GetFloat();
    const float k = view.m_fIconSize;
    // SampleFbxCamera evaluates the frames at scale 1, so the scale property has to be applied to
    // each position here and in the path below.
    const SVector3 p = r.m_vecPosition * s;
    SetBoundingBox(SBox(p - SVector3(k, k, k), p + SVector3(k, k, k)));
    if (m_aFrames.empty())
    {
        // No file loaded yet: the plain icon, as a camera of the default record's kind.
        glPushMatrix();
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        if (!r.m_bOrthographic)
            glScalef(k, k, k);
        DrawIcon(r.m_bOrthographic ? 0 : 1);
        glPopMatrix();
        return;
    }
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    // RecordOf fills only the axes of this matrix, which is why the position is applied by the
    // translation before it.
    glMultMatrixf(r.m_matIcon.m_afData);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    const float fScale = GetCameraProperty(CP_ICON_SCALE)->GetFloat() * k * k;
    glScalef(fScale, fScale, fScale);
    DrawIcon(r.m_bOrthographic ? 0 : 1);
    glPopMatrix();
    if (!IsSelected())
        return;
    glDisable(GL_LIGHTING);
    glLineWidth(SceneLineWidth(2.0f));
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    // The path joins the positions of all sampled frames. It must be drawn before m_matInverse is
    // multiplied in, because the positions are not relative to the current camera.
    glBegin(GL_LINE_STRIP);
    for (const SCameraMatrices& frame : m_aFrames)
        SceneCameraVertex(frame.m_vecPosition * s);
    glEnd();
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    glPushMatrix();
    glMultMatrixf(r.m_matInverse.m_afData);
    if (r.m_bOrthographic)
        DrawBoxEdges(SVector3(-r.m_fOrthoWidth * 0.5f, r.m_fNear, -r.m_fOrthoHeight * 0.5f),
                     SVector3(r.m_fOrthoWidth * 0.5f, r.m_fFar, r.m_fOrthoHeight * 0.5f));
    else
        DrawFrustum(m_nearRectangle, m_farRectangle);
    glPopMatrix();
}

// Outlines both rectangles and joins the origin to the far corners. The validity test is a negated
// <=, so a NaN bound also ends the call, which a plain > would let through.
void CSceneCamera::DrawFrustum(const SFrustumRectangle& rectNear, const SFrustumRectangle& rectFar)
{
    // Rectangles across y, the camera's viewing axis.
    auto Corners = [](const SFrustumRectangle& rect) {
        // The corners run round the outline, as GL_LINE_LOOP needs. With equal y in both bounds,
        // (-1, 5, -1) and (1, 5, 1) give (-1, 5, -1), (1, 5, -1), (1, 5, 1), (-1, 5, 1).
        return std::array<SVector3, 4>{SVector3(rect.m_vecMin.x, rect.m_vecMin.y, rect.m_vecMin.z),
                                       SVector3(rect.m_vecMax.x, rect.m_vecMin.y, rect.m_vecMin.z),
                                       SVector3(rect.m_vecMax.x, rect.m_vecMax.y, rect.m_vecMax.z),
                                       SVector3(rect.m_vecMin.x, rect.m_vecMax.y, rect.m_vecMax.z)};
    };
    // A frustum never computed holds empty rectangles, which must not draw lines to infinity.
    if (!(rectNear.m_vecMin.x <= rectNear.m_vecMax.x) || !(rectFar.m_vecMin.x <= rectFar.m_vecMax.x))
        return;
    const std::array<SVector3, 4> aNear = Corners(rectNear);
    const std::array<SVector3, 4> aFar = Corners(rectFar);
    for (const auto* pRect : {&aNear, &aFar})
    {
        glBegin(GL_LINE_LOOP);
        for (const SVector3& v : *pRect)
            SceneCameraVertex(v);
        glEnd();
    }
    glBegin(GL_LINES);
    for (const SVector3& v : aFar)
    {
        glVertex3f(0.0f, 0.0f, 0.0f);
        SceneCameraVertex(v);
    }
    glEnd();
}

void CSceneCamera::DrawBoxEdges(const SVector3& a, const SVector3& b)
{
    // Corners 0 to 3 lie at a.z and 4 to 7 at b.z in the same order, so the last four edges join i
    // to i + 4. Any two opposite corners will do; a need not be the smaller one.
    const SVector3 v[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                           {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    static const int s_aanEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    glBegin(GL_LINES);
    for (const auto& anEdge : s_aanEdges)
    {
        SceneCameraVertex(v[anEdge[0]]);
        SceneCameraVertex(v[anEdge[1]]);
    }
    glEnd();
}

// Fills anRect with x, y, width and height relative to the view's corner. A view 1150 wide at size
// 0.5 gives 1000 * 0.5 + 50 = 550, and aspect 2 makes the height 275. At size 1 the width is the
// view's less 100, which leaves 50 pixels on either side. An aspect of zero or less gives a
// square.
void CSceneCamera::GetOverlayRect(int nViewWidth, int /*nViewHeight*/, int anRect[4])
{
    const int w = int(float(nViewWidth - 150) * GetCameraProperty(CP_OVERLAY_SIZE)->GetFloat() + 50.0f);
    const float fAspect = GetAspectRatio();
    anRect[0] = 50;
    anRect[1] = 50;
    anRect[2] = w;
    anRect[3] = fAspect > 0.0f ? int(float(w) / fAspect) : w;
}

void CSceneCamera::DrawOverlay(const SCameraView& view)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || pApp->IsRenderingImage())
        return;
    const int nShow = GetCameraProperty(CP_OVERLAY_SHOW)->GetInt();
    // 0 shows the preview for a selected camera only, 2 hides it, and other values show it
    // regardless of selection.
    if (nShow == 2 || (nShow == 0 && !IsSelected()))
        return;
    ZelDisplaySystem* pDisplay = pApp->GetActiveDisplaySystem();
    if (pDisplay == nullptr)
        return;
    const int nWidth = view.m_anViewport[2];
    const int nHeight = view.m_anViewport[3];
    int anRect[4];
    GetOverlayRect(nWidth, nHeight, anRect);
    // Narrow views end here: a width of 100 at size 1 gives -50 + 50 = 0.
    if (anRect[2] <= 0 || anRect[3] <= 0)
        return;
    // Window pixels from the view's corner.
    const int anInset[4] = {view.m_anViewport[0] + anRect[0], view.m_anViewport[1] + anRect[1], anRect[2], anRect[3]};
    pDisplay->DrawCameraPreview(this, anInset);
    glUseProgram(0);

    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    // The viewport covers the whole view again, so that one unit of the projection below is one
    // pixel.
    glViewport(view.m_anViewport[0], view.m_anViewport[1], nWidth, nHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, double(nWidth), 0.0, double(nHeight), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glLineWidth(1.0f);
    // The frame runs through the centres of the pixels just outside the preview: x = 50 and width
    // 100 give 49.5 to 150.5, so no preview pixel is covered.
    const float x0 = float(anRect[0]) - 0.5f, y0 = float(anRect[1]) - 0.5f;
    const float x1 = float(anRect[0] + anRect[2]) + 0.5f, y1 = float(anRect[1] + anRect[3]) + 0.5f;
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
    // The orthographic preview marks the bottom centre of its box.
    if (m_nKind == kOrthographic || (m_nKind == kFbx && GetCurrentFrame().m_bOrthographic))
    {
        const float xc = float(anRect[0]) + float(anRect[2]) * 0.5f;
        glBegin(GL_LINES);
        glVertex2f(xc, float(anRect[1]));
        glVertex2f(xc, float(anRect[1]) + 12.0f);
        glEnd();
    }
    // glPopAttrib does not restore matrices, so both stacks are popped by hand, ending in
    // modelview mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
