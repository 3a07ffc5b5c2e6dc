/*
 * Runs copy, cut, paste, duplicate, clone, paste-into and the selection history on documents that
 * share one global clipboard. The fixture gives its tests the same start: a source document with
 * Branches below the tree and Twigs below Branches, a target document with nothing added, an empty
 * clipboard and empty undo stacks. A test selects generators, lets the document copy them, and
 * then inspects the clipboard's XML or the model that received the paste. Where a paste must be
 * refused or undone, text records of the model taken before and after are compared. The document
 * pasted into has to be the application's active one.
 */
#include "model/document/CTreeDocument.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/document/FileTestNode.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/model/UndoTestModel.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace UndoTest;

namespace
{

const char* const kpTexture = kpFileTestProperty;
const char* const kpForcesSeed = "Random Seeds:Forces";

// Reports a test failure and returns an empty string when the container is null or lacks the key,
// so callers can compare the result without a null check of their own.
QString StringProperty(ZelPropertyContainer* pContainer, const char* pKey)
{
    ZelProperty* pProperty = pContainer != nullptr ? pContainer->FindProperty(QString::fromLatin1(pKey)) : nullptr;
    EXPECT_NE(pProperty, nullptr) << pKey;
    return pProperty != nullptr ? pProperty->GetString() : QString();
}

// Turns the raw bytes of the GUID into a string that std::set can order. The length is passed
// explicitly, so a zero byte inside the GUID does not cut the key short.
std::string GuidKey(const SGUID& guid)
{
    return std::string(reinterpret_cast<const char*>(&guid), sizeof(guid));
}

class CTreeDocumentClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clipboard and its flag are globals, so whatever an earlier test in the same process
        // left there would otherwise leak into this one.
        g_clipboard.Clear();
        g_bClipboardSingleGenerator = false;
        m_app.SetActiveDocument(&m_source);
        // The documents sit in different folders, oak and elm. The bark texture set below lies
        // under the source's folder and the twig texture lies outside both, so the tests cover a
        // path inside the document's folder as well as one outside it.
        m_source.SetFileName(QStringLiteral("/tmp/arborvane_clip/oak/oak.avp"));
        m_target.SetFileName(QStringLiteral("/tmp/arborvane_clip/elm/elm.avp"));
        for (CTreeDocument* pDocument : {&m_source, &m_target})
            pDocument->GetModel().ReseedGenerators(4321);
        CTreeModel& model = m_source.GetModel();
        m_pBranches = AddGeneratorBelow(model, model.GetTreeGenerator(), QStringLiteral("Branch"),
                                         QStringLiteral("Branches"));
        m_pTwigs = AddGeneratorBelow(model, m_pBranches, QStringLiteral("Branch"), QStringLiteral("Twigs"));
        ASSERT_NE(m_pTwigs, nullptr);
        m_pBranches->FindProperty(QString::fromLatin1(kpTexture))
            ->SetString(QStringLiteral("/tmp/arborvane_clip/oak/textures/bark.png"));
        m_pTwigs->FindProperty(QString::fromLatin1(kpTexture))
            ->SetString(QStringLiteral("/tmp/arborvane_clip/shared/twig.png"));
        // Starting with nothing selected means that a copy takes just what the test itself
        // selects.
        model.SetAllSelected(false, false);
        // Building the scene records steps of its own; tests start from an empty history.
        for (CTreeDocument* pDocument : {&m_source, &m_target})
        {
            // The open step is closed first so that it reaches the stack before the stack is
            // cleared; in the other order it could turn up later among the test's own steps.
            pDocument->FinalizeUndoStep();
            pDocument->ClearUndoStacks(true, true);
        }
        m_app.TakeText();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the application lets go of the
        // document while it still exists.
        m_app.SetActiveDocument(nullptr);
        g_clipboard.Clear();
    }

    // Replaces the selection instead of adding to it; an empty list just clears it. The clearing
    // covers m_source alone, so the objects passed in must belong to that document.
    void Select(std::initializer_list<ZelSandboxIcon*> apObjects)
    {
        m_source.GetModel().SetAllSelected(false, false);
        for (ZelSandboxIcon* pObject : apObjects)
            pObject->SetSelected(true);
    }

    // Members are constructed in this order and destroyed in reverse, so the node type and the
    // application exist before the documents and outlive them. Moving either below the documents
    // would break that.
    CScopedNodeType m_branchType{"CBranchNode", &MakeTestNode<CFileTestNode>};
    CDocumentTestApp m_app;
    CTreeDocument m_source;
    CTreeDocument m_target;
    CGenerator* m_pBranches = nullptr;
    CGenerator* m_pTwigs = nullptr;
};

} // namespace

