/*
 * Exports a test tree to a temporary directory, reads the archive back with CAbcTestReader and
 * compares it with the geometry nodes it came from. A successful Read is a check in itself, since
 * the reader also verifies keys, hashes and schema rules. The tests cover registration, winding
 * and face sets, file and object names, failed exports and cancelled ones. Those that export
 * create a console app object first and use its captured text to explain a failure or to look for
 * a message.
 */
#include "export/alembic/CTreeGeometryAlembicExporter.h"

#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "tests/export/ExportTestGeometry.h"
#include "tests/export/alembic/CAbcTestReader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Material grouping under one root per LOD: nodes with children and siblings.
SExportOptions AlembicTestOptions()
{
    SExportOptions o;
    o.m_eGrouping = 1;
    o.m_bTextureSkipWriting = true;
    return o;
}

// The first PolyMesh below an object, depth first.
const SAbcReadObject* FirstMesh(const SAbcReadObject& object)
{
    // The object itself is tested before its children, so the result can be the argument.
    if (object.GetSchema() == "PolyMesh")
        return &object;
    for (const SAbcReadObject& child : object.m_aChildren)
        if (const SAbcReadObject* p = FirstMesh(child))
            return p;
    return nullptr;
}

// Walks the nodes in the same order as FirstMesh walks the archive, parent first and then children
// in sequence, so that the two results can be compared as a pair. Nodes without vertices are
// passed over.
const SGeometryNode* FirstGeometryNode(const SGeometryNode& node)
{
    if (!node.m_aVertices.empty())
        return &node;
    for (const SGeometryNode* pChild : node.m_aChildren)
        if (const SGeometryNode* p = FirstGeometryNode(*pChild))
            return p;
    return nullptr;
}
} // namespace

TEST(CTreeGeometryAlembicExporter, IsRegisteredWithItsOptions)
{
    CTreeGeometryExporter* pExporter = FindGeometryExporter("Tree.ABC");
    // A null result covers both a failed lookup and an exporter of another type. The mixed case of
    // the name shows that the lookup ignores case.
    ASSERT_NE(dynamic_cast<CTreeGeometryAlembicExporter*>(pExporter), nullptr);
    EXPECT_EQ(pExporter->GetMenuName(), "  Alembic IO");
    EXPECT_EQ(pExporter->GetWindMode(), 4);
    EXPECT_FALSE(pExporter->UsesRuntimeGrouping());
    std::set<int> setOptions;
    pExporter->DeclareOptions(setOptions);
    // Comparing whole sets catches an option too many as well as one missing.
    EXPECT_EQ(setOptions, (std::set<int>{4,  6,  7,  9,  10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 27, 28, 29,
                                         30, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}));
    // The lookup for game exporters must not return this one for the same extension.
    EXPECT_EQ(FindGameGeometryExporter("tree.abc"), nullptr);
}

