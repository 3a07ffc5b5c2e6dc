#include "export/obj/CTreeGeometryOBJExporter.h"

#include "export/ExportOptionKeys.h"
#include "export/obj/CTreeGeometryOBJGameExporter.h"
#include "geometry/CRayOcclusionDepthRenderer.h"
#include "geometry/GeometryExporterRegistry.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/support/SampleTree.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace
{
SExportOptions ObjTestOptions(bool bGame, int nLodMode = 1)
{
    SExportOptions o;
    o.m_bGameExport = bGame;
    o.m_eGrouping = 1;
    o.m_eGroupingLod = nLodMode;
    return o;
}

// Counts and material names as a real OBJ reader sees them.
struct SObjReadBack
{
    std::size_t m_uVertices = 0;
    std::size_t m_uFaces = 0;
    std::set<std::string> m_setMaterials;
};

SObjReadBack ReadObjBack(const QString& strPath)
{
    SObjReadBack sResult;
    const aiScene* pScene = aiImportFile(strPath.toUtf8().constData(), 0);
    EXPECT_NE(pScene, nullptr) << aiGetErrorString();
    if (pScene == nullptr)
        return sResult;
    for (unsigned i = 0; i < pScene->mNumMeshes; ++i)
    {
        sResult.m_uVertices += pScene->mMeshes[i]->mNumVertices;
        sResult.m_uFaces += pScene->mMeshes[i]->mNumFaces;
        sResult.m_setMaterials.insert(pScene->mMaterials[pScene->mMeshes[i]->mMaterialIndex]->GetName().C_Str());
    }
    aiReleaseImport(pScene);
    return sResult;
}

// Exports a sample (the Smooth willow unless named) headless to OBJ twice, releasing the model's
// meshes as they are converted: compute(model, bRelease) before the model's compute,
// gather(geometry, bRelease) before the model hands over its batches, setUp(geometry, bRelease)
// once they are made, false first and then true, and check(geometry, bRelease) after each export.
// The two files must be the same byte for byte.
template <class TCompute, class TGather, class TSetUp, class TCheck>
void ExpectSampleObjSameReleasedComputed(TCompute compute, TGather gather, TSetUp setUp, TCheck check,
                                         const char* szSample)
{
    std::string astrFiles[2];
    for (const bool bRelease : {false, true})
    {
        SCOPED_TRACE(bRelease ? "released" : "kept");
        SSampleTree sample;
        ASSERT_TRUE(sample.Load(szSample));
        compute(sample.Model(), bRelease);
        ASSERT_TRUE(sample.Model().ComputeHeadless(0));
        SExportOptions o = ExportOptionKeys::DefaultOptions(false);
        o.m_bTextureSkipWriting = true;
        CTreeGeometry geometry(sample.Model(), o);
        geometry.m_bReleaseConvertedMeshes = true;
        gather(geometry, bRelease);
        sample.Model().PrepareForExport(geometry);
        setUp(geometry, bRelease);
        ASSERT_TRUE(geometry.BuildMaterials(nullptr));
        QTemporaryDir dir;
        ASSERT_TRUE(geometry.Export((dir.path() + "/tree.obj").toStdString()));
        astrFiles[bRelease ? 1 : 0] = ReadExportFile(dir.path() + "/tree.obj");
        check(geometry, bRelease);
    }
    EXPECT_GT(astrFiles[0].size(), 1000u);
    // Compared whole: a failure would otherwise print both files.
    EXPECT_TRUE(astrFiles[0] == astrFiles[1]);
}

template <class TGather, class TSetUp, class TCheck>
void ExpectSampleObjSameReleasedFrom(TGather gather, TSetUp setUp, TCheck check,
                                     const char* szSample = "Learning/Smooth_willow.avp")
{
    ExpectSampleObjSameReleasedComputed([](CTreeModel&, bool) {}, gather, setUp, check, szSample);
}

template <class TSetUp, class TCheck>
void ExpectSampleObjSameReleased(TSetUp setUp, TCheck check)
{
    ExpectSampleObjSameReleasedFrom([](CTreeGeometry&, bool) {}, setUp, check);
}
} // namespace

