/*
 * Checks what happens to a process that crashes inside and outside guardedCall(): which report is
 * printed, which dump appears and how the process ends. The scenarios run in a child, because a
 * handled crash ends the process: with status 255 when a guard was running, and by the signal when
 * none was. The parameterized CrashKinds suite compares the full report and the dump for different
 * causes; the CrashGuard tests cover thread names, nesting, parallel crashes, a crashing handler
 * and installation. InitCrashHandling() has to come first for an unguarded crash to be reported.
 */
#include <ov/base/crash/CrashHandlers.h>
#include <ov/base/crash/CrashHandling.h>

#include "crash/ChildProcess.h"
#include "crash/Crashers.h"
#include "crash/DumpFolder.h"
#include "crash/GuardedCall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <barrier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace ov::CrashHandling;
using namespace ov::crash::testing;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// Spells out the digits of each field, so a dump name without zero padding does not match.
constexpr const char* DumpPattern
    = "ovdump-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}\\.dmp";
// Addresses are expected in upper case and padded to 16 digits: 0x10 appears as
// 0x0000000000000010.
constexpr const char* Hex16 = "0x[0-9A-F]{16}";

// One way to crash and the report it must give. codeLine and information are spliced into a
// regular expression, so parentheses in them have to be escaped.
struct CrashKind {
    const char* title;
    // Gets the test's folder, for a crash that needs a file of its own.
    std::function<void(const std::string& folder)> crash;
    const char* codeLine;
    const char* information;
};

// GoogleTest finds this by argument-dependent lookup and prints the title instead of the bytes of
// the struct.
void PrintTo(const CrashKind& kind, std::ostream* out)
{
    *out << kind.title;
}

class CrashKinds : public ::testing::TestWithParam<CrashKind> {
protected:
    DumpFolder folder;
};

TEST_P(CrashKinds, AreReportedDumpedAndEndTheProcess)
{
    const CrashKind& kind = GetParam();
    const std::string folderPath = folder.path().string();
    const ChildResult result = runInChild(
        [&] {
            InitCrashHandling(&CrashHandlerConsole);
            CrashSafeThreadBegin("Worker");
            guardedCall("Scenario", [&] { kind.crash(folderPath); });
        },
        folder.environment());

    // A child ended by a signal or by the timeout leaves exited false, so this rules out both.
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitCode, 255);

    const auto dumps = folder.dumpNames();
    ASSERT_EQ(dumps.size(), 1u) << result.output;
    EXPECT_THAT(dumps[0], MatchesRegex(DumpPattern));
    const std::string dumpPath = (folder.path() / dumps[0]).string();
    struct stat status { };
    ASSERT_EQ(::stat(dumpPath.c_str(), &status), 0);
    // Only the owner may read or write the dump, which can hold process memory.
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // The same pattern is used for the printed report and for the one in the dump file, so both
    // are held to the same text.
    const std::string report
        = std::string("Detected crash in Scenario:\nThread: Worker \\([0-9]+\\)\n")
        + "Exception code: " + kind.codeLine + "\nException address: " + Hex16
        + "\nException module: ov-base-crash-tests \\(base: " + Hex16
        + "\\)\nAdditional Information: " + kind.information + "\n";
    // The console handler: the message with the dump path, "Crash details:"
    // on the same line, then the report.
    const std::string message = defaultCrashMessage(dumpPath);
    ASSERT_THAT(result.output, HasSubstr(message + "Crash details:\n"));
    // MatchesRegex has to match the whole rest of the output, so anything printed after the report
    // fails the test.
    EXPECT_THAT(result.output.substr(result.output.find(message) + message.size()),
        MatchesRegex("Crash details:\n" + report));

    const std::string dump = readFile(dumpPath);
    // The dump goes on after the report, so these patterns need to match only a part of it.
    EXPECT_THAT(dump, ContainsRegex("^ORVANE CRASH DUMP 1\n\nReport:\n" + report));
    EXPECT_THAT(dump, ContainsRegex("\nRegisters:\nrip " + std::string(Hex16) + "\n"));
    EXPECT_THAT(dump, ContainsRegex("\nBacktrace:\n[^\n]*ov-base-crash-tests"));
    EXPECT_THAT(dump, ContainsRegex("\nMemory map:\n.*\\[stack\\]"));
}

