/*
 * Checks the atlas export from the chosen path to the finished atlas data: the names derived from
 * it, the UV areas and remapped cutouts that ExportRows makes, and the layout that supplies atlas
 * items. Items sit in a map of CTreeGeometry keyed by material, so a row finds its place through
 * its material's ID, and a material without an item contributes nothing. The ExportRows tests
 * share one set-up: a source library holds cutouts from AddCutout, a target library already holds
 * the atlas material, and paths that failed come back in a list. One flag decides whether files
 * are written; the target library receives meshes either way.
 */
#include "export/CAtlasMakerExport.h"

#include "assets/SMeshLod.h"
#include "assets/UvAreaFile.h"
#include "export/CAtlasItemEditor.h"
#include "export/CAtlasMakerLayout.h"
#include "model/CTreeModel.h"
#include "tests/support/AtlasTestItem.h"
#include "tests/support/SampleTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A level of one triangle over the texture's lower left half, at file radius fScale.
CAssets::SMeshLod CutoutTriangle(float fScale)
{
    // Positions and texture coordinates come from the same table, so a corner can be followed by
    // eye: vertex 1 is (1, 0) in both, and the remapping checks below trace that vertex.
    CAssets::SMeshLod lod;
    lod.Vertices.resize(3);
    const float afUV[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 3; ++i)
    {
        lod.Vertices[std::size_t(i)].Position = SVector3(afUV[i][0], afUV[i][1], 0.0f);
        lod.Vertices[std::size_t(i)].Normal = SVector3(0.0f, 0.0f, 1.0f);
        lod.Vertices[std::size_t(i)].TexCoord = {afUV[i][0], afUV[i][1]};
    }
    lod.Indices = {0, 1, 2};
    lod.OrigScale = fScale;
    return lod;
}

// A cutout mesh of three levels in the library, the second empty; its id.
int AddCutout(CAssets& assets, const std::string& strName)
{
    // AddMesh returns an index into GetMeshes, while materials refer to meshes by ID, so the index
    // serves only to reach the new mesh. The radii 2 and 3 differ to show which level's radius an
    // export uses, and the empty middle level shows whether level numbers stay put when one has no
    // geometry.
    const unsigned uIndex = assets.AddMesh(strName, -1);
    CAssets::SMesh& mesh = assets.GetMeshes()[uIndex];
    mesh.m_vLods = {CutoutTriangle(2.0f), CAssets::SMeshLod(), CutoutTriangle(3.0f)};
    return mesh.ID;
}

// A file that cannot be opened gives an empty string, so it shows up as a failed text check in the
// caller.
QString ReadAtlasFile(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every texture coordinate of the OBJ file as Assimp reads it.
bool ReadObjTexCoords(const std::string& strPath, std::vector<std::array<float, 2>>& aUVs)
{
    // Without post-processing flags Assimp neither flips V nor joins vertices, so the values come
    // back as the file has them. A null scene means the import failed, and aiGetErrorString then
    // holds the reason.
    const aiScene* pScene = aiImportFile(strPath.c_str(), 0);
    if (pScene == nullptr)
        return false;
    for (unsigned i = 0; i < pScene->mNumMeshes; ++i)
    {
        const aiMesh* pMesh = pScene->mMeshes[i];
        // A mesh without a first texture channel has a null array here. It adds nothing, and the
        // caller's count of coordinates reveals the lack.
        if (pMesh->mTextureCoords[0] == nullptr)
            continue;
        for (unsigned k = 0; k < pMesh->mNumVertices; ++k)
            aUVs.push_back({pMesh->mTextureCoords[0][k].x, pMesh->mTextureCoords[0][k].y});
    }
    // The scene must go back to Assimp through this call; the coordinates have been copied out by
    // then.
    aiReleaseImport(pScene);
    return true;
}

} // namespace

