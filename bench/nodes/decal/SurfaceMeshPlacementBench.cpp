/*
 * Times the whole making of a small tree with decals and mesh details on one trunk. Each iteration
 * creates a new application and document, fills in two meshes with their materials, links the
 * generators and runs the headless compute, and all of this is inside the timed loop. Afterwards
 * the vertices of the first detail level of each surface node are added up for the rate.
 */
#include "nodes/decal/CDecalNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GeneratorRowProperty.h"
#include "nodes/meshdetail/CMeshDetailNode.h"

#include <omp.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include <benchmark/benchmark.h>

namespace
{
// The headless application with the generators' asset rows, as the program makes them.
class CSurfaceMeshBenchApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
};

// An n x n patch in the XZ plane (decals) or an open dome of nSides x nRings (details).
void SurfaceMeshBenchLevel(CAssets::SMeshLod& lod, bool bDome, int n)
{
    // n must be at least 2, because the coordinates are divided by n - 1. The benchmark passes 9,
    // 6 and 3.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            SMeshLodVertex vertex;
            const float u = float(i) / float(n - 1);
            const float v = float(j) / float(n - 1);
            if (bDome)
            {
                // A full turn makes the first and last columns coincide in position while their u
                // is 0 and 1. The height angle stops at 0.45 pi, or 81 degrees, so the rings never
                // shrink to a point and the top stays open.
                const float fTheta = u * 2.0f * std::numbers::pi_v<float>;
                const float fPhi = v * 0.45f * std::numbers::pi_v<float>;
                // The normal has unit length by construction, so half of it is a point on a sphere
                // of radius 0.5.
                vertex.Normal = SVector3(std::cos(fPhi) * std::cos(fTheta), std::sin(fPhi), std::cos(fPhi) * std::sin(fTheta));
                vertex.Position = vertex.Normal * 0.5f;
            }
            else
            {
                vertex.Position = SVector3(u - 0.5f, 0.0f, v - 0.5f);
                vertex.Normal = SVector3(0.0f, 1.0f, 0.0f);
            }
            vertex.TexCoord = {u, v};
            lod.Vertices.push_back(vertex);
        }
    // Two triangles per quad, sharing the edge from a + 1 to a + n. With n = 3 the first quad
    // gives 0, 3, 1 and 1, 3, 4.
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
        {
            const int a = j * n + i;
            lod.Indices.insert(lod.Indices.end(), {a, a + n, a + 1, a + 1, a + n, a + n + 1});
        }
    // Lowest corner first, then the highest. The flat patch has no height, and the dome's box
    // reaches 0.5, a little above its top ring at about 0.494.
    lod.Extents = {-0.5f, 0.0f, -0.5f, 0.5f, bDome ? 0.5f : 0.0f, 0.5f};
    lod.OrigExtents = lod.Extents;
}

// A key the generator does not have is passed over without a message, leaving the generator as it
// was. Spline properties take the float; others get it cut to a whole number.
void SurfaceMeshBenchSet(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    if (pProperty == nullptr)
        return;
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else
        pProperty->SetInt(int(fValue));
}

// Creates a generator of the named type under the parent and gives it a level one above the
// parent's. The fixed seed keeps the generation settings the same from one iteration to the next.
CGenerator* SurfaceMeshBenchGenerator(CTreeModel& model, const char* szType, CGenerator* pParent, float fNumber)
{
    CGenerator* pGenerator = model.CreateGenerator(model.FindNodeTemplate(QString::fromLatin1(szType)));
    model.CreateLink(pParent, pGenerator);
    pGenerator->SetLevel(pParent->GetLevel() + 1);
    SurfaceMeshBenchSet(pGenerator, u"Generation:Mode", 3.0f);
    SurfaceMeshBenchSet(pGenerator, u"Generation:Absolute:Number", fNumber);
    SurfaceMeshBenchSet(pGenerator, u"Random Seeds:Generation", 7.0f);
    return pGenerator;
}

