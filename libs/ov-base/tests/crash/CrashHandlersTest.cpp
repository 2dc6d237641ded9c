/*
 * Checks how the crash message is put together and what the crash handlers write. The CrashMessage
 * tests call substituteCrashMessage directly on a local buffer. The CrashHandlers tests run a
 * handler in a child through runInChild, then compare its exit code and captured output with the
 * expected report. A message or handler set in a child is gone when that child ends, so the tests
 * need no clean-up and can run in any order.
 */
#include <ov/base/crash/CrashHandlers.h>
#include <ov/base/crash/CrashHandling.h>

#include "crash/ChildProcess.h"
#include "crash/CrashMessage.h"
#include "crash/Crashers.h"
#include "crash/DumpFolder.h"
#include "crash/GuardedCall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using namespace ov::CrashHandling;
using namespace ov::crash::testing;
using ::testing::HasSubstr;

TEST(CrashMessage, ReplacesTheFirstPlaceholderByThePath)
{
    struct Case {
        std::wstring message;
        std::wstring expected;
    };
    // Only %1 counts as a placeholder: a second %1, a %2 and a lone % at the end of the text come
    // out unchanged.
    const Case cases[] = {
        { L"No placeholder here.", L"No placeholder here." },
        { L"Dump at %1, not at %1.", L"Dump at /tmp/d.dmp, not at %1." },
        { L"%1", L"/tmp/d.dmp" },
        { L"%2 and %", L"%2 and %" },
        { L"", L"" },
    };
    for (const Case& c : cases) {
        wchar_t buffer[ov::crash::CrashMessageCapacity];
        ov::detail::TextAppender<wchar_t> out(buffer, ov::crash::CrashMessageCapacity);
        ov::crash::substituteCrashMessage(c.message.c_str(), L"/tmp/d.dmp", out);
        EXPECT_EQ(std::wstring(out.text()), c.expected);
    }
}

TEST(CrashMessage, SubstitutedMessageIsCutAt9215Characters)
{
    // The full text would be 9000 + 300 + 100 = 9400 characters. With 9215 kept, 215 of the 300
    // path characters survive and no b is reached.
    const std::wstring message = std::wstring(9000, L'a') + L"%1" + std::wstring(100, L'b');
    const std::wstring path(300, L'p');
    wchar_t buffer[ov::crash::CrashMessageCapacity];
    ov::detail::TextAppender<wchar_t> out(buffer, ov::crash::CrashMessageCapacity);
    ov::crash::substituteCrashMessage(message.c_str(), path.c_str(), out);
    EXPECT_EQ(std::wstring(out.text()), std::wstring(9000, L'a') + std::wstring(215, L'p'));
}

// The handlers write to the process's error stream and keep process-wide
// state, so each runs in a child.
class CrashHandlers : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each gets its own folder. It
    // matters only to a test that passes its environment to the child.
    DumpFolder folder;
};

TEST_F(CrashHandlers, ConsoleWritesMessageThenDetailsOnTheSameLine)
{
    const ChildResult result
        = runInChild([] { CrashHandlerConsole("the details\n", L"/tmp/\u00e9t\u00e9.dmp"); });
    EXPECT_EQ(result.exitCode, 0);
    // The wide path comes out as UTF-8: each U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(result.output,
        defaultCrashMessage("/tmp/\xC3\xA9t\xC3\xA9.dmp") + "Crash details:\nthe details\n");
}

TEST_F(CrashHandlers, SetMessageReplacesTheMessageAndCutsLongOnes)
{
    const ChildResult custom = runInChild([] {
        SetCrashMessage(L"Dump at %1 and %1. ");
        CrashHandlerConsole("text", L"/d.dmp");
    });
    EXPECT_EQ(custom.output, "Dump at /d.dmp and %1. Crash details:\ntext");

    const ChildResult cut = runInChild([] {
        SetCrashMessage(std::wstring(10000, L'm').c_str());
        CrashHandlerConsole("", L"/d.dmp");
    });
    // The cut applies to the message alone. The heading for the details still follows the 9215
    // characters.
    EXPECT_EQ(cut.output, std::string(9215, 'm') + "Crash details:\n");
}

TEST_F(CrashHandlers, ExceptionHandlerTurnsEachCrashIntoAThrownException)
{
    const ChildResult result = runInChild(
        [] {
            InitCrashHandling(&CrashHandlerCppExc);
            // Counts the crashes that arrived as exceptions with the right text; it becomes the
            // child's exit code, so 2 means both did.
            int caught = 0;
            // Twice: the first crash must have released the crash-in-progress flag.
            for (int i = 0; i < 2; ++i) {
                try {
                    guardedCall("Scenario", [] { writeToAddress(0x10); });
                } catch (const std::runtime_error& error) {
                    // Checks the scenario name as well as the type, so an unrelated runtime_error
                    // is not counted.
                    if (std::string(error.what())
                            .starts_with("Detected crash in Scenario:\nThread: "))
                        ++caught;
                }
            }
            // Ends the child at once with the count as its status, running no exit handlers or
            // static destructors that could change the result.
            std::_Exit(caught);
        },
        folder.environment());
    EXPECT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_THAT(result.output,
        ::testing::StartsWith(
            "ORVANE CRASH DETECTOR\n---------------------\nA severe program crash"));
    // Asks for a second banner after the details of the first report, which shows that the second
    // crash was reported too and not just caught.
    EXPECT_THAT(result.output,
        ::testing::ContainsRegex("Crash details:\nDetected crash in Scenario:\n"
                                 ".*ORVANE CRASH DETECTOR\n"));
}

TEST_F(CrashHandlers, DialogHandlerWithoutDisplayWritesTheReport)
{
    const std::string expected = "ORVANE CRASH DETECTOR\n---------------------\n"
        + defaultCrashMessage("/d.dmp") + "Crash details:\nDetected crash in X:\n";
    // No display at all, and a display that cannot be opened.
    for (const std::optional<std::string>& display :
        { std::optional<std::string>(), std::optional<std::string>(":4711") }) {
        const ChildResult result
            = runInChild([] { CrashHandlerUI("Detected crash in X:\n", L"/d.dmp"); },
                { { "DISPLAY", display } });
        EXPECT_EQ(result.exitCode, 0);
        // The display value labels a failure, since both rounds of the loop expect the same text.
        EXPECT_EQ(result.output, expected) << display.value_or("no display");
    }
}

} // namespace
