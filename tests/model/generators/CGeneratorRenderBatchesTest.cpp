/*
 * Drives a CGenerator through two areas: its render map, where rows hold buckets of batches keyed
 * by shader class and material, and its node lists with selection, gathering and reset. The
 * generator makes its nodes by cloning a template, and on a row refresh each visible clone passes
 * its mesh back through AddRenderBatch. Fields set on the template before a clone is made travel
 * with it, and the batched-leaf flag on the template decides how the generator itself behaves.
 * Rows have to be sized with SetRenderRowCount before RefreshRenderRow can fill them. Batched-leaf
 * generators skip the map for gathering and ask one batch node, which exists only after
 * UpdateBatch.
 */
#include "model/generators/CGenerator.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelTimer.h"
#include "mesh/CTreeBuffer.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SNodeEdit.h"
#include "scene/forces/CForceObject.h"
#include "tests/model/GeneratorTestNode.h"
#include "tests/support/GeneratorSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// A geometry-making node for the render map: it submits one triangle per submission under its
// own shader class and material, or its mesh as it is when a test replaced it.
class CBatchTestNode : public CGeneratorTestNode
{
public:
    using CGeneratorTestNode::CGeneratorTestNode;

    // Copies the batching setup and the counter pointers, so clones report into the same counters
    // as their template. Shader class, material, value and mesh start at their defaults in a
    // clone, and the fixture's AddNode fills in all but the value. A new field that clones should
    // inherit needs its own line here.
    CNode* Clone() const override
    {
        auto* pClone = new CBatchTestNode(m_pClass);
        pClone->m_bBatchedLeaf = m_bBatchedLeaf;
        pClone->m_nLeaves = m_nLeaves;
        pClone->m_pDeletions = m_pDeletions;
        pClone->m_pComputes = m_pComputes;
        pClone->m_pPostPasses = m_pPostPasses;
        return pClone;
    }
    // Runs for templates as well as for clones. A counter that is a local of a test body dies
    // before the fixture's template does, so such a test has to null the template's pointer before
    // it ends.
    ~CBatchTestNode() override
    {
        if (m_pDeletions != nullptr)
            ++*m_pDeletions;
    }

    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override
    {
        // A node submits once and then stays quiet until the state is cleared or the caller forces
        // it, which keeps its triangle from landing twice in a batch.
        if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
            return;
        // Each node belongs to one bucket, its random bucket modulo the bucket count. With a count
        // of 1 the remainder is 0, so bucket 0 takes every visible node; std::max keeps a count of
        // 0 from dividing by zero.
        if (IsHidden() || nBucket != GetRandomBucket() % std::max(nBucketCount, 1))
            return;
        ++m_nSubmissions;
        // The last three numbers are added to m_nCount2, m_nCount3 and m_nCount1, in that order.
        // Two nodes sharing a batch therefore leave 4, 6 and 2 there.
        GetGenerator()->AddRenderBatch(m_nShaderClass, nKey, m_nValue, nRow, nBucket, m_uMaterial, &m_mesh, 2, 3, 1);
        // Reached only after a real submission, so a node turned away as hidden or in another
        // bucket can still submit later.
        SetState(NS_BATCHES_SUBMITTED, true);
    }
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override { apParts.push_back(&m_mesh); }
    // The generator's template is asked too, so setting this flag there turns the whole generator
    // into a batched-leaf one.
    bool IsBatchedLeaf() const override { return m_bBatchedLeaf; }
    void ComputeBatch() override
    {
        if (m_pComputes != nullptr)
            ++*m_pComputes;
    }
    void PostPass() override
    {
        if (m_pPostPasses != nullptr)
            ++*m_pPostPasses;
    }
    // Recorded so that a test can tell whether a level reached the batch node or was held back.
    void SetLodCount(int nCount) override { m_nLodCount = nCount; }
    std::int32_t GetBatchLeafCount() const override { return m_nLeaves; }
    // A batch node answers one buffer of its own for every leaf.
    void GatherRenderBuffers(std::vector<CTreeBuffer*>& apBuffers, std::vector<std::int32_t>& anMaterials,
                             std::vector<bool>& abLeafFlags) const override
    {
        // The buffers are null placeholders. Material ids start at 100, so two leaves give 100 and
        // 101, which can't be mistaken for the ids of batches in the render map.
        for (std::int32_t i = 0; i < m_nLeaves; ++i)
        {
            apBuffers.push_back(nullptr);
            anMaterials.push_back(100 + i);
            abLeafFlags.push_back(true);
        }
    }

