#include "export/fbx/CTreeGeometryFBXExporter.h"

#include "geometry/GeometryExporterRegistry.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/export/fbx/FbxTestScene.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace
{
SExportOptions FbxTestOptions()
{
    SExportOptions o;
    o.m_bTextureSkipWriting = true;
    return o;
}

// Counts and names as a real FBX reader sees them.
struct SFbxReadBack
{
    bool m_bLoaded = false;
    std::size_t m_uFaces = 0;
    std::size_t m_uCorners = 0;
    std::set<std::string> m_setMaterials;
    std::set<std::string> m_setNodes;
    std::set<std::string> m_setBones;
};

void CollectAssimpNodes(const aiNode* pNode, std::set<std::string>& setNames)
{
    setNames.insert(pNode->mName.C_Str());
    for (unsigned i = 0; i < pNode->mNumChildren; ++i)
        CollectAssimpNodes(pNode->mChildren[i], setNames);
}

SFbxReadBack ReadFbxBack(const QString& strPath)
{
    SFbxReadBack sResult;
    const aiScene* pScene = aiImportFile(strPath.toUtf8().constData(), 0);
    EXPECT_NE(pScene, nullptr) << aiGetErrorString();
    if (pScene == nullptr)
        return sResult;
    sResult.m_bLoaded = true;
    for (unsigned i = 0; i < pScene->mNumMeshes; ++i)
    {
        const aiMesh* pMesh = pScene->mMeshes[i];
        sResult.m_uFaces += pMesh->mNumFaces;
        for (unsigned f = 0; f < pMesh->mNumFaces; ++f)
            sResult.m_uCorners += pMesh->mFaces[f].mNumIndices;
        for (unsigned b = 0; b < pMesh->mNumBones; ++b)
            sResult.m_setBones.insert(pMesh->mBones[b]->mName.C_Str());
    }
    for (unsigned i = 0; i < pScene->mNumMaterials; ++i)
        sResult.m_setMaterials.insert(pScene->mMaterials[i]->GetName().C_Str());
    CollectAssimpNodes(pScene->mRootNode, sResult.m_setNodes);
    aiReleaseImport(pScene);
    return sResult;
}

void CollectNodeNames(const SGeometryNode& node, std::set<std::string>& setNames)
{
    setNames.insert(node.m_strName);
    for (const SGeometryNode* pChild : node.m_aChildren)
        CollectNodeNames(*pChild, setNames);
}

double ReadGlobalNumber(const SFbxRecord& root, const char* pName)
{
    const SFbxRecord* p = SFbxTestScene::Property(*root.Find("GlobalSettings"), pName);
    return p != nullptr && p->m_aValues.size() > 4 ? p->m_aValues[4].AsDouble() : -1e9;
}

QString SampleFolder()
{
    return QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples");
}

// Starts the program without a display on a tree with an export and an options file; runs side
// by side take one thread each.
std::unique_ptr<QProcess> StartFbxExport(const QString& strTree, const QString& strTarget, const QString& strOptions)
{
    auto pRun = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("OMP_NUM_THREADS", "1");
    pRun->setProcessEnvironment(environment);
    pRun->setProcessChannelMode(QProcess::MergedChannels);
    QStringList astrArguments{strTree, QStringLiteral("-export"), strTarget};
    if (!strOptions.isEmpty())
        astrArguments << QStringLiteral("-export_options") << strOptions;
    pRun->start(QStringLiteral(AV_APP_PATH), astrArguments);
    return pRun;
}

std::size_t CountControlPoints(const SFbxTestScene& scene)
{
    std::size_t uPoints = 0;
    for (const SFbxTestScene::SObject* pMesh : scene.ObjectsOf("Geometry", "Mesh"))
        if (const SFbxRecord* pVertices = pMesh->m_pRecord->Find("Vertices"))
            uPoints += pVertices->m_aValues[0].m_adFloats.size() / 3;
    return uPoints;
}
} // namespace

