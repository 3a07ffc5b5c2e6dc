/*
 * Grows 40 batched leaves on the tree's root generator and checks their count, their wind settings
 * across a reload, and what an export is handed. Most tests go the same way: BuildLeaves sets up
 * the generator, LeafCount computes the model and updates the batch, and the batch node's buckets
 * are then read directly. LoadCopy sends the model through a file into the second document. The
 * export tests pass a sink to PrepareForExport, either the small one here, which copies leaf
 * vertices, or a CTreeGeometry, whose batches are compared between one and eight threads.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "geometry/CTreeGeometry.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/batchedleaf/CBatchedLeafNode.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "tests/model/document/DocumentPairTest.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/document/TwoDocumentTest.h"
#include "tests/support/GeneratorSetup.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// The leaf batches an export is handed, each leaf's vertices copied as they were handed over.
class CBatchedLeafExportSink : public IExportGeometrySink
{
public:
    const SExportOptions& GetExportOptions() const override { return m_options; }
    // The level is stored in the same options that GetExportOptions returns, so whoever drives the
    // export reads back the level it set.
    void SetCurrentLod(int nLod) override { m_options.m_nCurrentLod = nLod; }
    void AddBatch(const SGeometryBatch& sBatch) override
    {
        if (sBatch.m_eGeometryType != SGeometryBatch::Leaves || sBatch.m_pMesh == nullptr)
            return;
        // The end index is exclusive. One vertex is stored per index, so a vertex shared by two
        // triangles appears twice, and the copies stay valid when the mesh is built again.
        for (int i = sBatch.m_nFirstIndex; i < sBatch.m_nEndIndex; ++i)
            m_aVertices.push_back(sBatch.m_pMesh->m_pVertices[sBatch.m_pMesh->m_pIndices[i]]);
    }
    void AddBone(const SBoneRecord& /*sBone*/, CNode* /*pNode*/) override {}
    void AddCollisionObject(const SExportCollisionObject& /*sObject*/) override {}

    SExportOptions m_options;
    std::vector<SMeshVertex> m_aVertices;
};

// Batched leaves on the tree's root, saved and read back.
class CTreeDocumentBatchedLeafTest : public TDocumentPairTest<CTwoDocumentTestApp>
{
protected:
    // A failed ASSERT returns from this method only, not from the test that called it. Callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, so that they don't go on with a null
    // m_pLeaves.
    void BuildLeaves()
    {
        CTreeModel& model = m_document.GetModel();
        CGenerator* pTree = model.GetTreeGenerator();
        ASSERT_NE(pTree, nullptr);
        // Results are compared between separate builds, so the seeds must not vary from one to the
        // next.
        SetFixedSeeds(pTree, 10);
        m_pLeaves = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("BatchedLeaf"), pTree, 3, 40).Named(
                                                QStringLiteral("Leaves")));
        ASSERT_NE(m_pLeaves, nullptr);
        // This is the 40 that the tests expect as leaf count, as node count and in the statistics
        // text.
        static_cast<CSplineProperty*>(m_pLeaves->FindProperty(u"Generation:Absolute:Number"))->SetValue(40.0f);
        // The one type row a new generator has: the library's fallback material with the built-in mesh.
        auto* pRows = dynamic_cast<ZelMultiProperty*>(m_pLeaves->GetPropertyByIndex(CBatchedLeafNode::R_LEAVES_TYPE));
        ASSERT_NE(pRows, nullptr);
        ASSERT_EQ(pRows->GetRowCount(), 1);
        ZelProperty* pWeight = pRows->GetChild(0, 2);
        // The static_cast below is valid only for a spline property, so the kind is checked along
        // with the pointer.
        ASSERT_TRUE(pWeight != nullptr && pWeight->IsSplineProperty());
        static_cast<CSplineProperty*>(pWeight)->SetValue(1.0f);
    }

    // Looks a property up by its record number and gives null when it is missing or not a spline,
    // so the cast is made only on a checked kind.
    static CSplineProperty* Spline(CGenerator* pGenerator, int nRecord)
    {
        ZelProperty* pProperty = pGenerator->GetPropertyByIndex(nRecord);
        return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty)
                                                                      : nullptr;
    }

    // Saves m_document, loads the file into m_loaded and returns the generator named "Leaves"
    // there, or null if none has that name. The checks are EXPECTs because ASSERT can't be used in
    // a function that returns a value, so callers test the result for null. The loaded document
    // stays the active one afterwards.
    CGenerator* LoadCopy(const char* szName)
    {
        const QString strPath = m_dir.filePath(QString::fromLatin1(szName));
        EXPECT_TRUE(m_document.SaveModel(strPath, nullptr));
        m_app.SetActiveDocument(&m_loaded);
        EXPECT_TRUE(m_loaded.LoadModel(strPath, false));
        for (CGenerator* pGenerator : m_loaded.GetModel().GetGenerators())
            if (pGenerator->GetName() == QStringLiteral("Leaves"))
                return pGenerator;
        return nullptr;
    }

    // Computes the model, updates the generator's batch and returns its leaf count. A missing
    // batch node gives -1, which can't be mistaken for a batch that holds 0 leaves.
    static int LeafCount(CGenerator* pGenerator)
    {
        // The tree's node must exist before leaves can sit on it.
        pGenerator->GetModel()->ComputeHeadless(0);
        pGenerator->UpdateBatch();
        const CNode* pBatch = pGenerator->GetBatchNode();
        return pBatch != nullptr ? pBatch->GetBatchLeafCount() : -1;
    }

    CGenerator* m_pLeaves = nullptr;
};
} // namespace

