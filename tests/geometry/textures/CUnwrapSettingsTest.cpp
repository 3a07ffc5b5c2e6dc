/*
 * Tests the unwrap settings against a loaded sample tree: how the size is converted and limited,
 * which rows each control mode lists, and how generators map to rows. The settings are one shared
 * instance, and each test begins with Instance(true) and expects the starting values after it.
 * SetModel comes before the checks on rows, because their labels come from the model in the
 * material and generator modes.
 */
#include "geometry/textures/CUnwrapSettings.h"

#include "assets/CAssets.h"
#include "model/generators/CGenerator.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class CUnwrapSettingsTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the model
    // without checking the load.
    void SetUp() override { ASSERT_TRUE(m_tree.Load("Learning/Bare_tree.avp")); }
    SSampleTree m_tree;
};

TEST_F(CUnwrapSettingsTest, FirstModelConvertsTheSizeAndTheLayoutRescalesOnlyOnAChange)
{
    CUnwrapSettings& settings = CUnwrapSettings::Instance(true);
    EXPECT_EQ(settings.GetSize(), 512);
    // The first model multiplies the starting size by four, 512 to 2048, which lies within the
    // maximum of 4096.
    settings.SetModel(&m_tree.Model(), 4096);
    EXPECT_EQ(settings.GetSize(), 2048);
    EXPECT_EQ(settings.GetMaxSize(), 4096);
    EXPECT_EQ(settings.SizeLabel(), "Size");
    // A second model keeps the size.
    settings.SetModel(&m_tree.Model(), 4096);
    EXPECT_EQ(settings.GetSize(), 2048);

    struct SStep
    {
        bool m_bAtlas;
        int m_nSize;
        const char* m_szLabel;
    };
    // Each layout comes twice in a row: the first call is a change and rescales by four, 2048 to
    // 512 or back, and the second must leave the size alone.
    const SStep aSteps[] = {{false, 512, "Tile Size"}, {false, 512, "Tile Size"}, {true, 2048, "Size"},
                            {true, 2048, "Size"}};
    for (const SStep& step : aSteps)
    {
        settings.UpdateType(step.m_bAtlas);
        EXPECT_EQ(settings.GetSize(), step.m_nSize);
        EXPECT_EQ(settings.SizeLabel(), step.m_szLabel);
        EXPECT_EQ(settings.UsesUdimLayout(), !step.m_bAtlas);
        EXPECT_EQ(settings.GetBakeSize(), step.m_nSize);
    }
    // A quarter would fall below the minimum.
    settings.SetSize(128);
    // The last step left the atlas layout on, so this is a real change; 128 / 4 = 32 is not
    // applied and the size stays.
    settings.UpdateType(false);
    EXPECT_EQ(settings.GetSize(), 128);
    // Without a known maximum the card's limit is taken as 8192.
    settings.SetModel(&m_tree.Model(), 0);
    settings.SetSize(100000);
    EXPECT_EQ(settings.GetSize(), 8192);
}

