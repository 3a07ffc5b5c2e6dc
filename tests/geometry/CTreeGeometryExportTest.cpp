/*
 * Checks how CTreeGeometry turns a model into exportable data and files. Some tests run the full
 * Export with a recording exporter registered under its own extension, then read the nodes, bones,
 * collision objects and vertices left in the geometry. Others call single steps directly: path and
 * name helpers, the USD stub, the material table and the game material writer. Meshes from the
 * test tree reach a geometry through Submit, which has to come before Export or BuildMaterials.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/CXmlStreamWriter.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "geometry/textures/SPackedTexture.h"
#include "model/CTreeModel.h"
#include "nodes/SBoneRecord.h"
#include "scene/helpers/CCollisionObject.h"
#include "scene/helpers/ZelLight.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/geometry/ExportTestTree.h"
#include "tests/support/VectorExpect.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>

namespace
{
// Writes nothing: it records what Export was given and reports success, so the state found in the
// geometry afterwards is the driver's own work. An instance must be alive when
// CTreeGeometry::Export runs with a zzx path, because it is found through the registry.
class CDriverTestExporter : public CTreeGeometryExporter
{
public:
    CDriverTestExporter() { RegisterGeometryExporter("zzx", this); }
    // The registry was handed a raw pointer to a local of the test, so it is withdrawn here,
    // before a later lookup could reach a dead exporter.
    ~CDriverTestExporter() override { UnregisterGeometryExporter("zzx", this); }
    bool IsGameExporter() const override { return false; }
    std::string GetExtension() const override { return "zzx"; }
    std::string GetMenuName() const override { return "Driver test"; }
    bool Export(CTreeGeometry& geometry, const std::string& strPath) override
    {
        m_pGeometry = &geometry;
        m_strPath = strPath;
        return true;
    }
    CTreeGeometry* m_pGeometry = nullptr;
    std::string m_strPath;
};
} // namespace

TEST(CTreeGeometryExport, UnknownExtensionIsAReportedFailure)
{
    CCaptureConsoleApp app;
    CTreeModel model;
    CTreeGeometry geometry(model, SExportOptions());
    EXPECT_FALSE(geometry.Export("/tmp/out/tree.nothere"));
    EXPECT_NE(app.TakeText().find("'.nothere'"), std::string::npos);
}

TEST(CTreeGeometryExport, DriverBuildsNamesAndTransformsBeforeTheExporter)
{
    SExportTestTree tree;
    CDriverTestExporter exporter;
    SExportOptions o;
    o.m_fScale = 2.0f;
    o.m_bAnimationWind = true;
    o.m_fAnimationLength = 0.95f;
    CTreeGeometry geometry(tree.m_model, o);
    tree.Submit(geometry, 1);
    SBoneRecord bone;
    for (std::uint32_t uId : {1u, 2u, 3u})
    {
        bone.m_uiID = uId;
        // Bone 1 names a parent, 9, that is not added, so after Export its parent id has to read
        // 0. Bones 2 and 3 name bone 1 and must turn up as its children.
        bone.m_nParentID = uId == 1 ? 9 : 1;
        bone.m_vecEnd = SVector3(0, 0, 1);
        bone.m_fRadius = 0.5f;
        geometry.AddBone(bone, nullptr);
    }
    SExportCollisionObject object;
    object.m_vecCenter = SVector3(1, 0, 0);
    object.m_fRadius = 1.0f;
    geometry.AddCollisionObject(object);

    // The upper-case extension must still find the exporter registered as zzx, and the space in
    // the stem becomes an underscore in the root node's name.
    ASSERT_TRUE(geometry.Export("/tmp/out/My Tree.ZZX"));
    EXPECT_EQ(exporter.m_pGeometry, &geometry);
    EXPECT_EQ(geometry.m_sRoot.m_strName, "My_Tree");
    EXPECT_EQ(geometry.m_nNodeCount, 1u);
    EXPECT_EQ(geometry.m_nFaceCount, 3u * 8 + 2);
    EXPECT_EQ(geometry.m_nFrameCount, 28);
    EXPECT_EQ(geometry.m_mapBones[1].m_uiParentId, 0u);
    EXPECT_EQ(geometry.m_mapBones[1].m_aChildIds, (std::vector<std::uint32_t>{2, 3}));
    // The scale of 2 applies to lengths and positions alike: radius 0.5 becomes 1, and the bone
    // end (0, 0, 1) becomes (0, 0, 2).
    EXPECT_EQ(geometry.m_mapBones[2].m_fRadius, 1.0f);
    ExpectVectorNear(geometry.m_mapBones[2].m_vecEnd, SVector3(0, 0, 2));
    ExpectVectorNear(geometry.m_aCollisionObjects[0].m_vecCenter, SVector3(2, 0, 0));
}

TEST(CTreeGeometryExport, VerticesTakeTheLightsOcclusionAndGroundSettings)
{
    SExportTestTree tree;
    CDriverTestExporter exporter;
    ZelLight* pLight = tree.m_model.GetLight();
    ASSERT_NE(pLight, nullptr);
    // Equal minimum and maximum pin the occlusion to 0.3 whatever the mesh shape would give, so
    // the vertices can be checked against one known number.
    pLight->GetLightProperty(ZelLight::LP_AO_MIN)->SetReal(0.3);
    pLight->GetLightProperty(ZelLight::LP_AO_MAX)->SetReal(0.3);
    pLight->GetLightProperty(ZelLight::LP_AO_GROUND_VALUE)->SetReal(1.0);
    CTreeGeometry geometry(tree.m_model, SExportOptions());
    tree.Submit(geometry, 1);
    ASSERT_TRUE(geometry.Export("/tmp/out/tree.zzx"));

    const ZelLight::SAmbientOcclusionSettings ao = pLight->GetAmbientOcclusionSettings();
    EXPECT_EQ(geometry.m_vecAoSettings, (std::array<float, 4>{ao.m_fBrightness, ao.m_fContrast, 0.3f, 0.3f}));
    EXPECT_EQ(geometry.m_vecAoGroundEffect[0], 1.0f);
    int nVertices = 0;
    std::vector<const SGeometryNode*> apNodes = {&geometry.m_sRoot};
    while (!apNodes.empty())
    {
        const SGeometryNode* pNode = apNodes.back();
        apNodes.pop_back();
        apNodes.insert(apNodes.end(), pNode->m_aChildren.begin(), pNode->m_aChildren.end());
        for (const SExportVertex& v : pNode->m_aVertices)
        {
            EXPECT_NEAR(v.m_fAmbientOcclusion, 0.3f, 1e-5f);
            ++nVertices;
        }
    }
    // Without this check, an export that left the nodes empty would pass, since the loop above
    // would compare nothing.
    EXPECT_GT(nVertices, 0);
}

TEST(CTreeGeometryExport, ModelHandsOverItsCollisionObjectsAfterTheBatches)
{
    CCaptureConsoleApp app;
    SExportTestTree tree;
    CCollisionObject* pSphere = tree.m_model.CreateCollisionObject();
    // The false flag makes this a sphere: the second point (9, 9, 9) is ignored and the exported
    // end equals the centre. With true, as for the capsule below, the second point is kept as the
    // end.
    pSphere->SetShape(SVector3(1, 2, 3), 2.5f, false, SVector3(9, 9, 9));
    CCollisionObject* pCapsule = tree.m_model.CreateCollisionObject();
    pCapsule->SetShape(SVector3(0, 0, 1), 0.5f, true, SVector3(0, 4, 1));
    pCapsule->FindProperty(u"Collision object:User data")->SetString(QStringLiteral("trunk"));

    CTreeGeometry geometry(tree.m_model, SExportOptions());
    tree.m_model.PrepareForExport(geometry);

    ASSERT_EQ(geometry.m_aCollisionObjects.size(), 2u);
    const SExportCollisionObject& sphere = geometry.m_aCollisionObjects[0];
    ExpectVectorNear(sphere.m_vecCenter, SVector3(1, 2, 3));
    ExpectVectorNear(sphere.m_vecEnd, SVector3(1, 2, 3));
    EXPECT_FLOAT_EQ(sphere.m_fRadius, 2.5f);
    const SExportCollisionObject& capsule = geometry.m_aCollisionObjects[1];
    ExpectVectorNear(capsule.m_vecCenter, SVector3(0, 0, 1));
    ExpectVectorNear(capsule.m_vecEnd, SVector3(0, 4, 1));
    EXPECT_EQ(capsule.m_strUserData, "trunk");
}

TEST(CTreeGeometryExport, PathWithoutFolderStaysInTheWorkingFolder)
{
    EXPECT_EQ(CTreeGeometry::ResolveExportPath("tree.obj"), (QDir::currentPath() + "/tree.obj").toStdString());
    EXPECT_EQ(CTreeGeometry::ResolveExportPath("out/tree.obj"), "out/tree.obj");
    // Texture maps go beside the export, never to the file system's root.
    EXPECT_EQ(CTreeGeometry::ExportFolderOf("tree.obj"), QDir::currentPath().toStdString());
    EXPECT_EQ(CTreeGeometry::ExportFolderOf("out/tree.obj"), "out");
    // For a file directly in the root, the folder plus the caller's slash must be one slash, so
    // the folder comes back without its own.
    EXPECT_EQ(CTreeGeometry::ExportFolderOf("/tree.obj") + "/", "/");
}

// The name Tree.usda has to pass to a new file, instead of the old one being truncated and
// rewritten. A hard link shares the old file's contents, so an in-place rewrite would show through
// it.
TEST(CTreeGeometryExport, UsdStubReplacesTheEarlierFileWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile earlier(dir.path() + "/Tree.usda");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // A second name for the earlier file sees whether it was rewritten in place.
    std::filesystem::create_hard_link((dir.path() + "/Tree.usda").toStdString(), (dir.path() + "/kept").toStdString());
    ASSERT_TRUE(CTreeGeometry::WriteUsdStub((dir.path() + "/Tree.ave").toStdString(), nullptr));
    QFile kept(dir.path() + "/kept");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    // Hidden files are listed too, so a leftover temporary file would be caught. The sort is
    // case-sensitive, which puts the capital T before the k.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({"Tree.usda", "kept"}));
}

TEST(CTreeGeometryExport, UsdStubLayoutAndEscaping)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strPath = (dir.path() + "/Tree.AVE").toStdString();
    ASSERT_TRUE(CTreeGeometry::WriteUsdStub(strPath, nullptr));
    QFile file(dir.path() + "/Tree.usda");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList astrLines = QString::fromUtf8(file.readAll()).split('\n');
    ASSERT_EQ(astrLines.size(), 44);   // 43 lines and the empty text after the last line feed
    EXPECT_EQ(astrLines[0], "#usda 1.0");
    EXPECT_EQ(astrLines[2], "\tdefaultPrim = \"root\"");
    EXPECT_EQ(astrLines[9], "\tdef Xform \"Tree\"");
    EXPECT_EQ(astrLines[11], "\t\tArborvaneParameters =");
    EXPECT_EQ(astrLines[21], "\t\t\tstring MeshResolution = \"HIGH\"");
    EXPECT_EQ(astrLines[32], "\t\t\tdictionary ArborvaneRules =");
    EXPECT_EQ(astrLines[34], "\t\t\t}");
    // The payload is relative to the stub, and its extension is in lower case although the path
    // passed in ended in .AVE.
    EXPECT_EQ(astrLines[37], "\t\tpayload = @./Tree.ave@");
    EXPECT_EQ(astrLines[astrLines.size() - 2], "}");

    const std::string strQuoted = (dir.path() + "/a\"b.ave").toStdString();
    ASSERT_TRUE(CTreeGeometry::WriteUsdStub(strQuoted, nullptr));
    QFile quoted(dir.path() + "/a\"b.usda");
    ASSERT_TRUE(quoted.open(QIODevice::ReadOnly));
    EXPECT_TRUE(quoted.readAll().contains("def Xform \"a\\\"b\""));
}

TEST(CTreeGeometryExport, SafeMaterialNames)
{
    // Runs of unsuitable characters shrink to one underscore, so a--b gives a_b and ../x gives _x,
    // while the bytes of UTF-8 letters pass unchanged. The literal is split after \x9C because b
    // and e are hex digits and would be read as part of the escape.
    const std::pair<const char*, const char*> aCases[] = {
        {"Bark 02", "Bark_02_Mat"}, {"a--b", "a_b_Mat"}, {"-leaf", "_leaf_Mat"}, {"", "_Mat"},
        {"\xC3\x9C" "ber", "\xC3\x9C" "ber_Mat"}, {"../x", "_x_Mat"}};
    for (const auto& [pIn, pOut] : aCases)
        EXPECT_EQ(CTreeGeometry::MakeSafeMaterialName(pIn), pOut) << pIn;
    // File stems follow another rule: path separators become underscores and inner dots stay, but
    // a leading pair of dots is dropped or replaced, so ../../etc gives _.._etc and .. alone gives
    // _.
    const std::pair<const char*, const char*> aStems[] = {
        {"../../etc", "_.._etc"}, {"a/b\\c", "a_b_c"}, {"..", "_"}, {"Atlas", "Atlas"}};
    for (const auto& [pIn, pOut] : aStems)
        EXPECT_EQ(CTreeGeometry::MakeSafeFileStem(pIn), pOut) << pIn;
}

TEST(CTreeGeometryExport, MaterialTableVariationsCollisionsAndMissingOverrides)
{
    CCaptureConsoleApp app;
    SExportTestTree tree;
    CAssets::SMaterial bark;
    bark.ID = 1;
    bark.Name = "Bark 1";
    bark.VariationAmount = 0.5f;
    tree.m_model.GetAssets()->GetMaterials().push_back(bark);
    CAssets::SMaterial leaf;
    leaf.ID = 2;
    leaf.Name = "Bark-1";
    tree.m_model.GetAssets()->GetMaterials().push_back(leaf);
    // The trunk's first vertex carries variation 0.6: the third variation, id 2001 - 1000 + 1000 = 2001.
    tree.m_apBranchMeshes[0]->m_pVertices[0].m_fBinormalW = 0.6f;

    CTreeGeometry geometry(tree.m_model, SExportOptions());
    // Submit comes after the vertex edit and before BuildMaterials, which moves the batch to the
    // variation chosen by that vertex.
    tree.Submit(geometry, 1);
    EXPECT_TRUE(geometry.BuildMaterials(nullptr));
    EXPECT_EQ(geometry.m_aBatches[0].m_nMaterialId, 2001);
    ASSERT_EQ(geometry.m_mapMaterials.size(), 5u);
    EXPECT_EQ(geometry.m_mapMaterials[2001].Name, "Bark_1_v3_Mat");
    // Entry 2001 keeps slot 3 of the source material and has -1 in slot 0, while the base entry
    // has -1 in slot 3: the value lives on in the entry made for it.
    EXPECT_EQ(geometry.m_mapMaterials[2001].Variations[3], bark.Variations[3]);
    EXPECT_EQ(geometry.m_mapMaterials[2001].Variations[0], -1.0f);
    EXPECT_EQ(geometry.m_mapMaterials[1].Variations[3], -1.0f);
    // "Bark 1" and "Bark-1" both make Bark_1_Mat: the later one is renamed, and a second pass keeps names.
    EXPECT_EQ(geometry.m_mapMaterials[1].Name, "Bark_1_Mat");
    EXPECT_EQ(geometry.m_mapMaterials[2].Name, "Bark_1_2_Mat");
    EXPECT_EQ(geometry.m_mapMaterialsByName.size(), 5u);
    geometry.MakeMaterialNamesSafe();
    EXPECT_EQ(geometry.m_mapMaterials[2].Name, "Bark_1_2_Mat");

    // The overrides cover material 1 but not 2, so BuildMaterials must return false and name the
    // missing one in the console text.
    const std::map<int, CAssets::SMaterial> mapOverrides{{1, bark}};
    CTreeGeometry overridden(tree.m_model, SExportOptions());
    tree.Submit(overridden, 1);
    EXPECT_FALSE(overridden.BuildMaterials(&mapOverrides));
    EXPECT_NE(app.TakeText().find("material 2"), std::string::npos);
}

TEST(CTreeGeometryExport, GameMaterialListsTheUsedPackerOutputs)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    CTreeModel model;
    SExportOptions options;
    options.m_bGameExport = true;
    options.m_eIncludeVertexBlends = 1;
    options.m_strTexturePacking = "Standard";
    CTreeGeometry geometry(model, options);
    CAssets::SMaterial material;
    material.ID = 4;
    material.Name = "Bark_Mat";
    material.TwoSided = true;
    material.UserData = "wood";
    // A used output with a file is written by its name, a used one without a file by its colour.
    // The middle one stays unused and is left out without renumbering, so the third keeps index 2.
    std::vector<SPackedTexture> aOutputs(3);
    aOutputs[0].m_bUsed = true;
    aOutputs[0].m_strFile = "tree_Bark_Color.dds";
    aOutputs[2].m_bUsed = true;
    aOutputs[2].m_afColor = {0.5f, 0.25f, 1.0f, 1.0f};

    const std::string strPath = (dir.path() + "/tree.avgmat").toStdString();
    CXmlStreamWriter writer;
    // This opens the file and leaves the writer ready for material elements, so it comes first.
    // Close must succeed before the text is read back.
    ASSERT_TRUE(geometry.WriteGameMaterialFile(writer, strPath));
    geometry.WriteGameMaterial(writer, material, aOutputs, true);
    ASSERT_TRUE(writer.Close());

    QFile file(QString::fromStdString(strPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string strText = file.readAll().toStdString();
    EXPECT_NE(strText.find("<Material ID=\"4\" Name=\"Bark_Mat\" TwoSided=\"1\" UserData=\"wood\" VertexOpacity=\"1\" "
                           "FlipNormalsOnBackside=\"1\" Billboard=\"1\">"),
              std::string::npos)
        << strText;
    EXPECT_NE(strText.find("<Map Index=\"0\" File=\"tree_Bark_Color.dds\""), std::string::npos) << strText;
    EXPECT_EQ(strText.find("Index=\"1\""), std::string::npos);
    EXPECT_NE(strText.find("<Map Index=\"2\" ColorR=\"0.5\" ColorG=\"0.25\" ColorB=\"1\" ColorA=\"1\""),
              std::string::npos)
        << strText;
}
