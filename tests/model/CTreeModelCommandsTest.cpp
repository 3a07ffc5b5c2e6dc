/*
 * Runs the model's command-style calls against small trees of blanks and checks what they change
 * and what they print or ask. AddBlanks supplies the generator that most tests work on, and
 * SetAndCapture turns an assignment into the text it wrote to standard output. Tests that concern
 * lost edits use CEditLossApp, whose prepared answer decides whether a reseed goes ahead, after
 * EditFirstNode has computed the tree and put freehand data on one node. In each test the
 * application object is declared before the model, so it outlives the model.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/structural/CStartNode.h"
#include "nodes/SNodeParameter.h"
#include "tests/model/RecordingApp.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Builds the generator under the given name and returns null when it could not be added. The
// ASSERT macros only work in functions returning void, so the helper records failures with EXPECT
// and leaves it to the caller to stop on a null result.
CGenerator* AddBlanks(CTreeModel& model, const QString& strName)
{
    // Five blanks placed by number.
    CGenerator* pGenerator = AddTestGenerator(model, {QStringLiteral("Blank"), nullptr, 3});
    if (pGenerator == nullptr)
        return nullptr;
    pGenerator->SetName(strName);
    ZelProperty* pNumber = pGenerator->FindProperty(u"Generation:Absolute:Number");
    EXPECT_TRUE(pNumber != nullptr && pNumber->IsSplineProperty());
    // The condition is repeated because EXPECT_TRUE records a failure and carries on; without it
    // the cast would run on a null or differently typed property.
    if (pNumber != nullptr && pNumber->IsSplineProperty())
        static_cast<CSplineProperty*>(pNumber)->SetValue(5.0f);
    return pGenerator;
}

// Answers the edit-loss question as the test says and counts the questions.
class CEditLossApp : public CRecordingApp
{
public:
    // Warnings are switched on here so that a missing question in a test means the model saw
    // nothing to lose, not that the user had turned the warning off.
    bool GetWarnOnEditLoss() override { return true; }
    bool ConfirmEditLoss(int nCount) override
    {
        // Keeps the count passed with each question, so a test can check both how often it was
        // asked and how many edited nodes it named.
        m_anQuestions.push_back(nCount);
        return m_bAnswer;
    }
    // Declining is the default: a test that expects a reseed after the question must set this to
    // true first.
    bool m_bAnswer = false;
    std::vector<int> m_anQuestions;
};

// The first node of the generator after a compute, given freehand data: an edit a reseed loses.
CNode* EditFirstNode(CTreeModel& model, CGenerator* pGenerator)
{
    // The compute has to come first because it is what grows the nodes; before it there is nothing
    // to edit.
    EXPECT_TRUE(model.ComputeHeadless(0));
    for (CNode* pNode : pGenerator->GetNodes())
    {
        // The node list can hold empty slots, so the first entry that is not null is taken, not
        // simply the first entry.
        if (pNode != nullptr)
        {
            pNode->CreateFreehandData();
            return pNode;
        }
    }
    // Reports the failure without ending the test; the null result then trips the caller's
    // ASSERT_NE.
    ADD_FAILURE() << "the generator grew no node";
    return nullptr;
}

// Returns what the assignment printed, with an empty string standing for no complaint. The call's
// own bool result is dropped here; CommandLineAssignmentAnswersWhetherItSet checks it separately.
std::string SetAndCapture(CTreeModel& model, const QString& strGenerator, const QString& strKey,
                          const QString& strValue)
{
    // GoogleTest allows one capture of standard output at a time, so each capture must be closed
    // by GetCapturedStdout before another begins.
    testing::internal::CaptureStdout();
    model.SetGeneratorProperty(strGenerator, strKey, strValue);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(CTreeModelCommands, BooleanFromCommandLineIsTrueOnlyForExactText)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pBlanks = AddBlanks(model, QStringLiteral("Blanks"));
    ASSERT_NE(pBlanks, nullptr);
    ZelProperty* pFlag = pBlanks->CreateProperty(QStringLiteral("Test:Flag"), PT_BOOLEAN, 1);
    ASSERT_NE(pFlag, nullptr);

    struct SCase
    {
        const char* m_pText;
        bool m_bExpected;
    };
    // Each text that should give false follows a "true", so the flag stands at true beforehand and
    // false can only come from the new assignment. With "True" or "1" straight after creation, a
    // property that had never been touched might pass as well.
    const SCase aCases[] = {{"true", true}, {"True", false}, {"true", true}, {"1", false}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pText);
        // Text other than "true" is still an accepted assignment: "True" and "1" print no error
        // and store false. Integer properties differ, since they refuse text that is not a number.
        EXPECT_EQ(SetAndCapture(model, QStringLiteral("Blanks"), QStringLiteral("Test:Flag"),
                                QString::fromLatin1(sCase.m_pText)),
                  "");
        EXPECT_EQ(pFlag->GetBool(), sCase.m_bExpected);
    }
}

TEST(CTreeModelCommands, FirstGeneratorOfTheNameIsSet)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pFirst = AddBlanks(model, QStringLiteral("Twin"));
    // Both generators share one name on purpose. An assignment by name must stop at the first
    // match, so 9 reaches the first count while the second keeps its 0.
    CGenerator* pSecond = AddBlanks(model, QStringLiteral("Twin"));
    ASSERT_NE(pSecond, nullptr);
    ZelProperty* pFirstCount = pFirst->CreateProperty(QStringLiteral("Test:Count"), PT_INTEGER, 1);
    ZelProperty* pSecondCount = pSecond->CreateProperty(QStringLiteral("Test:Count"), PT_INTEGER, 1);
    EXPECT_EQ(SetAndCapture(model, QStringLiteral("Twin"), QStringLiteral("Test:Count"), QStringLiteral("9")), "");
    EXPECT_EQ(pFirstCount->GetInt(), 9);
    EXPECT_EQ(pSecondCount->GetInt(), 0);
}

TEST(CTreeModelCommands, UnknownGeneratorOrKeyIsReported)
{
    CRecordingApp app;
    CTreeModel model;
    ASSERT_NE(AddBlanks(model, QStringLiteral("Blanks")), nullptr);
    // The whole line is compared, including the closing newline, and the key comes before the
    // generator name. An unknown generator and an unknown key give the same wording, so the
    // message alone does not say which of the two was missing.
    EXPECT_EQ(SetAndCapture(model, QStringLiteral("Nobody"), QStringLiteral("Test:Flag"), QStringLiteral("true")),
              "<arborvane error> Unable to set property 'Test:Flag' on generator 'Nobody'.\n");
    EXPECT_EQ(SetAndCapture(model, QStringLiteral("Blanks"), QStringLiteral("No:Such"), QStringLiteral("1")),
              "<arborvane error> Unable to set property 'No:Such' on generator 'Blanks'.\n");
}

TEST(CTreeModelCommands, ScaleAbsoluteSizesScalesAndInverts)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pBlanks = AddBlanks(model, QStringLiteral("Blanks"));
    ASSERT_NE(pBlanks, nullptr);
    // The generator's own property of the key when it has one.
    auto findOrAdd = [pBlanks](const QString& strKey) {
        ZelProperty* pProperty = pBlanks->FindProperty(strKey);
        if (pProperty == nullptr)
        {
            pProperty = new CSplineProperty(strKey, pBlanks);
            EXPECT_TRUE(pBlanks->AddProperty(pProperty));
        }
        EXPECT_TRUE(pProperty->IsSplineProperty());
        return static_cast<CSplineProperty*>(pProperty);
    };
    CSplineProperty* pLength = findOrAdd(QStringLiteral("Spine:Length:Absolute"));
    CSplineProperty* pFrequency = findOrAdd(QStringLiteral("Generation:Interval:Frequency"));
    // The ranges are opened up before any value is set, leaving room for the starting values and
    // for the scaled ones.
    pLength->SetValueRange(0.0f, 1000.0f);
    pFrequency->SetValueRange(0.0f, 1000.0f);
    pLength->SetValue(3.0f);
    pFrequency->SetValue(4.0f);

    // A length grows with the factor while a frequency per interval shrinks by it: at factor 2 the
    // length goes from 3 to 6 and the frequency from 4 to 2. Scaling by 0.5 afterwards must bring
    // both back to 3 and 4.
    model.ScaleAbsoluteSizes(2.0f, QStringLiteral("Arbitrary scene scale"));
    EXPECT_FLOAT_EQ(pLength->GetBaseValue(), 6.0f);
    EXPECT_FLOAT_EQ(pFrequency->GetBaseValue(), 2.0f);
    EXPECT_TRUE(model.IsRebuildAllRequested());
    model.ScaleAbsoluteSizes(0.5f, QStringLiteral("Arbitrary scene scale"));
    EXPECT_FLOAT_EQ(pLength->GetBaseValue(), 3.0f);
    EXPECT_FLOAT_EQ(pFrequency->GetBaseValue(), 4.0f);
}

TEST(CTreeModelCommands, ClearNodeEditsWithoutSelectionStillMarksRecompute)
{
    CRecordingApp app;
    CTreeModel model;
    ASSERT_NE(AddBlanks(model, QStringLiteral("Blanks")), nullptr);
    ASSERT_TRUE(model.ComputeHeadless(0));
    // The model has to be up to date at this point, otherwise the NeedsCompute check after the
    // call would prove nothing.
    ASSERT_FALSE(model.NeedsCompute());
    // Drops the redraws caused by the set-up, so the one counted below belongs to ClearNodeEdits.
    app.ClearCounts();
    model.ClearNodeEdits();
    EXPECT_TRUE(model.NeedsCompute());
    EXPECT_EQ(app.m_nRedraws, 1);
}

TEST(CTreeModelCommands, DropOnUnselectedNodeAppliesToItAlone)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pBlanks = AddBlanks(model, QStringLiteral("Blanks"));
    ASSERT_NE(pBlanks, nullptr);
    ASSERT_TRUE(model.ComputeHeadless(0));
    std::vector<CNode*> apLive;
    for (CNode* pNode : pBlanks->GetNodes())
    {
        if (pNode != nullptr)
            apLive.push_back(pNode);
    }
    ASSERT_GE(apLive.size(), 2u);
    // Selects a different node from the one dropped on. The drop must not spread to the selection,
    // so the result holds just the second node.
    apLive[0]->SetSelected(true);

    std::vector<CNode*> apNodes;
    model.GetDropNodes(apLive[1], apNodes);
    ASSERT_EQ(apNodes.size(), 1u);
    EXPECT_EQ(apNodes[0], apLive[1]);
}

TEST(CTreeModelCommands, ReseedGivesTheSameSeedsForTheSameNumber)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pBlanks = AddBlanks(model, QStringLiteral("Blanks"));
    ASSERT_NE(pBlanks, nullptr);
    model.ReseedGenerators(77);
    const std::int32_t nFirst = pBlanks->GetGenerationSeed();
    // Reseeding with 78 in between shows that the seed for 77 depends on the number alone and not
    // on the seeds that were there before.
    model.ReseedGenerators(78);
    model.ReseedGenerators(77);
    EXPECT_EQ(pBlanks->GetGenerationSeed(), nFirst);
    EXPECT_TRUE(model.NeedsCompute());
}

TEST(CTreeModelCommands, CommandLineAssignmentAnswersWhetherItSet)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pBlanks = AddBlanks(model, QStringLiteral("Blanks"));
    ASSERT_NE(pBlanks, nullptr);
    ASSERT_NE(pBlanks->CreateProperty(QStringLiteral("Test:Count"), PT_INTEGER, 1), nullptr);
    struct SCase
    {
        const char* m_pGenerator;
        const char* m_pKey;
        const char* m_pValue;
        bool m_bSet;
    };
    // The refused rows come after the one that succeeds, so the value 7 read at the end also shows
    // that "seven" did not overwrite the count with 0 or a partial number.
    const SCase aCases[] = {
        {"Blanks", "Test:Count", "7", true},
        {"Blanks", "Test:Count", "seven", false},
        {"Blanks", "No:Such", "7", false},
        {"Nobody", "Test:Count", "7", false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(std::string(sCase.m_pGenerator) + " " + sCase.m_pKey + " " + sCase.m_pValue);
        testing::internal::CaptureStdout();
        const bool bSet = model.SetGeneratorProperty(QString::fromUtf8(sCase.m_pGenerator),
                                                     QString::fromUtf8(sCase.m_pKey),
                                                     QString::fromUtf8(sCase.m_pValue));
        const std::string strOut = testing::internal::GetCapturedStdout();
        EXPECT_EQ(bSet, sCase.m_bSet);
        // Output and result must agree: an assignment that works is silent, and one that fails
        // prints something.
        EXPECT_EQ(strOut.empty(), sCase.m_bSet);
    }
    EXPECT_EQ(pBlanks->FindProperty(u"Test:Count")->GetInt(), 7);
}

TEST(CTreeModelCommands, ReseedAsksBeforeDiscardingNodeEdits)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bAnswer;
        bool m_bThroughStartNode;
        bool m_bReseeded;
    };
    const SCase aCases[] = {
        {"declined", false, false, false},
        {"accepted", true, false, true},
        {"declined through the seed option", false, true, false},
        {"accepted through the seed option", true, true, true},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        CEditLossApp app;
        app.m_bAnswer = sCase.m_bAnswer;
        CTreeModel model;
        CGenerator* pBlanks = AddBlanks(model, QStringLiteral("Blanks"));
        ASSERT_NE(pBlanks, nullptr);
        ASSERT_NE(EditFirstNode(model, pBlanks), nullptr);
        // Read after the compute and before the reseed, so a later difference can only come from
        // the reseed.
        const std::int32_t nSeed = pBlanks->GetGenerationSeed();

        if (sCase.m_bThroughStartNode)
        {
            // The seed option on the start node leads to the same question as calling
            // ReseedGenerators directly, so both routes are run with the same number, 5.
            CStartNode* pStart = dynamic_cast<CStartNode*>(model.GetStartNode());
            ASSERT_NE(pStart, nullptr);
            SNodeParameter seed;
            seed.m_base.SetInt(5);
            pStart->SetParameter(CStartNode::R_RANDOMIZE_WITH_SEED, seed);
        }
        else
        {
            model.ReseedGenerators(5);
        }
        // One edited node, counted once although the tree generator is its parent.
        EXPECT_EQ(app.m_anQuestions, std::vector<int>{1});
        // The question is put in all four cases, but the seed may change only when the answer was
        // yes.
        EXPECT_EQ(pBlanks->GetGenerationSeed() != nSeed, sCase.m_bReseeded);
    }
}

TEST(CTreeModelCommands, ReseedWithoutEditsAsksNothing)
{
    CEditLossApp app;
    CTreeModel model;
    ASSERT_NE(AddBlanks(model, QStringLiteral("Blanks")), nullptr);
    // No compute has run, so no node carries an edit. The application would answer no if asked,
    // which makes the empty question list the important check.
    model.ReseedGenerators(9);
    EXPECT_TRUE(app.m_anQuestions.empty());
    EXPECT_TRUE(model.NeedsCompute());
}

TEST(CTreeModelCommands, RescaleSceneScalesTheTreeSettingsExactly)
{
    CRecordingApp app;
    CTreeModel model;
    CGenerator* pTree = model.GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    struct SCase
    {
        const char16_t* m_pKey;
        float m_fValue;
    };
    // These values and their doubles are exact in binary floating point, for example 6.25 becomes
    // 12.5, so the comparison below can use EXPECT_EQ without a tolerance. A value such as 0.1
    // could fail there through rounding alone.
    const SCase aCases[] = {
        {u"Shape:Sink", 0.5f},
        {u"Level of Detail:Near", 1.5f},
        {u"Level of Detail:Far", 6.25f},
        {u"Level of Detail:Billboard start", 3.0f},
        {u"Level of Detail:Billboard end", 5.5f},
    };
    for (const SCase& sCase : aCases)
    {
        ZelProperty* pProperty = pTree->FindProperty(sCase.m_pKey);
        ASSERT_NE(pProperty, nullptr);
        pProperty->SetReal(sCase.m_fValue);
    }
    ZelProperty* pSize = pTree->FindProperty(u"Generation:Size scalar");
    ASSERT_TRUE(pSize != nullptr && pSize->IsSplineProperty());
    CSplineProperty* pSizeSpline = static_cast<CSplineProperty*>(pSize);
    // The size scalar is not set by the test, so its starting value is remembered and the expected
    // result is twice that.
    const float fSize = pSizeSpline->GetBaseValue();

    model.RescaleScene(2.0f, QStringLiteral("Scene unit conversion"));
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(sCase.m_pKey).toStdString());
        EXPECT_EQ(pTree->FindProperty(sCase.m_pKey)->GetReal(), double(sCase.m_fValue) * 2.0);
    }
    EXPECT_EQ(pSizeSpline->GetBaseValue(), fSize * 2.0f);
    EXPECT_TRUE(model.IsRebuildAllRequested());
}
