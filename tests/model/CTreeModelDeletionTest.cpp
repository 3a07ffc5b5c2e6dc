/*
 * Checks what the tree model leaves behind after objects are deleted: generators, links, hover and
 * edited-node pointers, undo labels, redraws and a lighting weight. Each test builds an
 * application object first and a model after it, hangs a few generators below one another, and
 * computes headlessly where it needs nodes. Deletion then goes either through DeleteObjects, with
 * an explicit list and a flag for undo recording, or through DeleteSelectedObjects, which works
 * from the selection. The results are read back from the model and from the counters and labels
 * the application gathered meanwhile.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "model/generators/CLink.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/SGlobalLighting.h"
#include "scene/helpers/ZelLight.h"
#include "tests/model/RecordingApp.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Answers yes to every edit-loss question, so the answer never holds a deletion up, and keeps the
// count of questions so that a test can tell "asked and agreed" from "never asked". The redraw and
// property bar counters the tests read come from the base class.
class CDeletionApp : public CRecordingApp
{
public:
    bool GetWarnOnEditLoss() override { return m_bWarn; }
    bool ConfirmEditLoss(int /*nCount*/) override
    {
        ++m_nQuestions;
        return true;
    }
    void AddUndo(ZelBase* /*pObject*/, const QString& strLabel, bool /*bCreated*/) override
    {
        // Only the label is kept: the list holds no pointer to an object that the deletion is
        // about to remove.
        m_astrUndo.push_back(strLabel);
    }
    bool m_bWarn = true;
    int m_nQuestions = 0;
    std::vector<QString> m_astrUndo;
};

// Compares addresses and never looks inside pGenerator, so it can be asked about a generator that
// has already been deleted.
bool HasGenerator(const CTreeModel& model, const CGenerator* pGenerator)
{
    for (const CGenerator* p : model.GetGenerators())
    {
        if (p == pGenerator)
            return true;
    }
    return false;
}

} // namespace

// The flag passed to DeleteObjects decides about undo recording alone; the generator's links have
// to go with it in both cases.
TEST(CTreeModelDeletion, UnrecordedGeneratorDeletionStillRemovesItsLinks)
{
    CDeletionApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    CGenerator* pBlanks = AddTestGenerator(model, {QStringLiteral("Blank"), pTree});
    ASSERT_NE(pBlanks, nullptr);
    // Exactly one link exists before the deletion, so the empty list further down shows a removal
    // and not a link that was never made.
    ASSERT_EQ(model.GetLinks().size(), 1u);

    EXPECT_TRUE(model.DeleteObjects({pBlanks}, false));
    EXPECT_FALSE(HasGenerator(model, pBlanks));
    EXPECT_TRUE(model.GetLinks().empty());
    EXPECT_TRUE(app.m_astrUndo.empty());
}

TEST(CTreeModelDeletion, RecordedGeneratorDeletionSnapshotsLinkAndGenerator)
{
    CDeletionApp app;
    CTreeModel model;
    CGenerator* pBlanks = AddTestGenerator(model, {QStringLiteral("Blank")});
    ASSERT_NE(pBlanks, nullptr);

    EXPECT_TRUE(model.DeleteObjects({pBlanks}, true));
    EXPECT_TRUE(model.GetLinks().empty());
    // One listed generator gives two entries, because the link that goes with it gets a snapshot
    // of its own. Only the label of the first is compared.
    ASSERT_EQ(app.m_astrUndo.size(), 2u);
    EXPECT_EQ(app.m_astrUndo[0], QStringLiteral("object deletion"));
    EXPECT_GT(app.m_nRedraws, 0);
}

