/*
 * Checks the name a thread carries in this library against the shorter one the system keeps. Each
 * test body runs through onNewThread, which waits for the thread to finish, so results are in
 * before the test returns.
 */
#include <ov/base/crash/CrashHandling.h>
#include <ov/base/crash/ThreadName.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

/// Runs `body` on a fresh thread, so names never leak between tests.
template <typename Body> void onNewThread(Body body)
{
    std::thread(body).join();
}

// Linux thread names hold at most 15 bytes plus the terminator, hence the 16.
std::string systemThreadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(ThreadName, UnnamedThreadIsNamedAfterItsId)
{
    // Both sides are evaluated on the new thread, so the id belongs to the thread being named.
    onNewThread([] { EXPECT_EQ(ov::this_thread_name(), "Thread" + std::to_string(::gettid())); });
}

TEST(ThreadName, ScopeNamesThreadAndMarksItUnusedAfterwards)
{
    onNewThread([] {
        {
            ov::CrashHandling::CrashSafeThreadScope scope("MaterialsControlThread");
            EXPECT_EQ(ov::this_thread_name(), "MaterialsControlThread");
            // The system keeps 15 bytes of it.
            EXPECT_EQ(systemThreadName(), "MaterialsContro");
        }
        // The inner block has ended the scope. These 13 bytes fit the system's limit, so both
        // names agree.
        EXPECT_EQ(ov::this_thread_name(), "Unused thread");
        EXPECT_EQ(systemThreadName(), "Unused thread");
    });
}

TEST(ThreadName, SystemNameIsNotCutInsideACharacter)
{
    onNewThread([] {
        // 14 ASCII bytes, then a two-byte character that does not fit whole.
        ov::set_this_thread_name("Filter Texture\xC3\xA9s");
        EXPECT_EQ(ov::this_thread_name(), "Filter Texture\xC3\xA9s");
        // 14 + 2 = 16 bytes is one too many. Cutting at 15 would leave half a character, so both
        // of its bytes go.
        EXPECT_EQ(systemThreadName(), "Filter Texture");
    });
}

TEST(ThreadName, NamesAreKeptPerThread)
{
    onNewThread([] {
        ov::set_this_thread_name("first");
        // The inner thread starts and ends while the outer one is named, so the check after it
        // also shows that the outer name survives.
        onNewThread([] { EXPECT_NE(ov::this_thread_name(), "first"); });
        EXPECT_EQ(ov::this_thread_name(), "first");
    });
}

} // namespace
