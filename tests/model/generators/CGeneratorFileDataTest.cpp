/*
 * Exercises how a generator's "Extra" element is read and written, and how collapsing one
 * generator hides those below it. XML text built around an Extra root is read into a generator
 * made by the model, and the outcome is checked through getters or by writing the element out
 * again. Two flags on the application object decide whether a read counts as a load, an undo step
 * or neither, so a test sets them before it reads. The collapse tests build a small linked tree on
 * the same fixture and look at the folded state through the written XML.
 */
#include "model/generators/CGenerator.h"

#include "framework/ZelMasterXMLInterface.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/model/XmlChildNames.h"

#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
// A string literal cannot be a template argument itself, so the key is a named array. The batch
// tests use the same text as the Type of their "Batched" elements.
inline constexpr char g_szBatchedKey[] = "BatchedLeaf";
using CTestBatchedNode = TModelTestNode<g_szBatchedKey>;

// Answers whether a whole model is being loaded or an undo step applied, as the test chooses.
class CFileDataApp : public CRecordingApp
{
public:
    // Both loading queries answer from one flag, so the reader gets the same reply whichever of
    // the two it asks.
    bool IsLoading() override { return m_bLoading; }
    bool IsLoadingModel() override { return m_bLoading; }
    bool IsApplyingUndo() override { return m_bApplyingUndo; }
    // With both flags left false, a read is neither a load nor an undo step. That is the "paste"
    // row of the roles test below.
    bool m_bLoading = false;
    bool m_bApplyingUndo = false;
};

// Every member of the "Extra" element away from its default.
const char* const kszAllMembers = "<m_bHasDescendants>true</m_bHasDescendants>"
                                  "<m_bHandDrawn>true</m_bHandDrawn>"
                                  "<m_bHandDrawnTarget>true</m_bHandDrawnTarget>"
                                  "<m_bHandDrawnSource>false</m_bHandDrawnSource>"
                                  "<m_bEverBeenLinked>true</m_bEverBeenLinked>"
                                  "<m_bCollapsed>true</m_bCollapsed>"
                                  "<m_bHiddenByCollapse>true</m_bHiddenByCollapse>"
                                  "<m_eFadePolicy>2</m_eFadePolicy>"
                                  "<m_nOrderValue>17</m_nOrderValue>"
                                  "<m_nMaPass>4</m_nMaPass>"
                                  "<m_bSetForegroundIconColor>true</m_bSetForegroundIconColor>"
                                  "<m_vecForegroundIconColor_r>0.125</m_vecForegroundIconColor_r>"
                                  "<m_vecForegroundIconColor_g>0.25</m_vecForegroundIconColor_g>"
                                  "<m_vecForegroundIconColor_b>0.375</m_vecForegroundIconColor_b>"
                                  "<m_vecForegroundIconColor_a>0.5</m_vecForegroundIconColor_a>"
                                  "<m_bSetBackgroundIconColor>true</m_bSetBackgroundIconColor>"
                                  "<m_vecBackgroundIconColor_r>0.625</m_vecBackgroundIconColor_r>"
                                  "<m_vecBackgroundIconColor_g>0.75</m_vecBackgroundIconColor_g>"
                                  "<m_vecBackgroundIconColor_b>0.875</m_vecBackgroundIconColor_b>"
                                  "<m_vecBackgroundIconColor_a>1</m_vecBackgroundIconColor_a>";

// The body goes in unescaped, so it must be well-formed markup. Text such as "<Level>5</Level>"
// becomes a direct child of the root.
std::string Document(const std::string& strBody)
{
    return "<?xml version=\"1.0\"?><Extra>" + strBody + "</Extra>";
}

// ASSERT_TRUE needs a function returning void, and it leaves only this helper. After a parse
// failure the generator stays unread and the calling test runs on with the failure recorded.
void ReadExtra(CGenerator& generator, const std::string& strText)
{
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(strText));
    generator.ReadExtraXml(xml);
}

// The generator's "Extra" element as a document of its own.
std::string WriteExtra(CGenerator& generator)
{
    // The root is made here because the generator adds only the children. Reading has the same
    // split: the generator is handed a reader that already stands on the root.
    ZelMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    generator.WriteExtraXml(xml);
    return xml.SaveToString();
}

