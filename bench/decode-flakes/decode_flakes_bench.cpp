// Times the flake texture array of the second car paint: 16 flake images of
// 512 x 512 texels, 16 angle slices and 3 channels, into 9 mip levels. Once
// on 1, 2, 4 and 8 threads (target: at least 60 % efficiency on 4), and on
// one thread against a plain loop doing the same conversion and reduction
// (target: at most 1.5 times its time).
//
// Usage: decode-flakes-bench [images]   (default 16)

#include <BenchTiming.h>

#include <miravel/decode/FlakeTextureArray.h>

#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using MIRAVEL::decode::TextureRecord;
using HalfImage = MIRAVEL::utils::Texture<Imath::half>;
using FloatImage = MIRAVEL::utils::Texture<float>;

// A power of two, so each halving down the mip chain is exact: nine levels run from 512 to 2
// texels a side.
constexpr std::uint64_t side = 512;
constexpr std::uint64_t slices = 16;
constexpr std::uint64_t channels = 3;

// The fixed seed gives every run the same texels, drawn from 0 to 1 in storage order, so timings
// of separate runs compare like with like.
std::vector<HalfImage> flakeImages(int count)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<HalfImage> images(
        std::size_t(count), HalfImage(ov::ImageDimensions { side, side, slices, channels }));
    for (HalfImage& image : images)
        for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
            image.getData()[i] = Imath::half(value(random));
    return images;
}

/// The same work written out directly: widen, then per level narrow into the
/// array and reduce 2:1 with the 3 x 3 kernel, edges mirrored.
void plainLoop(const std::vector<HalfImage>& images, std::vector<HalfImage>& levels)
{
    const std::array<float, 9> kernel = MIRAVEL::decode::flakeFilterKernel();
    const std::size_t levelCount = MIRAVEL::decode::flakeMipLevelCount(side, side);
    levels.assign(levelCount, HalfImage());
    // The images are stacked along the depth: with 16 images of 16 slices, each level is 256 deep.
    // Slices and channels keep their number; width and height alone shrink.
    for (std::size_t k = 0; k < levelCount; ++k)
        levels[k].resize({ side >> k, side >> k, slices * images.size(), channels });
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The working copy stays in float through all levels. Halves are only written out, so
        // their rounding never feeds into the next reduction.
        std::vector<float> current(
            images[i].getData(), images[i].getData() + images[i].getElementCount());
        // Side of the level held in `current`, which has slices * size * size * channels values at
        // the top of each pass.
        std::uint64_t size = side;
        for (std::size_t k = 0; k < levelCount; ++k) {
            // Image i starts after i whole images of this level's size; at level 1 that is 16 *
            // 256 * 256 * 3 = 3,145,728 values each.
            Imath::half* out = levels[k].getData() + i * slices * size * size * channels;
            for (std::size_t v = 0; v < current.size(); ++v)
                out[v] = Imath::half(current[v]);
            if (k + 1 == levelCount)
                break;
            const std::uint64_t half = size / 2;
            // Must start at zero, since the kernel's nine weighted texels are added up in place.
            std::vector<float> next(slices * half * half * channels, 0.0f);
            for (std::uint64_t s = 0; s < slices; ++s)
                for (std::uint64_t y = 0; y < half; ++y)
                    for (std::uint64_t x = 0; x < half; ++x)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                // The kernel is centred on texel 2x. At x = 0 and dx = -1 the
                                // absolute value turns -1 into 1. The far edge needs no mirroring:
                                // 2 * (half - 1) + 1 is size - 1. The signed cast comes before
                                // adding dx, as an unsigned 0 - 1 would wrap.
                                const std::int64_t sx = std::llabs(std::int64_t(2 * x) + dx);
                                const std::int64_t sy = std::llabs(std::int64_t(2 * y) + dy);
                                const float w = kernel[std::size_t((dy + 1) * 3 + dx + 1)];
                                const float* in = &current[((s * size + std::uint64_t(sy)) * size
                                                               + std::uint64_t(sx))
                                    * channels];
                                float* o = &next[((s * half + y) * half + x) * channels];
                                for (std::uint64_t c = 0; c < channels; ++c)
                                    o[c] += w * in[c];
                            }
            // The buffer and its side must change together, or the next level's offsets would not
            // match its data.
            current.swap(next);
            size = half;
        }
    }
}

// The source only points at `images`, which must outlive the call. The record is shared by the
// timed runs, and the thread count stays set after returning.
double assemble(const std::vector<HalfImage>& images, int threads)
{
    omp_set_num_threads(threads);
    MIRAVEL::decode::FlakeArraySource source;
    source.images = &images;
    TextureRecord record;
    return ov::bench::bestSeconds(
        3, [&] { MIRAVEL::decode::assembleFlakeTextureArray(source, record, nullptr); });
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 16;
    const std::vector<HalfImage> images = flakeImages(count);
    std::printf("flake texture array: %d images of %llu x %llu x %llu slices x %llu channels\n",
        count, (unsigned long long)side, (unsigned long long)side, (unsigned long long)slices,
        (unsigned long long)channels);
    const double one = assemble(images, 1);
    for (const int threads : { 1, 2, 4, 8 }) {
        // The single-thread time is the base of every ratio, so it is reused rather than measured
        // again. For example, 0.8 s on one thread and 0.25 s on four give a speed-up of 3.2 and 80
        // % efficiency.
        const double seconds = threads == 1 ? one : assemble(images, threads);
        std::printf("  %d thread(s): %.3f s, speed-up %.2f, efficiency %.0f %%%s\n", threads,
            seconds, one / seconds, 100.0 * one / seconds / threads,
            threads == 4 ? " (target >= 60 %)" : "");
    }
    std::vector<HalfImage> levels;
    // The loop opens no parallel region, so the eight threads set last do not affect it.
    const double plain = ov::bench::bestSeconds(3, [&] { plainLoop(images, levels); });
    std::printf(
        "  plain loop on one thread: %.3f s; the array takes %.2f times as long (target <= 1.5)\n",
        plain, one / plain);
    return 0;
}
