#pragma once

#include <ov/base/crash/CrashHandling.h>

#include <string>

namespace ov::crash::testing {

/// Runs `body` under the crash guard with `name` and `handler`, and answers
/// what the call returned.
template <typename Body>
auto guardedCall(const char* name, Body body,
    CrashHandling::CrashHandler handler = CrashHandling::GetDefaultCrashHandler())
{
    CrashHandling::TemplSafeCallData<Body> data(name, handler, body);
    CrashHandling::SafeCallImpl(&data);
    if constexpr (!std::is_void_v<std::invoke_result_t<Body&>>)
        return data.result();
}

/// The default crash message with `path` put in.
inline std::string defaultCrashMessage(const std::string& path)
{
    return "A severe program crash was detected, we are sorry for the inconvenience.\n"
           "    To get more information on the error condition, press \"Details\".\n"
           "    For debugging purposes, a crash dump file has been generated at location \""
        + path
        + "\". You might want to send it to the Orvane support team in order to help us create a "
          "fix for "
          "this error condition.";
}

} // namespace ov::crash::testing
