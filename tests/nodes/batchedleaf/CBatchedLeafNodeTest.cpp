/*
 * Exercises the batched leaf node without a generator: placements are put into buckets by hand,
 * BuildBatches turns them into one mesh per bucket and leaf type, and the tests read counts,
 * vertices and instances back. CBatchRig sets up the batch and keeps its leaf counts in step with
 * the placements. The built-in leaf has 4 vertices and 6 indices, and most expected sizes follow
 * from that. Order matters throughout: leaf types and buckets are sized first, placements added
 * next, then the batches are built and finally the draw buffers refreshed. Property tests use
 * SBatchProperties instead, whose list is indexed by record number.
 */
#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "mesh/CTreeBuffer.h"
#include "mesh/SSkinMesh.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "nodes/SNodeParameter.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/LeafMeshTestNodes.h"
#include "tests/support/ThreadCountRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace
{
using LeafMeshTests::CLeafTestParent;

// A batch without a generator: its records read the template's defaults, which a test may set.
class CBatchRig
{
public:
    // Sizes every bucket for every leaf type up front, because Add indexes the type batches
    // without growing them. The three records set here give the tests a known start: no flipping
    // and a leaf size of 1.
    explicit CBatchRig(int nBuckets = 12, int nTypes = 1)
    {
        SetBool(CBatchedLeafNode::R_LEAVES_FLIP, false);
        SetInt(CBatchedLeafNode::R_LOCAL_ORIENTATION_UNIFICATION, 4);
        SetFloat(CBatchedLeafNode::R_LEAVES_SIZE, 1.0f);
        batch.GetLeafTypes().resize(std::size_t(nTypes));
        batch.GetBuckets().resize(std::size_t(nBuckets));
        for (SLeafBucket& bucket : batch.GetBuckets())
            bucket.m_aTypeBatches.resize(std::size_t(nTypes));
    }
    void SetFloat(int nRecord, float fValue) { batch.GetParameters()[nRecord].m_base.SetFloat(fValue); }
    void SetInt(int nRecord, std::int32_t nValue) { batch.GetParameters()[nRecord].m_base.SetInt(nValue); }
    void SetBool(int nRecord, bool bValue) { batch.GetParameters()[nRecord].m_base.SetBool(bValue); }

    // Adds a placement on the rig's own parent. The returned reference points into the bucket's
    // vector, so a later Add to the same bucket may invalidate it. Bucket and type must lie within
    // the counts given to the constructor.
    SLeafPlacement& Add(int nBucket, float fAlong, float fTurn, int nType = 0, std::uint8_t uFlags = 0)
    {
        SLeafBucket& bucket = batch.GetBuckets()[std::size_t(nBucket)];
        SLeafPlacement placement;
        placement.m_fPositionAlong = fAlong;
        placement.m_fCurvePosition = fAlong;
        placement.m_fTurn = fTurn;
        placement.m_pParent = &parent;
        placement.m_nLeafType = nType;
        // Rises by 7 within a bucket: the third leaf of bucket 2 gets 2 * 7 + 2 = 16. Seeds can
        // repeat between buckets, as 8 does for the first leaf of bucket 8 and the second of
        // bucket 1.
        placement.m_nSeedBase = int(bucket.m_aPlacements.size()) * 7 + nBucket;
        placement.m_uFlags = uFlags;
        bucket.m_aPlacements.push_back(placement);
        // m_nLeafCount holds the leaves to be built, so a skipped placement is stored but not
        // counted. A test that changes the skip flag later has to correct the count itself.
        if ((uFlags & SLeafPlacement::kuSkip) == 0)
            ++bucket.m_aTypeBatches[std::size_t(nType)].m_nLeafCount;
        return bucket.m_aPlacements.back();
    }
    // n leaves spread over every bucket.
    void Fill(int nLeaves)
    {
        // Deals the leaves out in turn: 30 leaves over 12 buckets give buckets 0 to 5 three leaves
        // and the others two. The divisors 97 and 13 keep position and turn below 1 and vary them
        // independently.
        const int nBuckets = int(batch.GetBuckets().size());
        for (int i = 0; i < nLeaves; ++i)
            Add(i % nBuckets, float(i % 97) / 97.0f, float(i % 13) / 13.0f);
    }
    const SSkinMesh& Main(int nBucket, int nType = 0) const
    {
        return batch.GetBuckets()[std::size_t(nBucket)].m_aTypeBatches[std::size_t(nType)].m_main.m_mesh;
    }

    // Placements hold this object's address, so the rig must stay where it was made. Declared
    // before the batch, the parent is destroyed after it.
    CLeafTestParent parent;
    CBatchedLeafNode batch;
};

// An application that answers a chosen wind mode.
class CWindModeApp : public CCaptureConsoleApp
{
public:
    // Read at the time of the call, so a test can switch modes on one application object by
    // writing m_nMode.
    int GetVertexAttributeLayout() override { return m_nMode; }
    int m_nMode = 9;
};

class CBatchPropertyHolder : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("BatchPropertyHolder"); }
};

// Generator-like properties of the batched leaf's records, by record index.
struct SBatchProperties
{
    // Makes one property per record in record order, so that a record number is also the index
    // into apList. The keys come from the batch's own template.
    SBatchProperties()
    {
        const std::vector<SPropertyTemplate>& aRecords = batch.GetPropertyTemplates();
        for (int i = 0; i < CBatchedLeafNode::RECORD_COUNT; ++i)
        {
            const QString strKey = aRecords[std::size_t(i)].m_strKey;
            ZelProperty* pProperty = nullptr;
            if (i == CBatchedLeafNode::R_WIND_VFX_WEIGHT)
            {
                // The wind tests cast this property to CSplineProperty and read its curve, so it
                // cannot be an integer property like the rest.
                pProperty = new CSplineProperty(strKey, &container);
                container.AddProperty(pProperty);
            }
            else
            {
                pProperty = container.CreateProperty(strKey, PT_INTEGER, 1);
            }
            apList.push_back(pProperty);
        }
    }
    ZelProperty* Get(int nRecord) const { return apList[std::size_t(nRecord)]; }

