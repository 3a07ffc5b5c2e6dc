/*
 * Reads damaged pictures through ZelImage and damaged DDS files through SDDSLayout, and requires
 * either a refusal or a result whose whole extent can be read. Each test makes its originals
 * itself and first checks that they are accepted undamaged. The same function then serves
 * CMutationDriver as its callback: its bool tells whether the input was taken, and broken rules
 * are recorded with EXPECT, which lets the function carry on to its return.
 */
#include "framework/SDDSLayout.h"
#include "framework/ZelImage.h"
#include "tests/framework/DDSTestFiles.h"
#include "tests/framework/ImageTestFiles.h"
#include "tests/robustness/CMutationDriver.h"
#include "tests/support/FileBytes.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// An image read as textures read it: whole, with every pixel in its block, or not at all.
bool LoadImageMutation(const QString& strPath, const QByteArray& bytes)
{
    EXPECT_TRUE(WriteBytes(strPath, bytes));
    ZelImage image;
    const bool bLoaded = image.Load(strPath.toStdString());
    if (!bLoaded)
    {
        EXPECT_EQ(image.GetPixels(), nullptr);
        return false;
    }
    EXPECT_GT(image.GetWidth(), 0);
    EXPECT_GT(image.GetHeight(), 0);
    EXPECT_GT(image.GetChannels(), 0);
    const std::uint8_t* pPixels = image.GetPixels();
    EXPECT_NE(pPixels, nullptr);
    // EXPECT_NE records the failure but does not stop, so this return keeps the loop below from
    // reading through null.
    if (pPixels == nullptr)
        return false;
    // Every byte of the block is there to be read.
    const std::size_t uBytes = std::size_t(image.GetWidth()) * std::size_t(image.GetHeight()) *
                               std::size_t(image.GetChannels());
    // The sum itself is of no interest and may wrap. Adding the bytes up forces a read of each
    // one, so a block shorter than its declared size can show up as a crash or a sanitizer report.
    // A 12 x 10 picture with 4 channels gives 480 reads.
    unsigned uSum = 0;
    for (std::size_t i = 0; i < uBytes; ++i)
        uSum += pPixels[i];
    (void)uSum;
    return true;
}

// A DDS file's layout parsed and every level turned as the loader turns them before uploading.
bool ParseDdsMutation(const QByteArray& bytes)
{
    // A writable copy of exactly the file's length: FlipLevel works on this block, and the input
    // stays as it was.
    std::vector<std::uint8_t> aFile(bytes.begin(), bytes.end());
    SDDSLayout layout;
    if (!layout.Parse(aFile.data(), aFile.size()))
        return false;
    for (std::size_t i = 0; i < layout.m_aLevels.size(); ++i)
    {
        const SDDSLayout::SLevel& level = layout.m_aLevels[i];
        // A level may end exactly at the end of the file, so equality passes.
        EXPECT_LE(level.m_nOffset + level.m_nSize, aFile.size());
        layout.FlipLevel(aFile.data(), i);
    }
    return true;
}

} // namespace

TEST(ImageFileMutation, DamagedImagesLoadWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct SImageMutationCase
    {
        const char* m_szReader;
        FREE_IMAGE_FORMAT m_eFormat;
        const char* m_szName;
        int m_nFlags;
        // Depth of the saved bitmap. 8 is a special case: the bitmap is built with 24 bits and
        // then reduced to a palette.
        int m_nBits;
    };
    const SImageMutationCase aCases[] = {
        {"PNG image", FIF_PNG, "image.png", 0, 32},
        {"BMP image", FIF_BMP, "image.bmp", 0, 24},
        {"palette BMP image", FIF_BMP, "image_palette.bmp", 0, 8},
        {"TGA image", FIF_TARGA, "image.tga", TARGA_SAVE_RLE, 32},
        {"JPEG image", FIF_JPEG, "image.jpg", JPEG_QUALITYNORMAL, 24},
    };
    for (const SImageMutationCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szReader);
        const std::string strSource = dir.filePath(QString::fromLatin1(c.m_szName)).toStdString();
        // The factors keep the values within a byte: the last pixel, x = 11 and y = 9, gives 220,
        // 225, 99 and 200.
        FIBITMAP* pBitmap = MakeTestBitmap(12, 10, c.m_nBits == 8 ? 24 : c.m_nBits, [](int x, int y) {
            return std::vector<uint8_t>{uint8_t(x * 20), uint8_t(y * 25), uint8_t(x * y), uint8_t(200)};
        });
        if (c.m_nBits == 8)
        {
            // The quantizer returns a new bitmap, so the 24-bit one has to be unloaded before its
            // pointer is replaced.
            FIBITMAP* pPalette = FreeImage_ColorQuantize(pBitmap, FIQ_WUQUANT);
            FreeImage_Unload(pBitmap);
            pBitmap = pPalette;
        }
        ASSERT_TRUE(SaveTestBitmap(pBitmap, c.m_eFormat, strSource, c.m_nFlags));
        const QByteArray original = ReadBytes(QString::fromStdString(strSource));
        ASSERT_FALSE(original.isEmpty());
        const QString strPath = dir.filePath(QStringLiteral("damaged_") + QString::fromLatin1(c.m_szName));
        // Without this check a reader that refused everything would pass the run below with
        // nothing tested.
        ASSERT_TRUE(LoadImageMutation(strPath, original));
        const CMutationDriver driver(c.m_szReader, original, CMutationDriver::eBinary);
        driver.Run(700, [&strPath](const QByteArray& bytes) { return LoadImageMutation(strPath, bytes); });
        if (HasFailure())
            break;
    }
}

TEST(ImageFileMutation, DamagedDdsLayoutsStayInsideTheFile)
{
    const std::vector<std::uint8_t> aPlain = SDDSTestFile::BGRA(8, 4).Build(CountingBytes(8 * 4 * 4));
    SDDSTestFile mipmapped = SDDSTestFile::Compressed("DXT5", 16, 8);
    mipmapped.m_nMipmapCount = 5;
    // DXT5 takes 16 bytes for each 4 x 4 block, and a smaller level still fills one block. 16 x 8
    // is 8 blocks or 128 bytes, 8 x 4 is 2 blocks or 32, and 4 x 2, 2 x 1 and 1 x 1 take 16 each:
    // 208 bytes for the five levels.
    const std::vector<std::uint8_t> aCompressed = mipmapped.Build(CountingBytes(128 + 32 + 16 + 16 + 16));
    for (const auto* pFile : {&aPlain, &aCompressed})
    {
        // The length is passed explicitly because the data may hold zero bytes, which would end a
        // C string early.
        const QByteArray original(reinterpret_cast<const char*>(pFile->data()), qsizetype(pFile->size()));
        ASSERT_TRUE(ParseDdsMutation(original));
        const CMutationDriver driver(pFile == &aPlain ? "plain DDS" : "compressed DDS", original,
                                     CMutationDriver::eBinary);
        driver.Run(3000, &ParseDdsMutation);
        if (HasFailure())
            break;
    }
}