TEST_F(CTreeDocumentClipboardTest, CopyPasteBetweenDocumentsKeepsInnerLinksAndFilePaths)
{
    Select({m_pBranches, m_pTwigs});
    m_source.CopySelection(nullptr, false);
    ASSERT_TRUE(g_clipboard.IsValid());
    // The flag stands for a copy of exactly one generator, and two were copied here.
    EXPECT_FALSE(g_bClipboardSingleGenerator);
    // The link from the tree to the branches is not inside the copy.
    g_clipboard.GoToRoot();
    ASSERT_TRUE(g_clipboard.EnterChild("Links"));
    EXPECT_EQ(g_clipboard.CountChildren("Link"), 1);
    // The clipboard keeps a current position that EnterChild moves, so it is put back at the root
    // before the paste reads it.
    g_clipboard.GoToRoot();

    m_app.SetActiveDocument(&m_target);
    CTreeModel& target = m_target.GetModel();
    // The target already has its tree generator, so the paste is measured as a difference of two
    // and not as a total.
    const std::size_t nGenerators = target.GetGenerators().size();
    EXPECT_TRUE(m_target.PasteObjects(nullptr));
    ASSERT_EQ(target.GetGenerators().size(), nGenerators + 2);
    CGenerator* pBranches = FindGeneratorByName(target, QStringLiteral("Branches"));
    CGenerator* pTwigs = FindGeneratorByName(target, QStringLiteral("Twigs"));
    ASSERT_NE(pBranches, nullptr);
    ASSERT_NE(pTwigs, nullptr);
    EXPECT_TRUE(pBranches->IsSelected());
    EXPECT_TRUE(pTwigs->IsSelected());
    // The target had no links before, so this one came with the paste. Its ends must be the new
    // generators, not the source's, although the records were written with the source's GUIDs.
    ASSERT_EQ(target.GetLinks().size(), 1u);
    EXPECT_EQ(target.GetLinks().front()->GetSource(), pBranches);
    EXPECT_EQ(target.GetLinks().front()->GetTarget(), pTwigs);
    // Both paths must come out absolute and unchanged in a document that lives in another folder.
    EXPECT_EQ(StringProperty(pBranches, kpTexture), QStringLiteral("/tmp/arborvane_clip/oak/textures/bark.png"));
    EXPECT_EQ(StringProperty(pTwigs, kpTexture), QStringLiteral("/tmp/arborvane_clip/shared/twig.png"));
    EXPECT_FALSE(pBranches->GetGUID() == m_pBranches->GetGUID());
    // The folder held for reading and writing must be empty again once the paste has ended.
    EXPECT_TRUE(m_target.GetIoFolder().isEmpty());
    EXPECT_EQ(m_app.TakeText().find("<error>"), std::string::npos);
}

TEST_F(CTreeDocumentClipboardTest, PastingTwiceMakesNewNamesAndGuids)
{
    Select({m_pTwigs});
    m_source.CopySelection(nullptr, false);
    EXPECT_TRUE(g_bClipboardSingleGenerator);
    EXPECT_TRUE(m_source.PasteObjects(nullptr));
    EXPECT_TRUE(m_source.PasteObjects(nullptr));

    std::set<QString> setNames;
    std::set<std::string> setGuids;
    for (CGenerator* pGenerator : m_source.GetModel().GetGenerators())
    {
        // insert().second is false for a value that is already in the set, so a repeated name or
        // GUID fails at the very generator that repeats it.
        EXPECT_TRUE(setNames.insert(pGenerator->GetName()).second) << qPrintable(pGenerator->GetName());
        EXPECT_TRUE(setGuids.insert(GuidKey(pGenerator->GetGUID())).second);
    }
    // The tree generator, Branches, Twigs and two pasted copies make 3 + 2 = 5 different names.
    EXPECT_EQ(setNames.size(), 5u);
}

