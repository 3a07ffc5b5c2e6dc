/*
 * Times one pass of ApplyForcesAndObstruction over 10,000 branch nodes. MakeSpineBenchBranches
 * sets the nodes up once, outside the timed loop, so each iteration walks the same nodes again
 * rather than fresh ones. Within a pass the loop index picks the node, so no node is handed to two
 * threads.
 */
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/branch/CBranchNode.h"
#include "nodes/SNodeParameter.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <memory>
#include <vector>

namespace
{
constexpr int knSpineBenchBranches = 10000;

// Branches as a generator would leave them before the walk: placed, sideways, with gravity, noise,
// twist and zigzag shaping every step.
std::vector<std::unique_ptr<CBranchNode>> MakeSpineBenchBranches()
{
    std::vector<std::unique_ptr<CBranchNode>> apNodes;
    apNodes.reserve(knSpineBenchBranches);
    for (int i = 0; i < knSpineBenchBranches; ++i)
    {
        auto pNode = std::make_unique<CBranchNode>();
        SNodeParameter* pParameters = pNode->GetParameters();
        // Lengths cycle through 5 to 15 so that the branches differ: i = 13 gives 13 % 11 = 2 and
        // a length of 7.
        pParameters[CBranchNode::R_SPINE_LENGTH_ABSOLUTE].m_base.SetFloat(5.0f + float(i % 11));
        pParameters[CBranchNode::R_SEGMENTS_ACCURACY].m_base.SetInt(40);
        pParameters[CBranchNode::R_SEGMENTS_INFLUENCE].m_base.SetFloat(1.0f);
        pParameters[CBranchNode::R_SPINE_SHAPE_GRAVITY].m_base.SetFloat(0.2f);
        pParameters[CBranchNode::R_SPINE_NOISE_EARLY_AMOUNT].m_base.SetFloat(0.3f);
        pParameters[CBranchNode::R_SPINE_NOISE_EARLY_TURBULENCE].m_base.SetFloat(2.0f);
        pParameters[CBranchNode::R_SPINE_NOISE_SEED].m_base.SetInt(i);
        pParameters[CBranchNode::R_SPINE_SHAPE_TWIST].m_base.SetFloat(0.5f);
        pParameters[CBranchNode::R_SPINE_SHAPE_ZIGZAG_SEGMENT_LENGTH_ABSOLUTE].m_base.SetFloat(1.0f);
        pParameters[CBranchNode::R_SPINE_SHAPE_ZIGZAG_INTENSITY].m_base.SetFloat(0.2f);
        pNode->SetRadius(0.2f);
        // No generator places these nodes, so their position is marked valid by hand.
        pNode->SetState(CNode::NS_VALID_POSITION, true);
        apNodes.push_back(std::move(pNode));
    }
    return apNodes;
}

// The spine walk of 10,000 branches; the argument is the thread count (0: all).
void BM_SpineWalk(benchmark::State& state)
{
    std::vector<std::unique_ptr<CBranchNode>> apNodes = MakeSpineBenchBranches();
    const int nThreads = state.range(0) > 0 ? int(state.range(0)) : omp_get_max_threads();
    for (auto _ : state)
    {
#pragma omp parallel for schedule(static) num_threads(nThreads)
        // The static schedule gives each thread one contiguous block of about equal size, so with
        // 4 threads each walks 2,500 nodes.
        for (int i = 0; i < knSpineBenchBranches; ++i)
            apNodes[std::size_t(i)]->ApplyForcesAndObstruction();
        // Handing the first spine's data to the benchmark library keeps the compiler from treating
        // the results as unused.
        benchmark::DoNotOptimize(apNodes.front()->GetSpine().data());
    }
    state.SetItemsProcessed(state.iterations() * knSpineBenchBranches);
}
// Wall time is what counts here, since the main thread's CPU time would leave out the work of the
// other threads.
BENCHMARK(BM_SpineWalk)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
