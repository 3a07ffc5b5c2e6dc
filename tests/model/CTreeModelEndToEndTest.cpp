#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/GeneratorSetup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct SComputedTree
{
    int m_nBlankNodes = 0;
    std::vector<float> m_afPositions;
};

// The tree with its "Tree" start node and one generator of blank nodes placed on it by number.
SComputedTree ComputeTreeWithBlanks(int nNumber)
{
    SComputedTree sResult;
    CTreeModel model;
    CNode* pStart = model.GetStartNode();
    EXPECT_NE(pStart, nullptr);
    if (pStart == nullptr)
        return sResult;
    EXPECT_EQ(pStart->GetTypeKey(), "Tree");
    CGenerator* pTree = pStart->GetGenerator();
    CNode* pTemplate = model.FindNodeTemplate(QStringLiteral("Blank"));
    EXPECT_NE(pTemplate, nullptr);
    if (pTree == nullptr || pTemplate == nullptr)
        return sResult;
    // New generators draw their seeds from the clock; the same seeds must give the same tree.
    SetFixedSeeds(pTree, 1234);
    CGenerator* pBlanks = AddTestGenerator(model, {QStringLiteral("Blank"), pTree, 3, 1238});
    if (pBlanks == nullptr)
        return sResult;
    ZelProperty* pNumber = pBlanks->FindProperty(u"Generation:Absolute:Number");
    EXPECT_TRUE(pNumber != nullptr && pNumber->IsSplineProperty());
    static_cast<CSplineProperty*>(pNumber)->SetValue(float(nNumber));

    EXPECT_TRUE(model.ComputeHeadless(0));
    for (CNode* pNode : pBlanks->GetNodes())
    {
        if (pNode == nullptr)
            continue;
        ++sResult.m_nBlankNodes;
        const SVector3 vPosition = pNode->GetStartPosition();
        sResult.m_afPositions.insert(sResult.m_afPositions.end(), {vPosition.x, vPosition.y, vPosition.z});
    }
    return sResult;
}

} // namespace

TEST(CTreeModelEndToEnd, TreeWithBlankNodesComputesHeadlessTheSameEveryTime)
{
    CCaptureConsoleApp app;
    const SComputedTree sFirst = ComputeTreeWithBlanks(5);
    const SComputedTree sSecond = ComputeTreeWithBlanks(5);
    // Every placement yields a node, whether or not knockout removes it.
    EXPECT_EQ(sFirst.m_nBlankNodes, 5);
    EXPECT_EQ(sFirst.m_afPositions, sSecond.m_afPositions);
    // The blanks sit at different places on the disc.
    ASSERT_EQ(sFirst.m_afPositions.size(), 15u);
    EXPECT_NE(sFirst.m_afPositions[0], sFirst.m_afPositions[3]);
    const std::string strOutput = app.TakeText();
    EXPECT_EQ(strOutput.find("<error>"), std::string::npos) << strOutput;
}
