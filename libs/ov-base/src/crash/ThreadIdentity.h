#pragma once

#include <sys/types.h>

// What a crash report tells of the calling thread, readable from a signal
// handler.
namespace ov::crash {

/// The system's identifier of the calling thread.
pid_t currentThreadId();

/// The name set for the calling thread, or null if none was set yet. Reads a
/// plain thread-local pointer, so it never allocates.
const char* currentThreadNameIfSet();

} // namespace ov::crash
