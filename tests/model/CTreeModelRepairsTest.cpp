#include "model/CTreeModel.h"

#include "assets/CAssets.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "model/generators/CLink.h"
#include "tests/model/ModelTestAssets.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/model/UndoTestModel.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

CGenerator* AddRepairBlanks(CTreeModel& model, CGenerator* pParent, const QString& strName)
{
    return UndoTest::AddGeneratorBelow(model, pParent, QStringLiteral("Blank"), strName);
}

inline constexpr char g_szFrondKey[] = "Frond";
inline constexpr char g_szFrondsKey[] = "Fronds";
using CTestFrondNode = TModelTestNode<g_szFrondKey>;
using CTestFrondsNode = TModelTestNode<g_szFrondsKey>;

bool HasRepairGenerator(const CTreeModel& model, const CGenerator* pGenerator)
{
    const std::vector<CGenerator*>& apGenerators = model.GetGenerators();
    return std::find(apGenerators.begin(), apGenerators.end(), pGenerator) != apGenerators.end();
}

// Every link of the model joins two generators the model still holds.
void ExpectNoDanglingLink(const CTreeModel& model)
{
    for (const CLink* pLink : model.GetLinks())
    {
        ASSERT_NE(pLink, nullptr);
        EXPECT_TRUE(HasRepairGenerator(model, pLink->GetSource()));
        EXPECT_TRUE(HasRepairGenerator(model, pLink->GetTarget()));
    }
}

} // namespace

TEST(CTreeModelRepairs, HiddenGeneratorsAreRepairedOrRemovedByName)
{
    // The state a document leaves behind: a generator folded in the editor whose parent link or
    // collapsed parent did not come back.
    struct SCase
    {
        const char* m_pName;
        std::int32_t m_eFadePolicy;
        bool m_bEverLinked;
        bool m_bWithParent;
        bool m_bParentCollapsed;
        bool m_bHiddenByCollapse;
        bool m_bKept;
        bool m_bHiddenAfter;
        std::int32_t m_eFadePolicyAfter;
        const char* m_pMessage;
    };
    const SCase aCases[] = {
        {"stray hidden", 2, false, false, false, false, false, false, 2,
         "<warning> Generator 'stray hidden' was hidden and not connected to the tree; it has been removed.\n"},
        {"once linked", 2, true, false, false, false, true, false, 2, ""},
        {"orphan folded", 2, true, false, false, true, true, false, 0,
         "<note> Generator 'orphan folded' was hidden under a collapsed generator that is gone; it is shown "
         "again.\n"},
        {"parent open", 0, true, true, false, true, true, false, 0,
         "<note> Generator 'parent open' was hidden under a collapsed generator that is gone; it is shown again.\n"},
        {"parent folded", 0, true, true, true, false, true, true, 0, ""},
        {"shown", 0, false, true, false, false, true, false, 0, ""},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        CRecordingApp app;
        CTreeModel model;
        CGenerator* pParent = AddRepairBlanks(model, model.GetTreeGenerator(), QStringLiteral("parent"));
        ASSERT_NE(pParent, nullptr);
        CGenerator* pChild = AddRepairBlanks(model, sCase.m_bWithParent ? pParent : nullptr, QString::fromUtf8(sCase.m_pName));
        ASSERT_NE(pChild, nullptr);
        // A grandchild keeps the removed generator's outgoing link in view.
        CGenerator* pGrandchild = AddRepairBlanks(model, pChild, QStringLiteral("grandchild"));
        ASSERT_NE(pGrandchild, nullptr);
        pChild->SetFadePolicy(sCase.m_eFadePolicy);
        pChild->SetEverBeenLinked(sCase.m_bEverLinked);
        pChild->SetHiddenByCollapse(sCase.m_bHiddenByCollapse);
        pParent->SetCollapsed(sCase.m_bParentCollapsed);
        pGrandchild->SetEverBeenLinked(true);
        app.TakeText();

        model.FixGeneratorHierarchy();
        EXPECT_EQ(app.TakeText(), std::string(sCase.m_pMessage));
        EXPECT_EQ(HasRepairGenerator(model, pChild), sCase.m_bKept);
        ExpectNoDanglingLink(model);
        EXPECT_TRUE(HasRepairGenerator(model, pGrandchild));
        if (!sCase.m_bKept)
        {
            EXPECT_EQ(std::count(model.GetComputeOrder().begin(), model.GetComputeOrder().end(), pChild), 0);
            continue;
        }
        EXPECT_EQ(pChild->IsHiddenByCollapse(), sCase.m_bHiddenAfter);
        EXPECT_EQ(pChild->GetFadePolicy(), sCase.m_eFadePolicyAfter);
        EXPECT_EQ(pParent->IsCollapsedWithChildren(), sCase.m_bParentCollapsed && sCase.m_bWithParent);
    }
}

