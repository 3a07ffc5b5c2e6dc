/*
 * Checks texture loading against a real OpenGL context: what is uploaded, how names are shared and
 * when they are deleted. Load picks a DDS or general image loader by file extension, and a cache
 * maps paths to counted texture names. Releasing a name only lowers its count, and PurgeCache is
 * what deletes it. Names returned by the upload functions called directly are deleted by the tests
 * themselves. The fixture makes the context current before each test and purges the cache twice
 * afterwards, then checks that no OpenGL error is left.
 */
#include "framework/ZelTexture.h"

#include "framework/DDSTexture.h"
#include "framework/ZelImage.h"
#include "framework/ZelTextureDef.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/DDSTestFiles.h"
#include "tests/framework/ImageTestFiles.h"
#include "tests/framework/TestGLContext.h"
#include "tests/framework/TextureGLQueries.h"

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// A console application that allows OpenGL work, as the main window does.
class COpenGLApp : public CCaptureConsoleApp
{
public:
    // Tests switch this off to act like a program part where OpenGL calls are forbidden.
    bool m_bAllowed = true;
    bool IsOpenGLAllowed() override { return m_bAllowed; }
};

// Gives each test a current context, an application that allows OpenGL and a folder for its files.
// The members are destroyed after TearDown, so the application is still there during the purges.
class ZelTextureGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A context must be current before glewInit, which loads the entry points of that context.
        ASSERT_TRUE(CTestGLContext::MakeCurrent()) << "no OpenGL context";
        glewInit();
        ASSERT_TRUE(GLEW_ARB_texture_compression);
        // Drops errors left over from the setup. Otherwise they would be blamed on the test by the
        // check in TearDown.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp has failed, so the OpenGL calls below must be
        // skipped when there is nothing to call them on.
        if (!ZelTexture::CanUseOpenGL())
            return;
        ZelTexture::PurgeCache(true);
        ZelTexture::PurgeCache(true); // names released after the first purge
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        CTestGLContext::DoneCurrent();
    }

    // Returns the path so that it can be used directly as an argument. A failed write is recorded
    // with EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    std::string WriteDDS(const char* pName, const std::vector<uint8_t>& acBytes)
    {
        const std::string strPath = m_folder.Path(pName);
        EXPECT_TRUE(WriteTestFile(strPath, acBytes));
        return strPath;
    }

    COpenGLApp m_app;
    CImageTestFolder m_folder;
};

// The texels of one level, tightly packed, whatever the loaders left in the pack state.
std::vector<uint8_t> ReadLevel(GLuint nName, GLint nLevel, GLenum eFormat, int nBytesPerTexel)
{
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The default alignment of 4 pads rows: two BGR texels take 6 bytes but would be stored with a
    // step of 8, so a 2 x 2 level would need 14 bytes and overrun the 12 reserved here.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GLint nWidth = LevelParameter(nName, nLevel, GL_TEXTURE_WIDTH);
    const GLint nHeight = LevelParameter(nName, nLevel, GL_TEXTURE_HEIGHT);
    std::vector<uint8_t> acTexels(size_t(nWidth) * nHeight * nBytesPerTexel);
    // This call takes no name and reads whatever is bound to GL_TEXTURE_2D, so nName has to be the
    // bound texture by now.
    glGetTexImage(GL_TEXTURE_2D, nLevel, eFormat, GL_UNSIGNED_BYTE, acTexels.data());
    return acTexels;
}

std::vector<uint8_t> ReadCompressedLevel(GLuint nName, GLint nLevel)
{
    const GLint nSize = LevelParameter(nName, nLevel, GL_TEXTURE_COMPRESSED_IMAGE_SIZE);
    // A negative size turned into size_t would ask for an enormous buffer, so it becomes 0.
    std::vector<uint8_t> acBytes(size_t(std::max(nSize, 0)));
    glGetCompressedTexImage(GL_TEXTURE_2D, nLevel, acBytes.data());
    return acBytes;
}