    CBatchedLeafNode batch;
    CBatchPropertyHolder container;
    CNode::PropertyList apList;
};

// Returns a copy of the first level of the built-in leaf: four corners, two triangles.
CAssets::SMeshLod QuadLod()
{
    return CLeafMeshNode::BuiltInLeafMesh().m_vLods.front();
}
} // namespace

TEST(CBatchedLeafNode, FreshBatchIsEmpty)
{
    CBatchedLeafNode batch;
    ASSERT_NE(batch.GetSeedCounter(0), nullptr);
    EXPECT_EQ(*batch.GetSeedCounter(0), 0u);
    EXPECT_EQ(batch.GetSeedCounter(1), nullptr);
    EXPECT_TRUE(batch.GetBuckets().empty());
    EXPECT_TRUE(batch.GetLeafTypes().empty());
    EXPECT_FLOAT_EQ(batch.GetLeafSize(), 1.0f);
    EXPECT_FLOAT_EQ(batch.GetLargestLeafSize(), 0.0f);
    EXPECT_EQ(batch.GetTypeKey(), QStringLiteral("BatchedLeaf"));
    EXPECT_EQ(batch.GetDisplayName(), QStringLiteral("Batched leaf"));
    EXPECT_EQ(batch.GetPropertyTemplates().size(), std::size_t(CBatchedLeafNode::RECORD_COUNT));
    EXPECT_EQ(batch.GetSeedNames(), std::vector<QString>{QStringLiteral("Random Seeds:Leaves")});

    const std::vector<int>& anOrder = batch.GetPropertyOrder();
    EXPECT_EQ(anOrder.size(), std::size_t(CBatchedLeafNode::RECORD_COUNT));
    // A set drops duplicates, so equal sizes mean that no record is named twice.
    EXPECT_EQ(std::set<int>(anOrder.begin(), anOrder.end()).size(), anOrder.size());
    for (int i = 0; i < CBatchedLeafNode::RECORD_COUNT; ++i)
        EXPECT_EQ(batch.GetPropertyTemplates()[std::size_t(i)].m_strKey,
                  QLatin1String(CBatchedLeafNode::RecordKeys()[i]));

    std::unique_ptr<CNode> pClone(batch.Clone());
    EXPECT_TRUE(pClone->IsBatchedLeaf());
}

// The expected rows take the smallest number of buckets per thread that gives at least 12 in all.
// Five threads with 2 each would give 10, so they take 3 and get 15; from 12 threads on, one each
// is enough.
TEST(CBatchedLeafNode, BucketCountFollowsTheThreadCount)
{
    struct SCase
    {
        int m_nThreads;
        int m_nPerThread;
        int m_nBuckets;
    };
    for (const SCase& c : {SCase{1, 12, 12}, SCase{4, 3, 12}, SCase{5, 3, 15}, SCase{6, 2, 12}, SCase{7, 2, 14},
                           SCase{8, 2, 16}, SCase{12, 1, 12}, SCase{16, 1, 16}, SCase{24, 1, 24}})
    {
        int nPerThread = 0;
        int nBuckets = 0;
        CBatchedLeafNode::BucketLayout(c.m_nThreads, nPerThread, nBuckets);
        EXPECT_EQ(nPerThread, c.m_nPerThread) << c.m_nThreads;
        EXPECT_EQ(nBuckets, c.m_nBuckets) << c.m_nThreads;
    }
}

TEST(CBatchedLeafNode, LeafIndicesRepeatTheLevelPerLeafAndReverseFlippedOnes)
{
    const CAssets::SMeshLod lod = QuadLod();
    SSkinMesh mesh;
    mesh.ResizeVertices(8);
    CBatchedLeafNode::BuildLeafIndices(lod, mesh, 2, true, {false, true}, false, false);
    ASSERT_EQ(mesh.m_uiNumIndices, 12u);
    // The second leaf's corners start at 4. Its unflipped triangles would be 4 5 6 and 4 6 7;
    // flipping swaps the last two corners of each, which turns the winding round and gives 4 6 5
    // and 4 7 6.
    const std::vector<std::uint32_t> auExpected = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6};
    EXPECT_EQ(std::vector<std::uint32_t>(mesh.m_pIndices, mesh.m_pIndices + 12), auExpected);
    EXPECT_EQ(mesh.m_uiNumQuadIndices, 0u);

    // The last argument asks for quads as well. The flipped quad keeps its first corner and
    // reverses the others, so 4 5 6 7 becomes 4 7 6 5.
    CBatchedLeafNode::BuildLeafIndices(lod, mesh, 2, true, {false, true}, false, true);
    ASSERT_EQ(mesh.m_uiNumQuadIndices, 8u);
    const std::vector<std::uint32_t> auQuads = {0, 1, 2, 3, 4, 7, 6, 5};
    EXPECT_EQ(std::vector<std::uint32_t>(mesh.m_pQuadIndices, mesh.m_pQuadIndices + 8), auQuads);
}

