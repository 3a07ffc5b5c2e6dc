/*
 * Builds a tree of two trunks carrying leaf meshes and cards, then checks what the model gives an
 * export sink and what survives a save and a load. SetUp registers the materials and makes
 * m_document the active document; each test then calls BuildTree, computes the model, and only
 * after that reads nodes or exports. The export tests compare batch counts and copied vertices
 * gathered by the sink. The round trip works on a second document, which becomes the active one
 * before it loads the saved file.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/card/CCardNode.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "tests/model/DocumentFileTestModel.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/support/GeneratorSetup.h"

#include <QTemporaryDir>

#include <omp.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// Keeps a count per geometry type and one running list of vertices. The list follows the order in
// which batches arrive, so comparing two lists also compares batch order.
class CLeavesExportSink : public IExportGeometrySink
{
public:
    const SExportOptions& GetExportOptions() const override { return m_options; }
    // Written into the same options object that GetExportOptions returns by reference, so a caller
    // holding that reference sees the new level.
    void SetCurrentLod(int nLod) override { m_options.m_nCurrentLod = nLod; }
    void AddBatch(const SGeometryBatch& sBatch) override
    {
        ++m_mCounts[sBatch.m_eGeometryType];
        // A batch without a mesh is still counted above but adds no vertices. The vertices are
        // copied, so they remain usable after the model is computed again.
        if (sBatch.m_pMesh != nullptr)
            m_aVertices.insert(m_aVertices.end(), sBatch.m_pMesh->m_pVertices,
                               sBatch.m_pMesh->m_pVertices + sBatch.m_pMesh->m_uiNumVertices);
    }
    void AddBone(const SBoneRecord& /*sBone*/, CNode* /*pNode*/) override {}
    void AddCollisionObject(const SExportCollisionObject& /*sObject*/) override {}

    SExportOptions m_options;
    std::map<int, int> m_mCounts;
    std::vector<SMeshVertex> m_aVertices;
};


// The generator's material table as one row naming nMaterial.
void AddMaterialRow(CGenerator* pGenerator, const char16_t* szKey, qint32 nMaterial)
{
    // The cast gives null both for a missing key and for a property of another kind. A fatal
    // assertion leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    auto* pRows = dynamic_cast<ZelMultiProperty*>(pGenerator->FindProperty(szKey));
    ASSERT_NE(pRows, nullptr);
    // A table that already has a row keeps it and has its first child overwritten below; one with
    // two or more rows fails the count check.
    if (pRows->GetRowCount() == 0)
    {
        ASSERT_NE(pRows->AddRow(), nullptr);
    }
    ASSERT_EQ(pRows->GetRowCount(), 1);
    pRows->GetChild(0, 0)->SetInt(nMaterial);
}

// The cast is unchecked: the generator must have this key, and it must be a spline property. It
// serves the trunks as well as the leaves.
void SetLeafNumber(CGenerator* pGenerator, float fNumber)
{
    static_cast<CSplineProperty*>(pGenerator->FindProperty(u"Generation:Absolute:Number"))->SetValue(fNumber);
}

