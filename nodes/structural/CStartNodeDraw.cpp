/*
 * Draws a coloured band around the start node as 20 concentric triangle strips in immediate mode,
 * with an opacity that peaks at fFocus, and then restores the OpenGL state it changed.
 */
#include "nodes/structural/CStartNode.h"

#include "model/generators/CGenerator.h"

#include <GL/glew.h>

#include <cmath>

void CStartNode::DrawRangeHighlight(bool bDraw, float fStart, float fEnd, float fFocus, float fWidth, float fHardness,
                                    bool bSkip) const
{
    if (!bDraw || bSkip || IsHiddenOrIsolated() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated()))
        return;
    // The ring's segment count: the outline holds the ring (n + 1 vertices) and the centre.
    if (m_outlineMesh.m_uiNumVertices < 3)
        return;
    const std::uint32_t n = m_outlineMesh.m_uiNumVertices - 2;
    constexpr int knStrips = 20;
    const float fSink = GetFloatSetting(R_SINK);
    const float fRoll = GetFloatSetting(R_ROLL);
    const SVector3 vecRow0 = m_matStartFrame.GetRow(0);
    const SVector3 vecRow1 = m_matStartFrame.GetRow(1);
    const SVector3 vecRow2 = m_matStartFrame.GetRow(2);
    // Hardness bends the fall-off: 0 gives exponent 50, a sharp peak at the focus; 0.5 gives about
    // 50 - 50 * 0.98 = 1, a straight ramp; 1 gives 0, full opacity across the whole width.
    const float fExponent = 50.0f - 50.0f * std::pow(fHardness, 0.0291473f);
    auto Alpha = [&](float t) {
        const float fDistance = std::fabs(fFocus - t);
        // With fWidth at 0 the comparison fails, so the division is not reached.
        return fDistance < fWidth ? std::pow(1.0f - fDistance / fWidth, fExponent) : 0.0f;
    };

    // The viewport bit covers the depth range and the polygon bit the offset values, so
    // glPopAttrib undoes these changes too.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -4.0f);
    glDepthRange(0.0, 1.0);
    for (int i = 0; i < knStrips; ++i)
    {
        const float afT[2] = {float(i) / float(knStrips - 1), float(i + 1) / float(knStrips - 1)};
        glBegin(GL_TRIANGLE_STRIP);
        // j runs to n inclusive: the last pair repeats the first angle plus a full turn and closes
        // the ring.
        for (std::uint32_t j = 0; j <= n; ++j)
        {
            const float fTheta = (float(j) / float(n) + fRoll / 2.0f) * 6.2831853f;
            for (const float t : afT)
            {
                const float fRadius = (fStart + (fEnd - fStart) * t) * m_fRadius;
                const SVector3 v = vecRow0 * (std::cos(fTheta) * fRadius) + vecRow1 * (std::sin(fTheta) * fRadius) -
                                   vecRow2 * fSink;
                glColor4f(0.616f, 0.753f, 0.447f, Alpha(t));
                glVertex3f(v.x, v.y, v.z);
            }
        }
        glEnd();
    }
    glPopAttrib();
}
