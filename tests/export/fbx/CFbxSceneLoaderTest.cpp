/*
 * Checks the FBX scene loader by loading files and comparing the meshes, cameras and frame spans
 * that come out with known numbers. The input is fixture files, text scenes assembled from objects
 * and connections, a small binary file built record by record, and an export made by the program
 * itself. Helpers write a scene to a temporary folder, load it and reduce the mesh to a box, a
 * list of triangle starts or a sorted point list, so vertex order does not decide the outcome.
 * Console messages are captured, and taking the text empties it, so a check sees just what was
 * printed since the last take. Two tests install a loader factory through static calls and set it
 * back to null at their end.
 */
#include "export/fbx/CFbxSceneLoader.h"

#include "assets/SMeshLod.h"
#include "export/fbx/CFbxRecordWriter.h"
#include "framework/ZelProperty.h"
#include "scene/helpers/CSceneCamera.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/scene/helpers/SceneTestOwners.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace
{
QString FixturePath(const char* pName)
{
    // The data folder is a string literal defined by the build, joined to the next literal at
    // compile time. Fixture names are read as Latin-1, so keep them plain ASCII.
    return QStringLiteral(AV_TEST_DATA_DIR "/fbx/") + QString::fromLatin1(pName);
}

// What one load gave. The fields are filled even when the load fails, so a test can check that a
// failed file leaves the mesh empty.
struct SExtracted
{
    bool m_bLoaded = false;
    CAssets::SMeshLod m_lod;
    std::vector<std::string> m_astrCameras;
};

// Loads a file and extracts its mesh without choosing an animation stack. In that state node
// transforms still follow the first stack's layers, while blend shape weights have no curve and
// leave the base shape. Tests that need a chosen stack or a frame drive the loader themselves.
SExtracted Extract(const std::string& strPath, const std::string& strFilter = "")
{
    SExtracted result;
    CFbxSceneLoader loader(strPath);
    result.m_bLoaded = loader.LoadFile();
    // The node filter travels in the mesh's file name, as in "scene.fbx#TRUNK", while the loader
    // itself opens the bare path.
    result.m_lod.Filename = strPath + strFilter;
    // Runs after a failed load as well: extraction then has to add nothing.
    loader.ExtractMesh(result.m_lod);
    result.m_astrCameras = loader.GetCameraNames();
    return result;
}

// Returns the smallest x, y, z followed by the largest x, y, z. A mesh without vertices gives the
// start values back, 1e30 three times and then -1e30 three times, and the camera fixture's
// expected box relies on that.
std::array<float, 6> BoxOf(const CAssets::SMeshLod& lod)
{
    std::array<float, 6> af = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (const SMeshLodVertex& v : lod.Vertices)
        for (int c = 0; c < 3; ++c)
        {
            // Indexing from x reaches y and z, which relies on the three floats lying next to each
            // other in that order.
            af[std::size_t(c)] = std::min(af[std::size_t(c)], (&v.Position.x)[c]);
            af[std::size_t(c + 3)] = std::max(af[std::size_t(c + 3)], (&v.Position.x)[c]);
        }
    return af;
}
} // namespace

namespace
{
// A text FBX scene that is already Z up, so positions read back as written.
struct SFbxText
{
    // Objects and connections are gathered apart because the file holds them in two sections;
    // calls to Add and Connect may therefore be mixed in whatever order reads best.
    std::string m_strObjects;
    std::string m_strConnections;
    std::string m_strTail;