TEST_F(CTreeDocumentClipboardTest, TreeGeneratorIsNotPasted)
{
    Select({m_source.GetModel().GetTreeGenerator()});
    m_source.CopySelection(nullptr, false);
    const std::size_t nGenerators = m_source.GetModel().GetGenerators().size();
    m_app.TakeText();
    EXPECT_FALSE(m_source.PasteObjects(nullptr));
    // The whole text is compared, so the paste must print this one warning and nothing else. The
    // text was emptied after the copy, which keeps the copy's own output out of the comparison.
    EXPECT_EQ(m_app.TakeText(),
              "<warning> The 'Tree' generator cannot be pasted or duplicated - use 'Paste into' instead.\n");
    EXPECT_EQ(m_source.GetModel().GetGenerators().size(), nGenerators);
}

TEST_F(CTreeDocumentClipboardTest, CollapsedGeneratorTakesAndSelectsItsDescendants)
{
    m_pBranches->SetCollapsed(true);
    // One generator is selected but two records are expected: the collapsed Branches brings Twigs
    // along, and the copy also selects Twigs so that the selection shows what was taken.
    Select({m_pBranches});
    m_source.CopySelection(nullptr, false);
    EXPECT_TRUE(m_pTwigs->IsSelected());
    g_clipboard.GoToRoot();
    ASSERT_TRUE(g_clipboard.EnterChild("Generators"));
    EXPECT_EQ(g_clipboard.CountChildren("Generator"), 2);
    g_clipboard.GoToRoot();
}

TEST_F(CTreeDocumentClipboardTest, CopyOfNothingKeepsClipboardAndDuplicateLeavesIt)
{
    Select({m_pTwigs});
    m_source.CopySelection(nullptr, false);
    const std::string strClipboard = g_clipboard.SaveToString();
    // With nothing selected, a copy resets the single-generator flag but leaves the clipboard's
    // text as it was.
    Select({});
    m_source.CopySelection(nullptr, false);
    EXPECT_FALSE(g_bClipboardSingleGenerator);
    EXPECT_EQ(g_clipboard.SaveToString(), strClipboard);

    // This second copy sets the flag again. It has to produce the same text as the first, because
    // the last comparison still uses strClipboard from there.
    Select({m_pTwigs});
    m_source.CopySelection(nullptr, false);
    ASSERT_TRUE(g_bClipboardSingleGenerator);
    Select({m_pBranches, m_pTwigs});
    const std::size_t nGenerators = m_source.GetModel().GetGenerators().size();
    m_source.DuplicateSelection();
    EXPECT_EQ(m_source.GetModel().GetGenerators().size(), nGenerators + 2);
    // The two links of the fixture and the copied link from Branches to Twigs make 3; the link
    // from the tree to Branches is not duplicated.
    EXPECT_EQ(m_source.GetModel().GetLinks().size(), 3u);
    EXPECT_EQ(g_clipboard.SaveToString(), strClipboard);
    // The clipboard still holds the one generator, so Paste into stays possible.
    EXPECT_TRUE(g_bClipboardSingleGenerator);
}

TEST_F(CTreeDocumentClipboardTest, UndoOfPasteDeletesAndRedoRecreatesWithSameGuids)
{
    Select({m_pBranches, m_pTwigs});
    m_source.CopySelection(nullptr, false);
    // Closes whatever step is open, so that the paste gets a step of its own and one undo leads
    // back exactly to strBefore.
    m_source.FinalizeUndoStep();
    const std::string strBefore = SortedModelRecords(m_source);
    ASSERT_TRUE(m_source.PasteObjects(nullptr));
    m_source.FinalizeUndoStep();
    const std::string strAfter = SortedModelRecords(m_source);
    ASSERT_EQ(m_source.GetUndoSteps().back().m_strDescription, QStringLiteral("paste"));

    // The step is taken from the first list and its counterpart goes to the second, so a redo is
    // the same call with the two lists swapped.
    EXPECT_TRUE(m_source.ApplyUndoStep(m_source.GetUndoSteps(), &m_source.GetRedoSteps()));
    EXPECT_EQ(SortedModelRecords(m_source), strBefore);
    EXPECT_TRUE(m_source.ApplyUndoStep(m_source.GetRedoSteps(), &m_source.GetUndoSteps()));
    EXPECT_EQ(SortedModelRecords(m_source), strAfter);
}

