/*
 * Builds small trees holding one kind of leaf at a time and checks how the leaves are filed into
 * clusters for the collision pass and which of them the pass prunes. A scene-based test adds
 * leaves, sets their records, calls Build, and then gathers clusters with File or runs the pass
 * and asks IsPruned. Node leaves are reached by the setters after they have been added, so that
 * order matters. Cards and leaf meshes have a skin of their own, while batched leaves share one
 * mesh, which the scene's helpers divide into equal ranges.
 */
#include "nodes/LeafClusterRegistration.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/batchedleaf/CBatchedLeafNode.h"
#include "nodes/card/CCardNode.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "nodes/SLeafCluster.h"
#include "tests/framework/WindModeApp.h"
#include "tests/nodes/LeafMeshTestNodes.h"
#include "tests/nodes/TestNode.h"
#include "tests/support/GeneratorSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using LeafMeshTests::CLeafTestParent;

// Card and LeafMesh leaves are separate nodes under the limb. Batched leaves are placement records
// in the batch node, so most helpers below branch on that kind.
enum class ELeafKind
{
    Card,
    LeafMesh,
    Batched
};

const char* KindName(ELeafKind eKind)
{
    return eKind == ELeafKind::Card ? "card" : (eKind == ELeafKind::LeafMesh ? "leaf mesh" : "batched leaf");
}

// One generator of each leaf type in a model; every leaf sits on one upright limb (height 10 x
// position) whose own parent starts at (3, 4, 0), so all leaves share the cluster of that key.
class CLeafClusterScene
{
public:
    CLeafClusterScene()
    {
        // The grandparent's start becomes the cluster key, so it is set to a point other than the
        // origin, which is the key used when there is no grandparent.
        m_grandparent.m_vecStartPosition = SVector3(3.0f, 4.0f, 0.0f);
        m_grandparent.AddChild(&m_limb, true);
        m_pCards = AddTestGenerator(m_model, SGeneratorSetup(QStringLiteral("Card")));
        m_pLeaves = AddTestGenerator(m_model, SGeneratorSetup(QStringLiteral("Leaf Mesh")));
        m_pBatched = AddTestGenerator(m_model, SGeneratorSetup(QStringLiteral("BatchedLeaf")));
        m_model.BuildComputeOrder();
        m_model.SetCollisionQuality(1);
        m_model.SetClusterPlaneScale(0.0f);
        // The batch node is fetched after UpdateBatch, and the pointer is then used for the rest
        // of the scene's life.
        m_pBatched->UpdateBatch();
        m_pBatch = static_cast<CBatchedLeafNode*>(m_pBatched->GetBatchNode());
        // The batch gets one leaf type and one bucket with one type batch, which is what the fixed
        // index 0 in Add, BatchMain and BatchLeafCount relies on.
        m_pBatch->GetLeafTypes().assign(1, SLeafType());
        m_pBatch->GetBuckets().clear();
        m_pBatch->GetBuckets().resize(1);
        m_pBatch->GetBuckets()[0].m_aTypeBatches.resize(1);
        // The batched counterparts of the flip and orientation values that Add gives to node
        // leaves, so the kinds are compared under like settings.
        SetBatchInt(CBatchedLeafNode::R_LEAVES_FLIP, 0);
        SetBatchInt(CBatchedLeafNode::R_LOCAL_ORIENTATION_UNIFICATION, 4);
    }
    // The leaves and the limb are unlinked before the members are destroyed. The limb is declared
    // after the grandparent and so dies first; without this step the grandparent would still list
    // it as a child. The leaves are detached here but not deleted.
    ~CLeafClusterScene()
    {
        for (CNode* pLeaf : m_apNodes)
            m_limb.RemoveChild(pLeaf, true);
        m_grandparent.RemoveChild(&m_limb, true);
    }
    // The tree links and leaf parents point at the limb and grandparent inside this object, so a
    // copy would refer to the original's members.
    CLeafClusterScene(const CLeafClusterScene&) = delete;
    CLeafClusterScene& operator=(const CLeafClusterScene&) = delete;

