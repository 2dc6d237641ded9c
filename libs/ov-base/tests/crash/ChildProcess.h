#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace ov::crash::testing {

/// Environment changes for a child: a value sets the variable, none unsets it.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ChildResult {
    bool exited = false;
    /// The exit status when `exited`.
    int exitCode = -1;
    /// The signal that ended the child, or 0.
    int signal = 0;
    bool timedOut = false;
    /// Everything the child wrote to its output and error streams.
    std::string output;
};

/// Runs `body` in a forked child (its own process group, no core files,
/// output captured). The child ends with status 0 when `body` returns and
/// with 100 when it throws.
class ChildProcess {
public:
    ChildProcess(const std::function<void()>& body, const Environment& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }

    /// Whether the child has ended (without collecting it).
    bool hasEnded() const;

    /// Collects the output until the child ends; kills its whole process
    /// group when it outlives `timeout`.
    ChildResult wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    /// Collects the output until the child ends, however long that takes:
    /// for children whose end is the event under test, so a loaded machine
    /// cannot fail them (the test runner's own time-out still ends a hang).
    ChildResult waitUntilEnded();

private:
    /// No deadline when `timeout` is empty.
    ChildResult collect(std::optional<std::chrono::milliseconds> timeout);

    pid_t m_pid = -1;
    int m_output = -1;
    bool m_waited = false;
};

/// Runs `body` in a child and waits for it.
ChildResult runInChild(const std::function<void()>& body, const Environment& environment = {},
    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

/// Runs `body` in a child and waits until it ends, without a deadline.
ChildResult runInChildUntilItEnds(
    const std::function<void()>& body, const Environment& environment = {});

} // namespace ov::crash::testing
