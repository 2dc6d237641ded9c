#include "ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace Libraries::Control::Base {

namespace {

/// The lowest priority (highest nice value) Linux has.
constexpr int lowestPriority = 19;

bool readNice(id_t thread, int& nice)
{
    // -1 is a valid nice value, so only errno tells a failure.
    errno = 0;
    nice = getpriority(PRIO_PROCESS, thread);
    return errno == 0;
}

} // namespace

bool lowerCurrentThreadPriority()
{
    // On Linux a thread id given to PRIO_PROCESS names that thread alone.
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    int before = 0;
    if (!readNice(thread, before))
        return false;
    if (before >= lowestPriority)
        return true;
    if (setpriority(PRIO_PROCESS, thread, before + 1) != 0)
        return false;
    int after = 0;
    return readNice(thread, after) && after > before;
}

} // namespace Libraries::Control::Base