    // A leaf of the kind at the place on the limb; it is built by Build.
    void Add(ELeafKind eKind, float fPosition, float fAngle)
    {
        // A batched leaf is just a placement pointing at the limb. It never enters m_apNodes, so
        // Nodes returns an empty list for this kind.
        if (eKind == ELeafKind::Batched)
        {
            SLeafBucket& bucket = m_pBatch->GetBuckets()[0];
            SLeafPlacement placement;
            placement.m_fPositionAlong = fPosition;
            placement.m_fCurvePosition = fPosition;
            placement.m_fTurn = fAngle;
            placement.m_pParent = &m_limb;
            // The seed base is taken from the count before the push, so successive leaves get 0,
            // 7, 14 and so on.
            placement.m_nSeedBase = int(bucket.m_aPlacements.size()) * 7;
            bucket.m_aPlacements.push_back(placement);
            // The type batch keeps its own leaf count, which has to grow together with the
            // placements.
            ++bucket.m_aTypeBatches[0].m_nLeafCount;
            return;
        }
        CGenerator* pGenerator = Generator(eKind);
        CNode* pLeaf = pGenerator->CreateNode();
        pGenerator->AddNode(pLeaf);
        // Built without the generator, whose empty type table would leave the leaf no material.
        pLeaf->SetGenerator(nullptr);
        m_limb.AddChild(pLeaf, true);
        // Seeds follow the order of adding, counted over cards and leaf meshes together: 0, 1, 2.
        pLeaf->SetSeedId(std::uint32_t(m_apNodes.size()));
        pLeaf->SetAbsoluteStartPercent(fPosition);
        pLeaf->SetAngleStartPercent(fAngle);
        if (eKind == ELeafKind::Card)
        {
            SetNodeInt(*pLeaf, CCardNode::R_LEAVES_FLIP, 0);
        }
        else
        {
            SetNodeInt(*pLeaf, CLeafMeshNode::R_LEAVES_FLIP, 0);
            SetNodeInt(*pLeaf, CLeafMeshNode::R_LOCAL_ORIENTATION_UNIFICATION, 4);
            SetNodeInt(*pLeaf, CLeafMeshNode::R_SENSITIVITY_PARENT_ANCHOR, 4);
        }
        // The two lists run in parallel, and index i must name the same leaf in both, because
        // Build and Nodes look up a leaf's kind by its index.
        m_apNodes.push_back(pLeaf);
        m_aeKinds.push_back(eKind);
    }
    // Computes the spine before the geometry for each node leaf, then builds the batches. Call it
    // once, after the records are set: a second call would run with the generators attached.
    void Build()
    {
        for (std::size_t i = 0; i < m_apNodes.size(); ++i)
        {
            m_apNodes[i]->ComputeSpine();
            m_apNodes[i]->BuildGeometry(0xff);
            // The generator is handed back after the geometry is built, undoing the detachment
            // made in Add, before a test files clusters or runs the collision pass.
            m_apNodes[i]->SetGenerator(Generator(m_aeKinds[i]));
        }
        // Runs for each kind; with no batched leaves added, the bucket simply has no placements.
        m_pBatch->BuildBatches(nullptr);
    }

