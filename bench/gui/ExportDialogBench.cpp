/*
 * Checks that switching file type in the export dialog stays under 30 ms and creates no new rows
 * once each type has been shown. An unmeasured first round fills the row pools and gives the item
 * count that later rounds are held to.
 */
#include "framework/ZelConsoleApp.h"
#include "gui/export/CCombinedExportDialog.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CPropertyBar.h"
#include "model/CTreeModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

// Every file type of both targets in turn, each switch with the sheet rebuilt as the dialog's
// timer would rebuild it. After the first round the pools hold every row: no row is made again.
void BM_ExportDialogFileTypeSwitch(benchmark::State& state)
{
    // Qt reads the platform when the application is constructed, so this comes first; a platform
    // already chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication holds on to these arguments, so they have to live as long as it does.
    int nArgc = 1;
    char szName[] = "gui_bench";
    char* apArgv[] = {szName, nullptr};
    QApplication application(nArgc, apArgv);
    ZelConsoleApp app;
    CPropertyBar::RegisterRowKinds();
    CTreeModel model;
    CCombinedExportDialog dialog(nullptr, {&model});
    dialog.show();

    auto round = [&](double& dSlowestMs) {
        int nSwitches = 0;
        for (QPushButton* pTarget : {dialog.GetGameButton(), dialog.GetVfxButton()})
        {
            // The file type count is read after the click, so it is that of the chosen target.
            pTarget->click();
            for (int i = 0; i < dialog.GetFileTypeBox()->count(); ++i)
            {
                QElapsedTimer timer;
                timer.start();
                dialog.GetFileTypeBox()->setCurrentIndex(i);
                // Called directly, so the rebuild falls inside the timed span instead of waiting
                // for the event loop.
                dialog.RefillProperties();
                dSlowestMs = std::max(dSlowestMs, double(timer.nsecsElapsed()) / 1e6);
                ++nSwitches;
            }
        }
        return nSwitches;
    };
    // The first round's slowest time is dropped, since it includes making the rows.
    double dFirst = 0.0;
    round(dFirst);
    const int nItems = dialog.GetToolbox()->GetCreatedItemCount();
    double dSlowest = 0.0;
    int nSwitches = 0;
    for (auto _ : state)
        nSwitches = round(dSlowest);
    if (dialog.GetToolbox()->GetCreatedItemCount() != nItems)
        state.SkipWithError("a switch created rows");
    if (dSlowest >= 30.0)
        state.SkipWithError("a switch took 30 ms or more");
    state.counters["switches per round"] = nSwitches;
    state.counters["slowest switch ms"] = dSlowest;
    state.counters["items"] = nItems;
}

} // namespace

BENCHMARK(BM_ExportDialogFileTypeSwitch)->Iterations(100)->Unit(benchmark::kMillisecond);
