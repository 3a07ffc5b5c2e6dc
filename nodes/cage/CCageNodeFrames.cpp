#include "nodes/cage/CCageNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SCageFace.h"
#include "nodes/cage/SCageRefineCache.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr int knCageChannels = SSubdivisionParticipant::knChannels;
constexpr int knCageWindGames = 6;
constexpr int knCageWindEffects = 7;
// Wind weights below this are dropped.
constexpr float kfCageMinimumWindWeight = 0.1f;
constexpr std::uint32_t kuCageNone = ~0u;
// Below this many quads the pass runs on one thread: waking the others costs more than it saves.
constexpr int knCageParallelQuads = 16384;
// From this many skins each thread takes whole skins; below it each skin is filled by all threads.
constexpr int knCageParallelSkins = 16;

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
    const bool bParallel = nQuads >= knCageParallelQuads;

    // Each quad's participant and channel, and its face normal and binormal; any quad naming no
    // registered quad or participant stops the pass before anything is written.
    cache.m_auQuadOwner.resize(uiQuads);
    cache.m_aQuadFrames.resize(uiQuads);
    int nInvalid = 0;
#pragma omp parallel for schedule(static) reduction(+ : nInvalid) if (bParallel)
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
        const std::int32_t* pnQuad = &pnQuadIndices[4 * q];
        for (int c = 0; c < 4 && bValid; ++c)
            bValid = pnQuad[c] >= 0 && std::size_t(pnQuad[c]) < aPositions.size();
        if (!bValid)
        {
            ++nInvalid;
            continue;
        }
        const int ch = std::clamp(int(m_vecQuadRecords[std::size_t(nQuad)]->m_nPart), 0, knCageChannels - 1);
        cache.m_auQuadOwner[std::size_t(q)] = std::uint32_t(nParticipant) * knCageChannels + std::uint32_t(ch);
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
    if (nInvalid > 0)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> Invalid subdivsion surface detected.\n");
        return false;
    }

    // The corners of each vertex in corner order, so that sums run in quad order whatever the
    // thread count. They depend only on the quads, which a cage that only moved hands over again.
    const std::size_t uiVertices = aPositions.size();
    const std::size_t uiCorners = 4 * uiQuads;
    const bool bSameCorners = cache.m_auFirstCorner.size() == uiVertices + 1 &&
                              cache.m_anCornerQuads.size() == uiCorners &&
                              (uiCorners == 0 || std::memcmp(cache.m_anCornerQuads.data(), pnQuadIndices,
                                                             uiCorners * sizeof(std::int32_t)) == 0);
    if (!bSameCorners)
    {
        cache.m_anCornerQuads.assign(pnQuadIndices, pnQuadIndices + uiCorners);
        cache.m_auFirstCorner.assign(uiVertices + 1, 0u);
        for (std::size_t i = 0; i < uiCorners; ++i)
            ++cache.m_auFirstCorner[std::size_t(pnQuadIndices[i]) + 1];
        for (std::size_t v = 0; v < uiVertices; ++v)
            cache.m_auFirstCorner[v + 1] += cache.m_auFirstCorner[v];
        cache.m_auCorners.resize(uiCorners);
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

    // The skins each participant's channels write into.
    const CGenerator* pGenerator = GetGenerator();
    const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    const bool bKeepQuads = pModel == nullptr || pModel->IsSubdivisionGeometryQuads();
    std::vector<std::array<SSkinMesh*, knCageChannels>> aapSkins(uiParticipants, {nullptr, nullptr});
    for (std::size_t p = 0; p < uiParticipants; ++p)
    {
        for (int ch = 0; ch < knCageChannels; ++ch)
            aapSkins[p][std::size_t(ch)] = m_vecParticipants[p].m_pNode->GetSubdivisionSkin(ch);
    }

    // Output indices in order of first use, per participant and channel: the corners are cut into
    // runs, each run counts its new vertices and corners per owner, and the counts of the runs
    // before it give where its own numbering starts.
    const std::size_t uiOwners = uiParticipants * knCageChannels;
    // One run per thread of the team the regions below get (one inside another parallel region).
    const bool bTeam = bParallel && omp_get_active_level() < omp_get_max_active_levels();
    const std::size_t uiRuns = bTeam ? std::size_t(std::max(1, omp_get_max_threads())) : 1;
    std::vector<std::uint32_t>& auRunVertices = cache.m_auRunVertices;
    std::vector<std::uint32_t>& auRunCorners = cache.m_auRunCorners;
    auRunVertices.assign(uiRuns * uiOwners, 0u);
    auRunCorners.assign(uiRuns * uiOwners, 0u);
    const auto runBegin = [&](std::size_t r) { return uiQuads * r / uiRuns * 4; };
    const int nRuns = int(uiRuns);

    // Per vertex: the frames of both channels, and which earlier corner each corner's output
    // vertex equals (only corners of one refined vertex, participant and channel can).
    cache.m_aFrames.resize(uiVertices);
    cache.m_auRepresentative.resize(uiCorners);
    const int nVertices = int(uiVertices);
#pragma omp parallel if (bParallel)
    {
#pragma omp for schedule(static)
        for (int v = 0; v < nVertices; ++v)
        {
            std::array<SVector3, 4> aFrame = {SVector3(0, 0, 0), SVector3(0, 0, 0), SVector3(0, 0, 0),
                                              SVector3(0, 0, 0)};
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
                // Words are made only when a corner's value record is not the candidate's own: one
                // record always gives the same words.
                bool bWords = false;
                SCageVaryingWords words{};
                std::uint32_t uRepresentative = i;
                for (std::uint32_t j = uBegin; j < k; ++j)
                {
                    const std::uint32_t e = cache.m_auCorners[j];
                    if (cache.m_auRepresentative[e] != e || cache.m_auQuadOwner[e / 4] != uOwner)
                        continue;
                    if (pnCornerValues != nullptr && pnCornerValues[e] == pnCornerValues[i])
                    {
                        uRepresentative = e;
                        break;
                    }
                    if (!bWords)
                    {
                        words = CageVaryingWords(valuesOf(i), bWind, anWeightCounts[p]);
                        bWords = true;
                    }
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
#pragma omp for schedule(static)
        for (int r = 0; r < nRuns; ++r)
        {
            std::uint32_t* puVertices = &auRunVertices[std::size_t(r) * uiOwners];
            std::uint32_t* puCorners = &auRunCorners[std::size_t(r) * uiOwners];
            for (std::size_t i = runBegin(std::size_t(r)); i < runBegin(std::size_t(r) + 1); ++i)
            {
                const std::uint32_t uOwner = cache.m_auQuadOwner[i / 4];
                ++puCorners[uOwner];
                if (cache.m_auRepresentative[i] == i)
                    ++puVertices[uOwner];
            }
        }
    }
    for (std::size_t o = 0; o < uiOwners; ++o)
    {
        std::uint32_t uVertices = 0;
        std::uint32_t uCorners = 0;
        for (std::size_t r = 0; r < uiRuns; ++r)
        {
            std::swap(uVertices, auRunVertices[r * uiOwners + o]);
            uVertices += auRunVertices[r * uiOwners + o];
            std::swap(uCorners, auRunCorners[r * uiOwners + o]);
            uCorners += auRunCorners[r * uiOwners + o];
        }
        SSubdivisionParticipant& participant = m_vecParticipants[o / knCageChannels];
        participant.m_auVertexCounts[o % knCageChannels] = uVertices;
        participant.m_aQuadIndices[o % knCageChannels].resize(uCorners);
        SSkinMesh*& pSkin = aapSkins[o / knCageChannels][o % knCageChannels];
        if (pSkin != nullptr && uCorners == 0)
        {
            pSkin->ResetCounts();
            pSkin = nullptr;
        }
        else if (pSkin != nullptr)
            pSkin->ResizeVertices(uVertices);
    }

    // New vertices first, each written once, by its first corner, straight into its skin; then
    // every corner, as a corner's representative may lie in an earlier run.
    cache.m_auOutputIndex.resize(uiCorners);
#pragma omp parallel if (bParallel)
    {
#pragma omp for schedule(static)
        for (int r = 0; r < nRuns; ++r)
        {
            std::uint32_t* puVertices = &auRunVertices[std::size_t(r) * uiOwners];
            for (std::size_t i = runBegin(std::size_t(r)); i < runBegin(std::size_t(r) + 1); ++i)
            {
                if (cache.m_auRepresentative[i] != i)
                    continue;
                const std::uint32_t uOwner = cache.m_auQuadOwner[i / 4];
                const std::uint32_t uOutput = puVertices[uOwner]++;
                cache.m_auOutputIndex[i] = uOutput;
                const std::size_t p = uOwner / knCageChannels;
                const std::uint32_t ch = uOwner % knCageChannels;
                SSkinMesh* pSkin = aapSkins[p][ch];
                if (pSkin == nullptr)
                    continue;
                const std::size_t v = std::size_t(pnQuadIndices[i]);
                const SFaceVarying& afValues = valuesOf(i);
                SMeshVertex& vertex = pSkin->m_pVertices[uOutput];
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
                SMeshVertexExtra& extra = pSkin->m_pVertexExtras[uOutput];
                extra.Init();
                std::memcpy(&extra.m_afValues16[0], &afValues[8], sizeof(float));
                const std::array<float, 4>& afOcclusion = pSkin->GetAppliedOcclusion(uOutput);
                std::copy(afOcclusion.begin(), afOcclusion.end(), extra.m_vAmbientOcclusion);
                vertex.m_fPositionW = 1.0f;
            }
        }
#pragma omp for schedule(static)
        for (int r = 0; r < nRuns; ++r)
        {
            std::uint32_t* puCorners = &auRunCorners[std::size_t(r) * uiOwners];
            for (std::size_t i = runBegin(std::size_t(r)); i < runBegin(std::size_t(r) + 1); ++i)
            {
                const std::uint32_t uOwner = cache.m_auQuadOwner[i / 4];
                const std::uint32_t uRepresentative = cache.m_auRepresentative[i];
                // A representative is its own representative: only other corners are written here.
                const std::uint32_t uOutput = cache.m_auOutputIndex[uRepresentative];
                if (uRepresentative != i)
                    cache.m_auOutputIndex[i] = uOutput;
                m_vecParticipants[uOwner / knCageChannels].m_aQuadIndices[uOwner % knCageChannels]
                                 [puCorners[uOwner]++] = uOutput;
            }
        }
    }
    std::vector<std::pair<SSkinMesh*, const std::vector<std::uint32_t>*>> aSkinQuads;
    for (std::size_t p = 0; p < uiParticipants; ++p)
    {
        for (int ch = 0; ch < knCageChannels; ++ch)
        {
            if (aapSkins[p][std::size_t(ch)] != nullptr)
                aSkinQuads.emplace_back(aapSkins[p][std::size_t(ch)],
                                        &m_vecParticipants[p].m_aQuadIndices[std::size_t(ch)]);
        }
    }

    // Skins are disjoint. Many small ones go one per thread; a few large ones one after another,
    // each filled by all threads.
    const int nSkins = int(aSkinQuads.size());
#pragma omp parallel for schedule(dynamic) if (bParallel && nSkins >= knCageParallelSkins)
    for (int s = 0; s < nSkins; ++s)
    {
        SSkinMesh* pSkin = aSkinQuads[std::size_t(s)].first;
        pSkin->SetQuadIndices(*aSkinQuads[std::size_t(s)].second, bKeepQuads);
        pSkin->DropStagedOcclusion();
    }
    // A participant whose own compute did not run (a trunk under an edited limb) has a new surface
    // all the same: its generator's render rows must copy it again, or the view keeps the old one.
    for (const SSubdivisionParticipant& participant : m_vecParticipants)
    {
        CNode* pNode = participant.m_pNode;
        pNode->SetState(NS_BATCHES_SUBMITTED, false);
        if (CGenerator* pOwner = pNode->GetGenerator())
        {
            pOwner->SetDirty();
            pOwner->SetRenderBuffersDirty();
        }
    }
    return true;
}