// Checks that the totals are spread correctly over the buckets. With 25 leaves bucket 0 gets three
// (0, 12 and 24), hence 12 vertices and 18 indices, and the others get two; together that is 100
// vertices.
TEST(CBatchedLeafNode, BuildCountsLeavesPerTypeAndBucket)
{
    struct SCase
    {
        int m_nLeaves;
        int m_nSkipped;
    };
    for (const SCase& c : {SCase{0, 0}, SCase{1, 0}, SCase{25, 0}, SCase{40, 5}})
    {
        CBatchRig rig;
        rig.Fill(c.m_nLeaves);
        // Skipped placements must affect neither the leaf count nor the failed count: 40 leaves
        // and 5 skipped ones still give 40 placed.
        for (int s = 0; s < c.m_nSkipped; ++s)
            rig.Add(s % 12, 0.5f, 0.25f, 0, SLeafPlacement::kuSkip);
        rig.batch.BuildBatches(nullptr);
        EXPECT_EQ(rig.batch.GetBatchLeafCount(), c.m_nLeaves);
        int nVertices = 0;
        for (int b = 0; b < 12; ++b)
        {
            const SLeafTypeBatch& typeBatch = rig.batch.GetBuckets()[std::size_t(b)].m_aTypeBatches[0];
            EXPECT_EQ(typeBatch.m_nFailedCount, 0);
            EXPECT_EQ(rig.Main(b).m_uiNumVertices, std::uint32_t(typeBatch.m_nPlacedCount) * 4u);
            EXPECT_EQ(rig.Main(b).m_uiNumIndices, std::uint32_t(typeBatch.m_nPlacedCount) * 6u);
            nVertices += int(rig.Main(b).m_uiNumVertices);
        }
        EXPECT_EQ(nVertices, 4 * c.m_nLeaves);
        // With nothing built the largest size stays at 0 instead of taking the size record's
        // value.
        EXPECT_FLOAT_EQ(rig.batch.GetLargestLeafSize(), c.m_nLeaves > 0 ? 1.0f : 0.0f);
    }
}

TEST(CBatchedLeafNode, BucketWithoutLeafTypeBuildsNothing)
{
    CBatchRig rig(12, 1);
    rig.Fill(10);
    // The buckets still hold ten counted placements of type 0, but the type itself is gone. The
    // build must produce nothing rather than index the empty list.
    rig.batch.GetLeafTypes().clear();
    rig.batch.BuildBatches(nullptr);
    EXPECT_EQ(rig.batch.GetBatchLeafCount(), 0);
}

// A size below zero does not mirror the leaf. Its four vertices meet at the attachment point,
// which the test parent puts at (0, 0, 5) for position 0.5, and the leaf still counts as built.
TEST(CBatchedLeafNode, NegativeSizeBuildsAPointLeaf)
{
    CBatchRig rig;
    rig.SetFloat(CBatchedLeafNode::R_LEAVES_SIZE, -2.0f);
    rig.Add(0, 0.5f, 0.0f);
    rig.batch.BuildBatches(nullptr);
    ASSERT_EQ(rig.batch.GetBatchLeafCount(), 1);
    for (std::uint32_t v = 0; v < 4; ++v)
    {
        const SVector3& p = rig.Main(0).m_pVertices[v].m_vecPosition;
        EXPECT_NEAR((p - SVector3(0.0f, 0.0f, 5.0f)).Length(), 0.0f, 1e-5f);
    }
}

// Builds the same 300 leaves, 25 per bucket, on one and on eight threads and demands identical
// bits, not just close values. The lambda makes a new rig each time, so nothing carries over from
// the first run.
TEST(CBatchedLeafNode, ThreadCountDoesNotChangeTheLeaves)
{
    const auto build = [] {
        CBatchRig rig;
        rig.SetFloat(CBatchedLeafNode::R_LOCAL_ORIENTATION_FACE, 0.3f);
        rig.SetInt(CBatchedLeafNode::R_LIGHTING_STYLE, CBatchedLeafNode::knLightingLocal);
        rig.SetFloat(CBatchedLeafNode::R_LIGHTING_PUFFINESS, 0.4f);
        rig.Fill(300);
        rig.batch.BuildBatches(nullptr);
        std::vector<float> afWords;
        for (int b = 0; b < 12; ++b)
        {
            const SSkinMesh& mesh = rig.Main(b);
            const auto* pWords = reinterpret_cast<const float*>(mesh.m_pVertices);
            // A vertex is read as knWords consecutive floats, so every field takes part in the
            // comparison.
            afWords.insert(afWords.end(), pWords, pWords + std::size_t(mesh.m_uiNumVertices) * SMeshVertex::knWords);
        }
        return afWords;
    };
    const auto [afOne, afEight] = BuildOnOneAndEightThreads(build);
    // The sizes must agree first, because memcmp reads the first run's length from both arrays.
    ASSERT_EQ(afOne.size(), afEight.size());
    EXPECT_EQ(std::memcmp(afOne.data(), afEight.data(), afOne.size() * sizeof(float)), 0);
}

