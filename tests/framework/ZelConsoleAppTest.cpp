/*
 * Exercises the console application without a window: its text output, identifiers, neutral
 * answers, message boxes, clock, random values and rendering fallback. Most tests act on a
 * capturing subclass and read the printed text back with TakeText, which also empties it for the
 * next check. The clock and random tests set a state through the application and observe it
 * through free functions or a timer, so that state reaches beyond the object.
 */
#include "framework/ZelConsoleApp.h"

#include "framework/ZelTimer.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QCoreApplication>

#include <omp.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// A console application whose buttons and value drag the test sets.
class CInteractionConsoleApp : public CCaptureConsoleApp
{
public:
    // Kind 0 answers with the left button and kind 1 with navigation; any other kind is false.
    bool GetInteractionState(int nKind) override { return nKind == 0 ? m_bLeft : nKind == 1 && m_bNavigation; }
    bool IsInteracting() override { return m_bDragging; }
    bool m_bLeft = false;
    bool m_bNavigation = false;
    bool m_bDragging = false;
};

// Orders identifiers by their raw bytes. The order has no meaning of its own; std::set needs it
// only to recognise equal values.
struct SGUIDLess
{
    bool operator()(const SGUID& a, const SGUID& b) const { return std::memcmp(&a, &b, sizeof(SGUID)) < 0; }
};

} // namespace

TEST(ZelConsoleApp, PrintWritesTheTextUnchangedToStandardOutput)
{
    ZelConsoleApp app;
    testing::internal::CaptureStdout();
    // The percent signs would be altered or read missing arguments if the text were ever used as a
    // format string.
    app.Print("<note>100% done, %d and %s stay\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<note>100% done, %d and %s stay\n");
}

TEST(ZelConsoleApp, PrintKeepsTextsOfWorkerThreadsWhole)
{
    CCaptureConsoleApp app;
    const int nTexts = 2000;
#pragma omp parallel for num_threads(8)
    for (int i = 0; i < nTexts; ++i)
        ZelSysApp::PrintMessage(&app, "<note>text %05d of the worker\n", i);

    std::istringstream stream(app.TakeText());
    // Threads finish in any order, so lines are collected in a set. A text split or joined by
    // another thread would leave a line that matches no expected one.
    std::set<std::string> astrLines;
    std::string strLine;
    while (std::getline(stream, strLine))
        astrLines.insert(strLine);
    // With exactly 2000 distinct lines and each expected line found below, there is no room for a
    // stray or damaged one.
    ASSERT_EQ(astrLines.size(), size_t(nTexts));
    char acExpected[64];
    for (int i = 0; i < nTexts; ++i)
    {
        std::snprintf(acExpected, sizeof(acExpected), "<note>text %05d of the worker", i);
        EXPECT_EQ(astrLines.count(acExpected), 1u) << acExpected;
    }
}

TEST(ZelConsoleApp, CreateGUIDMakesRandomVersion4Identifiers)
{
    CCaptureConsoleApp app;
    const int nGUIDs = 1000;
    std::vector<SGUID> asGUIDs(nGUIDs);
#pragma omp parallel for num_threads(4)
    for (int i = 0; i < nGUIDs; ++i)
        asGUIDs[i] = app.CreateGUID();

    // Duplicates collapse in the set, so its size stays at 1000 only if no two threads were given
    // the same identifier.
    std::set<SGUID, SGUIDLess> asDistinct(asGUIDs.begin(), asGUIDs.end());
    EXPECT_EQ(asDistinct.size(), size_t(nGUIDs));
    for (const SGUID& sGUID : asGUIDs)
    {
        EXPECT_FALSE(sGUID.IsNull());
        // The version sits in the third field and the variant in the first byte of the fourth:
        // both land where they belong only when the fields are copied one by one.
        EXPECT_EQ(sGUID.m_nData3 >> 12, 4);
        // The mask keeps the top two bits, which must be 10: bytes 0x80 to 0xBF pass, while 0xC5
        // gives 0xC0 and fails.
        EXPECT_EQ(sGUID.m_anData4[0] & 0xC0, 0x80);
    }
}

