// Times BPR writing and reading of a 6000 x 4000 x 3 16-bit image against
// fwrite/fread of the same pixel bytes, OpenEXR writing and reading of a
// 4096 x 2048 RGB half image against the same, and PNG reading through the
// stb reader against stb_image's own stbi_load of the same file, and prints
// the ratios.
// Usage: image-io-bench [folder for the temporary files [bpr: BPR only]]

#include "BenchTiming.h"

#include <ov/image/Image.h>
#include <ov/image/LargeBlock.h>
#include <ov/imageio/ImageReaderBPR.h>
#include <ov/imageio/ImageReaderOpenEXR.h>
#include <ov/imageio/ImageReaderStb.h>
#include <ov/imageio/ImageWriterBPR.h>
#include <ov/imageio/ImageWriterOpenEXR.h>
#include <ov/imageio/ImageWriterStb.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// stb_image itself, as the baseline of the PNG read.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

using ov::bench::bestSeconds;

/// Runs of each timing, of which the fastest counts.
constexpr int repetitions = 5;

void rawWrite(const std::filesystem::path& path, const void* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        throw std::runtime_error("raw write failed");
}

/// rawWrite to a temporary file that is synced, closed and renamed over
/// `path`, and then the folder synced: the way every writer of the library
/// puts a file in place.
void rawReplacingWrite(const std::filesystem::path& path, const void* data, std::size_t size)
{
    const auto temporary = path.string() + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fflush(file) != 0
        || ::fsync(::fileno(file)) != 0 || std::fclose(file) != 0)
        throw std::runtime_error("raw write failed");
    std::filesystem::rename(temporary, path);
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0)
        throw std::runtime_error("folder sync failed");
}

/// Reads into fresh memory, as a reader must: like the formats, the raw
/// read pays for the pages of its result.
void rawRead(const std::filesystem::path& path, std::size_t size)
{
    const auto data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file || std::fread(data.get(), 1, size, file) != size || std::fclose(file) != 0)
        throw std::runtime_error("raw read failed");
}

/// rawRead into storage of the kind images get (LargeBlock.h): the part of
/// a read that is the file's and the memory's, not the format's.
void rawReadIntoLargeBlock(const std::filesystem::path& path, std::size_t size)
{
    const auto data = ov::makeLargeArrayForOverwrite<std::uint8_t>(size);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file || std::fread(data.get(), 1, size, file) != size || std::fclose(file) != 0)
        throw std::runtime_error("raw read failed");
}

void report(const char* what, double formatSeconds, double rawSeconds, std::uint64_t bytes)
{
    std::printf("  %-6s %8.1f ms (%6.0f MB/s)   raw %8.1f ms   ratio %5.2f\n", what,
        formatSeconds * 1e3, static_cast<double>(bytes) / formatSeconds / 1e6, rawSeconds * 1e3,
        formatSeconds / rawSeconds);
}

/// Raw write and read times of `bytes` bytes, as the baseline.
std::pair<double, double> rawTimes(
    const std::filesystem::path& path, const void* data, std::size_t bytes)
{
    const double write = bestSeconds(repetitions, [&] { rawWrite(path, data, bytes); });
    const double read = bestSeconds(repetitions, [&] { rawRead(path, bytes); });
    std::filesystem::remove(path);
    return { write, read };
}

/// The best times of `first` and of `second`, run in turns.
template <typename First, typename Second>
std::pair<double, double> bestOfAlternating(First&& first, Second&& second)
{
    std::pair<double, double> best { bestSeconds(1, first), bestSeconds(1, second) };
    for (int i = 1; i < repetitions; ++i) {
        best.first = std::min(best.first, bestSeconds(1, first));
        best.second = std::min(best.second, bestSeconds(1, second));
    }
    return best;
}