TEST_F(CTreeDocumentBatchedLeafTest, BatchBuildsOnItsParentGeneratorAndAgainAfterReload)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    EXPECT_EQ(m_pLeaves->GetRecordProperties().size(), std::size_t(CBatchedLeafNode::RECORD_COUNT));
    const int nCount = LeafCount(m_pLeaves);
    EXPECT_EQ(nCount, 40);
    // The generator counts the batch's leaves as its nodes, in the statistics too.
    EXPECT_EQ(m_pLeaves->GetNodeCount(), nCount);
    EXPECT_TRUE(m_document.GetModel().WriteStatistics().contains(QStringLiteral("Leaves: 40 nodes")));
    auto* pBatch = dynamic_cast<CBatchedLeafNode*>(m_pLeaves->GetBatchNode());
    ASSERT_NE(pBatch, nullptr);
    EXPECT_FALSE(pBatch->GetLeafTypes().empty());
    // The text may group its digits with commas, as in "1,000", and toInt would not accept those
    // in the default locale, so they are taken out first.
    EXPECT_EQ(pBatch->GetBatchCountText().remove(QLatin1Char(',')).toInt(), nCount);

    // Neither the buckets nor what is built follow the threads.
    const int nPrevious = omp_get_max_threads();
    std::vector<int> anCounts;
    for (const int nThreads : {1, 8})
    {
        // The setting outlasts this loop, which is why the previous number is put back before
        // anything else runs. LeafCount computes anew on each pass, so both thread counts go
        // through the whole build.
        omp_set_num_threads(nThreads);
        anCounts.push_back(LeafCount(m_pLeaves));
        EXPECT_EQ(pBatch->GetBuckets().size(), 16u);
    }
    omp_set_num_threads(nPrevious);
    EXPECT_EQ(anCounts, (std::vector<int>{nCount, nCount}));

    CGenerator* pLoaded = LoadCopy("leaves.avp");
    ASSERT_NE(pLoaded, nullptr);
    // The reloaded generator is computed from its own model, so an equal count shows that the file
    // carried all the settings the number depends on.
    EXPECT_EQ(LeafCount(pLoaded), nCount);
}

