/*
 * Follows CAssets::LoadMesh from file to finished level: choosing a reader by extension,
 * reorienting, dropping bad faces, building tangent frames, normalising by the radius and placing
 * leaf references on the surface. Small OBJ, AVM and raw XML files are written to a temporary
 * folder, and a fake loader installed through a global factory stands in for FBX. Stored positions
 * are divided by level 0's radius unless the mesh is unitized, so expectations either use the
 * normalised values or multiply back through FilePosition. Console text is captured, which lets
 * the tests pin both the messages and their absence.
 */
#include "assets/CAssets.h"

#include "assets/CFbxSceneLoaderAPI.h"
#include "assets/SMeshLod.h"
#include "tests/assets/MeshTestFiles.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The first point (1, 2, 3) has three different coordinates, so any swap or sign change of the
// axes can be read off it. It is also the farthest from the origin, which makes the radius the
// square root of 14, about 3.742.
const char* const kpTriangleObj = "v 1 2 3\nv 2 0 0\nv 0 2 0\nf 1 2 3\n";
// A unit square in z = 0 with texture coordinates running along x and y.
const char* const kpSquareObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                "vn 0 0 1\nf 1/1/1 2/2/1 3/3/1 4/4/1\n";

// A mesh as the library adds it: both boxes of every level at the origin.
CAssets::SMesh MakeLoadedMesh()
{
    CAssets::SMesh mesh;
    for (CAssets::SMeshLod& lod : mesh.m_vLods)
    {
        lod.Extents = {0, 0, 0, 0, 0, 0};
        lod.OrigExtents = {0, 0, 0, 0, 0, 0};
    }
    return mesh;
}

// The caller passes the radius because it is not always the level's own: levels 1 and 2 of a mesh
// that is not unitized are stored by level 0's.
SVector3 FilePosition(const CAssets::SMeshLod& lod, std::size_t nVertex, float fScale)
{
    return lod.Vertices[nVertex].Position * fScale;
}

// Raw XML with a 2 x 2 square in z = 0, its corner at (nOffset, 0, 0), and leaf references.
std::string RawSquareWithReferences(float fSize, const std::string& strX, const std::string& strY,
                                    const std::string& strZ, int nCount)
{
    const std::string s = std::to_string(fSize);
    // The square runs from the origin to (fSize, fSize, 0). nCount has to match the number of
    // values in the coordinate strings; the rotation lists always hold two entries, which covers
    // the counts of 1 and 2 used here.
    return "<ArborvaneRaw><Objects><Object ID=\"1\">"
           "<Points Count=\"4\"><X>0 " + s + " " + s + " 0</X><Y>0 0 " + s + " " + s + "</Y><Z>0 0 0 0</Z></Points>"
           "<Vertices Count=\"4\"><NormalZ>1 1 1 1</NormalZ></Vertices>"
           "<Quads Count=\"1\"><PointIndices>0 1 2 3</PointIndices><VertexIndices>0 1 2 3</VertexIndices></Quads>"
           "<LeafReferences Count=\"" + std::to_string(nCount) + "\" Material=\"2\"><X>" + strX + "</X><Y>" + strY +
           "</Y><Z>" + strZ + "</Z><RotAxisZ>1 1</RotAxisZ><RotAngle>0 0</RotAngle></LeafReferences>"
           "</Object></Objects></ArborvaneRaw>";
}

// Stands in for the exporters' FBX scene loader: every file is one triangle.
class CFakeFbxLoader : public CFbxSceneLoaderAPI
{
public:
    bool IsOpen() const override { return true; }
    bool LoadFile() override { return true; }
    std::vector<std::string> GetCameraNames() const override { return {}; }
    int GetAnimStackCount() const override { return 0; }
    bool SetCurrentAnimStack(int) override { return false; }
    bool SetCurrentCamera(const std::string&) override { return false; }
    void SetCurrentTime(int) override {}
    int GetStartFrame() const override { return 0; }
    int GetStopFrame() const override { return 0; }
    bool EvaluateCamera(float, SCameraView&) override { return false; }
    void ExtractMesh(CAssets::SMeshLod& lod) override
    {
        for (const SVector3& v : {SVector3(0, 0, 0), SVector3(1, 0, 0), SVector3(0, 1, 0)})
        {
            SMeshLodVertex sVertex;
            sVertex.Position = v;
            sVertex.Normal = SVector3(0, 0, 1);
            lod.Vertices.push_back(sVertex);
        }
        lod.Indices = {0, 1, 2};
        // Vertex 7 does not exist, since the mesh has three. The flag is static because LoadMesh
        // creates the loader itself and a test never holds the instance.
        if (s_bBadFace)
            lod.Indices.insert(lod.Indices.end(), {0, 1, 7});
    }
    // Ignores the path, so the FBX names in the tests need not exist on disk.
    static std::unique_ptr<CFbxSceneLoaderAPI> Make(const std::string&) { return std::make_unique<CFakeFbxLoader>(); }

