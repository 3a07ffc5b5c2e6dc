/*
 * Exports a tree whose leaves place a library mesh and checks the names, schemas and contents of
 * the prototypes under LeafMeshes and of the references to them. SLeafMeshTree prepares the
 * assets, the leaf batches and the geometry; the test then exports it once for each form of
 * reference. A table of expected paths is filtered by form, and the checks after it look at the
 * prototype's faces and, for the points form, at which prototype each reference names.
 */
#include "export/alembic/CTreeGeometryAlembicExporter.h"

#include "assets/SMeshLod.h"
#include "geometry/CTreeGeometry.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/export/alembic/CAbcTestReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// The export test tree whose leaves place a library mesh: leaf 0 at its level 1, leaf 1 at level 0.
struct SLeafMeshTree
{
    // The order matters: materials, mesh and batch settings have to be in place before the
    // geometry is built from the model and the leaves are submitted, and materials are built last.
    explicit SLeafMeshTree(const SExportOptions& sOptions)
    {
        CAssets& assets = *m_tree.m_model.GetAssets();
        for (const auto& [nId, pName] : {std::pair{1, "Bark"}, std::pair{2, "Leaf"}})
        {
            CAssets::SMaterial material;
            material.ID = nId;
            material.Name = pName;
            assets.GetMaterials().push_back(material);
        }
        // AddMesh returns the index into the mesh list, while 7 is the id by which the batches
        // refer to the mesh. The two spaces in the name test that a run of white space becomes a
        // single "_".
        CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Oak  Leaf", 7)];
        mesh.m_vLods.resize(2);
        // Both levels get the same triangle, so only the level number in the name tells their
        // prototypes apart.
        for (CAssets::SMeshLod& lod : mesh.m_vLods)
        {
            lod.Vertices.resize(3);
            lod.Vertices[1].Position = SVector3(1, 0, 0);
            lod.Vertices[2].Position = SVector3(0, 1, 0);
            lod.Indices = {0, 1, 2};
        }
        for (int i = 0; i < 2; ++i)
            for (SGeometryBatch& batch : m_tree.m_aLeaves[i].m_aBatches)
            {
                batch.m_nMeshAssetId = 7;
                // Leaf 0 gets level 1 and leaf 1 level 0, so the order of first use is the
                // opposite of the key order and the test can tell the two apart.
                batch.m_nMeshLod = 1 - i;
            }
        m_pGeometry = std::make_unique<CTreeGeometry>(m_tree.m_model, sOptions);
        m_tree.Submit(*m_pGeometry, 2);
        m_pGeometry->BuildMaterials(nullptr);
    }

    // Declared before the geometry so that it is destroyed after it, as the geometry is built on
    // this tree's model.
    SExportTestTree m_tree;
    std::unique_ptr<CTreeGeometry> m_pGeometry;
};
} // namespace

