#pragma once

// Counting the viewer's control threads, for tests that check they are
// started and stopped.

namespace viewer_test {

/// The running threads of this process that carry the name of one of the
/// viewer's four control threads (as the system keeps it: 15 bytes).
int runningControlThreads();

} // namespace viewer_test
