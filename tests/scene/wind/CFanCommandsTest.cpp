/*
 * Checks the commands of the wind object: copy and paste, toggles, selection, selecting generators
 * by wind level, and dumping curves to a file. Each test builds a scene whose host and generators
 * record what the object does, together with a console that captures messages and undo labels.
 * Copy stores the property values and a label in a shared clipboard; paste accepts them only under
 * its own label and with values present, then puts them back and brings the wind state up to date.
 * Refused commands are checked for what they leave unchanged as well as for their message.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyClipboard.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/scene/wind/WindTestHost.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Records the undo labels the wind object asks for.
class CFanCommandsApp : public CCaptureConsoleApp
{
public:
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) override { m_astrUndo.append(strLabel); }
    void EnterGeneratorEditMode() override { ++m_nEditModeRequests; }
    QStringList m_astrUndo;
    int m_nEditModeRequests = 0;
};

// Gives null when the key is missing or names another kind of property. The callers use the result
// directly, so their keys must name existing curves.
CSplineProperty* FanCommandCurve(CFan& fan, const char* pKey)
{
    return dynamic_cast<CSplineProperty*>(fan.FindProperty(QLatin1String(pKey)));
}
} // namespace

TEST(CFan, CopyThenPasteRestoresEveryValueAsOneUndoStep)
{
    CFanCommandsApp app;
    SWindTestScene scene;
    CFan& fan = scene.fan;
    fan.FindProperty(QStringLiteral("Gusting:Frequency"))->SetReal(0.8);
    FanCommandCurve(fan, "VFX Leaf Motion:Group 2:Bend")->SetValue(2.5f);
    fan.CopySettings();
    EXPECT_TRUE(fan.CanPaste());
    EXPECT_EQ(ZelPropertyClipboard().m_strLabel, QStringLiteral("Fan object"));

    // Changes one of each kind of stored value after the copy: a plain number, a curve's base
    // value, a curve's profile and the mode.
    fan.FindProperty(QStringLiteral("Gusting:Frequency"))->SetReal(0.1);
    FanCommandCurve(fan, "VFX Leaf Motion:Group 2:Bend")->SetValue(0.5f);
    FanCommandCurve(fan, "VFX Branch Motion:Level 3:Turbulence")->SetProfileCurve(ZelBezierSpline(0.3f, 0.0f, 0.3f, 0.0f));
    fan.FindProperty(QStringLiteral("Settings:Mode"))->SetInt(CFan::knModeGames);

    EXPECT_TRUE(fan.Paste());
    EXPECT_FLOAT_EQ(float(fan.FindProperty(QStringLiteral("Gusting:Frequency"))->GetReal()), 0.8f);
    EXPECT_FLOAT_EQ(FanCommandCurve(fan, "VFX Leaf Motion:Group 2:Bend")->GetBaseValue(), 2.5f);
    // The profile was never edited before the copy, so this is the initial curve's value at 1,
    // back in place of the replacement spline.
    EXPECT_FLOAT_EQ(FanCommandCurve(fan, "VFX Branch Motion:Level 3:Turbulence")->EvaluateProfile(1.0f), 0.5996f);
    EXPECT_EQ(fan.GetMode(), CFan::knModeVfx);
    // Although several values change, exactly one label is recorded, so a single undo covers the
    // paste.
    EXPECT_EQ(app.m_astrUndo, QStringList{QStringLiteral("wind object paste")});
    // The wind state follows the pasted mode.
    EXPECT_EQ(scene.host.m_state.m_nKind, WIND_KIND_VFX);
}

TEST(CFan, PastedLegacySwitchesStandOverTheirKindsPreset)
{
    CFanCommandsApp app;
    SWindTestScene scene;
    CFan& fan = scene.fan;
    fan.FindProperty(QStringLiteral("Settings:Mode"))->SetInt(CFan::knModeLegacy);
    fan.FindProperty(QStringLiteral("Presets:Style"))->SetInt(CFan::knStyleBest);
    // Lets the chosen style apply its preset first, so that the level 2 value set next is an edit
    // on top of it and differs from a plain preset.
    fan.Update();
    fan.FindProperty(QStringLiteral("Branch Motion:Level 2:Style"))->SetInt(2);
    fan.CopySettings();

    // Another kind in between: pasting brings the best kind back with the user's level 2.
    fan.FindProperty(QStringLiteral("Presets:Style"))->SetInt(CFan::knStyleFast);
    fan.Update();
    // Pasting brings back the style as well as the level, and the style's preset must not
    // overwrite the pasted level.
    ASSERT_TRUE(fan.Paste());
    EXPECT_EQ(fan.FindProperty(QStringLiteral("Presets:Style"))->GetInt(), CFan::knStyleBest);
    EXPECT_EQ(fan.FindProperty(QStringLiteral("Branch Motion:Level 2:Style"))->GetInt(), 2);
}

TEST(CFan, PasteRefusesAnotherObjectsSettings)
{
    CFanCommandsApp app;
    SWindTestScene scene;
    CFan& fan = scene.fan;
    const float fStrength = float(fan.FindProperty(QStringLiteral("Settings:Strength"))->GetReal());

    // A light's settings happen to share a key with the wind object.
    SPropertyClipboard& clipboard = ZelPropertyClipboard();
    clipboard.Clear();
    clipboard.m_strLabel = QStringLiteral("Light object");
    ZelProperty* pStrength = fan.FindProperty(QStringLiteral("Settings:Strength"));
    // The property takes 0.9 only long enough to be captured, then gets its old value back. A
    // wrongly accepted paste would therefore show as 0.9.
    pStrength->SetReal(0.9);
    CapturePropertyValue(pStrength, clipboard.m_aValues);
    pStrength->SetReal(double(fStrength));
    EXPECT_FALSE(fan.CanPaste());

    // Empties the captured text so that the warning found below can only come from Paste.
    app.TakeText();
    EXPECT_FALSE(fan.Paste());
    EXPECT_NE(app.TakeText().find("<warning>"), std::string::npos);
    EXPECT_FLOAT_EQ(float(pStrength->GetReal()), fStrength);
    EXPECT_TRUE(app.m_astrUndo.isEmpty());

    clipboard.Clear();
    // The label is right this time but no values are stored, which must be refused too.
    clipboard.m_strLabel = QStringLiteral("Fan object");
    EXPECT_FALSE(fan.CanPaste());
    EXPECT_FALSE(fan.Paste());
}

TEST(CFan, TogglesFlipTheirSwitches)
{
    CFanCommandsApp app;
    SWindTestScene scene;
    CFan& fan = scene.fan;
    // The initial state is read instead of assumed, so the test holds whichever way the switch
    // starts.
    const bool bEnabled = fan.IsEnabled();
    fan.ToggleEnabled();
    EXPECT_NE(fan.IsEnabled(), bEnabled);
    fan.ToggleEnabled();
    EXPECT_EQ(fan.IsEnabled(), bEnabled);

    ZelProperty* pGusting = fan.FindProperty(QStringLiteral("Gusting:Enabled"));
    const bool bGusting = pGusting->GetBool();
    fan.ToggleGusting();
    EXPECT_NE(pGusting->GetBool(), bGusting);
    // The toggle may have left gusting off, so it is switched on to give DisableGusting something
    // to change.
    fan.FindProperty(QStringLiteral("Gusting:Enabled"))->SetBool(true);
    fan.DisableGusting();
    EXPECT_FALSE(pGusting->GetBool());
    // The dependent rows grey out but stay.
    EXPECT_FALSE(fan.FindProperty(QStringLiteral("Gusting:Frequency"))->IsEnabled());
}

TEST(CFan, SelectingTheWindObjectEntersGeneratorEditMode)
{
    CFanCommandsApp app;
    SWindTestScene scene;
    scene.fan.SetSelected(true);
    EXPECT_TRUE(scene.fan.IsSelected());
    EXPECT_EQ(app.m_nEditModeRequests, 1);
    scene.fan.SetSelected(false);
    EXPECT_FALSE(scene.fan.IsSelected());
    // Deselecting must not request the edit mode again.
    EXPECT_EQ(app.m_nEditModeRequests, 1);
}

TEST(CFan, LevelSelectionSelectsEachMatchingGeneratorOnce)
{
    CFanCommandsApp app;
    SWindTestScene scene;
    CWindTestGenerators& generators = scene.host.m_generators;
    auto node = [](int nLevel)
    {
        SWindNodeMeasure measure;
        measure.m_nWindLevel = nLevel;
        return measure;
    };
    generators.Add(QStringLiteral("Trunk"), {}).m_aNodes = {node(1)};
    // Two of its nodes match level 2, yet the generator must be selected once.
    generators.Add(QStringLiteral("Branches"), {}).m_aNodes = {node(2), node(2), node(3)};
    // The matching node comes second, so a search that looked only at the first node would miss
    // this generator.
    generators.Add(QStringLiteral("Twigs"), {}).m_aNodes = {node(3), node(2)};
    generators.Add(QStringLiteral("Empty"), {});

    // The Select rows are buttons.
    scene.fan.FindProperty(QStringLiteral("VFX Branch Motion:Level 2:Select"))->SetBool(true);
    // The count is 1 although two generators end up selected.
    EXPECT_EQ(generators.m_nSelections, 1);
    const bool abExpected[] = {false, true, true, false};
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(generators.m_aGenerators[size_t(g)].m_bSelected, abExpected[g]) << g;

    app.TakeText();
    // No node uses level 4, so the call reports failure and leaves the earlier selection as it
    // was.
    EXPECT_FALSE(scene.fan.SelectGeneratorsOfWindLevel(4));
    EXPECT_NE(app.TakeText().find("No generators currently use this wind level."), std::string::npos);
    EXPECT_EQ(generators.m_nSelections, 1);
    EXPECT_TRUE(generators.m_aGenerators[1].m_bSelected);
}

TEST(CFan, CurveDumpGoesOnlyToTheGivenFolder)
{
    CFanCommandsApp app;
    SWindTestScene scene;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(scene.fan.InternalUse(folder.path()));
    QFile file(folder.path() + QStringLiteral("/wizard_help.cpp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Tabs and spaces are part of the expected text, so a change in the output's layout fails
    // here.
    EXPECT_TRUE(text.startsWith("////////// BRANCHES /////////////\n\t{ \t\tZelBezierSpline cSpline; "));
    EXPECT_TRUE(text.contains("\t\t*m_asVfxBranches[4].m_pFlexibility->GetProfileSpline( ) = cSpline; "));
    // The number is padded to eight characters with four decimals, hence the two extra spaces
    // before 2.0000.
    EXPECT_TRUE(text.contains("\t\tm_asVfxBranches[1].m_pIndependence->SetAsFloat(  2.0000f); \t}\n"));
    EXPECT_TRUE(text.contains("////////// LEAVES /////////////\n"));
    EXPECT_TRUE(text.contains("m_asVfxFrondGroups[0].m_pTurbulenceFlexibility->SetAsFloat(  0.0000f)"));

    app.TakeText();
    // An empty folder must give an error and a false result, not a file somewhere else.
    EXPECT_FALSE(scene.fan.InternalUse(QString()));
    EXPECT_NE(app.TakeText().find("<error>[INTERNAL]Couldn't open CFan::InternalUse( ) file."), std::string::npos);
    // The button writes nowhere while no data folder is set.
    scene.fan.FindProperty(QStringLiteral("Wind Commands:Internal use"))->SetBool(true);
    EXPECT_NE(app.TakeText().find("<note>"), std::string::npos);
}
