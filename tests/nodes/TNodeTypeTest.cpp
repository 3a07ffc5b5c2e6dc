/*
 * Runs the same four tests over a table of node types, with one row for each type. A row's
 * function makes the fixture's node, and the row's type index finds the registered identity that
 * the node's answers are compared with. The tests also check that nodes of one type share their
 * template tables but keep seed cursors of their own.
 */
#include "nodes/TNodeType.h"

#include "nodes/structural/CBaseNode.h"
#include "nodes/structural/CBaseRefNode.h"
#include "nodes/structural/CBlankNode.h"
#include "nodes/structural/CStartNode.h"
#include "nodes/structural/CTargetNode.h"
#include "nodes/subdiv/CSubDivNode.h"
#include "nodes/NodeTypeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
struct SNodeTypeCase
{
    const char* m_szName;
    ENodeType m_eType;
    CNode* (*m_pCreate)();
};

// Gives the concrete types one function signature, so that a plain function pointer in the table
// can make them. The caller owns the node.
template <class TNode>
CNode* Create()
{
    return new TNode;
}

// Every node type built on TNodeType; a new type adds its row here.
const SNodeTypeCase kaCases[] = {
    {"Start", CStartNode::keNodeType, Create<CStartNode>},
    {"Base", CBaseNode::keNodeType, Create<CBaseNode>},
    {"BaseRef", CBaseRefNode::keNodeType, Create<CBaseRefNode>},
    {"Blank", CBlankNode::keNodeType, Create<CBlankNode>},
    {"Target", CTargetNode::keNodeType, Create<CTargetNode>},
    {"SubDiv", CSubDivNode::keNodeType, Create<CSubDivNode>},
};

class TNodeTypeTest : public testing::TestWithParam<SNodeTypeCase>
{
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so a member initializer may
    // already read it. Each test gets a new node.
    std::unique_ptr<CNode> m_pNode{GetParam().m_pCreate()};
};

// GoogleTest finds this overload by argument lookup and prints the name in messages instead of the
// raw bytes of the row.
void PrintTo(const SNodeTypeCase& typeCase, std::ostream* pStream)
{
    *pStream << typeCase.m_szName;
}

// Becomes the end of the test's name, so the names in the table must be unique and made of
// letters, digits or underscores.
std::string CaseName(const testing::TestParamInfo<SNodeTypeCase>& info)
{
    return info.param.m_szName;
}
} // namespace

TEST_P(TNodeTypeTest, AnswersTheIdentityOfItsRow)
{
    const SNodeTypeIdentity& identity = GetNodeTypeIdentity(GetParam().m_eType);
    EXPECT_EQ(m_pNode->GetNodeTypeIndex(), int(GetParam().m_eType));
    EXPECT_EQ(m_pNode->GetTypeKey().toStdString(), identity.m_szTypeKey);
    EXPECT_EQ(m_pNode->GetDisplayName().toStdString(), identity.m_szDisplayName);
    EXPECT_TRUE(m_pNode->GetClassId() == identity.m_classId);
}

TEST_P(TNodeTypeTest, ClonesAndRegisteredFactoryMakeTheSameType)
{
    const std::unique_ptr<CNode> pClone(m_pNode->Clone());
    ASSERT_NE(pClone, nullptr);
    EXPECT_NE(pClone.get(), m_pNode.get());
    // typeid on a dereferenced polymorphic pointer gives the dynamic type, so a clone that is
    // merely a base class would fail.
    EXPECT_EQ(typeid(*pClone), typeid(*m_pNode));

    const std::unique_ptr<CNode> pMade(
        CreateNodeOfType(QString::fromLatin1(GetNodeTypeIdentity(GetParam().m_eType).m_szClassName)));
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(typeid(*pMade), typeid(*m_pNode));
}

TEST_P(TNodeTypeTest, NodesOfTheTypeShareOneCompleteTemplate)
{
    const std::unique_ptr<CNode> pOther(GetParam().m_pCreate());
    // The addresses are compared, not the contents: two equal copies would not pass.
    EXPECT_EQ(&pOther->GetPropertyTemplates(), &m_pNode->GetPropertyTemplates());
    EXPECT_EQ(&pOther->GetPropertyOrder(), &m_pNode->GetPropertyOrder());
    EXPECT_EQ(&pOther->GetSeedNames(), &m_pNode->GetSeedNames());
    EXPECT_EQ(&pOther->GetPropertyNameMap(), &m_pNode->GetPropertyNameMap());

    // The creation order names every record once.
    const size_t nRecords = m_pNode->GetPropertyTemplates().size();
    ASSERT_GT(nRecords, 0u);
    // Sorted, the order must read 0, 1, 2 up to nRecords - 1, so a missing, doubled or
    // out-of-range record number shows up.
    std::vector<int> anOrder = m_pNode->GetPropertyOrder();
    std::sort(anOrder.begin(), anOrder.end());
    std::vector<int> anExpected(nRecords);
    std::iota(anExpected.begin(), anExpected.end(), 0);
    EXPECT_EQ(anOrder, anExpected);

    // Built once: asking again keeps the records in place.
    const SPropertyTemplate* pFirst = m_pNode->GetPropertyTemplates().data();
    m_pNode->BuildPropertyTemplate();
    EXPECT_EQ(m_pNode->GetPropertyTemplates().data(), pFirst);
    EXPECT_EQ(m_pNode->GetPropertyTemplates().size(), nRecords);
}

TEST_P(TNodeTypeTest, EveryDeclaredSeedHasACursorOfItsOwnPerNode)
{
    const std::unique_ptr<CNode> pOther(GetParam().m_pCreate());
    const int nSeeds = int(m_pNode->GetSeedNames().size());
    ASSERT_GT(nSeeds, 0);
    for (int i = 0; i < nSeeds; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_pNode->GetSeedNames()[size_t(i)].startsWith(QStringLiteral("Random Seeds:")));
        std::uint32_t* pCursor = m_pNode->GetSeedCounter(i);
        ASSERT_NE(pCursor, nullptr);
        EXPECT_EQ(*pCursor, 0u);
        // A cursor shared between two nodes would let one node's random draws shift the other's.
        EXPECT_NE(pCursor, pOther->GetSeedCounter(i));
        for (int j = 0; j < i; ++j)
            EXPECT_NE(pCursor, m_pNode->GetSeedCounter(j));
    }
    // The first index on either side of the valid range 0 to nSeeds - 1 answers null.
    EXPECT_EQ(m_pNode->GetSeedCounter(-1), nullptr);
    EXPECT_EQ(m_pNode->GetSeedCounter(nSeeds), nullptr);
}

INSTANTIATE_TEST_SUITE_P(NodeTypes, TNodeTypeTest, testing::ValuesIn(kaCases), CaseName);
