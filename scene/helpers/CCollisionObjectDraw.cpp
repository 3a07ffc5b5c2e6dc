/*
 * Draws a collision volume in two passes around one GLU quadric that is created on demand. Draw
 * sets up the GL state of each pass and DrawShape emits the geometry, so the outline, pick and
 * shaded drawings share the same shape. ReleaseDisplayResources drops the quadric and nulls the
 * pointer, which lets a later draw create a new one.
 */
#include "scene/helpers/CCollisionObject.h"

#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

namespace
{

void SetCollisionColor(bool bSelected, float fAlpha)
{
    if (bSelected)
        glColor4f(1.0f, 1.0f, 0.0f, fAlpha);
    else
        glColor4f(0.86f, 0.49f, 0.86f, fAlpha);
}

} // namespace

// Works out to 3 * height / radius: Height 10 and Radius 2 give 10 * 12 / 2 * 0.25 = 15 stacks.
int CCollisionObject::CapsuleStacks(float fHeight, float fRadius)
{
    // A radius of 0 (or a NaN) would divide into infinity: one stack is all such a capsule needs.
    const float fStacks = fRadius > 0.0f ? fHeight * 12.0f / fRadius * 0.25f : 1.0f;
    // Negated so that a NaN coming from fHeight also ends here instead of reaching the int
    // conversion.
    if (!(fStacks >= 1.0f))
        return 1;
    // Capped before the conversion, since a tiny radius can give a value that an int cannot hold.
    return fStacks > 1000.0f ? 1000 : int(fStacks);
}

bool CCollisionObject::Supports3DRendering() const
{
    return true;
}

void CCollisionObject::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    if (IsHiddenOrIsolated() || AreSceneHelpersSuppressed(view))
        return;
    if (m_pQuadric == nullptr)
        m_pQuadric = gluNewQuadric();
    if (m_pQuadric == nullptr)
        return;
    if (!bOverlayPass)
    {
        glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_ALPHA_TEST);
        glLineWidth(1.0f);
        glEnable(GL_MULTISAMPLE);
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        if (view.m_bPickMode)
        {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            DrawShape();
            if (ZelSysApp* pApp = ZelSysApp::Get())
                pApp->RequestRedraw();
        }
        else
        {
            BeginPolygonOutlines();
            SetCollisionColor(IsSelected(), 1.0f);
            DrawShape();
            EndPolygonOutlines();
        }
        glPopAttrib();
        return;
    }

    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    // The materials below feed fixed-function lighting, which a bound shader program would bypass.
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    // Culling the back faces keeps the far side of the volume from blending through the near side.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The negative offset pulls the faces slightly towards the viewer, so they win against
    // surfaces at the same depth.
    glPolygonOffset(-1.0f, -2.0f);
    const bool bSelected = IsSelected();
    const float c[3] = {bSelected ? 1.0f : 0.86f, bSelected ? 1.0f : 0.49f, bSelected ? 0.0f : 0.86f};
    const float afAmbient[4] = {0.0f, 0.0f, 0.0f, 0.4f};
    // With lighting on, the diffuse alpha sets the opacity of the volume, here 0.4.
    const float afDiffuse[4] = {c[0], c[1], c[2], 0.4f};
    const float afSpecular[4] = {0.9f, 0.9f, 0.9f, 0.4f};
    const float afEmission[4] = {c[0] * 0.5f, c[1] * 0.5f, c[2] * 0.5f, 0.4f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afEmission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
    DrawShape();
    glPopAttrib();
}

void CCollisionObject::DrawShape()
{
    glUseProgram(0);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    if (m_pQuadric == nullptr)
        m_pQuadric = gluNewQuadric();
    if (m_pQuadric == nullptr)
        return;
    const float r = m_pRadius != nullptr ? m_pRadius->GetFloat() : 0.0f;
    if (m_pType == nullptr || m_pType->GetInt() == knSphere)
    {
        gluSphere(m_pQuadric, r, 12, 12);
        return;
    }
    const float h = m_pHeight != nullptr ? m_pHeight->GetFloat() : 0.0f;
    gluCylinder(m_pQuadric, r, r, h, 12, CapsuleStacks(h, r));
    const double adLower[4] = {0.0, 0.0, -1.0, 0.0};
    // GL transforms a clip plane by the modelview matrix current at this call, so this one sits at
    // local z = 0 and keeps the half with z <= 0.
    glClipPlane(GL_CLIP_PLANE0, adLower);
    // Stays enabled on return; the GL_ENABLE_BIT that Draw pushes in both passes covers it.
    glEnable(GL_CLIP_PLANE0);
    gluSphere(m_pQuadric, r, 12, 12);
    // Has to come before the second glClipPlane: that plane then lies at z = Height and keeps the
    // half beyond it.
    glTranslatef(0.0f, 0.0f, h);
    const double adUpper[4] = {0.0, 0.0, 1.0, 0.0};
    glClipPlane(GL_CLIP_PLANE0, adUpper);
    gluSphere(m_pQuadric, r, 12, 12);
}

void CCollisionObject::FreeQuadric()
{
    // Plain memory of the GL utility library: freed with or without a current context.
    if (m_pQuadric != nullptr)
        gluDeleteQuadric(m_pQuadric);
    m_pQuadric = nullptr;
}

void CCollisionObject::ReleaseDisplayResources()
{
    FreeQuadric();
    ZelDisplayObject::ReleaseDisplayResources();
}
