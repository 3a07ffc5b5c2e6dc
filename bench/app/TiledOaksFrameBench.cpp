// A frame of two oaks tiled side by side in the running window: the smaller views minify the
// bark and leaf textures steeply. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/release/bin/app_bench --benchmark_filter=TiledOaks
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/WindowMenuAction.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Each iteration draws both tiled views once.
void BM_TiledOaksFrame(benchmark::State& state)
{
    GLWidgetTestApp();
    auto pWindow = std::make_unique<MainWindow>();
    pWindow->resize(1280, 860);
    pWindow->show();
    if (!QTest::qWaitForWindowExposed(pWindow.get()))
    {
        state.SkipWithError("no window");
        return;
    }
    const QString strOak = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../samples/VFX/Oak.avp");
    for (int i = 0; i < 2; ++i)
        if (!pWindow->OpenTree(strOak) || !WaitTreeSettled(pWindow->GetActiveTreeWindow()->GetTreeWindow()))
        {
            state.SkipWithError("the oak could not be opened");
            return;
        }
    QAction* pTile = WindowMenuAction(*pWindow, QStringLiteral("Tile"));
    if (pTile == nullptr)
    {
        state.SkipWithError("no Tile in the Window menu");
        return;
    }
    pTile->trigger();
    for (CTreeSubWindow* pTree : pWindow->TreeWindows())
        if (!WaitTreeSettled(pTree->GetTreeWindow()))
        {
            state.SkipWithError("a tiled oak never settled");
            return;
        }
    for (auto _ : state)
        for (CTreeSubWindow* pTree : pWindow->TreeWindows())
            benchmark::DoNotOptimize(pTree->GetFrame()->GetDisplayWidget()->grabFramebuffer());
}
BENCHMARK(BM_TiledOaksFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
