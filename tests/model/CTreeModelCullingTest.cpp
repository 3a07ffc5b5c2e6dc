/*
 * Checks how the model culls overlapping proxies and brings proxies and leaves back, including
 * what happens when the user cancels. The fixture makes its document the active one and adds a
 * generator of proxies, which AddProxy fills with spheres of chosen centre, radius and sort key.
 * CCullingProgressApp stands between model and user: it records titles and steps, and answers a
 * step with false from a chosen index on. The tests then read the nodes' culled state next to that
 * record.
 */
#include "model/CTreeModel.h"

#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace
{

inline constexpr char g_szCullingProxyKey[] = "Proxy";
inline constexpr char g_szCullingLeafKey[] = "Leaf";

// A proxy sphere at a point; its own cull switch may refuse culling.
class CCullingProxyNode : public TModelTestNode<g_szCullingProxyKey>
{
public:
    CCullingProxyNode(const SVector3& vecCentre, float fRadius, float fSortKey)
        : m_vecCentre(vecCentre), m_fRadius(fRadius), m_fSortKey(fSortKey)
    {
        // Marks the position as valid from the start, because the cull treats a proxy without one
        // differently.
        SetState(NS_VALID_POSITION, true);
    }
    bool IsProxy() const override { return true; }
    float GetProxyRadius() const override { return m_fRadius; }
    float GetProxySortKey() const override { return m_fSortKey; }
    SVector3 GetPosition() const override { return m_vecCentre; }
    bool HasValidPosition() const override { return TestState(NS_VALID_POSITION); }
    // With the switch off, a request to cull turns into a request to show, so the node can never
    // become culled. Requests to show pass through in either case.
    void SetCulled(bool bCulled) override { CNode::SetCulled(bCulled && m_bCullSwitch); }

    SVector3 m_vecCentre;
    float m_fRadius;
    float m_fSortKey;
    bool m_bCullSwitch = true;
};

// A leaf that leaf collision may cull and move apart.
class CCullingLeafNode : public TModelTestNode<g_szCullingLeafKey>
{
public:
    bool IsLeafCullable() const override { return true; }
    // Only counts the calls, so a test can tell a leaf that was skipped from one that was visited
    // twice.
    void RestorePosition() override { ++m_nRestored; }
    int m_nRestored = 0;
};

// Answers a progress step false from a chosen index on and counts what it was asked.
class CCullingProgressApp : public CDocumentTestApp
{
public:
    bool BeginProgress(const QString& strTitle, int nTotal, bool /*bFlag*/) override
    {
        m_astrTitles.push_back(strTitle);
        m_nTotal = nTotal;
        return true;
    }
    bool StepProgress(int nIndex, const QString& strText) override
    {
        m_astrSteps.push_back(strText);
        // A negative m_nCancelFrom never cancels. With 1, step 0 is allowed and step 1 is the
        // first to be refused.
        return m_nCancelFrom < 0 || nIndex < m_nCancelFrom;
    }
    void EndProgress() override { ++m_nEnded; }
    // Forgets what the document's own set-up reported.
    void ClearRecord()
    {
        m_astrTitles.clear();
        m_astrSteps.clear();
        // Set to -1 and not 0, so that a reported total of 0 can be told from no report at all.
        m_nTotal = -1;
        m_nEnded = 0;
    }
    bool IsLoading() override { return m_bLoading; }

    std::vector<QString> m_astrTitles;
    std::vector<QString> m_astrSteps;
    int m_nTotal = -1;
    int m_nEnded = 0;
    int m_nCancelFrom = -1;
    bool m_bLoading = false;
};

class CTreeModelCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.SetActiveDocument(&m_document);
        m_pProxies = AddTestGenerator(Model(), &m_proxyTemplate);
    }
    // Takes the document out of the application before the fixture destroys it.
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    CTreeModel& Model() { return m_document.GetModel(); }
    // The node is handed to the generator; the returned pointer is only for checks and holds until
    // the generator's nodes are deleted.
    CCullingProxyNode* AddProxy(const SVector3& vecCentre, float fRadius, float fSortKey)
    {
        auto* pProxy = new CCullingProxyNode(vecCentre, fRadius, fSortKey);
        m_pProxies->AddNode(pProxy);
        return pProxy;
    }

    // Generators receive these templates by address. Members are destroyed in reverse order, so
    // the templates and the application must stay declared above the document to outlive it.
    CCullingProxyNode m_proxyTemplate{SVector3(), 0.0f, 0.0f};
    CCullingLeafNode m_leafTemplate;
    CCullingProgressApp m_app;
    CTreeDocument m_document;
    CGenerator* m_pProxies = nullptr;
};

} // namespace

