#pragma once

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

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

/// The best times of `first` and of `second` over `repetitions` runs each,
/// taken in turns: on a loaded machine both sides then meet the same load.
template <typename First, typename Second>
std::pair<double, double> bestOfAlternating(int repetitions, First&& first, Second&& second)
{
    std::pair<double, double> best { std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::infinity() };
    for (int i = 0; i < repetitions; ++i) {
        best.first = std::min(best.first, bestSeconds(1, first));
        best.second = std::min(best.second, bestSeconds(1, second));
    }
    return best;
}

} // namespace ov::bench