TEST_F(CTreeDocumentClipboardTest, CutRemovesTheCopiedGenerators)
{
    Select({m_pTwigs});
    const SGUID guid = m_pTwigs->GetGUID();
    // The second argument makes this a cut, which deletes the generator after copying it. m_pTwigs
    // must not be used from here on, which is why its GUID was stored before.
    m_source.CopySelection(nullptr, true);
    EXPECT_EQ(m_source.FindGenerator(guid), nullptr);
    m_app.SetActiveDocument(&m_target);
    EXPECT_TRUE(m_target.PasteObjects(nullptr));
    EXPECT_NE(FindGeneratorByName(m_target.GetModel(), QStringLiteral("Twigs")), nullptr);
}

TEST_F(CTreeDocumentClipboardTest, DamagedRecordsAreRefusedAndModelIsUnchanged)
{
    Select({m_pBranches, m_pTwigs});
    m_source.CopySelection(nullptr, false);
    const std::string strGood = g_clipboard.SaveToString();

    // One way to damage good clipboard text: the first occurrence of m_pFind is replaced by
    // m_pReplace, and the error must contain m_pMessage.
    struct SDamage
    {
        const char* m_pName;
        const char* m_pFind;
        const char* m_pReplace;
        const char* m_pMessage;
    };
    // Records are counted through the generators and then the links, so with two generators the
    // one link is record 3. The characters @ and # do not belong to the Base64 alphabet, which
    // makes the GUIDs unreadable, while the property cases insert a child right behind the first
    // Property start tag.
    const SDamage aDamages[] = {
        {"generator GUID", "<GUID>", "<GUID>@@", "record 1 (Generator) cannot be read, its GUID is missing or damaged"},
        {"generator type", "Type=\"Branch\"", "Type=\"\"", "record 1 (Generator) cannot be read, its type is missing"},
        {"link end", "<SourceGUID>", "<SourceGUID>#", "record 3 (Link) cannot be read, one of its ends is missing"},
        {"property name", "<Property>", "<Property><Name/>", "a property record has no name"},
        {"row count", "<Property>", "<Property><MultiPropertyChildren>-5</MultiPropertyChildren>",
         "a property record has a negative row count"},
        {"properties", "<Properties>", "<Ignored>", "its properties are missing"},
    };
    m_app.SetActiveDocument(&m_target);
    const std::string strTarget = SortedModelRecords(m_target);
    for (const SDamage& damage : aDamages)
    {
        SCOPED_TRACE(damage.m_pName);
        std::string strText = strGood;
        const std::size_t nAt = strText.find(damage.m_pFind);
        ASSERT_NE(nAt, std::string::npos);
        strText.replace(nAt, std::string(damage.m_pFind).size(), damage.m_pReplace);
        // Renaming the start tag alone would leave broken XML that the parser refuses. The end
        // tag, 13 characters long, is renamed as well, so the text still parses and the paste
        // itself has to notice the loss.
        if (std::string(damage.m_pName) == "properties")
            strText.replace(strText.find("</Properties>", nAt), 13, "</Ignored>");
        ZelMasterXMLInterface source;
        ASSERT_TRUE(source.LoadFromString(strText));
        m_app.TakeText();
        // The damaged text is passed as the argument and is read in place of g_clipboard, which
        // still holds the good copy.
        EXPECT_FALSE(m_target.PasteObjects(&source));
        const std::string strMessage = m_app.TakeText();
        // rfind with position 0 can match at the very start only, so this tests for a prefix.
        EXPECT_EQ(strMessage.rfind("<error>The clipboard is damaged: ", 0), 0u) << strMessage;
        EXPECT_NE(strMessage.find(damage.m_pMessage), std::string::npos) << strMessage;
        EXPECT_EQ(SortedModelRecords(m_target), strTarget);
        // A refused paste must not record a step, or undo would offer something that never
        // happened.
        EXPECT_TRUE(m_target.GetUndoSteps().empty());
    }
}

