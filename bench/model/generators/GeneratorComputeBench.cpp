/*
 * Measures how long a generator takes to recompute 10,000 nodes, once with one OpenMP thread and
 * once with as many as there are processors. The nodes are created and seeded once, outside the
 * timed loop. Each iteration then marks them all dirty and drives the generator's compute calls
 * until it reports that it has finished, with CBenchNode::ComputeSpine as the fixed work per node.
 * The thread setting belongs to the OpenMP runtime, so it is saved first and put back at the end.
 */
#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelConsoleApp.h"
#include "framework/ZelTimer.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/support/PropertylessNode.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <omp.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
constexpr int knNodes = 10000;

// A node type whose structure pass does a fixed amount of arithmetic, about what a short spine
// costs, and gives the node a box of its own.
class CBenchNode : public CPropertylessNode
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("BenchNode"); }
    QString GetDisplayName() const override { return QStringLiteral("Bench node"); }
    SGUID GetGeneratorClassId() const override { return SGUID(); }
    CNode* Clone() const override { return new CBenchNode; }
    bool GetAttachmentFrame(float, float, int, SVector3&, SMatrix3x3&, SMatrix3x3&, float&, float&, void*,
                            std::uint32_t, CGenerator*, bool) override
    {
        return false;
    }
    void ComputeSpine() override
    {
        // The seed shifts the start along X, so nodes with different seeds get different boxes.
        // The start itself is not added to the box: with seed 7 the first point added is (8, 0,
        // 0.1). The 256 steps turn through about two full circles while Z climbs to about 25.6.
        SVector3 vecPoint(float(GetSeedId()), 0.0f, 0.0f);
        SBox box;
        for (int i = 0; i < 256; ++i)
        {
            const float fAngle = 0.05f * float(i);
            vecPoint += SVector3(std::cos(fAngle), std::sin(fAngle), 0.1f);
            box.AddPoint(vecPoint);
        }
        SetBoundingBox(box);
    }
};

// One whole compute pass over every node of the generator, made dirty first.
void RunComputePass(CGenerator& generator, SBox& boxBounds)
{
    // This runs inside the timed loop, so the cost of marking the nodes is part of the result.
    for (CNode* pNode : generator.GetNodes())
        pNode->Invalidate();
    const std::vector<CForceObject*> apForces;
    ZelTimer sliceTimer;
    ZelTimer computeTimer;
    computeTimer.Start();
    generator.ResetForCompute();
    generator.PrepareCompute(true);
    bool bChanged = false;
    bool bFinished = false;
    // One call need not complete the pass, so the same timers, flags and bounds go back in until
    // bFinished is set.
    while (!bFinished)
        generator.ComputeNodes(boxBounds, apForces, bChanged, sliceTimer, bFinished, computeTimer, true);
}
} // namespace

// A generator's compute pass over 10,000 nodes; the argument is the OpenMP thread count, 0 for
// every thread the machine has.
static void BM_GeneratorComputePass(benchmark::State& state)
{
    ZelConsoleApp app;
    const int nSavedThreads = omp_get_max_threads();
    const int nThreads = state.range(0) > 0 ? int(state.range(0)) : omp_get_num_procs();
    omp_set_num_threads(nThreads);
    CBenchNode templateNode;
    // The generator keeps to a template declared before it, so the template is still alive when
    // the generator is destroyed.
    CGenerator generator(nullptr, &templateNode);
    if (generator.FindProperty(u"Generation:Mode") == nullptr)
        generator.CreateProperties();
    generator.Refresh();
    for (int i = 0; i < knNodes; ++i)
    {
        CNode* pNode = generator.CreateNode();
        pNode->SetSeedId(std::uint32_t(i));
        generator.AddNode(pNode);
    }
    for (auto _ : state)
    {
        // A new box for each iteration keeps the bounds of one pass out of the next.
        SBox boxBounds;
        RunComputePass(generator, boxBounds);
        benchmark::DoNotOptimize(boxBounds);
    }
    state.SetItemsProcessed(state.iterations() * knNodes);
    state.counters["threads"] = nThreads;
    generator.DeleteAllNodes();
    omp_set_num_threads(nSavedThreads);
}
// Wall-clock time is needed here, because by default the library measures the CPU time of the main
// thread and would miss the work of the other OpenMP threads.
BENCHMARK(BM_GeneratorComputePass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
