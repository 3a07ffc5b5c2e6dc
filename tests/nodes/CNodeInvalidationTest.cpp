/*
 * Builds small trees of probe nodes and checks how CNode spreads its dirty flags, when a node
 * reports that it must be drawn, and which children pruning deletes. The tests on a chain share
 * SChain, which links three nodes and then wipes their flags, so a flag seen afterwards was raised
 * by the call under test. The pruning test instead needs heap nodes registered with generators of
 * a real model, and reads the order of deletion from a log.
 */
#include "nodes/CNode.h"

#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/ProbeNode.h"
#include "tests/support/GeneratorSetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using NodeBaseTests::CProbeNode;

namespace
{
// Leaves other state bits alone, NS_BATCHES_SUBMITTED among them.
void ClearEveryDirtyFlag(CNode& node)
{
    node.SetState(CNode::NS_STRUCTURE_DIRTY, false);
    node.SetState(CNode::NS_GEOMETRY_DIRTY, false);
    node.SetState(CNode::NS_CHILDREN_DIRTY, false);
    node.SetState(CNode::NS_PARENT_GEOMETRY_CHANGED, false);
}

// A parent, a child and a grandchild, linked; unlinked again before they go.
struct SChain
{
    SChain()
    {
        parent.AddChild(&child, true);
        child.AddChild(&grandchild, true);
        // Wiped only after linking, so that nothing AddChild may have raised can pass for a
        // result.
        for (CProbeNode* pNode : {&parent, &child, &grandchild})
            ClearEveryDirtyFlag(*pNode);
    }
    // Members are destroyed in reverse order, the grandchild first, so the links are undone here
    // while all three nodes still exist.
    ~SChain()
    {
        child.RemoveChild(&grandchild, true);
        parent.RemoveChild(&child, true);
    }
    CProbeNode parent;
    CProbeNode child;
    CProbeNode grandchild;
};
} // namespace

TEST(CNode, InvalidateMarksAllThreeLevels)
{
    CProbeNode node;
    ClearEveryDirtyFlag(node);
    // Set beforehand, so that finding it clear below shows Invalidate dropped it.
    node.SetState(CNode::NS_BATCHES_SUBMITTED, true);
    node.Invalidate();
    EXPECT_TRUE(node.TestState(CNode::NS_STRUCTURE_DIRTY));
    EXPECT_TRUE(node.TestState(CNode::NS_GEOMETRY_DIRTY));
    EXPECT_TRUE(node.TestState(CNode::NS_CHILDREN_DIRTY));
    EXPECT_FALSE(node.TestState(CNode::NS_BATCHES_SUBMITTED));
}

TEST(CNode, InvalidateGeometryMarksTheDependentSubtreeOnce)
{
    SChain chain;
    // Both descendants must opt in, because the walk goes no deeper than a node that does not
    // follow its parent.
    chain.child.m_bDependsOnParentGeometry = true;
    chain.grandchild.m_bDependsOnParentGeometry = true;
    chain.parent.InvalidateGeometry();
    EXPECT_TRUE(chain.parent.TestState(CNode::NS_GEOMETRY_DIRTY));
    EXPECT_FALSE(chain.parent.TestState(CNode::NS_STRUCTURE_DIRTY));
    for (CProbeNode* pNode : {&chain.child, &chain.grandchild})
    {
        EXPECT_TRUE(pNode->TestState(CNode::NS_GEOMETRY_DIRTY));
        EXPECT_TRUE(pNode->TestState(CNode::NS_PARENT_GEOMETRY_CHANGED));
    }

    // Already dirty: the walk is not repeated.
    ClearEveryDirtyFlag(chain.child);
    ClearEveryDirtyFlag(chain.grandchild);
    // The parent kept its geometry flag from the first call; only its descendants were wiped. That
    // flag alone ends this call early.
    chain.parent.InvalidateGeometry();
    EXPECT_FALSE(chain.child.TestState(CNode::NS_GEOMETRY_DIRTY));
    EXPECT_FALSE(chain.grandchild.TestState(CNode::NS_GEOMETRY_DIRTY));
}

TEST(CNode, InvalidateGeometryStopsAtAChildThatDoesNotFollowItsParent)
{
    SChain chain;
    // The grandchild would follow, but the child between keeps its default and so shields it.
    chain.grandchild.m_bDependsOnParentGeometry = true;
    chain.parent.InvalidateGeometry();
    EXPECT_FALSE(chain.child.TestState(CNode::NS_GEOMETRY_DIRTY));
    EXPECT_FALSE(chain.grandchild.TestState(CNode::NS_GEOMETRY_DIRTY));
}