TEST_F(CTreeDocumentClipboardTest, TruncatedClipboardIsRefusedAtEveryLength)
{
    Select({m_pBranches, m_pTwigs});
    m_source.CopySelection(nullptr, false);
    const std::string strGood = g_clipboard.SaveToString();
    m_app.SetActiveDocument(&m_target);
    const std::string strTarget = SortedModelRecords(m_target);
    // The cuts stop short of the root's last end tag, so each text lacks it, from the empty string
    // at length 0 onwards.
    const std::size_t nEnd = strGood.rfind("</Arborvane>");
    ASSERT_NE(nEnd, std::string::npos);
    // Cuts all through the records, a prime step apart to land on every kind of spot; cut text
    // never parses whole.
    for (std::size_t nLength = 0; nLength < nEnd; nLength += 37)
    {
        ZelMasterXMLInterface source;
        // The result is left unchecked on purpose: whether the parser rejects the text or keeps a
        // part of it, the paste must refuse it.
        source.LoadFromString(strGood.substr(0, nLength));
        m_app.TakeText();
        ASSERT_FALSE(m_target.PasteObjects(&source)) << nLength;
        // A cut may be reported in different words depending on where it falls, so the test looks
        // for the start that those messages share.
        EXPECT_NE(m_app.TakeText().find("<error>The clipboard is"), std::string::npos) << nLength;
        ASSERT_EQ(SortedModelRecords(m_target), strTarget) << nLength;
    }
    EXPECT_TRUE(m_target.GetUndoSteps().empty());
}

TEST_F(CTreeDocumentClipboardTest, ForeignDocumentIsRefused)
{
    ZelMasterXMLInterface source;
    // Well-formed and even with a Generators child, so the root's name is what gives it away.
    ASSERT_TRUE(source.LoadFromString("<Other><Generators/></Other>"));
    EXPECT_FALSE(m_source.PasteObjects(&source));
    EXPECT_EQ(m_app.TakeText(), "<error>The clipboard holds no Arborvane objects; nothing was pasted.\n");
}

TEST_F(CTreeDocumentClipboardTest, PasteIntoKeepsSeedsAndRevertRestoresThem)
{
    // Different seeds tell the outcomes apart: 11 would mean that the copied generator's seed came
    // along, 22 is the saved state, and 33 is the value set right before the paste.
    SetInt(m_pBranches, kpForcesSeed, 11);
    SetInt(m_pTwigs, kpForcesSeed, 22);
    // Stores the state that RevertGenerators returns to. It is taken while the seed is 22, so the
    // later change to 33 is not part of it.
    m_source.SerializeObjectToMemory(m_pTwigs);
    Select({m_pBranches});
    m_source.CopySelection(nullptr, false);
    ASSERT_TRUE(g_bClipboardSingleGenerator);

    Select({m_pTwigs});
    SetInt(m_pTwigs, kpForcesSeed, 33);
    EXPECT_TRUE(m_source.PasteInto());
    // The texture comes from the copied Branches, while the seed and the name stay those of Twigs.
    EXPECT_EQ(StringProperty(m_pTwigs, kpTexture), QStringLiteral("/tmp/arborvane_clip/oak/textures/bark.png"));
    EXPECT_EQ(GetInt(m_pTwigs, kpForcesSeed), 33);
    EXPECT_EQ(m_pTwigs->GetName(), QStringLiteral("Twigs"));
    // The step is already on the stack without a FinalizeUndoStep call here, and it is a single
    // one.
    ASSERT_EQ(m_source.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_source.GetUndoSteps().back().m_strDescription, QStringLiteral("Paste into"));

    m_source.RevertGenerators(m_pTwigs);
    EXPECT_EQ(StringProperty(m_pTwigs, kpTexture), QStringLiteral("/tmp/arborvane_clip/shared/twig.png"));
    EXPECT_EQ(GetInt(m_pTwigs, kpForcesSeed), 22);
}