TEST_F(CTreeModelCullingTest, OverlappingProxiesKeepTheLargerSortKey)
{
    struct SCase
    {
        float fGap;
        float fScale;
        bool bSmallerKept;
    };
    // The radii add up to 2. A gap of 1.5 overlaps at scale 1, so the proxy with the smaller key
    // goes; at scale 0.5 the reach is only 1 and both stay. A gap of exactly 2 is mere contact and
    // does not count as overlap.
    const SCase aCases[] = {{1.5f, 1.0f, false}, {1.5f, 0.5f, true}, {2.0f, 1.0f, true}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fGap);
        SCOPED_TRACE(c.fScale);
        m_pProxies->DeleteAllNodes();
        Model().SetProxyCollisionScale(c.fScale, false);
        CCullingProxyNode* pSmall = AddProxy(SVector3(0, 0, 0), 1.0f, 1.0f);
        CCullingProxyNode* pLarge = AddProxy(SVector3(c.fGap, 0, 0), 1.0f, 5.0f);
        Model().CullProxies();
        EXPECT_FALSE(pLarge->IsCulled());
        EXPECT_EQ(pSmall->IsCulled(), !c.bSmallerKept);
    }
    EXPECT_EQ(m_app.m_astrTitles.back(), QStringLiteral("Culling Proxies"));
    EXPECT_EQ(m_app.m_astrSteps.back(), QStringLiteral("Pass 1 of 2"));
}

TEST_F(CTreeModelCullingTest, ProxiesWithoutPositionOrOwnSwitchAreLeftAlone)
{
    CCullingProxyNode* pNoPosition = AddProxy(SVector3(10, 0, 0), 1.0f, 9.0f);
    pNoPosition->SetState(CNode::NS_VALID_POSITION, false);
    CCullingProxyNode* pUnswitched = AddProxy(SVector3(0, 0, 0), 1.0f, 1.0f);
    pUnswitched->m_bCullSwitch = false;
    // Overlaps the switched-off proxy and has the larger key, 5 against 1, so that proxy would be
    // culled if its own switch did not refuse.
    AddProxy(SVector3(0.5f, 0, 0), 1.0f, 5.0f);
    Model().CullProxies();
    // The proxy without a valid position ends up culled although it has the largest key and lies
    // about 10 units from the others, out of reach of radii adding up to 2.
    EXPECT_TRUE(pNoPosition->IsCulled());
    EXPECT_FALSE(pUnswitched->IsCulled());
}

TEST_F(CTreeModelCullingTest, CancelledCullPutsEveryProxyBackAsItWas)
{
    CCullingProxyNode* pFirst = AddProxy(SVector3(0, 0, 0), 1.0f, 3.0f);
    CCullingProxyNode* pSecond = AddProxy(SVector3(10, 0, 0), 1.0f, 2.0f);
    CCullingProxyNode* pAlreadyCulled = AddProxy(SVector3(20, 0, 0), 1.0f, 1.0f);
    // Culled beforehand to show that cancelling brings back the earlier state of each proxy and
    // does not simply show them all.
    pAlreadyCulled->SetCulled(true);
    m_app.m_nCancelFrom = 1;
    m_app.ClearRecord();
    Model().CullProxies();
    EXPECT_FALSE(pFirst->IsCulled());
    EXPECT_FALSE(pSecond->IsCulled());
    EXPECT_TRUE(pAlreadyCulled->IsCulled());
    // The progress display must be closed after a cancel as well.
    EXPECT_EQ(m_app.m_nEnded, 1);
}

