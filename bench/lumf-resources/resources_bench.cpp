// Times the texture paths of resources on one thread and prints ratios
// (ours / reference):
//  - toTexture of a 4096 x 4096 three-channel level with a 3 -> 3 colour
//    transform (sRGB,E to XYZ,E), against memcpy of the same bytes (target:
//    at most 2, i.e. at least half the copy bandwidth);
//  - toTexture of a 1024 x 1024 level of 36-band spectra into sRGB,E, against
//    OpenBLAS cblas_sgemm of the same (texels x 36)(36 x 3) product (target:
//    at most 2);
//  - sampleInto per texel, against a bare loop of Texture::sampleBilinear at
//    the same coordinates (target: at most 2).
// A counting allocator then shows that the per-pixel paths (getValues,
// getValuesTransformed, getValuesFiltered, sampleInto and toTexture into a
// sized image) allocate nothing.
//
// Usage: lumf-resources-bench [size]   (default 4096; the other lines use size / 4)

#include <BenchTiming.h>
#include <CountingAllocator.h>

#include <lumf/resource/Resource.h>

#include <miravel/utils/Texture.h>

#include <ov/color/ColorTransform.h>

#include <boost/make_shared.hpp>

#include <cblas.h>
#include <omp.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

// Measures the resource texture calls against simpler reference work on the same texels, then
// counts their heap allocations. Control starts in main, which fixes both thread pools at one
// thread before any timing and runs the four reports in turn, the first at the full size and the
// others at a quarter of it. Each report builds its input from seeded noise wrapped in a one-level
// Resource, then hands library call and reference to the same timing or counting helper. Results
// are only printed: a missed target does not change the exit status.
extern "C" void openblas_set_num_threads(int threads);

namespace {

using namespace lumf::resource;

constexpr int kRepetitions = 5;
const lumf::ImageOrigin kTopLeft(lumf::ImageOrigin::TOP_LEFT);
// Both stay empty, so toTexture is given no output dimensions and no physical size.
const std::optional<ov::ImageDimensions> kNoDims;
const std::optional<PhysicalSize> kNoSize;

// The fixed seed gives the same texels on every run, so timings from separate runs compare like
// with like.
FloatTexture randomLevel(std::uint64_t size, std::uint64_t channels)
{
    FloatTexture level(size, size, 1, channels);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    float* data = level.getData();
    for (std::uint64_t i = 0; i < level.getElementCount(); ++i)
        data[i] = value(random);
    return level;
}

// Wraps the level as the only entry of the only component, which is why callers reach it again
// through components.front()->front().
Resource colourResource(FloatTexture level, const ColorSpecPtr& spec)
{
    Resource resource;
    resource.isTexture = true;
    resource.parameterType.assign(lumf::RepresentationParameterType::Color);
    // The sampleInto calls pass the same 100 by 100; change them together, or the sampled extent
    // no longer matches the resource.
    resource.widthMM = 100.0;
    resource.heightMM = 100.0;
    resource.addComponent(boost::make_shared<LevelList>(1, std::move(level)), {}, {});
    resource.setColorSpec(spec);
    return resource;
}

void compareToTextureWithMemcpy(std::uint64_t size)
{
    const Resource resource = colourResource(randomLevel(size, 3), ColorSpec::sRGB_E());
    // A reference into the resource's own storage, so both sides read the same memory and the
    // resource must outlive it.
    const FloatTexture& level = resource.components.front()->front();
    const ColorSpecPtr target = ColorSpec::XYZ_E();
    FloatTexture out;
    // Untimed first call: out starts empty, so its allocation and first page touches happen here
    // and not in the measured runs.
    resource.toTexture(&out, kTopLeft, 0, false, kNoDims, kNoSize, target, true);
    const double ours = ov::bench::bestSeconds(kRepetitions,
        [&] { resource.toTexture(&out, kTopLeft, 0, false, kNoDims, kNoSize, target, true); });
    // The vector zero-fills its elements, so these pages are also touched before memcpy is timed.
    std::vector<float> copy(level.getElementCount());
    // Counts the bytes of one side only. At size 4096 that is 4096 * 4096 * 3 * 4 = 201,326,592
    // bytes, so 0.05 s would print as 4.03 GB/s.
    const double bytes = static_cast<double>(copy.size() * sizeof(float));
    const double theirs = ov::bench::bestSeconds(kRepetitions,
        [&] { std::memcpy(copy.data(), level.getData(), copy.size() * sizeof(float)); });
    std::printf("toTexture %llu^2 x 3, 3->3 transform  %8.4f s  memcpy %8.4f s  ratio %5.2f"
                "  (%.2f GB/s vs %.2f GB/s; target <= 2)\n",
        static_cast<unsigned long long>(size), ours, theirs, ours / theirs, bytes / ours * 1e-9,
        bytes / theirs * 1e-9);
}

void compareSpectralWithSgemm(std::uint64_t size)
{
    constexpr int bands = 36;
    // 36 points from 380 to 730 lie 350 / 35 = 10 apart.
    const ColorSpecPtr spectral
        = ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(bands, 380.0f, 730.0f), "bands");
    const Resource resource = colourResource(randomLevel(size, bands), spectral);
    const ColorSpecPtr target = ColorSpec::sRGB_E();
    FloatTexture out;
    resource.toTexture(&out, kTopLeft, 0, false, kNoDims, kNoSize, target, true);
    const double ours = ov::bench::bestSeconds(kRepetitions,
        [&] { resource.toTexture(&out, kTopLeft, 0, false, kNoDims, kNoSize, target, true); });

