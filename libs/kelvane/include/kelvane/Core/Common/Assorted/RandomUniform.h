#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// The next number in [0, 1) of the portable generator ran1 (three linear
/// congruential generators and a 97-entry shuffle table). A negative `*seed`,
/// or the first call in the process, restarts the sequence from `*seed` and
/// sets it to 1; any other value continues the one process-wide sequence.
/// Restarting seeds must be at most 54773.
///
/// Thread safety: changes process-wide state without a lock; callers that
/// need reproducible sequences must not call it from several threads at once.
KELVANE_EXPORT double randomUniform(int* seed);

} // namespace kelvane
