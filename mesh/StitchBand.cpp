#include "mesh/StitchBand.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SSpinePoint.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Stands for a ring with no next step: both rings at their end stop the strip.
constexpr float kfBandRingDone = 9999.0f;
constexpr float kfBandStripEnd = 9000.0f;

// Whole turns added until the value reaches the limit; values far below it jump most of the way
// at once, where adding 1 would no longer change a float.
float BandRaiseByTurns(float fU, float fLimit)
{
    if (!std::isfinite(fU) || !std::isfinite(fLimit))
        return fU;
    if (fLimit - fU > 64.0f)
        fU += std::floor(fLimit - fU) - 2.0f;
    while (fU < fLimit)
        fU += 1.0f;
    return fU;
}

// The unwrapped progress of one ring of a strip along U.
struct SBandRingWalk
{
    std::int32_t m_nLast = 0;
    std::int32_t m_nAt = 0;
    float m_fStartU = 0.0f;
    float m_fMaxU = 0.0f;

    float Progress(const SMeshVertex* pVertices)
    {
        if (m_nAt >= m_nLast)
            return kfBandRingDone;
        // A wrap past the seam shows as a drop of more than a quarter turn.
        const float fU = BandRaiseByTurns(pVertices[m_nAt + 1].m_afTexCoords[0], m_fMaxU - 0.25f);
        m_fMaxU = std::max(m_fMaxU, fU);
        return m_fMaxU - m_fStartU;
    }
};
} // namespace

void ComputeLoopLengths(const std::vector<SMeshVertex>& aLoop, std::vector<float>& afLengths, float& fTotal)
{
    afLengths.assign(aLoop.size(), 0.0f);
    fTotal = 0.0f;
    for (std::size_t k = 1; k < aLoop.size(); ++k)
    {
        fTotal += (aLoop[k].m_vecPosition - aLoop[k - 1].m_vecPosition).Length();
        afLengths[k] = fTotal;
    }
}

void SampleLoopAtFraction(SVector3& vecPoint, const std::vector<SMeshVertex>& aLoop, const std::vector<float>& afLengths,
                          float fTotal, float fFraction)
{
    if (aLoop.empty())
        return;
    const float fLength = fFraction * fTotal;
    const std::size_t nCount = std::min(aLoop.size(), afLengths.size());
    if (aLoop.size() < 2 || !(fLength < fTotal))
    {
        vecPoint = aLoop.back().m_vecPosition;
        return;
    }
    for (std::size_t i = 1; i < nCount; ++i)
    {
        if (!(afLengths[i] > fLength))
            continue;
        std::size_t k = i - 1;
        while (k > 0 && afLengths[k] == afLengths[i])
            --k;
        const float fStep = afLengths[i] - afLengths[k];
        const float fT = fStep != 0.0f ? (fLength - afLengths[k]) / fStep : 0.0f;
        vecPoint = aLoop[k].m_vecPosition + (aLoop[i].m_vecPosition - aLoop[k].m_vecPosition) * fT;
        return;
    }
    vecPoint = aLoop.back().m_vecPosition;
}

void TriangulateBand(SSkinMesh& band, std::vector<SSpinePoint>& aSpine)
{
    std::uint64_t uCount = 0;
    bool bRingsFit = aSpine.size() >= 2;
    for (std::size_t i = 0; i < aSpine.size() && bRingsFit; ++i)
    {
        const SSpinePoint& point = aSpine[i];
        bRingsFit = point.m_nFirstVertex >= 0 && point.m_nVertexCount >= 1 &&
                    std::uint64_t(point.m_nFirstVertex) + std::uint64_t(point.m_nVertexCount) <= band.m_uiNumVertices;
        if (i + 1 < aSpine.size())
            uCount += 3 * std::uint64_t(point.m_nVertexCount + aSpine[i + 1].m_nVertexCount - 2);
    }
    if (!bRingsFit || uCount > 0xFFFFFFFFu)
    {
        band.SetIndexCount(0);
        return;
    }
    band.ResizeIndices(std::uint32_t(uCount));
    std::uint32_t uiAt = 0;
    for (std::size_t i = 0; i + 1 < aSpine.size(); ++i)
    {
        aSpine[i].m_nFirstIndex = std::int32_t(uiAt);
        SBandRingWalk aRing[2];
        for (int r = 0; r < 2; ++r)
        {
            const SSpinePoint& point = aSpine[i + std::size_t(r)];
            aRing[r].m_nLast = point.m_nFirstVertex + point.m_nVertexCount - 1;
            aRing[r].m_nAt = point.m_nFirstVertex;
            aRing[r].m_fStartU = band.m_pVertices[point.m_nFirstVertex].m_afTexCoords[0];
            aRing[r].m_fMaxU = aRing[r].m_fStartU;
        }
        float afProgress[2] = {aRing[0].Progress(band.m_pVertices), aRing[1].Progress(band.m_pVertices)};
        while (!(afProgress[0] > kfBandStripEnd && afProgress[1] > kfBandStripEnd))
        {
            const int r = afProgress[0] < afProgress[1] ? 0 : 1;
            band.m_pIndices[uiAt++] = std::uint32_t(aRing[1].m_nAt);
            band.m_pIndices[uiAt++] = std::uint32_t(aRing[0].m_nAt);
            band.m_pIndices[uiAt++] = std::uint32_t(++aRing[r].m_nAt);
            afProgress[r] = aRing[r].Progress(band.m_pVertices);
        }
    }
}

void SplitBandSeam(SSkinMesh& band)
{
    const std::uint32_t uiVertices = band.m_uiNumVertices;
    std::vector<SMeshVertex> aVertices(band.m_pVertices, band.m_pVertices + uiVertices);
    std::vector<SMeshVertexExtra> aExtras(band.m_pVertexExtras, band.m_pVertexExtras + uiVertices);
    std::vector<std::uint32_t> auIndices(band.m_pIndices, band.m_pIndices + band.m_uiNumIndices);
    const std::size_t nTriangleEnd = auIndices.size() - auIndices.size() % 3;
    bool bSplit = false;
    for (std::size_t t = 0; t < nTriangleEnd; t += 3)
    {
        if (auIndices[t] >= uiVertices || auIndices[t + 1] >= uiVertices || auIndices[t + 2] >= uiVertices)
            continue;
        bool bHigh = false;
        bool bLow = false;
        for (std::size_t k = 0; k < 3; ++k)
        {
            const float fU = aVertices[auIndices[t + k]].m_afTexCoords[0];
            bHigh = bHigh || fU > 0.667f;
            bLow = bLow || fU < 0.33f;
        }
        if (!bHigh || !bLow)
            continue;
        const auto uiFirst = std::uint32_t(aVertices.size());
        for (std::size_t k = 0; k < 3; ++k)
        {
            SMeshVertex copy = aVertices[auIndices[t + k]];
            copy.m_afTexCoords[0] = BandRaiseByTurns(copy.m_afTexCoords[0], 0.667f);
            aVertices.push_back(copy);
            auIndices[t + k] = 0;
        }
        auIndices.insert(auIndices.end(), {uiFirst, uiFirst + 1, uiFirst + 2});
        bSplit = true;
    }
    // The copies get fresh extra records: SetFromArrays initialises those past the given ones.
    if (bSplit)
        band.SetFromArrays(aVertices, auIndices, &aExtras, nullptr);
}