// Trunks with leaf meshes and cards on them.
class CTreeDocumentLeavesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The second document reads the library from the saved file.
        CAssets& assets = *m_document.GetModel().GetAssets();
        // The numbers 1 and 2 are the ones BuildTree writes into the material rows, 1 for the
        // trunks and 2 for both leaf generators.
        assets.AddMaterial("Bark", 1);
        assets.AddMaterial("Leaf", 2);
        m_app.SetActiveDocument(&m_document);
    }
    // Runs before the fixture's members are destroyed, so the application does not keep a pointer
    // to a document that is going away.
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    void BuildTree()
    {
        CTreeModel& model = m_document.GetModel();
        CGenerator* pTree = model.GetTreeGenerator();
        ASSERT_NE(pTree, nullptr);
        SetFixedSeeds(pTree, 10);
        m_pTrunks = AddTestGenerator(
            model, SGeneratorSetup(QStringLiteral("Branch"), pTree, 3, 20).Named(QStringLiteral("Trunks")));
        ASSERT_NE(m_pTrunks, nullptr);
        SetLeafNumber(m_pTrunks, 2.0f);
        ASSERT_NO_FATAL_FAILURE(AddMaterialRow(m_pTrunks, u"Materials:Branch", 1));
        m_pLeaves = AddTestGenerator(
            model, SGeneratorSetup(QStringLiteral("Leaf Mesh"), m_pTrunks, 3, 30).Named(QStringLiteral("Leaves")));
        m_pCards = AddTestGenerator(
            model, SGeneratorSetup(QStringLiteral("Card"), m_pTrunks, 3, 40).Named(QStringLiteral("Cards")));
        ASSERT_NE(m_pLeaves, nullptr);
        ASSERT_NE(m_pCards, nullptr);
        // The numbers count per parent node: 2 trunks with 5 leaf meshes each give 10 nodes, and
        // with 4 cards each give 8.
        SetLeafNumber(m_pLeaves, 5.0f);
        SetLeafNumber(m_pCards, 4.0f);
        for (CGenerator* pGenerator : {m_pLeaves, m_pCards})
        {
            ASSERT_NO_FATAL_FAILURE(AddMaterialRow(pGenerator, u"Leaves:Type", 2));
            // Every leaf stays on the tree whatever the season.
            auto* pDrop = static_cast<CSplineProperty*>(pGenerator->FindProperty(u"Season:Drop time"));
            pDrop->SetValue(1.0f);
            pDrop->SetVariance(0.0f);
        }
    }

    QString Path(const char* szName) const { return m_dir.filePath(QString::fromLatin1(szName)); }

    // Members are destroyed in reverse order, so both documents go before the application object,
    // and the directory with the saved file goes last.
    QTemporaryDir m_dir;
    CGeneratorRowsTestApp m_app;
    CTreeDocument m_document;
    CTreeDocument m_loaded;
    // These stay null until BuildTree fills them, and they point into the model of m_document, not
    // that of m_loaded.
    CGenerator* m_pTrunks = nullptr;
    CGenerator* m_pLeaves = nullptr;
    CGenerator* m_pCards = nullptr;
};

// Counts the nodes that yield at least one part at level 0. A node with several parts still counts
// once.
int CountBuilt(const CGenerator* pGenerator)
{
    int nBuilt = 0;
    for (CNode* pNode : pGenerator->GetNodes())
    {
        std::vector<SSkinMesh*> apParts;
        pNode->CollectLodParts(0, apParts);
        nBuilt += apParts.empty() ? 0 : 1;
    }
    return nBuilt;
}
} // namespace

TEST_F(CTreeDocumentLeavesTest, ExportHasABatchPerLeafMeshAndCard)
{
    ASSERT_NO_FATAL_FAILURE(BuildTree());
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
    ASSERT_EQ(m_pTrunks->GetNodes().size(), 2u);
    ASSERT_EQ(m_pLeaves->GetNodes().size(), 10u);
    ASSERT_EQ(m_pCards->GetNodes().size(), 8u);
    EXPECT_EQ(CountBuilt(m_pLeaves), 10);
    EXPECT_EQ(CountBuilt(m_pCards), 8);

    CLeavesExportSink sink;
    m_document.GetModel().PrepareForExport(sink);
    // Each node gives one batch, so the counts match the node counts above. A type that never
    // arrived would read as 0, because the map's index operator inserts a zero.
    EXPECT_EQ(sink.m_mCounts[SGeometryBatch::Branches], 2);
    EXPECT_EQ(sink.m_mCounts[SGeometryBatch::Leaves], 10);
    EXPECT_EQ(sink.m_mCounts[CCardNode::knExportGeometryType], 8);
}

