/*
 * Shapes a stitch mesh in place for one level: gives each vertex its blend weight and, when
 * sealing is on, draws it onto the child's skin. Above the start plane, the angle around the
 * stitch picks the local height from the height curve, and the vertex's share of that height
 * drives the fade, seal and gap curves. The position is copied to m_afLodData last, because
 * sealing may move the vertex.
 */
#include "nodes/stitch/CStitchNode.h"

#include "framework/CNoiseGenerator.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"
#include "mesh/StitchCutLoop.h"
#include "mesh/StitchMesh.h"

#include <algorithm>

namespace
{
float ShapingPlaneDistance(const SPlane& plane, const SVector3& p)
{
    return plane.m_vecNormal.Dot(p) + plane.m_fDistance;
}

// The child's surface nearest to p on any side: position and the corners' mean normal.
bool ShapingClosestPoint(SSkinMesh& mesh, const SVector3& p, SVector3& vecPoint, SVector3& vecNormal)
{
    float fDistance = 0.0f;
    // On success uiFirst is the place in m_pIndices of the triangle's first corner. The explicit
    // 0xFFFFFFFF test is needed because adding 2 would wrap round to 1 and could pass the range
    // check.
    const std::uint32_t uiFirst = mesh.FindNearestTriangle(p, vecPoint, fDistance, true);
    if (uiFirst == 0xFFFFFFFFu || uiFirst + 2 >= mesh.m_uiNumIndices)
        return false;
    vecNormal = (mesh.m_pVertices[mesh.m_pIndices[uiFirst]].m_vecNormal +
                 mesh.m_pVertices[mesh.m_pIndices[uiFirst + 1]].m_vecNormal +
                 mesh.m_pVertices[mesh.m_pIndices[uiFirst + 2]].m_vecNormal)
                    .Normalized();
    return true;
}
} // namespace