TEST(CAtlasMakerExport, NamesComeFromTheChosenPath)
{
    struct SCase
    {
        const char* m_pPath;
        const char* m_pStem;
        const char* m_pFolder;
        const char* m_pAtlas;
    };
    // An extension counts only after the last separator: in /a.b/c the dot belongs to the folder,
    // so the stem is the whole path. In ..png the last dot starts the extension, leaving a stem
    // that ends in one dot, and the atlas name turns that into an underscore. Either slash ends a
    // folder, and a bare name has an empty folder.
    const SCase aCases[] = {
        {"C:/out/My Atlas.png", "C:/out/My Atlas", "C:/out/", "My_Atlas"},
        {"C:\\out\\Atlas.tga", "C:\\out\\Atlas", "C:\\out\\", "Atlas"},
        {"Atlas", "Atlas", "", "Atlas"},
        {"/a.b/c", "/a.b/c", "/a.b/", "c"},
        {"/out/..png", "/out/.", "/out/", "_"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pPath);
        const CAtlasMakerExport::SNames names = CAtlasMakerExport::MakeNames(c.m_pPath);
        EXPECT_EQ(names.m_strStem, c.m_pStem);
        EXPECT_EQ(names.m_strFolder, c.m_pFolder);
        EXPECT_EQ(names.m_strAtlasName, c.m_pAtlas);
        // Both file names build on the stem rather than on the cleaned atlas name, so "My Atlas"
        // keeps its space in My Atlas_UvAreas.xml although the material is My_Atlas.
        EXPECT_EQ(names.m_strUvAreasFile, std::string(c.m_pStem) + "_UvAreas.xml");
        EXPECT_EQ(names.m_strModelFile, std::string(c.m_pStem) + ".avp");
    }
    // Material names never lead out of the chosen folder.
    EXPECT_EQ(CAtlasMakerExport::CutoutBase("C:/out/", "Leaf Front"), "C:/out/Leaf_Front_Cutout");
    // The leading dots are dropped and each slash becomes an underscore. The inner ".." may stay,
    // since without a separator it is merely part of a file name.
    EXPECT_EQ(CAtlasMakerExport::CutoutBase("/out/", "../../etc/x"), "/out/_.._etc_x_Cutout");
    EXPECT_EQ(CAtlasMakerExport::CutoutBase("/out/", "a\\b:c"), "/out/a_b_c_Cutout");
    // The level index counts from zero but the suffix from one, and the first level has none:
    // index 1 gives _lod2.
    EXPECT_EQ(CAtlasMakerExport::CutoutObjPath("/out/L_Cutout1", 0), "/out/L_Cutout1.obj");
    EXPECT_EQ(CAtlasMakerExport::CutoutObjPath("/out/L_Cutout1", 1), "/out/L_Cutout1_lod2.obj");
    EXPECT_EQ(CAtlasMakerExport::CutoutObjPath("/out/L_Cutout1", 2), "/out/L_Cutout1_lod3.obj");
}