TEST_F(CTreeDocumentClipboardTest, PasteIntoWithEmptyClipboardDoesNothing)
{
    Select({m_pTwigs});
    EXPECT_FALSE(m_source.PasteInto());
    EXPECT_TRUE(m_source.GetUndoSteps().empty());
}

TEST_F(CTreeDocumentClipboardTest, CloneGeneratorLinksCopyBelowFirstParent)
{
    const std::size_t nLinks = m_source.GetModel().GetLinks().size();
    // Works on its argument and needs neither a selection nor the clipboard.
    CGenerator* pClone = m_source.CloneGenerator(m_pTwigs);
    ASSERT_NE(pClone, nullptr);
    EXPECT_NE(pClone, m_pTwigs);
    // A clone keeps the name, so two generators are now called Twigs; a paste would have made a
    // new name.
    EXPECT_EQ(pClone->GetName(), QStringLiteral("Twigs"));
    ASSERT_EQ(m_source.GetModel().GetLinks().size(), nLinks + 1);
    EXPECT_EQ(m_source.GetModel().GetLinks().back()->GetSource(), m_pBranches);
    EXPECT_EQ(m_source.GetModel().GetLinks().back()->GetTarget(), pClone);
    EXPECT_EQ(StringProperty(pClone, kpTexture), QStringLiteral("/tmp/arborvane_clip/shared/twig.png"));
}

TEST_F(CTreeDocumentClipboardTest, SelectionHistoryStepsBackAndForth)
{
    CGenerator* pTree = m_source.GetModel().GetTreeGenerator();
    // Records the empty selection as the starting point. After the next steps the history reads
    // nothing, Branches, Twigs.
    m_source.RecordSelectionChange();
    Select({m_pBranches});
    m_source.RecordSelectionChange();
    Select({m_pTwigs});
    m_source.RecordSelectionChange();
    // Nothing changed: nothing is pushed.
    m_source.RecordSelectionChange();

    m_source.UndoSelection();
    EXPECT_TRUE(m_pBranches->IsSelected());
    EXPECT_FALSE(m_pTwigs->IsSelected());
    // The selection equals the entry the undo went to, so this call must leave the redo side
    // alone; pushing an entry here would cut it off.
    m_source.RecordSelectionChange();
    EXPECT_TRUE(m_source.CanRedoSelection());
    m_source.RedoSelection();
    EXPECT_FALSE(m_pBranches->IsSelected());
    EXPECT_TRUE(m_pTwigs->IsSelected());

    m_source.UndoSelection();
    // A new selection made after stepping back replaces the redo side, so Twigs can no longer be
    // reached and the history now ends with the tree.
    Select({pTree});
    m_source.RecordSelectionChange();
    EXPECT_FALSE(m_source.CanRedoSelection());
    m_source.UndoSelection();
    EXPECT_TRUE(m_pBranches->IsSelected());
    EXPECT_FALSE(pTree->IsSelected());

    m_source.ClearSelectionHistory();
    EXPECT_FALSE(m_source.CanUndoSelection());
    EXPECT_FALSE(m_source.CanRedoSelection());
}

TEST_F(CTreeDocumentClipboardTest, SelectionHistoryDropsDeletedObjects)
{
    // The entries are nothing, both generators, nothing; the middle one refers to the generator
    // that is deleted below.
    m_source.RecordSelectionChange();
    Select({m_pTwigs, m_pBranches});
    m_source.RecordSelectionChange();
    Select({});
    m_source.RecordSelectionChange();
    ASSERT_TRUE(m_source.GetModel().DeleteObjects({m_pTwigs}, false));
    m_pTwigs = nullptr;
    // A generator made now may take the freed memory; the history must not mistake it for the old one.
    CGenerator* pNew = AddGeneratorBelow(m_source.GetModel(), m_pBranches, QStringLiteral("Branch"),
                                          QStringLiteral("New"));

    m_source.UndoSelection();
    // The entry still restores the generator that is left. Twigs is dropped from it, so one object
    // is selected instead of two, and the new generator is not taken for the deleted one.
    EXPECT_TRUE(m_pBranches->IsSelected());
    EXPECT_FALSE(pNew->IsSelected());
    std::vector<CGenerator*> apSelected;
    m_source.GetModel().GetSelectedGenerators(apSelected);
    EXPECT_EQ(apSelected.size(), 1u);
    // Steps forward to the last entry, the empty selection.
    m_source.RedoSelection();
    apSelected.clear();
    m_source.GetModel().GetSelectedGenerators(apSelected);
    EXPECT_TRUE(apSelected.empty());
}