// Finds the handle's name by binding it and asking OpenGL what is bound. The texture stays bound
// afterwards, which changes the state for the calls that follow.
GLuint NameOf(ZelTexture& texture)
{
    GLint nName = 0;
    texture.Bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nName);
    return GLuint(nName);
}

} // namespace

TEST_F(ZelTextureGLTest, LoadUploadsTheImageWithHalvedLevels)
{
    const std::string strPath = m_folder.Path("grid.png");
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(8, 4, 24,
                                              [](int x, int y) {
                                                  // The bytes are blue, green, red and a spare that a
                                                  // 24-bit bitmap has no room for. Blue encodes x and
                                                  // green encodes y, so a swapped channel or row shows
                                                  // in the values read back.
                                                  return std::vector<uint8_t>{uint8_t(10 * x), uint8_t(y), 200, 0};
                                              }),
                               FIF_PNG, strPath));
    ZelTexture texture;
    ASSERT_TRUE(texture.Load(strPath, true));
    EXPECT_TRUE(texture.IsLoaded());
    EXPECT_EQ(texture.GetWidth(), 8);
    const GLuint nName = NameOf(texture);
    ASSERT_NE(nName, 0u);
    EXPECT_EQ(LevelParameter(nName, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    // 8 x 4 and 4 x 2; a level one texel high is never uploaded.
    EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_MAX_LEVEL), 1);
    EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_WRAP_S), GL_REPEAT);
    const std::vector<uint8_t> acLevel0 = ReadLevel(nName, 0, GL_BGRA, 4);
    ASSERT_EQ(acLevel0.size(), 8u * 4 * 4);
    // The first two texels of the top row: blue steps from 0 to 10, and alpha is 255 because the
    // file has none.
    EXPECT_EQ(std::vector<uint8_t>(acLevel0.begin(), acLevel0.begin() + 8), (std::vector<uint8_t>{0, 0, 200, 255, 10, 0, 200, 255}));
    const std::vector<uint8_t> acLevel1 = ReadLevel(nName, 1, GL_BGRA, 4);
    ASSERT_EQ(acLevel1.size(), 4u * 2 * 4);
    // Texel (1, 1) of level 1 is the mean of x 2..3, y 2..3: blue (20 + 30) / 2, green 2.5 rounded down.
    EXPECT_EQ(std::vector<uint8_t>(acLevel1.begin() + 20, acLevel1.begin() + 24), (std::vector<uint8_t>{25, 2, 200, 255}));
    EXPECT_EQ(m_app.TakeText(), "");
}

// The only level of a 1 x 1 image is one texel high and therefore not uploaded. Load still
// succeeds and gives a name, but level 0 has width 0.
TEST_F(ZelTextureGLTest, OnePixelImageGetsANameWithoutLevels)
{
    const std::string strPath = m_folder.Path("dot.png");
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(1, 1, 24, [](int, int) { return std::vector<uint8_t>{1, 2, 3, 0}; }),
                               FIF_PNG, strPath));
    ZelTexture texture;
    ASSERT_TRUE(texture.Load(strPath, true));
    const GLuint nName = NameOf(texture);
    EXPECT_NE(nName, 0u);
    EXPECT_EQ(LevelParameter(nName, 0, GL_TEXTURE_WIDTH), 0);
}

