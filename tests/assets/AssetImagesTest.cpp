/*
 * Checks how CAssets turns image files into grids of floats for masks, roughness and material
 * height maps. The image tests write small PNGs into a test folder, fill in the settings of a mask
 * or roughness, call the static loader and read the grid it leaves in m_pSamples. Some objects are
 * loaded more than once, because a reload has to start from the file again and a failed one has to
 * leave no grid. The height map tests write no picture: they set a texture name and the refresh
 * flag on a material and look at what one update does to them.
 */
#include "assets/CAssets.h"

#include "tests/framework/ImageTestFiles.h"

#include <QFile>

#include <vector>

#include <gtest/gtest.h>

namespace
{

std::vector<float> Samples(const float* pSamples, uint32_t nWidth, uint32_t nHeight)
{
    // The width is widened before the multiplication, so the count is not computed in 32 bits.
    return std::vector<float>(pSamples, pSamples + size_t(nWidth) * nHeight);
}

// Left half red 64, right half red 128: 0.25098 and 0.50196.
std::string SaveHalves(const CImageTestFolder& folder)
{
    const std::string strPath = folder.Path("halves.png");
    EXPECT_TRUE(SaveTestBitmap(
        MakeTestBitmap(8, 4, 24, [](int x, int) { return std::vector<uint8_t>{0, 0, uint8_t(x < 4 ? 64 : 128), 0}; }),
        FIF_PNG, strPath));
    return strPath;
}

// Owns the grid the loader allocates, so it is freed even when an ASSERT leaves the test early.
// After a failed load the pointer is null, and delete[] accepts that.
struct SRoughness : CAssets::SRoughness
{
    ~SRoughness() override { delete[] m_pSamples; }
};

struct SMask : CAssets::SMask
{
    ~SMask() override { delete[] m_pSamples; }
};

} // namespace

TEST(AssetImages, MaskReadsItsChannel)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("red.png");
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(4, 4, 24, [](int, int) { return std::vector<uint8_t>{0, 0, 255, 0}; }),
                               FIF_PNG, strPath));
    SMask mask;
    mask.Filename = strPath;
    ASSERT_TRUE(CAssets::LoadMaskImage(mask));
    EXPECT_EQ(mask.m_nWidth, 4u);
    EXPECT_EQ(mask.m_nHeight, 4u);
    // The channel is still at its default here, which averages the three colours: pure red gives
    // (1 + 0 + 0) / 3.
    for (float fValue : Samples(mask.m_pSamples, 4, 4))
        EXPECT_FLOAT_EQ(fValue, 1.0f / 3.0f);
    // Loading again into the same object must replace the averaged grid; channel 3 holds nothing
    // in a pure red picture.
    mask.Channel = 3;
    ASSERT_TRUE(CAssets::LoadMaskImage(mask));
    EXPECT_FLOAT_EQ(mask.m_pSamples[5], 0.0f);

    // The object still holds a grid from the previous load. A failure has to clear pointer and
    // size together, or the old values would pass for those of the missing file.
    mask.Filename = folder.Path("missing.png");
    EXPECT_FALSE(CAssets::LoadMaskImage(mask));
    EXPECT_EQ(mask.m_pSamples, nullptr);
    EXPECT_EQ(mask.m_nWidth, 0u);
}

TEST(AssetImages, RoughnessAppliesBrightnessContrastAndNormalize)
{
    CImageTestFolder folder;
    const std::string strPath = SaveHalves(folder);
    const float fLeft = 64.0f / 255.0f;
    const float fRight = 128.0f / 255.0f;
    struct SCase
    {
        const char* m_pName;
        float m_fBrightness;
        float m_fContrast;
        bool m_bNormalize;
        float m_fLeft;
        float m_fRight;
    };
    // Contrast turns around 0.5, and its two signs use different slopes: -0.5 halves the distance,
    // so 0.25098 becomes 0.37549, while 0.5 triples it, so 0.25098 becomes -0.24706 and is clamped
    // to 0. Normalising comes last: brightness 0.3 gives 0.55098 and 0.80196, which are then
    // stretched to 0 and 1.
    const SCase aCases[] = {
        {"plain", 0.0f, 0.0f, false, fLeft, fRight},
        {"brighter", 0.1f, 0.0f, false, fLeft + 0.1f, fRight + 0.1f},
        {"darker, clamped", -0.4f, 0.0f, false, 0.0f, fRight - 0.4f},
        {"less contrast", 0.0f, -0.5f, false, (fLeft - 0.5f) * 0.5f + 0.5f, (fRight - 0.5f) * 0.5f + 0.5f},
        {"more contrast", 0.0f, 0.5f, false, 0.0f, (fRight - 0.5f) * 3.0f + 0.5f},
        {"normalised", 0.0f, 0.0f, true, 0.0f, 1.0f},
        {"normalised after brightness", 0.3f, 0.0f, true, 0.0f, 1.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SRoughness roughness;
        roughness.Filename = strPath;
        roughness.Channel = 1;
        roughness.Brightness = c.m_fBrightness;
        roughness.Contrast = c.m_fContrast;
        roughness.Normalize = c.m_bNormalize;
        ASSERT_TRUE(CAssets::LoadRoughnessImage(roughness));
        ASSERT_EQ(roughness.m_nWidth, 8u);
        // Samples 0 and 7 are the two ends of one row, one in each half of the picture. All rows
        // are alike, so the row order does not matter.
        EXPECT_NEAR(roughness.m_pSamples[0], c.m_fLeft, 1e-6f);
        EXPECT_NEAR(roughness.m_pSamples[7], c.m_fRight, 1e-6f);
    }
}

// Stretching divides by the distance between the lowest and highest value, which is 0 for a
// picture of one colour.
TEST(AssetImages, RoughnessNormalizeNeedsASpan)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("almost_flat.png");
    // Red 100 and 100 + 0: no span; both values stay as adjusted.
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(4, 4, 24, [](int, int) { return std::vector<uint8_t>{0, 0, 100, 0}; }),
                               FIF_PNG, strPath));
    SRoughness roughness;
    roughness.Filename = strPath;
    roughness.Channel = 1;
    roughness.Normalize = true;
    ASSERT_TRUE(CAssets::LoadRoughnessImage(roughness));
    EXPECT_FLOAT_EQ(roughness.m_pSamples[0], 100.0f / 255.0f);
    // Contrast 0 with brightness pushing everything to 1: still no span.
    roughness.Brightness = 1.0f;
    // 100 / 255 + 1 is about 1.39 and is clamped to 1 in every cell.
    ASSERT_TRUE(CAssets::LoadRoughnessImage(roughness));
    EXPECT_FLOAT_EQ(roughness.m_pSamples[15], 1.0f);
}

