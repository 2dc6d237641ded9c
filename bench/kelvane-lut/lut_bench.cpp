// Times Kelvane's LUT objects against Little CMS and reports the ratios
// (Kelvane time / Little CMS time, wall clock):
//  - createLUTObject with 64 points per axis, without and with a screen's
//    tone map (it splits a large grid over up to four threads), against
//    Little CMS on one thread doing the
//    same work: the 262,144 grid points decoded from Adobe RGB (1998) to XYZ,
//    adapted by the display profile's "chad" tag, and transformed from XYZ
//    into the display;
//  - the ICC display colour space's encode (8-bit) over 8 M pixels,
//    against a precalculated Little CMS transform from float XYZ to 8-bit
//    display values of the same pixels.
//
// Usage: kelvane-lut-bench [pixels]   (default 8388608)

#include <BenchTiming.h>

#include <kelvane/KelvaneC.h>
#include <miravel/utils/ColorSpaceNonlinear_IccProfile.h>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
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

double timeCreateLUTObject(
    const std::vector<unsigned char>& display, KVToneMapSettingsHandle toneMap)
{
    const int grid[3] = { kGrid, kGrid, kGrid };
    const void* data[1] = { display.data() };
    const uint64_t sizes[1] = { display.size() };
    const int intents[1] = { 1 };
    const int interpolations[1] = { 0 };
    const unsigned char compensation[1] = { 0 };
    return ov::bench::bestSeconds(1, [&] {
        KVLUTObjectSettingsHandle settings = createLUTObjectSettings(2, 0, grid);
        KVLUTObjectHandle lut = createLUTObject(
            1, data, sizes, settings, toneMap, intents, interpolations, compensation);
        releaseLUTObjectSettings(settings);
        if (!lut)
            std::fprintf(stderr, "createLUTObject failed\n");
        releaseLUTObject(lut);
    });
}

/// The work of createLUTObject done with Little CMS: every grid point taken
/// as 8-bit-scaled Adobe RGB (1998), decoded (gamma 563/256, matrix to XYZ
/// relative to D65, white Y = 1), adapted to the PCS white by the display
/// profile's "chad" tag, then through a transform from XYZ to the display,
/// into a float table. The transform is made inside the timing, as ours
/// builds its chain inside.
double timeLittleCMSGrid(cmsHPROFILE display)
{
    const auto* chad
        = static_cast<const cmsCIEXYZ*>(cmsReadTag(display, cmsSigChromaticAdaptationTag));
    if (!chad) {
        std::fprintf(stderr, "the display profile has no chad tag\n");
        return 0.0;
    }
    const double adapt[3][3] = { { chad[0].X, chad[0].Y, chad[0].Z },
        { chad[1].X, chad[1].Y, chad[1].Z }, { chad[2].X, chad[2].Y, chad[2].Z } };
    // Linear Adobe RGB (1998) to XYZ (D65): the inverse of the builder's matrix.
    static constexpr double toXYZ[3][3] = { { 0.5767309, 0.1855540, 0.1881852 },
        { 0.2973769, 0.6273491, 0.0752741 }, { 0.0270343, 0.0706872, 0.9911085 } };
    cmsHPROFILE xyzProfile = cmsCreateXYZProfile();
    const int points = kGrid * kGrid * kGrid;
    std::vector<float> xyz(static_cast<std::size_t>(points) * 3);
    std::vector<float> table(xyz.size());
    const double seconds = ov::bench::bestSeconds(1, [&] {
        for (int i = 0; i < points; ++i) {
            const int index[3] = { i / (kGrid * kGrid), (i / kGrid) % kGrid, i % kGrid };
            double linear[3];
            for (int c = 0; c < 3; ++c) {
                const double encoded = 255.0 * index[c] / (kGrid - 1);
                linear[c] = std::pow(encoded / 255.0, 563.0 / 256.0);
            }
            double d65[3];
            for (int r = 0; r < 3; ++r)
                d65[r]
                    = toXYZ[r][0] * linear[0] + toXYZ[r][1] * linear[1] + toXYZ[r][2] * linear[2];
            for (int r = 0; r < 3; ++r)
                xyz[3 * static_cast<std::size_t>(i) + r] = static_cast<float>(
                    adapt[r][0] * d65[0] + adapt[r][1] * d65[1] + adapt[r][2] * d65[2]);
        }
        cmsHTRANSFORM transform = cmsCreateTransform(
            xyzProfile, TYPE_XYZ_FLT, display, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsDoTransform(transform, xyz.data(), table.data(), static_cast<cmsUInt32Number>(points));
        cmsDeleteTransform(transform);
    });
    cmsCloseProfile(xyzProfile);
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
    // The two sides in turns, best of several: both meet the same load.
    // The tone map is the one a screen's display table carries.
    KVToneMapSettingsHandle toneMap = KVCreateSimpleHSVToneMapSettings(0.3, 1.8, 0.4);
    double create = 1e30;
    double createToneMapped = 1e30;
    double littleGrid = 1e30;
    for (int i = 0; i < kRepetitions; ++i) {
        create = std::min(create, timeCreateLUTObject(display, nullptr));
        createToneMapped = std::min(createToneMapped, timeCreateLUTObject(display, toneMap));
        littleGrid = std::min(littleGrid, timeLittleCMSGrid(displayProfile));
    }
    KVReleaseToneMapSettings(toneMap);
    std::printf("createLUTObject 64^3:          %9.4f s\n", create);
    std::printf("  with the HSV tone map:        %9.4f s\n", createToneMapped);
    std::printf("Little CMS, same 262144 points: %9.4f s\n", littleGrid);
    std::printf("ratio:                          %9.2f\n", create / littleGrid);
    std::printf("ratio with the tone map:        %9.2f\n\n", createToneMapped / littleGrid);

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