// Leaves that are not built leave no gap in their bucket's vertices or in the instances, whichever
// thread built the leaves after them.
TEST(CBatchedLeafNode, LeavesNotBuiltLeaveNoGapOnAnyThreadCount)
{
    // Refuses a frame for its leaves, which makes them count as failed.
    class CFramelessParent : public CLeafTestParent
    {
    public:
        bool GetAttachmentFrame(float, float, int, SVector3&, SMatrix3x3&, SMatrix3x3&, float&, float&, void*,
                                std::uint32_t, CGenerator*, bool) override
        {
            return false;
        }
    };
    struct SBuilt
    {
        std::vector<float> afWords;
        std::vector<std::int32_t> anInstances; // per instance: its placement's seed, first vertex, first index
        std::vector<std::uint32_t> auOrdinals;
        std::vector<std::int32_t> anCounts; // per bucket: placed, failed
    };
    // Four buckets and three kinds of parent have no common factor, so p % 4 and p % 3 pair up
    // evenly: of the 24 parents each bucket gets six, two of each kind.
    constexpr int knBuckets = 4;
    const auto build = [] {
        CBatchRig rig(knBuckets);
        // Every fall direction too flat to land on: a dropped leaf is not built.
        rig.SetFloat(CBatchedLeafNode::R_SEASON_FALLEN_SPREAD, 100.0f);
        // The placements keep the parents' addresses. Owning each parent by pointer keeps those
        // addresses fixed while the vector grows.
        std::vector<std::unique_ptr<CLeafTestParent>> apParents;
        for (int p = 0; p < 24; ++p)
        {
            // Each bucket gets parents whose leaves are all built, none (no frame) and every other one.
            if (p % 3 == 1)
                apParents.push_back(std::make_unique<CFramelessParent>());
            else
                apParents.push_back(std::make_unique<CLeafTestParent>());
            for (int i = 0; i < 10; ++i)
            {
                const bool bDropped = p % 3 == 2 && i % 2 == 0;
                SLeafPlacement& placement = rig.Add(p % knBuckets, float(i) / 10.0f, float(p % 7) / 7.0f, 0,
                                                    bDropped ? SLeafPlacement::kuDropped : std::uint8_t(0));
                // Replaces the rig's own parent, which Add filled in. The reference is used before
                // the next Add can move the placement.
                placement.m_pParent = apParents.back().get();
            }
        }
        std::vector<SLeafInstance> aInstances;
        rig.batch.BuildBatches(&aInstances);
        SBuilt built;
        // The two runs have different rigs, so placement addresses cannot be compared between
        // them. The seed stands for the placement instead, as it is unique within its bucket.
        for (const SLeafInstance& instance : aInstances)
            built.anInstances.insert(built.anInstances.end(), {instance.m_pPlacement->m_nSeedBase,
                                                               instance.m_nFirstVertex, instance.m_nFirstIndex});
        for (int b = 0; b < knBuckets; ++b)
        {
            const SLeafTypeBatch& typeBatch = rig.batch.GetBuckets()[std::size_t(b)].m_aTypeBatches[0];
            const SSkinMesh& mesh = typeBatch.m_main.m_mesh;
            const auto* pWords = reinterpret_cast<const float*>(mesh.m_pVertices);
            built.afWords.insert(built.afWords.end(), pWords,
                                 pWords + std::size_t(mesh.m_uiNumVertices) * SMeshVertex::knWords);
            built.auOrdinals.insert(built.auOrdinals.end(), typeBatch.m_auPlacedOrdinals.begin(),
                                    typeBatch.m_auPlacedOrdinals.end());
            // Four numbers per bucket, read back below in steps of four. Of a bucket's 60
            // placements 30 are placed (2 * 10 + 2 * 5) and 20 fail for want of a frame; the 10
            // dropped ones appear in neither number. The 30 placed leaves give 120 vertices and
            // 180 indices.
            built.anCounts.insert(built.anCounts.end(), {typeBatch.m_nPlacedCount, typeBatch.m_nFailedCount,
                                                         std::int32_t(mesh.m_uiNumVertices),
                                                         std::int32_t(mesh.m_uiNumIndices)});
        }
        return built;
    };
    const auto [one, eight] = BuildOnOneAndEightThreads(build);

    // Per bucket two parents of ten built leaves, two of five, and two whose ten leaves fail.
    for (int b = 0; b < knBuckets; ++b)
        EXPECT_EQ(std::vector<std::int32_t>(one.anCounts.begin() + 4 * b, one.anCounts.begin() + 4 * b + 4),
                  (std::vector<std::int32_t>{30, 20, 120, 180}))
            << b;
    // Three numbers for each of the 4 * 30 built leaves. As every bucket builds exactly 30, (i /
    // 3) % 30 below is a leaf's place within its bucket.
    ASSERT_EQ(one.anInstances.size(), std::size_t(3 * knBuckets * 30));
    // Each bucket's instances follow each other leaf by leaf from its first vertex on.
    for (std::size_t i = 0; i < one.anInstances.size(); i += 3)
    {
        EXPECT_EQ(one.anInstances[i + 1], std::int32_t(4 * ((i / 3) % 30))) << i / 3;
        EXPECT_EQ(one.anInstances[i + 2], std::int32_t(6 * ((i / 3) % 30))) << i / 3;
    }
    EXPECT_EQ(one.anCounts, eight.anCounts);
    EXPECT_EQ(one.anInstances, eight.anInstances);
    EXPECT_EQ(one.auOrdinals, eight.auOrdinals);
    ASSERT_EQ(one.afWords.size(), eight.afWords.size());
    EXPECT_EQ(std::memcmp(one.afWords.data(), eight.afWords.data(), one.afWords.size() * sizeof(float)), 0);
}

TEST(CBatchedLeafNode, InstancesComeByBucketInPlacementOrder)
{
    CBatchRig rig;
    rig.Fill(30);
    std::vector<SLeafInstance> aInstances;
    rig.batch.BuildBatches(&aInstances);
    ASSERT_EQ(aInstances.size(), 30u);
    // The seed check is left out where m_nFirstVertex is 0, since a new bucket starts there.
    // Bucket 0 ends with seed 14 and bucket 1 begins with 1, so comparing across that border would
    // fail.
    const SLeafPlacement* pPrevious = nullptr;
    for (const SLeafInstance& instance : aInstances)
    {
        EXPECT_EQ(instance.m_nVertexCount, 4);
        EXPECT_EQ(instance.m_nIndexCount, 6);
        // Vertices and indices advance together: a bucket's third leaf starts at vertex 8 and
        // index 6 * (8 / 4) = 12.
        EXPECT_EQ(instance.m_nFirstIndex, 6 * (instance.m_nFirstVertex / 4));
        EXPECT_EQ(instance.m_nLod, 0);
        // Within a bucket the placements were added with rising seeds.
        if (pPrevious != nullptr && instance.m_nFirstVertex > 0)
        {
            EXPECT_GT(instance.m_pPlacement->m_nSeedBase, pPrevious->m_nSeedBase);
        }
        pPrevious = instance.m_pPlacement;
    }
}