    void Add(const std::string& strObject) { m_strObjects += strObject + "\n"; }
    // Links a source object to its destination; destination 0 is the scene's root. Without a
    // property the line is an "OO" link. With one it is "OP" and ends in the property name:
    // Connect(42, 21, "DeformPercent") writes C: "OP",42,21,"DeformPercent".
    void Connect(std::int64_t nSource, std::int64_t nDestination, const std::string& strProperty = "")
    {
        m_strConnections += "\tC: \"" + std::string(strProperty.empty() ? "OO" : "OP") + "\"," +
                            std::to_string(nSource) + "," + std::to_string(nDestination) +
                            (strProperty.empty() ? "" : ",\"" + strProperty + "\"") + "\n";
    }
    // A triangle mesh node: geometry nId, model nId + 1, with its points and parent.
    void AddTriangle(std::int64_t nId, const std::string& strName, double x, std::int64_t nParent)
    {
        // The points are (x, 0, 0), (x + 1, 0, 0) and (x, 1, 0), so a different x per triangle is
        // enough to recognise it after extraction.
        const std::string strX0 = std::to_string(x);
        const std::string strX1 = std::to_string(x + 1);
        // A negative index closes a polygon and stands for its value's complement: -3 is point 2.
        // So 0,1,-3 is one triangle over points 0, 1 and 2.
        Add("\tGeometry: " + std::to_string(nId) + ", \"Geometry::" + strName + "\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: " +
            strX0 + ",0,0," + strX1 + ",0,0," + strX0 +
            ",1,0\n\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}");
        Add("\tModel: " + std::to_string(nId + 1) + ", \"Model::" + strName + "\", \"Mesh\" {\n\t}");
        // The geometry hangs on its model and the model on the parent. A parent is thus given by
        // its model id: a child of the triangle added as 10 passes 11, and the id after nId must
        // be free.
        Connect(nId, nId + 1);
        Connect(nId + 1, nParent);
    }
    std::string Text() const
    {
        // The damage test searches this text for pieces such as "FBXVersion: 7400", "Objects:" and
        // "}\nConnections", so a change of spelling or spacing here has to be followed there.
        return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nGlobalSettings:  {\n"
               "\tProperties70:  {\n\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",2\n"
               "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",1\n"
               "\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",-1\n\t}\n}\nObjects:  {\n" +
               m_strObjects + "}\nConnections:  {\n" + m_strConnections + "}\n" + m_strTail;
    }
};

// Writes the bytes unchanged, zero bytes and line ends included, since the file is not opened in
// text mode. An existing file of that name is replaced, which lets loops reuse one name. The file
// object closes on return, so the data is on disk before a loader opens the path.
std::string WriteFile(const QTemporaryDir& dir, const std::string& strName, const std::string& strBytes)
{
    const QString strPath = dir.filePath(QString::fromStdString(strName));
    QFile file(strPath);
    file.open(QIODevice::WriteOnly);
    file.write(strBytes.data(), qint64(strBytes.size()));
    return strPath.toStdString();
}

// The smallest x of each triangle, in index order.
std::vector<float> TriangleStarts(const CAssets::SMeshLod& lod)
{
    std::vector<float> afStarts;
    // Adding 2 before comparing keeps the three reads inside the list and gives an empty result
    // for an empty one, with no unsigned subtraction that could wrap.
    for (std::size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
    {
        float f = 1e30f;
        for (std::size_t k = 0; k < 3; ++k)
            f = std::min(f, lod.Vertices[std::size_t(lod.Indices[i + k])].Position.x);
        afStarts.push_back(f);
    }
    return afStarts;
}
} // namespace

// Compares each fixture's counts, camera names and box with fixed values. For the cubes, six faces
// with their own normals share no vertices, which gives 6 * 4 = 24 vertices, and two triangles per
// face give 6 * 2 * 3 = 36 indices.
TEST(CFbxSceneLoader, FixturesReadAsTheirWritersMadeThem)
{
    CCaptureConsoleApp app;
    const struct
    {
        const char* m_pName;
        std::size_t m_uVertices;
        std::size_t m_uIndices;
        std::vector<std::string> m_astrCameras;
        std::array<float, 6> m_afBox;
    } aCases[] = {
        // A cube of six quads, one normal per face, Y up turned Z up.
        {"assimp_cube.fbx", 24, 36, {}, {0, -1, 0, 1, 0, 1}},
        {"assimp_cube_ascii.fbx", 24, 36, {}, {0, -1, 0, 1, 0, 1}},
        // Centimetres: the strip is 100 wide; its upper bone is turned 90 degrees at rest.
        {"blender_skin_shapes.fbx", 4, 6, {}, {0, -100, 0, 100, 0, 100}},
        {"blender_cameras.fbx", 0, 0, {"ShotCam", "OrthoCam"}, {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        const SExtracted r = Extract(FixturePath(c.m_pName).toStdString());
        EXPECT_TRUE(r.m_bLoaded);
        EXPECT_EQ(r.m_lod.Vertices.size(), c.m_uVertices);
        EXPECT_EQ(r.m_lod.Indices.size(), c.m_uIndices);
        EXPECT_EQ(r.m_astrCameras, c.m_astrCameras);
        const std::array<float, 6> afBox = BoxOf(r.m_lod);
        // Compared number by number because turning the axes leaves small float errors. For the
        // camera fixture both sides hold the same 1e30 start values, so the difference is zero.
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(afBox[i], c.m_afBox[i], 1e-3f) << i;
        // A good file must load without printing. Taking the text also leaves the capture empty
        // for the next fixture.
        EXPECT_EQ(app.TakeText(), "");
    }
}

// Steps one loader through several frames and extracts the mesh anew at each. The lift grows
// evenly from frame 1 to 11, so frame 6 gives (6 - 1) / 10 * 100 = 50. Frame 40 lies past the span
// and must hold the last value, 100.
TEST(CFbxSceneLoader, SkinAndShapeKeysFollowTheTimeline)
{
    CCaptureConsoleApp app;
    CFbxSceneLoader loader(FixturePath("blender_skin_shapes.fbx").toStdString());
    ASSERT_TRUE(loader.LoadFile()) << app.TakeText();
    ASSERT_EQ(loader.GetAnimStackNames().size(), 1u);
    ASSERT_TRUE(loader.SetCurrentAnimStack(0));
    EXPECT_EQ(loader.GetStartFrame(), 1);
    EXPECT_EQ(loader.GetStopFrame(), 11);
    // The shape lifts point 0 by 100 over the span; the upper bone holds the upper points turned.
    for (const auto& [nFrame, fLift] : {std::pair{1, 0.0f}, {6, 50.0f}, {11, 100.0f}, {40, 100.0f}})
    {
        SCOPED_TRACE(nFrame);
        loader.SetCurrentTime(nFrame);
        // A fresh mesh for each frame, so that no vertices of the previous frame are left in it.
        CAssets::SMeshLod lod;
        loader.ExtractMesh(lod);
        // Rounding to hundredths and sorting make an exact comparison possible whatever the vertex
        // order. A rounded -0 does no harm, as it compares equal to 0.
        std::vector<std::array<float, 3>> aPoints;
        for (const SMeshLodVertex& v : lod.Vertices)
            aPoints.push_back({std::round(v.Position.x * 100.0f) / 100.0f, std::round(v.Position.y * 100.0f) / 100.0f,
                               std::round(v.Position.z * 100.0f) / 100.0f});
        std::sort(aPoints.begin(), aPoints.end());
        // Listed in sorted order, which holds for each lift used: the lifted point has y = 0 and
        // so stays behind the point with the same x and y = -100.
        const std::vector<std::array<float, 3>> aExpected = {
            {0, -100, 100}, {0, 0, fLift}, {100, -100, 100}, {100, 0, 0}};
        EXPECT_EQ(aPoints, aExpected);
    }
}

// First reads an animated camera from a fixture, then static cameras from text scenes. The lens
// array is checked at index 0 for the vertical angle in degrees, at 1 for the aspect and at 4 for
// the orthographic width, which is 1 for a perspective view.
TEST(CFbxSceneLoader, CameraLensFollowsTheFile)
{
    CCaptureConsoleApp app;
    CFbxSceneLoader loader(FixturePath("blender_cameras.fbx").toStdString());
    ASSERT_TRUE(loader.LoadFile());
    ASSERT_TRUE(loader.SetCurrentCamera("ShotCam"));
    ASSERT_TRUE(loader.SetCurrentAnimStack(0));
    CFbxSceneLoaderAPI::SCameraView view;
    // The time has to be set before the camera is evaluated, as the eye moves. By frame 6 it has
    // made five steps of 100 from frame 1, which is the 500 expected below.
    loader.SetCurrentTime(6);
    ASSERT_TRUE(loader.EvaluateCamera(1.0f, view));
    // A 50 mm lens on a 36 mm wide film, framed 16:9: 22.9 degrees high.
    EXPECT_NEAR(view.m_afLens[0], 22.895f, 1e-2f);
    // The angle above follows from this aspect: 36 mm of width at 16:9 is 20.25 mm of height, and
    // 2 * atan(10.125 / 50) is 22.895 degrees.
    EXPECT_NEAR(view.m_afLens[1], 16.0f / 9.0f, 1e-4f);
    EXPECT_FALSE(view.m_bOrthographic);
    // Twice the scale moves the eye twice as far.
    SMatrix4x4 matCamera = view.m_matModelView;
    // The model-view matrix leads from the world to the eye. Its inverse leads back, so the
    // inverse's translation is the eye's position in the world.
    ASSERT_TRUE(matCamera.Invert());
    EXPECT_NEAR(matCamera.GetTranslation().x, 500.0f, 1e-2f);
    ASSERT_TRUE(loader.EvaluateCamera(2.0f, view));
    matCamera = view.m_matModelView;
    ASSERT_TRUE(matCamera.Invert());
    EXPECT_NEAR(matCamera.GetTranslation().x, 1000.0f, 1e-2f);

    // Text cameras: a pixel ratio below one keeps its orthographic view wide; the built-in views.
    QTemporaryDir dir;
    const struct
    {
        const char* m_pProperties;
        // The name handed to SetCurrentCamera: the file's own camera, a built-in view, or a name
        // that matches nothing.
        const char* m_pDefault;
        bool m_bOrthographic;
        // A pixel ratio of 0.5 halves the 720 of the last orthographic row to 360, so the expected
        // width falls from about 527.4 to 263.7.
        float m_fWidth;
        // This and the aspect stay zero in the orthographic rows, where they are not compared.
        float m_fFieldOfView;
        float m_fAspect;
    } aCases[] = {
        {"P: \"CameraProjectionType\", \"enum\", \"\", \"\",1\nP: \"PixelAspectRatio\", \"double\", \"Number\", \"\",0.5",
         "Cam", true, 2.0f * 178.0f * 360.0f / 486.0f, 0, 0},
        {"P: \"ApertureMode\", \"enum\", \"\", \"\",2\nP: \"FieldOfView\", \"FieldOfView\", \"\", \"A\",40\n"
         "P: \"AspectRatioMode\", \"enum\", \"\", \"\",1\nP: \"AspectWidth\", \"double\", \"Number\", \"\",2",
         "Cam", false, 1.0f, 40.0f, 2.0f},
        {"", "Producer Top", true, 2.0f * 178.0f * 720.0f / 486.0f, 0, 0},
        {"", "Nobody", false, 1.0f, 25.115f, 1.6f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_pProperties);
        SFbxText scene;
        scene.Add(std::string("\tNodeAttribute: 10, \"NodeAttribute::Cam\", \"Camera\" {\n\t\tProperties70:  {\n") +
                  c.m_pProperties + "\n\t\t}\n\t}");
        scene.Add("\tModel: 11, \"Model::Cam\", \"Camera\" {\n\t}");
        scene.Connect(10, 11);
        scene.Connect(11, 0);
        CFbxSceneLoader text(WriteFile(dir, "camera.fbx", scene.Text()));
        ASSERT_TRUE(text.LoadFile()) << app.TakeText();
        // The list holds the file's cameras alone; a built-in view such as "Producer Top" can be
        // chosen but is not listed.
        EXPECT_EQ(text.GetCameraNames(), std::vector<std::string>{"Cam"});
        // The result is left unchecked because some rows ask for a name the file does not have.
        // What counts is that the camera can still be evaluated and gives the row's lens.
        text.SetCurrentCamera(c.m_pDefault);
        CFbxSceneLoaderAPI::SCameraView lens;
        ASSERT_TRUE(text.EvaluateCamera(1.0f, lens));
        EXPECT_EQ(lens.m_bOrthographic, c.m_bOrthographic);
        EXPECT_NEAR(lens.m_afLens[4], c.m_fWidth, 1e-3f);
        if (!c.m_bOrthographic)
        {
            EXPECT_NEAR(lens.m_afLens[0], c.m_fFieldOfView, 1e-3f);
            EXPECT_NEAR(lens.m_afLens[1], c.m_fAspect, 1e-4f);
        }
    }
}

// Exports a tree and reads the file twice, with this loader and with Assimp as an independent
// reference. Both must find the same number of triangles and a box of the same size.
TEST(CFbxSceneLoader, ReadsOurOwnExportAsAssimpDoes)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SExportTestGeometry test(SExportOptions{});
    const QString strPath = dir.path() + "/tree.fbx";
    ASSERT_TRUE(test.m_pGeometry->Export(strPath.toStdString())) << app.TakeText();
    // Drops what the export printed, so a failure message below shows the loader's own text.
    app.TakeText();
    const SExtracted r = Extract(strPath.toStdString());
    ASSERT_TRUE(r.m_bLoaded) << app.TakeText();

    // Assimp keeps node transforms apart from the vertices by default. Baking them in puts its
    // positions in the scene's space, as the extracted mesh has them, and triangulating makes each
    // face count as one triangle.
    const aiScene* pScene =
        aiImportFile(strPath.toUtf8().constData(), aiProcess_Triangulate | aiProcess_PreTransformVertices);
    ASSERT_NE(pScene, nullptr) << aiGetErrorString();
    std::size_t uTriangles = 0;
    std::array<float, 6> afBox = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (unsigned i = 0; i < pScene->mNumMeshes; ++i)
    {
        uTriangles += pScene->mMeshes[i]->mNumFaces;
        for (unsigned v = 0; v < pScene->mMeshes[i]->mNumVertices; ++v)
            for (int k = 0; k < 3; ++k)
            {
                afBox[std::size_t(k)] = std::min(afBox[std::size_t(k)], pScene->mMeshes[i]->mVertices[v][unsigned(k)]);
                afBox[std::size_t(k + 3)] = std::max(afBox[std::size_t(k + 3)], pScene->mMeshes[i]->mVertices[v][unsigned(k)]);
            }
    }
    // The scene belongs to Assimp and has to be given back through this call. The triangle count
    // and box were copied out before it, and nothing reads the scene afterwards.
    aiReleaseImport(pScene);
    EXPECT_EQ(r.m_lod.Indices.size(), uTriangles * 3);
    // The file is Y up and we read it Z up: the box turns, its sizes stay.
    const std::array<float, 6> afOurs = BoxOf(r.m_lod);
    // Sizes are compared instead of corners, since the turn from Y up to Z up changes signs. The x
    // size stays, our z size is its y size, and our y size is its z size.
    EXPECT_NEAR(afOurs[3] - afOurs[0], afBox[3] - afBox[0], 1e-3f);
    EXPECT_NEAR(afOurs[5] - afOurs[2], afBox[4] - afBox[1], 1e-3f);
    EXPECT_NEAR(afOurs[4] - afOurs[1], afBox[5] - afBox[2], 1e-3f);
}

// Builds one scene whose triangles are told apart by x and extracts it under several filters.
// Childless nodes named like an anchor or an instance (x = 2, 5, 6 and 7) become instances instead
// of triangles, which leaves 0, 1, 4, 8 and 9 as geometry.
TEST(CFbxSceneLoader, ExtractionFollowsTheNodeFilterAndCollectsEveryAnchor)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SFbxText scene;
    // The node tree: Trunk holds Branch and the leaf instance, Group holds Twig and MyAnchor,
    // AnchorParent holds Tip, and the other two anchors sit at the root.
    scene.AddTriangle(10, "Trunk", 0, 0);
    scene.AddTriangle(20, "Branch", 1, 11);
    scene.AddTriangle(30, "Leaf_Instance_01", 2, 11);
    scene.Add("\tModel: 41, \"Model::Group\", \"Null\" {\n\t}");
    scene.Connect(41, 0);
    scene.AddTriangle(50, "Twig", 4, 41);
    scene.AddTriangle(60, "MyAnchor", 5, 41);
    scene.AddTriangle(70, "X_anchor", 6, 0);
    scene.AddTriangle(80, "anchor3", 7, 0);
    // A node with children is geometry, whatever its name.
    scene.AddTriangle(90, "AnchorParent", 8, 0);
    scene.AddTriangle(100, "Tip", 9, 91);
    for (const auto& [nMaterial, pName, nModel] :
         {std::tuple{900, "A", 31}, std::tuple{901, "B", 61}, std::tuple{902, "A", 71}})
    {
        // Materials 900 and 902 are two objects with the same name "A". Their anchors must end up
        // in one group, so groups go by material name and not by object.
        scene.Add("\tMaterial: " + std::to_string(nMaterial) + ", \"Material::" + pName + "\", \"\" {\n\t}");
        scene.Connect(nMaterial, nModel);
    }
    const std::string strPath = WriteFile(dir, "scene.fbx", scene.Text());
    const struct
    {
        const char* m_pFilter;
        // A filter ignores case and takes the named mesh node with the meshes below it: "#TRUNK"
        // gives Trunk and Branch, 0 and 1. A bare "#" filters nothing. Group has no mesh of its
        // own and gives nothing, although Twig hangs below it. A name that is not found gives an
        // empty mesh, but the load itself still succeeds.
        std::vector<float> m_afTriangles;
    } aCases[] = {
        {"", {0, 1, 4, 8, 9}}, {"#", {0, 1, 4, 8, 9}}, {"#TRUNK", {0, 1}}, {"#branch", {1}}, {"#Group", {}},
        {"#Missing", {}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_pFilter);
        const SExtracted r = Extract(strPath, c.m_pFilter);
        ASSERT_TRUE(r.m_bLoaded) << app.TakeText();
        EXPECT_EQ(TriangleStarts(r.m_lod), c.m_afTriangles);
        // Anchors come from the whole scene; groups number materials as they are met.
        ASSERT_EQ(r.m_lod.m_vInstances.size(), 4u);
        // In the order met: the leaf instance with A opens group 1, MyAnchor with B opens 2,
        // X_anchor with A falls back to 1, and anchor3, which has no material, gets 3.
        const int anGroups[] = {1, 2, 1, 3};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(r.m_lod.m_vInstances[i].m_nGroup, anGroups[i]);
    }
    // Each mesh is welded on its own, in key order: the smallest x comes first.
    const SExtracted all = Extract(strPath, "");
    // Five triangles of three points each. Trunk and Branch both have a corner at (1, 0, 0), so
    // welding across meshes would give fewer than 15.
    ASSERT_EQ(all.m_lod.Vertices.size(), 15u);
    // The second triangle starts on the first vertex after Trunk's three, so indices are offset by
    // the vertices already in the mesh.
    EXPECT_EQ(all.m_lod.Indices[3], 3);
    for (std::size_t v = 0; v + 1 < 3; ++v)
        EXPECT_LT(all.m_lod.Vertices[v].Position.x + all.m_lod.Vertices[v].Position.y,
                  all.m_lod.Vertices[v + 1].Position.x + all.m_lod.Vertices[v + 1].Position.y + 1.5f);
    EXPECT_EQ(app.TakeText(), "");
}

// Covers the two ways a deformer moves points: blend shapes driven by an animation curve, then
// skin clusters under each weight mode and skinning type. The scenes are written out by hand to
// keep the expected numbers easy to work out.
TEST(CFbxSceneLoader, BlendShapesAndSkinsPoseTheMesh)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    // Blend shapes: point 0 rises by 1 with target 0 and by 10 with target 1, at one weight.
    const struct
    {
        double m_dWeight;
        // The weight at which each target is reached, one number per target. The lift is weight /
        // 100 times the chosen target's offset: 30 with "50,100" takes target 0 and gives 0.3 * 1
        // = 0.3, and 75 takes target 1 and gives 0.75 * 10 = 7.5. A weight of 150 lies beyond the
        // last target and gives no lift.
        const char* m_pFullWeights;
        int m_nTargets;
        float m_fZ;
    } aShapes[] = {
        {50, "100", 1, 0.5f}, {0, "100", 1, 0.0f}, {150, "100", 1, 0.0f},
        // Between two targets the weight picks one, and each counts once.
        {30, "50,100", 2, 0.3f}, {75, "50,100", 2, 7.5f},
    };
    for (const auto& c : aShapes)
    {
        SCOPED_TRACE(c.m_dWeight);
        SFbxText scene;
        scene.AddTriangle(10, "Leaf", 0, 0);
        scene.Add("\tDeformer: 20, \"Deformer::Shapes\", \"BlendShape\" {\n\t}");
        scene.Add("\tDeformer: 21, \"SubDeformer::Lift\", \"BlendShapeChannel\" {\n\t\tFullWeights: *" +
                  std::to_string(c.m_nTargets) + " {\n\t\t\ta: " + c.m_pFullWeights + "\n\t\t}\n\t}");
        // The chain runs from the geometry outwards: blend shape 20 on geometry 10, channel 21 on
        // the blend shape, and the target shapes on the channel.
        scene.Connect(20, 10);
        scene.Connect(21, 20);
        for (int t = 0; t < c.m_nTargets; ++t)
        {
            // A target stores offsets for the points it lists, not positions: here point 0 alone,
            // moved along z by 1 or 10.
            scene.Add("\tGeometry: " + std::to_string(30 + t) + ", \"Geometry::T\", \"Shape\" {\n\t\tIndexes: *1 {\n"
                      "\t\t\ta: 0\n\t\t}\n\t\tVertices: *3 {\n\t\t\ta: 0,0," +
                      (t == 0 ? "1" : "10") + "\n\t\t}\n\t}");
            scene.Connect(30 + t, 21);
        }
        scene.Add("\tAnimationStack: 40, \"AnimStack::Take\", \"\" {\n\t}");
        scene.Add("\tAnimationLayer: 41, \"AnimLayer::Base\", \"\" {\n\t}");
        scene.Add("\tAnimationCurveNode: 42, \"AnimCurveNode::DeformPercent\", \"\" {\n\t}");
        // A single key makes the weight constant over time, so the posed mesh can be extracted
        // without setting a frame first.
        scene.Add("\tAnimationCurve: 43, \"AnimCurve::\", \"\" {\n\t\tKeyTime: *1 {\n\t\t\ta: 0\n\t\t}\n"
                  "\t\tKeyValueFloat: *1 {\n\t\t\ta: " +
                  std::to_string(c.m_dWeight) + "\n\t\t}\n\t}");
        scene.Connect(41, 40);
        scene.Connect(42, 41);
        // The curve node reaches the channel by property name, and the curve reaches the curve
        // node as "d|DeformPercent". Both named links are needed for the weight to arrive at the
        // channel.
        scene.Connect(42, 21, "DeformPercent");
        scene.Connect(43, 42, "d|DeformPercent");
        CFbxSceneLoader loader(WriteFile(dir, "shapes.fbx", scene.Text()));
        ASSERT_TRUE(loader.LoadFile()) << app.TakeText();
        CAssets::SMeshLod atRest;
        // Extracted before the stack is chosen; after SetCurrentAnimStack the same loader would
        // give the posed mesh.
        loader.ExtractMesh(atRest);
        ASSERT_TRUE(loader.SetCurrentAnimStack(0));
        CAssets::SMeshLod posed;
        loader.ExtractMesh(posed);
        ASSERT_EQ(posed.Vertices.size(), 3u);
        // Without a current stack no channel has a curve, so mesh import sees the base.
        EXPECT_FLOAT_EQ(atRest.Vertices[0].Position.z, 0.0f);
        EXPECT_NEAR(posed.Vertices[0].Position.z, c.m_fZ, 1e-5f);
    }

