/*
 * Checks that materials of older documents, which kept their colours in a separate ColorSet
 * element, arrive as current materials. Each reading test feeds a short section to
 * ReadAssetSection and looks at the map slots that result. The colour set has to be read before
 * the material that refers to it, because it is looked up at the moment the material is read. The
 * expected numbers are spelled out as formulas, so they also record how shininess, specular and
 * transmission are converted.
 */
#include "assets/CAssets.h"

#include "tests/assets/AssetDocumentTestApp.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace
{

// Returns a reference into assets, which has to outlive it. The count is checked with EXPECT
// because ASSERT works only in functions that return void.
const CAssets::SMaterial& OnlyMaterial(const CAssets& assets)
{
    EXPECT_EQ(assets.GetMaterials().size(), 1u);
    return assets.GetMaterials().front();
}

// Colours of older documents are decimal ints, red in the low byte.
const char* const kpColorSet = "<ColorSet ID=\"2\" Name=\"Warm\">"
                               "<Diffuse>-16744193</Diffuse>"      // 0xFF0080FF: red 255, green 128, blue 0
                               "<Specular>-13408615</Specular>"    // 0xFF336699: 153, 102, 51
                               "<Shininess>64</Shininess>"
                               "<Transmission>-13085584</Transmission>"   // 0xFF385470: 112, 84, 56
                               "<Culling>1</Culling></ColorSet>";

} // namespace

TEST(CAssetsDocumentLegacy, LayerNamesOfTheOlderMaterial)
{
    EXPECT_STREQ(CAssets::GetLegacyTextureLayerName(0), "Diffuse");
    EXPECT_STREQ(CAssets::GetLegacyTextureLayerName(1), "Normal");
    EXPECT_STREQ(CAssets::GetLegacyTextureLayerName(2), "Specular");
    EXPECT_STREQ(CAssets::GetLegacyTextureLayerName(3), "Detail");
    EXPECT_STREQ(CAssets::GetLegacyTextureLayerName(4), "DetailNormal");
    // An index past the last layer gives an empty string rather than null.
    EXPECT_STREQ(CAssets::GetLegacyTextureLayerName(5), "");
}

TEST(CAssetsDocumentLegacy, MaterialWithItsColourSetIsUpgraded)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    ASSERT_TRUE(ReadAssetSection(
        assets, AssetSection(std::string(kpColorSet) +
                             "<Material ID=\"5\" Name=\"Leaf\"><UserData>ud</UserData><ColorID>2</ColorID>"
                             "<UnwrapScale>3</UnwrapScale><Textures><Diffuse Enabled=\"false\">leaf.png</Diffuse>"
                             "<Normal>*C:/abs/n.png</Normal><Specular>s.png</Specular></Textures></Material>")));
    const CAssets::SMaterial& m = OnlyMaterial(assets);
    EXPECT_EQ(m.ID, 5);
    EXPECT_EQ(m.Name, "Leaf");
    EXPECT_EQ(m.UserData, "ud");
    EXPECT_EQ(m.UnwrapScale, 3.0f);
    // Culling 1 in the colour set becomes a material that is not two-sided.
    EXPECT_FALSE(m.TwoSided);
    // The older diffuse texture fills two slots, colour and opacity, and is taken even though it
    // is marked Enabled="false".
    EXPECT_EQ(m.Maps[CAssets::SLOT_COLOR].TexFilename, "/models/oak/leaf.png");
    EXPECT_EQ(m.Maps[CAssets::SLOT_OPACITY].TexFilename, "/models/oak/leaf.png");
    EXPECT_EQ(m.Maps[CAssets::SLOT_OPACITY].TexSource, 4);
    // The star marks a name to be taken as written, so it is removed and no document folder is
    // added.
    EXPECT_EQ(m.Maps[CAssets::SLOT_NORMAL].TexFilename, "C:/abs/n.png");
    // The older specular texture has no successor: its name is dropped and only the specular
    // colour carries over.
    EXPECT_EQ(m.Maps[CAssets::SLOT_SPECULAR].TexFilename, "");

    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_COLOR].ColorX, 1.0f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_COLOR].ColorY, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_COLOR].ColorZ, 0.0f);
    // Shininess goes through a logarithm: log2(64) = 6, and (6 - 2) * 0.1 = 0.4.
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_GLOSS].ColorX, 0.4f);
    // Specular is squeezed into a narrow band around 0.75: red 153 / 255 = 0.6 gives (0.6 - 0.5) *
    // 0.1 + 0.75 = 0.76. Green 0.4 and blue 0.2 give 0.74 and 0.72.
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SPECULAR].ColorX, 0.76f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SPECULAR].ColorY, 0.74f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SPECULAR].ColorZ, 0.72f);
    // Transmission 112, 84, 56 is converted to 146, 120, 93.
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SUBSURFACE_AMOUNT].ColorX, 146.0f / 255.0f * 0.5f);
    // The colour is divided by its largest channel, 146, and then averaged with 0.75, 1 and 0.25.
    // Red is the largest here, so it gives (1 + 0.75) / 2 = 0.875. The brightness lost in the
    // division is kept in the amount slot above.
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SUBSURFACE_COLOR].ColorX, 0.875f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SUBSURFACE_COLOR].ColorY, (120.0f / 146.0f + 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SUBSURFACE_COLOR].ColorZ, (93.0f / 146.0f + 0.25f) * 0.5f);

    // Only the current element is ever written.
    const std::string strText = WriteAssetSection(assets);
    EXPECT_NE(strText.find("<Material_v8 ID=\"5\" Name=\"Leaf\">"), std::string::npos);
    EXPECT_EQ(strText.find("ColorSet"), std::string::npos);
    // The space after the name matters: without it the search would also find Material_v8.
    EXPECT_EQ(strText.find("<Material "), std::string::npos);
}

