/*
 * Runs the USD exporter on a small test tree and checks the text it writes by parsing it back with
 * UsdaCheck. SUsdTestExport fills the model with materials, a leaf mesh and a spine, submits the
 * tree to a CTreeGeometry and builds the materials; the geometry is exported only after that. The
 * tests then compare the parsed prims with the fixture's numbers or with totals counted from the
 * geometry itself. Others cover animation, cancelling, awkward names, failures and the exporter's
 * registration.
 */
#include "export/usd/CTreeGeometryUSDExporter.h"

#include "assets/SMeshLod.h"
#include "framework/SSpinePoint.h"
#include "geometry/GeometryExporterRegistry.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/UsdaChecker.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>

namespace
{
// The export test tree with its leaves placed as a mesh asset, exported under the given options.
struct SUsdTestExport
{
    // The order matters: the assets and batches are filled first, then the geometry is made from
    // the model, the tree is submitted to it, and the materials are built last. A test that
    // changes the tree's nodes afterwards has to repeat the steps from the construction of the
    // geometry on.
    explicit SUsdTestExport(SExportOptions sOptions)
    {
        CAssets& assets = *m_tree.m_model.GetAssets();
        // Apart from ID and name, the two materials differ only in TwoSided, so a difference in
        // what is exported for them comes from that flag. Both names hold a character that a prim
        // name cannot: a space and a hyphen.
        for (auto [nId, szName, bTwoSided] : {std::tuple{1, "Bark 01", false}, std::tuple{2, "Leaf-Mat", true}})
        {
            CAssets::SMaterial material;
            material.ID = nId;
            material.Name = szName;
            material.TwoSided = bTwoSided;
            material.Maps[0].ColorX = 0.5f;
            assets.GetMaterials().push_back(material);
        }
        // AddMesh returns a position in GetMeshes(), whereas the 9 is the asset ID by which
        // batches and GetMesh refer to the mesh.
        CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("oak leaf", 9)];
        mesh.m_vLods.resize(1);
        // Vertex 0 keeps its default position; with the two set below it makes the single
        // triangle.
        mesh.m_vLods[0].Vertices.resize(3);
        mesh.m_vLods[0].Vertices[1].Position = SVector3(1.0f, 0.0f, 0.0f);
        mesh.m_vLods[0].Vertices[2].Position = SVector3(0.0f, 1.0f, 0.0f);
        mesh.m_vLods[0].Indices = {0, 1, 2};
        for (CExportTestNode& leaf : m_tree.m_aLeaves)
            for (SGeometryBatch& batch : leaf.m_aBatches)
            {
                // Each leaf batch places the mesh by ID with a quarter turn about Z at half size.
                // The still export test expects these numbers back as orientation and scale.
                batch.m_nMeshAssetId = 9;
                batch.m_vecPosition = SVector3(1.0f, 2.0f, 3.0f);
                batch.m_vecRotationAxis = SVector3(0.0f, 0.0f, 1.0f);
                batch.m_fRotationAngle = 90.0f;
                batch.m_fScale = 0.5f;
            }
        // The batches keep a pointer to this vector, so it is a member and not a local, and must
        // not be replaced while the geometry is in use.
        std::vector<SSpinePoint>& aSpine = m_aSpine;
        aSpine.resize(3);
        for (int i = 0; i < 3; ++i)
        {
            aSpine[std::size_t(i)].m_vecPosition = SVector3(0.0f, 0.0f, float(i));
            aSpine[std::size_t(i)].m_fRadius = 0.25f;
        }
        for (SGeometryBatch& batch : m_tree.m_trunk.m_aBatches)
            batch.m_pSpineData = &aSpine;
        m_pGeometry = std::make_unique<CTreeGeometry>(m_tree.m_model, sOptions);
        m_pGeometry->m_matTransform = SMatrix3x3();
        m_tree.Submit(*m_pGeometry, 2);
        m_pGeometry->BuildMaterials(nullptr);
    }