    // A record of every leaf of the kind, set alike; the batch keeps its records in its generator.
    void SetInt(ELeafKind eKind, int nCardRecord, int nLeafRecord, int nBatchRecord, std::int32_t nValue)
    {
        // For the batched kind the loop below finds no nodes, and for the node kinds this branch
        // is skipped, so one store is written per call. Node leaves added afterwards do not
        // receive the value.
        if (eKind == ELeafKind::Batched)
            SetBatchInt(nBatchRecord, nValue);
        for (CNode* pLeaf : Nodes(eKind))
            SetNodeInt(*pLeaf, eKind == ELeafKind::Card ? nCardRecord : nLeafRecord, nValue);
    }
    void SetFloat(ELeafKind eKind, int nCardRecord, int nLeafRecord, int nBatchRecord, float fValue)
    {
        if (eKind == ELeafKind::Batched)
        {
            ZelProperty* pProperty = m_pBatched->GetPropertyByIndex(nBatchRecord);
            // A float record of the batch may be a spline or a plain real, and the two are set
            // through different calls. Node leaves need no such split, because their value goes
            // into the parameter's base.
            if (pProperty->IsSplineProperty())
                static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
            else
                pProperty->SetReal(fValue);
        }
        for (CNode* pLeaf : Nodes(eKind))
            pLeaf->GetParameters()[eKind == ELeafKind::Card ? nCardRecord : nLeafRecord].m_base.SetFloat(fValue);
    }
    void SetCollisionStyle(ELeafKind eKind, std::int32_t nStyle)
    {
        // The same setting has a different record index in each leaf type, so the three indices
        // are passed together and SetInt picks the one that fits.
        SetInt(eKind, CCardNode::R_COLLISION_STYLE, CLeafMeshNode::R_COLLISION_STYLE,
               CBatchedLeafNode::R_COLLISION_STYLE, nStyle);
    }
    void SetShade(ELeafKind eKind, std::int32_t nStyle, float fThreshold)
    {
        SetInt(eKind, CCardNode::R_SHADE_PRUNING_STYLE, CLeafMeshNode::R_SHADE_PRUNING_STYLE,
               CBatchedLeafNode::R_SHADE_PRUNING_STYLE, nStyle);
        SetFloat(eKind, CCardNode::R_SHADE_PRUNING_THRESHOLD, CLeafMeshNode::R_SHADE_PRUNING_THRESHOLD,
                 CBatchedLeafNode::R_SHADE_PRUNING_THRESHOLD, fThreshold);
    }

    // The clusters the kind's generator files, as the collision pass gathers them.
    SLeafClusterMap File(ELeafKind eKind, bool bRestore)
    {
        // Filing starts from an empty map on each call, so results of earlier calls do not mix in.
        // The members keep pointers to the limb and the leaf nodes, so the map must not outlive
        // the scene.
        SLeafClusterMap clusters;
        Generator(eKind)->ForwardCollision(clusters, bRestore);
        return clusters;
    }
    // Both steps are run before a test asks IsPruned, which reads the outcome from node states or
    // from the shared mesh.
    void RunCollisionPass()
    {
        m_model.ComputeCollision();
        m_model.OnCollisionDone();
    }
    // Whether the pass took leaf i of the kind (in the order added) out of the tree.
    bool IsPruned(ELeafKind eKind, int i)
    {
        // A pruned node leaf carries a state flag. A batched leaf has no node to flag, so its mesh
        // is examined instead.
        if (eKind != ELeafKind::Batched)
            return Nodes(eKind)[std::size_t(i)]->TestState(CNode::NS_COLLIDED);
        const SSkinMesh& main = BatchMain();
        // Batched leaves here have the same type and so equal shares of the index buffer. With 36
        // indices and 3 leaves, each has 12, and leaf 2 starts at index 24. Build must have placed
        // at least one leaf, or this divides by zero.
        const std::uint32_t uiPerLeaf = main.m_uiNumIndices / std::uint32_t(BatchLeafCount());
        // A zero normal at the leaf's first indexed vertex is taken as the mark of removal.
        return main.m_pVertices[main.m_pIndices[std::size_t(i) * uiPerLeaf]].m_vecNormal == SVector3();
    }
    // The main skin of leaf i of the kind, and the range of its vertices there.
    SSkinMesh& Skin(ELeafKind eKind, int i, std::uint32_t& uiFirst, std::uint32_t& uiCount)
    {
        if (eKind == ELeafKind::Batched)
        {
            SSkinMesh& main = BatchMain();
            // Vertices are divided evenly, as the indices are in IsPruned: with 12 vertices and 3
            // leaves, leaf 1 covers vertices 4 to 7.
            uiCount = main.m_uiNumVertices / std::uint32_t(BatchLeafCount());
            uiFirst = std::uint32_t(i) * uiCount;
            return main;
        }
        CNode* pLeaf = Nodes(eKind)[std::size_t(i)];
        SSkinMesh* pSkin = pLeaf->GetGeometryPartBuffer(0, 0);
        // A node leaf has its skin to itself, so its range is the whole buffer starting at 0.
        uiFirst = 0;
        uiCount = pSkin->m_uiNumVertices;
        return *pSkin;
    }
    // Keeps the order of adding within the kind, so index i in a test matches its i-th Add call
    // for that kind.
    std::vector<CNode*> Nodes(ELeafKind eKind) const
    {
        std::vector<CNode*> apNodes;
        for (std::size_t i = 0; i < m_apNodes.size(); ++i)
            if (m_aeKinds[i] == eKind)
                apNodes.push_back(m_apNodes[i]);
        return apNodes;
    }
    CGenerator* Generator(ELeafKind eKind) const
    {
        return eKind == ELeafKind::Card ? m_pCards : (eKind == ELeafKind::LeafMesh ? m_pLeaves : m_pBatched);
    }
    SSkinMesh& BatchMain() { return m_pBatch->GetBuckets()[0].m_aTypeBatches[0].m_main.m_mesh; }
    // The number of leaves placed, used as the divisor for the shared mesh. It is read after
    // Build, unlike m_nLeafCount, which Add raises beforehand.
    int BatchLeafCount() const { return m_pBatch->GetBuckets()[0].m_aTypeBatches[0].m_nPlacedCount; }

