/*
 * Draws the projector's icon and, when it is selected, the outline of its current shape and a
 * thinned set of rays. BuildOutline collects strips from the method for the shape, and
 * DrawRayPreview recreates rays from the seed that the last cast stored. Strips come in two
 * frames: local ones rely on the matrix that is current when Draw is entered, world ones are drawn
 * with the camera matrix alone. The outline methods append to the vector and leave the OpenGL
 * calls to Draw.
 */
#include "scene/helpers/CProjector.h"

#include "framework/FrameAlignment.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "framework/ZelTexture.h"
#include "scene/SSceneModel.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kfProjectorPi = 3.14159265f;

SVector3 ProjectorUnitOr(const SVector3& v, const SVector3& vecFallback)
{
    // The fallback serves a length that is near zero, infinite or not a number, and is returned as
    // given.
    const float fLength = v.Length();
    return fLength > 1e-12f && std::isfinite(fLength) ? v * (1.0f / fLength) : vecFallback;
}

// Any unit vector across the axis, for the views that look straight along it.
SVector3 ProjectorAcross(const SVector3& vecAxis)
{
    // The reference must not be parallel to the axis, or the cross product vanishes: an axis of
    // (0, 0, 1) takes X and gives (0, 1, 0).
    const SVector3 vecRef = std::fabs(vecAxis.z) < 0.9f ? SVector3(0.0f, 0.0f, 1.0f) : SVector3(1.0f, 0.0f, 0.0f);
    return ProjectorUnitOr(vecAxis.Cross(vecRef), SVector3(1.0f, 0.0f, 0.0f));
}

// A frame whose Z row is turned onto the axis.
SMatrix3x3 ProjectorFrameOnto(const SVector3& vecAxis)
{
    SMatrix3x3 mat;
    AlignFrameToDirection(vecAxis, SVector3(0.0f, 0.0f, 1.0f), mat);
    return mat;
}

// n points on a circle of the frame's XY plane, turning by fStep degrees about the frame's Z.
std::vector<SVector3> ProjectorRing(const SVector3& vecCentre, SMatrix3x3 matFrame, float fRadius, int n, float fStep)
{
    // The frame came in by value, so turning it here leaves the caller's copy as it was. The
    // callers' 32 steps of 11.25 degrees make 360 without repeating the first point, so such a
    // ring needs m_bLoop to close.
    std::vector<SVector3> aPoints;
    for (int i = 0; i < n; ++i)
    {
        aPoints.push_back(vecCentre + matFrame.GetRow(0) * fRadius);
        matFrame.RotateZ(fStep);
    }
    return aPoints;
}

// The end centres of a cylinder or capsule in world space and its unit axis.
struct SProjectorEnds
{
    SVector3 m_vecBottom;
    SVector3 m_vecTop;
    SVector3 m_vecAxis;
};

SProjectorEnds ProjectorEnds(const SMatrix4x4& mat, float fHalf)
{
    SProjectorEnds ends;
    ends.m_vecBottom = mat.TransformPoint(SVector3(0.0f, 0.0f, -fHalf));
    ends.m_vecTop = mat.TransformPoint(SVector3(0.0f, 0.0f, fHalf));
    // A shape of no length keeps its own axis.
    ends.m_vecAxis = ProjectorUnitOr(ends.m_vecTop - ends.m_vecBottom,
                                     ProjectorUnitOr(mat.GetAxis(2), SVector3(0.0f, 0.0f, 1.0f)));
    return ends;
}

SSceneModel& ProjectorIcon()
{
    static auto* s_pIcon = new SSceneModel;
    return *s_pIcon;
}


} // namespace

void CProjector::DrawDiskOutline(std::vector<SOutlineStrip>& aStrips, float fRadius, float fZ)
{
    // Larger circles get more points, from 16 up to radius 1 to 64 from radius 11 on; radius 6
    // gives 0.5 * 48 + 16 = 40. With at least 16 points, n - 1 below cannot be zero.
    const int n = int(std::clamp((fRadius - 1.0f) / 10.0f, 0.0f, 1.0f) * 48.0f + 16.0f);
    SOutlineStrip strip;
    for (int i = 0; i < n; ++i)
    {
        // Dividing by n - 1 puts the last point back on the first, so the strip closes without
        // m_bLoop.
        const float t = float(i) / float(n - 1) * 2.0f * kfProjectorPi;
        strip.m_aPoints.emplace_back(fRadius * std::cos(t), fRadius * std::sin(t), fZ);
    }
    aStrips.push_back(std::move(strip));
}

void CProjector::DrawRectangleOutline(std::vector<SOutlineStrip>& aStrips)
{
    const float w = GetProjectorProperty(PP_WIDTH)->GetFloat() * 0.5f;
    const float h = GetProjectorProperty(PP_HEIGHT)->GetFloat() * 0.5f;
    aStrips.push_back({{{w, h, 0.0f}, {-w, h, 0.0f}, {-w, -h, 0.0f}, {w, -h, 0.0f}}, false, true});
}