    const FloatTexture& level = resource.components.front()->front();
    // The BLAS call takes int dimensions, so size * size must stay within int, which holds up to a
    // size of 46,340 here.
    const auto texels = static_cast<int>(size * size);
    // Uniform weights are enough, since the reference only has to do the same amount of
    // arithmetic; its product is not compared with out.
    std::vector<float> matrix(bands * 3, 1.0f / bands);
    std::vector<float> product(static_cast<std::size_t>(texels) * 3);
    const double theirs = ov::bench::bestSeconds(kRepetitions, [&] {
        // In row-major order the leading dimensions are row lengths: 36 bands per texel, 3 weights
        // per band, 3 results per texel. A beta of 0 overwrites product instead of adding to the
        // previous repetition.
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, texels, 3, bands, 1.0f,
            level.getData(), bands, matrix.data(), 3, 0.0f, product.data(), 3);
    });
    std::printf("toTexture %llu^2 x 36 -> 3               %8.4f s  sgemm  %8.4f s  ratio %5.2f"
                "  (target <= 2)\n",
        static_cast<unsigned long long>(size), ours, theirs, ours / theirs);
}

void compareSampleIntoWithBilinear(std::uint64_t size)
{
    const Resource resource = colourResource(randomLevel(size, 3), ColorSpec::sRGB_E());
    const FloatTexture& level = resource.components.front()->front();
    const auto pixels = static_cast<std::uint32_t>(size);
    // Sized before timing, like bare below, so neither side starts from an empty image.
    FloatTexture out(size, size, 1, 3);
    const double ours = ov::bench::bestSeconds(kRepetitions, [&] {
        resource.sampleInto(&out, kTopLeft, { pixels, pixels }, { 100.0, 100.0 }, { 0.0, 0.0 });
    });
    FloatTexture bare(size, size, 1, 3);
    const double theirs = ov::bench::bestSeconds(kRepetitions, [&] {
        // Coordinates go column first, then row. The address of channel 0 lets the sampler write
        // all three channels straight into the image.
        for (std::uint64_t i = 0; i < size; ++i)
            for (std::uint64_t j = 0; j < size; ++j)
                level.sampleBilinear(static_cast<float>(j), static_cast<float>(i),
                    &bare(j, i, 0, 0), true, true, 3, 0);
    });
    std::printf("sampleInto %llu^2 x 3                   %8.4f s  bilinear %6.4f s  ratio %5.2f"
                "  (%.1f ns per texel; target <= 2)\n",
        static_cast<unsigned long long>(size), ours, theirs, ours / theirs,
        ours / static_cast<double>(size * size) * 1e9);
}

