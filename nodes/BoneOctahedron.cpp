/*
 * Builds a four-sided double pyramid from a bone's end points and radius and issues it as
 * immediate-mode triangles, first filled, then as outlines. The overlay calls that drawing twice
 * per bone, changing the depth test between the calls.
 */
#include "nodes/BoneOctahedron.h"

#include "nodes/SBoneRecord.h"
#include "scene/SceneDrawing.h"

#include <GL/glew.h>

#include <array>

namespace
{
// Passing a zero vector through avoids a division by zero when a bone has no length or lies along
// vecFirstAxis.
SVector3 BoneUnitOrZero(const SVector3& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f ? v * (1.0f / fLength) : v;
}
} // namespace

void DrawBoneOctahedron(const SBoneRecord& bone, const SVector3& vecFirstAxis, float fAlpha)
{
    const SVector3 vecAxis = bone.m_vecEnd - bone.m_vecStart;
    const float fLength = vecAxis.Length();
    const SVector3 d = fLength > 0.0f ? vecAxis * (1.0f / fLength) : vecAxis;
    const SVector3 s1 = BoneUnitOrZero(d.Cross(vecFirstAxis));
    const SVector3 s2 = BoneUnitOrZero(s1.Cross(d));
    const float afSigns[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    std::array<SVector3, 5> aRing;
    // Each corner lies 0.707 * sqrt(2), about one radius, from the axis: with length 10 and radius
    // 2 the ring sits 2 along the bone and its corners are about 2 away from it.
    for (int k = 0; k < 4; ++k)
        aRing[std::size_t(k)] = bone.m_vecStart + d * (0.2f * fLength) +
                                (s1 * afSigns[k][0] + s2 * afSigns[k][1]) * (0.707f * bone.m_fRadius);
    aRing[4] = aRing[0];
    auto Triangles = [&]() {
        glBegin(GL_TRIANGLES);
        for (std::size_t k = 0; k < 4; ++k)
        {
            // The ring is walked in opposite directions for the two tips, so both pyramids wind
            // outwards and back-face culling suits both.
            const std::array<std::array<SVector3, 3>, 2> aTriangles = {
                std::array<SVector3, 3>{bone.m_vecStart, aRing[k], aRing[k + 1]},
                std::array<SVector3, 3>{bone.m_vecEnd, aRing[k + 1], aRing[k]}};
            for (const auto& t : aTriangles)
            {
                const SVector3 n = (t[1] - t[0]).Cross(t[2] - t[0]);
                glNormal3f(n.x, n.y, n.z);
                for (const SVector3& v : t)
                    glVertex3f(v.x, v.y, v.z);
            }
        }
        glEnd();
    };
    glColor4f(0.5f, 0.55f, 0.6f, fAlpha);
    Triangles();
    glColor4f(0.0f, 0.0f, 0.0f, fAlpha);
    BeginPolygonOutlines();
    Triangles();
    EndPolygonOutlines();
}


void DrawBoneOverlay(const std::vector<SBoneRecord>& aBones, const SVector3& vecFirstAxis)
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT);
    for (const SBoneRecord& bone : aBones)
    {
        // Without the depth test this pass also writes no depth, so it cannot hide the solid pass
        // that follows.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glDisable(GL_ALPHA_TEST);
        DrawBoneOctahedron(bone, vecFirstAxis, 0.8f);
        glEnable(GL_DEPTH_TEST);
        DrawBoneOctahedron(bone, vecFirstAxis, 1.0f);
    }
    glPopAttrib();
}
