/*
 * Checks how ZelImage loads, allocates and resizes pixel blocks, together with the file filter and
 * the smooth resampler. Most loading tests write a picture into a CImageTestFolder, load it by
 * path and compare the bytes, which are BGRA with the bottom row first. Resize gets its pixels
 * from the current application object, so those tests create one on the stack or make sure that
 * none exists. A failed Load must leave an empty image, while a failed Resize must leave the old
 * one as it was.
 */
#include "framework/ZelGuiImages.h"
#include "framework/ZelImage.h"

#include "framework/ZelConsoleApp.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/DDSTestFiles.h"
#include "tests/framework/ImageTestFiles.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Copies the whole block out so that vectors can be compared. The size is computed in size_t,
// since the product of three ints could overflow.
std::vector<uint8_t> Pixels(const ZelImage& image)
{
    const size_t nBytes = size_t(image.GetWidth()) * image.GetHeight() * image.GetChannels();
    return std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + nBytes);
}

// Leaves the channel count out on purpose of what empty means here: a failed Load sets it to 4,
// while a failed Allocate keeps the requested number.
void ExpectEmpty(const ZelImage& image)
{
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetPixels(), nullptr);
}

// Answers resampling with a block of the new size filled with one byte, or with nothing.
class CResamplingApp : public CCaptureConsoleApp
{
public:
    // Set to false to play an application that cannot resample.
    bool m_bGiveBlock = true;
    int m_nCalls = 0;
    // Arguments of the last call, in the order width, height, channels, new width, new height.
    int m_anArguments[5] = {};

    // Records the call before deciding on the answer, so refused calls are counted too. The block
    // comes from new[] and is not kept here; it belongs to whoever receives it.
    uint8_t* ResampleImage(int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth,
                           int nNewHeight) override
    {
        ++m_nCalls;
        const int anArguments[5] = {nWidth, nHeight, nChannels, nNewWidth, nNewHeight};
        std::memcpy(m_anArguments, anArguments, sizeof(anArguments));
        if (!m_bGiveBlock)
            return nullptr;
        const size_t nBytes = size_t(nNewWidth) * nNewHeight * nChannels;
        uint8_t* pBlock = new uint8_t[nBytes];
        std::memset(pBlock, 0x5A, nBytes);
        return pBlock;
    }
};

} // namespace

TEST(ZelImage, StartsEmpty)
{
    ZelImage image;
    ExpectEmpty(image);
}

TEST(ZelImage, LoadsTrueColourAsBgraWithBottomRowFirst)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("colours.png");
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(3, 2, 24,
                                              [](int x, int y) {
                                                  // The fourth byte has no place in a 24-bit bitmap.
                                                  // The loaded alpha of 255 therefore comes from the
                                                  // loader and not from this 0.
                                                  return std::vector<uint8_t>{uint8_t(10 * x), uint8_t(100 + y),
                                                                              uint8_t(200 + x + y), 0};
                                              }),
                               FIF_PNG, strPath));
    ZelImage image;
    ASSERT_TRUE(image.Load(strPath));
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetChannels(), 4);
    // The callback's y = 0 is the bottom row, as in FreeImage's scan lines. The last texel, x = 2
    // and y = 1, gives 20, 101, 203 and the added 255.
    const std::vector<uint8_t> acExpected = {
        0, 100, 200, 255, 10, 100, 201, 255, 20, 100, 202, 255, // bottom row
        0, 101, 201, 255, 10, 101, 202, 255, 20, 101, 203, 255,
    };
    EXPECT_EQ(Pixels(image), acExpected);
}

TEST(ZelImage, KeepsAlphaOnlyOfTransparentPictures)
{
    struct SCase
    {
        const char* m_pName;
        uint8_t m_nAlpha;
        uint8_t m_nExpected;
    };
    const SCase aCases[] = {
        {"transparent texel", 10, 10},
        {"opaque alpha", 255, 255},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CImageTestFolder folder;
        const std::string strPath = folder.Path("alpha.png");
        ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(2, 2, 32,
                                                  [&](int x, int y) {
                                                      // Only the texel at (1, 1) takes the case's alpha;
                                                      // the other three stay opaque.
                                                      return std::vector<uint8_t>{
                                                          1, 2, 3, uint8_t(x == 1 && y == 1 ? c.m_nAlpha : 255)};
                                                  }),
                                   FIF_PNG, strPath));
        ZelImage image;
        ASSERT_TRUE(image.Load(strPath));
        EXPECT_EQ(image.GetPixels()[3], 255);
        // Texel (1, 1) of a two-texel-wide image is number 3, so its alpha is byte 3 x 4 + 3 = 15.
        EXPECT_EQ(image.GetPixels()[15], c.m_nExpected);
    }
}

