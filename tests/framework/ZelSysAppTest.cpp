/*
 * Checks the application object that receives messages and the process-wide hooks for errors,
 * messages and progress. PrintMessage formats its text and hands it to the given application,
 * while ZelReportError and ZelReportProgress format theirs and call the installed hook. Both hooks
 * are global state, so the tests install them through guards that put the default back on every
 * way out. The capture application collects printed text until TakeText fetches it.
 */
#include "framework/ZelSysApp.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <omp.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

std::string g_strHookText;

void KeepHookText(const char* pText)
{
    // Copied into a string because the test looks at the text after the reporting call has
    // returned.
    g_strHookText = pText;
}

// Restores the default error hook even when a test fails.
struct SErrorHookGuard
{
    explicit SErrorHookGuard(ZelErrorHook pHook) { ZelSetErrorHook(pHook); }
    ~SErrorHookGuard() { ZelSetErrorHook(nullptr); }
};

struct SProgressCall
{
    void* m_pUser = nullptr;
    double m_dFraction = 0.0;
    std::string m_strText;
};

// Collects the hook's calls. m_nInside counts the threads currently inside the hook, and
// m_bOverlapped stays set once two have met there.
struct SProgressRecord
{
    std::vector<SProgressCall> m_aCalls;
    std::atomic<int> m_nInside{0};
    bool m_bOverlapped = false;
};

void RecordProgress(void* pUser, double dFraction, const char* pText)
{
    SProgressRecord& record = *static_cast<SProgressRecord*>(pUser);
    // fetch_add returns the count before the increment, so anything but 0 means another call has
    // not left yet. The push_back below takes no lock and relies on the caller running one hook at
    // a time.
    if (record.m_nInside.fetch_add(1) != 0)
        record.m_bOverlapped = true;
    record.m_aCalls.push_back({pUser, dFraction, pText});
    record.m_nInside.fetch_sub(1);
}

struct SProgressHookGuard
{
    SProgressHookGuard(ZelProgressHook pHook, void* pUser) { ZelSetProgressHook(pHook, pUser); }
    // Clears the user pointer together with the hook, since it points to a record local to the
    // test.
    ~SProgressHookGuard() { ZelSetProgressHook(nullptr, nullptr); }
};

} // namespace

TEST(ZelSysApp, ApplicationPointerFollowsTheObject)
{
    {
        CCaptureConsoleApp app;
        EXPECT_EQ(ZelSysApp::Get(), &app);
    }
    EXPECT_EQ(ZelSysApp::Get(), nullptr);
}

// The newest application becomes the current one. The older one's destructor may clear the pointer
// only if it still points to itself; here it points to the second object and has to stay.
TEST(ZelSysApp, DestroyingAStraySecondObjectKeepsTheInstalledOne)
{
    auto pFirst = std::make_unique<CCaptureConsoleApp>();
    CCaptureConsoleApp second;
    ASSERT_EQ(ZelSysApp::Get(), &second);
    pFirst.reset();
    EXPECT_EQ(ZelSysApp::Get(), &second);
}

TEST(ZelSysApp, PrintMessageFormatsAndPrints)
{
    CCaptureConsoleApp app;
    // The percent sign sits in an argument, so it must come out as it is. Formatting the finished
    // text a second time would misread it.
    ZelSysApp::PrintMessage(&app, "<error>[%s] has %d nodes.\n", "tree 100%", 12);
    EXPECT_EQ(app.TakeText(), "<error>[tree 100%] has 12 nodes.\n");
}

TEST(ZelSysApp, PrintMessagePassesLongTextsWhole)
{
    CCaptureConsoleApp app;
    const std::string strLong(5000, 'x');
    // Unlike the error and progress reports, which are cut at 2047 characters, PrintMessage must
    // deliver all 5000.
    ZelSysApp::PrintMessage(&app, "%s", strLong.c_str());
    EXPECT_EQ(app.TakeText(), strLong);
}