TEST_F(CTreeDocumentBatchedLeafTest, PerModeWindSurvivesAReload)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    // The three values differ from each other and from the 1.0 expected of the untouched weight.
    // If the recovery copied the single value of 2.0 over the modes, each check below would fail.
    // The fractions are exact in binary, so storing them as floats loses nothing.
    Spline(m_pLeaves, CBatchedLeafNode::R_WIND_VFX_WEIGHT)->SetValue(0.25f);
    Spline(m_pLeaves, CBatchedLeafNode::R_WIND_GAMES_WEIGHT)->SetValue(0.5f);
    Spline(m_pLeaves, CBatchedLeafNode::R_WIND_SCALAR)->SetValue(2.0f);
    CGenerator* pLoaded = LoadCopy("modes.avp");
    ASSERT_NE(pLoaded, nullptr);
    // Also when the reader runs the wind recovery of older files.
    pLoaded->GetTemplateNode()->OnGeneratorLoaded(pLoaded);
    EXPECT_FLOAT_EQ(Spline(pLoaded, CBatchedLeafNode::R_WIND_VFX_WEIGHT)->GetBaseValue(), 0.25f);
    EXPECT_FLOAT_EQ(Spline(pLoaded, CBatchedLeafNode::R_WIND_GAMES_WEIGHT)->GetBaseValue(), 0.5f);
    // This weight was never set here, so it must still read 1.0 and not the 2.0 of the single
    // value.
    EXPECT_FLOAT_EQ(Spline(pLoaded, CBatchedLeafNode::R_WIND_LUMBERYARD_WEIGHT)->GetBaseValue(), 1.0f);
}

TEST_F(CTreeDocumentBatchedLeafTest, LegacyWindValueFillsEveryModeOnLoad)
{
    // A file from before the per-mode wind properties holds only the single value.
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    // The per-mode weights are left alone, and that is what sets this case apart from the previous
    // test: here the single value has to spread to them, while there the modes that were set had
    // to win.
    Spline(m_pLeaves, CBatchedLeafNode::R_WIND_SCALAR)->SetValue(0.75f);
    m_pLeaves->GetPropertyByIndex(CBatchedLeafNode::R_WIND_GROUP)->SetInt(1);
    // Calling the hook directly on the generator just built stands in for reading such a file, so
    // nothing is saved or loaded here.
    m_pLeaves->GetTemplateNode()->OnGeneratorLoaded(m_pLeaves);
    for (const int nRecord : {CBatchedLeafNode::R_WIND_VFX_WEIGHT, CBatchedLeafNode::R_WIND_GAMES_WEIGHT,
                              CBatchedLeafNode::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT,
                              CBatchedLeafNode::R_WIND_LUMBERYARD_WEIGHT})
        EXPECT_FLOAT_EQ(Spline(m_pLeaves, nRecord)->GetBaseValue(), 0.75f) << nRecord;
    // The group follows the same path as the weight: the 1 set on the single property must arrive
    // in the per-mode one.
    EXPECT_EQ(m_pLeaves->GetPropertyByIndex(CBatchedLeafNode::R_WIND_VFX_GROUP)->GetInt(), 1);
}

