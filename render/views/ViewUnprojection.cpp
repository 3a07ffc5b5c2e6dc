/*
 * Converts between world points and window positions with the matrices and viewport stored in the
 * view record, so no current OpenGL state is read. Both directions work on local results and write
 * the output only after every test has passed.
 */
#include "render/views/ViewUnprojection.h"

#include "framework/SCameraView.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

bool ProjectToWindow(const SCameraView& view, const SVector3& vecWorld, double adWindow[3])
{
    // gluProject only refuses w == 0; a point behind the eye comes back mirrored, so test w first.
    double dW = 0.0;
    // The matrices are stored by columns, so k * 4 + r picks row r and r * 4 + 3 the bottom row,
    // which yields w. In a usual perspective matrix that row is (0, 0, -1, 0): a point 5 in front
    // of the eye gives w 5, and one 5 behind gives -5.
    for (int r = 0; r < 4; ++r)
    {
        double dEye = 0.0;
        const double adPoint[4] = {vecWorld.x, vecWorld.y, vecWorld.z, 1.0};
        for (int k = 0; k < 4; ++k)
            dEye += adPoint[k] * view.m_adModelView[k * 4 + r];
        dW += dEye * view.m_adProjection[r * 4 + 3];
    }
    // Written as a negated test so that a w that is not a number is refused as well.
    if (!(dW > 0.0))
        return false;
    double adResult[3] = {};
    if (gluProject(vecWorld.x, vecWorld.y, vecWorld.z, view.m_adModelView, view.m_adProjection, view.m_anViewport,
                   &adResult[0], &adResult[1], &adResult[2]) == GL_FALSE)
        return false;
    if (!std::isfinite(adResult[0]) || !std::isfinite(adResult[1]) || !std::isfinite(adResult[2]))
        return false;
    adWindow[0] = adResult[0];
    adWindow[1] = adResult[1];
    adWindow[2] = adResult[2];
    return true;
}

// Depth 0 gives the point on the near plane and depth 1 the one on the far plane; a pointer ray is
// built from the two.
bool UnprojectFromWindow(const SCameraView& view, double dX, double dY, double dDepth, SVector3& vecWorld)
{
    // The unprojection divides by the viewport's size.
    if (view.m_anViewport[2] <= 0 || view.m_anViewport[3] <= 0)
        return false;
    double adResult[3] = {};
    if (gluUnProject(dX, dY, dDepth, view.m_adModelView, view.m_adProjection, view.m_anViewport, &adResult[0],
                     &adResult[1], &adResult[2]) == GL_FALSE)
        return false;
    if (!std::isfinite(adResult[0]) || !std::isfinite(adResult[1]) || !std::isfinite(adResult[2]))
        return false;
    vecWorld = SVector3(float(adResult[0]), float(adResult[1]), float(adResult[2]));
    return true;
}