// A rebuild reads the previous mesh: a leaf whose normals were zeroed there stays removed as long
// as the same leaves are built. The marks go by place in the mesh, so they must be forgotten once
// the set of leaves changes.
TEST(CBatchedLeafNode, ZeroNormalMarksCarryOnlyWhileTheLayoutMatches)
{
    CBatchRig rig(12, 1);
    rig.Add(0, 0.2f, 0.0f);
    rig.Add(0, 0.4f, 0.1f);
    rig.Add(0, 0.6f, 0.2f);
    rig.batch.BuildBatches(nullptr);
    // The collision pass took out the first leaf.
    auto& typeBatch = rig.batch.GetBuckets()[0].m_aTypeBatches[0];
    for (std::uint32_t v = 0; v < 4; ++v)
        typeBatch.m_main.m_mesh.m_pVertices[v].m_vecNormal = SVector3();

    std::vector<SLeafInstance> aInstances;
    rig.batch.BuildBatches(&aInstances);
    // The removed leaf keeps its room: still 3 * 4 vertices, with the first four collapsed to the
    // origin, so the second leaf starts at vertex 4 as before.
    ASSERT_EQ(rig.Main(0).m_uiNumVertices, 12u);
    EXPECT_EQ(rig.Main(0).m_pVertices[0].m_vecNormal.Length(), 0.0f);
    EXPECT_EQ(rig.Main(0).m_pVertices[0].m_vecPosition.Length(), 0.0f);
    EXPECT_GT(rig.Main(0).m_pVertices[4].m_vecNormal.Length(), 0.5f);

    // Once the first leaf is no longer built, the marks no longer name the same leaves.
    rig.batch.GetBuckets()[0].m_aPlacements[0].Set(SLeafPlacement::kuSkip, true);
    // The flag was changed behind Add's back, so the count is lowered by hand from three to the
    // two leaves that remain.
    typeBatch.m_nLeafCount = 2;
    aInstances.clear();
    rig.batch.BuildBatches(&aInstances);
    ASSERT_EQ(rig.Main(0).m_uiNumVertices, 8u);
    // Had the old marks carried over, the first four vertices, now those of another leaf, would
    // have zero normals.
    for (std::uint32_t v = 0; v < 8; ++v)
        EXPECT_GT(rig.Main(0).m_pVertices[v].m_vecNormal.Length(), 0.5f) << v;
}

// Records are made straight from the placements, with no BuildBatches before. Value 12 of a record
// carries the leaf size and value 2 the height of the attachment point, 5 for position 0.5.
TEST(CBatchedLeafNode, InstanceRecordOfALeafWithoutMeshAssetKeepsItsSize)
{
    CBatchRig rig;
    rig.SetFloat(CBatchedLeafNode::R_LEAVES_SIZE, 2.0f);
    rig.Add(3, 0.5f, 0.0f);
    CBatchedLeafNode::InstanceMap mapInstances;
    rig.batch.AddInstanceRecord(mapInstances);
    ASSERT_EQ(mapInstances.size(), 1u);
    const auto& aRecords = mapInstances.begin()->second;
    ASSERT_EQ(aRecords.size(), 1u);
    EXPECT_FLOAT_EQ(aRecords[0][12], 2.0f);
    EXPECT_FLOAT_EQ(aRecords[0][2], 5.0f);
}

TEST(CBatchedLeafNode, FallenLeavesLieOnTheGroundOrAreNotBuilt)
{
    CBatchRig rig;
    rig.SetFloat(CBatchedLeafNode::R_SEASON_FALLEN_SPREAD, 0.0f);
    // The leaf hangs at height 5 without the dropped flag. With no spread it comes to rest with
    // its lowest vertex at z = 0.
    rig.Add(0, 0.5f, 0.0f, 0, SLeafPlacement::kuDropped);
    rig.batch.BuildBatches(nullptr);
    ASSERT_EQ(rig.batch.GetBatchLeafCount(), 1);
    float fLowest = 1e9f;
    for (std::uint32_t v = 0; v < 4; ++v)
        fLowest = std::min(fLowest, rig.Main(0).m_pVertices[v].m_vecPosition.z);
    EXPECT_NEAR(fLowest, 0.0f, 1e-5f);

    // Spread so wide that every fall direction is flatter than 30 degrees below the horizon.
    CBatchRig flat;
    flat.SetFloat(CBatchedLeafNode::R_SEASON_FALLEN_SPREAD, 100.0f);
    SLeafPlacement& placement = flat.Add(0, 0.5f, 0.0f, 0, SLeafPlacement::kuDropped);
    flat.batch.BuildBatches(nullptr);
    EXPECT_EQ(flat.batch.GetBatchLeafCount(), 0);
    // The build writes the skip flag into the placement itself, which is why the test holds a
    // reference to it. No further Add has been made, so the reference is still good.
    EXPECT_TRUE(placement.Has(SLeafPlacement::kuSkip));
}

// Calls ApplyGlobalLighting directly on three hand-made vertices centred on the origin, changing
// one weight at a time. A tiny weight of 1 turns the normal fully outward from the centre to +X,
// and a world-up weight of -1 turns it to -Z.
TEST(CBatchedLeafNode, GlobalLightingWeightsBendTheNormals)
{
    struct SCase
    {
        int m_nRecord;
        float m_fValue;
        SVector3 m_vecExpected; // for the vertex at (1, 0, 0) of a leaf facing +Z
    };
    for (const SCase& c : {SCase{CBatchedLeafNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY, 0.0f, SVector3(0, 0, 1)},
                           SCase{CBatchedLeafNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_UP, -1.0f, SVector3(0, 0, -1)},
                           SCase{CBatchedLeafNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY, 1.0f, SVector3(1, 0, 0)}})
    {
        CBatchRig rig;
        rig.SetFloat(c.m_nRecord, c.m_fValue);
        SSkinMesh mesh;
        mesh.ResizeVertices(3);
        const SVector3 aPositions[3] = {SVector3(1, 0, 0), SVector3(-1, 0, 0), SVector3(0, 0, 0)};
        for (int v = 0; v < 3; ++v)
        {
            mesh.m_pVertices[v].m_vecPosition = aPositions[v];
            // Length 2 on purpose: the expected vectors have length 1, so the result must come
            // back normalized even where its direction does not change.
            mesh.m_pVertices[v].m_vecNormal = SVector3(0, 0, 2);
        }
        SLeafPlacement placement;
        rig.batch.ApplyGlobalLighting(mesh, 0, 3, nullptr, placement);
        const SVector3& n = mesh.m_pVertices[0].m_vecNormal;
        EXPECT_NEAR((n - c.m_vecExpected).Length(), 0.0f, 1e-5f) << c.m_nRecord << " " << c.m_fValue;
        // A vertex at the leaf's centre keeps its direction.
        EXPECT_NEAR(mesh.m_pVertices[2].m_vecNormal.x, 0.0f, 1e-5f);
    }
}

