/*
 * Exercises undo and redo of CTreeDocument on small built scenes and on a sample tree. An edit
 * first calls AddUndo, which stores the object's earlier state in an open step; FinalizeUndoStep
 * closes that step and packs its snapshot into bytes. ApplyUndoStep then restores the newest step
 * of one stack and puts the opposite step on the other, so undo and redo are the same call with
 * the stacks swapped. The tests compare property values, whole-model records or placed nodes
 * before and after, and read the app's collected text for error reports.
 */
#include "model/document/CTreeDocument.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "model/generators/CLink.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/UndoTestModel.h"
#include "tests/support/SampleTree.h"
#include "tests/support/NodesPerGenerator.h"

#include <QString>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace UndoTest;

namespace
{

// The integer property that RecordPass changes, so a test can tell from one number which state the
// model is in.
const char* const kpPass = "Generation:Shared:Pass";

// A scene helper with one saved number, standing in for projectors and mesh helpers.
class CTestHelper : public ZelDisplayObject
{
public:
    // The value starts at 1, and the property is kept in a member so that tests can set it without
    // a lookup by name.
    CTestHelper() { m_pValue = CreateProperty(QStringLiteral("Helper:Value"), PT_INTEGER, 1); }
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestHelper"); }
    ZelProperty* m_pValue = nullptr;
};

// Gives each test a document with one generator named Blanks below the tree generator, an empty
// history and a cleared changed flag.
class CTreeDocumentUndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.SetActiveDocument(&m_document);
        // A fixed seed keeps the scene repeatable from run to run.
        Model().ReseedGenerators(1234);
        m_pBlanks = AddGeneratorBelow(Model(), Model().GetTreeGenerator(), QStringLiteral("Blank"),
                                       QStringLiteral("Blanks"));
        // A fatal failure in SetUp makes the test framework skip the test body, so tests may use
        // this pointer unchecked.
        ASSERT_NE(m_pBlanks, nullptr);
        // Building the scene records steps of its own; tests start from an empty history.
        m_document.FinalizeUndoStep();
        // The open step is closed before both stacks are emptied, so nothing from the scene's
        // construction can join a test's first step.
        m_document.ClearUndoStacks(true, true);
        // Tests of the changed flag need this baseline: undoing all their steps must lead back to
        // an unchanged document.
        m_document.SetChanged(false);
        // Taking the text also empties it, so later calls return just what the test itself caused.
        m_app.TakeText();
    }
    // Members are destroyed in reverse order, the document before the app, so the app drops its
    // pointer while the document still exists.
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    CTreeModel& Model() { return m_document.GetModel(); }
    // Takes the newest step off the undo stack and leaves its counterpart on the redo stack. The
    // result is false when the step's data cannot be read.
    bool Undo() { return m_document.ApplyUndoStep(m_document.GetUndoSteps(), &m_document.GetRedoSteps()); }
    bool Redo() { return m_document.ApplyUndoStep(m_document.GetRedoSteps(), &m_document.GetUndoSteps()); }
    // Records first and edits second, since the snapshot must hold the value from before the
    // change. The step is left open: further calls join it until the test finalizes it or undoes.
    void RecordPass(CGenerator* pGenerator, qint32 nValue, const char* pLabel = "property change")
    {
        m_document.AddUndo(pGenerator, QString::fromLatin1(pLabel), false);
        SetInt(pGenerator, kpPass, nValue);
    }

    // Declared before the document so that it is constructed first and outlives it.
    CDocumentTestApp m_app;
    CTreeDocument m_document;
    // Not valid after the generator has been deleted, even if undo brings it back: the restored
    // object has to be looked up by its GUID.
    CGenerator* m_pBlanks = nullptr;
};

// A painted grid of the given size with every texel at the value.
void PaintLayer(SRamChunk& layer, int nSize, float fValue)
{
    layer.m_nWidth = nSize;
    layer.m_nHeight = nSize;
    layer.m_bWasClear = false;
    // Replaces any grid the layer held. The sizes are widened before the multiplication; a size of
    // 8 gives 64 floats.
    layer.m_pData = std::make_unique<float[]>(std::size_t(nSize) * std::size_t(nSize));
    for (int i = 0; i < nSize * nSize; ++i)
        layer.m_pData[std::size_t(i)] = fValue;
}

// Per generator: its nodes, how many are placed and how many carry edits, and where they start.
struct SPlacedNodes
{
    // Counts the non-null entries of the generator's list, placed or not, so it can stay the same
    // while m_nPlaced falls to zero.
    int m_nNodes = 0;
    int m_nPlaced = 0;
    int m_nEdited = 0;
    // Holds one entry for each placed node, in list order.
    std::vector<std::array<float, 3>> m_aStarts;
    // The starts are compared exactly, without a tolerance: a restored tree must match to the last
    // bit, and in the same node order.
    bool operator==(const SPlacedNodes&) const = default;
};

// Found by the test framework when a comparison fails. The starts are left out, so two equal
// printed lines in a failure mean that only the positions differ.
void PrintTo(const SPlacedNodes& nodes, std::ostream* pStream)
{
    *pStream << nodes.m_nNodes << " nodes, " << nodes.m_nPlaced << " placed, " << nodes.m_nEdited << " edited";
}

