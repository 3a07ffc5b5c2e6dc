/*
 * Supplies the shared OpenGL state, textures and small shapes from which scene objects draw icons,
 * helper dots and corner pictures. A corner picture calls BeginPicture, and when that returns
 * true, Begin on an inset built by Make, then End and a glPopAttrib. Several functions push state
 * that a later call must pop, so the pairs have to stay balanced on every path through a caller.
 * The sizing functions use the camera view alone and touch no OpenGL state.
 */
#include "scene/SceneDrawing.h"

#include "framework/SCameraView.h"
#include "framework/ZelDataFolders.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTexture.h"

#include <QCoreApplication>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

bool AreSceneHelpersSuppressed(const SCameraView& view)
{
    if (view.m_bDepthPass)
        return true;
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && (pApp->IsRenderingImage() || pApp->IsBeautyRender());
}

void BeginPolygonOutlines()
{
    // The enable bit covers line smoothing and the polygon bit covers the polygon mode, so the
    // single pop in EndPolygonOutlines restores both.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glDisable(GL_LINE_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

void EndPolygonOutlines()
{
    glPopAttrib();
}

std::string SceneDataPath(const QString& strName)
{
    QString strFolder = ZelFindDataFolder(QStringLiteral("app_data"));
    if (strFolder.isEmpty())
        strFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../app_data");
    return (strFolder + QStringLiteral("/") + strName).toStdString();
}

ZelTexture* SceneTexture(const QString& strName)
{
    // Shared by every object of every window, as the textures live in the shared context; kept to
    // the end of the program, after which no context exists to delete them in.
    static auto* s_pTextures = new std::map<QString, std::unique_ptr<ZelTexture>>;
    auto it = s_pTextures->find(strName);
    if (it == s_pTextures->end())
    {
        auto pTexture = std::make_unique<ZelTexture>();
        // A failed load is stored as a null entry, so later requests for that name find it and do
        // not go back to the disk.
        if (!pTexture->Load(SceneDataPath(strName), true))
            pTexture.reset();
        it = s_pTextures->emplace(strName, std::move(pTexture)).first;
    }
    return it->second.get();
}

SCornerInset SCornerInset::Make(const SCameraView& view, int nLeft, int nBottom, int nSize, float fFieldOfView)
{
    SCornerInset inset;
    inset.m_anViewport[0] = nLeft;
    inset.m_anViewport[1] = nBottom;
    inset.m_anViewport[2] = nSize;
    inset.m_anViewport[3] = nSize;
    inset.m_fFieldOfView = fFieldOfView;
    // The picture keeps the view's depth proportions; a view without a near distance gets a plain one.
    inset.m_fFar = view.m_fNear > 0.0f ? 2.0f * (view.m_fFar / view.m_fNear) : 2000.0f;
    SMatrix4x4 matCamera;
    matCamera.SetAxis(0, view.m_vRight);
    matCamera.SetAxis(1, view.m_vUp);
    matCamera.SetAxis(2, view.m_vDirection * -1.0f);
    SMatrix4x4 matBack;
    matBack.SetTranslation(SVector3(0.0f, 0.0f, 3.1f));
    // Row vectors: the step back along the camera's own z first, then the camera's rotation, so
    // that the eye sits 3.1 units behind the origin along the view's direction.
    matCamera.Multiply(inset.m_matModelView, matBack);
    // Up to here the matrix places the camera in the world; drawing needs the opposite mapping,
    // hence the inverse. The origin then lies 3.1 units ahead of the eye, beyond the near plane at
    // 2 that Begin sets.
    SMatrix4x4 matInverse = inset.m_matModelView;
    if (matInverse.Invert())
        inset.m_matModelView = matInverse;
    return inset;
}

int SCornerInset::PictureSize()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return int(65.0f * (pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f));
}

bool SCornerInset::BeginPicture(const SCameraView& view, bool bSelected)
{
    // Nothing has been pushed when this returns false, so a glPopAttrib after a false result would
    // unbalance the attribute stack.
    if (view.m_nIconMode != 2 && !(view.m_nIconMode == 1 && bSelected))
        return false;
    glUseProgram(0);
    // Only the enables are saved here; the program unbound above stays unbound after the caller's
    // pop.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    return true;
}

void SCornerInset::Begin() const
{
    glViewport(m_anViewport[0], m_anViewport[1], m_anViewport[2], m_anViewport[3]);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Degrees times pi / 360 is half the angle in radians, and the factor 2 is the near distance:
    // 45 degrees gives 2 * tan(22.5 degrees), about 0.83.
    const double dTop = 2.0 * std::tan(double(m_fFieldOfView) * 3.14159265358979 / 360.0);
    // Make's far value is twice the view's far to near ratio, which suits the fixed near plane of
    // 2: a view from 0.5 to 1000 gets 4000. The lower limit of 2.001 keeps far beyond near, as
    // glFrustum requires.
    glFrustum(-dTop, dTop, -dTop, dTop, 2.0, double(std::max(m_fFar, 2.001f)));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(m_matModelView.m_afData);
}

