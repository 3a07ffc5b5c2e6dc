/*
 * Times the generation editor on a tree of 500 generators below the root, once for computing the
 * layout and once for arranging it. The model is built and given to the editor before the loop, so
 * only the layout call is measured.
 */
#include "framework/ZelConsoleApp.h"
#include "gui/generation/CGenerationEditor.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <QApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// 500 generators on three rows below the root: 10, then 70, then 420.
void GenEdBenchTree(CTreeModel& model)
{
    CNode* pTemplate = model.FindNodeTemplate(QStringLiteral("Blank"));
    std::vector<CGenerator*> apRow = {model.GetTreeGenerator()};
    // Children per parent, row by row: 1 * 10 = 10, 10 * 7 = 70, 70 * 6 = 420, together 500.
    for (const int nChildren : {10, 7, 6})
    {
        std::vector<CGenerator*> apNext;
        for (CGenerator* pParent : apRow)
        {
            // The limit of 501 leaves room for the root and its 500 descendants.
            for (int i = 0; i < nChildren && model.GetGenerators().size() < 501; ++i)
            {
                CGenerator* pGenerator = model.CreateGenerator(pTemplate);
                model.CreateLink(pParent, pGenerator);
                pGenerator->SetLevel(pParent->GetLevel() + 1);
                apNext.push_back(pGenerator);
            }
        }
        // The row just made supplies the parents of the next one.
        apRow = apNext;
    }
}

// The flag is fixed at compile time, so both benchmarks share this setup and differ only in the
// call they time.
template <bool bArrange>
void BM_GenerationEditorLayout(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int nArgc = 1;
    char szName[] = "gui_bench";
    char* apArgv[] = {szName, nullptr};
    // Created before the editor and so destroyed after it, as Qt requires for widgets.
    QApplication application(nArgc, apArgv);
    ZelConsoleApp app;
    CTreeModel model;
    GenEdBenchTree(model);
    CGenerationEditor editor;
    editor.SetWindowSize(800, 600);
    editor.SetModel(&model);
    for (auto _ : state)
    {
        if (bArrange)
            editor.ArrangeLayout();
        else
            editor.ComputeLayout();
    }
    state.counters["generators"] = double(model.GetGenerators().size());
}

} // namespace

BENCHMARK(BM_GenerationEditorLayout<false>)->Name("BM_GenerationEditorLayout500")->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerationEditorLayout<true>)->Name("BM_GenerationEditorArrange500")->Iterations(20)->Unit(benchmark::kMillisecond);
