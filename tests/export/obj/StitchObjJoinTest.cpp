/*
 * Grows a limb from a Band stitch, exports the model as OBJ and judges only the triangles that
 * Assimp loads from that file. The loaded meshes are flattened into one triangle list, so an edge
 * shared by two meshes can still be matched. The stitch's own centre and planes then say where in
 * that list to look for the band and for open edges.
 */
#include "geometry/CTreeGeometry.h"
#include "nodes/SExportOptions.h"
#include "tests/nodes/stitch/StitchTestTree.h"

#include <QTemporaryDir>

#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// A limb grown from a Band stitch in a mesh, written as OBJ and read back by another program: at
// the stitch, mesh, band and limb are one surface without a gap.
TEST(StitchObjJoin, BandJoinIsOneSurfaceInTheWrittenFile)
{
    SStitchTestTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    StitchTestUseBand(tree);
    ASSERT_TRUE(tree.PlaceStitch(2.1f));
    ASSERT_TRUE(tree.Stitch()->IsPlacementValid());

    SExportOptions options;
    options.m_eGrouping = 1;
    options.m_eGroupingLod = 0;
    options.m_bTextureSkipWriting = true;
    CTreeGeometry geometry(tree.document.GetModel(), options);
    tree.document.GetModel().PrepareForExport(geometry);
    ASSERT_TRUE(geometry.BuildMaterials(nullptr));
    QTemporaryDir dir;
    const QString strPath = dir.path() + "/stitch.obj";
    ASSERT_TRUE(geometry.Export(strPath.toStdString()));

    const aiScene* pScene = aiImportFile(strPath.toUtf8().constData(), 0);
    ASSERT_NE(pScene, nullptr) << aiGetErrorString();
    std::vector<SStitchTestTriangle> aTriangles;
    std::set<std::string> setMaterials;
    for (unsigned i = 0; i < pScene->mNumMeshes; ++i)
    {
        const aiMesh& mesh = *pScene->mMeshes[i];
        setMaterials.insert(pScene->mMaterials[mesh.mMaterialIndex]->GetName().C_Str());
        for (unsigned f = 0; f < mesh.mNumFaces; ++f)
        {
            const aiFace& face = mesh.mFaces[f];
            // Quads as two triangles.
            for (unsigned k = 1; k + 1 < face.mNumIndices; ++k)
            {
                SStitchTestTriangle triangle;
                // Corner 0 is the hub of a fan: a quad gives corners 0, 1, 2 for k = 1 and 0, 2, 3
                // for k = 2, while a face with fewer than three corners gives nothing.
                const unsigned auCorners[3] = {face.mIndices[0], face.mIndices[k], face.mIndices[k + 1]};
                for (int c = 0; c < 3; ++c)
                {
                    const aiVector3D& p = mesh.mVertices[auCorners[c]];
                    triangle[std::size_t(c)] = SVector3(p.x, p.y, p.z);
                }
                aTriangles.push_back(triangle);
            }
        }
    }
    // Positions and material names were copied out above, so nothing below needs the scene.
    aiReleaseImport(pScene);
    EXPECT_EQ(setMaterials.count("Band_Mat"), 1u);
    const SVector3 vecCentre = tree.Stitch()->GetStitchPoint();
    // The band lies between the two cut planes, round the stitch point.
    const SPlane& cut = tree.Stitch()->GetPlane(0);
    const SPlane& top = tree.Stitch()->GetPlane(2);
    // A triangle counts when all three corners lie between the planes; the 1e-4 slack admits
    // corners on a plane that the text rounded slightly past it.
    const std::size_t uBand = std::size_t(std::count_if(aTriangles.begin(), aTriangles.end(), [&](const SStitchTestTriangle& t) {
        return std::all_of(t.begin(), t.end(), [&](const SVector3& p) {
            return cut.m_vecNormal.Dot(p) + cut.m_fDistance > -1e-4f && top.m_vecNormal.Dot(p) + top.m_fDistance < 1e-4f;
        });
    }));
    EXPECT_GE(uBand, 24u);
    // Each open edge adds its own failure and the loop goes on, so one run shows the whole gap.
    for (const auto& [a, b] : StitchTestOpenEdges(aTriangles, vecCentre, kfStitchTestRadius * 1.5f))
        ADD_FAILURE() << "open edge at " << a.x << " " << a.y << " " << a.z;
}