TEST(ZelImage, SixteenBitGreyFillsEveryChannel)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("grey16.png");
    FIBITMAP* pBitmap = FreeImage_AllocateT(FIT_UINT16, 2, 1);
    uint16_t* pLine = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(pBitmap, 0));
    pLine[0] = 65535;
    // 257 x 100 is 0x6464, which becomes 100 whether the value is divided by 257 or cut to its
    // high byte.
    pLine[1] = 257 * 100;
    ASSERT_TRUE(SaveTestBitmap(pBitmap, FIF_PNG, strPath));
    ZelImage image;
    ASSERT_TRUE(image.Load(strPath));
    EXPECT_EQ(Pixels(image), (std::vector<uint8_t>{255, 255, 255, 255, 100, 100, 100, 255}));
}

TEST(ZelImage, FloatGreyIsNotToneMapped)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("float.tif");
    // TIFF is used because it can store float samples, including those outside 0 to 1.
    FIBITMAP* pBitmap = FreeImage_AllocateT(FIT_FLOAT, 3, 1);
    float* pLine = reinterpret_cast<float*>(FreeImage_GetScanLine(pBitmap, 0));
    pLine[0] = 0.5f;
    pLine[1] = 4.0f;
    pLine[2] = -0.5f;
    ASSERT_TRUE(SaveTestBitmap(pBitmap, FIF_TIFF, strPath));
    ZelImage image;
    ASSERT_TRUE(image.Load(strPath));
    // 0.5 x 255 = 127.5 is cut to 127, 4.0 is clamped to 255 and -0.5 to 0. Tone mapping would
    // instead make each value depend on the range of the whole picture.
    EXPECT_EQ(Pixels(image), (std::vector<uint8_t>{127, 127, 127, 255, 255, 255, 255, 255, 0, 0, 0, 255}));
}

TEST(ZelImage, FindsTheFormatByContentBeforeName)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("really_a_png.jpg");
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(2, 2, 24, [](int, int) { return std::vector<uint8_t>{9, 8, 7, 0}; }),
                               FIF_PNG, strPath));
    ZelImage image;
    ASSERT_TRUE(image.Load(strPath));
    // The first byte is the blue 9 exactly, so the file was decoded as the lossless PNG that it
    // contains.
    EXPECT_EQ(Pixels(image)[0], 9);
}

TEST(ZelImage, FindsTheFormatByNameWhenContentSaysNothing)
{
    // Wireless bitmaps carry no signature: only the name tells their format.
    CImageTestFolder folder;
    const std::string strPath = folder.Path("mono.wbmp");
    FIBITMAP* pBitmap = FreeImage_Allocate(8, 2, 1);
    RGBQUAD* pPalette = FreeImage_GetPalette(pBitmap);
    pPalette[0] = RGBQUAD{0, 0, 0, 0};
    pPalette[1] = RGBQUAD{255, 255, 255, 0};
    // One bit per pixel: 0xFF makes all eight pixels of the bottom row white through palette entry
    // 1. The upper row keeps index 0, which is black.
    FreeImage_GetScanLine(pBitmap, 0)[0] = 0xFF;
    ASSERT_TRUE(SaveTestBitmap(pBitmap, FIF_WBMP, strPath));
    // Confirms the precondition. If FreeImage recognised the content, loading would prove nothing
    // about the name.
    ASSERT_EQ(FreeImage_GetFileType(strPath.c_str(), 0), FIF_UNKNOWN);
    ZelImage image;
    ASSERT_TRUE(image.Load(strPath));
    EXPECT_EQ(image.GetWidth(), 8);
    EXPECT_EQ(Pixels(image)[0], 255);
    // Byte 8 x 4 is where the second row starts.
    EXPECT_EQ(Pixels(image)[8 * 4], 0);
}

TEST(ZelImage, FailsOnFilesItCannotRead)
{
    CImageTestFolder folder;
    const std::string strText = folder.Path("notes.txt");
    ASSERT_TRUE(WriteTestFile(strText, {'h', 'e', 'l', 'l', 'o'}));
    const std::string strDisguised = folder.Path("notes.png");
    ASSERT_TRUE(WriteTestFile(strDisguised, {'h', 'e', 'l', 'l', 'o'}));
    const std::string strEmpty = folder.Path("empty.bmp");
    ASSERT_TRUE(WriteTestFile(strEmpty, {}));
    // Covers a missing file, text under two names, a file of no bytes and an empty path.
    for (const std::string& strPath : {folder.Path("missing.png"), strText, strDisguised, strEmpty, std::string()})
    {
        SCOPED_TRACE(strPath);
        ZelImage image;
        // Starts from a filled image with three channels, so the checks below show that a failed
        // Load drops the old pixels and sets the channel count to 4.
        ASSERT_TRUE(image.Allocate(2, 2, 3));
        EXPECT_FALSE(image.Load(strPath));
        ExpectEmpty(image);
        EXPECT_EQ(image.GetChannels(), 4);
    }
}

