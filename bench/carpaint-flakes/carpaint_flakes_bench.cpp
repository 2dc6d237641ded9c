// Times the car-paint BRDF sampler table of the legacy decoder (16 x 16 view
// cells, 128 x 16 half-vector samples; target: below 0.1 s on one core), and
// the flake patch ranking of the preparation (the standard deviation of
// every patch, a guarded parallel loop) against a read-only pass over the
// same patch bytes, with 1, 2, ... up to all threads.
//
// Usage: carpaint-flakes-bench [patches]   (default 8000 patches of 32 x 32 x 3)

#include <BenchTiming.h>
#include <ReadFloor.h>

#include <miravel/carpaint/CarPaintBrdf.h>
#include <miravel/carpaint/FlakeBtf.h>

#include <omp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using MIRAVEL::carpaint::CarPaintBrdf;
using MIRAVEL::carpaint::FlakeBtf;

void benchSamplerTable()
{
    CarPaintBrdf brdf;
    brdf.eta = 1.5f;
    brdf.diffuse = 0.2f;
    brdf.lobeCount = 2;
    brdf.lobes[0] = { 0.6f, 0.05f, 0.04f };
    brdf.lobes[1] = { 0.3f, 0.2f, 0.04f };
    std::vector<float> matrix;
    const double seconds
        = ov::bench::bestSeconds(5, [&] { brdf.buildSamplerTable(matrix, 16, 16, 128, 16, true); });
    std::printf("sampler table 16 x 16 x 128 x 16 (%zu values): %.4f s on one core "
                "(target < 0.1 s)\n",
        matrix.size(), seconds);
}

FlakeBtf patchRecord(std::uint64_t count)
{
    constexpr std::uint64_t size = 32;
    FlakeBtf btf;
    btf.initialize(3, size, size, size, size, 11.811024f, false);
    btf.m_viewDirections = { 0.0f, 0.0f, 1.0f };
    btf.m_lightDirections = { 0.0f, 0.0f, 1.0f };
    // A light interpolation that is already there: only the ranking runs.
    btf.m_lightInterpolator.rows.push_back({ -1, 0, 0 });
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    btf.m_patches.resize(count);
    for (auto& patch : btf.m_patches) {
        patch.resize({ size, size, 1, 3 });
        for (std::uint64_t i = 0; i < patch.getElementCount(); ++i)
            patch.getData()[i] = Imath::half(value(random));
    }
    return btf;
}

/// Every patch's bytes read once, patches spread over the threads.
std::uint64_t readPass(const FlakeBtf& btf)
{
    std::uint64_t total = 0;
    const auto count = std::int64_t(btf.m_patches.size());
#pragma omp parallel for schedule(static, 10) reduction(+ : total)
    for (std::int64_t i = 0; i < count; ++i) {
        const auto& patch = btf.m_patches[std::size_t(i)];
        total += ov::bench::readFloor(
            reinterpret_cast<const std::uint16_t*>(patch.getData()), patch.getElementCount());
    }
    return total;
}

void benchRanking(std::uint64_t count)
{
    FlakeBtf btf = patchRecord(count);
    const double megabytes = double(count) * 32 * 32 * 3 * 2 / 1e6;
    std::printf("flake ranking of %llu patches (%.0f MB):\n", (unsigned long long)count, megabytes);
    volatile std::uint64_t sink = 0;
    for (int threads = 1; threads <= omp_get_num_procs(); threads *= 2) {
        omp_set_num_threads(threads);
        const auto [ranking, reading] = ov::bench::bestOfAlternating(
            3, [&] { btf.precompute(false, nullptr); }, [&] { sink = sink + readPass(btf); });
        std::printf("  %2d threads: ranking %.4f s, read pass %.4f s (%.1f x)\n", threads, ranking,
            reading, ranking / reading);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::uint64_t patches = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 8000;
    benchSamplerTable();
    benchRanking(patches);
    return 0;
}