    // Declared first, so it is constructed before the model and the nodes and destroyed after
    // them.
    CWindModeApp m_app{9};
    CTreeModel m_model;
    CTestNode m_grandparent;
    CLeafTestParent m_limb;
    CGenerator* m_pCards = nullptr;
    CGenerator* m_pLeaves = nullptr;
    CGenerator* m_pBatched = nullptr;
    // A view of the batch node obtained from its generator; the scene does not delete it.
    CBatchedLeafNode* m_pBatch = nullptr;
    std::vector<CNode*> m_apNodes;
    std::vector<ELeafKind> m_aeKinds;

private:
    // Writes to this leaf's own parameter, so other leaves keep their values. SetBatchInt writes
    // to the generator's property, which the batched leaves share.
    static void SetNodeInt(CNode& leaf, int nRecord, std::int32_t nValue)
    {
        leaf.GetParameters()[nRecord].m_base.SetInt(nValue);
    }
    void SetBatchInt(int nRecord, std::int32_t nValue) { m_pBatched->GetPropertyByIndex(nRecord)->SetInt(nValue); }
};

constexpr ELeafKind kaeKinds[] = {ELeafKind::Card, ELeafKind::LeafMesh, ELeafKind::Batched};

// Adds up one of the two member lists over the whole map, so a test can count leaves without
// depending on how many clusters they fall into. An empty map gives 0.
std::size_t CountMembers(const SLeafClusterMap& clusters, bool bSecondList)
{
    std::size_t n = 0;
    for (const auto& [key, cluster] : clusters)
        n += bSecondList ? cluster.m_aSecondEntries.size() : cluster.m_aFirstEntries.size();
    return n;
}
} // namespace