TEST(CTreeModelRepairs, TreeGeneratorIsNeverRemoved)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    pTree->SetFadePolicy(2);
    pTree->SetEverBeenLinked(false);
    model.FixGeneratorHierarchy();
    EXPECT_TRUE(HasRepairGenerator(model, pTree));
    EXPECT_EQ(app.TakeText(), std::string());
}

TEST(CTreeModelRepairs, LinksToMissingGeneratorsAreRemoved)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pFirst = AddRepairBlanks(model, model.GetTreeGenerator(), QStringLiteral("First"));
    CGenerator* pSecond = AddRepairBlanks(model, pFirst, QStringLiteral("Second"));
    ASSERT_NE(pSecond, nullptr);
    ASSERT_EQ(model.GetLinks().size(), 2u);
    // A reader that could not resolve a link end leaves it empty.
    CLink* pBroken = model.GetLinks()[1];
    pBroken->SetTarget(nullptr);
    app.TakeText();

    model.FixGeneratorHierarchy();
    ASSERT_EQ(model.GetLinks().size(), 1u);
    EXPECT_EQ(model.GetLinks()[0]->GetTarget(), pFirst);
    EXPECT_EQ(app.TakeText(),
              std::string("<warning> The link from 'First' to '(missing)' refers to a missing generator and was removed.\n"));
    ExpectNoDanglingLink(model);
    // The generator that lost its only parent link stays: it was linked once.
    EXPECT_TRUE(HasRepairGenerator(model, pSecond));
}

TEST(CTreeModelRepairs, CollapsedGeneratorWithoutChildrenOpensAgain)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pLeafless = AddRepairBlanks(model, model.GetTreeGenerator(), QStringLiteral("Leafless"));
    CGenerator* pParent = AddRepairBlanks(model, model.GetTreeGenerator(), QStringLiteral("Parent"));
    CGenerator* pChild = AddRepairBlanks(model, pParent, QStringLiteral("Child"));
    CGenerator* pGrandchild = AddRepairBlanks(model, pChild, QStringLiteral("Grandchild"));
    ASSERT_NE(pGrandchild, nullptr);
    pLeafless->SetCollapsed(true);
    pLeafless->SetCollapsedWithChildren(true);
    pParent->SetCollapsed(true);

    model.FixGeneratorHierarchy();
    EXPECT_FALSE(pLeafless->IsCollapsed());
    EXPECT_FALSE(pLeafless->IsCollapsedWithChildren());
    EXPECT_TRUE(pParent->IsCollapsed());
    EXPECT_TRUE(pParent->IsCollapsedWithChildren());
    EXPECT_TRUE(pParent->HasDescendants());
    // Both levels below the collapsed generator are folded.
    EXPECT_TRUE(pChild->IsHiddenByCollapse());
    EXPECT_TRUE(pGrandchild->IsHiddenByCollapse());
}