TEST(CTreeGeometryFBXExporter, ReadersFindTheGeometryMaterialsAndSceneSettings)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SExportTestGeometry test(FbxTestOptions());
    const QString strPath = dir.path() + "/tree.fbx";
    ASSERT_TRUE(test.m_pGeometry->Export(strPath.toStdString())) << app.TakeText();
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/tree.avmat"));
    SExportNodeTotals totals;
    totals.Add(test.m_pGeometry->m_sRoot);

    const SFbxReadBack sRead = ReadFbxBack(strPath);
    EXPECT_EQ(sRead.m_uFaces, totals.m_uFaces);
    EXPECT_EQ(sRead.m_uCorners, totals.m_uCorners);
    for (const auto& [nId, material] : test.m_pGeometry->m_mapMaterials)
        EXPECT_TRUE(sRead.m_setMaterials.count(material.Name)) << material.Name;
    std::set<std::string> setNodes;
    CollectNodeNames(test.m_pGeometry->m_sRoot, setNodes);
    for (const std::string& strName : setNodes)
        EXPECT_TRUE(sRead.m_setNodes.count(strName)) << strName;

    SFbxTestScene scene;
    ASSERT_TRUE(scene.Load(strPath.toStdString())) << scene.m_reader.GetError();
    const SFbxRecord& root = scene.m_reader.GetRoot();
    EXPECT_EQ(scene.m_reader.GetVersion(), 7400u);
    const SFbxRecord* pInfo = root.Find("FBXHeaderExtension")->Find("SceneInfo");
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->Find("MetaData")->Find("Keywords")->m_aValues[0].m_strBytes, "arborvane");
    const SFbxRecord* pName = SFbxTestScene::Property(*pInfo, "Original|ApplicationName");
    ASSERT_NE(pName, nullptr);
    EXPECT_EQ(pName->m_aValues[4].m_strBytes, "Arborvane Rudedov");
    EXPECT_EQ(SFbxTestScene::Property(*pInfo, "Original|ApplicationVersion")->m_aValues[4].m_strBytes, "10.1.0 ");
    // Feet, the default scene unit, converted to Y up; 30 frames per second.
    EXPECT_EQ(ReadGlobalNumber(root, "UnitScaleFactor"), 30.48);
    EXPECT_EQ(ReadGlobalNumber(root, "UpAxis"), 1);
    EXPECT_EQ(ReadGlobalNumber(root, "FrontAxis"), 2);
    EXPECT_EQ(ReadGlobalNumber(root, "TimeMode"), 6);

    // Every mesh carries its layers: normals, materials, colours and the first UV set on layer 0,
    // blend and occlusion on layer 1.
    const std::vector<const SFbxTestScene::SObject*> apMeshes = scene.ObjectsOf("Geometry", "Mesh");
    ASSERT_FALSE(apMeshes.empty());
    for (const SFbxTestScene::SObject* pMesh : apMeshes)
    {
        const std::vector<const SFbxRecord*> apLayers = pMesh->m_pRecord->FindAll("Layer");
        ASSERT_EQ(apLayers.size(), 2u);
        EXPECT_EQ(apLayers[0]->FindAll("LayerElement").size(), 4u);
        const std::vector<const SFbxRecord*> apUVs = pMesh->m_pRecord->FindAll("LayerElementUV");
        ASSERT_EQ(apUVs.size(), 2u);
        EXPECT_EQ(apUVs[0]->Find("Name")->m_aValues[0].m_strBytes, "uv0");
        EXPECT_EQ(apUVs[1]->Find("Name")->m_aValues[0].m_strBytes, "blend_ao");
    }
    // The bark's colour map is a texture on its diffuse colour, laid over it, not added to it.
    const std::vector<const SFbxTestScene::SObject*> apTextures = scene.ObjectsOf("Texture", "");
    EXPECT_FALSE(apTextures.empty());
    for (const SFbxTestScene::SObject* pTexture : apTextures)
    {
        const SFbxRecord* pBlend = SFbxTestScene::Property(*pTexture->m_pRecord, "CurrentTextureBlendMode");
        ASSERT_NE(pBlend, nullptr) << pTexture->m_strName;
        EXPECT_EQ(pBlend->m_aValues[4].m_nInt, 4) << pTexture->m_strName;
    }
}