TEST(CTreeGeometryOBJExporter, PlainFileHoldsTheWholeHierarchyWithItsLibrary)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    // The bark's colour map is named after the material beside the export; there is no image to
    // copy, so none is written.
    SExportOptions options = ObjTestOptions(false);
    options.m_bTextureSkipWriting = true;
    SExportTestGeometry test(options);
    ASSERT_TRUE(test.m_pGeometry->Export((dir.path() + "/tree.obj").toStdString()));
    SExportNodeTotals totals;
    totals.Add(test.m_pGeometry->m_sRoot);

    const std::string strObj = ReadExportFile(dir.path() + "/tree.obj");
    EXPECT_EQ(strObj.rfind("# Wavefront Object File\n# Generated using Arborvane tools\n\nmtllib tree.mtl\n\n", 0), 0u);
    EXPECT_EQ(CountExportLines(strObj, "v "), totals.m_uPositions);
    EXPECT_EQ(CountExportLines(strObj, "vn "), totals.m_uVertices);
    EXPECT_EQ(CountExportLines(strObj, "vt "), totals.m_uVertices);
    EXPECT_EQ(CountExportLines(strObj, "f "), totals.m_uFaces);
    // A node without vertices (the root) writes no group of its own.
    EXPECT_EQ(CountExportLines(strObj, "g "), 2u);
    EXPECT_NE(strObj.find("g BarkSG\nusemtl Bark_Mat\ns 1\n\nf 1/1/1 2/2/2 3/3/3 4/4/4 \n"), std::string::npos);
    // Numbers run on across nodes: the leaf group's first corner follows the bark's positions.
    const std::size_t uBarkPositions = test.m_pGeometry->m_sRoot.m_aChildren[0]->m_aPositionIndices.size();
    EXPECT_NE(strObj.find("usemtl Leaf_Card__Mat\ns 1\n\nf " + std::to_string(uBarkPositions + 1) + "/"), std::string::npos);

    const std::string strMtl = ReadExportFile(dir.path() + "/tree.mtl");
    EXPECT_EQ(strMtl, "# Wavefront Object Material File\n# Generated using Arborvane tools\n\n"
                      "newmtl Bark_Mat\nmap_Kd Bark.png\nNs 60.1111\nillum 2\n\n\n"
                      "newmtl Leaf_Card__Mat\nNs 1\nillum 2\n\n\n");
}

// A headless export lets the geometry release the model's meshes as it converts them: the file is
// the same byte for byte, and no converted batch keeps its mesh.
TEST(CTreeGeometryOBJExporter, ReleasingConvertedMeshesWritesTheSameFile)
{
    struct SCase
    {
        const char* m_szSample;
        int m_eGrouping;
    };
    // Every batch in one node, converted side by side; one node per material, nodes side by side.
    const SCase aCases[] = {{"VFX/Oak.avp", 0}, {"Learning/Smooth_willow.avp", 1}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szSample);
        SSampleTree sample;
        ASSERT_TRUE(sample.Load(c.m_szSample));
        ASSERT_TRUE(sample.Model().ComputeHeadless(0));
        std::string astrFiles[2];
        for (const bool bRelease : {false, true})
        {
            SCOPED_TRACE(bRelease ? "released" : "kept");
            SExportOptions o = ExportOptionKeys::DefaultOptions(false);
            o.m_eGrouping = c.m_eGrouping;
            o.m_bTextureSkipWriting = true;
            CTreeGeometry geometry(sample.Model(), o);
            geometry.m_bReleaseConvertedMeshes = bRelease;
            sample.Model().PrepareForExport(geometry);
            ASSERT_TRUE(geometry.BuildMaterials(nullptr));
            QTemporaryDir dir;
            ASSERT_TRUE(geometry.Export((dir.path() + "/tree.obj").toStdString()));
            astrFiles[bRelease ? 1 : 0] = ReadExportFile(dir.path() + "/tree.obj");
            std::size_t uWithVertices = 0;
            for (const SGeometryBatch& b : geometry.m_aBatches)
                if (b.m_pMesh != nullptr && b.m_pMesh->m_pVertices != nullptr)
                    ++uWithVertices;
            if (bRelease)
                EXPECT_EQ(uWithVertices, 0u);
            else
                EXPECT_GT(uWithVertices, 0u);
        }
        EXPECT_GT(astrFiles[0].size(), 1000u);
        // Compared whole: a failure would otherwise print both files.
        EXPECT_TRUE(astrFiles[0] == astrFiles[1]);
    }
}