std::map<std::string, SPlacedNodes> PlacedNodesPerGenerator(const CTreeModel& model)
{
    std::map<std::string, SPlacedNodes> mapNodes;
    for (const CGenerator* pGenerator : model.GetGenerators())
    {
        // The lookup creates the entry even for a generator without nodes, so tests can call at()
        // with its name and read zeros. Generators sharing a name would add up in one entry.
        SPlacedNodes& nodes = mapNodes[pGenerator->GetName().toStdString()];
        for (const CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode == nullptr)
                continue;
            ++nodes.m_nNodes;
            // Counted before the placement check, so a node that a compute took out still shows
            // that its edits survived.
            nodes.m_nEdited += pNode->HasEdits() ? 1 : 0;
            if (!pNode->IsPlacedAndAlive())
                continue;
            ++nodes.m_nPlaced;
            const SVector3 vecStart = pNode->GetStartPosition();
            nodes.m_aStarts.push_back({vecStart.x, vecStart.y, vecStart.z});
        }
    }
    return mapNodes;
}

// Returns the first generator with that name, or null when there is none.
CGenerator* FindGenerator(const CTreeModel& model, const char* pName)
{
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator->GetName() == QLatin1String(pName))
            return pGenerator;
    return nullptr;
}

// One kind of edit and the description its step must carry. The edit has to leave exactly one step
// behind, whether it calls AddUndo itself or the model call it makes does the recording.
struct SStepKind
{
    const char* m_pLabel;
    std::function<void(CTreeDocument&, CGenerator*)> m_edit;
};

} // namespace

TEST(CTreeDocumentUndo, EveryStepKindUndoesToEarlierAndRedoesToLaterState)
{
    const SStepKind aKinds[] = {
        {"property change",
         [](CTreeDocument& document, CGenerator* pBlanks) {
             document.AddUndo(pBlanks, QStringLiteral("property change"), false);
             SetInt(pBlanks, kpPass, 3);
         }},
        {"randomize",
         [](CTreeDocument&, CGenerator* pBlanks) {
             // No AddUndo here: Randomize records its own step, and the test expects to find it.
             // The fixed cursor makes the drawn values repeatable.
             std::uint32_t uCursor = 17;
             pBlanks->Randomize(&uCursor, false);
         }},
        {"generator creation",
         [](CTreeDocument& document, CGenerator* pBlanks) {
             CGenerator* pNew = AddGeneratorBelow(document.GetModel(), pBlanks, QStringLiteral("Blank"),
                                                   QStringLiteral("Twigs"));
             // Settled as the other generators are, so that redo's re-read adds nothing.
             document.FinalizeUndoStep();
             // Recording an object and rolling the step back makes the document write and re-read
             // it, which leaves it in the state a later redo would produce.
             document.AddUndo(pNew, QStringLiteral("settle"), false);
             document.RollBackLastStep();
             document.ClearUndoStacks(true, true);
             // Creation is recorded after the fact, with the last argument true, so undo deletes
             // the object instead of restoring values. The generator and the link to its parent
             // are separate objects and both need a record; the link just made is the last in the
             // list.
             document.AddUndo(pNew, QStringLiteral("generator creation"), true);
             document.AddUndo(document.GetModel().GetLinks().back(), QStringLiteral("generator creation"), true);
         }},
        {"object deletion",
         [](CTreeDocument& document, CGenerator* pBlanks) {
             // DeleteObjects records the removed objects itself. A failed assertion returns from
             // this lambda only, and the checks after the call then catch the missing step.
             ASSERT_TRUE(document.GetModel().DeleteObjects({pBlanks}, true));
         }},
    };
    // Each kind gets its own app and document, so neither stacks nor text carry over.
    for (const SStepKind& kind : aKinds)
    {
        SCOPED_TRACE(kind.m_pLabel);
        CDocumentTestApp app;
        CTreeDocument document;
        app.SetActiveDocument(&document);
        document.GetModel().ReseedGenerators(99);
        CGenerator* pBlanks = AddGeneratorBelow(document.GetModel(), document.GetModel().GetTreeGenerator(),
                                                 QStringLiteral("Blank"), QStringLiteral("Blanks"));
        ASSERT_NE(pBlanks, nullptr);
        // Reading a curve property that has no parent curve gives it one; start from the state a
        // read leaves, so that the comparisons see only what the edit changed.
        for (CGenerator* pGenerator : document.GetModel().GetGenerators())
            document.AddUndo(pGenerator, QStringLiteral("settle"), false);
        // Applies the settling step at once, without leaving a redo step; clearing the stacks then
        // gives the edit an empty history.
        document.RollBackLastStep();
        document.ClearUndoStacks(true, true);

        const std::string strBefore = SortedModelRecords(document);
        kind.m_edit(document, pBlanks);
        document.FinalizeUndoStep();
        const std::string strAfter = SortedModelRecords(document);
        // Guards the rest of the test: if the edit changed nothing, the comparisons after undo and
        // redo would pass without proving anything.
        ASSERT_NE(strBefore, strAfter);
        ASSERT_EQ(document.GetUndoSteps().size(), 1u);
        EXPECT_EQ(document.GetUndoSteps().back().m_strDescription, QString::fromLatin1(kind.m_pLabel));

        EXPECT_TRUE(document.ApplyUndoStep(document.GetUndoSteps(), &document.GetRedoSteps()));
        EXPECT_EQ(SortedModelRecords(document), strBefore);
        EXPECT_TRUE(document.GetUndoSteps().empty());
        ASSERT_EQ(document.GetRedoSteps().size(), 1u);

        EXPECT_TRUE(document.ApplyUndoStep(document.GetRedoSteps(), &document.GetUndoSteps()));
        EXPECT_EQ(SortedModelRecords(document), strAfter);

        // The second undo uses a step that redo built, not the one the edit recorded, so it checks
        // that the counterpart steps are complete as well.
        EXPECT_TRUE(document.ApplyUndoStep(document.GetUndoSteps(), &document.GetRedoSteps()));
        EXPECT_EQ(SortedModelRecords(document), strBefore);
        EXPECT_EQ(app.TakeText().find("<error>"), std::string::npos);
        app.SetActiveDocument(nullptr);
    }
}

