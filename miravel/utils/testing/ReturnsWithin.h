#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace MIRAVEL::utils::test {

/// Runs `call` in a forked child and tells whether it returned or threw
/// within `limit`; a child still running then is killed. For calls whose
/// failure would be to run for ever, so that a test of them fails instead
/// of hanging; the test then makes the call itself to check its result.
/// The child ends without running exit handlers.
inline bool returnsWithin(std::chrono::milliseconds limit, const std::function<void()>& call)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        try {
            call();
        } catch (...) {
        }
        ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace MIRAVEL::utils::test