TEST(ZelConsoleApp, HeadlessOnlyWhenSet)
{
    CCaptureConsoleApp app;
    EXPECT_FALSE(app.IsHeadless());
    app.SetHeadless(true);
    EXPECT_TRUE(app.IsHeadless());
    // Headless and batch mode are separate states; setting one must not switch on the other.
    EXPECT_FALSE(app.IsBatchMode());
}

TEST(ZelConsoleApp, RefreshRequestsOfAHeadlessRunDoNothing)
{
    CCaptureConsoleApp app;
    app.SetHeadless(true);
    // Both outputs are watched: standard output catches text that bypasses the capturing
    // application, TakeText catches what went through it.
    testing::internal::CaptureStdout();
    app.RequestRedraw();
    app.RequestPropertyBarRefresh(true, true);
    app.RequestPropertyBarRefresh(false, false);
    app.RequestIdle(1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelConsoleApp, AnswersWithoutAWindowAreNeutral)
{
    CCaptureConsoleApp app;
    app.SetHeadless(true);
    EXPECT_EQ(app.GetVertexAttributeLayout(), 9);
    EXPECT_EQ(app.GetActiveWindKind(), 9);
    EXPECT_TRUE(app.ConfirmEditLoss(1));
    EXPECT_TRUE(app.ConfirmEditLoss(25));
    EXPECT_EQ(app.GetActiveDocument(), nullptr);
    EXPECT_EQ(app.GetActiveTreeModel(true), nullptr);
    EXPECT_EQ(app.GetActiveDisplaySystem(), nullptr);
    EXPECT_EQ(app.GetManipulatorMode(), 0);
    EXPECT_EQ(app.GetSceneUnitsScale(), 6.0f);
    EXPECT_FALSE(app.IsInteracting());
    EXPECT_FALSE(app.IsExportCancelled());
    EXPECT_TRUE(app.BeginProgress("Pruning", 10, true));
    EXPECT_TRUE(app.StepProgress(1, "Computing..."));
    const std::array<float, 3> afUp = app.GetUpDirection();
    EXPECT_EQ(afUp[0], 0.0f);
    EXPECT_EQ(afUp[1], 1.0f);
    EXPECT_EQ(afUp[2], 0.0f);
}

TEST(ZelConsoleApp, MessageBoxesPrintTheirTextAndAnswerTheDefault)
{
    struct SCase
    {
        const char* m_pKind;
        // A member pointer lets one loop drive all four boxes, which differ only in the tag they
        // print.
        int (ZelConsoleApp::*m_pShow)(const QString&, int, int);
        const char* m_pExpected;
    };
    const SCase aCases[] = {
        {"information", &ZelConsoleApp::ShowInformation, "<note>Saved.\n"},
        {"question", &ZelConsoleApp::ShowQuestion, "<note>Saved.\n"},
        {"warning", &ZelConsoleApp::ShowWarning, "<warning>Saved.\n"},
        {"error", &ZelConsoleApp::ShowError, "<error>Saved.\n"},
    };
    CCaptureConsoleApp app;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pKind);
        // The two numbers differ so that the result shows which one is returned: 2, the last
        // argument, and not 3.
        EXPECT_EQ((app.*c.m_pShow)("Saved.", 3, 2), 2);
        EXPECT_EQ(app.TakeText(), c.m_pExpected);
    }
    // A line end is added only where it is missing: "Saved." gained one above, while this text
    // keeps its single one.
    app.ShowError("Line ends already.\n", 1, 1);
    EXPECT_EQ(app.TakeText(), "<error>Line ends already.\n");
}

TEST(ZelConsoleApp, AppDirectoryIsTheExecutablesFolder)
{
    CCaptureConsoleApp app;
    // Qt needs an application object to know the executable's folder and allows only one at a
    // time, so one is made only if none exists yet.
    std::unique_ptr<QCoreApplication> pQtApp;
    if (QCoreApplication::instance() == nullptr)
    {
        // QCoreApplication keeps references to the argument count and array, so they must outlive
        // it; static storage ensures that.
        static int s_nArgc = 1;
        static char s_acName[] = "framework_tests";
        static char* s_apArgv[] = {s_acName, nullptr};
        pQtApp = std::make_unique<QCoreApplication>(s_nArgc, s_apArgv);
    }
    EXPECT_FALSE(app.GetAppDirectory().isEmpty());
    EXPECT_EQ(app.GetAppDirectory(), QCoreApplication::applicationDirPath());
}