    // Exports to the folder and reads the file back through the checker.
    UsdaCheck::SResult Export(const QString& strRequested)
    {
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // The streamed TakeText is evaluated only on failure, so after a successful export the
        // captured messages are still there for the test to take.
        EXPECT_TRUE(m_pGeometry->Export(strRequested.toStdString())) << m_app.TakeText();
        // The file may not have the requested name: "My Tree-1.usd" is written as "My_Tree_1.usd".
        // MakeOutputPath gives the path that was really used.
        m_strText = ReadExportFile(QString::fromStdString(CTreeGeometryUSDExporter::MakeOutputPath(strRequested.toStdString())));
        UsdaCheck::SResult result = UsdaCheck::Check(m_strText);
        EXPECT_TRUE(result.IsValid()) << result.Errors();
        return result;
    }

    // Members are destroyed in reverse order, so the geometry goes before the spine, the tree and
    // the console app that were there when it was made.
    CCaptureConsoleApp m_app;
    SExportTestTree m_tree;
    std::vector<SSpinePoint> m_aSpine;
    std::unique_ptr<CTreeGeometry> m_pGeometry;
    std::string m_strText;
};

// Returns a fresh value on each call, so a test can add wind or unwrap settings to its copy
// without touching the others.
SExportOptions FullOptions()
{
    SExportOptions o;
    o.m_nGroupingHierarchyLevel = 10;
    o.m_bCacheExtraAttributes = true;
    o.m_bIncludeLeafReferences = true;
    o.m_bIncludeBranchSpines = true;
    return o;
}

// Points and faces of every node mesh (the leaf prototypes aside), at the default time or the first sample.
std::pair<std::size_t, std::size_t> CountUsdMeshes(const UsdaCheck::SResult& result)
{
    std::size_t uPoints = 0;
    std::size_t uFaces = 0;
    // Prototypes are left out because the counts are compared with the node totals, which hold no
    // shared leaf mesh.
    for (const auto& [strPath, prim] : result.m_mapPrims)
    {
        if (prim.m_strType != "Mesh" || strPath.find("/LeafMeshes/") != std::string::npos)
            continue;
        auto Count = [&](const char* szName)
        {
            // An attribute with no default is counted from its sample with the highest time. It
            // needs one or the other: rbegin on an empty map is undefined, and at throws when a
            // mesh lacks the attribute altogether.
            const UsdaCheck::SAttribute& attribute = prim.m_mapAttributes.at(szName);
            return attribute.m_default ? attribute.m_default->m_uElements : attribute.m_mapSamples.rbegin()->second.m_uElements;
        };
        uPoints += Count("points");
        uFaces += Count("faceVertexCounts");
    }
    return {uPoints, uFaces};
}
} // namespace