TEST_F(ZelTextureGLTest, SamePathSharesOneNameUntilThePurge)
{
    const std::string strPath = m_folder.Path("shared.png");
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(4, 4, 32, [](int, int) { return std::vector<uint8_t>{1, 2, 3, 4}; }),
                               FIF_PNG, strPath));
    ZelTexture first;
    ZelTexture second;
    ASSERT_TRUE(first.Load(strPath, false));
    ASSERT_TRUE(second.Load(strPath, false));
    const GLuint nName = NameOf(first);
    EXPECT_EQ(NameOf(second), nName);
    // The cache counts both handles: one release leaves one.
    EXPECT_EQ(ZelTexture::ReleaseId(nName), 1);
    // One of the two counts was already given back by ReleaseId, yet both handles are still
    // released. The count has to settle at 0 instead of going negative, or the load of the third
    // handle would start from a wrong value.
    first.Release();
    EXPECT_FALSE(first.IsLoaded());
    second.Release();
    EXPECT_EQ(ZelTexture::ReleaseId(nName), 0);

    // Released but not purged: still there, and found again by its path.
    EXPECT_TRUE(glIsTexture(nName));
    ZelTexture third;
    ASSERT_TRUE(third.Load(strPath, false));
    EXPECT_EQ(NameOf(third), nName);
    third.Release();
    // An unforced purge deletes names whose count has dropped to 0, and this one did with the
    // third release.
    ZelTexture::PurgeCache(false);
    EXPECT_FALSE(glIsTexture(nName));
}

// The handle stays alive throughout. An unforced purge respects its count; a forced one deletes
// the name anyway, so the handle then refers to a texture that no longer exists and has to be
// loaded again before use.
TEST_F(ZelTextureGLTest, PurgeKeepsHeldTexturesUnlessForced)
{
    const std::string strPath = m_folder.Path("held.png");
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(2, 2, 24, [](int, int) { return std::vector<uint8_t>{1, 2, 3, 0}; }),
                               FIF_PNG, strPath));
    ZelTexture texture;
    ASSERT_TRUE(texture.Load(strPath, false));
    const GLuint nName = NameOf(texture);
    ZelTexture::PurgeCache(false);
    EXPECT_TRUE(glIsTexture(nName));
    ZelTexture::PurgeCache(true);
    EXPECT_FALSE(glIsTexture(nName));
}

// ReleaseId also accepts a name the cache never created. It reports 0 and remembers the name, and
// the deletion waits for the next purge even though nobody holds it.
TEST_F(ZelTextureGLTest, NamesOutsideTheCacheAreDeletedAtThePurge)
{
    GLuint nName = 0;
    glGenTextures(1, &nName);
    glBindTexture(GL_TEXTURE_2D, nName);
    EXPECT_EQ(ZelTexture::ReleaseId(nName), 0);
    EXPECT_TRUE(glIsTexture(nName));
    ZelTexture::PurgeCache(false);
    EXPECT_FALSE(glIsTexture(nName));
}

TEST_F(ZelTextureGLTest, DdsExtensionInAnyCaseUsesTheDdsLoader)
{
    // An 8 x 8 DXT1 image has 2 x 2 blocks of 8 bytes, hence 32 bytes.
    const std::vector<uint8_t> acFile = SDDSTestFile::Compressed("DXT1", 8, 8).Build(CountingBytes(32));
    struct SCase
    {
        const char* m_pName;
        bool m_bCompressed;
    };
    // The file content is the same in every case, so the name alone decides the loader. Whether
    // the texture is compressed on the card tells which one ran. The extension must be exactly
    // "dds" after a dot, in any mix of cases.
    const SCase aCases[] = {
        {"lower.dds", true},
        {"upper.DDS", true},
        {"mixed.DdS", true},
        {"four_letters.ddsx", false},
        {"no_dot_dds", false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        ZelTexture texture;
        // Every other name goes through the image library, which decodes DXT1 itself.
        ASSERT_TRUE(texture.Load(WriteDDS(c.m_pName, acFile), true));
        const GLuint nName = NameOf(texture);
        EXPECT_EQ(LevelParameter(nName, 0, GL_TEXTURE_COMPRESSED), c.m_bCompressed ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(texture.GetWidth(), 8);
    }
}

TEST_F(ZelTextureGLTest, DdsTheLoaderRefusesFallsBackToTheImageLibrary)
{
    // 32-bit texels without the alpha flag: the image library reads them, dropping the filler byte.
    SDDSTestFile xrgb = SDDSTestFile::BGRA(2, 2);
    // Replaces the flags set by the BGRA helper; the 16 bytes of texels stay as they are.
    xrgb.m_nPixelFlags = 0x40;
    ZelTexture texture;
    ASSERT_TRUE(texture.Load(WriteDDS("xrgb.dds", xrgb.Build(CountingBytes(16))), true));
    const GLuint nName = NameOf(texture);
    EXPECT_EQ(LevelParameter(nName, 0, GL_TEXTURE_COMPRESSED), GL_FALSE);

    // A picture of another format under a DDS name.
    const std::string strPath = m_folder.Path("picture.dds");
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(2, 2, 24, [](int, int) { return std::vector<uint8_t>{7, 8, 9, 0}; }),
                               FIF_PNG, strPath));
    ZelTexture png;
    ASSERT_TRUE(png.Load(strPath, true));
    // The first byte read as BGRA is blue, so 7 shows that the PNG content was decoded in spite of
    // the file's name. The empty console text below shows that the fallback does not warn.
    EXPECT_EQ(ReadLevel(NameOf(png), 0, GL_BGRA, 4)[0], 7);
    EXPECT_EQ(m_app.TakeText(), "");
}

