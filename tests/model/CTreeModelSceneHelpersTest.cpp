/*
 * Checks that collision objects and mesh helper dots keep their data through saving, loading,
 * rescaling, deleting, undo, copying and relinking. The fixture fills one document with a sphere,
 * a capsule and a linked pair of dots, then empties the undo history, so a test's own edit is the
 * first step on it. A second document takes the reloaded file for comparison. Undo can replace
 * objects, so the tests look them up by index again instead of keeping pointers across it.
 */
#include "model/CTreeModel.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CLink.h"
#include "model/document/CTreeDocument.h"
#include "scene/helpers/CCollisionObject.h"
#include "scene/helpers/CGeoCapture.h"
#include "tests/model/DocumentFileTestModel.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/support/VectorExpect.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{

// An index past the end throws from at(), and an entry of another class gives null.
CCollisionObject* CollisionAt(CTreeModel& model, size_t nIndex)
{
    return dynamic_cast<CCollisionObject*>(model.GetCollisionObjects().at(nIndex));
}

CGeoCapture* CaptureAt(CTreeModel& model, size_t nIndex)
{
    return dynamic_cast<CGeoCapture*>(model.GetGeoCaptures().at(nIndex));
}

class CTreeModelSceneHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The document is made active before the first object is created in it.
        m_app.SetActiveDocument(&m_document);
        CTreeModel& model = Model();

        CCollisionObject* pSphere = model.CreateCollisionObject();
        pSphere->SetName(QStringLiteral("Sphere 1"));
        pSphere->SetShape(SVector3(1.0f, 2.0f, 3.0f), 2.5f, false, SVector3());
        CCollisionObject* pCapsule = model.CreateCollisionObject();
        pCapsule->SetName(QStringLiteral("Capsule 1"));
        // The two points are the ends of the capsule's axis, 4 apart along Y. This distance is its
        // height, which the rescale test sees doubled to 8.
        pCapsule->SetShape(SVector3(0.0f, 0.0f, 1.0f), 0.5f, true, SVector3(0.0f, 4.0f, 1.0f));
        pCapsule->FindProperty(u"Collision object:User data")->SetString(QStringLiteral("trunk"));

        CGeoCapture* pStart = model.CreateGeoCapture();
        CGeoCapture* pEnd = model.CreateGeoCapture();
        pEnd->SetName(QStringLiteral("Mesh helper (end)"));
        // Only this dot is given a type; the other one keeps the type it was created with and acts
        // as the start.
        pEnd->SetCaptureType(CGeoCapture::knEnd);
        // The link is set from both sides, as the tests expect to reach either dot from the other.
        pStart->SetBuddy(pEnd);
        pEnd->SetBuddy(pStart);
        pStart->SetTranslation(SVector3(-3.0f, 0.0f, 0.0f));
        pEnd->SetTranslation(SVector3(3.0f, 0.0f, 2.0f));
        // Comes last, when the dots are linked and placed. The sequence then holds two points, and
        // after a reload the second is expected at the end dot's position (3, 0, 2).
        pStart->ResetSequence();

        // The open step is closed first and then dropped with the rest. Otherwise an undo in a
        // test could take back the building of the scene.
        m_document.FinalizeUndoStep();
        m_document.ClearUndoStacks(true, true);
        m_app.TakeText();
    }
    // The documents are destroyed before the app, which is declared above them, so the app must
    // let go of the active one first.
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    CTreeModel& Model() { return m_document.GetModel(); }
    QString Path(const char* pName) const { return m_dir.filePath(QString::fromLatin1(pName)); }
    // Takes back the latest closed step and hands it to the redo list. Edits must be closed with
    // FinalizeUndoStep before this is called.
    bool Undo() { return m_document.ApplyUndoStep(m_document.GetUndoSteps(), &m_document.GetRedoSteps()); }

    QTemporaryDir m_dir;
    CDocumentTestApp m_app;
    CTreeDocument m_document;
    CTreeDocument m_loaded;
};

} // namespace

