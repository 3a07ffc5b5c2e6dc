#include "geometry/CTreeGeometry.h"
#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SGeometryBatch.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/nodes/spine/SpineFixtureModel.h"

#include <QTemporaryDir>

#include <set>

#include <assimp/cimport.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

using namespace SpineFixture;

// The spine fixture (forked limbs, capped ends, blade fronds on the twigs) written as OBJ and read
// back by another program with the counts the spines handed over.
TEST(SpineObjReadBack, ReaderSeesEverySpineTriangle)
{
    CDocumentTestApp app;
    CTreeDocument document;
    app.SetActiveDocument(&document);
    CTreeModel& model = document.GetModel();
    const SSpineFixture fixture = BuildSpineFixture(model);
    ASSERT_NE(fixture.m_pTwigs, nullptr);
    SetSpineValue(fixture.m_pTwigs, u"Geometry Types:Frond", 1.0f);
    SetSpineValue(fixture.m_pTwigs, u"Frond:Count", 2.0f);
    model.ComputeHeadless(0);

    SExportOptions options;
    options.m_eGrouping = 1;
    options.m_eGroupingLod = 0;
    options.m_bTextureSkipWriting = true;
    CTreeGeometry geometry(model, options);
    model.PrepareForExport(geometry);
    ASSERT_TRUE(geometry.BuildMaterials(nullptr));

    std::size_t uSpineTriangles = 0;
    std::set<int> setParts;
    for (const SGeometryBatch& batch : geometry.m_aBatches)
    {
        if (dynamic_cast<CSpineNode*>(batch.m_pNode) == nullptr || batch.m_pMesh == nullptr)
            continue;
        // Triangles with two corners on one point (a tip drawn to a point) are not written.
        const SSkinMesh& mesh = *batch.m_pMesh;
        for (std::uint32_t i = 0; i + 2 < mesh.m_uiNumIndices; i += 3)
        {
            const SVector3& a = mesh.m_pVertices[mesh.m_pIndices[i]].m_vecPosition;
            const SVector3& b = mesh.m_pVertices[mesh.m_pIndices[i + 1]].m_vecPosition;
            const SVector3& c = mesh.m_pVertices[mesh.m_pIndices[i + 2]].m_vecPosition;
            uSpineTriangles += (a == b || b == c || a == c) ? 0u : 1u;
        }
        setParts.insert(batch.m_nPartIndex);
    }
    ASSERT_GT(uSpineTriangles, 0u);
    // Main skin, blade fronds and caps; forked limbs add their arms' skins.
    EXPECT_EQ(setParts.count(0), 1u);
    EXPECT_EQ(setParts.count(2), 1u);
    EXPECT_EQ(setParts.count(3), 1u);
    EXPECT_EQ(setParts.count(5), 1u);
    EXPECT_EQ(setParts.count(10), 1u);

    QTemporaryDir dir;
    const QString strPath = dir.path() + "/spines.obj";
    ASSERT_TRUE(geometry.Export(strPath.toStdString()));
    SExportNodeTotals totals;
    totals.Add(geometry.m_sRoot);
    // The leaves on the limbs come on top of the spines' triangles.
    EXPECT_GE(totals.m_uFaces, uSpineTriangles);

    const aiScene* pScene = aiImportFile(strPath.toUtf8().constData(), 0);
    ASSERT_NE(pScene, nullptr) << aiGetErrorString();
    std::size_t uFaces = 0;
    std::size_t uVertices = 0;
    for (unsigned i = 0; i < pScene->mNumMeshes; ++i)
    {
        uFaces += pScene->mMeshes[i]->mNumFaces;
        uVertices += pScene->mMeshes[i]->mNumVertices;
    }
    aiReleaseImport(pScene);
    EXPECT_EQ(uFaces, totals.m_uFaces);
    // The reader gives every face corner its own vertex.
    EXPECT_EQ(uVertices, totals.m_uCorners);
    app.SetActiveDocument(nullptr);
}
