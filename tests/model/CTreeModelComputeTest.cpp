/*
 * Drives the model's compute over a tree of test nodes whose results and timing are fully
 * predictable. BuildTwoLevels sets up branches and twigs below the tree generator, and the
 * registered node types make the model grow CGrowingNode objects, which derive their point from
 * their parent's. How many children they place and how long a compute appears to take come from
 * g_sGrowth, which has to be set before the compute it is meant for. Time passes only when a node
 * advances the application's fixed clock, so a time budget runs out at the same node on every run.
 * The tests then compare points, boxes, compute counts and pending state after one or several
 * ContinueCompute calls.
 */
#include "model/CTreeModel.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/ZelConsoleApp.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// What the growing nodes of one test do; set before the model computes.
struct SGrowthSettings
{
    // With three children per node the two-level tree has 1 + 3 + 9 = 13 nodes, the figure behind
    // the counts and times expected below.
    int m_nChildren = 3;
    // How far one spine compute moves the application's fixed clock.
    int m_nComputeMs = 0;
    // Null means that no time passes, whatever m_nComputeMs says.
    ZelConsoleApp* m_pClock = nullptr;
};
// Shared by all growing nodes because the model creates them itself, which leaves a test no chance
// to hand them settings one by one.
SGrowthSettings g_sGrowth;

// The point a growing node computed, whatever its type key.
struct SGrowingPoint
{
    // Kept outside the template so that a branch node can reach its parent's point with one
    // dynamic_cast, whether the parent is a start node or another branch.
    virtual ~SGrowingPoint() = default;
    SVector3 m_vecPoint{0.0f, 0.0f, 0.0f};
};

// A node that places a fixed number of children evenly along itself and takes as its point its
// parent's point moved by its position along the parent and one unit up per level.
template <const char* TYPE_KEY>
class CGrowingNode : public TModelTestNode<TYPE_KEY>, public SGrowingPoint
{
public:
    // Makes a fresh node instead of a copy: the atomic counter cannot be copied, and a clone has
    // to begin with no computes and pass -1 for the counts to mean anything.
    CNode* Clone() const override { return new CGrowingNode<TYPE_KEY>; }
    float GetLength() const override { return 1.0f; }
    bool ProvidesChildPlacements() const override { return true; }
    void GenerateOwnChildPlacements(CNode::PlacementList& aPlacements, CGenerator* pChildGenerator, int /*nSeedOffset*/,
                                    float /*fFirst*/, float /*fLast*/, int /*nAnchors*/) override
    {
        for (int i = 0; i < g_sGrowth.m_nChildren; ++i)
        {
            SChildPlacement placement;
            placement.m_pGenerator = pChildGenerator;
            // Puts each child in the middle of its equal share of the length. For three children
            // the positions are 1/6, 1/2 and 5/6, so none sits on either end. The requested range,
            // seed offset and anchor count are ignored, which keeps the placements identical from
            // one compute to the next.
            placement.m_fPosition = (float(i) + 0.5f) / float(g_sGrowth.m_nChildren);
            placement.m_fCurveCoordinate = placement.m_fPosition;
            placement.m_nIndex = i;
            aPlacements.push_back(placement);
        }
    }
    // Works only when the parent has been computed before its children, since it reads the
    // parent's finished point. A branch at position 0.5 on the start node gets x = 5 and y = 1; a
    // twig at 0.5 on that branch gets x = 10 and y = 2. A wrong compute order would therefore show
    // up as wrong points.
    void ComputeSpine() override
    {
        ++m_nSpineComputes;
        // Simulates the cost of this node by moving the clock, so nothing really waits and the
        // measured times come out the same on a slow machine.
        if (g_sGrowth.m_nComputeMs > 0 && g_sGrowth.m_pClock != nullptr)
            g_sGrowth.m_pClock->AdvanceClock(std::chrono::milliseconds(g_sGrowth.m_nComputeMs));
        const CGenerator* pGenerator = this->GetGenerator();
        // Notes the pass in which the node was computed, or -1 when it has no generator or model
        // to ask.
        m_nComputedInPass = pGenerator && pGenerator->GetModel() ? pGenerator->GetModel()->GetPass() : -1;
        const auto* pParent = dynamic_cast<const SGrowingPoint*>(this->GetParentNode());
        m_vecPoint = pParent ? pParent->m_vecPoint : SVector3{0.0f, 0.0f, 0.0f};
        if (pParent)
        {
            m_vecPoint.x += this->GetPositionAlong() * 10.0f;
            m_vecPoint.y += 1.0f;
        }
        SBox box;
        // The box spans half a unit from the point along each axis, so a twig at y = 2 reaches up
        // to y = 2.5.
        box.AddPoint(m_vecPoint);
        box.AddPoint(SVector3{m_vecPoint.x + 0.5f, m_vecPoint.y + 0.5f, m_vecPoint.z + 0.5f});
        this->SetBoundingBox(box);
        this->SetState(CNode::NS_VALID_POSITION, true);
    }