void CProjector::DrawSphereOutline(std::vector<SOutlineStrip>& aStrips, const SVector3& vecView)
{
    SMatrix4x4 mat;
    GetMatrix(mat);
    const float fDistance = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    // A circle turned to face the viewer stands for the sphere. It takes just the translation from
    // the matrix, and its points are already in world space.
    const SMatrix3x3 matFrame = ProjectorFrameOnto(ProjectorUnitOr(vecView, SVector3(0.0f, 1.0f, 0.0f)));
    aStrips.push_back({ProjectorRing(mat.GetTranslation(), matFrame, fDistance, 32, 11.25f), true, true});
}

void CProjector::DrawSpotOutline(std::vector<SOutlineStrip>& aStrips, const SVector3& vecView)
{
    const float fDistance = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    // The property is a share of 90 degrees. With the defaults, 0.25 and a distance of 20, the
    // half-angle is 22.5 degrees, the rim radius a about 7.65 and the depth b about 18.48.
    const float fAngle = GetProjectorProperty(PP_ANGLE)->GetFloat() * kfProjectorPi * 0.5f;
    const float a = std::max(fDistance * std::sin(fAngle), 0.0f);
    // At an angle of 1 the rounded cosine can come out just below zero; the floor keeps the rim
    // from passing behind the apex.
    const float b = std::max(fDistance * std::cos(fAngle), 0.0f);
    DrawDiskOutline(aStrips, a, -b);
    SMatrix4x4 mat;
    GetMatrix(mat);
    const SVector3 vecApex = mat.GetTranslation();
    const SVector3 vecBase = mat.TransformPoint(SVector3(0.0f, 0.0f, -b));
    // When b is 0 the base centre meets the apex and gives no direction, so the axis is then taken
    // from the matrix.
    const SVector3 vecAxis = ProjectorUnitOr(vecBase - vecApex, mat.GetAxis(2) * -1.0f);
    SVector3 vecSide = vecAxis.Cross(vecView);
    vecSide = ProjectorUnitOr(vecSide, ProjectorAcross(vecAxis));
    aStrips.push_back({{vecApex, vecBase + vecSide * a}, true, false});
    aStrips.push_back({{vecApex, vecBase - vecSide * a}, true, false});
}

void CProjector::DrawCylinderOutline(std::vector<SOutlineStrip>& aStrips, const SVector3& vecView)
{
    SMatrix4x4 mat;
    GetMatrix(mat);
    const float fHalf = GetProjectorProperty(PP_LENGTH)->GetFloat() * 0.5f;
    // The Distance property is the cylinder's radius as well as the length of its rays; PP_RADIUS
    // belongs to the disk.
    const float fDistance = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    const SProjectorEnds ends = ProjectorEnds(mat, fHalf);
    const SVector3& B = ends.m_vecBottom;
    const SVector3& T = ends.m_vecTop;
    const SVector3& vecAxis = ends.m_vecAxis;
    // A view along the axis takes any side across it.
    const SVector3 S = ProjectorUnitOr(vecView.Cross(vecAxis), ProjectorAcross(vecAxis));
    aStrips.push_back({{T + S * fDistance, B + S * fDistance}, true, false});
    aStrips.push_back({{T - S * fDistance, B - S * fDistance}, true, false});
    const SMatrix3x3 matFrame = ProjectorFrameOnto(vecAxis);
    aStrips.push_back({ProjectorRing(T, matFrame, fDistance, 32, 11.25f), true, true});
    aStrips.push_back({ProjectorRing(B, matFrame, fDistance, 32, 11.25f), true, true});
}

void CProjector::DrawCapsuleOutline(std::vector<SOutlineStrip>& aStrips, const SVector3& vecView)
{
    DrawCylinderOutline(aStrips, vecView);
    SMatrix4x4 mat;
    GetMatrix(mat);
    const float fHalf = GetProjectorProperty(PP_LENGTH)->GetFloat() * 0.5f;
    const float fDistance = GetProjectorProperty(PP_DISTANCE)->GetFloat();
    const SProjectorEnds ends = ProjectorEnds(mat, fHalf);
    const SVector3& B = ends.m_vecBottom;
    const SVector3& T = ends.m_vecTop;
    const SVector3& vecAxis = ends.m_vecAxis;
    // The half rings face the viewer: the frame's X points across the axis in the view's plane.
    const SVector3 vecSide = ProjectorUnitOr(vecAxis.Cross(vecView), ProjectorAcross(vecAxis));
    SMatrix3x3 matFrame;
    matFrame.SetRow(2, vecAxis);
    matFrame.SetRow(0, vecSide);
    matFrame.SetRow(1, vecAxis.Cross(vecSide));
    // The frame is not reset between the ends. Fifteen turns of 12 degrees sweep 180, so the first
    // arc leaves X reversed and the second goes on from there over the other half. A sixteenth
    // turn would tilt the second arc by 12 degrees, and swapping B and T would flip both arcs.
    for (const SVector3& vecCentre : {B, T})
    {
        SOutlineStrip strip;
        strip.m_bWorld = true;
        for (int i = 0; i < 16; ++i)
        {
            strip.m_aPoints.push_back(vecCentre + matFrame.GetRow(0) * fDistance);
            if (i < 15)
                matFrame.RotateY(12.0f);
        }
        aStrips.push_back(std::move(strip));
    }
}