    // Skins: bone A moved by (1, 0, 0), bone B by (0, 2, 0), both bound at the origin.
    const struct
    {
        const char* m_pMode;
        // Sorted by x, then y. Point 1 rests at (1, 0, 0) and takes half of each move: (1.5, 1,
        // 0). Point 2 rests at (0, 1, 0). With its single weight 0.25 raised to 1 it takes A's
        // full move and lands at (1, 1, 0); with the weight kept it gets 0.25 * 1 and lands at
        // (0.25, 1, 0).
        std::vector<std::array<float, 3>> m_aPoints;
    } aSkins[] = {
        // Point 0 follows A alone, point 1 takes the mean of A and B, point 2 has a quarter of A:
        // made whole, or with three quarters of its rest position.
        {"Normalize", {{1, 0, 0}, {1, 1, 0}, {1.5f, 1, 0}}},
        {"TotalOne", {{0.25f, 1, 0}, {1, 0, 0}, {1.5f, 1, 0}}},
    };
    const char* const apTypes[] = {"Linear", "DualQuaternion"};
    for (const char* pType : apTypes)
    {
        for (const auto& c : aSkins)
        {
            SCOPED_TRACE(std::string(c.m_pMode) + " " + pType);
            SFbxText scene;
            scene.AddTriangle(10, "Leaf", 0, 0);
            scene.Add("\tModel: 50, \"Model::A\", \"LimbNode\" {\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", "
                      "\"Lcl Translation\", \"\", \"A\",1,0,0\n\t\t}\n\t}");
            scene.Add("\tModel: 51, \"Model::B\", \"LimbNode\" {\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", "
                      "\"Lcl Translation\", \"\", \"A\",0,2,0\n\t\t}\n\t}");
            scene.Connect(50, 0);
            scene.Connect(51, 0);
            // Moves alone blend the same either way.
            scene.Add(std::string("\tDeformer: 20, \"Deformer::Skin\", \"Skin\" {\n\t\tSkinningType: \"") + pType +
                      "\"\n\t}");
            scene.Add(std::string("\tDeformer: 21, \"SubDeformer::A\", \"Cluster\" {\n\t\tMode: \"") + c.m_pMode +
                      "\"\n\t\tIndexes: *3 {\n\t\t\ta: 0,1,2\n\t\t}\n\t\tWeights: *3 {\n\t\t\ta: 1,0.5,0.25\n\t\t}\n\t}");
            // Cluster B states no mode. Its one point has 0.5 from each bone, which already sums
            // to one, so both modes must place it the same.
            scene.Add("\tDeformer: 22, \"SubDeformer::B\", \"Cluster\" {\n\t\tIndexes: *1 {\n\t\t\ta: 1\n\t\t}\n"
                      "\t\tWeights: *1 {\n\t\t\ta: 0.5\n\t\t}\n\t}");
            scene.Connect(20, 10);
            scene.Connect(21, 20);
            scene.Connect(22, 20);
            // The bone's model is linked to the cluster as its source; this link tells the cluster
            // which node moves its points. The clusters carry no bind matrices, so a bone's whole
            // translation counts as movement.
            scene.Connect(50, 21);
            scene.Connect(51, 22);
            const SExtracted r = Extract(WriteFile(dir, "skin.fbx", scene.Text()));
            ASSERT_TRUE(r.m_bLoaded) << app.TakeText();
            ASSERT_EQ(r.m_lod.Vertices.size(), 3u);
            std::vector<std::array<float, 3>> aPoints;
            for (const SMeshLodVertex& v : r.m_lod.Vertices)
                aPoints.push_back({v.Position.x, v.Position.y, v.Position.z});
            std::sort(aPoints.begin(), aPoints.end());
            // Compared without rounding: the weights and moves are halves and quarters, which
            // floats hold exactly.
            EXPECT_EQ(aPoints, c.m_aPoints);
            EXPECT_EQ(app.TakeText(), "");
        }
    }
}

