/*
 * Draws the axis figure in a corner inset during the first pass. Draw decides whether the figure
 * is shown and prepares the state; DrawIndicator places the inset, draws the lines and then the
 * letters, and ends the inset so that the view can go on.
 */
#include "scene/helpers/CAxis.h"

#include "framework/SCameraView.h"
#include "framework/ZelTextureText.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>

void CAxis::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    if (bOverlayPass || view.m_bOffscreen || AreSceneHelpersSuppressed(view))
        return;
    if (!SCornerInset::BeginPicture(view, IsSelected()))
        return;
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    DrawIndicator(view);
    // Belongs to the state BeginPicture leaves pushed when it succeeds, which is why the early
    // return above has no pop; DrawIndicator balances its own push.
    glPopAttrib();
}

void CAxis::DrawIndicator(const SCameraView& view)
{
    const int a = SCornerInset::PictureSize();
    const int* v = view.m_anViewport;
    // With a picture size of 100 and a viewport of 800 by 600 at the origin, this gives x = 800 -
    // 200 + 20 = 620 and y = 600 - 25 - 100 = 475.
    const SCornerInset inset =
        SCornerInset::Make(view, v[0] + v[2] - 2 * a + int(0.2f * float(a)), v[1] + v[3] - int(0.25f * float(a)) - a,
                           a, 20.0f);
    inset.Begin();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // Without a depth test the lines are layered in drawing order, Z over Y over X, whichever way
    // the view is turned.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(SceneLineWidth(2.0f));
    const float aafColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    glBegin(GL_LINES);
    for (int i = 0; i < 3; ++i)
    {
        float afEnd[3] = {0.0f, 0.0f, 0.0f};
        afEnd[i] = 0.28f;
        glColor4f(aafColors[i][0], aafColors[i][1], aafColors[i][2], 0.7f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3fv(afEnd);
    }
    glEnd();
    if (ZelTextureText::IsInitialized())
    {
        ZelTextureText label;
        label.SetSize(10.0f);
        label.SetAlignment(4);
        ZelTextureText::BeginDraw(true);
        // The view's rotation undone, so that the letters face the viewer.
        SMatrix4x4 matFacing;
        matFacing.SetAxis(0, view.m_vRight);
        matFacing.SetAxis(1, view.m_vUp);
        // The view direction points away from the viewer, so its negative completes the frame with
        // the letters' front towards the viewer.
        matFacing.SetAxis(2, view.m_vDirection * -1.0f);
        const char* const apLetters[3] = {"X", "Y", "Z"};
        for (int i = 0; i < 3; ++i)
        {
            glPushMatrix();
            float afAt[3] = {0.0f, 0.0f, 0.0f};
            afAt[i] = 0.36f;
            // OpenGL applies the last transform first: the letter is scaled, turned to the viewer
            // and then moved. The offset of 0.36 is therefore not scaled and lands 0.08 beyond the
            // line's end at 0.28.
            glTranslatef(afAt[0], afAt[1], afAt[2]);
            glMultMatrixf(matFacing.m_afData);
            glScalef(0.016f, 0.016f, 0.016f);
            glColor4f(aafColors[i][0], aafColors[i][1], aafColors[i][2], 0.7f);
            label.Draw(apLetters[i], 0.0f);
            glPopMatrix();
        }
    }
    glPopAttrib();
    SCornerInset::End(view);
}
