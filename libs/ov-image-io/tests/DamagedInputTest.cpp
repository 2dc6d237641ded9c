// Truncated and bit-flipped files of every format fed to every reader: each
// read ends in a result or in the reader's exception, never in a crash, a
// leak or a sanitizer report, and never in std::bad_alloc: the inputs are
// small, so an allocation that fails was sized by a header no one checked.
// The ctest run gives this program an allocation limit (ASan's
// max_allocation_size_mb, fatal beyond it) and LeakSanitizer; without ASan
// it runs under an address-space limit. The mutations are a fixed, seeded
// set, so a failure repeats; the seeds include the inputs that found the
// faults fixed so far.

#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>
#include <ov/imageio/ImageReaderBPR.h>
#include <ov/imageio/ImageReaderOpenEXR.h>
#include <ov/imageio/ImageReaderStb.h>
#include <ov/imageio/ImageWriterBPR.h>
#include <ov/imageio/ImageWriterOpenEXR.h>
#include <ov/imageio/ImageWriterStb.h>

#include "PngTestFiles.h"
#include "StbTestFiles.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <tuple>

#include <sys/resource.h>

namespace ov {
namespace {

using test::Bytes;

#if !defined(__SANITIZE_ADDRESS__)
/// Without ASan's allocation limit, a limit on the address space makes an
/// allocation sized by an unchecked header fail with std::bad_alloc.
class AddressSpaceLimit : public testing::Environment {
public:
    void SetUp() override
    {
        constexpr rlim_t limit = rlim_t { 1 } << 30;
        const rlimit value { limit, limit };
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &value), 0);
    }
};
testing::Environment* const addressSpaceLimit
    = testing::AddGlobalTestEnvironment(new AddressSpaceLimit);
#endif

template <typename T>
Image<T> patternImage(
    std::uint64_t width, std::uint64_t height, std::uint64_t channels, unsigned modulus)
{
    Image<T> image(width, height, 1, channels);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<T>((i * 2654435761u) % modulus);
    return image;
}

struct Seed {
    const char* name;
    Bytes bytes;
};

std::vector<Seed> seedFiles()
{
    std::vector<Seed> seeds;

    ImageWriterBPR bpr;
    bpr.setMetadata({ { "key", "value" } });
    Bytes bprBytes;
    // Rows of different ranges, so that rows use several packing depths.
    Image<std::uint16_t> rows = patternImage<std::uint16_t>(7, 5, 3, 65536);
    for (std::uint64_t i = 0; i < 21; ++i) {
        rows.getData()[i] = 0;
        rows.getData()[21 + i] %= 256;
        rows.getData()[42 + i] %= 1024;
        rows.getData()[63 + i] %= 4096;
    }
    bpr.writeImage(rows, bprBytes, ImageFormat::Bpr);
    seeds.push_back({ "BPR", bprBytes });
    seeds.push_back({ "BPR version 1",
        test::ByteBuilder()
            .u32(0x12121212)
            .u32(3)
            .u32(2)
            .u32(1)
            .u32(10)
            .u32(1)
            .text("L")
            .bytes({ 0xFF, 0xC0, 0x08, 0x00, 0x01, 0x7E, 0x80, 0xAF, 0x00 })
            .build() });

    for (const auto compression :
        { ImageWriterOpenEXR::Compression::ZIP, ImageWriterOpenEXR::Compression::None }) {
        ImageWriterOpenEXR exr;
        exr.setCompression(compression);
        Bytes exrBytes;
        exr.writeImage(patternImage<float>(6, 4, 3, 1000), exrBytes, ImageFormat::Exr);
        seeds.push_back({ "OpenEXR", exrBytes });
    }

    ImageWriterStb stb;
    const Image<std::uint8_t> rgba = patternImage<std::uint8_t>(8, 6, 4, 256);
    const Image<std::uint8_t> rgb = patternImage<std::uint8_t>(9, 6, 3, 256);
    for (const auto& [name, image, format] : { std::tuple { "PNG", &rgba, ImageFormat::Png },
             std::tuple { "BMP", &rgb, ImageFormat::Bmp },
             std::tuple { "JPEG", &rgb, ImageFormat::Jpg },
             std::tuple { "Radiance HDR", &rgb, ImageFormat::Hdr } }) {
        Bytes bytes;
        stb.writeImage(*image, bytes, format);
        seeds.push_back({ name, bytes });
    }
    seeds.push_back(
        { "16-bit PNG", test::makePng(3, 2, test::PngColour::Rgb, 16, Bytes(36, 0x5A)) });
    seeds.push_back({ "GIF", test::makeGif(1, 1) });
    seeds.push_back({ "TGA", test::makeTga(2, 3, 2, Bytes(18, 0x31)) });
    seeds.push_back({ "TGA run lengths",
        test::makeTga(10, 5, 2, { 0x84, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0x82, 0, 0, 0 }) });
    seeds.push_back({ "PSD", test::makePsd(3, 2, 0, Bytes(18, 0xC8)) });
    seeds.push_back({ "Softimage PIC", test::makePic(3, 2, Bytes(18, 0x4D)) });
    seeds.push_back({ "PNM", test::makePnm("P5 # grey\n3 2\n255\n", Bytes(6, 0x09)) });
    seeds.push_back({ "16-bit PNM", test::makePnm("P6\n2 1\n1023\n", Bytes(12, 0x03)) });

    // The inputs that found faults: a height stb negated past int, a PNM
    // number that overflowed its int, declared pixels far beyond the data
    // (a 62-byte BMP of 2048 x 2048, a GIF screen of 65535 x 65535), and a
    // skip past the end thrown through stb's frames, which leaked.
    seeds.push_back({ "BMP height -2^31", test::makeBmp(1, 0x80000000u, Bytes(8, 0)) });
    seeds.push_back({ "PNM of ten digits", test::makePnm("P5 1234567890 1 255\n", Bytes(8, 0)) });
    seeds.push_back({ "62-byte BMP", test::makeBmp(2048, 2048, Bytes(8, 0)) });
    seeds.push_back({ "GIF screen", test::makeGif(65535, 65535) });
    seeds.push_back({ "PNG chunk past the end", test::makePngWithChunkPastTheEnd() });
    return seeds;
}

