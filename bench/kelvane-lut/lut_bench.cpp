// Times Kelvane's LUT objects against Little CMS on one thread and reports
// the ratios (Kelvane time / Little CMS time):
//  - createLUTObject with 64 points per axis, against Little CMS
//    transforming the same 262,144 float triples from Adobe RGB (1998) into
//    the display;
//  - the ICC display colour space's encode (8-bit) over 8 M pixels,
//    against a precalculated Little CMS transform from float XYZ to 8-bit
//    display values of the same pixels.
//
// Usage: kelvane-lut-bench [pixels]   (default 8388608)

#include <BenchTiming.h>

#include <kelvane/KelvaneC.h>
#include <miravel/utils/ColorSpaceNonlinear_IccProfile.h>

#include <lcms2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kGrid = 64;
constexpr int kRepetitions = 3;

cmsHPROFILE rgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve)
{
    cmsCIExyY d65 = { 0.3127, 0.3290, 1.0 };
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

std::vector<unsigned char> displayBytes()
{
    const cmsFloat64Number sRGB[5] = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
    cmsHPROFILE profile
        = rgbProfile({ { 0.64, 0.33, 1.0 }, { 0.30, 0.60, 1.0 }, { 0.15, 0.06, 1.0 } },
            cmsBuildParametricToneCurve(nullptr, 4, sRGB));
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

double timeCreateLUTObject(const std::vector<unsigned char>& display)
{
    const int grid[3] = { kGrid, kGrid, kGrid };
    const void* data[1] = { display.data() };
    const uint64_t sizes[1] = { display.size() };
    const int intents[1] = { 1 };
    const int interpolations[1] = { 0 };
    const unsigned char compensation[1] = { 0 };
    return ov::bench::bestSeconds(kRepetitions, [&] {
        KVLUTObjectSettingsHandle settings = createLUTObjectSettings(2, 0, grid);
        KVLUTObjectHandle lut = createLUTObject(
            1, data, sizes, settings, nullptr, intents, interpolations, compensation);
        releaseLUTObjectSettings(settings);
        if (!lut)
            std::fprintf(stderr, "createLUTObject failed\n");
        releaseLUTObject(lut);
    });
}

double timeLittleCMSGrid(cmsHPROFILE display)
{
    cmsHPROFILE adobe
        = rgbProfile({ { 0.64, 0.33, 1.0 }, { 0.21, 0.71, 1.0 }, { 0.15, 0.06, 1.0 } },
            cmsBuildGamma(nullptr, 563.0 / 256.0));
    const int points = kGrid * kGrid * kGrid;
    std::vector<float> rgb(static_cast<std::size_t>(points) * 3);
    for (int i = 0; i < points; ++i) {
        rgb[3 * i] = static_cast<float>(i / (kGrid * kGrid)) / (kGrid - 1);
        rgb[3 * i + 1] = static_cast<float>((i / kGrid) % kGrid) / (kGrid - 1);
        rgb[3 * i + 2] = static_cast<float>(i % kGrid) / (kGrid - 1);
    }
    std::vector<float> device(rgb.size());
    const double seconds = ov::bench::bestSeconds(kRepetitions, [&] {
        cmsHTRANSFORM transform = cmsCreateTransform(
            adobe, TYPE_RGB_FLT, display, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsDoTransform(transform, rgb.data(), device.data(), static_cast<cmsUInt32Number>(points));
        cmsDeleteTransform(transform);
    });
    cmsCloseProfile(adobe);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t pixels = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 8388608;
    const std::vector<unsigned char> display = displayBytes();
    cmsHPROFILE displayProfile
        = cmsOpenProfileFromMem(display.data(), static_cast<cmsUInt32Number>(display.size()));

    // --- building a LUT object --------------------------------------------------
    const double create = timeCreateLUTObject(display);
    const double littleGrid = timeLittleCMSGrid(displayProfile);
    std::printf("createLUTObject 64^3:          %9.4f s\n", create);
    std::printf("Little CMS, 262144 triples:     %9.4f s\n", littleGrid);
    std::printf("ratio:                          %9.2f\n\n", create / littleGrid);

    // --- encoding 8 M pixels --------------------------------------------------
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> xyz(pixels * 3);
    for (float& v : xyz)
        v = unit(random);
    std::vector<std::uint8_t> ours(pixels * 3);
    std::vector<std::uint8_t> theirs(pixels * 3);

    const MIRAVEL::utils::ColorSpaceNonlinear_IccProfile encoder(display.data(), display.size(), 1,
        false, 0, 0.0, 0.0, 0.0, ov::Chromaticity { 0.3127f, 0.3290f });
    const double encode = ov::bench::bestSeconds(kRepetitions, [&] {
        encoder.encode(
            { xyz.data(), 3, xyz.data() + xyz.size() }, { ours.data(), 3 }, nullptr, nullptr, {});
    });

    cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(
        xyzProfile, TYPE_XYZ_FLT, displayProfile, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    const double little = ov::bench::bestSeconds(kRepetitions, [&] {
        cmsDoTransform(transform, xyz.data(), theirs.data(), static_cast<cmsUInt32Number>(pixels));
    });
    cmsDeleteTransform(transform);
    cmsCloseProfile(xyzProfile);
    cmsCloseProfile(displayProfile);

    std::printf("encode (8-bit), %zu pixels: %9.4f s\n", pixels, encode);
    std::printf("Little CMS float to 8 bit:      %9.4f s\n", little);
    std::printf("ratio:                          %9.2f\n", encode / little);
    return 0;
}