void benchmarkBpr(const std::filesystem::path& folder, int significantBits)
{
    ov::Image<std::uint16_t> image(6000, 4000, 1, 3);
    const std::uint32_t mask = (1u << significantBits) - 1;
    std::uint16_t* samples = image.getData();
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        samples[i] = static_cast<std::uint16_t>((i * 2654435761u >> 7) & mask);
    const std::uint64_t bytes = image.getPixelByteSize();

    // Raw and format runs alternate, so both meet the same state of the
    // page cache and its write-back.
    const auto rawPath = folder / "raw.bin";
    const auto path = folder / "bench.bpr";
    ov::ImageWriterBPR writer;
    const auto [rawWriteTime, write]
        = bestOfAlternating([&] { rawWrite(rawPath, image.getData(), bytes); },
            [&] { writer.writeImage(image, path, ov::ImageFormat::Bpr); });
    const auto [rawReplacingTime, replacingWrite]
        = bestOfAlternating([&] { rawReplacingWrite(rawPath, image.getData(), bytes); },
            [&] { writer.writeImage(image, path, ov::ImageFormat::Bpr); });
    std::unique_ptr<ov::ImageBase> read;
    const auto [rawReadTime, readTime] = bestOfAlternating([&] { rawRead(rawPath, bytes); },
        [&] {
            ov::ImageReaderBPR reader;
            reader.readFile(path);
            read = reader.releaseImage();
        });
    const auto [rawLargeReadTime, largeReadTime]
        = bestOfAlternating([&] { rawReadIntoLargeBlock(rawPath, bytes); },
            [&] {
                ov::ImageReaderBPR reader;
                reader.readFile(path);
                read = reader.releaseImage();
            });
    std::filesystem::remove(rawPath);
    const auto* readBack = dynamic_cast<const ov::Image<std::uint16_t>*>(read.get());
    if (!readBack || !std::equal(samples, samples + image.getElementCount(), readBack->getData()))
        throw std::runtime_error("BPR round trip differs");

    std::printf(
        "BPR, 6000 x 4000 x 3, 16-bit samples of %d significant bits (%.0f MB, file %.0f MB)\n",
        significantBits, static_cast<double>(bytes) / 1e6,
        static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    report("write", write, rawWriteTime, bytes);
    std::printf("  (against a raw write synced and renamed into place as the writer does:)\n");
    report("write", replacingWrite, rawReplacingTime, bytes);
    report("read", readTime, rawReadTime, bytes);
    std::printf("  (the raw read into storage of the kind images get:)\n");
    report("read", largeReadTime, rawLargeReadTime, bytes);
    std::filesystem::remove(path);
}

void benchmarkExr(const std::filesystem::path& folder,
    ov::ImageWriterOpenEXR::Compression compression, const char* name)
{
    ov::Image<half> image(4096, 2048, 1, 3);
    half* samples = image.getData();
    for (std::uint64_t y = 0; y < 2048; ++y)
        for (std::uint64_t x = 0; x < 4096; ++x)
            for (std::uint64_t c = 0; c < 3; ++c)
                samples[(y * 4096 + x) * 3 + c]
                    = half(static_cast<float>(x) / 4096.0f * static_cast<float>(c + 1)
                        + static_cast<float>(y % 64) / 256.0f);
    const std::uint64_t bytes = image.getPixelByteSize();
    const auto [rawWriteTime, rawReadTime] = rawTimes(folder / "raw.bin", image.getData(), bytes);

    const auto path = folder / "bench.exr";
    ov::ImageWriterOpenEXR writer;
    writer.setCompression(compression);
    const double write
        = bestSeconds(repetitions, [&] { writer.writeImage(image, path, ov::ImageFormat::Exr); });
    const double read = bestSeconds(repetitions, [&] {
        ov::ImageReaderOpenEXR reader;
        reader.readFile(path);
        reader.releaseImage();
    });
    std::printf("OpenEXR, 4096 x 2048 RGB half, %s (%.0f MB, file %.0f MB)\n", name,
        static_cast<double>(bytes) / 1e6,
        static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    report("write", write, rawWriteTime, bytes);
    report("read", read, rawReadTime, bytes);
    std::filesystem::remove(path);
}

void benchmarkPng(const std::filesystem::path& folder)
{
    // Smooth gradients with some noise, as photographs deflate.
    ov::Image<std::uint8_t> image(4096, 2048, 1, 3);
    std::uint8_t* samples = image.getData();
    for (std::uint64_t y = 0; y < 2048; ++y)
        for (std::uint64_t x = 0; x < 4096; ++x)
            for (std::uint64_t c = 0; c < 3; ++c)
                samples[(y * 4096 + x) * 3 + c] = static_cast<std::uint8_t>(
                    (x / 16 + y / 8 * (c + 1) + ((x * 2654435761u + y * 40503u) >> 13) % 5) & 0xFF);
    const auto path = folder / "bench.png";
    if (!ov::ImageWriterStb().writeImage(image, path, ov::ImageFormat::Png))
        throw std::runtime_error("PNG write failed");

    // Both read the same file in turns, so both meet the same machine.
    const auto [stbTime, readerTime] = bestOfAlternating(
        [&] {
            int width = 0;
            int height = 0;
            int channels = 0;
            stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 0);
            if (!pixels)
                throw std::runtime_error("stbi_load failed");
            stbi_image_free(pixels);
        },
        [&] {
            ov::ImageReaderStb reader;
            if (!reader.readFile(path) || !reader.releaseImage())
                throw std::runtime_error("the stb reader failed");
        });
    std::printf("PNG, 4096 x 2048 RGB 8-bit (%.0f MB, file %.0f MB)\n",
        static_cast<double>(image.getPixelByteSize()) / 1e6,
        static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    std::printf("  read   %8.1f ms   stbi_load %8.1f ms   ratio %5.2f\n", readerTime * 1e3,
        stbTime * 1e3, readerTime / stbTime);
    std::filesystem::remove(path);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::filesystem::path folder
            = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
        std::printf("ratio = format time / raw fwrite or fread time of the same pixel bytes "
                    "(PNG: / stbi_load time of the same file)\n\n");
        for (const int bits : { 16, 12, 10 })
            benchmarkBpr(folder, bits);
        if (argc > 2 && std::string(argv[2]) == "bpr")
            return 0;
        benchmarkExr(folder, ov::ImageWriterOpenEXR::Compression::ZIP, "ZIP");
        benchmarkExr(folder, ov::ImageWriterOpenEXR::Compression::None, "no compression");
        benchmarkPng(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "image-io-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