// An export takes the leaves the compute built as they are, and builds them again only when
// something they were built from has changed since: an edit waiting for its compute, or a setting
// the build reads. Either way it is handed the same leaves.
TEST_F(CTreeDocumentBatchedLeafTest, ExportTakesTheComputedLeavesUntilWhatTheyWereBuiltFromChanges)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    CTreeModel& model = m_document.GetModel();
    ASSERT_EQ(LeafCount(m_pLeaves), 40);
    auto* pBatch = dynamic_cast<CBatchedLeafNode*>(m_pLeaves->GetBatchNode());
    ASSERT_NE(pBatch, nullptr);

    // A mark no build writes, on the first built leaf vertex: it survives only where nothing is built.
    const auto MarkFirstLeaf = [pBatch]() -> SMeshVertex* {
        // A bucket or a type batch can be without vertices, so the search goes on to the first
        // mesh that has some. Null means that no leaf was built at all.
        for (SLeafBucket& bucket : pBatch->GetBuckets())
            for (SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
                if (typeBatch.m_main.m_mesh.m_uiNumVertices > 0)
                {
                    SMeshVertex* pVertex = &typeBatch.m_main.m_mesh.m_pVertices[0];
                    pVertex->m_afTexCoords[3] = 77.0f;
                    return pVertex;
                }
        return nullptr;
    };
    // Each call fills a new sink, so the vertices of one export never mix with those of the one
    // before.
    const auto Export = [&model]() {
        CBatchedLeafExportSink sink;
        model.PrepareForExport(sink);
        return sink.m_aVertices;
    };
    const std::vector<SMeshVertex> aComputed = Export();
    // The sink stores one vertex per index and a leaf here has six, so 40 leaves give 40 * 6 = 240
    // vertices.
    ASSERT_EQ(aComputed.size(), std::size_t(40 * 6));

    const struct
    {
        const char* m_szChange;
        bool m_bBuildsAgain;
        // A plain function pointer is enough because the lambdas capture nothing. Each change is
        // applied twice, once before the export and once after it, so a new case must undo itself
        // on the second call or be cleared by the next compute. The quads setting is a toggle and
        // returns to its first value.
        void (*m_pChange)(CTreeModel& model, CGenerator& leaves);
    } aCases[] = {
        {"nothing", false, [](CTreeModel&, CGenerator&) {}},
        {"an edit waits for its compute", true, [](CTreeModel& model, CGenerator&) { model.SetNeedsCompute(); }},
        {"the quads the build reads", true,
         [](CTreeModel& model, CGenerator&) { model.SetLeafGeometryQuads(!model.IsLeafGeometryQuads()); }},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szChange);
        // Every case starts from freshly computed leaves. This also clears the compute request
        // left by the second case, which would otherwise make the third build again for the wrong
        // reason.
        ASSERT_TRUE(model.ComputeHeadless(0));
        SMeshVertex* pMarked = MarkFirstLeaf();
        ASSERT_NE(pMarked, nullptr);
        c.m_pChange(model, *m_pLeaves);
        const std::vector<SMeshVertex> aExported = Export();
        // For "nothing" the mark must still be 77, so both sides are true. For the other two cases
        // the build must have overwritten it, so both sides are false.
        EXPECT_EQ(pMarked->m_afTexCoords[3] == 77.0f, !c.m_bBuildsAgain);
        ASSERT_EQ(aExported.size(), aComputed.size());
        for (std::size_t v = 0; v < aExported.size(); ++v)
        {
            // Exact equality is meant, with no tolerance: leaves built again must match the first
            // ones to the last bit. One component of the position and one of the normal serve as
            // samples.
            EXPECT_EQ(aExported[v].m_vecPosition.x, aComputed[v].m_vecPosition.x) << v;
            EXPECT_EQ(aExported[v].m_vecNormal.z, aComputed[v].m_vecNormal.z) << v;
        }
        // Put back for the next case.
        c.m_pChange(model, *m_pLeaves);
    }
}

