/*
 * Draws a limb's spine in immediate mode: points and a stippled axis first, with the depth test
 * off so that they show through the mesh, then a depth-tested tube built from each sample's frame
 * and radius. A failed capture stops after the axis.
 */
#include "nodes/RegionSpineDrawing.h"

#include "nodes/SRegionSpinePoint.h"

#include <GL/glew.h>

#include <cmath>
#include <cstddef>
#include <numbers>

namespace
{
constexpr int knRegionTubeSides = 24;

void DrawRegionTube(const std::vector<SRegionSpinePoint>& aSpine, float fClearance)
{
    // Adding to i instead of subtracting from the size keeps an empty spine from wrapping the
    // unsigned count.
    for (std::size_t i = 0; i + 1 < aSpine.size(); ++i)
    {
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j < knRegionTubeSides; ++j)
        {
            // Dividing by one less than the number of columns puts the last column (23 / 23) at a
            // full turn, on top of the first, which closes the tube.
            const float fAngle = float(j) / float(knRegionTubeSides - 1) * 2.0f * std::numbers::pi_v<float>;
            for (const SRegionSpinePoint* pSample : {&aSpine[i], &aSpine[i + 1]})
            {
                const float fRadius = pSample->m_fRadius * fClearance;
                const SVector3 p = pSample->m_vecCentre + pSample->m_matFrame.GetRow(0) * (std::cos(fAngle) * fRadius) +
                                   pSample->m_matFrame.GetRow(1) * (std::sin(fAngle) * fRadius);
                glVertex3f(p.x, p.y, p.z);
            }
        }
        glEnd();
    }
}
} // namespace

void DrawRegionSpine(const std::vector<SRegionSpinePoint>& aSpine, const float afColor[4], bool bFailed,
                     float fClearance, bool bWireframe, bool bTube, bool bFirstPoint, bool bLastPoint)
{
    if (aSpine.empty())
        return;
    const float c = bFailed ? 1.0f : 0.0f;
    glDisable(GL_DEPTH_TEST);
    glLineWidth(3.0f);
    if (aSpine.size() > 2)
    {
        const std::size_t uFirst = bFirstPoint ? 0 : 1;
        // With five samples and neither end asked for, indices 1 to 3 are drawn.
        const std::size_t uEnd = bLastPoint ? aSpine.size() : aSpine.size() - 1;
        // A white rim under each point keeps it readable on dark bark.
        for (const float fSize : {10.0f, 5.0f})
        {
            glPointSize(fSize);
            if (fSize > 5.0f)
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            else
                glColor4f(c, 0.0f, 0.0f, 1.0f);
            glBegin(GL_POINTS);
            for (std::size_t i = uFirst; i < uEnd; ++i)
                glVertex3f(aSpine[i].m_vecCentre.x, aSpine[i].m_vecCentre.y, aSpine[i].m_vecCentre.z);
            glEnd();
        }
    }
    if (aSpine.size() >= 2)
    {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0xFF00);
        glColor4f(c, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINE_STRIP);
        for (const SRegionSpinePoint& sample : aSpine)
            glVertex3f(sample.m_vecCentre.x, sample.m_vecCentre.y, sample.m_vecCentre.z);
        glEnd();
        glDisable(GL_LINE_STIPPLE);
    }
    glEnable(GL_DEPTH_TEST);
    if (bFailed || !bTube)
        return;
    glColor4fv(afColor);
    DrawRegionTube(aSpine, fClearance);
    if (!bWireframe)
        return;
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    glLineWidth(1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_POLYGON_OFFSET_LINE);
    // The negative offset pulls the lines toward the viewer; without it they would lie at the
    // depth of the filled tube and fail GL_LESS.
    glPolygonOffset(-1.0f, -2.0f);
    glDepthFunc(GL_LESS);
    DrawRegionTube(aSpine, fClearance);
    // These are fixed values, not the caller's saved state, so a caller using another depth
    // function must set it again.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
