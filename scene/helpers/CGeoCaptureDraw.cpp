/*
 * Draws a mesh helper dot as a camera-facing textured square and, for a start dot with a buddy,
 * the line through its points. Draw works out position and colour and loads the view's matrix, so
 * that DrawSequence can emit world coordinates directly. DrawSequence leaves its depth, line and
 * point settings changed and relies on the attribute pop at the end of Draw.
 */
#include "scene/helpers/CGeoCapture.h"

#include "framework/SCameraView.h"
#include "framework/ZelTexture.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>

namespace
{

// The unselected dot colour of a mesh helper.
constexpr float kafGeoCaptureColor[3] = {0.188f, 0.835f, 0.784f};

} // namespace

void CGeoCapture::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    if (view.m_bOffscreen || IsHiddenOrIsolated() || AreSceneHelpersSuppressed(view))
        return;
    if (!view.m_bPickMode)
        m_bDrawnOnce = true;
    else if (!m_bDrawnOnce)
        return;
    SMatrix4x4 matWorld;
    GetWorldMatrix(matWorld);
    const SVector3 vecCentre = matWorld.GetTranslation();
    const float fHalf = ScreenConstantHalfSize(view, vecCentre, 30.0f);
    BeginHelperDot(view, bOverlayPass, 0.001);
    const char* pName = m_eType == knStart ? "HelperStart.png" : m_eType == knEnd ? "HelperEnd.png" : "ControlPoint.png";
    glEnable(GL_TEXTURE_2D);
    ZelTexture* pTexture = SceneTexture(QString::fromLatin1(pName));
    if (pTexture == nullptr || !pTexture->Bind())
        glDisable(GL_TEXTURE_2D);
    const bool bBuddySelected = m_pBuddy != nullptr && m_pBuddy->IsSelected();
    // Full strength if either dot of the pair is selected; otherwise the overlay pass fades the
    // dot to 0.25.
    const float fAlpha = IsSelected() || bBuddySelected ? 1.0f : (bOverlayPass ? 0.25f : 1.0f);
    if (IsSelected())
        glColor4f(1.0f, 1.0f, 0.0f, fAlpha);
    else if (bBuddySelected)
        glColor4f(1.0f, 1.0f, 1.0f, fAlpha);
    else
        glColor4f(kafGeoCaptureColor[0], kafGeoCaptureColor[1], kafGeoCaptureColor[2], fAlpha);
    // The dot is drawn in world space under the view's matrix, facing the camera.
    glPushMatrix();
    glLoadMatrixf(view.m_matView.m_afData);
    DrawFacingSquare(view, vecCentre, fHalf);
    glDisable(GL_TEXTURE_2D);
    if (m_eType == knStart && m_pBuddy != nullptr)
        DrawSequence(bOverlayPass);
    glPopMatrix();
    // Draw pushes no attributes itself, so this pop relies on the push made in BeginHelperDot.
    glPopAttrib();
}

// Needs a buddy, which Draw checks before the call: with fewer than two points the line runs
// straight to the buddy's position.
void CGeoCapture::DrawSequence(bool bOverlayPass)
{
    // The points as they are now: a pick may add to the list while a later frame draws.
    const std::vector<SVector3> aPoints = m_aSequence;
    const bool bSelected = IsSelected() || (m_pBuddy != nullptr && m_pBuddy->IsSelected());
    float fAlpha = bSelected ? 1.0f : 0.25f;
    const float b = bSelected ? 0.0f : 1.0f;
    // With depth writes off, the smaller points drawn last are not rejected by the black ones at
    // the same depth.
    glDepthMask(GL_FALSE);
    if (bOverlayPass)
    {
        glDisable(GL_DEPTH_TEST);
        // A selected pair is thus drawn at 0.5 and an unselected one at 0.25 * 0.5 = 0.125.
        fAlpha *= 0.5f;
    }
    glColor4f(1.0f, 1.0f, b, fAlpha);
    glLineWidth(SceneLineWidth(7.0f));
    glBegin(GL_LINE_STRIP);
    if (aPoints.size() < 2)
    {
        SMatrix4x4 matThis, matBuddy;
        GetWorldMatrix(matThis);
        m_pBuddy->GetWorldMatrix(matBuddy);
        const SVector3 a = matThis.GetTranslation(), e = matBuddy.GetTranslation();
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(e.x, e.y, e.z);
    }
    else
    {
        for (const SVector3& p : aPoints)
            glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    if (!bSelected || aPoints.size() < 3)
        return;
    // The order matters: the size 8 point drawn over the black size 16 one leaves a black rim.
    for (const auto& [fSize, bBlack] : {std::pair{16.0f, true}, std::pair{8.0f, false}})
    {
        glPointSize(SceneLineWidth(fSize));
        if (bBlack)
            glColor4f(0.0f, 0.0f, 0.0f, fAlpha);
        else
            glColor4f(1.0f, 1.0f, b, fAlpha);
        glBegin(GL_POINTS);
        // Skips the first and last points, where the dots themselves are drawn; of 4 points, 1 and
        // 2 are marked.
        for (std::size_t i = 1; i + 1 < aPoints.size(); ++i)
            glVertex3f(aPoints[i].x, aPoints[i].y, aPoints[i].z);
        glEnd();
    }
}
