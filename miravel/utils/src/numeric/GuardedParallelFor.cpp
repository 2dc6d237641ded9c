#include <miravel/utils/GuardedParallelFor.h>

#include <miravel/utils/ErrorList.h>

#include <ov/base/crash/CrashHandlers.h>
#include <ov/base/crash/CrashHandling.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <vector>

namespace MIRAVEL::utils {

void guardedParallelFor(std::int64_t count, const char* name, int chunk,
    const std::function<void(std::int64_t index, int thread)>& body)
{
    const int threadCount = omp_get_max_threads();
    std::vector<std::string> messages(static_cast<std::size_t>(threadCount));
    std::atomic<bool> failed { false };
    // Chunk 0 stands for the plain static split: one block per thread.
    if (chunk <= 0)
        chunk
            = static_cast<int>(std::max<std::int64_t>(1, (count + threadCount - 1) / threadCount));

#pragma omp parallel for schedule(static, chunk) num_threads(threadCount)
    for (std::int64_t i = 0; i < count; ++i) {
        if (failed.load())
            continue;
        const int thread = omp_get_thread_num();
        auto call = [&] { body(i, thread); };
        try {
            // Each worker thread gets its own alternate signal stack from
            // the guard, so a crash on it is reported like one on the caller.
            ov::CrashHandling::TemplSafeCallData<decltype(call)> guarded(
                name, ov::CrashHandling::CrashHandlerConsole, call);
            ov::CrashHandling::SafeCallImpl(&guarded);
        } catch (const std::exception& error) {
            failed.store(true);
            messages[std::size_t(thread)] = error.what();
        } catch (...) {
            failed.store(true);
            messages[std::size_t(thread)] = "Unreconized exception type";
        }
    }
    if (failed.load())
        throwWithItemList(std::move(messages), name);
}

} // namespace MIRAVEL::utils