void CProjector::BuildOutline(std::vector<SOutlineStrip>& aStrips, const SVector3& vecView)
{
    // Reads a property so that a pending update has refreshed the cached shape.
    GetProjectorProperty(PP_SHAPE)->GetInt();
    switch (m_nShape)
    {
    case kDisk: DrawDiskOutline(aStrips, GetProjectorProperty(PP_RADIUS)->GetFloat()); break;
    case kRectangle: DrawRectangleOutline(aStrips); break;
    case kSphere: DrawSphereOutline(aStrips, vecView); break;
    case kCylinder: DrawCylinderOutline(aStrips, vecView); break;
    case kCapsule: DrawCapsuleOutline(aStrips, vecView); break;
    case kSpot: DrawSpotOutline(aStrips, vecView); break;
    default: break;
    }
}

void CProjector::DrawRayPreview(std::vector<std::pair<SVector3, SVector3>>& aLines)
{
    // Zero is the value before any cast, when there is nothing to preview.
    if (m_nLastSeed == 0)
        return;
    std::vector<SProjectorRay> aRays;
    // Local rays, because Draw emits them under the projector's own matrix. They follow the
    // settings as they are now, with the seed of the last cast.
    GenerateRays(m_nLastSeed, false, aRays);
    // Integer division: 250 rays give a step of 2 and 125 lines, while 199 rays still give a step
    // of 1 and 199 lines, the most there can be.
    const std::size_t nStep = aRays.size() > 100 ? aRays.size() / 100 : 1;
    for (std::size_t i = 0; i < aRays.size(); i += nStep)
        aLines.emplace_back(aRays[i].m_vecOrigin, aRays[i].m_vecOrigin + aRays[i].m_vecDirection);
}

bool CProjector::Supports3DRendering() const
{
    return true;
}

void CProjector::Draw(int /*nLevel*/, bool /*bSkip*/, const SCameraView& view, bool bOverlayPass)
{
    if (view.m_bOffscreen || AreSceneHelpersSuppressed(view))
        return;
    const float d = GetProjectorProperty(PP_ICON_SCALE)->GetFloat() * view.m_fIconSize;
    SetBoundingBox(SBox(SVector3(-d, -d, -d), SVector3(d, d, d)));
    ProjectorIcon().Load(SceneDataPath(QStringLiteral("Scene Objects/Projector.obj")), SSceneModel::ObjUnitDiagonal);
    glLineWidth(SceneLineWidth(1.0f));
    glUseProgram(0);
    // The overlay pass ends ahead of glPushAttrib, so the attribute stack stays balanced; an early
    // return after the push would have to pop it first.
    if (bOverlayPass)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT |
                 GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LIGHTING);
    for (int i = 1; i < 8; ++i)
        glDisable(GLenum(GL_LIGHT0 + i));
    glEnable(GL_LIGHT0);
    SetSceneIconMaterial(IsSelected());
    glEnable(GL_TEXTURE_2D);
    ZelTexture* pTexture = SceneTexture(QStringLiteral("Scene Objects/Projector_AO.png"));
    if (pTexture == nullptr || !pTexture->Bind())
        glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    glScalef(d, d, d);
    ProjectorIcon().Draw(0.3f);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    if (IsSelected())
    {
        glDisable(GL_LIGHTING);
        glEnable(GL_LINE_SMOOTH);
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
        std::vector<SOutlineStrip> aStrips;
        BuildOutline(aStrips, view.m_vDirection);
        for (const SOutlineStrip& strip : aStrips)
        {
            if (strip.m_bWorld)
            {
                // World points must not go through the projector's matrix again, so the view
                // matrix alone is loaded for this strip and the former matrix put back after it.
                glPushMatrix();
                glLoadMatrixf(view.m_matView.m_afData);
            }
            glBegin(strip.m_bLoop ? GL_LINE_LOOP : GL_LINE_STRIP);
            for (const SVector3& p : strip.m_aPoints)
                glVertex3f(p.x, p.y, p.z);
            glEnd();
            if (strip.m_bWorld)
                glPopMatrix();
        }
        std::vector<std::pair<SVector3, SVector3>> aLines;
        DrawRayPreview(aLines);
        glBegin(GL_LINES);
        for (const auto& [a, b] : aLines)
        {
            // The two ends differ in alpha, so each ray fades from its origin to its end and shows
            // which way it runs.
            glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
            glVertex3f(a.x, a.y, a.z);
            glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
            glVertex3f(b.x, b.y, b.z);
        }
        glEnd();
    }
    glPopAttrib();
}
