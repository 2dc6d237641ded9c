/*
 * Names the calling thread when its work begins and marks it as unused afterwards.
 */
#include <ov/base/crash/CrashHandling.h>
#include <ov/base/crash/ThreadName.h>

namespace ov::CrashHandling {

void CrashSafeThreadBegin(const char* name)
{
    set_this_thread_name(name);
}

void CrashSafeThreadEnd()
{
    set_this_thread_name("Unused thread");
}

} // namespace ov::CrashHandling