// The fallback is false, so a false result does not prove that the element is there. Tests that
// depend on its presence also compare the child names or search the text.
bool ReadBool(const std::string& strText, const char* pName)
{
    ZelMasterXMLInterface xml;
    EXPECT_TRUE(xml.LoadFromString(strText));
    return xml.GetChildBool(pName, false);
}

// No test here expects -100, so a missing element shows up as a mismatch and is not taken for a
// default of 0.
int ReadInt(const std::string& strText, const char* pName)
{
    ZelMasterXMLInterface xml;
    EXPECT_TRUE(xml.LoadFromString(strText));
    return xml.GetChildInt(pName, -100);
}

class CGeneratorFileDataTest : public ::testing::Test
{
protected:
    // Makes a new generator from the "Branch" template, not yet linked to any other. The model
    // creates it and the tests do not delete it. A test can call this repeatedly to start each
    // case from default values.
    CGenerator* NewGenerator()
    {
        CGenerator* pGenerator = m_model.CreateGenerator(m_model.FindNodeTemplate(QStringLiteral("Branch")));
        EnsureGeneratorProperties(pGenerator);
        return pGenerator;
    }

    // Declaration order matters in this group. The application and the node types are constructed
    // before the model and destroyed after it, so both exist for the model's whole life, including
    // its template lookups.
    CFileDataApp m_app;
    CScopedNodeTypeSet m_types{{"CStartNode", &MakeTestNode<CTestStartNode>},
                               {"CBranchNode", &MakeTestNode<CTestBranchNode>},
                               {"CBatchedLeafNode", &MakeTestNode<CTestBatchedNode>}};
    CTreeModel m_model;
};
} // namespace

// Comparing the whole list of names checks order and absence together: a "Level" or "Batched"
// child would make the list longer and fail the test.
TEST_F(CGeneratorFileDataTest, DefaultsAreWrittenInOrderWithoutLevelOrBatch)
{
    const std::string strText = WriteExtra(*NewGenerator());
    const std::vector<std::string> astrExpected = {
        "m_bHasDescendants",          "m_bHandDrawn",
        "m_bHandDrawnTarget",         "m_bHandDrawnSource",
        "m_bEverBeenLinked",          "m_bCollapsed",
        "m_bHiddenByCollapse",        "m_eFadePolicy",
        "m_nOrderValue",              "m_nMaPass",
        "m_bSetForegroundIconColor",  "m_vecForegroundIconColor_r",
        "m_vecForegroundIconColor_g", "m_vecForegroundIconColor_b",
        "m_vecForegroundIconColor_a", "m_bSetBackgroundIconColor",
        "m_vecBackgroundIconColor_r", "m_vecBackgroundIconColor_g",
        "m_vecBackgroundIconColor_b", "m_vecBackgroundIconColor_a"};
    EXPECT_EQ(ChildNames(strText), astrExpected);
    EXPECT_FALSE(ReadBool(strText, "m_bHasDescendants"));
    // The source role is the one hand-drawing flag that starts out true. That is why the text with
    // all members away from their defaults sets it to false.
    EXPECT_TRUE(ReadBool(strText, "m_bHandDrawnSource"));
    EXPECT_EQ(ReadInt(strText, "m_eFadePolicy"), 0);
    // A search in the raw text shows that a default is written out and in lower case. ReadBool
    // would return false for a missing element too.
    EXPECT_NE(strText.find("<m_bHandDrawn>false</m_bHandDrawn>"), std::string::npos);
}