// The message names the path as it was given, and a failed load leaves the handle unloaded.
TEST_F(ZelTextureGLTest, FailureWarnsOnlyWhenAsked)
{
    const std::string strPath = m_folder.Path("missing.png");
    ZelTexture texture;
    EXPECT_FALSE(texture.Load(strPath, false));
    EXPECT_EQ(m_app.TakeText(), "");
    EXPECT_FALSE(texture.Load(strPath, true));
    EXPECT_EQ(m_app.TakeText(), "<warning> Texture [" + strPath + "] failed to load\n");
    EXPECT_FALSE(texture.IsLoaded());
}

TEST_F(ZelTextureGLTest, NothingIsUploadedWhileOpenGLIsNotAllowed)
{
    const std::string strPath = m_folder.Path("later.png");
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(2, 2, 24, [](int, int) { return std::vector<uint8_t>{1, 1, 1, 0}; }),
                               FIF_PNG, strPath));
    m_app.m_bAllowed = false;
    ZelTexture texture;
    EXPECT_FALSE(texture.Load(strPath, true));
    // No warning even though one was asked for: a forbidden upload is not reported as a broken
    // file. The same handle loads normally below once OpenGL is allowed.
    EXPECT_EQ(m_app.TakeText(), "");
    // Starts at -1 so that the 0 found later proves that UploadDDS writes its size outputs on
    // failure too.
    int nWidth = -1;
    int nHeight = -1;
    std::vector<uint8_t> acFile = SDDSTestFile::Compressed("DXT1", 8, 8).Build(CountingBytes(32));
    EXPECT_EQ(UploadDDS(acFile.data(), acFile.size(), GL_LINEAR, GL_LINEAR, nWidth, nHeight, false), 0u);
    EXPECT_EQ(nWidth, 0);
    m_app.m_bAllowed = true;
    EXPECT_TRUE(texture.Load(strPath, true));
}