TEST(CTreeModelDeletion, DeletingGeneratorClearsHoverAndEditedNode)
{
    CDeletionApp app;
    app.m_nManipulatorMode = 0;
    CTreeModel model;
    CGenerator* pBlanks = AddTestGenerator(model, {QStringLiteral("Blank")});
    ASSERT_NE(pBlanks, nullptr);
    // The compute gives the generator its nodes; one of them is needed as the edited node.
    ASSERT_TRUE(model.ComputeHeadless(0));
    CNode* pNode = nullptr;
    for (CNode* p : pBlanks->GetNodes())
    {
        // The node list can hold null entries, so the loop keeps the first live node and passes
        // over the rest.
        if (p != nullptr && pNode == nullptr)
            pNode = p;
    }
    ASSERT_NE(pNode, nullptr);
    model.SetHoverObject(pBlanks);
    model.SetEditedNode(pNode);
    // Both pointers are confirmed as set, so finding them null afterwards is the work of the
    // deletion.
    ASSERT_EQ(model.GetHoverObject(), pBlanks);
    ASSERT_EQ(model.GetEditedNode(), pNode);

    EXPECT_TRUE(model.DeleteObjects({pBlanks}, true));
    EXPECT_EQ(model.GetHoverObject(), nullptr);
    EXPECT_EQ(model.GetEditedNode(), nullptr);
    // The focus node is not set by this test, but it must not point at a node of the deleted
    // generator either.
    EXPECT_EQ(model.GetFocusNode(), nullptr);
}

TEST(CTreeModelDeletion, CollapsedGeneratorTakesItsDescendantsOnce)
{
    CDeletionApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    CGenerator* pFirst = AddTestGenerator(model, {QStringLiteral("Blank"), pTree});
    ASSERT_NE(pFirst, nullptr);
    CGenerator* pSecond = AddTestGenerator(model, {QStringLiteral("Blank"), pFirst});
    CGenerator* pThird = AddTestGenerator(model, {QStringLiteral("Blank"), pSecond});
    ASSERT_NE(pThird, nullptr);
    // Collapsing the first generator makes its deletion cover the two below it as well, although
    // the list need not name them.
    pFirst->ToggleCollapsed(1.0f);
    ASSERT_TRUE(pFirst->IsCollapsed());

    // Named twice, and one of the hidden generators named as well.
    EXPECT_TRUE(model.DeleteObjects({pFirst, pFirst, pThird}, true));
    // Four generators minus three leaves the tree generator. The third was reachable twice, by its
    // own entry and as a descendant of the first, and the first was listed twice; each must be
    // deleted just once.
    ASSERT_EQ(model.GetGenerators().size(), 1u);
    EXPECT_EQ(model.GetGenerators()[0], pTree);
    EXPECT_TRUE(model.GetLinks().empty());
    // The compute order is a list of its own and must drop the deleted generators too, or the next
    // compute would walk over dangling pointers.
    EXPECT_EQ(model.GetComputeOrder().size(), 1u);
}

TEST(CTreeModelDeletion, EmptyListStillRefreshes)
{
    CDeletionApp app;
    CTreeModel model;
    // Cleared after the model is built, so the single redraw and the single property bar refresh
    // belong to DeleteObjects alone.
    app.ClearCounts();
    EXPECT_TRUE(model.DeleteObjects({}, true));
    EXPECT_EQ(app.m_nRedraws, 1);
    EXPECT_EQ(app.m_nPropertyBarRefreshes, 1);
}

TEST(CTreeModelDeletion, NoEditsMeansNoQuestion)
{
    CDeletionApp app;
    CTreeModel model;
    CGenerator* pBlanks = AddTestGenerator(model, {QStringLiteral("Blank")});
    std::vector<CGenerator*> apGenerators = {model.GetTreeGenerator(), pBlanks};
    // Nothing has been computed or edited here, so the count is 0 with the warning on; the second
    // call expects the same with the warning off.
    EXPECT_EQ(model.CountNodeEditsAtRisk(apGenerators, true), 0u);
    app.m_bWarn = false;
    EXPECT_EQ(model.CountNodeEditsAtRisk(apGenerators, true), 0u);
    EXPECT_TRUE(model.DeleteObjects({pBlanks}, true));
    EXPECT_EQ(app.m_nQuestions, 0);
}