TEST_F(CGeneratorFileDataTest, EveryMemberRoundTripsWhileLoadingAModel)
{
    // Without the loading flag the target, source and linked flags in the text would be ignored,
    // and the checks on those three below would fail.
    m_app.m_bLoading = true;
    CGenerator* pSource = NewGenerator();
    ReadExtra(*pSource, Document(kszAllMembers));
    EXPECT_TRUE(pSource->HasDescendants());
    EXPECT_TRUE(pSource->IsHandDrawn());
    EXPECT_TRUE(pSource->IsHandDrawnTarget());
    EXPECT_FALSE(pSource->IsHandDrawnSource());
    EXPECT_TRUE(pSource->HasEverBeenLinked());
    EXPECT_TRUE(pSource->IsCollapsed());
    // The eight components are different multiples of one eighth. A swapped channel or a mix-up of
    // foreground and background therefore shows, and since these values are exact in binary, plain
    // equality works after the trip through text.
    EXPECT_EQ(pSource->GetForegroundIconColor(), (std::array<float, 4>{0.125f, 0.25f, 0.375f, 0.5f}));
    EXPECT_EQ(pSource->GetBackgroundIconColor(), (std::array<float, 4>{0.625f, 0.75f, 0.875f, 1.0f}));
    // Policy 2 is hidden.
    EXPECT_EQ(pSource->GetFadeFactor(0.5f), 0.0f);

    // Write, read into a new generator, write again: both texts carry every value.
    const std::string strFirst = WriteExtra(*pSource);
    // A second generator starts from defaults, so what it writes can only match if the read
    // carried the values over. This also covers members without a getter check above, such as the
    // order value and the pass number.
    CGenerator* pCopy = NewGenerator();
    ReadExtra(*pCopy, strFirst);
    const std::string strSecond = WriteExtra(*pCopy);
    EXPECT_EQ(strSecond, strFirst);
    // Element by element, the written values are those that were read.
    ZelMasterXMLInterface source;
    // Two equal outputs could still both lack the same value, so the first output is also compared
    // with the text that was originally read.
    ZelMasterXMLInterface written;
    ASSERT_TRUE(source.LoadFromString(Document(kszAllMembers)));
    ASSERT_TRUE(written.LoadFromString(strFirst));
    const std::vector<std::string> astrNames = ChildNames(Document(kszAllMembers));
    ASSERT_EQ(astrNames.size(), 20u);
    EXPECT_EQ(ChildNames(strFirst), astrNames);
    // The name prefix picks the type to compare: "m_vec" is a float, "m_b" a boolean, and the rest
    // are integers, such as m_nOrderValue. Calling rfind with position 0 can only match at the
    // start, which makes it a prefix test.
    for (const std::string& strName : astrNames)
    {
        SCOPED_TRACE(strName);
        if (strName.rfind("m_vec", 0) == 0)
        {
            // The two sides use different fallbacks, here -1 and -2. An element missing from both
            // documents then fails and does not compare equal.
            EXPECT_EQ(written.GetChildFloat(strName, -1.0f), source.GetChildFloat(strName, -2.0f));
        }
        else if (strName.rfind("m_b", 0) == 0)
        {
            EXPECT_EQ(written.GetChildBool(strName, false), source.GetChildBool(strName, true));
        }
        else
        {
            EXPECT_EQ(written.GetChildInt(strName, -1), source.GetChildInt(strName, -2));
        }
    }
}

// Zero is the lowest level accepted. The value -1 leaves the level at 3, while 0 and 5 replace it.
TEST_F(CGeneratorFileDataTest, LevelIsReadOnlyWhenPresentAndNotNegative)
{
    struct SCase
    {
        const char* m_pBody;
        std::int32_t m_nExpected;
    };
    const SCase aCases[] = {
        {"", 3},
        {"<Level>-1</Level>", 3},
        {"<Level>0</Level>", 0},
        {"<Level>5</Level>", 5},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pBody);
        CGenerator* pGenerator = NewGenerator();
        // Level 3 appears in no document of the table, so a result of 3 means that the old level
        // was kept.
        pGenerator->SetLevel(3);
        ReadExtra(*pGenerator, Document(c.m_pBody));
        EXPECT_EQ(pGenerator->GetLevel(), c.m_nExpected);
        // The level is read from "Extra" but not written back to it, even after a read has just
        // changed it to 5.
        EXPECT_EQ(WriteExtra(*pGenerator).find("<Level>"), std::string::npos);
    }
}