TEST(ZelConsoleApp, FixedClockMovesOnlyWhenAdvanced)
{
    ZelConsoleApp app;
    app.FixClock(1700000000);
    EXPECT_EQ(ZelWallClockSeconds(), 1700000000);
    ZelTimer timer;
    timer.Start();
    // An exact comparison is fine here because the fixed clock stands still between the two calls.
    EXPECT_EQ(timer.GetElapsedMsNow(), 0.0f);
    app.AdvanceClock(std::chrono::milliseconds(1500));
    timer.Stop();
    EXPECT_FLOAT_EQ(timer.GetElapsedMs(), 1500.0f);
    // 1.5 seconds were added but whole seconds are reported, so the half is dropped: 1700000001.
    EXPECT_EQ(ZelWallClockSeconds(), 1700000001);
}

TEST(ZelConsoleApp, FreshValuesRepeatAfterTheSameSeed)
{
    ZelConsoleApp app;
    app.SeedRandomValues(42);
    std::vector<std::uint32_t> auFirst;
    for (int i = 0; i < 4; ++i)
        auFirst.push_back(ZelNextRandomValue());
    // Seeding again restarts the sequence, so the four values must come back in the same order.
    app.SeedRandomValues(42);
    for (std::uint32_t uFirst : auFirst)
    {
        const std::uint32_t uValue = ZelNextRandomValue();
        EXPECT_EQ(uValue, uFirst);
        // Values stay below 2147483648, leaving the top bit clear, so each also fits a signed
        // 32-bit integer.
        EXPECT_LT(uValue, 1u << 31);
    }
    // A generator stuck on one value would pass the replay above; this rules it out.
    EXPECT_NE(auFirst[0], auFirst[1]);
}

TEST(ZelConsoleApp, TheUserInteractsOnlyWhileDraggingAValueOrTheViewWithTheLeftButton)
{
    // The expected result is left and dragging and not navigation. The first row meets all three
    // conditions, and the next three each break just one of them.
    const struct
    {
        bool m_bLeft;
        bool m_bNavigation;
        bool m_bDragging;
        bool m_bExpected;
    } aCases[] = {{true, false, true, true},
                  {true, true, true, false},
                  {false, false, true, false},
                  {true, false, false, false},
                  {false, false, false, false}};
    CInteractionConsoleApp app;
    for (const auto& test : aCases)
    {
        // The rows have no names, so the three flags identify a failing one.
        SCOPED_TRACE(testing::Message() << test.m_bLeft << test.m_bNavigation << test.m_bDragging);
        app.m_bLeft = test.m_bLeft;
        app.m_bNavigation = test.m_bNavigation;
        app.m_bDragging = test.m_bDragging;
        EXPECT_EQ(app.IsDraggingValueControl(), test.m_bExpected);
    }
    // Without the overridden answers, the application must report no drag.
    CCaptureConsoleApp headless;
    EXPECT_FALSE(headless.IsDraggingValueControl());
}

TEST(ZelConsoleApp, ARenderingFailureSaysWhatHappenedAndSwitchesBufferObjectsOff)
{
    CCaptureConsoleApp app;
    // Fast rendering has to be on at the start, or finding it off after the failure would prove
    // nothing.
    ASSERT_TRUE(app.CanUseFastRendering());
    app.ReportRenderingFailure(QStringLiteral("OpenGL failed to allocate 1.0 MB of video RAM\n"));
    EXPECT_FALSE(app.CanUseFastRendering());
    // Every line carries its own tag, even the blank ones. The reason's own line end closes its
    // line, so just one blank line follows it. The text ends with an extra line end that has no
    // tag.
    EXPECT_EQ(app.TakeText(), "<error>High speed rendering has failed.\n"
                              "<error>\n"
                              "<error>reason: OpenGL failed to allocate 1.0 MB of video RAM\n"
                              "<error>\n"
                              "<error>The application may be in an unstable state.  Please save your work.\n"
                              "<error>Consider using the tree_window setting 'Conserve graphics card memory'\n"
                              "<error>on this tree if it is a high polygon model.'\n"
                              "<error>\n"
                              "<error>Immediate mode rendering will be used for the rest of the session.\n\n");
}
