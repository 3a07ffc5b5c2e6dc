/*
 * Covers the fan as its surroundings see it: initial values, the wind kind and its shader defines,
 * rescaling, and which property rows are shown or greyed. Mode and style together decide most of
 * this, so the tests set those two properties and then query the fan. Shown and enabled are
 * separate states, read through IsPropertyShown and IsEnabled. Some checks look at
 * scene.host.m_state, the wind state that the fan fills. The helpers find properties by key, and
 * hidden rows can be found in the same way.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "tests/scene/wind/WindTestHost.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace
{
// Returns null after recording a failure, so a caller that uses the result directly relies on the
// key being present.
ZelProperty* FanProperty(CFan& fan, const char* pKey)
{
    ZelProperty* pProperty = fan.FindProperty(QLatin1String(pKey));
    EXPECT_NE(pProperty, nullptr) << pKey;
    return pProperty;
}

CSplineProperty* FanCurve(CFan& fan, const char* pKey)
{
    return dynamic_cast<CSplineProperty*>(FanProperty(fan, pKey));
}

// Keys of the rows the property bar shows.
QStringList ShownKeys(CFan& fan)
{
    QStringList astrKeys;
    for (int i = 0; i < fan.GetPropertyCount(); ++i)
    {
        if (fan.IsPropertyShown(fan.GetProperty(i)))
            astrKeys.append(fan.GetProperty(i)->GetName());
    }
    return astrKeys;
}
} // namespace

// Nothing is set before these checks, so they pin down the state right after construction,
// including settings of modes that are not selected.
TEST(CFan, NewWindObjectIsVisualEffectsAndOff)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    EXPECT_EQ(fan.GetName(), QStringLiteral("Fan"));
    EXPECT_EQ(fan.GetTypeKey(), QStringLiteral("Fan"));
    EXPECT_EQ(fan.GetMode(), CFan::knModeVfx);
    EXPECT_FALSE(fan.IsEnabled());
    EXPECT_EQ(fan.GetWindKind(), WIND_KIND_VFX);
    EXPECT_FLOAT_EQ(float(FanProperty(fan, "Settings:Strength")->GetReal()), 0.25f);
    EXPECT_FLOAT_EQ(float(FanProperty(fan, "Settings:Strength response time")->GetReal()), 14.0f);
    EXPECT_FLOAT_EQ(float(FanProperty(fan, "Settings:Direction response time")->GetReal()), 14.0f);
    EXPECT_FLOAT_EQ(float(FanProperty(fan, "VFX Branch Motion:Level 4:Independence")->GetReal()), 4.0f);
    EXPECT_FLOAT_EQ(float(FanProperty(fan, "SDK Branch Motion:Level 2:Stretch limit")->GetReal()), 0.5f);
    EXPECT_FLOAT_EQ(FanCurve(fan, "SDK Ripple Motion:Speed")->GetBaseValue(), 30.0f);
    EXPECT_FLOAT_EQ(FanCurve(fan, "Leaf Motion:Tumble 2:Twist")->GetBaseValue(), 10.0f);
    EXPECT_FLOAT_EQ(float(FanProperty(fan, "Rolling:Noise:Turbulence")->GetReal()), 32.0f);
    EXPECT_EQ(FanProperty(fan, "Presets:Style")->GetInt(), CFan::knStyleNoWind);
    // The key and the visible name differ: the key begins with SDK while the editor shows Games.
    // Lookups use the key, so changing the visible wording must not change it.
    EXPECT_EQ(FanProperty(fan, "SDK Shared Motion:Bend")->GetEditorName(), QStringLiteral("Games Shared Motion:Bend"));
    EXPECT_NE(fan.FindProperty(u"Transform:Rotation:Angle"), nullptr);
    EXPECT_EQ(fan.GetClassId().m_nData1, 0xb8c41d0au);
    // The state was filled from the settings.
    EXPECT_EQ(scene.host.m_state.m_pActiveParams, &scene.host.m_state.m_sVfx.m_sCommon);
    // No Refresh is called in this test; building the scene is enough to bring the default
    // strength into the state.
    EXPECT_FLOAT_EQ(scene.host.m_state.m_fTargetStrength, 0.25f);
}

// The style matters in legacy mode alone: best with the VFX mode gives the plain VFX kind, whereas
// best with the legacy mode gives LEGACY_BEST. Legacy without wind gives the kind NONE, whose
// define is called OFF.
TEST(CFan, ShaderDefinesMarkTheKindOfModeAndPreset)
{
    struct SCase
    {
        std::int32_t m_nMode;
        std::int32_t m_nStyle;
        std::int32_t m_nKind;
        const char* m_pName;
    };
    const SCase aCases[] = {
        {CFan::knModeVfx, CFan::knStyleBest, WIND_KIND_VFX, "VFX"},
        {CFan::knModeGames, CFan::knStyleNoWind, WIND_KIND_GAMES, "SDK"},
        {CFan::knModeLumberyard, CFan::knStylePalm, WIND_KIND_LUMBERYARD, "LUMBERYARD"},
        {CFan::knModeLegacy, CFan::knStyleBest, WIND_KIND_LEGACY_BEST, "LEGACY_BEST"},
        {CFan::knModeLegacy, CFan::knStyleBetter, WIND_KIND_LEGACY_BETTER, "LEGACY_BETTER"},
        {CFan::knModeLegacy, CFan::knStyleFast, WIND_KIND_LEGACY_FAST, "LEGACY_FAST"},
        {CFan::knModeLegacy, CFan::knStyleFastest, WIND_KIND_LEGACY_FASTEST, "LEGACY_FASTEST"},
        {CFan::knModeLegacy, CFan::knStylePalm, WIND_KIND_LEGACY_PALM, "LEGACY_PALM"},
        {CFan::knModeLegacy, CFan::knStyleNoWind, WIND_KIND_NONE, "OFF"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SWindTestScene scene;
        FanProperty(scene.fan, "Presets:Style")->SetInt(c.m_nStyle);
        FanProperty(scene.fan, "Settings:Mode")->SetInt(c.m_nMode);
        EXPECT_EQ(scene.fan.GetWindKind(), c.m_nKind);
        // Empty parts are dropped so that a closing line break does not count as an eleventh line.
        const QStringList astrLines = scene.fan.GetShaderDefines().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Fatal, because the loop and the direct index below need ten lines to exist.
        ASSERT_EQ(astrLines.size(), 10);
        for (int i = 0; i < 10; ++i)
        {
            const bool bOn = astrLines[i].endsWith(QLatin1String(" 1"));
            // The kind's number is also the index of its line, and exactly that line may end in 1.
            // Reordering the kind constants or the define lines on one side alone breaks this.
            EXPECT_EQ(bOn, i == c.m_nKind) << qPrintable(astrLines[i]);
        }
        EXPECT_EQ(astrLines[c.m_nKind],
                  QStringLiteral("#define AV_WIND_SHADER_MODE_") + QLatin1String(c.m_pName) + QStringLiteral(" 1"));
        // The update step hands the new kind to the state.
        EXPECT_EQ(scene.host.m_state.m_nKind, c.m_nKind);
    }
}

// Raw values can lie outside the offered choices. GetInt must then return a usable choice: no wind
// for the style, visual effects for the mode.
TEST(CFan, StoredPresetOutsideTheChoicesReadsAsNoWind)
{
    SWindTestScene scene;
    ZelProperty* pStyle = FanProperty(scene.fan, "Presets:Style");
    // SetRawValue is used in place of SetInt to get a number into the property that is not among
    // its choices.
    pStyle->SetRawValue(0);
    EXPECT_EQ(pStyle->GetInt(), CFan::knStyleNoWind);
    ZelProperty* pMode = FanProperty(scene.fan, "Settings:Mode");
    pMode->SetRawValue(7);
    EXPECT_EQ(pMode->GetInt(), CFan::knModeVfx);
}

TEST(CFan, OlderAlgorithmSettingUpgradesToAMode)
{
    // Each pair is the algorithm number and the mode number it becomes. Algorithms 0 and 1 share
    // mode 2, so the step cannot be reversed. The modes are literal numbers here, so renumbering
    // the mode constants would show up as a failure.
    const std::int32_t aanCases[][2] = {{0, 2}, {1, 2}, {2, 0}, {3, 3}, {4, 1}};
    for (const auto& anCase : aanCases)
    {
        SCOPED_TRACE(anCase[0]);
        SWindTestScene scene;
        FanProperty(scene.fan, "Settings:Algorithm")->SetInt(anCase[0]);
        // The conversion is a separate call that reads the algorithm property, so that property
        // has to be set first.
        scene.fan.UpgradeAlgorithmToMode();
        EXPECT_EQ(scene.fan.GetMode(), anCase[1]);
    }
}

// A factor of zero must bring distances and speed to 0 without spoiling the density, which has to
// stay a usable number.
TEST(CFan, RescaleByZeroKeepsTheNoiseDensity)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    // A normal rescale comes first, giving a density of 0.5. The same 0.5 after the zero factor
    // shows that the second call left it alone.
    fan.Rescale(2.0f);
    EXPECT_FLOAT_EQ(FanCurve(fan, "Branch Motion:Level 2:Distance")->GetBaseValue(), 8.0f);
    EXPECT_FLOAT_EQ(float(FanProperty(fan, "Rolling:Noise:Density")->GetReal()), 0.5f);
    fan.Rescale(0.0f);
    for (const char* pKey : {"Global Motion:Distance", "Branch Motion:Level 1:Distance", "Branch Motion:Level 2:Distance",
                             "Leaf Motion:Ripple 1:Distance", "Leaf Motion:Ripple 2:Distance",
                             "Frond Motion:Ripple:Distance"})
        EXPECT_EQ(FanCurve(fan, pKey)->GetBaseValue(), 0.0f) << pKey;
    EXPECT_FLOAT_EQ(float(FanProperty(fan, "Rolling:Noise:Density")->GetReal()), 0.5f);
    EXPECT_EQ(FanProperty(fan, "Rolling:Noise:Speed")->GetReal(), 0.0);
    // A zero factor would have wiped out a scaled value, so the remaining 5 shows that this curve
    // does not take part in rescaling.
    EXPECT_FLOAT_EQ(FanCurve(fan, "Leaf Motion:Tumble 1:Flip")->GetBaseValue(), 5.0f);
}

// The style is left at its initial value, no wind. With the legacy mode this reduces the list to
// the two selectors and two actions, so the user can still leave this state.
TEST(CFan, LegacyNoWindShowsOnlyTheModeRows)
{
    SWindTestScene scene;
    FanProperty(scene.fan, "Settings:Mode")->SetInt(CFan::knModeLegacy);
    EXPECT_EQ(ShownKeys(scene.fan),
              (QStringList{QStringLiteral("Settings:Mode"), QStringLiteral("Presets:Style"),
                           QStringLiteral("Settings:Actions:Wind wizard..."), QStringLiteral("Main:Actions:View docs...")}));
}

TEST(CFan, VisibilityFollowsModeAndPreset)
{
    // The two key lists are samples and not complete lists: a row named in neither of them is not
    // checked for that case.
    struct SCase
    {
        const char* m_pName;
        std::int32_t m_nMode;
        std::int32_t m_nStyle;
        std::vector<const char*> m_apShown;
        std::vector<const char*> m_apHidden;
    };
    const SCase aCases[] = {
        {"palm",
         CFan::knModeLegacy,
         CFan::knStylePalm,
         {"Settings:Wind Anchor:Distance scale", "Branch Motion:Level 1:Whip", "Frond Motion:Ripple:Tile",
          "Gusting:Enabled", "Global Motion:Height exponent"},
         {"Leaf Motion:Ripple 1:Distance", "Branch Motion:Level 2:Distance", "Rolling:Enabled",
          "Global Motion:Enabled"}},
        {"best",
         CFan::knModeLegacy,
         CFan::knStyleBest,
         {"Leaf Motion:Tumble 1:Twitch:Sharpness", "Branch Motion:Level 1:Sway freq", "Leaf Motion:Ripple 1:Frequency"},
         {"Leaf Motion:Tumble 2:Flip", "Frond Motion:Ripple:Tile", "Branch Motion:Level 1:Whip"}},
        {"visual effects",
         CFan::knModeVfx,
         CFan::knStyleNoWind,
         {"VFX Branch Motion:Level 3:Bend", "VFX Branch Motion:Shared:Start", "VFX Frond Motion:Group 1:Turbulence:Ripple",
          "Gusting:Frequency", "VFX Branch Motion:Level 2:Disable"},
         {"Main:Quality", "VFX Branch Motion:Shared:Chaos", "VFX Branch Motion:Level 1:Select",
          "VFX Leaf Motion:Group 2:Shimmer", "Settings:Algorithm", "Wind Commands:Copy", "Transform:Rotation:Angle"}},
        {"games",
         CFan::knModeGames,
         CFan::knStyleNoWind,
         {"SDK Ripple Motion:Shimmer", "Main:Actions:Set anatomical weights", "Gusting:Enabled"},
         {"VFX Branch Motion:Level 3:Bend", "Lumberyard:Bending"}},
        {"lumberyard",
         CFan::knModeLumberyard,
         CFan::knStyleNoWind,
         {"Lumberyard:Detail frequency", "Settings:Enabled"},
         {"Gusting:Enabled", "Settings:Strength"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SWindTestScene scene;
        // Mode and style are both written before the first query, as the visibility depends on the
        // pair. Under palm, for example, Whip is shown, and under best it is hidden.
        FanProperty(scene.fan, "Settings:Mode")->SetInt(c.m_nMode);
        FanProperty(scene.fan, "Presets:Style")->SetInt(c.m_nStyle);
        for (const char* pKey : c.m_apShown)
            EXPECT_TRUE(scene.fan.IsPropertyShown(FanProperty(scene.fan, pKey))) << pKey;
        // A hidden row is still a property of the fan, so FanProperty must find it; a missing key
        // fails there instead of counting as hidden.
        for (const char* pKey : c.m_apHidden)
            EXPECT_FALSE(scene.fan.IsPropertyShown(FanProperty(scene.fan, pKey))) << pKey;
    }
}

// A switched-off group keeps its rows in view and disables them, so each case checks for shown and
// not enabled together.
TEST(CFan, SwitchedOffGroupsGreyTheirRows)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    FanProperty(fan, "VFX Branch Motion:Level 3:Disable")->SetBool(true);
    ZelProperty* pBend = FanProperty(fan, "VFX Branch Motion:Level 3:Bend");
    EXPECT_TRUE(fan.IsPropertyShown(pBend));
    EXPECT_FALSE(pBend->IsEnabled());
    // The neighbouring level must stay usable, which proves that the Disable switch reaches its
    // own level and not the whole branch section.
    ZelProperty* pOther = FanProperty(fan, "VFX Branch Motion:Level 2:Bend");
    EXPECT_TRUE(fan.IsPropertyShown(pOther));
    EXPECT_TRUE(pOther->IsEnabled());

    // The mode changes first because the SDK rows are expected to be shown, and the fan starts in
    // visual effects mode.
    FanProperty(fan, "Settings:Mode")->SetInt(CFan::knModeGames);
    FanProperty(fan, "SDK Branch Motion:Level 2:Enabled")->SetBool(false);
    ZelProperty* pStretch = FanProperty(fan, "SDK Branch Motion:Level 2:Stretch limit");
    EXPECT_TRUE(fan.IsPropertyShown(pStretch));
    EXPECT_FALSE(pStretch->IsEnabled());

    FanProperty(fan, "Gusting:Enabled")->SetBool(false);
    ZelProperty* pFrequency = FanProperty(fan, "Gusting:Frequency");
    EXPECT_TRUE(fan.IsPropertyShown(pFrequency));
    EXPECT_FALSE(pFrequency->IsEnabled());
    EXPECT_FALSE(fan.IsGustingEnabled());
}

TEST(CFan, GustAccessorsWriteTheirProperties)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    // The setter obeys the property's limit: 3 is stored as 1.
    fan.SetGustingFrequency(3.0f);
    EXPECT_EQ(fan.GetGustingFrequency(), 1.0f);
    // The low value is deliberately above the high one. Both must read back as written, so the
    // accessors neither swap nor adjust the pair.
    fan.SetGustingStrengthLow(0.3f);
    fan.SetGustingStrengthHigh(0.1f);
    EXPECT_FLOAT_EQ(fan.GetGustingStrengthLow(), 0.3f);
    EXPECT_FLOAT_EQ(fan.GetGustingStrengthHigh(), 0.1f);
    EXPECT_TRUE(fan.IsGustingEnabled());
    FanProperty(fan, "Settings:Mode")->SetInt(CFan::knModeLumberyard);
    // The Gusting:Enabled property was not changed; the mode alone makes the accessor answer
    // false.
    EXPECT_FALSE(fan.IsGustingEnabled());

    float afLumberyard[4] = {};
    // The four results come back through reference arguments, so their order matters. The second
    // is the negative one, -0.1, and the first and last are both 5.
    fan.GetLumberyardSettings(afLumberyard[0], afLumberyard[1], afLumberyard[2], afLumberyard[3]);
    EXPECT_FLOAT_EQ(afLumberyard[0], 5.0f);
    EXPECT_FLOAT_EQ(afLumberyard[1], -0.1f);
    EXPECT_FLOAT_EQ(afLumberyard[2], 0.1f);
    EXPECT_FLOAT_EQ(afLumberyard[3], 5.0f);
}

// The scale is taken from the state's model scalars in visual effects mode, here 3, and is 1 in
// games mode.
TEST(CFan, TreeHeightAndModelScaleForTheWizard)
{
    SWindTestScene scene;
    scene.host.m_state.m_sVfx.m_afModelScalars[0] = 3.0f;
    float fHeight = 0.0f;
    float fScale = 0.0f;
    scene.fan.GetTreeHeightAndModelScale(fHeight, fScale);
    EXPECT_EQ(fHeight, 10.0f);
    EXPECT_EQ(fScale, 3.0f);

    // An empty box stands for a tree without geometry and must give a height of 0. It is assigned
    // straight to the host, so Refresh follows before the values are read.
    scene.host.m_box = SBox();
    FanProperty(scene.fan, "Settings:Mode")->SetInt(CFan::knModeGames);
    scene.fan.Refresh();
    scene.fan.GetTreeHeightAndModelScale(fHeight, fScale);
    EXPECT_EQ(fHeight, 0.0f);
    EXPECT_EQ(fScale, 1.0f);
}

// Disables the rows themselves, in the initial mode and without touching the Rolling:Enabled
// value.
TEST(CFan, HiddenRollingRowsStayGrey)
{
    SWindTestScene scene;
    scene.fan.HideRollingProperties();
    EXPECT_FALSE(FanProperty(scene.fan, "Rolling:Noise:Speed")->IsEnabled());
    EXPECT_FALSE(FanProperty(scene.fan, "Rolling:Enabled")->IsEnabled());
}
