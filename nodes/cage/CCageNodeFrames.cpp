#include "nodes/cage/CCageNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SCageFace.h"
#include "nodes/cage/SCageRefineCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
constexpr int knCageChannels = SSubdivisionParticipant::knChannels;
constexpr int knCageWindGames = 6;
constexpr int knCageWindEffects = 7;
// Wind weights below this are dropped.
constexpr float kfCageMinimumWindWeight = 0.1f;
constexpr std::uint32_t kuCageNone = ~0u;

int CageRound(float fValue)
{
    return int(fValue + 0.5f);
}

SVector3 CageNormalised(const SVector3& vec)
{
    const float fLength = vec.Length();
    return fLength > 0.0f ? vec / fLength : vec;
}

// The words of an output vertex that differ between corners of one refined vertex of one
// participant and channel: texture coordinates, the carried word and the four wind weights.
struct SCageVaryingWords
{
    float m_afWords[7];
};

SCageVaryingWords CageVaryingWords(const CCageNode::SFaceVarying& afValues, bool bWind, int nWeightCount)
{
    SCageVaryingWords words{};
    words.m_afWords[0] = afValues[2];
    words.m_afWords[1] = afValues[3];
    words.m_afWords[2] = afValues[8];
    for (int w = 0; w < 4; ++w)
    {
        float fWeight = 0.0f;
        if (bWind)
        {
            fWeight = w < nWeightCount ? afValues[std::size_t(4 + w)] : 0.0f;
            if (fWeight < kfCageMinimumWindWeight)
                fWeight = 0.0f;
        }
        words.m_afWords[3 + w] = fWeight;
    }
    return words;
}
} // namespace

void CCageNode::OutputUnrefinedCage()
{
    std::vector<SFaceVarying> aCornerValues;
    aCornerValues.reserve(m_vecQuadIndices.size());
    for (std::size_t q = 0; q < m_vecQuadRecords.size(); ++q)
    {
        for (const SCageFace::SCorner& corner : m_vecQuadRecords[q]->m_aCorners)
        {
            SFaceVarying afValues{};
            afValues[0] = float(m_vecQuadParticipants[q]);
            afValues[1] = float(q);
            afValues[2] = corner.m_afTexCoords[0];
            afValues[3] = corner.m_afTexCoords[1];
            std::copy(corner.m_afWind, corner.m_afWind + 4, afValues.begin() + 4);
            afValues[8] = corner.m_fExtra;
            aCornerValues.push_back(afValues);
        }
    }
    ComputeCageFrames(m_vecCagePositions, aCornerValues, m_vecQuadIndices);
}

bool CCageNode::ComputeCageFrames(const std::vector<SVector3>& aPositions,
                                  const std::vector<SFaceVarying>& aCornerValues,
                                  const std::vector<std::int32_t>& anQuadIndices)
{
    const std::size_t uiQuads = std::min(anQuadIndices.size(), aCornerValues.size()) / 4;
    return WriteCageSurface(aPositions, anQuadIndices.data(), uiQuads, aCornerValues.data(), nullptr, nullptr);
}

