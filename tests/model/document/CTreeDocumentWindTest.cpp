/*
 * Exercises the wind object of a tree document through property edits, file round trips and undo.
 * Edits go in through the fan's properties by key, and the checks read them back from the fan and,
 * in several tests, from the model's wind state, which must follow. The round-trip tests save from
 * one document and load into a second, so no value can survive merely by staying in memory.
 * Whichever document is in use has to be the application's active one first.
 */
#include "model/document/CTreeDocument.h"

#include "framework/CSplineProperty.h"
#include "framework/SAxisAngle.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindAnimationState.h"
#include "tests/model/DocumentTestApp.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace
{
// ASSERT macros need a void function, so an unknown key is recorded with EXPECT and null still
// goes back to the caller.
ZelProperty* WindProperty(CFan* pFan, const char* pKey)
{
    ZelProperty* pProperty = pFan != nullptr ? pFan->FindProperty(QLatin1String(pKey)) : nullptr;
    EXPECT_NE(pProperty, nullptr) << pKey;
    return pProperty;
}

class CTreeDocumentWindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app.SetActiveDocument(&m_document);
        ASSERT_NE(Fan(), nullptr);
        m_app.TakeText();
    }
    // Runs before the members are destroyed, so the application lets go of the document while it
    // still exists.
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    CFan* Fan() { return m_document.GetModel().GetFan(); }

    QTemporaryDir m_dir;
    CDocumentTestApp m_app;
    CTreeDocument m_document;
    CTreeDocument m_loaded;
};
} // namespace

TEST_F(CTreeDocumentWindTest, ModelOwnsAFilledWindObject)
{
    const SWindAnimationState& state = m_document.GetModel().GetWindState();
    EXPECT_EQ(state.m_nKind, WIND_KIND_VFX);
    // Compares addresses, not values: the active parameters must lie inside this very state
    // object.
    EXPECT_EQ(state.m_pActiveParams, &state.m_sVfx.m_sCommon);
    EXPECT_FALSE(m_document.GetModel().IsWindEnabled());
}

TEST_F(CTreeDocumentWindTest, WindObjectRoundTripsThroughTheFile)
{
    CFan* pFan = Fan();
    WindProperty(pFan, "Settings:Mode")->SetInt(CFan::knModeLegacy);
    WindProperty(pFan, "Presets:Style")->SetInt(CFan::knStylePalm);
    // 0.625 is exact in binary and differs from the 0.25 a new fan starts with, so a load that
    // skipped it would show.
    WindProperty(pFan, "Settings:Strength")->SetReal(0.625);
    WindProperty(pFan, "Settings:Enabled")->SetBool(true);
    dynamic_cast<CSplineProperty*>(WindProperty(pFan, "Gusting:Strength"))->SetVariance(0.125f);
    pFan->SetRotation(SVector3(0.0f, 0.0f, 1.0f), 90.0f);
    const QString strPath = m_dir.filePath(QStringLiteral("wind.avp"));
    ASSERT_TRUE(m_document.SaveModel(strPath, nullptr));

    m_app.SetActiveDocument(&m_loaded);
    ASSERT_TRUE(m_loaded.LoadModel(strPath, false));
    // A load can return true and still report a part it could not read, so the text is checked as
    // well.
    const std::string strText = m_app.TakeText();
    EXPECT_EQ(strText.find("cannot be read"), std::string::npos) << strText;

    CFan* pLoaded = m_loaded.GetModel().GetFan();
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->GetMode(), CFan::knModeLegacy);
    EXPECT_EQ(WindProperty(pLoaded, "Presets:Style")->GetInt(), CFan::knStylePalm);
    EXPECT_FLOAT_EQ(float(WindProperty(pLoaded, "Settings:Strength")->GetReal()), 0.625f);
    EXPECT_FLOAT_EQ(pLoaded->GetGustingStrengthHigh(), 0.125f);
    // The switch stays with the session: a reopened tree has its wind off.
    EXPECT_FALSE(pLoaded->IsEnabled());
    EXPECT_FLOAT_EQ(pLoaded->GetRotation().m_fAngle, 90.0f);
    // The loaded settings reach the loaded model's state.
    const SWindAnimationState& state = m_loaded.GetModel().GetWindState();
    // The kind depends on two settings together: legacy mode with the palm style gives the legacy
    // palm kind.
    EXPECT_EQ(state.m_nKind, WIND_KIND_LEGACY_PALM);
    EXPECT_FLOAT_EQ(state.m_fTargetStrength, 0.625f);
    // The saved quarter turn about z must show in the derived direction too, not just in the
    // stored angle.
    EXPECT_NEAR(state.m_vTargetDirection[1], 1.0f, 1e-6f);
}