// The last argument names the cases by title, as in
// Guard/CrashKinds.AreReportedDumpedAndEndTheProcess/StackOverflow, so titles must be unique and
// usable in a test name. The expected codes are Windows exception codes, although the crashes
// arrive as signals here.
INSTANTIATE_TEST_SUITE_P(Guard, CrashKinds,
    ::testing::Values(
        CrashKind { "WriteAccessViolation", [](const std::string&) { writeToAddress(0x10); },
            R"(0xC0000005 \(EXCEPTION_ACCESS_VIOLATION\))",
            "Attempt to write to address 0x0000000000000010!" },
        CrashKind { "ReadAccessViolation", [](const std::string&) { readFromAddress(0x28); },
            R"(0xC0000005 \(EXCEPTION_ACCESS_VIOLATION\))",
            "Attempt to read from address 0x0000000000000028!" },
        CrashKind { "StackOverflow", [](const std::string&) { overflowStack(); },
            R"(0xC00000FD \(EXCEPTION_STACK_OVERFLOW\))", "Unknown Information" },
        CrashKind { "IntegerDivideByZero", [](const std::string&) { divideIntegerByZero(); },
            R"(0xC0000094 \(EXCEPTION_INT_DIVIDE_BY_ZERO\))", "None" },
        CrashKind { "FloatDivideByZero", [](const std::string&) { divideFloatByZero(); },
            R"(0xC000008E \(EXCEPTION_FLT_DIVIDE_BY_ZERO\))", "None" },
        CrashKind { "IllegalInstruction", [](const std::string&) { executeIllegalInstruction(); },
            R"(0xC000001D \(EXCEPTION_ILLEGAL_INSTRUCTION\))", "None" },
        CrashKind { "Breakpoint", [](const std::string&) { hitBreakpoint(); },
            R"(0x80000003 \(EXCEPTION_BREAKPOINT\))", "None" },
        CrashKind { "TruncatedMappedFile",
            [](const std::string& folder) { readBeyondMappedFile((folder + "/scratch").c_str()); },
            R"(0xC0000006 \(EXCEPTION_IN_PAGE_ERROR\))", "Unknown Information" }),
    [](const ::testing::TestParamInfo<CrashKind>& kind) { return std::string(kind.param.title); });

class CrashGuard : public ::testing::Test {
protected:
    DumpFolder folder;
};

TEST_F(CrashGuard, NamelessCallReportsThreadOnTheSameLine)
{
    const ChildResult result = runInChild(
        [] {
            InitCrashHandling(&CrashHandlerConsole);
            CrashSafeThreadBegin("Worker");
            // Without a name the report has neither the "in ..." part nor the line break after the
            // colon.
            guardedCall(nullptr, [] { writeToAddress(0x10); });
        },
        folder.environment());
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_THAT(result.output,
        ContainsRegex("Crash details:\nDetected crash:Thread: Worker \\([0-9]+\\)\n"
                      "Exception code: 0xC0000005"));
}

TEST_F(CrashGuard, UnnamedThreadIsReportedByItsId)
{
    const ChildResult result = runInChild(
        [] {
            InitCrashHandling(&CrashHandlerConsole);
            std::thread([] { guardedCall("Filter Texture", [] { writeToAddress(0x10); }); }).join();
        },
        folder.environment());
    EXPECT_EQ(result.exitCode, 255);
    long nameId = 0, id = 0;
    const auto line = result.output.find("Thread: Thread");
    ASSERT_NE(line, std::string::npos) << result.output;
    // Both conversions must succeed. An unnamed thread is called "Thread" plus its id, so a line
    // such as "Thread: Thread4711 (4711)" gives the same number twice.
    ASSERT_EQ(
        std::sscanf(result.output.c_str() + line, "Thread: Thread%ld (%ld)\n", &nameId, &id), 2);
    EXPECT_EQ(nameId, id);
}

TEST_F(CrashGuard, ReturnsResultsAndLetsThrownExceptionsPass)
{
    const ChildResult result = runInChild(
        [] {
            InitCrashHandling(&CrashHandlerConsole);
            // A guarded thread also ends cleanly (its crash stack is released).
            std::thread([] { guardedCall("Worker", [] {}); }).join();
            const int answer = guardedCall("Program Main Function", [] { return 42; });
            try {
                guardedCall("Program Main Function",
                    []() -> int { throw std::invalid_argument("bad option"); });
            } catch (const std::invalid_argument& error) {
                // Status 42 needs both: the result handed through the first guard, and the
                // exception handed through the second with its text intact. A different text falls
                // through to status 1.
                if (std::string(error.what()) == "bad option")
                    std::_Exit(answer);
            }
            std::_Exit(1);
        },
        folder.environment());
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 42);
    EXPECT_EQ(result.output, "");
    EXPECT_THAT(folder.fileNames(), ::testing::IsEmpty());
}

TEST_F(CrashGuard, ReportsTheInnermostGuardThatIsStillRunning)
{
    const ChildResult result = runInChild(
        [] {
            InitCrashHandling(&CrashHandlerConsole);
            guardedCall("Outer", [] {
                // This guard has ended by the time of the crash, so its name must have given way
                // to the outer one again.
                guardedCall("Inner", [] {});
                writeToAddress(0x10);
            });
        },
        folder.environment());
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_THAT(result.output, HasSubstr("Detected crash in Outer:\n"));
}