bool CCageNode::WriteCageSurface(const std::vector<SVector3>& aPositions, const std::int32_t* pnQuadIndices,
                                 std::size_t uiQuads, const SFaceVarying* pValues,
                                 const std::int32_t* pnCornerValues, const std::int32_t* pnQuadOrigins)
{
    if (!m_pRefineCache)
        m_pRefineCache = std::make_unique<SCageRefineCache>();
    SCageRefineCache& cache = *m_pRefineCache;
    const auto valuesOf = [&](std::size_t uiCorner) -> const SFaceVarying& {
        return pValues[pnCornerValues != nullptr ? std::size_t(pnCornerValues[uiCorner]) : uiCorner];
    };
    const int nQuads = int(uiQuads);
    const std::size_t uiParticipants = m_vecParticipants.size();

    // Each quad's participant and channel; any quad naming no registered quad or participant stops
    // the pass before anything is written.
    cache.m_auQuadOwner.resize(uiQuads);
    int nInvalid = 0;
#pragma omp parallel for schedule(static) reduction(+ : nInvalid)
    for (int q = 0; q < nQuads; ++q)
    {
        int nQuad = -1;
        int nParticipant = -1;
        if (pnQuadOrigins != nullptr)
        {
            nQuad = pnQuadOrigins[q];
            nParticipant = nQuad >= 0 && std::size_t(nQuad) < m_vecQuadParticipants.size()
                               ? int(m_vecQuadParticipants[std::size_t(nQuad)])
                               : -1;
        }
        else
        {
            const SFaceVarying& first = valuesOf(4 * std::size_t(q));
            nQuad = first[1] < 0.0f ? -1 : CageRound(first[1]);
            nParticipant = first[0] < 0.0f ? -1 : CageRound(first[0]);
        }
        bool bValid = nQuad >= 0 && std::size_t(nQuad) < m_vecQuadRecords.size() && nParticipant >= 0 &&
                      std::size_t(nParticipant) < uiParticipants &&
                      m_vecParticipants[std::size_t(nParticipant)].m_pNode != nullptr;
        for (int c = 0; c < 4 && bValid; ++c)
        {
            const std::int32_t v = pnQuadIndices[4 * q + c];
            bValid = v >= 0 && std::size_t(v) < aPositions.size();
        }
        if (!bValid)
        {
            ++nInvalid;
            continue;
        }
        const int ch = std::clamp(int(m_vecQuadRecords[std::size_t(nQuad)]->m_nPart), 0, knCageChannels - 1);
        cache.m_auQuadOwner[std::size_t(q)] = std::uint32_t(nParticipant) * knCageChannels + std::uint32_t(ch);
    }
    if (nInvalid > 0)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> Invalid subdivsion surface detected.\n");
        return false;
    }

    // Face normal and binormal of every quad.
    cache.m_aQuadFrames.resize(uiQuads);
#pragma omp parallel for schedule(static)
    for (int q = 0; q < nQuads; ++q)
    {
        const std::int32_t* pnQuad = &pnQuadIndices[4 * q];
        const SVector3& p0 = aPositions[std::size_t(pnQuad[0])];
        const SVector3& p1 = aPositions[std::size_t(pnQuad[1])];
        const SVector3& p2 = aPositions[std::size_t(pnQuad[2])];
        const SVector3& p3 = aPositions[std::size_t(pnQuad[3])];
        const SVector3 e1 = p0 - p2;
        const SVector3 e2 = p1 - p3;
        const float du1 = valuesOf(4 * std::size_t(q))[2] - valuesOf(4 * std::size_t(q) + 2)[2];
        const float du2 = valuesOf(4 * std::size_t(q) + 1)[2] - valuesOf(4 * std::size_t(q) + 3)[2];
        cache.m_aQuadFrames[std::size_t(q)] = {CageNormalised(e1.Cross(e2)), e2 * du1 - e1 * du2};
    }

    // The corners of each vertex in corner order, so that sums run in quad order whatever the
    // thread count.
    const std::size_t uiVertices = aPositions.size();
    const std::size_t uiCorners = 4 * uiQuads;
    cache.m_auFirstCorner.assign(uiVertices + 1, 0u);
    for (std::size_t i = 0; i < uiCorners; ++i)
        ++cache.m_auFirstCorner[std::size_t(pnQuadIndices[i]) + 1];
    for (std::size_t v = 0; v < uiVertices; ++v)
        cache.m_auFirstCorner[v + 1] += cache.m_auFirstCorner[v];
    cache.m_auCorners.resize(uiCorners);
    {
        std::vector<std::uint32_t>& auFill = cache.m_auOutputIndex;
        auFill.assign(cache.m_auFirstCorner.begin(), cache.m_auFirstCorner.end() - 1);
        for (std::size_t i = 0; i < uiCorners; ++i)
            cache.m_auCorners[auFill[std::size_t(pnQuadIndices[i])]++] = std::uint32_t(i);
    }

    const int nWindKind = SVertexAttributes::CurrentMode();
    const bool bWind = nWindKind == knCageWindGames || nWindKind == knCageWindEffects;
    std::vector<int> anWeightCounts(uiParticipants);
    std::vector<SMeshVertex> aTemplates(uiParticipants);
    for (std::size_t p = 0; p < uiParticipants; ++p)
    {
        aTemplates[p].Init();
        m_vecParticipants[p].m_pNode->GetSubdivisionAttributes(aTemplates[p].m_sAttributes);
        anWeightCounts[p] = m_vecParticipants[p].m_pNode->GetWindWeightCount();
    }

    // Per vertex: the frames of both channels, and which earlier corner each corner's output
    // vertex equals (only corners of one refined vertex, participant and channel can).
    cache.m_aFrames.resize(uiVertices);
    cache.m_auRepresentative.resize(uiCorners);
    const int nVertices = int(uiVertices);
