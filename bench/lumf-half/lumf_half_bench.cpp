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

struct NumpySeconds {
    double astype = -1; ///< widening into a new array
    double copyto = -1; ///< widening into an array made beforehand
};

/// Best seconds of the numpy peers; negative when they cannot run.
NumpySeconds numpySeconds()
{
    const std::string command = std::string("'") + LUMF_HALF_BENCH_PYTHON + "' '"
        + LUMF_HALF_BENCH_SCRIPT + "' " + std::to_string(halfCount) + " "
        + std::to_string(repetitions);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    NumpySeconds seconds;
    if (std::fscanf(pipe, "%lf %lf", &seconds.astype, &seconds.copyto) != 2)
        seconds = {};
    return pclose(pipe) == 0 ? seconds : NumpySeconds {};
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
        file.setCompressionLevel(0);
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

    const NumpySeconds numpy = numpySeconds();
    std::printf("readFloatData of %llu halves (into the caller's buffer): %.4f s\n",
        (unsigned long long)halfCount, ours);
    if (numpy.astype <= 0 || numpy.copyto <= 0) {
        std::printf("numpy: not available\n");
        return 0;
    }
    std::printf("numpy astype(float32) (new array):                 %.4f s, ratio %.2f\n",
        numpy.astype, ours / numpy.astype);
    std::printf("numpy copyto(float32 array made beforehand):       %.4f s, ratio %.2f\n",
        numpy.copyto, ours / numpy.copyto);
    std::printf("target: ratio <= 2\n");
    return 0;
}