// The same document is read in three situations. Target, source and linked flags are taken from it
// only when loading or applying an undo step, while the other members checked here are taken in
// all three.
TEST_F(CGeneratorFileDataTest, HandDrawingRolesComeBackOnlyWithUndoOrAWholeLoad)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bLoading;
        bool m_bApplyingUndo;
        bool m_bRestored;
    };
    const SCase aCases[] = {
        {"paste", false, false, false},
        {"load", true, false, true},
        {"undo", false, true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // Both flags are assigned in each round, before the generator is made and read, so nothing
        // carries over from the row before.
        m_app.m_bLoading = c.m_bLoading;
        m_app.m_bApplyingUndo = c.m_bApplyingUndo;
        CGenerator* pGenerator = NewGenerator();
        ReadExtra(*pGenerator, Document(kszAllMembers));
        EXPECT_EQ(pGenerator->IsHandDrawnTarget(), c.m_bRestored);
        EXPECT_EQ(pGenerator->HasEverBeenLinked(), c.m_bRestored);
        // This flag works the other way round. It starts true and the document says false, so a
        // restored value is false and an ignored one leaves it true.
        EXPECT_EQ(pGenerator->IsHandDrawnSource(), !c.m_bRestored);
        // The rest is read either way.
        EXPECT_TRUE(pGenerator->IsHandDrawn());
        EXPECT_TRUE(pGenerator->IsCollapsed());
    }
}

// Text other than "true" is read as false and not skipped: "1" and "yes" turn a member off that
// was on before.
TEST_F(CGeneratorFileDataTest, BooleansReadTrueOnlyFromTrueInAnyCase)
{
    struct SCase
    {
        const char* m_pText;
        bool m_bExpected;
    };
    const SCase aCases[] = {{"TRUE", true}, {"True", true}, {"true", true}, {"1", false}, {"yes", false}, {"", false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pText);
        CGenerator* pGenerator = NewGenerator();
        // Starting from the opposite of the expected value makes the read do the work. For "1" the
        // member begins true and must end false; for "TRUE" it begins false and must end true.
        pGenerator->SetHasDescendants(!c.m_bExpected);
        ReadExtra(*pGenerator, Document(std::string("<m_bHasDescendants>") + c.m_pText + "</m_bHasDescendants>"));
        EXPECT_EQ(pGenerator->HasDescendants(), c.m_bExpected);
    }
}

TEST_F(CGeneratorFileDataTest, AbsentElementsLeaveMembersAsTheyAre)
{
    // Loading is on so that the source role would be read if it were present. Otherwise it would
    // keep its value for a different reason, the one tested with the roles above.
    m_app.m_bLoading = true;
    CGenerator* pGenerator = NewGenerator();
    pGenerator->SetHandDrawnSource(false);
    pGenerator->SetHasDescendants(true);
    pGenerator->SetBackgroundIconColor({0.5f, 0.5f, 0.5f, 1.0f});
    ReadExtra(*pGenerator, Document(""));
    EXPECT_FALSE(pGenerator->IsHandDrawnSource());
    EXPECT_TRUE(pGenerator->HasDescendants());
    EXPECT_EQ(pGenerator->GetBackgroundIconColor(), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}));
}

// The accepted range is 0 to 3. The values tried are the nearest one on either side and the
// largest 32-bit integer; each leaves the policy at its default of 0.
TEST_F(CGeneratorFileDataTest, FadePolicyOutsideTheFourStatesIsRefused)
{
    for (const char* pValue : {"-1", "4", "2147483647"})
    {
        SCOPED_TRACE(pValue);
        CGenerator* pGenerator = NewGenerator();
        // The order value follows the refused policy, so finding 9 afterwards shows that one bad
        // element does not end the read.
        ReadExtra(*pGenerator, Document(std::string("<m_eFadePolicy>") + pValue + "</m_eFadePolicy>"
                                        "<m_nOrderValue>9</m_nOrderValue>"));
        EXPECT_EQ(ReadInt(WriteExtra(*pGenerator), "m_eFadePolicy"), 0);
        EXPECT_EQ(ReadInt(WriteExtra(*pGenerator), "m_nOrderValue"), 9);
        // Only the start of the message is matched: the warning tag, the generator's name and the
        // element's name. The wording after that can change without breaking the test.
        EXPECT_NE(m_app.TakeText().find("<warning>Generator '" + pGenerator->GetName().toStdString() +
                                        "' has an invalid \"m_eFadePolicy\""),
                  std::string::npos);
    }
}

