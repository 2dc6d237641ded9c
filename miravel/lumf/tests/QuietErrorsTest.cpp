#include "hdf5/Hdf5Support.h"

#include <hdf5.h>

#include <gtest/gtest.h>

#include <thread>

using lumf::hdf5::QuietErrors;

namespace {

herr_t countPrint(hid_t, void* count)
{
    ++*static_cast<int*>(count);
    return 0;
}

/// A call that fails: closing no group.
void failOnce()
{
    H5Gclose(H5I_INVALID_HID);
}

} // namespace

TEST(QuietErrors, FailuresPrintOnlyOutsideEveryScope)
{
    // HDF5 keeps the printer per thread: a thread of its own starts from the
    // printer this test sets, before any scope ran on it.
    std::thread([] {
        int printed = 0;
        ASSERT_GE(H5Eset_auto2(H5E_DEFAULT, &countPrint, &printed), 0);
        failOnce();
        EXPECT_EQ(printed, 1);
        {
            QuietErrors outer;
            failOnce();
            {
                QuietErrors inner;
                failOnce();
            }
            // Still inside the outer scope after the inner one closed.
            failOnce();
        }
        EXPECT_EQ(printed, 1);
        // The thread's own printer gets the stacks again, with its own data.
        failOnce();
        EXPECT_EQ(printed, 2);
        {
            QuietErrors again;
            failOnce();
        }
        failOnce();
        EXPECT_EQ(printed, 3);
        // A thread that ends with errors on its stack loses their texts.
        H5Eclear2(H5E_DEFAULT);
    }).join();
}