TEST_F(ZelTextureGLTest, UploadDDSFlipsCompressedBlocks)
{
    const std::vector<uint8_t> acLevel = CountingBytes(32);
    for (bool bFlip : {false, true})
    {
        SCOPED_TRACE(bFlip);
        // Built again for each pass, so nothing done to the bytes in one pass can reach the next.
        std::vector<uint8_t> acFile = SDDSTestFile::Compressed("DXT1", 8, 8).Build(acLevel);
        int nWidth = 0;
        int nHeight = 0;
        const GLuint nName = UploadDDS(acFile.data(), acFile.size(), GL_NEAREST, GL_NEAREST, nWidth, nHeight, bFlip);
        ASSERT_NE(nName, 0u);
        EXPECT_EQ(nWidth, 8);
        EXPECT_EQ(nHeight, 8);
        EXPECT_EQ(LevelParameter(nName, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
        // No level count: one level and linear filters whatever was asked.
        EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        // Flipping works on whole blocks. The two block rows change places, so bytes 17 to 32 come
        // first. Inside each block the four colour bytes stay, and the four index bytes, one per
        // texel row, are reversed: 17 18 19 20 21 22 23 24 becomes 17 18 19 20 24 23 22 21.
        const std::vector<uint8_t> acExpected =
            bFlip ? std::vector<uint8_t>{17, 18, 19, 20, 24, 23, 22, 21, 25, 26, 27, 28, 32, 31, 30, 29,
                                         1,  2,  3,  4,  8,  7,  6,  5,  9,  10, 11, 12, 16, 15, 14, 13}
                  : acLevel;
        EXPECT_EQ(ReadCompressedLevel(nName, 0), acExpected);
        // The name came straight from UploadDDS, so the purge in TearDown is not relied on to
        // remove it.
        glDeleteTextures(1, &nName);
    }
}

// With a level count in the header the caller's filters are kept, while a file without one gets
// linear filters.
TEST_F(ZelTextureGLTest, UploadDDSUploadsEveryLevelWithTheGivenFilters)
{
    struct SCase
    {
        const char* m_pFourCC;
        uint32_t m_nBlockBytes;
        GLenum m_eFormat;
    };
    const SCase aCases[] = {
        {"DXT1", 8, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
        {"DXT3", 16, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
        {"DXT5", 16, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pFourCC);
        SDDSTestFile file = SDDSTestFile::Compressed(c.m_pFourCC, 8, 8);
        file.m_nMipmapCount = 4;
        // Levels of 8, 4, 2 and 1 texels take 4 + 1 + 1 + 1 = 7 blocks, because a level smaller
        // than a block still fills a whole one.
        std::vector<uint8_t> acFile = file.Build(CountingBytes(7 * c.m_nBlockBytes));
        int nWidth = 0;
        int nHeight = 0;
        const GLuint nName =
            UploadDDS(acFile.data(), acFile.size(), GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, nWidth, nHeight, false);
        ASSERT_NE(nName, 0u);
        EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
        EXPECT_EQ(TextureParameter(nName, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        for (GLint nLevel = 0; nLevel < 4; ++nLevel)
        {
            SCOPED_TRACE(nLevel);
            EXPECT_EQ(LevelParameter(nName, nLevel, GL_TEXTURE_WIDTH), 8 >> nLevel);
            EXPECT_EQ(LevelParameter(nName, nLevel, GL_TEXTURE_INTERNAL_FORMAT), GLint(c.m_eFormat));
        }
        // Level 3 is the last block, after 6 others. The bytes count up from 1, so it starts at 1
        // + 6 * 8 = 49 for DXT1 and at 97 for the 16-byte formats. A wrong offset for any level
        // would shift this value.
        EXPECT_EQ(ReadCompressedLevel(nName, 3), CountingBytes(c.m_nBlockBytes, uint8_t(1 + 6 * c.m_nBlockBytes)));
        glDeleteTextures(1, &nName);
    }
}

TEST_F(ZelTextureGLTest, UploadDDSFlipsPlainRows)
{
    struct SCase
    {
        const char* m_pName;
        uint32_t m_nFlags;
        uint32_t m_nBitCount;
        GLenum m_eReadFormat;
        int m_nBytes;
    };
    // Flags and bit count together select the layout. The read format matches it, so the bytes
    // come back as they were stored.
    const SCase aCases[] = {
        {"BGRA", 0x41, 32, GL_BGRA, 4},
        {"BGR", 0x40, 24, GL_BGR, 3},
        {"luminance", 0x20000, 8, GL_LUMINANCE, 1},
        {"luminance alpha", 0x20001, 16, GL_LUMINANCE_ALPHA, 2},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SDDSTestFile file = SDDSTestFile::BGRA(2, 2);
        file.m_nPixelFlags = c.m_nFlags;
        file.m_nBitCount = c.m_nBitCount;
        // Four texels counting up from 10, so no two bytes are equal and each misplaced one is
        // noticed.
        const std::vector<uint8_t> acTexels = CountingBytes(size_t(4 * c.m_nBytes), 10);
        std::vector<uint8_t> acFile = file.Build(acTexels);
        int nWidth = 0;
        int nHeight = 0;
        const GLuint nName = UploadDDS(acFile.data(), acFile.size(), GL_LINEAR, GL_LINEAR, nWidth, nHeight, true);
        ASSERT_NE(nName, 0u);
        // The expected data is the second row followed by the first. For BGR a row has 6 bytes, so
        // 10 to 21 becomes 16 to 21 and then 10 to 15. Such a row is no multiple of 4, so the
        // upload cannot rely on OpenGL's default row alignment.
        std::vector<uint8_t> acExpected(acTexels.begin() + 2 * c.m_nBytes, acTexels.end());
        acExpected.insert(acExpected.end(), acTexels.begin(), acTexels.begin() + 2 * c.m_nBytes);
        EXPECT_EQ(ReadLevel(nName, 0, c.m_eReadFormat, c.m_nBytes), acExpected);
        glDeleteTextures(1, &nName);
    }
}

TEST_F(ZelTextureGLTest, UploadDDSRefusesCutAndLyingFiles)
{
    SDDSTestFile file = SDDSTestFile::Compressed("DXT5", 8, 8);
    file.m_nMipmapCount = 4;
    // A complete file: four blocks for 8 x 8 and one for each of the three smaller levels, 112
    // bytes after the header.
    const std::vector<uint8_t> acWhole = file.Build(CountingBytes(64 + 16 + 16 + 16));
    GLint nBefore = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBefore);
    // Tries each shorter length from 0 up to one byte less than the whole file, so cuts fall
    // inside the header as well as inside every level. Each must give name 0 and a size of 0 x 0,
    // without reading past the end.
    for (size_t n = 0; n < acWhole.size(); ++n)
    {
        SCOPED_TRACE(n);
        std::vector<uint8_t> acCut(acWhole.begin(), acWhole.begin() + n);
        int nWidth = -1;
        int nHeight = -1;
        EXPECT_EQ(UploadDDS(acCut.data(), acCut.size(), GL_LINEAR, GL_LINEAR, nWidth, nHeight, true), 0u);
        EXPECT_EQ(nWidth, 0);
        EXPECT_EQ(nHeight, 0);
    }
    SDDSTestFile cube = SDDSTestFile::Compressed("DXT1", 4, 4);
    cube.m_nCaps2 = 0xFE00;
    // Six faces of one 8-byte block each are really there, so the file is refused for being a cube
    // map and not for lacking data.
    std::vector<uint8_t> acCube = cube.Build(std::vector<uint8_t>(6 * 8, 0));
    int nWidth = 0;
    int nHeight = 0;
    EXPECT_EQ(UploadDDS(acCube.data(), acCube.size(), GL_LINEAR, GL_LINEAR, nWidth, nHeight, false), 0u);
    // Nothing was created or bound on the way.
    GLint nAfter = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nAfter);
    EXPECT_EQ(nAfter, nBefore);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ZelTextureGLTest, UploadDDSRefusesLevelsOpenGLRejects)
{
    // Wider than any OpenGL allows: the texture is deleted, not handed out empty.
    GLint nMaxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMaxSize);
    const uint32_t nWidth = uint32_t(nMaxSize) * 2;
    // One row of nWidth / 4 blocks of 8 bytes. The file is complete and consistent, so only
    // OpenGL's own limit can reject it. With a limit of 16384 the width is 32768 and the data
    // takes 65536 bytes.
    std::vector<uint8_t> acFile = SDDSTestFile::Compressed("DXT1", nWidth, 4).Build(std::vector<uint8_t>(nWidth / 4 * 8, 0));
    int nOutWidth = -1;
    int nOutHeight = -1;
    EXPECT_EQ(UploadDDS(acFile.data(), acFile.size(), GL_LINEAR, GL_LINEAR, nOutWidth, nOutHeight, false), 0u);
    EXPECT_EQ(nOutWidth, 0);
    // The rejection raised an error inside UploadDDS, which has to fetch it there. Left pending,
    // it would be taken for a fault of some later call.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// An empty path, a missing file and a file without any bytes all give name 0. The good file is 4 x
// 8, one block wide and two high, which with 16 bytes per DXT3 block makes 32 bytes.
TEST_F(ZelTextureGLTest, LoadDDSTextureReadsTheWholeFile)
{
    int nWidth = -1;
    int nHeight = -1;
    EXPECT_EQ(LoadDDSTexture("", GL_LINEAR, GL_LINEAR, nWidth, nHeight, false), 0u);
    EXPECT_EQ(LoadDDSTexture(m_folder.Path("missing.dds"), GL_LINEAR, GL_LINEAR, nWidth, nHeight, false), 0u);
    EXPECT_EQ(LoadDDSTexture(WriteDDS("empty.dds", {}), GL_LINEAR, GL_LINEAR, nWidth, nHeight, false), 0u);
    const std::string strPath = WriteDDS("good.dds", SDDSTestFile::Compressed("DXT3", 4, 8).Build(CountingBytes(32)));
    const GLuint nName = LoadDDSTexture(strPath, GL_LINEAR, GL_LINEAR, nWidth, nHeight, false);
    ASSERT_NE(nName, 0u);
    EXPECT_EQ(nWidth, 4);
    EXPECT_EQ(nHeight, 8);
    GLint nBound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBound);
    // On success the new texture is left bound, so a caller that needs the previous binding has to
    // restore it.
    EXPECT_EQ(GLuint(nBound), nName);
    glDeleteTextures(1, &nName);
}

TEST_F(ZelTextureGLTest, UploadTakesThreeOrFourBytesPerTexelOnly)
{
    struct SCase
    {
        int m_nChannels;
        bool m_bUploaded;
    };
    // Allocate accepts every one of these channel counts, so it is the upload that refuses 1, 2
    // and 5 by leaving the record's name at 0.
    const SCase aCases[] = {{1, false}, {2, false}, {3, true}, {4, true}, {5, false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nChannels);
        ZelImage image;
        ASSERT_TRUE(image.Allocate(4, 4, c.m_nChannels));
        for (int i = 0; i < 16 * c.m_nChannels; ++i)
            image.GetPixels()[i] = uint8_t(i);
        ZelTextureDef record;
        UploadTextureWithMipmaps(record, image);
        EXPECT_EQ(record.m_nName != 0, c.m_bUploaded);
        if (record.m_nName == 0)
            continue;
        // The alpha flag follows the channel count alone, not the alpha values in the image.
        EXPECT_EQ((record.m_nFlags & ZelTextureDef::kHasAlpha) != 0, c.m_nChannels == 4);
        EXPECT_EQ(record.m_nWidth, 4);
        const GLenum eFormat = c.m_nChannels == 4 ? GL_BGRA : GL_BGR;
        const std::vector<uint8_t> acLevel0 = ReadLevel(record.m_nName, 0, eFormat, c.m_nChannels);
        // The bytes come back in their stored order, so this upload neither flips rows nor swaps
        // channels.
        EXPECT_EQ(acLevel0, CountingBytes(size_t(16 * c.m_nChannels), 0));
        // Levels of 4 x 4 and 2 x 2 are uploaded and the 1 x 1 level is left out, so the highest
        // level is 1.
        EXPECT_EQ(TextureParameter(record.m_nName, GL_TEXTURE_MAX_LEVEL), 1);
        const GLuint nName = record.m_nName;
        glDeleteTextures(1, &nName);
    }
}