    // Atomic, so that no increment is lost should computes run on more than one thread.
    std::atomic<int> m_nSpineComputes{0};
    int m_nComputedInPass = -1;
};

using CGrowingStartNode = CGrowingNode<g_szTestTreeKey>;
using CGrowingBranchNode = CGrowingNode<g_szTestBranchKey>;

// The application of the compute tests: background computing and user interaction as chosen.
class CComputeApp : public CCaptureConsoleApp
{
public:
    bool UsesBackgroundComputing() override { return m_bBackground; }
    bool GetInteractionState(int /*nKind*/) override { return m_bInteracting; }

    // Both switches are read at the moment the model asks, so a test can change them between two
    // calls on the same model.
    bool m_bBackground = false;
    bool m_bInteracting = false;
};

// Per generator in compute order: the points of its nodes in node order.
using TreeShape = std::vector<std::vector<std::tuple<float, float, float>>>;

class CTreeModelComputeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset has to come before the clock is assigned, because it also clears the clock
        // pointer.
        g_sGrowth = SGrowthSettings();
        // Only the nodes' computes move the clock, so budgets stop at the same node on every run.
        m_app.FixClock(1700000000);
        g_sGrowth.m_pClock = &m_app;
    }
    // Clears the global pointer to m_app before the fixture, and the application with it, is
    // destroyed.
    void TearDown() override { g_sGrowth = SGrowthSettings(); }

    // The tree generator with two levels of branches below it.
    static void BuildTwoLevels(CTreeModel& model, CGenerator*& pBranches, CGenerator*& pTwigs)
    {
        const QString strBranch = QStringLiteral("Branch");
        pBranches = AddTestGenerator(model, SGeneratorSetup(strBranch).Named(QStringLiteral("Branches")));
        // The branches must exist by now, as they are passed in as the parent of the twigs.
        pTwigs = AddTestGenerator(model, SGeneratorSetup(strBranch, pBranches).Named(QStringLiteral("Twigs")));
        for (CGenerator* pGenerator : model.GetGenerators())
            EnsureGeneratorProperties(pGenerator);
    }

    // Follows the compute order, so it gives a useful result only after a compute has filled that
    // order. A node that is not a growing node counts as the origin.
    static TreeShape Shape(const CTreeModel& model)
    {
        TreeShape aShape;
        for (const CGenerator* pGenerator : model.GetComputeOrder())
        {
            aShape.emplace_back();
            for (const CNode* pNode : pGenerator->GetNodes())
            {
                const auto* pGrowing = dynamic_cast<const SGrowingPoint*>(pNode);
                const SVector3 vec = pGrowing ? pGrowing->m_vecPoint : SVector3{};
                aShape.back().emplace_back(vec.x, vec.y, vec.z);
            }
        }
        return aShape;
    }

    static int CountSpineComputes(const CTreeModel& model)
    {
        int nCount = 0;
        for (const CGenerator* pGenerator : model.GetGenerators())
        {
            for (const CNode* pNode : pGenerator->GetNodes())
            {
                // The cast matches the branch type only, so the start node is left out and the sum
                // covers branches and twigs.
                if (const auto* pBranch = dynamic_cast<const CGrowingBranchNode*>(pNode))
                    nCount += pBranch->m_nSpineComputes;
            }
        }
        return nCount;
    }

    CComputeApp m_app;
    CScopedNodeTypeSet m_types{{"CStartNode", &MakeTestNode<CGrowingStartNode>}, {"CBranchNode", &MakeTestNode<CGrowingBranchNode>}};
};
} // namespace

