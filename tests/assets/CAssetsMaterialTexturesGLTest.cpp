/*
 * Runs CAssets against a real OpenGL context and reads textures, bindings and culling state back
 * to check what loading and drawing a material leave behind. The fixture makes the context current
 * and points the app at a temporary folder, and SLibrary supplies a material with or without a
 * recording streamer. A test usually writes a picture, puts its path in a slot, and calls
 * ApplyMaterial, RefreshMaterialTextures or LoadMaterialTexturesNow. A queued picture shows only
 * after the streamer's Finish and then ConsumeStreamedTextures. The pictures have one colour each,
 * so a single texel tells which of them was uploaded.
 */
#include "assets/CAssets.h"

#include "assets/STextureStreamRequest.h"
#include "tests/assets/RecordingTextureStreamer.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/ImageTestFiles.h"
#include "tests/framework/TestGLContext.h"
#include "tests/framework/TextureGLQueries.h"

#include <QDir>
#include <QString>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// A console application that allows OpenGL work and finds its data in a folder of the test's.
class CMaterialGLApp : public CCaptureConsoleApp
{
public:
    bool IsOpenGLAllowed() override { return true; }
    // The lightmap grid is looked up from here as "../app_data/lightmap_grid.tga", so this folder
    // decides whether a test has a grid.
    QString GetAppDirectory() override { return m_strAppDirectory; }
    QString m_strAppDirectory;
};

// Every test body starts with a current context, an empty GL error queue and an app directory
// inside the temporary folder. The tests end or check along the way with glGetError, which makes
// the empty queue part of the setup.
class CAssetsMaterialTexturesGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here skips the test body, but TearDown still runs, which is why that one
        // checks for OpenGL first.
        ASSERT_TRUE(CTestGLContext::MakeCurrent()) << "no OpenGL context";
        // Needs the current context, since it loads the function pointers from it. It can leave a
        // GL error behind, which the loop below removes so that no test is blamed for it.
        glewInit();
        while (glGetError() != GL_NO_ERROR)
        {
        }
        // Only the path is set; "bin" is not created. A test that wants the lightmap grid found
        // has to create it.
        m_app.m_strAppDirectory = QString::fromStdString(m_folder.Path("bin"));
    }

    void TearDown() override
    {
        if (!ZelTexture::CanUseOpenGL())
            return;
        ZelTexture::PurgeCache(true);
        ZelTexture::PurgeCache(true);
        // Puts back the state that tests change: BoundOnUnit moves the active unit, and
        // ApplyMaterial switches culling. These calls need the context, so it is released last.
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_CULL_FACE);
        CTestGLContext::DoneCurrent();
    }

    // A picture of one colour (blue, green, red) saved as PNG.
    std::string WritePng(const char* pName, int nWidth, int nHeight, std::array<std::uint8_t, 3> acColor)
    {
        const std::string strPath = m_folder.Path(pName);
        // The callback ignores the coordinates and gives each pixel the same value. A failed save
        // is reported without ending the test, and the path is returned either way.
        EXPECT_TRUE(SaveTestBitmap(MakeTestBitmap(nWidth, nHeight, 24,
                                                  [&](int, int) {
                                                      return std::vector<uint8_t>{acColor[0], acColor[1], acColor[2],
                                                                                  255};
                                                  }),
                                   FIF_PNG, strPath));
        return strPath;
    }

    // Declared before the folder, so the app is created first and destroyed last.
    CMaterialGLApp m_app;
    CImageTestFolder m_folder;
};

