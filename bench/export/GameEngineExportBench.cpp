#include "export/runtime/CMeshPacker.h"
#include "export/runtime/SPackedData.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/GeneratorRowProperty.h"
#include "nodes/SExportOptions.h"

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <omp.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace
{
class CGameBenchApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
};

// The big installed sample gathered once into game export geometry with every level kept.
struct SGameOak
{
    SGameOak()
    {
        m_app.SetDocument(&m_document);
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
        const QString strSample = QString::fromStdString((exe.parent_path() / "../samples/VFX/Oak.avp").string());
        if (!m_document.LoadModel(strSample, false) || !m_document.GetModel().ComputeHeadless(0))
            return;
        SExportOptions options;
        options.m_bGameExport = true;
        options.m_eGroupingLod = 1;
        m_pGeometry = std::make_unique<CTreeGeometry>(m_document.GetModel(), options);
        m_document.GetModel().PrepareForExport(*m_pGeometry);
        m_pGeometry->BuildMaterials(nullptr);
        // The first export finishes the hierarchy; a second would gather the tree again.
        if (!m_dir.isValid() || !m_pGeometry->Export((m_dir.path() + "/Oak.av").toStdString()))
            m_pGeometry.reset();
    }

    CTreeDocument m_document;
    CGameBenchApp m_app;
    QTemporaryDir m_dir;
    std::unique_ptr<CTreeGeometry> m_pGeometry;
};

SGameOak& GameOak()
{
    static SGameOak oak;
    return oak;
}

// Writes the prepared geometry through the game exporter of the extension on the argument's
// thread count: only the writer is timed.
void RunGameWriter(benchmark::State& state, const char* szExtension)
{
    SGameOak& oak = GameOak();
    if (!oak.m_pGeometry)
    {
        state.SkipWithError("the Oak sample could not be loaded");
        return;
    }
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/Oak." + szExtension).toStdString();
    CTreeGeometryExporter* pExporter = FindGameGeometryExporter(strPath);
    const int nSaved = omp_get_max_threads();
    omp_set_num_threads(int(state.range(0)));
    for (auto _ : state)
        if (!pExporter->Export(*oak.m_pGeometry, strPath))
            state.SkipWithError("the export failed");
    omp_set_num_threads(nSaved);
    state.counters["faces"] = oak.m_pGeometry->m_nFaceCount;
    state.counters["file_mb"] = double(QFileInfo(QString::fromStdString(strPath)).size()) / 1048576.0;
}

void BM_GameEngine8WriteOak(benchmark::State& state)
{
    RunGameWriter(state, "av");
}
BENCHMARK(BM_GameEngine8WriteOak)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GameEngine9WriteOak(benchmark::State& state)
{
    RunGameWriter(state, "av9");
}
BENCHMARK(BM_GameEngine9WriteOak)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The runtime SDK writer with the installed packers: its levels' vertex script, called once a
// vertex, is most of its time; on one thread one interpreter runs it, on eight several side by side.
void BM_RuntimeSdkWriteOak(benchmark::State& state)
{
    RunGameWriter(state, "avsdk");
}
BENCHMARK(BM_RuntimeSdkWriteOak)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The game OBJ writer over the same geometry, the rate the runtime writers are measured against.
void BM_GameObjWriteOak(benchmark::State& state)
{
    RunGameWriter(state, "obj");
}
BENCHMARK(BM_GameObjWriteOak)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PackNode(CMeshPacker& packer, const SGeometryNode& node, SPackedData& data, std::size_t& uVertices)
{
    packer.PackVertices(node, data);
    uVertices += node.m_aVertices.size();
    for (const SGeometryNode* pChild : node.m_aChildren)
        PackNode(packer, *pChild, data, uVertices);
}

// The installed "Default" mesh-packing script over every node: one Lua call per vertex.
void BM_MeshPackerOak(benchmark::State& state)
{
    SGameOak& oak = GameOak();
    CMeshPacker packer;
    if (!oak.m_pGeometry || !packer.Open(oak.m_pGeometry.get()))
    {
        state.SkipWithError("the Oak sample or the mesh packer could not be loaded");
        return;
    }
    SPackedData data;
    std::size_t uVertices = 0;
    for (auto _ : state)
        PackNode(packer, oak.m_pGeometry->m_sRoot, data, uVertices);
    state.counters["vertices_per_second"] = benchmark::Counter(double(uVertices), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeshPackerOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