TEST(CTreeGeometryUSDExporter, StillExportHoldsTheGeometryMaterialsInstancesAndSpines)
{
    QTemporaryDir dir;
    SUsdTestExport test(FullOptions());
    const UsdaCheck::SResult result = test.Export(dir.filePath(QStringLiteral("My Tree-1.usd")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("My_Tree_1.usd"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("My_Tree_1.avmat"))));
    EXPECT_EQ(result.m_mapLayerMetadata.at("defaultPrim"), "My_Tree_1");
    EXPECT_EQ(result.m_mapLayerMetadata.at("upAxis"), "Z");
    // A still export carries no time range in its layer metadata.
    EXPECT_EQ(result.m_mapLayerMetadata.count("startTimeCode"), 0u);

    // The totals are gathered from the geometry's own node tree, not from the written text, so a
    // mesh that was dropped or written twice shows up as a difference.
    SExportNodeTotals totals;
    totals.Add(test.m_pGeometry->m_sRoot);
    const auto [uPoints, uFaces] = CountUsdMeshes(result);
    EXPECT_EQ(uPoints, totals.m_uPositions);
    EXPECT_EQ(uFaces, totals.m_uFaces);

    // Materials, with the sanitised names the subsets use.
    EXPECT_EQ(result.FindAttribute("/My_Tree_1/Materials/Bark_01_Mat/Bark_01_MatShader", "inputs:diffuseColor")
                  ->m_default->m_adNumbers[0],
              0.5);
    // The expected value is double(0.1f), not 0.1: the number was a float before it was written,
    // and widening it gives a slightly different double. Only the two-sided leaf material has this
    // input; for the bark the lookup returns null.
    EXPECT_EQ(result.FindAttribute("/My_Tree_1/Materials/Leaf_Mat_Mat/Leaf_Mat_MatShader", "inputs:opacityThreshold")
                  ->m_default->m_adNumbers[0],
              double(0.1f));
    EXPECT_EQ(result.FindAttribute("/My_Tree_1/Materials/Bark_01_Mat/Bark_01_MatShader", "inputs:opacityThreshold"), nullptr);

    // One prototype for the leaf mesh; every leaf an instance of it, turned a quarter about Z.
    const std::string strPrototype = "/My_Tree_1/LeafMeshes/Leaf_Mat_Mat_oak_leaf_lod0";
    ASSERT_EQ(result.m_mapPrims.count(strPrototype), 1u);
    std::size_t uInstances = 0;
    for (const auto& [strPath, prim] : result.m_mapPrims)
    {
        if (prim.m_strType != "PointInstancer")
            continue;
        EXPECT_EQ(prim.m_mapRelationships.at("prototypes"), std::vector<std::string>{strPrototype});
        const UsdaCheck::SValue& orientations = *prim.m_mapAttributes.at("orientations").m_default;
        // The real part comes first, so a 90 degree turn about Z is (cos 45, 0, 0, sin 45), with
        // about 0.7071 at both ends. The tolerance of 1e-3 leaves room for half precision, whose
        // step is about 0.0005 there.
        EXPECT_NEAR(orientations.m_adNumbers[0], std::sqrt(0.5), 1e-3);
        EXPECT_EQ(orientations.m_adNumbers[0], orientations.m_adNumbers[3]);
        EXPECT_EQ(prim.m_mapAttributes.at("scales").m_default->m_adNumbers[0], 0.5);
        // Instances are summed over the instancers, so the check does not depend on how the leaves
        // are divided among them.
        uInstances += prim.m_mapAttributes.at("protoIndices").m_default->m_uElements;
    }
    EXPECT_EQ(uInstances, 4u);

    // The trunk's spine, and hierarchy indices that all lie inside their tables.
    bool bSpine = false;
    for (const auto& [strPath, prim] : result.m_mapPrims)
    {
        if (prim.m_strType == "BasisCurves")
        {
            bSpine = true;
            EXPECT_EQ(prim.m_mapAttributes.at("points").m_default->m_uElements, 3u);
            EXPECT_EQ(prim.m_mapAttributes.at("widths").m_default->m_adNumbers[0], 0.25);
        }
        // The trunk is in both levels of detail; its spine is listed once.
        if (prim.m_strType == "Mesh" && prim.m_mapAttributes.count("primvars:spine"))
        {
            const std::vector<std::string>& astrSpines = prim.m_mapAttributes.at("primvars:spine").m_default->m_astrTexts;
            EXPECT_NE(std::find(astrSpines.begin(), astrSpines.end(), "{0, 0, 0}, {0, 0, 1}, {0, 0, 2}"), astrSpines.end());
        }
        if (prim.m_strType == "Mesh" && prim.m_mapAttributes.count("primvars:hierarchy"))
        {
            const std::size_t uNames = prim.m_mapAttributes.at("primvars:hierarchy").m_default->m_uElements;
            for (double d : prim.m_mapAttributes.at("primvars:hierarchy:indices").m_default->m_adNumbers)
                EXPECT_TRUE(d >= 0 && d < double(uNames));
        }
    }
    // Without this flag the loop would also pass on a file that has no curves at all.
    EXPECT_TRUE(bSpine);
}

