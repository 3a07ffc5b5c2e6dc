#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "scene/wind/CFan.h"
#include "scene/wind/IWindHost.h"
#include "scene/wind/SWindAnimationState.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
class CBenchWindHost : public IWindHost
{
public:
    SWindAnimationState& GetWindState() override { return m_state; }
    void GetTreeBounds(SBox& boxOut) const override
    {
        boxOut = SBox(SVector3{-3.0f, -3.0f, 0.0f}, SVector3{3.0f, 3.0f, 12.0f});
    }
    bool IsWindEnabled() const override { return true; }
    float GetWindStrength(bool& bAnimated) const override
    {
        bAnimated = false;
        return m_state.m_fStrength;
    }
    double GetWindTime() const override { return 0.0; }
    void MarkWindParametersDirty() override {}
    void OnWindFeaturesChanged() override {}
    void OnWindModeChanged() override {}

    SWindAnimationState m_state;
};

// A filled state of the kind the mode gives, with the wind on and gusting.
struct SBenchWind
{
    explicit SBenchWind(std::int32_t nMode)
    {
        fan.FindProperty(u"Settings:Mode")->SetInt(nMode);
        fan.FindProperty(u"Presets:Style")->SetInt(CFan::knStyleBest);
        fan.FindProperty(u"Settings:Strength")->SetReal(0.6);
        fan.ApplyToWindState(host.m_state);
    }
    CBenchWindHost host;
    CFan fan{nullptr, &host};
};
} // namespace

// One advance per drawn frame, for each kind group (Visual Effects, Games, legacy Best, Lumberyard).
static void BM_WindStateAdvance(benchmark::State& state)
{
    SBenchWind wind(std::int32_t(state.range(0)));
    float fTime = 0.0f;
    for (auto _ : state)
    {
        fTime += 1.0f / 60.0f;
        wind.host.m_state.Advance(fTime, true);
        benchmark::DoNotOptimize(wind.host.m_state.GetParameters());
    }
}
BENCHMARK(BM_WindStateAdvance)->Arg(CFan::knModeVfx)->Arg(CFan::knModeGames)->Arg(CFan::knModeLegacy)->Arg(
    CFan::knModeLumberyard);

// The refill after a wind property edit.
static void BM_WindStateFill(benchmark::State& state)
{
    SBenchWind wind(std::int32_t(state.range(0)));
    for (auto _ : state)
        wind.fan.UpdateWindState(wind.host.m_state);
}
BENCHMARK(BM_WindStateFill)->Arg(CFan::knModeVfx)->Arg(CFan::knModeGames)->Arg(CFan::knModeLegacy);

// A frame of a million vertices: advance the state once, then move every vertex by the Visual
// Effects rows the way the viewport's vertex stage reads them (bend along the wind, growing with
// height, plus the turbulence of the vertex's branch level scrolled by its noise offset).
static void BM_WindStateEvaluateMillionVertices(benchmark::State& state)
{
    SBenchWind wind(CFan::knModeVfx);
    constexpr int knVertices = 1000000;
    std::vector<float> afPositions(size_t(knVertices) * 3);
    std::vector<std::uint8_t> auLevels(knVertices);
    for (int i = 0; i < knVertices; ++i)
    {
        afPositions[size_t(i) * 3 + 0] = std::sin(float(i) * 0.001f) * 3.0f;
        afPositions[size_t(i) * 3 + 1] = std::cos(float(i) * 0.0013f) * 3.0f;
        afPositions[size_t(i) * 3 + 2] = float(i % 1200) * 0.01f;
        auLevels[size_t(i)] = std::uint8_t(i % 5);
    }
    std::vector<float> afOut(afPositions.size());
    float fTime = 0.0f;
    for (auto _ : state)
    {
        fTime += 1.0f / 60.0f;
        SWindAnimationState& wind_state = wind.host.m_state;
        wind_state.Advance(fTime, true);
        const float(*aRows)[4] = wind_state.m_sVfxOutput.m_aafRows;
        const float fPerHeight = aRows[1][0];
        for (int i = 0; i < knVertices; ++i)
        {
            const float* p = &afPositions[size_t(i) * 3];
            const float* pOffset = aRows[3 + 2 * auLevels[size_t(i)]];
            const float* pMotion = aRows[4 + 2 * auLevels[size_t(i)]];
            const float fHeight = p[2] * fPerHeight;
            const float fBend = pMotion[0] * fHeight * fHeight;
            const float fPhase = pOffset[0] * p[0] + pOffset[1] * p[1] + pOffset[2] * p[2] + pOffset[3];
            const float fSway = pMotion[1] * std::sin(fPhase) * fHeight;
            for (int k = 0; k < 3; ++k)
                afOut[size_t(i) * 3 + size_t(k)] = p[k] + aRows[0][k] * (fBend + fSway);
        }
        benchmark::DoNotOptimize(afOut.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * knVertices);
}
BENCHMARK(BM_WindStateEvaluateMillionVertices)->Unit(benchmark::kMillisecond);
