/*
 * Checks that guardedParallelFor gives the threads that run its iterations separate alternate
 * signal stacks, and that an exception thrown in an iteration reaches the caller as
 * std::runtime_error with the loop's name before the message.
 */
#include <miravel/utils/GuardedParallelFor.h>

#include <gtest/gtest.h>

#include <omp.h>
#include <signal.h>

#include <mutex>
#include <set>
#include <stdexcept>

using MIRAVEL::utils::guardedParallelFor;

TEST(GuardedParallelFor, EveryWorkerThreadHasItsOwnAlternateSignalStack)
{
    std::mutex mutex;
    std::set<void*> stacks;
    std::set<int> threads;
    bool allEnabled = true;
    guardedParallelFor(
        4 * omp_get_max_threads(), "Alternate Stack Check", 1, [&](std::int64_t, int thread) {
            stack_t current {};
            ::sigaltstack(nullptr, &current);
            std::lock_guard lock(mutex);
            allEnabled = allEnabled && !(current.ss_flags & SS_DISABLE);
            stacks.insert(current.ss_sp);
            threads.insert(thread);
        });
    EXPECT_TRUE(allEnabled);
    // Only threads that ran an iteration enter either set, so idle ones do no harm; two threads
    // sharing a stack would leave fewer stacks than threads.
    EXPECT_EQ(stacks.size(), threads.size());
}

TEST(GuardedParallelFor, CollectsTheMessagesOfFailedIterations)
{
    try {
        guardedParallelFor(
            1, "Loop", 1, [](std::int64_t, int) { throw std::logic_error("first"); });
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Loop: first");
    }
}
