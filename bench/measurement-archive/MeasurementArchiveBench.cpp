// Times writing and reading a measurement of 8 spectral image samples of
// 640 x 480 pixels x 31 channels (floats) through an in-memory byte vector,
// against memcpy of the same number of bytes, and prints the ratios.
//
// Reading allocates new pixel storage, so it is timed twice: with fresh
// pages from the system for every image (the allocator's default for blocks
// this large; page faults can dominate in virtual machines), and with the
// heap keeping freed blocks for reuse, as in a program that reads one
// measurement after another. The copy baseline allocates the same way, once
// as one block and once as one block per image.
// Usage: measurement-archive-bench

#include "BenchTiming.h"

#include <ov/image/LargeBlock.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/archive/PolymorphicTypesSerialization.h>
#include <ov/serialization/MemoryStreams.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using ov::bench::bestSeconds;
using namespace ov::measurement;

constexpr std::uint64_t width = 640;
constexpr std::uint64_t height = 480;
constexpr std::uint64_t channels = 31;
constexpr int sampleCount = 8;

/// Runs of each timing, of which the fastest counts.
constexpr int repetitions = 5;

std::shared_ptr<const Measurement> makeMeasurement()
{
    auto device = std::make_shared<SingleAngleDeviceDescription>(L"Maker", L"Imager", L"1");
    auto measurement
        = std::make_shared<Measurement>(DeviceDescriptionPtr(device), L"bench", L"bench");
    ov::VectorXf wavelengths(static_cast<Eigen::Index>(channels));
    for (std::uint64_t c = 0; c < channels; ++c)
        wavelengths[static_cast<Eigen::Index>(c)] = 400.0f + 10.0f * static_cast<float>(c);
    for (int s = 0; s < sampleCount; ++s) {
        const auto geometry = BidirectionalImageGeometry::fromCartesianCoordinates(
            { width, height }, { 64.0, 48.0 }, { 0.0, 0.5, 0.8660254 }, { 0.0, 0.0, 1.0 },
            L"image " + std::to_wstring(s), StandardIllumination(StandardIllumination::LED));
        ov::Image<float> value(width, height, 1, channels);
        float* pixels = value.getData();
        for (std::uint64_t i = 0; i < value.getElementCount(); ++i)
            pixels[i] = static_cast<float>((i * 2654435761u) % 1000u) / 1000.0f;
        measurement->addSample(SamplePtr(std::make_shared<ReflectanceSample>(
            std::move(value), wavelengths, ImageGeometryPtr(geometry))));
    }
    return measurement;
}

void report(const char* what, double archiveSeconds, double copySeconds, std::uint64_t bytes)
{
    std::printf("  %-6s %8.1f ms (%6.2f GB/s)   memcpy %8.1f ms (%6.2f GB/s)   ratio %5.2f\n", what,
        archiveSeconds * 1e3, static_cast<double>(bytes) / archiveSeconds / 1e9, copySeconds * 1e3,
        static_cast<double>(bytes) / copySeconds / 1e9, archiveSeconds / copySeconds);
}

} // namespace

int main()
{
    const auto strategy = PolymorphicTypesSerialization::getStrategy();
    const std::shared_ptr<const AnyMeasurement> measurement = makeMeasurement();

    std::vector<std::uint8_t> archive;
    const auto write = [&] {
        archive.clear();
        ov::serialization::Archiver out(strategy, ov::serialization::appendingTo(archive));
        out << measurement;
    };
    write();
    const std::uint64_t bytes = archive.size();
    std::printf("measurement of %d samples of %llu x %llu x %llu floats: %.1f MB\n", sampleCount,
        static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
        static_cast<unsigned long long>(channels), static_cast<double>(bytes) / 1e6);

    // Writing appends to a vector that already has the capacity; the copy
    // baseline fills a buffer of the same size.
    std::vector<std::uint8_t> copy(bytes);
    const double writeTime = bestSeconds(repetitions, write);
    const double copyTime
        = bestSeconds(repetitions, [&] { std::memcpy(copy.data(), archive.data(), bytes); });

    report("write", writeTime, copyTime, bytes);

    // Reading builds new objects with new pixel storage; the baseline copies
    // into new memory as well.
    const auto readTimes = [&] {
        const double readTime = bestSeconds(repetitions, [&] {
            ov::serialization::Unarchiver in(strategy, ov::serialization::readingFrom(archive),
                static_cast<std::int64_t>(bytes));
            std::shared_ptr<const AnyMeasurement> read;
            in >> read;
            if (!read || read->getNumSamples() != sampleCount)
                throw std::runtime_error("the measurement did not read back");
        });
        const double freshCopyTime = bestSeconds(repetitions, [&] {
            const auto fresh = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
            std::memcpy(fresh.get(), archive.data(), bytes);
            if (fresh[bytes / 2] != archive[bytes / 2])
                throw std::runtime_error("copy failed");
        });
        // The same bytes into one block per image, of the kind images get
        // (LargeBlock.h), all held at once as the measurement holds them:
        // the copy a reader of eight images cannot do with less.
        const double blockCopyTime = bestSeconds(repetitions, [&] {
            const std::size_t part = bytes / sampleCount;
            std::vector<ov::LargeArray<std::uint8_t>> blocks;
            for (int k = 0; k < sampleCount; ++k) {
                blocks.push_back(ov::makeLargeArrayForOverwrite<std::uint8_t>(part));
                std::memcpy(blocks.back().get(), archive.data() + k * part, part);
            }
            if (blocks.back()[part / 2] != archive[(sampleCount - 1) * part + part / 2])
                throw std::runtime_error("copy failed");
        });
        return std::tuple { readTime, freshCopyTime, blockCopyTime };
    };
    const auto endToEnd = [&](double readTime) {
        std::printf("  end to end %.2f GB/s (target at least 1 GB/s)\n",
            static_cast<double>(2 * bytes) / (writeTime + readTime) / 1e9);
    };

    std::printf("fresh pages for every image:\n");
    const auto [coldRead, coldCopy, coldBlocks] = readTimes();
    report("read", coldRead, coldCopy, bytes);
    std::printf("  (against memcpy into one block per image:)\n");
    report("read", coldRead, coldBlocks, bytes);
    endToEnd(coldRead);

    std::printf("freed blocks reused by the heap:\n");
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const auto [warmRead, warmCopy, warmBlocks] = readTimes();
    report("read", warmRead, warmCopy, bytes);
    std::printf("  (against memcpy into one block per image:)\n");
    report("read", warmRead, warmBlocks, bytes);
    endToEnd(warmRead);
    return 0;
}