TEST_F(CTreeDocumentWindTest, UndoTakesAWindEditBack)
{
    CFan* pFan = Fan();
    // The step is opened before the first edit and closed after the second, so one undo takes back
    // both.
    m_document.AddUndo(pFan, QStringLiteral("property change"), false);
    WindProperty(pFan, "Settings:Strength")->SetReal(0.75);
    WindProperty(pFan, "Settings:Mode")->SetInt(CFan::knModeGames);
    m_document.FinalizeUndoStep();

    // Undoing hands the redo list over as the destination, and the redo below swaps the two:
    // strength goes 0.75, 0.25, 0.75.
    ASSERT_TRUE(m_document.ApplyUndoStep(m_document.GetUndoSteps(), &m_document.GetRedoSteps()));
    EXPECT_FLOAT_EQ(float(WindProperty(pFan, "Settings:Strength")->GetReal()), 0.25f);
    EXPECT_EQ(pFan->GetMode(), CFan::knModeVfx);
    EXPECT_EQ(m_document.GetModel().GetWindState().m_nKind, WIND_KIND_VFX);

    ASSERT_TRUE(m_document.ApplyUndoStep(m_document.GetRedoSteps(), &m_document.GetUndoSteps()));
    EXPECT_FLOAT_EQ(float(WindProperty(pFan, "Settings:Strength")->GetReal()), 0.75f);
    EXPECT_EQ(pFan->GetMode(), CFan::knModeGames);
}

TEST_F(CTreeDocumentWindTest, EditsMadeAfterAStylePresetSurviveAReload)
{
    // The style preset sets level 2 to "Disabled" and the legacy kind forces switches; a file must
    // bring back what the user set afterwards, not the preset's values.
    CFan* pFan = Fan();
    WindProperty(pFan, "Settings:Mode")->SetInt(CFan::knModeLegacy);
    WindProperty(pFan, "Presets:Style")->SetInt(CFan::knStyleBest);
    pFan->Update();
    WindProperty(pFan, "Branch Motion:Level 2:Style")->SetInt(2);
    WindProperty(pFan, "Branch Motion:Level 1:Style")->SetInt(3);
    WindProperty(pFan, "Leaf Motion:Ripple 1:Style")->SetInt(0);
    pFan->Update();
    // Confirms that the second Update kept the edit, so that a wrong value after loading points to
    // the round trip.
    ASSERT_EQ(WindProperty(pFan, "Branch Motion:Level 2:Style")->GetInt(), 2);
    const QString strPath = m_dir.filePath(QStringLiteral("edited.avp"));
    ASSERT_TRUE(m_document.SaveModel(strPath, nullptr));

    m_app.SetActiveDocument(&m_loaded);
    ASSERT_TRUE(m_loaded.LoadModel(strPath, false));
    CFan* pLoaded = m_loaded.GetModel().GetFan();
    ASSERT_NE(pLoaded, nullptr);
    // The preset comes back along with values that differ from it, so loading it must not
    // overwrite them.
    EXPECT_EQ(WindProperty(pLoaded, "Presets:Style")->GetInt(), CFan::knStyleBest);
    EXPECT_EQ(WindProperty(pLoaded, "Branch Motion:Level 2:Style")->GetInt(), 2);
    EXPECT_EQ(WindProperty(pLoaded, "Branch Motion:Level 1:Style")->GetInt(), 3);
    EXPECT_EQ(WindProperty(pLoaded, "Leaf Motion:Ripple 1:Style")->GetInt(), 0);
}