TEST(CBatchedLeafNode, PuffinessTurnsEachLeafsNormalsOutOfItsOwnCentre)
{
    // Only local lighting puffs; positions never move.
    struct SCase
    {
        std::int32_t m_nStyle;
        float m_fPuffiness;
        bool m_bTurned;
    };
    // A negative puffiness must act like 0 and not pull the normals inward.
    const SCase aCases[] = {
        {CBatchedLeafNode::knLightingLocal, 0.0f, false},
        {CBatchedLeafNode::knLightingLocal, 1.0f, true},
        {CBatchedLeafNode::knLightingLocal, -1.0f, false},
    };
    // Returns a copy of the vertices, because the rig that owns the mesh ends with the call. The
    // two leaves sit at different places and turns, so a centre shared by the whole mesh would not
    // be the centre of either.
    const auto build = [](std::int32_t nStyle, float fPuffiness) {
        CBatchRig rig;
        rig.SetInt(CBatchedLeafNode::R_LIGHTING_STYLE, nStyle);
        rig.SetFloat(CBatchedLeafNode::R_LIGHTING_PUFFINESS, fPuffiness);
        rig.Add(0, 0.2f, 0.0f);
        rig.Add(0, 0.7f, 0.5f);
        rig.batch.BuildBatches(nullptr);
        const SSkinMesh& mesh = rig.Main(0);
        return std::vector<SMeshVertex>(mesh.m_pVertices, mesh.m_pVertices + mesh.m_uiNumVertices);
    };
    const std::vector<SMeshVertex> aFlat = build(CBatchedLeafNode::knLightingLocal, 0.0f);
    ASSERT_EQ(aFlat.size(), 8u);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fPuffiness);
        const std::vector<SMeshVertex> aPuffed = build(c.m_nStyle, c.m_fPuffiness);
        ASSERT_EQ(aPuffed.size(), aFlat.size());
        for (std::size_t v = 0; v < aFlat.size(); ++v)
        {
            // Puffing changes the lighting, not the shape, so the positions are held to the flat
            // build in every case.
            EXPECT_NEAR((aPuffed[v].m_vecPosition - aFlat[v].m_vecPosition).Length(), 0.0f, 1e-6f);
            const float fTurn = (aPuffed[v].m_vecNormal - aFlat[v].m_vecNormal).Length();
            if (c.m_bTurned)
            {
                EXPECT_GT(fTurn, 0.1f) << v;
            }
            else
            {
                EXPECT_NEAR(fTurn, 0.0f, 1e-6f) << v;
            }
        }
    }
}

TEST(CBatchedLeafNode, LegacyAnchorStyleTakesTheParentsAnchorFrame)
{
    // A parent that counts the anchor-frame questions it gets.
    class CAnchorParent : public CLeafTestParent
    {
    public:
        // Records the index and leaves the frame as it came, so the test sees whether and how
        // often the question is asked.
        void MatchAnchorFrame(SMatrix3x3& /*matFrame*/, int nAnchorIndex) override
        {
            m_anAsked.push_back(nAnchorIndex);
        }
        std::vector<int> m_anAsked;
    };
    struct SCase
    {
        std::int32_t m_nStyle; // 0 "Legacy", 1 "Match parent"
        std::int32_t m_nAnchor;
        bool m_bAsked;
    };
    // The parent is asked only when both conditions hold: the legacy style and an anchor index
    // that is not negative. Each of the other two rows breaks one of them.
    const SCase aCases[] = {{0, 3, true}, {0, -1, false}, {1, 3, false}};
    for (const SCase& c : aCases)
    {
        // Gives each case its own number in the messages: 3, -1 and 13.
        SCOPED_TRACE(c.m_nStyle * 10 + c.m_nAnchor);
        CBatchRig rig;
        CAnchorParent parent;
        rig.SetInt(CBatchedLeafNode::R_LOCAL_ORIENTATION_3D_ANCHOR_STYLE, c.m_nStyle);
        SLeafPlacement& placement = rig.Add(0, 0.5f, 0.0f);
        placement.m_pParent = &parent;
        placement.m_nAnchorIndex = c.m_nAnchor;
        rig.batch.BuildBatches(nullptr);
        // Comparing the whole list also requires that one leaf asks exactly once.
        EXPECT_EQ(parent.m_anAsked, c.m_bAsked ? std::vector<int>{3} : std::vector<int>{});
    }
}

// ExpandLeafSize works as a running maximum, so a caller can pass one variable through several
// batches. A batch with leaves of size 3 raises 1 to 3 and leaves 5 alone.
TEST(CBatchedLeafNode, LargestLeafSizeOnlyRaises)
{
    CBatchRig rig;
    rig.SetFloat(CBatchedLeafNode::R_LEAVES_SIZE, 3.0f);
    rig.Add(1, 0.5f, 0.0f);
    rig.batch.BuildBatches(nullptr);
    float fLargest = 1.0f;
    rig.batch.ExpandLeafSize(fLargest);
    EXPECT_FLOAT_EQ(fLargest, 3.0f);
    fLargest = 5.0f;
    rig.batch.ExpandLeafSize(fLargest);
    EXPECT_FLOAT_EQ(fLargest, 5.0f);
}