void CStitchNode::ShapeWrapVertices(SSkinMesh& mesh, int nLevel)
{
    const float fHeight = ParamFloat(R_HEIGHT) * m_fScale;
    // A height that is zero, negative or NaN leaves the mesh untouched, weights included.
    if (!(fHeight > 0.0f))
        return;
    const bool bOpacity = ParamBool(R_WRAP_OPACITY_ENABLE);
    const float fSeal = ParamFloat(R_WRAP_SEAL);
    const float fGap = ParamFloat(R_WRAP_MINIMUM_GAP) * m_fScale * 0.1f;
    const float fAmount = ParamFloat(R_WRAP_NOISE_AMOUNT);
    CNoiseGenerator noise;
    noise.m_nSeed = ParamInt(R_WRAP_NOISE_SEED);
    noise.m_fFrequency = ParamFloat(R_WRAP_NOISE_SCALE) * 1.75f;
    noise.m_eNoiseType = CNoiseGenerator::eValueCubic;
    noise.m_eFractalType = CNoiseGenerator::eFractalNone;
    noise.m_eCellularDistanceFunction = CNoiseGenerator::eDistanceEuclideanSq;
    noise.m_eCellularReturnType = CNoiseGenerator::eReturnDistance;
    noise.m_fFractalBounding = 0.5714286f;
    noise.m_fAmplitude = 0.9f;

    const SVector3 X = m_matOrientation.GetRow(0);
    const SVector3 Z = m_matOrientation.GetRow(2);
    const SPlane& start = m_aPlanes[0];
    const SVector3& n = start.m_vecNormal;
    const SVector3 C = m_vecPosition - n * ShapingPlaneDistance(start, m_vecPosition) + Z * (0.1f * m_fScale);
    const SVector3 vecAxisStart = m_vSpine.empty() ? m_vecParentPoint : m_vSpine.front().m_vecPosition;
    const SVector3 vecAxisEnd = m_vSpine.empty() ? m_vecChildPoint : m_vSpine.back().m_vecPosition;
    const SVector3 vecAxis = vecAxisEnd - vecAxisStart;
    const float fAxisSquared = vecAxis.LengthSquared();

    // The child's skin of the level, which the wrap seals onto.
    SSkinMesh* pChildSkin = nullptr;
    // With a seal amount of zero the skin isn't fetched, which turns off the minimum gap too.
    if (CNode* pChild = GetChildLimb(); pChild != nullptr && fSeal > 0.0f)
    {
        const SSkinMesh* pSource = nullptr;
        if (!pChild->GetStitchMeshes(nLevel, pSource, pChildSkin))
            pChildSkin = nullptr;
    }
    const SVertexAttributes defaults;
    for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
    {
        SMeshVertex& v = mesh.m_pVertices[i];
        v.m_sAttributes = defaults;
        float& fWeight = v.m_afLodData[3];
        // Vertices on or under the start plane, with a small tolerance along Z, stay in place at
        // full weight.
        if (ShapingPlaneDistance(start, v.m_vecPosition - Z * (0.01f * m_fMinRadius)) <= 0.0f)
        {
            fWeight = 1.0f;
        }
        else
        {
            const float h = ShapingPlaneDistance(start, v.m_vecPosition);
            const SVector3 u = (v.m_vecPosition - n * h - C).Normalized();
            const float fTheta = StitchAngleDegrees(u, X);
            // Turns the angle into a fraction of a full turn from X, the sign telling the two
            // halves apart: 90 degrees gives 0.25 on one side and 0.75 on the other.
            const float a = Z.Dot(X.Cross(u)) > 0.0f ? fTheta / 360.0f : 1.0f - fTheta / 360.0f;
            const float hc = EvaluateParameterCurve(a, R_HEIGHT);
            // Share of the local height: a height of 2, a curve value of 0.5 and h at 0.4 give
            // 0.4. A product of zero or less gives 0 instead of being divided by.
            const float t = hc * fHeight > 0.0f ? std::clamp(h / (hc * fHeight), 0.0f, 1.0f) : 0.0f;
            if (!bOpacity)
                fWeight = 1.0f;
            else if (m_eStyle != STYLE_WRAP)
                fWeight = t;
            else
            {
                const SVector3& p = v.m_vecPosition;
                const float s1 = std::clamp((noise.GetNoise3D(p.x, p.y, p.z) * 0.9f + 0.6f) / 1.2f, 0.0f, 1.0f);
                const float b = (EvaluateParameterCurve(s1, R_WRAP_NOISE_CONTRAST) - 1.0f) * fAmount;
                const float f = std::clamp(EvaluateParameterCurve(t, R_WRAP_OPACITY_FADE), 0.0f, 1.0f);
                // The factor f * (1 - f) makes the noise vanish at both ends, so fully faded and
                // fully opaque parts stay so. With f at 0.5 and b at -1 the weight drops to 0.25.
                fWeight = f + f * b * (1.0f - f);
            }
            if (pChildSkin != nullptr)
            {
                // Nearest point on the axis line, not limited to its two ends; a zero-length axis
                // falls back to its start to avoid dividing by zero.
                const SVector3 q =
                    fAxisSquared > 0.0f ? vecAxisStart + vecAxis * ((v.m_vecPosition - vecAxisStart).Dot(vecAxis) / fAxisSquared)
                                        : vecAxisStart;
                const SVector3 r = (q - v.m_vecPosition).Normalized();
                const float k = std::min(EvaluateParameterCurve(t, R_WRAP_SEAL), 1.0f);
                SMeshVertex hit;
                SMeshVertexExtra extra;
                SVector3 vecHit;
                bool bFound = false;
                // A close hit moves the vertex by the seal curve times the seal amount, while the
                // nearest-point fallback moves it all the way.
                if (CastRayBothFaces(*pChildSkin, v.m_vecPosition, r, hit, extra) &&
                    (hit.m_vecPosition - v.m_vecPosition).Length() < 0.5f * m_fScale)
                {
                    const float s = std::max(k, 0.0f) * fSeal;
                    v.m_vecPosition += (hit.m_vecPosition - v.m_vecPosition) * s;
                    v.m_vecNormal = (v.m_vecNormal + (hit.m_vecNormal - v.m_vecNormal) * s).Normalized();
                    vecHit = hit.m_vecPosition;
                    bFound = true;
                }
                else if (SVector3 vecNormal; ShapingClosestPoint(*pChildSkin, v.m_vecPosition, vecHit, vecNormal))
                {
                    v.m_vecPosition = vecHit;
                    v.m_vecNormal = vecNormal;
                    bFound = true;
                }
                else
                {
                    fWeight = 1.0f;
                    m_vProblemSegments.push_back(v.m_vecPosition);
                    m_vProblemSegments.push_back(v.m_vecPosition - r);
                }
                if (bFound)
                {
                    // Kept off the child's surface by the minimum gap, away from the axis.
                    const float g = EvaluateParameterCurve(t, R_WRAP_MINIMUM_GAP) * fGap;
                    const float d = (v.m_vecPosition - vecHit).Length();
                    // A vertex 0.02 from the surface with a gap of 0.05 is moved back by 0.03
                    // against r.
                    if (d < g)
                        v.m_vecPosition -= r * (g - d);
                }
            }
        }
        v.m_afLodData[0] = v.m_vecPosition.x;
        v.m_afLodData[1] = v.m_vecPosition.y;
        v.m_afLodData[2] = v.m_vecPosition.z;
    }
}