TEST_F(CTreeModelComputeTest, FirstComputeRunsToTheEndInOneCall)
{
    // Even with background computing on, the first compute must not be split, or the first paint
    // would show a partial tree.
    m_app.m_bBackground = true;
    CTreeModel model;
    CGenerator* pBranches = nullptr;
    CGenerator* pTwigs = nullptr;
    BuildTwoLevels(model, pBranches, pTwigs);

    model.ContinueCompute(nullptr);
    EXPECT_FALSE(model.IsComputePending());
    EXPECT_FALSE(model.NeedsCompute());
    EXPECT_FALSE(model.IsComputing());
    EXPECT_TRUE(model.IsComputeFinished());
    EXPECT_EQ(model.GetComputeCount(), 1u);
    EXPECT_EQ(pBranches->GetNodeCount(), 3);
    // Three twigs on each of the three branches.
    EXPECT_EQ(pTwigs->GetNodeCount(), 9);
    const std::vector<CGenerator*> apOrder = {model.GetGenerators().front(), pBranches, pTwigs};
    EXPECT_EQ(model.GetComputeOrder(), apOrder);

    // The model's box is the union of what the nodes computed: from the start node at the origin to
    // the twigs two levels up.
    SBox boxNodes;
    for (const CGenerator* pGenerator : model.GetGenerators())
        pGenerator->ExpandBounds(boxNodes);
    SBox box;
    model.GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());
    EXPECT_EQ(box, boxNodes);
    EXPECT_FLOAT_EQ(box.m_vecMin.y, 0.0f);
    EXPECT_FLOAT_EQ(box.m_vecMax.y, 2.5f);
}

TEST_F(CTreeModelComputeTest, ComputeRefreshesMarkedHeightMapsFirst)
{
    CTreeModel model;
    ASSERT_NE(model.GetAssets(), nullptr);
    CAssets& assets = *model.GetAssets();
    CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("Bark", 7)];
    // The height slot names the texture, and the mark tells the next compute to take it over into
    // the height map. The compute must then clear the mark, or the refresh would be repeated each
    // time.
    material.Maps[CAssets::SLOT_HEIGHT].TexFilename = "bark_height.png";
    material.m_bRefreshHeightMap = true;

    model.ContinueCompute(nullptr);

    EXPECT_FALSE(material.m_bRefreshHeightMap);
    EXPECT_EQ(material.m_HeightMap.Filename, "bark_height.png");
}

