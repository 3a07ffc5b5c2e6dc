/*
 * Checks what a display system and a mouse state hold when new and whether they hand back what was
 * set, together with free functions for the viewport and the application's option flags. The
 * viewport and the flags belong to no object: one call sets them and a later one reads them, so a
 * value can outlive the test that set it.
 */
#include "framework/ZelDisplaySystem.h"

#include "framework/ZelMouseState.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

TEST(ZelDisplaySystem, NewDisplaySystemAnswersItsDefaults)
{
    ZelDisplaySystem display;
    // Starts at -1 so that the zeros expected below must have been written by GetWindowSize.
    int nWidth = -1;
    int nHeight = -1;
    display.GetWindowSize(nWidth, nHeight);
    EXPECT_EQ(nWidth, 0);
    EXPECT_EQ(nHeight, 0);
    EXPECT_TRUE(display.IsRedrawRequested());
    EXPECT_TRUE(display.GetViewFlag());
    EXPECT_EQ(display.GetClearMask(), 0x4500u);
    EXPECT_FALSE(display.SkipsClear());
    // Starts as opaque white, so a getter that wrote nothing would fail the comparison with
    // transparent black.
    float afColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    display.GetClearColor(afColor);
    // Copied into std::array because its == compares the elements, while plain arrays would
    // compare as addresses.
    const std::array<float, 4> afClear = {afColor[0], afColor[1], afColor[2], afColor[3]};
    const std::array<float, 4> afTransparent = {0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(afClear, afTransparent);
    EXPECT_EQ(display.GetName(), QStringLiteral("Display System Template"));
    const float* pColor = display.GetColor();
    const std::array<float, 4> afOwn = {pColor[0], pColor[1], pColor[2], pColor[3]};
    const std::array<float, 4> afExpected = {0.85f, 0.5f, 0.9f, 1.0f};
    EXPECT_EQ(afOwn, afExpected);
    for (int i = 0; i < ZelDisplaySystem::kViewRecordSize; ++i)
        EXPECT_EQ(display.GetViewRecord()[i], 0);
}

TEST(ZelDisplaySystem, StateIsStoredAndReadBack)
{
    ZelDisplaySystem display;
    display.SetWindowSize(640, 480);
    int nWidth = 0;
    int nHeight = 0;
    display.GetWindowSize(nWidth, nHeight);
    EXPECT_EQ(nWidth, 640);
    EXPECT_EQ(nHeight, 480);
    display.ClearRedraw();
    EXPECT_FALSE(display.IsRedrawRequested());
    display.RequestRedraw();
    EXPECT_TRUE(display.IsRedrawRequested());
    display.SetViewFlag(false);
    EXPECT_FALSE(display.GetViewFlag());
    std::uint8_t auRecord[ZelDisplaySystem::kViewRecordSize];
    for (int i = 0; i < ZelDisplaySystem::kViewRecordSize; ++i)
        auRecord[i] = std::uint8_t(i + 1);
    display.SetViewRecord(auRecord);
    // Byte i was filled with i + 1, so index 31 must give 32. A new record holds zeros, so this
    // value can only come from SetViewRecord.
    EXPECT_EQ(display.GetViewRecord()[31], 32);
    ZelMouseState mouse;
    bool bReanchor = false;
    // A plain display system answers false to a mouse move, and bReanchor stays false.
    EXPECT_FALSE(display.MouseMove(mouse, 3, 4, bReanchor));
    EXPECT_FALSE(bReanchor);
}

TEST(ZelDisplaySystem, ViewportOffsetsWindowPositions)
{
    SetViewport(100, 50, 300, 200, 800, 600);
    int nX = 0;
    int nY = 0;
    // The viewport's corner is added to the position: 100 + 5 gives 105 and 50 + 7 gives 57.
    WindowToViewport(5, 7, nX, nY);
    EXPECT_EQ(nX, 105);
    EXPECT_EQ(nY, 57);
    int nWidth = 0;
    int nHeight = 0;
    GetViewport(nX, nY, nWidth, nHeight);
    EXPECT_EQ(nX, 100);
    EXPECT_EQ(nY, 50);
    EXPECT_EQ(nWidth, 300);
    EXPECT_EQ(nHeight, 200);
    // Without a window size, and without a context, nothing is touched.
    SetViewport(0, 0, 10, 10, 0, 0);
    SetSubViewport(1, 1, 5, 5);
}

TEST(ZelDisplaySystem, NavigationReversalOptionsAreKept)
{
    SetAppOptionFlags(true, false, true);
    // Each entry starts as the opposite of what is expected, so a flag that is not written shows
    // up.
    bool abFlags[3] = {false, true, false};
    GetAppOptionFlags(abFlags[0], abFlags[1], abFlags[2]);
    EXPECT_TRUE(abFlags[0]);
    EXPECT_FALSE(abFlags[1]);
    EXPECT_TRUE(abFlags[2]);
    // Puts the shared flags back to false for the tests that run afterwards in the same process.
    SetAppOptionFlags(false, false, false);
}

TEST(ZelMouseState, NewStateHasNoButtonAndTruncatesPosition)
{
    ZelMouseState mouse;
    EXPECT_EQ(mouse.GetButton(), ZelMouseState::kNone);
    EXPECT_EQ(mouse.GetX(), 0);
    EXPECT_EQ(mouse.GetY(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(mouse.IsButtonDown(i));

    struct SCase
    {
        float m_fValue;
        int m_nTruncated;
    };
    // Truncation goes towards zero and not down: -3.7 gives -3, where rounding down would give -4,
    // and -0.5 gives 0.
    const SCase aCases[] = {{12.9f, 12}, {-0.5f, 0}, {-3.7f, -3}, {0.0f, 0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fValue);
        mouse.SetPosition(c.m_fValue, c.m_fValue);
        EXPECT_EQ(mouse.GetX(), c.m_nTruncated);
        EXPECT_EQ(mouse.GetY(), c.m_nTruncated);
    }
}

TEST(ZelMouseState, AssignmentCopiesEveryField)
{
    ZelMouseState mouse;
    mouse.SetButton(ZelMouseState::kRight);
    mouse.SetButtonDown(2, true);
    // Index 7 is beyond the buttons 0 to 2. Setting it has no effect that can be read back, as the
    // check on the copy shows.
    mouse.SetButtonDown(7, true);
    mouse.SetPosition(4.5f, 6.25f);
    ZelMouseState copy;
    copy = mouse;
    EXPECT_EQ(copy.GetButton(), ZelMouseState::kRight);
    EXPECT_TRUE(copy.IsButtonDown(2));
    EXPECT_FALSE(copy.IsButtonDown(7));
    // GetX and GetY would cut off the fractions, so the position is read as floats to show that it
    // was copied in full.
    float fX = 0.0f;
    float fY = 0.0f;
    copy.GetPosition(fX, fY);
    EXPECT_EQ(fX, 4.5f);
    EXPECT_EQ(fY, 6.25f);
    // Self-assignment must leave the state intact. It goes through a reference because some
    // compilers warn about assigning a variable to itself by name.
    ZelMouseState& same = copy;
    copy = same;
    EXPECT_EQ(copy.GetButton(), ZelMouseState::kRight);
}