TEST(CTreeGeometryAlembicExporter, WritesFacesClockwiseWithAFaceSetPerMaterial)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SExportTestGeometry test(AlembicTestOptions());
    const std::string strPath = dir.filePath("tree.abc").toStdString();
    ASSERT_TRUE(test.m_pGeometry->Export(strPath)) << app.TakeText();
    CAbcTestReader reader;
    ASSERT_TRUE(reader.Read(strPath)) << reader.m_strError;

    const SGeometryNode* pNode = FirstGeometryNode(test.m_pGeometry->m_sRoot);
    const SAbcReadObject* pMesh = FirstMesh(reader.m_top);
    ASSERT_TRUE(pNode != nullptr && pMesh != nullptr);
    // Confirms that the mesh belongs to the node before their faces are compared.
    EXPECT_EQ(pMesh->m_strName, pNode->m_strName + "_Shape");
    // The first face of the first material in map order is expected at the start of the mesh's
    // index list, so its corners are compared from index 0.
    const SExportFace& face = pNode->m_mapFaces.begin()->second.front();
    const std::vector<std::int32_t> anIndices =
        pMesh->GetSchemaProperties()->Find(".faceIndices")->Values<std::int32_t>(0);
    const int nCorners = face.IsTriangle() ? 3 : 4;
    ASSERT_GE(anIndices.size(), std::size_t(nCorners));
    // The corners come out in reverse: a triangle's are read back as 2, 1, 0 and a quad's as 3, 2,
    // 1, 0.
    for (int k = 0; k < nCorners; ++k)
        EXPECT_EQ(anIndices[std::size_t(k)], std::int32_t(face.m_aiPositions[nCorners - 1 - k]));
    // Normals are indexed by vertex while the faces are indexed by position, so both lists are
    // checked, and both must be reversed alike or normals would land on the wrong corners.
    const std::vector<std::uint32_t> auCorners =
        pMesh->GetSchemaProperties()->Find("N/.indices")->Values<std::uint32_t>(0);
    for (int k = 0; k < nCorners; ++k)
        EXPECT_EQ(auCorners[std::size_t(k)], face.m_aiVertices[nCorners - 1 - k]);

    // One face set per material of the export, also for materials the node does not use.
    std::size_t uFaces = 0;
    for (const auto& [uMaterial, aFaces] : pNode->m_mapFaces)
        uFaces += aFaces.size();
    std::size_t uListed = 0;
    // Has to stop the test on a mismatch, because the loop below advances itMaterial once per face
    // set and would run past the end of the map. It also relies on the face sets coming in map
    // order.
    ASSERT_EQ(pMesh->m_aChildren.size(), test.m_pGeometry->m_mapMaterials.size());
    auto itMaterial = test.m_pGeometry->m_mapMaterials.begin();
    for (const SAbcReadObject& faceSet : pMesh->m_aChildren)
    {
        EXPECT_EQ(faceSet.m_strName, itMaterial->second.Name + "SG");
        // The assignment sits among the object's own properties, beside the schema compound and
        // not inside it.
        EXPECT_EQ(faceSet.m_properties.Find(".material.assign")->m_aaStrings[0],
                  (std::vector<std::string>{"/Materials/" + itMaterial->second.Name}));
        uListed += faceSet.GetSchemaProperties()->Find(".faces")->Values<std::int32_t>(0).size();
        ++itMaterial;
    }
    // Totals only: every face of the node must be listed, and a face set of an unused material
    // adds nothing.
    EXPECT_EQ(uListed, uFaces);
}

TEST(CTreeGeometryAlembicExporter, NamesFilesAndObjects)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    // The dot in the directory name sets up the third case: cutting "/my.dir/tree" at its last dot
    // would give "/my.avmat".
    ASSERT_TRUE(QDir(dir.path()).mkpath("my.dir"));
    SExportOptions options = AlembicTestOptions();
    options.m_bIncludeBranchSpines = true;
    SExportTestGeometry test(options);
    ASSERT_TRUE(test.m_pGeometry->Export(dir.filePath("first.abc").toStdString()));
    // The name only serves to select the exporter by extension; no file x.abc is written.
    CTreeGeometryExporter& exporter = *FindGeometryExporter("x.abc");
    // The side file drops the extension of the file name only.
    struct SCase
    {
        const char* m_pPath;
        const char* m_pSide;
    };
    const SCase aCases[] = {
        {"/tree.abc", "/tree.avmat"}, {"/tree", "/tree.avmat"}, {"/my.dir/tree", "/my.dir/tree.avmat"}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pPath);
        ASSERT_TRUE(exporter.Export(*test.m_pGeometry, (dir.path() + c.m_pPath).toStdString()));
        EXPECT_TRUE(QFileInfo(dir.path() + c.m_pSide).isFile());
        CAbcTestReader reader;
        EXPECT_TRUE(reader.Read((dir.path() + c.m_pPath).toStdString())) << reader.m_strError;
    }

    // Two nodes of one name under one parent stay apart as distinct objects.
    SGeometryNode& parent = test.m_pGeometry->m_sRoot;
    // The renaming below needs two children under the root.
    ASSERT_GE(parent.m_aChildren.size(), 2u);
    parent.m_aChildren[1]->m_strName = parent.m_aChildren[0]->m_strName;
    const std::string strTwins = dir.filePath("twins.abc").toStdString();
    ASSERT_TRUE(exporter.Export(*test.m_pGeometry, strTwins));
    CAbcTestReader reader;
    ASSERT_TRUE(reader.Read(strTwins)) << reader.m_strError;
    const std::string strParent = parent.m_strName + "/";
    const std::string strName = parent.m_aChildren[0]->m_strName;
    // The first twin keeps the plain name and the second gets "_2".
    ASSERT_NE(reader.m_top.Find(strParent + strName), nullptr);
    ASSERT_NE(reader.m_top.Find(strParent + strName + "_2"), nullptr);
    // The shape name follows the final object name, so the second twin's mesh ends in "_2_Shape"
    // and not just "_Shape".
    EXPECT_NE(reader.m_top.Find(strParent + strName + "/" + strName + "_Shape"), nullptr);
    EXPECT_NE(reader.m_top.Find(strParent + strName + "_2/" + strName + "_2_Shape"), nullptr);
}