// Blue, green, red, alpha of the level's first texel.
std::array<std::uint8_t, 4> FirstTexel(GLuint nName, GLint nLevel)
{
    // The buffer has to hold the whole level, because glGetTexImage writes all of it although one
    // texel is wanted. A 32 x 16 level needs 2048 bytes. A level that does not exist reports size
    // 0; the minimum of 1 keeps four bytes to return.
    const GLint nWidth = LevelParameter(nName, nLevel, GL_TEXTURE_WIDTH);
    const GLint nHeight = LevelParameter(nName, nLevel, GL_TEXTURE_HEIGHT);
    std::vector<std::uint8_t> acTexels(size_t(std::max(nWidth, 1)) * size_t(std::max(nHeight, 1)) * 4);
    // Rows are written without gaps or padding, which is the layout the buffer size assumes.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, nLevel, GL_BGRA, GL_UNSIGNED_BYTE, acTexels.data());
    return {acTexels[0], acTexels[1], acTexels[2], acTexels[3]};
}

// Leaves the queried unit active. A caller that goes on to work with textures on unit 0 has to
// select it again.
GLuint BoundOnUnit(int nUnit)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + nUnit));
    GLint nName = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nName);
    return GLuint(nName);
}

// A library with one material whose slots are all settled.
struct SLibrary
{
    // Adds the material before the GL resources are made. Without a streamer, pictures load during
    // the call that needs them; with one, they can be queued.
    explicit SLibrary(bool bStreamer, CAssetsOwner* pOwner = nullptr)
        : m_assets(pOwner)
    {
        if (bStreamer)
        {
            auto pStreamer = std::make_unique<CRecordingTextureStreamer>();
            // Taken before the move, which empties pStreamer. The library owns the streamer from
            // then on, and the test keeps this pointer to look into it.
            m_pStreamer = pStreamer.get();
            m_assets.SetTextureStreamer(std::move(pStreamer));
        }
        // AddMaterial returns an index, which is used at once to get the ID. The ID is what
        // ApplyMaterial and InvalidateMaterialTextures take.
        m_nId = m_assets.GetMaterials()[m_assets.AddMaterial("bark", -1)].ID;
        m_assets.CreateGLResources();
    }
    // Finds the index again on each call instead of storing it, so it does not depend on the
    // material's place in the list.
    CAssets::SMaterial& Material() { return m_assets.GetMaterials()[size_t(m_assets.FindMaterialIndex(m_nId))]; }

    CAssets m_assets;
    // Stays null when no streamer was asked for, so only tests that pass true may use it.
    CRecordingTextureStreamer* m_pStreamer = nullptr;
    int m_nId = -1;
};

} // namespace

TEST_F(CAssetsMaterialTexturesGLTest, SolidColorTextureHoldsTheColourHighByteFirst)
{
    // The last value has four different bytes, so a swapped channel shows: 0x12345678 must give
    // red 0x12, green 0x34, blue 0x56 and alpha 0x78.
    const std::uint32_t aColors[] = {0x8080FFFFu, 0x303030FFu, 0xFFFFFF80u, 0x12345678u};
    for (std::uint32_t nColor : aColors)
    {
        SCOPED_TRACE(nColor);
        const GLuint nName = CAssets::CreateSolidColorTexture(nColor);
        ASSERT_NE(nName, 0u);
        // The new texture is expected to be left bound, and glGetTexImage below reads it through
        // that binding.
        GLint nBound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBound);
        EXPECT_EQ(GLuint(nBound), nName);
        EXPECT_EQ(LevelParameter(nName, 0, GL_TEXTURE_WIDTH), 4);
        EXPECT_EQ(LevelParameter(nName, 0, GL_TEXTURE_HEIGHT), 4);
        EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        std::array<GLubyte, 4 * 4 * 4> aPixels = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
        for (size_t i = 0; i < aPixels.size(); i += 4)
        {
            // The cast keeps the low byte of the shifted value: 0x12345678 >> 16 is 0x1234, which
            // becomes 0x34 for green.
            EXPECT_EQ(aPixels[i], GLubyte(nColor >> 24));
            EXPECT_EQ(aPixels[i + 1], GLubyte(nColor >> 16));
            EXPECT_EQ(aPixels[i + 2], GLubyte(nColor >> 8));
            EXPECT_EQ(aPixels[i + 3], GLubyte(nColor));
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Releases the pass's texture and binding, so the next colour starts from an empty unit
        // and a stale binding cannot satisfy the check.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glDeleteTextures(1, &nName);
    }
}