// A refresh with nothing built is allowed and leaves the buffers clean. After a build with a
// single leaf in bucket 2, that bucket alone gets a main buffer; code that uses m_pBuffer must
// therefore expect null.
TEST(CBatchedLeafNode, RefreshFillsOnlyMeshesWithGeometry)
{
    CBatchRig rig;
    rig.batch.RefreshBatchBuffers();
    EXPECT_FALSE(rig.batch.AreBuffersDirty());
    rig.Add(2, 0.5f, 0.0f);
    rig.batch.BuildBatches(nullptr);
    rig.batch.RefreshBatchBuffers();
    for (int b = 0; b < 12; ++b)
    {
        const SLeafTypeBatch& typeBatch = rig.batch.GetBuckets()[std::size_t(b)].m_aTypeBatches[0];
        EXPECT_EQ(typeBatch.m_main.m_pBuffer != nullptr, b == 2) << b;
        EXPECT_EQ(typeBatch.m_back.m_pBuffer, nullptr);
    }
    EXPECT_EQ(rig.batch.GetBuckets()[2].m_aTypeBatches[0].m_main.m_pBuffer->GetIndexCount(), 6u);
}

// Uses two leaf types, the second with a back material. One leaf of the first and two of the
// second are enough to tell front from back triangles and one material from the other.
TEST(CBatchedLeafNode, DrawStatisticsAndPicksFollowTheRefreshedBuffers)
{
    CBatchRig rig(12, 2);
    rig.batch.GetLeafTypes()[0].m_nMaterial = 5;
    rig.batch.GetLeafTypes()[1].m_nMaterial = 6;
    rig.batch.GetLeafTypes()[1].m_nBackMaterial = 9;
    rig.Add(2, 0.5f, 0.0f);
    rig.Add(3, 0.25f, 0.5f, 1);
    rig.Add(3, 0.75f, 0.25f, 1);
    rig.batch.BuildBatches(nullptr);

    std::uint64_t uAll = 0;
    std::uint64_t uSelection = 0;
    int nKindAll = 0;
    int nKindSelection = 0;
    SBox boxAll;
    SBox boxSelection;
    // Nothing counts before the buffers are filled.
    rig.batch.AccumulateDrawStatistics(uAll, uSelection, nKindAll, nKindSelection, boxAll, boxSelection);
    EXPECT_EQ(uAll, 0u);

    rig.batch.RefreshBatchBuffers();
    // Starts at 7 to show that the statistics are added to the caller's total: 7 + 3 * 2 front
    // triangles + 2 * 2 back triangles = 17.
    uAll = 7;
    rig.batch.AccumulateDrawStatistics(uAll, uSelection, nKindAll, nKindSelection, boxAll, boxSelection);
    // Three built-in leaves of two triangles each and the back sides of the two with a back
    // material, added to what was there; no generator, no selection.
    EXPECT_EQ(uAll, 7u + 6u + 4u);
    EXPECT_EQ(nKindAll, 4);
    EXPECT_EQ(uSelection, 0u);
    EXPECT_TRUE(boxAll.IsValid());
    EXPECT_FALSE(boxSelection.IsValid());

    // The picking pass numbers the buffers; the material follows the id, whatever the row.
    CTreeBuffer* pFirst = rig.batch.GetBuckets()[2].m_aTypeBatches[0].m_main.m_pBuffer.get();
    CTreeBuffer* pSecond = rig.batch.GetBuckets()[3].m_aTypeBatches[1].m_main.m_pBuffer.get();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // Sets by hand the ids that picking looks for. Id 12 leads to the second type's material 6 and
    // id 11 to the first type's 5; id 13 belongs to no buffer and is refused.
    pFirst->m_nPickId = 11;
    pSecond->m_nPickId = 12;
    std::int32_t nMaterial = -1;
    std::int32_t nKind = -1;
    EXPECT_TRUE(rig.batch.FindPickedMaterial(3, 12, nMaterial, nKind));
    EXPECT_EQ(nMaterial, 6);
    EXPECT_EQ(nKind, 4);
    EXPECT_TRUE(rig.batch.FindPickedMaterial(0, 11, nMaterial, nKind));
    EXPECT_EQ(nMaterial, 5);
    EXPECT_FALSE(rig.batch.FindPickedMaterial(0, 13, nMaterial, nKind));

    // A vertex refresh asks only the main buffers for a new upload.
    const std::uint32_t uiRevision = pFirst->GetRevision();
    rig.batch.RefreshVertexBuffers();
    EXPECT_NE(pFirst->GetRevision(), uiRevision);
}

// The text is the sum of the placed counts over the buckets, 1234000 + 567, with a comma after
// every three digits. The counts are written directly, so no leaves have to be built.
TEST(CBatchedLeafNode, CountTextGroupsDigits)
{
    CBatchRig rig;
    rig.batch.GetBuckets()[0].m_aTypeBatches[0].m_nPlacedCount = 1234000;
    rig.batch.GetBuckets()[5].m_aTypeBatches[0].m_nPlacedCount = 567;
    EXPECT_EQ(rig.batch.GetBatchCountText(), QStringLiteral("1,234,567"));
}

