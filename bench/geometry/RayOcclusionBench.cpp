#include "geometry/CRayOcclusionDepthRenderer.h"

#include "framework/SBox.h"
#include "geometry/CAmbientOcclusion.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/GeneratorRowProperty.h"

#include <QCoreApplication>
#include <QDir>

#include <vector>

#include <benchmark/benchmark.h>

namespace
{

// The headless program's application: generator rows made as the command line makes them.
class CBenchApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
};

// An installed sample, computed once for every case, with cast occlusion attached.
struct SRaySample
{
    explicit SRaySample(const char* pcPath)
    {
        static int s_nArgs = 1;
        static char s_acName[] = "geometry_bench";
        static char* s_apArgs[] = {s_acName, nullptr};
        if (QCoreApplication::instance() == nullptr)
            new QCoreApplication(s_nArgs, s_apArgs);
        m_app.SetDocument(&m_document);
        m_bReady = m_document.LoadModel(
            QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../samples/" + pcPath), false);
        if (!m_bReady)
            return;
        CRayOcclusionDepthRenderer::AttachTo(m_document.GetModel());
        m_bReady = m_document.GetModel().ComputeHeadless(0);
    }

    CBenchApp m_app;
    CTreeDocument m_document;
    bool m_bReady = false;
};

SRaySample* ReadySample(benchmark::State& state, SRaySample& sample)
{
    if (sample.m_bReady)
        return &sample;
    state.SkipWithError("the sample could not be computed");
    return nullptr;
}

SRaySample* ReadyOak(benchmark::State& state)
{
    static SRaySample s_oak("VFX/Oak.avp");
    return ReadySample(state, s_oak);
}

// A tuft of a thousand triangles: the occlusion of a small export.
SRaySample* ReadyMeadowGrass(benchmark::State& state)
{
    static SRaySample s_grass("Games/Meadow_grass.avp");
    return ReadySample(state, s_grass);
}

} // namespace

// A sample's whole occlusion of a light quality (1 "Low", 2 "Medium", the light's default and the
// oak's, 3 "High") as an export bakes it: the scene, 64 cast views, the volume, and the shading
// of every render vertex.
void RunRayOcclusion(benchmark::State& state, SRaySample* pOak)
{
    if (pOak == nullptr)
        return;
    CTreeModel& model = pOak->m_document.GetModel();
    const int nKind = int(state.range(0));
    for (auto _ : state)
    {
        if (!model.ComputeAmbientOcclusion(nKind))
        {
            state.SkipWithError("no occlusion volume");
            return;
        }
        model.ApplyAmbientOcclusion();
    }
}
void BM_OakRayOcclusion(benchmark::State& state)
{
    RunRayOcclusion(state, ReadyOak(state));
}
BENCHMARK(BM_OakRayOcclusion)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The 64 depth views alone, scene included.
void BM_OakRayOcclusionDepth(benchmark::State& state)
{
    SRaySample* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    CTreeModel& model = pOak->m_document.GetModel();
    const CAmbientOcclusion::SKindSettings settings = CAmbientOcclusion::GetKindSettings(1);
    SBox box;
    model.GetBoundingBox(box);
    SVector3 vMinimum, vSize;
    CAmbientOcclusion::ExtendBox(box, settings.m_nGrid, vMinimum, vSize);
    const int nPerRow = settings.m_nCanvas / settings.m_nTile;
    const std::vector<SOcclusionView> aViews = CAmbientOcclusion::BuildViews(1, nPerRow * nPerRow, vMinimum, vSize);
    std::vector<float> afDepth(std::size_t(settings.m_nCanvas) * std::size_t(settings.m_nCanvas), 1.0f);
    CRayOcclusionDepthRenderer renderer(model);
    for (auto _ : state)
    {
        if (!renderer.RenderOcclusionDepth(aViews, 0, int(aViews.size()), settings.m_nCanvas, settings.m_nTile, afDepth))
        {
            state.SkipWithError("nothing cast");
            return;
        }
        benchmark::DoNotOptimize(afDepth.data());
    }
}
BENCHMARK(BM_OakRayOcclusionDepth)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The cell tests alone for a light quality (2 "Medium", the oak's; 4 "Ultra", 256^3 cells): every
// cell against the 64 cast views of the oak, the canvas made linear as the volume's build makes it.
void RunOcclusionCells(benchmark::State& state, SRaySample* pOak)
{
    if (pOak == nullptr)
        return;
    CTreeModel& model = pOak->m_document.GetModel();
    const int nKind = int(state.range(0));
    const CAmbientOcclusion::SKindSettings settings = CAmbientOcclusion::GetKindSettings(nKind);
    SBox box;
    model.GetBoundingBox(box);
    SAmbientOcclusionVolume volume;
    volume.m_nGridSize = settings.m_nGrid;
    CAmbientOcclusion::ExtendBox(box, settings.m_nGrid, volume.m_vMinimum, volume.m_vSize);
    const int nPerRow = settings.m_nCanvas / settings.m_nTile;
    const std::vector<SOcclusionView> aViews =
        CAmbientOcclusion::BuildViews(nKind, nPerRow * nPerRow, volume.m_vMinimum, volume.m_vSize);
    std::vector<float> afDepth(std::size_t(settings.m_nCanvas) * std::size_t(settings.m_nCanvas), 1.0f);
    CRayOcclusionDepthRenderer renderer(model);
    if (!renderer.RenderOcclusionDepth(aViews, 0, int(aViews.size()), settings.m_nCanvas, settings.m_nTile, afDepth))
    {
        state.SkipWithError("nothing cast");
        return;
    }
    for (int v = 0; v < int(aViews.size()); ++v)
        for (int y = 0; y < settings.m_nTile; ++y)
            for (int x = 0; x < settings.m_nTile; ++x)
            {
                float& d = afDepth[std::size_t(v / nPerRow * settings.m_nTile + y) * std::size_t(settings.m_nCanvas) +
                                   std::size_t(v % nPerRow * settings.m_nTile + x)];
                d = CAmbientOcclusion::LinearDepth(d, aViews[std::size_t(v)].m_fNear, aViews[std::size_t(v)].m_fFar);
            }
    for (auto _ : state)
    {
        CAmbientOcclusion::EvaluateCells(volume, aViews, afDepth, settings.m_nCanvas, settings.m_nTile);
        benchmark::DoNotOptimize(volume.m_aCells.data());
    }
    state.counters["cell_tests"] = double(volume.m_aCells.size()) * double(aViews.size());
}
void BM_OakOcclusionCells(benchmark::State& state)
{
    RunOcclusionCells(state, ReadyOak(state));
}
BENCHMARK(BM_OakOcclusionCells)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grass at its light's quality ("Medium"): the whole occlusion, and its cell tests alone.
void BM_MeadowGrassRayOcclusion(benchmark::State& state)
{
    RunRayOcclusion(state, ReadyMeadowGrass(state));
}
BENCHMARK(BM_MeadowGrassRayOcclusion)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeadowGrassOcclusionCells(benchmark::State& state)
{
    RunOcclusionCells(state, ReadyMeadowGrass(state));
}
BENCHMARK(BM_MeadowGrassOcclusionCells)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
