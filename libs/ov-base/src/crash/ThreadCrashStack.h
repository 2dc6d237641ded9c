#pragma once

#include <cstdint>

// Per-thread preparation for crashes: a signal handler needs a stack of its
// own to run after a stack overflow, and the report needs the thread's stack
// bounds to tell an overflow from another bad access.
namespace ov::crash {

/// Gives the calling thread an alternate signal stack (once per thread; it is
/// released, and the previous one restored, when the thread ends) and records
/// its stack bounds.
void prepareThreadForCrashes();

/// The lowest address of the calling thread's stack, or 0 when the thread was
/// never prepared.
std::uintptr_t currentStackLowEnd();

} // namespace ov::crash