TEST_F(CTreeDocumentBatchedLeafTest, ExportBatchesAndBoneIdsDoNotFollowTheThreads)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    // Enough leaves for the export geometry to make their batches on all threads.
    static_cast<CSplineProperty*>(m_pLeaves->FindProperty(u"Generation:Absolute:Number"))->SetValue(6000.0f);
    // Asking for 6000 doesn't promise 6000, so the test insists on a lower bound before it relies
    // on there being many leaves.
    ASSERT_GE(LeafCount(m_pLeaves), 4096);
    auto* pBatch = dynamic_cast<CBatchedLeafNode*>(m_pLeaves->GetBatchNode());
    ASSERT_NE(pBatch, nullptr);
    CTreeModel& model = m_document.GetModel();

    // What one export leaves behind: the batches in the order they were made, and the bone id of
    // each leaf vertex, walked bucket by bucket.
    struct SExported
    {
        std::vector<SGeometryBatch> m_aBatches;
        std::vector<std::int32_t> m_anBones;
    };
    const auto exportOn = [&](int nThreads) {
        omp_set_num_threads(nThreads);
        SExported exported;
        // The bone ids the last export left are no answer for this one.
        for (SLeafBucket& bucket : pBatch->GetBuckets())
            for (SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
                for (std::uint32_t v = 0; v < typeBatch.m_main.m_mesh.m_uiNumVertices; ++v)
                    typeBatch.m_main.m_mesh.m_pVertexExtras[v].m_nBoneId = -7;
        CTreeGeometry geometry(model, SExportOptions());
        model.PrepareForExport(geometry);
        // The geometry is local to this call, so its batches are copied out before it goes. The
        // node and mesh pointers inside them refer to objects outside it.
        exported.m_aBatches.assign(geometry.m_aBatches.begin(), geometry.m_aBatches.end());
        for (const SLeafBucket& bucket : pBatch->GetBuckets())
            for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
                for (std::uint32_t v = 0; v < typeBatch.m_main.m_mesh.m_uiNumVertices; ++v)
                    exported.m_anBones.push_back(typeBatch.m_main.m_mesh.m_pVertexExtras[v].m_nBoneId);
        return exported;
    };
    const int nPrevious = omp_get_max_threads();
    const SExported one = exportOn(1);
    const SExported eight = exportOn(8);
    // Restored before the first ASSERT, since a failing one returns at once and would leave eight
    // threads set for the tests that follow.
    omp_set_num_threads(nPrevious);

    ASSERT_GE(one.m_aBatches.size(), 4096u);
    // The loop below indexes both lists with one counter, so the sizes must agree first.
    ASSERT_EQ(eight.m_aBatches.size(), one.m_aBatches.size());
    for (std::size_t i = 0; i < one.m_aBatches.size(); ++i)
    {
        const SGeometryBatch& a = one.m_aBatches[i];
        const SGeometryBatch& b = eight.m_aBatches[i];
        SCOPED_TRACE(i);
        // Pointers can be compared by address because both exports ran on the same model. Since
        // batches are matched by position, the same batches in another order would fail too.
        EXPECT_EQ(a.m_pNode, b.m_pNode);
        EXPECT_EQ(a.m_pHierarchyParent, b.m_pHierarchyParent);
        EXPECT_EQ(a.m_pMesh, b.m_pMesh);
        EXPECT_EQ(a.m_eGeometryType, b.m_eGeometryType);
        EXPECT_EQ(a.m_nInstance, b.m_nInstance);
        EXPECT_EQ(a.m_nMeshAssetId, b.m_nMeshAssetId);
        EXPECT_EQ(a.m_nMaterialId, b.m_nMaterialId);
        EXPECT_EQ(a.m_nFirstIndex, b.m_nFirstIndex);
        EXPECT_EQ(a.m_nEndIndex, b.m_nEndIndex);
        EXPECT_EQ(a.m_nFirstQuadIndex, b.m_nFirstQuadIndex);
        EXPECT_EQ(a.m_nEndQuadIndex, b.m_nEndQuadIndex);
        EXPECT_EQ(a.m_vecPosition.x, b.m_vecPosition.x);
        EXPECT_EQ(a.m_vecRotationAxis.y, b.m_vecRotationAxis.y);
        EXPECT_EQ(a.m_fRotationAngle, b.m_fRotationAngle);
        EXPECT_EQ(a.m_fScale, b.m_fScale);
        // One wrong batch often means that all later ones are shifted, so the loop stops at the
        // first mismatch instead of reporting thousands.
        if (HasFailure())
            break;
    }
    EXPECT_EQ(eight.m_anBones, one.m_anBones);
    // Equal lists alone could both still hold the -7 written before each export. A count of zero
    // shows that every vertex was given an id.
    EXPECT_EQ(std::count(one.m_anBones.begin(), one.m_anBones.end(), -7), 0);
}