TEST_F(CTreeDocumentUndoTest, DifferentDescriptionsBeforeIdleFormOneMultipleActionsStep)
{
    CGenerator* pTwigs = AddGeneratorBelow(Model(), m_pBlanks, QStringLiteral("Blank"), QStringLiteral("Twigs"));
    const qint32 nBlanksPass = GetInt(m_pBlanks, kpPass);
    const qint32 nTwigsPass = GetInt(pTwigs, kpPass);
    // Both recordings happen before the step is finalized, so they share it. As their descriptions
    // differ, neither is kept, and a single undo must restore both generators.
    RecordPass(m_pBlanks, nBlanksPass + 1, "property change");
    RecordPass(pTwigs, nTwigsPass + 2, "randomize");
    m_document.FinalizeUndoStep();

    ASSERT_EQ(m_document.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_document.GetUndoSteps().back().m_strDescription, QStringLiteral("multiple actions"));
    EXPECT_TRUE(Undo());
    EXPECT_EQ(GetInt(m_pBlanks, kpPass), nBlanksPass);
    EXPECT_EQ(GetInt(pTwigs, kpPass), nTwigsPass);
}

TEST_F(CTreeDocumentUndoTest, SameObjectTwiceKeepsStateFromBeforeFirstEdit)
{
    const qint32 nOriginal = GetInt(m_pBlanks, kpPass);
    RecordPass(m_pBlanks, nOriginal + 1);
    // The object is already in the open step, so this call must not replace its stored state. With
    // an original value of n, undo goes back to n and not to n + 1.
    RecordPass(m_pBlanks, nOriginal + 2);
    m_document.FinalizeUndoStep();

    EXPECT_TRUE(Undo());
    EXPECT_EQ(GetInt(m_pBlanks, kpPass), nOriginal);
    EXPECT_TRUE(Redo());
    // The state for redo is captured when undo runs, so it is the last value, although no
    // recording was made after that edit.
    EXPECT_EQ(GetInt(m_pBlanks, kpPass), nOriginal + 2);
}

TEST_F(CTreeDocumentUndoTest, RecordingsUntilIdleStepFormOneStep)
{
    RecordPass(m_pBlanks, 1);
    RecordPass(Model().GetTreeGenerator(), 1);
    // The step is on the stack from the first recording on, with a live snapshot that can still
    // take more objects.
    EXPECT_EQ(m_document.GetUndoSteps().size(), 1u);
    EXPECT_NE(m_document.GetUndoSteps().back().m_pSnapshot, nullptr);
    m_document.FinalizeUndoStep();
    // Finalizing turns the snapshot into packed bytes and releases it; a null snapshot marks the
    // step as closed.
    EXPECT_EQ(m_document.GetUndoSteps().back().m_pSnapshot, nullptr);
    EXPECT_GT(m_document.GetUndoSteps().back().m_nDataSize, 0);
    EXPECT_TRUE(m_document.IsChanged());

    RecordPass(m_pBlanks, 2);
    m_document.FinalizeUndoStep();
    EXPECT_EQ(m_document.GetUndoSteps().size(), 2u);
    // An idle step with nothing pending adds nothing.
    m_document.FinalizeUndoStep();
    EXPECT_EQ(m_document.GetUndoSteps().size(), 2u);
}

TEST_F(CTreeDocumentUndoTest, HundredAndFirstStepDropsTheOldest)
{
    for (int nStep = 1; nStep <= 101; ++nStep)
    {
        // The temporary text lives until the end of the full call, and RecordPass copies it into a
        // QString before that.
        RecordPass(m_pBlanks, nStep, qPrintable(QStringLiteral("step %1").arg(nStep)));
        m_document.FinalizeUndoStep();
    }
    // The history holds 100 steps, so closing the 101st pushes out step 1 from the front.
    ASSERT_EQ(m_document.GetUndoSteps().size(), 100u);
    EXPECT_EQ(m_document.GetUndoSteps().front().m_strDescription, QStringLiteral("step 2"));
    EXPECT_EQ(m_document.GetUndoSteps().back().m_strDescription, QStringLiteral("step 101"));

    // Step n stored the value n - 1. With step 1 gone, the last undo applies step 2 and stops at
    // 1, not at the original value.
    for (int nUndo = 0; nUndo < 100; ++nUndo)
        EXPECT_TRUE(Undo());
    // The oldest kept step recorded the value the first step had set.
    EXPECT_EQ(GetInt(m_pBlanks, kpPass), 1);
    // The dropped step was the way back to the file's state: the model still differs from it.
    EXPECT_TRUE(m_document.IsChanged());
}

TEST_F(CTreeDocumentUndoTest, NewStepAfterUndoEmptiesRedo)
{
    RecordPass(m_pBlanks, 2);
    m_document.FinalizeUndoStep();
    EXPECT_TRUE(Undo());
    ASSERT_EQ(m_document.GetRedoSteps().size(), 1u);
    RecordPass(m_pBlanks, 3);
    // Redo is emptied as soon as the recording is made, not only when the step is finalized,
    // because its steps lead on from a state the model has now left.
    EXPECT_TRUE(m_document.GetRedoSteps().empty());
}

TEST_F(CTreeDocumentUndoTest, UndoWhilePendingClosesTheStepFirst)
{
    const qint32 nOriginal = GetInt(m_pBlanks, kpPass);
    RecordPass(m_pBlanks, nOriginal + 4);
    // No finalize before this: ApplyUndoStep has to close the open step itself, or its snapshot
    // would not yet be packed data it can restore.
    EXPECT_TRUE(Undo());
    EXPECT_EQ(GetInt(m_pBlanks, kpPass), nOriginal);
    EXPECT_TRUE(m_document.GetUndoSteps().empty());
    EXPECT_EQ(m_document.GetRedoSteps().size(), 1u);
}