// Leaf mesh prototypes take the unwrap place of the batch that makes them, as the node meshes do:
// here the UDIM tile 1012, one tile right and one up.
TEST(CTreeGeometryUSDExporter, LeafPrototypesTakeTheirUnwrapPlace)
{
    QTemporaryDir dir;
    SExportOptions options = FullOptions();
    options.m_bUnwrapUVs = true;
    options.m_bIncludeLightmapUVs = false;
    SUsdTestExport test(options);
    // The texture coordinates are changed after the fixture has built its geometry. That is early
    // enough, as the leaf mesh is read during Export.
    SMeshInfo& mesh = *test.m_tree.m_model.GetAssets()->GetMesh(9);
    mesh.m_vLods[0].Vertices[1].TexCoord[0] = 0.5f;
    mesh.m_vLods[0].Vertices[2].TexCoord[1] = 0.25f;
    std::size_t uCharts = 0;
    for (SGeometryBatch& batch : test.m_pGeometry->m_aBatches)
    {
        if (batch.m_nMeshAssetId != 9)
            continue;
        // The chart is stored under the key made from the batch with these same arguments, and the
        // subscript creates the entry when there is none. Batches with equal keys share one chart,
        // so uCharts counts assignments and not distinct charts.
        SUnwrapChart& chart = test.m_pGeometry->m_mapBakedMaterials[test.m_pGeometry->MakeBatchMaterialKey(batch, true, false, 0)];
        // UDIM tiles number 1001 + u + 10 * v, so 1012 is u = 1, v = 1. The chart spans 0 to 1, so
        // coordinates are moved by whole tiles and not scaled.
        chart.m_nTile = 1012;
        chart.m_vUvMin[0] = chart.m_vUvMin[1] = 0.0f;
        chart.m_vUvMax[0] = chart.m_vUvMax[1] = 1.0f;
        ++uCharts;
    }
    ASSERT_GT(uCharts, 0u);
    const UsdaCheck::SResult result = test.Export(dir.filePath(QStringLiteral("tree.usd")));
    const UsdaCheck::SAttribute* pSt = result.FindAttribute("/tree/LeafMeshes/Leaf_Mat_Mat_oak_leaf_lod0", "primvars:st");
    ASSERT_NE(pSt, nullptr) << test.m_strText.substr(0, 4000);
    ASSERT_TRUE(pSt->m_default);
    // The vertices' (0, 0), (0.5, 0) and (0, 0.25) each move by (1, 1), giving (1, 1), (1.5, 1)
    // and (1, 1.25).
    EXPECT_EQ(pSt->m_default->m_adNumbers, (std::vector<double>{1.0, 1.0, 1.5, 1.0, 1.0, 1.25}));
}

TEST(CTreeGeometryUSDExporter, TheSameExportWritesTheSameBytes)
{
    QTemporaryDir dir;
    SUsdTestExport first(FullOptions());
    first.Export(dir.filePath(QStringLiteral("a.usd")));
    // The file name stays the same because the root prim is named after it. The folder differs, so
    // a folder path that got into the text would fail the comparison.
    QTemporaryDir other;
    SUsdTestExport second(FullOptions());
    second.Export(other.filePath(QStringLiteral("a.usd")));
    EXPECT_EQ(first.m_strText, second.m_strText);
}

