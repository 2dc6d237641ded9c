/*
 * Runs a function in a forked process and hands back how it ended and what it printed, so that
 * tests can crash code without losing the test runner. The constructor forks and connects the
 * child's output streams to a pipe; the parent keeps the pid and the read end. Both public waits
 * go through collect(), which drains the pipe, reaps the child and closes the pipe, so an object
 * can be waited on once. The destructor does the same when no wait came before.
 */
#include "crash/ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ov::crash::testing {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void runChild(
    const std::function<void()>& body, const Environment& environment, int output)
{
    ::setpgid(0, 0);
    const rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::dup2(output, 1);
    ::dup2(output, 2);
    ::close(output);
    for (const auto& [name, value] : environment) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    try {
        body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "child threw: %s\n", error.what());
        ::_exit(100);
    } catch (...) {
        std::fputs("child threw\n", stderr);
        ::_exit(100);
    }
    // _exit() skips stdio's flush and the exit handlers copied from the parent, so buffered text
    // has to be written out first.
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace

ChildProcess::ChildProcess(const std::function<void()>& body, const Environment& environment)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    // Text still buffered here would be copied by fork() and come out again through the child's
    // own flush, into the captured output.
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        ::close(pipeEnds[0]);
        runChild(body, environment, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    m_output = pipeEnds[0];
}

ChildProcess::~ChildProcess()
{
    // A zero timeout kills a child that is still running.
    if (!m_waited)
        wait(std::chrono::milliseconds(0));
}

bool ChildProcess::hasEnded() const
{
    siginfo_t info {};
    // WNOWAIT leaves the child to be reaped by collect(). waitid() also returns 0 when nothing has
    // ended yet; si_pid then stays 0 and differs from m_pid.
    return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
        && info.si_pid == m_pid;
}

ChildResult ChildProcess::wait(std::chrono::milliseconds timeout)
{
    return collect(timeout);
}

ChildResult ChildProcess::waitUntilEnded()
{
    return collect(std::nullopt);
}

ChildResult ChildProcess::collect(std::optional<std::chrono::milliseconds> timeout)
{
    ChildResult result;
    m_waited = true;
    const auto deadline = Clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    // -1 (no deadline) is poll's infinite wait.
    const auto remainingMs = [&] {
        if (!timeout)
            return -1;
        // Clamped at 0, because a negative value would turn a passed deadline into an infinite
        // wait.
        return static_cast<int>(std::max<long long>(0,
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                .count()));
    };

    // The output closes when the child and everything it started are gone.
    bool open = true;
    while (open && remainingMs() != 0) {
        pollfd entry { m_output, POLLIN, 0 };
        const int ready = ::poll(&entry, 1, remainingMs());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            open = false;
        else
            result.output.append(buffer, static_cast<std::size_t>(count));
    }

    int status = 0;
    pid_t done = 0;
    if (!timeout) {
        do
            done = ::waitpid(m_pid, &status, 0);
        while (done < 0 && errno == EINTR);
    }
    // Calls waitpid() at least once, so a child that has already ended keeps its own status even
    // with a zero timeout. After the blocking wait above, done is no longer 0 and this is skipped.
    while (done == 0 && (done = ::waitpid(m_pid, &status, WNOHANG)) == 0 && remainingMs() > 0)
        ::usleep(5000);
    if (done == 0) {
        result.timedOut = true;
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    } else if (open) {
        // The child ended but something it started still holds the output.
        ::kill(-m_pid, SIGKILL);
    }
    ::close(m_output);
    m_output = -1;

    if (WIFEXITED(status)) {
        // After a timeout the status comes from the kill, or from an exit that slipped in just
        // before it; neither counts as exited.
        result.exited = !result.timedOut;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

ChildResult runInChild(const std::function<void()>& body, const Environment& environment,
    std::chrono::milliseconds timeout)
{
    ChildProcess child(body, environment);
    return child.wait(timeout);
}

ChildResult runInChildUntilItEnds(const std::function<void()>& body, const Environment& environment)
{
    ChildProcess child(body, environment);
    return child.waitUntilEnded();
}

} // namespace ov::crash::testing