// Each kind gets a fresh scene, so pruning in one round cannot affect the next.
TEST(LeafClusterRegistration, ThePassPrunesOneOfTwoCollidingLeavesOfEachType)
{
    for (ELeafKind eKind : kaeKinds)
    {
        SCOPED_TRACE(KindName(eKind));
        CLeafClusterScene scene;
        // Two leaves meet half way up the limb, turned a quarter apart; the third grows far below.
        scene.Add(eKind, 0.5f, 0.0f);
        scene.Add(eKind, 0.5f, 0.25f);
        scene.Add(eKind, 0.0f, 0.5f);
        scene.Build();
        scene.RunCollisionPass();
        // The results must differ, which means one leaf goes and the other stays. Which one is
        // lost is left open, so a change of weights does not break the test.
        EXPECT_NE(scene.IsPruned(eKind, 0), scene.IsPruned(eKind, 1));
        EXPECT_FALSE(scene.IsPruned(eKind, 2));
    }
}

TEST(LeafClusterRegistration, LeavesOfOneLimbShareTheClusterOfItsParent)
{
    for (ELeafKind eKind : kaeKinds)
    {
        SCOPED_TRACE(KindName(eKind));
        CLeafClusterScene scene;
        scene.Add(eKind, 0.2f, 0.0f);
        scene.Add(eKind, 0.8f, 0.5f);
        scene.Build();
        const SLeafClusterMap clusters = scene.File(eKind, false);
        // Asserted rather than expected, because the lines below dereference begin(), which is
        // invalid on an empty map.
        ASSERT_EQ(clusters.size(), 1u);
        EXPECT_EQ(clusters.begin()->first, (SLeafClusterKey{3.0f, 4.0f, 0.0f}));
        ASSERT_EQ(clusters.begin()->second.m_aFirstEntries.size(), 2u);
        for (const SLeafClusterMember& member : clusters.begin()->second.m_aFirstEntries)
        {
            EXPECT_EQ(member.m_pParent, &scene.m_limb);
            EXPECT_TRUE(member.HasValidBox());
        }
    }
}

// Leaves that do not collide may appear in the second list but not in the first. Getting there
// takes both the model's shade pruning switch and a threshold other than 0; the cases drop one
// condition at a time.
TEST(LeafClusterRegistration, NothingStyleFilesOnlyLeavesThatShadePruningMayRemove)
{
    struct SCase
    {
        const char* szName;
        bool bShadePruning;
        float fThreshold;
        std::size_t nSecondList;
    };
    const SCase aCases[] = {
        {"shade pruning off", false, 0.3f, 0},
        {"shade pruning on", true, 0.3f, 1},
        {"shade pruning on, no threshold", true, 0.0f, 0},
    };
    for (ELeafKind eKind : kaeKinds)
        for (const SCase& c : aCases)
        {
            SCOPED_TRACE(std::string(KindName(eKind)) + ", " + c.szName);
            CLeafClusterScene scene;
            scene.Add(eKind, 0.5f, 0.0f);
            scene.SetCollisionStyle(eKind, knCollisionNothing);
            scene.SetShade(eKind, 1, c.fThreshold);
            scene.m_model.SetShadePruning(c.bShadePruning);
            scene.Build();
            const SLeafClusterMap clusters = scene.File(eKind, false);
            // With nothing to file, the map itself has to be empty: a cluster without members
            // would fail here.
            EXPECT_EQ(clusters.empty(), c.nSecondList == 0);
            EXPECT_EQ(CountMembers(clusters, false), 0u);
            EXPECT_EQ(CountMembers(clusters, true), c.nSecondList);
        }
}

TEST(LeafClusterRegistration, ShadeStyleSignsTheThreshold)
{
    struct SCase
    {
        const char* szName;
        std::int32_t nShadeStyle;
        float fExpected;
    };
    // The same threshold of 0.2 is filed as 0, 0.2 or -0.2, so the sign alone tells interior from
    // exterior shading and 0 means no shade pruning.
    const SCase aCases[] = {{"none", 0, 0.0f}, {"interior", 1, 0.2f}, {"exterior", 2, -0.2f}};
    for (ELeafKind eKind : kaeKinds)
        for (const SCase& c : aCases)
        {
            SCOPED_TRACE(std::string(KindName(eKind)) + ", " + c.szName);
            CLeafClusterScene scene;
            scene.Add(eKind, 0.5f, 0.0f);
            scene.SetShade(eKind, c.nShadeStyle, 0.2f);
            scene.Build();
            const SLeafClusterMap clusters = scene.File(eKind, false);
            ASSERT_EQ(CountMembers(clusters, false), 1u);
            EXPECT_FLOAT_EQ(clusters.begin()->second.m_aFirstEntries[0].m_fShadeThreshold, c.fExpected);
        }
}