// The changed flag says whether the model differs from its file: a document saved after an
// edit and undone past that save differs from it, however empty its undo stack; undone back to
// the save it is the file's again. Closing it would otherwise lose the undone state unasked.
TEST_F(CTreeDocumentUndoTest, UndoingPastASaveLeavesTheDocumentChanged)
{
    // The folder and the saved file are removed when this object goes out of scope.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecordPass(m_pBlanks, 2);
    m_document.FinalizeUndoStep();
    RecordPass(m_pBlanks, 3);
    m_document.FinalizeUndoStep();
    ASSERT_TRUE(m_document.SaveModel(folder.filePath(QStringLiteral("Saved.avp")), nullptr));
    // Saving clears the flag but keeps both undo steps, so the history now reaches back past the
    // saved state.
    EXPECT_FALSE(m_document.IsChanged());
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(m_document.IsChanged());
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(m_document.GetUndoSteps().empty());
    EXPECT_TRUE(m_document.IsChanged()) << "the file holds the pass of 3, the model the first one";
    EXPECT_TRUE(Redo());
    EXPECT_TRUE(Redo());
    EXPECT_TRUE(m_document.IsChanged());
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(Redo());
    // Back at the save after an undo: the file's state.
    EXPECT_TRUE(Undo());
    // The pass is back at 2 here, and this recording empties the redo stack, which held the step
    // to the saved value of 3.
    RecordPass(m_pBlanks, 5);
    m_document.FinalizeUndoStep();
    EXPECT_TRUE(m_document.IsChanged());
    // A new step below the save drops the way back to it: no depth is the file's any more.
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(m_document.IsChanged());
}

TEST_F(CTreeDocumentUndoTest, ChangedFlagFollowsUndoAndRedo)
{
    RecordPass(m_pBlanks, 2);
    m_document.FinalizeUndoStep();
    RecordPass(m_pBlanks, 3);
    m_document.FinalizeUndoStep();
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(m_document.IsChanged());
    EXPECT_TRUE(Undo());
    // SetUp cleared the flag with an empty history, so undoing both steps returns to the state
    // that counts as unchanged.
    EXPECT_FALSE(m_document.IsChanged());
    EXPECT_TRUE(Redo());
    EXPECT_TRUE(m_document.IsChanged());
    // Undo with nothing to undo changes nothing but the flag.
    EXPECT_TRUE(Undo());
    // The stack is already empty here, and the call still reports success; false is not used for
    // having nothing to do.
    EXPECT_TRUE(Undo());
    EXPECT_FALSE(m_document.IsChanged());
}

TEST_F(CTreeDocumentUndoTest, CreatedObjectEditedInSameStepIsDeletedByUndo)
{
    CGenerator* pNew = AddGeneratorBelow(Model(), m_pBlanks, QStringLiteral("Blank"), QStringLiteral("Twigs"));
    const SGUID guid = pNew->GetGUID();
    // Marks the generator as created within the open step; the edit that follows goes into the
    // same step.
    m_document.AddUndo(pNew, QStringLiteral("generator creation"), true);
    RecordPass(pNew, 5);
    const std::string strSnapshot = m_document.GetUndoSteps().back().m_pSnapshot->SaveToString();
    // Before this step the generator did not exist, so there is no earlier state to store. Had
    // RecordPass added a record, undo would try to restore the object as well as delete it.
    EXPECT_EQ(strSnapshot.find("<Generator"), std::string::npos);
    m_document.FinalizeUndoStep();
    const std::size_t nGenerators = Model().GetGenerators().size();

    EXPECT_TRUE(Undo());
    EXPECT_EQ(Model().GetGenerators().size(), nGenerators - 1);
    EXPECT_EQ(m_document.FindGenerator(guid), nullptr);
    EXPECT_TRUE(Redo());
    // Redo builds a new object with the old GUID, so pNew must not be used from here on.
    CGenerator* pBack = m_document.FindGenerator(guid);
    ASSERT_NE(pBack, nullptr);
    // The redo data was taken just before undo deleted the generator, so it includes the edit made
    // after the creation.
    EXPECT_EQ(GetInt(pBack, kpPass), 5);
}

TEST_F(CTreeDocumentUndoTest, DeletionUndoRecreatesWithSameGuidAndRedoDeletesAgain)
{
    const SGUID guid = m_pBlanks->GetGUID();
    // The model records the deletion itself, the generator together with its link.
    ASSERT_TRUE(Model().DeleteObjects({m_pBlanks}, true));
    m_document.FinalizeUndoStep();
    ASSERT_EQ(m_document.FindGenerator(guid), nullptr);

    EXPECT_TRUE(Undo());
    CGenerator* pBack = m_document.FindGenerator(guid);
    ASSERT_NE(pBack, nullptr);
    // The only link in this scene runs from the tree generator to Blanks. It has to come back too,
    // and point at the recreated generator instead of the freed one.
    ASSERT_EQ(Model().GetLinks().size(), 1u);
    EXPECT_EQ(Model().GetLinks().front()->GetTarget(), pBack);
    EXPECT_TRUE(Redo());
    EXPECT_EQ(m_document.FindGenerator(guid), nullptr);
    EXPECT_TRUE(Model().GetLinks().empty());
}