    // The loader also hands over a face that names a vertex it does not have.
    static inline bool s_bBadFace = false;
};

} // namespace

TEST(CAssets, LoadMeshReadsByTheExtensionInAnyCase)
{
    CCaptureConsoleApp app;
    CMeshTestFolder folder;
    // The three files describe the same triangle, so one set of expectations fits all of them. The
    // mixed case of the extensions must not matter.
    const std::string astrPaths[] = {
        folder.Write("Leaf.Obj", kpTriangleObj),
        folder.Write("leaf.avm", "1\n1 2 3 0 0 1 0 0\n2 0 0 0 0 1 0 0\n0 2 0 0 0 1 0 0\n"),
        folder.Write("leaf.XML", "<ArborvaneRaw><Objects><Object><Points Count=\"3\"><X>1 2 0</X><Y>2 0 2</Y>"
                                 "<Z>3 0 0</Z></Points><Vertices Count=\"3\"><NormalZ>1 1 1</NormalZ></Vertices>"
                                 "<Triangles Count=\"1\">"
                                 "<PointIndices>0 1 2</PointIndices><VertexIndices>0 1 2</VertexIndices></Triangles>"
                                 "</Object></Objects></ArborvaneRaw>"),
    };
    for (const std::string& strPath : astrPaths)
    {
        SCOPED_TRACE(strPath);
        CAssets::SMesh mesh = MakeLoadedMesh();
        mesh.m_vLods[0].Filename = strPath;
        EXPECT_TRUE(CAssets::LoadMesh(mesh, 0));
        const CAssets::SMeshLod& lod = mesh.m_vLods[0];
        EXPECT_TRUE(lod.m_bLoaded);
        ASSERT_EQ(lod.Vertices.size(), 3u);
        // The stored position is divided by the radius; multiplying by OrigScale must give the
        // file's point back whichever reader was used.
        ExpectVectorNear(FilePosition(lod, 0, lod.OrigScale), SVector3(1, 2, 3));
        EXPECT_EQ(app.TakeText(), "");
    }
}

// A name without an extension takes the same path as .fbx. Two messages are expected: the error
// giving the reason and the general warning that the mesh failed to load.
TEST(CAssets, LoadMeshReportsFbxAsNotSupportedWithoutALoader)
{
    for (const char* pName : {"leaf", "leaf.fbx", "leaf.FBX"})
    {
        SCOPED_TRACE(pName);
        CCaptureConsoleApp app;
        CMeshTestFolder folder;
        CAssets::SMesh mesh = MakeLoadedMesh();
        mesh.m_vLods[0].Filename = folder.Write(pName, "not read");
        EXPECT_FALSE(CAssets::LoadMesh(mesh, 0));
        EXPECT_FALSE(mesh.m_vLods[0].m_bLoaded);
        const std::string strText = app.TakeText();
        EXPECT_NE(strText.find("<error>Mesh [" + mesh.m_vLods[0].Filename + "] cannot be read: FBX meshes are not "
                               "supported yet.\n"),
                  std::string::npos);
        EXPECT_NE(strText.find("<warning>Mesh [" + mesh.m_vLods[0].Filename + "] failed to load.\n"),
                  std::string::npos);
    }
}

