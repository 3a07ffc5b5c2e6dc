#include "nodes/cage/CCageNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SCageFace.h"

#include <cmath>
#include <array>
#include <cstring>

namespace
{
constexpr int knCageChannels = 2;
constexpr int knCageWindGames = 6;
constexpr int knCageWindEffects = 7;
// Wind weights below this are dropped.
constexpr float kfCageMinimumWindWeight = 0.1f;

// What one participant receives, per channel.
struct SCageOutput
{
    std::vector<SMeshVertex> m_aVertices;
    std::vector<std::uint32_t> m_auQuads;
};

// One output vertex made from a refined vertex; the vertices of one refined vertex are chained.
struct SCageOutputLink
{
    std::uint32_t m_uiParticipant;
    std::uint32_t m_uiChannel;
    std::uint32_t m_uiIndex;
    std::uint32_t m_uiNext;
};

constexpr std::uint32_t kuCageNoLink = ~0u;

// Per refined vertex: the normal and binormal of each channel.
struct SCageFrame
{
    SVector3 m_avecNormals[knCageChannels] = {SVector3(0, 0, 0), SVector3(0, 0, 0)};
    SVector3 m_avecBinormals[knCageChannels] = {SVector3(0, 0, 0), SVector3(0, 0, 0)};
};

int CageRound(float fValue)
{
    return int(fValue + 0.5f);
}

SVector3 CageNormalised(const SVector3& vec)
{
    const float fLength = vec.Length();
    return fLength > 0.0f ? vec / fLength : vec;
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
    std::vector<SCageFrame> aFrames(aPositions.size());
    std::vector<int> anChannels(uiQuads, 0);
    for (std::size_t q = 0; q < uiQuads; ++q)
    {
        const SFaceVarying& first = aCornerValues[4 * q];
        const int nQuad = first[1] < 0.0f ? -1 : CageRound(first[1]);
        const int nParticipant = first[0] < 0.0f ? -1 : CageRound(first[0]);
        bool bValid = nQuad >= 0 && std::size_t(nQuad) < m_vecQuadRecords.size() && nParticipant >= 0 &&
                      std::size_t(nParticipant) < m_apRefined.size() && m_apRefined[std::size_t(nParticipant)];
        for (int c = 0; c < 4 && bValid; ++c)
        {
            const std::int32_t v = anQuadIndices[4 * q + std::size_t(c)];
            bValid = v >= 0 && std::size_t(v) < aPositions.size();
        }
        if (!bValid)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> Invalid subdivsion surface detected.\n");
            return false;
        }
        const int ch = std::clamp(int(m_vecQuadRecords[std::size_t(nQuad)]->m_nPart), 0, knCageChannels - 1);
        anChannels[q] = ch;
        const std::int32_t* pnQuad = &anQuadIndices[4 * q];
        const SVector3& p0 = aPositions[std::size_t(pnQuad[0])];
        const SVector3& p1 = aPositions[std::size_t(pnQuad[1])];
        const SVector3& p2 = aPositions[std::size_t(pnQuad[2])];
        const SVector3& p3 = aPositions[std::size_t(pnQuad[3])];
        const SVector3 e1 = p0 - p2;
        const SVector3 e2 = p1 - p3;
        const SVector3 n = CageNormalised(e1.Cross(e2));
        const float du1 = aCornerValues[4 * q][2] - aCornerValues[4 * q + 2][2];
        const float du2 = aCornerValues[4 * q + 1][2] - aCornerValues[4 * q + 3][2];
        const SVector3 b = e2 * du1 - e1 * du2;
        for (int c = 0; c < 4; ++c)
        {
            SCageFrame& frame = aFrames[std::size_t(pnQuad[c])];
            frame.m_avecNormals[ch] += n;
            frame.m_avecBinormals[ch] += b;
        }
    }
    const int nVertices = int(aFrames.size());
#pragma omp parallel for schedule(static)
    for (int v = 0; v < nVertices; ++v)
    {
        SCageFrame& frame = aFrames[std::size_t(v)];
        for (int ch = 0; ch < knCageChannels; ++ch)
        {
            frame.m_avecNormals[ch] = CageNormalised(frame.m_avecNormals[ch]);
            frame.m_avecBinormals[ch] = CageNormalised(frame.m_avecBinormals[ch]);
        }
    }

