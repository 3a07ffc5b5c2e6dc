/*
 * Exercises importing a model file into an open document: translating asset ids, placing the
 * generators, undo and redo, and refusing damaged files. The fixture first saves a small source
 * model, then gives the target a Trunk of its own and makes it the active document. Most tests
 * then import the file and look at the target's generators, links, undo steps or printed alerts.
 * The last test imports one sample into another and compares the grown trees over repeated undo
 * and redo.
 */
#include "model/document/CTreeDocument.h"

#include "assets/SImportOptions.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/document/SImportContext.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/DocumentTestModel.h"
#include "tests/model/LegacyUpgradeTestTypes.h"
#include "tests/model/document/TwoDocumentTest.h"
#include "tests/support/SampleTree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace LegacyUpgradeTest;

namespace
{
// A container with one integer property per name, for the asset id translation.
class CIntegerContainer : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("IntegerContainer"); }
    ZelProperty* Add(const char* szName) { return CreateProperty(QString::fromLatin1(szName), PT_INTEGER, 1); }
};

class CTreeDocumentImportTest : public CTwoDocumentTest
{
protected:
    // Saves Tree -> Trunk -> Limbs (with a texture beside the model) into models/oak.avp.
    QString SaveSourceModel()
    {
        // The front generator is taken as the tree's root, and the Trunk is linked below it.
        CGenerator* pTree = Source().GetGenerators().front();
        CGenerator* pTrunk = AddLinkedGenerator(Source(), pTree, QStringLiteral("Branch"), QStringLiteral("Trunk"));
        CGenerator* pLimbs = AddLinkedGenerator(Source(), pTrunk, QStringLiteral("Branch"), QStringLiteral("Limbs"));
        // This makes both folders at once, and models must exist before the file is saved there.
        // No image is written: the test compares the path alone.
        QDir().mkpath(Path("models/textures"));
        pLimbs->FindProperty(u"Texture:Bark file")->SetString(Path("models/textures/bark.png"));
        dynamic_cast<CSplineProperty*>(pLimbs->FindProperty(u"Skin:Roll"))->SetValue(0.625f);
        const QString strPath = Path("models/oak.avp");
        // A fatal assertion needs a function that returns void, so a failed save is recorded here
        // and the path is returned all the same.
        EXPECT_TRUE(m_pSource->SaveModel(strPath, nullptr));
        return strPath;
    }
    void PrepareTarget()
    {
        // The target's generator has the same name as the imported one, which forces the import to
        // pick a new name, "Trunk 2".
        AddLinkedGenerator(Target(), Target().GetGenerators().front(), QStringLiteral("Branch"),
                           QStringLiteral("Trunk"));
        // The target lies in another folder than the imported file. A texture path resolved
        // against the wrong one of the two would then show.
        m_pTarget->SetFileName(Path("elsewhere/target.avp"));
        m_app.SetActiveDocument(m_pTarget.get());
    }
};
} // namespace

TEST(RemapAssetReference, TranslatesIdsByTheFirstMatchingRule)
{
    CTwoDocumentTestApp app;
    SImportContext context;
    // The id 3 is in all four maps with a different result in each (30, 300, 3000 and 33), so the
    // value read back tells which map was used.
    context.m_assetMaps.m_mMaterials = {{3, 30}, {4, 40}};
    context.m_assetMaps.m_mMeshes = {{3, 300}};
    context.m_assetMaps.m_mMasks = {{3, 3000}};
    context.m_assetMaps.m_mDisplacements = {{3, 33}};
    struct SCase
    {
        const char* m_szName;
        int m_nRead;
        int m_nExpected;
    };
    const SCase aCases[] = {
        {"Materials:Branch:0:Material", 3, 30},
        {"Leaves:Type:2:Geometry", 3, 300},
        {"Leaves:Type:2:Material", 4, 40},
        {"Leaves:Type:1:Mesh", 3, 300},
        {"Generation:Masks:0:Mask", 3, 3000},
        {"Masks:Mask", 3, 3000},          // the prefix's closing ':' begins the suffix
        {"Displacement:Source", 3, 33},
        {"Displacement:Source", 9, 9},    // not in the map
        {"Geometry:Mesh:0:Material", 4, 40},
        {"Meshes:Meshes:1:Geometry", 3, 300},
        {"Mesh:Mesh", 3, 300},
        {"Skin:Type", 3, 3},              // no rule
        {"Material:Mask", 3, 3},          // suffix without the prefix
    };
    CIntegerContainer container;
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        ZelProperty* pProperty = container.FindProperty(QString::fromLatin1(sCase.m_szName));
        // A name can appear twice in the cases, as "Displacement:Source" does, and the second time
        // the property already made is used again.
        if (pProperty == nullptr)
            pProperty = container.Add(sCase.m_szName);
        ASSERT_NE(pProperty, nullptr);
        // The range is opened wide so that clamping cannot change a result such as 3000.
        pProperty->SetClamp(-100000, 100000);
        RemapAssetReference(pProperty, sCase.m_nRead, context);
        EXPECT_EQ(pProperty->GetInt(), sCase.m_nExpected);
    }
}

