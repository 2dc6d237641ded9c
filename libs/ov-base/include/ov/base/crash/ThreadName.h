#pragma once

#include <string>

namespace ov {

/// Names the calling thread for crash reports and debuggers (the system keeps
/// the first 15 bytes).
void set_this_thread_name(const char* name);

/// The calling thread's name; until one is set, "Thread" followed by the
/// thread's identifier.
const std::string& this_thread_name();

} // namespace ov