TEST_F(CAssetsMaterialTexturesGLTest, ResourcesAreSevenSolidTexturesAndTheLightmapGrid)
{
    // The application folder must exist for "bin/.." to lead anywhere.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_folder.Path("bin"))));
    // Beside "bin", because the path goes up from the app directory and down again.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_folder.Path("app_data"))));
    const std::string strGrid = m_folder.Path("app_data/lightmap_grid.tga");
    ASSERT_TRUE(SaveTestBitmap(
        MakeTestBitmap(4, 4, 24, [](int, int) { return std::vector<uint8_t>{10, 20, 30, 255}; }), FIF_TARGA,
        strGrid));
    CAssets assets(nullptr);
    assets.CreateGLResources();
    const std::array<std::uint32_t, 7> anSolid = assets.GetSolidTextures();
    // Blue, green, red, alpha of white, flat normal, white transparent, transparent, black, grey,
    // white half alpha.
    const std::array<std::array<std::uint8_t, 4>, 7> aExpected = {{{255, 255, 255, 255},
                                                                   {255, 128, 128, 255},
                                                                   {255, 255, 255, 0},
                                                                   {0, 0, 0, 0},
                                                                   {0, 0, 0, 255},
                                                                   {48, 48, 48, 255},
                                                                   {255, 255, 255, 128}}};
    // The order of the array is part of what is checked, as other code picks solid textures by
    // index. In blue, green, red order the flat normal {255, 128, 128, 255} means red 128, green
    // 128, blue 255, a normal pointing straight out of the surface.
    for (size_t i = 0; i < anSolid.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(anSolid[i], 0u);
        EXPECT_EQ(FirstTexel(anSolid[i], 0), aExpected[i]);
    }
    ASSERT_NE(assets.GetAuxTextureName(), 0u);
    EXPECT_EQ(FirstTexel(assets.GetAuxTextureName(), 0), (std::array<std::uint8_t, 4>{10, 20, 30, 255}));
    // Nothing was printed, so the grid loaded without the warning that the next test expects.
    EXPECT_EQ(m_app.TakeText(), "");

    // A second call keeps the textures it made.
    assets.CreateGLResources();
    // Equal names show that the call did not make a second set.
    EXPECT_EQ(assets.GetSolidTextures(), anSolid);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CAssetsMaterialTexturesGLTest, MissingLightmapGridWarnsAndLeavesNoName)
{
    // Neither "bin" nor "app_data" was created here, so the grid cannot be opened.
    CAssets assets(nullptr);
    assets.CreateGLResources();
    EXPECT_EQ(assets.GetAuxTextureName(), 0u);
    // A missing grid must not stop the solid textures from being made, since drawing falls back on
    // them.
    EXPECT_NE(assets.GetSolidTextures()[0], 0u);
    // The path is compared as text, so "/../" has to appear in the warning unshortened.
    const std::string strGrid = m_folder.Path("bin") + "/../app_data/lightmap_grid.tga";
    EXPECT_EQ(m_app.TakeText(), "<warning> Texture [" + strGrid + "] failed to load\n");
}