TEST(CTreeModelRepairs, LegacyCollectionsAreRemovedWithANotice)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bCollection;
        std::size_t m_uMeshesAfter;
        std::string m_strText;
    };
    const SCase aCases[] = {
        {"collection", true, 1u,
         "\n<note> Legacy Collections have been automatically converted to Geometry Forces. You may notice "
         "differences in the model due to algorithm improvements.\n<note> Save the model to remove this notice in "
         "the future.\n"},
        {"plain meshes", false, 2u, ""},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        CRecordingApp app;
        CTreeModel model;
        CAssets assets(nullptr);
        assets.AddMesh("Bark", 4);
        assets.GetMeshes()[assets.AddMesh("Bundle", 5)].Collection = sCase.m_bCollection;
        SetModelAssets(model, &assets);
        app.TakeText();

        model.ConvertLegacyCollections();
        EXPECT_EQ(assets.GetMeshes().size(), sCase.m_uMeshesAfter);
        EXPECT_EQ(assets.FindMeshIndex(4), 0);
        EXPECT_EQ(app.TakeText(), sCase.m_strText);
        SetModelAssets(model, nullptr);
    }
}

TEST(CTreeModelRepairs, OnlyFrondGeneratorsGetCollisionStyleThree)
{
    CRecordingApp app;
    CTestFrondNode frondTemplate;
    CTestFrondsNode frondsTemplate;
    CTreeModel model;
    CGenerator* pFronds = model.CreateGenerator(&frondTemplate);
    CGenerator* pLookalike = model.CreateGenerator(&frondsTemplate);
    CGenerator* pBare = model.CreateGenerator(&frondTemplate);
    ZelProperty* pFrondStyle = pFronds->CreateProperty(QStringLiteral("Collision:Style"), PT_INTEGER, 1);
    ZelProperty* pOtherStyle = pLookalike->CreateProperty(QStringLiteral("Collision:Style"), PT_INTEGER, 1);
    ASSERT_NE(pFrondStyle, nullptr);
    ASSERT_NE(pOtherStyle, nullptr);
    pFrondStyle->SetInt(0);
    pOtherStyle->SetInt(1);

    model.FixLegacyFrondProperties();
    EXPECT_EQ(pFrondStyle->GetInt(), 3);
    // The type key must match exactly.
    EXPECT_EQ(pOtherStyle->GetInt(), 1);
    EXPECT_EQ(pBare->FindProperty(u"Collision:Style"), nullptr);
}

TEST(CTreeModelRepairs, IsolationFlagFollowsTheObjectsOfTheEditingMode)
{
    struct SCase
    {
        const char* m_pName;
        int m_nManipulatorMode;
        bool m_bIsolateGenerator;
        bool m_bIsolateNode;
        bool m_bActive;
    };
    const SCase aCases[] = {
        {"nothing isolated", 0, false, false, false},
        {"generator, generator editing", 0, true, false, true},
        {"generator, node editing", 1, true, false, false},
        {"node, node editing", 1, false, true, true},
        {"node, generator editing", 0, false, true, false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        CRecordingApp app;
        app.m_nManipulatorMode = sCase.m_nManipulatorMode;
        CTreeModel model;
        CGenerator* pBlanks = AddRepairBlanks(model, model.GetTreeGenerator(), QStringLiteral("Blanks"));
        ASSERT_NE(pBlanks, nullptr);
        ASSERT_TRUE(model.ComputeHeadless(0));
        CNode* pNode = nullptr;
        for (CNode* p : pBlanks->GetNodes())
        {
            if (p != nullptr && pNode == nullptr)
                pNode = p;
        }
        ASSERT_NE(pNode, nullptr);
        pBlanks->ZelNode::SetIsolateHidden(sCase.m_bIsolateGenerator);
        pNode->ZelNode::SetIsolateHidden(sCase.m_bIsolateNode);

        model.UpdateIsolationFlag();
        EXPECT_EQ(model.IsIsolationActive(), sCase.m_bActive);
    }
}