    const int nWindKind = SVertexAttributes::CurrentMode();
    const bool bWind = nWindKind == knCageWindGames || nWindKind == knCageWindEffects;
    std::vector<std::array<SCageOutput, knCageChannels>> aOutputs(m_apRefined.size());
    // Each participant's vertices start from the defaults with its attribute block.
    std::vector<SMeshVertex> aTemplates(m_apRefined.size());
    std::vector<int> anWeightCounts(m_apRefined.size());
    for (std::size_t p = 0; p < m_apRefined.size(); ++p)
    {
        aTemplates[p].Init();
        m_apRefined[p]->GetSubdivisionAttributes(aTemplates[p].m_sAttributes);
        anWeightCounts[p] = m_apRefined[p]->GetWindWeightCount();
    }
    std::vector<std::uint32_t> auFirstLink(aPositions.size(), kuCageNoLink);
    std::vector<SCageOutputLink> aLinks;
    aLinks.reserve(aPositions.size() + aPositions.size() / 4);
    {
        std::vector<std::array<std::size_t, knCageChannels>> aauCounts(m_apRefined.size(), {0, 0});
        for (std::size_t q = 0; q < uiQuads; ++q)
            aauCounts[std::size_t(CageRound(aCornerValues[4 * q][0]))][std::size_t(anChannels[q])] += 4;
        for (std::size_t p = 0; p < aOutputs.size(); ++p)
            for (int ch = 0; ch < knCageChannels; ++ch)
            {
                aOutputs[p][std::size_t(ch)].m_auQuads.reserve(aauCounts[p][std::size_t(ch)]);
                aOutputs[p][std::size_t(ch)].m_aVertices.reserve(aauCounts[p][std::size_t(ch)] / 4 + 16);
            }
    }
    for (std::size_t q = 0; q < uiQuads; ++q)
    {
        const std::size_t p = std::size_t(CageRound(aCornerValues[4 * q][0]));
        const int ch = anChannels[q];
        SCageOutput& output = aOutputs[p][std::size_t(ch)];
        for (int c = 0; c < 4; ++c)
        {
            const std::size_t v = std::size_t(anQuadIndices[4 * q + std::size_t(c)]);
            const SFaceVarying& afValues = aCornerValues[4 * q + std::size_t(c)];
            SMeshVertex vertex = aTemplates[p];
            vertex.m_vecPosition = aPositions[v];
            vertex.m_vecNormal = aFrames[v].m_avecNormals[ch];
            vertex.m_vecBinormal = aFrames[v].m_avecBinormals[ch];
            vertex.m_vecTangent = vertex.m_vecBinormal.Cross(vertex.m_vecNormal);
            vertex.m_fPositionW = afValues[8];
            vertex.m_afTexCoords[0] = afValues[2];
            vertex.m_afTexCoords[1] = afValues[3];
            if (bWind)
            {
                for (int w = 0; w < 4; ++w)
                {
                    float fWeight = w < anWeightCounts[p] ? afValues[std::size_t(4 + w)] : 0.0f;
                    if (fWeight < kfCageMinimumWindWeight)
                        fWeight = 0.0f;
                    vertex.m_sAttributes.m_afValues[std::size_t(3 * w + 2)] = fWeight;
                }
            }
            // Output vertices are shared when all their words are equal; only corners of one
            // refined vertex can be.
            std::uint32_t uiIndex = kuCageNoLink;
            for (std::uint32_t l = auFirstLink[v]; l != kuCageNoLink; l = aLinks[l].m_uiNext)
            {
                const SCageOutputLink& link = aLinks[l];
                if (link.m_uiParticipant == p && link.m_uiChannel == std::uint32_t(ch) &&
                    std::memcmp(&output.m_aVertices[link.m_uiIndex], &vertex, sizeof(SMeshVertex)) == 0)
                {
                    uiIndex = link.m_uiIndex;
                    break;
                }
            }
            if (uiIndex == kuCageNoLink)
            {
                uiIndex = std::uint32_t(output.m_aVertices.size());
                output.m_aVertices.push_back(vertex);
                aLinks.push_back({std::uint32_t(p), std::uint32_t(ch), uiIndex, auFirstLink[v]});
                auFirstLink[v] = std::uint32_t(aLinks.size() - 1);
            }
            output.m_auQuads.push_back(uiIndex);
        }
    }

    const CGenerator* pGenerator = GetGenerator();
    const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    const bool bKeepQuads = pModel == nullptr || pModel->IsSubdivisionGeometryQuads();
    const int nParticipants = int(m_apRefined.size());
    // Participants own disjoint skins.
#pragma omp parallel for schedule(static)
    for (int p = 0; p < nParticipants; ++p)
    {
        for (int ch = 0; ch < knCageChannels; ++ch)
        {
            SSkinMesh* pSkin = m_apRefined[std::size_t(p)]->GetSubdivisionSkin(ch);
            if (pSkin == nullptr)
                continue;
            const SCageOutput& output = aOutputs[std::size_t(p)][std::size_t(ch)];
            if (output.m_auQuads.empty())
            {
                pSkin->ResetCounts();
                continue;
            }
            pSkin->SetVertices(output.m_aVertices);
            for (std::uint32_t v = 0; v < pSkin->m_uiNumVertices; ++v)
            {
                SMeshVertexExtra& extra = pSkin->m_pVertexExtras[v];
                extra.Init();
                // The carried word goes on unchanged; the position's fourth float is 1 again.
                std::memcpy(&extra.m_afValues16[0], &pSkin->m_pVertices[v].m_fPositionW, sizeof(float));
                pSkin->m_pVertices[v].m_fPositionW = 1.0f;
            }
            pSkin->SetQuadIndices(output.m_auQuads, bKeepQuads);
            pSkin->ApplyAmbientOcclusion(true, true);
        }
    }
    return true;
}