TEST(LeafClusterRegistration, StyleFlagsFollowTheCollisionStyle)
{
    struct SCase
    {
        const char* szName;
        std::int32_t nStyle;
        std::uint8_t uSkipSiblings;
        std::uint8_t uProtected;
    };
    // The two flags are independent bytes: style 1 sets the first, style 2 the second, and style 0
    // neither.
    const SCase aCases[] = {{"everything", 0, 0, 0}, {"ignore siblings", 1, 1, 0}, {"knock out others only", 2, 0, 1}};
    for (ELeafKind eKind : kaeKinds)
        for (const SCase& c : aCases)
        {
            SCOPED_TRACE(std::string(KindName(eKind)) + ", " + c.szName);
            CLeafClusterScene scene;
            scene.Add(eKind, 0.5f, 0.0f);
            scene.SetCollisionStyle(eKind, c.nStyle);
            scene.Build();
            const SLeafClusterMap clusters = scene.File(eKind, false);
            ASSERT_EQ(CountMembers(clusters, false), 1u);
            const SLeafClusterMember& member = clusters.begin()->second.m_aFirstEntries[0];
            EXPECT_EQ(member.m_uSkipSiblings, c.uSkipSiblings);
            EXPECT_EQ(member.m_uProtected, c.uProtected);
        }
}

// The built positions are saved and the vertices moved far away, then clusters are filed without
// and with restoring, to show that the flag alone brings the vertices back.
TEST(LeafClusterRegistration, RestoreMovesTheVerticesBackToTheirWorldPositions)
{
    for (ELeafKind eKind : kaeKinds)
    {
        SCOPED_TRACE(KindName(eKind));
        CLeafClusterScene scene;
        scene.Add(eKind, 0.5f, 0.0f);
        scene.Build();
        std::uint32_t uiFirst = 0;
        std::uint32_t uiCount = 0;
        SSkinMesh& skin = scene.Skin(eKind, 0, uiFirst, uiCount);
        ASSERT_GT(uiCount, 0u);
        std::vector<SVector3> avecWorld;
        for (std::uint32_t v = uiFirst; v < uiFirst + uiCount; ++v)
        {
            avecWorld.push_back(skin.m_pVertices[v].m_vecPosition);
            skin.m_pVertices[v].m_vecPosition = SVector3(50.0f, 50.0f, 50.0f);
        }
        scene.File(eKind, false);
        // Filing without restore must leave the displaced vertex alone; otherwise the comparison
        // after the next call would prove nothing.
        EXPECT_EQ(skin.m_pVertices[uiFirst].m_vecPosition, SVector3(50.0f, 50.0f, 50.0f));
        scene.File(eKind, true);
        // The saved list starts at 0 while the skin's range starts at uiFirst, hence the
        // subtraction.
        for (std::uint32_t v = uiFirst; v < uiFirst + uiCount; ++v)
            EXPECT_EQ(skin.m_pVertices[v].m_vecPosition, avecWorld[v - uiFirst]);
    }
}

