/*
 * Draws a move, turn and scale gizmo with fixed-function OpenGL and produces the text labels that
 * go with it. DrawInView saves the GL state, loads the view's matrices and then takes one of two
 * paths: rings around a disc for rotation, or arrows or boxes for translation and scale. Both
 * paths end in DrawHandles, which relies on the matrices, blending and culling set up before it.
 * CollectReadouts issues no GL calls and just appends labels to the caller's list. Drawing and
 * labels share the handle numbers 0 to 17, so the tables indexed by them must keep one order.
 */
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
    // One bit per axis: 1 for x, 2 for y, 4 for z. Handle 4 has mask 3 and lights x and y; handle
    // 10, the tumble, has mask 0 and lights no axis; handle 17 has mask 7 and lights all three.
    static constexpr int kanMasks[18] = {0, 1, 2, 4, 3, 6, 5, 1, 2, 4, 0, 1, 2, 4, 3, 6, 5, 7};
    return nLit > 0 && nLit < 18 && (kanMasks[nLit] & (1 << nAxis)) != 0;
}
SVector3 GizmoAxis3(int nAxis)
{
    return SVector3(nAxis == 0 ? 1.0f : 0.0f, nAxis == 1 ? 1.0f : 0.0f, nAxis == 2 ? 1.0f : 0.0f);
}
} // namespace