TEST_F(CTreeModelSceneHelpersTest, DocumentWithEveryHelperSavesReloadsAndComparesEqual)
{
    // A first read settles what every read adds (curves gain their flat parent curves); from then on
    // the file reads back as it was written.
    SGenerateCollisionSettings& settings = Model().GetGenerateCollisionSettings();
    // Four settings are given marked values, while m_bSphereForces is left alone and must come
    // back true. A reader that turned off every switch would be noticed.
    settings.m_bClearExisting = false;
    settings.m_nBranchCapsules = 7;
    settings.m_fLeafEncompassPercentage = 0.25f;
    settings.m_bSphereZones = false;
    ASSERT_TRUE(m_document.SaveModel(Path("first.avp"), nullptr));
    ASSERT_TRUE(m_document.LoadModel(Path("first.avp"), false));
    ASSERT_TRUE(m_document.SaveModel(Path("helpers.avp"), nullptr));
    // The second document has to be the active one while it loads, just as the first was for its
    // own objects.
    m_app.SetActiveDocument(&m_loaded);
    ASSERT_TRUE(m_loaded.LoadModel(Path("helpers.avp"), false));
    EXPECT_EQ(m_app.TakeText().find("cannot be read"), std::string::npos);

    CTreeModel& loaded = m_loaded.GetModel();
    const SGenerateCollisionSettings& loadedSettings = loaded.GetGenerateCollisionSettings();
    EXPECT_FALSE(loadedSettings.m_bClearExisting);
    EXPECT_EQ(loadedSettings.m_nBranchCapsules, 7);
    EXPECT_FLOAT_EQ(loadedSettings.m_fLeafEncompassPercentage, 0.25f);
    EXPECT_FALSE(loadedSettings.m_bSphereZones);
    EXPECT_TRUE(loadedSettings.m_bSphereForces);
    ASSERT_EQ(loaded.GetCollisionObjects().size(), 2u);
    ASSERT_EQ(loaded.GetGeoCaptures().size(), 2u);
    EXPECT_EQ(CollisionAt(loaded, 1)->GetName(), QStringLiteral("Capsule 1"));
    EXPECT_TRUE(CollisionAt(loaded, 1)->IsCapsule());
    CGeoCapture* pStart = CaptureAt(loaded, 0);
    CGeoCapture* pEnd = CaptureAt(loaded, 1);
    // The partners are compared as pointers inside the loaded document, so the link must have been
    // rebuilt between the new objects and not merely stored.
    EXPECT_EQ(pStart->GetBuddy(), pEnd);
    EXPECT_EQ(pEnd->GetBuddy(), pStart);
    ASSERT_EQ(pStart->GetSequence().size(), 2u);
    ExpectVectorNear(pStart->GetSequence()[1], SVector3(3.0f, 0.0f, 2.0f));

    for (CTreeDocument* pDocument : {&m_document, &m_loaded})
    {
        // Both documents get the same file name and title, so that these cannot make the two
        // serialized texts differ.
        pDocument->SetFileName(Path("helpers.avp"));
        pDocument->UpdateTitle();
    }
    const std::string strOriginal = SerializeForComparison(m_document, Path("original.avp"));
    // Two failed serializations would both be empty and compare equal, so an empty text ends the
    // test here.
    ASSERT_FALSE(strOriginal.empty());
    EXPECT_EQ(SerializeForComparison(m_loaded, Path("reloaded.avp")), strOriginal);
}

TEST_F(CTreeModelSceneHelpersTest, OutsideReadersGetTheShapesInWorldSpace)
{
    ASSERT_TRUE(m_document.SaveModel(Path("shapes.avp"), nullptr));
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(Path("shapes.avp").toStdString()));
    xml.GoToRoot();
    ASSERT_TRUE(xml.EnterChild("CoreCollisionObjects"));
    ASSERT_TRUE(xml.EnterFirstChild());
    EXPECT_EQ(xml.GetName(), "Sphere");
    EXPECT_FLOAT_EQ(xml.GetChildFloat("Radius", 0.0f), 2.5f);
    // The sphere has one point only. The failed search leaves the reader on the sphere, and the
    // next call can enter its Position.
    EXPECT_FALSE(xml.EnterChild("Position2"));
    ASSERT_TRUE(xml.EnterChild("Position"));
    EXPECT_FLOAT_EQ(xml.GetAttributeFloat("Z", 0.0f), 3.0f);
    // Back up to the sphere; from inside Position the next sibling would be looked for among the
    // sphere's children.
    xml.ExitChild();
    ASSERT_TRUE(xml.NextSibling());
    EXPECT_EQ(xml.GetName(), "Capsule");
    EXPECT_EQ(xml.GetChildString("UserData", ""), "trunk");
    ASSERT_TRUE(xml.EnterChild("Position2"));
    EXPECT_NEAR(xml.GetAttributeFloat("Y", 0.0f), 4.0f, 1e-5f);
    xml.ExitChild();
    // Nothing follows the capsule: exactly the two objects of the fixture were written.
    EXPECT_FALSE(xml.NextSibling());
}