// A headless plain export also lets the batches go once its levels are built, where no node or
// chart names them: the file is the same byte for byte. The other formats read them on.
TEST(CTreeGeometryOBJExporter, ReleasingBuiltBatchesWritesTheSameFile)
{
    EXPECT_FALSE(FindGeometryExporter("tree.obj")->ReadsBatchesOfBuiltLevels(ExportOptionKeys::DefaultOptions(false)));
    for (const char* szFormat : {"tree.fbx", "tree.usd", "tree.abc"})
        EXPECT_TRUE(FindGeometryExporter(szFormat)->ReadsBatchesOfBuiltLevels(ExportOptionKeys::DefaultOptions(false)))
            << szFormat;
    EXPECT_TRUE(FindGameGeometryExporter("tree.obj")->ReadsBatchesOfBuiltLevels(ExportOptionKeys::DefaultOptions(true)));

    std::size_t uBatches = 0;
    ExpectSampleObjSameReleased(
        [&](CTreeGeometry& geometry, bool bRelease) {
            uBatches = geometry.m_aBatches.size();
            EXPECT_GT(uBatches, 0u);
            geometry.m_bReleaseBuiltBatches = bRelease;
        },
        [&](const CTreeGeometry& geometry, bool bRelease) {
            EXPECT_EQ(geometry.m_aBatches.size(), bRelease ? 0u : uBatches);
        });
}

// Nor does it carry anything the meshes' extra records give: a headless export hands them back
// before the conversion and the file is the same byte for byte. The other formats read them on.
TEST(CTreeGeometryOBJExporter, ReleasingMeshVertexExtrasWritesTheSameFile)
{
    SExportOptions sPlain = ExportOptionKeys::DefaultOptions(false);
    EXPECT_FALSE(FindGeometryExporter("tree.obj")->ReadsMeshVertexExtras(sPlain));
    for (const char* szFormat : {"tree.fbx", "tree.usd", "tree.abc"})
        EXPECT_TRUE(FindGeometryExporter(szFormat)->ReadsMeshVertexExtras(sPlain)) << szFormat;
    EXPECT_TRUE(FindGameGeometryExporter("tree.obj")->ReadsMeshVertexExtras(ExportOptionKeys::DefaultOptions(true)));
    sPlain.m_bUnwrapUVs = true;
    EXPECT_TRUE(FindGeometryExporter("tree.obj")->ReadsMeshVertexExtras(sPlain));

    // A run that ends with such an export computes the batched leaves (the Oak's) without filling
    // their records at all, unless the collision pass, which reads them, runs.
    EXPECT_TRUE(FindGeometryExporter("tree.obj")->ReleasesMeshVertexExtras(ExportOptionKeys::DefaultOptions(false)));
    EXPECT_FALSE(FindGeometryExporter("tree.obj")->ReleasesMeshVertexExtras(sPlain));
    {
        SSampleTree sample;
        ASSERT_TRUE(sample.Load("VFX/Oak.avp"));
        CTreeModel& model = sample.Model();
        model.SetMeshVertexExtrasUnread(true);
        EXPECT_TRUE(model.AreMeshVertexExtrasUnread());
        model.SetCollisionQuality(1);
        EXPECT_FALSE(model.AreMeshVertexExtrasUnread());
    }

    // The bones come from the extra records: released, the export vertices take none. Set as the
    // export manager sets it, before the gathering, which then numbers no branch's bones there and
    // hands the batched leaves' records back as they are asked for (the Oak's). Kept, the leaves'
    // vertices take their bones too.
    for (const char* szSample : {"Learning/Smooth_willow.avp", "VFX/Oak.avp"})
    {
        SCOPED_TRACE(szSample);
        ExpectSampleObjSameReleasedComputed(
            [](CTreeModel& model, bool bRelease) { model.SetMeshVertexExtrasUnread(bRelease); },
            [](CTreeGeometry& geometry, bool bRelease) {
                geometry.m_bReleaseMeshVertexExtras = bRelease;
                EXPECT_EQ(geometry.ReadsMeshVertexExtras(), !bRelease);
            },
            [](CTreeGeometry&, bool) {},
            [](const CTreeGeometry& geometry, bool bRelease) {
                std::size_t uWithBones = 0;
                std::size_t uLeavesWithBones = 0;
                std::vector<const SGeometryNode*> apNodes = {&geometry.m_sRoot};
                while (!apNodes.empty())
                {
                    const SGeometryNode* pNode = apNodes.back();
                    apNodes.pop_back();
                    for (const SExportVertex& v : pNode->m_aVertices)
                    {
                        uWithBones += v.m_nBoneId != 0 ? 1 : 0;
                        uLeavesWithBones += v.m_nBoneId != 0 && v.m_eGeometryType == SGeometryBatch::Leaves ? 1 : 0;
                    }
                    apNodes.insert(apNodes.end(), pNode->m_aChildren.begin(), pNode->m_aChildren.end());
                }
                if (bRelease)
                    EXPECT_EQ(uWithBones, 0u);
                else
                    EXPECT_GT(uLeavesWithBones, 0u);
            },
            szSample);
    }
}