TEST(CAssets, LoadMeshReadsFbxThroughTheInstalledLoader)
{
    CCaptureConsoleApp app;
    // The factory is global. It is removed again before the expectations run, so a later test such
    // as the one that expects FBX to be unsupported finds no loader.
    CFbxSceneLoaderAPI::SetFactory(&CFakeFbxLoader::Make);
    CAssets::SMesh mesh = MakeLoadedMesh();
    // The part after the hash must not hide the extension: the name still counts as FBX.
    mesh.m_vLods[0].Filename = "/any/tree.fbx#Leaf";
    const bool bLoaded = CAssets::LoadMesh(mesh, 0);
    CFbxSceneLoaderAPI::SetFactory(nullptr);
    EXPECT_TRUE(bLoaded);
    EXPECT_EQ(mesh.m_vLods[0].Indices.size(), 3u);
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CAssets, LoadMeshDropsFacesThatNameMissingVertices)
{
    CCaptureConsoleApp app;
    CFbxSceneLoaderAPI::SetFactory(&CFakeFbxLoader::Make);
    CFakeFbxLoader::s_bBadFace = true;
    CAssets::SMesh mesh = MakeLoadedMesh();
    mesh.m_vLods[0].Filename = "/any/tree.fbx";
    const bool bLoaded = CAssets::LoadMesh(mesh, 0);
    // Both globals are restored before anything is checked, so a failing expectation cannot leave
    // them set for another test.
    CFakeFbxLoader::s_bBadFace = false;
    CFbxSceneLoaderAPI::SetFactory(nullptr);
    EXPECT_TRUE(bLoaded);
    // Of {0, 1, 2, 0, 1, 7} the second face is removed because 7 is not below 3. The load still
    // succeeds, and the warning gives the number of faces removed.
    EXPECT_EQ(mesh.m_vLods[0].Indices, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(app.TakeText(),
              "<warning>Mesh [/any/tree.fbx]: 1 faces name vertices the mesh does not have and were removed.\n");
}

// The group name is matched without regard to case, as "#stem" finds "g Stem". The face of that
// group uses points 2, 4 and 3, so point 1 must not appear among the vertices.
TEST(CAssets, LoadMeshKeepsOnlyTheGroupAfterTheHash)
{
    CMeshTestFolder folder;
    CAssets::SMesh mesh = MakeLoadedMesh();
    mesh.m_vLods[0].Filename =
        folder.Write("leaf.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\ng Stem\nf 2 4 3\n") + "#stem";
    EXPECT_TRUE(CAssets::LoadMesh(mesh, 0));
    EXPECT_EQ(mesh.m_vLods[0].Indices.size(), 3u);
    EXPECT_EQ(mesh.m_vLods[0].Vertices.size(), 3u);
}

// Orient is applied first and Flip second. The row {7, 2} shows the order: Orient 7 turns (1, 2,
// 3) into (1, -3, 2), then Flip 2 negates y and gives (1, 3, 2). The other way round would give
// (1, -3, -2). Flip 1 to 3 negate one axis, 4 to 6 two and 7 all three; the values 42 and 8 change
// nothing.
TEST(CAssets, LoadMeshReorientsAndNegatesAxes)
{
    struct SCase
    {
        int m_nOrient;
        int m_nFlip;
        SVector3 m_vExpected;
    };
    // The file's first point is (1, 2, 3).
    const SCase aCases[] = {
        {0, 0, {1, 2, 3}},   {1, 0, {1, 3, 2}},  {2, 0, {2, 1, 3}},  {3, 0, {2, -3, -1}}, {4, 0, {-3, 1, -2}},
        {5, 0, {3, 2, 1}},   {6, 0, {1, 2, 3}},  {7, 0, {1, -3, 2}}, {8, 0, {1, 2, -3}},  {9, 0, {1, 3, 2}},
        {42, 0, {1, 2, 3}},  {0, 1, {-1, 2, 3}}, {0, 2, {1, -2, 3}}, {0, 3, {1, 2, -3}},  {0, 4, {-1, -2, 3}},
        {0, 5, {-1, 2, -3}}, {0, 6, {1, -2, -3}}, {0, 7, {-1, -2, -3}}, {0, 8, {1, 2, 3}}, {7, 2, {1, 3, 2}},
    };
    CMeshTestFolder folder;
    const std::string strPath = folder.Write("t.obj", kpTriangleObj);
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(std::to_string(sCase.m_nOrient) + " " + std::to_string(sCase.m_nFlip));
        CAssets::SMesh mesh = MakeLoadedMesh();
        mesh.Orient = sCase.m_nOrient;
        mesh.Flip = sCase.m_nFlip;
        mesh.m_vLods[0].Filename = strPath;
        ASSERT_TRUE(CAssets::LoadMesh(mesh, 0));
        // OrigScale is recomputed on each load, but swaps and sign changes keep lengths, so it is
        // the same radius in every row.
        ExpectVectorNear(FilePosition(mesh.m_vLods[0], 0, mesh.m_vLods[0].OrigScale), sCase.m_vExpected);
    }
}

