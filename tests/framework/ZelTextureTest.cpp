/*
 * Checks that texture loading is refused quietly under a console application, which allows no
 * OpenGL work, and that the half-size reduction averages pixels correctly. The loading tests
 * compare return values, state and captured console text, while the reduction test works on plain
 * byte arrays and needs no application.
 */
#include "framework/ZelTexture.h"

#include "framework/ZelTextureDef.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <vector>

#include <gtest/gtest.h>

TEST(ZelTexture, EmptyPathFailsWithoutWarning)
{
    CCaptureConsoleApp app;
    ZelTexture texture;
    EXPECT_FALSE(texture.Load("", true));
    EXPECT_FALSE(texture.IsLoaded());
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelTexture, NothingLoadsWhileOpenGLIsNotAllowed)
{
    // The console application allows no OpenGL work; that is no fault of the file.
    CCaptureConsoleApp app;
    ZelTexture texture;
    EXPECT_FALSE(texture.Load(AV_TEST_DATA_DIR "/framework/no_such_texture.png", true));
    EXPECT_FALSE(texture.IsLoaded());
    EXPECT_FALSE(texture.Bind());
    EXPECT_EQ(texture.GetWidth(), 0);
    EXPECT_EQ(app.TakeText(), "");
    EXPECT_FALSE(ZelTexture::CanUseOpenGL());
}

TEST(ZelTexture, ReleasingAnUnknownNameAnswersZero)
{
    // Neither 0 nor a name that was never handed out counts as an error; both answer 0.
    EXPECT_EQ(ZelTexture::ReleaseId(0), 0);
    EXPECT_EQ(ZelTexture::ReleaseId(987654), 0);
    // Without a context the name stays listed; nothing is deleted.
    ZelTexture::PurgeCache(true);
}

TEST(BuildHalfSizeLevel, EachByteIsTheMeanOfFourRoundedDown)
{
    struct SCase
    {
        const char* m_pName;
        int m_nWidth, m_nHeight, m_nChannels;
        std::vector<uint8_t> m_acSource;
        std::vector<uint8_t> m_acExpected;
    };
    // Worked example for "mean rounded down": the third channel sums 2 + 2 + 2 + 3 = 9, and 9 / 4
    // gives 2. In "channels independent" alpha sums 510 and gives 127.
    const SCase aCases[] = {
        {"white stays white", 2, 2, 4, std::vector<uint8_t>(16, 255), {255, 255, 255, 255}},
        {"ones stay one", 2, 2, 3, std::vector<uint8_t>(12, 1), {1, 1, 1}},
        {"mean rounded down", 2, 2, 3, {0, 1, 2, 1, 1, 2, 2, 1, 2, 0, 1, 3}, {0, 1, 2}},
        {"channels independent", 2, 2, 4,
         {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 0, 40, 0, 0, 0}, {25, 0, 0, 127}},
        // Odd sizes drop the last column and row.
        {"odd sizes", 3, 3, 3, {4, 4, 4, 8, 8, 8, 99, 99, 99, 4, 4, 4, 8, 8, 8, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                99},
         {6, 6, 6}},
        {"two columns", 4, 2, 3, {0, 0, 0, 4, 4, 4, 100, 0, 0, 200, 0, 0, 0, 0, 0, 4, 4, 4, 100, 0, 0, 200, 0, 0},
         {2, 2, 2, 150, 0, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // The 0xCD fill matches no expected value, so a byte left unwritten shows up as a
        // mismatch.
        std::vector<uint8_t> acTarget(c.m_acExpected.size(), 0xCD);
        BuildHalfSizeLevel(c.m_acSource.data(), c.m_nWidth, c.m_nHeight, c.m_nChannels, acTarget.data());
        EXPECT_EQ(acTarget, c.m_acExpected);
    }
}
