// Times the sRGB display encoding on one thread and reports ratios (ours /
// theirs; the target is at most 1):
//  - linear sRGB floats to 8-bit sRGB, against a Little CMS transform from a
//    gamma-1 sRGB profile into its built-in sRGB profile (TYPE_RGB_FLT to
//    TYPE_RGB_8) over the same pixels;
//  - the same to float output and from 8-bit codes back, for reference.
// A counting allocator then shows that the pixel loops allocate nothing,
// with and without a colour transform applied in blocks (where only the
// transform's own apply may allocate).
//
// Usage: lumf-encodings-bench [pixels]   (default 4194304)

#include <BenchTiming.h>

#include <lumf/resource/ColorSpaceNonlinear_sRGB.h>

#include <ov/color/ColorTransform.h>

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {

std::atomic<std::size_t> allocations { 0 };

} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

constexpr int kRepetitions = 5;
const ov::Chromaticity kD65 { 0.3127f, 0.3290f };

using lumf::resource::ColorSpaceNonlinear_sRGB;

double timeLittleCMS(const std::vector<float>& linear, std::vector<std::uint8_t>& codes)
{
    const cmsCIExyY d65 = { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries
        = { { 0.64, 0.33, 1.0 }, { 0.30, 0.60, 1.0 }, { 0.15, 0.06, 1.0 } };
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE linearProfile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsHPROFILE display = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(
        linearProfile, TYPE_RGB_FLT, display, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    const auto pixels = static_cast<cmsUInt32Number>(linear.size() / 3);
    const double seconds = ov::bench::bestSeconds(
        kRepetitions, [&] { cmsDoTransform(transform, linear.data(), codes.data(), pixels); });
    cmsDeleteTransform(transform);
    cmsCloseProfile(display);
    cmsCloseProfile(linearProfile);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t pixels = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4194304;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> linear(pixels * 3);
    for (float& v : linear)
        v = unit(random);

    const ColorSpaceNonlinear_sRGB encoder(false, 0, kD65);
    const ov::ColorMatrix toXyz = encoder.getSpace().rgbToXyz;
    const ov::StridedRange<const float*> input { linear.data(), 3, linear.data() + linear.size() };
    std::vector<std::uint8_t> ours(linear.size()), theirs(linear.size());
    std::vector<float> encoded(linear.size()), decoded(linear.size());

    const double to8 = ov::bench::bestSeconds(kRepetitions, [&] {
        encoder.encode(input, { ours.data(), 3 }, nullptr, &toXyz, {});
    });
    const double little = timeLittleCMS(linear, theirs);
    const double toFloat = ov::bench::bestSeconds(kRepetitions, [&] {
        encoder.encode(input, { encoded.data(), 3 }, nullptr, &toXyz, {});
    });
    const double from8 = ov::bench::bestSeconds(kRepetitions, [&] {
        encoder.decode({ ours.data(), 3, ours.data() + ours.size() },
            { decoded.data(), 3, decoded.data() + decoded.size() }, nullptr, nullptr, {});
    });
    int largest = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
        largest = std::max(largest, std::abs(int(ours[i]) - int(theirs[i])));

    std::printf("%zu pixels, best of %d runs\n", pixels, kRepetitions);
    std::printf("sRGB encode, float to 8 bit:        %9.4f s\n", to8);
    std::printf("Little CMS, float to 8 bit:         %9.4f s\n", little);
    std::printf("ratio (target <= 1):                %9.2f\n", to8 / little);
    std::printf("largest 8-bit difference:           %9d\n", largest);
    std::printf("sRGB encode, float to float:        %9.4f s\n", toFloat);
    std::printf("sRGB decode, 8 bit to float:        %9.4f s\n", from8);

    // Allocations inside the calls: the encoder's own loops, then with a
    // transform of five channels applied in blocks of 85 pixels.
    ov::RowMajorMatrixXf fiveToThree = ov::RowMajorMatrixXf::Constant(5, 3, 0.2f);
    const ov::ColorTransformPtr blocks
        = ov::MatrixColorTransform::makeFromTransformMatrix(fiveToThree);
    const std::size_t counted = std::min<std::size_t>(pixels, 100000);
    std::vector<float> fiveChannels(counted * 5, 0.5f);
    const std::size_t before = allocations.load();
    encoder.encode({ linear.data(), 3, linear.data() + counted * 3 }, { ours.data(), 3 }, nullptr,
        &toXyz, kD65);
    encoder.encode({ linear.data(), 3, linear.data() + counted * 3 }, { encoded.data(), 3 },
        nullptr, nullptr, {});
    encoder.decode({ ours.data(), 3, ours.data() + counted * 3 },
        { decoded.data(), 3, decoded.data() + counted * 3 }, nullptr, nullptr, {});
    const std::size_t direct = allocations.load() - before;
    encoder.encode({ fiveChannels.data(), 5, fiveChannels.data() + fiveChannels.size() },
        { ours.data(), 3 }, blocks, nullptr, {});
    const std::size_t transformed = allocations.load() - before - direct;
    // The transform's own share: the same blocks through it directly.
    std::vector<float> block(ColorSpaceNonlinear_sRGB::blockPixels * 3);
    const std::size_t beforeOwn = allocations.load();
    for (std::size_t first = 0; first < counted; first += ColorSpaceNonlinear_sRGB::blockPixels) {
        const std::size_t n = std::min(ColorSpaceNonlinear_sRGB::blockPixels, counted - first);
        const float* source = fiveChannels.data() + first * 5;
        blocks->apply({ source, 5, source + n * 5 }, { block.data(), 3 });
    }
    const std::size_t own = allocations.load() - beforeOwn;
    std::printf("allocations over %zu pixels, folded matrix:        %zu\n", counted, direct);
    std::printf("allocations over %zu pixels, transform in blocks:  %zu\n", counted, transformed);
    std::printf("  of which the transform's own apply calls:        %zu\n", own);
    return 0;
}
