#include "export/CAtlasMakerLayout.h"

#include "assets/CAssets.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
// The atlas maker's layout without an image, as every burst of row changes runs it: a tree of 20
// materials of assorted texture sizes, one full-height strip among them. Aim: under 200 ms.
void BM_AtlasMakerLayout20Materials(benchmark::State& state)
{
    CTreeDocument document;
    CDocumentConsoleApp app(&document);
    CAssets& assets = *document.GetModel().GetAssets();
    constexpr int knMaterials = 20;
    for (int m = 0; m < knMaterials; ++m)
    {
        CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("Material " + std::to_string(m), 100 + m)];
        const float fWidth = float(256 << (m % 4));
        const float fHeight = float(256 << ((m + 1) % 3));
        material.Maps[0].TexSizeX = fWidth;
        material.Maps[0].TexSizeY = fHeight;
        material.m_aCombinedTextureSizes[0] = {fWidth, fHeight};
    }
    std::vector<SAtlasMakerLayout::SRow> aRows;
    for (const CAssets::SMaterial& material : assets.GetMaterials())
        aRows.push_back({&material, true, 300 + 30 * int(aRows.size()), aRows.size() == 3});
    std::size_t uItems = 0;
    for (auto _ : state)
    {
        SAtlasMakerLayout layout = SAtlasMakerLayout::Compute(document.GetModel(), aRows, 8192, std::string(), {}, nullptr);
        uItems = layout.m_pGeometry->m_mapBakedMaterials.size();
        benchmark::DoNotOptimize(uItems);
    }
    state.counters["items"] = double(uItems);
}
BENCHMARK(BM_AtlasMakerLayout20Materials)->Unit(benchmark::kMillisecond);
} // namespace
