/*
 * Checks how height samples are read back from the alpha channel of OpenGL textures, using small 4
 * x 2 uploads whose alphas are known. The fixture makes a context current, builds the textures and
 * deletes them again. Most tests pass a texture, a slot of adjustments and a height map straight
 * to ReadBackHeightMap, then compare the floats with values worked out by hand. The last goes
 * through a material instead, where a refresh mark leads to the same kind of read.
 */
#include "assets/CAssets.h"

#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/TestGLContext.h"

#include <GL/glew.h>

#include <vector>

#include <gtest/gtest.h>

namespace
{

class COpenGLApp : public CCaptureConsoleApp
{
public:
    bool m_bAllowed = true;
    bool IsOpenGLAllowed() override { return m_bAllowed; }
};

// Owns its samples: the destructor releases them with delete[], so a buffer placed in m_pSamples
// must come from new[].
struct SHeightMap : CAssets::SRoughness
{
    ~SHeightMap() override { delete[] m_pSamples; }
};

class AssetImagesGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp here with m_bCurrent still false; TearDown runs even so,
        // and the flag keeps it from releasing a context that was not made current.
        ASSERT_TRUE(CTestGLContext::MakeCurrent()) << "no OpenGL context";
        m_bCurrent = true;
        // Drains errors left by earlier GL calls, so that a later glGetError check reports only
        // this test's own.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    void TearDown() override
    {
        // Textures go first, while their context is still current.
        for (GLuint nName : m_anTextures)
            glDeleteTextures(1, &nName);
        if (m_bCurrent)
            CTestGLContext::DoneCurrent();
    }

    // A 4 x 2 texture whose alphas are given; colour channels are filler.
    GLuint MakeTexture(const std::vector<uint8_t>& acAlphas, GLint nInternalFormat = GL_RGBA8)
    {
        // Needs eight alphas, one per texel: the upload reads 4 x 2 x 4 = 32 bytes from this
        // vector, and fewer would make it read past the end.
        std::vector<uint8_t> acTexels;
        for (uint8_t nAlpha : acAlphas)
            acTexels.insert(acTexels.end(), {10, 20, 30, nAlpha});
        GLuint nName = 0;
        glGenTextures(1, &nName);
        glBindTexture(GL_TEXTURE_2D, nName);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, nInternalFormat, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, acTexels.data());
        m_anTextures.push_back(nName);
        return nName;
    }

    COpenGLApp m_app;
    bool m_bCurrent = false;
    std::vector<GLuint> m_anTextures;
};

CAssets::STextureSlot PlainHeightSlot()
{
    CAssets::STextureSlot slot;
    slot.ColorX = 1.0f;
    return slot;
}

// Steps of 51 are fifths of 255, so the samples come out as 0, 0.2, 0.4 and so on; the repeated
// 255s fill the eight texels.
const std::vector<uint8_t> kAlphas = {0, 51, 102, 153, 204, 255, 255, 255};

} // namespace

TEST_F(AssetImagesGLTest, ReadsTheAlphaOfLevelZero)
{
    SHeightMap heightMap;
    heightMap.Channel = 4;
    ASSERT_TRUE(CAssets::ReadBackHeightMap(MakeTexture(kAlphas), PlainHeightSlot(), heightMap));
    ASSERT_EQ(heightMap.m_nWidth, 4u);
    ASSERT_EQ(heightMap.m_nHeight, 2u);
    const std::vector<float> afExpected = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < afExpected.size(); ++i)
        EXPECT_NEAR(heightMap.m_pSamples[i], afExpected[i], 1e-6f) << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(AssetImagesGLTest, AppliesTheHeightSlotsAdjustments)
{
    struct SCase
    {
        const char* m_pName;
        void (*m_pAdjust)(CAssets::STextureSlot&);
        std::vector<float> m_afExpected; // for alphas 0, 51, 102, 153, 204, 255
    };
    // Traced for alpha 51, which is 0.2: inverted gives 1 - 0.2 = 0.8, levels 0.5 + 0.2 * 0.5 =
    // 0.6, contrast (0.2 - 0.5) * 0.5 + 0.5 = 0.35. Brightness would lift alpha 255 to 1.2, and
    // the expected 1.0 shows the clamp.
    const SCase aCases[] = {
        {"ColorX of a new material", [](CAssets::STextureSlot& s) { s.ColorX = 0.5f; },
         {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
        {"inverted", [](CAssets::STextureSlot& s) { s.TexInvert = true; }, {1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f}},
        {"levels", [](CAssets::STextureSlot& s) { s.TexMin = 0.5f; }, {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f}},
        {"brightness", [](CAssets::STextureSlot& s) { s.TexBrightness = 0.2f; }, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f}},
        {"contrast", [](CAssets::STextureSlot& s) { s.TexContrast = -0.5f; },
         {0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f}},
    };
    const GLuint nTexture = MakeTexture(kAlphas);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CAssets::STextureSlot slot = PlainHeightSlot();
        c.m_pAdjust(slot);
        SHeightMap heightMap;
        heightMap.Channel = 4;
        ASSERT_TRUE(CAssets::ReadBackHeightMap(nTexture, slot, heightMap));
        // The tolerance is one and a half 8-bit steps, wider than for the unadjusted read.
        for (size_t i = 0; i < c.m_afExpected.size(); ++i)
            EXPECT_NEAR(heightMap.m_pSamples[i], c.m_afExpected[i], 1.5f / 255.0f) << i;
    }
}