// Only the engines' layouts and the wind animations read the vertices' wind values.
TEST(CTreeGeometryOBJExporter, OnlyFormatsThatWriteWindReadTheVerticesWindValues)
{
    SExportOptions sPlain = ExportOptionKeys::DefaultOptions(false);
    SExportOptions sAnimated = sPlain;
    sAnimated.m_bAnimationWind = true;
    for (const char* szFormat : {"tree.obj", "tree.fbx", "tree.usd", "tree.abc"})
    {
        SCOPED_TRACE(szFormat);
        EXPECT_FALSE(FindGeometryExporter(szFormat)->ReadsVertexMotion(sPlain));
        EXPECT_EQ(FindGeometryExporter(szFormat)->ReadsVertexMotion(sAnimated), std::string(szFormat) != "tree.obj");
    }
    // The engines' layouts and the packing scripts take them; the game OBJ writes what the plain one does.
    const SExportOptions sGame = ExportOptionKeys::DefaultOptions(true);
    for (const char* szFormat : {"tree.av", "tree.av9", "tree.avsdk", "tree.cgf", "tree.xml", "tree.fbx", "tree.usd"})
        EXPECT_TRUE(FindGameGeometryExporter(szFormat)->ReadsVertexMotion(sGame)) << szFormat;
    EXPECT_FALSE(FindGameGeometryExporter("tree.obj")->ReadsVertexMotion(sGame));
}

// The plain file carries no vertex occlusion: a headless export casts no volume for it, and the
// file is the same byte for byte as one from vertices shaded by the light's volume.
TEST(CTreeGeometryOBJExporter, PlainFileIsTheSameWithoutTheOcclusionVolume)
{
    const CTreeGeometryExporter* pExporter = FindGeometryExporter("tree.obj");
    ASSERT_NE(pExporter, nullptr);
    SExportOptions sPlain = ExportOptionKeys::DefaultOptions(false);
    EXPECT_FALSE(pExporter->ReadsVertexOcclusion(sPlain));
    sPlain.m_bUnwrapUVs = true;
    EXPECT_TRUE(pExporter->ReadsVertexOcclusion(sPlain));
    for (const char* szFormat : {"tree.fbx", "tree.usd", "tree.abc"})
        EXPECT_TRUE(FindGeometryExporter(szFormat)->ReadsVertexOcclusion(ExportOptionKeys::DefaultOptions(false)))
            << szFormat;

    std::string astrFiles[2];
    for (const bool bShade : {true, false})
    {
        SCOPED_TRACE(bShade ? "shaded" : "not shaded");
        SSampleTree sample;
        ASSERT_TRUE(sample.Load("Learning/Smooth_willow.avp"));
        CRayOcclusionDepthRenderer::AttachTo(sample.Model());
        ASSERT_TRUE(sample.Model().ComputeHeadless(0, bShade));
        SExportOptions o = ExportOptionKeys::DefaultOptions(false);
        o.m_bTextureSkipWriting = true;
        CTreeGeometry geometry(sample.Model(), o);
        sample.Model().PrepareForExport(geometry);
        ASSERT_TRUE(geometry.BuildMaterials(nullptr));
        QTemporaryDir dir;
        ASSERT_TRUE(geometry.Export((dir.path() + "/tree.obj").toStdString()));
        astrFiles[bShade ? 0 : 1] = ReadExportFile(dir.path() + "/tree.obj");
        if (bShade)
        {
            // The shaded run did shade: some vertex lies in the tree's shadow.
            float fDarkest = 1.0f;
            std::vector<const SGeometryNode*> apNodes = {&geometry.m_sRoot};
            while (!apNodes.empty())
            {
                const SGeometryNode* pNode = apNodes.back();
                apNodes.pop_back();
                for (const SExportVertex& v : pNode->m_aVertices)
                    fDarkest = std::min(fDarkest, v.m_fAmbientOcclusion);
                apNodes.insert(apNodes.end(), pNode->m_aChildren.begin(), pNode->m_aChildren.end());
            }
            EXPECT_LT(fDarkest, 0.9f);
        }
    }
    EXPECT_GT(astrFiles[0].size(), 1000u);
    EXPECT_TRUE(astrFiles[0] == astrFiles[1]);
}