TEST_F(CTreeDocumentImportTest, ImportAddsGeneratorsBelowTheModelsOwnTree)
{
    const QString strPath = SaveSourceModel();
    PrepareTarget();

    ASSERT_TRUE(m_pTarget->ImportFile(strPath, SImportOptions()));

    // Four are the target's Tree and Trunk plus the imported Trunk and Limbs. The source's own
    // Tree is not added: its child hangs below the target's Tree instead.
    ASSERT_EQ(Target().GetGenerators().size(), 4u);
    CGenerator* pTree = Target().GetGenerators().front();
    EXPECT_EQ(pTree->GetTypeKey(), QStringLiteral("Tree"));
    CGenerator* pOwn = FindGeneratorByName(Target(), QStringLiteral("Trunk"));
    CGenerator* pImported = FindGeneratorByName(Target(), QStringLiteral("Trunk 2"));
    CGenerator* pLimbs = FindGeneratorByName(Target(), QStringLiteral("Limbs"));
    ASSERT_NE(pOwn, nullptr);
    ASSERT_NE(pImported, nullptr);
    ASSERT_NE(pLimbs, nullptr);
    EXPECT_EQ(Target().GetParentGenerator(pOwn), pTree);
    EXPECT_EQ(Target().GetParentGenerator(pImported), pTree);
    EXPECT_EQ(Target().GetParentGenerator(pLimbs), pImported);
    EXPECT_EQ(pImported->GetLevel(), 1);
    EXPECT_EQ(pLimbs->GetLevel(), 2);
    // One link was there before, Tree to Trunk. The import adds Tree to "Trunk 2" and "Trunk 2" to
    // Limbs.
    EXPECT_EQ(Target().GetLinks().size(), 3u);
    // The imported generator gets a new GUID and does not keep the one it has in the source model.
    EXPECT_NE(pImported->GetGUID(), FindGeneratorByName(Source(), QStringLiteral("Trunk"))->GetGUID());
    EXPECT_FLOAT_EQ(dynamic_cast<CSplineProperty*>(pLimbs->FindProperty(u"Skin:Roll"))->GetBaseValue(), 0.625f);
    // The stored path follows the imported file, not the open one.
    EXPECT_EQ(QDir::cleanPath(pLimbs->FindProperty(u"Texture:Bark file")->GetString()),
              QDir::cleanPath(Path("models/textures/bark.png")));
    // The folder and the flags used while reading have to be back at rest once the import returns.
    EXPECT_TRUE(m_pTarget->GetIoFolder().isEmpty());
    EXPECT_FALSE(m_pTarget->IsReading());
    EXPECT_FALSE(m_pTarget->IsImporting());
}

TEST_F(CTreeDocumentImportTest, ImportRefreshesTheIsolationFlag)
{
    const QString strPath = SaveSourceModel();
    PrepareTarget();
    // An isolated generator of the open tree, its flag not yet brought up to date.
    CGenerator* pOwn = FindGeneratorByName(Target(), QStringLiteral("Trunk"));
    ASSERT_NE(pOwn, nullptr);
    // The qualified call runs ZelNode's own version on the generator, and the model's flag is
    // still unset on the next line. The import has to bring it up to date.
    pOwn->ZelNode::SetIsolateHidden(true);
    ASSERT_FALSE(Target().IsIsolationActive());

    ASSERT_TRUE(m_pTarget->ImportFile(strPath, SImportOptions()));
    EXPECT_TRUE(Target().IsIsolationActive());
}

TEST_F(CTreeDocumentImportTest, ImportWithoutGeneratorsAddsNoGenerators)
{
    const QString strPath = SaveSourceModel();
    PrepareTarget();
    SImportOptions options;
    options.m_bImportGenerators = false;
    ASSERT_TRUE(m_pTarget->ImportFile(strPath, options));
    // Two generators and one link are what PrepareTarget left in the target, so the import added
    // none.
    EXPECT_EQ(Target().GetGenerators().size(), 2u);
    EXPECT_EQ(Target().GetLinks().size(), 1u);
}

