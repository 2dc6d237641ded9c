#pragma once

#include <algorithm>
#include <chrono>
#include <limits>

namespace ov::bench {

/// The fastest of `repetitions` runs of `run`, in seconds: the run least
/// disturbed by the rest of the machine.
template <typename Run> double bestSeconds(int repetitions, Run&& run)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace ov::bench