// A headless game export releases the model's meshes too, unless it draws billboards from them:
// every level's file is the same byte for byte either way.
TEST(CTreeGeometryOBJExporter, GameExportReleasesMeshesUnlessItDrawsBillboards)
{
    const CTreeGeometryExporter* pExporter = FindGameGeometryExporter("tree.obj");
    ASSERT_NE(pExporter, nullptr);
    for (const int nLodMode : {0, 1, 2, 3})
    {
        SCOPED_TRACE(nLodMode);
        EXPECT_EQ(pExporter->ReadsModelMeshes(ObjTestOptions(true, nLodMode)), nLodMode >= 2);
    }
    SSampleTree sample;
    ASSERT_TRUE(sample.Load("Games/Linden.avp"));
    ASSERT_TRUE(sample.Model().ComputeHeadless(0));
    const auto [astrKept, astrReleased] = ExportGameKeptAndReleased(
        sample.Model(), "tree.obj",
        [](const QString& strPath)
        {
            std::vector<std::string> astrFiles;
            for (int i = 0; QFileInfo::exists(
                     QString::fromStdString(CTreeGeometryOBJGameExporter::LodFileName(strPath.toStdString(), i)));
                 ++i)
                astrFiles.push_back(ReadExportFile(
                    QString::fromStdString(CTreeGeometryOBJGameExporter::LodFileName(strPath.toStdString(), i))));
            return astrFiles;
        });
    ASSERT_GT(astrKept.size(), 1u);
    EXPECT_GT(astrKept.front().size(), 1000u);
    // Compared whole: a failure would otherwise print both files.
    EXPECT_TRUE(astrKept == astrReleased);
}

// The geometry is built, its positions shared and its text formatted on all threads: the file does
// not depend on how many there are.
TEST(CTreeGeometryOBJExporter, OneAndEightThreadsWriteTheSameFile)
{
    SSampleTree sample;
    ASSERT_TRUE(sample.Load("VFX/Oak.avp"));
    ASSERT_TRUE(sample.Model().ComputeHeadless(0));
    const auto [strOne, strEight] = ExportOneNodeOnOneAndEightThreads(sample.Model(), "tree.obj");
    // Positions are shared: fewer position lines than normal lines.
    EXPECT_LT(CountExportLines(strOne, "v "), CountExportLines(strOne, "vn "));
    EXPECT_GT(CountExportLines(strOne, "f "), 100000u);
    // Compared whole: a failure would otherwise print both files.
    EXPECT_TRUE(strOne == strEight);
}

