/*
 * Tests what a spine node keeps through saving, loading, damaged files, undo and an upgrade to
 * branches, and how its bones join the skeleton. The fixture holds one application and two
 * documents: the first is built and computed before each test, and the second receives what was
 * saved from it, so both can be compared in memory. Between saving and loading a test may edit the
 * XML through a cursor that helpers move to the wanted nodes. Comparisons go by growth, as a flat
 * list of numbers, and by the text a node writes about itself.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelMasterXMLInterface.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/SBoneList.h"
#include "nodes/SBoneRecord.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/nodes/spine/SpineFixtureModel.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace SpineFixture;

namespace
{
// The document application with the main window's autosave flag.
class CSpineAutosaveApp : public CDocumentTestApp
{
public:
    // Lets a test pretend that a backup is being written, without running the main window.
    bool IsAutoSaving() override { return m_bAutoSaving; }
    bool m_bAutoSaving = false;
};

class CSpineFileDataTest : public ::testing::Test
{
protected:
    // The document is made active before the fixture is built in it. The assertions here return
    // from SetUp, and a fatal failure in SetUp keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app.SetActiveDocument(&m_document);
        m_fixture = BuildSpineFixture(m_document.GetModel());
        ASSERT_NE(m_fixture.m_pTwigs, nullptr);
        m_document.GetModel().ComputeHeadless(0);
        // Closes the step that building left open and empties both stacks, so the first step a
        // test undoes is its own.
        m_document.FinalizeUndoStep();
        m_document.ClearUndoStacks(true, true);
        // Takes out the messages from building, so that text read later comes from the test
        // itself.
        m_app.TakeText();
    }
    // The documents are destroyed before the application, which must not keep a pointer to either
    // of them.
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    QString Path(const char* szName) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(szName); }
    // Applies the undo stack and passes the redo stack along to receive the reverse step.
    bool Undo() { return m_document.ApplyUndoStep(m_document.GetUndoSteps(), &m_document.GetRedoSteps()); }

    // Saves the fixture, lets edit change the file's spine records and loads the result into m_loaded.
    void SaveEditAndLoad(const std::function<void(ZelMasterXMLInterface&)>& edit)
    {
        // A failed assertion in this helper leaves the helper alone, not the test that called it.
        const QString strPath = Path("fixture.avp");
        ASSERT_TRUE(m_document.SaveModel(strPath, nullptr));
        // Without an edit the file is loaded just as the document wrote it, with no second pass
        // through the XML class.
        if (edit)
        {
            ZelMasterXMLInterface xml;
            ASSERT_TRUE(xml.Load(strPath.toStdString()));
            edit(xml);
            ASSERT_TRUE(xml.Save(strPath.toStdString(), true));
        }
        // The second document becomes the active one before it loads. The first stays in memory,
        // with its nodes, as the reference for comparisons.
        m_app.SetActiveDocument(&m_loaded);
        ASSERT_TRUE(m_loaded.LoadModel(strPath, false));
        m_loaded.GetModel().ComputeHeadless(0);
    }

    CSpineAutosaveApp m_app;
    QTemporaryDir m_dir;
    CTreeDocument m_document;
    CTreeDocument m_loaded;
    SSpineFixture m_fixture;
};

// Finds the first generator of that name, or null. Tests need it because a generator pointer of
// one document means nothing in the other, and after an undo they look the generators up again as
// well.
CGenerator* SpineGeneratorNamed(CTreeModel& model, const char* szName)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetName() == QLatin1String(szName))
            return pGenerator;
    }
    return nullptr;
}

// The node's own data as it writes it to a file.
std::string SpineNodeData(CSpineNode& spine)
{
    // The node writes into the current element, so a new document with a root is opened for it.
    // The result depends on the node's hidden state and the application's autosave flag.
    ZelMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    spine.WriteExtraXml(xml);
    return xml.SaveToString();
}

// Every point of every arm, with the node's length and fork, for comparing two computes.
std::vector<float> SpineGrowthOf(const CGenerator* pGenerator)
{
    std::vector<float> afValues;
    for (CSpineNode* pSpine : SpinesOf(pGenerator))
    {
        // An arm without a path adds no numbers. The length and fork index after the arms close
        // each spine's part of the list.
        for (int k = 0; k < CSpineNode::ARM_COUNT; ++k)
        {
            if (const std::vector<SSpinePoint>* pPath = pSpine->GetArmPath(k))
            {
                for (const SSpinePoint& point : *pPath)
                    afValues.insert(afValues.end(),
                                    {point.m_vecPosition.x, point.m_vecPosition.y, point.m_vecPosition.z});
            }
        }
        afValues.push_back(pSpine->GetLength());
        afValues.push_back(float(pSpine->GetForkIndex()));
    }
    return afValues;
}

// Runs edit inside the "Extra" element of the file's first spine node of the named generator.
void EditSpineNodeData(ZelMasterXMLInterface& xml, const std::string& strGeneratorGuid,
                       const std::function<void(ZelMasterXMLInterface&)>& edit)
{
    xml.GoToRoot();
    ASSERT_TRUE(xml.EnterChild("Nodes"));
    ASSERT_TRUE(xml.EnterFirstChild());
    do
    {
        // A missing attribute or child reads as an empty string and so does not match. In a
        // do-while loop, continue goes on to the condition, which moves the cursor to the next
        // node.
        if (xml.GetAttributeString("Type", "") != "Spine" ||
            xml.GetChildString("GeneratorGUID", "") != strGeneratorGuid)
            continue;
        ASSERT_TRUE(xml.EnterChild("Extra"));
        edit(xml);
        // Returns with the cursor still inside the node. That does no harm, since the helpers that
        // search the file start again from the root.
        return;
    } while (xml.NextSibling());
    FAIL() << "no spine node of the generator";
}

// A small skin stored on the main arm of every spine node of the generator with that GUID.
void StoreSpineSkins(ZelMasterXMLInterface& xml, const std::string& strGeneratorGuid)
{
    // One triangle of default vertices. The shape does not matter to the tests, only that a skin
    // is stored.
    SSkinMesh skin;
    skin.ResizeVertices(3);
    for (std::uint32_t i = 0; i < 3; ++i)
        skin.m_pVertices[i] = SMeshVertex();
    skin.ResizeIndices(3);
    for (std::uint32_t i = 0; i < 3; ++i)
        skin.m_pIndices[i] = i;
    xml.GoToRoot();
    ASSERT_TRUE(xml.EnterChild("Nodes"));
    ASSERT_TRUE(xml.EnterFirstChild());
    do
    {
        // The order of the two conditions matters: EnterChild moves the cursor, so it may run only
        // for nodes that belong to the generator.
        if (xml.GetChildString("GeneratorGUID", "") != strGeneratorGuid || !xml.EnterChild("Extra"))
            continue;
        ASSERT_TRUE(xml.EnterChild("LODs"));
        ASSERT_TRUE(xml.EnterChild("LOD"));
        ASSERT_TRUE(xml.EnterChild("Part"));
        skin.WriteXml(true, xml, "Branch", 0, false);
        // Four exits match the four elements entered, Part, LOD, LODs and Extra. With one fewer
        // the cursor would not be back on the node and NextSibling would search among the wrong
        // elements.
        xml.ExitChild();
        xml.ExitChild();
        xml.ExitChild();
        xml.ExitChild();
    } while (xml.NextSibling());
}

// Counts how often each bone is reached from the root along the children lists.
void CountSpineBoneVisits(const SBoneRecord& bone, std::map<const SBoneRecord*, int>& mapVisits)
{
    // Counting before descending lets a bone hung from two parents show up as 2. A bone that is
    // never reached gets no entry.
    ++mapVisits[&bone];
    for (const SBoneRecord* pChild : bone.m_apChildren)
        CountSpineBoneVisits(*pChild, mapVisits);
}

std::string SpineGuidText(ZelMasterXMLInterface& xml, const char* szGeneratorName)
{
    // Nodes name their generator by GUID, so the tests translate the readable name first. The
    // result is empty when no generator has the name; the loop runs to the end, so the last match
    // would win.
    xml.GoToRoot();
    std::string strGuid;
    if (xml.EnterChild("Generators") && xml.EnterFirstChild())
    {
        do
        {
            if (xml.GetChildString("Name", "") == szGeneratorName)
                strGuid = xml.GetChildString("GUID", "");
        } while (xml.NextSibling());
    }
    return strGuid;
}
} // namespace

TEST_F(CSpineFileDataTest, TheModelReloadsToTheSameSpinesAndNodeData)
{
    SaveEditAndLoad(nullptr);
    for (const char* szName : {"Trunk", "Limbs", "Twigs"})
    {
        SCOPED_TRACE(szName);
        CGenerator* pBefore = SpineGeneratorNamed(m_document.GetModel(), szName);
        CGenerator* pAfter = SpineGeneratorNamed(m_loaded.GetModel(), szName);
        ASSERT_NE(pAfter, nullptr);
        ASSERT_EQ(pAfter->GetTypeKey(), QStringLiteral("Spine"));
        // Exact equality: the loaded settings and seeds have to grow the same points again, not
        // just similar ones.
        EXPECT_EQ(SpineGrowthOf(pAfter), SpineGrowthOf(pBefore));
        const std::vector<CSpineNode*> apBefore = SpinesOf(pBefore);
        const std::vector<CSpineNode*> apAfter = SpinesOf(pAfter);
        ASSERT_EQ(apAfter.size(), apBefore.size());
        // The node data is compared as text, which covers what the growth list leaves out.
        for (std::size_t i = 0; i < apBefore.size(); ++i)
            EXPECT_EQ(SpineNodeData(*apAfter[i]), SpineNodeData(*apBefore[i]));
    }
}

TEST_F(CSpineFileDataTest, DamagedNodeDataIsRefusedAndTheRestLoads)
{
    SaveEditAndLoad([](ZelMasterXMLInterface& xml) {
        const std::string strTwigs = SpineGuidText(xml, "Twigs");
        ASSERT_FALSE(strTwigs.empty());
        EditSpineNodeData(xml, strTwigs, [](ZelMasterXMLInterface& node) {
            // EnterChild goes into the element the file already has, while BeginChild adds new
            // ones to it. The valid level stays in place beside the two damaged ones.
            ASSERT_TRUE(node.EnterChild("LODs"));
            // A count far beyond what the element holds, a part no spine has, a negative level.
            node.SetAttributeInt("Count", 2000000000);
            ASSERT_TRUE(node.BeginChild("LOD"));
            node.SetAttributeInt("Level", 0);
            ASSERT_TRUE(node.BeginChild("Part"));
            node.SetAttributeInt("Index", 7);
            node.ExitChild();
            // Two exits, for the part and the level, so the next level becomes a sibling and not a
            // child.
            node.ExitChild();
            ASSERT_TRUE(node.BeginChild("LOD"));
            node.SetAttributeInt("Level", -1);
            node.ExitChild();
        });
    });
    const std::string strText = m_app.TakeText();
    EXPECT_NE(strText.find("has a part 7, which no spine has; it was skipped."), std::string::npos) << strText;
    EXPECT_NE(strText.find("has a level -1; it was skipped."), std::string::npos) << strText;
    EXPECT_NE(strText.find("Twigs"), std::string::npos);
    // Everything else of the model is there and grows as before.
    for (const char* szName : {"Trunk", "Limbs", "Twigs"})
    {
        SCOPED_TRACE(szName);
        CGenerator* pAfter = SpineGeneratorNamed(m_loaded.GetModel(), szName);
        ASSERT_NE(pAfter, nullptr);
        EXPECT_EQ(SpineGrowthOf(pAfter), SpineGrowthOf(SpineGeneratorNamed(m_document.GetModel(), szName)));
        for (CSpineNode* pSpine : SpinesOf(pAfter))
        {
            // One record, although the file now lists three levels: the damaged ones leave no
            // empty record behind.
            ASSERT_EQ(pSpine->GetLodRecords().size(), 1u);
            EXPECT_NE(pSpine->GetLodRecords().front().m_apArms[CSpineNode::ARM_MAIN], nullptr);
        }
    }
}

TEST_F(CSpineFileDataTest, StoredSkinsGiveTheSpinesTheirBones)
{
    ZelProperty* pEmbed = m_document.GetModel().GetTreeGenerator()->FindProperty(u"File:Embed geometry");
    ASSERT_NE(pEmbed, nullptr);
    // Set before saving, so that the setting goes into the file together with the skins.
    pEmbed->SetBool(true);
    SaveEditAndLoad([](ZelMasterXMLInterface& xml) { StoreSpineSkins(xml, SpineGuidText(xml, "Twigs")); });
    CGenerator* pTwigs = SpineGeneratorNamed(m_loaded.GetModel(), "Twigs");
    ASSERT_NE(pTwigs, nullptr);
    ASSERT_FALSE(SpinesOf(pTwigs).empty());
    for (CSpineNode* pTwig : SpinesOf(pTwigs))
    {
        const SSpineArmGeometry& arm = *pTwig->GetLodRecords().front().m_apArms[CSpineNode::ARM_MAIN];
        ASSERT_NE(arm.m_pSkin, nullptr);
        // Three bones asked for on a twig broken at half its length: the bones end at the break.
        ASSERT_FALSE(arm.m_vBones.empty());
        EXPECT_LE(arm.m_vBones.size(), 3u);
        for (std::size_t i = 0; i < arm.m_vBones.size(); ++i)
        {
            const SBoneRecord& bone = arm.m_vBones[i];
            EXPECT_GE(bone.m_fMass, 0.0001f);
            EXPECT_FALSE(bone.m_bBreakable);
            EXPECT_GT(bone.m_fRadius, 0.0f);
            // The bones of an arm form a chain, each hanging from the one before. The first hangs
            // from something outside this arm and is not checked here.
            if (i > 0)
            {
                EXPECT_EQ(bone.m_nParentID, std::int32_t(arm.m_vBones[i - 1].m_uiID));
            }
        }
        EXPECT_EQ(arm.m_vBones.back().m_vecEnd, arm.m_vSamples.back().m_vecPosition);
        // Skin near the tip moves with the last bone; the base with the first.
        EXPECT_EQ(pTwig->GetBoneIdAt(1.0f), arm.m_vBones.back().m_uiID);
        EXPECT_EQ(pTwig->GetBoneIdAt(0.0f), arm.m_vBones.front().m_uiID);
    }
    // The limbs are skinned too, so they carry bones of their own.
    for (CSpineNode* pLimb : SpinesOf(SpineGeneratorNamed(m_loaded.GetModel(), "Limbs")))
        EXPECT_FALSE(pLimb->GetLodRecords().front().m_apArms[CSpineNode::ARM_MAIN]->m_vBones.empty());
}

TEST_F(CSpineFileDataTest, APropertyEditUndoes)
{
    const std::vector<float> afBefore = SpineGrowthOf(m_fixture.m_pLimbs);
    // Recorded before the value changes, because the undo step has to hold the state to go back
    // to.
    m_document.AddUndo(m_fixture.m_pLimbs, QStringLiteral("property change"), false);
    SetSpineValue(m_fixture.m_pLimbs, u"Spine:Length", 18.0f);
    m_document.FinalizeUndoStep();
    m_document.GetModel().ComputeHeadless(0);
    for (CSpineNode* pLimb : SpinesOf(m_fixture.m_pLimbs))
        EXPECT_FLOAT_EQ(pLimb->GetLength(), 18.0f);

    ASSERT_TRUE(Undo());
    // Looked up by name again instead of through the fixture's pointer, which is not relied on
    // after an undo.
    CGenerator* pLimbs = SpineGeneratorNamed(m_document.GetModel(), "Limbs");
    ASSERT_NE(pLimbs, nullptr);
    // The undo brings back the settings. The nodes have to be grown again before they can be
    // compared with the earlier growth.
    m_document.GetModel().ComputeHeadless(0);
    EXPECT_EQ(SpineGrowthOf(pLimbs), afBefore);
}

TEST_F(CSpineFileDataTest, UpgradingTheSpinesToBranchesWorksAndUndoes)
{
    const std::vector<float> afTrunk = SpineGrowthOf(m_fixture.m_pTrunk);
    for (CGenerator* pGenerator : {m_fixture.m_pTrunk, m_fixture.m_pLimbs, m_fixture.m_pTwigs})
        pGenerator->SetSelected(true);
    m_document.GetModel().UpgradeLegacyGenerators(false, false, false, true);
    // Nothing here calls AddUndo, unlike in the property edit, so the step undone below has to
    // come from the upgrade itself. This closes it.
    m_document.FinalizeUndoStep();
    for (const char* szName : {"Trunk", "Limbs", "Twigs"})
    {
        CGenerator* pUpgraded = SpineGeneratorNamed(m_document.GetModel(), szName);
        ASSERT_NE(pUpgraded, nullptr) << szName;
        EXPECT_EQ(pUpgraded->GetTypeKey(), QStringLiteral("Branch")) << szName;
    }
    // The spine settings went over to the branch's keys.
    auto* pLength = dynamic_cast<CSplineProperty*>(
        SpineGeneratorNamed(m_document.GetModel(), "Trunk")->FindProperty(u"Spine:Length:Absolute"));
    // The cast gives null both for a missing key and for a property of another kind. The length
    // has moved from "Spine:Length" to "Spine:Length:Absolute".
    ASSERT_NE(pLength, nullptr);
    EXPECT_FLOAT_EQ(pLength->GetBaseValue(), 30.0f);


    ASSERT_TRUE(Undo());
    for (const char* szName : {"Trunk", "Limbs", "Twigs"})
    {
        CGenerator* pBack = SpineGeneratorNamed(m_document.GetModel(), szName);
        ASSERT_NE(pBack, nullptr) << szName;
        EXPECT_EQ(pBack->GetTypeKey(), QStringLiteral("Spine")) << szName;
    }
    m_document.GetModel().ComputeHeadless(0);
    // The type key alone would not show lost settings, so the trunk's growth is compared with that
    // from before the upgrade.
    EXPECT_EQ(SpineGrowthOf(SpineGeneratorNamed(m_document.GetModel(), "Trunk")), afTrunk);
}

TEST_F(CSpineFileDataTest, AForkedSpineWithOneBoneHangsEachChildOnce)
{
    m_document.GetModel().GetTreeGenerator()->FindProperty(u"File:Embed geometry")->SetBool(true);
    // One bone is the tight case: it lies on the main arm, and the two fork arms have none of
    // their own for shoots past the fork to hang from.
    SetSpineValue(m_fixture.m_pLimbs, u"Physics:Bones", 1.0f);
    CGenerator* pShoots = AddSpineGenerator(m_document.GetModel(), m_fixture.m_pLimbs, QStringLiteral("Shoots"), 6.0f, 51);
    ASSERT_NE(pShoots, nullptr);
    SetSpineValue(pShoots, u"Spine:Length", 3.0f);
    SetSpineValue(pShoots, u"Physics:Bones", 2.0f);
    m_document.GetModel().ComputeHeadless(0);
    SaveEditAndLoad([](ZelMasterXMLInterface& xml) {
        // Both generators need skins in the file. Each call starts from the root, so they can
        // follow one another.
        StoreSpineSkins(xml, SpineGuidText(xml, "Limbs"));
        StoreSpineSkins(xml, SpineGuidText(xml, "Shoots"));
    });
    std::map<const SBoneRecord*, int> mapVisits;
    CountSpineBoneVisits(m_loaded.GetModel().GetBones().m_aBones.front(), mapVisits);
    int nShootBones = 0;
    for (const char* szName : {"Limbs", "Shoots"})
    {
        for (CSpineNode* pSpine : SpinesOf(SpineGeneratorNamed(m_loaded.GetModel(), szName)))
        {
            for (const auto& pArm : pSpine->GetLodRecords().front().m_apArms)
            {
                // A limb or shoot need not have all arms; a missing one is a null entry.
                if (pArm == nullptr)
                    continue;
                for (const SBoneRecord& bone : pArm->m_vBones)
                {
                    // The map is keyed by address, so the bones held by the arms have to be the
                    // very objects the skeleton links to. A bone that was never reached is added
                    // here with 0 and fails, as does one visited twice.
                    EXPECT_EQ(mapVisits[&bone], 1) << szName;
                    // The conversion to std::string compares the text. Comparing the two pointers
                    // would ask whether they are the same literal.
                    if (szName == std::string("Shoots"))
                        ++nShootBones;
                }
            }
        }
    }
    // Without any shoot bones the loops above would pass without having checked a shoot.
    EXPECT_GT(nShootBones, 0);
    // The forked limbs keep their one bone on the main arm.
    for (CSpineNode* pLimb : SpinesOf(SpineGeneratorNamed(m_loaded.GetModel(), "Limbs")))
    {
        ASSERT_TRUE(pLimb->IsForked());
        const SSpineLodRecord& record = pLimb->GetLodRecords().front();
        EXPECT_EQ(record.m_apArms[CSpineNode::ARM_MAIN]->m_vBones.size(), 1u);
        EXPECT_TRUE(record.m_apArms[CSpineNode::ARM_LEFT]->m_vBones.empty());
        EXPECT_TRUE(record.m_apArms[CSpineNode::ARM_RIGHT]->m_vBones.empty());
    }
}

TEST_F(CSpineFileDataTest, BackupsAndHiddenNodesKeepOnlyTheCommonNodeData)
{
    CSpineNode* pLimb = SpinesOf(m_fixture.m_pLimbs).front();
    // A forked limb writes its three arms.
    const std::string strFull = SpineNodeData(*pLimb);
    EXPECT_NE(strFull.find("<LODs Count=\"1\">"), std::string::npos) << strFull;
    // Arm indices start at 0, so index 2 is the third arm.
    EXPECT_NE(strFull.find("Index=\"2\""), std::string::npos);
    // The same node is written in each state, and the level data has to vanish while the flag is
    // set or the node is hidden.
    m_app.m_bAutoSaving = true;
    EXPECT_EQ(SpineNodeData(*pLimb).find("LODs"), std::string::npos);
    m_app.m_bAutoSaving = false;
    pLimb->SetHidden(true);
    EXPECT_EQ(SpineNodeData(*pLimb).find("LODs"), std::string::npos);
    pLimb->SetHidden(false);
    // Back in the normal state the text is the same as at first, so leaving the data out did not
    // remove it from the node.
    EXPECT_EQ(SpineNodeData(*pLimb), strFull);
}

// Past a fork a child moves with the bones of the arm its seed puts it on (odd seeds the right
// arm): the bone it is told it moves with is the one the limb's skeleton hangs it from.
TEST_F(CSpineFileDataTest, ChildrenPastAForkMoveWithTheArmTheirSeedPicks)
{
    SetSpineValue(m_fixture.m_pLimbs, u"Physics:Bones", 4.0f);
    CGenerator* pShoots = AddSpineGenerator(m_document.GetModel(), m_fixture.m_pLimbs, QStringLiteral("Shoots"), 12.0f, 51);
    ASSERT_NE(pShoots, nullptr);
    SetSpineValue(pShoots, u"Spine:Length", 3.0f);
    SetSpineValue(pShoots, u"Physics:Bones", 2.0f);
    m_document.GetModel().ComputeHeadless(0);
    // Counts the shoots past the fork by the lowest bit of their seed: entry 0 for the left arm,
    // entry 1 for the right.
    int anPastFork[2] = {0, 0};
    for (CSpineNode* pShoot : SpinesOf(pShoots))
    {
        // A shoot that found no place on its limb has no bones to compare.
        if (!pShoot->HasValidPosition())
            continue;
        auto* pLimb = dynamic_cast<CSpineNode*>(pShoot->GetParentNode());
        ASSERT_NE(pLimb, nullptr);
        ASSERT_TRUE(pLimb->IsForked());
        const float x = pShoot->GetPositionAlong();
        const SSpineArmGeometry* pShootArm = pShoot->GetLodRecords().front().m_apArms[CSpineNode::ARM_MAIN].get();
        ASSERT_NE(pShootArm, nullptr);
        ASSERT_FALSE(pShootArm->m_vBones.empty());
        // The skeleton and the query agree on every shoot.
        const std::uint32_t uiBone = pLimb->GetChildBoneId(x, pShoot->GetSeedId());
        // Two paths to one answer: the parent stored when the skeleton was built, and the limb's
        // reply to a query with the same position and seed.
        EXPECT_EQ(pShootArm->m_vBones.front().m_nParentID, std::int32_t(uiBone));
        // Up to the fork there is just the main arm, so the side is of interest only beyond it.
        if (x <= pLimb->GetForkSpot())
            continue;
        // The lowest bit of the seed decides: 51 & 1 = 1 means the right arm, 52 & 1 = 0 the left.
        const std::uint32_t uiSide = pShoot->GetSeedId() & 1u;
        const int nArm = uiSide != 0 ? CSpineNode::ARM_RIGHT : CSpineNode::ARM_LEFT;
        const SSpineArmGeometry* pArm = pLimb->GetLodRecords().front().m_apArms[std::size_t(nArm)].get();
        ASSERT_NE(pArm, nullptr);
        // Looks for the id among the bones of the expected arm, so a bone of the main arm or of
        // the other side fails.
        const bool bOnArm = std::any_of(pArm->m_vBones.begin(), pArm->m_vBones.end(),
                                        [uiBone](const SBoneRecord& bone) { return bone.m_uiID == uiBone; });
        EXPECT_TRUE(bOnArm);
        ++anPastFork[uiSide];
    }
    // Both arms must have received a shoot, or the rule would have been tried on one side only.
    EXPECT_GT(anPastFork[0], 0);
    EXPECT_GT(anPastFork[1], 0);
}
