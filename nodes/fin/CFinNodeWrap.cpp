/*
 * Wraps a mesh onto a parent's skin, vertex by vertex. A source vertex is mirrored, scaled,
 * roughened, folded and curled in its own space, then turned and read as an offset around and
 * along the parent plus a height above it. The parent's attachment frame gives a place and a
 * direction, a ray cast back at the skin finds the surface point, and normals, wind data and
 * colour are worked out from there. If one vertex fails, the whole mesh is reset.
 */
#include "nodes/fin/CFinNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CNoiseGenerator.h"
#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CSkinRayBatch.h"
#include "nodes/LeafMeshVertexBuilder.h"
#include "nodes/LeafSurfaceColor.h"
#include "nodes/MatrixProduct.h"
#include "nodes/SLeafMeshBuildParams.h"
#include "nodes/fin/SFinBuildParams.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kfFinPi = std::numbers::pi_v<float>;
constexpr float kfFinDegrees = 180.0f / kfFinPi;
// The games wind mode keeps its ripple in the first wind value only.
constexpr int knFinGamesWind = 6;
constexpr int knFinLumberyardWind = 8;

SMatrix3x3 FinTurned(void (SMatrix3x3::*pTurn)(float), float fDegrees)
{
    SMatrix3x3 m;
    (m.*pTurn)(fDegrees);
    return m;
}
} // namespace