// Swapping two axes, negating an odd number of axes and FlipNormals each mirror the faces once,
// and two mirrorings cancel. Orient 1 alone reverses the quad; together with FlipNormals it does
// not. Flip 4 negates x and y, which is even, so the order and the normal stay.
TEST(CAssets, LoadMeshReversesFacesOnOddParity)
{
    struct SCase
    {
        int m_nOrient;
        int m_nFlip;
        bool m_bFlipNormals;
        bool m_bReversed;
        float m_fNormalZ;
    };
    // Orient 1 and 9 swap y and z, which moves the normal (0, 0, 1) onto the y axis and explains
    // the expected z of 0.
    const SCase aCases[] = {
        {0, 0, false, false, 1.0f}, {1, 0, false, true, 0.0f}, {1, 0, true, false, 0.0f},
        {0, 3, false, true, -1.0f}, {0, 0, true, true, -1.0f}, {0, 4, false, false, 1.0f},
        {6, 0, false, false, 1.0f}, {9, 0, false, true, 0.0f},
    };
    CMeshTestFolder folder;
    const std::string strPath = folder.Write("square.obj", kpSquareObj);
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(std::to_string(sCase.m_nOrient) + " " + std::to_string(sCase.m_nFlip) + " " +
                     std::to_string(sCase.m_bFlipNormals));
        CAssets::SMesh mesh = MakeLoadedMesh();
        mesh.Orient = sCase.m_nOrient;
        mesh.Flip = sCase.m_nFlip;
        mesh.FlipNormals = sCase.m_bFlipNormals;
        mesh.m_vLods[0].Filename = strPath;
        ASSERT_TRUE(CAssets::LoadMesh(mesh, 0));
        const CAssets::SMeshLod& lod = mesh.m_vLods[0];
        // The file's quad (0, 1, 2, 3), cut into (0, 1, 3) and (1, 2, 3).
        const std::vector<std::int32_t> anQuad =
            sCase.m_bReversed ? std::vector<std::int32_t>{0, 3, 2, 1} : std::vector<std::int32_t>{0, 1, 2, 3};
        EXPECT_EQ(lod.QuadIndices, anQuad);
        EXPECT_EQ(lod.Indices.size(), 6u);
        EXPECT_FLOAT_EQ(lod.Vertices[0].Normal.z, sCase.m_fNormalZ);
        // The tangent is the binormal x normal, negated when faces were reversed.
        for (const SMeshLodVertex& v : lod.Vertices)
            EXPECT_NEAR(v.Tangent.Dot(v.Binormal.Cross(v.Normal)), sCase.m_bReversed ? -1.0f : 1.0f, 1e-5f);
    }
}

// Texture u runs along x and v along y, so the tangent is +x and the binormal +y. This agrees with
// binormal x normal: y x z = x.
TEST(CAssets, LoadMeshGivesTheSquareAFrameFromItsTextureCoordinates)
{
    CMeshTestFolder folder;
    CAssets::SMesh mesh = MakeLoadedMesh();
    mesh.m_vLods[0].Filename = folder.Write("square.obj", kpSquareObj);
    ASSERT_TRUE(CAssets::LoadMesh(mesh, 0));
    for (const SMeshLodVertex& v : mesh.m_vLods[0].Vertices)
    {
        ExpectVectorNear(v.Tangent, SVector3(1, 0, 0));
        ExpectVectorNear(v.Binormal, SVector3(0, 1, 0));
        EXPECT_EQ(v.LoadedTexCoord, v.TexCoord);
    }
    // The two halves of the square cover different parts of the texture, so no overlap may be
    // reported.
    EXPECT_TRUE(mesh.m_bNoOverlappingUVs);
}

TEST(CAssets, LoadMeshNormalisesByTheRadius)
{
    CMeshTestFolder folder;
    CAssets::SMesh mesh = MakeLoadedMesh();
    mesh.m_vLods[0].Filename = folder.Write("t.obj", "v 2 0 1\nv 4 0 1\nv 2 2 1\nf 1 2 3\n");
    ASSERT_TRUE(CAssets::LoadMesh(mesh, 0));
    const CAssets::SMeshLod& lod = mesh.m_vLods[0];
    // The radius is the largest distance from the origin, not from the middle of the mesh: the
    // point (4, 0, 1) gives the square root of 16 + 1, about 4.123.
    const float fRadius = std::sqrt(17.0f);
    EXPECT_FLOAT_EQ(lod.OrigScale, fRadius);
    // The box reaches to the origin.
    EXPECT_EQ(lod.OrigExtents, (std::array<float, 6>{0, 0, 0, 4, 2, 1}));
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(lod.Extents[i], lod.OrigExtents[i] / fRadius);
    EXPECT_FLOAT_EQ(lod.Vertices[1].Position.Length(), 1.0f);
    EXPECT_EQ(lod.m_vVertexDistances.size(), 3u);
    // Vertex 0 is nearest to the origin with the square root of 5, about 2.236, against 3 and
    // 4.123 for the others.
    EXPECT_EQ(lod.m_nNearestVertex, 0);
}

