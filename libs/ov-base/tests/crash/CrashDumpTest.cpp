/*
 * Checks the dump files that crash handling leaves in TMPDIR: how many are kept, what they hold,
 * and what happens when one cannot be written. The crashing code runs in a child that gets its
 * folder through the environment, and the test then inspects that folder and the captured output.
 * Since the child is a fork, it sees strings the test built beforehand, while anything it changes
 * in memory stays its own and has to come back through output, exit status or files.
 */
#include <ov/base/crash/CrashHandlers.h>
#include <ov/base/crash/CrashHandling.h>

#include "crash/ChildProcess.h"
#include "crash/Crashers.h"
#include "crash/DumpFolder.h"
#include "crash/GuardedCall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

using namespace ov::CrashHandling;
using namespace ov::crash::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class CrashDump : public ::testing::Test {
protected:
    /// Crashes a guarded call in a child using `folder` as TMPDIR.
    ChildResult crash(const std::function<void()>& setUp = [] {})
    {
        // setUp runs after installation and before the crash, so a test can change dump settings
        // for the child alone.
        return runInChild(
            [&] {
                InitCrashHandling(&CrashHandlerConsole);
                setUp();
                guardedCall("Scenario", [] { writeToAddress(0x10); });
            },
            folder.environment());
    }

    /// Dump names of the current second and the few after it.
    static std::vector<std::string> comingDumpNames()
    {
        std::vector<std::string> names;
        const std::time_t now = std::time(nullptr);
        // Dump names carry the local time to the second. The crash comes a moment after this call,
        // so four names are listed, for now through now + 3.
        for (std::time_t t = now; t <= now + 3; ++t) {
            std::tm local {};
            ::localtime_r(&t, &local);
            char name[64];
            // struct tm counts years from 1900 and months from 0: tm_year 101 and tm_mon 5 give
            // "2001-06".
            std::snprintf(name, sizeof name, "ovdump-%04d-%02d-%02d-%02d-%02d-%02d.dmp",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec);
            names.push_back(name);
        }
        return names;
    }

    DumpFolder folder;
};

TEST_F(CrashDump, KeepsOnlyTheFiveNewestDumps)
{
    // Seven dumps plus the new one make eight; keeping five removes 2001 to 2003 and leaves 2004
    // to 2007 and the new dump.
    for (int year = 2001; year <= 2007; ++year)
        folder.createFile("ovdump-" + std::to_string(year) + "-06-15-12-30-00.dmp");
    // Look-alikes that are not dumps: never counted, never deleted.
    folder.createFile("ovdump-1-2-3-4-5-6.dmp");
    folder.createFile("ovdump-junk.dmp");
    folder.createFile("ovdump-2000-01-01-00-00-00.dmp.txt");
    std::filesystem::create_directory(folder.path() / "ovdump-1999-01-01-00-00-00.dmp");
    // The link's target, the 2001 dump, is deleted by the clean-up, but the link itself has to
    // stay.
    std::filesystem::create_symlink(
        "ovdump-2001-06-15-12-30-00.dmp", folder.path() / "ovdump-1998-01-01-00-00-00.dmp");

    const ChildResult result = crash();
    ASSERT_EQ(result.exitCode, 255) << result.output;

    auto names = folder.fileNames();
    // Five look-alikes and five dumps. In name order the new dump sorts after 2007 and before
    // "junk", which puts it at index 8.
    ASSERT_EQ(names.size(), 10u) << ::testing::PrintToString(names);
    const std::string newDump = names[8];
    EXPECT_THAT(newDump, ::testing::MatchesRegex("ovdump-20[0-9-]*\\.dmp"));
    names.erase(names.begin() + 8);
    EXPECT_THAT(names,
        ElementsAre("ovdump-1-2-3-4-5-6.dmp", "ovdump-1998-01-01-00-00-00.dmp",
            "ovdump-1999-01-01-00-00-00.dmp", "ovdump-2000-01-01-00-00-00.dmp.txt",
            "ovdump-2004-06-15-12-30-00.dmp", "ovdump-2005-06-15-12-30-00.dmp",
            "ovdump-2006-06-15-12-30-00.dmp", "ovdump-2007-06-15-12-30-00.dmp", "ovdump-junk.dmp"));
}