TEST(CTreeGeometryOBJExporter, ReadsBackWithTheSameCountsAndMaterials)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    for (const bool bGame : {false, true})
    {
        SCOPED_TRACE(bGame ? "game" : "plain");
        SExportTestGeometry test(ObjTestOptions(bGame, 0));
        const QString strPath = dir.path() + (bGame ? "/game.obj" : "/plain.obj");
        ASSERT_TRUE(test.m_pGeometry->Export(strPath.toStdString()));
        SExportNodeTotals totals;
        totals.Add(test.m_pGeometry->m_sRoot);
        const SObjReadBack sRead = ReadObjBack(strPath);
        // The reader gives every face corner its own vertex.
        EXPECT_EQ(sRead.m_uVertices, totals.m_uCorners);
        EXPECT_EQ(sRead.m_uFaces, totals.m_uFaces);
        EXPECT_EQ(sRead.m_setMaterials, (std::set<std::string>{"Bark_Mat", "Leaf_Card__Mat"}));
    }
}

TEST(CTreeGeometryOBJExporter, GameWritesOneFilePerKeptLod)
{
    CCaptureConsoleApp app;
    struct SCase
    {
        int m_nLodMode;
        std::size_t m_uFiles;
    };
    for (const SCase& sCase : {SCase{1, 2}, SCase{0, 1}, SCase{3, 1}})
    {
        SCOPED_TRACE(sCase.m_nLodMode);
        QTemporaryDir dir;
        SExportTestGeometry test(ObjTestOptions(true, sCase.m_nLodMode));
        ASSERT_TRUE(test.m_pGeometry->Export((dir.path() + "/tree.obj").toStdString()));
        ASSERT_EQ(test.m_pGeometry->m_sRoot.m_aChildren.size(), sCase.m_uFiles);
        EXPECT_EQ(QFileInfo::exists(dir.path() + "/tree_LOD1.obj"), sCase.m_uFiles == 2);
        EXPECT_TRUE(QFileInfo::exists(dir.path() + "/tree.mtl"));
        for (std::size_t i = 0; i < sCase.m_uFiles; ++i)
        {
            const std::string strObj = ReadExportFile(dir.path() + (i == 0 ? "/tree.obj" : "/tree_LOD1.obj"));
            SExportNodeTotals totals;
            totals.Add(*test.m_pGeometry->m_sRoot.m_aChildren[i]);
            EXPECT_NE(strObj.find("mtllib tree.mtl\n"), std::string::npos);
            EXPECT_EQ(CountExportLines(strObj, "v "), totals.m_uPositions);
            // Each file numbers from 1.
            EXPECT_NE(strObj.find("\nf 1/1/1 "), std::string::npos);
        }
        // "Billboard only" keeps the last root, the low LOD.
        if (sCase.m_nLodMode == 3)
        {
            EXPECT_EQ(test.m_pGeometry->m_sRoot.m_aChildren[0]->m_strName, "LOD1");
        }
    }
}

// "mtllib" lists file names split at white space: a tree named with spaces gets a library whose
// name has none, which a reader finds and reads whole, in both flavours.
TEST(CTreeGeometryOBJExporter, LibraryOfANameWithSpacesIsReadWhole)
{
    CCaptureConsoleApp app;
    for (const bool bGame : {false, true})
    {
        SCOPED_TRACE(bGame);
        QTemporaryDir dir;
        SExportOptions options = ObjTestOptions(bGame);
        options.m_bTextureSkipWriting = true;
        SExportTestGeometry test(options);
        ASSERT_TRUE(test.m_pGeometry->Export((dir.path() + "/my oak tree.obj").toStdString()));
        const std::string strObj = ReadExportFile(dir.path() + "/my oak tree.obj");
        EXPECT_NE(strObj.find("\nmtllib my_oak_tree.mtl\n"), std::string::npos);
        EXPECT_TRUE(QFileInfo::exists(dir.path() + "/my_oak_tree.mtl"));
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/my oak tree.mtl"));
        const SObjReadBack sBack = ReadObjBack(dir.path() + "/my oak tree.obj");
        EXPECT_TRUE(sBack.m_setMaterials.count("Bark_Mat") == 1) << sBack.m_setMaterials.size();
    }
}

TEST(CTreeGeometryOBJExporter, SpecularExponentFollowsGloss)
{
    EXPECT_FLOAT_EQ(CTreeGeometryOBJExporter::SpecularExponent(0.0f), 1.0f);
    EXPECT_NEAR(CTreeGeometryOBJExporter::SpecularExponent(0.1f), 60.11f, 0.01f);
    EXPECT_FLOAT_EQ(CTreeGeometryOBJExporter::SpecularExponent(0.2f), 128.0f);
    EXPECT_FLOAT_EQ(CTreeGeometryOBJExporter::SpecularExponent(1.0f), 128.0f);
    EXPECT_FLOAT_EQ(CTreeGeometryOBJExporter::SpecularExponent(std::nanf("")), 128.0f);
}