TEST(CTreeGeometryUSDExporter, WindFramesAreTimeSamplesAndTopologyIsWrittenOnce)
{
    QTemporaryDir dir;
    SExportOptions o = FullOptions();
    o.m_bAnimationWind = true;
    // 3 frames per second for 1 second makes 3 frames: the end time code is 3 and each animated
    // attribute has 3 samples.
    o.m_fAnimationFps = 3.0f;
    o.m_fAnimationLength = 1.0f;
    o.m_bCacheVelocities = true;
    SUsdTestExport test(o);
    const UsdaCheck::SResult result = test.Export(dir.filePath(QStringLiteral("wind.usd")));
    EXPECT_EQ(result.m_mapLayerMetadata.at("endTimeCode"), "3");
    EXPECT_EQ(result.m_mapLayerMetadata.at("timeCodesPerSecond"), "3");
    std::size_t uMeshes = 0;
    for (const auto& [strPath, prim] : result.m_mapPrims)
    {
        if (prim.m_strType == "Mesh" && strPath.find("/LeafMeshes/") == std::string::npos)
        {
            ++uMeshes;
            EXPECT_EQ(prim.m_mapAttributes.at("points").m_mapSamples.size(), 3u) << strPath;
            EXPECT_EQ(prim.m_mapAttributes.at("velocities").m_mapSamples.size(), 3u) << strPath;
            // The topology must be a plain default with no samples, as only points and velocities
            // change from frame to frame.
            EXPECT_TRUE(prim.m_mapAttributes.at("faceVertexIndices").m_mapSamples.empty());
            EXPECT_TRUE(prim.m_mapAttributes.at("faceVertexIndices").m_default.has_value());
        }
        if (prim.m_strType == "BasisCurves")
        {
            EXPECT_EQ(prim.m_mapAttributes.at("points").m_mapSamples.size(), 3u);
        }
    }
    EXPECT_GT(uMeshes, 0u);
}

namespace
{
// Cancels the export once the second frame has been reported.
class CCancelAfterFirstFramesApp : public CCaptureConsoleApp
{
public:
    bool IsExportCancelled() override { return m_bSecondFrame; }
    void ReportExportProgress(const QString& strText, float fFraction) override
    {
        // The flag latches, so a later report with other text cannot take the cancel back. A
        // report at fraction 0 does not set it, which lets the first frame through.
        m_bSecondFrame = m_bSecondFrame || (strText == QLatin1String("Exporting animation") && fFraction > 0.0f);
    }

private:
    bool m_bSecondFrame = false;
};
} // namespace

TEST(CTreeGeometryUSDExporter, CancelledAnimationKeepsTheWholeFramesWritten)
{
    QTemporaryDir dir;
    SExportOptions o = FullOptions();
    o.m_bAnimationWind = true;
    o.m_fAnimationFps = 4.0f;
    o.m_fAnimationLength = 1.0f;
    SUsdTestExport test(o);
    // Made after the fixture's own app, and the export reports to this one: the message is taken
    // from app below and not from test.m_app.
    CCancelAfterFirstFramesApp app;
    // A cancelled animation still returns true when whole frames were written. Of the 4 frames
    // asked for, the file holds 2, since the frame in which the cancel comes up is finished first.
    ASSERT_TRUE(test.m_pGeometry->Export(dir.filePath(QStringLiteral("cancelled.usd")).toStdString()));
    EXPECT_NE(app.TakeText().find("holds the first 2 frames"), std::string::npos);
    const UsdaCheck::SResult result = UsdaCheck::Check(ReadExportFile(dir.filePath(QStringLiteral("cancelled.usd"))));
    ASSERT_TRUE(result.IsValid()) << result.Errors();
    for (const auto& [strPath, prim] : result.m_mapPrims)
        if (prim.m_strType == "Mesh" && strPath.find("/LeafMeshes/") == std::string::npos)
        {
            EXPECT_EQ(prim.m_mapAttributes.at("points").m_mapSamples.size(), 2u) << strPath;
        }
}