    // One triangle at x = fX.
    void MakeTriangle(float fX)
    {
        // For fX = 10 the corners are (10, 0), (11, 1) and (12, 0) with z = 0, so the largest x is
        // fX + 2.
        std::vector<SMeshVertex> aVertices(3);
        for (int i = 0; i < 3; ++i)
        {
            aVertices[size_t(i)].m_vecPosition = SVector3(fX + float(i), float(i % 2), 0.0f);
            // The box is copied, grown by one point and set back, so the mesh bounds cover all
            // corners before the mesh is submitted.
            SBox box = m_mesh.m_cBounds;
            box.AddPoint(aVertices[size_t(i)].m_vecPosition);
            m_mesh.SetBounds(box);
        }
        // These indices count from the mesh's own first vertex. The batch shifts them on append:
        // the second triangle in a batch becomes 3, 4, 5.
        m_mesh.AppendVertices(aVertices, {0, 1, 2});
    }
    // One default edit is enough for the node to count as edited.
    void AddTestEdit() { m_vecEdits.emplace_back(); }

    std::int32_t m_nShaderClass = 0;
    std::uint32_t m_uMaterial = 0;
    std::int32_t m_nValue = 0;
    // Submitted by address. The submission writes the target buffer and the index and vertex
    // ranges back into it, which the tests read afterwards.
    SSkinMesh m_mesh;
    int m_nSubmissions = 0;
    bool m_bBatchedLeaf = false;
    int m_nLodCount = 0;
    std::int32_t m_nLeaves = 0;
    // The three counters belong to the test that sets them; null means that nothing is counted.
    int* m_pDeletions = nullptr;
    int* m_pComputes = nullptr;
    int* m_pPostPasses = nullptr;
};

// A generator of batch test nodes without a model.
class CGeneratorRenderBatchesTest : public ::testing::Test
{
protected:
    CGeneratorRenderBatchesTest() : m_template(&m_class), m_generator(nullptr, &m_template), m_cleanup(m_generator)
    {
        EnsureGeneratorProperties(m_generator);
    }

    // The cast holds because CreateNode clones m_template, whose Clone returns this type. The node
    // stays with the generator, so a test that takes it out with RemoveNode has to delete it
    // itself.
    CBatchTestNode* AddNode(std::int32_t nShaderClass, std::uint32_t uMaterial, float fX = 0.0f)
    {
        auto* pNode = static_cast<CBatchTestNode*>(m_generator.CreateNode());
        pNode->m_nShaderClass = nShaderClass;
        pNode->m_uMaterial = uMaterial;
        pNode->MakeTriangle(fX);
        m_generator.AddNode(pNode);
        return pNode;
    }

    // Every (shader class, material id) key of the row's only bucket, in map order.
    std::vector<std::pair<std::int32_t, std::uint32_t>> Keys(int nRow) const
    {
        // Indexes the row and its bucket 0 without a check, so the row must have been sized and
        // refreshed first.
        std::vector<std::pair<std::int32_t, std::uint32_t>> aKeys;
        for (const auto& [key, pBatch] : m_generator.GetRenderRows()[size_t(nRow)][0])
            aKeys.push_back(key);
        return aKeys;
    }

    // Answers 0 both for a missing batch and for an empty one. Tests that need to tell these apart
    // call FindRenderBatch themselves.
    std::uint32_t VertexCount(int nRow, std::int32_t nShaderClass, std::uint32_t uMaterial) const
    {
        const CTreeBuffer* pBatch = m_generator.FindRenderBatch(nRow, 0, nShaderClass, uMaterial);
        return pBatch != nullptr ? pBatch->GetVertexCount() : 0;
    }

    // A whole compute without slicing, so that the generator is done as after a model compute.
    void Compute()
    {
        const std::vector<CForceObject*> apForces;
        SBox box;
        bool bChanged = false;
        ZelTimer sliceTimer;
        ZelTimer computeTimer;
        computeTimer.Start();
        m_generator.ResetForCompute();
        m_generator.PrepareCompute(true);
        bool bFinished = false;
        // The cap turns a compute that never finishes into a failed assertion instead of a hang.
        // That assertion leaves only this helper, and the calling test runs on.
        for (int i = 0; i < 1000 && !bFinished; ++i)
            m_generator.ComputeNodes(box, apForces, bChanged, sliceTimer, bFinished, computeTimer, false);
        ASSERT_TRUE(bFinished);
    }