// True means failure. A level that is out of range or has no vertices returns false with an empty
// box, which tells it from a finished wrap. The skin's arrays must already hold at least the
// level's vertex count; if not, the result is true with nothing written and an empty box.
bool CFinNode::WrapMeshOntoParent(const SMeshInfo& mesh, CNode& parent, float fRadius, SSkinMesh& skin,
                                  float fFraction, int nLod, const SFinBuildParams& params, SBox& box,
                                  bool bVertexColors, int nWindMode, bool bGrowthBuild, float fGrowth)
{
    box.Reset();
    if (nLod < 0 || std::size_t(nLod) >= mesh.m_vLods.size())
        return false;
    const CAssets::SMeshLod& lod = mesh.m_vLods[std::size_t(nLod)];
    const std::uint32_t uiCount = std::uint32_t(lod.Vertices.size());
    if (uiCount == 0)
        return false;
    if (uiCount > skin.m_uiNumVertices)
        return true;

    const bool bBend = params.m_fCurl != 0.0f || params.m_fFold != 0.0f;
    SMatrix3x3 O;
    // The start angle counts in half turns: 0.25 turns the mesh by 45 degrees, or by 45 - 90 = -45
    // when peeling.
    if (params.m_bPeeling)
    {
        if (params.m_bUp)
            O.RotateY(180.0f);
        O.RotateX(params.m_fStartAngle * 180.0f - 90.0f);
    }
    else
    {
        O.RotateX(params.m_fStartAngle * 180.0f);
    }
    // The same roll is needed twice: Rz turns the footprint in the around and along coordinates,
    // Ry turns the normals with it. A roll of 0.5 is 90 degrees.
    const SMatrix3x3 Rz = FinTurned(&SMatrix3x3::RotateZ, params.m_fRoll * 180.0f);
    const SMatrix3x3 Ry = FinTurned(&SMatrix3x3::RotateY, params.m_fRoll * 180.0f);

    // h is the reach in the parent's around coordinate, and H is that share of a circle of radius
    // fRadius as a length, so height stays in proportion to width. Size 0.2 on radius 1 gives h =
    // 0.1 and H = 0.628.
    const float h = params.m_fSize * 0.5f;
    const float H = fRadius * 2.0f * kfFinPi * h;
    // Applied to the reach along the parent alone; the offset around it and the height are not
    // scaled by this factor.
    const float fGrowthScale = bGrowthBuild ? fGrowth : 1.0f;

    CNoiseGenerator noise;
    if (params.m_fNoiseAmount != 0.0f)
        ConfigureLeafVertexNoise(noise, params.m_nNoiseSeed);

    CNode* pSurface = parent.GetSkinOwner();
    if (pSurface == nullptr)
        pSurface = &parent;
    const std::uint32_t uiKey = GetHierarchyKey();
    (void)fFraction;
    // A ray at the parent's skin for every vertex.
    const CSkinRayBatch rays(*pSurface, uiCount);

    bool bFailed = false;
    for (std::uint32_t i = 0; i < uiCount && !bFailed; ++i)
    {
        const SMeshLodVertex& source = lod.Vertices[i];
        SMeshVertex& vertex = skin.m_pVertices[i];
        SMeshVertexExtra& extra = skin.m_pVertexExtras[i];
        // Vertices without a stored distance count as 0. This distance feeds the noise and colour
        // curves, while the height below, taken before scaling, feeds the surface match and the
        // ripple in the texture coordinates.
        const float d = i < lod.m_vVertexDistances.size() ? lod.m_vVertexDistances[i] : 0.0f;
        const float a = std::fabs(source.Position.y);
        SVector3 p = source.Position;
        SVector3 t = source.Tangent;
        SMatrix3x3 P;

        if (params.m_bFlipped)
        {
            p.x = -p.x;
            t.x = -t.x;
        }
        p = SVector3(p.x * params.m_vecScale.x, p.y * params.m_vecScale.y, p.z * params.m_vecScale.z);

        // Comes before fold and curl, so the noise is sampled on the unbent shape.
        if (params.m_fNoiseAmount != 0.0f)
        {
            const float N = params.m_fNoiseScale;
            const float q = 1.4f * noise.GetNoise3D(N * p.x + 1000.0f, N * p.y + 1000.0f, N * p.z + 1000.0f);
            const float k = params.m_amountCurve.IsSet() ? params.m_amountCurve.Evaluate(d) : 1.0f;
            p = p + source.Normal * (q * params.m_fNoiseAmount * k);
        }

        if (bBend && params.m_fFold != 0.0f)
        {
            const float F = params.m_fFold;
            const float ax = std::fabs(p.x);
            const float hf = params.m_foldCurve.IsSet() ? params.m_foldCurve.Evaluate(ax) : 1.0f;
            // Rolls each half onto an arc of radius rho whose length rho * theta equals |x|, so
            // the width is bent, not stretched. At full weight, F = 0.25 and x = 1 give 90 degrees
            // and rho = 0.637, taking a point with z = 0 to x = 0.637, z = 0.637. The test for a
            // fold of 0 matters because rho divides by F.
            const float theta = 2.0f * kfFinPi * F * ax;
            const float rho = 1.0f / (2.0f * kfFinPi * F);
            // The outer half keeps a little less of its thickness.
            const bool bOuter = p.x > 0.0f;
            // P gathers the turn of the fold and then of the curl, so that the normals can follow
            // the bend later.
            P.RotateY((bOuter ? -theta : theta) * kfFinDegrees * hf);
            const SVector3 P2 = P.GetRow(2);
            const float fThickness = bOuter ? 0.95f : 1.0f;
            const float fSide = bOuter ? rho * std::sin(theta) : -rho * std::sin(theta);
            p = SVector3(p.x + (fSide - p.x) * hf + fThickness * p.z * P2.x, p.y + fThickness * p.z * P2.y,
                         p.z + (rho * (1.0f - std::cos(theta)) - p.z) * hf + fThickness * p.z * P2.z);
        }

        if (bBend && params.m_fCurl != 0.0f)
        {
            const float C = params.m_fCurl;
            const float c = std::fabs(p.y);
            // The same rolling, now about X and on the already folded point. With C = 0.25 and y =
            // 0.5, phi is 45 degrees, T tilts by -11.25 degrees and the result is blended in at
            // half weight.
            const float phi = 2.0f * kfFinPi * C * c;
            const float rho = 1.0f / (2.0f * kfFinPi * C);
            const float sigma = p.y > 0.0f ? 1.0f : -1.0f;
            const SMatrix3x3 T = FinTurned(&SMatrix3x3::RotateX, -45.0f * C);
            const SVector3 vecShift = T.Transform(SVector3(0.0f, sigma * rho * std::sin(phi), rho * (1.0f - std::cos(phi))));
            const float fTurn = sigma * phi * kfFinDegrees - 45.0f * C;
            const SVector3 R2 = FinTurned(&SMatrix3x3::RotateX, fTurn).GetRow(2);
            // The blend weight is the distance itself: beyond 1 the shape is extrapolated.
            p = SVector3(p.x + (p.x * T(0, 0) + vecShift.x + p.z * R2.x - p.x) * c,
                         p.y + (p.x * T(0, 1) + vecShift.y + p.z * R2.y - p.y) * c,
                         p.z + (p.x * T(0, 2) + vecShift.z + p.z * R2.z - p.z) * c);
            P.RotateX(fTurn * c);
        }

        const SVector3 pO = O.Transform(p);
        // e is a height along the frame's outward row, u and w are shifts around and along the
        // parent. With h = 0.1 and no roll, pO.x = 1 moves the vertex by -0.1 around.
        const float e = pO.y * H;
        const float u = -pO.x * h;
        const float w = pO.z * h;
        const float fAround = u * Rz(0, 0) + w * Rz(1, 0) + params.m_fAround;
        const float fAlong = (u * Rz(0, 1) + w * Rz(1, 1)) * params.m_fAlongScale * fGrowthScale + params.m_fAlong;

        SVector3 vecAttach;
        SMatrix3x3 F;
        SMatrix3x3 matParentFrame;
        float fAttachValue = 0.0f;
        float fAttachRadius = 0.0f;
        if (!parent.GetAttachmentFrame(fAlong, fAround, -1, vecAttach, F, matParentFrame, fAttachValue, fAttachRadius,
                                       m_pStartRecord.get(), m_uiSeedId, params.m_pGenerator, false))
        {
            bFailed = true;
            break;
        }
        const SVector3 F1 = F.GetRow(1);
        SMeshVertex hit;
        SMeshVertexExtra hitExtra;
        std::int32_t nTriangle = 0;
        // The ray starts three radii out and looks back, so that it meets the skin from outside:
        // 1.5 out for a radius of 0.5. A miss fails the whole mesh.
        if (!rays.Cast(vecAttach + F1 * (3.0f * fRadius), -F1, 0.0f, hit, hitExtra, uiKey, -1.0f, m_pStartRecord.get(),
                       nTriangle))
        {
            bFailed = true;
            break;
        }
        // The hit supplies the skin's vertex data as a base. This copy has to precede the
        // assignments below, which replace parts of it.
        vertex = hit;
        extra = hitExtra;
        const SVector3 vecSurface = hit.m_vecPosition;
        const SVector3 vecPosition = vecSurface + F1 * e;
        vertex.m_vecPosition = vecPosition;
        vertex.m_afAnchor[0] = vecAttach.x;
        vertex.m_afAnchor[1] = vecAttach.y;
        vertex.m_afAnchor[2] = vecAttach.z;

        const SMatrix3x3 Q = Multiply(Multiply(Multiply(O, F), P), Ry);
        SVector3 vecNormal = Q.Transform(source.Normal);
        SVector3 vecBinormal = Q.Transform(source.Binormal);
        SVector3 vecTangent = Q.Transform(t);
        if (params.m_fMatchSurface != 0.0f)
        {
            const SVector3 m = F1.Normalized();
            // At k = 0 the mesh's normal stays, at k = 1 it becomes the surface direction. The
            // cross products then rebuild a perpendicular set, with swapped operands for a flipped
            // mesh because mirroring reverses its handedness.
            const float k =
                params.m_fMatchSurface * (params.m_matchCurve.IsSet() ? params.m_matchCurve.Evaluate(a) : 1.0f);
            vecNormal = (vecNormal + (m - vecNormal) * k).Normalized();
            if (!params.m_bFlipped)
            {
                vecBinormal = vecNormal.Cross(vecTangent).Normalized();
                vecTangent = vecBinormal.Cross(vecNormal).Normalized();
            }
            else
            {
                vecBinormal = vecTangent.Cross(vecNormal).Normalized();
                vecTangent = vecNormal.Cross(vecBinormal).Normalized();
            }
        }
        vertex.m_vecNormal = vecNormal;
        vertex.m_vecBinormal = vecBinormal;
        vertex.m_vecTangent = vecTangent;

        vertex.m_afTexCoords[0] = source.TexCoord[0];
        vertex.m_afTexCoords[1] = source.TexCoord[1];
        const float R = params.m_fRippleScale;
        const float fRippleAtHeight = R * (params.m_rippleCurve.IsSet() ? params.m_rippleCurve.Evaluate(a) : 1.0f);
        if (nWindMode == knFinGamesWind)
        {
            vertex.m_afTexCoords[2] = std::clamp(fRippleAtHeight, 0.0f, 1.0f);
            vertex.m_afTexCoords[3] = 0.0f;
            vertex.m_afAnchor[3] = 0.0f;
        }
        else
        {
            vertex.m_afAnchor[3] = a;
            vertex.m_afTexCoords[2] = LeafDirectionKey(F.GetRow(2));
            // Ripple grows from the middle of the texture to its sides: a first coordinate of 0.5
            // gives 0, 0.75 gives half, and 0 or 1 gives the full value.
            vertex.m_afTexCoords[3] = std::fabs(vertex.m_afTexCoords[0] - 0.5f) * 2.0f * fRippleAtHeight;
        }
        vertex.m_fBinormalW = params.m_fNodeRandom;
        vertex.m_fPositionW = 1.0f;
        vertex.m_afLodData[3] = 1.0f;
        vertex.m_sAttributes = params.m_attributes;

        // Colour: the settings over the bark's colour, clamped, then the mesh's own colour blended in.
        const SVector3 vecBark = UnpackLeafColor(hit.m_uiColor);
        if (bVertexColors)
        {
            float afChannel[3] = {};
            const SVector3 vecMeshColor = source.Color;
            for (int c = 0; c < 3; ++c)
            {
                const SLeafCurvePair& curve = params.m_aColorCurves[std::size_t(c)];
                // With both curves at 1, a value of 0.5 over a bark channel of 0.3 gives 0.8; a
                // mesh colour of 0.2 at K = 0.5 then brings it to 0.8 - 0.6 * 0.5 = 0.5.
                float v = params.m_afColorValues[std::size_t(c)] * (curve.IsSet() ? curve.Evaluate(d) : 1.0f) +
                          (params.m_abColorOffset[std::size_t(c)] ? vecBark[c] : 0.0f);
                v = std::clamp(v, 0.0f, 1.0f);
                const float K = params.m_fMeshContribution;
                if (K > 0.0f)
                {
                    const SLeafCurvePair& mix = params.m_aColorCurves[3];
                    // The blend may overshoot for a contribution above 1 of a curve: keep it a colour.
                    v = std::clamp(v + ((mix.IsSet() ? mix.Evaluate(d) : 1.0f) * vecMeshColor[c] - v) * K, 0.0f, 1.0f);
                }
                afChannel[c] = v;
            }
            vertex.m_uiColor = LeafPackColor(afChannel[0], afChannel[1], afChannel[2]);
        }
        else if (nWindMode == knFinLumberyardWind)
        {
            // Red carries the ripple here, read at the vertex distance instead of the height,
            // while green and blue stay the bark's.
            const float fRed = R * (params.m_rippleCurve.IsSet() ? params.m_rippleCurve.Evaluate(d) : 1.0f);
            vertex.m_uiColor = LeafPackColor(fRed, vecBark.y, vecBark.z);
        }
        else
        {
            vertex.m_uiColor = 0xffffffffu;
        }

        SVector3 vecGrowth = params.m_vecGrowthDirection;
        // The offset from the skin is F1 * e, so the added part leans outward for a positive
        // height and inward for a negative one.
        if (params.m_fGrowthSpeed > 0.0f)
            vecGrowth = vecGrowth + (vecPosition - vecSurface).Normalized() * params.m_fGrowthSpeed;
        FillLeafVertexExtra(extra, vecGrowth, source, params.m_pNode, params.m_fCompanionFactor);

        vertex.m_afLodData[0] = vecPosition.x;
        vertex.m_afLodData[1] = vecPosition.y;
        vertex.m_afLodData[2] = vecPosition.z;
        box.AddPoint(vecPosition);
    }

    if (bFailed)
    {
        // Vertices already wrapped are reset too, so no half-built mesh remains. The box is
        // refilled from the reset positions and, unlike after the early returns, is not left
        // empty.
        box.Reset();
        for (std::uint32_t i = 0; i < uiCount; ++i)
        {
            skin.m_pVertices[i].Init();
            skin.m_pVertexExtras[i].Init();
            box.AddPoint(skin.m_pVertices[i].m_vecPosition);
        }
    }
    return bFailed;
}
