/*
 * Exercises forces in a tree document: creating and evaluating them, dropping a mesh, undo and
 * redo, copy and paste, saving and loading. The fixture holds two documents, m_document and
 * m_loaded, under one app object, and the tests read the text that app collects to find error
 * messages. The app is told which document is active before m_loaded loads or either one is
 * serialized, and the tests that switch it set m_document back at the end. One test skips the
 * fixture and grows a sample tree, comparing the bounds of its drawn vertices.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/SAssetDrop.h"
#include "model/generators/CGenerator.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/ForceEvaluation.h"
#include "scene/forces/CForceObject.h"
#include "tests/model/DocumentFileTestModel.h"
#include "tests/model/document/DocumentPairTest.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/support/SampleTree.h"
#include "tests/support/VectorExpect.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The bounds of every vertex the generator's nodes draw.
SBox DrawnBounds(const CGenerator& generator)
{
    // The box is reset before the first AddBox. A generator that draws nothing gives back the box
    // as Reset left it, so the sample test checks IsValid before it compares.
    SBox box;
    box.Reset();
    for (CNode* pNode : generator.GetNodes())
    {
        // The node list can hold null entries, which are passed over.
        if (pNode == nullptr)
            continue;
        std::vector<SSkinMesh*> apParts;
        pNode->CollectRenderParts(apParts);
        for (const SSkinMesh* pMesh : apParts)
        {
            // Each position goes in as a box whose two corners are equal, so the result spans the
            // positions and nothing more.
            for (std::uint32_t i = 0; i < pMesh->m_uiNumVertices; ++i)
                box.AddBox(SBox(pMesh->m_pVertices[i].m_vecPosition, pMesh->m_pVertices[i].m_vecPosition));
        }
    }
    return box;
}

// Alt held: a mesh dropped on empty space becomes a force without a question.
class CForceDocumentApp : public CDocumentTestApp
{
public:
    bool IsAltDown() override { return true; }
};

class CTreeDocumentForcesTest : public TDocumentPairTest<CForceDocumentApp>
{
protected:
    void SetUp() override
    {
        TDocumentPairTest<CForceDocumentApp>::SetUp();
        // A fatal failure in the base SetUp returns from that function only. Without this check
        // the lines below would run on documents that were never set up.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(BuildDocumentTestModel(m_document, 2));
        // The ids 5 and 6 differ from the positions 0 and 1 in which the meshes are added, so a
        // test can tell an id from a list index.
        m_assets.AddMesh("Rock", 5);
        m_assets.AddMesh("Log", 6);
        m_document.GetModel().OnMaterialAssetsChanged(true, true, true);
        // Text printed during the setup is taken and dropped, so that a test reads only what it
        // causes itself.
        m_app.TakeText();
    }


};
} // namespace

TEST_F(CTreeDocumentForcesTest, NewForcesAreNamedAfterTheirKind)
{
    CTreeModel& model = m_document.GetModel();
    CForceObject* pFirst = model.CreateForce(CForceObject::knTypeMagnet);
    CForceObject* pSecond = model.CreateForce(CForceObject::knTypeMagnet);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // The first force of a kind gets the plain kind name, the next one the same name with a
    // number, here "Magnet 2".
    EXPECT_EQ(pFirst->GetName(), QStringLiteral("Magnet"));
    EXPECT_EQ(pSecond->GetName(), QStringLiteral("Magnet 2"));
    // An unknown kind gives null and adds nothing, so the list still holds two forces on the next
    // line.
    EXPECT_EQ(model.CreateForce(42), nullptr);
    EXPECT_EQ(model.GetForces().size(), 2u);
}

// The model installs the forces' laws as the vectors nodes bend by.
TEST_F(CTreeDocumentForcesTest, NodesBendUnderTheModelsForces)
{
    CForceObject* pForce = m_document.AddForce(CForceObject::knTypeDirection);
    ASSERT_NE(pForce, nullptr);
    pForce->SetRotation(SVector3(0, 1, 0), 90.0f);
    // The container forces are resolved before the force is evaluated, and after its rotation is
    // set.
    pForce->ResolveContainerForces();
    SForceQuery query;
    query.m_fStrength = 2.0f;
    bool bPostForce = false;
    const SVector3 vecForce = EvaluateForce(*pForce, query, bPostForce);
    // The query's strength is 2 but the expected length is 1: the vector is compared as a unit
    // direction that follows the rotation, not scaled by that strength.
    EXPECT_NEAR(vecForce.Length(), 1.0f, 1e-5f);
    ExpectVectorNear(vecForce, pForce->GetWorldDirection(), 1e-5f);
    EXPECT_FALSE(bPostForce);
}

TEST_F(CTreeDocumentForcesTest, DroppingAMeshOnEmptySpaceAddsAGeometryForceWithIt)
{
    SAssetDrop drop;
    drop.m_uKind = SAssetDrop::AD_MESH;
    // This is a position in the mesh list, not an asset id. Index 1 is "Log", so the new force's
    // mesh property has to hold 6.
    drop.m_uListIndex = 1;
    m_document.GetModel().DropAsset(drop, nullptr);
    ASSERT_EQ(m_document.GetModel().GetForces().size(), 1u);
    CForceObject* pForce = m_document.GetModel().GetForces()[0];
    EXPECT_EQ(pForce->GetForceType(), CForceObject::knTypeGeometry);
    EXPECT_EQ(pForce->GetName(), QStringLiteral("Geometry"));
    EXPECT_EQ(pForce->FindProperty(u"Mesh:Mesh")->GetInt(), 6);
    // Whatever the drop printed is discarded, so the error found below comes from AddForce. The
    // kind 16 is refused with null and a message.
    m_app.TakeText();
    EXPECT_EQ(m_document.AddForce(11 + 5), nullptr);
    EXPECT_NE(m_app.TakeText().find("<error>"), std::string::npos);
}

TEST_F(CTreeDocumentForcesTest, AddingAForceIsUndone)
{
    // Closes any step left open by the setup, so that the added force gets a step of its own.
    m_document.FinalizeUndoStep();
    ASSERT_NE(m_document.AddForce(CForceObject::knTypeGnarl), nullptr);
    m_document.FinalizeUndoStep();
    // The first argument is the stack to apply from and the second receives the reverse step.
    // Swapping the two turns this undo into the redo below.
    ASSERT_TRUE(m_document.ApplyUndoStep(m_document.GetUndoSteps(), &m_document.GetRedoSteps()));
    EXPECT_TRUE(m_document.GetModel().GetForces().empty());
    ASSERT_TRUE(m_document.ApplyUndoStep(m_document.GetRedoSteps(), &m_document.GetUndoSteps()));
    ASSERT_EQ(m_document.GetModel().GetForces().size(), 1u);
    EXPECT_EQ(m_document.GetModel().GetForces()[0]->GetForceType(), CForceObject::knTypeGnarl);
}

// Undo takes the force out through the model's deletion: the fronds it bent grow straight again,
// and a redo bends them as the force did.
TEST(CTreeDocumentForcesSample, UndoingAnAddedForceGrowsTheTreeWithoutIt)
{
    SSampleTree tree;
    tree.m_app.SetHeadless(true);
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    CTreeDocument& document = tree.m_document;
    CGenerator* pStems = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetName() == QStringLiteral("Stems"))
            pStems = pGenerator;
    }
    ASSERT_NE(pStems, nullptr);
    CGenerator* pFronds = model.CreateGenerator(model.FindNodeTemplate(QStringLiteral("Frond")));
    ASSERT_NE(pFronds, nullptr);
    // The level is set by hand to one below the parent before the two generators are linked.
    pFronds->SetLevel(pStems->GetLevel() + 1);
    ASSERT_NE(model.CreateLink(pStems, pFronds), nullptr);
    ASSERT_TRUE(model.ComputeHeadless(0));
    const SBox boxStraight = DrawnBounds(*pFronds);
    ASSERT_TRUE(boxStraight.IsValid());
    // Adding the fronds is closed as a step and both stacks are emptied. The undo below then
    // reverses the force alone, and pFronds stays in the model for the later comparisons.
    document.FinalizeUndoStep();
    document.ClearUndoStacks(true, true);

    ASSERT_NE(document.AddForce(CForceObject::knTypeDirection), nullptr);
    document.FinalizeUndoStep();
    // The tree is computed again after every change, because the bounds are read from the grown
    // nodes and not from the forces.
    ASSERT_TRUE(model.ComputeHeadless(0));
    const SBox boxBent = DrawnBounds(*pFronds);
    // If the force bent nothing, the comparisons after undo and redo would hold without proving
    // anything.
    ASSERT_FALSE(boxBent == boxStraight);

    ASSERT_TRUE(document.ApplyUndoStep(document.GetUndoSteps(), &document.GetRedoSteps()));
    ASSERT_TRUE(model.ComputeHeadless(0));
    EXPECT_TRUE(model.GetForces().empty());
    // The boxes are compared exactly, with no tolerance, so the test relies on a new compute
    // giving the same positions for the same model.
    EXPECT_TRUE(DrawnBounds(*pFronds) == boxStraight);

    ASSERT_TRUE(document.ApplyUndoStep(document.GetRedoSteps(), &document.GetUndoSteps()));
    ASSERT_TRUE(model.ComputeHeadless(0));
    EXPECT_EQ(model.GetForces().size(), 1u);
    EXPECT_TRUE(DrawnBounds(*pFronds) == boxBent);
    EXPECT_EQ(tree.m_app.m_strText.find("<error>"), std::string::npos) << tree.m_app.m_strText;
}

TEST_F(CTreeDocumentForcesTest, CopiedForcesPasteAsNewForces)
{
    CForceObject* pForce = m_document.AddForce(CForceObject::knTypeCurl);
    // An edited strength shows that the copy carries property values and not just the kind.
    pForce->FindProperty(u"Force:Strength")->SetReal(0.25);
    // The selection is set to false first, so that the copy holds this force and not others.
    m_document.GetModel().SetAllSelected(false, true);
    pForce->SetSelected(true);
    ZelMasterXMLInterface clipboard;
    m_document.CopySelection(&clipboard, false);
    ASSERT_TRUE(m_document.PasteObjects(&clipboard));
    ASSERT_EQ(m_document.GetModel().GetForces().size(), 2u);
    // The pasted force is added after the original, so it is found at index 1.
    CForceObject* pPasted = m_document.GetModel().GetForces()[1];
    EXPECT_EQ(pPasted->GetForceType(), CForceObject::knTypeCurl);
    EXPECT_FLOAT_EQ(pPasted->FindProperty(u"Force:Strength")->GetFloat(), 0.25f);
    EXPECT_NE(pPasted->GetName(), pForce->GetName());
}

TEST_F(CTreeDocumentForcesTest, ADocumentWithForcesReloadsEqual)
{
    CTreeModel& model = m_document.GetModel();
    // One force of each kind is added in order, so in this list the index equals the kind. The
    // lookup by knTypeGeometry further down depends on it.
    for (std::int32_t nType = 0; nType < CForceObject::knTypeCount; ++nType)
        ASSERT_NE(m_document.AddForce(nType), nullptr) << nType;
    // One force beyond the loop, which makes the expected total knTypeCount + 1 after loading.
    CForceObject* pMesh = m_document.AddForce(11);
    pMesh->SetTranslation(SVector3(1, 2, 3));
    pMesh->GetBehaviorTable()->AddRow();
    // The table has gained a row, and the force is refreshed before the new child is fetched.
    pMesh->Refresh();
    pMesh->GetBehaviorTable()->GetChild(1, 1)->SetString(QStringLiteral("Rocks"));
    CForceObject* pSourced = model.GetForces()[CForceObject::knTypeGeometry];
    pSourced->SetGenerators({model.GetGenerators()[1]});
    // The force takes its single chosen generator as its source. The reference count of 1 checked
    // on the loaded document comes from this call.
    pSourced->SetSourceToGenerators();
    model.GetForces()[0]->FindProperty(u"Attenuation:Container forces:Include")->SetString(QStringLiteral("Geo"));

    // The timeline curves gain their flat parent curves on the first read; from then on the
    // document reads back as written.
    ASSERT_TRUE(m_document.SaveModel(Path("built.avp"), nullptr));
    ASSERT_TRUE(m_document.LoadModel(Path("built.avp"), false));
    // From here on forces are fetched from the model again, not through pMesh or pSourced, since
    // the document has just been read anew.
    ASSERT_EQ(model.GetForces().size(), size_t(CForceObject::knTypeCount + 1));
    ASSERT_TRUE(m_document.SaveModel(Path("first.avp"), nullptr));
    m_app.SetActiveDocument(&m_loaded);
    ASSERT_TRUE(m_loaded.LoadModel(Path("first.avp"), false));
    ASSERT_EQ(m_loaded.GetModel().GetForces().size(), model.GetForces().size());
    for (size_t i = 0; i < model.GetForces().size(); ++i)
    {
        EXPECT_EQ(m_loaded.GetModel().GetForces()[i]->GetName(), model.GetForces()[i]->GetName());
        EXPECT_EQ(m_loaded.GetModel().GetForces()[i]->GetForceType(), model.GetForces()[i]->GetForceType());
    }
    EXPECT_EQ(m_loaded.GetModel().GetForces()[CForceObject::knTypeGeometry]->GetSourceReferenceCount(), 1u);
    for (CTreeDocument* pDocument : {&m_document, &m_loaded})
    {
        // Both documents get the same file name and title, so that these cannot make the two
        // serialized texts differ.
        pDocument->SetFileName(Path("first.avp"));
        pDocument->UpdateTitle();
    }
    m_app.SetActiveDocument(&m_document);
    const std::string strOriginal = SerializeForComparison(m_document, Path("again.avp"));
    ASSERT_FALSE(strOriginal.empty());
    m_app.SetActiveDocument(&m_loaded);
    const std::string strReloaded = SerializeForComparison(m_loaded, Path("reloaded.avp"));
    // Compared without a diff: the documents are long.
    EXPECT_TRUE(strReloaded == strOriginal);
    if (strReloaded != strOriginal)
    {
        // Walks to the first differing character and prints up to 400 characters from 200 before
        // it: a difference at 1000 prints from 800, one at 50 prints from 0. If one text is the
        // start of the other, the walk stops at the shorter length, which is still a valid start
        // for substr.
        size_t nAt = 0;
        while (nAt < strReloaded.size() && nAt < strOriginal.size() && strReloaded[nAt] == strOriginal[nAt])
            ++nAt;
        ADD_FAILURE() << "first difference: " << strOriginal.substr(nAt > 200 ? nAt - 200 : 0, 400) << "\n---\n"
                      << strReloaded.substr(nAt > 200 ? nAt - 200 : 0, 400);
    }
    m_app.SetActiveDocument(&m_document);
}

TEST_F(CTreeDocumentForcesTest, ABadForceRecordIsLeftOutAndTheRestLoads)
{
    m_document.AddForce(CForceObject::knTypeMagnet);
    m_document.AddForce(CForceObject::knTypeTwist);
    ASSERT_TRUE(m_document.SaveModel(Path("good.avp"), nullptr));
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(Path("good.avp").toStdString()));
    std::string strText = xml.SaveToString();
    // The Twist force's kind becomes one this build does not know.
    const size_t nTwist = strText.find("<Name>Twist</Name>");
    ASSERT_NE(nTwist, std::string::npos);
    // Each search starts where the previous one hit, so the value changed belongs to the Twist
    // record and not to the Magnet one. nType needs no check of its own: a search starting at npos
    // finds nothing, and the check on nValue catches that.
    const size_t nType = strText.find("<Name>Force:Type</Name>", nTwist);
    const size_t nValue = strText.find("<Value>3</Value>", nType);
    ASSERT_NE(nValue, std::string::npos);
    // 16 is the length of "<Value>3</Value>". The new text is one character longer, so the file is
    // built from the changed string as a whole.
    strText.replace(nValue, 16, "<Value>77</Value>");
    QFile file(Path("bad.avp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(strText.c_str(), qint64(strText.size()));
    file.close();

    m_app.SetActiveDocument(&m_loaded);
    m_app.TakeText();
    // The load still succeeds when one force record is left out. The Magnet force and the full
    // number of generators are checked below.
    ASSERT_TRUE(m_loaded.LoadModel(Path("bad.avp"), false));
    const std::string strPrinted = m_app.TakeText();
    EXPECT_NE(strPrinted.find("<error>Force [Twist] was left out: unknown kind \"77\""), std::string::npos)
        << strPrinted;
    ASSERT_EQ(m_loaded.GetModel().GetForces().size(), 1u);
    EXPECT_EQ(m_loaded.GetModel().GetForces()[0]->GetName(), QStringLiteral("Magnet"));
    EXPECT_EQ(m_loaded.GetModel().GetGenerators().size(), m_document.GetModel().GetGenerators().size());
    m_app.SetActiveDocument(&m_document);
}