TEST_F(CrashDump, NeverWritesThroughALinkAtItsName)
{
    const std::filesystem::path victim = folder.path() / "victim";
    folder.createFile("victim", "precious");
    for (const std::string& name : comingDumpNames())
        std::filesystem::create_symlink(victim, folder.path() / name);

    const ChildResult result = crash();
    ASSERT_EQ(result.exitCode, 255) << result.output;

    EXPECT_EQ(readFile(victim), "precious");
    int regularDumps = 0;
    for (const std::string& name : folder.dumpNames()) {
        struct stat status { };
        // lstat() looks at the entry itself, so the planted links do not pass for regular files
        // and only the real dump is counted.
        ASSERT_EQ(::lstat((folder.path() / name).c_str(), &status), 0);
        if (S_ISREG(status.st_mode)) {
            ++regularDumps;
            EXPECT_EQ(status.st_mode & 07777, 0600u);
            EXPECT_THAT(readFile(folder.path() / name), HasSubstr("Detected crash in Scenario:"));
        }
    }
    EXPECT_EQ(regularDumps, 1);
}

TEST_F(CrashDump, UnwritableFolderStillGivesReportAndHandlerCall)
{
    // TMPDIR names a folder that does not exist, so the dump cannot be created; the report still
    // names the path it would have had.
    const ChildResult result = runInChild(
        [] {
            InitCrashHandling(&CrashHandlerConsole);
            guardedCall("Scenario", [] { writeToAddress(0x10); });
        },
        { { "TMPDIR", (folder.path() / "missing").string() }, { "DISPLAY", std::nullopt } });
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_THAT(result.output,
        ::testing::ContainsRegex("generated at location \"" + folder.path().string()
            + "/missing/ovdump-[0-9-]+\\.dmp\""));
    EXPECT_THAT(result.output, HasSubstr("Crash details:\nDetected crash in Scenario:\n"));
}

TEST_F(CrashDump, FullMemoryDumpHoldsTheHeap)
{
    // Built at run time, so it exists in heap memory only (the child's copy
    // of ours).
    const std::string marker = std::string("heap-probe-") + std::to_string(0x5EED) + "-marker";
    // The marker reads "heap-probe-24301-marker", 23 characters, too long for the 15 that
    // libstdc++ stores inside the string object, so its text lies on the heap.
    const auto crashWithProbe = [&](bool fullMemory) {
        return crash([fullMemory] { SetDumpWithFullMemory(fullMemory); });
    };

    ASSERT_EQ(crashWithProbe(false).exitCode, 255);
    ASSERT_EQ(folder.dumpNames().size(), 1u);
    const std::filesystem::path plainDump = folder.path() / folder.dumpNames()[0];
    EXPECT_FALSE(fileContains(plainDump, marker));
    // With the first dump gone, the next one is again the only dump in the folder.
    std::filesystem::remove(plainDump);

    ASSERT_EQ(crashWithProbe(true).exitCode, 255);
    ASSERT_EQ(folder.dumpNames().size(), 1u);
    const std::filesystem::path fullDump = folder.path() / folder.dumpNames()[0];
    EXPECT_TRUE(fileContains(fullDump, "\nMemory:\nRegion 0x"));
    EXPECT_TRUE(fileContains(fullDump, marker));
}

TEST_F(CrashDump, UncaughtExceptionIsReportedWithoutEndingTheProcess)
{
    // Static strings can be reached from the handler without a capture. The child fills its own
    // copies, so it prints them for the parent to read.
    static std::string handedText;
    static std::wstring handedPath;
    const ChildResult result = runInChild(
        [] {
            CrashSafeThreadBegin("Loader");
            HandleUncaughtThreadException(
                "std::runtime_error: file is truncated", [](const char* text, const wchar_t* path) {
                    handedText = text;
                    handedPath = path;
                });
            std::printf("continued\n%s\n%ls\n", handedText.c_str(), handedPath.c_str());
        },
        folder.environment());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ASSERT_EQ(folder.dumpNames().size(), 1u);
    const std::string dumpPath = (folder.path() / folder.dumpNames()[0]).string();
    EXPECT_THAT(result.output,
        ::testing::MatchesRegex("continued\n"
                                "An uncaught C\\+\\+ exception occured:\n"
                                "std::runtime_error: file is truncated\n"
                                "Thread: Loader \\([0-9]+\\)\n"
            + dumpPath + "\n"));
    const std::string dump = readFile(dumpPath);
    EXPECT_THAT(dump, HasSubstr("Report:\nAn uncaught C++ exception occured:\n"));
    // The report came from a plain call and not from a signal, so there is no register state to
    // record.
    EXPECT_THAT(dump, HasSubstr("\nRegisters:\nnone\n"));
}

} // namespace
