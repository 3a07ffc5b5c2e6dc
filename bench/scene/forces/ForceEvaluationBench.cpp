/*
 * Times CForceObject::ComputeForce against a dense sphere mesh, with one thread and with the full
 * OpenMP thread count. The scene builds the mesh first, then the force with a small host that
 * hands it the assets; it sets the type, the mesh and a table entry, and resolves the force last.
 * The benchmark reads that one scene through a const reference, and its threads share it while
 * they work through a fixed batch of points.
 */
#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/ZelConsoleApp.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "scene/forces/CForceObject.h"
#include "scene/forces/IForceHost.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Hands the force its assets and gives back a requested name unchanged; the other calls do nothing
// or answer empty, false, zero or null.
class CBenchForceHost : public IForceHost
{
public:
    explicit CBenchForceHost(CAssets* pAssets) : m_pAssets(pAssets) {}
    QString MakeUniqueForceName(const QString& strName, const CForceObject*) const override { return strName; }
    const std::vector<CForceObject*>& GetForces() const override { return m_apForces; }
    CAssets* GetAssets() const override { return m_pAssets; }
    bool GetGrowthFrame(std::int32_t&) const override { return false; }
    void QueueForceUpdate(CForceObject*, bool) override {}
    void OnForceChanged(CForceObject*) override {}
    void NoteForceDisplayChange(CForceObject*) override {}
    void SetStatisticsDirty() override {}
    void SetLightmapLayoutDirty() override {}
    void SetGeneratorReferencesDirty() override {}
    void PushGlobalLighting() override {}
    void RequestFullRecompute() override {}
    CGenerator* FindGenerator(const SGUID&) const override { return nullptr; }
    SGUID GetGeneratorGuid(CGenerator*) const override { return SGUID(); }
    std::int32_t GetGeneratorPass(const CGenerator*) const override { return 0; }
    void SelectGenerators(const std::vector<CGenerator*>&) override {}
    void AppendGeneratorParts(CGenerator*, std::vector<SForceSourcePart>&) const override {}
    void AppendNodeParts(CNode*, std::vector<SForceSourcePart>&) const override {}
    void FindCollectionGenerators(std::int32_t, std::vector<CGenerator*>&) const override {}
    void ApplyLegacyCollectionSettings(CForceObject&) override {}

private:
    // Borrowed: the scene declares m_assets ahead of m_pForce, so the assets are destroyed after
    // the force that owns this host.
    CAssets* m_pAssets;
    std::vector<CForceObject*> m_apForces;
};

// A sphere of 2 x 250 x 200 = 100,000 triangles and an Attract Geometry force over it.
struct SForceBenchScene
{
    ZelConsoleApp m_app;
    CAssets m_assets{nullptr};
    std::unique_ptr<CForceObject> m_pForce;

    SForceBenchScene()
    {
        constexpr int knAround = 250;
        constexpr int knRings = 200;
        SMeshInfo& mesh = m_assets.GetMeshes()[m_assets.AddMesh("Sphere", 1)];
        CAssets::SMeshLod& level = mesh.m_vLods[0];
        // Both loops include their end value, giving 201 x 251 = 50,451 vertices. The column at
        // the seam is stored twice, so a + 1 below needs no wrap-around.
        for (int nRing = 0; nRing <= knRings; ++nRing)
        {
            const float fTheta = 3.14159265f * float(nRing) / float(knRings);
            for (int nStep = 0; nStep <= knAround; ++nStep)
            {
                const float fPhi = 6.2831853f * float(nStep) / float(knAround);
                SMeshLodVertex vertex;
                vertex.Position = SVector3(std::sin(fTheta) * std::cos(fPhi), std::cos(fTheta),
                                           std::sin(fTheta) * std::sin(fPhi));
                vertex.Normal = vertex.Position;
                level.Vertices.push_back(vertex);
            }
        }
        for (int nRing = 0; nRing < knRings; ++nRing)
        {
            for (int nStep = 0; nStep < knAround; ++nStep)
            {
                // Ring 1, step 0 gives a = 251 and b = 502, one ring further, and the triangles
                // (251, 502, 252) and (252, 502, 503). At the poles a ring shrinks to a point, so
                // one of the two has practically no area there.
                const int a = nRing * (knAround + 1) + nStep;
                const int b = a + knAround + 1;
                level.Indices.insert(level.Indices.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        }
        level.Extents = {-1, -1, -1, 1, 1, 1};
        m_pForce = std::make_unique<CForceObject>(nullptr);
        m_pForce->SetHost(std::make_unique<CBenchForceHost>(&m_assets));
        m_pForce->SetForceType(CForceObject::knTypeGeometry);
        m_pForce->RebuildCollectionProperties({{QStringLiteral("Sphere"), 1}});
        m_pForce->FindProperty(u"Mesh:Mesh")->SetInt(1);
        m_pForce->GetBehaviorTable()->GetChild(0, 2)->SetInt(1);
        m_pForce->ResolveContainerForces();
    }
};

void BM_GeometryForceEvaluations(benchmark::State& state)
{
    // Built once on first entry, ahead of the timed loop, and used by both registered runs.
    static SForceBenchScene scene;
    const CForceObject& force = *scene.m_pForce;
    const int nThreads = state.range(0) == 0 ? omp_get_max_threads() : int(state.range(0));
    constexpr int knBatch = 4096;
    for (auto _ : state)
    {
        float fSum = 0.0f;
#pragma omp parallel for schedule(static) num_threads(nThreads) reduction(+ : fSum)
        for (int i = 0; i < knBatch; ++i)
        {
            const float f = float(i);
            // The points depend on i alone, so the work is the same for both thread counts.
            // Coordinates lie in [-2, 2], which puts points inside and outside the unit sphere.
            const SVector3 vecPoint(std::sin(f) * 2.0f, std::cos(f * 1.7f) * 2.0f, std::sin(f * 0.3f) * 2.0f);
            SMatrix3x3 matFrame;
            SVector3 vecOut;
            force.ComputeForce(false, 1, 1.0f, vecPoint, matFrame, vecPoint, matFrame, SVector3(), SVector3(), vecOut,
                               0);
            fSum += vecOut.x;
        }
        // Keeps the evaluations from being optimised away as unused.
        benchmark::DoNotOptimize(fSum);
    }
    state.SetItemsProcessed(state.iterations() * knBatch);
    state.counters["threads"] = nThreads;
}
} // namespace

// Evaluations per second with one thread and with all of them (0).
BENCHMARK(BM_GeometryForceEvaluations)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
