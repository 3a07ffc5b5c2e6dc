/*
 * Derives the eye frame from the view matrix and projects world points to window pixels.
 * UpdateFromMatrices has to run after either matrix changes, because Project reads only the double
 * copies it makes.
 */
#include "framework/SCameraView.h"

#include <cmath>

SCameraView::SCameraView() = default;

void SCameraView::UpdateFromMatrices()
{
    m_matInverseView = m_matView;
    m_matInverseView.Invert();
    // Rows of the eye-to-world matrix: right, up, backward, position.
    m_vRight = m_matInverseView.GetAxis(0);
    m_vUp = m_matInverseView.GetAxis(1);
    m_vDirection = -m_matInverseView.GetAxis(2);
    m_vPosition = m_matInverseView.GetTranslation();
    for (int i = 0; i < 16; ++i)
    {
        m_adModelView[i] = m_matView.m_afData[i];
        m_adProjection[i] = m_matProjection.m_afData[i];
        // Overwrites any picking region, so one has to be multiplied in after this call.
        m_adPickProjection[i] = m_matProjection.m_afData[i];
    }
}

bool SCameraView::Project(const SVector3& vecWorld, float& fWindowX, float& fWindowY, float& fDepth) const
{
    // Row vectors: p' = p * M, element (row, column) at row * 4 + column, as OpenGL stores them.
    const double adPoint[4] = {vecWorld.x, vecWorld.y, vecWorld.z, 1.0};
    double adEye[4] = {};
    double adClip[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            adEye[c] += adPoint[r] * m_adModelView[r * 4 + c];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            adClip[c] += adEye[r] * m_adProjection[r * 4 + c];
    // Catches zero and NaN as well as points behind the eye; the outputs are left untouched here.
    if (!(adClip[3] > 0.0))
        return false;
    const double dX = adClip[0] / adClip[3];
    const double dY = adClip[1] / adClip[3];
    const double dZ = adClip[2] / adClip[3];
    // With a viewport at 0 and 800 wide, dX = 0.5 gives 1.5 * 0.5 * 800 = 600.
    fWindowX = float(m_anViewport[0] + (dX + 1.0) * 0.5 * m_anViewport[2]);
    fWindowY = float(m_anViewport[1] + (dY + 1.0) * 0.5 * m_anViewport[3]);
    fDepth = float((dZ + 1.0) * 0.5);
    // The outputs are already written when this yields false, and depth is not checked.
    return std::isfinite(fWindowX) && std::isfinite(fWindowY);
}