TEST(CTreeGeometryFBXExporter, SceneSettingsFollowTheOptions)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    struct SCase
    {
        int m_nAxis;
        int m_nUnit;
        float m_fRate;
        bool m_bCompatible;
        double m_dUnitScale;
        int m_nUp;
        int m_nCoordSign;
        int m_nTimeMode;
    };
    for (const SCase& sCase : {SCase{2, 2, 29.9995f, true, 100.0, 2, 1, 6}, SCase{6, 7, 30.002f, false, 2.54, 1, -1, 14},
                               SCase{1, 0, 24.0f, false, 30.48, 2, 1, 14}})
    {
        SCOPED_TRACE(sCase.m_nAxis);
        SExportOptions o = FbxTestOptions();
        o.m_eFbxAxis = sCase.m_nAxis;
        o.m_eConvertToUnit = sCase.m_nUnit;
        o.m_fAnimationFps = sCase.m_fRate;
        o.m_bFbxCacheCompatible = sCase.m_bCompatible;
        SExportTestGeometry test(o);
        const QString strPath = dir.path() + "/settings.fbx";
        ASSERT_TRUE(test.m_pGeometry->Export(strPath.toStdString()));
        SFbxTestScene scene;
        ASSERT_TRUE(scene.Load(strPath.toStdString()));
        const SFbxRecord& root = scene.m_reader.GetRoot();
        EXPECT_EQ(scene.m_reader.GetVersion(), sCase.m_bCompatible ? 7300u : 7400u);
        EXPECT_EQ(root.Find("FBXHeaderExtension")->Find("FBXVersion")->m_aValues[0].m_nInt,
                  sCase.m_bCompatible ? 7300 : 7400);
        EXPECT_EQ(ReadGlobalNumber(root, "UnitScaleFactor"), sCase.m_dUnitScale);
        EXPECT_EQ(ReadGlobalNumber(root, "UpAxis"), sCase.m_nUp);
        EXPECT_EQ(ReadGlobalNumber(root, "CoordAxisSign"), sCase.m_nCoordSign);
        EXPECT_EQ(ReadGlobalNumber(root, "TimeMode"), sCase.m_nTimeMode);
        if (sCase.m_nTimeMode == 14)
        {
            EXPECT_FLOAT_EQ(float(ReadGlobalNumber(root, "CustomFrameRate")), sCase.m_fRate);
        }
        EXPECT_TRUE(ReadFbxBack(strPath).m_bLoaded);
    }
}

