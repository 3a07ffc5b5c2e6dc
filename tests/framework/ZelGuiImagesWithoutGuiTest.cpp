/*
 * Checks that image resampling and encoding work in a process that starts without Qt's GUI
 * library, and that the library appears only once such work is done. The single test depends on
 * its order: the checks for an absent library must run before the first successful resampling. It
 * then compares the result with fixed bytes and decodes an encoded copy again with FreeImage.
 */
#include "framework/ZelGuiImages.h"

#include "tests/framework/ImageTestFiles.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <link.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

bool IsGuiLibraryLoaded()
{
    bool bLoaded = false;
    // The callback has to convert to a C function pointer, so it captures nothing and reaches the
    // flag through the data argument.
    dl_iterate_phdr(
        [](dl_phdr_info* pInfo, std::size_t, void* pFound) {
            // The loader reports a path, often with a version suffix, so a substring is compared
            // instead of the whole name.
            if (pInfo->dlpi_name != nullptr && std::strstr(pInfo->dlpi_name, "libQt6Gui.so") != nullptr)
                *static_cast<bool*>(pFound) = true;
            // Zero tells dl_iterate_phdr to go on to the next loaded object.
            return 0;
        },
        &bLoaded);
    return bLoaded;
}

} // namespace

// The program for runs without a display starts without Qt's GUI library and loads it only for the
// image work that needs it, with the same results as the windowed program's.
TEST(ZelGuiImagesWithoutGui, TheGuiLibraryIsLoadedOnlyForTheWorkThatNeedsIt)
{
    EXPECT_FALSE(IsGuiLibraryLoaded());
    // Colour and alpha differ from pixel to pixel without passing 255; the last one is 200, 105,
    // 200, 190.
    std::vector<uint8_t> abPixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            abPixels.insert(abPixels.end(), {uint8_t(x * 60 + y * 20), uint8_t(255 - x * 50), uint8_t(y * 200),
                                             uint8_t(40 + x * 40 + y * 30)});
    // Bad arguments are refused before anything is loaded.
    EXPECT_EQ(ResamplePixelsSmooth(4, 2, 2, abPixels.data(), 3, 5), nullptr);
    EXPECT_FALSE(IsGuiLibraryLoaded());

    // What the windowed program makes of the same pixels.
    const std::vector<uint8_t> abExpected = {
        10, 247, 0,   46, 90,  180, 0,   99,  170, 113, 0,   153, 12, 247, 20,  48, 92,  180, 20,  101,
        172, 113, 20, 155, 20, 247, 100, 60,  100, 180, 100, 113, 180, 113, 100, 167, 28, 247, 180, 72,
        108, 180, 180, 125, 188, 113, 180, 179, 30, 247, 200, 76,  110, 180, 200, 129, 190, 113, 200, 183};
    // The result holds 3 x 5 pixels of 4 bytes, the 60 bytes listed above, in a new[] block that
    // the caller frees.
    std::unique_ptr<uint8_t[]> pScaled(ResamplePixelsSmooth(4, 2, 4, abPixels.data(), 3, 5));
    ASSERT_NE(pScaled, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pScaled.get(), pScaled.get() + abExpected.size()), abExpected);
    EXPECT_TRUE(IsGuiLibraryLoaded());

    CImageTestFolder folder;
    const std::string strPath = folder.Path("wide.png");
    ASSERT_TRUE(SaveTestBitmap(MakeTestBitmap(8, 4, 24, [](int x, int) {
                                   return std::vector<uint8_t>{uint8_t(x * 30), 0, 255};
                               }),
                               FIF_PNG, strPath));
    // With a limit of 4 the 8 x 4 picture must come back as 4 x 2, keeping its proportions.
    QByteArray bytes = EncodeImageCopy(QString::fromStdString(strPath), true, 4, QStringLiteral("png"));
    ASSERT_FALSE(bytes.isEmpty());
    // FreeImage reads straight from this buffer without copying it, so bytes must stay alive and
    // unchanged until FreeImage_CloseMemory.
    FIMEMORY* pMemory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
    FIBITMAP* pCopy = FreeImage_LoadFromMemory(FIF_PNG, pMemory);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(pCopy), 4u);
    EXPECT_EQ(FreeImage_GetHeight(pCopy), 2u);
    FreeImage_Unload(pCopy);
    FreeImage_CloseMemory(pMemory);

    const std::string strText = folder.Path("notes.txt");
    ASSERT_TRUE(WriteTestFile(strText, {'n', 'o'}));
    // A file that is no picture gives an empty array, which is how callers notice the failure.
    EXPECT_TRUE(EncodeImageCopy(QString::fromStdString(strText), false, 0, QStringLiteral("png")).isEmpty());
}