// The child's end is the event under test: four handlers that queue behind each other can
// take long on a loaded machine, so no clock decides.
TEST_F(CrashGuard, CrashesOfSeveralThreadsAreHandledOneAtATime)
{
    const ChildResult result = runInChildUntilItEnds(
        [] {
            InitCrashHandling(&CrashHandlerConsole);
            // The barrier holds the threads until all four are inside their guard, so the crashes
            // come nearly together.
            std::barrier start(4);
            std::vector<std::thread> threads;
            for (int i = 0; i < 4; ++i) {
                threads.emplace_back([&start] {
                    guardedCall("Worker body", [&start] {
                        start.arrive_and_wait();
                        writeToAddress(0x10);
                    });
                });
            }
            for (auto& thread : threads)
                thread.join();
        },
        folder.environment());
    EXPECT_EQ(result.exitCode, 255);
    const std::string marker = "Detected crash in Worker body:";
    // Equal first and last positions mean the report is not repeated: the first crash handled ends
    // the process before a second one is reported.
    EXPECT_EQ(result.output.find(marker), result.output.rfind(marker)) << result.output;
    EXPECT_EQ(folder.dumpNames().size(), 1u);
}

TEST_F(CrashGuard, CrashInsideTheHandlerEndsTheProcess)
{
    const ChildResult result = runInChild(
        [] {
            InitCrashHandling(&CrashHandlerConsole);
            // The third argument is this call's own handler; it crashes while the first crash is
            // being handled.
            guardedCall(
                "Scenario", [] { writeToAddress(0x10); },
                [](const char*, const wchar_t*) { writeToAddress(0x20); });
        },
        folder.environment(), std::chrono::milliseconds(1500));
    EXPECT_FALSE(result.timedOut) << "a crashing handler must not wait for itself";
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_THAT(result.output, HasSubstr("Crash while handling a crash"));
}

TEST_F(CrashGuard, CrashOutsideAnyGuardIsReportedAndEndsBySignal)
{
    const ChildResult result = runInChild(
        [] {
            InitCrashHandling(&CrashHandlerConsole);
            CrashSafeThreadBegin("Loose");
            writeToAddress(0x10);
        },
        folder.environment());
    // No guard is running, so after the report the signal itself ends the process, and not an exit
    // with 255.
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_THAT(result.output,
        ContainsRegex("Crash details:\nDetected crash in unknown function:\n"
                      "Thread: Loose \\([0-9]+\\)\n"
                      "Exception code: 0xC0000005 \\(EXCEPTION_ACCESS_VIOLATION\\)\n"));
    EXPECT_EQ(folder.dumpNames().size(), 1u);
}

TEST_F(CrashGuard, UncaughtExceptionOfAnUnguardedThreadIsReported)
{
    const ChildResult result = runInChild(
        [] {
            InitCrashHandling(&CrashHandlerConsole);
            // The exception leaves a thread other than the one inside runChild's try block, so it
            // cannot become status 100; std::terminate() runs and abort() raises SIGABRT.
            std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
        },
        folder.environment());
    EXPECT_EQ(result.signal, SIGABRT);
    EXPECT_THAT(result.output,
        ContainsRegex("Detected crash in unknown function:\n"
                      "Thread: Thread[0-9]+ \\([0-9]+\\)\n"
                      "Exception code: 0xE06D7363 \\(Unknown Code\\)\n"));
    EXPECT_EQ(folder.dumpNames().size(), 1u);
}

TEST_F(CrashGuard, WithoutInstallationUnguardedCrashesAreLeftAlone)
{
    const ChildResult result = runInChild(
        [] {
            // Whatever handled the signal before (a sanitizer runtime, say)
            // gets it back; here that is the system's default.
            std::signal(SIGSEGV, SIG_DFL);
            // The guard has to hand the signal back when it ends, because the crash below comes
            // after it and InitCrashHandling() was not called.
            guardedCall("Scenario", [] {});
            writeToAddress(0x10);
        },
        folder.environment());
    EXPECT_EQ(result.signal, SIGSEGV);
    EXPECT_THAT(result.output, Not(HasSubstr("Detected crash")));
    EXPECT_THAT(folder.fileNames(), ::testing::IsEmpty());
}

TEST_F(CrashGuard, SecondInstallationKeepsTheFirstHandler)
{
    const ChildResult result = runInChild([] {
        InitCrashHandling(&CrashHandlerCppExc);
        InitCrashHandling(&CrashHandlerConsole);
        // The comparison is made in the child, since the installed handler is state of that
        // process; the result travels as exit status, 0 for a match.
        std::_Exit(GetDefaultCrashHandler() == &CrashHandlerCppExc ? 0 : 1);
    });
    EXPECT_EQ(result.exitCode, 0);
}

} // namespace