TEST(CTreeModelDeletion, SelectedTreeGeneratorIsNeverDeleted)
{
    CDeletionApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    pTree->SetSelected(true);
    // Cleared after the selection is made, so that the one redraw counted below comes from the
    // deletion call. It redraws even though nothing was removed.
    app.ClearCounts();
    model.DeleteSelectedObjects();
    EXPECT_TRUE(HasGenerator(model, pTree));
    EXPECT_EQ(app.m_nRedraws, 1);
}

TEST(CTreeModelDeletion, SelectedGeneratorGoesWithItsLinks)
{
    CDeletionApp app;
    app.m_nManipulatorMode = 0;
    CTreeModel model;
    CGenerator* pFirst = AddTestGenerator(model, {QStringLiteral("Blank")});
    // The first generator is not collapsed here, so the second one survives its deletion, unlike
    // the descendants of a collapsed generator. It merely loses the link that led to it.
    CGenerator* pSecond = AddTestGenerator(model, {QStringLiteral("Blank"), pFirst});
    ASSERT_NE(pSecond, nullptr);
    pFirst->SetSelected(true);
    model.SetHoverObject(pFirst);

    model.DeleteSelectedObjects();
    EXPECT_FALSE(HasGenerator(model, pFirst));
    EXPECT_TRUE(HasGenerator(model, pSecond));
    EXPECT_TRUE(model.GetLinks().empty());
    EXPECT_EQ(model.GetHoverObject(), nullptr);
}

TEST(CTreeModelDeletion, NodeListedWithItsParentIsDeletedOnce)
{
    CDeletionApp app;
    CTreeModel model;
    CGenerator* pBlanks = AddTestGenerator(model, {QStringLiteral("Blank")});
    ASSERT_NE(pBlanks, nullptr);
    // With this mode and an absolute number of 2 the compute makes two live nodes, which is
    // asserted before they are indexed.
    pBlanks->FindProperty(u"Generation:Mode")->SetInt(3);
    ZelProperty* pNumber = pBlanks->FindProperty(u"Generation:Absolute:Number");
    // The type is checked before the static_cast below, which would not notice a property of
    // another kind.
    ASSERT_TRUE(pNumber != nullptr && pNumber->IsSplineProperty());
    static_cast<CSplineProperty*>(pNumber)->SetValue(2.0f);
    ASSERT_TRUE(model.ComputeHeadless(0));
    std::vector<CNode*> apLive;
    for (CNode* pNode : pBlanks->GetNodes())
    {
        if (pNode != nullptr)
            apLive.push_back(pNode);
    }
    ASSERT_EQ(apLive.size(), 2u);
    // One node hung below the other: deleting the upper one takes the lower one along.
    CNode* pUpper = apLive[0];
    CNode* pLower = apLive[1];
    // The node is taken from its old parent first, so that it hangs in one place only when it is
    // added below the other.
    pLower->GetParent()->RemoveChild(pLower, true);
    pUpper->AddChild(pLower, true);

    // The child is listed before its parent, so it can be reached by its own entry and again
    // through the upper node. A second deletion of it would touch freed memory.
    EXPECT_TRUE(model.DeleteObjects({pLower, pUpper}, false));
    // Passes whether the deleted nodes leave null entries or the list shrinks; what it rules out
    // is a pointer that stays behind.
    for (CNode* pNode : pBlanks->GetNodes())
        EXPECT_EQ(pNode, nullptr);
}