TEST(CTreeDocumentSelectionHistory, FinishedComputeStartsHistoryAfresh)
{
    // Declared before the document, so the application is destroyed after it.
    CDocumentTestApp app;
    CTreeDocument document;
    app.SetActiveDocument(&document);
    CTreeModel& model = document.GetModel();
    model.ReseedGenerators(5);
    CGenerator* pBlanks = AddGeneratorBelow(model, model.GetTreeGenerator(), QStringLiteral("Blank"),
                                             QStringLiteral("Blanks"));
    ASSERT_NE(pBlanks, nullptr);
    document.RecordSelectionChange();
    pBlanks->SetSelected(true);
    document.RecordSelectionChange();
    ASSERT_TRUE(document.CanUndoSelection());

    ASSERT_TRUE(model.ComputeHeadless(0));
    // The first record after a finished compute drops the earlier entries and starts from the
    // current selection. Nothing is left to step back to, yet the selection itself stays as it
    // was.
    document.RecordSelectionChange();
    EXPECT_FALSE(document.CanUndoSelection());
    EXPECT_TRUE(pBlanks->IsSelected());
    app.SetActiveDocument(nullptr);
}

namespace
{

// The hand-drawing roles a generator has where it stands: target, unlocked source, ever linked.
struct SHandDrawnRoles
{
    bool m_bTarget;
    bool m_bSource;
    bool m_bEverLinked;
    // EXPECT_EQ needs this comparison; as it is defaulted, a field added later is compared too.
    bool operator==(const SHandDrawnRoles&) const = default;
};
// The values follow the field order: target, source, ever linked. The two sets differ in each
// field, so a single role carried over to a copy makes the comparison fail.
constexpr SHandDrawnRoles kFreshRoles = {false, true, false};
constexpr SHandDrawnRoles kMarkedRoles = {true, false, true};

SHandDrawnRoles RolesOf(const CGenerator* pGenerator)
{
    return {pGenerator->IsHandDrawnTarget(), pGenerator->IsHandDrawnSource(), pGenerator->HasEverBeenLinked()};
}

void SetRoles(CGenerator* pGenerator, const SHandDrawnRoles& roles)
{
    pGenerator->SetHandDrawnTarget(roles.m_bTarget);
    pGenerator->SetHandDrawnSource(roles.m_bSource);
    pGenerator->SetEverBeenLinked(roles.m_bEverLinked);
}

// GoogleTest finds this operator through the argument's type when an EXPECT_EQ fails, and prints
// named fields instead of raw bytes.
std::ostream& operator<<(std::ostream& stream, const SHandDrawnRoles& roles)
{
    return stream << "{target " << roles.m_bTarget << ", source " << roles.m_bSource << ", linked "
                  << roles.m_bEverLinked << "}";
}

} // namespace

// The one generator selected in the document, which after a paste or duplicate is the new copy.
CGenerator* SelectedGenerator(CTreeDocument& document)
{
    // Reports a failure and returns null when the selection is not exactly one generator, so an
    // empty or larger selection does not pass as a copy.
    std::vector<CGenerator*> apSelected;
    document.GetModel().GetSelectedGenerators(apSelected);
    EXPECT_EQ(apSelected.size(), 1u);
    return apSelected.size() == 1 ? apSelected.front() : nullptr;
}

