/*
 * Loads damaged mesh files through CAssets::LoadMesh and requires either a usable first level or
 * an empty one with a warning on the console. The test installs CFbxSceneLoader's factory before
 * the first load, then takes each fixture in turn: it must load undamaged before CMutationDriver
 * starts on it. LoadMeshMutation does the checking for both steps, and its result feeds the
 * driver's tally of refusals.
 */
#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "export/fbx/CFbxSceneLoader.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/robustness/CMutationDriver.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// Mesh files as a mesh asset reads them: the level loads whole, or it is empty and the library
// says the mesh failed to load.
struct SMeshMutationCase
{
    // Names the case in the failure trace and to the driver.
    const char* m_szReader;
    const char* m_szFixture; // below the test data folder
    const char* m_szName;    // the damaged file's name, whose extension picks the reader
    CMutationDriver::EFormat m_eFormat;
    std::uint64_t m_uCount;
};

bool LoadMeshMutation(CCaptureConsoleApp& app, const QString& strPath, const QByteArray& bytes)
{
    EXPECT_TRUE(WriteBytes(strPath, bytes));
    CAssets::SMesh mesh;
    for (CAssets::SMeshLod& lod : mesh.m_vLods)
    {
        // Gives both boxes of each level known values before the load.
        lod.Extents = {0, 0, 0, 0, 0, 0};
        lod.OrigExtents = {0, 0, 0, 0, 0, 0};
    }
    mesh.m_vLods[0].Filename = strPath.toStdString();
    const bool bLoaded = CAssets::LoadMesh(mesh, 0);
    // Taken on both outcomes, but only a refusal is held to its text: a mesh that loads may print
    // what it likes.
    const std::string strText = app.TakeText();
    const CAssets::SMeshLod& lod = mesh.m_vLods[0];
    // The returned value and the level's own flag must agree.
    EXPECT_EQ(lod.m_bLoaded, bLoaded);
    if (!bLoaded)
    {
        EXPECT_NE(strText.find("<warning>Mesh ["), std::string::npos) << "A refused mesh gave no message: " << strText;
        EXPECT_TRUE(lod.Vertices.empty());
        EXPECT_TRUE(lod.Indices.empty() && lod.QuadIndices.empty());
        return false;
    }
    // A mesh made only of triangles or only of quads is fine; one with neither has nothing to draw
    // and must be refused.
    EXPECT_FALSE(lod.Indices.empty() && lod.QuadIndices.empty());
    // Both lists index the same vertices, so the same bound holds for both.
    for (const auto* pList : {&lod.Indices, &lod.QuadIndices})
        for (std::int32_t nIndex : *pList)
            EXPECT_TRUE(nIndex >= 0 && std::size_t(nIndex) < lod.Vertices.size()) << nIndex;
    // One infinite or NaN coordinate is enough to fail the mesh.
    for (const SMeshLodVertex& vertex : lod.Vertices)
        EXPECT_TRUE(std::isfinite(vertex.Position.x) && std::isfinite(vertex.Position.y) &&
                    std::isfinite(vertex.Position.z));
    return true;
}

} // namespace

TEST(MeshFileMutation, DamagedMeshFilesLoadWholeOrAreReported)
{
    CFbxSceneLoader::InstallFactory();
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The two FBX cases write to the same file name, so only the content tells the binary form
    // from the text one.
    const SMeshMutationCase aCases[] = {
        {"OBJ mesh", "fbx/cube.obj", "damaged.obj", CMutationDriver::eText, 1500},
        {"raw XML mesh", "assets/raw_objects.xml", "damaged.xml", CMutationDriver::eXml, 1500},
        {"text mesh", "assets/two_triangles.avm", "damaged.avm", CMutationDriver::eText, 1500},
        {"binary FBX mesh", "fbx/assimp_cube.fbx", "damaged.fbx", CMutationDriver::eBinary, 1200},
        {"text FBX mesh", "fbx/assimp_cube_ascii.fbx", "damaged.fbx", CMutationDriver::eText, 800},
    };
    for (const SMeshMutationCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szReader);
        const QByteArray original = ReadBytes(QStringLiteral(AV_TEST_DATA_DIR "/") + QString::fromLatin1(c.m_szFixture));
        ASSERT_FALSE(original.isEmpty());
        const QString strPath = dir.filePath(QString::fromLatin1(c.m_szName));
        // The fixture itself loads.
        ASSERT_TRUE(LoadMeshMutation(app, strPath, original));
        const CMutationDriver driver(c.m_szReader, original, c.m_eFormat);
        const CMutationDriver::STally tally =
            driver.Run(c.m_uCount, [&](const QByteArray& bytes) { return LoadMeshMutation(app, strPath, bytes); });
        // At least one damaged copy has to be refused, or the damage never reached anything the
        // reader checks. A run that tried no input proves nothing and passes: 0 tried is accepted,
        // 1500 tried with 0 refused is not.
        EXPECT_TRUE(tally.m_uTried == 0 || tally.m_uRefused > 0);
        if (HasFailure())
            break;
    }
}
