/*
 * Times one frame of wind deformation on a node of a million vertices, for four wind kinds and two
 * vertex layouts. One layout cycles through the geometry types with an anchor that changes from
 * vertex to vertex; the other groups the vertices into leaves whose four corners share anchor and
 * wind data. The wind state is given non-zero curves for the Legacy, Games and VFX parameters and
 * is advanced before timing. The timed loop then evaluates that state at frame 0 again and again,
 * without advancing it itself.
 */
#include "geometry/CTreeGeometry.h"

#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
constexpr int knWindBenchVertices = 1000000;
const float kafWindBenchSceneFrame[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};

// A million vertices spread over a 10-unit tree, two branch levels deep, of every geometry type.
void FillWindBenchNode(SGeometryNode& node)
{
    // The two arrays run in parallel: motion entry i belongs to vertex i, so both need the same
    // length.
    node.m_aVertices.resize(knWindBenchVertices);
    node.m_aVertexMotion.resize(knWindBenchVertices);
    for (int i = 0; i < knWindBenchVertices; ++i)
    {
        SExportVertex& e = node.m_aVertices[std::size_t(i)];
        const float f = float(i) / float(knWindBenchVertices);
        // The anchor climbs from 0 to just under 10 with the index, while x and y cycle with
        // periods of 101 and 89. As these share no factor, an x and y pair returns only after
        // 8,989 vertices.
        e.m_vecAnchor = SVector3(float(i % 101) * 0.01f, float(i % 89) * 0.01f, 10.0f * f);
        e.m_vecOffset = SVector3(0.1f, 0.05f, 0.02f);
        e.m_vecNormal = SVector3(0.0f, 0.0f, 1.0f);
        e.m_vecBinormal = SVector3(1.0f, 0.0f, 0.0f);
        e.m_vecTangent = SVector3(0.0f, 1.0f, 0.0f);
        e.m_eGeometryType = std::uint8_t(i % 6);
        e.m_vecColor[0] = 0.5f;
        e.m_vecColor[2] = 0.5f;
        // Only the ninth value varies between vertices, growing from 0 to just under 5 with the
        // height; the rest are the same for the whole node.
        const float afWind[16] = {0.0f, 12.2575f, 21.5575f, 0.0f, 50.5099f, 20.5099f, 70.3050f, 0.0f,
                                  5.0f * f, 0.4f, 0.3f, 0.0f, 0.7f, 20.5099f, 0.3f, 0.2f};
        std::copy_n(afWind, 16, node.m_aVertexMotion[std::size_t(i)].m_afWind);
    }
}

// A million leaf corners, four to a leaf: a leaf's corners share its anchor and wind data.
void FillWindBenchLeafCorners(SGeometryNode& node)
{
    // The base fill sizes both arrays and sets the normals, tangents and colours; the loop below
    // replaces only what makes vertices into leaves.
    FillWindBenchNode(node);
    for (int i = 0; i < knWindBenchVertices; ++i)
    {
        SExportVertex& e = node.m_aVertices[std::size_t(i)];
        // Rounds down to the first corner of the leaf: vertex 10 reads from vertex 8. A million
        // divides by four, so there are 250,000 whole leaves.
        const SExportVertex& corner = node.m_aVertices[std::size_t(i - i % 4)];
        e.m_eGeometryType = 4;
        e.m_vecAnchor = corner.m_vecAnchor;
        float* afWind = node.m_aVertexMotion[std::size_t(i)].m_afWind;
        std::copy_n(node.m_aVertexMotion[std::size_t(i - i % 4)].m_afWind, 16, afWind);
        // Flutter weight grows from stem to tip.
        afWind[12] = 0.25f * float(i % 4);
        // The two low bits of the index choose the corner: (0, 0), (0.05, 0), (0, 0.05) and (0.05,
        // 0.05).
        e.m_vecOffset = SVector3(0.05f * float(i % 2), 0.05f * float((i / 2) % 2), 0.02f);
    }
}