// Deleting a generator took its nodes but left the nodes of its child generator, parentless, in
// that generator's list: once undo relinked it, it grew its nodes again beside them, and every
// compute reported the node without a parent.
TEST(CTreeDocumentUndo, UndoingAGeneratorsDeletionBringsBackTheTreeItDeleted)
{
    SSampleTree tree;
    tree.m_app.SetHeadless(true);
    ASSERT_TRUE(tree.LoadComputed("Learning/Stump_shoots.avp"));
    CTreeModel& model = tree.Model();
    CTreeDocument& document = tree.m_document;
    // Node counts of the computed sample, the reference for each state after an undo.
    const std::map<std::string, int> mapBefore = NodesPerGenerator(model);
    ASSERT_EQ(mapBefore.at("Leader"), 1);
    CGenerator* pStitch = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator->GetName() == QLatin1String("Band stitch"))
            pStitch = pGenerator;
    ASSERT_NE(pStitch, nullptr);
    // Leaves the deletion as the only step, so each pass of the loop below applies exactly that
    // step or its counterpart.
    document.FinalizeUndoStep();
    document.ClearUndoStacks(true, true);

    ASSERT_TRUE(model.DeleteObjects({pStitch}, true));
    document.FinalizeUndoStep();
    // Without its parent the leader grows nothing, and what it grew went with the stitch.
    EXPECT_EQ(NodesPerGenerator(model).at("Leader"), 0);
    EXPECT_EQ(NodesPerGenerator(model).at("Leader leaves"), 0);
    // Computes once with the stitch gone, so that undo has to repair a model that was recomputed
    // after the deletion.
    ASSERT_TRUE(model.ComputeHeadless(0));

    // Going round twice shows that the steps built by undo and redo restore as much as the
    // recorded one did.
    for (const char* pStep : {"undo", "redo", "undo again"})
    {
        SCOPED_TRACE(pStep);
        if (std::string(pStep) == "redo")
            ASSERT_TRUE(document.ApplyUndoStep(document.GetRedoSteps(), &document.GetUndoSteps()));
        else
            ASSERT_TRUE(document.ApplyUndoStep(document.GetUndoSteps(), &document.GetRedoSteps()));
        ASSERT_TRUE(model.ComputeHeadless(0));
        // After redo the stitch is deleted again, so the counts are not expected to match.
        if (std::string(pStep) != "redo")
            EXPECT_EQ(NodesPerGenerator(model), mapBefore);
    }
    // One more compute must not add nodes: leftovers that grow beside the restored ones would show
    // up as higher counts.
    ASSERT_TRUE(model.ComputeHeadless(0));
    EXPECT_EQ(NodesPerGenerator(model), mapBefore);
    EXPECT_EQ(tree.m_app.m_strText.find("no parent"), std::string::npos) << tree.m_app.m_strText;
}

TEST_F(CTreeDocumentUndoTest, DamagedStepIsReportedAndLeavesModelAlone)
{
    RecordPass(m_pBlanks, 7);
    m_document.FinalizeUndoStep();
    const std::string strBefore = SortedModelRecords(m_document);
    SUndoStep& step = m_document.GetUndoSteps().back();
    // With more than 8 bytes, the loop below is sure to change at least five of them.
    ASSERT_GT(step.m_nDataSize, 8);
    // The first four bytes stay as they are. The mask is not zero, so each byte after them really
    // changes.
    for (std::int32_t i = 4; i < step.m_nDataSize; ++i)
        step.m_pData[std::size_t(i)] = std::uint8_t(step.m_pData[std::size_t(i)] ^ 0x5A);
    m_app.TakeText();

    EXPECT_FALSE(Undo());
    // The text is compared whole, so it must name the step by its description and be the only
    // thing reported.
    EXPECT_EQ(m_app.TakeText(),
              "<error>The undo step [property change] is damaged and was dropped; nothing was restored.\n");
    EXPECT_EQ(SortedModelRecords(m_document), strBefore);
    EXPECT_EQ(GetInt(m_pBlanks, kpPass), 7);
    // A damaged step leaves the undo stack and produces no redo step, so it cannot block the steps
    // below it or be applied again.
    EXPECT_TRUE(m_document.GetUndoSteps().empty());
    EXPECT_TRUE(m_document.GetRedoSteps().empty());
}

TEST_F(CTreeDocumentUndoTest, StepWithoutDataIsReported)
{
    RecordPass(m_pBlanks, 7);
    m_document.FinalizeUndoStep();
    SUndoStep& step = m_document.GetUndoSteps().back();
    // Pointer and size are cleared together, which makes the step look like one that was never
    // packed, not one with a wrong length.
    step.m_pData.reset();
    step.m_nDataSize = 0;
    m_app.TakeText();
    EXPECT_FALSE(Undo());
    EXPECT_NE(m_app.TakeText().find("is damaged"), std::string::npos);
    EXPECT_EQ(GetInt(m_pBlanks, kpPass), 7);
}

