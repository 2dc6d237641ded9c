#pragma once

#include <ov/base/Export.h>

#include <string>

namespace ov {

/// Names the calling thread for crash reports and debuggers (the system keeps
/// the first 15 bytes).
OV_BASE_EXPORT void set_this_thread_name(const char* name);

/// The calling thread's name; until one is set, "Thread" followed by the
/// thread's identifier.
OV_BASE_EXPORT const std::string& this_thread_name();

} // namespace ov