TEST(CBatchedLeafNode, WindPropertiesShowOnlyForTheWindMode)
{
    CWindModeApp app;
    SBatchProperties properties;
    // Captures by reference and asks anew on each call, so a changed mode or lighting style takes
    // effect at once with the same properties.
    const auto visible = [&](int nRecord) {
        return properties.batch.IsPropertyVisible(properties.Get(nRecord), &properties.apList, false, true);
    };
    app.m_nMode = 7;
    EXPECT_TRUE(visible(CBatchedLeafNode::R_WIND_VFX_GROUP));
    EXPECT_TRUE(visible(CBatchedLeafNode::R_WIND_VFX_WEIGHT));
    EXPECT_FALSE(visible(CBatchedLeafNode::R_WIND_GAMES_WEIGHT));
    app.m_nMode = 6;
    EXPECT_FALSE(visible(CBatchedLeafNode::R_WIND_VFX_GROUP));
    EXPECT_TRUE(visible(CBatchedLeafNode::R_WIND_GAMES_CROSS));
    app.m_nMode = 2;
    EXPECT_TRUE(visible(CBatchedLeafNode::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT));
    EXPECT_FALSE(visible(CBatchedLeafNode::R_WIND_SCALAR));
    EXPECT_FALSE(visible(CBatchedLeafNode::R_LIGHTING_AO_BIAS));
    for (const int nStyle : {CBatchedLeafNode::knLightingGlobal, CBatchedLeafNode::knLightingLocal})
    {
        // Visibility depends on the value of another property in the list. Puffiness shows just
        // for local lighting and the tiny weight just for global lighting, while the entry for
        // editing the settings shows for both.
        properties.Get(CBatchedLeafNode::R_LIGHTING_STYLE)->SetInt(nStyle);
        EXPECT_TRUE(visible(CBatchedLeafNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS));
        EXPECT_EQ(visible(CBatchedLeafNode::R_LIGHTING_PUFFINESS), nStyle == CBatchedLeafNode::knLightingLocal);
        EXPECT_EQ(visible(CBatchedLeafNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY),
                  nStyle == CBatchedLeafNode::knLightingGlobal);
    }
    EXPECT_FALSE(properties.batch.IsPropertyVisible(properties.Get(CBatchedLeafNode::R_VERTEX_COLOR_RED_VALUE),
                                                    &properties.apList, false, false));
}

// The calls work on one property list and build on each other, so their order matters. In mode 6
// the presets must leave the group at 0 and the weight at 0.5; in mode 7 they write both.
TEST(CBatchedLeafNode, WindPresetActsOnlyInTheEffectsMode)
{
    CWindModeApp app;
    SBatchProperties properties;
    // The cast holds because SBatchProperties makes a spline property for exactly this record.
    auto* pWeight = static_cast<CSplineProperty*>(properties.Get(CBatchedLeafNode::R_WIND_VFX_WEIGHT));
    pWeight->SetValue(0.5f);
    app.m_nMode = 6;
    properties.batch.ApplyWindSettings(properties.apList, 1.0f, 0.0f);
    properties.batch.ApplyWindSettings(properties.apList, 2.0f, 0.0f);
    EXPECT_EQ(properties.Get(CBatchedLeafNode::R_WIND_VFX_GROUP)->GetInt(), 0);
    EXPECT_FLOAT_EQ(pWeight->GetBaseValue(), 0.5f);

    app.m_nMode = 7;
    properties.batch.ApplyWindSettings(properties.apList, 1.0f, 0.0f);
    EXPECT_EQ(properties.Get(CBatchedLeafNode::R_WIND_VFX_GROUP)->GetInt(), 1);
    ASSERT_NE(pWeight->GetProfileCurve(), nullptr);
    // Preset 1 gives a flat curve at one, and preset 0 then replaces it with a curve rising from
    // 0.8 to 1. Preset 3 is checked by the base value instead, which drops to 0.
    EXPECT_TRUE(pWeight->GetProfileCurve()->IsConstantOne());
    properties.batch.ApplyWindSettings(properties.apList, 0.0f, 0.0f);
    EXPECT_NEAR(pWeight->GetProfileCurve()->Evaluate(0.0f), 0.8f, 1e-4f);
    EXPECT_NEAR(pWeight->GetProfileCurve()->Evaluate(1.0f), 1.0f, 1e-4f);
    properties.batch.ApplyWindSettings(properties.apList, 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(pWeight->GetBaseValue(), 0.0f);
}

TEST(CBatchedLeafNode, ToolbarGroupsInOrder)
{
    CBatchedLeafNode batch;
    // One group is there beforehand to show that the batch appends: its seven groups follow at
    // indices 1 to 7. A pattern may join several property prefixes with a bar.
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups(1);
    batch.BuildToolbarGroups(aGroups, nullptr);
    ASSERT_EQ(aGroups.size(), 8u);
    EXPECT_EQ(aGroups[1].m_strLabel, QStringLiteral("Skin"));
    EXPECT_EQ(aGroups[1].m_strPattern, QStringLiteral("Leaves:|Lighting:|Deformation:"));
    EXPECT_EQ(aGroups[7].m_strPattern, QStringLiteral("Post:"));
}

TEST(CBatchedLeafNode, FailedWeldCollapsesTheLeafUnlessKept)
{
    // The test parent has no skin, so every weld fails.
    for (const bool bKeep : {false, true})
    {
        CBatchRig rig;
        rig.SetBool(CBatchedLeafNode::R_LEAVES_WELD, true);
        rig.SetBool(CBatchedLeafNode::R_LEAVES_KEEP_FAILED_WELDS, bKeep);
        rig.Add(0, 0.5f, 0.0f);
        rig.batch.BuildBatches(nullptr);
        // The collapsed leaf still counts as built and keeps its four vertices, so the leaves
        // after it would not shift.
        ASSERT_EQ(rig.batch.GetBatchLeafCount(), 1);
        ASSERT_EQ(rig.Main(0).m_uiNumVertices, 4u);
        for (std::uint32_t v = 0; v < 4; ++v)
        {
            const SVector3& p = rig.Main(0).m_pVertices[v].m_vecPosition;
            // Comparing two truth values checks both ways: without the keep flag every vertex lies
            // at the origin, with it none does.
            EXPECT_EQ(p.Length() == 0.0f, !bKeep) << bKeep << " " << v;
            EXPECT_FLOAT_EQ(rig.Main(0).m_pVertices[v].m_fPositionW, 1.0f);
        }
    }
}