TEST_F(CTreeDocumentUndoTest, RecordingDuringSerialisationIsRefused)
{
    // A helper whose own writer tries to record an undo step while the document writes it.
    class CRecordingHelper : public CTestHelper
    {
    public:
        void WriteExtraXml(ZelMasterXMLInterface& xml) override
        {
            // The base class writes first; the two calls after it then run while the document is
            // still in the middle of writing this object.
            CTestHelper::WriteExtraXml(xml);
            // One call with an object and one with null, as each has its own message and the
            // second must not read a name through the null pointer.
            m_pDocument->AddUndo(m_pOther, QStringLiteral("property change"), false);
            m_pDocument->AddUndo(nullptr, QStringLiteral("property change"), false);
        }
        CTreeDocument* m_pDocument = nullptr;
        ZelPropertyContainer* m_pOther = nullptr;
    };
    auto* pHelper = new CRecordingHelper;
    pHelper->m_pDocument = &m_document;
    pHelper->m_pOther = m_pBlanks;
    Model().AddProjector(pHelper, QStringLiteral("Projector"));

    ZelMasterXMLInterface xml;
    // WriteObject adds to an existing document, so the root element has to be there first.
    m_document.WriteRootElement(xml);
    // Drops earlier output, since the comparison below expects the two messages and nothing else.
    m_app.TakeText();
    // This leads to WriteExtraXml of the helper and so to the two refused recordings.
    m_document.WriteObject(pHelper, xml, 0, false);
    EXPECT_EQ(m_app.TakeText(),
              "<error> Object [Blanks] tried to be added to the undo buffer during a save or load.\n"
              "<error> Null object tried to be added to the undo buffer during a save or load.\n");
    // Neither call may leave even an empty step behind.
    EXPECT_TRUE(m_document.GetUndoSteps().empty());
}

TEST_F(CTreeDocumentUndoTest, RedoRestoresSceneHelpers)
{
    auto* pProjector = new CTestHelper;
    auto* pMeshHelper = new CTestHelper;
    Model().AddProjector(pProjector, QStringLiteral("Projector"));
    Model().AddGeoCapture(pMeshHelper);
    for (CTestHelper* pHelper : {pProjector, pMeshHelper})
    {
        // Sets the value before recording, so undo has a known 1 to return to. Both helpers share
        // one description and end up in one step, although the model takes them through different
        // calls.
        pHelper->m_pValue->SetInt(1);
        m_document.AddUndo(pHelper, QStringLiteral("property change"), false);
        pHelper->m_pValue->SetInt(2);
    }
    m_document.FinalizeUndoStep();

    EXPECT_TRUE(Undo());
    // The pointers from before the undo are used on purpose: a property change is restored in
    // place, without recreating the helper.
    EXPECT_EQ(pProjector->m_pValue->GetInt(), 1);
    EXPECT_EQ(pMeshHelper->m_pValue->GetInt(), 1);
    EXPECT_TRUE(Redo());
    EXPECT_EQ(pProjector->m_pValue->GetInt(), 2);
    EXPECT_EQ(pMeshHelper->m_pValue->GetInt(), 2);
}

TEST_F(CTreeDocumentUndoTest, PaintedLayerTravelsAsUndoDataAndIsRestored)
{
    CNode* pNode = Model().GetStartNode();
    ASSERT_NE(pNode, nullptr);
    pNode->CreateFreehandData();
    ASSERT_NE(pNode->GetFreehandData(), nullptr);
    SRamChunk& layer = pNode->GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_RED];
    PaintLayer(layer, 8, 0.25f);
    ASSERT_TRUE(layer.HasData());
    // Copied out because undo may rebuild the layer that the reference points into.
    const int nSize = layer.m_nWidth;

    m_document.AddUndo(pNode, QStringLiteral("paint"), false);
    // The texels travel beside the XML snapshot as a block of raw bytes; the snapshot carries just
    // a handle to it.
    ASSERT_EQ(m_document.GetUndoSteps().back().m_aDataBlocks.size(), 1u);
    // Four bytes for each float: a grid of 8 by 8 makes a block of 256 bytes.
    EXPECT_EQ(m_document.GetUndoSteps().back().m_aDataBlocks[0].size(), qsizetype(nSize) * nSize * 4);
    const std::string strSnapshot = m_document.GetUndoSteps().back().m_pSnapshot->SaveToString();
    EXPECT_NE(strSnapshot.find("<RamChunk>"), std::string::npos);
    // The first and last match agree only if there is no second red layer in the snapshot.
    EXPECT_EQ(strSnapshot.find("<PaintRed>"), strSnapshot.rfind("<PaintRed>"));
    EXPECT_EQ(strSnapshot.find("m_pData"), std::string::npos);
    // Overwrites the texels in place after the recording. Undo can bring 0.25 back only if the
    // block is a copy and not a pointer to the live grid.
    for (int i = 0; i < nSize * nSize; ++i)
        layer.m_pData[std::size_t(i)] = 0.75f;
    m_document.FinalizeUndoStep();
    m_app.TakeText();

    EXPECT_TRUE(Undo());
    // Fetched anew from the node, not through the reference taken before the undo.
    const SRamChunk& restored = pNode->GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_RED];
    ASSERT_EQ(restored.m_nWidth, nSize);
    for (int i = 0; i < nSize * nSize; ++i)
        ASSERT_EQ(restored.m_pData[std::size_t(i)], 0.25f) << i;
    EXPECT_TRUE(Redo());
    EXPECT_EQ(pNode->GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_RED].m_pData[0], 0.75f);
    EXPECT_EQ(m_app.TakeText().find("<error>"), std::string::npos);
}