TEST_F(CTreeModelComputeTest, SlicedComputeMatchesComputeAtOnce)
{
    CTreeModel reference;
    CGenerator* pBranches = nullptr;
    CGenerator* pTwigs = nullptr;
    BuildTwoLevels(reference, pBranches, pTwigs);
    reference.ContinueCompute(nullptr);
    ASSERT_FALSE(reference.IsComputePending());

    CTreeModel sliced;
    // The two pointers now refer to the generators of the second model; from here on the reference
    // is reached through its model only.
    BuildTwoLevels(sliced, pBranches, pTwigs);
    // The first compute runs to the end in any case, so it has to be out of the way before slicing
    // can be observed.
    sliced.ContinueCompute(nullptr);
    ASSERT_FALSE(sliced.IsComputePending());
    const int nFirstComputes = CountSpineComputes(sliced);

    // Background computing while the user drags: 30 ms slices, and every node takes longer.
    m_app.m_bBackground = true;
    m_app.m_bInteracting = true;
    // At 35 ms a single node already exceeds the 30 ms slice, so the 13 nodes cannot fit in one
    // call.
    g_sGrowth.m_nComputeMs = 35;
    sliced.SetComputeStyleValue(1);
    sliced.RequestFullRecompute();
    int nPaints = 0;
    do
    {
        sliced.ContinueCompute(nullptr);
        ++nPaints;
    } while (sliced.IsComputePending() && nPaints < 100);

    EXPECT_FALSE(sliced.IsComputePending());
    EXPECT_GT(nPaints, 1);
    EXPECT_EQ(Shape(sliced), Shape(reference));
    SBox boxReference;
    SBox boxSliced;
    reference.GetBoundingBox(boxReference);
    sliced.GetBoundingBox(boxSliced);
    EXPECT_EQ(boxSliced, boxReference);
    // A resumed compute continues where it stopped: every branch node was computed exactly once more.
    EXPECT_EQ(CountSpineComputes(sliced), 2 * nFirstComputes);
}

TEST_F(CTreeModelComputeTest, ShortSlicedComputeReturnsToComputeAtOnce)
{
    m_app.m_bBackground = true;
    CTreeModel model;
    CGenerator* pBranches = nullptr;
    CGenerator* pTwigs = nullptr;
    BuildTwoLevels(model, pBranches, pTwigs);
    model.ContinueCompute(nullptr);

    g_sGrowth.m_nComputeMs = 3;
    // Style 1 is set by hand so that the return to 0 checked at the end is the model's own
    // decision.
    model.SetComputeStyleValue(1);
    model.RequestFullRecompute();
    model.ContinueCompute(nullptr);
    EXPECT_FALSE(model.IsComputePending());
    // The rule follows the generators' measured times: 13 nodes of 3 ms stay below a 50 ms slice.
    float fTotalMs = 0.0f;
    for (const CGenerator* pGenerator : model.GetComputeOrder())
        fTotalMs += pGenerator->GetLastComputeTime();
    EXPECT_FLOAT_EQ(fTotalMs, 39.0f);
    EXPECT_EQ(model.GetComputeStyle(), 0);
}

TEST_F(CTreeModelComputeTest, GeneratorWaitsForItsPass)
{
    CTreeModel model;
    CGenerator* pBranches = nullptr;
    CGenerator* pTwigs = nullptr;
    BuildTwoLevels(model, pBranches, pTwigs);
    ZelProperty* pPass = pTwigs->FindProperty(QStringLiteral("Generation:Shared:Pass"));
    ASSERT_NE(pPass, nullptr);
    // The raw value 3 corresponds to pass 2 as the model counts them, starting at 0. The branches
    // stay in pass 0, so the twigs have to wait through the passes between.
    pPass->SetRawValue(3);

    model.ContinueCompute(nullptr);
    // Checked before the loops, since a loop over an empty node list would pass without testing
    // anything.
    ASSERT_EQ(pTwigs->GetNodeCount(), 9);
    ASSERT_EQ(pBranches->GetNodeCount(), 3);
    for (const CNode* pNode : pBranches->GetNodes())
        EXPECT_EQ(dynamic_cast<const CGrowingBranchNode*>(pNode)->m_nComputedInPass, 0);
    for (const CNode* pNode : pTwigs->GetNodes())
        EXPECT_EQ(dynamic_cast<const CGrowingBranchNode*>(pNode)->m_nComputedInPass, 2);
    // A single call has run all the passes, set the pass back to 0 and emptied the waiting list.
    EXPECT_EQ(model.GetPass(), 0);
    EXPECT_TRUE(model.GetWaitingGenerators().empty());
}