void SCornerInset::End(const SCameraView& view)
{
    // Both stacks are popped with their own matrix mode selected, and model-view is left current
    // as Begin left it.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDepthRange(0.0, 1.0);
    glViewport(view.m_anViewport[0], view.m_anViewport[1], view.m_anViewport[2], view.m_anViewport[3]);
}

int AttenuationCircleSegments(float fRadius)
{
    // NaN and huge radii must not reach the int conversion.
    const float fSegments = std::clamp(20.0f * fRadius, 24.0f, 400.0f);
    // A NaN passes through the clamp because its comparisons are false, so it is caught here.
    // Radius 1 gives 20 and is raised to 24, radius 5 gives 100, and radius 50 gives 1000 and is
    // cut to 400.
    return std::isnan(fSegments) ? 24 : int(fSegments);
}

void DrawCircleXY(float fRadius, int nSegments)
{
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < nSegments; ++i)
    {
        const float t = 6.2831853f * float(i) / float(nSegments);
        glVertex3f(fRadius * std::cos(t), fRadius * std::sin(t), 0.0f);
    }
    glEnd();
}

float ScreenConstantHalfSize(const SCameraView& view, const SVector3& vecCentre, float fPixels)
{
    float x0 = 0.0f, y0 = 0.0f, z0 = 0.0f, x1 = 0.0f, y1 = 0.0f, z1 = 0.0f;
    float fPerPixel = view.m_fUnitsPerPixel;
    // Projects the centre and a point one world unit to its right; their distance in pixels is the
    // scale at that depth. If they land 50 pixels apart, one pixel is 0.02 units and 8 pixels give
    // 0.16. Coinciding points keep the view's general units per pixel and avoid a division by
    // zero.
    if (view.Project(vecCentre, x0, y0, z0) && view.Project(vecCentre + view.m_vRight, x1, y1, z1))
    {
        const float t = std::hypot(x1 - x0, y1 - y0);
        if (t > 0.0f)
            fPerPixel = 1.0f / t;
    }
    return fPerPixel * fPixels;
}

void DrawFacingSquare(const SCameraView& view, const SVector3& c, float h)
{
    const SVector3 r = view.m_vRight * h;
    const SVector3 u = view.m_vUp * h;
    // The corners run counter-clockwise as the camera sees them, from the upper right, and the
    // texture coordinates follow the view's right and up vectors.
    const SVector3 a = c + r + u, b = c - r + u, d = c - r - u, e = c + r - u;
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(a.x, a.y, a.z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(b.x, b.y, b.z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(d.x, d.y, d.z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(e.x, e.y, e.z);
    glEnd();
}

void SetSceneIconMaterial(bool bSelected)
{
    const float afAmbient[4] = {bSelected ? 1.0f : 0.35f, bSelected ? 1.0f : 0.35f, bSelected ? 0.0f : 0.35f, 1.0f};
    const float afDiffuse[4] = {bSelected ? 1.0f : 0.5f, bSelected ? 1.0f : 0.5f, bSelected ? 0.0f : 0.5f, 1.0f};
    const float afSpecular[4] = {0.352f, 0.352f, 0.352f, 1.0f};
    const float afEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afEmission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64.0f);
}

void SetCornerLighting()
{
    glEnable(GL_LIGHTING);
    for (int i = 0; i < 7; ++i)
        glDisable(GLenum(GL_LIGHT0 + i));
    glEnable(GL_LIGHT7);
    // OpenGL transforms a light position by the model-view matrix current at the call, so the
    // identity is loaded first to make the origin mean the eye.
    glPushMatrix();
    glLoadIdentity();
    const float afEye[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT7, GL_POSITION, afEye);
    glLightfv(GL_LIGHT7, GL_DIFFUSE, afWhite);
    glLightfv(GL_LIGHT7, GL_AMBIENT, afWhite);
    glLightfv(GL_LIGHT7, GL_SPECULAR, afWhite);
    glPopMatrix();
}

void BeginHelperDot(const SCameraView& view, bool bOverlayPass, double fPickDepth)
{
    glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_LINE_BIT |
                 GL_POINT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ZelSysApp* pApp = ZelSysApp::Get();
    if (view.m_bPickMode)
    {
        glEnable(GL_ALPHA_TEST);
        // Equal near and far values collapse the depth range, so the dot's fragments land at
        // fPickDepth whatever their distance.
        if (pApp == nullptr || !pApp->GetInteractionState(0))
            glDepthRange(fPickDepth, fPickDepth);
    }
    else if (bOverlayPass)
    {
        glDisable(GL_DEPTH_TEST);
    }
}

float SceneLineWidth(float fWidth)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return fWidth * (pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f);
}
