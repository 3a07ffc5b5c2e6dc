/*
 * Builds a branch's weld skin, a thin overlay mesh around its base that fades the texture
 * coordinates of the weld band into those of the branch. Both builders read the finished main
 * skin, the spine points and the band in m_pWeld, and leave the weld skin's counts reset when the
 * inputs do not allow a weld. BuildWeldSkin works ring by ring and needs rings that match the
 * band, while BuildFeatureWeldSkin picks whole triangles and looks the band up by ring fraction.
 * Each stores a blend weight in m_afLodData[3], near 1 at the base and 0 at the far edge. Each
 * ends by pulling the main skin inward, so a second run on the same record would pull it again.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/CNoiseGenerator.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/branch/SWeldBand.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <vector>

namespace
{
constexpr float kfWeldSkinPi = std::numbers::pi_v<float>;

// The amplitude is only stored here. BuildWeldSkin multiplies its samples by m_fAmplitude, but
// BuildFeatureWeldSkin uses a literal 0.9, so a new value must be changed in both places.
CNoiseGenerator MakeWeldBlendNoise(float fFrequency, std::int32_t nSeed)
{
    CNoiseGenerator noise;
    noise.m_nSeed = nSeed;
    noise.m_fFrequency = fFrequency;
    noise.m_eNoiseType = CNoiseGenerator::eValueCubic;
    noise.m_eFractalType = CNoiseGenerator::eFractalNone;
    noise.m_nOctaves = 3;
    noise.m_fLacunarity = 2.0f;
    noise.m_fGain = 0.5f;
    // Equals 1 / (1 + 0.5 + 0.25), the normaliser for three octaves at a gain of 0.5, so it has to
    // follow changes to either of those.
    noise.m_fFractalBounding = 0.5714286f;
    noise.m_fAmplitude = 0.9f;
    return noise;
}

// Position and the three frame vectors from a to b by t, the vectors renormalised.
void LerpWeldFrame(SMeshVertex& out, const SMeshVertex& a, const SMeshVertex& b, float t)
{
    // out may be the same object as a or b, as in the top row of BuildWeldSkin: each field is
    // computed in full before it is stored, and no later field reads it. Fields other than these
    // four keep what out already held.
    out.m_vecPosition = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * t;
    out.m_vecNormal = (a.m_vecNormal + (b.m_vecNormal - a.m_vecNormal) * t).Normalized();
    out.m_vecBinormal = (a.m_vecBinormal + (b.m_vecBinormal - a.m_vecBinormal) * t).Normalized();
    out.m_vecTangent = (a.m_vecTangent + (b.m_vecTangent - a.m_vecTangent) * t).Normalized();
}


// Strict ordering by x, then y, then z, with no tolerance. Used as a map key it merges only
// vertices whose coordinates compare equal; positions that differ by rounding stay separate.
struct SWeldPositionLess
{
    bool operator()(const SVector3& a, const SVector3& b) const
    {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        return a.z < b.z;
    }
};
} // namespace

// Interpolates a ring of the skin at fraction x of its width, where 0 is the first vertex and 1
// the last. With 9 vertices and x = 0.3, s is 2.4, so the result lies 0.4 of the way from vertex 2
// to vertex 3. An empty ring leaves out untouched, and the frame vectors are not renormalised.
void CBranchNode::SampleSkinRing(const SSkinMesh& skin, const SSpinePoint& point, float x, SMeshVertex& out)
{
    const int n = point.m_nVertexCount;
    if (n <= 0)
        return;
    const float s = float(n - 1) * x;
    const int b = std::clamp(int(std::trunc(s)), 0, n - 1);
    // At x = 1 both indices land on the last vertex, which keeps the read inside the ring.
    const int c = std::min(b + 1, n - 1);
    const float t = s - float(b);
    const SMeshVertex& va = skin.m_pVertices[point.m_nFirstVertex + b];
    const SMeshVertex& vb = skin.m_pVertices[point.m_nFirstVertex + c];
    // Copies the fields that are not interpolated, such as m_afLodData, from the lower vertex.
    out = va;
    out.m_vecPosition = va.m_vecPosition + (vb.m_vecPosition - va.m_vecPosition) * t;
    out.m_vecNormal = va.m_vecNormal + (vb.m_vecNormal - va.m_vecNormal) * t;
    out.m_vecBinormal = va.m_vecBinormal + (vb.m_vecBinormal - va.m_vecBinormal) * t;
    out.m_vecTangent = va.m_vecTangent + (vb.m_vecTangent - va.m_vecTangent) * t;
    for (int k = 0; k < 2; ++k)
        out.m_afTexCoords[k] = va.m_afTexCoords[k] + (vb.m_afTexCoords[k] - va.m_afTexCoords[k]) * t;
}

// Copies the lowest rows of the main skin, cuts the last one at the height where the blend ends,
// and stitches that cut row to the row below. It relies on column i of the band and column i of
// each ring lying on the same line along the branch.
void CBranchNode::BuildWeldSkin(SBranchLodGeometry& record)
{
    SSkinMesh& weld = record.m_sWeldSkin;
    SSkinMesh& main = record.m_sMainSkin;
    const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    const float fBlend = std::clamp(GetFloatSetting(R_SKIN_WELDING_BLEND_TEXTURE), 0.0f, 5.0f);
    const SWeldBand* pBand = m_pWeld.get();
    const int K = pBand != nullptr ? pBand->m_nWeldRing : 0;
    const int W = pBand != nullptr ? pBand->GetPointCount() : 0;
    // The rings up to K + 1 must be the band's size; anything else cannot be stitched.
    bool bBuild = GetIntSetting(R_SKIN_TYPE) == 0 && fBlend > 0.0f && !TestState(NS_EXTENSION) && pBand != nullptr &&
                  pBand->m_bValid && m_fRadius > 0.0f && K >= 1 && W >= 2 && int(aPoints.size()) > K + 1;
    for (int g = 0; bBuild && g <= K + 1; ++g)
    {
        const SSpinePoint& point = aPoints[std::size_t(g)];
        // Rings have to be packed one after another from vertex 0, because the index copy further
        // down reuses main skin indices unchanged as weld indices.
        bBuild = point.m_nVertexCount == W && point.m_nFirstVertex == g * W &&
                 std::uint32_t(point.m_nFirstVertex + W) <= main.m_uiNumVertices;
    }
    if (!bBuild)
    {
        weld.ResetCounts();
        return;
    }
    weld.ClearQuadIndices(false);

    auto ringVertex = [&](int g, int i) -> const SMeshVertex& {
        return main.m_pVertices[aPoints[std::size_t(g)].m_nFirstVertex + i];
    };
    // aD2 holds, per column, the distance between the band's two outer rings. blendTexture divides
    // by it later.
    std::vector<float> aD2(std::size_t(W), 0.0f);
    float fMinD2 = 0.0f;
    float fMaxD1 = 0.0f;
    for (int i = 0; i < W; ++i)
    {
        const float d1 = (ringVertex(K, i).m_vecPosition - ringVertex(0, i).m_vecPosition).Length();
        aD2[std::size_t(i)] =
            (pBand->m_aRing0[std::size_t(i)].m_vecPosition - pBand->m_aRing2[std::size_t(i)].m_vecPosition).Length();
        fMinD2 = i == 0 ? aD2[0] : std::min(fMinD2, aD2[std::size_t(i)]);
        fMaxD1 = std::max(fMaxD1, d1);
    }
    // h is the blend height as a fraction of the K rows. It pairs the narrowest band gap with the
    // longest column, so the tightest column sets the limit for the whole ring.
    const float h = fMaxD1 > 0.0f ? fBlend * fMinD2 / fMaxD1 : 0.0f;
    // n is the number of rows, the last being the first one at or above h. With K = 4 and h = 0.6,
    // row 3 (0.75) is the first to reach it, so n = 4. If no row below K reaches h, all K + 1 rows
    // are used.
    int n = K + 1;
    for (int i = 0; i < K; ++i)
        if (float(i) / float(K) >= h)
        {
            n = i + 1;
            break;
        }
    // A zero h stops at row 0 and gives n = 1, which has no band to draw. Leaving here also keeps
    // h above zero for the division in weight.
    if (n <= 1)
    {
        weld.ResetCounts();
        return;
    }

    // Every weld vertex takes m_fBinormalW from the first vertex of the parent's skin, or 0 when
    // the parent has none, in place of the branch's own value.
    float fParentRandom = 0.0f;
    if (CNode* pParent = GetParentNode())
        if (const SSkinMesh* pParentSkin = pParent->GetGeometryPartBuffer(0, 0);
            pParentSkin != nullptr && pParentSkin->m_uiNumVertices > 0 && pParentSkin->m_pVertices != nullptr)
            fParentRandom = pParentSkin->m_pVertices[0].m_fBinormalW;

    // The rows below the top hold W vertices each. The top row holds 2W - 1, with an extra vertex
    // between each pair of columns where the cut crosses the quad's diagonal: (n - 1)W + 2W - 1.
    weld.ResizeVertices(std::uint32_t((n + 1) * W - 1));
    const float C = GetFloatSetting(R_SKIN_WELDING_BLEND_CONTRAST);
    const CNoiseGenerator noise = MakeWeldBlendNoise(GetFloatSetting(R_SKIN_WELDING_BLEND_NOISE) * 1.75f,
                                                     C != 0.0f ? std::int32_t(GetSeedId()) : 1337);
    // The noise is stretched by the distance from the band centre to ring K, measured in branch
    // radii. A distance of 3 radii gives a scale of 3.75, so v from 0 to 1 covers only about 0.27
    // of the noise axis.
    const float fCentreDistance = (pBand->m_vecCentre - aPoints[std::size_t(K)].m_vecPosition).Length() / m_fRadius;
    const float fScale = fCentreDistance != 0.0f ? 1.25f * fCentreDistance : 1.0f;
    auto weight = [&](float d, float v, float fAngle) {
        float w = 1.0f - d / h;
        if (C > 0.0f)
        {
            // The factor 1 - 2|0.5 - w| is 0 at w = 0 and w = 1 and peaks at 0.5, so noise breaks
            // up the middle of the fade but leaves both ends fixed. Sampling by the cosine gives
            // the first and last columns, a full turn apart, the same noise.
            w += noise.GetNoise2D(v / fScale, std::cos(fAngle)) * noise.m_fAmplitude * C *
                 ((1.0f - 2.0f * std::fabs(0.5f - w)) * C);
            w = std::clamp(w, 0.0f, 1.0f);
        }
        return w;
    };
    auto blendTexture = [&](SMeshVertex& vertex, int i) {
        const SMeshVertex& r0 = pBand->m_aRing0[std::size_t(i)];
        const SMeshVertex& r2 = pBand->m_aRing2[std::size_t(i)];
        const float d2 = aD2[std::size_t(i)];
        // Measures from the vertex's position, so it must run after the top row has been moved to
        // the cut. A zero gap falls back to the first ring's coordinates.
        const float c = d2 != 0.0f ? std::min((vertex.m_vecPosition - r0.m_vecPosition).Length() / d2, 1.0f) : 0.0f;
        for (int k = 0; k < 2; ++k)
            vertex.m_afTexCoords[k] = r0.m_afTexCoords[k] + (r2.m_afTexCoords[k] - r0.m_afTexCoords[k]) * c;
    };

    // Rows can run in parallel because each writes only its own slots and the main skin is merely
    // read until the loop has ended.
    SMeshVertex* pOut = weld.m_pVertices;
    SMeshVertexExtra* pOutExtra = weld.m_pVertexExtras;
    const std::uint32_t* pMainIndices = main.m_pIndices;
    const std::uint32_t uiMainIndices = main.m_uiNumIndices;
#pragma omp parallel for schedule(static) if (!omp_in_parallel())
    for (int g = 0; g < n; ++g)
    {
        const bool bTop = g == n - 1;
        const float v = float(g) / float(K);
        const int nFirst = aPoints[std::size_t(g)].m_nFirstVertex;
        const std::uint32_t uiRowStart = std::uint32_t(g * W);
        float t = v;
        float d = v;
        // Only the top row can lie above h. It is slid back between its own row and the one below:
        // with K = 4, h = 0.6 and g = 3, p is 0.5, v is 0.75 and t is 0.4. Its weight then uses d
        // = h, which gives 0.
        if (v > h)
        {
            const float p = float(g - 1) / float(K);
            t = (h - p) / (v - p);
            d = h;
        }
        for (int i = 0; i < W; ++i)
        {
            // In the top row the columns take the even slots, leaving the odd ones for the
            // diagonal vertices.
            const std::uint32_t uiSlot = uiRowStart + std::uint32_t(bTop ? 2 * i : i);
            SMeshVertex& vertex = pOut[uiSlot];
            vertex = main.m_pVertices[nFirst + i];
            pOutExtra[uiSlot] = main.m_pVertexExtras[nFirst + i];
            vertex.m_fBinormalW = fParentRandom;
            if (v > h)
                LerpWeldFrame(vertex, ringVertex(g - 1, i), vertex, t);
            blendTexture(vertex, i);
            // The extras keep the branch's own texture coordinates, while the vertex itself now
            // carries the band's, so both are available for blending.
            pOutExtra[uiSlot].m_afValues0[0] = main.m_pVertices[nFirst + i].m_afTexCoords[0];
            pOutExtra[uiSlot].m_afValues0[1] = main.m_pVertices[nFirst + i].m_afTexCoords[1];
            vertex.m_afLodData[3] = weight(d, v, 2.0f * kfWeldSkinPi * float(i) / float(W - 1));
        }
        if (!bTop)
            continue;
        const int nLower = aPoints[std::size_t(g - 1)].m_nFirstVertex;
        for (int i = 1; i < W; ++i)
        {
            // The diagonal of the quad between columns i - 1 and i, as the main skin cut it.
            const std::uint32_t uiUpLeft = std::uint32_t(nFirst + i - 1);
            const std::uint32_t uiUpRight = std::uint32_t(nFirst + i);
            const std::uint32_t uiLowLeft = std::uint32_t(nLower + i - 1);
            const std::uint32_t uiLowRight = std::uint32_t(nLower + i);
            std::uint32_t uiLowEnd = uiLowRight;
            std::uint32_t uiUpEnd = uiUpLeft;
            // Whichever pair of opposite corners shares a triangle is the diagonal. If neither
            // pair is found, the upper left to lower right default stands. This scans the whole
            // index list for each column.
            for (std::uint32_t f = 0; f + 2 < uiMainIndices; f += 3)
            {
                const std::uint32_t* pTri = pMainIndices + f;
                auto holds = [pTri](std::uint32_t a) { return pTri[0] == a || pTri[1] == a || pTri[2] == a; };
                if (holds(uiUpLeft) && holds(uiLowRight))
                {
                    uiLowEnd = uiLowRight;
                    uiUpEnd = uiUpLeft;
                }
                else if (holds(uiUpRight) && holds(uiLowLeft))
                {
                    uiLowEnd = uiLowLeft;
                    uiUpEnd = uiUpRight;
                }
            }
            const std::uint32_t uiSlot = uiRowStart + std::uint32_t(2 * i - 1);
            SMeshVertex& vertex = pOut[uiSlot];
            const SMeshVertex& lower = main.m_pVertices[uiLowEnd];
            const SMeshVertex& upper = main.m_pVertices[uiUpEnd];
            vertex = upper;
            pOutExtra[uiSlot] = main.m_pVertexExtras[uiUpEnd];
            vertex.m_fBinormalW = fParentRandom;
            LerpWeldFrame(vertex, lower, upper, t);
            for (int k = 0; k < 2; ++k)
            {
                vertex.m_afTexCoords[k] = lower.m_afTexCoords[k] + (upper.m_afTexCoords[k] - lower.m_afTexCoords[k]) * t;
                pOutExtra[uiSlot].m_afValues0[k] = vertex.m_afTexCoords[k];
            }
            vertex.m_afLodData[3] = weight(d, v, 2.0f * kfWeldSkinPi * (float(i) - 0.5f) / float(W - 1));
        }
        // The extra vertices take their final texture coordinates from their neighbours in the
        // row, so the even slots must already be complete.
        for (int i = 1; i < W; ++i)
        {
            const std::uint32_t uiSlot = uiRowStart + std::uint32_t(2 * i - 1);
            const SMeshVertex& left = pOut[uiSlot - 1];
            const SMeshVertex& right = pOut[uiSlot + 1];
            const SMeshVertexExtra& leftExtra = pOutExtra[uiSlot - 1];
            const SMeshVertexExtra& rightExtra = pOutExtra[uiSlot + 1];
            for (int k = 0; k < 2; ++k)
            {
                pOut[uiSlot].m_afTexCoords[k] =
                    left.m_afTexCoords[k] + (right.m_afTexCoords[k] - left.m_afTexCoords[k]) * t;
                pOutExtra[uiSlot].m_afValues0[k] =
                    leftExtra.m_afValues0[k] + (rightExtra.m_afValues0[k] - leftExtra.m_afValues0[k]) * t;
            }
        }
    }

    // Bands of the rows below the top share the main skin's vertex numbering.
    const std::uint32_t uiCopied = std::min(std::uint32_t(std::max(aPoints[std::size_t(n - 2)].m_nFirstIndex, 0)),
                                            uiMainIndices);
    weld.ResizeIndices(uiCopied + std::uint32_t(9 * (W - 1)));
    // These indices stop where the band starting at ring n - 2 begins; that band is replaced by
    // the strip below, since its upper edge is now the cut row.
    std::copy(pMainIndices, pMainIndices + uiCopied, weld.m_pIndices);
    weld.ResetStrip();
    std::uint32_t uiEmitted = uiCopied;
    const std::uint32_t uiTop = std::uint32_t((n - 1) * W);
    const std::uint32_t uiBelow = std::uint32_t(aPoints[std::size_t(n - 2)].m_nFirstVertex);
    // Each column pushes top 2i, below i, top 2i + 1, below i + 1, and the next column repeats
    // that last lower vertex. This yields three triangles with area per column, matching the 9
    // indices reserved, plus degenerate ones at the joins.
    for (int i = 0; i < W; ++i)
    {
        weld.PushStripVertex(uiTop + std::uint32_t(2 * i), uiEmitted);
        weld.PushStripVertex(uiBelow + std::uint32_t(i), uiEmitted);
        if (i < W - 1)
        {
            weld.PushStripVertex(uiTop + std::uint32_t(2 * i + 1), uiEmitted);
            weld.PushStripVertex(uiBelow + std::uint32_t(i + 1), uiEmitted);
        }
    }
    weld.SetIndexCount(uiEmitted);

    // The main skin steps just inside the weld skin where the two overlap.
    for (int m = 0; m < n; ++m)
    {
        const SSpinePoint& point = aPoints[std::size_t(m)];
        // The pull falls off with the square of the row: 1% of the radius at row 0 and, with n =
        // 4, 0.75% at row 2. It must follow the weld copy, which takes its positions from the
        // unmoved main skin.
        const float fPull = m_fRadius * 0.01f * (1.0f - (float(m) / float(n)) * (float(m) / float(n)));
        for (int i = 0; i < point.m_nVertexCount; ++i)
        {
            SMeshVertex& vertex = main.m_pVertices[point.m_nFirstVertex + i];
            const SVector3 vecToCentre = (point.m_vecPosition - vertex.m_vecPosition).Normalized();
            vertex.m_vecPosition += vecToCentre * fPull;
        }
    }
}

// Makes the weld skin from whole main skin triangles near the base, so ring sizes need not match
// the band. Nothing is cut: a triangle that crosses the limit is kept in full, and its outer
// corners fade to zero weight.
void CBranchNode::BuildFeatureWeldSkin(SBranchLodGeometry& record)
{
    SSkinMesh& weld = record.m_sWeldSkin;
    SSkinMesh& main = record.m_sMainSkin;
    const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    const SWeldBand* pBand = m_pWeld.get();
    const int K = pBand != nullptr ? pBand->m_nWeldRing : 0;
    if (pBand == nullptr || K < 1 || K >= int(aPoints.size()) || pBand->m_aRing0.empty())
    {
        weld.ResetCounts();
        return;
    }
    const float Dp = aPoints[std::size_t(K - 1)].m_fPositionFraction;
    // T is the blend limit along the branch. If ring K - 1 sits at 0.4 and the setting is 0.5, T
    // is 0.2. A setting above 1 is capped, so the limit does not pass that ring.
    const float T = Dp * std::clamp(GetFloatSetting(R_SKIN_WELDING_BLEND_TEXTURE), 0.0f, 1.0f);
    if (!(T > 0.0f))
    {
        weld.ResetCounts();
        return;
    }
    // Ring fraction and distance along the branch, as the skin builders store them.
    auto fractionU = [&main](std::uint32_t i) { return main.m_pVertexExtras[i].m_afValues24[0]; };
    auto fractionV = [&main](std::uint32_t i) { return main.m_pVertexExtras[i].m_afValues7[6]; };

    std::map<SVector3, std::uint32_t, SWeldPositionLess> mapVertices;
    std::vector<std::uint32_t> aSources;
    std::vector<std::uint32_t> aIndices;
    for (std::uint32_t f = 0; f + 2 < main.m_uiNumIndices; f += 3)
    {
        const std::uint32_t* pTri = main.m_pIndices + f;
        // A triangle is dropped only when all three corners lie beyond T.
        if (fractionV(pTri[0]) > T && fractionV(pTri[1]) > T && fractionV(pTri[2]) > T)
            continue;
        for (int c = 0; c < 3; ++c)
        {
            // The first main vertex met at a position supplies all the data for its weld vertex;
            // later ones at the same position reuse its index. aSources maps weld vertices back to
            // main vertices.
            const auto [it, bNew] =
                mapVertices.emplace(main.m_pVertices[pTri[c]].m_vecPosition, std::uint32_t(aSources.size()));
            if (bNew)
                aSources.push_back(pTri[c]);
            aIndices.push_back(it->second);
        }
    }
    weld.ClearQuadIndices(false);
    weld.ResizeIndices(std::uint32_t(aIndices.size()));
    std::copy(aIndices.begin(), aIndices.end(), weld.m_pIndices);
    weld.ResizeVertices(std::uint32_t(aSources.size()));

    const float fCentreDistance =
        m_fRadius > 0.0f ? (pBand->m_vecCentre - aPoints[std::size_t(K)].m_vecPosition).Length() * 1.25f / m_fRadius
                         : 0.0f;
    const float S = fCentreDistance != 0.0f ? fCentreDistance : 1.0f;
    const float C = GetFloatSetting(R_SKIN_WELDING_BLEND_CONTRAST);
    const CNoiseGenerator noise = MakeWeldBlendNoise(GetFloatSetting(R_SKIN_WELDING_BLEND_NOISE) * 1.75f,
                                                     C != 0.0f ? std::int32_t(GetSeedId()) : 1337);
    for (std::size_t k = 0; k < aSources.size(); ++k)
    {
        const std::uint32_t i = aSources[k];
        const float u = fractionU(i);
        const float v = fractionV(i);
        SMeshVertex& vertex = weld.m_pVertices[k];
        vertex = main.m_pVertices[i];
        weld.m_pVertexExtras[k] = main.m_pVertexExtras[i];
        SMeshVertex O;
        SMeshVertex I;
        SMeshVertex R;
        SWeldBand::SampleRing(O, u, pBand->m_aRing2);
        SWeldBand::SampleRing(I, u, pBand->m_aRing0);
        SampleSkinRing(record.m_sMainSkin, record.m_vSpinePoints[std::size_t(K)], u, R);
        const float fDenominator = (R.m_vecPosition - I.m_vecPosition).Length();
        // d is how far the vertex has moved from the band's inner sample, relative to the gap to
        // ring K of the main skin at the same fraction. At 0 it takes the texture and frame of
        // m_aRing0, at 1 those of m_aRing2; its position stays that of the main skin.
        const float d = fDenominator != 0.0f
                            ? std::min((vertex.m_vecPosition - I.m_vecPosition).Length() / fDenominator, 1.0f)
                            : 0.0f;
        for (int c = 0; c < 2; ++c)
            vertex.m_afTexCoords[c] = I.m_afTexCoords[c] + (O.m_afTexCoords[c] - I.m_afTexCoords[c]) * d;
        vertex.m_vecNormal = (I.m_vecNormal + (O.m_vecNormal - I.m_vecNormal) * d).Normalized();
        vertex.m_vecTangent = (I.m_vecTangent + (O.m_vecTangent - I.m_vecTangent) * d).Normalized();
        vertex.m_vecBinormal = (I.m_vecBinormal + (O.m_vecBinormal - I.m_vecBinormal) * d).Normalized();
        // With T = 0.2, a vertex at 0.05 gets 0.75. Corners of crossing triangles that lie past T
        // would go negative, hence the clamp.
        float w = std::clamp(1.0f - v / T, 0.0f, 1.0f);
        if (C > 0.0f)
        {
            w += (1.0f - std::fabs(0.5f - w) * 2.0f) * C *
                 (noise.GetNoise2D(v / Dp / S, std::cos(2.0f * kfWeldSkinPi * u)) * 0.9f * C);
            w = std::clamp(w, 0.0f, 1.0f);
        }
        vertex.m_afLodData[3] = w;
    }
    // The main skin steps just inside the weld copy near the base.
    for (const std::uint32_t i : aSources)
    {
        const float R = Dp > 0.0f ? fractionV(i) / Dp : 2.0f;
        if (R > 1.0f)
            continue;
        SMeshVertex& vertex = main.m_pVertices[i];
        const SVector3& vecCentre = main.m_pVertexExtras[i].m_vLodSource;
        // Moves the vertex by a share of its own distance to m_vLodSource, not of the branch
        // radius: 1% at the base, 0.75% halfway to Dp and nothing at Dp.
        vertex.m_vecPosition += (vecCentre - vertex.m_vecPosition) * ((1.0f - R * R) * 0.01f);
    }
}
