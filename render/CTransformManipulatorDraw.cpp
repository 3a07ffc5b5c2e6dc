#include "render/CTransformManipulator.h"

#include <GL/glew.h>

#include <cmath>
#include <string>

namespace
{
constexpr float kafGizmoColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

// The handle of an axis is lit while it, or a plane or uniform handle holding the axis, is in use.
bool GizmoAxisLit(int nLit, int nAxis)
{
    static constexpr int kanMasks[18] = {0, 1, 2, 4, 3, 6, 5, 1, 2, 4, 0, 1, 2, 4, 3, 6, 5, 7};
    return nLit > 0 && nLit < 18 && (kanMasks[nLit] & (1 << nAxis)) != 0;
}
} // namespace

void CTransformManipulator::DrawInView(const SCameraView& view, bool bActive)
{
    if (m_aTargets.empty())
        return;
    ComputeSize(view);
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(view.m_matView.m_afData);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(view.m_matProjection.m_afData);
    // Hidden parts show faintly, the rest in full.
    glDisable(GL_DEPTH_TEST);
    DrawHandles(0.3f);
    glEnable(GL_DEPTH_TEST);
    DrawHandles(1.0f);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void CTransformManipulator::DrawHandles(float fAlpha) const
{
    const int nLit = m_nActiveHandle != 0 ? m_nActiveHandle : m_nHoveredHandle;
    const float fSize = m_fSize;
    const SVector3 vecShift = m_vecDelta;
    auto vertex = [this, &vecShift](const SVector3& vecLocal) {
        const SVector3 vecWorld = FramePoint(vecLocal) + vecShift;
        glVertex3f(vecWorld.x, vecWorld.y, vecWorld.z);
    };
    for (int nAxis = 0; nAxis < 3; ++nAxis)
    {
        const bool bLit = GizmoAxisLit(nLit, nAxis);
        const float* pColor = kafGizmoColors[nAxis];
        glLineWidth(bLit ? 4.0f : 2.0f);
        if (bLit)
            glColor4f(1.0f, 1.0f, 0.0f, fAlpha);
        else
            glColor4f(pColor[0], pColor[1], pColor[2], fAlpha);
        const SVector3 vecAxis(nAxis == 0 ? 1.0f : 0.0f, nAxis == 1 ? 1.0f : 0.0f, nAxis == 2 ? 1.0f : 0.0f);
        if (HasRotateHandles())
        {
            glBegin(GL_LINE_LOOP);
            for (int i = 0; i < 30; ++i)
            {
                const float fTheta = 6.2831853f * float(i) / 30.0f;
                const float fC = fSize * std::cos(fTheta);
                const float fS = fSize * std::sin(fTheta);
                vertex(nAxis == 0 ? SVector3(0.0f, fC, fS) : nAxis == 1 ? SVector3(fC, 0.0f, fS) : SVector3(fC, fS, 0.0f));
            }
            glEnd();
            continue;
        }
        const float fHead = 0.35f * fSize;
        glBegin(GL_LINES);
        vertex(vecAxis * (0.175f * fSize));
        vertex(vecAxis * (fSize - fHead));
        glEnd();
        // A cone for translation, a box for scale, both as outlines around the axis.
        const SVector3 vecSide = SVector3(vecAxis.y + vecAxis.z, vecAxis.x, 0.0f) * (0.1f * fSize);
        const SVector3 vecOther = vecAxis.Cross(vecSide);
        glBegin(GL_TRIANGLE_FAN);
        vertex(vecAxis * fSize);
        for (int i = 0; i <= 11; ++i)
        {
            const float fTheta = 6.2831853f * float(i) / 11.0f;
            vertex(vecAxis * (fSize - fHead) + vecSide * std::cos(fTheta) + vecOther * std::sin(fTheta));
        }
        glEnd();
    }
}

void CTransformManipulator::CollectReadouts(const SCameraView& view, std::vector<SOverlayLabel>& aLabels) const
{
    if (!m_bShowText || m_aTargets.empty() || view.m_anViewport[2] <= 0 || view.m_anViewport[3] <= 0)
        return;
    float fX = 0.0f;
    float fY = 0.0f;
    float fDepth = 0.0f;
    if (!view.Project(m_vecCentre, fX, fY, fDepth))
        return;
    auto add = [&aLabels, fX, fY](float fAbove, const std::string& strText) {
        SOverlayLabel label;
        label.m_fX = fX;
        label.m_fY = fY + fAbove;
        label.m_nStyle = 4; // centred on the point
        label.m_afColor = {0.0f, 0.0f, 0.0f, 1.0f};
        label.m_fSize = 16.0f;
        label.m_strText = QString::fromStdString(strText);
        aLabels.push_back(label);
    };
    if (m_nActiveHandle != 0)
    {
        const std::string strAbsolute = m_aTargets.size() > 1 ? std::string("a[multiple selections]") : m_strAbsolute;
        if (!m_strRelative.empty())
            add(25.0f, m_strRelative);
        if (!strAbsolute.empty())
            add(-25.0f, strAbsolute);
        return;
    }
    if (m_nHoveredHandle <= 0 || m_nHoveredHandle > 17)
        return;
    static constexpr const char* kapHandleNames[18] = {
        "none",          "translate [x]",  "translate [y]", "translate [z]",  "translate [xy]", "translate [yz]",
        "translate [xz]", "rotate [x]",     "rotate [y]",    "rotate [z]",     "rotate [tumble]", "scale [x]",
        "scale [y]",     "scale [z]",      "scale [xy]",    "scale [yz]",     "scale [xz]",     "scale [xyz]"};
    static constexpr const char* kapSystems[3] = {"global", "parent", "local"};
    const char* pSystem = kapSystems[m_nCoordinates >= 0 && m_nCoordinates < 3 ? m_nCoordinates : 0];
    // Scale always edits the object's own values, whatever the chosen space.
    const bool bLocalScale = HasScaleHandles() && m_nCoordinates != 2;
    add(50.0f, std::string(pSystem) + (bLocalScale ? " (using local for scale): " : ": ") +
                   kapHandleNames[m_nHoveredHandle]);
}