TEST_F(CTreeDocumentUndoTest, UndoDataHandleNamingNoBlockIsRefused)
{
    CNode* pNode = Model().GetStartNode();
    pNode->CreateFreehandData();
    SRamChunk& layer = pNode->GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_RED];
    // The value differs from the one painted after the recording, 0.125, so the last check can
    // tell a kept layer from a restored one.
    PaintLayer(layer, 4, 0.5f);

    m_document.AddUndo(pNode, QStringLiteral("paint"), false);
    // Point the record's handle past the step's blocks.
    SUndoStep& step = m_document.GetUndoSteps().back();
    std::string strText = step.m_pSnapshot->SaveToString();
    std::string strOne, strUnknown;
    const std::int64_t nOne = 1, nUnknown = 99;
    // Handles are stored as the Base64 text of eight raw bytes. Both numbers encode to 12
    // characters, so the replacement leaves the length of the record unchanged.
    Base64Encode(&nOne, sizeof(nOne), strOne);
    Base64Encode(&nUnknown, sizeof(nUnknown), strUnknown);
    const std::size_t nAt = strText.find(strOne);
    ASSERT_NE(nAt, std::string::npos);
    strText.replace(nAt, strOne.size(), strUnknown);
    // Puts the edited text back while the step is still open; once finalized, the snapshot would
    // be gone.
    ASSERT_TRUE(step.m_pSnapshot->LoadFromString(strText));
    PaintLayer(layer, 4, 0.125f);
    m_document.FinalizeUndoStep();
    m_app.TakeText();

    // The undo as a whole still succeeds. Only the layer with the unknown handle is skipped, with
    // a message, and it keeps the texels it had.
    EXPECT_TRUE(Undo());
    EXPECT_NE(m_app.TakeText().find("'PaintRed' refers to undo data that this session does not hold."),
              std::string::npos);
    EXPECT_EQ(pNode->GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_RED].m_pData[0], 0.125f);
}

TEST_F(CTreeDocumentUndoTest, UndoDataHandleOutsideAnUndoStepIsRefused)
{
    // A file or clipboard record may carry a handle; outside an undo step it names nothing.
    CNode* pNode = Model().GetStartNode();
    pNode->CreateFreehandData();
    // Handle 1 is the number the first attached block of a step gets, so it looks valid and has to
    // be refused because no step is being applied.
    const std::int64_t nHandle = 1;
    ZelMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    xml.BeginChild("FreeHand");
    xml.BeginChild("PaintRed");
    xml.SetChildInt("m_nWidth", 4);
    xml.SetChildInt("m_nHeight", 4);
    xml.SetChildInt("m_bWasClear", 0);
    // Builds the nesting a saved node uses, FreeHand, PaintRed, RamChunk, with the handle where
    // the texels would be.
    xml.BeginChild("RamChunk");
    xml.SetChildBinary("pData", &nHandle, sizeof(nHandle));
    // Reading starts at the current element, so the cursor has to leave the innermost one first.
    xml.GoToRoot();
    // Leaves a step open on the stack: its mere presence must not make the handle count.
    RecordPass(m_pBlanks, 3);
    m_app.TakeText();

    pNode->ReadExtraXml(xml);
    EXPECT_NE(m_app.TakeText().find("refers to undo data that this session does not hold."), std::string::npos);
    // The width and height in the record must not leave a layer that claims to have texels.
    EXPECT_FALSE(pNode->GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_RED].HasData());
}

TEST_F(CTreeDocumentUndoTest, AttachUndoDataWithoutStepKeepsNothing)
{
    const std::uint8_t abBytes[3] = {1, 2, 3};
    EXPECT_EQ(m_document.AttachUndoData(abBytes, sizeof(abBytes)), 0);
    RecordPass(m_pBlanks, 2);
    // With an open step, handles are the position of the block counted from 1. The same bytes
    // attached again get a block of their own, so the second handle is 2.
    EXPECT_EQ(m_document.AttachUndoData(abBytes, sizeof(abBytes)), 1);
    EXPECT_EQ(m_document.AttachUndoData(abBytes, sizeof(abBytes)), 2);
    // Blocks answer only while their step is being applied.
    EXPECT_EQ(m_document.FindUndoData(1, sizeof(abBytes)), nullptr);
}

TEST_F(CTreeDocumentUndoTest, RollBackRestoresWithoutRedo)
{
    const qint32 nOriginal = GetInt(m_pBlanks, kpPass);
    RecordPass(m_pBlanks, nOriginal + 1, "TEMP");
    // Works on the step while it is still open. Like undo it restores the stored state, but it
    // leaves nothing on the redo stack, which suits edits that are only tried out.
    m_document.RollBackLastStep();
    EXPECT_EQ(GetInt(m_pBlanks, kpPass), nOriginal);
    EXPECT_TRUE(m_document.GetUndoSteps().empty());
    EXPECT_TRUE(m_document.GetRedoSteps().empty());
}

TEST_F(CTreeDocumentUndoTest, SelectedNodesEditPropertiesShowTheRestoredEdits)
{
    // Node editing: a selected node shows its edits through its edit properties.
    m_app.m_nEditingMode = 1;
    // The generator has no usable nodes until a compute has grown them.
    ASSERT_TRUE(Model().ComputeHeadless(0));
    ASSERT_FALSE(m_pBlanks->GetNodes().empty());
    CNode* pNode = m_pBlanks->GetNodes().front();
    pNode->SetSelected(true);
    ASSERT_TRUE(pNode->IsSelected());
    // Edits the node the way the property editor does: get the edit property, set it, then let
    // Refresh carry the value over to the node's stored edits.
    const auto setPosition = [pNode](double dValue) {
        ZelProperty* pPosition = pNode->PrepareForEditing(CNode::CE_POSITION);
        ASSERT_NE(pPosition, nullptr);
        pPosition->SetReal(dValue);
        pNode->Refresh();
    };
    setPosition(0.25);
    // Closes whatever the first edit recorded. Otherwise the next recording would join that step,
    // and undo would go back past 0.25.
    m_document.FinalizeUndoStep();
    m_document.AddUndo(pNode, QStringLiteral("node manipulation"), false);
    setPosition(0.5);
    m_document.FinalizeUndoStep();
    // Makes sure the edit reached the node, so the check after undo sees a real change from 0.5 to
    // 0.25.
    ASSERT_FLOAT_EQ(pNode->GetCommonEditValue(CNode::CE_POSITION), 0.5f);
    m_app.TakeText();

    EXPECT_TRUE(Undo());
    // The stored edit and the property shown for the selected node are two copies of the value.
    // Undo has to update both, or the next refresh could write the stale one back.
    EXPECT_FLOAT_EQ(pNode->GetCommonEditValue(CNode::CE_POSITION), 0.25f);
    ASSERT_NE(pNode->FindProperty(u"Common:Position"), nullptr);
    EXPECT_FLOAT_EQ(float(pNode->FindProperty(u"Common:Position")->GetReal()), 0.25f);
    EXPECT_TRUE(Redo());
    EXPECT_FLOAT_EQ(pNode->GetCommonEditValue(CNode::CE_POSITION), 0.5f);
    EXPECT_FLOAT_EQ(float(pNode->FindProperty(u"Common:Position")->GetReal()), 0.5f);
    EXPECT_EQ(m_app.TakeText().find("<error>"), std::string::npos);
    pNode->SetSelected(false);
}

