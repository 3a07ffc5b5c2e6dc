/*
 * Checks the helpers that work across the levels of one mesh: finding sibling files by name,
 * measuring texture scale, setting up cutouts and suggesting an export path. The file searches run
 * on real files in a temporary folder, while the geometry tests fill the levels directly through
 * SetTriangles. Several tests preset an output or a level first, so that a value left alone can be
 * told from one written.
 */
#include "assets/MeshLodFiles.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "tests/assets/MeshTestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Sets only level 0's file name, which is where the search for siblings starts; the other levels
// keep their defaults.
CAssets::SMesh MeshWithMainFile(const std::string& strPath)
{
    CAssets::SMesh mesh;
    mesh.m_vLods[0].Filename = strPath;
    return mesh;
}

// A level of one triangle per (x, y, u, v) triple of corners; z is 0 and texture equals position
// unless given.
void SetTriangles(CAssets::SMeshLod& lod, const std::vector<std::array<float, 4>>& aCorners)
{
    // Emptying first lets a test refill a level that already holds vertices, as the scale test
    // does with level 0.
    lod.Vertices.clear();
    lod.Indices.clear();
    for (const auto& corner : aCorners)
    {
        SMeshLodVertex vertex;
        vertex.Position = SVector3(corner[0], corner[1], 0.0f);
        vertex.TexCoord = {corner[2], corner[3]};
        // The index is taken before the vertex is added, so it equals the new vertex's position.
        // Corners are not shared: a square given as two triangles makes six vertices.
        lod.Indices.push_back(std::int32_t(lod.Vertices.size()));
        lod.Vertices.push_back(vertex);
    }
}

} // namespace

TEST(MeshLodFiles, SiblingStemDropsTheExtensionDigitsAndLod)
{
    // "tree_LOD0.obj" loses folder and extension, then the digits, then "LOD" in any case, leaving
    // "tree_". Digits go without a "lod" too (bush12), a backslash also ends a folder, and only
    // the last extension is cut, so "Frond.Lod.xml" keeps its dot.
    const struct
    {
        const char* m_pszPath;
        const char* m_pszStem;
    } aCases[] = {{"dir/tree_LOD0.obj", "tree_"}, {"bush12.fbx", "bush"}, {"C:\\m\\rock_lod2.avm", "rock_"},
                  {"a/lod1.obj", ""},            {"leaf", "leaf"},       {"x/Frond.Lod.xml", "Frond."}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_pszPath);
        EXPECT_EQ(MeshLodFiles::SiblingStem(c.m_pszPath), c.m_pszStem);
    }
}