// A mesh node's geometric offset moves its points; the skin's bind matrix is the node's without it,
// so a skinned mesh keeps the offset as the bone moves it.
TEST(CFbxSceneLoader, SkinKeepsTheMeshNodesGeometricOffset)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    for (const char* pType : {"Linear", "DualQuaternion"})
    {
        SCOPED_TRACE(pType);
        SFbxText scene;
        scene.Add("\tGeometry: 10, \"Geometry::Leaf\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n"
                  "\t\t}\n\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}");
        // The offset belongs to the mesh's model node and not to its geometry, and it moves that
        // node's own points without being passed on to child nodes.
        scene.Add("\tModel: 11, \"Model::Leaf\", \"Mesh\" {\n\t\tProperties70:  {\n\t\t\tP: \"GeometricTranslation\", "
                  "\"Vector3D\", \"Vector\", \"\",0,0,5\n\t\t}\n\t}");
        scene.Connect(10, 11);
        scene.Connect(11, 0);
        scene.Add("\tModel: 50, \"Model::A\", \"LimbNode\" {\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", "
                  "\"Lcl Translation\", \"\", \"A\",1,0,0\n\t\t}\n\t}");
        scene.Connect(50, 0);
        scene.Add(std::string("\tDeformer: 20, \"Deformer::Skin\", \"Skin\" {\n\t\tSkinningType: \"") + pType + "\"\n\t}");
        // Full weight on the three points, so the bone's move applies to them unblended.
        scene.Add("\tDeformer: 21, \"SubDeformer::A\", \"Cluster\" {\n\t\tIndexes: *3 {\n\t\t\ta: 0,1,2\n\t\t}\n"
                  "\t\tWeights: *3 {\n\t\t\ta: 1,1,1\n\t\t}\n\t}");
        scene.Connect(20, 10);
        scene.Connect(21, 20);
        scene.Connect(50, 21);
        const SExtracted r = Extract(WriteFile(dir, "offset.fbx", scene.Text()));
        ASSERT_TRUE(r.m_bLoaded) << app.TakeText();
        std::vector<std::array<float, 3>> aPoints;
        for (const SMeshLodVertex& v : r.m_lod.Vertices)
            aPoints.push_back({std::round(v.Position.x * 1000.0f) / 1000.0f, std::round(v.Position.y * 1000.0f) / 1000.0f,
                               std::round(v.Position.z * 1000.0f) / 1000.0f});
        std::sort(aPoints.begin(), aPoints.end());
        // Each point gets the bone's (1, 0, 0) and the offset's (0, 0, 5) once: (0, 1, 0) becomes
        // (1, 1, 5). A lost offset would show as z = 0, one applied twice as z = 10.
        const std::vector<std::array<float, 3>> aExpected = {{1, 0, 5}, {1, 1, 5}, {2, 0, 5}};
        EXPECT_EQ(aPoints, aExpected);
    }
}