#pragma omp parallel for schedule(static)
    for (int v = 0; v < nVertices; ++v)
    {
        std::array<SVector3, 4> aFrame = {SVector3(0, 0, 0), SVector3(0, 0, 0), SVector3(0, 0, 0), SVector3(0, 0, 0)};
        const std::uint32_t uBegin = cache.m_auFirstCorner[std::size_t(v)];
        const std::uint32_t uEnd = cache.m_auFirstCorner[std::size_t(v) + 1];
        for (std::uint32_t k = uBegin; k < uEnd; ++k)
        {
            const std::uint32_t i = cache.m_auCorners[k];
            const std::size_t q = i / 4;
            const std::uint32_t ch = cache.m_auQuadOwner[q] % knCageChannels;
            aFrame[ch] += cache.m_aQuadFrames[q][0];
            aFrame[2 + ch] += cache.m_aQuadFrames[q][1];
        }
        for (SVector3& vec : aFrame)
            vec = CageNormalised(vec);
        cache.m_aFrames[std::size_t(v)] = aFrame;
        for (std::uint32_t k = uBegin; k < uEnd; ++k)
        {
            const std::uint32_t i = cache.m_auCorners[k];
            const std::uint32_t uOwner = cache.m_auQuadOwner[i / 4];
            const std::size_t p = uOwner / knCageChannels;
            const SCageVaryingWords words = CageVaryingWords(valuesOf(i), bWind, anWeightCounts[p]);
            std::uint32_t uRepresentative = i;
            for (std::uint32_t j = uBegin; j < k; ++j)
            {
                const std::uint32_t e = cache.m_auCorners[j];
                if (cache.m_auRepresentative[e] != e || cache.m_auQuadOwner[e / 4] != uOwner)
                    continue;
                const SCageVaryingWords other = CageVaryingWords(valuesOf(e), bWind, anWeightCounts[p]);
                if (std::memcmp(&words, &other, sizeof(words)) == 0)
                {
                    uRepresentative = e;
                    break;
                }
            }
            cache.m_auRepresentative[i] = uRepresentative;
        }
    }

    // Output indices in order of first use, per participant and channel.
    {
        std::vector<std::array<std::size_t, knCageChannels>> aauQuads(uiParticipants, {0, 0});
        for (std::size_t q = 0; q < uiQuads; ++q)
            aauQuads[cache.m_auQuadOwner[q] / knCageChannels][cache.m_auQuadOwner[q] % knCageChannels] += 4;
        for (std::size_t p = 0; p < uiParticipants; ++p)
        {
            SSubdivisionParticipant& participant = m_vecParticipants[p];
            participant.m_auVertexCounts.fill(0u);
            for (int ch = 0; ch < knCageChannels; ++ch)
            {
                participant.m_aQuadIndices[std::size_t(ch)].clear();
                participant.m_aQuadIndices[std::size_t(ch)].reserve(aauQuads[p][std::size_t(ch)]);
            }
        }
    }
    cache.m_auOutputIndex.resize(uiCorners);
    for (std::size_t i = 0; i < uiCorners; ++i)
    {
        const std::uint32_t uOwner = cache.m_auQuadOwner[i / 4];
        SSubdivisionParticipant& participant = m_vecParticipants[uOwner / knCageChannels];
        const std::uint32_t r = cache.m_auRepresentative[i];
        if (r == i)
            cache.m_auOutputIndex[i] = participant.m_auVertexCounts[uOwner % knCageChannels]++;
        else
            cache.m_auOutputIndex[i] = cache.m_auOutputIndex[r];
        participant.m_aQuadIndices[uOwner % knCageChannels].push_back(cache.m_auOutputIndex[i]);
    }

    const CGenerator* pGenerator = GetGenerator();
    const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    const bool bKeepQuads = pModel == nullptr || pModel->IsSubdivisionGeometryQuads();
    const bool bComputeFinished = pModel == nullptr || pModel->IsComputeFinished();
    std::vector<std::array<SSkinMesh*, knCageChannels>> aapSkins(uiParticipants, {nullptr, nullptr});
    for (std::size_t p = 0; p < uiParticipants; ++p)
    {
        for (int ch = 0; ch < knCageChannels; ++ch)
        {
            const SSubdivisionParticipant& participant = m_vecParticipants[p];
            SSkinMesh* pSkin = participant.m_pNode->GetSubdivisionSkin(ch);
            if (pSkin == nullptr)
                continue;
            if (participant.m_aQuadIndices[std::size_t(ch)].empty())
            {
                pSkin->ResetCounts();
                continue;
            }
            pSkin->ResizeVertices(participant.m_auVertexCounts[std::size_t(ch)]);
            aapSkins[p][std::size_t(ch)] = pSkin;
        }
    }

    // Each output vertex is written once, by its first corner, straight into its skin.
    const int nCorners = int(uiCorners);