// Face 1 2 4 has its points on one line and 1 1 1 repeats a single point. They stand next to each
// other between two good faces, so a removal that skips the entry after a removed one would leave
// the second behind.
TEST(CAssets, LoadMeshRemovesDegenerateTrianglesAndGoesOn)
{
    CMeshTestFolder folder;
    CAssets::SMesh mesh = MakeLoadedMesh();
    mesh.m_vLods[0].Filename =
        folder.Write("t.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nf 1 2 3\nf 1 2 4\nf 1 1 1\nf 2 3 1\n");
    ASSERT_TRUE(CAssets::LoadMesh(mesh, 0));
    EXPECT_EQ(mesh.m_vLods[0].Indices, (std::vector<std::int32_t>{0, 1, 2, 1, 2, 0}));
}

// Without FixWinding the face keeps the file's order even though its normals point the other way.
// With it, the last two corners change places.
TEST(CAssets, LoadMeshTurnsFacesAgainstTheirNormalsWithFixWinding)
{
    CMeshTestFolder folder;
    // Wound towards +Z, normals towards -Z.
    const std::string strPath = folder.Write("t.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 -1\nf 1//1 2//1 3//1\n");
    for (const bool bFix : {false, true})
    {
        CAssets::SMesh mesh = MakeLoadedMesh();
        mesh.FixWinding = bFix;
        mesh.m_vLods[0].Filename = strPath;
        ASSERT_TRUE(CAssets::LoadMesh(mesh, 0));
        const std::vector<std::int32_t> anExpected =
            bFix ? std::vector<std::int32_t>{0, 2, 1} : std::vector<std::int32_t>{0, 1, 2};
        EXPECT_EQ(mesh.m_vLods[0].Indices, anExpected);
    }
}