std::vector<Bytes> mutations(const Bytes& seed, std::mt19937& random)
{
    std::vector<Bytes> result;
    // Every cut in the first 64 bytes, then cuts spread over the rest.
    for (std::size_t length = 0; length < seed.size();
         length += length < 64 ? 1 : seed.size() / 32 + 1)
        result.emplace_back(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(length));
    std::uniform_int_distribution<std::size_t> position(0, seed.size() - 1);
    for (int i = 0; i < 150; ++i) {
        Bytes flipped = seed;
        flipped[position(random)] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        result.push_back(std::move(flipped));
    }
    const std::uint8_t interesting[] = { 0x00, 0xFF, 0x7F, 0x80, 0x10 };
    for (int i = 0; i < 60; ++i) {
        Bytes overwritten = seed;
        for (int count = 1 + static_cast<int>(random() % 4); count > 0; --count)
            overwritten[position(random)]
                = random() % 2 ? interesting[random() % 5] : static_cast<std::uint8_t>(random());
        result.push_back(std::move(overwritten));
    }
    return result;
}

/// Reads with `reader`; anything but a result or a standard exception
/// fails, and so does std::bad_alloc.
template <typename Reader, typename Read> void readDamaged(const char* what, Read read)
{
    Reader reader;
    try {
        if (read(reader)) {
            const std::unique_ptr<ImageBase> image = reader.releaseImage();
            ASSERT_NE(image, nullptr) << what;
        }
    } catch (const std::bad_alloc&) {
        ADD_FAILURE() << what << ": an allocation larger than the input can back";
    } catch (const std::exception&) {
    } catch (...) {
        ADD_FAILURE() << what << ": an exception not derived from std::exception";
    }
}

void readWithEveryReader(const Bytes& bytes, const char* seedName)
{
    const auto fromMemory
        = [&bytes](ImageReader& reader) { return reader.readMemory(bytes.data(), bytes.size()); };
    readDamaged<ImageReaderBPR>(seedName, fromMemory);
    readDamaged<ImageReaderOpenEXR>(seedName, fromMemory);
    readDamaged<ImageReaderStb>(seedName, fromMemory);
}

TEST(DamagedInput, EveryReaderFailsCleanly)
{
    std::mt19937 random(20240613);
    for (const Seed& seed : seedFiles()) {
        ASSERT_FALSE(seed.bytes.empty()) << seed.name;
        readWithEveryReader(seed.bytes, seed.name);
        for (const Bytes& damaged : mutations(seed.bytes, random))
            readWithEveryReader(damaged, seed.name);
    }
}

TEST(DamagedInput, TruncatedFilesThroughTheFrontEnd)
{
    test::TemporaryFolder folder;
    const auto path = folder / "damaged";
    for (const Seed& seed : seedFiles()) {
        for (const std::size_t length : { std::size_t { 0 }, std::size_t { 7 },
                 seed.bytes.size() / 3, seed.bytes.size() / 2, seed.bytes.size() - 1 }) {
            const Bytes cut(
                seed.bytes.begin(), seed.bytes.begin() + static_cast<std::ptrdiff_t>(length));
            test::writeFileBytes(path, cut);
            const auto fromFile = [&path](ImageReader& reader) { return reader.readFile(path); };
            readDamaged<ImageReaderBPR>(seed.name, fromFile);
            readDamaged<ImageReaderOpenEXR>(seed.name, fromFile);
            readDamaged<ImageReaderStb>(seed.name, fromFile);
            // The front end swallows every exception; its failure text
            // tells whether one was an allocation failure.
            EXPECT_NO_THROW(readImage(path)) << seed.name;
            EXPECT_EQ(getLastImageReadFailure().find("bad_alloc"), std::string::npos)
                << seed.name << ": " << getLastImageReadFailure();
            EXPECT_NO_THROW(readImage(cut.data(), cut.size())) << seed.name;
            EXPECT_EQ(getLastImageReadFailure().find("bad_alloc"), std::string::npos)
                << seed.name << ": " << getLastImageReadFailure();
        }
    }
}

} // namespace
} // namespace ov