namespace
{
// A quad as the smallest binary file a reader takes: compressed points, so a zlib stream too.
std::string TinyBinaryFbx()
{
    // Records nest the way the calls do, so each BeginRecord needs its EndRecord. In this function
    // EndRecord(true) closes a record that holds other records, and the plain form one that holds
    // values alone.
    CFbxRecordWriter writer(7400);
    writer.BeginRecord("Objects");
    writer.BeginRecord("Geometry");
    writer.AddInt64(10);
    // The name contains a zero byte between its two parts. The length is passed because a string
    // built from the pointer alone would stop at that byte.
    writer.AddString(std::string("Quad\0\1Geometry", 15));
    writer.AddString("Mesh");
    writer.BeginRecord("Vertices");
    writer.AddArray(std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, true);
    writer.EndRecord();
    writer.BeginRecord("PolygonVertexIndex");
    // Goes round the square: points 0, 1 and 3, then -3, which closes the polygon on point 2.
    // Taking the points in stored order would give a crossed quad.
    writer.AddArray(std::vector<std::int32_t>{0, 1, 3, -3});
    writer.EndRecord();
    writer.EndRecord(true);
    writer.BeginRecord("Model");
    writer.AddInt64(20);
    writer.AddString(std::string("Quad\0\1Model", 12));
    writer.AddString("Mesh");
    writer.BeginRecord("Properties70");
    writer.BeginRecord("P");
    // A property starts with four strings, its name first, and its values follow; here they are
    // the translation (1, 2, 3).
    for (const char* p : {"Lcl Translation", "Lcl Translation", "", "A"})
        writer.AddString(p);
    for (const double d : {1.0, 2.0, 3.0})
        writer.AddDouble(d);
    writer.EndRecord();
    writer.EndRecord(true);
    writer.EndRecord(true);
    writer.EndRecord(true);
    writer.BeginRecord("Connections");
    // The model goes under the root, 0, and the geometry under the model. No axis settings are
    // written, so the reader has to fall back to Y up.
    for (const auto& [nSource, nDestination] : {std::pair<std::int64_t, std::int64_t>{20, 0}, {10, 20}})
    {
        writer.BeginRecord("C");
        writer.AddString("OO");
        writer.AddInt64(nSource);
        writer.AddInt64(nDestination);
        writer.EndRecord();
    }
    writer.EndRecord(true);
    // Taken once the last record is closed, and returned as a string of its own because the writer
    // ends with this function.
    return std::string(writer.Finish());
}

// Loads damaged bytes: either a clean failure with a message and nothing extracted, or a scene.
void ExpectCleanOutcome(const std::string& strBytes, CCaptureConsoleApp& app)
{
    // The bytes are handed over in memory, so this name needs no file on disk. It is the name an
    // error message must quote.
    const std::string strPath = "damaged.fbx";
    CFbxSceneLoader loader(strPath, std::vector<char>(strBytes.begin(), strBytes.end()));
    const bool bLoaded = loader.LoadFile();
    CAssets::SMeshLod lod;
    lod.Filename = strPath;
    // This and the calls below run whether or not the load worked. Their results are ignored, as
    // damaged bytes may or may not leave a stack or a camera; the point is that the calls return.
    loader.ExtractMesh(lod);
    loader.SetCurrentAnimStack(0);
    loader.SetCurrentTime(5);
    CFbxSceneLoaderAPI::SCameraView view;
    loader.EvaluateCamera(1.0f, view);
    // Taken on every call, so one damaged input's messages cannot be mistaken for those of the
    // next.
    const std::string strText = app.TakeText();
    if (!bLoaded)
    {
        EXPECT_TRUE(lod.Vertices.empty() && lod.Indices.empty() && lod.m_vInstances.empty());
        EXPECT_TRUE(loader.GetCameraNames().empty());
        if (loader.GetStatus() == CFbxSceneLoader::Unloaded && !strText.empty())
        {
            // Searching backwards from position 0 can match at the start alone, so this asks
            // whether the text begins with the prefix.
            EXPECT_EQ(strText.rfind("<error>FBX file [" + strPath + "] cannot be read: ", 0), 0u) << strText;
        }
    }
    // Holds for damaged bytes that still load: the indices must stay within the vertices, or
    // whoever uses the mesh would read outside it. The fatal check needs a function that returns
    // void.
    for (const std::int32_t n : lod.Indices)
        ASSERT_TRUE(n >= 0 && std::size_t(n) < lod.Vertices.size());
}
} // namespace