TEST(CAssets, LoadMeshOfAMissingFileEmptiesTheLevelAndWarns)
{
    CCaptureConsoleApp app;
    CAssets::SMesh mesh = MakeLoadedMesh();
    // The warning names the file without the group after the hash, since that part does not belong
    // to the path on disk.
    mesh.m_vLods[0].Filename = "/nonexistent/leaf.obj#Stem";
    mesh.m_vLods[0].OrigScale = 2.0f;
    EXPECT_FALSE(CAssets::LoadMesh(mesh, 0));
    const CAssets::SMeshLod& lod = mesh.m_vLods[0];
    EXPECT_FALSE(lod.m_bLoaded);
    EXPECT_TRUE(lod.Vertices.empty());
    EXPECT_EQ(lod.Extents, (std::array<float, 6>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lod.OrigExtents, (std::array<float, 6>{0, 0, 0, 0, 0, 0}));
    // The radius survives a failed load, because the other levels may still be stored by it.
    EXPECT_EQ(lod.OrigScale, 2.0f);
    EXPECT_EQ(app.TakeText(), "<warning>Mesh [/nonexistent/leaf.obj] failed to load.\n");

    // A level without a file fails quietly.
    EXPECT_FALSE(CAssets::LoadMesh(mesh, 1));
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CAssets, LoadMeshOfOneLevelLeavesTheOthers)
{
    CMeshTestFolder folder;
    CAssets::SMesh mesh = MakeLoadedMesh();
    for (int i = 0; i < 3; ++i)
        mesh.m_vLods[i].Filename = folder.Write("l" + std::to_string(i) + ".obj", kpTriangleObj);
    // Level -1 loads all levels in one call; here each of them has a file, so the call as a whole
    // succeeds.
    ASSERT_TRUE(CAssets::LoadMesh(mesh, -1));
    // Real copies, not references: the reload works on the same mesh, and a reference would
    // compare the new state with itself.
    const CAssets::SMeshLod lodBefore0 = mesh.m_vLods[0];
    const CAssets::SMeshLod lodBefore2 = mesh.m_vLods[2];
    // Overwrites the file under the same name with other geometry, so four vertices prove that the
    // level was really read again.
    mesh.m_vLods[1].Filename = folder.Write("l1.obj", kpSquareObj);
    ASSERT_TRUE(CAssets::LoadMesh(mesh, 1));
    EXPECT_EQ(mesh.m_vLods[1].Vertices.size(), 4u);
    EXPECT_EQ(mesh.m_vLods[0].Vertices.size(), lodBefore0.Vertices.size());
    EXPECT_EQ(mesh.m_vLods[2].Vertices[0].Position, lodBefore2.Vertices[0].Position);
    EXPECT_EQ(mesh.m_vLods[0].Vertices[0].Position, lodBefore0.Vertices[0].Position);
}

// Level 1's point (1, 0, 0) is stored divided by level 0's radius of 3.742, as about 0.267, while
// its OrigScale still records its own radius of 1. When level 0 is replaced and its radius becomes
// 10, level 1 is brought back to file units and divided again, giving 0.1, although its file is
// not loaded in that call.
TEST(CAssets, LoadMeshKeepsTheOtherLevelsAtLevelZerosScale)
{
    CMeshTestFolder folder;
    CAssets::SMesh mesh = MakeLoadedMesh();
    mesh.m_vLods[0].Filename = folder.Write("l0.obj", kpTriangleObj);
    mesh.m_vLods[1].Filename = folder.Write("l1.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    CAssets::LoadMesh(mesh, -1);
    // Level 2 has no file here, so level 1's own flag is tested instead of the return value of the
    // call.
    ASSERT_TRUE(mesh.m_vLods[1].m_bLoaded);
    const float fRadius0 = mesh.m_vLods[0].OrigScale;
    ExpectVectorNear(FilePosition(mesh.m_vLods[1], 1, fRadius0), SVector3(1, 0, 0));
    EXPECT_EQ(mesh.m_vLods[1].OrigScale, 1.0f);

    // Level 0 grows: level 1 is normalised again with the new radius.
    mesh.m_vLods[0].Filename = folder.Write("l0b.obj", "v 10 0 0\nv 0 10 0\nv 0 0 0\nf 1 2 3\n");
    ASSERT_TRUE(CAssets::LoadMesh(mesh, 0));
    EXPECT_FLOAT_EQ(mesh.m_vLods[0].OrigScale, 10.0f);
    ExpectVectorNear(FilePosition(mesh.m_vLods[1], 1, 10.0f), SVector3(1, 0, 0));

    // Unitized levels each keep their own radius.
    CAssets::SMesh meshUnitized = MakeLoadedMesh();
    meshUnitized.Unitized = true;
    meshUnitized.m_vLods[0].Filename = mesh.m_vLods[0].Filename;
    meshUnitized.m_vLods[1].Filename = mesh.m_vLods[1].Filename;
    CAssets::LoadMesh(meshUnitized, -1);
    // By its own radius of 1 the point stays at (1, 0, 0); by level 0's it would be 0.1.
    ExpectVectorNear(meshUnitized.m_vLods[1].Vertices[1].Position, SVector3(1, 0, 0));
}

// A file that can be read but has no usable face fails like a missing one, with its own message.
// Level 0 must keep its old radius, because level 1 is still stored by it and would change size in
// file units otherwise.
TEST(CAssets, LoadMeshOfALevelWithOnlyDegenerateFacesFailsAndKeepsTheOthers)
{
    const char* const apFiles[] = {
        // All on one line.
        "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n",
        // All at the origin: no radius either.
        "v 0 0 0\nv 0 0 0\nv 0 0 0\nf 1 2 3\nf 3 2 1\n",
    };
    for (const char* pFile : apFiles)
    {
        SCOPED_TRACE(pFile);
        CCaptureConsoleApp app;
        CMeshTestFolder folder;
        CAssets::SMesh mesh = MakeLoadedMesh();
        mesh.m_vLods[0].Filename = folder.Write("l0.obj", kpTriangleObj);
        mesh.m_vLods[1].Filename = folder.Write("l1.obj", kpSquareObj);
        CAssets::LoadMesh(mesh, -1);
        ASSERT_TRUE(mesh.m_vLods[1].m_bLoaded);
        const CAssets::SMeshLod lodBefore1 = mesh.m_vLods[1];
        const float fRadius0 = mesh.m_vLods[0].OrigScale;
        // Drops whatever the first load printed, so the check at the end sees the messages of the
        // failing reload alone.
        app.TakeText();

        mesh.m_vLods[0].Filename = folder.Write("flat.obj", pFile);
        EXPECT_FALSE(CAssets::LoadMesh(mesh, 0));
        EXPECT_FALSE(mesh.m_vLods[0].m_bLoaded);
        EXPECT_TRUE(mesh.m_vLods[0].Indices.empty());
        EXPECT_TRUE(mesh.m_vLods[0].QuadIndices.empty());
        EXPECT_EQ(mesh.m_vLods[0].OrigScale, fRadius0);
        ASSERT_EQ(mesh.m_vLods[1].Vertices.size(), lodBefore1.Vertices.size());
        for (std::size_t i = 0; i < lodBefore1.Vertices.size(); ++i)
            ExpectVectorNear(mesh.m_vLods[1].Vertices[i].Position, lodBefore1.Vertices[i].Position);
        EXPECT_EQ(app.TakeText(),
                  "<warning>Mesh [" + mesh.m_vLods[0].Filename + "] failed to load: every face is degenerate.\n");
    }
}

// Embedded geometry has no file to read, so loading neither reorients nor rescales it: Orient 1
// would turn (2, 2, 0) into (2, 0, 2), and normalising would shorten it. The indices are still
// checked and the derived distances still computed.
TEST(CAssets, LoadMeshLeavesEmbeddedGeometryAsItIs)
{
    CCaptureConsoleApp app;
    CAssets::SMesh mesh = MakeLoadedMesh();
    mesh.Embedded = true;
    mesh.Orient = 1;
    mesh.MaterialID = 0;
    CAssets::SMeshLod& lod = mesh.m_vLods[0];
    for (const SVector3& v : {SVector3(0, 0, 0), SVector3(2, 0, 0), SVector3(2, 2, 0), SVector3(0, 2, 0)})
    {
        SMeshLodVertex sVertex;
        sVertex.Position = v;
        lod.Vertices.push_back(sVertex);
    }
    // The quads do not match the triangles of a cutout mesh, and one triangle names no vertex.
    lod.Indices = {0, 1, 2, 0, 2, 3, 0, 2, 9};
    lod.QuadIndices = {0, 1, 2, 2};
    EXPECT_TRUE(CAssets::LoadMesh(mesh, 0));
    EXPECT_EQ(lod.Vertices[2].Position, SVector3(2, 2, 0));
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(lod.QuadIndices, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(lod.m_vVertexDistances.size(), 4u);
    EXPECT_NE(app.TakeText().find("<warning>Mesh ["), std::string::npos);
}

TEST(CAssets, LoadMeshPlacesInstancesOnTheSurface)
{
    CCaptureConsoleApp app;
    CMeshTestFolder folder;
    CAssets::SMesh mesh = MakeLoadedMesh();
    // A 2 x 2 square and two references above it, one far off.
    mesh.m_vLods[0].Filename = folder.Write("r.xml", RawSquareWithReferences(2.0f, "0.5 1.5", "0.5 1.5", "1 100", 2));
    ASSERT_TRUE(CAssets::LoadMesh(mesh, 0));
    const CAssets::SMeshLod& lod = mesh.m_vLods[0];
    ASSERT_EQ(lod.m_vInstances.size(), 2u);
    // Stored positions are divided by the radius, here the square root of 8, so the expected
    // points are scaled the same way.
    const float k = 1.0f / lod.OrigScale;
    const SVector3 avTargets[2] = {SVector3(0.5f, 0.5f, 0.0f), SVector3(1.5f, 1.5f, 0.0f)};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const SMeshInstance& sInstance = lod.m_vInstances[i];
        // m_nFirstIndex is the position in Indices of the first of a triangle's three corners, so
        // the two entries after it have to exist as well.
        ASSERT_GE(sInstance.m_nFirstIndex, 0);
        ASSERT_LT(std::size_t(sInstance.m_nFirstIndex) + 2, lod.Indices.size());
        SVector3 vPlaced;
        for (int c = 0; c < 3; ++c)
            vPlaced += lod.Vertices[lod.Indices[sInstance.m_nFirstIndex + c]].Position * sInstance.m_vPoint[c];
        ExpectVectorNear(vPlaced, avTargets[i] * k);
        EXPECT_EQ(sInstance.m_nGroup, 1);
        // (P0 - P1) x (P2 - P1): against the winding of the square, which faces +Z.
        ExpectVectorNear(sInstance.m_vTriangleNormal, SVector3(0, 0, -1));
        EXPECT_NEAR(sInstance.m_vTriangleDirection.Length(), 1.0f, 1e-5f);
    }
    // The distance is that of the reference itself, not of the point on the surface: (0.5, 0.5, 1)
    // has length 1.225 in file units, which is about 0.433 after scaling.
    EXPECT_FLOAT_EQ(lod.m_vInstances[0].m_fDistance, SVector3(0.5f, 0.5f, 1.0f).Length() * k);
    // The scene is released again; the picking mesh stays until the next load.
    EXPECT_FALSE(lod.m_cRayCast.IsCreated());
    EXPECT_TRUE(lod.m_pPickingMesh != nullptr);
}

// Level 1's square has side 2 but is stored by level 0's radius of about 28.28, so its far corner
// sits near 0.07. The references must be scaled by the same radius as the vertices; with level 1's
// own they would land beside the square.
TEST(CAssets, LoadMeshPlacesInstancesOfLaterLevelsAtFileScale)
{
    CCaptureConsoleApp app;
    CMeshTestFolder folder;
    CAssets::SMesh mesh = MakeLoadedMesh();
    // Level 0 is ten times larger than level 1, which is held at level 0's scale.
    mesh.m_vLods[0].Filename = folder.Write("r0.xml", RawSquareWithReferences(20.0f, "1", "1", "1", 1));
    mesh.m_vLods[1].Filename = folder.Write("r1.xml", RawSquareWithReferences(2.0f, "1.5", "0.5", "1", 1));
    CAssets::LoadMesh(mesh, -1);
    ASSERT_TRUE(mesh.m_vLods[1].m_bLoaded);
    const CAssets::SMeshLod& lod = mesh.m_vLods[1];
    ASSERT_EQ(lod.m_vInstances.size(), 1u);
    const SMeshInstance& sInstance = lod.m_vInstances[0];
    ASSERT_GE(sInstance.m_nFirstIndex, 0);
    SVector3 vPlaced;
    for (int c = 0; c < 3; ++c)
        vPlaced += lod.Vertices[lod.Indices[sInstance.m_nFirstIndex + c]].Position * sInstance.m_vPoint[c];
    // Multiplying back to file units also enlarges the rounding error about 28 times, which the
    // wider tolerance allows for.
    ExpectVectorNear(vPlaced * mesh.m_vLods[0].OrigScale, SVector3(1.5f, 0.5f, 0.0f), 1e-4f);
}

// A tangent of length 0.05 already counts as missing, not just a zero one. A binormal that is long
// enough is kept and a missing one is replaced; the tangent is then rebuilt as binormal x normal.
// With normal x and nothing else given, the binormal becomes z and the tangent y.
TEST(CAssets, RepairVertexFrameReplacesShortFrames)
{
    struct SCase
    {
        SVector3 m_vNormal;
        SVector3 m_vTangent;
        SVector3 m_vBinormal;
        bool m_bChanged;
        SVector3 m_vExpectedBinormal;
    };
    const SCase aCases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, false, {0, 1, 0}},
        {{0, 0, 1}, {0.05f, 0, 0}, {0, 1, 0}, true, {0, 1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 0, 0}, true, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, true, {0, 0, 1}},
    };
    for (const SCase& sCase : aCases)
    {
        SMeshLodVertex v;
        v.Normal = sCase.m_vNormal;
        v.Tangent = sCase.m_vTangent;
        v.Binormal = sCase.m_vBinormal;
        EXPECT_EQ(CAssets::RepairVertexFrame(v), sCase.m_bChanged);
        ExpectVectorNear(v.Binormal, sCase.m_vExpectedBinormal);
        // An unchanged frame keeps the tangent it came with, so the relation is required of
        // repaired frames only.
        if (sCase.m_bChanged)
            ExpectVectorNear(v.Tangent, v.Binormal.Cross(v.Normal));
    }
}