TEST(CTreeGeometryOBJExporter, FailedOrCancelledExportKeepsTheEarlierFiles)
{
    QTemporaryDir dir;
    const QString strObj = dir.path() + "/tree.obj";
    WriteExportFile(strObj, "earlier");
    WriteExportFile(dir.path() + "/tree.mtl", "earlier library");
    for (const bool bGame : {false, true})
    {
        SCOPED_TRACE(bGame ? "game" : "plain");
        // Cancelled after the first node's faces.
        CCancellingExportApp app(5);
        SExportTestGeometry test(ObjTestOptions(bGame));
        EXPECT_FALSE(test.m_pGeometry->Export(strObj.toStdString()));
        EXPECT_EQ(ReadExportFile(strObj), "earlier");
        EXPECT_EQ(ReadExportFile(dir.path() + "/tree.mtl"), "earlier library");
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/tree_LOD1.obj"));
    }
    CCaptureConsoleApp app;
    SExportTestGeometry test(ObjTestOptions(false));
    EXPECT_FALSE(test.m_pGeometry->Export((dir.path() + "/missing/tree.obj").toStdString()));
    EXPECT_NE(app.TakeText().find("could not be written"), std::string::npos);
}

// The library is written beside the geometry's text, on a thread of its own: when it cannot be
// written the export fails, names it, and leaves the earlier OBJ as it was.
TEST(CTreeGeometryOBJExporter, LibraryThatCannotBeWrittenKeepsTheEarlierObj)
{
    QTemporaryDir dir;
    const QString strObj = dir.path() + "/tree.obj";
    WriteExportFile(strObj, "earlier");
    ASSERT_TRUE(QDir(dir.path()).mkdir("tree.mtl"));
    CCaptureConsoleApp app;
    SExportTestGeometry test(ObjTestOptions(false));
    EXPECT_FALSE(test.m_pGeometry->Export(strObj.toStdString()));
    EXPECT_EQ(ReadExportFile(strObj), "earlier");
    EXPECT_NE(app.TakeText().find("tree.mtl] could not be written"), std::string::npos);
}

TEST(CTreeGeometryOBJExporter, RegisteredInBothMaps)
{
    CTreeGeometryExporter* pPlain = FindGeometryExporter("Tree.OBJ");
    CTreeGeometryExporter* pGame = FindGameGeometryExporter("tree.obj");
    ASSERT_NE(pPlain, nullptr);
    ASSERT_NE(pGame, nullptr);
    EXPECT_NE(dynamic_cast<CTreeGeometryOBJExporter*>(pPlain), nullptr);
    EXPECT_NE(dynamic_cast<CTreeGeometryOBJGameExporter*>(pGame), nullptr);
    EXPECT_EQ(FindGeometryExporter("tree.obj.bak"), nullptr);
    std::set<int> setOptions;
    pGame->DeclareOptions(setOptions);
    EXPECT_TRUE(setOptions.count(5));
    EXPECT_FALSE(setOptions.count(4));
}

TEST(CTreeGeometryExporterTable, FileTypeListsOrderTheBuiltInFormats)
{
    // The formats of this build in the order their menu names' leading blanks give.
    EXPECT_EQ(BuildExporterFileFilter(false),
              "Autodesk FBX (*.fbx);;Wavefront OBJ (*.obj);;Alembic IO (*.abc);;Universal Scene Description (*.usd);;"
              "Arborvane Pipeline SDK (*.ave);;Arborvane Raw XML (*.xml)");
    EXPECT_EQ(BuildExporterFileFilter(true),
              "Quorvel / UnrealEngine (*.av);;Quorvel / UnrealEngine (*.av9);;Arborvane Runtime SDK (*.avsdk);;"
              "Lumberyard (*.cgf);;Autodesk FBX (*.fbx);;Wavefront OBJ (*.obj);;Universal Scene Description (*.usd);;"
              "Arborvane Raw XML (*.xml)");
}
