// Widening a dataset of 64 M halves with readFloatData against numpy's
// astype(float32) of as many float16 values: both read 128 MiB and write
// 256 MiB, so the target is a ratio within 2.
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <BenchTiming.h>

#include <hdf5.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::uint64_t halfCount = std::uint64_t(64) << 20;
constexpr int repetitions = 5;

/// Best seconds of the numpy peer, or a negative value when it cannot run.
double numpySeconds()
{
    const std::string command = std::string("'") + LUMF_HALF_BENCH_PYTHON + "' '"
        + LUMF_HALF_BENCH_SCRIPT + "' " + std::to_string(halfCount) + " "
        + std::to_string(repetitions);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1)
        seconds = -1;
    return pclose(pipe) == 0 ? seconds : -1;
}

} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("lumf-half-bench-" + std::to_string(std::rand()) + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "halves.lumf").string();
    double ours = 0;
    {
        lumf::LumfFile file(path, true, false, false);
        if (!file.isOpen()) {
            std::fprintf(stderr, "cannot create %s\n", path.c_str());
            return 1;
        }
        // Stored uncompressed, so the read measures widening, not inflating.
        H5Premove_filter(file.getDatasetCreationPlist(), H5Z_FILTER_ALL);
        lumf::LumfBaseNode& node = *file.getRootNode();
        std::vector<std::uint16_t> halves(halfCount);
        for (std::uint64_t i = 0; i < halfCount; ++i)
            halves[i] = std::uint16_t(i);
        node.writeHalfData("halves", halves.data(), 1, &halfCount);
        std::vector<float> widened(halfCount);
        node.readFloatData("halves", widened.data(), halfCount); // warm the page cache
        ours = ov::bench::bestSeconds(
            repetitions, [&] { node.readFloatData("halves", widened.data(), halfCount); });
        if (widened[0x3C00] != 1.0f)
            std::fprintf(stderr, "wrong widening\n");
    }
    std::filesystem::remove_all(folder);

    const double numpy = numpySeconds();
    std::printf("readFloatData of %llu halves: %.4f s\n", (unsigned long long)halfCount, ours);
    if (numpy <= 0) {
        std::printf("numpy astype(float32): not available\n");
        return 0;
    }
    std::printf("numpy astype(float32):        %.4f s\n", numpy);
    std::printf("ratio ours / numpy:           %.2f (target <= 2)\n", ours / numpy);
    return 0;
}