TEST(ZelImage, CutFilesNeverLoadWrongSizes)
{
    CImageTestFolder folder;
    struct SCase
    {
        const char* m_pName;
        FREE_IMAGE_FORMAT m_eFormat;
        size_t m_nPixelsEnd; // cuts before the end of the last row's pixels fail
    };
    // 5 x 3 x 24 bits: BMP rows of 15 bytes padded to 16 after 54 header bytes, TGA rows of 15
    // after 18; the PNG decoder judges its own cuts.
    const SCase aCases[] = {
        {"cut.bmp", FIF_BMP, 54 + 16 + 16 + 15},
        {"cut.tga", FIF_TARGA, 18 + 45},
        {"cut.png", FIF_PNG, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        const std::string strWhole = folder.Path(c.m_pName);
        ASSERT_TRUE(SaveTestBitmap(
            MakeTestBitmap(5, 3, 24, [](int x, int y) { return std::vector<uint8_t>{uint8_t(x), uint8_t(y), 50, 0}; }),
            c.m_eFormat, strWhole));
        const std::vector<uint8_t> acWhole = ReadTestFile(strWhole);
        ASSERT_FALSE(acWhole.empty());
        const std::string strCut = folder.Path((std::string("part_") + c.m_pName).c_str());
        // Tries each shorter length, from no bytes to one byte less than the whole file.
        for (size_t n = 0; n < acWhole.size(); ++n)
        {
            SCOPED_TRACE(n);
            ASSERT_TRUE(WriteTestFile(strCut, std::vector<uint8_t>(acWhole.begin(), acWhole.begin() + n)));
            ZelImage image;
            const bool bLoaded = image.Load(strCut);
            // From this limit on, both outcomes are accepted, since only padding or trailing data
            // is missing. Either way the image must be whole in size or empty.
            if (n < c.m_nPixelsEnd)
            {
                EXPECT_FALSE(bLoaded);
            }
            if (bLoaded)
            {
                EXPECT_EQ(image.GetWidth(), 5);
                EXPECT_EQ(image.GetHeight(), 3);
            }
            else
            {
                ExpectEmpty(image);
            }
        }
    }
}

TEST(ZelImage, CutDdsFilesNeverLoadWrongSizes)
{
    CImageTestFolder folder;
    struct SCase
    {
        const char* m_pName;
        SDDSTestFile m_file;
        size_t m_nDataBytes;
    };
    // 32-bit texels without the alpha flag and DXT1 blocks both go through the image library.
    SDDSTestFile xrgb = SDDSTestFile::BGRA(4, 2);
    xrgb.m_nPixelFlags = 0x40;
    const SCase aCases[] = {
        {"cut_xrgb.dds", xrgb, 4 * 2 * 4},
        {"cut_dxt1.dds", SDDSTestFile::Compressed("DXT1", 8, 4), 2 * 8},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        const std::vector<uint8_t> acWhole = c.m_file.Build(std::vector<uint8_t>(c.m_nDataBytes, 0x5A));
        const std::string strPath = folder.Path(c.m_pName);
        // Unlike the loop for the other formats, this one includes the full length, the only one
        // that may load.
        for (size_t n = 0; n <= acWhole.size(); ++n)
        {
            SCOPED_TRACE(n);
            ASSERT_TRUE(WriteTestFile(strPath, std::vector<uint8_t>(acWhole.begin(), acWhole.begin() + n)));
            ZelImage image;
            const bool bLoaded = image.Load(strPath);
            // The whole first level must be there before anything is decoded.
            EXPECT_EQ(bLoaded, n == acWhole.size());
            if (bLoaded)
            {
                EXPECT_EQ(image.GetWidth(), int(c.m_file.m_nWidth));
                EXPECT_EQ(image.GetHeight(), int(c.m_file.m_nHeight));
            }
            else
            {
                ExpectEmpty(image);
            }
        }
    }
}

TEST(ZelImage, AllocateSizesTheBlock)
{
    struct SCase
    {
        int m_nWidth, m_nHeight, m_nChannels;
        bool m_bAllocated;
    };
    // A single dimension or channel count of zero or less is enough to refuse the block.
    const SCase aCases[] = {
        {3, 2, 4, true}, {1, 1, 1, true}, {0, 2, 4, false}, {2, -1, 4, false}, {2, 2, 0, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nWidth << " x " << c.m_nHeight << " x " << c.m_nChannels);
        ZelImage image;
        EXPECT_EQ(image.Allocate(c.m_nWidth, c.m_nHeight, c.m_nChannels), c.m_bAllocated);
        EXPECT_EQ(image.GetPixels() != nullptr, c.m_bAllocated);
        EXPECT_EQ(image.GetWidth(), c.m_bAllocated ? c.m_nWidth : 0);
        EXPECT_EQ(image.GetHeight(), c.m_bAllocated ? c.m_nHeight : 0);
        // The requested channel count is kept even when nothing is allocated, so {2, 2, 0} reports
        // 0.
        EXPECT_EQ(image.GetChannels(), c.m_nChannels);
    }
}

TEST(ZelImage, ResizeTakesTheApplicationsBlock)
{
    // Merely existing makes this object the application that Resize asks.
    CResamplingApp app;
    ZelImage image;
    ASSERT_TRUE(image.Allocate(4, 2, 3));
    ASSERT_TRUE(image.Resize(2, 1));
    EXPECT_EQ(app.m_nCalls, 1);
    EXPECT_EQ(std::vector<int>(app.m_anArguments, app.m_anArguments + 5), (std::vector<int>{4, 2, 3, 2, 1}));
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 1);
    EXPECT_EQ(image.GetChannels(), 3);
    // 2 x 1 texels of 3 channels are 6 bytes, and the fill value shows that they are the
    // application's.
    EXPECT_EQ(Pixels(image), std::vector<uint8_t>(6, 0x5A));
}