// An empty ColorSet is not the same as none: its own defaults are converted like stored values.
// They are white diffuse, shininess 13.7, specular 25 and transmission 84 in each channel, and
// culling is off.
TEST(CAssetsDocumentLegacy, ColourSetDefaultsAreUpgradedToo)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    ASSERT_TRUE(ReadAssetSection(assets, AssetSection("<ColorSet ID=\"1\" Name=\"Plain\"/>"
                                                      "<Material ID=\"0\" Name=\"M\"><ColorID>1</ColorID></Material>")));
    const CAssets::SMaterial& m = OnlyMaterial(assets);
    EXPECT_TRUE(m.TwoSided);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_COLOR].ColorX, 1.0f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_COLOR].ColorZ, 1.0f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_GLOSS].ColorX, (std::log2(13.7f) - 2.0f) * 0.1f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SPECULAR].ColorX, (25.0f / 255.0f - 0.5f) * 0.1f + 0.75f);
    // 0xFF545454 becomes 120 grey: the colour is pure and the amount half of it.
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SUBSURFACE_AMOUNT].ColorX, 120.0f / 255.0f * 0.5f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SUBSURFACE_COLOR].ColorX, 0.875f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SUBSURFACE_COLOR].ColorY, 1.0f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SUBSURFACE_COLOR].ColorZ, 0.625f);
}

// UseSpecular false leaves gloss and specular at the defaults of a new material instead of
// converting the colour set's values. The Transmission_v6.0 flag says that the colour is already
// in the current form, so 112 is not raised to 146 a second time.
TEST(CAssetsDocumentLegacy, SwitchesAndTheCurrentTransmissionFormAreHonoured)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    const CAssets::SMaterial defaults;
    ASSERT_TRUE(ReadAssetSection(
        assets, AssetSection("<ColorSet ID=\"3\" Name=\"Off\"><UseSpecular>false</UseSpecular>"
                             "<Transmission>-13085584</Transmission><Transmission_v6.0>true</Transmission_v6.0>"
                             "</ColorSet><Material ID=\"1\" Name=\"M\"><ColorID>3</ColorID></Material>")));
    const CAssets::SMaterial& m = OnlyMaterial(assets);
    EXPECT_EQ(m.Maps[CAssets::SLOT_GLOSS].ColorX, defaults.Maps[CAssets::SLOT_GLOSS].ColorX);
    EXPECT_EQ(m.Maps[CAssets::SLOT_SPECULAR].ColorX, defaults.Maps[CAssets::SLOT_SPECULAR].ColorX);
    // Taken as stored: 112, 84, 56.
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SUBSURFACE_AMOUNT].ColorX, 112.0f / 255.0f * 0.5f);
    EXPECT_FLOAT_EQ(m.Maps[CAssets::SLOT_SUBSURFACE_COLOR].ColorY, (84.0f / 112.0f + 1.0f) * 0.5f);
}

TEST(CAssetsDocumentLegacy, ColourSetDefinedLaterOrMissingLeavesTheMaterialTwoSided)
{
    CAssetDocumentApp app;
    const CAssets::SMaterial defaults;
    // The late colour set would be noticed if it were applied: its diffuse is 0, so red would be
    // 0, and its culling would turn TwoSided off. The second section names an ID that no colour
    // set has.
    const char* const apSections[] = {
        "<Material ID=\"1\" Name=\"M\"><ColorID>2</ColorID></Material><ColorSet ID=\"2\" Name=\"Late\">"
        "<Culling>1</Culling><Diffuse>0</Diffuse></ColorSet>",
        "<Material ID=\"1\" Name=\"M\"><ColorID>9</ColorID></Material>",
    };
    for (const char* pSection : apSections)
    {
        SCOPED_TRACE(pSection);
        CAssets assets(nullptr);
        ASSERT_TRUE(ReadAssetSection(assets, AssetSection(pSection)));
        const CAssets::SMaterial& m = OnlyMaterial(assets);
        EXPECT_TRUE(m.TwoSided);
        EXPECT_EQ(m.Maps[CAssets::SLOT_COLOR].ColorX, defaults.Maps[CAssets::SLOT_COLOR].ColorX);
    }
}

TEST(CAssetsDocumentLegacy, ImportGivesTheUpgradedMaterialANewId)
{
    CAssetDocumentApp app;
    CAssets assets(nullptr);
    // Takes ID 5 before the import, so the incoming material cannot keep its own.
    assets.AddMaterial("Resident", 5);
    SAssetImportMaps maps;
    SImportOptions options;
    ASSERT_TRUE(ReadAssetSection(assets, AssetSection("<Material ID=\"5\" Name=\"Old\"/>"), &maps, &options));
    ASSERT_EQ(assets.GetMaterials().size(), 2u);
    ASSERT_EQ(maps.m_mMaterials.size(), 1u);
    // The map leads from the ID in the document to the one given here. Whatever else is imported
    // and refers to material 5 has to go through it, or it would end up on the resident.
    EXPECT_NE(maps.m_mMaterials.at(5), 5);
    EXPECT_EQ(assets.GetMaterials()[1].ID, maps.m_mMaterials.at(5));

    SImportOptions noMaterials;
    noMaterials.m_bImportMaterials = false;
    SAssetImportMaps none;
    // With materials switched off the read still succeeds, but it adds nothing and records no ID.
    ASSERT_TRUE(ReadAssetSection(assets, AssetSection("<Material ID=\"6\" Name=\"Older\"/>"), &none, &noMaterials));
    EXPECT_EQ(assets.GetMaterials().size(), 2u);
    EXPECT_TRUE(none.m_mMaterials.empty());
}
