/*
 * Draws the region end's dot as a textured square facing the viewer, with a small point on top.
 * The ordinary pass decides whether the dot is shown, and picking reuses that answer. The overlay
 * pass repeats the drawing at half opacity.
 */
#include "scene/helpers/CTopoHelper.h"

#include "framework/SCameraView.h"
#include "framework/ZelTexture.h"
#include "scene/SceneDrawing.h"
#include "scene/helpers/IRegionEndOwner.h"

#include <GL/glew.h>

void CTopoHelper::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    if (view.m_bOffscreen || IsHiddenOrIsolated() || AreSceneHelpersSuppressed(view))
        return;
    if (!view.m_bPickMode)
        m_bDrawable = m_pOwner == nullptr || m_pOwner->IsRegionEndShown(m_nIndex);
    if (!m_bDrawable)
        return;
    SMatrix4x4 matWorld;
    GetWorldMatrix(matWorld);
    const SVector3 vecCentre = matWorld.GetTranslation();
    const float fHalf = ScreenConstantHalfSize(view, vecCentre, 20.0f * m_fSizeScale);
    BeginHelperDot(view, bOverlayPass, 0.0);
    // Indices 0 and 1 have their own pictures; any other index gets the control point.
    const char* pName = m_nIndex == 0 ? "HelperTop.png" : m_nIndex == 1 ? "HelperBottom.png" : "ControlPoint.png";
    glEnable(GL_TEXTURE_2D);
    ZelTexture* pTexture = SceneTexture(QString::fromLatin1(pName));
    if (pTexture == nullptr || !pTexture->Bind())
        glDisable(GL_TEXTURE_2D);
    const float fAlpha = bOverlayPass ? 0.5f : 1.0f;
    if (IsSelected())
        glColor4f(1.0f, 1.0f, 0.0f, fAlpha);
    else
        glColor4f(m_afColor[0], m_afColor[1], m_afColor[2], fAlpha);
    glPushMatrix();
    // Replaces the object's own transform, because vecCentre is already in world space.
    glLoadMatrixf(view.m_matView.m_afData);
    DrawFacingSquare(view, vecCentre, fHalf);
    glDisable(GL_TEXTURE_2D);
    glPointSize(3.0f);
    glBegin(GL_POINTS);
    glVertex3f(vecCentre.x, vecCentre.y, 0.0f);
    glEnd();
    glPopMatrix();
    // Pairs with the attribute push in BeginHelperDot, so no return may be added between the two.
    glPopAttrib();
}
