/*
 * Checks the crash dialog from outside, as a user would meet it: a child process shows the window,
 * and the test finds it by title and pid, clicks its buttons and reads the child's exit status.
 * Two tests start the dialog program directly through startDialog(); the third crashes a guarded
 * call whose handler brings the dialog up. Without a test display SetUp() skips them.
 */
#include <ov/base/crash/CrashHandlers.h>
#include <ov/base/crash/CrashHandling.h>

#include "crash/ChildProcess.h"
#include "crash/CrashDialogLauncher.h"
#include "crash/Crashers.h"
#include "crash/DisplayClient.h"
#include "crash/DumpFolder.h"
#include "crash/GuardedCall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace ov::CrashHandling;
using namespace ov::crash::testing;

constexpr const char* DialogTitle = "ORVANE CRASH DETECTOR";

class CrashDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.connected())
            GTEST_SKIP() << "no test display";
    }

    /// Starts the dialog program the way the crash handler does.
    ChildProcess startDialog(const char* message, const char* crashText)
    {
        // execl() replaces the child's program but keeps its pid, so the pid of the ChildProcess
        // also identifies the dialog's window. Status 90 means the program was not found and 91
        // that it could not be started, which keeps both apart from a dialog that ended with 0.
        return ChildProcess([=] {
            char program[4096];
            if (!ov::crash::findCrashDialogProgram(program, sizeof program))
                std::_Exit(90);
            ::execl(program, program, message, crashText, static_cast<char*>(nullptr));
            std::_Exit(91);
        });
    }

    DisplayClient display;
};

TEST_F(CrashDialog, ShowsMessageWithExitAndDetailsAndEndsOnExit)
{
    ChildProcess dialog
        = startDialog("Dump written to \"/tmp/x.dmp\".", "Detected crash in Scenario:\n");
    const auto window = display.waitForWindow(DialogTitle, dialog.pid());
    ASSERT_TRUE(window) << dialog.wait(std::chrono::milliseconds(0)).output;
    const WindowSize size = display.size(*window);
    EXPECT_EQ(size.width, 600);
    EXPECT_EQ(size.height, 400);

    const auto exitButton = display.child(*window, "Exit");
    ASSERT_TRUE(exitButton);
    ASSERT_TRUE(display.child(*window, "Details"));
    display.click(*exitButton);

    const ChildResult result = dialog.wait(std::chrono::milliseconds(2000));
    EXPECT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 0);
}

TEST_F(CrashDialog, DetailsShowTheCrashTextAndTheDialogStaysOpen)
{
    ChildProcess dialog
        = startDialog("Message", "Detected crash in Scenario:\nThread: Worker (12)\n");
    const auto window = display.waitForWindow(DialogTitle, dialog.pid());
    ASSERT_TRUE(window);
    display.click(*display.child(*window, "Details"));

    const auto details = display.waitForWindow("Crash Details", dialog.pid());
    ASSERT_TRUE(details);
    const auto ok = display.child(*details, "OK");
    ASSERT_TRUE(ok);
    display.click(*ok);
    EXPECT_TRUE(display.waitUntilGone("Crash Details", dialog.pid()));
    // A zero wait leaves no time for a new window, so this shows that closing the details kept the
    // first one open.
    EXPECT_TRUE(display.waitForWindow(DialogTitle, dialog.pid(), std::chrono::milliseconds(0)));

    // The close box ends the dialog like "Exit".
    display.requestClose(*window);
    const ChildResult result = dialog.wait(std::chrono::milliseconds(2000));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
}

TEST_F(CrashDialog, CrashedProcessShowsTheDialogUntilExit)
{
    DumpFolder folder;
    ChildProcess crashing(
        [] {
            InitCrashHandling(&CrashHandlerUI);
            guardedCall("Program Main Function", [] { writeToAddress(0x10); });
        },
        folder.environment(true));

    const auto window = display.waitForWindow(DialogTitle, crashing.pid());
    ASSERT_TRUE(window) << crashing.wait(std::chrono::milliseconds(0)).output;
    // The crashed process waits for the dialog.
    ::usleep(200'000);
    // hasEnded() does not reap the child, so the wait() below can still get its exit status.
    EXPECT_FALSE(crashing.hasEnded());
    display.click(*display.child(*window, "Exit"));

    const ChildResult result = crashing.wait(std::chrono::milliseconds(2000));
    EXPECT_TRUE(result.exited);
    // 255 is the status of a process ended after a guarded crash; the dialog's own 0 must not
    // replace it.
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_THAT(result.output, ::testing::Not(::testing::HasSubstr("Crash details:")))
        << "the report went to the error stream instead of the dialog";
    EXPECT_EQ(folder.dumpNames().size(), 1u);
}

} // namespace