/// Allocations made by `run`, after one warm-up run that may fill caches.
void countAllocations(std::uint64_t size)
{
    const Resource rgb = colourResource(randomLevel(size, 3), ColorSpec::sRGB_E());
    // 400 points from 380 to 779 lie 1 apart. This exceeds the 256 inputs named in the printed
    // text, while the 36-band resource stays below it.
    const ColorSpecPtr spectralSpec
        = ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(400, 380.0f, 779.0f), "400");
    const Resource spectral = colourResource(randomLevel(16, 400), spectralSpec);
    const Resource bands = colourResource(randomLevel(16, 36),
        ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(36, 380.0f, 730.0f), "36"));
    const ColorSpecPtr xyz = ColorSpec::XYZ_E();
    const ColorSpecPtr srgb = ColorSpec::sRGB_E();
    float values[3];
    // Walks the diagonal u = v from 0 to (size - 1) / size, so 1 is not reached. The result is the
    // total for the whole loop: at size 1024, one allocation per lookup would print 1024.
    const auto perTexel = [&](auto lookup) {
        return ov::bench::allocationsOf([&] {
            for (std::uint64_t i = 0; i < size; ++i)
                lookup(static_cast<float>(i) / static_cast<float>(size));
        });
    };
    std::printf("allocations  getValues %zu, getValuesTransformed %zu, "
                "getValuesTransformed 36 -> 3 %zu, getValuesTransformed 400 -> 3 %zu (heap by "
                "design beyond 256 inputs), getValuesFiltered %zu",
        perTexel([&](float u) { rgb.getValues(values, 3, u, u, kTopLeft, 0, true, true, 0); }),
        perTexel([&](float u) {
            rgb.getValuesTransformed(values, 3, u, u, kTopLeft, 0, true, xyz, true, 0);
        }),
        perTexel([&](float u) {
            bands.getValuesTransformed(values, 3, u, u, kTopLeft, 0, true, srgb, true, 0);
        }),
        perTexel([&](float u) {
            spectral.getValuesTransformed(values, 3, u, u, kTopLeft, 0, true, srgb, true, 0);
        }),
        perTexel([&](float u) {
            rgb.getValuesFiltered(values, 3, u, u, { 0.001, 0.0 }, { 0.0, 0.001 }, kTopLeft, true);
        }));
    // Both images start empty and get their size in the warm-up run, so the counted run writes
    // into existing storage. Each call has its own image because the evaluation order of printf
    // arguments is unspecified.
    FloatTexture sampled;
    const auto pixels = static_cast<std::uint32_t>(size);
    FloatTexture converted;
    std::printf(", sampleInto %zu, toTexture %zu (over %llu texels)\n",
        ov::bench::allocationsOf([&] {
            rgb.sampleInto(&sampled, kTopLeft, { pixels, pixels }, { 100.0, 100.0 }, { 0.0, 0.0 });
        }),
        ov::bench::allocationsOf(
            [&] { rgb.toTexture(&converted, kTopLeft, 0, false, kNoDims, kNoSize, xyz, true); }),
        static_cast<unsigned long long>(size * size));
}

} // namespace

int main(int argc, char** argv)
{
    const std::uint64_t size = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4096;
    // Text that is not a number parses as 0 and is refused here too. The minimum also keeps the
    // quarter size at 4 or more.
    if (size < 16) {
        std::fprintf(stderr, "size must be at least 16\n");
        return 1;
    }
    // One thread throughout: the colour library would otherwise spread large
    // conversions over every core, and the references run on one.
    omp_set_num_threads(1);
    // OpenBLAS can run its own thread pool, which the OpenMP setting need not reach.
    openblas_set_num_threads(1);
    compareToTextureWithMemcpy(size);
    // A quarter of the side keeps 36 channels affordable: about 151 MB at 1024, against 2.4 GB at
    // 4096.
    compareSpectralWithSgemm(size / 4);
    compareSampleIntoWithBilinear(size / 4);
    countAllocations(size / 4);
    return 0;
}