TEST_F(CAssetsMaterialTexturesGLTest, UploadGivesEveryLevelLargerThanEight)
{
    SLibrary library(false);
    CAssets::SMaterial& material = library.Material();
    // The channels are given as blue, green, red, so this picture is pure red. Scaling one flat
    // colour does not change it, which is why the enlarged texture can be compared exactly.
    material.Maps[CAssets::SLOT_COLOR].TexFilename = WritePng("bark.png", 40, 20, {0, 0, 255});
    library.m_assets.RefreshMaterialTextures(material);

    // 40 x 20 becomes 64 x 32: levels 64 x 32 and 32 x 16; 16 x 8 is too small.
    const GLuint nName = material.m_aCombinedTextures[0];
    ASSERT_NE(nName, 0u);
    // Levels count from 0, so a highest level of 1 means two levels.
    EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_MAX_LEVEL), 1);
    EXPECT_EQ(LevelParameter(nName, 0, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(LevelParameter(nName, 0, GL_TEXTURE_HEIGHT), 32);
    EXPECT_EQ(LevelParameter(nName, 1, GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(LevelParameter(nName, 1, GL_TEXTURE_HEIGHT), 16);
    EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(FirstTexel(nName, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(FirstTexel(nName, 1), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    // A normal map without a file is flat.
    EXPECT_EQ(FirstTexel(material.m_aCombinedTextures[1], 0), (std::array<std::uint8_t, 4>{255, 128, 128, 255}));
    // The output is larger than 16 both ways: its smallest level, 32 x 16, is kept.
    EXPECT_EQ(material.SizeX, 32.0f);
    EXPECT_EQ(material.SizeY, 16.0f);
    // Four bytes for each texel, 2048 in all.
    EXPECT_EQ(material.Placeholder.size(), 32u * 16u * 4u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CAssetsMaterialTexturesGLTest, ApplyMaterialBindsItsTexturesAndCulls)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bTwoSided;
        bool m_bForceCulling;
        bool m_bCulled;
    };
    // Culling is off only for a two-sided material whose owner does not force it. The middle and
    // last rows differ in nothing but the owner's setting.
    const SCase aCases[] = {
        {"one-sided", false, false, true},
        {"two-sided", true, false, false},
        {"two-sided, culling forced", true, true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // Declared before the library, which holds a pointer to it, and so destroyed after it.
        CMaterialTestOwner owner;
        owner.m_bForceCulling = c.m_bForceCulling;
        SLibrary library(false, &owner);
        CAssets::SMaterial& material = library.Material();
        material.TwoSided = c.m_bTwoSided;
        material.Maps[CAssets::SLOT_COLOR].TexFilename = WritePng("bark.png", 16, 16, {0, 255, 0});
        float afColor[4];
        library.m_assets.ApplyMaterial(afColor, library.m_nId);
        // Has to be read before the loop, because BoundOnUnit changes the active unit.
        GLint nActive = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
        EXPECT_EQ(nActive, GL_TEXTURE0);
        // Combined texture i belongs on unit i. None may be 0, although only the colour slot has a
        // file: the others are built from the slots' plain values.
        for (int i = 0; i < CAssets::c_nCombinedTextures; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NE(material.m_aCombinedTextures[size_t(i)], 0u);
            EXPECT_EQ(BoundOnUnit(i), material.m_aCombinedTextures[size_t(i)]);
        }
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.m_bCulled ? GL_TRUE : GL_FALSE);
        // The face is checked only where culling is on; otherwise it has no effect on drawing.
        if (c.m_bCulled)
        {
            GLint nFace = 0;
            glGetIntegerv(GL_CULL_FACE_MODE, &nFace);
            EXPECT_EQ(nFace, GL_BACK);
        }
        // 16 is a power of two already, so the picture's size reaches the shader constants
        // unchanged.
        EXPECT_EQ(library.m_assets.GetMaterialShaderConstants().m_vColorTextureSize,
                  (SMaterialShaderConstants::SVector2{16.0f, 16.0f}));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(CAssetsMaterialTexturesGLTest, UnknownMaterialDrawsOnSolidTextures)
{
    SLibrary library(false);
    float afColor[4];
    // Switched on first, so that finding it off proves that the call below did it.
    glEnable(GL_CULL_FACE);
    // The library holds one material, so this ID matches none. The call must still leave something
    // to draw with on each unit.
    library.m_assets.ApplyMaterial(afColor, library.m_nId + 1000);
    const std::array<std::uint32_t, 7> anSolid = library.m_assets.GetSolidTextures();
    // By unit: the flat normal on 1, white with half alpha on 5, and opaque white on 0, 2, 3 and
    // 4.
    const std::uint32_t anExpected[6] = {anSolid[0], anSolid[1], anSolid[0], anSolid[0], anSolid[0], anSolid[6]};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(BoundOnUnit(i), anExpected[i]) << i;
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);

    float afOut[4];
    // Switched on again, so the second call is tested by itself and not by what the first one
    // left.
    glEnable(GL_CULL_FACE);
    library.m_assets.ApplyTintedDefaultMaterial(afOut, true);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(BoundOnUnit(i), anExpected[i]) << i;
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CAssetsMaterialTexturesGLTest, PlaceholderShowsUntilTheStreamedResultReplacesIt)
{
    SLibrary library(true);
    CAssets::SMaterial& material = library.Material();
    // With this flag off, the picture goes to the streamer's queue instead of being loaded during
    // ApplyMaterial.
    for (CAssets::STextureSlot& slot : material.Maps)
        slot.m_bLoadImmediately = false;
    material.Maps[CAssets::SLOT_COLOR].TexFilename = WritePng("bark.png", 16, 16, {0, 0, 255});
    float afColor[4];
    library.m_assets.ApplyMaterial(afColor, library.m_nId);

    // The streamer's white placeholder went in as the first texture.
    const GLuint nName = material.m_aCombinedTextures[0];
    ASSERT_NE(nName, 0u);
    EXPECT_EQ(FirstTexel(nName, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    // The size stays 0 until the real picture is in, so the placeholder's own size is not taken
    // for the map's.
    EXPECT_EQ(material.Maps[CAssets::SLOT_COLOR].TexSizeX, 0.0f);

    // Finish completes the queued request, and the consuming call then uploads its result. The
    // order matters: there is nothing to consume before Finish.
    library.m_pStreamer->Finish();
    library.m_assets.ConsumeStreamedTextures();
    // The picture goes into the texture object that showed the placeholder, so the name, and with
    // it existing bindings, stays valid.
    EXPECT_EQ(material.m_aCombinedTextures[0], nName);
    EXPECT_EQ(FirstTexel(nName, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(material.Maps[CAssets::SLOT_COLOR].TexSizeX, 16.0f);

    // A new request's placeholder never covers the texture that is there.
    library.m_assets.InvalidateMaterialTextures(library.m_nId);
    library.m_assets.ApplyMaterial(afColor, library.m_nId);
    // Still red, not the placeholder's white: a picture that is being loaded again does not flash.
    EXPECT_EQ(FirstTexel(nName, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(BoundOnUnit(0), nName);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CAssetsMaterialTexturesGLTest, FailedImageKeepsTheTextureAndDrawsTheErrorMaterial)
{
    // Without a streamer the load happens inside ApplyMaterial, so the failure flag can be read as
    // soon as it returns.
    SLibrary library(false);
    CAssets::SMaterial& material = library.Material();
    material.Maps[CAssets::SLOT_COLOR].TexFilename = WritePng("bark.png", 16, 16, {0, 0, 255});
    float afColor[4];
    library.m_assets.ApplyMaterial(afColor, library.m_nId);
    const GLuint nName = material.m_aCombinedTextures[0];
    ASSERT_NE(nName, 0u);
    EXPECT_EQ(BoundOnUnit(0), nName);

    // The slot is written directly, so the library has to be told through
    // InvalidateMaterialTextures before the next draw.
    material.Maps[CAssets::SLOT_COLOR].TexFilename = m_folder.Path("missing.png");
    library.m_assets.InvalidateMaterialTextures(library.m_nId);
    library.m_assets.ApplyMaterial(afColor, library.m_nId);
    EXPECT_TRUE(material.Maps[CAssets::SLOT_COLOR].m_bLoadFailed);
    // The error material's own picture is missing too, so its colour unit falls back to white;
    // its normal map was built.
    const CAssets::SMaterial& error = library.m_assets.GetErrorMaterial();
    EXPECT_TRUE(error.Maps[CAssets::SLOT_COLOR].m_bLoadFailed);
    EXPECT_EQ(error.m_aCombinedTextures[0], 0u);
    // A combined texture of 0 is replaced by the first solid texture when it is bound, while unit
    // 1 still uses the error material's own normal map.
    EXPECT_EQ(BoundOnUnit(0), library.m_assets.GetSolidTextures()[0]);
    EXPECT_NE(error.m_aCombinedTextures[1], 0u);
    EXPECT_EQ(BoundOnUnit(1), error.m_aCombinedTextures[1]);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE); // the error material is two-sided
    // The check of unit 1 left that unit active; the texel reads below should work on unit 0
    // again.
    glActiveTexture(GL_TEXTURE0);
    // The material's texture is kept as it was.
    EXPECT_EQ(material.m_aCombinedTextures[0], nName);
    EXPECT_EQ(FirstTexel(nName, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));

    // Once the file is back the material draws itself again.
    material.Maps[CAssets::SLOT_COLOR].TexFilename = WritePng("bark2.png", 16, 16, {255, 0, 0});
    library.m_assets.InvalidateMaterialTextures(library.m_nId);
    library.m_assets.ApplyMaterial(afColor, library.m_nId);
    EXPECT_FALSE(material.Maps[CAssets::SLOT_COLOR].m_bLoadFailed);
    // The repaired picture, now blue, is uploaded under the old name. The failure in between cost
    // neither the texture nor its name.
    EXPECT_EQ(BoundOnUnit(0), nName);
    EXPECT_EQ(FirstTexel(nName, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// An export sizes its charts by the colour maps: what is still streaming, or still to load, is
// built at once, and what is current is left alone.
TEST_F(CAssetsMaterialTexturesGLTest, TexturesNotCurrentLoadAtOnceForAnExport)
{
    SLibrary library(true);
    CAssets::SMaterial& material = library.Material();
    for (CAssets::STextureSlot& slot : material.Maps)
        slot.m_bLoadImmediately = false;
    // Width and height differ, so sizes stored the wrong way round would be noticed.
    material.Maps[CAssets::SLOT_COLOR].TexFilename = WritePng("bark.png", 32, 64, {0, 0, 255});
    // Counts the requests marked immediate so far. Setup and the first draw may add some of their
    // own, so the test compares against a count taken later, not against 0.
    const auto immediateLoads = [&]() {
        return std::count_if(library.m_pStreamer->m_aRecords.begin(), library.m_pStreamer->m_aRecords.end(),
                             [](const CRecordingTextureStreamer::SRecord& r) { return r.m_bImmediate; });
    };

    // Drawn once: the map is queued and the viewport shows the placeholder, of no size yet.
    float afColor[4];
    library.m_assets.ApplyMaterial(afColor, library.m_nId);
    // One entry, for the one slot with a file.
    ASSERT_EQ(library.m_pStreamer->m_queue.size(), 1u);
    EXPECT_EQ(material.m_aCombinedTextureSizes[0], (std::array<float, 2>{0.0f, 0.0f}));
    const auto nBefore = immediateLoads();

    library.m_assets.LoadMaterialTexturesNow(material);
    // Exactly one more immediate request: the colour map was the only one not yet current. It is
    // loaded although its queued request is still waiting.
    EXPECT_EQ(immediateLoads(), nBefore + 1);
    EXPECT_EQ(material.m_aCombinedTextureSizes[0], (std::array<float, 2>{32.0f, 64.0f}));
    EXPECT_EQ(FirstTexel(material.m_aCombinedTextures[0], 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));

    // The streamed result arrives: everything is current and nothing loads again.
    library.m_pStreamer->Finish();
    library.m_assets.ConsumeStreamedTextures();
    // The late result holds the same picture, so it must not make the map count as outdated; the
    // number of immediate loads stays the same.
    library.m_assets.LoadMaterialTexturesNow(material);
    EXPECT_EQ(immediateLoads(), nBefore + 1);

    // A map changed but not drawn since loads at once too.
    material.Maps[CAssets::SLOT_COLOR].TexFilename = WritePng("wide.png", 128, 32, {255, 0, 0});
    library.m_assets.InvalidateMaterialTextures(library.m_nId);
    // There was no ApplyMaterial since the change, so nothing has been queued for "wide.png". The
    // call has to notice the outdated map by itself, and the empty queue at the end shows that it
    // did not go through streaming.
    library.m_assets.LoadMaterialTexturesNow(material);
    EXPECT_EQ(material.m_aCombinedTextureSizes[0], (std::array<float, 2>{128.0f, 32.0f}));
    EXPECT_TRUE(library.m_pStreamer->m_queue.empty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Without a streamer an export's materials load together, their files read side by side, more of
// them than are read ahead at a time: each gets its own maps, sizes and texels, and a second call
// finds them all current.
TEST_F(CAssetsMaterialTexturesGLTest, SeveralMaterialsLoadAtOnceEachWithItsOwnMaps)
{
    SLibrary library(false);
    std::vector<int> anIds = {library.m_nId};
    // All materials are added before any pointer to one is taken further down, so growth of the
    // list cannot invalidate those pointers.
    for (const char* pName : {"leaf", "twig", "cap", "frond"})
        anIds.push_back(library.m_assets.GetMaterials()[library.m_assets.AddMaterial(pName, -1)].ID);
    library.m_assets.CreateGLResources();
    std::vector<CAssets::SMaterial*> apMaterials;
    for (std::size_t i = 0; i < anIds.size(); ++i)
    {
        CAssets::SMaterial& material =
            library.m_assets.GetMaterials()[size_t(library.m_assets.FindMaterialIndex(anIds[i]))];
        const std::string strName = "map" + std::to_string(i);
        // Each material gets its own sizes and colour, so mixed-up results show. For i = 3 the
        // colour map is 128 x 32 with blue 120, and the normal map is 32 x 128. The sizes are
        // powers of two from 16 to 256, so none is rescaled.
        material.Maps[CAssets::SLOT_COLOR].TexFilename =
            WritePng((strName + ".png").c_str(), 16 << i, 32, {std::uint8_t(40 * i), 0, 255});
        material.Maps[CAssets::SLOT_NORMAL].TexFilename =
            WritePng((strName + "_n.png").c_str(), 32, 16 << i, {255, std::uint8_t(40 * i), 128});
        library.m_assets.InvalidateMaterialTextures(anIds[i]);
        apMaterials.push_back(&material);
    }
    // Takes the whole list in one call. The results must match the order of the materials, not the
    // order in which the files finish reading.
    library.m_assets.LoadMaterialTexturesNow(apMaterials);
    std::vector<std::array<std::uint32_t, CAssets::c_nCombinedTextures>> aanNames;
    for (std::size_t i = 0; i < apMaterials.size(); ++i)
    {
        SCOPED_TRACE(i);
        const CAssets::SMaterial& material = *apMaterials[i];
        // The normal map's size is the colour map's turned round, so a material that got its two
        // maps swapped fails here, except for i = 1, where both are 32 x 32.
        EXPECT_EQ(material.m_aCombinedTextureSizes[0], (std::array<float, 2>{float(16 << i), 32.0f}));
        EXPECT_EQ(material.m_aCombinedTextureSizes[1], (std::array<float, 2>{32.0f, float(16 << i)}));
        EXPECT_EQ(FirstTexel(material.m_aCombinedTextures[0], 0),
                  (std::array<std::uint8_t, 4>{std::uint8_t(40 * i), 0, 255, 255}));
        // Copies the names, because the second call works on the same materials and could
        // overwrite them.
        aanNames.push_back(material.m_aCombinedTextures);
    }
    // All maps are current now, so each material has to keep the texture names of the first call.
    library.m_assets.LoadMaterialTexturesNow(apMaterials);
    for (std::size_t i = 0; i < apMaterials.size(); ++i)
        EXPECT_EQ(apMaterials[i]->m_aCombinedTextures, aanNames[i]) << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