    // The order of these members matters: the template takes the address of the class, the
    // generator that of the template, and the cleanup refers to the generator. Destruction runs
    // backwards, so the cleanup goes first, while everything it needs still exists.
    CGeneratorTestApp m_app;
    STestNodeClass m_class;
    CBatchTestNode m_template;
    CGenerator m_generator;
    CScopedNodeCleanup m_cleanup;
};
} // namespace

TEST_F(CGeneratorRenderBatchesTest, BatchesAreKeyedAndOrderedByShaderClassThenMaterial)
{
    CBatchTestNode* pFirst = AddNode(3, 7, 0.0f);
    CBatchTestNode* pSecond = AddNode(3, 7, 10.0f);
    AddNode(3, 2);
    AddNode(1, 9);
    pSecond->m_nValue = 42;
    m_generator.SetRenderRowCount(1);
    m_generator.RefreshRenderRow(0, 1, false);

    using Key = std::pair<std::int32_t, std::uint32_t>;
    // Pairs compare by shader class first and material second, so (1, 9) leads although it was
    // added last and has the largest material id.
    EXPECT_EQ(Keys(0), (std::vector<Key>{{1, 9}, {3, 2}, {3, 7}}));
    const CTreeBuffer* pShared = m_generator.FindRenderBatch(0, 0, 3, 7);
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(pShared->m_nShaderClass, 3);
    EXPECT_EQ(pShared->GetVertexCount(), 6u);
    EXPECT_EQ(pShared->GetIndices(), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    // Counters sum over the submissions; the value is the last one given.
    EXPECT_EQ(pShared->m_nCount1, 2);
    EXPECT_EQ(pShared->m_nCount2, 4);
    EXPECT_EQ(pShared->m_nCount3, 6);
    EXPECT_EQ(pShared->m_nValue, 42);
    EXPECT_TRUE(pShared->IsFinished());
    EXPECT_TRUE(pShared->GetBounds().IsValid());
    // The second triangle starts at x = 10 and ends at 12, so the batch bounds must cover both
    // meshes and not just the first.
    EXPECT_FLOAT_EQ(pShared->GetBounds().m_vecMax.x, 12.0f);

    // Each mesh knows where it went, for the selection lists.
    EXPECT_EQ(pFirst->m_mesh.m_pRenderBuffer, pShared);
    // Ranges are half open: the first mesh holds 0 up to 3, the second 3 up to 6.
    EXPECT_EQ(pSecond->m_mesh.m_uiBufferIndexStart, 3u);
    EXPECT_EQ(pSecond->m_mesh.m_uiBufferIndexEnd, 6u);
    EXPECT_EQ(pSecond->m_mesh.m_uiBufferVertexStart, 3u);
    EXPECT_EQ(pSecond->m_mesh.m_uiBufferVertexEnd, 6u);
    EXPECT_EQ(CTreeBuffer::FindSource(pSecond->m_mesh), pShared);
}

TEST_F(CGeneratorRenderBatchesTest, LinesAreMarkedOnlyForTheOutlineClass)
{
    // Class 16 is the outline class here; its neighbour 15 catches a comparison that is off by one
    // or tests a range.
    AddNode(16, 0);
    AddNode(15, 0);
    m_generator.SetRenderRowCount(1);
    m_generator.RefreshRenderRow(0, 1, false);
    ASSERT_NE(m_generator.FindRenderBatch(0, 0, 16, 0), nullptr);
    ASSERT_NE(m_generator.FindRenderBatch(0, 0, 15, 0), nullptr);
    EXPECT_TRUE(m_generator.FindRenderBatch(0, 0, 16, 0)->m_bLines);
    EXPECT_FALSE(m_generator.FindRenderBatch(0, 0, 15, 0)->m_bLines);
}

TEST_F(CGeneratorRenderBatchesTest, EveryLevelOfDetailRowHoldsItsOwnBatches)
{
    AddNode(0, 1);
    AddNode(0, 1, 5.0f);
    m_generator.SetRenderRowCount(3);
    ASSERT_EQ(m_generator.GetRenderRows().size(), 3u);
    // A node's submitted state is set by the first row, so the refresh has to clear or override it
    // for the other rows; otherwise rows 1 and 2 would stay empty.
    for (int nRow = 0; nRow < 3; ++nRow)
        m_generator.RefreshRenderRow(nRow, 3, false);
    EXPECT_FALSE(m_generator.IsDirty());
    for (int nRow = 0; nRow < 3; ++nRow)
    {
        SCOPED_TRACE(nRow);
        ASSERT_EQ(m_generator.GetRenderRows()[size_t(nRow)].size(), 1u);
        EXPECT_EQ(VertexCount(nRow, 0, 1), 6u);
    }
    EXPECT_NE(m_generator.FindRenderBatch(0, 0, 0, 1), m_generator.FindRenderBatch(1, 0, 0, 1));
}

TEST_F(CGeneratorRenderBatchesTest, SettingTheRowCountDropsBatchesAndTheNextRefreshRefillsThem)
{
    CBatchTestNode* pNode = AddNode(2, 3);
    m_generator.SetRenderRowCount(2);
    m_generator.RefreshRenderRow(0, 2, false);
    m_generator.RefreshRenderRow(1, 2, false);
    ASSERT_FALSE(m_generator.IsDirty());
    ASSERT_NE(CTreeBuffer::FindSource(pNode->m_mesh), nullptr);
    // The first sizing raised this flag. Clearing it here lets the loop show that each later call
    // raises it again.
    m_generator.ClearRenderRowsResized();

    // The same count too: emptied batches of a kept row would stay empty after a keeping refresh.
    for (const int nRows : {2, 3, 1})
    {
        // Starting from two rows, the counts cover an unchanged size, growth and shrinking.
        SCOPED_TRACE(nRows);
        m_generator.SetRenderRowCount(nRows);
        ASSERT_EQ(m_generator.GetRenderRows().size(), size_t(nRows));
        // Dirty buffers are tracked apart from a dirty generator: this is true while IsDirty stays
        // false below.
        EXPECT_TRUE(m_generator.AreRenderBuffersDirty());
        EXPECT_TRUE(m_generator.WereRenderRowsResized());
        m_generator.ClearRenderRowsResized();
        for (int nRow = 0; nRow < nRows; ++nRow)
            EXPECT_EQ(m_generator.FindRenderBatch(nRow, 0, 2, 3), nullptr);
        // The mesh's link is not followed once its batch is gone.
        EXPECT_EQ(CTreeBuffer::FindSource(pNode->m_mesh), nullptr);

        // Nothing was computed and the generator is clean, yet every row is filled again.
        EXPECT_FALSE(m_generator.IsDirty());
        for (int nRow = 0; nRow < nRows; ++nRow)
            m_generator.RefreshRenderRow(nRow, nRows, true);
        for (int nRow = 0; nRow < nRows; ++nRow)
            EXPECT_EQ(VertexCount(nRow, 2, 3), 3u);
        EXPECT_NE(CTreeBuffer::FindSource(pNode->m_mesh), nullptr);
    }
}

TEST_F(CGeneratorRenderBatchesTest, NegativeRowCountsLeaveNoRows)
{
    m_generator.SetRenderRowCount(2);
    // Discards what was printed so far, so the error found below comes from the negative count.
    m_app.TakeText();
    m_generator.SetRenderRowCount(-1);
    EXPECT_TRUE(m_generator.GetRenderRows().empty());
    EXPECT_NE(m_app.TakeText().find("INTERNAL ERROR"), std::string::npos);
}

TEST_F(CGeneratorRenderBatchesTest, RefreshesNeverLoseOrRepeatANodesGeometry)
{
    CBatchTestNode* pNode = AddNode(4, 4);
    AddNode(4, 4, 3.0f);
    m_generator.SetRenderRowCount(1);
    Compute();
    m_generator.RefreshRenderRow(0, 1, false);
    ASSERT_EQ(VertexCount(0, 4, 4), 6u);

    // Marked dirty again after the compute: the batches are emptied, so every node submits again,
    // not only those that never did.
    m_generator.SetDirty();
    m_generator.RefreshRenderRow(0, 1, false);
    EXPECT_EQ(VertexCount(0, 4, 4), 6u);

    m_generator.SetDirty();
    // The keeping refresh has to empty the batch as well when the generator is dirty. Appending to
    // the old content would give 12 vertices instead of 6.
    m_generator.RefreshRenderRow(0, 1, true);
    EXPECT_EQ(VertexCount(0, 4, 4), 6u);
    // Only the length of the range is checked, as the node's place within the batch doesn't matter
    // here.
    EXPECT_EQ(pNode->m_mesh.m_uiBufferVertexEnd - pNode->m_mesh.m_uiBufferVertexStart, 3u);
}

TEST_F(CGeneratorRenderBatchesTest, HiddenNodesAndHiddenGeneratorsSubmitNothing)
{
    AddNode(0, 0);
    CBatchTestNode* pHidden = AddNode(0, 5);
    // The qualified name calls ZelNode's own SetHidden directly, without virtual dispatch.
    pHidden->ZelNode::SetHidden(true);
    m_generator.SetRenderRowCount(1);
    m_generator.RefreshRenderRow(0, 1, false);
    EXPECT_EQ(VertexCount(0, 0, 0), 3u);
    // A hidden node must not even leave an empty batch under its key.
    EXPECT_EQ(m_generator.FindRenderBatch(0, 0, 0, 5), nullptr);

    // Drops the batches of the first refresh; without this the 3 vertices from before could hide
    // what the hidden generator does.
    m_generator.SetRenderRowCount(1);
    m_generator.SetHidden(true);
    m_generator.RefreshRenderRow(0, 1, false);
    EXPECT_EQ(VertexCount(0, 0, 0), 0u);
}

TEST_F(CGeneratorRenderBatchesTest, SubmissionsOutsideTheRenderMapAreRefused)
{
    CBatchTestNode* pNode = AddNode(0, 0);
    m_generator.SetRenderRowCount(1);
    m_generator.RefreshRenderRow(0, 1, false);
    m_app.TakeText();
    // With one row and one bucket, index 1 is the first past the end and -1 the first before the
    // start, tried for the row and the bucket in turn.
    const std::pair<int, int> aCases[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& [nRow, nBucket] : aCases)
    {
        SCOPED_TRACE(testing::Message() << nRow << ", " << nBucket);
        m_generator.AddRenderBatch(0, 0, 0, nRow, nBucket, 0, &pNode->m_mesh, 0, 0, 0);
        EXPECT_NE(m_app.TakeText().find("INTERNAL ERROR"), std::string::npos);
    }
    // A refused submission must neither grow the map nor add to the existing batch, which keeps
    // its 3 vertices.
    EXPECT_EQ(m_generator.GetRenderRows().size(), 1u);
    EXPECT_EQ(m_generator.GetRenderRows()[0].size(), 1u);
    EXPECT_EQ(VertexCount(0, 0, 0), 3u);
}

TEST_F(CGeneratorRenderBatchesTest, SubmissionsWithoutGeometryOnlyCount)
{
    m_generator.SetRenderRowCount(1);
    // The generator has no nodes, so the counts below come from the two direct submissions alone.
    m_generator.RefreshRenderRow(0, 1, false);
    SSkinMesh empty;
    // Both calls share the key (6, 1), so the counters double: 5, 6 and 7 become 10 in m_nCount2,
    // 12 in m_nCount3 and 14 in m_nCount1. A batch is made even though neither call brings
    // geometry.
    m_generator.AddRenderBatch(6, 0, 9, 0, 0, 1, &empty, 5, 6, 7);
    m_generator.AddRenderBatch(6, 0, 9, 0, 0, 1, nullptr, 5, 6, 7);
    const CTreeBuffer* pBatch = m_generator.FindRenderBatch(0, 0, 6, 1);
    ASSERT_NE(pBatch, nullptr);
    EXPECT_FALSE(pBatch->HasGeometry());
    EXPECT_EQ(pBatch->m_nCount1, 14);
    EXPECT_EQ(pBatch->m_nCount2, 10);
    EXPECT_EQ(pBatch->m_nCount3, 12);
    // A mesh that added no vertices isn't linked to the batch that counted it.
    EXPECT_EQ(empty.m_pRenderBuffer, nullptr);
}

TEST_F(CGeneratorRenderBatchesTest, ClearingRenderBatchesLeavesNoRows)
{
    AddNode(0, 0);
    m_generator.SetRenderRowCount(2);
    m_generator.RefreshRenderRow(0, 2, false);
    // Removes the rows themselves, including the one never refreshed, whereas SetRenderRowCount
    // leaves empty rows to fill.
    m_generator.ClearRenderBatches();
    EXPECT_TRUE(m_generator.GetRenderRows().empty());
    EXPECT_TRUE(m_generator.AreRenderBuffersDirty());
}

TEST_F(CGeneratorRenderBatchesTest, BatchedLeafGeneratorsForwardToTheirBatchNode)
{
    int nComputes = 0;
    int nPostPasses = 0;
    // Has to happen before the batch node is made, because Clone copies the pointers at that
    // moment.
    m_template.m_pComputes = &nComputes;
    m_template.m_pPostPasses = &nPostPasses;

    // Not a batched leaf: no batch node is made and nothing is forwarded.
    m_generator.UpdateBatch();
    m_generator.PostPassBatch();
    EXPECT_EQ(m_generator.GetBatchNode(), nullptr);
    EXPECT_EQ(nComputes, 0);

    m_template.m_bBatchedLeaf = true;
    // No batch node yet: the post pass has nothing to run.
    m_generator.PostPassBatch();
    EXPECT_EQ(nPostPasses, 0);
    m_generator.UpdateBatch();
    CNode* pBatchNode = m_generator.GetBatchNode();
    ASSERT_NE(pBatchNode, nullptr);
    EXPECT_EQ(pBatchNode->GetGenerator(), &m_generator);
    EXPECT_TRUE(m_generator.AreRenderBuffersDirty());
    // Zero is accepted, since a very short update may not register on the timer.
    EXPECT_GE(m_generator.GetLastBatchUpdateTime(), 0.0f);
    m_generator.UpdateBatch();
    m_generator.PostPassBatch();
    EXPECT_EQ(m_generator.GetBatchNode(), pBatchNode);
    // Two updates ran while the generator was a batched leaf; the one before that doesn't count.
    // The second update reuses the batch node instead of making another.
    EXPECT_EQ(nComputes, 2);
    EXPECT_EQ(nPostPasses, 1);

    m_generator.SetHidden(true);
    m_generator.UpdateBatch();
    m_generator.PostPassBatch();
    EXPECT_EQ(nComputes, 2);
    EXPECT_EQ(nPostPasses, 1);
}

TEST_F(CGeneratorRenderBatchesTest, GatheringGeometryListsEveryBatchWithGeometryOrAsksTheBatchNode)
{
    AddNode(3, 7);
    AddNode(1, 9);
    m_generator.SetRenderRowCount(2);
    m_generator.RefreshRenderRow(0, 2, false);
    const auto gather = [this] {
        std::vector<CTreeBuffer*> apBuffers;
        std::vector<std::int32_t> anMaterials;
        std::vector<bool> abFlags;
        // Fills three parallel lists, one entry per buffer, so their sizes must agree. Each call
        // of the lambda starts with empty lists.
        m_generator.GatherGeometry(apBuffers, anMaterials, abFlags);
        EXPECT_EQ(apBuffers.size(), anMaterials.size());
        EXPECT_EQ(apBuffers.size(), abFlags.size());
        return std::make_pair(apBuffers, anMaterials);
    };

    // The tree generator's level gathers nothing.
    m_generator.SetLevel(0);
    EXPECT_TRUE(gather().first.empty());

    m_generator.SetLevel(1);
    const auto [apBuffers, anMaterials] = gather();
    // Only row 0 was refreshed, and its batches come in map order: material 9 of class 1 before
    // material 7 of class 3, the reverse of how the nodes were added.
    EXPECT_EQ(apBuffers, (std::vector<CTreeBuffer*>{m_generator.FindRenderBatch(0, 0, 1, 9),
                                                    m_generator.FindRenderBatch(0, 0, 3, 7)}));
    EXPECT_EQ(anMaterials, (std::vector<std::int32_t>{9, 7}));

    // A batched-leaf generator's batch node answers for it, or nothing answers before it exists.
    m_template.m_bBatchedLeaf = true;
    m_template.m_nLeaves = 2;
    // The two filled batches are still in the map, but a batched-leaf generator no longer answers
    // from them.
    EXPECT_TRUE(gather().first.empty());
    m_generator.UpdateBatch();
    EXPECT_EQ(gather().second, (std::vector<std::int32_t>{100, 101}));
}

TEST_F(CGeneratorRenderBatchesTest, OnlyAShownLinkedBatchedLeafGeneratorOwnsItsBatch)
{
    m_template.m_bBatchedLeaf = true;
    // No model, so no link targets it.
    EXPECT_FALSE(m_generator.IsBatchOwner());

    CBatchTestNode batchedTemplate(&m_class);
    batchedTemplate.m_bBatchedLeaf = true;
    batchedTemplate.m_nLeaves = 4;
    CBatchTestNode plainTemplate(&m_class);
    // Declared after both templates, so it is destroyed before them and its generators never
    // outlive the templates they were given.
    CTreeModel model;
    CGenerator* pBatched = AddTestGenerator(model, &batchedTemplate);
    CGenerator* pPlain = AddTestGenerator(model, &plainTemplate);
    ASSERT_NE(pBatched, nullptr);
    ASSERT_NE(pPlain, nullptr);
    // Made directly in the model, without the link that AddTestGenerator sets up, so it differs
    // from pBatched in that point.
    CGenerator* pUnlinked = model.CreateGenerator(&batchedTemplate);

    EXPECT_TRUE(pBatched->IsBatchOwner());
    EXPECT_FALSE(pPlain->IsBatchOwner());
    EXPECT_FALSE(pUnlinked->IsBatchOwner());

    // The level reaches the batch node only while the generator owns its batch.
    pBatched->SetBatchLod(3);
    pBatched->UpdateBatch();
    auto* pBatchNode = static_cast<CBatchTestNode*>(pBatched->GetBatchNode());
    ASSERT_NE(pBatchNode, nullptr);
    pBatched->SetBatchLod(3);
    EXPECT_EQ(pBatchNode->m_nLodCount, 3);
    pBatched->SetHidden(true);
    EXPECT_FALSE(pBatched->IsBatchOwner());
    // The generator is hidden and owns no batch now, so the 5 is dropped and the batch node keeps
    // 3.
    pBatched->SetBatchLod(5);
    EXPECT_EQ(pBatchNode->m_nLodCount, 3);

    // Time per node: the batch's leaves for a batched generator, its nodes otherwise; 0 for none.
    EXPECT_FLOAT_EQ(pBatched->GetTimePerNode(), pBatched->GetLastBatchUpdateTime() / 4.0f);
    // Without leaves the time must come out as 0 rather than as a division by zero. The plain
    // generator has no nodes and gives 0 for the same reason.
    pBatchNode->m_nLeaves = 0;
    EXPECT_EQ(pBatched->GetTimePerNode(), 0.0f);
    EXPECT_EQ(pPlain->GetTimePerNode(), 0.0f);
}

// ---- Node lists ----
// Nodes take a selection of their own only while nodes are edited (manipulator mode 1 and up).

TEST_F(CGeneratorRenderBatchesTest, RevealingHiddenNodesShowsAndSelectsOnlyThem)
{
    m_app.m_nManipulatorMode = 1;
    CBatchTestNode* pShown = AddNode(0, 0);
    CBatchTestNode* pHidden = AddNode(0, 0);
    pHidden->ZelNode::SetHidden(true);
    m_generator.RevealHiddenNodes();
    EXPECT_FALSE(pHidden->IsHidden());
    EXPECT_TRUE(pHidden->IsSelected());
    // A node that was already visible must not be swept into the selection.
    EXPECT_FALSE(pShown->IsSelected());
}

TEST_F(CGeneratorRenderBatchesTest, NodesAreSelectedExactlyWhenTheyHaveEdits)
{
    m_app.m_nManipulatorMode = 1;
    CBatchTestNode* pEdited = AddNode(0, 0);
    CBatchTestNode* pPlain = AddNode(0, 0);
    pEdited->AddTestEdit();
    // Selected beforehand to show that the call also deselects nodes without edits.
    pPlain->SetSelected(true);
    m_generator.SelectNodesWithEdits();
    EXPECT_TRUE(pEdited->IsSelected());
    EXPECT_FALSE(pPlain->IsSelected());
}

TEST_F(CGeneratorRenderBatchesTest, GatheringByIndexFindsTheNodesOfTheLastSelectionQuery)
{
    m_app.m_nManipulatorMode = 1;
    std::vector<CBatchTestNode*> apNodes;
    for (int i = 0; i < 4; ++i)
        apNodes.push_back(AddNode(0, 0));
    std::vector<CNode*> apGathered;
    m_generator.GatherNodesByIndex(apGathered);
    EXPECT_TRUE(apGathered.empty());

    apNodes[1]->SetSelected(true);
    m_generator.CollectSelectedNodeIndices();
    apNodes[1]->SetSelected(false);
    apNodes[3]->SetSelected(true);
    // The second query replaces the first: the stored index list goes from {1} to {3} instead of
    // collecting both.
    m_generator.CollectSelectedNodeIndices();
    m_generator.GatherNodesByIndex(apGathered);
    EXPECT_EQ(apGathered, (std::vector<CNode*>{apNodes[3]}));

    // Nodes removed since the query: the index wraps around the shorter list.
    m_generator.RemoveNode(apNodes[3]);
    m_generator.RemoveNode(apNodes[2]);
    apGathered.clear();
    // The stored index is still 3 while two nodes remain, so it resolves to 3 % 2 = 1.
    m_generator.GatherNodesByIndex(apGathered);
    EXPECT_EQ(apGathered, (std::vector<CNode*>{apNodes[1]}));
    // RemoveNode only takes the nodes off the lists; deleting them is left to the test.
    delete apNodes[2];
    delete apNodes[3];
}

TEST_F(CGeneratorRenderBatchesTest, GatheringByIndexFromAnEmptyGeneratorFindsNothing)
{
    m_app.m_nManipulatorMode = 1;
    CBatchTestNode* pNode = AddNode(0, 0);
    pNode->SetSelected(true);
    m_generator.CollectSelectedNodeIndices();
    // The stored index 0 now meets an empty list, where wrapping around would mean a modulo by
    // zero.
    m_generator.RemoveNode(pNode);
    delete pNode;
    std::vector<CNode*> apGathered;
    m_generator.GatherNodesByIndex(apGathered);
    EXPECT_TRUE(apGathered.empty());
}

TEST_F(CGeneratorRenderBatchesTest, ResettingNodesDeletesEveryNodeWithItsSubtreeOnce)
{
    m_app.m_nManipulatorMode = 1;
    int nDeletions = 0;
    m_template.m_pDeletions = &nDeletions;
    CBatchTestNode childTemplate(&m_class);
    childTemplate.m_pDeletions = &nDeletions;
    CGenerator children(nullptr, &childTemplate);
    EnsureGeneratorProperties(children);
    // Declared after the child generator, so it runs while that generator is still alive.
    CScopedNodeCleanup childCleanup(children);

    CBatchTestNode* pTop = AddNode(0, 0);
    CBatchTestNode* pNested = AddNode(0, 0);
    AddNode(0, 0);
    // pNested is now both in the generator's list and below pTop. Deleting each list entry
    // together with its subtree would delete it twice.
    pTop->AddChild(pNested, true);
    auto* pChild = static_cast<CBatchTestNode*>(children.CreateNode());
    children.AddNode(pChild);
    pNested->AddChild(pChild, true);
    pTop->SetSelected(true);
    m_generator.CollectSelectedNodeIndices();

    m_generator.ResetNodes(nullptr);
    // The top node, the nested one, the third node without children and the child generator's node
    // make 4; a double delete or a missed subtree would change the count.
    EXPECT_EQ(nDeletions, 4);
    EXPECT_EQ(m_generator.GetNodeCount(), 0);
    EXPECT_EQ(m_generator.GetVisibleNodeCount(), 0);
    EXPECT_TRUE(m_generator.GetNodes().empty());
    EXPECT_TRUE(m_generator.GetVisibleNodes().empty());
    EXPECT_TRUE(m_generator.AreRenderBuffersDirty());
    // The child generator's node went with its parent's subtree.
    EXPECT_EQ(children.GetNodeCount(), 0);
    std::vector<CNode*> apGathered;
    // The query made before the reset must not lead to deleted nodes.
    m_generator.GatherNodesByIndex(apGathered);
    EXPECT_TRUE(apGathered.empty());
    // The fixture's template is destroyed after this body returns, when nDeletions no longer
    // exists, so its destructor must not count any more.
    m_template.m_pDeletions = nullptr;
    childTemplate.m_pDeletions = nullptr;
}