TEST_F(CGeneratorFileDataTest, BatchNodeIsClonedFromTheModelTemplateAndWrittenBack)
{
    CGenerator* pGenerator = NewGenerator();
    // The batch element stands before the order value here although it is written last, so reading
    // does not depend on the order of writing.
    ReadExtra(*pGenerator, Document("<Batched Type=\"BatchedLeaf\"/><m_nOrderValue>6</m_nOrderValue>"));
    CNode* pBatch = pGenerator->GetBatchNode();
    ASSERT_NE(pBatch, nullptr);
    // The batch node belongs to this generator, so it has to be a separate object and not the
    // template that the model shares out.
    EXPECT_NE(pBatch, m_model.FindNodeTemplate(QStringLiteral("BatchedLeaf")));
    EXPECT_EQ(pBatch->GetTypeKey(), QStringLiteral("BatchedLeaf"));
    EXPECT_EQ(pBatch->GetGenerator(), pGenerator);

    const std::string strText = WriteExtra(*pGenerator);
    EXPECT_EQ(ChildNames(strText).back(), "Batched");
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(strText));
    // The Type is an attribute of the child, so the reader has to step into "Batched" before it
    // can fetch it.
    ASSERT_TRUE(xml.EnterChild("Batched"));
    EXPECT_EQ(xml.GetAttributeString("Type", ""), "BatchedLeaf");
}

// When no template is found the batch node stays as it was, null for a new generator, and the
// elements after it are still read.
TEST_F(CGeneratorFileDataTest, BatchedWithoutAMatchingTemplateKeepsTheBatchNodeAndReadsOn)
{
    for (const char* pBatched : {"<Batched Type=\"Nonexistent\"/>", "<Batched/>", "<Batched Type=\"\"/>"})
    {
        SCOPED_TRACE(pBatched);
        CGenerator* pGenerator = NewGenerator();
        ReadExtra(*pGenerator, Document(std::string(pBatched) + "<m_nOrderValue>6</m_nOrderValue>"));
        EXPECT_EQ(pGenerator->GetBatchNode(), nullptr);
        EXPECT_EQ(ReadInt(WriteExtra(*pGenerator), "m_nOrderValue"), 6);
    }

    // A batch node the generator already holds stays when the type has no template.
    CGenerator* pGenerator = NewGenerator();
    ReadExtra(*pGenerator, Document("<Batched Type=\"BatchedLeaf\"/>"));
    CNode* pBatch = pGenerator->GetBatchNode();
    ASSERT_NE(pBatch, nullptr);
    ReadExtra(*pGenerator, Document("<Batched Type=\"Nonexistent\"/>"));
    // The same pointer as before means the second read did not replace the batch node it could not
    // find a new template for.
    EXPECT_EQ(pGenerator->GetBatchNode(), pBatch);
}

// ---- Collapse cascade over a small generator tree ----

namespace
{
// tree -> A -> B -> C, and A -> D: folding A hides B, C and D.
class CGeneratorCollapseTest : public CGeneratorFileDataTest
{
protected:
    // A fatal assertion here makes the framework skip the test body, so no collapse test runs on a
    // half-linked tree.
    void SetUp() override
    {
        m_pTree = m_model.GetTreeGenerator();
        m_pA = NewGenerator();
        m_pB = NewGenerator();
        m_pC = NewGenerator();
        m_pD = NewGenerator();
        ASSERT_NE(m_model.CreateLink(m_pTree, m_pA), nullptr);
        ASSERT_NE(m_model.CreateLink(m_pA, m_pB), nullptr);
        ASSERT_NE(m_model.CreateLink(m_pB, m_pC), nullptr);
        ASSERT_NE(m_model.CreateLink(m_pA, m_pD), nullptr);
        for (CGenerator* pGenerator : {m_pA, m_pB, m_pC, m_pD})
            pGenerator->SetEditorPosition({1.0f, 2.0f}, true);
        // The loop above places A at (1, 2) as well, so A's own position has to be set after it.
        // The difference between the two points makes the direction of the animation visible.
        m_pA->SetEditorPosition({10.0f, 20.0f}, true);
    }