TEST_F(CTreeModelSceneHelpersTest, RescalingScalesCollisionObjectsAsOneUndoStep)
{
    // Factor 2 turns the position (1, 2, 3) into (2, 4, 6) and the capsule's height 4 into 8.
    Model().RescaleScene(2.0f, QStringLiteral("Scene unit conversion"));
    ExpectVectorNear(CollisionAt(Model(), 0)->GetTranslation(), SVector3(2.0f, 4.0f, 6.0f));
    EXPECT_FLOAT_EQ(CollisionAt(Model(), 1)->FindProperty(u"Collision object:Height")->GetFloat(), 8.0f);
    m_document.FinalizeUndoStep();
    // A single undo must restore both objects, which shows that the rescale was recorded as one
    // step.
    ASSERT_TRUE(Undo());
    ExpectVectorNear(CollisionAt(Model(), 0)->GetTranslation(), SVector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(CollisionAt(Model(), 1)->FindProperty(u"Collision object:Radius")->GetFloat(), 0.5f);

    Model().ScaleAbsoluteSizes(0.5f, QStringLiteral("Arbitrary scene scale"));
    // Starts from the restored sizes, so the sphere's radius becomes 2.5 * 0.5 = 1.25.
    EXPECT_FLOAT_EQ(CollisionAt(Model(), 0)->FindProperty(u"Collision object:Radius")->GetFloat(), 1.25f);
}

TEST_F(CTreeModelSceneHelpersTest, DeletedCollisionObjectComesBackWithUndo)
{
    CollisionAt(Model(), 1)->SetSelected(true);
    Model().DeleteSelectedObjects();
    m_document.FinalizeUndoStep();
    ASSERT_EQ(Model().GetCollisionObjects().size(), 1u);
    ASSERT_TRUE(Undo());
    ASSERT_EQ(Model().GetCollisionObjects().size(), 2u);
    // The capsule returns to its old place in the list, index 1, with its shape and its text
    // property.
    CCollisionObject* pBack = CollisionAt(Model(), 1);
    EXPECT_EQ(pBack->GetName(), QStringLiteral("Capsule 1"));
    EXPECT_TRUE(pBack->IsCapsule());
    EXPECT_EQ(pBack->FindProperty(u"Collision object:User data")->GetString(), QStringLiteral("trunk"));
}

TEST_F(CTreeModelSceneHelpersTest, PickedPointIsUndoneAndTheDotsStayPaired)
{
    CGeoCapture* pStart = CaptureAt(Model(), 0);
    // A picked point joins the two that the dots provide, which gives three; undo goes back to
    // two.
    pStart->OnPointPicked(SVector3(0.0f, 0.0f, 1.0f), SVector3(), SVector3(), Model().GetStartNode());
    m_document.FinalizeUndoStep();
    ASSERT_EQ(pStart->GetSequence().size(), 3u);
    ASSERT_TRUE(Undo());
    ASSERT_EQ(Model().GetGeoCaptures().size(), 2u);
    // Both dots are fetched again, and the restored start must point to the restored end, not to
    // an object from before the undo.
    pStart = CaptureAt(Model(), 0);
    EXPECT_EQ(pStart->GetSequence().size(), 2u);
    EXPECT_EQ(pStart->GetBuddy(), CaptureAt(Model(), 1));
}

TEST_F(CTreeModelSceneHelpersTest, CopiedCollisionObjectPastesAsANewOne)
{
    ZelMasterXMLInterface clipboard;
    CollisionAt(Model(), 0)->SetSelected(true);
    m_document.CopySelection(&clipboard, false);
    ASSERT_TRUE(m_document.PasteObjects(&clipboard));
    // The copy is appended at index 2, selected and in the same place as its source, but with an
    // identifier of its own.
    ASSERT_EQ(Model().GetCollisionObjects().size(), 3u);
    CCollisionObject* pPasted = CollisionAt(Model(), 2);
    EXPECT_TRUE(pPasted->IsSelected());
    ExpectVectorNear(pPasted->GetTranslation(), SVector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(pPasted->GetGUID() == CollisionAt(Model(), 0)->GetGUID());
}

TEST_F(CTreeModelSceneHelpersTest, RelinkPairsOnlyUnpairedStartDotsByIdentifier)
{
    CGeoCapture* pStart = CaptureAt(Model(), 0);
    CGeoCapture* pEnd = CaptureAt(Model(), 1);
    // A third dot of the created type that never had a partner. It must stay alone, although an
    // end dot is free when relinking runs.
    CGeoCapture* pStranger = Model().CreateGeoCapture();
    // Clearing the pointers does not lose the pairing: relinking still finds which dots belonged
    // together.
    pStart->SetBuddy(nullptr);
    pEnd->SetBuddy(nullptr);
    Model().RelinkMeshHelpers();
    EXPECT_EQ(pStart->GetBuddy(), pEnd);
    EXPECT_EQ(pEnd->GetBuddy(), pStart);
    EXPECT_EQ(pStranger->GetBuddy(), nullptr);
}

TEST_F(CTreeModelSceneHelpersTest, RemovedLinkDropsTheTargetsHandDrawnSpines)
{
    CTreeModel& model = Model();
    CGenerator* pTarget = model.CreateGenerator(model.FindNodeTemplate(QStringLiteral("Blank")));
    ASSERT_NE(pTarget, nullptr);
    CLink* pLink = model.CreateLink(model.GetTreeGenerator(), pTarget);
    ASSERT_NE(pLink, nullptr);
    // The node is built by hand: it is cloned from the template, entered in the generator's list
    // and hung on the start node, before the stroke gives it a record.
    CNode* pNode = pTarget->GetTemplateNode()->Clone();
    pNode->SetGenerator(pTarget);
    pTarget->AddNode(pNode);
    model.GetStartNode()->AddChild(pNode, true);
    pNode->CreateHandDrawnFromStroke({SVector3(0.0f, 0.0f, 0.0f), SVector3(0.0f, 0.0f, 2.0f)}, 1.0f);
    ASSERT_NE(pNode->GetHandDrawnRecord(), nullptr);
    // The node outlives the disconnect and can still be read; only its hand-drawn record is gone.
    pLink->Disconnect();
    EXPECT_EQ(pNode->GetHandDrawnRecord(), nullptr);
}
