/*
 * Drives a CTreeWindow through keys, ribbon buttons, menus, mouse presses and pop-ups, and checks
 * what arrives in the model, the window's settings and its undo steps. The fixture mounts the
 * window in its frame and makes it the document of the fake application, whose modifier flags,
 * settings map and console text the tests set or read. Most menu tests build a menu into a local
 * QMenu, trigger an entry found by its exact text, and build a second menu to see the new check
 * marks. Where a menu or question runs its own event loop, a callback queued beforehand acts
 * inside it and closes it, or the test would hang. The last test covers the collision object
 * dialog without the fixture.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/Zel3dCamera.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CClickAwayDialog.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CLodSlider.h"
#include "gui/kit/KeepWidgetOnScreen.h"
#include "gui/treewindow/CCollisionObjectDialog.h"
#include "gui/treewindow/CResolutionSelector.h"
#include "gui/treewindow/CSeasonLabelDialog.h"
#include "gui/treewindow/CSeasonSelector.h"
#include "model/CTreeModel.h"
#include "model/SGenerateCollisionSettings.h"
#include "model/STimelineData.h"
#include "model/generators/CGenerator.h"
#include "render/C3dDisplaySystem.h"
#include "render/views/CProjection.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CCollisionObject.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/wind/CFan.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/NextModal.h"
#include "tests/support/TreeWindowTestApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A tree window framed as the main window frames it, with its ribbon, on the fake application.
class CTreeWindowCommandsTest : public ::testing::Test
{
protected:
    // The order matters: the widget application comes before the first widget, the window before
    // the frame that takes it, and the frame before the display widget and ribbon that the window
    // gets from it.
    CTreeWindowCommandsTest()
    {
        WidgetTestApp();
        m_pWindow = new CTreeWindow;
        m_app.SetDocument(m_pWindow);
        m_pFrame = std::make_unique<CDisplaySystemGroupWidget>(m_pWindow, nullptr, QSurfaceFormat(),
                                                               CDisplaySystemWidget::EKind::TreeWindow);
        m_pWindow->SetHostWidget(m_pFrame->GetDisplayWidget());
        m_pWindow->BuildToolbar(m_pFrame.get());
    }
    ~CTreeWindowCommandsTest() override
    {
        // Cleared before the frame goes, so the application does not keep a pointer to a deleted
        // window.
        m_app.SetDocument(nullptr);
        m_pFrame.reset(); // deletes the window with its viewport
    }

    CTreeModel& Model() { return m_pWindow->GetModel(); }

    // The modifiers are set on the fake application, not in the event, which carries
    // Qt::NoModifier in every case. They are cleared afterwards so that later calls do not see a
    // held key. The handler is called directly, so neither focus nor Qt's event delivery plays a
    // part.
    void Press(int nKey, bool bShift = false, bool bControl = false, bool bAutoRepeat = false)
    {
        m_app.m_bShift = bShift;
        m_app.m_bControl = bControl;
        QKeyEvent event(QEvent::KeyPress, nKey, Qt::NoModifier, QString(), bAutoRepeat);
        m_pWindow->KeyPressEvent(&event);
        m_app.m_bShift = false;
        m_app.m_bControl = false;
    }

    // Declared before m_pFrame and so destroyed after it; the window is gone by the time the
    // application object goes.
    CTreeWindowTestApp m_app;
    // Not owning: the frame deletes the window, so this pointer dangles once m_pFrame is reset.
    CTreeWindow* m_pWindow = nullptr;
    std::unique_ptr<CDisplaySystemGroupWidget> m_pFrame;
};

// The entry of a menu (or of its submenus, depth first) whose text is the given one.
QAction* CommandsFindAction(QMenu* pMenu, const QString& strText)
{
    // The whole text must match, including the tab and key name, as in "Cut\tCtrl+X". An entry is
    // compared before its submenu is entered, so "Visibility" finds the submenu's own action, and
    // the first match wins when a text such as "None" occurs twice. The result is null when
    // nothing matches.
    for (QAction* pAction : pMenu->actions())
    {
        if (pAction->text() == strText)
            return pAction;
        if (pAction->menu() != nullptr)
            if (QAction* pFound = CommandsFindAction(pAction->menu(), strText))
                return pFound;
    }
    return nullptr;
}

// Looks at direct children alone, so a group box nested inside another would not add a title.
QStringList CommandsGroupTitles(QWidget* pRibbon)
{
    QStringList astrTitles;
    for (QGroupBox* pGroup : pRibbon->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
        astrTitles << pGroup->title();
    return astrTitles;
}
} // namespace

TEST_F(CTreeWindowCommandsTest, RibbonShowsItsGroupsAndTheCompressedFormSurvivesARestart)
{
    // Compares the whole list, so a missing, extra or reordered group fails.
    EXPECT_EQ(CommandsGroupTitles(m_pFrame->GetRibbon()), QStringList({"Mode", "Edit", "Scene", "View", "Post"}));
    EXPECT_EQ(m_pWindow->GetRibbonButton(CTreeWindow::RB_LIGHT)->text(), QStringLiteral("Light"));
    EXPECT_EQ(m_pWindow->GetRibbonButton(CTreeWindow::RB_NODE)->objectName(), QStringLiteral("MiddleRibbon"));
    EXPECT_EQ(m_pWindow->GetCompressButton()->objectName(), QStringLiteral("m_pCompressButton"));
    // No stored choice: expanded, and the choice is written.
    EXPECT_EQ(m_app.m_mapSettings.value("preferences/m_bCompressedToolbar"), QVariant(false));
    EXPECT_TRUE(m_pFrame->GetToolBar()->isHidden());

    // Compressing empties the texts of the buttons but keeps the five groups, and the choice is
    // stored at once rather than when the window closes.
    m_pWindow->GetCompressButton()->click();
    for (int i = 0; i < CTreeWindow::RB_COUNT; ++i)
        EXPECT_TRUE(m_pWindow->GetRibbonButton(i)->text().isEmpty()) << i;
    EXPECT_EQ(CommandsGroupTitles(m_pFrame->GetRibbon()).size(), 5);
    EXPECT_EQ(m_app.m_mapSettings.value("preferences/m_bCompressedToolbar"), QVariant(true));

    // A second window on the same settings map stands for the restart: it has to read the stored
    // choice while its toolbar is built. Its frame takes ownership, as in the fixture.
    auto* pOther = new CTreeWindow;
    CDisplaySystemGroupWidget otherFrame(pOther, nullptr, QSurfaceFormat(), CDisplaySystemWidget::EKind::TreeWindow);
    pOther->BuildToolbar(&otherFrame);
    EXPECT_TRUE(pOther->IsToolbarCompressed());
    EXPECT_TRUE(pOther->GetRibbonButton(CTreeWindow::RB_ZOOM)->text().isEmpty());
}

TEST_F(CTreeWindowCommandsTest, ResolutionIconFollowsTheExactSteps)
{
    struct SCase
    {
        float m_fResolution;
        const char* m_pIcon;
    };
    // 0.5 is no step: the icon stays as the step before left it.
    const SCase aCases[] = {{0.333f, "res-med"}, {0.5f, "res-med"}, {1.0f, "res-draft"}, {0.667f, "res-low"},
                            {0.0f, "res-high"}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_fResolution);
        Model().SetResolution(sCase.m_fResolution);
        m_pWindow->UpdateResolutionButton();
        // The button carries the icon's name as a dynamic property, which can be compared as text
        // where a QIcon cannot.
        EXPECT_EQ(m_pWindow->GetRibbonButton(CTreeWindow::RB_LOD)->property("ResolutionIcon").toString(),
                  QLatin1String(sCase.m_pIcon));
    }
}

TEST_F(CTreeWindowCommandsTest, KeysActOnTheModel)
{
    Model().SetResolution(0.333f);
    // D moves the resolution from 0.333 to the next step, 0.667, and Ctrl+D moves it back. The two
    // presses after that must leave it at 0.333.
    Press(Qt::Key_D);
    EXPECT_EQ(Model().GetResolution(), 0.667f);
    Press(Qt::Key_D, false, true);
    EXPECT_EQ(Model().GetResolution(), 0.333f);
    // Shift wins over Ctrl, and its table has no D.
    Press(Qt::Key_D, true, true);
    EXPECT_EQ(Model().GetResolution(), 0.333f);
    // A held key does not repeat.
    Press(Qt::Key_D, false, false, true);
    EXPECT_EQ(Model().GetResolution(), 0.333f);

    const std::uint32_t uFlags = Model().GetDrawFlags();
    Press(Qt::Key_1);
    // Leaves own the two lowest bits, and the key flips both together.
    EXPECT_EQ(Model().GetDrawFlags(), uFlags ^ 0x3u);
    // The action ends up checked exactly when both bits were clear before the press, as the flip
    // then set them.
    EXPECT_EQ(m_pWindow->GetDrawFlagAction(CTreeWindow::DF_LEAVES)->isChecked(), (uFlags & 0x3u) == 0);
    Press(Qt::Key_N);
    // N flips 0x100 on top of the 0x3 flipped before, so against the starting flags the difference
    // is 0x103.
    EXPECT_EQ(Model().GetDrawFlags(), uFlags ^ 0x103u);

    CFan* pFan = Model().GetFan();
    ASSERT_NE(pFan, nullptr);
    const bool bWind = pFan->IsEnabled();
    Press(Qt::Key_8);
    EXPECT_NE(pFan->IsEnabled(), bWind);

    const bool bDisabled = Model().IsComputeDisabled();
    Press(Qt::Key_F11);
    EXPECT_NE(Model().IsComputeDisabled(), bDisabled);

    Press(Qt::Key_E);
    // The letter keys write the manipulator settings, not the model: E chooses mode 2, and Q sets
    // the coordinates to 2 and marks the gizmo's space as toggled.
    EXPECT_EQ(m_pWindow->GetSetting(CTreeWindow::VS_MANIPULATOR_MODE)->GetInt(), 2);
    Press(Qt::Key_Q);
    EXPECT_EQ(m_pWindow->GetSetting(CTreeWindow::VS_MANIPULATOR_COORDINATES)->GetInt(), 2);
    EXPECT_TRUE(m_pWindow->IsGizmoSpaceToggled());

    // \ describes the edited branch on the console.
    CGenerator* pRoot = Model().GetTreeGenerator();
    // The backslash key needs an edited node to describe, so the test makes a generator one level
    // below the root with an absolute count of one, and computes it.
    CGenerator* pBranches =
        AddTestGenerator(Model(), SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Keyed"));
    ASSERT_NE(pBranches, nullptr);
    pBranches->SetLevel(pRoot->GetLevel() + 1);
    pBranches->FindProperty(u"Generation:Absolute:Number")->SetReal(1.0);
    // The F11 press above flipped the compute switch. If that left it off, it is turned on again
    // before the compute that has to create the nodes.
    if (Model().IsComputeDisabled())
        Press(Qt::Key_F11);
    ASSERT_TRUE(Model().ComputeHeadless(0));
    ASSERT_FALSE(pBranches->GetNodes().empty());
    Model().SetEditedNode(pBranches->GetNodes().front());
    // Drains earlier console output, so the text read after the key press is what that press
    // wrote.
    m_app.TakeText();
    Press(Qt::Key_Backslash);
    EXPECT_NE(m_app.TakeText().find(" children, radius "), std::string::npos);

    // Shift+> puts the camera back where the document had it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strPath = folder.filePath(QStringLiteral("keys_camera_home.avp"));
    // Saving and loading again gives the projection a view that came from a document;
    // HasDocumentView() is checked because the key needs that view to return to.
    ASSERT_TRUE(m_pWindow->SaveModel(strPath, nullptr));
    ASSERT_TRUE(m_pWindow->LoadModel(strPath, true));
    CProjection* pProjection = m_pWindow->GetDisplaySystem().GetActiveProjection();
    ASSERT_TRUE(pProjection != nullptr && pProjection->HasDocumentView());
    SMatrix4x4 matHome;
    pProjection->GetCamera()->GetMatrix(matHome);
    // Moves the camera five units along x. The key must undo that shift, and the comparison allows
    // 1e-4 for rounding.
    pProjection->GetCamera()->SetTranslation(pProjection->GetCamera()->GetTranslation() + SVector3(5.0f, 0.0f, 0.0f));
    Press(Qt::Key_Greater, true);
    SMatrix4x4 matBack;
    pProjection->GetCamera()->GetMatrix(matBack);
    EXPECT_NEAR(matBack.GetTranslation().x, matHome.GetTranslation().x, 1e-4f);
}

TEST_F(CTreeWindowCommandsTest, LeavesShowCheckedForEitherOfTheirBits)
{
    // Sets just the upper of the two leaf bits: the leaves action must show checked on that alone,
    // while branches, whose bits are clear, stay unchecked.
    Model().SetDrawFlags(0x2);
    // The draw flags were set on the model directly, so the toolbar is told to read them again.
    m_pWindow->UpdateToolbar();
    EXPECT_TRUE(m_pWindow->GetDrawFlagAction(CTreeWindow::DF_LEAVES)->isChecked());
    EXPECT_FALSE(m_pWindow->GetDrawFlagAction(CTreeWindow::DF_BRANCHES)->isChecked());
    // Setting the checks did not toggle anything.
    EXPECT_EQ(Model().GetDrawFlags(), 0x2u);
}

TEST_F(CTreeWindowCommandsTest, NewSceneObjectsGetFreeNamesAndUndoTakesThemAway)
{
    // The document closes a step at each idle; the test closes one after each command.
    for (int i = 0; i < 3; ++i)
    {
        // Each addition is closed as its own undo step; otherwise several objects would share a
        // step and the one-by-one countdown below would not hold.
        m_pWindow->AddSceneCamera(0);
        m_pWindow->FinalizeUndoStep();
    }
    ASSERT_EQ(Model().GetSceneCameras().size(), 3u);
    EXPECT_EQ(Model().GetSceneCameras()[2]->GetName(), QStringLiteral("Perspective camera 3"));
    // A new object becomes the selection and takes it from the camera added before.
    EXPECT_TRUE(Model().GetSceneCameras()[2]->IsSelected());
    EXPECT_FALSE(Model().GetSceneCameras()[1]->IsSelected());

    m_pWindow->AddCollisionObject(false);
    m_pWindow->FinalizeUndoStep();
    ZelDisplayObject* pSphere = m_pWindow->AddCollisionObject(false);
    m_pWindow->FinalizeUndoStep();
    ASSERT_NE(pSphere, nullptr);
    EXPECT_EQ(pSphere->GetName(), QStringLiteral("Sphere 2"));
    SVector3 vecCentre;
    SVector3 vecEnd;
    // The radius and the capsule flag start at values other than the expected ones, so the checks
    // prove that GetShape() wrote both.
    float fRadius = 0.0f;
    bool bCapsule = true;
    QString strUser;
    static_cast<CCollisionObject*>(pSphere)->GetShape(vecCentre, fRadius, bCapsule, vecEnd, strUser);
    EXPECT_EQ(fRadius, 5.0f);
    EXPECT_FALSE(bCapsule);

    // Force type 1 makes a magnet. The first one has the bare name, and numbering starts with the
    // second, "Magnet 2".
    ZelDisplayObject* pMagnet = m_pWindow->AddForceOfType(1);
    m_pWindow->FinalizeUndoStep();
    ZelDisplayObject* pSecond = m_pWindow->AddForceOfType(1);
    m_pWindow->FinalizeUndoStep();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pMagnet->GetName(), QStringLiteral("Magnet"));
    EXPECT_EQ(pSecond->GetName(), QStringLiteral("Magnet 2"));

    struct SStep
    {
        std::size_t m_nForces;
        std::size_t m_nCollisionObjects;
        std::size_t m_nCameras;
    };
    // Undo runs in reverse order of creation. From two forces, two spheres and three cameras, the
    // five steps remove both magnets, then both spheres, then the third camera, leaving 0, 0 and
    // 2.
    const SStep aSteps[] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 0, 3}, {0, 0, 2}};
    for (const SStep& step : aSteps)
    {
        // The first argument is the list a step is taken from, the second receives the step that
        // reverses it. Swapping the two lists, as done after the loop, turns undo into redo.
        ASSERT_TRUE(m_pWindow->ApplyUndoStep(m_pWindow->GetUndoSteps(), &m_pWindow->GetRedoSteps()));
        EXPECT_EQ(Model().GetForces().size(), step.m_nForces);
        EXPECT_EQ(Model().GetCollisionObjects().size(), step.m_nCollisionObjects);
        EXPECT_EQ(Model().GetSceneCameras().size(), step.m_nCameras);
    }
    // Redo brings the camera back under its name.
    ASSERT_TRUE(m_pWindow->ApplyUndoStep(m_pWindow->GetRedoSteps(), &m_pWindow->GetUndoSteps()));
    ASSERT_EQ(Model().GetSceneCameras().size(), 3u);
    EXPECT_EQ(Model().GetSceneCameras()[2]->GetName(), QStringLiteral("Perspective camera 3"));
}

// A dropped camera is in the model's list when its name is made, so even the first one is numbered.
TEST_F(CTreeWindowCommandsTest, ADroppedCameraIsNumberedFromTwo)
{
    CSceneCamera* pFirst = m_pWindow->AddDroppedCamera();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetName(), QStringLiteral("Dropped perspective camera 2"));
    CSceneCamera* pSecond = m_pWindow->AddDroppedCamera();
    EXPECT_EQ(pSecond->GetName(), QStringLiteral("Dropped perspective camera 3"));
    // Two cameras exist although their names run up to 3.
    EXPECT_EQ(Model().GetSceneCameras().size(), 2u);
}

TEST_F(CTreeWindowCommandsTest, VisibilityTogglesShowAllWhenAnyIsHidden)
{
    for (int i = 0; i < 3; ++i)
        m_pWindow->AddSceneCamera(0);
    const std::vector<ZelDisplayObject*>& apCameras = Model().GetSceneCameras();
    // Hiding one of three gives the mixed state: the first toggle then shows them all, and with
    // none hidden the second hides them all.
    apCameras[1]->SetHidden(true);
    m_pWindow->ToggleKindVisibility(CTreeWindow::SK_CAMERAS);
    for (ZelDisplayObject* pCamera : apCameras)
        EXPECT_FALSE(pCamera->IsHiddenOrIsolated());
    m_pWindow->ToggleKindVisibility(CTreeWindow::SK_CAMERAS);
    for (ZelDisplayObject* pCamera : apCameras)
        EXPECT_TRUE(pCamera->IsHiddenOrIsolated());

    m_pWindow->AddCollisionObject(true);
    // Key 7 follows the same rule for collision objects. With a single object that is a plain flip
    // between hidden and shown.
    Press(Qt::Key_7);
    EXPECT_TRUE(Model().GetCollisionObjects().front()->IsHiddenOrIsolated());
    Press(Qt::Key_7);
    EXPECT_FALSE(Model().GetCollisionObjects().front()->IsHiddenOrIsolated());
}

// The Visibility menu's two degradation entries switch the tree node's settings, which reach the
// model and show checked; the master switch turns both off and brings back what was on.
TEST_F(CTreeWindowCommandsTest, DegradationEntriesSwitchTheTreesSettingsAndTheMasterSwitchRemembersThem)
{
    CGenerator* pTree = Model().GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    // Gives false for a missing property as well as for one that is off, so it is the checks for
    // true that prove the key exists.
    auto setting = [pTree](const char16_t* pKey) {
        ZelProperty* pProperty = pTree->FindProperty(pKey);
        return pProperty != nullptr && pProperty->GetBool();
    };
    QMenu menu;
    m_pWindow->BuildVisibilityMenu(&menu);
    QAction* pDegrade = CommandsFindAction(&menu, QStringLiteral("Interactive degradation"));
    QAction* pLowDetail = CommandsFindAction(&menu, QStringLiteral("Low detail navigation"));
    ASSERT_NE(pDegrade, nullptr);
    ASSERT_NE(pLowDetail, nullptr);
    EXPECT_FALSE(pDegrade->isChecked());
    pDegrade->trigger();
    EXPECT_TRUE(Model().IsInteractiveDegradationOn());
    EXPECT_TRUE(setting(u"Interactive Degradation:Enabled"));
    EXPECT_FALSE(Model().IsLowDetailNavigationOn());

    // The check marks are set while a menu is built, so the new state is looked up in a second
    // menu.
    QMenu again;
    m_pWindow->BuildVisibilityMenu(&again);
    EXPECT_TRUE(CommandsFindAction(&again, QStringLiteral("Interactive degradation"))->isChecked());
    EXPECT_FALSE(CommandsFindAction(&again, QStringLiteral("Low detail navigation"))->isChecked());

    // The master switch turns off what is on. Pressed again it restores that setting alone: low
    // detail navigation was off before and stays off.
    m_pWindow->SlotDegradationButton();
    EXPECT_FALSE(Model().IsInteractiveDegradationOn());
    EXPECT_FALSE(setting(u"Interactive Degradation:Enabled"));
    m_pWindow->SlotDegradationButton();
    EXPECT_TRUE(Model().IsInteractiveDegradationOn());
    EXPECT_FALSE(Model().IsLowDetailNavigationOn());

    CommandsFindAction(&again, QStringLiteral("Low detail navigation"))->trigger();
    EXPECT_TRUE(Model().IsLowDetailNavigationOn());
    EXPECT_TRUE(setting(u"Interactive Degradation:Low detail navigation"));
}

TEST_F(CTreeWindowCommandsTest, ContextMenuNamesTheKeysThatActAndEnablesByTheSelection)
{
    QMenu menu;
    m_pWindow->BuildContextMenu(&menu, false);
    // This entry stands without a key name, so both the bare text is required and the text with
    // Ctrl+D must be absent.
    ASSERT_NE(CommandsFindAction(&menu, "Duplicate"), nullptr);
    EXPECT_EQ(CommandsFindAction(&menu, "Duplicate\tCtrl+D"), nullptr);
    // Nothing is selected in the new window, so the entries that act on a selection are disabled.
    EXPECT_FALSE(CommandsFindAction(&menu, "Cut\tCtrl+X")->isEnabled());
    EXPECT_FALSE(CommandsFindAction(&menu, "Selected")->isEnabled());
    for (const char* pText : {"Add force", "Add collision object", "Add scene camera", "Show", "Render mode", "Zoom",
                              "Visibility", "Manipulator", "Window", "Disable background image"})
        EXPECT_NE(CommandsFindAction(&menu, pText), nullptr) << pText;

    // The menu's sphere entry adds one, and the force entries carry their type.
    CommandsFindAction(&menu, "Sphere")->trigger();
    EXPECT_EQ(Model().GetCollisionObjects().size(), 1u);
    // The entry must pass on its own force type; for "Twist" that is 3.
    CommandsFindAction(&menu, "Twist")->trigger();
    ASSERT_EQ(Model().GetForces().size(), 1u);
    EXPECT_EQ(Model().GetForces().front()->GetForceType(), 3);

    // Setting the flag is followed by OnSelectionChanged(), which tells the model about it; the
    // menu built next then enables Cut.
    Model().GetCollisionObjects().front()->SetSelected(true);
    Model().OnSelectionChanged();
    QMenu selected;
    m_pWindow->BuildContextMenu(&selected, false);
    EXPECT_TRUE(CommandsFindAction(&selected, "Cut\tCtrl+X")->isEnabled());
}

TEST_F(CTreeWindowCommandsTest, ContextMenuSelectsSceneObjectsAndHandlesTheViewsCamera)
{
    m_pWindow->AddForceOfType(3);
    m_pWindow->AddCollisionObject(false);
    ASSERT_EQ(Model().GetForces().size(), 1u);
    QMenu menu;
    m_pWindow->BuildContextMenu(&menu, false);
    // No generation editor is attached, so no templates are offered.
    EXPECT_EQ(CommandsFindAction(&menu, "Add geometry"), nullptr);
    // With no templates offered, the menu has to begin with the force submenu.
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("Add force"));
    for (const char* pText : {"Copy camera", "Paste camera", "Reset camera\t>", "Center window splitter", "Standard",
                              "Trackball", "Traveler", "Save camera", "Restore camera"})
        EXPECT_NE(CommandsFindAction(&menu, pText), nullptr) << pText;

    QAction* pForces = CommandsFindAction(&menu, "Forces");
    ASSERT_NE(pForces, nullptr);
    const QList<QAction*> apForceEntries = pForces->menu()->actions();
    ASSERT_EQ(apForceEntries.size(), 3); // All, a separator, the force
    EXPECT_EQ(apForceEntries[0]->text(), QStringLiteral("All"));
    QAction* pForce = apForceEntries[2];
    EXPECT_EQ(pForce->text(), Model().GetForces().front()->GetName());
    EXPECT_TRUE(pForce->isCheckable());
    EXPECT_FALSE(pForce->isChecked());
    // The entry acts on the object itself: triggering it selects the force, and the next menu
    // shows it checked.
    pForce->trigger();
    EXPECT_TRUE(Model().GetForces().front()->IsSelected());
    QMenu again;
    m_pWindow->BuildContextMenu(&again, false);
    EXPECT_TRUE(CommandsFindAction(CommandsFindAction(&again, "Forces")->menu(), Model().GetForces().front()->GetName())
                    ->isChecked());
    // Built the same way as the force submenu: "All", a separator and the one sphere.
    EXPECT_EQ(CommandsFindAction(&again, "Collision Objects")->menu()->actions().size(), 3);

    // Locking the view's camera disables saving and restoring it.
    CProjection* pProjection = m_pWindow->GetDisplaySystem().GetActiveProjection();
    ASSERT_NE(pProjection, nullptr);
    CommandsFindAction(&again, "Lock camera")->trigger();
    EXPECT_TRUE(pProjection->IsLocked());
    QMenu caption;
    // The second argument chooses the menu of the caption strip, which leaves out the commands
    // that add objects and offers the views to look through instead.
    m_pWindow->BuildContextMenu(&caption, true);
    EXPECT_EQ(CommandsFindAction(&caption, "Add force"), nullptr);
    EXPECT_TRUE(CommandsFindAction(&caption, "Lock camera")->isChecked());
    EXPECT_FALSE(CommandsFindAction(&caption, "Save camera")->isEnabled());
    EXPECT_NE(CommandsFindAction(&caption, "Demo camera"), nullptr);
}

// A scene camera chosen in the caption menu is looked through under its own name; its entry is then
// the checked one, not "Demo camera".
TEST_F(CTreeWindowCommandsTest, TheCaptionMenuLooksThroughTheChosenSceneCamera)
{
    // Two cameras are made so that the test can tell the chosen one from its neighbour: the second
    // is chosen, and the first must stay unchecked.
    m_pWindow->AddSceneCamera(CSceneCamera::kPerspective);
    CSceneCamera* pCamera = m_pWindow->AddSceneCamera(CSceneCamera::kPerspective);
    ASSERT_NE(pCamera, nullptr);
    QMenu menu;
    m_pWindow->BuildContextMenu(&menu, true);
    QAction* pEntry = CommandsFindAction(&menu, pCamera->GetName());
    ASSERT_NE(pEntry, nullptr);
    EXPECT_FALSE(pEntry->isChecked());
    pEntry->trigger();

    CProjection* pProjection = m_pWindow->GetDisplaySystem().GetActiveProjection();
    ASSERT_NE(pProjection, nullptr);
    EXPECT_EQ(pProjection->GetType(), CProjection::kSceneCamera);
    // The projection refers to the chosen camera object itself and takes its name for the caption.
    EXPECT_EQ(pProjection->GetSceneCamera(), pCamera);
    EXPECT_EQ(pProjection->GetName(), pCamera->GetName());
    QMenu again;
    m_pWindow->BuildContextMenu(&again, true);
    EXPECT_TRUE(CommandsFindAction(&again, pCamera->GetName())->isChecked());
    EXPECT_FALSE(CommandsFindAction(&again, Model().GetSceneCameras().front()->GetName())->isChecked());
    EXPECT_FALSE(CommandsFindAction(&again, QStringLiteral("Demo camera"))->isChecked());
    EXPECT_FALSE(CommandsFindAction(&again, QStringLiteral("Perspective"))->isChecked());

    // An index past the model's cameras changes nothing.
    m_pWindow->SetActiveCameraProjection(2);
    EXPECT_EQ(m_pWindow->GetDisplaySystem().GetActiveProjection(), pProjection);
}

// "Demo camera" looks through the window's own fly-around camera and is then shown checked.
TEST_F(CTreeWindowCommandsTest, TheDemoCameraEntryLooksThroughTheWindowsDemoCamera)
{
    QMenu menu;
    m_pWindow->BuildContextMenu(&menu, true);
    QAction* pDemo = CommandsFindAction(&menu, QStringLiteral("Demo camera"));
    ASSERT_NE(pDemo, nullptr);
    EXPECT_FALSE(pDemo->isChecked());
    pDemo->trigger();

    CProjection* pProjection = m_pWindow->GetDisplaySystem().GetActiveProjection();
    ASSERT_NE(pProjection, nullptr);
    EXPECT_EQ(pProjection->GetType(), CProjection::kCamera);
    // Compares addresses: the view uses the window's demo camera itself, so moving that camera
    // moves the view.
    EXPECT_EQ(pProjection->GetCamera(), &m_pWindow->GetDemoCamera());
    EXPECT_EQ(pProjection->GetName(), QStringLiteral("Demo camera"));
    // The first frame already looks from the camera's path, outside the empty scene's 10 units
    // about the origin, not from the origin itself.
    EXPECT_GT(m_pWindow->GetDemoCamera().GetTranslation().Length(), 10.0f);
    QMenu again;
    m_pWindow->BuildContextMenu(&again, true);
    EXPECT_TRUE(CommandsFindAction(&again, QStringLiteral("Demo camera"))->isChecked());
    EXPECT_FALSE(CommandsFindAction(&again, QStringLiteral("Perspective"))->isChecked());
}

TEST_F(CTreeWindowCommandsTest, SaveCameraAndRestoreCameraPutTheViewBackWhereItWasSaved)
{
    CProjection* pProjection = m_pWindow->GetDisplaySystem().GetActiveProjection();
    ASSERT_TRUE(pProjection != nullptr && pProjection->GetCamera() != nullptr);
    Zel3dCamera* pCamera = pProjection->GetCamera();
    QMenu menu;
    m_pWindow->BuildContextMenu(&menu, true);
    // There is nothing to go back to until a camera has been saved, so the entry starts disabled.
    EXPECT_FALSE(CommandsFindAction(&menu, "Restore camera")->isEnabled());
    const SVector3 vecSaved = pCamera->GetTranslation();
    CommandsFindAction(&menu, "Save camera")->trigger();

    // Moves the camera on all three axes, so a restore that missed one of them would leave a
    // distance well above the tolerance.
    pCamera->SetTranslation(vecSaved + SVector3(5.0f, -2.0f, 1.0f));
    QMenu again;
    m_pWindow->BuildContextMenu(&again, true);
    QAction* pRestore = CommandsFindAction(&again, "Restore camera");
    ASSERT_TRUE(pRestore->isEnabled());
    pRestore->trigger();
    EXPECT_NEAR((pCamera->GetTranslation() - vecSaved).Length(), 0.0f, 1e-4f);
}

TEST_F(CTreeWindowCommandsTest, ALeftClickOnTheCaptionOpensTheViewportMenu)
{
    const SCameraView* pView = m_pWindow->GetActiveView();
    ASSERT_NE(pView, nullptr);
    ZelMouseState mouse;
    mouse.SetButton(ZelMouseState::kLeft);
    mouse.SetButtonDown(ZelMouseState::kLeft, true);
    // The point lies on the view's left edge, five units inside its far edge in y: a view that
    // starts at 0 and is 600 high gives y = 595.
    mouse.SetPosition(float(pView->m_anViewport[0]), float(pView->m_anViewport[1] + pView->m_anViewport[3] - 5));
    m_pWindow->MouseDown(mouse);
    QStringList astrShown;
    // Runs inside the menu's own loop, once it shows.
    QTimer::singleShot(0, [&astrShown] {
        // Without an open menu the cast gives null, the list stays empty and the check for "Lock
        // camera" fails. Closing the menu ends its loop, so processEvents() can return.
        if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        {
            for (QAction* pAction : pMenu->actions())
                astrShown << pAction->text();
            pMenu->close();
        }
    });
    QCoreApplication::processEvents();
    // "Lock camera" with no "Add force" identifies the caption's menu, not the one for the scene.
    EXPECT_TRUE(astrShown.contains(QStringLiteral("Lock camera"))) << astrShown.join(u',').toStdString();
    EXPECT_FALSE(astrShown.contains(QStringLiteral("Add force")));
}

TEST_F(CTreeWindowCommandsTest, APickedGeneratorOffersTheForcesThatUseIt)
{
    CGenerator* pUsed = AddTestGenerator(Model(), SGeneratorSetup().Named(QStringLiteral("Used")));
    CGenerator* pFree = AddTestGenerator(Model(), SGeneratorSetup().Named(QStringLiteral("Free")));
    ASSERT_NE(pUsed, nullptr);
    // Takes index 0 among the forces, so that the force using the generator gets index 1 and a
    // default of 0 could not pass for it.
    auto* pOther = static_cast<CForceObject*>(m_pWindow->AddForceOfType(0));
    // A geometry force made from the selected generator uses it as its source.
    pUsed->SetSelected(true);
    Model().OnSelectionChanged();
    m_pWindow->AddForceFromGenerators(false);
    ASSERT_EQ(Model().GetForces().size(), 2u);
    CForceObject* pUser = Model().GetForces().back();
    // As the model settles its forces before a compute.
    pUser->ResolveContainerForces();

    QMenu none;
    // A generator that no force uses gets no menu: the builder returns false and adds no entry,
    // not even the title.
    EXPECT_FALSE(m_pWindow->BuildGeneratorPickMenu(&none, pFree));
    EXPECT_TRUE(none.actions().isEmpty());

    QMenu menu;
    ASSERT_TRUE(m_pWindow->BuildGeneratorPickMenu(&menu, pUsed));
    const QList<QAction*> apEntries = menu.actions();
    ASSERT_EQ(apEntries.size(), 3);
    EXPECT_EQ(apEntries[0]->text(), QStringLiteral("Generator 'Used'"));
    // The title entry carries -1 and the force entry carries the force's index in the model's
    // list.
    EXPECT_EQ(apEntries[0]->data().toInt(), -1);
    EXPECT_EQ(apEntries[2]->text(), QStringLiteral("Force '%1'").arg(pUser->GetName()));
    EXPECT_EQ(apEntries[2]->data().toInt(), 1);
    // The other force is selected first, so the trigger has to replace the selection rather than
    // add to it.
    pOther->SetSelected(true);
    apEntries[2]->trigger();
    EXPECT_TRUE(pUser->IsSelected());
    EXPECT_FALSE(pOther->IsSelected());
    // Nothing was clicked: the idle step shows nothing.
    m_pWindow->IdleUpdate();
}

TEST_F(CTreeWindowCommandsTest, PopupsCheckAndEnableByTheWindowState)
{
    CFan* pFan = Model().GetFan();
    ASSERT_NE(pFan, nullptr);
    // ToggleEnabled() can only flip, so the state is tested first to start with the wind off.
    if (pFan->IsEnabled())
        pFan->ToggleEnabled();
    QMenu wind;
    m_pWindow->BuildWindMenu(&wind);
    ASSERT_NE(CommandsFindAction(&wind, "Enabled\t8"), nullptr);
    EXPECT_FALSE(CommandsFindAction(&wind, "Enabled\t8")->isChecked());
    if (QAction* pGusting = CommandsFindAction(&wind, "Gusting"))
    {
        EXPECT_FALSE(pGusting->isEnabled());
    }
    CommandsFindAction(&wind, "Enabled\t8")->trigger();
    EXPECT_TRUE(pFan->IsEnabled());

    QMenu collision;
    Model().SetCollisionQuality(0);
    m_pWindow->BuildCollisionMenu(&collision);
    EXPECT_TRUE(CommandsFindAction(&collision, "None")->isChecked());
    // With the quality at "None" the option for leaves has nothing to act on and is disabled.
    EXPECT_FALSE(CommandsFindAction(&collision, "Use spherical test for leaves")->isEnabled());
    // Counts the steps before the change, since the quality must be recorded as exactly one undo
    // step.
    const std::size_t nSteps = m_pWindow->GetUndoSteps().size();
    CommandsFindAction(&collision, "High quality")->trigger();
    EXPECT_EQ(Model().GetCollisionQuality(), 3);
    m_pWindow->FinalizeUndoStep();
    EXPECT_EQ(m_pWindow->GetUndoSteps().size(), nSteps + 1);
    // A new tree tests no cluster planes: a chosen quality alone leaves the leaves that only
    // overlap seen from above.
    EXPECT_EQ(Model().GetClusterPlaneScale(), 0.0f);
    QMenu qualityChosen;
    m_pWindow->BuildCollisionMenu(&qualityChosen);
    QAction* pOverlap = CommandsFindAction(&qualityChosen, "Cluster plane overlap prevention");
    ASSERT_TRUE(pOverlap != nullptr && pOverlap->menu() != nullptr);
    EXPECT_TRUE(pOverlap->isEnabled());
    // Searched in the submenu, because the collision menu has a "None" of its own that a search
    // from the top could find first.
    EXPECT_TRUE(CommandsFindAction(pOverlap->menu(), "None")->isChecked());

    QMenu gizmo;
    m_pWindow->BuildGizmoMenu(&gizmo);
    EXPECT_FALSE(CommandsFindAction(&gizmo, "Orient Z to look vector\tY")->isEnabled());
    EXPECT_FALSE(CommandsFindAction(&gizmo, "Hold 'T' to move object to next spot clicked")->isEnabled());
    // Set to 1 beforehand, as "Translate" writes 0 and the test has to see a change.
    m_pWindow->GetSetting(CTreeWindow::VS_MANIPULATOR_MODE)->SetInt(1);
    QMenu gizmoOn;
    m_pWindow->BuildGizmoMenu(&gizmoOn);
    CommandsFindAction(&gizmoOn, "Translate\tW")->trigger();
    EXPECT_EQ(m_pWindow->GetSetting(CTreeWindow::VS_MANIPULATOR_MODE)->GetInt(), 0);

    QMenu show;
    // While the beauty render is on, the grid and overlay entries are disabled; the entry for
    // leaves is still offered.
    m_pWindow->SlotToggleBeautyRender();
    m_pWindow->BuildShowMenu(&show);
    EXPECT_FALSE(CommandsFindAction(&show, "Grid")->isEnabled());
    EXPECT_FALSE(CommandsFindAction(&show, "Overlay")->isEnabled());
    EXPECT_NE(CommandsFindAction(&show, "Leaves\t1"), nullptr);
}

TEST_F(CTreeWindowCommandsTest, BackgroundCommandsKeepTheUsersImage)
{
    QMenu background;
    // The path leads to no file, so the HDRI entry must be disabled even though it is listed.
    m_pWindow->BuildBackgroundMenu(&background, QStringLiteral("/no/such/panorama.hdr"), true);
    EXPECT_FALSE(CommandsFindAction(&background, "HDRI")->isEnabled());
    // Style 3 is set first, so that the 0 written by "Ambient" is a visible change.
    m_pWindow->GetSetting(CTreeWindow::VS_BACKGROUND_STYLE)->SetInt(3);
    CommandsFindAction(&background, "Ambient")->trigger();
    EXPECT_EQ(m_pWindow->GetSetting(CTreeWindow::VS_BACKGROUND_STYLE)->GetInt(), 0);

    ZelProperty* pImage = m_pWindow->GetSetting(CTreeWindow::VS_BACKGROUND_IMAGE);
    struct SCase
    {
        int m_nStyle;
        const char* m_pImage;
        const char* m_pKept;
    };
    // The gradient is cleared with style 0, but the same path stays with style 2. An image of the
    // user's own stays with style 1.
    const SCase aCases[] = {{0, "/x/app_data/background_gradient.png", ""},
                            {2, "/x/app_data/background_gradient.png", "/x/app_data/background_gradient.png"},
                            {1, "/x/sky.png", "/x/sky.png"}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pImage);
        m_pWindow->GetSetting(CTreeWindow::VS_BACKGROUND_STYLE)->SetInt(sCase.m_nStyle);
        pImage->SetString(QLatin1String(sCase.m_pImage));
        m_pWindow->ClearDefaultBackgroundImage();
        EXPECT_EQ(pImage->GetString(), QLatin1String(sCase.m_pKept));
    }
    // The caption strip's entry switches the active view's background off and on again; the image,
    // which the file saves, and the grid stay as they were, and its check mark is the view's.
    const bool bGrid = m_pWindow->GetSetting(CTreeWindow::VS_SHOW_GRID)->GetBool();
    CProjection* pProjection = m_pWindow->GetDisplaySystem().GetActiveProjection();
    ASSERT_NE(pProjection, nullptr);
    ASSERT_TRUE(pProjection->GetShowBackground());
    pImage->SetString(QStringLiteral("/x/sky.png"));
    // The flag serves twice. On the first pass the background is shown, so the entry is unchecked
    // (false) and triggering it hides the background (false). On the second pass the entry is
    // checked (true) and triggering it shows the background again (true).
    for (const bool bShownAfter : {false, true})
    {
        SCOPED_TRACE(bShownAfter);
        QMenu caption;
        m_pWindow->BuildContextMenu(&caption, true);
        QAction* pDisable = CommandsFindAction(&caption, "Disable background image");
        ASSERT_NE(pDisable, nullptr);
        EXPECT_EQ(pDisable->isChecked(), bShownAfter);
        pDisable->trigger();
        EXPECT_EQ(pProjection->GetShowBackground(), bShownAfter);
        EXPECT_EQ(pImage->GetString(), QStringLiteral("/x/sky.png"));
        EXPECT_EQ(m_pWindow->GetSetting(CTreeWindow::VS_SHOW_GRID)->GetBool(), bGrid);
    }
    // Without an image the view still shows its background: the entry is not checked.
    pImage->SetString(QString());
    QMenu caption;
    m_pWindow->BuildContextMenu(&caption, true);
    EXPECT_FALSE(CommandsFindAction(&caption, "Disable background image")->isChecked());
}

// "Toggle highlighting" in the Show menu's selection styles, and its key, take the selection's
// outline away and bring it back; a change of the selection shows it again.
TEST_F(CTreeWindowCommandsTest, TheHighlightingToggleHidesTheSelectionsOutlineUntilTheSelectionChanges)
{
    CGenerator* pTree = Model().GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    // The outline can be shown only for something selected, so the tree's own generator is
    // selected first.
    pTree->SetSelected(true);
    Model().OnSelectionChanged();
    ASSERT_TRUE(Model().IsSelectionOutlineShown());
    QMenu show;
    m_pWindow->BuildShowMenu(&show);
    QAction* pToggle = CommandsFindAction(&show, QStringLiteral("Toggle highlighting\t~,`"));
    ASSERT_NE(pToggle, nullptr);
    pToggle->trigger();
    EXPECT_FALSE(Model().IsSelectionOutlineShown());
    // The key shares one state with the menu entry: it undoes what the entry did, and a second
    // press hides the outline again.
    Press(Qt::Key_QuoteLeft);
    EXPECT_TRUE(Model().IsSelectionOutlineShown());
    Press(Qt::Key_QuoteLeft);
    EXPECT_FALSE(Model().IsSelectionOutlineShown());
    // The selection is the same as before; the notice of a change is enough to bring the outline
    // back.
    Model().OnSelectionChanged();
    EXPECT_TRUE(Model().IsSelectionOutlineShown());
}

TEST_F(CTreeWindowCommandsTest, ExtrasCommandRemembersWhatItHid)
{
    // The sum is 0xa4. The command clears 0x20 and 0x80, leaving 0x4, and the second call brings
    // back the two bits it cleared.
    Model().SetDrawFlags(0x20 | 0x80 | 0x4);
    m_pWindow->ToggleExtras();
    EXPECT_EQ(Model().GetDrawFlags(), 0x4u);
    m_pWindow->ToggleExtras();
    EXPECT_EQ(Model().GetDrawFlags(), 0xa4u);
    m_pWindow->ToggleExtras();
    // Switched on while the extras are hidden, so the flags are 0xc. The last call keeps that bit
    // and adds 0x20 but not 0x80, which gives 0x2c.
    m_pWindow->ToggleDrawFlags(0x8);
    m_pWindow->ToggleExtras();
    EXPECT_EQ(Model().GetDrawFlags(), 0x2cu);
}

// The pop-up shows the model's resolution and LOD state; the only value it writes back is the shown
// LOD, into the manual value, so that switching back to Manual starts from it.
TEST_F(CTreeWindowCommandsTest, ResolutionSelectorShowsTheModelAndKeepsTheShownLod)
{
    CResolutionSelector* pSelector = m_pWindow->GetResolutionSelector();
    // 0.5 matches none of the four resolution steps, so no button may be checked. The manual LOD,
    // 0.25, differs from the preview amount, 0.75, so that the write-back can be seen.
    Model().SetResolution(0.5f);
    Model().SetManualLod(0.25f);
    Model().SetLodPreviewMode(1);
    Model().SetLodPreviewAmount(0.75f);
    pSelector->show();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(pSelector->GetResolutionButton(i)->isChecked()) << i;
    // The slider counts in ten-thousandths: 0.75 shows as 7500.
    EXPECT_EQ(pSelector->GetLodSlider()->value(), 7500);
    EXPECT_EQ(pSelector->GetLodStyleBox()->currentIndex(), 1);
    // Showing the pop-up has replaced the manual value of 0.25 with the displayed 0.75, while the
    // resolution and the preview mode are as they were.
    EXPECT_FLOAT_EQ(Model().GetManualLod(), 0.75f);
    EXPECT_EQ(Model().GetResolution(), 0.5f);
    EXPECT_EQ(Model().GetLodPreviewMode(), 1);
    Model().SetLodPreviewAmount(0.5f);
    // Called by hand in place of waiting for the timer. It follows a preview amount that changed
    // while the pop-up is open.
    pSelector->CheckLodTimer();
    EXPECT_EQ(pSelector->GetLodSlider()->value(), 5000);
    EXPECT_FLOAT_EQ(Model().GetManualLod(), 0.5f);

    // Index 0 is the manual style. From here the slider drives the value, so 2000 becomes 0.2.
    pSelector->GetLodStyleBox()->setCurrentIndex(0);
    pSelector->GetLodSlider()->setValue(2000);
    EXPECT_FLOAT_EQ(Model().GetManualLod(), 0.2f);
    // The fourth button sets the full step, 1.0, and the ribbon's icon has to follow without a
    // separate call.
    pSelector->GetResolutionButton(3)->click();
    EXPECT_EQ(Model().GetResolution(), 1.0f);
    EXPECT_EQ(m_pWindow->GetRibbonButton(CTreeWindow::RB_LOD)->property("ResolutionIcon").toString(),
              QStringLiteral("res-draft"));
    pSelector->hide();
}

TEST_F(CTreeWindowCommandsTest, SeasonSelectorJumpsBetweenLabelsAndWraps)
{
    STimelineData data = Model().GetTimelineData();
    // The positions increase from 0 to 1, and the first and last label sit on the ends, which is
    // where wrapping is tested.
    data.m_aSeasonLabels = {{"Spring", 0.0f}, {"Summer", 0.333f}, {"Autumn", 0.666f}, {"Winter", 1.0f}};
    data.m_fSeason = 0.333f;
    Model().SetTimelineData(data);
    CSeasonSelector* pSelector = m_pWindow->GetSeasonSelector();
    pSelector->ShowAt(QPoint(0, 0), QStringLiteral("Season"));
    EXPECT_EQ(pSelector->GetLabelButtons().size(), 4);
    struct SCase
    {
        float m_fFrom;
        bool m_bNext;
        float m_fTo;
    };
    // Next from 1.0 wraps to 0.0, and Previous from 0.0 wraps to 1.0. The last case starts 0.0005
    // past "Summer" and still counts as standing on it: Previous goes to 0.0, not back to 0.333.
    const SCase aCases[] = {
        {0.333f, true, 0.666f}, {0.333f, false, 0.0f}, {1.0f, true, 0.0f}, {0.0f, false, 1.0f}, {0.3335f, false, 0.0f}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_fFrom);
        // The added half rounds to the nearest slider step, so 0.333 becomes 3330 even if the
        // float product falls just below it.
        pSelector->GetSeasonSlider()->setValue(int(sCase.m_fFrom * 10000.0f + 0.5f));
        sCase.m_bNext ? pSelector->Next() : pSelector->Previous();
        EXPECT_NEAR(Model().GetTimelineData().m_fSeason, sCase.m_fTo, 1e-4f);
    }
    pSelector->hide();
}

// A label's name shows on its button as written, an "&" included rather than taken as a shortcut mark.
TEST_F(CTreeWindowCommandsTest, SeasonLabelButtonsShowTheNamesAsWritten)
{
    STimelineData data = Model().GetTimelineData();
    data.m_aSeasonLabels = {{"Spring", 0.0f}, {"Summer & autumn", 0.5f}, {"R&&D", 1.0f}};
    Model().SetTimelineData(data);
    CSeasonSelector* pSelector = m_pWindow->GetSeasonSelector();
    pSelector->ShowAt(QPoint(0, 0), QStringLiteral("Season"));
    const QList<QPushButton*>& apButtons = pSelector->GetLabelButtons();
    ASSERT_EQ(apButtons.size(), 3);
    EXPECT_EQ(apButtons[0]->text(), QStringLiteral("Spring"));
    // In a Qt button text a single "&" marks the shortcut letter and a double one draws the
    // character, so each "&" in a name is doubled. The two in "R&&D" therefore become four.
    EXPECT_EQ(apButtons[1]->text(), QStringLiteral("Summer && autumn"));
    EXPECT_EQ(apButtons[2]->text(), QStringLiteral("R&&&&D"));
    pSelector->hide();
}

// The LOD slider's menu button and a right-click on its bar open the LOD pop-up; its entries set
// the tree's LOD mode.
TEST_F(CTreeWindowCommandsTest, TheLodSlidersButtonOpensTheLodMenu)
{
    ASSERT_TRUE(m_pWindow->LoadModel(InstalledSamplePath("Games/Linden.avp"), false));
    CGenerator* pTree = Model().GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    // The slider is laid out for a tree with LOD, so LOD is switched on and the tree computed
    // before the layout.
    pTree->FindProperty(u"Level of Detail:Enabled")->SetBool(true);
    pTree->Refresh();
    // Bounded, so a compute that does not settle ends in the check below instead of an endless
    // loop.
    for (int i = 0; i < 200 && (Model().NeedsCompute() || Model().IsComputePending()); ++i)
        Model().ContinueCompute(nullptr);
    ASSERT_TRUE(Model().IsLodEnabled());
    m_pWindow->SetWindowSize(800, 600);
    // Gives the slider its rectangles for the window size set just before. The click points in the
    // table are taken from them, so the layout has to come first.
    ASSERT_TRUE(m_pWindow->LayOutLodSlider(1.0f));
    const CTreeWindow::SLodSlider& lod = m_pWindow->GetLodSlider();
    // Starts in mode 0, so that "Far" moves it to 2 and "Manual", chosen in the second case, moves
    // it back. Each case depends on the one before.
    Model().SetLodPreviewMode(0);
    struct SCase
    {
        int m_nButton;
        float m_fX, m_fY;
        const char* m_pChoice;
        int m_nMode;
    };
    const SCase aCases[] = {
        {ZelMouseState::kLeft, 0.5f * (lod.m_rectButton[0] + lod.m_rectButton[2]),
         0.5f * (lod.m_rectButton[1] + lod.m_rectButton[3]), "Far", 2},
        {ZelMouseState::kRight, 0.5f * (lod.m_rectBar[0] + lod.m_rectBar[2]), 0.5f * (lod.m_fBottom + lod.m_fTop),
         "Manual", 0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pChoice);
        ZelMouseState mouse;
        mouse.SetPosition(c.m_fX, c.m_fY);
        mouse.SetButton(c.m_nButton);
        mouse.SetButtonDown(c.m_nButton, true);
        m_pWindow->MouseDown(mouse);
        QStringList astrShown;
        // Runs inside the menu's own loop, once it shows.
        QTimer::singleShot(0, [&] {
            if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            {
                for (QAction* pAction : pMenu->actions())
                    astrShown << pAction->text();
                if (QAction* pChoice = CommandsFindAction(pMenu, QString::fromLatin1(c.m_pChoice)))
                    pChoice->trigger();
                pMenu->close();
            }
        });
        QCoreApplication::processEvents();
        // The button is marked as up before MouseUp(), so the next case begins with no button
        // held.
        mouse.SetButtonDown(c.m_nButton, false);
        m_pWindow->MouseUp(mouse);
        EXPECT_TRUE(astrShown.contains(QStringLiteral("LOD enabled"))) << astrShown.join(u',').toStdString();
        EXPECT_TRUE(astrShown.contains(QStringLiteral("Screen area")));
        EXPECT_EQ(Model().GetLodPreviewMode(), c.m_nMode);
    }
}

// "Dynamic LOD:Enabled" is kept in the file: turning it on or off, from the Resolution/LOD pop-up's
// group check or from the LOD button's menu, leaves the tree to be saved.
TEST_F(CTreeWindowCommandsTest, TurningDynamicLodOnOrOffMarksTheTreeChanged)
{
    ASSERT_TRUE(m_pWindow->LoadModel(InstalledSamplePath("Games/Linden.avp"), false));
    CGenerator* pTree = Model().GetTreeGenerator();
    ASSERT_NE(pTree, nullptr);
    ZelProperty* pEnabled = pTree->FindProperty(u"Dynamic LOD:Enabled");
    ASSERT_NE(pEnabled, nullptr);
    const bool bWasOn = pEnabled->GetBool();
    // Loading and reading are done; clearing the mark here means that the switch itself has to set
    // it again.
    m_pWindow->SetChanged(false);

    CResolutionSelector* pSelector = m_pWindow->GetResolutionSelector();
    ShowPopupAt(pSelector, QPoint(100, 100));
    ASSERT_TRUE(pSelector->isVisible());
    QGroupBox* pGroup = pSelector->GetLodGroup();
    // The space key works on the focused widget, so the group gets the focus first. The key
    // toggles its check as a user would, signals included.
    pGroup->setFocus();
    QTest::keyClick(pGroup, Qt::Key_Space);
    pSelector->hide();
    EXPECT_NE(pEnabled->GetBool(), bWasOn);
    EXPECT_EQ(Model().IsLodEnabled(), !bWasOn);
    EXPECT_TRUE(m_pWindow->IsChanged());

    // Cleared again, so the second route, through the menu, has to set the mark by itself.
    m_pWindow->SetChanged(false);
    // Queued before ShowLodMenu(), which does not return until the menu has closed.
    QTimer::singleShot(0, [] {
        if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        {
            if (QAction* pChoice = CommandsFindAction(pMenu, QStringLiteral("LOD enabled")))
                pChoice->trigger();
            pMenu->close();
        }
    });
    m_pWindow->ShowLodMenu();
    // The second flip returns the property to its loaded value, yet the tree must count as
    // changed: the mark records the edit, not a difference.
    EXPECT_EQ(pEnabled->GetBool(), bWasOn);
    EXPECT_EQ(Model().IsLodEnabled(), bWasOn);
    EXPECT_TRUE(m_pWindow->IsChanged());
}

// A pop-up holds the pointer while it is open, so a press anywhere else reaches it: that press
// closes it, unless its label editor is open over it; a press inside it keeps it.
TEST_F(CTreeWindowCommandsTest, ThePopUpsCloseOnAPressOutsideThem)
{
    CSeasonSelector* pSeason = m_pWindow->GetSeasonSelector();
    CResolutionSelector* pResolution = m_pWindow->GetResolutionSelector();
    for (CClickAwayDialog* pPopup : {static_cast<CClickAwayDialog*>(pSeason), static_cast<CClickAwayDialog*>(pResolution)})
    {
        SCOPED_TRACE(pPopup->objectName().toStdString());
        ShowPopupAt(pPopup, QPoint(100, 100));
        ASSERT_TRUE(pPopup->isVisible());
        // Near the left edge at half height, in the pop-up's own coordinates, so the press is
        // inside it.
        QTest::mousePress(pPopup, Qt::LeftButton, {}, QPoint(4, pPopup->height() / 2));
        QTest::mouseRelease(pPopup, Qt::LeftButton, {}, QPoint(4, pPopup->height() / 2));
        EXPECT_TRUE(pPopup->isVisible());
        // Left of the pop-up and below it: for one 300 high, the point is (-30, 340). The events
        // go to the pop-up itself, as its hold on the pointer would deliver them.
        const QPoint outside(-30, pPopup->height() + 40);
        // Puts the pop-up in the state it has while another window is open over it: the same
        // outside press must now leave it open.
        pPopup->SetCloseOnDeactivate(false);
        QTest::mousePress(pPopup, Qt::LeftButton, {}, outside);
        QTest::mouseRelease(pPopup, Qt::LeftButton, {}, outside);
        EXPECT_TRUE(pPopup->isVisible());
        pPopup->SetCloseOnDeactivate(true);
        QTest::mousePress(pPopup, Qt::LeftButton, {}, outside);
        EXPECT_FALSE(pPopup->isVisible());
        // The release goes where the press went, as the pointer's grab ends.
        QTest::mouseRelease(pPopup, Qt::LeftButton, {}, outside);
    }
}

TEST_F(CTreeWindowCommandsTest, SeasonLabelEditsReachTheModelAndMarkItChanged)
{
    CSeasonLabelDialog dialog(nullptr);
    m_pWindow->SetChanged(false);
    dialog.ResetToDefaults();
    // Position 0.1 falls between the first two default labels, so the new one is expected at index
    // 1 and the four defaults become five.
    dialog.AddRow(QStringLiteral("Bloom"), 0.1f, false);
    dialog.ApplyLabels();
    const QList<SSeasonLabel>& aLabels = Model().GetTimelineData().m_aSeasonLabels;
    ASSERT_EQ(aLabels.size(), 5);
    EXPECT_EQ(aLabels[1].Name, QStringLiteral("Bloom"));
    EXPECT_TRUE(m_pWindow->IsChanged());
    // The delete button takes effect at once; unlike the added row, it needs no ApplyLabels() to
    // reach the model.
    dialog.GetDeleteButton(0)->click();
    EXPECT_EQ(Model().GetTimelineData().m_aSeasonLabels.size(), 4);
}

// The label editor's reset asks first: while the question is open neither pop-up closes and the
// question takes the pointer; No leaves the labels as they were, renames not yet applied included,
// and Yes resets them. Both stay pop-ups that close on a press outside them.
TEST_F(CTreeWindowCommandsTest, TheSeasonLabelResetAsksOverBothPopUps)
{
    STimelineData data = Model().GetTimelineData();
    data.m_aSeasonLabels = {{"Bloom", 0.0f}, {"Fall", 1.0f}};
    Model().SetTimelineData(data);
    CSeasonSelector* pSelector = m_pWindow->GetSeasonSelector();
    pSelector->ShowAt(QPoint(100, 100), QStringLiteral("Season"));
    // The button is found by its text among the selector's children, and clicking it opens the
    // label editor over the selector.
    QPushButton* pEdit = nullptr;
    for (QPushButton* pButton : pSelector->findChildren<QPushButton*>())
        if (pButton->text() == QStringLiteral("Edit..."))
            pEdit = pButton;
    ASSERT_NE(pEdit, nullptr);
    pEdit->click();
    CSeasonLabelDialog* pDialog = pSelector->GetLabelDialog();
    ASSERT_TRUE(pDialog->isVisible());
    ASSERT_EQ(pDialog->GetRowCount(), 2);
    // Typed into the field but not applied, so the model still says "Bloom". This is the edit that
    // answering No must not lose.
    pDialog->GetNameField(0)->setText(QStringLiteral("Thaw"));

    // No is tried first, because Yes replaces the labels that its checks rely on.
    for (const QMessageBox::StandardButton eAnswer : {QMessageBox::No, QMessageBox::Yes})
    {
        SCOPED_TRACE(eAnswer == QMessageBox::No ? "No" : "Yes");
        bool bAsked = false;
        bool bBothShown = false;
        // Set up before the click below, since the question is modal and the click does not return
        // until it is answered.
        ActOnNextModal<QMessageBox>([&](QMessageBox* pBox) {
            bAsked = pBox->text() == QStringLiteral("Are you sure you wish to reset the season labels to default?");
            bBothShown = pSelector->isVisible() && pDialog->isVisible();
            QTest::mouseClick(pBox->button(eAnswer), Qt::LeftButton);
            // If the mouse click did not reach the answer, the box is closed here, so the test
            // goes on to its checks instead of waiting for ever.
            if (pBox->isVisible())
                pBox->close();
        });
        pDialog->findChild<QPushButton*>(QStringLiteral("m_pReset"))->click();
        EXPECT_TRUE(bAsked);
        EXPECT_TRUE(bBothShown);
        EXPECT_TRUE(pDialog->isVisible());
        EXPECT_TRUE(pSelector->isVisible());
        // Checked after each answer, because asking must not leave either window with another
        // window type: a press outside closes them as pop-ups.
        EXPECT_EQ(pDialog->windowType(), Qt::Popup);
        EXPECT_EQ(pSelector->windowType(), Qt::Popup);
        const QList<SSeasonLabel>& aLabels = Model().GetTimelineData().m_aSeasonLabels;
        if (eAnswer == QMessageBox::No)
        {
            ASSERT_EQ(aLabels.size(), 2);
            EXPECT_EQ(aLabels[0].Name, QStringLiteral("Bloom"));
            EXPECT_EQ(pDialog->GetNameField(0)->text(), QStringLiteral("Thaw"));
        }
        else
        {
            // The two custom labels are replaced by the four defaults, which begin with "Spring".
            ASSERT_EQ(aLabels.size(), 4);
            EXPECT_EQ(aLabels[0].Name, QStringLiteral("Spring"));
        }
    }
    const QPoint outside(-30, pDialog->height() + 40);
    // Sent to the label editor, the topmost pop-up, which must close now that the question is
    // gone.
    QTest::mousePress(pDialog, Qt::LeftButton, {}, outside);
    EXPECT_FALSE(pDialog->isVisible());
    QTest::mouseRelease(pDialog, Qt::LeftButton, {}, outside);
    pSelector->close();
}

TEST(CCollisionObjectDialog, LoadsAndStoresTheModelSettings)
{
    WidgetTestApp();
    SGenerateCollisionSettings settings;
    CCollisionObjectDialog dialog(nullptr);
    dialog.Load(settings);
    // A newly made settings object supplies these values, so the checks cover its defaults as well
    // as Load() itself.
    EXPECT_TRUE(dialog.m_pwClear->isChecked());
    EXPECT_EQ(dialog.m_pwNumCapsules->value(), 3.0);
    EXPECT_NEAR(dialog.m_pwCapsulePercentage->value(), 0.75, 1e-9);
    EXPECT_NEAR(dialog.m_pwSpherePercentage->value(), 0.5, 1e-9);
    dialog.m_pwNumSpheres->setValue(7);
    dialog.m_pwSpheres->setChecked(false);
    // Copies the widgets' values back into the settings, turning the spin box's floating-point 7
    // into a whole number of spheres.
    dialog.Store(settings);
    EXPECT_EQ(settings.m_nLeafSpheres, 7);
    EXPECT_FALSE(settings.m_bSpheres);
}
