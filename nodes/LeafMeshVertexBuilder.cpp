/*
 * Turns a library leaf mesh into skin mesh vertices and then adjusts their lighting frames.
 * BuildLeafMeshVertices carries each source vertex through cross turn, noise, scaling, height,
 * fold, curl, twist, size and mirroring, in that order, places it with the leaf's frame, and
 * writes wind, colour and level-of-detail data beside it. CopyLeafMeshIndices supplies the
 * polygons. The puff, turn and unify functions change vertices that are already built, so they
 * have to run after the build.
 */
#include "nodes/LeafMeshVertexBuilder.h"

#include "assets/SMeshLod.h"
#include "framework/CNoiseGenerator.h"
#include "framework/MathConstants.h"
#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelBezierSpline.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/LeafOrientation.h"
#include "nodes/SLeafMeshBuildParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr float kfLeafTwoPi = 6.2831855f;

// Turns v about the leaf-space X axis by fDegrees.
SVector3 LeafTurnAboutX(const SVector3& v, float fDegrees)
{
    const float c = std::cos(fDegrees * kfDegreesToRadians);
    const float s = std::sin(fDegrees * kfDegreesToRadians);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

// Turns v about the leaf-space Y axis by fDegrees.
SVector3 LeafTurnAboutY(const SVector3& v, float fDegrees)
{
    const float c = std::cos(fDegrees * kfDegreesToRadians);
    const float s = std::sin(fDegrees * kfDegreesToRadians);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The cross turn: a quarter turn about Y.
SVector3 LeafCrossTurn(const SVector3& v)
{
    // Same result as LeafTurnAboutY with 90 degrees, but without rounding from sine and cosine:
    // (1, 0, 0) becomes (0, 0, -1).
    return {v.z, v.y, -v.x};
}

// Turns a vertex frame about a unit axis.
void TurnLeafVertexFrame(SMeshVertex& vertex, const SVector3& vecAxis, float fDegrees)
{
    SMatrix3x3 mat;
    mat.SetRow(0, vertex.m_vecNormal);
    mat.SetRow(1, vertex.m_vecBinormal);
    mat.SetRow(2, vertex.m_vecTangent);
    TurnLeafFrame(mat, vecAxis, fDegrees);
    vertex.m_vecNormal = mat.GetRow(0);
    vertex.m_vecBinormal = mat.GetRow(1);
    vertex.m_vecTangent = mat.GetRow(2);
}
} // namespace

std::uint32_t LeafPackColor(float fRed, float fGreen, float fBlue)
{
    // Clamping keeps an out-of-range channel from spilling into its neighbour; adding 0.5 rounds
    // to the nearest step, so 0.5 becomes 128.
    auto Byte = [](float f) { return std::uint32_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return Byte(fRed) | Byte(fGreen) << 8 | Byte(fBlue) << 16 | 0xff000000u;
}

void FillLeafVertexExtra(SMeshVertexExtra& extra, const SVector3& vecGrowth, const SMeshLodVertex& source,
                         const void* pOwner, float fFactor)
{
    extra.m_vAmbientOcclusion[0] = 0.0f;
    extra.m_vAmbientOcclusion[1] = 0.0f;
    extra.m_vAmbientOcclusion[2] = 0.0f;
    extra.m_vAmbientOcclusion[3] = 1.0f;
    extra.m_afValues7[0] = 0.0f;
    extra.m_afValues7[1] = 0.0f;
    extra.m_afValues7[2] = vecGrowth.x;
    extra.m_afValues7[3] = vecGrowth.y;
    extra.m_afValues7[4] = vecGrowth.z;
    // The two reserved words are copied bit for bit, since converting them to float could change
    // them; they have to be read back the same way.
    std::memcpy(&extra.m_afValues7[5], source.m_auReserved.data(), 2 * sizeof(std::uint32_t));
    static_assert(sizeof(extra.m_auiCarried) >= sizeof(void*));
    // The address itself is stored, not what it points to.
    std::memcpy(extra.m_auiCarried, &pOwner, sizeof(void*));
    extra.m_afValues16[0] = fFactor;
}

void ConfigureLeafVertexNoise(CNoiseGenerator& noise, std::int32_t nSeed)
{
    noise.m_nSeed = nSeed;
    noise.m_fFrequency = 1.304f;
    noise.SetNoiseType(CNoiseGenerator::eValueCubic);
    noise.SetRotationType3D(CNoiseGenerator::eRotationNone);
    noise.m_eFractalType = CNoiseGenerator::eFractalFBm;
    noise.SetOctaves(2);
    noise.m_fLacunarity = 2.0f;
    noise.SetGain(0.5f);
    noise.m_fWeightedStrength = 0.0f;
    noise.m_fPingPongStrength = 2.0f;
    // One over the summed octave strengths, 1 + 0.5 for two octaves at gain 0.5. It has to follow
    // any change of octaves or gain.
    noise.m_fFractalBounding = 1.0f / 1.5f;
    noise.m_eCellularDistanceFunction = CNoiseGenerator::eDistanceEuclideanSq;
    noise.m_eCellularReturnType = CNoiseGenerator::eReturnDistance;
    noise.m_fCellularJitter = 1.0f;
    noise.m_nDomainWarpType = 0;
    noise.m_eWarpTransformType3D = CNoiseGenerator::eTransformDefaultOpenSimplex2;
    noise.m_fDomainWarpAmplitude = 1.0f;
}

float SLeafCurvePair::Evaluate(float fX) const
{
    // An unset curve counts as 1, so multiplying by it changes nothing.
    if (m_pGenerator == nullptr)
        return 1.0f;
    return m_pGenerator->Evaluate(std::clamp(fX, 0.0f, 1.0f), m_pNode);
}

float LeafDirectionKey(const SVector3& d)
{
    return std::floor((d.x + 1.0f) * 0.5f * 100.0f) + std::floor((0.99f * d.y + 1.0f) * 0.5f * 100.0f) / 100.0f +
           std::floor((0.99f * d.z + 1.0f) * 0.5f * 100.0f) / 10000.0f;
}

void BuildLeafMeshVertices(const SMeshInfo& mesh, std::uint32_t uiFirst, SSkinMesh& target, int nLod,
                           const SMatrix3x3& matFrame, const SLeafMeshBuildParams& params, bool bVertexColors,
                           int nWindMode, const CTreeModel* pModel, std::int32_t nMaterial)
{
    if (nLod < 0 || std::size_t(nLod) >= mesh.m_vLods.size())
        return;
    const CAssets::SMeshLod& lod = mesh.m_vLods[std::size_t(nLod)];
    const std::uint32_t uiCount = std::uint32_t(lod.Vertices.size());
    // The second test subtracts, because uiFirst + uiCount could wrap around in unsigned
    // arithmetic. On a bad level or range nothing is written.
    if (uiFirst > target.m_uiNumVertices || uiCount > target.m_uiNumVertices - uiFirst)
        return;

    float s = params.m_fScale;
    // A unitized mesh takes the original size of the level being built, any other mesh that of its
    // first level.
    if (params.m_bUseActualSize)
        s *= mesh.Unitized || mesh.m_vLods.empty() ? lod.OrigScale : mesh.m_vLods.front().OrigScale;
    const bool bDeform = params.m_fCurl != 0.0f || params.m_fFold != 0.0f || params.m_fTwist != 0.0f;
    const bool bMirrored = params.m_bMirrored;
    const float fRaise = 0.001f * params.m_fScale;

    CNoiseGenerator noise;
    if (params.m_fNoiseAmount != 0.0f)
        ConfigureLeafVertexNoise(noise, params.m_nNoiseSeed);

    SVector3 vecRipple(mesh.RippleDirX, mesh.RippleDirY, mesh.RippleDirZ);
    vecRipple = matFrame.Transform(vecRipple);
    const float fMeshRippleKey = LeafDirectionKey(vecRipple);

    for (std::uint32_t j = 0; j < uiCount; ++j)
    {
        const SMeshLodVertex& source = lod.Vertices[j];
        SMeshVertex& vertex = target.m_pVertices[uiFirst + j];
        SMeshVertexExtra& extra = target.m_pVertexExtras[uiFirst + j];
        // w is the vertex's stored distance and the input of several curves below; a mesh with too
        // few distances yields 0.
        const float w = j < lod.m_vVertexDistances.size() ? lod.m_vVertexDistances[j] : 0.0f;

        SVector3 p = source.Position;
        SVector3 n = source.Normal;
        SVector3 b = source.Binormal;
        SVector3 t = source.Tangent;
        // Kept before the cross turn, which moves x into z; the cross curve below needs the mesh's
        // own sideways position.
        const float fAssetX = p.x;
        if (params.m_bCross)
        {
            p = LeafCrossTurn(p);
            n = LeafCrossTurn(n);
            b = LeafCrossTurn(b);
            t = LeafCrossTurn(t);
        }
        vertex.m_fPositionW = 0.0f;
        SMatrix3x3 matR;

        if (params.m_fNoiseAmount != 0.0f)
        {
            const SVector3 q = p * params.m_fNoiseFrequency;
            const float fNoise = noise.GetNoise3D(q.x + 1000.0f, q.y + 1000.0f, q.z + 1000.0f) * 1.4f;
            p = p + n * (fNoise * params.m_fNoiseAmount * params.m_noiseCurve.Evaluate(w));
        }
        // Taken after the noise and before scaling and height. Fold and curl choose their side
        // from p0 and twist its place on the curve, so height displacement cannot push a vertex
        // over to the other half.
        const SVector3 p0 = p;
        p.x *= params.m_vecDeformScale.x;
        p.y *= params.m_vecDeformScale.y;
        p.z *= params.m_vecDeformScale.z;

        // A sample equal to the reference leaves the vertex in place. With height 2, sample 0.75,
        // reference 0.5 and a curve of 1 it moves 0.5 along its normal.
        if (params.m_fHeight != 0.0f && pModel != nullptr)
        {
            const float fSample = pModel->SampleAssetMap(-3, nMaterial, source.TexCoord[0], source.TexCoord[1]);
            p = p + n * (params.m_fHeight * (fSample - params.m_fHeightReference) * params.m_heightCurve.Evaluate(w));
        }

        // Wraps the width around a cylinder of circumference 1 / fold, so the distance d from the
        // middle line becomes arc length. With fold 0.5, d 0.5 and a curve of 1, theta is a
        // quarter turn, the radius is 0.318, and the point lands 0.318 to its side and 0.318 up in
        // z before its thickness is added. The test for 0 also protects the division that gives
        // the radius.
        if (params.m_fFold != 0.0f)
        {
            const float d = std::fabs(p0.x) * params.m_vecDeformScale.x;
            const float h = params.m_foldCurve.Evaluate(d);
            const float fTheta = params.m_fFold * d * kfLeafTwoPi;
            const float fRho = 1.0f / (kfLeafTwoPi * params.m_fFold);
            const float fDegrees = fTheta * h * kfRadiansToDegrees;
            // The two halves turn opposite ways, and a mirrored leaf swaps them.
            const bool bNegate = (p0.x > 0.0f && !bMirrored) || (p0.x <= 0.0f && bMirrored);
            matR.RotateY(bNegate ? -fDegrees : fDegrees);
            const float fSin = fRho * std::sin(fTheta);
            const float zNew = p.z + h * (fRho - fRho * std::cos(fTheta) - p.z);
            if (p0.x > 0.0f)
                p = SVector3(p.x + h * (fSin - p.x), p.y, zNew) + matR.GetRow(2) * (0.95f * p.z);
            else
                p = SVector3(p.x + h * (-fSin - p.x), p.y, zNew) + matR.GetRow(2) * p.z;
        }

        // The same kind of roll along y: a curl of 0.5 at height 1 spans half a turn and brings
        // the point to y 0, z 0.637. The rolled shape is then turned about x by -45 degrees times
        // the curl. fBeta joins both turns, so thickness and vertex frame follow the bent surface.
        if (params.m_fCurl != 0.0f)
        {
            const float fPhi = params.m_fCurl * std::fabs(p.y) * kfLeafTwoPi;
            const float fRho = 1.0f / (kfLeafTwoPi * params.m_fCurl);
            const float fAlpha = -45.0f * params.m_fCurl;
            const float fSign = p0.y > 0.0f ? 1.0f : -1.0f;
            const float fBeta = fSign * fPhi * kfRadiansToDegrees - 45.0f * params.m_fCurl;
            const SVector3 vecRolled(p.x, fSign * fRho * std::sin(fPhi), fRho - fRho * std::cos(fPhi));
            p = LeafTurnAboutX(vecRolled, fAlpha) + LeafTurnAboutX(SVector3(0.0f, 0.0f, 1.0f), fBeta) * p.z;
            matR.RotateX(fBeta);
        }

        if (params.m_fTwist != 0.0f)
        {
            const float fDegrees = params.m_fTwist * params.m_twistCurve.Evaluate(p0.y) * 90.0f;
            p = LeafTurnAboutY(p, fDegrees);
            matR.RotateY(bMirrored ? -fDegrees : fDegrees);
        }

        // Size and mirroring come after the deformations, so the same fold, curl and twist give
        // the same shape at any size.
        p = p * s;
        if (bMirrored)
            p.x = -p.x;
        SVector3 P = matFrame.Transform(p);
        if (P.Length() < fRaise)
            P.z += fRaise;

        // Directions pass through bend, mirror and frame in the same order as the position, but
        // take no size or offset.
        auto ToWorld = [&](SVector3 v) {
            if (bDeform)
                v = matR.Transform(v);
            if (bMirrored)
                v.x = -v.x;
            return matFrame.Transform(v);
        };
        vertex.m_vecNormal = ToWorld(n);
        vertex.m_vecBinormal = ToWorld(b);
        vertex.m_vecTangent = ToWorld(t);

        vertex.m_afTexCoords[0] = source.TexCoord[0];
        vertex.m_afTexCoords[1] = source.TexCoord[1];
        float fWeight = params.m_weightCurve.IsSet() ? params.m_fWindWeight * params.m_weightCurve.Evaluate(w)
                                                     : params.m_fWindWeight;
        // The cross curve adds a second share: weight 0.5 with curve values 1 and 0.6 gives 0.5 +
        // 0.3 = 0.8.
        if (params.m_crossCurve.IsSet())
            fWeight += params.m_fWindWeight * params.m_crossCurve.Evaluate(std::fabs(fAssetX));
        // Mode 6 limits the sum to 0..1, so 1.4 becomes 1; the other modes let it reach 10 either
        // way.
        fWeight = nWindMode == 6 ? std::clamp(fWeight, 0.0f, 1.0f) : std::clamp(fWeight, -10.0f, 10.0f);
        vertex.m_afTexCoords[2] = fWeight;
        vertex.m_afTexCoords[3] = params.m_fWindKey;
        vertex.m_afLodData[3] = 1.0f;
        vertex.m_fBinormalW = params.m_fLeafRandom;
        // Copied afresh for each vertex, because mode 6 adds amounts that depend on w on top.
        std::copy(params.m_afWindRows.begin(), params.m_afWindRows.end(), vertex.m_sAttributes.m_afValues);
        if (nWindMode == 6)
        {
            vertex.m_sAttributes.m_afValues[3] += s * params.m_afWindExtras[0] * w;
            vertex.m_sAttributes.m_afValues[7] += s * params.m_afWindExtras[1] * w;
        }
        vertex.m_afAnchor[3] = mesh.RippleDirectionIsNormal ? LeafDirectionKey(vertex.m_vecNormal) : fMeshRippleKey;

        if (bVertexColors)
        {
            float afChannel[3];
            const float afAsset[3] = {source.Color.x, source.Color.y, source.Color.z};
            const float fContribution =
                params.m_fContribution > 0.0f ? params.m_aColorCurves[3].Evaluate(w) : 0.0f;
            for (int c = 0; c < 3; ++c)
            {
                float f = params.m_vecColorBase[c] + params.m_vecColorAmount[c] * params.m_aColorCurves[size_t(c)].Evaluate(w);
                if (params.m_fContribution > 0.0f)
                {
                    // With f 0.4, asset colour 0.8, a curve of 1 and contribution 0.5, adding
                    // gives 0.8 and blending gives 0.6.
                    if (params.m_bAddColor)
                        f += afAsset[c] * fContribution * params.m_fContribution;
                    else
                        f += (afAsset[c] * fContribution - f) * params.m_fContribution;
                }
                afChannel[c] = f;
            }
            vertex.m_uiColor = LeafPackColor(afChannel[0], afChannel[1], afChannel[2]);
        }
        else if (nWindMode == 8)
        {
            // Without vertex colours, mode 8 carries the wind weight in red. It is worked out
            // again without the cross curve, and packing limits it to 0..1.
            const float fRed = params.m_fWindWeight * params.m_weightCurve.Evaluate(w);
            vertex.m_uiColor = LeafPackColor(fRed, params.m_vecColorBase.y, params.m_vecColorBase.z);
        }
        else
        {
            vertex.m_uiColor = 0xffffffffu;
        }

        if (params.m_bWriteExtras)
        {
            SVector3 vecExtra = params.m_vecExtra;
            // P is still relative to the leaf's origin here, so growth points outward from it;
            // once the anchor is added below it would not.
            if (params.m_fGrowthSpeed > 0.0f)
                vecExtra = vecExtra + P.Normalized() * params.m_fGrowthSpeed;
            FillLeafVertexExtra(extra, vecExtra, source, params.m_pOwner, params.m_afWords[0]);
            extra.m_afValues16[1] = params.m_afWords[1];
        }

        P = P + params.m_vecWindAnchor + params.m_vecPositionOffset;
        vertex.m_vecPosition = P;
        // The level-of-detail target starts equal to the final position, so it calls for no
        // movement until a pass such as ScaleLeafLodAboutCollapsePoint sets another.
        vertex.m_afLodData[0] = P.x;
        vertex.m_afLodData[1] = P.y;
        vertex.m_afLodData[2] = P.z;
        // The anchor leaves out m_vecPositionOffset; MorphLeafLodTowardCollapsePoint uses it as
        // the vertex's pivot.
        vertex.m_afAnchor[0] = params.m_vecWindAnchor.x;
        vertex.m_afAnchor[1] = params.m_vecWindAnchor.y;
        vertex.m_afAnchor[2] = params.m_vecWindAnchor.z;
        if (params.m_bWriteExtras)
            extra.m_vSavedPosition = P;

        // Has to come after the wind values above, since it clears them; the anchor point itself
        // is kept.
        if (params.m_bNoWind)
        {
            vertex.m_sAttributes.Clear();
            vertex.m_afAnchor[3] = 0.0f;
            vertex.m_afTexCoords[2] = 0.0f;
            vertex.m_afTexCoords[3] = 0.0f;
        }
    }
}

// Copies polygons of uiCorners indices and drops a whole polygon when one of its indices is out of
// range. Indices are not shifted and writing starts at slot 0, so the skin's vertices must begin
// with this mesh.
void CopyLeafMeshIndices(const std::vector<std::int32_t>& anSource, std::uint32_t uiVertices, std::uint32_t uiCorners,
                         SSkinMesh& skin, bool bQuads)
{
    // An incomplete polygon at the end is cut: 8 indices with 3 corners leave 6.
    const std::size_t nWhole = anSource.size() - anSource.size() % uiCorners;
    if (bQuads)
        skin.ResizeQuadIndices(std::uint32_t(nWhole));
    else
        skin.ResizeIndices(std::uint32_t(nWhole));
    std::uint32_t* puTarget = bQuads ? skin.m_pQuadIndices : skin.m_pIndices;
    std::uint32_t uiKept = 0;
    for (std::size_t i = 0; i < nWhole; i += uiCorners)
    {
        bool bInside = true;
        for (std::uint32_t c = 0; c < uiCorners; ++c)
            bInside = bInside && anSource[i + c] >= 0 && std::uint32_t(anSource[i + c]) < uiVertices;
        if (!bInside)
            continue;
        for (std::uint32_t c = 0; c < uiCorners; ++c)
            puTarget[uiKept + c] = std::uint32_t(anSource[i + c]);
        uiKept += uiCorners;
    }
    // The array was sized for every whole polygon, so the count is lowered to those that were
    // kept.
    if (bQuads)
        skin.m_uiNumQuadIndices = uiKept;
    else
        skin.m_uiNumIndices = uiKept;
}

// Turns each vertex frame toward the direction leading away from vecAnchor, or toward the anchor
// when the amount is negative. The amount is a share of the angle: 0.5 turns a normal that is 80
// degrees off by 40.
void PuffNormalsFromPoint(float fAmount, const SVector3& vecAnchor, float fSize, SSkinMesh& target,
                          std::uint32_t uiFirst, std::uint32_t uiCount)
{
    const float fThreshold = fSize * 0.001f;
    const std::uint32_t uiEnd = std::min(target.m_uiNumVertices, uiFirst + uiCount);
    for (std::uint32_t i = uiFirst; i < uiEnd; ++i)
    {
        SMeshVertex& vertex = target.m_pVertices[i];
        SVector3 d = vertex.m_vecPosition - vecAnchor;
        if (fAmount < 0.0f)
            d = -d;
        if (d.LengthSquared() < fThreshold)
            continue;
        d.Normalize();
        const SVector3 vecAxis = vertex.m_vecNormal.Cross(d).Normalized();
        const float fAngle = LeafAngleBetween(d, vertex.m_vecNormal);
        // A zero axis means the normal is parallel to d, which leaves nothing to turn about.
        if (vecAxis.LengthSquared() > 0.0f)
            TurnLeafVertexFrame(vertex, vecAxis, fAngle * std::fabs(fAmount));
    }
}

// Like PuffNormalsFromPoint, but working from the middle of the range's own bounding box and
// growing with distance. A negative amount is clamped to 0 and turns nothing.
void PuffNormalsFromCentre(float fAmount, SSkinMesh& target, std::uint32_t uiFirst, std::uint32_t uiCount)
{
    const std::uint32_t uiEnd = std::min(target.m_uiNumVertices, uiFirst + uiCount);
    if (uiFirst >= uiEnd)
        return;
    SBox box;
    for (std::uint32_t i = uiFirst; i < uiEnd; ++i)
        box.AddPoint(target.m_pVertices[i].m_vecPosition);
    if (!box.IsValid())
        return;
    const SVector3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const SVector3 vecExtent = box.m_vecMax - box.m_vecMin;
    // The full turn is reached a quarter of the largest extent out, scaled down by the amount.
    const float fReach = std::max({vecExtent.x, vecExtent.y, vecExtent.z}) * 0.25f;
    // Vertices that all share one spot would lead to a division by zero below.
    if (fReach == 0.0f)
        return;
    for (std::uint32_t i = uiFirst; i < uiEnd; ++i)
    {
        SMeshVertex& vertex = target.m_pVertices[i];
        SVector3 d = vertex.m_vecPosition - vecCentre;
        const float fDistance = d.Length();
        if (fDistance == 0.0f)
            continue;
        d = d * (1.0f / fDistance);
        const SVector3 vecAxis = vertex.m_vecNormal.Cross(d);
        // For a largest extent of 4 the reach is 1, so at amount 1 a vertex 0.5 out turns by half
        // of its angle.
        const float fFraction = std::clamp(fDistance / fReach * fAmount, 0.0f, 1.0f);
        TurnLeafVertexFrame(vertex, vecAxis, fFraction * LeafAngleBetween(d, vertex.m_vecNormal));
    }
}

// An amount of 1 is half a turn, so 0.25 is 45 degrees. Mirroring reverses the out and right turns
// but not the up turn. The range is used as given and must lie inside the vertex array.
void TurnLeafLightingFrames(float fUp, float fOut, float fRight, bool bMirrored, SSkinMesh& target,
                            std::uint32_t uiFirst, std::uint32_t uiCount)
{
    if (fUp == 0.0f && fOut == 0.0f && fRight == 0.0f)
        return;
    SMatrix3x3 matAdjust;
    // The order X, Z, Y matters, since rotations do not commute.
    matAdjust.RotateX(fUp * 180.0f);
    matAdjust.RotateZ(bMirrored ? fOut * -180.0f : fOut * 180.0f);
    matAdjust.RotateY(bMirrored ? fRight * 180.0f : fRight * -180.0f);
    for (std::uint32_t i = uiFirst; i < uiFirst + uiCount; ++i)
    {
        SMeshVertex& vertex = target.m_pVertices[i];
        vertex.m_vecNormal = matAdjust.Transform(vertex.m_vecNormal);
        vertex.m_vecBinormal = matAdjust.Transform(vertex.m_vecBinormal);
        vertex.m_vecTangent = matAdjust.Transform(vertex.m_vecTangent);
    }
}

// Pulls the normals and tangents of a range toward their average: amount 0 keeps each direction, 1
// makes them all alike.
void UnifyLeafNormals(float fAmount, SSkinMesh& target, std::uint32_t uiFirst, std::uint32_t uiCount)
{
    const std::uint32_t uiEnd = std::min(target.m_uiNumVertices, uiFirst + uiCount);
    SVector3 vecNormals;
    SVector3 vecTangents;
    for (std::uint32_t i = uiFirst; i < uiEnd; ++i)
    {
        vecNormals = vecNormals + target.m_pVertices[i].m_vecNormal;
        vecTangents = vecTangents + target.m_pVertices[i].m_vecTangent;
    }
    // Directions that cancel out have no average, so the frames stay untouched.
    if (vecNormals.Length() == 0.0f || vecTangents.Length() == 0.0f)
        return;
    vecNormals.Normalize();
    vecTangents.Normalize();
    for (std::uint32_t i = uiFirst; i < uiEnd; ++i)
    {
        SMeshVertex& vertex = target.m_pVertices[i];
        SVector3 n = vertex.m_vecNormal + (vecNormals - vertex.m_vecNormal) * fAmount;
        SVector3 t = vertex.m_vecTangent + (vecTangents - vertex.m_vecTangent) * fAmount;
        if (n.Length() != 0.0f)
            n.Normalize();
        if (t.Length() != 0.0f)
            t.Normalize();
        // Binormal and tangent are rebuilt so that both are perpendicular to the new normal:
        // normal (0, 0, 1) and tangent (1, 0, 0) give binormal (0, 1, 0). The stored binormal is
        // not consulted, so the frame's handedness comes from this product.
        const SVector3 b = n.Cross(t);
        vertex.m_vecNormal = n;
        vertex.m_vecBinormal = b;
        vertex.m_vecTangent = b.Cross(n);
    }
}