TEST(CTreeGeometryAlembicExporter, FailsWithAMessageAndKeepsWhatWasThere)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SExportTestGeometry test(AlembicTestOptions());
    // The directory "missing" is never created, so the archive has no place to go.
    EXPECT_FALSE(test.m_pGeometry->Export(dir.filePath("missing/tree.abc").toStdString()));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing/tree.abc")));
    // An archive that cannot take the place of what is there leaves it alone and says why.
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken.abc"));
    // Takes out the text of the failed export above, so that the search below can only match the
    // message of the next one.
    app.TakeText();
    EXPECT_FALSE(test.m_pGeometry->Export(dir.filePath("taken.abc").toStdString()));
    EXPECT_NE(app.TakeText().find("failed: Could not create the archive ["), std::string::npos);
    // The target is a directory here and must still be one after the failed export.
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.abc")).isDir());
    // A frame rate that makes no time sampling fails the export, and the next one starts afresh.
    test.m_pGeometry->m_sOptions.m_fAnimationFps = 0.0f;
    EXPECT_FALSE(test.m_pGeometry->Export(dir.filePath("still.abc").toStdString()));
    EXPECT_NE(app.TakeText().find("<error>The Alembic export to ["), std::string::npos);
    // This failure must not leave a partial file at the target path.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("still.abc")));
    // The same geometry object is used again, so anything left over from the failed export would
    // show up in this one.
    test.m_pGeometry->m_sOptions.m_fAnimationFps = 30.0f;
    EXPECT_TRUE(test.m_pGeometry->Export(dir.filePath("after.abc").toStdString()));
    CAbcTestReader reader;
    EXPECT_TRUE(reader.Read(dir.filePath("after.abc").toStdString())) << reader.m_strError;
}

// A cancelled export still counts as a success: Export returns true, a warning is written and the
// file must pass all the reader's checks.
TEST(CTreeGeometryAlembicExporter, CancelKeepsACompleteArchiveOfTheFramesSoFar)
{
    // The two values separate a cancel before anything is written from one after the tree's root
    // is in the archive, hence no child or one child under the top object at the end.
    for (int nPolls : {0, 2})
    {
        SCOPED_TRACE(nPolls);
        CCancellingExportApp app(nPolls);
        QTemporaryDir dir;
        SExportTestGeometry test(AlembicTestOptions());
        const std::string strPath = dir.filePath("tree.abc").toStdString();
        ASSERT_TRUE(test.m_pGeometry->Export(strPath));
        EXPECT_NE(app.TakeText().find("<warning>The export was cancelled"), std::string::npos);
        CAbcTestReader reader;
        ASSERT_TRUE(reader.Read(strPath)) << reader.m_strError;
        // Both time samplings are there even when no object was written.
        EXPECT_EQ(reader.m_aTimeSamplings.size(), 2u);
        EXPECT_EQ(reader.m_top.m_aChildren.size(), nPolls == 0 ? 0u : 1u);
    }
}
