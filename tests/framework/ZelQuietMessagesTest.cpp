/*
 * Checks that a quiet scope silences PrintMessage for the thread that opened it, and stops doing
 * so when it is destroyed.
 */
#include "framework/ZelQuietMessages.h"

#include "framework/ZelSysApp.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ZelQuietMessages, DropsMessagesOfItsOwnThreadOnlyWhileItLives)
{
    CCaptureConsoleApp app;
    {
        const ZelQuietMessages quiet;
        {
            // This scope ends before the print below, so its end must not lift the outer one.
            const ZelQuietMessages nested;
        }
        ZelSysApp::PrintMessage(&app, "<error>dropped %d\n", 1);
        // Another thread is not quietened by this one's scope.
        std::thread other([&app] { ZelSysApp::PrintMessage(&app, "<warning>other thread\n"); });
        other.join();
    }
    ZelSysApp::PrintMessage(&app, "<note>after\n");
    EXPECT_EQ(app.TakeText(), "<warning>other thread\n<note>after\n");
}