TEST(LeafClusterRegistration, ANodeLeafDrawsItsWeightFromItsPlace)
{
    // Batched leaves are left out, since their weight is compared with a value stored in the
    // vertex extras in a later test.
    for (ELeafKind eKind : {ELeafKind::Card, ELeafKind::LeafMesh})
    {
        SCOPED_TRACE(KindName(eKind));
        CLeafClusterScene scene;
        scene.Add(eKind, 0.5f, 0.25f);
        scene.SetFloat(eKind, CCardNode::R_COLLISION_WEIGHT, CLeafMeshNode::R_COLLISION_WEIGHT,
                       CBatchedLeafNode::R_COLLISION_WEIGHT, 2.0f);
        scene.Build();
        const SLeafClusterMap clusters = scene.File(eKind, false);
        ASSERT_EQ(CountMembers(clusters, false), 1u);
        const SLeafClusterMember& member = clusters.begin()->second.m_aFirstEntries[0];
        // Start (0, 0, 5) and a quarter turn: seed 100 x 5 + 500 x 0.25.
        EXPECT_FLOAT_EQ(member.m_fWeight, 2.0f * g_afRandomTable[626]);
        EXPECT_EQ(member.m_pNode, scene.Nodes(eKind)[0]);
        // The member spans the leaf's whole index buffer, starting at 0, because the skin is not
        // shared.
        EXPECT_EQ(member.m_uiFirstIndex, 0u);
        EXPECT_EQ(member.m_uiIndexCount, scene.Nodes(eKind)[0]->GetGeometryPartBuffer(0, 0)->m_uiNumIndices);
    }
}

TEST(LeafClusterRegistration, ACardIsASphereMemberBoxedAboutItsCentre)
{
    CLeafClusterScene scene;
    scene.Add(ELeafKind::Card, 0.5f, 0.0f);
    // The zeros fill the record slots of the other kinds, which SetFloat does not read for a card.
    scene.SetFloat(ELeafKind::Card, CCardNode::R_COLLISION_SPHERE_THRESHOLD, 0, 0, 0.5f);
    scene.Build();
    const auto* pCard = static_cast<const CCardNode*>(scene.Nodes(ELeafKind::Card)[0]);
    const SLeafClusterMap clusters = scene.File(ELeafKind::Card, false);
    ASSERT_EQ(CountMembers(clusters, false), 1u);
    const SLeafClusterMember& member = clusters.begin()->second.m_aFirstEntries[0];
    EXPECT_EQ(member.m_uSphereTest, 1);
    EXPECT_FLOAT_EQ(member.m_fSphereScale, 0.0625f);
    // Half the box's x edge. Using it for all three axes below also proves that the box is a cube
    // centred on the card's position.
    const float s = 0.5f * (member.m_afMax[0] - member.m_afMin[0]);
    EXPECT_GT(s, 0.0f);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(member.m_afMin[k], pCard->GetCardPosition()[k] - s);
        EXPECT_FLOAT_EQ(member.m_afMax[k], pCard->GetCardPosition()[k] + s);
    }
}

TEST(LeafClusterRegistration, ALeafMeshPivotScalesItsLargestEdge)
{
    CLeafClusterScene scene;
    scene.Add(ELeafKind::LeafMesh, 0.5f, 0.0f);
    scene.SetFloat(ELeafKind::LeafMesh, 0, CLeafMeshNode::R_COLLISION_PIVOT_THRESHOLD, 0, 0.5f);
    scene.SetInt(ELeafKind::LeafMesh, 0, CLeafMeshNode::R_COLLISION_IGNORE_PARENT, 0, 1);
    scene.Build();
    const SLeafClusterMap clusters = scene.File(ELeafKind::LeafMesh, false);
    ASSERT_EQ(CountMembers(clusters, false), 1u);
    const SLeafClusterMember& member = clusters.begin()->second.m_aFirstEntries[0];
    EXPECT_EQ(member.m_uSkipParent, 1);
    EXPECT_EQ(member.m_uSphereTest, 0);
    // Rules out an empty box, for which the threshold check below would pass as 0 equal to 0.
    EXPECT_GT(LargestBoxEdge(member), 0.0f);
    // The pivot record is relative: at 0.5, a box whose largest edge is 4 would get a threshold of
    // 2.
    EXPECT_FLOAT_EQ(member.m_fEdgeThreshold, 0.5f * LargestBoxEdge(member));
}