// Confirms that the undamaged bytes load and give the right quad. Without this the damage tests
// could pass on a file that was unreadable from the start.
TEST(CFbxSceneLoader, ReadsTheTinyBinaryFileThatTheDamageTestsStartFrom)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    const SExtracted r = Extract(WriteFile(dir, "quad.fbx", TinyBinaryFbx()));
    ASSERT_TRUE(r.m_bLoaded) << app.TakeText();
    // Y up turned Z up: the translation (1, 2, 3) reads (1, -3, 2); the quad makes two triangles.
    EXPECT_EQ(r.m_lod.Indices.size(), 6u);
    // Two triangles have six corners; the two on the shared diagonal are welded, which leaves four
    // vertices.
    EXPECT_EQ(r.m_lod.Vertices.size(), 4u);
    // The turn maps (x, y, z) to (x, -z, y). The quad's height along y therefore shows up as z
    // from 2 to 3, while y stays at -3.
    EXPECT_EQ(BoxOf(r.m_lod), (std::array<float, 6>{1, -3, 2, 2, -3, 3}));
}

// Feeds the loader truncated, overwritten and flipped bytes through ExpectCleanOutcome, then text
// scenes with one deliberate error each and the exact reason expected for it.
TEST(CFbxSceneLoader, DamagedFilesFailCleanly)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    const std::string strTiny = TinyBinaryFbx();
    // Cut at every length.
    for (std::size_t n = 0; n < strTiny.size(); ++n)
        ExpectCleanOutcome(strTiny.substr(0, n), app);
    // Every four bytes set to the largest count or length, and single bytes flipped.
    for (std::size_t n = 23; n + 4 <= strTiny.size(); ++n)
    {
        // Each variant starts from a fresh copy, so a failure is caused by the damage at this one
        // position. The loop's n + 4 bound keeps the four overwritten bytes inside the string.
        std::string strHuge = strTiny;
        std::memset(strHuge.data() + n, 0xFF, 4);
        ExpectCleanOutcome(strHuge, app);
        std::string strFlipped = strTiny;
        // XOR with a non-zero value changes the byte whatever it held before.
        strFlipped[n] = char(strFlipped[n] ^ 0x5A);
        ExpectCleanOutcome(strFlipped, app);
    }
    // Every fixture with bytes flipped at places a fixed seed picks.
    std::mt19937 random(76);
    // The generator runs on from one fixture to the next, so adding or reordering names changes
    // which bytes are hit in the fixtures that follow.
    for (const char* pName : {"assimp_cube.fbx", "assimp_cube_ascii.fbx", "blender_skin_shapes.fbx", "blender_cameras.fbx"})
    {
        QFile file(FixturePath(pName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Built with its length, because binary fixtures contain zero bytes.
        const std::string strFixture(bytes.constData(), std::size_t(bytes.size()));
        for (int i = 0; i < 40; ++i)
        {
            std::string strDamaged = strFixture;
            for (int k = 0; k < 4; ++k)
                strDamaged[random() % strDamaged.size()] = char(random());
            ExpectCleanOutcome(strDamaged, app);
        }
        // Compressed arrays with their streams damaged.
        std::size_t nStreams = 0;
        // Looks for the two bytes 78 01 with which a zlib stream can begin, and handles at most 20
        // places per fixture. The search resumes behind the pair just found, so it moves on every
        // time.
        for (std::size_t n = strFixture.find("\x78\x01"); n != std::string::npos && nStreams < 20;
             n = strFixture.find("\x78\x01", n + 2), ++nStreams)
        {
            std::string strDamaged = strFixture;
            // Inverts a byte behind the two-byte header. The stream is still recognised as one,
            // and the damage meets the decompression itself.
            strDamaged[n + 3] = char(strDamaged[n + 3] ^ 0xFF);
            ExpectCleanOutcome(strDamaged, app);
        }
    }

    // Damage a text file shows, each with its message.
    SFbxText base;
    base.AddTriangle(10, "Leaf", 0, 0);
    const std::string strBase = base.Text();
    std::string strDeep;
    // A hundred records are opened inside each other and none is closed, so the depth limit has to
    // stop the reader before the missing ends matter.
    for (int i = 0; i < 100; ++i)
        strDeep += "A: {\n";
    const struct
    {
        // The first place this text occurs in the base scene is replaced, so it must be specific
        // enough to hit the intended spot.
        const char* m_pFind;
        std::string m_strReplace;
        // The start of the reason that follows the path in the message. Reasons that stop at "on
        // line" leave the line number unchecked. An empty reason marks a change the loader must
        // accept.
        const char* m_pReason;
    } aCases[] = {
        {"a: 0,1,-3", "a: 0,1,-4", "mesh \"Leaf\" has a corner on a point it does not have"},
        {"a: 0,1,-3", "a: 0,1,2", "mesh \"Leaf\" has a last polygon without its end"},
        {"Vertices: *9", "Vertices: *10", "array with another number of elements than stated on line"},
        {"PolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3", "PolygonVertexIndex: *2 {\n\t\t\ta: 0,-2", ""},
        {"Objects:", "Things:", "the file has no objects"},
        {"FBXVersion: 7400", "FBXVersion: 6100", "files before version 7 are not read"},
        {"Connections:  {", strDeep + "Connections:  {", "records nested too deeply on line"},
        {"a: 0,1,-3", "a: 0,1,-3x", "bad number on line"},
        {"}\nConnections", "\nConnections", "record list without its end on line"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_strReplace);
        std::string strText = strBase;
        const std::size_t n = strText.find(c.m_pFind);
        // If the base scene's wording changes, the row fails here instead of running on an
        // undamaged file.
        ASSERT_NE(n, std::string::npos);
        strText.replace(n, std::strlen(c.m_pFind), c.m_strReplace);
        const std::string strPath = WriteFile(dir, "damaged.fbx", strText);
        const SExtracted r = Extract(strPath);
        const std::string strMessage = app.TakeText();
        if (*c.m_pReason == 0)
        {
            // A line is no polygon: the file reads, without triangles.
            EXPECT_TRUE(r.m_bLoaded) << strMessage;
            // The indices 0,-2 form a polygon of two corners, points 0 and 1, which has no area to
            // triangulate.
            EXPECT_TRUE(r.m_lod.Indices.empty());
            continue;
        }
        EXPECT_FALSE(r.m_bLoaded);
        EXPECT_TRUE(r.m_lod.Vertices.empty());
        EXPECT_EQ(strMessage.rfind("<error>FBX file [" + strPath + "] cannot be read: " + c.m_pReason, 0), 0u)
            << strMessage;
    }
}

// Follows a file camera through the scene's camera object: loading, baking one record per frame,
// reading the current frame, and switching to the file's second camera.
TEST(CFbxSceneLoader, CaptureCameraBakesTheFileCameraFrameByFrame)
{
    CCaptureConsoleApp app;
    // Has to come before the camera loads its file, since the camera reaches the FBX loader
    // through the installed factory.
    CFbxSceneLoader::InstallFactory();
    // Declared before the camera that points to it, so it is destroyed after the camera.
    CTestCameraOwner owner;
    CSceneCamera camera(&owner);
    camera.Refresh();
    camera.LoadCamera(FixturePath("blender_cameras.fbx"), 0, false);
    camera.Refresh();
    EXPECT_EQ(camera.GetName(), QStringLiteral("ShotCam"));
    EXPECT_EQ(camera.GetFbxCameraName(), QStringLiteral("ShotCam"));
    QStringList astrNames;
    QList<qint32> anValues;
    ASSERT_TRUE(camera.GetCameraProperty(CSceneCamera::CP_FBX_CAMERAS)->GetEnumeration(astrNames, anValues));
    EXPECT_EQ(astrNames, (QStringList{"ShotCam", "OrthoCam"}));
    // One record per frame; the eye moves along x by 100 a frame and looks along +y.
    EXPECT_EQ(camera.GetFirstFrame(), 1);
    EXPECT_EQ(camera.GetLastFrame(), 11);
    const std::vector<SCameraMatrices>& aFrames = camera.GetFrameRecords();
    // Frames 1 to 11 inclusive make 11 records. Record i belongs to frame i + 1, so its eye stands
    // at 100 * i.
    ASSERT_EQ(aFrames.size(), 11u);
    for (std::size_t i = 0; i < aFrames.size(); ++i)
    {
        EXPECT_NEAR(aFrames[i].m_vecPosition.x, 100.0f * float(i), 1e-2f) << i;
        EXPECT_NEAR(aFrames[i].m_vecForward.y, 1.0f, 1e-5f) << i;
        EXPECT_FALSE(aFrames[i].m_bOrthographic);
    }
    // The owner supplies the timeline's frame. Frame 6 is record 5, hence x = 500.
    owner.m_nFrame = 6;
    EXPECT_NEAR(camera.GetCurrentFrame().m_vecPosition.x, 500.0f, 1e-2f);
    EXPECT_NEAR(camera.UpdateFromFbxCamera()[0], 22.895f, 1e-2f);
    // A view through the camera takes the pose of the timeline's frame, at the camera's scale.
    camera.GetCameraProperty(CSceneCamera::CP_FBX_SCALE)->SetReal(0.5);
    SMatrix4x4 matProjection;
    SMatrix4x4 matView;
    camera.UpdateFromFbxCamera(&matProjection, &matView);
    ASSERT_TRUE(matView.Invert());
    EXPECT_NEAR(matView.GetTranslation().x, 250.0f, 1e-2f);
    // The view looks along -z in its own space. Turned back into the world by the inverted matrix,
    // that direction must be the +y found in the baked records.
    EXPECT_NEAR(matView.TransformDirection(SVector3(0.0f, 0.0f, -1.0f)).y, 1.0f, 1e-5f);
    // Shows that the projection was filled in, since it no longer equals a default matrix.
    EXPECT_NE(matProjection, SMatrix4x4());

    // The second camera of the file.
    camera.GetCameraProperty(CSceneCamera::CP_FBX_CAMERAS)->SetInt(1);
    camera.Refresh();
    EXPECT_EQ(camera.GetFbxCameraName(), QStringLiteral("OrthoCam"));
    EXPECT_TRUE(camera.IsCurrentFrameOrthographic());
    // The first take in this test, so the text covers everything printed since the start. Other
    // output is allowed; errors and "not supported yet" notices are not.
    const std::string strText = app.TakeText();
    EXPECT_EQ(strText.find("not supported yet"), std::string::npos) << strText;
    EXPECT_EQ(strText.find("<error>"), std::string::npos) << strText;
    // Removes the factory again, so tests that run later in this process do not find it installed.
    CFbxSceneLoaderAPI::SetFactory(nullptr);
}

// Loads meshes through the general asset call instead of the loader class, and tells two failures
// apart: a file recognised as FBX but cut short, and bytes that are not FBX at all.
TEST(CFbxSceneLoader, MeshAssetsReadFbxFilesThroughTheInstalledReader)
{
    CCaptureConsoleApp app;
    CFbxSceneLoader::InstallFactory();
    QTemporaryDir dir;
    const struct
    {
        std::string m_strPath;
        bool m_bLoaded;
        std::size_t m_uIndices;
        // Looked for anywhere in the output. The empty text of the first row is found in every
        // output, so that row makes no demand on it.
        const char* m_pMessage;
    } aCases[] = {
        {FixturePath("assimp_cube.fbx").toStdString(), true, 36, ""},
        {WriteFile(dir, "cut.fbx", TinyBinaryFbx().substr(0, 200)), false, 0, "] cannot be read: "},
        {WriteFile(dir, "text.fbx", std::string("\0\1\2", 3)), false, 0, "] cannot be opened as an FBX file.\n"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_strPath);
        CAssets::SMesh mesh;
        for (CAssets::SMeshLod& lod : mesh.m_vLods)
            lod.Filename = c.m_strPath;
        EXPECT_EQ(CAssets::LoadMesh(mesh, 0), c.m_bLoaded);
        EXPECT_EQ(mesh.m_vLods[0].Indices.size(), c.m_uIndices);
        const std::string strText = app.TakeText();
        EXPECT_NE(strText.find(c.m_pMessage), std::string::npos) << strText;
    }
    CFbxSceneLoaderAPI::SetFactory(nullptr);
}

// The animation stack has no curves, so the frame span has to come from the point cache: it starts
// at -5, and 31 samples one frame apart end at -5 + 30 = 25.
TEST(CFbxSceneLoader, PointCachesWidenTheSpanAndAreOnlyRead)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    // A PC2 header: 3 points, 31 samples a frame apart from frame -5.
    std::string strCache("POINTCACHE2\0", 12);
    const std::int32_t anHead[2] = {1, 3};
    const float afTimes[2] = {-5.0f, 1.0f};
    const std::int32_t nSamples = 31;
    // The order of these appends is the header's layout: 12 bytes of signature, two integers, two
    // floats and the sample count, 32 bytes in all. No samples follow, so the span must be found
    // from the header alone.
    strCache.append(reinterpret_cast<const char*>(anHead), 8);
    strCache.append(reinterpret_cast<const char*>(afTimes), 8);
    strCache.append(reinterpret_cast<const char*>(&nSamples), 4);
    // Placed in the scene's own folder, because the scene names it without a path.
    WriteFile(dir, "leaf.pc2", strCache);
    SFbxText scene;
    scene.AddTriangle(10, "Leaf", 0, 0);
    scene.Add("\tDeformer: 20, \"Deformer::Cache\", \"VertexCacheDeformer\" {\n\t\tProperties70:  {\n"
              "\t\t\tP: \"Active\", \"bool\", \"\", \"\",1\n\t\t}\n\t}");
    scene.Add("\tCache: 21, \"Cache::Leaf\", \"\" {\n\t\tProperties70:  {\n\t\t\tP: \"CacheFileName\", \"KString\", \"\", "
              "\"\", \"leaf.pc2\"\n\t\t\tP: \"CacheFileType\", \"enum\", \"\", \"\",1\n\t\t}\n\t}");
    scene.Add("\tAnimationStack: 40, \"AnimStack::Take\", \"\" {\n\t}");
    scene.Connect(21, 20);
    scene.Connect(20, 10);
    CFbxSceneLoader loader(WriteFile(dir, "cached.fbx", scene.Text()));
    ASSERT_TRUE(loader.LoadFile()) << app.TakeText();
    ASSERT_TRUE(loader.SetCurrentAnimStack(0));
    EXPECT_EQ(loader.GetStartFrame(), -5);
    EXPECT_EQ(loader.GetStopFrame(), 25);
    // The cache and the scene are the two files written above; a third would mean that loading had
    // created one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// Puts a second animation layer over a base layer and reads the blended result from the leaf's
// box. The leaf's first point lies at x = 0, so scaling leaves it in place and its x shows the
// translation, while the unit width shows the scale.
TEST(CFbxSceneLoader, LaterAnimationLayersBlendIntoTheNodeTransforms)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    // The base layer moves the leaf to x = 1 and scales it by 2; a second layer adds to that or
    // blends towards its own value by its weight, unless it is muted.
    const struct
    {
        const char* m_pLayer; // the second layer's property list
        const char* m_pProperty;
        // The second layer's value. Moves add up: 1 + 4 = 5, or 1 + 0.5 * 4 = 3 at weight 50. With
        // BlendMode 1 the result goes half way from 1 to 5, which is 3, where adding would give
        // 3.5. Scales multiply, 2 * 3 = 6, unless ScaleAccumulationMode is 1, which adds them: 2 +
        // 3 = 5.
        double m_dValue;
        float m_fX;     // where the leaf's first point lands
        float m_fWidth; // the leaf's width along x
    } aCases[] = {
        {"", "Lcl Translation", 4, 5, 2},
        {"P: \"Weight\", \"Number\", \"\", \"A\",50", "Lcl Translation", 4, 3, 2},
        {"P: \"Weight\", \"Number\", \"\", \"A\",50\n\t\t\tP: \"BlendMode\", \"enum\", \"\", \"\",1", "Lcl Translation", 5, 3, 2},
        {"P: \"Mute\", \"bool\", \"\", \"\",1", "Lcl Translation", 4, 1, 2},
        {"", "Lcl Scaling", 3, 1, 6},
        {"P: \"ScaleAccumulationMode\", \"enum\", \"\", \"\",1", "Lcl Scaling", 3, 1, 5},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_pLayer) + " " + c.m_pProperty);
        SFbxText scene;
        scene.AddTriangle(10, "Leaf", 0, 0);
        scene.Add("\tAnimationStack: 40, \"AnimStack::Take\", \"\" {\n\t}");
        scene.Add("\tAnimationLayer: 41, \"AnimLayer::Base\", \"\" {\n\t}");
        scene.Add(std::string("\tAnimationLayer: 44, \"AnimLayer::Extra\", \"\" {\n\t\tProperties70:  {\n\t\t\t") +
                  c.m_pLayer + "\n\t\t}\n\t}");
        // Adds a curve with a single key, so its value is the same at every time, and links it to
        // the leaf's model, 11. It uses up nId and nId + 1, which is why the calls below count in
        // twos.
        const auto addCurve = [&](std::int64_t nId, std::int64_t nLayer, const char* pProperty, double dValue)
        {
            scene.Add("\tAnimationCurveNode: " + std::to_string(nId) + ", \"AnimCurveNode::T\", \"\" {\n\t}");
            scene.Add("\tAnimationCurve: " + std::to_string(nId + 1) + ", \"AnimCurve::\", \"\" {\n\t\tKeyTime: *1 {\n"
                      "\t\t\ta: 0\n\t\t}\n\t\tKeyValueFloat: *1 {\n\t\t\ta: " + std::to_string(dValue) + "\n\t\t}\n\t}");
            scene.Connect(nId, nLayer);
            scene.Connect(nId, 11, pProperty);
            scene.Connect(nId + 1, nId, "d|X");
        };
        addCurve(50, 41, "Lcl Translation", 1);
        addCurve(52, 41, "Lcl Scaling", 2);
        addCurve(54, 44, c.m_pProperty, c.m_dValue);
        scene.Connect(41, 40);
        scene.Connect(44, 40);
        // Mesh import chooses no stack: the first stack's layers move the nodes all the same.
        const SExtracted r = Extract(WriteFile(dir, "layers.fbx", scene.Text()));
        ASSERT_TRUE(r.m_bLoaded) << app.TakeText();
        const std::array<float, 6> afBox = BoxOf(r.m_lod);
        EXPECT_NEAR(afBox[0], c.m_fX, 1e-5f);
        // The triangle is one unit wide before scaling, so the width equals the blended x scale.
        EXPECT_NEAR(afBox[3] - afBox[0], c.m_fWidth, 1e-5f);
    }
}