TEST(AssetImages, RereadingKeepsTheSettingsAndStartsFromTheFile)
{
    CImageTestFolder folder;
    const std::string strPath = SaveHalves(folder);
    SRoughness roughness;
    roughness.Filename = strPath;
    roughness.Channel = 1;
    roughness.Brightness = 0.1f;
    roughness.Contrast = 0.25f;
    roughness.Normalize = false;
    ASSERT_TRUE(CAssets::LoadRoughnessImage(roughness));
    // Copied out, because the next load replaces the grid behind the pointer.
    const std::vector<float> afFirst = Samples(roughness.m_pSamples, 8, 4);
    ASSERT_TRUE(CAssets::LoadRoughnessImage(roughness));
    EXPECT_EQ(Samples(roughness.m_pSamples, 8, 4), afFirst); // not adjusted twice
    EXPECT_EQ(roughness.Brightness, 0.1f);
    EXPECT_EQ(roughness.Contrast, 0.25f);
    EXPECT_FALSE(roughness.Normalize);
    EXPECT_EQ(roughness.Channel, 1);

    // Changed settings act on the file's values, not on the adjusted ones.
    roughness.Normalize = true;
    ASSERT_TRUE(CAssets::LoadRoughnessImage(roughness));
    EXPECT_FLOAT_EQ(roughness.m_pSamples[0], 0.0f);
    EXPECT_FLOAT_EQ(roughness.m_pSamples[7], 1.0f);

    // A reload that fails empties the grid but keeps every setting.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(strPath)));
    EXPECT_FALSE(CAssets::LoadRoughnessImage(roughness));
    EXPECT_EQ(roughness.m_pSamples, nullptr);
    EXPECT_EQ(roughness.Filename, strPath);
    EXPECT_EQ(roughness.Brightness, 0.1f);
    EXPECT_EQ(roughness.Contrast, 0.25f);
    EXPECT_TRUE(roughness.Normalize);
}

TEST(CAssetsHeightMaps, MaterialWithoutItsTextureIsMarkedDoneAndKeepsNoSamples)
{
    CAssets assets(nullptr);
    // AddMaterial returns the index of the new entry, not its ID, which is 7 here.
    CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("Bark", 7)];
    material.Maps[CAssets::SLOT_HEIGHT].TexFilename = "bark_height.png";
    // A new material starts out marked; without the mark the update would pass it over and prove
    // nothing.
    ASSERT_TRUE(material.m_bRefreshHeightMap);

    assets.UpdateMaterialHeightMaps();

    // The mark goes even though no texture was found, so a missing file is not tried again at
    // every update. The name and channel are still taken over.
    EXPECT_FALSE(material.m_bRefreshHeightMap);
    EXPECT_EQ(material.m_HeightMap.Channel, 4);
    EXPECT_EQ(material.m_HeightMap.Filename, "bark_height.png");
    EXPECT_EQ(material.m_HeightMap.m_pSamples, nullptr);
}

TEST(CAssetsHeightMaps, MaterialNotMarkedIsLeftAlone)
{
    CAssets assets(nullptr);
    CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("Leaf", 8)];
    material.Maps[CAssets::SLOT_HEIGHT].TexFilename = "leaf_height.png";
    material.m_bRefreshHeightMap = false;

    assets.UpdateMaterialHeightMaps();

    // An update that had touched the material would have left channel 4 and the texture's name, as
    // in the test above.
    EXPECT_EQ(material.m_HeightMap.Channel, 0);
    EXPECT_EQ(material.m_HeightMap.Filename, "");
}
