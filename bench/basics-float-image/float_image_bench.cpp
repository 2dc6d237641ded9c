// FloatImage::toQImage (exposure 1, gamma 2.2, alpha) of a 2048 x 1024 RGBA
// picture against its floor: one pass over the floats into a preallocated
// ARGB32 buffer through a 4096-entry gamma table, which rounds the samples
// to the table's steps where toQImage gives every byte of the formula.
// Target: ratio at most 2.

#include <Libraries/Basics/Images/FloatImage.h>

#include <miravel/utils/Texture.h>

#include <BenchTiming.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int width = 2048;
constexpr int height = 1024;
constexpr double displayGamma = 2.2;

// The buffer and the table are made at construction, so a timed run() neither allocates nor calls
// pow.
struct Floor {
    std::array<std::uint8_t, 4096> table;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(width) * height);

    Floor()
    {
        // Entry i is the encoded byte of i / 4095, cut down rather than rounded: entry 0 gives 0,
        // entry 2048 gives 186 (186.1 before the cut) and entry 4095 gives 255.
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<std::uint8_t>(std::pow(i / 4095.0, 1.0 / displayGamma) * 255.0);
    }

    std::uint8_t colour(float v) const
    {
        // Keeps the index within 0 to 4095. A NaN fails the first comparison and becomes 0, so it
        // cannot reach the cast.
        const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        return table[static_cast<std::size_t>(clamped * 4095.0f)];
    }

    void run(const float* samples)
    {
        for (std::size_t i = 0; i < pixels.size(); ++i, samples += 4) {
            const float a = samples[3];
            // Alpha is scaled linearly, without the gamma table: 0.5 becomes 127.
            const std::uint32_t alpha
                = a > 0.0f ? (a < 1.0f ? static_cast<std::uint32_t>(a * 255.0f) : 255u) : 0u;
            // Each part fits in 8 bits, so the shifted values never overlap: opaque full red gives
            // 0xFFFF0000.
            pixels[i] = alpha << 24 | std::uint32_t(colour(samples[0])) << 16
                | std::uint32_t(colour(samples[1])) << 8 | colour(samples[2]);
        }
    }
};

} // namespace

int main()
{
    Libraries::Basics::Images::FloatImage image;
    image.texture().resize(ov::ImageDimensions { width, height, 1, 4 });
    image.setChannelNames({ "R", "G", "B", "A" });
    std::mt19937 random(7);
    // Reaches past both ends so that clamping is part of the work: about 4 % of the samples lie
    // below 0 and 16 % above 1.
    std::uniform_real_distribution<float> spread(-0.05f, 1.2f);
    // Taken after the resize, which sets the size of the storage. The floor later reads the same
    // floats that toQImage converts.
    float* samples = image.texture().getData();
    std::generate(
        samples, samples + std::size_t(width) * height * 4, [&] { return spread(random); });

    Floor floor;
    // Collects a pixel from each run and is printed at the end, so the compiler cannot drop the
    // conversions as unused.
    std::uint64_t sink = 0;
    const auto [converted, floorTime] = ov::bench::bestOfAlternating(
        7,
        [&] {
            const QImage picture = image.toQImage(
                1.0, displayGamma, Libraries::Basics::Images::DefaultAlphaChannel {});
            sink += picture.pixel(width / 2, height / 2);
        },
        [&] {
            floor.run(samples);
            sink += floor.pixels[floor.pixels.size() / 2];
        });
    std::printf("FloatImage::toQImage %d x %d RGBA: %.2f ms\n", width, height, converted * 1e3);
    std::printf("floor (4096-entry table, preallocated): %.2f ms\n", floorTime * 1e3);
    std::printf("ratio %.2f (target <= 2)   [%llu]\n", converted / floorTime,
        static_cast<unsigned long long>(sink & 1));
    return 0;
}
