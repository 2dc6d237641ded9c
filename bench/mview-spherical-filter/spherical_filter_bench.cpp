// The three kernels of the spherical filter on a 4096 x 2048 x 3 picture:
// diffuse and GGX (alpha 0.3) into 64 x 32, one Gaussian level (sigma 1
// degree) into 360 x 180, each with 1 and 2 OpenMP threads. Reported: ns
// per kernel sample per core, against a loop that turns as many
// directions into lat-long positions (acos, atan2) and taps the pyramid
// level the kernel reads bilinearly; target at most 1.5x that loop and at
// most 30 ns. Also the 2-thread speed-up; target at least 1.8x.
// Usage: mview-spherical-filter-bench

#include <BenchTiming.h>

#include <miravel/mview/SphericalFilter.h>

#include <miravel/utils/Texture.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace MIRAVEL;
using namespace MIRAVEL::mview;

namespace {

constexpr double kPi = 3.14159265358979323846;

/// Kernel samples of one target pixel: the filter's ring rule.
double samplesPerPixel(double maxAngle, double step)
{
    const int rings = static_cast<int>(std::ceil(maxAngle / step));
    double count = 0;
    for (int k = 0; k < rings; ++k)
        count += std::max(0.0, std::ceil(2 * kPi / (step / std::sin((k + 0.1) * step))));
    return count;
}

/// The pyramid level the filter reads for a ring step.
std::size_t levelFor(const LatLongPyramid& pyramid, double step)
{
    const double texels = std::min(step / kPi * double(pyramid[0].getHeight()),
        step / (2 * kPi) * double(pyramid[0].getWidth()));
    return std::size_t(std::clamp(
        static_cast<int>(std::floor(std::log2(texels) + 0.5)), 0, int(pyramid.size()) - 1));
}

/// `count` lookups spread over the workers, each a direction turned into
/// a lat-long position and tapped bilinearly.
float referenceLoop(const utils::Texture<float>& level, std::int64_t count)
{
    float total = 0;
#pragma omp parallel for schedule(static) reduction(+ : total)
    for (std::int64_t i = 0; i < count; ++i) {
        const double a = double(i) * 0.61803398875;
        const double z = std::fmod(a, 2.0) - 1.0;
        const double r = std::sqrt(1 - z * z);
        const double x = r * std::cos(a * 7.0), y = r * std::sin(a * 7.0);
        const double theta = std::acos(std::clamp(z, -1.0, 1.0));
        double phi = std::atan2(y, x);
        if (phi < 0)
            phi += 2 * kPi;
        float value[3];
        sampleLatLongBilinear(level, double(level.getWidth()) * phi / (2 * kPi) - 0.5,
            double(level.getHeight()) * theta / kPi - 0.5, true, false, value);
        total += value[0];
    }
    return total;
}

} // namespace

int main()
{
    utils::Texture<float> picture(4096, 2048, 1, 3);
    for (std::uint64_t r = 0; r < 2048; ++r)
        for (std::uint64_t c = 0; c < 4096; ++c)
            for (std::uint64_t k = 0; k < 3; ++k)
                picture(c, r, 0, k) = 1.0f + 0.5f * float((c * 13 + r * 7 + k) % 17) / 17.0f;
    LatLongPyramid pyramid(12);
    pyramid[0] = std::move(picture);
    buildLatLongPyramid(pyramid, nullptr);

    SphericalKernelSettings diffuse;
    SphericalKernelSettings ggx;
    ggx.kind = SphericalKernel::GGX;
    ggx.ggxAlphaSquared = 0.09;
    SphericalKernelSettings gauss;
    gauss.kind = SphericalKernel::Gaussian;
    const double sigma = kPi / 180;
    gauss.gauss = { sigma, 1 / sigma, 1, 1 };
    const struct {
        const char* name;
        SphericalKernelSettings kernel;
        std::uint64_t width, height;
        double maxAngle, step;
    } cases[] = {
        { "diffuse", diffuse, 64, 32, kPi / 2, kPi / 180 },
        { "GGX", ggx, 64, 32, kPi / 2, kPi / 180 },
        { "Gaussian", gauss, 360, 180, 3 * sigma, 0.2 * sigma },
    };
    for (const auto& test : cases) {
        utils::Texture<float> target(test.width, test.height, 1, 3);
        const double samples
            = samplesPerPixel(test.maxAngle, test.step) * double(test.width * test.height);
        const utils::Texture<float>& level = pyramid[levelFor(pyramid, test.step)];
        double seconds[2] = {};
        for (int threads = 1; threads <= 2; ++threads) {
            omp_set_num_threads(threads);
            const auto [filter, reference] = ov::bench::bestOfAlternating(
                3, [&] { sphericalFilter(test.kernel, pyramid, target, nullptr); },
                [&] {
                    volatile float sink = referenceLoop(level, std::int64_t(samples));
                    (void)sink;
                });
            seconds[threads - 1] = filter;
            const double perSample = filter * threads / samples * 1e9;
            const double referencePerSample = reference * threads / samples * 1e9;
            std::printf("%-8s %d thread(s): %.0f samples, %.2f ns/sample/core, reference %.2f "
                        "ns, ratio %.2f (target <= 1.5, <= 30 ns)\n",
                test.name, threads, samples, perSample, referencePerSample,
                perSample / referencePerSample);
        }
        std::printf("%-8s speed-up with 2 threads: %.2f (target >= 1.8)\n", test.name,
            seconds[0] / seconds[1]);
    }
    return 0;
}