#pragma omp parallel for schedule(static)
    for (int n = 0; n < nCorners; ++n)
    {
        const std::size_t i = std::size_t(n);
        if (cache.m_auRepresentative[i] != i)
            continue;
        const std::uint32_t uOwner = cache.m_auQuadOwner[i / 4];
        const std::size_t p = uOwner / knCageChannels;
        const std::uint32_t ch = uOwner % knCageChannels;
        SSkinMesh* pSkin = aapSkins[p][ch];
        if (pSkin == nullptr)
            continue;
        const std::size_t v = std::size_t(pnQuadIndices[i]);
        const SFaceVarying& afValues = valuesOf(i);
        SMeshVertex& vertex = pSkin->m_pVertices[cache.m_auOutputIndex[i]];
        vertex = aTemplates[p];
        vertex.m_vecPosition = aPositions[v];
        vertex.m_vecNormal = cache.m_aFrames[v][ch];
        vertex.m_vecBinormal = cache.m_aFrames[v][2 + ch];
        vertex.m_vecTangent = vertex.m_vecBinormal.Cross(vertex.m_vecNormal);
        vertex.m_afTexCoords[0] = afValues[2];
        vertex.m_afTexCoords[1] = afValues[3];
        if (bWind)
        {
            const SCageVaryingWords words = CageVaryingWords(afValues, bWind, anWeightCounts[p]);
            for (int w = 0; w < 4; ++w)
                vertex.m_sAttributes.m_afValues[std::size_t(3 * w + 2)] = words.m_afWords[3 + w];
        }
        // The carried word goes on unchanged; the position's fourth float is 1 again.
        SMeshVertexExtra& extra = pSkin->m_pVertexExtras[cache.m_auOutputIndex[i]];
        extra.Init();
        std::memcpy(&extra.m_afValues16[0], &afValues[8], sizeof(float));
        vertex.m_fPositionW = 1.0f;
    }

    const int nParticipants = int(uiParticipants);
    // Participants own disjoint skins.
#pragma omp parallel for schedule(static)
    for (int p = 0; p < nParticipants; ++p)
    {
        for (int ch = 0; ch < knCageChannels; ++ch)
        {
            SSkinMesh* pSkin = aapSkins[std::size_t(p)][std::size_t(ch)];
            if (pSkin == nullptr)
                continue;
            pSkin->SetQuadIndices(m_vecParticipants[std::size_t(p)].m_aQuadIndices[std::size_t(ch)], bKeepQuads);
            pSkin->ApplyAmbientOcclusion(true, bComputeFinished);
        }
    }
    return true;
}
