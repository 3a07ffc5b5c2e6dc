#include "framework/ZelConsoleApp.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CPropertyBar.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <QApplication>
#include <QString>

#include <benchmark/benchmark.h>

namespace
{

// The sheet of one branch generator, several hundred rows, made again as a selection change does.
// After the first build the pools hold every row and widget: a rebuild only resets and moves them.
void BM_PropertyBarRebuildBranchGenerator(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int nArgc = 1;
    char szName[] = "gui_bench";
    char* apArgv[] = {szName, nullptr};
    QApplication application(nArgc, apArgv);
    ZelConsoleApp app;
    CTreeModel model;
    CGenerator* pBranch = model.CreateGenerator(model.FindNodeTemplate(QStringLiteral("Branch")));
    model.CreateLink(model.GetTreeGenerator(), pBranch);

    CPropertyBar bar;
    bar.resize(400, 900);
    bar.show();
    bar.SetObjects({pBranch});
    bar.Rebuild();
    bar.GetToolbox()->grab();
    const int nItems = bar.GetToolbox()->GetCreatedItemCount();
    for (auto _ : state)
    {
        bar.Rebuild();
        bar.GetToolbox()->Refresh();
    }
    if (bar.GetToolbox()->GetCreatedItemCount() != nItems)
        state.SkipWithError("a rebuild created rows");
    state.counters["items"] = nItems;
}

} // namespace

BENCHMARK(BM_PropertyBarRebuildBranchGenerator)->Iterations(100)->Unit(benchmark::kMillisecond);