// Both functions take the factor from level 0 even though they work on level 1: with a radius of
// 4, (1, 2, 3) becomes (4, 8, 12) and returns to (1, 2, 3).
TEST(CAssets, LodScaleRestoresAndNormalises)
{
    CAssets::SMesh mesh = MakeLoadedMesh();
    CAssets::SMeshLod& lod = mesh.m_vLods[1];
    SMeshLodVertex v;
    v.Position = SVector3(1, 2, 3);
    lod.Vertices.push_back(v);
    lod.Extents = {-1, -1, -1, 1, 1, 1};
    mesh.m_vLods[0].OrigScale = 4.0f;
    CAssets::RestoreLodScale(mesh, lod);
    EXPECT_EQ(lod.Vertices[0].Position, SVector3(4, 8, 12));
    EXPECT_EQ(lod.Extents, (std::array<float, 6>{-4, -4, -4, 4, 4, 4}));
    CAssets::NormalizeLodScale(mesh, lod);
    EXPECT_EQ(lod.Vertices[0].Position, SVector3(1, 2, 3));
    // A radius of zero must not cause a division by zero; the positions collapse to the origin
    // instead of becoming infinite.
    mesh.m_vLods[0].OrigScale = 0.0f;
    CAssets::NormalizeLodScale(mesh, lod);
    EXPECT_EQ(lod.Vertices[0].Position, SVector3(0, 0, 0));
}