// Separate meshes: the UV-areas file in its format and OBJ files that Assimp reads, their texture
// coordinates in the item; a mesh with an empty second level writes no _lod2 file.
TEST(CAtlasMakerExport, SeparateMeshesWriteTheUvAreasAndTheRemappedCutouts)
{
    QTemporaryDir folder;
    SSampleTree tree;
    CTreeGeometry geometry(tree.Model(), SExportOptions());
    // The arguments are the item's offset and then its extent: this one covers U from 0.5 to 1 and
    // V from 0 to 1, the next U from 0 to 0.25 and V from 0.25 to 0.75.
    geometry.m_mapBakedMaterials[AtlasTestKey(1)] = AtlasTestItem(0.5f, 0.0f, 0.5f, 1.0f);
    geometry.m_mapBakedMaterials[AtlasTestKey(2)] = AtlasTestItem(0.0f, 0.25f, 0.25f, 0.5f);
    CAssets source(nullptr);
    CAssets::SMaterial leaf;
    leaf.ID = 1;
    leaf.Name = "Leaf Front";
    leaf.CutoutMeshID = AddCutout(source, "Leaf mesh");
    // No mesh in the library has the ID 999999, so this entry must be skipped without being
    // reported as a failure.
    leaf.SupplementalCutoutMeshIDs = {AddCutout(source, "Leaf extra"), 999999};
    CAssets::SMaterial bark;
    bark.ID = 2;
    bark.Name = "Bark & <Moss>";
    CAssets::SMaterial left;
    left.ID = 3;
    left.Name = "Left out";
    // Material 3 has a cutout and a row but no item in the geometry, so neither a UV area nor a
    // file may come from it.
    left.CutoutMeshID = AddCutout(source, "Unplaced");
    // The rows hold pointers to the local materials, which therefore have to outlive the
    // ExportRows call.
    const std::vector<CAtlasMakerExport::SRow> aRows = {{&leaf, true, true}, {&bark, true, true}, {&left, true, true}};

    const std::string strRoot = folder.path().toStdString() + "/";
    const CAtlasMakerExport::SNames names = CAtlasMakerExport::MakeNames(strRoot + "My Atlas.png");
    CAssets target(nullptr);
    target.AddMaterial(names.m_strAtlasName, -1);
    std::vector<std::string> aFailed;
    CAtlasMakerExport::ExportRows(aRows, geometry, source, target, true, names,
                                  [](const std::string& s) { return s; }, aFailed);
    EXPECT_TRUE(aFailed.empty());

    const QString strAreas = ReadAtlasFile(strRoot + "My Atlas_UvAreas.xml");
    // The raw bytes are read separately because QString::fromUtf8 drops a leading byte order mark,
    // so the decoded text could not show that the file starts with one.
    QFile areas(QString::fromStdString(strRoot + "My Atlas_UvAreas.xml"));
    ASSERT_TRUE(areas.open(QIODevice::ReadOnly));
    EXPECT_TRUE(areas.readAll().startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(strAreas.contains(QStringLiteral("<!-- Arborvane UV Areas -->")));
    EXPECT_TRUE(strAreas.contains(QStringLiteral("\t<UVArea Name=\"Leaf Front\" X0=\"0.5\" Y0=\"0\" X1=\"1\" Y1=\"0\" "
                                                 "X2=\"1\" Y2=\"1\" X3=\"0.5\" Y3=\"1\" />")))
        << strAreas.toStdString();
    std::vector<CAssets::SUvArea> aAreas;
    ASSERT_TRUE(UvAreaFile::Read(strRoot + "My Atlas_UvAreas.xml", aAreas));
    ASSERT_EQ(aAreas.size(), 2u);
    // The ampersand and angle brackets must be escaped in the XML, and reading the file back has
    // to restore them.
    EXPECT_EQ(aAreas[1].Name, "Bark & <Moss>");
    // Corner 2 is offset plus extent: 0 + 0.25 and 0.25 + 0.5.
    EXPECT_FLOAT_EQ(aAreas[1].Corner2X, 0.25f);
    EXPECT_FLOAT_EQ(aAreas[1].Corner2Y, 0.75f);

    struct SFile
    {
        const char* m_pName;
        bool m_bExists;
        float m_fScale;
    };
    // Cutout numbers run over a material's main mesh and then its supplemental ones. The empty
    // second level leaves a gap rather than moving the third up to _lod2. Both written levels
    // expect the scale 2, although the third level's own radius is 3: the first level's radius
    // applies to the whole mesh.
    const SFile aFiles[] = {
        {"Leaf_Front_Cutout1.obj", true, 2.0f},  {"Leaf_Front_Cutout1_lod2.obj", false, 0.0f},
        {"Leaf_Front_Cutout1_lod3.obj", true, 2.0f}, {"Leaf_Front_Cutout2.obj", true, 2.0f},
        {"Leaf_Front_Cutout3.obj", false, 0.0f}, {"Left_out_Cutout1.obj", false, 0.0f},
    };
    for (const SFile& file : aFiles)
    {
        SCOPED_TRACE(file.m_pName);
        const std::string strPath = strRoot + file.m_pName;
        ASSERT_EQ(QFileInfo::exists(QString::fromStdString(strPath)), file.m_bExists);
        if (!file.m_bExists)
            continue;
        const QString strText = ReadAtlasFile(strPath);
        // OBJ indices start at one, so the triangle 0, 1, 2 is written as 1, 2, 3, with position,
        // texture coordinate and normal sharing each index.
        EXPECT_TRUE(strText.contains(QStringLiteral("f 1/1/1 2/2/2 3/3/3\n")));
        // Vertex 1 at (1, 0, 0) times the radius 2 gives "v 2 0 0".
        EXPECT_TRUE(strText.contains(QStringLiteral("v %1 0 0\n").arg(double(file.m_fScale))));
        std::vector<std::array<float, 2>> aUVs;
        ASSERT_TRUE(ReadObjTexCoords(strPath, aUVs)) << aiGetErrorString();
        ASSERT_EQ(aUVs.size(), 3u);
        for (const std::array<float, 2>& uv : aUVs)
        {
            // The item covers the right half of the atlas, so a source U of 0 must have become
            // 0.5. The tolerance allows for rounding in the text form.
            EXPECT_GE(uv[0], 0.5f - 1e-6f);
            EXPECT_LE(uv[0], 1.0f + 1e-6f);
            EXPECT_GE(uv[1], -1e-6f);
            EXPECT_LE(uv[1], 1.0f + 1e-6f);
        }
    }
    // The library keeps the sources' texture coordinates; the first main cutout is the atlas
    // material's, and an id the library lacks makes nothing.
    const CAssets::SMaterial& atlas = target.GetMaterials().front();
    ASSERT_GT(atlas.CutoutMeshID, 0);
    // "Leaf extra" is the one supplemental cutout: neither the unknown ID nor the material without
    // an item adds another.
    EXPECT_EQ(atlas.SupplementalCutoutMeshIDs.size(), 1u);
    EXPECT_FLOAT_EQ(target.GetMeshes().front().m_vLods[0].Vertices[1].TexCoord[0], 1.0f);
}

// The new model's library: UV areas on the atlas material, every row's cutouts kept (the first main
// one, then the others), their texture coordinates and straighten points moved into the atlas.
TEST(CAtlasMakerExport, ModelLibraryGetsTheRemappedCutouts)
{
    SSampleTree tree;
    CTreeGeometry geometry(tree.Model(), SExportOptions());
    SUnwrapChart moved = AtlasTestItem(0.0f, 0.0f, 0.5f, 0.5f);
    // A negative user scale mirrors the item in U, which the remapping has to follow.
    moved.m_vUserScale[0] = -1.0f;
    geometry.m_mapBakedMaterials[AtlasTestKey(1)] = AtlasTestItem(0.5f, 0.5f, 0.5f, 0.5f);
    geometry.m_mapBakedMaterials[AtlasTestKey(2)] = moved;
    CAssets source(nullptr);
    CAssets::SMaterial a;
    a.ID = 1;
    a.Name = "A";
    a.CutoutMeshID = AddCutout(source, "A mesh");
    CAssets::SMaterial b;
    b.ID = 2;
    b.Name = "B";
    b.CutoutMeshID = AddCutout(source, "B mesh");
    b.SupplementalCutoutMeshIDs = {AddCutout(source, "B extra")};
    CAssets::SMaterial none;
    none.ID = 4;
    none.Name = "No cutout";
    // This material has an item but no cutout mesh, so its row must pass without adding a mesh
    // between those of A and B.
    geometry.m_mapBakedMaterials[AtlasTestKey(4)] = AtlasTestItem(0.5f, 0.0f, 0.5f, 0.5f);
    // The last flag asks for a UV area, and only A sets it. B's cutouts are still taken over, so
    // the flag must not decide about meshes.
    const std::vector<CAtlasMakerExport::SRow> aRows = {{&a, true, true}, {&none, true, false}, {&b, true, false}};

    QTemporaryDir folder;
    const CAtlasMakerExport::SNames names = CAtlasMakerExport::MakeNames(folder.filePath("Atlas.png").toStdString());
    CAssets target(nullptr);
    target.AddMaterial(names.m_strAtlasName, -1);
    std::vector<std::string> aFailed;
    CAtlasMakerExport::ExportRows(aRows, geometry, source, target, false, names,
                                  [](const std::string& s) { return s; }, aFailed);
    EXPECT_TRUE(aFailed.empty());
    // With the file flag off, everything goes into the target library and the folder stays empty.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    const CAssets::SMaterial& atlas = target.GetMaterials().front();
    ASSERT_EQ(atlas.UVAreas.size(), 1u);
    EXPECT_EQ(atlas.UVAreas[0].Name, "A");
    EXPECT_FLOAT_EQ(atlas.UVAreas[0].Corner0X, 0.5f);
    EXPECT_FLOAT_EQ(atlas.UVAreas[0].Corner2Y, 1.0f);
    // Three meshes in row order: A's main, B's main, B's extra. The first becomes the atlas
    // material's main cutout, and B's main one moves to the supplemental list because the main
    // place is taken.
    ASSERT_EQ(target.GetMeshes().size(), 3u);
    EXPECT_EQ(atlas.CutoutMeshID, target.GetMeshes()[0].ID);
    ASSERT_EQ(atlas.SupplementalCutoutMeshIDs.size(), 2u);
    EXPECT_EQ(atlas.SupplementalCutoutMeshIDs[0], target.GetMeshes()[1].ID);
    EXPECT_EQ(atlas.SupplementalCutoutMeshIDs[1], target.GetMeshes()[2].ID);
    for (const CAssets::SMesh& mesh : target.GetMeshes())
    {
        EXPECT_TRUE(mesh.Embedded);
        EXPECT_EQ(mesh.MaterialID, atlas.ID);
    }
    // A's (1, 0) lands on its item's lower right; B's, mirrored, on its item's lower left.
    EXPECT_FLOAT_EQ(target.GetMeshes()[0].m_vLods[0].Vertices[1].TexCoord[0], 1.0f);
    // A's item starts at 0.5 and is 0.5 wide and high, so (1, 0) maps to (0.5 + 1 * 0.5, 0.5 + 0 *
    // 0.5) = (1, 0.5).
    EXPECT_FLOAT_EQ(target.GetMeshes()[0].m_vLods[0].Vertices[1].TexCoord[1], 0.5f);
    // B's item covers U from 0 to 0.5. Mirrored, a source U of 1 lands at 0 instead of 0.5. The
    // third level is checked here to show that later levels are remapped too.
    EXPECT_NEAR(target.GetMeshes()[1].m_vLods[2].Vertices[1].TexCoord[0], 0.0f, 1e-6f);
    EXPECT_EQ(target.GetMeshes()[0].m_vLods[0].Straighten[1], 0.5f);
    // The straighten point takes the same mapping: 0.75 is 0.5 + 0.5 * 0.5, and the 0.5 above is
    // 0.5 + 0 * 0.5.
    EXPECT_EQ(target.GetMeshes()[0].m_vLods[0].Straighten[0], 0.75f);
    // The empty level stays in its place, so the third level keeps index 2.
    EXPECT_TRUE(target.GetMeshes()[0].m_vLods[1].Indices.empty());
}

// A file that cannot be written is listed; the others are still written.
TEST(CAtlasMakerExport, FilesThatCannotBeWrittenAreListed)
{
    SSampleTree tree;
    CTreeGeometry geometry(tree.Model(), SExportOptions());
    geometry.m_mapBakedMaterials[AtlasTestKey(1)] = AtlasTestItem(0.0f, 0.0f, 1.0f, 1.0f);
    CAssets source(nullptr);
    CAssets::SMaterial leaf;
    leaf.ID = 1;
    leaf.Name = "Leaf";
    leaf.CutoutMeshID = AddCutout(source, "Leaf mesh");
    QTemporaryDir folder;
    const CAtlasMakerExport::SNames names = CAtlasMakerExport::MakeNames(folder.filePath("Atlas.png").toStdString());
    CAssets target(nullptr);
    target.AddMaterial("Atlas", -1);
    std::vector<std::string> aFailed;
    // The first level's file and the UV areas go to a folder that does not exist.
    const auto fnWritePath = [](const std::string& s) {
        const auto endsWith = [&s](const std::string& strEnd) {
            // The length is tested first because the subtraction is unsigned and would wrap around
            // for a path shorter than the ending.
            return s.size() >= strEnd.size() && s.compare(s.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
        };
        // "_Cutout1.obj" does not match Leaf_Cutout1_lod3.obj, so the third level of the same mesh
        // still gets its real path.
        const bool bBlocked = endsWith("_UvAreas.xml") || endsWith("_Cutout1.obj");
        return bBlocked ? std::string("/nonexistent-folder/x/") + s : s;
    };
    CAtlasMakerExport::ExportRows({{&leaf, true, true}}, geometry, source, target, true, names, fnWritePath, aFailed);
    ASSERT_EQ(aFailed.size(), 2u);
    // The list holds the path asked for, not the redirected one, so a message can name the file
    // the user expects. The UV areas come before the cutouts.
    EXPECT_EQ(aFailed[0], names.m_strUvAreasFile);
    EXPECT_EQ(aFailed[1], names.m_strFolder + "Leaf_Cutout1.obj");
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("Leaf_Cutout1_lod3.obj")));
}

