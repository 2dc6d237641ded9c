#pragma once

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace kelvane {

/// Runs `slice(worker, workers)` for every worker from 0 to `workers` - 1,
/// each but worker 0 on a thread of its own, and returns once all are done.
/// A slice whose thread the system refuses runs on the calling thread, so the
/// work is done either way. An exception of worker 0 or of a refused slice
/// passes on after every thread is joined; `slice` must not throw on a thread.
template <class Slice> void runWorkerSlices(int workers, const Slice& slice)
{
    std::vector<std::thread> threads;
    std::vector<int> notStarted;
    if (workers > 1)
        threads.reserve(static_cast<std::size_t>(workers - 1));
    for (int worker = 1; worker < workers; ++worker) {
        try {
            threads.emplace_back([&slice, worker, workers] { slice(worker, workers); });
        } catch (const std::system_error&) {
            notStarted.push_back(worker);
        }
    }
    std::exception_ptr failure;
    try {
        slice(0, workers);
        for (int worker : notStarted)
            slice(worker, workers);
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kelvane
