// Times the GGX albedo kernel in nanoseconds per quadrature sample against a
// plain loop of the same formula over the same quadrature (target: at most
// 1.5 times), and precomputeLobeTextures on an anisotropic GGX lobe texture
// with all its mip levels (3 lobes, 8 fit and 8 integration angles): the
// fitting stage alone, the integral stage alone against a memset of its
// output, each with one thread and with all threads.
//
// Usage: fitting-lobes-bench [size]   (default 512)

#include <BenchTiming.h>

#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/fitting/GaussianFitDriver.h>
#include <miravel/fitting/LobeIntegration.h>
#include <miravel/fitting/RingQuadrature.h>

#include <boost/make_shared.hpp>

#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace {

using namespace MIRAVEL::fitting;

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;

// The separable GGX albedo with F = 1, written out.
double plainAlbedo(const RingQuadrature& quadrature, const double* v, double alpha)
{
    const double a2 = alpha * alpha;
    // Depends on the view alone, so it stays outside the loop. With v[2] as the cosine, 2 * v[2] /
    // viewTerm is the Smith masking of the view.
    const double viewTerm = v[2] + std::sqrt(v[2] * v[2] * (1.0 - a2) + a2);
    double sum = 0.0;
    quadrature.forEachSample([&](const double* l, double w) {
        double h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
        const double length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        // Dividing by the squared length normalises the half vector without scaling its
        // components; only its squared z is needed.
        const double hz2 = h[2] * h[2] / (length * length);
        const double d = a2 / (hz2 * a2 + (1.0 - hz2));
        const double lightTerm = l[2] / (l[2] + std::sqrt(l[2] * l[2] * (1.0 - a2) + a2));
        // d * d / (pi * a2) is the GGX distribution. The 4 and both cosines of the BRDF's
        // denominator cancel against the Smith terms and the cosine of the light, which leaves
        // lightTerm / viewTerm. For h along the normal d is 1, giving 1 / (pi * a2).
        sum += w * d * d * lightTerm / viewTerm / (pi * a2);
    });
    return sum;
}

void benchKernel()
{
    const double step = degree;
    const RingQuadrature quadrature(step);
    long samples = 0;
    // Walks the quadrature once just to count its samples, the divisor that turns call times into
    // time per sample.
    quadrature.forEachSample([&](const double*, double) { ++samples; });
    const double v[3] = { std::sin(0.6), 0.0, std::cos(0.6) };
    // Volatile, so the compiler must keep the additions and cannot drop the results of the timed
    // calls as unused.
    volatile double sink = 0.0;
    const int calls = 50;
    const auto [kernel, plain] = ov::bench::bestOfAlternating(
        5,
        [&] {
            for (int i = 0; i < calls; ++i)
                sink = sink
                    + integrateLobeAlbedo(
                        LobeOptions {}, step, v, 1.0f, { 0.3f + 0.001f * float(i), 0.3f });
        },
        [&] {
            // Alpha moves from 0.3 to 0.349 over the 50 calls, so no call repeats the one before
            // and its result cannot be reused.
            for (int i = 0; i < calls; ++i)
                sink = sink + plainAlbedo(quadrature, v, 0.3 + 0.001 * i);
        });
    // One timed run covers calls * samples evaluations, so this factor takes its seconds to
    // nanoseconds per sample.
    const double perSample = 1e9 / double(calls * samples);
    std::printf("albedo kernel     %8.2f ns/sample\n", kernel * perSample);
    std::printf("plain loop        %8.2f ns/sample\n", plain * perSample);
    std::printf("kernel / plain: %.2f (target at most 1.5)\n", kernel / plain);
}

lumf::resource::ResourceConstPtr anisotropicLobe(std::uint64_t size)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> width(0.05f, 0.6f);
    auto levels = boost::make_shared<lumf::resource::LevelList>();
    // Halves down to 1 x 1: 512 gives ten levels, and an odd size rounds down (6, 3, 1). Once s is
    // 1 the division yields 0 and ends the loop; a size of 0 gives an empty list.
    for (std::uint64_t s = size; s >= 1; s /= 2) {
        MIRAVEL::utils::Texture<float> level;
        level.resize({ s, s, 1, 2 });
        // Both channels get independent widths, which makes the lobe anisotropic. Each level is
        // drawn afresh rather than averaged from the one above.
        for (std::uint64_t i = 0; i < level.getElementCount(); ++i)
            level.getData()[i] = width(random);
        levels->push_back(std::move(level));
    }
    auto resource = boost::make_shared<lumf::resource::Resource>();
    resource->addComponent(levels, {}, {});
    resource->isTexture = true;
    return resource;
}

void benchPrecompute(std::uint64_t size)
{
    using Textures = std::vector<MIRAVEL::utils::Texture<float>>;
    const auto model = std::make_shared<MIRAVEL::brdf::GGXBrdfModelSmithFSchlick<float, 0, 0>>();
    gaussian::LobeResourceSet resources;
    resources.lobe = anisotropicLobe(size);
    std::vector<float> angles;
    // Eight angles from 0 to 7 * 0.18 = 1.26 radians, short of the horizon at about 1.57.
    for (int i = 0; i < 8; ++i)
        angles.push_back(float(i) * 0.18f);
    MIRAVEL::brdf::BrdfModelInfo fitting;
    fitting.anisotropic = true;
    fitting.numGaussLobes = 3;
    fitting.numGaussParams = 4;
    fitting.gaussThetaAngles = angles;
    // Copied before the integral angles are set, so only this description asks for them; the
    // fitting run keeps the default.
    MIRAVEL::brdf::BrdfModelInfo integrals = fitting;
    integrals.integralThetaAngles = angles;

    // Must be read before the loop: omp_set_num_threads(1) in the first pass would make a later
    // query return 1.
    const int allThreads = omp_get_max_threads();
    for (const int threads : { 1, allThreads }) {
        omp_set_num_threads(threads);
        // Fresh outputs for each thread count, so the second pass cannot profit from textures
        // allocated by the first.
        Textures gaussian, integral;
        lumf::resource::PhysicalSize applied;
        const double fitSeconds = ov::bench::bestSeconds(1, [&] {
            gaussian::precomputeLobeTextures(model, resources, gaussian, integral, applied, fitting,
                true, { 10.0, 10.0 }, nullptr);
        });
        // Without fitting the Gaussian stage only writes default records.
        const double integralSeconds = ov::bench::bestSeconds(1, [&] {
            gaussian::precomputeLobeTextures(model, resources, gaussian, integral, applied,
                integrals, false, { 10.0, 10.0 }, nullptr);
        });
        // Runs after the integral stage because that call gives `integral` its levels and sizes.
        // It wipes the computed values, and serves as a floor: the cost of merely writing that
        // much memory.
        const double memsetSeconds = ov::bench::bestSeconds(3, [&] {
            for (auto& level : integral)
                std::memset(level.getData(), 0, level.getElementCount() * sizeof(float));
        });
        std::printf("%2d thread(s): fitting %.3f s, integrals %.3f s (memset of the output "
                    "%.6f s, ratio %.0f)\n",
            threads, fitSeconds, integralSeconds, memsetSeconds, integralSeconds / memsetSeconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number parses as 0, which leaves the lobe without any level.
    const std::uint64_t size = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512;
    // Runs first, while the OpenMP thread count is still the default that benchPrecompute goes on
    // to change.
    benchKernel();
    benchPrecompute(size);
    return 0;
}
