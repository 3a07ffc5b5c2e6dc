/*
 * Checks model state that drawing depends on: whether the selection outline shows after a display
 * property change, where the light matrix turns a view direction, and how leaf lighting styles are
 * reset. Each test builds its own application and model and needs no actual drawing.
 */
#include "model/CTreeModel.h"

#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/GeneratorSetup.h"

#include <gtest/gtest.h>

namespace
{
// An application whose display preference a test chooses.
class CPreferenceApp : public CCaptureConsoleApp
{
public:
    bool GetPreferenceFlag() override { return m_bPreference; }
    bool m_bPreference = true;
};
} // namespace

TEST(CTreeModelDrawing, DisplayPropertyChangesHideTheOutlineOnlyWhenPreferred)
{
    for (const bool bPreference : {true, false})
    {
        SCOPED_TRACE(bPreference);
        CPreferenceApp app;
        // Set before the change is noted, because NoteDisplayPropertyChange answers with the
        // preference and hides the outline only when it is on.
        app.m_bPreference = bPreference;
        CTreeModel model;
        ASSERT_TRUE(model.IsSelectionOutlineShown());
        EXPECT_EQ(model.NoteDisplayPropertyChange(), bPreference);
        EXPECT_EQ(model.IsSelectionOutlineShown(), !bPreference);
    }
}

TEST(CTreeModelDrawing, LightMatrixTurnsEveryViewDirectionOntoOneAxis)
{
    CCaptureConsoleApp app;
    CTreeModel model;
    // All four have length 1, so the turned vector can be compared with (0, 0, -1) directly.
    const SVector3 aDirections[] = {{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.6f, 0.0f, -0.8f}, {0.0f, 0.6f, 0.8f}};
    for (const SVector3& vDirection : aDirections)
    {
        // Packs the direction into one number for the failure message: (0.6, 0, -0.8) shows as
        // about -79.4.
        SCOPED_TRACE(vDirection.x + 10.0f * vDirection.y + 100.0f * vDirection.z);
        SCameraView view;
        view.m_vDirection = vDirection;
        model.UpdateLightMatrix(view);
        const SVector3 vTurned = model.GetLightMatrix().TransformDirection(vDirection);
        EXPECT_NEAR(vTurned.x, 0.0f, 1e-5f);
        EXPECT_NEAR(vTurned.y, 0.0f, 1e-5f);
        EXPECT_NEAR(vTurned.z, -1.0f, 1e-5f);
    }
}

TEST(CTreeModelDrawing, ResetLightingStylesSetsLeavesToGlobalLighting)
{
    CCaptureConsoleApp app;
    CTreeModel model;
    CGenerator* pBranch = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch")));
    CGenerator* pLeaf = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("BatchedLeaf"), pBranch));
    ASSERT_NE(pLeaf, nullptr);
    ZelProperty* pStyle = pLeaf->FindProperty(u"Lighting:Style");
    ASSERT_NE(pStyle, nullptr);
    pStyle->SetInt(1);

    // The first flag alone governs the leaf style: with it false the style stays 1, whatever the
    // second says.
    model.ResetLightingStyles(false, true);
    EXPECT_EQ(pStyle->GetInt(), 1);
    model.ResetLightingStyles(true, false);
    EXPECT_EQ(pStyle->GetInt(), 0);
    EXPECT_TRUE(model.NeedsCompute());
}