TEST(MeshLodFiles, FindOtherLodFilesTakesTheFirstTwoSiblingsInNameOrder)
{
    // Sharing the stem is not enough, as tree_bark.obj shows. "lod1.obj" has an empty stem and
    // accepts mylod5.AVM but not other.obj. The rock files are listed out of order, and the third
    // one in name order finds no place.
    const struct
    {
        const char* m_pszMain;
        std::vector<const char*> m_vOthers;
        bool m_bFound;
        const char* m_pszLod1;
        const char* m_pszLod2;
    } aCases[] = {
        {"tree_LOD0.obj", {"tree_LOD1.obj", "tree_LOD2.fbx", "tree_bark.obj"}, true, "tree_LOD1.obj", "tree_LOD2.fbx"},
        {"rock_lod0.obj", {"rock_lod2.obj", "rock_lod1.obj", "rock_lod3.obj"}, true, "rock_lod1.obj", "rock_lod2.obj"},
        // A second file of level 0 under another extension counts.
        {"tree_LOD0.obj", {"tree_LOD0.fbx"}, true, "tree_LOD0.fbx", ""},
        // Nothing opens ".avr" or ".txt", so such files are never offered.
        {"tree_LOD0.obj", {"tree_LOD1.avr", "tree_LOD2.txt", "tree_bark.obj"}, false, "", ""},
        {"lod1.obj", {"lod2.xml", "other.obj", "mylod5.AVM"}, true, "lod2.xml", "mylod5.AVM"},
        {"single.obj", {"single_lod1.obj"}, true, "single_lod1.obj", ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_pszMain);
        // A fresh folder for each row keeps the tree files of one case from turning up as siblings
        // in the next.
        CMeshTestFolder folder;
        const std::string strMain = folder.Write(c.m_pszMain, "x");
        for (const char* pszOther : c.m_vOthers)
            folder.Write(pszOther, "x");
        CAssets::SMesh mesh = MeshWithMainFile(strMain);
        // Shows whether level 2 was written: it must survive when just one sibling exists and be
        // replaced when there are two.
        mesh.m_vLods[2].Filename = "kept.obj";
        EXPECT_EQ(MeshLodFiles::FindOtherLodFiles(mesh, false), c.m_bFound);
        // This call returns false in every row, even where the one before found files. The names
        // are compared only after both calls.
        EXPECT_FALSE(MeshLodFiles::FindOtherLodFiles(mesh, true));
        EXPECT_EQ(mesh.m_vLods[0].Filename, strMain);
        EXPECT_EQ(mesh.m_vLods[1].Filename, *c.m_pszLod1 != '\0' ? folder.Path(c.m_pszLod1) : "");
        EXPECT_EQ(mesh.m_vLods[2].Filename, *c.m_pszLod2 != '\0' ? folder.Path(c.m_pszLod2) : "kept.obj");
    }
}

TEST(MeshLodFiles, FindOtherLodFilesIgnoresSymbolicLinksAndFolders)
{
    CMeshTestFolder folder;
    const std::string strMain = folder.Write("fern_lod0.obj", "x");
    const std::string strTarget = folder.Write("elsewhere.obj", "x");
    // The target "elsewhere.obj" does not begin with "fern_", so it is no candidate itself and
    // only the link could be wrongly offered.
    ASSERT_TRUE(QFile::link(QString::fromStdString(strTarget), QString::fromStdString(folder.Path("fern_lod1.obj"))));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder.Path("fern_lod2.obj"))));
    CAssets::SMesh mesh = MeshWithMainFile(strMain);
    EXPECT_FALSE(MeshLodFiles::FindOtherLodFiles(mesh, false));
}

TEST(MeshLodFiles, ComputeScaleIsTheRootOfTheFirstTriangulatedLevelsTextureArea)
{
    CAssets::SMesh mesh;
    // The 7 shows that a mesh without triangles leaves the output untouched.
    float fScale = 7.0f;
    EXPECT_FALSE(MeshLodFiles::ComputeScale(mesh, fScale));
    EXPECT_EQ(fScale, 7.0f);

    // Level 0 has vertices but no triangles: level 1 decides.
    mesh.m_vLods[0].Vertices.resize(3);
    // A unit square whose texture spans 0.5 by 0.5: each triangle covers 0.125, together 0.25, and
    // the root is 0.5.
    SetTriangles(mesh.m_vLods[1], {{0, 0, 0, 0}, {1, 0, 0.5f, 0}, {1, 1, 0.5f, 0.5f}, {0, 0, 0, 0}, {1, 1, 0.5f, 0.5f}, {0, 1, 0, 0.5f}});
    ASSERT_TRUE(MeshLodFiles::ComputeScale(mesh, fScale));
    EXPECT_FLOAT_EQ(fScale, 0.5f);

    // Level 1 still holds its 0.5 square, so a result of 1 proves that the lower level wins as
    // soon as it has triangles.
    SetTriangles(mesh.m_vLods[0], {{0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}});
    ASSERT_TRUE(MeshLodFiles::ComputeScale(mesh, fScale));
    EXPECT_FLOAT_EQ(fScale, 1.0f);
}

