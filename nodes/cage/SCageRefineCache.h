#pragma once

#include "framework/SVector3.h"

#include <opensubdiv/far/topologyRefiner.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What a cage keeps from one refinement to the next: the subdivision library's refined topology
// with the control mesh it was made from (a cage whose connectivity did not change refines its new
// positions on it), and the working lists of the frame pass, whose storage is reused.
struct SCageRefineCache
{
    // A refined position and a refined set of the nine face-varying values, in the form the
    // subdivision library interpolates.
    struct SPosition
    {
        float m_afPosition[3] = {};

        void Clear(void* = nullptr) { m_afPosition[0] = m_afPosition[1] = m_afPosition[2] = 0.0f; }
        void AddWithWeight(const SPosition& source, float fWeight)
        {
            for (int i = 0; i < 3; ++i)
                m_afPosition[i] += source.m_afPosition[i] * fWeight;
        }
    };
    struct SValues
    {
        std::array<float, 9> m_afValues{};

        void Clear(void* = nullptr) { m_afValues.fill(0.0f); }
        void AddWithWeight(const SValues& source, float fWeight)
        {
            for (std::size_t i = 0; i < m_afValues.size(); ++i)
                m_afValues[i] += source.m_afValues[i] * fWeight;
        }
    };

    // The values from the texture coordinates to the first wind weight, and the rest, each refined
    // on its own; the participant and quad number are not refined (the faces' origins give them).
    template <std::size_t uiFirst, std::size_t uiCount>
    struct TValuesPart
    {
        std::array<float, uiCount> m_afValues{};

        void Clear(void* = nullptr) { m_afValues.fill(0.0f); }
        void AddWithWeight(const TValuesPart& source, float fWeight)
        {
            for (std::size_t i = 0; i < uiCount; ++i)
                m_afValues[i] += source.m_afValues[i] * fWeight;
        }
        void Take(const SValues& values)
        {
            std::copy_n(values.m_afValues.begin() + uiFirst, uiCount, m_afValues.begin());
        }
        void Give(SValues& values) const
        {
            std::copy_n(m_afValues.begin(), uiCount, values.m_afValues.begin() + uiFirst);
        }
    };
    using SValuesHead = TValuesPart<2, 3>;
    using SValuesTail = TValuesPart<5, 4>;

    // The control mesh of the kept topology.
    int m_nVertices = -1;
    int m_nLevel = -1;
    int m_nValues = -1;
    std::vector<int> m_anCounts;
    std::vector<int> m_anIndices;
    std::vector<int> m_anValueIndices;
    std::unique_ptr<OpenSubdiv::Far::TopologyRefiner> m_pRefiner;
    // The accepted quad each quad of the finest level descends from; with m_anQuads and
    // m_anCornerValues made once per topology.
    std::vector<int> m_anFaceOrigins;

    // Check pass: the control mesh of this refinement, compared with the kept one, and per vertex
    // its half-edges and value records, in lists as long as its corners.
    std::vector<int> m_anNewCounts;
    std::vector<int> m_anNewIndices;
    std::vector<int> m_anNewValueIndices;
    std::vector<int> m_anNewFaceQuads;
    std::vector<SValues> m_aNewValues;
    std::vector<int> m_anVertexFirstCorner;
    std::vector<int> m_anHalfEdgeEnds;
    std::vector<int> m_anVertexHalfEdges;
    std::vector<int> m_anVertexValues;
    std::vector<int> m_anVertexValueCounts;

    // Frame pass.
    std::vector<std::array<SVector3, 4>> m_aFrames;      // normal and binormal of channel 0 and 1
    std::vector<std::array<SVector3, 2>> m_aQuadFrames;  // normal and unnormalised binormal per quad
    std::vector<std::uint32_t> m_auQuadOwner;            // participant x 2 + channel per quad
    std::vector<std::int32_t> m_anCornerQuads;           // the quads m_auFirstCorner and m_auCorners sort
    std::vector<std::uint32_t> m_auFirstCorner;          // corners per vertex, as offsets into m_auCorners
    std::vector<std::uint32_t> m_auCorners;
    std::vector<std::uint32_t> m_auRepresentative;       // the first corner whose output vertex a corner shares
    std::vector<std::uint32_t> m_auOutputIndex;
    std::vector<std::uint32_t> m_auRunVertices;          // new vertices, then the first, per run and owner
    std::vector<std::uint32_t> m_auRunCorners;           // corners, then the first, per run and owner
    // Refined path.
    std::vector<SPosition> m_aRefineVertices;
    std::vector<SValues> m_aRefineValues;
    std::vector<SValuesHead> m_aRefineHeads;
    std::vector<SValuesTail> m_aRefineTails;
    std::vector<SVector3> m_aPositions;
    std::vector<std::int32_t> m_anQuads;
    std::vector<std::int32_t> m_anCornerValues;
};