TEST_F(CUnwrapSettingsTest, RowsByControlModeAndTheirQueries)
{
    CUnwrapSettings& settings = CUnwrapSettings::Instance(true);
    settings.SetModel(&m_tree.Model(), 8192);
    ASSERT_EQ(settings.GetControlMode(), 0);
    std::vector<QString> astrLabels;
    for (const CUnwrapSettings::SRow& row : settings.Rows())
    {
        astrLabels.push_back(row.m_strLabel);
        EXPECT_FALSE(row.m_bUnwrapped);
        // Scales are held in thousandths, so 1000 reads as 1.0 from GetRowScale.
        EXPECT_EQ(row.m_nScale, 1000);
    }
    EXPECT_EQ(astrLabels, (std::vector<QString>{"Branches", "SubD branches", "Caps", "Fronds", "Leaves",
                                                "Facing leaves", "Meshes"}));
    EXPECT_FLOAT_EQ(settings.GetRowScale(3), 1.0f);
    EXPECT_FALSE(settings.IsRowUnwrapped(3));
    settings.SetRowEnabled(3, true);
    EXPECT_TRUE(settings.IsRowUnwrapped(3));

    struct SCase
    {
        int m_nRow;
        float m_fValue;
        float m_fWeight;
    };
    // Values are clamped to 0 to 1: 1.7 becomes 1 and -0.2 becomes 0. Rows 7 and -1 lie outside
    // the seven rows, 0 to 6, so setting them has no effect and their scale reads as 1.
    const SCase aCases[] = {{0, 1.7f, 1.0f}, {1, -0.2f, 0.0f}, {2, 0.25f, 0.25f}, {7, 0.3f, 1.0f}, {-1, 0.3f, 1.0f}};
    for (const SCase& c : aCases)
    {
        settings.SetRowSlider(c.m_nRow, c.m_fValue);
        EXPECT_FLOAT_EQ(settings.GetRowScale(c.m_nRow), c.m_fWeight) << c.m_nRow;
    }
    EXPECT_FALSE(settings.IsRowUnwrapped(7));

    // The flag picks a whole set of defaults: with true, the favor area is 100 and the rows switch
    // to one per material, in the order of the assets.
    settings.SetDefaults(4096, true);
    EXPECT_EQ(settings.GetFavorArea(), 100);
    EXPECT_TRUE(settings.IsAtlasLayout());
    EXPECT_EQ(settings.GetSize(), 4096);
    EXPECT_EQ(settings.GetControlMode(), 1);
    const auto& materials = m_tree.Model().GetAssets()->GetMaterials();
    // Both sizes are settled first, as the loop indexes the rows by material.
    ASSERT_FALSE(materials.empty());
    ASSERT_EQ(settings.Rows().size(), materials.size());
    for (std::size_t i = 0; i < materials.size(); ++i)
        EXPECT_EQ(settings.Rows()[i].m_strLabel.toStdString(), materials[i].Name);
    settings.SetDefaults(512, false);
    EXPECT_EQ(settings.GetFavorArea(), 50);
}

TEST_F(CUnwrapSettingsTest, GeneratorRowsFollowTheRowsAndAnUnlistedGeneratorHasNone)
{
    CUnwrapSettings& settings = CUnwrapSettings::Instance(true);
    settings.SetModel(&m_tree.Model(), 8192);
    CGenerator* pStart = m_tree.Model().GetTreeGenerator();
    ASSERT_NE(pStart, nullptr);
    std::vector<CGenerator*> apListed;
    m_tree.Model().GetDescendantGenerators(pStart, apListed);
    std::vector<CGenerator*> apGenerators;
    // Keeps the first place of each generator and drops repeats, since the settings hold one row
    // per generator: A, B, A becomes A, B.
    for (CGenerator* pGenerator : apListed)
        if (std::find(apGenerators.begin(), apGenerators.end(), pGenerator) == apGenerators.end())
            apGenerators.push_back(pGenerator);
    // Index 1 is used below, so two generators are needed.
    ASSERT_GE(apGenerators.size(), 2u);
    // Not yet in generator mode: no generator has a row.
    EXPECT_EQ(settings.GetGeneratorRow(apGenerators[1]), -1);
    // Builds the rows and the map from generator to row together, so a row's index is also the
    // generator's place in the list.
    settings.SetControlMode(CUnwrapSettings::CONTROL_GENERATOR);
    ASSERT_EQ(settings.Rows().size(), apGenerators.size());
    for (std::size_t i = 0; i < apGenerators.size(); ++i)
    {
        EXPECT_EQ(settings.GetGeneratorRow(apGenerators[i]), int(i));
        EXPECT_EQ(settings.Rows()[i].m_strLabel, apGenerators[i]->GetName());
    }
    EXPECT_EQ(settings.GetGeneratorRow(nullptr), -1);
    // Leaving generator mode drops the map with the rows.
    settings.SetControlMode(CUnwrapSettings::CONTROL_MATERIAL);
    EXPECT_EQ(settings.GetGeneratorRow(apGenerators[1]), -1);
}
} // namespace