TEST_F(CTreeDocumentClipboardTest, CopiesStartWithoutTheHandDrawingRolesOfTheOriginal)
{
    using FCopy = CGenerator* (*)(CTreeDocument& source, CTreeDocument& target, CGenerator* pOriginal);
    // Lambdas convert to the plain function pointer FCopy only when they capture nothing. That is
    // why the documents come in as arguments and the application is fetched through
    // ZelSysApp::Get().
    const std::pair<const char*, FCopy> aCases[] = {
        {"paste",
         [](CTreeDocument& source, CTreeDocument&, CGenerator*) {
             source.CopySelection(nullptr, false);
             EXPECT_TRUE(source.PasteObjects(nullptr));
             return SelectedGenerator(source);
         }},
        {"paste into another document",
         [](CTreeDocument& source, CTreeDocument& target, CGenerator*) {
             source.CopySelection(nullptr, false);
             // The application answers for the document it has active, which is the one pasted into.
             auto* pApp = dynamic_cast<CDocumentTestApp*>(ZelSysApp::Get());
             pApp->SetActiveDocument(&target);
             EXPECT_TRUE(target.PasteObjects(nullptr));
             // The source becomes active again, because the cases after this one work on it.
             pApp->SetActiveDocument(&source);
             return SelectedGenerator(target);
         }},
        {"duplicate",
         [](CTreeDocument& source, CTreeDocument&, CGenerator*) {
             source.DuplicateSelection();
             return SelectedGenerator(source);
         }},
        {"clone", [](CTreeDocument& source, CTreeDocument&, CGenerator* pOriginal) {
             return source.CloneGenerator(pOriginal);
         }},
    };
    for (const auto& [pName, pCopy] : aCases)
    {
        SCOPED_TRACE(pName);
        // Roles and selection are set afresh for each case, since a paste or duplicate moves the
        // selection to the copy. The copies of earlier cases stay in the documents.
        SetRoles(m_pTwigs, kMarkedRoles);
        Select({m_pTwigs});
        CGenerator* pNew = pCopy(m_source, m_target, m_pTwigs);
        ASSERT_NE(pNew, nullptr);
        ASSERT_NE(pNew, m_pTwigs);
        EXPECT_EQ(RolesOf(pNew), kFreshRoles);
        EXPECT_EQ(RolesOf(m_pTwigs), kMarkedRoles);
        // The pasting state must have ended in both documents, whichever of them took the copy.
        EXPECT_FALSE(m_source.IsPasting());
        EXPECT_FALSE(m_target.IsPasting());
    }
}

TEST_F(CTreeDocumentClipboardTest, PasteIntoKeepsTheTargetsHandDrawingRoles)
{
    SetRoles(m_pTwigs, kMarkedRoles);
    // This mix equals neither the fresh roles nor the marked ones, so the test can tell roles that
    // were kept from roles that were reset or copied over.
    const SHandDrawnRoles branchRoles = {true, true, false};
    SetRoles(m_pBranches, branchRoles);
    Select({m_pTwigs});
    m_source.CopySelection(nullptr, false);
    Select({m_pBranches});
    ASSERT_TRUE(m_source.PasteInto());
    EXPECT_EQ(RolesOf(m_pBranches), branchRoles);
}

TEST_F(CTreeDocumentClipboardTest, UndoAndRedoRestoreHandDrawingRoles)
{
    SetRoles(m_pTwigs, kMarkedRoles);
    // The pointer is useless after the deletion, while the GUID also identifies the generator that
    // undo creates in its place.
    const SGUID guid = m_pTwigs->GetGUID();
    Select({m_pTwigs});
    m_source.DeleteSelection();
    m_source.FinalizeUndoStep();
    ASSERT_EQ(m_source.FindGenerator(guid), nullptr);
    ASSERT_FALSE(m_source.GetUndoSteps().empty());

    ASSERT_TRUE(m_source.ApplyUndoStep(m_source.GetUndoSteps(), &m_source.GetRedoSteps()));
    CGenerator* pRestored = m_source.FindGenerator(guid);
    ASSERT_NE(pRestored, nullptr);
    EXPECT_EQ(RolesOf(pRestored), kMarkedRoles);

    // Redo deletes it again; undoing that once more still brings the roles back.
    ASSERT_TRUE(m_source.ApplyUndoStep(m_source.GetRedoSteps(), &m_source.GetUndoSteps()));
    EXPECT_EQ(m_source.FindGenerator(guid), nullptr);
    ASSERT_TRUE(m_source.ApplyUndoStep(m_source.GetUndoSteps(), &m_source.GetRedoSteps()));
    ASSERT_NE(m_source.FindGenerator(guid), nullptr);
    EXPECT_EQ(RolesOf(m_source.FindGenerator(guid)), kMarkedRoles);
}
