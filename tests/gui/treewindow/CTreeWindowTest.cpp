/*
 * Exercises CTreeWindow from the outside: its settings table, commands, selection, anchors,
 * sizing, capture clock, cameras, zooming, and saving and loading. Each test drives a real window
 * while a CTreeWindowTestApp stands in for the surrounding application. Settings are reached by
 * their text key, changed, and read back either directly or after a Refresh. The app gathers text
 * output and counts redraws, timeline refreshes and commits, so side effects are judged by
 * comparing those counts and texts before and after a call. Tests that use a second window must
 * attach it to the app before it loads a model.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "assets/CFbxSceneLoaderAPI.h"
#include "export/fbx/CFbxSceneLoader.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "render/CNodeManipulator.h"
#include "render/views/CProjection.h"
#include "scene/helpers/CAnchor.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/ZelLight.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/TreeWindowTestApp.h"

#include <QFile>
#include <QKeyEvent>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Shared fixture: googletest builds a new one for each test, so a setting changed in one test does
// not carry over into the next.
class CTreeWindowTest : public ::testing::Test
{
protected:
    // The body runs after both members are constructed, so the app receives a complete window.
    CTreeWindowTest() { m_app.SetDocument(&m_window); }
    // The body runs before the members are destroyed, so the app has already let go of its
    // document when m_window goes away.
    ~CTreeWindowTest() override { m_app.SetDocument(nullptr); }

    // Looks a setting up by its full "Group:Name" key and passes on whatever FindProperty returns.
    // Most callers dereference the result at once, so a key here has to match the table exactly.
    ZelProperty* Setting(const char* pKey) { return m_window.FindProperty(QString::fromLatin1(pKey)); }

    // Declared before the window on purpose of lifetime: members are built in this order and
    // destroyed in reverse, so the app exists for the window's whole life.
    CTreeWindowTestApp m_app;
    CTreeWindow m_window;
};

// Saves the window's document and reads it back into a new window.
void SaveAndReload(CTreeWindow& source, CTreeWindow& target, CTreeWindowTestApp& app, const QString& strPath)
{
    // The window being saved or loaded has to be the app's current document at that moment, hence
    // the two switches. The target stays attached afterwards. A failed ASSERT leaves this helper
    // but not the test that called it.
    app.SetDocument(&source);
    ASSERT_TRUE(source.SaveModel(strPath, nullptr));
    app.SetDocument(&target);
    ASSERT_TRUE(target.LoadModel(strPath, true));
}
} // namespace

TEST_F(CTreeWindowTest, NewWindowHoldsTheSettingsTable)
{
    EXPECT_EQ(m_window.GetName().toStdString(), "New Arborvane");
    int nWidth = 0;
    int nHeight = 0;
    m_window.GetSize(nWidth, nHeight, false);
    EXPECT_EQ(nWidth, 1);
    EXPECT_EQ(nHeight, 1);
    EXPECT_EQ(m_window.GetAspectRatio(), 1.0);
    // The size is asserted because the loop below indexes up to 108. Slots 8 to 13 are empty, so
    // 109 slots hold 103 settings.
    ASSERT_EQ(m_window.GetSettings().size(), 109u);
    for (int i = 0; i < 109; ++i)
        EXPECT_EQ(m_window.GetSetting(i) == nullptr, i >= 8 && i <= 13) << i;
    EXPECT_EQ(m_window.GetSetting(CTreeWindow::VS_LAYOUT)->GetName().toStdString(), "Viewport:Layout");
    EXPECT_EQ(m_window.GetSetting(CTreeWindow::VS_FORCE_DEBUG)->GetName().toStdString(), "Force debug:Enabled");

    struct SDefault
    {
        const char* m_pKey;
        const char* m_pShown;
    };
    // Expected values are written as text so that one table can cover colours, enumerations, reals
    // and integers. Colours are eight hex digits of the raw word.
    const SDefault aDefaults[] = {
        {"Viewport:Layout", "One"},
        {"Manipulator:Mode", "Translate"},
        {"General Rendering:Anisotropic filtering", "x16"},
        {"General Rendering:3D icons", "All"},
        {"Screenshot Assist:Seed", "42"},
        {"Viewport:Background:Color", "ff8e7e6f"},
        {"Viewport:Grid lines color", "1c000000"},
        {"Viewport:Label color", "59ffffff"},
        {"Frustum:Manual far clipping plane", "100"},
        {"General Rendering:Alpha test value", "0.333"},
    };
    for (const SDefault& sDefault : aDefaults)
    {
        SCOPED_TRACE(sDefault.m_pKey);
        ZelProperty* pProperty = Setting(sDefault.m_pKey);
        ASSERT_NE(pProperty, nullptr);
        // The order of the branches matters: an enumerated setting must be caught before the
        // number branches, or its index would be printed instead of a name such as "One" or "x16".
        QString strShown;
        if (pProperty->GetType() == PT_COLOR)
            strShown = QString::number(pProperty->GetValue().GetWord(), 16);
        else if (pProperty->HasEnumNames())
            strShown = pProperty->GetEnumName();
        else if (pProperty->GetType() == PT_REAL)
            strShown = QString::number(pProperty->GetReal(), 'g', 6);
        else
            strShown = QString::number(pProperty->GetInt());
        EXPECT_EQ(strShown.toStdString(), sDefault.m_pShown);
    }
    for (const char* pKey : {"Hover:Object", "Hover:X", "Hover:Y percent"})
        EXPECT_FALSE(Setting(pKey)->IsEnabled()) << pKey;
}

TEST_F(CTreeWindowTest, SettingsClampToTheirRanges)
{
    struct SCase
    {
        const char* m_pKey;
        double m_dSet;
        double m_dExpected;
    };
    // Each row sets a value and names the one that must be read back. Width is tried past both
    // ends: 5000 comes back as 4096 and 8 as 16. The last row is a negative value that must pass
    // unchanged.
    const SCase aCases[] = {
        {"Viewport:Grid spacing", 0, 1},
        {"Screenshot Safe Frame:Width", 5000, 4096},
        {"Screenshot Safe Frame:Width", 8, 16},
        {"Manipulator:Size scale", 0.01, 0.05},
        {"Viewport:Lightmap view %", 2, 1},
        {"Frustum:Manual far clipping plane", 0.05, 0.1001},
        {"Frustum:Fog start", -3, -1},
        {"General Rendering:Normals scale", -5, -5},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pKey);
        ZelProperty* pProperty = Setting(sCase.m_pKey);
        // Integers are compared exactly. Reals get a tolerance of 1e-6, still fine enough to tell
        // the lower limit 0.1001 from 0.1.
        if (pProperty->GetType() == PT_INTEGER)
        {
            pProperty->SetInt(qint32(sCase.m_dSet));
            EXPECT_EQ(pProperty->GetInt(), qint32(sCase.m_dExpected));
        }
        else
        {
            pProperty->SetReal(sCase.m_dSet);
            EXPECT_NEAR(pProperty->GetReal(), sCase.m_dExpected, 1e-6);
        }
    }
}

TEST_F(CTreeWindowTest, AutomaticClippingDecidesWhichFrustumSettingsAreEditable)
{
    // These two lists are opposites: whichever state the automatic switch is in, one list is
    // editable and the other is not.
    const char* const apAutomatic[] = {"Frustum:Update automatic planes now", "Frustum:Near clipping plane scale",
                                       "Frustum:Far clipping plane scale"};
    const char* const apManual[] = {"Frustum:Manual near clipping plane", "Frustum:Manual far clipping plane"};
    for (const bool bAutomatic : {false, true})
    {
        SCOPED_TRACE(bAutomatic);
        Setting("Frustum:Automatic clipping planes")->SetBool(bAutomatic);
        // The editable states are checked after a Refresh, once the new value of the switch is in
        // place.
        m_window.Refresh();
        for (const char* pKey : apAutomatic)
            EXPECT_EQ(Setting(pKey)->IsEnabled(), bAutomatic) << pKey;
        for (const char* pKey : apManual)
            EXPECT_EQ(Setting(pKey)->IsEnabled(), !bAutomatic) << pKey;
    }
    Setting("Viewport:Show overlay")->SetBool(false);
    m_window.Refresh();
    EXPECT_FALSE(Setting("Viewport:Report vertices")->IsEnabled());
}

TEST_F(CTreeWindowTest, ResetToDefaultsRestoresTheViewSettingsOnly)
{
    // Five settings are moved off their defaults. The first three must come back after the reset,
    // and the last two must keep their new values.
    Setting("Viewport:Background:Color")->SetRawValue(0x11223344);
    Setting("Viewport:Grid spacing")->SetInt(3);
    Setting("Viewport:Show overlay")->SetBool(false);
    Setting("Viewport:Background:Style")->SetInt(3);
    Setting("Manipulator:Mode")->SetInt(2);
    // The reset is a setting that acts as a push button: writing true to it performs the reset,
    // with no Refresh in between. IsActionProperty tells such buttons from ordinary settings like
    // the layout.
    ZelProperty* pReset = Setting("Viewport:Reset to defaults");
    EXPECT_TRUE(m_window.IsActionProperty(pReset));
    EXPECT_TRUE(m_window.IsActionProperty(Setting("Frustum:Update automatic planes now")));
    EXPECT_FALSE(m_window.IsActionProperty(Setting("Viewport:Layout")));
    pReset->SetBool(true);

    EXPECT_EQ(Setting("Viewport:Background:Color")->GetValue().GetWord(), 0xff8e7e6fu);
    EXPECT_EQ(Setting("Viewport:Grid spacing")->GetInt(), 10);
    EXPECT_TRUE(Setting("Viewport:Show overlay")->GetBool());
    // Background style survives although it shares the "Viewport:Background:" prefix with the
    // colour that was reset, so the key's group does not decide what a reset touches.
    EXPECT_EQ(Setting("Viewport:Background:Style")->GetInt(), 3);
    EXPECT_EQ(Setting("Manipulator:Mode")->GetInt(), 2);
}

TEST_F(CTreeWindowTest, PropertyBarSeesTheFilteredSettingsGroupsAndHelp)
{
    int nShown = 0;
    // The table contains null slots, so the pointer is tested before IsPropertyShown is asked. The
    // count is pinned to catch a setting that slips into or out of the property bar.
    for (ZelProperty* pProperty : m_window.GetSettings())
        nShown += pProperty != nullptr && m_window.IsPropertyShown(pProperty) ? 1 : 0;
    EXPECT_EQ(nShown, 23);
    EXPECT_TRUE(m_window.IsPropertyShown(Setting("Screenshot Safe Frame:Width")));
    EXPECT_FALSE(m_window.IsPropertyShown(Setting("Screenshot Assist:Seed")));
    EXPECT_FALSE(m_window.IsPropertyShown(Setting("Hover:X")));
    EXPECT_FALSE(m_window.IsPropertyShown(Setting("Viewport:Show grid")));

    // The list starts with one blank group. Ending with exactly three, "Rendering" first, shows
    // that the call does not append to what the caller passed in.
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups(1);
    m_window.BuildToolbarGroups(aGroups, nullptr);
    ASSERT_EQ(aGroups.size(), 3u);
    EXPECT_EQ(aGroups[0].m_strLabel.toStdString(), "Rendering");
    EXPECT_EQ(aGroups[0].m_strPattern.toStdString(), "General Rendering:|Shadow Mapping:|Frustum:|Misc");
    EXPECT_EQ(aGroups[1].m_strPattern.toStdString(), "Viewport:|Screenshot");
    EXPECT_EQ(aGroups[2].m_strLabel.toStdString(), "Interaction");

    EXPECT_EQ(m_window.GetPropertyDescription(Setting("Viewport:Grid:Apply changes to all projections")).toStdString(),
              "When enabled, changes go to all viewports -- not just the active one");
    // The qualified call bypasses any override, so this compares the window's answer with the base
    // class text: a setting without special wording falls back to CTreeDocument.
    EXPECT_EQ(m_window.GetPropertyDescription(Setting("General Rendering:Normals scale")),
              m_window.CTreeDocument::GetPropertyDescription(Setting("General Rendering:Normals scale")));
    EXPECT_FALSE(m_window.GetFileFilter(Setting("Viewport:Background:Image")).isEmpty());
    EXPECT_TRUE(m_window.GetFileFilter(Setting("Viewport:Camera FBX file")).isEmpty());
}

TEST_F(CTreeWindowTest, CommandsAnswerAsListed)
{
    struct SCase
    {
        const char* m_pCommand;
        int m_nArguments;
        bool m_bResult;
        const char* m_pMessage;
    };
    // An empty message is found in any text, so those rows test just the result and the redraw.
    // The lower-case "perspective" row shows that command names are case sensitive.
    const SCase aCases[] = {
        {"SetCameraByName", 1, true, ""},
        {"SetCameraByName", 0, false, "SetCameraByName expects one argument (0 were passed in)."},
        {"SetCameraByPointer", 1, true, ""},
        {"SetCameraByPointer", 2, false, "SetCameraByPointer expects one argument (2 were passed in)."},
        {"Perspective", 0, false, ""},
        {"Zoom all", 0, false, ""},
        {"perspective", 0, false, "Command not recognized ('perspective')."},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pCommand);
        // Takes away the text gathered so far, so the search below sees this command's output
        // alone.
        m_app.TakeText();
        const int nRedraws = m_app.m_nRedraws;
        // An address-sized number is only a number: nothing is reached through it.
        const std::vector<std::int32_t> anArguments(size_t(sCase.m_nArguments), 0x7fff1234);
        EXPECT_EQ(m_window.ExecuteCommand(QString::fromLatin1(sCase.m_pCommand), anArguments), sCase.m_bResult);
        EXPECT_NE(m_app.TakeText().find(sCase.m_pMessage), std::string::npos);
        // A redraw is expected for every row, including the commands that are refused. The check
        // is for an increase, not an exact number.
        EXPECT_GT(m_app.m_nRedraws, nRedraws);
    }
    const QStringList& astrFirst = m_window.GetCommandList();
    // Compares addresses, not contents: both calls must return a reference to the same list.
    EXPECT_EQ(&astrFirst, &m_window.GetCommandList());
    ASSERT_EQ(astrFirst.size(), 8);
    EXPECT_EQ(astrFirst.front().toStdString(), "SetCameraByName (string)");
    EXPECT_EQ(astrFirst.back().toStdString(), "Zoom selected");
}

TEST_F(CTreeWindowTest, SelectionIsCollectedInOrderAndTheWindowStandsAlone)
{
    m_window.SetSelected(true);
    std::vector<ZelBase*> apSelected;
    m_window.GetSelectedObjects(apSelected);
    // With nothing else selected, the window itself is the selection.
    ASSERT_EQ(apSelected.size(), 1u);
    EXPECT_EQ(apSelected[0], static_cast<ZelBase*>(&m_window));

    CTreeModel& model = m_window.GetModel();
    CGenerator* pGenerator = AddTestGenerator(model, SGeneratorSetup());
    ASSERT_NE(pGenerator, nullptr);
    pGenerator->SetSelected(true);
    ASSERT_NE(model.GetLight(), nullptr);
    model.GetLight()->SetSelected(true);
    // Emptied so that the count below covers the second call alone.
    apSelected.clear();
    m_window.GetSelectedObjects(apSelected);
    // The window was selected at the start, yet it is not among the results once model objects are
    // selected. The light comes first although the generator was selected before it, so the order
    // is not that of selecting.
    ASSERT_EQ(apSelected.size(), 2u);
    EXPECT_EQ(apSelected[0], static_cast<ZelBase*>(model.GetLight()));
    EXPECT_EQ(apSelected[1], static_cast<ZelBase*>(pGenerator));

    m_window.SelectionChanged(false);
    EXPECT_FALSE(model.GetLight()->IsSelected());
    EXPECT_FALSE(pGenerator->IsSelected());
}

TEST_F(CTreeWindowTest, AnchorsGoWithDeletionAndUndo)
{
    CTreeModel& model = m_window.GetModel();
    CGenerator* pFirst = AddTestGenerator(model, SGeneratorSetup());
    CGenerator* pSecond = AddTestGenerator(model, SGeneratorSetup());
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // The model has to be computed before the node lists are read. Their combined size is asserted
    // below because the test later uses nodes 0 and 1.
    ASSERT_TRUE(model.ComputeHeadless(0));
    std::vector<CNode*> apNodes = pFirst->GetNodes();
    // apNodes is a copy of the first generator's list, so joining the second list to it leaves
    // both generators untouched.
    apNodes.insert(apNodes.end(), pSecond->GetNodes().begin(), pSecond->GetNodes().end());
    ASSERT_GE(apNodes.size(), 2u);

    m_app.m_nManipulatorMode = 1;
    for (CNode* pNode : apNodes)
    {
        pNode->SetSelected(true);
        m_window.AttachAnchor(pNode, false);
    }
    ASSERT_EQ(m_window.GetSceneAnchors().size(), apNodes.size());
    EXPECT_TRUE(m_window.IsShowing(m_window.GetSceneAnchors().front()));

    // A deselected object loses its anchor; the others keep theirs.
    apNodes[0]->SetSelected(false);
    // The same call serves both ways: for a selected node it adds an anchor, for a deselected one
    // it takes the anchor away. Of n anchors, n - 1 remain.
    m_window.AttachAnchor(apNodes[0], false);
    EXPECT_EQ(m_window.GetSceneAnchors().size(), apNodes.size() - 1);

    // An undo drops all remaining anchors at once, whatever is still selected. One is then
    // attached again so that deletion can be tested from a known state.
    m_window.AfterUndo();
    EXPECT_TRUE(m_window.GetSceneAnchors().empty());

    apNodes[1]->SetSelected(true);
    m_window.AttachAnchor(apNodes[1], false);
    // Remembered so the test can ask, after the deletion, whether this anchor is still on show.
    CAnchor* pAnchor = m_window.GetSceneAnchors().front();
    m_window.DeleteSelection();
    EXPECT_TRUE(m_window.GetSceneAnchors().empty());
    EXPECT_FALSE(m_window.IsShowing(pAnchor));
}

TEST_F(CTreeWindowTest, TabCyclesGeneratorNodeAndFreehandEditing)
{
    // The window starts in mode 0, so four presses give 1, 2, back to 0, and 1 again. The fourth
    // proves the cycle goes on after wrapping.
    const int anExpected[] = {1, 2, 0, 1};
    for (const int nMode : anExpected)
    {
        // As the viewport widget hands the key on.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        m_window.KeyPressEvent(&tab);
        // A Qt key event starts out accepted, so this fails if the handler ignores it and would
        // let Tab move on to another receiver.
        EXPECT_TRUE(tab.isAccepted());
        EXPECT_EQ(m_window.GetManipulatorMode(), nMode);
    }
    EXPECT_EQ(m_window.GetActiveTool(), CNodeManipulator::knToolBend);
    m_window.SlotGeneratorEdit();
    EXPECT_EQ(m_window.GetActiveTool(), 6);
}

TEST_F(CTreeWindowTest, SizeFitsTheSafeFrameAndPlacementUsesTheGivenRay)
{
    m_window.SetWindowSize(1000, 900);
    Setting("Screenshot Safe Frame:Show")->SetBool(true);
    Setting("Screenshot Safe Frame:Width")->SetInt(1920);
    Setting("Screenshot Safe Frame:Height")->SetInt(1080);
    int nWidth = 0;
    int nHeight = 0;
    // With true, the size is fitted to the safe frame's shape: the width stays 1000 and the height
    // becomes 1000 * 1080 / 1920 = 562.5, cut to 562. With false, the full window height of 900 is
    // returned.
    m_window.GetSize(nWidth, nHeight, true);
    EXPECT_EQ(nWidth, 1000);
    EXPECT_EQ(nHeight, 562);
    m_window.GetSize(nWidth, nHeight, false);
    EXPECT_EQ(nHeight, 900);

    float afColor[4] = {};
    // The default colour word is ff8e7e6f. Its lowest byte, 6f or 111, is the first channel and
    // its highest, ff, is the fourth, each divided by 255.
    m_window.GetClearColor(afColor);
    EXPECT_FLOAT_EQ(afColor[0], 111.0f / 255.0f);
    EXPECT_FLOAT_EQ(afColor[3], 1.0f);

    // Pointing down into an empty scene: the point nearest the origin lies below the ground, so the
    // object stands where the ray meets it.
    const SVector3 vecPoint = m_window.ComputePlacementPoint(SVector3(4.0f, 0.0f, 1.0f), SVector3(2.0f, 0.0f, -1.0f));
    // The two arguments are points on the ray, not a point and a direction. From (4, 0, 1) to (2,
    // 0, -1), the point nearest the origin is (1.5, 0, -1.5), below the ground, so the crossing at
    // (3, 0, 0) is used.
    EXPECT_NEAR(vecPoint.x, 3.0f, 1e-5f);
    EXPECT_NEAR(vecPoint.z, 0.0f, 1e-5f);
    // This ray runs level at height 1. Its point nearest the origin is (0, 2, 1), above the
    // ground, so that point is kept.
    const SVector3 vecFlat = m_window.ComputePlacementPoint(SVector3(-5.0f, 2.0f, 1.0f), SVector3(5.0f, 2.0f, 1.0f));
    EXPECT_NEAR(vecFlat.x, 0.0f, 1e-5f);
    EXPECT_NEAR(vecFlat.y, 2.0f, 1e-5f);
    // Two equal points give no direction, and the answer is then exactly the origin.
    const SVector3 vecNone = m_window.ComputePlacementPoint(SVector3(1.0f, 1.0f, 1.0f), SVector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(vecNone, SVector3(0.0f, 0.0f, 0.0f));
}

TEST_F(CTreeWindowTest, WindowElementRoundTripsThroughTheModelFile)
{
    QTemporaryDir folder;
    // The values differ from a new window's defaults, such as seed 7 against 42, so a value that
    // was not saved or not read shows up as a mismatch.
    Setting("Viewport:Layout")->SetInt(3);
    Setting("Viewport:Background:Color")->SetRawValue(0x7f102030);
    Setting("Screenshot Assist:Seed")->SetInt(7);
    Setting("Frustum:Automatic clipping planes")->SetBool(false);
    m_window.SetRestoreLowDetailNav(false);
    m_window.SetRestoreInteractiveDegradation(true);
    m_window.SetRestoreExtras(0x5);

    const QString strPath = folder.filePath("Window.avp");
    CTreeWindow reloaded;
    SaveAndReload(m_window, reloaded, m_app, strPath);
    EXPECT_EQ(reloaded.GetSetting(CTreeWindow::VS_LAYOUT)->GetInt(), 3);
    EXPECT_EQ(reloaded.GetSetting(CTreeWindow::VS_BACKGROUND_COLOR)->GetValue().GetWord(), 0x7f102030u);
    EXPECT_EQ(reloaded.GetSetting(CTreeWindow::VS_ASSIST_SEED)->GetInt(), 7);
    // Editable states follow the loaded value.
    EXPECT_TRUE(reloaded.GetSetting(CTreeWindow::VS_MANUAL_NEAR)->IsEnabled());
    EXPECT_FALSE(reloaded.GetRestoreLowDetailNav());
    EXPECT_TRUE(reloaded.GetRestoreInteractiveDegradation());
    EXPECT_EQ(reloaded.GetRestoreExtras(), 0x5u);

    // The file holds the window's element with every setting but the two push buttons.
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(strPath.toStdString()));
    // Entering a child moves the reader down one level. "Extra" has to be left again before
    // "Properties" can be entered, since both are children of "Window".
    ASSERT_TRUE(xml.EnterChild("Window"));
    ASSERT_TRUE(xml.EnterChild("Extra"));
    EXPECT_EQ(xml.GetChildString("RestoreInteractiveDegradationState", ""), "true");
    xml.ExitChild();
    ASSERT_TRUE(xml.EnterChild("Properties"));
    int nProperties = 0;
    bool bAction = false;
    if (xml.EnterFirstChild())
    {
        // EnterFirstChild already stands on the first property, so the body runs once before
        // NextSibling moves on.
        do
        {
            ++nProperties;
            const std::string strName = xml.GetChildString("Name", "");
            bAction = bAction || strName == "Viewport:Reset to defaults" || strName == "Frustum:Update automatic planes now";
        } while (xml.NextSibling());
    }
    // 109 slots less the 6 empty ones less the 2 push buttons gives 101.
    EXPECT_EQ(nProperties, 101);
    EXPECT_FALSE(bAction);
}

TEST_F(CTreeWindowTest, ExtraElementsReadByTheirOwnRules)
{
    struct SCase
    {
        const char* m_pText;
        bool m_bExpected;
    };
    // The word "true" is read in any case, while other common spellings of yes, such as "1", count
    // as false.
    const SCase aCases[] = {{"TRUE", true}, {"1", false}, {"yes", false}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pText);
        // A new window for each row, so a state read in one row cannot make the next one pass.
        CTreeWindow window;
        ZelMasterXMLInterface xml;
        xml.NewDocument("Extra", "");
        xml.SetChildString("RestoreInteractiveDegradationState", sCase.m_pText);
        window.ReadExtraXml(xml);
        EXPECT_EQ(window.GetRestoreInteractiveDegradation(), sCase.m_bExpected);
        // Missing elements leave the states of a new window.
        EXPECT_TRUE(window.GetRestoreLowDetailNav());
        EXPECT_EQ(window.GetRestoreExtras(), CTreeWindow::kuDefaultRestoreExtras);
    }
}

TEST_F(CTreeWindowTest, UnreadableSettingKeepsItsDefaultAndWarns)
{
    QTemporaryDir folder;
    const QString strPath = folder.filePath("Window.avp");
    Setting("Viewport:Grid spacing")->SetInt(25);
    CTreeWindow reloaded;
    SaveAndReload(m_window, reloaded, m_app, strPath);
    // Proves that the undamaged file does restore 25. The 10 expected later can then be put down
    // to the damaged value.
    ASSERT_EQ(reloaded.GetSetting(CTreeWindow::VS_GRID_SPACING)->GetInt(), 25);

    // Damage the saved value in place.
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(strPath.toStdString()));
    std::string strText = xml.SaveToString();
    // The name is located first and the value searched from there on, because another setting
    // could also hold 25.
    const size_t nName = strText.find("Viewport:Grid spacing</Name>");
    ASSERT_NE(nName, std::string::npos);
    const size_t nValue = strText.find("<Value>25</Value>", nName);
    ASSERT_NE(nValue, std::string::npos);
    // 17 is the length of the text being replaced: 7 for the opening tag, 2 for the digits and 8
    // for the closing tag. It has to change along with the saved number.
    strText.replace(nValue, 17, "<Value>many</Value>");
    ASSERT_TRUE(xml.LoadFromString(strText));
    ASSERT_TRUE(xml.Save(strPath.toStdString(), true));

    CTreeWindow damaged;
    m_app.SetDocument(&damaged);
    m_app.TakeText();
    // One unreadable setting does not fail the load: it still returns true, the setting keeps its
    // default of 10, and a warning is written.
    ASSERT_TRUE(damaged.LoadModel(strPath, true));
    EXPECT_EQ(damaged.GetSetting(CTreeWindow::VS_GRID_SPACING)->GetInt(), 10);
    EXPECT_NE(m_app.TakeText().find("<warning>"), std::string::npos);
    // The local window is destroyed at the end of this test, before the fixture's destructor runs,
    // so the app is handed back to the fixture's window first.
    m_app.SetDocument(&m_window);
}

// Uses its own app instead of the fixture, because the commit count has to be read after the
// window is destroyed while the app is still alive.
TEST(CTreeWindow, ClosingCommitsThePropertyEditFirst)
{
    CTreeWindowTestApp app;
    {
        // The inner scope ends the window's life at a chosen point: no commit while it exists,
        // exactly one once it is gone.
        CTreeWindow window;
        EXPECT_EQ(app.m_nCommits, 0);
    }
    EXPECT_EQ(app.m_nCommits, 1);
}

TEST_F(CTreeWindowTest, CaptureStepTurnsTheLightOnlyInSequenceRenders)
{
    ZelLight* pLight = m_window.GetModel().GetLight();
    ASSERT_NE(pLight, nullptr);
    const SAxisAngle before = pLight->GetRotation();
    Setting("Capture Camera:Light azimuth")->SetReal(9.0);
    m_window.StepCaptureCamera(1.0f);
    // A negative clock means it is not running. Setting the azimuth alone is not enough; the style
    // must also be changed before a step has any effect.
    EXPECT_LT(m_window.GetCaptureClock(), 0.0f);

    Setting("Capture Camera:Style")->SetInt(2);
    // The first step only starts the clock.
    m_window.StepCaptureCamera(1.0f);
    EXPECT_GE(m_window.GetCaptureClock(), 0.0f);
    EXPECT_EQ(pLight->GetRotation(), before);
    m_window.StepCaptureCamera(1.0f);
    // The rotations are compared as matrices because one rotation can be written as different axis
    // and angle pairs. With an azimuth of 9 and a step of 1, the light must have turned 90 degrees
    // about Z from where it stood.
    SMatrix3x3 matTurned;
    matTurned.RotateAxis(pLight->GetRotation());
    SMatrix3x3 matExpected;
    matExpected.RotateAxis(before);
    matExpected.RotateZ(90.0f);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(matTurned.m_afData[i], matExpected.m_afData[i], 1e-4f) << i;
}

TEST_F(CTreeWindowTest, CamerasComeFromFbxFilesAndTheActiveOneIsTheOnlyVisible)
{
    // The factory is shared by the whole program, so it is installed before the first import and
    // removed again at the end of the test.
    CFbxSceneLoader::InstallFactory();
    CTreeModel& model = m_window.GetModel();
    // An empty path adds no camera. The file after it does exist but holds no camera, which raises
    // the alert checked below.
    m_window.ImportCamera(QString());
    m_window.AddCameraFromFbxFile(QStringLiteral(AV_TEST_DATA_DIR "/fbx/assimp_cube.fbx"));
    EXPECT_TRUE(model.GetSceneCameras().empty());
    EXPECT_NE(m_app.TakeText().find("<alert>No cameras were found in '"), std::string::npos);
    EXPECT_EQ(m_window.GetActiveSceneCamera(), nullptr);

    m_window.ImportCamera(QStringLiteral(AV_TEST_DATA_DIR "/fbx/blender_cameras.fbx"));
    ASSERT_EQ(model.GetSceneCameras().size(), 1u);
    auto* pFirst = dynamic_cast<CSceneCamera*>(model.GetSceneCameras()[0]);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetName().toStdString(), "FBX camera");
    EXPECT_EQ(pFirst->GetCameraProperty(CSceneCamera::CP_TYPE)->GetInt(), int(CSceneCamera::kFbx));
    // A newly imported camera is selected and shown, and as the one visible camera it is also the
    // active one.
    EXPECT_TRUE(pFirst->IsSelected());
    EXPECT_TRUE(m_window.IsShowing(pFirst));
    EXPECT_EQ(m_window.GetActiveSceneCamera(), pFirst);

    // A second visible camera leaves no active one; hiding the first makes the second it.
    m_window.AddCameraFromFbxFile(QStringLiteral(AV_TEST_DATA_DIR "/fbx/blender_cameras.fbx"));
    ASSERT_EQ(model.GetSceneCameras().size(), 2u);
    EXPECT_FALSE(pFirst->IsSelected());
    // Importing the same file twice must still give the two cameras different names.
    EXPECT_NE(model.GetSceneCameras()[1]->GetName(), pFirst->GetName());
    EXPECT_EQ(m_window.GetActiveSceneCamera(), nullptr);
    pFirst->SetHidden(true);
    EXPECT_EQ(m_window.GetActiveSceneCamera(), model.GetSceneCameras()[1]);
    CFbxSceneLoaderAPI::SetFactory(nullptr);
}

TEST_F(CTreeWindowTest, TheViewportCameraFileLoadsItsSceneAndNamesItsFirstCamera)
{
    CFbxSceneLoader::InstallFactory();
    m_window.Refresh();
    m_app.TakeText();
    const struct
    {
        const char* m_pFile;
        bool m_bScene;
        const char* m_pAlert; // empty: the active view keeps its projection
    } aCases[] = {
        {"blender_cameras.fbx", true, "<alert>Deprecated FBX camera detected (ShotCam). Re-import ShotCam as a scene camera.\n"},
        {"assimp_cube.fbx", true, ""},
        {"missing.fbx", false, ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_pFile);
        // Puts the view back to a plane projection before each row, so a perspective view
        // afterwards can only come from that row's file.
        m_window.GetDisplaySystem().SetProjection(CProjection::kXYPlane, nullptr, QString());
        const int nRefreshes = m_app.m_nTimelineRefreshes;
        m_window.GetSetting(CTreeWindow::VS_CAMERA_FBX_FILE)
            ->SetString(QStringLiteral(AV_TEST_DATA_DIR "/fbx/") + QString::fromLatin1(c.m_pFile));
        m_window.Refresh();
        const std::string strText = m_app.TakeText();
        EXPECT_EQ(m_window.GetCameraFbxScene() != nullptr, c.m_bScene);
        // Exactly one timeline refresh is expected for each change of file, even when the file
        // cannot be found.
        EXPECT_EQ(m_app.m_nTimelineRefreshes, nRefreshes + 1);
        EXPECT_EQ(strText.find("not supported yet"), std::string::npos) << strText;
        if (*c.m_pAlert != '\0')
        {
            EXPECT_NE(strText.find(c.m_pAlert), std::string::npos) << strText;
            EXPECT_EQ(m_window.GetDisplaySystem().GetActiveProjection()->GetType(), int(CProjection::kPerspective));
        }
        else
            EXPECT_EQ(m_window.GetDisplaySystem().GetActiveProjection()->GetType(), int(CProjection::kXYPlane));
    }
    CFbxSceneLoaderAPI::SetFactory(nullptr);
}

TEST_F(CTreeWindowTest, ZoomFramesByKindAndRejectsOthers)
{
    m_app.TakeText();
    int nRedraws = m_app.m_nRedraws;
    m_window.Zoom(0);
    EXPECT_GT(m_app.m_nRedraws, nRedraws);
    nRedraws = m_app.m_nRedraws;
    m_window.Zoom(1);
    EXPECT_GT(m_app.m_nRedraws, nRedraws);
    // Covers both valid kinds at once, since the text was last taken before the first zoom.
    EXPECT_TRUE(m_app.TakeText().empty());
    nRedraws = m_app.m_nRedraws;
    m_window.Zoom(2);
    // An unknown kind is refused without a redraw: the count must stay the same and the message
    // must appear.
    EXPECT_EQ(m_app.m_nRedraws, nRedraws);
    EXPECT_NE(m_app.TakeText().find("Invalid zoom type (navigation state unchanged)\n"), std::string::npos);
    std::vector<ZelDisplayObject*> apObjects;
    m_window.ListDisplayObjects(apObjects);
    EXPECT_NE(std::find(apObjects.begin(), apObjects.end(), &m_window.GetModel()), apObjects.end());
    EXPECT_EQ(m_window.GetActiveView(), m_window.GetDisplaySystem().GetActiveView());
}

// The light's ambient colours reach the model linear, channel by channel; alpha and intensity as set.
TEST_F(CTreeWindowTest, AmbientLightReachesTheModelAsLinearColours)
{
    ZelLight* pLight = m_window.GetModel().GetLight();
    ASSERT_NE(pLight, nullptr);
    // Each colour puts the middle value in a different channel, so a swap of two colours or of two
    // channels makes the comparison fail.
    pLight->FindProperty(u"Environment:Ambient:Sky")->SetColor(128.0f / 255.0f, 1.0f, 0.0f, 1.0f);
    pLight->FindProperty(u"Environment:Ambient:Horizon")->SetColor(0.0f, 128.0f / 255.0f, 1.0f, 1.0f);
    pLight->FindProperty(u"Environment:Ambient:Ground")->SetColor(1.0f, 0.0f, 128.0f / 255.0f, 1.0f);
    pLight->FindProperty(u"Environment:Ambient:Intensity")->SetReal(0.7);
    // Carries the light's settings over to the model; the model's getters are read after it.
    m_window.GetLightParameters();
    const CTreeModel& model = m_window.GetModel();
    const float* apColours[3] = {model.GetAmbientSky(), model.GetAmbientHorizon(), model.GetAmbientGround()};
    // 128 / 255 is about 0.502, which the sRGB curve turns into about 0.2159. 0 and 1 map to
    // themselves.
    const float afExpected[3][3] = {{0.2159f, 1.0f, 0.0f}, {0.0f, 0.2159f, 1.0f}, {1.0f, 0.0f, 0.2159f}};
    for (int c = 0; c < 3; ++c)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(apColours[c][i], afExpected[c][i], 1e-3f) << c << " " << i;
        EXPECT_FLOAT_EQ(apColours[c][3], 1.0f);
    }
    // Intensity is a plain factor and not a colour, so 0.7 must arrive without the conversion.
    EXPECT_FLOAT_EQ(model.GetAmbientIntensity(), 0.7f);
}
