#pragma once

#include "ChangeInChild.h"

#include "hdf5/Hdf5Support.h"

#include "TestTools.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define LUMF_TEST_LEAK_CHECK 1
#endif

namespace lumf::test {

/// How a child process ended: its report (reportOfChild) and what it
/// printed on its standard error.
struct ChildEnd {
    int report = -1;
    std::string printed;
};

/// Runs `work` in a child process with the project's error printer set, as
/// a program of the project has it; HDF5 that has loaded a damaged header
/// cannot shut down, and says so at the end of the program through that
/// printer. Its standard error goes to the file `errors`.
template <typename Work> ChildEnd endOfChild(const std::filesystem::path& errors, Work work)
{
    ChildEnd end;
    end.report = reportOfChild([&](std::string&) {
        const int output = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (output < 0 || ::dup2(output, STDERR_FILENO) < 0)
            return 2;
        ::close(output);
        {
            const hdf5::QuietErrors installsThePrinter;
        }
        return work();
    });
    end.printed = MIRAVEL::utils::test::fileBytes(errors);
    return end;
}

/// The report of a child that checked a damaged file: HDF5 is shut down
/// first, so that a block it kept shows as a leak; 3 after a leak, else 0
/// when `passed`, 1 when not.
inline int reportAfterShutdown(bool passed)
{
    H5close();
#ifdef LUMF_TEST_LEAK_CHECK
    if (__lsan_do_recoverable_leak_check() != 0)
        return 3;
#endif
    return passed ? 0 : 1;
}

/// What HDF5 prints at its shutdown when a damaged header was loaded.
inline constexpr char shutdownLoop[] = "infinite loop closing library";

} // namespace lumf::test