// Decals (the second argument) and half as many details placed and built on one trunk per
// iteration, on the thread count of the first argument; the rate counts the vertices projected or
// attached.
void BM_SurfaceMeshPlacement(benchmark::State& state)
{
    // The OpenMP thread count outlives this function, so it is saved here and put back at the end
    // for the benchmarks that run afterwards.
    const int nSaved = omp_get_max_threads();
    omp_set_num_threads(int(state.range(0)));
    std::int64_t nVertices = 0;
    for (auto _ : state)
    {
        CSurfaceMeshBenchApp app;
        CTreeDocument document;
        app.SetDocument(&document);
        CTreeModel& model = document.GetModel();
        CAssets& assets = *model.GetAssets();
        for (const bool bDome : {false, true})
        {
            // The mesh numbers 31 and 32 also yield the material numbers, 31 - 20 = 11 and 32 - 20
            // = 12. The generators' rows below refer to those materials by number, so the values
            // must change together.
            const int nMesh = bDome ? 32 : 31;
            CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh(bDome ? "Dome" : "Patch", nMesh)];
            mesh.Embedded = true;
            mesh.m_vLods.resize(3);
            // The three levels have 9, 6 and 3 vertices a side, so 81, 36 and 9 vertices.
            for (int l = 0; l < 3; ++l)
                SurfaceMeshBenchLevel(mesh.m_vLods[std::size_t(l)], bDome, 9 - 3 * l);
            assets.GetMaterials()[assets.AddMaterial(bDome ? "Burl" : "Moss", nMesh - 20)].CutoutMeshID = nMesh;
        }
        CGenerator* pTrunk = SurfaceMeshBenchGenerator(model, "Branch", model.GetTreeGenerator(), 1.0f);
        for (const bool bDome : {false, true})
        {
            // Details get half the number asked for: an argument of 20,000 gives 20,000 decals and
            // 10,000 details.
            CGenerator* pGenerator =
                SurfaceMeshBenchGenerator(model, bDome ? "MeshDetail" : "Decal", pTrunk, float(state.range(1)) * (bDome ? 0.5f : 1.0f));
            auto* pRows = static_cast<ZelMultiProperty*>(pGenerator->FindProperty(u"Mesh:Material"));
            // Row 0 must exist before its cells are set, and a generator may already come with
            // one.
            if (pRows->GetRowCount() == 0)
                pRows->AddRow();
            pRows->GetChild(0, 0)->SetInt(bDome ? 12 : 11);
            pRows->GetChild(0, 1)->SetInt(-9);
            SurfaceMeshBenchSet(pGenerator, u"Mesh:Scale:Absolute", 0.2f);
            if (bDome)
                SurfaceMeshBenchSet(pGenerator, u"Blend:Vertex:Style", 1.0f);
        }
        model.ComputeHeadless(0);
        // Every generator's nodes are visited, and the cast leaves out those that are not surface
        // meshes, such as the trunk's.
        for (CGenerator* pGenerator : model.GetGenerators())
            for (CNode* pNode : pGenerator->GetNodes())
                if (auto* pSurface = dynamic_cast<CSurfaceMeshNode*>(pNode))
                    nVertices += pSurface->GetLodRecord(0)->m_mesh.m_uiNumVertices;
        // The document is declared after the application and so is destroyed before it; detaching
        // it first keeps the application from holding a pointer to a destroyed document.
        app.SetDocument(nullptr);
    }
    // The total over all iterations is divided by the elapsed time.
    state.counters["vertices/s"] = benchmark::Counter(double(nVertices), benchmark::Counter::kIsRate);
    omp_set_num_threads(nSaved);
}
// The arguments are the thread count and then the number of decals.
BENCHMARK(BM_SurfaceMeshPlacement)->Args({1, 20000})->Args({8, 20000})->Args({1, 2000})->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