TEST_F(CTreeDocumentImportTest, ImportIsOneUndoStep)
{
    const QString strPath = SaveSourceModel();
    PrepareTarget();
    // The records are taken before the import, to compare with the text after the undo.
    const std::string strBefore = SettledRecords(*m_pTarget);
    ASSERT_TRUE(m_pTarget->ImportFile(strPath, SImportOptions()));
    m_pTarget->FinalizeUndoStep();
    // The generators and links of one import have to share a single step, so that one undo brings
    // back the records in strBefore.
    ASSERT_EQ(m_pTarget->GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_pTarget->GetUndoSteps().back().m_strDescription, QStringLiteral("import file"));
    m_pTarget->ApplyUndoStep(m_pTarget->GetUndoSteps(), &m_pTarget->GetRedoSteps());
    EXPECT_EQ(SettledRecords(*m_pTarget), strBefore);
}

TEST_F(CTreeDocumentImportTest, DamagedFilesAreRefusedAndLeaveTheModelAlone)
{
    const QString strGood = SaveSourceModel();
    QFile good(strGood);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray abGood = good.readAll();
    // With more than 40 bytes, each cut length below is at least 1 and shorter than the file. A
    // file of 300 bytes is cut at 1, 18, 100, 292 and 299.
    ASSERT_GT(abGood.size(), 40);
    PrepareTarget();
    const std::string strBefore = ModelRecords(*m_pTarget);

    struct SCase
    {
        std::string m_strName;
        QByteArray m_abContent;
    };
    std::vector<SCase> aCases = {
        {"not gzip nor XML", QByteArray("PK\x03\x04zzzz", 8)},
        {"empty", QByteArray()},
        {"other root", "<?xml version=\"1.0\"?><Forest/>"},
        {"unclosed XML", "<?xml version=\"1.0\"?><Arborvane><Generators><Generator Type=\"Branch\"><Name>"},
    };
    for (int nLength : {1, 18, int(abGood.size()) / 3, int(abGood.size()) - 8, int(abGood.size()) - 1})
        aCases.push_back({"gzip cut at " + std::to_string(nLength), abGood.left(nLength)});

    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_strName);
        const QString strPath = Path("damaged.avp");
        ASSERT_TRUE(WriteBytes(strPath, sCase.m_abContent));
        // The text is emptied on every round, so that an alert from the previous case cannot pass
        // for this one's.
        m_app.TakeText();
        EXPECT_FALSE(m_pTarget->ImportFile(strPath, SImportOptions()));
        const std::string strText = m_app.TakeText();
        EXPECT_NE(strText.find("<alert>File [" + strPath.toStdString() + "] is not a valid Arborvane template file.\n"),
                  std::string::npos)
            << strText;
        // The refused import must leave the records as they were and the document out of its
        // serializing and importing states.
        EXPECT_EQ(ModelRecords(*m_pTarget), strBefore);
        EXPECT_FALSE(m_pTarget->IsSerializing());
        EXPECT_FALSE(m_pTarget->IsImporting());
        // Closing the step would bring any pending change onto the stack, so an empty stack shows
        // that the refused file left nothing to undo.
        m_pTarget->FinalizeUndoStep();
        EXPECT_TRUE(m_pTarget->GetUndoSteps().empty());
    }

    // A file that does not exist gives another alert than a damaged one, and the model is left
    // alone here too.
    m_app.TakeText();
    EXPECT_FALSE(m_pTarget->ImportFile(Path("missing.avp"), SImportOptions()));
    EXPECT_NE(m_app.TakeText().find("<alert>File [" + Path("missing.avp").toStdString() + "] cannot be found.\n"),
              std::string::npos);
    EXPECT_EQ(ModelRecords(*m_pTarget), strBefore);
}

