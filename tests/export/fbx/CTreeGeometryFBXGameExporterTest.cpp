/*
 * Runs game FBX exports of a small test tree with a Lua packing script and checks what lands on
 * disk. The first test exports with the script folder from the source tree, then reads the file
 * twice, once record by record through SFbxTestScene and once through Assimp, and compares both
 * with totals taken from the in-memory node hierarchy. The second test points the same app object
 * at a temporary folder holding a broken script and checks that the export fails without touching
 * existing output. In both, the app must exist before the export, since it supplies the script
 * folder and captures the console text.
 */
#include "export/fbx/CTreeGeometryFBXGameExporter.h"

#include "geometry/GeometryExporterRegistry.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/export/fbx/FbxTestScene.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
class CFbxGameApp : public CCaptureConsoleApp
{
public:
    QString GetMeshPackingFolder() override { return m_strFolder; }
    // Tests may replace this before exporting. Both values used here end in a slash.
    QString m_strFolder = QStringLiteral(AV_TEST_DATA_DIR "/../../data/mesh_packing/");
};

SExportOptions GameOptions()
{
    SExportOptions o;
    o.m_bGameExport = true;
    o.m_bTextureSkipWriting = true;
    return o;
}

// Collects the distinct names of one kind of layer element in a mesh. Repeated names collapse into
// one entry, and a matching element must have a Name record with a value, because the result of
// Find is dereferenced directly.
std::set<std::string> LayerElementNames(const SFbxRecord& geometry, const char* szKind)
{
    std::set<std::string> setNames;
    for (const SFbxRecord& element : geometry.m_aChildren)
        if (element.m_strName == szKind)
            setNames.insert(element.Find("Name")->m_aValues[0].m_strBytes);
    return setNames;
}
} // namespace

TEST(CTreeGeometryFBXGameExporter, InstalledScriptStreamsReadBack)
{
    CFbxGameApp app;
    QTemporaryDir dir;
    SExportTestGeometry test(GameOptions());
    const std::string strPath = dir.filePath("game.fbx").toStdString();
    // Both paths must yield the same exporter object, so the directory and base name play no part
    // in the choice.
    ASSERT_EQ(FindGameGeometryExporter(strPath), FindGameGeometryExporter("test.fbx"));
    ASSERT_TRUE(dynamic_cast<CTreeGeometryFBXGameExporter*>(FindGameGeometryExporter(strPath)) != nullptr);
    ASSERT_TRUE(test.m_pGeometry->Export(strPath)) << app.TakeText();
    SExportNodeTotals totals;
    totals.Add(test.m_pGeometry->m_sRoot);
    EXPECT_TRUE(QFile::exists(dir.filePath("game.avgmat")));

    SFbxTestScene scene;
    ASSERT_TRUE(scene.Load(strPath));
    const auto apMeshes = scene.ObjectsOf("Geometry", "Mesh");
    ASSERT_FALSE(apMeshes.empty());
    std::size_t uPoints = 0;
    for (const SFbxTestScene::SObject* pMesh : apMeshes)
    {
        const SFbxRecord& g = *pMesh->m_pRecord;
        // Vertices is one flat array of coordinates, three per point: 12 numbers make 4 points.
        uPoints += g.Find("Vertices")->m_aValues[0].m_adFloats.size() / 3;
        EXPECT_EQ(LayerElementNames(g, "LayerElementUV"), (std::set<std::string>{"uv0"}));
        EXPECT_EQ(LayerElementNames(g, "LayerElementColor"), (std::set<std::string>{"color"}));
        EXPECT_EQ(LayerElementNames(g, "LayerElementTangent"), (std::set<std::string>{"tangent"}));
    }
    // Points are summed over the meshes first, so the check holds however the nodes are split into
    // meshes.
    EXPECT_EQ(uPoints, totals.m_uPositions);

    const aiScene* pScene = aiImportFile(strPath.c_str(), 0);
    ASSERT_NE(pScene, nullptr) << aiGetErrorString();
    std::size_t uFaces = 0;
    for (unsigned i = 0; i < pScene->mNumMeshes; ++i)
        uFaces += pScene->mMeshes[i]->mNumFaces;
    std::set<std::string> setMaterials;
    for (unsigned i = 0; i < pScene->mNumMaterials; ++i)
        setMaterials.insert(pScene->mMaterials[i]->GetName().C_Str());
    // The material names were copied into strings above, so the scene can be released before they
    // are checked.
    aiReleaseImport(pScene);
    EXPECT_EQ(uFaces, totals.m_uFaces);
    EXPECT_TRUE(setMaterials.count("Bark_Mat"));
}

TEST(CTreeGeometryFBXGameExporter, FailingScriptStopsTheExportAndKeepsTheOldFile)
{
    CFbxGameApp app;
    QTemporaryDir dir;
    app.m_strFolder = dir.path() + "/";
    QFile script(dir.filePath("Bad.lua"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("set_position(1)\n");
    script.close();
    QFile old(dir.filePath("game.fbx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    SExportOptions o = GameOptions();
    // The script is named without its .lua extension.
    o.m_strMeshPacking = "Bad";
    SExportTestGeometry test(o);
    EXPECT_FALSE(test.m_pGeometry->Export(dir.filePath("game.fbx").toStdString()));
    const std::string strOutput = app.TakeText();
    EXPECT_NE(strOutput.find("<error> Lua error: \"[]:1: set_position usage:"), std::string::npos) << strOutput;
    EXPECT_NE(strOutput.find("was not written: the mesh packer failed"), std::string::npos) << strOutput;
    EXPECT_EQ(ReadExportFile(dir.filePath("game.fbx")), "old");
    // A failed export must not leave a material file behind either.
    EXPECT_FALSE(QFile::exists(dir.filePath("game.avgmat")));
}
