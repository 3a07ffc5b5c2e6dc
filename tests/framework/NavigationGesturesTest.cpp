/*
 * Checks how held mouse buttons and modifier keys turn into navigation under the three control
 * schemes. Held packs a combination into an SNavigationInput, and the first two tests pass such
 * inputs straight to the free functions, once for gestures and once for navigation kinds. The last
 * test puts inputs into a CNavigationApp and expects the application and the mouse state to give
 * matching answers.
 */
#include "framework/NavigationGestures.h"

#include "framework/ZelMouseState.h"
#include "tests/support/NavigationApp.h"

#include <gtest/gtest.h>

namespace
{

// Short names keep each table row on one line. The arguments of Held run left, middle, right, alt,
// ctrl, shift, scheme.
constexpr int D = SNavigationInput::kSchemeDefault;
constexpr int Y = SNavigationInput::kSchemeMaya;
constexpr int X = SNavigationInput::kSchemeMax;

// Which gesture a combination forms in a 3D view, asked in the order the views ask.
enum EGesture
{
    None,
    Rotate,
    Pan,
    Zoom
};

// The first predicate that accepts the input wins, so a combination that also satisfied a later
// one would be reported under the earlier name. Changing the order here could change the expected
// tables.
EGesture Classify(const SNavigationInput& input, bool b2D)
{
    if (IsRotateGesture(input))
        return Rotate;
    if (IsPanGesture(input, b2D))
        return Pan;
    if (IsZoomGesture(input, b2D))
        return Zoom;
    return None;
}

struct SGestureCase
{
    const char* m_pName;
    SNavigationInput m_input;
    EGesture m_e3D;
    EGesture m_e2D;
};

} // namespace

TEST(NavigationGestures, EachSchemeMapsButtonsAndModifiers)
{
    // The two last columns differ only where Alt is not held: under Maya a bare middle button does
    // nothing in 3D but pans in 2D, and left with middle zooms only in 2D under both Maya and Max.
    const SGestureCase aCases[] = {
        // Default scheme
        {"default left", Held(1, 0, 0, 0, 0, 0, D), Rotate, Rotate},
        {"default shift left", Held(1, 0, 0, 0, 0, 1, D), Rotate, Rotate},
        {"default middle", Held(0, 1, 0, 0, 0, 0, D), Pan, Pan},
        {"default alt left", Held(1, 0, 0, 1, 0, 0, D), Pan, Pan},
        {"default left middle", Held(1, 1, 0, 0, 0, 0, D), Zoom, Zoom},
        {"default alt shift left", Held(1, 0, 0, 1, 0, 1, D), Zoom, Zoom},
        {"default right", Held(0, 0, 1, 0, 0, 0, D), None, None},
        {"default left right", Held(1, 0, 1, 0, 0, 0, D), None, None},
        // Maya
        {"maya left", Held(1, 0, 0, 0, 0, 0, Y), None, None},
        {"maya alt left", Held(1, 0, 0, 1, 0, 0, Y), Rotate, Rotate},
        {"maya alt middle", Held(0, 1, 0, 1, 0, 0, Y), Pan, Pan},
        {"maya middle", Held(0, 1, 0, 0, 0, 0, Y), None, Pan},
        {"maya alt right", Held(0, 0, 1, 1, 0, 0, Y), Zoom, Zoom},
        {"maya alt left middle", Held(1, 1, 0, 1, 0, 0, Y), Zoom, Zoom},
        {"maya left middle", Held(1, 1, 0, 0, 0, 0, Y), None, Zoom},
        {"maya right", Held(0, 0, 1, 0, 0, 0, Y), None, None},
        // 3ds Max
        {"max alt middle", Held(0, 1, 0, 1, 0, 0, X), Rotate, Rotate},
        {"max middle", Held(0, 1, 0, 0, 0, 0, X), Pan, Pan},
        {"max ctrl middle", Held(0, 1, 0, 0, 1, 0, X), Pan, Pan},
        {"max alt ctrl middle", Held(0, 1, 0, 1, 1, 0, X), Zoom, Zoom},
        {"max left", Held(1, 0, 0, 0, 0, 0, X), None, None},
        {"max left middle", Held(1, 1, 0, 0, 0, 0, X), None, Zoom},
        {"max alt left", Held(1, 0, 0, 1, 0, 0, X), None, None},
    };
    for (const SGestureCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        EXPECT_EQ(Classify(c.m_input, false), c.m_e3D);
        EXPECT_EQ(Classify(c.m_input, true), c.m_e2D);
    }
}

TEST(NavigationGestures, NavigationKindsFollowTheButtons)
{
    struct SKindCase
    {
        const char* m_pName;
        SNavigationInput m_input;
        bool m_abKinds[3];
    };
    // Kinds 0, 1 and 2 follow the left, middle and right button. Alt turns left into middle; with
    // Shift as well, both kinds hold at once, so kinds do not exclude each other as the gestures
    // in Classify do.
    const SKindCase aCases[] = {
        {"left", Held(1, 0, 0), {true, false, false}},
        {"middle", Held(0, 1, 0), {false, true, false}},
        {"right", Held(0, 0, 1), {false, false, true}},
        {"alt left counts as middle", Held(1, 0, 0, 1), {false, true, false}},
        {"alt shift left counts as both", Held(1, 0, 0, 1, 0, 1), {true, true, false}},
        {"maya alt left stays left", Held(1, 0, 0, 1, 0, 0, Y), {true, false, false}},
        {"max alt left stays left", Held(1, 0, 0, 1, 0, 0, X), {true, false, false}},
        {"nothing", Held(0, 0, 0), {false, false, false}},
    };
    for (const SKindCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        for (int nKind = 0; nKind < 3; ++nKind)
            EXPECT_EQ(IsNavigationKind(c.m_input, nKind), c.m_abKinds[nKind]) << "kind " << nKind;
        // 3 is one past the last kind and must be answered with false for all inputs, not taken as
        // an index.
        EXPECT_FALSE(IsNavigationKind(c.m_input, 3));
    }
}

TEST(NavigationGestures, TheApplicationAnswersThroughTheTables)
{
    CNavigationApp app;
    // The mouse state is given no reference to app, yet its answers must follow app.m_input. Keep
    // app alive for as long as mouse is asked.
    ZelMouseState mouse;
    app.m_input = Held(1, 0, 0, 1, 0, 0, D);
    EXPECT_TRUE(mouse.IsNavigating(1));
    EXPECT_FALSE(mouse.IsNavigating(0));
    EXPECT_TRUE(app.IsPanGesture(false));
    EXPECT_FALSE(app.IsRotateGesture());
    EXPECT_FALSE(app.IsAlternateScheme());

    // Alt, Ctrl and middle under Max is the zoom row of the table above. Assigning m_input
    // replaces the earlier state, scheme included, so the same app now reports the alternate
    // scheme.
    app.m_input = Held(0, 1, 0, 1, 1, 0, X);
    EXPECT_TRUE(app.IsZoomGesture(false));
    EXPECT_TRUE(app.IsAlternateScheme());
    EXPECT_TRUE(app.IsMaxScheme());
}