TEST_F(AssetImagesGLTest, NormalizeStretchesTheAlphaRange)
{
    CAssets::STextureSlot slot = PlainHeightSlot();
    slot.Normalize = true;
    SHeightMap heightMap;
    // The range 51 to 153 maps to 0 to 1, so 102 becomes (102 - 51) / (153 - 51) = 0.5.
    ASSERT_TRUE(CAssets::ReadBackHeightMap(MakeTexture({51, 51, 102, 102, 153, 153, 153, 153}), slot, heightMap));
    EXPECT_NEAR(heightMap.m_pSamples[0], 0.0f, 1e-6f);
    EXPECT_NEAR(heightMap.m_pSamples[2], 0.5f, 1.0f / 255.0f);
    EXPECT_NEAR(heightMap.m_pSamples[7], 1.0f, 1e-6f);

    // A constant alpha has nothing to stretch and stays in range.
    SHeightMap constant;
    ASSERT_TRUE(CAssets::ReadBackHeightMap(MakeTexture(std::vector<uint8_t>(8, 102)), slot, constant));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(constant.m_pSamples[i], 0.4f, 1e-6f);
}

TEST_F(AssetImagesGLTest, RefusesTexturesWithoutEightBitAlpha)
{
    SHeightMap heightMap;
    // A refused read must leave existing samples alone. The 3 x 2 size differs from the texture's
    // 4 x 2, so an overwritten width would show.
    heightMap.m_pSamples = new float[6]{1, 2, 3, 4, 5, 6};
    heightMap.m_nWidth = 3;
    heightMap.m_nHeight = 2;
    float* pBefore = heightMap.m_pSamples;
    EXPECT_FALSE(CAssets::ReadBackHeightMap(MakeTexture(kAlphas, GL_RGB8), PlainHeightSlot(), heightMap));
    EXPECT_EQ(heightMap.m_pSamples, pBefore);
    EXPECT_EQ(heightMap.m_nWidth, 3u);

    // This texture has the alpha the read needs, so only the application's answer can cause the
    // refusal.
    m_app.m_bAllowed = false;
    EXPECT_FALSE(CAssets::ReadBackHeightMap(MakeTexture(kAlphas), PlainHeightSlot(), heightMap));
    EXPECT_EQ(heightMap.m_pSamples, pBefore);
}

TEST_F(AssetImagesGLTest, MarkedMaterialsRebuildTheirHeightMapFromTextureFive)
{
    CAssets assets(nullptr);
    CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("Bark", 7)];
    material.Maps[CAssets::SLOT_HEIGHT] = PlainHeightSlot();
    material.Maps[CAssets::SLOT_HEIGHT].TexFilename = "bark_height.png";
    // The library deletes its textures itself.
    material.m_aCombinedTextures[5] = MakeTexture(kAlphas);
    // Without this, TeardDown would delete a name the library has already deleted.
    m_anTextures.clear();
    material.m_bRefreshHeightMap = true;

    assets.UpdateMaterialHeightMaps();

    EXPECT_FALSE(material.m_bRefreshHeightMap);
    EXPECT_EQ(material.m_HeightMap.Channel, 4);
    EXPECT_EQ(material.m_HeightMap.Filename, "bark_height.png");
    ASSERT_EQ(material.m_HeightMap.m_nWidth, 4u);
    ASSERT_EQ(material.m_HeightMap.m_nHeight, 2u);
    EXPECT_NEAR(material.m_HeightMap.m_pSamples[1], 0.2f, 1e-6f);
    EXPECT_NEAR(material.m_HeightMap.m_pSamples[4], 0.8f, 1e-6f);
}
