#include "nodes/CNode.h"

#include "model/generators/CGenerator.h"
#include "tests/nodes/ProbeNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using NodeBaseTests::CProbeNode;

namespace
{
// Generators of three levels and a node tree: root, node, two children, a grandchild under the first.
struct SNodeTree
{
    SNodeTree() : roots(nullptr, &templateNode), nodes(nullptr, &templateNode), leaves(nullptr, &templateNode)
    {
        pRoot = Make("root", roots);
        pNode = Make("node", nodes);
        pFirst = Make("first", leaves);
        pSecond = Make("second", leaves);
        pGrandchild = Make("grandchild", leaves);
        pRoot->AddChild(pNode, true);
        pNode->AddChild(pFirst, true);
        pNode->AddChild(pSecond, true);
        pFirst->AddChild(pGrandchild, true);
    }
    ~SNodeTree()
    {
        roots.DeleteAllNodes();
        nodes.DeleteAllNodes();
        leaves.DeleteAllNodes();
    }
    CProbeNode* Make(const char* pszTag, CGenerator& generator)
    {
        auto* pMade = new CProbeNode(pszTag);
        pMade->SetGenerator(&generator);
        pMade->m_pDeletionLog = &astrDeleted;
        generator.AddNode(pMade);
        return pMade;
    }

    CProbeNode templateNode;
    CGenerator roots;
    CGenerator nodes;
    CGenerator leaves;
    std::vector<std::string> astrDeleted;
    CProbeNode* pRoot = nullptr;
    CProbeNode* pNode = nullptr;
    CProbeNode* pFirst = nullptr;
    CProbeNode* pSecond = nullptr;
    CProbeNode* pGrandchild = nullptr;
};
} // namespace

TEST(CNode, DeleteNodeTakesEveryDescendantOutOfItsGeneratorDeepestFirst)
{
    SNodeTree tree;
    tree.pNode->DeleteNode(true, false, false);
    // Every object was out of its generator's list when it went.
    EXPECT_EQ(tree.astrDeleted, (std::vector<std::string>{"grandchild", "first", "second", "node"}));
    EXPECT_EQ(tree.nodes.GetNodeCount(), 0);
    EXPECT_EQ(tree.leaves.GetNodeCount(), 0);
    EXPECT_EQ(tree.pRoot->GetChildCount(), 0);
}

TEST(CNode, DeleteNodeCanStayInItsGeneratorAndLeaveTheParentsListToTheCaller)
{
    SNodeTree tree;
    CNode* pNode = tree.pNode;
    pNode->DeleteNode(false, true, true);
    EXPECT_EQ(tree.astrDeleted.back(), "node listed");
    EXPECT_EQ(tree.leaves.GetNodeCount(), 0);
    // The entry is the caller's to remove.
    ASSERT_EQ(tree.pRoot->GetChildCount(), 1);
    tree.pRoot->GetChildList().clear();
    // The generator still lists the node: it is the caller's to take out as well.
    tree.nodes.RemoveNode(pNode);
}
