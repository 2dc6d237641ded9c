#pragma once

namespace Libraries::Control::Base {

/// Raises the calling thread's nice value by one (its own only, not the
/// process's) and reads it back: true when it is now higher, or when it
/// already was the lowest priority there is.
bool lowerCurrentThreadPriority();

} // namespace Libraries::Control::Base