// Each sample is exported by the program as FBX and as OBJ, side by side; the OBJ file gives the
// export geometry's positions, faces and materials.
TEST(CTreeGeometryFBXExporter, EverySampleReadsBackWithItsCountsMaterialsAndBones)
{
    QTemporaryDir dir;
    const QString strOptions = dir.path() + "/bones.ini";
    WriteExportFile(strOptions, "[Options]\nIncludeBones=true\nFBXBonesSmooth=false\n");
    QStringList astrSamples;
    QDirIterator it(SampleFolder(), {QStringLiteral("*.avp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        astrSamples.append(QFileInfo(it.next()).completeBaseName());
    ASSERT_FALSE(astrSamples.isEmpty());
    // Each export writes into a folder of its own: samples share map names, and the runs go side by side.
    const auto ExportPath = [&dir](const QString& strSample, const QString& strExtension) {
        const QString strFolder = dir.filePath(strSample + "-" + strExtension);
        QDir().mkpath(strFolder);
        return strFolder + "/" + strSample + "." + strExtension;
    };
    std::vector<std::unique_ptr<QProcess>> apRuns;
    for (const QString& strSample : astrSamples)
    {
        apRuns.push_back(StartFbxExport(strSample, ExportPath(strSample, "fbx"), strOptions));
        apRuns.push_back(StartFbxExport(strSample, ExportPath(strSample, "obj"), QString()));
    }
    for (const std::unique_ptr<QProcess>& pRun : apRuns)
    {
        ASSERT_TRUE(pRun->waitForFinished(300000));
        EXPECT_EQ(pRun->exitCode(), 0) << pRun->readAll().constData();
    }
    for (const QString& strSample : astrSamples)
    {
        SCOPED_TRACE(qPrintable(strSample));
        const QString strPath = ExportPath(strSample, "fbx");
        const std::string strObj = ReadExportFile(ExportPath(strSample, "obj"));
        const SFbxReadBack sRead = ReadFbxBack(strPath);
        ASSERT_TRUE(sRead.m_bLoaded);
        EXPECT_GT(sRead.m_uFaces, 0u);
        EXPECT_EQ(sRead.m_uFaces, CountExportLines(strObj, "f "));
        for (std::size_t u = strObj.find("usemtl "); u != std::string::npos; u = strObj.find("usemtl ", u + 1))
        {
            const std::string strMaterial = strObj.substr(u + 7, strObj.find('\n', u) - u - 7);
            EXPECT_TRUE(sRead.m_setMaterials.count(strMaterial)) << strMaterial;
        }
        // The root is named after the file.
        EXPECT_TRUE(sRead.m_setNodes.count(strSample.toStdString()));
        SFbxTestScene scene;
        ASSERT_TRUE(scene.Load(strPath.toStdString())) << scene.m_reader.GetError();
        EXPECT_EQ(CountControlPoints(scene), CountExportLines(strObj, "v "));
        // A modelled stump standing on the ground has no branches to bend: no bones, no skin.
        if (strSample == QLatin1String("Stump_converter"))
        {
            EXPECT_TRUE(sRead.m_setBones.empty());
            EXPECT_TRUE(scene.ObjectsOf("Deformer", "Skin").empty());
            continue;
        }
        EXPECT_FALSE(sRead.m_setBones.empty());
        // Without smooth bones every control point belongs wholly to one bone node.
        const std::vector<const SFbxTestScene::SObject*> apSkins = scene.ObjectsOf("Deformer", "Skin");
        EXPECT_FALSE(apSkins.empty());
        EXPECT_EQ(scene.ObjectsOf("Pose", "BindPose").size(), 1u);
        for (const SFbxTestScene::SObject* pSkin : apSkins)
        {
            std::map<std::int64_t, double> mapWeights;
            for (std::int64_t nCluster : scene.Sources(pSkin->m_nId))
            {
                const SFbxRecord& cluster = *scene.m_mapObjects[nCluster].m_pRecord;
                const SFbxRecord* pIndexes = cluster.Find("Indexes");
                const SFbxRecord* pWeights = cluster.Find("Weights");
                ASSERT_TRUE(pIndexes != nullptr && pWeights != nullptr);
                const std::vector<std::int64_t>& anIndexes = pIndexes->m_aValues[0].m_anInts;
                for (std::size_t i = 0; i < anIndexes.size(); ++i)
                    mapWeights[anIndexes[i]] += pWeights->m_aValues[0].m_adFloats[i];
            }
            for (const auto& [nPoint, dWeight] : mapWeights)
                EXPECT_DOUBLE_EQ(dWeight, 1.0) << nPoint;
        }
    }
}

namespace
{
struct SPc2Head
{
    char m_acSignature[12];
    std::int32_t m_nVersion;
    std::int32_t m_nPoints;
    float m_fStart;
    float m_fRate;
    std::int32_t m_nSamples;
};

} // namespace

TEST(CTreeGeometryFBXExporter, WindCachesGoBesideTheFileWithBonesSpinesAndLeafReferences)
{
    QTemporaryDir dir;
    // Leaf references: instance nodes sharing their group's marker mesh. They replace the animated
    // leaves, so wind is not taken with them, and the run says so.
    {
        const QString strOptions = dir.path() + "/references.ini";
        WriteExportFile(strOptions, "[Options]\nIncludeLeafReferences=true\nAnimationWind=true\n");
        const QString strPath = dir.path() + "/references.fbx";
        const std::unique_ptr<QProcess> pRun = StartFbxExport(QStringLiteral("Hazel"), strPath, strOptions);
        ASSERT_TRUE(pRun->waitForFinished(300000));
        const QByteArray abyOutput = pRun->readAll();
        ASSERT_EQ(pRun->exitCode(), 0) << abyOutput.constData();
        EXPECT_TRUE(abyOutput.contains("does not take [AnimationWind]")) << abyOutput.constData();
        SFbxTestScene scene;
        ASSERT_TRUE(scene.Load(strPath.toStdString()));
        std::size_t uInstances = 0;
        for (const SFbxTestScene::SObject* pModel : scene.ObjectsOf("Model", "Mesh"))
            uInstances += pModel->m_strName.size() > 9 &&
                          pModel->m_strName.compare(pModel->m_strName.size() - 9, 9, " Instance") == 0;
        EXPECT_GT(uInstances, 0u);
        EXPECT_TRUE(scene.ObjectsOf("Deformer", "VertexCacheDeformer").empty());
    }
    for (const char* pFormat : {"PC2", "MCC"})
    {
        SCOPED_TRACE(pFormat);
        const QString strOptions = dir.path() + "/" + pFormat + ".ini";
        WriteExportFile(strOptions, std::string("[Options]\nIncludeBones=true\nIncludeBranchSpines=true\n"
                                                "AnimationWind=true\nAnimationFPS=30\n"
                                                "AnimationLength=1\nFBXCacheFormat=") + pFormat + "\n");
        const QString strPath = dir.path() + "/" + pFormat + ".fbx";
        const std::unique_ptr<QProcess> pRun = StartFbxExport(QStringLiteral("Hazel"), strPath, strOptions);
        ASSERT_TRUE(pRun->waitForFinished(300000));
        ASSERT_EQ(pRun->exitCode(), 0) << pRun->readAll().constData();
        EXPECT_TRUE(ReadFbxBack(strPath).m_bLoaded);

        SFbxTestScene scene;
        ASSERT_TRUE(scene.Load(strPath.toStdString()));
        EXPECT_FALSE(scene.ObjectsOf("Geometry", "NurbsCurve").empty());
        EXPECT_FALSE(scene.ObjectsOf("Deformer", "Skin").empty());
        EXPECT_FALSE(scene.ObjectsOf("Deformer", "VertexCacheDeformer").empty());
        const std::vector<const SFbxTestScene::SObject*> apCaches = scene.ObjectsOf("Cache", "");
        ASSERT_FALSE(apCaches.empty());
        const bool bPc2 = std::string(pFormat) == "PC2";
        for (const SFbxTestScene::SObject* pCache : apCaches)
        {
            SCOPED_TRACE(pCache->m_strName);
            EXPECT_EQ(SFbxTestScene::Property(*pCache->m_pRecord, "CacheFileType")->m_aValues[4].m_nInt, bPc2 ? 1 : 2);
            const std::string strFile =
                SFbxTestScene::Property(*pCache->m_pRecord, "CacheAbsoluteFileName")->m_aValues[4].m_strBytes;
            const std::string strBytes = ReadExportFile(QString::fromStdString(strFile));
            if (bPc2)
            {
                ASSERT_GE(strBytes.size(), sizeof(SPc2Head));
                SPc2Head head;
                std::memcpy(&head, strBytes.data(), sizeof(head));
                EXPECT_EQ(std::string(head.m_acSignature, 12), std::string("POINTCACHE2\0", 12));
                EXPECT_EQ(head.m_nVersion, 1);
                EXPECT_GT(head.m_nPoints, 0);
                EXPECT_EQ(head.m_fStart, 0.0f);
                EXPECT_EQ(head.m_fRate, 1.0f);
                EXPECT_EQ(head.m_nSamples, 30);
                EXPECT_EQ(strBytes.size(), sizeof(SPc2Head) + std::size_t(head.m_nSamples * head.m_nPoints) * 12);
            }
            else
            {
                EXPECT_NE(strBytes.find("Format=\"mcc\""), std::string::npos);
                EXPECT_NE(strBytes.find("TimePerFrame=\"200\""), std::string::npos);
                const std::string strData = ReadExportFile(QString::fromStdString(strFile.substr(0, strFile.size() - 4) + ".mc"));
                ASSERT_GE(strData.size(), 12u);
                EXPECT_EQ(strData.substr(0, 4), "FOR4");
                EXPECT_EQ(strData.substr(8, 4), "CACH");
                // One channel group per frame.
                std::size_t uGroups = 0;
                for (std::size_t u = strData.find("MYCH"); u != std::string::npos; u = strData.find("MYCH", u + 4))
                    ++uGroups;
                EXPECT_EQ(uGroups, 30u);
            }
        }
    }
}

TEST(CTreeGeometryFBXExporter, CacheFoldersStayInsideTheExportFolder)
{
    for (const char* pName : {"../../evil", "a/b\\c", "..", "x\x01y"})
    {
        SCOPED_TRACE(pName);
        const CTreeGeometryFBXExporter::SCacheNames names = CTreeGeometryFBXExporter::CacheFolders("/out/tree.fbx", pName);
        EXPECT_EQ(names.m_strFolder.rfind("/out//tree_fpc/", 0), 0u);
        const std::string strComponent = names.m_strRelativeFolder.substr(std::strlen("tree_fpc/"));
        EXPECT_EQ(strComponent.find('/'), strComponent.size() - 1);
        EXPECT_EQ(strComponent.find('\\'), std::string::npos);
        EXPECT_NE(strComponent.substr(0, 2), "..");
    }
}

TEST(CTreeGeometryFBXExporter, FailedOrCancelledExportKeepsTheEarlierFiles)
{
    QTemporaryDir dir;
    const QString strPath = dir.path() + "/tree.fbx";
    WriteExportFile(strPath, "earlier");
    WriteExportFile(dir.path() + "/tree.avmat", "earlier materials");
    {
        // Cancelled after the first node.
        CCancellingExportApp app(1);
        SExportTestGeometry test(FbxTestOptions());
        EXPECT_FALSE(test.m_pGeometry->Export(strPath.toStdString()));
        EXPECT_NE(app.TakeText().find("cancelled"), std::string::npos);
    }
    EXPECT_EQ(ReadExportFile(strPath), "earlier");
    EXPECT_EQ(ReadExportFile(dir.path() + "/tree.avmat"), "earlier materials");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    CCaptureConsoleApp app;
    SExportTestGeometry test(FbxTestOptions());
    EXPECT_FALSE(test.m_pGeometry->Export((dir.path() + "/missing/tree.fbx").toStdString()));
    EXPECT_NE(app.TakeText().find("could not be written"), std::string::npos);
}

TEST(CTreeGeometryFBXExporter, BrokenBoneChainsNeverLoopAndWarnOnce)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SExportOptions o = FbxTestOptions();
    o.m_bIncludeBones = true;
    SExportTestGeometry test(o);
    // The first export builds the hierarchy that the second one writes with a damaged bone table.
    ASSERT_TRUE(test.m_pGeometry->Export((dir.path() + "/first.fbx").toStdString()));
    app.TakeText();
    // Bone 1 is the root; bone 2 names bone 1 as its child again and bone 3, its parent, is missing.
    SExportBone root;
    root.m_uiId = 1;
    root.m_aChildIds = {2};
    root.m_vecEnd = SVector3(0.0f, 0.0f, 1.0f);
    SExportBone loop;
    loop.m_uiId = 2;
    loop.m_uiParentId = 3;
    loop.m_aChildIds = {1};
    loop.m_vecStart = SVector3(0.0f, 0.0f, 1.0f);
    loop.m_vecEnd = SVector3(0.0f, 0.0f, 2.0f);
    test.m_pGeometry->m_mapBones[1] = root;
    test.m_pGeometry->m_mapBones[2] = loop;
    for (SGeometryNode* pLod : test.m_pGeometry->m_sRoot.m_aChildren)
        for (SGeometryNode* pNode : pLod->m_aChildren)
            for (SExportVertex& v : pNode->m_aVertices)
                v.m_nBoneId = 2;
    CTreeGeometryFBXExporter* pExporter = dynamic_cast<CTreeGeometryFBXExporter*>(FindGeometryExporter("t.fbx"));
    ASSERT_NE(pExporter, nullptr);
    ASSERT_TRUE(pExporter->Export(*test.m_pGeometry, (dir.path() + "/bones.fbx").toStdString()));
    const std::string strText = app.TakeText();
    const std::size_t uFirst = strText.find("no unbroken chain");
    EXPECT_NE(uFirst, std::string::npos);
    EXPECT_EQ(strText.find("no unbroken chain", uFirst + 1), std::string::npos);
    EXPECT_TRUE(ReadFbxBack(dir.path() + "/bones.fbx").m_bLoaded);
}

TEST(CTreeGeometryFBXExporter, CommandLineExportsAndReportsAnUnwritableFolder)
{
    QTemporaryDir dir;
    struct SCase
    {
        QString m_strTarget;
        int m_nExitCode;
        const char* m_pOutput;
    };
    for (const SCase& sCase : {SCase{dir.path() + "/cli.fbx", 0, ""},
                               SCase{dir.path() + "/missing/cli.fbx", 1, "could not be written"}})
    {
        SCOPED_TRACE(qPrintable(sCase.m_strTarget));
        const std::unique_ptr<QProcess> pRun = StartFbxExport(QStringLiteral("Bare_tree"), sCase.m_strTarget, QString());
        ASSERT_TRUE(pRun->waitForFinished(120000));
        const QByteArray output = pRun->readAll();
        EXPECT_EQ(pRun->exitCode(), sCase.m_nExitCode) << output.constData();
        EXPECT_TRUE(output.contains(sCase.m_pOutput)) << output.constData();
        EXPECT_EQ(QFileInfo::exists(sCase.m_strTarget), sCase.m_nExitCode == 0);
    }
    EXPECT_TRUE(ReadFbxBack(dir.path() + "/cli.fbx").m_bLoaded);
}

TEST(CTreeGeometryFBXExporter, TwoRootBonesShareARootAndContinuingBonesShareTheirEnds)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SExportOptions o = FbxTestOptions();
    o.m_bIncludeBones = true;
    o.m_eFbxAxis = 2;
    SExportTestGeometry test(o);
    ASSERT_TRUE(test.m_pGeometry->Export((dir.path() + "/first.fbx").toStdString()));
    auto MakeBone = [](std::uint32_t uId, std::uint32_t uParent, SVector3 vecStart, SVector3 vecEnd)
    {
        SExportBone bone;
        bone.m_uiId = uId;
        bone.m_uiParentId = uParent;
        bone.m_vecStart = vecStart;
        bone.m_vecEnd = vecEnd;
        bone.m_fRadius = 0.25f;
        return bone;
    };
    std::map<std::uint32_t, SExportBone>& mapBones = test.m_pGeometry->m_mapBones;
    mapBones.clear();
    mapBones[1] = MakeBone(1, 0, SVector3(0, 0, 0), SVector3(0, 0, 1));
    mapBones[1].m_aChildIds = {2};
    // Starts where bone 1 ends, on the same node: it continues bone 1.
    mapBones[2] = MakeBone(2, 1, SVector3(0, 0, 1), SVector3(0, 0, 2));
    mapBones[3] = MakeBone(3, 0, SVector3(1, 0, 0), SVector3(1, 0, 1));
    CTreeGeometryExporter* pExporter = FindGeometryExporter("t.fbx");
    ASSERT_NE(pExporter, nullptr);
    const QString strPath = dir.path() + "/bones.fbx";
    ASSERT_TRUE(pExporter->Export(*test.m_pGeometry, strPath.toStdString()));

    SFbxTestScene scene;
    ASSERT_TRUE(scene.Load(strPath.toStdString()));
    std::map<std::string, const SFbxTestScene::SObject*> mapModels;
    for (const SFbxTestScene::SObject* pModel : scene.ObjectsOf("Model", ""))
        mapModels[pModel->m_strName] = pModel;
    for (const char* pName : {"Root", "Bone_1_Start", "Bone_1_End", "Bone_2_End", "Bone_3_Start", "Bone_3_End"})
        EXPECT_TRUE(mapModels.count(pName)) << pName;
    EXPECT_FALSE(mapModels.count("Bone_2_Start"));
    EXPECT_EQ(mapModels["Root"]->m_strSubClass, "Root");
    EXPECT_EQ(mapModels["Bone_3_Start"]->m_strSubClass, "LimbNode");
    // The model a model is connected to.
    auto ParentOf = [&](const char* pName)
    {
        for (const auto& [nSource, nTarget] : scene.m_aConnections)
            if (nSource == mapModels[pName]->m_nId && scene.m_mapObjects.count(nTarget) != 0 &&
                scene.m_mapObjects[nTarget].m_strType == "Model")
                return scene.m_mapObjects[nTarget].m_strName;
        return std::string();
    };
    EXPECT_EQ(ParentOf("Bone_1_Start"), "Root");
    EXPECT_EQ(ParentOf("Bone_3_Start"), "Root");
    EXPECT_EQ(ParentOf("Bone_2_End"), "Bone_1_End");
    // Bone sizes are the radius times 100; the shared root's is 100.
    for (const SFbxTestScene::SObject* pAttribute : scene.ObjectsOf("NodeAttribute", ""))
    {
        const double dSize = SFbxTestScene::Property(*pAttribute->m_pRecord, "Size")->m_aValues[4].m_dFloat;
        EXPECT_DOUBLE_EQ(dSize, pAttribute->m_strSubClass == "Root" ? 100.0 : 25.0);
    }
    EXPECT_TRUE(ReadFbxBack(strPath).m_bLoaded);
}