TEST(CTreeGeometryAlembicExporter, LeafMeshPrototypesAndReferencesAreNamedAsTheirParts)
{
    struct SCase
    {
        // Value of m_eCacheAlembicLeafRefs under which the path is expected: 1 writes the
        // references as one Points object, 0 as a group Xform with an Xform for each instance.
        int m_nForm;
        const char* m_pPath;
        const char* m_pSchema;
    };
    const SCase aCases[] = {
        // One prototype per material, mesh and level; white space in the mesh name becomes one "_".
        {1, "LeafMeshes/Leaf_Mat_Oak_Leaf_lod0", "PolyMesh"},
        {1, "LeafMeshes/Leaf_Mat_Oak_Leaf_lod1", "PolyMesh"},
        {1, "LeafMeshes/Leaf_Mat_Oak_Leaf_lod1/Bark_MatSG", "FaceSet"},
        {1, "tree/Bark/Bark_Shape", "PolyMesh"},
        {1, "tree/Bark/Bark_Shape/Leaf_MatSG", "FaceSet"},
        {1, "tree/Leaf/Leaf_Leaf_Mat_Group", "Points"},
        {0, "LeafMeshes/Leaf_Mat_Oak_Leaf_lod0", "PolyMesh"},
        {0, "tree/Leaf/Leaf_Leaf_Mat_Group", "Xform"},
        {0, "tree/Leaf/Leaf_Leaf_Mat_Group/Leaf_Leaf_Mat_Instance_0", "Xform"},
        {0, "tree/Leaf/Leaf_Leaf_Mat_Group/Leaf_Leaf_Mat_Instance_3", "Xform"},
    };
    for (int nForm : {0, 1})
    {
        SCOPED_TRACE(nForm);
        CCaptureConsoleApp app;
        QTemporaryDir dir;
        SExportOptions sOptions;
        sOptions.m_eGrouping = 1;
        sOptions.m_bTextureSkipWriting = true;
        sOptions.m_bIncludeLeafReferences = true;
        sOptions.m_eCacheAlembicLeafRefs = nForm;
        sOptions.m_bCacheExtraAttributes = true;
        SLeafMeshTree tree(sOptions);
        const std::string strPath = dir.filePath("tree.abc").toStdString();
        ASSERT_TRUE(tree.m_pGeometry->Export(strPath)) << app.TakeText();
        CAbcTestReader reader;
        ASSERT_TRUE(reader.Read(strPath)) << reader.m_strError;
        for (const SCase& c : aCases)
        {
            // Rows of the other form are skipped, as their paths need not exist in this archive.
            if (c.m_nForm != nForm)
                continue;
            SCOPED_TRACE(c.m_pPath);
            const SAbcReadObject* pObject = reader.m_top.Find(c.m_pPath);
            ASSERT_NE(pObject, nullptr);
            EXPECT_EQ(pObject->GetSchema(), c.m_pSchema);
        }
        // A prototype's own material lists every triangle, another material none; corners 2 and 3 swap.
        const SAbcReadObject* pPrototype = reader.m_top.Find("LeafMeshes/Leaf_Mat_Oak_Leaf_lod1");
        ASSERT_NE(pPrototype, nullptr);
        // The source triangle {0, 1, 2} keeps its first corner and runs the other way round.
        EXPECT_EQ(pPrototype->GetSchemaProperties()->Find(".faceIndices")->Values<std::int32_t>(0),
                  (std::vector<std::int32_t>{0, 2, 1}));
        EXPECT_EQ(pPrototype->Find("Leaf_MatSG")->GetSchemaProperties()->Find(".faces")->Values<std::int32_t>(0),
                  (std::vector<std::int32_t>{0}));
        // The face set of a material the prototype does not use still has a sample, but an empty
        // one.
        EXPECT_TRUE(pPrototype->Find("Bark_MatSG")->GetSchemaProperties()->Find(".faces")->m_aaSamples[0].empty());
        if (nForm == 1)
        {
            // Leaf 0 places level 1 and leaf 1 level 0: the names come in key order, each reference
            // names its own prototype.
            const SAbcReadProperty* pMesh =
                reader.m_top.Find("tree/Leaf/Leaf_Leaf_Mat_Group")->GetSchemaProperties()->Find(".arbGeomParams/mesh");
            ASSERT_NE(pMesh, nullptr);
            // Sorted by key: level 0 comes first although leaf 0 uses level 1.
            EXPECT_EQ(pMesh->Find(".vals")->m_aaStrings[0],
                      (std::vector<std::string>{"Leaf_Mat_Oak_Leaf_lod0", "Leaf_Mat_Oak_Leaf_lod1"}));
            // Compared as a set, because the order of the points is not fixed here. Both indices
            // must occur, so references that all named one prototype would fail.
            const std::vector<std::uint32_t> auMeshes = pMesh->Find(".indices")->Values<std::uint32_t>(0);
            EXPECT_EQ(std::set<std::uint32_t>(auMeshes.begin(), auMeshes.end()), (std::set<std::uint32_t>{0, 1}));
        }
    }
}
