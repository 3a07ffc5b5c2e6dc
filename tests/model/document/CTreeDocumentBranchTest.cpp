/*
 * Builds a tree with three trunks and limbs on them, checks the nodes a compute makes from those
 * generators, and checks that their settings survive a file. The fixture's BuildBranches sets up
 * the first document. The round-trip test then loads its file into the second one, and both are
 * written out again so that their whole text can be compared. The active document of the app is
 * switched before the other document is loaded or serialized.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/branch/CBranchNode.h"
#include "tests/model/DocumentFileTestModel.h"
#include "tests/model/document/DocumentPairTest.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/support/GeneratorSetup.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{

class CTreeDocumentBranchTest : public TDocumentPairTest<>
{
protected:
    // Trunks on the tree and limbs on the trunks, both branch generators.
    void BuildBranches()
    {
        CTreeModel& model = m_document.GetModel();
        CGenerator* pTree = model.GetTreeGenerator();
        ASSERT_NE(pTree, nullptr);
        SetFixedSeeds(pTree, 10);
        m_pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pTree, 3, 20).Named(
                                                QStringLiteral("Trunks")));
        ASSERT_NE(m_pTrunks, nullptr);
        // The limbs take the trunks as their parent, so the trunks have to be added first.
        m_pLimbs = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), m_pTrunks, 3, 30).Named(
                                               QStringLiteral("Limbs")));
        ASSERT_NE(m_pLimbs, nullptr);
        // One node is expected per trunk, which is where the 3 in the node count check comes from.
        static_cast<CSplineProperty*>(m_pTrunks->FindProperty(u"Generation:Absolute:Number"))->SetValue(3.0f);
    }


    CGenerator* m_pTrunks = nullptr;
    CGenerator* m_pLimbs = nullptr;
};

} // namespace

TEST_F(CTreeDocumentBranchTest, BranchGeneratorsMakeBranchNodesInTheModel)
{
    ASSERT_NO_FATAL_FAILURE(BuildBranches());
    // Every property of the type, in its order, after the generator's own.
    EXPECT_EQ(m_pTrunks->GetRecordProperties().size(), size_t(CBranchNode::RECORD_COUNT));
    ZelProperty* pLength = m_pTrunks->FindProperty(u"Spine:Length:Absolute");
    ASSERT_NE(pLength, nullptr);
    ASSERT_TRUE(pLength->IsSplineProperty());
    EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pLength)->GetBaseValue(), 20.0f);
    EXPECT_NE(m_pTrunks->FindProperty(u"Random Seeds:Welding"), nullptr);

    // Taking the text here drops what the setup wrote, so the search at the end of the test looks
    // at what the compute wrote.
    m_app.TakeText();
    m_document.GetModel().ComputeHeadless(0);
    ASSERT_EQ(m_pTrunks->GetNodes().size(), 3u);
    for (CNode* pNode : m_pTrunks->GetNodes())
    {
        // This checked cast also vouches for the unchecked one in the loop further down, which
        // goes over the same nodes.
        auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
        ASSERT_NE(pBranch, nullptr);
        EXPECT_EQ(pBranch->GetGenerator(), m_pTrunks);
        // The node reads the generator's settings through its own parameters.
        EXPECT_FLOAT_EQ(pBranch->GetFloatSetting(CBranchNode::R_SPINE_LENGTH_ABSOLUTE), 20.0f);
        EXPECT_EQ(pBranch->GetIntSetting(CBranchNode::R_SEGMENTS_ACCURACY), 50);
    }
    // The library holds no material, so the trunks build no geometry and carry no limbs.
    for (CNode* pNode : m_pTrunks->GetNodes())
        EXPECT_TRUE(static_cast<CBranchNode*>(pNode)->GetSpine().empty());
    EXPECT_TRUE(m_pLimbs->GetNodes().empty());
    // An empty spine is the expected outcome here and not an error, so the compute must not have
    // mentioned ComputeSpine in its text.
    EXPECT_EQ(m_app.TakeText().find("CBranchNode::ComputeSpine"), std::string::npos);
}

TEST_F(CTreeDocumentBranchTest, BranchGeneratorsSurviveTheRoundTrip)
{
    ASSERT_NO_FATAL_FAILURE(BuildBranches());
    // The length of 33 differs from the 20 that a generator set up by this fixture starts with, so
    // a setting lost in the file can't pass unnoticed.
    static_cast<CSplineProperty*>(m_pTrunks->FindProperty(u"Spine:Length:Absolute"))->SetValue(33.0f);
    m_pLimbs->FindProperty(u"Skin:Type")->SetInt(2);
    m_pLimbs->FindProperty(u"Spine:Droop:Enabled")->SetBool(true);

    // A first save and load settles what a reload adds; from then on the file reads back as written.
    ASSERT_TRUE(m_document.SaveModel(Path("first.avp"), nullptr));
    // The document loads its own file, so m_pTrunks and m_pLimbs, taken before this, are not used
    // from here on.
    ASSERT_TRUE(m_document.LoadModel(Path("first.avp"), false));
    const QString strSaved = Path("branches.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));

    m_app.SetActiveDocument(&m_loaded);
    ASSERT_TRUE(m_loaded.LoadModel(strSaved, false));
    CTreeModel& loaded = m_loaded.GetModel();
    CGenerator* pTrunks = nullptr;
    CGenerator* pLimbs = nullptr;
    for (CGenerator* pGenerator : loaded.GetGenerators())
    {
        // The generators are found by name, because the fixture's pointers belong to the first
        // document and say nothing about the loaded one.
        if (pGenerator->GetName() == QStringLiteral("Trunks"))
            pTrunks = pGenerator;
        else if (pGenerator->GetName() == QStringLiteral("Limbs"))
            pLimbs = pGenerator;
    }
    ASSERT_NE(pTrunks, nullptr);
    ASSERT_NE(pLimbs, nullptr);
    EXPECT_EQ(pTrunks->GetRecordProperties().size(), size_t(CBranchNode::RECORD_COUNT));
    EXPECT_FLOAT_EQ(static_cast<CSplineProperty*>(pTrunks->FindProperty(u"Spine:Length:Absolute"))->GetBaseValue(),
                    33.0f);
    EXPECT_EQ(pLimbs->FindProperty(u"Skin:Type")->GetInt(), 2);
    EXPECT_TRUE(pLimbs->FindProperty(u"Spine:Droop:Enabled")->GetBool());

    for (CTreeDocument* pDocument : {&m_document, &m_loaded})
    {
        // Both documents get the same file name and a title made anew, so that neither can cause a
        // difference between the two texts.
        pDocument->SetFileName(strSaved);
        pDocument->UpdateTitle();
    }
    // Each document is made the active one before it is serialized, so both texts are produced
    // under the same conditions.
    m_app.SetActiveDocument(&m_document);
    const std::string strOriginal = SerializeForComparison(m_document, Path("again.avp"));
    // An empty text would make the comparison below meaningless, as two failed serializations
    // would look equal.
    ASSERT_FALSE(strOriginal.empty());
    m_app.SetActiveDocument(&m_loaded);
    EXPECT_EQ(SerializeForComparison(m_loaded, Path("reloaded.avp")), strOriginal);
}
