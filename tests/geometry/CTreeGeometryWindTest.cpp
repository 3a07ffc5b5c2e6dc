/*
 * Checks the wind part of CTreeGeometry on hand-made data: where vertices end up for a given wind
 * state, and how the clock runs from preparation to the last frame. FillWindTestNode and
 * FillWindTestState build the input, and EvaluateWindState turns a state and a node into positions
 * without moving the state's clock. In the frame tests PrepareWindAnimation sets up the running
 * state first, and RebuildForFrame then takes it on frame by frame until it returns false. A rate
 * of 8 frames a second gives steps of 0.125 s, which a float holds exactly, so many times are
 * compared for equality.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/CSplineProperty.h"
#include "geometry/wind/SWindFrames.h"
#include "model/CTreeModel.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Gusts are off, so strength and clock follow from the arguments; a test that needs gusts switches
// them on afterwards. The strength of 0.6 differs from the 0.4 that FillWindTestState sets, which
// shows whose value was used.
SExportOptions MakeWindOptions(float fFps, float fLength, bool bLoop)
{
    SExportOptions o;
    o.m_bAnimationWind = true;
    o.m_bAnimationWindLoop = bLoop;
    o.m_bAnimationWindGusting = false;
    o.m_fAnimationFps = fFps;
    o.m_fAnimationLength = fLength;
    o.m_fAnimationWindStrength = 0.6f;
    return o;
}

// A hand-made node whose vertices carry wind attributes of every model's layout at once: packed
// origins, directions and distances in slots 0-11, weights and codes in 12-15.
void FillWindTestNode(SGeometryNode& node, int nVertices)
{
    node.m_aVertices.resize(std::size_t(nVertices));
    // Runs parallel to m_aVertices: the motion at an index belongs to the vertex at that index.
    node.m_aVertexMotion.resize(std::size_t(nVertices));
    for (int i = 0; i < nVertices; ++i)
    {
        SExportVertex& e = node.m_aVertices[std::size_t(i)];
        const float f = float(i);
        // The cycles of 7, 5 and 11 share no factor, so combinations of anchor and offset repeat
        // late, and the growing Z keeps the anchors distinct.
        e.m_vecAnchor = SVector3(0.1f * float(i % 7), 0.05f * float(i % 5), 0.02f * f);
        e.m_vecOffset = SVector3(0.3f, -0.2f + 0.01f * float(i % 11), 0.15f);
        e.m_vecNormal = SVector3(0.0f, 0.0f, 1.0f);
        e.m_vecBinormal = SVector3(1.0f, 0.0f, 0.0f);
        e.m_vecTangent = SVector3(0.0f, 1.0f, 0.0f);
        // Runs through 0 to 6, so seven vertices in a row cover seven geometry types. Vertex 6 is
        // the first of type 6, whose normal is checked further down.
        e.m_eGeometryType = std::uint8_t(i % 7);
        e.m_bWindLeaf2 = i % 2 == 1;
        e.m_vecColor[0] = 0.5f;
        e.m_vecColor[1] = 0.25f;
        e.m_vecColor[2] = float(i % 3) * 0.5f;
        // Slots 1, 8 and 15 change with the index, the others are the same for every vertex. Slot
        // 8 grows without repeating: 0.5 at vertex 0, 1.5 at vertex 100.
        const float afWind[16] = {0.0f,         12.2575f + 0.001f * float(i % 9), 21.5575f, 5.1234f,
                                  50.5099f,     20.5099f,                         70.3050f, 40.6020f,
                                  0.5f + 0.01f * f, 0.4f,                         0.3f,     0.2f,
                                  0.7f,         20.5099f,                         0.3f,     0.1f * float(i % 4)};
        std::copy_n(afWind, 16, node.m_aVertexMotion[std::size_t(i)].m_afWind);
    }
}

// Every table of every block set to a value of its own, so each model moves and draws on noise.
void FillWindTestState(SWindAnimationState& state, int nKind)
{
    state.m_nKind = nKind;
    // Writes a slope and not a constant: a start of 0.5 gives 0.50, 0.51, 0.52 and so on, so
    // reading a neighbouring sample yields another number instead of going unnoticed.
    const auto fill = [](float* p, int n, float f)
    {
        for (int i = 0; i < n; ++i)
            p[i] = f + 0.01f * float(i);
    };
    for (SWindVfxBranchParams& b : state.m_sVfx.m_asBranch)
    {
        fill(b.m_afFrequency, knWindVfxSamples, 0.5f);
        fill(b.m_afBend, knWindVfxSamples, 0.2f);
        fill(b.m_afTurbulence, knWindVfxSamples, 0.3f);
        fill(b.m_afTwistOrFlexibility, knWindVfxSamples, 0.4f);
        b.m_fStartOrIndependence = 0.1f;
        b.m_fChaos = 0.8f;
    }
    for (SWindVfxLeafGroupParams& g : state.m_sVfx.m_asLeafGroup)
    {
        fill(g.m_afBend, knWindVfxSamples, 0.3f);
        fill(g.m_afTurbulenceFrequency, knWindVfxSamples, 0.6f);
        fill(g.m_afTurbulenceAmount, knWindVfxSamples, 0.2f);
        fill(g.m_afFlutterFrequency, knWindVfxSamples, 1.5f);
        fill(g.m_afFlutterAmount, knWindVfxSamples, 0.1f);
    }
    fill(state.m_sVfx.m_afFrondBend, knWindVfxSamples, 0.2f);
    fill(state.m_sVfx.m_afFrondTurbulenceFrequency, knWindVfxSamples, 0.4f);
    fill(state.m_sVfx.m_afFrondTurbulenceAmount, knWindVfxSamples, 0.3f);
    state.m_sVfx.m_fTreeHeight = 5.0f;
    // A list of pointers, so the writes reach the blocks in the state and not copies of them.
    for (SWindGamesGroupParams* p : {&state.m_sGames.m_sShared, &state.m_sGames.m_asLevel[0], &state.m_sGames.m_asLevel[1]})
    {
        fill(p->m_afBend, knWindGamesSamples, 0.3f);
        fill(p->m_afOscillation, knWindGamesSamples, 0.5f);
        fill(p->m_afSpeed, knWindGamesSamples, 1.0f);
        fill(p->m_afTurbulence, knWindGamesSamples, 0.4f);
        fill(p->m_afFlexibility, knWindGamesSamples, 0.2f);
    }
    fill(state.m_sGames.m_sRipple.m_afPlanar, knWindGamesSamples, 0.1f);
    fill(state.m_sGames.m_sRipple.m_afDirectional, knWindGamesSamples, 0.1f);
    fill(state.m_sGames.m_sRipple.m_afSpeed, knWindGamesSamples, 2.0f);
    state.m_sGames.m_sTreeBox.m_afMax[2] = 5.0f;
    SWindLegacyParams& l = state.m_sLegacy;
    for (std::uint8_t& b : l.m_abFeature)
        b = 1;
    // Has to follow the loop above, which switches every feature on; these two are then switched
    // off again.
    l.m_abFeature[3] = l.m_abFeature[2] = 0;
    fill(l.m_afGlobalFrequency, knWindLegacySamples, 0.3f);
    fill(l.m_afBranchFrequency[0], knWindLegacySamples, 0.8f);
    fill(l.m_afBranchFrequency[1], knWindLegacySamples, 1.1f);
    fill(l.m_afGlobalDistance, knWindLegacySamples, 0.2f);
    fill(l.m_asBranch[0].m_afDistance, knWindLegacySamples, 0.1f);
    fill(l.m_asBranch[1].m_afDistance, knWindLegacySamples, 0.1f);
    // The two leaf groups get different tables, twist in group 0 and ripple in group 1. Legacy
    // tables not filled here keep the values they were constructed with.
    fill(l.m_asLeafGroup[0].m_afTumbleTwist, knWindLegacySamples, 0.5f);
    fill(l.m_asLeafGroup[1].m_afRippleDistance, knWindLegacySamples, 0.05f);
    // Points m_pActiveParams at the block for the kind, so it comes before the calls that set the
    // strength and run the clock.
    state.SelectActiveParams();
    state.SetTargetStrength(0.4f);
    // Advance takes the time to reach, not a step. Thirteen calls bring the clock from 0 to 12 *
    // 0.125 = 1.5 s, which leaves the state in mid-motion and not at rest.
    for (int i = 0; i <= 12; ++i)
        state.Advance(float(i) * 0.125f, true);
}

// Shared by the evaluations in these tests, so two results can differ through the state, the mode
// or the thread count but not through the scene.
const float kafWindTestSceneFrame[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};

struct SWindTestResult
{
    std::vector<SVector3> aPositions;
    std::vector<CTreeGeometry::SWindNormalRecord> aNormals;
    std::vector<SVector3> aPrevious;
};

// Asks for positions, normals and previous positions at once. nMode picks the items: 0 gives one
// per vertex, 1 one per position index and 2 one per spine point. A thread count of -1 leaves the
// number to the OpenMP runtime, and the count reported back is dropped.
SWindTestResult EvaluateWindTestNode(CTreeGeometry& geometry, const SWindAnimationState& state, int nMode,
                                     const SGeometryNode& node)
{
    SWindTestResult r;
    int nCount = 0;
    geometry.EvaluateWindState(state, nMode, node, -1, nCount, kafWindTestSceneFrame, r.aPositions, &r.aNormals,
                               &r.aPrevious);
    return r;
}
} // namespace

TEST(CTreeGeometryWind, StatesTakeTheModelsWindKind)
{
    CTreeModel model;
    const CTreeGeometry geometry(model, SExportOptions());
    EXPECT_EQ(geometry.m_sWindStateAnim.m_nKind, model.GetWindState().m_nKind);
    EXPECT_EQ(geometry.m_sWindState.m_nKind, model.GetWindState().m_nKind);
    // Unlike the other two states, the blend state is expected to start with a fixed kind and not
    // with the model's.
    EXPECT_EQ(geometry.m_sWindStateBlend.m_nKind, WIND_KIND_GAMES);
    EXPECT_EQ(geometry.GetWindStateKind(), model.GetWindState().m_nKind);
}

TEST(CTreeGeometryWind, ResultsDoNotDependOnTheThreadCount)
{
    CTreeModel model;
    CTreeGeometry geometry(model, MakeWindOptions(30.0f, 5.0f, false));
    SGeometryNode node;
    FillWindTestNode(node, 1200);
    // The OpenMP setting outlasts the test, so it is saved here and put back after the two runs.
    const int nSaved = omp_get_max_threads();
    for (int nKind : {WIND_KIND_LEGACY_BEST, WIND_KIND_GAMES, WIND_KIND_VFX, WIND_KIND_LUMBERYARD})
    {
        SCOPED_TRACE(nKind);
        SWindAnimationState state(nKind);
        FillWindTestState(state, nKind);
        omp_set_num_threads(1);
        const SWindTestResult one = EvaluateWindTestNode(geometry, state, 0, node);
        omp_set_num_threads(8);
        const SWindTestResult eight = EvaluateWindTestNode(geometry, state, 0, node);
        // Restored before the first ASSERT, since a failing ASSERT returns from the test at once
        // and would leave eight threads set for the tests after it.
        omp_set_num_threads(nSaved);
        ASSERT_EQ(one.aPositions.size(), node.m_aVertices.size());
        // memcmp below takes its length from the first result, so a shorter second one would be
        // read past its end.
        ASSERT_EQ(eight.aPositions.size(), node.m_aVertices.size());
        // Compares bits, which is stricter than ==: 0.0 and -0.0 count as different. A result that
        // depends on how the vertices are split among threads fails even in its last digit.
        EXPECT_EQ(std::memcmp(one.aPositions.data(), eight.aPositions.data(), one.aPositions.size() * sizeof(SVector3)), 0);
        EXPECT_EQ(std::memcmp(one.aPrevious.data(), eight.aPrevious.data(), one.aPrevious.size() * sizeof(SVector3)), 0);
        EXPECT_EQ(one.aNormals, eight.aNormals);

        // The wind moves vertices, and never to a non-finite place.
        int nMoved = 0;
        for (std::size_t i = 0; i < one.aPositions.size(); ++i)
        {
            const SExportVertex& e = node.m_aVertices[i];
            const SVector3& p = one.aPositions[i];
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
            // The rest position is anchor plus offset; a shift of up to 1e-4 does not count as
            // movement.
            nMoved += (p - (e.m_vecAnchor + e.m_vecOffset)).Length() > 1e-4f ? 1 : 0;
        }
        // Not every vertex has to move. The types repeat after 7, so one type has at most 172 of
        // the 1200 vertices and two types at most 344; passing 400 takes movement in at least
        // three types.
        EXPECT_GT(nMoved, 400);
    }
}

TEST(CTreeGeometryWind, ThreadCountBelowTheRuntimesStillEvaluatesEveryVertex)
{
    CTreeModel model;
    CTreeGeometry geometry(model, MakeWindOptions(30.0f, 5.0f, false));
    SGeometryNode node;
    FillWindTestNode(node, 600);
    SWindAnimationState state(WIND_KIND_VFX);
    FillWindTestState(state, WIND_KIND_VFX);
    std::vector<SVector3> aAll, aOne;
    int nCount = 0;
    // Leaves the thread count to the runtime, while the next call asks for one thread. If the work
    // were divided for more threads than really run, vertices would be missing from the second
    // result and the comparison would show it.
    geometry.EvaluateWindState(state, 0, node, -1, nCount, kafWindTestSceneFrame, aAll, nullptr, nullptr);
    geometry.EvaluateWindState(state, 0, node, 1, nCount, kafWindTestSceneFrame, aOne, nullptr, nullptr);
    // Both calls write to nCount; this is the value of the second, which ran on the single thread
    // it asked for.
    EXPECT_EQ(nCount, 1);
    EXPECT_EQ(aAll, aOne);
}

TEST(CTreeGeometryWind, WithoutWindItemsRestInModeOrder)
{
    CTreeModel model;
    SExportOptions o = MakeWindOptions(30.0f, 5.0f, false);
    CTreeGeometry geometry(model, o);
    SGeometryNode node;
    FillWindTestNode(node, 4);
    // Three entries for four vertices, out of order, so mode 1 differs from mode 0 in length and
    // in order: item 0 is vertex 3, item 1 is vertex 0 and item 2 is vertex 2.
    node.m_aPositionIndices = {3, 0, 2};
    node.m_aSpinePoints.resize(2);
    node.m_aSpinePoints[1].m_vecPosition = SVector3(1.0f, 2.0f, 3.0f);

    const SWindAnimationState none(WIND_KIND_NONE);
    const SWindTestResult byVertex = EvaluateWindTestNode(geometry, none, 0, node);
    ASSERT_EQ(byVertex.aPositions.size(), 4u);
    EXPECT_EQ(byVertex.aPositions[2], node.m_aVertices[2].m_vecAnchor + node.m_aVertices[2].m_vecOffset);
    // Without movement the previous position equals the current one.
    EXPECT_EQ(byVertex.aPrevious, byVertex.aPositions);

    const SWindTestResult byShared = EvaluateWindTestNode(geometry, none, 1, node);
    ASSERT_EQ(byShared.aPositions.size(), 3u);
    EXPECT_EQ(byShared.aPositions[0], byVertex.aPositions[3]);
    EXPECT_EQ(byShared.aPositions[1], byVertex.aPositions[0]);
    EXPECT_EQ(byShared.aPositions[2], byVertex.aPositions[2]);

    const SWindTestResult bySpine = EvaluateWindTestNode(geometry, none, 2, node);
    ASSERT_EQ(bySpine.aPositions.size(), 2u);
    EXPECT_EQ(bySpine.aPositions[1], SVector3(1.0f, 2.0f, 3.0f));

    // Wind switched off in the options: a moving state gives rest positions too.
    geometry.m_sOptions.m_bAnimationWind = false;
    // This state has a kind, filled tables and a strength, so rest positions can come from the
    // switched-off option alone.
    SWindAnimationState moving(WIND_KIND_GAMES);
    FillWindTestState(moving, WIND_KIND_GAMES);
    EXPECT_EQ(EvaluateWindTestNode(geometry, moving, 0, node).aPositions, byVertex.aPositions);
}

TEST(CTreeGeometryWind, VfxPreviousPositionsComeFromAStepEarlier)
{
    CTreeModel model;
    // Eight frames a second make the step back 1 / 8 = 0.125 s.
    CTreeGeometry geometry(model, MakeWindOptions(8.0f, 5.0f, false));
    SGeometryNode node;
    FillWindTestNode(node, 140);
    SWindAnimationState state(WIND_KIND_VFX);
    FillWindTestState(state, WIND_KIND_VFX);
    const float fTime = state.m_fTime;

    const SWindTestResult both = EvaluateWindTestNode(geometry, state, 0, node);
    // Working out the earlier positions must not move the caller's clock, or the next frame would
    // start from a wrong time.
    EXPECT_EQ(state.m_fTime, fTime);

    // Repeats the step back by hand: a copy is set from 1.5 to 1.375 s and evaluated for its
    // positions, which have to match to the last digit.
    SWindAnimationState earlier = state;
    earlier.Advance(fTime - 0.125f, true);
    std::vector<SVector3> aEarlier;
    int nCount = 0;
    geometry.EvaluateWindState(earlier, 0, node, -1, nCount, kafWindTestSceneFrame, aEarlier, nullptr, nullptr);
    EXPECT_EQ(both.aPrevious, aEarlier);
    // Without this check a wind that moved nothing would pass the comparison above.
    EXPECT_NE(both.aPrevious, both.aPositions);
    ASSERT_EQ(both.aNormals.size(), 140u);
    // Mesh vertices (every seventh) keep their normal; the rest of each record stays zero.
    EXPECT_EQ(both.aNormals[6][2], 1.0f);
    EXPECT_EQ(both.aNormals[6][3], 0.0f);
}

// Steps of 1/8 second add up exactly: warm-up to 2 s, then frames at 2.125, 2.25, ... until the
// elapsed time reaches the length.
TEST(CTreeGeometryWind, WindFramesRunForTheLengthOfTheAnimation)
{
    CTreeModel model;
    CTreeGeometry geometry(model, MakeWindOptions(8.0f, 1.0f, false));
    SWindAnimationState source(WIND_KIND_GAMES);
    FillWindTestState(source, WIND_KIND_GAMES);
    // The source stands at 1.5 s with a target strength of 0.4, and neither is kept: the warm-up
    // of 2 s decides the clock and the options decide the strength.
    ASSERT_TRUE(geometry.PrepareWindAnimation(0.0f, 2.0f, nullptr, nullptr, &source));
    EXPECT_EQ(geometry.m_fWindLoopStart, 2.0f);
    EXPECT_EQ(geometry.m_sWindStateAnim.m_fTime, 2.0f);
    EXPECT_EQ(geometry.m_sWindStateAnim.m_fStrength, 0.6f);
    // Gusting switched off in the options shows as a gust frequency of 0.
    EXPECT_EQ(geometry.m_sWindStateAnim.m_sGames.m_sCommon.m_fGustFrequency, 0.0f);
    EXPECT_EQ(geometry.m_sWindState.m_fTime, 2.0f);

    int nWritten = 0;
    // The limit of 100 ends the loop should RebuildForFrame keep returning true. Calls 1 to 7
    // bring the clock to 2.125 up to 2.875, less than 1 s after the start; call 8 reaches 3.0, the
    // full length, and returns false. That call still counts in m_nFramesBuilt, hence 7 written
    // but 8 built.
    while (geometry.RebuildForFrame() && nWritten < 100)
        ++nWritten;
    EXPECT_EQ(nWritten, 7);
    EXPECT_EQ(geometry.m_nFramesBuilt, 8);
    EXPECT_EQ(geometry.m_sWindStateAnim.m_fTime, 3.0f);
    // The snapshot is taken before each advance.
    EXPECT_EQ(geometry.m_sWindState.m_fTime, 2.875f);
}

TEST(CTreeGeometryWind, LoopBlendsIntoTheStatePlayedAtTheStart)
{
    CTreeModel model;
    CTreeGeometry geometry(model, MakeWindOptions(8.0f, 1.0f, true));
    SGeometryNode node;
    FillWindTestNode(node, 50);
    SWindAnimationState source(WIND_KIND_VFX);
    FillWindTestState(source, WIND_KIND_VFX);
    ASSERT_TRUE(geometry.PrepareWindAnimation(0.0f, 2.0f, nullptr, nullptr, &source));
    // The loop starts 0.2 s after the warm-up, which is the length of the blend. The blend state
    // stays behind at 2.0, while the running state goes on in steps of 0.125 to 2.25, the first
    // step past 2.2. The float comparison allows for 0.2 having no exact value.
    EXPECT_FLOAT_EQ(geometry.m_fWindLoopStart, 2.2f);
    EXPECT_EQ(geometry.m_sWindStateBlend.m_fTime, 2.0f);
    EXPECT_EQ(geometry.m_sWindStateAnim.m_fTime, 2.25f);

    int nWritten = 0;
    while (geometry.RebuildForFrame() && nWritten < 100)
        ++nWritten;
    // The eighth call returns false at 2.25 + 8 * 0.125 = 3.25 s, 1.05 s after the loop start. The
    // last two calls lie in the blend window, and they move the blend state from 2.0 by 2 * 0.125
    // to 2.25.
    EXPECT_EQ(nWritten, 7);
    // Elapsed times after the advances: 0.175, 0.3, ... 0.925 (in the blend window), 1.05.
    EXPECT_EQ(geometry.m_sWindStateBlend.m_fTime, 2.25f);

    std::vector<SVector3> aBlended, aRunning, aBlend;
    int nCount = 0;
    // EvaluateVertexAnimation mixes the two states itself. The next two calls evaluate them one by
    // one, so that the mix can be worked out here and compared.
    geometry.EvaluateVertexAnimation(0, node, -1, nCount, kafWindTestSceneFrame, aBlended, nullptr, nullptr);
    geometry.EvaluateWindState(geometry.m_sWindStateAnim, 0, node, -1, nCount, kafWindTestSceneFrame, aRunning,
                               nullptr, nullptr);
    geometry.EvaluateWindState(geometry.m_sWindStateBlend, 0, node, -1, nCount, kafWindTestSceneFrame, aBlend,
                               nullptr, nullptr);
    const double e = double(geometry.m_sWindStateAnim.m_fTime - geometry.m_fWindLoopStart);
    // A logistic curve over the last 0.2 s before the end: at e = 0.8 the inner term is -6 and w
    // about 0.002, at 0.9 it is 0 and w is 0.5, at 1.0 it is 6 and w about 0.998. Here e is 1.05,
    // which gives 9 and a w of about 0.9999, so the blend state carries nearly all the weight.
    const double w = 1.0 / (1.0 + std::exp(-(12.0 * (e - 0.8) / 0.2 - 6.0)));
    ASSERT_EQ(aBlended.size(), 50u);
    for (std::size_t i = 0; i < aBlended.size(); ++i)
        ExpectVectorNear(aBlended[i], aRunning[i] * float(1.0 - w) + aBlend[i] * float(w), 1e-5f);
}

TEST(CTreeGeometryWind, TimelineStrengthStartsFromAResetState)
{
    CTreeModel model;
    STimelineData timeline = model.GetTimelineData();
    timeline.m_bWind = true;
    model.SetTimelineData(timeline);
    // The curve is read through this pointer below, so a missing one has to end the test here.
    ASSERT_NE(model.GetTimelineData().m_pTimelineWindCurve, nullptr);
    SExportOptions o = MakeWindOptions(8.0f, 1.0f, false);
    // Takes the strength from the timeline's curve and not from m_fAnimationWindStrength.
    o.m_eAnimationWindStrengthFrom = 2;
    CTreeGeometry geometry(model, o);
    SWindAnimationState source(WIND_KIND_LUMBERYARD);
    FillWindTestState(source, WIND_KIND_LUMBERYARD);
    // A warm-up of 10 s is passed, yet the clock is expected at its reset value of -1 and the loop
    // start at 0, so that wind and timeline begin together.
    ASSERT_TRUE(geometry.PrepareWindAnimation(0.0f, 10.0f, nullptr, nullptr, &source));
    EXPECT_EQ(geometry.m_sWindStateAnim.m_fTime, -1.0f);
    EXPECT_EQ(geometry.m_fWindLoopStart, 0.0f);
    EXPECT_EQ(geometry.m_sWindStateAnim.m_bGustsAllowed, 0);
    const float fStrength = model.GetTimelineData().m_pTimelineWindCurve->EvaluateProfile(0.0f);
    EXPECT_EQ(geometry.m_sWindStateAnim.m_fStrength, fStrength);

    // The first frame goes from the reset clock to 0. Its step has to be 0 and not 0 - (-1) = 1 s,
    // or the wind would jump before the first frame.
    EXPECT_TRUE(geometry.RebuildForFrame());
    EXPECT_EQ(geometry.m_sWindStateAnim.m_fTime, 0.0f);
    EXPECT_EQ(geometry.m_sWindStateAnim.m_fTimeStep, 0.0f);
}

TEST(CTreeGeometryWind, GivenStateIsTakenAsItIs)
{
    CTreeModel model;
    CTreeGeometry geometry(model, MakeWindOptions(8.0f, 1.0f, false));
    SWindAnimationState state(WIND_KIND_VFX);
    FillWindTestState(state, WIND_KIND_VFX);
    const float afDirection[3] = {0.0f, 1.0f, 0.0f};
    // The fourth argument is a finished state, unlike the source passed fifth in other tests. It
    // keeps its clock of 1.5 s and its target strength, so neither the 10 s of warm-up nor the 0.6
    // of the options is applied.
    ASSERT_TRUE(geometry.PrepareWindAnimation(0.0f, 10.0f, afDirection, &state));
    EXPECT_EQ(geometry.m_sWindStateAnim.m_fTime, state.m_fTime);
    EXPECT_EQ(geometry.m_sWindStateAnim.m_fTargetStrength, state.m_fTargetStrength);
    // m_pActiveParams points into the state that holds it. In the geometry's copy it has to point
    // to the copy's own block, since the address in the original is gone once that state is
    // destroyed.
    EXPECT_EQ(geometry.m_sWindStateAnim.m_pActiveParams, &geometry.m_sWindStateAnim.m_sVfx.m_sCommon);
}

TEST(CTreeGeometryWind, DirectionChangeStartsATransition)
{
    CTreeModel model;
    CTreeGeometry geometry(model, MakeWindOptions(8.0f, 1.0f, false));
    SWindAnimationState source(WIND_KIND_GAMES);
    FillWindTestState(source, WIND_KIND_GAMES);
    const float afDirection[3] = {-1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(geometry.PrepareWindAnimation(0.0f, 10.0f, afDirection, nullptr, &source));
    // A reversal takes the whole direction response time, from the reset clock of -1.
    EXPECT_FLOAT_EQ(geometry.m_sWindStateAnim.m_fDirectionEndTime, -1.0f + 2.5f);
    // The turn ends at -1 + 2.5 = 1.5 s, well before the 10 s of warm-up are over, so the prepared
    // state already blows in the new direction.
    ExpectVectorNear(SVector3(geometry.m_sWindStateAnim.m_vDirection[0], geometry.m_sWindStateAnim.m_vDirection[1],
                              geometry.m_sWindStateAnim.m_vDirection[2]),
                     SVector3(-1.0f, 0.0f, 0.0f), 1e-5f);
}

// The viewport's wind history (clock, gusts, gust generator, phases, a turn under way) never
// reaches an export: two sources with the same settings prepare the same running state.
TEST(CTreeGeometryWind, PreparedStateDoesNotDependOnWhatTheSourceHasPlayed)
{
    CTreeModel model;
    SExportOptions o = MakeWindOptions(8.0f, 1.0f, true);
    // With gusting off the gust frequency would become 0, and the random generator would have no
    // gusts to show a difference in.
    o.m_bAnimationWindGusting = true;
    SWindAnimationState fresh(WIND_KIND_VFX);
    FillWindTestState(fresh, WIND_KIND_VFX);
    fresh.m_sVfx.m_sCommon.m_fGustFrequency = 1.0f;
    const float afDirection[3] = {0.0f, 1.0f, 0.0f};
    fresh.StartDirectionTransition(afDirection);
    // Copied after the turn has started, so both sources have the same settings and heading; the
    // lines that follow change the history of this one.
    SWindAnimationState played = fresh;
    // Plays 200 steps of 0.1 s, from 30 s to 49.9 s, which gives the gusts time to draw random
    // numbers.
    for (int i = 0; i < 200; ++i)
        played.Advance(30.0f + 0.1f * float(i), true);
    played.m_afPhase[0] = 3.0f;
    // If the generator had not moved on, the equal results below would prove little.
    ASSERT_NE(played.m_uRandom, fresh.m_uRandom);

    CTreeGeometry first(model, o);
    CTreeGeometry second(model, o);
    ASSERT_TRUE(first.PrepareWindAnimation(0.0f, 2.0f, nullptr, nullptr, &fresh));
    ASSERT_TRUE(second.PrepareWindAnimation(0.0f, 2.0f, nullptr, nullptr, &played));
    const SWindAnimationState& a = first.m_sWindStateAnim;
    const SWindAnimationState& b = second.m_sWindStateAnim;
    EXPECT_EQ(a.m_uRandom, b.m_uRandom);
    EXPECT_EQ(a.m_fTime, b.m_fTime);
    EXPECT_EQ(a.m_fGust, b.m_fGust);
    EXPECT_EQ(a.m_fGustFallEnd, b.m_fGustFallEnd);
    // Compares bytes here and in the two lines below, so a difference in the last bit counts.
    EXPECT_EQ(std::memcmp(a.m_vDirection, b.m_vDirection, sizeof(a.m_vDirection)), 0);
    EXPECT_EQ(std::memcmp(a.m_afPhase, b.m_afPhase, sizeof(a.m_afPhase)), 0);
    EXPECT_EQ(std::memcmp(&a.m_sVfxOutput, &b.m_sVfxOutput, sizeof(a.m_sVfxOutput)), 0);
    // The wind blows the way it is heading, from the first frame.
    EXPECT_EQ(a.m_vDirection[1], 1.0f);
}

TEST(SWindFrames, UnmeasuredLevelLengthsCountAsOne)
{
    SWindAnimationState state(WIND_KIND_VFX);
    // Gives a length to level 1 alone. Level 0 keeps the value it was constructed with and is
    // expected to come out as 1.
    state.m_sVfx.m_afModelScalars[1] = 3.0f;
    state.SelectActiveParams();
    state.Advance(0.0f, true);
    const SWindVfxFrame f = GetWindVfxFrame(state);
    EXPECT_EQ(f.m_afLevelLength[0], 1.0f);
    EXPECT_EQ(f.m_afLevelLength[1], 3.0f);
    // The tree height is not set here either, and the frame then works with a height of 50.
    EXPECT_FLOAT_EQ(f.m_fInverseHeight, 1.0f / 50.0f);
}

// Growth frames follow the timeline: each rebuild moves it one frame on until its end frame.
TEST(CTreeGeometryWind, GrowthFramesFollowTheTimeline)
{
    CTreeModel model;
    STimelineData timeline = model.GetTimelineData();
    timeline.m_uiEndFrame = 2;
    timeline.m_uiCurrentFrame = 1;
    model.SetTimelineData(timeline);
    SExportOptions o = MakeWindOptions(8.0f, 100.0f, false);
    o.m_bAnimationGrowth = true;
    CTreeGeometry geometry(model, o);
    // Preparing takes the timeline back from frame 1 to frame 0, so the growth is played from its
    // beginning whatever frame was current.
    ASSERT_TRUE(geometry.PrepareWindAnimation(0.0f, 1.0f));
    EXPECT_EQ(model.GetTimelineData().m_uiCurrentFrame, 0u);

    // The wind length is far away: the timeline alone ends the frames.
    EXPECT_TRUE(geometry.RebuildForFrame());
    EXPECT_EQ(model.GetTimelineData().m_uiCurrentFrame, 1u);
    EXPECT_TRUE(geometry.RebuildForFrame());
    // The two calls before moved the timeline to 1 and then to 2, its end frame. This one finds no
    // frame left, returns false and leaves the timeline at 2, but it still counts, which makes
    // m_nFramesBuilt 3.
    EXPECT_FALSE(geometry.RebuildForFrame());
    EXPECT_EQ(model.GetTimelineData().m_uiCurrentFrame, 2u);
    EXPECT_EQ(geometry.m_nFramesBuilt, 3);
}