TEST(LeafClusterRegistration, BatchedLeavesAreFiledOnePerLeafWithTheirBuildRecord)
{
    CLeafClusterScene scene;
    scene.Add(ELeafKind::Batched, 0.2f, 0.0f);
    scene.Add(ELeafKind::Batched, 0.8f, 0.5f);
    scene.SetFloat(ELeafKind::Batched, 0, 0, CBatchedLeafNode::R_COLLISION_PIVOT_THRESHOLD, 0.5f);
    scene.SetInt(ELeafKind::Batched, 0, 0, CBatchedLeafNode::R_POST_COLLISION_IGNORE_PARENT, 1);
    scene.Build();
    const SSkinMesh& main = scene.BatchMain();
    const SLeafClusterMap clusters = scene.File(ELeafKind::Batched, false);
    ASSERT_EQ(CountMembers(clusters, false), 2u);
    // A reference into the map's single cluster, so clusters has to stay alive while the members
    // are read.
    const std::vector<SLeafClusterMember>& aMembers = clusters.begin()->second.m_aFirstEntries;
    // Two equal leaves share the index buffer, so leaf 0 starts at index 0 and leaf 1 at k.
    const std::uint32_t k = main.m_uiNumIndices / 2;
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const SLeafClusterMember& member = aMembers[i];
        EXPECT_EQ(member.m_uiFirstIndex, i * k);
        EXPECT_EQ(member.m_uiIndexCount, k);
        // There is no node behind a batched leaf; the index range is what identifies it.
        EXPECT_EQ(member.m_pNode, nullptr);
        EXPECT_EQ(member.m_uSkipParent, 1);
        EXPECT_FLOAT_EQ(member.m_fSphereScale, 0.1f);
        // The weight is read through the leaf's first index, because vertex extras are numbered by
        // vertex and not by index.
        EXPECT_FLOAT_EQ(member.m_fWeight, main.m_pVertexExtras[main.m_pIndices[i * k]].m_afValues16[0]);
        EXPECT_FLOAT_EQ(member.m_fEdgeThreshold, 0.5f * LargestBoxEdge(member));
    }
}

TEST(LeafClusterRegistration, AHiddenGeneratorFilesNothing)
{
    for (ELeafKind eKind : kaeKinds)
    {
        SCOPED_TRACE(KindName(eKind));
        CLeafClusterScene scene;
        scene.Add(eKind, 0.5f, 0.0f);
        scene.Build();
        // Hidden after Build, so the leaf's geometry exists and the empty result comes from the
        // generator's state.
        scene.Generator(eKind)->SetHidden(true);
        EXPECT_TRUE(scene.File(eKind, false).empty());
    }
}

TEST(LeafClusterRegistration, KeyIsTheStartOfTheParentsParentOrTheOrigin)
{
    CTestNode grandparent;
    grandparent.m_vecStartPosition = SVector3(1.0f, 2.0f, 3.0f);
    CTestNode parent;
    parent.m_vecStartPosition = SVector3(7.0f, 7.0f, 7.0f);
    // A parent without a parent of its own and a null parent both give the origin. The parent's
    // own start of (7, 7, 7) must not show up in the key.
    EXPECT_EQ(LeafClusterKey(&parent), (SLeafClusterKey{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(LeafClusterKey(nullptr), (SLeafClusterKey{0.0f, 0.0f, 0.0f}));
    grandparent.AddChild(&parent, true);
    EXPECT_EQ(LeafClusterKey(&parent), (SLeafClusterKey{1.0f, 2.0f, 3.0f}));
    // Unlinked before the locals are destroyed, since parent was declared later and is destroyed
    // while grandparent still exists.
    grandparent.RemoveChild(&parent, true);
}
