#pragma once

#include <cstdint>
#include <functional>

namespace MIRAVEL::utils {

/// Runs body(i, thread) for i in [0, count) on OpenMP threads (static
/// schedule, `chunk` iterations per chunk, 0 for one block per thread), each iteration under the
/// crash guard named `name` with the console crash handler. A thrown exception keeps its text in
/// the slot of the thread that ran it ("Unreconized exception type" for a non-std one) and skips
/// the iterations still to start; afterwards std::runtime_error "<name>: <texts>" is thrown.
/// `thread` is below omp_get_max_threads().
void guardedParallelFor(std::int64_t count, const char* name, int chunk,
    const std::function<void(std::int64_t index, int thread)>& body);

} // namespace MIRAVEL::utils
