/*
 * Times the rebuilding of frond geometry on a tree that is computed only once. SFrondBenchTree
 * sets up the document, links trunks and fronds, runs the headless compute and collects the frond
 * nodes. The benchmark then repeats ComputeSpine and BuildGeometry on those same nodes across the
 * threads, adding up the triangles they produce.
 */
#include "nodes/frond/CFrondNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GeneratorRowProperty.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <omp.h>

#include <cstdint>
#include <vector>

namespace
{
// Makes the generators' material rows as the headless program does, and prints nothing.
class CQuietFrondApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }

protected:
    // Text from the application would otherwise mix with the benchmark's own output.
    void WriteText(const char* /*pText*/) override {}
};

// Missing keys are skipped silently, and a property that is not a spline receives the value cut to
// an integer.
void FrondBenchSet(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    if (pProperty == nullptr)
        return;
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else
        pProperty->SetInt(int(fValue));
}

// 20 trunks of 30 spine points with 100 blade fronds each: 2,000 fronds of about 30 path points
// (the compute that places them keeps every frond's render copy, which bounds the count).
struct SFrondBenchTree
{
    // A constructor cannot return a result, so each early return leaves the frond list empty, and
    // the benchmark takes an empty list as failure.
    SFrondBenchTree()
    {
        m_app.SetDocument(&m_document);
        CTreeModel& model = m_document.GetModel();
        CGenerator* pRoot = model.GetTreeGenerator();
        CGenerator* pTrunks = model.CreateGenerator(model.FindNodeTemplate(QStringLiteral("Branch")));
        CGenerator* pFronds = model.CreateGenerator(model.FindNodeTemplate(QStringLiteral("Frond")));
        // The tests run from left to right and stop at the first failure, so no link is attempted
        // with a null generator.
        if (pRoot == nullptr || pTrunks == nullptr || pFronds == nullptr || !model.CreateLink(pRoot, pTrunks) ||
            !model.CreateLink(pTrunks, pFronds))
            return;
        // The levels are set by hand to follow the links: trunks at 1, fronds at 2.
        pTrunks->SetLevel(1);
        pFronds->SetLevel(2);
        for (CGenerator* pGenerator : {pTrunks, pFronds})
            pGenerator->FindProperty(u"Generation:Mode")->SetInt(3);
        FrondBenchSet(pTrunks, u"Generation:Absolute:Number", 20.0f);
        FrondBenchSet(pTrunks, u"Segments:Length:Absolute", 30.0f);
        FrondBenchSet(pFronds, u"Generation:Absolute:Number", 100.0f);
        FrondBenchSet(pFronds, u"Segments:Accuracy", 8.0f);
        // Five columns: blade widths in model units would otherwise add a column per unit.
        FrondBenchSet(pFronds, u"Segments:Width:Absolute", 4.0f);
        FrondBenchSet(pFronds, u"Segments:Width: + Relative", 0.0f);
        FrondBenchSet(pFronds, u"Shape:Curl", 0.4f);
        FrondBenchSet(pFronds, u"Shape:Gravity", 0.2f);
        if (!model.ComputeHeadless(0))
            return;
        // The nodes exist only after the compute, so they are collected here at the end.
        for (CNode* pNode : pFronds->GetNodes())
        {
            if (auto* pFrond = dynamic_cast<CFrondNode*>(pNode))
                m_apFronds.push_back(pFrond);
        }
    }

    CQuietFrondApp m_app;
    CTreeDocument m_document;
    // Borrowed pointers: nothing here deletes the nodes. They are gathered after the only compute
    // this tree runs, so a further compute would call for gathering them again.
    std::vector<CFrondNode*> m_apFronds;
};

// Rebuilds the paths, ribs and full-detail blades of every frond; the argument is the thread count (0: all).
void BM_FrondBlades(benchmark::State& state)
{
    // Static, so the tree is built at the first call and shared by both thread counts. The library
    // may also call this function several times while it settles the number of iterations, and the
    // costly setup is not repeated then.
    static SFrondBenchTree s_tree;
    const int nFronds = int(s_tree.m_apFronds.size());
    // With an empty list the loop would report a time for doing nothing.
    if (nFronds == 0)
    {
        state.SkipWithError("no fronds");
        return;
    }
    const int nThreads = state.range(0) > 0 ? int(state.range(0)) : omp_get_max_threads();
    std::uint64_t uTriangles = 0;
    for (auto _ : state)
    {
        // Each thread adds to a private copy of this sum, and the copies are joined when the loop
        // ends. The running total is touched only outside the parallel part, so it needs no lock.
        std::uint64_t uPass = 0;
#pragma omp parallel for schedule(static) num_threads(nThreads) reduction(+ : uPass)
        for (int i = 0; i < nFronds; ++i)
        {
            CFrondNode* pFrond = s_tree.m_apFronds[std::size_t(i)];
            // Both steps for one frond run on the same thread, the spine before the geometry.
            pFrond->ComputeSpine();
            pFrond->BuildGeometry(0);
            // Three indices make a triangle, so 96 indices count as 32.
            uPass += pFrond->GetFullDetail().m_main.m_uiNumIndices / 3u;
        }
        uTriangles += uPass;
    }
    state.counters["triangles/s"] = benchmark::Counter(double(uTriangles), benchmark::Counter::kIsRate);
    state.counters["fronds"] = double(nFronds);
}
// Wall time, because the work is spread over threads whose CPU time the main thread's clock does
// not include.
BENCHMARK(BM_FrondBlades)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