// A failed weld that removes the limbs takes them out for that compute only: what grows on them,
// the edited stitches among it, comes back as it was, by undo and by typing the old value back.
TEST(CTreeDocumentUndoSample, WeldRemovalKeepsWhatGrowsOnTheLimbs)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.LoadComputed("Learning/Stump_shoots.avp"));
    CTreeModel& model = tree.Model();
    CTreeDocument& document = tree.m_document;
    CGenerator* pLimbs = FindGenerator(model, "Limbs");
    ASSERT_NE(pLimbs, nullptr);
    // Looks the property up on each call, so no pointer to it is held across an undo.
    const auto clearance = [pLimbs] { return dynamic_cast<CSplineProperty*>(pLimbs->FindProperty(u"Weld:Clearance")); };
    ASSERT_NE(clearance(), nullptr);
    const float fClearance = clearance()->GetBaseValue();
    document.FinalizeUndoStep();
    document.ClearUndoStacks(true, true);

    // Turning this off lets a failed weld remove the limbs. It is a step of its own, so the undo
    // further down takes back only the clearance.
    document.AddUndo(pLimbs, QStringLiteral("property change"), false);
    pLimbs->FindProperty(u"Weld:Keep")->SetBool(false);
    document.FinalizeUndoStep();
    ASSERT_TRUE(model.ComputeHeadless(0));
    const std::map<std::string, SPlacedNodes> mapBefore = PlacedNodesPerGenerator(model);
    // These guards make sure there are limbs, edited stitches and leaves to lose; without them the
    // later checks could pass on an empty tree.
    ASSERT_EQ(mapBefore.at("Limbs").m_nPlaced, 2);
    ASSERT_EQ(mapBefore.at("Wrap stitches").m_nPlaced, 2);
    ASSERT_EQ(mapBefore.at("Wrap stitches").m_nEdited, 2);
    ASSERT_GT(mapBefore.at("Limb end leaves").m_nPlaced, 0);

    // One typed value: record, change, close the step and compute. As each call closes its step, a
    // single undo takes back a single clearance.
    const auto setClearance = [&](float fValue) {
        document.AddUndo(pLimbs, QStringLiteral("property change"), false);
        clearance()->SetValue(fValue);
        document.FinalizeUndoStep();
        ASSERT_TRUE(model.ComputeHeadless(0));
    };
    // This clearance makes the weld fail, so the compute takes the limbs out.
    setClearance(0.01f);
    {
        const std::map<std::string, SPlacedNodes> mapRemoved = PlacedNodesPerGenerator(model);
        EXPECT_EQ(mapRemoved.at("Limbs").m_nPlaced, 0);
        for (const char* pName : {"Limb shoots", "Wrap stitches", "Limb ends", "Limb end leaves"})
        {
            SCOPED_TRACE(pName);
            EXPECT_EQ(mapRemoved.at(pName).m_nPlaced, 0);
            // Nothing on the limbs is placed, yet the nodes and their edits are still in the
            // lists. Deleting them here would leave the next compute nothing to put back.
            EXPECT_EQ(mapRemoved.at(pName).m_nNodes, mapBefore.at(pName).m_nNodes);
            EXPECT_EQ(mapRemoved.at(pName).m_nEdited, mapBefore.at(pName).m_nEdited);
        }
        // This stitch does not depend on the limbs, so even its start positions must be untouched.
        EXPECT_EQ(mapRemoved.at("Band stitch"), mapBefore.at("Band stitch"));
    }

    ASSERT_TRUE(document.ApplyUndoStep(document.GetUndoSteps(), &document.GetRedoSteps()));
    ASSERT_TRUE(model.ComputeHeadless(0));
    EXPECT_FLOAT_EQ(clearance()->GetBaseValue(), fClearance);
    EXPECT_EQ(PlacedNodesPerGenerator(model), mapBefore);

    setClearance(0.01f);
    // Typing the old value back must work as well as undo does, though here no stored state is
    // restored, only the property changed.
    setClearance(fClearance);
    EXPECT_EQ(PlacedNodesPerGenerator(model), mapBefore);

    // The stitches' placements are saved again, and the file opens to the same tree.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strPath = folder.filePath("saved.avp");
    ASSERT_TRUE(document.SaveModel(strPath, nullptr));
    // Loads into the same document, which replaces its generators, so pLimbs and the clearance
    // lambda must not be used after this.
    ASSERT_TRUE(document.LoadModel(strPath, false));
    ASSERT_TRUE(tree.Model().ComputeHeadless(0));
    // Node counts, edits and exact start positions have to survive the round trip through the
    // file.
    EXPECT_EQ(PlacedNodesPerGenerator(tree.Model()), mapBefore);
    EXPECT_EQ(tree.m_app.m_strText.find("no parent"), std::string::npos) << tree.m_app.m_strText;
}
