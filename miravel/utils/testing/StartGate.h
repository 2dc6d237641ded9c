#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace MIRAVEL::utils::test {

/// Starts processes that begin their work together: each child waits until
/// every process has let go of the gate, which the parent does by `open`.
class StartGate {
public:
    StartGate()
    {
        if (::pipe(m_ends) != 0)
            throw std::runtime_error("no pipe for a start gate");
    }
    ~StartGate() { open(); }
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;

    /// Forks a process that waits at the gate, then exits with what `work`
    /// returns.
    template <typename Work> pid_t start(Work&& work)
    {
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        ::close(m_ends[1]);
        char go = 0;
        while (::read(m_ends[0], &go, 1) < 0) { }
        ::_exit(work());
    }

    /// Lets every child waiting at the gate begin.
    void open()
    {
        for (int& end : m_ends)
            if (end >= 0) {
                ::close(end);
                end = -1;
            }
    }

private:
    int m_ends[2] = { -1, -1 };
};

/// The exit code of a child; -1 when it was not started or ended by a signal.
inline int exitCodeOf(pid_t child)
{
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace MIRAVEL::utils::test
