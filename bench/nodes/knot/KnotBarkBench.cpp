#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/knot/CKnotNode.h"
#include "tests/support/SampleTree.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The knots of the computed Oak sample rebuilt one after another, as editing a knot generator
// rebuilds them: each samples its parent's bark with a ray for every vertex.
void BM_KnotsRebuildOnTheOak(benchmark::State& state)
{
    SSampleTree tree;
    // A compute that runs to its end, as a headless run's does.
    tree.m_app.SetHeadless(true);
    if (!tree.Load("VFX/Oak.avp") || !tree.Model().ComputeHeadless(0))
    {
        state.SkipWithError("the Oak sample could not be computed");
        return;
    }
    std::vector<CKnotNode*> apKnots;
    for (CGenerator* pGenerator : tree.Model().GetGenerators())
        for (CNode* pNode : pGenerator->GetNodes())
            if (auto* pKnot = dynamic_cast<CKnotNode*>(pNode))
                apKnots.push_back(pKnot);
    if (apKnots.empty())
    {
        state.SkipWithError("the Oak sample has no knots");
        return;
    }
    for (auto _ : state)
        for (CKnotNode* pKnot : apKnots)
            pKnot->BuildGeometry(0);
    state.counters["knots"] = double(apKnots.size());
}
BENCHMARK(BM_KnotsRebuildOnTheOak)->Unit(benchmark::kMillisecond);

} // namespace