TEST(MeshLodFiles, InitCutoutFromMeshTakesOutlinePivotAndAngleFromTheLevels)
{
    CAssets::SMesh mesh;
    // The origin lies on the triangle's plane at texture (0, 0): the pivot.
    SetTriangles(mesh.m_vLods[0], {{-1, -1, -1, -1}, {1, -1, 1, -1}, {0, 1, 0, 1}});
    // More vertices than an outline takes. With u equal to the vertex number, Points[99][0] being
    // 99 shows that the first hundred are used in order.
    mesh.m_vLods[1].Vertices.resize(250);
    for (std::size_t i = 0; i < 250; ++i)
        mesh.m_vLods[1].Vertices[i].TexCoord = {float(i), 0.5f};
    MeshLodFiles::InitCutoutFromMesh(mesh);

    EXPECT_EQ(mesh.m_vLods[0].Points.size(), 3u);
    ASSERT_EQ(mesh.m_vLods[1].Points.size(), 100u);
    EXPECT_EQ(mesh.m_vLods[1].Points[99][0], 99.0f);
    EXPECT_TRUE(mesh.m_vLods[2].Points.empty());
    // Level 0 is the only one with triangles, yet its pivot and angle go to every level, even to
    // level 2, which has no outline. atan2(-1, 0) is -pi/2, so Angle ends near -pi.
    for (const CAssets::SMeshLod& lod : mesh.m_vLods)
    {
        EXPECT_TRUE(lod.m_bCutout);
        EXPECT_NEAR(lod.PivotX, 0.0f, 1e-6f);
        EXPECT_NEAR(lod.PivotY, 0.0f, 1e-6f);
        // The texture coordinates sum to (0, -1) about the pivot: straight down, then turned by -pi/2.
        EXPECT_NEAR(lod.Angle, std::atan2(-1.0f, 0.0f) - 1.5707964f, 1e-5f);
    }
}

TEST(MeshLodFiles, InitCutoutFromMeshSkipsADegenerateTriangle)
{
    CAssets::SMesh mesh;
    // All corners share one position, so the triangle has no area and no plane on which to find
    // the pivot. The outline still gets its three points, since it needs no usable triangle.
    SetTriangles(mesh.m_vLods[0], {{0, 0, 0.2f, 0.2f}, {0, 0, 0.4f, 0.4f}, {0, 0, 0.6f, 0.6f}});
    MeshLodFiles::InitCutoutFromMesh(mesh);
    // No level counted: the default cutout's pivot and angle stay, and nothing is NaN.
    EXPECT_EQ(mesh.m_vLods[0].PivotX, 0.5f);
    EXPECT_EQ(mesh.m_vLods[0].PivotY, 0.25f);
    EXPECT_FALSE(std::isnan(mesh.m_vLods[0].Angle));
    EXPECT_EQ(mesh.m_vLods[0].Points.size(), 3u);
}

TEST(MeshLodFiles, TheSuggestedExportPathIsTheLevelsFileOrASafeName)
{
    CAssets::SMesh mesh;
    mesh.Name = "Frond";
    mesh.m_vLods[1].Filename = "C:/m/leaf_lod1.avm";
    // The level's own file gives folder and name, and only the extension changes. Level 0 has no
    // file, so the mesh name is used.
    EXPECT_EQ(MeshLodFiles::SuggestedExportPath(mesh, 1), "C:/m/leaf_lod1.obj");
    EXPECT_EQ(MeshLodFiles::SuggestedExportPath(mesh, 0), "Frond.obj");
    // Separators, colons and control characters turn into underscores, so the name cannot lead
    // into another folder: "../../" comes out as four of them. A name of just ".." or none at all
    // falls back to "Mesh".
    const struct
    {
        const char* m_pszName;
        const char* m_pszFile;
    } aCases[] = {{"../../etc/passwd", "____etc_passwd.obj"}, {"a\\b:c", "a_b_c.obj"}, {"..", "Mesh.obj"},
                  {"tab\there", "tab_here.obj"},          {"", "Mesh.obj"}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Level 2 has no file name, so the path comes from the mesh name in each row.
        mesh.Name = c.m_pszName;
        EXPECT_EQ(MeshLodFiles::SuggestedExportPath(mesh, 2), c.m_pszFile);
    }
}