// Deletes each position of a chain of three generators in turn and checks that no surviving link
// or hover pointer refers to the one removed.
TEST(CTreeModelDeletion, DeletionLeavesNoLinkOrHoverOnAMissingGenerator)
{
    struct SCase
    {
        const char* m_pName;
        int m_nDeleted; // 0, 1 or 2 along the chain below the tree generator
        bool m_bRecordUndo;
    };
    const SCase aCases[] = {
        {"first, recorded", 0, true},
        {"middle, recorded", 1, true},
        {"last, recorded", 2, true},
        {"middle, unrecorded", 1, false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        // Application and model are built anew for each case, so a deletion in one case cannot
        // affect the next.
        CDeletionApp app;
        app.m_nManipulatorMode = 0;
        CTreeModel model;
        std::vector<CGenerator*> apChain;
        CGenerator* pParent = model.GetTreeGenerator();
        for (int i = 0; i < 3; ++i)
        {
            // Each new generator becomes the parent of the next, which gives three links: tree to
            // 0, 0 to 1 and 1 to 2.
            pParent = AddTestGenerator(model, {QStringLiteral("Blank"), pParent});
            ASSERT_NE(pParent, nullptr);
            apChain.push_back(pParent);
        }
        ASSERT_TRUE(model.ComputeHeadless(0));
        CGenerator* pDeleted = apChain[size_t(sCase.m_nDeleted)];
        CNode* pHovered = nullptr;
        for (CNode* pNode : pDeleted->GetNodes())
        {
            if (pNode != nullptr && pHovered == nullptr)
                pHovered = pNode;
        }
        // Hovers a node of the generator where there is one, otherwise the generator itself. The
        // hover must be cleared either way.
        model.SetHoverObject(pHovered != nullptr ? static_cast<ZelDisplayObject*>(pHovered) : pDeleted);

        EXPECT_TRUE(model.DeleteObjects({pDeleted}, sCase.m_bRecordUndo));
        EXPECT_FALSE(HasGenerator(model, pDeleted));
        EXPECT_EQ(model.GetHoverObject(), nullptr);
        for (const CLink* pLink : model.GetLinks())
        {
            EXPECT_TRUE(HasGenerator(model, pLink->GetSource()));
            EXPECT_TRUE(HasGenerator(model, pLink->GetTarget()));
        }
        // The chain minus the two links that touched the deleted generator (one for the last).
        EXPECT_EQ(model.GetLinks().size(), sCase.m_nDeleted == 2 ? 2u : 1u);
        // What is left must still compute. After a middle deletion, for instance, the last
        // generator remains without an incoming link.
        EXPECT_TRUE(model.ComputeHeadless(0));
    }
}

// Runs the same loss through both deletion routes, since each has to bring the lighting up to date
// by itself.
TEST(CTreeModelDeletion, LosingTheLastProjectingForceZeroesTheLightsProjectorWeight)
{
    struct SCase
    {
        const char* szName;
        bool bSelectionDeletion;
    };
    for (const SCase& c : {SCase{"listed", false}, SCase{"selected", true}})
    {
        SCOPED_TRACE(c.szName);
        CDeletionApp app;
        CTreeModel model;
        CForceObject* pForce = model.CreateForce(CForceObject::knTypeGeometry);
        ASSERT_NE(pForce, nullptr);
        pForce->FindProperty(u"Force:Normals projection")->SetInt(1);
        model.GetLight()->GetLightProperty(ZelLight::LP_WORLD_PROJECTORS)->SetReal(0.75);
        model.GetLight()->PushGlobalLighting();
        // Confirms that the pushed weight arrived in the global lighting while a projecting force
        // exists. The test does not push again, so the 0 expected below must come from the
        // deletion.
        ASSERT_FLOAT_EQ(model.GetGlobalLighting().m_afSecond[2], 0.75f);

        if (c.bSelectionDeletion)
        {
            pForce->SetSelected(true);
            model.DeleteSelectedObjects();
        }
        else
        {
            EXPECT_TRUE(model.DeleteObjects({pForce}, false));
        }
        EXPECT_FLOAT_EQ(model.GetGlobalLighting().m_afSecond[2], 0.0f);
    }
}
