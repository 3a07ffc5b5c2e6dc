/*
 * Checks that the light, the cameras and the projectors of a model survive saving, loading,
 * deletion and undo. AddHelpers changes or creates one of each on a small test model, and every
 * test starts from it. The save test compares the objects property by property with those of the
 * second document; the others work on the first document alone. Projector switches depend on the
 * generators they stand for, so the model must be built before the projector is made.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "scene/helpers/CProjector.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/ZelLight.h"
#include "tests/model/DocumentFileTestModel.h"
#include "tests/model/document/DocumentPairTest.h"
#include "tests/model/DocumentTestApp.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{

// Every saved property of the first object has a property of the same name and value in the second.
void ExpectSameSavedProperties(ZelPropertyContainer* pExpected, ZelPropertyContainer* pActual)
{
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // line.
    ASSERT_NE(pExpected, nullptr);
    ASSERT_NE(pActual, nullptr);
    int nCompared = 0;
    for (int i = 0; i < pExpected->GetPropertyCount(); ++i)
    {
        ZelProperty* pProperty = pExpected->GetProperty(i);
        // Properties that are not saved, and action properties, may differ after a load and are
        // passed over.
        if (!pProperty->IsSaved() || pProperty->IsActionProperty())
            continue;
        // The search goes one way: a property that exists in pActual alone is not noticed.
        ZelProperty* pOther = pActual->FindProperty(pProperty->GetName());
        ASSERT_NE(pOther, nullptr) << pProperty->GetName().toStdString();
        // Comparing the text forms lets one line serve all property types, each value being
        // converted by its own property's type.
        EXPECT_EQ(ZelProperty::ValueToString(pProperty->GetType(), pProperty->GetValue(), pProperty),
                  ZelProperty::ValueToString(pOther->GetType(), pOther->GetValue(), pOther))
            << pProperty->GetName().toStdString();
        ++nCompared;
    }
    // Without a minimum the helper would pass on an object where every property was skipped.
    EXPECT_GT(nCompared, 10);
}

// The base class supplies the two documents, the temporary folder and the application object; this
// class fills the first document and leaves the second for loading.
class CTreeDocumentSceneHelpersTest : public TDocumentPairTest<>
{
protected:
    void SetUp() override
    {
        TDocumentPairTest<>::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it has to be
        // asked for here before the documents are used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(BuildDocumentTestModel(m_document, 2));
        m_app.TakeText();
    }

    CTreeModel& Model() { return m_document.GetModel(); }

    // A light with changed settings, an orthographic camera and a projector aimed at "Twigs".
    void AddHelpers()
    {
        // The light already belongs to the model and is changed in place, while the camera and the
        // projector are created. The values set here, such as 3.5 for the intensity and 10 for the
        // camera width, are expected again in the tests.
        ZelLight* pLight = Model().GetLight();
        ASSERT_NE(pLight, nullptr);
        pLight->GetLightProperty(ZelLight::LP_DIRECTIONAL_INTENSITY)->SetReal(3.5);
        pLight->GetLightProperty(ZelLight::LP_TONEMAPPER)->SetInt(4);
        pLight->GetLightProperty(ZelLight::LP_AMBIENT_SKY)->SetColor(0.2f, 0.4f, 0.6f, 1.0f);
        pLight->GetLightProperty(ZelLight::LP_PUFFS_SMALL)->SetReal(0.4);
        pLight->SetRotation(SVector3(0.0f, 0.0f, 1.0f), 30.0f);

        CSceneCamera* pCamera = Model().CreateSceneCamera();
        pCamera->GetCameraProperty(CSceneCamera::CP_TYPE)->SetInt(CSceneCamera::kOrthographic);
        pCamera->GetCameraProperty(CSceneCamera::CP_WIDTH)->SetReal(10.0);
        pCamera->GetCameraProperty(CSceneCamera::CP_EXPORT_RESOLUTION)->SetInt(2);
        pCamera->SetTranslation(SVector3(1.0f, -8.0f, 2.0f));
        pCamera->SetName(QStringLiteral("Front"));

        CProjector* pProjector = Model().CreateProjector(CProjector::kCapsule);
        pProjector->GetProjectorProperty(CProjector::PP_COUNT_ABSOLUTE)->SetInt(50);
        pProjector->GetProjectorProperty(CProjector::PP_TARGET_FILTER)->SetString(QStringLiteral("Tw*"));
        // The switch is a property whose path ends in the generator's name, so it can be found if
        // "Twigs" existed when the projector was made.
        ZelProperty* pSwitch = pProjector->FindProperty(QStringLiteral("Ray Casting:Target Generators:Twigs"));
        ASSERT_NE(pSwitch, nullptr);
        pSwitch->SetBool(true);
    }

    bool SaveAndLoad()
    {
        const QString strPath = m_dir.filePath(QStringLiteral("helpers.avp"));
        if (!m_document.SaveModel(strPath, nullptr))
            return false;
        // False can come from either half; the messages collected in m_app tell which one failed.
        return LoadInto(strPath);
    }

};

TEST_F(CTreeDocumentSceneHelpersTest, LightCamerasAndProjectorsSaveAndReloadEqual)
{
    AddHelpers();
    ASSERT_TRUE(SaveAndLoad());
    const std::string strText = m_app.TakeText();
    // Covers the messages of both the save and the load, since the text was last taken in SetUp.
    EXPECT_EQ(strText.find("left out"), std::string::npos) << strText;

    CTreeModel& loaded = m_loaded.GetModel();
    ExpectSameSavedProperties(Model().GetLight(), loaded.GetLight());
    // The size is asserted before element 0 is used, as indexing an empty vector is undefined.
    ASSERT_EQ(loaded.GetSceneCameras().size(), 1u);
    ExpectSameSavedProperties(Model().GetSceneCameras()[0], loaded.GetSceneCameras()[0]);
    EXPECT_EQ(loaded.GetSceneCameras()[0]->GetName(), QStringLiteral("Front"));
    ASSERT_EQ(loaded.GetProjectors().size(), 1u);
    ExpectSameSavedProperties(Model().GetProjectors()[0], loaded.GetProjectors()[0]);

    auto* pProjector = dynamic_cast<CProjector*>(loaded.GetProjectors()[0]);
    ASSERT_NE(pProjector, nullptr);
    EXPECT_EQ(pProjector->GetShape(), CProjector::kCapsule);
    // The switch follows its generator, found again after the load.
    CGenerator* pTwigs = nullptr;
    // The generator has to be looked up in the loaded model, because m_document's "Twigs" is a
    // different object.
    for (CGenerator* pGenerator : loaded.GetGenerators())
    {
        if (pGenerator->GetName() == QStringLiteral("Twigs"))
            pTwigs = pGenerator;
    }
    ASSERT_NE(pTwigs, nullptr);
    // The switches are keyed by GUID. The count is asserted first because at() throws for a
    // missing key.
    ASSERT_EQ(pProjector->GetTargetSwitches().count(pTwigs->GetGUID()), 1u);
    EXPECT_TRUE(pProjector->GetTargetSwitches().at(pTwigs->GetGUID())->GetBool());
    // A file written here carries its light settings as they are: no preset is applied later.
    loaded.GetLight()->Refresh();
    EXPECT_FLOAT_EQ(loaded.GetLight()->GetIntensity(), 3.5f);
}

TEST_F(CTreeDocumentSceneHelpersTest, DeletingAGeneratorRemovesItsProjectorSwitch)
{
    AddHelpers();
    auto* pProjector = dynamic_cast<CProjector*>(Model().GetProjectors()[0]);
    ASSERT_NE(pProjector, nullptr);
    // The number of switches is taken before the deletion, so the test holds for however many
    // generators the model has.
    const size_t nTargets = pProjector->GetTargetSwitches().size();
    CGenerator* pTwigs = Model().GetGenerators().back();
    // The test relies on "Twigs" being the last generator, and checks this before deleting it.
    ASSERT_EQ(pTwigs->GetName(), QStringLiteral("Twigs"));
    ASSERT_TRUE(Model().DeleteObjects({pTwigs}, false));
    EXPECT_EQ(pProjector->GetTargetSwitches().size(), nTargets - 1);
    EXPECT_EQ(pProjector->FindProperty(QStringLiteral("Ray Casting:Target Generators:Twigs")), nullptr);
}

TEST_F(CTreeDocumentSceneHelpersTest, UndoRestoresTheLightAndACamera)
{
    AddHelpers();
    // Closes whatever step AddHelpers may have left open and then empties the stacks, so the step
    // applied below is the one recorded here.
    m_document.FinalizeUndoStep();
    m_document.ClearUndoStacks(true, true);

    ZelLight* pLight = Model().GetLight();
    auto* pCamera = dynamic_cast<CSceneCamera*>(Model().GetSceneCameras()[0]);
    ASSERT_NE(pCamera, nullptr);
    // Both objects are recorded before they change, as the undo step must hold their earlier
    // state. One FinalizeUndoStep after the two changes puts them into a single step.
    m_document.AddUndo(pLight, QStringLiteral("property change"), false);
    m_document.AddUndo(pCamera, QStringLiteral("property change"), false);
    pLight->GetLightProperty(ZelLight::LP_DIRECTIONAL_INTENSITY)->SetReal(0.5);
    pCamera->GetCameraProperty(CSceneCamera::CP_WIDTH)->SetReal(2.0);
    m_document.FinalizeUndoStep();

    // The second argument receives the opposite step, so redo is the same call with the stacks
    // exchanged. The intensity goes 3.5, 0.5, 3.5, 0.5 and the width 10, 2, 10, 2, read through
    // the same pointers throughout.
    ASSERT_TRUE(m_document.ApplyUndoStep(m_document.GetUndoSteps(), &m_document.GetRedoSteps()));
    EXPECT_FLOAT_EQ(pLight->GetIntensity(), 3.5f);
    EXPECT_FLOAT_EQ(pCamera->GetCameraProperty(CSceneCamera::CP_WIDTH)->GetFloat(), 10.0f);
    ASSERT_TRUE(m_document.ApplyUndoStep(m_document.GetRedoSteps(), &m_document.GetUndoSteps()));
    EXPECT_FLOAT_EQ(pLight->GetIntensity(), 0.5f);
    EXPECT_FLOAT_EQ(pCamera->GetCameraProperty(CSceneCamera::CP_WIDTH)->GetFloat(), 2.0f);
}

} // namespace
