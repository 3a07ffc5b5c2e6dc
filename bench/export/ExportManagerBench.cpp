#include "export/CExportManager.h"

#include "assets/CAssets.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"
#include "tests/support/RecordingExportInterface.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
// An exporter's inner loop: a progress report and a cancel poll per item, a million items. The
// manager lets the event loop run only a few times a second, so the loop costs next to nothing.
void BM_ExportProgressAndCancelPolls(benchmark::State& state)
{
    CRecordingExportInterface windows;
    windows.OpenProgress();
    CExportManager& manager = CExportManager::Get();
    const QString strMessage = QStringLiteral("Writing vertices");
    constexpr int knItems = 1000000;
    for (auto _ : state)
    {
        bool bCancelled = false;
        for (int i = 0; i < knItems; ++i)
        {
            manager.ReportProgress(strMessage, float(i) / float(knItems));
            bCancelled = manager.PollCancelled() || bCancelled;
        }
        benchmark::DoNotOptimize(bCancelled);
    }
    state.counters["event_runs"] = double(windows.m_nEventRuns) / double(state.iterations());
    windows.CloseProgress();
}
BENCHMARK(BM_ExportProgressAndCancelPolls)->Unit(benchmark::kMillisecond);

// The shared table of a combined export of 16 trees with 40 distinct materials each.
void BM_MergeMaterials16Trees(benchmark::State& state)
{
    CDocumentConsoleApp app;
    constexpr int knTrees = 16;
    constexpr int knMaterials = 40;
    std::vector<std::unique_ptr<CTreeDocument>> apDocuments;
    SExportOptions sOptions;
    sOptions.m_bIncludeVariations = true;
    for (int t = 0; t < knTrees; ++t)
    {
        apDocuments.push_back(std::make_unique<CTreeDocument>());
        CAssets& assets = *apDocuments.back()->GetModel().GetAssets();
        for (int m = 0; m < knMaterials; ++m)
        {
            CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("Bark", 100 + m)];
            // Half the materials are the same in every tree, the others differ per tree.
            material.Maps[0].TexFilename =
                m < knMaterials / 2 ? "shared_" + std::to_string(m) + ".png"
                                    : "tree" + std::to_string(t) + "_" + std::to_string(m) + ".png";
            material.VariationAmount = m % 4 == 0 ? 0.5f : 0.0f;
        }
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<std::unique_ptr<CTreeGeometry>> apGeometries;
        std::vector<CTreeGeometry*> apList;
        for (auto& pDocument : apDocuments)
        {
            apGeometries.push_back(std::make_unique<CTreeGeometry>(pDocument->GetModel(), sOptions));
            for (int m = 0; m < knMaterials; ++m)
            {
                SGeometryBatch batch;
                batch.m_nMaterialId = 100 + m;
                apGeometries.back()->m_aBatches.push_back(batch);
            }
            apList.push_back(apGeometries.back().get());
        }
        CTreeGeometry target(apDocuments.front()->GetModel(), sOptions);
        state.ResumeTiming();
        CExportManager::MergeMaterials(target, apList, sOptions);
        benchmark::DoNotOptimize(target.m_mapMaterials.size());
    }
}
BENCHMARK(BM_MergeMaterials16Trees)->Unit(benchmark::kMillisecond);
} // namespace