TEST(CNode, InvalidateSubdivisionInvalidatesTheOwningCage)
{
    SChain chain;
    CProbeNode cage;
    ClearEveryDirtyFlag(cage);
    // The cage is set on the root only, so a call on the grandchild has to climb two levels to
    // find it.
    chain.parent.m_pCage = &cage;
    chain.grandchild.InvalidateSubdivision();
    EXPECT_TRUE(chain.grandchild.TestState(CNode::NS_CHILDREN_DIRTY));
    EXPECT_FALSE(chain.grandchild.TestState(CNode::NS_STRUCTURE_DIRTY));
    EXPECT_FALSE(cage.TestState(CNode::NS_STRUCTURE_DIRTY));
    // Without this flag the call above marked just the grandchild's own children level and left
    // the cage untouched.
    chain.grandchild.m_bSubdivisionParticipant = true;
    chain.grandchild.InvalidateSubdivision();
    EXPECT_TRUE(cage.TestState(CNode::NS_STRUCTURE_DIRTY));
}

TEST(CNode, NeedsDrawFindsParentDependentDrawDataBelowADirtyDrawableNode)
{
    struct SCase
    {
        const char* pszName;
        bool bForce;
        bool bParentDrawable;
        bool bParentDirty;
        bool bGrandchildKeeps;
        bool bResult;
    };
    // The child keeps no parent data in any case, so a true result has to come from two levels
    // down. Forcing replaces the drawable and dirty conditions, but not the need for a node that
    // keeps parent data.
    const SCase aCases[] = {
        {"dirty drawable parent", false, true, true, true, true},
        {"clean parent", false, true, false, true, false},
        {"parent not drawable", false, false, true, true, false},
        {"forced", true, false, false, true, true},
        {"nobody keeps parent data", true, true, true, false, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SChain chain;
        // Drawable takes both this flag and NS_HAS_SKIN.
        chain.parent.SetState(CNode::NS_VALID_POSITION, c.bParentDrawable);
        chain.parent.SetState(CNode::NS_HAS_SKIN, c.bParentDrawable);
        chain.parent.SetState(CNode::NS_GEOMETRY_DIRTY, c.bParentDirty);
        chain.grandchild.m_bKeepsParentDrawData = c.bGrandchildKeeps;
        bool bResult = false;
        chain.parent.NeedsDraw(c.bForce, bResult);
        EXPECT_EQ(bResult, c.bResult);
    }
}

TEST(CNode, PruneUnlinkedChildrenDeletesChildrenOfUnlinkedGenerators)
{
    CCaptureConsoleApp app;
    CProbeNode templateNode;
    // Declared outside the block because nodes hold a pointer to it and may still be deleted when
    // the model goes.
    std::vector<std::string> astrDeleted;
    {
        CTreeModel model;
        CGenerator* pParents = model.CreateGenerator(&templateNode);
        CGenerator* pLinked = AddTestGenerator(model, &templateNode, pParents);
        // Created without a parent generator, which makes its nodes the ones to prune.
        CGenerator* pUnlinked = model.CreateGenerator(&templateNode);
        // A fatal assertion inside a helper leaves only that helper, so the test must stop here
        // itself.
        ASSERT_FALSE(HasFailure());

        auto* pParent = new CProbeNode("parent");
        auto* pKept = new CProbeNode("kept");
        auto* pStale = new CProbeNode("stale");
        auto* pStaleChild = new CProbeNode("stale child");
        for (auto [pNode, pGenerator] : {std::pair{pParent, pParents}, std::pair{pKept, pLinked},
                                         std::pair{pStale, pUnlinked}, std::pair{pStaleChild, pUnlinked}})
        {
            // Node and generator are registered with each other, so the node counts below can show
            // that deletion also signs nodes off.
            pNode->SetGenerator(pGenerator);
            pGenerator->AddNode(pNode);
            pNode->m_pDeletionLog = &astrDeleted;
        }
        pParent->AddChild(pKept, true);
        pParent->AddChild(pStale, true);
        pStale->AddChild(pStaleChild, true);
        pParent->GeneratedBy().insert(pLinked);

        pParent->PruneUnlinkedChildren();
        // Children go before their parent, and the kept node is absent from the log.
        EXPECT_EQ(astrDeleted, (std::vector<std::string>{"stale child", "stale"}));
        EXPECT_TRUE(pParent->GeneratedBy().empty());
        ASSERT_EQ(pParent->GetChildCount(), 1);
        EXPECT_EQ(pParent->GetChild(0), pKept);
        EXPECT_EQ(pUnlinked->GetNodeCount(), 0);
        EXPECT_EQ(pLinked->GetNodeCount(), 1);
        astrDeleted.clear();
    }
}
