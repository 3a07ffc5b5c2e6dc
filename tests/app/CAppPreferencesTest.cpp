/*
 * Checks how a scene scale is matched to a unit, and how preferences pass through a QSettings
 * store. The scale is the height of a six-foot figure counted in the unit, so the number alone
 * identifies the unit. The second test saves and reloads one set of values, then spoils some keys
 * in the same store and loads again.
 */
#include "framework/CAppPreferences.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(CAppPreferences, SceneUnitTable)
{
    struct SCase
    {
        float m_fScale;
        int m_nUnit;
    };
    // The smallest distance wins: 2.1 is 0.1 from the yard's 2.0 but about 0.27 from the metre's
    // 1.8288. There is no distance limit, so 0 falls to the smallest reference and 1000 to the
    // largest. NaN has no distance to compare and must give the foot.
    const SCase aCases[] = {{6.0f, CAppPreferences::UNIT_FOOT},      {1.8288f, CAppPreferences::UNIT_METER},
                            {180.0f, CAppPreferences::UNIT_CENTIMETER}, {72.0f, CAppPreferences::UNIT_INCH},
                            {2.1f, CAppPreferences::UNIT_YARD},      {0.0f, CAppPreferences::UNIT_MILE},
                            {1000.0f, CAppPreferences::UNIT_CENTIMETER},
                            {std::numeric_limits<float>::quiet_NaN(), CAppPreferences::UNIT_FOOT}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_fScale);
        EXPECT_EQ(CAppPreferences::NearestSceneUnit(test.m_fScale), test.m_nUnit);
    }
    // Ties go to the first unit of the table: 0.0018288 and 0.00113636 are equally far from their middle.
    EXPECT_EQ(CAppPreferences::NearestSceneUnit((0.0018288f + 0.00113636f) * 0.5f), CAppPreferences::UNIT_KILOMETER);
    EXPECT_FLOAT_EQ(CAppPreferences::SceneUnitFactor(CAppPreferences::UNIT_MILE), 1609.344f);
    // An index outside the table, above or below, is answered with the foot's row: 0.3048 metres
    // per unit and a figure 6 units high.
    EXPECT_FLOAT_EQ(CAppPreferences::SceneUnitFactor(99), 0.3048f);
    EXPECT_FLOAT_EQ(CAppPreferences::SceneUnitMetres(-1), 6.0f);
    EXPECT_EQ(CAppPreferences::SceneUnitName(CAppPreferences::UNIT_CENTIMETER), QStringLiteral("Centimeter"));
    // Every unit's reference length is the six-foot figure in metres.
    for (int i = 0; i < CAppPreferences::UNIT_COUNT; ++i)
        EXPECT_NEAR(CAppPreferences::SceneUnitMetres(i) * CAppPreferences::SceneUnitFactor(i), 1.8288f, 1e-4f) << i;
}

TEST(CAppPreferences, SavedValuesReadBackAndBadOnesKeepDefaults)
{
    QTemporaryDir folder;
    // An explicit file in the temporary folder keeps the test away from the user's own settings.
    // Declared after the folder, the store is destroyed first, while its file can still be
    // written.
    QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);
    CAppPreferences preferences;
    preferences.m_bReversePanning = true;
    preferences.m_eControlScheme = 2;
    preferences.m_nAutosaveMinutes = 0;
    preferences.m_fSceneUnitScale = CAppPreferences::SceneUnitMetres(CAppPreferences::UNIT_METER);
    preferences.m_nMaxTextureResolution = 512;
    preferences.m_bCacheShadersToDisk = false;
    preferences.m_nWindowMessageStyle = 3;
    preferences.m_bWindowMessageFull = false;
    preferences.m_eMaterialLoadOtherMaps = 2;
    preferences.Save(settings);

    CAppPreferences loaded;
    loaded.Load(settings);
    EXPECT_TRUE(loaded.m_bReversePanning);
    EXPECT_EQ(loaded.m_eControlScheme, 2);
    EXPECT_EQ(loaded.m_nAutosaveMinutes, 0);
    EXPECT_FLOAT_EQ(loaded.m_fSceneUnitScale, 1.8288f);
    EXPECT_EQ(loaded.m_nMaxTextureResolution, 512);
    EXPECT_FALSE(loaded.m_bCacheShadersToDisk);
    EXPECT_EQ(loaded.m_nWindowMessageStyle, 3);
    EXPECT_FALSE(loaded.m_bWindowMessageFull);
    EXPECT_EQ(loaded.m_eMaterialLoadOtherMaps, 2);
    // Reading the raw keys pins their spelling; a rename made in both Save and Load would pass the
    // checks above yet lose stored preferences.
    EXPECT_EQ(settings.value("preferences/m_bReversePanning").toBool(), true);
    EXPECT_EQ(settings.value("preferences/m_eMaterialLoadOtherMaps").toInt(), 2);

    settings.setValue("preferences/m_eControlScheme", 7);
    // This key has no "m_n" prefix; under another spelling the 3 saved earlier would still be
    // loaded.
    settings.setValue("preferences/WindowMessageStyle", -1);
    settings.setValue("preferences/m_nMaxTextureResolution", "huge");
    settings.setValue("preferences/m_fSceneUnitScale", 5.5);
    // 2 was accepted above, so 3 is the first value past the range, and it must load as 0.
    settings.setValue("preferences/m_eMaterialLoadOtherMaps", 3);
    CAppPreferences damaged;
    damaged.Load(settings);
    const CAppPreferences defaults;
    EXPECT_EQ(damaged.m_eControlScheme, defaults.m_eControlScheme);
    EXPECT_EQ(damaged.m_nWindowMessageStyle, defaults.m_nWindowMessageStyle);
    EXPECT_EQ(damaged.m_nMaxTextureResolution, defaults.m_nMaxTextureResolution);
    EXPECT_EQ(damaged.m_eMaterialLoadOtherMaps, 0);
    // A scale between the table's entries snaps to the nearest unit.
    EXPECT_FLOAT_EQ(damaged.m_fSceneUnitScale, 6.0f);
}