// A node whose name no repair makes a prim name is left out, with its subtree, and named in a warning.
TEST(CTreeGeometryUSDExporter, UnnameableNodeIsSkippedWithAWarning)
{
    QTemporaryDir dir;
    SUsdTestExport test(FullOptions());
    // The fixture has already submitted the tree under the old name, so the geometry is made,
    // submitted and given its materials again for the new name to count.
    test.m_tree.m_pTrunkGenerator->SetName(QStringLiteral("Trunk (old)"));
    test.m_pGeometry = std::make_unique<CTreeGeometry>(test.m_tree.m_model, FullOptions());
    test.m_tree.Submit(*test.m_pGeometry, 2);
    test.m_pGeometry->BuildMaterials(nullptr);
    const UsdaCheck::SResult result = test.Export(dir.filePath(QStringLiteral("tree.usd")));
    // The space became "_" but the parentheses stayed, which leaves the name unusable as a prim
    // name.
    EXPECT_NE(test.m_app.TakeText().find("/tree/Trunk_(old)] cannot be made a prim path"), std::string::npos);
    // Everything hangs below the trunk, so no node mesh remains, yet the export succeeds and keeps
    // its materials.
    EXPECT_EQ(CountUsdMeshes(result), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(result.m_mapPrims.count("/tree/Materials"), 1u);
}

// A file name that no repair makes a prim name ("a.b.usd") still gives the whole tree: its prim
// takes the name with what a prim name cannot hold turned into "_".
TEST(CTreeGeometryUSDExporter, FileNameThatNamesNoPrimStillHoldsTheTree)
{
    QTemporaryDir dir;
    // Each character that cannot stay becomes one "_", so "tree(1)" ends in an underscore. Node
    // names are treated differently: their parentheses are not replaced.
    const std::pair<const char*, const char*> aCases[] = {{"a.b.usd", "a_b"}, {"tree(1).usd", "tree_1_"}};
    for (const auto& [szFile, szPrim] : aCases)
    {
        SCOPED_TRACE(szFile);
        SUsdTestExport test(FullOptions());
        const UsdaCheck::SResult result = test.Export(dir.filePath(QString::fromLatin1(szFile)));
        EXPECT_EQ(test.m_app.TakeText().find("<error>"), std::string::npos);
        EXPECT_EQ(result.m_astrRoots, std::vector<std::string>({std::string("/") + szPrim}));
        EXPECT_EQ(result.m_mapLayerMetadata.at("defaultPrim"), szPrim);
        EXPECT_EQ(result.m_mapPrims.count(std::string("/") + szPrim + "/Materials"), 1u);
        EXPECT_GT(CountUsdMeshes(result).first, 0u);
    }
}

TEST(CTreeGeometryUSDExporter, FailuresReportAndWriteNothing)
{
    QTemporaryDir dir;
    {
        SUsdTestExport test(FullOptions());
        EXPECT_FALSE(test.m_pGeometry->Export(dir.filePath(QStringLiteral("missing/tree.usd")).toStdString()));
        // The exporter does not create a missing target folder.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }
    {
        // A cancel in the first frame leaves no file behind.
        SUsdTestExport test(FullOptions());
        // Unlike a cancel in a later animation frame, this one leaves no whole frame to keep, so
        // Export returns false.
        CCancellingExportApp app(0);
        EXPECT_FALSE(test.m_pGeometry->Export(dir.filePath(QStringLiteral("cancelled.usd")).toStdString()));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("cancelled.usd"))));
    }
}

TEST(CTreeGeometryUSDExporter, DeclaresItsOptionsAndRegistersUnderUsd)
{
    CTreeGeometryExporter* pExporter = FindGeometryExporter("tree.usd");
    // ASSERT stops the test here, since the pointer is dereferenced below.
    ASSERT_NE(pExporter, nullptr);
    std::set<int> setOptions;
    pExporter->DeclareOptions(setOptions);
    for (int nId : {4, 6, 7, 9, 10, 12, 14, 21, 23, 24, 27, 30, 39, 45, 46, 48, 49})
        EXPECT_EQ(setOptions.count(nId), 1u) << nId;
    EXPECT_EQ(setOptions.count(5), 0u);
    // The leading spaces are part of the expected menu name.
    EXPECT_EQ(pExporter->GetMenuName(), "  Universal Scene Description");
    EXPECT_FALSE(pExporter->IsGameExporter());
}
