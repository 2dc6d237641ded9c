// Times the colour transforms over image-sized buffers and prints how they
// compare with the cheapest possible pass over the same memory.
//
//   trichromatic: 4096 x 4096 RGBA float pixels, 3 x 3 matrix, stride 4 -> 4
//   generic:      1024 x 1024 pixels of 31 spectral values -> XYZ (31 -> 3)
//
// Thread counts follow OMP_NUM_THREADS (our transforms and the copy) and
// OPENBLAS_NUM_THREADS (sgemm); set both to 1 for a one-core comparison. Run
// a release build by hand on a quiet machine; this is not a test.

#include "BenchTiming.h"

#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/TrichromaticColorTransform.h>

#ifdef OV_BENCH_WITH_OPENBLAS
#include <cblas.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int repetitions = 5;

// Best of several runs after one warm-up, in milliseconds.
double bestMilliseconds(const std::function<void()>& run)
{
    run();
    return 1e3 * ov::bench::bestSeconds(repetitions, run);
}

// As many threads as the transforms use: OMP_NUM_THREADS, else every core.
unsigned threadCount()
{
    if (const char* text = std::getenv("OMP_NUM_THREADS"))
        if (const int n = std::atoi(text); n > 0)
            return unsigned(n);
    return std::max(1u, std::thread::hardware_concurrency());
}

// The memory floor of a transform: read every element's input channels and
// write its output channels, nothing computed, split over the same number of
// threads as the transforms.
void copyChannels(const float* in, std::size_t inStride, float* out, std::size_t outStride,
    std::size_t channels, std::size_t count)
{
    const unsigned threads = threadCount();
    const std::size_t share = (count + threads - 1) / threads;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        const std::size_t first = std::min(count, t * share), last = std::min(count, first + share);
        workers.emplace_back([=] {
            if (inStride == channels && outStride == channels) {
                std::memcpy(out + first * channels, in + first * channels,
                    (last - first) * channels * sizeof(float));
                return;
            }
            for (std::size_t k = first; k < last; ++k)
                for (std::size_t c = 0; c < channels; ++c)
                    out[k * outStride + c] = in[k * inStride + c];
        });
    }
    for (auto& worker : workers)
        worker.join();
}

void report(const char* what, double ms, double floorMs)
{
    std::printf("  %-34s %9.2f ms   %5.2f x the copy\n", what, ms, ms / floorMs);
}

void trichromaticCase()
{
    constexpr std::size_t pixels = 4096 * 4096, stride = 4;
    std::printf("trichromatic 3x3 over %zu RGBA float pixels (%.0f MB in, %.0f MB out)\n", pixels,
        pixels * stride * 4 / 1e6, pixels * stride * 4 / 1e6);
    std::vector<float> input(pixels * stride), output(pixels * stride);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = float(i % 251) / 251.0f;

    const ov::ColorMatrix m = ov::ColorMatrix::fromRows(
        { 0.4124f, 0.3576f, 0.1805f, 0.2126f, 0.7152f, 0.0722f, 0.0193f, 0.1192f, 0.9505f });
    const ov::ColorTransformPtr transform
        = std::make_shared<const ov::TrichromaticColorTransform>(m);
    const ov::StridedRange<const float*> in { input.data(), stride, input.data() + input.size() };
    const ov::StridedRange<float*> out { output.data(), stride, output.data() + output.size() };

    const double copy
        = bestMilliseconds([&] { copyChannels(input.data(), 4, output.data(), 4, 4, pixels); });
    const double separate
        = bestMilliseconds([&] { ov::ColorTransform::apply(transform, in, out); });
    std::vector<float> inPlaceBuffer = input;
    const ov::StridedRange<float*> inPlace { inPlaceBuffer.data(), stride,
        inPlaceBuffer.data() + inPlaceBuffer.size() };
    const double inPlaceMs = bestMilliseconds([&] {
        ov::ColorTransform::apply(transform, { inPlace.begin, stride, inPlace.end }, inPlace);
    });
    report("plain copy", copy, copy);
    report("transform into another buffer", separate, copy);
    report("transform in place", inPlaceMs, copy);
}

void genericCase()
{
    constexpr std::size_t pixels = 1024 * 1024, bands = 31, outputs = 3;
    std::printf("generic 31 -> 3 over %zu spectral pixels (%.0f MB in, %.0f MB out)\n", pixels,
        pixels * bands * 4 / 1e6, pixels * outputs * 4 / 1e6);
    std::vector<float> input(pixels * bands), output(pixels * outputs);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = float(i % 97) / 97.0f;
    ov::RowMajorMatrixXf G(bands, outputs);
    for (Eigen::Index i = 0; i < G.size(); ++i)
        G.data()[i] = float(i % 11) / 11.0f;

    const ov::ColorTransformPtr transform
        = std::make_shared<const ov::GenericMatrixColorTransform>(G);
    const ov::StridedRange<const float*> in { input.data(), bands, input.data() + input.size() };
    const ov::StridedRange<float*> out { output.data(), outputs, output.data() + output.size() };

    const double copy = bestMilliseconds(
        [&] { copyChannels(input.data(), bands, output.data(), outputs, outputs, pixels); });
    const double ours = bestMilliseconds([&] { ov::ColorTransform::apply(transform, in, out); });
    report("plain copy (3 of 31 channels)", copy, copy);
    report("transform", ours, copy);
#ifdef OV_BENCH_WITH_OPENBLAS
    std::vector<float> blasOutput(output.size());
    const double blas = bestMilliseconds([&] {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, int(pixels), int(outputs),
            int(bands), 1.0f, input.data(), int(bands), G.data(), int(outputs), 0.0f,
            blasOutput.data(), int(outputs));
    });
    report("OpenBLAS cblas_sgemm", blas, copy);
    std::printf("  transform / sgemm: %.2f\n", ours / blas);
    double largest = 0;
    for (std::size_t i = 0; i < output.size(); ++i)
        largest = std::max(largest, double(std::abs(output[i] - blasOutput[i])));
    std::printf("  largest difference from sgemm: %.3g\n", largest);
#else
    std::printf("  (built without OpenBLAS: no sgemm comparison)\n");
#endif
}

} // namespace

int main()
{
    std::printf("threads for the transforms and the copy: %u\n", threadCount());
    trichromaticCase();
    genericCase();
    return 0;
}
