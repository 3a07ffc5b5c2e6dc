#include "nodes/CControlPoint.h"

#include "framework/SCameraView.h"
#include "framework/ZelTexture.h"
#include "nodes/CNode.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>

void CControlPoint::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    // One pass draws the icons: they sit in front of everything anyway.
    if (bOverlayPass || view.m_bOffscreen || IsHiddenOrIsolated() || AreSceneHelpersSuppressed(view))
        return;
    // While a stroke goes on, only the entry where it continues is shown.
    const bool bHandDraw = view.m_bFreehand;
    if (bHandDraw && (m_pNode == nullptr || m_nEntry != m_pNode->GetHandDrawnPointCount()))
        return;
    const SVector3 vecCentre = GetPosition() + m_vecDrawOffset;
    // Half the icon's side in pixels: 10, twice that while drawing a stroke.
    float fHalf = ScreenConstantHalfSize(view, vecCentre, bHandDraw ? 20.0f : 10.0f);
    if (m_nKind != knControlPoint)
        fHalf *= 0.75f;

    // Loaded before the state is set up: a first load binds textures of its own.
    ZelTexture* pTexture =
        SceneTexture(bHandDraw ? QStringLiteral("ControlPointHandDraw.png") : QStringLiteral("ControlPoint.png"));
    // In front of the tree, except while a pick measures depths with the mouse at rest.
    BeginHelperDot(view, false, 0.0);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(view.m_matView.m_afData);
    if (!view.m_bPickMode)
        glDepthRange(0.0, 0.0);
    if (!view.m_bPickMode && !bHandDraw && m_pSecondLink != nullptr)
    {
        glDepthMask(GL_FALSE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glLineWidth(SceneLineWidth(2.0f));
        const SVector3 a = vecCentre;
        const SVector3 b = m_pSecondLink->GetPosition() + m_vecDrawOffset;
        glBegin(GL_LINES);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glEnd();
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glEnable(GL_TEXTURE_2D);
    if (pTexture == nullptr || !pTexture->Bind())
        glDisable(GL_TEXTURE_2D);
    if (IsSelected())
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    else if (m_nKind == knControlPoint)
        glColor4f(bHandDraw ? 1.0f : 0.0f, 1.0f, bHandDraw ? 1.0f : 0.0f, 1.0f);
    else
        glColor4f(0.75f, 1.0f, 0.75f, 1.0f);
    DrawFacingSquare(view, vecCentre, fHalf);
    glDisable(GL_TEXTURE_2D);
    glDepthRange(0.0, 1.0);
    glPopMatrix();
    glPopAttrib();
}

void CControlPoint::DrawBoundingBox(int /*nLevel*/, bool /*bSkip*/, const SCameraView& /*view*/) {}