// Fills each listed curve with one value over all its samples, whichever kind the state was made
// for, so one setup serves every benchmark argument. The curves are in place before the parameters
// are selected and the state is advanced.
void FillWindBenchState(SWindAnimationState& state)
{
    const auto fill = [](float* p, int n, float f) { std::fill_n(p, n, f); };
    for (SWindVfxBranchParams& b : state.m_sVfx.m_asBranch)
    {
        fill(b.m_afFrequency, knWindVfxSamples, 0.5f);
        fill(b.m_afBend, knWindVfxSamples, 0.2f);
        fill(b.m_afTurbulence, knWindVfxSamples, 0.3f);
        fill(b.m_afTwistOrFlexibility, knWindVfxSamples, 0.4f);
    }
    for (SWindVfxLeafGroupParams& g : state.m_sVfx.m_asLeafGroup)
    {
        fill(g.m_afBend, knWindVfxSamples, 0.3f);
        fill(g.m_afTurbulenceAmount, knWindVfxSamples, 0.2f);
        fill(g.m_afFlutterAmount, knWindVfxSamples, 0.1f);
    }
    // Legacy curves that move something, so that its frame is not the rest position.
    SWindLegacyParams& legacy = state.m_sLegacy;
    for (float* p : {legacy.m_afGlobalFrequency, legacy.m_afBranchFrequency[0], legacy.m_afBranchFrequency[1],
                     legacy.m_afRippleFrequency1, legacy.m_afTumbleFrequency1, legacy.m_afTwitchFrequency1,
                     legacy.m_afRippleFrequency2, legacy.m_afTumbleFrequency2, legacy.m_afTwitchFrequency2})
        fill(p, knWindLegacySamples, 0.5f);
    fill(legacy.m_afGlobalDistance, knWindLegacySamples, 0.2f);
    fill(legacy.m_afGlobalDirectionAdherence, knWindLegacySamples, 0.3f);
    for (SWindLegacyBranchParams& b : legacy.m_asBranch)
    {
        fill(b.m_afDistance, knWindLegacySamples, 0.2f);
        fill(b.m_afDirectionAdherence, knWindLegacySamples, 0.3f);
        fill(b.m_afWhip, knWindLegacySamples, 0.1f);
    }
    for (SWindLegacyLeafGroupParams& g : legacy.m_asLeafGroup)
    {
        fill(g.m_afRippleDistance, knWindLegacySamples, 0.1f);
        fill(g.m_afTumbleFlip, knWindLegacySamples, 0.2f);
        fill(g.m_afTumbleTwist, knWindLegacySamples, 0.2f);
        fill(g.m_afTumbleDirectionAdherence, knWindLegacySamples, 0.3f);
        fill(g.m_afTwitchThrow, knWindLegacySamples, 0.1f);
    }
    for (std::uint8_t& b : legacy.m_abFeature)
        b = 1;
    // Games curves too: without them its frame would not move either.
    SWindGamesParams& games = state.m_sGames;
    for (SWindGamesGroupParams* pGroup : {&games.m_sShared, &games.m_asLevel[0], &games.m_asLevel[1]})
    {
        fill(pGroup->m_afBend, knWindGamesSamples, 0.2f);
        fill(pGroup->m_afOscillation, knWindGamesSamples, 0.3f);
        fill(pGroup->m_afSpeed, knWindGamesSamples, 0.5f);
        fill(pGroup->m_afTurbulence, knWindGamesSamples, 0.3f);
        fill(pGroup->m_afFlexibility, knWindGamesSamples, 0.4f);
    }
    fill(games.m_sRipple.m_afPlanar, knWindGamesSamples, 0.1f);
    fill(games.m_sRipple.m_afDirectional, knWindGamesSamples, 0.1f);
    fill(games.m_sRipple.m_afSpeed, knWindGamesSamples, 0.5f);
    fill(games.m_sRipple.m_afFlexibility, knWindGamesSamples, 0.4f);
    // Matches the height of the bench vertices, whose anchors reach up to 10.
    games.m_sTreeBox.m_afMax[2] = 10.0f;
    state.SelectActiveParams();
    state.SetTargetStrength(0.5f);
    // Ten steps with values from 0 to 0.3, a thirtieth apart, move the state on from its start
    // before it is measured.
    for (int i = 0; i < 10; ++i)
        state.Advance(float(i) / 30.0f, true);
}

// One frame of a wind export: every vertex of a million-vertex node deformed on all threads.
void RunWindBenchFrame(benchmark::State& st, void (*fill)(SGeometryNode&))
{
    CTreeModel model;
    SExportOptions o;
    o.m_bAnimationWind = true;
    CTreeGeometry geometry(model, o);
    auto pNode = std::make_unique<SGeometryNode>();
    fill(*pNode);
    SWindAnimationState state(std::int32_t(st.range(0)));
    FillWindBenchState(state);
    // Declared outside the loop so that its storage can be reused from one iteration to the next.
    std::vector<SVector3> aPositions;
    int nCount = 0;
    for (auto _ : st)
    {
        geometry.EvaluateWindState(state, 0, *pNode, -1, nCount, kafWindBenchSceneFrame, aPositions, nullptr, nullptr);
        benchmark::DoNotOptimize(aPositions.data());
    }
    // Lets the library report vertices per second beside the time per frame.
    st.SetItemsProcessed(st.iterations() * knWindBenchVertices);
}

void BM_WindDeformMillionVertices(benchmark::State& st)
{
    RunWindBenchFrame(st, FillWindBenchNode);
}

void BM_WindDeformMillionLeafCorners(benchmark::State& st)
{
    RunWindBenchFrame(st, FillWindBenchLeafCorners);
}
} // namespace

// Kinds: 1 Legacy, 6 Games, 7 VFX, 8 Lumberyard.
BENCHMARK(BM_WindDeformMillionVertices)->Arg(1)->Arg(6)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same four kinds as above, so each result has a counterpart in the other layout.
BENCHMARK(BM_WindDeformMillionLeafCorners)->Arg(1)->Arg(6)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