void CTransformManipulator::DrawInView(const SCameraView& view, bool bActive)
{
    if (m_aTargets.empty())
        return;
    ComputeSize(view);
    // The transform bit covers the matrix mode and the clip plane equations but not the matrices,
    // which is why both matrix stacks are pushed separately below.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    // A clip plane left on by earlier drawing would cut the handles.
    for (int i = 0; i < 6; ++i)
        glDisable(GLenum(GL_CLIP_PLANE0 + i));
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    // Colour blends by source alpha as usual, while the alpha channel adds up what is drawn to
    // what is there.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(view.m_matView.m_afData);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(view.m_matProjection.m_afData);
    glMatrixMode(GL_MODELVIEW);
    if (HasRotateHandles())
    {
        // Depth plays no part for the rings: a clip plane in DrawRotateHandles removes their far
        // halves instead.
        glDisable(GL_DEPTH_TEST);
        DrawRotateHandles(view);
    }
    else
    {
        // Hidden parts show faintly, the rest in full.
        glDisable(GL_DEPTH_TEST);
        // The faint pass has to come first; drawn second, it would blend over the parts already
        // shown in full.
        DrawHandles(0.3f);
        glEnable(GL_DEPTH_TEST);
        DrawHandles(1.0f);
    }
    // Each pop acts on the stack of the current matrix mode, so the mode is chosen before each
    // one; glPopAttrib then brings back the caller's mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// Draws the centre point and the tumble disc itself, then leaves the rings to DrawHandles under a
// clip plane. DrawInView must already have loaded the view's matrices.
void CTransformManipulator::DrawRotateHandles(const SCameraView& view) const
{
    // A handle in use wins over one merely under the pointer, so the highlight does not jump
    // during a drag.
    const int nLit = m_nActiveHandle != 0 ? m_nActiveHandle : m_nHoveredHandle;
    const bool bTumbleLit = nLit == 10;
    const float fSize = m_fSize;
    const SVector3& c = m_vecCentre;
    glPointSize(3.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_POINTS);
    glVertex3f(c.x, c.y, c.z);
    glEnd();
    // The tumble area: a disc facing the viewer, with its outline.
    auto discPoint = [&view, &c, fSize](int i) {
        const float fTheta = 6.2831853f * float(i) / 30.0f;
        return c + (view.m_vRight * std::cos(fTheta) + view.m_vUp * std::sin(fTheta)) * fSize;
    };
    // The disc's winding is then of no concern. Culling stays off for the rings too, which as
    // lines are not culled anyway.
    glDisable(GL_CULL_FACE);
    const float fDisc = bTumbleLit ? 0.75f : 0.25f;
    glColor4f(fDisc, fDisc, fDisc, 0.15f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(c.x, c.y, c.z);
    // Thirty steps of 12 degrees. The fan needs i = 30 to return to its first rim point and close;
    // the line loop below stops at 29, since GL joins its ends.
    for (int i = 0; i <= 30; ++i)
    {
        const SVector3 vecPoint = discPoint(i);
        glVertex3f(vecPoint.x, vecPoint.y, vecPoint.z);
    }
    glEnd();
    glLineWidth(bTumbleLit ? 4.0f : 2.0f);
    if (bTumbleLit)
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    else
        glColor4f(0.75f, 0.75f, 0.75f, 1.0f);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 30; ++i)
    {
        const SVector3 vecPoint = discPoint(i);
        glVertex3f(vecPoint.x, vecPoint.y, vecPoint.z);
    }
    glEnd();
    // Only the halves of the rings in front of the centre show.
    const SVector3 vecFacing = -view.m_vDirection;
    // GL keeps points whose dot product with the plane is zero or more. With the centre at (0, 0,
    // 5) and a view direction of (0, 0, -1) the plane is (0, 0, 1, -5): a point at z = 6 gives 1
    // and stays, one at z = 4 gives -1 and goes. The equation is taken through the current
    // modelview matrix, so these are world coordinates.
    const double adPlane[4] = {double(vecFacing.x), double(vecFacing.y), double(vecFacing.z), double(-vecFacing.Dot(c))};
    glClipPlane(GL_CLIP_PLANE0, adPlane);
    glEnable(GL_CLIP_PLANE0);
    DrawHandles(1.0f);
    glDisable(GL_CLIP_PLANE0);
}

// Shapes are built in the gizmo's own axes, with lengths as fractions of m_fSize, and reach GL
// through the vertex helper. fAlpha scales the opacity of all that is drawn here.
void CTransformManipulator::DrawHandles(float fAlpha) const
{
    const int nLit = m_nActiveHandle != 0 ? m_nActiveHandle : m_nHoveredHandle;
    const float fSize = m_fSize;
    const float fHead = 0.35f * fSize;
    const float fCorner = 0.25f * fSize;
    const SVector3 vecShift = m_vecDelta;
    auto vertex = [this, &vecShift](const SVector3& vecLocal) {
        // The shift is added after FramePoint, so it is a world offset and is not turned with the
        // frame.
        const SVector3 vecWorld = FramePoint(vecLocal) + vecShift;
        glVertex3f(vecWorld.x, vecWorld.y, vecWorld.z);
    };
    auto axisColour = [fAlpha](int nAxis, float fShade, float fAlphaScale) {
        const float* pColor = kafGizmoColors[nAxis];
        glColor4f(pColor[0] * fShade, pColor[1] * fShade, pColor[2] * fShade, fAlpha * fAlphaScale);
    };
    for (int nAxis = 0; nAxis < 3; ++nAxis)
    {
        const bool bLit = GizmoAxisLit(nLit, nAxis);
        glLineWidth(bLit ? 4.0f : 2.0f);
        auto colour = [&](float fShade, float fAlphaScale) {
            // A lit handle turns yellow whatever its axis; the shade still applies, so the darker
            // faces come out as (0.6, 0.6, 0).
            if (bLit)
                glColor4f(fShade, fShade, 0.0f, fAlpha * fAlphaScale);
            else
                axisColour(nAxis, fShade, fAlphaScale);
        };
        colour(1.0f, 1.0f);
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
        glBegin(GL_LINES);
        // The shaft leaves a gap at the centre and stops where the head begins: for a size of 10
        // it runs from 1.75 to 6.5.
        vertex(vecAxis * (0.175f * fSize));
        vertex(vecAxis * (fSize - fHead));
        glEnd();
        // Gives a unit vector square to the axis without a special case: x yields (0, 1, 0), y and
        // z yield (1, 0, 0). The cross product then supplies the third direction.
        const SVector3 vecSide = SVector3(vecAxis.y + vecAxis.z, vecAxis.x, 0.0f);
        const SVector3 vecOther = vecAxis.Cross(vecSide);
        if (HasScaleHandles())
        {
            // A box at the end of the axis; its face towards the centre darker.
            const float h = 0.2f * fHead;
            const SVector3 vecNear = vecAxis * (fSize - fHead);
            const SVector3 vecFar = vecAxis * fSize;
            const SVector3 aCorners[4] = {(vecSide + vecOther) * h, (vecOther - vecSide) * h, (-vecSide - vecOther) * h,
                                          (vecSide - vecOther) * h};
            // The near and far faces list their corners in the same order, so one of them faces
            // inwards and would vanish with culling on.
            glDisable(GL_CULL_FACE);
            colour(0.6f, 0.6f);
            glBegin(GL_QUADS);
            for (const SVector3& vecCorner : aCorners)
                vertex(vecNear + vecCorner);
            colour(1.0f, 1.0f);
            for (const SVector3& vecCorner : aCorners)
                vertex(vecFar + vecCorner);
            for (int i = 0; i < 4; ++i)
            {
                // One side face per pass, joining corner i to the next; the remainder takes corner
                // 3 back to corner 0.
                vertex(vecNear + aCorners[i]);
                vertex(vecNear + aCorners[(i + 1) % 4]);
                vertex(vecFar + aCorners[(i + 1) % 4]);
                vertex(vecFar + aCorners[i]);
            }
            glEnd();
            glEnable(GL_CULL_FACE);
        }
        else
        {
            // A cone for translation, its base darker.
            const SVector3 vecRadiusA = vecSide * (0.1f * fSize);
            const SVector3 vecRadiusB = vecOther * (0.1f * fSize);
            glDisable(GL_CULL_FACE);
            glBegin(GL_TRIANGLE_FAN);
            vertex(vecAxis * fSize);
            for (int i = 0; i <= 11; ++i)
            {
                // Eleven segments, with i = 11 repeating the first rim point to close the cone.
                const float fTheta = 6.2831853f * float(i) / 11.0f;
                vertex(vecAxis * (fSize - fHead) + vecRadiusA * std::cos(fTheta) + vecRadiusB * std::sin(fTheta));
            }
            glEnd();
            colour(0.6f, 0.6f);
            glBegin(GL_TRIANGLE_FAN);
            vertex(vecAxis * (fSize - fHead));
            for (int i = 0; i <= 11; ++i)
            {
                const float fTheta = 6.2831853f * float(i) / 11.0f;
                vertex(vecAxis * (fSize - fHead) + vecRadiusA * std::cos(fTheta) + vecRadiusB * std::sin(fTheta));
            }
            glEnd();
            glEnable(GL_CULL_FACE);
        }
    }
    if (HasRotateHandles())
        return;
    // Plane corners in their axes' colours, and the uniform corner when all three scale handles exist.
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    const int kaanPairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (const auto& anPair : kaanPairs)
    {
        const SVector3 vecA = GizmoAxis3(anPair[0]) * fSize;
        const SVector3 vecB = GizmoAxis3(anPair[1]) * fSize;
        axisColour(anPair[0], 1.0f, 1.0f);
        // Two strokes run back from the corner, one along each axis. With a size of 4 the xy pair
        // starts at (4, 4, 0) and ends at (3, 4, 0) and (4, 3, 0). They use axisColour directly,
        // so they keep their colours when lit.
        vertex(vecA + vecB);
        vertex(vecA + vecB - GizmoAxis3(anPair[0]) * fCorner);
        axisColour(anPair[1], 1.0f, 1.0f);
        vertex(vecA + vecB);
        vertex(vecA + vecB - GizmoAxis3(anPair[1]) * fCorner);
    }
    if ((m_nHandles & knScaleHandles) == knScaleHandles)
    {
        const SVector3 vecCorner(fSize, fSize, fSize);
        for (int nAxis = 0; nAxis < 3; ++nAxis)
        {
            axisColour(nAxis, 1.0f, 1.0f);
            vertex(vecCorner);
            vertex(vecCorner - GizmoAxis3(nAxis) * fCorner);
        }
    }
    glEnd();
}

// Places its labels around the projected centre and adds nothing when that point cannot be
// projected. A handle in use shows its values; otherwise a hovered one shows its name.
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
        // One absolute value cannot stand for several targets, so a fixed note replaces it.
        const std::string strAbsolute = m_aTargets.size() > 1 ? std::string("a[multiple selections]") : m_strAbsolute;
        if (!m_strRelative.empty())
            add(25.0f, m_strRelative);
        if (!strAbsolute.empty())
            add(-25.0f, strAbsolute);
        return;
    }
    // Keeps the index into the name table between 1 and 17; handle 0 means none.
    if (m_nHoveredHandle <= 0 || m_nHoveredHandle > 17)
        return;
    static constexpr const char* kapHandleNames[18] = {
        "none",          "translate [x]",  "translate [y]", "translate [z]",  "translate [xy]", "translate [yz]",
        "translate [xz]", "rotate [x]",     "rotate [y]",    "rotate [z]",     "rotate [tumble]", "scale [x]",
        "scale [y]",     "scale [z]",      "scale [xy]",    "scale [yz]",     "scale [xz]",     "scale [xyz]"};
    static constexpr const char* kapSystems[3] = {"global", "parent", "local"};
    // A coordinate system outside 0 to 2 reads as global.
    const char* pSystem = kapSystems[m_nCoordinates >= 0 && m_nCoordinates < 3 ? m_nCoordinates : 0];
    // Scale always edits the object's own values, whatever the chosen space.
    const bool bLocalScale = HasScaleHandles() && m_nCoordinates != 2;
    // Handle 11 in system 0 with scale handles present gives "global (using local for scale):
    // scale [x]"; in system 2 it gives "local: scale [x]".
    add(50.0f, std::string(pSystem) + (bLocalScale ? " (using local for scale): " : ": ") +
                   kapHandleNames[m_nHoveredHandle]);
}