TEST(ZelSysApp, PrintMessageWithoutFormatPrintsNothing)
{
    CCaptureConsoleApp app;
    ZelSysApp::PrintMessage(&app, nullptr);
    const char* pEmpty = ""; // a literal would draw the compiler's empty-format warning
    ZelSysApp::PrintMessage(&app, pEmpty);
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelSysApp, PrintMessageWithoutApplicationGoesToStandardOutput)
{
    testing::internal::CaptureStdout();
    // With a null application the formatted text, tag included, goes to standard output with
    // nothing added.
    ZelSysApp::PrintMessage(nullptr, "<note>%d trees\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "<note>3 trees\n");
}

TEST(ZelSysApp, ReportErrorCutsLongTexts)
{
    SErrorHookGuard guard(&KeepHookText);
    const std::string strLong(5000, 'e');
    // The hook gets the first 2047 of the 5000 characters, and the rest is dropped.
    ZelReportError("%s", strLong.c_str());
    EXPECT_EQ(g_strHookText, strLong.substr(0, 2047));
}

TEST(ZelSysApp, ReportErrorDefaultPrintsToStandardError)
{
    testing::internal::CaptureStderr();
    ZelReportError("context %d failed", 2);
    // The default hook adds the prefix and the line feed; the caller's text has neither.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Arborvane Error]: context 2 failed\n");
}

TEST(ZelSysApp, DefaultMessageHookPrintsToStandardOutput)
{
    testing::internal::CaptureStdout();
    ZelGetMessageHook()("hello");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Arborvane Message]: hello\n");
}

TEST(ZelSysApp, ReportProgressWithoutHookDoesNothing)
{
    // Both streams are captured because the error and message defaults each print to one of them,
    // while progress has no printing default.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ZelReportProgress(0.5, "step %d", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ZelSysApp, ReportProgressHandsTheHookItsUserFractionAndText)
{
    SProgressRecord record;
    // Declared after the record, so it is destroyed first and the hook is gone before the record
    // it points to.
    SProgressHookGuard guard(&RecordProgress, &record);
    const std::string strLong(3000, 'p');
    ZelReportProgress(0.25, "leaf %d of %d", 3, 12);
    ZelReportProgress(1.0, "%s", strLong.c_str());

    ASSERT_EQ(record.m_aCalls.size(), 2u);
    EXPECT_EQ(record.m_aCalls[0].m_pUser, &record);
    EXPECT_EQ(record.m_aCalls[0].m_dFraction, 0.25);
    EXPECT_EQ(record.m_aCalls[0].m_strText, "leaf 3 of 12");
    EXPECT_EQ(record.m_aCalls[1].m_strText, strLong.substr(0, 2047));
}

TEST(ZelSysApp, ReportProgressSerialisesWorkerThreads)
{
    SProgressRecord record;
    SProgressHookGuard guard(&RecordProgress, &record);
    const int nCalls = 400;
#pragma omp parallel for num_threads(4)
    // Four threads share 400 calls. ZelReportProgress has to let them into the hook one by one, or
    // RecordProgress sees an overlap and its vector is changed by two threads at once.
    for (int i = 0; i < nCalls; ++i)
        ZelReportProgress(double(i) / nCalls, "item %d", i);

    EXPECT_FALSE(record.m_bOverlapped);
    // Waiting callers must be let in later, not skipped: every one of the 400 reports arrives.
    EXPECT_EQ(record.m_aCalls.size(), size_t(nCalls));
}

TEST(ZelSysApp, UnbuiltOperationSaysSoAsAnInternalError)
{
    CCaptureConsoleApp app;
    // No application is passed here; the message finds the installed one by itself.
    ZelReportUnbuilt("CTreeModel::CullProxies");
    EXPECT_EQ(app.TakeText(), "<error>[INTERNAL ERROR - CTreeModel::CullProxies] not built yet\n");
}