TEST_F(CTreeModelCullingTest, RestoringStopsAfterTheCancelledStep)
{
    std::vector<CCullingProxyNode*> apProxies;
    for (int i = 0; i < 3; ++i)
    {
        apProxies.push_back(AddProxy(SVector3(float(i), 0, 0), 1.0f, 1.0f));
        apProxies.back()->SetCulled(true);
    }
    m_app.m_nCancelFrom = 1;
    Model().RestoreProxies();
    EXPECT_FALSE(apProxies[0]->IsCulled());
    // The refused step does not undo its own proxy: index 1 is restored and the loop ends before
    // index 2. Unlike a cancelled cull, the work already done stays.
    EXPECT_FALSE(apProxies[1]->IsCulled());
    EXPECT_TRUE(apProxies[2]->IsCulled());
    EXPECT_EQ(m_app.m_astrTitles.back(), QStringLiteral("Restoring Proxies"));
    // The number in the text is the step's index counted from 0, so this is the second proxy.
    EXPECT_EQ(m_app.m_astrSteps.back(), QStringLiteral("Proxy 1 of 3"));
    EXPECT_EQ(m_app.m_nTotal, 3);
}

TEST_F(CTreeModelCullingTest, WithoutProxiesTheProgressOnlyOpensAndCloses)
{
    m_app.ClearRecord();
    Model().CullProxies();
    EXPECT_EQ(m_app.m_nTotal, 0);
    EXPECT_TRUE(m_app.m_astrSteps.empty());
    EXPECT_EQ(m_app.m_nEnded, 1);
}

TEST_F(CTreeModelCullingTest, CulledLeavesComeBackExceptDuringALoad)
{
    CGenerator* pLeaves = AddTestGenerator(Model(), &m_leafTemplate);
    auto* pLeaf = new CCullingLeafNode;
    pLeaves->AddNode(pLeaf);
    pLeaf->SetCulled(true);

    m_app.m_bLoading = true;
    m_app.ClearRecord();
    Model().RestoreCulledLeaves(0);
    EXPECT_TRUE(pLeaf->IsCulled());
    // During a load the call returns before it even opens the progress display.
    EXPECT_TRUE(m_app.m_astrTitles.empty());

    m_app.m_bLoading = false;
    Model().RestoreCulledLeaves(0);
    EXPECT_FALSE(pLeaf->IsCulled());
    EXPECT_EQ(m_app.m_astrTitles.back(), QStringLiteral("Restoring culled leaves"));
}

TEST_F(CTreeModelCullingTest, LeafPositionsAreRestoredDownTheNodeTree)
{
    CTestStartNode root;
    CNode* pOriginalStart = Model().GetStartNode();
    // The root lives on the stack of this test, while the document lasts until the fixture is
    // destroyed. The original start node therefore has to be put back before the test ends.
    Model().SetStartNode(&root);
    CGenerator* pLeaves = AddTestGenerator(Model(), &m_leafTemplate);
    auto* pLeaf = new CCullingLeafNode;
    auto* pDeeper = new CCullingLeafNode;
    pLeaves->AddNode(pLeaf);
    pLeaves->AddNode(pDeeper);
    root.AddChild(pLeaf, true);
    // The deeper leaf hangs below the first one and not below the root, so it is reached only if
    // the walk goes on past the first level.
    pLeaf->AddChild(pDeeper, true);

    Model().RestoreLeafPositions();

    EXPECT_EQ(pLeaf->m_nRestored, 1);
    EXPECT_EQ(pDeeper->m_nRestored, 1);
    EXPECT_EQ(m_app.m_astrTitles.back(), QStringLiteral("Restoring leaf positions"));
    // Undoes the links from the bottom up, so the root no longer refers to leaves owned by the
    // generator when it goes out of scope.
    pLeaf->RemoveChild(pDeeper, true);
    root.RemoveChild(pLeaf, true);
    Model().SetStartNode(pOriginalStart);
}
