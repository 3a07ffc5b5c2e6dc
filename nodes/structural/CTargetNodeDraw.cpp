/*
 * Draws the target node's on-screen helper with immediate-mode OpenGL: a translucent red sphere at
 * the start position and, for three of the styles, a line to the found target or the laser's end.
 * It reads the position, style and target that are stored on the node and computes no placement
 * itself. The helper appears only while an ancestor is selected for drawing; children are drawn
 * either way when asked for.
 */
#include "nodes/structural/CTargetNode.h"

#include "model/generators/CGenerator.h"

#include <GL/glew.h>

#include <cmath>

namespace
{

// A sphere of 12 slices and 12 stacks, as quad strips from pole to pole.
void DrawTargetSphere(const SVector3& vecCentre, float fRadius)
{
    constexpr int knSlices = 12;
    constexpr int knStacks = 12;
    constexpr float kfPi = 3.14159265f;
    for (int nStack = 0; nStack < knStacks; ++nStack)
    {
        // The two polar angles that bound this strip; neighbouring strips share a ring, so the
        // sphere has no gaps.
        const float afPhi[2] = {kfPi * float(nStack) / knStacks, kfPi * float(nStack + 1) / knStacks};
        glBegin(GL_QUAD_STRIP);
        // Runs to knSlices inclusive: the thirteenth pair repeats angle 0 and closes the strip.
        for (int nSlice = 0; nSlice <= knSlices; ++nSlice)
        {
            const float fTheta = 2.0f * kfPi * float(nSlice) / knSlices;
            for (const float fPhi : afPhi)
            {
                const SVector3 n(std::sin(fPhi) * std::cos(fTheta), std::sin(fPhi) * std::sin(fTheta), std::cos(fPhi));
                const SVector3 v = vecCentre + n * fRadius;
                glNormal3f(n.x, n.y, n.z);
                glVertex3f(v.x, v.y, v.z);
            }
        }
        glEnd();
    }
}

} // namespace

void CTargetNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    // Returning here skips the children as well.
    if (IsHiddenOrIsolated() || TestState(NS_REMOVED))
        return;
    if (IsAncestorSelectedForDraw())
    {
        const SVector3& p = m_vecStartPosition;
        // Saves the state changed below; without the matching pop, blending and the disabled depth
        // test would leak into later drawing.
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        glColor4f(1.0f, 0.0f, 0.0f, 0.6f);
        DrawTargetSphere(p, 0.25f * m_aParameters[R_SIZE].GetFloat(m_vecEdits));
        if (m_eStyle == STYLE_LASER || m_eStyle == STYLE_CLOSEST_POINT || m_eStyle == STYLE_TARGET_LOCKED)
        {
            // A found target gets a thin line; a laser that found nothing a wider one to its end.
            const SVector3 e = m_bHasTarget ? GetTargetPoint() : m_vLaserEnd;
            glLineWidth(m_bHasTarget ? 1.0f : 2.0f);
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            glBegin(GL_LINES);
            glVertex3f(p.x, p.y, p.z);
            glVertex3f(e.x, e.y, e.z);
            glEnd();
        }
        glPopAttrib();
    }
    if (bDrawChildren)
        CNode::Draw(bDrawChildren, nLevel, nMode, view);
}
