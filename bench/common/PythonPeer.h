#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Peers written in python3 (numpy, h5py, scipy) print their best time in
// seconds; the benchmarks read it back through these two.

namespace ov::bench {

/// The number `command` prints first; negative when it cannot run, fails or
/// prints none.
inline double peerSeconds(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1)
        seconds = -1;
    return ::pclose(pipe) == 0 ? seconds : -1;
}

/// Best of `repetitions` timings of the python3 snippet `body`, run after
/// `setup` with numpy as np and h5py imported and the file's name in `path`.
/// The script is written into `scratch`. Negative when python3, numpy or
/// h5py is missing.
inline double h5pyBestSeconds(const std::filesystem::path& file, const std::string& setup,
    const std::string& body, int repetitions, const std::filesystem::path& scratch)
{
    const auto script = scratch / "peer.py";
    std::ofstream(script) << "import time, h5py, numpy as np\n"
                          << "path = '" << file.string() << "'\n"
                          << setup << "\n"
                          << "best = float('inf')\n"
                          << "for _ in range(" << repetitions << "):\n"
                          << "    start = time.perf_counter()\n"
                          << body << "\n"
                          << "    best = min(best, time.perf_counter() - start)\n"
                          << "print(best)\n";
    return peerSeconds("/usr/bin/python3 '" + script.string() + "'");
}

} // namespace ov::bench
