// The leak check of the test programs against a module that is unloaded
// before it runs: a driver's one-time allocation, kept in the driver's static
// data, must not be reported, and a leak of our own code still must.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct ProbeRun {
    int exitCode = -1;
    std::string output;
};

/// Runs `program` on the stand-in driver under the leak check, without the
/// suite's suppressions, so that only keeping the module loaded can explain
/// a clean exit.
ProbeRun runProbe(const std::string& program, const std::string& mode)
{
    const std::string command = "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 "
                                "LSAN_OPTIONS=print_suppressions=0 '"
        + program + "' '" + LEAK_PROBE_DRIVER + "' " + mode + " 2>&1";
    ProbeRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer {};
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class LeakCheck : public testing::Test {
protected:
    void SetUp() override
    {
#ifndef __SANITIZE_ADDRESS__
        GTEST_SKIP() << "the leak check runs in the sanitizer build only";
#endif
    }
};

TEST_F(LeakCheck, AProgramThatUnloadsTheModuleLosesItsRootAndReportsALeak)
{
    // The mechanism itself: a program that unloads the module for real loses
    // the pointer, and the report cannot name the module's frames.
    const ProbeRun run = runProbe(LEAK_PROBE_UNPINNED, "");
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Direct leak of 128 byte(s)"), std::string::npos) << run.output;
}

TEST_F(LeakCheck, ATestProgramKeepsTheModulesRootAndStillReportsItsOwnLeak)
{
    const ProbeRun clean = runProbe(LEAK_PROBE, "");
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_EQ(clean.output.find("LeakSanitizer"), std::string::npos) << clean.output;

    const ProbeRun leaking = runProbe(LEAK_PROBE, "own-leak");
    EXPECT_NE(leaking.exitCode, 0) << leaking.output;
    EXPECT_NE(leaking.output.find("Direct leak of 64 byte(s)"), std::string::npos)
        << leaking.output;
    EXPECT_NE(leaking.output.find("leakABlockOfOurOwn"), std::string::npos) << leaking.output;
    EXPECT_EQ(leaking.output.find("128 byte(s)"), std::string::npos) << leaking.output;
}

} // namespace