TEST_F(CTreeDocumentLeavesTest, ExportIsTheSameOnOneAndEightThreads)
{
    ASSERT_NO_FATAL_FAILURE(BuildTree());
    // The OpenMP setting outlasts this loop, so the old value is kept here and put back after both
    // runs.
    const int nSaved = omp_get_max_threads();
    std::vector<SMeshVertex> aRuns[2];
    const int anThreads[2] = {1, 8};
    for (int i = 0; i < 2; ++i)
    {
        omp_set_num_threads(anThreads[i]);
        // Each run computes every generator afresh under its own thread count.
        for (CGenerator* pGenerator : m_document.GetModel().GetGenerators())
        {
            pGenerator->MarkPropertiesChanged(false);
            pGenerator->RequestCompute();
        }
        ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
        CLeavesExportSink sink;
        m_document.GetModel().PrepareForExport(sink);
        aRuns[i] = sink.m_aVertices;
    }
    omp_set_num_threads(nSaved);
    // Two empty runs would compare as equal, so the first must hold something; the size check then
    // makes indexing the second run valid.
    ASSERT_FALSE(aRuns[0].empty());
    ASSERT_EQ(aRuns[0].size(), aRuns[1].size());
    for (std::size_t v = 0; v < aRuns[0].size(); ++v)
    {
        ASSERT_EQ(aRuns[0][v].m_vecPosition, aRuns[1][v].m_vecPosition) << v;
        ASSERT_EQ(aRuns[0][v].m_vecNormal, aRuns[1][v].m_vecNormal) << v;
    }
}

TEST_F(CTreeDocumentLeavesTest, MaterialOffsetsSurviveTheRoundTrip)
{
    ASSERT_NO_FATAL_FAILURE(BuildTree());
    ASSERT_TRUE(m_document.GetModel().ComputeHeadless(0));
    // The two nodes have different indices and offsets of opposite sign, so a mix-up between the
    // generators or between nodes would show.
    auto* pCard = dynamic_cast<CCardNode*>(m_pCards->GetNodes().at(1));
    auto* pLeaf = dynamic_cast<CLeafMeshNode*>(m_pLeaves->GetNodes().at(2));
    ASSERT_NE(pCard, nullptr);
    ASSERT_NE(pLeaf, nullptr);
    pCard->SetAltOffset(-2);
    pLeaf->SetAltOffset(3);

    const QString strSaved = Path("leaves.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));
    m_app.SetActiveDocument(&m_loaded);
    ASSERT_TRUE(m_loaded.LoadModel(strSaved, false));
    CGenerator* pCards = FindGeneratorByName(m_loaded.GetModel(), QStringLiteral("Cards"));
    CGenerator* pLeaves = FindGeneratorByName(m_loaded.GetModel(), QStringLiteral("Leaves"));
    ASSERT_NE(pCards, nullptr);
    ASSERT_NE(pLeaves, nullptr);
    // The loaded document has not been computed here, so these nodes come from the load itself.
    ASSERT_EQ(pCards->GetNodes().size(), 8u);
    ASSERT_EQ(pLeaves->GetNodes().size(), 10u);
    for (std::size_t i = 0; i < pCards->GetNodes().size(); ++i)
    {
        auto* pLoaded = dynamic_cast<CCardNode*>(pCards->GetNodes()[i]);
        ASSERT_NE(pLoaded, nullptr);
        // Relies on the load keeping node order: index 1 must hold -2 and the other cards 0, which
        // also catches an offset spread to neighbours.
        EXPECT_EQ(pLoaded->GetAltOffset(), i == 1 ? -2 : 0) << i;
    }
    for (std::size_t i = 0; i < pLeaves->GetNodes().size(); ++i)
    {
        auto* pLoaded = dynamic_cast<CLeafMeshNode*>(pLeaves->GetNodes()[i]);
        ASSERT_NE(pLoaded, nullptr);
        EXPECT_EQ(pLoaded->GetAltOffset(), i == 2 ? 3 : 0) << i;
    }
}