TEST(ZelImage, ResizeWithoutResultLeavesTheImage)
{
    CResamplingApp app;
    app.m_bGiveBlock = false;
    ZelImage image;
    ASSERT_TRUE(image.Allocate(4, 2, 4));
    const uint8_t* pBefore = image.GetPixels();
    EXPECT_FALSE(image.Resize(2, 1));
    // The same pointer shows that the old block was neither freed nor replaced.
    EXPECT_EQ(image.GetPixels(), pBefore);
    EXPECT_EQ(image.GetWidth(), 4);

    ZelImage empty;
    EXPECT_FALSE(empty.Resize(2, 1));
    // The count is still 1 from the first image: an empty image is refused before the application
    // is asked.
    EXPECT_EQ(app.m_nCalls, 1);
}

TEST(ZelImage, ResizeWithoutApplicationFails)
{
    // Application objects of earlier tests must have unregistered themselves when their scope
    // ended, or Resize would find one here.
    ASSERT_EQ(ZelSysApp::Get(), nullptr);
    ZelImage image;
    ASSERT_TRUE(image.Allocate(4, 2, 4));
    EXPECT_FALSE(image.Resize(2, 1));
    EXPECT_EQ(image.GetWidth(), 4);
}

TEST(ZelImage, FileFilterListsTheDialogsFormats)
{
    // Each ";;" ends one entry of a Qt file dialog filter. DDS has its own entry but is not part
    // of the combined "Images" entry, and the text ends with a separator.
    EXPECT_EQ(GetImageFileFilter(),
              "Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;Direct Draw "
              "Surface (*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;JPEG (*.jpg "
              "*.jpeg);;PNG (*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;All (*.*);;");
}

TEST(ZelImage, ResampleKeepsColourAndGreyApart)
{
    // A flat colour with a flat alpha scales to the same values at any size.
    const int nWidth = 4, nHeight = 2;
    std::vector<uint8_t> abPixels;
    for (int i = 0; i < nWidth * nHeight; ++i)
        abPixels.insert(abPixels.end(), {10, 20, 30, 200});
    // Alpha 200 matters: colours left multiplied by it would come back changed, 10 as about 8.
    std::unique_ptr<uint8_t[]> pResult(ResamplePixelsSmooth(nWidth, nHeight, 4, abPixels.data(), 3, 5));
    ASSERT_NE(pResult, nullptr);
    for (int i = 0; i < 3 * 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(pResult[4 * i + 0], 10);
        EXPECT_EQ(pResult[4 * i + 1], 20);
        EXPECT_EQ(pResult[4 * i + 2], 30);
        EXPECT_EQ(pResult[4 * i + 3], 200);
    }
    // Two channels are not supported, and a new width of zero is refused as well; both give a null
    // pointer.
    EXPECT_EQ(ResamplePixelsSmooth(nWidth, nHeight, 2, abPixels.data(), 3, 5), nullptr);
    EXPECT_EQ(ResamplePixelsSmooth(nWidth, nHeight, 4, abPixels.data(), 0, 5), nullptr);
}

TEST(ZelImage, ResizeWorksHeadless)
{
    ZelConsoleApp app;
    ZelImage image;
    ASSERT_TRUE(image.Allocate(8, 8, 3));
    // With a flat value the result does not depend on filter weights, so 77 must come back at any
    // size.
    std::fill(image.GetPixels(), image.GetPixels() + 8 * 8 * 3, uint8_t(77));
    ASSERT_TRUE(image.Resize(3, 2));
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetPixels()[0], 77);
}