TEST_F(CTreeDocumentImportTest, NewerVersionIsReportedAndStillImported)
{
    PrepareTarget();
    // A small model written as plain XML. The link names its two ends by GUID, and these match the
    // Tree and Branch records above it, so Newer is a child of Tree.
    ASSERT_TRUE(WriteBytes(Path("newer.avp"),
               "<?xml version=\"1.0\"?><Arborvane VersionString=\"10.2.0 \"><Generators>"
               "<Generator Type=\"Tree\"><Level>0</Level><GUID>AAAAAAAAAAAAAAAAAAAAAA==</GUID></Generator>"
               "<Generator Type=\"Branch\"><Level>1</Level><Name>Newer</Name>"
               "<GUID>AQAAAAAAAAAAAAAAAAAAAA==</GUID></Generator></Generators>"
               "<Links><Link><SourceGUID>AAAAAAAAAAAAAAAAAAAAAA==</SourceGUID>"
               "<TargetGUID>AQAAAAAAAAAAAAAAAAAAAA==</TargetGUID></Link></Links></Arborvane>"));
    m_app.TakeText();
    // The alert about the version does not stop the import: it returns true and the generator is
    // found by name.
    ASSERT_TRUE(m_pTarget->ImportFile(Path("newer.avp"), SImportOptions()));
    EXPECT_NE(m_app.TakeText().find("<alert>File [" + Path("newer.avp").toStdString() +
                                    "] was created in a newer version of Arborvane and may not load correctly.\n"),
              std::string::npos);
    EXPECT_NE(FindGeneratorByName(Target(), QStringLiteral("Newer")), nullptr);
}


namespace
{

// Per generator, by name: its nodes, their edited ones and their triangles. Grown nodes take new
// identifiers at every compute, so the tree is compared by what it shows.
std::map<std::string, std::array<std::uint64_t, 3>> GrownTree(const CTreeModel& model)
{
    std::map<std::string, std::array<std::uint64_t, 3>> mapTree;
    for (const CGenerator* pGenerator : model.GetGenerators())
    {
        // Null entries in the node list are not counted.
        const auto nNodes = std::count_if(pGenerator->GetNodes().begin(), pGenerator->GetNodes().end(),
                                          [](const CNode* pNode) { return pNode != nullptr; });
        // The map is keyed by name, so of two generators with the same name only the later one
        // would be kept. The comparisons need distinct names to see every generator.
        mapTree[pGenerator->GetName().toStdString()] = {std::uint64_t(nNodes),
                                                        std::uint64_t(pGenerator->CountEditedNodes()),
                                                        pGenerator->CountPolygons()};
    }
    return mapTree;
}

} // namespace

// Redo of an import gives back the tree the import made: the generators came back without the
// imported nodes, so the redone tree grew without their edits (the stitch anchors among them).
TEST(CTreeDocumentImport, RedoOfAnImportBringsBackTheImportedNodeEdits)
{
    SSampleTree tree;
    tree.m_app.SetHeadless(true);
    // The template File > New from Template opens.
    ASSERT_TRUE(tree.Load("../tree_templates/Games/Shrub.avp"));
    CTreeModel& model = tree.Model();
    CTreeDocument& document = tree.m_document;
    ASSERT_TRUE(model.ComputeHeadless(0));
    const auto shrub = GrownTree(model);
    // Any open step is closed and both stacks are emptied, so that the import is the first step on
    // the undo stack.
    document.FinalizeUndoStep();
    document.ClearUndoStacks(true, true);

    ASSERT_TRUE(document.ImportFile(InstalledSamplePath("Learning/Stump_shoots.avp"), SImportOptions()));
    document.FinalizeUndoStep();
    ASSERT_TRUE(model.ComputeHeadless(0));
    const auto imported = GrownTree(model);
    // Shows that the import added generators. Otherwise the undone and the redone tree could be
    // equal without proving anything.
    ASSERT_GT(imported.size(), shrub.size());

    // The second round undoes a step that the redo itself recorded, so an edit lost while the
    // reverse step is written shows up there even if the first round passes.
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        SCOPED_TRACE(nRound);
        ASSERT_TRUE(document.ApplyUndoStep(document.GetUndoSteps(), &document.GetRedoSteps()));
        // Each applied step is followed by a compute, because the counts are taken from grown
        // nodes.
        ASSERT_TRUE(model.ComputeHeadless(0));
        EXPECT_EQ(GrownTree(model), shrub);
        ASSERT_TRUE(document.ApplyUndoStep(document.GetRedoSteps(), &document.GetUndoSteps()));
        ASSERT_TRUE(model.ComputeHeadless(0));
        EXPECT_EQ(GrownTree(model), imported);
    }
    // The text is not taken in between, so an error printed at any point of the test is found
    // here.
    EXPECT_EQ(tree.m_app.m_strText.find("<error>"), std::string::npos) << tree.m_app.m_strText;
}
