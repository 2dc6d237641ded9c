#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace ov::bench {

/// The read system calls (read, pread, readv and the like) this process,
/// all its threads, made so far, as the system counts them; 0 where it
/// does not say.
inline std::uint64_t readCallsSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string field;
    std::uint64_t value = 0;
    while (io >> field >> value)
        if (field == "syscr:")
            return value;
    return 0;
}

/// The read system calls `run` makes.
template <typename Run> std::uint64_t readCallsOf(Run&& run)
{
    const std::uint64_t before = readCallsSoFar();
    run();
    return readCallsSoFar() - before;
}

} // namespace ov::bench