TEST_F(CTreeModelComputeTest, DisabledComputeTouchesNoGenerator)
{
    CTreeModel model;
    CGenerator* pBranches = nullptr;
    CGenerator* pTwigs = nullptr;
    BuildTwoLevels(model, pBranches, pTwigs);
    model.SetComputeDisabled(true);

    // A disabled compute reports success and is counted, but it grows no node and fills no order.
    // The need for a compute stays set, so the work is still due once computing is enabled again.
    EXPECT_TRUE(model.Compute());
    EXPECT_EQ(model.GetComputeCount(), 1u);
    EXPECT_EQ(pBranches->GetNodeCount(), 0);
    EXPECT_TRUE(model.GetComputeOrder().empty());
    EXPECT_FALSE(model.IsComputePending());
    EXPECT_TRUE(model.NeedsCompute());
}

TEST_F(CTreeModelComputeTest, BudgetFollowsMustFinishAndInteraction)
{
    m_app.m_bBackground = true;
    CTreeModel model;
    model.ContinueCompute(nullptr);
    // After the first compute the budget is the slice length: 50 ms, 30 ms while the user drags.
    model.RequestFullRecompute();
    model.ContinueCompute(nullptr);
    EXPECT_FLOAT_EQ(model.GetComputeBudget(), 50.0f);
    m_app.m_bInteracting = true;
    // No new compute was started, so the drop from 50 to 30 shows that the budget is worked out on
    // each query from the current interaction state.
    EXPECT_FLOAT_EQ(model.GetComputeBudget(), 30.0f);

    CTreeModel fresh;
    fresh.Compute();
    m_app.m_bInteracting = false;
    // Without background computing nothing limits a compute, even after the first one, because it
    // has to finish within its call.
    m_app.m_bBackground = false;
    fresh.RequestFullRecompute();
    fresh.ContinueCompute(nullptr);
    EXPECT_FLOAT_EQ(fresh.GetComputeBudget(), CTreeModel::kfUnlimitedBudget);
}

TEST_F(CTreeModelComputeTest, UnlinkedGeneratorIsNotComputed)
{
    CTreeModel model;
    CGenerator* pBranches = nullptr;
    CGenerator* pTwigs = nullptr;
    BuildTwoLevels(model, pBranches, pTwigs);
    // Created but never attached to a parent, so the order holds only the tree generator, branches
    // and twigs.
    CGenerator* pLoose = model.CreateGenerator(model.FindNodeTemplate(QStringLiteral("Branch")));
    model.ContinueCompute(nullptr);
    EXPECT_EQ(pLoose->GetNodeCount(), 0);
    EXPECT_EQ(model.GetComputeOrder().size(), 3u);
}

TEST_F(CTreeModelComputeTest, DeletingAllObjectsAbandonsAPendingCompute)
{
    m_app.m_bBackground = true;
    CTreeModel model;
    CGenerator* pBranches = nullptr;
    CGenerator* pTwigs = nullptr;
    BuildTwoLevels(model, pBranches, pTwigs);
    model.ContinueCompute(nullptr);

    m_app.m_bInteracting = true;
    g_sGrowth.m_nComputeMs = 35;
    model.SetComputeStyleValue(1);
    model.RequestFullRecompute();
    model.ContinueCompute(nullptr);
    // The rest of the test has meaning only if the compute really stopped halfway.
    ASSERT_TRUE(model.IsComputePending());

    // A document load removes everything before it creates the loaded objects; the next paint
    // must not resume over the deleted generators.
    model.DeleteAllObjects(true, false);
    EXPECT_FALSE(model.IsComputePending());
    EXPECT_TRUE(model.NeedsCompute());
    model.ContinueCompute(nullptr);
    EXPECT_FALSE(model.IsComputePending());
    EXPECT_TRUE(model.GetComputeOrder().empty());
}
