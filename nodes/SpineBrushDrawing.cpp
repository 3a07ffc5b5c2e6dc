/*
 * Draws a brush as scaled markers along a spine, using fixed-function OpenGL state. The style call
 * sets only colour and line width, which the marker drawing leaves as they are.
 */
#include "nodes/SpineBrushDrawing.h"

#include "framework/SSpinePoint.h"

#include <GL/glew.h>

#include <cmath>

void SetSpineBrushStyle(bool bHighlight)
{
    if (bHighlight)
        glColor4f(0.49f, 0.588f, 0.647f, 1.0f);
    else
        glColor4f(0.616f, 0.753f, 0.447f, 1.0f);
    glLineWidth(4.0f);
}

void DrawSpineBrushSpheres(const std::vector<SSpinePoint>& aPoints, float fFrom, float fTo, float fCentre,
                           float fWidth, float fHardness, float fHalfSize, float fStep, std::uint32_t uiDisplayList)
{
    // A zero step would never leave the spine; an empty span has no centre.
    if (aPoints.empty() || fFrom == fTo || !(fStep > 0.0f))
        return;
    const float fSpan = fTo - fFrom;
    const float fStart = fFrom + fSpan * fCentre;
    // Hardness 1 gives exponent 0, so full weight right up to fWidth; 0.5 gives about 1, a
    // straight fall; 0 gives 50, a sharp peak.
    const float fExponent = 50.0f - 50.0f * std::pow(fHardness, 0.0291473f);
    glDepthMask(GL_FALSE);
    for (const float fDirection : {1.0f, -1.0f})
    {
        bool bLastShown = true;
        for (float t = fStart; t <= 1.0f && bLastShown; t += fDirection * fStep)
        {
            std::size_t n = 0;
            while (n < aPoints.size() && aPoints[n].m_fPositionFraction < t - 1e-7f)
                ++n;
            // No point lies at or after t, so nothing is drawn and the walk steps on.
            if (n == aPoints.size())
                continue;
            const SSpinePoint& next = aPoints[n];
            const SSpinePoint& previous = aPoints[n > 0 ? n - 1 : 0];
            const float fGap = next.m_fPositionFraction - previous.m_fPositionFraction;
            // At the first point both neighbours are the same, the gap is 0 and the marker sits on
            // that point.
            const float f = fGap != 0.0f ? (t - previous.m_fPositionFraction) / fGap : 1.0f;
            // The distance is a share of the span: from 0.2 to 0.6 with centre 0.5, t = 0.5 lies
            // 0.25 away, which at width 0.5 and exponent 1 weighs 0.5.
            const float w = std::fabs(fCentre - (t - fFrom) / fSpan);
            const float k = w >= fWidth ? 0.0f : std::pow(1.0f - w / fWidth, fExponent);
            const SVector3 p = previous.m_vecPosition + (next.m_vecPosition - previous.m_vecPosition) * f;
            glPushMatrix();
            glTranslatef(p.x, p.y, p.z);
            glScalef(k * fHalfSize, k * fHalfSize, k * fHalfSize);
            glCallList(uiDisplayList);
            glPopMatrix();
            bLastShown = k > 0.0f;
        }
    }
    glDepthMask(GL_TRUE);
}