    // The folded flag and the fade policy are looked up in freshly written XML, so these checks
    // depend on the writer as well as on the cascade.
    static bool IsFolded(CGenerator* pGenerator) { return ReadBool(WriteExtra(*pGenerator), "m_bHiddenByCollapse"); }
    static int FadePolicy(CGenerator* pGenerator) { return ReadInt(WriteExtra(*pGenerator), "m_eFadePolicy"); }

    CGenerator* m_pTree = nullptr;
    CGenerator* m_pA = nullptr;
    CGenerator* m_pB = nullptr;
    CGenerator* m_pC = nullptr;
    CGenerator* m_pD = nullptr;
};
} // namespace

// The collapsed generator itself stays visible with policy 0; only those below it are folded, with
// policy 3. C hangs below B, so it shows that the cascade goes further than direct children.
TEST_F(CGeneratorCollapseTest, CollapsingFoldsEveryDescendantTowardsTheIcon)
{
    m_pA->ToggleCollapsed(1.0f);
    EXPECT_TRUE(m_pA->IsCollapsed());
    EXPECT_FALSE(IsFolded(m_pA));
    EXPECT_EQ(FadePolicy(m_pA), 0);
    for (CGenerator* pGenerator : {m_pB, m_pC, m_pD})
    {
        EXPECT_TRUE(IsFolded(pGenerator));
        EXPECT_EQ(FadePolicy(pGenerator), 3);
        // Each icon travels from where it was to the folding icon.
        EXPECT_EQ(pGenerator->InterpolateEditorPosition(0.0f), (std::array<float, 2>{1.0f, 2.0f}));
        EXPECT_EQ(pGenerator->InterpolateEditorPosition(1.0f), (std::array<float, 2>{10.0f, 20.0f}));
    }
}

// B is collapsed first, which folds C. Collapsing A then folds B and D, and expanding A brings
// back B and D but must leave C hidden, because B is still collapsed.
TEST_F(CGeneratorCollapseTest, ExpandingStopsBelowAChildThatIsItselfCollapsed)
{
    m_pB->ToggleCollapsed(1.0f);
    ASSERT_TRUE(m_pB->IsCollapsed());
    EXPECT_TRUE(IsFolded(m_pC));
    EXPECT_EQ(FadePolicy(m_pC), 3);

    m_pA->ToggleCollapsed(1.0f);
    // C was folded already: its fade is not started again.
    EXPECT_EQ(FadePolicy(m_pC), 3);
    EXPECT_TRUE(IsFolded(m_pB));

    // The second toggle of A reverses the first. Icons that come back carry policy 1, where
    // folding gave them 3.
    m_pA->ToggleCollapsed(1.0f);
    EXPECT_FALSE(m_pA->IsCollapsed());
    EXPECT_FALSE(IsFolded(m_pB));
    EXPECT_FALSE(IsFolded(m_pD));
    EXPECT_EQ(FadePolicy(m_pB), 1);
    EXPECT_EQ(FadePolicy(m_pD), 1);
    // Expanded icons start at the expanding icon and stay there until laid out again.
    EXPECT_EQ(m_pB->InterpolateEditorPosition(0.0f), (std::array<float, 2>{10.0f, 20.0f}));
    EXPECT_EQ(m_pB->InterpolateEditorPosition(1.0f), (std::array<float, 2>{10.0f, 20.0f}));
    // B keeps its own branch folded.
    EXPECT_TRUE(IsFolded(m_pC));
    EXPECT_EQ(FadePolicy(m_pC), 3);
}

TEST_F(CGeneratorCollapseTest, CascadeStateSurvivesAWriteAndRead)
{
    m_app.m_bLoading = true;
    m_pA->ToggleCollapsed(1.0f);
    // The copy has no links, so its folded state can only come from the text it reads.
    CGenerator* pCopy = NewGenerator();
    ReadExtra(*pCopy, WriteExtra(*m_pC));
    EXPECT_TRUE(IsFolded(pCopy));
    EXPECT_EQ(FadePolicy(pCopy), 3);
    // Reading A's state into the same copy must also clear the folded flag. That works because
    // false is written out; a missing element would leave the flag true.
    ReadExtra(*pCopy, WriteExtra(*m_pA));
    EXPECT_TRUE(pCopy->IsCollapsed());
    EXPECT_FALSE(IsFolded(pCopy));
}