// A real tree's rows laid out as the atlas maker feeds them: one item per included material, each
// inside the atlas; a left-out row has none, and a full-height row spans the atlas' height.
TEST(CAtlasMakerExport, LayoutPlacesOneItemPerIncludedMaterial)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    const std::vector<CAssets::SMaterial>& materials = tree.Model().GetAssets()->GetMaterials();
    std::vector<SAtlasMakerLayout::SRow> aRows;
    // Group materials get no row. The rows point into the model's material list, so the tree must
    // stay loaded while they are used.
    for (const CAssets::SMaterial& material : materials)
        if (!material.IsGroup)
            aRows.push_back({&material, true, 500, false});
    // Rows 0 and 1 are changed by index just below, so fewer than two would read past the end.
    ASSERT_GE(aRows.size(), 2u);
    aRows[0].m_bIncluded = false;
    aRows[1].m_bFullHeight = true;
    const SAtlasMakerLayout layout =
        SAtlasMakerLayout::Compute(tree.Model(), aRows, 8192, std::string(), {}, nullptr);
    ASSERT_NE(layout.m_pGeometry, nullptr);
    // Only the left-out row lacks an item; two rows sharing one item would make this count too
    // small.
    EXPECT_EQ(layout.m_pGeometry->m_mapBakedMaterials.size(), aRows.size() - 1);
    EXPECT_EQ(CAtlasMakerExport::FindItem(*layout.m_pGeometry, aRows[0].m_pMaterial->ID), nullptr);
    for (std::size_t j = 1; j < aRows.size(); ++j)
    {
        const SUnwrapChart* pItem = CAtlasMakerExport::FindItem(*layout.m_pGeometry, aRows[j].m_pMaterial->ID);
        ASSERT_NE(pItem, nullptr) << aRows[j].m_pMaterial->Name;
        // Row 1 is the full-height one, and it alone may wrap in V.
        EXPECT_EQ(pItem->m_bWrapV, j == 1);
        for (int a = 0; a < 2; ++a)
        {
            // Offset and offset plus extent must both lie in 0 to 1 on each axis, with a small
            // tolerance for float rounding.
            EXPECT_GE(pItem->m_vAtlasOffset[a], -1e-5f);
            EXPECT_LE(pItem->m_vAtlasOffset[a] + pItem->m_vAtlasExtent[a], 1.0f + 1e-5f);
            EXPECT_GT(pItem->m_vAtlasExtent[a], 0.0f);
        }
    }
}
